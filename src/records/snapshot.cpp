#include "feedra/snapshot.h"

#include "changerule.h"

namespace feedra {

using detail::moved;
using detail::recordAs;

namespace {

// Change-detection rules of the field lists (feedra/snapshotfields.h). Each
// answers whether the two values differ under its rule.
inline bool differsNEAR(double a, double b) { return moved(a, b); }
inline bool differsASDOUBLE(int32 a, int32 b) {
    return moved(static_cast<double>(a), static_cast<double>(b));
}
template <typename T>
inline bool differsEXACT(const T& a, const T& b) { return a != b; }
template <typename T>
inline bool differsIGNORED(const T&, const T&) { return false; }

// The first n levels of two arrays under a rule.
inline bool levelsDifferNEAR(const double* a, const double* b, int n) { return levelsDiffer(a, b, n); }
template <typename T>
inline bool levelsDifferEXACT(const T* a, const T* b, int n) {
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i]) return true;
    }
    return false;
}

}  // namespace

// One comparison per compared field, stopping at the first difference. `o` is
// the other record, already cast to this record's type.
#define FEEDRA_NOT_EQUAL_FIELD(type, name, key, rule) \
    if (differs##rule(name, o->name)) return true;
#define FEEDRA_NOT_EQUAL_LEVELS(type, name, count, key, rule, n) \
    static_assert((n) <= (count), "compared levels exceed the array");   \
    if (levelsDiffer##rule(name, o->name, n)) return true;

FeedraAllData::FeedraAllData() { CQuoteObjStat::constructor(CQuoteObjStat::FEEDRA_ALL); }

FeedraAllData::FeedraAllData(const FeedraAllData& other) : FeedraBase(other) {
    *this = other;
    CQuoteObjStat::constructor(CQuoteObjStat::FEEDRA_ALL);
}

FeedraAllData::~FeedraAllData() { CQuoteObjStat::destruct(CQuoteObjStat::FEEDRA_ALL); }

bool FeedraAllData::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    const FeedraAllData* o = recordAs<FeedraAllData>(other);
    if (!o) return false;
    if (time != o->time) return true;
    FEEDRA_ALL_DATA_FIELDS(FEEDRA_NOT_EQUAL_FIELD, FEEDRA_NOT_EQUAL_LEVELS, FEEDRA_FIELD_SKIP)
    return false;
}

int64 FeedraAllData::getVol() { return volume; }

FeedraDepthData::FeedraDepthData() { CQuoteObjStat::constructor(CQuoteObjStat::FEEDRA_DEPTH); }

FeedraDepthData::FeedraDepthData(const FeedraDepthData& other) : FeedraBase(other) {
    *this = other;
    CQuoteObjStat::constructor(CQuoteObjStat::FEEDRA_DEPTH);
}

FeedraDepthData::~FeedraDepthData() { CQuoteObjStat::destruct(CQuoteObjStat::FEEDRA_DEPTH); }

bool FeedraDepthData::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    const FeedraDepthData* o = recordAs<FeedraDepthData>(other);
    if (!o) return false;
    if (time != o->time) return true;
    FEEDRA_DEPTH_DATA_FIELDS(FEEDRA_NOT_EQUAL_FIELD, FEEDRA_NOT_EQUAL_LEVELS, FEEDRA_FIELD_SKIP)
    return false;
}

int64 FeedraDepthData::getVol() { return volume; }

#undef FEEDRA_NOT_EQUAL_FIELD
#undef FEEDRA_NOT_EQUAL_LEVELS

FeedraInfo::FeedraInfo() { CQuoteObjStat::constructor(CQuoteObjStat::FEEDRA_INFO); }

FeedraInfo::FeedraInfo(const FeedraInfo& other) {
    *this = other;
    CQuoteObjStat::constructor(CQuoteObjStat::FEEDRA_INFO);
}

FeedraInfo::~FeedraInfo() { CQuoteObjStat::destruct(CQuoteObjStat::FEEDRA_INFO); }

bool FeedraInfo::operator==(const FeedraInfo& other) const {
    for (int i = 0; i < 5; ++i) {
        if (values[i] != other.values[i]) return false;
    }
    if (values2[1] != other.values2[1]) return false;
    for (int a = 0; a < 4; ++a) {
        for (int i = 0; i < 5; ++i) {
            if (levelArrays[a][i] != other.levelArrays[a][i]) return false;
        }
    }
    return true;
}

FeedraDepthInfo::FeedraDepthInfo() { CQuoteObjStat::constructor(CQuoteObjStat::FEEDRA_DEPTH_INFO); }

FeedraDepthInfo::FeedraDepthInfo(const FeedraDepthInfo& other) {
    *this = other;
    CQuoteObjStat::constructor(CQuoteObjStat::FEEDRA_DEPTH_INFO);
}

FeedraDepthInfo::~FeedraDepthInfo() { CQuoteObjStat::destruct(CQuoteObjStat::FEEDRA_DEPTH_INFO); }

bool FeedraDepthInfo::operator==(const FeedraDepthInfo& other) const {
    for (int i = 1; i <= 5; ++i) {
        if (values[i] != other.values[i]) return false;
    }
    if (values[9] != other.values[9]) return false;
    for (int a = 0; a < 4; ++a) {
        for (int i = 0; i < 10; ++i) {
            if (levelArrays[a][i] != other.levelArrays[a][i]) return false;
        }
    }
    return true;
}

}  // namespace feedra
