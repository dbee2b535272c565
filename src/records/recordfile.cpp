// Binary record files: conversions between records and file records, the
// record constructors from file records, and the writers and readers.
#include "feedra/recordfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "feedra/bardata.h"
#include "feedra/snapshot.h"
#include "serieswrite.h"

namespace feedra {

namespace {

const int32 kInvalidPrice = std::numeric_limits<int32>::min();
const int64 kInvalidAmount = std::numeric_limits<int64>::min();
// Bytes read per fread: few system calls, and a buffer bounded whatever
// the file.
const size_t kReadChunkBytes = 1 << 20;
// Bytes packed per fwrite: few system calls, and the chunk stays in cache.
const size_t kWriteChunkBytes = 1 << 21;

// The low 32 bits of v, as a two's-complement int32.
inline int32 low32(int64 v) { return static_cast<int32>(static_cast<std::uint32_t>(static_cast<uint64>(v))); }

// scaledPrice, inline for the writers (an exported function is called
// through the symbol table from within the library too). price x factor
// rounded half away from zero is floor(x + 0.5) above 0, else ceil(x - 0.5):
// each is the truncation of its argument, whose range then decides. A NaN
// fails every comparison.
inline int32 scaled(double price, double factor) {
    double x = price * factor;
    if (x > 0) {
        double t = x + 0.5;
        return t < 2147483648.0 ? static_cast<int32>(t) : kInvalidPrice;
    }
    double t = x - 0.5;
    return t > -2147483649.0 ? static_cast<int32>(t) : kInvalidPrice;
}

inline int32 secondsOf(int64 ms) { return low32(ms / 1000); }

// Whether a time in ms fits a file's 32-bit seconds field; from 2038 on it
// would wrap to a time in 1901.
inline bool fitsSeconds(int64 ms) {
    int64 s = ms / 1000;
    return s >= std::numeric_limits<int32>::min() && s <= std::numeric_limits<int32>::max();
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A stored scaled price read back: the out-of-range marker is no price.
inline double priceOf(int32 stored, double factor) {
    return stored == kInvalidPrice ? kNaN : stored / factor;
}

// A stored amount read back: the out-of-range marker is no amount.
inline double amountOf(int64 stored) {
    return stored == kInvalidAmount ? kNaN : static_cast<double>(stored);
}

inline int64 storedAmount(double a) {
    // [-2^63, 2^63): every double in it converts exactly after truncation.
    if (a >= -9223372036854775808.0 && a < 9223372036854775808.0) return static_cast<int64>(a);
    return kInvalidAmount;
}

// Rounded to nearest float as IEEE conversion does, defined for every
// double: values beyond the float range round to the largest float or to an
// infinity (a value within half a float step above the largest rounds down).
inline float toFloat(double d) {
    const double kMax = std::numeric_limits<float>::max();
    const double kOverflow = kMax + 10141204801825835211973625643008.0;  // + 2^103
    if (d > kMax) return d < kOverflow ? std::numeric_limits<float>::max()
                                       : std::numeric_limits<float>::infinity();
    if (d < -kMax) return d > -kOverflow ? -std::numeric_limits<float>::max()
                                         : -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

// Truncated toward zero into int32; a NaN or a value outside the range gives
// -2147483648, as a scaled price does.
inline int32 int32Of(double d) {
    if (d > -2147483649.0 && d < 2147483648.0) return static_cast<int32>(d);
    return kInvalidPrice;
}

// The size of the stream's file in bytes, or -1 when it cannot be told or
// is 2 GiB or more (outside the format). Moves the stream's position.
int64 fileSize(FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    off_t size = ftello(file);
    if (size < 0 || size > static_cast<off_t>(std::numeric_limits<int32>::max())) return -1;
    return static_cast<int64>(size);
}

// Makes room for `count` more records. The count comes from the file's size,
// which a sparse file can make large without holding data, so the room made
// ahead is capped; further records grow the vector as they are read.
void reserveFor(std::vector<std::shared_ptr<FeedraBase>>& out, int64 count) {
    const int64 kMaxAhead = 1 << 20;
    out.reserve(out.size() + static_cast<size_t>(std::min(count, kMaxAhead)));
}

// Reads up to `count` records of type P from the stream's position in
// bounded chunks, calling `make` for each whole record, until a short read.
template <typename P, typename Make>
void readRecords(FILE* file, int64 count, Make make) {
    const int64 chunk = static_cast<int64>(kReadChunkBytes / sizeof(P));
    std::unique_ptr<P[]> buffer(new P[static_cast<size_t>(std::min(count, chunk))]);
    while (count > 0) {
        size_t want = static_cast<size_t>(std::min(count, chunk));
        size_t got = fread(buffer.get(), sizeof(P), want, file);
        for (size_t i = 0; i < got; ++i) make(buffer[i]);
        if (got < want) return;
        count -= static_cast<int64>(got);
    }
}

// The record of a set's element or of the store's reference to one.
inline FeedraBase* recordIn(const std::shared_ptr<FeedraBase>& element) { return element.get(); }
inline FeedraBase* recordIn(const std::shared_ptr<FeedraBase>* element) { return element->get(); }

// The record of `element` when it is an R, else null.
template <typename R, typename E>
inline const R* recordOf(const E& element) {
    return recordAs<R>(recordIn(element));
}

// Writes one file record per R of the set `records` whose time fits the
// form (`fits`), converted by `convert`, in set order; returns the number of records the stream accepted whole. A
// short write ends the writing: a record after a gap would land out of place.
template <typename R, typename P, typename Records, typename Fits, typename Convert>
int writeRecords(FILE* file, const Records& records, Fits fits, Convert convert) {
    const size_t chunk = std::min(records.size(), kWriteChunkBytes / sizeof(P));
    if (chunk == 0) return 0;
    std::unique_ptr<P[]> buffer(new P[chunk]);
    size_t used = 0;
    int64 written = 0;
    for (const auto& element : records) {
        const R* r = recordOf<R>(element);
        if (!r || !fits(*r)) continue;
        convert(*r, buffer[used]);
        if (++used == chunk) {
            size_t put = fwrite(buffer.get(), sizeof(P), used, file);
            written += static_cast<int64>(put);
            if (put < used) return static_cast<int>(std::min<int64>(written, std::numeric_limits<int>::max()));
            used = 0;
        }
    }
    if (used) written += static_cast<int64>(fwrite(buffer.get(), sizeof(P), used, file));
    return static_cast<int>(std::min<int64>(written, std::numeric_limits<int>::max()));
}

// Whether the next byte written to the stream lands at offset 0 of its file.
// A stream opened for appending writes at the end whatever its position says;
// a stream that cannot tell its position is taken to be fresh.
bool writesAtStart(FILE* file) {
    off_t position = ftello(file);
    if (position < 0) return true;
    if (position > 0) return false;
    int flags = fcntl(fileno(file), F_GETFL);
    if (flags == -1 || !(flags & O_APPEND)) return true;
    struct stat st;
    if (fflush(file) != 0 || fstat(fileno(file), &st) != 0) return false;
    return st.st_size == 0;
}

// Writes the bar file's magic when the stream is at the file's start: bars
// appended to a series follow its records. False when the write failed.
bool putBarMagic(FILE* file) {
    if (!writesAtStart(file)) return true;
    const int64 magic = kBarFileMagic;
    return fwrite(&magic, sizeof magic, 1, file) == 1;
}

template <typename T>
inline void put(unsigned char* buffer, size_t offset, const T& v) {
    std::memcpy(buffer + offset, &v, sizeof v);
}

template <typename T>
inline T get(const unsigned char* buffer, size_t offset) {
    T v;
    std::memcpy(&v, buffer + offset, sizeof v);
    return v;
}

// Bytes 0 to 51, shared by both bar versions.
template <typename P>
void fillBarHead(const KLineData& bar, P& out, double factor) {
    out.time = secondsOf(bar.time);
    out.openPrice = scaled(bar.openPrice, factor);
    out.highPrice = scaled(bar.highPrice, factor);
    out.lowPrice = scaled(bar.lowPrice, factor);
    out.closePrice = scaled(bar.closePrice, factor);
    out.valueD = scaled(bar.valueD, factor);
    out.volume = low32(bar.volume);
    out.amount = storedAmount(bar.amount);
    out.openInterest = low32(bar.openInterest);
    out.adjustFactor = toFloat(bar.adjustFactor);
    out.cumulativeAdjustFactor = toFloat(bar.cumulativeAdjustFactor);
}

// The whole version-2 record of a bar.
void packBarV2(const KLineData& bar, PersistKLineDataV2& out, double factor) {
    out = PersistKLineDataV2();
    fillBarHead(bar, out, factor);
    out.lastClose = scaled(bar.lastClose, factor);
    out.valueC = bar.valueC;
}

template <typename P>
void readBarHead(KLineData& bar, const P& in, double factor) {
    bar.time = static_cast<int64>(in.time) * 1000;
    bar.openPrice = priceOf(in.openPrice, factor);
    bar.highPrice = priceOf(in.highPrice, factor);
    bar.lowPrice = priceOf(in.lowPrice, factor);
    bar.closePrice = priceOf(in.closePrice, factor);
    bar.valueD = priceOf(in.valueD, factor);
    bar.volume = in.volume;
    bar.amount = amountOf(in.amount);
    bar.openInterest = in.openInterest;
    // The stored factors are not read back: a bar read from a file is
    // unadjusted.
    bar.adjustFactor = 1.0;
    bar.cumulativeAdjustFactor = 1.0;
    bar.adjustedTime = adjustedDayTime(bar.time);
}

// Bytes 0 to 63 of both snapshot forms; value7 is set by the caller.
template <typename S, typename P>
void fillSnapshotHead(const S& s, P& out, double factor) {
    out.time = s.time;
    out.lastPrice = scaled(s.lastPrice, factor);
    out.amount = storedAmount(s.amount);
    out.volume = low32(s.volume);
    out.openInterest = s.openInterest;
    out.value4 = scaled(s.value4, factor);
    out.value5 = low32(s.value5);
    out.openPrice = scaled(s.openPrice, factor);
    out.highPrice = scaled(s.highPrice, factor);
    out.valueB = scaled(s.valueB, factor);
    out.lowPrice = scaled(s.lowPrice, factor);
    out.lastClose = scaled(s.lastClose, factor);
}

template <typename S, typename P>
void readSnapshotHead(S& s, const P& in, double factor) {
    s.time = in.time;
    s.lastPrice = priceOf(in.lastPrice, factor);
    s.amount = amountOf(in.amount);
    s.volume = in.volume;
    s.openInterest = in.openInterest;
    s.value4 = priceOf(in.value4, factor);
    s.value5 = in.value5;
    s.openPrice = priceOf(in.openPrice, factor);
    s.highPrice = priceOf(in.highPrice, factor);
    s.valueB = priceOf(in.valueB, factor);
    s.lowPrice = priceOf(in.lowPrice, factor);
    s.lastClose = priceOf(in.lastClose, factor);
}

template <typename S, typename P, int N>
void fillLevels(const S& s, P& out, double factor) {
    for (int i = 0; i < N; ++i) {
        out.askPrices[i] = scaled(s.askPrices[i], factor);
        out.askVolumes[i] = low32(s.askVolumes[i]);
        out.bidPrices[i] = scaled(s.bidPrices[i], factor);
        out.bidVolumes[i] = low32(s.bidVolumes[i]);
    }
}

template <typename S, typename P, int N>
void readLevels(S& s, const P& in, double factor) {
    for (int i = 0; i < N; ++i) {
        s.askPrices[i] = priceOf(in.askPrices[i], factor);
        s.askVolumes[i] = in.askVolumes[i];
        s.bidPrices[i] = priceOf(in.bidPrices[i], factor);
        s.bidVolumes[i] = in.bidVolumes[i];
    }
}

// Reads the snapshot file of S (file record P) from the stream's start.
template <typename S, typename P>
void readSnapshots(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                   std::shared_ptr<S> (*make)(const P&)) {
    if (!file) return;
    int64 size = fileSize(file);
    int64 count = size < 0 ? 0 : size / static_cast<int64>(sizeof(P));
    if (count == 0 || fseeko(file, 0, SEEK_SET) != 0) return;
    reserveFor(out, count);
    readRecords<P>(file, count, [&](const P& p) { out.push_back(make(p)); });
}

// Reads fixed-size records one at a time until a short read, from the
// stream's start (after reserving for the file's records) or, when
// `fromStart` is false, from its current position.
template <size_t Size, typename Make>
void readEach(FILE* file, bool fromStart, std::vector<std::shared_ptr<FeedraBase>>& out,
              Make make) {
    if (!file) return;
    if (fromStart) {
        int64 size = fileSize(file);
        if (fseeko(file, 0, SEEK_SET) != 0) return;
        if (size > 0) reserveFor(out, size / static_cast<int64>(Size));
    }
    unsigned char buffer[Size];
    while (fread(buffer, Size, 1, file) == 1) out.push_back(make(buffer));
}

}  // namespace

int32 scaledPrice(double price, double factor) { return scaled(price, factor); }

// ---- KLineData

PersistKLineData KLineData::toPersistKLineData(double priceFactor) const {
    PersistKLineData out;
    fillBarHead(*this, out, priceFactor);
    return out;
}

void KLineData::toPersistKLineDataV2(PersistKLineDataV2& out, double priceFactor) const {
    packBarV2(*this, out, priceFactor);
}

KLineData::KLineData(const PersistKLineData& record, double priceFactor) {
    readBarHead(*this, record, priceFactor);
    CQuoteObjStat::constructor(CQuoteObjStat::KLINE);
}

KLineData::KLineData(const PersistKLineDataV2& record, double priceFactor) {
    readBarHead(*this, record, priceFactor);
    lastClose = priceOf(record.lastClose, priceFactor);
    valueC = record.valueC;
    CQuoteObjStat::constructor(CQuoteObjStat::KLINE);
}

int KLineData::writeToFile(FILE* file, const FeedraBaseSet& records, double priceFactor) {
    if (!file) return -1;
    if (!putBarMagic(file)) return 0;
    return writeRecords<KLineData, PersistKLineDataV2>(
        file, records, [](const KLineData& bar) { return fitsSeconds(bar.time); },
        [priceFactor](const KLineData& bar, PersistKLineDataV2& p) {
            packBarV2(bar, p, priceFactor);
        });
}

void KLineData::readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                             double priceFactor) {
    if (!file) return;
    int64 head = 0;
    if (fread(&head, 1, sizeof head, file) != sizeof head) head = 0;
    int64 size = fileSize(file);
    if (size < 0) return;
    auto append = [&](const auto& p) { out.push_back(std::make_shared<KLineData>(p, priceFactor)); };
    if (head == kBarFileMagic) {
        // The magic is counted in the size: 8 + 64k + r bytes with r < 56 give k.
        int64 count = size / static_cast<int64>(sizeof(PersistKLineDataV2));
        if (count == 0 || fseeko(file, sizeof head, SEEK_SET) != 0) return;
        reserveFor(out, count);
        readRecords<PersistKLineDataV2>(file, count, append);
    } else {
        int64 count = size / static_cast<int64>(sizeof(PersistKLineData));
        if (count == 0 || fseeko(file, 0, SEEK_SET) != 0) return;
        reserveFor(out, count);
        readRecords<PersistKLineData>(file, count, append);
    }
}

void KLineData::readFromFile(FILE* file, std::vector<KLineData>& out, double priceFactor) {
    std::vector<std::shared_ptr<FeedraBase>> read;
    readFromFile(file, read, priceFactor);
    out.reserve(out.size() + read.size());
    for (const auto& r : read) out.push_back(static_cast<const KLineData&>(*r));
}

// ---- FeedraAllData

namespace {
// Snapshot files always use this factor.
const double kSnapshotFactor = 1000.0;

std::shared_ptr<FeedraAllData> makeAllData(const PersistFeedraAllData& p) {
    return std::make_shared<FeedraAllData>(p, kSnapshotFactor);
}

std::shared_ptr<FeedraDepthData> makeDepthData(const PersistFeedraDepthData& p) {
    return std::make_shared<FeedraDepthData>(p);
}

void packAllData(const FeedraAllData& s, PersistFeedraAllData& out, double factor) {
    fillSnapshotHead(s, out, factor);
    out.value7 = toFloat(s.value7 * 1000.0);
    fillLevels<FeedraAllData, PersistFeedraAllData, 5>(s, out, factor);
}

void packDepthData(const FeedraDepthData& s, PersistFeedraDepthData& out) {
    fillSnapshotHead(s, out, kSnapshotFactor);
    out.value7 = toFloat(s.value7);
    fillLevels<FeedraDepthData, PersistFeedraDepthData, 10>(s, out, kSnapshotFactor);
}
}  // namespace

PersistFeedraAllData FeedraAllData::toPersistFeedraAllData(double priceFactor) const {
    PersistFeedraAllData out;
    packAllData(*this, out, priceFactor);
    return out;
}

FeedraAllData::FeedraAllData(const PersistFeedraAllData& record, double priceFactor) {
    readSnapshotHead(*this, record, priceFactor);
    value7 = static_cast<double>(record.value7) / priceFactor;
    readLevels<FeedraAllData, PersistFeedraAllData, 5>(*this, record, priceFactor);
    adjustedTime = adjustedDayTime(time);
    CQuoteObjStat::constructor(CQuoteObjStat::FEEDRA_ALL);
}

int FeedraAllData::writeToFile(FILE* file, const FeedraBaseSet&, double) {
    if (!file) return -1;
    PersistFeedraAllData record;
    packAllData(*this, record, kSnapshotFactor);
    return fwrite(&record, sizeof record, 1, file) == 1 ? 1 : 0;
}

void FeedraAllData::readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                                 double) {
    readSnapshots(file, out, &makeAllData);
}

// ---- FeedraDepthData

PersistFeedraDepthData FeedraDepthData::toPersistFeedraDepthData() const {
    PersistFeedraDepthData out;
    packDepthData(*this, out);
    return out;
}

FeedraDepthData::FeedraDepthData(const PersistFeedraDepthData& record) {
    readSnapshotHead(*this, record, kSnapshotFactor);
    value7 = static_cast<double>(record.value7);
    readLevels<FeedraDepthData, PersistFeedraDepthData, 10>(*this, record, kSnapshotFactor);
    CQuoteObjStat::constructor(CQuoteObjStat::FEEDRA_DEPTH);
}

int FeedraDepthData::writeToFile(FILE* file, const FeedraBaseSet&, double) {
    if (!file) return -1;
    PersistFeedraDepthData record;
    packDepthData(*this, record);
    return fwrite(&record, sizeof record, 1, file) == 1 ? 1 : 0;
}

void FeedraDepthData::readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                                   double) {
    readSnapshots(file, out, &makeDepthData);
}

