#pragma once
// BSON form of the financial statement records (codes 7001 to 7010).
//
// A document is flat: "G" (time, int64) first, then field valueN under the
// key "N" in the record's field order (feedra/findatafields.h), each through
// the utility library's scalar codec of its type (int32, int64, double,
// string). `extra` and `extraValues` never travel.
//
// Writers append every keyed field, zeros and empty texts included; they do
// not open or finish the document. A writer given an empty pointer or a
// record of another type than it serves (or derived from it) appends nothing.
// Writers catch nothing: an error of the BSON builder reaches the caller.
//
// Readers make a default record and look its keys up in the writer's order
// (the first element of a name counts); absent keys keep the defaults,
// unknown keys are ignored. The document is validated once (the BSON
// library's full validation) before any field is read. On failure:
//   - bsonRaw2FinanceDataBalanceSheet catches every exception and returns the
//     record as filled before the failing field (a default record for a
//     document that fails validation; an empty pointer only when the record
//     cannot be allocated);
//   - every other reader here catches nothing: a scalar codec's exception
//     (bson::MsgAssertionException on a value of the wrong type or out of
//     range) reaches the caller and the partly filled record is released; a
//     document that fails validation raises the BSON library's
//     bson::MsgAssertionException before any field is read.
//
// No state: any thread may encode and decode at once with its own builder,
// document and record.

#include <memory>

#include "feedra/feedrabase.h"
#include "feedra/findata.h"
#include "utils/bson.h"

namespace feedra {

// Code 7001. 147 keys: "G", "0", "145", "1".."110", "111", "112", "113",
// "114", "115", "116".."144".
void financeDataBalanceSheet2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<FinanceDataBalanceSheet> bsonRaw2FinanceDataBalanceSheet(const bson::BSONObj document);

// Code 7002. 73 keys: "G", "0".."71".
void financeDataShareIncome2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<FinanceDataShareIncome> bsonRaw2FinanceDataShareIncome(const bson::BSONObj document);

// Code 7003. 112 keys: "G", "0", "1", "110", "2".."109".
void financeDataCashFlow2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<FinanceDataCashFlow> bsonRaw2FinanceDataCashFlow(const bson::BSONObj document);

// Code 7004. 7 keys: "G", "0".."5".
void financeDataCapital2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<FinanceDataCapital> bsonRaw2FinanceDataCapital(const bson::BSONObj document);

// Code 7005. 9 keys: "G", "0".."7".
void financeDataShareholder2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<FinanceDataShareholder> bsonRaw2FinanceDataShareholder(const bson::BSONObj document);

// Codes 7006 and 7007 (one form). 10 keys: "G", "0".."8".
void financeDataTop10Holder2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<FinanceDataTop10Holder> bsonRaw2FinanceDataTop10Holder(const bson::BSONObj document);

// Code 7008. 29 keys: "G", "0".."27".
void financeDataPerShare2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<FinanceDataPerShare> bsonRaw2FinanceDataPerShare(const bson::BSONObj document);

// Code 7009. 5 keys: "G", "0".."3".
void financeDataNews2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<FinanceDataNews> bsonRaw2FinanceDataNews(const bson::BSONObj document);

// Code 7010. 5 keys: "G", "0".."3".
void financeDataReport2BsonRaw(bson::BSONObjBuilder& builder, const std::shared_ptr<FeedraBase>& record);
std::shared_ptr<FinanceDataReport> bsonRaw2FinanceDataReport(const bson::BSONObj document);

}  // namespace feedra
