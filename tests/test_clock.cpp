// The injectable clock.
#include "utils/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Compares the clock that other code reads with the system clock and with injected functions, one
// of them replaced while a second thread reads. The injected clock is shared by the whole process,
// so each test ends with it reset.
int64 systemNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST(Clock, SystemByDefaultInjectedOnRequest) {
    // The two clocks are read one after the other, so 5000 ms allows for a slow machine.
    EXPECT_LE(std::llabs(utils::nowMilliseconds() - systemNow()), 5000);
    utils::setClock([] { return int64(-123); });
    EXPECT_EQ(utils::nowMilliseconds(), -123);
    utils::setClock(std::function<int64()>());  // empty: system clock again
    EXPECT_LE(std::llabs(utils::nowMilliseconds() - systemNow()), 5000);
    utils::setClock([] { return int64(7); });
    utils::resetClock();
    EXPECT_LE(std::llabs(utils::nowMilliseconds() - systemNow()), 5000);
}

TEST(Clock, ReplacedWhileOtherThreadsRead) {
    std::atomic<bool> stop{false};
    std::thread reader([&stop] {
        while (!stop) {
            int64 t = utils::nowMilliseconds();
            // Injected clocks give 1 or 2; between them and after the reset only real time, far
            // above 1000000, may appear.
            ASSERT_TRUE(t == 1 || t == 2 || t > 1000000);
        }
    });
    for (int i = 0; i < 2000; ++i) utils::setClock([i] { return int64(1 + i % 2); });
    utils::resetClock();
    stop = true;
    reader.join();
}

}  // namespace
