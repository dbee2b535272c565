#pragma once
// The shared logger of the library, over Apache log4cxx.
//
// Every subsystem logs through the one logger named "feedra" (kJXStdLoggerName);
// the host configures it (appenders, level) with log4cxx as usual. Nothing is
// made at load: the logger is fetched from log4cxx on first use.
//
// Two forms of log line:
//  * printf-style:  jxStdLogNew(g_JXStdLogger, log4cxx::Level::getError(),
//                               "market = %s", market.c_str());
//    (the format is checked by the compiler; no source location is recorded)
//  * formatted text with the source location:
//        JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getInfo(),
//                  utils::safeFormat("seq: %1%", seq));
//    The macro tests the logger's effective level first, so the text is only
//    built when the line is written; it records file, function and line.
//    utils::safeFormat (utils/delayformat.h) is boost::format that never throws;
//    utils::levelOfIndex maps the numeric levels 0..5 of the library's tables.
// Both may be called from any thread (log4cxx loggers are thread-safe).

#include <string>

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

namespace utils {
// The name under which the shared logger is registered with log4cxx.
extern const char* const kJXStdLoggerName;  // "feedra"
}  // namespace utils

// Handle of the shared logger: a constant-initialised global that looks the
// logger up on first use, so it is safe to use at any time (also from static
// initialisers of other files). Usable where a log4cxx::LoggerPtr is expected:
//   g_JXStdLogger->isDebugEnabled()   jxStdLogNew(g_JXStdLogger, ...)
//   LOG4CXX_INFO(g_JXStdLogger, ...)
class JXStdLoggerHandle {
public:
    constexpr JXStdLoggerHandle() {}
    // The logger; never null.
    const log4cxx::LoggerPtr& get() const;
    operator const log4cxx::LoggerPtr&() const { return get(); }
    log4cxx::Logger* operator->() const { return get().get(); }
    explicit operator bool() const { return true; }
};

extern const JXStdLoggerHandle g_JXStdLogger;

// Logs one printf-style line at `level` when `logger` is enabled for it
// (a null logger or level logs nothing). Text of any length is accepted.
void jxStdLogNew(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level,
                 const char* format, ...) __attribute__((format(printf, 3, 4)));

namespace utils {

using ::g_JXStdLogger;
using ::jxStdLogNew;

// Writes `text` at `level` with the given source location, without testing the
// level again (callers use JXSTD_LOG, which tests it). `file` and `function`
// must outlive the call's log event (string literals, __FILE__, __func__).
void jxStdLogAt(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level,
                const std::string& text, const char* file, const char* function, int line);

// The log4cxx level of a numeric level as the library's tables give it:
// 0 TRACE, 1 DEBUG, 2 INFO, 3 WARN, 4 ERROR, 5 FATAL; any other value gives
// a null pointer (so nothing is logged).
log4cxx::LevelPtr levelOfIndex(int index);

}  // namespace utils

// Logs `text` (evaluated only when the line is written) at `level` through
// `logger` with the caller's file, function and line.
#define JXSTD_LOG(logger, level, text)                                                     \
    do {                                                                                   \
        const ::log4cxx::LoggerPtr& jxstdLogLogger_ = (logger);                            \
        const ::log4cxx::LevelPtr& jxstdLogLevel_ = (level);                               \
        if (jxstdLogLogger_ && jxstdLogLevel_ && jxstdLogLogger_->isEnabledFor(jxstdLogLevel_)) \
            ::utils::jxStdLogAt(jxstdLogLogger_, jxstdLogLevel_, (text), __FILE__, __func__, \
                                __LINE__);                                                 \
    } while (0)
