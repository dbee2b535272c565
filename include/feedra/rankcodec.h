#pragma once
// BSON form of the ranking records. Writers and readers follow the contract
// of feedra/statscodec.h; every reader here returns the record as filled
// before the failing field (a default record for a document that fails
// validation), or an empty pointer only when the record itself cannot be
// allocated.
//
// Lists travel as arrays of item documents, one per item in list order (an
// empty list as an empty array); item documents carry BSON's own types. A
// list whose key is absent or holds anything but an array stays empty. Each
// item must be an embedded document (an embedded array passes too, read by
// its indexes as keys); the first item of another type raises the BSON
// library's "invalid parameter: expected an object (<index>)" (code 10065),
// which ends the reading: the items before it stay, later lists stay empty.
// An item whose own field fails is not kept either.
//
// No state: any thread may encode and decode at once with its own builder,
// document and record.

#include <memory>

#include "feedra/feedrabase.h"
#include "feedra/rankdata.h"
#include "utils/bson.h"

namespace feedra {

// Code 5008: "G", then "1", "2", "3", each an array of item documents
// {"4": string, "5": int64, "6": int64}.
void futureHolderRank2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<FutureHolderRank> bsonRaw2FutureHolderRank(const bson::BSONObj document);

// Code 2033: "G", then "a", an array of item documents {"0": string,
// "1": int64, "2", "3", "4": double}. An item's time is not carried: items
// read back have time 0.
void sgtHgtOwnShareRank2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<SgtHgtOwnSharesRank> bsonRaw2SgtHgtOwnSharesRank(const bson::BSONObj document);

// Code 5002: "G", then 68 texts: "2", "0", "1", "3" to "7", then "B10" to
// "B55" and "S10" to "S55" row by row.
void longHuBang2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<LongHuBang> bsonRaw2LongHuBangData(const bson::BSONObj document);

}  // namespace feedra
