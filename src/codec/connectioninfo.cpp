/*
 * Maps ConnectionInfo to and from BSON through three codecs, for a value, a raw pointer and a
 * boost shared pointer, which all end in the same field writer and the same field reader. Writing
 * goes from a codec to appendDocument, which opens the embedded document, and on to appendElements
 * for the fields. Reading validates the embedded document once in embeddedDocument and then looks
 * up each key in fillFromValidated. The key names in those two field functions have to stay in
 * step, because a key that is not found is passed over without an error.
 */
#include "feedra/connectioninfo.h"

#include "feedra/codecutil.h"
#include "formtable.h"

namespace utils {

namespace {

// Reads `key` into `out` when present. The document has been validated by the
// caller; the keys hold no dot, so a plain lookup is the dotted lookup.
template <class T>
void readKey(const bson::BSONObj& document, const char* key, T& out) {
    bson::BSONElement e = document.getField(key);
    // A missing key comes back as an EOO element. Skipping it keeps the member's present value,
    // which is the default only if the caller passed a new object.
    if (!e.eoo()) Codec<T>::instance().bsonValue(e, out);
}

// Fields are looked up by name, so their order in the document does not matter, and of two equal
// keys the first one counts. Callers validate beforehand, since no check of the bytes is made
// here.
void fillFromValidated(const bson::BSONObj& document, feedra::ConnectionInfo& info) {
    readKey(document, "type", info.type);
    readKey(document, "pid", info.pid);
    readKey(document, "name", info.name);
    readKey(document, "name_zh", info.name_zh);
    readKey(document, "brokerId", info.brokerId);
    readKey(document, "investorId", info.investorId);
    readKey(document, "password", info.password);
    bson::BSONElement addrs = document.getField("addrs");
    // The list is appended to, not replaced: an `info` that already holds two addresses and a
    // document with three give five. The pointer forms avoid this by filling a new object.
    if (!addrs.eoo()) feedra::bsonArray2StringVector(addrs, info.addrs);
    readKey(document, "wholefeedra", info.wholefeedra);
}

// The embedded document of `element` when it is one and is sound.
bool embeddedDocument(const bson::BSONElement& element, bson::BSONObj& out) {
    // An array is refused here as well, although embeddedObject would accept it.
    if (element.type() != bson::Object) return false;
    // `out` is a view into the element's bytes, not a copy, so it must not outlive them. It is set
    // even when validation then fails, so callers go by the return value.
    out = element.embeddedObject();
    return feedra::isValidDocument(out);
}

// A null `info` still writes the key, with an empty document as its value. Reading that back
// through a pointer codec gives a new object with no key applied, not a null pointer.
void appendDocument(bson::BSONObjBuilder& builder, const char* key, const feedra::ConnectionInfo* info) {
    bson::BSONObjBuilder sub(builder.subobjStart(key));
    const int start = feedra::codec_detail::openedAt(sub);
    if (info) appendElements(sub, *info);
    feedra::codec_detail::finishChecked(sub, start);
}

// No key is passed, as the array builder numbers its items itself. A null entry becomes an empty
// document and so keeps the positions of the entries after it.
void appendDocument(bson::BSONArrayBuilder& builder, const feedra::ConnectionInfo* info) {
    bson::BSONObjBuilder sub(builder.subobjStart());
    const int start = feedra::codec_detail::openedAt(sub);
    if (info) appendElements(sub, *info);
    feedra::codec_detail::finishChecked(sub, start);
}

}  // namespace

// Adds the fields to a document the caller has opened and will finish, so it serves embedded and
// top-level documents alike.
void appendElements(bson::BSONObjBuilder& builder, const feedra::ConnectionInfo& info) {
    auto& intCodec = Codec<int>::instance();
    auto& textCodec = Codec<std::string>::instance();
    intCodec.appendToBuilder(builder, "type", info.type);
    intCodec.appendToBuilder(builder, "pid", info.pid);
    textCodec.appendToBuilder(builder, "name", info.name);
    textCodec.appendToBuilder(builder, "name_zh", info.name_zh);
    textCodec.appendToBuilder(builder, "brokerId", info.brokerId);
    textCodec.appendToBuilder(builder, "investorId", info.investorId);
    textCodec.appendToBuilder(builder, "password", info.password);
    feedra::stringVector2BsonArray(builder, "addrs", info.addrs);
    intCodec.appendToBuilder(builder, "wholefeedra", info.wholefeedra);
}

void bsonValueFromObj(bson::BSONObj document, feedra::ConnectionInfo& info) {
    // An unsound document leaves `info` untouched and nothing is returned, so a caller who must
    // tell the two cases apart has to call isValidDocument first.
    if (!feedra::isValidDocument(document)) return;
    fillFromValidated(document, info);
}

// Value form.
Codec<feedra::ConnectionInfo>& Codec<feedra::ConnectionInfo>::instance() {
    static Codec codec;
    return codec;
}
void Codec<feedra::ConnectionInfo>::appendToBuilder(bson::BSONObjBuilder& builder, const char* key,
                                                    const feedra::ConnectionInfo& value) const {
    appendDocument(builder, key, &value);
}
void Codec<feedra::ConnectionInfo>::appendToBuilderV2(bson::BSONObjBuilder& builder, const char* key,
                                                      const feedra::ConnectionInfo& value) const {
    // For this record the V2 methods write exactly what the plain ones do, in all three forms.
    appendDocument(builder, key, &value);
}
void Codec<feedra::ConnectionInfo>::appendToArrayBuilder(bson::BSONArrayBuilder& builder,
                                                         const feedra::ConnectionInfo& value) const {
    appendDocument(builder, &value);
}
void Codec<feedra::ConnectionInfo>::appendToArrayBuilderV2(bson::BSONArrayBuilder& builder,
                                                           const feedra::ConnectionInfo& value) const {
    appendDocument(builder, &value);
}
void Codec<feedra::ConnectionInfo>::bsonValue(const bson::BSONElement& element,
                                              feedra::ConnectionInfo& value) const {
    bson::BSONObj document;
    // Fills the caller's object in place, so members without a key in the document keep their
    // values.
    if (embeddedDocument(element, document)) fillFromValidated(document, value);
}

// Raw-pointer form.
Codec<feedra::ConnectionInfo*>& Codec<feedra::ConnectionInfo*>::instance() {
    static Codec codec;
    return codec;
}
void Codec<feedra::ConnectionInfo*>::appendToBuilder(bson::BSONObjBuilder& builder, const char* key,
                                                     const feedra::ConnectionInfo* const& value) const {
    appendDocument(builder, key, value);
}
void Codec<feedra::ConnectionInfo*>::appendToBuilderV2(bson::BSONObjBuilder& builder, const char* key,
                                                       const feedra::ConnectionInfo* const& value) const {
    appendDocument(builder, key, value);
}
void Codec<feedra::ConnectionInfo*>::appendToArrayBuilder(bson::BSONArrayBuilder& builder,
                                                          const feedra::ConnectionInfo* const& value) const {
    appendDocument(builder, value);
}
void Codec<feedra::ConnectionInfo*>::appendToArrayBuilderV2(bson::BSONArrayBuilder& builder,
                                                            const feedra::ConnectionInfo* const& value) const {
    appendDocument(builder, value);
}
// `value` must be null or point to an object made with new that nobody else will delete, because a
// successful read deletes it. When the element is not a sound embedded document, both the pointer
// and its object stay as they are.
void Codec<feedra::ConnectionInfo*>::bsonValue(const bson::BSONElement& element,
                                               feedra::ConnectionInfo*& value) const {
    bson::BSONObj document;
    if (!embeddedDocument(element, document)) return;
    // Allocated before the delete, so that an exception from new leaves the old object and the
    // pointer to it intact.
    feedra::ConnectionInfo* fresh = new feedra::ConnectionInfo();
    // The target owns what it points to: release it rather than leak it.
    delete value;
    // Stored before the fields are read: if a field's decoder throws, the partly filled object
    // already belongs to the target and does not leak.
    value = fresh;
    fillFromValidated(document, *fresh);
}

// Shared-pointer form.
Codec<boost::shared_ptr<feedra::ConnectionInfo>>& Codec<boost::shared_ptr<feedra::ConnectionInfo>>::instance() {
    static Codec codec;
    return codec;
}
void Codec<boost::shared_ptr<feedra::ConnectionInfo>>::appendToBuilder(
    bson::BSONObjBuilder& builder, const char* key, const boost::shared_ptr<feedra::ConnectionInfo>& value) const {
    // An empty shared pointer gives null here and is written as an empty document.
    appendDocument(builder, key, value.get());
}
void Codec<boost::shared_ptr<feedra::ConnectionInfo>>::appendToBuilderV2(
    bson::BSONObjBuilder& builder, const char* key, const boost::shared_ptr<feedra::ConnectionInfo>& value) const {
    appendDocument(builder, key, value.get());
}
void Codec<boost::shared_ptr<feedra::ConnectionInfo>>::appendToArrayBuilder(
    bson::BSONArrayBuilder& builder, const boost::shared_ptr<feedra::ConnectionInfo>& value) const {
    appendDocument(builder, value.get());
}
void Codec<boost::shared_ptr<feedra::ConnectionInfo>>::appendToArrayBuilderV2(
    bson::BSONArrayBuilder& builder, const boost::shared_ptr<feedra::ConnectionInfo>& value) const {
    appendDocument(builder, value.get());
}
void Codec<boost::shared_ptr<feedra::ConnectionInfo>>::bsonValue(
    const bson::BSONElement& element, boost::shared_ptr<feedra::ConnectionInfo>& value) const {
    bson::BSONObj document;
    if (!embeddedDocument(element, document)) return;
    // The pointer is replaced and the old object is not refilled, so others who share the old
    // object keep seeing its old values. If filling throws, `value` already holds the new, partly
    // filled object.
    value = boost::shared_ptr<feedra::ConnectionInfo>(new feedra::ConnectionInfo());
    fillFromValidated(document, *value);
}

}  // namespace utils
