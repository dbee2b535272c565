/*
 * Looks up and lists the components of ETFs and DRVX instruments, and tells whether an ETF is one
 * that needs cash. The ETF map is searched by a 64-bit key, which the cash test gets by hashing
 * the component code; the DRVX map is searched by the code string. A failed lookup logs an error
 * and returns a null pointer.
 */
#include "jxservice/quotestructs.h"

#include "jxservice/stocktypecenter.h"
#include "utils/delayformat.h"
#include "utils/logger.h"
#include "utils/singleton.h"
#include "utils/strutil.h"

FEEDRA_LOG_SOURCE("quotestructs");

namespace jxservice {

namespace {

// The security type of the ETFs that need cash for "SZ159900".
constexpr int kSZCashRequiredType = 10008;
const char* const kSZCashComponent = "SZ159900";

}  // namespace

std::shared_ptr<CETFComponentStockInfo> ETFDetail::getComponentStockInfo(uint64 key) {
    auto it = components.find(key);
    if (it != components.end()) return it->second;
    JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getError(),
              utils::safeFormat("component stock [%1%] not found for ETF [%2%]", key, code));
    return nullptr;
}

void ETFDetail::getAllComponentStocks(std::vector<std::shared_ptr<CETFComponentStockInfo>>& out) {
    // Appends: entries already in `out` stay, so the reservation counts them too.
    out.reserve(out.size() + components.size());
    for (const auto& kv : components) out.push_back(kv.second);
}

bool ETFDetail::isSZCashRequiredETF() {
    // The type test comes first because a lookup that misses logs an error, which would otherwise
    // happen for ordinary ETFs.
    if (!utils::CSingletonT<StockTypeCenter>::instance().isTypedStock(kSZCashRequiredType, market, code))
        return false;
    return getComponentStockInfo(utils::hash(kSZCashComponent)) != nullptr;
}

std::shared_ptr<CInstrumentDetail> DRVXDetail::getComponentStockInfo(const std::string& componentCode) {
    auto it = components.find(componentCode);
    if (it != components.end()) return it->second;
    JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getError(),
              utils::safeFormat("component stock [%s] not found for DRVX [%s]", componentCode, code));
    return nullptr;
}

void DRVXDetail::getAllComponentStocks(std::vector<std::shared_ptr<CInstrumentDetail>>& out) {
    out.reserve(out.size() + components.size());
    for (const auto& kv : components) out.push_back(kv.second);
}

}  // namespace jxservice
