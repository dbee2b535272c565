// BSON form of the level-2 records, checked against documents built by
// python3-bson from the forms' own tables.
#include <gtest/gtest.h>


#include "feedra/feedracodec.h"
#include "testing/codecgolden.h"
#include "testing/oracle.h"

using namespace feedra;
using namespace feedra_testing;

namespace {

// Checks the level-2 record codecs in both directions. For the flat records, a visitor lists keys
// with their fields, and a shared table joins it to the record's writer and reader, so common
// helpers can run the same checks over the whole table. Broker queues nest documents inside arrays
// and are tested by hand, with expected lines that describe the encoded document. The remaining
// tests fix what differs between forms: defaults, the order in which keys are read, and where
// reading stops on a wrong type.
DEFINE_VISIT(TransactionData, FEEDRA_TRANSACTIONDATA_FIELDS)
DEFINE_VISIT(OrderData, FEEDRA_ORDERDATA_FIELDS)
DEFINE_VISIT(LevelOrderData, FEEDRA_LEVELORDERDATA_FIELDS)
DEFINE_VISIT(TransactionCount, FEEDRA_TRANSACTIONCOUNT_FIELDS)

struct VisitOrderDataEx {
    template <class F>
    void operator()(OrderDataEx& r, F f) const {
        // The time is given by hand under "G"; the inherited order fields and then the record's
        // own follow from their tables.
        f("G", r.time);
        FEEDRA_ORDERDATA_FIELDS(VISIT_X)
        FEEDRA_ORDERDATAEX_FIELDS(VISIT_X)
    }
};
// The block trade carries its time under "5".
struct VisitBlockTradeOrder {
    template <class F>
    void operator()(BlockTradeOrder& r, F f) const {
        f("5", r.time);
        FEEDRA_BLOCKTRADEORDER_FIELDS(VISIT_X)
    }
};

// Built once on first use and shared by the tests. The names are lookup keys for caseOf, so a
// renamed entry must also be renamed in the policy test's rows.
const std::vector<FormCase>& cases() {
    static const std::vector<FormCase> all = {
        makeCase("TransactionData", transaction2BsonRaw, bsonRaw2Transaction, VisitTransactionData()),
        makeCase("OrderData", l2Order2BsonRaw, bsonRaw2L2Order, VisitOrderData()),
        makeCase("OrderDataEx", l2Order2BsonRawEx, bsonRaw2L2OrderEx, VisitOrderDataEx()),
        makeCase("LevelOrderData", levelOrderData2BsonRaw, bsonRaw2LevelQueueData, VisitLevelOrderData()),
        makeCase("TransactionCount", transactionCount2BsonRaw, bsonRaw2TransactionCount, VisitTransactionCount()),
        makeCase("BlockTradeOrder", blockTradeOrder2BsonRaw, bsonRaw2BlockTradeOrder, VisitBlockTradeOrder()),
    };
    return all;
}

}  // namespace

TEST(Level2Codec, GoldenDocumentsBothDirections) {
    checkGoldenBothDirections(cases());
}

TEST(Level2Codec, EmptyDocumentGivesDefaults) {
    checkEmptyGivesDefaults(cases());
    // The exception among the defaults worth naming: without its key, value11 is -1 and not 0.
    EXPECT_EQ(bsonRaw2BlockTradeOrder(docOf(kEmptyDocument))->value11, -1);
}

TEST(Level2Codec, WriterGivenEmptyOrForeignRecordWritesNothing) {
    checkWritersRefuseOthers(cases());
    // An OrderData is not an OrderDataEx; an OrderDataEx is an OrderData.
    EXPECT_EQ(encode(l2Order2BsonRawEx, std::make_shared<OrderData>()), kEmptyDocument);
    // Passing the derived record to the base writer is accepted, but only the OrderData form comes
    // out: six fields, and no "t" although valueT is set.
    auto ex = std::make_shared<OrderDataEx>();
    ex->value1 = 77;
    ex->valueT = 5;
    bson::BSONObjBuilder b;
    l2Order2BsonRaw(b, ex);
    bson::BSONObj o = b.obj();
    EXPECT_EQ(o.nFields(), 6);
    EXPECT_FALSE(o.hasField("t"));
}

TEST(Level2Codec, ReaderPolicyOnWronglyTypedKey) {
    struct Row {
        const char* form;
        const char* badKey;
        std::vector<std::string> before;  // keys read before it, in reader order
    };
    // The lists follow the order in which the reader asks for keys, which can differ from the
    // order written. BlockTradeOrder is written as "1", "0", "2", "3", "4", "5", yet its reader
    // takes "5" second, so a bad "0" still leaves the time read.
    const std::vector<Row> rows = {
        {"TransactionData", "3", {"G", "0", "1", "2", "7"}},
        {"OrderData", "2", {"G", "0", "1"}},
        {"OrderDataEx", "3", {"G", "0", "1", "2"}},
        // An array item of the wrong type ends the reading at "1".
        {"LevelOrderData", "1", {"G", "0", "2"}},
        {"TransactionCount", "v", {"G", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e",
                                   "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u"}},
        // Reads "1", "5", "0", "2", ...: the time is read before "0".
        {"BlockTradeOrder", "0", {"1", "5"}},
    };
    for (const Row& row : rows) caseOf(cases(), row.form).policy(row.badKey, row.before, false);
}

