#include "feedra/level2codec.h"

#include "feedra/level2data.h"
#include "formtable.h"

namespace feedra {

using codec_detail::readKeepingPartial;
using codec_detail::recordAs;

namespace {

#define FEEDRA_TRANSACTION_FORM(X)                                                          \
    X(int64, time, "G", 0) X(double, value0, "0", 0) X(int64, value1, "1", 0)               \
    X(double, value2, "2", 0) X(int, value7, "7", 0) X(int, value3, "3", 0)                 \
    X(int, value4, "4", 0) X(int, value5, "5", 0) X(int, value6, "6", 0)

#define FEEDRA_ORDER_FORM(X) X(int64, time, "G", 0) FEEDRA_ORDERDATA_FIELDS(X)

#define FEEDRA_ORDEREX_FORM(X) FEEDRA_ORDER_FORM(X) FEEDRA_ORDERDATAEX_FIELDS(X)

#define FEEDRA_LEVELORDER_FORM(X)                                                           \
    X(int64, time, "G", 0) X(double, value0, "0", 0) X(double, value2, "2", 0)              \
    X(std::vector<int>, queue1, "1", 0) X(std::vector<int>, queue3, "3", 0)                 \
    X(int, value4, "4", 0) X(int, value5, "5", 0)

#define FEEDRA_TRANSACTIONCOUNT_FORM(X) X(int64, time, "G", 0) FEEDRA_TRANSACTIONCOUNT_FIELDS(X)

// No "G": the record time travels under "5".
#define FEEDRA_BLOCKTRADE_WRITE(X)                                                          \
    X(std::string, value1, "1", 0) X(std::string, value0, "0", 0)                           \
    X(double, value2, "2", 0) X(double, value3, "3", 0) X(int, value4, "4", 0)              \
    X(int64, time, "5", 0) X(std::string, value6, "6", 0) X(std::string, value8, "8", 0)    \
    X(std::string, value9, "9", 0) X(std::string, value10, "10", 0)                         \
    X(int64, value11, "11", 0)

#define FEEDRA_BLOCKTRADE_READ(X)                                                           \
    X(std::string, value1, "1", 0) X(int64, time, "5", 0) X(std::string, value0, "0", 0)    \
    X(double, value2, "2", 0) X(double, value3, "3", 0) X(int, value4, "4", 0)              \
    X(std::string, value6, "6", 0) X(std::string, value8, "8", 0)                           \
    X(std::string, value9, "9", 0) X(std::string, value10, "10", 0)                         \
    X(int64, value11, "11", 0)

}  // namespace

// Defines the writer and the fill function of a record from its writer and
// reader orders.
#define FEEDRA_L2_FORM(Record, WRITE, READ, writer)                                          \
    void writer(bson::BSONObjBuilder& b, const std::shared_ptr<FeedraBase>& record) {        \
        const Record* p = recordAs<Record>(record);                                          \
        if (!p) return;                                                                      \
        const Record& r = *p;                                                                \
        WRITE(FEEDRA_FORM_WRITE)                                                             \
    }                                                                                        \
    static void fill##Record(const bson::BSONObj& d, Record& r) {                            \
        FEEDRA_PICK(READ, d)                                                                 \
        READ(FEEDRA_FORM_READ)                                                               \
    }

FEEDRA_L2_FORM(TransactionData, FEEDRA_TRANSACTION_FORM, FEEDRA_TRANSACTION_FORM, transaction2BsonRaw)
FEEDRA_L2_FORM(OrderData, FEEDRA_ORDER_FORM, FEEDRA_ORDER_FORM, l2Order2BsonRaw)
FEEDRA_L2_FORM(OrderDataEx, FEEDRA_ORDEREX_FORM, FEEDRA_ORDEREX_FORM, l2Order2BsonRawEx)
FEEDRA_L2_FORM(LevelOrderData, FEEDRA_LEVELORDER_FORM, FEEDRA_LEVELORDER_FORM, levelOrderData2BsonRaw)
FEEDRA_L2_FORM(TransactionCount, FEEDRA_TRANSACTIONCOUNT_FORM, FEEDRA_TRANSACTIONCOUNT_FORM,
               transactionCount2BsonRaw)
FEEDRA_L2_FORM(BlockTradeOrder, FEEDRA_BLOCKTRADE_WRITE, FEEDRA_BLOCKTRADE_READ, blockTradeOrder2BsonRaw)

