#include <cfloat>
#include <climits>
#include <cstdint>
#include <type_traits>

#include "jxservice/instrumentdetail.h"
#include "jxservice/instruments.h"

namespace jxservice {

IRInstrumentDetail::~IRInstrumentDetail() = default;

// ---- CInstrumentDetail ------------------------------------------------------

CInstrumentDetail::CInstrumentDetail() = default;
CInstrumentDetail::CInstrumentDetail(const CInstrumentDetail&) = default;
CInstrumentDetail& CInstrumentDetail::operator=(const CInstrumentDetail&) = default;
CInstrumentDetail::~CInstrumentDetail() = default;

#define JX_DEFINE_BASE_ACCESSOR(kind, name, def) \
    JX_TYPE(kind) CInstrumentDetail::name##_() const { return name; }
JX_INSTRUMENT_BASE_FIELDS(JX_DEFINE_BASE_ACCESSOR)
#undef JX_DEFINE_BASE_ACCESSOR

double CInstrumentDetail::SettlementPrice_() const { return PreClose; }
std::string CInstrumentDetail::ExchangeCode_() const { return InstrumentID_(); }
std::string CInstrumentDetail::UniCode_() const { return ExchangeCode_(); }
int32 CInstrumentDetail::VolumeMultiple_() const { return 1; }
int32 CInstrumentDetail::ShareLotsMultiplier_() const { return 100; }

// A switch on the code: any int32 value is safe, nothing is indexed by it.
std::string CInstrumentDetail::getStringAttr(EInstrumentField field) const {
    switch (field) {
        case IF_ExchangeCode: return ExchangeCode_();
        case IF_WexoCode: return WexoCode_();
        case IF_UniCode: return UniCode_();
        default: return std::string();
    }
}

int32 CInstrumentDetail::getIntAttr(EInstrumentField field) const {
    switch (field) {
        case IF_CreateDate: return CreateDate;
        case IF_VolumeMultiple: return 1;
        case IF_MainContract: return 0;
        case IF_DayCountFromIPO: return DayCountFromIPO;
        case IF_ExpireDate: return ExpireDate;
        case IF_MaxMarketOrderVolume:
        case IF_MaxLimitOrderVolume:
        case IF_MaxMarketSellOrderVolume:
        case IF_MaxLimitSellOrderVolume:
        case IF_MaxFixedBuyOrderVol:
        case IF_MaxFixedSellOrderVol: return 1000000;
        case IF_MinMarketOrderVolume:
        case IF_MinLimitOrderVolume:
        case IF_MinMarketSellOrderVolume:
        case IF_MinLimitSellOrderVolume:
        case IF_MinFixedBuyOrderVol:
        case IF_MinFixedSellOrderVol: return 1;
        default: return INT_MAX;
    }
}

void CInstrumentDetail::setIntAttr(EInstrumentField field, int32 value) {
    switch (field) {
        case IF_CreateDate: CreateDate = value; break;
        case IF_DayCountFromIPO: DayCountFromIPO = value; break;
        case IF_ExpireDate: ExpireDate = value; break;
        default: break;
    }
}

double CInstrumentDetail::getDoubleAttr(EInstrumentField) const { return DBL_MAX; }
bool CInstrumentDetail::getBoolAttr(EInstrumentField) const { return false; }
int64 CInstrumentDetail::getLongLongAttr(EInstrumentField) const { return INT64_MAX; }
void CInstrumentDetail::setStringAttr(EInstrumentField, const std::string&) {}
void CInstrumentDetail::setDoubleAttr(EInstrumentField, double) {}
void CInstrumentDetail::setBoolAttr(EInstrumentField, bool) {}
void CInstrumentDetail::setLongLongAttr(EInstrumentField, int64) {}

// ---- classes that answer their own codes ------------------------------------

namespace {

// The field of `object` stored under `field` with value type V, or null. Only
// fields of exactly type V match, so an int32 item under a code of the double
// range (ChargeType, 3017) is reached by the int operations alone.
template <class V, class Object>
auto codedField(Object& object, EInstrumentField field) {
    using Class = std::remove_const_t<Object>;
    std::conditional_t<std::is_const_v<Object>, const V*, V*> found = nullptr;
    Class::visitCodedFields(object, [&](EInstrumentField code, auto& member) {
        using M = std::remove_cv_t<std::remove_reference_t<decltype(member)>>;
        if constexpr (std::is_same_v<M, V>) {
            if (!found && code == field) found = &member;
        }
    });
    return found;
}

}  // namespace

// Special members and the ten operations of one class with a coded table.
#define JX_DEFINE_CODED_INSTRUMENT(Class)                                                \
    Class::Class() = default;                                                            \
    Class::Class(const Class&) = default;                                                \
    Class& Class::operator=(const Class&) = default;                                     \
    Class::~Class() = default;                                                           \
                                                                                         \
    std::string Class::getStringAttr(EInstrumentField field) const {                     \
        const std::string* v = codedField<std::string>(*this, field);                    \
        return v ? *v : CInstrumentDetail::getStringAttr(field);                         \
    }                                                                                    \
    void Class::setStringAttr(EInstrumentField field, const std::string& value) {        \
        if (std::string* v = codedField<std::string>(*this, field)) *v = value;          \
    }                                                                                    \
    int32 Class::getIntAttr(EInstrumentField field) const {                              \
        const int32* v = codedField<int32>(*this, field);                                \
        return v ? *v : CInstrumentDetail::getIntAttr(field);                            \
    }                                                                                    \
    void Class::setIntAttr(EInstrumentField field, int32 value) {                        \
        if (int32* v = codedField<int32>(*this, field))                                  \
            *v = value;                                                                  \
        else                                                                             \
            CInstrumentDetail::setIntAttr(field, value);                                 \
    }                                                                                    \
    double Class::getDoubleAttr(EInstrumentField field) const {                          \
        const double* v = codedField<double>(*this, field);                              \
        return v ? *v : CInstrumentDetail::getDoubleAttr(field);                         \
    }                                                                                    \
    void Class::setDoubleAttr(EInstrumentField field, double value) {                    \
        if (double* v = codedField<double>(*this, field)) *v = value;                    \
    }                                                                                    \
    bool Class::getBoolAttr(EInstrumentField field) const {                              \
        const bool* v = codedField<bool>(*this, field);                                  \
        return v ? *v : CInstrumentDetail::getBoolAttr(field);                           \
    }                                                                                    \
    void Class::setBoolAttr(EInstrumentField field, bool value) {                        \
        if (bool* v = codedField<bool>(*this, field)) *v = value;                        \
    }                                                                                    \
    int64 Class::getLongLongAttr(EInstrumentField field) const {                         \
        const int64* v = codedField<int64>(*this, field);                                \
        return v ? *v : CInstrumentDetail::getLongLongAttr(field);                       \
    }                                                                                    \
    void Class::setLongLongAttr(EInstrumentField field, int64 value) {                   \
        if (int64* v = codedField<int64>(*this, field)) *v = value;                      \
    }

JX_DEFINE_CODED_INSTRUMENT(CStockInstrument)
JX_DEFINE_CODED_INSTRUMENT(CBJStockInstrument)
JX_DEFINE_CODED_INSTRUMENT(CHKInstrument)
JX_DEFINE_CODED_INSTRUMENT(CBondInstrument)
JX_DEFINE_CODED_INSTRUMENT(CFutureInstrument)
JX_DEFINE_CODED_INSTRUMENT(CFutureOptionInstrument)
JX_DEFINE_CODED_INSTRUMENT(CStockOptionInstrument)

#undef JX_DEFINE_CODED_INSTRUMENT

// ---- CFullInstrument ---------------------------------------------------------

CFullInstrument::CFullInstrument() = default;
CFullInstrument::CFullInstrument(const CFullInstrument&) = default;
CFullInstrument& CFullInstrument::operator=(const CFullInstrument&) = default;
CFullInstrument::~CFullInstrument() = default;

std::string CFullInstrument::getStringAttr(EInstrumentField) const { return std::string(); }
int32 CFullInstrument::getIntAttr(EInstrumentField) const { return 0; }
double CFullInstrument::getDoubleAttr(EInstrumentField) const { return 0.0; }
bool CFullInstrument::getBoolAttr(EInstrumentField) const { return false; }
int64 CFullInstrument::getLongLongAttr(EInstrumentField) const { return 0; }
void CFullInstrument::setStringAttr(EInstrumentField, const std::string&) {}
void CFullInstrument::setIntAttr(EInstrumentField, int32) {}
void CFullInstrument::setDoubleAttr(EInstrumentField, double) {}
void CFullInstrument::setBoolAttr(EInstrumentField, bool) {}
void CFullInstrument::setLongLongAttr(EInstrumentField, int64) {}

}  // namespace jxservice
