#pragma once
// Encoding and decoding of records by record type code (feedra::QuoteDataType,
// see feedra/quotedatatype.h): the code selects the writer or reader of one
// record form.
//
// No state: any number of threads may dispatch at once.

#include <memory>

#include "feedra/feedrabase.h"
#include "utils/bson.h"
#include "utils/types.h"

namespace feedra {

// The document of `record` in the form that `type` selects, built in a
// builder that starts at 512 bytes. A code that selects nothing gives the
// empty document (5 bytes, no fields); so does an empty pointer or a record
// of another type than the code selects (the selected writer appends
// nothing for it). Nothing is caught: an exception of a writer, or of the
// BSON library while the document is finished, passes to the caller. A
// document (or a sub-document or list a writer finishes) over the BSON
// library's limit (bson::BSONObjMaxInternalSize bytes) raises the library's
// invalid-size error: bson::MsgAssertionException, code 10334, with the text
// "Invalid BSONObj size: " and the size it would have had.
bson::BSONObj feedraBase2BsonRaw(int type, const std::shared_ptr<FeedraBase>& record);

// The record that the reader selected by `type` makes of `document`, as a
// pointer to the base. A code that selects nothing gives an empty pointer.
// Nothing is caught: a reader that catches answers its record or its empty
// pointer, and the exception of a reader that does not catch passes to the
// caller (see the codec headers for each reader's rule).
std::shared_ptr<FeedraBase> bsonRaw2FeedraBase(int type, const bson::BSONObj document);

}  // namespace feedra
