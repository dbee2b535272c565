#pragma once
// Bars, dividend events, per-price volume profiles, buy/sell totals and the
// small auxiliary records that the host fills and reads through the codec.
//
// The fields of each record are listed once, in feedra/bardatafields.h, and
// the members are generated from those lists (each with its default).
// Records are values: built, filled, then shared read-only; none of them is
// synchronised. Copies copy every field, lists and texts by value. Only the
// records that say so below have moves; the others copy when moved.
//
// notEqual (change detection) of the records that override it: the other
// record must be of the same type, else the answer is false (also for an
// empty pointer); then `time` is compared exactly, and the record's own
// fields as its comment says, doubles within 1e-5 (a NaN always differs).
// Records without an override keep the base rule (times differ).

#include <memory>
#include <string>
#include <vector>

#include "feedra/bardatafields.h"
#include "feedra/feedrabase.h"
#include "feedra/fieldlist.h"
#include "utils/types.h"

namespace feedra {

// File records of the binary record files (feedra/recordfile.h).
struct PersistKLineData;
struct PersistKLineDataV2;
struct PersistBuySellData;
struct PersistFinancialData;

// A bar of one period. Every constructor counts a construction under
// statistics id 100 and the destructor a destruction (CQuoteObjStat).
// notEqual: openPrice, highPrice, lowPrice, closePrice and valueD within
// 1e-5; volume and openInterest exactly; the other fields are not compared.
// getVol returns volume.
struct KLineData : FeedraBase {
    FEEDRA_KLINEDATA_FIELDS(FEEDRA_FIELD_MEMBER)

    KLineData();
    KLineData(const KLineData& other);
    // Copies every field of *bar except adjustedTime, which becomes
    // adjustedDayTime(bar->time). An empty pointer gives the default bar.
    explicit KLineData(const std::shared_ptr<KLineData>& bar);
    explicit KLineData(const std::shared_ptr<const KLineData>& bar);
    // From a file record (feedra/recordfile.h): prices divided by the factor,
    // adjustFactor and cumulativeAdjustFactor 1.0 (the stored floats are not
    // read back), adjustedTime = adjustedDayTime(time); counted. The version-1
    // form has no lastClose and valueC (both 0).
    KLineData(const PersistKLineData& record, double priceFactor);
    KLineData(const PersistKLineDataV2& record, double priceFactor);
    KLineData& operator=(const KLineData&) = default;
    ~KLineData() override;

    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
    // Column table of the bars among `records` (feedra/uismdata.h).
    void toUISMData(const TSMRequest& request, UISMData& out,
                    const std::vector<std::shared_ptr<FeedraBase>>& records) override;
    // The same table over bars held by value; sizes `out.second` itself. Keys
    // "4" and "d" are not known here: their columns stay as they were.
    void toUISMData(const TSMRequest& request, UISMData& out, const std::vector<KLineData>& bars);
    // Writes the version-2 bar file: the magic when the stream writes at the
    // start of its file (so that bars appended to a series follow its
    // records), then one 64-byte record per bar of `records`. Records of
    // other types, and bars whose time in seconds does not fit 32 bits (from
    // 2038 on), are skipped. Returns the number of records written whole
    // (writing stops at the first short write; 0 when the magic is not
    // written), -1 for a null stream.
    int writeToFile(FILE* file, const FeedraBaseSet& records, double priceFactor) override;
    // Reads a version-2 or version-1 bar file from the stream's start and
    // appends its bars; a trailing partial record is ignored.
    void readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                      double priceFactor) override;
    // As above, appending the bars by value.
    void readFromFile(FILE* file, std::vector<KLineData>& out, double priceFactor);
    int64 getVol() override;

    PersistKLineData toPersistKLineData(double priceFactor) const;
    void toPersistKLineDataV2(PersistKLineDataV2& out, double priceFactor) const;
};

// Buy/sell totals. notEqual: value0 and value1 exactly; value2 to value8 are
// not compared.
struct BuySellData : FeedraBase {
    FEEDRA_BUYSELLDATA_FIELDS(FEEDRA_FIELD_MEMBER)

