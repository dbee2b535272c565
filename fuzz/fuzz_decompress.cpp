// Decompression of arbitrary bytes: the first byte picks the mode, the rest is
// the compressed input. Must never crash, read out of bounds or exceed the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "utils/compress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool init = (utils::setDecompressLimit(1 << 20), true);
    (void)init;
    if (size < 1) return 0;
    const int mode = data[0] % 6;  // includes unknown modes 0 and 5
    std::vector<unsigned char> out;
    bool ok = utils::decompressData(data + 1, size - 1, out, -1, mode);
    if (ok && out.size() > utils::decompressLimit()) std::abort();
    if (!ok && !out.empty()) std::abort();
    return 0;
}
