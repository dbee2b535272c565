#pragma once
// File records of the binary record files.
//
// A record file holds the records of one series back to back in a fixed
// layout per record type, with no count and no checksum: a reader derives
// the count from the file size and ignores a trailing partial record. Bar
// files of version 2 (the form every writer produces) start with the 8 bytes
// FE FF FF FF FF FF FF 7F (kBarFileMagic, little-endian); version-1 bar files
// (read only) have no header.
//
// Conventions of every file record:
//  * integers and floats little-endian (the layout of this platform, checked
//    at compile time), padding written as 0 and ignored when read;
//  * a scaled price is the int32 of price x factor rounded half away from
//    zero (scaledPrice); a NaN or a result outside int32 is stored as the
//    marker -2147483648. Reading divides by the same factor, and reads the
//    marker back as NaN, never as a price. The factor is 1000.0 or 10000.0,
//    chosen by the caller for bars and fixed at 1000.0 for snapshots;
//  * a time in seconds is the time in ms / 1000 (toward zero) in 32 bits;
//    a record whose time does not fit (from 2038-01-19 03:14:08 UTC on, or
//    before 1901-12-13) is not written. Reading multiplies by 1000;
//  * int64 counts (volumes, open interest) are stored as their low 32 bits
//    and read back sign-extended; amounts are stored as int64, truncated
//    toward zero (the marker -2^63 when out of range or NaN), and read back
//    as double (the marker as NaN).
//
// The structs PersistKLineData, PersistKLineDataV2, PersistFeedraAllData,
// PersistFeedraDepthData and PersistBuySellData are the file records
// themselves: a record is written as the struct's bytes. Their comparisons
// look at `time` only. PersistFinancialData holds an owned text and is
// converted to and from its 48-byte file record when written and read;
// dividend events are written from and read into the record's fields.
//
// The writers and readers are the records' writeToFile and readFromFile
// (feedra/bardata.h, feedra/snapshot.h): they take a stdio stream opened by
// the caller in binary mode and leave it open, take no lock and keep no
// state. Files of 2 GiB or more are outside the format: the bar and snapshot
// readers, which count by the file size, read nothing from them; the other
// readers read record by record until a short read.

#include <cstddef>
#include <string>

#include "utils/types.h"

namespace feedra {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "record files are written as the bytes of little-endian structs");

// The int64 0x7FFFFFFFFFFFFFFE that starts a version-2 bar file.
const int64 kBarFileMagic = 0x7FFFFFFFFFFFFFFELL;

// price x factor rounded half away from zero, as int32; -2147483648 for a
// NaN or a result outside the int32 range.
int32 scaledPrice(double price, double factor);

// Version-1 bar record, 56 bytes.
struct PersistKLineData {
    int32 time = 0;  // seconds
    int32 openPrice = 0;
    int32 highPrice = 0;
    int32 lowPrice = 0;
    int32 closePrice = 0;
    int32 valueD = 0;
    int32 volume = 0;  // low 32 bits
    int32 padding1 = 0;
    int64 amount = 0;
    int32 openInterest = 0;  // low 32 bits
    float adjustFactor = 0;
    float cumulativeAdjustFactor = 0;
    int32 padding2 = 0;

    bool operator==(const PersistKLineData& o) const { return time == o.time; }
    bool operator<(const PersistKLineData& o) const { return time < o.time; }
};

// Version-2 bar record, 64 bytes: bytes 0 to 51 as PersistKLineData, then
// lastClose and valueC.
struct PersistKLineDataV2 {
    int32 time = 0;  // seconds
    int32 openPrice = 0;
    int32 highPrice = 0;
    int32 lowPrice = 0;
    int32 closePrice = 0;
    int32 valueD = 0;
    int32 volume = 0;  // low 32 bits
    int32 padding1 = 0;
    int64 amount = 0;
    int32 openInterest = 0;  // low 32 bits
    float adjustFactor = 0;
    float cumulativeAdjustFactor = 0;
    int32 lastClose = 0;  // scaled price
    int32 valueC = 0;
    int32 padding2 = 0;

    // Compared with the time of a version-1 record.
    bool operator==(const PersistKLineData& o) const { return time == o.time; }
    bool operator<(const PersistKLineData& o) const { return time < o.time; }
};

