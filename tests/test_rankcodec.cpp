// BSON form of the ranking records, checked against documents built by
// python3-bson.
#include <gtest/gtest.h>

#include "feedra/feedracodec.h"
#include "testing/codecgolden.h"
#include "testing/oracle.h"

using namespace feedra;
using namespace feedra_testing;

namespace {

DEFINE_VISIT(LongHuBang, FEEDRA_LONGHUBANG_FIELDS)

FormCase longHuBangCase() {
    return makeCase("LongHuBang", longHuBang2BsonRaw, bsonRaw2LongHuBangData, VisitLongHuBang());
}

FutureHolderItem holder(const std::string& name, int64 v5, int64 v6) {
    FutureHolderItem i;
    i.value4 = name;
    i.value5 = v5;
    i.value6 = v6;
    return i;
}

// An item's time stays at its default here; the golden test sets it by hand on one item to show
// that it does not reach the bytes.
SgtHgtOwnSharesDetail ownShares(const std::string& code, int64 v1, double v2, double v3, double v4) {
    SgtHgtOwnSharesDetail d;
    d.value0 = code;
    d.value1 = v1;
    d.value2 = v2;
    d.value3 = v3;
    d.value4 = v4;
    return d;
}

// ASSERT_EQ needs a void function and returns from this helper alone, so a wrong size keeps the
// loop from indexing past the end of want while the calling test goes on with its next list.
void expectItems(const std::vector<FutureHolderItem>& got, const std::vector<FutureHolderItem>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].value4, want[i].value4) << i;
        EXPECT_EQ(got[i].value5, want[i].value5) << i;
        EXPECT_EQ(got[i].value6, want[i].value6) << i;
    }
}

// An unknown name gives a reference to a static empty string, which stays valid after the return,
// so callers test for empty() before they compare bytes.
const std::string& golden(const std::string& name) {
    static const std::string none;
    const auto& docs = goldenDocuments();
    auto it = docs.find(name);
    return it == docs.end() ? none : it->second;
}

}  // namespace

TEST(RankCodec, LongHuBangForm) {
    FormCase c = longHuBangCase();
    c.golden();
    c.emptyGivesDefaults();
    c.writerRefusesOthers();
    // The reader keeps the keys before a failing one: "2", "0", "1", ... in
    // the writer's order.
    std::vector<std::string> before = {"G", "2", "0", "1", "3", "4", "5", "6", "7"};
    // Rows 1 and 2 add six keys each and row 3 adds three, so with the nine above 24 keys stand
    // before "B33", the key made to fail below.
    for (const char* k : {"B10", "B11", "B12", "B13", "B14", "B15", "B20", "B21", "B22", "B23", "B24", "B25",
                          "B30", "B31", "B32"})
        before.push_back(k);
    c.policy("B33", before, false);
    c.policy("2", {"G"}, false);
}

TEST(RankCodec, LongHuBangWithOneKeyFillsOneField) {
    auto r = bsonRaw2LongHuBangData(BSON("B33" << "x"));
    ASSERT_TRUE(r);
    LongHuBang expected;
    expected.valueB33 = "x";
    // Both records go through the same visitor, so a value read into a wrong field shows as a
    // difference just as a missing one does.
    EXPECT_EQ(reprByKey(*r, VisitLongHuBang()), reprByKey(expected, VisitLongHuBang()));
}

