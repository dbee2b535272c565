// The series file store in a temporary directory: paths and date files,
// periods, dividend deletion, snapshot horizon, pseudo bars and their merge,
// and keys that must not leave the root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <boost/filesystem.hpp>

#include "feedra/feedrapersist.h"
#include "feedra/recordfile.h"
#include "feedra/snapshot.h"
#include "testing/logcapture.h"
#include "utils/clock.h"

using namespace feedra;
namespace fs = boost::filesystem;

namespace {

// Entries may be null; writeData passes over them.
typedef std::vector<std::shared_ptr<FeedraBase>> Records;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The clock's answer in milliseconds during each test of the fixture, which makes ages such as
// `kNow - 5 * day` exact.
const int64 kNow = 1718000000000LL;

// Gives each test a random directory of its own and a clock that stands still at kNow. The store's
// root lies one level below `base`, so a path that climbs out of the root by one step still lands
// where tree() sees it and TearDown removes it.
class FeedraPersistTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / fs::unique_path("feedra-store-%%%%-%%%%-%%%%");
        rootDir = base / "root";
        fs::create_directories(rootDir);
        utils::setClock([] { return kNow; });
    }
    void TearDown() override {
        // The clock is set outside the fixture object and would outlive it, so it is put back
        // before the next test.
        utils::resetClock();
        // With an error code, a removal that fails does not throw out of TearDown.
        boost::system::error_code ec;
        fs::remove_all(base, ec);
    }

    std::string root() const { return rootDir.string(); }
    bool exists(const std::string& relative) const { return fs::exists(rootDir / relative); }
    // A missing file also gives an empty string, so a test that expects an empty file has to check
    // exists() as well.
    std::string bytesOf(const std::string& relative) const {
        std::ifstream in((rootDir / relative).string(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Makes the parent directories and replaces what the file held. The stream is a temporary,
    // closed at the end of its statement, so the bytes are in the file before a store opens it.
    void writeFile(const std::string& relative, const std::string& bytes) const {
        fs::create_directories((rootDir / relative).parent_path());
        std::ofstream((rootDir / relative).string(), std::ios::binary) << bytes;
    }
    // Every path under `base`, relative to it.
    std::vector<std::string> tree() const {
        // Directories are listed as well as files, so a refused call that only made an empty
        // directory is noticed too. The order of a directory walk is unspecified, hence the sort.
        std::vector<std::string> out;
        for (fs::recursive_directory_iterator it(base), end; it != end; ++it)
            out.push_back(fs::relative(it->path(), base).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path base, rootDir;
};

// All four prices get the same value, so a test may look at whichever price it likes; the other
// fields keep their defaults.
std::shared_ptr<KLineData> bar(int64 time, double close) {
    auto b = std::make_shared<KLineData>();
    b->time = time;
    b->openPrice = b->highPrice = b->lowPrice = b->closePrice = close;
    return b;
}

std::shared_ptr<FeedraAllData> snapshot(int64 time) {
    auto s = std::make_shared<FeedraAllData>();
    s->time = time;
    s->lastPrice = 3.5;
    return s;
}

// Copies the bytes because `offset` need not be aligned for an int32. The caller must make sure
// that four bytes are there.
int32 int32At(const std::string& bytes, size_t offset) {
    int32 v = 0;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

}  // namespace

// A path is market, then period in whole seconds, then code, so 86400000 ms becomes directory
// 86400. Types 3000 and 3001 add nothing to the code, 4000 adds `_divid`, and the other types here
// add their number.
TEST_F(FeedraPersistTest, SeriesPathsFollowTheLayout) {
    FeedraPersist store(root());
    auto divid = std::make_shared<DividData>();
    divid->time = 5;
    auto buySell = std::make_shared<BuySellData>();
    auto depth = std::make_shared<FeedraDepthData>();
    depth->time = kNow - 1000;
    struct Case {
        TSMetaInfo key;
        Records records;
        std::string path;
    } cases[] = {
        {{"SH", "600000", 3001, 60000}, {bar(60000, 1)}, "SH/60/600000.DAT"},
        {{"SH", "600000", 3000, 0}, {snapshot(kNow)}, "SH/0/600000.DAT"},
        {{"SH", "600000", 1010, 3000}, {depth}, "SH/3/600000_1010.DAT"},
        {{"SZ", "000001", 4000, 86400000}, {divid}, "SZ/86400/000001_divid.DAT"},
        {{"SH", "600000", 4002, 0}, {buySell}, "SH/0/600000_4002.DAT"},
        {{"BJ", "830799", 4003, 300000}, {}, "BJ/300/830799_4003.DAT"},
    };
    // The 4003 row passes no records and still expects true; an empty list for dividend type 4000
    // gives false and deletes instead.
    for (const Case& c : cases) {
        EXPECT_TRUE(store.writeData(c.key, c.records, "wb")) << c.path;
        EXPECT_TRUE(exists(c.path)) << c.path;
    }
    // A type without a file form, given nothing to write, leaves an empty
    // file.
    EXPECT_EQ(bytesOf("BJ/300/830799_4003.DAT"), "");
    EXPECT_EQ(bytesOf("SH/3/600000_1010.DAT").size(), 224u);

    // A period of 500 ms has a seconds part of 0 (seen through removeData,
    // which takes any period).
    writeFile("SH/0/600001.DAT", "x");
    EXPECT_TRUE(store.removeData({"SH", "600001", 3001, 500}));
    EXPECT_FALSE(exists("SH/0/600001.DAT"));
}

TEST_F(FeedraPersistTest, RefusedPeriodTouchesNothing) {
    FeedraPersist store(root());
    // 120000 is a whole number of minutes and is refused all the same, so being a multiple of an
    // accepted period is not enough. Other tests here write with 0, 3000, 60000, 300000 and
    // 86400000.
    for (int64 period : {120000LL, 1LL, -60000LL, 1000LL}) {
        EXPECT_FALSE(store.writeData({"SH", "600000", 3001, period}, {bar(60000, 1)}, "wb"));
    }
    std::vector<int64> times{60000};
    std::vector<double> values{1.0};
    EXPECT_FALSE(store.writeData({"SH", "600000", 3001, 120000}, times, values, "wb"));
    // Not even a market directory may appear, so the period has to be checked before any directory
    // is made.
    EXPECT_EQ(tree(), std::vector<std::string>{"root"});
}

TEST_F(FeedraPersistTest, EmptyDividendSeriesDeletesItsFile) {
    FeedraPersist store(root());
    TSMetaInfo key("SZ", "000001", 4000, 86400000);
    writeFile("SZ/86400/000001_divid.DAT", std::string(96, '\0'));
    // The answer is false although the file is deleted: no series was written. The directory
    // stays, as the checks below show.
    EXPECT_FALSE(store.writeData(key, {}, "wb"));
    EXPECT_FALSE(exists("SZ/86400/000001_divid.DAT"));
    EXPECT_TRUE(exists("SZ/86400"));

    // Nothing there: false, nothing created.
    TSMetaInfo other("SH", "600000", 4000, 86400000);
    EXPECT_FALSE(store.writeData(other, {}, "wb"));
    EXPECT_FALSE(exists("SH"));

    // A deletion that fails (a non-empty directory at the path) is logged.
    writeFile("SZ/86400/000002_divid.DAT/inside", "x");
    feedra_testing::LogCapture capture;
    EXPECT_FALSE(store.writeData({"SZ", "000002", 4000, 86400000}, {}, "wb"));
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].levelName, "WARN");
    // The number in brackets is the store's own address in decimal. It and the root differ from
    // run to run, so the expected text is built here.
    std::string prefix = "[" + std::to_string(reinterpret_cast<uintptr_t>(&store)) +
                         "] [feedra::FeedraPersist::writeData] remove file error, path:" + root() +
                         "/SZ/86400/000002_divid.DAT, error:";
    EXPECT_EQ(lines[0].message.substr(0, prefix.size()), prefix);
    EXPECT_GT(lines[0].message.size(), prefix.size());  // the system's message
    EXPECT_NE(lines[0].file.find("feedrapersist"), std::string::npos);
    EXPECT_EQ(lines[0].function, "writeData");
}

TEST_F(FeedraPersistTest, EqualTimesKeepTheFirstRecord) {
    FeedraPersist store(root());
    TSMetaInfo key("SH", "600000", 3001, 60000);
    // Of the five entries the null is passed over, and of the three bars at 120000 the first in
    // the list wins, the one with close 2. The bar at 60000 is sorted in front of it.
    EXPECT_TRUE(store.writeData(key, {bar(120000, 2), nullptr, bar(60000, 1.5), bar(120000, 3),
                                      bar(120000, 4)},
                                "wb"));
    // 136 bytes are the 8-byte magic and two bars of 64, so the duplicates were dropped in writing
    // and not only in reading.
    EXPECT_EQ(bytesOf("SH/60/600000.DAT").size(), 8u + 2 * 64);
    Records out;
    ASSERT_TRUE(store.readData(key, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->time, 60000);
    EXPECT_EQ(static_cast<KLineData&>(*out[1]).closePrice, 2.0);
}

TEST_F(FeedraPersistTest, SnapshotsOlderThanFiveDaysAreSkipped) {
    FeedraPersist store(root());
    TSMetaInfo key("SH", "600000", 3000, 0);
    const int64 day = 86400000;
    // The horizon excludes its own edge: a snapshot exactly five days old is dropped like the one
    // of six days, and only the one from an hour ago reads back.
    EXPECT_TRUE(store.writeData(key, {snapshot(kNow - 6 * day), snapshot(kNow - 3600000),
                                      snapshot(kNow - 5 * day)},
                                "wb"));
    Records out;
    ASSERT_TRUE(store.readData(key, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->time, kNow - 3600000);
    EXPECT_EQ(static_cast<FeedraAllData&>(*out[0]).lastPrice, 3.5);

    // "ab" appends to the series.
    EXPECT_TRUE(store.writeData(key, {snapshot(kNow)}, "ab"));
    // `out` still holds the snapshot of the first read; without the clear the count of 2 would not
    // come from this read alone.
    out.clear();
    store.readData(key, out);
    EXPECT_EQ(out.size(), 2u);
}

TEST_F(FeedraPersistTest, PriceFactorsByMarket) {
    FeedraPersist store(root());
    // Prices are stored as scaled integers: by 10000 for SHO, SZO and ED, by 1000 for SH. The
    // factor depends on the whole market name, since SH and SHO differ.
    for (const char* market : {"SH", "SHO", "SZO", "ED"}) {
        TSMetaInfo key(market, "10000001", 3001, 60000);
        ASSERT_TRUE(store.writeData(key, {bar(60000, 1.23456)}, "wb"));
        std::string bytes = bytesOf(std::string(market) + "/60/10000001.DAT");
        bool fine = std::string(market) != "SH";
        // Offset 24 is the 8-byte magic plus 16 bytes into the first bar, where a price lies.
        // Scaling rounds to the nearest integer: 1.23456 gives 12345.6 and so 12346, or 1234.56
        // and so 1235. Truncation would give 12345 and 1234.
        EXPECT_EQ(int32At(bytes, 8 + 16), fine ? 12346 : 1235) << market;
        std::vector<KLineData> bars;
        store.readKline(key, bars);
        ASSERT_EQ(bars.size(), 1u);
        // What the factor cut off is gone after reading: 12346 / 10000 is 1.2346 and 1235 / 1000
        // is 1.235.
        EXPECT_DOUBLE_EQ(bars[0].closePrice, fine ? 1.2346 : 1.235) << market;
    }
}

TEST_F(FeedraPersistTest, PointsBecomePseudoBarsUnderED) {
    FeedraPersist store(root());
    std::vector<int64> times{1000, 2000, 3000, 4000};
    // A NaN takes the last value before it, so the point at 3000 becomes 1.5. The NaN at 1000 has
    // nothing before it and is dropped, which leaves three bars from four points.
    std::vector<double> values{kNaN, 1.5, kNaN, 2.0};
    // The caller's market and type are replaced; the mode is not used.
    EXPECT_TRUE(store.writeData({"SHO", "IDX1", 4002, 60000}, times, values, "ab"));
    EXPECT_FALSE(exists("SHO"));
    std::vector<KLineData> bars;
    store.readKline({"ED", "IDX1", 3001, 60000}, bars);
    ASSERT_EQ(bars.size(), 3u);
    const int64 t[] = {2000, 3000, 4000};
    const double v[] = {1.5, 1.5, 2.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bars[i].time, t[i]);
        EXPECT_EQ(bars[i].openPrice, v[i]);
        EXPECT_EQ(bars[i].highPrice, v[i]);
        EXPECT_EQ(bars[i].lowPrice, v[i]);
        EXPECT_EQ(bars[i].closePrice, v[i]);
        // The amount is made up from the value, 1.5 giving 1500, and is compared exactly because
        // it is not scaled like the prices.
        EXPECT_EQ(bars[i].amount, v[i] * 1000.0);
    }
    // Written again, the file is replaced, not appended to.
    EXPECT_TRUE(store.writeData({"SH", "IDX1", 3001, 60000}, times, values, "ab"));
    // This call names SH and the first one SHO, yet both end in ED/60/IDX1.DAT. Replacing leaves 8
    // + 3 * 64 = 200 bytes; appending three more bars would make 392.
    EXPECT_EQ(bytesOf("ED/60/IDX1.DAT").size(), 8u + 3 * 64);

    // Only NaN values, or no points: nothing to write.
    std::vector<int64> one{1000};
    std::vector<double> nan{kNaN};
    // The one NaN has no earlier value to take over, so no bar is left and the answer is false.
    EXPECT_FALSE(store.writeData({"SH", "IDX2", 3001, 60000}, one, nan, "wb"));
    // Fewer values than times: the extra times are ignored.
    std::vector<int64> three{3000, 1000, 2000};
    std::vector<double> two{7.0, 8.0};
    // Times and values pair up by position before the sort: (3000, 7.0) and (1000, 8.0), while
    // 2000 has no value. After sorting, 1000 comes first and brings its 8.0 along.
    EXPECT_TRUE(store.writeData({"SH", "IDX3", 3001, 60000}, three, two, "wb"));
    bars.clear();
    store.readKline({"ED", "IDX3", 3001, 60000}, bars);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].time, 1000);  // sorted by time
    EXPECT_EQ(bars[0].closePrice, 8.0);
}

TEST_F(FeedraPersistTest, UpdateMergesByBucket) {
    FeedraPersist store(root());
    TSMetaInfo key("SH", "IDX", 3001, 60000);
    std::vector<int64> storedTimes{0, 60000, 120000};
    std::vector<double> storedValues{1, 2, 3};
    // Nothing stored yet: the points are written as they are.
    ASSERT_TRUE(store.updateData(key, storedTimes, storedValues, 60000, "wb"));
    // Deliberately out of order. With buckets of 60000 ms, 61000 / 60000 is 1, the bucket of the
    // stored point 60000, while 180000 opens bucket 3.
    std::vector<int64> newTimes{180000, 61000};
    std::vector<double> newValues{8, 9};
    // The mode is "ab", yet the merged series replaces the file: an append would have left the old
    // bar at 60000 in it.
    ASSERT_TRUE(store.updateData(key, newTimes, newValues, 60000, "ab"));
    std::vector<KLineData> bars;
    store.readKline({"ED", "IDX", 3001, 60000}, bars);
    ASSERT_EQ(bars.size(), 4u);
    // In bucket 1 the new point wins with its time as well as its value, so 61000 stands where
    // 60000 was. Buckets 0 and 2 got no new point and keep theirs.
    const int64 t[] = {0, 61000, 120000, 180000};
    const double v[] = {1, 9, 3, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bars[i].time, t[i]) << i;
        EXPECT_EQ(bars[i].closePrice, v[i]) << i;
        // This differs from writeData with points, which sets the amount to the value times 1000.
        EXPECT_EQ(bars[i].amount, 0.0);  // updates make no amount
    }
    // A bucket needs a positive width.
    EXPECT_FALSE(store.updateData(key, newTimes, newValues, 0, "wb"));
    // The width is a divisor when points are put into buckets, so zero and negative widths are
    // turned down before any merging.
    EXPECT_FALSE(store.updateData(key, newTimes, newValues, -60000, "wb"));
    std::vector<int64> none;
    // Without times there are no points, whatever `newValues` holds.
    EXPECT_FALSE(store.updateData(key, none, newValues, 60000, "wb"));
}

