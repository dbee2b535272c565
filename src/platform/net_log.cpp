#include "net_log.h"

#include "utils/logger.h"

namespace net {
namespace detail {

void logWarn(const std::string& text) {
    JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getWarn(), text);
}

void logInfo(const std::string& text) {
    JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getInfo(), text);
}

bool debugEnabled() { return g_JXStdLogger->isDebugEnabled(); }

void logDebug(const std::string& text) {
    JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getDebug(), text);
}

}  // namespace detail
}  // namespace net
