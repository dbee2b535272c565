#include "feedra/wholefeedraclient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "net/rpcclient.h"
#include "net/rpcengine.h"
#include "utils/configuration.h"
#include "utils/logger.h"
#include "utils/singleton.h"
#include "utils/compress.h"
#include "utils/strutil.h"
#include "utils/tradingtime.h"

FEEDRA_LOG_SOURCE("wholefeedraclient");

namespace feedra {

const std::string kWholeFeedraName = "wholefeedra";

namespace {

const char* const kDeliveryFunction = "feedra::WholeFeedraClient::doOnMarketFeedra";

net::RPCEngine& engine() { return utils::CSingletonT<net::RPCEngine>::instance(); }

int64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool priceValid(double price) {
    const double a = std::fabs(price);
    return a > 1e-5 && a <= 1e20;
}

// Builds a log text; a format fault (which boost::format reports by throwing)
// gives an empty text instead of reaching the caller.
template <class Build>
std::string safeText(Build build) {
    try {
        return build();
    } catch (...) {
        return std::string();
    }
}

bool enabled(const log4cxx::LevelPtr& level) { return g_JXStdLogger->isEnabledFor(level); }

void logDeliveryException(const std::string& market) {
    if (enabled(log4cxx::Level::getWarn()))
        jxStdLogNew(g_JXStdLogger, log4cxx::Level::getWarn(), "[exception] function = %s, market = %s",
                    kDeliveryFunction, market.c_str());
}

utils::DelayFormat makeStockLogFormat(const char* format, const std::string& market,
                                      const std::string& code, double price) {
    return utils::DelayFormat::of(format, market, code, price);
}

}  // namespace

// Keeps handlers given to the RPC layer away from a destroyed client. Each
// handler holds a shared pointer to this object (never to the client) and
// runs its body only between enter() and leave(); close() refuses every later
// enter() and waits for the bodies already running on other threads. Its
// mutex is a leaf.
//
// A client destroyed from inside one of its own handlers (a host callback
// that deletes it) cannot wait for that handler: the destructor runs on top
// of it. The destructor then abandons the client on its thread: the frames of
// that handler, once the host's code returns to them, touch nothing of the
// client again (abandonedHere) and leave its lock alone.
class ClientLiveness {
public:
    bool enter() {
        std::lock_guard<std::mutex> lock(m_mtx);
        if (m_closed) return false;
        ++m_active;
        ++m_threads[std::this_thread::get_id()];
        return true;
    }
    void leave() {
        std::lock_guard<std::mutex> lock(m_mtx);
        std::map<std::thread::id, int>::iterator t = m_threads.find(std::this_thread::get_id());
        if (t != m_threads.end() && --t->second == 0) m_threads.erase(t);
        if (--m_active == 0 || m_waiting) m_cv.notify_all();
    }
    // Whether a handler body runs on the calling thread.
    bool insideHere() const {
        std::lock_guard<std::mutex> lock(m_mtx);
        return m_threads.count(std::this_thread::get_id()) != 0;
    }
    // Refuses every later enter() and waits for the bodies running on other
    // threads (those of the calling thread, below it on its stack, cannot
    // end first). False when it was closed already.
    bool close() {
        std::unique_lock<std::mutex> lock(m_mtx);
        if (m_closed) return false;
        m_closed = true;
        m_waiting = true;
        m_cv.wait(lock, [this] {
            std::map<std::thread::id, int>::const_iterator own = m_threads.find(std::this_thread::get_id());
            return m_active == (own == m_threads.end() ? 0 : own->second);
        });
        m_waiting = false;
        return true;
    }
    // The client is being destroyed from inside a handler on this thread.
    void abandonHere() {
        std::lock_guard<std::mutex> lock(m_mtx);
        m_abandonedBy = std::this_thread::get_id();
        m_abandoned.store(true, std::memory_order_release);
    }
    // Whether the client was destroyed from inside a handler of this thread:
    // the handler's frames must then return without touching it.
    bool abandonedHere() const {
        if (!m_abandoned.load(std::memory_order_acquire)) return false;
        std::lock_guard<std::mutex> lock(m_mtx);
        return m_abandonedBy == std::this_thread::get_id();
    }

    // enter() and leave() around one handler body.
    class Scope {
    public:
        explicit Scope(ClientLiveness& l) : m_l(l), m_in(l.enter()) {}
        ~Scope() {
            if (m_in) m_l.leave();
        }
        explicit operator bool() const { return m_in; }

