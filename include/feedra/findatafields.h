/*
 * Describes nine record types as lists of entries, each list a macro that takes another macro and
 * applies it to every entry. Expanded inside a struct body with FEEDRA_FIELD_MEMBER, as findata.h
 * does, a list yields the members with their defaults, so entry order becomes member order. Walked
 * by the codec, the same entries give the order in which keys are written and looked up, so one
 * edit here changes both sides together. Keys must differ within a record, because a reader takes
 * the first element of a name. Nothing expands here, so the types an entry names must be visible
 * where the list is used.
 */
#pragma once
// Field lists of the financial statement records (see feedra/fieldlist.h for
// the form of an entry). Each list follows the base's `time`, which every
// record here carries under the BSON key "G"; field valueN travels under the
// key "N". The library gives none of the values a meaning.
//
// The records whose members include an array of carried-along values
// (`extraValues`, never encoded) have their list in two halves, _HEAD before
// the array and _TAIL after it, so that the codec can walk the keyed fields
// without the array; the record's full list puts the three together.

#include <cstddef>
#include <string>

#include "utils/types.h"

namespace feedra {

// N carried-along 8-byte values: zeroed, copied, never read by the library.
template <std::size_t N>
using ExtraValues = int64[N];

}  // namespace feedra

// FinanceDataBalanceSheet (code 7001): value145 is the second field, not the last.
#define FEEDRA_FINANCEDATABALANCESHEET_HEAD(X)                                                    \
    X(int64, value0, "0", 0) X(int64, value145, "145", 0) X(double, value1, "1", 0)               \
    X(double, value2, "2", 0) X(double, value3, "3", 0) X(double, value4, "4", 0)                 \
    X(double, value5, "5", 0) X(double, value6, "6", 0) X(double, value7, "7", 0)                 \
    X(double, value8, "8", 0) X(double, value9, "9", 0) X(double, value10, "10", 0)               \
    X(double, value11, "11", 0) X(double, value12, "12", 0) X(double, value13, "13", 0)           \
    X(double, value14, "14", 0) X(double, value15, "15", 0) X(double, value16, "16", 0)           \
    X(double, value17, "17", 0) X(double, value18, "18", 0) X(double, value19, "19", 0)           \
    X(double, value20, "20", 0) X(double, value21, "21", 0) X(double, value22, "22", 0)           \
    X(double, value23, "23", 0) X(double, value24, "24", 0) X(double, value25, "25", 0)           \
    X(double, value26, "26", 0) X(double, value27, "27", 0) X(double, value28, "28", 0)           \
    X(double, value29, "29", 0) X(double, value30, "30", 0) X(double, value31, "31", 0)           \
    X(double, value32, "32", 0) X(double, value33, "33", 0) X(double, value34, "34", 0)           \
    X(double, value35, "35", 0) X(double, value36, "36", 0) X(double, value37, "37", 0)           \
    X(double, value38, "38", 0) X(double, value39, "39", 0) X(double, value40, "40", 0)           \
    X(double, value41, "41", 0) X(double, value42, "42", 0) X(double, value43, "43", 0)           \
    X(double, value44, "44", 0) X(double, value45, "45", 0) X(double, value46, "46", 0)           \
    X(double, value47, "47", 0) X(double, value48, "48", 0) X(double, value49, "49", 0)           \
    X(double, value50, "50", 0) X(double, value51, "51", 0) X(double, value52, "52", 0)           \
    X(double, value53, "53", 0) X(double, value54, "54", 0) X(double, value55, "55", 0)           \
    X(double, value56, "56", 0) X(double, value57, "57", 0) X(double, value58, "58", 0)           \
    X(double, value59, "59", 0) X(double, value60, "60", 0) X(double, value61, "61", 0)           \
    X(double, value62, "62", 0) X(double, value63, "63", 0) X(double, value64, "64", 0)           \
    X(double, value65, "65", 0) X(double, value66, "66", 0) X(double, value67, "67", 0)           \
    X(double, value68, "68", 0) X(double, value69, "69", 0) X(double, value70, "70", 0)           \
    X(double, value71, "71", 0) X(double, value72, "72", 0) X(double, value73, "73", 0)           \
    X(double, value74, "74", 0) X(double, value75, "75", 0) X(double, value76, "76", 0)           \
    X(double, value77, "77", 0) X(double, value78, "78", 0) X(double, value79, "79", 0)           \
    X(double, value80, "80", 0) X(double, value81, "81", 0) X(double, value82, "82", 0)           \
    X(double, value83, "83", 0) X(double, value84, "84", 0) X(double, value85, "85", 0)           \
    X(double, value86, "86", 0) X(double, value87, "87", 0) X(double, value88, "88", 0)           \
    X(double, value89, "89", 0) X(double, value90, "90", 0) X(double, value91, "91", 0)           \
    X(double, value92, "92", 0) X(double, value93, "93", 0) X(double, value94, "94", 0)           \
    X(double, value95, "95", 0) X(double, value96, "96", 0) X(double, value97, "97", 0)           \
    X(double, value98, "98", 0) X(double, value99, "99", 0) X(double, value100, "100", 0)         \
    X(double, value101, "101", 0) X(double, value102, "102", 0) X(double, value103, "103", 0)     \
    X(double, value104, "104", 0) X(double, value105, "105", 0) X(double, value106, "106", 0)     \
    X(double, value107, "107", 0) X(double, value108, "108", 0) X(double, value109, "109", 0)     \
    X(double, value110, "110", 0)

