#include "testing/marketmodel.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace feedra_testing {

namespace {

int32 sub32(int64 a, int64 b) { return int32(uint32_t(uint64(a) - uint64(b))); }

void fillBook(ModelInstrument& m, std::mt19937& rnd) {
    for (int k = 0; k < 5; ++k) {
        m.bids[k].priceTicks = std::max<int32>(1, m.lastTicks - 1 - k);
        m.bids[k].volume = 100 + rnd() % 10000;
        m.asks[k].priceTicks = m.lastTicks + 1 + k;
        m.asks[k].volume = 100 + rnd() % 10000;
    }
    // Thin books: the deepest levels are sometimes empty.
    const unsigned depth = rnd() % 8;
    for (unsigned k = depth; k < 5; ++k) {
        m.bids[k] = ModelLevel();
        if (rnd() % 2) m.asks[k] = ModelLevel();
    }
}

std::string codeFor(const std::string& market, int32 id) {
    char text[32];
    if (market == "SH" || market == "SZ")
        std::snprintf(text, sizeof text, "%06d", 600000 + id);
    else
        std::snprintf(text, sizeof text, "M%05d", id);
    return text;
}

void putRow(bson::BSONObjBuilder& b, const char* name, const std::vector<int32>& values) {
    appendColumn(b, name, encodeShortestColumn(values));
}

// The columns that open every row table, full image or delta: the count,
// then "I", "G1", "G2" and (where the options ask) "p", in that key order.
struct RowHead {
    std::vector<int32> I, G1, G2, P;

    void add(const ModelInstrument& m) {
        I.push_back(m.id);
        G1.push_back(int32(m.time / 1000));
        G2.push_back(int32(m.time % 1000));
        P.push_back(m.tickUnits);
    }
    void put(bson::BSONObjBuilder& c, const MirrorBuildOptions& options) const {
        c.append("SIZE", int32(I.size()));
        putRow(c, "I", I);
        putRow(c, "G1", G1);
        putRow(c, "G2", G2);
        if (options.tickColumn) putRow(c, "p", P);
    }
};

}  // namespace

std::string encodeShortestColumn(const std::vector<int32>& values) {
    ColumnOptions plain;
    ColumnOptions cumulative;
    cumulative.cumulative = true;
    if (!values.empty()) cumulative.base = values.front();
    std::string a = encodeMirrorColumn(values, plain);
    std::string b = encodeMirrorColumn(values, cumulative);
    return b.size() < a.size() ? b : a;
}

ModelInstrument& MarketModel::add(int32 id, const std::string& code) {
    ModelInstrument m;
    m.id = id;
    m.code = code;
    m.time = 1766710800000LL;  // a trading morning of 2025-12-26 at UTC+8
    m.volume = 1000;
    m.averageTicks = 1000;
    m.lowTicks = 990;
    m.openTicks = 995;
    m.highTicks = 1010;
    m.lastTicks = 1000;
    for (int k = 0; k < 5; ++k) {
        m.bids[k].priceTicks = 999 - k;
        m.bids[k].volume = 100 * (k + 1);
        m.asks[k].priceTicks = 1001 + k;
        m.asks[k].volume = 100 * (k + 1);
    }
    m_instruments.push_back(m);
    return m_instruments.back();
}

ModelInstrument* MarketModel::find(const std::string& code) {
    for (ModelInstrument& m : m_instruments)
        if (m.code == code) return &m;
    return nullptr;
}

MarketModel MarketModel::random(const std::string& market, size_t count, uint32_t seed) {
    MarketModel model(market);
    std::mt19937 rnd(seed);
    for (size_t i = 0; i < count; ++i) {
        const int32 id = int32(i + 1);
        ModelInstrument& m = model.add(id, codeFor(market, id));
        static const int32 ticks[] = {100, 100, 100, 10, 50, 1000, 1};
        m.tickUnits = ticks[rnd() % 7];
        m.time += int64(rnd() % 60000);
        m.lastTicks = int32(100 + rnd() % 200000);
        m.lowTicks = m.lastTicks - int32(rnd() % 50);
        m.highTicks = m.lastTicks + int32(rnd() % 50);
        m.openTicks = m.lowTicks + int32(rnd() % (m.highTicks - m.lowTicks + 1));
        m.volume = rnd() % 5 == 0 ? 0 : int64(rnd() % 10000000);
        m.averageTicks = m.volume ? m.lastTicks + int32(rnd() % 21) - 10 : 0;
        m.openInterest = int32(rnd() % 100000);
        m.value7Ticks = int32(rnd() % 1000);
        fillBook(m, rnd);
    }
    model.normalize();
    return model;
}

