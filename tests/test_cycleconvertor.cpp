// Bar period conversion: tag layouts along trading sections, minute and
// calendar bars against a pandas oracle, N-day groups and break dates, the
// refusal codes and what they leave in the output, and the shared form's
// own stamping rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "feedra/cycleconvertor.h"
#include "jxservice/stocktypecenter.h"
#include "testing/oracle.h"
#include "testing/xorshift.h"
#include "utils/singleton.h"
#include "utils/timeutil.h"

namespace feedra {
struct CycleConvertorTestAccess {
    static int tags(CycleConvertor& c, const std::string& market, int64 first, int64 last,
                    int64 period, std::vector<int64>& out) {
        return c.getPeriodTimetags(market, "X", first, last, period, out);
    }
};
}  // namespace feedra

using namespace feedra;

namespace {

const int64 kMin = 60000;
const int64 kDay = 86400000;

int64 at(int date, int hhmmss) { return utils::timeToMilliseconds(date, hhmmss); }

typedef std::vector<std::pair<int64, int64>> Sections;

// Hands out fixed sections (instants of any day) and counts the questions.
class FixedSections : public IQuoteSub {
public:
    explicit FixedSections(Sections s) : sections(std::move(s)) {}
    Sections getTradingSections(const std::string& market, const std::string& code) override {
        ++calls;
        lastMarket = market;
        lastCode = code;
        return sections;
    }
    Sections sections;
    int calls = 0;
    std::string lastMarket, lastCode;
};

Sections sectionsOn(int date, std::vector<std::pair<int, int>> hhmmss) {
    Sections s;
    for (auto& p : hhmmss) s.emplace_back(at(date, p.first), at(date, p.second));
    return s;
}

const std::vector<std::pair<int, int>> kStockHours = {{93000, 113000}, {130000, 150000}};
const std::vector<std::pair<int, int>> kFuturesHours = {
    {210000, 230000}, {90000, 101500}, {103000, 113000}, {133000, 150000}};

KLineData bar(int64 t, double o, double h, double l, double c, int64 v, double amount) {
    KLineData b;
    b.time = t;
    b.openPrice = o;
    b.highPrice = h;
    b.lowPrice = l;
    b.closePrice = c;
    b.volume = v;
    b.amount = amount;
    b.lastClose = o - 0.25;
    b.valueD = c * 2;
    b.openInterest = v * 3;
    return b;
}

// Deterministic bars: prices in cents, amounts whole so that sums are exact.
struct BarMaker {
    unsigned state = 12345;
    unsigned next() { return state = state * 1103515245u + 12345u; }
    KLineData make(int64 t) {
        double o = 10 + (next() >> 8) % 500 / 100.0;
        double c = 10 + (next() >> 8) % 500 / 100.0;
        double h = std::max(o, c) + (next() >> 8) % 50 / 100.0;
        double l = std::min(o, c) - (next() >> 8) % 50 / 100.0;
        int64 v = 100 + (next() >> 8) % 10000;
        return bar(t, o, h, l, c, v, static_cast<double>(v * 7));
    }
};

// One-minute bars stamped at the end of each trading minute of the sections
// (a night section trades on the evening before `date`).
void appendMinuteBars(std::vector<KLineData>& out, BarMaker& maker, int date,
                      const std::vector<std::pair<int, int>>& hours) {
    const int64 day = at(date, 0);
    for (auto& h : hours) {
        int64 open = at(date, h.first) - day, close = at(date, h.second) - day;
        int64 shift = close > 21 * 3600000LL ? -kDay : 0;
        for (int64 t = open + kMin; t <= close; t += kMin) out.push_back(maker.make(day + shift + t));
    }
}

std::vector<KLineData> parseBars(const std::string& text) {
    std::vector<KLineData> bars;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream f(line);
        std::string t, o, h, l, c, v, a;
        f >> t >> o >> h >> l >> c >> v >> a;
        KLineData b;
        b.time = std::strtoll(t.c_str(), nullptr, 10);
        b.openPrice = std::strtod(o.c_str(), nullptr);
        b.highPrice = std::strtod(h.c_str(), nullptr);
        b.lowPrice = std::strtod(l.c_str(), nullptr);
        b.closePrice = std::strtod(c.c_str(), nullptr);
        b.volume = std::strtoll(v.c_str(), nullptr, 10);
        b.amount = std::strtod(a.c_str(), nullptr);
        bars.push_back(b);
    }
    return bars;
}

std::vector<KLineData> oracle(const std::string& header, const std::vector<KLineData>& bars) {
    std::ostringstream in;
    in.precision(17);
    in << header << "\n";
    for (const auto& b : bars)
        in << b.time << ' ' << b.openPrice << ' ' << b.highPrice << ' ' << b.lowPrice << ' '
           << b.closePrice << ' ' << b.volume << ' ' << b.amount << "\n";
    auto r = feedra_testing::runOracle("bar_oracle.py", {}, in.str());
    EXPECT_EQ(r.status, 0) << "Python oracle missing or failed";
    return parseBars(r.output);
}

void expectSameBars(const std::vector<KLineData>& got, const std::vector<KLineData>& want,
                    const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(what + " bar " + std::to_string(i));
        EXPECT_EQ(got[i].time, want[i].time);
        EXPECT_EQ(got[i].openPrice, want[i].openPrice);
        EXPECT_EQ(got[i].highPrice, want[i].highPrice);
        EXPECT_EQ(got[i].lowPrice, want[i].lowPrice);
        EXPECT_EQ(got[i].closePrice, want[i].closePrice);
        EXPECT_EQ(got[i].volume, want[i].volume);
        EXPECT_EQ(got[i].amount, want[i].amount);
    }
}

std::vector<std::shared_ptr<FeedraBase>> share(const std::vector<KLineData>& bars) {
    std::vector<std::shared_ptr<FeedraBase>> out;
    for (const auto& b : bars) out.push_back(std::make_shared<KLineData>(b));
    return out;
}

