#include "feedra/feedrabase.h"

#include <cmath>

#include "feedra/feedrafield.h"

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

void FeedraBase::toUISMData(const TSMRequest&, UISMData& out,
                            const std::vector<std::shared_ptr<FeedraBase>>& records) {
    // The generic table: one row per record, every requested column zero-filled.
    size_t rows = 0;
    for (const auto& r : records) {
        if (!r) continue;
        out.first.push_back(r->time);
        ++rows;
    }
    for (auto& column : out.second) column.resize(rows);
}

int FeedraBase::writeToFile(FILE*, const FeedraBaseSet&, double) { return -1; }

void FeedraBase::readFromFile(FILE*, std::vector<std::shared_ptr<FeedraBase>>&, double) {}

int64 FeedraBase::getVol() { return 0; }

int64 adjustedDayTime(int64 t) {
    const int64 kDay = 86400000;
    const int64 kEight = 28800000;
    // Floor division keeps instants before 1970 on the right day.
    int64 s = t + kEight;
    int64 days = s / kDay;
    if (s % kDay < 0) --days;
    int64 weekday = ((days + 4) % 7 + 7) % 7;
    if (weekday == 1 && s - days * kDay < kEight) return t - 2 * kDay;
    return t;
}

bool levelsDiffer(const double* a, const double* b, int n) {
    for (int i = 0; i < n; ++i) {
        if (!(std::fabs(a[i] - b[i]) <= 1e-5)) return true;
    }
    return false;
}

}  // namespace feedra

namespace feedra {

boost::unordered_map<int, boost::atomic<int>> CQuoteObjStat::m_objQuoteStatNew;
boost::unordered_map<int, boost::atomic<int>> CQuoteObjStat::m_objQuoteStatDelete;
boost::atomic<bool> CQuoteObjStat::m_bQuoteStatInited(false);

void CQuoteObjStat::initObjStatic() {
    for (int id = KLINE; id <= FEEDRA_DEPTH_INFO; ++id) {
        m_objQuoteStatNew[id] = 0;
        m_objQuoteStatDelete[id] = 0;
    }
    m_bQuoteStatInited = true;
}

void CQuoteObjStat::constructor(int id) {
    if (!m_bQuoteStatInited) return;
    ++m_objQuoteStatNew[id];
    m_objQuoteStatDelete[id];  // make sure the id is present on both sides
}

void CQuoteObjStat::destruct(int id) {
    if (!m_bQuoteStatInited) return;
    ++m_objQuoteStatDelete[id];
}

boost::unordered_map<int, std::pair<int, int>> CQuoteObjStat::getCounter() {
    boost::unordered_map<int, std::pair<int, int>> out;
    for (const auto& e : m_objQuoteStatNew) out[e.first].first = e.second.load();
    for (const auto& e : m_objQuoteStatDelete) out[e.first].second = e.second.load();
    return out;
}

}  // namespace feedra