    BuySellData() = default;
    BuySellData(const BuySellData&) = default;
    // Copies every field of *record; an empty pointer gives the default record.
    explicit BuySellData(const std::shared_ptr<BuySellData>& record);
    // From a file record: time, value0 and value1; the other fields 0.
    explicit BuySellData(const PersistBuySellData& record);
    BuySellData& operator=(const BuySellData&) = default;
    ~BuySellData() override = default;

    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
    // Column table: "0" value1, "1" value0. Empty elements and records of
    // another type are left out and logged at ERROR.
    void toUISMData(const TSMRequest& request, UISMData& out,
                    const std::vector<std::shared_ptr<FeedraBase>>& records) override;
    // One 24-byte record per BuySellData of `records` whose time in seconds
    // fits 32 bits; the factor is not used. Returns the number written whole
    // (writing stops at the first short write), -1 for a null stream.
    int writeToFile(FILE* file, const FeedraBaseSet& records, double priceFactor) override;
    // Reads 24-byte records from the stream's start until a short read.
    void readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                      double priceFactor) override;

    void toPersistBuySelldata(PersistBuySellData& out) const;
};

// Volume profile by price level. notEqual compares the three lists by length
// only: lists of equal length count as unchanged whatever they hold.
struct PriceVolumeData : FeedraBase {
    FEEDRA_PRICEVOLUMEDATA_FIELDS(FEEDRA_FIELD_MEMBER)

    PriceVolumeData() = default;
    PriceVolumeData(const PriceVolumeData&) = default;
    PriceVolumeData& operator=(const PriceVolumeData&) = default;
    ~PriceVolumeData() override = default;

    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
};

// A dividend or ex-rights event. adjustFactor defaults to 0 (not 1): it is
// filled in when the event's factor is computed. notEqual: the five event
// values, value8, adjustFactor and value5 (as double) within 1e-5; value9
// exactly; value6 is not compared.
struct DividData : FeedraBase {
    FEEDRA_DIVIDDATA_FIELDS(FEEDRA_FIELD_MEMBER)

    DividData() = default;
    DividData(const DividData&) = default;
    DividData& operator=(const DividData&) = default;
    ~DividData() override = default;

    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
    // Events make no column table: the output is left as it is.
    void toUISMData(const TSMRequest& request, UISMData& out,
                    const std::vector<std::shared_ptr<FeedraBase>>& records) override;
    // One 96-byte record per DividData of `records`; no factor. Returns the
    // number written whole, -1 for a null stream.
    int writeToFile(FILE* file, const FeedraBaseSet& records, double priceFactor) override;
    // Reads 96-byte records from the stream's current position until a
    // short read.
    void readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                      double priceFactor) override;
};

// notEqual: value0 within 1e-5, value1 exactly.
struct RealTimeData : FeedraBase {
    FEEDRA_REALTIMEDATA_FIELDS(FEEDRA_FIELD_MEMBER)

    RealTimeData() = default;
    RealTimeData(const RealTimeData&) = default;
    RealTimeData& operator=(const RealTimeData&) = default;
    ~RealTimeData() override = default;

    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
    // Column table: "0" value0, "1" value1. Empty elements and records of
    // another type are left out and logged at ERROR.
    void toUISMData(const TSMRequest& request, UISMData& out,
                    const std::vector<std::shared_ptr<FeedraBase>>& records) override;
    // Has no file form: writes nothing and returns 1.
    int writeToFile(FILE* file, const FeedraBaseSet& records, double priceFactor) override;
    // Reads nothing.
    void readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                      double priceFactor) override;
};

// notEqual: the five doubles within 1e-5, value4 and value5 exactly.
struct PortfolioData : FeedraBase {
    FEEDRA_PORTFOLIODATA_FIELDS(FEEDRA_FIELD_MEMBER)

    PortfolioData() = default;
    PortfolioData(const PortfolioData&) = default;
    PortfolioData& operator=(const PortfolioData&) = default;
    ~PortfolioData() override = default;

    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
    // Column table: "0" to "6" give value0 to value6.
    void toUISMData(const TSMRequest& request, UISMData& out,
                    const std::vector<std::shared_ptr<FeedraBase>>& records) override;
    // Has no file form: writes nothing and returns 0.
    int writeToFile(FILE* file, const FeedraBaseSet& records, double priceFactor) override;
    // Reads nothing.
    void readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                      double priceFactor) override;
};

struct CapitalData : FeedraBase {
    FEEDRA_CAPITALDATA_FIELDS(FEEDRA_FIELD_MEMBER)

    CapitalData() = default;
    CapitalData(const CapitalData&) = default;
    CapitalData& operator=(const CapitalData&) = default;
    ~CapitalData() override = default;
};

struct FinancialData : FeedraBase {
    FEEDRA_FINANCIALDATA_FIELDS(FEEDRA_FIELD_MEMBER)

