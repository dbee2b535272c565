// Instrument classes: defaults, accessors, attribute access by field code and
// object counting.
#include "jxservice/instruments.h"

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace jxservice;

namespace {

// These overloads turn values of different kinds into text so that one map can hold and compare
// them. Quotes mark strings and "LL" marks int64. Pass a std::string, not a bare literal: a char
// pointer converts to bool in preference to std::string and would print "true".
std::string repr(const std::string& v) { return "'" + v + "'"; }
std::string repr(bool v) { return v ? "true" : "false"; }
std::string repr(int32 v) { return std::to_string(v); }
std::string repr(int64 v) { return std::to_string(v) + "LL"; }
// Seventeen significant digits are enough to tell any two doubles apart, so equal text means equal
// value for finite numbers.
std::string repr(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// accessor name -> repr of what the accessor answers, through the interface.
std::map<std::string, std::string> accessors(const IRInstrumentDetail& o) {
    std::map<std::string, std::string> out;
// The list macro expands this once per accessor; for PreClose it stores repr(o.PreClose_()) under
// "PreClose". An accessor added to the list is therefore picked up by every test that compares
// these maps.
#define ACCESS(pos, kind, name) out[#name] = repr(o.name##_());
    JX_INSTRUMENT_ACCESSORS(ACCESS)
#undef ACCESS
    return out;
}

// What every accessor answers when it is zero unless listed.
std::map<std::string, std::string> expectedAccessors(const std::map<std::string, std::string>& nonZero) {
    std::map<std::string, std::string> out;
// Starts each accessor at the zero value of its kind, and the given answers then replace some of
// them. A misspelled name in nonZero adds a key that accessors() never produces, so the map
// comparison fails instead of ignoring it.
#define ZERO(pos, kind, name) out[#name] = repr(JX_TYPE(kind)());
    JX_INSTRUMENT_ACCESSORS(ZERO)
#undef ZERO
    for (const auto& kv : nonZero) out[kv.first] = kv.second;
    return out;
}

const std::string kDblMax = repr(DBL_MAX);

// The non-zero answers of a default CInstrumentDetail.
std::map<std::string, std::string> baseNonZero() {
    // SettlementPrice is at DBL_MAX because the base answers it from PreClose, whose default that
    // is.
    return {{"PriceTick", repr(0.01)},           {"PreClose", kDblMax},
            {"SettlementPrice", kDblMax},        {"UpStopPrice", kDblMax},
            {"DownStopPrice", kDblMax},          {"DayCountFromIPO", repr(INT_MAX)},
            {"VolumeMultiple", repr(1)},         {"ShareLotsMultiplier", repr(100)}};
}

// The map is taken by value, so the caller's copy stays as it was. A change may also set an entry
// back to zero: repr(0.0) for SettlementPrice overrides the DBL_MAX of the base.
std::map<std::string, std::string> with(std::map<std::string, std::string> m,
                                        const std::map<std::string, std::string>& changes) {
    for (const auto& kv : changes) m[kv.first] = kv.second;
    return m;
}

struct ClassCase {
    const char* name;
    // '-' appears in no entry of that table, so the plain base is expected to store only the "*"
    // codes. 'U' is used to skip CFullInstrument where the rules by code do not apply to it.
    char letter;  // as in the stored-by table below
    // Makes a fresh object on each call, so a test can write to it without affecting the next one.
    // The object is held and destroyed through a base pointer.
    std::function<std::unique_ptr<CInstrumentDetail>()> make;
    std::map<std::string, std::string> defaults;  // non-zero accessor answers
};

const std::vector<ClassCase>& classes() {
    static const std::vector<ClassCase> cases = {
        {"CInstrumentDetail", '-', [] { return std::make_unique<CInstrumentDetail>(); }, baseNonZero()},
        {"CStockInstrument", 'S', [] { return std::make_unique<CStockInstrument>(); }, baseNonZero()},
        {"CBJStockInstrument", 'J', [] { return std::make_unique<CBJStockInstrument>(); }, baseNonZero()},
        {"CHKInstrument", 'H', [] { return std::make_unique<CHKInstrument>(); }, baseNonZero()},
        {"CBondInstrument", 'B', [] { return std::make_unique<CBondInstrument>(); }, baseNonZero()},
        // Futures and options store SettlementPrice and VolumeMultiple themselves (0).
        {"CFutureInstrument", 'F', [] { return std::make_unique<CFutureInstrument>(); },
         with(baseNonZero(), {{"SettlementPrice", repr(0.0)}, {"VolumeMultiple", repr(0)}})},
        {"CFutureOptionInstrument", 'O', [] { return std::make_unique<CFutureOptionInstrument>(); },
         with(baseNonZero(), {{"SettlementPrice", repr(0.0)}, {"VolumeMultiple", repr(0)}})},
        {"CStockOptionInstrument", 'P', [] { return std::make_unique<CStockOptionInstrument>(); },
         with(baseNonZero(), {{"SettlementPrice", repr(0.0)}, {"VolumeMultiple", repr(0)}})},
        {"CFullInstrument", 'U', [] { return std::make_unique<CFullInstrument>(); },
         with(baseNonZero(), {{"SettlementPrice", repr(0.0)},
                              {"VolumeMultiple", repr(0)},
                              {"DayCountFromIPO", repr(0)}})},
    };
    return cases;
}

TEST(Instrument, DefaultsOfEveryClass) {
    for (const ClassCase& c : classes()) {
        SCOPED_TRACE(c.name);
        auto o = c.make();
        // Whole maps are compared, so an accessor that wrongly became non-zero fails too, not just
        // those listed in defaults.
        EXPECT_EQ(accessors(*o), expectedAccessors(c.defaults));
    }
}

TEST(Instrument, ExchangeAndUniCodeFollowInstrumentIdThroughVirtualCalls) {
    CInstrumentDetail d;
    d.InstrumentID = "600000";
    EXPECT_EQ(d.ExchangeCode_(), "600000");
    EXPECT_EQ(d.UniCode_(), "600000");
    EXPECT_EQ(d.getStringAttr(IF_ExchangeCode), "600000");
    EXPECT_EQ(d.getStringAttr(IF_UniCode), "600000");
    EXPECT_EQ(d.getStringAttr(IF_WexoCode), "");

    d.PreClose = 9.5;
    EXPECT_EQ(d.PreClose_(), 9.5);
    // SettlementPrice_ of the base has no value of its own here; it follows the PreClose just set.
    EXPECT_EQ(d.SettlementPrice_(), 9.5);

    // A subclass that answers InstrumentID_ differently changes both.
    struct Renamed : CInstrumentDetail {
        std::string InstrumentID_() const override { return "R"; }
    } r;
    // The InstrumentID field of r is empty, so "R" can only come from a call of the overridden
    // InstrumentID_, not from reading the field.
    EXPECT_EQ(r.ExchangeCode_(), "R");
    EXPECT_EQ(r.UniCode_(), "R");
    EXPECT_EQ(r.getStringAttr(IF_UniCode), "R");

    // The options do not store an exchange code; the future does.
    CStockOptionInstrument so;
    so.InstrumentID = "10000001";
    EXPECT_EQ(so.getStringAttr(IF_ExchangeCode), "10000001");
    CFutureInstrument fu;
    fu.InstrumentID = "IF2403";
    fu.setStringAttr(IF_UniCode, "CFFEX.IF2403");
    EXPECT_EQ(fu.UniCode_(), "CFFEX.IF2403");
    EXPECT_EQ(fu.getStringAttr(IF_UniCode), "CFFEX.IF2403");
    // The future has its own exchange code, so an unset one answers empty although InstrumentID is
    // set; there is no fallback to the identifier.
    EXPECT_EQ(fu.ExchangeCode_(), "");
    EXPECT_EQ(fu.InstrumentID_(), "IF2403");
}

// The base's answer to a code it does not store.
int32 baseInt(int32 code) {
    // Used as the expected answer for codes a class does not store. Codes 2000, 2004 and 2033 land
    // in the default although the base does store them; this does no harm, as the test over all
    // codes uses the result only for codes that are not stored.
    switch (code) {
        case 2001: case 2007: case 2009: case 2011: case 2013: case 2015: case 2017: return 1;
        case 2002: return 0;
        case 2006: case 2008: case 2010: case 2012: case 2014: case 2016: return 1000000;
        default: return INT_MAX;
    }
}

TEST(Instrument, BaseAnswersByCode) {
    CInstrumentDetail d;
    d.PreClose = 3.0;
    d.CreateDate = 20240102;
    d.ExpireDate = 20251231;
    // Besides int codes the cases include a code of another kind, 3017, and values that are no
    // code at all; these must answer INT_MAX like any int code without a special answer.
    struct IntCase { int32 code; int32 expected; } ints[] = {
        {2000, 20240102}, {2001, 1}, {2002, 0}, {2003, INT_MAX}, {2004, INT_MAX}, {2005, INT_MAX},
        {2006, 1000000}, {2007, 1}, {2016, 1000000}, {2017, 1}, {2018, INT_MAX}, {2032, INT_MAX},
        {2033, 20251231}, {2037, INT_MAX}, {3017, INT_MAX}, {0, INT_MAX}, {-1, INT_MAX},
        {INT_MIN, INT_MAX}, {INT_MAX, INT_MAX}};
    for (const auto& c : ints)
        EXPECT_EQ(d.getIntAttr(EInstrumentField(c.code)), c.expected) << c.code;
    // The accessors of the order volumes answer 0 on the base, the codes not.
    EXPECT_EQ(d.MaxMarketOrderVolume_(), 0);
    EXPECT_EQ(d.MinMarketOrderVolume_(), 0);

    // A code asked through the getter of another kind is not converted: 2000 holds CreateDate as
    // an int, yet as a double it answers DBL_MAX.
    for (int32 code : {1, 5, 2000, 3002, 3017, 4000, -7, INT_MAX}) {
        EXPECT_EQ(d.getDoubleAttr(EInstrumentField(code)), DBL_MAX) << code;
        EXPECT_EQ(d.getLongLongAttr(EInstrumentField(code)), INT64_MAX) << code;
        EXPECT_FALSE(d.getBoolAttr(EInstrumentField(code))) << code;
    }
    for (int32 code : {1, 2, 4, 8, 14, 15, 0, -1, 2000}) EXPECT_EQ(d.getStringAttr(EInstrumentField(code)), "");

    d.setIntAttr(IF_DayCountFromIPO, 5);
    EXPECT_EQ(d.getIntAttr(IF_DayCountFromIPO), 5);
    EXPECT_EQ(d.DayCountFromIPO_(), 5);
    // Unlike DayCountFromIPO, VolumeMultiple is not stored by the base, so the write is dropped
    // and both ways of reading still answer 1.
    d.setIntAttr(IF_VolumeMultiple, 10);
    EXPECT_EQ(d.getIntAttr(IF_VolumeMultiple), 1);
    EXPECT_EQ(d.VolumeMultiple_(), 1);
    d.setIntAttr(IF_CreateDate, 7);
    EXPECT_EQ(d.CreateDate_(), 7);
}

// Which classes store each code (S stock, J BJ stock, H HK, B bond, F future,
// O futures option, P stock option; * the base, hence every class).
const std::map<int32, std::string>& storedBy() {
    // The table is kept by hand, apart from the field lists, so that it can contradict them. Each
    // letter is looked up in the string: code 2010 with "SJP" is stored by the stock, BJ stock and
    // stock option classes, while the others give the base's answer. A new field code needs an
    // entry here, since the lookup by at() throws without one.
    static const std::map<int32, std::string> m = {
        {1, "S"}, {2, "JFOP"}, {3, "FOP"}, {4, "H"}, {5, "F"}, {6, "F"}, {7, "F"}, {8, "J"},
        {9, "JOP"}, {10, "OP"}, {11, "FO"}, {12, "FO"}, {13, "J"}, {14, "J"},
        {1000, "FOP"}, {1001, "FOP"}, {1002, "F"}, {1003, "S"}, {1004, "S"}, {1005, "FO"},
        {2000, "*"}, {2001, "HFOP"}, {2002, "FOP"}, {2003, "O"}, {2004, "*"}, {2005, "FOP"},
        {2006, "SJFOP"}, {2007, "SJFOP"}, {2008, "SJBFOP"}, {2009, "SJBFOP"}, {2010, "SJP"},
        {2011, "SJP"}, {2012, "SJP"}, {2013, "SJP"}, {2014, "S"}, {2015, "S"}, {2016, "S"},
        {2017, "S"}, {2018, "H"}, {2019, "SB"}, {2021, "JB"}, {2022, "S"}, {2025, "FOP"},
        {2026, "FOP"}, {2027, "OP"}, {2028, "FOP"}, {2029, "FOP"}, {2030, "FOP"}, {2031, "FOP"},
        {2032, "OP"}, {2033, "*"}, {2034, "SB"}, {2035, "J"}, {2036, "P"}, {2037, "S"},
        {3000, "S"}, {3001, "B"}, {3002, "FOP"}, {3003, "B"}, {3004, "FOP"}, {3005, "FOP"},
        {3006, "OP"}, {3007, "OP"}, {3008, "OP"}, {3011, "OP"}, {3012, "OP"}, {3015, "SJHB"},
        {3016, "SJHB"}, {3017, "F"}, {3018, "F"}, {3019, "F"}, {3020, "F"}, {3021, "F"},
        {3022, "B"}, {3023, "B"}, {3024, "B"}, {3025, "B"}, {4000, "OP"}};
    return m;
}

struct CodeInfo {
    int32 code;
    const char* name;
    char kind;  // s i l d b
};

const std::vector<CodeInfo>& allCodes() {
    // The kind of each field in the list is pasted onto KIND_, so i32 becomes KIND_i32 and then
    // 'i'. A kind without such a macro does not compile, which keeps a new kind from passing
    // untested.
    static const std::vector<CodeInfo> v = {
#define KIND_str 's'
#define KIND_i32 'i'
#define KIND_i64 'l'
#define KIND_dbl 'd'
#define KIND_flag 'b'
#define CODE(code, name, kind) {code, #name, KIND_##kind},
        JX_INSTRUMENT_FIELD_CODES(CODE)
#undef CODE
    };
    return v;
}

// Writes a value made from the code through the setter of the code's kind,
// and answers (repr of what the getter answers, repr of the value written).
std::pair<std::string, std::string> writeAndRead(CInstrumentDetail& o, const CodeInfo& c) {
    const EInstrumentField f = EInstrumentField(c.code);
    // The values are chosen to differ from the defaults and to expose a wrong type: code 2001 as
    // an int writes 14008, an int64 lies above 2^40 and would not survive a cut to 32 bits, and
    // the 0.25 of a double would be lost in an integer.
    switch (c.kind) {
        case 's': o.setStringAttr(f, "v" + std::to_string(c.code)); return {repr(o.getStringAttr(f)), repr("v" + std::to_string(c.code))};
        case 'i': o.setIntAttr(f, c.code * 7 + 1); return {repr(o.getIntAttr(f)), repr(c.code * 7 + 1)};
        case 'l': o.setLongLongAttr(f, (int64(1) << 40) + c.code); return {repr(o.getLongLongAttr(f)), repr((int64(1) << 40) + c.code)};
        case 'd': o.setDoubleAttr(f, c.code + 0.25); return {repr(o.getDoubleAttr(f)), repr(c.code + 0.25)};
        default: o.setBoolAttr(f, true); return {repr(o.getBoolAttr(f)), repr(true)};
    }
}

// The object must not have been written to yet. For strings it is asked itself, so there the later
// comparison shows only that the write changed nothing; for the other kinds the expected answer is
// fixed here, independently of the object.
std::string baseAnswer(const CInstrumentDetail& fresh, const CodeInfo& c) {
    const EInstrumentField f = EInstrumentField(c.code);
    switch (c.kind) {
        case 's': return repr(fresh.getStringAttr(f));  // 5, 6, 7 follow the accessors
        case 'i': return repr(baseInt(c.code));
        case 'l': return repr(int64(INT64_MAX));
        case 'd': return repr(DBL_MAX);
        default: return repr(false);
    }
}

// Every code on every class: a stored code round-trips through its setter and
// getter and shows in its accessor; any other code answers the base's value
// and a write to it changes nothing.
TEST(Instrument, EveryCodeOnEveryClass) {
    for (const ClassCase& cls : classes()) {
        if (cls.letter == 'U') continue;  // answers zero; tested below
        for (const CodeInfo& c : allCodes()) {
            SCOPED_TRACE(std::string(cls.name) + " code " + std::to_string(c.code));
            const std::string& who = storedBy().at(c.code);
            const bool stored = who == "*" || who.find(cls.letter) != std::string::npos;
            // A new object for each code keeps one write from hiding or faking the effect of
            // another.
            auto o = cls.make();
            // Both baselines have to be taken before writeAndRead, which alters the object.
            const std::string before = baseAnswer(*o, c);
            const auto accessorsBefore = accessors(*o);
            auto got = writeAndRead(*o, c);
            if (stored) {
                EXPECT_EQ(got.first, got.second);
                auto after = accessors(*o);
                // Not every code need have an accessor of the same name. The count is checked
                // first because operator[] would insert an empty string and the comparison would
                // then fail.
                if (after.count(c.name)) {
                    EXPECT_EQ(after[c.name], got.second) << "accessor";
                }
            } else {
                EXPECT_EQ(got.first, before);
                // Comparing all accessors also catches a dropped write that landed in some other
                // field.
                EXPECT_EQ(accessors(*o), accessorsBefore);
            }
        }
    }
    // Each code was already found in the table above, so equal sizes mean that the table has no
    // entries left over.
    EXPECT_EQ(allCodes().size(), storedBy().size());
}

TEST(Instrument, ClassSpecificAnswers) {
    CStockInstrument st;
    // The stock stores this volume itself, so the code answers its own 0 and not the base's
    // 1000000.
    EXPECT_EQ(st.getIntAttr(IF_MaxMarketOrderVolume), 0);
    EXPECT_EQ(st.getIntAttr(IF_MaxMarginSideAlgorithm), INT_MAX);
    st.value2037 = 4;
    EXPECT_EQ(st.getIntAttr(IF_Value2037), 4);
    st.bDualClass = true;
    EXPECT_TRUE(st.getBoolAttr(IF_bDualClass));
    EXPECT_FALSE(st.getBoolAttr(IF_IsTrading));

    CBJStockInstrument bj;
    // The BJ stock does not store these two, so the codes give the base's fixed answers while the
    // accessor gives 0. Code and accessor may differ for the same name, and callers cannot swap
    // one for the other.
    EXPECT_EQ(bj.getIntAttr(IF_MaxFixedBuyOrderVol), 1000000);
    EXPECT_EQ(bj.getIntAttr(IF_MinFixedBuyOrderVol), 1);
    EXPECT_EQ(bj.MaxFixedBuyOrderVol_(), 0);
    bj.setStringAttr(IF_TradingStatus, "T");
    // TradingStatus_ and tradingStatus_ differ only in the first letter but read separate values;
    // the write reaches just the first.
    EXPECT_EQ(bj.TradingStatus_(), "T");
    EXPECT_EQ(bj.tradingStatus_(), "");

    CHKInstrument hk;
    EXPECT_EQ(hk.getIntAttr(IF_VolumeMultiple), 1);
    // This write takes effect, unlike on the base, because the HK class stores the multiple
    // itself.
    hk.setIntAttr(IF_VolumeMultiple, 100);
    EXPECT_EQ(hk.VolumeMultiple_(), 100);

    CBondInstrument bond;
    bond.setStringAttr(IF_ExtendName, "x");
    EXPECT_EQ(bond.getStringAttr(IF_ExtendName), "");
    bond.setDoubleAttr(IF_Value3022, 1.5);
    EXPECT_EQ(bond.value3022, 1.5);
    EXPECT_EQ(bond.getIntAttr(IF_MaxMarketOrderVolume), 1000000);

    CFutureInstrument fu;
    fu.setIntAttr(IF_ChargeType, 2);
    EXPECT_EQ(fu.getIntAttr(IF_ChargeType), 2);
    EXPECT_EQ(fu.ChargeType_(), 2);
    // The kind of the getter or setter counts as well as the code. ChargeType is an int here, so
    // the double getter answers DBL_MAX and the double setter leaves the 2 in place.
    EXPECT_EQ(fu.getDoubleAttr(IF_ChargeType), DBL_MAX);
    fu.setDoubleAttr(IF_ChargeType, 9.0);
    EXPECT_EQ(fu.ChargeType_(), 2);
    EXPECT_EQ(fu.getIntAttr(IF_MaxMarketSellOrderVolume), 1000000);
    EXPECT_EQ(fu.getLongLongAttr(IF_EndDelivDate), INT64_MAX);
    fu.CreateDate = 20200101;
    EXPECT_EQ(fu.getIntAttr(IF_CreateDate), 20200101);

    CFutureOptionInstrument fo;
    // The value does not fit in 32 bits, so a narrowing anywhere on the way would show.
    fo.setLongLongAttr(IF_EndDelivDate, 1700000000000LL);
    EXPECT_EQ(fo.EndDelivDate_(), 1700000000000LL);
    EXPECT_FALSE(fo.getBoolAttr(IF_IsContinuous));
    fo.MaxMarginSideAlgorithm = 3;
    EXPECT_EQ(fo.getIntAttr(IF_MaxMarginSideAlgorithm), 3);

    CStockOptionInstrument so;
    so.OptSwitch = 6;
    EXPECT_EQ(so.getIntAttr(IF_OptSwitch), 6);
    EXPECT_EQ(so.getIntAttr(IF_MaxMarginSideAlgorithm), INT_MAX);
    so.setStringAttr(IF_Ccy, "CNY");
    // The stock option has no Ccy, so the write is dropped without any error.
    EXPECT_EQ(so.getStringAttr(IF_Ccy), "");

    // Every class reaches the base's ExpireDate through setIntAttr.
    for (const ClassCase& c : classes()) {
        if (c.letter == 'U') continue;
        auto o = c.make();
        o->setIntAttr(IF_ExpireDate, 20301231);
        EXPECT_EQ(o->ExpireDate_(), 20301231) << c.name;
    }
}

// A distinct non-zero value of each kind.
template <class T>
T sample(int n) {
    // The branches must be chosen at compile time, as a string result would not compile for the
    // number types. Numbers run 4, 7, 10 and so on for n = 1, 2, 3, so swapped fields show up;
    // booleans are always true and cannot show a swap.
    if constexpr (std::is_same_v<T, bool>) return true;
    else if constexpr (std::is_same_v<T, std::string>) return "s" + std::to_string(n);
    else return T(n * 3 + 1);
}

TEST(Instrument, FullInstrumentAnswersAccessorsButNoCode) {
    CFullInstrument f;
    std::map<std::string, std::string> set;
    int n = 1;
// Fills each field in the list with its own sample and notes the expected text under the same
// name, so that the accessor map can be checked against it.
#define FILL(kind, name, def)                    \
    f.name = sample<JX_TYPE(kind)>(n++);         \
    set[#name] = repr(f.name);
    JX_FULL_INSTRUMENT_FIELDS(FILL)
#undef FILL
    auto got = accessors(f);
    for (const auto& kv : set) EXPECT_EQ(got[kv.first], kv.second) << kv.first;
    // The hidden base fields are not read.
    EXPECT_EQ(f.CInstrumentDetail::DayCountFromIPO, INT_MAX);

    const auto before = accessors(f);
    for (const CodeInfo& c : allCodes()) {
        const EInstrumentField code = EInstrumentField(c.code);
        EXPECT_EQ(f.getStringAttr(code), "");
        EXPECT_EQ(f.getIntAttr(code), 0);
        EXPECT_EQ(f.getDoubleAttr(code), 0.0);
        EXPECT_FALSE(f.getBoolAttr(code));
        EXPECT_EQ(f.getLongLongAttr(code), 0);
        // The written values cannot match the samples: 9 is never of the form 3n + 1, "x" does not
        // begin with "s", and false is used because all booleans were filled with true. A setter
        // that stored something would therefore change the map.
        f.setStringAttr(code, "x");
        f.setIntAttr(code, 9);
        f.setDoubleAttr(code, 9.0);
        f.setBoolAttr(code, false);
        f.setLongLongAttr(code, 9);
    }
    EXPECT_EQ(accessors(f), before);
    // The accessors read the class's own fields, so a write that slipped into the hidden base
    // field would not show in the map and is looked for here.
    EXPECT_EQ(f.CInstrumentDetail::CreateDate, 0);

    CFullInstrument copy(f);
    EXPECT_EQ(accessors(copy), before);
}

TEST(Instrument, CopiesCarryEveryField) {
    CStockInstrument a;
    a.InstrumentID = "600000";
    a.TradingDay = 20240102;
    a.ExtendName = "ext";
    a.value2037 = 11;
    a.setIntAttr(IF_DayCountFromIPO, 3);
    CStockInstrument b(a);
    EXPECT_EQ(accessors(b), accessors(a));
    EXPECT_EQ(b.value2037, 11);
    CStockInstrument c;
    // Assignment to an object that already exists takes another path than the copy constructor
    // above, so it is checked separately.
    c = a;
    EXPECT_EQ(accessors(c), accessors(a));
    EXPECT_EQ(c.getIntAttr(IF_Value2037), 11);
}

utils::ObjCounter& counter() { return utils::CSingletonT<utils::ObjCounter>::instance(); }

template <class T>
void checkCounting(int id) {
    SCOPED_TRACE(id);
    // The counter is one shared instance for the whole program, so counts are compared with those
    // at the start and not with zero.
    const int64 base0 = counter().count(30001), own0 = counter().count(id);
    {
        T a;
        EXPECT_EQ(counter().count(30001), base0 + 1);
        // A derived object is counted twice, under 30001 by its base part and under its own id.
        // For the base class both ids are the same, and the check above already covers it.
        if (id != 30001) {
            EXPECT_EQ(counter().count(id), own0 + 1);
        }
        // Copy construction has to count as well; otherwise the destructor would take off an
        // object that was never added and the count would drift downwards.
        T b(a);
        EXPECT_EQ(counter().count(30001), base0 + 2);
        if (id != 30001) {
            EXPECT_EQ(counter().count(id), own0 + 2);
        }
        // Assignment creates no object, so the total of additions must stand still.
        const int64 added = counter().added(30001);
        b = a;
        EXPECT_EQ(counter().added(30001), added);
        {
            std::shared_ptr<CInstrumentDetail> p = std::make_shared<T>(a);
            EXPECT_EQ(counter().count(30001), base0 + 3);
        }  // destroyed through the base pointer
        EXPECT_EQ(counter().count(30001), base0 + 2);
        if (id != 30001) {
            EXPECT_EQ(counter().count(id), own0 + 2);
        }
    }
    // With a and b gone, both counts must be back at the start, which shows that each addition was
    // matched by one removal.
    EXPECT_EQ(counter().count(30001), base0);
    EXPECT_EQ(counter().count(id), own0);
}

TEST(Instrument, CountedUnderTheBaseAndTheClassId) {
    // Each id is paired with its class here by hand, so an id swapped between two classes makes
    // the count under the expected one fail.
    checkCounting<CInstrumentDetail>(30001);
    checkCounting<CBJStockInstrument>(30002);
    checkCounting<CBondInstrument>(30003);
    checkCounting<CFutureInstrument>(30004);
    checkCounting<CFutureOptionInstrument>(30005);
    checkCounting<CHKInstrument>(30006);
    checkCounting<CStockInstrument>(30007);
    checkCounting<CStockOptionInstrument>(30008);
    checkCounting<CFullInstrument>(103);
}

}  // namespace
