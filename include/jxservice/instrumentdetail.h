#pragma once
// The instrument interface jxservice::IRInstrumentDetail and the base of every
// instrument class, jxservice::CInstrumentDetail.
//
// An instrument object holds the reference data of one tradable instrument.
// The host builds it, fills its public fields (directly, through the
// attribute setters, or through the BSON reader of instrumentcodec.h) and
// hands it to readers as std::shared_ptr. Readers ask either the accessors of
// the interface (one per item) or the attribute operations by field code
// (instrumentfield.h).
//
// Threads: an instrument carries no lock. Distinct objects may be used on any
// threads at once; one object must not be written while another thread reads
// it. Construction and destruction touch only the process-wide object counter
// (utils/objcounter.h), which is thread-safe.

#include <cfloat>
#include <climits>
#include <string>

#include "jxservice/instrumentfield.h"
#include "utils/objcounter.h"
#include "utils/types.h"

// X(position, kind, name): the accessors of IRInstrumentDetail in their order;
// the accessor is <name>_(). tradingStatus (59) and TradingStatus (90) are two
// different items.
#define JX_INSTRUMENT_ACCESSORS(X)                                                               \
    X(1, str, ExchangeID) X(2, str, InstrumentID) X(3, str, InstrumentName)                      \
    X(4, str, Abbreviation) X(5, str, ProductID) X(6, str, ProductName) X(7, i32, ProductType)   \
    X(8, str, UnderlyingCode) X(9, str, ExtendName) X(10, str, ExchangeCode)                     \
    X(11, str, WexoCode) X(12, str, UniCode) X(13, str, MarketCodeEn) X(14, i32, CreateDate)     \
    X(15, i32, OpenDate) X(16, i32, ExpireDate) X(17, i64, TradingDay) X(18, dbl, PreClose)      \
    X(19, dbl, SettlementPrice) X(20, dbl, UpStopPrice) X(21, dbl, DownStopPrice)                \
    X(22, dbl, FloatVolume) X(23, dbl, TotalVolume) X(24, dbl, AccumulatedInterest)              \
    X(25, dbl, LongMarginRatio) X(26, dbl, ShortMarginRatio) X(27, dbl, PriceQuote)              \
    X(28, dbl, PriceTick) X(29, i32, VolumeMultiple) X(30, i32, MainContract)                    \
    X(31, i32, MaxMarketOrderVolume) X(32, i32, MinMarketOrderVolume)                            \
    X(33, i32, MaxLimitOrderVolume) X(34, i32, MinLimitOrderVolume)                              \
    X(35, i32, MaxMarginSideAlgorithm) X(36, i32, DayCountFromIPO) X(37, i32, LastVolume)        \
    X(38, i32, InstrumentStatus) X(39, flag, IsTrading) X(40, flag, IsRecent)                    \
    X(41, flag, IsContinuous) X(42, flag, bNotProfitable) X(43, flag, bDualClass)                \
    X(44, i32, ContinueType) X(45, i32, secuCategory) X(46, i32, secuAttri)                      \
    X(47, i32, MaxMarketSellOrderVolume) X(48, i32, MinMarketSellOrderVolume)                    \
    X(49, i32, MaxLimitSellOrderVolume) X(50, i32, MinLimitSellOrderVolume)                      \
    X(51, i32, MaxFixedBuyOrderVol) X(52, i32, MinFixedBuyOrderVol)                              \
    X(53, i32, MaxFixedSellOrderVol) X(54, i32, MinFixedSellOrderVol) X(55, i32, HSGTFlag)       \
    X(56, dbl, BondParValue) X(57, i32, QualifiedType) X(58, i32, PriceTickType)                 \
    X(59, str, tradingStatus) X(60, dbl, OptUnit) X(61, dbl, MarginUnit) X(62, str, OptUndlCode) \
    X(63, str, OptUndlMarket) X(64, i32, OptLotSize) X(65, dbl, OptExercisePrice)                \
    X(66, i32, NeeqExeType) X(67, dbl, OptExchFixedMargin) X(68, dbl, OptExchMiniMargin)         \
    X(69, str, Ccy) X(70, str, IbSecType) X(71, dbl, OptUndlRiskFreeRate)                        \
    X(72, dbl, OptUndlHistoryRate) X(73, i64, EndDelivDate) X(74, i32, RegisteredCapital)        \
    X(75, dbl, MaxOrderPriceRange) X(76, dbl, MinOrderPriceRange) X(77, dbl, VoteRightRatio)     \
    X(78, i32, MinRepurchaseDaysLimit) X(79, i32, MaxRepurchaseDaysLimit)                        \
    X(80, i32, DeliveryYear) X(81, i32, DeliveryMonth) X(82, i32, ContractType)                  \
    X(83, i32, ProductTradeQuota) X(84, i32, ContractTradeQuota)                                 \
    X(85, i32, ProductOpenInterestQuota) X(86, i32, ContractOpenInterestQuota)                   \
    X(87, flag, bNightFuture) X(88, str, OldExchangeCode) X(89, i32, OptSwitch)                  \
    X(90, str, TradingStatus) X(91, i32, ValueDate) X(92, str, NeeqComType)                      \
    X(93, i32, ChargeType) X(94, dbl, ChargeOpen) X(95, dbl, ChargeClose)                        \
    X(96, dbl, ChargeTodayOpen) X(97, dbl, ChargeTodayClose) X(98, i32, OpenInterestMultiple)    \
    X(99, i32, OptionType) X(100, i32, ShareLotsMultiplier)

