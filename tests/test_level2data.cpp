// Level-2 records: defaults, change detection, counting, copies and moves.
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <memory>
#include <set>

#include "feedra/level2data.h"
#include "testing/fieldprobe.h"

using namespace feedra;
using namespace feedra_testing;

// Records held in vectors are moved, not copied, when the vector grows.
static_assert(movesWithoutThrowing<BrokerQueueItem>(), "BrokerQueueItem moves without throwing");
static_assert(movesWithoutThrowing<BrokerQueueData>(), "BrokerQueueData moves without throwing");
static_assert(movesWithoutThrowing<BlockTradeOrder>(), "BlockTradeOrder moves without throwing");

namespace {

// Short names keep the rule tables of ChangeDetectionByField to one name and one letter per field.
const Rule W = Rule::Within, E = Rule::Exact, L = Rule::Length, I = Rule::Ignored;

// The records without a field list of their own, listed here for the probes
// (the type column is unused).
#define L2SNAPSHOT_MEMBERS(X)                                                  \
    X(-, values, "", 0) X(-, intValue1, "", 0) X(-, intValue2, "", 0)          \
    X(-, intValue3, "", 0) X(-, values2, "", 0) X(-, levelBlock1, "", 0)       \
    X(-, levelBlock2, "", 0) X(-, values3, "", 0) X(-, list1, "", 0)           \
    X(-, extra, "", 0) X(-, list2, "", 0) X(-, intValue4, "", 0)               \
    X(-, intValue5, "", 0)
// The second column holds the member name, and the probes are built from this list alone, so a
// member left out is neither checked for its default nor for change detection. The list has nine
// entries, the same number that Defaults passes for LevelThousandData; both must change together
// when a member is added.
#define LEVELTHOUSANDDATA_MEMBERS(X)                                           \
    X(-, levels1, "", 0) X(-, intList1a, "", 0) X(-, intList1b, "", 0)         \
    X(-, queues1, "", 0) X(-, levels2, "", 0) X(-, intList2a, "", 0)           \
    X(-, intList2b, "", 0) X(-, queues2, "", 0) X(-, extra, "", 0)

// Joins two field lists into one set of probes. The OrderData list is expanded with OrderDataEx as
// the record type, so the common fields are probed on the derived record itself, and the second
// list adds the field that only OrderDataEx has: 6 + 1 = 7 probes, the number Defaults expects.
std::vector<FieldProbe<OrderDataEx>> orderDataExProbes() {
    auto probes = FEEDRA_PROBES(OrderDataEx, FEEDRA_ORDERDATA_FIELDS);
    for (auto& p : FEEDRA_PROBES(OrderDataEx, FEEDRA_ORDERDATAEX_FIELDS)) probes.push_back(p);
    return probes;
}

// Derives all numbers of the item from one argument, so a test can recognise an item by any field:
// item(3, {30}) gives value2 = 3, value3 = 1.5 and value4 = 4. Halves are exact in binary, which
// lets the tests compare value3 with plain equality.
BrokerQueueItem item(int32 broker, std::vector<int> queue) {
    BrokerQueueItem i;
    i.value2 = broker;
    i.value3 = broker * 0.5;
    i.value4 = broker + 1;
    i.value5 = std::move(queue);
    return i;
}

}  // namespace

