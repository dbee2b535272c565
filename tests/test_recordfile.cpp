// Binary record files: bytes checked against files built by a Python oracle
// from the layouts (struct.pack), round trips, truncated and corrupt files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "feedra/bardata.h"
#include "feedra/recordfile.h"
#include "feedra/snapshot.h"
#include "testing/oracle.h"

using namespace feedra;
using namespace feedra_testing;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A temporary binary stream, closed (and deleted) with the object.
struct TempFile {
    FILE* f = std::tmpfile();
    ~TempFile() {
        if (f) fclose(f);
    }
    // Flushes first, since bytes still in the stdio buffer would be missed and an update stream
    // needs a flush or seek between writing and reading. The position is left at the start, so a
    // reader called next sees the whole file and a writer would overwrite it.
    std::string bytes() const {
        fflush(f);
        fseek(f, 0, SEEK_SET);
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        fseek(f, 0, SEEK_SET);
        return out;
    }
    // Writes from the start and rewinds, but does not shorten the file: after longer contents the
    // old tail would remain. The calls here use a new file or longer data.
    void put(const std::string& data) {
        fseek(f, 0, SEEK_SET);
        fwrite(data.data(), 1, data.size(), f);
        fflush(f);
        fseek(f, 0, SEEK_SET);
    }
};

