// Bar period conversion: how a series is cut into groups and at which time
// each group is stamped. The merge of one group is in barmerge.cpp.
// Runs on the caller's thread; no lock, no log, nothing thrown.

#include "feedra/cycleconvertor.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "barfold.h"
#include "jxservice/stocktypecenter.h"
#include "recordarena.h"
#include "seriesmath.h"
#include "utils/singleton.h"
#include "utils/timeutil.h"

namespace feedra {

namespace {

using series::dayStartUtc8;
using series::floorMod;
using series::kDayMs;
using series::kUtc8Ms;
using series::saturatingAdd;
using series::saturatingSub;

// The instants at UTC+8 that the minute walk accepts: years 1 to 9999. Within
// them no step of the walk can overflow.
constexpr int64 kMinTagTime = -62135625600000LL;  // 0001-01-01 00:00:00.000
constexpr int64 kMaxTagTime = 253402271999999LL;  // 9999-12-31 23:59:59.999

// 23:59:59 counts as 24:00 when it closes a section.
constexpr int64 kAlmostMidnight = 86399000;

// The tag list's reserve is a hint; past this many places it grows as needed,
// so that a sparse series over a long span does not reserve for every day.
constexpr int64 kMaxTagReserve = int64(1) << 20;

// A target of a positive whole number of minutes.
bool validPeriod(int64 period) { return period > 0 && period % 60000 == 0; }
// First not later than last, both within the years the walk accepts.
bool validSpan(int64 first, int64 last) {
    return first <= last && first >= kMinTagTime && last <= kMaxTagTime;
}

inline int64 timeOf(const KLineData& bar) { return bar.time; }
inline int64 timeOf(const std::shared_ptr<FeedraBase>& record) { return record ? record->time : 0; }

// The day count at UTC+8 of t (floor division, so right before 1970).
inline int64 dayNumber(int64 t) {
    const int64 shifted = saturatingAdd(t, kUtc8Ms);
    const int64 q = shifted / kDayMs;
    return shifted % kDayMs < 0 ? q - 1 : q;
}

// The last millisecond of the day YYYYMMDD at UTC+8.
int64 endOfDate(int date) { return saturatingAdd(utils::timeToMilliseconds(date, 0), kDayMs - 1); }

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The nominal span of a calendar period, for reserving output places.
int64 nominalSpan(CycleMark mark) {
    switch (mark) {
        case CycleMark::Week: return 604800000LL;
        case CycleMark::Month: return 2419200000LL;
        case CycleMark::Quarter: return 7776000000LL;
        case CycleMark::HalfYear: return 15638400000LL;
        case CycleMark::Year: return 31536000000LL;
        default: return kDayMs;
    }
}

// Reserves (last - first) / unit * factor + 2 places, but never more than the
// input holds: every output record is made of at least one input record. A
// span that runs backwards reserves nothing beyond the 2.
template <typename Series>
void reserveOutput(Series& out, size_t inputSize, int64 first, int64 last, int64 unit,
                   int64 factor) {
    const int64 span = std::max<int64>(saturatingSub(last, first), 0);
    const int64 want = span / unit;  // unit > 0
    size_t places = inputSize;
    if (want < static_cast<int64>(inputSize))
        places = std::min(static_cast<size_t>(want) * static_cast<size_t>(factor) + 2, inputSize);
    out.reserve(places);
}

typedef std::vector<int64>::const_iterator TagIt;

// The first tag at or after `it` that is not earlier than t. The walks ask
// for times that mostly lie at or just past the current tag: a gallop from
// `it`, then a binary search within the last step.
TagIt seek(TagIt it, TagIt end, int64 t) {
    if (it == end || *it >= t) return it;
    size_t step = 1;
    const size_t left = static_cast<size_t>(end - it);
    while (step < left && it[step] < t) step *= 2;
    return std::lower_bound(it + step / 2 + 1, it + std::min(step, left), t);
}

// The sections of one trading day as ms from 00:00 at UTC+8 of that day, in
// the day's order. A section listed before one that opens earlier in the day
// (a night section, first in the list) lies on the evening before: its open
// and close are negative. So does the evening part of a section that runs
// past midnight.
typedef std::vector<std::pair<int64, int64>> DayLayout;

DayLayout layoutOf(const std::vector<std::pair<int64, int64>>& sections) {
    DayLayout layout;
    layout.reserve(sections.size());
    for (const auto& s : sections) {
        int64 open = floorMod(saturatingAdd(s.first, kUtc8Ms), kDayMs);
        int64 close = floorMod(saturatingAdd(s.second, kUtc8Ms), kDayMs);
        if (close <= open) open -= kDayMs;  // runs past midnight
        if (close == kAlmostMidnight) close = kDayMs;
        layout.emplace_back(open, close);
    }
    for (size_t k = layout.size() - 1; k-- > 0;) {
        if (layout[k].second > layout[k + 1].first) {
            layout[k].first -= kDayMs;
            layout[k].second -= kDayMs;
        }
    }
    return layout;
}

// The ends of the N-minute bars (P ms) of every trading day from first's day
// to two days after last's day, sorted and without duplicates. The minutes of
// a day are counted across its sections in order: the part of a period that
// a section leaves runs on from the next open, and the day's close ends the
// day's last bar.
void layTags(const DayLayout& layout, int64 first, int64 last, int64 P, std::vector<int64>& tags) {
    const int64 dayStart = dayStartUtc8(first);
    const int64 dayLimit = dayStartUtc8(last) + 2 * kDayMs;
    // A section of length L ends at most L / P + 2 bars of a day.
    int64 perDay = 0;
    for (const auto& s : layout) perDay += (s.second - s.first) / P + 2;
    tags.clear();
    tags.reserve(static_cast<size_t>(
        std::min(((dayLimit - dayStart) / kDayMs + 1) * perDay, kMaxTagReserve)));
    const size_t lastSection = layout.size() - 1;
    for (int64 D = dayStart; D <= dayLimit; D += kDayMs) {
        int64 carry = 0;
        for (size_t k = 0; k < layout.size(); ++k) {
            const int64 close = layout[k].second + D;
            int64 t = layout[k].first + D;
            for (;;) {
                t += carry != 0 ? carry : P;
                carry = 0;
                if (k == lastSection && t >= close) {
                    tags.push_back(close);
                    break;
                }
                if (t > close) {
                    carry = t - close;
                    break;
                }
                tags.push_back(t);
            }
        }
    }
    // Laid out day by day in order, the tags come sorted but for layouts
    // whose sections overlap.
    if (!std::is_sorted(tags.begin(), tags.end())) std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
}

// Night sessions belong to the next trading day, which after a Friday or
// before a holiday is not the next calendar day. NightMap gives every bar of
// a night session the time it would have on the evening before its trading
// day (the day of the next bar outside the night sessions; with none, the
// next weekday), so that the tail of the session joins that day's first bar,
// and moves the stamps of the night's own bars back to its real evening.
// Bars outside night sessions keep their times.
class NightMap {
public:
    template <typename Series>
    NightMap(const DayLayout& layout, const Series& in) : m_layout(layout) {
        bool hasNight = false;
        for (const auto& s : layout)
            if (s.first < 0) hasNight = true;
        if (!hasNight) return;
        const size_t n = in.size();
        size_t i = 0;
        while (i < n) {
            int64 day = 0;
            if (!nightDay(timeOf(in[i]), day)) {
                ++i;
                continue;
            }
            // One night's bars, then the next bar after them.
            size_t j = i + 1;
            int64 other = 0;
            while (j < n && nightDay(timeOf(in[j]), other) && other == day) ++j;
            int64 tradingDay = day;
            if (j == n)
                tradingDay = nextWeekday(day);
            else if (!nightDay(timeOf(in[j]), other))
                tradingDay = dayStartUtc8(timeOf(in[j]));
            if (tradingDay > day) {
                if (m_shift.empty()) {
                    m_shift.assign(n, 0);
                    m_time.resize(n);
                    for (size_t k = 0; k < n; ++k) m_time[k] = timeOf(in[k]);
                }
                for (size_t k = i; k < j; ++k) {
                    m_shift[k] = tradingDay - day;
                    m_time[k] += m_shift[k];
                }
            }
            i = j;
        }
    }

