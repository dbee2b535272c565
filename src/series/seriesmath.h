#pragma once
// Overflow-free integer steps shared by the series computations.

#include <limits>

#include "utils/types.h"

namespace feedra {
namespace series {

constexpr int64 kDayMs = 86400000;
constexpr int64 kUtc8Ms = 28800000;

// a + b, held at the int64 limits instead of overflowing.
inline int64 saturatingAdd(int64 a, int64 b) {
    int64 r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64>::max() : std::numeric_limits<int64>::min();
    return r;
}

// a - b, held at the int64 limits instead of overflowing.
inline int64 saturatingSub(int64 a, int64 b) {
    int64 r;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<int64>::max() : std::numeric_limits<int64>::min();
    return r;
}

// Remainder of a / b (b > 0) in [0, b): the time of day of an instant when
// b is a day, also before 1970.
inline int64 floorMod(int64 a, int64 b) {
    int64 r = a % b;
    return r < 0 ? r + b : r;
}

// 00:00 at UTC+8 of the day of t. t must lie within the calendar range of the
// time helpers (no overflow there).
inline int64 dayStartUtc8(int64 t) { return t - floorMod(t + kUtc8Ms, kDayMs); }

}  // namespace series
}  // namespace feedra