// ---- BuySellData

void BuySellData::toPersistBuySelldata(PersistBuySellData& out) const {
    out = PersistBuySellData();
    out.time = secondsOf(time);
    out.value0 = value0;
    out.value1 = value1;
}

BuySellData::BuySellData(const PersistBuySellData& record) {
    time = static_cast<int64>(record.time) * 1000;
    value0 = record.value0;
    value1 = record.value1;
}

int BuySellData::writeToFile(FILE* file, const FeedraBaseSet& records, double) {
    if (!file) return -1;
    return writeRecords<BuySellData, PersistBuySellData>(
        file, records, [](const BuySellData& r) { return fitsSeconds(r.time); },
        [](const BuySellData& r, PersistBuySellData& p) { r.toPersistBuySelldata(p); });
}

void BuySellData::readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                               double) {
    readEach<sizeof(PersistBuySellData)>(file, true, out, [](const unsigned char* bytes) {
        PersistBuySellData p;
        std::memcpy(&p, bytes, sizeof p);
        return std::make_shared<BuySellData>(p);
    });
}

// ---- FinancialData

namespace {
const size_t kFinancialTextCapacity = 15;

void encodeFinancial(const PersistFinancialData& p, unsigned char* bytes) {
    std::memset(bytes, 0, kFinancialFileRecordSize);
    put(bytes, 0, p.time);
    put(bytes, 4, p.valueT);
    put(bytes, 8, p.valueN);
    put(bytes, 12, p.valueD);
    uint64 length = std::min(p.text.size(), kFinancialTextCapacity);
    std::memcpy(bytes + 16, p.text.data(), static_cast<size_t>(length));
    put(bytes, 32, length);
    put(bytes, 40, static_cast<uint64>(kFinancialTextCapacity));
}

PersistFinancialData decodeFinancial(const unsigned char* bytes) {
    PersistFinancialData p;
    p.time = get<int32>(bytes, 0);
    p.valueT = get<int32>(bytes, 4);
    p.valueN = get<int32>(bytes, 8);
    p.valueD = get<int32>(bytes, 12);
    uint64 length = get<uint64>(bytes, 32);
    // A length beyond the 15 bytes the record holds is corrupt: no text.
    if (length <= kFinancialTextCapacity)
        p.text.assign(reinterpret_cast<const char*>(bytes + 16), static_cast<size_t>(length));
    return p;
}
}  // namespace

