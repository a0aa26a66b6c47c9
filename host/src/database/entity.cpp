// Entity properties (layer, colour, linetype), extents and the default behaviour of entities.
#include <cmath>
#include <limits>

#include "database/dbimpl.h"

// ---------------------------------------------------------------------------------------------
// Extents

namespace {
// Keeps axis-aligned boxes and the properties an entity carries: layer, linetype, colour and
// linetype scale. A box counts as empty while its minimum exceeds its maximum on some axis, and
// growing or transforming it depends on that test. Layer and linetype are held as record ids: a
// setter given a name looks it up in the entity's own database, or the working one if it has none,
// and hands the id to the checked id setter. When an entity enters a database, ids from another
// one are matched again by name.
constexpr double kEmptyMin = 1e20;
}

// Inverted on every axis, so a new box is empty until the first point arrives.
AcDbExtents::AcDbExtents() : mMin(kEmptyMin, kEmptyMin, kEmptyMin), mMax(-kEmptyMin, -kEmptyMin, -kEmptyMin) {}

// Starts empty and then tries the corners; an inverted pair is refused by set() and leaves the box
// empty, with no status for the caller to see.
AcDbExtents::AcDbExtents(const AcGePoint3d& min, const AcGePoint3d& max) : AcDbExtents() {
    set(min, max);
}

// Equal corners are accepted, so a point or a flat box is valid. A refused pair leaves the old box
// as it was.
Acad::ErrorStatus AcDbExtents::set(const AcGePoint3d& min, const AcGePoint3d& max) {
    if (min.x > max.x || min.y > max.y || min.z > max.z) return Acad::eInvalidExtents;
    mMin = min;
    mMax = max;
    return Acad::eOk;
}

bool AcDbExtents::isEmpty() const { return mMin.x > mMax.x || mMin.y > mMax.y || mMin.z > mMax.z; }

void AcDbExtents::addPoint(const AcGePoint3d& pt) {
    // The first point becomes both corners, so the 1e20 start values never mix with real
    // coordinates.
    if (isEmpty()) {
        mMin = mMax = pt;
        return;
    }
    mMin.set(std::min(mMin.x, pt.x), std::min(mMin.y, pt.y), std::min(mMin.z, pt.z));
    mMax.set(std::max(mMax.x, pt.x), std::max(mMax.y, pt.y), std::max(mMax.z, pt.z));
}

void AcDbExtents::addExt(const AcDbExtents& other) {
    // Without this test the 1e20 corners of an empty box would be added as if they were points.
    if (other.isEmpty()) return;
    addPoint(other.mMin);
    addPoint(other.mMax);
}

void AcDbExtents::expandBy(const AcGeVector3d& vec) {
    if (isEmpty()) return;
    addPoint(mMin + vec);
    addPoint(mMax + vec);
}

void AcDbExtents::transformBy(const AcGeMatrix3d& mat) {
    if (isEmpty()) return;
    // The old corners are saved first because the box is reset and then grown again from their
    // images.
    const AcGePoint3d lo = mMin, hi = mMax;
    *this = AcDbExtents();
    // The bits of i pick the corner: i = 5 is binary 101 and takes hi.x, lo.y, hi.z. All eight are
    // needed, since after a rotation any of them can be the outermost. The result encloses the
    // turned box, so it can be larger than the contents need: a unit square turned by 45 degrees
    // gets a box about 1.414 wide.
    for (int i = 0; i < 8; ++i) {
        AcGePoint3d corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        addPoint(corner.transformBy(mat));
    }
}

// ---------------------------------------------------------------------------------------------
// Entities

ACRX_DEFINE_MEMBERS(AcDbEntity, AcDbObject)

AcDbEntity::AcDbEntity() = default;
AcDbEntity::AcDbEntity(const AcDbEntity& other) = default;
AcDbEntity::~AcDbEntity() = default;

namespace {

// Can still return null when there is no working database either, so callers test the result.
AcDbDatabase* lookupDatabase(const AcDbEntity* ent) {
    AcDbDatabase* db = ent->database();
    return db != nullptr ? db : acdbHostApplicationServices()->workingDatabase();
}

// Record of a table by name (case-insensitive, not erased), null id when none.
template <class Table>
AcDbObjectId findRecord(AcDbDatabase* db, AcDbObjectId tableId, const std::string& name) {
    if (db == nullptr) return AcDbObjectId();
    auto* table = Table::cast(cadhost::objectOf(tableId));
    if (table == nullptr) return AcDbObjectId();
    cadhost::HostAccess access;
    AcDbObjectId id;
    table->getAt(name.c_str(), id);
    return id;
}

// The fallback covers a null id as well as an id whose object is not a symbol table record.
std::string recordName(AcDbObjectId id, const char* fallback) {
    auto* rec = AcDbSymbolTableRecord::cast(cadhost::objectOf(id));
    if (rec == nullptr) return fallback;
    cadhost::HostAccess access;
    return rec->name();
}

// Layer for an entity entering db: the database's current layer (CLAYER).
AcDbObjectId defaultLayer(AcDbDatabase* db) { return db->clayer(); }

}  // namespace

