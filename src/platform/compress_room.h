#pragma once
// Decompression into a reusable output area, for callers that decode one
// stream after another on the same thread (the mirror pushes).

#include <vector>

#include "utils/types.h"

namespace utils {

// Decompresses a zlib stream into the start of `room` and sets `produced` to
// its length. `room` is used as an output area kept from call to call: it is
// grown to the planned window when smaller (at most 4 MiB) and otherwise
// keeps its size, so a kept area is neither cleared nor copied again; only
// room[0 .. produced) holds the output, bytes beyond it are left over from
// earlier calls. A stream that does not fit the area is decoded as
// zlibDecompress(data, size, room, -1) does, which leaves `room` exactly the
// output. Same limit and failures as zlibDecompress; on failure `produced`
// is 0. Never throws.
bool zlibDecompressIntoRoom(const void* data, uint64 size, std::vector<unsigned char>& room, uint64& produced);

}  // namespace utils
