#include "utils/compress.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <new>

#include <lzma.h>
#include <zlib.h>

namespace utils {

namespace {

std::atomic<uint64> g_limit{kDefaultDecompressLimit};

// Memory the LZMA decoder may use for its dictionary and state, beyond which
// it refuses the stream (a hostile header can ask for a 4 GiB dictionary).
constexpr uint64 kLzmaDecoderMemory = 512ULL << 20;

// The output buffer of one call. Grows by doubling up to `cap`, never beyond;
// once it is full at the cap, the decoder is given a one-byte probe: any byte
// written there means the stream is longer than allowed.
class Output {
public:
    explicit Output(uint64 cap) : m_cap(cap) {}

    // Prepares the next output window; false when out of memory.
    bool window(unsigned char*& next, uint64& avail, uint64 initial) {
        if (m_used == m_buf.size()) {
            if (m_buf.size() >= m_cap) {
                m_probing = true;
                next = &m_probe;
                avail = 1;
                return true;
            }
            uint64 grow = m_buf.empty() ? initial : m_buf.size() * 2;
            grow = std::max<uint64>(grow, 1);
            uint64 size = std::min<uint64>(grow, m_cap);
            try {
                m_buf.resize(static_cast<size_t>(size));
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        m_probing = false;
        next = m_buf.data() + m_used;
        avail = m_buf.size() - m_used;
        return true;
    }

    // Records `n` bytes written to the last window; false when they overflow
    // the cap.
    bool produced(uint64 n) {
        if (m_probing) return n == 0;
        m_used += n;
        return true;
    }

    bool finish(std::vector<unsigned char>& out, int64 expected) {
        if (expected > 0 && m_used != static_cast<uint64>(expected)) return false;
        m_buf.resize(static_cast<size_t>(m_used));
        out.swap(m_buf);
        return true;
    }

private:
    uint64 m_cap;
    std::vector<unsigned char> m_buf;
    uint64 m_used = 0;
    unsigned char m_probe = 0;
    bool m_probing = false;
};

// The cap of one call and the first buffer size; false when the expected size
// alone exceeds the limit.
bool plan(uint64 inputSize, int64 expected, uint64& cap, uint64& initial) {
    cap = g_limit.load(std::memory_order_relaxed);
    if (expected > 0) {
        if (static_cast<uint64>(expected) > cap) return false;
        cap = static_cast<uint64>(expected);
        initial = cap;
    } else {
        // A guess of 4x the input, bounded so that a small cap is respected.
        initial = std::min<uint64>(std::max<uint64>(std::min<uint64>(inputSize, cap / 4) * 4, 4096), cap);
    }
    return true;
}

bool inflateStream(const unsigned char* in, uint64 size, std::vector<unsigned char>& out,
                   int64 expected, int windowBits) {
    out.clear();
    if (!in || size == 0) return false;
    uint64 cap = 0, initial = 0;
    if (!plan(size, expected, cap, initial)) return false;

    z_stream zs = z_stream();
    if (inflateInit2(&zs, windowBits) != Z_OK) return false;
    Output buf(cap);
    const unsigned char* next = in;
    uint64 left = size;
    bool ok = false;
    for (;;) {
        if (zs.avail_in == 0 && left > 0) {
            uInt chunk = static_cast<uInt>(std::min<uint64>(left, UINT_MAX));
            zs.next_in = const_cast<Bytef*>(next);
            zs.avail_in = chunk;
            next += chunk;
            left -= chunk;
        }
        unsigned char* to = nullptr;
        uint64 avail = 0;
        if (!buf.window(to, avail, initial)) break;
        uInt room = static_cast<uInt>(std::min<uint64>(avail, UINT_MAX));
        zs.next_out = to;
        zs.avail_out = room;
        int ret = inflate(&zs, Z_NO_FLUSH);
        if (!buf.produced(room - zs.avail_out)) break;  // beyond the cap
        if (ret == Z_STREAM_END) {
            ok = true;
            break;
        }
        if (ret == Z_OK) continue;
        // Z_BUF_ERROR: no progress was possible. With input left this cannot
        // happen (the window is never empty); without, the stream is truncated.
        break;
    }
    inflateEnd(&zs);
    return ok && buf.finish(out, expected);
}

}  // namespace

void setDecompressLimit(uint64 bytes) {
    g_limit.store(bytes ? bytes : kDefaultDecompressLimit, std::memory_order_relaxed);
}

uint64 decompressLimit() { return g_limit.load(std::memory_order_relaxed); }

bool zlibDecompress(const void* data, uint64 size, std::vector<unsigned char>& out,
                    int64 expectedSize) {
    return inflateStream(static_cast<const unsigned char*>(data), size, out, expectedSize, 15);
}

bool LzmaDecomp(const void* data, uint64 size, std::vector<unsigned char>& out,
                int64 expectedSize) {
    out.clear();
    if (!data || size == 0) return false;
    uint64 cap = 0, initial = 0;
    if (!plan(size, expectedSize, cap, initial)) return false;

    lzma_stream zs = LZMA_STREAM_INIT;
    // The auto decoder recognises .xz and legacy .lzma; without
    // LZMA_CONCATENATED it stops at the end of the first stream.
    if (lzma_auto_decoder(&zs, kLzmaDecoderMemory, 0) != LZMA_OK) return false;
    Output buf(cap);
    zs.next_in = static_cast<const uint8_t*>(data);
    zs.avail_in = static_cast<size_t>(size);
    bool ok = false;
    for (;;) {
        unsigned char* to = nullptr;
        uint64 avail = 0;
        if (!buf.window(to, avail, initial)) break;
        zs.next_out = to;
        zs.avail_out = static_cast<size_t>(avail);
        // All input is given at once, so the stream may be finished at any call.
        lzma_ret ret = lzma_code(&zs, LZMA_FINISH);
        if (!buf.produced(avail - zs.avail_out)) break;
        if (ret == LZMA_STREAM_END) {
            ok = true;
            break;
        }
        if (ret != LZMA_OK) break;  // corrupt, truncated (LZMA_BUF_ERROR), memory, format
    }
    lzma_end(&zs);
    return ok && buf.finish(out, expectedSize);
}

bool decompressData(const void* data, uint64 size, std::vector<unsigned char>& out,
                    int64 expectedSize, int mode) {
    const unsigned char* in = static_cast<const unsigned char*>(data);
    switch (mode) {
        case kDecompressZlib: return inflateStream(in, size, out, expectedSize, 15);
        case kDecompressLzma: return LzmaDecomp(data, size, out, expectedSize);
        case kDecompressGzip: return inflateStream(in, size, out, expectedSize, 15 + 16);
        case kDecompressRawDeflate: return inflateStream(in, size, out, expectedSize, -15);
        default: out.clear(); return false;
    }
}

}  // namespace utils
