// Symbol tables (blocks, layers, linetypes, registered applications) and their records.
// Record names are unique within a table and compared without regard to case (a-z only, so
// UTF-8 names stay as they are).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "host/dbentity.h"

class CADHOST_API AcDbSymbolTableRecord : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbSymbolTableRecord);

public:
    // New copy of the name; the caller frees it with acutDelString.
    Acad::ErrorStatus getName(char*& pName) const;
    // Points into the record; valid while the record is unchanged.
    Acad::ErrorStatus getName(const char*& pName) const;
    const std::string& name() const;
    // eInvalidInput for an empty name, eDuplicateKey when another record of the table has it.
    Acad::ErrorStatus setName(const char* pName);
    bool isDependent() const { return false; }

protected:
    AcDbSymbolTableRecord() = default;
    AcDbSymbolTableRecord(const AcDbSymbolTableRecord&) = default;

private:
    friend class AcDbSymbolTable;
    std::string mName;
};

class CADHOST_API AcDbSymbolTableIterator {
public:
    virtual ~AcDbSymbolTableIterator() = default;
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;
    Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& pRecord, AcDb::OpenMode openMode,
                                bool openErasedRec = false) const;
    Acad::ErrorStatus seek(AcDbObjectId id);

    // Ours: iterates the given record ids.
    AcDbSymbolTableIterator(std::vector<AcDbObjectId> ids, bool atBeginning, bool skipDeleted);

protected:
    template <class R>
    Acad::ErrorStatus getTypedRecord(R*& pRecord, AcDb::OpenMode openMode, bool openErasedRec) const {
        AcDbObjectId id;
        pRecord = nullptr;
        const Acad::ErrorStatus es = getRecordId(id);
        return es != Acad::eOk ? es : acdbOpenObject(pRecord, id, openMode, openErasedRec);
    }

private:
    void skip(bool forward);
    std::vector<AcDbObjectId> mIds;  // the table's records when the iterator was made
    long mPos = 0;
    bool mSkipDeleted = true;
};

class CADHOST_API AcDbSymbolTable : public AcDbObject {
public:
    ACRX_DECLARE_MEMBERS(AcDbSymbolTable);

public:
    Acad::ErrorStatus getAt(const char* entryName, AcDbSymbolTableRecord*& pRec, AcDb::OpenMode openMode,
                            bool openErasedRec = false) const;
    Acad::ErrorStatus getAt(const char* entryName, AcDbObjectId& recordId, bool getErasedRecord = false) const;
    bool has(const char* name) const;
    bool has(AcDbObjectId id) const;
    // A new iterator over the records in the order they were added; the caller deletes it.
    Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& pIterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    // Adds a new record (the table must be open for write and in a database); the database
    // owns it afterwards. The record is left open for write; the caller closes it.
    Acad::ErrorStatus add(AcDbSymbolTableRecord* pRecord);
    Acad::ErrorStatus add(AcDbObjectId& recordId, AcDbSymbolTableRecord* pRecord);
    // Ours: ids of every record, erased ones included, in table order.
    const std::vector<AcDbObjectId>& recordIds() const;

protected:
    AcDbSymbolTable() = default;
    virtual bool acceptsRecord(const AcDbSymbolTableRecord* pRecord) const = 0;

private:
    friend class AcDbSymbolTableRecord;
    friend class AcDbDatabase;
    AcDbObjectId findName(const std::string& name, bool includeErased) const;
    // Appends a record already in the database to the list and the name index.
    void listRecord(AcDbObjectId id, const std::string& name);
    std::vector<AcDbObjectId> mRecords;
    // Folded name to record, erased records included (names stay unique among them too), so a
    // look-up by name does not walk the table.
    std::unordered_map<std::string, AcDbObjectId> mByName;
};

