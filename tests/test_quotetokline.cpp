// One-minute bars from snapshots, worked by hand along a stock day
// (09:30-11:30, 13:00-15:00 at UTC+8), the section helpers, and moving
// sections onto another day against a Python datetime oracle.
#include "feedra/quotetokline.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/oracle.h"
#include "testing/xorshift.h"
#include "utils/timeutil.h"

namespace {

using namespace feedra;

const int kDate = 20240108;  // a Monday
const int64 kMin = 60000;

// The instant of HHMMSS on the test day, plus `ms`.
int64 at(int hhmmss, int64 ms = 0) { return utils::timeToMilliseconds(kDate, hhmmss) + ms; }

TradingSections stockDay() { return {{at(93000), at(113000)}, {at(130000), at(150000)}}; }

std::shared_ptr<FeedraAllData> snap(int64 t, double price, int64 volume, double amount,
                                    double lastClose = 9.8) {
    auto s = std::make_shared<FeedraAllData>();
    s->time = t;
    s->lastPrice = price;
    s->volume = volume;
    s->amount = amount;
    s->lastClose = lastClose;
    s->openInterest = 7;
    for (int i = 0; i < 5; ++i) {
        s->bidPrices[i] = price - 0.01 * (i + 1);
        s->askPrices[i] = price + 0.01 * (i + 1);
    }
    return s;
}

struct Bar {
    int64 time;
    double open, high, low, close;
    int64 volume;
    double amount;
};

void expectBar(const std::shared_ptr<FeedraBase>& record, const Bar& want, const std::string& what) {
    auto b = std::dynamic_pointer_cast<KLineData>(record);
    ASSERT_TRUE(b) << what;
    EXPECT_EQ(b->time, want.time) << what;
    EXPECT_DOUBLE_EQ(b->openPrice, want.open) << what;
    EXPECT_DOUBLE_EQ(b->highPrice, want.high) << what;
    EXPECT_DOUBLE_EQ(b->lowPrice, want.low) << what;
    EXPECT_DOUBLE_EQ(b->closePrice, want.close) << what;
    EXPECT_EQ(b->volume, want.volume) << what;
    EXPECT_DOUBLE_EQ(b->amount, want.amount) << what;
}

// The caller-held state of one instrument's day.
struct Day {
    TSMRequest request;
    std::shared_ptr<KLineData> current = std::make_shared<KLineData>();
    std::shared_ptr<FeedraAllData> last = std::make_shared<FeedraAllData>();
    TradingSections sections = stockDay();