    // The time of bar i on its trading day's layout.
    template <typename Series>
    int64 time(const Series& in, size_t i) const {
        return timeAt(i, timeOf(in[i]));
    }
    // The same, given bar i's own time.
    int64 timeAt(size_t i, int64 own) const { return m_time.empty() ? own : m_time[i]; }
    // The moved times of every bar, or null while no bar moves.
    const int64* movedTimes() const { return m_time.empty() ? nullptr : m_time.data(); }

    // The stamp of a group ending at `tag` whose last bar is bar i.
    int64 stamp(int64 tag, size_t i) const {
        int64 day = 0;
        if (m_shift.empty() || m_shift[i] == 0 || !nightDay(tag, day)) return tag;
        return tag - m_shift[i];
    }

private:
    // Whether t lies in a night section (its bounds included); if so, the
    // calendar trading day (00:00 at UTC+8) that the night leads into.
    bool nightDay(int64 t, int64& day) const {
        if (t < kMinTagTime || t > kMaxTagTime) return false;  // refused by the walk
        const int64 tod = floorMod(t + kUtc8Ms, kDayMs);
        for (const auto& s : m_layout) {
            if (s.first >= 0) continue;
            if (s.first <= tod - kDayMs && tod - kDayMs <= s.second) {
                day = dayStartUtc8(t) + kDayMs;
                return true;
            }
            if (tod <= s.second) {
                day = dayStartUtc8(t);
                return true;
            }
        }
        return false;
    }

