// Time conversions at UTC+8 against Python's datetime, before and after 1970.
#include "utils/timeutil.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/oracle.h"

namespace {

// Checks the conversions between milliseconds and calendar fields at UTC+8, in both directions.
// Hand-picked edge instants and a repeatable pseudo-random spread are piped to a Python script,
// whose answers are read back in the same order and compared. A second test covers fields out of
// range and values at the ends of int64.
std::vector<int64> instants() {
    const int64 H = 3600000, D = 24 * H;
    // The negative values show whether division rounds down: -1 is 07:59:59.999 on 1970-01-01 at
    // UTC+8, and -H * 8 - 1 is the last millisecond of 1969-12-31 there.
    std::vector<int64> v = {
        0, -1, 1, -H * 8, -H * 8 - 1, H * 16 - 1, H * 16, -D, -D - 1, -D + 1,
        -62135596800000LL,           // 0001-01-01 00:00 UTC
        -62135596800000LL - H * 8,   // 0001-01-01 00:00 at UTC+8
        253402300799999LL - H * 8,   // 9999-12-31 23:59:59.999 at UTC+8
        951782400000LL,              // 2000-02-29 00:00 UTC
        951753600000LL,              // 2000-02-29 00:00 at UTC+8
        -2208988800000LL,            // 1900-01-01
        1451577600000LL,             // 2015-12-31 16:00 UTC = 2016-01-01 00:00 at UTC+8
        1704067199999LL,
    };
    // A fixed pseudo-random spread over years 1 to 9999.
    uint64 x = 88172645463325252ULL;
    // One day is kept free at both ends, so lo plus a remainder below span stays within the years
    // Python's datetime accepts.
    const int64 lo = -62135596800000LL + D, span = 253402300799999LL - H * 8 - D - lo;
    for (int i = 0; i < 400; ++i) {
        // An xorshift step: the state must start non-zero, because zero would stay zero.
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        v.push_back(lo + static_cast<int64>(x % static_cast<uint64>(span)));
    }
    return v;
}

TEST(TimeUtil, MatchesPythonDatetime) {
    const std::vector<int64> ms = instants();
    std::ostringstream in;
    for (int64 t : ms) in << t << "\n";
    auto r = feedra_testing::runOracle("time_oracle.py", {}, in.str());
    ASSERT_EQ(r.status, 0) << "Python oracle missing";
    std::istringstream out(r.output);
    for (int64 t : ms) {
        int64 date = 0, time = 0, weekday = 0, start = 0;
        // Each instant takes four numbers from the stream; after a failed read the rest would be
        // out of step, so the test stops.
        ASSERT_TRUE(out >> date >> time >> weekday >> start) << t;
        int d = 0, hms = 0;
        utils::millisecondsToTime(t, d, hms);
        EXPECT_EQ(d, date) << t;
        EXPECT_EQ(hms, time) << t;
        EXPECT_EQ(utils::millisecondsToDate(t), date) << t;
        EXPECT_EQ(utils::weekdayOf(t), weekday) << t;
        // start is the beginning of the instant's second, since the inverse takes no milliseconds:
        // for -1 it is -1000.
        EXPECT_EQ(utils::timeToMilliseconds(static_cast<int>(date), static_cast<int>(time)), start) << t;
        EXPECT_EQ(utils::timeToMilliseconds(date * 1000000 + time), start) << t;
        EXPECT_EQ(utils::d8_datetimeToSecond(static_cast<int>(date), static_cast<int>(time)) * 1000,
                  start) << t;
    }
}

TEST(TimeUtil, InverseNormalisesOutOfRangeFields) {
    struct { int date, time, sameDate, sameTime; } cases[] = {
        {20240230, 0, 20240301, 0},        // 30 February -> 1 March (leap year)
        {20230229, 0, 20230301, 0},
        {20240300, 0, 20240229, 0},        // day 0 -> last day of the previous month
        {20241301, 0, 20250101, 0},        // month 13
        {20240001, 0, 20231201, 0},        // month 0
        {20240101, 240000, 20240102, 0},   // 24:00:00
        {20240101, 6000, 20240101, 10000}, // 00:60:00
        {19691231, 235960, 19700101, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utils::timeToMilliseconds(c.date, c.time),
                  utils::timeToMilliseconds(c.sameDate, c.sameTime))
            << c.date << " " << c.time;
    EXPECT_EQ(utils::timeToMilliseconds(19700101, 80000), 0);
    EXPECT_EQ(utils::timeToMilliseconds(19700101, 0), -utils::kUtc8OffsetMs);
    // Values far outside the calendar saturate instead of overflowing.
    EXPECT_EQ(utils::timeToMilliseconds(9223372036854775807LL), 9223372036854775807LL);
    EXPECT_EQ(utils::timeToMilliseconds(-9223372036854775807LL - 1), -9223372036854775807LL - 1);
    int d = 0, t = 0;
    utils::millisecondsToTime(-9223372036854775807LL - 1, d, t);  // no overflow inside
    utils::millisecondsToTime(9223372036854775807LL, d, t);
    // t comes from the second call; the first only has to run through.
    EXPECT_GE(t, 0);
    EXPECT_LT(t, 240000);
}

}  // namespace
