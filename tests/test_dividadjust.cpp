// Dividend adjustment: the four modes on bars, shared bars and price-level
// records against an exact-arithmetic Python oracle (fractions), the
// hand-computed cases, the dispatchers' copy rules, and degenerate events.
#include "feedra/dividadjust.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "feedra/feedrabase.h"
#include "testing/oracle.h"
#include "testing/xorshift.h"

namespace {

using namespace feedra;

const int64 kDay = 86400000;
const int64 kT0 = 1704092400000LL;  // 2024-01-01 15:00 at UTC+8

// Exact decimal values: a number of hundredths or thousandths.
struct Dec {
    long long units;
    int scale;  // 100 or 1000
    double value() const { return static_cast<double>(units) / scale; }
    std::string text() const {
        char buf[64];
        const long long a = units < 0 ? -units : units;
        std::snprintf(buf, sizeof buf, scale == 100 ? "%s%lld.%02lld" : "%s%lld.%03lld",
                      units < 0 ? "-" : "", a / scale, a % scale);
        return buf;
    }
};

struct EventRow {
    int64 time;
    Dec cash, bonus, gift, allot, allotPrice;
    int value5;
    Dec factor;
};

std::shared_ptr<DividData> makeEvent(const EventRow& s) {
    auto e = std::make_shared<DividData>();
    e->time = s.time;
    e->cashDividend = s.cash.value();
    e->bonusRatio = s.bonus.value();
    e->giftRatio = s.gift.value();
    e->allotRatio = s.allot.value();
    e->allotPrice = s.allotPrice.value();
    e->value5 = s.value5;
    e->adjustFactor = s.factor.value();
    return e;
}

std::shared_ptr<DividData> cashEvent(int64 t, double cash) {
    auto e = std::make_shared<DividData>();
    e->time = t;
    e->cashDividend = cash;
    return e;
}

KLineData bar(int64 t, double price) {
    KLineData b;
    b.time = t;
    b.openPrice = b.highPrice = b.lowPrice = b.closePrice = b.lastClose = price;
    return b;
}

// Open, high, low, close, lastClose: the order of the oracle's five prices.
std::vector<double> pricesOf(const KLineData& b) {
    return {b.openPrice, b.highPrice, b.lowPrice, b.closePrice, b.lastClose};
}

// A fixed pseudo-random series: bars a day apart with prices in hundredths
// (some of them 0), events of every kind at bar times, between bars, before
// the first bar and after the last.
struct Fixture {
    std::vector<int64> times;
    std::vector<std::vector<Dec>> prices;
    std::vector<EventRow> events;
    Dec prior{1234, 100};

    Fixture() {
        feedra_testing::XorShift64 random(0x9E3779B97F4A7C15ULL);
        auto next = [&random](int n) { return random.below(n); };
        for (int i = 0; i < 60; ++i) {
            times.push_back(kT0 + i * kDay);
            std::vector<Dec> p;
            for (int k = 0; k < 5; ++k) p.push_back(Dec{800 + next(4000), 100});
            // No prior close, and an empty level: prices of 0 stay 0.
            if (i % 7 == 3) p[4] = Dec{0, 100};
            if (i % 11 == 5) p[2] = Dec{0, 100};
            prices.push_back(p);
        }
        const int64 at[] = {kT0 - 3 * kDay, kT0 + 5 * kDay, kT0 + 11 * kDay + 3600000,
                            kT0 + 11 * kDay + 7200000, kT0 + 30 * kDay, kT0 + 47 * kDay - 1,
                            kT0 + 59 * kDay, kT0 + 70 * kDay};
        for (int64 t : at) {
            EventRow e{t,
                        Dec{next(90) * 10 + 13, 1000},                     // cash
                        Dec{(next(3) == 0) ? 300 + next(700) : 0, 1000},  // bonus
                        Dec{(next(4) == 0) ? 200 : 0, 1000},              // gift
                        Dec{(next(4) == 0) ? 300 : 0, 1000},              // rights
                        Dec{400 + next(400), 100},                        // rights price
                        static_cast<int>(next(2)),
                        Dec{1000 + next(300), 1000}};                     // preset factor
            events.push_back(e);
        }
    }