// Declares the typed getAt, add and newIterator of a table class and its iterator.
#define KV_SYMBOL_TABLE_MEMBERS(TABLE, RECORD, ITERATOR)                                            \
public:                                                                                             \
    using AcDbSymbolTable::add;                                                                     \
    using AcDbSymbolTable::getAt;                                                                   \
    using AcDbSymbolTable::newIterator;                                                             \
    Acad::ErrorStatus getAt(const char* entryName, RECORD*& pRec, AcDb::OpenMode openMode,          \
                            bool openErasedRec = false) const;                                      \
    Acad::ErrorStatus add(RECORD* pRecord);                                                         \
    Acad::ErrorStatus add(AcDbObjectId& recordId, RECORD* pRecord);                                 \
    Acad::ErrorStatus newIterator(ITERATOR*& pIterator, bool atBeginning = true,                    \
                                  bool skipDeleted = true) const;                                   \
                                                                                                    \
protected:                                                                                          \
    bool acceptsRecord(const AcDbSymbolTableRecord* pRecord) const override;

#define KV_SYMBOL_TABLE_ITERATOR(ITERATOR, RECORD)                                                  \
    class CADHOST_API ITERATOR : public AcDbSymbolTableIterator {                                   \
    public:                                                                                         \
        using AcDbSymbolTableIterator::getRecord;                                                   \
        Acad::ErrorStatus getRecord(RECORD*& pRecord, AcDb::OpenMode openMode,                      \
                                    bool openErasedRec = false) const {                             \
            return getTypedRecord(pRecord, openMode, openErasedRec);                                \
        }                                                                                           \
        using AcDbSymbolTableIterator::AcDbSymbolTableIterator;                                     \
    };

// ---------------------------------------------------------------------------------------------
// Blocks

class AcDbBlockTableRecord;

// Iterates the entities of a block record, in the order they were appended.
class CADHOST_API AcDbBlockTableRecordIterator {
public:
    virtual ~AcDbBlockTableRecordIterator() = default;
    void start(bool atBeginning = true, bool skipDeleted = true);
    bool done() const;
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getEntityId(AcDbObjectId& entityId) const;
    Acad::ErrorStatus getEntity(AcDbEntity*& pEntity, AcDb::OpenMode openMode, bool openErasedEntity = false) const;
    Acad::ErrorStatus seek(AcDbObjectId id);
    AcDbBlockTableRecord* blockTableRecord() const { return mRecord; }

private:
    friend class AcDbBlockTableRecord;
    AcDbBlockTableRecordIterator(AcDbBlockTableRecord* record, std::vector<AcDbObjectId> ids, bool atBeginning,
                                 bool skipDeleted);
    void skip(bool forward);
    AcDbBlockTableRecord* mRecord;
    std::vector<AcDbObjectId> mIds;  // the record's entities when the iterator was made
    long mPos = 0;
    bool mSkipDeleted = true;
};

class CADHOST_API AcDbBlockTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockTableRecord);

public:
    AcDbBlockTableRecord() = default;
    // The record must be in a database and open for write; the entity must be new. The
    // database owns it afterwards; it stays open for write until the caller closes it.
    Acad::ErrorStatus appendAcDbEntity(AcDbEntity* pEntity);
    Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& pOutputId, AcDbEntity* pEntity);
    // A new iterator; the caller deletes it.
    Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& pIterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    AcGePoint3d origin() const;
    Acad::ErrorStatus setOrigin(const AcGePoint3d& pt);
    bool isLayout() const;
    bool isAnonymous() const;
    // Ours: ids of every entity, erased ones included, in order.
    const std::vector<AcDbObjectId>& entityIds() const;

private:
    friend class AcDbEntity;
    friend class AcDbDatabase;
    friend struct cadhost::ObjectSlot;  // the undo journal notes the entity count only
    std::vector<AcDbObjectId> mEntities;
    AcGePoint3d mOrigin;
};

KV_SYMBOL_TABLE_ITERATOR(AcDbBlockTableIterator, AcDbBlockTableRecord)

class CADHOST_API AcDbBlockTable : public AcDbSymbolTable {
public:
    ACRX_DECLARE_MEMBERS(AcDbBlockTable);
    KV_SYMBOL_TABLE_MEMBERS(AcDbBlockTable, AcDbBlockTableRecord, AcDbBlockTableIterator)
public:
    AcDbBlockTable() = default;
};

