// Feeds arbitrary bytes through every record reader of the codec, the field
// readers and the connection description codec, and encodes what was decoded.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "feedra/feedracodec.h"
#include "src/codec/bsonscan.h"
// After the BSON library's own header (through feedra/feedracodec.h).
#include <mongo/bson/bson_validate.h>

using namespace feedra;

namespace {

template <class R>
void roundTrip(void (*writer)(bson::BSONObjBuilder&, const std::shared_ptr<FeedraBase>&),
               const std::shared_ptr<R>& record) {
    if (!record) return;
    bson::BSONObjBuilder b;
    try {
        writer(b, record);
    } catch (const bson::DBException&) {
    }
    b.obj();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Stored bytes of a CustomData are checked before they are rendered.
    {
        auto c = std::make_shared<CustomData>();
        c->rawBson.assign(reinterpret_cast<const char*>(data), size);
        roundTrip(customData2BsonRaw, c);
    }

    // A document is made of the bytes only after its length field is checked
    // against them.
    if (size < 5) return 0;
    int32_t length;
    std::memcpy(&length, data, sizeof length);
    if (length < 5 || static_cast<size_t>(length) > size) return 0;
    std::vector<char> buffer(data, data + length);
    bson::BSONObj doc(buffer.data());

    // The readers' own scan never calls sound what the BSON library rejects.
    if (codec_detail::soundByScan(buffer.data(), buffer.size()) &&
        !bson::validateBSON(buffer.data(), buffer.size()).isOK())
        __builtin_trap();

    roundTrip(feedraAllData2BsonRaw, bsonRaw2FeedraAllData(doc));
    roundTrip(feedraDepthData2BsonRaw, bsonRaw2FeedraDepthData(doc));
    roundTrip(kLineData2BsonRaw, bsonRaw2KLineData(doc));
    roundTrip(buySellData2BsonRaw, bsonRaw2BuySellData(doc));
    roundTrip(priceVolumeData2BsonRaw, bsonRaw2PriceVolumeData(doc));
    roundTrip(dividData2BsonRaw, bsonRaw2DividData(doc));
    roundTrip(realTimeData2BsonRaw, bsonRaw2RealTimeData(doc));
    roundTrip(snapshotIndex2BsonRaw, bsonRaw2SnapshotIndex(doc));
    roundTrip(auctionEnhancement2BsonRaw, bsonRaw2AuctionEnhancement(doc));
    roundTrip(quoteAux2BsonRaw, bsonRaw2QuoteAux(doc));
    roundTrip(quoteAuxLevel12BsonRaw, bsonRaw2QuoteAuxLevel1(doc));
    roundTrip(feedraOffsetBalance2BsonRaw, bsonRaw2FeedraOffsetBalance(doc));
    roundTrip(customData2BsonRaw, bsonRaw2CustomData(doc));
    roundTrip(transaction2BsonRaw, bsonRaw2Transaction(doc));
    roundTrip(l2Order2BsonRaw, bsonRaw2L2Order(doc));
    roundTrip(l2Order2BsonRawEx, bsonRaw2L2OrderEx(doc));
    roundTrip(levelOrderData2BsonRaw, bsonRaw2LevelQueueData(doc));
    roundTrip(transactionCount2BsonRaw, bsonRaw2TransactionCount(doc));
    roundTrip(brokerQueue2BsonRaw, bsonRaw2BrokerQueueData(doc));
    roundTrip(blockTradeOrder2BsonRaw, bsonRaw2BlockTradeOrder(doc));

    try {
        int i = 0;
        std::string s;
        readFieldAsInt(doc, "a.b.c", i);
        readFieldAsInt(doc, "0", i);
        readFieldAsString(doc, "1.0", s);
        readFieldAsString(doc, "name", s);
        std::vector<bson::BSONElement> items;
        getBsonArrayField(items, doc, "0");
    } catch (const bson::DBException&) {
    }

    // The element helpers and the description codec trust their element's
    // document: hand them elements of a sound one only.
    if (!isValidDocument(doc)) return 0;
    bson::BSONObjIterator it(doc);
    while (it.more()) {
        bson::BSONElement e = it.next();
        try {
            std::vector<int> vi;
            std::vector<int64> vl;
            std::vector<double> vd;
            std::vector<std::string> vs;
            std::vector<std::vector<double>> vm;
            bsonArray2IntVector(e, vi);
            bsonArray2Int64Vector(e, vl);
            bsonArray2DoubleVector(e, vd);
            bsonArray2StringVector(e, vs);
            bsonArray2DoubleMatrix(e, vm);
        } catch (const bson::DBException&) {
        }
        try {
            ConnectionInfo value;
            utils::Codec<ConnectionInfo>::instance().bsonValue(e, value);
            ConnectionInfo* p = nullptr;
            utils::Codec<ConnectionInfo*>::instance().bsonValue(e, p);
            delete p;
            boost::shared_ptr<ConnectionInfo> sp;
            utils::Codec<boost::shared_ptr<ConnectionInfo>>::instance().bsonValue(e, sp);
            bson::BSONObjBuilder b;
            utils::Codec<ConnectionInfo>::instance().appendToBuilder(b, "c", value);
            b.obj();
        } catch (const bson::DBException&) {
        }
    }
    return 0;
}
