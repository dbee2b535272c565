#pragma once
// The RPC client: requests and subscriptions carried as BSON messages over
// one TCP connection (frames: net/rpcframe.h), with automatic reconnection.
//
// Callbacks. Every callback has the form (result document, error document,
// flag). The error document is empty (5 bytes, net::isError false) when there
// is no error; otherwise {"code": int32, "message": string}. The flag is true
// on the last message of a request or subscription (a reply, the final error
// notification of a subscription); connection events always carry false.
// Callbacks run on the io_service threads of the client, never synchronously
// inside an API call, and never with a lock of the RPC layer held; they may
// call back into the client (subscribe, unsubscribe, request) freely. The
// callbacks of one client run one at a time, in wire order. An exception a
// callback raises is caught and logged (WARN); it never reaches the
// io_service loop.
//
// Connection. A client starts connecting as soon as it is made and, after any
// failure or loss, tries again every reconnect interval, for as long as it is
// not closed. It never resubscribes by itself: callers subscribe again at the
// next successful connection event.
//
// Connection events (method net::CONNECT_FUNC): every connection outcome
// reaches each connection subscriber exactly once: success with result
// {"address": "host:port"} and an empty error; failure to connect or loss of
// the connection with an error (kErrConnectFailed, kErrBadAddress or
// kErrConnectionLost). A subscriber that registers while connected is told of
// the current connection (posted, never from inside emitSubscribe). The
// parameter document of a connection subscription is ignored.
//
// Loss. When the connection goes down (peer closed, I/O error, bad frame,
// no whole frame for the heartbeat timeout) every pending request fails with
// kErrConnectionLost, every subscription other than the connection events
// ends with one final error notification (flag true), and then the connection
// subscribers hear of the loss.
//
// Threads and locks. Lock order: net::RPCEngine's lock before a client's
// lock; a client's lock is a leaf (nothing is called with it held: no
// callback, no socket operation, no other lock). Every API call is
// thread-safe and returns without waiting for the network.

#include <boost/asio/io_service.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <string>

#include "net/rpcframe.h"
#include "utils/bson.h"
#include "utils/types.h"

namespace net {

// (result, error, flag): see the header comment.
typedef boost::function<void(const bson::BSONObj& result, const bson::BSONObj& error, bool flag)>
    RPCCallback;

// The method name of connection-event subscriptions.
extern const char CONNECT_FUNC[];

// Settings of a client. The four integers after the address are in units of
// `timeUnitMs` milliseconds (seconds unless a test shortens the unit).
struct RPCClientConfig {
    std::string address;           // "host:port" (the host, a colon, the port in decimal)
    int requestTimeout = 30;       // a request without reply fails after this (<= 0: never)
    int reconnectInterval = 3;     // wait between a failure or loss and the next attempt
                                   // (at least 10 ms whatever the setting)
    int connectTimeout = 3;        // a connect attempt that takes longer fails (<= 0: the
                                   // system's own limit)
    int heartbeatTimeout = 60;     // a connection that receives no whole frame this long is
                                   // closed (bytes of an incomplete frame do not count), at
                                   // once when the time is up; pings go out every
                                   // heartbeatTimeout / 3 (<= 0: no pings and no heartbeat check)
    int timeUnitMs = 1000;         // length of one unit of the four settings above (<= 0: 1000)
};

class ClientImpl;

class RPCClient {
public:
    // A client of host:port with the default settings, on `io` (which must
    // outlive the client's pending handlers: the engine's never stops being).
    RPCClient(boost::asio::io_service& io, const std::string& host, int port);
    RPCClient(boost::asio::io_service& io, const RPCClientConfig& config);
    // Closes the connection; no callback of this client runs after the
    // destructor has returned, except one that had already begun.
    ~RPCClient();
    RPCClient(const RPCClient&) = delete;
    RPCClient& operator=(const RPCClient&) = delete;

    // Subscribes `method` with `params`; the callback receives every
    // notification. Returns the subscription number at once: from a counter of
    // this client starting at 1, never reused (across reconnects too). When no
    // connection is up the subscription ends at once with a final
    // kErrNotConnected notification (posted). With net::CONNECT_FUNC it
    // subscribes the connection events instead (nothing is sent).
    int64 emitSubscribe(const std::string& method, const bson::BSONObj& params,
                        const RPCCallback& callback);
    // Ends the subscription `number` (a connection-event subscription too):
    // from the return on, no callback of it runs or begins, so the host may
    // free what the callback uses. A callback of the number running on another
    // thread is waited for (so never call this with a lock held that such a
    // callback takes); called from inside that callback, it returns at once.
    // Unless `method` is net::CONNECT_FUNC or the number is a connection-event
    // subscription, the server is told (when connected) with an "unsubscribe"
    // message carrying `method` and `number`, also for a number that has
    // already ended or is unknown (the server ignores those).
    void unsubscribe(const std::string& method, int64 number);

    // Sends a request; the callback receives the reply (flag true) once, or an
    // error: kErrNotConnected (no connection up), kErrTimeout,
    // kErrConnectionLost, kErrClosed. Returns the request id.
    int64 request(const std::string& method, const bson::BSONObj& params,
                  const RPCCallback& callback);

    // Stops for good: no reconnection; pending requests and subscriptions end
    // with a kErrClosed error (posted); connection subscribers are dropped.
    // Later calls hand out numbers and ids but never call their callbacks.
    void close();

    bool isConnected() const;
    // The server address text as configured ("host:port"), the host part and
    // the port (0 when the text has none), for log lines.
    const std::string& address() const;
    const std::string& host() const;
    int port() const;
    const RPCClientConfig& settings() const;

private:
    boost::shared_ptr<ClientImpl> m_impl;
};

// A synchronous request to host:port on a connection of its own: connects,
// sends `method` with `params`, waits for the reply and returns its result
// document. Bounded by `timeoutMs` in all (connect, send and wait); on any
// failure (unreachable, timeout, bad frame, an error in the reply) it logs a
// WARN line and returns the empty document. Runs on the calling thread (any
// thread, an RPC thread included); takes no lock of the RPC layer.
bson::BSONObj safeRequest(const std::string& host, int port, const std::string& method,
                          const bson::BSONObj& params, int timeoutMs = 10000);

// A connection-event callback adapter: bind it with the client, a name for log
// lines, the callback and a count, and subscribe it with net::CONNECT_FUNC.
// It passes every event (result, error, flag) on to `callback`, on the
// calling thread. The client reconnects by itself; on an error event this
// logs a WARN line with `name`, the client's address and the error, and
// `count` is the attempt number shown in that line.
void async_reconnect(const boost::shared_ptr<RPCClient>& client, const std::string& name,
                     const bson::BSONObj& result, const bson::BSONObj& error, bool flag,
                     const RPCCallback& callback, int count);

}  // namespace net
