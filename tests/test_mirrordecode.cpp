// The mirror decoders: columns, push envelopes, full images and deltas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

#include "feedra/mirrordecode.h"
#include "feedra/snapshot.h"
#include "testing/logcapture.h"
#include "testing/marketmodel.h"
#include "testing/mirrorencoder.h"
#include "testing/oracle.h"

using namespace feedra;
using namespace feedra_testing;

namespace feedra {
// Readable results in failure messages.
std::ostream& operator<<(std::ostream& o, MirrorDecodeStatus s) {
    // The table is indexed by the status's integer value, so its order has to follow the
    // enumerators of MirrorDecodeStatus. A new enumerator needs an entry here, or printing it
    // reads past the end of the array.
    static const char* names[] = {"Ok", "Ignored", "UnknownCompression", "Malformed"};
    return o << names[int(s)];
}
// Both operators sit in namespace feedra because gtest finds them by argument-dependent lookup on
// the enum's namespace. In the unnamed namespace below they would not be found, and failures would
// print raw values.
std::ostream& operator<<(std::ostream& o, MirrorColumnStatus s) { return o << mirrorColumnStatusText(s); }
}  // namespace feedra

namespace {

// Takes ints so that bytes above 0x7f can be written in the list without a narrowing error;
// char(b) then keeps the low eight bits.
std::string bytesOf(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(char(b));
    return s;
}

// A hand-built column: the 12 header bytes, the stream, and the 8 trailing bytes when given.
std::string handColumn(int32 base, uint32_t count, uint32_t largeCount, unsigned w1, unsigned w2, unsigned flags,
                       const std::string& stream, const int64* trailing = nullptr) {
    // Bytes 0 to 3 take the base, least significant byte first. The cast to unsigned makes the
    // shifts work on the bit pattern of a negative base: -7 is stored as f9 ff ff ff.
    std::string c(12, '\0');
    for (int i = 0; i < 4; ++i) c[i] = char((uint32_t(base) >> (8 * i)) & 0xff);
    // The count is spread over twenty bits: bits 4 to 11 go to byte 4, bits 12 to 19 to byte 5,
    // and the lowest four to the upper half of byte 8. Higher bits are dropped without notice. A
    // count of 21 (0x15) gives byte 4 = 1 and an upper half of 5.
    c[4] = char((count >> 4) & 0xff);
    c[5] = char((count >> 12) & 0xff);
    c[6] = char((largeCount >> 4) & 0xff);
    c[7] = char((largeCount >> 12) & 0xff);
    // One byte shared by the low four bits of both counts, count in the upper half and largeCount
    // in the lower. Counts below 16 therefore show up here alone, with bytes 4 to 7 all zero.
    c[8] = char(((count & 15) << 4) | (largeCount & 15));
    c[9] = char(w1);
    c[10] = char(w2);
    // Bit 0 selects the signed form with two flag bits per value, and bit 1 makes the values
    // running sums; 3 sets both.
    c[11] = char(flags);
    c += stream;
    // A null pointer leaves the eight bytes out altogether, which is not the same column as one
    // that ends in eight zero bytes: the decoder's end of the stream moves with them.
    if (trailing)
        for (int i = 0; i < 8; ++i) c.push_back(char((uint64(*trailing) >> (8 * i)) & 0xff));
    return c;
}

// Goes through the overload that fills a vector. On success and on failure alike, values ends up
// with exactly capacity entries, and those the column did not supply are 0.
MirrorColumnStatus decode(const std::string& column, size_t capacity, std::vector<int32>& values) {
    return decodeMirrorColumn(reinterpret_cast<const unsigned char*>(column.data()), column.size(), capacity, values);
}

}  // namespace

// ---------------------------------------------------------------------------
// Columns

TEST(MirrorColumn, HeaderFields) {
    // The counts are passed as 0 and their bytes are then set by hand, so that the expected
    // numbers do not depend on the packing in handColumn being right.
    std::string c = handColumn(-7, 0, 0, 9, 4, 3, "");
    // Byte 4 = 1 and upper half 5 give count 1 * 16 + 5 = 21; bytes 6 and 7 = 0 and lower half 3
    // give largeCount 3.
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
    // Eleven bytes are one short of the header, so the reader has to say no before it looks at
    // byte 11.
    EXPECT_FALSE(readMirrorColumnHeader(reinterpret_cast<const unsigned char*>(c.data()), 11, h));
}

TEST(MirrorColumn, ByteExamples) {
    // The trailing eight bytes matter to running sums only. When they are zero as a whole the
    // header's base stays in force; otherwise their low 32 bits replace it, so highAndFive stands
    // for base 5 and its high half is dropped. allOnesLow holds 0 as well and leaves the header's
    // base alone.
    const int64 zero = 0, highAndFive = 0x0000000100000005LL, allOnesLow = 0;
    struct Case {
        const char* name;
        std::string column;
        size_t capacity;
        // Compared as a whole vector, so the zeros after the last decoded value are checked too
        // and have to be written out in the cases.
        std::vector<int32> expected;  // the first `count` values; the rest must be 0
    };
    // Bits are read from the lowest up, first the flags of the whole column and then the fields.
    // In 0x74 with count 2 and width 3, bits 0 and 1 are clear flags, bits 2 to 4 give 5 and bits
    // 5 to 7 give 3. In the signed form a value's second flag bit is clear when it is negated:
    // 0x21 0x03 has flags 1, 0 and then eight bits of 200, hence -200. A field of width 0 takes no
    // bits at all, and count 0 is accepted before widths or largeCount are looked at.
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
    // Each vector starts empty, which shows that the decoder sizes it to the capacity itself.
    for (const Case& c : cases) {
        std::vector<int32> values;
        EXPECT_EQ(decode(c.column, c.capacity, values), MirrorColumnStatus::Ok) << c.name;
        EXPECT_EQ(values, c.expected) << c.name;
    }
}

// The two overloads differ on failure. The pointer form leaves the caller's values as they were
// and reports a count of 0, while the vector form hands back capacity zeros. The loop checks both
// for each column.
TEST(MirrorColumn, MalformedColumnsAreRefusedWithoutTouchingTheBuffer) {
    const int64 zero = 0;
    struct Case {
        const char* name;
        std::string column;
        size_t capacity;
        MirrorColumnStatus expected;
    };
    // Claims the largest count with a single stream byte behind it. Work or memory must not be
    // spent in proportion to the claim; the length of the stream has to be compared first.
    const std::string maxCount = handColumn(0, uint32_t(kMaxMirrorColumnValues), 0, 0, 32, 3, bytesOf({0xff}));
    // Several columns break more than one rule, so the expected status also fixes the order of the
    // checks: the last case is both too large for 100 values and cut short, and CountTooLarge
    // wins. "fields past the end" needs 2 flag bits and 2 * 8 field bits, 18 in all, where two
    // bytes hold 16. "unused small width 40" is refused although its one value is flagged large,
    // so both widths are checked whether used or not.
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
        // The fill pattern is neither 0 nor a value of the columns, so even a write of zeros
        // before the refusal would show.
        std::vector<int32> out(c.capacity, 0x5a5a5a5a);
        // Starts at a number that is wrong for each case, to prove that the decoder sets the count
        // to 0 on failure and does not just leave it.
        size_t count = 99;
        EXPECT_EQ(decodeMirrorColumn(bytes.get(), c.column.size(), out.data(), c.capacity, count), c.expected)
            << c.name;
        EXPECT_EQ(count, 0u) << c.name;
        EXPECT_EQ(out, std::vector<int32>(c.capacity, 0x5a5a5a5a)) << c.name;
        // The same column through the vector overload, whose contract on failure is capacity
        // zeros.
        std::vector<int32> zeros;
        decode(c.column, c.capacity, zeros);
        EXPECT_EQ(zeros, std::vector<int32>(c.capacity, 0)) << c.name;
    }
}

namespace {

// Splits the output of an oracle run. Empty lines are dropped, so that a blank line at the end
// does not disturb the number of lines, which the callers compare with the number of cases.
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
    // Checked before the loop because an oracle that printed fewer lines would otherwise pass with
    // fewer cases, or with none.
    ASSERT_EQ(cases.size(), 600u);
    for (const std::string& line : cases) {
        std::istringstream in(line);
        std::string hex;
        in >> hex;
        // After the hex word, the rest of the line is the list of expected values; a line with
        // nothing more means a column of no values.
        std::vector<int32> expected;
        // Read in 64 bits and then cut to 32, so a value printed in unsigned form still gives the
        // right pattern: 4294967295 becomes -1.
        long long v;
        while (in >> v) expected.push_back(int32(v));
        const std::string column = fromHex(hex);
        std::vector<int32> values;
        // The capacity is exactly the number of expected values, so a column that claims one value
        // more would be refused with CountTooLarge.
        ASSERT_EQ(decode(column, expected.size(), values), MirrorColumnStatus::Ok) << hex;
        ASSERT_EQ(values, expected) << hex;
    }
}