    FeedraBaseList run(const FeedraBaseList& batch, PriceType type = PriceType::LastPrice) {
        FeedraBaseList out;
        quoteToKLine(request, batch, out, current, last, sections, type);
        return out;
    }
};

TEST(QuoteToKLine, StockDayInTwoBatches) {
    Day day;
    // Before the open, then the first minutes; 09:31 has no snapshot.
    FeedraBaseList out = day.run({snap(at(91500), 10.0, 100, 1000), snap(at(92500), 10.1, 300, 3030),
                                  snap(at(93010), 10.2, 500, 5070), snap(at(93050), 9.9, 600, 6060),
                                  snap(at(93205), 10.3, 800, 8120)});
    ASSERT_EQ(out.size(), 4u);
    expectBar(out[0], {at(93000), 10.0, 10.1, 10.0, 10.1, 300, 3030}, "09:30 holds all before it");
    expectBar(out[1], {at(93100), 10.1, 10.2, 9.9, 9.9, 300, 3030}, "09:31");
    expectBar(out[2], {at(93200), 9.9, 9.9, 9.9, 9.9, 0, 0}, "09:32 flat");
    expectBar(out[3], {at(93300), 9.9, 10.3, 9.9, 10.3, 200, 2060}, "09:33");
    EXPECT_GE(out.capacity(), 600u);
    // The state: the bar being built and the last snapshot taken.
    EXPECT_EQ(day.current->time, at(93300));
    EXPECT_DOUBLE_EQ(day.current->closePrice, 10.3);
    EXPECT_EQ(day.current->volume, 200);
    EXPECT_EQ(day.current->openInterest, 7);
    EXPECT_EQ(day.last->time, at(93205));
    EXPECT_EQ(day.last->volume, 800);
    EXPECT_DOUBLE_EQ(day.last->amount, 8120);
    EXPECT_DOUBLE_EQ(day.last->lastPrice, 10.3);
    EXPECT_DOUBLE_EQ(day.last->lastClose, 9.8);

    // The next batch starts with a fresh record of the open 09:33 bar, fills
    // the quiet minutes flat, skips the unchanged lunch-break snapshot, and
    // stamps the first afternoon bar 13:01.
    out = day.run({snap(at(93330), 10.4, 900, 9160), snap(at(112959), 10.5, 1000, 10210),
                   snap(at(120000), 10.5, 1000, 10210), snap(at(130030), 10.6, 1100, 11270)});
    ASSERT_EQ(out.size(), 1u + 117u + 1u);
    expectBar(out[0], {at(93300), 9.9, 10.3, 9.9, 10.3, 200, 2060}, "09:33 again");
    expectBar(out[1], {at(93400), 10.3, 10.4, 10.3, 10.4, 100, 1040}, "09:34");
    expectBar(out[2], {at(93500), 10.4, 10.4, 10.4, 10.4, 0, 0}, "09:35 flat");
    expectBar(out[117], {at(113000), 10.4, 10.5, 10.4, 10.5, 100, 1050}, "11:30");
    expectBar(out[118], {at(130100), 10.5, 10.6, 10.5, 10.6, 100, 1060}, "13:01");
    for (size_t i = 1; i < out.size(); ++i) EXPECT_LT(out[i - 1]->time, out[i]->time) << i;
}

TEST(QuoteToKLine, NothingWithoutSectionsSnapshotsOrState) {
    Day day;
    day.current->time = at(100000);
    day.last->time = at(95959);
    FeedraBaseList out;
    quoteToKLine(day.request, {snap(at(100010), 10, 1, 1)}, out, day.current, day.last,
                 TradingSections(), PriceType::LastPrice);
    EXPECT_TRUE(out.empty());
    quoteToKLine(day.request, FeedraBaseList(), out, day.current, day.last, day.sections,
                 PriceType::LastPrice);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(day.current->time, at(100000));
    EXPECT_EQ(day.last->time, at(95959));
    std::shared_ptr<KLineData> none;
    quoteToKLine(day.request, {snap(at(100010), 10, 1, 1)}, out, none, day.last, day.sections,
                 PriceType::LastPrice);
    EXPECT_TRUE(out.empty());
}

TEST(QuoteToKLine, SkippedSnapshots) {
    // A lone lunch-break snapshot without new volume opens no bar.
    Day day;
    day.run({snap(at(112950), 10.0, 500, 5000)});
    const int64 bar = day.current->time;
    FeedraBaseList out = day.run({snap(at(120000), 10.2, 500, 5000)});
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(day.current->time, bar);
    EXPECT_EQ(day.last->time, at(112950));

    // Records of another kind and snapshots older than the last one taken
    // change nothing.
    Day a, b;
    auto stray = std::make_shared<KLineData>();
    stray->time = at(93005);
    FeedraBaseList plain = a.run({snap(at(93001), 10.0, 100, 1000), snap(at(93020), 10.1, 200, 2010)});
    FeedraBaseList mixed = b.run({stray, snap(at(93001), 10.0, 100, 1000), stray,
                                  snap(at(93000), 55.0, 150, 1500), snap(at(93020), 10.1, 200, 2010), stray});
    ASSERT_EQ(plain.size(), mixed.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        auto p = std::dynamic_pointer_cast<KLineData>(plain[i]);
        expectBar(mixed[i], {p->time, p->openPrice, p->highPrice, p->lowPrice, p->closePrice, p->volume, p->amount},
                  "bar " + std::to_string(i));
    }
}

// The closing bar keeps every print of the close: the snapshot stamped at
// 15:00:00.000, and the late ones with new volume, in whichever batch they
// arrive, also when the last minutes had no snapshot.
TEST(QuoteToKLine, TheClose) {
    // The day so far: one snapshot at 14:58:05, so the 14:59 bar is current
    // (9.9, volume 1000).
    auto fromTheLastMinutes = [](Day& day) { day.run({snap(at(145805), 9.9, 1000, 10000)}); };
    // 15:00:00.000 with new volume (a closing-auction print).
    {
        Day day;
        fromTheLastMinutes(day);
        FeedraBaseList out =
            day.run({snap(at(145930), 10.2, 1100, 11000), snap(at(150000), 10.5, 1300, 13100)});
        ASSERT_EQ(out.size(), 2u);
        expectBar(out[1], {at(150000), 9.9, 10.5, 9.9, 10.5, 300, 3100}, "15:00 with the 15:00:00 print");
        EXPECT_EQ(day.last->time, at(150000));
    }
    // 15:00:30 with new volume, in the batch of the 15:00 bar and in a later
    // one: both go into the 15:00 bar; the later batch appends a fresh 15:00.
    Day day;
    fromTheLastMinutes(day);
    FeedraBaseList out =
        day.run({snap(at(145930), 10.0, 1100, 11000), snap(at(150030), 10.2, 1300, 13050)});
    ASSERT_EQ(out.size(), 2u);
    expectBar(out[1], {at(150000), 9.9, 10.2, 9.9, 10.2, 300, 3050}, "15:00 with the late snapshot");
    EXPECT_EQ(day.current->time, at(150000));
    out = day.run({snap(at(150100), 10.3, 1400, 14080)});
    ASSERT_EQ(out.size(), 1u);
    expectBar(out[0], {at(150000), 9.9, 10.3, 9.9, 10.3, 400, 4080}, "15:00 in a later batch");
    EXPECT_EQ(day.current->time, at(150000));
    EXPECT_EQ(day.last->time, at(150100));
    // Later batches without new volume append nothing.
    out = day.run({snap(at(150200), 10.4, 1400, 14080), snap(at(153000), 10.4, 1400, 14080)});
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(day.current->volume, 400);

    // No snapshot in the last minute: the 15:00 bar is still made, flat up
    // to the late print, which it then holds.
    Day gap;
    fromTheLastMinutes(gap);
    out = gap.run({snap(at(145830), 10.0, 1100, 11000), snap(at(150030), 10.2, 1300, 13050)});
    ASSERT_EQ(out.size(), 2u);
    expectBar(out[0], {at(145900), 9.9, 10.0, 9.9, 10.0, 1100, 11000}, "14:59");
    expectBar(out[1], {at(150000), 10.0, 10.2, 10.0, 10.2, 200, 2050}, "15:00 from the late print");
    // The same late print alone in a later batch.
    Day split;
    fromTheLastMinutes(split);
    split.run({snap(at(145830), 10.0, 1100, 11000)});
    out = split.run({snap(at(150030), 10.2, 1300, 13050)});
    ASSERT_EQ(out.size(), 2u);
    expectBar(out[1], {at(150000), 10.0, 10.2, 10.0, 10.2, 200, 2050}, "15:00 in a later batch");

    // A snapshot at the morning's close belongs to the 11:30 bar.
    Day noon;
    noon.run({snap(at(112805), 10.0, 500, 5000)});
    out = noon.run({snap(at(112930), 10.0, 600, 6000), snap(at(113000), 10.1, 700, 7070),
                    snap(at(130010), 10.2, 800, 8090)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1]->time, at(113000));
    EXPECT_EQ(std::dynamic_pointer_cast<KLineData>(out[1])->volume, 200);
    EXPECT_EQ(std::dynamic_pointer_cast<KLineData>(out[2])->volume, 100);

    // Without new volume a late snapshot is skipped.
    Day quiet;
    quiet.run({snap(at(145905), 9.9, 1000, 10000)});
    out = quiet.run({snap(at(150100), 10.3, 1000, 14080)});
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(quiet.current->time, at(150000));
    EXPECT_EQ(quiet.last->time, at(145905));
}

// A day of snapshots of every kind (before the open, quiet minutes, prints at
// a section's close, in the breaks, a silent last minute, late prints with and
// without new volume) against a plain model of the market's rules, whole and
// split into batches at every point and at random: the bars (the last record
// of each time) are the same, and their volumes add up to the day's last
// cumulative volume.
TEST(QuoteToKLine, AnySplitIntoBatchesGivesTheModelsBars) {
    const std::vector<TradingSections> layouts = {
        stockDay(),
        {{at(90000), at(101500)}, {at(103000), at(113000)}, {at(133000), at(150000)}}};
    feedra_testing::XorShift64 random(0x9E3779B97F4A7C15ULL);
    auto next = [&random](long long n) { return static_cast<int64>(random.below(n)); };
    for (int dayNo = 0; dayNo < 12; ++dayNo) {
        const TradingSections& sections = layouts[dayNo % layouts.size()];
        SCOPED_TRACE("day " + std::to_string(dayNo));
        // Snapshot times, ascending (a few repeated).
        std::vector<int64> times = {sections.front().first - 600000, sections.front().first - 5000};
        for (size_t i = 0; i < sections.size(); ++i) {
            const int64 open = sections[i].first, close = sections[i].second;
            const bool silentEnd = next(3) == 0;  // nothing in the section's last minutes
            for (int64 t = open; t < close - (silentEnd ? 2 * kMin : 0); t += 1 + next(40000)) {
                if (next(25) == 0) t += 3 * kMin;  // quiet minutes
                if (t < close) times.push_back(t);
                if (next(30) == 0) times.push_back(t);
            }
            if (next(2) == 0) times.push_back(close);  // a print at the close
            if (i + 1 < sections.size() && next(2) == 0) times.push_back(close + 1 + next(600000));
        }
        const int64 C = sections.back().second;
        for (int k = 0, late = static_cast<int>(next(4)); k < late; ++k)
            times.push_back(std::max(times.back(), C) + 1 + next(300000));
        std::sort(times.begin(), times.end());

        FeedraBaseList snaps;
        int64 volume = 0;
        long long cents = 1000;
        std::ostringstream in;
        in << "sections";
        for (const auto& s : sections) in << " " << s.first << "-" << s.second;
        in << "\n";
        for (int64 t : times) {
            if (next(4) != 0) volume += 1 + next(500);  // some snapshots bring no volume
            cents = std::max(100LL, cents + static_cast<long long>(next(21)) - 10);
            const double price = static_cast<double>(cents) / 100.0;
            const double amount = static_cast<double>(volume * 10);
            snaps.push_back(snap(t, price, volume, amount));
            in << t << " " << price << " " << volume << " " << amount << "\n";
        }
        auto r = feedra_testing::runOracle("minute_bar_model.py", {}, in.str());
        ASSERT_EQ(r.status, 0) << "Python oracle missing or failed";
        std::vector<Bar> want;
        std::istringstream model(r.output);
        for (Bar b; model >> b.time >> b.open >> b.high >> b.low >> b.close >> b.volume >> b.amount;)
            want.push_back(b);
        ASSERT_FALSE(want.empty());

        // The bars of a run in batches cut at the given points.
        auto runIn = [&](const std::vector<size_t>& cuts) {
            Day day;
            day.sections = sections;
            std::map<int64, std::shared_ptr<FeedraBase>> bars;
            size_t from = 0;
            for (size_t k = 0; k <= cuts.size(); ++k) {
                const size_t to = k < cuts.size() ? cuts[k] : snaps.size();
                for (const auto& b : day.run(FeedraBaseList(snaps.begin() + from, snaps.begin() + to)))
                    bars[b->time] = b;
                from = to;
            }
            return bars;
        };
        auto same = [&](const std::map<int64, std::shared_ptr<FeedraBase>>& got, const std::string& what) {
            ASSERT_EQ(got.size(), want.size()) << what;
            int64 sum = 0;
            size_t i = 0;
            for (const auto& b : got) {
                expectBar(b.second, want[i++], what + " bar " + std::to_string(b.first));
                sum += std::dynamic_pointer_cast<KLineData>(b.second)->volume;
            }
            EXPECT_EQ(sum, volume) << what;
        };
        same(runIn({}), "one batch");
        for (size_t cut = 1; cut < snaps.size(); ++cut) same(runIn({cut}), "cut at " + std::to_string(cut));
        for (int k = 0; k < 20; ++k) {
            std::vector<size_t> cuts;
            for (size_t c = 1; c < snaps.size(); ++c)
                if (next(8) == 0) cuts.push_back(c);
            same(runIn(cuts), "random cuts " + std::to_string(k));
        }
    }
}

TEST(QuoteToKLine, BatchReachingBackBeforeASectionsClosingBar) {
    // The current bar is the morning's closing bar (11:30) but the batch
    // starts more than a minute earlier: the bar restarts at the snapshot's
    // minute end; a snapshot within the closing minute keeps 11:30.
    struct Case {
        int64 snapshot;
        int64 barTime;
    };
    for (const Case& c : {Case{at(112810), at(112900)}, Case{at(112930), at(113000)}}) {
        Day day;
        day.current->time = at(113000);
        day.current->closePrice = 10.0;
        FeedraBaseList out = day.run({snap(c.snapshot, 10.2, 100, 1020)});
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0]->time, c.barTime);
        EXPECT_EQ(std::dynamic_pointer_cast<KLineData>(out[0])->volume, 100);
    }
}

