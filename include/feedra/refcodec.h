#pragma once
// BSON form of the reference records that have one: Notice (code 9000),
// QaData (7011), PrivateFundNavInfo (2020), GovernmentLoanRate (2032).
//
// A document is flat: "G" (time, int64) first, then field valueN under the
// key "N", each through the utility library's scalar codec of its type
// (int32, int64, double, string). Key order:
//   Notice               "G", "1".."5" (texts), "6" (int32) last
//   QaData               "G", "0", "1" (int64), "2" (text), "3" (int64), "4" (text)
//   PrivateFundNavInfo   "G", "0", "1" (doubles)
//   GovernmentLoanRate   "G", "0" (double)
//
// Writers append every field, zeros and empty texts included; they do not
// open or finish the document. A writer given an empty pointer or a record of
// another type than it serves (or derived from it) appends nothing. Writers
// catch nothing: an error of the BSON builder reaches the caller.
//
// Readers make a default record and look its keys up in the writer's order
// (the first element of a name counts); absent keys keep the defaults,
// unknown keys are ignored. The document is validated once (the BSON
// library's full validation) before any field is read. On failure:
//   - bsonRaw2Notice catches every exception and returns an empty pointer
//     (also for a document that fails validation);
//   - bsonRaw2PrivateFundNavInfo catches every exception and returns the
//     record as filled before the failing field (a default record for a
//     document that fails validation);
//   - bsonRaw2QaData and bsonRaw2GovernmentLoanRate catch nothing: a scalar
//     codec's exception (bson::MsgAssertionException) reaches the caller and
//     the partly filled record is released; a document that fails validation
//     raises the BSON library's bson::MsgAssertionException before any field
//     is read.
// Every reader returns an empty pointer when the record cannot be allocated
// (the two that catch nothing let std::bad_alloc pass instead).
//
// No state: any thread may encode and decode at once with its own builder,
// document and record.

#include <memory>

#include "feedra/feedrabase.h"
#include "feedra/refdata.h"
#include "utils/bson.h"

namespace feedra {

void notice2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<Notice> bsonRaw2Notice(const bson::BSONObj document);

void qaData2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<QaData> bsonRaw2QaData(const bson::BSONObj document);

void privateFundNavInfo2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<PrivateFundNavInfo> bsonRaw2PrivateFundNavInfo(const bson::BSONObj document);

void governmentLoanRate2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<GovernmentLoanRate> bsonRaw2GovernmentLoanRate(const bson::BSONObj document);

}  // namespace feedra