std::vector<KLineData> unshare(const std::vector<std::shared_ptr<FeedraBase>>& records) {
    std::vector<KLineData> out;
    for (const auto& r : records) {
        auto* b = dynamic_cast<KLineData*>(r.get());
        EXPECT_NE(b, nullptr);
        if (b) out.push_back(*b);
    }
    return out;
}

// `in` converted through the shared form with the same arguments as the value
// form was, back as bars; a refused conversion fails the test.
std::vector<KLineData> convertShared(CycleConvertor& conv, const std::vector<KLineData>& in,
                                     const std::string& market, const std::string& code, int64 sourcePeriod,
                                     int64 targetPeriod, CycleMark mark, std::shared_ptr<TSMRequest>& request,
                                     const CycleConvertor::BreakMap* breaks = nullptr) {
    std::vector<std::shared_ptr<FeedraBase>> out;
    const int status =
        breaks ? conv.convert(share(in), out, market, code, sourcePeriod, targetPeriod, mark, request, *breaks)
               : conv.convert(share(in), out, market, code, sourcePeriod, targetPeriod, mark, request);
    EXPECT_EQ(status, 0) << "shared form";
    return unshare(out);
}

std::string sectionHeader(int64 period, int date, const std::vector<std::pair<int, int>>& hours) {
    std::string h = "minutes " + std::to_string(period / kMin);
    const int64 day = at(date, 0);
    for (auto& s : hours)
        h += " " + std::to_string(at(date, s.first) - day) + "-" + std::to_string(at(date, s.second) - day);
    return h;
}

class CycleConvertorTest : public ::testing::Test {
protected:
    void SetUp() override {
        conv.initMap();
        request = std::make_shared<TSMRequest>();
    }
    void useSections(const std::vector<std::pair<int, int>>& hours) {
        sub = std::make_shared<FixedSections>(sectionsOn(20240102, hours));
        conv.setQuoteSub(sub);
    }
    CycleConvertor conv;
    std::shared_ptr<FixedSections> sub;
    std::shared_ptr<TSMRequest> request;
};

}  // namespace

// The layouts of the tags of one day D, for stock and futures sections.
TEST_F(CycleConvertorTest, TagLayoutsAlongTheSections) {
    const int D = 20240103;
    const std::vector<std::pair<int, int>> middleBreak = {{93000, 103000}, {104000, 113000}, {130000, 150000}};
    const std::vector<std::pair<int, int>> evening = {{90000, 150000}, {160000, 230000}};
    struct Case {
        std::string market;
        const std::vector<std::pair<int, int>>* hours;
        int64 period;
        std::vector<int64> firstDay;
    } cases[] = {
        {"SH", &kStockHours, 60 * kMin, {at(D, 103000), at(D, 113000), at(D, 140000), at(D, 150000)}},
        {"SH", &kStockHours, 90 * kMin, {at(D, 110000), at(D, 140000), at(D, 150000)}},
        {"SH", &kStockHours, 120 * kMin, {at(D, 113000), at(D, 150000)}},
        {"SH", &kStockHours, 150 * kMin, {at(D, 133000), at(D, 150000)}},
        {"SZ", &kStockHours, 45 * kMin,
         {at(D, 101500), at(D, 110000), at(D, 131500), at(D, 140000), at(D, 144500), at(D, 150000)}},
        {"SHFE", &kFuturesHours, 60 * kMin,
         {at(D - 1, 220000), at(D - 1, 230000), at(D, 100000), at(D, 111500), at(D, 141500),
          at(D, 150000)}},
        {"SHFE", &kFuturesHours, 90 * kMin,
         {at(D - 1, 223000), at(D, 100000), at(D, 134500), at(D, 150000)}},
        // The rest of a period runs on from the next open; only the last
        // section's close is the day's close.
        {"SH", &middleBreak, 60 * kMin, {at(D, 103000), at(D, 131000), at(D, 141000), at(D, 150000)}},
        // An evening section after the day session: 13 hourly bars.
        {"SGE", &evening, 60 * kMin,
         {at(D, 100000), at(D, 110000), at(D, 120000), at(D, 130000), at(D, 140000), at(D, 150000),
          at(D, 170000), at(D, 180000), at(D, 190000), at(D, 200000), at(D, 210000), at(D, 220000),
          at(D, 230000)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.market + " " + std::to_string(c.period / kMin));
        useSections(*c.hours);
        std::vector<int64> tags;
        ASSERT_EQ(CycleConvertorTestAccess::tags(conv, c.market, at(D, 100000), at(D, 100000),
                                                 c.period, tags),
                  0);
        // Three days: the first time's day to two days after the last's.
        ASSERT_EQ(tags.size(), 3 * c.firstDay.size());
        for (size_t i = 0; i < c.firstDay.size(); ++i) {
            EXPECT_EQ(tags[i], c.firstDay[i]) << i;
            EXPECT_EQ(tags[i + 2 * c.firstDay.size()], c.firstDay[i] + 2 * kDay) << i;
        }
    }
}

// N-minute bars of several days of one-minute bars, both series forms,
// against trading-minute blocks computed by the oracle.
TEST_F(CycleConvertorTest, MinuteBarsMatchTradingMinuteBlocks) {
    struct Case {
        std::string market;
        const std::vector<std::pair<int, int>>* hours;
        int64 period;
    } cases[] = {
        {"SH", &kStockHours, 5 * kMin},   {"SH", &kStockHours, 15 * kMin},
        {"SZ", &kStockHours, 30 * kMin},  {"SH", &kStockHours, 45 * kMin},
        {"SH", &kStockHours, 90 * kMin},  {"BJ", &kStockHours, 120 * kMin},
        {"SZSE", &kStockHours, 150 * kMin},
        {"SHFE", &kFuturesHours, 60 * kMin}, {"DCE", &kFuturesHours, 90 * kMin},
        {"DCE", &kFuturesHours, 7 * kMin},
    };
    // A Friday, the next Monday and Tuesday, across a year end.
    const int days[] = {20231229, 20240102, 20240103};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.market + " " + std::to_string(c.period / kMin));
        useSections(*c.hours);
        BarMaker maker;
        std::vector<KLineData> in;
        for (int d : days) appendMinuteBars(in, maker, d, *c.hours);
        auto want = oracle(sectionHeader(c.period, days[0], *c.hours), in);
        ASSERT_FALSE(want.empty());

        std::vector<KLineData> out;
        ASSERT_EQ(conv.convert(in, out, c.market, "600000", kMin, c.period, CycleMark::MultiMinute,
                               request),
                  0);
        expectSameBars(out, want, "value form");
        // The merged bar takes valueD and openInterest of its last bar and
        // lastClose of its first.
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0].lastClose, in[0].lastClose);
        EXPECT_EQ(out.back().valueD, in.back().valueD);
        EXPECT_EQ(out.back().openInterest, in.back().openInterest);

        expectSameBars(convertShared(conv, in, c.market, "600000", kMin, c.period, CycleMark::MultiMinute, request),
                       want, "shared form");
        EXPECT_EQ(sub->lastMarket, c.market);
        EXPECT_EQ(sub->lastCode, "600000");
    }
}