// These 34 entries, with the 112 of the head, make the record's 146 numbered fields. Texts default
// to {} and not 0, because a literal 0 would convert to a null const char*, which std::string must
// not be built from. Order decides what survives a failed read: bsonRaw2FinanceDataBalanceSheet
// returns what it filled before the failing field, so a bad value112 leaves the head and value111
// set and value113 onwards at their defaults. The head has already used key "145", so a field
// added after value144 needs 146 or higher.
#define FEEDRA_FINANCEDATABALANCESHEET_TAIL(X)                                                    \
    X(std::string, value111, "111", {}) X(int32, value112, "112", 0)                              \
    X(int32, value113, "113", 0) X(std::string, value114, "114", {})                              \
    X(std::string, value115, "115", {}) X(double, value116, "116", 0)                             \
    X(double, value117, "117", 0) X(double, value118, "118", 0) X(double, value119, "119", 0)     \
    X(double, value120, "120", 0) X(double, value121, "121", 0) X(double, value122, "122", 0)     \
    X(double, value123, "123", 0) X(double, value124, "124", 0) X(double, value125, "125", 0)     \
    X(double, value126, "126", 0) X(double, value127, "127", 0) X(double, value128, "128", 0)     \
    X(double, value129, "129", 0) X(double, value130, "130", 0) X(double, value131, "131", 0)     \
    X(double, value132, "132", 0) X(double, value133, "133", 0) X(double, value134, "134", 0)     \
    X(double, value135, "135", 0) X(double, value136, "136", 0) X(double, value137, "137", 0)     \
    X(double, value138, "138", 0) X(double, value139, "139", 0) X(double, value140, "140", 0)     \
    X(double, value141, "141", 0) X(double, value142, "142", 0) X(double, value143, "143", 0)     \
    X(double, value144, "144", 0)

// X is handed on by name: a function-like macro stays unexpanded until an entry of the head or
// tail puts parentheses after it. With FEEDRA_FIELD_MEMBER the result runs from int64 value0 = 0;
// to double value110 = 0; then ::feedra::ExtraValues<14> extraValues = {}; then std::string
// value111 = {}; and so on. The alias is needed because C++ has no declaration of the form
// int64[14] extraValues, and the {} zeroes all 14 values. FEEDRA_FIELD_TAKE_OVER cannot be applied
// to this full list, since the generic takeOver assigns its argument and arrays cannot be
// assigned.
#define FEEDRA_FINANCEDATABALANCESHEET_FIELDS(X)                                                  \
    FEEDRA_FINANCEDATABALANCESHEET_HEAD(X)                                                        \
    X(::feedra::ExtraValues<14>, extraValues, "", {})                                              \
    FEEDRA_FINANCEDATABALANCESHEET_TAIL(X)