std::shared_ptr<TransactionData> bsonRaw2Transaction(const bson::BSONObj document) {
    return readKeepingPartial<TransactionData>(document, fillTransactionData);
}
std::shared_ptr<OrderData> bsonRaw2L2Order(const bson::BSONObj document) {
    return readKeepingPartial<OrderData>(document, fillOrderData);
}
std::shared_ptr<OrderDataEx> bsonRaw2L2OrderEx(const bson::BSONObj document) {
    return readKeepingPartial<OrderDataEx>(document, fillOrderDataEx);
}
std::shared_ptr<LevelOrderData> bsonRaw2LevelQueueData(const bson::BSONObj document) {
    return readKeepingPartial<LevelOrderData>(document, fillLevelOrderData);
}
std::shared_ptr<TransactionCount> bsonRaw2TransactionCount(const bson::BSONObj document) {
    return readKeepingPartial<TransactionCount>(document, fillTransactionCount);
}
std::shared_ptr<BlockTradeOrder> bsonRaw2BlockTradeOrder(const bson::BSONObj document) {
    return readKeepingPartial<BlockTradeOrder>(document, fillBlockTradeOrder);
}

// ---- BrokerQueueData --------------------------------------------------------

namespace {

// Item documents use the BSON library's own value types, not the codecs.
void appendItems(bson::BSONObjBuilder& b, const char* key, const std::vector<BrokerQueueItem>& items) {
    bson::BSONArrayBuilder array(b.subarrayStart(key));
    const int start = codec_detail::openedAt(array);
    for (const BrokerQueueItem& item : items) {
        bson::BSONObjBuilder sub(array.subobjStart());
        const int itemStart = codec_detail::openedAt(sub);
        sub.append("2", item.value2);
        sub.append("3", item.value3);
        sub.append("4", item.value4);
        bson::BSONArrayBuilder queue(sub.subarrayStart("5"));
        const int queueStart = codec_detail::openedAt(queue);
        for (int v : item.value5) queue.append(v);
        codec_detail::finishChecked(queue, queueStart);
        codec_detail::finishChecked(sub, itemStart);
    }
    codec_detail::finishChecked(array, start);
}

// Each item must be an embedded document (an array passes too); any other
// item raises the BSON library's "expected an object" error, which ends the
// reading with the items before it kept.
void readItems(const bson::BSONElement& field, std::vector<BrokerQueueItem>& out) {
    if (field.type() != bson::Array) return;
    auto& intCodec = utils::Codec<int>::instance();
    auto& doubleCodec = utils::Codec<double>::instance();
    bson::BSONObjIterator it(field.embeddedObject());
    while (it.more()) {
        bson::BSONObj doc = it.next().embeddedObjectUserCheck();
        BrokerQueueItem item;
        bson::BSONElement e = doc.getField("2");
        if (!e.eoo()) intCodec.bsonValue(e, item.value2);
        e = doc.getField("3");
        if (!e.eoo()) doubleCodec.bsonValue(e, item.value3);
        e = doc.getField("4");
        if (!e.eoo()) intCodec.bsonValue(e, item.value4);
        bsonArray2IntVector(doc.getField("5"), item.value5);
        out.push_back(std::move(item));
    }
}

void fillBrokerQueue(const bson::BSONObj& d, BrokerQueueData& r) {
    bson::BSONElement g = d.getField("G");
    if (!g.eoo()) utils::Codec<int64>::instance().bsonValue(g, r.time);
    readItems(d.getField("0"), r.value0);
    readItems(d.getField("1"), r.value1);
}

}  // namespace

void brokerQueue2BsonRaw(bson::BSONObjBuilder& b, const std::shared_ptr<FeedraBase>& record) {
    const BrokerQueueData* p = recordAs<BrokerQueueData>(record);
    if (!p) return;
    utils::Codec<int64>::instance().appendToBuilder(b, "G", p->time);
    appendItems(b, "0", p->value0);
    appendItems(b, "1", p->value1);
}

std::shared_ptr<BrokerQueueData> bsonRaw2BrokerQueueData(const bson::BSONObj document) {
    return readKeepingPartial<BrokerQueueData>(document, fillBrokerQueue);
}

}  // namespace feedra
