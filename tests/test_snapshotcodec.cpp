// BSON form of the snapshot, bar, tick and auxiliary records, checked against
// documents built by python3-bson from the forms' own tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "feedra/feedracodec.h"
#include "testing/codecgolden.h"
#include "testing/oracle.h"

using namespace feedra;
using namespace feedra_testing;

namespace {

struct VisitFeedraAllData {
    template <class F>
    void operator()(FeedraAllData& r, F f) const {
        f("G", r.time);
        FEEDRA_ALL_DATA_FIELDS(VISIT_FIELD, VISIT_LEVELS, VISIT_LOCAL)
    }
};
struct VisitFeedraDepthData {
    template <class F>
    void operator()(FeedraDepthData& r, F f) const {
        f("G", r.time);
        FEEDRA_DEPTH_DATA_FIELDS(VISIT_FIELD, VISIT_LEVELS, VISIT_LOCAL)
    }
};
DEFINE_VISIT(KLineData, FEEDRA_KLINEDATA_FIELDS)
DEFINE_VISIT(BuySellData, FEEDRA_BUYSELLDATA_FIELDS)
DEFINE_VISIT(PriceVolumeData, FEEDRA_PRICEVOLUMEDATA_FIELDS)
DEFINE_VISIT(DividData, FEEDRA_DIVIDDATA_FIELDS)
DEFINE_VISIT(RealTimeData, FEEDRA_REALTIMEDATA_FIELDS)
DEFINE_VISIT(SnapshotIndex, FEEDRA_SNAPSHOTINDEX_FIELDS)
DEFINE_VISIT(AuctionEnhancement, FEEDRA_AUCTIONENHANCEMENT_FIELDS)
DEFINE_VISIT(QuoteAux, FEEDRA_QUOTEAUX_FIELDS)
DEFINE_VISIT(QuoteAuxLevel1, FEEDRA_QUOTEAUXLEVEL1_FIELDS)
DEFINE_VISIT(FeedraOffsetBalance, FEEDRA_FEEDRAOFFSETBALANCE_FIELDS)

const std::vector<FormCase>& cases() {
    static const std::vector<FormCase> all = {
        makeCase("FeedraAllData", feedraAllData2BsonRaw, bsonRaw2FeedraAllData, VisitFeedraAllData()),
        makeCase("FeedraDepthData", feedraDepthData2BsonRaw, bsonRaw2FeedraDepthData, VisitFeedraDepthData()),
        makeCase("KLineData", kLineData2BsonRaw, bsonRaw2KLineData, VisitKLineData()),
        makeCase("BuySellData", buySellData2BsonRaw, bsonRaw2BuySellData, VisitBuySellData()),
        makeCase("PriceVolumeData", priceVolumeData2BsonRaw, bsonRaw2PriceVolumeData, VisitPriceVolumeData()),
        makeCase("DividData", dividData2BsonRaw, bsonRaw2DividData, VisitDividData()),
        makeCase("RealTimeData", realTimeData2BsonRaw, bsonRaw2RealTimeData, VisitRealTimeData()),
        makeCase("SnapshotIndex", snapshotIndex2BsonRaw, bsonRaw2SnapshotIndex, VisitSnapshotIndex()),
        makeCase("AuctionEnhancement", auctionEnhancement2BsonRaw, bsonRaw2AuctionEnhancement,
                 VisitAuctionEnhancement()),
        makeCase("QuoteAux", quoteAux2BsonRaw, bsonRaw2QuoteAux, VisitQuoteAux()),
        makeCase("QuoteAuxLevel1", quoteAuxLevel12BsonRaw, bsonRaw2QuoteAuxLevel1, VisitQuoteAuxLevel1()),
        makeCase("FeedraOffsetBalance", feedraOffsetBalance2BsonRaw, bsonRaw2FeedraOffsetBalance,
                 VisitFeedraOffsetBalance()),
    };
    return all;
}

}  // namespace

TEST(SnapshotCodec, GoldenDocumentsBothDirections) {
    checkGoldenBothDirections(cases());
}

