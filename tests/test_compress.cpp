// Decompression: round trips against Python's compressors, the output limit,
// the expected size, the memory a call holds, and corrupt or truncated input.
#include "utils/compress.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

#include "testing/oracle.h"
#include "testing/xorshift.h"

// Every allocation of this program goes through operator new below, which
// counts the bytes held and the most held since the last reset: the output
// buffers of a decompression are allocated that way.
namespace {
std::atomic<uint64> g_held{0}, g_peak{0};
constexpr size_t kCountHeader = 16;  // keeps malloc's alignment

void* countedNew(size_t n) noexcept {
    char* p = static_cast<char*>(std::malloc(n + kCountHeader));
    if (!p) return nullptr;
    *reinterpret_cast<size_t*>(p) = n;
    const uint64 now = g_held.fetch_add(n) + n;
    uint64 peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p + kCountHeader;
}

void countedDelete(void* p) noexcept {
    if (!p) return;
    char* base = static_cast<char*>(p) - kCountHeader;
    g_held.fetch_sub(*reinterpret_cast<size_t*>(base));
    std::free(base);
}

void* countedNewOrThrow(size_t n) {
    void* p = countedNew(n);
    if (!p) throw std::bad_alloc();
    return p;
}

// The most bytes held at once while `f` runs, beyond those held before.
template <class F>
uint64 peakWhile(F f) {
    const uint64 before = g_held.load();
    g_peak.store(before);
    f();
    return g_peak.load() - before;
}
}  // namespace

void* operator new(size_t n) { return countedNewOrThrow(n); }
void* operator new[](size_t n) { return countedNewOrThrow(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return countedNew(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return countedNew(n); }
void operator delete(void* p) noexcept { countedDelete(p); }
void operator delete[](void* p) noexcept { countedDelete(p); }
void operator delete(void* p, size_t) noexcept { countedDelete(p); }
void operator delete[](void* p, size_t) noexcept { countedDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedDelete(p); }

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
    feedra_testing::XorShift64 random(0x9E3779B97F4A7C15ULL);
    for (auto& c : s) c = static_cast<char>(random.next() >> 56);
    return s;
}

// `zeros` zero bytes as a zlib stream or an .xz stream, compressed a block at a
// time so that the input never exists whole.
std::string zeroBomb(const std::string& format, uint64 zeros) {
    const std::vector<unsigned char> block(1 << 20, 0);
    std::vector<unsigned char> chunk(1 << 16);
    std::string out;
    if (format == "zlib") {
        z_stream zs = z_stream();
        EXPECT_EQ(deflateInit(&zs, Z_BEST_COMPRESSION), Z_OK);
        for (uint64 left = zeros;;) {
            const uInt n = static_cast<uInt>(std::min<uint64>(left, block.size()));
            left -= n;
            zs.next_in = const_cast<Bytef*>(block.data());
            zs.avail_in = n;
            int ret;
            do {
                zs.next_out = chunk.data();
                zs.avail_out = static_cast<uInt>(chunk.size());
                ret = deflate(&zs, left ? Z_NO_FLUSH : Z_FINISH);
                out.append(reinterpret_cast<char*>(chunk.data()), chunk.size() - zs.avail_out);
            } while (zs.avail_out == 0);
            if (!left) {
                EXPECT_EQ(ret, Z_STREAM_END);
                break;
            }
        }
        deflateEnd(&zs);
    } else {
        lzma_stream zs = LZMA_STREAM_INIT;
        EXPECT_EQ(lzma_easy_encoder(&zs, 0, LZMA_CHECK_CRC32), LZMA_OK);
        for (uint64 left = zeros;;) {
            const size_t n = static_cast<size_t>(std::min<uint64>(left, block.size()));
            left -= n;
            zs.next_in = block.data();
            zs.avail_in = n;
            lzma_ret ret;
            do {
                zs.next_out = chunk.data();
                zs.avail_out = chunk.size();
                ret = lzma_code(&zs, left ? LZMA_RUN : LZMA_FINISH);
                out.append(reinterpret_cast<char*>(chunk.data()), chunk.size() - zs.avail_out);
            } while (zs.avail_out == 0 || (!left && ret == LZMA_OK));
            if (!left) {
                EXPECT_EQ(ret, LZMA_STREAM_END);
                break;
            }
        }
        lzma_end(&zs);
    }
    return out;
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

// A stream that inflates past the cap fails with nothing handed out, and a
// call never holds more than the cap plus one 4 MiB window of output buffers
// (growing one buffer by doubling held up to twice the cap): for a 300 MiB
// bomb against the default 256 MiB cap, and for outputs of several windows
// that end exactly at the cap or one byte beyond it.
TEST_F(Decompress, MemoryHeldStaysWithinTheCapPlusOneWindow) {
    const uint64 window = 4ULL << 20;
    for (const std::string format : {"zlib", "xz"}) {
        const std::string bomb = zeroBomb(format, 300ULL << 20);
        ASSERT_LT(bomb.size(), 1u << 20) << format;
        Bytes out;
        bool ok = true;
        const uint64 peak = peakWhile([&] { ok = decompress(format, bomb, out); });
        EXPECT_FALSE(ok) << format;
        EXPECT_EQ(out.capacity(), 0u) << format;
        EXPECT_LE(peak, utils::decompressLimit() + window) << format;
    }
    const uint64 n = 40ULL << 20;
    for (const std::string format : {"zlib", "xz"}) {
        const std::string stream = zeroBomb(format, n);
        utils::setDecompressLimit(n);
        Bytes out;
        bool ok = false;
        uint64 peak = peakWhile([&] { ok = decompress(format, stream, out); });
        EXPECT_TRUE(ok) << format;
        EXPECT_LE(peak, n + window) << format;
        EXPECT_EQ(out.size(), n) << format;
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](unsigned char c) { return c == 0; })) << format;
        // The expected size given: the same bound.
        peak = peakWhile([&] { ok = decompress(format, stream, out, int64(n)); });
        EXPECT_TRUE(ok) << format;
        EXPECT_LE(peak, n + window) << format;
        utils::setDecompressLimit(n - 1);
        peak = peakWhile([&] { ok = decompress(format, stream, out); });
        EXPECT_FALSE(ok) << format;
        EXPECT_TRUE(out.empty()) << format;
        EXPECT_LE(peak, n + window) << format;
        utils::setDecompressLimit(0);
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
