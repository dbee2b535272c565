#pragma once
// BSON form and key text of the base instrument (jxservice::CInstrumentDetail)
// and of the ETF component (jxservice::CETFComponentStockInfo), and their
// codecs utils::Codec<T>. Interface for the host: nothing in the library calls
// these functions.
//
// Instrument document, in the writer's order (key = field name):
//   "ExchangeID" "InstrumentID" "InstrumentName" (strings), "PriceTick"
//   (double), "OpenDate" (int32), "PreClose" "UpStopPrice" "DownStopPrice"
//   (doubles), "secuCategory" "secuAttri" (int32).
// Every key is written every time, whatever the value. The writer reads the
// base fields directly, so an object of any instrument class is written with
// these ten fields only. The reader knows the first eight keys:
// "secuCategory" and "secuAttri" are written but never read back.
//
// Component document, written and read in this order:
//   "m_componentCode" (string), "m_componentVolume" (int32),
//   "m_componentExchID" (string), "m_eReplaceFlag" (int32),
//   "m_dReplaceRatio" "m_dReplaceBalance" (doubles).
// m_extra1 .. m_extra4 are not part of the form.
//
// Readers: the document is validated once, then each key's first element is
// read. A key the document lacks leaves its field as it was; each field is set
// on its own, so the others keep their values. A document that fails the BSON
// library's validation raises its assertion exception
// (bson::MsgAssertionException, code 10334, "Invalid BSONObj of N bytes: "
// and what the validation found wrong) before any field is set. A value
// of a type its scalar codec refuses (see utils/codec.h) raises the same
// exception class, which passes to the caller; fields read before it keep
// their new values.
//
// Key texts: an instrument's is ExchangeID + "____" + InstrumentID, a
// component's is m_componentCode alone (bytes as they are, embedded NULs kept).
//
// Threads: no state and no locks; calls with different builders, documents and
// targets may run at once. A target must not be used by another thread while
// it is filled.

#include <string>

#include "jxservice/instrumentdetail.h"
#include "jxservice/quotestructs.h"
#include "utils/bson.h"
#include "utils/codec.h"
#include "utils/types.h"

// X(kind, field, read): the instrument form in the writer's order; `read` is Y
// for the keys that the reader reads back.
#define JX_INSTRUMENT_FORM(X)                                                                \
    X(str, ExchangeID, Y) X(str, InstrumentID, Y) X(str, InstrumentName, Y)                  \
    X(dbl, PriceTick, Y) X(i32, OpenDate, Y) X(dbl, PreClose, Y) X(dbl, UpStopPrice, Y)      \
    X(dbl, DownStopPrice, Y) X(i32, secuCategory, N) X(i32, secuAttri, N)

// X(kind, field): the component form, in the writer's and the reader's order.
#define JX_ETF_COMPONENT_FORM(X)                                                    \
    X(str, m_componentCode) X(i32, m_componentVolume) X(str, m_componentExchID)     \
    X(i32, m_eReplaceFlag) X(dbl, m_dReplaceRatio) X(dbl, m_dReplaceBalance)

namespace jxservice {
// Holds extended instrument data; this library gives it only its codec object.
class CInstrumentExtendInfo;
}  // namespace jxservice

namespace utils {

// Append the elements of the form to `builder`; neither open nor finish a
// document. Exceptions of the BSON library (document too large) pass.
void appendElements(bson::BSONObjBuilder& builder, const jxservice::CInstrumentDetail& instrument);
void appendElements(bson::BSONObjBuilder& builder, const jxservice::CETFComponentStockInfo& component);

// Set the fields of the target from the keys its reader knows (see above).
void bsonValueFromObj(bson::BSONObj document, jxservice::CInstrumentDetail& instrument);
void bsonValueFromObj(bson::BSONObj document, jxservice::CETFComponentStockInfo& component);

// The key text, in a fresh string.
std::string getKey(const jxservice::CInstrumentDetail& instrument);
std::string getKey(const jxservice::CETFComponentStockInfo& component);

// Append the key text to `out` (no terminator); answer `out`.
bson::StringBuilder& toStream(bson::StringBuilder& out, const jxservice::CInstrumentDetail& instrument);
bson::StringBuilder& toStream(bson::StringBuilder& out, const jxservice::CETFComponentStockInfo& component);

// The double reader beside feedra::readFieldAsInt / readFieldAsString
// (feedra/codecutil.h), with the same lookup: when the document (validated
// first) has an element under `field` (dotted lookup), decode it into `out`
// through Codec<double>::bsonValue and answer true; otherwise answer false and
// leave `out` unchanged. Exceptions of Codec<double> pass.
bool readFieldAsDouble(bson::BSONObj document, const char* field, double& out);

// The codecs of the two types. Stateless; each operation is static and also
// reachable through instance().
//   appendToBuilder(builder, key, v)       an embedded document under `key`,
//                                          filled by appendElements
//   appendToBuilderV2                      the same
//   appendToArrayBuilder(array, v)         an embedded document as the next
//                                          array item
//   appendToArrayBuilderV2                 the same
//   bsonValue(element, target)             an embedded document (type 3) is
//                                          read by bsonValueFromObj; any other
//                                          element (an array, a text, the absent
//                                          element) leaves the target untouched;
//                                          the element must belong to a document
//                                          that is sound as a whole (built by the
//                                          BSON library or validated, see
//                                          feedra::isValidDocument); the embedded
//                                          document is validated again before any
//                                          key is read, and raises as above when
//                                          it fails
#define JX_INSTRUMENT_CODEC(TYPE)                                                          \
    template <>                                                                            \
    class Codec<TYPE> {                                                                    \
    public:                                                                                \
        static Codec& instance();                                                          \
        static void appendToBuilder(bson::BSONObjBuilder& builder, const char* key,        \
                                    const TYPE& value);                                    \
        static void appendToBuilderV2(bson::BSONObjBuilder& builder, const char* key,      \
                                      const TYPE& value);                                  \
        static void appendToArrayBuilder(bson::BSONArrayBuilder& builder, const TYPE& value); \
        static void appendToArrayBuilderV2(bson::BSONArrayBuilder& builder, const TYPE& value); \
        static void bsonValue(const bson::BSONElement& element, TYPE& value);              \
                                                                                           \
    private:                                                                               \
        Codec() {}                                                                         \
    };

JX_INSTRUMENT_CODEC(jxservice::CInstrumentDetail)
JX_INSTRUMENT_CODEC(jxservice::CETFComponentStockInfo)

#undef JX_INSTRUMENT_CODEC

// The codec object of CInstrumentExtendInfo: instance() only, exported by the
// library.
extern template class Codec<jxservice::CInstrumentExtendInfo>;

}  // namespace utils