// The test encoder's columns, read back by the Python decoder and by ours.
TEST(MirrorColumn, EncoderRoundTripsThroughBothDecoders) {
    // A fixed seed gives the same sequence on each run, because the C++ standard defines the
    // output of mt19937. A failing round number is therefore enough to reproduce the column.
    std::mt19937 rnd(5);
    // Counts on and next to multiples of 16, 32 and 64, where a reader that works in words or
    // blocks changes from whole blocks to a remainder.
    const size_t counts[] = {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 200};
    std::string input;
    std::vector<std::vector<int32>> all;
    for (int round = 0; round < 240; ++round) {
        const size_t count = counts[round % 12];
        // The spread doubles from round to round, from 1 up to 2^31, and so moves the encoder
        // through narrow and wide fields.
        const uint32_t spread = uint32_t(1) << (round % 32);
        std::vector<int32> values;
        int32 level = int32(rnd());
        for (size_t i = 0; i < count; ++i) {
            // Steps lie from -spread up to spread - 1: with a spread of 4, rnd() % 8 - 4 gives -4
            // to 3. At 2^31 the doubled spread would wrap to 0 and the remainder would be a
            // division by zero, so that round takes the raw draw, which covers the whole range
            // anyway.
            const uint32_t step = spread == 0x80000000u ? uint32_t(rnd()) : uint32_t(rnd() % (2 * spread)) - spread;
            // Added as unsigned because the level is meant to wrap around, and overflow of a
            // signed sum is undefined.
            level = int32(uint32_t(level) + step);
            // Every third round keeps the bare steps, values with no relation to each other; the
            // other rounds keep the level, whose neighbours lie close together as running sums
            // expect.
            values.push_back(round % 3 == 0 ? int32(step) : level);
        }
        ColumnOptions o;
        o.cumulative = round % 2 == 1;
        // Two rounds in five fix the sign form and the other three leave the choice to the
        // encoder.
        o.sign = round % 5 == 0 ? SignMode::Never : (round % 5 == 1 ? SignMode::Always : SignMode::Auto);
        o.base = int32(rnd());
        // These rounds are even and so not cumulative: the trailing value is there but must have
        // no effect on the result.
        if (round % 4 == 2) o.trailingBase = (int64(rnd()) << 32) | rnd();
        // The "| 1" keeps the high half from being 0. A trailing value of zero as a whole would
        // leave the header's base in force, while this one counts as present and replaces that
        // base by its low half.
        if (round % 4 == 3) o.trailingBase = int64(rnd() | 1) << 32;  // low half 0: base 0
        const std::string column = encodeMirrorColumn(values, o);
        std::vector<int32> decoded;
        ASSERT_EQ(decode(column, values.size(), decoded), MirrorColumnStatus::Ok) << round;
        ASSERT_EQ(decoded, values) << round;
        // Columns are gathered and given to the Python decoder in one run after the loop, one per
        // line, instead of starting a process per round.
        input += toHex(column) + "\n";
        all.push_back(values);
        // Only columns without a running sum can lose the trailing bytes, as the base plays no
        // part in them.
        if (!o.cumulative) {
            // Without the trailing bytes the last fields end at the buffer's
            // end: read from an exact-size buffer, nothing past it.
            ColumnOptions bare = o;
            bare.omitTrailingBase = true;
            const std::string cut = encodeMirrorColumn(values, bare);
            // Anything shorter than the header would be refused as TooShort, so there is nothing
            // to read back from it.
            if (cut.size() >= kMirrorColumnHeaderSize) {
                // A heap block of exactly the column's size, so that a memory checker reports even
                // one byte read past the last field.
                std::unique_ptr<unsigned char[]> exact(new unsigned char[cut.size()]);
                std::memcpy(exact.get(), cut.data(), cut.size());
                std::vector<int32> again;
                ASSERT_EQ(decodeMirrorColumn(exact.get(), cut.size(), values.size(), again), MirrorColumnStatus::Ok);
                EXPECT_EQ(again, values) << round;
            }
        }
    }
    OracleResult r = runOracle("mirror_column.py", {"decode"}, input);
    ASSERT_EQ(r.status, 0) << "oracle mirror_column.py failed";
    const std::vector<std::string> got = lines(r.output);
    ASSERT_EQ(got.size(), all.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // The Python decoder answers "ok" and then the values, so a column of no values is the
        // bare word "ok".
        std::string expected = "ok";
        for (int32 v : all[i]) expected += " " + std::to_string(v);
        EXPECT_EQ(got[i], expected) << i;
    }
}

// Long columns take the word-at-a-time and vector paths, whose reads must
// stop short of the column's end: every width, both flag forms, with and
// without large values (up to the vector path's 25 bits, and beyond) and a
// running sum, read from exact-size buffers, through the vector path (where
// the CPU has it) and through the scalar path that a CPU without it runs.
TEST(MirrorColumn, LongColumnsOfEveryWidthDecodeWholeOnBothPaths) {
    // The choice of path is global to the process. It is remembered here and put back after each
    // column, so that later tests run on the path this one found.
    const bool vectorPath = mirrorColumnVectorPath();
    std::mt19937 rnd(9);
    for (unsigned width = 0; width <= 32; ++width)
        for (int mode = 0; mode < 12; ++mode) {
            // The mode packs the variants: bit 0 for two flag bits, bit 1 for running sums, 0 to 3
            // without large values, 4 to 7 with large fields of up to 25 bits, 8 to 11 with up to
            // 32. Mode 6 is one flag bit, running sums and large fields of up to 25 bits.
            const bool twoFlagBits = mode & 1, cumulative = mode & 2, withLarge = mode >= 4;
            const unsigned largeTop = mode >= 8 ? 32 : 25;  // the widest large field
            // Also guards the draw below, where largeTop - width would be 0 and the remainder a
            // division by zero.
            if (withLarge && width >= largeTop) continue;   // nothing is wider
            // Between 1000 and 1039 values: long enough for the block paths, with an end that
            // falls at varying places within a block.
            const size_t count = 1000 + rnd() % 40;
            std::vector<int32> values;
            uint32_t running = rnd();
            for (size_t i = 0; i < count; ++i) {
                // About one value in four is drawn wider than the small width: for width 20 and
                // top 25, 21 + rnd() % 5 gives 21 to 25 bits.
                const unsigned bits =
                    withLarge && rnd() % 4 == 0 ? width + 1 + rnd() % (largeTop - width) : width;
                // Keeps the top bits of a 32-bit draw, so the term is below 2^bits. Zero bits are
                // handled apart because shifting a 32-bit number by 32 is undefined.
                uint32_t term = bits == 0 ? 0 : uint32_t(rnd()) >> (32 - bits);
                // Negative terms are possible only in the two-flag form. 0x80000000 is its own
                // negation in 32 bits, so it is left as it is.
                if (twoFlagBits && term != 0x80000000u && (rnd() & 1)) term = 0u - term;
                running += term;
                values.push_back(int32(cumulative ? running : term));
            }
            ColumnOptions o;
            o.sign = twoFlagBits ? SignMode::Always : SignMode::Never;
            o.cumulative = cumulative;
            // Drawn apart from the start of the running sum. The first term of a cumulative column
            // is therefore the difference between the two and may need far more bits than the
            // width under test, even in the modes without large values.
            o.base = int32(rnd());
            // Forces the width under test; left to itself the encoder could pick another one for
            // the same values.
            o.smallWidth = width;
            o.omitTrailingBase = !cumulative;  // then the last field ends at the buffer's end
            const std::string column = encodeMirrorColumn(values, o);
            std::unique_ptr<unsigned char[]> exact(new unsigned char[column.size()]);
            std::memcpy(exact.get(), column.data(), column.size());
            for (const bool vector : {true, false}) {
                // On a CPU without the vector path both passes run the scalar one, so the test
                // holds there too, with the same column decoded twice.
                setMirrorColumnVectorPath(vector && vectorPath);
                std::vector<int32> decoded;
                ASSERT_EQ(decodeMirrorColumn(exact.get(), column.size(), count, decoded), MirrorColumnStatus::Ok)
                    << "width " << width << " mode " << mode << " vector " << vector;
                ASSERT_EQ(decoded, values) << "width " << width << " mode " << mode << " vector " << vector;
            }
            // Put back at the end of each column, before the next mode is drawn.
            setMirrorColumnVectorPath(vectorPath);
        }
}

// Shows that the raw overrides of the test encoder reach the header or the length unchanged, so
// other tests can rely on them to build a column with one chosen defect.
TEST(MirrorColumn, EncoderOverridesBuildWhatTheDecoderRefuses) {
    const std::vector<int32> values{1, 500, -3, 70000};
    struct Case {
        const char* name;
        ColumnOptions options;
        MirrorColumnStatus expected;
    };
    std::vector<Case> cases(6);
    cases[0] = {"count above buffer", {}, MirrorColumnStatus::CountTooLarge};
    // Claims five values where the buffer passed below has room for four.
    cases[0].options.rawCount = 5;
    cases[1] = {"largeCount off by one", {}, MirrorColumnStatus::LargeCountMismatch};
    // The header says that no value is large, while the encoder has flagged at least one of these
    // values, which range from -3 to 70000.
    cases[1].options.rawLargeCount = 0;
    cases[2] = {"width 33", {}, MirrorColumnStatus::WidthTooLarge};
    cases[2].options.rawSmallWidth = 33;
    cases[3] = {"cut stream", {}, MirrorColumnStatus::Truncated};
    // Thirteen bytes are the header and a single stream byte, whose 8 bits cannot hold four flags
    // and the fields of 500 and 70000.
    cases[3].options.truncateTo = 13;
    cases[3].options.omitTrailingBase = true;
    cases[4] = {"large width 0", {}, MirrorColumnStatus::LargeWidthZero};
    // A small width of 2 holds at most 3, so 500 and 70000 must be flagged large, and a flagged
    // value with a large width of 0 has no field to be read from.
    cases[4].options.smallWidth = 2;
    cases[4].options.largeWidth = 0;
    cases[5] = {"ten bytes", {}, MirrorColumnStatus::TooShort};
    // Two bytes less than the header, so no field of it may be read.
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
    // The last character of the code picks the result, and an empty code counts as a space because
    // back() on an empty string is undefined. The results for '0', '9' and '7' are zero, NaN and
    // negative: the decoder has to pass them over.
    switch (code.empty() ? ' ' : code.back()) {
        case '5': return 0.05f;
        case '0': return 0.0f;
        case '9': return std::numeric_limits<float>::quiet_NaN();
        case '7': return -1.0f;
        default: return 0.01f;
    }
}

