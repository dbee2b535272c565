/*
 * Runs a loopback RPC server on one background thread that accepts connections, decodes frames,
 * calls the registered handlers and writes replies and notifications. RpcServer is a thin front:
 * its calls either read or change State under its mutex, or post work to the io_service, because
 * sockets and the connection map belong to the server thread. Each connection keeps one read
 * pending and one write in flight, and further output queues behind that write. The constructor
 * opens the port before the thread starts, and the destructor closes everything and joins the
 * thread before State goes away.
 */
#include "testing/rpcserver.h"

#include <atomic>
#include <boost/asio.hpp>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace feedra_testing {

using boost::asio::ip::tcp;
typedef boost::system::error_code ErrorCode_t;

namespace {

// One client connection. Pending asynchronous operations hold a ConnPtr, so the socket and buffers
// outlive removal from State::conns until the last handler has run.
struct Conn {
    explicit Conn(boost::asio::io_service& io) : socket(io) {}
    uint64 id = 0;
    tcp::socket socket;
    net::FrameReader reader;
    std::vector<char> buffer = std::vector<char>(65536);
    std::string out;       // queued while a write is in flight
    std::string inFlight;  // the bytes being written
    bool writing = false;
    bool open = true;
};
typedef std::shared_ptr<Conn> ConnPtr;

}  // namespace

struct RpcServer::State {
    boost::asio::io_service io;
    // Keeps io.run() from returning when nothing is pending, for example while the acceptor is
    // closed and no client is connected.
    std::unique_ptr<boost::asio::io_service::work> work;
    tcp::acceptor acceptor{io};
    // Zero lets the system pick a free port at the first listen(); the chosen number is stored
    // here and bound again by later calls.
    std::atomic<int> port{0};
    std::thread thread;

    // Server thread only.
    std::map<uint64, ConnPtr> conns;

    // Any thread, under mutex.
    mutable std::mutex mutex;
    std::map<std::string, RequestHandler> requestHandlers;
    std::map<std::string, SubscribeHandler> subscribeHandlers;
    std::vector<RpcSubscription> subs;
    std::vector<RpcReceived> received;  // the first kMaxLog messages
    // Counts go on after the log is full: message 10001 is counted here but not kept in
    // `received`.
    std::map<std::pair<int, std::string>, size_t> counts;  // (kind, method) -> messages
    static const size_t kMaxLog = 10000;
    uint64 accepted = 0;
    uint64 badFrames = 0;
    // Follows the number of connections for other threads, which must not touch `conns`.
    size_t open = 0;

    std::atomic<bool> answerPings{true};
    std::atomic<std::chrono::steady_clock::rep> lastPushWritten{0};

    // Opens the acceptor and starts the accept chain. On failure the acceptor is left closed, so a
    // later call can try again.
    bool listen() {
        ErrorCode_t ec;
        tcp::endpoint ep(boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(port.load()));
        acceptor.open(ep.protocol(), ec);
        if (ec) return false;
        // Lets the same port be bound again while old connections from it linger in TIME_WAIT.
        acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        acceptor.bind(ep, ec);
        if (ec) { acceptor.close(ec); return false; }
        acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
        if (ec) { acceptor.close(ec); return false; }
        port = acceptor.local_endpoint(ec).port();
        accept();
        return true;
    }

