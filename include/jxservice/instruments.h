#pragma once
// The concrete instrument classes: stocks, BJ stocks, HK instruments, bonds,
// futures, futures options, stock options, and the full instrument.
//
// Each class derives from CInstrumentDetail (instrumentdetail.h), adds the
// public fields of its kind of instrument, overrides the accessors of those
// fields, and is counted under 30001 and under its own id:
//   CBJStockInstrument 30002, CBondInstrument 30003, CFutureInstrument 30004,
//   CFutureOptionInstrument 30005, CHKInstrument 30006, CStockInstrument 30007,
//   CStockOptionInstrument 30008, CFullInstrument 103.
// Construction counts 30001 first and the class's id second; destruction
// uncounts in the reverse order; assignment copies every field and counts
// nothing. No move operations (a move copies).
//
// Attribute operations of the first seven classes: a getter answers the field
// whose code (of the getter's value type) stands in the class's table; any
// other code gets CInstrumentDetail's answer. A setter stores into such a
// field; setIntAttr hands any other code to CInstrumentDetail::setIntAttr
// (2000, 2004 and 2033 reach the base fields), the other setters ignore it.
// CFullInstrument answers every query with 0, 0.0, false or the empty text and
// ignores every write: its fields are filled by direct access only.
//
// Threads: as instrumentdetail.h (no locks; one writer at a time per object).

#include "jxservice/instrumentdetail.h"

// Field tables of the classes: X(kind, name, default, code, accessor), in the
// order of the members. `accessor` is Y when the class overrides <name>_() to
// answer the field, N for the items reached only by their code.

#define JX_STOCK_INSTRUMENT_FIELDS(X)                                         \
    X(str, ExtendName, {}, IF_ExtendName, Y)                                  \
    X(dbl, FloatVolume, 0, IF_FloatVolume, Y)                                 \
    X(dbl, TotalVolume, 0, IF_TotalVolume, Y)                                 \
    X(dbl, VoteRightRatio, 0, IF_VoteRightRatio, Y)                           \
    X(i32, InstrumentStatus, 0, IF_InstrumentStatus, Y)                       \
    X(i32, MaxMarketOrderVolume, 0, IF_MaxMarketOrderVolume, Y)               \
    X(i32, MinMarketOrderVolume, 0, IF_MinMarketOrderVolume, Y)               \
    X(i32, MaxLimitOrderVolume, 0, IF_MaxLimitOrderVolume, Y)                 \
    X(i32, MinLimitOrderVolume, 0, IF_MinLimitOrderVolume, Y)                 \
    X(i32, MaxMarketSellOrderVolume, 0, IF_MaxMarketSellOrderVolume, Y)       \
    X(i32, MinMarketSellOrderVolume, 0, IF_MinMarketSellOrderVolume, Y)       \
    X(i32, MaxLimitSellOrderVolume, 0, IF_MaxLimitSellOrderVolume, Y)         \
    X(i32, MinLimitSellOrderVolume, 0, IF_MinLimitSellOrderVolume, Y)         \
    X(i32, MaxFixedBuyOrderVol, 0, IF_MaxFixedBuyOrderVol, Y)                 \
    X(i32, MinFixedBuyOrderVol, 0, IF_MinFixedBuyOrderVol, Y)                 \
    X(i32, MaxFixedSellOrderVol, 0, IF_MaxFixedSellOrderVol, Y)               \
    X(i32, MinFixedSellOrderVol, 0, IF_MinFixedSellOrderVol, Y)               \
    X(i32, QualifiedType, 0, IF_QualifiedType, Y)                             \
    X(i32, RegisteredCapital, 0, IF_RegisteredCapital, Y)                     \
    X(i32, value2037, 0, IF_Value2037, N)                                     \
    X(flag, bNotProfitable, false, IF_bNotProfitable, Y)                      \
    X(flag, bDualClass, false, IF_bDualClass, Y)

