// The mirror decoders: columns, push envelopes, full images and deltas.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <sstream>

#include "feedra/mirrordecode.h"
#include "feedra/snapshot.h"
#include "testing/mirrorencoder.h"
#include "testing/oracle.h"

using namespace feedra;
using namespace feedra_testing;

namespace {

std::string bytesOf(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(char(b));
    return s;
}

// A hand-built column: the 12 header bytes, the stream, and the 8 trailing bytes when given.
std::string handColumn(int32 base, uint32_t count, uint32_t largeCount, unsigned w1, unsigned w2, unsigned flags,
                       const std::string& stream, const int64* trailing = nullptr) {
    std::string c(12, '\0');
    for (int i = 0; i < 4; ++i) c[i] = char((uint32_t(base) >> (8 * i)) & 0xff);
    c[4] = char((count >> 4) & 0xff);
    c[5] = char((count >> 12) & 0xff);
    c[6] = char((largeCount >> 4) & 0xff);
    c[7] = char((largeCount >> 12) & 0xff);
    c[8] = char(((count & 15) << 4) | (largeCount & 15));
    c[9] = char(w1);
    c[10] = char(w2);
    c[11] = char(flags);
    c += stream;
    if (trailing)
        for (int i = 0; i < 8; ++i) c.push_back(char((uint64(*trailing) >> (8 * i)) & 0xff));
    return c;
}

MirrorColumnStatus decode(const std::string& column, size_t capacity, std::vector<int32>& values) {
    return decodeMirrorColumn(reinterpret_cast<const unsigned char*>(column.data()), column.size(), capacity, values);
}

}  // namespace

// ---------------------------------------------------------------------------
// Columns

TEST(MirrorColumn, HeaderFields) {
    std::string c = handColumn(-7, 0, 0, 9, 4, 3, "");
    c[4] = 0x01; c[5] = 0x00; c[6] = 0x00; c[7] = 0x00; c[8] = 0x53;
    MirrorColumnHeader h;
    ASSERT_TRUE(readMirrorColumnHeader(reinterpret_cast<const unsigned char*>(c.data()), c.size(), h));
    EXPECT_EQ(h.count, 21u);
    EXPECT_EQ(h.largeCount, 3u);
    EXPECT_EQ(h.base, -7);
    EXPECT_EQ(h.largeWidth, 9u);
    EXPECT_EQ(h.smallWidth, 4u);
    EXPECT_TRUE(h.isSigned);
    EXPECT_TRUE(h.cumulative);
    EXPECT_FALSE(readMirrorColumnHeader(reinterpret_cast<const unsigned char*>(c.data()), 11, h));
}

TEST(MirrorColumn, ByteExamples) {
    const int64 zero = 0, highAndFive = 0x0000000100000005LL, allOnesLow = 0;
    struct Case {
        const char* name;
        std::string column;
        size_t capacity;
        std::vector<int32> expected;  // the first `count` values; the rest must be 0
    };
    const Case cases[] = {
        {"count 0 whatever else", handColumn(5, 0, 7, 99, 200, 3, bytesOf({0xff}), &zero), 4, {0, 0, 0, 0}},
        {"two small fields", handColumn(0, 2, 0, 0, 3, 0, bytesOf({0x74})), 2, {5, 3}},
        {"cumulative from base", handColumn(100, 2, 0, 0, 2, 2, bytesOf({0x24}), &zero), 2, {101, 103}},
        {"trailing base replaces base", handColumn(100, 2, 0, 0, 2, 2, bytesOf({0x24}), &highAndFive), 2, {6, 8}},
        {"not cumulative ignores base", handColumn(100, 2, 0, 0, 2, 0, bytesOf({0x24}), &highAndFive), 2, {1, 2}},
        {"signed large negative", handColumn(0, 1, 1, 8, 0, 1, bytesOf({0x21, 0x03}), &zero), 1, {-200}},
        {"small width 0", handColumn(0, 3, 1, 4, 0, 0, bytesOf({0x02 | (9 << 3)}), &zero), 3, {0, 9, 0}},
        {"width 32 all ones", handColumn(0, 1, 0, 0, 32, 0, bytesOf({0xfe, 0xff, 0xff, 0xff, 0x01}), &zero), 1, {-1}},
        {"width 32 all ones negated", handColumn(0, 1, 0, 0, 32, 1, bytesOf({0xfc, 0xff, 0xff, 0xff, 0x03}), &zero), 1, {1}},
        {"short column gives zeros", handColumn(0, 2, 0, 0, 3, 0, bytesOf({0x74})), 5, {5, 3, 0, 0, 0}},
        {"cumulative wraps", handColumn(0x7fffffff, 1, 0, 0, 1, 2, bytesOf({0x02}), &allOnesLow), 1, {INT32_MIN}},
    };
    for (const Case& c : cases) {
        std::vector<int32> values;
        EXPECT_EQ(decode(c.column, c.capacity, values), MirrorColumnStatus::Ok) << c.name;
        EXPECT_EQ(values, c.expected) << c.name;
    }
}