// The number after each probe list is the expected count of fields, for instance 85 for
// TransactionCount, which is the 4 + 35 + 46 of the type split tested below. Adding a field to a
// record therefore fails here until the number is raised. The map passed for BlockTradeOrder names
// value11 as the field that starts at -1.
TEST(Level2Data, Defaults) {
    expectDefaults("TransactionData",
                   FEEDRA_PROBES(TransactionData, FEEDRA_TRANSACTIONDATA_FIELDS), 9);
    expectDefaults("OrderData", FEEDRA_PROBES(OrderData, FEEDRA_ORDERDATA_FIELDS), 6);
    expectDefaults("OrderDataEx", orderDataExProbes(), 7);
    expectDefaults("LevelOrderData", FEEDRA_PROBES(LevelOrderData, FEEDRA_LEVELORDERDATA_FIELDS), 6);
    expectDefaults("TransactionCount",
                   FEEDRA_PROBES(TransactionCount, FEEDRA_TRANSACTIONCOUNT_FIELDS), 85);
    expectDefaults("BrokerQueueItem",
                   FEEDRA_PROBES(BrokerQueueItem, FEEDRA_BROKERQUEUEITEM_FIELDS), 4);
    expectDefaults("BrokerQueueData",
                   FEEDRA_PROBES(BrokerQueueData, FEEDRA_BROKERQUEUEDATA_FIELDS), 2);
    expectDefaults("BlockTradeOrder",
                   FEEDRA_PROBES(BlockTradeOrder, FEEDRA_BLOCKTRADEORDER_FIELDS), 13,
                   {{"value11", -1}});
    expectDefaults("L2Snapshot", FEEDRA_PROBES(L2Snapshot, L2SNAPSHOT_MEMBERS), 13);
    expectDefaults("LevelThousandData",
                   FEEDRA_PROBES(LevelThousandData, LEVELTHOUSANDDATA_MEMBERS), 9);
    expectDefaults("ActiveAskDealData",
                   FEEDRA_PROBES(ActiveAskDealData, FEEDRA_ACTIVEDEALDATA_FIELDS), 4);
    expectDefaults("ActiveBidDealData",
                   FEEDRA_PROBES(ActiveBidDealData, FEEDRA_ACTIVEDEALDATA_FIELDS), 4);
}

// The statistics fields are named after their keys: "value" + the key with
// its first character in capitals ("a" -> valueA, "da" -> valueDa, "d0" ->
// valueD0); "0", "5", "d0" and "d5" are int32, the rest split into 35 doubles
// and 46 int64.
TEST(Level2Data, TransactionCountFieldsFollowTheirKeys) {
    auto probes = FEEDRA_PROBES(TransactionCount, FEEDRA_TRANSACTIONCOUNT_FIELDS);
    std::set<std::string> keys;
    std::map<std::string, int> types;
    for (const auto& p : probes) {
        // Index 5 is the first character after the five letters of "value". Key "da" gives
        // "valueda" and then "valueDa"; key "0" stays "value0", because toupper leaves digits as
        // they are. The cast to unsigned char is needed since toupper is undefined for negative
        // char values.
        std::string expected = "value" + p.key;
        expected[5] = static_cast<char>(std::toupper(static_cast<unsigned char>(expected[5])));
        EXPECT_EQ(p.name, expected);
        // insert reports false in second when the key is already in the set, so a key used by two
        // fields is caught here and named.
        EXPECT_TRUE(keys.insert(p.key).second) << "key twice: " << p.key;
        // operator[] starts a type that was not seen before at zero. A type outside the three
        // checked below still shows up, because it leaves one of their totals short.
        ++types[p.type];
        bool int32Key = p.key == "0" || p.key == "5" || p.key == "d0" || p.key == "d5";
        EXPECT_EQ(p.type == "int32", int32Key) << p.name;
    }
    EXPECT_EQ(types["int32"], 4);
    EXPECT_EQ(types["double"], 35);
    EXPECT_EQ(types["int64"], 46);
    // These keys lie within the range of the two-letter ones but have no field. The check keeps a
    // later addition from filling the gaps unnoticed.
    for (const char* absent : {"di", "dj", "dk", "dq", "dr", "ds", "dt"})
        EXPECT_EQ(keys.count(absent), 0u) << absent;
}