TEST(QuoteToKLine, PriceChoice) {
    FeedraAllData s = *snap(at(93000), 10.0, 1, 1);
    FeedraDepthData d;
    d.lastPrice = 10.0;
    for (int i = 0; i < 10; ++i) {
        d.bidPrices[i] = 9.0 - i;
        d.askPrices[i] = 11.0 + i;
    }
    struct Case {
        int type;
        double all, depth;
    };
    for (const Case& c : {Case{0, 10.0, 10.0}, Case{1, 9.99, 9.0}, Case{5, 9.95, 5.0},
                          Case{6, 10.01, 11.0}, Case{7, 10.02, 12.0}, Case{10, 10.05, 15.0},
                          Case{11, 10.0, 10.0}, Case{-1, 10.0, 10.0}, Case{1000, 10.0, 10.0}}) {
        EXPECT_DOUBLE_EQ(selectQuotePrice(s, static_cast<PriceType>(c.type)), c.all) << c.type;
        EXPECT_DOUBLE_EQ(selectQuotePrice(d, static_cast<PriceType>(c.type)), c.depth) << c.type;
    }
    // Bars of the second ask level.
    Day day;
    FeedraBaseList out = day.run({snap(at(92000), 10.0, 100, 1000), snap(at(92500), 10.5, 200, 2050)},
                                 PriceType::AskPrice2);
    ASSERT_EQ(out.size(), 1u);
    expectBar(out[0], {at(93000), 10.02, 10.52, 10.02, 10.52, 200, 2050}, "ask 2");
    EXPECT_DOUBLE_EQ(day.last->lastPrice, 10.52);
}

