#include "jxservice/instrumentcodec.h"

#include "feedra/codecutil.h"

namespace utils {

template class Codec<jxservice::CInstrumentExtendInfo>;

namespace {

// One key of a form, read through the single-field reader of its value type.
void readKey(const bson::BSONObj& document, const char* key, std::string& out) {
    feedra::readFieldAsString(document, key, out);
}
void readKey(const bson::BSONObj& document, const char* key, int32& out) {
    feedra::readFieldAsInt(document, key, out);
}
void readKey(const bson::BSONObj& document, const char* key, double& out) {
    readFieldAsDouble(document, key, out);
}

#define JX_READ_Y(field) readKey(document, #field, instrument.field);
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
#define JX_READ(kind, field, read) JX_READ_##read(field)
    JX_INSTRUMENT_FORM(JX_READ)
#undef JX_READ
}

void bsonValueFromObj(bson::BSONObj document, jxservice::CETFComponentStockInfo& component) {
#define JX_READ(kind, field) readKey(document, #field, component.field);
    JX_ETF_COMPONENT_FORM(JX_READ)
#undef JX_READ
}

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
