#pragma once
// Machinery shared by the record writers and readers (private to the codec).
//
// A record form is an X-macro list X(key, type, member) in the order of the
// writer or of the reader. Writers expand it into one append per field.
// Readers make one pass over the document that picks, for every key of the
// form, the first element of that name (what a lookup by name would find),
// then decode the picked elements in the reader's order. The result is the
// same as one lookup per key, at the cost of one scan.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "../records/recordas.h"
#include "bsonscan.h"
#include "feedra/codecutil.h"
#include "utils/bson.h"
#include "utils/codec.h"
#include "utils/types.h"

namespace feedra {
namespace codec_detail {

// Maps the short keys of one form (at most three characters) to their
// position in the reader's order. Built once per form; read-only after.
class KeyIndex {
public:
    // Below kSlots, so that every probe sequence ends at a free slot.
    static constexpr int kMaxKeys = 192;

    KeyIndex(const char* const* keys, int count) {
        for (Slot& s : slots_) s = Slot{0, -1};
        int position = 0;
        for (int k = 0; k < count && k < kMaxKeys; ++k) {
            uint32_t packed = pack(keys[k]);
            if (packed == 0) {  // no BSON form: the slot stays absent
                ++position;
                continue;
            }
            size_t h = hash(packed);
            while (slots_[h].index >= 0) h = (h + 1) & (kSlots - 1);
            slots_[h] = Slot{packed, static_cast<int16_t>(position++)};
        }
        size_ = position;
    }

    int size() const { return size_; }

    // Picks the first element of each key into `picked` (size() entries, all
    // EOO on entry). The document must be sound (isValidDocument).
    void pick(const bson::BSONObj& document, bson::BSONElement* picked) const {
        forEachElement(document, [&](int, const char* name, size_t length, const char* at) {
            if (length == 0 || length > 3) return;
            // The bytes in the order pack() puts them.
            uint32_t packed = static_cast<unsigned char>(name[0]);
            if (length > 1) packed |= static_cast<uint32_t>(static_cast<unsigned char>(name[1])) << 8;
            if (length > 2) packed |= static_cast<uint32_t>(static_cast<unsigned char>(name[2])) << 16;
            int i = findPacked(packed);
            if (i >= 0 && picked[i].eoo()) picked[i] = elementAt(at, length);
        });
    }

private:
    static constexpr size_t kSlots = 256;
    static_assert(kMaxKeys < static_cast<int>(kSlots), "a full table never ends a probe");
    struct Slot {
        uint32_t packed;
        int16_t index;
    };

    // The key's bytes in one word; 0 for the empty name or a name longer than
    // three characters (no form has one).
    static uint32_t pack(const char* s) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c == 0) return v;
            if (i == 3) return 0;
            v |= static_cast<uint32_t>(c) << (8 * i);
        }
        return 0;
    }
    static size_t hash(uint32_t packed) { return (packed * 2654435761u) >> 24; }

    // Position of the key packed as pack() does, or -1 when the form does
    // not hold it.
    int findPacked(uint32_t packed) const {
        for (size_t h = hash(packed);; h = (h + 1) & (kSlots - 1)) {
            const Slot& s = slots_[h];
            if (s.index < 0) return -1;
            if (s.packed == packed) return s.index;
        }
    }

    Slot slots_[kSlots];
    int size_ = 0;
};

