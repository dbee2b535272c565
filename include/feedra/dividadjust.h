#pragma once
// Dividend and ex-rights adjustment of price series.
//
// A share's prices jump on each ex-rights date (cash dividend c, bonus shares
// s and gift shares g per share, a rights issue of a shares per share at price
// r). These functions make a series continuous across such events:
//   forward        earlier prices are brought down to today's level;
//   backward       later prices are brought up to the level of the oldest bar;
//   ratio forward  and ratio backward scale by the factors that
//                  generatorDividRatio keeps in the events and the bars.
// One event as a price transformation, with d = a + 1 + s + g:
//   forward   p' = (p + a*r - c) / d
//   backward  p' = p*d + (c - a*r)          (the inverse of forward)
// The fields changed are openPrice, highPrice, lowPrice, closePrice and
// lastClose of a KLineData, and every element of `prices` of a
// PriceVolumeData (values1 and values2 are not changed). A price whose
// absolute value is at most 1e-5 (no prior close, an empty level) is no price
// and is left as it is by every mode.
//
// Inputs: events ascending by time and never empty pointers; bars and records
// ascending by time. An event whose d is not a positive finite number (no
// share would be left) is no price transformation: it is passed over by the
// forward and backward modes.
//
// All are free functions: they run on the caller's thread, keep no state,
// take no lock, neither log nor throw. Each walks its bars once and applies,
// per bar, only the events that concern it.
//
// The shared forms append to `out`, or make it exactly the records, as each
// says; in every form each record comes out once, in input order, changed or
// not (also when there is no event).

#include <memory>
#include <vector>

#include "feedra/bardata.h"
#include "feedra/feedrabase.h"
#include "utils/types.h"

namespace feedra {

// The mode of the dispatchers. Any other value is no mode: the dispatchers
// then leave the series as it is.
enum class DividType : int32 {
    None = 0,
    Forward = 1,
    Backward = 2,
    RatioForward = 3,
    RatioBackward = 4,
};

typedef std::vector<std::shared_ptr<DividData>> DividDataList;
typedef std::vector<std::shared_ptr<FeedraBase>> FeedraBaseList;

// ---- dispatchers

// Adjusts the bars in place by mode `type` (modes 1 to 4 call the forward,
// backward, ratio-forward and ratio-backward function of this form). Nothing
// for no bar, DividType::None or an unknown mode.
void generatorDividData(std::vector<KLineData>& bars, const DividDataList& events, DividType type);

// An adjusted copy of KLineData records. For no record, DividType::None or an
// unknown mode: a copy of `records` (the same records). Otherwise every bar is
// copied first (KLineData(const std::shared_ptr<KLineData>&), which recomputes
// adjustedTime), the mode runs on the copies, and the result holds them in
// input order. The input records are never changed. A record that is not a
// KLineData (or an empty pointer) keeps its place in the result as the same
// record, unadjusted.
FeedraBaseList generatorDividData(const FeedraBaseList& records, const DividDataList& events,
                                  DividType type);

// The same for PriceVolumeData records (copied through the copy constructor).
FeedraBaseList generatorPriceVolumeDividData(const FeedraBaseList& records,
                                             const DividDataList& events, DividType type);

// ---- forward: each bar earlier than the last event is transformed by every
// event later than it, from the earliest to the latest. An event exactly at a
// bar's time is not applied to it. Nothing changes for no event or no bar.

void generatorForwardDividData(std::vector<KLineData>& bars, const DividDataList& events);
// Appends the same bars to `out`.
void generatorForwardDividData(const std::vector<std::shared_ptr<KLineData>>& bars,
                               const DividDataList& events, FeedraBaseList& out);
// Appends the same records to `out`.
void generatorForwardDividData(const std::vector<std::shared_ptr<PriceVolumeData>>& records,
                               const DividDataList& events, FeedraBaseList& out);

// ---- backward: each bar not earlier than the first event is transformed by
// every event not later than it, from the latest to the earliest. Nothing
// changes for no event or no bar.

void generatorBackwardDividData(std::vector<KLineData>& bars, const DividDataList& events);
// Appends to `out`: a bar earlier than the first event as a new copy (copy
// constructor), every other bar as the same record; with no event, the same
// bars.
void generatorBackwardDividData(const std::vector<std::shared_ptr<KLineData>>& bars,
                                const DividDataList& events, FeedraBaseList& out);
// Appends the same records to `out`.
void generatorBackwardDividData(const std::vector<std::shared_ptr<PriceVolumeData>>& records,
                                const DividDataList& events, FeedraBaseList& out);

// ---- ratio forward. Bars: with T the product of the adjustFactor of all
// events (1 for none), each bar's prices are multiplied by its
// cumulativeAdjustFactor / T; when T is 0 or not finite the bars are left
// unchanged. PriceVolumeData: each record's prices are multiplied by
// 1 / (the product of the adjustFactor of the events later than the record),
// a record whose product is 0 or not finite is left unchanged.
// cumulativeAdjustFactor is expected from generatorDividRatio.

void generatorRatioForwardDividData(std::vector<KLineData>& bars, const DividDataList& events);
// `out` becomes exactly the bars.
void generatorRatioForwardDividData(const std::vector<std::shared_ptr<KLineData>>& bars,
                                    const DividDataList& events, FeedraBaseList& out);
// `out` becomes exactly the records.
void generatorRatioForwardDividData(const std::vector<std::shared_ptr<PriceVolumeData>>& records,
                                    const DividDataList& events, FeedraBaseList& out);

// ---- ratio backward. Bars: each bar's prices are multiplied by its
// cumulativeAdjustFactor; the events are not read. PriceVolumeData: each
// record's prices are multiplied by the product of the adjustFactor of the
// events not later than it.

void generatorRatioBackwardDividData(std::vector<KLineData>& bars, const DividDataList& events);
// Appends the same bars to `out`.
void generatorRatioBackwardDividData(const std::vector<std::shared_ptr<KLineData>>& bars,
                                     const DividDataList& events, FeedraBaseList& out);
// `out` becomes exactly the records.
void generatorRatioBackwardDividData(const std::vector<std::shared_ptr<PriceVolumeData>>& records,
                                     const DividDataList& events, FeedraBaseList& out);

// ---- factors

// Sets adjustFactor (the product of the factors of the events since the
// previous bar, up to and including this bar's time) and
// cumulativeAdjustFactor (the running product, starting from the factors of
// the events before the first bar) of every bar. `before` is the bar before
// the first bar: its closePrice is the reference price of the first events.
// With `recompute`, each event consumed gets a new adjustFactor = P / x, P
// the close of the bar before it and x = P transformed forward by the event
// (rounded half away from zero to hundredths when the event's value5 is 0);
// the event records themselves are changed. A factor that comes out 0,
// negative or not finite (no reference price, a dividend swallowing the
// price, d not positive) is not stored: the event keeps its factor.
// Nothing for no event or no bar.
void generatorDividRatio(std::vector<KLineData>& bars, const DividDataList& events,
                         KLineData& before, bool recompute);
// The same on shared records, each taken as a KLineData (records of another
// kind and empty pointers are passed over). An empty `before` counts as a bar
// with closePrice 0.
void generatorDividRatio(const FeedraBaseList& records, const DividDataList& events,
                         std::shared_ptr<KLineData> before, bool recompute);

// ---- event positions (events counted as int32; 0 for no events)

// The number of leading events earlier than t: the index of the first event
// at or after t.
int findStartIndex(int64 t, const DividDataList& events);
// The number of leading events not later than t: the index of the first event
// after t.
int findEndIndex(int64 t, const DividDataList& events);

}  // namespace feedra
