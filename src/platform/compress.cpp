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

// How one call bounds its memory. The output is decoded into one window
// first: the planned size (the expected size when known, else a guess from
// the input, at most kWindowBytes). A stream that ends there is done. One
// that does not is decoded on into the same window, its bytes dropped, only
// to learn its length, failing as soon as that passes the cap; then the
// window is freed and the stream decoded again into a buffer of exactly that
// length. Growing one buffer by doubling would hold the old and the new
// buffer at once (up to twice the cap); this way a call holds at most the
// window and the output (the cap plus 4 MiB of output buffers), and a stream
// beyond the cap never costs more than the window. The zlib streams that
// libdeflate decodes (below) take their window from a room kept per thread
// between calls, of at most kWindowBytes.
constexpr uint64 kWindowBytes = 4ULL << 20;

// The cap of one call and the first window's size; false when the expected
// size alone exceeds the limit.
bool plan(uint64 inputSize, int64 expected, uint64& cap, uint64& initial) {
    cap = g_limit.load(std::memory_order_relaxed);
    if (expected > 0) {
        if (static_cast<uint64>(expected) > cap) return false;
        cap = static_cast<uint64>(expected);
        initial = cap;
    } else {
        // A guess of 4x the input, bounded by the window and by the cap.
        initial = std::min<uint64>(std::min<uint64>(inputSize, kWindowBytes / 4) * 4, kWindowBytes);
        initial = std::min<uint64>(std::max<uint64>(initial, 4096), cap);
    }
    return true;
}