std::vector<size_t> MarketModel::step(std::mt19937& rnd, size_t count) {
    std::set<size_t> chosen;
    count = std::min(count, m_instruments.size());
    while (chosen.size() < count) chosen.insert(rnd() % m_instruments.size());
    for (size_t i : chosen) {
        ModelInstrument& m = m_instruments[i];
        m.time += 1000 + rnd() % 5000;
        const int64 traded = rnd() % 4 == 0 ? 0 : int64(rnd() % 5000);
        m.volume += traded;
        if (m.volume > 0 && m.averageTicks == 0) m.averageTicks = m.lastTicks;
        if (traded) m.averageTicks += int32(rnd() % 3) - 1;
        m.lastTicks = std::max<int32>(1, m.lastTicks + int32(rnd() % 7) - 3);
        m.highTicks = std::max(m.highTicks, m.lastTicks);
        m.lowTicks = std::min(m.lowTicks, m.lastTicks);
        m.openInterest += int32(rnd() % 21) - 10;
        m.value7Ticks = int32(rnd() % 1000);
        fillBook(m, rnd);
    }
    normalize();
    return std::vector<size_t>(chosen.begin(), chosen.end());
}

void MarketModel::normalize() {
    for (ModelInstrument& m : m_instruments)
        for (int k = 0; k < 5; ++k) {
            if (m.bids[k].empty()) m.bids[k].priceTicks = 0;
            if (m.asks[k].empty()) m.asks[k].priceTicks = 0;
        }
}