TEST(Level2Codec, DefaultBlockTradeOrderForm) {
    // A default record still writes its empty strings and zeros. The keys run from "0" to "11"
    // without a "7", and "1" comes before "0".
    std::string bytes = encode(blockTradeOrder2BsonRaw, std::make_shared<BlockTradeOrder>());
    std::vector<std::string> lines = describeDocuments({bytes});
    EXPECT_EQ(lines, (std::vector<std::string>{"doc 0", "1 str ", "0 str ", "2 f64 0.0", "3 f64 0.0", "4 i32 0",
                                               "5 i64 0", "6 str ", "8 str ", "9 str ", "10 str ", "11 i64 -1"}));
    // A document with "G" but no "5" has time 0.
    EXPECT_EQ(bsonRaw2BlockTradeOrder(BSON("G" << 123LL))->time, 0);
}

namespace {

BrokerQueueItem item(int v2, double v3, int v4, std::vector<int> v5) {
    BrokerQueueItem i;
    i.value2 = v2;
    i.value3 = v3;
    i.value4 = v4;
    i.value5 = v5;
    return i;
}

// Uses EXPECT throughout, so one mismatch does not hide the others in the same item.
void expectItem(const BrokerQueueItem& got, const BrokerQueueItem& want) {
    EXPECT_EQ(got.value2, want.value2);
    EXPECT_EQ(got.value3, want.value3);
    EXPECT_EQ(got.value4, want.value4);
    EXPECT_EQ(got.value5, want.value5);
}

}  // namespace

TEST(Level2Codec, BrokerQueueBothDirections) {
    auto q = std::make_shared<BrokerQueueData>();
    q->time = 1700000000123LL;
    // The second item has negative numbers and an empty list, which must be written as an empty
    // array and not left out.
    q->value0 = {item(1, 2.5, 3, {4, 5}), item(-6, -7.25, 8, {})};
    q->value1 = {item(9, 10.5, 11, {12})};
    std::string bytes = encode(brokerQueue2BsonRaw, q);
    // Each line gives a path, a type and a value or count. "0.1.2 i32 -6" is key "2" of item 1 in
    // the array under "0"; "arr 2" has two items and "doc 4" four fields.
    std::vector<std::string> want = {
        "doc 0", "G i64 1700000000123", "0 arr 2",
        "0.0 doc 4", "0.0.2 i32 1", "0.0.3 f64 2.5", "0.0.4 i32 3", "0.0.5 arr 2", "0.0.5.0 i32 4", "0.0.5.1 i32 5",
        "0.1 doc 4", "0.1.2 i32 -6", "0.1.3 f64 -7.25", "0.1.4 i32 8", "0.1.5 arr 0",
        "1 arr 1",
        "1.0 doc 4", "1.0.2 i32 9", "1.0.3 f64 10.5", "1.0.4 i32 11", "1.0.5 arr 1", "1.0.5.0 i32 12"};
    EXPECT_EQ(describeDocuments({bytes}), want);

    auto back = bsonRaw2BrokerQueueData(docOf(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time, q->time);
    // The sizes must stop the test on failure, because the lines below index into both queues.
    ASSERT_EQ(back->value0.size(), 2u);
    ASSERT_EQ(back->value1.size(), 1u);
    expectItem(back->value0[0], q->value0[0]);
    expectItem(back->value0[1], q->value0[1]);
    expectItem(back->value1[0], q->value1[0]);
}

TEST(Level2Codec, BrokerQueueReaderStopsAtFirstItemThatIsNoDocument) {
    // "0" holds two documents and then a number: two items, and "1" is not read.
    bson::BSONObj stops = BSON("G" << 1LL << "0"
                                   << BSON_ARRAY(BSON("2" << 1) << BSON("2" << 2) << 3) << "1"
                                   << BSON_ARRAY(BSON("2" << 4)));
    // The wrong item ends the whole reading, not just this array, but the reader still returns a
    // record with what it had gathered.
    auto a = bsonRaw2BrokerQueueData(stops);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->value0.size(), 2u);
    EXPECT_EQ(a->value0[1].value2, 2);
    EXPECT_TRUE(a->value1.empty());

    // "0" as a document rather than an array leaves value0 empty and "1" is read.
    bson::BSONObj notArray = BSON("0" << BSON("0" << BSON("2" << 1)) << "1" << BSON_ARRAY(BSON("2" << 4)));
    auto b = bsonRaw2BrokerQueueData(notArray);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->value0.empty());
    ASSERT_EQ(b->value1.size(), 1u);
    EXPECT_EQ(b->value1[0].value2, 4);

    // An embedded array passes as an item; a failing field inside an item
    // ends the reading with the items before it kept.
    bson::BSONObj inner = BSON("0" << BSON_ARRAY(BSON_ARRAY(1 << 2) << BSON("2" << 5) << BSON("3" << "x")));
    auto c = bsonRaw2BrokerQueueData(inner);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->value0.size(), 2u);
    EXPECT_EQ(c->value0[1].value2, 5);
}

TEST(Level2Codec, LevelQueuesOfThreeAndNone) {
    auto l = std::make_shared<LevelOrderData>();
    // Only queue1 is filled, so one document covers both a queue with items and an empty one. The
    // output also shows that "2" is written before "1".
    l->queue1 = {7, -8, 9};
    std::string bytes = encode(levelOrderData2BsonRaw, l);
    std::vector<std::string> lines = describeDocuments({bytes});
    std::vector<std::string> want = {"doc 0", "G i64 0", "0 f64 0.0", "2 f64 0.0", "1 arr 3", "1.0 i32 7",
                                     "1.1 i32 -8", "1.2 i32 9", "3 arr 0", "4 i32 0", "5 i32 0"};
    EXPECT_EQ(lines, want);
    auto back = bsonRaw2LevelQueueData(docOf(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->queue1, l->queue1);
    EXPECT_TRUE(back->queue3.empty());
}