typedef std::vector<std::pair<int, int>> Hours;

// One trading day of one-minute bars: the night sections traded on the
// evening of `evening` (0: none; minutes after midnight on the day after it),
// the day sections on `day` (0: none).
void appendTradingDay(std::vector<KLineData>& out, BarMaker& maker, int evening, const Hours& night,
                      int day, const Hours& dayHours) {
    auto lay = [&](int date, const Hours& hours) {
        for (const auto& h : hours) {
            const int64 open = at(date, h.first);
            int64 close = at(date, h.second);
            if (close <= open) close += kDay;  // past midnight
            for (int64 t = open + kMin; t <= close; t += kMin) out.push_back(maker.make(t));
        }
    };
    if (evening) lay(evening, night);
    if (day) lay(day, dayHours);
}

// N-minute bars on session shapes of real markets, both forms, against the
// trading-minute blocks of the oracle: a middle section that a period runs
// across, an evening section after the day session, and night sessions (also
// past midnight) on a Friday and before a holiday, whose tails join the first
// bar of the next day that trades.
TEST_F(CycleConvertorTest, MinuteBarsOnEverySessionShape) {
    const Hours nightTo23 = {{210000, 230000}};
    const Hours nightTo0230 = {{210000, 23000}};
    const Hours futuresDay = {{90000, 101500}, {103000, 113000}, {133000, 150000}};
    // (evening, day): Thursday and Friday, Friday's night into Monday, then a
    // Thursday night before a Friday holiday into Monday, and a series that
    // ends on a Friday night.
    const std::vector<std::pair<int, int>> futuresDays = {
        {20240103, 20240104}, {20240104, 20240105}, {20240105, 20240108}, {20240110, 20240111},
        {20240111, 20240115}, {20240119, 0}};
    struct Case {
        std::string market;
        Hours night, day;
        std::vector<std::pair<int, int>> days;
        std::vector<int64> periods;
    } cases[] = {
        {"SH", {}, {{93000, 103000}, {104000, 113000}, {130000, 150000}},
         {{0, 20240108}, {0, 20240109}}, {60 * kMin, 45 * kMin, 100 * kMin, 5 * kMin}},
        {"SGE", {}, {{90000, 150000}, {160000, 230000}},
         {{0, 20240105}, {0, 20240108}, {0, 20240109}}, {60 * kMin, 90 * kMin, 7 * kMin}},
        {"SHFE", nightTo23, futuresDay, futuresDays, {90 * kMin, 60 * kMin, 15 * kMin}},
        {"SHFE", nightTo0230, futuresDay, futuresDays, {60 * kMin, 90 * kMin, 120 * kMin}},
    };
    for (const auto& c : cases) {
        Hours all = c.night;
        all.insert(all.end(), c.day.begin(), c.day.end());
        useSections(all);
        BarMaker maker;
        std::vector<KLineData> in;
        for (const auto& d : c.days) appendTradingDay(in, maker, d.first, c.night, d.second, c.day);
        for (int64 period : c.periods) {
            SCOPED_TRACE(c.market + " " + std::to_string(all.size()) + " sections, " +
                         std::to_string(period / kMin) + " minutes");
            auto want = oracle(sectionHeader(period, 20240102, all), in);
            ASSERT_FALSE(want.empty());
            std::vector<KLineData> out;
            ASSERT_EQ(conv.convert(in, out, c.market, "X", kMin, period, CycleMark::MultiMinute,
                                   request),
                      0);
            expectSameBars(out, want, "value form");
            expectSameBars(convertShared(conv, in, c.market, "X", kMin, period, CycleMark::MultiMinute, request), want,
                           "shared form");
        }
    }
}

