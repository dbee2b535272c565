#include "utils/logger.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include <log4cxx/spi/location/locationinfo.h>

namespace utils {
const char* const kJXStdLoggerName = "feedra";
}  // namespace utils

const JXStdLoggerHandle g_JXStdLogger;

const log4cxx::LoggerPtr& JXStdLoggerHandle::get() const {
    // Never destroyed: RPC threads may still log while the process exits.
    static const log4cxx::LoggerPtr* const logger =
        new log4cxx::LoggerPtr(log4cxx::Logger::getLogger(utils::kJXStdLoggerName));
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
                const std::string& text, const char* file, const char* function, int line) {
    if (!logger || !level) return;
    const char* f = file ? file : "";
    const char* slash = std::strrchr(f, '/');
    logger->forcedLog(level, text,
                      log4cxx::spi::LocationInfo(f, slash ? slash + 1 : f,
                                                 function ? function : "", line));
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
