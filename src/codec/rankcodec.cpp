#include "feedra/rankcodec.h"

#include <utility>
#include <vector>

#include "feedra/rankdata.h"
#include "formtable.h"

namespace feedra {

using codec_detail::readKeepingPartial;
using codec_detail::recordAs;

namespace {

// ---- Lists of items -----------------------------------------------------------

// Item documents use the BSON library's own value types, not the codecs.
#define FEEDRA_ITEM_WRITE(T, member, key, def) sub.append(key, r.member);

void writeItem(bson::BSONObjBuilder& sub, const FutureHolderItem& r) {
    FEEDRA_FUTUREHOLDERITEM_FIELDS(FEEDRA_ITEM_WRITE)
}
// The item's own time is not written.
void writeItem(bson::BSONObjBuilder& sub, const SgtHgtOwnSharesDetail& r) {
    FEEDRA_SGTHGTOWNSHARESDETAIL_FIELDS(FEEDRA_ITEM_WRITE)
}

#undef FEEDRA_ITEM_WRITE

void readItem(const bson::BSONObj& d, FutureHolderItem& r) {
    FEEDRA_PICK(FEEDRA_FUTUREHOLDERITEM_FIELDS, d)
    FEEDRA_FUTUREHOLDERITEM_FIELDS(FEEDRA_FORM_READ)
}
void readItem(const bson::BSONObj& d, SgtHgtOwnSharesDetail& r) {
    FEEDRA_PICK(FEEDRA_SGTHGTOWNSHARESDETAIL_FIELDS, d)
    FEEDRA_SGTHGTOWNSHARESDETAIL_FIELDS(FEEDRA_FORM_READ)
}

template <class Item>
void appendItems(bson::BSONObjBuilder& b, const char* key, const std::vector<Item>& items) {
    bson::BSONArrayBuilder array(b.subarrayStart(key));
    const int start = codec_detail::openedAt(array);
    for (const Item& item : items) {
        bson::BSONObjBuilder sub(array.subobjStart());
        const int itemStart = codec_detail::openedAt(sub);
        writeItem(sub, item);
        codec_detail::finishChecked(sub, itemStart);
    }
    codec_detail::finishChecked(array, start);
}

// Anything but an array leaves the list empty. Each item must be an embedded
// document (an array passes too); any other item raises the BSON library's
// "expected an object" error, which ends the reading with the items before
// it kept. The array is walked with its iterator.
template <class Item>
void readItems(const bson::BSONElement& field, std::vector<Item>& out) {
    if (field.type() != bson::Array) return;
    bson::BSONObjIterator it(field.embeddedObject());
    while (it.more()) {
        bson::BSONObj doc = it.next().embeddedObjectUserCheck();
        Item item;
        readItem(doc, item);
        out.push_back(std::move(item));
    }
}

void fillFutureHolderRank(const bson::BSONObj& d, FutureHolderRank& r) {
    bson::BSONElement e = d.getField("G");
    if (!e.eoo()) utils::Codec<int64>::bsonValue(e, r.time);
    readItems(d.getField("1"), r.value1);
    readItems(d.getField("2"), r.value2);
    readItems(d.getField("3"), r.value3);
}

void fillSgtHgtOwnSharesRank(const bson::BSONObj& d, SgtHgtOwnSharesRank& r) {
    bson::BSONElement e = d.getField("G");
    if (!e.eoo()) utils::Codec<int64>::bsonValue(e, r.time);
    readItems(d.getField("a"), r.valueA);
}

// ---- LongHuBang -------------------------------------------------------------------

// "2" comes before "0" and "1".
#define FEEDRA_LONGHUBANG_FORM(X)                                                           \
    X(int64, time, "G", 0) X(std::string, value2, "2", {}) X(std::string, value0, "0", {})  \
    X(std::string, value1, "1", {}) X(std::string, value3, "3", {})                         \
    X(std::string, value4, "4", {}) X(std::string, value5, "5", {})                         \
    X(std::string, value6, "6", {}) X(std::string, value7, "7", {})                         \
    FEEDRA_LONGHUBANG_TABLE_FIELDS(X)

void fillLongHuBang(const bson::BSONObj& d, LongHuBang& r) {
    FEEDRA_PICK(FEEDRA_LONGHUBANG_FORM, d)
    FEEDRA_LONGHUBANG_FORM(FEEDRA_FORM_READ)
}

}  // namespace

void futureHolderRank2BsonRaw(bson::BSONObjBuilder& b, const std::shared_ptr<FeedraBase>& record) {
    const FutureHolderRank* p = recordAs<FutureHolderRank>(record);
    if (!p) return;
    utils::Codec<int64>::appendToBuilder(b, "G", p->time);
    appendItems(b, "1", p->value1);
    appendItems(b, "2", p->value2);
    appendItems(b, "3", p->value3);
}

std::shared_ptr<FutureHolderRank> bsonRaw2FutureHolderRank(const bson::BSONObj document) {
    return readKeepingPartial<FutureHolderRank>(document, fillFutureHolderRank);
}

void sgtHgtOwnShareRank2BsonRaw(bson::BSONObjBuilder& b, const std::shared_ptr<FeedraBase>& record) {
    const SgtHgtOwnSharesRank* p = recordAs<SgtHgtOwnSharesRank>(record);
    if (!p) return;
    utils::Codec<int64>::appendToBuilder(b, "G", p->time);
    appendItems(b, "a", p->valueA);
}

std::shared_ptr<SgtHgtOwnSharesRank> bsonRaw2SgtHgtOwnSharesRank(const bson::BSONObj document) {
    return readKeepingPartial<SgtHgtOwnSharesRank>(document, fillSgtHgtOwnSharesRank);
}

void longHuBang2BsonRaw(bson::BSONObjBuilder& b, const std::shared_ptr<FeedraBase>& record) {
    const LongHuBang* p = recordAs<LongHuBang>(record);
    if (!p) return;
    const LongHuBang& r = *p;
    FEEDRA_LONGHUBANG_FORM(FEEDRA_FORM_WRITE)
}

std::shared_ptr<LongHuBang> bsonRaw2LongHuBangData(const bson::BSONObj document) {
    return readKeepingPartial<LongHuBang>(document, fillLongHuBang);
}

}  // namespace feedra
