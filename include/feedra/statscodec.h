#pragma once
// BSON form of the market statistics records.
//
// Writers append the record's fields to `builder` in their fixed key order
// ("G" first); they do not finish the document. A writer given an empty
// pointer or a record of another type than it serves appends nothing.
// Writers catch nothing: exceptions of the scalar codecs and of the BSON
// library pass to the caller.
//
// Readers make a default record and fill it from the keys of their form;
// absent keys keep the defaults, unknown keys are ignored. The document is
// validated once (the BSON library's full validation) before any field is
// read. On an exception while decoding, or on a document that fails
// validation, each reader keeps its own rule:
//   - bsonRaw2FullSectorInfo, bsonRaw2LiangRongTradeInfoData return the
//     record as filled before the failing field (a default record for an
//     invalid document);
//   - bsonRaw2HighLowLimitStat, bsonRaw2SgtHgtMoneyFlowInfoData,
//     bsonRaw2SgtHgtOwnShareStatistic, bsonRaw2SgtHgtOwnSharesDetail return
//     an empty pointer;
//   - bsonRaw2SectorChangeHistory, bsonRaw2MainContract,
//     bsonRaw2WarehouseReceipt let the exception pass (bson::DBException and
//     kin, or std::bad_alloc); an invalid document raises the BSON library's
//     invalid-object error (bson::MsgAssertionException, code 10334).
// The catching readers also return an empty pointer when the record itself
// cannot be allocated.
//
// Sector text: groups of strings (SectorGroups) travel as one string, the
// groups in key order separated by ";", each its key, ":" and its strings in
// order separated by ","; nothing is escaped or trimmed ("X:A,C;Y:B"). When
// read, a part without ":" is skipped, pieces after a second ":" are
// ignored, and every piece between "," is a string, the empty one included.
//
// No state: any thread may encode and decode at once with its own builder,
// document and record.

#include <memory>

#include "feedra/feedrabase.h"
#include "feedra/statsdata.h"
#include "utils/bson.h"

namespace feedra {

// Code 2009: "G", "S" (the codes grouped by suffix as sector text), "dbl"
// (an embedded document of "f", array of texts, and "v", array of arrays of
// doubles). An entry of `codes` without a "." or with more than one is left
// out. The reader gives the codes back as code "." suffix, sorted by suffix
// and then by code, without duplicates. A "dbl" over the BSON library's limit
// raises its invalid-size error ("Invalid BSONObj size: " and the size).
void fullSectorInfo2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<FullSectorInfo> bsonRaw2FullSectorInfo(const bson::BSONObj document);

// Code 2012: "G", "0" and "1" as sector text. Exceptions pass.
void sectorChangeHistory2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<SectorChangeHistory> bsonRaw2SectorChangeHistory(const bson::BSONObj document);

// Code 2017. The reader answers an empty pointer on failure.
void highLowLimitStat2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<HighLowLimitStat> bsonRaw2HighLowLimitStat(const bson::BSONObj document);

// Code 2016: "G", then "0" to "7".
void liangRongTradeInfo2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<LiangRongTradeInfo> bsonRaw2LiangRongTradeInfoData(const bson::BSONObj document);

// Code 5004: "G", "33". Exceptions pass.
void mainContract2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<MainContract> bsonRaw2MainContract(const bson::BSONObj document);

// Code 4015: "G", "1", "2". Exceptions pass.
void warehouseReceipt2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<WarehouseReceipt> bsonRaw2WarehouseReceipt(const bson::BSONObj document);

// Code 3006: "G", then the sixteen values in key order "0".."9", "a".."f"
// (not their member order). The reader answers an empty pointer on failure.
void sgtHgtMoneyFlowInfoData2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<SgtHgtMoneyFlowInfoData> bsonRaw2SgtHgtMoneyFlowInfoData(const bson::BSONObj document);

// Code 2013: "G", "1" to "4" (no "0"). The reader answers an empty pointer
// on failure.
void sgtHgtOwnShareStatistic2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<SgtHgtOwnShareStatistic> bsonRaw2SgtHgtOwnShareStatistic(const bson::BSONObj document);

// Code 2014: "G", "0" to "4". The reader answers an empty pointer on failure.
void sgtHgtOwnShareDetail2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<SgtHgtOwnSharesDetail> bsonRaw2SgtHgtOwnSharesDetail(const bson::BSONObj document);

}  // namespace feedra
