/*
 * Simulates quote markets in integer ticks and sends them to RPC subscribers as full images and
 * deltas, keeping beside each instrument the floating-point snapshot a client should end up with.
 * A subscription is recorded and normally answered with an image. Later, publish calls or the
 * automatic thread step the model, encode the changes as columns, compress them and push them.
 * Model, subscriber lists and truth sit in one shared state behind one mutex, which is held from
 * the step to the push so that clients see changes in model order. A change to the arithmetic or
 * the row layout has to be made both in the documents and in the truth functions.
 */
#include "testing/mirrorserver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

#include "testing/mirrorencoder.h"
#include "testing/rpcserver.h"
#include "utils/clock.h"

namespace feedra_testing {

namespace {

const char* const kSubscribeMethod = "subscribeQuotesMirror";
const char* const kUnsubscribeMethod = "unsubscribeQuotesMirror";
const int kLevels = 5;

// One instrument of the model. Prices are integers in ticks of `tickUnits`
// ten-thousandths; `truth` is the snapshot a client holds after every push
// sent so far, built with the client's own single/double precision steps.
struct Instrument {
    // Equals the index in Market::instruments, because addMarket numbers from 0 and nothing
    // reorders the vector. Deltas name their rows by it.
    int32 id = 0;
    std::string code;
    int32 tickUnits = 100;  // the row's "p"
    int32 low = 0, open = 0, high = 0, last = 0;
    // Running average trade price, not an amount. Amounts are derived from it as average times
    // tick times volume.
    int32 avg = 0;  // average price in ticks ("2"; delta c[0])
    int32 value7 = 0;
    int32 bid[kLevels] = {}, ask[kLevels] = {};
    int32 bidVol[kLevels] = {}, askVol[kLevels] = {};
    int32 volume = 0, openInterest = 0;
    int64 time = 0;
    feedra::FeedraAllData truth;
    // False until a full image has been prepared for sending. Until then deltas leave `truth`
    // alone, as there is no base to apply them to.
    bool truthSet = false;

