// Series keys and requests: the comparison tables, the key text, defaults and
// the special members.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <utility>

#include "feedra/tsmeta.h"

using namespace feedra;

namespace {

// Pins down the order, key text, defaults and copy and move behaviour of the series keys and
// requests. The comparison tables give the exact number compare must return, and checkOperators
// takes its sign to work out what the relational operators must say. The time constants are
// mutable statics that new regions read for their defaults, so the test that changes one has to
// restore it.
const int64 kMax = std::numeric_limits<int64>::max();
const int64 kMin = std::numeric_limits<int64>::min();
const int32 kMax32 = std::numeric_limits<int32>::max();
const int32 kMin32 = std::numeric_limits<int32>::min();

// compare can return a whole difference such as -86400000, while the operators depend on its sign
// alone.
int sign(int64 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Every operator must agree with the sign of compare, both ways round.
template <typename T>
void checkOperators(const T& a, const T& b, int expectedSign) {
    EXPECT_EQ(sign(a.compare(b)), expectedSign);
    // Swapping the arguments must flip the sign, or a std::map keyed by these types would have no
    // consistent order.
    EXPECT_EQ(sign(b.compare(a)), -expectedSign);
    EXPECT_EQ(a == b, expectedSign == 0);
    EXPECT_EQ(a != b, expectedSign != 0);
    EXPECT_EQ(a < b, expectedSign < 0);
    EXPECT_EQ(a <= b, expectedSign <= 0);
    EXPECT_EQ(a > b, expectedSign > 0);
    EXPECT_EQ(a >= b, expectedSign >= 0);
    EXPECT_EQ(b < a, expectedSign > 0);
    EXPECT_EQ(b >= a, expectedSign <= 0);
}

TSMetaInfo meta(const std::string& market, const std::string& code, int32 type, int64 period) {
    return TSMetaInfo(market, code, type, period);
}

// Built before main(): its defaults must not depend on which file's statics
// were initialised first.
TRegionInfo g_staticRegion;

}  // namespace

// time decides and seq only breaks ties: {5, 1} against {4, 100} gives 5 - 4 = 1, whatever seq
// says. The result is the plain difference, held at kMax or -kMax where it does not fit in int64:
// kMin - 1 gives -kMax.
TEST(TimeSeq, CompareTable) {
    struct Case {
        TimeSeq a, b;
        int64 result;  // kMax / -kMax: only the sign is fixed
    };
    const Case cases[] = {
        {{5, 1}, {5, 4}, -3},
        {{5, 1}, {5, 2}, -1},
        {{5, 1}, {4, 100}, 1},
        {{7, 7}, {7, 7}, 0},
        {{0, 0}, {86400000, -5}, -86400000},
        {{-2524550400000LL, 0}, {2147483646000LL, 0}, -2524550400000LL - 2147483646000LL},
        {{kMax, 0}, {kMin, 0}, kMax},  // beyond int64: sign kept, no overflow
        {{kMin, 0}, {kMax, 0}, -kMax},
        {{kMin, 0}, {1, 0}, -kMax},
        {{3, kMin}, {3, kMax}, -kMax},
        {{3, kMax}, {3, -1}, kMax},
    };
    for (const auto& c : cases) {
        // A failure inside checkOperators points at the helper, so the trace names the pair being
        // compared.
        SCOPED_TRACE(std::to_string(c.a.time) + "," + std::to_string(c.a.seq) + " vs " +
                     std::to_string(c.b.time) + "," + std::to_string(c.b.seq));
        EXPECT_EQ(c.a.compare(c.b), c.result);
        checkOperators(c.a, c.b, sign(c.result));
    }
}

TEST(TimeSeq, Constants) {
    EXPECT_EQ(TimeSeq::TIME_START.time, 631123200000LL);
    EXPECT_EQ(TimeSeq::TIME_START2.time, -2524550400000LL);
    EXPECT_EQ(TimeSeq::TIME_LASTED.time, 2147483646000LL);
    EXPECT_EQ(TimeSeq::TIME_LASTED2.time, 2147443200000LL);
    EXPECT_EQ(TimeSeq::TIME_INVALID.time, 0);
    for (const TimeSeq* c : {&TimeSeq::TIME_START, &TimeSeq::TIME_START2, &TimeSeq::TIME_LASTED,
                             &TimeSeq::TIME_LASTED2, &TimeSeq::TIME_INVALID})
        EXPECT_EQ(c->seq, 0);
}

// Type is compared first, then period, code and market. Numbers yield their difference, texts only
// -1, 0 or 1. The type difference needs 64 bits: kMin32 - kMax32 is -4294967295, which would wrap
// to 1 in 32 bits and turn the order round. Texts compare as unsigned bytes, so 0x80 sorts after
// z.
TEST(TSMetaInfo, CompareTable) {
    struct Case {
        const char* what;
        TSMetaInfo a, b;
        int64 result;
    };
    // The rows with a NUL pass an explicit length, because a std::string built from the bare
    // literal stops at the NUL and both sides would be plain SH.
    const Case cases[] = {
        {"type first, whatever the codes", meta("SH", "999999", 3000, 0), meta("SH", "000001", 3001, 0), -1},
        {"type before period", meta("", "", 3002, 0), meta("", "", 3001, 86400000), 1},
        {"period", meta("SH", "1", 3001, 60000), meta("SH", "1", 3001, 86400000), 60000 - 86400000},
        {"period 0 against a day", meta("SH", "1", 3000, 0), meta("SH", "1", 3000, 86400000), -86400000},
        {"code before market", meta("SZ", "000001", 3000, 0), meta("SH", "000002", 3000, 0), -1},
        {"market last", meta("SZ", "600000", 3000, 0), meta("SH", "600000", 3000, 0), 1},
        {"a text that ends first is smaller", meta("SH", "1", 1, 1), meta("SHO", "1", 1, 1), -1},
        {"bytes 0x80 and up after ASCII", meta("\x80", "1", 1, 1), meta("z", "1", 1, 1), 1},
        {"0xff after 0x80", meta("S", "\xff", 1, 1), meta("S", "\x80\x80", 1, 1), 1},
        {"texts compared whole, past a NUL", meta(std::string("SH\0A", 4), "1", 1, 1),
         meta(std::string("SH\0B", 4), "1", 1, 1), -1},
        {"a trailing NUL makes a longer text", meta(std::string("SH\0", 3), "1", 1, 1), meta("SH", "1", 1, 1), 1},
        {"equal", meta("SH", "600000", 3001, 60000), meta("SH", "600000", 3001, 60000), 0},
        {"type extremes in 64 bits", meta("", "", kMin32, 0), meta("", "", kMax32, 0),
         static_cast<int64>(kMin32) - kMax32},
        {"type extremes reversed", meta("", "", kMax32, 0), meta("", "", -1, 0), static_cast<int64>(kMax32) + 1},
        {"period beyond int64", meta("", "", 0, kMax), meta("", "", 0, -2), kMax},
        {"period beyond int64 reversed", meta("", "", 0, kMin), meta("", "", 0, 1), -kMax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a.compare(c.b), c.result);
        checkOperators(c.a, c.b, sign(c.result));
    }
}

TEST(TSMetaInfo, OrdersARegistry) {
    std::map<TSMetaInfo, int> registry;
    // Entries go in in reverse, so the walk below passes only if the map sorted them. This one has
    // the smallest code yet must come last, because its longer period is compared before the code.
    registry[meta("SZ", "000001", 3001, 86400000)] = 4;
    registry[meta("SH", "600000", 3001, 60000)] = 3;
    registry[meta("SZ", "600000", 3000, 0)] = 2;
    registry[meta("SH", "600000", 3000, 0)] = 1;
    int expected = 1;
    for (const auto& e : registry) EXPECT_EQ(e.second, expected++);
}

TEST(TSFieldInfo, CompareTableAndConversion) {
    TSFieldInfo a;
    a.market = "SH";
    a.code = "600000";
    a.type = 3000;
    a.period = 0;
    a.field = "0";
    TSFieldInfo b = a;
    // The column key is compared last, so it decides only when type, period, code and market are
    // equal.
    b.field = "a";
    checkOperators(a, b, -1);
    EXPECT_EQ(a.compare(b), -1);
    TSFieldInfo c = a;
    c.type = 2999;
    c.field = "z";
    EXPECT_EQ(a.compare(c), 1);  // type decides before the field
    TSFieldInfo d = a;
    d.period = 60000;
    EXPECT_EQ(a.compare(d), -60000);
    TSFieldInfo e = a;
    e.market = "SZ";
    e.field = "";
    EXPECT_EQ(a.compare(e), -1);  // market decides before the field
    checkOperators(a, TSFieldInfo(a), 0);

    // The key of a field ignores its column key.
    TSMetaInfo ma(a), mb(b);
    EXPECT_EQ(ma.compare(mb), 0);
    EXPECT_EQ(ma.market, "SH");
    EXPECT_EQ(ma.code, "600000");
    EXPECT_EQ(ma.type, 3000);
    EXPECT_EQ(ma.period, 0);
}

// Underscores join the four parts even when a text is empty, which is why two empty texts give
// __0_0. Texts go in unescaped, so the code a_b brings an underscore of its own, and negative
// numbers keep their sign.
TEST(TSMetaInfo, KeyText) {
    struct Case {
        TSMetaInfo key;
        const char* text;
    };
    const Case cases[] = {
        {meta("", "", 0, 0), "__0_0"},
        {meta("SH", "600000", 3000, 0), "SH_600000_3000_0"},
        {meta("SH", "600000", 3001, 60000), "SH_600000_3001_60000"},
        {meta("SZ", "000001", 3001, -86400000), "SZ_000001_3001_-86400000"},
        {meta("ED", "a_b", -7, kMin), "ED_a_b_-7_-9223372036854775808"},
        {meta("SHO", "10000001", kMax32, kMax), "SHO_10000001_2147483647_9223372036854775807"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.key.getKey(), c.text);
}

TEST(TRegionInfo, Defaults) {
    // One object was built during static initialisation, the other is built here, and both must
    // show the same values. Constants set by another file's run-time initialiser could still have
    // been zero when the first was built.
    for (const TRegionInfo* r : {&g_staticRegion, new TRegionInfo()}) {
        EXPECT_EQ(r->start.time, -2524550400000LL);
        EXPECT_EQ(r->start.seq, 0);
        EXPECT_EQ(r->end.time, 2147483646000LL);
        EXPECT_EQ(r->end.seq, 0);
        EXPECT_EQ(r->tag, 0);
        EXPECT_EQ(r->extra1 + r->extra2 + r->extra3, 0);
        // Only the second object came from new.
        if (r != &g_staticRegion) delete r;
    }
    TRegionInfo given(TimeSeq(1, 2), TimeSeq(3, 4), 7);
    EXPECT_EQ(given.start, TimeSeq(1, 2));
    EXPECT_EQ(given.end, TimeSeq(3, 4));
    EXPECT_EQ(given.tag, 7);
    EXPECT_EQ(given.extra1 + given.extra2 + given.extra3, 0);

    // The defaults follow a host that moves the constants.
    TimeSeq saved = TimeSeq::TIME_START2;
    TimeSeq::TIME_START2 = TimeSeq(631123200000LL, 0);
    EXPECT_EQ(TRegionInfo().start.time, 631123200000LL);
    // Later tests in this process read the same static. A failed EXPECT does not end the test, so
    // this line is still reached.
    TimeSeq::TIME_START2 = saved;
}

TEST(TSMRequest, Defaults) {
    TSMRequest r;
    EXPECT_TRUE(r.name.empty());
    EXPECT_EQ(r.meta, TSMetaInfo());
    EXPECT_EQ(r.region.start.time, -2524550400000LL);
    EXPECT_EQ(r.region.end.time, 2147483646000LL);
    EXPECT_TRUE(r.fields.empty());
    // The one parameter with a non-zero default, hence its absence from the sum below.
    EXPECT_EQ(r.param3, 3);
    EXPECT_EQ(r.param1 + r.param2 + r.param4 + r.param6 + r.param7 + r.param8, 0);
    EXPECT_EQ(r.param5, 0);
    EXPECT_FALSE(r.flag1 || r.flag2 || r.flag3 || r.flag4 || r.flag5 || r.flag6);
}

TEST(SeriesKeys, CopiesAreDeepAndMovesEmptyTheSource) {
    TSFieldInfo field;
    field.market = "SH";
    field.code = "a code long enough to live on the heap";
    field.type = 3000;
    field.field = "d";
    field.period = 60000;

    TSMRequest r;
    r.name = "a request name long enough to live on the heap";
    r.meta = meta("SZ", "000001", 3001, 86400000);
    r.region = TRegionInfo(TimeSeq(10, 1), TimeSeq(20, 2), 5);
    r.region.extra3 = 9;
    r.fields = {field, field};
    r.param3 = 30;
    // Needs more than 32 bits, so passing it through a narrower type would lose the value.
    r.param5 = 1LL << 40;
    r.flag6 = true;
    r.param8 = -8;

    TSMRequest copy(r);
    // Writing to the copy must not reach r: with a shared buffer, r's code would begin with X as
    // well.
    copy.fields[0].code[0] = 'X';
    copy.meta.market = "BJ";
    EXPECT_EQ(r.fields[0].code[0], 'a');
    EXPECT_EQ(r.meta.market, "SZ");

    // r is the reference for both runs and is not moved from; each source is a fresh copy of it.
    auto checkMove = [&r](const TSMRequest& target, const TSMRequest& source) {
        EXPECT_EQ(target.name, r.name);
        EXPECT_EQ(target.meta, r.meta);
        EXPECT_EQ(target.region.end, TimeSeq(20, 2));
        EXPECT_EQ(target.region.extra3, 9);
        // ASSERT leaves the lambda at once, which keeps fields[1] from reading past the end of a
        // short vector.
        ASSERT_EQ(target.fields.size(), 2u);
        EXPECT_EQ(target.fields[1].field, "d");
        EXPECT_EQ(target.param3, 30);
        EXPECT_EQ(target.param5, 1LL << 40);
        EXPECT_TRUE(target.flag6);
        EXPECT_EQ(target.param8, -8);
        // The standard promises only that a moved-from string is valid, not that it is empty.
        // These checks demand more, for short texts such as SZ too.
        EXPECT_TRUE(source.name.empty());
        EXPECT_TRUE(source.fields.empty());
        EXPECT_TRUE(source.meta.market.empty());
        EXPECT_TRUE(source.meta.code.empty());
        EXPECT_EQ(source.meta.type, 3001);  // numbers stay
        EXPECT_EQ(source.param3, 30);
    };
    {
        SCOPED_TRACE("move constructor");
        TSMRequest source(r);
        TSMRequest target(std::move(source));
        checkMove(target, source);
    }
    {
        SCOPED_TRACE("move assignment");
        TSMRequest source(r);
        TSMRequest target;
        // The target already holds defaults, such as 3 in param3, and the assignment has to
        // overwrite them.
        target = std::move(source);
        checkMove(target, source);
    }

    TSMetaInfo m = meta("SH", "600000", 3000, 60000);
    TSMetaInfo moved(std::move(m));
    EXPECT_EQ(moved.getKey(), "SH_600000_3000_60000");
    EXPECT_TRUE(m.market.empty());
    EXPECT_TRUE(m.code.empty());
    EXPECT_EQ(m.type, 3000);
    EXPECT_EQ(m.period, 60000);
    // A moved-from key must remain usable as a target: m gets its texts back, and moved is emptied
    // in turn.
    m = std::move(moved);
    EXPECT_EQ(m.getKey(), "SH_600000_3000_60000");
    EXPECT_TRUE(moved.market.empty() && moved.code.empty());

    // r.fields holds copies made earlier, so field itself can be moved from here.
    TSFieldInfo f2(std::move(field));
    EXPECT_EQ(f2.field, "d");
    EXPECT_TRUE(field.market.empty() && field.code.empty() && field.field.empty());
    EXPECT_EQ(field.period, 60000);
    field = std::move(f2);
    EXPECT_EQ(field.code, "a code long enough to live on the heap");
    EXPECT_TRUE(f2.market.empty() && f2.code.empty() && f2.field.empty());
}
