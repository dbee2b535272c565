// Merging one group of records into one record: bars (both series forms),
// buy/sell totals and price-level volumes, with hand-computed results.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "feedra/cycleconvertor.h"

namespace feedra {
struct CycleConvertorTestAccess {
    template <typename Series>
    static void push(const Series& in, uint64 from, uint64 to, int64 time, Series& out,
                     std::shared_ptr<TSMRequest>& request) {
        CycleConvertor::pushData(in, from, to, time, out, request);
    }
};
}  // namespace feedra

using namespace feedra;

namespace {

typedef std::vector<std::shared_ptr<FeedraBase>> Shared;
const int64 kT = 1704186000000LL;  // 2024-01-02 17:00 at UTC+8

KLineData bar(double o, double h, double l, double c, int64 v, double amount) {
    KLineData b;
    b.time = 1;
    b.openPrice = o;
    b.highPrice = h;
    b.lowPrice = l;
    b.closePrice = c;
    b.volume = v;
    b.amount = amount;
    b.valueD = c + 100;
    b.openInterest = v / 10 + 1000;
    b.lastClose = o - 1;
    // Fields a merge does not carry.
    b.adjustFactor = 0.5;
    b.cumulativeAdjustFactor = 0.25;
    b.valueC = 3;
    b.adjustedTime = 9;
    b.valueE = 4;
    b.valueF = 5;
    return b;
}

std::shared_ptr<PriceVolumeData> levels(std::vector<double> p, std::vector<int64> v1,
                                        std::vector<int64> v2) {
    auto r = std::make_shared<PriceVolumeData>();
    r->prices = std::move(p);
    r->values1 = std::move(v1);
    r->values2 = std::move(v2);
    return r;
}

std::shared_ptr<TSMRequest> requestOf(int32 type) {
    auto r = std::make_shared<TSMRequest>();
    r->meta.type = type;
    return r;
}

void expectOnlyMergedFields(const KLineData& m) {
    EXPECT_EQ(m.adjustFactor, 1.0);
    EXPECT_EQ(m.cumulativeAdjustFactor, 1.0);
    EXPECT_EQ(m.valueC, 0);
    EXPECT_EQ(m.adjustedTime, 0);
    EXPECT_EQ(m.valueE, 0);
    EXPECT_EQ(m.valueF, 0);
}

}  // namespace

TEST(BarMerge, BarsOfARange) {
    std::vector<KLineData> in = {bar(10, 11, 9, 10.5, 100, 1000), bar(10.5, 12.5, 10, 11, 200, 2200),
                                 bar(11, 11.5, 8.5, 9, 300, 2700), bar(9, 9.5, 8, 8.5, 400, 3400)};
    std::shared_ptr<TSMRequest> none;
    std::vector<KLineData> out;
    CycleConvertorTestAccess::push(in, 1, 3, kT, out, none);
    ASSERT_EQ(out.size(), 1u);
    const KLineData& m = out[0];
    EXPECT_EQ(m.time, kT);
    EXPECT_EQ(m.openPrice, 10.5);
    EXPECT_EQ(m.highPrice, 12.5);
    EXPECT_EQ(m.lowPrice, 8.5);
    EXPECT_EQ(m.closePrice, 9);
    EXPECT_EQ(m.volume, 500);
    EXPECT_EQ(m.amount, 4900);
    EXPECT_EQ(m.valueD, 109);
    EXPECT_EQ(m.openInterest, 1030);
    EXPECT_EQ(m.lastClose, 9.5);
    expectOnlyMergedFields(m);

    // A range of one bar is that bar, but for the time and the fields that
    // merges do not carry.
    out.clear();
    CycleConvertorTestAccess::push(in, 3, 4, kT, out, none);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].openPrice, 9);
    EXPECT_EQ(out[0].highPrice, 9.5);
    EXPECT_EQ(out[0].lowPrice, 8);
    EXPECT_EQ(out[0].closePrice, 8.5);
    EXPECT_EQ(out[0].volume, 400);
    EXPECT_EQ(out[0].openInterest, 1040);
    expectOnlyMergedFields(out[0]);
    // The input is not changed.
    EXPECT_EQ(in[3].adjustFactor, 0.5);
    EXPECT_EQ(in[3].time, 1);
}

