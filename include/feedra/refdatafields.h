#pragma once
// Field lists of the reference records (see feedra/fieldlist.h for the form of
// an entry). Each list follows the base's `time` ("G" where the record has a
// BSON form); field valueN travels under the key "N". The extra... members of
// the records without BSON form are carried along: the library only
// constructs, copies and destroys them.

#include <string>

#include "utils/types.h"

// Notice (code 9000). No value0; the one number comes before the five texts
// (the BSON form writes it last).
#define FEEDRA_NOTICE_FIELDS(X)                                                \
    X(int32, value6, "6", 0)                                                   \
    X(std::string, value1, "1", {})                                            \
    X(std::string, value2, "2", {})                                            \
    X(std::string, value3, "3", {})                                            \
    X(std::string, value4, "4", {})                                            \
    X(std::string, value5, "5", {})

// QaData (code 7011).
#define FEEDRA_QADATA_FIELDS(X)                                                \
    X(int64, value0, "0", 0)                                                   \
    X(int64, value1, "1", 0)                                                   \
    X(std::string, value2, "2", {})                                            \
    X(int64, value3, "3", 0)                                                   \
    X(std::string, value4, "4", {})

// PrivateFundNavInfo (code 2020).
#define FEEDRA_PRIVATEFUNDNAVINFO_FIELDS(X)                                    \
    X(double, value0, "0", 0)                                                  \
    X(double, value1, "1", 0)

// GovernmentLoanRate (code 2032).
#define FEEDRA_GOVERNMENTLOANRATE_FIELDS(X)                                    \
    X(double, value0, "0", 0)

// FundInfo: no code, no BSON form.
#define FEEDRA_FUNDINFO_FIELDS(X)                                              \
    X(std::string, extraText1, "", {})                                         \
    X(std::string, extraText2, "", {})                                         \
    X(std::string, extraText3, "", {})                                         \
    X(int32, extraInt1, "", 0)                                                 \
    X(std::string, extraText4, "", {})                                         \
    X(std::string, extraText5, "", {})                                         \
    X(int64, extraValue1, "", 0)                                               \
    X(int32, extraInt2, "", 0)                                                 \
    X(int32, extraInt3, "", 0)

// IPOInfoData: no code, no BSON form.
#define FEEDRA_IPOINFODATA_FIELDS(X)                                           \
    X(std::string, extraText1, "", {})                                         \
    X(std::string, extraText2, "", {})                                         \
    X(std::string, extraText3, "", {})                                         \
    X(int64, extraValue1, "", 0)                                               \
    X(int64, extraValue2, "", 0)                                               \
    X(std::string, extraText4, "", {})                                         \
    X(int64, extraValue3, "", 0)                                               \
    X(int64, extraValue4, "", 0)                                               \
    X(int32, extraInt1, "", 0)                                                 \
    X(int32, extraInt2, "", 0)                                                 \
    X(int64, extraValue5, "", 0)                                               \
    X(int64, extraValue6, "", 0)                                               \
    X(int64, extraValue7, "", 0)                                               \
    X(int32, extraInt3, "", 0)                                                 \
    X(int32, extraInt4, "", 0)                                                 \
    X(int32, extraInt5, "", 0)                                                 \
    X(int32, extraInt6, "", 0)                                                 \
    X(int64, extraValue8, "", 0)                                               \
    X(int64, extraValue9, "", 0)                                               \
    X(int64, extraValue10, "", 0)                                              \
    X(int64, extraValue11, "", 0)                                              \
    X(int64, extraValue12, "", 0)

// ShareHolderTradeInfo: no code, no BSON form.
#define FEEDRA_SHAREHOLDERTRADEINFO_FIELDS(X)                                  \
    X(std::string, extraText1, "", {})                                         \
    X(std::string, extraText2, "", {})                                         \
    X(int32, extraInt1, "", 0)                                                 \
    X(int32, extraInt2, "", 0)                                                 \
    X(int32, extraInt3, "", 0)                                                 \
    X(std::string, extraText3, "", {})                                         \
    X(int32, extraInt4, "", 0)                                                 \
    X(int32, extraInt5, "", 0)                                                 \
    X(int64, extraValue1, "", 0)                                               \
    X(int64, extraValue2, "", 0)                                               \
    X(int64, extraValue3, "", 0)                                               \
    X(int64, extraValue4, "", 0)                                               \
    X(int64, extraValue5, "", 0)
