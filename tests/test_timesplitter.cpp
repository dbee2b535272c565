// History splitter: tables against a Python datetime oracle, the worked
// example by hand, edge dates, failure, and init racing lookups.
#include "feedra/timesplitter.h"

#include <atomic>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/oracle.h"
#include "utils/timeutil.h"

namespace {

using feedra::SplitterItem;
using feedra::TimeSplitter;
using feedra::TSMetaInfo;

typedef std::vector<std::pair<int64, int64>> Chunks;

const int64 kPeriods[] = {1000, 60000, 300000, 86400000};
const int64 kOpen = 2147483647;

// A private splitter (the constructor is protected) so that each test starts
// from an empty map, and the table builders within reach.
struct Splitter : TimeSplitter {
    using TimeSplitter::split_1_day;
    using TimeSplitter::split_1_minitue;
    using TimeSplitter::split_1_second;
    using TimeSplitter::split_5_minitue;
};

TSMetaInfo key(int64 period) { return TSMetaInfo("SH", "600000", 3001, period); }

Chunks chunksOf(const boost::shared_ptr<SplitterItem>& item) {
    Chunks c;
    if (!item) return c;
    EXPECT_EQ(item->starts.size(), item->ends.size());
    for (size_t i = 0; i < item->starts.size() && i < item->ends.size(); ++i)
        c.emplace_back(item->starts[i], item->ends[i]);
    return c;
}

int64 sec(int ymd) { return utils::d8_datetimeToSecond(ymd, 0); }

// date -> period -> chunks, from the oracle.
std::map<std::string, std::map<int64, Chunks>> oracleTables(const std::vector<std::string>& dates) {
    auto r = feedra_testing::runOracle("splitter_oracle.py", dates);
    EXPECT_EQ(r.status, 0) << "Python oracle missing";
    std::map<std::string, std::map<int64, Chunks>> tables;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string date, chunk;
        int64 period = 0;
        in >> date >> period;
        Chunks& c = tables[date][period];
        while (in >> chunk) {
            const size_t comma = chunk.find(',');
            c.emplace_back(std::stoll(chunk.substr(0, comma)), std::stoll(chunk.substr(comma + 1)));
        }
    }
    EXPECT_EQ(tables.size(), dates.size());
    return tables;
}

TEST(TimeSplitter, TablesMatchPythonDatetime) {
    // A Saturday, a Monday, a Sunday, first and last days of months and
    // years, leap days, and the first dates with a three-year chunk.
    const std::vector<std::string> dates = {"20240615", "20240610", "20240616", "20240601",
                                            "20240229", "20000301", "20231231", "19991231",
                                            "19930102", "19930101", "19960101", "19960102",
                                            "20380118", "19900101", "18991231"};
    auto expected = oracleTables(dates);
    Splitter s;
    for (const auto& date : dates) {
        ASSERT_EQ(s.init(date), 0) << date;
        for (int64 period : kPeriods) {
            EXPECT_EQ(chunksOf(s.getSplitted(key(period))), expected[date][period])
                << date << " period " << period;
        }
    }
}

TEST(TimeSplitter, WorkedExampleBySaturdayInJune) {
    Splitter s;
    ASSERT_EQ(s.init("20240615"), 0);
    const int64 T = sec(20240615);

    Chunks second = chunksOf(s.getSplitted(key(1000)));
    ASSERT_EQ(second.size(), 11u);
    EXPECT_EQ(second.front().first, sec(20240427));
    EXPECT_EQ(second[6], std::make_pair(sec(20240608), T));
    EXPECT_EQ(second[7], std::make_pair(T, T + 37800));            // 00:00-10:30
    EXPECT_EQ(second[8], std::make_pair(T + 37800, T + 43200));    // 10:30-12:00
    EXPECT_EQ(second[9], std::make_pair(T + 43200, T + 50400));    // 12:00-14:00
    EXPECT_EQ(second[10], std::make_pair(T + 50400, kOpen));       // 14:00-open

    Chunks minute = chunksOf(s.getSplitted(key(60000)));
    ASSERT_EQ(minute.size(), 11u);  // five weeks, then 06-10 to 06-15
    EXPECT_EQ(minute[0], std::make_pair(sec(20240506), sec(20240513)));
    EXPECT_EQ(minute[4], std::make_pair(sec(20240603), sec(20240610)));
    EXPECT_EQ(minute[5], std::make_pair(sec(20240610), sec(20240611)));
    EXPECT_EQ(minute[10], std::make_pair(T, kOpen));

    Chunks five = chunksOf(s.getSplitted(key(300000)));
    ASSERT_EQ(five.size(), 8u);
    EXPECT_EQ(five[0], std::make_pair(sec(20240101), sec(20240201)));
    EXPECT_EQ(five[1], std::make_pair(sec(20240201), sec(20240301)));  // leap February
    EXPECT_EQ(five[4], std::make_pair(sec(20240501), sec(20240601)));
    EXPECT_EQ(five[5], std::make_pair(sec(20240601), sec(20240608)));
    EXPECT_EQ(five[6], std::make_pair(sec(20240608), T));
    EXPECT_EQ(five[7], std::make_pair(T, kOpen));

    Chunks day = chunksOf(s.getSplitted(key(86400000)));
    ASSERT_EQ(day.size(), 11u + 6u);  // 1990..2023 by three years, six quarters
    EXPECT_EQ(day[0], std::make_pair(sec(19900101), sec(19930101)));
    EXPECT_EQ(day[10], std::make_pair(sec(20200101), sec(20230101)));
    EXPECT_EQ(day[11], std::make_pair(sec(20230101), sec(20230401)));
    EXPECT_EQ(day[16], std::make_pair(sec(20240401), kOpen));
}

