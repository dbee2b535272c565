// Configuration files: sections, comments, key order, ':' and '.' in keys,
// defaults of the readers and rejection of malformed files.
#include "utils/configuration.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

typedef std::vector<std::string> Strings;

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
    void SetUp() override {
        char tmpl[] = "/tmp/feedra_config_XXXXXX";
        int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        close(fd);
        m_path = tmpl;
        write(kFixture);
    }
    void TearDown() override { std::remove(m_path.c_str()); }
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

    EXPECT_EQ(config.getProperties("normal_months"), (Strings{"SF:CU:15", "ZF:SR:-1", "DF:a:10"}));
    EXPECT_EQ(config.getProperties("spring_festival"),
              (Strings{"2016", "2017", "bad", "huge", "neg", "blank"}));
    EXPECT_EQ(config.getProperties("a.b"), (Strings{"x.y.z", "list"}));
    EXPECT_EQ(config.getProperties(""), (Strings{"top"}));
    EXPECT_TRUE(config.getProperties("missing").empty());
    EXPECT_TRUE(config.getProperties("NORMAL_MONTHS").empty());  // case-sensitive

    EXPECT_EQ(config.read("normal_months", "ZF:SR:-1"), "1,3,5,7,9,11");
    EXPECT_EQ(config.read("normal_months", "SF:CU:15"), "1,2,3,4,5,6,7,8,9,10,11,12");
    EXPECT_EQ(config.read("a.b", "x.y.z"), "dotted = twice");
    EXPECT_EQ(config.read("", "top"), "level");
    EXPECT_EQ(config.read("a", "b.x.y.z"), "");  // no dotted-path lookup
    EXPECT_EQ(config.read("normal_months", "nope", "dflt"), "dflt");
    EXPECT_TRUE(config.has("spring_festival", "blank"));
    EXPECT_FALSE(config.has("spring_festival", "none"));
}

TEST_F(ConfigurationFile, ReadIntAndReadVector) {
    utils::Configuration config(m_path, true);
    struct { const char* key; int want; } ints[] = {
        {"2016", 200}, {"2017", 100}, {"neg", -42}, {"bad", 7}, {"huge", 7}, {"blank", 7}, {"absent", 7},
    };
    for (const auto& c : ints) EXPECT_EQ(config.readInt("spring_festival", c.key, 7), c.want) << c.key;
    EXPECT_EQ(config.readInt("nosuch", "2016", -1), -1);

    EXPECT_EQ(config.readVector("normal_months", "DF:a:10", ","), (Strings{"1", "5", "9"}));
    EXPECT_EQ(config.readVector("a.b", "list", ","), (Strings{"", "a", "", "b ", ""}));
    EXPECT_EQ(config.readVector("a.b", "x.y.z", " = "), (Strings{"dotted", "twice"}));
    EXPECT_EQ(config.readVector("a.b", "list", ""), (Strings{",a,,b ,"}));
    EXPECT_TRUE(config.readVector("spring_festival", "blank", ",").empty());
    EXPECT_TRUE(config.readVector("special_month", "SF:CU", ",").empty());
}

TEST_F(ConfigurationFile, MalformedOrMissingFileGivesEmptyConfiguration) {
    const char* bad[] = {
        "[s]\nkey without equals\n",
        "[s\nk = v\n",
        "[s]\nk = 1\nk = 2\n",
        "[s]\nk = 1\n[s]\nj = 2\n",
        "[s]\n= value\n",
    };
    for (const char* text : bad) {
        utils::Configuration config(m_path, false);
        ASSERT_TRUE(config.load("[s]\nk = old\n"));
        write(text);
        EXPECT_FALSE(config.load("")) << text;
        EXPECT_TRUE(config.getProperties("s").empty()) << text;
        EXPECT_EQ(config.readInt("s", "k", -3), -3) << text;
    }
    utils::Configuration missing("/nonexistent/dir/feedra.ini", false);
    EXPECT_FALSE(missing.load(""));
    EXPECT_TRUE(missing.getProperties("s").empty());
    utils::Configuration directory("/tmp", false);
    EXPECT_FALSE(directory.load(""));
    utils::Configuration none;
    EXPECT_FALSE(none.load(""));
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