// The eight bytes in memory order. Comparing this text is stricter than comparing doubles: 0.0 and
// -0.0 differ, and two NaNs of the same pattern are equal.
std::string hexOfDouble(double d) {
    std::string bytes(8, '\0');
    std::memcpy(&bytes[0], &d, 8);
    return toHex(bytes);
}

// The fields of a snapshot in the oracle's SNAP form.
std::string snapLine(const std::string& code, const FeedraAllData& s) {
    // Integers are written in decimal and doubles as the hex of their bytes, so no rounding in the
    // printing can hide a difference. The order of the fields has to be that of the Python
    // generator, as whole lines are compared. lastClose is not part of the line.
    std::ostringstream o;
    o << "SNAP " << code << ' ' << s.time << ' ' << s.volume << ' ' << s.openInterest;
    for (int k = 0; k < 5; ++k) o << ' ' << s.bidVolumes[k];
    for (int k = 0; k < 5; ++k) o << ' ' << s.askVolumes[k];
    for (double d : {s.lastPrice, s.openPrice, s.highPrice, s.lowPrice, s.amount, s.value7}) o << ' ' << hexOfDouble(d);
    for (int k = 0; k < 5; ++k) o << ' ' << hexOfDouble(s.bidPrices[k]);
    for (int k = 0; k < 5; ++k) o << ' ' << hexOfDouble(s.askPrices[k]);
    return o.str();
}

// The returned object does not own its bytes but points into storage, so storage must outlive it
// and must not be changed while the object is in use. That is why the caller passes the string in.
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
    const bool vectorPath = mirrorColumnVectorPath();
    // Then the scalar column path, as a CPU without vector instructions
    // takes it, and decoding through a row index per market.
    const struct {
        const char* seed;
        bool scalar, indexed;
    } runs[] = {{"1", false, false}, {"2", false, false}, {"3", false, false}, {"1", true, false},
                {"2", false, true},  {"3", true, true}};
    for (const auto& run : runs) {
        const char* const seed = run.seed;
        // Set anew for each run, since the run before may have left the scalar path on.
        setMirrorColumnVectorPath(vectorPath && !run.scalar);
        // Lives as long as the dictionaries and the store of the same run, because an index holds
        // only for the tables it was built on.
        std::map<std::string, MirrorRowIndex> indexes;
        OracleResult r = runOracle("mirror_docs.py", {seed});
        ASSERT_EQ(r.status, 0) << "oracle mirror_docs.py failed";
        MirrorDictionary dictionaries;
        MirrorLatestStore store;
        std::vector<std::string> expected;
        // storage holds the bytes behind push from the PUSH line to the END line, so both have to
        // live outside the loop over the lines.
        std::string market, storage;
        bson::BSONObj push;
        bool useTick = false;
        int pushes = 0;
        for (const std::string& line : lines(r.output)) {
            std::istringstream in(line);
            std::string kind;
            in >> kind;
            // Each push comes as a group of lines: PUSH with market, tick flag and hex, then one
            // SNAP line per expected snapshot, then END. Nothing is decoded before END, when the
            // expected list is complete.
            if (kind == "PUSH") {
                std::string hex;
                int flag = 0;
                in >> market >> flag >> hex;
                useTick = flag != 0;
                push = objOfHex(hex, storage);
                // Drops the snapshots of the push before; they would otherwise be expected again.
                expected.clear();
            } else if (kind == "SNAP") {
                // Kept as text and compared as text, so the lines must come in the order in which
                // the result map is walked.
                expected.push_back(line);
            } else if (kind == "END") {
                MirrorSnapshots out;
                std::string why;
                // Without the flag the decoder gets an empty function object, which is the case of
                // a host that supplies no price ticks.
                const MirrorPriceTickFunc tick = useTick ? MirrorPriceTickFunc(scenarioTick) : MirrorPriceTickFunc();
                const MirrorDecodeStatus status =
                    run.indexed
                        ? decodeMirrorPush(market, push, dictionaries[market], store[market], tick, out,
                                           indexes[market], &why)
                        : decodeMirrorPush(market, push, dictionaries[market], store[market], tick, out, &why);
                ASSERT_EQ(status, MirrorDecodeStatus::Ok) << why;
                std::vector<std::string> got;
                for (const auto& kv : out) {
                    got.push_back(snapLine(kv.first, *kv.second));
                    // What is delivered is what is stored.
                    EXPECT_EQ(store[market][kv.first], kv.second);
                }
                ASSERT_EQ(got, expected) << "seed " << seed << ", push " << pushes << " of " << market
                                         << (run.scalar ? ", scalar" : "") << (run.indexed ? ", indexed" : "");
                ++pushes;
            }
        }
        // Makes sure the whole scenario ran: output without END lines would otherwise pass with
        // nothing decoded.
        EXPECT_EQ(pushes, 56);
    }
    setMirrorColumnVectorPath(vectorPath);
}

// ---------------------------------------------------------------------------
// The model builders: a market in ticks through a full image and many deltas.

namespace {

// The tolerance is relative for values above 1 and absolute below: 5e-4 for 500, 1e-6 for 0.5.
// Prices pass through single precision, which keeps about seven digits, so equality with the
// model's doubles cannot be asked for.
void expectNear(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want))) << what;
}

// Times and volumes must match exactly, prices and amounts within expectNear.
void expectMatchesModel(const FeedraAllData& s, const ModelInstrument& m) {
    const std::string& c = m.code;
    EXPECT_EQ(s.time, m.time) << c;
    EXPECT_EQ(s.volume, m.volume) << c;
    EXPECT_EQ(s.openInterest, m.openInterest) << c;
    expectNear(s.lastPrice, m.price(m.lastTicks), c + " last");
    expectNear(s.openPrice, m.price(m.openTicks), c + " open");
    expectNear(s.highPrice, m.price(m.highTicks), c + " high");
    expectNear(s.lowPrice, m.price(m.lowTicks), c + " low");
    // The feed carries an average price, not an amount; the decoder has to multiply it by the
    // volume, so the model does the same.
    expectNear(s.amount, m.price(m.averageTicks) * double(m.volume), c + " amount");
    expectNear(s.value7, m.price(m.value7Ticks), c + " value7");
    // The decoders do not fill this field, and it has to stay at 0 rather than hold something left
    // over.
    EXPECT_EQ(s.lastClose, 0.0) << c;
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(s.bidVolumes[k], m.bids[k].volume) << c << " level " << k;
        EXPECT_EQ(s.askVolumes[k], m.asks[k].volume) << c << " level " << k;
        expectNear(s.bidPrices[k], m.price(m.bids[k].priceTicks), c + " bid");
        expectNear(s.askPrices[k], m.price(m.asks[k].priceTicks), c + " ask");
    }
}

}  // namespace

TEST(MirrorDocuments, ModelRoundTripsThroughFullImageAndDeltas) {
    // The two markets cover both kinds of dictionary, integer codes for SZ and text codes for HK,
    // and with the choice below both compressions.
    for (const char* market : {"SZ", "HK"}) {
        MirrorFeed feed(MarketModel::random(market, 300, 17),
                        market[0] == 'S' ? MirrorCompression::Zlib : MirrorCompression::Lzma);
        MirrorCodeById dictionary;
        MirrorLatestByCode latest;
        MirrorSnapshots out;
        std::string why;
        ASSERT_EQ(decodeMirrorPush(market, feed.fullImagePush(), dictionary, latest, {}, out, &why),
                  MirrorDecodeStatus::Ok)
            << why;
        ASSERT_EQ(out.size(), 300u);
        // Right after the full image the model and what was sent are the same, so the current
        // model can be used here.
        for (const ModelInstrument& m : feed.model().instruments()) expectMatchesModel(*out.at(m.code), m);

        std::mt19937 rnd(3);
        for (int step = 0; step < 30; ++step) {
            // Some instruments change without being sent; the next delta carries them.
            const std::vector<size_t> unsent = feed.model().step(rnd, 5);
            // Between 1 and 120 of the 300 instruments. A delta is built against what was last
            // sent, so an instrument named here also carries changes it made in earlier steps.
            std::vector<size_t> rows = feed.model().step(rnd, 1 + rnd() % 120);
            // An instrument can be in both lists. Sorting and removing repeats keeps one row for
            // each, without which the size check below would compare rows with codes and fail.
            if (step % 3 == 0) {
                rows.insert(rows.end(), unsent.begin(), unsent.end());
                std::sort(rows.begin(), rows.end());
                rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
            }
            // The same result map is handed in at each step; the size check after it shows that
            // the entries of the step before are gone.
            ASSERT_EQ(decodeMirrorPush(market, feed.deltaPush(rows), dictionary, latest, {}, out, &why),
                      MirrorDecodeStatus::Ok)
                << why;
            ASSERT_EQ(out.size(), rows.size());
            for (size_t i : rows) {
                const ModelInstrument& m = feed.model().instruments()[i];
                expectMatchesModel(*out.at(m.code), m);
            }
        }
        // Compared with what was sent and not with the current model: instruments that changed
        // without being sent are behind the model in the store, and rightly so.
        for (const ModelInstrument& m : feed.sent().instruments()) expectMatchesModel(*latest.at(m.code), m);
    }
}

// ---------------------------------------------------------------------------
// Hand-built documents: the rules one by one, and malformed input.

