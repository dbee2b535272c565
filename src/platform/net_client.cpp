// The RPC client (see net/rpcclient.h).
//
// Design. All connection state (socket, reader, write queue, timers, the
// connection state machine) belongs to one strand of the client and is only
// touched by handlers running on it; every callback of the host also runs on
// that strand, which gives one-at-a-time delivery in wire order. The tables
// that API calls change from any thread (subscriptions, pending requests) are
// guarded by m_mutex, a leaf lock: it is never held while a callback, a socket
// operation or another lock runs. A delivery marks the subscription as
// running before it checks that the subscription is still live, and clears
// the mark when the callback has returned (notifications: when the frames of
// the read are all handled); unsubscribe removes the entry and,
// unless it is called from that very callback, waits while the number is
// marked. So once unsubscribe has returned, no callback of the subscription
// runs or begins.

#include "net/rpcclient.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/bind/bind.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "net_log.h"

namespace net {

const char CONNECT_FUNC[] = "$connect";

namespace {

using boost::asio::ip::tcp;
typedef boost::system::error_code ErrorCode_t;

// Splits "host:port" at its last colon. False when there is no colon or the
// port is not a decimal number in 1..65535.
bool splitAddress(const std::string& address, std::string& host, int& port) {
    size_t colon = address.rfind(':');
    host.clear();
    port = 0;
    if (colon == std::string::npos) {
        host = address;
        return false;
    }
    host = address.substr(0, colon);
    std::string digits = address.substr(colon + 1);
    bool negative = !digits.empty() && digits[0] == '-';
    size_t start = negative ? 1 : 0;
    if (digits.size() == start || digits.size() - start > 6) return false;
    long value = 0;
    for (size_t i = start; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        value = value * 10 + (digits[i] - '0');
    }
    port = static_cast<int>(negative ? -value : value);
    return !host.empty() && port >= 1 && port <= 65535;
}

long unitMs(const RPCClientConfig& c, int units) {
    long unit = c.timeUnitMs > 0 ? c.timeUnitMs : 1000;
    return units > 0 ? unit * units : 0;
}

// Runs a host callback; an exception it raises is logged and stops there (it
// must not unwind into the io_service loop).
void invoke(const RPCCallback& cb, const bson::BSONObj& result, const bson::BSONObj& error,
            bool flag) {
    if (!cb) return;
    try {
        cb(result, error, flag);
    } catch (const std::exception& e) {
        detail::logWarn(std::string("[net] callback raised an exception: ") + e.what());
    } catch (...) {
        detail::logWarn("[net] callback raised an unknown exception");
    }
}

}  // namespace

class ClientImpl : public boost::enable_shared_from_this<ClientImpl> {
public:
    ClientImpl(boost::asio::io_service& io, const RPCClientConfig& config)
        : m_io(io), m_strand(io), m_config(config), m_resolver(io), m_retryTimer(io), m_requestTimer(io) {
        m_addressOk = splitAddress(config.address, m_host, m_port);
    }

    void start() {
        boost::asio::post(m_strand, boost::bind(&ClientImpl::connect, shared_from_this()));
    }

    // ---- API side (any thread) ----