    // Keeps one accept pending: each success starts the next, and an error ends the chain until
    // listen() starts a new one.
    void accept() {
        ConnPtr conn = std::make_shared<Conn>(io);
        acceptor.async_accept(conn->socket, [this, conn](const ErrorCode_t& ec) {
            if (ec) return;  // closed (refusing or stopping)
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Ids start at 1 and are not reused, so a late push cannot reach a newer
                // connection by mistake.
                conn->id = ++accepted;
                ++open;
            }
            ErrorCode_t ignored;
            conn->socket.set_option(tcp::no_delay(true), ignored);
            conns[conn->id] = conn;
            read(conn);
            accept();
        });
    }

    void read(const ConnPtr& conn) {
        conn->socket.async_read_some(boost::asio::buffer(conn->buffer),
                                     [this, conn](const ErrorCode_t& ec, size_t n) {
                                         // Closing the socket completes the pending read with an
                                         // error; this test keeps that late handler from doing
                                         // anything more.
                                         if (!conn->open) return;
                                         if (ec) return close(conn);
                                         onBytes(conn, n);
                                     });
    }

    void onBytes(const ConnPtr& conn, size_t n) {
        std::vector<net::Message> messages;
        net::FrameStatus st = conn->reader.feed(conn->buffer.data(), n, messages);
        // Messages decoded from this chunk are handled before a bad frame closes the connection,
        // so valid requests ahead of it are still answered.
        for (const net::Message& m : messages) {
            handle(conn, m);
            if (!conn->open) return;
        }
        if (st != net::FrameStatus::Ok) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++badFrames;
            }
            return close(conn);
        }
        // The next read starts only now, so conn->buffer is free again and a connection's messages
        // are handled in order.
        read(conn);
    }

    void handle(const ConnPtr& conn, const net::Message& m) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (received.size() < kMaxLog) received.push_back(RpcReceived{conn->id, m});
            ++counts[std::make_pair(static_cast<int>(m.kind), m.method)];
        }
        switch (m.kind) {
            case net::MessageKind::Request: {
                RequestHandler h;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    auto it = requestHandlers.find(m.method);
                    // The handler is copied and then called without the lock, because it may
                    // itself call push() or onRequest(), which take this mutex.
                    if (it != requestHandlers.end()) h = it->second;
                }
                net::Message reply;
                reply.kind = net::MessageKind::Reply;
                reply.id = m.id;
                if (h) {
                    bson::BSONObj result, error;
                    h(m.params, result, error);
                    reply.result = result;
                    reply.error = error;
                } else {
                    reply.error = net::makeError(net::kErrUnknownMethod, "unknown method " + m.method);
                }
                write(conn, net::encodeFrame(reply));
                break;
            }
            case net::MessageKind::Subscribe: {
                RpcSubscription sub;
                sub.connection = conn->id;
                sub.id = m.id;
                sub.method = m.method;
                sub.params = m.params;
                SubscribeHandler h;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    // Stored before the handler runs, so that a push() from inside it finds the
                    // subscription. A method without a handler is stored too and can be reached by
                    // pushAll().
                    subs.push_back(sub);
                    auto it = subscribeHandlers.find(m.method);
                    if (it != subscribeHandlers.end()) h = it->second;
                }
                if (h) h(sub);
                break;
            }
            case net::MessageKind::Unsubscribe: {
                std::lock_guard<std::mutex> lock(mutex);
                for (auto it = subs.begin(); it != subs.end(); ++it) {
                    // Subscription ids come from the clients, so two connections may use the same
                    // one; only the pair identifies a subscription.
                    if (it->connection == conn->id && it->id == m.id) {
                        subs.erase(it);
                        break;
                    }
                }
                break;
            }
            case net::MessageKind::Ping: {
                // An unanswered ping has still been logged and counted above.
                if (!answerPings) break;
                net::Message pong;
                pong.kind = net::MessageKind::Pong;
                pong.id = m.id;
                write(conn, net::encodeFrame(pong));
                break;
            }
            default:
                break;
        }
    }

    void write(const ConnPtr& conn, const std::string& bytes) {
        if (!conn->open) return;
        // Bytes arriving during a write collect here: if B and C are queued while A is in flight,
        // they go out together in the next write, in that order.
        conn->out += bytes;
        if (!conn->writing) writeNext(conn);
    }

    // Writes shared bytes without a copy when nothing else is queued.
    void writeShared(const ConnPtr& conn, const std::shared_ptr<const std::string>& bytes) {
        if (!conn->open) return;
        // Sending directly is allowed only on an idle connection; otherwise the bytes are copied
        // to the queue, which keeps the order and avoids overlapping writes.
        if (conn->writing || !conn->out.empty()) return write(conn, *bytes);
        conn->writing = true;
        boost::asio::async_write(conn->socket, boost::asio::buffer(*bytes),
                                 [this, conn, bytes](const ErrorCode_t& ec, size_t) {
                                     if (!conn->open) return;
                                     if (ec) return close(conn);
                                     writeNext(conn);
                                 });
    }

    // Sends all that is queued as one write and is called again on its completion, until the queue
    // is empty and `writing` is cleared.
    void writeNext(const ConnPtr& conn) {
        if (conn->out.empty() || !conn->open) {
            conn->writing = false;
            return;
        }
        conn->writing = true;
        conn->inFlight.clear();
        // The bytes in flight must not move or change, so new output goes to `out`, which the swap
        // leaves empty.
        conn->inFlight.swap(conn->out);
        boost::asio::async_write(conn->socket, boost::asio::buffer(conn->inFlight),
                                 [this, conn](const ErrorCode_t& ec, size_t) {
                                     if (!conn->open) return;
                                     if (ec) return close(conn);
                                     writeNext(conn);
                                 });
    }

    // Server thread only, and harmless when repeated. `conn` must not refer to the entry in
    // `conns`, because the erase below would destroy it while it is still in use.
    void close(const ConnPtr& conn) {
        if (!conn->open) return;
        conn->open = false;
        ErrorCode_t ignored;
        conn->socket.shutdown(tcp::socket::shutdown_both, ignored);
        conn->socket.close(ignored);
        conns.erase(conn->id);
        std::lock_guard<std::mutex> lock(mutex);
        --open;
        // With its subscriptions gone, later push() calls for this connection return false.
        for (auto it = subs.begin(); it != subs.end();)
            it = it->connection == conn->id ? subs.erase(it) : std::next(it);
    }

    void closeAll() {
        // Works on a copy, since close() erases from `conns`, and the copy keeps each connection
        // alive meanwhile.
        std::map<uint64, ConnPtr> all = conns;
        for (auto& kv : all) close(kv.second);
    }

    void sendTo(uint64 connection, const std::string& bytes) {
        // The connection may have closed between the push and this posted step; its bytes are then
        // dropped.
        auto it = conns.find(connection);
        if (it != conns.end()) write(it->second, bytes);
    }
};

