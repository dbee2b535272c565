#pragma once
// Opening a push in a buffer kept from push to push (the lent MirrorPushBuffer).

#include <string>
#include <vector>

#include "feedra/mirrordecode.h"

namespace feedra {

// openMirrorPush, with `room` used as a reusable output area: it keeps at
// least its size, so only its start holds this push's bytes (the document
// points there; whatever follows is left over and never read).
MirrorDecodeStatus openMirrorPushInRoom(const std::string& market, const bson::BSONObj& push,
                                        std::vector<unsigned char>& room, bson::BSONObj& document);

}  // namespace feedra
