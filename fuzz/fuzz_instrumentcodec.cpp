// Feeds arbitrary bytes through the instrument and ETF component readers, both
// on the document itself and through the codecs on each of its elements, and
// writes back what was read.
#include <cstdint>
#include <cstring>
#include <vector>

#include "feedra/codecutil.h"
#include "jxservice/instrumentcodec.h"
#include "jxservice/instruments.h"

namespace {

template <class T>
void readAndWrite(const bson::BSONObj& doc) {
    T target;
    try {
        utils::bsonValueFromObj(doc, target);
    } catch (const bson::DBException&) {
    }
    // Elements are walked only in a document that passed validation.
    if (feedra::isValidDocument(doc)) {
        bson::BSONObjIterator it(doc);
        while (it.more()) {
            try {
                utils::Codec<T>::bsonValue(it.next(), target);
            } catch (const bson::DBException&) {
            }
        }
    }
    bson::BSONObjBuilder b;
    utils::Codec<T>::appendToBuilder(b, "v", target);
    b.obj();
    (void)utils::getKey(target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A document is made of the bytes only after its length field is checked
    // against them.
    if (size < 5) return 0;
    int32_t length;
    std::memcpy(&length, data, sizeof length);
    if (length < 5 || static_cast<size_t>(length) > size) return 0;
    std::vector<char> buffer(data, data + length);
    bson::BSONObj doc(buffer.data());

    readAndWrite<jxservice::CInstrumentDetail>(doc);
    readAndWrite<jxservice::CETFComponentStockInfo>(doc);
    double d = 0;
    try {
        utils::readFieldAsDouble(doc, "PriceTick", d);
        utils::readFieldAsDouble(doc, "a.b", d);
    } catch (const bson::DBException&) {
    }
    return 0;
}
