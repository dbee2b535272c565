// Column tables: the keys of every typed table, the generic table, the
// records that build none, left-out elements and their log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "feedra/bardata.h"
#include "feedra/level2data.h"
#include "feedra/snapshot.h"
#include "feedra/uismdata.h"
#include "testing/logcapture.h"

using namespace feedra;
using feedra_testing::LogCapture;

namespace {

// Builds records in memory, asks for columns by key strings, and checks the times and cells that
// come back. Most tests go through table(), which turns the keys into a request and runs
// feedraBaseToUISMData on an empty output; values() then reduces a column to plain doubles for
// comparison. Tests about existing content prepare the output themselves and call
// feedraBaseToUISMData or toUISMData on it. bar() and snapshot() give the fields read by
// single-value keys different numbers within a record, so a key that reads the wrong field shows
// up as a wrong cell. Each test makes its own records and outputs, so the tests can run in any
// order.
typedef std::vector<std::shared_ptr<FeedraBase>> Records;

// Column i of the result belongs to keys[i], so the order given here is the order the tests index
// by. Only the field name of each entry is set.
TSMRequest request(const std::vector<std::string>& keys) {
    TSMRequest r;
    for (const std::string& k : keys) {
        TSFieldInfo f;
        f.field = k;
        r.fields.push_back(f);
    }
    return r;
}

// The output starts empty, so the times and cells in the result come from this one call. Since the
// tables append, a test of existing content can't use this helper.
UISMData table(const Records& records, const std::vector<std::string>& keys) {
    UISMData out;
    feedraBaseToUISMData(records, request(keys), out);
    return out;
}

std::vector<double> values(const std::vector<FeedraField>& column) {
    std::vector<double> out;
    for (const FeedraField& c : column) {
        // A single-value cell has no level vector, so a level column passed here by mistake fails
        // instead of reading as zeros. EXPECT is needed because gtest's ASSERT macros return void
        // and this function returns a vector.
        EXPECT_EQ(c.levels, nullptr);
        out.push_back(c.value);
    }
    return out;
}

struct KeyCase {
    std::string key;
    double cell;  // the cell of the record; NAN-free by construction
};

// One record, every key of its table: each column holds the expected cell.
void expectKeys(const std::shared_ptr<FeedraBase>& record, const std::vector<KeyCase>& cases) {
    std::vector<std::string> keys;
    for (const KeyCase& c : cases) keys.push_back(c.key);
    // All keys go into one request, so this also checks that a key without cells keeps its own
    // empty column and doesn't shift the ones after it.
    UISMData out = table({record}, keys);
    ASSERT_EQ(out.first, std::vector<int64>{record->time});
    // The loop below indexes out.second by case, so a wrong column count has to end the function
    // here.
    ASSERT_EQ(out.second.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // NAN marks a key that must give an empty column. It compares unequal even to itself, so
        // it has to be caught with isnan before the equality check.
        if (std::isnan(cases[i].cell)) {
            EXPECT_TRUE(out.second[i].empty()) << "key " << cases[i].key;
        } else {
            EXPECT_EQ(values(out.second[i]), std::vector<double>{cases[i].cell}) << "key " << cases[i].key;
        }
    }
}

const double kNone = NAN;  // the key gives no cells

// Prices and volume move with the time, so rows can be told apart: bar(1), bar(2) and bar(3) close
// at 3, 4 and 5. The previous close, amount, open interest, factors and valueD are the same in
// every bar.
std::shared_ptr<KLineData> bar(int64 time) {
    auto b = std::make_shared<KLineData>();
    b->time = time;
    b->openPrice = 1.5 + time;
    b->highPrice = 2.5 + time;
    b->lowPrice = 0.5 + time;
    b->closePrice = 2.0 + time;
    b->lastClose = 1.25;
    b->volume = 1000 + time;
    b->amount = 12345.5;
    b->openInterest = 77;
    b->adjustFactor = 0.9;
    b->cumulativeAdjustFactor = 0.81;
    b->valueD = 3.75;
    return b;
}

// The caller must keep levels within the four price and volume arrays of S, as nothing here checks
// it. The tests pass 5 for the FeedraAllData types and 10 for the depth types.
template <typename S>
std::shared_ptr<S> snapshot(int levels) {
    auto s = std::make_shared<S>();
    s->time = 42;
    s->lastPrice = 10.5;
    s->volume = 900;
    s->valueV = 11;
    s->amount = 9450.25;
    s->openInterest = 12;
    s->value4 = 4.5;
    s->value5 = 5;
    s->value7 = 7.5;
    s->openPrice = 10.1;
    s->highPrice = 10.9;
    s->lowPrice = 9.9;
    s->valueB = 8.5;
    s->lastClose = 10.0;
    s->valueH = 13;
    for (int i = 0; i < levels; ++i) {
        s->bidPrices[i] = 10.4 - i;
        s->askPrices[i] = 10.6 + i;
        s->bidVolumes[i] = 100 + i;
        s->askVolumes[i] = 200 + i;
    }
    return s;
}

}  // namespace

