// The column cell: its constructors and assignment rules, and ownership of
// its levels (ASan catches a double free or a leak).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "feedra/feedrafield.h"

using feedra::FeedraField;
using Levels = std::vector<double>;

namespace {
// Null levels and an empty vector both come back as an empty list, so a test that must tell them
// apart compares the pointer `levels` itself.
Levels levelsOf(const FeedraField& f) { return f.levels ? *f.levels : Levels{}; }
}  // namespace

TEST(FeedraField, ConstructorsAndCopiesAreDeep) {
    FeedraField scalar(2.5);
    EXPECT_EQ(scalar.value, 2.5);
    EXPECT_EQ(scalar.levels, nullptr);

    FeedraField level(Levels{1, 2});
    EXPECT_EQ(level.value, 0.0);
    EXPECT_EQ(levelsOf(level), (Levels{1, 2}));

    FeedraField copy(level);
    // Different pointers are only half of a deep copy, so the write through `copy` is followed by
    // a look at the source's values.
    ASSERT_NE(copy.levels, level.levels);
    (*copy.levels)[0] = 9;
    EXPECT_EQ(levelsOf(level), (Levels{1, 2}));

    FeedraField fromScalar(scalar);
    EXPECT_EQ(fromScalar.levels, nullptr);
}

TEST(FeedraField, AssignmentRules) {
    // Five elements, because assigning a bare pointer passes no length and the cell takes a fixed
    // five.
    const int32 ints[5] = {1, 2, 3, 4, 5};
    const int64 longs[5] = {10, 20, 30, 40, 50};
    const double doubles[6] = {0.5, 1.5, 2.5, 3.5, 4.5, 99};  // the sixth is never read
    struct Case {
        const char* what;
        FeedraField start;
        // A lambda without captures converts to this plain function pointer, so the source arrays
        // have to come in as arguments.
        void (*assign)(FeedraField&, const int32*, const int64*, const double*);
        double value;
        Levels levels;
    };
    Case cases[] = {
        {"double keeps levels", FeedraField(Levels{7}),
         [](FeedraField& f, const int32*, const int64*, const double*) { f = 3.0; }, 3.0, {7}},
        {"vector into a scalar cell copies it", FeedraField(4.0),
         [](FeedraField& f, const int32*, const int64*, const double*) { f = Levels{1, 2, 3}; }, 4.0,
         {1, 2, 3}},
        {"vector into a level cell takes its length", FeedraField(Levels{9, 9, 9, 9, 9, 9}),
         [](FeedraField& f, const int32*, const int64*, const double*) { f = Levels{1, 2}; }, 0.0, {1, 2}},
        {"int32 pointer into a scalar cell gives five levels", FeedraField(4.0),
         [](FeedraField& f, const int32* i, const int64*, const double*) { f = i; }, 4.0, {1, 2, 3, 4, 5}},
        {"int64 pointer into a short level cell grows it to five", FeedraField(Levels{8, 8}),
         [](FeedraField& f, const int32*, const int64* l, const double*) { f = l; }, 0.0,
         {10, 20, 30, 40, 50}},
        {"double pointer into a long level cell replaces the first five", FeedraField(Levels{8, 8, 8, 8, 8, 8, 8}),
         [](FeedraField& f, const int32*, const int64*, const double* d) { f = d; }, 0.0,
         {0.5, 1.5, 2.5, 3.5, 4.5, 8, 8}},
        {"cell into a level cell replaces levels with a copy", FeedraField(Levels{1}),
         [](FeedraField& f, const int32*, const int64*, const double*) { f = FeedraField(Levels{5, 6}); },
         0.0, {5, 6}},
        {"scalar cell into a level cell drops the levels", FeedraField(Levels{1}),
         [](FeedraField& f, const int32*, const int64*, const double*) {
             // The named `s` makes this a copy from an lvalue; the row above assigns a temporary.
             FeedraField s(6.0);
             f = s;
         },
         6.0, {}},
    };
    // The reference is not const because `start` is changed in place and then compared.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.assign(c.start, ints, longs, doubles);
        EXPECT_EQ(c.start.value, c.value);
        EXPECT_EQ(levelsOf(c.start), c.levels);
    }
    // The last case left no levels at all, not an empty vector.
    EXPECT_EQ(cases[7].start.levels, nullptr);
}

TEST(FeedraField, SelfAssignmentAndMoves) {
    FeedraField f(Levels{1, 2});
    f.value = 3;
    // Source and target are one object here: an assignment that released its levels before copying
    // would lose 1 and 2.
    const FeedraField& same = f;
    f = same;
    EXPECT_EQ(f.value, 3);
    EXPECT_EQ(levelsOf(f), (Levels{1, 2}));

    FeedraField moved(std::move(f));
    EXPECT_EQ(levelsOf(moved), (Levels{1, 2}));
    // Levels have one owner, so a move has to leave the source with null, or both cells would free
    // them.
    EXPECT_EQ(f.levels, nullptr);

    FeedraField target(Levels{9});
    // `target` has levels of its own, {9}, which the move must release as well as take over {1,
    // 2}.
    target = std::move(moved);
    EXPECT_EQ(levelsOf(target), (Levels{1, 2}));
    EXPECT_EQ(moved.levels, nullptr);

    std::vector<FeedraField> column(3, FeedraField(Levels{4}));
    // Growing from 3 to 100 cells relocates the first three and default-constructs the rest, which
    // have no levels.
    column.resize(100);  // reallocation keeps every cell's own levels
    EXPECT_EQ(levelsOf(column[2]), (Levels{4}));
    EXPECT_EQ(column[50].levels, nullptr);
}
