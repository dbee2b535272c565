#include "feedra/feedrabase.h"

#include <limits>

#include "changerule.h"
#include "feedra/feedrafield.h"
#include "feedra/tsmeta.h"

namespace feedra {

bool indirecLessThan::operator()(std::shared_ptr<FeedraBase> a, std::shared_ptr<FeedraBase> b) const {
    return a->time < b->time;
}

bool lessByTime(const std::shared_ptr<FeedraBase>& a, const std::shared_ptr<FeedraBase>& b) {
    return a->time < b->time;
}

bool FeedraBase::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    if (!other) return false;
    return time != other->time;
}

void FeedraBase::toUISMData(const TSMRequest& request, UISMData& out,
                            const std::vector<std::shared_ptr<FeedraBase>>& records) {
    // The generic table: one row per record, appended to the rows already
    // there; every column gets a 0.0 cell per new row, so that each stays as
    // long as the table.
    for (const auto& r : records) {
        if (r) out.first.push_back(r->time);
    }
    if (out.second.size() < request.fields.size()) out.second.resize(request.fields.size());
    for (auto& column : out.second) column.resize(out.first.size());
}

int FeedraBase::writeToFile(FILE*, const FeedraBaseSet&, double) { return -1; }

void FeedraBase::readFromFile(FILE*, std::vector<std::shared_ptr<FeedraBase>>&, double) {}

int64 FeedraBase::getVol() { return 0; }

int64 adjustedDayTime(int64 t) {
    const int64 kDay = 86400000;
    const int64 kEight = 28800000;  // UTC+8, and the 08:00 limit
    // Day number and time of day at UTC+8 by floor division, so that instants
    // before 1970 fall on the right day; split before adding the offset so
    // that no time near the int64 bounds overflows.
    int64 days = t / kDay;
    int64 ms = t % kDay + kEight;
    if (ms < 0) {
        ms += kDay;
        --days;
    } else if (ms >= kDay) {
        ms -= kDay;
        ++days;
    }
    int64 weekday = ((days + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday (4)
    if (weekday == 1 && ms < kEight && t >= std::numeric_limits<int64>::min() + 2 * kDay)
        return t - 2 * kDay;
    return t;
}

bool levelsDiffer(const double* a, const double* b, int n) {
    for (int i = 0; i < n; ++i) {
        if (detail::moved(a[i], b[i])) return true;
    }
    return false;
}

}  // namespace feedra

namespace feedra {

boost::unordered_map<int, boost::atomic<int>> CQuoteObjStat::m_objQuoteStatNew;
boost::unordered_map<int, boost::atomic<int>> CQuoteObjStat::m_objQuoteStatDelete;
boost::atomic<bool> CQuoteObjStat::m_bQuoteStatInited(false);

namespace {

// The count of `id`, entering it at 0 when absent. Entering an id is safe only
// while no other thread counts; the library only counts ids that
// initObjStatic entered, which are found in place.
boost::atomic<int>& counterOf(boost::unordered_map<int, boost::atomic<int>>& map, int id) {
    auto it = map.find(id);
    if (it != map.end()) return it->second;
    return map.try_emplace(id, 0).first->second;
}

}  // namespace

void CQuoteObjStat::initObjStatic() {
    for (int id = KLINE; id <= FEEDRA_DEPTH_INFO; ++id) {
        counterOf(m_objQuoteStatNew, id).store(0);
        counterOf(m_objQuoteStatDelete, id).store(0);
    }
    m_bQuoteStatInited.store(true);  // publishes the entries to counting threads
}

void CQuoteObjStat::constructor(int id) {
    if (!m_bQuoteStatInited.load(boost::memory_order_acquire)) return;
    counterOf(m_objQuoteStatNew, id).fetch_add(1, boost::memory_order_relaxed);
    counterOf(m_objQuoteStatDelete, id);  // the id is present on both sides
}

void CQuoteObjStat::destruct(int id) {
    if (!m_bQuoteStatInited.load(boost::memory_order_acquire)) return;
    counterOf(m_objQuoteStatDelete, id).fetch_add(1, boost::memory_order_relaxed);
}

boost::unordered_map<int, std::pair<int, int>> CQuoteObjStat::getCounter() {
    boost::unordered_map<int, std::pair<int, int>> out;
    for (const auto& e : m_objQuoteStatNew) out[e.first].first = e.second.load();
    for (const auto& e : m_objQuoteStatDelete) out[e.first].second = e.second.load();
    return out;
}

}  // namespace feedra