#define JX_BJSTOCK_INSTRUMENT_FIELDS(X)                                       \
    X(dbl, FloatVolume, 0, IF_FloatVolume, Y)                                 \
    X(dbl, TotalVolume, 0, IF_TotalVolume, Y)                                 \
    X(str, TradingStatus, {}, IF_TradingStatus, Y)                            \
    X(str, OptUndlCode, {}, IF_OptUndlCode, Y)                                \
    X(str, NeeqComType, {}, IF_NeeqComType, Y)                                \
    X(str, ProductID, {}, IF_ProductID, Y)                                    \
    X(str, OldExchangeCode, {}, IF_OldExchangeCode, Y)                        \
    X(i32, MaxMarketOrderVolume, 0, IF_MaxMarketOrderVolume, Y)               \
    X(i32, MinMarketOrderVolume, 0, IF_MinMarketOrderVolume, Y)               \
    X(i32, MaxLimitOrderVolume, 0, IF_MaxLimitOrderVolume, Y)                 \
    X(i32, MinLimitOrderVolume, 0, IF_MinLimitOrderVolume, Y)                 \
    X(i32, MaxMarketSellOrderVolume, 0, IF_MaxMarketSellOrderVolume, Y)       \
    X(i32, MinMarketSellOrderVolume, 0, IF_MinMarketSellOrderVolume, Y)       \
    X(i32, MaxLimitSellOrderVolume, 0, IF_MaxLimitSellOrderVolume, Y)         \
    X(i32, MinLimitSellOrderVolume, 0, IF_MinLimitSellOrderVolume, Y)         \
    X(i32, NeeqExeType, 0, IF_NeeqExeType, Y)                                 \
    X(i32, ValueDate, 0, IF_ValueDate, Y)

#define JX_HK_INSTRUMENT_FIELDS(X)                                            \
    X(str, UnderlyingCode, {}, IF_UnderlyingCode, Y)                          \
    X(dbl, FloatVolume, 0, IF_FloatVolume, Y)                                 \
    X(dbl, TotalVolume, 0, IF_TotalVolume, Y)                                 \
    X(i32, HSGTFlag, 0, IF_HSGTFlag, Y)                                       \
    X(i32, VolumeMultiple, 1, IF_VolumeMultiple, Y)

#define JX_BOND_INSTRUMENT_FIELDS(X)                                          \
    X(dbl, FloatVolume, 0, IF_FloatVolume, Y)                                 \
    X(dbl, TotalVolume, 0, IF_TotalVolume, Y)                                 \
    X(dbl, AccumulatedInterest, 0, IF_AccumulatedInterest, Y)                 \
    X(dbl, BondParValue, 0, IF_BondParValue, Y)                               \
    X(dbl, value3022, 0, IF_Value3022, N)                                     \
    X(dbl, value3023, 0, IF_Value3023, N)                                     \
    X(dbl, value3024, 0, IF_Value3024, N)                                     \
    X(dbl, value3025, 0, IF_Value3025, N)                                     \
    X(i32, MaxLimitOrderVolume, 0, IF_MaxLimitOrderVolume, Y)                 \
    X(i32, MinLimitOrderVolume, 0, IF_MinLimitOrderVolume, Y)                 \
    X(i32, QualifiedType, 0, IF_QualifiedType, Y)                             \
    X(i32, NeeqExeType, 0, IF_NeeqExeType, Y)                                 \
    X(i32, InstrumentStatus, 0, IF_InstrumentStatus, Y)