TEST(QuoteToKLine, EmptyBookSideStandsForLastClose) {
    // A bid of 0 (no bid): the bar takes the snapshot's lastClose for its
    // close, and its low stays a real price instead of dropping to 0.
    Day day;
    auto noBid = snap(at(93010), 10.0, 200, 2000, 9.7);
    noBid->bidPrices[0] = 0;
    FeedraBaseList out =
        day.run({snap(at(92000), 10.0, 100, 1000), snap(at(93005), 10.0, 150, 1500), noBid},
                PriceType::BidPrice1);
    ASSERT_EQ(out.size(), 2u);
    expectBar(out[0], {at(93000), 9.99, 9.99, 9.99, 9.99, 100, 1000}, "09:30");
    expectBar(out[1], {at(93100), 9.99, 9.99, 9.7, 9.7, 100, 1000}, "09:31 with an empty bid");
    EXPECT_DOUBLE_EQ(day.last->lastPrice, 0);  // the chosen price as it was
    // The first bar of a day opening on an empty side opens at lastClose.
    Day fresh;
    auto first = snap(at(92000), 10.0, 100, 1000, 9.6);
    first->bidPrices[0] = 0;
    out = fresh.run({first}, PriceType::BidPrice1);
    ASSERT_EQ(out.size(), 1u);
    expectBar(out[0], {at(93000), 9.6, 9.6, 9.6, 9.6, 100, 1000}, "opening on an empty bid");
}

