// The RPC engine (see net/rpcengine.h).

#include "net/rpcengine.h"

#include <boost/make_shared.hpp>
#include <cstdlib>
#include <log4cxx/logmanager.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

#include "net_log.h"
#include "utils/configuration.h"

namespace net {

class EngineState {
public:
    boost::asio::io_service io;

    mutable std::mutex mutex;  // guards everything below
    std::unique_ptr<boost::asio::io_service::work> work;
    std::vector<std::thread> threads;
    bool running = false;
    std::map<std::string, boost::shared_ptr<boost::asio::io_service::strand>> strands;
    struct Topology {
        std::string name;
        boost::shared_ptr<RPCClient> client;
        std::string text;
    };
    std::vector<Topology> topology;
    boost::shared_ptr<utils::Configuration> config;

    bool onEngineThread() const {
        std::thread::id self = std::this_thread::get_id();
        for (const std::thread& t : threads)
            if (t.get_id() == self) return true;
        return false;
    }
};

namespace {
void runLoop(boost::asio::io_service* io) {
    // A handler's exception must not end the thread: log it and run on.
    for (;;) {
        try {
            io->run();
            return;
        } catch (const std::exception& e) {
            detail::logWarn(std::string("[net] handler raised an exception: ") + e.what());
        } catch (...) {
            detail::logWarn("[net] handler raised an unknown exception");
        }
    }
}

// Stops and joins the threads of a state; false when not running or when
// called from one of its own threads (then they are only asked to stop).
bool stopState(EngineState& state) {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.running) return false;
        state.work.reset();
        state.io.stop();
        if (state.onEngineThread()) return false;  // they stop; the next stop joins
        threads.swap(state.threads);
        state.running = false;
    }
    for (std::thread& t : threads) t.join();
    return true;
}

// Threads still running when the process exits would meet log4cxx and other
// statics after their destruction. The first start of an engine registers it
// here, and the first start of all registers stopAtExit: atexit handlers and
// static destructors run in reverse order of registration, so the threads are
// stopped and joined before anything that existed at that start is destroyed.
// The logging system is brought up first for that reason. States are never
// released, so the list never dangles.
std::mutex g_startedMutex;
std::vector<EngineState*>* g_started = new std::vector<EngineState*>;

void stopAtExit() {
    std::vector<EngineState*> states;
    {
        std::lock_guard<std::mutex> lock(g_startedMutex);
        states = *g_started;
    }
    for (EngineState* s : states) stopState(*s);
}

void registerStopAtExit(EngineState* state) {
    static const bool registered = [] {
        log4cxx::LogManager::getRootLogger();
        return std::atexit(stopAtExit) == 0;
    }();
    (void)registered;
    std::lock_guard<std::mutex> lock(g_startedMutex);
    for (EngineState* s : *g_started)
        if (s == state) return;
    g_started->push_back(state);
}
}  // namespace

RPCEngine::RPCEngine() : m_state(new EngineState) {}

RPCEngine::~RPCEngine() {}

bool RPCEngine::start(int threads) {
    registerStopAtExit(m_state);
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->running) return false;
    if (threads < 1) threads = 1;
    m_state->io.restart();
    m_state->work.reset(new boost::asio::io_service::work(m_state->io));
    for (int i = 0; i < threads; ++i) m_state->threads.emplace_back(runLoop, &m_state->io);
    m_state->running = true;
    return true;
}

bool RPCEngine::stop() { return stopState(*m_state); }

bool RPCEngine::isRunning() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->running;
}

boost::asio::io_service& RPCEngine::ioService() { return m_state->io; }

boost::shared_ptr<RPCClient> RPCEngine::createClientByConfig(const std::string& name,
                                                             const RPCClientConfig& config) {
    if (detail::debugEnabled())
        detail::logDebug("[net] client " + name + " of " + config.address + " created");
    return boost::make_shared<RPCClient>(m_state->io, config);
}

boost::shared_ptr<RPCClient> RPCEngine::createClient(const std::string& name) {
    RPCClientConfig c;
    boost::shared_ptr<utils::Configuration> conf = config();
    if (conf && conf->has(name, "ip")) {
        c.address = conf->read(name, "ip") + ":" + std::to_string(conf->readInt(name, "port", 0));
        c.requestTimeout = conf->readInt(name, "requestTimeout", c.requestTimeout);
        c.reconnectInterval = conf->readInt(name, "reconnectInterval", c.reconnectInterval);
        c.connectTimeout = conf->readInt(name, "connectTimeout", c.connectTimeout);
        c.heartbeatTimeout = conf->readInt(name, "heartbeatTimeout", c.heartbeatTimeout);
    } else {
        detail::logWarn("[net] no address configured for client " + name);
    }
    return createClientByConfig(name, c);
}

void RPCEngine::registTopologyClient(const std::string& name,
                                     const boost::shared_ptr<RPCClient>& client,
                                     const std::string& text) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->topology.push_back(EngineState::Topology{name, client, text});
}

std::vector<boost::shared_ptr<RPCClient>> RPCEngine::topologyClients(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<boost::shared_ptr<RPCClient>> out;
    for (const auto& t : m_state->topology)
        if (t.name == name) out.push_back(t.client);
    return out;
}

boost::shared_ptr<utils::Configuration> RPCEngine::config() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->config;
}

void RPCEngine::setConfig(const boost::shared_ptr<utils::Configuration>& config) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->config = config;
}

boost::shared_ptr<boost::asio::io_service::strand> RPCEngine::getStrand(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->running) return boost::shared_ptr<boost::asio::io_service::strand>();
    auto& slot = m_state->strands[name];
    if (!slot) slot = boost::make_shared<boost::asio::io_service::strand>(m_state->io);
    return slot;
}

}  // namespace net
