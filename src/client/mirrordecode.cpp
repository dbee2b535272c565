#include "feedra/mirrordecode.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <boost/format.hpp>
#include <mongo/bson/bson_validate.h>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define FEEDRA_COLUMN_AVX2 1
#define FEEDRA_AVX2 __attribute__((target("avx2")))
#else
#define FEEDRA_COLUMN_AVX2 0
#endif

#include "feedra/snapshot.h"
#include "utils/compress.h"
#include "utils/logger.h"

#include "blockcache.h"

FEEDRA_LOG_SOURCE("wholefeedraclient");

namespace feedra {

// ---------------------------------------------------------------------------
// Column codec

namespace {

inline uint32_t loadU16(const unsigned char* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }

inline uint64 loadU64(const unsigned char* p) {
    uint64 v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The text of an integer code, "%06d", written backwards ending at `end` (16
// bytes are enough); returns its first character.
char* formatCodeInto(int32 code, char* end) {
    char* p = end;
    uint32_t magnitude = code < 0 ? 0u - uint32_t(code) : uint32_t(code);
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const int width = code < 0 ? 5 : 6;  // the minus sign counts toward the six
    while (end - p < width) *--p = '0';
    if (code < 0) *--p = '-';
    return p;
}

inline uint64 maskOf(unsigned width) { return (uint64(1) << width) - 1; }  // width <= 32

// The widest field the vector path reads: a field of up to 25 bits starting
// at any bit of a byte lies within the 4 bytes read from that byte.
const unsigned kVectorMaxWidth = 25;

// Cursor state of an unpack: bit positions of the next large and small
// fields and the running value of a cumulative column.
struct UnpackState {
    size_t large, small;
    uint32_t running;
};

#if FEEDRA_COLUMN_AVX2
// True when the CPU runs the AVX2 path (tested once, at load time).
const bool kCpuHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// Inclusive prefix sum of the 8 lanes.
FEEDRA_AVX2 inline __m256i prefixSum8(__m256i x) {
    x = _mm256_add_epi32(x, _mm256_slli_si256(x, 4));
    x = _mm256_add_epi32(x, _mm256_slli_si256(x, 8));
    // Each 128-bit half now holds its own sums: carry lane 3 into lanes 4..7.
    const __m256i carry = _mm256_permutevar8x32_epi32(x, _mm256_setr_epi32(0, 0, 0, 0, 3, 3, 3, 3));
    return _mm256_add_epi32(x, _mm256_blend_epi32(_mm256_setzero_si256(), carry, 0xf0));
}

// The 4 bytes at each lane's byte offset. A gather merges into its
// destination register, so it waits for whatever last wrote that register;
// the plain gather leaves that register to the compiler, which can pick the
// previous group's prefix sums or the running value of a cumulative column
// and so chain every gather behind the one before. Here the gather merges
// into a zeroed register. Its mask of all lanes is hidden from the compiler,
// which would otherwise see that the merge source is unused and fall back
// to the plain gather.
FEEDRA_AVX2 inline __m256i gatherBytes(const unsigned char* data, __m256i offsets) {
    __m256i all = _mm256_set1_epi32(-1);
    __asm__("" : "+x"(all));
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(data), offsets, all, 1);
}

// The vector form of ColumnCursor::unpack, for whole batches of 32 flag bits
// (32 values with one flag bit, 16 with two) as long as every read stays
// below `fastEnd` (bit positions with 8 bytes left); returns the number of
// values done, a multiple of the batch size up to `n`. Each lane of eight
// works out the bit position of its field (with large values, from prefix
// sums of the large and small widths over the lanes before it), gathers the
// 4 bytes holding it, shifts and masks it; signs and the running sum are
// applied to the whole vector. Both widths must be at most kVectorMaxWidth.
template <bool Signed, bool Cumulative, bool HasLarge, bool SmallZero>
FEEDRA_AVX2 size_t unpackAvx2(const unsigned char* data, size_t fastEnd, UnpackState& state, size_t& flagCursor,
                              int32* out, size_t n, unsigned largeWidth, unsigned smallWidth, uint32_t largeMask,
                              uint32_t smallMask) {
    const unsigned flagBits = Signed ? 2 : 1;
    const size_t perBatch = 32 / flagBits, groups = perBatch / 8;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // The flag bits of a batch are broadcast once; group g of eight values
    // finds its large flags and signs through masks shifted to its place.
    __m256i largeBit[4], signBit[4];
    for (unsigned g = 0; g < groups; ++g) {
        const __m256i at = _mm256_add_epi32(Signed ? _mm256_add_epi32(lane, lane) : lane,
                                            _mm256_set1_epi32(int(g * 8 * flagBits)));
        largeBit[g] = _mm256_sllv_epi32(_mm256_set1_epi32(1), at);
        signBit[g] = _mm256_slli_epi32(largeBit[g], 1);
    }
    const __m256i smallStep = _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(smallWidth)));
    // Per lane: the large width in the low half, the small width in the high half.
    const __m256i largeInc = _mm256_set1_epi32(int(largeWidth));
    const __m256i smallInc = _mm256_set1_epi32(int(smallWidth << 16));
    const __m256i low16 = _mm256_set1_epi32(0xffff);
    const __m256i seven = _mm256_set1_epi32(7);
    const __m256i vLargeMask = _mm256_set1_epi32(int(largeMask)), vSmallMask = _mm256_set1_epi32(int(smallMask));
    const uint32_t largeFlagsOfGroup = Signed ? 0x5555u : 0xffu;
    size_t large = state.large, small = state.small;
    __m256i running = _mm256_set1_epi32(int(state.running));
    // A column of zeros (no large values, small width 0) reads only flags,
    // at the flag cursor; one whose small values are all 0 reads flags and
    // large fields, up to 32 bits per value past the large cursor; other
    // columns read up to 32 bits per value past the small cursor (the flag
    // and large cursors are below it).
    const bool flagsOnly = !HasLarge && SmallZero;
    size_t i = 0;
    for (; n - i >= perBatch &&
           (flagsOnly ? flagCursor + 64 : (SmallZero ? large : small) + 32 * perBatch) <= fastEnd;
         i += perBatch) {
        uint32_t flags = 0;
        if (Signed || HasLarge) {
            uint64 word;
            std::memcpy(&word, data + (flagCursor >> 3), 8);
            flags = uint32_t(word >> (flagCursor & 7));
            flagCursor += 32;
        }
        const bool anyLarge = HasLarge && (flags & (Signed ? 0x55555555u : 0xffffffffu)) != 0;
        const __m256i bits = _mm256_set1_epi32(int(flags));
        __m256i part[4];
        for (size_t g = 0; g < groups; ++g) {
            __m256i v;
            if (SmallZero && (!HasLarge || !anyLarge)) {
                v = _mm256_setzero_si256();
            } else if (!HasLarge || !anyLarge) {
                const __m256i pos = _mm256_add_epi32(_mm256_set1_epi32(int(small)), smallStep);
                small += 8 * smallWidth;
                const __m256i words =
                    gatherBytes(data, _mm256_srli_epi32(pos, 3));
                v = _mm256_and_si256(_mm256_srlv_epi32(words, _mm256_and_si256(pos, seven)), vSmallMask);
            } else {
                const __m256i isLarge = _mm256_cmpeq_epi32(_mm256_and_si256(bits, largeBit[g]), largeBit[g]);
                const __m256i inc = _mm256_blendv_epi8(smallInc, largeInc, isLarge);
                const __m256i before = _mm256_sub_epi32(prefixSum8(inc), inc);
                const __m256i largePos =
                    _mm256_add_epi32(_mm256_set1_epi32(int(large)), _mm256_and_si256(before, low16));
                const __m256i smallPos =
                    _mm256_add_epi32(_mm256_set1_epi32(int(small)), _mm256_srli_epi32(before, 16));
                // With small values all 0, their lanes read at the large
                // cursor (inside the stream) and mask the field away.
                const __m256i pos = SmallZero ? largePos : _mm256_blendv_epi8(smallPos, largePos, isLarge);
                const __m256i mask = _mm256_blendv_epi8(vSmallMask, vLargeMask, isLarge);
                const size_t largeHere =
                    size_t(__builtin_popcount((flags >> (g * 8 * flagBits)) & largeFlagsOfGroup));
                large += largeHere * largeWidth;
                small += (8 - largeHere) * smallWidth;
                const __m256i words =
                    gatherBytes(data, _mm256_srli_epi32(pos, 3));
                v = _mm256_and_si256(_mm256_srlv_epi32(words, _mm256_and_si256(pos, seven)), mask);
            }
            if (Signed) {
                // Sign bit 0 means negative.
                const __m256i negative =
                    _mm256_cmpeq_epi32(_mm256_and_si256(bits, signBit[g]), _mm256_setzero_si256());
                v = _mm256_sub_epi32(_mm256_xor_si256(v, negative), negative);
            }
            part[g] = Cumulative ? prefixSum8(v) : v;  // the running value is added below
        }
        if (!Cumulative) {
            // Stored after the batch's gathers, which then do not wait behind
            // the stores.
            for (size_t g = 0; g < groups; ++g)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8 * g), part[g]);
        } else if (flagsOnly) {
            // Every term is 0: the running value repeats.
            for (size_t g = 0; g < groups; ++g)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8 * g), running);
        } else {
            // After the batch's gathers, so that their latency stays off the
            // chain of running values.
            for (size_t g = 0; g < groups; ++g) {
                const __m256i v = _mm256_add_epi32(part[g], running);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8 * g), v);
                running = _mm256_permutevar8x32_epi32(v, seven);  // the last lane
            }
        }
    }
    state.large = large;
    state.small = small;
    state.running = uint32_t(_mm256_cvtsi256_si32(running));
    return i;
}
#else
const bool kCpuHasAvx2 = false;
#endif
// Columns opened while this is true take the vector path (see
// setMirrorColumnVectorPath).
std::atomic<bool> g_vectorPath{kCpuHasAvx2};

