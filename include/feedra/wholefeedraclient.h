#pragma once
// The whole-market quote client: mirrors every listed market of a quote server,
// keeps the latest snapshot of each instrument and calls the host's
// per-instrument subscribers.
//
// Threads. The client starts no thread. Connection events, mirror pushes and
// watchdog timers arrive on the RPC engine's io_service threads; the decoding
// and delivery of pushes run on the engine's strand "wholefeedra", one push at
// a time. The host calls subscribe, unsubscribe, getLatestFeedra and
// registerPriceTickFunc from any thread.
//
// Locks, in the order they may nest (take a later one only with the earlier
// ones held or not at all):
//   1. m_mtxClient (recursive): registry, id map, per-market tables, markets,
//      dictionary, latest-snapshot store, price-tick function, watchdog state.
//      Held for the whole decoding and delivery of a push.
//   2. SubInfo::m_mtx (recursive): one entry's ids and callbacks.
//   3. m_mtxStockLog (recursive): the throttled price-log state.
// No lock of the RPC layer is held while the client calls the host.
//
// Callbacks. A subscriber callback runs on the strand with the client lock
// and its entry's lock held. It may call subscribe, unsubscribe (its own id
// too) and getLatestFeedra: delivery works on copies, so a subscription ended
// during a delivery may still receive that push's snapshot and nothing later.
// A callback must not wait for another thread that calls into the client (that
// thread waits for the client lock the delivery holds), and should not destroy
// the client: if it does, that is logged at ERROR, the destructor does not
// wait for the callback it runs in, and the rest of that push is dropped.
// An exception thrown by a callback is caught and logged at WARN (market,
// code, subscription and the exception's text; at most once per subscription
// per watchdog period, the next line counting those left out), and an empty
// callback is skipped: the other callbacks of the push still receive it. A
// snapshot with a wrong price is delivered like any other.
//
// Lifetime. The RPC client outlives this object (the engine keeps it). Every
// handler the client gives away (connection events, pushes, strand work,
// timer waits) holds a liveness guard instead of the client; the destructor
// closes the guard first and waits for handlers already running, so no handler
// ever touches a destroyed client; it then ends the mirror subscriptions and
// closes the RPC client, so the server sees the connection go. A subclass
// that overrides a handler closes the guard itself (stopHandlers) before its
// own members are destroyed.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_service.hpp>
#include <boost/asio/strand.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/unordered_map.hpp>

#include "feedra/mirrordecode.h"
#include "feedra/snapshot.h"
#include "feedra/tsmeta.h"
#include "utils/bson.h"
#include "utils/delayformat.h"
#include "utils/types.h"

namespace net {
class RPCClient;
}

namespace feedra {

// "wholefeedra": the name of the client's RPC client and of the strand on
// which pushes are decoded.
extern const std::string kWholeFeedraName;

typedef boost::function<void(std::shared_ptr<FeedraAllData>)> FeedraCallback;
typedef boost::function<float(const std::string& market, const std::string& code)> PriceTickFunc;

// One registry entry: the live subscriptions of one series key.
struct SubInfo {
    boost::recursive_mutex m_mtx;                 // the entry lock (after the client lock)
    std::set<int64> m_setIds;                     // live subscription ids of this key
    std::map<int64, FeedraCallback> m_mapCallback;  // called in ascending id order
};

class ClientLiveness;

class WholeFeedraClient {
public:
    typedef MirrorLatestStore LatestStore;        // market -> code -> latest snapshot
    typedef MirrorDictionary CodeDictionary;      // market -> instrument id -> code
    typedef MirrorSnapshots SnapshotMap;          // code -> snapshot of one push

    // Creates the RPC client "wholefeedra" for "host:port" (request timeout
    // 30 s, reconnect interval 3 s, connect timeout 3 s, heartbeat 60 s) and
    // registers it with the engine as topology client "vofeedra". Sends nothing.
    WholeFeedraClient(const std::string& host, int port);
    // A client without RPC client: it never connects; init and the mirror
    // operations do nothing harmful; the subscription calls work on its tables.
    WholeFeedraClient();
    // Calls no callback. Waits for handlers of this client that are running on
    // other threads (not for the one it is called from, see Callbacks), then
    // ends the mirror subscriptions and closes the RPC client for good.
    virtual ~WholeFeedraClient();

    WholeFeedraClient(const WholeFeedraClient&) = delete;
    WholeFeedraClient& operator=(const WholeFeedraClient&) = delete;

    // Reads "timeoutsec" (default 20; 15 without engine configuration) and
    // "mirrorCompressType" (default 1) of section "feedra_config", makes one
    // watchdog timer per market and subscribes to connection events. Call
    // setMarkets first (without markets it logs a WARN). Timers that cannot be
    // made yet (engine not started) are made at the first connection. A later
    // init re-reads the settings, makes the missing timers and, when
    // connected, mirrors the markets not mirrored yet; connection events are
    // subscribed once.
    virtual void init(int platformId);
    // Does nothing.
    void run();
    // Replaces the list of markets to mirror (in this order).
    void setMarkets(const std::vector<std::string>& markets);
    // Replaces the price-tick function (an empty one removes it); used from the
    // next decoded row on.
    void registerPriceTickFunc(PriceTickFunc f);

