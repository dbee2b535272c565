// Vector helpers, single-field readers and document validation of the codec,
// and the table of record type codes.
#include <gtest/gtest.h>

#include <random>

#include "feedra/codecutil.h"
#include "src/codec/bsonscan.h"
// After the BSON library's own header (through feedra/codecutil.h).
#include <mongo/bson/bson_validate.h>
#include "feedra/quotedatatype.h"
#include "testing/codecgolden.h"
#include "testing/oracle.h"

using namespace feedra;
using namespace feedra_testing;

// Checks the codec helpers on documents built in memory. Vectors are written to a builder and
// compared through a textual description of the resulting bytes; the readers are then given
// arrays, look-alikes and missing fields, and dotted paths. Field reads depend on the document
// being valid, so validation is compared with the BSON library's verdict on many mutated
// documents. The last test pins the numeric type codes, which have to keep their values. The tests
// share no state.
TEST(CodecUtil, VectorWritersGiveArraysOfTheCodecTypes) {
    bson::BSONObjBuilder b;
    intVector2BsonArray(b, "i", {1, -2});
    int64Vector2BsonArray(b, "l", {5000000000LL});
    doubleVector2BsonArray(b, "d", {0.5, -1.25});
    stringVector2BsonArray(b, "s", {"a", ""});
    // The empty middle row has to appear as an empty array, or the rows after it would move up.
    doubleMatrix2BsonArray(b, "m", {{1.5}, {}, {2.5, 3.5}});
    intVector2BsonArray(b, "e", {});
    // Each line gives path, type and value: a container shows its item count, and a string its
    // bytes in hex, so "a" is 61 and the empty string shows nothing.
    std::vector<std::string> want = {
        "doc 0",       "i arr 2",     "i.0 i32 1",   "i.1 i32 -2",  "l arr 1",   "l.0 i64 5000000000",
        "d arr 2",     "d.0 f64 0.5", "d.1 f64 -1.25", "s arr 2",   "s.0 str 61", "s.1 str ",
        "m arr 3",     "m.0 arr 1",   "m.0.0 f64 1.5", "m.1 arr 0", "m.2 arr 2",  "m.2.0 f64 2.5",
        "m.2.1 f64 3.5", "e arr 0"};
    EXPECT_EQ(describeDocuments({bytesOf(b.obj())}), want);
}