    // Price of one tick: 100 units give 0.01 and 10 units give 0.001, so 1234 ticks are 12.34 or
    // 1.234.
    float tick() const { return float(tickUnits) / 10000.0f; }
};

struct Market {
    std::string name;
    std::vector<Instrument> instruments;
    // Drives the initial model, the choice of rows and every step. Adding, removing or reordering
    // a draw changes all later values for a given seed.
    std::mt19937_64 rng;
    bool silent = false;
    std::vector<RpcSubscription> subs;  // open (as far as the server knows)
    // Parallel to `subs`: an entry must be added to or erased from both at the same index. Holds 1
    // or 2 only, whatever the client asked; the raw number is kept in lastCompressType.
    std::vector<int> compress;          // "T" the client asked, per entry of subs
    int subscriptionsReceived = 0;
    int pushesSent = 0;
    int lastCompressType = 0;
    int lastPlatformId = 0;
    bson::BSONObj lastDelta;
};

// For these markets the "S" column carries codes as numbers, so leading zeros do not travel:
// "000001" is sent as 1. Other markets send an array of strings.
bool integerCodes(const std::string& market) { return market == "SH" || market == "SZ"; }

// The product is rounded in single precision and only then widened. Multiplying in double would
// give slightly different prices, and exact comparison with a client's snapshot could fail.
double scaled(int32 ticks, float tick) { return double(float(ticks) * tick); }

// The client's reading of a full-image row of `in`.
void truthOfFullImage(Instrument& in) {
    feedra::FeedraAllData& t = in.truth;
    // Starts from a blank snapshot, so nothing left by earlier deltas, rounding drift included,
    // survives a full image.
    t = feedra::FeedraAllData();
    const float tick = in.tick();
    t.time = in.time;
    t.volume = in.volume;
    t.openInterest = in.openInterest;
    t.amount = double(float(in.avg) * tick * float(int64(in.volume)));
    t.lowPrice = scaled(in.low, tick);
    // Open, high and last are rebuilt as offsets from the low, as they are sent. With a tick of
    // 0.01, low 990 and last 1000, the price is 0.10 + 9.90; scaling 1000 directly could round
    // differently.
    t.openPrice = scaled(in.open - in.low, tick) + t.lowPrice;
    t.highPrice = scaled(in.high - in.low, tick) + t.lowPrice;
    t.lastPrice = scaled(in.last - in.low, tick) + t.lowPrice;
    t.value7 = scaled(in.value7, tick);
    for (int k = 0; k < kLevels; ++k) {
        t.bidVolumes[k] = in.bidVol[k];
        t.askVolumes[k] = in.askVol[k];
        // Levels are chained: the first is measured from the last price, each further one from the
        // level before it. With last 1000 and bids 999 and 998, both differences are 1. Errors of
        // rounding add up along the chain just as they do in a decoder that follows it.
        const int32 d = (k == 0 ? in.last : in.bid[k - 1]) - in.bid[k];
        const int32 f = in.ask[k] - (k == 0 ? in.last : in.ask[k - 1]);
        const double p = k == 0 ? t.lastPrice : t.bidPrices[k - 1];
        const double q = k == 0 ? t.lastPrice : t.askPrices[k - 1];
        // A zero difference together with zero volume means an empty level, shown as price 0. A
        // zero difference with volume is a real level at the same price as its neighbour.
        t.bidPrices[k] = (d == 0 && in.bidVol[k] == 0) ? 0.0 : p - scaled(d, tick);
        t.askPrices[k] = (f == 0 && in.askVol[k] == 0) ? 0.0 : scaled(f, tick) + q;
    }
    in.truthSet = true;
}

// The changes of one delta row: c[15] price changes, e[10] volume changes.
struct DeltaRow {
    int32 id = 0;
    int64 time = 0;
    int32 tickUnits = 100;
    int32 dVolume = 0, dOpenInterest = 0;
    // Average, open, high, fall of the low, last, then bid and ask changes in turn for each level:
    // bid k is at 5 + 2k and ask k at 6 + 2k, so five levels end at index 14.
    int32 c[15] = {};
    // Bid and ask volume changes in turn: level k has its bid at 2k and its ask at 2k + 1.
    int32 e[10] = {};
    // The value itself, not a change: applying a row overwrites the held one.
    int32 value7 = 0;
};

// The client's application of a delta row to the held snapshot.
void truthOfDelta(Instrument& in, const DeltaRow& r) {
    if (!in.truthSet) return;
    feedra::FeedraAllData& t = in.truth;
    const float tick = float(r.tickUnits) / 10000.0f;
    t.time = r.time;
    // Taken before the volume moves, because the old average can only be recovered from the old
    // amount and the old volume.
    const int64 oldVolume = t.volume;
    t.volume += r.dVolume;
    t.openInterest += r.dOpenInterest;
    for (int k = 0; k < kLevels; ++k) {
        // Book volumes are updated before the prices below, whose test for an empty level looks at
        // the new volume.
        t.bidVolumes[k] += r.e[2 * k];
        t.askVolumes[k] += r.e[2 * k + 1];
    }
    // With no earlier volume there is no average to recover, and dividing would fail, so c[0] is
    // used as the average. Otherwise the old average in ticks is worked out, moved by c[0] and
    // multiplied by the new volume. Amount 10000 over volume 1000 at tick 0.01 is 1000 ticks; with
    // c[0] = 2 and volume 1100 the result is 1002 * 1100 * 0.01 = 11022.
    if (oldVolume == 0)
        t.amount = double(float(r.c[0]) * tick * float(t.volume));
    else
        t.amount = ((t.amount / double(oldVolume)) / double(tick) + double(r.c[0])) * double(t.volume) * double(tick);
    t.openPrice += scaled(r.c[1], tick);
    t.highPrice += scaled(r.c[2], tick);
    // Subtracted because c[3] counts how far the low fell: a low going from 990 to 988 is sent as
    // 2.
    t.lowPrice -= scaled(r.c[3], tick);
    // Must come before the book loop, which falls back on the new last price for levels that held
    // no price.
    t.lastPrice += scaled(r.c[4], tick);
    t.value7 = scaled(r.value7, tick);
    for (int k = 0; k < kLevels; ++k) {
        const int32 b = r.c[5 + 2 * k], a = r.c[6 + 2 * k];
        if (b == 0 && t.bidVolumes[k] == 0)
            t.bidPrices[k] = 0.0;
        else if (std::fabs(t.bidPrices[k]) <= 1e-5)
            t.bidPrices[k] = t.lastPrice - scaled(b, tick);
        else
            t.bidPrices[k] += scaled(b, tick);
        if (a == 0 && t.askVolumes[k] == 0)
            t.askPrices[k] = 0.0;
        else
            t.askPrices[k] = scaled(a, tick) + (std::fabs(t.askPrices[k]) > 1e-5 ? t.askPrices[k] : t.lastPrice);
    }
}

// Sets the book around `last`: bids one tick apart below, asks above.
void setBook(Instrument& in) {
    // With last 1000 the bids become 999 to 995 and the asks 1001 to 1005. Volumes are left as
    // they are, so callers draw those themselves.
    for (int k = 0; k < kLevels; ++k) {
        in.bid[k] = in.last - 1 - k;
        in.ask[k] = in.last + 1 + k;
    }
}

// `i` counts from 0, so the first codes are "600000", "000001" and "X0000".
std::string codeOf(const std::string& market, int i) {
    char buf[32];
    if (market == "SH")
        std::snprintf(buf, sizeof buf, "%06d", 600000 + i);
    else if (market == "SZ")
        std::snprintf(buf, sizeof buf, "%06d", 1 + i);
    else
        std::snprintf(buf, sizeof buf, "X%04d", i);
    return buf;
}

int64 nowMs() { return utils::nowMilliseconds(); }

// Builds the image from the model alone and does not touch `truth`; callers that send it run
// truthOfFullImage on each instrument under the same lock. Most columns have one value per
// instrument, while "e", "g", "d" and "f" have kLevels consecutive values per instrument, in the
// same row order.
bson::BSONObj fullImageDocument(const Market& m) {
    const size_t n = m.instruments.size();
    std::vector<int32> ids, codes, g1, g2, p, vol, amt, oi, a, o, h, l, v7, e, g, d, f;
    std::vector<std::string> textCodes;
    for (const Instrument& in : m.instruments) {
        ids.push_back(in.id);
        if (integerCodes(m.name))
            codes.push_back(std::atoi(in.code.c_str()));
        else
            textCodes.push_back(in.code);
        // Milliseconds do not fit a 32-bit column, so the time is split: 1700000000123 travels as
        // 1700000000 and 123.
        g1.push_back(int32(in.time / 1000));
        g2.push_back(int32(in.time % 1000));
        p.push_back(in.tickUnits);
        vol.push_back(in.volume);
        amt.push_back(in.avg);
        oi.push_back(in.openInterest);
        a.push_back(in.low);
        o.push_back(in.open - in.low);
        h.push_back(in.high - in.low);
        l.push_back(in.last - in.low);
        v7.push_back(in.value7);
        for (int k = 0; k < kLevels; ++k) {
            e.push_back(in.bidVol[k]);
            g.push_back(in.askVol[k]);
            // Must stay the same differences as in truthOfFullImage, or the truth no longer
            // describes what was sent.
            d.push_back((k == 0 ? in.last : in.bid[k - 1]) - in.bid[k]);
            f.push_back(in.ask[k] - (k == 0 ? in.last : in.ask[k - 1]));
        }
    }
    bson::BSONObjBuilder dict;
    dict.append("SIZE", int32(n));
    appendColumn(dict, "I", encodeMirrorColumn(ids));
    if (integerCodes(m.name)) {
        appendColumn(dict, "S", encodeMirrorColumn(codes));
    } else {
        bson::BSONArrayBuilder arr;
        for (const std::string& c : textCodes) arr.append(c);
        dict.append("S", arr.arr());
    }
    bson::BSONObjBuilder rows;
    rows.append("SIZE", int32(n));
    appendColumn(rows, "I", encodeMirrorColumn(ids));
    appendColumn(rows, "G1", encodeMirrorColumn(g1));
    appendColumn(rows, "G2", encodeMirrorColumn(g2));
    appendColumn(rows, "p", encodeMirrorColumn(p));
    appendColumn(rows, "1", encodeMirrorColumn(vol));
    appendColumn(rows, "2", encodeMirrorColumn(amt));
    appendColumn(rows, "3", encodeMirrorColumn(oi));
    appendColumn(rows, "a", encodeMirrorColumn(a));
    appendColumn(rows, "8", encodeMirrorColumn(o));
    appendColumn(rows, "9", encodeMirrorColumn(h));
    appendColumn(rows, "0", encodeMirrorColumn(l));
    appendColumn(rows, "e", encodeMirrorColumn(e));
    appendColumn(rows, "g", encodeMirrorColumn(g));
    appendColumn(rows, "d", encodeMirrorColumn(d));
    appendColumn(rows, "f", encodeMirrorColumn(f));
    appendColumn(rows, "7", encodeMirrorColumn(v7));
    bson::BSONObjBuilder doc;
    doc.append("F", dict.obj());
    doc.append("C", rows.obj());
    return doc.obj();
}

// Columns follow the order of `rows`. "8" takes 15 and "e" 10 consecutive values per row, copied
// whole from the arrays, so their index layout is the wire layout.
bson::BSONObj deltaDocument(const std::vector<DeltaRow>& rows) {
    std::vector<int32> ids, g1, g2, p, vol, oi, c, e, v7;
    for (const DeltaRow& r : rows) {
        ids.push_back(r.id);
        g1.push_back(int32(r.time / 1000));
        g2.push_back(int32(r.time % 1000));
        p.push_back(r.tickUnits);
        vol.push_back(r.dVolume);
        oi.push_back(r.dOpenInterest);
        c.insert(c.end(), r.c, r.c + 15);
        e.insert(e.end(), r.e, r.e + 10);
        v7.push_back(r.value7);
    }
    bson::BSONObjBuilder cols;
    cols.append("SIZE", int32(rows.size()));
    appendColumn(cols, "I", encodeMirrorColumn(ids));
    appendColumn(cols, "G1", encodeMirrorColumn(g1));
    appendColumn(cols, "G2", encodeMirrorColumn(g2));
    appendColumn(cols, "p", encodeMirrorColumn(p));
    appendColumn(cols, "1", encodeMirrorColumn(vol));
    appendColumn(cols, "3", encodeMirrorColumn(oi));
    appendColumn(cols, "8", encodeMirrorColumn(c));
    appendColumn(cols, "e", encodeMirrorColumn(e));
    appendColumn(cols, "7", encodeMirrorColumn(v7));
    bson::BSONObjBuilder doc;
    doc.append("C", cols.obj());
    return doc.obj();
}

// One random-walk step of instrument `in` at `time`; its delta row.
DeltaRow step(Instrument& in, std::mt19937_64& rng, int64 time) {
    DeltaRow r;
    r.id = in.id;
    r.time = time;
    r.tickUnits = in.tickUnits;
    const int32 oldLow = in.low, oldOpen = in.open, oldHigh = in.high, oldLast = in.last, oldAvg = in.avg;
    int32 oldBid[kLevels], oldAsk[kLevels];
    std::copy(in.bid, in.bid + kLevels, oldBid);
    std::copy(in.ask, in.ask + kLevels, oldAsk);

    std::uniform_int_distribution<int> move(-3, 3);
    // The floor of 7 ticks keeps the lowest bid, five ticks under the last price, at 2 or more.
    in.last = std::max<int32>(in.last + move(rng), kLevels + 2);
    in.high = std::max(in.high, in.last);
    in.low = std::min(in.low, in.last);
    const int32 traded = int32(std::uniform_int_distribution<int>(0, 50)(rng)) * 100;
    // Moves the average a quarter of the way to the last price, in integer division: 1000 with
    // last 1010 becomes 4010 / 4 = 1002. Without a trade it stays put, like the volume.
    if (traded > 0) in.avg = (in.avg * 3 + in.last) / 4;
    in.volume += traded;
    in.time = time;
    setBook(in);
    for (int k = 0; k < kLevels; ++k) {
        const int32 nb = int32(std::uniform_int_distribution<int>(1, 500)(rng)) * 100;
        const int32 na = int32(std::uniform_int_distribution<int>(1, 500)(rng)) * 100;
        r.e[2 * k] = nb - in.bidVol[k];
        r.e[2 * k + 1] = na - in.askVol[k];
        in.bidVol[k] = nb;
        in.askVol[k] = na;
    }
    r.dVolume = traded;
    r.c[0] = in.avg - oldAvg;
    r.c[1] = in.open - oldOpen;
    r.c[2] = in.high - oldHigh;
    r.c[3] = oldLow - in.low;
    r.c[4] = in.last - oldLast;
    for (int k = 0; k < kLevels; ++k) {
        r.c[5 + 2 * k] = in.bid[k] - oldBid[k];
        r.c[6 + 2 * k] = in.ask[k] - oldAsk[k];
    }
    r.value7 = in.value7;
    truthOfDelta(in, r);
    return r;
}

}  // namespace

struct MirrorServer::State {
    // Guards the markets and the automatic delta settings, and is the mutex that autoCv waits on.
    // It is not recursive: a method holding it must not call another that locks.
    mutable std::mutex mtx;
    std::map<std::string, Market> markets;
    bool fullImageOnSubscribe = true;
    int unsubscriptions = 0;

