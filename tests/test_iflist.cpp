// Index futures: lists, account days and price limits; calendars checked
// against pandas (tests/python/futures_oracle.py).
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include "testing/futuresoracle.h"
#include "testing/oracle.h"
#include "tools/futurelist.h"
#include "tools/iflist.h"

using feedra_testing::askFuturesOracle;
using feedra_testing::joinCodes;
using feedra_testing::testData;
using IF = tools::IFlist::IFList;
typedef std::vector<std::string> Codes;

namespace {

const std::string kHolidays = testData("holidays.txt");
const std::string kSpecial = testData("if_extralist.txt");

}  // namespace

TEST(IFList, AccountDaysAndListsAgainstTheOracle) {
    const std::vector<int> hol = IF::loadHolidaysFromFile(kHolidays);
    // The same list goes to the code under test and to the oracle, so a date misread here would
    // shift both sides alike and go unnoticed. Agreement with the other loader is therefore
    // settled first, and ASSERT stops the test if it fails.
    ASSERT_EQ(hol, tools::FutureList::FutureList::loadHolidaysFromFile(kHolidays));
    std::vector<std::string> queries, got;
    for (int y = 2014; y <= 2017; ++y)
        for (int m = 1; m <= 12; ++m) {
            queries.push_back("if " + std::to_string(y) + " " + std::to_string(m));
            got.push_back(std::to_string(IF::getAccountday(y, m, hol)));
        }
    for (int y : {2015, 2016})
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d) {
                // Days run to 31 in each month, so dates such as 20150230 are asked too; for these
                // the joined list must still equal the oracle's answer.
                const int date = y * 10000 + m * 100 + d;
                queries.push_back("iflist " + std::to_string(date));
                got.push_back(joinCodes(IF::genIFList(date, hol)));
            }
    // Queries and answers are pushed in pairs, so index i ties got, want and the query text
    // together; a push to only one vector would misalign all later comparisons.
    std::vector<std::string> want = askFuturesOracle(hol, queries);
    for (size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(got[i], want[i]) << queries[i];
}

TEST(IFList, AccountDayEdges) {
    // May 2015 starts on a Friday: the 15th.
    EXPECT_EQ(IF::getAccountday(2015, 5, {}), 20150515);
    // A listed third Friday: the next day that is neither weekend nor listed.
    EXPECT_EQ(IF::getAccountday(2015, 5, {20150515, 20150518}), 20150519);
    // A month or year for which no date can be made is answered with 0, not with an exception.
    EXPECT_EQ(IF::getAccountday(2015, 13, {}), 0);
    EXPECT_EQ(IF::getAccountday(10000, 1, {}), 0);

    // A third Friday moved into the next month by holidays: on that day the
    // list still starts at the previous month.
    const std::vector<int> hol{20150220, 20150223, 20150224, 20150225, 20150226, 20150227};
    // The third Friday is 20 February; 21 and 22 are a weekend, 23 to 27 are listed, 28 February
    // and 1 March are a weekend again, which leaves Monday 2 March.
    EXPECT_EQ(IF::getAccountday(2015, 2, hol), 20150302);
    EXPECT_EQ(IF::genIFList(20150302, hol), (Codes{"IF1502", "IF1503", "IF1506", "IF1509"}));
    EXPECT_EQ(IF::genIFList(20150303, hol), (Codes{"IF1503", "IF1504", "IF1506", "IF1509"}));
    // On the account day itself, this month; the next trading day, the next.
    EXPECT_EQ(IF::genIFList(20150320, {}), (Codes{"IF1503", "IF1504", "IF1506", "IF1509"}));
    EXPECT_EQ(IF::genIFList(20150323, {}), (Codes{"IF1504", "IF1505", "IF1506", "IF1509"}));
    // The third Friday of December 2015 is the 18th, so on the 21st the list starts at the next
    // month and the year rolls over with it.
    EXPECT_EQ(IF::genIFList(20151221, {}), (Codes{"IF1601", "IF1602", "IF1603", "IF1606"}));
    EXPECT_TRUE(IF::genIFList(20150321, {}).empty());  // Saturday
    EXPECT_TRUE(IF::genIFList(20150230, {}).empty());  // no such day
    EXPECT_TRUE(IF::genIFList(0, {}).empty());
}

