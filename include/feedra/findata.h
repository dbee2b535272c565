#pragma once
// Financial statement records: one statement or company report to a type.
//
// Flat values after the record time; the library moves them between record
// and BSON document (feedra/fincodec.h) and gives none of them a meaning.
// The fields of each record are listed once, in feedra/findatafields.h, and
// the members are generated from those lists (every number 0, every text
// empty after any construction). `extra` and `extraValues` are carried
// along: zeroed, copied and moved with the record, never encoded.
//
// Copies copy every field. The records that hold texts also have moves, which
// take the texts over (the source's texts are left empty) and copy the
// numbers; the others copy when moved.
//
// No behaviour of their own: notEqual keeps the base rule (the times differ,
// whatever the other fields or the other record's type), and so do the
// column table, the record files and getVol.
//
// Records are values: built, filled, then shared read-only; none is
// synchronised.

#include "feedra/feedrabase.h"
#include "feedra/fieldlist.h"
#include "feedra/findatafields.h"

namespace feedra {

// Code 7001. 146 numbered fields and 14 carried-along values.
struct FinanceDataBalanceSheet : FeedraBase {
    FEEDRA_FINANCEDATABALANCESHEET_FIELDS(FEEDRA_FIELD_MEMBER)

    FinanceDataBalanceSheet() = default;
    FinanceDataBalanceSheet(const FinanceDataBalanceSheet&) = default;
    FinanceDataBalanceSheet(FinanceDataBalanceSheet&& other) noexcept;
    FinanceDataBalanceSheet& operator=(const FinanceDataBalanceSheet&) = default;
    FinanceDataBalanceSheet& operator=(FinanceDataBalanceSheet&& other) noexcept;
    ~FinanceDataBalanceSheet() override = default;
};

// Code 7002. 72 numbered fields and 13 carried-along values.
struct FinanceDataShareIncome : FeedraBase {
    FEEDRA_FINANCEDATASHAREINCOME_FIELDS(FEEDRA_FIELD_MEMBER)

    FinanceDataShareIncome() = default;
    FinanceDataShareIncome(const FinanceDataShareIncome&) = default;
    FinanceDataShareIncome(FinanceDataShareIncome&& other) noexcept;
    FinanceDataShareIncome& operator=(const FinanceDataShareIncome&) = default;
    FinanceDataShareIncome& operator=(FinanceDataShareIncome&& other) noexcept;
    ~FinanceDataShareIncome() override = default;
};

// Code 7003. 111 numbered fields and 6 carried-along values.
struct FinanceDataCashFlow : FeedraBase {
    FEEDRA_FINANCEDATACASHFLOW_FIELDS(FEEDRA_FIELD_MEMBER)

    FinanceDataCashFlow() = default;
    FinanceDataCashFlow(const FinanceDataCashFlow&) = default;
    FinanceDataCashFlow(FinanceDataCashFlow&& other) noexcept;
    FinanceDataCashFlow& operator=(const FinanceDataCashFlow&) = default;
    FinanceDataCashFlow& operator=(FinanceDataCashFlow&& other) noexcept;
    ~FinanceDataCashFlow() override = default;
};

// Code 7004. No texts: a move copies.
struct FinanceDataCapital : FeedraBase {
    FEEDRA_FINANCEDATACAPITAL_FIELDS(FEEDRA_FIELD_MEMBER)

    FinanceDataCapital() = default;
    FinanceDataCapital(const FinanceDataCapital&) = default;
    FinanceDataCapital& operator=(const FinanceDataCapital&) = default;
    ~FinanceDataCapital() override = default;
};

// Code 7005. No texts: a move copies.
struct FinanceDataShareholder : FeedraBase {
    FEEDRA_FINANCEDATASHAREHOLDER_FIELDS(FEEDRA_FIELD_MEMBER)

    FinanceDataShareholder() = default;
    FinanceDataShareholder(const FinanceDataShareholder&) = default;
    FinanceDataShareholder& operator=(const FinanceDataShareholder&) = default;
    ~FinanceDataShareholder() override = default;
};

// Codes 7006 and 7007: the record does not tell which one it came with.
struct FinanceDataTop10Holder : FeedraBase {
    FEEDRA_FINANCEDATATOP10HOLDER_FIELDS(FEEDRA_FIELD_MEMBER)

    FinanceDataTop10Holder() = default;
    FinanceDataTop10Holder(const FinanceDataTop10Holder&) = default;
    FinanceDataTop10Holder(FinanceDataTop10Holder&& other) noexcept;
    FinanceDataTop10Holder& operator=(const FinanceDataTop10Holder&) = default;
    FinanceDataTop10Holder& operator=(FinanceDataTop10Holder&& other) noexcept;
    ~FinanceDataTop10Holder() override = default;
};

// Code 7008. No texts: a move copies.
struct FinanceDataPerShare : FeedraBase {
    FEEDRA_FINANCEDATAPERSHARE_FIELDS(FEEDRA_FIELD_MEMBER)

    FinanceDataPerShare() = default;
    FinanceDataPerShare(const FinanceDataPerShare&) = default;
    FinanceDataPerShare& operator=(const FinanceDataPerShare&) = default;
    ~FinanceDataPerShare() override = default;
};

// Code 7009.
struct FinanceDataNews : FeedraBase {
    FEEDRA_FINANCEDATANEWS_FIELDS(FEEDRA_FIELD_MEMBER)

    FinanceDataNews() = default;
    FinanceDataNews(const FinanceDataNews&) = default;
    FinanceDataNews(FinanceDataNews&& other) noexcept;
    FinanceDataNews& operator=(const FinanceDataNews&) = default;
    FinanceDataNews& operator=(FinanceDataNews&& other) noexcept;
    ~FinanceDataNews() override = default;
};

// Code 7010.
struct FinanceDataReport : FeedraBase {
    FEEDRA_FINANCEDATAREPORT_FIELDS(FEEDRA_FIELD_MEMBER)

    FinanceDataReport() = default;
    FinanceDataReport(const FinanceDataReport&) = default;
    FinanceDataReport(FinanceDataReport&& other) noexcept;
    FinanceDataReport& operator=(const FinanceDataReport&) = default;
    FinanceDataReport& operator=(FinanceDataReport&& other) noexcept;
    ~FinanceDataReport() override = default;
};

}  // namespace feedra
