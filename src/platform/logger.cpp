#include "utils/logger.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include <log4cxx/spi/location/locationinfo.h>

namespace utils {
const char* const kJXStdLoggerName = "feedra";
const char* const kNetLoggerName = "feedra.net";
const char* const kMarketStatusLoggerName = "feedra.marketstatus";

// The handles are constant-initialised (constexpr constructor), so they work
// before any dynamic initialiser of the library has run. The names are spelled
// here as literals because the constructor needs constant arguments; the test
// of the logger checks them against the names above.
const JXStdLoggerHandle g_netLogger("feedra.net");
const JXStdLoggerHandle g_marketStatusLogger("feedra.marketstatus");
}  // namespace utils

const JXStdLoggerHandle g_JXStdLogger("feedra");

const log4cxx::LoggerPtr& JXStdLoggerHandle::get() const {
    const log4cxx::LoggerPtr* logger = m_logger.load(std::memory_order_acquire);
    if (logger) return *logger;
    // Never destroyed: RPC threads may still log while the process exits.
    // log4cxx hands every caller the same logger, so a thread that loses the
    // race below only drops its own pointer.
    const log4cxx::LoggerPtr* mine = new log4cxx::LoggerPtr(log4cxx::Logger::getLogger(m_name));
    if (m_logger.compare_exchange_strong(logger, mine, std::memory_order_acq_rel)) return *mine;
    delete mine;
    return *logger;
}

void jxStdLogNew(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level,
                 const char* format, ...) {
    if (!logger || !level || !format || !logger->isEnabledFor(level)) return;
    char small[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        logger->forcedLog(level, std::string(small, static_cast<size_t>(n)));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    va_start(args, format);
    int m = std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    if (m < 0) return;
    logger->forcedLog(level, std::string(big.data(), std::min(static_cast<size_t>(m), big.size() - 1)));
}

namespace utils {

void jxStdLogAt(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level,
                const std::string& text, const char* source, const char* function, int line) {
    if (!logger || !level) return;
    const char* s = source ? source : "";
    logger->forcedLog(level, text, log4cxx::spi::LocationInfo(s, s, function ? function : "", line));
}

log4cxx::LevelPtr levelOfIndex(int index) {
    switch (index) {
        case 0: return log4cxx::Level::getTrace();
        case 1: return log4cxx::Level::getDebug();
        case 2: return log4cxx::Level::getInfo();
        case 3: return log4cxx::Level::getWarn();
        case 4: return log4cxx::Level::getError();
        case 5: return log4cxx::Level::getFatal();
        default: return log4cxx::LevelPtr();
    }
}

}  // namespace utils
