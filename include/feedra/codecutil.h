#pragma once
// Helpers shared by every record writer and reader: vectors as BSON arrays,
// single-field readers with dotted lookup, and the validation of documents
// that come from outside.
//
// No state, no locks: any thread may call any of these at once, each with its
// own builder, document and target.
//
// Elements handed to the reading helpers must belong to a document that is
// internally consistent (the record readers validate theirs first; see
// isValidDocument). Arrays are always walked item by item, never indexed by
// item name, so a hostile item name such as "999999" costs nothing.

#include <string>
#include <vector>

#include "utils/bson.h"
#include "utils/types.h"

namespace feedra {

// Each appends one array field under `key` whose items are the elements in
// order, each through utils::Codec<T>::appendToArrayBuilder.
void intVector2BsonArray(bson::BSONObjBuilder& builder, const char* key, const std::vector<int>& values);
void int64Vector2BsonArray(bson::BSONObjBuilder& builder, const char* key, const std::vector<int64>& values);
void doubleVector2BsonArray(bson::BSONObjBuilder& builder, const char* key, const std::vector<double>& values);
void stringVector2BsonArray(bson::BSONObjBuilder& builder, const char* key,
                            const std::vector<std::string>& values);
// An array whose items are arrays of doubles, one per inner vector, in order.
void doubleMatrix2BsonArray(bson::BSONObjBuilder& builder, const char* key,
                            const std::vector<std::vector<double>>& values);

// When `element` is an array, append one value per item, in item order,
// decoded through utils::Codec<T>::bsonValue (which may throw on an item it
// cannot decode; the items before it stay appended). Any other element type,
// the absent (EOO) element included, leaves `out` unchanged.
void bsonArray2IntVector(const bson::BSONElement& element, std::vector<int>& out);
void bsonArray2Int64Vector(const bson::BSONElement& element, std::vector<int64>& out);
void bsonArray2DoubleVector(const bson::BSONElement& element, std::vector<double>& out);
// Texts: entries already in `out` stay in front, unchanged.
void bsonArray2StringVector(const bson::BSONElement& element, std::vector<std::string>& out);
// One inner vector per item; an item that is an array fills its inner vector
// with its doubles, any other item leaves it empty.
void bsonArray2DoubleMatrix(const bson::BSONElement& element, std::vector<std::vector<double>>& out);

// When `document` has an array field `field`, replace the content of `out` by
// the array's items and answer true; otherwise (a document that fails
// validation included) answer false, `out` unchanged.
// The elements point into `document`'s buffer: they live as long as it does.
bool getBsonArrayField(std::vector<bson::BSONElement>& out, const bson::BSONObj& document,
                       const char* field);

// Dotted lookup: the first element named `field`; when there is none and the
// name holds a dot, the part before the first dot names an embedded document
// or array in which the rest is looked up the same way. When an element is
// found it is decoded into `out` through utils::Codec<int> (resp.
// utils::Codec<std::string>) and the answer is true; otherwise `out` is
// unchanged and the answer is false. A document that fails validation has no
// fields: the answer is false. Exceptions of the scalar codec pass.
bool readFieldAsInt(bson::BSONObj document, const char* field, int32& out);
bool readFieldAsString(bson::BSONObj document, const char* field, std::string& out);

// The BSON library's full validation of a document's bytes (element sizes,
// nesting, terminators) within its own declared size: true exactly when the
// library's validation accepts them. Documents of the element types records
// use are settled by an inline scan without the library's walk. Readers call
// it once before they read any field of a document that came from outside.
bool isValidDocument(const bson::BSONObj& document);

}  // namespace feedra
