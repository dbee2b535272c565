#pragma once
// BSON form of the level-2 records. Writers and readers follow the same
// contract as those of feedra/snapshotcodec.h; every reader here returns the
// record as filled before the failing field (a default record for a document
// that fails validation), or an empty pointer only when the record itself
// cannot be allocated.

#include <memory>

#include "feedra/feedrabase.h"
#include "feedra/level2data.h"
#include "utils/bson.h"

namespace feedra {

// Code 1801.
void transaction2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<TransactionData> bsonRaw2Transaction(const bson::BSONObj document);

// Code 1802. Also writes the OrderData part of an OrderDataEx.
void l2Order2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<OrderData> bsonRaw2L2Order(const bson::BSONObj document);

// Code 1812: the keys of OrderData, then "t".
void l2Order2BsonRawEx(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<OrderDataEx> bsonRaw2L2OrderEx(const bson::BSONObj document);

// Code 1804. Queues "1" and "3" are arrays of int32.
void levelOrderData2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<LevelOrderData> bsonRaw2LevelQueueData(const bson::BSONObj document);

// Codes 1806, 1808. 86 fields.
void transactionCount2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<TransactionCount> bsonRaw2TransactionCount(const bson::BSONObj document);

// Code 1820. "0" and "1" are arrays of item documents. Reading stops at the
// first item that is not a document (the BSON library's "invalid parameter:
// expected an object (...)"); the items before it stay.
void brokerQueue2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<BrokerQueueData> bsonRaw2BrokerQueueData(const bson::BSONObj document);

// Code 5100. No "G": the record time travels under "5".
void blockTradeOrder2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<BlockTradeOrder> bsonRaw2BlockTradeOrder(const bson::BSONObj document);

}  // namespace feedra
