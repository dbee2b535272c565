#include "feedra/mirrordecode.h"

#include <cstring>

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

// Reads fields of a little-endian bit stream of `bytes` bytes. Every read is
// inside the stream: a word load is used where 8 bytes are left, the bytes one
// by one near the end (missing bytes would read as 0, but the callers check
// the stream's size before reading).
class BitStream {
public:
    BitStream(const unsigned char* data, size_t bytes) : m_data(data), m_bytes(bytes) {}

    // The n (<= 32) bits at stream bit p, bit j of the result being bit p + j.
    uint32_t read(size_t p, unsigned n) const {
        if (n == 0) return 0;
        const size_t byte = p >> 3;
        const unsigned shift = unsigned(p & 7);
        uint64 word;
        if (byte + 8 <= m_bytes) {
            word = loadWord(m_data + byte);
        } else {
            word = 0;
            for (size_t i = m_bytes; i > byte; --i) word = (word << 8) | m_data[i - 1];
        }
        // shift + n <= 7 + 32 bits always fit the word.
        return uint32_t((word >> shift) & ((uint64(1) << n) - 1));
    }

private:
    static uint64 loadWord(const unsigned char* p) {
        uint64 v;
        std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        v = __builtin_bswap64(v);
#endif
        return v;
    }

    const unsigned char* m_data;
    size_t m_bytes;
};

// Number of large flags among the `count` values of the flag area.
size_t countLargeFlags(const BitStream& stream, size_t count, unsigned flagBits) {
    size_t large = 0;
    size_t i = 0;
    if (flagBits == 1) {
        for (; i + 32 <= count; i += 32) large += size_t(__builtin_popcount(stream.read(i, 32)));
        for (; i < count; ++i) large += stream.read(i, 1);
    } else {
        // Large flags sit on the even bits of each pair.
        for (; i + 16 <= count; i += 16)
            large += size_t(__builtin_popcount(stream.read(2 * i, 32) & 0x55555555u));
        for (; i < count; ++i) large += stream.read(2 * i, 1);
    }
    return large;
}

// Decodes the three areas into out[0 .. h.count); every bound was checked.
void unpackColumnValues(const BitStream& stream, const MirrorColumnHeader& h, int32* out) {
    const unsigned flagBits = h.isSigned ? 2 : 1;
    size_t flagCursor = 0;
    size_t largeCursor = h.count * flagBits;
    size_t smallCursor = largeCursor + h.largeCount * h.largeWidth;
    uint32_t running = static_cast<uint32_t>(h.effectiveBase());
    for (size_t i = 0; i < h.count; ++i) {
        const uint32_t flags = stream.read(flagCursor, flagBits);
        flagCursor += flagBits;
        uint32_t magnitude;
        if (flags & 1u) {
            magnitude = stream.read(largeCursor, h.largeWidth);
            largeCursor += h.largeWidth;
        } else {
            magnitude = stream.read(smallCursor, h.smallWidth);
            smallCursor += h.smallWidth;
        }
        // With one flag bit every value is positive; with two, bit 1 set means positive.
        const bool positive = flagBits == 1 || (flags & 2u) != 0;
        const uint32_t term = positive ? magnitude : 0u - magnitude;
        uint32_t value;
        if (h.cumulative) {
            running += term;
            value = running;
        } else {
            value = term;
        }
        out[i] = static_cast<int32>(value);
    }
}

}  // namespace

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

MirrorColumnStatus decodeMirrorColumn(const unsigned char* column, size_t length, int32* out,
                                      size_t capacity, size_t& count) {
    count = 0;
    MirrorColumnHeader h;
    if (!readMirrorColumnHeader(column, length, h)) return MirrorColumnStatus::TooShort;
    if (h.count == 0) return MirrorColumnStatus::Ok;
    if (h.count > capacity) return MirrorColumnStatus::CountTooLarge;
    if (h.largeWidth > kMaxMirrorColumnWidth || h.smallWidth > kMaxMirrorColumnWidth)
        return MirrorColumnStatus::WidthTooLarge;

    const size_t streamBytes = length - kMirrorColumnHeaderSize;
    // Bit counts stay far below 2^40 (count < 2^20, widths <= 32, two flag
    // bits), so these sums cannot overflow; the stream is compared in bytes.
    const unsigned flagBits = h.isSigned ? 2 : 1;
    const size_t flagAreaBits = h.count * flagBits;
    if ((flagAreaBits + 7) / 8 > streamBytes) return MirrorColumnStatus::Truncated;
    const BitStream stream(column + kMirrorColumnHeaderSize, streamBytes);
    if (countLargeFlags(stream, h.count, flagBits) != h.largeCount)
        return MirrorColumnStatus::LargeCountMismatch;
    if (h.largeCount > 0 && h.largeWidth == 0) return MirrorColumnStatus::LargeWidthZero;
    const size_t totalBits =
        flagAreaBits + h.largeCount * h.largeWidth + (h.count - h.largeCount) * h.smallWidth;
    if ((totalBits + 7) / 8 > streamBytes) return MirrorColumnStatus::Truncated;

    unpackColumnValues(stream, h, out);
    count = h.count;
    return MirrorColumnStatus::Ok;
}

MirrorColumnStatus decodeMirrorColumn(const unsigned char* column, size_t length, size_t expected,
                                      std::vector<int32>& values) {
    values.assign(expected, 0);
    size_t count = 0;
    const MirrorColumnStatus status = decodeMirrorColumn(column, length, values.data(), expected, count);
    return status;
}

}  // namespace feedra
