#pragma once
// Bar period conversion: turns a series of bars of one period into bars of a
// longer period (N trading days, N minutes along the trading sections,
// calendar weeks, months, quarters, half-years and years, or a copy of day
// bars).
//
// Two series forms are served, each by its own overloads:
//   - std::vector<KLineData>: bars held by value;
//   - std::vector<std::shared_ptr<FeedraBase>>: shared records whose kind
//     follows the request's meta.type: 4002 BuySellData, 4003
//     PriceVolumeData, any other value KLineData. An empty request pointer
//     counts as KLineData. An empty pointer inside the input counts as a
//     record of another kind at time 0.
// Input series are in ascending time order. All times are ms since
// 1970-01-01 UTC; calendar days, weeks and times of day are those at UTC+8.
//
// How one group of input records becomes one output record:
//   KLineData: open of the first bar, highest high, lowest low, close of the
//     last bar, sums of volume and amount, valueD and openInterest of the last
//     bar, lastClose of the first bar; every other field keeps its default
//     (adjustFactor and cumulativeAdjustFactor 1.0). In the shared form the
//     group's first and last records must be bars, else the group yields
//     nothing; other records inside it are left out.
//   BuySellData: sums of value0 and value1 of the group's BuySellData
//     records (a group without any still yields a record with sums 0).
//   PriceVolumeData: the group's first record must be a PriceVolumeData; the
//     levels of its PriceVolumeData records are joined by price level (the
//     price times 1e6, rounded at 5e-8 and truncated; two prices with the
//     same level are one level, volumes summed; level 0 is an empty level and
//     is dropped). Levels are joined only where all three lists of a record
//     have an entry; a group of one record keeps its lists as they stand.
// Integer sums saturate at the int64 limits. Output records are new; the
// input is never changed.
//
// Threads and locks: a converter holds no lock and is used by one thread at a
// time; conversions run on the caller's thread. Nothing is logged and nothing
// is thrown by the converter itself (allocation failure excepted). The one
// call out is IQuoteSub::getTradingSections, during minute conversions, and
// isForeignMarket reads the process-wide StockTypeCenter (which takes that
// table's own reader lock).

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "feedra/bardata.h"
#include "feedra/feedrabase.h"
#include "feedra/iquotesub.h"
#include "feedra/tsmeta.h"
#include "utils/types.h"

namespace feedra {

// The kind of conversion. Any other int32 value may be passed: it converts
// nothing and reports 0 (see convert).
enum class CycleMark : int32 {
    MultiDay = 0,     // groups of N day bars
    MultiMinute = 1,  // N-minute bars along the trading sections
    Day = 2,          // copy of the input
    Week = 3,         // calendar weeks, Monday to Sunday
    Month = 4,        // calendar months
    Quarter = 5,      // calendar quarters
    HalfYear = 6,     // half-years ending 06-30 and 12-31
    Year = 7,         // calendar years
};

class CycleConvertor {
public:
    // Maps an instant to the last millisecond (23:59:59.999 at UTC+8) of the
    // last day of the period that holds it.
    typedef int64 (*PeriodEndFunction)(int64);
    typedef std::vector<KLineData> KLineSeries;
    typedef std::vector<std::shared_ptr<FeedraBase>> SharedSeries;
    // Break dates of N-day groups: for every key, dates YYYYMMDD.
    typedef std::map<std::string, std::vector<int>> BreakMap;

    // Built empty: no period-end table, no IQuoteSub. Copies copy the table
    // and share the IQuoteSub; moves take both over.
    CycleConvertor() = default;
    CycleConvertor(const CycleConvertor&) = default;
    CycleConvertor(CycleConvertor&&) = default;
    CycleConvertor& operator=(const CycleConvertor&) = default;
    CycleConvertor& operator=(CycleConvertor&&) = default;
    ~CycleConvertor() = default;

    // Fills the period-end table (Week to Year), replacing what it held. Call
    // once after construction: until then calendar conversions convert
    // nothing (result 0, output untouched).
    void initMap();

    // The source of trading sections for minute conversions; may be empty.
    void setQuoteSub(std::shared_ptr<IQuoteSub> quoteSub);

