#pragma once
// Market statistics records: sector membership and its changes, limit
// statistics, margin trading figures, main contracts, warehouse receipts and
// the money flow and holdings of the stock connect.
//
// The fields of each record are listed once, in feedra/statsdatafields.h, and
// the members are generated from those lists (each with its default: numbers
// 0, texts and containers empty). Records are values: built, filled, then
// shared read-only; none of them is synchronised.
//
// Every record here keeps the base behaviour of each virtual operation of
// FeedraBase: change detection by time only, no column table, no binary file
// form, volume 0. Copies copy `time` and every field, texts and containers by
// value (a deep copy). Moves copy `time` and the numbers and take the texts
// and containers, which are left empty in the source; records with numbers
// only move by copying. SectorIndex has no move: moving it copies it and
// leaves the source unchanged.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "feedra/feedrabase.h"
#include "feedra/fieldlist.h"
#include "feedra/statsdatafields.h"
#include "utils/types.h"

namespace feedra {

// Groups of strings under a key; keys and strings ordered by plain byte
// comparison, each set free of duplicates.
typedef std::map<std::string, std::set<std::string>> SectorGroups;

// Record type code 2009.
struct FullSectorInfo : FeedraBase {
    FEEDRA_FULLSECTORINFO_FIELDS(FEEDRA_FIELD_MEMBER)

    FullSectorInfo() = default;
    FullSectorInfo(const FullSectorInfo&) = default;
    FullSectorInfo(FullSectorInfo&& other) noexcept;
    FullSectorInfo& operator=(const FullSectorInfo&) = default;
    FullSectorInfo& operator=(FullSectorInfo&& other) noexcept;
    ~FullSectorInfo() override = default;
};

// Record type code 2012.
struct SectorChangeHistory : FeedraBase {
    FEEDRA_SECTORCHANGEHISTORY_FIELDS(FEEDRA_FIELD_MEMBER)

    SectorChangeHistory() = default;
    SectorChangeHistory(const SectorChangeHistory&) = default;
    SectorChangeHistory(SectorChangeHistory&& other) noexcept;
    SectorChangeHistory& operator=(const SectorChangeHistory&) = default;
    SectorChangeHistory& operator=(SectorChangeHistory&& other) noexcept;
    ~SectorChangeHistory() override = default;
};

// No record type code and no BSON form: its members are only copied. The
// copy operations are declared, so a move copies and keeps the source.
struct SectorIndex : FeedraBase {
    FEEDRA_SECTORINDEX_FIELDS(FEEDRA_FIELD_MEMBER)

    SectorIndex();
    SectorIndex(const SectorIndex& other);
    SectorIndex& operator=(const SectorIndex& other);
    ~SectorIndex() override;
};

// Record type code 2017. Moves copy.
struct HighLowLimitStat : FeedraBase {
    FEEDRA_HIGHLOWLIMITSTAT_FIELDS(FEEDRA_FIELD_MEMBER)

    HighLowLimitStat() = default;
    HighLowLimitStat(const HighLowLimitStat&) = default;
    HighLowLimitStat(HighLowLimitStat&&) = default;
    HighLowLimitStat& operator=(const HighLowLimitStat&) = default;
    HighLowLimitStat& operator=(HighLowLimitStat&&) = default;
    ~HighLowLimitStat() override = default;
};

// Record type code 2016. Moves copy.
struct LiangRongTradeInfo : FeedraBase {
    FEEDRA_LIANGRONGTRADEINFO_FIELDS(FEEDRA_FIELD_MEMBER)

    LiangRongTradeInfo() = default;
    LiangRongTradeInfo(const LiangRongTradeInfo&) = default;
    LiangRongTradeInfo(LiangRongTradeInfo&&) = default;
    LiangRongTradeInfo& operator=(const LiangRongTradeInfo&) = default;
    LiangRongTradeInfo& operator=(LiangRongTradeInfo&&) = default;
    ~LiangRongTradeInfo() override = default;
};

// Record type code 5004.
struct MainContract : FeedraBase {
    FEEDRA_MAINCONTRACT_FIELDS(FEEDRA_FIELD_MEMBER)

    MainContract() = default;
    MainContract(const MainContract&) = default;
    MainContract(MainContract&& other) noexcept;
    MainContract& operator=(const MainContract&) = default;
    MainContract& operator=(MainContract&& other) noexcept;
    ~MainContract() override = default;
};

// Record type code 4015.
struct WarehouseReceipt : FeedraBase {
    FEEDRA_WAREHOUSERECEIPT_FIELDS(FEEDRA_FIELD_MEMBER)

    WarehouseReceipt() = default;
    WarehouseReceipt(const WarehouseReceipt&) = default;
    WarehouseReceipt(WarehouseReceipt&& other) noexcept;
    WarehouseReceipt& operator=(const WarehouseReceipt&) = default;
    WarehouseReceipt& operator=(WarehouseReceipt&& other) noexcept;
    ~WarehouseReceipt() override = default;
};

// Record type code 3006. Moves copy.
struct SgtHgtMoneyFlowInfoData : FeedraBase {
    FEEDRA_SGTHGTMONEYFLOWINFODATA_FIELDS(FEEDRA_FIELD_MEMBER)

    SgtHgtMoneyFlowInfoData() = default;
    SgtHgtMoneyFlowInfoData(const SgtHgtMoneyFlowInfoData&) = default;
    SgtHgtMoneyFlowInfoData(SgtHgtMoneyFlowInfoData&&) = default;
    SgtHgtMoneyFlowInfoData& operator=(const SgtHgtMoneyFlowInfoData&) = default;
    SgtHgtMoneyFlowInfoData& operator=(SgtHgtMoneyFlowInfoData&&) = default;
    ~SgtHgtMoneyFlowInfoData() override = default;
};

// Record type code 2013. Moves copy.
struct SgtHgtOwnShareStatistic : FeedraBase {
    FEEDRA_SGTHGTOWNSHARESTATISTIC_FIELDS(FEEDRA_FIELD_MEMBER)

    SgtHgtOwnShareStatistic() = default;
    SgtHgtOwnShareStatistic(const SgtHgtOwnShareStatistic&) = default;
    SgtHgtOwnShareStatistic(SgtHgtOwnShareStatistic&&) = default;
    SgtHgtOwnShareStatistic& operator=(const SgtHgtOwnShareStatistic&) = default;
    SgtHgtOwnShareStatistic& operator=(SgtHgtOwnShareStatistic&&) = default;
    ~SgtHgtOwnShareStatistic() override = default;
};

// Record type code 2014; also the item of SgtHgtOwnSharesRank.
struct SgtHgtOwnSharesDetail : FeedraBase {
    FEEDRA_SGTHGTOWNSHARESDETAIL_FIELDS(FEEDRA_FIELD_MEMBER)

    SgtHgtOwnSharesDetail() = default;
    SgtHgtOwnSharesDetail(const SgtHgtOwnSharesDetail&) = default;
    SgtHgtOwnSharesDetail(SgtHgtOwnSharesDetail&& other) noexcept;
    SgtHgtOwnSharesDetail& operator=(const SgtHgtOwnSharesDetail&) = default;
    SgtHgtOwnSharesDetail& operator=(SgtHgtOwnSharesDetail&& other) noexcept;
    ~SgtHgtOwnSharesDetail() override = default;
};

}  // namespace feedra