// ChargeType is an int32 item under 3017, a code of the double range: the int
// operations carry it, the double operations do not.
#define JX_FUTURE_INSTRUMENT_FIELDS(X)                                        \
    X(str, ProductID, {}, IF_ProductID, Y)                                    \
    X(str, ProductName, {}, IF_ProductName, Y)                                \
    X(str, ExchangeCode, {}, IF_ExchangeCode, Y)                              \
    X(str, WexoCode, {}, IF_WexoCode, Y)                                      \
    X(str, UniCode, {}, IF_UniCode, Y)                                        \
    X(str, IbSecType, {}, IF_IbSecType, Y)                                    \
    X(str, Ccy, {}, IF_Ccy, Y)                                                \
    X(dbl, SettlementPrice, 0, IF_SettlementPrice, Y)                         \
    X(dbl, LongMarginRatio, 0, IF_LongMarginRatio, Y)                         \
    X(dbl, ShortMarginRatio, 0, IF_ShortMarginRatio, Y)                       \
    X(i32, VolumeMultiple, 0, IF_VolumeMultiple, Y)                           \
    X(i32, MainContract, 0, IF_MainContract, Y)                               \
    X(i32, MaxMarketOrderVolume, 0, IF_MaxMarketOrderVolume, Y)               \
    X(i32, MinMarketOrderVolume, 0, IF_MinMarketOrderVolume, Y)               \
    X(i32, MaxLimitOrderVolume, 0, IF_MaxLimitOrderVolume, Y)                 \
    X(i32, MinLimitOrderVolume, 0, IF_MinLimitOrderVolume, Y)                 \
    X(i32, LastVolume, 0, IF_LastVolume, Y)                                   \
    X(i32, DeliveryYear, 0, IF_DeliveryYear, Y)                               \
    X(i32, DeliveryMonth, 0, IF_DeliveryMonth, Y)                             \
    X(i32, ProductTradeQuota, 0, IF_ProductTradeQuota, Y)                     \
    X(i32, ContractTradeQuota, 0, IF_ContractTradeQuota, Y)                   \
    X(i32, ProductOpenInterestQuota, 0, IF_ProductOpenInterestQuota, Y)       \
    X(i32, ContractOpenInterestQuota, 0, IF_ContractOpenInterestQuota, Y)     \
    X(flag, IsTrading, false, IF_IsTrading, Y)                                \
    X(flag, IsRecent, false, IF_IsRecent, Y)                                  \
    X(flag, IsContinuous, false, IF_IsContinuous, Y)                          \
    X(flag, bNightFuture, false, IF_bNightFuture, Y)                          \
    X(i32, ChargeType, 0, IF_ChargeType, Y)                                   \
    X(dbl, ChargeOpen, 0, IF_ChargeOpen, Y)                                   \
    X(dbl, ChargeClose, 0, IF_ChargeClose, Y)                                 \
    X(dbl, ChargeTodayOpen, 0, IF_ChargeTodayOpen, Y)                         \
    X(dbl, ChargeTodayClose, 0, IF_ChargeTodayClose, Y)

#define JX_FUTUREOPTION_INSTRUMENT_FIELDS(X)                                  \
    X(str, ProductID, {}, IF_ProductID, Y)                                    \
    X(str, ProductName, {}, IF_ProductName, Y)                                \
    X(str, OptUndlCode, {}, IF_OptUndlCode, Y)                                \
    X(str, OptUndlMarket, {}, IF_OptUndlMarket, Y)                            \
    X(str, Ccy, {}, IF_Ccy, Y)                                                \
    X(str, IbSecType, {}, IF_IbSecType, Y)                                    \
    X(dbl, SettlementPrice, 0, IF_SettlementPrice, Y)                         \
    X(dbl, LongMarginRatio, 0, IF_LongMarginRatio, Y)                         \
    X(dbl, ShortMarginRatio, 0, IF_ShortMarginRatio, Y)                       \
    X(dbl, OptUnit, 0, IF_OptUnit, Y)                                         \
    X(dbl, MarginUnit, 0, IF_MarginUnit, Y)                                   \
    X(dbl, OptExercisePrice, 0, IF_OptExercisePrice, Y)                       \
    X(dbl, OptUndlRiskFreeRate, 0, IF_OptUndlRiskFreeRate, Y)                 \
    X(dbl, OptUndlHistoryRate, 0, IF_OptUndlHistoryRate, Y)                   \
    X(i32, VolumeMultiple, 0, IF_VolumeMultiple, Y)                           \
    X(i32, MainContract, 0, IF_MainContract, Y)                               \
    X(i32, OptLotSize, 0, IF_OptLotSize, Y)                                   \
    X(i32, MaxMarketOrderVolume, 0, IF_MaxMarketOrderVolume, Y)               \
    X(i32, MinMarketOrderVolume, 0, IF_MinMarketOrderVolume, Y)               \
    X(i32, MaxLimitOrderVolume, 0, IF_MaxLimitOrderVolume, Y)                 \
    X(i32, MinLimitOrderVolume, 0, IF_MinLimitOrderVolume, Y)                 \
    X(i32, MaxMarginSideAlgorithm, 0, IF_MaxMarginSideAlgorithm, Y)           \
    X(i32, LastVolume, 0, IF_LastVolume, Y)                                   \
    X(i32, DeliveryYear, 0, IF_DeliveryYear, Y)                               \
    X(i32, DeliveryMonth, 0, IF_DeliveryMonth, Y)                             \
    X(i32, ContractType, 0, IF_ContractType, Y)                               \
    X(i32, ProductTradeQuota, 0, IF_ProductTradeQuota, Y)                     \
    X(i32, ContractTradeQuota, 0, IF_ContractTradeQuota, Y)                   \
    X(i32, ProductOpenInterestQuota, 0, IF_ProductOpenInterestQuota, Y)       \
    X(i32, ContractOpenInterestQuota, 0, IF_ContractOpenInterestQuota, Y)     \
    X(flag, IsTrading, false, IF_IsTrading, Y)                                \
    X(flag, IsRecent, false, IF_IsRecent, Y)                                  \
    X(flag, bNightFuture, false, IF_bNightFuture, Y)                          \
    X(i64, EndDelivDate, 0, IF_EndDelivDate, Y)