    int64 emitSubscribe(const std::string& method, const bson::BSONObj& params,
                        const RPCCallback& callback) {
        int64 number = m_nextSubId.fetch_add(1);
        bool isConnect = method == CONNECT_FUNC;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_shutdown) return number;
            Sub& s = m_subs[number];
            s.method = method;
            s.callback = boost::make_shared<const RPCCallback>(callback);
            s.isConnect = isConnect;
        }
        if (isConnect) {
            boost::asio::post(m_strand,
                              boost::bind(&ClientImpl::greet, shared_from_this(), number));
        } else {
            boost::asio::post(m_strand, boost::bind(&ClientImpl::sendSubscribe, shared_from_this(),
                                                    number, method, params.getOwned()));
        }
        return number;
    }

    void unsubscribe(const std::string& method, int64 number) {
        bool tellServer = method != CONNECT_FUNC;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            auto it = m_subs.find(number);
            if (it != m_subs.end()) {
                tellServer = !it->second.isConnect;
                eraseSub(it);
            }
            // A callback of the number running on another thread ends first;
            // one that calls this from inside itself goes on.
            // (0 marks no callback: never a subscription's number.)
            if (number != 0 && !runsOnThisThread(number) && m_running.load() == number) {
                ++m_runWaiters;
                m_runEnded.wait(lock, [&] { return m_running.load() != number; });
                --m_runWaiters;
            }
        }
        // The server hears of every data unsubscription, also of a number this
        // client no longer knows (ended, or never handed out): it ignores
        // numbers it has no subscription for.
        if (tellServer) {
            Message m;
            m.kind = MessageKind::Unsubscribe;
            m.id = number;
            m.method = method;
            boost::asio::post(m_strand, boost::bind(&ClientImpl::sendUnsubscribe,
                                                    shared_from_this(), encodeFrame(m)));
        }
    }

    int64 request(const std::string& method, const bson::BSONObj& params,
                  const RPCCallback& callback) {
        int64 id = m_nextRequestId.fetch_add(1);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_shutdown) return id;
            m_requests[id] = callback;
        }
        Message m;
        m.kind = MessageKind::Request;
        m.id = id;
        m.method = method;
        m.params = params.getOwned();
        boost::asio::post(m_strand, boost::bind(&ClientImpl::sendRequest, shared_from_this(), id,
                                                encodeFrame(m)));
        return id;
    }

    // Stops for good. With `notify`, pending requests and subscriptions hear
    // kErrClosed; without (destructor), every callback is dropped now.
    void shutdown(bool notify) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_shutdown) return;
            m_shutdown = true;
            if (!notify) {
                m_subs.clear();
                m_subsEnded.fetch_add(1);
                m_requests.clear();
            } else {
                for (auto it = m_subs.begin(); it != m_subs.end();)
                    it = it->second.isConnect ? eraseSub(it) : std::next(it);
            }
        }
        boost::asio::post(m_strand, boost::bind(&ClientImpl::doClose, shared_from_this()));
    }

    bool isConnected() const { return m_connected.load(); }

    const RPCClientConfig& config() const { return m_config; }
    const std::string& host() const { return m_host; }
    int port() const { return m_port; }

