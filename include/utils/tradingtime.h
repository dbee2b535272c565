#pragma once
// Trading sessions of markets and the test "is this market trading now".
//
// A market's sessions are a list of daily windows at UTC+8, each valid on a
// set of weekdays. The table starts with the defaults of the stock exchanges:
//   "SH", "SZ", "BJ": Monday to Friday, 09:30:00-11:30:00 and 13:00:00-15:00:00
// The host (and tests) replace or add the sessions of any market; a market
// without sessions never trades. Public holidays are not known to the table:
// a host that needs them removes a market's sessions for the day.
// A window that runs past midnight is given as two windows, e.g. a night
// session 21:00-02:30 Monday to Friday as {210000, 240000, kMondayToFriday}
// and {0, 23000, kTuesdayToSaturday}.
//
// "Now" comes from utils::nowMilliseconds() (see utils/clock.h), which tests
// replace with setClock(). All functions are thread-safe.

#include <string>
#include <vector>

#include "utils/clock.h"
#include "utils/types.h"

namespace utils {

// Weekday masks: bit 0 Sunday, bit 1 Monday ... bit 6 Saturday.
enum : unsigned {
    kMondayToFriday = 0x3E,
    kTuesdayToSaturday = 0x7C,
    kEveryDay = 0x7F,
};

struct TradingSession {
    int open = 0;    // HHMMSS at UTC+8, inclusive
    int close = 0;   // HHMMSS at UTC+8, exclusive; 240000 is the end of the day
    unsigned weekdays = kMondayToFriday;
};

// Sets the sessions of `market` (an empty list: the market never trades).
// Returns false and changes nothing when a session is malformed: a time that
// is not HHMMSS with minutes and seconds below 60, open outside 0..235959,
// close outside 1..240000, close not after open, or no weekday.
bool setTradingSessions(const std::string& market, const std::vector<TradingSession>& sessions);

// The sessions of `market` (empty when it has none).
std::vector<TradingSession> tradingSessions(const std::string& market);

// Restores the default table (SH, SZ, BJ only).
void resetTradingSessions();

// True while `market` trades at the instant `ms`: some session of the market is
// valid on the weekday of `ms` at UTC+8 and open <= time of day < close.
bool isInTradingTime(const std::string& market, int64 ms);

// isInTradingTime(market, nowMilliseconds()).
bool isInTradingTime(const std::string& market);

}  // namespace utils
