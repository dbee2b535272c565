#pragma once
// The merge of a group of bars into one bar, as a running fold: barmerge.cpp
// folds a given range, and the shared-form minute walk folds each record as
// it passes it, so that every record is read once.

#include <limits>
#include <memory>
#include <typeinfo>

#include "../records/recordas.h"
#include "feedra/bardata.h"
#include "seriesmath.h"

namespace feedra {
namespace series {

// Record type codes of the shared-form kinds other than bars; any other code
// merges bars.
constexpr int32 kBuySellType = 4002;
constexpr int32 kPriceVolumeType = 4003;

// The record as a bar, or null (bars are by far the most common records of
// a series: recordAs checks their exact type first).
inline const KLineData* asBar(const FeedraBase* record) { return recordAs<KLineData>(record); }

// Extremes and sums of the bars added so far. The high starts below every
// value and the low at the largest double; a bar replaces them only when it
// is greater (smaller), so NaN never enters.
struct BarFold {
    double high = std::numeric_limits<double>::lowest();
    double low = std::numeric_limits<double>::max();
    int64 volume = 0;
    double amount = 0;

    void add(const KLineData& bar) {
        if (bar.highPrice > high) high = bar.highPrice;
        if (bar.lowPrice < low) low = bar.lowPrice;
        volume = saturatingAdd(volume, bar.volume);
        amount += bar.amount;
    }

    // The merged bar at `time` of a group whose first bar is `first` and
    // last is `last`; its other fields keep their defaults.
    void finish(const KLineData& first, const KLineData& last, int64 time, KLineData& merged) const {
        merged.time = time;
        merged.openPrice = first.openPrice;
        merged.highPrice = high;
        merged.lowPrice = low;
        merged.closePrice = last.closePrice;
        merged.volume = volume;
        merged.amount = amount;
        merged.valueD = last.valueD;
        merged.openInterest = last.openInterest;
        merged.lastClose = first.lastClose;
    }
};

}  // namespace series
}  // namespace feedra