TEST(MirrorColumn, MalformedColumnsAreRefusedWithoutTouchingTheBuffer) {
    const int64 zero = 0;
    struct Case {
        const char* name;
        std::string column;
        size_t capacity;
        MirrorColumnStatus expected;
    };
    const std::string maxCount = handColumn(0, uint32_t(kMaxMirrorColumnValues), 0, 0, 32, 3, bytesOf({0xff}));
    const Case cases[] = {
        {"eleven bytes", std::string(11, '\0'), 4, MirrorColumnStatus::TooShort},
        {"empty", std::string(), 4, MirrorColumnStatus::TooShort},
        {"more values than expected", handColumn(0, 3, 0, 0, 1, 0, bytesOf({0x38}), &zero), 2,
         MirrorColumnStatus::CountTooLarge},
        {"large width 33", handColumn(0, 1, 1, 33, 1, 0, bytesOf({0xff, 0xff, 0xff, 0xff, 0xff}), &zero), 1,
         MirrorColumnStatus::WidthTooLarge},
        {"unused small width 40", handColumn(0, 1, 1, 4, 40, 0, bytesOf({0x1f}), &zero), 1,
         MirrorColumnStatus::WidthTooLarge},
        {"flagged large with width 0", handColumn(0, 2, 1, 0, 3, 0, bytesOf({0x01, 0, 0}), &zero), 2,
         MirrorColumnStatus::LargeWidthZero},
        {"largeCount above the flags", handColumn(0, 2, 2, 4, 3, 0, bytesOf({0x01, 0, 0}), &zero), 2,
         MirrorColumnStatus::LargeCountMismatch},
        {"largeCount below the flags", handColumn(0, 2, 0, 4, 3, 0, bytesOf({0x03}), &zero), 2,
         MirrorColumnStatus::LargeCountMismatch},
        {"largeCount above count", handColumn(0, 1, 5, 4, 3, 0, bytesOf({0x00}), &zero), 1,
         MirrorColumnStatus::LargeCountMismatch},
        {"fields past the end", handColumn(0, 2, 0, 0, 8, 0, bytesOf({0x00, 0x01})), 2, MirrorColumnStatus::Truncated},
        {"flags past the end", handColumn(0, 40, 0, 0, 0, 1, bytesOf({0x00, 0x00})), 40,
         MirrorColumnStatus::Truncated},
        {"largest count, tiny stream", maxCount, kMaxMirrorColumnValues, MirrorColumnStatus::Truncated},
        {"largest count, small buffer", maxCount, 100, MirrorColumnStatus::CountTooLarge},
    };
    for (const Case& c : cases) {
        // The column is copied to a buffer of its exact size so that ASan sees any overread.
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[c.column.size() + 1]);
        std::memcpy(bytes.get(), c.column.data(), c.column.size());
        std::vector<int32> out(c.capacity, 0x5a5a5a5a);
        size_t count = 99;
        EXPECT_EQ(decodeMirrorColumn(bytes.get(), c.column.size(), out.data(), c.capacity, count), c.expected)
            << c.name;
        EXPECT_EQ(count, 0u) << c.name;
        EXPECT_EQ(out, std::vector<int32>(c.capacity, 0x5a5a5a5a)) << c.name;
        std::vector<int32> zeros;
        decode(c.column, c.capacity, zeros);
        EXPECT_EQ(zeros, std::vector<int32>(c.capacity, 0)) << c.name;
    }
}

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

}  // namespace

