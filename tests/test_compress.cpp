// Decompression: round trips against Python's compressors, the output limit,
// the expected size, and corrupt or truncated input.
#include "utils/compress.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/oracle.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// format name -> compressed bytes of `payload`, made by the Python oracle.
std::map<std::string, std::string> compressAll(const std::string& payload) {
    auto r = feedra_testing::runOracle("compress_oracle.py", {}, feedra_testing::toHex(payload));
    EXPECT_EQ(r.status, 0) << "Python compression oracle missing";
    std::map<std::string, std::string> out;
    std::istringstream in(r.output);
    std::string name, hex;
    while (in >> name >> hex) out[name] = feedra_testing::fromHex(hex);
    EXPECT_EQ(out.size(), 5u);
    return out;
}

std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// How each oracle format is decompressed.
bool decompress(const std::string& format, const std::string& in, Bytes& out, int64 expected = -1) {
    if (format == "zlib") return utils::zlibDecompress(in.data(), in.size(), out, expected);
    if (format == "xz" || format == "alone") return utils::LzmaDecomp(in.data(), in.size(), out, expected);
    if (format == "gzip") return utils::decompressData(in.data(), in.size(), out, expected, 3);
    if (format == "raw") return utils::decompressData(in.data(), in.size(), out, expected, 4);
    ADD_FAILURE() << format;
    return false;
}

std::string payloadText() {
    std::string s;
    for (int i = 0; i < 20000; ++i) s += "row " + std::to_string(i * 7919 % 1000) + ";";
    return s;
}

std::string payloadRandom(size_t n) {
    std::string s(n, '\0');
    uint64 x = 0x9E3779B97F4A7C15ULL;
    for (auto& c : s) {
        x ^= x << 13; x ^= x >> 7; x ^= x << 17;
        c = static_cast<char>(x >> 56);
    }
    return s;
}

class Decompress : public ::testing::Test {
protected:
    void TearDown() override { utils::setDecompressLimit(0); }
};

TEST_F(Decompress, RoundTripsEveryFormat) {
    const std::string payloads[] = {std::string(), std::string("a\0b", 3), payloadText(),
                                    payloadRandom(100000), std::string(3 << 20, 'z')};
    for (const std::string& p : payloads) {
        for (const auto& kv : compressAll(p)) {
            Bytes out{1, 2, 3};  // replaced, not appended to
            EXPECT_TRUE(decompress(kv.first, kv.second, out)) << kv.first << " size " << p.size();
            EXPECT_TRUE(str(out) == p) << kv.first << " size " << p.size();
        }
    }
    // The modes of decompressData: 1 zlib, 2 LZMA (either container).
    auto c = compressAll("mirror");
    Bytes out;
    EXPECT_TRUE(utils::decompressData(c["zlib"].data(), c["zlib"].size(), out, -1, 1));
    EXPECT_EQ(str(out), "mirror");
    EXPECT_TRUE(utils::decompressData(c["xz"].data(), c["xz"].size(), out, -1, 2));
    EXPECT_EQ(str(out), "mirror");
    EXPECT_TRUE(utils::decompressData(c["alone"].data(), c["alone"].size(), out, 0, 2));
    EXPECT_EQ(str(out), "mirror");
    for (int mode : {0, 5, 6, -1}) {
        EXPECT_FALSE(utils::decompressData(c["zlib"].data(), c["zlib"].size(), out, -1, mode));
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(Decompress, OutputLimitAndExpectedSize) {
    const std::string p = payloadText();
    auto c = compressAll(p);
    EXPECT_EQ(utils::decompressLimit(), 256ULL << 20);
    for (const auto& kv : c) {
        Bytes out;
        utils::setDecompressLimit(p.size());  // exactly enough
        EXPECT_TRUE(decompress(kv.first, kv.second, out)) << kv.first;
        EXPECT_EQ(out.size(), p.size());
        utils::setDecompressLimit(p.size() - 1);  // one byte short
        EXPECT_FALSE(decompress(kv.first, kv.second, out)) << kv.first;
        EXPECT_TRUE(out.empty());
        Bytes fresh;
        EXPECT_FALSE(decompress(kv.first, kv.second, fresh)) << kv.first;
        EXPECT_EQ(fresh.capacity(), 0u);  // the partial output is not handed out
        utils::setDecompressLimit(0);  // back to the default

        const int64 n = static_cast<int64>(p.size());
        EXPECT_TRUE(decompress(kv.first, kv.second, out, n)) << kv.first;
        EXPECT_FALSE(decompress(kv.first, kv.second, out, n - 1)) << kv.first;
        EXPECT_FALSE(decompress(kv.first, kv.second, out, n + 1)) << kv.first;
        utils::setDecompressLimit(n - 1);
        EXPECT_FALSE(decompress(kv.first, kv.second, out, n)) << kv.first;  // above the limit
        utils::setDecompressLimit(0);
    }
    // A small stream that inflates far beyond a limit fails without producing it.
    auto bomb = compressAll(std::string(16 << 20, '\0'));
    utils::setDecompressLimit(1 << 20);
    for (const auto& kv : bomb) {
        Bytes out;
        EXPECT_FALSE(decompress(kv.first, kv.second, out)) << kv.first;
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(Decompress, CorruptTruncatedAndForeignInputFails) {
    const std::string p = payloadText().substr(0, 3000) + payloadRandom(500);
    for (const auto& kv : compressAll(p)) {
        const std::string& good = kv.second;
        Bytes out;
        // Every truncation, the empty input included.
        for (size_t n = 0; n < good.size(); ++n) {
            std::string cut = good.substr(0, n);
            ASSERT_FALSE(decompress(kv.first, cut, out)) << kv.first << " cut at " << n;
            ASSERT_TRUE(out.empty());
        }
        // A flipped byte in the body or the trailer's check.
        for (size_t at : {good.size() / 2, good.size() - 2}) {
            if (kv.first == "raw") break;  // raw deflate carries no check
            if (kv.first == "alone" && at == good.size() - 2) continue;  // no trailer check
            std::string bad = good;
            bad[at] = static_cast<char>(bad[at] ^ 0x55);
            EXPECT_FALSE(decompress(kv.first, bad, out)) << kv.first << " flipped at " << at;
        }
        // Bytes after the end of the stream are ignored.
        EXPECT_TRUE(decompress(kv.first, good + "trailing", out)) << kv.first;
        EXPECT_EQ(str(out), p);
    }
    auto c = compressAll("x");
    Bytes out;
    EXPECT_FALSE(utils::zlibDecompress(c["xz"].data(), c["xz"].size(), out, -1));
    EXPECT_FALSE(utils::LzmaDecomp(c["zlib"].data(), c["zlib"].size(), out, 0));
    EXPECT_FALSE(utils::zlibDecompress(nullptr, 10, out, -1));
    const std::string garbage = payloadRandom(4096);
    EXPECT_FALSE(utils::zlibDecompress(garbage.data(), garbage.size(), out, -1));
    EXPECT_FALSE(utils::LzmaDecomp(garbage.data(), garbage.size(), out, 0));
}

}  // namespace
