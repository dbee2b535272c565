#include "feedra/platformids.h"

#include <vector>

namespace feedra {

namespace {

struct PlatformGroups {
    std::set<int> first{20001, 20002, 20003};
    std::set<int> second{21001, 21002, 21003};
};

// Built on first use; a function-local static is initialised under the
// runtime's lock exactly once, then only read.
const PlatformGroups& platformGroups() {
    static const PlatformGroups groups;
    return groups;
}

}  // namespace

std::list<int> reorderFtQuotePlatformIds(const std::set<int>& ids, int preferred) {
    const PlatformGroups& groups = platformGroups();
    const bool preferredFirst = groups.first.count(preferred) != 0;
    const bool preferredSecond = groups.second.count(preferred) != 0;
    std::list<int> head, group, rest;
    for (int id : ids) {
        if (id == preferred)
            head.push_back(id);
        else if ((preferredSecond && groups.second.count(id)) || (preferredFirst && groups.first.count(id)))
            group.push_back(id);
        else
            rest.push_back(id);
    }
    head.splice(head.end(), group);
    head.splice(head.end(), rest);
    return head;
}

}  // namespace feedra
