// Bar period conversion: how a series is cut into groups and at which time
// each group is stamped. The merge of one group is in barmerge.cpp.
// Runs on the caller's thread; no lock, no log, nothing thrown.

#include "feedra/cycleconvertor.h"

#include <algorithm>
#include <limits>

#include "jxservice/stocktypecenter.h"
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
// Sections closing later than 21:00:00.000 are night sections.
constexpr int64 kNightCloseFrom = 75600001;

// The tag list's reserve is a hint; past this many places it grows as needed,
// so that a sparse series over a long span does not reserve for every day.
constexpr int64 kMaxTagReserve = int64(1) << 20;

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

    // Steps shared by both forms of convertMins: the tags and the first tag at
    // or after the first record. Returns 0 and sets `it`, or 2.
    template <typename Series>
    static int prepareMins(CycleConvertor& self, const Series& in, Series& out,
                           const std::string& market, const std::string& code,
                           int64 targetPeriod, std::vector<int64>& tags,
                           std::vector<int64>::const_iterator& it) {
        if (in.empty()) return 2;
        const int64 first = timeOf(in.front()), last = timeOf(in.back());
        if (self.getPeriodTimetags(market, code, first, last, targetPeriod, tags) != 0) return 2;
        out.clear();
        reserveOutput(out, in.size(), first, last, targetPeriod, 2);
        it = std::lower_bound(tags.cbegin(), tags.cend(), first);
        return it == tags.cend() ? 2 : 0;
    }

    static int convertMins(CycleConvertor& self, const KLineSeries& in, KLineSeries& out,
                           const std::string& market, const std::string& code, int64 targetPeriod,
                           std::shared_ptr<TSMRequest>& request) {
        std::vector<int64> tags;
        std::vector<int64>::const_iterator it;
        if (prepareMins(self, in, out, market, code, targetPeriod, tags, it) != 0) return 2;
        const size_t n = in.size();
        size_t g = 0;
        for (size_t i = 0; i < n; ++i) {
            if (in[i].time > *it) {
                pushData(in, g, i, *it, out, request);
                it = std::lower_bound(it, tags.cend(), in[i].time);
                g = i;
                if (it == tags.cend()) return 0;  // bars past the last tag are dropped
            }
        }
        pushData(in, g, n, *it, out, request);
        return 0;
    }

    static int convertMins(CycleConvertor& self, const SharedSeries& in, SharedSeries& out,
                           const std::string& market, const std::string& code, int64 targetPeriod,
                           std::shared_ptr<TSMRequest>& request) {
        std::vector<int64> tags;
        std::vector<int64>::const_iterator it;
        if (prepareMins(self, in, out, market, code, targetPeriod, tags, it) != 0) return 2;
        const size_t n = in.size();
        const bool foreign = isForeignMarket(market);
        size_t g = 0;
        bool ended = false;
        for (size_t j = 1; j < n; ++j) {
            const int64 prev = timeOf(in[j - 1]);
            const int64 cur = timeOf(in[j]);
            it = std::lower_bound(it, tags.cend(), prev);
            if (it == tags.cend()) {
                ended = true;
                break;
            }
            const int64 tag = *it;
            // Outside foreign markets a bar ends only at a tag of its own
            // calendar day, so night bars join the next trading day's bar.
            if (prev <= tag && tag < cur && (foreign || dayNumber(prev) == dayNumber(tag))) {
                pushData(in, g, j, tag, out, request);
                g = j;
            }
        }
        if (!ended) {
            it = std::lower_bound(it, tags.cend(), timeOf(in.back()));
            if (it != tags.cend()) pushData(in, g, n, *it, out, request);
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
    const int64 P = (period / 60000) * 60000;
    if (P != period || period <= 0 || first > last || !m_pQuoteSub) return 2;
    if (first < kMinTagTime || last > kMaxTagTime) return 2;

    // Sections as ms of the day at UTC+8; one that runs past midnight opens
    // on the day before (a negative open).
    std::vector<std::pair<int64, int64>> sections = m_pQuoteSub->getTradingSections(market, code);
    if (sections.empty()) return 2;
    for (auto& s : sections) {
        s.first = floorMod(saturatingAdd(s.first, kUtc8Ms), kDayMs);
        s.second = floorMod(saturatingAdd(s.second, kUtc8Ms), kDayMs);
        if (s.second <= s.first) s.first -= kDayMs;
        if (s.second == kAlmostMidnight) s.second = kDayMs;
    }

    const int64 dayStart = dayStartUtc8(first);
    const int64 dayLimit = dayStartUtc8(last) + 2 * kDayMs;
    tags.clear();
    tags.reserve(static_cast<size_t>(std::min((dayLimit - dayStart) / period, kMaxTagReserve)));

    const bool exchange = isStockExchangeMarket(market);
    const size_t lastSection = sections.size() - 1;
    for (int64 D = dayStart; D <= dayLimit; D += kDayMs) {
        int64 c = 0;
        for (size_t k = 0; k < sections.size(); ++k) {
            const int64 open = sections[k].first;
            const int64 close = sections[k].second;
            int64 t = open;
            if (!exchange) {
                for (;;) {
                    const int64 step = c != 0 ? c : P;
                    c = 0;
                    t += step;
                    if (k == lastSection && t >= close) {
                        tags.push_back(close + D);
                        break;
                    }
                    if (t > close) {
                        c = t - close;  // the rest of the period runs on from the next open
                        break;
                    }
                    // A night section's tags belong to the calendar day before
                    // the trading day.
                    tags.push_back(close < kNightCloseFrom ? t + D : t - kDayMs + D);
                }
            } else {
                const int64 L = sections.back().second;  // the day's close
                for (;;) {
                    if (c == 0) {
                        const int64 u = t + P;
                        if (u <= close) {
                            tags.push_back(u + D);
                            t = u;
                            continue;
                        }
                        if (tags.empty() || tags.back() <= open + D) {
                            c = P - close + open;  // the part of the period this section left
                        } else {
                            c = tags.back() + P - close - D;  // the part left since the last tag
                            if (u > L && L + D > tags.back()) tags.push_back(L + D);
                        }
                        break;
                    }
                    t += c;
                    tags.push_back(t < close ? t + D : L + D);
                    c = 0;
                }
            }
        }
    }
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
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
