// Writing entities, or a whole database, out into a new database (AcDbDatabase::wblock).
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "database/dbimpl.h"
#include "database/kept_entity.h"
#include "host/session.h"

namespace cadhost {
namespace {

// One-shot switch shared by both wblock overloads: takeFailure clears it as it reads it, so
// setting it makes one call fail and the call after that goes through.
bool gFailNextWblock = false;

// Reaches an object by its id without opening it, so nothing has to be closed afterwards. The
// result is null when the object is of another class; callers test for that.
template <class T>
T* peek(AcDbObjectId id) {
    return T::cast(objectOf(id));
}

// Every open of an object added here ends at once: the copy is handed over closed.
void closeNew(AcDbObject* obj) {
    if (obj != nullptr) obj->close();
}

// Records and entities of one database into another, under the host's own access. Records
// are matched by name; with keepHandles every copy takes its original's handle.
class Copier {
public:
    // The target is held by reference and must outlive the copier. The maps from source ids to
    // target ids fill up during one run, so a copier serves one pair of databases.
    Copier(AcDbDatabase& to, bool keepHandles) : mTo(to), mKeepHandles(keepHandles) {}

    AcDbObjectId linetype(AcDbObjectId src) {
        auto* rec = peek<AcDbLinetypeTableRecord>(src);
        if (rec == nullptr) return mTo.byLayerLinetype();
        // Entities that share a linetype fill its copy once, and later requests are answered from
        // the map. A null id from a failed attempt is remembered too, so the attempt is not
        // repeated.
        if (auto it = mLinetypes.find(src); it != mLinetypes.end()) return it->second;
        AcDbLinetypeTableRecord* copy = nullptr;
        const AcDbObjectId id = record(peek<AcDbLinetypeTable>(mTo.linetypeTableId()), rec, copy);
        if (copy != nullptr) {
            const char* comments = nullptr;
            rec->comments(comments);
            copy->setComments(comments);
            copy->setPatternLength(rec->patternLength());
            copy->setNumDashes(rec->numDashes());
            for (int i = 0; i < rec->numDashes(); ++i) copy->setDashLengthAt(i, rec->dashLengthAt(i));
            copyXData(rec, copy);
        }
        return mLinetypes[src] = id;
    }

    AcDbObjectId layer(AcDbObjectId src) {
        auto* rec = peek<AcDbLayerTableRecord>(src);
        if (rec == nullptr) return mTo.layerZero();
        if (auto it = mLayers.find(src); it != mLayers.end()) return it->second;
        // The linetype is copied before the layer record is filled, because the layer must refer
        // to a record of the target and not to the source's id.
        const AcDbObjectId ltype = linetype(rec->linetypeObjectId());
        AcDbLayerTableRecord* copy = nullptr;
        const AcDbObjectId id = record(peek<AcDbLayerTable>(mTo.layerTableId()), rec, copy);
        if (copy != nullptr) {
            copy->setColor(rec->color());
            copy->setIsOff(rec->isOff());
            cadhost::ObjectSlot::setFrozenAsRead(copy, rec->isFrozen());
            copy->setIsLocked(rec->isLocked());
            copy->setIsPlottable(rec->isPlottable());
            copy->setLinetypeObjectId(ltype);
            copyXData(rec, copy);
        }
        return mLayers[src] = id;
    }

    // Works by name without a map. An application that copyXData has already registered is found
    // by record(), which then only has to set its handle.
    void regApp(AcDbObjectId src) {
        auto* rec = peek<AcDbRegAppTableRecord>(src);
        if (rec == nullptr) return;
        AcDbRegAppTableRecord* copy = nullptr;
        record(peek<AcDbRegAppTable>(mTo.regAppTableId()), rec, copy);
        if (copy != nullptr) copyXData(rec, copy);
    }

    // The block record alone (its entities follow with fillBlock).
    AcDbObjectId blockRecord(AcDbObjectId src) {
        auto* rec = peek<AcDbBlockTableRecord>(src);
        if (rec == nullptr) return AcDbObjectId();
        if (auto it = mBlocks.find(src); it != mBlocks.end()) return it->second;
        AcDbBlockTableRecord* copy = nullptr;
        const AcDbObjectId id = record(peek<AcDbBlockTable>(mTo.blockTableId()), rec, copy);
        if (copy != nullptr) {
            copy->setOrigin(rec->origin());
            copyXData(rec, copy);
        }
        return mBlocks[src] = id;
    }

