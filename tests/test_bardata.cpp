// Bars, tick and auxiliary records: defaults, change detection, the
// constructors from shared pointers, counting, copies and moves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "feedra/bardata.h"
#include "feedra/snapshot.h"
#include "testing/fieldprobe.h"

using namespace feedra;
using namespace feedra_testing;

// Records held in vectors are moved, not copied, when the vector grows.
static_assert(movesWithoutThrowing<AuctionEnhancement>(), "AuctionEnhancement moves without throwing");
static_assert(movesWithoutThrowing<QuoteAuxLevel1>(), "QuoteAuxLevel1 moves without throwing");
static_assert(movesWithoutThrowing<FeedraOffsetBalance>(), "FeedraOffsetBalance moves without throwing");
static_assert(movesWithoutThrowing<CustomData>(), "CustomData moves without throwing");

namespace {

const Rule W = Rule::Within, E = Rule::Exact, L = Rule::Length, I = Rule::Ignored;

// Times at UTC+8, computed with Python's datetime.
const int64 kMonday0300 = 1704049200000LL;     // Mon 2024-01-01 03:00 +08:00
const int64 kMonday0759 = 1704067199999LL;     // Mon 2024-01-01 07:59:59.999 +08:00
const int64 kMonday0800 = 1704067200000LL;     // Mon 2024-01-01 08:00 +08:00
const int64 kTuesday0300 = 1704135600000LL;    // Tue 2024-01-02 03:00 +08:00
const int64 kTwoDays = 172800000LL;

}  // namespace

TEST(BarData, Defaults) {
    expectDefaults("KLineData", FEEDRA_PROBES(KLineData, FEEDRA_KLINEDATA_FIELDS), 15,
                   {{"adjustFactor", 1.0}, {"cumulativeAdjustFactor", 1.0}});
    expectDefaults("BuySellData", FEEDRA_PROBES(BuySellData, FEEDRA_BUYSELLDATA_FIELDS), 9);
    expectDefaults("PriceVolumeData",
                   FEEDRA_PROBES(PriceVolumeData, FEEDRA_PRICEVOLUMEDATA_FIELDS), 3);
    // The event factor starts at 0, unlike a bar's.
    expectDefaults("DividData", FEEDRA_PROBES(DividData, FEEDRA_DIVIDDATA_FIELDS), 10);
    expectDefaults("RealTimeData", FEEDRA_PROBES(RealTimeData, FEEDRA_REALTIMEDATA_FIELDS), 2);
    expectDefaults("PortfolioData", FEEDRA_PROBES(PortfolioData, FEEDRA_PORTFOLIODATA_FIELDS), 7);
    expectDefaults("CapitalData", FEEDRA_PROBES(CapitalData, FEEDRA_CAPITALDATA_FIELDS), 2);
    expectDefaults("FinancialData", FEEDRA_PROBES(FinancialData, FEEDRA_FINANCIALDATA_FIELDS), 4);
    expectDefaults("SnapshotIndex", FEEDRA_PROBES(SnapshotIndex, FEEDRA_SNAPSHOTINDEX_FIELDS), 9);
    expectDefaults("AuctionEnhancement",
                   FEEDRA_PROBES(AuctionEnhancement, FEEDRA_AUCTIONENHANCEMENT_FIELDS), 6,
                   {{"value5", 10}});
    expectDefaults("QuoteAux", FEEDRA_PROBES(QuoteAux, FEEDRA_QUOTEAUX_FIELDS), 10);
    expectDefaults("QuoteAuxLevel1", FEEDRA_PROBES(QuoteAuxLevel1, FEEDRA_QUOTEAUXLEVEL1_FIELDS), 4);
    expectDefaults("FeedraOffsetBalance",
                   FEEDRA_PROBES(FeedraOffsetBalance, FEEDRA_FEEDRAOFFSETBALANCE_FIELDS), 4);
    expectDefaults("CustomData", FEEDRA_PROBES(CustomData, FEEDRA_CUSTOMDATA_FIELDS), 1);
}

