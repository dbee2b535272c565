#pragma once
// Snapshot records: the quote of one instrument at one moment.
//
// FeedraAllData carries five price levels a side and is the record the
// whole-market client hands to its subscribers; FeedraDepthData carries ten.
// The Ex and Ex1 variants add trailing storage that nothing in the library
// reads, encodes or compares; they share every virtual operation of their
// base record and are counted once, under their base record's statistics id.
// FeedraInfo and FeedraDepthInfo are plain integer snapshots of the same two
// shapes with an equality test.
//
// A snapshot is built once and then only read; records are not synchronised
// and may be read by several threads once complete.

#include <memory>

#include "feedra/feedrabase.h"
#include "feedra/snapshotfields.h"
#include "utils/types.h"

namespace feedra {

// File records of the binary record files (feedra/recordfile.h).
struct PersistFeedraAllData;
struct PersistFeedraDepthData;

// Record type codes 3000 and 4010; statistics id 101. Fields and BSON keys:
// FEEDRA_ALL_DATA_FIELDS in feedra/snapshotfields.h.
struct FeedraAllData : FeedraBase {
    FEEDRA_ALL_DATA_FIELDS(FEEDRA_DECLARE_FIELD, FEEDRA_DECLARE_LEVELS, FEEDRA_DECLARE_LOCAL)

    // Every field 0; counted.
    FeedraAllData();
    // Copies every field, the extra and tail fields included; counted.
    FeedraAllData(const FeedraAllData& other);
    // Copies every field, the extra and tail fields included.
    // From a file record: prices and value7 divided by the factor, volumes
    // widened from 32 bits, adjustedTime = adjustedDayTime(time), every other
    // field 0; counted.
    FeedraAllData(const PersistFeedraAllData& record, double priceFactor);
    FeedraAllData& operator=(const FeedraAllData& other) = default;
    ~FeedraAllData() override;

    // True when `other` is a FeedraAllData (or a variant) that differs from
    // this one in time or in a compared field (see the rules of the field
    // list); false for an empty pointer or a record of another type.
    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
    // The traded volume.
    int64 getVol() override;
    // Column table of the snapshots among `records` (feedra/uismdata.h).
    void toUISMData(const TSMRequest& request, UISMData& out,
                    const std::vector<std::shared_ptr<FeedraBase>>& records) override;
    // Writes this record alone as one 144-byte file record (factor 1000.0);
    // `records` and the factor are not used. Returns 1 when written whole,
    // 0 otherwise, -1 for a null stream.
    int writeToFile(FILE* file, const FeedraBaseSet& records, double priceFactor) override;
    // Reads 144-byte records from the stream's start, factor 1000.0 whatever
    // the argument; a trailing partial record is ignored.
    void readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                      double priceFactor) override;

    PersistFeedraAllData toPersistFeedraAllData(double priceFactor) const;
};

struct FeedraAllDataEx : FeedraAllData {
    int64 extraValues[23] = {};
    int32 extraInt1 = 0;
    int32 extraInt2 = 0;
    int32 extraInt3 = 0;
};

struct FeedraAllDataEx1 : FeedraAllData {
    int64 extraValues[25] = {};
    int32 extraInt1 = 0;
    int32 extraInt2 = 0;
    int64 extraValue1 = 0;
    int64 extraValue2 = 0;
    int64 extraValue3 = 0;
};

// Record type code 1010; statistics id 102. Fields and BSON keys:
// FEEDRA_DEPTH_DATA_FIELDS in feedra/snapshotfields.h.
struct FeedraDepthData : FeedraBase {
    FEEDRA_DEPTH_DATA_FIELDS(FEEDRA_DECLARE_FIELD, FEEDRA_DECLARE_LEVELS, FEEDRA_DECLARE_LOCAL)

    // Every field 0; counted.
    FeedraDepthData();
    // Copies every field, the tail fields included; counted.
    FeedraDepthData(const FeedraDepthData& other);
    // From a file record (factor 1000.0, value7 unscaled), every other field
    // 0; counted.
    explicit FeedraDepthData(const PersistFeedraDepthData& record);
    FeedraDepthData& operator=(const FeedraDepthData& other) = default;
    ~FeedraDepthData() override;

    // As FeedraAllData::notEqual; levels 6 to 10 are not compared.
    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
    // The traded volume.
    int64 getVol() override;
    // Column table of the snapshots among `records`; level cells hold the
    // first five of the ten levels.
    void toUISMData(const TSMRequest& request, UISMData& out,
                    const std::vector<std::shared_ptr<FeedraBase>>& records) override;
    // Writes this record alone as one 224-byte file record. Returns 1 when
    // written whole, 0 otherwise, -1 for a null stream.
    int writeToFile(FILE* file, const FeedraBaseSet& records, double priceFactor) override;
    // Reads 224-byte records from the stream's start.
    void readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                      double priceFactor) override;

    PersistFeedraDepthData toPersistFeedraDepthData() const;
};

struct FeedraDepthDataEx : FeedraDepthData {
    int64 extraValues[24] = {};
    int32 extraInt1 = 0;
    int32 extraInt2 = 0;
    int32 extraInt3 = 0;
};

struct FeedraDepthDataEx1 : FeedraDepthData {
    int64 extraValues[28] = {};
    int32 extraInt1 = 0;
    int32 extraInt2 = 0;
    int64 extraValue1 = 0;
    int64 extraValue2 = 0;
    int64 extraValue3 = 0;
};

// A five-level integer snapshot; statistics id 104. The library only stores,
// copies and compares its fields. Every field 0 by default.
struct FeedraInfo {
    char header[12] = {};
    int64 values[6] = {};
    int64 spare1 = 0;
    int64 values2[4] = {};
    int64 spare2 = 0;
    int64 levelArrays[4][5] = {};
    int64 tailValues[11] = {};

    FeedraInfo();
    // Copies every field; counted like the default constructor.
    FeedraInfo(const FeedraInfo& other);
    FeedraInfo& operator=(const FeedraInfo& other) = default;
    ~FeedraInfo();

    // Compares values[0..4], values2[1] and every entry of levelArrays; the
    // other fields are not compared.
    bool operator==(const FeedraInfo& other) const;
};

// A ten-level integer snapshot; statistics id 105. Every field 0 by default.
struct FeedraDepthInfo {
    char head[8] = {};
    int32 values[10] = {};
    int64 spare0 = 0;
    int64 spare1 = 0;
    int32 levelArrays[4][10] = {};
    int64 tail = 0;

    FeedraDepthInfo();
    // Copies every field; counted like the default constructor.
    FeedraDepthInfo(const FeedraDepthInfo& other);
    FeedraDepthInfo& operator=(const FeedraDepthInfo& other) = default;
    ~FeedraDepthInfo();

    // Compares values[1..5], values[9] and every entry of levelArrays; the
    // other fields are not compared.
    bool operator==(const FeedraDepthInfo& other) const;
};

}  // namespace feedra
