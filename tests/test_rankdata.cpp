// Ranking records: defaults, copies, moves, the base change rule and the
// member order of the ranking list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "feedra/rankdata.h"
#include "testing/fieldprobe.h"

// Holder items change by their count (the shared probes change an item by a
// field it does not have); the probes made below find this.
namespace feedra_testing {
// Bump lengthens the vector by one item, while SameLength alters value5 of the first item so that
// the count stays the same. False means that nothing was changed: the vector is empty under
// SameLength, or c is another change.
bool change(std::vector<feedra::FutureHolderItem>& v, Change c) {
    if (c == Change::Bump) {
        v.emplace_back();
        return true;
    }
    if (c == Change::SameLength && !v.empty()) {
        v.front().value5 += 1;
        return true;
    }
    return false;
}
}  // namespace feedra_testing

using namespace feedra;
using namespace feedra_testing;

// Records held in vectors are moved, not copied, when the vector grows.
static_assert(movesWithoutThrowing<FutureHolderItem>(), "FutureHolderItem moves without throwing");
// std::vector copies its elements on growth when their move constructor may throw and a copy is
// possible; for a rank that would copy whole item lists.
static_assert(movesWithoutThrowing<FutureHolderRank>(), "FutureHolderRank moves without throwing");
static_assert(movesWithoutThrowing<SgtHgtOwnSharesRank>(), "SgtHgtOwnSharesRank moves without throwing");
static_assert(movesWithoutThrowing<LongHuBang>(), "LongHuBang moves without throwing");

namespace {

const Rule I = Rule::Ignored;

FutureHolderItem holder(const std::string& name, int64 v5) {
    FutureHolderItem i;
    i.value4 = name;
    i.value5 = v5;
    // Negating v5 gives the two numbers different values from one argument: holder("x", 3) holds 3
    // and -3, so a swap of the fields in a move would show.
    i.value6 = -v5;
    return i;
}

}  // namespace

TEST(RankData, Defaults) {
    expectDefaults("FutureHolderItem", FEEDRA_PROBES(FutureHolderItem, FEEDRA_FUTUREHOLDERITEM_FIELDS), 3);
    expectDefaults("FutureHolderRank", FEEDRA_PROBES(FutureHolderRank, FEEDRA_FUTUREHOLDERRANK_FIELDS), 3);
    expectDefaults("SgtHgtOwnSharesRank", FEEDRA_PROBES(SgtHgtOwnSharesRank, FEEDRA_SGTHGTOWNSHARESRANK_FIELDS), 1);
    // 68 texts: eight with a single digit as key, and 2 sides of 5 rows by 6 columns, 8 + 60.
    expectDefaults("LongHuBang", FEEDRA_PROBES(LongHuBang, FEEDRA_LONGHUBANG_FIELDS), 68);
}

TEST(RankData, CopiesAreDeep) {
    FutureHolderRank rank;
    rank.time = 5;
    rank.value2 = {holder("a", 1), holder("b", 2)};
    FutureHolderRank copy(rank);
    copy.value2.clear();
    ASSERT_EQ(rank.value2.size(), 2u);
    EXPECT_EQ(rank.value2[1].value4, "b");

    SgtHgtOwnSharesRank shares;
    shares.valueA.resize(1);
    shares.valueA[0].value0 = "600000";
    SgtHgtOwnSharesRank assigned;
    assigned = shares;
    assigned.valueA[0].value0 = "other";
    EXPECT_EQ(shares.valueA[0].value0, "600000");
    // Assigning through the alias is self-assignment; an operator that cleared its target before
    // copying would lose the item checked below.
    SgtHgtOwnSharesRank& alias = assigned;
    assigned = alias;
    EXPECT_EQ(assigned.valueA[0].value0, "other");
}

