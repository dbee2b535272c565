#pragma once
// ETF and basket descriptions with their component lists.
//
// The host fills these plain holders; the library answers lookups by key,
// lists the components in key order, and tells whether an ETF needs cash for
// the component "SZ159900". Components are shared through std::shared_ptr:
// copying a structure copies the pointers, not the components, so a copy and
// its source hand out the very same objects.
//
// Threads: no locks. Lookups read the maps without synchronisation; the host
// must not change a map while another thread reads it.

#include <cfloat>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jxservice/instrumentdetail.h"
#include "utils/types.h"

namespace jxservice {

// One component of an ETF: which stock, its volume and its replacement terms.
// Its key text is m_componentCode (instrumentcodec.h, utils::getKey); ETFDetail
// stores it under utils::hash of that text (utils/strutil.h).
class CETFComponentStockInfo {
public:
    std::string m_componentExchID;
    std::string m_componentCode;
    int32 m_componentVolume = 0;
    int32 m_eReplaceFlag = 1;
    double m_dReplaceRatio = DBL_MAX;
    double m_dReplaceBalance = DBL_MAX;
    int64 m_extra1 = 0;        // carried and copied only
    int64 m_extra2 = 0;        // carried and copied only
    std::string m_extra3;      // carried and copied only
    int32 m_extra4 = INT_MAX;  // carried and copied only
};

// An ETF's header and its components, keyed by utils::hash of the component's
// key text.
struct ETFDetail {
    std::string code;    // named in the lookup's error message
    std::string market;  // with `code`, the ETF's identity in the security-type table
    int64 extra1 = 0;    // extra1 .. extra14: carried and copied only
    int64 extra2 = 0;
    int32 extra3 = 0;
    int64 extra4 = 0;
    int64 extra5 = 0;
    int64 extra6 = 0;
    int32 extra7 = 0;
    int32 extra8 = 0;
    int32 extra9 = 0;
    int64 extra10 = 0;
    int64 extra11 = 0;
    int32 extra12 = 0;
    int32 extra13 = 0;
    int32 extra14 = 0;
    std::map<uint64, std::shared_ptr<CETFComponentStockInfo>> components;

    // The component stored under `key` (the stored object itself), or null.
    // A missing key logs at ERROR, when the shared logger is enabled for it:
    // "component stock [<key as unsigned decimal>] not found for ETF [<code>]".
    std::shared_ptr<CETFComponentStockInfo> getComponentStockInfo(uint64 key);

    // Appends every component to `out` in ascending key order; entries already
    // in `out` stay in front.
    void getAllComponentStocks(std::vector<std::shared_ptr<CETFComponentStockInfo>>& out);

    // True when the security-type table (utils::CSingletonT<StockTypeCenter>)
    // gives (market, code) the type 10008 and the ETF holds the component
    // "SZ159900" (looked up with getComponentStockInfo, so a missing one logs
    // the ERROR line). An ETF of another type answers false at once, without
    // a lookup or a log line.
    bool isSZCashRequiredETF();
};

// A basket's header and its components as instrument objects, keyed by code
// (byte-wise order).
struct DRVXDetail {
    std::string code;  // named in the lookup's error message
    std::string extra1;  // extra1 .. extra11: carried and copied only
    std::string extra2;
    std::string extra3;
    int32 extra4 = 0;
    std::string extra5;
    std::string extra6;
    std::string extra7;
    std::string extra8;
    std::string extra9;
    std::string extra10;
    std::string extra11;
    std::map<std::string, std::shared_ptr<CInstrumentDetail>> components;

    // The component stored under `componentCode` (the stored object itself), or
    // null. A missing code logs at ERROR, when the shared logger is enabled for
    // it: "component stock [<componentCode>] not found for DRVX [<code>]".
    std::shared_ptr<CInstrumentDetail> getComponentStockInfo(const std::string& componentCode);

    // Appends every component to `out` in ascending code order; entries already
    // in `out` stay in front.
    void getAllComponentStocks(std::vector<std::shared_ptr<CInstrumentDetail>>& out);
};

}  // namespace jxservice
