// Decoding of a whole push on arbitrary bytes. Input: one byte of mode, then
// the mirror document (or, with mode bit 1, the compressed payload itself).
// Mode bit 0 picks an integer-code market ("SZ") or a text-code one ("BJ");
// bit 2 registers a price-tick function. The market is primed with a small
// full image first, so that deltas find snapshots to change. A push that is
// not decoded must leave the store as it was. The same push decoded through
// a row index must give the same result.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The fields the decoders write, bit for bit.
bool sameSnapshot(const feedra::FeedraAllData& a, const feedra::FeedraAllData& b) {
    bool same = a.time == b.time && a.volume == b.volume && a.openInterest == b.openInterest &&
                sameBits(a.amount, b.amount) && sameBits(a.lowPrice, b.lowPrice) &&
                sameBits(a.openPrice, b.openPrice) && sameBits(a.highPrice, b.highPrice) &&
                sameBits(a.lastPrice, b.lastPrice) && sameBits(a.value7, b.value7);
    for (int k = 0; k < 5; ++k)
        same = same && a.bidVolumes[k] == b.bidVolumes[k] && a.askVolumes[k] == b.askVolumes[k] &&
               sameBits(a.bidPrices[k], b.bidPrices[k]) && sameBits(a.askPrices[k], b.askPrices[k]);
    return same;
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

    feedra::MirrorCodeById dictionary2;
    feedra::MirrorLatestByCode latest2;
    feedra::MirrorSnapshots out2;
    feedra::MirrorRowIndex index;
    if (feedra::decodeMirrorFullImage(market, primer(integerCodes), dictionary2, latest2, tick, out2, index) !=
            feedra::MirrorDecodeStatus::Ok ||
        feedra::decodeMirrorPush(market, push, dictionary2, latest2, tick, out2, index) != status ||
        out2.size() != out.size() || latest2.size() != latest.size() || dictionary2 != dictionary)
        std::abort();
    for (const auto& kv : out) {
        const auto other = out2.find(kv.first);
        if (other == out2.end() || !sameSnapshot(*kv.second, *other->second)) std::abort();
    }
    return 0;
}