// One JSON object of numbers for the oracle.
class Json {
public:
    // JSON has no literals for NaN and infinity, so these go to the oracle as the texts "nan",
    // "inf" and "-inf".
    Json& num(const char* key, double v) {
        return raw(key, std::isfinite(v) ? fmt(v) : std::string("\"") + (std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf") + "\"");
    }
    // Kept apart from num so that 64-bit values go out with all their digits; a double is exact
    // for whole numbers up to 2^53 and can round beyond that.
    Json& integer(const char* key, long long v) { return raw(key, std::to_string(v)); }
    template <typename T>
    Json& list(const char* key, const T* v, int n) {
        std::string s = "[";
        for (int i = 0; i < n; ++i) s += (i ? "," : "") + fmt(static_cast<double>(v[i]));
        return raw(key, s + "]");
    }
    // Nothing is escaped, so v must be free of quotes, backslashes and control characters.
    Json& text(const char* key, const std::string& v) { return raw(key, "\"" + v + "\""); }
    std::string str() const { return "{" + body_ + "}"; }

private:
    static std::string fmt(double v) {
        // 17 significant digits bring a double back bit for bit when parsed. The longest form has
        // 24 characters, as in -1.7976931348623157e+308, so 40 is enough.
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return buf;
    }
    Json& raw(const char* key, const std::string& v) {
        body_ += (body_.empty() ? "\"" : ",\"") + std::string(key) + "\":" + v;
        return *this;
    }
    std::string body_;
};

std::string oracleFile(const std::string& form, double factor, const std::vector<std::string>& records) {
    std::string doc = "{\"form\":\"" + form + "\",\"factor\":" + std::to_string(factor) + ",\"records\":[";
    for (size_t i = 0; i < records.size(); ++i) doc += (i ? "," : "") + records[i];
    doc += "]}";
    // The oracle prints hex, which becomes raw bytes here. A function that returns a value cannot
    // use ASSERT, so a failing oracle is noted and the caller's comparison runs on whatever came
    // back.
    OracleResult r = runOracle("record_file_oracle.py", {}, doc);
    EXPECT_EQ(r.status, 0) << "oracle failed on " << doc;
    return fromHex(r.output);
}

// Values are passed unscaled and in milliseconds, so the oracle does the scaling, rounding and
// wrapping by itself and the C++ conversions are checked against a second implementation.
std::string barJson(const KLineData& b) {
    return Json()
        .integer("time", b.time).num("openPrice", b.openPrice).num("highPrice", b.highPrice)
        .num("lowPrice", b.lowPrice).num("closePrice", b.closePrice).num("valueD", b.valueD)
        .integer("volume", b.volume).num("amount", b.amount).integer("openInterest", b.openInterest)
        .num("adjustFactor", b.adjustFactor).num("cumulativeAdjustFactor", b.cumulativeAdjustFactor)
        .num("lastClose", b.lastClose).integer("valueC", b.valueC)
        .str();
}

// Serves the 5-level and the 10-level snapshot, whose fields share their names; levels must not
// exceed the length of the four arrays of S.
template <typename S>
std::string snapshotJson(const S& s, int levels) {
    return Json()
        .integer("time", s.time).num("lastPrice", s.lastPrice).num("amount", s.amount)
        .integer("volume", s.volume).integer("openInterest", s.openInterest).num("value4", s.value4)
        .integer("value5", s.value5).num("value7", s.value7).num("openPrice", s.openPrice)
        .num("highPrice", s.highPrice).num("valueB", s.valueB).num("lowPrice", s.lowPrice)
        .num("lastClose", s.lastClose).list("askPrices", s.askPrices, levels)
        .list("askVolumes", s.askVolumes, levels).list("bidPrices", s.bidPrices, levels)
        .list("bidVolumes", s.bidVolumes, levels)
        .str();
}

std::shared_ptr<KLineData> bar(int64 time, double close) {
    auto b = std::make_shared<KLineData>();
    b->time = time;
    b->openPrice = b->highPrice = b->lowPrice = b->closePrice = close;
    return b;
}

// Bars that reach the edges of the conversions.
std::vector<std::shared_ptr<KLineData>> edgeBars() {
    // The bars must stand in ascending time, because the byte test builds the oracle's list in
    // this order while the file is written in the set's time order.
    std::vector<std::shared_ptr<KLineData>> bars;
    auto b = bar(-1500, 10.005);  // time toward zero: -1 s
    b->lowPrice = -1.2345;        // half away from zero: -1235
    b->highPrice = 0.0005;
    b->openPrice = -0.0005;
    b->valueD = 2.5e6;            // beyond int32 once scaled
    b->volume = (1LL << 32) + 7;  // low 32 bits: 7
    b->amount = -12.7;            // toward zero: -12
    b->openInterest = -3;
    b->adjustFactor = 0.5;
    b->cumulativeAdjustFactor = 1.1;
    b->lastClose = 9.9995;
    b->valueC = -42;
    bars.push_back(b);
    b = bar(1704049200000LL, kNaN);  // a Monday 03:00 at UTC+8
    b->amount = 1e30;                 // beyond int64
    b->highPrice = -std::numeric_limits<double>::infinity();
    b->volume = -1;
    bars.push_back(b);
    // One day and 0.999 s after the bar before: a Tuesday, for which adjustedTime is the plain
    // time, with milliseconds that the file drops.
    b = bar(1704135600999LL, 123.456789);
    b->amount = 987654321.99;
    b->volume = 2147483648LL;  // wraps to -2^31
    bars.push_back(b);
    return bars;
}

int32 int32At(const std::string& bytes, size_t offset) {
    int32 v;
    // memcpy allows offsets that are not aligned for int32 and gives the number in the byte order
    // of the machine. The four bytes must lie within the string, as nothing checks the offset.
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

}  // namespace

TEST(RecordFile, ScaledPriceRounding) {
    // Hand-computed: half away from zero, NaN and overflow to INT32_MIN.
    struct Case { double price, factor; int32 stored; } cases[] = {
        {10.005, 1000.0, 10005}, {-1.2345, 1000.0, -1235}, {0.0005, 1000.0, 1},
        {-0.0005, 1000.0, -1},   {12.3456, 10000.0, 123456}, {0.0, 1000.0, 0},
        {2147483.647, 1000.0, 2147483647}, {2147483.6475, 1000.0, std::numeric_limits<int32>::min()},
        {-2147483.648, 1000.0, std::numeric_limits<int32>::min()}, {kNaN, 1000.0, std::numeric_limits<int32>::min()},
        {std::numeric_limits<double>::infinity(), 1000.0, std::numeric_limits<int32>::min()},
    };
    // 2147483.6475 becomes 2147483647.5 and rounds to one past INT32_MAX, so it gets the marker,
    // while 2147483.647 just fits. The lowest price, -2147483.648, is in range, but its stored
    // form equals the marker.
    for (const Case& c : cases) EXPECT_EQ(scaledPrice(c.price, c.factor), c.stored) << c.price;

    // The rule as written, floor(x + 0.5) above 0 and ceil(x - 0.5) else,
    // then the int32 range, on the few steps around each half and each end
    // of the range.
    auto rule = [](double x) {
        double r = x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
        // The range check looks at the rounded value, so 2147483647.4 still fits and 2147483647.5
        // does not. NaN takes the ceil branch above and then fails both comparisons, which gives
        // the marker.
        return r >= -2147483648.0 && r <= 2147483647.0 ? static_cast<int32>(r)
                                                        : std::numeric_limits<int32>::min();
    };
    // 4503599627370495.5 is 2^52 - 0.5, the largest double that has a fraction, and 4.9e-324 is
    // the smallest positive one.
    const double points[] = {0.0, 0.5, 1.5, 2.5, 4503599627370495.5, 2147483647.5, 2147483648.5,
                             2147483646.5, 4.9e-324, 1e300, std::numeric_limits<double>::infinity()};
    for (double point : points) {
        for (double sign : {1.0, -1.0}) {
            double x = sign * point;
            // Steps back three times, so for a finite point the seven values below are the point
            // and three neighbours on either side. The one just under 0.5 matters: adding 0.5 to
            // it gives exactly 1.0 in double arithmetic, so the rule yields 1 where std::round
            // yields 0.
            for (int i = 0; i < 3; ++i) x = std::nextafter(x, -sign * HUGE_VAL);
            for (int i = 0; i < 7; ++i, x = std::nextafter(x, sign * HUGE_VAL))
                EXPECT_EQ(scaledPrice(x, 1.0), rule(x)) << std::hexfloat << x;
        }
    }
}

TEST(RecordFile, BarFileBytesMatchOracle) {
    for (double factor : {1000.0, 10000.0}) {
        FeedraBaseSet set;
        std::vector<std::string> json;
        for (const auto& b : edgeBars()) {
            set.insert(b);
            json.push_back(barJson(*b));
        }
        TempFile file;
        // The KLineData object selects the record type; what is written are the bars of the set,
        // not the object itself.
        EXPECT_EQ(KLineData().writeToFile(file.f, set, factor), 3);
        std::string bytes = file.bytes();
        EXPECT_EQ(bytes.size(), 8u + 3 * 64);
        EXPECT_EQ(toHex(bytes), toHex(oracleFile("bar2", factor, json))) << factor;
    }
    // The hand-computed cells of the first bar at factor 1000.
    FeedraBaseSet set{edgeBars()[0]};
    TempFile file;
    KLineData().writeToFile(file.f, set, 1000.0);
    std::string bytes = file.bytes();
    EXPECT_EQ(toHex(bytes.substr(0, 8)), "feffffffffffff7f");
    // Offsets are the 8 bytes of the magic plus the field's place in the 64-byte record. -1500 ms
    // gives -1 s, since -1.5 is cut toward zero and not floored to -2.
    EXPECT_EQ(int32At(bytes, 8 + 0), -1);       // time in seconds
    EXPECT_EQ(int32At(bytes, 8 + 16), 10005);   // close
    EXPECT_EQ(int32At(bytes, 8 + 12), -1235);   // low
    EXPECT_EQ(int32At(bytes, 8 + 24), 7);       // volume, low 32 bits
}

TEST(RecordFile, BarRoundTrip) {
    FeedraBaseSet set;
    for (const auto& b : edgeBars()) set.insert(b);
    set.insert(std::make_shared<BuySellData>());  // another type: skipped
    set.insert(bar(5000, 1.0));
    TempFile file;
    ASSERT_EQ(KLineData().writeToFile(file.f, set, 1000.0), 4);
    fseek(file.f, 0, SEEK_SET);  // the magic is read from the current position

    std::vector<std::shared_ptr<FeedraBase>> out;
    out.push_back(nullptr);  // appended to, not replaced
    KLineData().readFromFile(file.f, out, 1000.0);
    // One null pointer plus four bars in time order: -1000 at index 1, 5000 at 2, the Monday at 3
    // and the last bar at 4.
    ASSERT_EQ(out.size(), 5u);
    const auto& a = static_cast<const KLineData&>(*out[1]);
    EXPECT_EQ(a.time, -1000);
    EXPECT_DOUBLE_EQ(a.closePrice, 10.005);
    EXPECT_DOUBLE_EQ(a.lowPrice, -1.235);
    EXPECT_DOUBLE_EQ(a.highPrice, 0.001);
    EXPECT_DOUBLE_EQ(a.openPrice, -0.001);
    EXPECT_TRUE(std::isnan(a.valueD));  // the out-of-range marker is no price
    EXPECT_EQ(a.volume, 7);
    EXPECT_EQ(a.amount, -12.0);
    EXPECT_EQ(a.openInterest, -3);
    EXPECT_EQ(a.adjustFactor, 1.0);  // the stored factors are not read back
    EXPECT_EQ(a.cumulativeAdjustFactor, 1.0);
    EXPECT_DOUBLE_EQ(a.lastClose, 10.0);  // 9.9995 -> 10000 (half away from zero)
    EXPECT_EQ(a.valueC, -42);
    const auto& monday = static_cast<const KLineData&>(*out[3]);
    EXPECT_EQ(monday.time, 1704049200000LL);
    // Early on Monday adjustedTime goes back two days, 172800000 ms, to the Saturday before; the
    // bar a day later at the same hour is left as it is.
    EXPECT_EQ(monday.adjustedTime, 1704049200000LL - 172800000LL);
    EXPECT_TRUE(std::isnan(monday.amount));
    EXPECT_TRUE(std::isnan(monday.closePrice));
    // Minus infinity and NaN share one stored marker, so which of them was written is lost and
    // both read back as NaN.
    EXPECT_TRUE(std::isnan(monday.highPrice));
    EXPECT_EQ(monday.volume, -1);
    const auto& third = static_cast<const KLineData&>(*out[4]);
    EXPECT_EQ(third.time, 1704135600000LL);  // to the second
    EXPECT_EQ(third.adjustedTime, third.time);
    EXPECT_DOUBLE_EQ(third.closePrice, 123.457);
    // Volume has no marker: 2^31 keeps its low 32 bits, and INT32_MIN comes back as an ordinary
    // number, not as a missing one.
    EXPECT_EQ(third.volume, std::numeric_limits<int32>::min());
    EXPECT_EQ(third.amount, 987654321.0);

    // The overload by value appends the same bars.
    fseek(file.f, 0, SEEK_SET);
    std::vector<KLineData> byValue(1);
    KLineData().readFromFile(file.f, byValue, 1000.0);
    ASSERT_EQ(byValue.size(), 5u);
    EXPECT_EQ(byValue[2].time, 5000);  // in time order
    EXPECT_EQ(static_cast<const KLineData&>(*out[2]).time, 5000);
}

TEST(RecordFile, EmptyBarFileIsTheMagicAlone) {
    TempFile file;
    // The count is 0 and yet eight bytes are written: a set without bars still gives a version-2
    // file.
    EXPECT_EQ(KLineData().writeToFile(file.f, FeedraBaseSet(), 1000.0), 0);
    EXPECT_EQ(toHex(file.bytes()), "feffffffffffff7f");
    std::vector<std::shared_ptr<FeedraBase>> out;
    KLineData().readFromFile(file.f, out, 1000.0);
    EXPECT_TRUE(out.empty());
}

TEST(RecordFile, VersionOneBarFileFromOracle) {
    KLineData a = *bar(60000, 2.5), b = *bar(120000, -3.25);
    a.lastClose = 7;  // not in the version-1 form
    a.valueC = 9;
    a.volume = 11;
    b.amount = 1234.0;
    TempFile file;
    // The version-1 form has no magic and records of 56 bytes; the reader has to tell the forms
    // apart from the contents, as it gets no hint from the caller.
    file.put(oracleFile("bar1", 10000.0, {barJson(a), barJson(b)}));
    std::vector<KLineData> out;
    KLineData().readFromFile(file.f, out, 10000.0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].time, 60000);
    EXPECT_EQ(out[0].closePrice, 2.5);
    EXPECT_EQ(out[0].volume, 11);
    EXPECT_EQ(out[0].lastClose, 0.0);
    EXPECT_EQ(out[0].valueC, 0);
    EXPECT_EQ(out[1].lowPrice, -3.25);
    EXPECT_EQ(out[1].amount, 1234.0);
}

