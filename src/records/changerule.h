#pragma once
// The comparison rules shared by the records' notEqual overrides.

#include <cmath>
#include <memory>

#include "feedra/feedrabase.h"

namespace feedra {
namespace detail {

// The other record as a T, or null when it is empty or of another type
// (a derived record passes as its base type).
template <typename T>
inline const T* recordAs(const std::shared_ptr<FeedraBase>& other) {
    return dynamic_cast<const T*>(other.get());
}

// Doubles count as changed when they lie more than 1e-5 apart; a NaN on
// either side is a change.
inline bool moved(double a, double b) { return !(std::fabs(a - b) <= 1e-5); }

}  // namespace detail
}  // namespace feedra
