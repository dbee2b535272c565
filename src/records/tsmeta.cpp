#include "feedra/tsmeta.h"

#include <limits>
#include <utility>

namespace feedra {

// The constants must hold their values before any dynamic initialisation (a
// static TRegionInfo of another file reads them): make the compiler prove
// that they are constant-initialised.
#if defined(__clang__)
#define FEEDRA_CONSTINIT [[clang::require_constant_initialization]]
#elif defined(__GNUC__) && __GNUC__ >= 10
#define FEEDRA_CONSTINIT __constinit
#else
#define FEEDRA_CONSTINIT
#endif

FEEDRA_CONSTINIT TimeSeq TimeSeq::TIME_START(631123200000LL, 0);
FEEDRA_CONSTINIT TimeSeq TimeSeq::TIME_START2(-2524550400000LL, 0);
FEEDRA_CONSTINIT TimeSeq TimeSeq::TIME_LASTED(2147483646000LL, 0);
FEEDRA_CONSTINIT TimeSeq TimeSeq::TIME_LASTED2(2147443200000LL, 0);
FEEDRA_CONSTINIT TimeSeq TimeSeq::TIME_INVALID(0, 0);

#undef FEEDRA_CONSTINIT

namespace {

// a - b, or the int64 bound of its sign when the difference does not fit.
// -INT64_MAX rather than INT64_MIN, so that negating a result never overflows.
int64 difference(int64 a, int64 b) {
    int64 d;
    if (!__builtin_sub_overflow(a, b, &d)) return d;
    return a < b ? -std::numeric_limits<int64>::max() : std::numeric_limits<int64>::max();
}

// -1, 0 or 1: whole texts, byte by byte as unsigned (char_traits<char>
// compares as unsigned char), embedded NUL bytes included.
int64 compareText(const std::string& a, const std::string& b) {
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int64 TimeSeq::compare(const TimeSeq& other) const {
    if (time != other.time) return difference(time, other.time);
    if (seq != other.seq) return difference(seq, other.seq);
    return 0;
}

TRegionInfo::TRegionInfo() : start(TimeSeq::TIME_START2), end(TimeSeq::TIME_LASTED) {}

TRegionInfo::TRegionInfo(const TimeSeq& s, const TimeSeq& e, int32 t) : start(s), end(e), tag(t) {}

// The type is a 32-bit code; its difference is computed in 64 bits, where it
// always fits.
#define FEEDRA_COMPARE_KEYS(o)                                                              \
    if (type != (o).type) return static_cast<int64>(type) - static_cast<int64>((o).type); \
    if (period != (o).period) return difference(period, (o).period);                      \
    if (int64 c = compareText(code, (o).code)) return c;                                  \
    if (int64 c = compareText(market, (o).market)) return c;

TSFieldInfo::TSFieldInfo(TSFieldInfo&& o) noexcept
    : market(std::move(o.market)), code(std::move(o.code)), type(o.type),
      field(std::move(o.field)), period(o.period) {
    o.market.clear();
    o.code.clear();
    o.field.clear();
}

TSFieldInfo& TSFieldInfo::operator=(TSFieldInfo&& o) noexcept {
    if (this == &o) return *this;
    market = std::move(o.market);
    code = std::move(o.code);
    type = o.type;
    field = std::move(o.field);
    period = o.period;
    o.market.clear();
    o.code.clear();
    o.field.clear();
    return *this;
}

int64 TSFieldInfo::compare(const TSFieldInfo& other) const {
    FEEDRA_COMPARE_KEYS(other)
    return compareText(field, other.field);
}

TSMetaInfo::TSMetaInfo(const std::string& m, const std::string& c, int32 t, int64 p)
    : market(m), code(c), type(t), period(p) {}

TSMetaInfo::TSMetaInfo(const TSFieldInfo& f)
    : market(f.market), code(f.code), type(f.type), period(f.period) {}

TSMetaInfo::TSMetaInfo(TSMetaInfo&& o) noexcept
    : market(std::move(o.market)), code(std::move(o.code)), type(o.type), period(o.period) {
    o.market.clear();
    o.code.clear();
}

TSMetaInfo& TSMetaInfo::operator=(TSMetaInfo&& o) noexcept {
    if (this == &o) return *this;
    market = std::move(o.market);
    code = std::move(o.code);
    type = o.type;
    period = o.period;
    o.market.clear();
    o.code.clear();
    return *this;
}

int64 TSMetaInfo::compare(const TSMetaInfo& other) const {
    FEEDRA_COMPARE_KEYS(other)
    return 0;
}

#undef FEEDRA_COMPARE_KEYS

std::string TSMetaInfo::getKey() const {
    std::string key;
    key.reserve(market.size() + code.size() + 32);
    key += market;
    key += '_';
    key += code;
    key += '_';
    key += std::to_string(type);
    key += '_';
    key += std::to_string(period);
    return key;
}

#define FEEDRA_MOVE_OPTION(type, name, def) name = o.name;

TSMRequest::TSMRequest(TSMRequest&& o) noexcept
    : name(std::move(o.name)), meta(std::move(o.meta)), region(o.region), fields(std::move(o.fields)) {
    FEEDRA_TSMREQUEST_OPTIONS(FEEDRA_MOVE_OPTION)
    o.name.clear();
    o.fields.clear();
}

TSMRequest& TSMRequest::operator=(TSMRequest&& o) noexcept {
    if (this == &o) return *this;
    name = std::move(o.name);
    meta = std::move(o.meta);
    region = o.region;
    fields = std::move(o.fields);
    FEEDRA_TSMREQUEST_OPTIONS(FEEDRA_MOVE_OPTION)
    o.name.clear();
    o.fields.clear();
    return *this;
}

#undef FEEDRA_MOVE_OPTION

}  // namespace feedra
