// Between plain records and the database: a parsed drawing into a new database, a database
// (or one entity of it) back into records.
#pragma once

#include "dxf/records.h"
#include "host/database.h"

namespace cadhost::dxf {

// Checks what only the whole drawing can tell (block references, nesting); throws ParseFailure.
void checkDrawing(const Drawing& drawing);

// Builds the drawing into a database made with AcDbDatabase(false). The drawing must have
// passed checkDrawing. Runs under the host's own access (no opens). The drawing's entity lists
// are used up: each record is freed once its entity is in the database.
void buildDatabase(Drawing& drawing, AcDbDatabase& db);

// The database as records: tables, blocks, model space (erased objects left out). Model space
// comes as Drawing::modelSource, read from the database while the drawing is written: the
// database must stay as it is until then.
Drawing readDatabase(const AcDbDatabase& db);

// One entity as a record; false for classes that have no DXF form here.
bool entityRecord(const AcDbEntity* entity, Entity& out);

}  // namespace cadhost::dxf