    private:
        ClientLiveness& m_l;
        bool m_in;
    };

private:
    mutable std::mutex m_mtx;
    std::condition_variable m_cv;
    bool m_closed = false;
    bool m_waiting = false;
    int m_active = 0;
    std::map<std::thread::id, int> m_threads;  // bodies running, per thread
    std::thread::id m_abandonedBy;
    std::atomic<bool> m_abandoned{false};
};

namespace {

// Thrown through the decoders when the host destroyed the client from inside
// its price-tick function.
struct ClientAbandoned {};

// The client lock of a handler frame that runs host code (the delivery of a
// push): released as usual, unless the host destroyed the client from inside
// that code, in which case the destructor has released it already.
// `holds` counts these frames (changed only by the lock's owner), so that the
// destructor knows how often to release the lock.
class HandlerLock {
public:
    HandlerLock(boost::recursive_mutex& mtx, int& holds, const boost::shared_ptr<ClientLiveness>& life)
        : m_mtx(mtx), m_holds(holds), m_life(life) {
        m_mtx.lock();
        ++m_holds;
    }
    ~HandlerLock() {
        if (m_life->abandonedHere()) return;
        --m_holds;
        m_mtx.unlock();
    }
    HandlerLock(const HandlerLock&) = delete;
    HandlerLock& operator=(const HandlerLock&) = delete;

private:
    boost::recursive_mutex& m_mtx;
    int& m_holds;
    boost::shared_ptr<ClientLiveness> m_life;
};

}  // namespace

// ---------------------------------------------------------------------------
// Construction

WholeFeedraClient::WholeFeedraClient(const std::string& host, int port)
    : m_spLiveness(boost::make_shared<ClientLiveness>()) {
    net::RPCClientConfig config;
    config.address = host + ":" + std::to_string(port);
    config.requestTimeout = 30;
    config.reconnectInterval = 3;
    config.connectTimeout = 3;
    config.heartbeatTimeout = 60;
    m_spRpcClient = engine().createClientByConfig(kWholeFeedraName, config);
    engine().registTopologyClient("vofeedra", m_spRpcClient, "");
}

WholeFeedraClient::WholeFeedraClient() : m_spLiveness(boost::make_shared<ClientLiveness>()) {}

WholeFeedraClient::~WholeFeedraClient() {
    // First: no handler may enter from now on, and those inside finish.
    stopHandlers();
    // Then the server is told: the mirror subscriptions end and the RPC
    // client, which the engine keeps, closes its connection for good.
    if (m_spRpcClient) {
        for (const std::map<std::string, int64>::value_type& seq : m_mapMirrorSeq)
            m_spRpcClient->unsubscribe("unsubscribeQuotesMirror", seq.second);
        m_mapMirrorSeq.clear();
        if (m_bConnectEvents) m_spRpcClient->unsubscribe(net::CONNECT_FUNC, m_nConnectSeq);
        m_spRpcClient->close();
    }
    // The timers are destroyed with m_mapTimer; their pending waits complete
    // with operation_aborted on the engine's threads and find the guard closed.
}

void WholeFeedraClient::stopHandlers() {
    if (m_spLiveness->insideHere() && !m_spLiveness->abandonedHere()) {
        // Destroyed from inside one of its own handlers. That handler cannot
        // end first, so it is abandoned instead: this thread lets go of the
        // client lock the delivery holds (other handlers wait for it) and
        // the handler's frames return without touching the client again.
        if (enabled(log4cxx::Level::getError()))
            jxStdLogNew(g_JXStdLogger, log4cxx::Level::getError(),
                        "[wholefeedraclient] [client-(QuotePlatformID:%d)] destroyed from inside its own callback: "
                        "the destructor does not wait for that callback; destroy the client from another thread",
                        int(m_nPlatformId));
        m_spLiveness->abandonHere();
        for (; m_nHandlerHolds > 0; --m_nHandlerHolds) m_mtxClient.unlock();
    }
    m_spLiveness->close();
}

void WholeFeedraClient::run() {}

std::string WholeFeedraClient::serverAddress() const {
    return m_spRpcClient ? m_spRpcClient->host() : std::string();
}

int WholeFeedraClient::serverPort() const { return m_spRpcClient ? m_spRpcClient->port() : 0; }

// ---------------------------------------------------------------------------
// Connection, mirror subscriptions, watchdog

void WholeFeedraClient::setMarkets(const std::vector<std::string>& markets) {
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    m_vecMarkets = markets;
}

void WholeFeedraClient::init(int platformId) {
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    m_nPlatformId = platformId;
    boost::shared_ptr<utils::Configuration> config = engine().config();
    if (config) {
        m_nTimeoutSec = config->readInt("feedra_config", "timeoutsec", 20);
        m_nMirrorCompressType = config->readInt("feedra_config", "mirrorCompressType", 1);
    }
    if (m_vecMarkets.empty())
        JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getWarn(), safeText([&] {
                      return (boost::format("[wholefeedraclient] [client-(QuotePlatformID:%d)] init without "
                                            "markets: nothing is mirrored; call setMarkets before init") %
                              m_nPlatformId)
                          .str();
                  }));
    makeMissingTimers();
    // A client without RPC client never connects: nothing to announce or watch.
    if (!m_spRpcClient) return;
    if (m_bConnectEvents) {
        // A later init: the connection events are heard already. Markets given
        // since then are mirrored now when connected (else at the connection).
        if (!m_bConnected) return;
        const std::vector<std::string> markets = m_vecMarkets;
        for (const std::string& market : markets)
            if (m_mapMirrorSeq.find(market) == m_mapMirrorSeq.end()) {
                subFeedraByMarket(market, m_nPlatformId);
                if (m_nTimeoutSec > 0) updateTimer(market);
            }
        return;
    }
    try {
        JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getInfo(), safeText([&] {
                      return (boost::format("[wholefeedraclient] [client-(QuotePlatformID:%d)] connecting "
                                            "to [VoFeedra]-[%s-%d]...") %
                              m_nPlatformId % serverAddress() % serverPort())
                          .str();
                  }));
        boost::shared_ptr<ClientLiveness> life = m_spLiveness;
        m_nConnectSeq = m_spRpcClient->emitSubscribe(
            net::CONNECT_FUNC, bson::BSONObj(), [this, life](const bson::BSONObj& result, const bson::BSONObj& error, bool) {
                ClientLiveness::Scope in(*life);
                if (in) onConnected(result, error);
            });
        m_bConnectEvents = true;
    } catch (...) {
        // init ends here; nothing is passed on.
    }
}

