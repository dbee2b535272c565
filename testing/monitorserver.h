#pragma once
// A monitor server of market status for tests and the demo, on the loopback
// RPC server (testing/rpcserver.h).
//
// It keeps a table of market -> (date, status) and a version. A request "get"
// with {"path": "marketStatus"} is answered with the whole table as a "get"
// message (or with the reply set by setGetReply); a subscription "watch" with
// that path is recorded together with the version it carries. The push calls
// change the table, raise the version by one and notify every open "watch":
//   update: {"version": int64, "operation": "update", "path": market,
//            "data": {"date": int64, "status": int32}}
//   remove: {"version": int64, "operation": "remove", "path": market}
//   get:    {"version": int64, "operation": "get",
//            "data": {market: {"date": int64, "status": int32}, ...}}
// A request or watch on another path gets an error.
//
// Threads: every call is thread-safe; handlers run on the server thread.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "testing/rpcserver.h"
#include "utils/bson.h"
#include "utils/types.h"

namespace feedra_testing {

class MonitorServer {
public:
    MonitorServer();
    MonitorServer(const MonitorServer&) = delete;
    MonitorServer& operator=(const MonitorServer&) = delete;

    int port() const { return m_server.port(); }
    RpcServer& rpc() { return m_server; }

    // Sets an entry without telling anybody (the next "get" reply carries it).
    void setMarket(const std::string& market, int64 date, int status);
    void setVersion(int64 version);
    // From now on "get" requests are answered with `reply` as it is (an empty
    // document included); resetGetReply() returns to the table.
    void setGetReply(const bson::BSONObj& reply);
    void resetGetReply();

    // The "get" message of the current table.
    bson::BSONObj tableMessage() const;

    // Change the table, raise the version and notify every open watch; each
    // returns the number of watches notified.
    size_t pushUpdate(const std::string& market, int64 date, int status);
    size_t pushRemove(const std::string& market);
    size_t pushTable();
    // Notifies every open watch with `message` as it is (the table is kept).
    size_t pushRaw(const bson::BSONObj& message);

    // The "version" parameter of every watch received, in order (as int64;
    // a watch without a number version is recorded as -999).
    std::vector<int64> watchVersions() const;
    // Requests "get" received.
    size_t getRequests() const;
    // Open watch subscriptions.
    size_t openWatches() const { return m_server.subscriptions("watch").size(); }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::pair<int64, int>> m_table;
    int64 m_version = 0;
    bool m_overrideGet = false;
    bson::BSONObj m_getReply;
    std::vector<int64> m_watchVersions;
    size_t m_getRequests = 0;
    RpcServer m_server;  // last: its thread stops before the state above goes
};

}  // namespace feedra_testing