TEST(BarData, ChangeDetectionByField) {
    expectChangeRules("KLineData", FEEDRA_PROBES(KLineData, FEEDRA_KLINEDATA_FIELDS),
                      {{"openPrice", W}, {"highPrice", W}, {"lowPrice", W}, {"closePrice", W},
                       {"valueD", W}, {"volume", E}, {"openInterest", E}, {"amount", I},
                       {"adjustFactor", I}, {"cumulativeAdjustFactor", I}, {"lastClose", I},
                       {"valueC", I}, {"adjustedTime", I}, {"valueE", I}, {"valueF", I}});
    expectChangeRules("BuySellData", FEEDRA_PROBES(BuySellData, FEEDRA_BUYSELLDATA_FIELDS),
                      {{"value0", E}, {"value1", E}, {"value2", I}, {"value3", I}, {"value4", I},
                       {"value5", I}, {"value6", I}, {"value7", I}, {"value8", I}});
    expectChangeRules("PriceVolumeData",
                      FEEDRA_PROBES(PriceVolumeData, FEEDRA_PRICEVOLUMEDATA_FIELDS),
                      {{"prices", L}, {"values1", L}, {"values2", L}});
    // value5 is an int compared as a double: any step of 1 is a change.
    expectChangeRules("DividData", FEEDRA_PROBES(DividData, FEEDRA_DIVIDDATA_FIELDS),
                      {{"cashDividend", W}, {"bonusRatio", W}, {"giftRatio", W},
                       {"allotRatio", W}, {"allotPrice", W}, {"value8", W}, {"value5", W},
                       {"adjustFactor", W}, {"value9", E}, {"value6", I}});
    expectChangeRules("RealTimeData", FEEDRA_PROBES(RealTimeData, FEEDRA_REALTIMEDATA_FIELDS),
                      {{"value0", W}, {"value1", E}});
    expectChangeRules("PortfolioData", FEEDRA_PROBES(PortfolioData, FEEDRA_PORTFOLIODATA_FIELDS),
                      {{"value0", W}, {"value1", W}, {"value2", W}, {"value3", W}, {"value6", W},
                       {"value4", E}, {"value5", E}});
    expectChangeRules("QuoteAux", FEEDRA_PROBES(QuoteAux, FEEDRA_QUOTEAUX_FIELDS),
                      {{"value0", W}, {"value2", W}, {"value5", W}, {"value7", W}, {"value1", E},
                       {"value3", E}, {"value4", I}, {"value6", I}, {"value8", I}, {"value9", I}});
}

TEST(BarData, BaseRuleRecordsCompareOnlyTime) {
    auto capital = FEEDRA_PROBES(CapitalData, FEEDRA_CAPITALDATA_FIELDS);
    expectOnlyTimeCounts("CapitalData", capital);
    auto financial = FEEDRA_PROBES(FinancialData, FEEDRA_FINANCIALDATA_FIELDS);
    expectOnlyTimeCounts("FinancialData", financial);
    auto index = FEEDRA_PROBES(SnapshotIndex, FEEDRA_SNAPSHOTINDEX_FIELDS);
    expectOnlyTimeCounts("SnapshotIndex", index);
    auto auction = FEEDRA_PROBES(AuctionEnhancement, FEEDRA_AUCTIONENHANCEMENT_FIELDS);
    expectOnlyTimeCounts("AuctionEnhancement", auction);
    auto level1 = FEEDRA_PROBES(QuoteAuxLevel1, FEEDRA_QUOTEAUXLEVEL1_FIELDS);
    expectOnlyTimeCounts("QuoteAuxLevel1", level1);
    auto offset = FEEDRA_PROBES(FeedraOffsetBalance, FEEDRA_FEEDRAOFFSETBALANCE_FIELDS);
    expectOnlyTimeCounts("FeedraOffsetBalance", offset);
    auto custom = FEEDRA_PROBES(CustomData, FEEDRA_CUSTOMDATA_FIELDS);
    expectOnlyTimeCounts("CustomData", custom);
}

// Against a record of another type, or no record at all: the typed rules
// answer false whatever the times; the base rule compares the times.
TEST(BarData, ChangeDetectionAgainstOtherTypesAndEmpty) {
    struct Case {
        const char* name;
        std::shared_ptr<FeedraBase> record;
        bool typed;
    };
    const Case cases[] = {
        {"KLineData", std::make_shared<KLineData>(), true},
        {"BuySellData", std::make_shared<BuySellData>(), true},
        {"PriceVolumeData", std::make_shared<PriceVolumeData>(), true},
        {"DividData", std::make_shared<DividData>(), true},
        {"RealTimeData", std::make_shared<RealTimeData>(), true},
        {"PortfolioData", std::make_shared<PortfolioData>(), true},
        {"QuoteAux", std::make_shared<QuoteAux>(), true},
        {"CapitalData", std::make_shared<CapitalData>(), false},
        {"FinancialData", std::make_shared<FinancialData>(), false},
        {"SnapshotIndex", std::make_shared<SnapshotIndex>(), false},
        {"AuctionEnhancement", std::make_shared<AuctionEnhancement>(), false},
        {"QuoteAuxLevel1", std::make_shared<QuoteAuxLevel1>(), false},
        {"FeedraOffsetBalance", std::make_shared<FeedraOffsetBalance>(), false},
        {"CustomData", std::make_shared<CustomData>(), false},
    };
    for (const Case& c : cases) {
        c.record->time = 1000;
        // A bar against a snapshot; every other record against a bar.
        std::shared_ptr<FeedraBase> other;
        if (std::string(c.name) == "KLineData") other = std::make_shared<FeedraAllData>();
        else other = std::make_shared<KLineData>();
        other->time = 2000;
        EXPECT_EQ(c.record->notEqual(other), !c.typed) << c.name << " vs another type, other time";
        other->time = 1000;
        EXPECT_FALSE(c.record->notEqual(other)) << c.name << " vs another type, same time";
        EXPECT_EQ(c.record->notEqual(std::make_shared<FeedraBase>()), !c.typed)
            << c.name << " vs a plain base record of time 0";
        EXPECT_FALSE(c.record->notEqual(nullptr)) << c.name << " vs empty pointer";
    }
}

