/*
 * Gives the module short calls for drawing work: redrawing, adding entities, extended data,
 * extents, and selection by point or rectangle. The database helpers open what they need by id or
 * from the working database, test every open, and turn a failure into false, zero or the null id.
 * The three point picks share PickOnce and differ only in how they set PICKBOX around it.
 * CSysVarSaver and CDocLock tie a change in the host to a scope, so an early return undoes it as
 * well.
 */
#include "common/dbutils.h"

#include <algorithm>
#include <cstring>

#include "host/dbentity.h"
#include "host/dbsymtb.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "shell/modulestate.h"

// ---- guards ------------------------------------------------------------------------------------

CSysVarSaver::CSysVarSaver(const char* name, short value) : m_name(name)
{
    // The old value has to be read before the new one is written; the other way round the
    // destructor would restore the new value.
    Save();
    resbuf rb{};
    // restype tells the host which member of the union to read, so it must match the member filled
    // below: RTSHORT with rint, RTREAL with rreal.
    rb.restype = RTSHORT;
    rb.resval.rint = value;
    acedSetVar(m_name, &rb);
}

CSysVarSaver::CSysVarSaver(const char* name, double value) : m_name(name)
{
    Save();
    resbuf rb{};
    rb.restype = RTREAL;
    rb.resval.rreal = value;
    acedSetVar(m_name, &rb);
}

void CSysVarSaver::Save()
{
    // The host fills in the type together with the value, so the destructor can write m_saved back
    // as it is, whatever kind of variable it came from.
    m_haveSaved = acedGetVar(m_name, &m_saved) == RTNORM;
}

CSysVarSaver::~CSysVarSaver()
{
    if (!m_haveSaved) return;
    // The write comes before the string is released below, because it still reads that string.
    acedSetVar(m_name, &m_saved);
    // A string value is the host's copy and ours to release.
    if (m_saved.restype == RTSTR && m_saved.resval.rstring != nullptr) {
        acutDelString(m_saved.resval.rstring);
    }
}

CDocLock::CDocLock()
{
    AcApDocManager* manager = acDocManagerPtr();
    if (manager != nullptr) {
        manager->lockDocument(manager->curDocument(), AcAp::kWrite, nullptr, nullptr, true);
    }
}

CDocLock::~CDocLock()
{
    AcApDocManager* manager = acDocManagerPtr();
    if (manager != nullptr) manager->unlockDocument(manager->curDocument());
}

AcTransactionManager* CurTransactionManager()
{
    AcApDocManager* manager = acDocManagerPtr();
    if (manager == nullptr) return nullptr;
    AcApDocument* doc = manager->curDocument();
    return doc != nullptr ? doc->transactionManager() : nullptr;
}

// ---- database helpers --------------------------------------------------------------------------

namespace {

// Null when the host services are not there. The callers in this file test for it before they open
// a table.
AcDbDatabase* WorkingDatabase()
{
    return s_pServices != nullptr ? s_pServices->workingDatabase() : nullptr;
}

}  // namespace

void RefreshDisplay()
{
    // Taken before anything is opened, because an entity is opened for write further down. Being a
    // local, the lock is dropped on each of the early returns too.
    CDocLock lock;
    AcDbDatabase* db = WorkingDatabase();
    if (db == nullptr) return;

    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return;
    AcDbBlockTableRecord* modelSpace = nullptr;
    const Acad::ErrorStatus es = table->getAt("*Model_Space", modelSpace, AcDb::kForRead);
    // The table was needed only to find the record, which is open in its own right, so it is
    // closed before the result is judged and no return can leave it open.
    table->close();
    if (es != Acad::eOk || modelSpace == nullptr) return;

    AcDbBlockTableRecordIterator* iter = nullptr;
    if (modelSpace->newIterator(iter) != Acad::eOk || iter == nullptr) {
        modelSpace->close();
        return;
    }
    // Re-setting the layer of one entity marks the drawing changed, so the host regenerates it.
    for (iter->start(); !iter->done(); iter->step()) {
        AcDbEntity* entity = nullptr;
        // An entity may refuse to open for write, for instance on a locked layer; the walk then
        // tries the next one and stops after the first that opens.
        if (iter->getEntity(entity, AcDb::kForWrite) != Acad::eOk) continue;
        entity->setLayer(entity->layerId(), true);
        entity->draw();
        entity->close();
        break;
    }
    // The iterator walks the record's contents, so it goes before the record is closed.
    delete iter;
    modelSpace->close();

    if (AcTransactionManager* tm = CurTransactionManager()) tm->flushGraphics();
    acedRedraw(nullptr, 1);
}

