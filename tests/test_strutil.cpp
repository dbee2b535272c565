// Text helpers: instrument keys, FNV-1a hash, upper case, and the conversion
// from UTF-8 to the locale's code set (checked against Python's codecs).
#include "utils/strutil.h"

#include <clocale>
#include <string>

#include <locale.h>

#include <gtest/gtest.h>

#include "testing/oracle.h"

namespace {

TEST(StrUtil, StockKeyIsUnambiguous) {
    struct { const char *m1, *c1, *m2, *c2; bool equal; } cases[] = {
        {"SH", "600000", "SH", "600000", true},
        {"S", "H600000", "SH", "600000", false},
        {"", "SH600000", "SH600000", "", false},
        {"SH6", "00000", "SH", "600000", false},
        {"1:", "x", "1", ":x", false},
        {"SZ", "600000", "SH", "600000", false},
        {"SH", "600000", "sh", "600000", false},
        {"", "", "", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utils::voStockKey(c.m1, c.c1) == utils::voStockKey(c.m2, c.c2), c.equal)
            << c.m1 << "|" << c.c1 << " vs " << c.m2 << "|" << c.c2;
    EXPECT_EQ(utils::voStockKey("SH", "600000"), "2:SH600000");
}

TEST(StrUtil, HashIsFnv1a64) {
    // Reference vectors of the FNV-1a 64-bit function.
    struct { std::string text; uint64 h; } cases[] = {
        {"", 0xcbf29ce484222325ULL},
        {"a", 0xaf63dc4c8601ec8cULL},
        {"foobar", 0x85944171f73967e8ULL},
        {std::string("\0", 1), 0xaf63bd4c8601b7dfULL},
    };
    for (const auto& c : cases) EXPECT_EQ(utils::hash(c.text), c.h) << c.text;
    EXPECT_NE(utils::hash("SZ159900"), utils::hash("SZ159901"));
}

TEST(StrUtil, ToUpperTouchesOnlyAsciiLetters) {
    EXPECT_EQ(utils::toUpper("cu2401"), "CU2401");
    EXPECT_EQ(utils::toUpper("aZ-09_z"), "AZ-09_Z");
    EXPECT_EQ(utils::toUpper("\xe4\xb8\xad" "a"), "\xe4\xb8\xad" "A");  // UTF-8 kept
    EXPECT_EQ(utils::toUpper(""), "");
}

// The Python codec's answer for `utf8` in `codeset` ("ERR" when it refuses).
std::string pythonEncode(const std::string& utf8, const std::string& codeset) {
    auto r = feedra_testing::runOracle("encode_oracle.py", {codeset}, feedra_testing::toHex(utf8));
    EXPECT_EQ(r.status, 0) << "Python oracle missing";
    return r.output == "ERR" ? r.output : feedra_testing::fromHex(r.output);
}

TEST(StrUtil, ConvertsToNamedCodesetLikePython) {
    const std::string texts[] = {
        "\xe4\xb8\xad\xe6\x96\x87",          // two Han characters
        "SH600000 \xe6\xb5\xa6\xe5\x8f\x91\xe9\x93\xb6\xe8\xa1\x8c",
        "\xf0\x9f\x98\x80",                  // an emoji: not in GBK
        "ok\xff\xfe",                        // not UTF-8
        "\xe4\xb8",                          // truncated sequence
        "plain ascii",
    };
    for (const char* codeset : {"GBK", "GB18030"}) {
        for (const std::string& t : texts) {
            const std::string want = pythonEncode(t, codeset);
            std::string s = t;
            const bool ok = utils::utf8ToCodeset(s, codeset);
            if (want == "ERR") {
                EXPECT_FALSE(ok) << codeset << " " << feedra_testing::toHex(t);
                EXPECT_EQ(s, t) << "unconvertible text must stay unchanged";
            } else {
                EXPECT_TRUE(ok) << codeset << " " << feedra_testing::toHex(t);
                EXPECT_EQ(feedra_testing::toHex(s), feedra_testing::toHex(want)) << codeset;
            }
        }
    }
    std::string s = "\xe4\xb8\xad";
    EXPECT_FALSE(utils::utf8ToCodeset(s, "NO-SUCH-CODESET"));
    EXPECT_EQ(s, "\xe4\xb8\xad");
}

// Runs `f` with the calling thread's locale set to `name`.
template <typename F>
void withLocale(const char* name, F f) {
    locale_t loc = newlocale(LC_ALL_MASK, name, nullptr);
    ASSERT_NE(loc, nullptr) << name;
    locale_t old = uselocale(loc);
    f();
    uselocale(old);
    freelocale(loc);
}

TEST(StrUtil, SafeUtf82GbkFollowsTheLocale) {
    const std::string han = "\xe4\xb8\xad\xe6\x96\x87";
    withLocale("C.UTF-8", [&] {  // UTF-8 locale: identity, even for invalid bytes
        std::string s = han, bad = "\xff";
        EXPECT_TRUE(utils::safeUtf82Gbk(s));
        EXPECT_EQ(s, han);
        EXPECT_TRUE(utils::safeUtf82Gbk(bad));
        EXPECT_EQ(bad, "\xff");
    });
    withLocale("C", [&] {  // ASCII code set: Han text cannot be represented
        std::string s = han, a = "600000";
        EXPECT_FALSE(utils::safeUtf82Gbk(s));
        EXPECT_EQ(s, han);
        EXPECT_TRUE(utils::safeUtf82Gbk(a));
        EXPECT_EQ(a, "600000");
    });
}

}  // namespace
