// Feeds arbitrary bytes, as a document, through the reader of every record
// type code, and encodes what was decoded with the writer of the same code.
#include <cstdint>
#include <cstring>
#include <vector>

#include "feedra/feedracodec.h"

using namespace feedra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A document is made of the bytes only after its length field is checked
    // against them.
    if (size < 5) return 0;
    int32_t length;
    std::memcpy(&length, data, sizeof length);
    if (length < 5 || static_cast<size_t>(length) > size) return 0;
    std::vector<char> buffer(data, data + length);
    bson::BSONObj doc(buffer.data());

    static const int codes[] = {
#define FEEDRA_FUZZ_CODE(code, name) code,
        FEEDRA_QUOTE_DATA_TYPES(FEEDRA_FUZZ_CODE)
#undef FEEDRA_FUZZ_CODE
        8000, 8999, 1803, -1};
    for (int code : codes) {
        try {
            std::shared_ptr<FeedraBase> record = bsonRaw2FeedraBase(code, doc);
            if (record) feedraBase2BsonRaw(code, record);
        } catch (const bson::DBException&) {
            // The readers that catch nothing let the BSON library's errors pass.
        }
    }
    return 0;
}