    FinancialData() = default;
    FinancialData(const FinancialData&) = default;
    // Copies time, valueT, valueN, valueD and text of *record; an empty
    // pointer gives the default record.
    explicit FinancialData(const std::shared_ptr<FinancialData>& record);
    // From a file record: time, valueT, valueN, valueD (as double) and text.
    explicit FinancialData(const PersistFinancialData& record);
    FinancialData& operator=(const FinancialData&) = default;
    ~FinancialData() override = default;

    // Column table: "t" valueT, "n" valueN / 1000 (integer division), "d"
    // valueD / 1000.0.
    void toUISMData(const TSMRequest& request, UISMData& out,
                    const std::vector<std::shared_ptr<FeedraBase>>& records) override;
    // One 48-byte record per FinancialData of `records` whose time in
    // seconds fits 32 bits (the text cut to 15 bytes). Returns the number
    // written whole (writing stops at the first short write), -1 for a null
    // stream.
    int writeToFile(FILE* file, const FeedraBaseSet& records, double priceFactor) override;
    // Reads 48-byte records from the stream's start until a short read.
    void readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                      double priceFactor) override;

    // Fills `out`; the text is copied whole.
    void toPersistFinanciadata(PersistFinancialData& out) const;
};

struct SnapshotIndex : FeedraBase {
    FEEDRA_SNAPSHOTINDEX_FIELDS(FEEDRA_FIELD_MEMBER)

    SnapshotIndex() = default;
    SnapshotIndex(const SnapshotIndex&) = default;
    SnapshotIndex& operator=(const SnapshotIndex&) = default;
    ~SnapshotIndex() override = default;
};

// value5 defaults to 10. Moves copy.
struct AuctionEnhancement : FeedraBase {
    FEEDRA_AUCTIONENHANCEMENT_FIELDS(FEEDRA_FIELD_MEMBER)

    AuctionEnhancement() = default;
    AuctionEnhancement(const AuctionEnhancement&) = default;
    AuctionEnhancement(AuctionEnhancement&&) = default;
    AuctionEnhancement& operator=(const AuctionEnhancement&) = default;
    AuctionEnhancement& operator=(AuctionEnhancement&&) = default;
    ~AuctionEnhancement() override = default;
};

// notEqual: value0, value2, value5 and value7 within 1e-5; value1 and value3
// exactly; value4, value6, value8 and value9 are not compared.
struct QuoteAux : FeedraBase {
    FEEDRA_QUOTEAUX_FIELDS(FEEDRA_FIELD_MEMBER)

    QuoteAux() = default;
    QuoteAux(const QuoteAux&) = default;
    QuoteAux& operator=(const QuoteAux&) = default;
    ~QuoteAux() override = default;

    bool notEqual(const std::shared_ptr<FeedraBase>& other) const override;
};

// Moves copy.
struct QuoteAuxLevel1 : FeedraBase {
    FEEDRA_QUOTEAUXLEVEL1_FIELDS(FEEDRA_FIELD_MEMBER)

    QuoteAuxLevel1() = default;
    QuoteAuxLevel1(const QuoteAuxLevel1&) = default;
    QuoteAuxLevel1(QuoteAuxLevel1&&) = default;
    QuoteAuxLevel1& operator=(const QuoteAuxLevel1&) = default;
    QuoteAuxLevel1& operator=(QuoteAuxLevel1&&) = default;
    ~QuoteAuxLevel1() override = default;
};

// Moves copy.
struct FeedraOffsetBalance : FeedraBase {
    FEEDRA_FEEDRAOFFSETBALANCE_FIELDS(FEEDRA_FIELD_MEMBER)

    FeedraOffsetBalance() = default;
    FeedraOffsetBalance(const FeedraOffsetBalance&) = default;
    FeedraOffsetBalance(FeedraOffsetBalance&&) = default;
    FeedraOffsetBalance& operator=(const FeedraOffsetBalance&) = default;
    FeedraOffsetBalance& operator=(FeedraOffsetBalance&&) = default;
    ~FeedraOffsetBalance() override = default;
};

// A host-defined record: the raw bytes of one BSON document. A move takes the
// bytes over and leaves the source's rawBson empty (time is copied).
struct CustomData : FeedraBase {
    FEEDRA_CUSTOMDATA_FIELDS(FEEDRA_FIELD_MEMBER)

    CustomData() = default;
    CustomData(const CustomData&) = default;
    CustomData(CustomData&& other) noexcept;
    CustomData& operator=(const CustomData&) = default;
    CustomData& operator=(CustomData&& other) noexcept;
    ~CustomData() override = default;
};

}  // namespace feedra