    static int64 nextWeekday(int64 day) {
        const int64 weekday = floorMod(dayNumber(day) + 4, 7);  // 0 Sunday
        return day + (weekday == 6 ? 2 : weekday == 0 ? 1 : 0) * kDayMs;
    }

    DayLayout m_layout;
    std::vector<int64> m_time;   // empty while no bar moves
    std::vector<int64> m_shift;  // ms each bar moved
};

void restampLast(CycleConvertor::KLineSeries&, int64) {}
void restampLast(CycleConvertor::SharedSeries& out, int64 time) {
    if (!out.empty() && out.back()) out.back()->time = time;
}

}  // namespace

// The walks shared by both series forms; a nested type, so it reaches the
// private merge step.
struct CycleConvertor::Impl {
    template <typename Series>
    static int convert(CycleConvertor& self, const Series& in, Series& out, const std::string& market,
                       const std::string& code, int64 sourcePeriod, int64 targetPeriod,
                       CycleMark mark, std::shared_ptr<TSMRequest>& request,
                       const BreakMap& breaks) {
        if (&in == &out) {
            // The conversions clear the output before reading the input.
            const Series copy(in);
            return convert(self, copy, out, market, code, sourcePeriod, targetPeriod, mark,
                           request, breaks);
        }
        if (sourcePeriod == targetPeriod) {
            out.insert(out.begin(), in.begin(), in.end());
            return 0;
        }
        switch (mark) {
            case CycleMark::MultiDay:
                return self.convertDays(in, out, market, code, sourcePeriod, targetPeriod, mark,
                                        request, breaks);
            case CycleMark::MultiMinute:
                return self.convertMins(in, out, market, code, sourcePeriod, targetPeriod, mark,
                                        request);
            default:
                return self.convertBase(in, out, market, code, sourcePeriod, targetPeriod, mark,
                                        request);
        }
    }

