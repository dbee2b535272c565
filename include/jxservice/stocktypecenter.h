#pragma once
// The security-type table: which markets are foreign (futures markets abroad)
// and which instruments have a given security type (for instance 10008, the
// ETFs that need cash for the component "SZ159900"). The host fills the table;
// the library only asks. The process-wide table is
// utils::CSingletonT<jxservice::StockTypeCenter>::instance().
//
// Defaults (also restored by reset()):
//   foreign markets: "CME", "CBOT", "NYMEX", "COMEX", "LME", "SGX", "ICE",
//                    "EUREX", "TOCOM" (defaultWPMarkets())
//   typed instruments: none, so isTypedStock is false for every type until the
//                    host enters instruments
// All comparisons are exact and case-sensitive. Thread safety: readers may run
// on any threads at once; a change takes the table's lock exclusively.

#include <set>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <vector>

namespace jxservice {

class StockTypeCenter {
public:
    StockTypeCenter();
    StockTypeCenter(const StockTypeCenter&) = delete;
    StockTypeCenter& operator=(const StockTypeCenter&) = delete;

    static const std::vector<std::string>& defaultWPMarkets();

    // True when `market` is listed as a foreign market.
    bool isWPMarket(const std::string& market) const;
    // True when the instrument (market, code) is entered under `type`.
    bool isTypedStock(int type, const std::string& market, const std::string& code) const;

    // Replaces the list of foreign markets.
    void setWPMarkets(const std::vector<std::string>& markets);
    void addWPMarket(const std::string& market);
    void removeWPMarket(const std::string& market);

    // Enters or removes the instrument (market, code) under `type`; an
    // instrument may have several types.
    void addTypedStock(int type, const std::string& market, const std::string& code);
    void removeTypedStock(int type, const std::string& market, const std::string& code);
    // Removes every instrument of `type`.
    void clearType(int type);

    // Restores the defaults.
    void reset();

private:
    mutable std::shared_mutex m_mtx;
    std::set<std::string> m_setWPMarkets;                               // guarded by m_mtx
    std::set<std::tuple<int, std::string, std::string>> m_setTyped;     // guarded by m_mtx
};

}  // namespace jxservice
