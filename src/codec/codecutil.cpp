/*
 * Converts vectors to BSON arrays and back, and decides whether a document's bytes may be read at
 * all. Writers open a sub-array on the caller's builder, append through the per-type codec and
 * close it with a checked finish. The vector readers take an element from a document that is
 * already known to be sound and add its items to the caller's vector. getBsonArrayField and the
 * readFieldAs functions start from a whole document instead, so they run isValidDocument first and
 * leave the output alone when they return false.
 */
#include "feedra/codecutil.h"

#include <mongo/bson/bson_validate.h>

#include <sstream>

#include "bsonscan.h"
#include "formtable.h"
#include "utils/codec.h"

namespace feedra {

namespace {

// An empty vector still opens and finishes the array, so the key is present with no items and a
// reader can tell it from a missing field.
template <class T>
void appendVector(bson::BSONObjBuilder& builder, const char* key, const std::vector<T>& values) {
    bson::BSONArrayBuilder array(builder.subarrayStart(key));
    const int start = codec_detail::openedAt(array);
    for (const T& v : values) utils::Codec<T>::appendToArrayBuilder(array, v);
    codec_detail::finishChecked(array, start);
}

// Walks the array's items in order: item names are never used.
template <class T>
void readVector(const bson::BSONElement& element, std::vector<T>& out) {
    // Any other type, the EOO element of a missing field included, leaves `out` as it was. Items
    // of an array go after whatever `out` already holds.
    if (element.type() != bson::Array) return;
    codec_detail::forEachElement(element.embeddedObject(), [&](int, const char*, size_t length, const char* at) {
        out.emplace_back();
        // Items decoded before a failing one stay: if the third of five throws, the caller gets
        // the exception and a vector with the first two added.
        try {
            codec_detail::decodeField(codec_detail::elementAt(at, length), out.back());
        } catch (...) {
            out.pop_back();  // the entry made for an undecodable item does not stay
            throw;
        }
    });
}

}  // namespace

void intVector2BsonArray(bson::BSONObjBuilder& builder, const char* key, const std::vector<int>& values) {
    appendVector(builder, key, values);
}
void int64Vector2BsonArray(bson::BSONObjBuilder& builder, const char* key, const std::vector<int64>& values) {
    appendVector(builder, key, values);
}
void doubleVector2BsonArray(bson::BSONObjBuilder& builder, const char* key, const std::vector<double>& values) {
    appendVector(builder, key, values);
}
void stringVector2BsonArray(bson::BSONObjBuilder& builder, const char* key,
                            const std::vector<std::string>& values) {
    appendVector(builder, key, values);
}

// Rows may differ in length, and an empty row is written as an empty array, so row numbers survive
// the round trip.
void doubleMatrix2BsonArray(bson::BSONObjBuilder& builder, const char* key,
                            const std::vector<std::vector<double>>& values) {
    bson::BSONArrayBuilder outer(builder.subarrayStart(key));
    const int start = codec_detail::openedAt(outer);
    for (const std::vector<double>& row : values) {
        bson::BSONArrayBuilder inner(outer.subarrayStart());
        const int innerStart = codec_detail::openedAt(inner);
        for (double v : row) utils::Codec<double>::appendToArrayBuilder(inner, v);
        // The row has to be finished before the outer array takes another item, because both
        // builders write into the same buffer.
        codec_detail::finishChecked(inner, innerStart);
    }
    codec_detail::finishChecked(outer, start);
}

void bsonArray2IntVector(const bson::BSONElement& element, std::vector<int>& out) {
    readVector(element, out);
}
void bsonArray2Int64Vector(const bson::BSONElement& element, std::vector<int64>& out) {
    readVector(element, out);
}
void bsonArray2DoubleVector(const bson::BSONElement& element, std::vector<double>& out) {
    readVector(element, out);
}
void bsonArray2StringVector(const bson::BSONElement& element, std::vector<std::string>& out) {
    readVector(element, out);
}

void bsonArray2DoubleMatrix(const bson::BSONElement& element, std::vector<std::vector<double>>& out) {
    if (element.type() != bson::Array) return;
    bson::BSONObjIterator it(element.embeddedObject());
    while (it.more()) {
        bson::BSONElement item = it.next();
        // The row is added before its type is known, so an item that is no array becomes an empty
        // row: [[1, 2], 5, [3]] is read as {1, 2}, {}, {3}.
        out.emplace_back();
        bsonArray2DoubleVector(item, out.back());
    }
}

// The elements handed out point into the bytes of `document` and are usable only while that buffer
// lives. On success they replace the old content of `out`, whereas the vector readers append.
bool getBsonArrayField(std::vector<bson::BSONElement>& out, const bson::BSONObj& document,
                       const char* field) {
    if (field == nullptr || !isValidDocument(document)) return false;
    bson::BSONElement e = document.getField(field);
    if (e.type() != bson::Array) return false;
    std::vector<bson::BSONElement> items;
    bson::BSONObjIterator it(e.embeddedObject());
    while (it.more()) items.push_back(it.next());
    out.swap(items);
    return true;
}

namespace codec_detail {

void throwUnsoundDocument(const bson::BSONObj& document) {
    // A cold path: the library's validation runs again for its account of
    // what is wrong.
    const int size = document.objsize();
    std::ostringstream msg;
    msg << "Invalid BSONObj of " << size << " bytes: ";
    // An empty document takes five bytes, four for the length and one for the terminator, so a
    // smaller size is described here without asking the library.
    if (size < 5)
        msg << "shorter than an empty document";
    else
        msg << bson::validateBSON(document.objdata(), static_cast<uint64_t>(size)).reason();
    throw bson::MsgAssertionException(10334, msg.str());
}

void throwInvalidSize(int64 size) {
    std::ostringstream msg;
    msg << "Invalid BSONObj size: " << size;
    throw bson::MsgAssertionException(10334, msg.str());
}

}  // namespace codec_detail

bool isValidDocument(const bson::BSONObj& document) {
    const int size = document.objsize();
    if (size < 5) return false;
    // The inline scan settles the documents records are made of; whatever it
    // is not sure of, the library's own validation decides.
    if (codec_detail::soundByScan(document.objdata(), static_cast<size_t>(size))) return true;
    // Sound documents get here too, for instance one holding a regular expression or nested deeper
    // than the scan goes, so a false from the scan must not be returned as the verdict.
    return bson::validateBSON(document.objdata(), static_cast<uint64_t>(size)).isOK();
}

namespace {

template <class T>
bool readField(const bson::BSONObj& document, const char* field, T& out) {
    if (field == nullptr || !isValidDocument(document)) return false;
    // A dot in `field` is a path: "a.b" finds b inside the embedded document a. True means the
    // field was found. The whole document is validated on each call, which adds up when many
    // fields are read this way.
    bson::BSONElement e = document.getFieldDotted(field);
    if (e.eoo()) return false;
    utils::Codec<T>::bsonValue(e, out);
    return true;
}

}  // namespace

bool readFieldAsInt(bson::BSONObj document, const char* field, int32& out) {
    return readField(document, field, out);
}

bool readFieldAsString(bson::BSONObj document, const char* field, std::string& out) {
    return readField(document, field, out);
}

}  // namespace feedra
