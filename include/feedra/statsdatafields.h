#pragma once
// Field lists of the market statistics records (see feedra/fieldlist.h for
// the form of an entry). Each list follows the base's `time`, which every
// record here with a BSON form carries under the key "G". SectorIndex has no
// BSON form; its fields are only copied.

#include "utils/types.h"

// FullSectorInfo: sector membership. Each entry of `codes` is a code and a
// suffix joined by one "."; in BSON the codes travel as sector text under
// "S", grouped by suffix. valueF and valueV travel inside the embedded
// document "dbl" (the key column names them by their path).
#define FEEDRA_FULLSECTORINFO_FIELDS(X)                                        \
    X(std::vector<std::string>, codes, "S", {})                                \
    X(std::vector<std::string>, valueF, "dbl.f", {})                           \
    X(std::vector<std::vector<double>>, valueV, "dbl.v", {})

// SectorChangeHistory: two maps of groups, each as sector text.
#define FEEDRA_SECTORCHANGEHISTORY_FIELDS(X)                                   \
    X(SectorGroups, value0, "0", {})                                           \
    X(SectorGroups, value1, "1", {})

#define FEEDRA_SECTORINDEX_FIELDS(X)                                           \
    X(std::string, extra1, "", {})                                             \
    X(std::string, extra2, "", {})                                             \
    X(std::vector<std::string>, extra3, "", {})

#define FEEDRA_HIGHLOWLIMITSTAT_FIELDS(X)                                      \
    X(double, value0, "0", 0)                                                  \
    X(int32, value1, "1", 0)                                                   \
    X(int32, value2, "2", 0)                                                   \
    X(int32, value3, "3", 0)

// LiangRongTradeInfo: margin trading figures.
#define FEEDRA_LIANGRONGTRADEINFO_FIELDS(X)                                    \
    X(int64, value0, "0", 0)                                                   \
    X(int64, value1, "1", 0)                                                   \
    X(int64, value2, "2", 0)                                                   \
    X(int64, value3, "3", 0)                                                   \
    X(int64, value4, "4", 0)                                                   \
    X(int64, value5, "5", 0)                                                   \
    X(int64, value6, "6", 0)                                                   \
    X(int64, value7, "7", 0)

// MainContract: the main contract's code.
#define FEEDRA_MAINCONTRACT_FIELDS(X)                                          \
    X(std::string, value33, "33", {})

#define FEEDRA_WAREHOUSERECEIPT_FIELDS(X)                                      \
    X(std::string, value1, "1", {})                                            \
    X(int64, value2, "2", 0)

// SgtHgtMoneyFlowInfoData: the member order is not the key order (the BSON
// form writes the keys "0".."9", "a".."f" in key order).
#define FEEDRA_SGTHGTMONEYFLOWINFODATA_FIELDS(X)                               \
    X(int64, value0, "0", 0)                                                   \
    X(int64, value1, "1", 0)                                                   \
    X(int64, value2, "2", 0)                                                   \
    X(int64, value3, "3", 0)                                                   \
    X(int64, value8, "8", 0)                                                   \
    X(int64, value9, "9", 0)                                                   \
    X(int64, valueA, "a", 0)                                                   \
    X(int64, valueB, "b", 0)                                                   \
    X(int64, value4, "4", 0)                                                   \
    X(int64, value5, "5", 0)                                                   \
    X(int64, value6, "6", 0)                                                   \
    X(int64, value7, "7", 0)                                                   \
    X(int64, valueC, "c", 0)                                                   \
    X(int64, valueD, "d", 0)                                                   \
    X(int64, valueE, "e", 0)                                                   \
    X(int64, valueF, "f", 0)

// SgtHgtOwnShareStatistic: the keys start at "1".
#define FEEDRA_SGTHGTOWNSHARESTATISTIC_FIELDS(X)                               \
    X(int64, value1, "1", 0)                                                   \
    X(double, value2, "2", 0)                                                  \
    X(double, value3, "3", 0)                                                  \
    X(double, value4, "4", 0)

// SgtHgtOwnSharesDetail: also the item of SgtHgtOwnSharesRank.
#define FEEDRA_SGTHGTOWNSHARESDETAIL_FIELDS(X)                                 \
    X(std::string, value0, "0", {})                                            \
    X(int64, value1, "1", 0)                                                   \
    X(double, value2, "2", 0)                                                  \
    X(double, value3, "3", 0)                                                  \
    X(double, value4, "4", 0)