// Every table: no gaps, each chunk non-empty, the last end open.
void expectWellFormed(const Chunks& c, const std::string& what) {
    ASSERT_FALSE(c.empty()) << what;
    for (size_t i = 0; i < c.size(); ++i) {
        EXPECT_LT(c[i].first, c[i].second) << what << " chunk " << i;
        if (i > 0) {
            EXPECT_EQ(c[i].first, c[i - 1].second) << what << " chunk " << i;
        }
    }
    EXPECT_EQ(c.back().second, kOpen) << what;
}

TEST(TimeSplitter, EdgeDates) {
    Splitter s;
    // A Monday: the daily chunks start at T and there is one.
    ASSERT_EQ(s.init("20240610"), 0);
    Chunks minute = chunksOf(s.getSplitted(key(60000)));
    ASSERT_EQ(minute.size(), 6u);
    EXPECT_EQ(minute[5], std::make_pair(sec(20240610), kOpen));
    EXPECT_EQ(minute[4].second, sec(20240610));

    // The first day of a month: five months and one weekly chunk at T.
    ASSERT_EQ(s.init("20240601"), 0);
    Chunks five = chunksOf(s.getSplitted(key(300000)));
    ASSERT_EQ(five.size(), 6u);
    EXPECT_EQ(five[0].first, sec(20240101));
    EXPECT_EQ(five[5], std::make_pair(sec(20240601), kOpen));

    // 1993-01-01: no three-year chunk fits, the day table is empty (and not
    // opened); 1993-01-02: one, then a quarter from 1993-01-01.
    ASSERT_EQ(s.init("19930101"), 0);
    auto empty = s.getSplitted(key(86400000));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->starts.empty());
    EXPECT_TRUE(empty->ends.empty());
    ASSERT_EQ(s.init("19930102"), 0);
    EXPECT_EQ(chunksOf(s.getSplitted(key(86400000))),
              (Chunks{{sec(19900101), sec(19930101)}, {sec(19930101), kOpen}}));

    for (const char* date : {"20240615", "20240616", "20000229", "19930102"}) {
        ASSERT_EQ(s.init(date), 0);
        for (int64 period : kPeriods)
            expectWellFormed(chunksOf(s.getSplitted(key(period))), std::string(date) + " " +
                                                                        std::to_string(period));
    }
}

TEST(TimeSplitter, UnknownPeriodsAndNoInitGiveEmpty) {
    Splitter s;
    for (int64 period : kPeriods) EXPECT_FALSE(s.getSplitted(key(period))) << period;
    ASSERT_EQ(s.init("20240615"), 0);
    for (int64 period : {0LL, 120000LL, 3600000LL, -1000LL, 999LL})
        EXPECT_FALSE(s.getSplitted(key(period))) << period;
}

TEST(TimeSplitter, BuildersLeaveTheLastEndClosed) {
    Splitter s;
    const boost::gregorian::date T(2024, 6, 15);
    EXPECT_EQ(s.split_1_second(T)->ends.back(), sec(20240615) + 86400);
    EXPECT_EQ(s.split_1_minitue(T)->ends.back(), sec(20240616));
    EXPECT_EQ(s.split_5_minitue(T)->ends.back(), sec(20240622));
    EXPECT_EQ(s.split_1_day(T)->ends.back(), sec(20240701));
}