TEST(Level2Data, ChangeDetectionByField) {
    // The table names all nine fields, the ignored ones too. A transaction that differs from the
    // last one only in value0, value1, value2, value7 or extra counts as unchanged.
    expectChangeRules("TransactionData",
                      FEEDRA_PROBES(TransactionData, FEEDRA_TRANSACTIONDATA_FIELDS),
                      {{"value3", E}, {"value4", E}, {"value5", E}, {"value6", E}, {"value0", I},
                       {"value1", I}, {"value2", I}, {"value7", I}, {"extra", I}});
    // Shared by OrderData and OrderDataEx, so that both are held to the same rules for their
    // common fields.
    const std::map<std::string, Rule> orderRules = {{"value0", W}, {"value1", E}, {"value2", E},
                                                    {"value3", E}, {"value4", E}, {"extra", I}};
    expectChangeRules("OrderData", FEEDRA_PROBES(OrderData, FEEDRA_ORDERDATA_FIELDS), orderRules);
    auto exRules = orderRules;
    // The one field OrderDataEx adds does not take part in the comparison. Two extended orders
    // that differ in valueT alone are therefore equal to the change detection.
    exRules["valueT"] = I;
    expectChangeRules("OrderDataEx", orderDataExProbes(), exRules);
    expectChangeRules("LevelOrderData",
                      FEEDRA_PROBES(LevelOrderData, FEEDRA_LEVELORDERDATA_FIELDS),
                      {{"value0", W}, {"value2", W}, {"queue1", L}, {"queue3", L}, {"value4", I},
                       {"value5", I}});
    // Of each side, the levels and the first integer list go by the Length rule, while the second
    // integer list and the queue map are ignored. New contents in the queue maps alone do not mark
    // the record as changed.
    expectChangeRules("LevelThousandData",
                      FEEDRA_PROBES(LevelThousandData, LEVELTHOUSANDDATA_MEMBERS),
                      {{"levels1", L}, {"intList1a", L}, {"levels2", L}, {"intList2a", L},
                       {"intList1b", I}, {"intList2b", I}, {"queues1", I}, {"queues2", I},
                       {"extra", I}});
    // Both sides of the deal data share one field list and one rule table, so a rule changed for
    // one side only fails here.
    const std::map<std::string, Rule> dealRules = {
        {"value1", W}, {"value3", W}, {"value2", E}, {"value4", E}};
    expectChangeRules("ActiveAskDealData",
                      FEEDRA_PROBES(ActiveAskDealData, FEEDRA_ACTIVEDEALDATA_FIELDS), dealRules);
    expectChangeRules("ActiveBidDealData",
                      FEEDRA_PROBES(ActiveBidDealData, FEEDRA_ACTIVEDEALDATA_FIELDS), dealRules);
}

// These three records have no comparison of their own fields: a record with other contents but the
// same time counts as unchanged. Code that relies on notEqual for them has to set the time.
TEST(Level2Data, BaseRuleRecordsCompareOnlyTime) {
    auto broker = FEEDRA_PROBES(BrokerQueueData, FEEDRA_BROKERQUEUEDATA_FIELDS);
    expectOnlyTimeCounts("BrokerQueueData", broker);
    auto block = FEEDRA_PROBES(BlockTradeOrder, FEEDRA_BLOCKTRADEORDER_FIELDS);
    expectOnlyTimeCounts("BlockTradeOrder", block);
    auto snapshot = FEEDRA_PROBES(L2Snapshot, L2SNAPSHOT_MEMBERS);
    expectOnlyTimeCounts("L2Snapshot", snapshot);
}

// The answer is true for an equal copy, for the very same object, for a null pointer and for
// another type. notEqual therefore cannot be used to detect repeated statistics, and a null check
// has to be made apart from it.
TEST(Level2Data, TransactionCountAlwaysChanged) {
    auto count = std::make_shared<TransactionCount>();
    count->time = 10;
    EXPECT_TRUE(count->notEqual(std::make_shared<TransactionCount>(*count)));
    EXPECT_TRUE(count->notEqual(count));
    EXPECT_TRUE(count->notEqual(nullptr));
    EXPECT_TRUE(count->notEqual(std::make_shared<OrderData>()));
}