    // A block definition some copied reference needs, with its entities.
    AcDbObjectId blockWithEntities(AcDbObjectId src) {
        // This must be read before blockRecord enters the block in mBlocks. The first reference to
        // a block fills it and later ones find it known. The entry precedes the filling, so a
        // block reached again through its own contents is not filled a second time.
        const bool known = mBlocks.count(src) != 0;
        const AcDbObjectId id = blockRecord(src);
        if (!known && !id.isNull()) {
            const Acad::ErrorStatus es = fillBlock(src, id, nullptr);
            // The return value is an id, so the first error is parked in mError; entity() tests it
            // right after the call and passes it on.
            if (es != Acad::eOk && mError == Acad::eOk) mError = es;
        }
        return id;
    }

    // Stops at the first entity that fails and leaves the earlier copies in place; both wblock
    // overloads then drop the whole output database.
    Acad::ErrorStatus fillBlock(AcDbObjectId src, AcDbObjectId dst, const AcGeMatrix3d* xform) {
        auto* from = peek<AcDbBlockTableRecord>(src);
        if (from == nullptr) return Acad::eOk;
        for (const AcDbObjectId& id : from->entityIds()) {
            if (id.isErased()) continue;
            const Acad::ErrorStatus es = entity(peek<AcDbEntity>(id), dst, xform);
            if (es != Acad::eOk) return es;
        }
        return Acad::eOk;
    }

    // A copy of the entity appended to the target block record.
    Acad::ErrorStatus entity(AcDbEntity* src, AcDbObjectId targetBlock, const AcGeMatrix3d* xform) {
        if (src == nullptr) return Acad::eOk;
        // Called for their effect on the target: the records the entity refers to are put there
        // before the copy is appended. The returned ids are not needed.
        layer(src->layerId());
        linetype(src->linetypeId());
        AcDbEntity* copy = nullptr;
        if (auto* kept = KeptEntity::cast(src)) copy = new KeptEntity(*kept);
        else copy = AcDbEntity::cast(src->clone());
        if (copy == nullptr) return Acad::eNotApplicable;
        // Holds the copy until the block record has accepted it, so that the early returns below
        // free it. After a successful append it must let go, or the copy would be deleted while
        // the database still uses it.
        std::unique_ptr<AcDbEntity> owned(copy);
        if (xform != nullptr) {
            const Acad::ErrorStatus es = copy->transformBy(*xform);
            if (es != Acad::eOk) return es;
        }
        if (auto* ref = AcDbBlockReference::cast(copy)) {
            // The cloned reference still names the source's block. Finding the target's block may
            // fill it, which calls entity() again for the references nested inside.
            const AcDbObjectId block = blockWithEntities(ref->blockTableRecord());
            if (mError != Acad::eOk) return mError;
            ref->setBlockTableRecord(block);
        }
        auto* into = peek<AcDbBlockTableRecord>(targetBlock);
        if (into == nullptr) return Acad::eNullObjectId;
        AcDbObjectId id;
        const Acad::ErrorStatus es = into->appendAcDbEntity(id, copy);
        if (es != Acad::eOk) return es;
        owned.release();
        // Handles can be set only after the append, which supplies the id they are set on.
        if (mKeepHandles) {
            mTo.setHandle(id, src->objectId().handle());
            keepVertexHandles(src, copy);
        }
        closeNew(copy);
        return Acad::eOk;
    }

    // Takes the source's handle whatever mKeepHandles says. The copy stays open and without
    // members in mGroups until groupMembers fills and closes it, so that call has to follow.
    void group(AcDbGroup* src) {
        auto* copy = new AcDbGroup(src->description(), src->isSelectable());
        copy->setName(src->name().c_str());
        AcDbObjectId id;
        if (mTo.addAcDbObjectWithHandle(id, copy, src->objectId().handle()) != Acad::eOk) {
            delete copy;
            return;
        }
        mGroups.emplace_back(src, copy);
    }

    // Members once every group is there, since groups hold groups.
    void groupMembers() {
        for (auto& [src, copy] : mGroups) {
            AcDbObjectIdArray members;
            src->allEntityIds(members);
            for (const AcDbObjectId& m : members) {
                AcDbObjectId id;
                // A member is found in the target by its source handle, which works because
                // entities and groups were copied with theirs. Members that were not copied are
                // left out.
                if (!m.isErased() && mTo.getAcDbObjectId(id, false, m.handle()) == Acad::eOk) copy->append(id);
            }
            closeNew(copy);
        }
    }

