// Futures calendars, list files and contract lists, with calendars checked
// against pandas' business-day calendar (tests/python/futures_oracle.py).
#include <gtest/gtest.h>

#include <sstream>

#include "testing/futuresoracle.h"
#include "tools/futurelist.h"

using feedra_testing::askFuturesOracle;
using feedra_testing::joinCodes;
using feedra_testing::testData;
using FL = tools::FutureList::FutureList;
typedef std::vector<std::string> Codes;

namespace {

const std::string kConfig = testData("futures.ini");
const std::string kHolidays = testData("holidays.txt");
const std::string kSpecial = testData("futures_extralist.txt");

std::vector<int> holidays() { return FL::loadHolidaysFromFile(kHolidays); }

Codes codes(const std::string& product, std::initializer_list<int> yymm) {
    Codes out;
    for (int v : yymm) {
        char buf[32];
        snprintf(buf, sizeof buf, "%s%04d", product.c_str(), v);
        out.push_back(buf);
    }
    return out;
}

}  // namespace

TEST(FutureList, HolidayAndSpecialListFiles) {
    std::vector<int> h = holidays();
    ASSERT_EQ(h.size(), 34u);
    EXPECT_EQ(h[0], 20150101);
    EXPECT_EQ(h[1], 20150102);
    EXPECT_EQ(h[2], 20150218);  // the blank and text lines are skipped
    EXPECT_EQ(h[17], 20160101);  // blanks around the date
    EXPECT_EQ(h[18], 20160208);  // everything after the first ':' ignored
    EXPECT_TRUE(FL::loadHolidaysFromFile(testData("missing.txt")).empty());

    std::map<int, Codes> s = FL::loadSpecialListFromFile("SF", "CU", kSpecial);
    std::map<int, Codes> expected{{20150103, {"CU1502", "CU1503", "", "CU1504"}},
                                  {20150105, {"CU1501"}}};
    EXPECT_EQ(s, expected);
    EXPECT_EQ(FL::loadSpecialListFromFile("SF", "AU", kSpecial),
              (std::map<int, Codes>{{20150108, {"AU1506"}}}));
    EXPECT_TRUE(FL::loadSpecialListFromFile("DF", "CU", kSpecial).empty());
    EXPECT_TRUE(FL::loadSpecialListFromFile("SF", "CU", testData("missing.txt")).empty());
}

TEST(FutureList, IsHolidayAgainstTheOracle) {
    const std::vector<int> listed{20160104, 20150929};
    std::vector<std::string> queries;
    std::vector<std::array<int, 3>> days;
    for (int y : {2015, 2016})
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d) days.push_back({y, m, d});  // 31 Feb and kin included
    for (const auto& d : days)
        queries.push_back("holiday " + std::to_string(d[0]) + " " + std::to_string(d[1]) + " " +
                          std::to_string(d[2]));
    std::vector<std::string> want = askFuturesOracle(listed, queries);
    for (size_t i = 0; i < days.size(); ++i)
        EXPECT_EQ(FL::isHoliday(days[i][0], days[i][1], days[i][2], listed), want[i] == "1")
            << queries[i];
    EXPECT_TRUE(FL::isHoliday(2016, 1, 2, {}));    // Saturday
    EXPECT_FALSE(FL::isHoliday(2016, 1, 4, {}));   // Monday, not listed
    EXPECT_TRUE(FL::isHoliday(2016, 2, 30, {}));   // no such day
    EXPECT_TRUE(FL::isHoliday(1399, 6, 2, {}));    // outside the calendar
    EXPECT_TRUE(FL::isHoliday(2016, 13, 1, {}));
    EXPECT_TRUE(FL::isHoliday(2016, 0, 1, {}));
}

TEST(FutureList, ContractMonthsFromTheConfiguration) {
    EXPECT_EQ(FL::getFutureMonth("DF", "m", kConfig), (std::vector<int>{1, 3, 5, 7, 8, 9, 11, 12, 10}));
    EXPECT_EQ(FL::getFutureMonth("DF", "a", kConfig), (std::vector<int>{1, 3, 5, 1}));  // 13, 0, x dropped
    EXPECT_EQ(FL::getFutureMonth("ZF", "CF", kConfig), (std::vector<int>{1, 3, 5, 7, 9, 11, 2}));
    EXPECT_TRUE(FL::getFutureMonth("SF", "AG", kConfig).empty());  // key of two fields
    EXPECT_TRUE(FL::getFutureMonth("SF", "AU", kConfig).empty());  // key of four fields
    EXPECT_TRUE(FL::getFutureMonth("sf", "CU", kConfig).empty());
    EXPECT_TRUE(FL::getFutureMonth("SF", "CU", testData("missing.ini")).empty());
}