// Columns packed by the Python oracle, from random wire fields (widths 0 to
// 32, one and two flag bits, cumulative with base and with trailingBase,
// counts around word boundaries) and from random values.
TEST(MirrorColumn, DecodesColumnsOfTheIndependentEncoder) {
    OracleResult r = runOracle("mirror_column.py", {"gen", "11", "300"});
    ASSERT_EQ(r.status, 0) << "oracle mirror_column.py failed";
    const std::vector<std::string> cases = lines(r.output);
    ASSERT_EQ(cases.size(), 600u);
    for (const std::string& line : cases) {
        std::istringstream in(line);
        std::string hex;
        in >> hex;
        std::vector<int32> expected;
        long long v;
        while (in >> v) expected.push_back(int32(v));
        const std::string column = fromHex(hex);
        std::vector<int32> values;
        ASSERT_EQ(decode(column, expected.size(), values), MirrorColumnStatus::Ok) << hex;
        ASSERT_EQ(values, expected) << hex;
    }
}

// The test encoder's columns, read back by the Python decoder and by ours.
TEST(MirrorColumn, EncoderRoundTripsThroughBothDecoders) {
    std::mt19937 rnd(5);
    const size_t counts[] = {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 200};
    std::string input;
    std::vector<std::vector<int32>> all;
    for (int round = 0; round < 240; ++round) {
        const size_t count = counts[round % 12];
        const uint32_t spread = uint32_t(1) << (round % 32);
        std::vector<int32> values;
        int32 level = int32(rnd());
        for (size_t i = 0; i < count; ++i) {
            const uint32_t step = spread == 0x80000000u ? uint32_t(rnd()) : uint32_t(rnd() % (2 * spread)) - spread;
            level = int32(uint32_t(level) + step);
            values.push_back(round % 3 == 0 ? int32(step) : level);
        }
        ColumnOptions o;
        o.cumulative = round % 2 == 1;
        o.sign = round % 5 == 0 ? SignMode::Never : (round % 5 == 1 ? SignMode::Always : SignMode::Auto);
        o.base = int32(rnd());
        if (round % 4 == 2) o.trailingBase = (int64(rnd()) << 32) | rnd();
        if (round % 4 == 3) o.trailingBase = int64(rnd() | 1) << 32;  // low half 0: base 0
        const std::string column = encodeMirrorColumn(values, o);
        std::vector<int32> decoded;
        ASSERT_EQ(decode(column, values.size(), decoded), MirrorColumnStatus::Ok) << round;
        ASSERT_EQ(decoded, values) << round;
        input += toHex(column) + "\n";
        all.push_back(values);
    }
    OracleResult r = runOracle("mirror_column.py", {"decode"}, input);
    ASSERT_EQ(r.status, 0) << "oracle mirror_column.py failed";
    const std::vector<std::string> got = lines(r.output);
    ASSERT_EQ(got.size(), all.size());
    for (size_t i = 0; i < got.size(); ++i) {
        std::string expected = "ok";
        for (int32 v : all[i]) expected += " " + std::to_string(v);
        EXPECT_EQ(got[i], expected) << i;
    }
}

