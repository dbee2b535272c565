#pragma once
// Field lists of the level-2 records (see feedra/fieldlist.h for the form of
// an entry). Each list follows the base's `time`, which these records carry
// under the BSON key "G", except BlockTradeOrder (under "5"). BrokerQueueItem
// has no base and no time. ActiveAskDealData and ActiveBidDealData have no
// BSON form.

#include "utils/types.h"

// TransactionData: one trade. `extra` is only carried along.
#define FEEDRA_TRANSACTIONDATA_FIELDS(X)                                       \
    X(double, value0, "0", 0)                                                  \
    X(int64, value1, "1", 0)                                                   \
    X(double, value2, "2", 0)                                                  \
    X(int32, value7, "7", 0)                                                   \
    X(int32, value3, "3", 0)                                                   \
    X(int32, value4, "4", 0)                                                   \
    X(int32, value6, "6", 0)                                                   \
    X(int32, value5, "5", 0)                                                   \
    X(int64, extra, "", 0)

// OrderData: one order. `extra` is only carried along.
#define FEEDRA_ORDERDATA_FIELDS(X)                                             \
    X(double, value0, "0", 0)                                                  \
    X(int64, value1, "1", 0)                                                   \
    X(int64, value2, "2", 0)                                                   \
    X(int32, value3, "3", 0)                                                   \
    X(int32, value4, "4", 0)                                                   \
    X(int64, extra, "", 0)

// OrderDataEx: the fields of OrderData, then these.
#define FEEDRA_ORDERDATAEX_FIELDS(X)                                           \
    X(int64, valueT, "t", 0)

// LevelOrderData: each price level is followed by its order queue.
#define FEEDRA_LEVELORDERDATA_FIELDS(X)                                        \
    X(double, value0, "0", 0)                                                  \
    X(std::vector<int>, queue1, "1", {})                                       \
    X(double, value2, "2", 0)                                                  \
    X(std::vector<int>, queue3, "3", {})                                       \
    X(int32, value4, "4", 0)                                                   \
    X(int32, value5, "5", 0)

