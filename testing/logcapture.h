#pragma once
// Captures the lines written to a log4cxx logger, for tests that check what the
// library logs. While a LogCapture lives, an appender attached to the logger
// (the library's shared logger by default) keeps every event's level, text and
// source location; the logger's level is lowered to `level` so that every line
// at or above it is written. The destructor detaches the appender and restores
// the logger's level. Captures may be nested; events may arrive from any thread.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

namespace feedra_testing {

struct LogLine {
    int level = 0;             // log4cxx level value: 5000 TRACE ... 50000 FATAL
    std::string levelName;     // "TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL"
    std::string message;
    std::string logger;
    std::string file;          // the source name the line gives (FEEDRA_LOG_SOURCE); empty when unknown
    std::string function;
    int line = -1;             // -1 when unknown
};

class LogCapture {
public:
    // Attaches to the library's shared logger.
    explicit LogCapture(const log4cxx::LevelPtr& level = log4cxx::Level::getTrace());
    LogCapture(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level);
    ~LogCapture();

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    // The messages, in order.
    std::vector<std::string> messages() const;
    // Lines whose message contains `text` (any level, or only `level` when it is
    // not 0).
    size_t count(const std::string& text, int level = 0) const;
    bool contains(const std::string& text) const { return count(text) > 0; }
    void clear();

    struct State;  // shared with the appender

private:
    log4cxx::LoggerPtr m_logger;
    log4cxx::LevelPtr m_oldLevel;
    std::shared_ptr<State> m_state;
    log4cxx::AppenderPtr m_appender;
};

}  // namespace feedra_testing
