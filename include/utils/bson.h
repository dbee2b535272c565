#pragma once
// The one place that brings in the BSON library. Everything else says bson::.
// Never write `using namespace mongo`: its enumerators String, Array and Object
// would leak into every includer.

#include <mongo/bson/bson.h>

#include "utils/types.h"

namespace bson = mongo;