    // Files `callback` under `key`, sets `id` to a new subscription id (1, 2,
    // 3, ... in call order, never reused) and returns the latest snapshot of
    // (key.market, key.code) when its price is valid, else an empty pointer.
    // Sends nothing to the server. An empty callback is filed but never called.
    std::shared_ptr<FeedraAllData> subscribe(const TSMetaInfo& key, int64& id, FeedraCallback callback);
    // Removes a subscription; an id that is not live is ignored.
    void unsubscribe(int64 id);
    // The latest snapshot of (key.market, key.code) when its price is valid
    // (1e-5 < |lastPrice| <= 1e20), else an empty pointer.
    std::shared_ptr<FeedraAllData> getLatestFeedra(const TSMetaInfo& key);

protected:
    // Refuses every later handler of this client (connection events, pushes,
    // strand work, timer waits) and waits for those running on other threads.
    // Idempotent; the destructor calls it first. A subclass that overrides a
    // handler calls it first thing in its own destructor, before its members
    // go. Called from inside one of this client's callbacks (the client is
    // being destroyed there), it logs an ERROR and abandons that callback's
    // delivery instead of waiting for it.
    void stopHandlers();

    // Connection and mirror subscriptions; all take the client lock but
    // onMarketFeedra, which runs as the RPC client's callback (whose
    // unsubscribe, made with the client lock held, waits for it): it takes
    // only m_mtxStrand and posts the push to the market's strand.
    virtual void onConnected(bson::BSONObj result, bson::BSONObj error);
    void onMarketFeedra(const std::string& market, bson::BSONObj result, bson::BSONObj error);
    // Ends the market's earlier subscription first, if one is kept.
    int64 subFeedraByMarket(const std::string& market, int platformId);
    void unSubFeedraByMarket(const std::string& market, int platformId);
    void subWholeFeedraForAllMarket(int platformId);
    void updateTimer(const std::string& market);
    void onTimer(boost::system::error_code error, const std::string& market);
    void startTime();

    // General decompression by type (1 zlib; 3, 6 and 4, 5 the utility
    // library's modes 3 and 4); false for any other type, 2 included.
    bool decompressData(unsigned char* const data, uint64 size, std::vector<unsigned char>& out, int type);

    // Decoding of one push into the store and `out` (client lock held), by
    // the mirror decoders. The result says whether the push was decoded,
    // ignored (no "B" or "T"), of an unknown compression (already logged) or
    // malformed (nothing stored). While the market is stale (see
    // doOnMarketFeedra) a delta is not applied: `out` stays empty and a full
    // image is asked for.
    MirrorDecodeStatus processMarketFeedra(const std::string& market, bson::BSONObj push, SnapshotMap& out);
    MirrorDecodeStatus processFirstMarketFeedra(const std::string& market, bson::BSONObj& document,
                                                SnapshotMap& out);
    MirrorDecodeStatus processSecondMarketFeedra(const std::string& market, bson::BSONObj& document,
                                                 SnapshotMap& out);

    // Delivery, on the strand. A push that cannot be applied (malformed, of an
    // unknown compression, or whose decoding raised) makes its market stale:
    // its deltas are ignored until the next full image, and the market's
    // mirror is renewed to get one, at most once per watchdog period.
    virtual void doOnMarketFeedra(const std::string& market, bson::BSONObj push);
    void sendMarketFeedra(const std::string& market, const SnapshotMap& snapshots);
    // The throttled price log of one instrument, for subclasses; delivery
    // itself writes it through priceLog, with the same state.
    void processStockLog(bool good, std::string market, std::string code, int level, utils::DelayFormat text);

