// Symbol tables, their records and iterators; block records with their entities.
#include "database/dbimpl.h"

// Keeps named records in symbol tables and entities in block records, hands out iterators over
// both, and stores the properties of layers and linetypes. A table has two views of its records:
// an ordered id list for iteration and a map from folded name to id for lookups; adding writes
// both, renaming only the map. A new object gets its id from ObjectSlot::add first and is listed
// by its table or block only if that succeeds. Erased objects stay listed, so lookups and
// iterators test the erased state as they go. Iterators walk a copy of the id list made at their
// creation, so later additions do not show in them.
ACRX_DEFINE_MEMBERS(AcDbSymbolTableRecord, AcDbObject)
ACRX_DEFINE_MEMBERS(AcDbSymbolTable, AcDbObject)
ACRX_DEFINE_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord)
ACRX_DEFINE_MEMBERS(AcDbBlockTable, AcDbSymbolTable)
ACRX_DEFINE_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord)
ACRX_DEFINE_MEMBERS(AcDbLayerTable, AcDbSymbolTable)
ACRX_DEFINE_MEMBERS(AcDbLinetypeTableRecord, AcDbSymbolTableRecord)
ACRX_DEFINE_MEMBERS(AcDbLinetypeTable, AcDbSymbolTable)
ACRX_DEFINE_MEMBERS(AcDbRegAppTableRecord, AcDbSymbolTableRecord)
ACRX_DEFINE_MEMBERS(AcDbRegAppTable, AcDbSymbolTable)

// ---------------------------------------------------------------------------------------------
// Records

Acad::ErrorStatus AcDbSymbolTableRecord::getName(char*& pName) const {
    assertReadEnabled();
    // The caller gets a new string here, while the const overload lends the record's own; a null
    // result is reported as eOutOfMemory.
    pName = cadhost::newHostString(mName);
    return pName != nullptr ? Acad::eOk : Acad::eOutOfMemory;
}

// Lends the buffer of mName itself. The pointer goes stale once setName assigns another name or
// the record is destroyed, so a caller that needs it longer must copy it.
Acad::ErrorStatus AcDbSymbolTableRecord::getName(const char*& pName) const {
    assertReadEnabled();
    pName = mName.c_str();
    return Acad::eOk;
}

// A reference into the record, with the same lifetime limits as the pointer of the const getName.
const std::string& AcDbSymbolTableRecord::name() const {
    assertReadEnabled();
    return mName;
}