TEST(RecordFile, TruncatedFilesGiveTheirWholeRecords) {
    // The whole file of each form, built by the oracle, cut at every
    // interesting length: whole records are read, the rest ignored.
    std::vector<std::string> bars;
    for (int i = 0; i < 3; ++i) bars.push_back(barJson(*bar(60000 * (i + 1), i + 1.0)));
    FeedraAllData snap;
    FeedraDepthData depth;
    // header is the number of bytes before the first record, 8 for the magic of "bar2" and 0 for
    // the others; size is the length of one record. reader picks the form, as readFromFile is
    // called through the base type.
    struct Form {
        std::string name;
        std::string file;
        size_t header, size;
        std::shared_ptr<FeedraBase> reader;
    } forms[] = {
        {"bar2", oracleFile("bar2", 1000.0, bars), 8, 64, std::make_shared<KLineData>()},
        {"bar1", oracleFile("bar1", 1000.0, bars), 0, 56, std::make_shared<KLineData>()},
        {"all", oracleFile("all", 1000.0, {snapshotJson(snap, 5), snapshotJson(snap, 5), snapshotJson(snap, 5)}),
         0, 144, std::make_shared<FeedraAllData>()},
        {"depth", oracleFile("depth", 1000.0, {snapshotJson(depth, 10), snapshotJson(depth, 10), snapshotJson(depth, 10)}),
         0, 224, std::make_shared<FeedraDepthData>()},
        {"buysell", oracleFile("buysell", 1000.0, {"{}", "{}", "{}"}), 0, 24, std::make_shared<BuySellData>()},
        {"financial", oracleFile("financial", 1000.0, {"{}", "{}", "{}"}), 0, 48, std::make_shared<FinancialData>()},
        {"divid", oracleFile("divid", 1000.0, {"{}", "{}", "{}"}), 0, 96, std::make_shared<DividData>()},
    };
    for (const Form& form : forms) {
        ASSERT_EQ(form.file.size(), form.header + 3 * form.size) << form.name;
        for (size_t len = 0; len <= form.file.size(); ++len) {
            // The test on the header keeps the unsigned subtraction from wrapping. For "bar2" cut
            // at 135 bytes the result is (135 - 8) / 64 = 1.
            size_t expected = len < form.header ? 0 : (len - form.header) / form.size;
            // A version-2 file of 8 + 64k + r bytes with r >= 56 is counted
            // as k + 1 records, of which k are whole: the same result.
            TempFile file;
            file.put(form.file.substr(0, len));
            std::vector<std::shared_ptr<FeedraBase>> out;
            form.reader->readFromFile(file.f, out, 1000.0);
            EXPECT_EQ(out.size(), expected) << form.name << " cut at " << len;
        }
    }
}

