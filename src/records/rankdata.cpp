/*
 * Defines the moves of the ranking records: FutureHolderItem field by field with no base part to
 * carry over, the other three through FEEDRA_RECORD_MOVES.
 */
#include "feedra/rankdata.h"

#include "recordmoves.h"

namespace feedra {

FutureHolderItem::FutureHolderItem(FutureHolderItem&& other) noexcept {
    FEEDRA_FUTUREHOLDERITEM_FIELDS(FEEDRA_FIELD_TAKE_OVER)
}

FutureHolderItem& FutureHolderItem::operator=(FutureHolderItem&& other) noexcept {
    // Self-assignment leaves the item untouched.
    if (this != &other) {
        FEEDRA_FUTUREHOLDERITEM_FIELDS(FEEDRA_FIELD_TAKE_OVER)
    }
    return *this;
}

FEEDRA_RECORD_MOVES(FutureHolderRank, FEEDRA_FUTUREHOLDERRANK_FIELDS)
FEEDRA_RECORD_MOVES(SgtHgtOwnSharesRank, FEEDRA_SGTHGTOWNSHARESRANK_FIELDS)
FEEDRA_RECORD_MOVES(LongHuBang, FEEDRA_LONGHUBANG_FIELDS)

}  // namespace feedra
