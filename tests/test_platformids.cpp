// Ordering of quote platform ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "feedra/platformids.h"

using feedra::reorderFtQuotePlatformIds;

// Pins the order reorderFtQuotePlatformIds gives a set of ids: the preferred id if present, then
// the others of its group, then the rest, ascending within each part. One test compares
// hand-written orders. The other draws random subsets and checks what must hold for each draw: no
// id lost or added, the input set unchanged, and a present preferred id in front.
TEST(PlatformIds, OrdersPreferredThenGroupThenRest) {
    struct Case {
        std::set<int> ids;
        int preferred;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{1, 20001, 20002, 21001}, 20002, {20002, 20001, 1, 21001}},
        {{20001, 20003, 21002, 21003}, 21003, {21003, 21002, 20001, 20003}},
        {{20001, 20002}, 20003, {20001, 20002}},  // preferred absent: its group only
        {{5, 3}, 7, {3, 5}},
        {{}, 20001, {}},
        {{21003, 20001, 7, 21001, 21002}, 7, {7, 20001, 21001, 21002, 21003}},  // no group
        {{20001, 20002, 20003, 21001, 21002, 21003}, 21002, {21002, 21001, 21003, 20001, 20002, 20003}},
    };
    for (const Case& c : cases) {
        const std::list<int> got = reorderFtQuotePlatformIds(c.ids, c.preferred);
        EXPECT_EQ(std::vector<int>(got.begin(), got.end()), c.expected) << "preferred " << c.preferred;
    }
}

TEST(PlatformIds, ResultIsAPermutationOfTheInput) {
    // The fixed seed makes each run draw the same 200 subsets, so a failure can be repeated.
    std::mt19937 rnd(7);
    const int pool[] = {1, 2, 99, 20000, 20001, 20002, 20003, 20004, 21000, 21001, 21002, 21003, 21004, -5};
    for (int round = 0; round < 200; ++round) {
        std::set<int> ids;
        for (int v : pool)
            if (rnd() % 2) ids.insert(v);
        const int preferred = pool[rnd() % (sizeof pool / sizeof pool[0])];
        const std::set<int> before = ids;
        const std::list<int> got = reorderFtQuotePlatformIds(ids, preferred);
        EXPECT_EQ(ids, before);
        std::vector<int> sorted(got.begin(), got.end());
        std::sort(sorted.begin(), sorted.end());
        // A std::set iterates in ascending order without duplicates, so a lost, added or repeated
        // id breaks this equality.
        EXPECT_EQ(sorted, std::vector<int>(ids.begin(), ids.end()));
        if (ids.count(preferred)) {
            EXPECT_EQ(got.front(), preferred);
        }
    }
}