// Scalars through the utility library's codecs (their operations are static:
// no instance() call per field); vectors through the helpers. The key comes
// with its length (the forms' keys are literals), so that once inlined no
// field name is measured or scanned at run time.
template <class T>
inline void encodeField(bson::BSONObjBuilder& b, bson::StringData key, const T& v) {
    utils::Codec<T>::appendToBuilder(b, key, v);
}
inline void encodeField(bson::BSONObjBuilder& b, bson::StringData key, const std::vector<int>& v) {
    intVector2BsonArray(b, key.rawData(), v);
}
inline void encodeField(bson::BSONObjBuilder& b, bson::StringData key, const std::vector<int64>& v) {
    int64Vector2BsonArray(b, key.rawData(), v);
}
inline void encodeField(bson::BSONObjBuilder& b, bson::StringData key, const std::vector<double>& v) {
    doubleVector2BsonArray(b, key.rawData(), v);
}
// Price levels: an array of exactly N items.
template <class T, size_t N>
inline void encodeField(bson::BSONObjBuilder& b, bson::StringData key, const T (&levels)[N]) {
    bson::BSONArrayBuilder array(b.subarrayStart(key));
    for (size_t i = 0; i < N; ++i) utils::Codec<T>::appendToArrayBuilder(array, levels[i]);
    array.done();
}

template <class T>
inline void decodeField(const bson::BSONElement& e, T& v) {
    utils::Codec<T>::bsonValue(e, v);
}
// A number of the very type its codec writes is read in place; every other
// element goes through the codec, which converts or raises.
inline void decodeField(const bson::BSONElement& e, double& v) {
    if (e.type() == bson::NumberDouble)
        v = e._numberDouble();
    else
        utils::Codec<double>::bsonValue(e, v);
}
inline void decodeField(const bson::BSONElement& e, int64& v) {
    if (e.type() == bson::NumberLong)
        v = e._numberLong();
    else
        utils::Codec<int64>::bsonValue(e, v);
}
inline void decodeField(const bson::BSONElement& e, int& v) {
    if (e.type() == bson::NumberInt)
        v = e._numberInt();
    else
        utils::Codec<int>::bsonValue(e, v);
}
inline void decodeField(const bson::BSONElement& e, std::vector<int>& v) { bsonArray2IntVector(e, v); }
inline void decodeField(const bson::BSONElement& e, std::vector<int64>& v) { bsonArray2Int64Vector(e, v); }
inline void decodeField(const bson::BSONElement& e, std::vector<double>& v) { bsonArray2DoubleVector(e, v); }

// The BSON library's invalid-object error (code 10334) for a document that
// fails validation: "Invalid BSONObj of N bytes: " and what the library's
// validation found wrong.
[[noreturn]] void throwUnsoundDocument(const bson::BSONObj& document);
// The BSON library's invalid-size error (code 10334): "Invalid BSONObj size: "
// and `size`.
[[noreturn]] void throwInvalidSize(int64 size);

// The record a writer serves, or null for an empty pointer or another type.
using feedra::recordAs;

// Reader policies. `fill(document, record)` decodes the fields; the document
// is validated before it runs.

// Returns the record as filled before a failing field.
template <class R, class Fill>
std::shared_ptr<R> readKeepingPartial(const bson::BSONObj& document, Fill fill) {
    std::shared_ptr<R> record;
    try {
        record = std::make_shared<R>();
    } catch (...) {
        return record;
    }
    if (!isValidDocument(document)) return record;
    try {
        fill(document, *record);
    } catch (...) {
    }
    return record;
}

// Returns an empty pointer on any failure.
template <class R, class Fill>
std::shared_ptr<R> readOrEmpty(const bson::BSONObj& document, Fill fill) {
    try {
        if (!isValidDocument(document)) return std::shared_ptr<R>();
        std::shared_ptr<R> record = std::make_shared<R>();
        fill(document, *record);
        return record;
    } catch (...) {
        return std::shared_ptr<R>();
    }
}

// Lets every exception pass to the caller (the record made so far is
// released). A document that fails validation raises the BSON library's
// invalid-object error (code 10334) before any field is read.
template <class R, class Fill>
std::shared_ptr<R> readPassingErrors(const bson::BSONObj& document, Fill fill) {
    if (!isValidDocument(document)) throwUnsoundDocument(document);
    std::shared_ptr<R> record = std::make_shared<R>();
    fill(document, *record);
    return record;
}

