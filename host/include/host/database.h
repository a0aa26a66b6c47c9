// The drawing database of the stand-in host: objects, ids and handles, the typed open,
// entities, symbol tables and extended data. See host/README.md, "Database".
#pragma once

#include "host/dbobject.h"
#include "host/dbentity.h"
#include "host/dbsymtb.h"
#include "host/strict.h"
