// Scalar BSON codecs: what the writers produce (element types checked by
// python3-bson) and the accept/raise table of the readers over elements that
// python3-bson builds.
#include "utils/codec.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/oracle.h"

namespace {

using feedra_testing::fromHex;
using feedra_testing::runOracle;
using feedra_testing::toHex;

// Drives the scalar codecs in both directions, with Python as the independent side. For writing, a
// document built here goes to the oracle as hex, and its description comes back as one line per
// element, which this function splits for comparison. For reading, the oracle builds the document,
// and a table says for each element which codecs accept it and with what value. The last two tests
// need no oracle: they check that a document read outlives its source and that extreme numbers
// survive a round trip.
std::vector<std::string> pythonTypes(const bson::BSONObj& doc) {
    auto r = runOracle("bson_oracle.py", {"types"},
                       toHex(std::string(doc.objdata(), static_cast<size_t>(doc.objsize()))));
    EXPECT_EQ(r.status, 0) << "python3-bson oracle missing or failed";
    std::vector<std::string> lines;
    size_t from = 0;
    // Splits on newlines without producing an empty last line: "a\nb\n" gives two lines, because
    // `from` then equals the size. A last line with no newline is still kept.
    while (from < r.output.size()) {
        size_t nl = r.output.find('\n', from);
        if (nl == std::string::npos) nl = r.output.size();
        lines.push_back(r.output.substr(from, nl - from));
        from = nl + 1;
    }
    return lines;
}

TEST(Codec, WritersProduceTheDocumentedTypes) {
    bson::BSONObjBuilder b;
    utils::Codec<int>::appendToBuilder(b, "i", -7);
    utils::Codec<int64>::appendToBuilder(b, "l", 1LL << 40);
    utils::Codec<int64>::instance().appendToBuilderV2(b, "small", 3);  // stays int64
    utils::Codec<double>::appendToBuilder(b, "d", 2.5);
    // The length 3 is given because a plain literal would end at the NUL; the oracle must show all
    // three characters.
    utils::Codec<std::string>::appendToBuilder(b, "s", std::string("x\0y", 3));
    // The dot is part of the field's name. The expected list has "k.y" at the top level and no
    // line for a parent "k".
    utils::Codec<std::string>::appendToBuilder(b, std::string("k.y"), "");
    utils::Codec<bson::BSONObj>::appendToBuilder(b, "o", BSON("a" << 1));
    {
        // The array is written inside the buffer of `b`, so it has to be closed with done() before
        // b.obj() finishes the document.
        bson::BSONArrayBuilder a(b.subarrayStart("arr"));
        utils::Codec<int>::appendToArrayBuilder(a, 1);
        utils::Codec<int64>::appendToArrayBuilder(a, 2);
        utils::Codec<double>::appendToArrayBuilderV2(a, 3.0);
        utils::Codec<std::string>::appendToArrayBuilder(a, "four");
        utils::Codec<bson::BSONObj>::appendToArrayBuilder(a, bson::BSONObj());
        a.done();
    }
    // A container's own line comes first, then one line for each of its items under a dotted path.
    // The item types matter here: arr.0 stays int while arr.1, with an equally small value, must
    // be Int64.
    std::vector<std::string> expected = {
        "i int -7",
        "l Int64 1099511627776",
        "small Int64 3",
        "d float 2.5",
        "s str 'x\\x00y'",
        "k.y str ''",
        "o SON SON([('a', 1)])",
        "o.a int 1",
        "arr list [1, 2, 3.0, 'four', SON([])]",
        "arr.0 int 1",
        "arr.1 Int64 2",
        "arr.2 float 3.0",
        "arr.3 str 'four'",
        "arr.4 SON SON([])",
    };
    EXPECT_EQ(pythonTypes(b.obj()), expected);
}

// Outcome of reading one element with one codec.
struct Want {
    // When false, the read must throw and `value` is not looked at.
    bool ok;
    double value;  // for the numeric codecs (NaN: expect NaN)
};
const Want RAISE = {false, 0};
Want ok(double v) { return {true, v}; }

// One row per fixture element. The numeric codecs need an expected value because they convert; for
// strings and documents the table says only whether the read succeeds.
struct ReadCase {
    const char* key;
    Want asInt, asInt64, asDouble;
    bool asString, asObj;
};

// The target starts at 42 so that a failed read which had already stored something would show. The
// codec has to decide before it assigns.
template <typename T>
void checkNumeric(const bson::BSONElement& e, const Want& want, const char* codec) {
    T v = static_cast<T>(42);
    if (!want.ok) {
        EXPECT_THROW(utils::Codec<T>::bsonValue(e, v), bson::MsgAssertionException)
            << codec << " of " << e.fieldName();
        EXPECT_EQ(v, static_cast<T>(42)) << "target changed by a failed read";
        return;
    }
    // A failure here leaves only this function, so the caller still goes on to the next codec.
    ASSERT_NO_THROW(utils::Codec<T>::bsonValue(e, v)) << codec << " of " << e.fieldName();
    // NaN compares unequal to itself, so an equality check would fail even on a correct read.
    if (std::isnan(want.value))
        EXPECT_TRUE(std::isnan(static_cast<double>(v))) << e.fieldName();
    else
        EXPECT_EQ(v, static_cast<T>(want.value)) << codec << " of " << e.fieldName();
}

TEST(Codec, ReadersAcceptOrRaiseByElementType) {
    auto r = runOracle("bson_oracle.py", {"fixture"});
    ASSERT_EQ(r.status, 0) << "python3-bson oracle missing or failed";
    const std::string bytes = fromHex(r.output);
    // The object is only a view of the bytes, so `bytes` must live as long as `doc` and the
    // elements taken from it.
    bson::BSONObj doc(bytes.data());
    // The document's own length prefix has to match what was decoded, which catches output cut
    // short or with extra bytes.
    ASSERT_EQ(static_cast<size_t>(doc.objsize()), bytes.size());

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Doubles are cut toward zero first and checked for range afterwards: -2147483648.9 becomes
    // -2147483648 and fits an int, while 2147483648 is one too large for int but fine for int64.
    // In the same way 9223372036854775808, which is 2^63, is one above int64's maximum. Integers
    // read as int must fit too, so the stored type alone does not decide. Booleans do not count as
    // numbers, and an array is not accepted as a document.
    const ReadCase cases[] = {
        // key          int               int64                     double                   str    obj
        {"i32",         ok(7),            ok(7),                    ok(7),                   false, false},
        {"i32min",      ok(-2147483648.), ok(-2147483648.),         ok(-2147483648.),        false, false},
        {"i64",         RAISE,            ok(1099511627776.),       ok(1099511627776.),      false, false},
        {"i64small",    ok(-5),           ok(-5),                   ok(-5),                  false, false},
        {"dpos",        ok(3),            ok(3),                    ok(3.9),                 false, false},
        {"dneg",        ok(-3),           ok(-3),                   ok(-3.9),                false, false},
        {"dnan",        RAISE,            RAISE,                    ok(nan),                 false, false},
        {"dinf",        RAISE,            RAISE,                    ok(inf),                 false, false},
        {"d2p31",       RAISE,            ok(2147483648.),          ok(2147483648.),         false, false},
        {"dnegEdge",    ok(-2147483648.), ok(-2147483648.),         ok(-2147483648.9),       false, false},
        {"d1e10",       RAISE,            ok(1e10),                 ok(1e10),                false, false},
        {"d2p63",       RAISE,            RAISE,                    ok(9223372036854775808.), false, false},
        {"str",         RAISE,            RAISE,                    RAISE,                   true,  false},
        {"empty",       RAISE,            RAISE,                    RAISE,                   true,  false},
        {"doc",         RAISE,            RAISE,                    RAISE,                   false, true},
        {"arr",         RAISE,            RAISE,                    RAISE,                   false, false},
        {"bool",        RAISE,            RAISE,                    RAISE,                   false, false},
        {"null",        RAISE,            RAISE,                    RAISE,                   false, false},
        {"bin",         RAISE,            RAISE,                    RAISE,                   false, false},
        {"absent",      RAISE,            RAISE,                    RAISE,                   false, false},
    };
    for (const ReadCase& c : cases) {
        bson::BSONElement e = doc[c.key];
        // Looking up a missing name gives an end-of-object element. Without this check a field
        // missing from the fixture would pass unnoticed in rows that expect an exception.
        ASSERT_EQ(std::string(c.key) == "absent", e.eoo()) << c.key;
        checkNumeric<int>(e, c.asInt, "int");
        checkNumeric<int64>(e, c.asInt64, "int64");
        checkNumeric<double>(e, c.asDouble, "double");

        // As with the numbers, a known starting value shows whether a refused read left the target
        // alone.
        std::string s = "keep";
        if (c.asString) {
            EXPECT_NO_THROW(utils::Codec<std::string>::bsonValue(e, s)) << c.key;
        } else {
            EXPECT_THROW(utils::Codec<std::string>::bsonValue(e, s), bson::MsgAssertionException) << c.key;
            EXPECT_EQ(s, "keep");
        }
        bson::BSONObj o = BSON("keep" << 1);
        if (c.asObj) {
            EXPECT_NO_THROW(utils::Codec<bson::BSONObj>::bsonValue(e, o)) << c.key;
        } else {
            EXPECT_THROW(utils::Codec<bson::BSONObj>::bsonValue(e, o), bson::MsgAssertionException) << c.key;
            EXPECT_EQ(o.firstElementFieldName(), std::string("keep"));
        }
    }

    // int64's upper edge is exact; the string keeps its NUL byte.
    int64 big = 0;
    // This value is checked apart from the table because the table holds doubles, and 2^63 - 1 has
    // no exact double: it would round up to 2^63.
    utils::Codec<int64>::bsonValue(doc["i64max"], big);
    EXPECT_EQ(big, std::numeric_limits<int64>::max());
    std::string s;
    utils::Codec<std::string>::bsonValue(doc["str"], s);
    EXPECT_EQ(s, std::string("a\0b", 3));
}

TEST(Codec, DocumentReadIsAnOwnedCopy) {
    bson::BSONObj read;
    {
        bson::BSONObj outer = BSON("doc" << BSON("x" << 1 << "y" << "z"));
        // The element points into the buffer of `outer`, which is freed at the closing brace. A
        // codec that stored a view would leave `read` dangling.
        utils::Codec<bson::BSONObj>::bsonValue(outer["doc"], read);
    }  // the outer buffer is gone
    EXPECT_TRUE(read.isOwned());
    EXPECT_EQ(read["x"].numberInt(), 1);
    EXPECT_EQ(read["y"].str(), "z");
}

TEST(Codec, RoundTripThroughBuilder) {
    bson::BSONObjBuilder b;
    utils::Codec<int>::appendToBuilder(b, "i", std::numeric_limits<int>::min());
    utils::Codec<int64>::appendToBuilder(b, "l", std::numeric_limits<int64>::min());
    utils::Codec<double>::appendToBuilder(b, "d", -0.0);
    bson::BSONObj doc = b.obj();
    // The starting values differ from the expected ones, so a read that stored nothing could not
    // pass.
    int i = 0;
    int64 l = 0;
    double d = 1;
    utils::Codec<int>::bsonValue(doc["i"], i);
    utils::Codec<int64>::bsonValue(doc["l"], l);
    utils::Codec<double>::bsonValue(doc["d"], d);
    EXPECT_EQ(i, std::numeric_limits<int>::min());
    EXPECT_EQ(l, std::numeric_limits<int64>::min());
    // -0.0 == 0 is true, so only the sign bit shows that the double was not rebuilt from an
    // integer or otherwise normalised.
    EXPECT_TRUE(d == 0 && std::signbit(d));
}

}  // namespace
