/*
 * Adjusts price series for dividend, allotment, bonus and gift events, either by the price formula
 * of each event or by multiplying with cumulative factors. generatorDividRatio must run on the
 * unadjusted bars before a ratio mode is used on them, since it fills the factors that the bar
 * versions read. The ratio modes for price-volume records multiply the events' own factors
 * instead. The generatorDividData and generatorPriceVolumeDividData dispatchers choose the mode
 * and leave records of other kinds in place. Event lists must be in ascending time order and hold
 * no null pointers.
 */
#include "feedra/dividadjust.h"

#include <cmath>
#include <cstddef>

namespace feedra {

namespace {

bool positiveFinite(double v) { return std::isfinite(v) && v > 0.0; }

// d = a + 1 + s + g of an event; an event whose d is not a positive finite
// number would divide by zero or leave a negative share count.
double divisor(const DividData& e) { return e.allotRatio + 1.0 + e.bonusRatio + e.giftRatio; }

// Price after the event from the price before it. With p = 10, cash 0.5, bonus 0.25 and no
// allotment, d is 1.25 and the result is 9.5 / 1.25 = 7.6.
double forwardPrice(double p, const DividData& e, double d) {
    return (p + e.allotRatio * e.allotPrice - e.cashDividend) / d;
}

// Exact inverse of forwardPrice for the same event: 7.6 * 1.25 + 0.5 gives back 10.
double backwardPrice(double p, const DividData& e, double d) {
    return p * d + (e.cashDividend - e.allotRatio * e.allotPrice);
}

// A price this close to 0 is no price (no prior close, an empty level): it
// stays as it is, where an adjustment would make it negative.
constexpr double kNoPrice = 1e-5;

template <typename F>
void adjust(double& p, F& f) {
    // The test runs again for each event, so a price that one event brings to within kNoPrice of 0
    // is left alone by the events after it. NaN fails the comparison and also stays.
    if (std::fabs(p) > kNoPrice) p = f(p);
}

// The adjusted prices of each record kind.
template <typename F>
void eachPrice(KLineData& bar, F f) {
    adjust(bar.openPrice, f);
    adjust(bar.closePrice, f);
    adjust(bar.highPrice, f);
    adjust(bar.lowPrice, f);
    adjust(bar.lastClose, f);
}

// The loop variable must be a reference, or the adjusted prices would be lost.
template <typename F>
void eachPrice(PriceVolumeData& record, F f) {
    for (double& p : record.prices) adjust(p, f);
}

// Goes through eachPrice, so the kNoPrice rule holds for the ratio modes too.
template <typename R>
void scale(R& record, double factor) {
    eachPrice(record, [factor](double p) { return p * factor; });
}

// Access to the n-th record of each series form; an empty shared pointer
// gives nullptr and is passed over.
KLineData* recordAt(std::vector<KLineData>& v, size_t i) { return &v[i]; }
// The vector is const but the records are not: adjusting through this pointer changes the objects
// that the caller's shared pointers refer to.
template <typename R>
R* recordAt(const std::vector<std::shared_ptr<R>>& v, size_t i) { return v[i].get(); }

// A cursor over ascending events that answers findEndIndex for ascending
// times in amortised constant time, and starts over when a time goes back.
class EndCursor {
public:
    explicit EndCursor(const DividDataList& events) : m_events(events) {}
    size_t at(int64 t) {
        // m_pos only moves forward, so after a step back in time it may already be past events
        // later than t; counting restarts from the first event.
        if (t < m_last) m_pos = 0;
        m_last = t;
        while (m_pos < m_events.size() && m_events[m_pos]->time <= t) ++m_pos;
        return m_pos;
    }

private:
    // Held by reference, so the list must outlive the cursor.
    const DividDataList& m_events;
    size_t m_pos = 0;
    int64 m_last = 0;
};

// Applies to each record the events strictly later than it, earliest first. The order matters
// because each formula takes the price left by the event before it. An event at the record's own
// time is already in its price and is not applied.
template <typename Series>
void forward(Series& series, const DividDataList& events) {
    const size_t n = series.size();
    if (events.empty() || n == 0) return;
    const int64 lastEvent = events.back()->time;
    EndCursor cursor(events);
    for (size_t i = 0; i < n; ++i) {
        auto* r = recordAt(series, i);
        // A record at or after the last event has no later event to apply.
        if (!r || r->time >= lastEvent) continue;
        for (size_t k = cursor.at(r->time); k < events.size(); ++k) {
            const DividData& e = *events[k];
            const double d = divisor(e);
            // Drops this one event for the record; the remaining events still apply.
            if (!positiveFinite(d)) continue;
            eachPrice(*r, [&e, d](double p) { return forwardPrice(p, e, d); });
        }
    }
}

// Applies to each record the events at or before its time, latest first, which undoes them in the
// reverse of the order in which they took effect.
template <typename Series>
void backward(Series& series, const DividDataList& events) {
    const size_t n = series.size();
    if (events.empty() || n == 0) return;
    const int64 firstEvent = events.front()->time;
    EndCursor cursor(events);
    for (size_t i = 0; i < n; ++i) {
        auto* r = recordAt(series, i);
        if (!r || r->time < firstEvent) continue;
        // k starts one past the last event to apply. The test compares before it decrements, so
        // the unsigned index ends after event 0 without wrapping inside the body.
        for (size_t k = cursor.at(r->time); k-- > 0;) {
            const DividData& e = *events[k];
            const double d = divisor(e);
            if (!positiveFinite(d)) continue;
            eachPrice(*r, [&e, d](double p) { return backwardPrice(p, e, d); });
        }
    }
}

// An empty list gives 1, so dividing by the product then changes nothing.
double productOfFactors(const DividDataList& events) {
    double t = 1.0;
    for (const auto& e : events) t *= e->adjustFactor;
    return t;
}

template <typename Series>
void ratioForwardBars(Series& series, const DividDataList& events) {
    const double total = productOfFactors(events);
    // A zero or non-finite total (an event whose factor was never computed)
    // gives no scale at all; dividing by it would give infinities and NaNs.
    if (total == 0.0 || !std::isfinite(total)) return;
    for (size_t i = 0; i < series.size(); ++i) {
        KLineData* bar = recordAt(series, i);
        // With event factors 2 and 1.5 the total is 3. A bar before both has cumulative factor 1
        // and is scaled by 1/3, one between them by 2/3, and one after both by 1, so the latest
        // prices keep their level.
        if (bar) scale(*bar, bar->cumulativeAdjustFactor / total);
    }
}

// Needs cumulativeAdjustFactor filled in beforehand. With factors 2 and 1.5, bars before both
// events keep their prices and bars after both are multiplied by 3.
template <typename Series>
void ratioBackwardBars(Series& series) {
    for (size_t i = 0; i < series.size(); ++i) {
        KLineData* bar = recordAt(series, i);
        if (bar) scale(*bar, bar->cumulativeAdjustFactor);
    }
}

// Adds to whatever out already holds and shares the record pointers rather than copying the
// records.
void appendAll(const std::vector<std::shared_ptr<KLineData>>& v, FeedraBaseList& out) {
    out.insert(out.end(), v.begin(), v.end());
}
void appendAll(const std::vector<std::shared_ptr<PriceVolumeData>>& v, FeedraBaseList& out) {
    out.insert(out.end(), v.begin(), v.end());
}

// Shared copies of the records of kind R, the mode run on them, and the
// result with every record of another kind kept in its place.
template <typename R, typename Copy, typename Run>
FeedraBaseList adjustedCopy(const FeedraBaseList& records, Copy copy, Run run) {
    std::vector<std::shared_ptr<R>> copies;
    copies.reserve(records.size());
    for (const auto& r : records) {
        // The cast gives null for a record of another kind and for a null record; both are put
        // back unchanged in the merge below.
        std::shared_ptr<R> typed = std::dynamic_pointer_cast<R>(r);
        if (typed) copies.push_back(copy(typed));
    }
    FeedraBaseList out;
    out.reserve(copies.size());
    run(copies, out);
    // Every record was of kind R, so out is already the whole answer in order.
    if (copies.size() == records.size()) return out;
    FeedraBaseList merged;
    merged.reserve(records.size());
    size_t next = 0;
    for (const auto& r : records) {
        // Repeats the cast of the first loop so that next stays in step with copies. This relies
        // on run writing one entry per copy in the same order; if out runs short, the input record
        // is used.
        if (std::dynamic_pointer_cast<R>(r) && next < out.size())
            merged.push_back(out[next++]);
        else
            merged.push_back(r);
    }
    return merged;
}

bool knownMode(DividType type) {
    const int32 m = static_cast<int32>(type);
    return m >= 1 && m <= 4;
}

}  // namespace

// ---- positions

int findStartIndex(int64 t, const DividDataList& events) {
    // Index of the first event at or after t, or the event count if there is none. For event times
    // 10, 20, 20, 30 and t = 20 this gives 1.
    const int32 n = static_cast<int32>(events.size());
    int32 i = 0;
    while (i < n && events[i]->time < t) ++i;
    return i;
}

// Index of the first event strictly after t, so events at t itself are counted in. For event times
// 10, 20, 20, 30 and t = 20 this gives 3.
int findEndIndex(int64 t, const DividDataList& events) {
    const int32 n = static_cast<int32>(events.size());
    int32 i = 0;
    while (i < n && events[i]->time <= t) ++i;
    return i;
}

// ---- forward

void generatorForwardDividData(std::vector<KLineData>& bars, const DividDataList& events) {
    forward(bars, events);
}

// Adjusts the pointed-to bars in place, then appends the same pointers to out, so bars and out
// share their records afterwards.
void generatorForwardDividData(const std::vector<std::shared_ptr<KLineData>>& bars,
                               const DividDataList& events, FeedraBaseList& out) {
    forward(bars, events);
    appendAll(bars, out);
}

void generatorForwardDividData(const std::vector<std::shared_ptr<PriceVolumeData>>& records,
                               const DividDataList& events, FeedraBaseList& out) {
    forward(records, events);
    appendAll(records, out);
}

// ---- backward

void generatorBackwardDividData(std::vector<KLineData>& bars, const DividDataList& events) {
    backward(bars, events);
}

void generatorBackwardDividData(const std::vector<std::shared_ptr<KLineData>>& bars,
                                const DividDataList& events, FeedraBaseList& out) {
    backward(bars, events);
    if (events.empty()) {
        appendAll(bars, out);
        return;
    }
    const int64 firstEvent = events.front()->time;
    // Bars before the first event were not adjusted and go out as new objects; the others go out
    // as the same pointers. A null bar keeps its place as null.
    for (const auto& bar : bars) {
        if (bar && bar->time < firstEvent)
            out.push_back(std::make_shared<KLineData>(*bar));
        else
            out.push_back(bar);
    }
}

void generatorBackwardDividData(const std::vector<std::shared_ptr<PriceVolumeData>>& records,
                                const DividDataList& events, FeedraBaseList& out) {
    backward(records, events);
    appendAll(records, out);
}

// ---- ratio forward

void generatorRatioForwardDividData(std::vector<KLineData>& bars, const DividDataList& events) {
    ratioForwardBars(bars, events);
}

void generatorRatioForwardDividData(const std::vector<std::shared_ptr<KLineData>>& bars,
                                    const DividDataList& events, FeedraBaseList& out) {
    ratioForwardBars(bars, events);
    // Replaces the contents of out, where the forward and backward modes append.
    out.assign(bars.begin(), bars.end());
}

void generatorRatioForwardDividData(const std::vector<std::shared_ptr<PriceVolumeData>>& records,
                                    const DividDataList& events, FeedraBaseList& out) {
    // From the last record back, gathering the factors of the events later
    // than each record as the walk passes them.
    size_t later = events.size();  // events[later..] are later than the record
    double product = 1.0;
    int64 previous = 0;
    bool started = false;
    // Walking backwards lets product grow by one event at a time. With factor 2 at time 10 and 1.5
    // at time 20, a record at time 15 is divided by 1.5 and one at time 5 by 3.
    for (size_t i = records.size(); i-- > 0;) {
        PriceVolumeData* r = records[i].get();
        if (!r) continue;
        if (started && r->time > previous) {  // out of order: count afresh
            later = events.size();
            product = 1.0;
        }
        started = true;
        previous = r->time;
        while (later > 0 && events[later - 1]->time > r->time) product *= events[--later]->adjustFactor;
        // The record keeps its prices. A zero or non-finite product stays so for the earlier
        // records too, until an out-of-order time resets it.
        if (product == 0.0 || !std::isfinite(product)) continue;
        scale(*r, 1.0 / product);
    }
    out.assign(records.begin(), records.end());
}

// ---- ratio backward

void generatorRatioBackwardDividData(std::vector<KLineData>& bars, const DividDataList&) {
    // The events are not read here because each bar's cumulative factor already includes them.
    ratioBackwardBars(bars);
}

void generatorRatioBackwardDividData(const std::vector<std::shared_ptr<KLineData>>& bars,
                                     const DividDataList&, FeedraBaseList& out) {
    ratioBackwardBars(bars);
    appendAll(bars, out);
}

void generatorRatioBackwardDividData(const std::vector<std::shared_ptr<PriceVolumeData>>& records,
                                     const DividDataList& events, FeedraBaseList& out) {
    size_t upTo = 0;  // events[..upTo) are not later than the record
    double product = 1.0;
    int64 previous = 0;
    bool started = false;
    // Mirror of the ratio forward walk: product gathers the events at or before each record. With
    // factor 2 at time 10 and 1.5 at time 20, a record at time 20 is multiplied by 3.
    for (const auto& rp : records) {
        PriceVolumeData* r = rp.get();
        if (!r) continue;
        if (started && r->time < previous) {  // out of order: count afresh
            upTo = 0;
            product = 1.0;
        }
        started = true;
        previous = r->time;
        while (upTo < events.size() && events[upTo]->time <= r->time) product *= events[upTo++]->adjustFactor;
        scale(*r, product);
    }
    out.assign(records.begin(), records.end());
}

// ---- factors

namespace {

// Sets adjustFactor and cumulativeAdjustFactor on each bar, walking bars and events together in
// ascending time. next(i) gives the i-th bar, or null for an entry to be skipped. With no events
// or no bar, nothing is written and the factor fields keep their values.
template <typename Next>
void dividRatio(Next next, size_t n, const DividDataList& events, double priorClose, bool recompute) {
    // Find the first bar to learn where the factors start.
    KLineData* first = nullptr;
    for (size_t i = 0; i < n && !first; ++i) first = next(i);
    if (events.empty() || !first) return;
    size_t k = static_cast<size_t>(findStartIndex(first->time, events));
    double F = 1.0;
    // Events before the first bar have no close here to recompute from, so their stored factors go
    // into the cumulative product as they are.
    for (size_t j = 0; j < k; ++j) F *= events[j]->adjustFactor;
    double P = priorClose;
    for (size_t i = 0; i < n; ++i) {
        KLineData* bar = next(i);
        if (!bar) continue;
        double f = 1.0;
        // A loop, since one bar may take in several events, for example when their dates fall in a
        // gap between bars. They all use the same previous close P, and f multiplies their
        // factors. Events later than the last bar are not touched.
        while (k < events.size() && bar->time >= events[k]->time) {
            DividData& e = *events[k];
            if (recompute) {
                const double d = divisor(e);
                double x = (P - e.cashDividend + e.allotRatio * e.allotPrice) / d;
                // To hundredths, half away from zero (std::round), in double
                // so that a price beyond the int32 range of cents stays sound.
                if (e.value5 == 0) x = std::round(x * 100.0) / 100.0;
                // Close before the event over the price after it. For P = 10 and a bonus of 0.3
                // alone, x is 7.6923, rounded to 7.69 when value5 is 0, and the factor is about
                // 1.3004 instead of 1.3.
                const double factor = P / x;
                // A P of 0 or an x of 0 gives a zero, infinite or NaN factor, which is refused, so
                // the event keeps its stored factor. An accepted factor is written into the shared
                // event and is seen by later ratio calls.
                if (positiveFinite(d) && positiveFinite(factor)) e.adjustFactor = factor;
            }
            f *= e.adjustFactor;
            ++k;
        }
        // Stays 1 for a bar on which no event falls.
        bar->adjustFactor = f;
        F *= f;
        bar->cumulativeAdjustFactor = F;
        // Must be the unadjusted close: running this after a price adjustment would recompute the
        // factors from already changed prices.
        P = bar->closePrice;
    }
}

}  // namespace

void generatorDividRatio(std::vector<KLineData>& bars, const DividDataList& events,
                         KLineData& before, bool recompute) {
    dividRatio([&bars](size_t i) { return &bars[i]; }, bars.size(), events, before.closePrice,
               recompute);
}

void generatorDividRatio(const FeedraBaseList& records, const DividDataList& events,
                         std::shared_ptr<KLineData> before, bool recompute) {
    // Records that are not bars cast to null and are skipped. Without a before bar the prior close
    // is 0, so events falling on the first bar keep their stored factors.
    dividRatio([&records](size_t i) { return dynamic_cast<KLineData*>(records[i].get()); },
               records.size(), events, before ? before->closePrice : 0.0, recompute);
}

// ---- dispatchers

void generatorDividData(std::vector<KLineData>& bars, const DividDataList& events, DividType type) {
    if (bars.empty()) return;
    switch (type) {
        case DividType::Forward: generatorForwardDividData(bars, events); break;
        case DividType::Backward: generatorBackwardDividData(bars, events); break;
        case DividType::RatioForward: generatorRatioForwardDividData(bars, events); break;
        case DividType::RatioBackward: generatorRatioBackwardDividData(bars, events); break;
        default: break;  // None and unknown modes leave the bars as they are
    }
}

FeedraBaseList generatorDividData(const FeedraBaseList& records, const DividDataList& events,
                                  DividType type) {
    // Returns the list with the same record pointers, so the result shares its records with the
    // input.
    if (records.empty() || !knownMode(type)) return records;
    return adjustedCopy<KLineData>(
        records, [](const std::shared_ptr<KLineData>& bar) { return std::make_shared<KLineData>(bar); },
        [&events, type](const std::vector<std::shared_ptr<KLineData>>& bars, FeedraBaseList& out) {
            switch (type) {
                case DividType::Forward: generatorForwardDividData(bars, events, out); break;
                case DividType::Backward: generatorBackwardDividData(bars, events, out); break;
                case DividType::RatioForward: generatorRatioForwardDividData(bars, events, out); break;
                // knownMode has already turned away values outside 1 to 4, so default takes only
                // the mode that the cases above do not name.
                default: generatorRatioBackwardDividData(bars, events, out); break;
            }
        });
}

FeedraBaseList generatorPriceVolumeDividData(const FeedraBaseList& records,
                                             const DividDataList& events, DividType type) {
    if (records.empty() || !knownMode(type)) return records;
    // The modes change records in place, so each one is copied first and the caller's price-volume
    // records keep their prices.
    return adjustedCopy<PriceVolumeData>(
        records,
        [](const std::shared_ptr<PriceVolumeData>& r) { return std::make_shared<PriceVolumeData>(*r); },
        [&events, type](const std::vector<std::shared_ptr<PriceVolumeData>>& rs, FeedraBaseList& out) {
            switch (type) {
                case DividType::Forward: generatorForwardDividData(rs, events, out); break;
                case DividType::Backward: generatorBackwardDividData(rs, events, out); break;
                case DividType::RatioForward: generatorRatioForwardDividData(rs, events, out); break;
                default: generatorRatioBackwardDividData(rs, events, out); break;
            }
        });
}

}  // namespace feedra