// Shared form: a group whose first or last record is not a bar makes no bar,
// records of another kind inside a group count nothing, and buy/sell requests
// sum their own records per group.
TEST_F(CycleConvertorTest, SharedMinuteGroupsOfMixedKinds) {
    useSections(kStockHours);
    BarMaker maker;
    std::vector<KLineData> bars;
    appendMinuteBars(bars, maker, 20240103, kStockHours);  // 240 bars, 48 groups of 5
    auto in = share(bars);
    auto buySell = [](int64 t, int64 a, int64 b) {
        auto r = std::make_shared<BuySellData>();
        r->time = t;
        r->value0 = a;
        r->value1 = b;
        return r;
    };
    for (size_t i : {0, 7, 14}) in[i] = buySell(bars[i].time, 1, 2);  // first, middle, last
    std::vector<std::shared_ptr<FeedraBase>> out;
    ASSERT_EQ(conv.convert(in, out, "SH", "1", kMin, 5 * kMin, CycleMark::MultiMinute, request), 0);
    std::vector<KLineData> want;
    ASSERT_EQ(conv.convert(bars, want, "SH", "1", kMin, 5 * kMin, CycleMark::MultiMinute, request), 0);
    ASSERT_EQ(want.size(), 48u);
    // Group 1 (bars 5 to 9) without bar 7.
    KLineData& g1 = want[1];
    g1.highPrice = std::max({bars[5].highPrice, bars[6].highPrice, bars[8].highPrice, bars[9].highPrice});
    g1.lowPrice = std::min({bars[5].lowPrice, bars[6].lowPrice, bars[8].lowPrice, bars[9].lowPrice});
    g1.volume -= bars[7].volume;
    g1.amount = bars[5].amount + bars[6].amount + bars[8].amount + bars[9].amount;
    want.erase(want.begin() + 2);  // group 2 ends with a buy/sell record
    want.erase(want.begin());      // group 0 starts with one
    expectSameBars(unshare(out), want, "mixed kinds");

    // A buy/sell request over buy/sell records.
    std::vector<std::shared_ptr<FeedraBase>> totals;
    for (size_t i = 0; i < bars.size(); ++i)
        totals.push_back(buySell(bars[i].time, static_cast<int64>(i), 2 * static_cast<int64>(i)));
    auto buySellRequest = std::make_shared<TSMRequest>();
    buySellRequest->meta.type = 4002;
    out.clear();
    ASSERT_EQ(conv.convert(totals, out, "SH", "1", kMin, 5 * kMin, CycleMark::MultiMinute,
                           buySellRequest),
              0);
    ASSERT_EQ(out.size(), 48u);
    for (size_t g = 0; g < out.size(); ++g) {
        auto* r = dynamic_cast<BuySellData*>(out[g].get());
        ASSERT_NE(r, nullptr) << g;
        const int64 sum = static_cast<int64>(25 * g + 10);  // 5g + (5g+1) + ... + (5g+4)
        EXPECT_EQ(r->time, bars[5 * g + 4].time) << g;
        EXPECT_EQ(r->value0, sum) << g;
        EXPECT_EQ(r->value1, 2 * sum) << g;
    }
}

// The records a conversion makes are the caller's: each lives as long as
// someone holds it (and no longer: a weak pointer expires), past the
// converter and the output, and may be released on any thread.
TEST_F(CycleConvertorTest, SharedRecordsOutliveTheConversion) {
    BarMaker maker;
    std::vector<KLineData> bars;
    for (int d : {20240102, 20240103, 20240104}) appendMinuteBars(bars, maker, d, kStockHours);
    std::vector<KLineData> want;
    std::shared_ptr<FeedraBase> kept;
    std::weak_ptr<FeedraBase> dropped;
    std::vector<std::shared_ptr<FeedraBase>> mine, theirs;
    {
        CycleConvertor c;
        c.setQuoteSub(std::make_shared<FixedSections>(sectionsOn(20240102, kStockHours)));
        ASSERT_EQ(c.convert(bars, want, "SH", "1", kMin, 5 * kMin, CycleMark::MultiMinute, request), 0);
        std::vector<std::shared_ptr<FeedraBase>> out;
        ASSERT_EQ(c.convert(share(bars), out, "SH", "1", kMin, 5 * kMin, CycleMark::MultiMinute,
                            request),
                  0);
        ASSERT_EQ(out.size(), want.size());
        kept = out[37];
        dropped = out[38];
        EXPECT_EQ(kept.use_count(), 2);
        for (size_t i = 0; i < out.size(); ++i) (i % 2 ? mine : theirs).push_back(out[i]);
    }
    EXPECT_FALSE(dropped.expired());
    // An output that held more records, or fewer, than the conversion makes
    // ends up holding exactly the new bars; old records held elsewhere keep
    // what they were.
    useSections(kStockHours);
    for (size_t held : {size_t(2000), size_t(3)}) {
        SCOPED_TRACE(std::to_string(held) + " records before");
        std::vector<std::shared_ptr<FeedraBase>> out;
        for (size_t i = 0; i < held; ++i)
            out.push_back(std::make_shared<KLineData>(maker.make(static_cast<int64>(i))));
        const std::shared_ptr<FeedraBase> old = out[1];
        ASSERT_EQ(conv.convert(share(bars), out, "SH", "1", kMin, 5 * kMin, CycleMark::MultiMinute,
                               request),
                  0);
        expectSameBars(unshare(out), want, "replaced output");
        EXPECT_EQ(old->time, 1);
        EXPECT_EQ(old.use_count(), 1);
    }
    std::thread other([&theirs] { theirs.clear(); });
    mine.clear();
    other.join();
    EXPECT_TRUE(dropped.expired());
    ASSERT_EQ(kept.use_count(), 1);
    expectSameBars(unshare({kept}), {want[37]}, "kept record");
}

// Friday nights by hand: no bar on a day without a session, and the night's
// tail joins Monday's first bar, for a night that ends before midnight and
// one that runs past it.
TEST_F(CycleConvertorTest, NightTailsJoinTheNextTradingDay) {
    const Hours day = {{90000, 101500}, {103000, 113000}, {133000, 150000}};
    struct Case {
        Hours night;
        int64 period;
        std::vector<int64> firstTimes;  // the night's bars and Monday's first
        size_t tailMinutes;             // of the night in Monday's first bar
    } cases[] = {
        {{{210000, 230000}}, 90 * kMin, {at(20240105, 223000), at(20240108, 100000)}, 30},
        {{{210000, 23000}}, 60 * kMin,
         {at(20240105, 220000), at(20240105, 230000), at(20240106, 0), at(20240106, 10000),
          at(20240106, 20000), at(20240108, 93000)},
         30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.period / kMin) + " minutes");
        Hours all = c.night;
        all.insert(all.end(), day.begin(), day.end());
        useSections(all);
        BarMaker maker;
        std::vector<KLineData> in;
        appendTradingDay(in, maker, 20240105, c.night, 20240108, day);  // Friday night, Monday
        const size_t nightMinutes = in.size() - 225;  // 225 day minutes
        std::vector<KLineData> out;
        ASSERT_EQ(conv.convert(in, out, "SHFE", "rb", kMin, c.period, CycleMark::MultiMinute, request), 0);
        expectSameBars(convertShared(conv, in, "SHFE", "rb", kMin, c.period, CycleMark::MultiMinute, request), out,
                       "shared form");
        ASSERT_GT(out.size(), c.firstTimes.size());
        for (size_t i = 0; i < c.firstTimes.size(); ++i) EXPECT_EQ(out[i].time, c.firstTimes[i]) << i;
        // Monday's first bar: the night's tail and Monday's first minutes,
        // one period in all.
        const size_t from = nightMinutes - c.tailMinutes, to = from + c.period / kMin;
        int64 volume = 0;
        for (size_t i = from; i < to; ++i) volume += in[i].volume;
        EXPECT_EQ(out[c.firstTimes.size() - 1].volume, volume);
        // Nothing is stamped on the weekend but the night's own bars, and
        // every minute is in some bar.
        int64 total = 0, minutes = 0;
        for (const auto& b : out) {
            EXPECT_TRUE(b.time <= at(20240106, 23000) || b.time >= at(20240108, 0)) << b.time;
            total += b.volume;
        }
        for (const auto& b : in) minutes += b.volume;
        EXPECT_EQ(total, minutes);
    }
}