namespace {

typedef std::map<std::string, std::vector<int32>> Columns;

// Every required column of a full image's rows, zero-filled.
Columns fullRows(size_t rows) {
    // The first list has one value per row and the second five, one per level, with row r starting
    // at 5 * r. The columns "7" and "p" are left out because they are optional, and a test that
    // wants them adds them.
    Columns c;
    for (const char* name : {"I", "G1", "G2", "1", "2", "3", "a", "8", "9", "0"}) c[name].assign(rows, 0);
    for (const char* name : {"e", "g", "d", "f"}) c[name].assign(5 * rows, 0);
    return c;
}

// A delta packs more into each column: "8" has 15 values per row and "e" has 10, so the entry k of
// row r in "8" is at 15 * r + k. All zero means no price or volume change, but the time is
// replaced by 0.
Columns deltaRows(size_t rows) {
    Columns c;
    for (const char* name : {"I", "G1", "G2", "1", "3"}) c[name].assign(rows, 0);
    c["8"].assign(15 * rows, 0);
    c["e"].assign(10 * rows, 0);
    return c;
}

// SIZE is passed apart from the columns so that a test can claim a number of rows, even a negative
// one, that the columns do not hold.
bson::BSONObj columnsObj(int32 size, const Columns& columns) {
    bson::BSONObjBuilder b;
    b.append("SIZE", size);
    for (const auto& kv : columns) appendColumn(b, kv.first, encodeMirrorColumn(kv.second));
    return b.obj();
}

// A dictionary part with integer codes ("SH", "SZ").
bson::BSONObj numberDict(const std::vector<int32>& ids, const std::vector<int32>& codes) {
    bson::BSONObjBuilder b;
    // SIZE counts the ids. The codes may be more or fewer, which some tests use.
    b.append("SIZE", int32(ids.size()));
    appendColumn(b, "I", encodeMirrorColumn(ids));
    appendColumn(b, "S", encodeMirrorColumn(codes));
    return b.obj();
}

// A dictionary part with text codes (other markets).
bson::BSONObj textDict(const std::vector<int32>& ids, const std::vector<std::string>& codes) {
    bson::BSONObjBuilder b;
    b.append("SIZE", int32(ids.size()));
    appendColumn(b, "I", encodeMirrorColumn(ids));
    // The array builder writes straight into the buffer of b, so it has to be closed with done()
    // before b.obj() finishes the document.
    bson::BSONArrayBuilder a(b.subarrayStart("S"));
    for (const std::string& c : codes) a.append(c);
    a.done();
    return b.obj();
}

// The presence of "F" is what marks a full image, so a delta consists of "C" alone.
bson::BSONObj fullDoc(const bson::BSONObj& f, const bson::BSONObj& c) { return BSON("F" << f << "C" << c); }
bson::BSONObj deltaDoc(const bson::BSONObj& c) { return BSON("C" << c); }

// One row of id 7 (code 000001 in "SZ"): tick 0.01, low 10.00, last 10.25,
// open 10.10, high 10.30, 100 traded at 10.25 on average, time 1766710800.123.
Columns priceRow() {
    Columns c = fullRows(1);
    c["I"] = {7};
    c["G1"] = {1766710800};
    c["G2"] = {123};
    // The low price is given in ticks, and "0", "8" and "9" count ticks up from it: 1000 + 25
    // gives a last price of 10.25, 1000 + 10 an open of 10.10, 1000 + 30 a high of 10.30.
    c["a"] = {1000};
    c["0"] = {25};
    c["8"] = {10};
    c["9"] = {30};
    c["1"] = {100};
    c["2"] = {1025};
    // The largest 32-bit value, so that a later change of 1 shows how the sum wraps.
    c["3"] = {2147483647};
    c["d"] = {0, 3, 0, 0, 0};  // level 1 empty, level 2 three ticks below it
    c["e"] = {0, 5, 0, 0, 0};
    // Ask offsets build on each other: one tick above the last price is 10.26, one more is 10.27.
    // The remaining levels have no volume and no offset and come out with price 0.
    c["f"] = {1, 1, 0, 0, 0};
    c["g"] = {10, 20, 0, 0, 0};
    return c;
}

// Multiplies in single precision and widens afterwards, in the same order as the decoder, so that
// results can be compared with EXPECT_EQ. 1000 times 0.01f rounds to exactly 10 as a float, while
// the product taken in double would be about 9.99999978.
double tickPrice(int32 ticks, float tick) { return double(float(ticks) * tick); }

// The state of one market across pushes. The dictionary and the latest snapshots carry over from
// call to call, so a delta only has an effect after a full image has filled them; out is replaced
// by each call.
struct SzMarket {
    MirrorCodeById dictionary;
    MirrorLatestByCode latest;
    MirrorSnapshots out;
    std::string why;
    // Not owned. The index must outlive its use here and may be handed from one market object to
    // another.
    MirrorRowIndex* index = nullptr;  // decode through it when set

    MirrorDecodeStatus full(const bson::BSONObj& doc, const MirrorPriceTickFunc& tick = {}) {
        if (index) return decodeMirrorFullImage("SZ", doc, dictionary, latest, tick, out, *index, &why);
        return decodeMirrorFullImage("SZ", doc, dictionary, latest, tick, out, &why);
    }
    MirrorDecodeStatus delta(const bson::BSONObj& doc, const MirrorPriceTickFunc& tick = {}) {
        if (index) return decodeMirrorDelta("SZ", doc, dictionary, latest, tick, out, *index, &why);
        return decodeMirrorDelta("SZ", doc, dictionary, latest, tick, out, &why);
    }
    // Primes the market with priceRow().
    void prime() {
        // A failed ASSERT in a helper ends only the helper. The test goes on, and its own at()
        // calls then throw on the empty map.
        ASSERT_EQ(full(fullDoc(numberDict({7}, {1}), columnsObj(1, priceRow()))), MirrorDecodeStatus::Ok) << why;
    }
};

}  // namespace

TEST(MirrorDocuments, FullImageRowFillsTheSnapshot) {
    SzMarket m;
    m.prime();
    ASSERT_EQ(m.out.size(), 1u);
    const FeedraAllData& s = *m.out.at("000001");
    // Compares pointers: the store and the result share one record, not two equal copies.
    EXPECT_EQ(m.latest.at("000001"), m.out.at("000001"));
    const float tick = 0.01f;
    // Seconds from "G1" times 1000 plus the milliseconds from "G2": 1766710800 * 1000 + 123.
    EXPECT_EQ(s.time, 1766710800123LL);
    EXPECT_EQ(s.volume, 100);
    EXPECT_EQ(s.openInterest, 2147483647);
    // The exact comparison pins the arithmetic in single precision, and the near one beside it
    // shows that the number is the expected price.
    EXPECT_EQ(s.lowPrice, tickPrice(1000, tick));
    EXPECT_NEAR(s.lowPrice, 10.0, 1e-6);
    // The offset and the low price are each rounded as a float first and then added as doubles.
    // Adding the ticks first, 1025 * tick, could differ in the last bits.
    EXPECT_EQ(s.lastPrice, tickPrice(25, tick) + s.lowPrice);
    EXPECT_NEAR(s.lastPrice, 10.25, 1e-6);
    EXPECT_NEAR(s.openPrice, 10.10, 1e-6);
    EXPECT_NEAR(s.highPrice, 10.30, 1e-6);
    // The whole product is taken in single precision and widened only at the end, average price
    // first and then volume.
    EXPECT_EQ(s.amount, double(1025.0f * tick * 100.0f));
    EXPECT_NEAR(s.amount, 1025.0, 1e-3);
    EXPECT_EQ(s.bidPrices[0], 0.0);
    // Bid levels build on the level above, and level 1 is empty with price 0. Three ticks below
    // that is -0.03, not 10.22: the chain does not fall back to the last price.
    EXPECT_EQ(s.bidPrices[1], 0.0 - tickPrice(3, tick));
    EXPECT_EQ(s.askPrices[0], tickPrice(1, tick) + s.lastPrice);
    EXPECT_EQ(s.askPrices[1], tickPrice(1, tick) + s.askPrices[0]);
    EXPECT_EQ(s.askPrices[2], 0.0);
    EXPECT_EQ(s.bidVolumes[1], 5);
    EXPECT_EQ(s.askVolumes[1], 20);
    EXPECT_EQ(s.value7, 0.0);  // no "7"
    EXPECT_EQ(s.lastClose, 0.0);
}

