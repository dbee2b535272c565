// Reference records: defaults, copies, moves and change detection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "feedra/bardata.h"
#include "feedra/refdata.h"
#include "testing/fieldprobe.h"

using namespace feedra;
using namespace feedra_testing;

// Records held in vectors are moved, not copied, when the vector grows.
static_assert(movesWithoutThrowing<QaData>(), "QaData moves without throwing");
static_assert(movesWithoutThrowing<PrivateFundNavInfo>(), "PrivateFundNavInfo moves without throwing");
static_assert(movesWithoutThrowing<GovernmentLoanRate>(), "GovernmentLoanRate moves without throwing");
static_assert(movesWithoutThrowing<FundInfo>(), "FundInfo moves without throwing");
static_assert(movesWithoutThrowing<IPOInfoData>(), "IPOInfoData moves without throwing");
static_assert(movesWithoutThrowing<ShareHolderTradeInfo>(), "ShareHolderTradeInfo moves without throwing");

namespace {

#define ALL_REF_RECORDS(X)                                                         \
    X(Notice, FEEDRA_NOTICE_FIELDS, 6, false)                                      \
    X(QaData, FEEDRA_QADATA_FIELDS, 5, true)                                       \
    X(PrivateFundNavInfo, FEEDRA_PRIVATEFUNDNAVINFO_FIELDS, 2, false)              \
    X(GovernmentLoanRate, FEEDRA_GOVERNMENTLOANRATE_FIELDS, 1, false)              \
    X(FundInfo, FEEDRA_FUNDINFO_FIELDS, 9, true)                                   \
    X(IPOInfoData, FEEDRA_IPOINFODATA_FIELDS, 22, true)                            \
    X(ShareHolderTradeInfo, FEEDRA_SHAREHOLDERTRADEINFO_FIELDS, 13, true)

}  // namespace

TEST(RefData, DefaultsOverGarbage) {
#define CHECK_DEFAULTS(R, LIST, count, moves) expectDefaults(#R, FEEDRA_PROBES(R, LIST), count);
    ALL_REF_RECORDS(CHECK_DEFAULTS)
#undef CHECK_DEFAULTS
}

TEST(RefData, CopiesAndMoves) {
#define CHECK_COPIES(R, LIST, count, moves) expectCopiesAndMoves<R>(#R, FEEDRA_PROBES(R, LIST), moves);
    ALL_REF_RECORDS(CHECK_COPIES)
#undef CHECK_COPIES
    // Moving a Notice copies: both hold the texts.
    Notice a;
    a.value2 = "notice";
    Notice b(std::move(a));
    EXPECT_EQ(a.value2, "notice");
    EXPECT_EQ(b.value2, "notice");
}

TEST(RefData, NotEqualComparesTimesOnly) {
#define CHECK_RULE(R, LIST, count, moves) expectBaseRule<R>(#R, FEEDRA_PROBES(R, LIST));
    ALL_REF_RECORDS(CHECK_RULE)
#undef CHECK_RULE
}
