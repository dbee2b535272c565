#pragma once
// The sending side of the quote mirror, for tests, benchmarks and the
// loopback mirror server: the column encoder and the push envelope.
//
// The encoder is the exact inverse of the client's column decoder: it works
// out the running terms of a cumulative column, chooses the flag mode and the
// two widths that give the shortest stream, and appends the trailing base.
// Raw overrides replace header fields after encoding, to build the malformed
// columns that the decoder must refuse.

#include <optional>
#include <string>
#include <vector>

#include "utils/bson.h"
#include "utils/types.h"

namespace feedra_testing {

enum class SignMode {
    Auto,    // two flag bits only when some term is negative
    Always,  // always two flag bits
    Never,   // one flag bit: negative terms travel as their unsigned 32-bit form
};

struct ColumnOptions {
    SignMode sign = SignMode::Auto;
    bool cumulative = false;
    int32 base = 0;
    int64 trailingBase = 0;  // when not 0, its low 32 bits are the running start
    // Forces the small width (values wider than it go to the large area) and
    // the large width (it must hold every large value unless the column is
    // meant to be wrong: fields are cut to their width).
    std::optional<unsigned> smallWidth;
    std::optional<unsigned> largeWidth;

    // Raw overrides, applied to the finished bytes.
    std::optional<uint32_t> rawCount;       // countHigh/countLow
    std::optional<uint32_t> rawLargeCount;  // largeHigh/largeLow
    std::optional<unsigned> rawLargeWidth;  // byte 9 only (the stream keeps its layout)
    std::optional<unsigned> rawSmallWidth;  // byte 10 only
    std::optional<unsigned> rawFlags;       // byte 11
    std::optional<size_t> truncateTo;       // cut the column to this many bytes
    bool omitTrailingBase = false;          // do not append the 8 trailing bytes
};

// One column holding `values`.
std::string encodeMirrorColumn(const std::vector<int32>& values, const ColumnOptions& options = {});

// Appends `column` as binary data (subtype 0) under `name`.
void appendColumn(bson::BSONObjBuilder& builder, const std::string& name, const std::string& column);

// Compression of a mirror document for the push envelope.
enum class MirrorCompression { Zlib = 1, Lzma = 2 };

// zlib stream (compress2) or LZMA "alone" (.lzma) stream of `bytes`.
std::string compressMirrorBytes(const std::string& bytes, MirrorCompression type);

// The push document {"B": <compressed document>, "T": type}.
bson::BSONObj makeMirrorPush(const bson::BSONObj& document, MirrorCompression type = MirrorCompression::Zlib);
// The same with raw payload bytes and any "T" (for malformed pushes).
bson::BSONObj makeRawMirrorPush(const std::string& payload, int32 type);

}  // namespace feedra_testing
