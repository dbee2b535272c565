#pragma once
// Inline walking of BSON bytes for the readers (private to the library).
//
// Two tools:
// - soundByScan: a strict check of a document's bytes that answers "sound"
//   only for documents the BSON library's own validation accepts too (it
//   knows the element types records use and declines everything else), and
//   "not sure" otherwise; isValidDocument then asks the library. It never
//   reads outside the bytes it is given, and nesting beyond kMaxScanDepth is
//   left to the library (which walks without recursion).
// - forEachElement: one pass over the top-level elements of a document that
//   is already known to be sound, handing each element with its name length,
//   so that neither the element's size nor its name is computed twice.
//
// BSON is little-endian; so is every host this library builds for.

#include <cstdint>
#include <cstring>

#include "utils/bson.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the BSON walkers read little-endian words in place"
#endif

namespace feedra {
namespace codec_detail {

inline int32_t readInt32(const char* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

constexpr int kMaxScanDepth = 32;

// Length of the NUL-terminated name at `p`, looking no further than `end`;
// end - p when no NUL lies before `end`. Beyond the short names of the
// records, eight bytes at a time while eight remain (instrument keys run to
// a dozen characters and more).
inline size_t nameLength(const char* p, const char* end) {
    // Most record keys are one or two characters.
    if (end - p >= 3) {
        if (p[0] == 0) return 0;
        if (p[1] == 0) return 1;
        if (p[2] == 0) return 2;
    }
    const char* q = p;
    while (end - q >= 8) {
        uint64_t v;
        std::memcpy(&v, q, sizeof v);
        const uint64_t zero = (v - 0x0101010101010101ULL) & ~v & 0x8080808080808080ULL;
        if (zero != 0) return static_cast<size_t>(q - p) + (static_cast<size_t>(__builtin_ctzll(zero)) >> 3);
        q += 8;
    }
    while (q < end && *q != 0) ++q;
    return static_cast<size_t>(q - p);
}

// The object whose length word is at `p`, with `room` bytes available from
// `p` on: true when every element is of a type known here and well formed,
// nested objects and arrays included, and the object ends with its
// terminator exactly where its length says. False means "not sure".
inline bool soundByScan(const char* p, size_t room, int depth = 0) {
    if (room < 5 || depth > kMaxScanDepth) return false;
    const int32_t length = readInt32(p);
    if (length < 5 || static_cast<size_t>(length) > room) return false;
    const char* const end = p + length - 1;  // the terminator
    if (*end != 0) return false;
    const char* q = p + 4;
    while (q < end) {
        const unsigned char type = static_cast<unsigned char>(*q++);
        q += nameLength(q, end);
        if (q == end) return false;
        ++q;
        const size_t left = static_cast<size_t>(end - q);  // value bytes before the terminator
        size_t size;
        switch (type) {
            case bson::NumberDouble:
            case bson::Date:
            case bson::Timestamp:
            case bson::NumberLong:
                size = 8;
                break;
            case bson::NumberInt:
                size = 4;
                break;
            case bson::jstNULL:
                size = 0;
                break;
            case bson::jstOID:
                size = 12;
                break;
            case bson::Bool:
                if (left < 1 || static_cast<unsigned char>(*q) > 1) return false;
                size = 1;
                break;
            case bson::String: {
                if (left < 5) return false;
                const int32_t n = readInt32(q);
                if (n < 1 || static_cast<size_t>(n) > left - 4 || q[4 + n - 1] != 0) return false;
                size = 4 + static_cast<size_t>(n);
                break;
            }
            case bson::BinData: {
                if (left < 5) return false;
                const int32_t n = readInt32(q);
                if (n < 0 || static_cast<size_t>(n) > left - 5) return false;
                size = 5 + static_cast<size_t>(n);
                break;
            }
            case bson::Object:
            case bson::Array:
                if (!soundByScan(q, left, depth + 1)) return false;
                size = static_cast<size_t>(readInt32(q));
                break;
            default:
                return false;  // EOO before the end, or a type left to the library
        }
        if (size > left) return false;
        q += size;
    }
    return q == end;
}

// Calls f(type, name, nameLength, element) for every top-level element of a
// sound document, in order; `element` points at the element's type byte.
template <class F>
inline void forEachElement(const bson::BSONObj& document, F&& f) {
    const char* p = document.objdata();
    const char* const end = p + document.objsize() - 1;
    p += 4;
    while (p < end) {
        const int type = static_cast<unsigned char>(*p);
        const char* name = p + 1;
        const size_t length = nameLength(name, end);
        const char* value = name + length + 1;
        // Each walker sizes the fixed types in its own single switch: the
        // readers' hot loop runs about a third slower when the sizes come
        // from a shared helper and a second switch.
        size_t size;
        switch (type) {
            case bson::NumberDouble:
            case bson::Date:
            case bson::Timestamp:
            case bson::NumberLong:
                size = 8;
                break;
            case bson::NumberInt:
                size = 4;
                break;
            case bson::String:
                size = 4 + static_cast<size_t>(readInt32(value));
                break;
            case bson::Object:
            case bson::Array:
                size = static_cast<size_t>(readInt32(value));
                break;
            default: {
                // Sound types this walk does not size itself.
                bson::BSONElement e(p, static_cast<int>(length) + 1, bson::BSONElement::FieldNameSizeTag());
                size = static_cast<size_t>(e.size()) - static_cast<size_t>(value - p);
                break;
            }
        }
        f(type, name, length, p);
        p = value + size;
    }
}

// The element at `at` whose name is `nameLength` bytes long, without
// measuring the name again.
inline bson::BSONElement elementAt(const char* at, size_t nameLength) {
    return bson::BSONElement(at, static_cast<int>(nameLength) + 1, bson::BSONElement::FieldNameSizeTag());
}

// A key of a form with its length.
struct NamedKey {
    const char* name;
    size_t length;
};
#define FEEDRA_NAMED_KEY(text) ::feedra::codec_detail::NamedKey{text, sizeof(text) - 1}

// Picks into picked[i] the first element named keys[i] (what a lookup by
// name finds) of a sound document, in one pass; picked[] starts as EOO
// elements. For short forms with long keys: each name is matched by length
// first.
template <size_t N>
inline void pickNamed(const bson::BSONObj& document, const NamedKey (&keys)[N], bson::BSONElement (&picked)[N]) {
    forEachElement(document, [&](int, const char* name, size_t length, const char* at) {
        for (size_t i = 0; i < N; ++i) {
            if (keys[i].length == length && std::memcmp(keys[i].name, name, length) == 0) {
                if (picked[i].eoo()) picked[i] = elementAt(at, length);
                return;
            }
        }
    });
}

}  // namespace codec_detail
}  // namespace feedra
