#pragma once
// A market held in integer ticks, and the full images and deltas that carry
// it to the client: the sending side of the mirror for tests, benchmarks and
// the loopback mirror server.
//
// The builders invert the client's decoding rules exactly: decoding a full
// image of the model, then deltas from one state of the model to the next,
// gives snapshots whose prices are the model's ticks times the tick (up to
// the rounding of single-precision products and double sums), whose volumes,
// open interest and times are the model's exactly.
//
// Limits of the wire format that the model must respect (normalize() and
// step() keep them): every tick count, volume of a full image and change of a
// delta fits int32; time >= 0 and time / 1000 fits int32; a level is empty
// exactly when its volume is 0, and an empty level has price 0.

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "testing/mirrorencoder.h"
#include "utils/bson.h"
#include "utils/types.h"

namespace feedra_testing {

struct ModelLevel {
    int32 priceTicks = 0;
    int64 volume = 0;
    bool empty() const { return volume == 0; }
};

struct ModelInstrument {
    int32 id = 0;
    std::string code;
    int32 tickUnits = 100;  // price tick in 1/10000 (100 = 0.01); sent as "p"
    int64 time = 0;         // ms since 1970-01-01 UTC
    int64 volume = 0;
    int32 averageTicks = 0;  // average trade price: amount = average * tick * volume
    int32 openInterest = 0;
    int32 lowTicks = 0;
    int32 openTicks = 0;
    int32 highTicks = 0;
    int32 lastTicks = 0;
    int32 value7Ticks = 0;
    ModelLevel bids[5];  // level 1 first
    ModelLevel asks[5];

    // The tick as the client forms it from "p": float(tickUnits) / 10000 in single precision.
    float tick() const { return float(tickUnits) / 10000.0f; }
    // A price of `ticks` ticks, as a double (what decoding gives, up to rounding).
    double price(int32 ticks) const { return double(ticks) * double(tick()); }
};

class MarketModel {
public:
    explicit MarketModel(const std::string& market) : m_market(market) {}

    const std::string& market() const { return m_market; }
    std::vector<ModelInstrument>& instruments() { return m_instruments; }
    const std::vector<ModelInstrument>& instruments() const { return m_instruments; }

    // Appends an instrument with a small two-sided book around 10.00.
    ModelInstrument& add(int32 id, const std::string& code);
    // The instrument of `code`, or null.
    ModelInstrument* find(const std::string& code);

    // `count` instruments with ids 1, 2, ... and codes "%06d" (for "SH" and
    // "SZ") or "M%05d", with random books.
    static MarketModel random(const std::string& market, size_t count, uint32_t seed);

    // Moves `count` distinct random instruments one step (time, trades, prices,
    // book, open interest) and returns their indexes in ascending order.
    std::vector<size_t> step(std::mt19937& rnd, size_t count);

    // Empties the levels without volume (price 0).
    void normalize();

private:
    std::string m_market;
    std::vector<ModelInstrument> m_instruments;
};

struct MirrorBuildOptions {
    bool tickColumn = true;    // write "p" (else the client uses 0.01 or its price-tick function)
    bool value7Column = true;  // write "7" (a delta without it sets value7 to 0)
};

// The full image of every instrument: "F" lists all of them, "C" has one row each.
bson::BSONObj buildFullImage(const MarketModel& model, const MirrorBuildOptions& options = {});
// A full image whose dictionary lists the instruments at `listed` and whose
// rows are the instruments at `rows` (indexes into model.instruments()).
bson::BSONObj buildFullImage(const MarketModel& model, const std::vector<size_t>& listed,
                             const std::vector<size_t>& rows, const MirrorBuildOptions& options = {});

// The delta that takes the instruments at `rows` (each index once) from their
// state in `before` to their state in `after`; both models hold the same
// instruments (ids, codes) at the same indexes, and `before` is what the
// client last received for them.
bson::BSONObj buildDelta(const MarketModel& before, const MarketModel& after, const std::vector<size_t>& rows,
                         const MirrorBuildOptions& options = {});

// The pushes of one market as a server sends them: a full image, then deltas
// from the state last sent. Not thread-safe.
class MirrorFeed {
public:
    explicit MirrorFeed(const MarketModel& model, MirrorCompression compression = MirrorCompression::Zlib,
                        const MirrorBuildOptions& options = {})
        : m_model(model), m_sent(model), m_compression(compression), m_options(options) {}

    // The model as it is now (change it freely, then call deltaPush).
    MarketModel& model() { return m_model; }
    // The model as the client holds it after the pushes sent so far.
    const MarketModel& sent() const { return m_sent; }

    // A full image push of the whole model.
    bson::BSONObj fullImagePush();
    // A delta push of the instruments at `rows` (each once), from their state
    // last sent to their state now.
    bson::BSONObj deltaPush(const std::vector<size_t>& rows);
    // Moves `count` random instruments one step and returns their delta push.
    bson::BSONObj stepPush(std::mt19937& rnd, size_t count);

private:
    MarketModel m_model;
    MarketModel m_sent;
    MirrorCompression m_compression;
    MirrorBuildOptions m_options;
};

// A column of `values`, cumulative or not, whichever is shorter.
std::string encodeShortestColumn(const std::vector<int32>& values);

}  // namespace feedra_testing
