#pragma once
// Level-2 records: single trades and orders, order queues at a price level,
// aggregated transaction statistics, broker queues, block trades, and four
// records exported as types only (no BSON form): L2Snapshot,
// LevelThousandData, ActiveAskDealData and ActiveBidDealData.
//
// The fields of the records with a field list are listed once, in
// feedra/level2datafields.h, and their members are generated from it.
// Records are values: built, filled, then shared read-only; none of them is
// synchronised. Copies copy every field, lists, maps and texts deeply. Only
// the records that say so below have moves; the others copy when moved.
//
// notEqual (change detection) of the records that override it: the other
// record must be of the same type (a derived record passes as its base), else
// the answer is false (also for an empty pointer); then `time` is compared
// exactly, and the record's own fields as its comment says, doubles within
// 1e-5 (a NaN always differs). Records without an override keep the base
// rule (times differ).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "feedra/feedrabase.h"
#include "feedra/fieldlist.h"
#include "feedra/level2datafields.h"
#include "utils/types.h"

namespace feedra {

// One trade. Every constructor counts a construction under statistics id 103
// and the destructor a destruction (CQuoteObjStat).
// notEqual: value3, value4, value5 and value6 exactly; value0, value1,
// value2, value7 and extra are not compared.
struct TransactionData : FeedraBase {
    FEEDRA_TRANSACTIONDATA_FIELDS(FEEDRA_FIELD_MEMBER)

    TransactionData();
    TransactionData(const TransactionData& other);
    TransactionData& operator=(const TransactionData&) = default;
    ~TransactionData() override;

    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
    // Trades make no column table: the output is left as it is.
    void toUISMData(const TSMRequest& request, UISMData& out,
                    const std::vector<std::shared_ptr<FeedraBase>>& records) override;
};

// One order. notEqual: value0 within 1e-5; value1 to value4 exactly; extra
// (and valueT of OrderDataEx) is not compared.
struct OrderData : FeedraBase {
    FEEDRA_ORDERDATA_FIELDS(FEEDRA_FIELD_MEMBER)

    OrderData() = default;
    OrderData(const OrderData&) = default;
    OrderData& operator=(const OrderData&) = default;
    ~OrderData() override = default;

    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
    // Orders make no column table: the output is left as it is.
    void toUISMData(const TSMRequest& request, UISMData& out,
                    const std::vector<std::shared_ptr<FeedraBase>>& records) override;
};

// An order with one more field; it is an OrderData in every operation.
struct OrderDataEx : OrderData {
    FEEDRA_ORDERDATAEX_FIELDS(FEEDRA_FIELD_MEMBER)

    OrderDataEx() = default;
    OrderDataEx(const OrderDataEx&) = default;
    OrderDataEx& operator=(const OrderDataEx&) = default;
    ~OrderDataEx() override = default;
};

// The order queues at two price levels. notEqual: value0 and value2 within
// 1e-5; queue1 and queue3 by length only (queues of equal length count as
// unchanged whatever they hold); value4 and value5 are not compared.
struct LevelOrderData : FeedraBase {
    FEEDRA_LEVELORDERDATA_FIELDS(FEEDRA_FIELD_MEMBER)

    LevelOrderData() = default;
    LevelOrderData(const LevelOrderData&) = default;
    LevelOrderData& operator=(const LevelOrderData&) = default;
    ~LevelOrderData() override = default;

    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
};

// Aggregated transaction statistics. notEqual always answers true, even for
// an identical record, an empty pointer or a record of another type: every
// update counts as a change.
struct TransactionCount : FeedraBase {
    FEEDRA_TRANSACTIONCOUNT_FIELDS(FEEDRA_FIELD_MEMBER)

    TransactionCount() = default;
    TransactionCount(const TransactionCount&) = default;
    TransactionCount& operator=(const TransactionCount&) = default;
    ~TransactionCount() override = default;

    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
};

// One entry of a broker queue (a plain structure, not a record). A move takes
// value5 over and leaves the source's value5 empty.
struct BrokerQueueItem {
    FEEDRA_BROKERQUEUEITEM_FIELDS(FEEDRA_FIELD_MEMBER)