// updateTime stores a number as eight bytes in a file named `date` inside the named directory.
// needToClear answers false only if that file can be read in full and holds the same number.
TEST_F(FeedraPersistTest, DateFiles) {
    FeedraPersist store(root());
    EXPECT_TRUE(store.needToClear("SH/60", 20240101));  // no file
    EXPECT_TRUE(exists("SH/60"));                         // its directory is made
    store.updateTime("SH/60", 20240101);
    EXPECT_EQ(bytesOf("SH/60/date").size(), 8u);
    int64 stored = 0;
    // The string from bytesOf is a temporary that lives until the end of this statement, long
    // enough for the copy.
    std::memcpy(&stored, bytesOf("SH/60/date").data(), 8);
    EXPECT_EQ(stored, 20240101);
    EXPECT_FALSE(store.needToClear("SH/60", 20240101));
    EXPECT_TRUE(store.needToClear("SH/60", 20240102));
    // Each directory has its own date file, so the number stored for SH/60 says nothing about SZ.
    EXPECT_TRUE(store.needToClear("SZ", 20240101));
    writeFile("BJ/date", std::string(7, '\0'));  // shorter than 8 bytes
    // Asking about 0 matters: seven zero bytes read into a zeroed int64 would compare equal to it,
    // so the length has to be checked too.
    EXPECT_TRUE(store.needToClear("BJ", 0));
    // Missing directories are made, nested ones too, and a negative number is stored like any
    // other.
    store.updateTime("fresh/dir", -5);
    EXPECT_FALSE(store.needToClear("fresh/dir", -5));
}