TEST(RecordFile, CorruptFilesReadWithoutHarm) {
    // Random bytes of every length up to a few records, given to every
    // reader: the counts follow the sizes and nothing is read out of bounds
    // (checked under the sanitizers).
    std::mt19937 rng(7);
    std::shared_ptr<FeedraBase> readers[] = {
        std::make_shared<KLineData>(), std::make_shared<FeedraAllData>(),
        std::make_shared<FeedraDepthData>(), std::make_shared<BuySellData>(),
        std::make_shared<FinancialData>(), std::make_shared<DividData>()};
    for (size_t len = 0; len < 700; len += 13) {
        std::string bytes(len, '\0');
        // The generator has a fixed seed, so a failure comes back on the next run; the low 8 bits
        // of each draw are used.
        for (char& c : bytes) c = static_cast<char>(rng());
        for (const auto& reader : readers) {
            TempFile file;
            file.put(bytes);
            std::vector<std::shared_ptr<FeedraBase>> out;
            reader->readFromFile(file.f, out, 1000.0);
            // 24 bytes is the smallest record size among these readers, so len / 24 bounds them
            // all: the longest input, 689 bytes, may give 28 records at most.
            EXPECT_LE(out.size(), len / 24);
        }
    }
}

TEST(RecordFile, NullStreamAndRecordsWithoutFileForm) {
    FeedraBaseSet set{bar(1000, 1.0)};
    std::shared_ptr<FeedraBase> writers[] = {
        std::make_shared<KLineData>(), std::make_shared<FeedraAllData>(),
        std::make_shared<FeedraDepthData>(), std::make_shared<BuySellData>(),
        std::make_shared<FinancialData>(), std::make_shared<DividData>(),
        std::make_shared<FeedraBase>()};
    for (const auto& w : writers) {
        // -1 stands for a missing stream and differs from 0, the result for a set that holds no
        // bar.
        EXPECT_EQ(w->writeToFile(nullptr, set, 1000.0), -1);
        std::vector<std::shared_ptr<FeedraBase>> out;
        w->readFromFile(nullptr, out, 1000.0);
        EXPECT_TRUE(out.empty());
    }
    TempFile file;
    EXPECT_EQ(PortfolioData().writeToFile(file.f, set, 1000.0), 0);
    // RealTimeData reports 1 although no byte reaches the file, so its result cannot be taken as a
    // count of stored records.
    EXPECT_EQ(RealTimeData().writeToFile(file.f, set, 1000.0), 1);
    EXPECT_EQ(file.bytes().size(), 0u);
    std::vector<std::shared_ptr<FeedraBase>> out;
    file.put(std::string(100, 'x'));
    PortfolioData().readFromFile(file.f, out, 1000.0);
    RealTimeData().readFromFile(file.f, out, 1000.0);
    EXPECT_TRUE(out.empty());
}