TEST(BarData, NaNDiffersEvenFromItself) {
    auto bar = std::make_shared<KLineData>();
    bar->closePrice = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(bar->notEqual(std::make_shared<KLineData>(*bar)));
    // ...but not in a field that is not compared.
    auto other = std::make_shared<KLineData>();
    other->amount = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(other->notEqual(std::make_shared<KLineData>(*other)));
}

TEST(BarData, BarFromSharedPointerFillsAdjustedTime) {
    const struct {
        int64 time;
        int64 adjusted;
    } cases[] = {
        {kMonday0300, kMonday0300 - kTwoDays},
        {kMonday0759, kMonday0759 - kTwoDays},
        {kMonday0800, kMonday0800},
        {kTuesday0300, kTuesday0300},
    };
    auto probes = FEEDRA_PROBES(KLineData, FEEDRA_KLINEDATA_FIELDS);
    for (const auto& c : cases) {
        auto source = std::make_shared<KLineData>();
        fillAll(*source, probes);
        source->time = c.time;
        source->adjustedTime = 12345;  // not copied
        const KLineData fromMutable(source);
        const KLineData fromConst{std::shared_ptr<const KLineData>(source)};
        for (const KLineData* bar : {&fromMutable, &fromConst}) {
            EXPECT_EQ(bar->time, c.time);
            EXPECT_EQ(bar->adjustedTime, c.adjusted) << c.time;
            for (const auto& p : probes) {
                if (p.name == "adjustedTime") continue;
                EXPECT_EQ(p.number(*bar), p.number(*source)) << p.name;
            }
        }
    }
}

TEST(BarData, ConstructorsFromEmptyPointersBuildDefaults) {
    const KLineData bar{std::shared_ptr<KLineData>()};
    const KLineData constBar{std::shared_ptr<const KLineData>()};
    for (const KLineData* b : {&bar, &constBar}) {
        EXPECT_EQ(b->time, 0);
        EXPECT_EQ(b->adjustedTime, 0);
        EXPECT_EQ(b->adjustFactor, 1.0);
        EXPECT_EQ(b->cumulativeAdjustFactor, 1.0);
    }
    const BuySellData buySell{std::shared_ptr<BuySellData>()};
    EXPECT_EQ(buySell.time, 0);
    EXPECT_EQ(buySell.value0, 0);
    const FinancialData financial{std::shared_ptr<FinancialData>()};
    EXPECT_EQ(financial.time, 0);
    EXPECT_TRUE(financial.text.empty());
}

TEST(BarData, RecordsFromSharedPointersCopyEveryField) {
    auto buySellProbes = FEEDRA_PROBES(BuySellData, FEEDRA_BUYSELLDATA_FIELDS);
    auto buySell = std::make_shared<BuySellData>();
    fillAll(*buySell, buySellProbes);
    buySell->time = 77;
    const BuySellData buySellCopy(buySell);
    EXPECT_EQ(buySellCopy.time, 77);
    for (const auto& p : buySellProbes) EXPECT_EQ(p.number(buySellCopy), p.number(*buySell)) << p.name;

    auto financial = std::make_shared<FinancialData>();
    financial->time = 88;
    financial->valueT = 3;
    financial->valueN = -2999;
    financial->valueD = 2999.5;
    financial->text = "annual report";
    const FinancialData financialCopy(financial);
    EXPECT_EQ(financialCopy.time, 88);
    EXPECT_EQ(financialCopy.valueT, 3);
    EXPECT_EQ(financialCopy.valueN, -2999);
    EXPECT_EQ(financialCopy.valueD, 2999.5);
    EXPECT_EQ(financialCopy.text, "annual report");
}