TEST(SnapshotCodec, EmptyDocumentGivesDefaults) {
    checkEmptyGivesDefaults(cases());
    // The defaults that are not zero.
    EXPECT_EQ(bsonRaw2KLineData(docOf(kEmptyDocument))->adjustFactor, 1.0);
    EXPECT_EQ(bsonRaw2KLineData(docOf(kEmptyDocument))->cumulativeAdjustFactor, 1.0);
    EXPECT_EQ(bsonRaw2AuctionEnhancement(docOf(kEmptyDocument))->value5, 10);
}

TEST(SnapshotCodec, WriterGivenEmptyOrForeignRecordWritesNothing) {
    checkWritersRefuseOthers(cases());
    // A variant is served by its base's writer.
    auto ex = std::make_shared<FeedraAllDataEx>();
    ex->lastPrice = 2.5;
    auto base = std::make_shared<FeedraAllData>();
    base->lastPrice = 2.5;
    EXPECT_EQ(encode(feedraAllData2BsonRaw, ex), encode(feedraAllData2BsonRaw, base));
}

// One wrongly typed key in the middle of each reader's order.
TEST(SnapshotCodec, ReaderPolicyOnWronglyTypedKey) {
    struct Row {
        const char* form;
        const char* badKey;
        std::vector<std::string> before;  // keys read before it, in reader order
        bool emptyOnFailure;
    };
    const std::vector<Row> rows = {
        // Reads "l" before "k"; the levels come after every scalar and stay 0.
        {"FeedraAllData", "k", {"G", "0", "2", "1", "v", "3", "4", "5", "8", "9", "a", "b", "c", "h", "7", "j", "l"}, false},
        // Reads "1" before "2".
        {"FeedraDepthData", "2", {"G", "0", "1"}, false},
        {"KLineData", "7", {"G", "0", "1", "2", "3", "5", "6"}, false},
        {"BuySellData", "4", {"G", "0", "1", "2", "3"}, false},
        {"PriceVolumeData", "1", {"G", "0"}, false},
        {"DividData", "5", {"G", "0", "1", "2", "3", "4"}, false},
        {"RealTimeData", "0", {}, true},
        {"SnapshotIndex", "v", {}, true},
        {"AuctionEnhancement", "3", {"G", "0", "1", "2"}, false},
        {"QuoteAux", "5", {"G", "0", "1", "2", "3", "4"}, false},
        {"QuoteAuxLevel1", "2", {}, true},
        {"FeedraOffsetBalance", "2", {"G", "0", "1"}, false},
    };
    for (const Row& row : rows)
        caseOf(cases(), row.form).policy(row.badKey, row.before, row.emptyOnFailure);
}

TEST(SnapshotCodec, FailingTimeField) {
    bson::BSONObj doc = BSON("G" << "x" << "0" << 1.5);
    auto k = bsonRaw2KLineData(doc);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->time, 0);
    EXPECT_EQ(k->openPrice, 0.0);  // reading stopped at "G"
    EXPECT_FALSE(bsonRaw2RealTimeData(doc));
}

// A document whose bytes are not sound is never walked: the reader gives its
// failure result.
TEST(SnapshotCodec, CorruptDocumentGivesFailureResult) {
    std::string bytes = bytesOf(BSON("G" << 5LL << "0" << "abc"));
    // Make the text's length run past the end of the document.
    size_t pos = bytes.find("abc") - 4;
    bytes[pos] = 0x7f;
    bson::BSONObj doc(bytes.data());
    auto k = bsonRaw2KLineData(doc);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->time, 0);
    EXPECT_FALSE(bsonRaw2RealTimeData(doc));
    EXPECT_FALSE(bsonRaw2QuoteAuxLevel1(doc));
}