TEST(IFList, ContractsFromAMonth) {
    // Each list holds the given month, the month after it, and then the next two of March, June,
    // September and December not yet taken. From November 2015 that is 1511 and 1512, then 1603
    // and 1606, because December is already in. Only the last two digits of the year are written,
    // so 2100 gives "00".
    struct {
        int year, month;
        Codes codes;
    } cases[] = {
        {2015, 3, {"IF1503", "IF1504", "IF1506", "IF1509"}},
        {2015, 2, {"IF1502", "IF1503", "IF1506", "IF1509"}},
        {2015, 12, {"IF1512", "IF1601", "IF1603", "IF1606"}},
        {2015, 11, {"IF1511", "IF1512", "IF1603", "IF1606"}},
        {2015, 8, {"IF1508", "IF1509", "IF1512", "IF1603"}},
        {2009, 5, {"IF0905", "IF0906", "IF0909", "IF0912"}},
        {2100, 1, {"IF0001", "IF0002", "IF0003", "IF0006"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IF::getIFListBeforeAccountDay(c.year, c.month), c.codes) << c.year << c.month;
}

TEST(IFList, SpecialListFile) {
    std::map<int, Codes> s = IF::loadSpecialListFromFile(kSpecial);
    // The empty third code keeps its place in the list instead of being dropped.
    EXPECT_EQ(s, (std::map<int, Codes>{{20150103, {"IF1501", "IF1502", "", "IF1506"}},
                                       {20150105, {"IF1599"}}}));
    EXPECT_TRUE(IF::loadSpecialListFromFile(testData("missing.txt")).empty());
    // The special list holds even on a Saturday; other dates use the holidays.
    EXPECT_EQ(IF::genIFList(20150103, kHolidays, kSpecial), (Codes{"IF1501", "IF1502", "", "IF1506"}));
    // No month 99 can come out of the calendar rule, so this answer can only stem from the special
    // list.
    EXPECT_EQ(IF::genIFList(20150105, kHolidays, kSpecial), Codes{"IF1599"});
    EXPECT_TRUE(IF::genIFList(20150102, kHolidays, kSpecial).empty());  // listed holiday
    EXPECT_EQ(IF::genIFList(20150106, kHolidays, kSpecial),
              IF::genIFList(20150106, IF::loadHolidaysFromFile(kHolidays)));
    // Missing files count as empty lists: 6 January 2015 is a Tuesday, so the ordinary list is
    // still made.
    EXPECT_FALSE(IF::genIFList(20150106, testData("missing.txt"), testData("missing.txt")).empty());
    EXPECT_TRUE(IF::isHoliday(2015, 1, 2, IF::loadHolidaysFromFile(kHolidays)));
}

TEST(IFList, PriceLimits) {
    // Limits are 10 percent around the base, or 20 when wide, on steps of 0.2, with up rounded
    // down and down rounded up. Base 4096.90 gives 4506.59 and 3687.21, hence 4506.4 and 3687.4,
    // where the nearest steps would be 4506.6 and 3687.2. Base 10.01 gives 9.009 yet expects 9.0,
    // so that excess of less than a hundredth does not push the limit up a step.
    struct {
        bool wide;
        double base, up, down;
    } cases[] = {
        {false, 3000, 3300, 2700},   {true, 3000, 3600, 2400},   {false, 3001.3, 3301.4, 2701.2},
        {false, 0, 0, 0},            {false, 10.01, 11.0, 9.0},  {true, 2345.67, 2814.8, 1876.6},
        {false, -100, -110, -90},    {false, 1e9, 1.1e9, 9e8},    {false, 4096.90, 4506.4, 3687.4},
    };
    for (const auto& c : cases) {
        // Zero is a valid answer below, so -1 is the start value that reveals an output left
        // unwritten.
        double up = -1, down = -1;
        IF::getPriceLimit(up, down, c.wide, c.base);
        EXPECT_DOUBLE_EQ(up, c.up) << c.base;
        EXPECT_DOUBLE_EQ(down, c.down) << c.base;
    }
    // A finite base can be refused as well: 1e300 yields NaN in both outputs, while 1e9 above is
    // still computed.
    for (double bad : {std::nan(""), HUGE_VAL, 1e300}) {
        double up = 1, down = 1;
        IF::getPriceLimit(up, down, false, bad);
        EXPECT_TRUE(std::isnan(up) && std::isnan(down)) << bad;
    }
}

// Every base from 1000.00 to 9999.99, normal and wide, against exact
// fractions: bases such as 4096.90 are not exact in binary, and their limits
// must still be those of the decimal price.
TEST(IFList, PriceLimitsOfEveryBaseMatchExactFractions) {
    // Bases are counted in whole hundredths, so the loop steps exactly and no binary error builds
    // up.
    const long long first = 100000, last = 999999;
    auto r = feedra_testing::runOracle("price_limit_oracle.py",
                                       {std::to_string(first), std::to_string(last)});
    ASSERT_EQ(r.status, 0) << "Python oracle missing or failed";
    std::istringstream in(r.output);
    int blocks = 0;
    std::string mode, limit;
    while (in >> mode >> limit) {
        ++blocks;
        const bool wide = mode == "wide", up = limit == "up";
        // Runs of bases sharing one limit: "<first k> <limit in hundredths>".
        std::vector<std::pair<long long, long long>> runs;
        // The first token of a line is either a number or "end", so it is read as text and the
        // limit is read only when a number came.
        std::string k;
        long long value = 0;
        while (in >> k && k != "end" && in >> value) runs.emplace_back(std::stoll(k), value);
        ASSERT_FALSE(runs.empty());
        size_t wrong = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            // A run reaches up to the base before the next run's start; the final one is closed by
            // last + 1, so 9999.99 is included.
            const long long to = i + 1 < runs.size() ? runs[i + 1].first : last + 1;
            const double want = static_cast<double>(runs[i].second) / 100.0;
            for (long long b = runs[i].first; b < to; ++b) {
                double u = 0, d = 0;
                IF::getPriceLimit(u, d, wide, static_cast<double>(b) / 100.0);
                // The comparison is exact on purpose. Mismatches are all counted, but only the
                // first five of a block are printed.
                if ((up ? u : d) != want && ++wrong <= 5)
                    ADD_FAILURE() << mode << " " << limit << " base " << b / 100 << "." << b % 100
                                  << ": " << (up ? u : d) << ", want " << want;
            }
        }
        EXPECT_EQ(wrong, 0u) << mode << " " << limit;
    }
    // Two modes times two limits make four blocks. Without this check, empty oracle output would
    // skip the loop and pass.
    EXPECT_EQ(blocks, 4);
}

TEST(IFList, ConsoleAidStopsAtTheEndOfInput) {
    for (const char* input : {"20150105 20150106\n", "20150105 x 20150106", ""}) {
        std::istringstream in(input);
        // The console aid reads std::cin, so its buffer is swapped for the test text. It must be
        // put back before the string stream dies at the end of the iteration, or std::cin would
        // point to a destroyed buffer.
        std::streambuf* old = std::cin.rdbuf(in.rdbuf());
        IF::test(kHolidays, kSpecial);
        std::cin.rdbuf(old);
        std::cin.clear();
    }
    SUCCEED();
}
