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

namespace {

// Copies carry every field; moves (where `movesTexts`) take the texts and
// leave the source's numbers as they were; otherwise a move copies.
template <class R>
void expectCopiesAndMoves(const std::string& record, const std::vector<FieldProbe<R>>& probes,
                          bool movesTexts) {
    SCOPED_TRACE(record);
    R source;
    fillAll(source, probes);
    source.time = 9;
    const R original(source);
    R assignedCopy;
    assignedCopy = original;

    R moved(std::move(source));
    R assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.time, 9);
    EXPECT_EQ(source.time, 9);
    for (const auto& p : probes) {
        EXPECT_NE(p.number(original), 0.0) << p.name;
        EXPECT_EQ(p.number(assignedCopy), p.number(original)) << p.name;
        EXPECT_EQ(p.number(assigned), p.number(original)) << p.name;
        bool emptied = movesTexts && p.type == "std::string";
        EXPECT_EQ(p.number(source), emptied ? 0.0 : p.number(original)) << p.name;
        EXPECT_EQ(p.number(moved), emptied ? 0.0 : p.number(original)) << p.name;
    }
}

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
#define CHECK_RULE(R, LIST, count, moves)                                                    \
    {                                                                                        \
        auto probes = FEEDRA_PROBES(R, LIST);                                                \
        expectChangeRules(#R, probes, allFields(probes, Rule::Ignored));                     \
        R a;                                                                                 \
        auto other = std::make_shared<KLineData>();                                          \
        EXPECT_FALSE(a.notEqual(other)) << #R;                                               \
        other->time = 1;                                                                     \
        EXPECT_TRUE(a.notEqual(other)) << #R;                                                \
    }
    ALL_REF_RECORDS(CHECK_RULE)
#undef CHECK_RULE
}