// A column whose header and sizes were checked, read front to back a block
// of values at a time. Every read stays inside the column's bit stream: a
// word load where 8 bytes are left, the bytes one by one near the end.
class ColumnCursor {
public:
    // Checks the column as decodeMirrorColumn does; on Ok the cursor yields
    // the column's values, on failure (or for a count of 0) only zeros.
    MirrorColumnStatus open(const unsigned char* column, size_t length, size_t capacity);
    // A cursor over no column: only zeros.
    void openEmpty() { m_count = m_done = 0; }

    size_t count() const { return m_count; }

    // The next n values into out[0 .. n); those past the column's count are 0.
    void next(int32* out, size_t n) {
        const size_t left = m_count - m_done;
        const size_t take = n < left ? n : left;
        if (take > 0) {
            (this->*m_unpack)(out, take);
            m_done += take;
        }
        if (take < n) std::memset(out + take, 0, (n - take) * sizeof(int32));
    }

private:
    uint32_t fetch(size_t p) const {
        const size_t byte = p >> 3;
        uint64 word;
        if (byte + 8 <= m_bytes) {
            std::memcpy(&word, m_data + byte, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            word = __builtin_bswap64(word);
#endif
        } else {
            word = 0;
            for (size_t i = m_bytes; i > byte; --i) word = (word << 8) | m_data[i - 1];
        }
        return uint32_t(word >> (p & 7));  // callers mask: shift + 32 bits fit the word
    }

    // fetch where the caller knows that 8 bytes are left at p / 8.
    uint32_t fetchFast(size_t p) const {
        uint64 word;
        std::memcpy(&word, m_data + (p >> 3), 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap64(word);
#endif
        return uint32_t(word >> (p & 7));
    }

    // One instantiation per flag width and mode keeps the loops free of their
    // tests. Signs and the large/small choice are applied by masks, not
    // branches, since both are as random as the data; a batch of 32 flag bits
    // without a large flag takes the loop that reads only small fields.
    // SmallZero: the small width is 0, so a value not flagged large is 0.
    template <bool Signed, bool Cumulative, bool HasLarge, bool SmallZero>
    void unpack(int32* out, size_t n);
    template <bool Signed, bool Cumulative, bool HasLarge, bool SmallZero, bool Checked>
    void unpackBatch(UnpackState& state, uint32_t flags, int32* out, size_t n) const;

    const unsigned char* m_data = nullptr;
    size_t m_bytes = 0;
    size_t m_fastEnd = 0;  // reads at bit positions below this have 8 bytes left
    size_t m_count = 0, m_done = 0;
    size_t m_flagCursor = 0, m_largeCursor = 0, m_smallCursor = 0;  // bit positions
    unsigned m_largeWidth = 0, m_smallWidth = 0;
    uint32_t m_largeMask = 0, m_smallMask = 0;
    uint32_t m_running = 0;
    bool m_vector = false;  // the AVX2 path may read this column's fields
    typedef void (ColumnCursor::*Unpacker)(int32*, size_t);
    template <bool Signed, bool Cumulative>
    static Unpacker pickUnpack(bool large, bool smallZero);
    static Unpacker pickUnpack(bool isSigned, bool cumulative, bool large, bool smallZero);
    Unpacker m_unpack = nullptr;
};

// Number of large flags among the `count` values of the flag area.
size_t countLargeFlags(const unsigned char* stream, size_t count, unsigned flagBits) {
    // The flag area lies wholly inside the stream (checked by the caller).
    size_t large = 0;
    const size_t bits = count * flagBits;
    const size_t whole = bits / 8;
    const unsigned char pairMask = flagBits == 1 ? 0xff : 0x55;  // large flags sit on the even bits of a pair
    size_t i = 0;
    for (; i + 8 <= whole; i += 8) {
        uint64 w;
        std::memcpy(&w, stream + i, 8);
        w &= flagBits == 1 ? ~uint64(0) : 0x5555555555555555ull;
        // Population count without relying on a CPU instruction.
        w = w - ((w >> 1) & 0x5555555555555555ull);
        w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
        w = (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0full;
        large += size_t((w * 0x0101010101010101ull) >> 56);
    }
    for (; i < whole; ++i) large += size_t(__builtin_popcount(unsigned(stream[i] & pairMask)));
    const unsigned rest = unsigned(bits % 8);
    if (rest != 0) large += size_t(__builtin_popcount(unsigned(stream[whole] & pairMask & ((1u << rest) - 1))));
    return large;
}

template <bool Signed, bool Cumulative, bool HasLarge, bool SmallZero, bool Checked>
inline void ColumnCursor::unpackBatch(UnpackState& state, uint32_t flags, int32* out, size_t n) const {
    const unsigned flagBits = Signed ? 2 : 1;
    const size_t largeWidth = m_largeWidth, smallWidth = m_smallWidth;
    const uint32_t largeMask = m_largeMask, smallMask = m_smallMask;
    size_t largeCursor = state.large, smallCursor = state.small;
    uint32_t running = state.running;
    for (size_t j = 0; j < n; ++j) {
        uint32_t magnitude;
        if (HasLarge && SmallZero) {
            // The large cursor is always a valid read position (it never
            // passes the small one); a small value masks the field to 0.
            const size_t large = 0 - size_t(flags & 1u);
            magnitude = (Checked ? fetch(largeCursor) : fetchFast(largeCursor)) & (largeMask & uint32_t(large));
            largeCursor += largeWidth & large;
        } else if (HasLarge) {
            const size_t large = 0 - size_t(flags & 1u);
            const size_t at = (largeCursor & large) | (smallCursor & ~large);
            const uint32_t mask = (largeMask & uint32_t(large)) | (smallMask & ~uint32_t(large));
            magnitude = (Checked ? fetch(at) : fetchFast(at)) & mask;
            largeCursor += largeWidth & large;
            smallCursor += smallWidth & ~large;
        } else if (SmallZero) {
            magnitude = 0;
        } else {
            magnitude = (Checked ? fetch(smallCursor) : fetchFast(smallCursor)) & smallMask;
            smallCursor += smallWidth;
        }
        uint32_t term = magnitude;
        if (Signed) {
            // Bit 1 of the pair set means positive.
            const uint32_t negative = 0u - (((flags >> 1) & 1u) ^ 1u);
            term = (magnitude ^ negative) - negative;
        }
        flags >>= flagBits;
        if (Cumulative) {
            running += term;
            term = running;
        }
        out[j] = static_cast<int32>(term);
    }
    state.large = largeCursor;
    state.small = smallCursor;
    state.running = running;
}

template <bool Signed, bool Cumulative, bool HasLarge, bool SmallZero>
void ColumnCursor::unpack(int32* out, size_t n) {
    const unsigned flagBits = Signed ? 2 : 1;
    const size_t perBatch = 32 / flagBits;
    // The large flags among a batch's flag bits (the even bits of each pair).
    const uint32_t largeFlags = Signed ? 0x55555555u : 0xffffffffu;
    UnpackState state{m_largeCursor, m_smallCursor, m_running};
    size_t flagCursor = m_flagCursor;
    size_t i = 0;
#if FEEDRA_COLUMN_AVX2
    if (m_vector)
        i = unpackAvx2<Signed, Cumulative, HasLarge, SmallZero>(m_data, m_fastEnd, state, flagCursor, out, n,
                                                                m_largeWidth, m_smallWidth, m_largeMask, m_smallMask);
#endif
    while (i < n) {
        // 32 flag bits at a time: 32 values with one flag bit, 16 with two.
        const size_t batch = std::min(n - i, perBatch);
        uint32_t flags = 0;
        if (Signed || HasLarge) {
            flags = uint32_t(fetch(flagCursor) & maskOf(unsigned(batch * flagBits)));
            flagCursor += batch * flagBits;
        }
        // Every read of the batch starts below smallCursor + 32 * perBatch
        // (the flag and large cursors never pass the small one), or below
        // largeCursor + 32 * perBatch when the small values are all 0: when
        // that is 8 bytes before the stream's end, words are loaded without
        // checks.
        const bool fast = (SmallZero && HasLarge ? state.large : state.small) + 32 * perBatch <= m_fastEnd;
        const bool anyLarge = HasLarge && (flags & largeFlags) != 0;
        if (fast) {
            if (anyLarge)
                unpackBatch<Signed, Cumulative, true, SmallZero, false>(state, flags, out + i, batch);
            else
                unpackBatch<Signed, Cumulative, false, SmallZero, false>(state, flags, out + i, batch);
        } else {
            if (anyLarge)
                unpackBatch<Signed, Cumulative, true, SmallZero, true>(state, flags, out + i, batch);
            else
                unpackBatch<Signed, Cumulative, false, SmallZero, true>(state, flags, out + i, batch);
        }
        i += batch;
    }
    m_flagCursor = flagCursor;
    m_largeCursor = state.large;
    m_smallCursor = state.small;
    m_running = state.running;
}

}  // namespace

bool mirrorColumnVectorPath() { return g_vectorPath.load(std::memory_order_relaxed); }

void setMirrorColumnVectorPath(bool enabled) {
    g_vectorPath.store(enabled && kCpuHasAvx2, std::memory_order_relaxed);
}

const char* mirrorColumnStatusText(MirrorColumnStatus status) {
    switch (status) {
        case MirrorColumnStatus::Ok: return "ok";
        case MirrorColumnStatus::TooShort: return "column shorter than its header";
        case MirrorColumnStatus::CountTooLarge: return "column holds more values than expected";
        case MirrorColumnStatus::WidthTooLarge: return "column width above 32 bits";
        case MirrorColumnStatus::LargeWidthZero: return "large values flagged with a large width of 0";
        case MirrorColumnStatus::LargeCountMismatch: return "large flags disagree with largeCount";
        case MirrorColumnStatus::Truncated: return "column bit stream truncated";
    }
    return "unknown column status";
}

bool readMirrorColumnHeader(const unsigned char* column, size_t length, MirrorColumnHeader& header) {
    if (column == nullptr || length < kMirrorColumnHeaderSize) return false;
    MirrorColumnHeader h;
    h.base = static_cast<int32>(uint32_t(loadU16(column)) | (uint32_t(loadU16(column + 2)) << 16));
    h.count = size_t(loadU16(column + 4)) * 16 + (column[8] >> 4);
    h.largeCount = size_t(loadU16(column + 6)) * 16 + (column[8] & 0x0f);
    h.largeWidth = column[9];
    h.smallWidth = column[10];
    h.isSigned = (column[11] & 1u) != 0;
    h.cumulative = (column[11] & 2u) != 0;
    h.trailingBase = static_cast<int64>(loadU64(column + length - 8));
    header = h;
    return true;
}

namespace {

template <bool Signed, bool Cumulative>
ColumnCursor::Unpacker ColumnCursor::pickUnpack(bool large, bool smallZero) {
    if (large)
        return smallZero ? &ColumnCursor::unpack<Signed, Cumulative, true, true>
                         : &ColumnCursor::unpack<Signed, Cumulative, true, false>;
    return smallZero ? &ColumnCursor::unpack<Signed, Cumulative, false, true>
                     : &ColumnCursor::unpack<Signed, Cumulative, false, false>;
}

ColumnCursor::Unpacker ColumnCursor::pickUnpack(bool isSigned, bool cumulative, bool large, bool smallZero) {
    if (isSigned)
        return cumulative ? pickUnpack<true, true>(large, smallZero) : pickUnpack<true, false>(large, smallZero);
    return cumulative ? pickUnpack<false, true>(large, smallZero) : pickUnpack<false, false>(large, smallZero);
}

MirrorColumnStatus ColumnCursor::open(const unsigned char* column, size_t length, size_t capacity) {
    openEmpty();
    MirrorColumnHeader h;
    if (!readMirrorColumnHeader(column, length, h)) return MirrorColumnStatus::TooShort;
    if (h.count == 0) return MirrorColumnStatus::Ok;
    if (h.count > capacity) return MirrorColumnStatus::CountTooLarge;
    if (h.largeWidth > kMaxMirrorColumnWidth || h.smallWidth > kMaxMirrorColumnWidth)
        return MirrorColumnStatus::WidthTooLarge;

    const size_t streamBytes = length - kMirrorColumnHeaderSize;
    const unsigned char* stream = column + kMirrorColumnHeaderSize;
    // Bit counts stay far below 2^40 (count < 2^20, widths <= 32, two flag
    // bits), so these sums cannot overflow; the stream is compared in bytes.
    const unsigned flagBits = h.isSigned ? 2 : 1;
    const size_t flagAreaBits = h.count * flagBits;
    if ((flagAreaBits + 7) / 8 > streamBytes) return MirrorColumnStatus::Truncated;
    if (countLargeFlags(stream, h.count, flagBits) != h.largeCount) return MirrorColumnStatus::LargeCountMismatch;
    if (h.largeCount > 0 && h.largeWidth == 0) return MirrorColumnStatus::LargeWidthZero;
    const size_t totalBits =
        flagAreaBits + h.largeCount * h.largeWidth + (h.count - h.largeCount) * h.smallWidth;
    if ((totalBits + 7) / 8 > streamBytes) return MirrorColumnStatus::Truncated;

    m_data = stream;
    m_bytes = streamBytes;
    m_fastEnd = streamBytes >= 8 ? (streamBytes - 7) * 8 : 0;
    m_count = h.count;
    m_flagCursor = 0;
    m_largeCursor = flagAreaBits;
    m_smallCursor = flagAreaBits + h.largeCount * h.largeWidth;
    m_largeWidth = h.largeWidth;
    m_smallWidth = h.smallWidth;
    m_largeMask = uint32_t(maskOf(h.largeWidth));
    m_smallMask = uint32_t(maskOf(h.smallWidth));
    m_running = static_cast<uint32_t>(h.effectiveBase());
    m_unpack = pickUnpack(h.isSigned, h.cumulative, h.largeCount > 0, h.smallWidth == 0);
    m_vector = g_vectorPath.load(std::memory_order_relaxed) && h.smallWidth <= kVectorMaxWidth &&
               (h.largeCount == 0 || h.largeWidth <= kVectorMaxWidth);
    return MirrorColumnStatus::Ok;
}

}  // namespace

MirrorColumnStatus decodeMirrorColumn(const unsigned char* column, size_t length, int32* out,
                                      size_t capacity, size_t& count) {
    count = 0;
    ColumnCursor cursor;
    const MirrorColumnStatus status = cursor.open(column, length, capacity);
    if (status != MirrorColumnStatus::Ok) return status;
    cursor.next(out, cursor.count());
    count = cursor.count();
    return MirrorColumnStatus::Ok;
}

MirrorColumnStatus decodeMirrorColumn(const unsigned char* column, size_t length, size_t expected,
                                      std::vector<int32>& values) {
    values.assign(expected, 0);
    size_t count = 0;
    const MirrorColumnStatus status = decodeMirrorColumn(column, length, values.data(), expected, count);
    return status;
}

// ---------------------------------------------------------------------------
// Push envelope

int32 mirrorNumberAsInt32(const bson::BSONElement& element) {
    switch (element.type()) {
        case bson::NumberInt:
            return element._numberInt();
        case bson::NumberLong:
            return static_cast<int32>(static_cast<uint32_t>(static_cast<uint64>(element._numberLong())));
        case bson::NumberDouble: {
            const double d = element._numberDouble();
            if (std::isnan(d)) return 0;
            if (d >= 2147483647.0) return std::numeric_limits<int32>::max();
            if (d <= -2147483648.0) return std::numeric_limits<int32>::min();
            return static_cast<int32>(d);  // truncates toward zero
        }
        default:
            return 0;
    }
}

std::string formatMirrorCode(int32 code) {
    // By hand rather than snprintf: this runs for every instrument of every full image.
    char text[16];
    const char* p = formatCodeInto(code, text + sizeof text);
    return std::string(p, size_t(text + sizeof text - p));
}

bool isIntegerCodeMarket(const std::string& market) { return market == "SH" || market == "SZ"; }

bool isMirrorFullImage(const bson::BSONObj& document) {
    bson::BSONObjIterator it(document);
    while (it.more()) {
        const bson::BSONElement e = it.next();
        if (std::strcmp(e.fieldName(), "F") == 0) return true;
    }
    return false;
}

namespace {

MirrorDecodeStatus malformed(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return MirrorDecodeStatus::Malformed;
}

}  // namespace

MirrorDecodeStatus openMirrorPush(const std::string& market, const bson::BSONObj& push,
                                  std::vector<unsigned char>& buffer, bson::BSONObj& document) {
    buffer.clear();
    const bson::BSONElement payload = push.getField("B");
    const bson::BSONElement type = push.getField("T");
    if (payload.eoo() || type.eoo()) return MirrorDecodeStatus::Ignored;
    const int32 compression = mirrorNumberAsInt32(type);
    if (compression != 1 && compression != 2) {
        JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getWarn(),
                  (boost::format("[wholefeedraclient] unknow compress type, market = %1%") % market).str());
        return MirrorDecodeStatus::UnknownCompression;
    }
    if (payload.type() != bson::BinData) return MirrorDecodeStatus::Malformed;
    int length = 0;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(payload.binData(length));
    if (length < 0) return MirrorDecodeStatus::Malformed;
    const bool inflated = compression == 1 ? utils::zlibDecompress(data, uint64(length), buffer, -1)
                                           : utils::LzmaDecomp(data, uint64(length), buffer, 0);
    if (!inflated || buffer.size() < 5) return MirrorDecodeStatus::Malformed;
    int32 declared = 0;
    std::memcpy(&declared, buffer.data(), 4);
    if (declared <= 0 || size_t(declared) > buffer.size()) return MirrorDecodeStatus::Malformed;
    const char* bytes = reinterpret_cast<const char*>(buffer.data());
    if (!bson::validateBSON(bytes, uint64_t(declared)).isOK()) return MirrorDecodeStatus::Malformed;
    document = bson::BSONObj(bytes);
    return MirrorDecodeStatus::Ok;
}

namespace {

// The calling thread's push buffer, and whether it is lent out.
struct ThreadPushBuffer {
    std::vector<unsigned char> bytes;
    bool lent = false;
};
thread_local ThreadPushBuffer t_pushBuffer;

const size_t kPushBufferKeep = 16u << 20;

}  // namespace

MirrorPushBuffer::MirrorPushBuffer() : m_bytes(&m_own), m_lent(false) {
    if (!t_pushBuffer.lent) {
        t_pushBuffer.lent = true;
        m_bytes = &t_pushBuffer.bytes;
        m_lent = true;
    }
}

MirrorPushBuffer::~MirrorPushBuffer() {
    if (!m_lent) return;
    if (t_pushBuffer.bytes.capacity() > kPushBufferKeep) std::vector<unsigned char>().swap(t_pushBuffer.bytes);
    t_pushBuffer.lent = false;
}

MirrorDecodeStatus openMirrorPush(const std::string& market, const bson::BSONObj& push,
                                  std::vector<char>& buffer, bson::BSONObj& document) {
    std::vector<unsigned char> bytes;
    const MirrorDecodeStatus status = openMirrorPush(market, push, bytes, document);
    buffer.assign(bytes.begin(), bytes.end());
    if (status == MirrorDecodeStatus::Ok) document = bson::BSONObj(buffer.data());
    return status;
}

// ---------------------------------------------------------------------------
// Full images and deltas
//
// Every column of a document is checked (opened) before any row is built;
// the rows are then decoded a block at a time into a small scratch area, so
// that the decoded values stay in the first-level cache while the rows of
// the block are built, instead of passing through whole-column arrays.

namespace {

// Rows decoded per block; both documents carry 32 values per row, so a
// block's scratch area is 16 KiB (within the first-level cache), and each
// column is unpacked in calls long enough to pay for their set-up.
const size_t kBlockRows = 128;
const size_t kValuesPerRow = 32;

// One column of a document: `perRow` values per row, zero past its count.
struct Column {
    ColumnCursor cursor;
    bool present = false;
    size_t perRow = 1;
    int32* block = nullptr;  // the current block's values, row-major
    int32 at(size_t row, size_t k = 0) const { return block[row * perRow + k]; }
    void fill(size_t rows) { cursor.next(block, rows * perRow); }
};

// Checks `part[name]` and opens `column` on it for `rows` rows. A missing
// optional column gives zeros; a missing required one, or one that is not
// binary data or is malformed, fails with a reason.
bool readColumn(const bson::BSONObj& part, const char* name, size_t rows, size_t perRow, bool required,
                Column& column, std::string& reason) {
    const size_t expected = rows * perRow;  // rows * perRow <= kMaxMirrorColumnValues (readSize)
    column.perRow = perRow;
    column.cursor.openEmpty();
    const bson::BSONElement e = part.getField(name);
    column.present = !e.eoo() && e.type() == bson::BinData;
    if (!column.present) {
        if (required)
            reason = std::string("column \"") + name + (e.eoo() ? "\" missing" : "\" is not binary data");
        return !required;
    }
    int length = 0;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(e.binData(length));
    const MirrorColumnStatus status = column.cursor.open(data, length < 0 ? 0 : size_t(length), expected);
    if (status != MirrorColumnStatus::Ok) {
        reason = std::string("column \"") + name + "\": " + mirrorColumnStatusText(status);
        return false;
    }
    return true;
}

// Gives each column its part of `scratch` (kBlockRows rows of every column).
void assignBlocks(Column* const* columns, size_t n, int32* scratch) {
    for (size_t c = 0; c < n; ++c) {
        columns[c]->block = scratch;
        scratch += kBlockRows * columns[c]->perRow;
    }
}

void fillBlocks(Column* const* columns, size_t n, size_t rows) {
    for (size_t c = 0; c < n; ++c) columns[c]->fill(rows);
}

// Reads the "SIZE" of `part` and checks that `perRow` values per row fit a column.
bool readSize(const bson::BSONObj& part, size_t perRow, size_t& rows, std::string& reason) {
    const int32 size = mirrorNumberAsInt32(part.getField("SIZE"));
    if (size < 0) {
        reason = "negative SIZE";
        return false;
    }
    if (size_t(size) > kMaxMirrorColumnValues / perRow) {
        reason = "SIZE asks for more values than a column holds";
        return false;
    }
    rows = size_t(size);
    return true;
}

bool readObject(const bson::BSONObj& document, const char* name, bson::BSONObj& part, std::string& reason) {
    const bson::BSONElement e = document.getField(name);
    if (e.type() != bson::Object) {
        reason = std::string("\"") + name + "\" missing or not an object";
        return false;
    }
    part = e.embeddedObject();
    return true;
}

bool usableTick(float tick) { return std::isfinite(tick) && tick > 0.0f; }

// The tick a row's "p" gives, else `otherwise`.
inline float columnTick(const Column& p, size_t row, float otherwise) {
    if (!p.present) return otherwise;
    const float t = float(p.at(row)) / 10000.0f;
    return usableTick(t) ? t : otherwise;
}

// A price of `ticks` ticks: formed in single precision, then widened.
inline double ticksToPrice(int32 ticks, float tick) { return double(float(ticks) * tick); }

inline int64 addWrapping(int64 a, int32 b) { return int64(uint64(a) + uint64(int64(b))); }
inline int32 addWrapping(int32 a, int32 b) { return int32(uint32_t(a) + uint32_t(b)); }

inline int64 rowTime(int32 g1, int32 g2) { return int64(g1) * 1000 + g2; }

bool isTraceMarket(const std::string& market) { return market == "SGT" || market == "HGT"; }

// A push's new snapshots, in blocks of the thread's block cache: the
// snapshots of the push before are mostly dropped on the same thread.
template <class... Args>
std::shared_ptr<FeedraAllData> makeSnapshot(const Args&... args) {
    return std::allocate_shared<FeedraAllData>(detail::CachedAllocator<FeedraAllData>(), args...);
}

// Where the rows of a block go: the code of the row's id (null for an id
// not in the dictionary) and the code's entry of the store (null when the
// store has none yet); when the store has one, `code` is that entry's key.
// Looked up for a whole block before its rows are built, so that the
// lookups, independent of each other, overlap their cache misses. The
// pointers stay valid when the tables grow: their elements never move.
struct RowTarget {
    const std::string* code;
    std::shared_ptr<FeedraAllData>* slot;
};

inline void prefetchSnapshot(const RowTarget& target, size_t lines) {
    if (target.slot == nullptr) return;
    const char* snapshot = reinterpret_cast<const char*>(target.slot->get());
    for (size_t line = 0; line < lines; ++line) __builtin_prefetch(snapshot + 64 * line);
}

// The price ticks of a block's rows: 0.01, then the host's function, then
// "p"; a candidate that is not a positive finite number is passed over. The
// host's function is called for each row that `use` (a row's target) names,
// in row order. Without it the ticks come from "p" alone, worked out for the
// whole block in one loop of independent divisions.
template <class Use>
void blockTicks(const std::string& market, const RowTarget* targets, const MirrorPriceTickFunc& priceTick,
                const Column& p, size_t block, Use use, float* ticks) {
    if (priceTick) {
        for (size_t i = 0; i < block; ++i) {
            if (!use(targets[i])) continue;
            const float t = priceTick(market, *targets[i].code);
            ticks[i] = columnTick(p, i, usableTick(t) ? t : 0.01f);
        }
        return;
    }
    for (size_t i = 0; i < block; ++i) ticks[i] = columnTick(p, i, 0.01f);
}

void lookUpRows(const Column& ids, size_t block, const MirrorCodeById& dictionary, MirrorLatestByCode& latest,
                MirrorRowIndex* index, size_t prefetchLines, RowTarget* targets) {
    // In passes over the block, so that each pass's lookups (whose cache
    // misses dominate) are independent and run side by side.
    bool missed = true;
    if (index) {
        missed = false;
        for (size_t i = 0; i < block; ++i) {
            const MirrorRowIndex::Entry* e = index->find(ids.at(i));
            if (e && e->held) {
                targets[i] = RowTarget{&e->held->first, &e->held->second};
                __builtin_prefetch(e->held);
                __builtin_prefetch(&e->held->second);
            } else {
                targets[i] = RowTarget{nullptr, nullptr};
                missed = true;
            }
        }
    } else {
        for (size_t i = 0; i < block; ++i) targets[i] = RowTarget{nullptr, nullptr};
    }
    if (missed) {
        // Rows the index does not know (or every row, without an index).
        for (size_t i = 0; i < block; ++i) {
            if (targets[i].slot) continue;
            const MirrorCodeById::const_iterator known = dictionary.find(ids.at(i));
            if (known != dictionary.end()) targets[i].code = &known->second;
        }
        for (size_t i = 0; i < block; ++i) {
            if (targets[i].slot || !targets[i].code) continue;
            const MirrorLatestByCode::iterator held = latest.find(*targets[i].code);
            MirrorLatestByCode::value_type* entry = held == latest.end() ? nullptr : &*held;
            if (index) {
                index->add(ids.at(i)).held = entry;
            }
            if (entry) targets[i] = RowTarget{&entry->first, &entry->second};
        }
    }
    // The snapshot each row replaces (full image); a delta fetches the ones
    // it copies itself, a few rows ahead.
    if (prefetchLines)
        for (size_t i = 0; i < block; ++i) prefetchSnapshot(targets[i], prefetchLines);
}

// Sets the dictionary's code of `id` to text[0 .. length), which for the
// integer-code markets is the text of `number` (else `number` is null). When
// the code changes, what the index knew of the id's store entry belonged to
// the old code: forgotten. An id whose integer code the index holds unchanged
// is passed over without formatting or touching the dictionary.
void setCode(MirrorCodeById& dictionary, MirrorRowIndex* index, int32 id, const char* text, size_t length,
             const int32* number) {
    std::string& code = dictionary[id];
    const bool changed = code.size() != length || std::memcmp(code.data(), text, length) != 0;
    if (changed) code.assign(text, length);
    if (!index) return;
    MirrorRowIndex::Entry& e = index->add(id);
    if (changed) e.held = nullptr;
    e.hasNumber = number != nullptr;
    e.number = number ? *number : 0;
}

bool codeNumberKnown(MirrorRowIndex* index, int32 id, int32 number) {
    if (!index) return false;
    const MirrorRowIndex::Entry* e = index->find(id);
    return e && e->hasNumber && e->number == number;
}

// Builds a push's result in the map of the push before, which it is handed
// again. Rows come in code order as a rule, so a cursor walks that map beside
// them: a code found at the cursor takes its new snapshot in place, and the
// tree is not touched. That is the usual case of a full image (it names every
// instrument each time) and of deltas that name mostly the instruments of the
// delta before. The entries the cursor passes over are taken out, and a code
// that is new goes in just before the cursor, with a node taken out before
// (its key buffer reused) where there is one. A row out of code order, or a
// code repeated (the last row of a code wins), is looked up the ordinary way:
// everything before the cursor is of this push, and everything from it on
// sorts after the codes placed so far.
//
// Taking entries out of the middle of the tree and putting new ones there
// costs more than building a tree at its end, so once the cursor has passed
// over more than a few entries, and more than a quarter as many as it placed,
// the rest of the push is built the other way: what is left of the map before
// becomes a pool of nodes, taken from its front, and the rows are appended to
// a map of the ones placed so far. What the push does not name is dropped at
// the end, however the decoding ends.
class ResultMerge {
public:
    explicit ResultMerge(MirrorSnapshots& out) : m_out(out), m_at(out.begin()) {}
    ~ResultMerge() {
        if (!m_appending) m_out.erase(m_at, m_out.end());
    }
    ResultMerge(const ResultMerge&) = delete;
    ResultMerge& operator=(const ResultMerge&) = delete;