void FinancialData::toPersistFinanciadata(PersistFinancialData& out) const {
    out.time = secondsOf(time);
    out.valueT = valueT;
    out.valueN = valueN;
    out.valueD = int32Of(valueD);
    out.text = text;
}

FinancialData::FinancialData(const PersistFinancialData& record) {
    time = static_cast<int64>(record.time) * 1000;
    valueT = record.valueT;
    valueN = record.valueN;
    valueD = record.valueD == kInvalidPrice ? kNaN : record.valueD;
    text = record.text;
}

int FinancialData::writeToFile(FILE* file, const FeedraBaseSet& records, double) {
    if (!file) return -1;
    int written = 0;
    unsigned char bytes[kFinancialFileRecordSize];
    PersistFinancialData p;
    for (const auto& element : records) {
        const FinancialData* r = recordOf<FinancialData>(element);
        if (!r || !fitsSeconds(r->time)) continue;
        r->toPersistFinanciadata(p);
        encodeFinancial(p, bytes);
        if (fwrite(bytes, sizeof bytes, 1, file) != 1) break;
        ++written;
    }
    return written;
}

void FinancialData::readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out,
                                 double) {
    readEach<kFinancialFileRecordSize>(file, true, out, [](const unsigned char* bytes) {
        return std::make_shared<FinancialData>(decodeFinancial(bytes));
    });
}