    std::thread autoThread;
    std::condition_variable autoCv;
    int autoIntervalMs = 0;
    int autoRows = 0;
    bool stopping = false;

    // Declared last, so destroyed first: its thread runs onSubscribe, which
    // reads everything above, and is joined before any of it goes.
    RpcServer rpc;

    // The market of `name`, or null (mtx held).
    Market* find(const std::string& name) {
        auto it = markets.find(name);
        return it == markets.end() ? nullptr : &it->second;
    }

    // Sends `pushFor(i)` to each open subscription i of `m`, forgetting the
    // subscriptions whose connection is gone (mtx held); the count sent.
    template <class PushFor>
    size_t sendEach(Market& m, PushFor pushFor) {
        // The index moves on only after a successful push. After an erase the next subscription
        // has slid into place i, so the same index is tried again and `pushFor` sees the matching
        // `compress` entry.
        size_t sent = 0;
        for (size_t i = 0; i < m.subs.size();) {
            if (rpc.push(m.subs[i], pushFor(i))) {
                ++sent;
                ++i;
            } else {
                m.subs.erase(m.subs.begin() + long(i));
                m.compress.erase(m.compress.begin() + long(i));
            }
        }
        m.pushesSent += int(sent);
        return sent;
    }

    // Sends `push` to every open subscription of `m` (mtx held); the count.
    size_t sendAll(Market& m, const bson::BSONObj& push) {
        return sendEach(m, [&](size_t) -> const bson::BSONObj& { return push; });
    }