void WholeFeedraClient::onConnected(bson::BSONObj result, bson::BSONObj error) {
    (void)result;
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    if (error.objsize() > 5) {
        JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getWarn(), safeText([&] {
                      return (boost::format("[wholefeedra] [client-(QuotePlatformID:%d)] CONNECT to "
                                            "[VoFeedra]-[%s-%d] FAILED, error: %s") %
                              m_nPlatformId % serverAddress() % serverPort() % error.toString())
                          .str();
                  }));
        m_bConnected = false;
        return;
    }
    m_bConnected = true;
    JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getInfo(), safeText([&] {
                  return (boost::format("[wholefeedraclient] [client-(QuotePlatformID:%d)] CONNECT to "
                                        "[VoFeedra]-[%s-%d] SUCCEED") %
                          m_nPlatformId % serverAddress() % serverPort())
                      .str();
              }));
    // The engine runs now, whatever it did at init: markets whose timer could
    // not be made then get it here.
    makeMissingTimers();
    const std::vector<std::string> markets = m_vecMarkets;
    for (const std::string& market : markets) subFeedraByMarket(market, m_nPlatformId);
    if (m_nTimeoutSec > 0)
        for (const std::string& market : markets) updateTimer(market);
}

void WholeFeedraClient::makeMissingTimers() {
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    for (const std::string& market : m_vecMarkets) {
        if (m_mapTimer.find(market) != m_mapTimer.end()) continue;
        // Empty while the engine is not running: the timer is made later.
        boost::shared_ptr<boost::asio::io_service::strand> strand = engine().getStrand(kWholeFeedraName);
        if (!strand) continue;
        m_mapTimer[market] = boost::make_shared<boost::asio::deadline_timer>(strand->context());
    }
}

int64 WholeFeedraClient::subFeedraByMarket(const std::string& market, int platformId) {
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    if (!m_spRpcClient) return 0;
    // One subscription per market at a time: two would apply every delta twice.
    if (m_mapMirrorSeq.find(market) != m_mapMirrorSeq.end()) unSubFeedraByMarket(market, platformId);
    bson::BSONObjBuilder params;
    params.append("market", market);
    params.append("platform_id", platformId);
    params.append("T", m_nMirrorCompressType);
    if (m_mapStrand.find(market) == m_mapStrand.end()) {
        boost::shared_ptr<boost::asio::io_service::strand> strand = engine().getStrand(kWholeFeedraName);
        boost::mutex::scoped_lock strandLock(m_mtxStrand);
        if (strand) m_mapStrand[market] = strand;
    }
    boost::shared_ptr<ClientLiveness> life = m_spLiveness;
    const int64 seq = m_spRpcClient->emitSubscribe(
        "subscribeQuotesMirror", params.obj(),
        [this, life, market](const bson::BSONObj& result, const bson::BSONObj& error, bool) {
            ClientLiveness::Scope in(*life);
            if (in) onMarketFeedra(market, result, error);
        });
    JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getInfo(), safeText([&] {
                  return (boost::format("[wholefeedraclient] [client-(QuotePlatformID:%1%)] request "
                                        "subscribe quote for market [%2%], seq: %3%, compressType: %4%") %
                          m_nPlatformId % market % seq % m_nMirrorCompressType)
                      .str();
              }));
    m_mapMirrorSeq[market] = seq;
    // A new subscription starts a new silent period.
    noteActivity(market);
    return seq;
}

void WholeFeedraClient::unSubFeedraByMarket(const std::string& market, int platformId) {
    (void)platformId;
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    std::map<std::string, int64>::const_iterator it = m_mapMirrorSeq.find(market);
    const int64 seq = it == m_mapMirrorSeq.end() ? 0 : it->second;
    if (m_spRpcClient) m_spRpcClient->unsubscribe("unsubscribeQuotesMirror", seq);
    JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getInfo(), safeText([&] {
                  return (boost::format("[wholefeedraclient] [client-(QuotePlatformID:%d)] request "
                                        "unsubscribe quote for market [%s], seq: %ld") %
                          m_nPlatformId % market % seq)
                      .str();
              }));
    m_mapMirrorSeq.erase(market);
}

void WholeFeedraClient::subWholeFeedraForAllMarket(int platformId) {
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    const std::vector<std::string> markets = m_vecMarkets;
    for (const std::string& market : markets) subFeedraByMarket(market, platformId);
}

void WholeFeedraClient::onMarketFeedra(const std::string& market, bson::BSONObj result, bson::BSONObj error) {
    if (error.objsize() >= 6) {
        if (enabled(log4cxx::Level::getError()))
            jxStdLogNew(g_JXStdLogger, log4cxx::Level::getError(), "market feedra sub error, market = %s, message: %s",
                        market.c_str(), error.toString().c_str());
        return;
    }
    // Not the client lock: a thread holding it may be in the RPC client's
    // unsubscribe of this very subscription, waiting for this callback.
    boost::shared_ptr<boost::asio::io_service::strand> strand;
    {
        boost::mutex::scoped_lock strandLock(m_mtxStrand);
        std::map<std::string, boost::shared_ptr<boost::asio::io_service::strand>>::const_iterator it =
            m_mapStrand.find(market);
        if (it == m_mapStrand.end()) return;
        strand = it->second;
    }
    boost::shared_ptr<ClientLiveness> life = m_spLiveness;
    bson::BSONObj push = result.getOwned();
    strand->post([this, life, market, push]() {
        ClientLiveness::Scope in(*life);
        if (!in) return;
        {
            boost::recursive_mutex::scoped_lock lock(m_mtxClient);
            renewWatchdog(market);
            noteActivity(market);
        }
        doOnMarketFeedra(market, push);
    });
}

