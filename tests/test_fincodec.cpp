// BSON form of the financial statement records, checked against documents
// built by python3-bson from the forms' own tables.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "feedra/feedracodec.h"
#include "testing/codecgolden.h"
#include "testing/oracle.h"

using namespace feedra;
using namespace feedra_testing;

namespace {

// Runs the BSON writers and readers of nine financial record types through one table, so the
// general tests are loops over cases() and a new type joins them by gaining a row. A row holds the
// form case built by makeCase, a flag for how the reader answers a wrongly typed key, and a
// closure that runs the reader on raw bytes. The visitors defined here are what makeCase and
// reprByKey use to go through a record's fields. The later tests leave the table and pin single
// behaviours: key order, lookup by name, dropped arrays and damaged documents.
DEFINE_VISIT(FinanceDataBalanceSheet, FEEDRA_FINANCEDATABALANCESHEET_FIELDS)
DEFINE_VISIT(FinanceDataShareIncome, FEEDRA_FINANCEDATASHAREINCOME_FIELDS)
DEFINE_VISIT(FinanceDataCashFlow, FEEDRA_FINANCEDATACASHFLOW_FIELDS)
DEFINE_VISIT(FinanceDataCapital, FEEDRA_FINANCEDATACAPITAL_FIELDS)
DEFINE_VISIT(FinanceDataShareholder, FEEDRA_FINANCEDATASHAREHOLDER_FIELDS)
DEFINE_VISIT(FinanceDataTop10Holder, FEEDRA_FINANCEDATATOP10HOLDER_FIELDS)
DEFINE_VISIT(FinanceDataPerShare, FEEDRA_FINANCEDATAPERSHARE_FIELDS)
DEFINE_VISIT(FinanceDataNews, FEEDRA_FINANCEDATANEWS_FIELDS)
DEFINE_VISIT(FinanceDataReport, FEEDRA_FINANCEDATAREPORT_FIELDS)

// A form case plus the reader's answer to a wrongly typed key: true when the
// exception reaches the caller.
struct FinCase {
    FormCase form;
    bool passesErrors;
    // Discards the record, since its caller only asks whether an exception gets out. Erasing the
    // record type lets nine different readers share one vector.
    std::function<void(const std::string&)> read;  // reader on bytes
};

// R is deduced from the reader alone. The writer has the same type for every record, so a row
// pairing one record's writer with another's reader would still compile.
template <class R, class Visit>
FinCase finCase(const char* name, RecordWriter writer, std::shared_ptr<R> (*reader)(const bson::BSONObj),
                Visit visit, bool passesErrors) {
    return FinCase{makeCase(name, writer, reader, visit), passesErrors,
                   [reader](const std::string& bytes) { (void)reader(docOf(bytes)); }};
}

const std::vector<FinCase>& cases() {
    // Built on the first call and shared afterwards, so the table does not depend on the order in
    // which statics of other source files are set up.
    static const std::vector<FinCase> all = {
        finCase("FinanceDataBalanceSheet", financeDataBalanceSheet2BsonRaw, bsonRaw2FinanceDataBalanceSheet,
                VisitFinanceDataBalanceSheet(), false),
        finCase("FinanceDataShareIncome", financeDataShareIncome2BsonRaw, bsonRaw2FinanceDataShareIncome,
                VisitFinanceDataShareIncome(), true),
        finCase("FinanceDataCashFlow", financeDataCashFlow2BsonRaw, bsonRaw2FinanceDataCashFlow,
                VisitFinanceDataCashFlow(), true),
        finCase("FinanceDataCapital", financeDataCapital2BsonRaw, bsonRaw2FinanceDataCapital,
                VisitFinanceDataCapital(), true),
        finCase("FinanceDataShareholder", financeDataShareholder2BsonRaw, bsonRaw2FinanceDataShareholder,
                VisitFinanceDataShareholder(), true),
        finCase("FinanceDataTop10Holder", financeDataTop10Holder2BsonRaw, bsonRaw2FinanceDataTop10Holder,
                VisitFinanceDataTop10Holder(), true),
        finCase("FinanceDataPerShare", financeDataPerShare2BsonRaw, bsonRaw2FinanceDataPerShare,
                VisitFinanceDataPerShare(), true),
        finCase("FinanceDataNews", financeDataNews2BsonRaw, bsonRaw2FinanceDataNews, VisitFinanceDataNews(),
                true),
        finCase("FinanceDataReport", financeDataReport2BsonRaw, bsonRaw2FinanceDataReport,
                VisitFinanceDataReport(), true),
    };
    return all;
}

// Lists names in document order and keeps duplicates, so comparing the result checks order as well
// as presence.
std::vector<std::string> keysOf(const std::string& bytes) {
    std::vector<std::string> keys;
    bson::BSONObjIterator it(docOf(bytes));
    while (it.more()) keys.push_back(it.next().fieldName());
    return keys;
}

// Both ends are included: 2 to 4 gives "2", "3", "4". A first above last gives an empty list.
std::vector<std::string> numberedKeys(int first, int last) {
    std::vector<std::string> keys;
    for (int k = first; k <= last; ++k) keys.push_back(std::to_string(k));
    return keys;
}

}  // namespace