// Calendar periods of day bars over years with Sundays, leap and non-leap
// Februaries (1900, 2000, 2023, 2024) and year ends, against pandas.
TEST_F(CycleConvertorTest, CalendarPeriodsMatchPandas) {
    BarMaker maker;
    std::vector<KLineData> in;
    const int64 spans[][2] = {{at(18991225, 150000), at(19000310, 150000)},
                              {at(19991220, 150000), at(20000310, 150000)},
                              {at(20221201, 150000), at(20240320, 150000)}};
    int k = 0;
    for (auto& s : spans) {
        for (int64 t = s[0]; t <= s[1]; t += kDay)
            if (++k % 3 != 0) in.push_back(maker.make(t));  // gaps, some on Sundays
        if (&s == &spans[0]) in.push_back(maker.make(at(19000318, 150000)));  // a Sunday alone in its week
    }
    // A bar at the first and the last millisecond of a day.
    in.push_back(maker.make(at(20240630, 0)));
    in.push_back(maker.make(at(20240701, 0) - 1));
    in.push_back(maker.make(at(20240701, 0)));

    const std::pair<CycleMark, const char*> marks[] = {{CycleMark::Week, "W"},
                                                       {CycleMark::Month, "M"},
                                                       {CycleMark::Quarter, "Q"},
                                                       {CycleMark::HalfYear, "H"},
                                                       {CycleMark::Year, "Y"}};
    for (const auto& m : marks) {
        SCOPED_TRACE(m.second);
        auto want = oracle(std::string("calendar ") + m.second, in);
        ASSERT_FALSE(want.empty());
        std::vector<KLineData> out;
        ASSERT_EQ(conv.convert(in, out, "SH", "600000", kDay, 7 * kDay, m.first, request), 0);
        expectSameBars(out, want, "value form");

        // The shared form stamps its last record at 00:00 of the period's
        // last day instead.
        const std::vector<KLineData> shared =
            convertShared(conv, in, "SH", "600000", kDay, 7 * kDay, m.first, request);
        want.back().time -= kDay - 1;
        expectSameBars(shared, want, "shared form");
    }
}

TEST(CycleConvertorPeriodEnds, LastMillisecondOfThePeriod) {
    struct Case {
        CycleConvertor::PeriodEndFunction end;
        int64 t;
        int lastDay;
    } cases[] = {
        // A Sunday ends its own week; the Monday after starts the next.
        {&CycleConvertor::getWeekEnd, at(20231231, 235959), 20231231},
        {&CycleConvertor::getWeekEnd, at(20240101, 0), 20240107},
        {&CycleConvertor::getWeekEnd, at(20241231, 93000), 20250105},
        {&CycleConvertor::getWeekEnd, at(19691231, 120000), 19700104},  // before 1970
        {&CycleConvertor::getWeekEnd, at(19000226, 10000), 19000304},
        {&CycleConvertor::getWeekEnd, at(19001230, 150000), 19001230},
        {&CycleConvertor::getMonthEnd, at(19000215, 0), 19000228},
        {&CycleConvertor::getMonthEnd, at(20000201, 0), 20000229},
        {&CycleConvertor::getMonthEnd, at(20230210, 0), 20230228},
        {&CycleConvertor::getMonthEnd, at(20240229, 235959), 20240229},
        {&CycleConvertor::getMonthEnd, at(20241105, 0), 20241130},
        {&CycleConvertor::getMonthEnd, at(20241205, 0), 20241231},
        {&CycleConvertor::getQuarterEnd, at(20240401, 0), 20240630},
        {&CycleConvertor::getQuarterEnd, at(20240331, 235959), 20240331},
        {&CycleConvertor::getQuarterEnd, at(20241001, 0), 20241231},
        {&CycleConvertor::getHalfYearEnd, at(20240630, 150000), 20240630},
        {&CycleConvertor::getHalfYearEnd, at(20240701, 0), 20241231},
        {&CycleConvertor::getYearEnd, at(20240101, 0), 20241231},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.end(c.t), at(c.lastDay, 0) + kDay - 1) << c.t << " " << c.lastDay;
}

