#pragma once
// Decoding of the whole-market quote mirror: the bit-packed integer columns,
// the push envelope (compressed payload), full images and deltas.
//
// Everything here is a free function over bytes, a BSON document and the
// tables of ONE market, so that it runs and is tested without any network.
// WholeFeedraClient keeps the per-market tables (MirrorDictionary,
// MirrorLatestStore) and calls these functions on the market's strand with its
// client lock held; the functions take no lock of their own, start no thread
// and throw no exception of their own (an exception thrown by the host's
// price-tick function passes through). Their snapshots are made in memory
// blocks of the calling thread's own cache, which keeps up to 256 blocks freed
// on that thread for its next snapshots and gives them back when the thread
// ends.
//
// Failure contract shared by every decoder below: a malformed input is
// reported by result. Nothing outside an input buffer is read, nothing outside
// an output buffer is written, and a malformed document stores no snapshot and
// leaves `out` empty.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/unordered_map.hpp>

#include "utils/bson.h"
#include "utils/types.h"

namespace feedra {

struct FeedraAllData;

// ---------------------------------------------------------------------------
// Column codec
//
// A column is the value of a binary field (the subtype byte excluded):
//   bytes 0..3   base, int32 LE
//   bytes 4..5   countHigh, uint16 LE     count      = countHigh * 16 + countLow
//   bytes 6..7   largeHigh, uint16 LE     largeCount = largeHigh * 16 + largeLow
//   byte  8      countLow (bits 7..4), largeLow (bits 3..0)
//   byte  9      largeWidth W1          byte 10  smallWidth W2
//   byte  11     bit 0 signed (two flag bits per value), bit 1 cumulative
//   bytes 12..   bit stream, little-endian bit order: flag area, large area,
//                small area, without gaps
//   last 8 bytes trailingBase, int64 LE; when not 0 its low 32 bits replace
//                base (these bytes may overlap the stream or the header)
// Values are int32 with 32-bit two's complement wrapping.

// Size of the fixed header; a shorter column is malformed.
const size_t kMirrorColumnHeaderSize = 12;
// The most values a column can describe (65535 * 16 + 15).
const size_t kMaxMirrorColumnValues = 65535u * 16u + 15u;
// The widest field of the format, in bits.
const unsigned kMaxMirrorColumnWidth = 32;

// The header fields of a column as they are on the wire.
struct MirrorColumnHeader {
    int32 base = 0;
    size_t count = 0;       // values in the column
    size_t largeCount = 0;  // values held in the large area
    unsigned largeWidth = 0;
    unsigned smallWidth = 0;
    bool isSigned = false;
    bool cumulative = false;
    int64 trailingBase = 0;

    // The start of the running value of a cumulative column.
    int32 effectiveBase() const {
        return trailingBase != 0 ? static_cast<int32>(static_cast<uint32_t>(trailingBase))
                                 : base;
    }
};

enum class MirrorColumnStatus {
    Ok = 0,
    TooShort,            // fewer than 12 bytes
    CountTooLarge,       // more values than the caller's buffer holds
    WidthTooLarge,       // a width above 32 bits
    LargeWidthZero,      // a value is flagged large but the large width is 0
    LargeCountMismatch,  // the flags mark a different number of large values than largeCount
    Truncated,           // a flag or field would need bits beyond the column's end
};

// A short English name of a status, for logs and test messages.
const char* mirrorColumnStatusText(MirrorColumnStatus status);

// Reads the header of a column. False (header untouched) when length < 12.
bool readMirrorColumnHeader(const unsigned char* column, size_t length, MirrorColumnHeader& header);

// Decodes a column of `length` bytes into out[0 .. count). `capacity` is the
// number of values the caller expects (and the size of `out`); `count` is set
// to the column's count on success and to 0 on failure. A column with count 0
// is valid whatever its other fields hold. Every check runs before the first
// value is written, so on failure `out` is untouched.
MirrorColumnStatus decodeMirrorColumn(const unsigned char* column, size_t length, int32* out,
                                      size_t capacity, size_t& count);

// Convenience form: decodes into `values`, resized to exactly `expected`
// values; those the column lacks are 0. On failure `values` is all zeros.
MirrorColumnStatus decodeMirrorColumn(const unsigned char* column, size_t length, size_t expected,
                                      std::vector<int32>& values);

// Whether column decoding may use the CPU's vector instructions. On x86 the
// AVX2 path is chosen once, at load time, when the CPU has AVX2; a CPU
// without it takes the scalar path. Both give the same values. Turning the
// vector path off forces the scalar path (tests compare the two); turning it
// on where the CPU lacks the instructions changes nothing. Set it only while
// no column is being decoded.
bool mirrorColumnVectorPath();
void setMirrorColumnVectorPath(bool enabled);

// ---------------------------------------------------------------------------
// Market tables and documents

// One market's instrument dictionary: instrument id -> code. Only added to or
// overwritten by full images, never cleared.
typedef boost::unordered_map<int32, std::string> MirrorCodeById;
// One market's latest snapshots: code -> snapshot (never an empty pointer).
// A stored snapshot is never modified; an update stores a new one.
typedef boost::unordered_map<std::string, std::shared_ptr<FeedraAllData>> MirrorLatestByCode;
// The client's tables of all markets (WholeFeedraClient::m_mapCodeById and
// m_mapLatest): market -> the table of that market.
typedef boost::unordered_map<std::string, MirrorCodeById> MirrorDictionary;
typedef boost::unordered_map<std::string, MirrorLatestByCode> MirrorLatestStore;
// The snapshots of one push, keyed by code: what the client delivers.
typedef std::map<std::string, std::shared_ptr<FeedraAllData>> MirrorSnapshots;
// The host's price-tick function (market, code) -> tick; may be empty.
typedef boost::function<float(const std::string& market, const std::string& code)> MirrorPriceTickFunc;

// An index of one market's rows: instrument id -> the dictionary's code and
// the store's entry of that code, so that a row costs one lookup in a flat
// table instead of two hash lookups (id -> code, code -> snapshot). Passed to
// the decoders beside the two tables it indexes; it gives the same results
// as decoding without it.
//
// It serves one pair of tables (the dictionary and the store of one market)
// for their whole life: given another pair it empties itself and indexes the
// new one. It keeps pointers into both tables, which stay valid because their
// entries are only ever added or overwritten, never erased. While an index of
// them is in use, nothing may be erased from either table, and the code of an
// id the dictionary holds may change only through the full-image decoder
// given the index (new ids may be added by anyone). Not thread-safe: used
// under the same lock as its tables.
class MirrorRowIndex {
public:
    // What the decoders know of an id: its code (the dictionary's entry) and
    // the store's entry of that code, or null while none is known.
    struct Entry {
        int32 id = 0;
        bool used = false;
        bool hasNumber = false;  // the code is the text of `number` (integer-code markets)
        int32 number = 0;
        MirrorLatestByCode::value_type* held = nullptr;
    };

