#pragma once
// The library's loggers, over Apache log4cxx.
//
// Logger hierarchy (log4cxx names; a child inherits its parent's level and
// appenders, so configuring "feedra" covers the whole library):
//   feedra               the shared logger g_JXStdLogger: records, series
//                        file store, column tables, quote client, codec,
//                        instruments, configuration files
//   feedra.net           the RPC layer: connections, requests, handlers that
//                        raised (utils::g_netLogger)
//   feedra.marketstatus  the market status service, including its INFO line
//                        for every monitor message (utils::g_marketStatusLogger)
// The library never configures log4cxx: the host does (appenders, levels).
// Nothing is made at load: each logger is fetched from log4cxx on first use.
//
// Two forms of log line:
//  * printf-style:  jxStdLogNew(g_JXStdLogger, log4cxx::Level::getError(),
//                               "market = %s", market.c_str());
//    (the format is checked by the compiler; no source location is recorded)
//  * formatted text with the source location:
//        JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getInfo(),
//                  utils::safeFormat("seq: %1%", seq));
//    The macro tests the logger's effective level first, so the text is only
//    built when the line is written; it records the source name, function and
//    line. utils::safeFormat (utils/delayformat.h) is boost::format that never
//    throws; utils::levelOfIndex maps the numeric levels 0..5 of the library's
//    tables.
//
// Source names. A file that uses JXSTD_LOG names its source once, at global
// namespace scope after its includes:
//     FEEDRA_LOG_SOURCE("feedrapersist");
// The name, not the file's path, is what a log line carries as its file
// (log4cxx's %F and %l), so lines name the unit they come from and no build
// path reaches the binary. A file that logs without naming its source does
// not compile.
//
// All of it may be called from any thread (log4cxx loggers are thread-safe).

#include <atomic>
#include <string>

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

namespace utils {
// The names under which the library's loggers are registered with log4cxx.
extern const char* const kJXStdLoggerName;         // "feedra"
extern const char* const kNetLoggerName;           // "feedra.net"
extern const char* const kMarketStatusLoggerName;  // "feedra.marketstatus"
}  // namespace utils

// Handle of one logger of the library: a constant-initialised global that looks
// the logger up on first use, so it is safe to use at any time (also from
// static initialisers of other files and while the process exits). Usable
// where a log4cxx::LoggerPtr is expected:
//   g_JXStdLogger->isDebugEnabled()   jxStdLogNew(g_JXStdLogger, ...)
//   LOG4CXX_INFO(g_JXStdLogger, ...)
class JXStdLoggerHandle {
public:
    constexpr explicit JXStdLoggerHandle(const char* name) : m_name(name) {}
    JXStdLoggerHandle(const JXStdLoggerHandle&) = delete;
    JXStdLoggerHandle& operator=(const JXStdLoggerHandle&) = delete;

    // The logger; never null.
    const log4cxx::LoggerPtr& get() const;
    operator const log4cxx::LoggerPtr&() const { return get(); }
    log4cxx::Logger* operator->() const { return get().get(); }
    explicit operator bool() const { return true; }

private:
    const char* m_name;  // a string literal
    mutable std::atomic<const log4cxx::LoggerPtr*> m_logger{nullptr};  // never released
};

// The shared logger "feedra".
extern const JXStdLoggerHandle g_JXStdLogger;

// Logs one printf-style line at `level` when `logger` is enabled for it
// (a null logger or level logs nothing). Text of any length is accepted.
void jxStdLogNew(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level,
                 const char* format, ...) __attribute__((format(printf, 3, 4)));

namespace utils {

using ::g_JXStdLogger;
using ::jxStdLogNew;

// The children of the shared logger (see the hierarchy above).
extern const JXStdLoggerHandle g_netLogger;           // "feedra.net"
extern const JXStdLoggerHandle g_marketStatusLogger;  // "feedra.marketstatus"

// Writes `text` at `level` with the given source location, without testing the
// level again (callers use JXSTD_LOG, which tests it). `source` is the unit's
// name (FEEDRA_LOG_SOURCE); `source` and `function` must outlive the call's log
// event (string literals, __func__).
void jxStdLogAt(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level,
                const std::string& text, const char* source, const char* function, int line);

// The log4cxx level of a numeric level as the library's tables give it:
// 0 TRACE, 1 DEBUG, 2 INFO, 3 WARN, 4 ERROR, 5 FATAL; any other value gives
// a null pointer (so nothing is logged).
log4cxx::LevelPtr levelOfIndex(int index);

}  // namespace utils

// Names the log source of the file that uses JXSTD_LOG (see above).
#define FEEDRA_LOG_SOURCE(name)                  \
    namespace {                                  \
    constexpr char jxstdLogSource_[] = name;     \
    }                                            \
    static_assert(sizeof(jxstdLogSource_) > 1, "a log source needs a name")

// Logs `text` (evaluated only when the line is written) at `level` through
// `logger` with the file's source name and the caller's function and line.
#define JXSTD_LOG(logger, level, text)                                                     \
    do {                                                                                   \
        const ::log4cxx::LoggerPtr& jxstdLogLogger_ = (logger);                            \
        const ::log4cxx::LevelPtr& jxstdLogLevel_ = (level);                               \
        if (jxstdLogLogger_ && jxstdLogLevel_ && jxstdLogLogger_->isEnabledFor(jxstdLogLevel_)) \
            ::utils::jxStdLogAt(jxstdLogLogger_, jxstdLogLevel_, (text), jxstdLogSource_,  \
                                __func__, __LINE__);                                       \
    } while (0)
