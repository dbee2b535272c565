#include "feedra/statsdata.h"

#include <utility>

#include "recordmoves.h"

namespace feedra {
namespace detail {

// Groups are taken over like texts and lists: the source is left empty.
inline void takeOver(SectorGroups& to, SectorGroups& from) {
    to = std::move(from);
    from.clear();
}

}  // namespace detail

FEEDRA_RECORD_MOVES(FullSectorInfo, FEEDRA_FULLSECTORINFO_FIELDS)
FEEDRA_RECORD_MOVES(SectorChangeHistory, FEEDRA_SECTORCHANGEHISTORY_FIELDS)
FEEDRA_RECORD_MOVES(MainContract, FEEDRA_MAINCONTRACT_FIELDS)
FEEDRA_RECORD_MOVES(WarehouseReceipt, FEEDRA_WAREHOUSERECEIPT_FIELDS)
FEEDRA_RECORD_MOVES(SgtHgtOwnSharesDetail, FEEDRA_SGTHGTOWNSHARESDETAIL_FIELDS)

SectorIndex::SectorIndex() = default;
SectorIndex::SectorIndex(const SectorIndex& other) = default;
SectorIndex& SectorIndex::operator=(const SectorIndex& other) = default;
SectorIndex::~SectorIndex() = default;

}  // namespace feedra