// ---------------------------------------------------------------------------------------------
// Layers

class CADHOST_API AcDbLayerTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbLayerTableRecord);

public:
    AcDbLayerTableRecord();  // colour 7, CONTINUOUS once in a database
    AcCmColor color() const;
    void setColor(const AcCmColor& color);
    bool isOff() const;
    void setIsOff(bool off);
    bool isFrozen() const;
    // eInvalidLayer when freezing the database's current layer.
    Acad::ErrorStatus setIsFrozen(bool frozen);
    bool isLocked() const;
    void setIsLocked(bool locked);
    bool isPlottable() const;
    Acad::ErrorStatus setIsPlottable(bool plottable);
    AcDbObjectId linetypeObjectId() const;
    Acad::ErrorStatus setLinetypeObjectId(AcDbObjectId id);

private:
    friend class AcDbDatabase;          // setClayer refuses a frozen layer
    friend struct cadhost::ObjectSlot;  // loaders take a file's frozen flags as they stand
    AcCmColor mColor;  // set to 7 when created
    bool mOff = false, mFrozen = false, mLocked = false, mPlottable = true;
    AcDbObjectId mLinetype;
};

KV_SYMBOL_TABLE_ITERATOR(AcDbLayerTableIterator, AcDbLayerTableRecord)

class CADHOST_API AcDbLayerTable : public AcDbSymbolTable {
public:
    ACRX_DECLARE_MEMBERS(AcDbLayerTable);
    KV_SYMBOL_TABLE_MEMBERS(AcDbLayerTable, AcDbLayerTableRecord, AcDbLayerTableIterator)
public:
    AcDbLayerTable() = default;
};

// ---------------------------------------------------------------------------------------------
// Linetypes

class CADHOST_API AcDbLinetypeTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbLinetypeTableRecord);

public:
    AcDbLinetypeTableRecord() = default;
    Acad::ErrorStatus comments(const char*& pString) const;
    Acad::ErrorStatus setComments(const char* pString);
    double patternLength() const;
    void setPatternLength(double length);
    int numDashes() const;
    void setNumDashes(int count);
    double dashLengthAt(int index) const;
    void setDashLengthAt(int index, double value);

private:
    std::string mComments;
    double mPatternLength = 0.0;
    std::vector<double> mDashes;
};

KV_SYMBOL_TABLE_ITERATOR(AcDbLinetypeTableIterator, AcDbLinetypeTableRecord)

class CADHOST_API AcDbLinetypeTable : public AcDbSymbolTable {
public:
    ACRX_DECLARE_MEMBERS(AcDbLinetypeTable);
    KV_SYMBOL_TABLE_MEMBERS(AcDbLinetypeTable, AcDbLinetypeTableRecord, AcDbLinetypeTableIterator)
public:
    AcDbLinetypeTable() = default;
};

// ---------------------------------------------------------------------------------------------
// Registered applications

class CADHOST_API AcDbRegAppTableRecord : public AcDbSymbolTableRecord {
public:
    ACRX_DECLARE_MEMBERS(AcDbRegAppTableRecord);

public:
    AcDbRegAppTableRecord() = default;
};

KV_SYMBOL_TABLE_ITERATOR(AcDbRegAppTableIterator, AcDbRegAppTableRecord)

class CADHOST_API AcDbRegAppTable : public AcDbSymbolTable {
public:
    ACRX_DECLARE_MEMBERS(AcDbRegAppTable);
    KV_SYMBOL_TABLE_MEMBERS(AcDbRegAppTable, AcDbRegAppTableRecord, AcDbRegAppTableIterator)
public:
    AcDbRegAppTable() = default;
};

namespace cadhost {
// Test hooks, each for the next call only: the layer table does not open (getLayerTable and
// getSymbolTable answer eWasOpenedForWrite, the table pointer null); the layer table gives no
// iterator (newIterator answers eOutOfMemory, the iterator null).
CADHOST_API void failNextLayerTableOpen(bool fail = true);
CADHOST_API void failNextLayerIterator(bool fail = true);
}  // namespace cadhost
