// Column decoder on arbitrary bytes. Input: two bytes of capacity (in units
// of 16 values), then the column. A decoded column must survive a round trip
// through the test encoder and decode to the same values on the scalar path;
// a refused one must leave the buffer untouched.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "feedra/mirrordecode.h"
#include "testing/mirrorencoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t capacity = (size_t(data[0]) | (size_t(data[1]) << 8)) % 4096 * 16;
    std::vector<int32> out(capacity, 0x5a5a5a5a);
    size_t count = 0;
    const feedra::MirrorColumnStatus status = feedra::decodeMirrorColumn(data + 2, size - 2, out.data(), capacity, count);
    if (status != feedra::MirrorColumnStatus::Ok) {
        for (int32 v : out)
            if (v != 0x5a5a5a5a) std::abort();
        return 0;
    }
    if (count > capacity) std::abort();
    out.resize(count);
    if (feedra::mirrorColumnVectorPath()) {
        std::vector<int32> scalar(capacity, 0x5a5a5a5a);
        size_t scalarCount = 0;
        feedra::setMirrorColumnVectorPath(false);
        const feedra::MirrorColumnStatus again =
            feedra::decodeMirrorColumn(data + 2, size - 2, scalar.data(), capacity, scalarCount);
        feedra::setMirrorColumnVectorPath(true);
        scalar.resize(scalarCount);
        if (again != status || scalar != out) std::abort();
    }
    feedra_testing::ColumnOptions o;
    o.cumulative = size % 2 == 0;
    const std::string again = feedra_testing::encodeMirrorColumn(out, o);
    std::vector<int32> back;
    if (feedra::decodeMirrorColumn(reinterpret_cast<const unsigned char*>(again.data()), again.size(), count, back) !=
            feedra::MirrorColumnStatus::Ok ||
        back != out)
        std::abort();
    return 0;
}
