// Decoding of a whole push on arbitrary bytes. Input: one byte of mode, then
// the mirror document (or, with mode bit 1, the compressed payload itself).
// Mode bit 0 picks an integer-code market ("SZ") or a text-code one ("BJ");
// bit 2 registers a price-tick function. The market is primed with a small
// full image first, so that deltas find snapshots to change. A push that is
// not decoded must leave the store as it was.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "feedra/mirrordecode.h"
#include "feedra/snapshot.h"
#include "testing/marketmodel.h"
#include "testing/mirrorencoder.h"

namespace {

const bson::BSONObj& primer(bool integerCodes) {
    static const bson::BSONObj sz = feedra_testing::buildFullImage(feedra_testing::MarketModel::random("SZ", 8, 1));
    static const bson::BSONObj bj = feedra_testing::buildFullImage(feedra_testing::MarketModel::random("BJ", 8, 1));
    return integerCodes ? sz : bj;
}

float hostTick(const std::string&, const std::string& code) {
    return code.empty() ? NAN : float(code.back() - '0') / 100.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    const bool integerCodes = (mode & 1) != 0;
    const std::string market = integerCodes ? "SZ" : "BJ";
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string payload =
        (mode & 2) ? body : feedra_testing::compressMirrorBytes(body, feedra_testing::MirrorCompression::Zlib);
    const bson::BSONObj push = feedra_testing::makeRawMirrorPush(payload, (mode & 8) ? 2 : 1);

    feedra::MirrorCodeById dictionary;
    feedra::MirrorLatestByCode latest;
    feedra::MirrorSnapshots out;
    const feedra::MirrorPriceTickFunc tick = (mode & 4) ? feedra::MirrorPriceTickFunc(hostTick) : feedra::MirrorPriceTickFunc();
    if (feedra::decodeMirrorFullImage(market, primer(integerCodes), dictionary, latest, tick, out) !=
        feedra::MirrorDecodeStatus::Ok)
        std::abort();
    const feedra::MirrorLatestByCode before = latest;
    const feedra::MirrorDecodeStatus status = feedra::decodeMirrorPush(market, push, dictionary, latest, tick, out);
    if (status != feedra::MirrorDecodeStatus::Ok) {
        if (!out.empty() || latest != before) std::abort();
        return 0;
    }
    for (const auto& kv : out)
        if (!kv.second || latest.at(kv.first) != kv.second) std::abort();
    return 0;
}
