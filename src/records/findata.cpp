#include "feedra/findata.h"

#include <algorithm>
#include <cstddef>

namespace feedra {
namespace detail {

// The carried-along arrays are numbers: a move copies them.
template <typename T, std::size_t N>
inline void takeOver(T (&to)[N], T (&from)[N]) {
    std::copy(from, from + N, to);
}

}  // namespace detail

// Moves take the texts over and copy everything else, time included.
#define FEEDRA_FIN_MOVES(Record, LIST)                                  \
    Record::Record(Record&& other) : FeedraBase(other) {                \
        LIST(FEEDRA_FIELD_TAKE_OVER)                                    \
    }                                                                   \
    Record& Record::operator=(Record&& other) {                         \
        if (this != &other) {                                           \
            FeedraBase::operator=(other);                               \
            LIST(FEEDRA_FIELD_TAKE_OVER)                                \
        }                                                               \
        return *this;                                                   \
    }

FEEDRA_FIN_MOVES(FinanceDataBalanceSheet, FEEDRA_FINANCEDATABALANCESHEET_FIELDS)
FEEDRA_FIN_MOVES(FinanceDataShareIncome, FEEDRA_FINANCEDATASHAREINCOME_FIELDS)
FEEDRA_FIN_MOVES(FinanceDataCashFlow, FEEDRA_FINANCEDATACASHFLOW_FIELDS)
FEEDRA_FIN_MOVES(FinanceDataTop10Holder, FEEDRA_FINANCEDATATOP10HOLDER_FIELDS)
FEEDRA_FIN_MOVES(FinanceDataNews, FEEDRA_FINANCEDATANEWS_FIELDS)
FEEDRA_FIN_MOVES(FinanceDataReport, FEEDRA_FINANCEDATAREPORT_FIELDS)

#undef FEEDRA_FIN_MOVES

}  // namespace feedra
