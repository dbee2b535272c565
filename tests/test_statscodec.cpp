// BSON form of the market statistics records, checked against documents
// built by python3-bson from the forms' own tables.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "feedra/feedracodec.h"
#include "testing/codecgolden.h"
#include "testing/oracle.h"

using namespace feedra;
using namespace feedra_testing;

namespace {

DEFINE_VISIT(HighLowLimitStat, FEEDRA_HIGHLOWLIMITSTAT_FIELDS)
DEFINE_VISIT(LiangRongTradeInfo, FEEDRA_LIANGRONGTRADEINFO_FIELDS)
DEFINE_VISIT(MainContract, FEEDRA_MAINCONTRACT_FIELDS)
DEFINE_VISIT(WarehouseReceipt, FEEDRA_WAREHOUSERECEIPT_FIELDS)
DEFINE_VISIT(SgtHgtMoneyFlowInfoData, FEEDRA_SGTHGTMONEYFLOWINFODATA_FIELDS)
DEFINE_VISIT(SgtHgtOwnShareStatistic, FEEDRA_SGTHGTOWNSHARESTATISTIC_FIELDS)
DEFINE_VISIT(SgtHgtOwnSharesDetail, FEEDRA_SGTHGTOWNSHARESDETAIL_FIELDS)

const std::vector<FormCase>& cases() {
    static const std::vector<FormCase> all = {
        makeCase("HighLowLimitStat", highLowLimitStat2BsonRaw, bsonRaw2HighLowLimitStat, VisitHighLowLimitStat()),
        makeCase("LiangRongTradeInfo", liangRongTradeInfo2BsonRaw, bsonRaw2LiangRongTradeInfoData,
                 VisitLiangRongTradeInfo()),
        makeCase("MainContract", mainContract2BsonRaw, bsonRaw2MainContract, VisitMainContract()),
        makeCase("WarehouseReceipt", warehouseReceipt2BsonRaw, bsonRaw2WarehouseReceipt, VisitWarehouseReceipt()),
        makeCase("SgtHgtMoneyFlowInfoData", sgtHgtMoneyFlowInfoData2BsonRaw, bsonRaw2SgtHgtMoneyFlowInfoData,
                 VisitSgtHgtMoneyFlowInfoData()),
        makeCase("SgtHgtOwnShareStatistic", sgtHgtOwnShareStatistic2BsonRaw, bsonRaw2SgtHgtOwnShareStatistic,
                 VisitSgtHgtOwnShareStatistic()),
        makeCase("SgtHgtOwnSharesDetail", sgtHgtOwnShareDetail2BsonRaw, bsonRaw2SgtHgtOwnSharesDetail,
                 VisitSgtHgtOwnSharesDetail()),
    };
    return all;
}

const FormCase& caseOf(const std::string& name) {
    for (const FormCase& c : cases())
        if (name == c.name) return c;
    throw std::runtime_error("no case " + name);
}

// Runs `read` and answers the code of the BSON library's exception it let
// pass, or 0 when it returned.
int codeOfPassedException(const std::function<void()>& read) {
    try {
        read();
    } catch (const bson::DBException& e) {
        return e.getCode();
    }
    return 0;
}

const std::string& golden(const std::string& name) {
    static const std::string none;
    const auto& docs = goldenDocuments();
    auto it = docs.find(name);
    return it == docs.end() ? none : it->second;
}

SectorGroups groups(std::initializer_list<std::pair<const std::string, std::set<std::string>>> g) {
    return SectorGroups(g);
}

}  // namespace

TEST(StatsCodec, GoldenDocumentsBothDirections) {
    for (const FormCase& c : cases()) c.golden();
}

TEST(StatsCodec, EmptyDocumentGivesDefaults) {
    for (const FormCase& c : cases()) {
        SCOPED_TRACE(c.name);
        c.emptyGivesDefaults();
    }
    auto full = bsonRaw2FullSectorInfo(docOf(kEmptyDocument));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->time, 0);
    EXPECT_TRUE(full->codes.empty() && full->valueF.empty() && full->valueV.empty());
    auto history = bsonRaw2SectorChangeHistory(docOf(kEmptyDocument));
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->value0.empty() && history->value1.empty());
}

TEST(StatsCodec, WriterGivenEmptyOrForeignRecordWritesNothing) {
    for (const FormCase& c : cases()) {
        SCOPED_TRACE(c.name);
        c.writerRefusesOthers();
    }
    for (RecordWriter w : {fullSectorInfo2BsonRaw, sectorChangeHistory2BsonRaw}) {
        EXPECT_EQ(encode(w, std::shared_ptr<FeedraBase>()), kEmptyDocument);
        EXPECT_EQ(encode(w, std::make_shared<MainContract>()), kEmptyDocument);
    }
}

