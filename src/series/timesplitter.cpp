#include "feedra/timesplitter.h"

#include <algorithm>
#include <exception>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/thread/locks.hpp>

#include "utils/timeutil.h"

namespace feedra {

namespace gr = boost::gregorian;

namespace {

constexpr int64 kOpenEnd = 2147483647LL;  // the largest int32: an open end

// The first second of date d, as the utility library counts it.
int64 sec(const gr::date& d) {
    const int ymd = d.year() * 10000 + d.month() * 100 + d.day();
    return utils::d8_datetimeToSecond(ymd, 0);
}

void add(SplitterItem& item, int64 start, int64 end) {
    item.starts.push_back(start);
    item.ends.push_back(end);
}

void add(SplitterItem& item, const gr::date& from, const gr::date& to) {
    add(item, sec(from), sec(to));
}

}  // namespace

TimeSplitter* TimeSplitter::instance() {
    // A function-local static: made once even when threads race here, and
    // destroyed with the library's other statics at unload.
    static TimeSplitter object;
    return &object;
}

TimeSplitter::TimeSplitter() = default;

TimeSplitter::~TimeSplitter() {
    boost::unique_lock<boost::shared_mutex> lock(m_mutex);
    m_mapItems.clear();
}

int TimeSplitter::init(const std::string& date) {
    // The date library reads any run of digits as some date ("2024061" as
    // 2024-06-01): anything but eight digits is refused before a table goes.
    if (date.size() != 8 ||
        !std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    boost::unique_lock<boost::shared_mutex> lock(m_mutex);
    m_mapItems.clear();
    try {
        const gr::date T = gr::from_undelimited_string(date);
        // Built aside and swapped in whole, so a failure leaves no table.
        std::map<int64, boost::shared_ptr<SplitterItem>> items;
        items[1000] = split_1_second(T);
        items[60000] = split_1_minitue(T);
        items[300000] = split_5_minitue(T);
        items[86400000] = split_1_day(T);
        for (auto& entry : items) {
            if (!entry.second->ends.empty()) entry.second->ends.back() = kOpenEnd;
        }
        m_mapItems.swap(items);
    } catch (const std::exception&) {
        // The date library reports an unreadable date or a date outside its
        // years 1400..9999 by exception; the map stays empty.
        return -1;
    }
    return 0;
}

boost::shared_ptr<SplitterItem> TimeSplitter::getSplitted(const TSMetaInfo& key) {
    boost::shared_lock<boost::shared_mutex> lock(m_mutex);
    auto it = m_mapItems.find(key.period);
    if (it == m_mapItems.end()) return boost::shared_ptr<SplitterItem>();
    return it->second;
}

boost::shared_ptr<SplitterItem> TimeSplitter::split_1_second(const gr::date& T) {
    boost::shared_ptr<SplitterItem> item(new SplitterItem);
    for (int i = 7; i >= 1; --i) add(*item, T - gr::days(7 * i), T - gr::days(7 * (i - 1)));
    const int64 day = sec(T);
    // 00:00, 10:30, 12:00, 14:00 and 24:00 of T, in seconds from midnight.
    static const int64 bounds[] = {0, 37800, 43200, 50400, 86400};
    for (int i = 0; i < 4; ++i) add(*item, day + bounds[i], day + bounds[i + 1]);
    return item;
}

boost::shared_ptr<SplitterItem> TimeSplitter::split_1_minitue(const gr::date& T) {
    boost::shared_ptr<SplitterItem> item(new SplitterItem);
    // previous_weekday answers T itself when T is a Monday.
    const gr::date M = gr::previous_weekday(T, gr::greg_weekday(gr::Monday));
    for (int i = 5; i >= 1; --i) add(*item, M - gr::days(7 * i), M - gr::days(7 * (i - 1)));
    for (gr::date d = M; d <= T; d += gr::days(1)) add(*item, d, d + gr::days(1));
    return item;
}

boost::shared_ptr<SplitterItem> TimeSplitter::split_5_minitue(const gr::date& T) {
    boost::shared_ptr<SplitterItem> item(new SplitterItem);
    const gr::date first(T.year(), T.month(), 1);
    const gr::date N = first + gr::months(1);
    // Month arithmetic on a first day of a month stays on a first day.
    for (int i = 6; i >= 2; --i) {
        const gr::date from = N - gr::months(i);
        add(*item, from, from + gr::months(1));
    }
    for (gr::date d = first; d <= T; d += gr::days(7)) add(*item, d, d + gr::days(7));
    return item;
}

boost::shared_ptr<SplitterItem> TimeSplitter::split_1_day(const gr::date& T) {
    boost::shared_ptr<SplitterItem> item(new SplitterItem);
    gr::date d(1990, 1, 1);
    bool madeYears = false;
    while (d.year() < T.year() && d + gr::years(3) < T) {
        add(*item, d, d + gr::years(3));
        d += gr::years(3);
        madeYears = true;
    }
    if (!madeYears) return item;
    for (; d <= T; d += gr::months(3)) add(*item, d, d + gr::months(3));
    return item;
}

}  // namespace feedra
