#pragma once
// Reference records carried beside the quotes: notices, questions and
// answers, private fund net values, government loan rates, and three records
// the host fills and reads on its own (FundInfo, IPOInfoData,
// ShareHolderTradeInfo: no record type code, no BSON form; the library only
// constructs, copies and destroys them).
//
// The fields are listed once, in feedra/refdatafields.h; every number is 0
// and every text empty after any construction. Copies copy every field.
// Moves, where a record has them, take the texts over (the source's texts are
// left empty) and copy the numbers; Notice has no move, so moving one copies
// it and leaves the source unchanged; the records without texts copy too.
//
// No behaviour of their own: notEqual keeps the base rule (the times differ,
// whatever the other fields or the other record's type), and so do the
// column table, the record files and getVol.
//
// Records are values: built, filled, then shared read-only; none is
// synchronised.

#include "feedra/feedrabase.h"
#include "feedra/fieldlist.h"
#include "feedra/refdatafields.h"

namespace feedra {

// Code 9000. Copies only.
struct Notice : FeedraBase {
    FEEDRA_NOTICE_FIELDS(FEEDRA_FIELD_MEMBER)

    Notice() = default;
    Notice(const Notice&) = default;
    Notice& operator=(const Notice&) = default;
    ~Notice() override = default;
};

// Code 7011.
struct QaData : FeedraBase {
    FEEDRA_QADATA_FIELDS(FEEDRA_FIELD_MEMBER)

    QaData() = default;
    QaData(const QaData&) = default;
    QaData(QaData&& other) noexcept;
    QaData& operator=(const QaData&) = default;
    QaData& operator=(QaData&& other) noexcept;
    ~QaData() override = default;
};

// Code 2020. No texts: a move copies.
struct PrivateFundNavInfo : FeedraBase {
    FEEDRA_PRIVATEFUNDNAVINFO_FIELDS(FEEDRA_FIELD_MEMBER)

    PrivateFundNavInfo() = default;
    PrivateFundNavInfo(const PrivateFundNavInfo&) = default;
    PrivateFundNavInfo& operator=(const PrivateFundNavInfo&) = default;
    ~PrivateFundNavInfo() override = default;
};

// Code 2032. No texts: a move copies.
struct GovernmentLoanRate : FeedraBase {
    FEEDRA_GOVERNMENTLOANRATE_FIELDS(FEEDRA_FIELD_MEMBER)

    GovernmentLoanRate() = default;
    GovernmentLoanRate(const GovernmentLoanRate&) = default;
    GovernmentLoanRate& operator=(const GovernmentLoanRate&) = default;
    ~GovernmentLoanRate() override = default;
};

struct FundInfo : FeedraBase {
    FEEDRA_FUNDINFO_FIELDS(FEEDRA_FIELD_MEMBER)

    FundInfo() = default;
    FundInfo(const FundInfo&) = default;
    FundInfo(FundInfo&& other) noexcept;
    FundInfo& operator=(const FundInfo&) = default;
    FundInfo& operator=(FundInfo&& other) noexcept;
    ~FundInfo() override = default;
};

struct IPOInfoData : FeedraBase {
    FEEDRA_IPOINFODATA_FIELDS(FEEDRA_FIELD_MEMBER)

    IPOInfoData() = default;
    IPOInfoData(const IPOInfoData&) = default;
    IPOInfoData(IPOInfoData&& other) noexcept;
    IPOInfoData& operator=(const IPOInfoData&) = default;
    IPOInfoData& operator=(IPOInfoData&& other) noexcept;
    ~IPOInfoData() override = default;
};

struct ShareHolderTradeInfo : FeedraBase {
    FEEDRA_SHAREHOLDERTRADEINFO_FIELDS(FEEDRA_FIELD_MEMBER)

    ShareHolderTradeInfo() = default;
    ShareHolderTradeInfo(const ShareHolderTradeInfo&) = default;
    ShareHolderTradeInfo(ShareHolderTradeInfo&& other) noexcept;
    ShareHolderTradeInfo& operator=(const ShareHolderTradeInfo&) = default;
    ShareHolderTradeInfo& operator=(ShareHolderTradeInfo&& other) noexcept;
    ~ShareHolderTradeInfo() override = default;
};

}  // namespace feedra