    template <typename Series>
    static int convertBase(CycleConvertor& self, const Series& in, Series& out, CycleMark mark,
                           std::shared_ptr<TSMRequest>& request, bool restampLastRecord) {
        if (in.empty()) return 0;
        if (mark == CycleMark::Day) {
            out.assign(in.begin(), in.end());
            return 0;
        }
        if (mark < CycleMark::Week || mark > CycleMark::Year) return 0;
        const auto found = self.m_mapPeriodEnd.find(mark);
        if (found == self.m_mapPeriodEnd.end() || !found->second) return 0;  // before initMap
        const PeriodEndFunction end = found->second;

        const size_t n = in.size();
        out.clear();
        reserveOutput(out, n, end(timeOf(in.front())), end(timeOf(in.back())), nominalSpan(mark), 1);
        int64 periodEnd = end(timeOf(in.front()));
        size_t g = 0;
        for (size_t i = 0; i < n; ++i) {
            const int64 t = timeOf(in[i]);
            if (t > periodEnd) {
                pushData(in, g, i, periodEnd, out, request);
                g = i;
                periodEnd = end(t);
            }
        }
        pushData(in, g, n, periodEnd, out, request);
        if (restampLastRecord) restampLast(out, end(timeOf(in.back())) - (kDayMs - 1));
        return 0;
    }

    template <typename Series>
    static int convertDays(const Series& in, Series& out, int64 targetPeriod,
                           std::shared_ptr<TSMRequest>& request, const BreakMap& breaks) {
        const int64 days = targetPeriod / kDayMs;
        if (days * kDayMs != targetPeriod || days < 1) return 1;
        out.clear();
        if (in.empty()) return 1;
        const size_t n = in.size();
        reserveOutput(out, n, timeOf(in.front()), timeOf(in.back()), targetPeriod, 2);

        // Break dates as day numbers at UTC+8: a bar starts a new group when
        // a break date lies after the previous bar's day and not after its
        // own, so that day bars stamped at 00:00 and at 15:00 group alike.
        std::vector<int64> breakDays;
        for (const auto& entry : breaks)
            for (int date : entry.second)
                breakDays.push_back(
                    dayNumber(utils::timeToMilliseconds(static_cast<int64>(date) * 1000000)));
        // The walk moves forward through the breaks only.
        std::sort(breakDays.begin(), breakDays.end());
        size_t b = 0;
        // A break on or before the first bar's day cuts nothing.
        while (b < breakDays.size() && breakDays[b] <= dayNumber(timeOf(in.front()))) ++b;

        size_t g = 0;
        int64 count = 0;
        for (size_t cur = 1; cur < n; ++cur) {
            ++count;
            const int64 t = timeOf(in[cur]);
            const int64 prev = timeOf(in[cur - 1]);
            const int64 day = dayNumber(t);
            bool crossed = false;
            if (b < breakDays.size() && breakDays[b] <= day) {
                crossed = true;
                while (b < breakDays.size() && breakDays[b] <= day) ++b;
            }
            const int64 gapDays = saturatingSub(t, prev) / kDayMs;
            const bool goesOn =
                (gapDays <= days || (days == 2 && gapDays <= 3)) && !crossed && count != days;
            if (!goesOn) {
                pushData(in, g, cur, prev, out, request);
                g = cur;
                count = 0;
            }
        }
        pushData(in, g, n, timeOf(in.back()), out, request);
        return 0;
    }

