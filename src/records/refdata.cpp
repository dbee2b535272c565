#include "feedra/refdata.h"

namespace feedra {

// Moves take the texts over and copy everything else, time included.
#define FEEDRA_REF_MOVES(Record, LIST)                                  \
    Record::Record(Record&& other) : FeedraBase(other) {                \
        LIST(FEEDRA_FIELD_TAKE_OVER)                                    \
    }                                                                   \
    Record& Record::operator=(Record&& other) {                         \
        if (this != &other) {                                           \
            FeedraBase::operator=(other);                               \
            LIST(FEEDRA_FIELD_TAKE_OVER)                                \
        }                                                               \
        return *this;                                                   \
    }

FEEDRA_REF_MOVES(QaData, FEEDRA_QADATA_FIELDS)
FEEDRA_REF_MOVES(FundInfo, FEEDRA_FUNDINFO_FIELDS)
FEEDRA_REF_MOVES(IPOInfoData, FEEDRA_IPOINFODATA_FIELDS)
FEEDRA_REF_MOVES(ShareHolderTradeInfo, FEEDRA_SHAREHOLDERTRADEINFO_FIELDS)

#undef FEEDRA_REF_MOVES

}  // namespace feedra
