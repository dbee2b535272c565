#pragma once
// Field lists of the bar, tick and auxiliary records (see feedra/fieldlist.h
// for the form of an entry). Each list follows the base's `time`, which every
// record here carries under the BSON key "G".

#include "utils/types.h"

// KLineData: one bar. Prices in the instrument's currency.
#define FEEDRA_KLINEDATA_FIELDS(X)                                             \
    X(double, openPrice, "0", 0)                                               \
    X(double, highPrice, "1", 0)                                               \
    X(double, lowPrice, "2", 0)                                                \
    X(double, closePrice, "3", 0)                                              \
    X(int64, volume, "5", 0)                                                   \
    X(double, amount, "6", 0)                                                  \
    X(double, valueD, "d", 0)                                                  \
    X(int64, openInterest, "7", 0)                                             \
    /* product of the dividend factors of the events in this bar */            \
    X(double, adjustFactor, "a", 1.0)                                          \
    /* running product of adjustFactor over the bars */                        \
    X(double, cumulativeAdjustFactor, "b", 1.0)                                \
    X(double, lastClose, "4", 0)                                               \
    X(int32, valueC, "c", 0)                                                   \
    /* time, or two days earlier for a Monday bar before 08:00 at UTC+8 */     \
    X(int64, adjustedTime, "", 0)                                              \
    X(double, valueE, "e", 0)                                                  \
    X(double, valueF, "f", 0)

// BuySellData: buy/sell totals; value0 and value1 are the two summed totals.
#define FEEDRA_BUYSELLDATA_FIELDS(X)                                           \
    X(int64, value0, "0", 0)                                                   \
    X(int64, value1, "1", 0)                                                   \
    X(int64, value2, "2", 0)                                                   \
    X(double, value3, "3", 0)                                                  \
    X(int64, value4, "4", 0)                                                   \
    X(double, value5, "5", 0)                                                  \
    X(int64, value7, "7", 0)                                                   \
    X(int64, value8, "8", 0)                                                   \
    X(int64, value6, "6", 0)

// PriceVolumeData: one entry per price level in each list.
#define FEEDRA_PRICEVOLUMEDATA_FIELDS(X)                                       \
    X(std::vector<double>, prices, "0", {})                                    \
    X(std::vector<int64>, values1, "1", {})                                    \
    X(std::vector<int64>, values2, "2", {})

// DividData: a dividend or ex-rights event; time is the event time.
#define FEEDRA_DIVIDDATA_FIELDS(X)                                             \
    X(double, cashDividend, "0", 0)  /* cash paid per share */                 \
    X(double, bonusRatio, "1", 0)    /* free shares per share */               \
    X(double, giftRatio, "2", 0)     /* free shares per share */               \
    X(double, allotRatio, "3", 0)    /* rights shares per share */             \
    X(double, allotPrice, "4", 0)    /* price of one rights share */           \
    X(double, value8, "8", 0)                                                  \
    X(int32, value5, "5", 0)                                                   \
    /* price factor of the event; 0 until computed */                          \
    X(double, adjustFactor, "d", 0)                                            \
    X(int64, value6, "6", 0)                                                   \
    X(int64, value9, "9", 0)

#define FEEDRA_REALTIMEDATA_FIELDS(X)                                          \
    X(double, value0, "0", 0)                                                  \
    X(int64, value1, "1", 0)

// PortfolioData has no BSON form.
#define FEEDRA_PORTFOLIODATA_FIELDS(X)                                         \
    X(double, value0, "", 0)                                                   \
    X(double, value1, "", 0)                                                   \
    X(double, value2, "", 0)                                                   \
    X(double, value3, "", 0)                                                   \
    X(double, value6, "", 0)                                                   \
    X(int64, value4, "", 0)                                                    \
    X(int64, value5, "", 0)

// CapitalData has no BSON form; its two values are only carried along.
#define FEEDRA_CAPITALDATA_FIELDS(X)                                           \
    X(int64, extra1, "", 0)                                                    \
    X(int64, extra2, "", 0)

// FinancialData has no BSON form. valueN and valueD are in thousandths.
#define FEEDRA_FINANCIALDATA_FIELDS(X)                                         \
    X(int32, valueT, "", 0)                                                    \
    X(int32, valueN, "", 0)                                                    \
    X(double, valueD, "", 0)                                                   \
    X(std::string, text, "", {})

#define FEEDRA_SNAPSHOTINDEX_FIELDS(X)                                         \
    X(double, valueZ, "z", 0)                                                  \
    X(double, valueY, "y", 0)                                                  \
    X(double, valueX, "x", 0)                                                  \
    X(double, valueW, "w", 0)                                                  \
    X(double, valueV, "v", 0)                                                  \
    X(double, valueU, "u", 0)                                                  \
    X(double, valueT, "t", 0)                                                  \
    X(double, valueS, "s", 0)                                                  \
    X(double, valueR, "r", 0)

#define FEEDRA_AUCTIONENHANCEMENT_FIELDS(X)                                    \
    X(int32, value5, "5", 10)                                                  \
    X(double, value0, "0", 0)                                                  \
    X(double, value1, "1", 0)                                                  \
    X(double, value2, "2", 0)                                                  \
    X(double, value3, "3", 0)                                                  \
    X(double, value4, "4", 0)

#define FEEDRA_QUOTEAUX_FIELDS(X)                                              \
    X(double, value0, "0", 0)                                                  \
    X(int64, value1, "1", 0)                                                   \
    X(double, value2, "2", 0)                                                  \
    X(int64, value3, "3", 0)                                                   \
    X(int64, value4, "4", 0)                                                   \
    X(double, value5, "5", 0)                                                  \
    X(int64, value6, "6", 0)                                                   \
    X(double, value7, "7", 0)                                                  \
    X(int64, value8, "8", 0)                                                   \
    X(int64, value9, "9", 0)

#define FEEDRA_QUOTEAUXLEVEL1_FIELDS(X)                                        \
    X(double, value0, "0", 0)                                                  \
    X(int64, value1, "1", 0)                                                   \
    X(double, value2, "2", 0)                                                  \
    X(int64, value3, "3", 0)

#define FEEDRA_FEEDRAOFFSETBALANCE_FIELDS(X)                                   \
    X(double, value0, "0", 0)                                                  \
    X(int64, value1, "1", 0)                                                   \
    X(int64, value2, "2", 0)                                                   \
    X(int32, value3, "3", 0)

// CustomData: rawBson holds the bytes of a whole BSON document. It has no key
// of its own: the reader stores the entire incoming document, and the writer
// renders it as text under "B".
#define FEEDRA_CUSTOMDATA_FIELDS(X)                                            \
    X(std::string, rawBson, "", {})