    LatestStore m_mapLatest;
    CodeDictionary m_mapCodeById;
    // market -> the index of that market's two tables above, which the
    // decoders keep: a row finds its code and stored snapshot in one lookup.
    boost::unordered_map<std::string, MirrorRowIndex> m_mapRowIndex;
    // market -> the result map of that market's last push, handed to the
    // decoders again at the next push so that they reuse its nodes instead of
    // allocating new ones. Used on the market's strand with the client lock
    // held; during a push it is swapped out into the push's own map (see
    // doOnMarketFeedra). It keeps the previous push's snapshots alive until
    // the next push, but these are the very snapshots the market's latest
    // store holds (until a later push replaces them), so it costs about the
    // map's nodes only.
    boost::unordered_map<std::string, SnapshotMap> m_mapKeptSnapshots;
    boost::shared_ptr<net::RPCClient> m_spRpcClient;
    std::map<std::string, int64> m_mapMirrorSeq;
    int64 m_nLastSubId = 0;
    std::map<TSMetaInfo, boost::shared_ptr<SubInfo>> m_mapSubInfo;
    std::map<int64, TSMetaInfo> m_mapSubKey;
    boost::recursive_mutex m_mtxClient;
    std::map<std::string, boost::shared_ptr<boost::asio::io_service::strand>> m_mapStrand;  // also m_mtxStrand
    boost::mutex m_mtxStrand;  // a leaf lock: m_mapStrand, changed with both locks held
    PriceTickFunc m_funcPriceTick;
    int32 m_nPlatformId = 0;
    std::vector<std::string> m_vecMarkets;
    std::map<std::string, boost::shared_ptr<boost::asio::deadline_timer>> m_mapTimer;
    int32 m_nTimeoutSec = 15;
    std::map<std::string, bool> m_mapStockLogState;
    boost::recursive_mutex m_mtxStockLog;
    int32 m_nMirrorCompressType = 1;

private:
    // Per market, what the watchdog and the stale-delta rule need (client lock).
    struct MarketWatch {
        int64 lastActivityMs = 0;  // steady ms of the last push or (re)subscription
        // Steady ms at which the market's watchdog is due: a push moves it
        // without touching the timer, which waits again for the rest when it
        // wakes before it (renewWatchdog, waitForRest).
        int64 watchdogDueMs = 0;
        bool stale = false;        // a push was dropped: ignore deltas until a full image
        int64 lastStaleResubMs = -1;  // steady ms of the last resubscription for staleness
    };
    // The delivery index (client lock): what a push needs of each registry
    // entry, so that a delivery walks only the instruments the push names and
    // a hit touches nothing else.
    struct StockLogSlot {
        bool* state = nullptr;  // the instrument's m_mapStockLogState value, once it has one
    };
    struct Delivery {  // one registry entry
        std::string code;
        // The entry's callbacks in ascending id order, as its m_mapCallback
        // holds them: replaced, never changed, under the client lock.
        std::shared_ptr<const std::vector<std::pair<int64, FeedraCallback>>> callbacks;
        StockLogSlot* log = nullptr;  // shared by every entry of the instrument
    };
    // The entries of one market with one record type and period, by code.
    // Lookups go through an open-addressing table of (hash, entry) that stays
    // small enough for the cache; byCode owns the entries.
    struct DeliveryGroup {
        struct Slot {
            size_t hash = 0;
            Delivery* delivery = nullptr;  // null: free
        };
        int32 type = 0;
        int64 period = 0;
        std::vector<Slot> slots;  // a power of two in size, or empty
        boost::unordered_map<std::string, std::shared_ptr<Delivery>> byCode;

        Delivery* find(const std::string& code, size_t hash) const;
        void put(Delivery* delivery, size_t hash);
        void remove(const Delivery* delivery, size_t hash);
    };
    struct MarketDelivery {
        std::vector<DeliveryGroup> groups;  // in registry order: by type, then period
        boost::unordered_map<std::string, StockLogSlot> logSlots;  // by code, never erased
    };

    void indexDelivery(const TSMetaInfo& key, const boost::shared_ptr<SubInfo>& entry);
    void priceLog(const std::string& market, const std::string& code, double price, StockLogSlot& slot);
    bool notePriceState(const std::string& market, const std::string& code, bool good, bool*& state);

    // A failed callback, by subscription id, for the throttled WARN.
    struct CallbackFault {
        int64 lastLogMs = -1;  // steady ms of the last line written
        int64 suppressed = 0;  // failures left out since then
    };

    void makeMissingTimers();
    PriceTickFunc guardedPriceTick() const;
    void logCallbackException(const std::string& market, const std::string& code, int64 id, const char* what);
    void noteActivity(const std::string& market);
    void renewWatchdog(const std::string& market);
    void moveWatchdogDeadline(const std::string& market);
    void armTimer(const std::string& market, const boost::posix_time::time_duration& after);
    bool waitForRest(const std::string& market);
    void markStale(const std::string& market);
    void requestFullImage(const std::string& market);
    std::string serverAddress() const;
    int serverPort() const;

    std::map<std::string, MarketWatch> m_mapWatch;
    boost::unordered_map<std::string, MarketDelivery> m_mapDelivery;
    int m_nDelivering = 0;  // deliveries in progress on this thread (client lock)
    // Entries removed while a delivery runs, kept until it ends (client lock).
    std::vector<std::shared_ptr<Delivery>> m_vecRetired;
    std::map<int64, CallbackFault> m_mapCallbackFault;
    int64 m_nConnectSeq = 0;       // the connection-event subscription
    bool m_bConnectEvents = false;  // subscribed to connection events (once per client)
    bool m_bConnected = false;      // the last connection event was a success
    int m_nHandlerHolds = 0;        // client lock holds of delivery frames (by its owner)
    boost::shared_ptr<ClientLiveness> m_spLiveness;  // closed first by the destructor
};

}  // namespace feedra
