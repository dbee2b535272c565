// Market statistics records: defaults, copies, moves and the base change rule.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "feedra/statsdata.h"
#include "testing/fieldprobe.h"

// Probes of the field types that the shared probes do not change by
// themselves (lists of texts and of rows, groups of texts); the probes made
// below find them.
namespace feedra_testing {

template <class T, class Edit>
bool changeList(std::vector<T>& v, Change c, Edit edit) {
    if (c == Change::Bump) {
        v.push_back(T());
        return true;
    }
    if (c == Change::SameLength && !v.empty()) {
        edit(v.front());
        return true;
    }
    return false;
}
bool change(std::vector<std::string>& v, Change c) {
    return changeList(v, c, [](std::string& s) { s += "x"; });
}
bool change(std::vector<std::vector<double>>& v, Change c) {
    return changeList(v, c, [](std::vector<double>& row) { row.push_back(1.5); });
}
bool change(feedra::SectorGroups& v, Change c) {
    if (c == Change::Bump) {
        v["bump" + std::to_string(v.size())];
        return true;
    }
    if (c == Change::SameLength && !v.empty()) {
        v.begin()->second.insert("changed");
        return true;
    }
    return false;
}
void fillValue(feedra::SectorGroups& v, int seed) {
    v.clear();
    v["k" + std::to_string(seed)] = {"a", "b"};
    v["l" + std::to_string(seed)] = {};
}

}  // namespace feedra_testing

using namespace feedra;
using namespace feedra_testing;

// Records held in vectors are moved, not copied, when the vector grows.
static_assert(movesWithoutThrowing<FullSectorInfo>(), "FullSectorInfo moves without throwing");
static_assert(movesWithoutThrowing<SectorChangeHistory>(), "SectorChangeHistory moves without throwing");
static_assert(movesWithoutThrowing<HighLowLimitStat>(), "HighLowLimitStat moves without throwing");
static_assert(movesWithoutThrowing<LiangRongTradeInfo>(), "LiangRongTradeInfo moves without throwing");
static_assert(movesWithoutThrowing<MainContract>(), "MainContract moves without throwing");
static_assert(movesWithoutThrowing<WarehouseReceipt>(), "WarehouseReceipt moves without throwing");
static_assert(movesWithoutThrowing<SgtHgtMoneyFlowInfoData>(), "SgtHgtMoneyFlowInfoData moves without throwing");
static_assert(movesWithoutThrowing<SgtHgtOwnShareStatistic>(), "SgtHgtOwnShareStatistic moves without throwing");
static_assert(movesWithoutThrowing<SgtHgtOwnSharesDetail>(), "SgtHgtOwnSharesDetail moves without throwing");

namespace {

const Rule I = Rule::Ignored;

bool takenByMove(const std::string& type) { return type != "int64" && type != "int32" && type != "double"; }

// Moving (constructor, then assignment) hands every field on. The source
// keeps time and numbers; its texts and containers are left empty when
// `takes`, unchanged otherwise (records whose moves copy).
template <class R>
void expectMoves(const std::string& record, const std::vector<FieldProbe<R>>& probes, bool takes) {
    SCOPED_TRACE(record);
    R source;
    fillAll(source, probes);
    source.time = 9;
    const R original(source);

    R moved(std::move(source));
    R assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.time, 9);
    EXPECT_EQ(source.time, 9);
    EXPECT_EQ(moved.time, 9);
    for (const auto& p : probes) {
        EXPECT_EQ(p.number(assigned), p.number(original)) << p.name;
        double left = takes && takenByMove(p.type) ? 0.0 : p.number(original);
        EXPECT_EQ(p.number(source), left) << p.name;
        EXPECT_EQ(p.number(moved), left) << p.name;
    }

    // Assignment to itself changes nothing.
    R& alias = assigned;
    assigned = alias;
    assigned = std::move(alias);
    for (const auto& p : probes) EXPECT_EQ(p.number(assigned), p.number(original)) << p.name << " self";
}

}  // namespace