// Counting starts with initObjStatic: bars made and destroyed before it leave
// no trace, whichever constructor made them.
TEST(BarData, NothingCountedBeforeInit) {
    {
        auto shared = std::make_shared<KLineData>();
        KLineData copy(*shared);
        KLineData fromShared(shared);
    }
    EXPECT_TRUE(CQuoteObjStat::getCounter().empty());
}

TEST(BarData, BarsAreCountedInEveryConstructor) {
    CQuoteObjStat::initObjStatic();
    const auto before = countOf(CQuoteObjStat::KLINE);
    {
        auto shared = std::make_shared<KLineData>();             // 1
        KLineData copy(*shared);                                 // 2
        KLineData fromShared(shared);                            // 3
        KLineData fromConst{std::shared_ptr<const KLineData>(shared)};  // 4
        KLineData fromEmpty{std::shared_ptr<KLineData>()};       // 5
        copy = fromShared;                                       // assignment: not counted
        EXPECT_EQ(countOf(CQuoteObjStat::KLINE),
                  std::make_pair(before.first + 5, before.second));
    }
    EXPECT_EQ(countOf(CQuoteObjStat::KLINE), std::make_pair(before.first + 5, before.second + 5));
}

TEST(BarData, OnlyBarsHaveAVolume) {
    auto bar = std::make_shared<KLineData>();
    bar->volume = 123456789012LL;
    auto buySell = std::make_shared<BuySellData>();
    buySell->value0 = buySell->value1 = 5;
    auto quoteAux = std::make_shared<QuoteAux>();
    quoteAux->value1 = 9;
    EXPECT_EQ(std::shared_ptr<FeedraBase>(bar)->getVol(), 123456789012LL);
    EXPECT_EQ(std::shared_ptr<FeedraBase>(buySell)->getVol(), 0);
    EXPECT_EQ(std::shared_ptr<FeedraBase>(quoteAux)->getVol(), 0);
}

TEST(BarData, CopiesOfListsAreDeep) {
    PriceVolumeData source;
    source.time = 5;
    source.prices = {10.1, 10.2};
    source.values1 = {1, 2};
    source.values2 = {3, 4};
    PriceVolumeData copy(source);
    PriceVolumeData assigned;
    assigned = source;
    for (PriceVolumeData* c : {&copy, &assigned}) {
        EXPECT_EQ(c->time, 5);
        EXPECT_EQ(c->prices, source.prices);
        c->prices[0] = 99;
        c->values1.push_back(7);
        c->values2.clear();
    }
    EXPECT_EQ(source.prices, (std::vector<double>{10.1, 10.2}));
    EXPECT_EQ(source.values1, (std::vector<int64>{1, 2}));
    EXPECT_EQ(source.values2, (std::vector<int64>{3, 4}));
}

TEST(BarData, CustomDataMoveEmptiesTheSource) {
    const std::string doc("\x0d\x00\x00\x00\x10x\x00\x01\x00\x00\x00\x00", 13);
    CustomData source;
    source.time = 5;
    source.rawBson = doc;

    CustomData copy(source);
    EXPECT_EQ(source.rawBson, doc);
    EXPECT_EQ(copy.rawBson, doc);

    CustomData moved(std::move(source));
    EXPECT_EQ(moved.rawBson, doc);
    EXPECT_EQ(moved.time, 5);
    EXPECT_TRUE(source.rawBson.empty());
    EXPECT_EQ(source.time, 5);

    CustomData assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.rawBson, doc);
    EXPECT_TRUE(moved.rawBson.empty());

    CustomData& alias = assigned;
    assigned = std::move(alias);  // moving onto itself keeps the bytes
    EXPECT_EQ(assigned.rawBson, doc);
}

TEST(BarData, MovesOfPlainAuxiliaryRecordsCopy) {
    AuctionEnhancement auction;
    auction.value5 = 3;
    auction.value0 = 1.5;
    AuctionEnhancement movedAuction(std::move(auction));
    EXPECT_EQ(movedAuction.value5, 3);
    EXPECT_EQ(auction.value5, 3);
    EXPECT_EQ(auction.value0, 1.5);

    FeedraOffsetBalance balance;
    balance.value1 = 42;
    FeedraOffsetBalance movedBalance;
    movedBalance = std::move(balance);
    EXPECT_EQ(movedBalance.value1, 42);
    EXPECT_EQ(balance.value1, 42);
}