TEST(RankCodec, FutureHolderRankGoldenDocument) {
    const std::string& bytes = golden("FutureHolderRank");
    ASSERT_FALSE(bytes.empty()) << "the python3-bson oracle is missing";
    auto r = std::make_shared<FutureHolderRank>();
    r->time = 1700000000123LL;
    r->value1 = {holder("h1", 5, -6), holder("", 0, 0)};
    // The name is one UTF-8 character of two bytes, and 5000000000 is above the int32 maximum of
    // 2147483647, so lengths in bytes and 64-bit numbers are both covered.
    r->value3 = {holder("\xc3\xa9", 5000000000LL, 7)};
    EXPECT_EQ(toHex(encode(futureHolderRank2BsonRaw, r)), toHex(bytes));

    // The reader gets the golden bytes rather than the writer's output, so an error shared by
    // writer and reader cannot cancel out.
    auto back = bsonRaw2FutureHolderRank(docOf(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time, r->time);
    expectItems(back->value1, r->value1);
    expectItems(back->value2, {});
    expectItems(back->value3, r->value3);
}

TEST(RankCodec, SgtHgtOwnSharesRankGoldenDocument) {
    const std::string& bytes = golden("SgtHgtOwnSharesRank");
    ASSERT_FALSE(bytes.empty()) << "the python3-bson oracle is missing";
    auto r = std::make_shared<SgtHgtOwnSharesRank>();
    r->time = 1700000000123LL;
    r->valueA = {ownShares("600000", 12, 1.5, -0.25, 3.0), ownShares("", 0, 0, 0, 0)};
    r->valueA[0].time = 99;  // an item's time is not carried
    EXPECT_EQ(toHex(encode(sgtHgtOwnShareRank2BsonRaw, r)), toHex(bytes));

    auto back = bsonRaw2SgtHgtOwnSharesRank(docOf(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time, r->time);
    ASSERT_EQ(back->valueA.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const SgtHgtOwnSharesDetail& got = back->valueA[i];
        const SgtHgtOwnSharesDetail& want = r->valueA[i];
        // The expected time is 0 and not want.time: the first source item holds 99, which the
        // writer dropped.
        EXPECT_EQ(got.time, 0);
        EXPECT_EQ(got.value0, want.value0);
        EXPECT_EQ(got.value1, want.value1);
        EXPECT_EQ(got.value2, want.value2);
        EXPECT_EQ(got.value3, want.value3);
        EXPECT_EQ(got.value4, want.value4);
    }
}

TEST(RankCodec, EmptyListsAreEmptyArrays) {
    std::vector<std::string> lines =
        describeDocuments({encode(futureHolderRank2BsonRaw, std::make_shared<FutureHolderRank>()),
                           encode(sgtHgtOwnShareRank2BsonRaw, std::make_shared<SgtHgtOwnSharesRank>())});
    // Records left at their defaults still write their keys: the time as a 64-bit 0 and each list
    // as an array of length 0.
    EXPECT_EQ(lines, (std::vector<std::string>{"doc 0", "G i64 0", "1 arr 0", "2 arr 0", "3 arr 0", "doc 1",
                                               "G i64 0", "a arr 0"}));
    auto f = bsonRaw2FutureHolderRank(docOf(kEmptyDocument));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->value1.empty() && f->value2.empty() && f->value3.empty());
    auto s = bsonRaw2SgtHgtOwnSharesRank(docOf(kEmptyDocument));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->valueA.empty());
}

