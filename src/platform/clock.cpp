/*
 * Supplies the time in milliseconds, from a replaceable function when one is set and from the
 * system clock otherwise.
 */
#include "utils/clock.h"

#include <chrono>
#include <memory>

namespace utils {

namespace {

typedef std::function<int64()> ClockFunc;

// Never destroyed: the clock may be asked from other threads during exit.
std::shared_ptr<const ClockFunc>& clockSlot() {
    static std::shared_ptr<const ClockFunc>* slot = new std::shared_ptr<const ClockFunc>();
    return *slot;
}

}  // namespace

int64 nowMilliseconds() {
    // The loaded pointer shares ownership, so a concurrent setClock cannot destroy the function
    // while it runs here.
    std::shared_ptr<const ClockFunc> clock = std::atomic_load(&clockSlot());
    if (clock) return (*clock)();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void setClock(std::function<int64()> clock) {
    std::shared_ptr<const ClockFunc> next;
    // An empty function leaves `next` null, which restores the system clock.
    if (clock) next = std::make_shared<const ClockFunc>(std::move(clock));
    std::atomic_store(&clockSlot(), next);
}

void resetClock() { setClock(std::function<int64()>()); }

}  // namespace utils