// FinanceDataShareIncome (code 7002).
#define FEEDRA_FINANCEDATASHAREINCOME_HEAD(X)                                                     \
    X(int64, value0, "0", 0) X(int64, value1, "1", 0) X(int64, value2, "2", 0)                    \
    X(double, value3, "3", 0) X(double, value4, "4", 0) X(double, value5, "5", 0)                 \
    X(double, value6, "6", 0) X(double, value7, "7", 0) X(double, value8, "8", 0)                 \
    X(double, value9, "9", 0) X(double, value10, "10", 0) X(double, value11, "11", 0)             \
    X(double, value12, "12", 0) X(double, value13, "13", 0) X(double, value14, "14", 0)           \
    X(double, value15, "15", 0) X(double, value16, "16", 0) X(double, value17, "17", 0)           \
    X(double, value18, "18", 0) X(double, value19, "19", 0) X(double, value20, "20", 0)           \
    X(double, value21, "21", 0) X(double, value22, "22", 0) X(double, value23, "23", 0)           \
    X(double, value24, "24", 0) X(double, value25, "25", 0) X(double, value26, "26", 0)           \
    X(double, value27, "27", 0) X(double, value28, "28", 0) X(double, value29, "29", 0)           \
    X(double, value30, "30", 0) X(double, value31, "31", 0) X(double, value32, "32", 0)           \
    X(double, value33, "33", 0) X(double, value34, "34", 0) X(double, value35, "35", 0)           \
    X(double, value36, "36", 0) X(double, value37, "37", 0) X(double, value38, "38", 0)           \
    X(double, value39, "39", 0) X(double, value40, "40", 0) X(double, value41, "41", 0)           \
    X(double, value42, "42", 0) X(double, value43, "43", 0) X(double, value44, "44", 0)           \
    X(double, value45, "45", 0) X(double, value46, "46", 0) X(double, value47, "47", 0)           \
    X(double, value48, "48", 0) X(double, value49, "49", 0) X(double, value50, "50", 0)           \
    X(double, value51, "51", 0)

// Twenty entries, fields 52 to 71, complete the 72 that the head begins with 0 to 51. The type of
// an entry does two jobs: it declares the member and selects the scalar codec, so changing value53
// from int32 to double also changes the stored form. Name and key are paired by hand and the
// compiler does not compare them; a wrong key would still survive a write and read through this
// list, yet no longer match documents stored under the right one. Do not put a // comment between
// entries: the backslashes join the lines first, so it would swallow the rest of the list.
#define FEEDRA_FINANCEDATASHAREINCOME_TAIL(X)                                                     \
    X(std::string, value52, "52", {}) X(int32, value53, "53", 0) X(int32, value54, "54", 0)       \
    X(std::string, value55, "55", {}) X(std::string, value56, "56", {})                           \
    X(double, value57, "57", 0) X(double, value58, "58", 0) X(double, value59, "59", 0)           \
    X(double, value60, "60", 0) X(double, value61, "61", 0) X(double, value62, "62", 0)           \
    X(double, value63, "63", 0) X(double, value64, "64", 0) X(double, value65, "65", 0)           \
    X(double, value66, "66", 0) X(double, value67, "67", 0) X(double, value68, "68", 0)           \
    X(double, value69, "69", 0) X(double, value70, "70", 0) X(double, value71, "71", 0)

// The array sits between value51 and value52, so its length is part of the record's layout: 13
// values of 8 bytes take 104 bytes, and another length shifts value52 and every member after it.
// All code that includes the record must then be rebuilt together. The leading :: lets the alias
// resolve from whatever namespace the list is expanded in. The empty key marks an entry without a
// BSON form; an expansion that encodes each entry it meets should therefore be given the head and
// then the tail, not this list, or it would meet an array and a key of "".
#define FEEDRA_FINANCEDATASHAREINCOME_FIELDS(X)                                                   \
    FEEDRA_FINANCEDATASHAREINCOME_HEAD(X)                                                         \
    X(::feedra::ExtraValues<13>, extraValues, "", {})                                              \
    FEEDRA_FINANCEDATASHAREINCOME_TAIL(X)