// Validates the name, looks for a clash in the owning table, then updates the table's map and the
// record together. Refused names return before the write check, with record and map unchanged.
Acad::ErrorStatus AcDbSymbolTableRecord::setName(const char* pName) {
    // A name that fails the check still passes for a block record when it starts with '*' and the
    // rest is valid: "*U7" is judged by "U7". The null tests come first in both conditions, so
    // pName is not read when null.
    if (pName == nullptr || !cadhost::isValidSymbolName(pName)) {
        // Block names may start with '*' (anonymous and layout blocks).
        if (pName == nullptr || !(AcDbBlockTableRecord::cast(this) && pName[0] == '*' &&
                                  cadhost::isValidSymbolName(pName + 1)))
            return Acad::eInvalidInput;
    }
    // A record whose owner is not a symbol table has no map to keep, so only mName changes for it.
    auto* table = AcDbSymbolTable::cast(cadhost::objectOf(ownerId()));
    if (table != nullptr) {
        // Erased records count too: their names stay taken. Finding this record itself is no
        // clash, which allows a new spelling that folds to the same key.
        const AcDbObjectId other = table->findName(pName, true);
        if (!other.isNull() && other != objectId()) return Acad::eDuplicateKey;
    }
    assertWriteEnabled();
    if (table != nullptr && !objectId().isNull()) {
        // Erase before insert: when the old and new names fold to the same key, the other order
        // would drop the entry just written. The old key must also be taken from mName before it
        // is overwritten below.
        table->mByName.erase(cadhost::foldName(mName));
        table->mByName[cadhost::foldName(pName)] = objectId();
    }
    mName = pName;
    return Acad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Tables

AcDbObjectId AcDbSymbolTable::findName(const std::string& name, bool includeErased) const {
    // The map holds one id per folded name, and erasing a record leaves its entry in place; the
    // erased state is read from the id at each lookup.
    const auto it = mByName.find(cadhost::foldName(name));
    if (it == mByName.end() || (!includeErased && it->second.isErased())) return AcDbObjectId();
    return it->second;
}

// Enters a record in both views without any check. A name already in the map would have its entry
// replaced while mRecords kept both ids, so add looks for duplicates first.
void AcDbSymbolTable::listRecord(AcDbObjectId id, const std::string& name) {
    mRecords.push_back(id);
    mByName[cadhost::foldName(name)] = id;
}

namespace {
// One-shot switch shared by all layer tables; it stays set until a layer table is asked for an
// iterator or it is cleared through failNextLayerIterator.
bool gFailNextLayerIterator = false;

// The test hook of the layer table's iterator: true (and spent) when this one is to fail.
bool refuseIterator(const AcDbSymbolTable* table) {
    // Tables of other kinds leave the flag set, so an iterator over linetypes, say, does not use
    // up the failure meant for layers.
    if (!gFailNextLayerIterator || AcDbLayerTable::cast(table) == nullptr) return false;
    gFailNextLayerIterator = false;
    return true;
}
}  // namespace

namespace cadhost {
void failNextLayerIterator(bool fail) { gFailNextLayerIterator = fail; }
}  // namespace cadhost

// The id is set to null first, so every failing path leaves it null rather than holding the
// caller's old value.
Acad::ErrorStatus AcDbSymbolTable::getAt(const char* entryName, AcDbObjectId& recordId, bool getErasedRecord) const {
    recordId.setNull();
    if (entryName == nullptr) return Acad::eInvalidInput;
    assertReadEnabled();
    // A live record wins over an erased one of the same name.
    recordId = findName(entryName, false);
    if (recordId.isNull() && getErasedRecord) recordId = findName(entryName, true);
    return recordId.isNull() ? Acad::eKeyNotFound : Acad::eOk;
}

// openErasedRec is used twice, for the lookup and for the open: an erased record has to be let
// through by both. pRec is null unless the open sets it.
Acad::ErrorStatus AcDbSymbolTable::getAt(const char* entryName, AcDbSymbolTableRecord*& pRec, AcDb::OpenMode openMode,
                                         bool openErasedRec) const {
    pRec = nullptr;
    AcDbObjectId id;
    const Acad::ErrorStatus es = getAt(entryName, id, openErasedRec);
    if (es != Acad::eOk) return es;
    return acdbOpenObject(pRec, id, openMode, openErasedRec);
}

bool AcDbSymbolTable::has(const char* name) const {
    AcDbObjectId id;
    return name != nullptr && getAt(name, id) == Acad::eOk;
}

// Walks the list, so the cost grows with the table. A record that is listed but erased counts as
// absent.
bool AcDbSymbolTable::has(AcDbObjectId id) const {
    assertReadEnabled();
    for (const AcDbObjectId& rec : mRecords)
        if (rec == id) return !id.isErased();
    return false;
}

Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& pIterator, bool atBeginning,
                                               bool skipDeleted) const {
    assertReadEnabled();
    pIterator = nullptr;
    // pIterator is already null here, so a refused request leaves the caller no stale pointer.
    if (refuseIterator(this)) return Acad::eOutOfMemory;
    pIterator = new AcDbSymbolTableIterator(mRecords, atBeginning, skipDeleted);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* pRecord) {
    AcDbObjectId id;
    return add(id, pRecord);
}

