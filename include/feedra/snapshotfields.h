#pragma once
// The field lists of the snapshot records, named once. The record structs,
// their change detection, the BSON codec, the record files and the column
// tables all expand these lists, so a field is added or renamed here only.
//
// Each list is an X-macro taking three macros, applied in the record's
// member order (which is also its memory order after FeedraBase::time; the
// time itself lives in FeedraBase and has the BSON key "G"):
//
//   FIELD(type, name, key, rule)              a scalar with BSON key `key`
//   LEVELS(type, name, count, key, rule, n)   an array of `count` price levels,
//                                             level 1 first; `n` levels take
//                                             part in change detection
//   LOCAL(type, name)                         kept in memory only: no BSON key,
//                                             never compared, zeroed by the
//                                             default constructor and copied
//
// `rule` is the change-detection rule of notEqual:
//   NEAR      doubles, equal when |a - b| <= 1e-5 (a NaN is a difference)
//   ASDOUBLE  an int32 widened to double, then as NEAR
//   EXACT     compared exactly
//   IGNORED   not compared
//
// The extra and tail fields are 8 bytes of storage each that the library only
// zeroes and copies; they are int64 here.

// feedra::FeedraAllData: five levels a side.
#define FEEDRA_ALL_DATA_FIELDS(FIELD, LEVELS, LOCAL)      \
    FIELD(double, lastPrice, "0", NEAR)                   \
    FIELD(double, openPrice, "8", NEAR)                   \
    FIELD(double, highPrice, "9", NEAR)                   \
    FIELD(double, lowPrice, "a", NEAR)                    \
    FIELD(double, lastClose, "c", NEAR)                   \
    FIELD(double, amount, "2", NEAR)                      \
    FIELD(int64, volume, "1", EXACT)                      \
    FIELD(int64, valueV, "v", IGNORED)                    \
    FIELD(int64, valueP, "p", IGNORED)                    \
    FIELD(int32, valueH, "h", IGNORED)                    \
    FIELD(int32, openInterest, "3", ASDOUBLE)             \
    FIELD(int64, value5, "5", EXACT)                      \
    FIELD(double, value4, "4", NEAR)                      \
    FIELD(double, valueB, "b", NEAR)                      \
    FIELD(double, value7, "7", NEAR)                      \
    LEVELS(double, askPrices, 5, "f", NEAR, 5)            \
    LEVELS(double, bidPrices, 5, "d", NEAR, 5)            \
    LEVELS(int64, askVolumes, 5, "g", EXACT, 5)           \
    LEVELS(int64, bidVolumes, 5, "e", EXACT, 5)           \
    LOCAL(int64, extra1)                                  \
    LOCAL(int64, extra2)                                  \
    LOCAL(int64, extra3)                                  \
    FIELD(double, valueJ, "j", IGNORED)                   \
    FIELD(double, valueL, "l", IGNORED)                   \
    FIELD(int64, valueK, "k", IGNORED)                    \
    FIELD(double, valueM, "m", IGNORED)                   \
    LOCAL(int64, adjustedTime)                            \
    FIELD(double, valueQ, "q", IGNORED)                   \
    LOCAL(int64, extraTail1)                              \
    LOCAL(int64, extraTail2)                              \
    LOCAL(int64, extraTail3)                              \
    LOCAL(int64, extraTail4)                              \
    LOCAL(int64, extraTail5)                              \
    LOCAL(int64, extraTail6)

// feedra::FeedraDepthData: ten levels a side; only levels 1 to 5 take part in
// change detection. value5 is int32 here (int64 in FeedraAllData).
#define FEEDRA_DEPTH_DATA_FIELDS(FIELD, LEVELS, LOCAL)    \
    FIELD(double, lastPrice, "0", NEAR)                   \
    FIELD(double, openPrice, "8", NEAR)                   \
    FIELD(double, highPrice, "9", NEAR)                   \
    FIELD(double, lowPrice, "a", NEAR)                    \
    FIELD(double, amount, "2", NEAR)                      \
    FIELD(int64, volume, "1", EXACT)                      \
    FIELD(int64, valueV, "v", IGNORED)                    \
    FIELD(int64, valueP, "p", IGNORED)                    \
    FIELD(int32, openInterest, "3", ASDOUBLE)             \
    FIELD(int32, valueH, "h", IGNORED)                    \
    FIELD(int32, value5, "5", ASDOUBLE)                   \
    FIELD(double, lastClose, "c", NEAR)                   \
    FIELD(double, value4, "4", NEAR)                      \
    FIELD(double, valueB, "b", NEAR)                      \
    FIELD(double, value7, "7", NEAR)                      \
    LEVELS(double, askPrices, 10, "f", NEAR, 5)           \
    LEVELS(int64, askVolumes, 10, "g", EXACT, 5)          \
    LEVELS(double, bidPrices, 10, "d", NEAR, 5)           \
    LEVELS(int64, bidVolumes, 10, "e", EXACT, 5)          \
    FIELD(double, valueJ, "j", IGNORED)                   \
    FIELD(double, valueL, "l", IGNORED)                   \
    FIELD(int64, valueK, "k", IGNORED)                    \
    FIELD(double, valueM, "m", IGNORED)                   \
    FIELD(double, valueQ, "q", IGNORED)                   \
    LOCAL(int64, extraTail1)                              \
    LOCAL(int64, extraTail2)                              \
    LOCAL(int64, extraTail3)                              \
    LOCAL(int64, extraTail4)                              \
    LOCAL(int64, extraTail5)                              \
    LOCAL(int64, extraTail6)

// Expands to nothing: for the parts of a list a user does not need.
#define FEEDRA_FIELD_SKIP(...)

// Member declarations, every member zero by default.
#define FEEDRA_DECLARE_FIELD(type, name, key, rule) type name = 0;
#define FEEDRA_DECLARE_LEVELS(type, name, count, key, rule, n) type name[count] = {};
#define FEEDRA_DECLARE_LOCAL(type, name) type name = 0;