    AcDbObjectId mappedLayer(AcDbObjectId src) const {
        auto it = mLayers.find(src);
        return it != mLayers.end() ? it->second : AcDbObjectId();
    }

    Acad::ErrorStatus error() const { return mError; }

private:
    // The target's record of the same name, made when it has none; `copy` is set to the
    // record to fill (the source's values win over a default record's).
    template <class Table, class Record>
    AcDbObjectId record(Table* table, const Record* src, Record*& copy) {
        copy = nullptr;
        if (table == nullptr) return AcDbObjectId();
        AcDbObjectId id;
        if (table->getAt(src->name().c_str(), id) == Acad::eOk) {
            copy = peek<Record>(id);
        } else {
            auto* rec = new Record();
            if (rec->setName(src->name().c_str()) != Acad::eOk || table->add(id, rec) != Acad::eOk) {
                delete rec;
                return AcDbObjectId();
            }
            // Closed before the caller fills it; the writes that follow rely on the HostAccess
            // that wblock holds, as do those to a record that was found by name.
            closeNew(rec);
            copy = rec;
        }
        if (mKeepHandles) mTo.setHandle(id, src->objectId().handle());
        return id;
    }

    void copyXData(const AcDbObject* src, AcDbObject* dst) {
        resbuf* xd = src->xData(nullptr);
        if (xd == nullptr) return;
        // setXData refuses a whole list with eRegappIdNotFound when one application is not in the
        // target's table, so the names (code 1001) are registered first.
        for (const resbuf* rb = xd; rb != nullptr; rb = rb->rbnext)
            if (rb->restype == 1001 && rb->resval.rstring != nullptr) registerApp(&mTo, rb->resval.rstring);
        dst->setXData(xd);
        acutRelRb(xd);
    }

    // Vertices of an old-style polyline, copied in order without the erased ones.
    void keepVertexHandles(AcDbEntity* src, AcDbEntity* copy) {
        std::unique_ptr<AcDbObjectIterator> from, to;
        if (auto* p = AcDb2dPolyline::cast(src)) from.reset(p->vertexIterator());
        else if (auto* p3 = AcDb3dPolyline::cast(src)) from.reset(p3->vertexIterator());
        if (auto* p = AcDb2dPolyline::cast(copy)) to.reset(p->vertexIterator());
        else if (auto* p3 = AcDb3dPolyline::cast(copy)) to.reset(p3->vertexIterator());
        // Entities of other kinds have no iterator here and end at once. Otherwise the nth vertex
        // of the copy takes the handle of the nth source vertex, until the shorter sequence ends.
        if (!from || !to) return;
        for (from->start(), to->start(); !from->done() && !to->done(); from->step(), to->step())
            mTo.setHandle(to->objectId(), from->objectId().handle());
    }

    AcDbDatabase& mTo;
    bool mKeepHandles;
    Acad::ErrorStatus mError = Acad::eOk;
    std::map<AcDbObjectId, AcDbObjectId> mLinetypes, mLayers, mBlocks;
    std::vector<std::pair<AcDbGroup*, AcDbGroup*>> mGroups;
};

bool takeFailure() {
    const bool fail = gFailNextWblock;
    gFailNextWblock = false;
    return fail;
}

}  // namespace

void failNextWblock(bool fail) { gFailNextWblock = fail; }

}  // namespace cadhost

