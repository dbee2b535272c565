/*
 * Decides whether a market record differs from another one, and moves the broker queue and block
 * trade records. Apart from TransactionCount, which always reports a difference, a comparison
 * casts the other record with recordAs and then tests selected fields, some through moved and the
 * rest with !=. False therefore means either that none of those fields changed or that the other
 * record is null or of another type.
 */
#include "feedra/level2data.h"

#include "changerule.h"

namespace feedra {

using detail::moved;
using detail::recordAs;

// ---- TransactionData

TransactionData::TransactionData() { CQuoteObjStat::constructor(CQuoteObjStat::TRANSACTION); }

TransactionData::TransactionData(const TransactionData& other) : FeedraBase(other) {
    *this = other;
    // A copy is reported too, since its destructor will report a destruct like that of any other
    // TransactionData.
    CQuoteObjStat::constructor(CQuoteObjStat::TRANSACTION);
}

TransactionData::~TransactionData() { CQuoteObjStat::destruct(CQuoteObjStat::TRANSACTION); }

bool TransactionData::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    const TransactionData* o = recordAs<TransactionData>(other);
    if (!o) return false;
    return time != o->time || value3 != o->value3 || value4 != o->value4 ||
           value5 != o->value5 || value6 != o->value6;
}

// ---- OrderData (and OrderDataEx, which passes the cast as an OrderData)

bool OrderData::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    const OrderData* o = recordAs<OrderData>(other);
    if (!o) return false;
    return time != o->time || moved(value0, o->value0) || value1 != o->value1 ||
           value2 != o->value2 || value3 != o->value3 || value4 != o->value4;
}

// ---- LevelOrderData

bool LevelOrderData::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    const LevelOrderData* o = recordAs<LevelOrderData>(other);
    if (!o) return false;
    // The queues are compared by length alone: five entries replaced by five others, with time,
    // value0 and value2 unchanged, give false.
    return time != o->time || moved(value0, o->value0) || moved(value2, o->value2) ||
           queue1.size() != o->queue1.size() || queue3.size() != o->queue3.size();
}

// ---- TransactionCount

bool TransactionCount::notEqual(const std::shared_ptr<FeedraBase>&) const { return true; }

// ---- BrokerQueueItem

BrokerQueueItem::BrokerQueueItem(BrokerQueueItem&& other) noexcept {
    FEEDRA_BROKERQUEUEITEM_FIELDS(FEEDRA_FIELD_TAKE_OVER)
}

BrokerQueueItem& BrokerQueueItem::operator=(BrokerQueueItem&& other) noexcept {
    // On self-assignment each field would take over from itself, so the item is left as it is.
    if (this != &other) {
        FEEDRA_BROKERQUEUEITEM_FIELDS(FEEDRA_FIELD_TAKE_OVER)
    }
    return *this;
}

// ---- BrokerQueueData

BrokerQueueData::BrokerQueueData(BrokerQueueData&& other) noexcept : FeedraBase(other) {
    FEEDRA_BROKERQUEUEDATA_FIELDS(FEEDRA_FIELD_TAKE_OVER)
}

BrokerQueueData& BrokerQueueData::operator=(BrokerQueueData&& other) noexcept {
    if (this != &other) {
        // The named parameter is an lvalue, so the base part is copied; only the fields listed
        // below are taken over.
        FeedraBase::operator=(other);
        FEEDRA_BROKERQUEUEDATA_FIELDS(FEEDRA_FIELD_TAKE_OVER)
    }
    return *this;
}

// ---- BlockTradeOrder

BlockTradeOrder::BlockTradeOrder(BlockTradeOrder&& other) noexcept : FeedraBase(other) {
    FEEDRA_BLOCKTRADEORDER_FIELDS(FEEDRA_FIELD_TAKE_OVER)
}

BlockTradeOrder& BlockTradeOrder::operator=(BlockTradeOrder&& other) noexcept {
    if (this != &other) {
        FeedraBase::operator=(other);
        FEEDRA_BLOCKTRADEORDER_FIELDS(FEEDRA_FIELD_TAKE_OVER)
    }
    return *this;
}

// ---- LevelThousandData

bool LevelThousandData::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    const LevelThousandData* o = recordAs<LevelThousandData>(other);
    if (!o) return false;
    // Sizes stand for the four lists: 1000 entries against 1000 changed ones at the same time give
    // false, 1000 against 999 give true.
    return time != o->time || levels1.size() != o->levels1.size() ||
           intList1a.size() != o->intList1a.size() || levels2.size() != o->levels2.size() ||
           intList2a.size() != o->intList2a.size();
}

// ---- ActiveAskDealData, ActiveBidDealData

namespace {

// Shared body of the ask and bid comparisons. Deal is the caller's own type, so the other record
// must cast to that same type to be compared at all.
template <typename Deal>
bool dealChanged(const Deal& a, const std::shared_ptr<FeedraBase>& other) {
    const Deal* o = recordAs<Deal>(other);
    if (!o) return false;
    return a.time != o->time || moved(a.value1, o->value1) || moved(a.value3, o->value3) ||
           a.value2 != o->value2 || a.value4 != o->value4;
}

}  // namespace

bool ActiveAskDealData::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    return dealChanged(*this, other);
}

bool ActiveBidDealData::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    return dealChanged(*this, other);
}

}  // namespace feedra