// One wrongly typed key of each reader: the record so far, an empty pointer,
// or the codec's exception passed on, as each reader's rule says.
TEST(StatsCodec, ReaderPolicyOnWronglyTypedKey) {
    struct Row {
        const char* form;
        const char* badKey;
        std::vector<std::string> before;  // keys read before it, in reader order
        bool emptyOnFailure;
    };
    const std::vector<Row> rows = {
        {"LiangRongTradeInfo", "3", {"G", "0", "1", "2"}, false},
        {"HighLowLimitStat", "2", {}, true},
        {"SgtHgtMoneyFlowInfoData", "a", {}, true},
        {"SgtHgtOwnShareStatistic", "3", {}, true},
        {"SgtHgtOwnSharesDetail", "0", {}, true},
    };
    for (const Row& row : rows) caseOf(row.form).policy(row.badKey, row.before, row.emptyOnFailure);

    // The readers that catch nothing: the scalar codec's "bad BSON type".
    EXPECT_EQ(codeOfPassedException([] { bsonRaw2MainContract(docOf(goldenWithBadKey("MainContract", "33"))); }),
              10330);
    EXPECT_EQ(codeOfPassedException(
                  [] { bsonRaw2WarehouseReceipt(docOf(goldenWithBadKey("WarehouseReceipt", "2"))); }),
              10330);
    EXPECT_EQ(codeOfPassedException([] { bsonRaw2SectorChangeHistory(BSON("G" << 1LL << "0" << "K:1" << "1" << 2)); }),
              10330);

    // FullSectorInfo keeps what it read before the failure: "dbl" as an array
    // is no embedded document; "S" as a number stops before "dbl".
    bson::BSONObj badDbl = BSON("G" << 7LL << "S" << "X:A" << "dbl" << BSON_ARRAY(1));
    auto a = bsonRaw2FullSectorInfo(badDbl);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->time, 7);
    EXPECT_EQ(a->codes, (std::vector<std::string>{"A.X"}));
    bson::BSONObj badS = BSON("G" << 7LL << "S" << 3 << "dbl" << BSON("f" << BSON_ARRAY("x")));
    auto b = bsonRaw2FullSectorInfo(badS);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->time, 7);
    EXPECT_TRUE(b->codes.empty());
    EXPECT_TRUE(b->valueF.empty());
}

// A document whose bytes are not sound is never walked.
TEST(StatsCodec, CorruptDocumentGivesFailureResult) {
    std::string bytes = bytesOf(BSON("G" << 5LL << "33" << "abc"));
    size_t pos = bytes.find("abc") - 4;
    bytes[pos] = 0x7f;  // the text's length runs past the end of the document
    bson::BSONObj doc(bytes.data());

    auto full = bsonRaw2FullSectorInfo(doc);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->time, 0);
    auto margin = bsonRaw2LiangRongTradeInfoData(doc);
    ASSERT_TRUE(margin);
    EXPECT_EQ(margin->time, 0);

    EXPECT_FALSE(bsonRaw2HighLowLimitStat(doc));
    EXPECT_FALSE(bsonRaw2SgtHgtMoneyFlowInfoData(doc));
    EXPECT_FALSE(bsonRaw2SgtHgtOwnShareStatistic(doc));
    EXPECT_FALSE(bsonRaw2SgtHgtOwnSharesDetail(doc));

    // The readers that catch nothing raise the library's invalid-object error.
    const int invalidBson = 10334;
    EXPECT_EQ(codeOfPassedException([&] { bsonRaw2MainContract(doc); }), invalidBson);
    EXPECT_EQ(codeOfPassedException([&] { bsonRaw2WarehouseReceipt(doc); }), invalidBson);
    EXPECT_EQ(codeOfPassedException([&] { bsonRaw2SectorChangeHistory(doc); }), invalidBson);
}