// Takes no document lock itself; where the calling context needs one, the caller holds a CDocLock
// around the call.
AcDbObjectId AppendToModelSpace(AcDbEntity* entity)
{
    AcDbDatabase* db = WorkingDatabase();
    AcDbBlockTable* table = nullptr;
    if (db == nullptr || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) {
        acutPrintf("\n failed!");
        return gNullObjectId;
    }
    AcDbBlockTableRecord* modelSpace = nullptr;
    if (table->getAt("*Model_Space", modelSpace, AcDb::kForWrite) != Acad::eOk || modelSpace == nullptr) {
        table->close();
        acutPrintf("\nfailed!");
        return gNullObjectId;
    }
    table->close();
    AcDbObjectId id = gNullObjectId;
    // The null test comes first, so a null entity ends as an ordinary failure with model space
    // closed again.
    const bool appended = entity != nullptr && modelSpace->appendAcDbEntity(id, entity) == Acad::eOk;
    modelSpace->close();
    // Only an appended entity is open here; a failed one stays the caller's, untouched.
    if (appended) {
        entity->draw();
        entity->close();
    } else {
        // Set again so that the failure answer does not depend on what the append call left in id.
        id = gNullObjectId;
    }
    return id;
}

bool HasXData(AcDbObjectId id, const char* appName)
{
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return false;
    resbuf* data = object->xData(appName);
    object->close();
    if (data == nullptr) return false;
    // xData hands out a list of its own that belongs to the caller; here only its existence
    // matters, so it is released at once.
    acutRelRb(data);
    return true;
}

bool GetXData(AcDbObjectId id, const char* appName, resbuf** list)
{
    AcDbObject* object = nullptr;
    // list is tested before the open, so a null pointer returns with no object left open.
    if (list == nullptr || acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return false;
    *list = object->xData(appName);
    object->close();
    return *list != nullptr;
}

bool SetXData(AcDbObjectId id, const char* appName, resbuf* list, bool prepend)
{
    // The name must be in the drawing's table of registered applications before data can be stored
    // under it.
    acdbRegApp(appName);

    resbuf* head = list;
    if (prepend) {
        // For appName "X" and a list (1000 "A") the host is given (1001 "X") (1000 "A"). With a
        // null list the head stands alone.
        head = acutBuildList(1001, appName, 0);
        if (head == nullptr) return false;
        head->rbnext = list;
    }
    // The added head goes again on every path; the caller's list stays the caller's.
    auto releaseHead = [&]() {
        if (!prepend) return;
        // acutRelRb frees the whole chain it is given. Cutting the link first keeps it from
        // freeing the caller's list along with the head.
        head->rbnext = nullptr;
        acutRelRb(head);
    };

    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForWrite) != Acad::eOk) {
        releaseHead();
        return false;
    }
    if (object->setXData(head) != Acad::eOk) {
        object->close();
        releaseHead();
        return false;
    }
    object->close();
    releaseHead();
    return true;
}

// Clears names first. A missing database or a table that does not open answers 0, the same as an
// empty table; single records that cannot be read are left out of the count.
int GetRegAppNames(std::vector<CString>& names)
{
    names.clear();
    AcDbDatabase* db = WorkingDatabase();
    AcDbRegAppTable* table = nullptr;
    if (db == nullptr || db->getRegAppTable(table, AcDb::kForRead) != Acad::eOk) return 0;
    AcDbRegAppTableIterator* iter = nullptr;
    if (table->newIterator(iter) == Acad::eOk && iter != nullptr) {
        for (iter->start(); !iter->done(); iter->step()) {
            AcDbRegAppTableRecord* record = nullptr;
            if (iter->getRecord(record, AcDb::kForRead) != Acad::eOk) continue;
            char* name = nullptr;
            const Acad::ErrorStatus es = record->getName(name);
            record->close();
            if (es == Acad::eOk && name != nullptr) {
                names.emplace_back(name);
                // names holds its own CString copy by now, so the host's buffer can be released.
                acutDelString(name);
            }
        }
        delete iter;
    }
    table->close();
    return static_cast<int>(names.size());
}