// Keys match as a whole and by case: "03" gives the same close as "3", but "30" and "A" give
// nothing although "3", "0" and "a" are known.
TEST(UISMData, BarKeys) {
    expectKeys(bar(3), {{"0", 4.5},   {"1", 5.5},  {"2", 3.5},   {"3", 5.0},   {"4", 1.25},
                        {"5", 1003},  {"6", 12345.5}, {"7", 77}, {"a", 0.9},   {"b", 0.81},
                        {"03", 5.0},  {"00", 4.5}, {"01", 5.5},  {"02", 3.5},  {"06", 12345.5},
                        {"d", 3.75},  {"x", kNone}, {"A", kNone}, {"", kNone}, {"30", kNone}});
}

// An unknown key gets no filler cells, so its column is shorter than the list of times: here 0
// cells against 3 rows.
TEST(UISMData, BarSeriesCloseOpenAndUnknown) {
    UISMData out = table({bar(1), bar(2), bar(3)}, {"3", "00", "x"});
    EXPECT_EQ(out.first, (std::vector<int64>{1, 2, 3}));
    ASSERT_EQ(out.second.size(), 3u);
    EXPECT_EQ(values(out.second[0]), (std::vector<double>{3, 4, 5}));
    EXPECT_EQ(values(out.second[1]), (std::vector<double>{2.5, 3.5, 4.5}));
    EXPECT_TRUE(out.second[2].empty());
}

TEST(UISMData, BarsByValueKnowAllKeysBut4AndD) {
    std::vector<KLineData> bars{*bar(1), *bar(2)};
    UISMData out;
    out.second.resize(7);  // resized to the request
    out.second[1].push_back(FeedraField(99.0));  // an existing "4" cell stays
    // This overload takes the bars by value and reads its rows from the vector. The blank
    // KLineData it is called on adds no row, as the times 1 and 2 show.
    KLineData().toUISMData(request({"3", "4", "d", "5", "b", "06", "q"}), out, bars);
    EXPECT_EQ(out.first, (std::vector<int64>{1, 2}));
    ASSERT_EQ(out.second.size(), 7u);
    EXPECT_EQ(values(out.second[0]), (std::vector<double>{3, 4}));
    EXPECT_EQ(values(out.second[1]), (std::vector<double>{99}));
    EXPECT_TRUE(out.second[2].empty());
    EXPECT_EQ(values(out.second[3]), (std::vector<double>{1001, 1002}));
    EXPECT_EQ(values(out.second[4]), (std::vector<double>{0.81, 0.81}));
    EXPECT_EQ(values(out.second[5]), (std::vector<double>{12345.5, 12345.5}));
    EXPECT_TRUE(out.second[6].empty());
}

// The same key can mean another field than in a bar: "3" is the open interest here and the close
// there, "a" the low here and the adjust factor there. Keys "d" to "g" are missing from the list
// because their cells hold levels, which values() rejects.
TEST(UISMData, SnapshotKeys) {
    const std::vector<KeyCase> cases = {
        {"0", 10.5}, {"1", 900}, {"v", 11},  {"2", 9450.25}, {"3", 12},   {"4", 4.5},
        {"5", 5},    {"6", 7.5}, {"8", 10.1}, {"9", 10.9},    {"a", 9.9},  {"b", 8.5},
        {"c", 10.0}, {"h", 13},  {"7", kNone}, {"p", kNone},  {"00", kNone}};
    expectKeys(snapshot<FeedraAllData>(5), cases);
    expectKeys(snapshot<FeedraAllDataEx1>(5), cases);  // a variant uses its base's table
    expectKeys(snapshot<FeedraDepthData>(10), cases);
    expectKeys(snapshot<FeedraDepthDataEx>(10), cases);
}

