#pragma once
// Live-object counting by numeric id (the instrument classes count themselves
// this way). The library only counts; hosts and tests read the counts.

#include <map>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

#include "utils/singleton.h"
#include "utils/types.h"

namespace utils {

// Counts per id: how many objects were made (addRef) and destroyed (decRef).
// Counting changes atomics in place; an id is entered on its first use (under
// an exclusive lock, once), so every call is safe from any thread. The
// process-wide counter is CSingletonT<ObjCounter>::instance().
class ObjCounter {
public:
    ObjCounter();
    ~ObjCounter();
    ObjCounter(const ObjCounter&) = delete;
    ObjCounter& operator=(const ObjCounter&) = delete;

    void addRef(int id);
    void decRef(int id);

    // Live objects of `id`: addRef calls minus decRef calls (0 for an unknown id).
    int64 count(int id) const;
    // addRef and decRef calls of `id` so far.
    int64 added(int id) const;
    int64 released(int id) const;
    // id -> live count, for every id seen.
    std::map<int, int64> counts() const;

private:
    struct Slot;
    Slot& slot(int id);
    const Slot* find(int id) const;

    mutable std::shared_mutex m_mtx;
    std::unordered_map<int, std::unique_ptr<Slot>> m_slots;  // entries are never removed
};

// A base that counts the objects of T under `id` in the process-wide counter:
// the default and the copy constructor (moves copy) call addRef(id), the
// destructor decRef(id); copy assignment changes nothing. It holds no data.
template <typename T, int id>
class ObjCounterHelper {
public:
    ObjCounterHelper() { CSingletonT<ObjCounter>::instance().addRef(id); }
    ObjCounterHelper(const ObjCounterHelper&) { CSingletonT<ObjCounter>::instance().addRef(id); }
    ObjCounterHelper& operator=(const ObjCounterHelper&) { return *this; }
    ~ObjCounterHelper() { CSingletonT<ObjCounter>::instance().decRef(id); }

    static constexpr int counterId = id;
};

}  // namespace utils
