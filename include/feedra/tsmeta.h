#pragma once
// Series keys and requests: a point of a series (TimeSeq), a span (TRegionInfo),
// the identity of a series (TSMetaInfo), one requested column (TSFieldInfo)
// and a request for a column table (TSMRequest).
//
// Plain value types: copies are deep; a move leaves the source's strings and
// vector empty and its numbers as they were. Not synchronised.
//
// Every compare() walks its keys in a fixed order and answers at the first
// key that differs; the six operators compare that result with 0. Numbers give
// this minus other (computed in 64 bits; a difference beyond the int64 range
// gives INT64_MAX or -INT64_MAX, keeping its sign). Texts give -1 or 1: they
// are compared whole, byte by byte as unsigned, and a text that ends first is
// the smaller.

#include <string>
#include <vector>

#include "utils/types.h"

namespace feedra {

// A point in a series: ordered by time, then by seq.
struct TimeSeq {
    int64 time = 0;  // ms since 1970-01-01 UTC
    int64 seq = 0;   // order among equal times

    // Constants for the host; each has seq 0 and may be changed by the host.
    // They are constant-initialised, so they hold their values before any
    // dynamic initialisation in any file. TIME_START2 and TIME_LASTED are
    // the default span of a TRegionInfo, read when one is default-constructed.
    static TimeSeq TIME_START;    // 631123200000: 1990-01-01 00:00 at UTC+8
    static TimeSeq TIME_START2;   // -2524550400000: 1890-01-01 00:00 at UTC+8
    static TimeSeq TIME_LASTED;   // 2147483646000: 2^31 - 2 seconds
    static TimeSeq TIME_LASTED2;  // 2147443200000: 2038-01-19 00:00 at UTC+8
    static TimeSeq TIME_INVALID;  // 0: an unset time

    constexpr TimeSeq() = default;
    constexpr TimeSeq(int64 t, int64 s) : time(t), seq(s) {}
    constexpr TimeSeq(const TimeSeq&) = default;
    constexpr TimeSeq(TimeSeq&&) = default;
    TimeSeq& operator=(const TimeSeq&) = default;
    TimeSeq& operator=(TimeSeq&&) = default;

    // time difference, else seq difference, else 0.
    int64 compare(const TimeSeq& other) const;
    bool operator==(const TimeSeq& o) const { return compare(o) == 0; }
    bool operator!=(const TimeSeq& o) const { return compare(o) != 0; }
    bool operator<(const TimeSeq& o) const { return compare(o) < 0; }
    bool operator<=(const TimeSeq& o) const { return compare(o) <= 0; }
    bool operator>(const TimeSeq& o) const { return compare(o) > 0; }
    bool operator>=(const TimeSeq& o) const { return compare(o) >= 0; }
};

// A span of a series, from start to end.
struct TRegionInfo {
    TimeSeq start;
    TimeSeq end;
    int32 tag = 0;     // carried for the host
    int32 extra1 = 0;  // carried for the host
    int32 extra2 = 0;
    int32 extra3 = 0;

    // TimeSeq::TIME_START2 to TimeSeq::TIME_LASTED.
    TRegionInfo();
    // extra1 to extra3 stay 0.
    TRegionInfo(const TimeSeq& start, const TimeSeq& end, int32 tag);
    TRegionInfo(const TRegionInfo&) = default;
    TRegionInfo(TRegionInfo&&) = default;
    TRegionInfo& operator=(const TRegionInfo&) = default;
    TRegionInfo& operator=(TRegionInfo&&) = default;
};

// One requested column of a series: the series' key parts and a column key.
struct TSFieldInfo {
    std::string market;
    std::string code;
    int32 type = 0;     // record type code
    std::string field;  // column key, e.g. "0", "a", "d"
    int64 period = 0;   // ms

    TSFieldInfo() = default;
    TSFieldInfo(const TSFieldInfo&) = default;
    TSFieldInfo(TSFieldInfo&& other) noexcept;
    TSFieldInfo& operator=(const TSFieldInfo&) = default;
    TSFieldInfo& operator=(TSFieldInfo&& other) noexcept;
    ~TSFieldInfo() = default;

