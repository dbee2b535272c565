// Trading sessions and isInTradingTime, with the clock injected.
#include "utils/tradingtime.h"

#include <gtest/gtest.h>

#include "utils/timeutil.h"

namespace {

// Tests whether a market counts as trading at an instant, under the default stock sessions,
// sessions the host enters and sessions that must be refused. Cases are UTC+8 dates and times
// turned into milliseconds and passed in, or served by an injected clock when the call gives no
// time. Sessions and clock are global state, so the fixture resets both after each test.
int64 at(int date, int time, int ms = 0) { return utils::timeToMilliseconds(date, time) + ms; }

class TradingTime : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early. It also drops the injected clock, whose lambda
    // refers to a local variable that is gone once the test body returns.
    void TearDown() override {
        utils::resetTradingSessions();
        utils::resetClock();
    }
};

// Sessions include their opening and exclude their close: 11:29:59.999 trades, 11:30:00.000 does
// not.
TEST_F(TradingTime, DefaultStockSessions) {
    struct { int date, time, ms; bool trading; } cases[] = {
        {20240108, 92959, 999, false},  // Monday
        {20240108, 93000, 0, true},
        {20240108, 112959, 999, true},
        {20240108, 113000, 0, false},
        {20240108, 125959, 999, false},
        {20240108, 130000, 0, true},
        {20240108, 145959, 999, true},
        {20240108, 150000, 0, false},
        {20240112, 100000, 0, true},    // Friday
        {20240106, 100000, 0, false},   // Saturday
        {20240107, 100000, 0, false},   // Sunday
        {19691229, 100000, 0, true},    // a Monday before 1970
        {19691228, 100000, 0, false},   // a Sunday before 1970
    };
    for (const auto& c : cases) {
        const int64 t = at(c.date, c.time, c.ms);
        for (const char* market : {"SH", "SZ", "BJ"})
            EXPECT_EQ(utils::isInTradingTime(market, t), c.trading)
                << market << " " << c.date << " " << c.time << "." << c.ms;
        EXPECT_FALSE(utils::isInTradingTime("HK", t));  // no sessions: never trades
        EXPECT_FALSE(utils::isInTradingTime("sh", t));
    }
}

TEST_F(TradingTime, InjectedClockDrivesNow) {
    int64 now = at(20240108, 100000);
    // The lambda holds now by reference, so assigning to it below moves the clock without another
    // setClock.
    utils::setClock([&now] { return now; });
    EXPECT_EQ(utils::nowMilliseconds(), now);
    EXPECT_TRUE(utils::isInTradingTime("SH"));
    now = at(20240108, 120000);
    EXPECT_FALSE(utils::isInTradingTime("SH"));
}

TEST_F(TradingTime, HostSessionsAcrossMidnight) {
    // A night session is entered in two parts, up to 240000 and from 0, and the second part's
    // weekdays are shifted by one. So Saturday 01:00 trades as the end of Friday's night, while
    // Monday 01:00 does not.
    ASSERT_TRUE(utils::setTradingSessions(
        "SF", {{90000, 101500, utils::kMondayToFriday},
               {210000, 240000, utils::kMondayToFriday},
               {0, 23000, utils::kTuesdayToSaturday}}));
    struct { int date, time; bool trading; } cases[] = {
        {20240112, 230000, true},   // Friday night
        {20240113, 10000, true},    // Saturday 01:00, still Friday's night session
        {20240113, 23000, false},   // closes at 02:30
        {20240113, 90000, false},   // no day session on Saturday
        {20240114, 10000, false},   // Sunday 01:00
        {20240108, 10000, false},   // Monday 01:00: no night session before it
        {20240108, 101459, true},
        {20240108, 101500, false},
        {20240108, 235959, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utils::isInTradingTime("SF", at(c.date, c.time)), c.trading) << c.date << " " << c.time;
    EXPECT_EQ(utils::tradingSessions("SF").size(), 3u);

    // An empty list is valid and closes the market. The reset below differs: it brings back the
    // defaults for SH and drops the host's SF.
    ASSERT_TRUE(utils::setTradingSessions("SH", {}));  // e.g. a holiday
    EXPECT_FALSE(utils::isInTradingTime("SH", at(20240108, 100000)));
    utils::resetTradingSessions();
    EXPECT_TRUE(utils::isInTradingTime("SH", at(20240108, 100000)));
    EXPECT_TRUE(utils::tradingSessions("SF").empty());
}

TEST_F(TradingTime, MalformedSessionsAreRefused) {
    const utils::TradingSession bad[] = {
        {93000, 93000, utils::kMondayToFriday},   // empty
        {130000, 93000, utils::kMondayToFriday},  // close before open
        {93060, 100000, utils::kMondayToFriday},  // 60 seconds
        {96000, 100000, utils::kMondayToFriday},  // 60 minutes
        {-1, 100000, utils::kMondayToFriday},
        {0, 240001, utils::kMondayToFriday},
        {240000, 240000, utils::kMondayToFriday},
        {93000, 100000, 0},                       // no weekday
    };
    for (const auto& s : bad) {
        // The good session in front shows that a list is refused whole: had that one been kept, SH
        // would have one session, not two.
        EXPECT_FALSE(utils::setTradingSessions("SH", {{93000, 100000, utils::kEveryDay}, s}))
            << s.open << "-" << s.close;
        EXPECT_EQ(utils::tradingSessions("SH").size(), 2u);  // unchanged defaults
    }
}

}  // namespace