RpcServer::RpcServer() : m_state(std::make_shared<State>()) {
    m_state->work.reset(new boost::asio::io_service::work(m_state->io));
    // Runs before the thread exists, so the acceptor is not shared yet and port() is valid once
    // the constructor returns.
    m_state->listen();
    State* s = m_state.get();
    m_state->thread = std::thread([s] { s->io.run(); });
}

RpcServer::~RpcServer() {
    State* s = m_state.get();
    // Closing on the server thread makes the pending operations complete with errors. With `work`
    // released, run() returns once their handlers are done, and the join ensures that none uses
    // State afterwards.
    boost::asio::post(s->io, [s] {
        ErrorCode_t ignored;
        s->acceptor.close(ignored);
        s->closeAll();
    });
    s->work.reset();
    s->thread.join();
}

int RpcServer::port() const { return m_state->port; }
std::string RpcServer::address() const { return "127.0.0.1:" + std::to_string(port()); }

void RpcServer::onRequest(const std::string& method, const RequestHandler& handler) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->requestHandlers[method] = handler;
}

void RpcServer::onSubscribe(const std::string& method, const SubscribeHandler& handler) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->subscribeHandlers[method] = handler;
}

// Returns true when the subscription was open at the check and the frame was queued, which does
// not mean that the client received it.
bool RpcServer::push(const RpcSubscription& sub, const bson::BSONObj& result,
                     const bson::BSONObj& error, bool last) {
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        bool found = false;
        for (const RpcSubscription& s : m_state->subs)
            if (s.connection == sub.connection && s.id == sub.id) found = true;
        if (!found) return false;
    }
    net::Message m;
    m.kind = net::MessageKind::Notify;
    m.id = sub.id;
    m.result = result;
    m.error = error;
    m.last = last;
    State* s = m_state.get();
    uint64 connection = sub.connection;
    std::string bytes = net::encodeFrame(m);
    boost::asio::post(s->io, [s, connection, bytes] {
        // Taken on the server thread just before the bytes are handed over, so the time spent
        // waiting for that thread is not part of a latency measured from it.
        s->lastPushWritten.store(std::chrono::steady_clock::now().time_since_epoch().count());
        s->sendTo(connection, bytes);
    });
    return true;
}