// N-day groups: the cut rules, hand-computed, for day bars stamped at the
// close and at 00:00 (what the N-minute day conversion makes) alike.
TEST_F(CycleConvertorTest, MultiDayGroups) {
    struct Case {
        const char* what;
        int64 days;
        std::vector<int> dates;
        CycleConvertor::BreakMap breaks;
        std::vector<size_t> groupSizes;
    } cases[] = {
        {"two days over a weekend", 2, {20240105, 20240108}, {}, {2}},
        {"two days over a four-day gap", 2, {20240105, 20240109}, {}, {1, 1}},
        {"three days before a four-day gap", 3, {20240103, 20240104, 20240108, 20240109}, {}, {2, 2}},
        {"at most N bars", 3, {20240102, 20240103, 20240104, 20240105, 20240108}, {}, {3, 2}},
        {"break on the fourth bar's day", 5,
         {20240102, 20240103, 20240104, 20240105, 20240108},
         {{"a", {20240105}}}, {3, 2}},
        {"breaks of several keys, out of order", 5,
         {20240102, 20240103, 20240104, 20240105, 20240108, 20240109},
         {{"a", {20240108}}, {"b", {20240103}}}, {1, 3, 2}},
        // Break dates before the first bar restart nothing.
        {"break before the series", 5, {20240102, 20240103, 20240104}, {{"a", {20231201}}}, {3}},
        {"break on the first bar's day", 5, {20240102, 20240103}, {{"a", {20240102}}}, {2}},
        // A holiday week, then a break on the first day back.
        {"break after a holiday", 5,
         {20240205, 20240206, 20240207, 20240208, 20240209, 20240219, 20240220, 20240221,
          20240222, 20240223, 20240226, 20240227, 20240228, 20240229, 20240301},
         {{"a", {20240219}}}, {5, 5, 5}},
        {"break on a day without a bar", 5,
         {20240219, 20240220, 20240222, 20240223, 20240226}, {{"a", {20240221}}}, {2, 3}},
        {"one bar", 5, {20240102}, {}, {1}},
    };
    for (int stamp : {150000, 0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (stamp ? " at 15:00" : " at 00:00"));
            std::vector<KLineData> in;
            for (size_t i = 0; i < c.dates.size(); ++i) {
                const double p = 10 + i;
                in.push_back(bar(at(c.dates[i], stamp), p, p + 1, p - 1, p + 0.5, 10, 20));
            }
            std::vector<KLineData> out(1);
            ASSERT_EQ(conv.convert(in, out, "SH", "1", kDay, c.days * kDay, CycleMark::MultiDay, request,
                                   c.breaks),
                      0);
            ASSERT_EQ(out.size(), c.groupSizes.size());
            size_t first = 0;
            for (size_t g = 0; g < out.size(); ++g) {
                const size_t last = first + c.groupSizes[g] - 1;
                EXPECT_EQ(out[g].time, in[last].time) << g;
                EXPECT_EQ(out[g].openPrice, in[first].openPrice) << g;
                EXPECT_EQ(out[g].closePrice, in[last].closePrice) << g;
                EXPECT_EQ(out[g].highPrice, in[last].highPrice) << g;
                EXPECT_EQ(out[g].lowPrice, in[first].lowPrice) << g;
                EXPECT_EQ(out[g].volume, static_cast<int64>(10 * c.groupSizes[g])) << g;
                first = last + 1;
            }
            // The shared form cuts the same groups.
            expectSameBars(
                convertShared(conv, in, "SH", "1", kDay, c.days * kDay, CycleMark::MultiDay, request, &c.breaks), out,
                "shared form");
        }
    }
}

// N-day groups of random series (holidays, long gaps, break dates on and off
// the bars' days, before and after the series, under several keys), against
// the groups the calendar gives, for bars stamped at 15:00 and at 00:00.
TEST_F(CycleConvertorTest, MultiDayGroupsMatchTheCalendar) {
    feedra_testing::XorShift64 random(0x5DEECE66DULL);
    auto next = [&random](long long n) { return static_cast<int64>(random.below(n)); };
    struct Case {
        int64 days;
        CycleConvertor::BreakMap breaks;
        std::vector<int> dates;
    };
    std::vector<Case> cases;
    std::ostringstream in;
    for (int k = 0; k < 60; ++k) {
        Case c;
        c.days = 1 + next(7);
        int64 t = at(20231201, 0) + next(400) * kDay;
        const int64 start = t;
        for (int n = 5 + static_cast<int>(next(50)); static_cast<int>(c.dates.size()) < n; t += kDay) {
            const int weekday = utils::weekdayOf(t);
            if (weekday == 0 || weekday == 6 || next(8) == 0) continue;  // weekends, holidays
            if (next(40) == 0) t += (3 + next(10)) * kDay;               // a long closure
            c.dates.push_back(utils::millisecondsToDate(t));
        }
        std::string list;
        for (int b = 0, nb = static_cast<int>(next(5)); b < nb; ++b) {
            const int date = utils::millisecondsToDate(start + (next(90) - 10) * kDay);
            c.breaks[std::string(1, static_cast<char>('a' + next(3)))].push_back(date);
            list += (list.empty() ? "" : ",") + std::to_string(date);
        }
        in << c.days << ' ' << (list.empty() ? "-" : list);
        for (int d : c.dates) in << ' ' << d;
        in << "\n";
        cases.push_back(c);
    }
    auto r = feedra_testing::runOracle("day_group_oracle.py", {}, in.str());
    ASSERT_EQ(r.status, 0) << "Python oracle missing or failed";
    std::istringstream want(r.output);
    for (const auto& c : cases) {
        std::string line;
        ASSERT_TRUE(std::getline(want, line));
        std::vector<size_t> sizes;
        std::istringstream f(line);
        for (size_t n; f >> n;) sizes.push_back(n);
        for (int stamp : {150000, 0}) {
            SCOPED_TRACE(std::to_string(c.days) + " days from " + std::to_string(c.dates[0]) +
                         (stamp ? " at 15:00" : " at 00:00"));
            BarMaker maker;
            std::vector<KLineData> bars;
            for (int d : c.dates) bars.push_back(maker.make(at(d, stamp)));
            std::vector<KLineData> out;
            ASSERT_EQ(conv.convert(bars, out, "SH", "1", kDay, c.days * kDay, CycleMark::MultiDay,
                                   request, c.breaks),
                      0);
            ASSERT_EQ(out.size(), sizes.size());
            size_t last = 0;
            int64 volume = 0;
            for (size_t g = 0; g < sizes.size(); ++g) {
                const size_t first = last;
                last += sizes[g];
                volume = 0;
                for (size_t i = first; i < last; ++i) volume += bars[i].volume;
                EXPECT_EQ(out[g].time, bars[last - 1].time) << g;
                EXPECT_EQ(out[g].openPrice, bars[first].openPrice) << g;
                EXPECT_EQ(out[g].volume, volume) << g;
            }
            expectSameBars(
                convertShared(conv, bars, "SH", "1", kDay, c.days * kDay, CycleMark::MultiDay, request, &c.breaks),
                out, "shared form");
        }
    }
}

