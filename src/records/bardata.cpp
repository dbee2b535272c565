/*
 * Implements the records' copying, change tests and object counting. Each notEqual asks recordAs
 * for the other record as its own type and answers false, meaning no change, when it gets none.
 * Doubles go through moved(), which tolerates differences up to 1e-5, while times and other fields
 * are compared exactly. KLineData also reports its constructions and destructions to
 * CQuoteObjStat.
 */
#include "feedra/bardata.h"

#include "changerule.h"

namespace feedra {

using detail::moved;
using detail::recordAs;

// ---- KLineData

KLineData::KLineData() { CQuoteObjStat::constructor(CQuoteObjStat::KLINE); }

// The destructor counts every bar, so each way of constructing one has to count too, exactly once.
KLineData::KLineData(const KLineData& other) : FeedraBase(other) {
    *this = other;
    CQuoteObjStat::constructor(CQuoteObjStat::KLINE);
}

KLineData::KLineData(const std::shared_ptr<KLineData>& bar)
    : KLineData(std::shared_ptr<const KLineData>(bar)) {
    // The delegated constructor has counted this bar already.
}

// A null pointer gives a default bar, which is still counted.
KLineData::KLineData(const std::shared_ptr<const KLineData>& bar) {
    if (bar) {
        *this = *bar;
        // Recomputed from the copied time instead of taken over: a time on Monday before 08:00 at
        // UTC+8 moves back two days, others stay.
        adjustedTime = adjustedDayTime(time);
    }
    CQuoteObjStat::constructor(CQuoteObjStat::KLINE);
}

KLineData::~KLineData() { CQuoteObjStat::destruct(CQuoteObjStat::KLINE); }

// Fields left out of the list, such as amount and adjustedTime, do not make a bar count as
// changed.
bool KLineData::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    const KLineData* o = recordAs<KLineData>(other);
    if (!o) return false;
    return time != o->time || moved(openPrice, o->openPrice) || moved(highPrice, o->highPrice) ||
           moved(lowPrice, o->lowPrice) || moved(closePrice, o->closePrice) ||
           moved(valueD, o->valueD) || volume != o->volume || openInterest != o->openInterest;
}

int64 KLineData::getVol() { return volume; }

// ---- BuySellData

BuySellData::BuySellData(const std::shared_ptr<BuySellData>& record) {
    if (record) *this = *record;
}

bool BuySellData::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    const BuySellData* o = recordAs<BuySellData>(other);
    if (!o) return false;
    return time != o->time || value0 != o->value0 || value1 != o->value1;
}

// ---- PriceVolumeData

bool PriceVolumeData::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    const PriceVolumeData* o = recordAs<PriceVolumeData>(other);
    if (!o) return false;
    return time != o->time || prices.size() != o->prices.size() ||
           values1.size() != o->values1.size() || values2.size() != o->values2.size();
}

// ---- DividData

bool DividData::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    const DividData* o = recordAs<DividData>(other);
    if (!o) return false;
    return time != o->time || moved(cashDividend, o->cashDividend) ||
           moved(bonusRatio, o->bonusRatio) || moved(giftRatio, o->giftRatio) ||
           moved(allotRatio, o->allotRatio) || moved(allotPrice, o->allotPrice) ||
           moved(value8, o->value8) || moved(adjustFactor, o->adjustFactor) ||
           moved(value5, o->value5) || value9 != o->value9;
}

// ---- RealTimeData

bool RealTimeData::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    const RealTimeData* o = recordAs<RealTimeData>(other);
    if (!o) return false;
    return time != o->time || moved(value0, o->value0) || value1 != o->value1;
}

// ---- PortfolioData

bool PortfolioData::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    const PortfolioData* o = recordAs<PortfolioData>(other);
    if (!o) return false;
    return time != o->time || moved(value0, o->value0) || moved(value1, o->value1) ||
           moved(value2, o->value2) || moved(value3, o->value3) || moved(value6, o->value6) ||
           value4 != o->value4 || value5 != o->value5;
}

// ---- FinancialData

FinancialData::FinancialData(const std::shared_ptr<FinancialData>& record) {
    if (record) *this = *record;
}

// ---- QuoteAux

bool QuoteAux::notEqual(const std::shared_ptr<FeedraBase>& other) const {
    const QuoteAux* o = recordAs<QuoteAux>(other);
    if (!o) return false;
    return time != o->time || moved(value0, o->value0) || moved(value2, o->value2) ||
           moved(value5, o->value5) || moved(value7, o->value7) || value1 != o->value1 ||
           value3 != o->value3;
}

// ---- CustomData

CustomData::CustomData(CustomData&& other) noexcept : FeedraBase(other) {
    FEEDRA_CUSTOMDATA_FIELDS(FEEDRA_FIELD_TAKE_OVER)
}

CustomData& CustomData::operator=(CustomData&& other) noexcept {
    // Moving a record onto itself must not run the take-over, which would have the same fields as
    // source and target.
    if (this != &other) {
        FeedraBase::operator=(other);
        FEEDRA_CUSTOMDATA_FIELDS(FEEDRA_FIELD_TAKE_OVER)
    }
    return *this;
}

}  // namespace feedra