private:
    struct Sub {
        std::string method;
        boost::shared_ptr<const RPCCallback> callback;  // never empty
        bool isConnect = false;
        uint64 told = 0;  // connection events: sequence of the last outcome told
    };
    // A request sent with a timeout: when it fails unless answered by then.
    struct Deadline {
        std::chrono::steady_clock::time_point at;
        int64 id;
    };
    // One connection attempt and, when it succeeds, the connection. Handlers
    // hold it and do nothing once it is no longer m_conn.
    struct Conn {
        explicit Conn(boost::asio::io_service& io) : socket(io), connectTimer(io), heartbeat(io) {}
        tcp::socket socket;
        boost::asio::deadline_timer connectTimer;
        boost::asio::deadline_timer heartbeat;
        FrameReader reader;
        std::vector<char> buffer = std::vector<char>(65536);
        std::string out;       // frames queued while a write is in flight
        std::string inFlight;  // the bytes of the write in flight
        bool writing = false;
        bool timedOut = false;
        // When the last whole frame came in: bytes of a frame still incomplete
        // do not count, so a peer that trickles bytes is dropped too.
        std::chrono::steady_clock::time_point lastHeard;
        std::chrono::steady_clock::time_point nextPingAt;
        int64 nextPing = 1;
    };
    typedef boost::shared_ptr<Conn> ConnPtr;
    enum State { Connecting, Connected, Waiting, Closed };

    // ---- strand side ----

    void connect() {
        if (m_state == Closed) return;
        if (!m_addressOk) {
            m_state = Waiting;
            outcome(bson::BSONObj(),
                    makeError(kErrBadAddress, "bad server address '" + m_config.address + "'"));
            scheduleRetry();
            return;
        }
        m_state = Connecting;
        ConnPtr conn = boost::make_shared<Conn>(m_io);
        m_conn = conn;
        long timeout = unitMs(m_config, m_config.connectTimeout);
        if (timeout > 0) {
            conn->connectTimer.expires_from_now(boost::posix_time::milliseconds(timeout));
            conn->connectTimer.async_wait(boost::asio::bind_executor(
                m_strand, boost::bind(&ClientImpl::onConnectTimeout, shared_from_this(), conn,
                                      boost::placeholders::_1)));
        }
        m_resolver.async_resolve(
            m_host, std::to_string(m_port), tcp::resolver::numeric_service,
            boost::asio::bind_executor(
                m_strand, boost::bind(&ClientImpl::onResolved, shared_from_this(), conn,
                                      boost::placeholders::_1, boost::placeholders::_2)));
    }

    void onConnectTimeout(ConnPtr conn, const ErrorCode_t& ec) {
        if (ec || conn != m_conn || m_state != Connecting) return;
        conn->timedOut = true;
        m_resolver.cancel();
        ErrorCode_t ignored;
        conn->socket.close(ignored);
    }

    void onResolved(ConnPtr conn, const ErrorCode_t& ec, tcp::resolver::results_type results) {
        if (conn != m_conn || m_state != Connecting) return;
        if (ec || conn->timedOut) {
            connectFailed(conn, ec);
            return;
        }
        boost::asio::async_connect(
            conn->socket, results,
            boost::asio::bind_executor(
                m_strand, boost::bind(&ClientImpl::onConnected, shared_from_this(), conn,
                                      boost::placeholders::_1)));
    }

    void onConnected(ConnPtr conn, const ErrorCode_t& ec) {
        if (conn != m_conn || m_state != Connecting) return;
        if (ec || conn->timedOut) {
            connectFailed(conn, ec);
            return;
        }
        conn->connectTimer.cancel();
        ErrorCode_t ignored;
        conn->socket.set_option(tcp::no_delay(true), ignored);
        m_state = Connected;
        m_connected = true;
        conn->lastHeard = std::chrono::steady_clock::now();
        conn->nextPingAt = conn->lastHeard + std::chrono::milliseconds(pingIntervalMs());
        startRead(conn);
        armHeartbeat(conn);
        bson::BSONObjBuilder b;
        b.append("address", m_config.address);
        m_currentSuccess = outcome(b.obj(), bson::BSONObj());
    }

    void connectFailed(ConnPtr conn, const ErrorCode_t& ec) {
        conn->connectTimer.cancel();
        ErrorCode_t ignored;
        conn->socket.close(ignored);
        m_conn.reset();
        m_state = Waiting;
        std::string why = conn->timedOut ? std::string("timed out") : ec.message();
        outcome(bson::BSONObj(),
                makeError(kErrConnectFailed, "connect to " + m_config.address + " failed: " + why));
        scheduleRetry();
    }

    void scheduleRetry() {
        if (m_state == Closed) return;
        // Never a tight loop of attempts, whatever the setting.
        long wait = std::max(10L, unitMs(m_config, m_config.reconnectInterval));
        m_retryTimer.expires_from_now(boost::posix_time::milliseconds(wait));
        m_retryTimer.async_wait(boost::asio::bind_executor(
            m_strand, boost::bind(&ClientImpl::onRetry, shared_from_this(), boost::placeholders::_1)));
    }

    void onRetry(const ErrorCode_t& ec) {
        if (ec || m_state != Waiting) return;
        connect();
    }

    // Tells every connection subscriber of one outcome; returns its sequence.
    uint64 outcome(const bson::BSONObj& result, const bson::BSONObj& error) {
        uint64 seq = ++m_outcomeSeq;
        std::vector<int64> ids;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& kv : m_subs) {
                if (!kv.second.isConnect) continue;
                kv.second.told = seq;
                ids.push_back(kv.first);
            }
        }
        for (int64 id : ids) {
            Running running(*this, id);
            boost::shared_ptr<const RPCCallback> cb;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                auto it = m_subs.find(id);
                if (it == m_subs.end()) continue;
                cb = it->second.callback;
            }
            invoke(*cb, result, error, false);
        }
        return seq;
    }

    // A new connection subscriber hears of the connection that is up now,
    // unless the outcome that made it was already delivered to it.
    void greet(int64 number) {
        if (m_state != Connected) return;
        Running running(*this, number);
        boost::shared_ptr<const RPCCallback> cb;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_subs.find(number);
            if (it == m_subs.end() || it->second.told >= m_currentSuccess) return;
            it->second.told = m_currentSuccess;
            cb = it->second.callback;
        }
        bson::BSONObjBuilder b;
        b.append("address", m_config.address);
        invoke(*cb, b.obj(), bson::BSONObj(), false);
    }

    void sendSubscribe(int64 number, const std::string& method, const bson::BSONObj& params) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_subs.find(number) == m_subs.end()) return;
        }
        if (m_state != Connected) {
            endSubscription(number, makeError(kErrNotConnected, "not connected to " + m_config.address));
            return;
        }
        Message m;
        m.kind = MessageKind::Subscribe;
        m.id = number;
        m.method = method;
        m.params = params;
        send(m_conn, encodeFrame(m));
    }

    void endSubscription(int64 number, const bson::BSONObj& error) {
        Running running(*this, number);
        boost::shared_ptr<const RPCCallback> cb;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_subs.find(number);
            if (it == m_subs.end()) return;
            cb = it->second.callback;
            eraseSub(it);
        }
        forgetEnded();
        invoke(*cb, bson::BSONObj(), error, true);
    }

    void sendRequest(int64 id, const std::string& frame) {
        if (m_state != Connected) {
            finishRequest(id, bson::BSONObj(),
                          makeError(kErrNotConnected, "not connected to " + m_config.address));
            return;
        }
        long timeout = unitMs(m_config, m_config.requestTimeout);
        if (timeout > 0) {
            // One timer for all requests, armed for the oldest deadline: every
            // request has the same timeout, so deadlines come in send order.
            m_deadlines.push_back(
                Deadline{std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout), id});
            if (!m_requestTimerArmed) armRequestTimer();
        }
        send(m_conn, frame);
    }

    void armRequestTimer() {
        m_requestTimerArmed = true;
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(
            m_deadlines.front().at - std::chrono::steady_clock::now());
        m_requestTimer.expires_from_now(boost::posix_time::microseconds(std::max<int64>(0, wait.count())));
        m_requestTimer.async_wait(boost::asio::bind_executor(
            m_strand, boost::bind(&ClientImpl::onRequestTimer, shared_from_this(), boost::placeholders::_1)));
    }

    void onRequestTimer(const ErrorCode_t& ec) {
        m_requestTimerArmed = false;
        if (ec || m_state == Closed) return;
        const auto now = std::chrono::steady_clock::now();
        while (!m_deadlines.empty() && m_deadlines.front().at <= now) {
            const int64 id = m_deadlines.front().id;
            m_deadlines.pop_front();
            finishRequest(id, bson::BSONObj(), makeError(kErrTimeout, "request timed out"));
        }
        if (!m_deadlines.empty() && !m_requestTimerArmed) armRequestTimer();
    }

    void finishRequest(int64 id, const bson::BSONObj& result, const bson::BSONObj& error) {
        RPCCallback cb;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_requests.find(id);
            if (it == m_requests.end()) return;
            cb.swap(it->second);
            m_requests.erase(it);
            // Answered requests leave the front of the deadlines at once, so
            // that the list holds about the requests in flight.
            while (!m_deadlines.empty() && m_requests.find(m_deadlines.front().id) == m_requests.end())
                m_deadlines.pop_front();
        }
        invoke(cb, result, error, true);
    }

    void sendIfConnected(const std::string& frame) {
        if (m_state == Connected) send(m_conn, frame);
    }

    void sendUnsubscribe(const std::string& frame) {
        forgetEnded();
        sendIfConnected(frame);
    }

    // Removes a subscription (m_mutex held) and tells the strand's cache of
    // the last callback delivered that it may be stale.
    std::map<int64, Sub>::iterator eraseSub(std::map<int64, Sub>::iterator it) {
        m_subsEnded.fetch_add(1);
        return m_subs.erase(it);
    }

    // Drops the cached callback once a subscription has ended since it was
    // taken, so that an ended subscription's callback is not kept alive by it.
    void forgetEnded() {
        if (m_lastSubCallback && m_lastSubEnded != m_subsEnded.load()) m_lastSubCallback.reset();
    }

    void send(const ConnPtr& conn, const std::string& frame) {
        if (!conn || conn != m_conn || m_state != Connected) return;
        conn->out += frame;
        if (!conn->writing) writeNext(conn);
    }

    void writeNext(const ConnPtr& conn) {
        if (conn->out.empty()) {
            conn->writing = false;
            return;
        }
        // Everything queued goes out in one write: many small frames, one syscall.
        conn->writing = true;
        conn->inFlight.clear();
        conn->inFlight.swap(conn->out);
        boost::asio::async_write(
            conn->socket, boost::asio::buffer(conn->inFlight),
            boost::asio::bind_executor(
                m_strand, boost::bind(&ClientImpl::onWritten, shared_from_this(), conn,
                                      boost::placeholders::_1)));
    }

    void onWritten(ConnPtr conn, const ErrorCode_t& ec) {
        if (conn != m_conn || m_state != Connected) return;
        if (ec) {
            lose("write failed: " + ec.message());
            return;
        }
        writeNext(conn);
    }

    void startRead(const ConnPtr& conn) {
        conn->socket.async_read_some(
            boost::asio::buffer(conn->buffer),
            boost::asio::bind_executor(
                m_strand, boost::bind(&ClientImpl::onRead, shared_from_this(), conn,
                                      boost::placeholders::_1, boost::placeholders::_2)));
    }

    // Hands each message of a read to handle() while the connection lasts.
    class Dispatch : public FrameSink {
    public:
        Dispatch(ClientImpl& client, const ConnPtr& conn) : m_client(client), m_conn(conn) {}
        bool whole = false;  // at least one whole frame came
        bool onFrame(Message& m) override {
            whole = true;
            m_client.handle(m_conn, m);
            // A callback may have closed the client, or the handling lost the
            // connection; stop at once then.
            return m_client.live(m_conn);
        }

    private:
        ClientImpl& m_client;
        const ConnPtr& m_conn;
    };

    bool live(const ConnPtr& conn) const { return conn == m_conn && m_state == Connected; }

    void onRead(ConnPtr conn, const ErrorCode_t& ec, size_t n) {
        if (!live(conn)) return;
        if (ec) {
            lose(ec == boost::asio::error::eof ? std::string("closed by the server")
                                               : "read failed: " + ec.message());
            return;
        }
        Dispatch dispatch(*this, conn);
        FrameStatus st;
        {
            Running marks(*this);
            st = conn->reader.feed(conn->buffer.data(), n, dispatch);
        }
        if (!live(conn)) return;
        if (dispatch.whole) conn->lastHeard = std::chrono::steady_clock::now();
        if (st != FrameStatus::Ok) {
            lose(std::string("bad frame from the server: ") + frameStatusName(st));
            return;
        }
        startRead(conn);
    }

    void handle(const ConnPtr& conn, const Message& m) {
        switch (m.kind) {
            case MessageKind::Reply:
                finishRequest(m.id, m.result, m.error);
                break;
            case MessageKind::Notify:
                deliver(m);
                break;
            case MessageKind::Ping: {
                Message pong;
                pong.kind = MessageKind::Pong;
                pong.id = m.id;
                send(conn, encodeFrame(pong));
                break;
            }
            default:
                // Pongs only refresh lastHeard; the server sends nothing else.
                break;
        }
    }

    // Notifications come in runs for one subscription, so the strand keeps
    // the callback of the last one it delivered, valid while no subscription
    // has ended since (m_subsEnded unchanged): a hit takes no lock.
    void deliver(const Message& m) {
        // Marked until the read's frames are all handled (Running), so a
        // run of notifications of one subscription marks it once.
        mark(m.id);
        if (!m.last && m.id == m_lastSubId && m_lastSubCallback &&
            m_lastSubEnded == m_subsEnded.load()) {
            invoke(*m_lastSubCallback, m.result, m.error, false);
            return;
        }
        boost::shared_ptr<const RPCCallback> cb;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_subs.find(m.id);
            if (it == m_subs.end() || it->second.isConnect) return;
            cb = it->second.callback;
            if (m.last) eraseSub(it);
            m_lastSubEnded = m_subsEnded.load(std::memory_order_relaxed);
        }
        if (m.last) {
            m_lastSubCallback.reset();
        } else {
            m_lastSubId = m.id;
            m_lastSubCallback = cb;
        }
        invoke(*cb, m.result, m.error, m.last);
    }

    // Marks the callback of subscription `number` as running on this thread:
    // made before the subscription is found live, so that
    // an unsubscribe removing it after that sees the mark and waits (both
    // sides use sequentially consistent atomics: one of them sees the other).
    // Callbacks run one at a time on the strand, so one mark is enough.
    void mark(int64 number) {
        // Only the strand writes the mark: reading its own value needs no order.
        if (m_running.load(std::memory_order_relaxed) == number) return;
        m_runningThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        m_running.store(number);
    }
    // Clears the mark and wakes the unsubscribe calls waiting for it.
    void unmark() {
        if (m_running.load(std::memory_order_relaxed) == 0) return;
        m_running.store(0);
        if (m_runWaiters.load() > 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_runEnded.notify_all();
        }
    }
    // The mark of one callback, cleared when it has returned or was skipped;
    // without a number, the mark the deliveries of one read leave, cleared
    // when the read's frames are all handled.
    class Running {
    public:
        explicit Running(ClientImpl& client, int64 number = 0) : m_client(client) {
            if (number) client.mark(number);
        }
        ~Running() { m_client.unmark(); }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        ClientImpl& m_client;
    };
    // Whether this thread runs the callback of `number` now. The thread is
    // stored before the number, so a thread that sees its own number marked
    // also sees itself; no other thread marks while that callback runs.
    bool runsOnThisThread(int64 number) const {
        return m_running.load() == number && m_runningThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

    long pingIntervalMs() const {
        return std::max(1L, unitMs(m_config, m_config.heartbeatTimeout) / 3);
    }

    // Wakes at the next ping or when the connection will have gone the
    // heartbeat timeout without a whole frame, whichever comes first, so a
    // dead peer is noticed right at the timeout.
    void armHeartbeat(const ConnPtr& conn) {
        const long timeout = unitMs(m_config, m_config.heartbeatTimeout);
        if (timeout <= 0) return;
        const auto at = std::min(conn->nextPingAt, conn->lastHeard + std::chrono::milliseconds(timeout));
        const auto wait =
            std::chrono::duration_cast<std::chrono::microseconds>(at - std::chrono::steady_clock::now()).count();
        conn->heartbeat.expires_from_now(boost::posix_time::microseconds(std::max<int64>(0, wait)));
        conn->heartbeat.async_wait(boost::asio::bind_executor(
            m_strand, boost::bind(&ClientImpl::onHeartbeat, shared_from_this(), conn,
                                  boost::placeholders::_1)));
    }

    void onHeartbeat(ConnPtr conn, const ErrorCode_t& ec) {
        if (ec || conn != m_conn || m_state != Connected) return;
        const long timeout = unitMs(m_config, m_config.heartbeatTimeout);
        const auto now = std::chrono::steady_clock::now();
        const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(now - conn->lastHeard).count();
        if (now - conn->lastHeard >= std::chrono::milliseconds(timeout)) {
            lose("nothing heard for " + std::to_string(silent) + " ms (no whole frame)");
            return;
        }
        if (now >= conn->nextPingAt) {
            Message ping;
            ping.kind = MessageKind::Ping;
            ping.id = conn->nextPing++;
            send(conn, encodeFrame(ping));
            conn->nextPingAt = now + std::chrono::milliseconds(pingIntervalMs());
        }
        armHeartbeat(conn);
    }

    // Closes the socket of the current connection and cancels its timers.
    void dropConnection() {
        if (!m_conn) return;
        ErrorCode_t ignored;
        m_conn->connectTimer.cancel(ignored);
        m_conn->heartbeat.cancel(ignored);
        m_conn->socket.shutdown(tcp::socket::shutdown_both, ignored);
        m_conn->socket.close(ignored);
        m_conn.reset();
        m_connected = false;
    }

    // Fails every pending request and ends every data subscription with
    // `error`, each callback once.
    void failAll(const bson::BSONObj& error) {
        std::map<int64, RPCCallback> requests;
        std::vector<int64> subs;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            requests.swap(m_requests);
            for (auto& kv : m_subs)
                if (!kv.second.isConnect) subs.push_back(kv.first);
        }
        m_deadlines.clear();
        for (auto& kv : requests) invoke(kv.second, bson::BSONObj(), error, true);
        for (int64 id : subs) endSubscription(id, error);
    }

    void lose(const std::string& why) {
        if (m_state != Connected) return;
        if (detail::debugEnabled()) detail::logDebug("[net] connection to " + m_config.address + " lost: " + why);
        dropConnection();
        m_state = Waiting;
        bson::BSONObj error =
            makeError(kErrConnectionLost, "connection to " + m_config.address + " lost: " + why);
        failAll(error);
        if (m_state == Closed) return;  // a callback closed the client
        outcome(bson::BSONObj(), error);
        scheduleRetry();
    }

    void doClose() {
        m_lastSubCallback.reset();
        if (m_state == Closed) return;
        m_state = Closed;
        dropConnection();
        ErrorCode_t ignored;
        m_retryTimer.cancel(ignored);
        m_requestTimer.cancel(ignored);
        m_resolver.cancel();
        failAll(makeError(kErrClosed, "client closed"));
    }

    boost::asio::io_service& m_io;
    boost::asio::io_service::strand m_strand;
    const RPCClientConfig m_config;
    std::string m_host;
    int m_port = 0;
    bool m_addressOk = false;

    // Strand only.
    tcp::resolver m_resolver;
    boost::asio::deadline_timer m_retryTimer;
    boost::asio::deadline_timer m_requestTimer;
    bool m_requestTimerArmed = false;
    std::deque<Deadline> m_deadlines;  // in send order
    ConnPtr m_conn;
    State m_state = Connecting;
    uint64 m_outcomeSeq = 0;
    uint64 m_currentSuccess = 0;
    // The callback of the last notification delivered (see deliver()).
    int64 m_lastSubId = 0;
    boost::shared_ptr<const RPCCallback> m_lastSubCallback;
    uint64 m_lastSubEnded = 0;  // m_subsEnded when it was taken

    // Any thread.
    std::atomic<bool> m_connected{false};
    std::atomic<int64> m_nextSubId{1};
    std::atomic<int64> m_nextRequestId{1};
    // Subscriptions removed from m_subs so far (changed with m_mutex held).
    std::atomic<uint64> m_subsEnded{0};

    // Guarded by m_mutex (leaf lock).
    std::mutex m_mutex;
    std::map<int64, Sub> m_subs;
    std::map<int64, RPCCallback> m_requests;
    bool m_shutdown = false;
    // The subscription whose callback runs now (0: none), and the unsubscribe
    // calls waiting for it to end (on m_runEnded with m_mutex).
    std::atomic<int64> m_running{0};
    std::atomic<std::thread::id> m_runningThread{std::thread::id()};  // the thread of m_running
    std::atomic<int> m_runWaiters{0};
    std::condition_variable m_runEnded;
};


