#pragma once
// The library's clock. Code that asks for "now" goes through nowMilliseconds(),
// so that tests and hosts can replace the clock.

#include <functional>

#include "utils/types.h"

namespace utils {

// Now, in ms since 1970-01-01 00:00:00 UTC: the injected clock's answer, or the
// system clock's when none is set. Thread-safe; may be called while another
// thread replaces the clock (it then sees the old or the new one).
int64 nowMilliseconds();

// Replaces the clock by `clock` (an empty function restores the system clock).
// The function may be called from any thread, at any time, and must not throw.
void setClock(std::function<int64()> clock);

// Restores the system clock.
void resetClock();

}  // namespace utils
