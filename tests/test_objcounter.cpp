// Live-object counting through ObjCounterHelper and the process-wide counter.
#include "utils/objcounter.h"

#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The base class gets the type and an id, and the id is the key under which the process-wide
// counter keeps the totals. Different ids keep the types apart.
struct Counted : utils::ObjCounterHelper<Counted, 39001> {
    int value = 0;
};
struct Other : utils::ObjCounterHelper<Other, 39002> {};

utils::ObjCounter& counter() { return utils::CSingletonT<utils::ObjCounter>::instance(); }

TEST(ObjCounter, ConstructionsCopiesMovesAndDestructionsBalance) {
    EXPECT_EQ(&counter(), &utils::CSingletonT<utils::ObjCounter>::instance());
    EXPECT_EQ(counter().count(39001), 0);
    // Asking for an unknown id gives zero and does not fail.
    EXPECT_EQ(counter().added(39099), 0);  // never seen
    {
        Counted a;
        Counted b(a);             // copy counts
        Counted c(std::move(a));  // so does a move
        EXPECT_EQ(counter().count(39001), 3);
        b = c;                    // assignment does not
        EXPECT_EQ(counter().added(39001), 3);
        {
            Other o;
            EXPECT_EQ(counter().count(39002), 1);
        }
        EXPECT_EQ(counter().count(39002), 0);
        EXPECT_EQ(counter().released(39002), 1);
    }
    EXPECT_EQ(counter().count(39001), 0);
    EXPECT_EQ(counter().added(39001), 3);
    EXPECT_EQ(counter().released(39001), 3);
    // The id stays listed with a count of zero; at() would throw if it had been removed.
    EXPECT_EQ(counter().counts().at(39001), 0);
}

TEST(ObjCounter, CountsFromManyThreads) {
    utils::ObjCounter local;  // a counter of its own, not the process-wide one
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&local, t] {
            for (int i = 0; i < 10000; ++i) {
                local.addRef(1 + (i + t) % 4);  // ids entered concurrently
                // Odd rounds release the id they have just added, so no count can fall below zero.
                // Each thread adds 10000 and releases 5000, which leaves 8 * 5000 live.
                if (i % 2) local.decRef(1 + (i + t) % 4);
            }
        });
    for (auto& th : threads) th.join();
    int64 live = 0;
    for (const auto& kv : local.counts()) live += kv.second;
    EXPECT_EQ(live, 8 * 5000);
    EXPECT_EQ(local.added(1) + local.added(2) + local.added(3) + local.added(4), 80000);
}

}  // namespace
