// Encoding and decoding by record type code: every code of the table selects
// its record type's writer and reader; every other code selects nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <typeinfo>

#include "feedra/bardata.h"
#include "feedra/feedracodec.h"
#include "feedra/findata.h"
#include "feedra/level2data.h"
#include "feedra/rankdata.h"
#include "feedra/refdata.h"
#include "feedra/snapshot.h"
#include "feedra/statsdata.h"
#include "testing/codecgolden.h"

using namespace feedra;
using namespace feedra_testing;

namespace {

struct Entry {
    int code;
    std::function<std::shared_ptr<FeedraBase>()> make;
    RecordWriter writer;  // the writer the code selects, called directly
};

template <class R>
Entry entry(int code, RecordWriter writer) {
    return Entry{code, [] { return std::shared_ptr<FeedraBase>(std::make_shared<R>()); }, writer};
}

// The table of record type codes, written out independently of the
// dispatcher's own.
const std::vector<Entry>& table() {
    static const std::vector<Entry> all = {
        entry<FeedraDepthData>(1010, feedraDepthData2BsonRaw),
        entry<QuoteAux>(1011, quoteAux2BsonRaw),
        entry<TransactionData>(1801, transaction2BsonRaw),
        entry<OrderData>(1802, l2Order2BsonRaw),
        entry<LevelOrderData>(1804, levelOrderData2BsonRaw),
        entry<TransactionCount>(1806, transactionCount2BsonRaw),
        entry<TransactionCount>(1808, transactionCount2BsonRaw),
        entry<OrderDataEx>(1812, l2Order2BsonRawEx),
        entry<BrokerQueueData>(1820, brokerQueue2BsonRaw),
        entry<FullSectorInfo>(2009, fullSectorInfo2BsonRaw),
        entry<SectorChangeHistory>(2012, sectorChangeHistory2BsonRaw),
        entry<SgtHgtOwnShareStatistic>(2013, sgtHgtOwnShareStatistic2BsonRaw),
        entry<SgtHgtOwnSharesDetail>(2014, sgtHgtOwnShareDetail2BsonRaw),
        entry<LiangRongTradeInfo>(2016, liangRongTradeInfo2BsonRaw),
        entry<HighLowLimitStat>(2017, highLowLimitStat2BsonRaw),
        entry<QuoteAuxLevel1>(2018, quoteAuxLevel12BsonRaw),
        entry<PrivateFundNavInfo>(2020, privateFundNavInfo2BsonRaw),
        entry<KLineData>(2026, kLineData2BsonRaw),
        entry<GovernmentLoanRate>(2032, governmentLoanRate2BsonRaw),
        entry<SgtHgtOwnSharesRank>(2033, sgtHgtOwnShareRank2BsonRaw),
        entry<FeedraAllData>(3000, feedraAllData2BsonRaw),
        entry<KLineData>(3001, kLineData2BsonRaw),
        entry<RealTimeData>(3002, realTimeData2BsonRaw),
        entry<SnapshotIndex>(3004, snapshotIndex2BsonRaw),
        entry<AuctionEnhancement>(3005, auctionEnhancement2BsonRaw),
        entry<SgtHgtMoneyFlowInfoData>(3006, sgtHgtMoneyFlowInfoData2BsonRaw),
        entry<FeedraOffsetBalance>(3010, feedraOffsetBalance2BsonRaw),
        entry<FeedraOffsetBalance>(3011, feedraOffsetBalance2BsonRaw),
        entry<DividData>(4000, dividData2BsonRaw),
        entry<BuySellData>(4002, buySellData2BsonRaw),
        entry<PriceVolumeData>(4003, priceVolumeData2BsonRaw),
        entry<FeedraAllData>(4010, feedraAllData2BsonRaw),
        entry<KLineData>(4011, kLineData2BsonRaw),
        entry<WarehouseReceipt>(4015, warehouseReceipt2BsonRaw),
        entry<LongHuBang>(5002, longHuBang2BsonRaw),
        entry<MainContract>(5004, mainContract2BsonRaw),
        entry<FutureHolderRank>(5008, futureHolderRank2BsonRaw),
        entry<BlockTradeOrder>(5100, blockTradeOrder2BsonRaw),
        entry<FinanceDataBalanceSheet>(7001, financeDataBalanceSheet2BsonRaw),
        entry<FinanceDataShareIncome>(7002, financeDataShareIncome2BsonRaw),
        entry<FinanceDataCashFlow>(7003, financeDataCashFlow2BsonRaw),
        entry<FinanceDataCapital>(7004, financeDataCapital2BsonRaw),
        entry<FinanceDataShareholder>(7005, financeDataShareholder2BsonRaw),
        entry<FinanceDataTop10Holder>(7006, financeDataTop10Holder2BsonRaw),
        entry<FinanceDataTop10Holder>(7007, financeDataTop10Holder2BsonRaw),
        entry<FinanceDataPerShare>(7008, financeDataPerShare2BsonRaw),
        entry<FinanceDataNews>(7009, financeDataNews2BsonRaw),
        entry<FinanceDataReport>(7010, financeDataReport2BsonRaw),
        entry<QaData>(7011, qaData2BsonRaw),
        entry<CustomData>(8000, customData2BsonRaw),
        entry<CustomData>(8517, customData2BsonRaw),
        entry<CustomData>(8999, customData2BsonRaw),
        entry<Notice>(9000, notice2BsonRaw),
    };
    return all;
}

const Entry* entryOf(int code) {
    for (const Entry& e : table())
        if (e.code == code) return &e;
    return nullptr;
}

// A record of the entry's type whose time is `time`; a CustomData also holds
// a document, which its writer renders.
std::shared_ptr<FeedraBase> recordOf(const Entry& e, int64 time) {
    std::shared_ptr<FeedraBase> r = e.make();
    r->time = time;
    if (auto* custom = dynamic_cast<CustomData*>(r.get())) custom->rawBson = bytesOf(BSON("x" << 1));
    return r;
}

}  // namespace