TEST(StatsData, Defaults) {
    expectDefaults("FullSectorInfo", FEEDRA_PROBES(FullSectorInfo, FEEDRA_FULLSECTORINFO_FIELDS), 3);
    expectDefaults("SectorChangeHistory", FEEDRA_PROBES(SectorChangeHistory, FEEDRA_SECTORCHANGEHISTORY_FIELDS), 2);
    expectDefaults("SectorIndex", FEEDRA_PROBES(SectorIndex, FEEDRA_SECTORINDEX_FIELDS), 3);
    expectDefaults("HighLowLimitStat", FEEDRA_PROBES(HighLowLimitStat, FEEDRA_HIGHLOWLIMITSTAT_FIELDS), 4);
    expectDefaults("LiangRongTradeInfo", FEEDRA_PROBES(LiangRongTradeInfo, FEEDRA_LIANGRONGTRADEINFO_FIELDS), 8);
    expectDefaults("MainContract", FEEDRA_PROBES(MainContract, FEEDRA_MAINCONTRACT_FIELDS), 1);
    expectDefaults("WarehouseReceipt", FEEDRA_PROBES(WarehouseReceipt, FEEDRA_WAREHOUSERECEIPT_FIELDS), 2);
    expectDefaults("SgtHgtMoneyFlowInfoData",
                   FEEDRA_PROBES(SgtHgtMoneyFlowInfoData, FEEDRA_SGTHGTMONEYFLOWINFODATA_FIELDS), 16);
    expectDefaults("SgtHgtOwnShareStatistic",
                   FEEDRA_PROBES(SgtHgtOwnShareStatistic, FEEDRA_SGTHGTOWNSHARESTATISTIC_FIELDS), 4);
    expectDefaults("SgtHgtOwnSharesDetail",
                   FEEDRA_PROBES(SgtHgtOwnSharesDetail, FEEDRA_SGTHGTOWNSHARESDETAIL_FIELDS), 5);
}

TEST(StatsData, MovesTakeTextsAndContainers) {
    expectMoves("FullSectorInfo", FEEDRA_PROBES(FullSectorInfo, FEEDRA_FULLSECTORINFO_FIELDS), true);
    expectMoves("SectorChangeHistory", FEEDRA_PROBES(SectorChangeHistory, FEEDRA_SECTORCHANGEHISTORY_FIELDS), true);
    expectMoves("MainContract", FEEDRA_PROBES(MainContract, FEEDRA_MAINCONTRACT_FIELDS), true);
    expectMoves("WarehouseReceipt", FEEDRA_PROBES(WarehouseReceipt, FEEDRA_WAREHOUSERECEIPT_FIELDS), true);
    expectMoves("SgtHgtOwnSharesDetail", FEEDRA_PROBES(SgtHgtOwnSharesDetail, FEEDRA_SGTHGTOWNSHARESDETAIL_FIELDS),
                true);
    // Numbers only: moving copies.
    expectMoves("HighLowLimitStat", FEEDRA_PROBES(HighLowLimitStat, FEEDRA_HIGHLOWLIMITSTAT_FIELDS), true);
    expectMoves("LiangRongTradeInfo", FEEDRA_PROBES(LiangRongTradeInfo, FEEDRA_LIANGRONGTRADEINFO_FIELDS), true);
    expectMoves("SgtHgtMoneyFlowInfoData",
                FEEDRA_PROBES(SgtHgtMoneyFlowInfoData, FEEDRA_SGTHGTMONEYFLOWINFODATA_FIELDS), true);
    expectMoves("SgtHgtOwnShareStatistic",
                FEEDRA_PROBES(SgtHgtOwnShareStatistic, FEEDRA_SGTHGTOWNSHARESTATISTIC_FIELDS), true);
    // SectorIndex has no move: moving copies and leaves the source as it was.
    expectMoves("SectorIndex", FEEDRA_PROBES(SectorIndex, FEEDRA_SECTORINDEX_FIELDS), false);
}

TEST(StatsData, CopiesAreDeep) {
    FullSectorInfo sector;
    sector.codes = {"A.X"};
    sector.valueV = {{1.0, 2.0}};
    FullSectorInfo copy(sector);
    copy.codes.clear();
    copy.valueV[0].push_back(3.0);
    EXPECT_EQ(sector.codes.size(), 1u);
    EXPECT_EQ(sector.valueV[0].size(), 2u);

    SectorChangeHistory history;
    history.value0["K"] = {"1"};
    SectorChangeHistory assigned;
    assigned = history;
    assigned.value0["K"].insert("2");
    EXPECT_EQ(history.value0["K"], (std::set<std::string>{"1"}));
}