// Checks everything before touching the database, so a refused record is neither stored nor
// listed. The checks run from the record, through this table, to the name, and the first to fail
// gives the status.
Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& recordId, AcDbSymbolTableRecord* pRecord) {
    recordId.setNull();
    if (pRecord == nullptr) return Acad::eNullObjectPointer;
    if (!pRecord->isNewObject()) return Acad::eAlreadyInDb;
    if (database() == nullptr) return Acad::eNoDatabase;
    if (!acceptsRecord(pRecord)) return Acad::eWrongObjectType;
    // Reported as a strict fault as well as by status, so the mistake is recorded even when the
    // caller ignores the result.
    if (!isWriteEnabled()) {
        cadhost::addStrictFault("add to " + cadhost::describe(this) + ", which is not open for write");
        return Acad::eNotOpenForWrite;
    }
    // The record must be named before it is added, as the name becomes its key in the map.
    if (pRecord->mName.empty()) return Acad::eInvalidInput;
    // An erased record still holds its name, so adding another under that name gives
    // eDuplicateKey.
    if (!findName(pRecord->mName, true).isNull()) return Acad::eDuplicateKey;
    // The table passes its own id along with the record. Listing waits for success, since recordId
    // is the value that goes into both views.
    const Acad::ErrorStatus es = cadhost::ObjectSlot::add(database(), recordId, pRecord, objectId(), true);
    if (es != Acad::eOk) return es;
    listRecord(recordId, pRecord->mName);
    return Acad::eOk;
}

// The live list, erased records included and in order of addition. Adding a record may reallocate
// it, so iterators into it should not be held across an add; newIterator works on a copy.
const std::vector<AcDbObjectId>& AcDbSymbolTable::recordIds() const { return mRecords; }

// Typed front for one kind of table. Lookup and add go through the base class, so the rules above
// hold here too; newIterator is written out again because it must create the table's own iterator
// type. acceptsRecord is what makes the base add refuse a record of another kind.
#define KV_DEFINE_SYMBOL_TABLE(TABLE, RECORD, ITERATOR)                                                     \
    Acad::ErrorStatus TABLE::getAt(const char* entryName, RECORD*& pRec, AcDb::OpenMode openMode,            \
                                   bool openErasedRec) const {                                               \
        pRec = nullptr;                                                                                      \
        AcDbObjectId id;                                                                                     \
        const Acad::ErrorStatus es = AcDbSymbolTable::getAt(entryName, id, openErasedRec);                   \
        return es != Acad::eOk ? es : acdbOpenObject(pRec, id, openMode, openErasedRec);                     \
    }                                                                                                        \
    Acad::ErrorStatus TABLE::add(RECORD* pRecord) { return AcDbSymbolTable::add(pRecord); }                  \
    Acad::ErrorStatus TABLE::add(AcDbObjectId& recordId, RECORD* pRecord) {                                  \
        return AcDbSymbolTable::add(recordId, pRecord);                                                      \
    }                                                                                                        \
    Acad::ErrorStatus TABLE::newIterator(ITERATOR*& pIterator, bool atBeginning, bool skipDeleted) const {   \
        assertReadEnabled();                                                                                 \
        pIterator = nullptr;                                                                                 \
        if (refuseIterator(this)) return Acad::eOutOfMemory;                                                 \
        pIterator = new ITERATOR(recordIds(), atBeginning, skipDeleted);                                     \
        return Acad::eOk;                                                                                    \
    }                                                                                                        \
    bool TABLE::acceptsRecord(const AcDbSymbolTableRecord* pRecord) const { return RECORD::cast(pRecord) != nullptr; }

KV_DEFINE_SYMBOL_TABLE(AcDbBlockTable, AcDbBlockTableRecord, AcDbBlockTableIterator)
KV_DEFINE_SYMBOL_TABLE(AcDbLayerTable, AcDbLayerTableRecord, AcDbLayerTableIterator)
KV_DEFINE_SYMBOL_TABLE(AcDbLinetypeTable, AcDbLinetypeTableRecord, AcDbLinetypeTableIterator)
KV_DEFINE_SYMBOL_TABLE(AcDbRegAppTable, AcDbRegAppTableRecord, AcDbRegAppTableIterator)

