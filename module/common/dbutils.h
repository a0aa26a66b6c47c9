// Database, extended-data and selection utilities: small wrappers around the host database and
// editor that the whole module shares. None of them keeps state between calls, and every object
// a helper opens is closed again before it returns.
#pragma once

#include <vector>

#include "host/core.h"
#include "host/geometry.h"
#include "host/mfc.h"

class AcDbEntity;
class AcDbExtents;
class AcTransactionManager;

// Sets a system variable for the guard's lifetime and writes the saved value back when the
// guard goes out of scope. When the variable cannot be read nothing is restored.
class CSysVarSaver {
public:
    CSysVarSaver(const char* name, short value);
    CSysVarSaver(const char* name, double value);
    ~CSysVarSaver();
    CSysVarSaver(const CSysVarSaver&) = delete;
    CSysVarSaver& operator=(const CSysVarSaver&) = delete;

private:
    void Save();

    CString m_name;
    resbuf m_saved{};
    bool m_haveSaved = false;
};

// Holds a write lock on the current document while it lives.
class CDocLock {
public:
    CDocLock();
    ~CDocLock();
    CDocLock(const CDocLock&) = delete;
    CDocLock& operator=(const CDocLock&) = delete;
};

// The current document's transaction manager (null without a current document).
AcTransactionManager* CurTransactionManager();

// Redraws the whole drawing (tzk_redraw, and after the layer switches): touches the first
// model-space entity that opens for write, flushes the graphics and redraws everything.
void RefreshDisplay();

// Appends a new entity to model space of the working database and draws it. Answers the new id,
// or the null id on failure; after a failure the entity is still the caller's.
AcDbObjectId AppendToModelSpace(AcDbEntity* entity);

// Extended data by application name.
bool HasXData(AcDbObjectId id, const char* appName);
// On success *list holds the object's data of that application (null when it has none) and the
// caller releases it with acutRelRb; when the object does not open *list is left untouched.
bool GetXData(AcDbObjectId id, const char* appName, resbuf** list);
// Writes list as the object's data; with prepend the (1001 appName) head is put in front for the
// write. The caller's list is never released here. A list holding only (1001 appName) removes
// that application's data.
bool SetXData(AcDbObjectId id, const char* appName, resbuf* list, bool prepend);

// Every registered application name of the working database; answers the count.
int GetRegAppNames(std::vector<CString>& names);

// An entity's geometric extents are written into extents; the members of a group are added to
// it (groups in groups included). False for anything else or an object that does not open.
bool GetEntityExtents(AcDbObjectId id, AcDbExtents& extents);

// Name of the block a block reference points to.
bool GetBlockRefName(AcDbObjectId id, CString& name);

// Selection helpers. Points are 3-D; selection sets are the host's.
// Entities within the pick box of the point; 0 when none (no set is left allocated then).
int PickAtPoint(const AcGePoint3d& point, ads_name ss);
// Tries pick boxes 0 to 20 and stops at the first that finds something; PICKBOX is as before.
int PickAtPointGrowingPickbox(const AcGePoint3d& point, ads_name ss);
// Entities at the point with a pick box of 0; the set is freed when freeAfter is true.
int PickAtPointZeroPickbox(const AcGePoint3d& point, ads_name ss, bool freeAfter);
// Appends the ids of every entity crossing the rectangle p1-p2; answers the vector's size, or 0
// when nothing crosses it.
int SelectCrossingBox(const AcGePoint3d& p1, const AcGePoint3d& p2, std::vector<AcDbObjectId>& ids);
// Adds the extents of every id to unionExtents, then appends to result the ids whose extents
// reach an edge of that union; answers result's size (result is not cleared).
int SelectBoundaryEntities(const std::vector<AcDbObjectId>& ids, std::vector<AcDbObjectId>& result,
                           AcDbExtents& unionExtents);
// True when the point lies in the box corners[0] (lower left) .. corners[1] (upper right) with
// 0.001 of slack; also true when corners does not hold exactly two points. z is ignored.
bool IsPointInBox(const AcGePoint3d& point, const std::vector<AcGePoint3d>& corners);
