#pragma once
// Helpers for the records' field lists.
//
// A record's fields are listed once, in member order, as an X-macro
//   FEEDRA_<RECORD>_FIELDS(X)   calling   X(type, name, key, default)
// where key is the field's BSON key ("" when the field has no BSON form) and
// default is the value after default construction. The list starts after the
// base's `time`. The record's members are generated from its list; the BSON
// codec, the record files and the column tables walk the same list.
//
// Types in a list are single tokens or template names without commas, so
// that they pass through the macro unharmed.

#include <string>
#include <utility>
#include <vector>

// Declares one member with its default.
#define FEEDRA_FIELD_MEMBER(type, name, key, def) type name = def;

// Moves one field from the object `other` in scope: texts and lists are
// taken over and leave `other`'s empty; numbers are copied.
#define FEEDRA_FIELD_TAKE_OVER(type, name, key, def) ::feedra::detail::takeOver(name, other.name);

namespace feedra {
namespace detail {

template <typename T>
inline void takeOver(T& to, T& from) { to = from; }

// The standard library only promises "valid but unspecified" for a moved-from
// string or vector; the records promise empty.
inline void takeOver(std::string& to, std::string& from) {
    to = std::move(from);
    from.clear();
}

template <typename T>
inline void takeOver(std::vector<T>& to, std::vector<T>& from) {
    to = std::move(from);
    from.clear();
}

}  // namespace detail
}  // namespace feedra