TEST(BarMerge, ExtremesAndSums) {
    const double kMax = std::numeric_limits<double>::max();
    const int64 kBig = std::numeric_limits<int64>::max();
    struct Case {
        const char* what;
        std::vector<KLineData> in;
        double high, low;
        int64 volume;
    } cases[] = {
        {"negative highs", {bar(-5, -3, -6, -4, 1, 0), bar(-4, -2, -7, -5, 1, 0)}, -2, -7, 2},
        {"zero highs", {bar(0, 0, 0, 0, 1, 0), bar(0, 0, 0, 0, 1, 0)}, 0, 0, 2},
        {"largest doubles", {bar(1, kMax, kMax, 1, 1, 0), bar(1, -kMax, kMax, 1, 1, 0)}, kMax, kMax, 2},
        // A NaN never replaces an extreme.
        {"NaN", {bar(1, NAN, NAN, 1, 1, 0), bar(1, 3, 2, 1, 1, 0)}, 3, 2, 2},
        // Volumes held at the int64 limit instead of overflowing.
        {"volume overflow", {bar(1, 1, 1, 1, kBig, 0), bar(1, 1, 1, 1, kBig, 0)}, 1, 1, kBig},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<TSMRequest> none;
        std::vector<KLineData> out;
        CycleConvertorTestAccess::push(c.in, 0, c.in.size(), kT, out, none);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].highPrice, c.high);
        EXPECT_EQ(out[0].lowPrice, c.low);
        EXPECT_EQ(out[0].volume, c.volume);
    }
}

TEST(BarMerge, UnusableRangesAppendNothing) {
    std::vector<KLineData> in = {bar(1, 2, 0, 1, 1, 1), bar(1, 2, 0, 1, 1, 1)};
    Shared shared = {std::make_shared<KLineData>(in[0]), std::make_shared<KLineData>(in[1])};
    const std::vector<KLineData> empty;
    const Shared emptyShared;
    struct Case {
        const char* what;
        bool emptyInput;
        uint64 from, to;
    } cases[] = {
        {"empty input", true, 0, 1},   {"from at the end", false, 2, 2},
        {"to 0", false, 0, 0},         {"to past the end", false, 0, 3},
        {"to equal to from", false, 1, 1}, {"to below from", false, 1, 0},
        {"huge indices", false, ~0ULL, ~0ULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32 type : {0, 4002, 4003}) {
            auto request = requestOf(type);
            std::vector<KLineData> out;
            CycleConvertorTestAccess::push(c.emptyInput ? empty : in, c.from, c.to, kT, out, request);
            EXPECT_TRUE(out.empty());
            Shared sharedOut;
            CycleConvertorTestAccess::push(c.emptyInput ? emptyShared : shared, c.from, c.to, kT,
                                           sharedOut, request);
            EXPECT_TRUE(sharedOut.empty()) << type;
        }
    }
}

// Shared bars: the first and last records must be bars; others inside the
// range are left out. An empty request merges bars.
TEST(BarMerge, SharedBarsSkipOtherKinds) {
    auto b1 = std::make_shared<KLineData>(bar(10, 11, 9, 10.5, 100, 1000));
    auto b2 = std::make_shared<KLineData>(bar(10.5, 12, 8, 11, 200, 2000));
    auto other = std::make_shared<BuySellData>();
    other->value0 = 5;
    struct Case {
        const char* what;
        Shared in;
        size_t appended;
    } cases[] = {
        {"bars around other records", {b1, other, nullptr, b2}, 1},
        {"starts with a BuySellData", {other, b1, b2}, 0},
        {"ends with a BuySellData", {b1, b2, other}, 0},
        {"starts with an empty pointer", {nullptr, b1, b2}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto request : {requestOf(4001), std::shared_ptr<TSMRequest>()}) {
            Shared out;
            CycleConvertorTestAccess::push(c.in, 0, c.in.size(), kT, out, request);
            ASSERT_EQ(out.size(), c.appended);
            if (!c.appended) continue;
            auto* m = dynamic_cast<KLineData*>(out[0].get());
            ASSERT_NE(m, nullptr);
            EXPECT_NE(out[0], b1);  // a new record
            EXPECT_EQ(m->time, kT);
            EXPECT_EQ(m->openPrice, 10);
            EXPECT_EQ(m->highPrice, 12);
            EXPECT_EQ(m->lowPrice, 8);
            EXPECT_EQ(m->closePrice, 11);
            EXPECT_EQ(m->volume, 300);
            EXPECT_EQ(m->amount, 3000);
            expectOnlyMergedFields(*m);
        }
    }
}

