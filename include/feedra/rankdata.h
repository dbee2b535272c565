#pragma once
// Ranking records: the holder rankings of a futures contract, the ranking of
// stock connect holdings and the exchange ranking list of an instrument.
//
// The fields are listed once, in feedra/rankdatafields.h, and the members are
// generated from those lists (texts and lists empty, numbers 0). Records are
// values: built, filled, then shared read-only; none of them is synchronised.
// They keep the base behaviour of every virtual operation of FeedraBase
// (change detection by time only). Copies are deep (items are held by
// value); moves copy `time` and the numbers and take the texts and lists,
// which are left empty in the source.

#include <string>
#include <vector>

#include "feedra/feedrabase.h"
#include "feedra/fieldlist.h"
#include "feedra/rankdatafields.h"
#include "feedra/statsdata.h"
#include "utils/types.h"

namespace feedra {

// One holder of a ranking (a plain structure, not a record: no time, no
// record type code).
struct FutureHolderItem {
    FEEDRA_FUTUREHOLDERITEM_FIELDS(FEEDRA_FIELD_MEMBER)

    FutureHolderItem() = default;
    FutureHolderItem(const FutureHolderItem&) = default;
    FutureHolderItem(FutureHolderItem&& other) noexcept;
    FutureHolderItem& operator=(const FutureHolderItem&) = default;
    FutureHolderItem& operator=(FutureHolderItem&& other) noexcept;
    ~FutureHolderItem() = default;
};

// Record type code 5008.
struct FutureHolderRank : FeedraBase {
    FEEDRA_FUTUREHOLDERRANK_FIELDS(FEEDRA_FIELD_MEMBER)

    FutureHolderRank() = default;
    FutureHolderRank(const FutureHolderRank&) = default;
    FutureHolderRank(FutureHolderRank&& other) noexcept;
    FutureHolderRank& operator=(const FutureHolderRank&) = default;
    FutureHolderRank& operator=(FutureHolderRank&& other) noexcept;
    ~FutureHolderRank() override = default;
};

// Record type code 2033.
struct SgtHgtOwnSharesRank : FeedraBase {
    FEEDRA_SGTHGTOWNSHARESRANK_FIELDS(FEEDRA_FIELD_MEMBER)

    SgtHgtOwnSharesRank() = default;
    SgtHgtOwnSharesRank(const SgtHgtOwnSharesRank&) = default;
    SgtHgtOwnSharesRank(SgtHgtOwnSharesRank&& other) noexcept;
    SgtHgtOwnSharesRank& operator=(const SgtHgtOwnSharesRank&) = default;
    SgtHgtOwnSharesRank& operator=(SgtHgtOwnSharesRank&& other) noexcept;
    ~SgtHgtOwnSharesRank() override = default;
};

// Record type code 5002.
struct LongHuBang : FeedraBase {
    FEEDRA_LONGHUBANG_FIELDS(FEEDRA_FIELD_MEMBER)

    LongHuBang() = default;
    LongHuBang(const LongHuBang&) = default;
    LongHuBang(LongHuBang&& other) noexcept;
    LongHuBang& operator=(const LongHuBang&) = default;
    LongHuBang& operator=(LongHuBang&& other) noexcept;
    ~LongHuBang() override = default;
};

}  // namespace feedra