    // Sends a document compressed as each subscription asked (mtx held).
    size_t sendDocument(Market& m, const bson::BSONObj& doc) {
        // Each form is compressed at most once, when the first subscription needs it; an empty
        // object means not built yet. The lambda returns references to these locals, so they have
        // to outlive the sendEach call.
        bson::BSONObj zlib, lzma;
        return sendEach(m, [&](size_t i) -> const bson::BSONObj& {
            bson::BSONObj& push = m.compress[i] == 2 ? lzma : zlib;
            if (push.isEmpty())
                push = makeMirrorPush(doc, m.compress[i] == 2 ? MirrorCompression::Lzma : MirrorCompression::Zlib);
            return push;
        });
    }

    // Called by the RPC server. Registering the subscription, building the image and pushing it
    // happen under one lock, so no delta can slip in between.
    void onSubscribe(const RpcSubscription& sub) {
        std::lock_guard<std::mutex> lock(mtx);
        const std::string market = sub.params.getStringField("market");
        auto it = markets.find(market);
        if (it == markets.end()) {
            rpc.push(sub, bson::BSONObj(), net::makeError(404, "unknown market " + market), true);
            return;
        }
        Market& m = it->second;
        m.subscriptionsReceived += 1;
        const int type = sub.params["T"].numberInt();
        m.lastCompressType = type;
        m.lastPlatformId = sub.params["platform_id"].numberInt();
        m.subs.push_back(sub);
        m.compress.push_back(type == 2 ? 2 : 1);
        // The subscription is already registered here, so it still receives later pushes, though
        // without an image to start from.
        if (m.silent || !fullImageOnSubscribe) return;
        const bson::BSONObj doc = fullImageDocument(m);
        // Truth is held per instrument, not per subscription, so it moves to the current state for
        // the whole market although only this subscriber gets the image.
        for (Instrument& in : m.instruments) truthOfFullImage(in);
        const bson::BSONObj push =
            makeMirrorPush(doc, m.compress.back() == 2 ? MirrorCompression::Lzma : MirrorCompression::Zlib);
        if (rpc.push(sub, push)) m.pushesSent += 1;
    }

