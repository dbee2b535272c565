#pragma once
// A record seen as one of its types (private to the library).

#include <memory>
#include <type_traits>
#include <typeinfo>

namespace feedra {

// `record` as an R, or null when it is null or of another type (a derived
// record, such as the Ex variants, passes as its base type). The exact type
// is checked first, by the identity of its description, which costs a
// pointer compare where a cast walks the class hierarchy; any other record,
// or a type whose description is another copy, takes the cast.
template <class R, class Base>
inline const R* recordAs(const Base* record) {
    static_assert(std::is_polymorphic<Base>::value, "a record: a type of the record hierarchy");
    if (!record) return nullptr;
    if (&typeid(*record) == &typeid(R)) return static_cast<const R*>(record);
    return dynamic_cast<const R*>(record);
}

template <class R, class Base>
inline const R* recordAs(const std::shared_ptr<Base>& record) {
    return recordAs<R>(record.get());
}

}  // namespace feedra