// A ten-level record is cut to its first five: bid volumes 100 to 109 come back as 100 to 104.
TEST(UISMData, SnapshotLevelCellsHoldFiveLevels) {
    Records five{snapshot<FeedraAllData>(5), snapshot<FeedraAllData>(5)};
    Records ten{snapshot<FeedraDepthData>(10)};
    for (const Records* records : {&five, &ten}) {
        UISMData out = table(*records, {"d", "e", "f", "g"});
        ASSERT_EQ(out.second.size(), 4u);
        const std::vector<std::vector<double>> expected = {
            {10.4, 9.4, 8.4, 7.4, 6.4}, {100, 101, 102, 103, 104},
            {10.6, 11.6, 12.6, 13.6, 14.6}, {200, 201, 202, 203, 204}};
        for (size_t c = 0; c < 4; ++c) {
            ASSERT_EQ(out.second[c].size(), records->size());
            for (const FeedraField& cell : out.second[c]) {
                // The numbers of a level cell are in its vector; the single value stays 0.0.
                EXPECT_EQ(cell.value, 0.0);
                ASSERT_NE(cell.levels, nullptr);
                EXPECT_EQ(*cell.levels, expected[c]) << "column " << c;
            }
        }
    }
}

TEST(UISMData, SmallRecordKeys) {
    auto bs = std::make_shared<BuySellData>();
    bs->value0 = 10;
    bs->value1 = 20;
    // The keys run crosswise to the member names: "0" reads value1 and "1" reads value0.
    expectKeys(bs, {{"0", 20}, {"1", 10}, {"2", kNone}});

    auto rt = std::make_shared<RealTimeData>();
    rt->value0 = 1.5;
    rt->value1 = 7;
    expectKeys(rt, {{"0", 1.5}, {"1", 7}, {"2", kNone}});

    auto pf = std::make_shared<PortfolioData>();
    pf->value0 = 0.5;
    pf->value1 = 1.5;
    pf->value2 = 2.5;
    pf->value3 = 3.5;
    pf->value4 = 4;
    pf->value5 = 5;
    pf->value6 = 6.5;
    expectKeys(pf, {{"0", 0.5}, {"1", 1.5}, {"2", 2.5}, {"3", 3.5}, {"4", 4}, {"5", 5},
                    {"6", 6.5}, {"7", kNone}});
}

// Key "n" is a whole-number division by 1000 that drops the fraction towards zero, so -2999 gives
// -2 and 999 gives 0. Key "d" keeps the fraction, as in 2999 to 2.999, and "t" isn't scaled.
TEST(UISMData, FinancialThousandths) {
    struct Case { int32 valueN; double valueD; double n, d; } cases[] = {
        {2999, 2999, 2, 2.999}, {-2999, -2999, -2, -2.999}, {999, 0.5, 0, 0.0005}, {-1000, 0, -1, 0}};
    for (const Case& c : cases) {
        auto f = std::make_shared<FinancialData>();
        f->valueT = 3;
        f->valueN = c.valueN;
        f->valueD = c.valueD;
        expectKeys(f, {{"t", 3}, {"n", c.n}, {"d", c.d}, {"T", kNone}});
    }
}

TEST(UISMData, GenericTableForRecordsWithoutKeys) {
    Records records;
    for (int i = 0; i < 5; ++i) {
        auto p = std::make_shared<PriceVolumeData>();
        p->time = 10 * i;
        p->prices = {1.0, 2.0};
        records.push_back(p);
    }
    records.insert(records.begin() + 2, nullptr);  // left out
    // The generic table ignores the key text and the record's prices: each record that isn't null
    // adds its time and one 0.0 to every column. Six elements with one null give five rows.
    UISMData out = table(records, {"0", "anything"});
    EXPECT_EQ(out.first, (std::vector<int64>{0, 10, 20, 30, 40}));
    ASSERT_EQ(out.second.size(), 2u);
    for (const auto& column : out.second) EXPECT_EQ(values(column), std::vector<double>(5, 0.0));
}

// Unlike the generic table, these records don't even add their times; the requested columns exist
// but stay empty.
TEST(UISMData, RecordsWithoutTable) {
    auto order = std::make_shared<OrderData>();
    order->time = 1;
    Records cases[] = {{std::make_shared<DividData>()}, {std::make_shared<TransactionData>()},
                       {order}, {std::make_shared<OrderDataEx>(), order}};
    for (const Records& records : cases) {
        UISMData out = table(records, {"0", "1"});
        EXPECT_TRUE(out.first.empty());
        ASSERT_EQ(out.second.size(), 2u);
        EXPECT_TRUE(out.second[0].empty());
        EXPECT_TRUE(out.second[1].empty());
    }
}

