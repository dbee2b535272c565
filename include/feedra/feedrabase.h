#pragma once
// The base of every market-data record, the time comparators, the Monday
// adjustment of record times, level comparison and the live-object statistics.

#include <cstdio>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <boost/atomic.hpp>
#include <boost/unordered_map.hpp>

#include "utils/types.h"

namespace feedra {

struct TSMRequest;
class FeedraField;
struct FeedraBase;

// Orders records by time. Orders the record sets handed to writeToFile.
struct indirecLessThan {
    bool operator()(std::shared_ptr<FeedraBase> a, std::shared_ptr<FeedraBase> b) const;
};

typedef std::set<std::shared_ptr<FeedraBase>, indirecLessThan> FeedraBaseSet;
// A column table: the row times and one column of cells per requested field.
typedef std::pair<std::vector<int64>, std::vector<std::vector<FeedraField>>> UISMData;

struct FeedraBase {
    int64 time = 0;  // record time, ms since 1970-01-01 UTC

    FeedraBase() = default;
    FeedraBase(const FeedraBase&) = default;
    FeedraBase& operator=(const FeedraBase&) = default;
    virtual ~FeedraBase() = default;

    bool operator<(const FeedraBase& other) const { return time < other.time; }

    // Change detection. The base rule: true when the times differ; false for an
    // empty pointer. Typed overrides answer false for a record of another type.
    virtual bool notEqual(const std::shared_ptr<FeedraBase>& other) const;
    // Builds the column table of all of `records` (not only of this record).
    // The base builds the generic table: row times and zero-filled columns.
    virtual void toUISMData(const TSMRequest& request, UISMData& out,
                            const std::vector<std::shared_ptr<FeedraBase>>& records);
    // Binary record files. The base writes nothing and returns -1.
    virtual int writeToFile(FILE* file, const FeedraBaseSet& records, double priceFactor);
    // The base reads nothing.
    virtual void readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                              double priceFactor);
    // Traded volume; 0 for records without one.
    virtual int64 getVol();
};

// Same rule as indirecLessThan; the sort order of the file store.
bool lessByTime(const std::shared_ptr<FeedraBase>& a, const std::shared_ptr<FeedraBase>& b);

// t - 2 days (172800000) when t falls on a Monday before 08:00 at UTC+8, else
// t. Days are reckoned by floor division, so instants before 1970 are right.
int64 adjustedDayTime(int64 t);

// True when some i < n has |a[i] - b[i]| > 1e-5 (a NaN is a difference).
bool levelsDiffer(const double* a, const double* b, int n);

// Counts of live records of six types, by statistics id (not record type code):
// 100 KLineData, 101 FeedraAllData, 102 FeedraDepthData, 103 TransactionData,
// 104 FeedraInfo, 105 FeedraDepthInfo.
// Nothing is counted until initObjStatic(). After it the maps hold every id the
// library counts, so counting only changes atomics in place and is safe from
// any thread; initObjStatic itself must run before counting begins.
struct CQuoteObjStat {
    enum { KLINE = 100, FEEDRA_ALL = 101, FEEDRA_DEPTH = 102, TRANSACTION = 103,
           FEEDRA_INFO = 104, FEEDRA_DEPTH_INFO = 105 };

    static boost::unordered_map<int, boost::atomic<int>> m_objQuoteStatNew;
    static boost::unordered_map<int, boost::atomic<int>> m_objQuoteStatDelete;
    static boost::atomic<bool> m_bQuoteStatInited;

    // Sets ids 100..105 to 0 in both maps and enables counting.
    static void initObjStatic();
    static void constructor(int id);
    static void destruct(int id);
    // id -> (constructions, destructions) for every id of either map.
    static boost::unordered_map<int, std::pair<int, int>> getCounter();
};

}  // namespace feedra