TEST(MirrorDocuments, DictionaryCodesByMarket) {
    // Codes are padded with zeros to six digits, and a longer number is kept whole, not cut.
    EXPECT_EQ(formatMirrorCode(1), "000001");
    EXPECT_EQ(formatMirrorCode(600000), "600000");
    EXPECT_EQ(formatMirrorCode(1234567), "1234567");
    EXPECT_TRUE(isIntegerCodeMarket("SH"));
    EXPECT_FALSE(isIntegerCodeMarket("sh"));

    // No rows at all: only the dictionary part matters here, and an image without rows is still
    // valid.
    const bson::BSONObj rows = columnsObj(0, fullRows(0));
    for (const char* market : {"SZ", "SH"}) {
        MirrorCodeById dictionary;
        MirrorLatestByCode latest;
        MirrorSnapshots out;
        EXPECT_EQ(decodeMirrorFullImage(market, fullDoc(numberDict({7, 8}, {1, 600000}), rows), dictionary, latest,
                                        {}, out),
                  MirrorDecodeStatus::Ok);
        EXPECT_EQ(dictionary.at(7), "000001");
        EXPECT_EQ(dictionary.at(8), "600000");
        // Integer codes are a column there, never an array.
        EXPECT_EQ(decodeMirrorFullImage(market, fullDoc(textDict({9}, {"000002"}), rows), dictionary, latest, {}, out),
                  MirrorDecodeStatus::Malformed);
        // The refused image must not leave its new id behind.
        EXPECT_EQ(dictionary.count(9), 0u);
    }
    MirrorCodeById dictionary;
    MirrorLatestByCode latest;
    MirrorSnapshots out;
    // The reverse case: a market with text codes refuses an integer column.
    EXPECT_EQ(decodeMirrorFullImage("BJ", fullDoc(numberDict({7}, {1}), rows), dictionary, latest, {}, out),
              MirrorDecodeStatus::Malformed);
    // Two ids and three codes: SIZE is 2, so the extra code is passed over and is no error.
    EXPECT_EQ(decodeMirrorFullImage("BJ", fullDoc(textDict({7, 8}, {"830799", "IF2501", "spare"}), rows),
                                    dictionary, latest, {}, out),
              MirrorDecodeStatus::Ok);
    EXPECT_EQ(dictionary.at(7), "830799");
    EXPECT_EQ(dictionary.at(8), "IF2501");
    // A later image overwrites an id and keeps the others.
    EXPECT_EQ(decodeMirrorFullImage("BJ", fullDoc(textDict({8}, {"IF2502"}), rows), dictionary, latest, {}, out),
              MirrorDecodeStatus::Ok);
    EXPECT_EQ(dictionary.at(7), "830799");
    EXPECT_EQ(dictionary.at(8), "IF2502");
}

TEST(MirrorDocuments, FullImageIsMarkedByAFieldNamedF) {
    // The field is looked for by its exact name, wherever it stands and whatever its type. "f" and
    // "FF" do not count.
    EXPECT_TRUE(isMirrorFullImage(BSON("C" << 1 << "x" << 2 << "y" << 3 << "z" << 4 << "F" << 5)));
    EXPECT_FALSE(isMirrorFullImage(BSON("C" << 1 << "f" << 2 << "FF" << 3)));
    EXPECT_FALSE(isMirrorFullImage(bson::BSONObj()));
}

TEST(MirrorDocuments, UnknownIdsAreSkippedAndTheLastRowOfACodeWins) {
    SzMarket m;
    Columns c = fullRows(4);
    c["I"] = {7, 8, 9, 7};  // 8 is unknown; 9 shares the code of 7
    // Four last prices of 1 to 4 ticks above a low of 0. Rows 1, 3 and 4 all end up under code
    // 000001, and the fourth is the one that must remain.
    c["0"] = {1, 2, 3, 4};
    ASSERT_EQ(m.full(fullDoc(numberDict({7, 9}, {1, 1}), columnsObj(4, c))), MirrorDecodeStatus::Ok) << m.why;
    ASSERT_EQ(m.out.size(), 1u);
    EXPECT_EQ(m.out.at("000001")->lastPrice, tickPrice(4, 0.01f));
    EXPECT_EQ(m.latest.at("000001"), m.out.at("000001"));
    EXPECT_EQ(m.latest.size(), 1u);  // nothing under the empty code

    Columns d = deltaRows(3);
    d["I"] = {8, 7, 9};
    // Entry 4 of a row of "8" is the change of the last price. The first row belongs to the
    // unknown id 8 and its tick must get lost; the other two add 1 and 10 to the 4 ticks held, 15
    // in all.
    d["8"][4] = 1;
    d["8"][15 + 4] = 1;
    d["8"][30 + 4] = 10;
    ASSERT_EQ(m.delta(deltaDoc(columnsObj(3, d))), MirrorDecodeStatus::Ok) << m.why;
    ASSERT_EQ(m.out.size(), 1u);
    // Rows of one code build on each other; the last is delivered and stored.
    EXPECT_EQ(m.out.at("000001")->lastPrice, tickPrice(4, 0.01f) + tickPrice(1, 0.01f) + tickPrice(10, 0.01f));
    EXPECT_EQ(m.latest.at("000001"), m.out.at("000001"));

    // An id of the dictionary whose code has no snapshot yet, and an unknown id.
    m.dictionary[11] = "000011";
    // Keeps the pointer, so the check below can tell an untouched record from a replaced one with
    // equal contents.
    const std::shared_ptr<FeedraAllData> held = m.latest.at("000001");
    Columns e = deltaRows(2);
    // Both rows are skipped, for different reasons, and the push still counts as Ok. A delta
    // cannot create a snapshot, as it has nothing to add its changes to.
    e["I"] = {11, 12};
    ASSERT_EQ(m.delta(deltaDoc(columnsObj(2, e))), MirrorDecodeStatus::Ok);
    EXPECT_TRUE(m.out.empty());
    EXPECT_EQ(m.latest.size(), 1u);
    EXPECT_EQ(m.latest.at("000001"), held);
}

// Through a row index the decoders give what they give without one, also
// when a full image moves ids to other codes, when a code gets its first
// snapshot after its id was indexed, and when one index is handed the tables
// of another market.
TEST(MirrorDocuments, RowIndexFollowsTheDictionary) {
    // Runs one fixed series of six pushes and writes down the delivered snapshots and the size of
    // the store after each. Two runs are equal when their logs are equal.
    const auto run = [](SzMarket& m, MirrorRowIndex* index) {
        m.index = index;
        std::vector<std::string> log;
        // The decode call is the argument and so has finished before the body runs; m.out already
        // holds the result of this very step.
        const auto step = [&](MirrorDecodeStatus status) {
            EXPECT_EQ(status, MirrorDecodeStatus::Ok) << m.why;
            for (const auto& kv : m.out) log.push_back(snapLine(kv.first, *kv.second));
            log.push_back(std::to_string(m.latest.size()) + " stored");
        };
        // The two changes go to the volume and to the last price at once, so a change applied to
        // the wrong code shows in either field.
        const auto changeOf = [](int32 first, int32 second) {
            Columns d = deltaRows(2);
            d["I"] = {7, 9};
            d["1"] = {first, second};
            d["8"][4] = first;
            d["8"][15 + 4] = second;
            return deltaDoc(columnsObj(2, d));
        };
        // The same prices as priceRow(), sent under id 9.
        Columns row9 = priceRow();
        row9["I"] = {9};
        // 7 -> 000001 (with a row), 9 -> 000002 (without: its delta row is skipped).
        step(m.full(fullDoc(numberDict({7, 9}, {1, 2}), columnsObj(1, priceRow()))));
        step(m.delta(changeOf(5, 6)));
        // The ids swap codes: 9's row replaces 000001; 7 now names 000002, still without a snapshot.
        step(m.full(fullDoc(numberDict({7, 9}, {2, 1}), columnsObj(1, row9))));
        step(m.delta(changeOf(1, 2)));
        // 000002 gets its first snapshot through id 7, then both change.
        step(m.full(fullDoc(numberDict({7}, {2}), columnsObj(1, priceRow()))));
        step(m.delta(changeOf(3, 4)));
        return log;
    };
    SzMarket plain;
    const std::vector<std::string> want = run(plain, nullptr);
    // Five pushes deliver one snapshot each and the sixth two, and each push adds a line for the
    // store: 5 * 2 + 3 = 13.
    ASSERT_EQ(want.size(), 13u);
    EXPECT_EQ(want[3], "1 stored");                    // the first delta: only 000001
    EXPECT_EQ(want[8].substr(0, 12), "SNAP 000002 ");  // the third image
    // The second image sets the volume back to 100, so the 5 of the first delta is gone. The later
    // deltas reach this code through id 9 with 2 and 4.
    EXPECT_EQ(plain.latest.at("000001")->volume, 100 + 2 + 4);  // renewed by the second image
    // Created by the third image, after the first two deltas, so only the last change of 3 counts.
    EXPECT_EQ(plain.latest.at("000002")->volume, 100 + 3);
    MirrorRowIndex index;
    SzMarket indexed, other, third;
    EXPECT_EQ(run(indexed, &index), want);
    // One entry for each id met, 7 and 9, although both changed their codes on the way.
    EXPECT_EQ(index.size(), 2u);
    // Handed other tables, the index starts again: a delta naming ids that
    // only the first tables know changes nothing, there or here.
    other.index = &index;
    Columns d = deltaRows(1);
    d["I"] = {7};
    d["1"] = {1};
    EXPECT_EQ(other.delta(deltaDoc(columnsObj(1, d))), MirrorDecodeStatus::Ok);
    EXPECT_TRUE(other.out.empty());
    EXPECT_TRUE(other.latest.empty());
    EXPECT_EQ(indexed.latest.at("000002")->volume, 100 + 3);
    // The index comes from the tables of the market before and has to start again once more,
    // without carrying over where those rows were.
    EXPECT_EQ(run(third, &index), want);
}