    DividDataList eventList() const {
        DividDataList v;
        for (const auto& e : events) v.push_back(makeEvent(e));
        return v;
    }
    std::vector<KLineData> bars() const {
        std::vector<KLineData> v;
        for (size_t i = 0; i < times.size(); ++i) {
            KLineData b;
            b.time = times[i];
            b.openPrice = prices[i][0].value();
            b.highPrice = prices[i][1].value();
            b.lowPrice = prices[i][2].value();
            b.closePrice = prices[i][3].value();
            b.lastClose = prices[i][4].value();
            v.push_back(b);
        }
        return v;
    }
    std::vector<std::shared_ptr<PriceVolumeData>> levels() const {
        std::vector<std::shared_ptr<PriceVolumeData>> v;
        for (size_t i = 0; i < times.size(); ++i) {
            auto r = std::make_shared<PriceVolumeData>();
            r->time = times[i];
            for (const Dec& p : prices[i]) r->prices.push_back(p.value());
            r->values1 = {1, 2, 3, 4, 5};
            v.push_back(r);
        }
        return v;
    }

    struct Answer {
        std::vector<std::vector<double>> rows;  // five prices, factor, cumulative
        std::vector<double> eventFactors;
    };
    Answer oracle(const std::string& mode, bool recompute) const {
        std::ostringstream in;
        in << "M " << mode << " " << (recompute ? 1 : 0) << "\nP " << prior.text() << "\n";
        for (const auto& e : events)
            in << "E " << e.time << " " << e.cash.text() << " " << e.bonus.text() << " "
               << e.gift.text() << " " << e.allot.text() << " " << e.allotPrice.text() << " "
               << e.value5 << " " << e.factor.text() << "\n";
        for (size_t i = 0; i < times.size(); ++i) {
            in << "B " << times[i];
            for (const Dec& p : prices[i]) in << " " << p.text();
            in << " 1\n";
        }
        auto r = feedra_testing::runOracle("dividend_oracle.py", {}, in.str());
        EXPECT_EQ(r.status, 0) << "Python oracle missing";
        Answer a;
        std::istringstream out(r.output);
        std::string tag;
        while (out >> tag) {
            if (tag == "R") {
                std::vector<double> row(7);
                for (double& v : row) out >> v;
                a.rows.push_back(row);
            } else {
                double f = 0;
                out >> f;
                a.eventFactors.push_back(f);
            }
        }
        EXPECT_EQ(a.rows.size(), times.size());
        return a;
    }
};

void expectNear(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, 1e-12 * std::max(1.0, std::fabs(want))) << what;
}

void expectPrices(const std::vector<double>& got, const std::vector<double>& want, size_t i) {
    ASSERT_EQ(got.size(), 5u);
    for (size_t k = 0; k < 5; ++k) expectNear(got[k], want[k], "record " + std::to_string(i) + " price " + std::to_string(k));
}

TEST(DividAdjust, ModesMatchExactArithmetic) {
    const Fixture fx;
    for (const char* mode : {"forward", "backward"}) {
        const auto want = fx.oracle(mode, false);
        const DividType type = std::string(mode) == "forward" ? DividType::Forward : DividType::Backward;
        // Bars by value.
        std::vector<KLineData> bars = fx.bars();
        generatorDividData(bars, fx.eventList(), type);
        for (size_t i = 0; i < bars.size(); ++i) expectPrices(pricesOf(bars[i]), want.rows[i], i);
        // Shared bars through the dispatcher.
        FeedraBaseList records;
        for (const auto& b : fx.bars()) records.push_back(std::make_shared<KLineData>(b));
        FeedraBaseList got = generatorDividData(records, fx.eventList(), type);
        ASSERT_EQ(got.size(), records.size());
        for (size_t i = 0; i < got.size(); ++i)
            expectPrices(pricesOf(*std::dynamic_pointer_cast<KLineData>(got[i])), want.rows[i], i);
        // Price-level records: the same five numbers as a list.
        FeedraBaseList levels;
        for (const auto& r : fx.levels()) levels.push_back(r);
        got = generatorPriceVolumeDividData(levels, fx.eventList(), type);
        ASSERT_EQ(got.size(), levels.size());
        for (size_t i = 0; i < got.size(); ++i) {
            auto r = std::dynamic_pointer_cast<PriceVolumeData>(got[i]);
            expectPrices(r->prices, want.rows[i], i);
            EXPECT_EQ(r->values1, (std::vector<int64>{1, 2, 3, 4, 5}));
        }
    }
}