    // Steps up to `rows` instruments, taken from the first `pool` when that is positive, and sends
    // one document. Zero or negative `rows` still sends a delta, with no rows. With `lose` the
    // model moves but the truth does not. Needs mtx held.
    size_t delta(Market& m, int rows, bool lose, int pool = 0) {
        if (m.silent || m.instruments.empty()) return 0;
        const size_t n = pool > 0 ? std::min(m.instruments.size(), size_t(pool)) : m.instruments.size();
        const size_t want = std::min(n, size_t(std::max(rows, 0)));
        // A sample of `want` distinct instruments, in id order.
        std::vector<size_t> pick(n);
        for (size_t i = 0; i < n; ++i) pick[i] = i;
        // Partial shuffle: place i is swapped with a random place from i to the end, so the first
        // `want` entries are distinct. As i stays below n, the upper bound n - 1 - i cannot wrap
        // below zero.
        for (size_t i = 0; i < want; ++i) {
            const size_t j = i + size_t(std::uniform_int_distribution<size_t>(0, n - 1 - i)(m.rng));
            std::swap(pick[i], pick[j]);
        }
        pick.resize(want);
        std::sort(pick.begin(), pick.end());
        const int64 time = nowMs();
        std::vector<DeltaRow> delta;
        delta.reserve(want);
        for (size_t i : pick) {
            Instrument& in = m.instruments[i];
            if (lose) {
                // The client will not see this change: its truth stays behind.
                const feedra::FeedraAllData keep = in.truth;
                const bool kept = in.truthSet;
                delta.push_back(step(in, m.rng, time));
                in.truth = keep;
                in.truthSet = kept;
            } else {
                delta.push_back(step(in, m.rng, time));
            }
        }
        const bson::BSONObj doc = deltaDocument(delta);
        if (!lose) {
            // Kept even when nobody is subscribed, and in zlib form whatever the subscribers
            // asked. A lost delta does not replace it.
            m.lastDelta = makeMirrorPush(doc, MirrorCompression::Zlib);
            return sendDocument(m, doc);
        }
        // The change travels in a payload no client can read.
        std::string bytes = compressMirrorBytes(std::string(doc.objdata(), size_t(doc.objsize())), MirrorCompression::Zlib);
        // Starting at index 2 leaves the two-byte zlib header intact, so the damage lies in the
        // data behind it.
        for (size_t i = 2; i < bytes.size(); i += 3) bytes[i] = char(bytes[i] ^ 0x5a);
        return sendAll(m, makeRawMirrorPush(bytes, 1));
    }