// Refusals: their codes and what they leave in the output.
TEST_F(CycleConvertorTest, RefusedConversions) {
    useSections(kStockHours);
    std::vector<KLineData> bars = {bar(at(20240102, 93100), 1, 2, 0.5, 1.5, 1, 1),
                                   bar(at(20240102, 93200), 1, 2, 0.5, 1.5, 1, 1)};
    std::vector<KLineData> backwards = {bars[1], bars[0]};
    const std::vector<KLineData> none;
    CycleConvertor noSub;
    CycleConvertor noSections;
    noSections.setQuoteSub(std::make_shared<FixedSections>(Sections()));
    struct Case {
        const char* what;
        CycleConvertor* c;
        const std::vector<KLineData>* in;
        int64 target;
        CycleMark mark;
        int code;
        bool cleared;
    } cases[] = {
        {"one and a half minutes", &conv, &bars, 90000, CycleMark::MultiMinute, 2, false},
        {"zero minutes", &conv, &bars, 0, CycleMark::MultiMinute, 2, false},
        {"negative minutes", &conv, &bars, -5 * kMin, CycleMark::MultiMinute, 2, false},
        {"no IQuoteSub", &noSub, &bars, 5 * kMin, CycleMark::MultiMinute, 2, false},
        {"no sections", &noSections, &bars, 5 * kMin, CycleMark::MultiMinute, 2, false},
        {"empty input", &conv, &none, 5 * kMin, CycleMark::MultiMinute, 2, false},
        {"first later than last", &conv, &backwards, 5 * kMin, CycleMark::MultiMinute, 2, false},
        {"one and a half days", &conv, &bars, kDay + kDay / 2, CycleMark::MultiDay, 1, false},
        {"zero days", &conv, &bars, 0, CycleMark::MultiDay, 1, false},
        {"negative days", &conv, &bars, -kDay, CycleMark::MultiDay, 1, false},
        {"no day bars", &conv, &none, 2 * kDay, CycleMark::MultiDay, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KLineData> out(2);
        out[0].time = 7;
        EXPECT_EQ(c.c->convert(*c.in, out, "SH", "1", kMin, c.target, c.mark, request), c.code);
        if (c.cleared) {
            EXPECT_TRUE(out.empty());
        } else {
            ASSERT_EQ(out.size(), 2u);
            EXPECT_EQ(out[0].time, 7);
        }
        std::vector<std::shared_ptr<FeedraBase>> sharedOut(1, std::make_shared<KLineData>());
        EXPECT_EQ(c.c->convert(share(*c.in), sharedOut, "SH", "1", kMin, c.target, c.mark, request),
                  c.code);
        EXPECT_EQ(sharedOut.size(), c.cleared ? 0u : 1u);
    }
    // Times beyond the years 1 to 9999 are refused, not overflowed.
    std::vector<KLineData> extreme = {bar(-(int64(1) << 62), 1, 2, 0.5, 1.5, 1, 1), bars[0]};
    std::vector<KLineData> out;
    EXPECT_EQ(conv.convert(extreme, out, "SH", "1", kMin, 5 * kMin, CycleMark::MultiMinute, request), 2);
}

// Marks that convert nothing, copies, and equal periods.
TEST_F(CycleConvertorTest, CopiesAndNoOps) {
    std::vector<KLineData> in = {bar(at(20240102, 150000), 1, 2, 0.5, 1.5, 1, 1),
                                 bar(at(20240103, 150000), 2, 3, 1.5, 2.5, 2, 2)};
    std::vector<KLineData> old(1);
    old[0].time = 7;

    // Equal periods: the input goes in front of what the output held.
    std::vector<KLineData> out = old;
    EXPECT_EQ(conv.convert(in, out, "SH", "1", kDay, kDay, CycleMark::Week, request), 0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].time, in[0].time);
    EXPECT_EQ(out[1].time, in[1].time);
    EXPECT_EQ(out[2].time, 7);
    // Also when input and output are one vector.
    std::vector<KLineData> same = in;
    EXPECT_EQ(conv.convert(same, same, "SH", "1", kDay, kDay, CycleMark::Day, request), 0);
    ASSERT_EQ(same.size(), 4u);
    EXPECT_EQ(same[2].time, in[0].time);

    // Day: a copy; the shared form holds the same records.
    out = old;
    EXPECT_EQ(conv.convert(in, out, "SH", "1", kMin, kDay, CycleMark::Day, request), 0);
    expectSameBars(out, in, "day copy");
    auto shared = share(in);
    std::vector<std::shared_ptr<FeedraBase>> sharedOut(1);
    EXPECT_EQ(conv.convert(shared, sharedOut, "SH", "1", kMin, kDay, CycleMark::Day, request), 0);
    ASSERT_EQ(sharedOut.size(), 2u);
    EXPECT_EQ(sharedOut[0], shared[0]);

    // A mark outside the table, empty input of a calendar mark, and a
    // calendar mark before initMap: result 0, output untouched.
    CycleConvertor bare;
    struct Case {
        const char* what;
        CycleConvertor* c;
        bool emptyInput;
        CycleMark mark;
    } cases[] = {
        {"mark 8", &conv, false, static_cast<CycleMark>(8)},
        {"mark -1", &conv, false, static_cast<CycleMark>(-1)},
        {"empty week input", &conv, true, CycleMark::Week},
        {"empty day input", &conv, true, CycleMark::Day},
        {"week before initMap", &bare, false, CycleMark::Week},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        out = old;
        EXPECT_EQ(c.c->convert(c.emptyInput ? std::vector<KLineData>() : in, out, "SH", "1", kDay,
                               2 * kDay, c.mark, request),
                  0);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].time, 7);
    }

    // In place: a conversion into its own input reads the input as it was.
    same = in;
    EXPECT_EQ(conv.convert(same, same, "SH", "1", kDay, 7 * kDay, CycleMark::Week, request), 0);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].volume, 3);
}

