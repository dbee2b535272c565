// Feeds arbitrary bytes through the readers of the financial statement and
// reference records, encodes what was decoded and reads that back. The
// readers that let the codec's exceptions pass may raise the BSON library's
// exceptions, nothing else; a written document always reads back.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "feedra/feedracodec.h"

using namespace feedra;

namespace {

typedef void (*Writer)(bson::BSONObjBuilder&, const std::shared_ptr<FeedraBase>&);

bson::BSONObj encode(Writer writer, const std::shared_ptr<FeedraBase>& record) {
    bson::BSONObjBuilder b;
    writer(b, record);
    return b.obj();
}

// Decodes `doc`; what was decoded is encoded, and the written document must
// read back without failure into a record that writes the same bytes.
template <class R>
void roundTrip(Writer writer, std::shared_ptr<R> (*reader)(const bson::BSONObj), const bson::BSONObj& doc) {
    std::shared_ptr<R> record;
    try {
        record = reader(doc);
    } catch (const bson::DBException&) {
        return;
    }
    if (!record) return;
    bson::BSONObj written = encode(writer, record);
    std::shared_ptr<R> again = reader(written);
    if (!again) __builtin_trap();
    bson::BSONObj rewritten = encode(writer, again);
    if (written.objsize() != rewritten.objsize() ||
        std::memcmp(written.objdata(), rewritten.objdata(), written.objsize()) != 0)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    int32_t length;
    std::memcpy(&length, data, sizeof length);
    if (length < 5 || static_cast<size_t>(length) > size) return 0;
    std::vector<char> buffer(data, data + length);
    const bson::BSONObj doc(buffer.data());

#define FUZZ_FORM(writer, reader) roundTrip(writer, reader, doc);
    FUZZ_FORM(financeDataBalanceSheet2BsonRaw, bsonRaw2FinanceDataBalanceSheet)
    FUZZ_FORM(financeDataShareIncome2BsonRaw, bsonRaw2FinanceDataShareIncome)
    FUZZ_FORM(financeDataCashFlow2BsonRaw, bsonRaw2FinanceDataCashFlow)
    FUZZ_FORM(financeDataCapital2BsonRaw, bsonRaw2FinanceDataCapital)
    FUZZ_FORM(financeDataShareholder2BsonRaw, bsonRaw2FinanceDataShareholder)
    FUZZ_FORM(financeDataTop10Holder2BsonRaw, bsonRaw2FinanceDataTop10Holder)
    FUZZ_FORM(financeDataPerShare2BsonRaw, bsonRaw2FinanceDataPerShare)
    FUZZ_FORM(financeDataNews2BsonRaw, bsonRaw2FinanceDataNews)
    FUZZ_FORM(financeDataReport2BsonRaw, bsonRaw2FinanceDataReport)
    FUZZ_FORM(notice2BsonRaw, bsonRaw2Notice)
    FUZZ_FORM(qaData2BsonRaw, bsonRaw2QaData)
    FUZZ_FORM(privateFundNavInfo2BsonRaw, bsonRaw2PrivateFundNavInfo)
    FUZZ_FORM(governmentLoanRate2BsonRaw, bsonRaw2GovernmentLoanRate)
#undef FUZZ_FORM
    return 0;
}