TEST(RankData, MovesTakeListsAndTexts) {
    FutureHolderItem item = holder("x", 3);
    FutureHolderItem movedItem(std::move(item));
    EXPECT_EQ(movedItem.value4, "x");
    EXPECT_TRUE(item.value4.empty());
    // Numbers have nothing to hand over, so the source keeps them while its text must be empty.
    // The standard leaves the contents of a moved-from string unspecified, so the test asks for
    // more than it promises.
    EXPECT_EQ(item.value5, 3);
    EXPECT_EQ(item.value6, -3);
    FutureHolderItem assignedItem;
    assignedItem = std::move(movedItem);
    EXPECT_EQ(assignedItem.value4, "x");
    EXPECT_TRUE(movedItem.value4.empty());

    FutureHolderRank rank;
    rank.time = 7;
    rank.value1 = {holder("a", 1)};
    rank.value3 = {holder("c", 3), holder("d", 4)};
    FutureHolderRank movedRank(std::move(rank));
    EXPECT_EQ(rank.time, 7);
    EXPECT_TRUE(rank.value1.empty() && rank.value3.empty());
    FutureHolderRank assignedRank;
    assignedRank = std::move(movedRank);
    EXPECT_EQ(assignedRank.time, 7);
    EXPECT_EQ(assignedRank.value3.size(), 2u);
    EXPECT_TRUE(movedRank.value3.empty());
    // A self-move must leave both items in place; moving a std::vector onto itself gives no such
    // promise.
    FutureHolderRank& alias = assignedRank;
    assignedRank = std::move(alias);
    EXPECT_EQ(assignedRank.value3.size(), 2u);

    SgtHgtOwnSharesRank shares;
    shares.valueA.resize(2);
    SgtHgtOwnSharesRank movedShares;
    movedShares = std::move(shares);
    EXPECT_EQ(movedShares.valueA.size(), 2u);
    EXPECT_TRUE(shares.valueA.empty());

    auto probes = FEEDRA_PROBES(LongHuBang, FEEDRA_LONGHUBANG_FIELDS);
    LongHuBang list;
    fillAll(list, probes);
    list.time = 11;
    LongHuBang movedList(std::move(list));
    LongHuBang assignedList;
    assignedList = std::move(movedList);
    EXPECT_EQ(list.time, 11);
    EXPECT_EQ(assignedList.time, 11);
    // After two moves the texts have gone from list through movedList to assignedList, so both
    // sources must read 0 in each field and the last record a value above 0.
    for (const auto& p : probes) {
        EXPECT_EQ(p.number(list), 0.0) << p.name;
        EXPECT_EQ(p.number(movedList), 0.0) << p.name;
        EXPECT_GT(p.number(assignedList), 0.0) << p.name;
    }
}

TEST(RankData, BaseRuleComparesOnlyTime) {
    auto holders = FEEDRA_PROBES(FutureHolderRank, FEEDRA_FUTUREHOLDERRANK_FIELDS);
    // Each listed field is expected to follow Ignored, so a change in a list or text alone must
    // not count as a change of the record.
    expectChangeRules("FutureHolderRank", holders, allFields(holders, I));
    auto shares = FEEDRA_PROBES(SgtHgtOwnSharesRank, FEEDRA_SGTHGTOWNSHARESRANK_FIELDS);
    expectChangeRules("SgtHgtOwnSharesRank", shares, allFields(shares, I));
    auto list = FEEDRA_PROBES(LongHuBang, FEEDRA_LONGHUBANG_FIELDS);
    expectChangeRules("LongHuBang", list, allFields(list, I));
}

// The list's members follow their keys: "0".."7", then B and S rows 1..5 of
// columns 0..5, each text right after the one before it.
TEST(RankData, LongHuBangMemberOrder) {
    std::vector<std::string> keys;
    for (char k = '0'; k <= '7'; ++k) keys.push_back(std::string(1, k));
    for (char side : {'B', 'S'})
        for (int row = 1; row <= 5; ++row)
            for (int col = 0; col <= 5; ++col) keys.push_back(std::string(1, side) + char('0' + row) + char('0' + col));

    LongHuBang r;
    struct Member {
        std::string name, key;
        const char* address;
    };
// Each field becomes its name as text, its key and its address inside r. The address is a const
// char* so that subtracting two of them gives a distance in bytes.
#define MEMBER_OF(type, name, key, def) {#name, key, reinterpret_cast<const char*>(&r.name)},
    const std::vector<Member> members = {FEEDRA_LONGHUBANG_FIELDS(MEMBER_OF)};
#undef MEMBER_OF
    ASSERT_EQ(members.size(), keys.size());
    for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(members[i].key, keys[i]) << i;
        EXPECT_EQ(members[i].name, "value" + keys[i]) << i;
        if (i > 0) {
            // A distance of one std::string means that no other member and no padding lies between
            // two neighbours.
            EXPECT_EQ(members[i].address - members[i - 1].address, static_cast<long>(sizeof(std::string))) << i;
        }
    }
    // Fixed points that do not depend on the loops above: 8 + 5 = 13 is the last column of row 1,
    // 8 + 4 * 6 + 5 = 37 the last B key, and 8 + 30 = 38 the first S key.
    EXPECT_EQ(members[13].name, "valueB15");
    EXPECT_EQ(members[14].name, "valueB20");
    EXPECT_EQ(members[37].name, "valueB55");
    EXPECT_EQ(members[38].name, "valueS10");
}
