// BSON form of the reference records, checked against documents built by
// python3-bson from the forms' own tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feedra/feedracodec.h"
#include "testing/codecgolden.h"
#include "testing/oracle.h"

using namespace feedra;
using namespace feedra_testing;

namespace {

DEFINE_VISIT(Notice, FEEDRA_NOTICE_FIELDS)
DEFINE_VISIT(QaData, FEEDRA_QADATA_FIELDS)
DEFINE_VISIT(PrivateFundNavInfo, FEEDRA_PRIVATEFUNDNAVINFO_FIELDS)
DEFINE_VISIT(GovernmentLoanRate, FEEDRA_GOVERNMENTLOANRATE_FIELDS)

const std::vector<FormCase>& cases() {
    static const std::vector<FormCase> all = {
        makeCase("Notice", notice2BsonRaw, bsonRaw2Notice, VisitNotice()),
        makeCase("QaData", qaData2BsonRaw, bsonRaw2QaData, VisitQaData()),
        makeCase("PrivateFundNavInfo", privateFundNavInfo2BsonRaw, bsonRaw2PrivateFundNavInfo,
                 VisitPrivateFundNavInfo()),
        makeCase("GovernmentLoanRate", governmentLoanRate2BsonRaw, bsonRaw2GovernmentLoanRate,
                 VisitGovernmentLoanRate()),
    };
    return all;
}

}  // namespace

TEST(RefCodec, GoldenDocumentsBothDirections) {
    checkGoldenBothDirections(cases());
}

TEST(RefCodec, EmptyDocumentGivesDefaults) {
    checkEmptyGivesDefaults(cases());
}

TEST(RefCodec, WriterGivenEmptyOrForeignRecordWritesNothing) {
    checkWritersRefuseOthers(cases());
    EXPECT_EQ(encode(privateFundNavInfo2BsonRaw, std::make_shared<GovernmentLoanRate>()), kEmptyDocument);
}

TEST(RefCodec, NoticeWritesItsNumberLast) {
    auto n = std::make_shared<Notice>();
    n->value6 = 6;
    n->value3 = "three";
    std::vector<std::string> lines = describeDocuments({encode(notice2BsonRaw, n)});
    const std::vector<std::string> expected = {
        "doc 0", "G i64 0", "1 str ", "2 str ", "3 str " + toHex("three"), "4 str ", "5 str ", "6 i32 6"};
    EXPECT_EQ(lines, expected);
}

TEST(RefCodec, ReaderPolicyOnWronglyTypedKey) {
    struct Row {
        const char* form;
        const char* badKey;
        std::vector<std::string> before;
        bool emptyOnFailure;
    };
    const std::vector<Row> caught = {
        {"Notice", "3", {}, true},
        {"Notice", "6", {}, true},
        {"PrivateFundNavInfo", "1", {"G", "0"}, false},
        {"PrivateFundNavInfo", "G", {}, false},
    };
    for (const Row& row : caught)
        caseOf(cases(), row.form).policy(row.badKey, row.before, row.emptyOnFailure);

    struct Passing {
        const char* form;
        const char* badKey;
    };
    for (const Passing& p : std::vector<Passing>{{"QaData", "2"}, {"QaData", "G"}, {"GovernmentLoanRate", "0"}}) {
        std::string bytes = goldenWithBadKey(p.form, p.badKey);
        ASSERT_FALSE(bytes.empty());
        if (std::string(p.form) == "QaData")
            EXPECT_THROW(bsonRaw2QaData(docOf(bytes)), bson::MsgAssertionException) << p.badKey;
        else
            EXPECT_THROW(bsonRaw2GovernmentLoanRate(docOf(bytes)), bson::MsgAssertionException) << p.badKey;
    }
}

TEST(RefCodec, UnknownKeysIgnoredFirstDuplicateCounts) {
    auto n = bsonRaw2Notice(BSON("0" << 9 << "1" << "a" << "1" << "b" << "6" << 4));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->value1, "a");
    EXPECT_EQ(n->value6, 4);
    auto rate = bsonRaw2GovernmentLoanRate(BSON("0" << 3 << "x" << "y"));
    EXPECT_EQ(rate->value0, 3.0);  // an int32 read into the double field
}

TEST(RefCodec, CorruptDocumentGivesFailureResult) {
    std::string bytes = bytesOf(BSON("G" << 5LL << "2" << "abc"));
    bytes[bytes.find("abc") - 4] = 0x7f;  // the text runs past the end
    EXPECT_FALSE(bsonRaw2Notice(docOf(bytes)));
    auto nav = bsonRaw2PrivateFundNavInfo(docOf(bytes));
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->time, 0);
    EXPECT_THROW(bsonRaw2QaData(docOf(bytes)), bson::MsgAssertionException);
    EXPECT_THROW(bsonRaw2GovernmentLoanRate(docOf(bytes)), bson::MsgAssertionException);
}
