#include "feedra/refcodec.h"

#include "formtable.h"

namespace feedra {

using codec_detail::readKeepingPartial;
using codec_detail::readOrEmpty;
using codec_detail::readPassingErrors;
using codec_detail::recordAs;

namespace {

// Notice writes (and reads) its one number last, after the five texts,
// although the member comes first.
#define FEEDRA_NOTICE_FORM(X)                                                               \
    X(int64, time, "G", 0) X(std::string, value1, "1", {}) X(std::string, value2, "2", {})  \
    X(std::string, value3, "3", {}) X(std::string, value4, "4", {})                         \
    X(std::string, value5, "5", {}) X(int32, value6, "6", 0)
#define FEEDRA_QADATA_FORM(X) X(int64, time, "G", 0) FEEDRA_QADATA_FIELDS(X)
#define FEEDRA_PRIVATEFUNDNAV_FORM(X) X(int64, time, "G", 0) FEEDRA_PRIVATEFUNDNAVINFO_FIELDS(X)
#define FEEDRA_LOANRATE_FORM(X) X(int64, time, "G", 0) FEEDRA_GOVERNMENTLOANRATE_FIELDS(X)

}  // namespace

FEEDRA_ONE_ORDER_FORM(Notice, FEEDRA_NOTICE_FORM, notice2BsonRaw)
FEEDRA_ONE_ORDER_FORM(QaData, FEEDRA_QADATA_FORM, qaData2BsonRaw)
FEEDRA_ONE_ORDER_FORM(PrivateFundNavInfo, FEEDRA_PRIVATEFUNDNAV_FORM, privateFundNavInfo2BsonRaw)
FEEDRA_ONE_ORDER_FORM(GovernmentLoanRate, FEEDRA_LOANRATE_FORM, governmentLoanRate2BsonRaw)

std::shared_ptr<Notice> bsonRaw2Notice(const bson::BSONObj document) {
    return readOrEmpty<Notice>(document, fillNotice);
}
std::shared_ptr<QaData> bsonRaw2QaData(const bson::BSONObj document) {
    return readPassingErrors<QaData>(document, fillQaData);
}
std::shared_ptr<PrivateFundNavInfo> bsonRaw2PrivateFundNavInfo(const bson::BSONObj document) {
    return readKeepingPartial<PrivateFundNavInfo>(document, fillPrivateFundNavInfo);
}
std::shared_ptr<GovernmentLoanRate> bsonRaw2GovernmentLoanRate(const bson::BSONObj document) {
    return readPassingErrors<GovernmentLoanRate>(document, fillGovernmentLoanRate);
}

}  // namespace feedra