#define JX_STOCKOPTION_INSTRUMENT_FIELDS(X)                                   \
    X(str, ProductID, {}, IF_ProductID, Y)                                    \
    X(str, ProductName, {}, IF_ProductName, Y)                                \
    X(str, OptUndlCode, {}, IF_OptUndlCode, Y)                                \
    X(str, OptUndlMarket, {}, IF_OptUndlMarket, Y)                            \
    X(dbl, SettlementPrice, 0, IF_SettlementPrice, Y)                         \
    X(dbl, LongMarginRatio, 0, IF_LongMarginRatio, Y)                         \
    X(dbl, ShortMarginRatio, 0, IF_ShortMarginRatio, Y)                       \
    X(dbl, OptUnit, 0, IF_OptUnit, Y)                                         \
    X(dbl, MarginUnit, 0, IF_MarginUnit, Y)                                   \
    X(dbl, OptExercisePrice, 0, IF_OptExercisePrice, Y)                       \
    X(dbl, OptUndlRiskFreeRate, 0, IF_OptUndlRiskFreeRate, Y)                 \
    X(dbl, OptUndlHistoryRate, 0, IF_OptUndlHistoryRate, Y)                   \
    X(i32, VolumeMultiple, 0, IF_VolumeMultiple, Y)                           \
    X(i32, MainContract, 0, IF_MainContract, Y)                               \
    X(i32, MaxMarketOrderVolume, 0, IF_MaxMarketOrderVolume, Y)               \
    X(i32, MinMarketOrderVolume, 0, IF_MinMarketOrderVolume, Y)               \
    X(i32, MaxLimitOrderVolume, 0, IF_MaxLimitOrderVolume, Y)                 \
    X(i32, MinLimitOrderVolume, 0, IF_MinLimitOrderVolume, Y)                 \
    X(i32, MaxMarketSellOrderVolume, 0, IF_MaxMarketSellOrderVolume, Y)       \
    X(i32, MinMarketSellOrderVolume, 0, IF_MinMarketSellOrderVolume, Y)       \
    X(i32, MaxLimitSellOrderVolume, 0, IF_MaxLimitSellOrderVolume, Y)         \
    X(i32, MinLimitSellOrderVolume, 0, IF_MinLimitSellOrderVolume, Y)         \
    X(i32, LastVolume, 0, IF_LastVolume, Y)                                   \
    X(i32, OptLotSize, 0, IF_OptLotSize, Y)                                   \
    X(i32, DeliveryYear, 0, IF_DeliveryYear, Y)                               \
    X(i32, DeliveryMonth, 0, IF_DeliveryMonth, Y)                             \
    X(i32, ContractType, 0, IF_ContractType, Y)                               \
    X(i32, ProductTradeQuota, 0, IF_ProductTradeQuota, Y)                     \
    X(i32, ContractTradeQuota, 0, IF_ContractTradeQuota, Y)                   \
    X(i32, ProductOpenInterestQuota, 0, IF_ProductOpenInterestQuota, Y)       \
    X(i32, ContractOpenInterestQuota, 0, IF_ContractOpenInterestQuota, Y)     \
    X(i32, OptSwitch, 0, IF_OptSwitch, Y)                                     \
    X(flag, IsTrading, false, IF_IsTrading, Y)                                \
    X(flag, IsRecent, false, IF_IsRecent, Y)                                  \
    X(i64, EndDelivDate, 0, IF_EndDelivDate, Y)

