#pragma once
// A loopback quote mirror server for tests, benchmarks and the demo, on the
// RPC test server (testing/rpcserver.h).
//
// Each simulated market is a market model in integer ticks with a seeded
// random walk. "subscribeQuotesMirror" {market, platform_id, T} sends a full
// image of the market at once and then every delta of the market, each push
// compressed as the subscription's "T" asks (1 zlib, 2 LZMA; any other value
// gets zlib, "T" 1). "unsubscribeQuotesMirror" ends it. A subscription of a
// market the server does not simulate ends at once with an error notification.
//
// Deltas come from the random walk: publishDelta steps the model (a number of
// instruments change) and pushes the changes to every subscription of the
// market; setAutoDelta does the same on a thread of the server at a fixed
// interval. Test controls push raw documents, silence a market while the
// connection stays up, and drop every connection.
//
// Ordering. The model, the list of subscriptions and every push are handled
// under one lock of the server, and the RPC server writes pushes in call
// order: a subscription receives its full image before any delta, and each
// delta after the state it applies to.
//
// Threads. Every call is thread-safe. The RPC server runs its own thread;
// the automatic deltas another one, joined by stop() and the destructor.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "feedra/snapshot.h"
#include "utils/bson.h"
#include "utils/types.h"

namespace feedra_testing {

class RpcServer;

class MirrorServer {
public:
    // Listens on 127.0.0.1 at once (an ephemeral port); no market yet.
    MirrorServer();
    // Stops the automatic deltas and closes every connection.
    ~MirrorServer();
    MirrorServer(const MirrorServer&) = delete;
    MirrorServer& operator=(const MirrorServer&) = delete;

    int port() const;
    RpcServer& rpc();

    // Adds (or replaces) a simulated market of `instruments` instruments,
    // walked by a generator seeded with `seed`. Codes of "SH" start at 600000,
    // of "SZ" at 000001, of other markets at "X0001".
    void addMarket(const std::string& market, int instruments, uint64 seed);
    std::vector<std::string> markets() const;
    // The instrument codes of a market, in id order.
    std::vector<std::string> codes(const std::string& market) const;

    // Every `intervalMs` (0 stops it), one delta of `rows` changed instruments
    // per market (unless silenced).
    void setAutoDelta(int intervalMs, int rows);
    void stop();

    // Sends a full image of the market's current state to every subscription
    // of the market; the number of pushes.
    size_t publishFullImage(const std::string& market);
    // Steps the model (`rows` instruments change) and sends the delta to every
    // subscription of the market; the number of pushes. A silenced market is
    // not stepped.
    // With `pool` > 0 the changed instruments are drawn from the first `pool`.
    size_t publishDelta(const std::string& market, int rows, int pool = 0);
    // Steps the model like publishDelta but sends the delta in a corrupt
    // payload: the change is lost to every client (its truth stays behind).
    size_t publishLostDelta(const std::string& market, int rows);
    // Whether a subscription gets a full image at once (default true).
    void setFullImageOnSubscribe(bool send);
    // Sets an instrument's open, high, low, last and average price to
    // `lastTicks` (0 allowed: a wrong price); sent with the next full image.
    void setPrice(const std::string& market, int index, int32 lastTicks);
    // The last delta push sent (zlib), and a full image push of the market's
    // state now (nothing is sent, the truth does not change): the pushes a
    // benchmark decodes beside the client.
    bson::BSONObj lastDeltaPush(const std::string& market) const;
    bson::BSONObj fullImagePush(const std::string& market) const;
    // When the server thread last took up a push to write it (see
    // RpcServer::lastPushWritten).
    std::chrono::steady_clock::time_point lastPushWritten() const;
    // Sends `push` as it stands to every subscription of the market.
    size_t pushRaw(const std::string& market, const bson::BSONObj& push);
    // Sends `document` compressed (1 zlib, 2 LZMA) in a push envelope.
    size_t pushDocument(const std::string& market, const bson::BSONObj& document, int type = 1);
    // While silenced, nothing at all is sent for the market (no full image on
    // a subscription either); the connection stays up.
    void silence(const std::string& market, bool silent);
    // Closes every connection now.
    void dropConnections();

    // Mirror subscriptions received of a market (all connections, ever).
    int subscriptionsReceived(const std::string& market) const;
    // Unsubscriptions received ("unsubscribeQuotesMirror", any market).
    int unsubscriptionsReceived() const;
    // Subscriptions of the market open now.
    int openSubscriptions(const std::string& market) const;
    // Pushes sent to the market's subscriptions (all kinds).
    int pushesSent(const std::string& market) const;
    // "T" and "platform_id" of the market's last subscription (0 when none).
    int lastCompressType(const std::string& market) const;
    int lastPlatformId(const std::string& market) const;

    // The snapshot a client must hold for an instrument after the last full
    // image sent (to any subscription) and every delta since, built from the
    // model's integer ticks with the client's single and double precision
    // steps; an empty pointer for an unknown code or before any full image.
    std::shared_ptr<feedra::FeedraAllData> truth(const std::string& market, const std::string& code) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace feedra_testing