bson::BSONObj buildFullImage(const MarketModel& model, const MirrorBuildOptions& options) {
    std::vector<size_t> all(model.instruments().size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    return buildFullImage(model, all, all, options);
}

bson::BSONObj buildFullImage(const MarketModel& model, const std::vector<size_t>& listed,
                             const std::vector<size_t>& rows, const MirrorBuildOptions& options) {
    const std::vector<ModelInstrument>& inst = model.instruments();
    const bool integerCodes = model.market() == "SH" || model.market() == "SZ";

    bson::BSONObjBuilder f;
    f.append("SIZE", int32(listed.size()));
    std::vector<int32> ids, numbers;
    for (size_t i : listed) {
        ids.push_back(inst[i].id);
        if (integerCodes) numbers.push_back(int32(std::stol(inst[i].code)));
    }
    putRow(f, "I", ids);
    if (integerCodes) {
        putRow(f, "S", numbers);
    } else {
        bson::BSONArrayBuilder codes(f.subarrayStart("S"));
        for (size_t i : listed) codes.append(inst[i].code);
        codes.done();
    }

    RowHead head;
    std::vector<int32> V, A, OI, Lo, Op, Hi, La, E, G, D, F, V7;
    for (size_t i : rows) {
        const ModelInstrument& m = inst[i];
        head.add(m);
        V.push_back(int32(m.volume));
        A.push_back(m.averageTicks);
        OI.push_back(m.openInterest);
        Lo.push_back(m.lowTicks);
        Op.push_back(sub32(m.openTicks, m.lowTicks));
        Hi.push_back(sub32(m.highTicks, m.lowTicks));
        La.push_back(sub32(m.lastTicks, m.lowTicks));
        V7.push_back(m.value7Ticks);
        int32 above = m.lastTicks, below = m.lastTicks;
        for (int k = 0; k < 5; ++k) {
            const ModelLevel& bid = m.bids[k];
            const ModelLevel& ask = m.asks[k];
            E.push_back(int32(bid.volume));
            G.push_back(int32(ask.volume));
            // Each level is sent relative to the one above it (empty: price 0).
            D.push_back(bid.empty() ? 0 : sub32(above, bid.priceTicks));
            F.push_back(ask.empty() ? 0 : sub32(ask.priceTicks, below));
            above = bid.empty() ? 0 : bid.priceTicks;
            below = ask.empty() ? 0 : ask.priceTicks;
        }
    }
    bson::BSONObjBuilder c;
    head.put(c, options);
    putRow(c, "1", V);
    putRow(c, "2", A);
    putRow(c, "3", OI);
    putRow(c, "a", Lo);
    putRow(c, "8", Op);
    putRow(c, "9", Hi);
    putRow(c, "0", La);
    putRow(c, "e", E);
    putRow(c, "g", G);
    putRow(c, "d", D);
    putRow(c, "f", F);
    if (options.value7Column) putRow(c, "7", V7);

    bson::BSONObjBuilder doc;
    doc.append("F", f.obj());
    doc.append("C", c.obj());
    return doc.obj();
}

bson::BSONObj buildDelta(const MarketModel& before, const MarketModel& after, const std::vector<size_t>& rows,
                         const MirrorBuildOptions& options) {
    RowHead head;
    std::vector<int32> V, OI, C8, E, V7;
    for (size_t i : rows) {
        const ModelInstrument& o = before.instruments()[i];
        const ModelInstrument& m = after.instruments()[i];
        head.add(m);
        V.push_back(sub32(m.volume, o.volume));
        OI.push_back(sub32(m.openInterest, o.openInterest));
        V7.push_back(m.value7Ticks);
        // Without earlier volume the client takes the average afresh.
        C8.push_back(o.volume == 0 ? m.averageTicks : sub32(m.averageTicks, o.averageTicks));
        C8.push_back(sub32(m.openTicks, o.openTicks));
        C8.push_back(sub32(m.highTicks, o.highTicks));
        C8.push_back(sub32(o.lowTicks, m.lowTicks));
        C8.push_back(sub32(m.lastTicks, o.lastTicks));
        for (int k = 0; k < 5; ++k) {
            // A level the client holds at price 0 starts again from the last price.
            const ModelLevel& ob = o.bids[k];
            const ModelLevel& nb = m.bids[k];
            C8.push_back(nb.empty() ? 0 : ob.priceTicks == 0 ? sub32(m.lastTicks, nb.priceTicks)
                                                             : sub32(nb.priceTicks, ob.priceTicks));
            const ModelLevel& oa = o.asks[k];
            const ModelLevel& na = m.asks[k];
            C8.push_back(na.empty() ? 0 : oa.priceTicks == 0 ? sub32(na.priceTicks, m.lastTicks)
                                                             : sub32(na.priceTicks, oa.priceTicks));
            E.push_back(sub32(nb.volume, ob.volume));
            E.push_back(sub32(na.volume, oa.volume));
        }
    }
    bson::BSONObjBuilder c;
    head.put(c, options);
    putRow(c, "1", V);
    putRow(c, "3", OI);
    putRow(c, "8", C8);
    putRow(c, "e", E);
    if (options.value7Column) putRow(c, "7", V7);
    bson::BSONObjBuilder doc;
    doc.append("C", c.obj());
    return doc.obj();
}

bson::BSONObj MirrorFeed::fullImagePush() {
    m_sent = m_model;
    return makeMirrorPush(buildFullImage(m_model, m_options), m_compression);
}

bson::BSONObj MirrorFeed::deltaPush(const std::vector<size_t>& rows) {
    const bson::BSONObj document = buildDelta(m_sent, m_model, rows, m_options);
    for (size_t i : rows) m_sent.instruments()[i] = m_model.instruments()[i];
    return makeMirrorPush(document, m_compression);
}

bson::BSONObj MirrorFeed::stepPush(std::mt19937& rnd, size_t count) { return deltaPush(m_model.step(rnd, count)); }

}  // namespace feedra_testing