void WholeFeedraClient::updateTimer(const std::string& market) {
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    std::map<std::string, boost::shared_ptr<boost::asio::deadline_timer>>::iterator it = m_mapTimer.find(market);
    if (it == m_mapTimer.end()) return;
    boost::system::error_code ignored;
    it->second->cancel(ignored);
    if (m_nTimeoutSec <= 0) return;
    moveWatchdogDeadline(market);
    armTimer(market, boost::posix_time::seconds(m_nTimeoutSec));
}

// Starts the wait of the market's timer (client lock held, timer made).
void WholeFeedraClient::armTimer(const std::string& market, const boost::posix_time::time_duration& after) {
    const boost::shared_ptr<boost::asio::deadline_timer>& timer = m_mapTimer[market];
    boost::system::error_code ignored;
    timer->expires_at(boost::posix_time::microsec_clock::universal_time() + after, ignored);
    boost::shared_ptr<ClientLiveness> life = m_spLiveness;
    timer->async_wait([this, life, market](const boost::system::error_code& error) {
        ClientLiveness::Scope in(*life);
        if (!in || (!error && waitForRest(market))) return;
        onTimer(error, market);
    });
}

// A timer that woke before the deadline that pushes have moved on since it
// was set waits again for the rest (true then).
bool WholeFeedraClient::waitForRest(const std::string& market) {
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    if (m_nTimeoutSec <= 0 || m_mapTimer.find(market) == m_mapTimer.end()) return false;
    const int64 rest = m_mapWatch[market].watchdogDueMs - steadyMs();
    if (rest <= 0) return false;
    armTimer(market, boost::posix_time::milliseconds(rest));
    return true;
}

// What a push does to the market's watchdog (client lock held): it restarts
// the period, as updateTimer does, but only by moving the deadline: cancelling
// and restarting the timer at every push would cost engine work (an aborted
// wait to run, the timer queue to reorder) on the path to the subscribers.
void WholeFeedraClient::renewWatchdog(const std::string& market) {
    if (m_nTimeoutSec <= 0) {
        updateTimer(market);  // a period of 0 ends the watchdog at the next push
        return;
    }
    if (m_mapTimer.find(market) != m_mapTimer.end()) moveWatchdogDeadline(market);
}

// The market's watchdog is due a whole period from now.
void WholeFeedraClient::moveWatchdogDeadline(const std::string& market) {
    m_mapWatch[market].watchdogDueMs = steadyMs() + int64(m_nTimeoutSec) * 1000;
}

void WholeFeedraClient::onTimer(boost::system::error_code error, const std::string& market) {
    if (error == boost::asio::error::operation_aborted) return;
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    const std::vector<std::string> markets = m_vecMarkets;
    for (const std::string& m : markets) {
        std::map<std::string, boost::shared_ptr<boost::asio::deadline_timer>>::iterator it = m_mapTimer.find(m);
        if (it == m_mapTimer.end()) continue;
        boost::system::error_code ignored;
        it->second->cancel(ignored);
    }
    // Every expiry restarts all watchdogs, so the expiry of a closed market can
    // keep cancelling the wait of a silent trading market. Such a market is
    // also caught here: any watched market that trades and has heard nothing
    // for a whole period counts as expired. A silent trading market is thus
    // resubscribed within two periods, whatever the other markets do.
    bool resubscribe = utils::isInTradingTime(market);
    if (!resubscribe && m_nTimeoutSec > 0) {
        const int64 now = steadyMs();
        for (const std::string& m : markets) {
            if (m == market || m_mapTimer.find(m) == m_mapTimer.end()) continue;
            std::map<std::string, MarketWatch>::const_iterator w = m_mapWatch.find(m);
            const int64 last = w == m_mapWatch.end() ? 0 : w->second.lastActivityMs;
            if (now - last >= int64(m_nTimeoutSec) * 1000 && utils::isInTradingTime(m)) {
                resubscribe = true;
                break;
            }
        }
    }
    if (resubscribe) {
        JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getWarn(), safeText([&] {
                      return (boost::format("[wholefeedraclient] [client-(QuotePlatformID:%d)] timeout, "
                                            "resubscribe quote...") %
                              m_nPlatformId)
                          .str();
                  }));
        for (const std::string& m : markets) unSubFeedraByMarket(m, m_nPlatformId);
        subWholeFeedraForAllMarket(m_nPlatformId);
    }
    if (m_nTimeoutSec >= 1)
        for (const std::string& m : markets) updateTimer(m);
}

void WholeFeedraClient::startTime() {
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    if (m_nTimeoutSec <= 0) return;
    const std::vector<std::string> markets = m_vecMarkets;
    for (const std::string& market : markets) updateTimer(market);
}