TEST(QuoteToKLine, VolumeRules) {
    // One long session across the 16:55-17:05 window; the volume falls at
    // 16:58 (the market's nightly reset).
    const TradingSections session = {{at(90000), at(230000)}};
    auto batch = [] {
        return FeedraBaseList{snap(at(165700), 10.0, 5000, 50000), snap(at(165710), 10.0, 5100, 51000),
                              snap(at(165800), 10.0, 40, 400), snap(at(165810), 10.0, 60, 600)};
    };
    struct Case {
        const char* market;
        int64 volume1658;
        double amount1658;
        int64 volume1659;
    };
    for (const Case& c : {Case{"YSWP", 40, 400, 20}, Case{"SH", 0, 0, 20}}) {
        Day day;
        day.sections = session;
        day.request.meta.market = c.market;
        day.current->time = at(165700);
        day.last->time = at(165659);
        day.last->volume = 4900;
        day.last->amount = 49000;
        FeedraBaseList out = day.run(batch());
        ASSERT_EQ(out.size(), 3u) << c.market;
        EXPECT_EQ(std::dynamic_pointer_cast<KLineData>(out[1])->volume, 200) << c.market;
        EXPECT_EQ(std::dynamic_pointer_cast<KLineData>(out[2])->volume, c.volume1658 + c.volume1659)
            << c.market;
    }
    // Outside the window the fall is ignored in the five-level form...
    Day early;
    early.sections = session;
    early.request.meta.market = "YSWP";
    early.current->time = at(165500);
    early.last->time = at(165459);
    early.last->volume = 5000;
    early.last->amount = 50000;
    FeedraBaseList out = early.run({snap(at(165500), 10.0, 30, 300)});
    EXPECT_EQ(std::dynamic_pointer_cast<KLineData>(out.back())->volume, 0);

    // ...while the depth form follows it down.
    TSMRequest request;
    auto current = std::make_shared<KLineData>();
    auto last = std::make_shared<FeedraDepthData>();
    current->time = at(100000);
    last->time = at(95950);
    last->volume = 1000;
    last->amount = 10000;
    auto depth = [](int64 t, int64 volume, double amount) {
        auto d = std::make_shared<FeedraDepthData>();
        d->time = t;
        d->lastPrice = 10.0;
        d->volume = volume;
        d->amount = amount;
        return d;
    };
    out.clear();
    quoteToKLine(request, {depth(at(95955), 1100, 11000), depth(at(95958), 900, 9000)}, out, current,
                 last, stockDay(), PriceType::LastPrice);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<KLineData>(out[0])->volume, -100);
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<KLineData>(out[0])->amount, -1000);
    EXPECT_EQ(last->volume, 900);
}

