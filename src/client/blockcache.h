#pragma once
// A per-thread cache of freed memory blocks of one size, for the snapshots
// the mirror decoders make by the thousand per push.
//
// A push makes a new snapshot for every row and, on the same thread, drops
// about as many of the push before. The general allocator keeps only a few
// freed blocks of a size at hand per thread, so those allocations and frees
// mostly take its slow paths. Here a block freed on a thread serves that
// thread's next allocation of its size. Each thread keeps at most
// kBlockCacheLimit blocks of a size (a few hundred KiB of snapshots), hands
// any beyond that back at once, and hands back what it keeps when it ends.
// A thread only ever touches its own cache, so a block may be freed on any
// thread: a host that drops its snapshots on its own threads just fills
// those threads' caches up to the limit.

#include <cstddef>
#include <new>

namespace feedra {
namespace detail {

const size_t kBlockCacheLimit = 256;

template <size_t Size>
class BlockCache {
    static_assert(Size >= sizeof(void*) && Size % alignof(std::max_align_t) == 0, "a block holds a link and keeps operator new's alignment");

public:
    static void* take() {
        State& s = state();
        if (Link* block = s.head) {
            s.head = block->next;
            --s.count;
            return block;
        }
        return ::operator new(Size);
    }

    static void give(void* block) noexcept {
        State& s = state();
        if (s.closed || s.count >= kBlockCacheLimit) {
            ::operator delete(block);
            return;
        }
        if (!s.closerMade) {
            // The thread's first cached block: its end will empty the cache.
            static thread_local Closer closer;
            s.closerMade = true;
        }
        Link* link = static_cast<Link*>(block);
        link->next = s.head;
        s.head = link;
        ++s.count;
    }

    // The blocks the calling thread keeps.
    static size_t cached() { return state().count; }

private:
    struct Link {
        Link* next;
    };
    // Trivially destructible, so that it stays usable while the thread's
    // other thread-local objects are destroyed: a snapshot dropped then is
    // handed straight back.
    struct State {
        Link* head;
        size_t count;
        bool closerMade, closed;
    };
    struct Closer {
        ~Closer() {
            State& s = state();
            s.closed = true;
            while (Link* block = s.head) {
                s.head = block->next;
                ::operator delete(block);
            }
            s.count = 0;
        }
    };
    static State& state() {
        static thread_local State s;  // zero-initialised
        return s;
    }
};

// The allocator of allocate_shared for those snapshots: single objects come
// from the calling thread's block cache of their size (rounded up to the
// default alignment), anything else from operator new.
template <class T>
class CachedAllocator {
    static_assert(alignof(T) <= alignof(std::max_align_t), "operator new's alignment suffices");
    static const size_t kBlock = (sizeof(T) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                 alignof(std::max_align_t);

public:
    typedef T value_type;
    CachedAllocator() noexcept = default;
    template <class U>
    CachedAllocator(const CachedAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n == 1) return static_cast<T*>(BlockCache<kBlock>::take());
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n == 1)
            BlockCache<kBlock>::give(p);
        else
            ::operator delete(p);
    }

    template <class U>
    bool operator==(const CachedAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const CachedAllocator<U>&) const noexcept {
        return false;
    }
};

}  // namespace detail
}  // namespace feedra
