// BSON form of connection descriptions in its three codec forms.
#include <gtest/gtest.h>

#include "feedra/connectioninfo.h"
#include "testing/codecgolden.h"
#include "testing/oracle.h"

using feedra::ConnectionInfo;
using namespace feedra_testing;

namespace {

// Checks the BSON codec of ConnectionInfo for plain values, raw pointers and shared pointers.
// Reference bytes from a Python oracle are compared with what the codec writes and then read back
// through all three forms. A single field visitor drives both the filling and the checking, so the
// two cannot drift apart. The other tests cover defaults, null pointers, elements of the wrong
// type and what a target keeps when keys are missing.
typedef utils::Codec<ConnectionInfo> ValueCodec;
typedef utils::Codec<ConnectionInfo*> PointerCodec;
typedef utils::Codec<boost::shared_ptr<ConnectionInfo>> SharedCodec;

// Passes each key with a reference to its member, so a callback can fill the object as well as
// check it. The members differ in type, which is why callers pass generic lambdas. A field added
// to the codec must be added here too, or its value goes unchecked.
template <class F>
void visitInfo(ConnectionInfo& r, F f) {
    f("type", r.type);
    f("pid", r.pid);
    f("name", r.name);
    f("name_zh", r.name_zh);
    f("brokerId", r.brokerId);
    f("investorId", r.investorId);
    f("password", r.password);
    f("addrs", r.addrs);
    f("wholefeedra", r.wholefeedra);
}

// Without oracle output this returns a static empty form instead of a dangling reference, and the
// test can then stop on the empty bytes with a clear message.
const GoldenForm& goldenInfo() {
    static const GoldenForm empty;
    auto it = goldenForms().find("ConnectionInfo");
    return it == goldenForms().end() ? empty : it->second;
}

// Dereferences the lookup of every key, so the golden form must be known to exist before this is
// called.
ConnectionInfo infoFromGolden() {
    ConnectionInfo info;
    visitInfo(info, [&](const char* key, auto& member) { setFrom(*goldenInfo().find(key), 0, member); });
    return info;
}

void expectGolden(ConnectionInfo& info) {
    visitInfo(info, [&](const char* key, auto& member) { expectMember(*goldenInfo().find(key), member); });
}

}  // namespace

TEST(ConnectionInfo, GoldenDocumentBothDirections) {
    ASSERT_FALSE(goldenInfo().bytes.empty()) << "the python3-bson oracle is missing";
    ConnectionInfo source = infoFromGolden();
    // Set so that the byte comparison also proves that this member is never written.
    source.extraText1 = "not carried";
    bson::BSONObjBuilder b;
    ValueCodec::instance().appendToBuilder(b, "ci", source);
    EXPECT_EQ(toHex(bytesOf(b.obj())), toHex(goldenInfo().bytes));

    // The object is a view of the golden buffer and does not own it, so the bytes must outlive
    // doc.
    bson::BSONObj doc(goldenInfo().bytes.data());
    ConnectionInfo value;
    ValueCodec::instance().bsonValue(doc["ci"], value);
    expectGolden(value);
    EXPECT_TRUE(value.extraText1.empty());

    // The pointer must start as null or point to a heap object, because reading into it releases
    // what it held before. The new object belongs to the caller, hence the delete below.
    ConnectionInfo* p = nullptr;
    PointerCodec::instance().bsonValue(doc["ci"], p);
    ASSERT_NE(p, nullptr);
    expectGolden(*p);
    delete p;

    boost::shared_ptr<ConnectionInfo> sp;
    SharedCodec::instance().bsonValue(doc["ci"], sp);
    ASSERT_TRUE(sp);
    expectGolden(*sp);
}

TEST(ConnectionInfo, DefaultHasNineElementsInOrder) {
    bson::BSONObjBuilder b;
    ValueCodec::instance().appendToBuilder(b, "k", ConnectionInfo());
    // Default fields are written too: empty strings, an empty array and zeros all appear, which
    // makes nine elements. Only wholefeedra has a default other than zero or empty.
    std::vector<std::string> want = {"doc 0",        "k doc 9",         "k.type i32 0",     "k.pid i32 0",
                                     "k.name str ",  "k.name_zh str ",  "k.brokerId str ",  "k.investorId str ",
                                     "k.password str ", "k.addrs arr 0", "k.wholefeedra i32 1"};
    EXPECT_EQ(describeDocuments({bytesOf(b.obj())}), want);
}

