// The record base: the base change rule, the time comparators, the Monday
// adjustment (against Python's datetime), level comparison and the counters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "feedra/feedrabase.h"
#include "testing/oracle.h"

using feedra::CQuoteObjStat;
using feedra::FeedraBase;

namespace {

std::shared_ptr<FeedraBase> at(int64 time) {
    auto r = std::make_shared<FeedraBase>();
    r->time = time;
    return r;
}

// Runs the datetime oracle over `lines` and returns its (ms, adjusted) pairs.
std::vector<std::pair<int64, int64>> oracle(const std::vector<std::string>& lines) {
    std::string input;
    for (const auto& l : lines) input += l + "\n";
    feedra_testing::OracleResult r = feedra_testing::runOracle("adjusted_day_time.py", {}, input);
    EXPECT_EQ(r.status, 0) << "the datetime oracle could not run";
    std::vector<std::pair<int64, int64>> out;
    std::istringstream in(r.output);
    int64 ms, adjusted;
    while (in >> ms >> adjusted) out.emplace_back(ms, adjusted);
    EXPECT_EQ(out.size(), lines.size());
    return out;
}

}  // namespace

TEST(FeedraBase, BaseRuleComparesTimesOnly) {
    auto a = at(5);
    EXPECT_FALSE(a->notEqual(at(5)));
    EXPECT_TRUE(a->notEqual(at(6)));
    EXPECT_FALSE(a->notEqual(nullptr));  // an empty pointer never counts as changed
    EXPECT_EQ(a->getVol(), 0);
}

TEST(FeedraBase, TimeOrder) {
    feedra::FeedraBaseSet set{at(30), at(10), at(20), at(10)};
    std::vector<int64> times;
    for (const auto& r : set) times.push_back(r->time);
    EXPECT_EQ(times, (std::vector<int64>{10, 20, 30}));  // equal times are one key
    EXPECT_TRUE(feedra::lessByTime(at(-1), at(0)));
    EXPECT_FALSE(feedra::lessByTime(at(0), at(0)));
    EXPECT_TRUE(*at(1) < *at(2));
    EXPECT_FALSE(*at(2) < *at(1));
}

TEST(AdjustedDayTime, NamedInstantsAgainstDatetime) {
    struct Case {
        const char* local;  // at UTC+8
        bool moved;         // expected to move back two days
    };
    const Case cases[] = {
        {"2024-01-08T07:59:59.999", true},   // Monday just before 08:00
        {"2024-01-08T08:00:00.000", false},  // Monday 08:00
        {"2024-01-08T00:00:00.000", true},   // Monday midnight
        {"2024-01-07T23:00:00.000", false},  // Sunday 23:00
        {"2024-01-09T07:00:00.000", false},  // Tuesday morning
        {"1970-01-05T07:59:59.999", true},   // first Monday after the epoch
        {"1969-12-29T07:59:59.999", true},   // before 1970: truncation gets these wrong
        {"1969-12-29T08:00:00.000", false},
        {"1969-12-28T23:00:00.000", false},  // Sunday before 1970
        {"1969-12-30T07:00:00.000", false},  // Tuesday before 1970
        {"1900-01-01T03:00:00.000", true},   // a Monday long before 1970
        {"1890-01-06T07:59:59.999", true},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases) lines.push_back(std::string("@") + c.local);
    auto expected = oracle(lines);
    ASSERT_EQ(expected.size(), lines.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(cases[i].local);
        int64 t = expected[i].first;
        EXPECT_EQ(expected[i].second, cases[i].moved ? t - 172800000 : t);  // the oracle agrees
        EXPECT_EQ(feedra::adjustedDayTime(t), expected[i].second);
    }
}

