// Bar conversion on arbitrary series, sections, periods and marks, in both
// series forms and all three shared record kinds. A conversion must end,
// report 0, 1 or 2, and never make more records than it was given.
//
// Input: mark, flags (form, record kind), period selector (2 bytes), market,
// section count, the sections (open and close minute of the day, 2 bytes
// each), break dates (count, then day offsets), then the records, 4 bytes
// each: minutes since the previous record (12 bits, the top bit steps back)
// and a price byte.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "feedra/cycleconvertor.h"
#include "utils/timeutil.h"

using namespace feedra;

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    unsigned word() { return byte() | (unsigned(byte()) << 8); }
};

class Sections : public IQuoteSub {
public:
    std::vector<std::pair<int64, int64>> s;
    std::vector<std::pair<int64, int64>> getTradingSections(const std::string&, const std::string&) override {
        return s;
    }
};

const char* const kMarkets[] = {"SH", "SHFE", "WP", "CME", "SZ", "DCE", "WP.X", "BJ"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r{data, size};
    const int32 mark = int32(r.byte() % 10) - 1;
    const uint8_t flags = r.byte();
    const unsigned selector = r.word();
    int64 period;
    switch (selector % 4) {
        case 0: period = int64(selector / 4 % 1500 + 1) * 60000; break;   // minutes
        case 1: period = int64(selector / 4 % 12 + 1) * 86400000; break;  // days
        case 2: period = int64(selector / 4) * 1000 - 60000; break;       // anything
        default: period = 86400000; break;
    }
    const std::string market = kMarkets[r.byte() % 8];

    const int64 day = utils::timeToMilliseconds(20240102, 0);
    auto sub = std::make_shared<Sections>();
    for (unsigned k = r.byte() % 6; k > 0; --k) {
        const int64 open = r.word() % 1440, close = r.word() % 1440;
        sub->s.emplace_back(day + open * 60000, day + close * 60000);
    }
    CycleConvertor::BreakMap breaks;
    for (unsigned k = r.byte() % 4; k > 0; --k)
        breaks[std::to_string(k)].push_back(utils::millisecondsToDate(day + int64(r.word() % 2000) * 86400000));

    std::vector<KLineData> bars;
    int64 t = day;
    while (r.n >= 4 && bars.size() < 400) {
        const unsigned step = r.word();
        const double price = r.byte() / 8.0;
        r.byte();
        t += (step & 0x8000 ? -1 : 1) * int64(step & 0xfff) * 60000;
        KLineData b;
        b.time = t;
        b.openPrice = b.closePrice = price;
        b.highPrice = price + 1;
        b.lowPrice = price - 1;
        b.volume = step;
        bars.push_back(b);
    }

    CycleConvertor conv;
    if (flags & 1) conv.initMap();
    if (flags & 2) conv.setQuoteSub(sub);
    auto request = std::make_shared<TSMRequest>();
    request->meta.type = 4001 + (flags >> 2) % 3;
    const int64 source = flags & 0x20 ? period : 60000;
    const CycleMark m = static_cast<CycleMark>(mark);
    int result;
    size_t outSize;
    if (flags & 0x40) {
        std::vector<std::shared_ptr<FeedraBase>> in, out;
        for (size_t i = 0; i < bars.size(); ++i) {
            const int kind = (request->meta.type + int(i % 3 == 0 ? bars[i].volume % 3 : 0)) % 3;
            if (kind == 1) {
                auto bs = std::make_shared<BuySellData>();
                bs->time = bars[i].time;
                bs->value0 = bars[i].volume;
                in.push_back(bs);
            } else if (kind == 2) {
                auto pv = std::make_shared<PriceVolumeData>();
                pv->time = bars[i].time;
                for (int k = 0; k < int(bars[i].volume % 5); ++k) {
                    pv->prices.push_back(bars[i].openPrice + k * 0.01);
                    pv->values1.push_back(k);
                    if (k % 4 != 3) pv->values2.push_back(k);
                }
                in.push_back(pv);
            } else {
                in.push_back(std::make_shared<KLineData>(bars[i]));
            }
        }
        result = conv.convert(in, out, market, "c", source, period, m, request, breaks);
        outSize = out.size();
    } else {
        std::vector<KLineData> out;
        result = conv.convert(bars, out, market, "c", source, period, m, request, breaks);
        outSize = out.size();
    }
    if (result < 0 || result > 2) std::abort();
    if (outSize > bars.size()) std::abort();
    return 0;
}
