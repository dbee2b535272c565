#pragma once
// Shared records made many to a block: the records of one conversion are
// carved from 4 KiB blocks of memory instead of taking one heap allocation
// each. Every record keeps its own control block (its own use and weak
// counts, so it lives and dies like any shared record); a block goes back to
// the heap when the last record carved from it is released, on whichever
// thread that happens. A record held long keeps its block (a few dozen
// records' worth) alive; blocks are small so that this stays cheap.

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>

namespace feedra {
namespace series {

namespace arena {

// A block of storage; the records follow the header.
struct Block {
    // Records not yet released, plus kHeld while the arena still carves from
    // the block (so that no release can empty it before the arena lets go).
    std::atomic<size_t> live;
    size_t carved = 0;  // records carved, counted by the arena's thread only
    char* next;
    char* end;
};

constexpr size_t kHeld = size_t(1) << 40;
constexpr size_t kBlockBytes = 4 * 1024;

// Gives the block up on the arena's side: the records not yet released keep
// it, and the last of them frees it.
inline void letGo(Block* block) {
    if (block->live.fetch_sub(kHeld - block->carved, std::memory_order_acq_rel) ==
        kHeld - block->carved)
        ::operator delete(block);
}

template <typename T>
struct Allocator {
    typedef T value_type;
    Block* block;

    explicit Allocator(Block* b) : block(b) {}
    template <typename U>
    Allocator(const Allocator<U>& other) : block(other.block) {}

    T* allocate(size_t n) {
        const size_t bytes = (n * sizeof(T) + alignof(std::max_align_t) - 1) &
                             ~(alignof(std::max_align_t) - 1);
        // Cannot happen: the arena makes room for a record and the largest
        // control block before each allocation.
        if (static_cast<size_t>(block->end - block->next) < bytes) throw std::bad_alloc();
        T* p = reinterpret_cast<T*>(block->next);
        block->next += bytes;
        ++block->carved;
        return p;
    }
    void deallocate(T*, size_t) {
        if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1) ::operator delete(block);
    }
    template <typename U>
    bool operator==(const Allocator<U>& other) const { return block == other.block; }
    template <typename U>
    bool operator!=(const Allocator<U>& other) const { return block != other.block; }
};

}  // namespace arena

// Makes records of type T (default constructed), used by one thread at a
// time; the records outlive the arena.
template <typename T>
class RecordArena {
public:
    RecordArena() = default;
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;
    ~RecordArena() {
        if (m_block) arena::letGo(m_block);
    }

    std::shared_ptr<T> make() {
        if (!m_block || static_cast<size_t>(m_block->end - m_block->next) < kSlotBytes) renew();
        return std::allocate_shared<T>(arena::Allocator<T>(m_block));
    }

private:
    // Room for one record with its control block, which holds the record,
    // two counts, its table pointer and the allocator.
    static constexpr size_t kSlotBytes = sizeof(T) + 128;
    static constexpr size_t kHeaderBytes =
        (sizeof(arena::Block) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    static_assert(kHeaderBytes + kSlotBytes <= arena::kBlockBytes, "records too large for a block");

    void renew() {
        char* raw = static_cast<char*>(::operator new(arena::kBlockBytes));
        arena::Block* block = new (raw) arena::Block;
        block->live.store(arena::kHeld, std::memory_order_relaxed);
        block->next = raw + kHeaderBytes;
        block->end = raw + arena::kBlockBytes;
        if (m_block) arena::letGo(m_block);
        m_block = block;
    }

    arena::Block* m_block = nullptr;
};

}  // namespace series
}  // namespace feedra