TEST(CodecUtil, VectorReadersTakeOnlyArrays) {
    // "o" has a field named "0" like an array's first item, but its type is document, so the
    // readers must not take it. "a" mixes int32, int64 and double to show that items are converted
    // one by one.
    bson::BSONObj doc = BSON("n" << 5 << "e" << bson::BSONArray() << "a" << BSON_ARRAY(1 << 2LL << 3.0) << "o"
                                 << BSON("0" << 1) << "m" << BSON_ARRAY(BSON_ARRAY(1.5 << 2) << 7 << BSON_ARRAY(3)));
    struct Row {
        const char* key;
        size_t items;  // appended
    };
    const Row rows[] = {{"n", 0}, {"e", 0}, {"absent", 0}, {"o", 0}, {"a", 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        std::vector<int> i;
        std::vector<int64> l;
        std::vector<double> d;
        // Anything but an array, the missing field included, is skipped without an exception. The
        // vectors are new for each row, so their size is the number of items appended.
        bsonArray2IntVector(doc[row.key], i);
        bsonArray2Int64Vector(doc[row.key], l);
        bsonArray2DoubleVector(doc[row.key], d);
        EXPECT_EQ(i.size(), row.items);
        EXPECT_EQ(l.size(), row.items);
        EXPECT_EQ(d.size(), row.items);
    }
    std::vector<int> i;
    bsonArray2IntVector(doc["a"], i);
    EXPECT_EQ(i, (std::vector<int>{1, 2, 3}));

    std::vector<std::vector<double>> m;
    bsonArray2DoubleMatrix(doc["m"], m);
    // The 7 in the middle is not an array, yet it still yields an empty row. Row numbers therefore
    // keep matching item numbers.
    EXPECT_EQ(m, (std::vector<std::vector<double>>{{1.5, 2.0}, {}, {3.0}}));
    m.clear();
    bsonArray2DoubleMatrix(doc["n"], m);
    EXPECT_TRUE(m.empty());

    // Readers append and never clear, so "kept" stays in front; the later read of a plain number
    // leaves the three strings as they are.
    std::vector<std::string> s = {"kept"};
    bsonArray2StringVector(BSON("x" << BSON_ARRAY("p" << "q"))["x"], s);
    EXPECT_EQ(s, (std::vector<std::string>{"kept", "p", "q"}));
    bsonArray2StringVector(doc["n"], s);
    EXPECT_EQ(s.size(), 3u);

    // An item the codec refuses raises; the items before it stay.
    std::vector<int> partial;
    // The 1 is appended before "two" throws, and the 3 is never reached. Callers that catch the
    // exception must expect a partly filled vector.
    EXPECT_THROW(bsonArray2IntVector(BSON("x" << BSON_ARRAY(1 << "two" << 3))["x"], partial), bson::DBException);
    EXPECT_EQ(partial, (std::vector<int>{1}));
}

// Items are walked in order whatever their names: a hostile item name does
// not size anything.
TEST(CodecUtil, ArrayItemsAreWalkedNotIndexed) {
    bson::BSONObjBuilder b;
    bson::BSONObjBuilder arr(b.subarrayStart("x"));
    // The names are out of order and one is huge. The result {4, 5} follows the stored order;
    // using the names as indexes would swap the values and ask for a billion slots.
    arr.append("999999999", 4);
    arr.append("0", 5);
    arr.done();
    bson::BSONObj doc = b.obj();
    std::vector<int> v;
    bsonArray2IntVector(doc["x"], v);
    EXPECT_EQ(v, (std::vector<int>{4, 5}));

    // Unlike the vector readers, this one replaces the contents: three blank elements become the
    // two items. On failure it returns false and leaves the vector at its old size.
    std::vector<bson::BSONElement> items(3);
    EXPECT_TRUE(getBsonArrayField(items, doc, "x"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].numberInt(), 4);
    std::vector<bson::BSONElement> untouched(1);
    EXPECT_FALSE(getBsonArrayField(untouched, BSON("x" << 1), "x"));
    EXPECT_FALSE(getBsonArrayField(untouched, doc, "absent"));
    EXPECT_EQ(untouched.size(), 1u);
}

TEST(CodecUtil, DottedFieldReads) {
    // The document holds both a field literally named "a.b" (1) and a field "b" inside "a" (7), so
    // the two ways to resolve the path give different numbers.
    bson::BSONObj doc = BSON("a" << BSON("b" << 7 << "c" << BSON("d" << "deep")) << "a.b" << 1 << "n" << 3 << "t"
                                 << "text" << "arr" << BSON_ARRAY(10 << 11) << "e" << bson::BSONObj());
    struct Row {
        const char* field;
        bool found;
        int value;  // expected int (when found)
    };
    const Row ints[] = {
        {"n", true, 3},
        {"a.b", true, 1},      // the field named "a.b" itself comes first
        {"arr.1", true, 11},   // arrays are looked into like documents
        {"absent", false, -5},
        {"a.x", false, -5},
        {"n.x", false, -5},    // not a document: the search ends
        {"e.x", false, -5},    // an empty document ends the search
        {"", false, -5},
    };
    for (const Row& row : ints) {
        SCOPED_TRACE(row.field);
        // Set again for each row, so the -5 expected in the rows not found proves that a failed
        // search leaves the output alone.
        int v = -5;
        EXPECT_EQ(readFieldAsInt(doc, row.field, v), row.found);
        EXPECT_EQ(v, row.value);
    }
    int v = 0;
    // With no field literally named "a.b", the search goes down into "a" and finds 9.
    EXPECT_TRUE(readFieldAsInt(BSON("a" << BSON("b" << 9)), "a.b", v));
    EXPECT_EQ(v, 9);

    std::string s = "unchanged";
    EXPECT_FALSE(readFieldAsString(doc, "missing", s));
    EXPECT_EQ(s, "unchanged");
    EXPECT_TRUE(readFieldAsString(doc, "a.c.d", s));
    EXPECT_EQ(s, "deep");
    EXPECT_TRUE(readFieldAsString(doc, "t", s));
    EXPECT_EQ(s, "text");
    // A found field of the wrong type: the codec's exception passes.
    EXPECT_THROW(readFieldAsInt(doc, "t", v), bson::DBException);
}

TEST(CodecUtil, CorruptDocumentHasNoFields) {
    std::string bytes = bytesOf(BSON("n" << 3 << "t" << "text"));
    // A BSON string is preceded by its length as a little-endian int32, so four bytes before the
    // text is the low byte. It changes from 5 (four letters and the NUL) to 112, while the whole
    // document is only 24 bytes.
    bytes[bytes.find("text") - 4] = 0x70;  // text length beyond the document
    bson::BSONObj doc(bytes.data());
    EXPECT_FALSE(isValidDocument(doc));
    int v = -1;
    // "n" itself is intact and comes before the damage, but the read still fails: a document that
    // is not valid as a whole yields no fields.
    EXPECT_FALSE(readFieldAsInt(doc, "n", v));
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(isValidDocument(BSON("n" << 3)));
    EXPECT_TRUE(isValidDocument(bson::BSONObj()));
}

// The readers' own scan settles most documents without the BSON library's
// validation; it must never call sound what the library rejects, and
// isValidDocument must answer as the library does. Every byte of documents
// of every element type is mutated in turn, then random bytes.
TEST(CodecUtil, ValidationAgreesWithTheBsonLibrary) {
    bson::OID oid;
    oid.init("0123456789abcdef01234567");
    bson::BSONObjBuilder all;
    all.append("d", 1.5).append("s", "text").append("o", BSON("i" << 1 << "e" << bson::BSONObj()));
    all.append("a", BSON_ARRAY(1 << "x" << BSON_ARRAY(2.5)));
    all.appendBinData("b", 3, bson::BinDataGeneral, "xyz");
    all.appendUndefined("u");
    all.append("id", oid).append("t", true).appendDate("D", bson::Date_t(5)).appendNull("n");
    all.appendRegex("r", "a.c", "i");
    all.appendDBRef("R", "ns", oid);
    all.appendCode("c", "f()").appendSymbol("y", "sym");
    all.appendCodeWScope("w", "g()", BSON("k" << 1));
    all.append("I", 7).appendTimestamp("T").append("L", 9LL);
    all.appendMinKey("m").appendMaxKey("M");
    bson::BSONObjBuilder deep;
    {
        bson::BSONObj inner = BSON("x" << 1);
        for (int i = 0; i < 40; ++i) inner = BSON("x" << inner);  // beyond the scan's depth
        deep.append("deep", inner);
    }
    bson::BSONObjBuilder snapshot;
    // Made only of plain numbers and arrays of numbers, this is the kind of document the scan must
    // settle without help, as checked after the loops.
    snapshot.append("G", 1700000000123LL).append("0", 10.25).append("3", 5000);
    snapshot.append("d", BSON_ARRAY(10.2 << 10.19 << 10.18 << 10.17 << 10.16));
    snapshot.append("e", BSON_ARRAY(100LL << 200LL << 300LL << 400LL << 500LL));
    const std::string seeds[] = {bytesOf(all.obj()), bytesOf(deep.obj()), bytesOf(snapshot.obj()),
                                 bytesOf(bson::BSONObj())};

    int scanned = 0, checked = 0;
    auto check = [&](std::string bytes) {
        // Five bytes is the smallest document: a four-byte length and the closing NUL. The length
        // check that follows is needed too, since the library trusts the prefix and would read
        // past the string. A prefix shorter than the bytes is fine; the rest is ignored.
        if (bytes.size() < 5) return;
        int32_t length = codec_detail::readInt32(bytes.data());
        if (length < 5 || static_cast<size_t>(length) > bytes.size()) return;  // no document of these bytes
        ++checked;
        bson::BSONObj doc(bytes.data());
        const bool library = bson::validateBSON(bytes.data(), static_cast<uint64_t>(length)).isOK();
        const bool sound = codec_detail::soundByScan(bytes.data(), static_cast<size_t>(length));
        if (sound) ++scanned;
        // This is one-sided on purpose. The scan may decline a valid document, which costs only
        // the slower validation, but accepting one that the library rejects would let a bad
        // document through. isValidDocument, by contrast, must match exactly.
        ASSERT_TRUE(!sound || library) << toHex(bytes);
        ASSERT_EQ(isValidDocument(doc), library) << toHex(bytes);
    };
    // A fixed seed makes each run try the same mutations, so a failure can be repeated from the
    // hex it prints.
    std::mt19937 random(14);
    for (const std::string& seed : seeds) {
        check(seed);
        for (size_t i = 0; i < seed.size(); ++i) {
            // Small values hit type codes and short lengths; 0x7f, 0x80 and 0xff sit at the sign
            // boundary of a byte.
            for (int value : {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x7f, 0x80, 0xff}) {
                std::string bytes = seed;
                bytes[i] = static_cast<char>(value);
                check(bytes);
            }
            std::string bytes = seed;
            bytes[i] = static_cast<char>(bytes[i] + 1);
            check(bytes);
            // The byte already holds the original plus 1, so taking off 2 gives the original minus
            // 1: lengths are tried one too long and one too short.
            bytes[i] = static_cast<char>(bytes[i] - 2);
            check(bytes);
        }
        for (int round = 0; round < 20000; ++round) {
            std::string bytes = seed;
            for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k)
                bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
            // About one round in four also cuts the bytes to between 4 and size - 1. For the empty
            // document that always means 4, which `check` skips.
            if (random() % 4 == 0) bytes.resize(4 + random() % (bytes.size() - 4));
            check(bytes);
        }
    }
    // Mutants with an unusable length prefix are skipped, so the count guards against a run that
    // compared almost nothing.
    EXPECT_GT(checked, 50000);
    // The scan does settle the plain documents itself.
    EXPECT_TRUE(codec_detail::soundByScan(seeds[2].data(), seeds[2].size()));
    // Likewise, the one-sided assertion would hold trivially if the scan never accepted anything.
    EXPECT_GT(scanned, 1000);
}