// CFullInstrument: X(kind, name, default); every field is read by <name>_()
// and no field has a code. ExpireDate, CreateDate and DayCountFromIPO hide the
// base fields of the same names (which stay in the object, unread).
#define JX_FULL_INSTRUMENT_FIELDS(X)                                                            \
    X(str, ExtendName, {}) X(str, ProductID, {}) X(str, ProductName, {})                        \
    X(str, UnderlyingCode, {}) X(str, ExchangeCode, {}) X(str, WexoCode, {})                    \
    X(str, UniCode, {}) X(str, tradingStatus, {}) X(str, OptUndlCode, {})                       \
    X(str, OptUndlMarket, {}) X(str, Ccy, {}) X(str, IbSecType, {})                             \
    X(dbl, FloatVolume, 0) X(dbl, TotalVolume, 0) X(dbl, SettlementPrice, 0)                    \
    X(dbl, AccumulatedInterest, 0) X(dbl, LongMarginRatio, 0) X(dbl, ShortMarginRatio, 0)       \
    X(dbl, BondParValue, 0) X(dbl, VoteRightRatio, 0) X(dbl, OptUnit, 0) X(dbl, MarginUnit, 0)  \
    X(dbl, OptExercisePrice, 0) X(dbl, OptExchFixedMargin, 0) X(dbl, OptExchMiniMargin, 0)      \
    X(dbl, OptUndlRiskFreeRate, 0) X(dbl, OptUndlHistoryRate, 0)                                \
    X(dbl, MaxOrderPriceRange, 0) X(dbl, MinOrderPriceRange, 0) X(i64, EndDelivDate, 0)         \
    X(i32, ExpireDate, 0) X(i32, InstrumentStatus, 0) X(i32, CreateDate, 0)                     \
    X(i32, VolumeMultiple, 0) X(i32, MainContract, 0) X(i32, MaxMarketOrderVolume, 0)           \
    X(i32, MinMarketOrderVolume, 0) X(i32, MaxLimitOrderVolume, 0)                              \
    X(i32, MinLimitOrderVolume, 0) X(i32, MaxMarginSideAlgorithm, 0)                            \
    X(i32, DayCountFromIPO, 0) X(i32, LastVolume, 0) X(i32, MaxMarketSellOrderVolume, 0)        \
    X(i32, MinMarketSellOrderVolume, 0) X(i32, MaxLimitSellOrderVolume, 0)                      \
    X(i32, MinLimitSellOrderVolume, 0) X(i32, MaxFixedBuyOrderVol, 0)                           \
    X(i32, MinFixedBuyOrderVol, 0) X(i32, MaxFixedSellOrderVol, 0)                              \
    X(i32, MinFixedSellOrderVol, 0) X(i32, HSGTFlag, 0) X(i32, QualifiedType, 0)                \
    X(i32, PriceTickType, 0) X(i32, NeeqExeType, 0) X(i32, RegisteredCapital, 0)                \
    X(i32, OptLotSize, 0) X(i32, MinRepurchaseDaysLimit, 0) X(i32, MaxRepurchaseDaysLimit, 0)   \
    X(i32, DeliveryYear, 0) X(i32, DeliveryMonth, 0) X(i32, ContractType, 0)                    \
    X(i32, ProductTradeQuota, 0) X(i32, ContractTradeQuota, 0)                                  \
    X(i32, ProductOpenInterestQuota, 0) X(i32, ContractOpenInterestQuota, 0)                    \
    X(flag, IsTrading, false) X(flag, IsRecent, false) X(flag, IsContinuous, false)             \
    X(flag, bNotProfitable, false) X(flag, bDualClass, false) X(flag, bNightFuture, false)

// Member, accessor and visitor lines generated from the tables above.
#define JX_CODED_MEMBER(kind, name, def, code, acc) JX_TYPE(kind) name = def;
#define JX_CODED_ACCESSOR(kind, name, def, code, acc) JX_CODED_ACCESSOR_##acc(kind, name)
#define JX_CODED_ACCESSOR_Y(kind, name) \
    JX_TYPE(kind) name##_() const override { return name; }
#define JX_CODED_ACCESSOR_N(kind, name)
#define JX_CODED_VISIT(kind, name, def, code, acc) f(code, self.name);

// The common part of the seven classes that answer codes. visitCodedFields
// hands f(code, member) every field of the class's table, in table order
// (`Self` is the class or const class); the attribute operations are built on
// it, and hosts or tests may use it to walk the items a class stores.
#define JX_CODED_INSTRUMENT_BODY(Class, LIST)                           \
public:                                                                 \
    Class();                                                            \
    Class(const Class&);                                                \
    Class& operator=(const Class&);                                     \
    ~Class() override;                                                  \
                                                                        \
    LIST(JX_CODED_ACCESSOR)                                             \
    JX_DECLARE_ATTRIBUTE_OPERATIONS(, override)                         \
                                                                        \
    template <class Self, class F>                                      \
    static void visitCodedFields(Self& self, F&& f) {                   \
        LIST(JX_CODED_VISIT)                                            \
    }                                                                   \
                                                                        \
    LIST(JX_CODED_MEMBER)