    void put(const std::string& code, std::shared_ptr<FeedraAllData>&& snapshot) {
        if (m_appending) return append(code, std::move(snapshot));
        // The entry at the cursor sorts after every code placed, so a code
        // that matches it or passes it is in order; only a code to be put
        // before it may not be.
        while (m_at != m_out.end()) {
            const int order = m_at->first.compare(code);
            if (order > 0) break;
            if (order == 0) {
                m_at->second = std::move(snapshot);
                m_last = &m_at->first;
                ++m_at;
                ++m_placed;
                return;
            }
            m_spare.push_back(m_out.extract(m_at++));
            if (++m_passed > kPassedBeforeAppending && m_passed * 4 > m_placed) {
                startAppending();
                return append(code, std::move(snapshot));
            }
        }
        if (m_last && !(*m_last < code)) return putAnywhere(code, std::move(snapshot));
        m_last = &place(m_at, code, std::move(snapshot))->first;
        ++m_placed;
    }

private:
    static const size_t kPassedBeforeAppending = 4;

    // The cache lines of a map entry's node (in the usual layout the tree
    // links sit just before the entry; a wrong guess costs only a fetch).
    static void prefetchEntry(const MirrorSnapshots::value_type& entry) {
        const char* at = reinterpret_cast<const char*>(&entry);
        __builtin_prefetch(at - 32);
        __builtin_prefetch(at + 16);
    }