TEST(QuoteDataType, CodesSelectRecordTypes) {
    EXPECT_EQ(static_cast<int>(QuoteDataType::FeedraAllData), 3000);
    EXPECT_EQ(static_cast<int>(QuoteDataType::KLineData), 3001);
    EXPECT_EQ(static_cast<int>(QuoteDataType::DividData), 4000);
    EXPECT_EQ(static_cast<int>(QuoteDataType::Notice), 9000);
    EXPECT_EQ(static_cast<int>(QuoteDataType::CustomDataFirst), 8000);
    EXPECT_EQ(static_cast<int>(QuoteDataType::CustomDataLast), 8999);
    for (int code : {1010, 1808, 2026, 3011, 4011, 5100, 7007, 8000, 8500, 8999, 9000})
        EXPECT_TRUE(isKnownQuoteDataType(code)) << code;
    // 7999 and 9001 lie just outside known codes, and 3003 and 6000 fall in gaps, so a plain range
    // test would not pass.
    for (int code : {1803, 3003, 6000, 7999, 9001, 0, -1, -3000})
        EXPECT_FALSE(isKnownQuoteDataType(code)) << code;
    // The table macro applies its argument to each entry, so this counts the entries. Adding or
    // removing a code means changing the 50 below.
    int listed = 0;
#define COUNT_CODE(code, name) ++listed;
    FEEDRA_QUOTE_DATA_TYPES(COUNT_CODE)
#undef COUNT_CODE
    EXPECT_EQ(listed, 50);  // and the range 8000..8999
}
