#pragma once
// The comparison rules shared by the records' notEqual overrides.

#include <cmath>
#include <memory>

#include "feedra/feedrabase.h"
#include "recordas.h"

namespace feedra {
namespace detail {

using feedra::recordAs;

// Doubles count as changed when they lie more than 1e-5 apart; a NaN on
// either side is a change.
inline bool moved(double a, double b) { return !(std::fabs(a - b) <= 1e-5); }

}  // namespace detail
}  // namespace feedra