    // Steps shared by both forms of convertMins: the day's layout, the night
    // map of the input, the tags, and the first tag at or after the first
    // record. Returns 0 and sets `it`, or 2.
    template <typename Series>
    static int prepareMins(CycleConvertor& self, const Series& in, Series& out,
                           const std::string& market, const std::string& code,
                           int64 targetPeriod, std::unique_ptr<NightMap>& night,
                           std::vector<int64>& tags, std::vector<int64>::const_iterator& it,
                           bool keepOld = false) {
        if (in.empty() || !validPeriod(targetPeriod) || !self.m_pQuoteSub) return 2;
        const std::vector<std::pair<int64, int64>> sections =
            self.m_pQuoteSub->getTradingSections(market, code);
        if (sections.empty()) return 2;
        const DayLayout layout = layoutOf(sections);
        // Foreign markets count their nights with the calendar day before.
        night.reset(new NightMap(isForeignMarket(market) ? DayLayout() : layout, in));
        const int64 first = night->time(in, 0), last = night->time(in, in.size() - 1);
        if (!validSpan(first, last)) return 2;
        layTags(layout, first, last, targetPeriod, tags);
        if (tags.empty()) return 2;
        it = std::lower_bound(tags.cbegin(), tags.cend(), first);
        // `keepOld`: the caller replaces the old records itself as it goes.
        if (!keepOld || it == tags.cend()) out.clear();
        reserveOutput(out, in.size(), first, last, targetPeriod, 2);
        return it == tags.cend() ? 2 : 0;
    }

    static int convertMins(CycleConvertor& self, const KLineSeries& in, KLineSeries& out,
                           const std::string& market, const std::string& code, int64 targetPeriod,
                           std::shared_ptr<TSMRequest>& request) {
        std::unique_ptr<NightMap> night;
        std::vector<int64> tags;
        std::vector<int64>::const_iterator it;
        if (prepareMins(self, in, out, market, code, targetPeriod, night, tags, it) != 0)
            return 2;
        const size_t n = in.size();
        size_t g = 0;
        for (size_t i = 0; i < n; ++i) {
            const int64 t = night->time(in, i);
            if (t > *it) {
                pushData(in, g, i, night->stamp(*it, i - 1), out, request);
                it = seek(it, tags.cend(), t);
                g = i;
                if (it == tags.cend()) return 0;  // bars past the last tag are dropped
            }
        }
        pushData(in, g, n, night->stamp(*it, n - 1), out, request);
        return 0;
    }

    // Groups of the shared walk merged by pushData, whatever their kind.
    struct RangeGroups {
        const SharedSeries& in;
        std::shared_ptr<TSMRequest>& request;
        size_t g = 0;
        void start(size_t j, const FeedraBase*) { g = j; }
        void add(const FeedraBase*) {}
        void emit(size_t j, int64 time, SharedSeries& out) { pushData(in, g, j, time, out, request); }
    };

    // The walk of the shared form over consecutive pairs of records (see
    // convertMins). Records past the last tag are dropped.
    template <typename Groups>
    static void walkShared(const SharedSeries& in, SharedSeries& out, const NightMap& night,
                           const std::vector<int64>& tags, TagIt it, bool foreign, Groups& groups) {
        const size_t n = in.size();
        const FeedraBase* record = in[0].get();
        int64 cur = night.timeAt(0, record ? record->time : 0);
        groups.start(0, record);
        for (size_t j = 1; j < n; ++j) {
            const int64 prev = cur;
            record = in[j].get();
            cur = night.timeAt(j, record ? record->time : 0);
            if (*it < prev) {
                it = seek(it, tags.cend(), prev);
                if (it == tags.cend()) return;  // the rest is dropped
            }
            const int64 tag = *it;
            // Outside foreign markets a bar ends only at a tag of its own
            // calendar day (on its trading day's layout).
            if (prev <= tag && tag < cur && (foreign || dayNumber(prev) == dayNumber(tag))) {
                groups.emit(j, night.stamp(tag, j - 1), out);
                groups.start(j, record);
            } else {
                groups.add(record);
            }
        }
        it = seek(it, tags.cend(), cur);
        if (it != tags.cend()) groups.emit(n, night.stamp(*it, n - 1), out);
    }

    // Where the shared bar walk puts its merged bars. The output still holds
    // the records of before: each new bar takes the place of one, and what is
    // left over goes at the end, so that the old records are let go while
    // their memory is still warm. The merged bars are carved from blocks.
    class BarOutput {
    public:
        explicit BarOutput(SharedSeries& out) : m_out(out) {}
        BarOutput(const BarOutput&) = delete;
        BarOutput& operator=(const BarOutput&) = delete;
        ~BarOutput() { m_out.erase(m_out.begin() + static_cast<std::ptrdiff_t>(m_made), m_out.end()); }

