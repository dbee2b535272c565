#pragma once
// Record type codes. A code travels beside a BSON document (the document does
// not name its type) and selects the record type, its writer and its reader.
// The same codes name the record type of a series key and of the store's files.
//
// Codes that share a record type: 1806/1808 (TransactionCount), 3000/4010
// (FeedraAllData), 3001/2026/4011 (KLineData), 3010/3011 (FeedraOffsetBalance),
// 7006/7007 (FinanceDataTop10Holder); every code of 8000..8999 is CustomData.
// Every other code (1803, 3003, 6000, negative codes, ...) selects nothing.

#include "utils/types.h"

namespace feedra {

// X(code, enumerator): every single code, in ascending order. The CustomData
// range is not listed here: see CustomDataFirst/CustomDataLast.
#define FEEDRA_QUOTE_DATA_TYPES(X)          \
    X(1010, FeedraDepthData)                \
    X(1011, QuoteAux)                       \
    X(1801, TransactionData)                \
    X(1802, OrderData)                      \
    X(1804, LevelOrderData)                 \
    X(1806, TransactionCount)               \
    X(1808, TransactionCount1808)           \
    X(1812, OrderDataEx)                    \
    X(1820, BrokerQueueData)                \
    X(2009, FullSectorInfo)                 \
    X(2012, SectorChangeHistory)            \
    X(2013, SgtHgtOwnShareStatistic)        \
    X(2014, SgtHgtOwnSharesDetail)          \
    X(2016, LiangRongTradeInfo)             \
    X(2017, HighLowLimitStat)               \
    X(2018, QuoteAuxLevel1)                 \
    X(2020, PrivateFundNavInfo)             \
    X(2026, KLineData2026)                  \
    X(2032, GovernmentLoanRate)             \
    X(2033, SgtHgtOwnSharesRank)            \
    X(3000, FeedraAllData)                  \
    X(3001, KLineData)                      \
    X(3002, RealTimeData)                   \
    X(3004, SnapshotIndex)                  \
    X(3005, AuctionEnhancement)             \
    X(3006, SgtHgtMoneyFlowInfoData)        \
    X(3010, FeedraOffsetBalance)            \
    X(3011, FeedraOffsetBalance3011)        \
    X(4000, DividData)                      \
    X(4002, BuySellData)                    \
    X(4003, PriceVolumeData)                \
    X(4010, FeedraAllData4010)              \
    X(4011, KLineData4011)                  \
    X(4015, WarehouseReceipt)               \
    X(5002, LongHuBang)                     \
    X(5004, MainContract)                   \
    X(5008, FutureHolderRank)               \
    X(5100, BlockTradeOrder)                \
    X(7001, FinanceDataBalanceSheet)        \
    X(7002, FinanceDataShareIncome)         \
    X(7003, FinanceDataCashFlow)            \
    X(7004, FinanceDataCapital)             \
    X(7005, FinanceDataShareholder)         \
    X(7006, FinanceDataTop10Holder)         \
    X(7007, FinanceDataTop10Holder7007)     \
    X(7008, FinanceDataPerShare)            \
    X(7009, FinanceDataNews)                \
    X(7010, FinanceDataReport)              \
    X(7011, QaData)                         \
    X(9000, Notice)

// Scoped so that the enumerators do not clash with the record types of the
// same names; carried as int32 wherever a code is stored or passed.
enum class QuoteDataType : int32 {
#define FEEDRA_QDT_ENUMERATOR(code, name) name = code,
    FEEDRA_QUOTE_DATA_TYPES(FEEDRA_QDT_ENUMERATOR)
#undef FEEDRA_QDT_ENUMERATOR
    CustomDataFirst = 8000,
    CustomDataLast = 8999,
};

// True for every code of the CustomData range, 8000..8999 inclusive.
inline constexpr bool isCustomDataType(int32 code) {
    return code >= static_cast<int32>(QuoteDataType::CustomDataFirst) &&
           code <= static_cast<int32>(QuoteDataType::CustomDataLast);
}

// True when the code selects a record type (a listed code or the CustomData range).
inline constexpr bool isKnownQuoteDataType(int32 code) {
#define FEEDRA_QDT_CASE(c, name) code == c ||
    return FEEDRA_QUOTE_DATA_TYPES(FEEDRA_QDT_CASE) isCustomDataType(code);
#undef FEEDRA_QDT_CASE
}

}  // namespace feedra
