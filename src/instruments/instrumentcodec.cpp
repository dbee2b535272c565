#include "jxservice/instrumentcodec.h"

#include "../codec/formtable.h"
#include "feedra/codecutil.h"

namespace utils {

template class Codec<jxservice::CInstrumentExtendInfo>;

namespace {

// The readers validate the document once and then read each key's first
// element, picked in one pass: what the single-field readers would find, with
// no second walk of the document per key. Values go through the scalar
// codecs (feedra::codec_detail::decodeField).
using feedra::codec_detail::decodeField;

// A document that fails validation raises the BSON library's invalid-object
// error before any field is set.
void requireSound(const bson::BSONObj& document) {
    if (!feedra::isValidDocument(document)) feedra::codec_detail::throwUnsoundDocument(document);
}

#define JX_KEY_Y(field) FEEDRA_NAMED_KEY(#field),
#define JX_KEY_N(field)
#define JX_READ_Y(field)                                                  \
    if (!picked[slot].eoo()) decodeField(picked[slot], instrument.field); \
    ++slot;
#define JX_READ_N(field)

template <class T>
void appendDocument(bson::BSONObjBuilder& builder, const char* key, const T& value) {
    bson::BSONObjBuilder sub(builder.subobjStart(key));
    appendElements(sub, value);
    sub.done();
}

template <class T>
void appendDocument(bson::BSONArrayBuilder& builder, const T& value) {
    bson::BSONObjBuilder sub(builder.subobjStart());
    appendElements(sub, value);
    sub.done();
}

// Only an embedded document is read; an array (type 4) is not one.
template <class T>
void readDocument(const bson::BSONElement& element, T& value) {
    if (element.type() != bson::Object) return;
    bsonValueFromObj(element.embeddedObject(), value);
}

void appendBytes(bson::StringBuilder& out, const std::string& text) {
    out << bson::StringData(text);
}

}  // namespace

void appendElements(bson::BSONObjBuilder& builder, const jxservice::CInstrumentDetail& instrument) {
#define JX_WRITE(kind, field, read) \
    Codec<JX_TYPE(kind)>::appendToBuilder(builder, #field, instrument.field);
    JX_INSTRUMENT_FORM(JX_WRITE)
#undef JX_WRITE
}

void appendElements(bson::BSONObjBuilder& builder, const jxservice::CETFComponentStockInfo& component) {
#define JX_WRITE(kind, field) Codec<JX_TYPE(kind)>::appendToBuilder(builder, #field, component.field);
    JX_ETF_COMPONENT_FORM(JX_WRITE)
#undef JX_WRITE
}

void bsonValueFromObj(bson::BSONObj document, jxservice::CInstrumentDetail& instrument) {
    requireSound(document);
#define JX_KEY(kind, field, read) JX_KEY_##read(field)
    static const feedra::codec_detail::NamedKey keys[] = {JX_INSTRUMENT_FORM(JX_KEY)};
#undef JX_KEY
    bson::BSONElement picked[sizeof keys / sizeof keys[0]];
    feedra::codec_detail::pickNamed(document, keys, picked);
    size_t slot = 0;
#define JX_READ(kind, field, read) JX_READ_##read(field)
    JX_INSTRUMENT_FORM(JX_READ)
#undef JX_READ
}

void bsonValueFromObj(bson::BSONObj document, jxservice::CETFComponentStockInfo& component) {
    requireSound(document);
#define JX_KEY(kind, field) FEEDRA_NAMED_KEY(#field),
    static const feedra::codec_detail::NamedKey keys[] = {JX_ETF_COMPONENT_FORM(JX_KEY)};
#undef JX_KEY
    bson::BSONElement picked[sizeof keys / sizeof keys[0]];
    feedra::codec_detail::pickNamed(document, keys, picked);
    size_t slot = 0;
#define JX_READ(kind, field)                                             \
    if (!picked[slot].eoo()) decodeField(picked[slot], component.field); \
    ++slot;
    JX_ETF_COMPONENT_FORM(JX_READ)
#undef JX_READ
}

#undef JX_KEY_Y
#undef JX_KEY_N
#undef JX_READ_Y
#undef JX_READ_N

bson::StringBuilder& toStream(bson::StringBuilder& out, const jxservice::CInstrumentDetail& instrument) {
    appendBytes(out, instrument.ExchangeID);
    out << "____";
    appendBytes(out, instrument.InstrumentID);
    return out;
}

bson::StringBuilder& toStream(bson::StringBuilder& out, const jxservice::CETFComponentStockInfo& component) {
    appendBytes(out, component.m_componentCode);
    return out;
}

std::string getKey(const jxservice::CInstrumentDetail& instrument) {
    bson::StringBuilder out;
    return toStream(out, instrument).str();
}

std::string getKey(const jxservice::CETFComponentStockInfo& component) {
    bson::StringBuilder out;
    return toStream(out, component).str();
}

bool readFieldAsDouble(bson::BSONObj document, const char* field, double& out) {
    if (field == nullptr || !feedra::isValidDocument(document)) return false;
    bson::BSONElement e = document.getFieldDotted(field);
    if (e.eoo()) return false;
    Codec<double>::bsonValue(e, out);
    return true;
}

#define JX_DEFINE_CODEC(TYPE)                                                                  \
    Codec<TYPE>& Codec<TYPE>::instance() {                                                     \
        static Codec codec;                                                                    \
        return codec;                                                                          \
    }                                                                                          \
    void Codec<TYPE>::appendToBuilder(bson::BSONObjBuilder& builder, const char* key,          \
                                      const TYPE& value) {                                     \
        appendDocument(builder, key, value);                                                   \
    }                                                                                          \
    void Codec<TYPE>::appendToBuilderV2(bson::BSONObjBuilder& builder, const char* key,        \
                                        const TYPE& value) {                                   \
        appendDocument(builder, key, value);                                                   \
    }                                                                                          \
    void Codec<TYPE>::appendToArrayBuilder(bson::BSONArrayBuilder& builder, const TYPE& value) { \
        appendDocument(builder, value);                                                        \
    }                                                                                          \
    void Codec<TYPE>::appendToArrayBuilderV2(bson::BSONArrayBuilder& builder, const TYPE& value) { \
        appendDocument(builder, value);                                                        \
    }                                                                                          \
    void Codec<TYPE>::bsonValue(const bson::BSONElement& element, TYPE& value) {               \
        readDocument(element, value);                                                          \
    }

JX_DEFINE_CODEC(jxservice::CInstrumentDetail)
JX_DEFINE_CODEC(jxservice::CETFComponentStockInfo)

#undef JX_DEFINE_CODEC

}  // namespace utils