// Each code writes with its own writer and reads back a record of its type.
TEST(Dispatch, EveryCodeRoundTrips) {
    for (const Entry& e : table()) {
        SCOPED_TRACE(e.code);
        std::shared_ptr<FeedraBase> record = recordOf(e, 1700000000000LL + e.code);
        bson::BSONObj doc = feedraBase2BsonRaw(e.code, record);
        EXPECT_EQ(bytesOf(doc), encode(e.writer, record));
        EXPECT_GT(doc.nFields(), 0);

        std::shared_ptr<FeedraBase> back = bsonRaw2FeedraBase(e.code, doc);
        ASSERT_TRUE(back);
        EXPECT_EQ(typeid(*back), typeid(*record));
        EXPECT_EQ(back->time, record->time);
        if (typeid(*record) != typeid(CustomData)) {
            EXPECT_EQ(bytesOf(feedraBase2BsonRaw(e.code, back)), bytesOf(doc));
        } else {
            // Not inverse: the record read holds the whole document it came from.
            EXPECT_EQ(static_cast<CustomData&>(*back).rawBson, bytesOf(doc));
        }
    }
}

// Over a wide range of codes: exactly the codes of the table select a form.
// A document of "G" alone reads into a record of that time and otherwise the
// defaults (the block trade carries its time elsewhere and keeps 0).
TEST(Dispatch, OnlyTheCodesOfTheTableSelectAForm) {
    bson::BSONObj timeOnly = BSON("G" << 42LL);
    std::vector<int> codes;
    for (int code = -1100; code <= 11000; ++code) codes.push_back(code);
    for (int code : {INT_MIN, INT_MIN + 1, -1010, -8000, 65536 + 1010, INT_MAX}) codes.push_back(code);
    int selected = 0;
    for (int code : codes) {
        const bool known = isKnownQuoteDataType(code);
        std::shared_ptr<FeedraBase> r = bsonRaw2FeedraBase(code, timeOnly);
        ASSERT_EQ(static_cast<bool>(r), known) << code;
        if (!known) {
            EXPECT_EQ(bytesOf(feedraBase2BsonRaw(code, std::make_shared<KLineData>())), kEmptyDocument) << code;
            continue;
        }
        ++selected;
        int tableCode = isCustomDataType(code) ? 8000 : code;
        const Entry* e = entryOf(tableCode);
        ASSERT_NE(e, nullptr) << "no test entry for code " << code;
        std::shared_ptr<FeedraBase> fresh = e->make();
        EXPECT_EQ(typeid(*r), typeid(*fresh)) << code;
        if (typeid(*fresh) == typeid(CustomData)) continue;
        if (typeid(*fresh) != typeid(BlockTradeOrder)) fresh->time = 42;
        EXPECT_EQ(bytesOf(feedraBase2BsonRaw(code, r)), bytesOf(feedraBase2BsonRaw(code, fresh))) << code;
    }
    // The singles of the test table and the 1000 codes of CustomData.
    EXPECT_EQ(selected, static_cast<int>(table().size()) - 3 + 1000);
}

TEST(Dispatch, CodesThatSelectNothing) {
    for (int code : {1803, 3003, 6000, 7999, -1, 0, 10000}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(bytesOf(feedraBase2BsonRaw(code, std::make_shared<KLineData>())), kEmptyDocument);
        EXPECT_EQ(bytesOf(feedraBase2BsonRaw(code, std::shared_ptr<FeedraBase>())), kEmptyDocument);
        EXPECT_FALSE(bsonRaw2FeedraBase(code, BSON("G" << 1LL)));
    }
}