        // The bar of a group whose first record is `first` and last `last`
        // (nothing when either is not a bar), of the fold `high` .. `amount`.
        // The walk hands its state over by value, field by field, so that the
        // state stays in registers through the walk however this is compiled:
        // a closure over the walk's variables that is not inlined (as at -O2)
        // keeps all of them in memory for the whole loop, and a fold passed
        // whole goes through the stack at every call.
        void put(const KLineData* first, const KLineData* last, double high, double low,
                 int64 volume, double amount, int64 time) {
            if (!first || !last) return;
            series::BarFold fold;
            fold.high = high;
            fold.low = low;
            fold.volume = volume;
            fold.amount = amount;
            std::shared_ptr<KLineData> merged = m_arena.make();
            fold.finish(*first, *last, time, *merged);
            if (m_made < m_out.size())
                m_out[m_made] = std::move(merged);
            else
                m_out.push_back(std::move(merged));
            ++m_made;
        }

    private:
        SharedSeries& m_out;
        size_t m_made = 0;
        series::RecordArena<KLineData> m_arena;
    };

    // The same walk for bars: each record is folded into its group as the
    // walk passes it, which gives the bar pushData would make of the group
    // (nothing when the group's first or last record is not a bar) with
    // every record read once.
    static void walkSharedBars(const SharedSeries& in, SharedSeries& out, const NightMap& night,
                               const std::vector<int64>& tags, TagIt it, bool foreign) {
        // Records lie wherever their makers put them: each is fetched this
        // many records before the walk reads it.
        constexpr size_t kRecordsAhead = 8;
        BarOutput bars(out);
        const int64* moved = night.movedTimes();
        const TagIt tagEnd = tags.cend();
        const size_t n = in.size();
        const FeedraBase* record = in[0].get();
        const KLineData* first = series::asBar(record);
        const KLineData* last = first;
        series::BarFold fold;
        if (last) fold.add(*last);
        int64 cur = moved ? moved[0] : record ? record->time : 0;
        for (size_t j = 1; j < n; ++j) {
            const int64 prev = cur;
            if (j + kRecordsAhead < n) __builtin_prefetch(in[j + kRecordsAhead].get());
            record = in[j].get();
            cur = moved ? moved[j] : record ? record->time : 0;
            if (*it < prev) {
                it = seek(it, tagEnd, prev);
                if (it == tagEnd) return;  // the rest is dropped
            }
            const int64 tag = *it;
            const KLineData* bar = series::asBar(record);
            // Outside foreign markets a bar ends only at a tag of its own
            // calendar day (on its trading day's layout).
            if (prev <= tag && tag < cur && (foreign || dayNumber(prev) == dayNumber(tag))) {
                bars.put(first, last, fold.high, fold.low, fold.volume, fold.amount,
                         night.stamp(tag, j - 1));
                first = bar;
                fold = series::BarFold();
            }
            last = bar;
            if (bar) fold.add(*bar);
        }
        it = seek(it, tagEnd, cur);
        if (it != tagEnd)
            bars.put(first, last, fold.high, fold.low, fold.volume, fold.amount,
                     night.stamp(*it, n - 1));
    }

