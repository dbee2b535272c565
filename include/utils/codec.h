#pragma once
// BSON codecs of values: utils::Codec<T>.
//
// A codec has no state; instance() gives the shared object, and every
// operation is also reachable as a static member (Codec<int>::bsonValue(...)).
// Each operation:
//   appendToBuilder(builder, key, value)   appends exactly one element under
//                                          `key` at the builder's end
//   appendToBuilderV2(...)                 the same
//   appendToArrayBuilder(array, value)     appends the next array item
//   appendToArrayBuilderV2(...)            the same
//   bsonValue(element, value)              stores the element's value into
//                                          `value`, or raises the BSON library's
//                                          assertion exception
//                                          (bson::MsgAssertionException) when it
//                                          cannot; `value` is then unchanged
//
// Scalar codecs of this header:
//   type          writes           bsonValue accepts
//   int           int32 (0x10)     int32, int64, double
//   int64         int64 (0x12)     int32, int64, double
//   double        double (0x01)    int32, int64, double
//   std::string   string (0x02)    string only (embedded NUL bytes kept)
//   bson::BSONObj document (0x03)  embedded document only (not an array);
//                                  stores an owned copy
// A double read into int or int64 is truncated toward zero; a NaN, or a value
// (double or integer) outside the target's range, raises. An int64 read into
// double takes the nearest double. Every other element type, an absent
// element (EOO) included, raises.
//
// Other units specialise Codec<T> for their own types (explicit
// specialisations of this template, each a class with a private constructor
// and the same operations). The primary template gives only instance(), for
// types whose codec object is exported without operations.
//
// Thread safety: the codecs keep no state; calls with different builders and
// targets may run on any threads at once.

#include <string>

#include "utils/bson.h"
#include "utils/types.h"

namespace utils {

template <typename T>
class Codec {
public:
    static Codec& instance() {
        static Codec codec;
        return codec;
    }

private:
    Codec() {}
};

// Raises the BSON library's assertion exception with code 10330 ("bad BSON
// type") naming the expected type and the element's key and type. Shared by the
// codecs of other units so that every codec reports a type mismatch the same way.
[[noreturn]] void throwCodecTypeError(const char* expected, const bson::BSONElement& element);

namespace codec_detail {

// One element under a key whose length is known and that holds no NUL byte
// (a literal of the caller's): the bytes BSONObjBuilder::append writes for
// the same value, without scanning the key again. Numbers are written in
// place; the rest goes through the builder.
template <class T>
inline void appendKnownKey(bson::BSONObjBuilder& builder, bson::StringData key, const T& value) {
    builder.append(key, value);
}
template <class T>
inline void appendNumber(bson::BSONObjBuilder& builder, char type, bson::StringData key, T value) {
    bson::BufBuilder& b = builder.bb();
    b.appendNum(type);
    b.appendStr(key);
    b.appendNum(value);
}
inline void appendKnownKey(bson::BSONObjBuilder& builder, bson::StringData key, const int& value) {
    appendNumber(builder, static_cast<char>(bson::NumberInt), key, value);
}
inline void appendKnownKey(bson::BSONObjBuilder& builder, bson::StringData key, const int64& value) {
    appendNumber(builder, static_cast<char>(bson::NumberLong), key, value);
}
inline void appendKnownKey(bson::BSONObjBuilder& builder, bson::StringData key, const double& value) {
    appendNumber(builder, static_cast<char>(bson::NumberDouble), key, value);
}

}  // namespace codec_detail

#define FEEDRA_SCALAR_CODEC(TYPE)                                                          \
    template <>                                                                            \
    class Codec<TYPE> {                                                                    \
    public:                                                                                \
        static Codec& instance();                                                          \
        static void appendToBuilder(bson::BSONObjBuilder& builder, const char* key,        \
                                    const TYPE& value) {                                   \
            builder.append(key, value);                                                    \
        }                                                                                  \
        static void appendToBuilder(bson::BSONObjBuilder& builder, const std::string& key, \
                                    const TYPE& value) {                                   \
            appendToBuilder(builder, key.c_str(), value);                                  \
        }                                                                                  \
        /* The key with its length known (a literal's): the same element. */              \
        static void appendToBuilder(bson::BSONObjBuilder& builder, bson::StringData key,   \
                                    const TYPE& value) {                                   \
            codec_detail::appendKnownKey(builder, key, value);                             \
        }                                                                                  \
        static void appendToBuilderV2(bson::BSONObjBuilder& builder, const char* key,      \
                                      const TYPE& value) {                                 \
            appendToBuilder(builder, key, value);                                          \
        }                                                                                  \
        static void appendToArrayBuilder(bson::BSONArrayBuilder& builder, const TYPE& value) { \
            builder.append(value);                                                         \
        }                                                                                  \
        static void appendToArrayBuilderV2(bson::BSONArrayBuilder& builder,                \
                                           const TYPE& value) {                            \
            appendToArrayBuilder(builder, value);                                          \
        }                                                                                  \
        static void bsonValue(const bson::BSONElement& element, TYPE& value);              \
                                                                                           \
    private:                                                                               \
        Codec() {}                                                                         \
    };

FEEDRA_SCALAR_CODEC(int)
FEEDRA_SCALAR_CODEC(int64)
FEEDRA_SCALAR_CODEC(double)
FEEDRA_SCALAR_CODEC(std::string)
FEEDRA_SCALAR_CODEC(bson::BSONObj)

#undef FEEDRA_SCALAR_CODEC

}  // namespace utils