// How a list is read from arrays that are not all made of item documents.
TEST(RankCodec, FutureHolderListsFromOddArrays) {
    struct Row {
        const char* what;
        bson::BSONObj doc;
        std::vector<FutureHolderItem> v1, v2, v3;
    };
    // BSON arrays store their elements under the keys "0", "1" and so on, so in the item that is
    // an array the elements at 4, 5 and 6 are "n", 5 and 6 and land in value4, value5 and value6.
    // In the last row 2.9 loses its fraction and becomes 2.
    const Row rows[] = {
        {"an item lacking \"5\" has 0 whatever the item before held",
         BSON("1" << BSON_ARRAY(BSON("4" << "a" << "5" << 9LL << "6" << 1LL) << BSON("4" << "b" << "6" << 2LL))),
         {holder("a", 9, 1), holder("b", 0, 2)}, {}, {}},
        {"a list that is an embedded document stays empty; the others are read",
         BSON("1" << BSON_ARRAY(BSON("5" << 1LL)) << "2" << BSON("0" << BSON("5" << 2LL)) << "3"
                  << BSON_ARRAY(BSON("5" << 3LL))),
         {holder("", 1, 0)}, {}, {holder("", 3, 0)}},
        {"an item that is a number ends the reading; the items before it stay",
         BSON("1" << BSON_ARRAY(BSON("5" << 1LL) << BSON("5" << 2LL) << 3) << "2" << BSON_ARRAY(BSON("5" << 4LL))
                  << "3" << BSON_ARRAY(BSON("5" << 5LL))),
         {holder("", 1, 0), holder("", 2, 0)}, {}, {}},
        {"an item that is an array is read by its indexes",
         BSON("2" << BSON_ARRAY(BSON_ARRAY(0 << 1 << 2 << 3 << "n" << 5LL << 6LL))), {}, {holder("n", 5, 6)}, {}},
        {"an item whose field fails is not kept, and the reading ends",
         BSON("1" << BSON_ARRAY(BSON("5" << 1LL) << BSON("4" << 7)) << "3" << BSON_ARRAY(BSON("5" << 3LL))),
         {holder("", 1, 0)}, {}, {}},
        {"a number converts to int64", BSON("1" << BSON_ARRAY(BSON("5" << 2.9 << "6" << 4))), {holder("", 2, 4)}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto r = bsonRaw2FutureHolderRank(row.doc);
        ASSERT_TRUE(r);
        expectItems(r->value1, row.v1);
        expectItems(r->value2, row.v2);
        expectItems(r->value3, row.v3);
    }
}

TEST(RankCodec, OwnSharesRankStopsAtFirstItemThatIsNoDocument) {
    // The text in the middle ends the list, so the third element "y" is not reached although it is
    // a proper item. The document's own "G" is 4 and the item's is 8, which shows whose is read.
    auto r = bsonRaw2SgtHgtOwnSharesRank(
        BSON("G" << 4LL << "a" << BSON_ARRAY(BSON("0" << "x" << "G" << 8LL) << "no document" << BSON("0" << "y"))));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->time, 4);
    ASSERT_EQ(r->valueA.size(), 1u);
    EXPECT_EQ(r->valueA[0].value0, "x");
    EXPECT_EQ(r->valueA[0].time, 0);  // "G" of an item is not read
}

TEST(RankCodec, FailingTimeOrCorruptDocumentGivesDefaultRecord) {
    // One document carries a list for each rank and the text "0" for LongHuBang, so the failing
    // "G" at its head must keep the three readers from filling anything.
    bson::BSONObj badTime = BSON("G" << "x" << "1" << BSON_ARRAY(BSON("5" << 1LL)) << "a"
                                     << BSON_ARRAY(BSON("1" << 1LL)) << "0" << "t");
    std::string bytes = bytesOf(BSON("G" << 5LL << "0" << "abc"));
    // A BSON text is stored as a four-byte little-endian length, the characters and a NUL. Four
    // bytes before "abc" is the low byte of that length, so 4 becomes 127.
    bytes[bytes.find("abc") - 4] = 0x7f;  // the text's length runs past the end
    for (const bson::BSONObj& doc : {badTime, bson::BSONObj(bytes.data())}) {
        auto f = bsonRaw2FutureHolderRank(doc);
        ASSERT_TRUE(f);
        // The corrupt document has a readable "G" of 5 ahead of the broken text, yet time is 0:
        // the document is refused as a whole instead of being read up to the damage.
        EXPECT_EQ(f->time, 0);
        EXPECT_TRUE(f->value1.empty());
        auto s = bsonRaw2SgtHgtOwnSharesRank(doc);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->valueA.empty());
        auto l = bsonRaw2LongHuBangData(doc);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->value0, "");
    }
}

TEST(RankCodec, WritersGivenEmptyOrForeignRecordWriteNothing) {
    // SgtHgtOwnSharesDetail is the type of a list item and not the record of one of these writers,
    // so it must be treated like a null pointer.
    for (RecordWriter w : {futureHolderRank2BsonRaw, sgtHgtOwnShareRank2BsonRaw, longHuBang2BsonRaw}) {
        EXPECT_EQ(encode(w, std::shared_ptr<FeedraBase>()), kEmptyDocument);
        EXPECT_EQ(encode(w, std::make_shared<SgtHgtOwnSharesDetail>()), kEmptyDocument);
    }
}