// ---------------------------------------------------------------------------------------------
// Iterators

AcDbSymbolTableIterator::AcDbSymbolTableIterator(std::vector<AcDbObjectId> ids, bool atBeginning, bool skipDeleted)
    : mIds(std::move(ids)) {
    start(atBeginning, skipDeleted);
}

// Moves on from the current position while it rests on an erased id. With ids 1 and 2 of four
// erased, going forward from 1 stops at 3 and going backward from 2 stops at 0; if no live id is
// left, the position runs off the list and done() becomes true.
void AcDbSymbolTableIterator::skip(bool forward) {
    if (!mSkipDeleted) return;
    while (!done() && mIds[static_cast<std::size_t>(mPos)].isErased()) mPos += forward ? 1 : -1;
}

// The skip runs in the direction of travel, so a backward walk whose last id is erased starts at
// the nearest live one before it.
void AcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted) {
    mSkipDeleted = skipDeleted;
    mPos = atBeginning ? 0 : static_cast<long>(mIds.size()) - 1;
    skip(atBeginning);
}

// The position is signed so that a backward walk can end at -1. An empty list is done from either
// end: 0 is not below size 0, and size minus one is -1.
bool AcDbSymbolTableIterator::done() const { return mPos < 0 || mPos >= static_cast<long>(mIds.size()); }

// A finished iterator stays finished, even when stepped the other way; start or seek sets it going
// again. The new skipDeleted replaces the earlier setting before the skip that depends on it.
void AcDbSymbolTableIterator::step(bool forward, bool skipDeleted) {
    if (done()) return;
    mSkipDeleted = skipDeleted;
    mPos += forward ? 1 : -1;
    skip(forward);
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const {
    if (done()) {
        id.setNull();
        return Acad::eInvalidIndex;
    }
    id = mIds[static_cast<std::size_t>(mPos)];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& pRecord, AcDb::OpenMode openMode,
                                                     bool openErasedRec) const {
    return getTypedRecord(pRecord, openMode, openErasedRec);
}

// Goes to the id even if it is erased and skipping is on. An id that is not found leaves the
// position as it was.
Acad::ErrorStatus AcDbSymbolTableIterator::seek(AcDbObjectId id) {
    for (std::size_t i = 0; i < mIds.size(); ++i) {
        if (mIds[i] == id) {
            mPos = static_cast<long>(i);
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

// ---------------------------------------------------------------------------------------------
// Block records

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* pEntity) {
    AcDbObjectId id;
    return appendAcDbEntity(id, pEntity);
}

// Follows the same order as adding a record to a table: refuse early, store in the database, then
// list. Entities have no names, so there is no duplicate check.
Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& pOutputId, AcDbEntity* pEntity) {
    pOutputId.setNull();
    if (pEntity == nullptr) return Acad::eNullEntityPointer;
    if (!pEntity->isNewObject()) return Acad::eAlreadyInDb;
    if (database() == nullptr) return Acad::eNoDatabase;
    if (isErased()) return Acad::eWasErased;
    if (!isWriteEnabled()) {
        cadhost::addStrictFault("append to " + cadhost::describe(this) + ", which is not open for write");
        return Acad::eNotOpenForWrite;
    }
    const Acad::ErrorStatus es = cadhost::ObjectSlot::add(database(), pOutputId, pEntity, objectId(), true);
    if (es != Acad::eOk) return es;
    // Appended last, so entities are iterated in the order they were added.
    mEntities.push_back(pOutputId);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& pIterator, bool atBeginning,
                                                    bool skipDeleted) const {
    assertReadEnabled();
    // The iterator keeps a non-const pointer to this record, hence the cast, and its own copy of
    // the entity ids, so appending during a walk does not disturb it.
    pIterator = new AcDbBlockTableRecordIterator(const_cast<AcDbBlockTableRecord*>(this), mEntities, atBeginning,
                                                 skipDeleted);
    return Acad::eOk;
}

AcGePoint3d AcDbBlockTableRecord::origin() const {
    assertReadEnabled();
    return mOrigin;
}

Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& pt) {
    assertWriteEnabled();
    mOrigin = pt;
    return Acad::eOk;
}

// "*Model_Space" must match in full, while "*Paper_Space" is compared on its 12 characters only,
// so "*Paper_Space3" is a layout too. A shorter name is compared whole, as substr stops at its
// end.
bool AcDbBlockTableRecord::isLayout() const {
    const std::string& n = name();
    return cadhost::sameName(n, "*Model_Space") || cadhost::sameName(n.substr(0, 12), "*Paper_Space");
}

// Layout blocks also start with '*' and have to be ruled out: "*U7" is anonymous, "*Paper_Space3"
// is not.
bool AcDbBlockTableRecord::isAnonymous() const {
    const std::string& n = name();
    return !n.empty() && n[0] == '*' && !isLayout();
}

// Returns the live list, erased entities included; a later append may invalidate iterators into
// it.
const std::vector<AcDbObjectId>& AcDbBlockTableRecord::entityIds() const { return mEntities; }

AcDbBlockTableRecordIterator::AcDbBlockTableRecordIterator(AcDbBlockTableRecord* record, std::vector<AcDbObjectId> ids,
                                                           bool atBeginning, bool skipDeleted)
    : mRecord(record), mIds(std::move(ids)) {
    start(atBeginning, skipDeleted);
}

// Erased state is read at each move, so an entity erased after the iterator was made is still
// skipped.
void AcDbBlockTableRecordIterator::skip(bool forward) {
    if (!mSkipDeleted) return;
    while (!done() && mIds[static_cast<std::size_t>(mPos)].isErased()) mPos += forward ? 1 : -1;
}

void AcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted) {
    mSkipDeleted = skipDeleted;
    mPos = atBeginning ? 0 : static_cast<long>(mIds.size()) - 1;
    skip(atBeginning);
}

