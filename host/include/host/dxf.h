// Drawing files (ASCII DXF) and the DXF view of entities that AutoLISP and ADS programs get:
// entget, entnext, entlast, handent. See host/README.md, "DXF".
#pragma once

#include <string>
#include <string_view>

#include "host/core.h"

class AcDbDatabase;

namespace cadhost {

struct DxfError {
    std::string file;
    int line = 0;  // 1-based line of the file; 0 when the file could not be read at all
    std::string message;
    // Set on success too: what the file holds that a save cannot carry, counted by kind;
    // empty when everything was kept.
    std::string dropped;
    // "cadhost: FILE:LINE: message", the one line printed for a file that does not load.
    std::string text() const;
};

// Reads an ASCII DXF file (R12 to 2018) into `db`, which must be a new database made with
// AcDbDatabase(false) so that the file's handles are free. The whole file is read and
// checked before the database is touched: on false, `db` is unchanged and `err` names the
// line at fault.
CADHOST_API bool loadDxf(const std::string& path, AcDbDatabase& db, DxfError& err);
// The same from bytes in memory; `name` is the file name used in messages.
CADHOST_API bool loadDxfFromMemory(std::string_view data, const std::string& name, AcDbDatabase& db,
                                   DxfError& err);

enum class DxfVersion { R12, R2000 };

// Writes the database to a temporary file beside `path` and renames it over `path`; on
// false `err` says why and any previous file at `path` is untouched. On true `err` is empty,
// or for R12 names what R12 cannot hold and was left out ("not written to R12: 2 HATCH,
// 1 GROUP"). `precision` is the number of significant digits of reals; 0 (and 16 or more)
// writes the shortest form that reads back to the same double.
CADHOST_API bool saveDxf(const AcDbDatabase& db, const std::string& path, DxfVersion version, std::string& err,
                         int precision = 0);
// The file's text as saveDxf would write it; `notWritten`, when given, gets saveDxf's notice.
CADHOST_API std::string dxfText(const AcDbDatabase& db, DxfVersion version, int precision = 0,
                                std::string* notWritten = nullptr);

}  // namespace cadhost

// The host's R12 writer: Acad::eOk, or eFilerError when the file could not be written.
CADHOST_API Acad::ErrorStatus acdbDxfOutAsR12(AcDbDatabase* db, const char* fileName, int precision = 16);

// ---------------------------------------------------------------------------------------------
// Entities as DXF groups, over the model space of the working database.

// A new list of the entity's groups (the caller releases it with acutRelRb); null for an
// erased entity or a name that is not an entity. acdbEntGetX adds, after a -3 item, the
// extended data of the applications named by the RTSTR items of `apps` (wild-cards allowed).
CADHOST_API resbuf* acdbEntGet(const ads_name ent);
CADHOST_API resbuf* acdbEntGetX(const ads_name ent, const resbuf* apps);
// RTNORM with the name of the last (first) entity of model space that is not erased; RTERROR
// when there is none. acdbEntNext with null gives the first entity.
CADHOST_API int acdbEntLast(ads_name result);
CADHOST_API int acdbEntNext(const ads_name ent, ads_name result);
// RTNORM with the name of the entity with that hexadecimal handle, RTERROR when there is none
// or it is erased.
CADHOST_API int acdbHandEnt(const char* handle, ads_name entres);

// ---------------------------------------------------------------------------------------------
// Entities made, changed, erased and redrawn from DXF groups, as AutoLISP's entmake, entmod,
// entdel and entupd do. Lists are read as acdbEntGet hands them out (group 0 as 0 or RTDXF0,
// extended data after a -3 item); the whole list is checked before anything changes, and
// nothing is left open. See host/README.md, "DXF".

// Appends a LINE, CIRCLE, ARC, POINT, LWPOLYLINE or TEXT to model space of the working database,
// or adds a LAYER table record. A layer the entity names that the drawing lacks is made.
// RTNORM; RTREJ, with nothing made, for a list that is refused.
CADHOST_API int acdbEntMake(const resbuf* ent);
// Changes the entity named by the list's -1 group: the groups the list holds, the others kept.
// RTNORM; RTREJ, with the entity unchanged, for a list that is refused or an entity on a
// locked layer.
CADHOST_API int acdbEntMod(const resbuf* ent);
// Erases an entity of model or paper space; one that is erased is brought back. RTNORM, or
// RTERROR for a name that is no such entity or one on a locked layer.
CADHOST_API int acdbEntDel(const ads_name ent);
// Redraws an entity that is not erased (counted by cadhost::drawCount()): RTNORM, else RTERROR.
CADHOST_API int acdbEntUpd(const ads_name ent);