// The ten attribute operations, declared alike in every class that answers
// codes (the base and the concrete classes).
#define JX_DECLARE_ATTRIBUTE_OPERATIONS(PRE, POST)                                   \
    PRE std::string getStringAttr(EInstrumentField field) const POST;               \
    PRE void setStringAttr(EInstrumentField field, const std::string& value) POST;  \
    PRE int32 getIntAttr(EInstrumentField field) const POST;                        \
    PRE void setIntAttr(EInstrumentField field, int32 value) POST;                  \
    PRE double getDoubleAttr(EInstrumentField field) const POST;                    \
    PRE void setDoubleAttr(EInstrumentField field, double value) POST;              \
    PRE bool getBoolAttr(EInstrumentField field) const POST;                        \
    PRE void setBoolAttr(EInstrumentField field, bool value) POST;                  \
    PRE int64 getLongLongAttr(EInstrumentField field) const POST;                   \
    PRE void setLongLongAttr(EInstrumentField field, int64 value) POST;

namespace jxservice {

// One accessor per item of reference data, each answering the zero of its
// type (empty text, 0, 0.0, false) unless a class overrides it. Abbreviation_,
// ProductType_, MarketCodeEn_, PriceQuote_, ContinueType_,
// OpenInterestMultiple_ and OptionType_ are overridden by no class.
class IRInstrumentDetail {
public:
    IRInstrumentDetail() = default;
    IRInstrumentDetail(const IRInstrumentDetail&) = default;
    IRInstrumentDetail& operator=(const IRInstrumentDetail&) = default;
    virtual ~IRInstrumentDetail();

#define JX_DECLARE_ZERO_ACCESSOR(pos, kind, name) \
    virtual JX_TYPE(kind) name##_() const { return JX_TYPE(kind)(); }
    JX_INSTRUMENT_ACCESSORS(JX_DECLARE_ZERO_ACCESSOR)
#undef JX_DECLARE_ZERO_ACCESSOR
};

// X(kind, name, default): the fields of CInstrumentDetail in their order. Each
// is read by the accessor of the same name; SettlementPrice_() also reads
// PreClose. Codes reach CreateDate (2000), DayCountFromIPO (2004) and
// ExpireDate (2033) only.
#define JX_INSTRUMENT_BASE_FIELDS(X)                                                       \
    X(str, ExchangeID, {}) X(str, InstrumentID, {}) X(str, InstrumentName, {})             \
    X(i64, TradingDay, 0) X(dbl, PreClose, DBL_MAX) X(dbl, UpStopPrice, DBL_MAX)           \
    X(dbl, DownStopPrice, DBL_MAX) X(dbl, PriceTick, 0.01) X(i32, CreateDate, 0)           \
    X(i32, OpenDate, 0) X(i32, ExpireDate, 0) X(i32, secuCategory, 0) X(i32, secuAttri, 0) \
    X(i32, DayCountFromIPO, INT_MAX)

// The base of every instrument class; also usable on its own. Counted under
// id 30001 by the process-wide object counter (every constructor, the copy
// constructor included, adds one; the destructor takes it away; assignment
// counts nothing). No move operations: a move copies.
//
// Attribute operations (dispatch): each class answers the codes of the items
// it stores and hands every other code to its base; this class gives the
// final answers:
//   getIntAttr      2000 CreateDate, 2004 DayCountFromIPO, 2033 ExpireDate,
//                   2001 -> 1, 2002 -> 0, 2006 2008 2010 2012 2014 2016 ->
//                   1000000, 2007 2009 2011 2013 2015 2017 -> 1, any other
//                   code -> INT_MAX
//   getStringAttr   5 ExchangeCode_(), 6 WexoCode_(), 7 UniCode_() (virtual
//                   calls), any other code -> empty
//   getDoubleAttr   DBL_MAX; getLongLongAttr INT64_MAX; getBoolAttr false
//   setIntAttr      stores 2000, 2004, 2033; ignores the rest
//   other setters   ignore every code
// No operation fails or throws; a code that nothing handles is not an error.
class CInstrumentDetail : public IRInstrumentDetail,
                          public utils::ObjCounterHelper<CInstrumentDetail, 30001> {
public:
    CInstrumentDetail();
    CInstrumentDetail(const CInstrumentDetail&);
    CInstrumentDetail& operator=(const CInstrumentDetail&);
    ~CInstrumentDetail() override;

#define JX_DECLARE_BASE_ACCESSOR(kind, name, def) JX_TYPE(kind) name##_() const override;
    JX_INSTRUMENT_BASE_FIELDS(JX_DECLARE_BASE_ACCESSOR)
#undef JX_DECLARE_BASE_ACCESSOR
    double SettlementPrice_() const override;      // PreClose
    std::string ExchangeCode_() const override;    // InstrumentID_() (virtual)
    std::string UniCode_() const override;         // ExchangeCode_() (virtual)
    int32 VolumeMultiple_() const override;        // 1
    int32 ShareLotsMultiplier_() const override;   // 100

    JX_DECLARE_ATTRIBUTE_OPERATIONS(virtual, )

#define JX_DECLARE_FIELD(kind, name, def) JX_TYPE(kind) name = def;
    JX_INSTRUMENT_BASE_FIELDS(JX_DECLARE_FIELD)
#undef JX_DECLARE_FIELD
};

}  // namespace jxservice