TEST(StatsCodec, FullSectorInfoGoldenDocument) {
    const std::string& bytes = golden("FullSectorInfo");
    ASSERT_FALSE(bytes.empty()) << "the python3-bson oracle is missing";
    auto r = std::make_shared<FullSectorInfo>();
    r->time = 1700000000123LL;
    r->codes = {"C.X", "B.Y", "A.X"};
    r->valueF = {"f1", "\xc3\xa9"};
    r->valueV = {{1.5, -2.0}, {}, {3.25}};
    EXPECT_EQ(toHex(encode(fullSectorInfo2BsonRaw, r)), toHex(bytes));

    auto back = bsonRaw2FullSectorInfo(docOf(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time, r->time);
    EXPECT_EQ(back->codes, (std::vector<std::string>{"A.X", "C.X", "B.Y"}));
    EXPECT_EQ(back->valueF, r->valueF);
    EXPECT_EQ(back->valueV, r->valueV);
}

TEST(StatsCodec, SectorChangeHistoryGoldenDocument) {
    const std::string& bytes = golden("SectorChangeHistory");
    ASSERT_FALSE(bytes.empty()) << "the python3-bson oracle is missing";
    auto r = std::make_shared<SectorChangeHistory>();
    r->time = 1700000000123LL;
    r->value0 = groups({{"K", {"2", "1"}}, {"L", {""}}});
    r->value1 = groups({{"", {"A"}}});
    EXPECT_EQ(toHex(encode(sectorChangeHistory2BsonRaw, r)), toHex(bytes));

    auto back = bsonRaw2SectorChangeHistory(docOf(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time, r->time);
    EXPECT_EQ(back->value0, r->value0);
    EXPECT_EQ(back->value1, r->value1);
}

// Codes travel grouped by suffix; what does not split into one code and one
// suffix is lost, and "," or ";" inside a code splits it.
TEST(StatsCodec, FullSectorInfoCodesThroughSectorText) {
    struct Row {
        std::vector<std::string> codes;
        std::string text;
        std::vector<std::string> back;
    };
    const Row rows[] = {
        {{"B.Y", "A.X", "C.X", "A.X"}, "X:A,C;Y:B", {"A.X", "C.X", "B.Y"}},
        {{"NODOT", "A.B.X", "K.Z"}, "Z:K", {"K.Z"}},
        {{"A.", ".X"}, ":A;X:", {"A.", ".X"}},
        {{"A,B.X"}, "X:A,B", {"A.X", "B.X"}},
        {{"A;Q:R.X"}, "X:A;Q:R", {"R.Q", "A.X"}},
        {{}, "", {}},
    };
    for (const Row& row : rows) {
        auto r = std::make_shared<FullSectorInfo>();
        r->codes = row.codes;
        const std::string bytes = encode(fullSectorInfo2BsonRaw, r);
        bson::BSONObj doc = docOf(bytes);
        EXPECT_EQ(doc.getStringField("S"), row.text);
        auto back = bsonRaw2FullSectorInfo(doc);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->codes, row.back) << row.text;
    }
}

// Sector text read through the "0" of a SectorChangeHistory.
TEST(StatsCodec, SectorTextParsing) {
    struct Row {
        const char* text;
        SectorGroups expected;
    };
    const Row rows[] = {
        {"", {}},
        {"no colon", {}},
        {"K:1:2", groups({{"K", {"1"}}})},
        {"K:1;K:2", groups({{"K", {"1", "2"}}})},
        {";;K:1", groups({{"K", {"1"}}})},
        {"K:1,,2", groups({{"K", {"", "1", "2"}}})},
        {" K : 1", groups({{" K ", {" 1"}}})},
        {"K:", groups({{"K", {""}}})},
        {":A", groups({{"", {"A"}}})},
        {"B:z,a,z;A:x", groups({{"A", {"x"}}, {"B", {"a", "z"}}})},
    };
    for (const Row& row : rows) {
        auto r = bsonRaw2SectorChangeHistory(BSON("0" << row.text));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->value0, row.expected) << "'" << row.text << "'";
        EXPECT_TRUE(r->value1.empty());
    }
    // A group with an empty set is written as its key and ":" and comes back
    // holding the empty string.
    auto h = std::make_shared<SectorChangeHistory>();
    h->value0 = groups({{"K", {}}, {"L", {"1"}}});
    const std::string bytes = encode(sectorChangeHistory2BsonRaw, h);
    bson::BSONObj doc = docOf(bytes);
    EXPECT_EQ(doc.getStringField("0"), std::string("K:;L:1"));
    EXPECT_EQ(doc.getStringField("1"), std::string(""));
    EXPECT_EQ(bsonRaw2SectorChangeHistory(doc)->value0, groups({{"K", {""}}, {"L", {"1"}}}));
}

TEST(StatsCodec, FullSectorInfoWithoutDblOrPartOfIt) {
    auto none = bsonRaw2FullSectorInfo(BSON("G" << 3LL << "S" << "X:A"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->codes, (std::vector<std::string>{"A.X"}));
    EXPECT_TRUE(none->valueF.empty() && none->valueV.empty());

    auto onlyF = bsonRaw2FullSectorInfo(BSON("dbl" << BSON("f" << BSON_ARRAY("p" << "q"))));
    ASSERT_TRUE(onlyF);
    EXPECT_EQ(onlyF->valueF, (std::vector<std::string>{"p", "q"}));
    EXPECT_TRUE(onlyF->valueV.empty());

    // Lists that are not arrays stay empty; a row that is not an array is an
    // empty row.
    auto odd = bsonRaw2FullSectorInfo(BSON("dbl" << BSON("f" << "p" << "v" << BSON_ARRAY(1.5 << BSON_ARRAY(2.5)))));
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->valueF.empty());
    EXPECT_EQ(odd->valueV, (std::vector<std::vector<double>>{{}, {2.5}}));
}

TEST(StatsCodec, EmptyListsAreWrittenToo) {
    std::vector<std::string> lines = describeDocuments({encode(fullSectorInfo2BsonRaw, std::make_shared<FullSectorInfo>()),
                                                        encode(sectorChangeHistory2BsonRaw,
                                                               std::make_shared<SectorChangeHistory>())});
    EXPECT_EQ(lines, (std::vector<std::string>{"doc 0", "G i64 0", "S str ", "dbl doc 2", "dbl.f arr 0", "dbl.v arr 0",
                                               "doc 1", "G i64 0", "0 str ", "1 str "}));
}
