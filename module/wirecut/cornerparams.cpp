#include "wirecut/cornerparams.h"

#include <cstring>

#include "common/dbutils.h"
#include "host/core.h"
#include "host/database.h"
#include "host/dbobject.h"
#include "host/dbsymtb.h"
#include "host/editor.h"

void CPStrParams::SetDefaults()
{
    lineCornerMode = "A";
    leadInJoints = "Y";
    shortSideFactor = 0.4;
    tangencyTolerance = 0.5;
    reliefSize3 = 0.0;
    maxThreadingDistance = 0.0;
    minEntrySide = 0.5;
    relocateCount = 0.0;
    relocateMode = 0.0;
    minEntryArcRadius = 0.5;
}

namespace {

// A reference names a block of the drawing's table, so without that block there is nothing to
// pick: a pick per vertex costs a distance test per entity under the box.
bool BlockIsDefined(const char* blockName)
{
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* table = nullptr;
    if (db == nullptr || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return true;
    AcDbObjectId id;
    const bool defined = table->getAt(blockName, id, true) == Acad::eOk;
    table->close();
    return defined;
}

}  // namespace

bool IsBlockAtPoint(const char* blockName, const AcGePoint3d& point)
{
    if (blockName == nullptr || !BlockIsDefined(blockName)) return false;
    ads_name ss = {0, 0};
    const int count = PickAtPoint(point, ss);
    if (count <= 0) return false;
    bool found = false;
    for (int k = 0; k < count && !found; ++k) {
        ads_name ent = {0, 0};
        if (acedSSName(ss, k, ent) != RTNORM) continue;
        AcDbObjectId id;
        if (acdbGetObjectId(id, ent) != Acad::eOk || id.isNull()) continue;
        CString name;
        if (!GetBlockRefName(id, name)) continue;
        found = std::strcmp(static_cast<const char*>(name), blockName) == 0;
    }
    acedSSFree(ss);
    return found;
}
