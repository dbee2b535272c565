#pragma once
// The RPC engine: the process-wide owner of the io_service on which every
// client of the RPC layer, every strand handed out and every timer made on
// them runs, and of the threads that run it.
//
// Reached as utils::CSingletonT<net::RPCEngine>::instance(). Its running state
// lives in an object that is never released, so a late callback or timer
// never meets a dead engine, also while the process exits.
//
// Threads are started and stopped explicitly (start/stop). Clients can be
// made before start: they connect once the threads run.
//
// Locks. The engine has one lock, taken inside each call and released before
// it returns; it is taken before a client's lock, and no callback or client
// operation that can call back runs with it held.

#include <boost/asio/io_service.hpp>
#include <boost/asio/strand.hpp>
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "net/rpcclient.h"

namespace utils {
class Configuration;
}

namespace net {

class EngineState;

class RPCEngine {
public:
    RPCEngine();
    // Does nothing: the running state stays (see the header comment).
    ~RPCEngine();
    RPCEngine(const RPCEngine&) = delete;
    RPCEngine& operator=(const RPCEngine&) = delete;

    // Starts `threads` (at least 1) threads running the io_service. False when
    // already running.
    bool start(int threads = 4);
    // Stops the threads and joins them. Called from one of them, it only asks
    // them to stop and returns false. Handlers not yet run stay queued and run
    // after the next start. True when it stopped them. A started engine is
    // also stopped at process exit, before the statics its handlers use are
    // destroyed; hosts should still stop it before unloading the library.
    bool stop();
    bool isRunning() const;

    // The engine's io_service.
    boost::asio::io_service& ioService();

    // A new client with these settings on the engine's io_service; never
    // empty (a bad address gives a client whose attempts fail with
    // kErrBadAddress). `name` is used for log lines only.
    boost::shared_ptr<RPCClient> createClientByConfig(const std::string& name,
                                                      const RPCClientConfig& config);
    // A new client configured from section `name` of the engine configuration:
    // keys "ip" and "port" give the address, and the optional keys
    // "requestTimeout", "reconnectInterval", "connectTimeout" and
    // "heartbeatTimeout" (seconds) the settings (defaults of RPCClientConfig).
    // Never empty: without a configuration or an "ip" the address is empty
    // and every attempt fails with kErrBadAddress.
    boost::shared_ptr<RPCClient> createClient(const std::string& name);

    // Keeps `client` for the engine's life under `name`. Every registration is
    // kept, two under one name included. `text` is kept with it (a note).
    void registTopologyClient(const std::string& name, const boost::shared_ptr<RPCClient>& client,
                              const std::string& text);
    // The clients registered under `name`, in registration order.
    std::vector<boost::shared_ptr<RPCClient>> topologyClients(const std::string& name) const;

    // The engine configuration: empty until setConfig gives one.
    boost::shared_ptr<utils::Configuration> config() const;
    void setConfig(const boost::shared_ptr<utils::Configuration>& config);

    // The strand of that name, shared by every caller of the name and made on
    // first use; empty while the engine is not running. Timers made on its
    // io_service run on the engine's threads.
    boost::shared_ptr<boost::asio::io_service::strand> getStrand(const std::string& name);

private:
    EngineState* m_state;  // never released
};

}  // namespace net