TEST(DividAdjust, RatioModesMatchExactArithmetic) {
    const Fixture fx;
    for (bool recompute : {true, false}) {
        for (const char* mode : {"ratio_forward", "ratio_backward"}) {
            const auto want = fx.oracle(mode, recompute);
            const DividType type =
                std::string(mode) == "ratio_forward" ? DividType::RatioForward : DividType::RatioBackward;
            std::vector<KLineData> bars = fx.bars();
            DividDataList events = fx.eventList();
            KLineData before;
            before.closePrice = fx.prior.value();
            generatorDividRatio(bars, events, before, recompute);
            generatorDividData(bars, events, type);
            const std::string what = std::string(mode) + (recompute ? " recomputed" : " preset");
            for (size_t i = 0; i < bars.size(); ++i) {
                expectPrices(pricesOf(bars[i]), want.rows[i], i);
                expectNear(bars[i].adjustFactor, want.rows[i][5], what + " bar factor");
                expectNear(bars[i].cumulativeAdjustFactor, want.rows[i][6], what + " cumulative");
            }
            ASSERT_EQ(want.eventFactors.size(), events.size());
            for (size_t k = 0; k < events.size(); ++k)
                expectNear(events[k]->adjustFactor, want.eventFactors[k], what + " event factor");

            // The shared form of the factors, then the shared dispatcher.
            FeedraBaseList records;
            for (const auto& b : fx.bars()) records.push_back(std::make_shared<KLineData>(b));
            DividDataList events2 = fx.eventList();
            auto prior = std::make_shared<KLineData>(before);
            generatorDividRatio(records, events2, prior, recompute);
            FeedraBaseList got = generatorDividData(records, events2, type);
            ASSERT_EQ(got.size(), records.size());
            for (size_t i = 0; i < got.size(); ++i)
                expectPrices(pricesOf(*std::dynamic_pointer_cast<KLineData>(got[i])), want.rows[i], i);
        }
    }
    for (const char* mode : {"pv_ratio_forward", "pv_ratio_backward"}) {
        const auto want = fx.oracle(mode, false);
        FeedraBaseList levels;
        for (const auto& r : fx.levels()) levels.push_back(r);
        FeedraBaseList got = generatorPriceVolumeDividData(
            levels, fx.eventList(),
            std::string(mode) == "pv_ratio_forward" ? DividType::RatioForward : DividType::RatioBackward);
        ASSERT_EQ(got.size(), levels.size());
        for (size_t i = 0; i < got.size(); ++i)
            expectPrices(std::dynamic_pointer_cast<PriceVolumeData>(got[i])->prices, want.rows[i], i);
    }
}