// Layer and linetype follow the same two steps, and the order matters: a foreign id is first
// replaced by the record of the same name here, which gives null if there is none, and only then
// is a null id replaced by the default. An entity from a layer "Walls" thus lands on this
// database's "Walls", or on its current layer if it has no such layer.
void AcDbEntity::subAddedToDatabase(AcDbDatabase* db) {
    // Properties set against another database keep their names where this one has them.
    if (!mLayerId.isNull() && mLayerId.database() != db)
        mLayerId = findRecord<AcDbLayerTable>(db, db->layerTableId(), recordName(mLayerId, "0"));
    if (mLayerId.isNull()) mLayerId = defaultLayer(db);
    if (!mLinetypeId.isNull() && mLinetypeId.database() != db)
        mLinetypeId = findRecord<AcDbLinetypeTable>(db, db->linetypeTableId(), recordName(mLinetypeId, "ByLayer"));
    if (mLinetypeId.isNull()) mLinetypeId = db->byLayerLinetype();
}

char* AcDbEntity::layer() const { return cadhost::newHostString(layerName()); }

std::string AcDbEntity::layerName() const {
    assertReadEnabled();
    return recordName(mLayerId, "0");
}

AcDbObjectId AcDbEntity::layerId() const {
    assertReadEnabled();
    return mLayerId;
}

namespace {
// Only 2D and 3D polylines have vertices to visit; for other entities fn is never called, so
// doSubents has no effect on them.
void forEachSubentity(AcDbEntity* ent, const std::function<void(AcDbEntity*)>& fn) {
    std::unique_ptr<AcDbObjectIterator> it;
    if (auto* p2 = AcDb2dPolyline::cast(ent)) it.reset(p2->vertexIterator());
    else if (auto* p3 = AcDb3dPolyline::cast(ent)) it.reset(p3->vertexIterator());
    if (!it) return;
    cadhost::HostAccess access;
    for (it->start(); !it->done(); it->step()) fn(it->entity());
}
}  // namespace

// An entity without a database may take its layer from the working database; subAddedToDatabase()
// sorts out the id if it is later added elsewhere.
Acad::ErrorStatus AcDbEntity::setLayer(const char* newVal, bool doSubents, bool /*allowHiddenLayer*/) {
    if (newVal == nullptr) return Acad::eInvalidInput;
    AcDbDatabase* db = lookupDatabase(this);
    if (db == nullptr) return Acad::eNoDatabase;
    const AcDbObjectId id = findRecord<AcDbLayerTable>(db, db->layerTableId(), newVal);
    if (id.isNull()) return Acad::eKeyNotFound;
    return setLayer(id, doSubents);
}

Acad::ErrorStatus AcDbEntity::setLayer(AcDbObjectId newVal, bool doSubents, bool /*allowHiddenLayer*/) {
    if (newVal.isNull()) return Acad::eNullObjectId;
    if (AcDbLayerTableRecord::cast(cadhost::objectOf(newVal)) == nullptr) return Acad::eWrongObjectType;
    if (newVal.isErased()) return Acad::eWasErased;
    // An entity outside any database accepts a layer of whichever database; one inside accepts
    // only its own.
    if (database() != nullptr && newVal.database() != database()) return Acad::eWrongDatabase;
    // Write access is asked for after all checks, so a refused id changes nothing.
    assertWriteEnabled();
    mLayerId = newVal;
    // The vertices' field is written directly, as the id has already passed the checks above.
    if (doSubents) forEachSubentity(this, [&](AcDbEntity* sub) { sub->mLayerId = newVal; });
    return Acad::eOk;
}

AcCmColor AcDbEntity::color() const {
    assertReadEnabled();
    return mColor;
}

Acad::ErrorStatus AcDbEntity::setColor(const AcCmColor& color, bool doSubents) {
    // Goes through the index, so the range check in setColorIndex() applies here too.
    return setColorIndex(color.colorIndex(), doSubents);
}

Adesk::UInt16 AcDbEntity::colorIndex() const {
    assertReadEnabled();
    return mColor.colorIndex();
}

Acad::ErrorStatus AcDbEntity::setColorIndex(Adesk::UInt16 color, bool doSubents) {
    // 0 to 256 are accepted, where 256 is ByLayer in the AutoCAD colour index; 257 is refused.
    if (color > 256) return Acad::eInvalidInput;
    assertWriteEnabled();
    mColor.setColorIndex(color);
    if (doSubents) forEachSubentity(this, [&](AcDbEntity* sub) { sub->mColor.setColorIndex(color); });
    return Acad::eOk;
}