namespace {
RPCClientConfig configOf(const std::string& host, int port) {
    RPCClientConfig c;
    c.address = host + ":" + std::to_string(port);
    return c;
}
}  // namespace

RPCClient::RPCClient(boost::asio::io_service& io, const std::string& host, int port)
    : RPCClient(io, configOf(host, port)) {}

RPCClient::RPCClient(boost::asio::io_service& io, const RPCClientConfig& config)
    : m_impl(boost::make_shared<ClientImpl>(io, config)) {
    m_impl->start();
}

RPCClient::~RPCClient() { m_impl->shutdown(false); }

int64 RPCClient::emitSubscribe(const std::string& method, const bson::BSONObj& params,
                               const RPCCallback& callback) {
    return m_impl->emitSubscribe(method, params, callback);
}

void RPCClient::unsubscribe(const std::string& method, int64 number) {
    m_impl->unsubscribe(method, number);
}

int64 RPCClient::request(const std::string& method, const bson::BSONObj& params,
                         const RPCCallback& callback) {
    return m_impl->request(method, params, callback);
}

void RPCClient::close() { m_impl->shutdown(true); }
bool RPCClient::isConnected() const { return m_impl->isConnected(); }
const std::string& RPCClient::address() const { return m_impl->config().address; }
const std::string& RPCClient::host() const { return m_impl->host(); }
int RPCClient::port() const { return m_impl->port(); }
const RPCClientConfig& RPCClient::settings() const { return m_impl->config(); }

}  // namespace net
