// Merging one group of records into one record: bars, buy/sell totals and
// price-level volumes. Runs on the caller's thread; no lock, no log.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "barfold.h"
#include "feedra/cycleconvertor.h"
#include "seriesmath.h"

namespace feedra {

namespace {

using series::saturatingAdd;

using series::kBuySellType;
using series::kPriceVolumeType;

template <typename Series>
bool usableRange(const Series& in, uint64 from, uint64 to) {
    const uint64 n = in.size();
    return n != 0 && from < n && to != 0 && to <= n && to > from;
}

using series::asBar;
using series::BarFold;

// Folds the bars that `barAt` gives for the indices [from, to) (null: left
// out) into one bar at `time`; `first` and `last` are the bars at from and at
// to - 1.
template <typename BarAt>
void mergeBars(BarAt barAt, const KLineData& first, const KLineData& last, uint64 from, uint64 to,
               int64 time, KLineData& merged) {
    BarFold fold;
    for (uint64 i = from; i < to; ++i) {
        const KLineData* bar = i == from ? &first : i + 1 == to ? &last : barAt(i);
        if (bar) fold.add(*bar);
    }
    fold.finish(first, last, time, merged);
}

// The level of a price: (p + 5e-8) * 1e6 truncated toward zero. A price whose
// level does not fit int64 is held at the limits; NaN is the empty level 0.
int64 levelKey(double price) {
    const double scaled = (price + 5e-8) * 1e6;
    if (std::isnan(scaled)) return 0;
    // 2^63 is exact as a double; anything at or beyond it does not convert.
    if (scaled >= 9223372036854775808.0) return std::numeric_limits<int64>::max();
    if (scaled <= -9223372036854775808.0) return std::numeric_limits<int64>::min();
    return static_cast<int64>(scaled);
}

size_t levelCount(const PriceVolumeData& r) {
    return std::min(r.prices.size(), std::min(r.values1.size(), r.values2.size()));
}

void appendLevel(PriceVolumeData& to, double price, int64 v1, int64 v2) {
    to.prices.push_back(price);
    to.values1.push_back(v1);
    to.values2.push_back(v2);
}

// Joins the levels of `add` into `acc` (both in ascending price order), one
// level per price key; empty levels (key 0) met during the walk are dropped,
// and of the tails only levels with |price| > 1e-5 are kept.
void mergeLevels(PriceVolumeData& acc, const PriceVolumeData& add) {
    const size_t na = levelCount(acc), nr = levelCount(add);
    PriceVolumeData joined;
    joined.prices.reserve(na + nr);
    joined.values1.reserve(na + nr);
    joined.values2.reserve(na + nr);
    size_t a = 0, b = 0;
    while (a < na && b < nr) {
        const int64 ka = levelKey(acc.prices[a]);
        const int64 kr = levelKey(add.prices[b]);
        if (ka == 0) {
            ++a;
        } else if (kr == 0) {
            ++b;
        } else if (ka < kr) {
            appendLevel(joined, acc.prices[a], acc.values1[a], acc.values2[a]);
            ++a;
        } else if (ka > kr) {
            appendLevel(joined, add.prices[b], add.values1[b], add.values2[b]);
            ++b;
        } else {
            appendLevel(joined, acc.prices[a], saturatingAdd(acc.values1[a], add.values1[b]),
                        saturatingAdd(acc.values2[a], add.values2[b]));
            ++a;
            ++b;
        }
    }
    for (; a < na; ++a)
        if (std::fabs(acc.prices[a]) > 1e-5)
            appendLevel(joined, acc.prices[a], acc.values1[a], acc.values2[a]);
    for (; b < nr; ++b)
        if (std::fabs(add.prices[b]) > 1e-5)
            appendLevel(joined, add.prices[b], add.values1[b], add.values2[b]);
    acc.prices.swap(joined.prices);
    acc.values1.swap(joined.values1);
    acc.values2.swap(joined.values2);
}

void pushBuySell(const CycleConvertor::SharedSeries& in, uint64 from, uint64 to, int64 time,
                 CycleConvertor::SharedSeries& out) {
    auto merged = std::make_shared<BuySellData>();
    merged->time = time;
    for (uint64 i = from; i < to; ++i) {
        const auto* r = dynamic_cast<const BuySellData*>(in[i].get());
        if (!r) continue;
        merged->value0 = saturatingAdd(merged->value0, r->value0);
        merged->value1 = saturatingAdd(merged->value1, r->value1);
    }
    out.push_back(std::move(merged));
}

void pushPriceVolume(const CycleConvertor::SharedSeries& in, uint64 from, uint64 to, int64 time,
                     CycleConvertor::SharedSeries& out) {
    const auto* first = dynamic_cast<const PriceVolumeData*>(in[from].get());
    if (!first) return;
    auto merged = std::make_shared<PriceVolumeData>();
    merged->time = time;
    merged->prices = first->prices;
    merged->values1 = first->values1;
    merged->values2 = first->values2;
    for (uint64 i = from + 1; i < to; ++i) {
        const auto* r = dynamic_cast<const PriceVolumeData*>(in[i].get());
        if (r) mergeLevels(*merged, *r);
    }
    out.push_back(std::move(merged));
}

void pushBars(const CycleConvertor::SharedSeries& in, uint64 from, uint64 to, int64 time,
              CycleConvertor::SharedSeries& out) {
    auto barAt = [&in](uint64 i) { return asBar(in[i].get()); };
    const KLineData* first = barAt(from);
    const KLineData* last = barAt(to - 1);
    if (!first || !last) return;
    auto merged = std::make_shared<KLineData>();
    mergeBars(barAt, *first, *last, from, to, time, *merged);
    out.push_back(std::move(merged));
}

}  // namespace

void CycleConvertor::pushData(const KLineSeries& in, uint64 from, uint64 to, int64 time,
                              KLineSeries& out, std::shared_ptr<TSMRequest>& /*request*/) {
    if (!usableRange(in, from, to)) return;
    KLineData merged;
    mergeBars([&in](uint64 i) { return &in[i]; }, in[from], in[to - 1], from, to, time, merged);
    out.push_back(merged);
}

void CycleConvertor::pushData(const SharedSeries& in, uint64 from, uint64 to, int64 time,
                              SharedSeries& out, std::shared_ptr<TSMRequest>& request) {
    if (!usableRange(in, from, to)) return;
    const int32 type = request ? request->meta.type : 0;
    if (type == kBuySellType)
        pushBuySell(in, from, to, time, out);
    else if (type == kPriceVolumeType)
        pushPriceVolume(in, from, to, time, out);
    else
        pushBars(in, from, to, time, out);
}

}  // namespace feedra