TEST(FinCodec, GoldenDocumentsBothDirections) {
    for (const FinCase& c : cases()) c.form.golden();
}

TEST(FinCodec, EmptyDocumentGivesDefaults) {
    for (const FinCase& c : cases()) {
        SCOPED_TRACE(c.form.name);
        c.form.emptyGivesDefaults();
    }
}

TEST(FinCodec, WriterGivenEmptyOrForeignRecordWritesNothing) {
    for (const FinCase& c : cases()) {
        SCOPED_TRACE(c.form.name);
        c.form.writerRefusesOthers();
    }
    // Records of the same family are foreign to each other's writers.
    EXPECT_EQ(encode(financeDataShareIncome2BsonRaw, std::make_shared<FinanceDataCashFlow>()), kEmptyDocument);
}

// Every key of every form made wrongly typed: the balance sheet keeps what it
// read before the key, the others pass the codec's exception on.
TEST(FinCodec, ReaderPolicyOnEveryWronglyTypedKey) {
    for (const FinCase& c : cases()) {
        const GoldenForm& form = goldenForms().at(c.form.name);
        // Holds the keys that precede the one under test: empty for the first field, two keys for
        // the third. It starts afresh for each form.
        std::vector<std::string> before;
        for (const GoldenField& f : form.fields) {
            if (c.passesErrors) {
                std::string bytes = goldenWithBadKey(c.form.name, f.key);
                EXPECT_THROW(c.read(bytes), bson::MsgAssertionException) << c.form.name << " key " << f.key;
            } else {
                c.form.policy(f.key.c_str(), before, false);
            }
            // Added only after the check, because the broken key must not count among those
            // already read.
            before.push_back(f.key);
        }
    }
}