TEST(ConnectionInfo, NullPointersGiveEmptyDocuments) {
    bson::BSONObjBuilder b;
    PointerCodec::instance().appendToBuilder(b, "p", nullptr);
    SharedCodec::instance().appendToBuilderV2(b, "s", boost::shared_ptr<ConnectionInfo>());
    bson::BSONArrayBuilder arr(b.subarrayStart("a"));
    PointerCodec::instance().appendToArrayBuilder(arr, nullptr);
    ConnectionInfo one;
    one.pid = 4;
    PointerCodec::instance().appendToArrayBuilderV2(arr, &one);
    // The array builder writes into b's buffer, so it has to be closed before b.obj() finishes the
    // document.
    arr.done();
    std::vector<std::string> lines = describeDocuments({bytesOf(b.obj())});
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[1], "p doc 0");
    EXPECT_EQ(lines[2], "s doc 0");
    EXPECT_EQ(lines[3], "a arr 2");
    // A null pointer keeps its place in the array as an empty document, so later entries do not
    // move up.
    EXPECT_EQ(lines[4], "a.0 doc 0");
    EXPECT_EQ(lines[5], "a.1 doc 9");
}

TEST(ConnectionInfo, ReadsOnlyEmbeddedDocuments) {
    bson::BSONObj doc = BSON("n" << 5 << "arr" << BSON_ARRAY(1));
    ConnectionInfo value;
    value.name = "kept";
    ValueCodec::instance().bsonValue(doc["n"], value);
    ValueCodec::instance().bsonValue(doc["arr"], value);
    // A missing key yields an end-of-object element, which must be ignored just like a number or
    // an array.
    ValueCodec::instance().bsonValue(doc["absent"], value);
    EXPECT_EQ(value.name, "kept");

    ConnectionInfo* p = &value;  // not released: no object is made
    PointerCodec::instance().bsonValue(doc["n"], p);
    EXPECT_EQ(p, &value);
    boost::shared_ptr<ConnectionInfo> sp;
    SharedCodec::instance().bsonValue(doc["n"], sp);
    EXPECT_FALSE(sp);
}

TEST(ConnectionInfo, MissingKeysAndAddressLists) {
    bson::BSONObj doc = BSON("ci" << BSON("name" << "n" << "addrs" << BSON_ARRAY("b" << "c")));
    // New objects keep their defaults for absent keys...
    ConnectionInfo* p = nullptr;
    PointerCodec::instance().bsonValue(doc["ci"], p);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->wholefeedra, 1);
    // ...and reading again into the same pointer releases the first object
    // (the leak check of the sanitizer build sees it otherwise).
    PointerCodec::instance().bsonValue(doc["ci"], p);
    // The second read made a fresh object, so the list is b, c and not b, c, b, c. Reading into an
    // existing value appends instead, as the last check of this test shows.
    EXPECT_EQ(p->addrs, (std::vector<std::string>{"b", "c"}));
    delete p;

    boost::shared_ptr<ConnectionInfo> sp;
    SharedCodec::instance().bsonValue(doc["ci"], sp);
    EXPECT_EQ(sp->wholefeedra, 1);

    // An existing target keeps what the document lacks; addresses append.
    ConnectionInfo value;
    // Set to 0 because the default is 1: a codec that reset absent fields to their defaults would
    // be noticed.
    value.wholefeedra = 0;
    value.addrs = {"a"};
    ValueCodec::instance().bsonValue(doc["ci"], value);
    EXPECT_EQ(value.wholefeedra, 0);
    EXPECT_EQ(value.name, "n");
    EXPECT_EQ(value.addrs, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ConnectionInfo, WrongTypeInsideStopsWithFieldsBeforeKept) {
    // The string under pid makes the read throw after type has been stored and before name is
    // reached, so the target is left partly filled.
    bson::BSONObj doc = BSON("ci" << BSON("type" << 3 << "pid" << "x" << "name" << "n"));
    ConnectionInfo value;
    EXPECT_THROW(ValueCodec::instance().bsonValue(doc["ci"], value), bson::DBException);
    EXPECT_EQ(value.type, 3);
    EXPECT_TRUE(value.name.empty());
}