bool resizeTo(std::vector<unsigned char>& buffer, uint64 size) {
    try {
        buffer.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void release(std::vector<unsigned char>& buffer) { std::vector<unsigned char>().swap(buffer); }

// The result of running a decoder into an output window.
enum class Step { End, More, Error };  // stream finished / window full / corrupt, truncated, no memory

// One pass of zlib's inflate over the whole input.
class ZlibPass {
public:
    ZlibPass(const unsigned char* in, uint64 size, int windowBits) : m_next(in), m_left(size) {
        m_ok = inflateInit2(&m_zs, windowBits) == Z_OK;
    }
    ~ZlibPass() {
        if (m_ok) inflateEnd(&m_zs);
    }
    bool ok() const { return m_ok; }

    // Decodes into to[0 .. avail), avail > 0; `produced` bytes are written.
    Step run(unsigned char* to, uint64 avail, uint64& produced) {
        produced = 0;
        for (;;) {
            if (m_zs.avail_in == 0 && m_left > 0) {
                const uInt chunk = static_cast<uInt>(std::min<uint64>(m_left, UINT_MAX));
                m_zs.next_in = const_cast<Bytef*>(m_next);
                m_zs.avail_in = chunk;
                m_next += chunk;
                m_left -= chunk;
            }
            const uInt room = static_cast<uInt>(std::min<uint64>(avail - produced, UINT_MAX));
            m_zs.next_out = to + produced;
            m_zs.avail_out = room;
            const int ret = inflate(&m_zs, Z_NO_FLUSH);
            produced += room - m_zs.avail_out;
            if (ret == Z_STREAM_END) return Step::End;
            // Z_BUF_ERROR: no progress was possible. The window is never
            // empty, so the input is used up: the stream is truncated.
            if (ret != Z_OK) return Step::Error;
            if (produced == avail) return Step::More;
        }
    }

private:
    z_stream m_zs = z_stream();
    const unsigned char* m_next;
    uint64 m_left;
    bool m_ok = false;
};

// One pass of the LZMA decoder (.xz or legacy .lzma) over the whole input.
class LzmaPass {
public:
    LzmaPass(const unsigned char* in, uint64 size, int) {
        // The auto decoder recognises .xz and legacy .lzma; without
        // LZMA_CONCATENATED it stops at the end of the first stream.
        m_ok = lzma_auto_decoder(&m_zs, kLzmaDecoderMemory, 0) == LZMA_OK;
        m_zs.next_in = in;
        m_zs.avail_in = static_cast<size_t>(size);
    }
    ~LzmaPass() { lzma_end(&m_zs); }
    bool ok() const { return m_ok; }

    Step run(unsigned char* to, uint64 avail, uint64& produced) {
        produced = 0;
        for (;;) {
            m_zs.next_out = to + produced;
            m_zs.avail_out = static_cast<size_t>(avail - produced);
            // All input is given at once, so the stream may end at any call.
            const lzma_ret ret = lzma_code(&m_zs, LZMA_FINISH);
            produced = avail - m_zs.avail_out;
            if (ret == LZMA_STREAM_END) return Step::End;
            if (ret != LZMA_OK) return Step::Error;  // corrupt, truncated (LZMA_BUF_ERROR), memory, format
            if (produced == avail) return Step::More;
        }
    }

private:
    lzma_stream m_zs = LZMA_STREAM_INIT;
    bool m_ok = false;
};

// Decodes a whole stream into `out` within the cap, as described above.
template <class Pass>
bool decodeBounded(const unsigned char* in, uint64 size, int arg, std::vector<unsigned char>& out, uint64 cap,
                   uint64 initial, int64 expected) {
    Pass first(in, size, arg);
    if (!first.ok() || !resizeTo(out, initial)) return false;
    uint64 filled = 0;
    Step step = first.run(out.data(), initial, filled);
    if (step == Step::Error) return false;
    uint64 total = filled;
    while (step == Step::More) {
        // The stream is longer than the window: learn its length. One byte
        // beyond the cap is room enough to tell a stream that is too long.
        uint64 n = 0;
        step = first.run(out.data(), std::min<uint64>(out.size(), cap + 1 - total), n);
        total += n;
        if (step == Step::Error || total > cap) return false;
    }
    if (expected > 0 && total != static_cast<uint64>(expected)) return false;
    if (total == filled) {  // the window holds it all (what followed produced nothing)
        out.resize(static_cast<size_t>(filled));
        return true;
    }
    release(out);  // before the whole output is made
    if (!resizeTo(out, total)) return false;
    Pass second(in, size, arg);
    uint64 n = 0;
    if (!second.ok()) return false;
    step = second.run(out.data(), total, n);
    if (step == Step::More) {
        // Full: the rest of the stream (its trailer) must produce nothing.
        unsigned char probe = 0;
        uint64 extra = 0;
        step = second.run(&probe, 1, extra);
        n += extra;
    }
    return step == Step::End && n == total;
}

#ifdef FEEDRA_HAVE_LIBDEFLATE
// A zlib stream decoded in one call into a buffer that has the room: two to
// three times faster than zlib's inflate. Tried first for zlib streams whose
// output fits the planned window (as the mirror pushes do), with zlib's
// inflate deciding everything else.
enum class FastResult { Done, Failed, Fallback };

// The decompressor and its output room, kept per thread between calls.
struct FastInflater {
    libdeflate_decompressor* decompressor = nullptr;
    std::vector<unsigned char> room;
    ~FastInflater() {
        if (decompressor) libdeflate_free_decompressor(decompressor);
    }
};

FastResult fastZlib(const unsigned char* in, uint64 size, std::vector<unsigned char>& out, int64 expected,
                    uint64 initial) {
    thread_local FastInflater inflater;
    if (!inflater.decompressor) inflater.decompressor = libdeflate_alloc_decompressor();
    if (!inflater.decompressor) return FastResult::Fallback;
    size_t used = 0, produced = 0;
    if (expected > 0) {
        // The exact size is known: straight into `out`.
        if (!resizeTo(out, initial)) return FastResult::Fallback;
        const libdeflate_result r = libdeflate_zlib_decompress_ex(
            inflater.decompressor, in, static_cast<size_t>(size), out.data(), out.size(), &used, &produced);
        if (r != LIBDEFLATE_SUCCESS) return FastResult::Fallback;
        return produced == out.size() ? FastResult::Done : FastResult::Failed;
    }
    // Unknown size: into the room of the planned window, then copied out, so
    // that a call holds at most the window plus the output.
    const uint64 room = initial;
    if (inflater.room.size() < room && !resizeTo(inflater.room, room)) return FastResult::Fallback;
    const libdeflate_result r = libdeflate_zlib_decompress_ex(inflater.decompressor, in, static_cast<size_t>(size),
                                                              inflater.room.data(), static_cast<size_t>(room),
                                                              &used, &produced);
    FastResult result = FastResult::Fallback;  // too long for the room, or refused: zlib decides
    if (r == LIBDEFLATE_SUCCESS) {
        try {
            out.assign(inflater.room.begin(), inflater.room.begin() + static_cast<std::ptrdiff_t>(produced));
            result = FastResult::Done;
        } catch (const std::bad_alloc&) {
            result = FastResult::Failed;
        }
    }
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
        const FastResult fast = fastZlib(in, size, out, expected, initial);
        if (fast != FastResult::Fallback) {
            if (fast == FastResult::Failed) release(out);
            return fast == FastResult::Done;
        }
    }
#endif
    if (decodeBounded<ZlibPass>(in, size, windowBits, out, cap, initial, expected)) return true;
    release(out);
    return false;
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
    if (decodeBounded<LzmaPass>(static_cast<const unsigned char*>(data), size, 0, out, cap, initial, expectedSize))
        return true;
    release(out);
    return false;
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