// The small cases, worked by hand.
TEST(DividAdjust, HandComputedCases) {
    const int64 t = kT0;
    struct Case {
        const char* name;
        DividType type;
        std::vector<KLineData> bars;
        DividDataList events;
        std::vector<double> closes;
    };
    auto bonus = std::make_shared<DividData>();
    bonus->time = t + kDay;
    bonus->bonusRatio = 1.0;  // ten for ten
    auto rights = std::make_shared<DividData>();
    rights->time = t + kDay;
    rights->allotRatio = 0.3;
    rights->allotPrice = 5.0;
    const std::vector<Case> cases = {
        {"cash forward", DividType::Forward, {bar(t, 10.0), bar(t + 2 * kDay, 9.5)},
         {cashEvent(t + kDay, 0.5)}, {9.5, 9.5}},
        {"cash backward", DividType::Backward, {bar(t, 10.0), bar(t + 2 * kDay, 9.5)},
         {cashEvent(t + kDay, 0.5)}, {10.0, 10.0}},
        {"bonus forward", DividType::Forward, {bar(t, 20.0), bar(t + 2 * kDay, 10.0)}, {bonus}, {10.0, 10.0}},
        {"bonus backward", DividType::Backward, {bar(t, 20.0), bar(t + 2 * kDay, 10.0)}, {bonus}, {20.0, 20.0}},
        {"rights forward", DividType::Forward, {bar(t, 12.0)}, {rights}, {(12.0 + 1.5) / 1.3}},
        // Two events in the gap between two bars: the earlier bar takes both.
        {"gap forward", DividType::Forward, {bar(t, 10.0), bar(t + 3 * kDay, 9.0)},
         {cashEvent(t + kDay, 0.5), cashEvent(t + 2 * kDay, 0.25)}, {9.25, 9.0}},
        {"gap backward", DividType::Backward, {bar(t, 10.0), bar(t + 3 * kDay, 9.0)},
         {cashEvent(t + kDay, 0.5), cashEvent(t + 2 * kDay, 0.25)}, {10.0, 9.75}},
        // A bar exactly at the event: forward leaves it, backward applies it.
        {"at event forward", DividType::Forward, {bar(t, 10.0), bar(t + kDay, 9.5)},
         {cashEvent(t + kDay, 0.5)}, {9.5, 9.5}},
        {"at event backward", DividType::Backward, {bar(t, 10.0), bar(t + kDay, 9.5)},
         {cashEvent(t + kDay, 0.5)}, {10.0, 10.0}},
        // A price of 0 (no prior close, an empty book side) is no price: it
        // stays 0 rather than turning negative.
        {"no price forward", DividType::Forward, {bar(t, 0.0), bar(t + 2 * kDay, 9.5)},
         {cashEvent(t + kDay, 0.5)}, {0.0, 9.5}},
        {"no price backward", DividType::Backward, {bar(t, 10.0), bar(t + 2 * kDay, 0.0)}, {rights},
         {10.0, 0.0}},
        {"no event", DividType::Forward, {bar(t, 10.0)}, {}, {10.0}},
        {"mode 0", DividType::None, {bar(t, 10.0)}, {cashEvent(t + kDay, 0.5)}, {10.0}},
        {"mode 7", static_cast<DividType>(7), {bar(t, 10.0)}, {cashEvent(t + kDay, 0.5)}, {10.0}},
    };
    for (const auto& c : cases) {
        std::vector<KLineData> bars = c.bars;
        generatorDividData(bars, c.events, c.type);
        ASSERT_EQ(bars.size(), c.closes.size()) << c.name;
        for (size_t i = 0; i < bars.size(); ++i) {
            EXPECT_DOUBLE_EQ(bars[i].closePrice, c.closes[i]) << c.name << " bar " << i;
            EXPECT_DOUBLE_EQ(bars[i].lastClose, c.closes[i]) << c.name << " bar " << i;
        }
    }
}