    // Converts `in` (bars of sourcePeriod ms) to bars of targetPeriod ms.
    //
    // Equal periods: the input is inserted at the front of `out` (which is not
    // cleared; the shared form inserts the same records), whatever the mark.
    // Otherwise, by mark:
    //   MultiDay: groups of N = targetPeriod / 86400000 consecutive bars; a
    //     group ends early at a gap of more than N days (more than 3 when N is
    //     2) and never holds both a bar of a day before a break date and a
    //     bar of the break date or later (days at UTC+8, so that bars stamped
    //     at 00:00 and at the close group alike); each output bar bears the
    //     time of its last input bar. Break dates on or before the first
    //     bar's day cut nothing.
    //   MultiMinute: bars ending at the N-minute marks laid out along the
    //     instrument's trading sections (from the IQuoteSub); each output bar
    //     bears its mark. The minutes of a trading day are counted across its
    //     sections in order: the part of a period that a section leaves runs
    //     on from the next open, and the day's close ends the day's last bar.
    //     The sections are in the trading day's order; one that closes after
    //     the next one opens, or runs past midnight, is a night section,
    //     traded on the evening before. Outside foreign markets a night
    //     belongs to the next day that trades in the input (with none after
    //     it, the next weekday), so after a Friday or before a holiday its
    //     tail joins that day's first bar; bars that end within the night
    //     bear their mark on the night's own evening. The value form drops
    //     the bars later than the last mark. The shared form starts a new
    //     bar only where the mark lies on the same calendar day as the bar
    //     before it (any day for a foreign market), drops a last group that
    //     has no mark, and for a target of exactly 86400000 stamps every
    //     output record at 00:00 of its mark's day (for the market "WP",
    //     00:00 of the day before). The shared form's bars are made a few
    //     dozen to a 4 KiB block of memory: each is an ordinary shared
    //     record (its own use count, released on any thread), and a block
    //     returns to the heap when the last bar made in it is released.
    //   Day: `out` becomes a copy of `in` (the shared form holds the same
    //     records).
    //   Week, Month, Quarter, HalfYear, Year: one bar per calendar period,
    //     stamped at the last millisecond of the period; the shared form
    //     stamps its last output record at 00:00 of the period's last day.
    //   Any other mark: nothing is done.
    // Every conversion but equal periods replaces the content of `out` when it
    // converts. `in` and `out` may be the same vector.
    //
    // Result:
    //   0  converted (also equal periods, Day, calendar periods, an empty
    //      input of those, and a mark outside MultiDay..Year);
    //   1  MultiDay refused: the target is not a positive whole number of
    //      days (output untouched), or the input is empty (output cleared);
    //   2  MultiMinute refused: empty input, target not a positive whole
    //      number of minutes, no IQuoteSub, no mark produced, the first bar
    //      later than the last, or the first or last bar outside the years 1
    //      to 9999 at UTC+8 (output untouched); or no mark at or after the
    //      first bar (output cleared).
    int convert(const KLineSeries& in, KLineSeries& out, std::string market, std::string code,
                int64 sourcePeriod, int64 targetPeriod, CycleMark mark,
                std::shared_ptr<TSMRequest>& request);
    int convert(const KLineSeries& in, KLineSeries& out, std::string market, std::string code,
                int64 sourcePeriod, int64 targetPeriod, CycleMark mark,
                std::shared_ptr<TSMRequest>& request, const BreakMap& breaks);
    int convert(const SharedSeries& in, SharedSeries& out, std::string market, std::string code,
                int64 sourcePeriod, int64 targetPeriod, CycleMark mark,
                std::shared_ptr<TSMRequest>& request);
    int convert(const SharedSeries& in, SharedSeries& out, std::string market, std::string code,
                int64 sourcePeriod, int64 targetPeriod, CycleMark mark,
                std::shared_ptr<TSMRequest>& request, const BreakMap& breaks);

    // Period-end functions of the table (pure; see PeriodEndFunction).
    static int64 getWeekEnd(int64 t);      // the Sunday of t's Monday-to-Sunday week
    static int64 getMonthEnd(int64 t);     // the month's last day (Gregorian leap years)
    static int64 getQuarterEnd(int64 t);   // 03-31, 06-30, 09-30 or 12-31
    static int64 getHalfYearEnd(int64 t);  // 06-30 or 12-31
    static int64 getYearEnd(int64 t);      // 12-31

    // "SH", "SZ", "BJ", "SSE" or "SZSE" (exact, case-sensitive).
    static bool isStockExchangeMarket(const std::string& market);
    // A foreign market of the StockTypeCenter, or "CMEO", "NYMEXO", "CBOTO",
    // "COMEXO", "WP", or a market beginning with "WP.".
    static bool isForeignMarket(const std::string& market);

private:
    struct Impl;                          // the shared walks of both series forms
    friend struct CycleConvertorTestAccess;  // white-box tests of the private steps

    int convertBase(const KLineSeries& in, KLineSeries& out, const std::string& market,
                    const std::string& code, int64 sourcePeriod, int64 targetPeriod,
                    CycleMark mark, std::shared_ptr<TSMRequest>& request);
    int convertBase(const SharedSeries& in, SharedSeries& out, const std::string& market,
                    const std::string& code, int64 sourcePeriod, int64 targetPeriod,
                    CycleMark mark, std::shared_ptr<TSMRequest>& request);
    int convertDays(const KLineSeries& in, KLineSeries& out, const std::string& market,
                    const std::string& code, int64 sourcePeriod, int64 targetPeriod,
                    CycleMark mark, std::shared_ptr<TSMRequest>& request, const BreakMap& breaks);
    int convertDays(const SharedSeries& in, SharedSeries& out, const std::string& market,
                    const std::string& code, int64 sourcePeriod, int64 targetPeriod,
                    CycleMark mark, std::shared_ptr<TSMRequest>& request, const BreakMap& breaks);
    int convertMins(const KLineSeries& in, KLineSeries& out, const std::string& market,
                    const std::string& code, int64 sourcePeriod, int64 targetPeriod,
                    CycleMark mark, std::shared_ptr<TSMRequest>& request);
    int convertMins(const SharedSeries& in, SharedSeries& out, const std::string& market,
                    const std::string& code, int64 sourcePeriod, int64 targetPeriod,
                    CycleMark mark, std::shared_ptr<TSMRequest>& request);

    // The ends of the N-minute bars for every day from first's day to two days
    // after last's day, sorted and without duplicates, into `tags`
    // (replaced). 0, or 2 when refused (see convert) or when no tag results.
    int getPeriodTimetags(const std::string& market, const std::string& code, int64 first,
                          int64 last, int64 period, std::vector<int64>& tags);

    // Merges the records [from, to) of `in` into one record at `time`,
    // appended to `out`; an unusable range (empty input, from >= size,
    // to == 0, to > size, to <= from) appends nothing.
    static void pushData(const KLineSeries& in, uint64 from, uint64 to, int64 time,
                         KLineSeries& out, std::shared_ptr<TSMRequest>& request);
    static void pushData(const SharedSeries& in, uint64 from, uint64 to, int64 time,
                         SharedSeries& out, std::shared_ptr<TSMRequest>& request);

    std::map<CycleMark, PeriodEndFunction> m_mapPeriodEnd;
    std::shared_ptr<IQuoteSub> m_pQuoteSub;
};

}  // namespace feedra
