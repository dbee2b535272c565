/*
 * Decides whether an instant falls into a market's trading sessions. Sessions are checked and
 * converted to second-of-day windows when they are set, so a query only compares numbers. The
 * windows live in one process-wide table behind a reader-writer lock, filled with defaults on
 * first use. Times and weekdays are those of UTC+8, through the helpers of timeutil.
 */
#include "utils/tradingtime.h"

#include <map>
#include <mutex>
#include <shared_mutex>

#include "utils/timeutil.h"

namespace utils {

namespace {

// A valid window has open < close within one day; 93000 to 113000 is stored as 34200 to 41400.
struct Window {
    int open;   // seconds of the day, inclusive
    int close;  // seconds of the day, exclusive
    unsigned weekdays;
    TradingSession source;
};

struct Table {
    std::shared_mutex mtx;
    std::map<std::string, std::vector<Window>> markets;  // guarded by mtx
};

// Puts no upper limit on the hours; toWindow checks that before calling.
bool toSeconds(int hhmmss, int& seconds) {
    if (hhmmss < 0) return false;
    const int hh = hhmmss / 10000, mm = hhmmss / 100 % 100, ss = hhmmss % 100;
    if (mm >= 60 || ss >= 60) return false;
    seconds = hh * 3600 + mm * 60 + ss;
    return true;
}

// A close of 240000 is allowed and means the end of the day, 86400. A session across midnight
// fails the close <= open test and has to be given as two.
bool toWindow(const TradingSession& s, Window& w) {
    if ((s.weekdays & kEveryDay) == 0) return false;
    if (s.open > 235959 || s.close > 240000) return false;
    if (!toSeconds(s.open, w.open) || !toSeconds(s.close, w.close)) return false;
    if (w.close <= w.open) return false;
    w.weekdays = s.weekdays & kEveryDay;
    // Kept as given, so that tradingSessions returns the caller's own values.
    w.source = s;
    return true;
}

std::map<std::string, std::vector<Window>> defaults() {
    std::vector<Window> stock;
    for (const TradingSession& s : {TradingSession{93000, 113000, kMondayToFriday},
                                    TradingSession{130000, 150000, kMondayToFriday}}) {
        Window w;
        toWindow(s, w);
        stock.push_back(w);
    }
    return {{"SH", stock}, {"SZ", stock}, {"BJ", stock}};
}

// Never destroyed: RPC timers may ask during exit.
Table& table() {
    // The static's initialisation runs once even when several threads come first together, so the
    // defaults need no lock here.
    static Table* t = [] {
        Table* n = new Table();
        n->markets = defaults();
        return n;
    }();
    return *t;
}

}  // namespace

// All or nothing: one invalid session returns false before the table is touched. An empty vector
// is valid and leaves the market with no trading time.
bool setTradingSessions(const std::string& market, const std::vector<TradingSession>& sessions) {
    std::vector<Window> windows;
    windows.reserve(sessions.size());
    for (const TradingSession& s : sessions) {
        Window w;
        if (!toWindow(s, w)) return false;
        windows.push_back(w);
    }
    Table& t = table();
    std::unique_lock<std::shared_mutex> lock(t.mtx);
    t.markets[market].swap(windows);
    return true;
}

std::vector<TradingSession> tradingSessions(const std::string& market) {
    std::vector<TradingSession> out;
    Table& t = table();
    std::shared_lock<std::shared_mutex> lock(t.mtx);
    auto it = t.markets.find(market);
    if (it != t.markets.end())
        for (const Window& w : it->second) out.push_back(w.source);
    return out;
}

// Also drops markets that were added beyond the defaults.
void resetTradingSessions() {
    auto fresh = defaults();
    Table& t = table();
    std::unique_lock<std::shared_mutex> lock(t.mtx);
    t.markets.swap(fresh);
}

bool isInTradingTime(const std::string& market, int64 ms) {
    int date = 0, time = 0;
    millisecondsToTime(ms, date, time);
    const int seconds = time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100;
    // Bit 0 stands for Sunday and bit 6 for Saturday, the layout the weekday masks are tested
    // against.
    const unsigned dayBit = 1u << weekdayOf(ms);
    Table& t = table();
    std::shared_lock<std::shared_mutex> lock(t.mtx);
    auto it = t.markets.find(market);
    // An unknown market is never in trading time.
    if (it == t.markets.end()) return false;
    // The close is exclusive: in the default morning session 11:29:59 matches and 11:30:00 does
    // not.
    for (const Window& w : it->second)
        if ((w.weekdays & dayBit) && seconds >= w.open && seconds < w.close) return true;
    return false;
}

bool isInTradingTime(const std::string& market) {
    return isInTradingTime(market, nowMilliseconds());
}

}  // namespace utils