TEST(RecordFile, SnapshotBytesMatchOracleAndRoundTrip) {
    // Written through the Ex type, the bytes must still equal the oracle's "all" form, so a plain
    // FeedraAllData can read them.
    auto s = std::make_shared<FeedraAllDataEx>();
    s->time = 1704067199999LL;  // Monday 07:59:59.999 at UTC+8
    s->lastPrice = 12.3456;
    s->openPrice = 12.0;
    s->highPrice = 12.5;
    s->lowPrice = -0.0005;
    s->lastClose = 11.9;
    s->amount = 123456789.75;
    s->volume = (1LL << 33) + 5;
    s->openInterest = -8;
    s->value4 = 1.2344;
    s->value5 = 77;
    s->valueB = kNaN;
    s->value7 = 1.1;
    s->valueH = 3;  // not in the file form
    s->valueK = 9;
    for (int i = 0; i < 5; ++i) {
        s->askPrices[i] = 12.35 + 0.01 * i;
        s->bidPrices[i] = 12.34 - 0.01 * i;
        s->askVolumes[i] = 100 * (i + 1);
        // The low 32 bits of -(2^32) - i are those of -i, so level 1 reads back as -1 below.
        s->bidVolumes[i] = -(1LL << 32) - i;
    }
    TempFile file;
    // Writes the record itself; the set and factor are not used.
    EXPECT_EQ(s->writeToFile(file.f, FeedraBaseSet{bar(1, 1.0)}, 10000.0), 1);
    FeedraAllData second;
    second.time = 5;
    // A snapshot writes itself at the stream's position, so the second record follows the first,
    // and an empty set does not make the result 0.
    EXPECT_EQ(second.writeToFile(file.f, FeedraBaseSet(), 1.0), 1);
    EXPECT_EQ(toHex(file.bytes()),
              toHex(oracleFile("all", 1000.0, {snapshotJson(*s, 5), snapshotJson(second, 5)})));

    std::vector<std::shared_ptr<FeedraBase>> out;
    FeedraAllData().readFromFile(file.f, out, 10000.0);  // factor 1000 whatever the argument
    ASSERT_EQ(out.size(), 2u);
    const auto& r = dynamic_cast<const FeedraAllData&>(*out[0]);
    EXPECT_DOUBLE_EQ(r.lastPrice, 12.346);
    // value7 is scaled to 1100 and stored as a float, which holds that number exactly, so no float
    // error comes back; the depth form stores 1.1 itself and differs.
    EXPECT_EQ(r.value7, static_cast<double>(static_cast<float>(1100.0)) / 1000.0);
    EXPECT_EQ(r.volume, 5);
    EXPECT_EQ(r.openInterest, -8);
    EXPECT_DOUBLE_EQ(r.lowPrice, -0.001);
    EXPECT_EQ(r.amount, 123456789.0);
    EXPECT_TRUE(std::isnan(r.valueB));
    EXPECT_EQ(r.valueH, 0);
    EXPECT_EQ(r.valueK, 0);
    EXPECT_EQ(r.adjustedTime, s->time - 172800000LL);
    EXPECT_DOUBLE_EQ(r.askPrices[4], 12.39);
    EXPECT_EQ(r.bidVolumes[1], -1);
    EXPECT_EQ(dynamic_cast<const FeedraAllData&>(*out[1]).adjustedTime, 5);
}