void WholeFeedraClient::noteActivity(const std::string& market) {
    m_mapWatch[market].lastActivityMs = steadyMs();
}

// ---------------------------------------------------------------------------
// Decoding

bool WholeFeedraClient::decompressData(unsigned char* const data, uint64 size, std::vector<unsigned char>& out,
                                       int type) {
    int mode;
    switch (type) {
        case 1: mode = 1; break;
        case 3: case 6: mode = 3; break;
        case 4: case 5: mode = 4; break;
        default: return false;
    }
    return utils::decompressData(data, size, out, -1, mode);
}

MirrorDecodeStatus WholeFeedraClient::processMarketFeedra(const std::string& market, bson::BSONObj push,
                                                          SnapshotMap& out) {
    // `out` is not cleared before the decoders: they reuse its nodes.
    MirrorPushBuffer buffer;  // the document points into it
    bson::BSONObj document;
    MirrorDecodeStatus status = openMirrorPush(market, push, buffer.bytes(), document);
    if (status != MirrorDecodeStatus::Ok) {
        out.clear();
        return status;
    }
    if (isMirrorFullImage(document)) return processFirstMarketFeedra(market, document, out);
    return processSecondMarketFeedra(market, document, out);
}

MirrorDecodeStatus WholeFeedraClient::processFirstMarketFeedra(const std::string& market,
                                                               bson::BSONObj& document, SnapshotMap& out) {
    MirrorDecodeStatus status = decodeMirrorFullImage(market, document, m_mapCodeById[market], m_mapLatest[market],
                                                      guardedPriceTick(), out, m_mapRowIndex[market]);
    // A full image (even one whose rows proved malformed, since its dictionary
    // was taken) is a new base only when it decoded whole.
    if (status == MirrorDecodeStatus::Ok) m_mapWatch[market].stale = false;
    return status;
}

MirrorDecodeStatus WholeFeedraClient::processSecondMarketFeedra(const std::string& market,
                                                                bson::BSONObj& document, SnapshotMap& out) {
    // After a dropped push the held snapshots may miss a change; a delta on
    // top of them would show wrong prices, so deltas wait for a full image.
    MarketWatch& watch = m_mapWatch[market];
    if (watch.stale) {
        out.clear();
        requestFullImage(market);
        return MirrorDecodeStatus::Ok;
    }
    return decodeMirrorDelta(market, document, m_mapCodeById[market], m_mapLatest[market], guardedPriceTick(), out,
                             m_mapRowIndex[market]);
}

// The host's price-tick function as the decoders call it: should the host
// destroy the client from inside it, the decoding stops there (by an
// exception that only doOnMarketFeedra sees) instead of going on in a
// destroyed client.
PriceTickFunc WholeFeedraClient::guardedPriceTick() const {
    if (m_funcPriceTick.empty()) return PriceTickFunc();
    const boost::shared_ptr<ClientLiveness> life = m_spLiveness;
    const PriceTickFunc f = m_funcPriceTick;
    return [life, f](const std::string& market, const std::string& code) {
        const float tick = f(market, code);
        if (life->abandonedHere()) throw ClientAbandoned();
        return tick;
    };
}

// Marks the market's deltas as unusable and asks for a full image.
void WholeFeedraClient::markStale(const std::string& market) {
    m_mapWatch[market].stale = true;
    requestFullImage(market);
}

// Renews the market's mirror subscription (the server answers a subscription
// with a full image), at most once per watchdog period.
void WholeFeedraClient::requestFullImage(const std::string& market) {
    MarketWatch& watch = m_mapWatch[market];
    const int64 now = steadyMs();
    const int64 period = int64(std::max<int32>(m_nTimeoutSec, 1)) * 1000;
    if (watch.lastStaleResubMs >= 0 && now - watch.lastStaleResubMs < period) return;
    watch.lastStaleResubMs = now;
    if (!m_spRpcClient) return;
    unSubFeedraByMarket(market, m_nPlatformId);
    subFeedraByMarket(market, m_nPlatformId);
}

// ---------------------------------------------------------------------------
// Store, subscriptions, delivery

void WholeFeedraClient::registerPriceTickFunc(PriceTickFunc f) {
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    m_funcPriceTick = f;
}

std::shared_ptr<FeedraAllData> WholeFeedraClient::subscribe(const TSMetaInfo& key, int64& id,
                                                            FeedraCallback callback) {
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    m_nLastSubId += 1;
    id = m_nLastSubId;
    boost::shared_ptr<SubInfo>& entry = m_mapSubInfo[key];
    if (!entry) entry = boost::make_shared<SubInfo>();
    m_mapSubKey[id] = key;
    {
        boost::recursive_mutex::scoped_lock entryLock(entry->m_mtx);
        entry->m_setIds.insert(id);
        entry->m_mapCallback[id] = callback;
        indexDelivery(key, entry);
    }
    return getLatestFeedra(key);
}

namespace {

size_t codeHash(const std::string& code) { return std::hash<std::string>()(code); }

}  // namespace

WholeFeedraClient::Delivery* WholeFeedraClient::DeliveryGroup::find(const std::string& code, size_t hash) const {
    if (slots.empty()) return nullptr;
    const size_t mask = slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (!slot.delivery) return nullptr;
        if (slot.hash == hash && slot.delivery->code == code) return slot.delivery;
    }
}