TEST(TimeSplitter, UnreadableDateLeavesNoTable) {
    Splitter s;
    // Eight digits the date library refuses, or whose chunks leave its years
    // 1400..9999: -1 and an empty map, whatever was there before.
    for (const char* bad : {"20241301", "20240230", "99991231", "14000110"}) {
        ASSERT_EQ(s.init("20240615"), 0);
        EXPECT_EQ(s.init(bad), -1) << bad;
        for (int64 period : kPeriods) EXPECT_FALSE(s.getSplitted(key(period))) << bad;
    }
    // The lock was released: a later init works.
    EXPECT_EQ(s.init("20240615"), 0);
    EXPECT_TRUE(s.getSplitted(key(1000)));
}

// Anything but eight digits is no date: the date library would read
// "2024061" as 2024-06-01 and "202406150" as 2024-06-15. -1, and the tables
// of the last good date stay.
TEST(TimeSplitter, NotEightDigitsLeavesTheTablesUnchanged) {
    Splitter s;
    ASSERT_EQ(s.init("20240615"), 0);
    std::map<int64, Chunks> before;
    for (int64 period : kPeriods) before[period] = chunksOf(s.getSplitted(key(period)));
    for (const char* bad : {"2024061", "202406150", "20240601 ", " 20240601", "2024-6-1",
                            "+2024061", "", "abcdefgh", "2024O615"}) {
        EXPECT_EQ(s.init(bad), -1) << bad;
        for (int64 period : kPeriods)
            EXPECT_EQ(chunksOf(s.getSplitted(key(period))), before[period]) << bad;
    }
}

TEST(TimeSplitter, HandedOutTableSurvivesLaterInit) {
    Splitter s;
    ASSERT_EQ(s.init("20240615"), 0);
    auto held = s.getSplitted(key(60000));
    const Chunks before = chunksOf(held);
    ASSERT_EQ(s.init("20200102"), 0);
    EXPECT_EQ(chunksOf(held), before);
    EXPECT_NE(chunksOf(s.getSplitted(key(60000))), before);
    ASSERT_EQ(s.init("bad"), -1);
    EXPECT_EQ(chunksOf(held), before);
}

TEST(TimeSplitter, SingletonIsOneObject) {
    std::vector<TimeSplitter*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = TimeSplitter::instance(); });
    for (auto& t : threads) t.join();
    ASSERT_NE(seen[0], nullptr);
    for (TimeSplitter* p : seen) EXPECT_EQ(p, seen[0]);
    ASSERT_EQ(TimeSplitter::instance()->init("20240615"), 0);
    EXPECT_TRUE(TimeSplitter::instance()->getSplitted(key(86400000)));
}

// Writers re-init with alternating dates while readers look the tables up;
// every table a reader gets must be one whole table of one of the dates.
TEST(TimeSplitter, InitRacesLookups) {
    const std::vector<std::string> dates = {"20240615", "20240610", "19930102"};
    std::map<int64, std::set<Chunks>> valid;
    {
        Splitter ref;
        for (const auto& d : dates) {
            ASSERT_EQ(ref.init(d), 0);
            for (int64 period : kPeriods) valid[period].insert(chunksOf(ref.getSplitted(key(period))));
        }
    }
    TimeSplitter* s = TimeSplitter::instance();
    ASSERT_EQ(s->init(dates[0]), 0);
    std::atomic<bool> stop(false);
    std::atomic<int> bad(0), reads(0);
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < 200; ++i) s->init(dates[(i + w) % dates.size()]);
        });
    }
    for (int r = 0; r < 4; ++r) {
        threads.emplace_back([&] {
            // At least one round each, however the threads are scheduled.
            do {
                for (int64 period : kPeriods) {
                    auto item = s->getSplitted(key(period));
                    // Between a clear and the insert no reader may look in:
                    // every lookup finds a table.
                    if (!item || !valid.at(period).count(chunksOf(item))) ++bad;
                    ++reads;
                }
            } while (!stop.load());
        });
    }
    threads[0].join();
    threads[1].join();
    stop = true;
    for (size_t i = 2; i < threads.size(); ++i) threads[i].join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(reads.load(), 0);
}

}  // namespace