TEST(RecordFile, DepthSnapshotBytesMatchOracleAndRoundTrip) {
    FeedraDepthDataEx1 s;
    s.time = 1700000000123LL;
    s.lastPrice = 8.888;
    s.value7 = 1.1;  // stored unscaled, as a float
    s.value5 = -6;
    s.volume = 4000000000LL;
    for (int i = 0; i < 10; ++i) {
        s.askPrices[i] = 9 + 0.001 * i;
        s.bidVolumes[i] = 10 * i;
    }
    TempFile file;
    EXPECT_EQ(s.writeToFile(file.f, FeedraBaseSet(), 1000.0), 1);
    EXPECT_EQ(toHex(file.bytes()), toHex(oracleFile("depth", 1000.0, {snapshotJson(s, 10)})));
    std::vector<std::shared_ptr<FeedraBase>> out;
    FeedraDepthData().readFromFile(file.f, out, 1000.0);
    ASSERT_EQ(out.size(), 1u);
    const auto& r = dynamic_cast<const FeedraDepthData&>(*out[0]);
    // This is 1.1 rounded to a float and widened again, with no scaling to hide the error.
    EXPECT_EQ(r.value7, 1.100000023841858);
    EXPECT_EQ(r.value5, -6);
    // 4000000000 has bit 31 set, so as a signed 32-bit number it is 4000000000 - 4294967296 =
    // -294967296.
    EXPECT_EQ(r.volume, 4000000000LL - (1LL << 32));
    EXPECT_DOUBLE_EQ(r.askPrices[9], 9.009);
    EXPECT_EQ(r.bidVolumes[9], 90);
}

