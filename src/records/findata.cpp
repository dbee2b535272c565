/*
 * Supplies the move operations of the six finance records by expanding FEEDRA_RECORD_MOVES with
 * each record's field list, next to a takeOver overload for fixed-size arrays.
 */
#include "feedra/findata.h"

#include <algorithm>
#include <cstddef>

#include "recordmoves.h"

namespace feedra {
namespace detail {

// The carried-along arrays are numbers: a move copies them.
template <typename T, std::size_t N>
inline void takeOver(T (&to)[N], T (&from)[N]) {
    // Both arrays have N elements by the signature, so a length mismatch fails to compile.
    std::copy(from, from + N, to);
}

}  // namespace detail

FEEDRA_RECORD_MOVES(FinanceDataBalanceSheet, FEEDRA_FINANCEDATABALANCESHEET_FIELDS)
FEEDRA_RECORD_MOVES(FinanceDataShareIncome, FEEDRA_FINANCEDATASHAREINCOME_FIELDS)
FEEDRA_RECORD_MOVES(FinanceDataCashFlow, FEEDRA_FINANCEDATACASHFLOW_FIELDS)
FEEDRA_RECORD_MOVES(FinanceDataTop10Holder, FEEDRA_FINANCEDATATOP10HOLDER_FIELDS)
FEEDRA_RECORD_MOVES(FinanceDataNews, FEEDRA_FINANCEDATANEWS_FIELDS)
FEEDRA_RECORD_MOVES(FinanceDataReport, FEEDRA_FINANCEDATAREPORT_FIELDS)

}  // namespace feedra