Acad::ErrorStatus AcDbDatabase::wblock(AcDbDatabase*& pOutputDb, const AcDbObjectIdArray& outObjIds,
                                       const AcGePoint3d& basePoint) {
    // Null until the last step, so a failing return hands out no database; the unfinished one is
    // freed by its unique_ptr.
    pOutputDb = nullptr;
    if (cadhost::takeFailure()) return Acad::eNotApplicable;
    cadhost::HostAccess access;
    std::vector<AcDbEntity*> entities;
    // The whole selection is checked before the output database is made, so one bad id rejects the
    // call before anything is copied.
    for (const AcDbObjectId& id : outObjIds) {
        if (id.isNull()) return Acad::eNullObjectId;
        if (id.database() != this) return Acad::eWrongDatabase;
        if (id.isErased()) return Acad::eWasErased;
        auto* ent = AcDbEntity::cast(cadhost::objectOf(id));
        if (ent == nullptr) return Acad::eNotThatKindOfClass;
        // Vertices and attributes belong to their owner, not to a block.
        if (cadhost::peek<AcDbBlockTableRecord>(ent->ownerId()) == nullptr) return Acad::eInvalidInput;
        // An id given twice is copied once, at its first place in the list.
        if (std::find(entities.begin(), entities.end(), ent) == entities.end()) entities.push_back(ent);
    }
    auto out = std::make_unique<AcDbDatabase>(true, true);
    cadhost::Copier copier(*out, false);
    // Moving by nothing would still touch every coordinate (and refuse what cannot move).
    const bool moved = basePoint.x != 0.0 || basePoint.y != 0.0 || basePoint.z != 0.0;
    // The base point becomes the origin: with (10,5,0) a point at (12,5,0) lands at (2,0,0). Only
    // the selected entities are shifted. The contents of block definitions are copied unmoved,
    // since their references move already.
    const AcGeMatrix3d shift = AcGeMatrix3d::translation(-basePoint.asVector());
    for (AcDbEntity* ent : entities) {
        const Acad::ErrorStatus es = copier.entity(ent, out->modelSpaceId(), moved ? &shift : nullptr);
        if (es != Acad::eOk) return es;
    }
    pOutputDb = out.release();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::wblock(AcDbDatabase*& pOutputDb) {
    pOutputDb = nullptr;
    if (cadhost::takeFailure()) return Acad::eNotApplicable;
    cadhost::HostAccess access;
    // Handles are the source's: the copy's defaults wait for theirs (AcDbDatabase(false)).
    auto out = std::make_unique<AcDbDatabase>(false, true);
    const AcDbHandle seed = handseed();
    cadhost::Copier copier(*out, true);
    // The copier sets the handles of records, not of the tables that hold them, so the tables get
    // theirs here.
    out->setHandle(out->blockTableId(), blockTableId().handle());
    out->setHandle(out->layerTableId(), layerTableId().handle());
    out->setHandle(out->linetypeTableId(), linetypeTableId().handle());
    out->setHandle(out->regAppTableId(), regAppTableId().handle());
    auto records = [](AcDbObjectId table) {
        std::vector<AcDbObjectId> ids;
        if (auto* t = cadhost::peek<AcDbSymbolTable>(table))
            for (const AcDbObjectId& id : t->recordIds())
                if (!id.isErased()) ids.push_back(id);
        return ids;
    };
    // Linetypes go before the layers that use them. Extended data on a linetype may register an
    // application early; regApp then finds that record and gives it the source's handle.
    for (const AcDbObjectId& id : records(linetypeTableId())) copier.linetype(id);
    for (const AcDbObjectId& id : records(regAppTableId())) copier.regApp(id);
    for (const AcDbObjectId& id : records(layerTableId())) copier.layer(id);
    const std::vector<AcDbObjectId> blocks = records(blockTableId());
    // The records are made before the first block is filled, so a reference may point to a block
    // further down. blockWithEntities then finds these blocks known and leaves the filling to the
    // next loop, where blockRecord merely answers from its map.
    for (const AcDbObjectId& id : blocks) copier.blockRecord(id);
    for (const AcDbObjectId& id : blocks) {
        const Acad::ErrorStatus es = copier.fillBlock(id, copier.blockRecord(id), nullptr);
        if (es != Acad::eOk) return es;
    }
    forEachObject([&copier](AcDbObjectId id) {
        if (auto* g = AcDbGroup::cast(cadhost::objectOf(id))) copier.group(g);
    });
    // Runs after the entities and groups are in the target, because members are looked up there by
    // handle.
    copier.groupMembers();
    if (const AcDbObjectId clayerCopy = copier.mappedLayer(clayer()); !clayerCopy.isNull()) cadhost::ObjectSlot::setClayerAsRead(out.get(), clayerCopy);
    out->setKeptDrawing(keptDrawing());
    // With a seed of 0x100 the handles up to 0xFF are reserved, so that new objects of the copy do
    // not take a handle the source may have used.
    out->reserveHandlesUpTo(AcDbHandle(seed.value() - 1));
    pOutputDb = out.release();
    return Acad::eOk;
}