TEST(QuoteToKLine, GapFill) {
    const TradingSections sections = stockDay();
    auto s = snap(at(112900), 10.5, 1, 1);
    struct Case {
        const char* name;
        int64 from, to;
        std::vector<int64> times;
    };
    for (const Case& c : {
             Case{"over lunch", at(112900), at(120000), {at(130000)}},
             Case{"from the open", at(93000), at(93300), {at(93000), at(93100), at(93200)}},
             Case{"inside a section", at(100000), at(100300), {at(100100), at(100200)}},
             Case{"past the close", at(145800), at(153000), {at(145900)}},
             Case{"empty gap", at(100000), at(100100), {}},
             Case{"ends before to", at(112800), at(112910), {at(112900)}},
             Case{"no open after", at(150000), at(160000), {}},
         }) {
        FeedraBaseList out;
        alignFeedraBaseData(c.from, c.to, s, out, sections);
        ASSERT_EQ(out.size(), c.times.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i)
            expectBar(out[i], {c.times[i], 10.5, 10.5, 10.5, 10.5, 0, 0}, c.name);
    }
    FeedraBaseList out;
    std::shared_ptr<FeedraAllData> none;
    alignFeedraBaseData(at(100000), at(110000), none, out, sections);
    EXPECT_TRUE(out.empty());
}