namespace {

// `walking` holds the groups being walked on the way down: a group that holds itself, directly
// or through another group, adds its members once instead of recursing without end.
bool AddExtents(AcDbObjectId id, AcDbExtents& extents, std::vector<AcDbObjectId>& walking)
{
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return false;
    if (AcDbEntity* entity = AcDbEntity::cast(object)) {
        entity->getGeomExtents(extents);
        object->close();
        return true;
    }
    if (AcDbGroup* group = AcDbGroup::cast(object)) {
        AcDbObjectIdArray members;
        group->allEntityIds(members);
        // Only the ids are needed from here on, so the group is closed before the recursion opens
        // its members.
        object->close();
        walking.push_back(id);
        for (int i = 0; i < members.length(); ++i) {
            // If group A holds a line and group B, and B holds A, then A adds the line, goes into
            // B with walking = {A, B}, and skips A there.
            if (std::find(walking.begin(), walking.end(), members[i]) != walking.end()) continue;
            // Each member is measured into a fresh box, because measuring an entity writes the box
            // instead of adding to it; addExt then does the joining.
            AcDbExtents member;
            if (AddExtents(members[i], member, walking)) extents.addExt(member);
        }
        // walking is only the path down, not a list of everything seen. A group reached by two
        // branches is measured twice, which leaves the union unchanged.
        walking.pop_back();
        return true;
    }
    object->close();
    return false;
}

}  // namespace

bool GetEntityExtents(AcDbObjectId id, AcDbExtents& extents)
{
    std::vector<AcDbObjectId> walking;
    return AddExtents(id, extents, walking);
}

bool GetBlockRefName(AcDbObjectId id, CString& name)
{
    AcDbBlockReference* reference = nullptr;
    if (acdbOpenObject(reference, id, AcDb::kForRead) != Acad::eOk) return false;
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, reference->blockTableRecord(), AcDb::kForRead) != Acad::eOk) {
        reference->close();
        return false;
    }
    char* text = nullptr;
    const Acad::ErrorStatus es = record->getName(text);
    // Both objects are closed before the result is tested, so the failure return below leaves
    // nothing open.
    record->close();
    reference->close();
    if (es != Acad::eOk || text == nullptr) return false;
    name = text;
    acutDelString(text);
    return true;
}

// ---- selection helpers -------------------------------------------------------------------------

namespace {

// One ":E" pick at the point. A count of 0 never leaves a set allocated, so callers free a set
// only when they got a count.
int PickOnce(const AcGePoint3d& point, ads_name ss)
{
    ads_point pt = {point.x, point.y, point.z};
    if (acedSSGet(":E", pt, nullptr, nullptr, ss) != RTNORM) return 0;
    Adesk::Int32 length = 0;
    if (acedSSLength(ss, &length) != RTNORM || length < 1) {
        acedSSFree(ss);
        return 0;
    }
    return static_cast<int>(length);
}

}  // namespace

int PickAtPoint(const AcGePoint3d& point, ads_name ss)
{
    return PickOnce(point, ss);
}

int PickAtPointGrowingPickbox(const AcGePoint3d& point, ads_name ss)
{
    // The cast picks the constructor: a plain int 0 converts equally well to short and to double,
    // so the call would be ambiguous. This guard holds the user's PICKBOX for the whole search.
    CSysVarSaver outer("PICKBOX", static_cast<short>(0));
    int count = 0;
    // Boxes grow one step at a time, so the smallest one that reaches something wins and far
    // entities do not crowd out near ones. A hit at box 3 takes four picks; finding nothing takes
    // 21.
    for (short box = 0; box <= 20; ++box) {
        // Each round puts back the 0 set by outer before the next round starts, and outer restores
        // the user's value last.
        CSysVarSaver inner("PICKBOX", box);
        count = PickOnce(point, ss);
        if (count != 0) break;
    }
    return count;
}