// Files `delivery` (not yet in the table), growing the table to keep it at
// most 5/8 full.
void WholeFeedraClient::DeliveryGroup::put(Delivery* delivery, size_t hash) {
    if ((byCode.size() + 1) * 8 > slots.size() * 5) {
        std::vector<Slot> old(std::max<size_t>(16, slots.size() * 2));
        old.swap(slots);
        for (const Slot& slot : old)
            if (slot.delivery) put(slot.delivery, slot.hash);
    }
    const size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    while (slots[i].delivery) i = (i + 1) & mask;
    slots[i].hash = hash;
    slots[i].delivery = delivery;
}

// Removes `delivery` from the table, moving later slots of its run back so
// that every lookup still reaches its slot.
void WholeFeedraClient::DeliveryGroup::remove(const Delivery* delivery, size_t hash) {
    if (slots.empty()) return;
    const size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    while (slots[i].delivery && slots[i].delivery != delivery) i = (i + 1) & mask;
    if (!slots[i].delivery) return;
    for (size_t j = (i + 1) & mask; slots[j].delivery; j = (j + 1) & mask) {
        const size_t home = slots[j].hash & mask;
        // The slot at j may move to i when its home is not within (i, j].
        const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (between) continue;
        slots[i] = slots[j];
        i = j;
    }
    slots[i] = Slot();
}

// Files the entry of `key` in the delivery index, or renews its callbacks
// there, or removes it once it has no id left (client and entry locks held).
void WholeFeedraClient::indexDelivery(const TSMetaInfo& key, const boost::shared_ptr<SubInfo>& entry) {
    MarketDelivery& market = m_mapDelivery[key.market];
    std::vector<DeliveryGroup>::iterator group =
        std::lower_bound(market.groups.begin(), market.groups.end(), key, [](const DeliveryGroup& g, const TSMetaInfo& k) {
            return g.type != k.type ? g.type < k.type : g.period < k.period;
        });
    if (group == market.groups.end() || group->type != key.type || group->period != key.period) {
        if (entry->m_setIds.empty()) return;
        group = market.groups.insert(group, DeliveryGroup());
        group->type = key.type;
        group->period = key.period;
    }
    const size_t hash = codeHash(key.code);
    std::shared_ptr<Delivery>& delivery = group->byCode[key.code];
    if (!delivery) {
        delivery = std::make_shared<Delivery>();
        delivery->code = key.code;
        delivery->log = &market.logSlots[key.code];
        group->put(delivery.get(), hash);
    }
    auto callbacks = std::make_shared<std::vector<std::pair<int64, FeedraCallback>>>(entry->m_mapCallback.begin(),
                                                                                     entry->m_mapCallback.end());
    // A delivery in progress keeps the list it took; the next one takes this.
    delivery->callbacks = callbacks;
    if (entry->m_setIds.empty()) {
        group->remove(delivery.get(), hash);
        // A delivery in progress on this thread (a callback unsubscribing)
        // may still hold the entry.
        if (m_nDelivering > 0) m_vecRetired.push_back(delivery);
        group->byCode.erase(key.code);
        if (group->byCode.empty()) market.groups.erase(group);
    }
}

void WholeFeedraClient::unsubscribe(int64 id) {
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    std::map<int64, TSMetaInfo>::iterator k = m_mapSubKey.find(id);
    if (k == m_mapSubKey.end()) return;
    const TSMetaInfo key = k->second;
    std::map<TSMetaInfo, boost::shared_ptr<SubInfo>>::iterator e = m_mapSubInfo.find(key);
    if (e != m_mapSubInfo.end()) {
        bool empty;
        {
            boost::recursive_mutex::scoped_lock entryLock(e->second->m_mtx);
            e->second->m_setIds.erase(id);
            e->second->m_mapCallback.erase(id);
            empty = e->second->m_setIds.empty();
            indexDelivery(key, e->second);
        }
        if (empty) m_mapSubInfo.erase(e);
    }
    m_mapSubKey.erase(id);
    m_mapCallbackFault.erase(id);
}

std::shared_ptr<FeedraAllData> WholeFeedraClient::getLatestFeedra(const TSMetaInfo& key) {
    boost::recursive_mutex::scoped_lock lock(m_mtxClient);
    LatestStore::const_iterator byMarket = m_mapLatest.find(key.market);
    if (byMarket == m_mapLatest.end()) return std::shared_ptr<FeedraAllData>();
    MirrorLatestByCode::const_iterator byCode = byMarket->second.find(key.code);
    if (byCode == byMarket->second.end()) return std::shared_ptr<FeedraAllData>();
    if (priceValid(byCode->second->lastPrice)) return byCode->second;
    if (enabled(log4cxx::Level::getDebug()))
        jxStdLogNew(g_JXStdLogger, log4cxx::Level::getDebug(), "[wholefeedraclient] wrong feedra, key = %s, price = %lf",
                    key.getKey().c_str(), byCode->second->lastPrice);
    return std::shared_ptr<FeedraAllData>();
}

