#pragma once
// The record BSON codec: record type codes, shared helpers, the writer and
// reader of every record family, the dispatchers by record type code and the
// BSON form of connection descriptions.

#include "feedra/codecutil.h"
#include "feedra/connectioninfo.h"
#include "feedra/dispatch.h"
#include "feedra/fincodec.h"
#include "feedra/level2codec.h"
#include "feedra/quotedatatype.h"
#include "feedra/rankcodec.h"
#include "feedra/refcodec.h"
#include "feedra/snapshotcodec.h"
#include "feedra/statscodec.h"