TEST(DividAdjust, FactorsAndReferenceRounding) {
    const int64 t = kT0;
    struct Case {
        const char* name;
        std::shared_ptr<DividData> event;
        double factor;
    };
    auto bonus = [t](int value5) {
        auto e = std::make_shared<DividData>();
        e->time = t + kDay;
        e->bonusRatio = 0.3;
        e->value5 = value5;
        return e;
    };
    auto cash1 = cashEvent(t + kDay, 0.5);
    cash1->value5 = 1;
    const std::vector<Case> cases = {
        {"cash, rounded", cashEvent(t + kDay, 0.5), 10.0 / 9.5},
        {"cash, unrounded", cash1, 10.0 / 9.5},
        {"bonus, rounded reference 7.69", bonus(0), 10.0 / 7.69},
        {"bonus, unrounded reference 10/1.3", bonus(1), 10.0 / (10.0 / 1.3)},
    };
    for (const auto& c : cases) {
        std::vector<KLineData> bars = {bar(t, 10.0), bar(t + kDay, 9.5), bar(t + 2 * kDay, 9.6)};
        DividDataList events = {c.event};
        KLineData before = bar(t - kDay, 9.9);
        generatorDividRatio(bars, events, before, true);
        EXPECT_DOUBLE_EQ(events[0]->adjustFactor, c.factor) << c.name;
        EXPECT_DOUBLE_EQ(bars[0].adjustFactor, 1.0) << c.name;
        EXPECT_DOUBLE_EQ(bars[1].adjustFactor, c.factor) << c.name;
        EXPECT_DOUBLE_EQ(bars[2].adjustFactor, 1.0) << c.name;
        EXPECT_DOUBLE_EQ(bars[2].cumulativeAdjustFactor, c.factor) << c.name;
        // Ratio forward: bars from the last event on keep their prices.
        generatorRatioForwardDividData(bars, events);
        EXPECT_DOUBLE_EQ(bars[1].closePrice, 9.5) << c.name;
        EXPECT_DOUBLE_EQ(bars[2].closePrice, 9.6) << c.name;
        EXPECT_DOUBLE_EQ(bars[0].closePrice, 10.0 / c.factor) << c.name;
    }
    // Without the flag the events' factors are used as they are, and events
    // before the first bar start the running product.
    std::vector<KLineData> bars = {bar(t, 10.0), bar(t + 2 * kDay, 10.0)};
    auto early = cashEvent(t - kDay, 0.1);
    early->adjustFactor = 2.0;
    auto later = cashEvent(t + kDay, 0.1);
    later->adjustFactor = 1.5;
    KLineData before;
    generatorDividRatio(bars, {early, later}, before, false);
    EXPECT_DOUBLE_EQ(bars[0].cumulativeAdjustFactor, 2.0);
    EXPECT_DOUBLE_EQ(bars[1].adjustFactor, 1.5);
    EXPECT_DOUBLE_EQ(bars[1].cumulativeAdjustFactor, 3.0);
    EXPECT_DOUBLE_EQ(early->adjustFactor, 2.0);
}

TEST(DividAdjust, DispatchersCopyAndKeepTheInput) {
    const int64 t = kT0;
    DividDataList events = {cashEvent(t + kDay, 0.5)};
    // A Monday bar before 08:00 at UTC+8, to see adjustedTime recomputed.
    const int64 monday = 1704668400000LL;  // 2024-01-08 07:00 at UTC+8
    auto b0 = std::make_shared<KLineData>(bar(t, 10.0));
    auto b1 = std::make_shared<KLineData>(bar(monday, 9.5));
    b1->adjustedTime = 0;
    FeedraBaseList records = {b0, b1};

    for (DividType type : {DividType::Forward, DividType::Backward, DividType::RatioForward,
                           DividType::RatioBackward}) {
        FeedraBaseList got = generatorDividData(records, events, type);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_NE(got[0], records[0]);
        EXPECT_NE(got[1], records[1]);
        EXPECT_EQ(std::dynamic_pointer_cast<KLineData>(got[1])->adjustedTime, adjustedDayTime(monday));
        EXPECT_EQ(got[0]->time, t);
        EXPECT_EQ(got[1]->time, monday);
        EXPECT_DOUBLE_EQ(b0->closePrice, 10.0);  // the input is never changed
        EXPECT_DOUBLE_EQ(b1->closePrice, 9.5);
        EXPECT_EQ(b1->adjustedTime, 0);
    }
    // No mode, an unknown mode, no record: the same records back.
    for (DividType type : {DividType::None, static_cast<DividType>(5), static_cast<DividType>(-1)}) {
        EXPECT_EQ(generatorDividData(records, events, type), records);
        EXPECT_EQ(generatorPriceVolumeDividData(records, events, type), records);
    }
    EXPECT_TRUE(generatorDividData(FeedraBaseList(), events, DividType::Forward).empty());
    EXPECT_DOUBLE_EQ(b0->closePrice, 10.0);

    // A record of another kind keeps its place and is not touched; so does
    // an empty pointer.
    auto other = std::make_shared<DividData>();
    other->time = t + kDay / 2;
    FeedraBaseList mixed = {b0, other, nullptr, b1};
    FeedraBaseList got = generatorDividData(mixed, events, DividType::Forward);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<KLineData>(got[0])->closePrice, 9.5);
    EXPECT_EQ(got[1], other);
    EXPECT_EQ(got[2], nullptr);
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<KLineData>(got[3])->closePrice, 9.5);

    // Backward with no event at all still returns every bar.
    got = generatorDividData(records, DividDataList(), DividType::Backward);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<KLineData>(got[0])->closePrice, 10.0);
}

