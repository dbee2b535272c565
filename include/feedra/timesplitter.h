#pragma once
// Cutting the history before a target date into consecutive request chunks,
// one table per bar period: coarse chunks far back, fine chunks near the date,
// so that a host can request a long history piece by piece.
//
// Chunk bounds are seconds as utils::d8_datetimeToSecond counts them (the
// first second of a date at UTC+8, since 1970-01-01 UTC). A chunk runs from
// its start up to but excluding its end; the chunks of a table follow each
// other without gaps and the end of the last one is 2147483647, which leaves
// it open.
//
// Threads: TimeSplitter is one process-wide object. init() rebuilds its tables
// under m_mutex held exclusively; getSplitted() reads under m_mutex held
// shared, so lookups run in parallel and never see a half-built set of tables.
// A table, once handed out, is never changed again: a later init() replaces
// the tables of the map and leaves the handed-out ones as they were. No other
// lock is taken while m_mutex is held.

#include <map>
#include <string>
#include <vector>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "feedra/tsmeta.h"
#include "utils/types.h"

namespace feedra {

// One table: chunk i is [starts[i], ends[i]), in seconds.
struct SplitterItem {
    std::vector<int64> starts;
    std::vector<int64> ends;
};

class TimeSplitter {
public:
    // The one instance, made on first use (safe when several threads ask at
    // once) and destroyed when the library is unloaded; never empty.
    static TimeSplitter* instance();

    // Builds the tables of the periods 1000 (one second), 60000 (one minute),
    // 300000 (five minutes) and 86400000 (one day) ms for the date `date`,
    // eight digits YYYYMMDD read as the boost date library reads an
    // undelimited date. Every earlier table is dropped first.
    // Returns 0 on success. Returns -1 with the tables unchanged when `date`
    // is not exactly eight digits; -1 with no table left at all when the
    // eight digits are no calendar date or a chunk bound falls outside the
    // date library's years 1400 to 9999. Nothing is thrown.
    int init(const std::string& date);

    // The table of key.period, or an empty pointer when there is none (before
    // the first successful init, or for any other period). The caller owns a
    // share of the table; it stays unchanged whatever init runs later.
    boost::shared_ptr<SplitterItem> getSplitted(const TSMetaInfo& key);

    TimeSplitter(const TimeSplitter&) = delete;
    TimeSplitter& operator=(const TimeSplitter&) = delete;

protected:
    // An empty map; only instance() makes the shared object.
    TimeSplitter();
    ~TimeSplitter();

    // Each builds one new table for target date T; the last end is left as
    // built (not yet opened). They touch nothing shared. The date library's
    // exceptions (a date outside 1400..9999) pass; init() catches them.
    //
    // 1000: the seven weeks before T, [T - 7i days, T - 7(i - 1) days) for
    // i = 7..1, then T in four chunks at 00:00, 10:30, 12:00 and 14:00.
    boost::shared_ptr<SplitterItem> split_1_second(const boost::gregorian::date& T);
    // 60000: with M the Monday of T's week (T itself on a Monday, the Monday
    // before on a Sunday), the five weeks before M, then one chunk per day
    // from M up to and including T.
    boost::shared_ptr<SplitterItem> split_1_minitue(const boost::gregorian::date& T);
    // 300000: the five calendar months before T's month, then seven-day
    // chunks from the first day of T's month while their start is not after T.
    boost::shared_ptr<SplitterItem> split_5_minitue(const boost::gregorian::date& T);
    // 86400000: three-year chunks from 1990-01-01 while the chunk starts in a
    // year before T's and ends before T, then three-month chunks from the end
    // of the last of them while their start is not after T. Empty when no
    // three-year chunk fits (T on or before 1993-01-01).
    boost::shared_ptr<SplitterItem> split_1_day(const boost::gregorian::date& T);

private:
    boost::shared_mutex m_mutex;
    std::map<int64, boost::shared_ptr<SplitterItem>> m_mapItems;  // period ms -> table
};

}  // namespace feedra
