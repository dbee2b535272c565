// Financial statement records: defaults, copies, moves and change detection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "feedra/bardata.h"
#include "feedra/findata.h"
#include "testing/fieldprobe.h"

using namespace feedra;
using namespace feedra_testing;

// Records held in vectors are moved, not copied, when the vector grows.
static_assert(movesWithoutThrowing<FinanceDataBalanceSheet>(), "FinanceDataBalanceSheet moves without throwing");
static_assert(movesWithoutThrowing<FinanceDataShareIncome>(), "FinanceDataShareIncome moves without throwing");
static_assert(movesWithoutThrowing<FinanceDataCashFlow>(), "FinanceDataCashFlow moves without throwing");
static_assert(movesWithoutThrowing<FinanceDataCapital>(), "FinanceDataCapital moves without throwing");
static_assert(movesWithoutThrowing<FinanceDataShareholder>(), "FinanceDataShareholder moves without throwing");
static_assert(movesWithoutThrowing<FinanceDataTop10Holder>(), "FinanceDataTop10Holder moves without throwing");
static_assert(movesWithoutThrowing<FinanceDataPerShare>(), "FinanceDataPerShare moves without throwing");
static_assert(movesWithoutThrowing<FinanceDataNews>(), "FinanceDataNews moves without throwing");
static_assert(movesWithoutThrowing<FinanceDataReport>(), "FinanceDataReport moves without throwing");

namespace {

// Each row gives the type, its field list, the expected field count and the flag handed to
// expectCopiesAndMoves. A test supplies its own X and uses the columns it needs. For the balance
// sheet, value0 to value145 are 146 fields and the array adds one, giving 147. A field added to a
// record needs its count raised here.
#define ALL_FIN_RECORDS(X)                                                              \
    X(FinanceDataBalanceSheet, FEEDRA_FINANCEDATABALANCESHEET_FIELDS, 147, true)        \
    X(FinanceDataShareIncome, FEEDRA_FINANCEDATASHAREINCOME_FIELDS, 73, true)           \
    X(FinanceDataCashFlow, FEEDRA_FINANCEDATACASHFLOW_FIELDS, 112, true)                \
    X(FinanceDataCapital, FEEDRA_FINANCEDATACAPITAL_FIELDS, 7, false)                   \
    X(FinanceDataShareholder, FEEDRA_FINANCEDATASHAREHOLDER_FIELDS, 8, false)           \
    X(FinanceDataTop10Holder, FEEDRA_FINANCEDATATOP10HOLDER_FIELDS, 9, true)            \
    X(FinanceDataPerShare, FEEDRA_FINANCEDATAPERSHARE_FIELDS, 29, false)                \
    X(FinanceDataNews, FEEDRA_FINANCEDATANEWS_FIELDS, 4, true)                          \
    X(FinanceDataReport, FEEDRA_FINANCEDATAREPORT_FIELDS, 4, true)

}  // namespace

// Field counts after time: the numbered fields plus the carried-along array
// (or `extra`) counted as one.
TEST(FinData, DefaultsOverGarbage) {
// #R turns the type name into text for the helper, which a template parameter could not do. All
// four parameters must be named even where one is unused, because every row passes four.
#define CHECK_DEFAULTS(R, LIST, count, moves) expectDefaults(#R, FEEDRA_PROBES(R, LIST), count);
    ALL_FIN_RECORDS(CHECK_DEFAULTS)
#undef CHECK_DEFAULTS
    // A shared-pointer construction too.
    auto sheet = std::make_shared<FinanceDataBalanceSheet>();
    // number() reads each listed field in one common form, so a single loop covers fields of
    // different types.
    for (const auto& p : FEEDRA_PROBES(FinanceDataBalanceSheet, FEEDRA_FINANCEDATABALANCESHEET_FIELDS))
        EXPECT_EQ(p.number(*sheet), 0.0) << p.name;
}

TEST(FinData, CopiesAndMoves) {
#define CHECK_COPIES(R, LIST, count, moves) expectCopiesAndMoves<R>(#R, FEEDRA_PROBES(R, LIST), moves);
    ALL_FIN_RECORDS(CHECK_COPIES)
#undef CHECK_COPIES
    // The carried-along values travel with copies and moves, element by element.
    FinanceDataCashFlow flow;
    // The values 10 to 15 are distinct and not zero, so a skipped, shifted or repeated element
    // would show.
    for (int i = 0; i < 6; ++i) flow.extraValues[i] = 10 + i;
    // Declarators are initialised from left to right, so the copy is taken while flow still holds
    // its values. Swapping the two would copy from a record already moved from.
    FinanceDataCashFlow copy(flow), moved(std::move(flow));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(copy.extraValues[i], 10 + i);
        EXPECT_EQ(moved.extraValues[i], 10 + i);
    }
    // Moving onto itself keeps the texts.
    FinanceDataNews news;
    news.value1 = "kept";
    FinanceDataNews& alias = news;
    // The standard library leaves a std::string with an unspecified value after it is moved onto
    // itself, so this asks more of the record than its text member promises. The reference is used
    // because compilers may warn about a self-move written directly.
    news = std::move(alias);
    EXPECT_EQ(news.value1, "kept");
}

TEST(FinData, NotEqualComparesTimesOnly) {
// Takes the type both as template argument and as text; the count and the flag are not used here.
#define CHECK_RULE(R, LIST, count, moves) expectBaseRule<R>(#R, FEEDRA_PROBES(R, LIST));
    ALL_FIN_RECORDS(CHECK_RULE)
#undef CHECK_RULE
}

TEST(FinData, BaseBehaviourKept) {
    FinanceDataShareIncome income;
    EXPECT_EQ(income.getVol(), 0);
    // The file pointer is null, so the call has to answer -1 without writing through it.
    EXPECT_EQ(income.writeToFile(nullptr, FeedraBaseSet(), 1.0), -1);
}
