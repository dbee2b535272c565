#pragma once
// Move operations of a record generated from its field list (private to the
// records): `time` and numbers are copied, texts and containers taken over
// and left empty in the source; moving onto itself changes nothing.

#include "feedra/feedrabase.h"
#include "feedra/fieldlist.h"

#define FEEDRA_RECORD_MOVES(Record, LIST)                                     \
    Record::Record(Record&& other) noexcept : FeedraBase(other) {             \
        LIST(FEEDRA_FIELD_TAKE_OVER)                                          \
    }                                                                         \
    Record& Record::operator=(Record&& other) noexcept {                      \
        if (this != &other) {                                                 \
            FeedraBase::operator=(other);                                     \
            LIST(FEEDRA_FIELD_TAKE_OVER)                                      \
        }                                                                     \
        return *this;                                                         \
    }
