/*
 * Converts a record to BSON and back when its kind is known only as an integer code. A macro table
 * pairs each code with a form, which is a writer and a reader held as function pointers, and
 * formOf expands the table into a switch. The two public functions look up the form and call
 * through it, with records passed as FeedraBase pointers. Neither of them adds the code to the
 * document, so the caller has to keep it and pass the same one when reading. An unknown code is no
 * error: writing gives an empty document and reading a null pointer.
 */
#include "feedra/dispatch.h"

#include "feedra/fincodec.h"
#include "feedra/level2codec.h"
#include "feedra/quotedatatype.h"
#include "feedra/rankcodec.h"
#include "feedra/refcodec.h"
#include "feedra/snapshotcodec.h"
#include "feedra/statscodec.h"
#include "formtable.h"

namespace feedra {

namespace {

// A function fits the table only if it has exactly this signature, because function pointers do
// not convert. Each writer thus receives the base pointer and has to get to its own record type
// itself, so the code passed in must match the record's real type.
typedef void (*Writer)(bson::BSONObjBuilder&, const std::shared_ptr<FeedraBase>&);
// The readers return a pointer to their own record type and so cannot be stored here directly;
// readAsBase supplies a function of this type for each of them.
typedef std::shared_ptr<FeedraBase> (*Reader)(const bson::BSONObj);

// A record form: its writer and its reader seen through the base.
struct Form {
    // Neither pointer is null in the forms built here, so callers test only the pointer that
    // formOf returns.
    Writer write;
    Reader read;
};

// The reader is a template argument and not a stored pointer, so each record gets a plain function
// of its own whose address fits Reader. Returning converts shared_ptr<R> to the base pointer:
// ownership is shared, null stays null, and a record type that does not derive from FeedraBase
// fails to compile.
template <class R, std::shared_ptr<R> (*Read)(const bson::BSONObj)>
std::shared_ptr<FeedraBase> readAsBase(const bson::BSONObj document) {
    return Read(document);
}

// Record has to be the very type the reader's pointer refers to, or the template argument is
// rejected. FEEDRA_FORM(Notice, notice2BsonRaw, bsonRaw2Notice) becomes Form { notice2BsonRaw,
// readAsBase<Notice, bsonRaw2Notice> }. The result contains a bare comma, so a macro used as X
// must not hand its form argument on to another macro, which would see two arguments.
#define FEEDRA_FORM(Record, writer, reader) \
    Form { writer, readAsBase<Record, reader> }

// X(enumerator, form): every single code of QuoteDataType and its form.
// Codes that share a record type share its form.
#define FEEDRA_DISPATCH_TABLE(X)                                                                        \
    X(FeedraDepthData, FEEDRA_FORM(FeedraDepthData, feedraDepthData2BsonRaw, bsonRaw2FeedraDepthData))   \
    X(QuoteAux, FEEDRA_FORM(QuoteAux, quoteAux2BsonRaw, bsonRaw2QuoteAux))                              \
    X(TransactionData, FEEDRA_FORM(TransactionData, transaction2BsonRaw, bsonRaw2Transaction))          \
    X(OrderData, FEEDRA_FORM(OrderData, l2Order2BsonRaw, bsonRaw2L2Order))                              \
    X(LevelOrderData, FEEDRA_FORM(LevelOrderData, levelOrderData2BsonRaw, bsonRaw2LevelQueueData))      \
    X(TransactionCount, kTransactionCount)                                                              \
    X(TransactionCount1808, kTransactionCount)                                                          \
    X(OrderDataEx, FEEDRA_FORM(OrderDataEx, l2Order2BsonRawEx, bsonRaw2L2OrderEx))                      \
    X(BrokerQueueData, FEEDRA_FORM(BrokerQueueData, brokerQueue2BsonRaw, bsonRaw2BrokerQueueData))      \
    X(FullSectorInfo, FEEDRA_FORM(FullSectorInfo, fullSectorInfo2BsonRaw, bsonRaw2FullSectorInfo))      \
    X(SectorChangeHistory,                                                                              \
      FEEDRA_FORM(SectorChangeHistory, sectorChangeHistory2BsonRaw, bsonRaw2SectorChangeHistory))       \
    X(SgtHgtOwnShareStatistic, FEEDRA_FORM(SgtHgtOwnShareStatistic, sgtHgtOwnShareStatistic2BsonRaw,    \
                                           bsonRaw2SgtHgtOwnShareStatistic))                            \
    X(SgtHgtOwnSharesDetail,                                                                            \
      FEEDRA_FORM(SgtHgtOwnSharesDetail, sgtHgtOwnShareDetail2BsonRaw, bsonRaw2SgtHgtOwnSharesDetail))  \
    X(LiangRongTradeInfo,                                                                               \
      FEEDRA_FORM(LiangRongTradeInfo, liangRongTradeInfo2BsonRaw, bsonRaw2LiangRongTradeInfoData))      \
    X(HighLowLimitStat, FEEDRA_FORM(HighLowLimitStat, highLowLimitStat2BsonRaw, bsonRaw2HighLowLimitStat)) \
    X(QuoteAuxLevel1, FEEDRA_FORM(QuoteAuxLevel1, quoteAuxLevel12BsonRaw, bsonRaw2QuoteAuxLevel1))      \
    X(PrivateFundNavInfo,                                                                               \
      FEEDRA_FORM(PrivateFundNavInfo, privateFundNavInfo2BsonRaw, bsonRaw2PrivateFundNavInfo))          \
    X(KLineData2026, kKLineData)                                                                        \
    X(GovernmentLoanRate,                                                                               \
      FEEDRA_FORM(GovernmentLoanRate, governmentLoanRate2BsonRaw, bsonRaw2GovernmentLoanRate))          \
    X(SgtHgtOwnSharesRank,                                                                              \
      FEEDRA_FORM(SgtHgtOwnSharesRank, sgtHgtOwnShareRank2BsonRaw, bsonRaw2SgtHgtOwnSharesRank))        \
    X(FeedraAllData, kFeedraAllData)                                                                    \
    X(KLineData, kKLineData)                                                                            \
    X(RealTimeData, FEEDRA_FORM(RealTimeData, realTimeData2BsonRaw, bsonRaw2RealTimeData))              \
    X(SnapshotIndex, FEEDRA_FORM(SnapshotIndex, snapshotIndex2BsonRaw, bsonRaw2SnapshotIndex))          \
    X(AuctionEnhancement,                                                                               \
      FEEDRA_FORM(AuctionEnhancement, auctionEnhancement2BsonRaw, bsonRaw2AuctionEnhancement))          \
    X(SgtHgtMoneyFlowInfoData, FEEDRA_FORM(SgtHgtMoneyFlowInfoData, sgtHgtMoneyFlowInfoData2BsonRaw,    \
                                           bsonRaw2SgtHgtMoneyFlowInfoData))                            \
    X(FeedraOffsetBalance, kFeedraOffsetBalance)                                                        \
    X(FeedraOffsetBalance3011, kFeedraOffsetBalance)                                                    \
    X(DividData, FEEDRA_FORM(DividData, dividData2BsonRaw, bsonRaw2DividData))                          \
    X(BuySellData, FEEDRA_FORM(BuySellData, buySellData2BsonRaw, bsonRaw2BuySellData))                  \
    X(PriceVolumeData, FEEDRA_FORM(PriceVolumeData, priceVolumeData2BsonRaw, bsonRaw2PriceVolumeData))  \
    X(FeedraAllData4010, kFeedraAllData)                                                                \
    X(KLineData4011, kKLineData)                                                                        \
    X(WarehouseReceipt, FEEDRA_FORM(WarehouseReceipt, warehouseReceipt2BsonRaw, bsonRaw2WarehouseReceipt)) \
    X(LongHuBang, FEEDRA_FORM(LongHuBang, longHuBang2BsonRaw, bsonRaw2LongHuBangData))                  \
    X(MainContract, FEEDRA_FORM(MainContract, mainContract2BsonRaw, bsonRaw2MainContract))              \
    X(FutureHolderRank, FEEDRA_FORM(FutureHolderRank, futureHolderRank2BsonRaw, bsonRaw2FutureHolderRank)) \
    X(BlockTradeOrder, FEEDRA_FORM(BlockTradeOrder, blockTradeOrder2BsonRaw, bsonRaw2BlockTradeOrder))  \
    X(FinanceDataBalanceSheet, FEEDRA_FORM(FinanceDataBalanceSheet, financeDataBalanceSheet2BsonRaw,    \
                                           bsonRaw2FinanceDataBalanceSheet))                            \
    X(FinanceDataShareIncome, FEEDRA_FORM(FinanceDataShareIncome, financeDataShareIncome2BsonRaw,       \
                                          bsonRaw2FinanceDataShareIncome))                              \
    X(FinanceDataCashFlow,                                                                              \
      FEEDRA_FORM(FinanceDataCashFlow, financeDataCashFlow2BsonRaw, bsonRaw2FinanceDataCashFlow))       \
    X(FinanceDataCapital,                                                                               \
      FEEDRA_FORM(FinanceDataCapital, financeDataCapital2BsonRaw, bsonRaw2FinanceDataCapital))          \
    X(FinanceDataShareholder, FEEDRA_FORM(FinanceDataShareholder, financeDataShareholder2BsonRaw,       \
                                          bsonRaw2FinanceDataShareholder))                              \
    X(FinanceDataTop10Holder, kFinanceDataTop10Holder)                                                  \
    X(FinanceDataTop10Holder7007, kFinanceDataTop10Holder)                                              \
    X(FinanceDataPerShare,                                                                              \
      FEEDRA_FORM(FinanceDataPerShare, financeDataPerShare2BsonRaw, bsonRaw2FinanceDataPerShare))       \
    X(FinanceDataNews, FEEDRA_FORM(FinanceDataNews, financeDataNews2BsonRaw, bsonRaw2FinanceDataNews))  \
    X(FinanceDataReport,                                                                                \
      FEEDRA_FORM(FinanceDataReport, financeDataReport2BsonRaw, bsonRaw2FinanceDataReport))             \
    X(QaData, FEEDRA_FORM(QaData, qaData2BsonRaw, bsonRaw2QaData))                                      \
    X(Notice, FEEDRA_FORM(Notice, notice2BsonRaw, bsonRaw2Notice))

// The forms shared by several codes.
const Form kTransactionCount = FEEDRA_FORM(TransactionCount, transactionCount2BsonRaw, bsonRaw2TransactionCount);
// Serves three codes: KLineData, KLineData2026 and KLineData4011. A change of its writer or reader
// changes all of them.
const Form kKLineData = FEEDRA_FORM(KLineData, kLineData2BsonRaw, bsonRaw2KLineData);
// Serves FeedraAllData and FeedraAllData4010.
const Form kFeedraAllData = FEEDRA_FORM(FeedraAllData, feedraAllData2BsonRaw, bsonRaw2FeedraAllData);
// Serves FeedraOffsetBalance and FeedraOffsetBalance3011.
const Form kFeedraOffsetBalance =
    FEEDRA_FORM(FeedraOffsetBalance, feedraOffsetBalance2BsonRaw, bsonRaw2FeedraOffsetBalance);
// Serves FinanceDataTop10Holder and FinanceDataTop10Holder7007.
const Form kFinanceDataTop10Holder =
    FEEDRA_FORM(FinanceDataTop10Holder, financeDataTop10Holder2BsonRaw, bsonRaw2FinanceDataTop10Holder);
// Has no row in the table, since custom codes are recognised by isCustomDataType and not by an
// enumerator.
const Form kCustomData = FEEDRA_FORM(CustomData, customData2BsonRaw, bsonRaw2CustomData);

// The form that `type` selects, or null.
const Form* formOf(int type) {
    // Tested before the switch, so a code that counts as custom gets the custom form even if the
    // table were to name it too.
    if (isCustomDataType(type)) return &kCustomData;
    // A number that matches no row goes through the cast and ends in the default branch.
    switch (static_cast<QuoteDataType>(type)) {
#define FEEDRA_DISPATCH_CASE(enumerator, form) \
    case QuoteDataType::enumerator: {          \
        static const Form f = form;            \
        return &f;                             \
    }
        // Each row turns into one case with its own static Form, so the returned pointer stays
        // valid after the call. The Notice row, for example, becomes case QuoteDataType::Notice
        // and returns the address of a Form with the notice functions. Codes that share a form
        // each hold a copy, so comparing two returned pointers does not show whether the forms are
        // equal. Two rows with the same numeric code are a duplicate case and do not compile.
        FEEDRA_DISPATCH_TABLE(FEEDRA_DISPATCH_CASE)
#undef FEEDRA_DISPATCH_CASE
        default:
            return nullptr;
    }
}

}  // namespace

bson::BSONObj feedraBase2BsonRaw(int type, const std::shared_ptr<FeedraBase>& record) {
    // The 512 bytes are only the starting size of the buffer, which grows when a record needs
    // more.
    bson::BSONObjBuilder builder(512);
    // Taken while the builder is still empty, because the size check after writing needs the place
    // where the document began.
    const int start = codec_detail::openedAt(builder);
    const Form* form = formOf(type);
    // Without a form nothing is appended, and the caller gets the five-byte empty document.
    if (form) form->write(builder, record);
    // Has to come before obj(), which finishes the document and gives the buffer away to the
    // returned object.
    codec_detail::checkFinishedSize(builder, start);
    return builder.obj();
}

// The code alone selects the reader; the document is not consulted, so nothing here notices a code
// that belongs to another record.
std::shared_ptr<FeedraBase> bsonRaw2FeedraBase(int type, const bson::BSONObj document) {
    const Form* form = formOf(type);
    if (!form) return std::shared_ptr<FeedraBase>();
    // Nothing is caught here: an exception from the record's reader reaches the caller, and a null
    // from it is passed on, looking the same as the null for an unknown code.
    return form->read(document);
}

}  // namespace feedra
