#include "testing/mirrorencoder.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace feedra_testing {

namespace {

unsigned bitLength(uint32_t v) {
    unsigned n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

class BitWriter {
public:
    void put(uint64 value, unsigned width) {
        for (unsigned j = 0; j < width; ++j) {
            if (m_bits % 8 == 0) m_bytes.push_back(0);
            if ((value >> j) & 1u) m_bytes.back() = char(m_bytes.back() | (1 << (m_bits % 8)));
            ++m_bits;
        }
    }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    size_t m_bits = 0;
};

void putLE(std::string& out, size_t at, uint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = char((value >> (8 * i)) & 0xff);
}

void setCount(std::string& column, size_t offsetHigh, bool lowNibbleHigh, uint32_t n) {
    putLE(column, offsetHigh, (n >> 4) & 0xffff, 2);
    unsigned char b = static_cast<unsigned char>(column[8]);
    if (lowNibbleHigh)
        b = static_cast<unsigned char>((b & 0x0f) | ((n & 15) << 4));
    else
        b = static_cast<unsigned char>((b & 0xf0) | (n & 15));
    column[8] = char(b);
}

}  // namespace

std::string encodeMirrorColumn(const std::vector<int32>& values, const ColumnOptions& o) {
    // The running terms: what each value adds to the one before it.
    uint32_t running = o.trailingBase != 0 ? static_cast<uint32_t>(o.trailingBase) : static_cast<uint32_t>(o.base);
    std::vector<uint32_t> terms;
    terms.reserve(values.size());
    bool anyNegative = false;
    for (int32 v : values) {
        uint32_t t = static_cast<uint32_t>(v);
        if (o.cumulative) {
            const uint32_t next = t;
            t = next - running;
            running = next;
        }
        anyNegative = anyNegative || (t & 0x80000000u) != 0;
        terms.push_back(t);
    }
    const bool isSigned = o.sign == SignMode::Always || (o.sign == SignMode::Auto && anyNegative);
    std::vector<uint32_t> magnitudes;
    std::vector<bool> positive;
    for (uint32_t t : terms) {
        const bool negative = isSigned && (t & 0x80000000u) != 0;
        magnitudes.push_back(negative ? 0u - t : t);
        positive.push_back(!negative);
    }

    unsigned top = 0;
    for (uint32_t m : magnitudes) top = std::max(top, bitLength(m));
    unsigned small = 0;
    if (o.smallWidth) {
        small = *o.smallWidth;
    } else {
        size_t bestCost = SIZE_MAX;
        for (unsigned w = 0; w <= top; ++w) {
            size_t large = 0;
            for (uint32_t m : magnitudes) large += bitLength(m) > w;
            const size_t cost = large * top + (magnitudes.size() - large) * w;
            if (cost < bestCost) {
                bestCost = cost;
                small = w;
            }
        }
    }
    std::vector<bool> isLarge;
    size_t largeCount = 0;
    for (uint32_t m : magnitudes) {
        isLarge.push_back(bitLength(m) > small);
        largeCount += isLarge.back();
    }
    const unsigned large = o.largeWidth ? *o.largeWidth : (largeCount ? top : 0);

    BitWriter stream;
    for (size_t i = 0; i < magnitudes.size(); ++i) {
        if (isSigned)
            stream.put((isLarge[i] ? 1u : 0u) | (positive[i] ? 2u : 0u), 2);
        else
            stream.put(isLarge[i] ? 1u : 0u, 1);
    }
    for (size_t i = 0; i < magnitudes.size(); ++i)
        if (isLarge[i]) stream.put(magnitudes[i], large);
    for (size_t i = 0; i < magnitudes.size(); ++i)
        if (!isLarge[i]) stream.put(magnitudes[i], small);

    std::string column(12, '\0');
    putLE(column, 0, static_cast<uint32_t>(o.base), 4);
    setCount(column, 4, true, static_cast<uint32_t>(values.size()));
    setCount(column, 6, false, static_cast<uint32_t>(largeCount));
    column[9] = char(large);
    column[10] = char(small);
    column[11] = char((isSigned ? 1 : 0) | (o.cumulative ? 2 : 0));
    column += stream.bytes();
    if (!o.omitTrailingBase) {
        const size_t at = column.size();
        column.resize(at + 8);
        putLE(column, at, static_cast<uint64>(o.trailingBase), 8);
    }

    if (o.rawCount) setCount(column, 4, true, *o.rawCount);
    if (o.rawLargeCount) setCount(column, 6, false, *o.rawLargeCount);
    if (o.rawLargeWidth) column[9] = char(*o.rawLargeWidth);
    if (o.rawSmallWidth) column[10] = char(*o.rawSmallWidth);
    if (o.rawFlags) column[11] = char(*o.rawFlags);
    if (o.truncateTo && *o.truncateTo < column.size()) column.resize(*o.truncateTo);
    return column;
}

void appendColumn(bson::BSONObjBuilder& builder, const std::string& name, const std::string& column) {
    builder.appendBinData(name, static_cast<int>(column.size()), bson::BinDataGeneral, column.data());
}

std::string compressMirrorBytes(const std::string& bytes, MirrorCompression type) {
    if (type == MirrorCompression::Zlib) {
        uLongf size = compressBound(bytes.size());
        std::string out(size, '\0');
        if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                      bytes.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
            return std::string();
        out.resize(size);
        return out;
    }
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&strm, &options) != LZMA_OK) return std::string();
    std::string out(bytes.size() + bytes.size() / 2 + 1024, '\0');
    strm.next_in = reinterpret_cast<const uint8_t*>(bytes.data());
    strm.avail_in = bytes.size();
    strm.next_out = reinterpret_cast<uint8_t*>(&out[0]);
    strm.avail_out = out.size();
    lzma_ret ret = lzma_code(&strm, LZMA_FINISH);
    const size_t produced = out.size() - strm.avail_out;
    lzma_end(&strm);
    if (ret != LZMA_STREAM_END) return std::string();
    out.resize(produced);
    return out;
}

bson::BSONObj makeRawMirrorPush(const std::string& payload, int32 type) {
    bson::BSONObjBuilder b;
    b.appendBinData("B", static_cast<int>(payload.size()), bson::BinDataGeneral, payload.data());
    b.append("T", type);
    return b.obj();
}

bson::BSONObj makeMirrorPush(const bson::BSONObj& document, MirrorCompression type) {
    const std::string bytes(document.objdata(), static_cast<size_t>(document.objsize()));
    return makeRawMirrorPush(compressMirrorBytes(bytes, type), static_cast<int32>(type));
}

}  // namespace feedra_testing