// TransactionCount: aggregated transaction statistics, 85 fields named after
// their keys. The second block has no fields for the letters i to k and q to t.
#define FEEDRA_TRANSACTIONCOUNT_FIELDS(X)                                      \
    X(int32, value0, "0", 0)                                                   \
    X(int64, value1, "1", 0)                                                   \
    X(int64, value2, "2", 0)                                                   \
    X(int64, value3, "3", 0)                                                   \
    X(int64, value4, "4", 0)                                                   \
    X(int32, value5, "5", 0)                                                   \
    X(int64, value6, "6", 0)                                                   \
    X(int64, value7, "7", 0)                                                   \
    X(int64, value8, "8", 0)                                                   \
    X(int64, value9, "9", 0)                                                   \
    X(double, valueA, "a", 0)                                                  \
    X(double, valueB, "b", 0)                                                  \
    X(double, valueC, "c", 0)                                                  \
    X(double, valueD, "d", 0)                                                  \
    X(double, valueE, "e", 0)                                                  \
    X(double, valueF, "f", 0)                                                  \
    X(double, valueG, "g", 0)                                                  \
    X(double, valueH, "h", 0)                                                  \
    X(double, valueI, "i", 0)                                                  \
    X(double, valueJ, "j", 0)                                                  \
    X(double, valueK, "k", 0)                                                  \
    X(int64, valueL, "l", 0)                                                   \
    X(int64, valueM, "m", 0)                                                   \
    X(int64, valueN, "n", 0)                                                   \
    X(int64, valueO, "o", 0)                                                   \
    X(int64, valueP, "p", 0)                                                   \
    X(int64, valueQ, "q", 0)                                                   \
    X(int64, valueR, "r", 0)                                                   \
    X(int64, valueS, "s", 0)                                                   \
    X(int64, valueT, "t", 0)                                                   \
    X(int64, valueU, "u", 0)                                                   \
    X(int64, valueV, "v", 0)                                                   \
    X(int64, valueW, "w", 0)                                                   \
    X(int64, valueX, "x", 0)                                                   \
    X(int64, valueY, "y", 0)                                                   \
    X(int64, valueZ, "z", 0)                                                   \
    X(int64, value00, "00", 0)                                                 \
    X(int64, value01, "01", 0)                                                 \
    X(double, value02, "02", 0)                                                \
    X(double, value03, "03", 0)                                                \
    X(double, value04, "04", 0)                                                \
    X(double, value05, "05", 0)                                                \
    X(double, value06, "06", 0)                                                \
    X(double, value07, "07", 0)                                                \
    X(double, value08, "08", 0)                                                \
    X(double, value09, "09", 0)                                                \
    X(int32, valueD0, "d0", 0)                                                 \
    X(int64, valueD1, "d1", 0)                                                 \
    X(int64, valueD2, "d2", 0)                                                 \
    X(int64, valueD3, "d3", 0)                                                 \
    X(int64, valueD4, "d4", 0)                                                 \
    X(int32, valueD5, "d5", 0)                                                 \
    X(int64, valueD6, "d6", 0)                                                 \
    X(int64, valueD7, "d7", 0)                                                 \
    X(int64, valueD8, "d8", 0)                                                 \
    X(int64, valueD9, "d9", 0)                                                 \
    X(double, valueDa, "da", 0)                                                \
    X(double, valueDb, "db", 0)                                                \
    X(double, valueDc, "dc", 0)                                                \
    X(double, valueDd, "dd", 0)                                                \
    X(double, valueDe, "de", 0)                                                \
    X(double, valueDf, "df", 0)                                                \
    X(double, valueDg, "dg", 0)                                                \
    X(double, valueDh, "dh", 0)                                                \
    X(int64, valueDl, "dl", 0)                                                 \
    X(int64, valueDm, "dm", 0)                                                 \
    X(int64, valueDn, "dn", 0)                                                 \
    X(int64, valueDo, "do", 0)                                                 \
    X(int64, valueDp, "dp", 0)                                                 \
    X(int64, valueDu, "du", 0)                                                 \
    X(int64, valueDv, "dv", 0)                                                 \
    X(int64, valueDw, "dw", 0)                                                 \
    X(int64, valueDx, "dx", 0)                                                 \
    X(int64, valueDy, "dy", 0)                                                 \
    X(int64, valueDz, "dz", 0)                                                 \
    X(int64, valueD00, "d00", 0)                                               \
    X(int64, valueD01, "d01", 0)                                               \
    X(double, valueD02, "d02", 0)                                              \
    X(double, valueD03, "d03", 0)                                              \
    X(double, valueD04, "d04", 0)                                              \
    X(double, valueD05, "d05", 0)                                              \
    X(double, valueD06, "d06", 0)                                              \
    X(double, valueD07, "d07", 0)                                              \
    X(double, valueD08, "d08", 0)                                              \
    X(double, valueD09, "d09", 0)

// BrokerQueueItem: one entry of a broker queue (a plain structure). In BSON
// each item is a document with these keys, written with BSON's own types.
#define FEEDRA_BROKERQUEUEITEM_FIELDS(X)                                       \
    X(int32, value2, "2", 0)                                                   \
    X(double, value3, "3", 0)                                                  \
    X(int32, value4, "4", 0)                                                   \
    X(std::vector<int>, value5, "5", {})

// BrokerQueueData: two lists of items; in BSON arrays of item documents.
#define FEEDRA_BROKERQUEUEDATA_FIELDS(X)                                       \
    X(std::vector<BrokerQueueItem>, value0, "0", {})                           \
    X(std::vector<BrokerQueueItem>, value1, "1", {})

// BlockTradeOrder: the time travels under "5". extraInt, extra and extraText
// are only carried along.
#define FEEDRA_BLOCKTRADEORDER_FIELDS(X)                                       \
    X(int64, value11, "11", -1)                                                \
    X(double, value2, "2", 0)                                                  \
    X(double, value3, "3", 0)                                                  \
    X(int32, value4, "4", 0)                                                   \
    X(int32, extraInt, "", 0)                                                  \
    X(int64, extra, "", 0)                                                     \
    X(std::string, value0, "0", {})                                            \
    X(std::string, value9, "9", {})                                            \
    X(std::string, extraText, "", {})                                          \
    X(std::string, value1, "1", {})                                            \
    X(std::string, value10, "10", {})                                          \
    X(std::string, value8, "8", {})                                            \
    X(std::string, value6, "6", {})

// ActiveAskDealData and ActiveBidDealData share this layout.
#define FEEDRA_ACTIVEDEALDATA_FIELDS(X)                                        \
    X(double, value1, "", 0)                                                   \
    X(int64, value2, "", 0)                                                    \
    X(double, value3, "", 0)                                                   \
    X(int32, value4, "", 0)