TEST(StatsData, SectorGroupsAreSortedAndFreeOfDuplicates) {
    SectorChangeHistory history;
    for (const char* s : {"B", "A", "B"}) history.value0["K"].insert(s);
    EXPECT_EQ(history.value0["K"], (std::set<std::string>{"A", "B"}));
    EXPECT_EQ(*history.value0["K"].begin(), "A");
}

// None of these records overrides change detection: only the time counts.
TEST(StatsData, BaseRuleComparesOnlyTime) {
    auto full = FEEDRA_PROBES(FullSectorInfo, FEEDRA_FULLSECTORINFO_FIELDS);
    expectChangeRules("FullSectorInfo", full, allFields(full, I));
    auto history = FEEDRA_PROBES(SectorChangeHistory, FEEDRA_SECTORCHANGEHISTORY_FIELDS);
    expectChangeRules("SectorChangeHistory", history, allFields(history, I));
    auto index = FEEDRA_PROBES(SectorIndex, FEEDRA_SECTORINDEX_FIELDS);
    expectChangeRules("SectorIndex", index, allFields(index, I));
    auto limit = FEEDRA_PROBES(HighLowLimitStat, FEEDRA_HIGHLOWLIMITSTAT_FIELDS);
    expectChangeRules("HighLowLimitStat", limit, allFields(limit, I));
    auto margin = FEEDRA_PROBES(LiangRongTradeInfo, FEEDRA_LIANGRONGTRADEINFO_FIELDS);
    expectChangeRules("LiangRongTradeInfo", margin, allFields(margin, I));
    auto mainContract = FEEDRA_PROBES(MainContract, FEEDRA_MAINCONTRACT_FIELDS);
    expectChangeRules("MainContract", mainContract, allFields(mainContract, I));
    auto receipt = FEEDRA_PROBES(WarehouseReceipt, FEEDRA_WAREHOUSERECEIPT_FIELDS);
    expectChangeRules("WarehouseReceipt", receipt, allFields(receipt, I));
    auto flow = FEEDRA_PROBES(SgtHgtMoneyFlowInfoData, FEEDRA_SGTHGTMONEYFLOWINFODATA_FIELDS);
    expectChangeRules("SgtHgtMoneyFlowInfoData", flow, allFields(flow, I));
    auto statistic = FEEDRA_PROBES(SgtHgtOwnShareStatistic, FEEDRA_SGTHGTOWNSHARESTATISTIC_FIELDS);
    expectChangeRules("SgtHgtOwnShareStatistic", statistic, allFields(statistic, I));
    auto detail = FEEDRA_PROBES(SgtHgtOwnSharesDetail, FEEDRA_SGTHGTOWNSHARESDETAIL_FIELDS);
    expectChangeRules("SgtHgtOwnSharesDetail", detail, allFields(detail, I));

    HighLowLimitStat a;
    EXPECT_FALSE(a.notEqual(nullptr));
    EXPECT_EQ(a.getVol(), 0);
}

// The money flow members are named after their keys but ordered otherwise.
TEST(StatsData, MoneyFlowMemberOrder) {
    auto probes = FEEDRA_PROBES(SgtHgtMoneyFlowInfoData, FEEDRA_SGTHGTMONEYFLOWINFODATA_FIELDS);
    std::string keys;
    for (const auto& p : probes) {
        keys += p.key;
        std::string expected = "value" + p.key;
        expected[5] = static_cast<char>(std::toupper(static_cast<unsigned char>(expected[5])));
        EXPECT_EQ(p.name, expected);
    }
    EXPECT_EQ(keys, "012389ab4567cdef");
    SgtHgtMoneyFlowInfoData r;
    const char* base = reinterpret_cast<const char*>(&r.value0);
    EXPECT_EQ(reinterpret_cast<const char*>(&r.value8) - base, static_cast<long>(4 * sizeof(int64)));
    EXPECT_EQ(reinterpret_cast<const char*>(&r.value4) - base, static_cast<long>(8 * sizeof(int64)));
}
