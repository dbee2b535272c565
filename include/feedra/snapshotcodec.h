#pragma once
// BSON form of the snapshot, bar, tick and auxiliary records.
//
// Writers append the record's fields to `builder` in their fixed key order
// (time first under "G"); they do not finish the document. A writer given an
// empty pointer or a record of another type than it serves (or derived from
// it) appends nothing. Writers catch nothing: exceptions of the scalar codecs
// and of the BSON library pass to the caller.
//
// Readers make a default record and fill it from the keys of their form;
// absent keys keep the defaults, unknown keys are ignored. The document is
// validated once (the BSON library's full validation) before any field is
// read. On an exception while decoding, or on a document that fails
// validation:
//   - bsonRaw2RealTimeData, bsonRaw2SnapshotIndex, bsonRaw2QuoteAuxLevel1
//     return an empty pointer;
//   - every other reader here returns the record as filled before the failing
//     field (a default record for an invalid document).
// An empty pointer is also returned when the record itself cannot be allocated.
//
// No state: any thread may encode and decode at once with its own builder,
// document and record.

#include <memory>

#include "feedra/bardata.h"
#include "feedra/feedrabase.h"
#include "feedra/snapshot.h"
#include "utils/bson.h"

namespace feedra {

// Codes 3000, 4010. 25 fields; "d", "e", "f", "g" always hold 5 levels.
void feedraAllData2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
// Levels are read up to the length of "d" (at most 5), after every scalar.
std::shared_ptr<FeedraAllData> bsonRaw2FeedraAllData(const bson::BSONObj document);

// Code 1010. As FeedraAllData with 10 levels and "5" as int32.
void feedraDepthData2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<FeedraDepthData> bsonRaw2FeedraDepthData(const bson::BSONObj document);

// Codes 3001, 2026, 4011. adjustedTime is not carried.
void kLineData2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<KLineData> bsonRaw2KLineData(const bson::BSONObj document);

// Code 4002.
void buySellData2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<BuySellData> bsonRaw2BuySellData(const bson::BSONObj document);

// Code 4003. Three arrays, empty lists included.
void priceVolumeData2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<PriceVolumeData> bsonRaw2PriceVolumeData(const bson::BSONObj document);

// Code 4000.
void dividData2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<DividData> bsonRaw2DividData(const bson::BSONObj document);

// Code 3002. The reader answers an empty pointer on failure.
void realTimeData2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<RealTimeData> bsonRaw2RealTimeData(const bson::BSONObj document);

// Code 3004. The reader answers an empty pointer on failure.
void snapshotIndex2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<SnapshotIndex> bsonRaw2SnapshotIndex(const bson::BSONObj document);

// Code 3005. Without "5" a decoded record keeps value5 = 10.
void auctionEnhancement2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<AuctionEnhancement> bsonRaw2AuctionEnhancement(const bson::BSONObj document);

// Code 1011.
void quoteAux2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<QuoteAux> bsonRaw2QuoteAux(const bson::BSONObj document);

// Code 2018. The reader answers an empty pointer on failure.
void quoteAuxLevel12BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<QuoteAuxLevel1> bsonRaw2QuoteAuxLevel1(const bson::BSONObj document);

// Codes 3010, 3011.
void feedraOffsetBalance2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<FeedraOffsetBalance> bsonRaw2FeedraOffsetBalance(const bson::BSONObj document);

// Codes 8000..8999. The two directions are not inverse:
// - the writer appends "G" and then "B", the BSON library's text rendering of
//   the stored document (default arguments). The stored bytes are checked
//   first: shorter than 5 bytes, a leading length below 5, above the stored
//   size or above the library's maximum object size raises the BSON library's
//   error "Invalid BSONObj size: <n>"; stored bytes that are not a sound
//   document raise the library's invalid-BSON error. After "G" nothing more
//   is appended in either case.
// - the reader takes "G" into time and keeps the bytes of the whole incoming
//   document ("G" and every other field) as rawBson.
void customData2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<CustomData> bsonRaw2CustomData(const bson::BSONObj document);

}  // namespace feedra