    static int convertMins(CycleConvertor& self, const SharedSeries& in, SharedSeries& out,
                           const std::string& market, const std::string& code, int64 targetPeriod,
                           std::shared_ptr<TSMRequest>& request) {
        std::unique_ptr<NightMap> night;
        std::vector<int64> tags;
        std::vector<int64>::const_iterator it;
        const int32 type = request ? request->meta.type : 0;
        const bool bars = type != series::kBuySellType && type != series::kPriceVolumeType;
        if (prepareMins(self, in, out, market, code, targetPeriod, night, tags, it, bars) != 0)
            return 2;
        const bool foreign = isForeignMarket(market);
        if (!bars) {
            RangeGroups groups{in, request};
            walkShared(in, out, *night, tags, it, foreign, groups);
        } else {
            walkSharedBars(in, out, *night, tags, it, foreign);
        }
        if (targetPeriod == kDayMs) {
            const bool wp = market == "WP";
            for (auto& record : out) {
                if (!record) continue;
                record->time = dayStartUtc8(record->time);
                if (wp) record->time -= kDayMs;
            }
        }
        return 0;
    }
};

void CycleConvertor::initMap() {
    m_mapPeriodEnd.clear();
    m_mapPeriodEnd[CycleMark::Week] = &CycleConvertor::getWeekEnd;
    m_mapPeriodEnd[CycleMark::Month] = &CycleConvertor::getMonthEnd;
    m_mapPeriodEnd[CycleMark::Quarter] = &CycleConvertor::getQuarterEnd;
    m_mapPeriodEnd[CycleMark::HalfYear] = &CycleConvertor::getHalfYearEnd;
    m_mapPeriodEnd[CycleMark::Year] = &CycleConvertor::getYearEnd;
}

void CycleConvertor::setQuoteSub(std::shared_ptr<IQuoteSub> quoteSub) {
    m_pQuoteSub = std::move(quoteSub);
}

int CycleConvertor::convert(const KLineSeries& in, KLineSeries& out, std::string market,
                            std::string code, int64 sourcePeriod, int64 targetPeriod,
                            CycleMark mark, std::shared_ptr<TSMRequest>& request) {
    return Impl::convert(*this, in, out, market, code, sourcePeriod, targetPeriod, mark, request,
                         BreakMap());
}

int CycleConvertor::convert(const KLineSeries& in, KLineSeries& out, std::string market,
                            std::string code, int64 sourcePeriod, int64 targetPeriod,
                            CycleMark mark, std::shared_ptr<TSMRequest>& request,
                            const BreakMap& breaks) {
    return Impl::convert(*this, in, out, market, code, sourcePeriod, targetPeriod, mark, request,
                         breaks);
}

int CycleConvertor::convert(const SharedSeries& in, SharedSeries& out, std::string market,
                            std::string code, int64 sourcePeriod, int64 targetPeriod,
                            CycleMark mark, std::shared_ptr<TSMRequest>& request) {
    return Impl::convert(*this, in, out, market, code, sourcePeriod, targetPeriod, mark, request,
                         BreakMap());
}

int CycleConvertor::convert(const SharedSeries& in, SharedSeries& out, std::string market,
                            std::string code, int64 sourcePeriod, int64 targetPeriod,
                            CycleMark mark, std::shared_ptr<TSMRequest>& request,
                            const BreakMap& breaks) {
    return Impl::convert(*this, in, out, market, code, sourcePeriod, targetPeriod, mark, request,
                         breaks);
}

int CycleConvertor::convertBase(const KLineSeries& in, KLineSeries& out, const std::string&,
                                const std::string&, int64, int64, CycleMark mark,
                                std::shared_ptr<TSMRequest>& request) {
    return Impl::convertBase(*this, in, out, mark, request, false);
}

int CycleConvertor::convertBase(const SharedSeries& in, SharedSeries& out, const std::string&,
                                const std::string&, int64, int64, CycleMark mark,
                                std::shared_ptr<TSMRequest>& request) {
    return Impl::convertBase(*this, in, out, mark, request, true);
}

int CycleConvertor::convertDays(const KLineSeries& in, KLineSeries& out, const std::string&,
                                const std::string&, int64, int64 targetPeriod, CycleMark,
                                std::shared_ptr<TSMRequest>& request, const BreakMap& breaks) {
    return Impl::convertDays(in, out, targetPeriod, request, breaks);
}

int CycleConvertor::convertDays(const SharedSeries& in, SharedSeries& out, const std::string&,
                                const std::string&, int64, int64 targetPeriod, CycleMark,
                                std::shared_ptr<TSMRequest>& request, const BreakMap& breaks) {
    return Impl::convertDays(in, out, targetPeriod, request, breaks);
}

int CycleConvertor::convertMins(const KLineSeries& in, KLineSeries& out, const std::string& market,
                                const std::string& code, int64, int64 targetPeriod, CycleMark,
                                std::shared_ptr<TSMRequest>& request) {
    return Impl::convertMins(*this, in, out, market, code, targetPeriod, request);
}

int CycleConvertor::convertMins(const SharedSeries& in, SharedSeries& out,
                                const std::string& market, const std::string& code, int64,
                                int64 targetPeriod, CycleMark,
                                std::shared_ptr<TSMRequest>& request) {
    return Impl::convertMins(*this, in, out, market, code, targetPeriod, request);
}

int CycleConvertor::getPeriodTimetags(const std::string& market, const std::string& code,
                                      int64 first, int64 last, int64 period,
                                      std::vector<int64>& tags) {
    if (!validPeriod(period) || !validSpan(first, last) || !m_pQuoteSub) return 2;
    const std::vector<std::pair<int64, int64>> sections = m_pQuoteSub->getTradingSections(market, code);
    if (sections.empty()) return 2;
    layTags(layoutOf(sections), first, last, period, tags);
    return tags.empty() ? 2 : 0;
}

int64 CycleConvertor::getWeekEnd(int64 t) {
    const int64 days = dayNumber(t);
    const int64 weekday = floorMod(days + 4, 7);  // 0 Sunday; 1970-01-01 was a Thursday
    const int64 ahead = weekday == 0 ? 0 : 7 - weekday;
    // days * kDayMs - kUtc8Ms is 00:00 at UTC+8 of t's day; 57599999 more is
    // 23:59:59.999 of it. Computed wide: t near the int64 limits saturates.
    const __int128 end = static_cast<__int128>(days + ahead) * kDayMs + 57599999;
    if (end > std::numeric_limits<int64>::max()) return std::numeric_limits<int64>::max();
    if (end < std::numeric_limits<int64>::min()) return std::numeric_limits<int64>::min();
    return static_cast<int64>(end);
}

int64 CycleConvertor::getMonthEnd(int64 t) {
    const int date = utils::millisecondsToDate(t);
    const int year = date / 10000, month = date / 100 % 100;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int last = month >= 1 && month <= 12 ? kDays[month - 1] : 31;
    if (month == 2 && isLeapYear(year)) last = 29;
    return endOfDate(year * 10000 + month * 100 + last);
}

int64 CycleConvertor::getQuarterEnd(int64 t) {
    const int date = utils::millisecondsToDate(t);
    const int year = date / 10000, month = date / 100 % 100;
    int mmdd;
    if (month <= 3)
        mmdd = 331;
    else if (month <= 6)
        mmdd = 630;
    else if (month <= 9)
        mmdd = 930;
    else
        mmdd = 1231;
    return endOfDate(year * 10000 + mmdd);
}

int64 CycleConvertor::getHalfYearEnd(int64 t) {
    const int date = utils::millisecondsToDate(t);
    return endOfDate(date / 10000 * 10000 + (date % 10000 < 700 ? 630 : 1231));
}

int64 CycleConvertor::getYearEnd(int64 t) {
    return endOfDate(utils::millisecondsToDate(t) / 10000 * 10000 + 1231);
}

bool CycleConvertor::isStockExchangeMarket(const std::string& market) {
    return market == "SH" || market == "SZ" || market == "BJ" || market == "SSE" ||
           market == "SZSE";
}

bool CycleConvertor::isForeignMarket(const std::string& market) {
    if (utils::CSingletonT<jxservice::StockTypeCenter>::instance().isWPMarket(market)) return true;
    return market == "CMEO" || market == "NYMEXO" || market == "CBOTO" || market == "COMEXO" ||
           market == "WP" || market.compare(0, 3, "WP.") == 0;
}

}  // namespace feedra