// ---- DividData

int DividData::writeToFile(FILE* file, const FeedraBaseSet& records, double) {
    if (!file) return -1;
    int written = 0;
    unsigned char bytes[kDividFileRecordSize];
    for (const auto& element : records) {
        const DividData* r = recordOf<DividData>(element);
        if (!r) continue;
        std::memset(bytes, 0, sizeof bytes);  // reserved and padding bytes
        put(bytes, 8, r->time);
        put(bytes, 16, r->cashDividend);
        put(bytes, 24, r->bonusRatio);
        put(bytes, 32, r->giftRatio);
        put(bytes, 40, r->allotRatio);
        put(bytes, 48, r->allotPrice);
        put(bytes, 56, r->value8);
        put(bytes, 64, r->value5);
        put(bytes, 72, r->adjustFactor);
        put(bytes, 80, r->value6);
        put(bytes, 88, r->value9);
        if (fwrite(bytes, sizeof bytes, 1, file) != 1) break;
        ++written;
    }
    return written;
}

void DividData::readFromFile(FILE* file, std::vector<std::shared_ptr<FeedraBase>>& out, double) {
    readEach<kDividFileRecordSize>(file, false, out, [](const unsigned char* bytes) {
        auto r = std::make_shared<DividData>();
        r->time = get<int64>(bytes, 8);
        r->cashDividend = get<double>(bytes, 16);
        r->bonusRatio = get<double>(bytes, 24);
        r->giftRatio = get<double>(bytes, 32);
        r->allotRatio = get<double>(bytes, 40);
        r->allotPrice = get<double>(bytes, 48);
        r->value8 = get<double>(bytes, 56);
        r->value5 = get<int32>(bytes, 64);
        r->adjustFactor = get<double>(bytes, 72);
        r->value6 = get<int64>(bytes, 80);
        r->value9 = get<int64>(bytes, 88);
        return r;
    });
}

