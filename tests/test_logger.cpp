/*
 * Sends lines through the shared logger and its children and reads them back with a LogCapture,
 * which collects what passes the level it was given and puts the old level back when it goes out
 * of scope. Plain printf-style calls, the macro that records the source location and log4cxx's own
 * macros are all driven through the same handles. Separate tests look at the built library file
 * and at the table that turns an index into a level.
 */
#include "utils/logger.h"

#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "testing/logcapture.h"

// Sets the source name that located lines of this unit carry; the test of JXSTD_LOG expects
// exactly this text as the file.
FEEDRA_LOG_SOURCE("test_logger");

namespace {

TEST(Logger, HierarchyHasDocumentedNames) {
    struct { const JXStdLoggerHandle& handle; const char* constant; const char* name; } loggers[] = {
        {g_JXStdLogger, utils::kJXStdLoggerName, "feedra"},
        {utils::g_netLogger, utils::kNetLoggerName, "feedra.net"},
        {utils::g_marketStatusLogger, utils::kMarketStatusLoggerName, "feedra.marketstatus"},
    };
    for (const auto& l : loggers) {
        ASSERT_TRUE(l.handle.get()) << l.name;
        EXPECT_EQ(l.handle->getName(), std::string(l.name));
        EXPECT_EQ(std::string(l.constant), l.name);
        EXPECT_EQ(l.handle.get(), log4cxx::Logger::getLogger(l.name));
    }
    // The children hang under the shared logger: configuring "feedra"
    // configures them, and a capture of "feedra" sees their lines.
    EXPECT_EQ(utils::g_netLogger->getParent(), g_JXStdLogger.get());
    EXPECT_EQ(utils::g_marketStatusLogger->getParent(), g_JXStdLogger.get());
    // The capture is set on the parent at INFO only. The WARN line of one child arrives and the
    // DEBUG line of the other is dropped, so the children take both level and output from
    // "feedra".
    feedra_testing::LogCapture capture(log4cxx::Level::getInfo());
    jxStdLogNew(utils::g_netLogger, log4cxx::Level::getWarn(), "from the RPC layer");
    jxStdLogNew(utils::g_marketStatusLogger, log4cxx::Level::getDebug(), "below the inherited level");
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].logger, "feedra.net");
    EXPECT_EQ(lines[0].message, "from the RPC layer");
}

// The library's bytes hold no path of the tree it was built from (debug
// information and log locations included). Sanitizer builds are exempt: the
// sanitizers' own reports keep the full path of each checked file.
TEST(Logger, LibraryHoldsNoBuildPath) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer build";
#endif
    Dl_info info;
    // dladdr finds the loaded file that contains the given address, so a function of the library
    // leads to the library's own file, wherever it was loaded from.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&utils::levelOfIndex), &info), 0);
    ASSERT_TRUE(info.dli_fname);
    std::ifstream in(info.dli_fname, std::ios::binary);
    ASSERT_TRUE(in) << info.dli_fname;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A search in an empty or cut-off read would find nothing and pass, so a minimum size is
    // required first.
    ASSERT_GT(bytes.size(), 100000u) << info.dli_fname;
    EXPECT_EQ(bytes.find(FEEDRA_SOURCE_DIR), std::string::npos) << FEEDRA_SOURCE_DIR;
}

TEST(Logger, PrintfLineAndLevelGate) {
    feedra_testing::LogCapture capture(log4cxx::Level::getInfo());
    jxStdLogNew(g_JXStdLogger, log4cxx::Level::getError(), "market = %s, n = %d", "SH", 7);
    jxStdLogNew(g_JXStdLogger, log4cxx::Level::getDebug(), "hidden %d", 1);  // below INFO
    // The text is far longer than a usual line buffer. Finding the "!" behind the 3000 characters
    // shows that formatting did not cut the end.
    std::string longText(3000, 'x');
    utils::jxStdLogNew(g_JXStdLogger, log4cxx::Level::getWarn(), "%s!", longText.c_str());
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "market = SH, n = 7");
    EXPECT_EQ(lines[0].level, log4cxx::Level::ERROR_INT);
    EXPECT_EQ(lines[1].message, longText + "!");
    EXPECT_EQ(lines[1].levelName, "WARN");
}

TEST(Logger, LocatedLineRecordsSourceAndSkipsTextWhenDisabled) {
    feedra_testing::LogCapture capture(log4cxx::Level::getInfo());
    int built = 0;
    auto text = [&built] { ++built; return std::string("seq: 42"); };
    JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getDebug(), text());  // disabled: not evaluated
    EXPECT_EQ(built, 0);
    // __LINE__ + 1 is the line of the next statement, so nothing may be put between the two.
    const int line = __LINE__ + 1;
    JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getInfo(), text());
    EXPECT_EQ(built, 1);
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "seq: 42");
    EXPECT_EQ(lines[0].line, line);
    EXPECT_EQ(lines[0].file, "test_logger");  // the unit's source name, not its path
    EXPECT_NE(lines[0].function.find("TestBody"), std::string::npos);
}

TEST(Logger, HandleWorksWithLog4cxxMacros) {
    feedra_testing::LogCapture capture(log4cxx::Level::getDebug());
    LOG4CXX_INFO(g_JXStdLogger, "count " << 3);
    LOG4CXX_TRACE(g_JXStdLogger, "below the level");
    const log4cxx::LoggerPtr& logger = g_JXStdLogger;
    EXPECT_TRUE(logger->isDebugEnabled());
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"count 3"}));
}

TEST(Logger, CaptureDetachesAndRestoresLevel) {
    // Captures can be nested. The inner one must detach alone: the outer one still receives the
    // second line, and the level from before both is back at the end.
    log4cxx::LevelPtr before = g_JXStdLogger->getLevel();
    {
        feedra_testing::LogCapture outer(log4cxx::Level::getTrace());
        {
            feedra_testing::LogCapture inner(log4cxx::Level::getTrace());
            jxStdLogNew(g_JXStdLogger, log4cxx::Level::getTrace(), "both");
            EXPECT_EQ(inner.count("both"), 1u);
        }
        jxStdLogNew(g_JXStdLogger, log4cxx::Level::getTrace(), "outer only");
        EXPECT_EQ(outer.messages(), (std::vector<std::string>{"both", "outer only"}));
    }
    EXPECT_EQ(g_JXStdLogger->getLevel(), before);
}

TEST(Logger, LevelTable) {
    // The indexes 0 to 5 run from TRACE to FATAL in log4cxx's numbers. An index outside them gives
    // a null level, so a caller has to test the result.
    const int expected[] = {5000, 10000, 20000, 30000, 40000, 50000};
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(utils::levelOfIndex(i)) << i;
        EXPECT_EQ(utils::levelOfIndex(i)->toInt(), expected[i]);
    }
    EXPECT_FALSE(utils::levelOfIndex(6));
    EXPECT_FALSE(utils::levelOfIndex(-1));
}

}  // namespace
