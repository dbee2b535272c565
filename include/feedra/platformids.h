#pragma once
// Ordering of quote platform ids for a host that tries them in turn.

#include <list>
#include <set>

namespace feedra {

// Returns every element of `ids` exactly once: `preferred` first (when it is
// in `ids`), then the ids of the same group as `preferred` in ascending order,
// then all others in ascending order. The groups are {20001, 20002, 20003}
// and {21001, 21002, 21003}; an id of no group shares a group with nothing.
// Safe to call from any thread.
std::list<int> reorderFtQuotePlatformIds(const std::set<int>& ids, int preferred);

}  // namespace feedra