TEST(UISMData, FirstRecordChoosesTheTable) {
    auto snap = snapshot<FeedraAllData>(5);
    UISMData out = table({bar(7), snap}, {"0"});
    // The snapshot's time 42 must be missing: a record that doesn't fit the table chosen by the
    // first one is left out. The bar's open is 1.5 + 7 = 8.5.
    EXPECT_EQ(out.first, std::vector<int64>{7});
    EXPECT_EQ(values(out.second[0]), std::vector<double>{8.5});

    // Empty vector, or an empty first element: only the columns are sized.
    for (const Records& records : {Records{}, Records{nullptr, bar(1)}}) {
        UISMData sized;
        // Five columns against two keys: the surplus ones at the end are dropped, while column 0
        // survives with its cell.
        sized.second.resize(5);
        sized.second[0].push_back(FeedraField(1.0));
        feedraBaseToUISMData(records, request({"0", "1"}), sized);
        EXPECT_TRUE(sized.first.empty());
        ASSERT_EQ(sized.second.size(), 2u);
        EXPECT_EQ(values(sized.second[0]), std::vector<double>{1.0});  // kept
        EXPECT_TRUE(sized.second[1].empty());
    }
}

// Times and cells are appended and nothing is cleared, so a caller that reuses an output for a new
// query has to empty it first.
TEST(UISMData, TablesExtendTheirOutput) {
    UISMData out;
    feedraBaseToUISMData({bar(1)}, request({"3"}), out);
    feedraBaseToUISMData({bar(2), bar(3)}, request({"3"}), out);
    EXPECT_EQ(out.first, (std::vector<int64>{1, 2, 3}));
    EXPECT_EQ(values(out.second[0]), (std::vector<double>{3, 4, 5}));
}

TEST(UISMData, GenericTableExtendsEveryColumn) {
    // A bar table of three rows, extended by two records of the generic
    // table: five rows, the bars' cells kept and two 0.0 cells after them.
    UISMData out;
    feedraBaseToUISMData({bar(1), bar(2), bar(3)}, request({"3", "x"}), out);
    Records points;
    for (int64 t : {4, 5}) {
        auto p = std::make_shared<PriceVolumeData>();
        p->time = t;
        points.push_back(p);
    }
    feedraBaseToUISMData(points, request({"3", "x"}), out);
    EXPECT_EQ(out.first, (std::vector<int64>{1, 2, 3, 4, 5}));
    ASSERT_EQ(out.second.size(), 2u);
    EXPECT_EQ(values(out.second[0]), (std::vector<double>{3, 4, 5, 0, 0}));
    // The bar table left "x" empty, so the generic table fills it up to the row count: three cells
    // for the bars and two for its own records. Adding only two would put them beside the wrong
    // times.
    EXPECT_EQ(values(out.second[1]), (std::vector<double>(5, 0.0)));

    // Called directly on unsized columns, it adds the requested ones.
    UISMData direct;
    points[0]->toUISMData(request({"0", "1"}), direct, points);
    ASSERT_EQ(direct.second.size(), 2u);
    EXPECT_EQ(values(direct.second[1]), (std::vector<double>(2, 0.0)));
}

TEST(UISMData, LeftOutElementsOfBuySellAndRealTimeAreLogged) {
    struct Case {
        std::shared_ptr<FeedraBase> first;
        std::string text;
    } cases[] = {{std::make_shared<BuySellData>(), "null data in buysell"},
                 {std::make_shared<RealTimeData>(), "null data in realtime"}};
    for (const Case& c : cases) {
        // A new capture per case keeps the lines of one record type out of the other's count.
        LogCapture capture;
        UISMData out = table({c.first, bar(5), nullptr}, {"0"});
        EXPECT_EQ(out.first.size(), 1u);
        EXPECT_EQ(out.second[0].size(), 1u);
        std::vector<feedra_testing::LogLine> lines = capture.lines();
        // One line for each left-out element: the bar of the wrong type and the null pointer both
        // give the same "null data" text.
        ASSERT_EQ(lines.size(), 2u) << c.text;
        for (const auto& line : lines) {
            EXPECT_EQ(line.message, c.text);
            EXPECT_EQ(line.levelName, "ERROR");
            EXPECT_NE(line.file.find("klinedatadef"), std::string::npos) << line.file;
            EXPECT_EQ(line.function, "toUISMData");
        }
    }
    // The other tables leave such elements out silently.
    LogCapture capture;
    UISMData out = table({bar(1), std::make_shared<BuySellData>(), nullptr}, {"0"});
    EXPECT_EQ(out.first.size(), 1u);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(UISMData, DirectCallWithUnsizedColumnsStaysInBounds) {
    // A host that skips feedraBaseToUISMData: the missing columns are added.
    UISMData out;
    Records records{bar(1)};
    // toUISMData has to add the columns itself here, since writing the cell of key "3" to index 1
    // of an empty vector would be out of bounds.
    records[0]->toUISMData(request({"0", "3"}), out, records);
    ASSERT_EQ(out.second.size(), 2u);
    EXPECT_EQ(values(out.second[1]), std::vector<double>{3.0});
}