TEST_F(FeedraPersistTest, RemoveAndRead) {
    FeedraPersist store(root());
    TSMetaInfo key("SH", "600000", 3001, 60000);
    // Two kinds of nothing to remove: without the directory the answer is true, but once the
    // directory exists the answer tells whether a file was removed, so a missing file gives false.
    EXPECT_TRUE(store.removeData(key));  // no directory
    fs::create_directories(rootDir / "SH/60");
    EXPECT_FALSE(store.removeData(key));  // directory without the file
    ASSERT_TRUE(store.writeData(key, {bar(60000, 1)}, "wb"));
    EXPECT_TRUE(store.removeData(key));
    EXPECT_FALSE(exists("SH/60/600000.DAT"));

    Records out;
    EXPECT_FALSE(store.readData(key, out));  // missing file
    std::vector<KLineData> bars;
    store.readKline(key, bars);
    EXPECT_TRUE(bars.empty());

    // A type without a file form: the file opens, nothing is appended.
    writeFile("SH/300/600000_4003.DAT", std::string(64, '\x01'));
    // True means that the file could be read, not that records came out of it; callers have to
    // look at `out` for that.
    EXPECT_TRUE(store.readData({"SH", "600000", 4003, 300000}, out));
    EXPECT_TRUE(out.empty());
}