// ---- Records without a file form

int PortfolioData::writeToFile(FILE*, const FeedraBaseSet&, double) { return 0; }
void PortfolioData::readFromFile(FILE*, std::vector<std::shared_ptr<FeedraBase>>&, double) {}

int RealTimeData::writeToFile(FILE*, const FeedraBaseSet&, double) { return 1; }
void RealTimeData::readFromFile(FILE*, std::vector<std::shared_ptr<FeedraBase>>&, double) {}

// ---- Whole series for the file store

namespace {

// How many records ahead a pass over a series asks for its records: they
// are read once, from all over the heap.
const size_t kPrefetch = 8;

const FeedraBaseSet kNoRecords;

// One pass of detail::writeSeries over `records` (the caller's records or the
// store's references to them), for records of type R and file records P:
//   wanted(r): whether the record is to be written (false: left out);
//   fits(r): whether the form holds it (false: wanted, not written);
//   pack(r, p): its file record;
//   own(record): whether it has a writer of its own, which then writes it.
template <typename R, typename P, typename Elements, typename Wanted, typename Fits, typename Pack,
          typename Own>
detail::SeriesPass packSeries(FILE* file, const Elements& records, double priceFactor, Wanted wanted,
                              Fits fits, Pack pack, Own own) {
    detail::SeriesPass pass;
    const size_t chunk = std::max<size_t>(1, std::min(records.size(), kWriteChunkBytes / sizeof(P)));
    std::unique_ptr<P[]> buffer(new P[chunk]);
    size_t used = 0;
    bool failed = false;
    auto flush = [&] {
        size_t put = fwrite(buffer.get(), sizeof(P), used, file);
        pass.written += put;
        failed = put < used;
        used = 0;
        return !failed;
    };
    bool any = false;
    int64 last = 0;
    const size_t n = records.size();
    for (size_t i = 0; i < n && !failed; ++i) {
        if (i + kPrefetch < n) __builtin_prefetch(recordIn(records[i + kPrefetch]));
        FeedraBase* record = recordIn(records[i]);
        if (!record) continue;
        const R* r = recordAs<R>(record);
        if (!r) {
            ++pass.foreign;
            continue;
        }
        if (any && r->time <= last) {
            pass.ordered = false;
            return pass;
        }
        any = true;
        last = r->time;
        if (!wanted(*r)) continue;
        ++pass.wanted;
        if (!fits(*r)) continue;
        if (own(*record)) {
            if (used && !flush()) break;
            if (record->writeToFile(file, kNoRecords, priceFactor) != 1) break;
            ++pass.written;
            continue;
        }
        pack(*r, buffer[used]);
        if (++used == chunk) flush();
    }
    if (used && !failed) flush();
    return pass;
}

// Whether a snapshot has a writer other than FeedraAllData's.
bool ownAllDataWriter(const FeedraBase& r) {
    const std::type_info& type = typeid(r);
    return type != typeid(FeedraAllData) && type != typeid(FeedraAllDataEx) &&
           type != typeid(FeedraAllDataEx1);
}

// Whether a depth snapshot has a writer other than FeedraDepthData's.
bool ownDepthWriter(const FeedraBase& r) {
    const std::type_info& type = typeid(r);
    return type != typeid(FeedraDepthData) && type != typeid(FeedraDepthDataEx) &&
           type != typeid(FeedraDepthDataEx1);
}

template <typename Elements>
detail::SeriesPass writeSeriesOf(FILE* file, detail::SeriesForm form, const Elements& records,
                                 double factor, int64 horizon) {
    auto later = [horizon](const FeedraBase& r) { return r.time > horizon; };
    auto always = [](const FeedraBase&) { return true; };
    auto never = [](const FeedraBase&) { return false; };
    switch (form) {
        case detail::SeriesForm::bars:
            if (!putBarMagic(file)) return detail::SeriesPass();
            return packSeries<KLineData, PersistKLineDataV2>(
                file, records, factor, always,
                [](const KLineData& bar) { return fitsSeconds(bar.time); },
                [factor](const KLineData& bar, PersistKLineDataV2& p) { packBarV2(bar, p, factor); },
                never);
        case detail::SeriesForm::snapshots:
            return packSeries<FeedraAllData, PersistFeedraAllData>(
                file, records, factor, later, always,
                [](const FeedraAllData& s, PersistFeedraAllData& p) {
                    packAllData(s, p, kSnapshotFactor);
                },
                ownAllDataWriter);
        case detail::SeriesForm::depth:
            return packSeries<FeedraDepthData, PersistFeedraDepthData>(
                file, records, factor, later, always,
                [](const FeedraDepthData& s, PersistFeedraDepthData& p) { packDepthData(s, p); },
                ownDepthWriter);
    }
    return detail::SeriesPass();
}

}  // namespace

detail::SeriesPass detail::writeSeries(FILE* file, SeriesForm form, const Records& records,
                                       double priceFactor, int64 horizon) {
    return writeSeriesOf(file, form, records, priceFactor, horizon);
}

detail::SeriesPass detail::writeSeries(FILE* file, SeriesForm form, const RecordRefs& records,
                                       double priceFactor, int64 horizon) {
    return writeSeriesOf(file, form, records, priceFactor, horizon);
}

}  // namespace feedra