TEST(FinCodec, BalanceSheetFailingAtFiftyKeepsWhatCameBefore) {
    auto r = bsonRaw2FinanceDataBalanceSheet(docOf(goldenWithBadKey("FinanceDataBalanceSheet", "50")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->time, 1700000000123LL);
    EXPECT_NE(r->value0, 0);
    // 145 is above 50, yet its key stands right after "0" in the sheet, so it is read before the
    // failure.
    EXPECT_NE(r->value145, 0);
    EXPECT_NE(r->value1, 0.0);
    EXPECT_NE(r->value49, 0.0);
    // The failing field itself stays at its default, as do the fields after it.
    EXPECT_EQ(r->value50, 0.0);
    EXPECT_EQ(r->value51, 0.0);
    EXPECT_EQ(r->value111, "");
    EXPECT_EQ(r->value144, 0.0);
    EXPECT_THROW(bsonRaw2FinanceDataShareIncome(docOf(goldenWithBadKey("FinanceDataShareIncome", "50"))),
                 bson::MsgAssertionException);
}

TEST(FinCodec, BalanceSheetRoundTripDropsCarriedValues) {
    auto source = std::make_shared<FinanceDataBalanceSheet>();
    source->time = -5;  // before 1970
    // 2 to the power 40 needs more than 32 bits; cut down to 32 it would come back as 0.
    source->value0 = 1LL << 40;
    source->value145 = -3;
    source->value1 = 0.1;
    source->value110 = 1e300;
    // The explicit length 3 keeps the zero byte and the "b"; built from the literal alone, the
    // string would end after "a".
    source->value111 = std::string("a\0b", 3);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating it would
    // not be an int expression.
    source->value112 = -2147483647 - 1;
    source->value113 = 2147483647;
    source->value115 = "\xe4\xb8\xad";
    // Negative zero equals 0.0 under ==, so a plain equality check could not tell whether the sign
    // survived.
    source->value144 = -0.0;
    // Filled with 1 to 14, never 0, so a zero read back cannot be a carried value.
    for (int i = 0; i < 14; ++i) source->extraValues[i] = i + 1;

    std::string bytes = encode(financeDataBalanceSheet2BsonRaw, source);
    // "G" plus "0" to "145" makes 1 + 146 = 147 keys; the fourteen extra values add none.
    EXPECT_EQ(keysOf(bytes).size(), 147u);
    auto back = bsonRaw2FinanceDataBalanceSheet(docOf(bytes));
    ASSERT_TRUE(back);
    VisitFinanceDataBalanceSheet visit;
    EXPECT_EQ(reprByKey(*back, visit), reprByKey(*source, visit));
    for (int i = 0; i < 14; ++i) EXPECT_EQ(back->extraValues[i], 0) << i;
}

TEST(FinCodec, OutOfSequenceKeysStandWhereTheirFieldsStand) {
    std::vector<std::string> sheet = {"G", "0", "145"};
    for (const auto& k : numberedKeys(1, 144)) sheet.push_back(k);
    // A record left at its defaults still writes every key, so the full order can be checked
    // without filling any field.
    EXPECT_EQ(keysOf(encode(financeDataBalanceSheet2BsonRaw, std::make_shared<FinanceDataBalanceSheet>())), sheet);

    // "110" stands fourth, ahead of "2"; four keys and the 108 from "2" to "109" make 112.
    std::vector<std::string> cash = {"G", "0", "1", "110"};
    for (const auto& k : numberedKeys(2, 109)) cash.push_back(k);
    EXPECT_EQ(keysOf(encode(financeDataCashFlow2BsonRaw, std::make_shared<FinanceDataCashFlow>())), cash);

    std::vector<std::string> perShare = {"G"};
    for (const auto& k : numberedKeys(0, 27)) perShare.push_back(k);
    EXPECT_EQ(keysOf(encode(financeDataPerShare2BsonRaw, std::make_shared<FinanceDataPerShare>())), perShare);
}

TEST(FinCodec, LookupIsByNameNotPosition) {
    // Only "145": every other field keeps its default.
    auto only = bsonRaw2FinanceDataBalanceSheet(BSON("145" << 77LL));
    ASSERT_TRUE(only);
    FinanceDataBalanceSheet expected;
    expected.value145 = 77;
    VisitFinanceDataBalanceSheet visitSheet;
    EXPECT_EQ(reprByKey(*only, visitSheet), reprByKey(expected, visitSheet));

    // A cash flow with "110" last reads as in the writer's order.
    auto source = std::make_shared<FinanceDataCashFlow>();
    // Values on both sides of the moved key, all different, so that reading by position would put
    // a wrong value in some field.
    source->value1 = 11;
    source->value110 = 1100;
    source->value2 = 2.5;
    source->value93 = "x";
    bson::BSONObjBuilder moved;
    const std::string writtenBytes = encode(financeDataCashFlow2BsonRaw, source);
    bson::BSONObj written(docOf(writtenBytes));
    for (bson::BSONObjIterator it(written); it.more();) {
        bson::BSONElement e = it.next();
        // fieldName() gives a char pointer, so the std::string makes this a comparison of text and
        // not of addresses.
        if (std::string(e.fieldName()) != "110") moved.append(e);
    }
    moved.append(written["110"]);
    auto reordered = bsonRaw2FinanceDataCashFlow(moved.obj());
    VisitFinanceDataCashFlow visitCash;
    EXPECT_EQ(reprByKey(*reordered, visitCash), reprByKey(*source, visitCash));

    // The first of two "G" counts; unknown keys are ignored.
    auto twice = bsonRaw2FinanceDataNews(BSON("G" << 1LL << "G" << 2LL << "zz" << "x" << "1" << "t"));
    EXPECT_EQ(twice->time, 1);
    EXPECT_EQ(twice->value1, "t");
}

// A document whose bytes are not sound is never walked.
TEST(FinCodec, CorruptDocumentGivesFailureResult) {
    std::string bytes = bytesOf(BSON("G" << 5LL << "1" << "abc"));
    // BSON stores a string as a four-byte little-endian length followed by its text, so four bytes
    // before "abc" lies the lowest length byte. It held 4, counting the closing zero; 0x7f makes
    // it 127 in a document of 27 bytes.
    size_t pos = bytes.find("abc") - 4;
    bytes[pos] = 0x7f;  // the text's length runs past the end of the document
    auto sheet = bsonRaw2FinanceDataBalanceSheet(docOf(bytes));
    ASSERT_TRUE(sheet);
    // "G" holds an intact 5 ahead of the damage, so a time of 0 shows that no field was taken from
    // the document.
    EXPECT_EQ(sheet->time, 0);
    EXPECT_THROW(bsonRaw2FinanceDataNews(docOf(bytes)), bson::MsgAssertionException);
    EXPECT_THROW(bsonRaw2FinanceDataReport(docOf(bytes)), bson::MsgAssertionException);
}