// A record of another type than its code selects, or no record, is written
// as the empty document.
TEST(Dispatch, RecordOfAnotherTypeGivesEmptyDocument) {
    EXPECT_EQ(bytesOf(feedraBase2BsonRaw(3001, std::make_shared<FeedraAllData>())), kEmptyDocument);
    EXPECT_EQ(bytesOf(feedraBase2BsonRaw(5008, std::make_shared<SgtHgtOwnSharesRank>())), kEmptyDocument);
    EXPECT_EQ(bytesOf(feedraBase2BsonRaw(2014, std::shared_ptr<FeedraBase>())), kEmptyDocument);
    // A derived record is served by its base's writer.
    EXPECT_GT(feedraBase2BsonRaw(1802, std::make_shared<OrderDataEx>()).nFields(), 0);
}

// The dispatcher passes on what the reader does with a failing field.
TEST(Dispatch, ReaderRulesPassThrough) {
    bson::BSONObj badTime = BSON("G" << "not a number");
    EXPECT_FALSE(bsonRaw2FeedraBase(3002, badTime));  // RealTimeData: empty pointer
    std::shared_ptr<FeedraBase> bar = bsonRaw2FeedraBase(3001, badTime);  // KLineData: record so far
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->time, 0);
    // MainContract catches nothing: the codec's exception reaches the caller.
    EXPECT_THROW(bsonRaw2FeedraBase(5004, badTime), bson::DBException);
    EXPECT_THROW(bsonRaw2FeedraBase(2012, badTime), bson::DBException);
    EXPECT_THROW(bsonRaw2FeedraBase(4015, badTime), bson::DBException);
    EXPECT_THROW(bsonRaw2FeedraBase(7009, badTime), bson::DBException);  // FinanceDataNews
}

// A document the dispatcher would finish over the BSON library's limit raises
// the library's invalid-size error with the size it would have had, whether
// the excess is at the top level (a long notice text), in the sector info's
// "dbl" sub-document (each of its two arrays within the limit) or in a list
// of a list record.
TEST(Dispatch, OversizeDocumentsRaiseTheInvalidSizeError) {
    const size_t mib = 1 << 20;
    auto notice = std::make_shared<Notice>();
    notice->value3.assign(17 * mib, 'n');

    auto sector = std::make_shared<FullSectorInfo>();
    sector->valueF.assign(9 * mib / 16, std::string(9, 'f'));   // "f" about 9 MiB
    sector->valueV.assign(1, std::vector<double>(9 * mib / 16, 0.5));  // "v" about 9 MiB

    auto rank = std::make_shared<FutureHolderRank>();
    FutureHolderItem member;
    member.value4.assign(mib, 'm');
    rank->value2.assign(17, member);

    auto shares = std::make_shared<SgtHgtOwnSharesRank>();
    SgtHgtOwnSharesDetail detail;
    detail.value0.assign(mib, 's');
    shares->valueA.assign(17, detail);

    auto queue = std::make_shared<BrokerQueueData>();
    BrokerQueueItem item;
    item.value5.assign(3 * mib / 2, 7);  // one item's "5" over the limit
    queue->value1.push_back(item);

    struct Row {
        const char* what;
        int code;
        std::shared_ptr<FeedraBase> record;
        const char* error;
    };
    const Row rows[] = {
        {"notice", 9000, notice, "Invalid BSONObj size: 17825855"},
        {"sector info dbl", 2009, sector, "Invalid BSONObj size: "},
        {"holder rank list", 5008, rank, "Invalid BSONObj size: "},
        {"own shares rank list", 2033, shares, "Invalid BSONObj size: "},
        {"broker queue", 1820, queue, "Invalid BSONObj size: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            bson::BSONObj doc = feedraBase2BsonRaw(row.code, row.record);
            ADD_FAILURE() << "returned a document of " << doc.objsize() << " bytes";
        } catch (const bson::MsgAssertionException& e) {
            EXPECT_EQ(e.getCode(), 10334);
            const std::string text = e.what();
            EXPECT_EQ(text.rfind(row.error, 0), 0u) << text;
            // The size follows the text and lies over the limit.
            EXPECT_GT(std::stoll(text.substr(std::strlen("Invalid BSONObj size: "))),
                      bson::BSONObjMaxInternalSize);
        }
    }

    // At the limit exactly the document is returned whole; one byte more raises.
    const size_t overhead = bytesOf(feedraBase2BsonRaw(9000, std::make_shared<Notice>())).size();
    notice->value3.assign(bson::BSONObjMaxInternalSize - overhead, 'n');
    bson::BSONObj atLimit = feedraBase2BsonRaw(9000, notice);
    EXPECT_EQ(atLimit.objsize(), bson::BSONObjMaxInternalSize);
    EXPECT_TRUE(atLimit.isValid());
    notice->value3.push_back('n');
    EXPECT_THROW(feedraBase2BsonRaw(9000, notice), bson::MsgAssertionException);
}
