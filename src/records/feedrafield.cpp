/*
 * Assignments of a field made of a value and an optional heap list of levels that it owns: a copy
 * clones the list, a move takes it, and assigning a vector leaves the value alone.
 */
#include "feedra/feedrafield.h"

namespace feedra {

FeedraField& FeedraField::operator=(const FeedraField& o) {
    if (this == &o) return *this;
    value = o.value;
    // Allocated before the delete, so that a throwing new leaves the old list in place.
    std::vector<double>* copy = o.levels ? new std::vector<double>(*o.levels) : nullptr;
    delete levels;
    levels = copy;
    return *this;
}

FeedraField& FeedraField::operator=(FeedraField&& o) noexcept {
    if (this == &o) return *this;
    value = o.value;
    delete levels;
    levels = o.levels;
    o.levels = nullptr;
    return *this;
}

FeedraField& FeedraField::operator=(const std::vector<double>& l) {
    if (!levels) levels = new std::vector<double>(l);
    else *levels = l;
    return *this;
}

}  // namespace feedra
