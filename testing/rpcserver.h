#pragma once
// A loopback server of the RPC protocol (frames of net/rpcframe.h) for tests,
// benchmarks and the demo.
//
// It listens on 127.0.0.1 on an ephemeral port and runs one thread of its own.
// Requests go to the handler of their method (an unknown method gets a
// kErrUnknownMethod error reply); subscriptions are recorded (and passed to
// the handler of their method, if any) so that tests can push notifications
// to them; pings are answered with pongs. Test controls drop every connection,
// refuse new ones, or stop answering pings; counters say what was received.
//
// Threads. Handlers run on the server thread. Every other call is
// thread-safe and may come from any thread, handlers included; pushes and raw
// sends are queued to the server thread and written in call order.

#include <boost/function.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/rpcframe.h"
#include "utils/bson.h"
#include "utils/types.h"

namespace feedra_testing {

struct RpcSubscription {
    uint64 connection = 0;  // connection number, 1, 2, ... in accept order
    int64 id = 0;           // the subscription number the client chose
    std::string method;
    bson::BSONObj params;
};

// What the server received, in order (every frame that decoded).
struct RpcReceived {
    uint64 connection = 0;
    net::Message message;
};

class RpcServer {
public:
    // Fills `result` (and `error` for a failure) from the parameters.
    typedef boost::function<void(const bson::BSONObj& params, bson::BSONObj& result,
                                 bson::BSONObj& error)>
        RequestHandler;
    typedef boost::function<void(const RpcSubscription& sub)> SubscribeHandler;

    // Listens at once; the port is fixed for the server's life (also across
    // setRefuse).
    RpcServer();
    // Closes every connection and stops the thread.
    ~RpcServer();
    RpcServer(const RpcServer&) = delete;
    RpcServer& operator=(const RpcServer&) = delete;

    int port() const;
    std::string address() const;  // "127.0.0.1:<port>"

    void onRequest(const std::string& method, const RequestHandler& handler);
    void onSubscribe(const std::string& method, const SubscribeHandler& handler);

    // Queues a notification to one subscription. False when the subscription
    // is not open now (nothing queued).
    bool push(const RpcSubscription& sub, const bson::BSONObj& result,
              const bson::BSONObj& error = bson::BSONObj(), bool last = false);
    // Queues a notification to every open subscription of `method`; the count.
    size_t pushAll(const std::string& method, const bson::BSONObj& result);
    // Queues raw bytes to every open connection (for bad-frame tests).
    void sendRaw(const std::string& bytes);
    // The same without copying the bytes (for large benchmark batches).
    void sendRaw(const std::shared_ptr<const std::string>& bytes);

    // Open subscriptions (of `method`, or all when empty), in subscribe order.
    std::vector<RpcSubscription> subscriptions(const std::string& method = std::string()) const;

    // Closes every open connection now (queued).
    void dropAll();
    // While true the listening socket is closed, so connects are refused.
    // Returns once it applies; not to be called from a handler.
    void setRefuse(bool refuse);
    void setAnswerPings(bool answer);

    // When the server thread last took up a notification of push() to write
    // it (steady clock; the epoch when none yet): the moment it goes to the
    // socket, after the server thread's own wake-up.
    std::chrono::steady_clock::time_point lastPushWritten() const;

    // Counters.
    uint64 accepted() const;         // connections accepted
    size_t openConnections() const;  // connections open now
    uint64 badFrames() const;        // connections closed for a bad frame
    // Messages received of `kind` (and `method` when not empty).
    size_t received(net::MessageKind kind, const std::string& method = std::string()) const;
    // The messages received, in order (the first 10000 only).
    std::vector<RpcReceived> receivedMessages() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// Polls `condition` every millisecond until it holds or `timeoutMs` passes;
// the last value of the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

}  // namespace feedra_testing