    void autoLoop() {
        std::unique_lock<std::mutex> lock(mtx);
        while (!stopping) {
            // With no interval the thread sleeps until notified instead of ending, so setAutoDelta
            // can resume it without starting another.
            if (autoIntervalMs <= 0) {
                autoCv.wait(lock);
                continue;
            }
            autoCv.wait_for(lock, std::chrono::milliseconds(autoIntervalMs));
            // The wait gives up the lock, so a stop or a zero interval may have arrived meanwhile
            // and must be checked before stepping.
            if (stopping || autoIntervalMs <= 0) continue;
            for (auto& m : markets) delta(m.second, autoRows, false);
        }
    }
};

MirrorServer::MirrorServer() : m_state(std::make_shared<State>()) {
    // The handler holds a plain pointer: a shared one, stored in the RpcServer inside the state,
    // would keep the state alive for ever.
    State* s = m_state.get();
    s->rpc.onSubscribe(kSubscribeMethod, [s](const RpcSubscription& sub) { s->onSubscribe(sub); });
}

MirrorServer::~MirrorServer() { stop(); }

void MirrorServer::stop() {
    {
        std::lock_guard<std::mutex> lock(m_state->mtx);
        m_state->stopping = true;
        m_state->autoIntervalMs = 0;
    }
    m_state->autoCv.notify_all();
    // Joined after the lock is released, because the loop needs the mutex to wake up and see
    // `stopping`. The thread is then no longer joinable, which lets setAutoDelta start a new one.
    if (m_state->autoThread.joinable()) m_state->autoThread.join();
}

int MirrorServer::port() const { return m_state->rpc.port(); }

RpcServer& MirrorServer::rpc() { return m_state->rpc; }

void MirrorServer::addMarket(const std::string& market, int instruments, uint64 seed) {
    // Built in a local object without the lock; only putting it in the map needs it.
    Market m;
    m.name = market;
    m.rng.seed(seed);
    const int64 time = nowMs();
    for (int i = 0; i < instruments; ++i) {
        Instrument in;
        in.id = i;
        in.code = codeOf(market, i);
        // One instrument in ten quotes in thousandths (funds, bonds).
        in.tickUnits = std::uniform_int_distribution<int>(0, 9)(m.rng) == 0 ? 10 : 100;
        in.last = int32(std::uniform_int_distribution<int>(200, 20000)(m.rng));
        in.open = in.last + int32(std::uniform_int_distribution<int>(-20, 20)(m.rng));
        in.high = std::max(in.open, in.last) + int32(std::uniform_int_distribution<int>(0, 30)(m.rng));
        // With these ranges the low is at least 200 - 20 - 30 = 150, so the floor of 1 matters
        // only if they are widened.
        in.low = std::max<int32>(std::min(in.open, in.last) - int32(std::uniform_int_distribution<int>(0, 30)(m.rng)), 1);
        in.avg = (in.low + in.high) / 2;
        in.value7 = in.open;  // carried as the previous close
        in.volume = int32(std::uniform_int_distribution<int>(0, 1000)(m.rng)) * 100;
        for (int k = 0; k < kLevels; ++k) {
            in.bidVol[k] = int32(std::uniform_int_distribution<int>(1, 500)(m.rng)) * 100;
            in.askVol[k] = int32(std::uniform_int_distribution<int>(1, 500)(m.rng)) * 100;
        }
        setBook(in);
        in.time = time;
        m.instruments.push_back(in);
    }
    std::lock_guard<std::mutex> lock(m_state->mtx);
    // Replaces the whole entry when the name exists: counters return to 0 and the subscription
    // list starts empty.
    m_state->markets[market] = std::move(m);
}

std::vector<std::string> MirrorServer::markets() const {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    std::vector<std::string> out;
    for (const auto& m : m_state->markets) out.push_back(m.first);
    return out;
}

std::vector<std::string> MirrorServer::codes(const std::string& market) const {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    std::vector<std::string> out;
    auto it = m_state->markets.find(market);
    if (it != m_state->markets.end())
        for (const Instrument& in : it->second.instruments) out.push_back(in.code);
    return out;
}

void MirrorServer::setAutoDelta(int intervalMs, int rows) {
    {
        std::lock_guard<std::mutex> lock(m_state->mtx);
        m_state->autoIntervalMs = intervalMs;
        m_state->autoRows = rows;
        // Clears the mark left by an earlier stop(), otherwise a new thread would leave its loop
        // at once.
        m_state->stopping = false;
        if (!m_state->autoThread.joinable() && intervalMs > 0) {
            State* s = m_state.get();
            m_state->autoThread = std::thread([s] { s->autoLoop(); });
        }
    }
    m_state->autoCv.notify_all();
}

void MirrorServer::setFullImageOnSubscribe(bool send) {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    m_state->fullImageOnSubscribe = send;
}

size_t MirrorServer::publishFullImage(const std::string& market) {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    auto it = m_state->markets.find(market);
    if (it == m_state->markets.end() || it->second.silent) return 0;
    Market& m = it->second;
    const bson::BSONObj doc = fullImageDocument(m);
    for (Instrument& in : m.instruments) truthOfFullImage(in);
    return m_state->sendDocument(m, doc);
}

size_t MirrorServer::publishDelta(const std::string& market, int rows, int pool) {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    Market* m = m_state->find(market);
    return m ? m_state->delta(*m, rows, false, pool) : 0;
}

std::chrono::steady_clock::time_point MirrorServer::lastPushWritten() const { return m_state->rpc.lastPushWritten(); }

bson::BSONObj MirrorServer::lastDeltaPush(const std::string& market) const {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    const Market* m = m_state->find(market);
    return m ? m->lastDelta : bson::BSONObj();
}

// Reads the model, not the truth, so after setPrice or a lost delta it can differ from what
// truth() returns.
bson::BSONObj MirrorServer::fullImagePush(const std::string& market) const {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    auto it = m_state->markets.find(market);
    if (it == m_state->markets.end()) return bson::BSONObj();
    return makeMirrorPush(fullImageDocument(it->second), MirrorCompression::Zlib);
}

size_t MirrorServer::publishLostDelta(const std::string& market, int rows) {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    Market* m = m_state->find(market);
    return m ? m_state->delta(*m, rows, true) : 0;
}

size_t MirrorServer::pushRaw(const std::string& market, const bson::BSONObj& push) {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    Market* m = m_state->find(market);
    // The owned copy frees the push from the caller's buffer, which may be gone before the server
    // thread writes it.
    return m ? m_state->sendAll(*m, push.getOwned()) : 0;
}

size_t MirrorServer::pushDocument(const std::string& market, const bson::BSONObj& document, int type) {
    // Compresses before pushRaw takes the lock, so a slow LZMA run does not hold up other calls.
    return pushRaw(market, makeMirrorPush(document, type == 2 ? MirrorCompression::Lzma : MirrorCompression::Zlib));
}

void MirrorServer::setPrice(const std::string& market, int index, int32 lastTicks) {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    auto it = m_state->markets.find(market);
    if (it == m_state->markets.end() || index < 0 || size_t(index) >= it->second.instruments.size()) return;
    Instrument& in = it->second.instruments[size_t(index)];
    // Only the model jumps. A following delta is measured from these new values, so it carries its
    // own step but not the jump, and the truth keeps the old prices until a full image is sent.
    in.low = in.open = in.high = in.last = lastTicks;
    in.avg = lastTicks;
    setBook(in);
}

void MirrorServer::silence(const std::string& market, bool silent) {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    auto it = m_state->markets.find(market);
    if (it != m_state->markets.end()) it->second.silent = silent;
}

void MirrorServer::dropConnections() { m_state->rpc.dropAll(); }

int MirrorServer::subscriptionsReceived(const std::string& market) const {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    const Market* m = m_state->find(market);
    return m ? m->subscriptionsReceived : 0;
}

int MirrorServer::unsubscriptionsReceived() const {
    return int(m_state->rpc.received(net::MessageKind::Unsubscribe, kUnsubscribeMethod));
}

int MirrorServer::openSubscriptions(const std::string& market) const {
    int n = 0;
    // Asks the RPC server rather than Market::subs, which drops a closed subscription only when a
    // push to it fails.
    for (const RpcSubscription& s : m_state->rpc.subscriptions(kSubscribeMethod))
        if (s.params.getStringField("market") == market) ++n;
    return n;
}

int MirrorServer::pushesSent(const std::string& market) const {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    const Market* m = m_state->find(market);
    return m ? m->pushesSent : 0;
}

int MirrorServer::lastCompressType(const std::string& market) const {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    const Market* m = m_state->find(market);
    return m ? m->lastCompressType : 0;
}

int MirrorServer::lastPlatformId(const std::string& market) const {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    const Market* m = m_state->find(market);
    return m ? m->lastPlatformId : 0;
}

std::shared_ptr<feedra::FeedraAllData> MirrorServer::truth(const std::string& market, const std::string& code) const {
    std::lock_guard<std::mutex> lock(m_state->mtx);
    auto it = m_state->markets.find(market);
    if (it == m_state->markets.end()) return nullptr;
    for (const Instrument& in : it->second.instruments)
        if (in.code == code && in.truthSet) return std::make_shared<feedra::FeedraAllData>(in.truth);
    return nullptr;
}

}  // namespace feedra_testing