// The value form drops every bar from the first one past the last tag.
TEST_F(CycleConvertorTest, BarsPastTheLastTagAreDropped) {
    useSections(kStockHours);
    // Out of order: the tags reach two days past the last bar's day only, so
    // the bar a week later lies past the last tag.
    std::vector<KLineData> in = {bar(at(20240102, 93100), 1, 2, 0.5, 1.5, 1, 1),
                                 bar(at(20240102, 93200), 1, 3, 0.5, 1.5, 1, 1),
                                 bar(at(20240109, 93100), 1, 2, 0.5, 1.5, 1, 1),
                                 bar(at(20240102, 93300), 1, 2, 0.5, 1.5, 1, 1)};
    std::vector<KLineData> out;
    EXPECT_EQ(conv.convert(in, out, "SH", "1", kMin, 5 * kMin, CycleMark::MultiMinute, request), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].time, at(20240102, 93500));
    EXPECT_EQ(out[0].volume, 2);
    EXPECT_EQ(out[0].highPrice, 3);
}

// Shared form: day targets are stamped at 00:00 of the tag's day ("WP": of
// the day before), and outside foreign markets a bar ends only at a tag of
// its own day, so Friday's night bars join Monday's day bar.
TEST_F(CycleConvertorTest, SharedFormDayStampsAndNightBars) {
    useSections(kFuturesHours);
    BarMaker maker;
    std::vector<KLineData> in;
    appendMinuteBars(in, maker, 20240104, kFuturesHours);  // Wed night, Thu day
    appendMinuteBars(in, maker, 20240105, kFuturesHours);  // Thu night, Fri day
    // Fri night: trading day Monday 2024-01-08 (the bars lie on Friday evening).
    const size_t fridayNight = in.size();
    appendMinuteBars(in, maker, 20240106, {kFuturesHours[0]});
    const size_t monday = in.size();
    appendMinuteBars(in, maker, 20240108, {kFuturesHours.begin() + 1, kFuturesHours.end()});

    auto sum = [&](size_t from, size_t to) {
        int64 v = 0;
        for (size_t i = from; i < to; ++i) v += in[i].volume;
        return v;
    };
    const size_t thursday = 0, friday = 345;  // 345 trading minutes a day
    struct Case {
        std::string market;
        std::vector<int64> times;
        std::vector<int64> volumes;
    } cases[] = {
        {"SHFE",
         {at(20240104, 0), at(20240105, 0), at(20240108, 0)},
         {sum(thursday, friday), sum(friday, fridayNight), sum(fridayNight, in.size())}},
        // A foreign market cuts at every tag: the Friday night bars end at
        // Saturday's tag.
        {"WP",
         {at(20240103, 0), at(20240104, 0), at(20240105, 0), at(20240107, 0)},
         {sum(thursday, friday), sum(friday, fridayNight), sum(fridayNight, monday),
          sum(monday, in.size())}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.market);
        std::vector<std::shared_ptr<FeedraBase>> out;
        ASSERT_EQ(conv.convert(share(in), out, c.market, "rb", kMin, kDay, CycleMark::MultiMinute,
                               request),
                  0);
        auto bars = unshare(out);
        ASSERT_EQ(bars.size(), c.times.size());
        for (size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(bars[i].time, c.times[i]) << i;
            EXPECT_EQ(bars[i].volume, c.volumes[i]) << i;
        }
    }
    // The value form keeps the day bars' 15:00 tags; Friday night's bars
    // join Monday's bar there too.
    std::vector<KLineData> out;
    ASSERT_EQ(conv.convert(in, out, "SHFE", "rb", kMin, kDay, CycleMark::MultiMinute, request), 0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].time, at(20240105, 150000));
    EXPECT_EQ(out[2].time, at(20240108, 150000));
    EXPECT_EQ(out[2].volume, sum(fridayNight, in.size()));
}

TEST(CycleConvertorMarkets, ExchangeAndForeignMarkets) {
    auto& center = utils::CSingletonT<jxservice::StockTypeCenter>::instance();
    center.reset();
    struct Case {
        const char* market;
        bool exchange, foreign;
    } cases[] = {
        {"SH", true, false},    {"SZ", true, false},     {"BJ", true, false},
        {"SSE", true, false},   {"SZSE", true, false},   {"sh", false, false},
        {"SHO", false, false},  {"", false, false},      {"CME", false, true},
        {"CMEO", false, true},  {"NYMEXO", false, true}, {"CBOTO", false, true},
        {"COMEXO", false, true}, {"WP", false, true},    {"WP.LME", false, true},
        {"WPX", false, false},  {"wp.x", false, false},  {"W", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CycleConvertor::isStockExchangeMarket(c.market), c.exchange) << c.market;
        EXPECT_EQ(CycleConvertor::isForeignMarket(c.market), c.foreign) << c.market;
    }
    center.addWPMarket("HKFE");
    EXPECT_TRUE(CycleConvertor::isForeignMarket("HKFE"));
    center.reset();
}

// Copies share the IQuoteSub and copy the table; moves take both over.
TEST(CycleConvertorValue, CopiesAndMoves) {
    auto sub = std::make_shared<FixedSections>(sectionsOn(20240102, kStockHours));
    CycleConvertor a;
    a.initMap();
    a.setQuoteSub(sub);
    CycleConvertor b(a);
    EXPECT_EQ(sub.use_count(), 3);
    CycleConvertor c(std::move(b));
    EXPECT_EQ(sub.use_count(), 3);
    std::shared_ptr<TSMRequest> request;
    std::vector<KLineData> in = {bar(at(20240102, 93100), 1, 2, 0.5, 1.5, 1, 1)}, out;
    EXPECT_EQ(c.convert(in, out, "SH", "1", kMin, 5 * kMin, CycleMark::MultiMinute, request), 0);
    EXPECT_EQ(sub->calls, 1);
    EXPECT_EQ(c.convert(in, out, "SH", "1", kDay, 7 * kDay, CycleMark::Week, request), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].time, at(20240107, 0) + kDay - 1);
    c.setQuoteSub(nullptr);
    EXPECT_EQ(sub.use_count(), 2);
}