TEST(MirrorDocuments, DeltaRules) {
    const float tick = 0.01f;
    {  // Without earlier volume the average is taken from c[0] alone.
        SzMarket m;
        Columns c = priceRow();
        // With a volume of 0 there is no earlier amount to build an average on, so the 1025 ticks
        // of column "2" must not enter the result. The amount is 1030 ticks times the 200 just
        // traded.
        c["1"] = {0};
        ASSERT_EQ(m.full(fullDoc(numberDict({7}, {1}), columnsObj(1, c))), MirrorDecodeStatus::Ok);
        Columns d = deltaRows(1);
        d["I"] = {7};
        d["1"] = {200};
        d["8"][0] = 1030;
        ASSERT_EQ(m.delta(deltaDoc(columnsObj(1, d))), MirrorDecodeStatus::Ok);
        EXPECT_EQ(m.out.at("000001")->amount, double(1030.0f * tick * 200.0f));
    }
    {  // No change at all and no "7".
        SzMarket m;
        Columns c = priceRow();
        c["7"] = {42};
        ASSERT_EQ(m.full(fullDoc(numberDict({7}, {1}), columnsObj(1, c))), MirrorDecodeStatus::Ok);
        // A copy of the record and not a pointer to it, so the comparisons below are against fixed
        // values.
        const FeedraAllData before = *m.latest.at("000001");
        EXPECT_EQ(before.value7, tickPrice(42, tick));
        Columns d = deltaRows(1);
        d["I"] = {7};
        d["G1"] = {1766710805};
        // The time is replaced, not added to: 7 milliseconds after 1766710805 seconds is
        // 1766710805007.
        d["G2"] = {7};
        d["e"][0] = 5;  // level 1 bid gets volume at price 0
        d["3"] = {1};   // open interest wraps
        ASSERT_EQ(m.delta(deltaDoc(columnsObj(1, d))), MirrorDecodeStatus::Ok);
        const FeedraAllData& s = *m.out.at("000001");
        EXPECT_EQ(s.time, 1766710805007LL);
        EXPECT_EQ(s.volume, before.volume);
        EXPECT_EQ(s.openInterest, INT32_MIN);
        for (double FeedraAllData::*p : {&FeedraAllData::lastPrice, &FeedraAllData::openPrice,
                                         &FeedraAllData::highPrice, &FeedraAllData::lowPrice})
            EXPECT_EQ(s.*p, before.*p);
        // Unlike the other fields this one is not carried over: a delta without column "7" sets it
        // back to 0 although 42 ticks were held.
        EXPECT_EQ(s.value7, 0.0);
        // Volume and average stay the same, but the amount may be worked out again, so a tiny
        // rounding difference is allowed.
        EXPECT_NEAR(s.amount, before.amount, 1e-9);
        EXPECT_EQ(s.bidVolumes[0], 5);
        // Level 1 was empty with price 0. Once it has volume, with no price change sent, it takes
        // the last price, while the other levels keep their prices.
        EXPECT_EQ(s.bidPrices[0], s.lastPrice);
        EXPECT_EQ(s.bidPrices[1], before.bidPrices[1]);
        EXPECT_EQ(s.askPrices[0], before.askPrices[0]);
        EXPECT_EQ(s.askPrices[2], 0.0);
        // The held snapshot is a new record; the old one is untouched.
        EXPECT_EQ(m.latest.at("000001"), m.out.at("000001"));
        EXPECT_EQ(before.value7, tickPrice(42, tick));
    }
}