    // A node taken out before or left of the map before; empty when none is.
    MirrorSnapshots::node_type spareNode() {
        if (!m_spare.empty()) {
            MirrorSnapshots::node_type n = std::move(m_spare.back());
            m_spare.pop_back();
            return n;
        }
        if (m_pool.empty()) return MirrorSnapshots::node_type();
        MirrorSnapshots::node_type n = m_pool.extract(m_pool.begin());
        // The pool's next node, for the next new code: its links and key are
        // fetched while this row is done.
        if (!m_pool.empty()) prefetchEntry(*m_pool.begin());
        return n;
    }

    // Puts `code`, which the map does not hold, just before `hint`, in a
    // spare node where there is one.
    MirrorSnapshots::iterator place(MirrorSnapshots::const_iterator hint, const std::string& code,
                                    std::shared_ptr<FeedraAllData>&& snapshot) {
        MirrorSnapshots::node_type n = spareNode();
        if (n.empty()) return m_out.emplace_hint(hint, code, std::move(snapshot));
        n.key().assign(code);
        n.mapped() = std::move(snapshot);
        return m_out.insert(hint, std::move(n));
    }

    // A code that may be anywhere in the map, or in it already.
    void putAnywhere(const std::string& code, std::shared_ptr<FeedraAllData>&& snapshot) {
        const MirrorSnapshots::iterator at = m_out.lower_bound(code);
        if (at != m_out.end() && at->first == code)
            at->second = std::move(snapshot);
        else
            place(at, code, std::move(snapshot));
    }