    // By type, period, code, market, then field.
    int64 compare(const TSFieldInfo& other) const;
    bool operator==(const TSFieldInfo& o) const { return compare(o) == 0; }
    bool operator!=(const TSFieldInfo& o) const { return compare(o) != 0; }
    bool operator<(const TSFieldInfo& o) const { return compare(o) < 0; }
    bool operator<=(const TSFieldInfo& o) const { return compare(o) <= 0; }
    bool operator>(const TSFieldInfo& o) const { return compare(o) > 0; }
    bool operator>=(const TSFieldInfo& o) const { return compare(o) >= 0; }
};

// The identity of a series; the key of the quote client's registry and of
// the file store.
struct TSMetaInfo {
    std::string market;  // "SH", "SZ", "SHO", ...
    std::string code;    // instrument code
    int32 type = 0;      // record type code
    int64 period = 0;    // bar period, ms (0 for ticks and snapshots)

    TSMetaInfo() = default;
    TSMetaInfo(const std::string& market, const std::string& code, int32 type, int64 period);
    // Takes the field's market, code, type and period (not its column key).
    TSMetaInfo(const TSFieldInfo& field);
    TSMetaInfo(const TSMetaInfo&) = default;
    TSMetaInfo(TSMetaInfo&& other) noexcept;
    TSMetaInfo& operator=(const TSMetaInfo&) = default;
    TSMetaInfo& operator=(TSMetaInfo&& other) noexcept;
    ~TSMetaInfo() = default;

    // By type, period, code, then market.
    int64 compare(const TSMetaInfo& other) const;
    bool operator==(const TSMetaInfo& o) const { return compare(o) == 0; }
    bool operator!=(const TSMetaInfo& o) const { return compare(o) != 0; }
    bool operator<(const TSMetaInfo& o) const { return compare(o) < 0; }
    bool operator<=(const TSMetaInfo& o) const { return compare(o) <= 0; }
    bool operator>(const TSMetaInfo& o) const { return compare(o) > 0; }
    bool operator>=(const TSMetaInfo& o) const { return compare(o) >= 0; }

    // "market_code_type_period", the numbers in decimal. Nothing is escaped:
    // a market or code holding '_' can give the text of another key.
    std::string getKey() const;
};

// The options of a request that the library carries for the host without
// reading them: type, name, default, in member order.
#define FEEDRA_TSMREQUEST_OPTIONS(OPTION) \
    OPTION(int32, param1, 0)              \
    OPTION(int32, param2, 0)              \
    OPTION(int32, param3, 3)              \
    OPTION(bool, flag1, false)            \
    OPTION(bool, flag2, false)            \
    OPTION(bool, flag3, false)            \
    OPTION(bool, flag4, false)            \
    OPTION(bool, flag5, false)            \
    OPTION(int32, param4, 0)              \
    OPTION(int64, param5, 0)              \
    OPTION(int32, param6, 0)              \
    OPTION(bool, flag6, false)            \
    OPTION(int32, param7, 0)              \
    OPTION(int32, param8, 0)

// A request for a column table of one series.
struct TSMRequest {
    std::string name;                 // carried for the host
    TSMetaInfo meta;                  // the requested series
    TRegionInfo region;               // requested span; carried
    std::vector<TSFieldInfo> fields;  // requested columns, in output order
#define FEEDRA_DECLARE_OPTION(type, name, def) type name = def;
    FEEDRA_TSMREQUEST_OPTIONS(FEEDRA_DECLARE_OPTION)
#undef FEEDRA_DECLARE_OPTION

    TSMRequest() = default;
    TSMRequest(const TSMRequest&) = default;
    TSMRequest(TSMRequest&& other) noexcept;
    TSMRequest& operator=(const TSMRequest&) = default;
    TSMRequest& operator=(TSMRequest&& other) noexcept;
    ~TSMRequest() = default;
};

}  // namespace feedra
