#include "feedra/statscodec.h"

#include <algorithm>
#include <set>
#include <string>

#include "feedra/statsdata.h"
#include "formtable.h"

namespace feedra {

using codec_detail::readKeepingPartial;
using codec_detail::readOrEmpty;
using codec_detail::readPassingErrors;
using codec_detail::recordAs;

namespace {

// ---- Sector text --------------------------------------------------------------

void formatSectorString(const SectorGroups& groups, std::string& text) {
    std::string out;
    bool firstGroup = true;
    for (const auto& group : groups) {
        if (!firstGroup) out += ';';
        firstGroup = false;
        out += group.first;
        out += ':';
        bool firstString = true;
        for (const std::string& s : group.second) {
            if (!firstString) out += ',';
            firstString = false;
            out += s;
        }
    }
    text.swap(out);
}

// Calls f(begin, end) for every piece of [begin, end) between separators,
// empty pieces included (an empty range is one empty piece).
template <class F>
void forEachPiece(std::string::const_iterator begin, std::string::const_iterator end, char separator, F f) {
    for (;;) {
        std::string::const_iterator stop = std::find(begin, end, separator);
        f(begin, stop);
        if (stop == end) return;
        begin = stop + 1;
    }
}

// Adds the groups of `text` to `groups` (which is not cleared first).
void parseSectorString(SectorGroups& groups, const std::string& text) {
    forEachPiece(text.begin(), text.end(), ';', [&](auto partBegin, auto partEnd) {
        auto colon = std::find(partBegin, partEnd, ':');
        if (colon == partEnd) return;  // no key and value list
        auto valuesEnd = std::find(colon + 1, partEnd, ':');  // pieces after a second ':' are ignored
        std::set<std::string>& group = groups[std::string(partBegin, colon)];
        forEachPiece(colon + 1, valuesEnd, ',',
                     [&](auto valueBegin, auto valueEnd) { group.emplace(valueBegin, valueEnd); });
    });
}

// ---- Flat forms -----------------------------------------------------------------

#define FEEDRA_HIGHLOWLIMITSTAT_FORM(X) X(int64, time, "G", 0) FEEDRA_HIGHLOWLIMITSTAT_FIELDS(X)
#define FEEDRA_LIANGRONGTRADEINFO_FORM(X) X(int64, time, "G", 0) FEEDRA_LIANGRONGTRADEINFO_FIELDS(X)
#define FEEDRA_MAINCONTRACT_FORM(X) X(int64, time, "G", 0) FEEDRA_MAINCONTRACT_FIELDS(X)
#define FEEDRA_WAREHOUSERECEIPT_FORM(X) X(int64, time, "G", 0) FEEDRA_WAREHOUSERECEIPT_FIELDS(X)
#define FEEDRA_SGTHGTOWNSHARESTATISTIC_FORM(X) X(int64, time, "G", 0) FEEDRA_SGTHGTOWNSHARESTATISTIC_FIELDS(X)
#define FEEDRA_SGTHGTOWNSHARESDETAIL_FORM(X) X(int64, time, "G", 0) FEEDRA_SGTHGTOWNSHARESDETAIL_FIELDS(X)

// In key order, which is not the member order.
#define FEEDRA_SGTHGTMONEYFLOWINFODATA_FORM(X)                                              \
    X(int64, time, "G", 0) X(int64, value0, "0", 0) X(int64, value1, "1", 0)                \
    X(int64, value2, "2", 0) X(int64, value3, "3", 0) X(int64, value4, "4", 0)              \
    X(int64, value5, "5", 0) X(int64, value6, "6", 0) X(int64, value7, "7", 0)              \
    X(int64, value8, "8", 0) X(int64, value9, "9", 0) X(int64, valueA, "a", 0)              \
    X(int64, valueB, "b", 0) X(int64, valueC, "c", 0) X(int64, valueD, "d", 0)              \
    X(int64, valueE, "e", 0) X(int64, valueF, "f", 0)

}  // namespace

FEEDRA_ONE_ORDER_FORM(HighLowLimitStat, FEEDRA_HIGHLOWLIMITSTAT_FORM, highLowLimitStat2BsonRaw)
FEEDRA_ONE_ORDER_FORM(LiangRongTradeInfo, FEEDRA_LIANGRONGTRADEINFO_FORM, liangRongTradeInfo2BsonRaw)
FEEDRA_ONE_ORDER_FORM(MainContract, FEEDRA_MAINCONTRACT_FORM, mainContract2BsonRaw)
FEEDRA_ONE_ORDER_FORM(WarehouseReceipt, FEEDRA_WAREHOUSERECEIPT_FORM, warehouseReceipt2BsonRaw)
FEEDRA_ONE_ORDER_FORM(SgtHgtMoneyFlowInfoData, FEEDRA_SGTHGTMONEYFLOWINFODATA_FORM, sgtHgtMoneyFlowInfoData2BsonRaw)
FEEDRA_ONE_ORDER_FORM(SgtHgtOwnShareStatistic, FEEDRA_SGTHGTOWNSHARESTATISTIC_FORM, sgtHgtOwnShareStatistic2BsonRaw)
FEEDRA_ONE_ORDER_FORM(SgtHgtOwnSharesDetail, FEEDRA_SGTHGTOWNSHARESDETAIL_FORM, sgtHgtOwnShareDetail2BsonRaw)

std::shared_ptr<HighLowLimitStat> bsonRaw2HighLowLimitStat(const bson::BSONObj document) {
    return readOrEmpty<HighLowLimitStat>(document, fillHighLowLimitStat);
}
std::shared_ptr<LiangRongTradeInfo> bsonRaw2LiangRongTradeInfoData(const bson::BSONObj document) {
    return readKeepingPartial<LiangRongTradeInfo>(document, fillLiangRongTradeInfo);
}
std::shared_ptr<MainContract> bsonRaw2MainContract(const bson::BSONObj document) {
    return readPassingErrors<MainContract>(document, fillMainContract);
}
std::shared_ptr<WarehouseReceipt> bsonRaw2WarehouseReceipt(const bson::BSONObj document) {
    return readPassingErrors<WarehouseReceipt>(document, fillWarehouseReceipt);
}
std::shared_ptr<SgtHgtMoneyFlowInfoData> bsonRaw2SgtHgtMoneyFlowInfoData(const bson::BSONObj document) {
    return readOrEmpty<SgtHgtMoneyFlowInfoData>(document, fillSgtHgtMoneyFlowInfoData);
}
std::shared_ptr<SgtHgtOwnShareStatistic> bsonRaw2SgtHgtOwnShareStatistic(const bson::BSONObj document) {
    return readOrEmpty<SgtHgtOwnShareStatistic>(document, fillSgtHgtOwnShareStatistic);
}
std::shared_ptr<SgtHgtOwnSharesDetail> bsonRaw2SgtHgtOwnSharesDetail(const bson::BSONObj document) {
    return readOrEmpty<SgtHgtOwnSharesDetail>(document, fillSgtHgtOwnSharesDetail);
}

// ---- FullSectorInfo ---------------------------------------------------------------

void fullSectorInfo2BsonRaw(bson::BSONObjBuilder& b, const std::shared_ptr<FeedraBase>& record) {
    const FullSectorInfo* p = recordAs<FullSectorInfo>(record);
    if (!p) return;
    utils::Codec<int64>::appendToBuilder(b, "G", p->time);

    // Codes grouped by suffix; only entries of exactly one code and one suffix.
    SectorGroups bySuffix;
    for (const std::string& entry : p->codes) {
        const size_t dot = entry.find('.');
        if (dot == std::string::npos || entry.find('.', dot + 1) != std::string::npos) continue;
        bySuffix[entry.substr(dot + 1)].insert(entry.substr(0, dot));
    }
    std::string text;
    formatSectorString(bySuffix, text);
    utils::Codec<std::string>::appendToBuilder(b, "S", text);

    bson::BSONObjBuilder dbl;
    const int start = codec_detail::openedAt(dbl);
    stringVector2BsonArray(dbl, "f", p->valueF);
    doubleMatrix2BsonArray(dbl, "v", p->valueV);
    codec_detail::checkFinishedSize(dbl, start);
    utils::Codec<bson::BSONObj>::appendToBuilder(b, "dbl", dbl.obj());
}

namespace {

void fillFullSectorInfo(const bson::BSONObj& d, FullSectorInfo& r) {
    bson::BSONElement e = d.getField("G");
    if (!e.eoo()) utils::Codec<int64>::bsonValue(e, r.time);

    std::string text;
    e = d.getField("S");
    if (!e.eoo()) utils::Codec<std::string>::bsonValue(e, text);
    SectorGroups groups;
    parseSectorString(groups, text);
    for (const auto& group : groups)
        for (const std::string& code : group.second) r.codes.push_back(code + "." + group.first);

    bson::BSONObj dbl;  // empty when absent
    e = d.getField("dbl");
    if (!e.eoo()) utils::Codec<bson::BSONObj>::bsonValue(e, dbl);
    bsonArray2StringVector(dbl.getField("f"), r.valueF);
    bsonArray2DoubleMatrix(dbl.getField("v"), r.valueV);
}

}  // namespace

std::shared_ptr<FullSectorInfo> bsonRaw2FullSectorInfo(const bson::BSONObj document) {
    return readKeepingPartial<FullSectorInfo>(document, fillFullSectorInfo);
}

// ---- SectorChangeHistory -------------------------------------------------------------

void sectorChangeHistory2BsonRaw(bson::BSONObjBuilder& b, const std::shared_ptr<FeedraBase>& record) {
    const SectorChangeHistory* p = recordAs<SectorChangeHistory>(record);
    if (!p) return;
    std::string text0, text1;
    formatSectorString(p->value0, text0);
    formatSectorString(p->value1, text1);
    utils::Codec<int64>::appendToBuilder(b, "G", p->time);
    utils::Codec<std::string>::appendToBuilder(b, "0", text0);
    utils::Codec<std::string>::appendToBuilder(b, "1", text1);
}

namespace {

void fillSectorChangeHistory(const bson::BSONObj& d, SectorChangeHistory& r) {
    bson::BSONElement e = d.getField("G");
    if (!e.eoo()) utils::Codec<int64>::bsonValue(e, r.time);
    std::string text0, text1;
    e = d.getField("0");
    if (!e.eoo()) utils::Codec<std::string>::bsonValue(e, text0);
    e = d.getField("1");
    if (!e.eoo()) utils::Codec<std::string>::bsonValue(e, text1);
    parseSectorString(r.value0, text0);
    parseSectorString(r.value1, text1);
}

}  // namespace

std::shared_ptr<SectorChangeHistory> bsonRaw2SectorChangeHistory(const bson::BSONObj document) {
    return readPassingErrors<SectorChangeHistory>(document, fillSectorChangeHistory);
}

}  // namespace feedra
