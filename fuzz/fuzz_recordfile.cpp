// Record file readers on arbitrary bytes: the first byte picks the reader,
// the rest is the file. Must never crash, read out of bounds or hang, and
// must make no more records than whole records fit in the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "feedra/bardata.h"
#include "feedra/snapshot.h"

using namespace feedra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;  // fmemopen refuses an empty buffer
    static const std::shared_ptr<FeedraBase> readers[] = {
        std::make_shared<KLineData>(),   std::make_shared<FeedraAllData>(),
        std::make_shared<FeedraDepthData>(), std::make_shared<BuySellData>(),
        std::make_shared<FinancialData>(), std::make_shared<DividData>()};
    const size_t smallest[] = {56, 144, 224, 24, 48, 96};
    const int which = data[0] % 6;
    std::vector<unsigned char> bytes(data + 1, data + size);
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!f) return 0;
    std::vector<std::shared_ptr<FeedraBase>> out;
    readers[which]->readFromFile(f, out, 1000.0);
    fclose(f);
    if (out.size() > (size - 1) / smallest[which]) std::abort();
    for (const auto& r : out) {
        if (!r) std::abort();
    }
    return 0;
}