namespace jxservice {

// A stock. Stores its own order-volume limits (so getIntAttr of 2006..2017
// answers its fields, 0 by default, not the base's 1000000 / 1).
class CStockInstrument : public CInstrumentDetail,
                         public utils::ObjCounterHelper<CStockInstrument, 30007> {
    JX_CODED_INSTRUMENT_BODY(CStockInstrument, JX_STOCK_INSTRUMENT_FIELDS)
};

// A stock of the BJ market. TradingStatus is the item of TradingStatus_()
// (position 90); tradingStatus_() stays empty.
class CBJStockInstrument : public CInstrumentDetail,
                           public utils::ObjCounterHelper<CBJStockInstrument, 30002> {
    JX_CODED_INSTRUMENT_BODY(CBJStockInstrument, JX_BJSTOCK_INSTRUMENT_FIELDS)
};

// An instrument of the HK market; VolumeMultiple starts at 1.
class CHKInstrument : public CInstrumentDetail,
                      public utils::ObjCounterHelper<CHKInstrument, 30006> {
    JX_CODED_INSTRUMENT_BODY(CHKInstrument, JX_HK_INSTRUMENT_FIELDS)
};

// A bond. It stores no text, flag or int64 item.
class CBondInstrument : public CInstrumentDetail,
                        public utils::ObjCounterHelper<CBondInstrument, 30003> {
    JX_CODED_INSTRUMENT_BODY(CBondInstrument, JX_BOND_INSTRUMENT_FIELDS)
};

// A futures contract. It stores ExchangeCode, WexoCode and UniCode itself, so
// ExchangeCode_() and UniCode_() no longer follow InstrumentID.
class CFutureInstrument : public CInstrumentDetail,
                          public utils::ObjCounterHelper<CFutureInstrument, 30004> {
    JX_CODED_INSTRUMENT_BODY(CFutureInstrument, JX_FUTURE_INSTRUMENT_FIELDS)
};

// An option on a futures contract. ExchangeCode_() and UniCode_() answer
// InstrumentID as in the base.
class CFutureOptionInstrument : public CInstrumentDetail,
                                public utils::ObjCounterHelper<CFutureOptionInstrument, 30005> {
    JX_CODED_INSTRUMENT_BODY(CFutureOptionInstrument, JX_FUTUREOPTION_INSTRUMENT_FIELDS)
};

// An option on a stock or fund. ExchangeCode_() and UniCode_() answer
// InstrumentID as in the base.
class CStockOptionInstrument : public CInstrumentDetail,
                               public utils::ObjCounterHelper<CStockOptionInstrument, 30008> {
    JX_CODED_INSTRUMENT_BODY(CStockOptionInstrument, JX_STOCKOPTION_INSTRUMENT_FIELDS)
};

// Every item as a field of its own, read only through the accessors. The
// accessors it does not override keep the base's answers (ExchangeID_ ...
// secuAttri_ read the base fields, ShareLotsMultiplier_ answers 100) or the
// interface's zero. All ten attribute operations answer zero and ignore
// writes.
class CFullInstrument : public CInstrumentDetail,
                        public utils::ObjCounterHelper<CFullInstrument, 103> {
public:
    CFullInstrument();
    CFullInstrument(const CFullInstrument&);
    CFullInstrument& operator=(const CFullInstrument&);
    ~CFullInstrument() override;

#define JX_FULL_ACCESSOR(kind, name, def) \
    JX_TYPE(kind) name##_() const override { return name; }
    JX_FULL_INSTRUMENT_FIELDS(JX_FULL_ACCESSOR)
#undef JX_FULL_ACCESSOR

    JX_DECLARE_ATTRIBUTE_OPERATIONS(, override)

#define JX_FULL_MEMBER(kind, name, def) JX_TYPE(kind) name = def;
    JX_FULL_INSTRUMENT_FIELDS(JX_FULL_MEMBER)
#undef JX_FULL_MEMBER
};

}  // namespace jxservice

#undef JX_CODED_INSTRUMENT_BODY
#undef JX_CODED_MEMBER
#undef JX_CODED_ACCESSOR
#undef JX_CODED_ACCESSOR_Y
#undef JX_CODED_ACCESSOR_N
#undef JX_CODED_VISIT
