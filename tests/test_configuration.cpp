// Configuration files: sections, comments, key order, ':' and '.' in keys,
// defaults of the readers and rejection of malformed files.
#include "utils/configuration.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/logcapture.h"

namespace {

// Checks utils::Configuration from parsing to typed reads. The fixture writes a temporary file,
// load("") parses the file named in the constructor, and load with text parses that text instead.
// The constructor's flag decides whether the file is read at once: after false, reads give nothing
// until load is called. A load replaces the earlier content, and a failed one leaves the
// configuration empty. Tests of messages create their LogCapture just before the call that should
// log, so that line counts cover that call alone.
typedef std::vector<std::string> Strings;

// One text packs the accepted oddities: a byte order mark before a comment, one line ending in CR
// LF, blanks around keys and values, ':' and '.' in keys, and a second '=' in a value. The hex
// escapes may stand directly before ';' only because ';' is no hex digit; a letter from a to f
// there would be taken into the escape.
const char* const kFixture =
    "\xEF\xBB\xBF; futures settings\n"
    "top = level\n"
    "[normal_months]\n"
    "# month lists by market:product:rule\n"
    "SF:CU:15 = 1,2,3,4,5,6,7,8,9,10,11,12\r\n"
    "  ZF:SR:-1   =  1,3,5,7,9,11  \n"
    "DF:a:10=1,5,9\n"
    "\n"
    "[spring_festival]\n"
    "2016 = 200\n"
    "2017= 100\n"
    "bad = 12x\n"
    "huge = 99999999999\n"
    "neg = -42\n"
    "blank =\n"
    "[a.b]\n"
    "x.y.z = dotted = twice\n"
    "list = ,a,,b ,\n";

class ConfigurationFile : public ::testing::Test {
protected:
    // mkstemp fills in the X's in place and creates the file, so tmpl has to be a writable array.
    // The descriptor is closed at once because only the unique name is needed; write opens the
    // file again by path.
    void SetUp() override {
        char tmpl[] = "/tmp/feedra_config_XXXXXX";
        int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        close(fd);
        m_path = tmpl;
        write(kFixture);
    }
    void TearDown() override { std::remove(m_path.c_str()); }
    // Truncation lets a test replace the fixture text set by SetUp. The stream is flushed and
    // closed when it goes out of scope, so a load right after this call sees the whole text.
    void write(const std::string& text) {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string m_path;
};

TEST_F(ConfigurationFile, LoadsSectionsKeysInFileOrderAndValues) {
    utils::Configuration config(m_path, false);
    EXPECT_EQ(config.read("normal_months", "SF:CU:15"), "");  // nothing read before load
    ASSERT_TRUE(config.load(""));

    // The vectors compare element by element, so these checks pin the file order of the keys and
    // not just their presence.
    EXPECT_EQ(config.getProperties("normal_months"), (Strings{"SF:CU:15", "ZF:SR:-1", "DF:a:10"}));
    EXPECT_EQ(config.getProperties("spring_festival"),
              (Strings{"2016", "2017", "bad", "huge", "neg", "blank"}));
    EXPECT_EQ(config.getProperties("a.b"), (Strings{"x.y.z", "list"}));
    EXPECT_EQ(config.getProperties(""), (Strings{"top"}));
    EXPECT_TRUE(config.getProperties("missing").empty());
    EXPECT_TRUE(config.getProperties("NORMAL_MONTHS").empty());  // case-sensitive

    EXPECT_EQ(config.read("normal_months", "ZF:SR:-1"), "1,3,5,7,9,11");
    // This line ends in CR LF in the file; the CR must not stay on the value, or the last month
    // would read "12\r".
    EXPECT_EQ(config.read("normal_months", "SF:CU:15"), "1,2,3,4,5,6,7,8,9,10,11,12");
    // Only the first '=' separates key and value: "x.y.z = dotted = twice" gives the key "x.y.z"
    // and keeps the second '=' in the value.
    EXPECT_EQ(config.read("a.b", "x.y.z"), "dotted = twice");
    EXPECT_EQ(config.read("", "top"), "level");
    EXPECT_EQ(config.read("a", "b.x.y.z"), "");  // no dotted-path lookup
    EXPECT_EQ(config.read("normal_months", "nope", "dflt"), "dflt");
    // A blank value and an absent key can both read as "", so has is what tells them apart.
    EXPECT_TRUE(config.has("spring_festival", "blank"));
    EXPECT_FALSE(config.has("spring_festival", "none"));
}

TEST_F(ConfigurationFile, ReadIntAndReadVector) {
    // With true the constructor reads the file itself, so no load call follows.
    utils::Configuration config(m_path, true);
    // The default 7 is no value in the section, so getting it proves the fallback. It is reached
    // four ways: a trailing letter ("12x"), a number above the int maximum of 2147483647, an empty
    // value and a missing key.
    struct { const char* key; int want; } ints[] = {
        {"2016", 200}, {"2017", 100}, {"neg", -42}, {"bad", 7}, {"huge", 7}, {"blank", 7}, {"absent", 7},
    };
    for (const auto& c : ints) EXPECT_EQ(config.readInt("spring_festival", c.key, 7), c.want) << c.key;
    EXPECT_EQ(config.readInt("nosuch", "2016", -1), -1);

    EXPECT_EQ(config.readVector("normal_months", "DF:a:10", ","), (Strings{"1", "5", "9"}));
    // The value is trimmed at its ends only, and its pieces not at all: ",a,,b ," splits into "",
    // "a", "", "b " and "". Leading, doubled and trailing separators each yield an empty piece.
    EXPECT_EQ(config.readVector("a.b", "list", ","), (Strings{"", "a", "", "b ", ""}));
    // The separator is matched as a whole string, here three characters, not as a set of
    // characters.
    EXPECT_EQ(config.readVector("a.b", "x.y.z", " = "), (Strings{"dotted", "twice"}));
    // An empty separator splits nothing and returns the whole value as one element.
    EXPECT_EQ(config.readVector("a.b", "list", ""), (Strings{",a,,b ,"}));
    // An empty value gives no elements, not one empty element.
    EXPECT_TRUE(config.readVector("spring_festival", "blank", ",").empty());
    EXPECT_TRUE(config.readVector("special_month", "SF:CU", ",").empty());
}

TEST_F(ConfigurationFile, MalformedFileIsRejectedWithItsLineInOneError) {
    struct Case {
        const char* text;
        int line;          // of the offending line, from 1
        const char* why;   // part of the reason
        const char* shown; // the line's text as the error quotes it
    } cases[] = {
        {"[s]\nkey without equals\n", 2, "no '='", "key without equals"},
        {"; c\n[s\nk = v\n", 2, "unclosed '['", "[s"},
        {"[s]\nk = 1\n\n  k = 2  \n", 4, "key \"k\" given twice in section [s]", "k = 2"},
        {"[s]\nk = 1\n[t]\nx=1\n[s]\nj = 2\n", 5, "section [s] given twice", "[s]"},
        {"[s]\n= value\n", 2, "no key before '='", "= value"},
        {"[s] x\nk = 1\n", 1, "text after the ']'", "[s] x"},
        {"[s]]\nk = 1\n", 1, "text after the ']'", "[s]]"},
        {"\xEF\xBB\xBF[s]\r\nk=1\r\n[t] ; note\r\n", 3, "text after the ']'", "[t] ; note"},
        // Keys before the first section and those of "[]" are one section "".
        {"a = 0\n[]\na = 1\n", 3, "key \"a\" given twice in section []", "a = 1"},
        {"[]\na = 0\n[s]\nk = 1\n[ ]\nb = 1\n", 5, "section [] given twice", "[ ]"},
    };
    for (const Case& c : cases) {
        utils::Configuration config(m_path, false);
        // Good content is loaded first, so the empty results after the failed load show that the
        // old section is dropped and that nothing parsed before the bad line is kept.
        ASSERT_TRUE(config.load("[s]\nk = old\n"));
        write(c.text);
        feedra_testing::LogCapture log(log4cxx::Level::getTrace());
        EXPECT_FALSE(config.load("")) << c.text;
        EXPECT_TRUE(config.getProperties("s").empty()) << c.text;
        EXPECT_TRUE(config.getProperties("").empty()) << c.text;
        EXPECT_EQ(config.readInt("s", "k", -3), -3) << c.text;
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_EQ(lines[0].levelName, "ERROR");
        const std::string& m = lines[0].message;
        EXPECT_NE(m.find(m_path + ": line " + std::to_string(c.line) + ": "), std::string::npos) << m;
        EXPECT_NE(m.find(c.why), std::string::npos) << m;
        // The surrounding quotes make the match exact, which shows that the line is quoted
        // trimmed: "  k = 2  " appears as "k = 2".
        EXPECT_NE(m.find(std::string("\"") + c.shown + "\""), std::string::npos) << m;
    }
    // Text given to load is named as such.
    feedra_testing::LogCapture log(log4cxx::Level::getTrace());
    utils::Configuration text;
    EXPECT_FALSE(text.load("[x]\n[y] z\n"));
    ASSERT_EQ(log.count("[configuration] text: line 2: text after the ']'", 40000), 1u);
}

TEST_F(ConfigurationFile, KeysBeforeTheFirstSectionAndOfEmptyNamedSectionsAreOneSection) {
    utils::Configuration config(m_path, false);
    // The name in "[ ]" trims to empty, so b joins a in section "". This is accepted because no
    // earlier "[]" header opened that section; with one, the second header would count as a
    // repeat.
    write("a = 0\n[s]\nk = 1\n[ ]\nb = 1\n[t]\n[t]\nx = 2\n[empty]\n[a]\na = 3\n");
    ASSERT_TRUE(config.load(""));
    EXPECT_EQ(config.getProperties(""), (Strings{"a", "b"}));
    EXPECT_EQ(config.read("", "b"), "1");
    EXPECT_EQ(config.read("a", "a"), "3");  // a section may bear the name of a key of ""
    EXPECT_EQ(config.getProperties("t"), (Strings{"x"}));  // an empty [t] is continued, not repeated
    EXPECT_FALSE(config.has("empty", ""));
}

TEST_F(ConfigurationFile, MissingFileGivesEmptyConfigurationAndAWarning) {
    feedra_testing::LogCapture log(log4cxx::Level::getTrace());
    utils::Configuration missing("/nonexistent/dir/feedra.ini", false);
    EXPECT_FALSE(missing.load(""));
    EXPECT_TRUE(missing.getProperties("s").empty());
    EXPECT_EQ(log.count("cannot read /nonexistent/dir/feedra.ini: No such file or directory", 30000), 1u);
    // A directory exists but cannot be read as a file, so it must end in the same warning as a
    // missing path.
    utils::Configuration directory("/tmp", false);
    EXPECT_FALSE(directory.load(""));
    EXPECT_EQ(log.count("cannot read /tmp", 30000), 1u);
    utils::Configuration none;
    EXPECT_FALSE(none.load(""));
    EXPECT_EQ(log.count("no file to load", 30000), 1u);
}

// A value that does not parse gives the default, and a WARN that names the
// section, the key, the value and the default; a good or absent value is quiet.
TEST(Configuration, UnparsableIntegerIsWarnedWithKeyAndDefault) {
    utils::Configuration config;
    ASSERT_TRUE(config.load("[feedra_config]\ntimeoutsec = abc\nbig = 99999999999\nhalf = 1.5\n"
                            "blank =\ngood = -7\n"));
    feedra_testing::LogCapture log(log4cxx::Level::getTrace());
    // A null warning marks the cases that must log nothing. "1.5" is refused as a whole and not
    // cut to 1, and the default -1 shows that negative defaults are printed as well.
    struct { const char* key; int def; int want; const char* warning; } cases[] = {
        {"timeoutsec", 20, 20, "[feedra_config] timeoutsec = \"abc\" is not a whole number in the int range; using the default 20"},
        {"big", 5, 5, "[feedra_config] big = \"99999999999\""},
        {"half", -1, -1, "half = \"1.5\" is not a whole number in the int range; using the default -1"},
        {"blank", 3, 3, "blank = \"\" is not a whole number"},
        {"good", 0, -7, nullptr},
        {"absent", 9, 9, nullptr},
    };
    for (const auto& c : cases) {
        // One capture serves all the cases, so it is emptied before each read; otherwise the line
        // count would include earlier warnings.
        log.clear();
        EXPECT_EQ(config.readInt("feedra_config", c.key, c.def), c.want) << c.key;
        const auto lines = log.lines();
        if (!c.warning) {
            EXPECT_TRUE(lines.empty()) << c.key;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.key;
        EXPECT_EQ(lines[0].levelName, "WARN");
        EXPECT_NE(lines[0].message.find(c.warning), std::string::npos) << lines[0].message;
    }
}

TEST(Configuration, LoadFromText) {
    utils::Configuration config;
    ASSERT_TRUE(config.load("[feedra_config]\ntimeoutsec = 30\n"));
    EXPECT_EQ(config.readInt("feedra_config", "timeoutsec", 20), 30);
    EXPECT_EQ(config.readInt("feedra_config", "mirrorCompressType", 1), 1);
    ASSERT_TRUE(config.load("[monitor]\nip = 10.0.0.1\n"));  // replaces the content
    EXPECT_EQ(config.readInt("feedra_config", "timeoutsec", 20), 20);
    EXPECT_EQ(config.read("monitor", "ip"), "10.0.0.1");
}

}  // namespace