// Against a record of another type, or no record at all: the typed rules
// answer false whatever the times; the base rule compares the times. An
// OrderDataEx passes as an OrderData; the two deal sides are distinct types.
TEST(Level2Data, ChangeDetectionAgainstOtherTypesAndEmpty) {
    struct Case {
        const char* name;
        std::shared_ptr<FeedraBase> record;
        std::shared_ptr<FeedraBase> other;  // of another type
        bool typed;
    };
    // OrderDataEx is set against LevelOrderData and not OrderData, because an OrderData would be
    // compared field by field with it, as the end of this test shows. Each deal side is set
    // against the other one, although both have the same fields.
    const Case cases[] = {
        {"TransactionData", std::make_shared<TransactionData>(), std::make_shared<OrderData>(), true},
        {"OrderData", std::make_shared<OrderData>(), std::make_shared<TransactionData>(), true},
        {"OrderDataEx", std::make_shared<OrderDataEx>(), std::make_shared<LevelOrderData>(), true},
        {"LevelOrderData", std::make_shared<LevelOrderData>(), std::make_shared<OrderData>(), true},
        {"LevelThousandData", std::make_shared<LevelThousandData>(), std::make_shared<L2Snapshot>(),
         true},
        {"ActiveAskDealData", std::make_shared<ActiveAskDealData>(),
         std::make_shared<ActiveBidDealData>(), true},
        {"ActiveBidDealData", std::make_shared<ActiveBidDealData>(),
         std::make_shared<ActiveAskDealData>(), true},
        {"BrokerQueueData", std::make_shared<BrokerQueueData>(), std::make_shared<OrderData>(),
         false},
        {"BlockTradeOrder", std::make_shared<BlockTradeOrder>(), std::make_shared<OrderData>(),
         false},
        {"L2Snapshot", std::make_shared<L2Snapshot>(), std::make_shared<OrderData>(), false},
    };
    // Different times come first: 1000 against 2000 gives false for a typed record and true for
    // one under the base rule, which is why the expected value is !c.typed. With both times at
    // 1000 the two groups agree on false. The record still has time 1000 at the null check, so the
    // base rule does not treat a missing record as one with time 0.
    for (const Case& c : cases) {
        c.record->time = 1000;
        c.other->time = 2000;
        EXPECT_EQ(c.record->notEqual(c.other), !c.typed) << c.name << " vs another type, other time";
        c.other->time = 1000;
        EXPECT_FALSE(c.record->notEqual(c.other)) << c.name << " vs another type, same time";
        EXPECT_FALSE(c.record->notEqual(nullptr)) << c.name << " vs empty pointer";
    }

    // The comparison has to be symmetric between the base and the derived record. With value1
    // equal, valueT = 99 makes no difference in either direction; once value1 goes from 5 to 6,
    // both directions report a change.
    auto order = std::make_shared<OrderData>();
    order->value1 = 5;
    auto orderEx = std::make_shared<OrderDataEx>();
    orderEx->value1 = 5;
    orderEx->valueT = 99;
    EXPECT_FALSE(order->notEqual(orderEx));
    EXPECT_FALSE(orderEx->notEqual(order));
    orderEx->value1 = 6;
    EXPECT_TRUE(order->notEqual(orderEx));
    EXPECT_TRUE(orderEx->notEqual(order));
}

TEST(Level2Data, TransactionsAreCounted) {
    CQuoteObjStat::initObjStatic();
    // The counters are shared by the whole process and other tests create transactions too, so the
    // test compares with a starting pair. first counts constructions and second destructions.
    const auto before = countOf(CQuoteObjStat::TRANSACTION);
    {
        // Three objects count as created: the one from make_shared, the copy and the
        // default-constructed one. The OrderData adds nothing, and while the block is open second
        // has not moved.
        auto shared = std::make_shared<TransactionData>();
        TransactionData copy(*shared);
        TransactionData assigned;
        assigned = copy;  // assignment: not counted
        OrderData notATransaction;
        EXPECT_EQ(countOf(CQuoteObjStat::TRANSACTION),
                  std::make_pair(before.first + 3, before.second));
    }
    // Leaving the block destroys the same three objects, so both numbers have grown by three. A
    // copy constructor that forgot to count would leave more destructions than constructions.
    EXPECT_EQ(countOf(CQuoteObjStat::TRANSACTION),
              std::make_pair(before.first + 3, before.second + 3));
}