    // The entries placed so far make the new result; the rest of the map
    // before becomes the pool.
    void startAppending() {
        MirrorSnapshots placed;
        for (MirrorSnapshots::iterator i = m_out.begin(); i != m_at;) placed.insert(placed.end(), m_out.extract(i++));
        m_pool.swap(m_out);
        m_out.swap(placed);
        m_appending = true;
    }

    // At the end, as rows in code order go: the hint makes that one
    // comparison, and a code that is there already keeps its entry, which
    // takes the new snapshot.
    void append(const std::string& code, std::shared_ptr<FeedraAllData>&& snapshot) {
        MirrorSnapshots::node_type n = spareNode();
        if (n.empty()) {
            if (!m_out.empty() && !(m_out.rbegin()->first < code)) return putAnywhere(code, std::move(snapshot));
            m_out.emplace_hint(m_out.end(), code, std::move(snapshot));
            return;
        }
        n.key().assign(code);
        n.mapped() = std::move(snapshot);
        const MirrorSnapshots::iterator at = m_out.insert(m_out.end(), std::move(n));
        if (!n.empty()) {
            at->second = std::move(n.mapped());
            m_spare.push_back(std::move(n));
        }
    }

    MirrorSnapshots& m_out;
    MirrorSnapshots::iterator m_at;       // the first entry of the map before not yet reached
    const std::string* m_last = nullptr;  // the greatest code placed so far
    size_t m_placed = 0, m_passed = 0;
    std::vector<MirrorSnapshots::node_type> m_spare;
    bool m_appending = false;
    MirrorSnapshots m_pool;  // when appending: the rest of the map before
};

// Stores `snapshot` in `slot` (the code's entry of the store) and in `out`:
// one new reference for the two owners.
void putSnapshot(std::shared_ptr<FeedraAllData>& slot, ResultMerge& out, const std::string& code,
                 std::shared_ptr<FeedraAllData>&& snapshot) {
    slot = snapshot;
    out.put(code, std::move(snapshot));
}

}  // namespace

void MirrorRowIndex::bind(const MirrorCodeById& dictionary, const MirrorLatestByCode& latest) {
    if (m_dictionary == &dictionary && m_latest == &latest) return;
    m_entries.clear();
    m_used = m_mask = 0;
    m_shift = 32;
    m_dictionary = &dictionary;
    m_latest = &latest;
}

MirrorRowIndex::Entry& MirrorRowIndex::add(int32 id) {
    if (Entry* e = find(id)) return *e;
    if ((m_used + 1) * 2 > m_entries.size()) grow();  // at most half full
    for (size_t at = slotOf(id);; at = (at + 1) & m_mask) {
        Entry& e = m_entries[at];
        if (!e.used) {
            e.used = true;
            e.id = id;
            ++m_used;
            return e;
        }
    }
}

void MirrorRowIndex::grow() {
    const size_t capacity = m_entries.empty() ? 1024 : m_entries.size() * 2;
    std::vector<Entry> old(capacity);
    old.swap(m_entries);
    m_mask = capacity - 1;
    m_shift = 32;
    for (size_t c = capacity; c > 1; c >>= 1) --m_shift;
    for (const Entry& e : old) {
        if (!e.used) continue;
        size_t at = slotOf(e.id);
        while (m_entries[at].used) at = (at + 1) & m_mask;
        m_entries[at] = e;
    }
}

namespace {

// The decoders, with or without a row index.
MirrorDecodeStatus fullImage(const std::string& market, const bson::BSONObj& document, MirrorCodeById& dictionary,
                             MirrorLatestByCode& latest, const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                             MirrorRowIndex* index, std::string* why) {
    ResultMerge merged(out);
    if (index) index->bind(dictionary, latest);
    std::string reason;
    int32 scratch[kBlockRows * kValuesPerRow];

    // The dictionary part, checked whole before the dictionary changes.
    bson::BSONObj f;
    size_t n = 0;
    Column ids;
    if (!readObject(document, "F", f, reason) || !readSize(f, 1, n, reason) ||
        !readColumn(f, "I", n, 1, true, ids, reason))
        return malformed(why, reason);
    if (isIntegerCodeMarket(market)) {
        Column numbers;
        if (!readColumn(f, "S", n, 1, true, numbers, reason)) return malformed(why, reason);
        Column* const columns[] = {&ids, &numbers};
        assignBlocks(columns, 2, scratch);
        char text[16];
        for (size_t start = 0; start < n; start += kBlockRows) {
            const size_t block = std::min(kBlockRows, n - start);
            fillBlocks(columns, 2, block);
            for (size_t i = 0; i < block; ++i) {
                const int32 id = ids.at(i), number = numbers.at(i);
                if (codeNumberKnown(index, id, number)) continue;
                const char* p = formatCodeInto(number, text + sizeof text);
                setCode(dictionary, index, id, p, size_t(text + sizeof text - p), &number);
            }
        }
    } else {
        const bson::BSONElement s = f.getField("S");
        if (s.type() != bson::Array) return malformed(why, "\"S\" missing or not an array");
        std::vector<bson::BSONElement> codes;
        codes.reserve(n);
        bson::BSONObjIterator it(s.embeddedObject());
        while (codes.size() < n && it.more()) {
            const bson::BSONElement e = it.next();
            if (e.type() != bson::String) return malformed(why, "\"S\" holds a code that is not a string");
            codes.push_back(e);
        }
        if (codes.size() < n) return malformed(why, "\"S\" holds fewer codes than SIZE");
        Column* const columns[] = {&ids};
        assignBlocks(columns, 1, scratch);
        for (size_t start = 0; start < n; start += kBlockRows) {
            const size_t block = std::min(kBlockRows, n - start);
            fillBlocks(columns, 1, block);
            for (size_t i = 0; i < block; ++i) {
                const bson::BSONElement& e = codes[start + i];
                setCode(dictionary, index, ids.at(i), e.valuestr(), size_t(e.valuestrsize() - 1), nullptr);
            }
        }
    }

    // The rows: every column checked before any row is built.
    bson::BSONObj c;
    size_t rows = 0;
    if (!readObject(document, "C", c, reason) || !readSize(c, 5, rows, reason)) return malformed(why, reason);
    Column colI, colG1, colG2, colP, col1, col2, col3, colA, col8, col9, col0, colE, colG, colD, colF, col7;
    if (!readColumn(c, "I", rows, 1, true, colI, reason) || !readColumn(c, "G1", rows, 1, true, colG1, reason) ||
        !readColumn(c, "G2", rows, 1, true, colG2, reason) || !readColumn(c, "p", rows, 1, false, colP, reason) ||
        !readColumn(c, "1", rows, 1, true, col1, reason) || !readColumn(c, "2", rows, 1, true, col2, reason) ||
        !readColumn(c, "3", rows, 1, true, col3, reason) || !readColumn(c, "a", rows, 1, true, colA, reason) ||
        !readColumn(c, "8", rows, 1, true, col8, reason) || !readColumn(c, "9", rows, 1, true, col9, reason) ||
        !readColumn(c, "0", rows, 1, true, col0, reason) || !readColumn(c, "e", rows, 5, true, colE, reason) ||
        !readColumn(c, "g", rows, 5, true, colG, reason) || !readColumn(c, "d", rows, 5, true, colD, reason) ||
        !readColumn(c, "f", rows, 5, true, colF, reason) || !readColumn(c, "7", rows, 1, false, col7, reason))
        return malformed(why, reason);
    Column* const columns[] = {&colI, &colG1, &colG2, &colP, &col1, &col2, &col3, &colA,
                               &col8, &col9,  &col0,  &colE, &colG, &colD, &colF, &col7};
    const size_t columnCount = sizeof columns / sizeof columns[0];
    assignBlocks(columns, columnCount, scratch);
    RowTarget targets[kBlockRows];
    float ticks[kBlockRows];

    const bool trace = isTraceMarket(market);
    for (size_t start = 0; start < rows; start += kBlockRows) {
        const size_t block = std::min(kBlockRows, rows - start);
        fillBlocks(columns, columnCount, block);
        lookUpRows(colI, block, dictionary, latest, index, 1, targets);
        blockTicks(market, targets, priceTick, colP, block, [](const RowTarget& t) { return t.code != nullptr; },
                   ticks);
        for (size_t i = 0; i < block; ++i) {
            if (targets[i].code == nullptr) continue;  // no snapshot under an unknown id
            const std::string& code = *targets[i].code;
            std::shared_ptr<FeedraAllData> s = makeSnapshot();
            s->time = rowTime(colG1.at(i), colG2.at(i));
            s->volume = col1.at(i);
            s->openInterest = col3.at(i);
            const float tick = ticks[i];
            s->amount = double(float(col2.at(i)) * tick * float(s->volume));
            s->lowPrice = ticksToPrice(colA.at(i), tick);
            s->openPrice = ticksToPrice(col8.at(i), tick) + s->lowPrice;
            s->highPrice = ticksToPrice(col9.at(i), tick) + s->lowPrice;
            s->lastPrice = ticksToPrice(col0.at(i), tick) + s->lowPrice;
            s->value7 = ticksToPrice(col7.at(i), tick);
            double bidAbove = s->lastPrice, askBelow = s->lastPrice;
            for (size_t k = 0; k < 5; ++k) {
                const int32 e = colE.at(i, k), g = colG.at(i, k), d = colD.at(i, k), f5 = colF.at(i, k);
                s->bidVolumes[k] = e;
                s->askVolumes[k] = g;
                s->bidPrices[k] = (d == 0 && e == 0) ? 0.0 : bidAbove - ticksToPrice(d, tick);
                s->askPrices[k] = (f5 == 0 && g == 0) ? 0.0 : ticksToPrice(f5, tick) + askBelow;
                bidAbove = s->bidPrices[k];
                askBelow = s->askPrices[k];
            }
            if (trace)
                JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getTrace(),
                          (boost::format("[wholefeedraclient]first whole feedra stockCode: %1%, lastClose: %2%, "
                                         "bidPrice: %3% , lastprice: %4%, askPrice: %5% dTick : %6%  time: %7%") %
                           code % s->lastClose % s->bidPrices[0] % s->lastPrice % s->askPrices[0] % tick % s->time)
                              .str());
            std::shared_ptr<FeedraAllData>* slot = targets[i].slot;
            if (slot == nullptr) {
                // The code's first snapshot: its entry of the store is made,
                // and the index learns it.
                MirrorLatestByCode::value_type& entry = *latest.emplace(code, std::shared_ptr<FeedraAllData>()).first;
                slot = &entry.second;
                if (index)
                    if (MirrorRowIndex::Entry* e = index->find(colI.at(i))) e->held = &entry;
            }
            putSnapshot(*slot, merged, code, std::move(s));
        }
    }
    return MirrorDecodeStatus::Ok;
}

MirrorDecodeStatus delta(const std::string& market, const bson::BSONObj& document, const MirrorCodeById& dictionary,
                         MirrorLatestByCode& latest, const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                         MirrorRowIndex* index, std::string* why) {
    ResultMerge merged(out);
    if (index) index->bind(dictionary, latest);
    std::string reason;
    bson::BSONObj c;
    size_t rows = 0;
    if (!readObject(document, "C", c, reason) || !readSize(c, 15, rows, reason)) return malformed(why, reason);
    Column colI, colG1, colG2, colP, col1, col3, col8, colE, col7;
    if (!readColumn(c, "I", rows, 1, true, colI, reason) || !readColumn(c, "G1", rows, 1, true, colG1, reason) ||
        !readColumn(c, "G2", rows, 1, true, colG2, reason) || !readColumn(c, "p", rows, 1, false, colP, reason) ||
        !readColumn(c, "1", rows, 1, true, col1, reason) || !readColumn(c, "3", rows, 1, true, col3, reason) ||
        !readColumn(c, "8", rows, 15, true, col8, reason) || !readColumn(c, "e", rows, 10, true, colE, reason) ||
        !readColumn(c, "7", rows, 1, false, col7, reason))
        return malformed(why, reason);
    int32 scratch[kBlockRows * kValuesPerRow];
    Column* const columns[] = {&colI, &colG1, &colG2, &colP, &col1, &col3, &col8, &colE, &col7};
    const size_t columnCount = sizeof columns / sizeof columns[0];
    assignBlocks(columns, columnCount, scratch);
    RowTarget targets[kBlockRows];
    float ticks[kBlockRows];

    const bool trace = isTraceMarket(market);
    for (size_t start = 0; start < rows; start += kBlockRows) {
        const size_t block = std::min(kBlockRows, rows - start);
        fillBlocks(columns, columnCount, block);
        // The snapshots the rows copy are fetched a few rows ahead.
        const size_t kAhead = 12, lines = (sizeof(FeedraAllData) + 63) / 64;
        lookUpRows(colI, block, dictionary, latest, index, 0, targets);
        blockTicks(market, targets, priceTick, colP, block, [](const RowTarget& t) { return t.slot != nullptr; },
                   ticks);
        for (size_t i = 0; i < block && i < kAhead; ++i) prefetchSnapshot(targets[i], lines);
        for (size_t i = 0; i < block; ++i) {
            if (i + kAhead < block) prefetchSnapshot(targets[i + kAhead], lines);
            if (targets[i].slot == nullptr) continue;  // an unknown id, or a code without a snapshot
            const std::string& code = *targets[i].code;
            std::shared_ptr<FeedraAllData>& held = *targets[i].slot;
            std::shared_ptr<FeedraAllData> s = makeSnapshot(*held);
            s->time = rowTime(colG1.at(i), colG2.at(i));
            const int64 oldVolume = s->volume;
            s->volume = addWrapping(s->volume, col1.at(i));
            s->openInterest = addWrapping(s->openInterest, col3.at(i));
            for (size_t k = 0; k < 5; ++k) {
                s->bidVolumes[k] = addWrapping(s->bidVolumes[k], colE.at(i, 2 * k));
                s->askVolumes[k] = addWrapping(s->askVolumes[k], colE.at(i, 2 * k + 1));
            }
            const float tick = ticks[i];
            if (oldVolume == 0)
                s->amount = double(float(col8.at(i, 0)) * tick * float(s->volume));
            else
                s->amount = ((s->amount / double(oldVolume)) / double(tick) + double(col8.at(i, 0))) *
                            double(s->volume) * double(tick);
            s->openPrice += ticksToPrice(col8.at(i, 1), tick);
            s->highPrice += ticksToPrice(col8.at(i, 2), tick);
            s->lowPrice -= ticksToPrice(col8.at(i, 3), tick);
            s->lastPrice += ticksToPrice(col8.at(i, 4), tick);
            s->value7 = ticksToPrice(col7.at(i), tick);
            for (size_t k = 0; k < 5; ++k) {
                const int32 b = col8.at(i, 5 + 2 * k), a = col8.at(i, 6 + 2 * k);
                if (b == 0 && s->bidVolumes[k] == 0)
                    s->bidPrices[k] = 0.0;
                else if (std::fabs(s->bidPrices[k]) <= 1e-5)
                    s->bidPrices[k] = s->lastPrice - ticksToPrice(b, tick);
                else
                    s->bidPrices[k] += ticksToPrice(b, tick);
                if (a == 0 && s->askVolumes[k] == 0)
                    s->askPrices[k] = 0.0;
                else
                    s->askPrices[k] =
                        ticksToPrice(a, tick) + (std::fabs(s->askPrices[k]) > 1e-5 ? s->askPrices[k] : s->lastPrice);
            }
            if (trace)
                JXSTD_LOG(g_JXStdLogger, log4cxx::Level::getTrace(),
                          (boost::format("[wholefeedra1] quote all data , price: %1%, bid:  %2%, ask: %3%, market: "
                                         "%4%, stockcode: %5% dTick: %6% time: %7%") %
                           s->lastPrice % s->bidPrices[0] % s->askPrices[0] % market % code % tick % s->time)
                              .str());
            putSnapshot(held, merged, code, std::move(s));
        }
    }
    return MirrorDecodeStatus::Ok;
}

MirrorDecodeStatus wholePush(const std::string& market, const bson::BSONObj& push, MirrorCodeById& dictionary,
                             MirrorLatestByCode& latest, const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                             MirrorRowIndex* index, std::string* why) {
    // `out` is not cleared here: the decoders reuse its nodes.
    MirrorPushBuffer buffer;
    bson::BSONObj document;
    const MirrorDecodeStatus opened = openMirrorPush(market, push, buffer.bytes(), document);
    if (opened != MirrorDecodeStatus::Ok) {
        out.clear();
        if (opened == MirrorDecodeStatus::Malformed && why) *why = "payload is not a compressed BSON document";
        return opened;
    }
    if (isMirrorFullImage(document))
        return fullImage(market, document, dictionary, latest, priceTick, out, index, why);
    return delta(market, document, dictionary, latest, priceTick, out, index, why);
}

}  // namespace