TEST(AdjustedDayTime, SweepAgainstDatetime) {
    // Steps of an odd length cross every hour of every weekday, before and
    // after 1970, and every Monday-08:00 edge exactly.
    std::vector<std::string> lines;
    const int64 monday1969 = -288000000;  // 1969-12-29 00:00 at UTC+8
    for (int64 t = -3000000000000LL; t < 3000000000000LL; t += 7777777777LL) lines.push_back(std::to_string(t));
    for (int64 week = -3000; week <= 3000; week += 7) {
        int64 edge = monday1969 + week * 604800000LL + 28800000;  // a Monday 08:00
        for (int64 d : {-1LL, 0LL, 1LL, -28800000LL, -28800001LL}) lines.push_back(std::to_string(edge + d));
    }
    auto expected = oracle(lines);
    for (const auto& e : expected) EXPECT_EQ(feedra::adjustedDayTime(e.first), e.second) << e.first;
}

TEST(AdjustedDayTime, ExtremesDoNotOverflow) {
    const int64 max = std::numeric_limits<int64>::max();
    const int64 min = std::numeric_limits<int64>::min();
    for (int64 t : {max, max - 1, min, min + 1, min + 172800000}) {
        int64 r = feedra::adjustedDayTime(t);
        EXPECT_TRUE(r == t || r == t - 172800000) << t;
    }
}

TEST(LevelsDiffer, Table) {
    const double nan = std::nan("");
    struct Case {
        std::vector<double> a, b;
        int n;
        bool differ;
    };
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 3}, 3, false},
        {{1, 2, 3}, {1, 2, 3.000009}, 3, false},
        {{1, 2, 3}, {1, 2, 3.00002}, 3, true},
        {{1, 2, 3}, {1, 2, 9}, 2, false},  // only the first n levels
        {{1}, {2}, 0, false},
        {{1}, {2}, -1, false},
        {{nan}, {nan}, 1, true},  // a NaN is a difference
        {{1, nan}, {1, 1}, 2, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(feedra::levelsDiffer(c.a.data(), c.b.data(), c.n), c.differ)
            << "n=" << c.n << " b.back()=" << c.b.back();
    }
}

TEST(CQuoteObjStat, CountsOnlyAfterInitAndResetsTheSixIds) {
    CQuoteObjStat::constructor(101);
    CQuoteObjStat::destruct(101);
    EXPECT_TRUE(CQuoteObjStat::getCounter().empty());

    CQuoteObjStat::initObjStatic();
    auto counts = CQuoteObjStat::getCounter();
    ASSERT_EQ(counts.size(), 6u);
    for (int id = 100; id <= 105; ++id) EXPECT_EQ(counts[id], std::make_pair(0, 0)) << id;

    CQuoteObjStat::constructor(103);
    CQuoteObjStat::constructor(103);
    CQuoteObjStat::destruct(103);
    CQuoteObjStat::constructor(900);  // an id of the host's: entered on both sides
    CQuoteObjStat::destruct(901);
    counts = CQuoteObjStat::getCounter();
    EXPECT_EQ(counts[103], std::make_pair(2, 1));
    EXPECT_EQ(counts[900], std::make_pair(1, 0));
    EXPECT_EQ(counts[901], std::make_pair(0, 1));
    EXPECT_EQ(counts.size(), 8u);

    CQuoteObjStat::initObjStatic();  // the six ids back to 0, others kept
    counts = CQuoteObjStat::getCounter();
    EXPECT_EQ(counts[103], std::make_pair(0, 0));
    EXPECT_EQ(counts[900], std::make_pair(1, 0));
}

TEST(CQuoteObjStat, CountsFromManyThreads) {
    CQuoteObjStat::initObjStatic();
    const int kThreads = 4, kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < kRounds; ++i) {
                CQuoteObjStat::constructor(CQuoteObjStat::FEEDRA_ALL);
                CQuoteObjStat::destruct(CQuoteObjStat::FEEDRA_ALL);
                CQuoteObjStat::constructor(CQuoteObjStat::KLINE);
            }
        });
    }
    for (auto& t : threads) t.join();
    auto counts = CQuoteObjStat::getCounter();
    EXPECT_EQ(counts[101], std::make_pair(kThreads * kRounds, kThreads * kRounds));
    EXPECT_EQ(counts[100], std::make_pair(kThreads * kRounds, 0));
}