// Both calls go through a pointer to the base type, the way code that handles mixed records sees
// them. The 500 in value1 must not turn up as a volume.
TEST(Level2Data, TradesAndOrdersHaveNoVolume) {
    auto trade = std::make_shared<TransactionData>();
    trade->value1 = 500;
    auto order = std::make_shared<OrderData>();
    order->value1 = 500;
    EXPECT_EQ(std::shared_ptr<FeedraBase>(trade)->getVol(), 0);
    EXPECT_EQ(std::shared_ptr<FeedraBase>(order)->getVol(), 0);
}

TEST(Level2Data, BrokerQueueCopiesAreDeep) {
    BrokerQueueData source;
    source.time = 7;
    source.value0 = {item(1, {10, 11}), item(2, {})};
    source.value1 = {item(3, {30})};
    BrokerQueueData copy(source);
    BrokerQueueData assigned;
    assigned = source;
    // Checks each target and then changes it. The changes to copy are made before assigned is
    // looked at, so the second round also shows that the two targets share no list with each
    // other.
    for (BrokerQueueData* c : {&copy, &assigned}) {
        EXPECT_EQ(c->time, 7);
        ASSERT_EQ(c->value0.size(), 2u);
        ASSERT_EQ(c->value1.size(), 1u);
        EXPECT_EQ(c->value0[0].value5, (std::vector<int>{10, 11}));
        EXPECT_EQ(c->value1[0].value3, 1.5);
        c->value0[0].value5.push_back(12);
        c->value0[0].value2 = 100;
        c->value1[0].value5[0] = 0;
    }
    // The source is read only after both targets were changed. A list shared at either level, the
    // items or the numbers within an item, would show the 12, the 100 or the 0 here.
    EXPECT_EQ(source.value0[0].value5, (std::vector<int>{10, 11}));
    EXPECT_EQ(source.value0[0].value2, 1);
    EXPECT_EQ(source.value1[0].value5, (std::vector<int>{30}));
}

TEST(Level2Data, BrokerQueueMovesEmptyTheSource) {
    BrokerQueueData source;
    source.time = 7;
    source.value0 = {item(1, {10, 11})};
    source.value1 = {item(3, {30}), item(4, {40})};

    BrokerQueueData moved(std::move(source));
    EXPECT_EQ(moved.time, 7);
    ASSERT_EQ(moved.value0.size(), 1u);
    EXPECT_EQ(moved.value0[0].value5, (std::vector<int>{10, 11}));
    EXPECT_EQ(moved.value1.size(), 2u);
    // Only the lists leave the source; the time is a plain number and is copied, so it still reads
    // 7 afterwards.
    EXPECT_TRUE(source.value0.empty());
    EXPECT_TRUE(source.value1.empty());
    EXPECT_EQ(source.time, 7);

    BrokerQueueData assigned;
    // Gives the target an entry of its own, so that the assignment has something to replace. Item
    // 9 must be gone: one entry remains and its value2 is 1.
    assigned.value0 = {item(9, {})};
    assigned = std::move(moved);
    EXPECT_EQ(assigned.value0.size(), 1u);
    EXPECT_EQ(assigned.value0[0].value2, 1);
    EXPECT_EQ(assigned.value1.size(), 2u);
    EXPECT_TRUE(moved.value0.empty());
    EXPECT_TRUE(moved.value1.empty());

    // The reference names the same object, so source and target coincide. An assignment that
    // cleared its source after taking the lists would lose both entries of value1 here.
    BrokerQueueData& alias = assigned;
    assigned = std::move(alias);  // moving onto itself keeps the lists
    EXPECT_EQ(assigned.value1.size(), 2u);

    // The item follows the same rule as the record: its list moves out, its numbers are copied.
    // one keeps value2 = 5, and value4 = 5 + 1 = 6 arrives after two moves.
    BrokerQueueItem one = item(5, {50, 51});
    BrokerQueueItem taken(std::move(one));
    EXPECT_EQ(taken.value5, (std::vector<int>{50, 51}));
    EXPECT_TRUE(one.value5.empty());
    EXPECT_EQ(one.value2, 5);
    BrokerQueueItem assignedItem;
    assignedItem = std::move(taken);
    EXPECT_EQ(assignedItem.value5.size(), 2u);
    EXPECT_EQ(assignedItem.value4, 6);
    EXPECT_TRUE(taken.value5.empty());
}