// FinanceDataCashFlow (code 7003): value110 is the third field, not the last.
#define FEEDRA_FINANCEDATACASHFLOW_HEAD(X)                                                        \
    X(int64, value0, "0", 0) X(int64, value1, "1", 0) X(int64, value110, "110", 0)                \
    X(double, value2, "2", 0) X(double, value3, "3", 0) X(double, value4, "4", 0)                 \
    X(double, value5, "5", 0) X(double, value6, "6", 0) X(double, value7, "7", 0)                 \
    X(double, value8, "8", 0) X(double, value9, "9", 0) X(double, value10, "10", 0)               \
    X(double, value11, "11", 0) X(double, value12, "12", 0) X(double, value13, "13", 0)           \
    X(double, value14, "14", 0) X(double, value15, "15", 0) X(double, value16, "16", 0)           \
    X(double, value17, "17", 0) X(double, value18, "18", 0) X(double, value19, "19", 0)           \
    X(double, value20, "20", 0) X(double, value21, "21", 0) X(double, value22, "22", 0)           \
    X(double, value23, "23", 0) X(double, value24, "24", 0) X(double, value25, "25", 0)           \
    X(double, value26, "26", 0) X(double, value27, "27", 0) X(double, value28, "28", 0)           \
    X(double, value29, "29", 0) X(double, value30, "30", 0) X(double, value31, "31", 0)           \
    X(double, value32, "32", 0) X(double, value33, "33", 0) X(double, value34, "34", 0)           \
    X(double, value35, "35", 0) X(double, value36, "36", 0) X(double, value37, "37", 0)           \
    X(double, value38, "38", 0) X(double, value39, "39", 0) X(double, value40, "40", 0)           \
    X(double, value41, "41", 0) X(double, value42, "42", 0) X(double, value43, "43", 0)           \
    X(double, value44, "44", 0) X(double, value45, "45", 0) X(double, value46, "46", 0)           \
    X(double, value47, "47", 0) X(double, value48, "48", 0) X(double, value49, "49", 0)           \
    X(double, value50, "50", 0) X(double, value51, "51", 0) X(double, value52, "52", 0)           \
    X(double, value53, "53", 0) X(double, value54, "54", 0) X(double, value55, "55", 0)           \
    X(double, value56, "56", 0) X(double, value57, "57", 0) X(double, value58, "58", 0)           \
    X(double, value59, "59", 0) X(double, value60, "60", 0) X(double, value61, "61", 0)           \
    X(double, value62, "62", 0) X(double, value63, "63", 0) X(double, value64, "64", 0)           \
    X(double, value65, "65", 0) X(double, value66, "66", 0) X(double, value67, "67", 0)           \
    X(double, value68, "68", 0) X(double, value69, "69", 0) X(double, value70, "70", 0)           \
    X(double, value71, "71", 0) X(double, value72, "72", 0) X(double, value73, "73", 0)           \
    X(double, value74, "74", 0) X(double, value75, "75", 0) X(double, value76, "76", 0)           \
    X(double, value77, "77", 0) X(double, value78, "78", 0) X(double, value79, "79", 0)           \
    X(double, value80, "80", 0) X(double, value81, "81", 0) X(double, value82, "82", 0)           \
    X(double, value83, "83", 0) X(double, value84, "84", 0) X(double, value85, "85", 0)           \
    X(double, value86, "86", 0) X(double, value87, "87", 0) X(double, value88, "88", 0)           \
    X(double, value89, "89", 0)

// Fields 90 to 109, twenty entries, follow the 91 of the head and bring the record to 111. The
// numbering ends at 109 here, but 110 is not free: the head has it as its third entry, so the next
// unused key is "111". A written document thus runs "G", "0", "1", "110", "2" to "89", then "90"
// to "109", 112 keys in all. Readers find fields by name, so moving an entry does not hide values
// in stored documents, but it does change the written order, the member's place in the record and
// which fields are filled before a failure.
#define FEEDRA_FINANCEDATACASHFLOW_TAIL(X)                                                        \
    X(std::string, value90, "90", {}) X(int32, value91, "91", 0) X(int32, value92, "92", 0)       \
    X(std::string, value93, "93", {}) X(std::string, value94, "94", {})                           \
    X(double, value95, "95", 0) X(double, value96, "96", 0) X(double, value97, "97", 0)           \
    X(double, value98, "98", 0) X(double, value99, "99", 0) X(double, value100, "100", 0)         \
    X(double, value101, "101", 0) X(double, value102, "102", 0) X(double, value103, "103", 0)     \
    X(double, value104, "104", 0) X(double, value105, "105", 0) X(double, value106, "106", 0)     \
    X(double, value107, "107", 0) X(double, value108, "108", 0) X(double, value109, "109", 0)

// A new keyed field belongs in the head or the tail, from where it reaches this list by itself.
// Written directly next to the array here, it would become a member, with its default and its
// copy, but a codec walking the two halves would pass it by without an error. The defaulted copy
// operations copy the six array values element by element. A move built from
// FEEDRA_FIELD_TAKE_OVER has to treat them apart: take over the head, copy the array, take over
// the tail, whose value90, value93 and value94 are the texts to be emptied.
#define FEEDRA_FINANCEDATACASHFLOW_FIELDS(X)                                                      \
    FEEDRA_FINANCEDATACASHFLOW_HEAD(X)                                                            \
    X(::feedra::ExtraValues<6>, extraValues, "", {})                                               \
    FEEDRA_FINANCEDATACASHFLOW_TAIL(X)