// Five-level snapshot record, 144 bytes; prices scaled by 1000.0.
struct PersistFeedraAllData {
    int64 time = 0;  // ms
    int32 lastPrice = 0;
    int32 padding1 = 0;
    int64 amount = 0;
    int32 volume = 0;  // low 32 bits
    int32 openInterest = 0;
    int32 value4 = 0;  // scaled price
    int32 value5 = 0;  // low 32 bits
    float value7 = 0;  // value7 x 1000.0, rounded to float
    int32 openPrice = 0;
    int32 highPrice = 0;
    int32 valueB = 0;  // scaled price
    int32 lowPrice = 0;
    int32 lastClose = 0;
    int32 askPrices[5] = {};
    int32 askVolumes[5] = {};  // low 32 bits each
    int32 bidPrices[5] = {};
    int32 bidVolumes[5] = {};

    bool operator==(const PersistFeedraAllData& o) const { return time == o.time; }
    bool operator<(const PersistFeedraAllData& o) const { return time < o.time; }
};

// Ten-level snapshot record, 224 bytes; bytes 0 to 63 as PersistFeedraAllData
// except that value7 is stored unscaled.
struct PersistFeedraDepthData {
    int64 time = 0;  // ms
    int32 lastPrice = 0;
    int32 padding1 = 0;
    int64 amount = 0;
    int32 volume = 0;
    int32 openInterest = 0;
    int32 value4 = 0;
    int32 value5 = 0;
    float value7 = 0;  // value7 rounded to float, not scaled
    int32 openPrice = 0;
    int32 highPrice = 0;
    int32 valueB = 0;
    int32 lowPrice = 0;
    int32 lastClose = 0;
    int32 askPrices[10] = {};
    int32 askVolumes[10] = {};
    int32 bidPrices[10] = {};
    int32 bidVolumes[10] = {};

    bool operator==(const PersistFeedraDepthData& o) const { return time == o.time; }
    bool operator<(const PersistFeedraDepthData& o) const { return time < o.time; }
};

// Buy/sell record, 24 bytes.
struct PersistBuySellData {
    int32 time = 0;  // seconds
    int32 padding1 = 0;
    int64 value0 = 0;
    int64 value1 = 0;

    bool operator==(const PersistBuySellData& o) const { return time == o.time; }
    bool operator<(const PersistBuySellData& o) const { return time < o.time; }
};

// Financial value in memory. Its 48-byte file record: time (s), valueT,
// valueN, valueD (int32 each), 16 bytes holding the first 15 bytes of the
// text NUL-filled, the number of text bytes kept (uint64, 0 to 15) and the
// capacity 15 (uint64). A record whose length exceeds 15 is read with an
// empty text.
struct PersistFinancialData {
    int32 time = 0;  // seconds
    int32 valueT = 0;
    int32 valueN = 0;
    int32 valueD = 0;  // the double truncated toward zero
    std::string text;

    bool operator==(const PersistFinancialData& o) const { return time == o.time; }
    bool operator<(const PersistFinancialData& o) const { return time < o.time; }
};

// Sizes of the file records.
const size_t kFinancialFileRecordSize = 48;
const size_t kDividFileRecordSize = 96;

static_assert(sizeof(PersistKLineData) == 56 && offsetof(PersistKLineData, amount) == 32 &&
                  offsetof(PersistKLineData, cumulativeAdjustFactor) == 48,
              "PersistKLineData layout");
static_assert(sizeof(PersistKLineDataV2) == 64 && offsetof(PersistKLineDataV2, lastClose) == 52 &&
                  offsetof(PersistKLineDataV2, valueC) == 56,
              "PersistKLineDataV2 layout");
static_assert(sizeof(PersistFeedraAllData) == 144 && offsetof(PersistFeedraAllData, amount) == 16 &&
                  offsetof(PersistFeedraAllData, value7) == 40 &&
                  offsetof(PersistFeedraAllData, askPrices) == 64 &&
                  offsetof(PersistFeedraAllData, bidVolumes) == 124,
              "PersistFeedraAllData layout");
static_assert(sizeof(PersistFeedraDepthData) == 224 &&
                  offsetof(PersistFeedraDepthData, askPrices) == 64 &&
                  offsetof(PersistFeedraDepthData, bidVolumes) == 184,
              "PersistFeedraDepthData layout");
static_assert(sizeof(PersistBuySellData) == 24 && offsetof(PersistBuySellData, value0) == 8,
              "PersistBuySellData layout");

}  // namespace feedra
