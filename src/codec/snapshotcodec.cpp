#include "feedra/snapshotcodec.h"

#include <algorithm>
#include <cstring>

#include <mongo/bson/bson_validate.h>

#include "feedra/bardata.h"
#include "feedra/snapshot.h"
#include "formtable.h"

namespace feedra {

using codec_detail::readKeepingPartial;
using codec_detail::readOrEmpty;
using codec_detail::recordAs;

namespace {

// ---- Snapshots ------------------------------------------------------------

#define FEEDRA_ALLDATA_WRITE(X)                                                             \
    X(int64, time, "G", 0) X(double, lastPrice, "0", 0) X(double, amount, "2", 0)           \
    X(int64, volume, "1", 0) X(int64, valueV, "v", 0) X(int, openInterest, "3", 0)          \
    X(double, value4, "4", 0) X(int64, value5, "5", 0) X(double, openPrice, "8", 0)         \
    X(double, highPrice, "9", 0) X(double, lowPrice, "a", 0) X(double, valueB, "b", 0)      \
    X(double, lastClose, "c", 0) X(int, valueH, "h", 0) X(double, value7, "7", 0)           \
    X(double, valueJ, "j", 0) X(int64, valueK, "k", 0) X(double, valueL, "l", 0)            \
    X(double, valueM, "m", 0) X(int64, valueP, "p", 0) X(double, valueQ, "q", 0)            \
    X(double[5], bidPrices, "d", 0) X(int64[5], bidVolumes, "e", 0)                         \
    X(double[5], askPrices, "f", 0) X(int64[5], askVolumes, "g", 0)

// Reads "l" before "k"; otherwise the writer's order. Levels follow.
#define FEEDRA_ALLDATA_READ(X)                                                              \
    X(int64, time, "G", 0) X(double, lastPrice, "0", 0) X(double, amount, "2", 0)           \
    X(int64, volume, "1", 0) X(int64, valueV, "v", 0) X(int, openInterest, "3", 0)          \
    X(double, value4, "4", 0) X(int64, value5, "5", 0) X(double, openPrice, "8", 0)         \
    X(double, highPrice, "9", 0) X(double, lowPrice, "a", 0) X(double, valueB, "b", 0)      \
    X(double, lastClose, "c", 0) X(int, valueH, "h", 0) X(double, value7, "7", 0)           \
    X(double, valueJ, "j", 0) X(double, valueL, "l", 0) X(int64, valueK, "k", 0)            \
    X(double, valueM, "m", 0) X(int64, valueP, "p", 0) X(double, valueQ, "q", 0)

#define FEEDRA_DEPTHDATA_WRITE(X)                                                           \
    X(int64, time, "G", 0) X(double, lastPrice, "0", 0) X(double, amount, "2", 0)           \
    X(int64, volume, "1", 0) X(int64, valueV, "v", 0) X(int, openInterest, "3", 0)          \
    X(double, value4, "4", 0) X(int, value5, "5", 0) X(double, openPrice, "8", 0)           \
    X(double, highPrice, "9", 0) X(double, lowPrice, "a", 0) X(double, valueB, "b", 0)      \
    X(double, lastClose, "c", 0) X(int, valueH, "h", 0) X(double, value7, "7", 0)           \
    X(double, valueJ, "j", 0) X(int64, valueK, "k", 0) X(double, valueL, "l", 0)            \
    X(double, valueM, "m", 0) X(int64, valueP, "p", 0) X(double, valueQ, "q", 0)            \
    X(double[10], bidPrices, "d", 0) X(int64[10], bidVolumes, "e", 0)                       \
    X(double[10], askPrices, "f", 0) X(int64[10], askVolumes, "g", 0)

// Reads "1" before "2"; otherwise the writer's order. Levels follow.
#define FEEDRA_DEPTHDATA_READ(X)                                                            \
    X(int64, time, "G", 0) X(double, lastPrice, "0", 0) X(int64, volume, "1", 0)            \
    X(double, amount, "2", 0) X(int64, valueV, "v", 0) X(int, openInterest, "3", 0)         \
    X(double, value4, "4", 0) X(int, value5, "5", 0) X(double, openPrice, "8", 0)           \
    X(double, highPrice, "9", 0) X(double, lowPrice, "a", 0) X(double, valueB, "b", 0)      \
    X(double, lastClose, "c", 0) X(int, valueH, "h", 0) X(double, value7, "7", 0)           \
    X(double, valueJ, "j", 0) X(int64, valueK, "k", 0) X(double, valueL, "l", 0)            \
    X(double, valueM, "m", 0) X(int64, valueP, "p", 0) X(double, valueQ, "q", 0)

#define FEEDRA_LEVEL_KEYS(X)                                                                \
    X(, , "d", ) X(, , "e", ) X(, , "f", ) X(, , "g", )
#define FEEDRA_ALLDATA_PICK(X) FEEDRA_ALLDATA_READ(X) FEEDRA_LEVEL_KEYS(X)
#define FEEDRA_DEPTHDATA_PICK(X) FEEDRA_DEPTHDATA_READ(X) FEEDRA_LEVEL_KEYS(X)

// The items of a level array, decoded in order: the first N go to `out`, the
// count of all of them is the answer. An item that its codec refuses raises,
// whichever its position. Anything but an array has no items.
template <class T, size_t N>
size_t levelItems(const bson::BSONElement& e, T (&out)[N]) {
    if (e.type() != bson::Array) return 0;
    size_t count = 0;
    codec_detail::forEachElement(e.embeddedObject(), [&](int, const char*, size_t length, const char* at) {
        T v{};
        codec_detail::decodeField(codec_detail::elementAt(at, length), v);
        if (count < N) out[count] = v;
        ++count;
    });
    return count;
}

// Levels after the scalars: as many as "d" has items, at most L; each of the
// other three arrays gives what it holds for those levels. Without "d" no
// level is read. All four arrays are decoded before any level is set, so an
// item that raises leaves every level at its default.
template <class R, size_t L>
void readLevels(const bson::BSONElement* picked, R& r, std::integral_constant<size_t, L>) {
    double d[L], f[L];
    int64 e[L], g[L];
    const size_t nd = levelItems(picked[0], d);
    const size_t ne = levelItems(picked[1], e);
    const size_t nf = levelItems(picked[2], f);
    const size_t ng = levelItems(picked[3], g);
    const size_t count = std::min(nd, L);
    for (size_t i = 0; i < count; ++i) {
        r.bidPrices[i] = d[i];
        if (i < ne) r.bidVolumes[i] = e[i];
        if (i < nf) r.askPrices[i] = f[i];
        if (i < ng) r.askVolumes[i] = g[i];
    }
}

void fillAllData(const bson::BSONObj& d, FeedraAllData& r) {
    FEEDRA_PICK(FEEDRA_ALLDATA_PICK, d)
    FEEDRA_ALLDATA_READ(FEEDRA_FORM_READ)
    readLevels(picked + slot, r, std::integral_constant<size_t, 5>());
}

void fillDepthData(const bson::BSONObj& d, FeedraDepthData& r) {
    FEEDRA_PICK(FEEDRA_DEPTHDATA_PICK, d)
    FEEDRA_DEPTHDATA_READ(FEEDRA_FORM_READ)
    readLevels(picked + slot, r, std::integral_constant<size_t, 10>());
}

// ---- Bars, ticks and auxiliary records ------------------------------------
//
// Where a record's member order is its codec order, the form is "G" and the
// record's own field list. The others keep a codec table of their own.

#define FEEDRA_KLINE_FORM(X)                                                                \
    X(int64, time, "G", 0) X(double, openPrice, "0", 0) X(double, highPrice, "1", 0)        \
    X(double, lowPrice, "2", 0) X(double, closePrice, "3", 0) X(int64, volume, "5", 0)      \
    X(double, amount, "6", 0) X(int64, openInterest, "7", 0)                                \
    X(double, adjustFactor, "a", 0) X(double, cumulativeAdjustFactor, "b", 0)               \
    X(double, valueD, "d", 0) X(double, lastClose, "4", 0) X(int, valueC, "c", 0)           \
    X(double, valueE, "e", 0) X(double, valueF, "f", 0)

#define FEEDRA_BUYSELL_FORM(X) X(int64, time, "G", 0) FEEDRA_BUYSELLDATA_FIELDS(X)

#define FEEDRA_PRICEVOLUME_FORM(X) X(int64, time, "G", 0) FEEDRA_PRICEVOLUMEDATA_FIELDS(X)

#define FEEDRA_DIVID_FORM(X)                                                                \
    X(int64, time, "G", 0) X(double, cashDividend, "0", 0) X(double, bonusRatio, "1", 0)    \
    X(double, giftRatio, "2", 0) X(double, allotRatio, "3", 0)                              \
    X(double, allotPrice, "4", 0) X(int, value5, "5", 0) X(int64, value6, "6", 0)           \
    X(double, value8, "8", 0) X(int64, value9, "9", 0) X(double, adjustFactor, "d", 0)

#define FEEDRA_REALTIME_FORM(X) X(int64, time, "G", 0) FEEDRA_REALTIMEDATA_FIELDS(X)

#define FEEDRA_SNAPSHOTINDEX_FORM(X) X(int64, time, "G", 0) FEEDRA_SNAPSHOTINDEX_FIELDS(X)

#define FEEDRA_AUCTION_FORM(X)                                                              \
    X(int64, time, "G", 0) X(double, value0, "0", 0) X(double, value1, "1", 0)              \
    X(double, value2, "2", 0) X(double, value3, "3", 0) X(double, value4, "4", 0)           \
    X(int, value5, "5", 0)

#define FEEDRA_QUOTEAUX_FORM(X) X(int64, time, "G", 0) FEEDRA_QUOTEAUX_FIELDS(X)

#define FEEDRA_QUOTEAUXL1_FORM(X) X(int64, time, "G", 0) FEEDRA_QUOTEAUXLEVEL1_FIELDS(X)

#define FEEDRA_OFFSETBALANCE_FORM(X) X(int64, time, "G", 0) FEEDRA_FEEDRAOFFSETBALANCE_FIELDS(X)

}  // namespace

FEEDRA_ONE_ORDER_FORM(KLineData, FEEDRA_KLINE_FORM, kLineData2BsonRaw)
FEEDRA_ONE_ORDER_FORM(BuySellData, FEEDRA_BUYSELL_FORM, buySellData2BsonRaw)
FEEDRA_ONE_ORDER_FORM(PriceVolumeData, FEEDRA_PRICEVOLUME_FORM, priceVolumeData2BsonRaw)
FEEDRA_ONE_ORDER_FORM(DividData, FEEDRA_DIVID_FORM, dividData2BsonRaw)
FEEDRA_ONE_ORDER_FORM(RealTimeData, FEEDRA_REALTIME_FORM, realTimeData2BsonRaw)
FEEDRA_ONE_ORDER_FORM(SnapshotIndex, FEEDRA_SNAPSHOTINDEX_FORM, snapshotIndex2BsonRaw)
FEEDRA_ONE_ORDER_FORM(AuctionEnhancement, FEEDRA_AUCTION_FORM, auctionEnhancement2BsonRaw)
FEEDRA_ONE_ORDER_FORM(QuoteAux, FEEDRA_QUOTEAUX_FORM, quoteAux2BsonRaw)
FEEDRA_ONE_ORDER_FORM(QuoteAuxLevel1, FEEDRA_QUOTEAUXL1_FORM, quoteAuxLevel12BsonRaw)
FEEDRA_ONE_ORDER_FORM(FeedraOffsetBalance, FEEDRA_OFFSETBALANCE_FORM, feedraOffsetBalance2BsonRaw)

std::shared_ptr<KLineData> bsonRaw2KLineData(const bson::BSONObj document) {
    return readKeepingPartial<KLineData>(document, fillKLineData);
}
std::shared_ptr<BuySellData> bsonRaw2BuySellData(const bson::BSONObj document) {
    return readKeepingPartial<BuySellData>(document, fillBuySellData);
}
std::shared_ptr<PriceVolumeData> bsonRaw2PriceVolumeData(const bson::BSONObj document) {
    return readKeepingPartial<PriceVolumeData>(document, fillPriceVolumeData);
}
std::shared_ptr<DividData> bsonRaw2DividData(const bson::BSONObj document) {
    return readKeepingPartial<DividData>(document, fillDividData);
}
std::shared_ptr<RealTimeData> bsonRaw2RealTimeData(const bson::BSONObj document) {
    return readOrEmpty<RealTimeData>(document, fillRealTimeData);
}
std::shared_ptr<SnapshotIndex> bsonRaw2SnapshotIndex(const bson::BSONObj document) {
    return readOrEmpty<SnapshotIndex>(document, fillSnapshotIndex);
}
std::shared_ptr<AuctionEnhancement> bsonRaw2AuctionEnhancement(const bson::BSONObj document) {
    return readKeepingPartial<AuctionEnhancement>(document, fillAuctionEnhancement);
}
std::shared_ptr<QuoteAux> bsonRaw2QuoteAux(const bson::BSONObj document) {
    return readKeepingPartial<QuoteAux>(document, fillQuoteAux);
}
std::shared_ptr<QuoteAuxLevel1> bsonRaw2QuoteAuxLevel1(const bson::BSONObj document) {
    return readOrEmpty<QuoteAuxLevel1>(document, fillQuoteAuxLevel1);
}
std::shared_ptr<FeedraOffsetBalance> bsonRaw2FeedraOffsetBalance(const bson::BSONObj document) {
    return readKeepingPartial<FeedraOffsetBalance>(document, fillFeedraOffsetBalance);
}

void feedraAllData2BsonRaw(bson::BSONObjBuilder& b, const std::shared_ptr<FeedraBase>& record) {
    const FeedraAllData* p = recordAs<FeedraAllData>(record);
    if (!p) return;
    const FeedraAllData& r = *p;
    FEEDRA_ALLDATA_WRITE(FEEDRA_FORM_WRITE)
}
std::shared_ptr<FeedraAllData> bsonRaw2FeedraAllData(const bson::BSONObj document) {
    return readKeepingPartial<FeedraAllData>(document, fillAllData);
}

void feedraDepthData2BsonRaw(bson::BSONObjBuilder& b, const std::shared_ptr<FeedraBase>& record) {
    const FeedraDepthData* p = recordAs<FeedraDepthData>(record);
    if (!p) return;
    const FeedraDepthData& r = *p;
    FEEDRA_DEPTHDATA_WRITE(FEEDRA_FORM_WRITE)
}
std::shared_ptr<FeedraDepthData> bsonRaw2FeedraDepthData(const bson::BSONObj document) {
    return readKeepingPartial<FeedraDepthData>(document, fillDepthData);
}

// ---- CustomData -------------------------------------------------------------

void customData2BsonRaw(bson::BSONObjBuilder& b, const std::shared_ptr<FeedraBase>& record) {
    const CustomData* p = recordAs<CustomData>(record);
    if (!p) return;
    utils::Codec<int64>::instance().appendToBuilder(b, "G", p->time);
    const std::string& raw = p->rawBson;
    // Check the stored bytes before a document is made of them: the length
    // field must lie within the bytes held and the library's limit, and the
    // content must be sound before it is walked for rendering.
    int32_t size = -1;
    if (raw.size() >= 5) std::memcpy(&size, raw.data(), sizeof size);
    if (raw.size() < 5 || size < 5 || static_cast<size_t>(size) > raw.size() ||
        size > bson::BSONObjMaxInternalSize)
        codec_detail::throwInvalidSize(raw.size() < 5 ? static_cast<int64>(raw.size()) : size);
    bson::Status status = bson::validateBSON(raw.data(), static_cast<uint64_t>(size));
    if (!status.isOK()) throw bson::MsgAssertionException(10334, status.reason());
    bson::BSONObj stored(raw.data());
    utils::Codec<std::string>::instance().appendToBuilder(b, "B", stored.toString());
}

namespace {
void fillCustomData(const bson::BSONObj& d, CustomData& r) {
    bson::BSONElement g = d.getField("G");
    if (!g.eoo()) utils::Codec<int64>::instance().bsonValue(g, r.time);
    r.rawBson.assign(d.objdata(), static_cast<size_t>(d.objsize()));
}
}  // namespace

std::shared_ptr<CustomData> bsonRaw2CustomData(const bson::BSONObj document) {
    return readKeepingPartial<CustomData>(document, fillCustomData);
}

}  // namespace feedra