TEST(FutureList, AccountDaysAgainstTheOracle) {
    const std::vector<int> hol = holidays();
    struct Rule {
        const char* market;
        const char* product;
        int dayRule;
        const char* oracle;  // "sf" or "nth <dir>"
    } rules[] = {
        {"SF", "CU", 15, "sf"}, {"SF", "CU", 1, "sf"},  {"SF", "CU", 28, "sf"},
        {"DF", "a", 1, "nth1"}, {"DF", "a", 10, "nth1"}, {"DF", "a", 0, "nth1"},
        {"DF", "a", 25, "nth1"},  // runs into the next month
        {"ZF", "SR", 10, "nth1"}, {"ZF", "TA", 1, "nth-1"}, {"ZF", "TA", 2, "nth-1"},
        {"ZF", "CF", 5, "nth-1"},
    };
    std::vector<std::string> queries;
    std::vector<int> got;
    for (const Rule& r : rules)
        for (int y : {2015, 2016})
            for (int m = 1; m <= 12; ++m) {
                const std::string ym = std::to_string(y) + " " + std::to_string(m) + " ";
                const std::string o = r.oracle;
                queries.push_back(o == "sf" ? "sf " + ym + std::to_string(r.dayRule)
                                            : "nth " + ym + std::to_string(r.dayRule) +
                                                  (o == "nth1" ? " 1" : " -1"));
                got.push_back(FL::getAccountday(y, m, r.dayRule, r.market, r.product, hol, kConfig));
            }
    std::vector<std::string> want = askFuturesOracle(hol, queries);
    for (size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(std::to_string(got[i]), want[i]) << queries[i];

    // By hand: the 15th of August 2015 is a Saturday; the 10th trading day of
    // a month that starts on a Monday (June 2015) is the 12th.
    EXPECT_EQ(FL::getAccountday(2015, 8, 15, "SF", "CU", {}, kConfig), 20150817);
    EXPECT_EQ(FL::getAccountday(2015, 8, 15, "SF", "CU", {20150817}, kConfig), 20150818);
    EXPECT_EQ(FL::getAccountday(2015, 6, 10, "DF", "a", {}, kConfig), 20150612);
    EXPECT_EQ(FL::getAccountday(2015, 6, 1, "DF", "a", {}, kConfig), 20150601);
    // A "special_month" day of the month overrides every rule.
    EXPECT_EQ(FL::getAccountday(2015, 6, 10, "DF", "m", hol, kConfig), 20150610);
    EXPECT_EQ(FL::getAccountday(2014, 11, 10, "DF", "m", hol, kConfig), 20141120);
    EXPECT_EQ(FL::getAccountday(2015, 7, 10, "DF", "m", hol, kConfig), 20150714);
    // Other markets: unchecked arithmetic.
    EXPECT_EQ(FL::getAccountday(2015, 7, 40, "IF", "IF", hol, kConfig), 20150740);
    EXPECT_EQ(FL::getAccountday(2015, 7, 40, "XX", "CU", hol, kConfig), 20150740);
    // Days that do not exist: 0, never an exception, never a hang.
    EXPECT_EQ(FL::getAccountday(2015, 6, 31, "SF", "CU", hol, kConfig), 0);
    EXPECT_EQ(FL::getAccountday(2015, 13, 1, "DF", "a", hol, kConfig), 0);
    EXPECT_EQ(FL::getAccountday(9999, 12, 40, "DF", "a", hol, kConfig), 0);
    EXPECT_EQ(FL::getAccountday(1400, 1, 40, "ZF", "TA", hol, kConfig), 0);
    EXPECT_EQ(FL::getAccountday(2015, 1, 2000000000, "DF", "a", {}, kConfig), 0);
}

TEST(FutureList, NamesAndCodes) {
    struct {
        std::string in, out;
    } traders[] = {{"SHFE", "SF"}, {"DCE", "DF"}, {"CZCE", "ZF"}, {"CFFEX", "IF"}, {"INE", "INE"},
                   {"shfe", "shfe"}, {"", ""}};
    for (const auto& c : traders) EXPECT_EQ(FL::getMarketNameByTraderName(c.in), c.out) << c.in;
    struct {
        std::string in, out;
    } options[] = {{"SFO", "SHFE"}, {"DFO", "DCE"}, {"ZFO", "CZCE"}, {"IFO", "CFFEX"},
                   {"INE", "INE"},  {"SF", "SF"}};
    for (const auto& c : options) EXPECT_EQ(FL::getTraderNameByOptionMarketName(c.in), c.out) << c.in;

    struct {
        std::string market, request, code;
    } requests[] = {{"SF", "cu1505", "CU1505"}, {"SF", "cuab05", "CUab05"}, {"DF", "m1505", "M1505"},
                    {"ZF", "SR505", "SR1505"},  {"IF", "IF1505", ""},       {"SF", "c", ""},
                    {"ZF", "S", ""},            {"DF", "", ""},             {"SF", "cu", "CU"}};
    for (const auto& c : requests)
        EXPECT_EQ(FL::getCodeByRequestCode(c.market, c.request), c.code) << c.market << c.request;

    struct {
        std::string market, code, request, name;
    } conv[] = {
        {"SF", "CU1505", "cu1505", "沪铜1505"},
        {"DF", "m1505", "m1505", "豆粕1505"},
        {"DF", "mx1505", "mx1505", "豆粕x1505"},  // one character names the product
        {"ZF", "SR1505", "SR505", "白糖1505"},
        {"SF", "AU1506", "", ""},                 // three items
        {"SF", "ZN1506", "", ""},                 // no such product
        {"IF", "IF1506", "", ""},
        {"ZF", "SR", "", "白糖"},                 // too short for the request rule
        {"DF", "", "", ""},
    };
    for (const auto& c : conv) {
        EXPECT_EQ(FL::getRequestCodeByCode(c.market, c.code, kConfig), c.request) << c.code;
        EXPECT_EQ(FL::getNameByCode(c.market, c.code, kConfig), c.name) << c.code;
    }
}

TEST(FutureList, NormalListsAgainstTheOracle) {
    const std::vector<int> odd{1, 3, 5, 7, 9, 11};
    const std::vector<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<int> df{1, 3, 5, 7, 8, 9, 11, 12};
    std::vector<std::string> queries;
    std::vector<std::string> got;
    for (const std::vector<int>* months : {&odd, &all, &df})
        for (const char* product : {"P", "A", "SR", "cu"})
            for (int m = 1; m <= 12; ++m) {
                std::string list;
                for (int v : *months) list += (list.empty() ? "" : ",") + std::to_string(v);
                queries.push_back("normal 2015 " + std::to_string(m) + " " + product + " " + list);
                got.push_back(joinCodes(FL::getNormalList(2015, m, product, *months)));
            }
    std::vector<std::string> want = askFuturesOracle({}, queries);
    for (size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(got[i], want[i]) << queries[i];

    EXPECT_EQ(FL::getNormalList(2015, 4, "P", odd), codes("P", {1505, 1507, 1509, 1511, 1601, 1603}));
    EXPECT_EQ(FL::getNormalList(2015, 4, "A", odd),
              codes("A", {1505, 1507, 1509, 1511, 1601, 1603, 1605, 1607, 1609}));
    EXPECT_EQ(FL::getNormalList(2005, 7, "P", {7}), Codes{"P0507"});
    EXPECT_EQ(FL::getNormalList(2012, 6, "WT", all).back(), "WT1212");
    EXPECT_EQ(FL::getNormalList(2012, 6, "WT", all).size(), 7u);
    EXPECT_EQ(FL::getNormalList(2012, 6, "PM", all), codes("PM", {1301, 1302, 1303, 1304, 1305}));
    EXPECT_EQ(FL::getNormalList(2012, 1, "ME", {1, 3, 5}), codes("ME", {1203, 1205}));
    EXPECT_EQ(FL::getNormalList(2012, 6, "QM", {1, 7, 12}), codes("QM", {1307, 1312}));
    EXPECT_EQ(FL::getNormalList(2012, 1, "WS", {1, 7}), codes("WS", {1201, 1207, 1301}));
    // Unordered months with many repeats: the cut never runs past the start.
    EXPECT_EQ(FL::getNormalList(2015, 6, "A", {12, 1, 1, 1, 1, 1, 1}), Codes{});
    EXPECT_EQ(FL::getNormalList(2015, 6, "P b", {7}), Codes{"P0b1507"});
}

TEST(FutureList, ListsOfADate) {
    const std::vector<int> hol = holidays();
    // DF m: 10th trading day; March 2015 starts on a Monday: the 13th.
    EXPECT_EQ(FL::genNormalFutureList(20150313, "DF", "m", hol, kConfig),
              codes("m", {1503, 1505, 1507, 1508, 1509, 1511, 1512, 1601}));
    EXPECT_EQ(FL::genNormalFutureList(20150316, "DF", "m", hol, kConfig),
              codes("m", {1505, 1507, 1508, 1509, 1511, 1512, 1601, 1603}));
    // February is no contract month of m: from March.
    EXPECT_EQ(FL::genNormalFutureList(20150226, "DF", "m", hol, kConfig)[0], "m1503");
    // December after the account day: the next year's first month.
    EXPECT_EQ(FL::genNormalFutureList(20151230, "DF", "m", hol, kConfig)[0], "m1601");
    // January: the previous month is December of the year before.
    EXPECT_EQ(FL::genNormalFutureList(20160105, "DF", "m", hol, kConfig)[0], "m1601");
    EXPECT_EQ(FL::genNormalFutureList(20150105, "SF", "CU", hol, kConfig)[0], "CU1501");
    EXPECT_EQ(FL::genNormalFutureList(20150116, "SF", "CU", hol, kConfig)[0], "CU1502");
    // A month list of one element, or none: nothing.
    EXPECT_TRUE(FL::genNormalFutureList(20150105, "SF", "AG", hol, kConfig).empty());
    // An account day that does not exist (day 31 of a 30-day month): nothing.
    EXPECT_TRUE(FL::genNormalFutureList(20150415, "SF", "RU", hol, kConfig).empty());
    EXPECT_TRUE(FL::genNormalFutureList(20150505, "SF", "RU", hol, kConfig).empty());
    // A list that needs no account day is still made.
    EXPECT_EQ(FL::genNormalFutureList(20150805, "SF", "RU", hol, kConfig),
              codes("RU", {1509, 1511, 1604, 1606}));

    // FU: no month of the Spring Festival; never the date's own month.
    EXPECT_EQ(FL::genSFFUFutureList(20151116, "SF", "FU", hol, kConfig),
              codes("FU", {1512, 1601, 1603, 1604, 1605, 1606, 1607, 1608, 1609, 1610, 1611}));
    EXPECT_EQ(FL::genSFFUFutureList(20150105, "SF", "FU", hol, kConfig).size(), 11u);
    EXPECT_TRUE(FL::genSFFUFutureList(20160105, "SF", "FU", hol, kConfig).empty());  // no 2017
    EXPECT_EQ(FL::genFutureList(20151116, "SF", "FU", hol, kConfig).size(), 11u);

    // Holidays and special lists.
    EXPECT_TRUE(FL::genFutureList(20150103, "SF", "CU", hol, kConfig).empty());  // Saturday
    EXPECT_TRUE(FL::genFutureList(20150102, "SF", "CU", hol, kConfig).empty());  // listed
    EXPECT_TRUE(FL::genFutureList(20150230, "SF", "CU", hol, kConfig).empty());  // no such day
    EXPECT_EQ(FL::genFutureList(20150103, "SF", "CU", kHolidays, kSpecial, kConfig),
              (Codes{"CU1502", "CU1503", "", "CU1504"}));
    EXPECT_EQ(FL::genFutureList(20150105, "SF", "CU", kHolidays, kSpecial, kConfig), Codes{"CU1501"});
    EXPECT_EQ(FL::genFutureList(20150106, "SF", "CU", kHolidays, kSpecial, kConfig),
              FL::genFutureList(20150106, "SF", "CU", hol, kConfig));
    EXPECT_TRUE(FL::genFutureList(20150102, "SF", "CU", kHolidays, kSpecial, kConfig).empty());

    // Every product of a market, in configuration order.
    EXPECT_TRUE(FL::getAllFutureListByMarket(20150106, "IF", kHolidays, kSpecial, kConfig).empty());
    std::vector<Codes> df = FL::getAllFutureListByMarket(20150106, "DF", kHolidays, kSpecial, kConfig);
    ASSERT_EQ(df.size(), 2u);
    EXPECT_EQ(df[0], FL::genFutureList(20150106, "DF", "m", hol, kConfig));
    EXPECT_EQ(df[1], FL::genFutureList(20150106, "DF", "a", hol, kConfig));
    EXPECT_EQ(df[1][0], "a1503");  // past January's first trading day
    std::vector<Codes> sf = FL::getAllFutureListByMarket(20150103, "SF", kHolidays, kSpecial, kConfig);
    ASSERT_EQ(sf.size(), 3u);  // CU, FU, AU
    EXPECT_EQ(sf[0].size(), 4u);
    EXPECT_TRUE(sf[1].empty());  // Saturday
    EXPECT_TRUE(sf[2].empty());
}