    // Empties the index unless it already indexes these tables.
    void bind(const MirrorCodeById& dictionary, const MirrorLatestByCode& latest);
    // The entry of `id`, or null.
    Entry* find(int32 id) {
        if (m_entries.empty()) return nullptr;
        for (size_t at = slotOf(id);; at = (at + 1) & m_mask) {
            Entry& e = m_entries[at];
            if (!e.used) return nullptr;
            if (e.id == id) return &e;
        }
    }
    // The entry of `id`, made (empty) when there is none. Entries move when
    // the index grows: a pointer from find or add is valid until the next add.
    Entry& add(int32 id);
    size_t size() const { return m_used; }

private:
    size_t slotOf(int32 id) const { return size_t((uint32_t(id) * 0x9E3779B9u) >> m_shift) & m_mask; }
    void grow();

    std::vector<Entry> m_entries;  // open addressing, linear probing; a power of two
    size_t m_used = 0, m_mask = 0;
    unsigned m_shift = 32;
    const MirrorCodeById* m_dictionary = nullptr;
    const MirrorLatestByCode* m_latest = nullptr;
};

enum class MirrorDecodeStatus {
    Ok = 0,              // decoded; `out` holds the push's snapshots (possibly none)
    Ignored,             // the push has no "B" or no "T": nothing to do, nothing to log
    UnknownCompression,  // "T" is neither 1 (zlib) nor 2 (LZMA); the warning is already logged
    Malformed,           // dropped: failed decompression, invalid BSON, or a malformed document
};

// A number field read as int32 the way the mirror reads "T" and "SIZE": a
// double is truncated toward zero (NaN gives 0, out-of-range values saturate),
// a 64-bit integer is cut to its low 32 bits, any other type (or EOO) gives 0.
int32 mirrorNumberAsInt32(const bson::BSONElement& element);

// The text of an integer instrument code: "%06d", at least six digits,
// zero-padded (used for "SH" and "SZ", whose "S" is a column of integers).
std::string formatMirrorCode(int32 code);
// True for the markets whose dictionary codes travel as integers ("SH", "SZ").
bool isIntegerCodeMarket(const std::string& market);

// True when the document has a top-level field named exactly "F".
bool isMirrorFullImage(const bson::BSONObj& document);

// Unpacks a push: checks "B" and "T", decompresses "B" (1 zlib, 2 LZMA: an
// .xz or .lzma stream; the platform's output limit applies) into
// `buffer` and sets `document` to the mirror document, which points into
// `buffer` (keep the buffer alive while the document is used). A buffer that
// does not start with one valid BSON document lying wholly inside it
// (declared size not positive, larger than the buffer, or refused by the BSON
// validator) is Malformed; bytes after the document are ignored. For
// UnknownCompression it logs at WARN
// "[wholefeedraclient] unknow compress type, market = <market>".
MirrorDecodeStatus openMirrorPush(const std::string& market, const bson::BSONObj& push,
                                  std::vector<unsigned char>& buffer, bson::BSONObj& document);
// A buffer for the document of one push, lent by the calling thread: the
// thread's buffer keeps its room from push to push (a new buffer for every
// push costs an allocation of the document's size each time). A second
// MirrorPushBuffer on the same thread while one lives gets a buffer of its
// own. Room beyond 16 MiB is given back when the lender goes.
class MirrorPushBuffer {
public:
    MirrorPushBuffer();
    ~MirrorPushBuffer();
    MirrorPushBuffer(const MirrorPushBuffer&) = delete;
    MirrorPushBuffer& operator=(const MirrorPushBuffer&) = delete;
    std::vector<unsigned char>& bytes() { return *m_bytes; }

private:
    std::vector<unsigned char> m_own;
    std::vector<unsigned char>* m_bytes;
    bool m_lent;
};

// The same into a buffer of char (one copy more).
MirrorDecodeStatus openMirrorPush(const std::string& market, const bson::BSONObj& push,
                                  std::vector<char>& buffer, bson::BSONObj& document);

// Decodes a full image of `market`. Validates "F" whole, then updates
// `dictionary` (kept even when "C" proves malformed), then decodes every
// column of "C" before any row is built, then builds one new snapshot per row
// whose id is in the dictionary (other rows are skipped), stores it in
// `latest` and puts it in `out` (a code named twice: the last row is stored
// and delivered). `out` is cleared first; the nodes it held are reused for
// the new entries (a map passed again each push saves their allocation), and
// the result is the same as in a fresh map. `priceTick` is called for every row
// that yields a snapshot. On Malformed, `latest` is unchanged and `out` empty.
// `why`, when given, receives a short reason on Malformed.
//
// Shared by both document decoders:
//  * the tick of a row is 0.01f, replaced by priceTick(market, code) when the
//    function is set, replaced by float("p") / 10000 when the document has
//    "p"; a candidate that is not a positive finite number is passed over;
//  * an optional column ("p", "7") that is absent, or not binary data, is
//    treated as absent: "7" gives 0, and the tick comes from the other two
//    sources; a column shorter than "SIZE" asks gives 0 for the values it
//    lacks (a "p" of 0 is passed over like any unusable tick);
//  * "SIZE" must be >= 0 and SIZE * (values per row) must fit one column
//    (kMaxMirrorColumnValues);
//  * for the markets "SGT" and "HGT" every row is logged at TRACE.
MirrorDecodeStatus decodeMirrorFullImage(const std::string& market, const bson::BSONObj& document,
                                         MirrorCodeById& dictionary, MirrorLatestByCode& latest,
                                         const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                                         std::string* why = nullptr);
// The same through the market's row index (see MirrorRowIndex).
MirrorDecodeStatus decodeMirrorFullImage(const std::string& market, const bson::BSONObj& document,
                                         MirrorCodeById& dictionary, MirrorLatestByCode& latest,
                                         const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                                         MirrorRowIndex& index, std::string* why = nullptr);

// Decodes a delta of `market`: every column is decoded first; then each row
// whose id is in the dictionary and whose code has a snapshot in `latest`
// yields a changed copy of it, stored in `latest` and put in `out` (last row
// of a code wins in both); other rows are skipped. Same failure contract.
MirrorDecodeStatus decodeMirrorDelta(const std::string& market, const bson::BSONObj& document,
                                     const MirrorCodeById& dictionary, MirrorLatestByCode& latest,
                                     const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                                     std::string* why = nullptr);
MirrorDecodeStatus decodeMirrorDelta(const std::string& market, const bson::BSONObj& document,
                                     const MirrorCodeById& dictionary, MirrorLatestByCode& latest,
                                     const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                                     MirrorRowIndex& index, std::string* why = nullptr);

// The whole road of one push: openMirrorPush, then the full-image or delta
// decoder. `out` is cleared first (its nodes reused, as above). What the
// client's processMarketFeedra does.
// On Malformed the caller logs its exception warning
// ("[exception] function = %s, market = %s").
MirrorDecodeStatus decodeMirrorPush(const std::string& market, const bson::BSONObj& push,
                                    MirrorCodeById& dictionary, MirrorLatestByCode& latest,
                                    const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                                    std::string* why = nullptr);
MirrorDecodeStatus decodeMirrorPush(const std::string& market, const bson::BSONObj& push,
                                    MirrorCodeById& dictionary, MirrorLatestByCode& latest,
                                    const MirrorPriceTickFunc& priceTick, MirrorSnapshots& out,
                                    MirrorRowIndex& index, std::string* why = nullptr);

}  // namespace feedra