TEST(Level2Data, BlockTradeMovesTakeTheTexts) {
    auto probes = FEEDRA_PROBES(BlockTradeOrder, FEEDRA_BLOCKTRADEORDER_FIELDS);
    BlockTradeOrder source;
    // Fills the probed fields, so that a move which forgets one of them shows as a difference
    // instead of comparing two defaults.
    fillAll(source, probes);
    source.time = 9;
    // The reference copy has to be taken before the first move, because the moves strip the texts
    // from source and then from moved.
    const BlockTradeOrder original(source);

    BlockTradeOrder moved(std::move(source));
    BlockTradeOrder assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.time, 9);
    // After the two moves in a row, assigned must match the original in each field, and both
    // objects passed on the way must have lost their texts. number() reads an emptied text as 0,
    // hence the 0.0 expected for the string fields.
    for (const auto& p : probes) {
        EXPECT_EQ(p.number(assigned), p.number(original)) << p.name;
        bool text = p.type == "std::string";
        // Texts are taken over; numbers stay in the source as they were.
        EXPECT_EQ(p.number(source), text ? 0.0 : p.number(original)) << p.name;
        EXPECT_EQ(p.number(moved), text ? 0.0 : p.number(original)) << p.name;
    }
    // number() reduces a text to a number, so two texts are also compared in full.
    EXPECT_EQ(assigned.value0, original.value0);
    EXPECT_EQ(assigned.extraText, original.extraText);
}

TEST(Level2Data, CopiesOfListsAndMapsAreDeep) {
    LevelOrderData level;
    level.queue1 = {1, 2, 3};
    LevelOrderData levelCopy(level);
    levelCopy.queue1[0] = 9;
    EXPECT_EQ(level.queue1, (std::vector<int>{1, 2, 3}));

    // This record is copied by assignment, the other two by construction, so both ways of copying
    // are covered. The keys 10.5 and 11.0 are exact in binary, and the lookups find the entries
    // again. If the entry at 10.5 were missing, operator[] would insert an empty list and the
    // comparison would still fail.
    LevelThousandData book;
    book.levels1 = {10.5};
    book.queues1[10.5] = {100, 200};
    book.queues2[11.0] = {300};
    LevelThousandData bookCopy;
    bookCopy = book;
    bookCopy.queues1[10.5].push_back(1);
    bookCopy.queues2.clear();
    bookCopy.levels1.clear();
    EXPECT_EQ(book.queues1[10.5], (std::vector<int>{100, 200}));
    EXPECT_EQ(book.queues2.size(), 1u);
    EXPECT_EQ(book.levels1.size(), 1u);

    // Covers a block value and a list: 3.5 must arrive in the copy, and the element added to the
    // copy's list must not appear in the original, whose list stays at one entry.
    L2Snapshot snapshot;
    snapshot.levelBlock2[14] = 3.5;
    snapshot.list2 = {4};
    L2Snapshot snapshotCopy(snapshot);
    EXPECT_EQ(snapshotCopy.levelBlock2[14], 3.5);
    snapshotCopy.list2.push_back(5);
    EXPECT_EQ(snapshot.list2.size(), 1u);
}