TEST(DividAdjust, SharedFormsOutput) {
    const int64 t = kT0;
    DividDataList events = {cashEvent(t + kDay, 0.5)};
    events[0]->adjustFactor = 2.0;
    auto makeBars = [t] {
        return std::vector<std::shared_ptr<KLineData>>{std::make_shared<KLineData>(bar(t, 10.0)),
                                                        std::make_shared<KLineData>(bar(t + 2 * kDay, 9.5))};
    };
    auto marker = std::make_shared<FeedraBase>();

    // Forward and ratio backward append the same bars.
    auto bars = makeBars();
    FeedraBaseList out = {marker};
    generatorForwardDividData(bars, events, out);
    EXPECT_EQ(out, (FeedraBaseList{marker, bars[0], bars[1]}));
    out = {marker};
    generatorRatioBackwardDividData(bars, events, out);
    EXPECT_EQ(out, (FeedraBaseList{marker, bars[0], bars[1]}));

    // Backward: a bar before the first event comes out as a new copy.
    bars = makeBars();
    out = {marker};
    generatorBackwardDividData(bars, events, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NE(out[1], bars[0]);
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<KLineData>(out[1])->closePrice, 10.0);
    EXPECT_EQ(out[2], bars[1]);
    EXPECT_DOUBLE_EQ(bars[1]->closePrice, 10.0);

    // Ratio forward makes the output exactly the bars.
    bars = makeBars();
    out = {marker};
    generatorRatioForwardDividData(bars, events, out);
    EXPECT_EQ(out, (FeedraBaseList{bars[0], bars[1]}));

    // Price-level records: forward and backward append, ratios replace.
    auto level = std::make_shared<PriceVolumeData>();
    level->time = t;
    level->prices = {10.0, 20.0};
    std::vector<std::shared_ptr<PriceVolumeData>> levels = {level};
    out = {marker};
    generatorForwardDividData(levels, events, out);
    EXPECT_EQ(out, (FeedraBaseList{marker, level}));
    EXPECT_EQ(level->prices, (std::vector<double>{9.5, 19.5}));
    out = {marker};
    generatorBackwardDividData(levels, events, out);
    EXPECT_EQ(out, (FeedraBaseList{marker, level}));
    EXPECT_EQ(level->prices, (std::vector<double>{9.5, 19.5}));  // before the event: unchanged
    out = {marker};
    generatorRatioForwardDividData(levels, events, out);
    EXPECT_EQ(out, (FeedraBaseList{level}));
    EXPECT_EQ(level->prices, (std::vector<double>{4.75, 9.75}));
    out = {marker};
    generatorRatioBackwardDividData(levels, events, out);
    EXPECT_EQ(out, (FeedraBaseList{level}));
    EXPECT_EQ(level->prices, (std::vector<double>{4.75, 9.75}));  // no event up to it
}

