// Database objects, the database that owns them, the typed open and the entity names.
//
// Open rules of this host (host/README.md, "Database"):
//  - any number of read opens at once; a write open is refused while the object is open for
//    read (eWasOpenedForRead) or write (eWasOpenedForWrite); a read open is refused while it is
//    open for write (eWasOpenedForWrite); each refusal is also a strict fault;
//  - erased objects open only with openErased (else eWasErased); the null id gives eNullObjectId;
//  - every open hands out the same object pointer; each open is ended by one close().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/acarray.h"
#include "host/core.h"
#include "host/dbrx.h"
#include "host/runtime.h"
#include "host/strict.h"

class AcDbDatabase;
class AcDbEntity;
class AcGePoint3d;
class AcDbBlockTable;
class AcDbLayerTable;
class AcDbLinetypeTable;
class AcDbRegAppTable;
class AcDbSymbolTable;
class AcDbDictionary;
class AcDbLayoutManager;
class AcDbPlotSettingsValidator;

using AcDbObjectIdArray = AcArray<AcDbObjectId>;
using AcDbVoidPtrArray = AcArray<void*>;

namespace cadhost {
struct ObjectSlot;
struct XDataStore;
struct KeptDrawing;
}

// One object slot of a database: the handle, the object, its erased flag and its open state.
// Ids point at slots; slots live as long as their database.
class AcDbStub;

class CADHOST_API AcDbObject : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbObject);

public:
    AcDbObject();
    ~AcDbObject() override;
    AcDbObject& operator=(const AcDbObject&) = delete;

    AcDbObjectId objectId() const;
    AcDbObjectId ownerId() const { return mOwnerId; }
    Acad::ErrorStatus setOwnerId(AcDbObjectId owner);
    AcDbDatabase* database() const;
    AcDbHandle handle() const;
    void getAcDbHandle(AcDbHandle& handle) const { handle = this->handle(); }
    // True while the object has never been added to a database.
    bool isNewObject() const { return mStub == nullptr; }

    // Ends one open. An object that is not in a database is not opened or closed: close()
    // answers eOk and does nothing (it stays the caller's to delete).
    Acad::ErrorStatus close();
    Acad::ErrorStatus erase(bool erasing = true);
    bool isErased() const;

    // An object outside any database is always read and write enabled.
    bool isReadEnabled() const;
    bool isWriteEnabled() const;
    Acad::ErrorStatus upgradeOpen();
    Acad::ErrorStatus downgradeOpen();
    // A read or change of a database object that is not open (for write) is a strict fault.
    void assertReadEnabled() const;
    void assertWriteEnabled();

    // The object's extended data of one application (all applications when null) as a new
    // list, each application's data headed by its (1001 name) item; null when there is none.
    // The caller releases the list with acutRelRb.
    resbuf* xData(const char* regappName = nullptr) const;
    // Replaces the data of every application named by a 1001 item of the list; an application
    // item with nothing after it removes that application's data. For a database object an
    // application missing from the registered-application table answers eRegappIdNotFound.
    Acad::ErrorStatus setXData(const resbuf* xdata);

    // A copy with the same data that belongs to the caller and is in no database. Allowed
    // while the object is open for read. Null for classes that are not copied (tables).
    AcRxObject* clone() const override;

protected:
    AcDbObject(const AcDbObject& other);
    // Called when the object has just entered a database (its id is valid).
    virtual void subAddedToDatabase(AcDbDatabase* db);
    // Called when the object is erased or unerased, so owners can follow (vertices of a
    // polyline, entities of a block record).
    virtual void subErased(bool erasing);

private:
    friend class AcDbDatabase;
    friend struct cadhost::ObjectSlot;
    void registerXDataApps(AcDbDatabase* db);
    AcDbStub* mStub = nullptr;
    AcDbObjectId mOwnerId;
    std::unique_ptr<cadhost::XDataStore> mXData;
};

// Registry of the working database.
class CADHOST_API AcDbHostApplicationServices : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbHostApplicationServices);

public:
    AcDbDatabase* workingDatabase() const { return mWorking; }
    void setWorkingDatabase(AcDbDatabase* db) { mWorking = db; }
    // host/plot.h; host/src/plot/.
    AcDbLayoutManager* layoutManager() const;
    AcDbPlotSettingsValidator* plotSettingsValidator() const;

