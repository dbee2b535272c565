#pragma once
// The market status service: a table of (date, status) per market name, kept
// current from a monitor server over the RPC layer, with a change signal.
//
// Ownership. The service must be owned by a boost::shared_ptr before init is
// called: every callback it hands to the RPC layer and every handler it posts
// holds shared_from_this(), so a callback never meets a destroyed service.
// The monitor client therefore keeps the service alive; close() ends the
// monitor connection and makes the RPC layer drop those callbacks, after which
// the host's last pointer frees the service.
//
// Wire protocol (BSON). At init, one synchronous request "get" with
// {"path": "marketStatus"}; at every successful connection event a
// subscription "watch" with {"path": "marketStatus", "version": int64}. The
// reply to "get" and each "watch" notification is a message
//   {"version": number, "operation": "get"|"update"|"remove",
//    "path": market (update, remove), "data": {...}}
// "get": "data" holds one object {"date", "status"} per market (field name =
// market); entries are stored, none removed. "update": "data" is
// {"date", "status"} of market "path"; stored, and the signal fires.
// "remove": market "path" is erased. Any other operation only sets the
// version. Numbers: "version" and "status" are read as 32-bit integers (a
// double truncated toward zero, an int64 cut to its low 32 bits), "date" as a
// 64-bit integer; any other type or an absent field reads as 0.
//
// Threads and locks. init runs on a host thread; onConnectionStatus and
// onMarketStatus on RPC threads (onMarketStatus once on the host thread inside
// init); notify on a thread of the io_service given to init. One lock,
// m_mtxStatus, guards the table: exclusive for each change, shared for the
// getters. It is a leaf: the signal is never fired, no handler posted and no
// RPC call made while it is held, so slots may call every operation here.
// The signal's own mutex guards its slot list.
//
// Logging. Every line of the service goes to the logger "feedra.marketstatus"
// (utils::g_marketStatusLogger, a child of the shared logger "feedra").

#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/io_service.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "utils/bson.h"
#include "utils/types.h"

namespace net {
class RPCClient;
}
namespace utils {
class Configuration;
}

namespace tools {

class MarketStatus : public boost::enable_shared_from_this<MarketStatus>, private boost::noncopyable {
public:
    typedef boost::signals2::signal<void(const std::string&, const int64&, const int&)> StatusSignal;
    // (market, date, status)
    typedef boost::signals2::slot<void(const std::string&, const int64&, const int&),
                                  boost::function<void(const std::string&, const int64&, const int&)>>
        StatusSlot;

    // Empty table, version 0, no client, no io_service.
    MarketStatus();
    // Sends nothing to the server.
    virtual ~MarketStatus();

    // Starts following the monitor server named by "ip" and "port" (default
    // 60000) of section "monitor" of `config`: fetches the whole table with a
    // synchronous "get" (changes it brings notify nobody), then takes the
    // client "monitor" from the RPC engine (configured from the engine's own
    // configuration) and subscribes "watch" at each successful connection.
    // When the server cannot be reached the table stays as it is and the
    // service keeps waiting for the connection. Logs one ERROR and starts
    // nothing when the service is not owned by a boost::shared_ptr, `config`
    // is empty or its "ip" is missing or blank.
    void init(boost::shared_ptr<utils::Configuration>& config);
    // The same with a client of its own on `io` (which must outlive the
    // service's pending handlers); every entry that a "get" message adds or
    // changes, the initial reply included, posts notify(market, date, status)
    // to `io`.
    void init(boost::asio::io_service& io, const boost::shared_ptr<utils::Configuration>& config);

    // Stops following the server: closes the monitor client, whose callbacks
    // (and the service pointers they hold) the RPC layer then releases. The
    // table stays readable and writable through setMarketStatus. A message
    // already being handled may still finish. Not to be called at the same
    // time as init.
    void close();

    // Clears `markets` and appends every market name, ascending (byte order).
    // Always true.
    virtual bool getAllMarket(std::vector<std::string>& markets);
    // The market's status; 0 when absent.
    virtual int getMarketStatus(const std::string& market);
    // True with `date` and `status` set when the market is present; false with
    // both untouched otherwise.
    virtual bool getMarketStatus(const std::string& market, int64& date, int& status);
    // Overwrites a present market's entry and answers true; an absent market
    // is not added (false). Never notifies.
    virtual bool setMarketStatus(std::string market, int64 date, int status);
    // The market's date; 0 when absent.
    virtual int64 getMarketDate(const std::string& market);
    // The largest date of the table, starting from 0 (empty table or only
    // negative dates: 0).
    int64 getMaxDate();

    // Connects a slot at the back of the signal; the host keeps the connection
    // to disconnect it.
    boost::signals2::connection registerCallback(const StatusSlot& slot);
    // Fires the signal with the three values on the calling thread.
    void notify(const std::string& market, const int64& date, const int& status);

    // Connection event: with an empty error document, subscribes "watch" with
    // the version of the last message; otherwise does nothing.
    void onConnectionStatus(const bson::BSONObj& result, const bson::BSONObj& error);
    // Message handler (see the header comment). A message with an error
    // document is ignored. Every other message is logged at INFO as
    // "on market info <document>". A malformed message ("operation"
    // absent or not a string, "path" of an update or remove absent or not a
    // string, "data" of a get or update absent or not an object) changes
    // nothing, not even the version, and is logged as a WARN; an element of a "get" whose value is not an object is skipped
    // the same way while the other elements apply. Never throws.
    void onMarketStatus(const bson::BSONObj& message, const bson::BSONObj& error);

private:
    // Checks that init may start (owned by a shared pointer, a configuration
    // with a monitor "ip" given; otherwise logs an ERROR and answers false),
    // reads the monitor's address and applies the synchronous "get" snapshot.
    bool fetchSnapshot(const boost::shared_ptr<utils::Configuration>& config, std::string& ip,
                       int& port);
    void startClient(const boost::shared_ptr<net::RPCClient>& client, bool viaReconnect);

    boost::asio::io_service* m_pIoService;
    boost::shared_ptr<net::RPCClient> m_spRpcClient;
    boost::shared_mutex m_mtxStatus;
    std::map<std::string, std::pair<int64, int32>> m_mapMarketStatus;  // guarded by m_mtxStatus
    std::atomic<int64> m_nVersion;
    StatusSignal m_sigStatusChanged;
};

}  // namespace tools