int PickAtPointZeroPickbox(const AcGePoint3d& point, ads_name ss, bool freeAfter)
{
    CSysVarSaver box("PICKBOX", static_cast<short>(0));
    const int count = PickOnce(point, ss);
    // A count of 0 means no set exists, so there is nothing to free. With freeAfter the caller
    // gets only the count and must not use ss.
    if (count != 0 && freeAfter) acedSSFree(ss);
    return count;
}

int SelectCrossingBox(const AcGePoint3d& p1, const AcGePoint3d& p2, std::vector<AcDbObjectId>& ids)
{
    // The corners go round the rectangle so that its sides do not cross: p1 (0,0) and p2 (10,5)
    // give (10,5), (0,5), (0,0), (10,0).
    const ads_point c1 = {p2.x, p2.y, p2.z};
    const ads_point c2 = {p1.x, p2.y, 0.0};
    const ads_point c3 = {p1.x, p1.y, p1.z};
    const ads_point c4 = {p2.x, p1.y, 0.0};
    resbuf* polygon = acutBuildList(RT3DPOINT, c1, RT3DPOINT, c2, RT3DPOINT, c3, RT3DPOINT, c4, 0);
    if (polygon == nullptr) return 0;
    ads_name ss = {0, 0};
    const int rc = acedSSGet("CP", polygon, nullptr, nullptr, ss);
    acutRelRb(polygon);
    if (rc != RTNORM) return 0;

    Adesk::Int32 length = 0;
    if (acedSSLength(ss, &length) != RTNORM) length = 0;
    if (length < 1) {
        acedSSFree(ss);
        return static_cast<int>(length);
    }
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name ent;
        if (acedSSName(ss, i, ent) != RTNORM) continue;
        AcDbObjectId id = gNullObjectId;
        acdbGetObjectId(id, ent);
        // Ids are added without a check for duplicates, so an entity already in the vector from an
        // earlier call appears again.
        if (id != gNullObjectId) ids.push_back(id);
    }
    acedSSFree(ss);
    return static_cast<int>(ids.size());
}

// Works in two passes, since no entity can be judged until the union of all of them is known.
// Boxes (0,0)-(2,2), (4,4)-(5,5) and (8,8)-(10,10) give the union (0,0)-(10,10), and the first and
// third are reported. Ids that do not open are skipped in both passes.
int SelectBoundaryEntities(const std::vector<AcDbObjectId>& ids, std::vector<AcDbObjectId>& result,
                           AcDbExtents& unionExtents)
{
    if (ids.empty()) return 0;
    for (const AcDbObjectId& id : ids) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        AcDbExtents extents;
        entity->getGeomExtents(extents);
        entity->close();
        // The union grows from what the caller passes in. If that box already reaches beyond every
        // entity, none of them touches its edge.
        unionExtents.addExt(extents);
    }
    const AcGePoint3d min = unionExtents.minPoint();
    const AcGePoint3d max = unionExtents.maxPoint();
    for (const AcDbObjectId& id : ids) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        AcDbExtents extents;
        entity->getGeomExtents(extents);
        entity->close();
        const AcGePoint3d emin = extents.minPoint();
        const AcGePoint3d emax = extents.maxPoint();
        // Exact comparison is enough here, because the edges of the union are copied from these
        // same extents and not computed anew.
        if (emin.x <= min.x || emin.y <= min.y || emax.x >= max.x || emax.y >= max.y) result.push_back(id);
    }
    return static_cast<int>(result.size());
}

bool IsPointInBox(const AcGePoint3d& point, const std::vector<AcGePoint3d>& corners)
{
    if (corners.size() != 2) return true;
    const AcGePoint3d& a = corners[0];
    const AcGePoint3d& b = corners[1];
    // For a box from (0,0) to (10,10), x = 10.0005 still counts as inside and x = 10.002 does not.
    return point.x - a.x >= -0.001 && point.x - b.x <= 0.001 && point.y - a.y >= -0.001 &&
           point.y - b.y <= 0.001;
}