TEST_F(FeedraPersistTest, DepthSeriesReadsBack) {
    FeedraPersist store(root());
    // The record written is a FeedraDepthDataEx, but the test asks only for a FeedraDepthData
    // back, since the series type decides what readData creates.
    auto depth = std::make_shared<FeedraDepthDataEx>();
    depth->time = kNow;
    depth->lastPrice = 8.5;
    depth->bidPrices[9] = 8.41;
    depth->askVolumes[9] = 900;
    TSMetaInfo key("SH", "600000", 1010, 3000);
    ASSERT_TRUE(store.writeData(key, {depth}, "wb"));
    Records out;
    ASSERT_TRUE(store.readData(key, out));
    ASSERT_EQ(out.size(), 1u);
    // A record of the wrong type gives null here and stops the test at the ASSERT, before its
    // members are read.
    const auto* read = dynamic_cast<const FeedraDepthData*>(out[0].get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->time, kNow);
    EXPECT_DOUBLE_EQ(read->lastPrice, 8.5);
    EXPECT_DOUBLE_EQ(read->bidPrices[9], 8.41);
    EXPECT_EQ(read->askVolumes[9], 900);
}

TEST_F(FeedraPersistTest, RecordTypesOfSeries) {
    FeedraPersist store(root());
    EXPECT_TRUE(std::dynamic_pointer_cast<FeedraAllData>(store.getFeedraBase({"SH", "1", 3000, 0})));
    EXPECT_TRUE(std::dynamic_pointer_cast<KLineData>(store.getFeedraBase({"SH", "1", 3001, 0})));
    EXPECT_TRUE(std::dynamic_pointer_cast<DividData>(store.getFeedraBase({"SH", "1", 4000, 0})));
    EXPECT_TRUE(std::dynamic_pointer_cast<BuySellData>(store.getFeedraBase({"SH", "1", 4002, 0})));
    EXPECT_TRUE(std::dynamic_pointer_cast<FeedraDepthData>(store.getFeedraBase({"SH", "1", 1010, 0})));
    auto plain = store.getFeedraBase({"SH", "1", 4003, 0});
    // typeid on a dereferenced null pointer throws, so the pointer is asserted first.
    ASSERT_TRUE(plain);
    // A cast to FeedraBase would succeed for every record type; only typeid shows that this is the
    // plain base and nothing derived.
    EXPECT_EQ(typeid(*plain), typeid(FeedraBase));
}

