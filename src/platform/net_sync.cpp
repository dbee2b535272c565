// The synchronous request and the reconnect adapter (see net/rpcclient.h).

#include <boost/asio.hpp>
#include <boost/bind/bind.hpp>
#include <vector>

#include "net/rpcclient.h"
#include "net_log.h"

namespace net {

namespace {

using boost::asio::ip::tcp;
typedef boost::system::error_code ErrorCode_t;

// One request on a private io_service run by the calling thread. Every
// handler runs on that thread, so nothing here needs a lock.
class SyncRequest {
public:
    // Each read fills at most the 65536 bytes of m_buffer; a longer reply takes several reads,
    // each fed to m_reader.
    SyncRequest(const std::string& host, int port, const std::string& frame, int timeoutMs)
        : m_host(host), m_port(port), m_frame(frame), m_timeoutMs(timeoutMs), m_resolver(m_io),
          m_socket(m_io), m_timer(m_io), m_buffer(65536) {}

    // True and the reply message, or false and the reason.
    bool run(Message& reply, std::string& why) {
        // One timer covers resolving, connecting, writing and reading together. A timeout of 0 or
        // less becomes 1 ms here, while the message in onTimeout prints the value as it was given.
        m_timer.expires_from_now(boost::posix_time::milliseconds(m_timeoutMs > 0 ? m_timeoutMs : 1));
        m_timer.async_wait(boost::bind(&SyncRequest::onTimeout, this, boost::placeholders::_1));
        m_resolver.async_resolve(m_host, std::to_string(m_port), tcp::resolver::numeric_service,
                                 boost::bind(&SyncRequest::onResolved, this,
                                             boost::placeholders::_1, boost::placeholders::_2));
        // Blocks until no handler is pending. The reply and the failure paths both end in stop(),
        // which cancels the outstanding work and lets this return. Neither the flags nor the
        // io_service are reset afterwards, so an object serves one request.
        m_io.run();
        if (!m_done) {
            why = m_why.empty() ? std::string("no reply") : m_why;
            return false;
        }
        reply = m_reply;
        return true;
    }

private:
    // The first outcome wins. m_finished is set before stop() because cancelled operations still
    // call their handlers, and these must neither replace m_why nor start new work.
    void fail(const std::string& why) {
        if (m_finished) return;
        m_finished = true;
        m_why = why;
        stop();
    }
    // Without the cancelled timer, m_io.run() would go on waiting for the deadline after a reply
    // had already come.
    void stop() {
        ErrorCode_t ignored;
        m_timer.cancel(ignored);
        m_resolver.cancel();
        m_socket.close(ignored);
    }
    void onTimeout(const ErrorCode_t& ec) {
        // A cancelled wait arrives with ec set. One that had already expired when stop() ran
        // arrives without an error, hence the check of m_finished as well.
        if (ec || m_finished) return;
        fail("timed out after " + std::to_string(m_timeoutMs) + " ms");
    }
    void onResolved(const ErrorCode_t& ec, tcp::resolver::results_type results) {
        if (m_finished) return;
        if (ec) return fail("cannot resolve: " + ec.message());
        // Tries the resolved endpoints in turn until one connects. The handler is also offered the
        // chosen endpoint, which the bind drops.
        boost::asio::async_connect(m_socket, results,
                                   boost::bind(&SyncRequest::onConnected, this, boost::placeholders::_1));
    }
    void onConnected(const ErrorCode_t& ec) {
        if (m_finished) return;
        if (ec) return fail("connect failed: " + ec.message());
        boost::asio::async_write(m_socket, boost::asio::buffer(m_frame),
                                 boost::bind(&SyncRequest::onWritten, this, boost::placeholders::_1));
        // Reading starts without waiting for the write, so a close or an early reply is noticed
        // while the frame is still going out. The write uses the bytes of m_frame until it
        // completes, which is why the frame is a member.
        read();
    }
    void onWritten(const ErrorCode_t& ec) {
        if (m_finished) return;
        if (ec) fail("write failed: " + ec.message());
    }
    void read() {
        m_socket.async_read_some(boost::asio::buffer(m_buffer),
                                 boost::bind(&SyncRequest::onRead, this, boost::placeholders::_1,
                                             boost::placeholders::_2));
    }
    void onRead(const ErrorCode_t& ec, size_t n) {
        if (m_finished) return;
        if (ec) return fail(ec == boost::asio::error::eof ? std::string("closed by the server")
                                                         : "read failed: " + ec.message());
        std::vector<Message> messages;
        FrameStatus st = m_reader.feed(m_buffer.data(), n, messages);
        // The messages are searched before the status is checked, so a reply handed over together
        // with a bad status still counts.
        for (const Message& m : messages) {
            // The id is the 1 that safeRequest puts into its request. Messages of another kind or
            // id are passed over and reading goes on.
            if (m.kind == MessageKind::Reply && m.id == 1) {
                m_reply = m;
                m_done = true;
                m_finished = true;
                stop();
                return;
            }
        }
        if (st != FrameStatus::Ok) return fail(std::string("bad frame: ") + frameStatusName(st));
        read();
    }

    std::string m_host;
    int m_port;
    std::string m_frame;
    int m_timeoutMs;
    // Declared before the resolver, socket and timer, which are built on it and must be destroyed
    // before it.
    boost::asio::io_service m_io;
    tcp::resolver m_resolver;
    tcp::socket m_socket;
    boost::asio::deadline_timer m_timer;
    std::vector<char> m_buffer;
    FrameReader m_reader;
    Message m_reply;
    bool m_done = false;
    bool m_finished = false;
    std::string m_why;
};

}  // namespace

// Opens a connection for this one call and blocks the calling thread. A bad address, a transport
// failure and an error in the reply each log a warning and return an empty object.
bson::BSONObj safeRequest(const std::string& host, int port, const std::string& method,
                          const bson::BSONObj& params, int timeoutMs) {
    std::string where = host + ":" + std::to_string(port);
    if (host.empty() || port < 1 || port > 65535) {
        detail::logWarn("[net] safeRequest " + method + " to " + where + " failed: bad address");
        return bson::BSONObj();
    }
    Message m;
    m.kind = MessageKind::Request;
    m.id = 1;
    m.method = method;
    m.params = params;
    SyncRequest req(host, port, encodeFrame(m), timeoutMs);
    Message reply;
    std::string why;
    if (!req.run(reply, why)) {
        detail::logWarn("[net] safeRequest " + method + " to " + where + " failed: " + why);
        return bson::BSONObj();
    }
    if (isError(reply.error)) {
        detail::logWarn("[net] safeRequest " + method + " to " + where +
                        " failed: " + reply.error.toString());
        return bson::BSONObj();
    }
    return reply.result;
}

// Starts no connection itself: it logs an error, if there is one, and hands the outcome to the
// callback in either case. A null client is logged with an empty address, and count only serves
// the log line.
void async_reconnect(const boost::shared_ptr<RPCClient>& client, const std::string& name,
                     const bson::BSONObj& result, const bson::BSONObj& error, bool flag,
                     const RPCCallback& callback, int count) {
    if (isError(error)) {
        detail::logWarn("[net] client " + name + " of " + (client ? client->address() : std::string()) +
                        ": " + error.toString() + " (attempt " + std::to_string(count) +
                        "); it reconnects by itself");
    }
    // An exception of the callback passes to the client, which logs it.
    if (callback) callback(result, error, flag);
}

}  // namespace net
