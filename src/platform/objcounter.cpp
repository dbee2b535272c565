/*
 * Keeps two running totals per id, additions and releases, and derives the live count as their
 * difference. Counting threads share the slot map under a reader lock and take the exclusive lock
 * only to enter a new id; the totals themselves are atomics changed outside the lock.
 */
#include "utils/objcounter.h"

#include <atomic>
#include <mutex>

namespace utils {

struct ObjCounter::Slot {
    std::atomic<int64> added{0};
    std::atomic<int64> released{0};
};

// Defined here, where Slot is a complete type, because destroying the map's unique_ptrs needs its
// definition.
ObjCounter::ObjCounter() = default;
ObjCounter::~ObjCounter() = default;

ObjCounter::Slot& ObjCounter::slot(int id) {
    {
        std::shared_lock<std::shared_mutex> lock(m_mtx);
        auto it = m_slots.find(id);
        if (it != m_slots.end()) return *it->second;
    }
    // Another thread may have entered the id between the two locks, so the entry is looked up
    // again and filled only when still null. The reference outlives the lock because the Slot
    // lives on the heap and no method here erases one.
    std::unique_lock<std::shared_mutex> lock(m_mtx);
    std::unique_ptr<Slot>& s = m_slots[id];
    if (!s) s.reset(new Slot());
    return *s;
}

// Unlike slot(), enters nothing, so asking about an unknown id leaves the map as it is and reads
// as 0.
const ObjCounter::Slot* ObjCounter::find(int id) const {
    std::shared_lock<std::shared_mutex> lock(m_mtx);
    auto it = m_slots.find(id);
    return it == m_slots.end() ? nullptr : it->second.get();
}

void ObjCounter::addRef(int id) { slot(id).added.fetch_add(1, std::memory_order_relaxed); }

void ObjCounter::decRef(int id) { slot(id).released.fetch_add(1, std::memory_order_relaxed); }

// The two loads are not one snapshot: while other threads count, the difference may mix moments.
int64 ObjCounter::count(int id) const {
    const Slot* s = find(id);
    return s ? s->added.load() - s->released.load() : 0;
}

int64 ObjCounter::added(int id) const {
    const Slot* s = find(id);
    return s ? s->added.load() : 0;
}

int64 ObjCounter::released(int id) const {
    const Slot* s = find(id);
    return s ? s->released.load() : 0;
}

std::map<int, int64> ObjCounter::counts() const {
    std::map<int, int64> out;
    std::shared_lock<std::shared_mutex> lock(m_mtx);
    for (const auto& kv : m_slots) out[kv.first] = kv.second->added.load() - kv.second->released.load();
    return out;
}

}  // namespace utils