TEST(MirrorDocuments, PriceTickSources) {
    // The tick of a row: 0.01, else the host's function, else "p"; results
    // that are not positive finite numbers are passed over.
    struct Case {
        const char* name;
        float hostTick;  // what the host function returns
        bool hasFunction;
        bool hasP;
        int32 p;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A usable "p" wins over the host's function, which wins over 0.01. "p" counts in
    // ten-thousandths, so 50 is a tick of 0.005. A value that is passed over leaves the tick as it
    // was before that source: a "p" of 0 keeps the host's 0.05.
    const Case cases[] = {
        {"default", 0, false, false, 0, 0.01f},
        {"host", 0.05f, true, false, 0, 0.05f},
        {"p beats host", 0.05f, true, true, 50, 50.0f / 10000.0f},
        {"p alone", 0, false, true, 3, 3.0f / 10000.0f},
        {"host 0", 0.0f, true, false, 0, 0.01f},
        {"host negative", -0.5f, true, false, 0, 0.01f},
        {"host NaN", nan, true, false, 0, 0.01f},
        {"host infinite", inf, true, false, 0, 0.01f},
        {"p 0 keeps host", 0.05f, true, true, 0, 0.05f},
        {"p negative keeps default", 0, false, true, -5, 0.01f},
    };
    for (const Case& c : cases) {
        SzMarket m;
        m.prime();
        int calls = 0;
        MirrorPriceTickFunc func;
        if (c.hasFunction)
            func = [&](const std::string& market, const std::string& code) {
                ++calls;
                EXPECT_EQ(market, "SZ");
                EXPECT_EQ(code, "000001");
                return c.hostTick;
            };
        // Read as a plain number before the delta, since the delta replaces the stored record.
        const double last = m.latest.at("000001")->lastPrice;
        Columns d = deltaRows(2);
        d["I"] = {7, 8};  // 8 is unknown: no call for it
        d["8"][4] = 2;
        // One value per row; the second belongs to the row of the unknown id and has no effect.
        if (c.hasP) d["p"] = {c.p, 0};
        ASSERT_EQ(m.delta(deltaDoc(columnsObj(2, d)), func), MirrorDecodeStatus::Ok) << c.name;
        EXPECT_EQ(m.out.at("000001")->lastPrice, last + tickPrice(2, c.expected)) << c.name;
        // The host is asked once for the known row even when "p" decides the tick in the end.
        EXPECT_EQ(calls, c.hasFunction ? 1 : 0) << c.name;
    }
}

namespace {

std::string zlibOf(const std::string& bytes) { return compressMirrorBytes(bytes, MirrorCompression::Zlib); }
// objsize() counts the whole document, with its four length bytes in front and the closing zero
// byte.
std::string bytesOfObj(const bson::BSONObj& o) { return std::string(o.objdata(), size_t(o.objsize())); }

}  // namespace

TEST(MirrorDocuments, PushEnvelope) {
    const bson::BSONObj image = fullDoc(numberDict({7}, {1}), columnsObj(1, priceRow()));
    const std::string zImage = zlibOf(bytesOfObj(image));
    std::string bigDeclared = bytesOfObj(image);
    // A BSON document starts with its length as a little-endian 32-bit number, so byte 0 is the
    // lowest part of it.
    bigDeclared[0] = char(bigDeclared[0] + 1);  // declares one byte more than there is
    std::string negative = bytesOfObj(image);
    // Byte 3 holds the sign bit of that length.
    negative[3] = char(0x80);
    std::string badField = bytesOfObj(image);
    // Right after the four length bytes comes the type of the first element.
    badField[4] = char(0x7e);  // an element type the BSON library refuses
    struct Case {
        const char* name;
        bson::BSONObj push;
        MirrorDecodeStatus expected;
    };
    // A missing field means Ignored, and a "T" that names no known compression means
    // UnknownCompression, text included. Numbers are cut to a 32-bit integer first: 1.9 becomes 1,
    // and 2^32 + 1 becomes 1. All trouble with the payload itself is Malformed. The document's own
    // length decides where it ends, so bytes after it are ignored, but a length beyond the bytes
    // at hand is refused.
    const Case cases[] = {
        {"zlib", makeMirrorPush(image, MirrorCompression::Zlib), MirrorDecodeStatus::Ok},
        {"lzma", makeMirrorPush(image, MirrorCompression::Lzma), MirrorDecodeStatus::Ok},
        {"T as double 1.9", BSON("B" << bson::BSONBinData(zImage.data(), int(zImage.size()), bson::BinDataGeneral)
                                     << "T" << 1.9),
         MirrorDecodeStatus::Ok},
        {"T as int64, low half 1",
         BSON("B" << bson::BSONBinData(zImage.data(), int(zImage.size()), bson::BinDataGeneral) << "T"
                  << ((1LL << 32) + 1)),
         MirrorDecodeStatus::Ok},
        {"B of another subtype",
         BSON("B" << bson::BSONBinData(zImage.data(), int(zImage.size()), bson::bdtCustom) << "T" << 1),
         MirrorDecodeStatus::Ok},
        {"no B", BSON("T" << 1), MirrorDecodeStatus::Ignored},
        {"no T", BSON("B" << bson::BSONBinData(zImage.data(), int(zImage.size()), bson::BinDataGeneral)),
         MirrorDecodeStatus::Ignored},
        {"T 3", makeRawMirrorPush(zImage, 3), MirrorDecodeStatus::UnknownCompression},
        {"T text", BSON("B" << bson::BSONBinData(zImage.data(), int(zImage.size()), bson::BinDataGeneral) << "T"
                            << "1"),
         MirrorDecodeStatus::UnknownCompression},
        {"B text", BSON("B" << zImage << "T" << 1), MirrorDecodeStatus::Malformed},
        {"not zlib", makeRawMirrorPush("plain bytes", 1), MirrorDecodeStatus::Malformed},
        {"not lzma", makeRawMirrorPush(zImage, 2), MirrorDecodeStatus::Malformed},
        {"cut zlib", makeRawMirrorPush(zImage.substr(0, zImage.size() / 2), 1), MirrorDecodeStatus::Malformed},
        {"empty payload", makeRawMirrorPush("", 1), MirrorDecodeStatus::Malformed},
        {"not BSON", makeRawMirrorPush(zlibOf("\x03\x00\x00"), 1), MirrorDecodeStatus::Malformed},
        {"declared size too big", makeRawMirrorPush(zlibOf(bigDeclared), 1), MirrorDecodeStatus::Malformed},
        {"declared size negative", makeRawMirrorPush(zlibOf(negative), 1), MirrorDecodeStatus::Malformed},
        {"refused by BSON", makeRawMirrorPush(zlibOf(badField), 1), MirrorDecodeStatus::Malformed},
        {"trailing bytes after the document", makeRawMirrorPush(zlibOf(bytesOfObj(image) + "junk"), 1),
         MirrorDecodeStatus::Ok},
    };
    for (const Case& c : cases) {
        LogCapture log(log4cxx::Level::getWarn());
        MirrorCodeById dictionary;
        MirrorLatestByCode latest;
        MirrorSnapshots out;
        // An entry from before the call, which has to be gone whatever the status, so that a
        // caller does not take old snapshots for new ones.
        out["stale"] = std::make_shared<FeedraAllData>();
        EXPECT_EQ(decodeMirrorPush("SZ", c.push, dictionary, latest, {}, out), c.expected) << c.name;
        EXPECT_EQ(out.size(), c.expected == MirrorDecodeStatus::Ok ? 1u : 0u) << c.name;
        EXPECT_EQ(latest.size(), c.expected == MirrorDecodeStatus::Ok ? 1u : 0u) << c.name;
        const size_t warned = log.count("[wholefeedraclient] unknow compress type, market = SZ", 30000);
        EXPECT_EQ(warned, c.expected == MirrorDecodeStatus::UnknownCompression ? 1u : 0u) << c.name;
        // The warning is the only line at this level: an ignored or malformed push logs nothing
        // here and shows only in the status.
        EXPECT_EQ(log.lines().size(), warned) << c.name;
    }
}

// A push buffer keeps its room for the next push of the thread, lends it to
// one holder at a time, and gives back room beyond 16 MiB.
TEST(MirrorDocuments, PushBufferIsLentByTheThread) {
    const unsigned char* room = nullptr;
    {
        MirrorPushBuffer first;
        first.bytes().assign(100000, 1);
        room = first.bytes().data();
        // The thread's buffer is out on loan, so this one starts with no room. It must not share
        // memory with the first, which is still in use.
        MirrorPushBuffer second;  // while the first lives: a buffer of its own
        EXPECT_NE(&second.bytes(), &first.bytes());
        EXPECT_EQ(second.bytes().capacity(), 0u);
    }
    {
        MirrorPushBuffer again;
        EXPECT_GE(again.bytes().capacity(), 100000u);
        // The same address as before, so the memory was kept and not allocated again.
        EXPECT_EQ(again.bytes().data(), room);
        // 17 MiB is above the limit, so this room is released when the holder goes and the next
        // one starts at capacity 0.
        again.bytes().assign(17u << 20, 0);
    }
    MirrorPushBuffer after;
    EXPECT_EQ(after.bytes().capacity(), 0u);
}

TEST(MirrorDocuments, MalformedDocumentsStoreAndDeliverNothing) {
    const bson::BSONObj dict = numberDict({7}, {1});
    const bson::BSONObj rows = columnsObj(1, priceRow());
    // The helpers take the columns by value, so each case changes a copy and the shared base stays
    // intact.
    auto withColumn = [](Columns c, const std::string& name, std::vector<int32> values) {
        c[name] = std::move(values);
        return c;
    };
    auto without = [](Columns c, const std::string& name) {
        c.erase(name);
        return c;
    };
    // Copies all fields but one and puts the given column bytes at the end. The field changes its
    // place in the document, which does not matter because fields are found by name.
    auto rawColumn = [](const bson::BSONObj& part, const std::string& name, const std::string& column) {
        bson::BSONObjBuilder b;
        bson::BSONObjIterator it(part);
        while (it.more()) {
            bson::BSONElement e = it.next();
            if (name != e.fieldName()) b.append(e);
        }
        appendColumn(b, name, column);
        return b.obj();
    };
    auto textColumn = [](const bson::BSONObj& part, const std::string& name) {
        bson::BSONObjBuilder b;
        bson::BSONObjIterator it(part);
        while (it.more()) {
            bson::BSONElement e = it.next();
            if (name != e.fieldName()) b.append(e);
        }
        b.append(name, "25");
        return b.obj();
    };
    ColumnOptions badLarge;
    badLarge.rawLargeCount = 3;
    ColumnOptions cut;
    // Fourteen bytes leave two for the stream. The value 1000000 needs 20 bits and a flag, and ten
    // values of 99 need far more than 16 bits too.
    cut.truncateTo = 14;
    cut.omitTrailingBase = true;
    Columns delta = deltaRows(1);
    delta["I"] = {7};
    delta["8"][4] = 5;
    const bson::BSONObj deltaC = columnsObj(1, delta);

    struct Case {
        const char* name;
        std::string market;
        bson::BSONObj document;
    };
    // The SIZE limits follow from the widest column: with five values per row more than a fifth of
    // the column limit cannot fit, and with fifteen in a delta more than a fifteenth. They are
    // refused from SIZE alone, before a column is read.
    const Case cases[] = {
        {"F not an object", "SZ", BSON("F" << 5 << "C" << rows)},
        {"F without I", "SZ", fullDoc(BSON("SIZE" << 1 << "S" << dict["S"]), rows)},
        {"F with I not binary", "SZ", fullDoc(BSON("SIZE" << 1 << "I" << 7 << "S" << dict["S"]), rows)},
        {"F SIZE negative", "SZ", fullDoc(BSON("SIZE" << -1 << "I" << dict["I"] << "S" << dict["S"]), rows)},
        {"F SIZE above any column", "SZ",
         fullDoc(BSON("SIZE" << int32(kMaxMirrorColumnValues + 1) << "I" << dict["I"] << "S" << dict["S"]), rows)},
        {"F without S", "SZ", fullDoc(BSON("SIZE" << 1 << "I" << dict["I"]), rows)},
        {"F I holds more than SIZE", "SZ",
         fullDoc(BSON("SIZE" << 1 << "I" << numberDict({7, 8}, {1, 2})["I"] << "S" << dict["S"]), rows)},
        {"text codes not an array", "BJ", fullDoc(BSON("SIZE" << 1 << "I" << dict["I"] << "S" << "830799"), rows)},
        {"fewer text codes than SIZE", "BJ",
         fullDoc(BSON("SIZE" << 2 << "I" << numberDict({7, 8}, {1, 2})["I"] << "S" << BSON_ARRAY("830799")), rows)},
        {"a text code that is a number", "BJ",
         fullDoc(BSON("SIZE" << 1 << "I" << dict["I"] << "S" << BSON_ARRAY(830799)), rows)},
        {"no C", "SZ", BSON("F" << dict)},
        {"C not an object", "SZ", BSON("F" << dict << "C" << BSON_ARRAY(1 << 2))},
        {"C SIZE negative", "SZ", fullDoc(dict, columnsObj(-1, priceRow()))},
        {"C SIZE above a five-per-row column", "SZ",
         fullDoc(dict, columnsObj(int32(kMaxMirrorColumnValues / 5 + 1), priceRow()))},
        {"required column missing", "SZ", fullDoc(dict, columnsObj(1, without(priceRow(), "d")))},
        {"G2 missing", "SZ", fullDoc(dict, columnsObj(1, without(priceRow(), "G2")))},
        {"column of text", "SZ", fullDoc(dict, textColumn(rows, "0"))},
        {"e holds more than 5 per row", "SZ",
         fullDoc(dict, columnsObj(1, withColumn(priceRow(), "e", std::vector<int32>(6, 1))))},
        {"I with a wrong largeCount", "SZ",
         fullDoc(dict, rawColumn(rows, "I", encodeMirrorColumn({7}, badLarge)))},
        {"a cut column", "SZ", fullDoc(dict, rawColumn(rows, "a", encodeMirrorColumn({1000000}, cut)))},
        {"delta without C", "SZ", BSON("X" << deltaC)},
        {"delta without 8", "SZ", deltaDoc(columnsObj(1, without(delta, "8")))},
        {"delta 8 holds more than 15 per row", "SZ",
         deltaDoc(columnsObj(1, withColumn(delta, "8", std::vector<int32>(16, 1))))},
        {"delta SIZE above a fifteen-per-row column", "SZ",
         deltaDoc(columnsObj(int32(kMaxMirrorColumnValues / 15 + 1), delta))},
        {"delta e cut", "SZ", deltaDoc(rawColumn(deltaC, "e", encodeMirrorColumn(std::vector<int32>(10, 99), cut)))},
    };
    for (const Case& c : cases) {
        MirrorCodeById dictionary;
        MirrorLatestByCode latest;
        MirrorSnapshots out;
        // Primes each case with a good image, so there is a snapshot, a dictionary and a filled
        // result map that the malformed document could damage.
        ASSERT_EQ(decodeMirrorFullImage(c.market, fullDoc(c.market == "BJ" ? textDict({7}, {"000001"}) : dict, rows),
                                        dictionary, latest, {}, out),
                  MirrorDecodeStatus::Ok);
        const MirrorCodeById dictionaryBefore = dictionary;
        const std::shared_ptr<FeedraAllData> held = latest.at("000001");
        std::string why;
        // The document goes to the decoder that its own "F" field calls for, as a push would.
        const MirrorDecodeStatus status =
            isMirrorFullImage(c.document)
                ? decodeMirrorFullImage(c.market, c.document, dictionary, latest, {}, out, &why)
                : decodeMirrorDelta(c.market, c.document, dictionary, latest, {}, out, &why);
        EXPECT_EQ(status, MirrorDecodeStatus::Malformed) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
        EXPECT_EQ(latest.size(), 1u) << c.name;
        // The pointer is compared as well as the size: replacing the record by an equal one would
        // also count as storing something.
        EXPECT_EQ(latest.at("000001"), held) << c.name;
        // Where only the rows are malformed, the dictionary in "F" names the same id and code as
        // before, so it makes no difference here whether it was applied.
        EXPECT_EQ(dictionary, dictionaryBefore) << c.name;
    }
}

TEST(MirrorDocuments, DictionaryIsKeptWhenTheRowsAreMalformed) {
    SzMarket m;
    m.prime();
    const std::shared_ptr<FeedraAllData> held = m.latest.at("000001");
    Columns rows = priceRow();
    rows.erase("f");
    // The dictionary part is complete and is applied first; only then does the missing column "f"
    // stop the rows. The new codes are not taken back, and the snapshot stays under the code it
    // was stored with.
    EXPECT_EQ(m.full(fullDoc(numberDict({7, 9}, {3, 2}), columnsObj(1, rows))), MirrorDecodeStatus::Malformed);
    EXPECT_EQ(m.dictionary.at(7), "000003");
    EXPECT_EQ(m.dictionary.at(9), "000002");
    EXPECT_EQ(m.latest.at("000001"), held);
    EXPECT_TRUE(m.out.empty());
}

TEST(MirrorDocuments, TraceLinesOnlyForSgtAndHgt) {
    const bson::BSONObj image = fullDoc(textDict({7}, {"00700"}), columnsObj(1, priceRow()));
    Columns d = deltaRows(1);
    d["I"] = {7};
    const bson::BSONObj delta = deltaDoc(columnsObj(1, d));
    // The market names are compared whole and with their case, so "sgt" and "SGTX" are not traced.
    for (const char* market : {"SGT", "HGT", "sgt", "BJ", "SGTX"}) {
        LogCapture log(log4cxx::Level::getTrace());
        MirrorCodeById dictionary;
        MirrorLatestByCode latest;
        MirrorSnapshots out;
        ASSERT_EQ(decodeMirrorFullImage(market, image, dictionary, latest, {}, out), MirrorDecodeStatus::Ok);
        ASSERT_EQ(decodeMirrorDelta(market, delta, dictionary, latest, {}, out), MirrorDecodeStatus::Ok);
        const bool traced = std::string(market) == "SGT" || std::string(market) == "HGT";
        std::vector<std::string> expected;
        if (traced) {
            // One line for the image and one for the delta, compared character by character,
            // uneven spaces included. The bid is 0 because level 1 is empty, and the ask is 10.25
            // plus one tick.
            expected.push_back(
                "[wholefeedraclient]first whole feedra stockCode: 00700, lastClose: 0, bidPrice: 0 , lastprice: "
                "10.25, askPrice: 10.26 dTick : 0.01  time: 1766710800123");
            // The delta was built with "G1" and "G2" at 0, and since the time is replaced, it
            // prints as 0.
            expected.push_back(std::string("[wholefeedra1] quote all data , price: 10.25, bid:  0, ask: 10.26, "
                                           "market: ") +
                               market + ", stockcode: 00700 dTick: 0.01 time: 0");
        }
        EXPECT_EQ(log.messages(), expected) << market;
        for (const LogLine& line : log.lines()) {
            EXPECT_EQ(line.level, 5000);
            EXPECT_NE(line.line, -1);  // with the source location
        }
    }
}

// A result map handed in again, still holding the entries of an earlier push
// (more of them than the new push has, or fewer), ends up exactly like a fresh
// map given the same pushes: same codes, same snapshots, the store's objects.
TEST(MirrorDocuments, ReusedResultMapGivesTheFreshResult) {
    // Too long for the room inside a std::string, so such a key has memory of its own. Short and
    // long keys side by side cover both ways in which the key of a reused entry can be changed.
    const std::string longCode = "A-CODE-LONGER-THAN-THE-SHORT-STRING-ROOM";
    const auto image = [](const std::vector<int32>& dictIds, const std::vector<std::string>& codes,
                          const std::vector<int32>& rowIds) {
        Columns c = fullRows(rowIds.size());
        c["I"] = rowIds;
        // Each row gets its own low, last price and volume, so a snapshot under the wrong code
        // cannot pass unnoticed.
        for (size_t i = 0; i < rowIds.size(); ++i) {
            c["a"][i] = 1000 + int32(i);
            c["0"][i] = 10 * int32(i + 1);
            c["1"][i] = 100 + int32(i);
        }
        return makeMirrorPush(fullDoc(textDict(dictIds, codes), columnsObj(int32(rowIds.size()), c)),
                              MirrorCompression::Zlib);
    };
    const auto change = [](const std::vector<int32>& rowIds) {
        Columns d = deltaRows(rowIds.size());
        d["I"] = rowIds;
        for (size_t i = 0; i < rowIds.size(); ++i) {
            d["1"][i] = 7 + int32(i);
            // Start of row i plus 4, the change of the last price; it differs from row to row for
            // the same reason.
            d["8"][15 * i + 4] = 3 * int32(i + 1);
        }
        return makeMirrorPush(deltaDoc(columnsObj(int32(rowIds.size()), d)), MirrorCompression::Zlib);
    };
    struct Step {
        const char* name;
        bson::BSONObj push;
        MirrorDecodeStatus expected;
        // The number of distinct codes that the result map must hold after the step, not the
        // number of rows.
        size_t size;
    };
    // Two hundred codes in id order; the deltas of them name mostly the
    // codes of the delta before (kept in place), mostly others (more passed
    // over than placed: the rest is built by appending), or come in reverse.
    std::vector<int32> manyIds, evenIds, oddIds, mixedIds, reversedIds;
    std::vector<std::string> manyCodes;
    for (int32 id = 1; id <= 200; ++id) {
        manyIds.push_back(id);
        // The numbers 1001 to 1200 all have four digits, so sorting by code gives the order of the
        // ids. Every third code gets the long tail.
        manyCodes.push_back("C" + std::to_string(1000 + id) + (id % 3 ? "" : longCode));
        (id % 2 ? oddIds : evenIds).push_back(id);
        // Leaves out multiples of 5 and swaps multiples of 4 for ids from the far end: 4 becomes
        // 197. As 197 also appears for itself, some ids come twice.
        if (id % 5 != 0) mixedIds.push_back(id % 4 == 0 ? 201 - id : id);
    }
    reversedIds.assign(oddIds.rbegin(), oddIds.rend());
    // The set removes those repeats, because a code named twice is still one entry in the result.
    const size_t mixedCount = std::set<int32>(mixedIds.begin(), mixedIds.end()).size();
    // The order of the steps matters, as each one starts from the map the step before has left. An
    // image before a delta provides the two hundred entries, of which the delta then keeps a few.
    const Step steps[] = {
        {"image of six", image({1, 2, 3, 4, 5, 6}, {"D", "BB", longCode, "A", "E", "F"}, {1, 2, 3, 4, 5, 6}),
         MirrorDecodeStatus::Ok, 6},
        {"delta of two, fewer than held", change({5, 2}), MirrorDecodeStatus::Ok, 2},
        {"delta of six, more than held, two codes twice", change({1, 1, 6, 3, 4, 4}), MirrorDecodeStatus::Ok, 4},
        {"malformed", makeRawMirrorPush("plain bytes", 1), MirrorDecodeStatus::Malformed, 0},
        {"delta into the emptied map", change({2, 3}), MirrorDecodeStatus::Ok, 2},
        {"image moving codes, an unknown id", image({1, 2, 3}, {longCode, "D", "G"}, {3, 9, 2, 1}),
         MirrorDecodeStatus::Ok, 3},
        {"image of two hundred", image(manyIds, manyCodes, manyIds), MirrorDecodeStatus::Ok, 200},
        {"delta of the even half", change(evenIds), MirrorDecodeStatus::Ok, 100},
        {"delta of the even half again", change(evenIds), MirrorDecodeStatus::Ok, 100},
        {"delta of the odd half", change(oddIds), MirrorDecodeStatus::Ok, 100},
        {"delta of the odd half reversed", change(reversedIds), MirrorDecodeStatus::Ok, 100},
        {"delta partly out of order", change(mixedIds), MirrorDecodeStatus::Ok, mixedCount},
        {"image of two hundred again", image(manyIds, manyCodes, manyIds), MirrorDecodeStatus::Ok, 200},
        {"image of two hundred once more", image(manyIds, manyCodes, manyIds), MirrorDecodeStatus::Ok, 200},
        {"delta with a step back and a code twice", change({1, 2, 3, 5, 4, 6, 7, 7}), MirrorDecodeStatus::Ok, 7},
        {"image of two hundred a last time", image(manyIds, manyCodes, manyIds), MirrorDecodeStatus::Ok, 200},
        {"delta with a far step back and a code twice", change({1, 2, 3, 10, 5, 11, 12, 12}),
         MirrorDecodeStatus::Ok, 7},
    };
    // Each side has its own tables. With shared ones, each delta would be applied twice and the
    // second result would build on the first.
    MirrorCodeById reusedDictionary, freshDictionary;
    MirrorLatestByCode reusedLatest, freshLatest;
    MirrorRowIndex index;
    MirrorSnapshots reused;
    reused["stale"] = std::make_shared<FeedraAllData>();
    // Together with "stale" that makes nine entries, more than the six of the first image, so
    // leftovers have to be removed from the start.
    for (int i = 0; i < 8; ++i) reused["held " + std::to_string(i) + longCode] = std::make_shared<FeedraAllData>();
    for (const Step& step : steps) {
        // A new map for each step, decoded without a row index: this is the plain path that the
        // reused map and its index are measured against.
        MirrorSnapshots fresh;
        EXPECT_EQ(decodeMirrorPush("XX", step.push, reusedDictionary, reusedLatest, {}, reused, index),
                  step.expected)
            << step.name;
        EXPECT_EQ(decodeMirrorPush("XX", step.push, freshDictionary, freshLatest, {}, fresh), step.expected)
            << step.name;
        std::vector<std::string> got, want;
        for (const auto& kv : reused) {
            got.push_back(snapLine(kv.first, *kv.second));
            // The same object as in the store, so a reused entry must have its pointer replaced
            // and not its old record overwritten.
            EXPECT_EQ(reusedLatest.at(kv.first), kv.second) << step.name << ' ' << kv.first;
        }
        for (const auto& kv : fresh) want.push_back(snapLine(kv.first, *kv.second));
        EXPECT_EQ(got, want) << step.name;
        EXPECT_EQ(reused.size(), step.size) << step.name;
    }
}