TEST_F(FeedraPersistTest, KeysCannotLeaveTheRoot) {
    FeedraPersist store(root());
    // A slash in the code is refused even where the path would stay below the root, as in "a/b",
    // and so is the market ".". The length 3 keeps the NUL inside the string; a plain literal
    // would end at "a". C file functions end a name at a NUL, so they would open another path than
    // the key spells.
    const TSMetaInfo refused[] = {
        {"..", "600000", 3001, 60000},     {".", "600000", 3001, 60000},
        {"SH", "../../escape", 3001, 60000}, {"../..", "x", 3001, 60000},
        {"SH/../..", "x", 3001, 60000},    {"SH", "a/b", 3001, 60000},
        {"SH", std::string("a\0b", 3), 3001, 60000}, {"/tmp", "x", 3001, 60000},
    };
    for (const TSMetaInfo& key : refused) {
        EXPECT_FALSE(store.writeData(key, {bar(60000, 1)}, "wb")) << key.market << " " << key.code;
        // Reading and removing must refuse the same keys as writing, because all three build their
        // path from the key.
        Records out;
        EXPECT_FALSE(store.readData(key, out));
        EXPECT_FALSE(store.removeData(key));
    }
    // Points go to market "ED": only the code can be refused there.
    std::vector<int64> times{60000};
    std::vector<double> values{1};
    EXPECT_FALSE(store.writeData({"SH", "../../escape", 3001, 60000}, times, values, "wb"));
    EXPECT_FALSE(store.updateData({"SH", "a/b", 3001, 60000}, times, values, 60000, "wb"));
    // "SH/.." names the root itself and is refused as well: a step up is not accepted even when
    // the path does not end outside.
    for (const char* name : {"..", "../x", "a/../../x", "SH/.."}) {
        store.updateTime(name, 1);
        // True right after updateTime with the same number shows that nothing was stored.
        EXPECT_TRUE(store.needToClear(name, 1)) << name;
    }
    // The listing starts at `base`, so a file written beside the root would show up here too.
    EXPECT_EQ(tree(), std::vector<std::string>{"root"});

    // Dots inside names are fine: they stay below the root.
    EXPECT_TRUE(store.writeData({"SH", "..", 3001, 60000}, {bar(60000, 1)}, "wb"));
    // The code ".." gets ".DAT" added to it, which makes "...DAT", an ordinary file name and no
    // step up. As a market, a directory name of its own, ".." is refused.
    EXPECT_TRUE(exists("SH/60/...DAT"));
    store.updateTime("a..b/c", 3);
    // Names for date files may contain slashes, unlike codes; they are judged part by part, and
    // "a..b" is not "..".
    EXPECT_FALSE(store.needToClear("a..b/c", 3));
}

TEST_F(FeedraPersistTest, NonAsciiRootAndCode) {
    // UTF-8 names pass through the conversion to the local code page (the
    // identity under the test's locale) in the root and the code alike.
    fs::path utf8Root = base / "\xE6\x95\xB0\xE6\x8D\xAE";
    FeedraPersist store(utf8Root.string());
    // The copy writes and the original reads, so both have to work on the same root.
    FeedraPersist copy(store);
    TSMetaInfo key("SH", "\xE4\xB8\xAD", 3001, 60000);
    ASSERT_TRUE(copy.writeData(key, {bar(60000, 1)}, "wb"));
    // The test never makes this root; writeData creates it along with the directories below.
    EXPECT_TRUE(fs::exists(utf8Root / "SH/60/\xE4\xB8\xAD.DAT"));
    Records out;
    EXPECT_TRUE(store.readData(key, out));
    EXPECT_EQ(out.size(), 1u);
}

TEST_F(FeedraPersistTest, AppendedBarsFollowTheSeries) {
    FeedraPersist store(root());
    TSMetaInfo key("SH", "600000", 3001, 60000);
    ASSERT_TRUE(store.writeData(key, {bar(60000, 1), bar(120000, 2)}, "wb"));
    ASSERT_TRUE(store.writeData(key, {bar(180000, 3)}, "ab"));
    // 200 bytes: the magic stands once at the start. Had the append written it again, the size
    // would be 208 and the third bar would be read from the wrong offset.
    EXPECT_EQ(bytesOf("SH/60/600000.DAT").size(), 8u + 3 * 64);
    Records out;
    ASSERT_TRUE(store.readData(key, out));
    ASSERT_EQ(out.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i]->time, 60000 * (i + 1));
        EXPECT_EQ(static_cast<KLineData&>(*out[i]).closePrice, i + 1.0);
    }
    // Appending to a file that does not exist yet starts it with the magic.
    TSMetaInfo fresh("SH", "600001", 3001, 60000);
    ASSERT_TRUE(store.writeData(fresh, {bar(60000, 1)}, "ab"));
    EXPECT_EQ(bytesOf("SH/60/600001.DAT").size(), 8u + 64);

    // Bars are not appended to a file of another form (here a version-1 bar
    // file of one record): it stays as it was.
    std::string v1(56, '\0');
    v1[0] = 60;
    writeFile("SH/60/600002.DAT", v1);
    feedra_testing::LogCapture capture(log4cxx::Level::getWarn());
    // The two forms have records of different sizes, 56 and 64 bytes, so a file holding both could
    // not be read as one series. The append is refused instead of converting the old file.
    EXPECT_FALSE(store.writeData({"SH", "600002", 3001, 60000}, {bar(120000, 2)}, "ab"));
    EXPECT_EQ(bytesOf("SH/60/600002.DAT"), v1);
    EXPECT_EQ(capture.count(root() + "/SH/60/600002.DAT", 30000), 1u);
}