TEST(SnapshotCodec, LevelsReadUpToLengthOfBidPrices) {
    struct Row {
        const char* what;
        int dItems;  // -1: no "d"
        int otherItems;
        int expectLevels;
        bool depth;
    };
    const Row rows[] = {
        {"d shorter than the rest", 3, 5, 3, false},
        {"no d", -1, 5, 0, false},
        {"d longer than the levels", 12, 12, 10, true},
        {"others shorter than d", 5, 2, 5, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        bson::BSONObjBuilder b;
        auto arr = [&](const char* key, int n, double base) {
            if (n < 0) return;
            bson::BSONArrayBuilder a(b.subarrayStart(key));
            for (int i = 0; i < n; ++i) a.append(base + i);
            a.done();
        };
        arr("d", row.dItems, 10);
        arr("e", row.otherItems, 20);
        arr("f", row.otherItems, 30);
        arr("g", row.otherItems, 40);
        bson::BSONObj doc = b.obj();
        auto check = [&](auto& r, int levels) {
            for (int i = 0; i < levels; ++i) {
                bool inD = i < row.expectLevels;
                bool inOthers = inD && i < row.otherItems;
                EXPECT_EQ(r.bidPrices[i], inD ? 10.0 + i : 0.0) << i;
                EXPECT_EQ(r.bidVolumes[i], inOthers ? 20 + i : 0) << i;
                EXPECT_EQ(r.askPrices[i], inOthers ? 30.0 + i : 0.0) << i;
                EXPECT_EQ(r.askVolumes[i], inOthers ? 40 + i : 0) << i;
            }
        };
        if (row.depth) {
            check(*bsonRaw2FeedraDepthData(doc), 10);
        } else {
            check(*bsonRaw2FeedraAllData(doc), 5);
        }
    }
}

TEST(SnapshotCodec, PriceVolumeEmptyListsAreEmptyArrays) {
    auto p = std::make_shared<PriceVolumeData>();
    std::string bytes = encode(priceVolumeData2BsonRaw, p);
    std::vector<std::string> lines = describeDocuments({bytes});
    EXPECT_EQ(lines, (std::vector<std::string>{"doc 0", "G i64 0", "0 arr 0", "1 arr 0", "2 arr 0"}));
    auto back = bsonRaw2PriceVolumeData(docOf(bytes));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->prices.empty() && back->values1.empty() && back->values2.empty());
}

TEST(SnapshotCodec, CustomDataKeepsWholeDocumentAndWritesItsText) {
    bson::BSONObj in = BSON("G" << 5 << "x" << 1);
    auto c = bsonRaw2CustomData(in);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->time, 5);
    EXPECT_EQ(c->rawBson, bytesOf(in));

    std::string out = encode(customData2BsonRaw, c);
    std::vector<std::string> lines = describeDocuments({out});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "G i64 5");
    EXPECT_EQ(lines[2], "B str " + toHex(in.toString()));

    // Encoded and decoded again: the bytes of {"G", "B"}.
    auto again = bsonRaw2CustomData(docOf(out));
    EXPECT_EQ(again->rawBson, out);
}

TEST(SnapshotCodec, CustomDataWriterChecksStoredBytes) {
    struct Row {
        const char* what;
        std::string raw;
        const char* message;
    };
    std::string sound = bytesOf(BSON("x" << 1));
    std::string longer = sound;
    longer[0] = static_cast<char>(sound.size() + 1);  // length beyond the bytes held
    std::string corrupt = sound;
    corrupt[4] = 0x7e;  // not a BSON type
    const Row rows[] = {
        {"empty", std::string(), "Invalid BSONObj size: 0"},
        {"length below five", std::string("\x04\x00\x00\x00\x00", 5), "Invalid BSONObj size: 4"},
        {"length beyond the bytes", longer, "Invalid BSONObj size: "},
        {"huge length", std::string("\xff\xff\xff\x7f\x00", 5), "Invalid BSONObj size: 2147483647"},
        {"corrupt content", corrupt, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto c = std::make_shared<CustomData>();
        c->time = 9;
        c->rawBson = row.raw;
        bson::BSONObjBuilder b;
        try {
            customData2BsonRaw(b, c);
            ADD_FAILURE() << "no exception";
        } catch (const bson::DBException& e) {
            EXPECT_EQ(std::string(e.what()).find(row.message), 0u) << e.what();
        }
        // "G" was appended, nothing after it.
        bson::BSONObj partial = b.obj();
        EXPECT_EQ(partial.nFields(), 1);
        EXPECT_EQ(partial.firstElementFieldName(), std::string("G"));
    }
}