MirrorDecodeStatus decodeMirrorFullImage(const std::string& market, const bson::BSONObj& document,
                                         MirrorCodeById& dictionary, MirrorLatestByCode& latest,
                                         const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                                         std::string* why) {
    return fullImage(market, document, dictionary, latest, priceTick, out, nullptr, why);
}

MirrorDecodeStatus decodeMirrorFullImage(const std::string& market, const bson::BSONObj& document,
                                         MirrorCodeById& dictionary, MirrorLatestByCode& latest,
                                         const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                                         MirrorRowIndex& index, std::string* why) {
    return fullImage(market, document, dictionary, latest, priceTick, out, &index, why);
}

MirrorDecodeStatus decodeMirrorDelta(const std::string& market, const bson::BSONObj& document,
                                     const MirrorCodeById& dictionary, MirrorLatestByCode& latest,
                                     const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                                     std::string* why) {
    return delta(market, document, dictionary, latest, priceTick, out, nullptr, why);
}

MirrorDecodeStatus decodeMirrorDelta(const std::string& market, const bson::BSONObj& document,
                                     const MirrorCodeById& dictionary, MirrorLatestByCode& latest,
                                     const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                                     MirrorRowIndex& index, std::string* why) {
    return delta(market, document, dictionary, latest, priceTick, out, &index, why);
}

MirrorDecodeStatus decodeMirrorPush(const std::string& market, const bson::BSONObj& push,
                                    MirrorCodeById& dictionary, MirrorLatestByCode& latest,
                                    const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                                    std::string* why) {
    return wholePush(market, push, dictionary, latest, priceTick, out, nullptr, why);
}

MirrorDecodeStatus decodeMirrorPush(const std::string& market, const bson::BSONObj& push,
                                    MirrorCodeById& dictionary, MirrorLatestByCode& latest,
                                    const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                                    MirrorRowIndex& index, std::string* why) {
    return wholePush(market, push, dictionary, latest, priceTick, out, &index, why);
}

}  // namespace feedra
