#pragma once
// Column tables: a series of records turned into one vector of row times and
// one column of cells per requested field.
//
// The table is a UISMData (feedra/feedrabase.h): `first` holds the row times
// (the `time` of each record taken, in input order); `second` holds one
// column per entry of the request's `fields`, in the same order, each with
// one cell per row. Tables are filled by appending, so a caller passes an
// empty pair or one it wants extended.
//
// Each record type builds its table in its virtual toUISMData:
//  * the typed tables (KLineData, FeedraAllData and FeedraDepthData with
//    their variants, BuySellData, RealTimeData, FinancialData, PortfolioData)
//    take the elements of their own type, append their times, and fill each
//    requested column whose key they know; a key they do not know leaves its
//    column as it was. Elements that are empty or of another type are left
//    out (BuySellData and RealTimeData log each at ERROR);
//  * DividData, TransactionData, OrderData and OrderDataEx build nothing;
//  * every other record builds the generic table: one row per non-empty
//    element appended to the rows already there, and one 0.0 cell per new
//    row appended to every column, so that each column is as long as the
//    table (a longer one is cut back to it).
// Column keys (a scalar cell holds the field as a double):
//   KLineData       "0" open, "1" high, "2" low, "3" close, "4" lastClose,
//                   "5" volume, "6" amount, "7" openInterest, "a"
//                   adjustFactor, "b" cumulativeAdjustFactor, "03" close,
//                   "00" open, "01" high, "02" low, "06" amount, "d" valueD
//   snapshots       "0" lastPrice, "1" volume, "v" valueV, "2" amount, "3"
//                   openInterest, "4" value4, "5" value5, "6" value7, "8"
//                   open, "9" high, "a" low, "b" valueB, "c" lastClose,
//                   "h" valueH; level cells of five values: "d" bidPrices,
//                   "e" bidVolumes, "f" askPrices, "g" askVolumes
//   BuySellData     "0" value1, "1" value0
//   RealTimeData    "0" value0, "1" value1
//   FinancialData   "t" valueT, "n" valueN / 1000 (integer division, toward
//                   zero), "d" valueD / 1000.0
//   PortfolioData   "0" to "6": value0 to value6
//
// The builders take no lock and keep no state; they run on the caller's
// thread. Nothing is thrown but memory exhaustion.

#include <memory>
#include <vector>

#include "feedra/feedrabase.h"
#include "feedra/feedrafield.h"
#include "feedra/tsmeta.h"

namespace feedra {

// Builds the table of `records` for `request` into `out`. First resizes
// `out.second` to the number of requested fields (keeping existing columns,
// adding empty ones); then, when `records` is not empty and its first element
// is not empty, calls that first record's toUISMData, so the first record
// chooses the table for the whole vector.
void feedraBaseToUISMData(const std::vector<std::shared_ptr<FeedraBase>>& records,
                          const TSMRequest& request, UISMData& out);

}  // namespace feedra
