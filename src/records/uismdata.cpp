// Column tables of the records: the typed tables, the records that build no
// table, and the entry point feedraBaseToUISMData.
#include "feedra/uismdata.h"

#include <string>

#include "feedra/bardata.h"
#include "feedra/level2data.h"
#include "feedra/snapshot.h"
#include "utils/logger.h"

namespace feedra {

namespace {

// The source name under which the column tables log; hosts filter the
// library's log by it.
const char* const kLogSource = "klinedatadef";

// One known column of a typed table: its key and how a record gives its cell.
template <typename R>
struct Column {
    // Matched by exact equality with the field text of the request, so "3" and "03" are separate
    // rows. The scan stops at the first match, so a second row with the same key would never be
    // used.
    const char* key;
    // A plain function pointer, so the lambdas in the tables must not capture anything. It takes a
    // reference: fillColumns calls it only with pointers that its callers have found to be
    // non-null.
    FeedraField (*cell)(const R&);
    // Consulted only when fillColumns runs with valueTable set, which only the by-value bar
    // overload does; in the other tables the flag has no effect.
    bool inValueTable;  // known to the KLineData overload over bars by value
};

// Every number leaves as a double, so an integer beyond 2^53 may be rounded: 9007199254740993
// becomes 9007199254740992.
template <typename T>
FeedraField scalar(T v) {
    return FeedraField(static_cast<double>(v));
}

// A level cell: the first five values of a level array.
template <typename T>
FeedraField levels(const T* p) {
    // The pointer carries no length, so the array behind it must hold at least five elements.
    FeedraField cell;
    cell = p;
    return cell;
}

// Appends one cell per taken record to every requested column whose key the
// table knows. `out.second` holds at least one column per requested field.
template <typename R, size_t N>
void fillColumns(const TSMRequest& request, UISMData& out, const std::vector<const R*>& taken,
                 const Column<R> (&columns)[N], bool valueTable) {
    // Column i belongs to request field i, so a field requested twice fills two columns. A key the
    // table does not know leaves its column as it was, shorter than the time list.
    for (size_t i = 0; i < request.fields.size(); ++i) {
        const std::string& key = request.fields[i].field;
        for (const Column<R>& c : columns) {
            if (key != c.key) continue;
            // The key is found but not offered here, so the search ends and the column gets no
            // cells, although the times were appended.
            if (valueTable && !c.inValueTable) break;
            std::vector<FeedraField>& column = out.second[i];
            column.reserve(column.size() + taken.size());
            // Cells follow the order of `taken`, the same order in which the callers append the
            // times; that keeps the k-th new cell beside the k-th new time.
            for (const R* r : taken) column.push_back(c.cell(*r));
            break;
        }
    }
}

// The typed table of R over `records`. Elements that are empty or of another
// type are left out; when `leftOutText` is given each is logged at ERROR
// under `function`.
template <typename R, size_t N>
void typedTable(const TSMRequest& request, UISMData& out,
                const std::vector<std::shared_ptr<FeedraBase>>& records,
                const Column<R> (&columns)[N], const char* leftOutText = nullptr,
                const char* function = nullptr, int line = 0) {
    // Borrowed pointers: the shared_ptrs in `records` keep the objects alive for the whole call.
    std::vector<const R*> taken;
    taken.reserve(records.size());
    for (const auto& element : records) {
        // dynamic_cast of a null pointer gives null, so an empty element and one of another type
        // take the same path below. A class derived from R would be accepted.
        const R* r = dynamic_cast<const R*>(element.get());
        if (r) {
            taken.push_back(r);
            continue;
        }
        if (leftOutText && g_JXStdLogger->isEnabledFor(log4cxx::Level::getError()))
            utils::jxStdLogAt(g_JXStdLogger, log4cxx::Level::getError(), leftOutText, kLogSource,
                              function, line);
    }
    // Times are taken from the filtered list, not from `records`, so rows stay aligned: for three
    // elements with a null in the middle, two times and two cells per known column are appended.
    out.first.reserve(out.first.size() + taken.size());
    for (const R* r : taken) out.first.push_back(r->time);
    // A host that calls toUISMData directly may not have sized the columns;
    // add the missing ones rather than write past the end.
    if (out.second.size() < request.fields.size()) out.second.resize(request.fields.size());
    fillColumns(request, out, taken, columns, false);
}

// The two-character keys repeat one-character ones: "00" to "03" give the same cells as "0" to
// "3", and "06" the same as "6". Only "4" and "d" are withheld from the by-value overload.
const Column<KLineData> kBarColumns[] = {
    {"0", [](const KLineData& r) { return scalar(r.openPrice); }, true},
    {"1", [](const KLineData& r) { return scalar(r.highPrice); }, true},
    {"2", [](const KLineData& r) { return scalar(r.lowPrice); }, true},
    {"3", [](const KLineData& r) { return scalar(r.closePrice); }, true},
    {"4", [](const KLineData& r) { return scalar(r.lastClose); }, false},
    {"5", [](const KLineData& r) { return scalar(r.volume); }, true},
    {"6", [](const KLineData& r) { return scalar(r.amount); }, true},
    {"7", [](const KLineData& r) { return scalar(r.openInterest); }, true},
    {"a", [](const KLineData& r) { return scalar(r.adjustFactor); }, true},
    {"b", [](const KLineData& r) { return scalar(r.cumulativeAdjustFactor); }, true},
    {"03", [](const KLineData& r) { return scalar(r.closePrice); }, true},
    {"00", [](const KLineData& r) { return scalar(r.openPrice); }, true},
    {"01", [](const KLineData& r) { return scalar(r.highPrice); }, true},
    {"02", [](const KLineData& r) { return scalar(r.lowPrice); }, true},
    {"06", [](const KLineData& r) { return scalar(r.amount); }, true},
    {"d", [](const KLineData& r) { return scalar(r.valueD); }, false},
};

// The five- and ten-level snapshots share their keys; level cells take the
// first five levels.
template <typename S>
struct SnapshotColumns {
    // The size is spelled out because fillColumns deduces N from the array type. It must match the
    // rows below: more than 18 do not compile, and fewer would leave rows with a null key that the
    // key comparison cannot handle.
    static const Column<S> columns[18];
};

// Keys have their own meaning in each table: "0" is the last price here but the open price in
// kBarColumns.
template <typename S>
const Column<S> SnapshotColumns<S>::columns[18] = {
    {"0", [](const S& r) { return scalar(r.lastPrice); }, true},
    {"1", [](const S& r) { return scalar(r.volume); }, true},
    {"v", [](const S& r) { return scalar(r.valueV); }, true},
    {"2", [](const S& r) { return scalar(r.amount); }, true},
    {"3", [](const S& r) { return scalar(r.openInterest); }, true},
    {"4", [](const S& r) { return scalar(r.value4); }, true},
    {"5", [](const S& r) { return scalar(r.value5); }, true},
    {"6", [](const S& r) { return scalar(r.value7); }, true},
    {"8", [](const S& r) { return scalar(r.openPrice); }, true},
    {"9", [](const S& r) { return scalar(r.highPrice); }, true},
    {"a", [](const S& r) { return scalar(r.lowPrice); }, true},
    {"b", [](const S& r) { return scalar(r.valueB); }, true},
    {"c", [](const S& r) { return scalar(r.lastClose); }, true},
    {"d", [](const S& r) { return levels(r.bidPrices); }, true},
    {"e", [](const S& r) { return levels(r.bidVolumes); }, true},
    {"f", [](const S& r) { return levels(r.askPrices); }, true},
    {"g", [](const S& r) { return levels(r.askVolumes); }, true},
    {"h", [](const S& r) { return scalar(r.valueH); }, true},
};

// With value0 = 5 and value1 = 9, column "0" gets 9 and column "1" gets 5. pushBuySell sums each
// total under its own name, so the crossing happens only here.
const Column<BuySellData> kBuySellColumns[] = {
    // The two totals, crossed.
    {"0", [](const BuySellData& r) { return scalar(r.value1); }, true},
    {"1", [](const BuySellData& r) { return scalar(r.value0); }, true},
};

const Column<RealTimeData> kRealTimeColumns[] = {
    {"0", [](const RealTimeData& r) { return scalar(r.value0); }, true},
    {"1", [](const RealTimeData& r) { return scalar(r.value1); }, true},
};

// For example, 1999 in both members gives 1 under "n", since integer division drops the fraction,
// and 1.999 under "d".
const Column<FinancialData> kFinancialColumns[] = {
    {"t", [](const FinancialData& r) { return scalar(r.valueT); }, true},
    // Thousandths to units: valueN in integer arithmetic, valueD in double.
    {"n", [](const FinancialData& r) { return scalar(r.valueN / 1000); }, true},
    {"d", [](const FinancialData& r) { return scalar(r.valueD / 1000.0); }, true},
};

const Column<PortfolioData> kPortfolioColumns[] = {
    {"0", [](const PortfolioData& r) { return scalar(r.value0); }, true},
    {"1", [](const PortfolioData& r) { return scalar(r.value1); }, true},
    {"2", [](const PortfolioData& r) { return scalar(r.value2); }, true},
    {"3", [](const PortfolioData& r) { return scalar(r.value3); }, true},
    {"4", [](const PortfolioData& r) { return scalar(r.value4); }, true},
    {"5", [](const PortfolioData& r) { return scalar(r.value5); }, true},
    {"6", [](const PortfolioData& r) { return scalar(r.value6); }, true},
};

}  // namespace

// The first record chooses the table for the whole list; typed tables then leave out elements that
// are not of their own type.
void feedraBaseToUISMData(const std::vector<std::shared_ptr<FeedraBase>>& records,
                          const TSMRequest& request, UISMData& out) {
    // Done before the early return, so that even an empty list yields one column per requested
    // field. It also cuts surplus columns from an output that is used again.
    out.second.resize(request.fields.size());
    // A null first element ends the call even when later elements hold records, because there is
    // no object to choose the table.
    if (records.empty() || !records.front()) return;
    records.front()->toUISMData(request, out, records);
}

// No text is passed for left-out elements, so they are skipped without a log entry.
void KLineData::toUISMData(const TSMRequest& request, UISMData& out,
                           const std::vector<std::shared_ptr<FeedraBase>>& records) {
    typedTable(request, out, records, kBarColumns);
}

void KLineData::toUISMData(const TSMRequest& request, UISMData& out,
                           const std::vector<KLineData>& bars) {
    out.first.reserve(out.first.size() + bars.size());
    // Unlike typedTable, which only adds missing columns, this also drops columns beyond the
    // requested fields.
    out.second.resize(request.fields.size());
    for (std::vector<FeedraField>& column : out.second) column.reserve(column.size() + bars.size());
    // Pointers into `bars` let both overloads share fillColumns without copying a bar; they hold
    // only while `bars` is unchanged, which is the case throughout this call.
    std::vector<const KLineData*> taken;
    taken.reserve(bars.size());
    for (const KLineData& bar : bars) {
        out.first.push_back(bar.time);
        taken.push_back(&bar);
    }
    fillColumns(request, out, taken, kBarColumns, true);
}

void FeedraAllData::toUISMData(const TSMRequest& request, UISMData& out,
                               const std::vector<std::shared_ptr<FeedraBase>>& records) {
    typedTable(request, out, records, SnapshotColumns<FeedraAllData>::columns);
}

void FeedraDepthData::toUISMData(const TSMRequest& request, UISMData& out,
                                 const std::vector<std::shared_ptr<FeedraBase>>& records) {
    typedTable(request, out, records, SnapshotColumns<FeedraDepthData>::columns);
}

// __func__ and __LINE__ are expanded here so that the log entry points at this method instead of
// the shared template. The text is also logged for an element of another type, not just for a null
// one.
void BuySellData::toUISMData(const TSMRequest& request, UISMData& out,
                             const std::vector<std::shared_ptr<FeedraBase>>& records) {
    typedTable(request, out, records, kBuySellColumns, "null data in buysell", __func__, __LINE__);
}

void RealTimeData::toUISMData(const TSMRequest& request, UISMData& out,
                              const std::vector<std::shared_ptr<FeedraBase>>& records) {
    typedTable(request, out, records, kRealTimeColumns, "null data in realtime", __func__,
               __LINE__);
}

void FinancialData::toUISMData(const TSMRequest& request, UISMData& out,
                               const std::vector<std::shared_ptr<FeedraBase>>& records) {
    typedTable(request, out, records, kFinancialColumns);
}

void PortfolioData::toUISMData(const TSMRequest& request, UISMData& out,
                               const std::vector<std::shared_ptr<FeedraBase>>& records) {
    typedTable(request, out, records, kPortfolioColumns);
}

// Adds neither times nor cells. Called through feedraBaseToUISMData, a list led by such a record
// still gets its columns sized to the request; the same holds for the two methods below.
void DividData::toUISMData(const TSMRequest&, UISMData&,
                           const std::vector<std::shared_ptr<FeedraBase>>&) {}

void TransactionData::toUISMData(const TSMRequest&, UISMData&,
                                 const std::vector<std::shared_ptr<FeedraBase>>&) {}

void OrderData::toUISMData(const TSMRequest&, UISMData&,
                           const std::vector<std::shared_ptr<FeedraBase>>&) {}

}  // namespace feedra
