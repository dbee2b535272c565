/*
 * Answers market status queries from an in-memory table and sends its changes to the open watches.
 * The constructor registers two handlers on m_server, which run on that server's thread, and
 * m_mutex guards the state they share with the calling threads. pushUpdate() and pushRemove()
 * change the table and build the message under one lock, then release it before
 * RpcServer::pushAll() queues the message for each subscription.
 */
#include "testing/monitorserver.h"

namespace feedra_testing {

namespace {
const char kPath[] = "marketStatus";

bool rightPath(const bson::BSONObj& params) {
    bson::BSONElement p = params["path"];
    // A missing path yields an element of another type, so the type test must come before
    // String(), which needs a string.
    return p.type() == bson::String && p.String() == kPath;
}
}  // namespace

MonitorServer::MonitorServer() {
    m_server.onRequest("get", [this](const bson::BSONObj& params, bson::BSONObj& result,
                                     bson::BSONObj& error) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counted before the path check, so requests that end in an error count too.
        ++m_getRequests;
        if (!rightPath(params)) {
            error = net::makeError(100, "unknown path");
            return;
        }
        // A separate flag is needed because an empty m_getReply is itself a valid reply.
        if (m_overrideGet) {
            result = m_getReply;
            return;
        }
        bson::BSONObjBuilder data;
        for (const auto& kv : m_table)
            data.append(kv.first, BSON("date" << static_cast<long long>(kv.second.first)
                                               << "status" << kv.second.second));
        result = BSON("version" << static_cast<long long>(m_version) << "operation" << "get"
                                << "data" << data.obj());
    });
    m_server.onSubscribe("watch", [this](const RpcSubscription& sub) {
        bson::BSONElement v = sub.params["version"];
        std::lock_guard<std::mutex> lock(m_mutex);
        m_watchVersions.push_back(v.isNumber() ? v.numberLong() : -999);
        // Pushing with m_mutex held cannot block on the server thread: push() takes only the RPC
        // server's own lock and posts the write.
        if (!rightPath(sub.params))
            m_server.push(sub, bson::BSONObj(), net::makeError(100, "unknown path"), true);
    });
}

void MonitorServer::setMarket(const std::string& market, int64 date, int status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_table[market] = std::make_pair(date, status);
}

void MonitorServer::setVersion(int64 version) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_version = version;
}

void MonitorServer::setGetReply(const bson::BSONObj& reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overrideGet = true;
    // The reply is kept past this call, so it needs its own buffer rather than the caller's.
    m_getReply = reply.getOwned();
}

void MonitorServer::resetGetReply() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overrideGet = false;
}

bson::BSONObj MonitorServer::tableMessage() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    bson::BSONObjBuilder data;
    for (const auto& kv : m_table)
        data.append(kv.first, BSON("date" << static_cast<long long>(kv.second.first) << "status"
                                          << kv.second.second));
    return BSON("version" << static_cast<long long>(m_version) << "operation" << "get"
                          << "data" << data.obj());
}

size_t MonitorServer::pushUpdate(const std::string& market, int64 date, int status) {
    bson::BSONObj message;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_table[market] = std::make_pair(date, status);
        // Raised before the message is built: at version 4 the update carries 5, and a table "get"
        // handled next reports 5 as well.
        ++m_version;
        message = BSON("version" << static_cast<long long>(m_version) << "operation" << "update"
                                 << "path" << market << "data"
                                 << BSON("date" << static_cast<long long>(date) << "status"
                                                << status));
    }
    return m_server.pushAll("watch", message);
}

size_t MonitorServer::pushRemove(const std::string& market) {
    bson::BSONObj message;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Erasing an unknown market changes nothing, yet the version still rises and the message
        // still goes out.
        m_table.erase(market);
        ++m_version;
        message = BSON("version" << static_cast<long long>(m_version) << "operation" << "remove"
                                 << "path" << market);
    }
    return m_server.pushAll("watch", message);
}

size_t MonitorServer::pushTable() {
    {
        // The lock must end with this block, since tableMessage() takes the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_version;
    }
    return m_server.pushAll("watch", tableMessage());
}

size_t MonitorServer::pushRaw(const bson::BSONObj& message) {
    return m_server.pushAll("watch", message);
}

std::vector<int64> MonitorServer::watchVersions() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_watchVersions;
}

size_t MonitorServer::getRequests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_getRequests;
}

}  // namespace feedra_testing
