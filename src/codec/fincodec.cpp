/*
 * Builds the BSON writers and readers of nine finance records from field lists. Each form macro
 * puts the time field in front of a record's own list, and FEEDRA_ONE_ORDER_FORM turns that form
 * into code under the given writer name. The readers below pass the record's fill function to a
 * shared helper, which returns the finished record. dispatch.cpp reaches these functions by
 * address through its table.
 */
#include "feedra/fincodec.h"

#include "formtable.h"

namespace feedra {

using codec_detail::readKeepingPartial;
using codec_detail::readPassingErrors;
using codec_detail::recordAs;

namespace {

// Every form is "G" and the record's own field list; the carried-along
// arrays (between _HEAD and _TAIL) are left out, `extra` has no key.
#define FEEDRA_BALANCESHEET_FORM(X)                                                        \
    X(int64, time, "G", 0)                                                                 \
    FEEDRA_FINANCEDATABALANCESHEET_HEAD(X) FEEDRA_FINANCEDATABALANCESHEET_TAIL(X)
#define FEEDRA_SHAREINCOME_FORM(X)                                                         \
    X(int64, time, "G", 0)                                                                 \
    FEEDRA_FINANCEDATASHAREINCOME_HEAD(X) FEEDRA_FINANCEDATASHAREINCOME_TAIL(X)
#define FEEDRA_CASHFLOW_FORM(X)                                                            \
    X(int64, time, "G", 0) FEEDRA_FINANCEDATACASHFLOW_HEAD(X) FEEDRA_FINANCEDATACASHFLOW_TAIL(X)
// This list is taken whole through _FIELDS, as there is no carried-along array to leave out and so
// no split into _HEAD and _TAIL.
#define FEEDRA_CAPITAL_FORM(X) X(int64, time, "G", 0) FEEDRA_FINANCEDATACAPITAL_FIELDS(X)
#define FEEDRA_SHAREHOLDER_FORM(X) X(int64, time, "G", 0) FEEDRA_FINANCEDATASHAREHOLDER_FIELDS(X)
// Two codes in the dispatch table use this form, so a key changed here changes the documents of
// both.
#define FEEDRA_TOP10HOLDER_FORM(X) X(int64, time, "G", 0) FEEDRA_FINANCEDATATOP10HOLDER_FIELDS(X)
// Only the _HEAD part goes into this form; a field listed after it in the record is neither
// written nor read.
#define FEEDRA_PERSHARE_FORM(X) X(int64, time, "G", 0) FEEDRA_FINANCEDATAPERSHARE_HEAD(X)
#define FEEDRA_NEWS_FORM(X) X(int64, time, "G", 0) FEEDRA_FINANCEDATANEWS_FIELDS(X)
#define FEEDRA_REPORT_FORM(X) X(int64, time, "G", 0) FEEDRA_FINANCEDATAREPORT_FIELDS(X)

}  // namespace

// These expansions stand outside the unnamed namespace because dispatch.cpp needs the writers to
// be visible to the linker. They also come before the readers, which use the fill functions by
// name.
FEEDRA_ONE_ORDER_FORM(FinanceDataBalanceSheet, FEEDRA_BALANCESHEET_FORM, financeDataBalanceSheet2BsonRaw)
FEEDRA_ONE_ORDER_FORM(FinanceDataShareIncome, FEEDRA_SHAREINCOME_FORM, financeDataShareIncome2BsonRaw)
FEEDRA_ONE_ORDER_FORM(FinanceDataCashFlow, FEEDRA_CASHFLOW_FORM, financeDataCashFlow2BsonRaw)
FEEDRA_ONE_ORDER_FORM(FinanceDataCapital, FEEDRA_CAPITAL_FORM, financeDataCapital2BsonRaw)
FEEDRA_ONE_ORDER_FORM(FinanceDataShareholder, FEEDRA_SHAREHOLDER_FORM, financeDataShareholder2BsonRaw)
FEEDRA_ONE_ORDER_FORM(FinanceDataTop10Holder, FEEDRA_TOP10HOLDER_FORM, financeDataTop10Holder2BsonRaw)
FEEDRA_ONE_ORDER_FORM(FinanceDataPerShare, FEEDRA_PERSHARE_FORM, financeDataPerShare2BsonRaw)
FEEDRA_ONE_ORDER_FORM(FinanceDataNews, FEEDRA_NEWS_FORM, financeDataNews2BsonRaw)
FEEDRA_ONE_ORDER_FORM(FinanceDataReport, FEEDRA_REPORT_FORM, financeDataReport2BsonRaw)

std::shared_ptr<FinanceDataBalanceSheet> bsonRaw2FinanceDataBalanceSheet(const bson::BSONObj document) {
    // The balance sheet alone goes through readKeepingPartial, while the eight readers after it
    // use readPassingErrors. The bodies look alike otherwise, so take care to keep this difference
    // when editing them.
    return readKeepingPartial<FinanceDataBalanceSheet>(document, fillFinanceDataBalanceSheet);
}
std::shared_ptr<FinanceDataShareIncome> bsonRaw2FinanceDataShareIncome(const bson::BSONObj document) {
    // Whatever the helper throws is not caught here and goes on to the caller, also when the
    // record is read by code through bsonRaw2FeedraBase.
    return readPassingErrors<FinanceDataShareIncome>(document, fillFinanceDataShareIncome);
}
std::shared_ptr<FinanceDataCashFlow> bsonRaw2FinanceDataCashFlow(const bson::BSONObj document) {
    return readPassingErrors<FinanceDataCashFlow>(document, fillFinanceDataCashFlow);
}
std::shared_ptr<FinanceDataCapital> bsonRaw2FinanceDataCapital(const bson::BSONObj document) {
    return readPassingErrors<FinanceDataCapital>(document, fillFinanceDataCapital);
}
std::shared_ptr<FinanceDataShareholder> bsonRaw2FinanceDataShareholder(const bson::BSONObj document) {
    return readPassingErrors<FinanceDataShareholder>(document, fillFinanceDataShareholder);
}
std::shared_ptr<FinanceDataTop10Holder> bsonRaw2FinanceDataTop10Holder(const bson::BSONObj document) {
    return readPassingErrors<FinanceDataTop10Holder>(document, fillFinanceDataTop10Holder);
}
std::shared_ptr<FinanceDataPerShare> bsonRaw2FinanceDataPerShare(const bson::BSONObj document) {
    return readPassingErrors<FinanceDataPerShare>(document, fillFinanceDataPerShare);
}
std::shared_ptr<FinanceDataNews> bsonRaw2FinanceDataNews(const bson::BSONObj document) {
    return readPassingErrors<FinanceDataNews>(document, fillFinanceDataNews);
}
std::shared_ptr<FinanceDataReport> bsonRaw2FinanceDataReport(const bson::BSONObj document) {
    // The record type and the fill function are named separately, so both have to be changed when
    // a reader is copied for a new record.
    return readPassingErrors<FinanceDataReport>(document, fillFinanceDataReport);
}

}  // namespace feedra