TEST(RecordFile, BuySellFinancialDividBytesAndRoundTrip) {
    auto bs = std::make_shared<BuySellData>();
    bs->time = 61999;
    bs->value0 = -5;
    bs->value1 = 1LL << 40;
    bs->value2 = 3;  // not in the file form
    TempFile bsFile;
    // A set holding a BuySellData and a KLineData: one record, count 1.
    EXPECT_EQ(BuySellData().writeToFile(bsFile.f, FeedraBaseSet{bs, bar(1, 1.0)}, 1000.0), 1);
    EXPECT_EQ(toHex(bsFile.bytes()),
              toHex(oracleFile("buysell", 0, {Json().integer("time", 61999).integer("value0", -5)
                                                  .integer("value1", 1LL << 40).str()})));
    std::vector<std::shared_ptr<FeedraBase>> out;
    BuySellData().readFromFile(bsFile.f, out, 0);
    ASSERT_EQ(out.size(), 1u);
    const auto& b = dynamic_cast<const BuySellData&>(*out[0]);
    EXPECT_EQ(b.time, 61000);
    EXPECT_EQ(b.value0, -5);
    // 2^40 survives whole, so this form stores value1 in 64 bits where a bar's volume is cut to
    // 32.
    EXPECT_EQ(b.value1, 1LL << 40);
    EXPECT_EQ(b.value2, 0);

    auto longText = std::make_shared<FinancialData>();
    longText->time = 1000;
    longText->valueT = 1;
    longText->valueN = -2999;
    longText->valueD = -2999.9;  // truncated toward zero
    longText->text = "abcdefghijklmnopqrst";  // 20 bytes: 15 kept
    auto shortText = std::make_shared<FinancialData>();
    shortText->time = 2000;
    shortText->text = "xyz";
    TempFile finFile;
    EXPECT_EQ(FinancialData().writeToFile(finFile.f, FeedraBaseSet{longText, shortText}, 1000.0), 2);
    // The oracle gets valueD already cut to -2999 but the text in full, so it has to shorten the
    // text to 15 bytes itself.
    EXPECT_EQ(toHex(finFile.bytes()),
              toHex(oracleFile("financial", 0,
                               {Json().integer("time", 1000).integer("valueT", 1).integer("valueN", -2999)
                                    .integer("valueD", -2999).text("text", longText->text).str(),
                                Json().integer("time", 2000).text("text", "xyz").str()})));
    out.clear();
    FinancialData().readFromFile(finFile.f, out, 0);
    ASSERT_EQ(out.size(), 2u);
    const auto& f0 = dynamic_cast<const FinancialData&>(*out[0]);
    EXPECT_EQ(f0.text, "abcdefghijklmno");
    EXPECT_EQ(f0.valueN, -2999);
    EXPECT_EQ(f0.valueD, -2999.0);
    EXPECT_EQ(dynamic_cast<const FinancialData&>(*out[1]).text, "xyz");
    // A valueD beyond int32 is stored as the marker and read back as NaN.
    auto huge = std::make_shared<FinancialData>();
    huge->valueD = 1e10;
    TempFile hugeFile;
    ASSERT_EQ(FinancialData().writeToFile(hugeFile.f, FeedraBaseSet{huge}, 0), 1);
    // Financial files have no magic, so offset 12 is counted from the start of the first record.
    EXPECT_EQ(int32At(hugeFile.bytes(), 12), std::numeric_limits<int32>::min());
    out.clear();
    FinancialData().readFromFile(hugeFile.f, out, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(std::isnan(dynamic_cast<const FinancialData&>(*out[0]).valueD));

    // A length field beyond 15 (here 2^63) is corrupt: no text, the other
    // fields as stored.
    std::string corrupt = finFile.bytes().substr(0, 48);
    // The length is a 64-bit little-endian number at bytes 32 to 39, and 0x80 in its last byte
    // sets bit 63. Such a length goes far beyond the 48-byte record, so it must not steer a copy.
    corrupt[39] = static_cast<char>(0x80);
    TempFile corruptFile;
    corruptFile.put(corrupt);
    out.clear();
    FinancialData().readFromFile(corruptFile.f, out, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(dynamic_cast<const FinancialData&>(*out[0]).text, "");
    EXPECT_EQ(dynamic_cast<const FinancialData&>(*out[0]).valueT, 1);

    auto d = std::make_shared<DividData>();
    d->time = 1718000000000LL;
    d->cashDividend = 0.35;
    d->bonusRatio = 0.1;
    d->giftRatio = 0.2;
    d->allotRatio = 0.3;
    d->allotPrice = 4.5;
    d->value8 = -1.5;
    d->value5 = -7;
    d->adjustFactor = 0.987654321;
    d->value6 = 1LL << 50;
    d->value9 = -9;
    TempFile dFile;
    EXPECT_EQ(DividData().writeToFile(dFile.f, FeedraBaseSet{d, bs}, 1000.0), 1);
    EXPECT_EQ(toHex(dFile.bytes()),
              toHex(oracleFile("divid", 0,
                               {Json().integer("time", d->time).num("cashDividend", 0.35)
                                    .num("bonusRatio", 0.1).num("giftRatio", 0.2).num("allotRatio", 0.3)
                                    .num("allotPrice", 4.5).num("value8", -1.5).integer("value5", -7)
                                    .num("adjustFactor", 0.987654321).integer("value6", 1LL << 50)
                                    .integer("value9", -9).str()})));
    // Dividend files are read from the stream's current position.
    std::string twoRecords = dFile.bytes() + dFile.bytes();
    dFile.put(twoRecords);
    // 96 bytes is one dividend record, so this skips the first of the two and one record is left
    // to read.
    fseek(dFile.f, 96, SEEK_SET);
    out.clear();
    DividData().readFromFile(dFile.f, out, 0);
    ASSERT_EQ(out.size(), 1u);
    const auto& e = dynamic_cast<const DividData&>(*out[0]);
    EXPECT_FALSE(e.notEqual(d));
    EXPECT_EQ(e.value6, 1LL << 50);
}

TEST(RecordFile, ConstructorsFromFileRecordsAreCounted) {
    // Counting starts here, so the exact counts below hold the objects made in this test.
    CQuoteObjStat::initObjStatic();
    PersistKLineDataV2 p;
    p.time = 60;
    p.closePrice = 2500;
    PersistFeedraAllData s;
    PersistFeedraDepthData dp;
    {
        // The file record holds 60 seconds and a price of 2500 thousandths; the constructor turns
        // them into 60000 ms and 2.5.
        KLineData a(p, 1000.0);
        KLineData b(PersistKLineData(), 1000.0);
        FeedraAllData c(s, 1000.0);
        FeedraDepthData d(dp);
        EXPECT_EQ(a.closePrice, 2.5);
        EXPECT_EQ(a.time, 60000);
        auto counts = CQuoteObjStat::getCounter();
        // Each pair is the number of objects made and the number destroyed. Two bars give 2, so p
        // and the temporary PersistKLineData are not counted as bars.
        EXPECT_EQ(counts[CQuoteObjStat::KLINE], std::make_pair(2, 0));
        EXPECT_EQ(counts[CQuoteObjStat::FEEDRA_ALL], std::make_pair(1, 0));
        EXPECT_EQ(counts[CQuoteObjStat::FEEDRA_DEPTH], std::make_pair(1, 0));
    }
    auto counts = CQuoteObjStat::getCounter();
    EXPECT_EQ(counts[CQuoteObjStat::KLINE], std::make_pair(2, 2));
    // The flag is static and outlives the test, so it is cleared here for the tests that run after
    // this one.
    CQuoteObjStat::m_bQuoteStatInited = false;
}

TEST(RecordFile, FileRecordComparisonsLookAtTimeOnly) {
    PersistKLineData a, b;
    a.time = 1;
    b.time = 2;
    a.closePrice = 99;
    PersistKLineDataV2 v2;
    v2.time = 1;
    // Equality and order also work across the two bar versions: time 1 equals time 1 although a
    // has a closePrice of its own.
    EXPECT_TRUE(v2 == a);
    EXPECT_TRUE(v2 < b);
    PersistFinancialData f1, f2;
    f1.text = "x";
    EXPECT_TRUE(f1 == f2);
}

TEST(RecordFile, FilesOfTwoGiBAreOutsideTheFormat) {
    // A sparse file just past 2^31 bytes that starts as a bar file: counted by
    // a 32-bit size it would wrap; it is read as nothing.
    TempFile file;
    FeedraBaseSet set{bar(60000, 1.0)};
    ASSERT_EQ(KLineData().writeToFile(file.f, set, 1000.0), 1);
    // ftruncate works on the descriptor below stdio, so the bytes in the buffer must reach the
    // file first.
    fflush(file.f);
    // As a signed 32-bit number, 2^31 + 64 would be -2147483584.
    ASSERT_EQ(ftruncate(fileno(file.f), (1LL << 31) + 64), 0);
    for (const std::shared_ptr<FeedraBase>& reader :
         {std::shared_ptr<FeedraBase>(std::make_shared<KLineData>()),
          std::shared_ptr<FeedraBase>(std::make_shared<FeedraAllData>())}) {
        fseek(file.f, 0, SEEK_SET);
        std::vector<std::shared_ptr<FeedraBase>> out;
        reader->readFromFile(file.f, out, 1000.0);
        EXPECT_TRUE(out.empty());
    }
}

TEST(RecordFile, MagicHeadsTheFileOnly) {
    // Bars written after others on the same stream follow them.
    TempFile file;
    ASSERT_EQ(KLineData().writeToFile(file.f, FeedraBaseSet{bar(60000, 1), bar(120000, 2)}, 1000.0), 2);
    // The stream stands at byte 136 now, so no second magic is written; one would make the file
    // 208 bytes long instead of 200.
    ASSERT_EQ(KLineData().writeToFile(file.f, FeedraBaseSet{bar(180000, 3)}, 1000.0), 1);
    std::string bytes = file.bytes();
    ASSERT_EQ(bytes.size(), 8u + 3 * 64);
    std::vector<KLineData> out;
    KLineData().readFromFile(file.f, out, 1000.0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].time, 180000);

    // A stream opened for appending writes at the end, whatever its position
    // says ("a+" reports 0); a fresh one starts with the magic.
    char name[] = "/tmp/feedra-barfile-XXXXXX";
    // mkstemp replaces the X's in name itself, which therefore has to be a writable array, and
    // creates the file. After that the name is enough, so the descriptor is closed.
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    for (const char* mode : {"ab", "a+b"}) {
        // Opening with "wb" empties the file, so the second mode starts afresh as well.
        FILE* f = fopen(name, "wb");
        fclose(f);
        for (int64 t : {60000, 120000}) {
            // The second pass reopens a file of 72 bytes, where the writer must find out that the
            // magic is there without relying on the reported position.
            f = fopen(name, mode);
            ASSERT_TRUE(f);
            EXPECT_EQ(KLineData().writeToFile(f, FeedraBaseSet{bar(t, 1)}, 1000.0), 1);
            fclose(f);
        }
        f = fopen(name, "rb");
        std::vector<KLineData> bars;
        KLineData().readFromFile(f, bars, 1000.0);
        fseek(f, 0, SEEK_END);
        EXPECT_EQ(ftell(f), 8 + 2 * 64) << mode;
        fclose(f);
        ASSERT_EQ(bars.size(), 2u) << mode;
        EXPECT_EQ(bars[1].time, 120000);
    }
    unlink(name);
}

TEST(RecordFile, TimesBeyondThirtyTwoBitSecondsAreNotWritten) {
    // From 2038-01-19 03:14:08 UTC on (and before 1901-12-13 20:45:52) a
    // time in seconds would wrap; such records are skipped and not counted.
    const int64 last = 2147483647LL * 1000, first = -2147483648LL * 1000;
    auto buySell = [](int64 t) {
        auto r = std::make_shared<BuySellData>();
        r->time = t;
        return r;
    };
    auto financial = [](int64 t) {
        auto r = std::make_shared<FinancialData>();
        r->time = t;
        return r;
    };
    struct Form {
        const char* name;
        std::shared_ptr<FeedraBase> writer;
        FeedraBaseSet records;
        size_t bytes;
    } forms[] = {
        {"bars", std::make_shared<KLineData>(),
         {bar(first - 1000, 1), bar(first, 1), bar(last, 2), bar(last + 1000, 3)}, 8 + 2 * 64},
        {"buysell", std::make_shared<BuySellData>(),
         {buySell(first - 1000), buySell(first), buySell(last), buySell(last + 1000)}, 2 * 24},
        {"financial", std::make_shared<FinancialData>(),
         {financial(first - 1000), financial(first), financial(last), financial(last + 1000)}, 2 * 48},
    };
    for (const Form& form : forms) {
        TempFile file;
        // The two outer records lie one second beyond the range and are dropped; -2147483649 s
        // would otherwise wrap to 2147483647, a time in 2038.
        EXPECT_EQ(form.writer->writeToFile(file.f, form.records, 1000.0), 2) << form.name;
        EXPECT_EQ(file.bytes().size(), form.bytes) << form.name;
        std::vector<std::shared_ptr<FeedraBase>> out;
        form.writer->readFromFile(file.f, out, 1000.0);
        ASSERT_EQ(out.size(), 2u) << form.name;
        // INT32_MIN is an ordinary time here, not the marker it is for prices, so the first record
        // must come back unchanged.
        EXPECT_EQ(out[0]->time, first) << form.name;
        EXPECT_EQ(out[1]->time, last) << form.name;
    }
}