TEST_F(FeedraPersistTest, RecordsOfAnotherTypeAreSkipped) {
    FeedraPersist store(root());
    TSMetaInfo key("SH", "600000", 3000, 0);
    ASSERT_TRUE(store.writeData(key, {snapshot(kNow - 1000)}, "wb"));
    const std::string before = bytesOf("SH/0/600000.DAT");
    auto depth = std::make_shared<FeedraDepthData>();
    depth->time = kNow;
    feedra_testing::LogCapture capture(log4cxx::Level::getWarn());

    // Nothing of the series' type: false, one WARN, the file untouched.
    EXPECT_FALSE(store.writeData(key, {bar(kNow, 1)}, "ab"));
    EXPECT_FALSE(store.writeData(key, {depth}, "ab"));
    // Here the mode is "wb", which empties a file when it is opened. The bytes compared below are
    // unchanged, so a batch without a single record of the series' type must be turned down before
    // that.
    EXPECT_FALSE(store.writeData(key, {bar(kNow, 1), depth}, "wb"));
    EXPECT_EQ(bytesOf("SH/0/600000.DAT"), before);
    auto lines = capture.lines();
    // One line for each refused call, not for each record: the third call skipped two records and
    // reports them together as count:2.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].levelName, "WARN");
    EXPECT_EQ(lines[2].message,
              "[" + std::to_string(reinterpret_cast<uintptr_t>(&store)) +
                  "] [feedra::FeedraPersist::writeData] skip records of another type, path:" +
                  root() + "/SH/0/600000.DAT, type:3000, count:2");

    // Mixed: the snapshot is written, the others skipped, and the call fails.
    capture.clear();
    // False does not mean that nothing was written: the snapshot in the middle does reach the
    // file. A caller that repeats the call on false would append it again.
    EXPECT_FALSE(store.writeData(key, {depth, snapshot(kNow), bar(kNow - 5, 1)}, "ab"));
    EXPECT_EQ(capture.count("count:2", 30000), 1u);
    // Snapshot files have no magic in front, so two records are exactly 288 bytes.
    EXPECT_EQ(bytesOf("SH/0/600000.DAT").size(), 2 * 144u);
    Records out;
    ASSERT_TRUE(store.readData(key, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1]->time, kNow);

    // A series type without a file form holds no records at all.
    EXPECT_FALSE(store.writeData({"SH", "600000", 4003, 0}, {bar(60000, 1)}, "wb"));
    // The file is not even created, whereas an empty list for the same type leaves an empty file.
    EXPECT_FALSE(exists("SH/0/600000_4003.DAT"));
    // The snapshot Ex variants are of the series' type.
    auto ex = std::make_shared<FeedraAllDataEx1>();
    ex->time = kNow + 1;
    EXPECT_TRUE(store.writeData(key, {ex}, "ab"));
}

TEST_F(FeedraPersistTest, WriteFailuresAreReported) {
    FeedraPersist store(root());
    // The directories must exist before the links can be placed at the paths the store will build.
    fs::create_directories(rootDir / "SH/60");
    fs::create_directories(rootDir / "SH/0");
    fs::create_directories(rootDir / "ED/60");
    // /dev/full can be opened for writing, but each write to it fails with ENOSPC. Records this
    // small wait in the stdio buffer, so the error may first show when the file is flushed or
    // closed, and those results have to be checked too.
    fs::create_symlink("/dev/full", rootDir / "SH/60/600000.DAT");
    fs::create_symlink("/dev/full", rootDir / "SH/0/600000.DAT");
    fs::create_symlink("/dev/full", rootDir / "ED/60/IDX.DAT");
    feedra_testing::LogCapture capture(log4cxx::Level::getWarn());
    EXPECT_FALSE(store.writeData({"SH", "600000", 3001, 60000}, {bar(60000, 1)}, "wb"));
    EXPECT_FALSE(store.writeData({"SH", "600000", 3000, 0}, {snapshot(kNow)}, "wb"));
    std::vector<int64> times{60000};
    std::vector<double> values{1.5};
    EXPECT_FALSE(store.writeData({"SH", "IDX", 3001, 60000}, times, values, "wb"));
    EXPECT_FALSE(store.updateData({"SH", "IDX", 3001, 60000}, times, values, 60000, "wb"));
    // Taken from the system so that the comparison holds for whatever wording it uses.
    const std::string full = boost::system::error_code(ENOSPC, boost::system::system_category()).message();
    EXPECT_EQ(capture.count("write file error, path:" + root() + "/SH/60/600000.DAT, error:" + full), 1u);
    EXPECT_EQ(capture.count("write file error, path:" + root() + "/SH/0/600000.DAT, error:" + full), 1u);
    // Two lines, because writeData with points and updateData both go to the ED file.
    EXPECT_EQ(capture.count("write file error, path:" + root() + "/ED/60/IDX.DAT, error:" + full), 2u);

    // A mode that cannot write writes nothing and says so.
    TSMetaInfo key("SZ", "000001", 3001, 60000);
    ASSERT_TRUE(store.writeData(key, {bar(60000, 1)}, "wb"));
    const std::string before = bytesOf("SZ/60/000001.DAT");
    EXPECT_FALSE(store.writeData(key, {bar(120000, 2)}, "rb"));
    // A null mode is answered like one that cannot write.
    EXPECT_FALSE(store.writeData(key, {bar(120000, 2)}, nullptr));
    EXPECT_EQ(bytesOf("SZ/60/000001.DAT"), before);
}