size_t RpcServer::pushAll(const std::string& method, const bson::BSONObj& result) {
    size_t n = 0;
    // Goes through a snapshot, so the mutex is free for push(), which checks again; a subscription
    // closed in between is not counted.
    for (const RpcSubscription& sub : subscriptions(method))
        if (push(sub, result)) ++n;
    return n;
}

void RpcServer::sendRaw(const std::string& bytes) {
    State* s = m_state.get();
    boost::asio::post(s->io, [s, bytes] {
        // The bytes go to every connection, subscribed or not, without being framed here.
        for (auto& kv : s->conns) s->write(kv.second, bytes);
    });
}

void RpcServer::sendRaw(const std::shared_ptr<const std::string>& bytes) {
    State* s = m_state.get();
    boost::asio::post(s->io, [s, bytes] {
        for (auto& kv : s->conns) s->writeShared(kv.second, bytes);
    });
}

std::vector<RpcSubscription> RpcServer::subscriptions(const std::string& method) const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<RpcSubscription> out;
    for (const RpcSubscription& s : m_state->subs)
        if (method.empty() || s.method == method) out.push_back(s);
    return out;
}

void RpcServer::dropAll() {
    State* s = m_state.get();
    // Returns before the connections are closed, so a caller that needs them gone has to wait, for
    // example with waitUntil() on openConnections().
    boost::asio::post(s->io, [s] { s->closeAll(); });
}

// Closes or reopens the listening port and leaves existing connections alone. It must not be
// called from a handler: it waits for the server thread, which would then be waiting for itself.
void RpcServer::setRefuse(bool refuse) {
    State* s = m_state.get();
    std::promise<void> done;
    boost::asio::post(s->io, [s, refuse, &done] {
        ErrorCode_t ignored;
        if (refuse) {
            s->acceptor.close(ignored);
        } else if (!s->acceptor.is_open()) {
            s->listen();
        }
        done.set_value();
    });
    // The wait also keeps `done` alive, as the posted step refers to it on this stack.
    done.get_future().wait();
}

void RpcServer::setAnswerPings(bool answer) { m_state->answerPings = answer; }

std::chrono::steady_clock::time_point RpcServer::lastPushWritten() const {
    // Before the first push this is the clock's epoch.
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_state->lastPushWritten.load()));
}

uint64 RpcServer::accepted() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->accepted;
}

size_t RpcServer::openConnections() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->open;
}

uint64 RpcServer::badFrames() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->badFrames;
}

size_t RpcServer::received(net::MessageKind kind, const std::string& method) const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    size_t n = 0;
    // Sums the totals, not the capped log. With 3 requests "get" and 2 "list", an empty method
    // gives 5 and "get" gives 3.
    for (const auto& kv : m_state->counts)
        if (kv.first.first == static_cast<int>(kind) && (method.empty() || kv.first.second == method))
            n += kv.second;
    return n;
}

std::vector<RpcReceived> RpcServer::receivedMessages() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->received;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) return true;
        // A last check after the deadline catches a condition that came true during the final
        // sleep. With a timeout of 0 the condition is still tested.
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace feedra_testing