TEST(MirrorColumn, EncoderOverridesBuildWhatTheDecoderRefuses) {
    const std::vector<int32> values{1, 500, -3, 70000};
    struct Case {
        const char* name;
        ColumnOptions options;
        MirrorColumnStatus expected;
    };
    std::vector<Case> cases(6);
    cases[0] = {"count above buffer", {}, MirrorColumnStatus::CountTooLarge};
    cases[0].options.rawCount = 5;
    cases[1] = {"largeCount off by one", {}, MirrorColumnStatus::LargeCountMismatch};
    cases[1].options.rawLargeCount = 0;
    cases[2] = {"width 33", {}, MirrorColumnStatus::WidthTooLarge};
    cases[2].options.rawSmallWidth = 33;
    cases[3] = {"cut stream", {}, MirrorColumnStatus::Truncated};
    cases[3].options.truncateTo = 13;
    cases[3].options.omitTrailingBase = true;
    cases[4] = {"large width 0", {}, MirrorColumnStatus::LargeWidthZero};
    cases[4].options.smallWidth = 2;
    cases[4].options.largeWidth = 0;
    cases[5] = {"ten bytes", {}, MirrorColumnStatus::TooShort};
    cases[5].options.truncateTo = 10;
    for (const Case& c : cases) {
        std::vector<int32> out;
        EXPECT_EQ(decode(encodeMirrorColumn(values, c.options), values.size(), out), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Pushes, full images and deltas

namespace {

// The price-tick function of the generated scenarios (see mirror_docs.py).
float scenarioTick(const std::string&, const std::string& code) {
    switch (code.empty() ? ' ' : code.back()) {
        case '5': return 0.05f;
        case '0': return 0.0f;
        case '9': return std::numeric_limits<float>::quiet_NaN();
        case '7': return -1.0f;
        default: return 0.01f;
    }
}

std::string hexOfDouble(double d) {
    std::string bytes(8, '\0');
    std::memcpy(&bytes[0], &d, 8);
    return toHex(bytes);
}

// The fields of a snapshot in the oracle's SNAP form.
std::string snapLine(const std::string& code, const FeedraAllData& s) {
    std::ostringstream o;
    o << "SNAP " << code << ' ' << s.time << ' ' << s.volume << ' ' << s.openInterest;
    for (int k = 0; k < 5; ++k) o << ' ' << s.bidVolumes[k];
    for (int k = 0; k < 5; ++k) o << ' ' << s.askVolumes[k];
    for (double d : {s.lastPrice, s.openPrice, s.highPrice, s.lowPrice, s.amount, s.value7}) o << ' ' << hexOfDouble(d);
    for (int k = 0; k < 5; ++k) o << ' ' << hexOfDouble(s.bidPrices[k]);
    for (int k = 0; k < 5; ++k) o << ' ' << hexOfDouble(s.askPrices[k]);
    return o.str();
}

bson::BSONObj objOfHex(const std::string& hex, std::string& storage) {
    storage = fromHex(hex);
    return bson::BSONObj(storage.data());
}

}  // namespace

// Full images and deltas of four markets built by the Python generator (zlib
// and LZMA, columns cumulative or not, "p" and "7" present or absent, ids
// unknown or named twice, codes shared by two ids, a price-tick function with
// unusable results), whose snapshots Python computed emulating single
// precision: every field must match bit for bit.
TEST(MirrorDocuments, GeneratedPushesDecodeBitForBit) {
    for (const char* seed : {"1", "2", "3"}) {
        OracleResult r = runOracle("mirror_docs.py", {seed});
        ASSERT_EQ(r.status, 0) << "oracle mirror_docs.py failed";
        MirrorDictionary dictionaries;
        MirrorLatestStore store;
        std::vector<std::string> expected;
        std::string market, storage;
        bson::BSONObj push;
        bool useTick = false;
        int pushes = 0;
        for (const std::string& line : lines(r.output)) {
            std::istringstream in(line);
            std::string kind;
            in >> kind;
            if (kind == "PUSH") {
                std::string hex;
                int flag = 0;
                in >> market >> flag >> hex;
                useTick = flag != 0;
                push = objOfHex(hex, storage);
                expected.clear();
            } else if (kind == "SNAP") {
                expected.push_back(line);
            } else if (kind == "END") {
                MirrorSnapshots out;
                std::string why;
                const MirrorPriceTickFunc tick = useTick ? MirrorPriceTickFunc(scenarioTick) : MirrorPriceTickFunc();
                ASSERT_EQ(decodeMirrorPush(market, push, dictionaries[market], store[market], tick, out, &why),
                          MirrorDecodeStatus::Ok)
                    << why;
                std::vector<std::string> got;
                for (const auto& kv : out) {
                    got.push_back(snapLine(kv.first, *kv.second));
                    // What is delivered is what is stored.
                    EXPECT_EQ(store[market][kv.first], kv.second);
                }
                ASSERT_EQ(got, expected) << "seed " << seed << ", push " << pushes << " of " << market;
                ++pushes;
            }
        }
        EXPECT_EQ(pushes, 56);
    }
}