private:
    AcDbDatabase* mWorking = nullptr;
};

CADHOST_API AcDbHostApplicationServices* acdbHostApplicationServices();
extern CADHOST_API AcDbHostApplicationServices* s_pServices;

class CADHOST_API AcDbDatabase : public AcRxObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbDatabase);

public:
    // Always holds the block table ("*Model_Space", "*Paper_Space"), the layer table ("0"),
    // the linetype table ("BYBLOCK", "BYLAYER", "CONTINUOUS") and the registered-application
    // table ("ACAD"). With buildDefaultDrawing false these defaults get no handle yet: a
    // loader gives them the file's handles with setHandle(); any still without one get new
    // handles above the highest when a handle is next needed.
    explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
    ~AcDbDatabase() override;
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

    Acad::ErrorStatus getSymbolTable(AcDbBlockTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getSymbolTable(AcDbLayerTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getSymbolTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getSymbolTable(AcDbRegAppTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getRegAppTable(AcDbRegAppTable*& table, AcDb::OpenMode mode);
    // The layout dictionary ("Model", "Layout1"; host/plot.h), made the first time it is asked for.
    Acad::ErrorStatus getLayoutDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode);
    // Ours: null until the dictionary is made.
    AcDbObjectId layoutDictionaryId() const { return mLayoutDictionaryId; }

    AcDbObjectId blockTableId() const { return mBlockTableId; }
    AcDbObjectId layerTableId() const { return mLayerTableId; }
    AcDbObjectId linetypeTableId() const { return mLinetypeTableId; }
    AcDbObjectId regAppTableId() const { return mRegAppTableId; }
    AcDbObjectId modelSpaceId() const { return mModelSpaceId; }
    AcDbObjectId paperSpaceId() const { return mPaperSpaceId; }
    AcDbObjectId currentSpaceId() const { return mModelSpaceId; }
    AcDbObjectId layerZero() const { return mLayerZeroId; }
    AcDbObjectId continuousLinetype() const { return mContinuousId; }
    AcDbObjectId byLayerLinetype() const { return mByLayerId; }
    AcDbObjectId byBlockLinetype() const { return mByBlockId; }

    // Current layer (CLAYER): new entities appended without a layer take it.
    AcDbObjectId clayer() const { return mClayerId; }
    Acad::ErrorStatus setClayer(AcDbObjectId layerId);

    // Adds an object that is in no database; the database owns it from then on. It is left
    // open for write; the caller closes it. New handles are one above the highest in use.
    Acad::ErrorStatus addAcDbObject(AcDbObjectId& id, AcDbObject* obj);
    Acad::ErrorStatus addAcDbObject(AcDbObject* obj);
    // The same with a handle given by a drawing file: eHandleInUse when taken, eNullHandle
    // for the null handle.
    Acad::ErrorStatus addAcDbObjectWithHandle(AcDbObjectId& id, AcDbObject* obj, AcDbHandle handle);
    // Gives an object of this database another handle (loaders matching default records).
    Acad::ErrorStatus setHandle(AcDbObjectId id, AcDbHandle handle);

    // Id of the object with a handle; eUnknownHandle when none (createIfNotFound is ignored).
    Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& handle,
                                      Adesk::UInt32 xRefId = 0);
    // One above the highest handle in use.
    AcDbHandle handseed() const;

    // Every object slot in database order (the order objects were added), erased ones
    // included when asked.
    std::vector<AcDbObjectId> objectIds(bool includeErased = false) const;
    void forEachObject(const std::function<void(AcDbObjectId)>& visit, bool includeErased = false) const;

    // A new database (the caller's) with copies of the entities of this one, moved by -basePoint,
    // in its model space, with the layers, linetypes, registered applications and blocks they
    // use. Nothing is made on failure (pOutputDb null). host/src/database/wblock.cpp.
    Acad::ErrorStatus wblock(AcDbDatabase*& pOutputDb, const AcDbObjectIdArray& outObjIds,
                             const AcGePoint3d& basePoint);
    // A copy of the whole database (the caller's), every object with its handle.
    Acad::ErrorStatus wblock(AcDbDatabase*& pOutputDb);

    Acad::ErrorStatus getFilename(const char*& name) const;
    void setFilename(const std::string& name) { mFilename = name; }

    // Ours, for the strict host: objects of this database open now.
    int openObjectCount() const;

    // Ours: what the drawing file held that the database does not model (header variables,
    // tables, objects), carried to the next save; null for a drawing made here.
    const std::shared_ptr<const cadhost::KeptDrawing>& keptDrawing() const { return mKept; }
    void setKeptDrawing(std::shared_ptr<const cadhost::KeptDrawing> kept) { mKept = std::move(kept); }
    // Ours: handles up to `handle` are taken by what a file keeps outside the database (and by
    // its $HANDSEED), so new objects get handles above it.
    void reserveHandlesUpTo(AcDbHandle handle);

private:
    friend class AcDbObject;
    friend struct cadhost::ObjectSlot;
    void buildDefaults(bool withHandles);
    Acad::ErrorStatus addObject(AcDbObjectId& id, AcDbObject* obj, AcDbHandle handle, bool assignHandle);
    void assignPendingHandles() const;

    struct Impl;
    std::unique_ptr<Impl> mImpl;
    std::string mFilename;
    std::shared_ptr<const cadhost::KeptDrawing> mKept;
    AcDbObjectId mBlockTableId, mLayerTableId, mLinetypeTableId, mRegAppTableId;
    AcDbObjectId mModelSpaceId, mPaperSpaceId, mLayerZeroId;
    AcDbObjectId mContinuousId, mByLayerId, mByBlockId, mClayerId;
    AcDbObjectId mLayoutDictionaryId;
};

