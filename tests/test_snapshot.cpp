// Snapshot records: defaults, copies, change detection and counting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "feedra/snapshot.h"
#include "testing/fieldprobe.h"

using namespace feedra;
using feedra_testing::countOf;

namespace {

// Gives every field of a snapshot record a distinct non-zero value, through the
// field list, so that a field the copy members miss shows up.
template <typename R>
void fillDistinct(R& r, int64 seed);

#define FILL_FIELD(type, name, key, rule) r.name = static_cast<type>(++seed);
#define FILL_LEVELS(type, name, count, key, rule, n) \
    for (int i = 0; i < (count); ++i) r.name[i] = static_cast<type>(++seed);
#define FILL_LOCAL(type, name) r.name = static_cast<type>(++seed);
template <>
void fillDistinct(FeedraAllData& r, int64 seed) {
    r.time = ++seed;
    FEEDRA_ALL_DATA_FIELDS(FILL_FIELD, FILL_LEVELS, FILL_LOCAL)
}
template <>
void fillDistinct(FeedraDepthData& r, int64 seed) {
    r.time = ++seed;
    FEEDRA_DEPTH_DATA_FIELDS(FILL_FIELD, FILL_LEVELS, FILL_LOCAL)
}
#undef FILL_FIELD
#undef FILL_LEVELS
#undef FILL_LOCAL

// Every field of two records equal (exactly), listing the ones that are not.
#define SAME_FIELD(type, name, key, rule) \
    if (a.name != b.name) bad += #name " ";
#define SAME_LEVELS(type, name, count, key, rule, n) \
    for (int i = 0; i < (count); ++i)                \
        if (a.name[i] != b.name[i]) bad += #name "[" + std::to_string(i) + "] ";
#define SAME_LOCAL(type, name) SAME_FIELD(type, name, , )
std::string differingFields(const FeedraAllData& a, const FeedraAllData& b) {
    std::string bad = a.time == b.time ? "" : "time ";
    FEEDRA_ALL_DATA_FIELDS(SAME_FIELD, SAME_LEVELS, SAME_LOCAL)
    return bad;
}
std::string differingFields(const FeedraDepthData& a, const FeedraDepthData& b) {
    std::string bad = a.time == b.time ? "" : "time ";
    FEEDRA_DEPTH_DATA_FIELDS(SAME_FIELD, SAME_LEVELS, SAME_LOCAL)
    return bad;
}
#undef SAME_FIELD
#undef SAME_LEVELS
#undef SAME_LOCAL

template <typename R>
struct ChangeCase {
    const char* what;
    std::function<void(R&)> change;
    bool changed;
};

// Each case changes one field of a copy of a filled record; notEqual must
// answer as the case says, in both directions.
template <typename R>
void checkChanges(const std::vector<ChangeCase<R>>& cases) {
    auto base = std::make_shared<R>();
    fillDistinct(*base, 1000);
    EXPECT_FALSE(base->notEqual(std::make_shared<R>(*base)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto other = std::make_shared<R>(*base);
        c.change(*other);
        EXPECT_EQ(base->notEqual(other), c.changed);
        EXPECT_EQ(other->notEqual(base), c.changed);
    }
}

}  // namespace

TEST(FeedraAllData, DefaultsAreZero) {
    FeedraAllDataEx1 r;  // the variant's own storage too
    FeedraAllData zero;
    zero.time = 0;
    EXPECT_EQ(differingFields(r, zero), "");
    EXPECT_EQ(r.time, 0);
    EXPECT_EQ(r.lastPrice, 0.0);
    EXPECT_EQ(r.askVolumes[4], 0);
    EXPECT_EQ(r.extraTail6, 0);
    EXPECT_EQ(r.adjustedTime, 0);
    for (int64 v : r.extraValues) EXPECT_EQ(v, 0);
    EXPECT_EQ(r.extraValue3, 0);

    FeedraDepthDataEx d;
    FeedraDepthData dzero;
    EXPECT_EQ(differingFields(d, dzero), "");
    for (int64 v : d.extraValues) EXPECT_EQ(v, 0);
    EXPECT_EQ(d.extraInt3, 0);
}

TEST(FeedraAllData, CopiesEveryField) {
    FeedraAllDataEx a;
    fillDistinct<FeedraAllData>(a, 0);
    for (int i = 0; i < 23; ++i) a.extraValues[i] = 500 + i;
    a.extraInt1 = 1;
    a.extraInt2 = 2;
    a.extraInt3 = 3;

    FeedraAllDataEx copy(a);
    EXPECT_EQ(differingFields(copy, a), "");
    for (int i = 0; i < 23; ++i) EXPECT_EQ(copy.extraValues[i], 500 + i);
    EXPECT_EQ(copy.extraInt3, 3);

    FeedraAllData assigned;
    assigned = a;  // the base part only
    EXPECT_EQ(differingFields(assigned, a), "");
}

TEST(FeedraDepthData, CopiesEveryField) {
    FeedraDepthDataEx1 a;
    fillDistinct<FeedraDepthData>(a, 0);
    for (int i = 0; i < 28; ++i) a.extraValues[i] = 700 + i;
    a.extraInt1 = 1;
    a.extraInt2 = 2;
    a.extraValue1 = 11;
    a.extraValue2 = 12;
    a.extraValue3 = 13;

    FeedraDepthDataEx1 b;
    b = a;
    EXPECT_EQ(differingFields(b, a), "");
    for (int i = 0; i < 28; ++i) EXPECT_EQ(b.extraValues[i], 700 + i);
    EXPECT_EQ(b.extraInt2, 2);
    EXPECT_EQ(b.extraValue1, 11);
    EXPECT_EQ(b.extraValue3, 13);

    FeedraDepthData copy(a);
    EXPECT_EQ(differingFields(copy, a), "");
}

TEST(FeedraAllData, NotEqualTable) {
    const double nan = std::nan("");
    checkChanges<FeedraAllData>({
        {"time", [](FeedraAllData& r) { r.time += 1; }, true},
        {"lastPrice by 0.000009", [](FeedraAllData& r) { r.lastPrice += 0.000009; }, false},
        {"lastPrice by 0.00002", [](FeedraAllData& r) { r.lastPrice += 0.00002; }, true},
        {"lastPrice NaN", [nan](FeedraAllData& r) { r.lastPrice = nan; }, true},
        {"openPrice", [](FeedraAllData& r) { r.openPrice += 0.001; }, true},
        {"highPrice", [](FeedraAllData& r) { r.highPrice += 0.001; }, true},
        {"lowPrice", [](FeedraAllData& r) { r.lowPrice += 0.001; }, true},
        {"lastClose", [](FeedraAllData& r) { r.lastClose += 0.001; }, true},
        {"amount", [](FeedraAllData& r) { r.amount += 0.001; }, true},
        {"value4", [](FeedraAllData& r) { r.value4 += 0.001; }, true},
        {"valueB", [](FeedraAllData& r) { r.valueB += 0.001; }, true},
        {"value7", [](FeedraAllData& r) { r.value7 += 0.001; }, true},
        {"openInterest", [](FeedraAllData& r) { r.openInterest += 1; }, true},
        {"volume", [](FeedraAllData& r) { r.volume += 1; }, true},
        {"value5", [](FeedraAllData& r) { r.value5 += 1; }, true},
        {"askPrices level 5", [](FeedraAllData& r) { r.askPrices[4] += 0.00002; }, true},
        {"bidPrices level 1 by 0.000009", [](FeedraAllData& r) { r.bidPrices[0] += 0.000009; }, false},
        {"bidPrices level 3", [](FeedraAllData& r) { r.bidPrices[2] += 0.00002; }, true},
        {"askVolumes level 5", [](FeedraAllData& r) { r.askVolumes[4] += 1; }, true},
        {"bidVolumes level 1", [](FeedraAllData& r) { r.bidVolumes[0] += 1; }, true},
        {"valueV", [](FeedraAllData& r) { r.valueV += 1; }, false},
        {"valueP", [](FeedraAllData& r) { r.valueP += 1; }, false},
        {"valueH", [](FeedraAllData& r) { r.valueH += 1; }, false},
        {"valueJ", [](FeedraAllData& r) { r.valueJ += 1; }, false},
        {"valueL", [](FeedraAllData& r) { r.valueL += 1; }, false},
        {"valueK", [](FeedraAllData& r) { r.valueK += 1; }, false},
        {"valueM", [](FeedraAllData& r) { r.valueM += 1; }, false},
        {"valueQ", [](FeedraAllData& r) { r.valueQ += 1; }, false},
        {"adjustedTime", [](FeedraAllData& r) { r.adjustedTime += 1; }, false},
        {"extra fields", [](FeedraAllData& r) { r.extra1 += 1; r.extra3 += 1; r.extraTail6 += 1; }, false},
    });
}

TEST(FeedraDepthData, NotEqualTable) {
    checkChanges<FeedraDepthData>({
        {"time", [](FeedraDepthData& r) { r.time -= 1; }, true},
        {"lastPrice by 0.000009", [](FeedraDepthData& r) { r.lastPrice -= 0.000009; }, false},
        {"lastPrice by 0.00002", [](FeedraDepthData& r) { r.lastPrice -= 0.00002; }, true},
        {"lastClose", [](FeedraDepthData& r) { r.lastClose += 0.001; }, true},
        {"value7", [](FeedraDepthData& r) { r.value7 += 0.001; }, true},
        {"openInterest", [](FeedraDepthData& r) { r.openInterest += 1; }, true},
        {"value5", [](FeedraDepthData& r) { r.value5 += 1; }, true},
        {"volume", [](FeedraDepthData& r) { r.volume += 1; }, true},
        {"askPrices level 5", [](FeedraDepthData& r) { r.askPrices[4] += 0.001; }, true},
        {"bidVolumes level 5", [](FeedraDepthData& r) { r.bidVolumes[4] += 1; }, true},
        {"askPrices level 7", [](FeedraDepthData& r) { r.askPrices[6] += 1; }, false},
        {"levels 6 to 10 of all four arrays",
         [](FeedraDepthData& r) {
             for (int i = 5; i < 10; ++i) {
                 r.askPrices[i] += 1;
                 r.bidPrices[i] += 1;
                 r.askVolumes[i] += 1;
                 r.bidVolumes[i] += 1;
             }
         },
         false},
        {"valueV valueP valueH",
         [](FeedraDepthData& r) { r.valueV += 1; r.valueP += 1; r.valueH += 1; }, false},
        {"valueJ valueL valueK valueM valueQ",
         [](FeedraDepthData& r) { r.valueJ += 1; r.valueL += 1; r.valueK += 1; r.valueM += 1; r.valueQ += 1; },
         false},
        {"tail fields", [](FeedraDepthData& r) { r.extraTail1 += 1; r.extraTail6 += 1; }, false},
    });
}

TEST(SnapshotRecords, NotEqualAcrossTypes) {
    auto all = std::make_shared<FeedraAllData>();
    auto depth = std::make_shared<FeedraDepthData>();
    depth->time = 99;  // another time, yet another type never counts as changed
    EXPECT_FALSE(all->notEqual(depth));
    EXPECT_FALSE(depth->notEqual(all));
    EXPECT_FALSE(all->notEqual(nullptr));
    EXPECT_FALSE(depth->notEqual(nullptr));

    auto base = std::make_shared<FeedraBase>();
    base->time = 99;
    EXPECT_FALSE(all->notEqual(base));
    EXPECT_TRUE(base->notEqual(all));  // the base rule has no type check

    // The variants pass the test of their base type, in both directions.
    auto ex = std::make_shared<FeedraAllDataEx1>();
    ex->extraValues[0] = 5;  // not compared
    EXPECT_FALSE(all->notEqual(ex));
    ex->lastPrice = 1;
    EXPECT_TRUE(all->notEqual(ex));
    EXPECT_TRUE(ex->notEqual(all));
    auto dex = std::make_shared<FeedraDepthDataEx>();
    dex->time = 99;
    EXPECT_FALSE(depth->notEqual(dex));
    dex->volume = 1;
    EXPECT_TRUE(dex->notEqual(depth));
}

TEST(SnapshotRecords, GetVolIsTheVolume) {
    FeedraAllDataEx a;
    a.volume = 1234567890123LL;
    FeedraDepthData d;
    d.volume = -5;
    FeedraBase& ba = a;
    FeedraBase& bd = d;
    EXPECT_EQ(ba.getVol(), 1234567890123LL);
    EXPECT_EQ(bd.getVol(), -5);
}

TEST(FeedraInfo, EqualityTable) {
    struct Case {
        const char* what;
        void (*change)(FeedraInfo&);
        bool equal;
    };
    const Case cases[] = {
        {"header", [](FeedraInfo& r) { r.header[11] = 1; }, true},
        {"values[5]", [](FeedraInfo& r) { r.values[5] = 1; }, true},
        {"spare1", [](FeedraInfo& r) { r.spare1 = 1; }, true},
        {"values2[0], [2], [3]", [](FeedraInfo& r) { r.values2[0] = r.values2[2] = r.values2[3] = 1; }, true},
        {"spare2", [](FeedraInfo& r) { r.spare2 = 1; }, true},
        {"tailValues", [](FeedraInfo& r) { r.tailValues[0] = r.tailValues[10] = 1; }, true},
        {"values[0]", [](FeedraInfo& r) { r.values[0] = 1; }, false},
        {"values[4]", [](FeedraInfo& r) { r.values[4] = 1; }, false},
        {"values2[1]", [](FeedraInfo& r) { r.values2[1] = 1; }, false},
        {"levelArrays[0][0]", [](FeedraInfo& r) { r.levelArrays[0][0] = 1; }, false},
        {"levelArrays[2][3]", [](FeedraInfo& r) { r.levelArrays[2][3] = 1; }, false},
        {"levelArrays[3][4]", [](FeedraInfo& r) { r.levelArrays[3][4] = 1; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FeedraInfo a, b;
        c.change(b);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(b == a, c.equal);
        FeedraInfo copy(b);
        EXPECT_EQ(std::memcmp(copy.header, b.header, sizeof b.header), 0);
        EXPECT_EQ(std::memcmp(copy.values, b.values, sizeof b.values), 0);
        EXPECT_EQ(std::memcmp(copy.tailValues, b.tailValues, sizeof b.tailValues), 0);
        EXPECT_EQ(copy.spare1, b.spare1);
        EXPECT_EQ(copy.spare2, b.spare2);
        EXPECT_TRUE(copy == b);
    }
}

TEST(FeedraDepthInfo, EqualityTable) {
    struct Case {
        const char* what;
        void (*change)(FeedraDepthInfo&);
        bool equal;
    };
    const Case cases[] = {
        {"head", [](FeedraDepthInfo& r) { r.head[0] = 1; }, true},
        {"values[0]", [](FeedraDepthInfo& r) { r.values[0] = 1; }, true},
        {"values[6..8]", [](FeedraDepthInfo& r) { r.values[6] = r.values[7] = r.values[8] = 1; }, true},
        {"spares and tail", [](FeedraDepthInfo& r) { r.spare0 = r.spare1 = r.tail = 1; }, true},
        {"values[1]", [](FeedraDepthInfo& r) { r.values[1] = 1; }, false},
        {"values[5]", [](FeedraDepthInfo& r) { r.values[5] = 1; }, false},
        {"values[9]", [](FeedraDepthInfo& r) { r.values[9] = 1; }, false},
        {"levelArrays[1][9]", [](FeedraDepthInfo& r) { r.levelArrays[1][9] = 1; }, false},
        {"levelArrays[3][0]", [](FeedraDepthInfo& r) { r.levelArrays[3][0] = 1; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FeedraDepthInfo a, b;
        c.change(b);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(b == a, c.equal);
        FeedraDepthInfo copy(b);
        EXPECT_EQ(std::memcmp(copy.head, b.head, sizeof b.head), 0);
        EXPECT_EQ(std::memcmp(copy.values, b.values, sizeof b.values), 0);
        EXPECT_EQ(copy.spare0, b.spare0);
        EXPECT_EQ(copy.tail, b.tail);
    }
}

TEST(SnapshotCounting, NothingBeforeInit) {
    {
        FeedraAllData a;
        FeedraAllData copy(a);
        FeedraDepthDataEx d;
        FeedraInfo i;
        FeedraDepthInfo di(FeedraDepthInfo{});
    }
    EXPECT_TRUE(CQuoteObjStat::getCounter().empty());
}

TEST(SnapshotCounting, ConstructionsAndDestructionsBalance) {
    CQuoteObjStat::initObjStatic();
    {
        auto a = std::make_unique<FeedraAllData>();
        FeedraAllData copy(*a);  // a copy counts
        a.reset();
        EXPECT_EQ(countOf(101), std::make_pair(2, 1));
    }
    EXPECT_EQ(countOf(101), std::make_pair(2, 2));
    for (int id : {100, 102, 103, 104, 105}) EXPECT_EQ(countOf(id), std::make_pair(0, 0)) << id;

    // Variants are counted once, under their base record's id; moves count as copies.
    {
        FeedraAllDataEx ex;
        FeedraAllDataEx1 ex1;
        FeedraAllDataEx moved(std::move(ex));
        FeedraDepthDataEx dex;
        FeedraDepthDataEx1 dex1;
        FeedraDepthDataEx1 dcopy(dex1);
        dcopy = dex1;  // assignment makes no object
    }
    EXPECT_EQ(countOf(101), std::make_pair(5, 5));
    EXPECT_EQ(countOf(102), std::make_pair(3, 3));

    // The copies of the plain structures count, so the counts balance.
    {
        FeedraInfo info;
        FeedraInfo infoCopy(info);
        std::vector<FeedraDepthInfo> many(3);
        std::vector<FeedraDepthInfo> copies(many);
        EXPECT_EQ(countOf(104), std::make_pair(2, 0));
        EXPECT_EQ(countOf(105), std::make_pair(6, 0));
    }
    EXPECT_EQ(countOf(104), std::make_pair(2, 2));
    EXPECT_EQ(countOf(105), std::make_pair(6, 6));
}
