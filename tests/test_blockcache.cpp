// The per-thread block cache of the decoders' snapshots: reuse on the thread
// that frees, the limit, frees on other threads, and the end of a thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "src/client/blockcache.h"

// This program's operator new and delete, counting the deletes of the blocks
// a test watches.
namespace {
std::atomic<void*> g_watched[2];
std::atomic<int> g_watchedDeletes{0};
void noteDelete(void* p) {
    for (std::atomic<void*>& w : g_watched)
        if (p && w.load() == p) ++g_watchedDeletes;
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    noteDelete(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    noteDelete(p);
    std::free(p);
}

namespace {

using feedra::detail::BlockCache;
using feedra::detail::CachedAllocator;
using feedra::detail::kBlockCacheLimit;

typedef BlockCache<64> Cache;

struct Probe {
    char bytes[48];
};
typedef BlockCache<48> ProbeCache;  // Probe's block size

// Runs `f` on a thread of its own, whose caches start empty.
template <class F>
void onNewThread(F f) {
    std::thread(f).join();
}

TEST(BlockCache, FreedBlocksServeTheThreadsNextAllocationsUpToTheLimit) {
    onNewThread([] {
        void* a = Cache::take();
        void* b = Cache::take();
        EXPECT_EQ(Cache::cached(), 0u);
        Cache::give(a);
        Cache::give(b);
        EXPECT_EQ(Cache::cached(), 2u);
        EXPECT_EQ(Cache::take(), b);  // the last freed first
        EXPECT_EQ(Cache::take(), a);
        EXPECT_EQ(Cache::cached(), 0u);

        std::vector<void*> blocks(kBlockCacheLimit + 10);
        for (void*& p : blocks) p = Cache::take();
        for (void* p : blocks) Cache::give(p);
        EXPECT_EQ(Cache::cached(), kBlockCacheLimit);  // the rest went back at once
        Cache::give(a);
        Cache::give(b);
        EXPECT_EQ(Cache::cached(), kBlockCacheLimit);
    });
}

TEST(BlockCache, ABlockFreedOnAnotherThreadJoinsThatThreadsCache) {
    CachedAllocator<Probe> allocator;
    Probe* made = nullptr;
    onNewThread([&] { made = allocator.allocate(1); });
    onNewThread([&] {
        allocator.deallocate(made, 1);
        EXPECT_EQ(ProbeCache::cached(), 1u);
        EXPECT_EQ(allocator.allocate(1), made);
        allocator.deallocate(made, 1);
    });
    // Arrays are not cached.
    onNewThread([&] {
        Probe* several = allocator.allocate(3);
        allocator.deallocate(several, 3);
        EXPECT_EQ(ProbeCache::cached(), 0u);
    });
}

TEST(BlockCache, ASharedObjectsBlockReturnsWhenItsLastWeakPointerGoes) {
    onNewThread([] {
        const CachedAllocator<Probe> allocator;
        std::shared_ptr<Probe> first = std::allocate_shared<Probe>(allocator);
        const void* at = first.get();
        std::weak_ptr<Probe> watcher = first;
        first.reset();
        // The block holds the counts too: it stays while the weak pointer does.
        const std::shared_ptr<Probe> second = std::allocate_shared<Probe>(allocator);
        EXPECT_NE(second.get(), at);
        watcher.reset();
        const std::shared_ptr<Probe> third = std::allocate_shared<Probe>(allocator);
        EXPECT_EQ(third.get(), at);
    });
}

TEST(BlockCache, AThreadsEndHandsBackItsBlocksAndLaterFreesGoStraightBack) {
    struct Holder {
        void* block = nullptr;
        ~Holder() {
            if (block) Cache::give(block);
        }
    };
    g_watchedDeletes = 0;
    onNewThread([] {
        // Made before the cache's own end-of-thread object, so destroyed after it.
        static thread_local Holder early;
        early.block = Cache::take();
        void* kept = Cache::take();
        g_watched[0] = early.block;
        g_watched[1] = kept;
        Cache::give(kept);
        EXPECT_EQ(Cache::cached(), 1u);
    });
    EXPECT_EQ(g_watchedDeletes.load(), 2);  // the cached block, and the one dropped after the end
    g_watched[0] = nullptr;
    g_watched[1] = nullptr;
}

}  // namespace
