#include "net_log.h"

#include "utils/logger.h"

namespace net {
namespace detail {

namespace {

const char kSource[] = "net";

void logAt(const log4cxx::LevelPtr& level, const std::string& text, const char* function, int line) {
    const log4cxx::LoggerPtr& logger = utils::g_netLogger;
    if (logger->isEnabledFor(level)) utils::jxStdLogAt(logger, level, text, kSource, function, line);
}

}  // namespace

void logWarn(const std::string& text, const char* function, int line) {
    logAt(log4cxx::Level::getWarn(), text, function, line);
}

void logInfo(const std::string& text, const char* function, int line) {
    logAt(log4cxx::Level::getInfo(), text, function, line);
}

bool debugEnabled() { return utils::g_netLogger->isDebugEnabled(); }

void logDebug(const std::string& text, const char* function, int line) {
    logAt(log4cxx::Level::getDebug(), text, function, line);
}

}  // namespace detail
}  // namespace net