namespace {

// The lend of one market's kept result map to a push (see doOnMarketFeedra).
class KeptSnapshots {
public:
    KeptSnapshots(boost::unordered_map<std::string, WholeFeedraClient::SnapshotMap>& kept, const std::string& market,
                  WholeFeedraClient::SnapshotMap& push, const boost::shared_ptr<ClientLiveness>& life)
        : m_kept(kept), m_market(market), m_push(push), m_life(life) {
        const auto k = m_kept.find(market);
        if (k != m_kept.end()) m_push.swap(k->second);
    }
    ~KeptSnapshots() {
        if (m_life->abandonedHere()) return;  // the client, and `m_kept` with it, is gone
        try {
            m_kept[m_market].swap(m_push);
        } catch (...) {
            // No room for the market's entry: the next push allocates anew.
        }
    }

private:
    boost::unordered_map<std::string, WholeFeedraClient::SnapshotMap>& m_kept;
    const std::string& m_market;
    WholeFeedraClient::SnapshotMap& m_push;
    boost::shared_ptr<ClientLiveness> m_life;
};

}  // namespace

void WholeFeedraClient::doOnMarketFeedra(const std::string& market, bson::BSONObj push) {
    const boost::shared_ptr<ClientLiveness> life = m_spLiveness;
    HandlerLock lock(m_mtxClient, m_nHandlerHolds, life);
    // The market's map of its last push is swapped into this push's own map,
    // whose nodes the decoders then reuse, and swapped back when the push is
    // done; but not if a callback (or the price-tick function) destroyed the
    // client meanwhile. So nothing the delivery reads belongs to the client.
    SnapshotMap snapshots;
    KeptSnapshots kept(m_mapKeptSnapshots, market, snapshots, life);
    bool dropped = false;
    try {
        const MirrorDecodeStatus status = processMarketFeedra(market, push, snapshots);
        if (status == MirrorDecodeStatus::UnknownCompression) {
            // Already logged by the decoder; the market missed a push.
            markStale(market);
            return;
        }
        dropped = status == MirrorDecodeStatus::Malformed;
    } catch (...) {
        // The BSON library's or the price-tick function's exception.
        if (life->abandonedHere()) return;
        dropped = true;
    }
    if (dropped) {
        logDeliveryException(market);
        markStale(market);
        return;
    }
    try {
        sendMarketFeedra(market, snapshots);
    } catch (...) {
        if (life->abandonedHere()) return;
        logDeliveryException(market);
    }
}

void WholeFeedraClient::sendMarketFeedra(const std::string& market, const SnapshotMap& snapshots) {
    // Held here, not through `this`: a callback may destroy the client.
    const boost::shared_ptr<ClientLiveness> life = m_spLiveness;
    HandlerLock lock(m_mtxClient, m_nHandlerHolds, life);
    boost::unordered_map<std::string, MarketDelivery>::iterator byMarket = m_mapDelivery.find(market);
    if (byMarket == m_mapDelivery.end() || snapshots.empty()) return;

    // The matching entries, in registry order (record type, period, code),
    // each with its snapshot. Within a group, walk whichever side is smaller:
    // the push's codes (already in code order) or the group's codes (sorted
    // after). The client lock is held throughout, so only this thread's own
    // callbacks can change the index meanwhile; an entry they remove is kept
    // until the delivery ends.
    struct Hit {
        const std::string* code;
        const std::shared_ptr<FeedraAllData>* snapshot;
        Delivery* delivery;
    };
    std::vector<Hit> hits;
    std::vector<size_t> hashes;                             // of the push's codes, in code order
    std::vector<const SnapshotMap::value_type*> items;  // the push's snapshots, in code order
    for (const DeliveryGroup& group : byMarket->second.groups) {
        if (snapshots.size() <= group.byCode.size()) {
            // Hash every code first; then, a few codes ahead of the lookup,
            // fetch the code's home slot, and nearer, the entry that slot
            // names, so that the lookups overlap their cache misses.
            if (hashes.empty()) {
                hashes.reserve(snapshots.size());
                items.reserve(snapshots.size());
                for (const SnapshotMap::value_type& s : snapshots) {
                    hashes.push_back(codeHash(s.first));
                    items.push_back(&s);
                }
            }
            const size_t mask = group.slots.size() - 1;
            const size_t n = items.size();
            const size_t kSlotAhead = 16, kEntryAhead = 8;
            for (size_t i = 0; i < std::min(n, kSlotAhead); ++i) __builtin_prefetch(&group.slots[hashes[i] & mask]);
            for (size_t i = 0; i < n; ++i) {
                if (i + kSlotAhead < n) __builtin_prefetch(&group.slots[hashes[i + kSlotAhead] & mask]);
                if (i + kEntryAhead < n) {
                    const DeliveryGroup::Slot& home = group.slots[hashes[i + kEntryAhead] & mask];
                    if (home.delivery) __builtin_prefetch(home.delivery);
                }
                Delivery* d = group.find(items[i]->first, hashes[i]);
                if (d) {
                    __builtin_prefetch(d->log);  // for the price log below
                    hits.push_back(Hit{&items[i]->first, &items[i]->second, d});
                }
            }
        } else {
            const size_t first = hits.size();
            for (const auto& d : group.byCode) {
                SnapshotMap::const_iterator s = snapshots.find(d.first);
                if (s != snapshots.end()) hits.push_back(Hit{&s->first, &s->second, d.second.get()});
            }
            std::sort(hits.begin() + long(first), hits.end(),
                      [](const Hit& a, const Hit& b) { return *a.code < *b.code; });
        }
    }
    if (hits.empty()) return;

    // The price log of every hit, under one lock. A few hits ahead, the
    // instrument's price state is fetched, and the callback list that the
    // calls below read.
    {
        boost::recursive_mutex::scoped_lock logLock(m_mtxStockLog);
        const size_t kAhead = 8;
        for (size_t i = 0; i < hits.size(); ++i) {
            if (i + kAhead < hits.size()) {
                const Delivery& next = *hits[i + kAhead].delivery;
                if (next.log->state) __builtin_prefetch(next.log->state);
                __builtin_prefetch(next.callbacks.get());
            }
            const Hit& hit = hits[i];
            priceLog(market, *hit.code, (*hit.snapshot)->lastPrice, *hit.delivery->log);
        }
    }

    struct InDelivery {
        WholeFeedraClient& client;
        const ClientLiveness& life;
        InDelivery(WholeFeedraClient& c, const ClientLiveness& l) : client(c), life(l) { ++client.m_nDelivering; }
        ~InDelivery() {
            if (life.abandonedHere()) return;  // the client is gone
            if (--client.m_nDelivering == 0) client.m_vecRetired.clear();
        }
    } inDelivery(*this, *life);
    for (const Hit& hit : hits) {
        const std::shared_ptr<FeedraAllData>& snapshot = *hit.snapshot;
        // The list as it is now: a callback that subscribes or unsubscribes
        // replaces the entry's list for the next delivery.
        const std::shared_ptr<const std::vector<std::pair<int64, FeedraCallback>>> callbacks =
            hit.delivery->callbacks;
        for (const std::pair<int64, FeedraCallback>& cb : *callbacks) {
            // An empty callback is skipped, and a throwing one is logged: one
            // host callback never keeps the snapshot from the others.
            if (cb.second.empty()) continue;
            try {
                cb.second(snapshot);
            } catch (const std::exception& e) {
                if (life->abandonedHere()) return;
                logCallbackException(market, *hit.code, cb.first, e.what());
            } catch (...) {
                if (life->abandonedHere()) return;
                logCallbackException(market, *hit.code, cb.first, "unknown exception");
            }
            // The callback destroyed the client: nothing of it may be touched.
            if (life->abandonedHere()) return;
        }
    }
}

