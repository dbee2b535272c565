#pragma once
// Decompression of byte ranges.
//
// Formats:
//   zlib          RFC 1950 stream (deflate with the zlib header and Adler-32)
//   LZMA          an .xz stream or a legacy .lzma ("LZMA alone") stream; the
//                 format is recognised from the first bytes
//   gzip          RFC 1952 member
//   raw deflate   RFC 1951 data without header or trailer
// Bytes after the end of the (first) compressed stream are ignored.
//
// Every call replaces `out` by the decompressed bytes and returns true, or
// returns false with `out` empty when the input is corrupt, truncated or empty,
// when the output would exceed the decompression limit, or when memory runs
// out. No call throws. The output never grows past the limit: a stream that
// would produce more fails as soon as it produces the first byte beyond it.
// A call holds at most the limit plus 4 MiB of output buffers (a stream
// whose length is not known ahead is measured in a window of at most 4 MiB
// before its output is made at its exact size, so that no buffer is ever
// copied into a bigger one).
//
// `expectedSize`: when positive, the exact number of bytes the stream must
// produce (anything else fails; it must not exceed the limit); zero or
// negative when unknown. The library's own calls pass -1 (zlib) and 0 (LZMA).
//
// Thread safety: calls may run on any threads at once; the limit is an atomic
// setting read once at the start of each call.

#include <vector>

#include "utils/types.h"

namespace utils {

// Modes of decompressData.
enum DecompressMode {
    kDecompressZlib = 1,
    kDecompressLzma = 2,
    kDecompressGzip = 3,
    kDecompressRawDeflate = 4,
};

// The default output limit: 256 MiB.
constexpr uint64 kDefaultDecompressLimit = 256ULL << 20;

// Sets the output limit of every later decompression (0 restores the default).
void setDecompressLimit(uint64 bytes);
uint64 decompressLimit();

// A zlib stream.
bool zlibDecompress(const void* data, uint64 size, std::vector<unsigned char>& out,
                    int64 expectedSize);

// An .xz or legacy .lzma stream.
bool LzmaDecomp(const void* data, uint64 size, std::vector<unsigned char>& out,
                int64 expectedSize);

// The format given by `mode` (DecompressMode); an unknown mode returns false.
bool decompressData(const void* data, uint64 size, std::vector<unsigned char>& out,
                    int64 expectedSize, int mode);

}  // namespace utils