TEST_F(FeedraPersistTest, OpenFailuresAreLogged) {
    FeedraPersist store(root());
    // A file where the market's directory should be: nothing below it opens.
    writeFile("SH", "not a directory");
    TSMetaInfo key("SH", "600000", 3001, 60000);
    // Capturing from TRACE up makes the count of two lines below strict: an extra message of a
    // lower level would break it too.
    feedra_testing::LogCapture capture(log4cxx::Level::getTrace());
    EXPECT_FALSE(store.writeData(key, {bar(60000, 1)}, "wb"));
    Records out;
    EXPECT_FALSE(store.readData(key, out));
    // The system's text for ENOTDIR, the error for a path that goes through a plain file.
    const std::string notDir = boost::system::error_code(ENOTDIR, boost::system::system_category()).message();
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    const std::string path = root() + "/SH/60/600000.DAT";
    EXPECT_EQ(lines[0].levelName, "WARN");
    EXPECT_NE(lines[0].message.find("[feedra::FeedraPersist::writeData] open file error, path:" + path +
                                    ", error:" + notDir),
              std::string::npos);
    EXPECT_EQ(lines[1].levelName, "WARN");
    EXPECT_NE(lines[1].message.find("[feedra::FeedraPersist::readData] open file error, path:" + path +
                                    ", error:" + notDir),
              std::string::npos);

    // A directory at the series' path opens but cannot be read.
    capture.clear();
    fs::create_directories(rootDir / "SZ/60/000001.DAT");
    // The open succeeds here, so the failure has to be found at the first read; taking it for an
    // empty file would give true.
    EXPECT_FALSE(store.readData({"SZ", "000001", 3001, 60000}, out));
    EXPECT_EQ(capture.count("read file error, path:" + root() + "/SZ/60/000001.DAT", 30000), 1u);
    // A series never written is an answer, not a failure.
    capture.clear();
    EXPECT_FALSE(store.readData({"SZ", "000002", 3001, 60000}, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(FeedraPersistTest, OutOfRangeValuesReadBackAsNaN) {
    FeedraPersist store(root());
    // A point of 250000.0 scaled by 10000 and a close of 3e6 scaled by 1000
    // do not fit 32 bits.
    std::vector<int64> times{60000, 120000};
    // 250000.0 * 10000 is 2500000000, above the int32 limit of 2147483647; 2.5 becomes 25000 and
    // fits.
    std::vector<double> values{250000.0, 2.5};
    // The write still succeeds: a price that does not fit is no error, and the caller learns of it
    // only as NaN on reading.
    ASSERT_TRUE(store.writeData({"SH", "IDX", 3001, 60000}, times, values, "wb"));
    std::vector<KLineData> points;
    store.readKline({"ED", "IDX", 3001, 60000}, points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(std::isnan(points[0].closePrice));
    EXPECT_TRUE(std::isnan(points[0].openPrice));
    // The amount does not share the 32-bit limit of the prices and comes back whole from the same
    // record.
    EXPECT_EQ(points[0].amount, 250000.0 * 1000.0);
    EXPECT_DOUBLE_EQ(points[1].closePrice, 2.5);

    TSMetaInfo key("SH", "600000", 3001, 60000);
    auto big = bar(60000, 10);
    big->closePrice = 3e6;
    // Amounts have a limit too, though a far higher one: 250000000 came back above, while 1e300
    // reads as NaN.
    big->amount = 1e300;
    ASSERT_TRUE(store.writeData(key, {big}, "wb"));
    Records out;
    ASSERT_TRUE(store.readData(key, out));
    ASSERT_EQ(out.size(), 1u);
    const auto& read = static_cast<const KLineData&>(*out[0]);
    EXPECT_TRUE(std::isnan(read.closePrice));
    EXPECT_TRUE(std::isnan(read.amount));
    // Each field is judged by itself, so the prices that fit survive beside the NaN.
    EXPECT_EQ(read.openPrice, 10.0);
}

TEST_F(FeedraPersistTest, BarTimesFrom2038AreNotWritten) {
    FeedraPersist store(root());
    TSMetaInfo key("SH", "600000", 3001, 60000);
    // Bars store their time as signed 32-bit seconds. This is the last that fits; one second more
    // is 2147483648 and does not.
    const int64 last = 2147483647LL * 1000;  // 2038-01-19 03:14:07 UTC
    feedra_testing::LogCapture capture(log4cxx::Level::getWarn());
    EXPECT_TRUE(store.writeData(key, {bar(last, 1)}, "wb"));
    // The bar that fits is written although the call returns false, and since "wb" starts the file
    // anew, the single record read back below comes from this call.
    EXPECT_FALSE(store.writeData(key, {bar(last, 1), bar(last + 1000, 2)}, "wb"));
    EXPECT_EQ(capture.count("1 of 2 records not written", 30000), 1u);
    Records out;
    ASSERT_TRUE(store.readData(key, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->time, last);
    // Buy/sell totals keep their time in 32-bit seconds too.
    auto buySell = std::make_shared<BuySellData>();
    buySell->time = last + 1000;
    EXPECT_FALSE(store.writeData({"SH", "600000", 4002, 0}, {buySell}, "wb"));
}

TEST_F(FeedraPersistTest, EmptyRootIsRefused) {
    // Without a root every key would name a path from the filesystem's root:
    // {"tmp", code, 3001, 0} is /tmp/0/<code>.DAT.
    const fs::path dir = "/tmp/0";
    // Remembers whether the test made /tmp/0 itself, so that at the end it removes only a
    // directory of its own.
    const bool made = !fs::exists(dir);
    fs::create_directories(dir);
    // A random code keeps the test away from files that others may have in /tmp/0.
    const std::string code = fs::unique_path("feedra-outside-%%%%-%%%%").string();
    const fs::path outside = dir / (code + ".DAT");
    // A file waits exactly where the key would point without a root, with the size of a one-bar
    // series. A read that got through would find something to open, and a removal something to
    // delete.
    std::ofstream(outside.string(), std::ios::binary) << std::string(8 + 64, '\0');

    FeedraPersist store("");
    TSMetaInfo key("tmp", code, 3001, 0);
    Records out;
    EXPECT_FALSE(store.readData(key, out));
    std::vector<KLineData> bars;
    store.readKline(key, bars);
    EXPECT_FALSE(store.removeData(key));
    EXPECT_FALSE(store.writeData(key, {bar(60000, 1)}, "wb"));
    // Still there after removeData, so the refusal came before the file system was touched.
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(fs::file_size(outside), 8u + 64);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(bars.empty());
    const std::string name = "tmp/" + code;
    store.updateTime(name, 1);
    EXPECT_TRUE(store.needToClear(name, 1));
    // Joined to an empty root, the name would become a directory directly under /tmp.
    EXPECT_FALSE(fs::exists("/" + name));

    fs::remove(outside);
    if (made) fs::remove(dir);
}

TEST_F(FeedraPersistTest, RecordsOutOfOrderWriteTheSortedSeries) {
    // Series long enough to be written in several chunks before the record
    // out of order comes: the file must hold what the sorted series gives,
    // after what it held for "ab".
    const int n = 40000;
    // Used by the third form below, which captures it by reference; both live in this scope.
    auto depth = [](int64 time) {
        auto d = std::make_shared<FeedraDepthData>();
        d->time = time;
        d->lastPrice = 2.5;
        d->bidPrices[9] = 2.4;
        return d;
    };
    // One entry for each way of storing a series, so that the loop can run the same steps for
    // bars, snapshots and depth records.
    struct Form {
        int32 type;
        int64 period;
        std::function<std::shared_ptr<FeedraBase>(int64, double)> make;
    } forms[] = {
        {3001, 60000, [](int64 t, double v) { return bar(t, v); }},
        {3000, 0, [](int64 t, double v) { auto s = snapshot(t); s->lastPrice = v; return s; }},
        {1010, 3000, [&](int64 t, double v) { auto d = depth(t); d->lastPrice = v; return d; }},
    };
    for (const Form& form : forms) {
        for (const char* mode : {"wb", "ab"}) {
            SCOPED_TRACE(std::to_string(form.type) + " " + mode);
            FeedraPersist store(root());
            // Puts the whole series into the last 40010 seconds, about eleven hours before kNow,
            // so the five-day horizon for snapshots drops none of it.
            const int64 start = kNow - 1000LL * (n + 10);
            Records sorted, mixed;
            // The values run from 1 to 7 and repeat, so neighbours differ and records in the wrong
            // order would change the bytes.
            for (int i = 0; i < n; ++i) sorted.push_back(form.make(start + 1000LL * i, 1 + i % 7));
            mixed = sorted;
            // One record moved to the end, and a later one of an earlier time.
            std::rotate(mixed.begin() + n / 2, mixed.begin() + n / 2 + 1, mixed.end());
            // Same time as the sixth record, whose value is 6. The first of equal times wins, so
            // 99 must not reach the file, and `mixed` comes down to the same n records as
            // `sorted`.
            mixed.push_back(form.make(start + 5000, 99));
            TSMetaInfo a("SH", "600001", form.type, form.period);
            TSMetaInfo b("SH", "600002", form.type, form.period);
            const std::string dir = "SH/" + std::to_string(form.period / 1000) + "/";
            const std::string suffix = form.type == 1010 ? "_1010.DAT" : ".DAT";
            // Starts both files with one older record. It gives "ab" something to keep and "wb"
            // something to replace, and the "wb" here also clears what the previous mode left.
            for (const TSMetaInfo& key : {a, b})
                ASSERT_TRUE(store.writeData(key, {form.make(start - 5000, 3)}, "wb"));
            EXPECT_TRUE(store.writeData(a, mixed, mode));
            EXPECT_TRUE(store.writeData(b, sorted, mode));
            const std::string bytes = bytesOf(dir + "600001" + suffix);
            // Comparing bytes with the series written in order also catches leftovers or doubled
            // chunks from before the disorder was noticed.
            EXPECT_EQ(bytes, bytesOf(dir + "600002" + suffix));
            Records out;
            ASSERT_TRUE(store.readData(a, out));
            // "ab" keeps the older record, so 40001 come back; "wb" drops it and leaves 40000.
            EXPECT_EQ(out.size(), static_cast<size_t>(std::string(mode) == "ab" ? n + 1 : n));
        }
    }
}

namespace {
// A snapshot with a writer of its own.
struct MarkedSnapshot : FeedraAllData {
    // Ignores the set and the factor it is given and puts one block of 'M' bytes, the size of a
    // stored snapshot, at the file's current position. It returns 1 only if the whole block was
    // taken.
    int writeToFile(FILE* file, const FeedraBaseSet&, double) override {
        const std::string marks(sizeof(PersistFeedraAllData), 'M');
        return fwrite(marks.data(), marks.size(), 1, file) == 1 ? 1 : 0;
    }
};
}  // namespace

TEST_F(FeedraPersistTest, SnapshotsAreWrittenByTheirOwnWriter) {
    FeedraPersist store(root());
    auto marked = std::make_shared<MarkedSnapshot>();
    marked->time = kNow - 2000;
    TSMetaInfo key("SH", "600000", 3000, 0);
    // By time the marked snapshot is the second of three, so its block belongs at offset 144. Its
    // plain neighbours show that one record's writer is not used for the whole run.
    ASSERT_TRUE(store.writeData(key, {snapshot(kNow - 3000), marked, snapshot(kNow - 1000)}, "wb"));
    const std::string bytes = bytesOf("SH/0/600000.DAT");
    ASSERT_EQ(bytes.size(), 3 * 144u);
    EXPECT_EQ(bytes.substr(144, 144), std::string(144, 'M'));
    int64 first = 0, last = 0;
    std::memcpy(&first, bytes.data(), sizeof first);
    // 288 is 2 * 144, the start of the third record; a stored snapshot begins with its time as an
    // int64.
    std::memcpy(&last, bytes.data() + 288, sizeof last);
    EXPECT_EQ(first, kNow - 3000);
    EXPECT_EQ(last, kNow - 1000);
}