bool AcDbBlockTableRecordIterator::done() const { return mPos < 0 || mPos >= static_cast<long>(mIds.size()); }

// From the last of three entities, at 2, a forward step gives 3 and the walk is done.
void AcDbBlockTableRecordIterator::step(bool forward, bool skipDeleted) {
    if (done()) return;
    mSkipDeleted = skipDeleted;
    mPos += forward ? 1 : -1;
    skip(forward);
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& entityId) const {
    if (done()) {
        entityId.setNull();
        return Acad::eInvalidIndex;
    }
    entityId = mIds[static_cast<std::size_t>(mPos)];
    return Acad::eOk;
}

// A finished iterator gives eInvalidIndex and a null pointer without trying to open anything.
Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& pEntity, AcDb::OpenMode openMode,
                                                          bool openErasedEntity) const {
    pEntity = nullptr;
    AcDbObjectId id;
    const Acad::ErrorStatus es = getEntityId(id);
    return es != Acad::eOk ? es : acdbOpenObject(pEntity, id, openMode, openErasedEntity);
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::seek(AcDbObjectId id) {
    for (std::size_t i = 0; i < mIds.size(); ++i) {
        if (mIds[i] == id) {
            mPos = static_cast<long>(i);
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

// ---------------------------------------------------------------------------------------------
// Layers, linetypes

AcDbLayerTableRecord::AcDbLayerTableRecord() { mColor.setColorIndex(7); }

AcCmColor AcDbLayerTableRecord::color() const {
    assertReadEnabled();
    return mColor;
}
// An index outside 1 to 255, such as 0 or 256, leaves the old colour in place, and the caller gets
// no status telling so.
void AcDbLayerTableRecord::setColor(const AcCmColor& color) {
    assertWriteEnabled();
    // A layer has a real colour: BYLAYER and BYBLOCK do not apply.
    if (color.colorIndex() >= 1 && color.colorIndex() <= 255) mColor = color;
}
bool AcDbLayerTableRecord::isOff() const {
    assertReadEnabled();
    return mOff;
}
void AcDbLayerTableRecord::setIsOff(bool off) {
    assertWriteEnabled();
    mOff = off;
}
bool AcDbLayerTableRecord::isFrozen() const {
    assertReadEnabled();
    return mFrozen;
}
Acad::ErrorStatus AcDbLayerTableRecord::setIsFrozen(bool frozen) {
    // The current layer cannot be frozen.
    if (frozen && database() != nullptr && database()->clayer() == objectId()) return Acad::eInvalidLayer;
    assertWriteEnabled();
    mFrozen = frozen;
    return Acad::eOk;
}
bool AcDbLayerTableRecord::isLocked() const {
    assertReadEnabled();
    return mLocked;
}
void AcDbLayerTableRecord::setIsLocked(bool locked) {
    assertWriteEnabled();
    mLocked = locked;
}
bool AcDbLayerTableRecord::isPlottable() const {
    assertReadEnabled();
    return mPlottable;
}
Acad::ErrorStatus AcDbLayerTableRecord::setIsPlottable(bool plottable) {
    assertWriteEnabled();
    mPlottable = plottable;
    return Acad::eOk;
}
// A null mLinetype stands for the database's continuous linetype, resolved at each call. A layer
// outside a database has nothing to resolve it with and returns null.
AcDbObjectId AcDbLayerTableRecord::linetypeObjectId() const {
    assertReadEnabled();
    if (mLinetype.isNull() && database() != nullptr) return database()->continuousLinetype();
    return mLinetype;
}
Acad::ErrorStatus AcDbLayerTableRecord::setLinetypeObjectId(AcDbObjectId id) {
    // Null is accepted and puts the layer back on the default that linetypeObjectId supplies.
    if (!id.isNull() && AcDbLinetypeTableRecord::cast(cadhost::objectOf(id)) == nullptr) return Acad::eWrongObjectType;
    assertWriteEnabled();
    mLinetype = id;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::comments(const char*& pString) const {
    assertReadEnabled();
    pString = mComments.c_str();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLinetypeTableRecord::setComments(const char* pString) {
    assertWriteEnabled();
    // Null clears the comment; assigning a null pointer to a std::string would be undefined
    // behaviour.
    mComments = pString != nullptr ? pString : "";
    return Acad::eOk;
}
double AcDbLinetypeTableRecord::patternLength() const {
    assertReadEnabled();
    return mPatternLength;
}
// Stored as given: it is not computed from the dashes, and changing them does not update it.
void AcDbLinetypeTableRecord::setPatternLength(double length) {
    assertWriteEnabled();
    mPatternLength = length;
}
int AcDbLinetypeTableRecord::numDashes() const {
    assertReadEnabled();
    return static_cast<int>(mDashes.size());
}
// Keeps the dashes that still fit: growing {0.5, -0.25} to 3 gives {0.5, -0.25, 0.0}, shrinking it
// to 1 gives {0.5}. A negative count is taken as 0, since the cast to size_t would turn it into a
// huge size.
void AcDbLinetypeTableRecord::setNumDashes(int count) {
    assertWriteEnabled();
    mDashes.resize(static_cast<std::size_t>(std::max(0, count)), 0.0);
}
// An index out of range reads as 0.0, the same value as a dash not yet set, so callers should go
// by numDashes.
double AcDbLinetypeTableRecord::dashLengthAt(int index) const {
    assertReadEnabled();
    return index >= 0 && index < numDashes() ? mDashes[static_cast<std::size_t>(index)] : 0.0;
}
// Does not grow the list: setNumDashes must come first, and an index out of range is ignored.
void AcDbLinetypeTableRecord::setDashLengthAt(int index, double value) {
    assertWriteEnabled();
    if (index >= 0 && index < static_cast<int>(mDashes.size())) mDashes[static_cast<std::size_t>(index)] = value;
}
