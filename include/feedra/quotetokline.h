#pragma once
// One-minute bars (KLineData) of an instrument from its stream of snapshots,
// laid along the day's trading sections, and the trading-section helpers.
//
// Trading sections: (open, close) pairs of instants in ms on the day being
// built, in the order of the trading day; t lies inside a section when
// open <= t < close. The last section's close is the day's close C.
//
// Bar times are bar ends: the bar stamped T collects the snapshots from
// T - 60000 up to but excluding T; the first bar of the day is stamped with
// the open of the first section and collects everything before it. The bar
// ending at a section's close also collects the snapshot stamped at that
// close, and the day's closing bar (C) also collects the snapshots after C
// that bring new volume (a closing auction). A minute without snapshots
// becomes a flat bar at the previous bar's close.
//
// All are free functions: they run on the caller's thread, keep no state of
// their own, take no lock, neither log nor throw. The state of a day's bars
// lives in two records that the caller keeps between batches (see
// quoteToKLine). Arithmetic on times saturates at the int64 limits.

#include <memory>
#include <utility>
#include <vector>

#include "feedra/bardata.h"
#include "feedra/feedrabase.h"
#include "feedra/snapshot.h"
#include "feedra/tsmeta.h"
#include "utils/types.h"

namespace feedra {

// The price of a snapshot that builds the bars. Any other value (negative
// ones included) chooses lastPrice.
enum class PriceType : int32 {
    LastPrice = 0,
    BidPrice1 = 1,  // bidPrices[0]
    BidPrice2 = 2,
    BidPrice3 = 3,
    BidPrice4 = 4,
    BidPrice5 = 5,  // bidPrices[4]
    AskPrice1 = 6,  // askPrices[0]
    AskPrice2 = 7,
    AskPrice3 = 8,
    AskPrice4 = 9,
    AskPrice5 = 10,  // askPrices[4]
};

typedef std::vector<std::pair<int64, int64>> TradingSections;
typedef std::vector<std::shared_ptr<FeedraBase>> FeedraBaseList;

// Builds bars from a batch of snapshots and appends them to `out`.
//
// State kept by the caller between batches (both pointers must be non-empty;
// the pointees are changed in place; a day starts with both at time 0):
//  - current: the bar being built: after each snapshot taken it holds that
//    bar's time, openPrice, highPrice, lowPrice, closePrice, volume, amount
//    and openInterest;
//  - last: the last snapshot taken: its time, lastClose, volume, amount and
//    openInterest, and in lastPrice the price chosen by `priceType`.
// A batch that starts while the current bar is still open appends a fresh
// record for that bar first (a copy of `current` that it goes on filling);
// for the day's closing bar only once a snapshot enters it. However a day's
// snapshots are split into batches, the bars (the last record of each time)
// are the same.
//
// Snapshots are read as FeedraAllData (or FeedraDepthData in the depth form);
// records of another kind are skipped, and so are snapshots older than the
// last one taken, snapshots in a break between sections that carry no new
// volume, and snapshots after the close that carry no new volume. A snapshot
// after the close with new volume goes into the closing bar, in whichever
// batch it arrives: the walk goes on through flat bars to the closing bar
// when the last minutes had no snapshot. No bar is later than the close.
// Nothing happens for an empty batch, no sections or an empty state pointer.
// `out` gets at least 600 records of capacity before the first append.
//
// Prices: a new bar opens flat at the last appended bar's close (at the
// snapshot's chosen price, or its lastClose when that is 0, when `out` is
// empty). A chosen price of 0 (|x| <= 1e-5: an empty side of the book) stands
// for the snapshot's lastClose in the bar's high, low and close alike.
//
// Volume and amount of the bar: the first snapshot of a day (last->time 0)
// sets them to its own totals; later snapshots add their increase over the
// last snapshot when it is positive. For request.meta.market "YSWP", a
// snapshot between 16:55:01 and 17:04:59 (UTC+8) whose volume fell sets them
// to its own totals.
void quoteToKLine(const TSMRequest& request, const FeedraBaseList& snapshots, FeedraBaseList& out,
                  std::shared_ptr<KLineData>& current, std::shared_ptr<FeedraAllData>& last,
                  const TradingSections& sections, PriceType priceType);

// The depth form: as above, except that volume and amount add the increase
// over the last snapshot whatever its sign (a falling total lowers the bar),
// and the request is not read.
void quoteToKLine(const TSMRequest& request, const FeedraBaseList& snapshots, FeedraBaseList& out,
                  std::shared_ptr<KLineData>& current, std::shared_ptr<FeedraDepthData>& last,
                  const TradingSections& sections, PriceType priceType);

// Appends flat one-minute bars that fill the gap between two snapshots:
// from `from` + 60000 (from itself when it is the first section's open) while
// the bar time is before `to`; a time outside the sections moves to the next
// open (getOpenTimeRegion), and the fill ends when there is none. Each bar
// has openPrice, highPrice, lowPrice and closePrice = snapshot->lastPrice and
// volume and amount 0; a bar moved to the next open is appended even when the
// move takes it to or past `to`. Nothing for an empty snapshot pointer.
void alignFeedraBaseData(int64 from, int64 to, std::shared_ptr<FeedraAllData>& snapshot,
                         FeedraBaseList& out, const TradingSections& sections);

// Moves the sections onto the day of instant `day` (UTC+8), in place: each
// bound keeps its time of day (to the millisecond) and its whole-day offset
// from the date of the first section's open, so a section that runs past
// midnight still ends on the day after it opens. Nothing for no sections.
void convertTimeToSpecDay(TradingSections& sections, int64 day);

// Sets `nextOpen` to the open of the first section, in list order, whose open
// is not earlier than t; leaves it unchanged when there is none.
void getOpenTimeRegion(const TradingSections& sections, int64 t, int64& nextOpen);

// True when t lies inside some section; false for no sections.
bool isOpenTime(const TradingSections& sections, int64 t);

// True when t lies in the break before some section i >= 1: the close c of
// section i - 1 is not 0 and c <= t < open of section i. False for fewer than
// two sections.
bool isSuspendTime(const TradingSections& sections, int64 t);

// Whether a snapshot outside the sections counts: false when its time lies
// inside a section, else true when its volume exceeds last's by at least 1.
// False for an empty pointer. `current` is not read.
bool isLastFeedraValid(const TradingSections& sections, const std::shared_ptr<FeedraAllData>& snapshot,
                       const std::shared_ptr<FeedraAllData>& last,
                       const std::shared_ptr<KLineData>& current);
bool isLastFeedraValid(const TradingSections& sections,
                       const std::shared_ptr<FeedraDepthData>& snapshot,
                       const std::shared_ptr<FeedraDepthData>& last,
                       const std::shared_ptr<KLineData>& current);

// The price chosen by `type` (see PriceType).
double selectQuotePrice(const FeedraAllData& snapshot, PriceType type);
double selectQuotePrice(const FeedraDepthData& snapshot, PriceType type);

}  // namespace feedra
