// BSON form of instruments and ETF components against golden documents built
// by python3-bson (tests/python/instrument_golden.py), both directions; key
// texts; the codecs' element handling.
#include "jxservice/instrumentcodec.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jxservice/instruments.h"
#include "testing/oracle.h"

using namespace jxservice;
using feedra_testing::fromHex;
using feedra_testing::toHex;

namespace {

// Checks that the instrument and ETF component codecs write the same bytes as a separate Python
// BSON encoder, and that they read such documents back. Coded fields become text tokens in form
// order; requests built from them go to the oracle, whose hex answers return as raw bytes to be
// compared with written documents or handed to the readers. Later tests give the readers wrong
// types and damaged bytes and check what the target still holds. Hex keeps spaces and NULs out of
// a request line, and "-" stands for an empty string, which would otherwise vanish between the
// separators.
std::string token(const std::string& v) { return v.empty() ? "-" : toHex(v); }
std::string token(int32 v) { return std::to_string(v); }
// Seventeen significant digits bring a double back exactly, so the oracle can rebuild the same
// eight bytes. The longest texts, such as -1.7976931348623157e+308 with its 24 characters, fit the
// buffer.
std::string token(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The form macro expands to one push per coded field, so a token's index is its field's place in
// the form. Tests replace tokens by index and depend on this: 1 is InstrumentID, 3 PriceTick, 4
// OpenDate and 5 PreClose. Reordering the form means changing those indexes.
std::vector<std::string> tokensOf(const CInstrumentDetail& d) {
    std::vector<std::string> out;
#define TOKEN(kind, field, read) out.push_back(token(d.field));
    JX_INSTRUMENT_FORM(TOKEN)
#undef TOKEN
    return out;
}

// Same scheme for the component, where index 1 is m_componentVolume. The m_extra fields are not
// part of the form, so they do not reach the oracle.
std::vector<std::string> tokensOf(const CETFComponentStockInfo& c) {
    std::vector<std::string> out;
#define TOKEN(kind, field) out.push_back(token(c.field));
    JX_ETF_COMPONENT_FORM(TOKEN)
#undef TOKEN
    return out;
}

// The oracle's documents for the requests "WRAP FORM TOKENS...", in order.
std::vector<std::string> golden(const std::vector<std::string>& requests) {
    std::string input;
    for (const std::string& r : requests) input += r + "\n";
    // A single oracle run answers the whole batch, one line of hex per request, so the answers are
    // matched to requests by position alone.
    auto result = feedra_testing::runOracle("instrument_golden.py", {}, input);
    EXPECT_EQ(result.status, 0) << "the python3-bson oracle is missing or failed";
    std::vector<std::string> out;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) out.push_back(fromHex(line));
    EXPECT_EQ(out.size(), requests.size());
    // The EXPECT checks above record a failure but do not leave the function. Resizing keeps the
    // callers' docs[i] within bounds; a document that did not come back is an empty string.
    out.resize(requests.size());
    return out;
}

// Joins with single spaces, which works because the tokens themselves hold none: strings are hex
// or "-", and numbers are plain text.
std::string request(const std::string& wrap, const std::string& form, const std::vector<std::string>& tokens) {
    std::string r = wrap + " " + form;
    for (const std::string& t : tokens) r += " " + t;
    return r;
}

// The explicit size matters: BSON bytes contain NULs, and a copy up to the first one would cut the
// document short.
std::string bytesOf(const bson::BSONObj& o) { return std::string(o.objdata(), o.objsize()); }
// Only a pointer is passed, so the size comes from the document's own leading length word, not
// from the string. Keep the string alive while the object or its elements are in use.
bson::BSONObj docOf(const std::string& bytes) { return bson::BSONObj(bytes.data()); }

// Writes the elements at the top level of a fresh document, which is the layout the "top" requests
// ask of the oracle.
template <class T>
std::string written(const T& v) {
    bson::BSONObjBuilder b;
    utils::appendElements(b, v);
    return bytesOf(b.obj());
}

// An instrument whose coded fields all differ from their defaults.
CInstrumentDetail filledInstrument() {
    CInstrumentDetail d;
    d.ExchangeID = "SH";
    d.InstrumentID = "600000";
    // The explicit length keeps the NUL inside the name. The literal has six bytes of UTF-8, then
    // a space, "a", NUL and "b", which makes ten; the eleventh is its own terminator, so the name
    // also ends in a NUL. A codec that treated it as a C string would lose the tail.
    d.InstrumentName = std::string("\xe6\xb5\xa6\xe5\x8f\x91 a\0b", 11);
    d.PriceTick = 0.001;
    d.OpenDate = 19991110;
    d.PreClose = 7.25;
    d.UpStopPrice = -1e-300;
    d.DownStopPrice = 6.5;
    d.secuCategory = 3;
    d.secuAttri = -4;
    return d;
}

CETFComponentStockInfo filledComponent() {
    CETFComponentStockInfo c;
    c.m_componentCode = "600519";
    c.m_componentVolume = 2147483647;
    c.m_componentExchID = "SH";
    c.m_eReplaceFlag = -2;
    c.m_dReplaceRatio = 0.1;
    c.m_dReplaceBalance = 12345.678;
    // These two are set although the form leaves them out: written documents must match golden
    // ones that lack them, and the reader test checks that they do not arrive.
    c.m_extra1 = 1;
    c.m_extra3 = "carried";
    return c;
}

// Fields of the form, by key, as tokens (the values compared bit for bit).
std::map<std::string, std::string> formFields(const CInstrumentDetail& d) {
    std::map<std::string, std::string> m;
#define FIELD(kind, field, read) m[#field] = token(d.field);
    JX_INSTRUMENT_FORM(FIELD)
#undef FIELD
    return m;
}

// Compares whole documents as hex, so element order, types and length words must all agree with
// the oracle, not just the values.
TEST(InstrumentCodec, WriterGivesTheGoldenDocuments) {
    CInstrumentDetail plain;
    CInstrumentDetail filled = filledInstrument();
    CFutureInstrument future;  // written with its base fields only
    // Assigns through the base reference, so only the CInstrumentDetail part of the future is
    // filled from the instrument.
    static_cast<CInstrumentDetail&>(future) = filled;
    // The future's own fields get values of their own, so that if one were written, the bytes
    // would differ from docs[1].
    future.ProductID = "IF";
    future.TradingDay = 20240102;
    future.CreateDate = 1;
    future.ExpireDate = 2;
    future.DayCountFromIPO = 3;
    CETFComponentStockInfo component;
    CETFComponentStockInfo component2 = filledComponent();

    // The order fixes the meaning of docs[0] to docs[7] below. "top" puts the elements directly in
    // the document, "under:inst" puts them in a document under the key inst, and "items:2" asks
    // for an array of two equal documents.
    const auto docs = golden({request("top", "instrument", tokensOf(plain)),
                              request("top", "instrument", tokensOf(filled)),
                              request("top", "component", tokensOf(component)),
                              request("top", "component", tokensOf(component2)),
                              request("under:inst", "instrument", tokensOf(filled)),
                              request("items:2", "instrument", tokensOf(filled)),
                              request("under:c", "component", tokensOf(component2)),
                              request("items:2", "component", tokensOf(component2))});
    ASSERT_EQ(docs.size(), 8u);
    EXPECT_EQ(toHex(written(plain)), toHex(docs[0]));
    EXPECT_EQ(toHex(written(filled)), toHex(docs[1]));
    EXPECT_EQ(toHex(written(future)), toHex(docs[1]));
    EXPECT_EQ(toHex(written(component)), toHex(docs[2]));
    EXPECT_EQ(toHex(written(component2)), toHex(docs[3]));

    // The default instrument holds ten elements: PriceTick 0.01, DBL_MAX prices.
    bson::BSONObj d0 = docOf(docs[0]);
    EXPECT_EQ(d0.nFields(), 10);
    EXPECT_EQ(d0["PriceTick"].Double(), 0.01);
    EXPECT_EQ(d0["DownStopPrice"].Double(), DBL_MAX);

    using InstCodec = utils::Codec<CInstrumentDetail>;
    using CompCodec = utils::Codec<CETFComponentStockInfo>;
    // The plain and the V2 entry points must give identical bytes, so both passes compare against
    // the same golden documents.
    for (int v2 = 0; v2 < 2; ++v2) {
        SCOPED_TRACE(v2 ? "V2" : "V1");
        bson::BSONObjBuilder under;
        if (v2) InstCodec::instance().appendToBuilderV2(under, "inst", filled);
        else InstCodec::instance().appendToBuilder(under, "inst", filled);
        EXPECT_EQ(toHex(bytesOf(under.obj())), toHex(docs[4]));

        // Two items rather than one also check the array's index keys, "0" and "1".
        bson::BSONArrayBuilder items;
        for (int i = 0; i < 2; ++i) {
            if (v2) InstCodec::appendToArrayBuilderV2(items, filled);
            else InstCodec::appendToArrayBuilder(items, filled);
        }
        EXPECT_EQ(toHex(bytesOf(items.arr())), toHex(docs[5]));

        bson::BSONObjBuilder cunder;
        if (v2) CompCodec::appendToBuilderV2(cunder, "c", component2);
        else CompCodec::appendToBuilder(cunder, "c", component2);
        EXPECT_EQ(toHex(bytesOf(cunder.obj())), toHex(docs[6]));

        bson::BSONArrayBuilder citems;
        for (int i = 0; i < 2; ++i) {
            if (v2) CompCodec::appendToArrayBuilderV2(citems, component2);
            else CompCodec::appendToArrayBuilder(citems, component2);
        }
        EXPECT_EQ(toHex(bytesOf(citems.arr())), toHex(docs[7]));
    }
}

TEST(InstrumentCodec, ReaderTakesTheGoldenDocuments) {
    const CInstrumentDetail filled = filledInstrument();
    // "~" leaves a key out of the document. With ten tokens and only index 1 replaced, the
    // document holds InstrumentID alone.
    std::vector<std::string> onlyId(10, "~");
    onlyId[1] = token(std::string("000001"));
    // Other numeric types that the scalar codecs take: int64 date, int32 tick.
    std::vector<std::string> otherTypes(10, "~");
    // A type prefix makes the oracle store the number in that BSON type instead of the field's
    // usual one. Here PriceTick becomes an int32, and OpenDate and PreClose become int64.
    otherTypes[3] = "i32:1";
    otherTypes[4] = "i64:20240102";
    otherTypes[5] = "i64:-3";
    const auto docs = golden({request("top", "instrument", tokensOf(filled)),
                              request("top", "instrument", onlyId),
                              request("top", "instrument", otherTypes),
                              request("top", "component", tokensOf(filledComponent()))});
    ASSERT_EQ(docs.size(), 4u);

    // The eight read keys; secuCategory and secuAttri keep the target's values.
    CInstrumentDetail target;
    // The document says 3 and the target says 9, so a reader that took this key would be noticed.
    // secuAttri works the same way with -4 in the document and the default 0 in the target.
    target.secuCategory = 9;
    utils::bsonValueFromObj(docOf(docs[0]), target);
    auto expected = formFields(filled);
    expected["secuCategory"] = token(9);
    expected["secuAttri"] = token(0);
    EXPECT_EQ(formFields(target), expected);

    // A written instrument with secuCategory 3 read into a default one keeps 0.
    CInstrumentDetail fresh;
    // A round trip through the project's own writer is therefore not an identity: 3 goes out, and
    // the default 0 stays.
    utils::bsonValueFromObj(docOf(written(filled)), fresh);
    EXPECT_EQ(fresh.secuCategory, 0);
    EXPECT_EQ(fresh.InstrumentName, filled.InstrumentName);

    // Only the keys present change.
    CInstrumentDetail held = filled;
    // docs[1] holds one key, so a reader that reset absent fields to defaults would lose the rest
    // of the held instrument.
    utils::bsonValueFromObj(docOf(docs[1]), held);
    auto heldExpected = formFields(filled);
    heldExpected["InstrumentID"] = token(std::string("000001"));
    EXPECT_EQ(formFields(held), heldExpected);

    CInstrumentDetail converted;
    utils::bsonValueFromObj(docOf(docs[2]), converted);
    EXPECT_EQ(converted.PriceTick, 1.0);
    EXPECT_EQ(converted.OpenDate, 20240102);
    EXPECT_EQ(converted.PreClose, -3.0);
    // This key is absent from docs[2], so the constructor's DBL_MAX remains.
    EXPECT_EQ(converted.UpStopPrice, DBL_MAX);

    // A component keeps its six coded fields; its extras keep the reader's.
    CETFComponentStockInfo comp;
    // Preset so that the checks below can tell an untouched extra from one reset to its default.
    comp.m_extra2 = 42;
    comp.m_extra4 = 5;
    utils::bsonValueFromObj(docOf(docs[3]), comp);
    const CETFComponentStockInfo src = filledComponent();
    EXPECT_EQ(tokensOf(comp), tokensOf(src));
    EXPECT_EQ(comp.m_extra1, 0);
    EXPECT_EQ(comp.m_extra2, 42);
    EXPECT_EQ(comp.m_extra3, "");
    EXPECT_EQ(comp.m_extra4, 5);
}

TEST(InstrumentCodec, BadInputLeavesTargetsSound) {
    const CInstrumentDetail filled = filledInstrument();
    std::vector<std::string> badTick = tokensOf(filled);
    // Index 3 is PriceTick, here a string although its text is a number: the reader must not parse
    // it.
    badTick[3] = "str:" + toHex("0.01");
    std::vector<std::string> badVolume = tokensOf(filledComponent());
    // A null under m_componentVolume is refused as a wrong type, not treated as an absent key.
    badVolume[1] = "null:";
    const auto docs = golden({request("top", "instrument", badTick),
                              request("under:x", "instrument", tokensOf(filled)),
                              request("top", "component", badVolume)});
    ASSERT_EQ(docs.size(), 3u);

    // A value of a type its codec refuses raises the BSON library's exception;
    // the keys read before it keep their new values, the later ones their old.
    CInstrumentDetail t;
    EXPECT_THROW(utils::bsonValueFromObj(docOf(docs[0]), t), bson::MsgAssertionException);
    // A failed read is not rolled back. InstrumentName comes before PriceTick and already has its
    // new value, while OpenDate comes after and still has its default 0.
    EXPECT_EQ(t.InstrumentName, filled.InstrumentName);
    EXPECT_EQ(t.PriceTick, 0.01);
    EXPECT_EQ(t.OpenDate, 0);
    CETFComponentStockInfo c;
    EXPECT_THROW(utils::bsonValueFromObj(docOf(docs[2]), c), bson::MsgAssertionException);
    EXPECT_EQ(c.m_componentCode, "600519");
    EXPECT_EQ(c.m_componentVolume, 0);

    // bsonValue reads an embedded document only.
    bson::BSONObjBuilder b;
    b.append("text", "SH");
    b.append("num", 5);
    // An array is laid out like a document, and this one even contains an instrument, so it can be
    // refused only by looking at the element's type.
    b.appendArray("arr", BSON("0" << BSON("InstrumentID" << "X")));
    b.appendNull("null");
    // One document holds a key of each form; each codec picks its own key and passes over the
    // other.
    b.append("doc", BSON("InstrumentID" << "Y" << "m_componentCode" << "Z"));
    bson::BSONObj holder = b.obj();
    // "absent" is not in the holder, so indexing gives an end-of-object element, which must be
    // ignored like the wrong types. None of these cases throws, unlike a wrongly typed field
    // inside a document.
    for (const char* key : {"text", "num", "arr", "null", "absent"}) {
        CInstrumentDetail inst = filled;
        utils::Codec<CInstrumentDetail>::instance().bsonValue(holder[key], inst);
        EXPECT_EQ(formFields(inst), formFields(filled)) << key;
        CETFComponentStockInfo comp = filledComponent();
        utils::Codec<CETFComponentStockInfo>::bsonValue(holder[key], comp);
        EXPECT_EQ(tokensOf(comp), tokensOf(filledComponent())) << key;
    }
    CInstrumentDetail inst;
    utils::Codec<CInstrumentDetail>::bsonValue(holder["doc"], inst);
    EXPECT_EQ(inst.InstrumentID, "Y");
    CETFComponentStockInfo comp;
    utils::Codec<CETFComponentStockInfo>::bsonValue(holder["doc"], comp);
    EXPECT_EQ(comp.m_componentCode, "Z");
    // Reads into the instrument that already holds "Y", which shows that a later document replaces
    // an earlier value.
    utils::Codec<CInstrumentDetail>::bsonValue(docOf(docs[1])["x"], inst);
    EXPECT_EQ(formFields(inst)["InstrumentID"], token(filled.InstrumentID));

}

// A document whose bytes fail validation raises the BSON library's exception
// before any field is set, for either reader and through the codecs' element
// reading: the five ways a document's bytes go wrong.
TEST(InstrumentCodec, CorruptDocumentsRaise) {
    CInstrumentDetail filled = filledInstrument();
    bson::BSONObjBuilder withInner;
    utils::appendElements(withInner, filled);
    // The inner document goes last, which gives the corruptions a nested length to damage and
    // fixes the bytes at the document's end.
    withInner.append("inner", BSON("a" << 1 << "b" << "text"));
    const std::string instrument = bytesOf(withInner.obj());

    bson::BSONObjBuilder componentWithInner;
    utils::appendElements(componentWithInner, filledComponent());
    componentWithInner.append("inner", BSON("a" << 1 << "b" << "text"));
    const std::string component = bytesOf(componentWithInner.obj());

    // Each corruption of a document's bytes; the first element is a text
    // (type 02) whose length word follows the type byte and `keyBytes` of key.
    // `found` is part of what the BSON library's validation says of it.
    struct Corruption {
        const char* what;
        // keyBytes counts the key's terminating NUL, as sizeof on the literal does: 11 for
        // "ExchangeID". The string's length word then starts at 4 + 1 + 11 = 16, and its highest
        // byte is at 19. Setting that byte to 7f declares about two billion bytes, far past the
        // document's end.
        void (*apply)(std::string& bytes, size_t keyBytes);
        const char* found;
    };
    const Corruption corruptions[] = {
        {"bad total length", [](std::string& b, size_t) { b[0] = static_cast<char>(b[0] - 3); }, "invalid bson"},
        {"bad string length", [](std::string& b, size_t key) { b[4 + 1 + key + 3] = '\x7f'; }, "invalid bson"},
        {"bad type byte", [](std::string& b, size_t) { b[4] = '\x63'; }, "invalid bson type"},
        {"no terminator", [](std::string& b, size_t) { b[b.size() - 1] = 'x'; }, "no end of c-string"},
        {"bad inner document", [](std::string& b, size_t) {
             // Five letters and a NUL precede the length word, hence 6. The inner document takes 4
             // + 7 + 12 + 1 = 24 bytes and now claims 26.
             const size_t inner = b.find("inner") + 6;  // the inner document's length word
             b[inner] = static_cast<char>(b[inner] + 2);
         }, "length doesn't match"},
    };
    // A second BSON implementation (python3-bson) refuses every corrupted
    // document too, within the length each declares, and reads the originals.
    std::string oracleInput = toHex(instrument) + "\n" + toHex(component) + "\n";
    std::string expected = "valid\nvalid\n";
    for (const Corruption& c : corruptions) {
        std::string bytes = instrument;
        c.apply(bytes, sizeof("ExchangeID"));
        int32_t declared;
        // BSON lengths are little-endian, so this copy gives the right number on a little-endian
        // host.
        std::memcpy(&declared, bytes.data(), sizeof declared);
        // A negative length would turn into a huge size_t and stop here as well, before substr
        // uses it.
        ASSERT_LE(static_cast<size_t>(declared), bytes.size()) << c.what;
        oracleInput += toHex(bytes.substr(0, static_cast<size_t>(declared))) + "\n";
        expected += "invalid\n";
    }
    auto oracle = feedra_testing::runOracle("bson_oracle.py", {"validate"}, oracleInput);
    ASSERT_EQ(oracle.status, 0) << "the python3-bson oracle is missing or failed";
    EXPECT_EQ(oracle.output, expected);

    for (const Corruption& c : corruptions) {
        SCOPED_TRACE(c.what);
        std::string bytes = instrument;
        // The offsets above hold only if the first element is a string, so this is checked before
        // the bytes are changed.
        ASSERT_EQ(bytes[4], '\x02');
        c.apply(bytes, sizeof("ExchangeID"));
        bytes.append(16, '\0');  // a shortened length stays within the buffer
        CInstrumentDetail target = filled;
        // Differs from the document's "SH", so even a write to the very first field would show.
        target.ExchangeID = "keep";
        try {
            utils::bsonValueFromObj(docOf(bytes), target);
            ADD_FAILURE() << "no exception";
        } catch (const bson::MsgAssertionException& e) {
            EXPECT_EQ(e.getCode(), 10334);
            // The text names the document and what its validation found.
            const std::string text = e.what();
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            EXPECT_EQ(text.rfind("Invalid BSONObj of ", 0), 0u) << text;
            EXPECT_NE(text.find(c.found), std::string::npos) << text;
        }
        EXPECT_EQ(target.ExchangeID, "keep");
        EXPECT_EQ(formFields(target)["PriceTick"], token(filled.PriceTick));

        std::string compBytes = component;
        ASSERT_EQ(compBytes[4], '\x02');
        c.apply(compBytes, sizeof("m_componentCode"));
        compBytes.append(16, '\0');
        CETFComponentStockInfo comp;
        EXPECT_THROW(utils::bsonValueFromObj(docOf(compBytes), comp), bson::MsgAssertionException);
        // Still equal to a default component, so the exception came before the first field was
        // set.
        EXPECT_EQ(tokensOf(comp), tokensOf(CETFComponentStockInfo()));
    }

    // Through the codec's element reading too.
    std::string holder = bytesOf(BSON("x" << docOf(instrument)));
    // Damages the highest byte of the string length inside the embedded instrument: 11 bytes of
    // key with its NUL, then 3 more.
    holder[holder.find("ExchangeID") + sizeof("ExchangeID") + 3] = '\x7f';
    CInstrumentDetail target = filled;
    // Built outside EXPECT_THROW: wrapping the bytes and taking the first element must succeed,
    // and the exception must come from bsonValue.
    bson::BSONObj holderDoc = docOf(holder);
    EXPECT_THROW(utils::Codec<CInstrumentDetail>::bsonValue(holderDoc.firstElement(), target),
                 bson::MsgAssertionException);
    EXPECT_EQ(formFields(target), formFields(filled));
}

// A numeric field of any of the three types tried comes back as a double, and a dotted name
// reaches into a sub-document. An absent, empty or null name returns false, whereas a field that
// exists but is no number throws.
TEST(InstrumentCodec, ReadFieldAsDouble) {
    bson::BSONObj doc = BSON("d" << 2.5 << "i" << 7 << "l" << 1LL << "s" << "x"
                                 << "sub" << BSON("v" << 4.5));
    struct Case { const char* field; bool found; double value; } cases[] = {
        {"d", true, 2.5}, {"i", true, 7.0}, {"l", true, 1.0}, {"sub.v", true, 4.5},
        {"absent", false, -1.0}, {"sub.absent", false, -1.0}, {"", false, -1.0}};
    for (const Case& c : cases) {
        // -1.0 is also the value expected in the "not found" rows, so they check that the output
        // is left alone.
        double out = -1.0;
        EXPECT_EQ(utils::readFieldAsDouble(doc, c.field, out), c.found) << c.field;
        EXPECT_EQ(out, c.value) << c.field;
    }
    double out = -1.0;
    EXPECT_FALSE(utils::readFieldAsDouble(doc, nullptr, out));
    EXPECT_THROW(utils::readFieldAsDouble(doc, "s", out), bson::MsgAssertionException);
    EXPECT_EQ(out, -1.0);
}

TEST(InstrumentCodec, KeyTexts) {
    // An instrument's key is exchange, four underscores and id, with the separator kept even when
    // both parts are empty. The last row has 3 + 4 + 3 = 10 bytes and a NUL in the exchange, so
    // the key must be built by length.
    struct Case { std::string exchange, id, key; } cases[] = {
        {"SH", "600000", "SH____600000"},
        {"", "", "____"},
        {"CFFEX", "", "CFFEX____"},
        {std::string("a\0b", 3), "\xe6\xb5\xa6", std::string("a\0b____\xe6\xb5\xa6", 10)},
    };
    for (const Case& c : cases) {
        CStockInstrument s;
        s.ExchangeID = c.exchange;
        s.InstrumentID = c.id;
        EXPECT_EQ(utils::getKey(s), c.key);
        bson::StringBuilder sb;
        sb << "k=";
        // Comparing addresses checks that toStream returns the builder it was given, so calls can
        // be chained.
        EXPECT_EQ(&utils::toStream(sb, s), &sb);
        EXPECT_EQ(sb.str(), "k=" + c.key);
    }
    CETFComponentStockInfo comp;
    // The octal escape ends before the 9, so these are the seven bytes 1, 5, NUL, 9, 9, 0, 0. The
    // key is this code alone; the exchange "SZ" does not appear in it.
    comp.m_componentCode = std::string("15\09900", 7);
    comp.m_componentExchID = "SZ";
    EXPECT_EQ(utils::getKey(comp), comp.m_componentCode);
    bson::StringBuilder sb;
    EXPECT_EQ(utils::toStream(sb, comp).str(), comp.m_componentCode);

    // Two calls must give the same object, not equal copies.
    EXPECT_EQ(&utils::Codec<CInstrumentExtendInfo>::instance(),
              &utils::Codec<CInstrumentExtendInfo>::instance());
    EXPECT_EQ(&utils::Codec<CInstrumentDetail>::instance(), &utils::Codec<CInstrumentDetail>::instance());
}

}  // namespace
