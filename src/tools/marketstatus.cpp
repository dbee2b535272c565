/*
 * Keeps a table of date and status per market, fed by a remote monitor, and signals changes to
 * registered slots. Starting up asks once for a full snapshot and then subscribes to connection
 * events; each successful event starts a "watch" from the last version seen, whose messages update
 * the same table. The table is guarded by a shared mutex, which is released before slots are
 * called, so they may call the getters. The object must be owned by a boost::shared_ptr before
 * init, because its callbacks hold shared references to it.
 */
#include "tools/marketstatus.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>
#include <boost/weak_ptr.hpp>

#include "net/rpcclient.h"
#include "net/rpcengine.h"
#include "utils/configuration.h"
#include "utils/delayformat.h"
#include "utils/logger.h"
#include "utils/singleton.h"

FEEDRA_LOG_SOURCE("marketstatus");

namespace tools {

namespace {

const char kPath[] = "marketStatus";
const char kSection[] = "monitor";
const int kDefaultPort = 60000;

// A double truncated toward zero into [lo, hi]; NaN gives 0.
template <typename T>
T truncateDouble(double d) {
    // NaN has to go first: it compares false with both bounds and would reach the cast, which is
    // undefined for it.
    if (std::isnan(d)) return 0;
    const double lo = static_cast<double>(std::numeric_limits<T>::min());
    const double hi = static_cast<double>(std::numeric_limits<T>::max());
    if (d <= lo) return std::numeric_limits<T>::min();
    // The largest int64 isn't exact as a double and rounds up to 2^63, which no longer fits.
    // Testing with >= catches that value too, before the cast.
    if (d >= hi) return std::numeric_limits<T>::max();
    return static_cast<T>(d);
}

// "version" and "status": a 32-bit reading of any number, 0 otherwise.
int32 readInt32(const bson::BSONElement& e) {
    switch (e.type()) {
        case bson::NumberDouble: return truncateDouble<int32>(e._numberDouble());
        case bson::NumberInt: return e._numberInt();
        case bson::NumberLong:
            // A 64-bit value keeps its low 32 bits instead of saturating as a double does:
            // 4294967297, which is 2^32 + 1, reads as 1. The unsigned steps make the cut well
            // defined.
            return static_cast<int32>(static_cast<uint32_t>(static_cast<uint64>(e._numberLong())));
        default: return 0;
    }
}

// "date": a 64-bit reading of any number, 0 otherwise.
int64 readInt64(const bson::BSONElement& e) {
    switch (e.type()) {
        case bson::NumberDouble: return truncateDouble<int64>(e._numberDouble());
        case bson::NumberInt: return e._numberInt();
        case bson::NumberLong: return e._numberLong();
        default: return 0;
    }
}

void warnDropped(const char* why, const bson::BSONObj& message) {
    JXSTD_LOG(utils::g_marketStatusLogger, log4cxx::Level::getWarn(),
              utils::safeFormat("[marketstatus] message dropped (%1%): %2%", why,
                                message.toString()));
}

}  // namespace

// Without an io_service, changes found in a "get" message are stored but not signalled; only the
// init overload that takes one sets it.
MarketStatus::MarketStatus() : m_pIoService(nullptr), m_nVersion(0) {}

MarketStatus::~MarketStatus() {}

// Reads the monitor's address and applies one "get" reply to the table. False means the service
// can't start at all. True says only that the request was made: a malformed reply is dropped by
// onMarketStatus, and the watch that follows starts from whatever version is held by then.
bool MarketStatus::fetchSnapshot(const boost::shared_ptr<utils::Configuration>& config,
                                 std::string& ip, int& port) {
    // shared_from_this() throws on an object no shared_ptr owns, so ownership is checked here,
    // before any request or callback needs it.
    if (weak_from_this().expired() || !config) {
        JXSTD_LOG(utils::g_marketStatusLogger, log4cxx::Level::getError(),
                  std::string(config ? "[marketstatus] init: the service is not owned by a "
                                       "boost::shared_ptr; not started"
                                     : "[marketstatus] init: no configuration; not started"));
        return false;
    }
    ip = config->read(kSection, "ip");  // values come trimmed
    if (ip.empty()) {
        // Without an address there is nothing to ask or to watch; say so once
        // instead of letting the request and its empty reply fail in turn.
        JXSTD_LOG(utils::g_marketStatusLogger, log4cxx::Level::getError(),
                  std::string("[marketstatus] init: no monitor address: key \"ip\" of section "
                              "[monitor] is missing or empty; not started"));
        return false;
    }
    port = config->readInt(kSection, "port", kDefaultPort);
    onMarketStatus(net::safeRequest(ip, port, "get", BSON("path" << kPath)), bson::BSONObj());
    return true;
}

// Uses a client made by the shared RPC engine and doesn't set an io_service, so the snapshot fills
// the table without calling slots.
void MarketStatus::init(boost::shared_ptr<utils::Configuration>& config) {
    std::string ip;
    int port = 0;
    if (!fetchSnapshot(config, ip, port)) return;
    startClient(utils::CSingletonT<net::RPCEngine>::instance().createClient(kSection), false);
}

// Runs its own client on the caller's io_service, with reconnection. Only the address of io is
// kept, so io must outlive this object's use of it.
void MarketStatus::init(boost::asio::io_service& io,
                        const boost::shared_ptr<utils::Configuration>& config) {
    std::string ip;
    int port = 0;
    // Set before the "get", whose changed entries are posted to it.
    boost::asio::io_service* const previous = m_pIoService;
    m_pIoService = &io;
    if (!fetchSnapshot(config, ip, port)) {
        // Nothing was started, so a failed call leaves the earlier setting in place.
        m_pIoService = previous;
        return;
    }
    startClient(boost::make_shared<net::RPCClient>(io, ip, port), true);
}

void MarketStatus::startClient(const boost::shared_ptr<net::RPCClient>& client, bool viaReconnect) {
    // Stored before subscribing, because onConnectionStatus reads this member and returns without
    // a watch when it is empty.
    m_spRpcClient = client;
    // The callback holds a shared reference, so the service can't be destroyed while the callback
    // is still held.
    boost::shared_ptr<MarketStatus> self = shared_from_this();
    auto onEvent = [self](const bson::BSONObj& result, const bson::BSONObj& error, bool) {
        self->onConnectionStatus(result, error);
    };
    if (!viaReconnect) {
        client->emitSubscribe(net::CONNECT_FUNC, bson::BSONObj(), onEvent);
        return;
    }
    // The adapter needs the client; a weak pointer keeps the client's own
    // callback from holding the client alive.
    boost::weak_ptr<net::RPCClient> weakClient = client;
    net::RPCCallback handler = onEvent;
    client->emitSubscribe(
        net::CONNECT_FUNC, BSON("success" << true),
        [weakClient, handler](const bson::BSONObj& result, const bson::BSONObj& error, bool flag) {
            // Locking fails once the client is gone; the event is then ignored. Otherwise the
            // reconnect helper receives the event along with the handler that starts the watch.
            boost::shared_ptr<net::RPCClient> c = weakClient.lock();
            if (c) net::async_reconnect(c, kSection, result, error, flag, handler, 1);
        });
}

// Neither the client pointer nor the table is cleared, so the last known values can still be read
// afterwards.
void MarketStatus::close() {
    if (m_spRpcClient) m_spRpcClient->close();
}

bool MarketStatus::getAllMarket(std::vector<std::string>& markets) {
    markets.clear();
    boost::shared_lock<boost::shared_mutex> lock(m_mtxStatus);
    markets.reserve(m_mapMarketStatus.size());
    for (const auto& kv : m_mapMarketStatus) markets.push_back(kv.first);
    return true;
}

// An unknown market gives 0, the same as a stored status of 0. The overload with output arguments
// tells the two apart by its return value.
int MarketStatus::getMarketStatus(const std::string& market) {
    boost::shared_lock<boost::shared_mutex> lock(m_mtxStatus);
    auto it = m_mapMarketStatus.find(market);
    return it == m_mapMarketStatus.end() ? 0 : it->second.second;
}

// When the market is unknown, date and status keep the values the caller gave them.
bool MarketStatus::getMarketStatus(const std::string& market, int64& date, int& status) {
    boost::shared_lock<boost::shared_mutex> lock(m_mtxStatus);
    auto it = m_mapMarketStatus.find(market);
    if (it == m_mapMarketStatus.end()) return false;
    date = it->second.first;
    status = it->second.second;
    return true;
}

// Changes only a market already in the table and returns false for others. No slot is called, and
// a later message from the monitor overwrites the values.
bool MarketStatus::setMarketStatus(std::string market, int64 date, int status) {
    boost::unique_lock<boost::shared_mutex> lock(m_mtxStatus);
    auto it = m_mapMarketStatus.find(market);
    if (it == m_mapMarketStatus.end()) return false;
    it->second = std::make_pair(date, static_cast<int32>(status));
    return true;
}

int64 MarketStatus::getMarketDate(const std::string& market) {
    boost::shared_lock<boost::shared_mutex> lock(m_mtxStatus);
    auto it = m_mapMarketStatus.find(market);
    return it == m_mapMarketStatus.end() ? 0 : it->second.first;
}

// Starts from 0, so an empty table gives 0 and negative dates are never returned.
int64 MarketStatus::getMaxDate() {
    boost::shared_lock<boost::shared_mutex> lock(m_mtxStatus);
    int64 maxDate = 0;
    for (const auto& kv : m_mapMarketStatus)
        if (kv.second.first > maxDate) maxDate = kv.second.first;
    return maxDate;
}

// Slots run on the thread that delivers an "update" message, or on one running the io_service for
// "get" changes, so they have to cope with both. The returned connection lets the caller
// disconnect.
boost::signals2::connection MarketStatus::registerCallback(const StatusSlot& slot) {
    return m_sigStatusChanged.connect(slot);
}

void MarketStatus::notify(const std::string& market, const int64& date, const int& status) {
    m_sigStatusChanged(market, date, status);
}

// Runs for connection events. A successful one subscribes to the monitor's path with the version
// of the last accepted message, or 0 before the first, so a new connection continues from the
// state already held.
void MarketStatus::onConnectionStatus(const bson::BSONObj& /*result*/, const bson::BSONObj& error) {
    if (net::isError(error)) return;
    // The local copy keeps the client alive for the rest of the call, even if the member is
    // replaced meanwhile.
    boost::shared_ptr<net::RPCClient> client = m_spRpcClient;
    if (!client) return;
    bson::BSONObjBuilder params;
    params.append("path", kPath);
    params.append("version", static_cast<long long>(m_nVersion.load()));
    boost::shared_ptr<MarketStatus> self = shared_from_this();
    client->emitSubscribe("watch", params.obj(),
                          [self](const bson::BSONObj& message, const bson::BSONObj& err, bool) {
                              self->onMarketStatus(message, err);
                          });
}

// Applies one message, from the initial request or from the watch. "get" merges a set of markets,
// "update" sets one, "remove" deletes one; other operation texts change only the version.
void MarketStatus::onMarketStatus(const bson::BSONObj& message, const bson::BSONObj& error) {
    if (net::isError(error)) return;
    JXSTD_LOG(utils::g_marketStatusLogger, log4cxx::Level::getInfo(),
              utils::safeFormat("on market info %1%", message.toString()));

    // Check the whole message before anything changes, so that a malformed
    // message leaves both the table and the version as they were.
    const bson::BSONElement operation = message["operation"];
    if (operation.type() != bson::String) return warnDropped("no operation text", message);
    const std::string op = operation.String();
    const bson::BSONElement data = message["data"];
    const bson::BSONElement path = message["path"];
    // embeddedObject() and String() below need elements of exactly these types, so the types are
    // settled before either is called.
    if ((op == "get" || op == "update") && data.type() != bson::Object)
        return warnDropped("data is not an object", message);
    if ((op == "update" || op == "remove") && path.type() != bson::String)
        return warnDropped("no path text", message);

    // Stored for each message that passed the checks, since the next watch sends it. A missing or
    // non-numeric version reads as 0.
    m_nVersion.store(static_cast<int64>(readInt32(message["version"])));

    // Markets missing from the message stay in the table: a snapshot adds and changes entries but
    // removes none.
    if (op == "get") {
        bson::BSONObjIterator it(data.embeddedObject());
        while (it.more()) {
            const bson::BSONElement entry = it.next();
            if (entry.type() != bson::Object) {
                // Only this entry is skipped; the others in the message are still applied.
                warnDropped("market entry is not an object", message);
                continue;
            }
            const std::string market = entry.fieldName();
            const bson::BSONObj values = entry.embeddedObject();
            const int64 date = readInt64(values["date"]);
            const int32 status = readInt32(values["status"]);
            bool changed = false;
            {
                boost::unique_lock<boost::shared_mutex> lock(m_mtxStatus);
                auto found = m_mapMarketStatus.find(market);
                if (found == m_mapMarketStatus.end()) {
                    m_mapMarketStatus.emplace(market, std::make_pair(date, status));
                    changed = true;
                } else if (found->second.first != date || found->second.second != status) {
                    found->second = std::make_pair(date, status);
                    changed = true;
                }
            }
            // Only new or different entries are announced, so a repeated snapshot after a
            // reconnect stays quiet. Posting defers the slots to the io_service, and the lambda
            // copies its values because the message may be gone by the time it runs.
            if (changed && m_pIoService) {
                boost::shared_ptr<MarketStatus> self = shared_from_this();
                boost::asio::post(*m_pIoService, [self, market, date, status] {
                    self->notify(market, date, status);
                });
            }
        }
    } else if (op == "update") {
        const std::string market = path.String();
        const bson::BSONObj values = data.embeddedObject();
        const int64 date = readInt64(values["date"]);
        const int status = readInt32(values["status"]);
        {
            boost::unique_lock<boost::shared_mutex> lock(m_mtxStatus);
            // Creates the market when it is new, unlike setMarketStatus.
            m_mapMarketStatus[market] = std::make_pair(date, static_cast<int32>(status));
        }
        // Called after the lock's block has ended: a slot that calls a getter would otherwise wait
        // for the mutex its own thread holds. Unlike "get", this signals even when the values are
        // unchanged.
        m_sigStatusChanged(market, date, status);
    } else if (op == "remove") {
        const std::string market = path.String();
        // Removal calls no slot, and removing an unknown market does nothing. Readers then get 0
        // or false for it.
        boost::unique_lock<boost::shared_mutex> lock(m_mtxStatus);
        m_mapMarketStatus.erase(market);
    }
}

}  // namespace tools
