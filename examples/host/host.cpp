// The smallest whole host of the quote client, built against the installed
// package alone:
//   start the RPC engine -> construct the client -> setMarkets -> init ->
//   subscribe -> (snapshots arrive on the engine's threads) ->
//   unsubscribe -> destroy the client -> stop the engine.
//
//   feedra_host HOST:PORT [MARKET:CODE] [--seconds N] [--log-config FILE]
//
// Prints the first snapshots of one instrument (default SH:600000) and stops
// after 3 snapshots or N seconds (default 10). Exit code 0 when a snapshot
// arrived, 1 when none did, 2 on bad arguments.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include <log4cxx/basicconfigurator.h>
#include <log4cxx/logger.h>
#include <log4cxx/propertyconfigurator.h>

#include "feedra/snapshot.h"
#include "feedra/tsmeta.h"
#include "feedra/wholefeedraclient.h"
#include "net/rpcengine.h"
#include "utils/singleton.h"

namespace {

bool splitAt(const std::string& text, std::string& left, std::string& right) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    left = text.substr(0, colon);
    right = text.substr(colon + 1);
    return true;
}

// A port: 1 to 65535, digits only.
bool portOf(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::atoi(text.c_str());
    return port >= 1 && port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    std::string server, instrument = "SH:600000", logConfig;
    int seconds = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) seconds = std::atoi(argv[++i]);
        else if (a == "--log-config" && i + 1 < argc) logConfig = argv[++i];
        else if (server.empty()) server = a;
        else instrument = a;
    }
    std::string host, portText, market, code;
    int port = 0;
    if (!splitAt(server, host, portText) || !portOf(portText, port) || !splitAt(instrument, market, code) ||
        seconds < 1) {
        std::fprintf(stderr, "usage: feedra_host HOST:PORT [MARKET:CODE] [--seconds N] [--log-config FILE]\n");
        return 2;
    }

    // 1. Logging is the host's: the library only writes to its loggers
    //    ("feedra" and its children).
    if (!logConfig.empty()) {
        log4cxx::PropertyConfigurator::configure(logConfig);
    } else {
        log4cxx::BasicConfigurator::configure();
        log4cxx::Logger::getLogger("feedra")->setLevel(log4cxx::Level::getWarn());
    }

    // 2. The RPC engine runs every connection, push and timer; without its
    //    threads the client never connects.
    net::RPCEngine& engine = utils::CSingletonT<net::RPCEngine>::instance();
    engine.start(2);

    std::mutex mtx;
    std::condition_variable arrived;
    int snapshots = 0;
    {
        // 3. One client per quote server; the markets to mirror; then init
        //    with the quote platform id.
        feedra::WholeFeedraClient client(host, port);
        client.setMarkets({market});
        client.init(20001);

        // 4. Subscribe to one instrument's snapshots (record type 3000). The
        //    callback runs on an engine thread with the client's lock held:
        //    keep it short, and never destroy the client from it.
        int64 id = 0;
        client.subscribe(feedra::TSMetaInfo(market, code, 3000, 0), id,
                         [&](std::shared_ptr<feedra::FeedraAllData> s) {
                             std::lock_guard<std::mutex> lock(mtx);
                             if (++snapshots <= 3)
                                 std::printf("%s:%s time %lld last %.2f volume %lld\n", market.c_str(),
                                             code.c_str(), static_cast<long long>(s->time), s->lastPrice,
                                             static_cast<long long>(s->volume));
                             arrived.notify_all();
                         });
        {
            std::unique_lock<std::mutex> lock(mtx);
            arrived.wait_for(lock, std::chrono::seconds(seconds), [&] { return snapshots >= 3; });
        }

        // 5. Shut down in this order: end the subscription, destroy the
        //    client (it waits for its running callbacks)...
        client.unsubscribe(id);
    }
    // ...and only then stop the engine's threads.
    engine.stop();

    std::printf("%d snapshots of %s:%s\n", snapshots, market.c_str(), code.c_str());
    std::fflush(stdout);
    return snapshots > 0 ? 0 : 1;
}