TEST(DividAdjust, EventPositions) {
    DividDataList events = {cashEvent(100, 0.1), cashEvent(200, 0.1), cashEvent(200, 0.1),
                            cashEvent(300, 0.1)};
    struct Case {
        int64 t;
        int start, end;
    };
    for (const Case& c : {Case{50, 0, 0}, Case{100, 0, 1}, Case{150, 1, 1}, Case{200, 1, 3},
                          Case{300, 3, 4}, Case{301, 4, 4}}) {
        EXPECT_EQ(findStartIndex(c.t, events), c.start) << c.t;
        EXPECT_EQ(findEndIndex(c.t, events), c.end) << c.t;
    }
    EXPECT_EQ(findStartIndex(100, DividDataList()), 0);
    EXPECT_EQ(findEndIndex(100, DividDataList()), 0);
}

// Events that cannot transform a price: d = a + 1 + s + g of 0 would divide
// by zero, factors never computed (0) would make the ratio modes divide by
// zero, and a bar before with no close gives no reference price.
TEST(DividAdjust, DegenerateEventsLeavePricesFinite) {
    const int64 t = kT0;
    auto zeroShares = std::make_shared<DividData>();
    zeroShares->time = t + kDay;
    zeroShares->allotRatio = -1.0;  // d = 0
    for (DividType type : {DividType::Forward, DividType::Backward}) {
        std::vector<KLineData> bars = {bar(t, 10.0), bar(t + 2 * kDay, 9.0)};
        generatorDividData(bars, {zeroShares}, type);
        EXPECT_DOUBLE_EQ(bars[0].closePrice, 10.0);
        EXPECT_DOUBLE_EQ(bars[1].closePrice, 9.0);
    }

    // Factors left at 0 (never computed): ratio forward changes nothing.
    std::vector<KLineData> bars = {bar(t, 10.0), bar(t + 2 * kDay, 9.0)};
    DividDataList unset = {cashEvent(t + kDay, 0.5)};
    KLineData before;
    generatorDividRatio(bars, unset, before, false);
    generatorRatioForwardDividData(bars, unset);
    EXPECT_DOUBLE_EQ(bars[0].closePrice, 10.0);
    EXPECT_DOUBLE_EQ(bars[1].closePrice, 9.0);
    auto level = std::make_shared<PriceVolumeData>();
    level->time = t;
    level->prices = {10.0};
    FeedraBaseList out;
    generatorRatioForwardDividData(std::vector<std::shared_ptr<PriceVolumeData>>{level}, unset, out);
    EXPECT_EQ(level->prices, std::vector<double>{10.0});

    // Recomputing from no reference price (close 0), from a dividend that
    // swallows the price, or through d = 0 keeps the event's factor.
    struct Case {
        const char* name;
        double priorClose;
        std::shared_ptr<DividData> event;
    };
    auto swallow = cashEvent(t, 10.0);
    auto zero2 = std::make_shared<DividData>(*zeroShares);
    zero2->time = t;
    for (const Case& c : {Case{"no prior close", 0.0, cashEvent(t, 0.5)},
                          Case{"dividend equals price", 10.0, swallow},
                          Case{"no shares left", 10.0, zero2}}) {
        c.event->adjustFactor = 1.25;
        std::vector<KLineData> one = {bar(t, 10.0)};
        KLineData prior = bar(t - kDay, c.priorClose);
        generatorDividRatio(one, {c.event}, prior, true);
        EXPECT_DOUBLE_EQ(c.event->adjustFactor, 1.25) << c.name;
        EXPECT_DOUBLE_EQ(one[0].cumulativeAdjustFactor, 1.25) << c.name;
    }
    // The shared form with an empty bar before counts as close 0.
    auto ev = cashEvent(t, 0.5);
    ev->adjustFactor = 1.25;
    FeedraBaseList records = {std::make_shared<KLineData>(bar(t, 10.0))};
    generatorDividRatio(records, {ev}, std::shared_ptr<KLineData>(), true);
    EXPECT_DOUBLE_EQ(ev->adjustFactor, 1.25);
}

}  // namespace
