#pragma once
// One cell of a column table: a number, or the values of the price levels.

#include <vector>

#include "utils/types.h"

namespace feedra {

class FeedraField {
public:
    double value = 0.0;
    // Null for a scalar cell; for a level cell, the level values. Owned.
    std::vector<double>* levels = nullptr;

    FeedraField() = default;
    FeedraField(const double& v) : value(v) {}
    FeedraField(const std::vector<double>& l) : levels(new std::vector<double>(l)) {}
    FeedraField(const FeedraField& o)
        : value(o.value), levels(o.levels ? new std::vector<double>(*o.levels) : nullptr) {}
    // Takes the source's levels; the source is left a scalar cell.
    FeedraField(FeedraField&& o) noexcept : value(o.value), levels(o.levels) { o.levels = nullptr; }
    ~FeedraField() { delete levels; }

    // Sets value; levels unchanged.
    FeedraField& operator=(const double& v) { value = v; return *this; }
    // Deep copy; self-assignment changes nothing.
    FeedraField& operator=(const FeedraField& o);
    // Frees its own levels and takes the source's; the source is left a scalar cell.
    FeedraField& operator=(FeedraField&& o) noexcept;
    // A cell without levels takes a copy; otherwise its vector takes the contents.
    FeedraField& operator=(const std::vector<double>& l);
    // Read exactly five values from the pointer and make them the first five levels.
    FeedraField& operator=(const int32* p) { return assignFive(p); }
    FeedraField& operator=(const double* p) { return assignFive(p); }
    FeedraField& operator=(const int64* p) { return assignFive(p); }

private:
    template <typename T>
    FeedraField& assignFive(const T* p) {
        if (!levels) levels = new std::vector<double>(5);
        else if (levels->size() < 5) levels->resize(5);
        for (int i = 0; i < 5; ++i) (*levels)[i] = static_cast<double>(p[i]);
        return *this;
    }
};

}  // namespace feedra