// ---- Finishing documents ------------------------------------------------------
//
// The BSON library checks the size of a sub-document only when it is done,
// and under a text that renders the document's first element (which may be
// megabytes long); it never checks a top-level document that obj() hands
// out. So every document the codec finishes is checked once, here: one over
// the library's limit (bson::BSONObjMaxInternalSize) raises the library's
// invalid-size error, code 10334, "Invalid BSONObj size: " and the size.

// Where the document that `builder` has just opened begins in its buffer
// (its length word is the last thing written).
template <class Builder>
int openedAt(Builder& builder) {
    return builder.bb().len() - 4;
}

// The invalid-size error when the document that began at `start` would be
// over the limit once its terminator is added.
template <class Builder>
void checkFinishedSize(Builder& builder, int start) {
    const int64 size = static_cast<int64>(builder.bb().len()) - start + 1;
    if (size > bson::BSONObjMaxInternalSize) throwInvalidSize(size);
}

// A sub-document or sub-array finished with the size check.
template <class Builder>
void finishChecked(Builder& builder, int start) {
    checkFinishedSize(builder, start);
    builder.done();
}

}  // namespace codec_detail
}  // namespace feedra

// Expansion helpers for the forms, X-macro lists of entries
// X(type, member, key, default) in the shape of the records' own field lists
// (so that a record list whose member order is the codec's order is the form
// itself). The type column is the codec type; it must be the member's type.
// Entries with the empty key (members without a BSON form) are neither
// written nor read.
#define FEEDRA_FORM_KEY(T, member, key, def) key,
#define FEEDRA_FORM_WRITE(T, member, key, def)                                              \
    static_assert(std::is_same<decltype(r.member), T>::value, "codec type of " #member);       \
    if (sizeof(key) > 1) ::feedra::codec_detail::encodeField(b, bson::StringData(key, sizeof(key) - 1), r.member);
#define FEEDRA_FORM_READ(T, member, key, def)                                               \
    {                                                                                       \
        const bson::BSONElement& e = picked[slot++];                                        \
        if (!e.eoo()) ::feedra::codec_detail::decodeField(e, r.member);                     \
    }

// Declares `picked` (the first element of every key of FORM) from `d` and a
// running `slot` for FEEDRA_FORM_READ.
#define FEEDRA_PICK(FORM, d)                                                                \
    static const char* const keys_[] = {FORM(FEEDRA_FORM_KEY)};                             \
    static_assert(sizeof(keys_) / sizeof(keys_[0]) <= ::feedra::codec_detail::KeyIndex::kMaxKeys, \
                  "form longer than the key index holds");                                 \
    static const ::feedra::codec_detail::KeyIndex index_(keys_, sizeof(keys_) / sizeof(keys_[0])); \
    bson::BSONElement picked[sizeof(keys_) / sizeof(keys_[0])];                             \
    index_.pick(d, picked);                                                                 \
    int slot = 0;                                                                           \
    (void)slot;

// Defines `writer` (appends FORM's fields of a Record; nothing for an empty
// record or one of another type) and the static fill##Record(document, record)
// that reads FORM's keys into it: the form of a record whose reader and writer
// share one order. Used in a .cpp file inside namespace feedra, where
// recordAs is visible.
#define FEEDRA_ONE_ORDER_FORM(Record, FORM, writer)                                          \
    void writer(bson::BSONObjBuilder& b, const std::shared_ptr<FeedraBase>& record) {        \
        const Record* p = recordAs<Record>(record);                                          \
        if (!p) return;                                                                      \
        const Record& r = *p;                                                                \
        FORM(FEEDRA_FORM_WRITE)                                                              \
    }                                                                                        \
    static void fill##Record(const bson::BSONObj& d, Record& r) {                            \
        FEEDRA_PICK(FORM, d)                                                                 \
        FORM(FEEDRA_FORM_READ)                                                               \
    }