    BrokerQueueItem() = default;
    BrokerQueueItem(const BrokerQueueItem&) = default;
    BrokerQueueItem(BrokerQueueItem&& other) noexcept;
    BrokerQueueItem& operator=(const BrokerQueueItem&) = default;
    BrokerQueueItem& operator=(BrokerQueueItem&& other) noexcept;
    ~BrokerQueueItem() = default;
};

// Two broker queues. A move takes both lists over and leaves the source's
// lists empty (time is copied).
struct BrokerQueueData : FeedraBase {
    FEEDRA_BROKERQUEUEDATA_FIELDS(FEEDRA_FIELD_MEMBER)

    BrokerQueueData() = default;
    BrokerQueueData(const BrokerQueueData&) = default;
    BrokerQueueData(BrokerQueueData&& other) noexcept;
    BrokerQueueData& operator=(const BrokerQueueData&) = default;
    BrokerQueueData& operator=(BrokerQueueData&& other) noexcept;
    ~BrokerQueueData() override = default;
};

// A block trade. value11 defaults to -1. A move takes the texts over and
// leaves the source's texts empty; numbers (time included) are copied.
struct BlockTradeOrder : FeedraBase {
    FEEDRA_BLOCKTRADEORDER_FIELDS(FEEDRA_FIELD_MEMBER)

    BlockTradeOrder() = default;
    BlockTradeOrder(const BlockTradeOrder&) = default;
    BlockTradeOrder(BlockTradeOrder&& other) noexcept;
    BlockTradeOrder& operator=(const BlockTradeOrder&) = default;
    BlockTradeOrder& operator=(BlockTradeOrder&& other) noexcept;
    ~BlockTradeOrder() override = default;
};

// A level-2 snapshot, carried along by the host; the library reads none of
// its values.
struct L2Snapshot : FeedraBase {
    double values[7] = {};
    int32 intValue1 = 0;
    int32 intValue2 = 0;
    int32 intValue3 = 0;
    double values2[4] = {};
    double levelBlock1[15] = {};
    double levelBlock2[15] = {};
    double values3[9] = {};
    std::vector<int> list1;
    int64 extra = 0;
    std::vector<int> list2;
    int32 intValue4 = 0;
    int32 intValue5 = 0;

    L2Snapshot() = default;
    L2Snapshot(const L2Snapshot&) = default;
    L2Snapshot& operator=(const L2Snapshot&) = default;
    ~L2Snapshot() override = default;
};

// Order queues by price, keyed by the price level.
typedef std::map<double, std::vector<int>> LevelQueueMap;

// The deep book of both sides. notEqual: levels1, intList1a, levels2 and
// intList2a by length only; intList1b, intList2b, the queues and extra are
// not compared.
struct LevelThousandData : FeedraBase {
    std::vector<double> levels1;
    std::vector<int> intList1a;
    std::vector<int> intList1b;
    LevelQueueMap queues1;
    std::vector<double> levels2;
    std::vector<int> intList2a;
    std::vector<int> intList2b;
    LevelQueueMap queues2;
    int64 extra = 0;

    LevelThousandData() = default;
    LevelThousandData(const LevelThousandData&) = default;
    LevelThousandData& operator=(const LevelThousandData&) = default;
    ~LevelThousandData() override = default;

    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
};

// Active deals on the ask side. notEqual: value1 and value3 within 1e-5,
// value2 and value4 exactly. An ActiveBidDealData is another type.
struct ActiveAskDealData : FeedraBase {
    FEEDRA_ACTIVEDEALDATA_FIELDS(FEEDRA_FIELD_MEMBER)

    ActiveAskDealData() = default;
    ActiveAskDealData(const ActiveAskDealData&) = default;
    ActiveAskDealData& operator=(const ActiveAskDealData&) = default;
    ~ActiveAskDealData() override = default;

    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
};

// Active deals on the bid side; the layout and rule of ActiveAskDealData.
struct ActiveBidDealData : FeedraBase {
    FEEDRA_ACTIVEDEALDATA_FIELDS(FEEDRA_FIELD_MEMBER)

    ActiveBidDealData() = default;
    ActiveBidDealData(const ActiveBidDealData&) = default;
    ActiveBidDealData& operator=(const ActiveBidDealData&) = default;
    ~ActiveBidDealData() override = default;

    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
};

}  // namespace feedra
