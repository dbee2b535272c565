#pragma once
// Field lists of the ranking records (see feedra/fieldlist.h for the form of
// an entry). The lists of FutureHolderRank, SgtHgtOwnSharesRank and
// LongHuBang follow the base's `time` (BSON key "G"); FutureHolderItem is a
// plain structure with no base and no time, its keys are those of a list item.

#include "utils/types.h"

// FutureHolderItem: one holder of a futures contract ranking.
#define FEEDRA_FUTUREHOLDERITEM_FIELDS(X)                                      \
    X(std::string, value4, "4", {})                                            \
    X(int64, value5, "5", 0)                                                   \
    X(int64, value6, "6", 0)

// FutureHolderRank: three rankings; in BSON arrays of item documents.
#define FEEDRA_FUTUREHOLDERRANK_FIELDS(X)                                      \
    X(std::vector<FutureHolderItem>, value1, "1", {})                          \
    X(std::vector<FutureHolderItem>, value2, "2", {})                          \
    X(std::vector<FutureHolderItem>, value3, "3", {})

// SgtHgtOwnSharesRank: whole SgtHgtOwnSharesDetail records as items; an
// item's own time is not carried by the BSON form.
#define FEEDRA_SGTHGTOWNSHARESRANK_FIELDS(X)                                   \
    X(std::vector<SgtHgtOwnSharesDetail>, valueA, "a", {})

// LongHuBang: 68 texts, each named after its key. First value0 to value7,
// then two tables of five rows by six columns, B then S: the key is the
// letter, the row (1 to 5) and the column (0 to 5), e.g. "B10".."B15",
// "B20", ..., "S55".
#define FEEDRA_LONGHUBANG_HEAD_FIELDS(X)                                       \
    X(std::string, value0, "0", {})                                            \
    X(std::string, value1, "1", {})                                            \
    X(std::string, value2, "2", {})                                            \
    X(std::string, value3, "3", {})                                            \
    X(std::string, value4, "4", {})                                            \
    X(std::string, value5, "5", {})                                            \
    X(std::string, value6, "6", {})                                            \
    X(std::string, value7, "7", {})

#define FEEDRA_LONGHUBANG_ROW(X, side, row)                                    \
    X(std::string, value##side##row##0, #side #row "0", {})                    \
    X(std::string, value##side##row##1, #side #row "1", {})                    \
    X(std::string, value##side##row##2, #side #row "2", {})                    \
    X(std::string, value##side##row##3, #side #row "3", {})                    \
    X(std::string, value##side##row##4, #side #row "4", {})                    \
    X(std::string, value##side##row##5, #side #row "5", {})

#define FEEDRA_LONGHUBANG_SIDE(X, side)                                        \
    FEEDRA_LONGHUBANG_ROW(X, side, 1)                                          \
    FEEDRA_LONGHUBANG_ROW(X, side, 2)                                          \
    FEEDRA_LONGHUBANG_ROW(X, side, 3)                                          \
    FEEDRA_LONGHUBANG_ROW(X, side, 4)                                          \
    FEEDRA_LONGHUBANG_ROW(X, side, 5)

#define FEEDRA_LONGHUBANG_TABLE_FIELDS(X)                                      \
    FEEDRA_LONGHUBANG_SIDE(X, B)                                               \
    FEEDRA_LONGHUBANG_SIDE(X, S)

#define FEEDRA_LONGHUBANG_FIELDS(X)                                            \
    FEEDRA_LONGHUBANG_HEAD_FIELDS(X)                                           \
    FEEDRA_LONGHUBANG_TABLE_FIELDS(X)
