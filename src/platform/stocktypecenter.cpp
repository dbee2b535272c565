/*
 * Answers whether a market belongs to the WP set and whether a (type, market, code) triple has
 * been registered. Both sets share one mutex: queries hold it shared, changes hold it exclusively.
 * Construction goes through reset(), so an object starts with the default markets and no typed
 * stocks.
 */
#include "jxservice/stocktypecenter.h"

#include <mutex>

namespace jxservice {

StockTypeCenter::StockTypeCenter() { reset(); }

const std::vector<std::string>& StockTypeCenter::defaultWPMarkets() {
    static const std::vector<std::string> markets = {"CME", "CBOT", "NYMEX", "COMEX", "LME",
                                                     "SGX", "ICE",  "EUREX", "TOCOM"};
    return markets;
}

// The match is exact, so case matters: "CME" is found among the defaults, "cme" is not.
bool StockTypeCenter::isWPMarket(const std::string& market) const {
    std::shared_lock<std::shared_mutex> lock(m_mtx);
    return m_setWPMarkets.count(market) != 0;
}

bool StockTypeCenter::isTypedStock(int type, const std::string& market,
                                   const std::string& code) const {
    std::shared_lock<std::shared_mutex> lock(m_mtx);
    return m_setTyped.count(std::make_tuple(type, market, code)) != 0;
}

// Replaces the whole set; an empty vector leaves no WP market, and duplicates collapse. The new
// set is built before locking, and the old one, swapped into next, is freed after the lock is
// released, which keeps the exclusive section short.
void StockTypeCenter::setWPMarkets(const std::vector<std::string>& markets) {
    std::set<std::string> next(markets.begin(), markets.end());
    std::unique_lock<std::shared_mutex> lock(m_mtx);
    m_setWPMarkets.swap(next);
}

void StockTypeCenter::addWPMarket(const std::string& market) {
    std::unique_lock<std::shared_mutex> lock(m_mtx);
    m_setWPMarkets.insert(market);
}

void StockTypeCenter::removeWPMarket(const std::string& market) {
    std::unique_lock<std::shared_mutex> lock(m_mtx);
    m_setWPMarkets.erase(market);
}

// Adding a triple twice keeps one entry, so a single removeTypedStock takes it out again.
void StockTypeCenter::addTypedStock(int type, const std::string& market, const std::string& code) {
    std::unique_lock<std::shared_mutex> lock(m_mtx);
    m_setTyped.insert(std::make_tuple(type, market, code));
}

void StockTypeCenter::removeTypedStock(int type, const std::string& market,
                                       const std::string& code) {
    std::unique_lock<std::shared_mutex> lock(m_mtx);
    m_setTyped.erase(std::make_tuple(type, market, code));
}

void StockTypeCenter::clearType(int type) {
    std::unique_lock<std::shared_mutex> lock(m_mtx);
    // erase returns the iterator after the removed entry; the loop advances by itself only when it
    // keeps one, so no entry is skipped.
    for (auto it = m_setTyped.begin(); it != m_setTyped.end();) {
        if (std::get<0>(*it) == type)
            it = m_setTyped.erase(it);
        else
            ++it;
    }
}

// Both sets change under one lock, so no reader sees the default markets together with old typed
// stocks.
void StockTypeCenter::reset() {
    const auto& d = defaultWPMarkets();
    std::set<std::string> markets(d.begin(), d.end());
    std::unique_lock<std::shared_mutex> lock(m_mtx);
    m_setWPMarkets.swap(markets);
    m_setTyped.clear();
}

}  // namespace jxservice
