#include "utils/compress.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <new>

#include <lzma.h>
#include <zlib.h>
#ifdef FEEDRA_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace utils {

namespace {

std::atomic<uint64> g_limit{kDefaultDecompressLimit};

// Memory the LZMA decoder may use for its dictionary and state, beyond which
// it refuses the stream (a hostile header can ask for a 4 GiB dictionary).
constexpr uint64 kLzmaDecoderMemory = 512ULL << 20;

// The output of one call, collected in blocks: the first of the planned
// size, then blocks of at most kBlockBytes, never more than `cap` bytes in
// all. Growing a single buffer by doubling would hold the old and the new
// buffer at once (up to twice the cap); blocks hold at most the cap plus one
// block. Once the cap is reached, the decoder is given a one-byte probe: any
// byte written there means the stream is longer than allowed.
class Output {
public:
    static constexpr uint64 kBlockBytes = 4ULL << 20;

    explicit Output(uint64 cap) : m_cap(cap) {}

    // Prepares the next output window; false when out of memory.
    bool window(unsigned char*& next, uint64& avail, uint64 initial) {
        if (m_blocks.empty() || m_lastUsed == m_blocks.back().size()) {
            if (m_total >= m_cap) {
                m_probing = true;
                next = &m_probe;
                avail = 1;
                return true;
            }
            const uint64 want = m_blocks.empty() ? std::max<uint64>(initial, 1) : kBlockBytes;
            const uint64 size = std::min<uint64>(want, m_cap - m_total);
            try {
                m_blocks.emplace_back(static_cast<size_t>(size));
            } catch (const std::bad_alloc&) {
                return false;
            }
            m_lastUsed = 0;
        }
        m_probing = false;
        std::vector<unsigned char>& last = m_blocks.back();
        next = last.data() + m_lastUsed;
        avail = last.size() - m_lastUsed;
        return true;
    }

    // Records `n` bytes written to the last window; false when they overflow
    // the cap.
    bool produced(uint64 n) {
        if (m_probing) return n == 0;
        m_lastUsed += n;
        m_total += n;
        return true;
    }

    // Hands the output to `out` as one buffer. Blocks are copied into it one
    // at a time and freed as they go, so this step too stays within the
    // output plus one block.
    bool finish(std::vector<unsigned char>& out, int64 expected) {
        if (expected > 0 && m_total != static_cast<uint64>(expected)) return false;
        if (m_blocks.empty()) {
            out.clear();
            return true;
        }
        m_blocks.back().resize(static_cast<size_t>(m_lastUsed));
        if (m_blocks.size() == 1) {
            out.swap(m_blocks.front());
            return true;
        }
        std::vector<unsigned char> whole;
        try {
            whole.reserve(static_cast<size_t>(m_total));
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (std::vector<unsigned char>& block : m_blocks) {
            whole.insert(whole.end(), block.begin(), block.end());
            std::vector<unsigned char>().swap(block);
        }
        out.swap(whole);
        return true;
    }

private:
    uint64 m_cap;
    std::vector<std::vector<unsigned char>> m_blocks;
    uint64 m_lastUsed = 0;  // bytes written to the last block
    uint64 m_total = 0;     // bytes written to all blocks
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
        // A guess of 4x the input, bounded by one block and by the cap.
        initial = std::min<uint64>(std::min<uint64>(inputSize, Output::kBlockBytes / 4) * 4, Output::kBlockBytes);
        initial = std::min<uint64>(std::max<uint64>(initial, 4096), cap);
    }
    return true;
}

#ifdef FEEDRA_HAVE_LIBDEFLATE
// A zlib stream decoded in one call into a buffer that must have the room:
// two to three times faster than zlib's inflate. Used first for zlib
// streams whose output fits a guess of 4x the input (the mirror pushes),
// with zlib's streaming inflate as the fallback for everything else.
enum class FastResult { Done, Failed, Fallback };

// The decompressor and its output buffer, kept per thread between calls.
struct FastInflater {
    libdeflate_decompressor* decompressor = nullptr;
    std::vector<unsigned char> room;
    ~FastInflater() {
        if (decompressor) libdeflate_free_decompressor(decompressor);
    }
};

// The largest output tried in one call; bigger outputs stream through zlib,
// which keeps them within the cap plus one block.
constexpr uint64 kFastMaxBytes = 16ULL << 20;
// The buffer kept for the next call on the same thread.
constexpr uint64 kFastKeepBytes = 4ULL << 20;

FastResult fastZlib(const unsigned char* in, uint64 size, std::vector<unsigned char>& out, int64 expected,
                    uint64 cap) {
    uint64 room = expected > 0 ? static_cast<uint64>(expected)
                               : std::max<uint64>(std::min<uint64>(size, kFastMaxBytes / 4) * 4, 64 << 10);
    room = std::min(room, cap);
    if (room > kFastMaxBytes) return FastResult::Fallback;
    thread_local FastInflater inflater;
    if (!inflater.decompressor) inflater.decompressor = libdeflate_alloc_decompressor();
    if (!inflater.decompressor) return FastResult::Fallback;
    try {
        if (inflater.room.size() < room) inflater.room.resize(static_cast<size_t>(room));
    } catch (const std::bad_alloc&) {
        return FastResult::Fallback;
    }
    size_t used = 0, produced = 0;
    const libdeflate_result r = libdeflate_zlib_decompress_ex(inflater.decompressor, in, static_cast<size_t>(size),
                                                              inflater.room.data(), static_cast<size_t>(room),
                                                              &used, &produced);
    FastResult result = FastResult::Fallback;  // too long for the room, or refused: zlib decides
    if (r == LIBDEFLATE_SUCCESS) {
        result = FastResult::Failed;
        if (expected <= 0 || produced == static_cast<uint64>(expected)) {
            try {
                out.assign(inflater.room.begin(), inflater.room.begin() + static_cast<std::ptrdiff_t>(produced));
                result = FastResult::Done;
            } catch (const std::bad_alloc&) {
                std::vector<unsigned char>().swap(out);
            }
        }
    }
    if (inflater.room.size() > kFastKeepBytes) std::vector<unsigned char>().swap(inflater.room);
    return result;
}
#endif

bool inflateStream(const unsigned char* in, uint64 size, std::vector<unsigned char>& out,
                   int64 expected, int windowBits) {
    out.clear();
    if (!in || size == 0) return false;
    uint64 cap = 0, initial = 0;
    if (!plan(size, expected, cap, initial)) return false;
#ifdef FEEDRA_HAVE_LIBDEFLATE
    if (windowBits == 15) {
        const FastResult fast = fastZlib(in, size, out, expected, cap);
        if (fast != FastResult::Fallback) return fast == FastResult::Done;
    }
#endif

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