// Typed open. The object is opened as AcDbObject; when it is not a T it is closed again and
// the answer is eNotThatKindOfClass, and a failing close there aborts the host.
CADHOST_API Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                                 bool openErased = false);
CADHOST_API Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& ent, AcDbObjectId id, AcDb::OpenMode mode,
                                                 bool openErased = false);
CADHOST_API Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                             bool openErased = false);

template <class T>
Acad::ErrorStatus acdbOpenObject(T*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
    obj = nullptr;
    AcDbObject* opened = nullptr;
    const Acad::ErrorStatus es = acdbOpenAcDbObject(opened, id, mode, openErased);
    if (es != Acad::eOk) return es;
    obj = T::cast(opened);
    if (obj == nullptr) {
        if (opened->close() != Acad::eOk) acrx_abort("Failed AcDbObject::close()");
        return Acad::eNotThatKindOfClass;
    }
    return Acad::eOk;
}

// Entity names: name[0] holds the object's slot, name[1] is 0. An erased object or the null
// id has no name.
CADHOST_API Acad::ErrorStatus acdbGetAdsName(ads_name objName, AcDbObjectId objId);
CADHOST_API Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& objId, const ads_name objName);

// Registers an application name in the working database's registered-application table.
// RTNORM when the name is registered afterwards (also when it already was), RTERROR for an
// invalid name or without a working database.
CADHOST_API int acdbRegApp(const char* appName);

namespace cadhost {

struct OpenObjectInfo {
    std::string className;
    AcDbHandle handle;
    AcDb::OpenMode mode;  // kForWrite, or kForRead with readers > 0
    int readers;
};

// Objects open now in every database.
CADHOST_API int openObjectCount();
CADHOST_API std::vector<OpenObjectInfo> openObjects();
// Each open object becomes one strict fault "<context>: <class> <handle> left open for
// read|write"; answers how many there were. The objects stay open.
CADHOST_API int reportOpenObjects(const char* context);

// While one lives, the host's own code (DXF writer, selection, drawing) may read and change
// database objects without opening them.
class CADHOST_API HostAccess {
public:
    HostAccess();
    ~HostAccess();
    HostAccess(const HostAccess&) = delete;
    HostAccess& operator=(const HostAccess&) = delete;
    static bool active();
};

// The object of an id without opening it (null for the null id); for the host's own code,
// under a HostAccess.
CADHOST_API AcDbObject* peekObject(AcDbObjectId id);

// Number of AcDbEntity::draw() calls so far (the stand-in has no display).
CADHOST_API long drawCount();

}  // namespace cadhost