// The price log of one delivered snapshot: what processStockLog does with the
// texts of delivery, through the instrument's slot (found once) rather than a
// key built and looked up at every push; the text is only made when logged.
// m_mtxStockLog held.
void WholeFeedraClient::priceLog(const std::string& market, const std::string& code, double price,
                                 StockLogSlot& slot) {
    const bool good = priceValid(price);
    if (!notePriceState(market, code, good, slot.state)) return;
    const char* format = good ? "[wholefeedraclient] good feedra on sub, market = %1%, stock = %2%, price = %3$.4f"
                              : "[wholefeedraclient] wrong feedra on sub, market = %1%, stock = %2%, price = %3$.4f";
    const utils::DelayFormat text = makeStockLogFormat(format, market, code, price);
    JXSTD_LOG(g_JXStdLogger, utils::levelOfIndex(good ? 2 : 4), safeText([&] { return text.format(); }));
}

// Records `good` as the price state of (market, code) (m_mtxStockLog held);
// true when a line is due: the state changed, or the first state is wrong.
// `state` is the instrument's value in m_mapStockLogState, looked up (and
// made) when null.
bool WholeFeedraClient::notePriceState(const std::string& market, const std::string& code, bool good,
                                       bool*& state) {
    if (!state) {
        std::pair<std::map<std::string, bool>::iterator, bool> made =
            m_mapStockLogState.emplace(utils::voStockKey(market, code), good);
        state = &made.first->second;
        if (made.second) return !good;
    }
    const bool changed = *state != good;
    *state = good;
    return changed;
}

// At most one line per subscription per watchdog period (one second at least):
// a callback that throws at every push would otherwise flood the log. The next
// line written tells how many were left out.
void WholeFeedraClient::logCallbackException(const std::string& market, const std::string& code, int64 id,
                                             const char* what) {
    CallbackFault& fault = m_mapCallbackFault[id];
    const int64 now = steadyMs();
    const int64 period = int64(std::max<int32>(m_nTimeoutSec, 1)) * 1000;
    if (fault.lastLogMs >= 0 && now - fault.lastLogMs < period) {
        ++fault.suppressed;
        return;
    }
    if (enabled(log4cxx::Level::getWarn())) {
        if (fault.suppressed == 0)
            jxStdLogNew(g_JXStdLogger, log4cxx::Level::getWarn(),
                        "[exception] function = %s, market = %s, code = %s, subscription = %lld, error: %s",
                        kDeliveryFunction, market.c_str(), code.c_str(), (long long)id, what);
        else
            jxStdLogNew(g_JXStdLogger, log4cxx::Level::getWarn(),
                        "[exception] function = %s, market = %s, code = %s, subscription = %lld, error: %s "
                        "(%lld more since the last line)",
                        kDeliveryFunction, market.c_str(), code.c_str(), (long long)id, what,
                        (long long)fault.suppressed);
    }
    fault.lastLogMs = now;
    fault.suppressed = 0;
}

void WholeFeedraClient::processStockLog(bool good, std::string market, std::string code, int level,
                                        utils::DelayFormat text) {
    boost::recursive_mutex::scoped_lock lock(m_mtxStockLog);
    bool* state = nullptr;
    if (notePriceState(market, code, good, state))
        JXSTD_LOG(g_JXStdLogger, utils::levelOfIndex(level), safeText([&] { return text.format(); }));
}

}  // namespace feedra
