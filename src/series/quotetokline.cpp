/*
 * Turns batches of market snapshots into one-minute bars that follow a day's trading sections.
 * Both quoteToKLine overloads feed one template, buildBars, which walks sections, bars and
 * snapshots in step. State carries over between batches in two objects of the caller: current, the
 * bar being filled, and last, the newest snapshot taken in. Snapshot volumes and amounts are
 * running totals, so a bar grows by the difference from last. Sections have to be sorted by time,
 * the last one ending the day.
 */
#include "feedra/quotetokline.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "utils/timeutil.h"

namespace feedra {

namespace {

constexpr int64 kMinute = 60000;
constexpr int64 kDay = 86400000;
constexpr double kEpsilon = 1e-5;

// Overflow needs two operands of the same sign, so the sign of b alone tells which limit was
// passed.
int64 addSat(int64 a, int64 b) {
    int64 r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64>::max() : std::numeric_limits<int64>::min();
    return r;
}

int64 subSat(int64 a, int64 b) {
    int64 r;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<int64>::max() : std::numeric_limits<int64>::min();
    return r;
}

// Types 1 to 5 are bid levels and 6 to 10 ask levels, so 3 reads bidPrices[2] and 8 reads
// askPrices[2]; other values give lastPrice.
template <typename Snap>
double choosePrice(const Snap& s, PriceType type) {
    const int32 t = static_cast<int32>(type);
    if (t >= 1 && t <= 5) return s.bidPrices[t - 1];
    if (t >= 6 && t <= 10) return s.askPrices[t - 6];
    return s.lastPrice;
}

// The price a bar takes from a snapshot: the chosen one, or lastClose when
// the chosen one is 0 (no price on that side).
template <typename Snap>
double barPrice(const Snap& s, double chosen) {
    return std::fabs(chosen) <= kEpsilon ? s.lastClose : chosen;
}

// Outside the trading sections a snapshot counts when it brings volume beyond last; inside them
// the answer is false, whatever its volume.
template <typename Snap>
bool lastValid(const TradingSections& sections, const Snap& s, const Snap& last) {
    if (isOpenTime(sections, s.time)) return false;
    return s.volume > last.volume;  // at least 1 more, integers
}

// Volume and amount of the snapshot `s` going into `bar`.
void addVolume(KLineData& bar, const FeedraAllData& s, const FeedraAllData& last,
               const TSMRequest& request) {
    // A last.time of 0 means no snapshot has been taken in yet: there is nothing to subtract, so
    // the totals go in whole.
    if (last.time == 0) {
        bar.volume = s.volume;
        bar.amount = s.amount;
        return;
    }
    const int64 dv = subSat(s.volume, last.volume);
    // A total that falls in this market from 16:55:01 to 17:04:59 (170499 is the numeric end)
    // replaces the bar's figures. Otherwise a total that falls or stands still leaves volume and
    // amount unchanged.
    if (dv < 0 && request.meta.market == "YSWP") {
        int date = 0, tod = 0;
        utils::millisecondsToTime(s.time, date, tod);
        if (tod >= 165501 && tod <= 165501 + 4998) {
            bar.volume = s.volume;
            bar.amount = s.amount;
            return;
        }
    }
    if (dv > 0) {
        bar.volume = addSat(bar.volume, dv);
        bar.amount += s.amount - last.amount;
    }
}

// The difference goes in with its sign here. The unused request lets buildBars call both overloads
// alike.
void addVolume(KLineData& bar, const FeedraDepthData& s, const FeedraDepthData& last,
               const TSMRequest&) {
    if (last.time == 0) {
        bar.volume = s.volume;
        bar.amount = s.amount;
        return;
    }
    bar.volume = addSat(bar.volume, subSat(s.volume, last.volume));
    bar.amount += s.amount - last.amount;
}

// A bar is stamped with the minute at which it ends: 09:31 holds 09:30:00.000 to 09:30:59.999.
// Empty minutes on the way to a later snapshot still get a bar, flat at the preceding close with
// volume 0. The index p only moves forward, so a snapshot enters at most one bar.
template <typename Snap>
void buildBars(const TSMRequest& request, const FeedraBaseList& snapshots, FeedraBaseList& out,
               KLineData& current, Snap& last, const TradingSections& sections,
               PriceType priceType) {
    if (snapshots.empty() || sections.empty()) return;
    if (out.capacity() < 600) out.reserve(600);

    const size_t n = snapshots.size();
    const int64 L = current.time;
    const int64 C = sections.back().second;
    size_t p = 0;
    // The snapshot at p, or nullptr at the end; records of another kind are
    // passed over (p moves past them).
    auto at = [&]() -> const Snap* {
        while (p < n) {
            const Snap* s = dynamic_cast<const Snap*>(snapshots[p].get());
            if (s) return s;
            ++p;
        }
        return nullptr;
    };

    for (size_t i = 0; i < sections.size(); ++i) {
        const int64 open = sections[i].first;
        const int64 close = sections[i].second;
        if (L > close) continue;
        int64 B = L;
        // With L at or before the open, a first section opening at 09:30 starts with bar 09:30,
        // which takes what came before the open; a later section opening at 13:00 starts with
        // 13:01.
        if (L <= open) B = i == 0 ? open : addSat(open, kMinute);
        if (B == close && i + 1 < sections.size()) {
            if (const Snap* s = at()) {
                // M: the snapshot's time rounded down to a whole minute,
                // plus one minute (floor division, no overflow).
                const int64 q = s->time / kMinute, r = s->time % kMinute;
                // Division rounds towards zero, which for a negative time with a remainder is
                // already the floor plus one: -30000 gives q 0 and M 0. For 90000, q is 1 and M is
                // 120000.
                const int64 M = r < 0 ? q * kMinute : addSat(q * kMinute, kMinute);
                if (M < B) B = M;
            }
        }
        if (!at()) continue;

        for (;;) {  // one bar per round
            const Snap* s = at();
            if (!s) break;
            // A snapshot at this section's close belongs to its closing bar,
            // though it lies in the break that follows.
            if (s->time != close && isSuspendTime(sections, s->time) &&
                !lastValid(sections, *s, last)) {
                ++p;
                continue;
            }
            std::shared_ptr<KLineData> bar;
            // The day's closing bar, taken up again by a later batch, is
            // appended only once a snapshot enters it: batches after the
            // close without new volume append nothing.
            bool pending = false;
            // The batch resumes the bar the previous one left. Working on a copy keeps the record
            // in out apart from current, which goes on changing.
            if (current.time == B) {
                bar = std::make_shared<KLineData>(current);
                pending = B == C;
            } else {
                bar = std::make_shared<KLineData>();
                bar->time = B;
                bar->volume = 0;
                bar->amount = 0;
                const KLineData* previous = out.empty() ? nullptr : dynamic_cast<const KLineData*>(out.back().get());
                const double price =
                    previous ? previous->closePrice : barPrice(*s, choosePrice(*s, priceType));
                bar->openPrice = bar->highPrice = bar->lowPrice = bar->closePrice = price;
            }
            if (bar->time <= C && !pending) out.push_back(bar);

            // Fill the bar from p on. The bar ending at a section's close also
            // takes the snapshot stamped at that close; the day's closing bar
            // also takes the late snapshots after the close that bring new
            // volume (a closing auction), and the walk goes on to that bar
            // when one arrives earlier.
            while (const Snap* q = at()) {
                const int64 t = q->time;
                // Snapshots older than last are dropped, as totals are compared in time order; one
                // with an equal time is still taken.
                if ((t != close && isSuspendTime(sections, t)) || t < last.time) {
                    ++p;
                    continue;
                }
                bool late = false;
                if (t > C) {
                    if (isOpenTime(sections, t) || q->volume <= last.volume) {
                        ++p;
                        continue;
                    }
                    late = true;
                }
                // With a section closing at 11:30, bar 11:30 takes 11:29:00.000 up to and
                // including 11:30:00.000. A late snapshot waits at p while B steps on to C.
                if (late ? B != C : t >= B && !(t == close && B == close)) break;  // p stays

                if (pending) {
                    out.push_back(bar);
                    pending = false;
                }
                // The raw choice x, even when 0, is what last.lastPrice keeps below; the bar uses
                // price, where lastClose may stand in.
                const double x = choosePrice(*q, priceType);
                const double price = barPrice(*q, x);
                if (price - bar->highPrice > kEpsilon) bar->highPrice = price;
                if (bar->lowPrice - price > kEpsilon) bar->lowPrice = price;
                bar->closePrice = price;
                // This has to run before last is overwritten: with last.volume at 1000 and
                // q->volume at 1040 the bar gains 40.
                addVolume(*bar, *q, last, request);
                bar->openInterest = q->openInterest;

                last.time = q->time;
                last.lastClose = q->lastClose;
                last.volume = q->volume;
                last.amount = q->amount;
                last.openInterest = q->openInterest;
                last.lastPrice = x;

                // Written back after each snapshot, so the next batch can recognise the unfinished
                // bar by current.time.
                current.time = bar->time;
                current.openPrice = bar->openPrice;
                current.highPrice = bar->highPrice;
                current.lowPrice = bar->lowPrice;
                current.closePrice = bar->closePrice;
                current.volume = bar->volume;
                current.amount = bar->amount;
                current.openInterest = bar->openInterest;
                ++p;
            }

            if (B >= close) break;
            B = addSat(B, kMinute);
            if (p >= n) break;
        }
    }
}

}  // namespace

void quoteToKLine(const TSMRequest& request, const FeedraBaseList& snapshots, FeedraBaseList& out,
                  std::shared_ptr<KLineData>& current, std::shared_ptr<FeedraAllData>& last,
                  const TradingSections& sections, PriceType priceType) {
    // Without both state objects nothing is read or written. The pointers stay as they are; the
    // objects behind them are updated in place.
    if (!current || !last) return;
    buildBars(request, snapshots, out, *current, *last, sections, priceType);
}

void quoteToKLine(const TSMRequest& request, const FeedraBaseList& snapshots, FeedraBaseList& out,
                  std::shared_ptr<KLineData>& current, std::shared_ptr<FeedraDepthData>& last,
                  const TradingSections& sections, PriceType priceType) {
    if (!current || !last) return;
    buildBars(request, snapshots, out, *current, *last, sections, priceType);
}

// Appends flat bars of zero volume at snapshot->lastPrice through open time. With sections 09:30
// to 11:30 and 13:00 to 15:00, from 11:28 and to 13:02, the bars are 11:29, 13:00 and 13:01. Empty
// sections give no bars.
void alignFeedraBaseData(int64 from, int64 to, std::shared_ptr<FeedraAllData>& snapshot,
                         FeedraBaseList& out, const TradingSections& sections) {
    if (!snapshot) return;
    int64 t = from;
    if (sections.empty() || from != sections.front().first) t = addSat(t, kMinute);
    if (t >= to) return;
    const double price = snapshot->lastPrice;
    for (;;) {
        if (!isOpenTime(sections, t)) {
            int64 next = t;
            bool found = false;
            for (const auto& s : sections) {
                if (s.first >= t) {
                    next = s.first;
                    found = true;
                    break;
                }
            }
            if (!found) return;
            t = next;
        }
        auto bar = std::make_shared<KLineData>();
        bar->time = t;
        bar->openPrice = bar->highPrice = bar->lowPrice = bar->closePrice = price;
        bar->volume = 0;
        bar->amount = 0;
        out.push_back(bar);
        const int64 next = addSat(t, kMinute);
        if (next == t || next >= to) return;  // also ends at the int64 limit
        t = next;
    }
}

// Keeps the time of day and the distance in whole days from the first section's date. Sections
// from 20240105 21:00 to 20240106 02:30, moved to 20240110, run from 20240110 21:00 to 20240111
// 02:30.
void convertTimeToSpecDay(TradingSections& sections, int64 day) {
    if (sections.empty()) return;
    int D = 0, ignored = 0;
    utils::millisecondsToTime(day, D, ignored);
    int firstDate = 0;
    utils::millisecondsToTime(sections.front().first, firstDate, ignored);
    // Taken before the loop below, which overwrites the section that base comes from.
    const int64 base = utils::timeToMilliseconds(firstDate, 0);
    auto move = [D, base](int64 v) {
        int date = 0, tod = 0;
        utils::millisecondsToTime(v, date, tod);
        // The milliseconds within the second, which the HHMMSS form drops.
        const int64 subSecond = subSat(v, utils::timeToMilliseconds(date, tod));
        const int64 midnight = utils::timeToMilliseconds(date, 0);
        int64 moved = addSat(utils::timeToMilliseconds(D, tod), subSecond);
        if (midnight > base) {
            const int64 offset = subSat(midnight, base);
            moved = addSat(moved, offset - offset % kDay);
        }
        return moved;
    };
    for (auto& s : sections) {
        s.first = move(s.first);
        s.second = move(s.second);
    }
}

// When no section opens at or after t, nextOpen stays untouched, so the caller has to set it
// beforehand to recognise that case.
void getOpenTimeRegion(const TradingSections& sections, int64 t, int64& nextOpen) {
    const int32 n = static_cast<int32>(sections.size());
    for (int32 i = 0; i < n; ++i) {
        if (sections[i].first >= t) {
            nextOpen = sections[i].first;
            return;
        }
    }
}

// The close is exclusive: for a section 09:30 to 11:30, 11:30:00.000 is no longer open.
bool isOpenTime(const TradingSections& sections, int64 t) {
    const int32 n = static_cast<int32>(sections.size());
    for (int32 i = 0; i < n; ++i) {
        if (sections[i].first <= t && t < sections[i].second) return true;
    }
    return false;
}

// A break includes the close that starts it, which is why buildBars compares t with close first.
// Times before the first open or after the last close are not in a break, and a close of 0 starts
// none.
bool isSuspendTime(const TradingSections& sections, int64 t) {
    const int32 n = static_cast<int32>(sections.size());
    if (n < 2) return false;
    for (int32 i = 1; i < n; ++i) {
        const int64 c = sections[i - 1].second;
        if (c != 0 && c <= t && t < sections[i].first) return true;
    }
    return false;
}

bool isLastFeedraValid(const TradingSections& sections, const std::shared_ptr<FeedraAllData>& snapshot,
                       const std::shared_ptr<FeedraAllData>& last, const std::shared_ptr<KLineData>&) {
    if (!snapshot || !last) return false;
    return lastValid(sections, *snapshot, *last);
}

bool isLastFeedraValid(const TradingSections& sections,
                       const std::shared_ptr<FeedraDepthData>& snapshot,
                       const std::shared_ptr<FeedraDepthData>& last, const std::shared_ptr<KLineData>&) {
    if (!snapshot || !last) return false;
    return lastValid(sections, *snapshot, *last);
}

// Gives the chosen price as it stands, also 0, without the lastClose replacement that bars use.
double selectQuotePrice(const FeedraAllData& snapshot, PriceType type) {
    return choosePrice(snapshot, type);
}

double selectQuotePrice(const FeedraDepthData& snapshot, PriceType type) {
    return choosePrice(snapshot, type);
}

}  // namespace feedra
