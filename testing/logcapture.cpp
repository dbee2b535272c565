#include "testing/logcapture.h"

#include <mutex>

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/helpers/object.h>
#include <log4cxx/spi/loggingevent.h>

#include "utils/logger.h"

namespace feedra_testing {

struct LogCapture::State {
    std::mutex mtx;
    std::vector<LogLine> lines;
};

}  // namespace feedra_testing

// log4cxx's object macros name their helpers relative to namespace log4cxx.
namespace log4cxx {

class FeedraTestCaptureAppender : public AppenderSkeleton {
public:
    DECLARE_LOG4CXX_OBJECT(FeedraTestCaptureAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(FeedraTestCaptureAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    FeedraTestCaptureAppender() {}
    explicit FeedraTestCaptureAppender(std::shared_ptr<feedra_testing::LogCapture::State> state)
        : m_state(std::move(state)) {}

    void close() override {}
    bool requiresLayout() const override { return false; }

protected:
    void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) override {
        if (!m_state) return;
        feedra_testing::LogLine line;
        const log4cxx::LevelPtr& level = event->getLevel();
        if (level) {
            line.level = level->toInt();
            log4cxx::LogString name;
            level->toString(name);
            line.levelName = name;
        }
        line.message = event->getRenderedMessage();
        line.logger = event->getLoggerName();
        const log4cxx::spi::LocationInfo& where = event->getLocationInformation();
        if (where.getLineNumber() >= 0) {
            line.file = where.getFileName() ? where.getFileName() : "";
            line.function = where.getMethodName();
            line.line = where.getLineNumber();
        }
        std::lock_guard<std::mutex> lock(m_state->mtx);
        m_state->lines.push_back(std::move(line));
    }

private:
    std::shared_ptr<feedra_testing::LogCapture::State> m_state;
};

IMPLEMENT_LOG4CXX_OBJECT(FeedraTestCaptureAppender)

}  // namespace log4cxx

namespace feedra_testing {

LogCapture::LogCapture(const log4cxx::LevelPtr& level) : LogCapture(g_JXStdLogger.get(), level) {}

LogCapture::LogCapture(const log4cxx::LoggerPtr& logger, const log4cxx::LevelPtr& level)
    : m_logger(logger), m_state(std::make_shared<State>()) {
    m_oldLevel = m_logger->getLevel();
    m_logger->setLevel(level);
    m_appender = std::make_shared<log4cxx::FeedraTestCaptureAppender>(m_state);
    m_logger->addAppender(m_appender);
}

LogCapture::~LogCapture() {
    m_logger->removeAppender(m_appender);
    m_logger->setLevel(m_oldLevel);
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    return m_state->lines;
}

std::vector<std::string> LogCapture::messages() const {
    std::vector<std::string> out;
    std::lock_guard<std::mutex> lock(m_state->mtx);
    for (const auto& l : m_state->lines) out.push_back(l.message);
    return out;
}

size_t LogCapture::count(const std::string& text, int level) const {
    size_t n = 0;
    std::lock_guard<std::mutex> lock(m_state->mtx);
    for (const auto& l : m_state->lines)
        if ((level == 0 || l.level == level) && l.message.find(text) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    m_state->lines.clear();
}

}  // namespace feedra_testing