TEST(QuoteToKLine, SectionQueries) {
    const TradingSections sections = stockDay();
    struct Case {
        int64 t;
        bool open, suspended;
        int64 nextOpen;  // 0: unchanged
    };
    for (const Case& c : {Case{at(92959), false, false, at(93000)}, Case{at(93000), true, false, at(93000)},
                          Case{at(112959, 999), true, false, at(130000)},
                          Case{at(113000), false, true, at(130000)}, Case{at(125959), false, true, at(130000)},
                          Case{at(130000), true, false, at(130000)}, Case{at(150000), false, false, 0}}) {
        EXPECT_EQ(isOpenTime(sections, c.t), c.open) << c.t;
        EXPECT_EQ(isSuspendTime(sections, c.t), c.suspended) << c.t;
        int64 next = 0;
        getOpenTimeRegion(sections, c.t, next);
        EXPECT_EQ(next, c.nextOpen) << c.t;
    }
    EXPECT_FALSE(isOpenTime(TradingSections(), at(100000)));
    EXPECT_FALSE(isSuspendTime({{at(93000), at(113000)}}, at(120000)));
    // A first close of 0 marks no break.
    EXPECT_FALSE(isSuspendTime({{0, 0}, {at(130000), at(150000)}}, at(120000)));

    auto last = snap(at(112959), 10, 500, 1);
    std::shared_ptr<KLineData> bar;
    EXPECT_TRUE(isLastFeedraValid(sections, snap(at(120000), 10, 501, 1), last, bar));
    EXPECT_FALSE(isLastFeedraValid(sections, snap(at(120000), 10, 500, 1), last, bar));
    EXPECT_FALSE(isLastFeedraValid(sections, snap(at(100000), 10, 900, 1), last, bar));
    EXPECT_FALSE(isLastFeedraValid(sections, std::shared_ptr<FeedraAllData>(), last, bar));
}

TEST(QuoteToKLine, SectionsMovedOntoADay) {
    // A night session from 21:00 to 02:30 and a morning of the next day.
    const int64 day0 = utils::timeToMilliseconds(20240102, 0);
    TradingSections night = {{utils::timeToMilliseconds(20240102, 210000), utils::timeToMilliseconds(20240103, 23000)},
                             {utils::timeToMilliseconds(20240103, 90000), utils::timeToMilliseconds(20240103, 101500)}};
    const int64 D = utils::timeToMilliseconds(20240229, 153000);
    convertTimeToSpecDay(night, D);
    EXPECT_EQ(night, (TradingSections{{utils::timeToMilliseconds(20240229, 210000), utils::timeToMilliseconds(20240301, 23000)},
                                      {utils::timeToMilliseconds(20240301, 90000), utils::timeToMilliseconds(20240301, 101500)}}));
    TradingSections none;
    convertTimeToSpecDay(none, D);
    EXPECT_TRUE(none.empty());

    // A spread of sections and target days (sub-second bounds, a bound on a
    // day before the first, days across years and before 1970) against the
    // oracle.
    std::vector<std::pair<int64, TradingSections>> cases;
    feedra_testing::XorShift64 random(0x2545F4914F6CDD1DULL);
    auto next = [&random](long long n) { return static_cast<int64>(random.below(n)); };
    for (int i = 0; i < 60; ++i) {
        const int64 base = day0 + (next(20000) - 10000) * 86400000LL;
        TradingSections s;
        int64 t = base + next(86400000);
        for (int k = 0; k < 1 + next(4); ++k) {
            const int64 open = t + (i % 5 == 0 && k == 1 ? -2 * 86400000LL : 0);
            const int64 close = open + 1 + next(9 * 3600000);
            s.emplace_back(open, close);
            t = close + next(5 * 3600000);
        }
        cases.emplace_back(day0 + (next(40000) - 20000) * 86400000LL + next(86400000), s);
    }
    std::ostringstream in;
    for (const auto& c : cases) {
        in << c.first;
        for (const auto& s : c.second) in << " " << s.first << " " << s.second;
        in << "\n";
    }
    auto r = feedra_testing::runOracle("session_oracle.py", {}, in.str());
    ASSERT_EQ(r.status, 0) << "Python oracle missing";
    std::istringstream out(r.output);
    for (auto& c : cases) {
        TradingSections moved = c.second;
        convertTimeToSpecDay(moved, c.first);
        for (size_t k = 0; k < moved.size(); ++k) {
            int64 open = 0, close = 0;
            ASSERT_TRUE(out >> open >> close);
            EXPECT_EQ(moved[k].first, open) << c.first << " section " << k;
            EXPECT_EQ(moved[k].second, close) << c.first << " section " << k;
        }
    }
}

}  // namespace