// FinanceDataPerShare (code 7008).
#define FEEDRA_FINANCEDATAPERSHARE_HEAD(X)                                                        \
    X(int64, value0, "0", 0) X(int64, value1, "1", 0) X(double, value2, "2", 0)                   \
    X(double, value3, "3", 0) X(double, value4, "4", 0) X(double, value5, "5", 0)                 \
    X(double, value6, "6", 0) X(double, value7, "7", 0) X(double, value8, "8", 0)                 \
    X(double, value9, "9", 0) X(double, value10, "10", 0) X(double, value11, "11", 0)             \
    X(double, value12, "12", 0) X(double, value13, "13", 0) X(double, value14, "14", 0)           \
    X(double, value15, "15", 0) X(double, value16, "16", 0) X(double, value17, "17", 0)           \
    X(double, value18, "18", 0) X(double, value19, "19", 0) X(double, value20, "20", 0)           \
    X(double, value21, "21", 0) X(double, value22, "22", 0) X(double, value23, "23", 0)           \
    X(double, value24, "24", 0) X(double, value25, "25", 0) X(double, value26, "26", 0)           \
    X(double, value27, "27", 0)

// There is no tail because the array of 15 values comes last; the head alone holds the 28 keyed
// fields, which with "G" make 29 keys. The next keyed field would be value28 at the end of the
// head, which pushes the array back by its size. Every member is a number, so the record declares
// no moves and an rvalue binds to its defaulted copy; adding a text would call for move operations
// like those of the other records with texts, or the source would keep its text.
// FinanceDataCapital differs: its unkeyed `extra` stands in its single list, so a walk that
// encodes must skip it there.
#define FEEDRA_FINANCEDATAPERSHARE_FIELDS(X)                                                      \
    FEEDRA_FINANCEDATAPERSHARE_HEAD(X)                                                            \
    X(::feedra::ExtraValues<15>, extraValues, "", {})

// FinanceDataCapital (code 7004). `extra` is carried along, never encoded.
#define FEEDRA_FINANCEDATACAPITAL_FIELDS(X)                                    \
    X(int64, value0, "0", 0)                                                   \
    X(int64, value1, "1", 0)                                                   \
    X(double, value2, "2", 0)                                                  \
    X(double, value3, "3", 0)                                                  \
    X(double, value4, "4", 0)                                                  \
    X(double, value5, "5", 0)                                                  \
    X(int64, extra, "", 0)

// FinanceDataShareholder (code 7005).
#define FEEDRA_FINANCEDATASHAREHOLDER_FIELDS(X)                                \
    X(int64, value0, "0", 0)                                                   \
    X(int64, value1, "1", 0)                                                   \
    X(double, value2, "2", 0)                                                  \
    X(double, value3, "3", 0)                                                  \
    X(double, value4, "4", 0)                                                  \
    X(double, value5, "5", 0)                                                  \
    X(double, value6, "6", 0)                                                  \
    X(double, value7, "7", 0)

// FinanceDataTop10Holder (codes 7006 and 7007).
#define FEEDRA_FINANCEDATATOP10HOLDER_FIELDS(X)                                \
    X(int64, value0, "0", 0)                                                   \
    X(int64, value1, "1", 0)                                                   \
    X(std::string, value2, "2", {})                                            \
    X(std::string, value3, "3", {})                                            \
    X(double, value4, "4", 0)                                                  \
    X(std::string, value5, "5", {})                                            \
    X(double, value6, "6", 0)                                                  \
    X(std::string, value7, "7", {})                                            \
    X(int32, value8, "8", 0)

// FinanceDataNews (code 7009).
#define FEEDRA_FINANCEDATANEWS_FIELDS(X)                                       \
    X(int64, value0, "0", 0)                                                   \
    X(std::string, value1, "1", {})                                            \
    X(int64, value2, "2", 0)                                                   \
    X(std::string, value3, "3", {})

// FinanceDataReport (code 7010).
#define FEEDRA_FINANCEDATAREPORT_FIELDS(X)                                     \
    X(int64, value0, "0", 0)                                                   \
    X(std::string, value1, "1", {})                                            \
    X(int64, value2, "2", 0)                                                   \
    X(int64, value3, "3", 0)
