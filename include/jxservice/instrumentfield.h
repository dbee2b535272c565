#pragma once
// Field codes of instrument attributes (jxservice::EInstrumentField) and the
// value kinds shared by the instrument tables.
//
// A code names one item of reference data; its range tells the value type and
// so the pair of attribute operations that carry it:
//   1 to 14       texts     getStringAttr / setStringAttr
//   1000 to 1005  flags     getBoolAttr / setBoolAttr
//   2000 to 2037  int32     getIntAttr / setIntAttr
//   3000 to 3025  doubles   getDoubleAttr / setDoubleAttr
//   4000          int64     getLongLongAttr / setLongLongAttr
// Code 3017 (IF_ChargeType) is the one exception: it lies in the double range
// but names an int32 item and is carried by getIntAttr / setIntAttr.
//
// No operation checks a code against these ranges: a code of another range,
// or any other int32 value cast to the enumeration, is simply a code that the
// operation does not handle (see instrumentdetail.h for the answers).

#include <string>

#include "utils/types.h"

// Value kinds of the tables below: str, i32, i64, dbl, flag.
#define JX_TYPE_str std::string
#define JX_TYPE_i32 int32
#define JX_TYPE_i64 int64
#define JX_TYPE_dbl double
#define JX_TYPE_flag bool
#define JX_TYPE(kind) JX_TYPE_##kind

// X(code, name, kind): every code that some instrument class handles. The
// enumerator is IF_<name>; <name> is the accessor's name without the trailing
// underscore, or Value<code> for the five items without an accessor.
#define JX_INSTRUMENT_FIELD_CODES(X)                                                        \
    X(1, ExtendName, str) X(2, ProductID, str) X(3, ProductName, str)                       \
    X(4, UnderlyingCode, str) X(5, ExchangeCode, str) X(6, WexoCode, str)                   \
    X(7, UniCode, str) X(8, TradingStatus, str) X(9, OptUndlCode, str)                      \
    X(10, OptUndlMarket, str) X(11, Ccy, str) X(12, IbSecType, str)                         \
    X(13, NeeqComType, str) X(14, OldExchangeCode, str)                                     \
    X(1000, IsTrading, flag) X(1001, IsRecent, flag) X(1002, IsContinuous, flag)            \
    X(1003, bNotProfitable, flag) X(1004, bDualClass, flag) X(1005, bNightFuture, flag)     \
    X(2000, CreateDate, i32) X(2001, VolumeMultiple, i32) X(2002, MainContract, i32)        \
    X(2003, MaxMarginSideAlgorithm, i32) X(2004, DayCountFromIPO, i32)                      \
    X(2005, LastVolume, i32) X(2006, MaxMarketOrderVolume, i32)                             \
    X(2007, MinMarketOrderVolume, i32) X(2008, MaxLimitOrderVolume, i32)                    \
    X(2009, MinLimitOrderVolume, i32) X(2010, MaxMarketSellOrderVolume, i32)                \
    X(2011, MinMarketSellOrderVolume, i32) X(2012, MaxLimitSellOrderVolume, i32)            \
    X(2013, MinLimitSellOrderVolume, i32) X(2014, MaxFixedBuyOrderVol, i32)                 \
    X(2015, MinFixedBuyOrderVol, i32) X(2016, MaxFixedSellOrderVol, i32)                    \
    X(2017, MinFixedSellOrderVol, i32) X(2018, HSGTFlag, i32) X(2019, QualifiedType, i32)   \
    X(2021, NeeqExeType, i32) X(2022, RegisteredCapital, i32) X(2025, DeliveryYear, i32)    \
    X(2026, DeliveryMonth, i32) X(2027, ContractType, i32) X(2028, ProductTradeQuota, i32)  \
    X(2029, ContractTradeQuota, i32) X(2030, ProductOpenInterestQuota, i32)                 \
    X(2031, ContractOpenInterestQuota, i32) X(2032, OptLotSize, i32)                        \
    X(2033, ExpireDate, i32) X(2034, InstrumentStatus, i32) X(2035, ValueDate, i32)         \
    X(2036, OptSwitch, i32) X(2037, Value2037, i32)                                         \
    X(3000, VoteRightRatio, dbl) X(3001, BondParValue, dbl) X(3002, SettlementPrice, dbl)   \
    X(3003, AccumulatedInterest, dbl) X(3004, LongMarginRatio, dbl)                         \
    X(3005, ShortMarginRatio, dbl) X(3006, OptUnit, dbl) X(3007, MarginUnit, dbl)           \
    X(3008, OptExercisePrice, dbl) X(3011, OptUndlRiskFreeRate, dbl)                        \
    X(3012, OptUndlHistoryRate, dbl) X(3015, TotalVolume, dbl) X(3016, FloatVolume, dbl)    \
    X(3017, ChargeType, i32) X(3018, ChargeOpen, dbl) X(3019, ChargeClose, dbl)             \
    X(3020, ChargeTodayOpen, dbl) X(3021, ChargeTodayClose, dbl) X(3022, Value3022, dbl)    \
    X(3023, Value3023, dbl) X(3024, Value3024, dbl) X(3025, Value3025, dbl)                 \
    X(4000, EndDelivDate, i64)

namespace jxservice {

enum EInstrumentField : int32 {
#define JX_FIELD_ENUMERATOR(code, name, kind) IF_##name = code,
    JX_INSTRUMENT_FIELD_CODES(JX_FIELD_ENUMERATOR)
#undef JX_FIELD_ENUMERATOR
};

}  // namespace jxservice