char* AcDbEntity::linetype() const { return cadhost::newHostString(linetypeName()); }

std::string AcDbEntity::linetypeName() const {
    assertReadEnabled();
    return recordName(mLinetypeId, "ByLayer");
}

AcDbObjectId AcDbEntity::linetypeId() const {
    assertReadEnabled();
    return mLinetypeId;
}

Acad::ErrorStatus AcDbEntity::setLinetype(const char* newVal, bool doSubents) {
    if (newVal == nullptr) return Acad::eInvalidInput;
    AcDbDatabase* db = lookupDatabase(this);
    if (db == nullptr) return Acad::eNoDatabase;
    const AcDbObjectId id = findRecord<AcDbLinetypeTable>(db, db->linetypeTableId(), newVal);
    if (id.isNull()) return Acad::eKeyNotFound;
    return setLinetype(id, doSubents);
}

Acad::ErrorStatus AcDbEntity::setLinetype(AcDbObjectId newVal, bool doSubents) {
    if (newVal.isNull()) return Acad::eNullObjectId;
    if (AcDbLinetypeTableRecord::cast(cadhost::objectOf(newVal)) == nullptr) return Acad::eWrongObjectType;
    if (newVal.isErased()) return Acad::eWasErased;
    if (database() != nullptr && newVal.database() != database()) return Acad::eWrongDatabase;
    assertWriteEnabled();
    mLinetypeId = newVal;
    if (doSubents) forEachSubentity(this, [&](AcDbEntity* sub) { sub->mLinetypeId = newVal; });
    return Acad::eOk;
}

double AcDbEntity::linetypeScale() const {
    assertReadEnabled();
    return mLinetypeScale;
}

Acad::ErrorStatus AcDbEntity::setLinetypeScale(double scale, bool /*doSubents*/) {
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(scale > 0.0)) return Acad::eInvalidInput;
    assertWriteEnabled();
    mLinetypeScale = scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setPropertiesFrom(const AcDbEntity* pEntity, bool doSubents) {
    if (pEntity == nullptr) return Acad::eNullEntityPointer;
    pEntity->assertReadEnabled();
    assertWriteEnabled();
    AcDbDatabase* db = database();
    // Ids can be copied as they are when both sides share a database, or when this entity has none
    // yet, as with the pieces that explode() creates. Otherwise records are matched by name.
    if (db == nullptr || pEntity->mLayerId.isNull() || pEntity->mLayerId.database() == db) {
        mLayerId = pEntity->mLayerId;
        mLinetypeId = pEntity->mLinetypeId;
    } else {
        const AcDbObjectId layer = findRecord<AcDbLayerTable>(db, db->layerTableId(), recordName(pEntity->mLayerId, "0"));
        // A name this database lacks leaves the present layer in place; the linetype below follows
        // the same rule.
        if (!layer.isNull()) mLayerId = layer;
        const AcDbObjectId ltype =
            findRecord<AcDbLinetypeTable>(db, db->linetypeTableId(), recordName(pEntity->mLinetypeId, "ByLayer"));
        if (!ltype.isNull()) mLinetypeId = ltype;
    }
    mColor = pEntity->mColor;
    mLinetypeScale = pEntity->mLinetypeScale;
    if (doSubents) {
        // The vertices get the values this entity ended up with, which after a match by name can
        // differ from those of pEntity.
        const AcDbObjectId layer = mLayerId, ltype = mLinetypeId;
        const AcCmColor color = mColor;
        forEachSubentity(this, [&](AcDbEntity* sub) {
            sub->mLayerId = layer;
            sub->mLinetypeId = ltype;
            sub->mColor = color;
        });
    }
    return Acad::eOk;
}

void AcDbEntity::setDatabaseDefaults(AcDbDatabase* db) {
    if (db == nullptr) db = lookupDatabase(this);
    assertWriteEnabled();
    mColor.setByLayer();
    mLinetypeScale = 1.0;
    // With no database at all the ids stay null, and subAddedToDatabase() fills them in when the
    // entity is added to one.
    if (db == nullptr) {
        mLayerId.setNull();
        mLinetypeId.setNull();
        return;
    }
    mLayerId = defaultLayer(db);
    mLinetypeId = db->byLayerLinetype();
}

namespace cadhost {
void countDraw();
}

// Puts nothing on a screen; it checks read access and reports the call to countDraw().
Acad::ErrorStatus AcDbEntity::draw() {
    assertReadEnabled();
    cadhost::countDraw();
    return Acad::eOk;
}