TEST(BarMerge, BuySellSums) {
    auto bs = [](int64 a, int64 b) {
        auto r = std::make_shared<BuySellData>();
        r->value0 = a;
        r->value1 = b;
        r->value2 = 99;
        return r;
    };
    auto request = requestOf(4002);
    Shared in = {bs(1, 10), std::make_shared<KLineData>(), bs(2, 20), nullptr, bs(4, 40)};
    Shared out;
    CycleConvertorTestAccess::push(in, 0, in.size(), kT, out, request);
    CycleConvertorTestAccess::push(in, 1, 2, kT + 1, out, request);  // no BuySellData at all
    ASSERT_EQ(out.size(), 2u);
    auto* m = dynamic_cast<BuySellData*>(out[0].get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->time, kT);
    EXPECT_EQ(m->value0, 7);
    EXPECT_EQ(m->value1, 70);
    EXPECT_EQ(m->value2, 0);
    auto* z = dynamic_cast<BuySellData*>(out[1].get());
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->time, kT + 1);
    EXPECT_EQ(z->value0, 0);
    EXPECT_EQ(z->value1, 0);
}

TEST(BarMerge, PriceLevels) {
    struct Level {
        double price;
        int64 v1, v2;
    };
    struct Case {
        const char* what;
        Shared in;
        bool appended;
        std::vector<Level> want;
    } cases[] = {
        {"one record: lists as they stand",
         {levels({0, 10, 11}, {1, 2, 3}, {4, 5, 6})}, true, {{0, 1, 4}, {10, 2, 5}, {11, 3, 6}}},
        {"interleaved levels in price order",
         {levels({9.5, 10, 11}, {1, 2, 3}, {10, 20, 30}), levels({9, 10, 10.5, 12}, {4, 5, 6, 7}, {40, 50, 60, 70})},
         true, {{9, 4, 40}, {9.5, 1, 10}, {10, 7, 70}, {10.5, 6, 60}, {11, 3, 30}, {12, 7, 70}}},
        {"prices within one level",
         {levels({10.0}, {1}, {2}), levels({10.00000004}, {3}, {4})}, true, {{10.0, 4, 6}}},
        {"a zero level is dropped at the second record",
         {levels({0, 10}, {1, 2}, {3, 4}), levels({10}, {5}, {6})}, true, {{10, 7, 10}}},
        {"zero levels of the tails are dropped",
         {levels({10, 0}, {1, 2}, {3, 4}), levels({10}, {5}, {6}), levels({10, 0.000001, 12}, {1, 1, 1}, {1, 1, 1})},
         true, {{10, 7, 10}, {12, 1, 1}}},
        {"other kinds inside are skipped",
         {levels({10}, {1}, {2}), std::make_shared<KLineData>(), nullptr, levels({11}, {3}, {4})},
         true, {{10, 1, 2}, {11, 3, 4}}},
        {"unequal lists join their common levels",
         {levels({10, 11}, {1, 2}, {3}), levels({12, 13, 14}, {5, 6}, {7, 8, 9})},
         true, {{10, 1, 3}, {12, 5, 7}, {13, 6, 8}}},
        {"NaN prices are empty levels",
         {levels({NAN, 10}, {1, 2}, {3, 4}), levels({10, 1e300}, {5, 6}, {7, 8})},
         true, {{10, 7, 11}, {1e300, 6, 8}}},
        {"first record of another kind", {std::make_shared<KLineData>(), levels({10}, {1}, {2})}, false, {}},
    };
    auto request = requestOf(4003);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shared out;
        CycleConvertorTestAccess::push(c.in, 0, c.in.size(), kT, out, request);
        ASSERT_EQ(out.size(), c.appended ? 1u : 0u);
        if (!c.appended) continue;
        auto* m = dynamic_cast<PriceVolumeData*>(out[0].get());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->time, kT);
        ASSERT_EQ(m->prices.size(), c.want.size());
        ASSERT_EQ(m->values1.size(), c.want.size());
        ASSERT_EQ(m->values2.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(m->prices[i], c.want[i].price) << i;
            EXPECT_EQ(m->values1[i], c.want[i].v1) << i;
            EXPECT_EQ(m->values2[i], c.want[i].v2) << i;
        }
    }
    // The first record keeps its lists.
    auto first = levels({0, 10}, {1, 2}, {3, 4});
    Shared in = {first, levels({10}, {5}, {6})};
    Shared out;
    CycleConvertorTestAccess::push(in, 0, 2, kT, out, request);
    EXPECT_EQ(first->prices.size(), 2u);
    EXPECT_EQ(first->values1[1], 2);
}
