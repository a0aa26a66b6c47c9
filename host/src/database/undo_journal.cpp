// The undo journal: per database a stack of levels, one per active transaction, each the list
// of what changed in it; an abort replays its level backwards.
#include "database/undo_journal.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "database/dbimpl.h"
#include "database/kept_entity.h"
#include "database/spatial_index.h"
#include "host/plot.h"

namespace cadhost {
namespace undo::detail {
CADHOST_API int gJournals = 0;
}

namespace {

// How one class's state is copied and put back. Put back in place, an object keeps its address:
// an old-style polyline holds its vertices by pointer, and a caller may still hold one open.
// Classes whose copy is not public are copied with clone() and swapped into the slot instead.
struct Ops {
    AcDbObject* (*copy)(const AcDbObject*) = nullptr;
    void (*rebuild)(AcDbObject* at, const AcDbObject* from) = nullptr;  // null: swapped
};

template <class T>
AcDbObject* copyOf(const AcDbObject* obj) {
    return new T(static_cast<const T&>(*obj));
}

// `at` is out of its slot (no stub), so its destructor leaves the database alone.
template <class T>
void rebuildAs(AcDbObject* at, const AcDbObject* from) {
    T* obj = static_cast<T*>(at);
    obj->~T();
    ::new (static_cast<void*>(obj)) T(static_cast<const T&>(*from));
}

AcDbObject* cloneOf(const AcDbObject* obj) { return static_cast<AcDbObject*>(obj->clone()); }

template <class T>
std::pair<AcRxClass* const, Ops> inPlace() {
    return {T::desc(), Ops{&copyOf<T>, &rebuildAs<T>}};
}
template <class T>
std::pair<AcRxClass* const, Ops> swapped() {
    return {T::desc(), Ops{&cloneOf, nullptr}};
}

// Old-style polylines and block records are handled by ObjectSlot (their lists are private).
const Ops* opsOf(const AcDbObject* obj) {
    static const std::unordered_map<AcRxClass*, Ops> table = {
        inPlace<AcDbLine>(),        inPlace<AcDbArc>(),
        inPlace<AcDbCircle>(),      inPlace<AcDbPolyline>(),
        inPlace<AcDbPoint>(),       inPlace<AcDbEllipse>(),
        inPlace<AcDbSpline>(),      inPlace<AcDb2dVertex>(),
        inPlace<AcDb3dPolylineVertex>(), inPlace<AcDbText>(),
        inPlace<AcDbMText>(),       inPlace<AcDbBlockReference>(),
        inPlace<AcDbRay>(),         inPlace<AcDbRegion>(),
        inPlace<AcDbGroup>(),       inPlace<KeptEntity>(),
        inPlace<AcDbBlockTable>(),  inPlace<AcDbLayerTable>(),
        inPlace<AcDbLinetypeTable>(), inPlace<AcDbRegAppTable>(),
        inPlace<AcDbLayerTableRecord>(), inPlace<AcDbLinetypeTableRecord>(),
        inPlace<AcDbRegAppTableRecord>(), inPlace<AcDbDictionary>(),
        swapped<AcDbPlotSettings>(), swapped<AcDbLayout>(),
    };
    const auto it = table.find(obj->isA());
    return it != table.end() ? &it->second : nullptr;
}

struct Entry {
    enum Kind : unsigned char { Write, Append, Erased };
    Kind kind = Write;
    bool erased = false;          // Erased: the flag before
    AcDbStub* stub = nullptr;
    AcDbObject* saved = nullptr;  // Write: the state before, in no database
    AcDbObjectId owner;           // Write: the owner before
    std::size_t entities = 0;     // Write of a block record: its entity count before
};

struct Level {
    std::vector<Entry> entries;
    std::unordered_set<const AcDbStub*> covered;  // saved or new in this level
    std::uint64_t highest = 0;
    AcDbObjectId clayer;
};

struct Journal {
    AcDbDatabase* db = nullptr;
    std::vector<Level> levels;
};

// Usually one database at a time has a transaction, so a list does.
std::vector<Journal>& journals() {
    static auto* all = new std::vector<Journal>;
    return *all;
}

// Set while a level is replayed or dropped: what that does is not itself noted.
bool gReplaying = false;

struct Replaying {
    Replaying() { gReplaying = true; }
    ~Replaying() { gReplaying = false; }
    Replaying(const Replaying&) = delete;
    Replaying& operator=(const Replaying&) = delete;
};

Journal* journalOf(const AcDbDatabase* db) {
    for (Journal& j : journals())
        if (j.db == db) return &j;
    return nullptr;
}

Level* topLevel(const AcDbDatabase* db) {
    if (gReplaying || db == nullptr) return nullptr;
    Journal* j = journalOf(db);
    return j != nullptr && !j->levels.empty() ? &j->levels.back() : nullptr;
}

void dropSaved(Level& level) {
    for (Entry& e : level.entries) {
        ObjectSlot::deleteForUndo(e.saved);
        e.saved = nullptr;
    }
}

void dropJournal(const AcDbDatabase* db) {
    auto& all = journals();
    const auto it = std::find_if(all.begin(), all.end(), [db](const Journal& j) { return j.db == db; });
    if (it == all.end()) return;
    {
        Replaying guard;
        for (Level& level : it->levels) dropSaved(level);
    }
    all.erase(it);
    --undo::detail::gJournals;
}

void replay(AcDbDatabase* db, Level& level) {
    Replaying guard;
    for (auto it = level.entries.rbegin(); it != level.entries.rend(); ++it) {
        Entry& e = *it;
        switch (e.kind) {
        case Entry::Write:
            ObjectSlot::restoreForUndo(e.stub, e.saved, e.owner, e.entities);
            e.saved = nullptr;
            break;
        case Entry::Append: ObjectSlot::removeForUndo(e.stub); break;
        case Entry::Erased: e.stub->erased = e.erased; break;
        }
        SpatialIndex::touch(e.stub);
    }
    ObjectSlot::resetForUndo(db, level.highest, level.clayer);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// What only the database layer may touch.

AcDbObject* ObjectSlot::copyForUndo(const AcDbObject* obj, std::size_t& entityCount) {
    HostAccess access;
    entityCount = 0;
    // The copy of an old-style polyline shares the vertices, which are objects of their own.
    auto sharingVertices = [](auto* src) -> AcDbObject* {
        using P = std::remove_pointer_t<decltype(src)>;
        auto vertices = std::move(src->mVertices);
        src->mVertices.clear();
        auto* copy = new P(*src);
        src->mVertices = vertices;
        copy->mVertices = std::move(vertices);
        return copy;
    };
    if (obj->isA() == AcDb2dPolyline::desc()) return sharingVertices(AcDb2dPolyline::cast(obj));
    if (obj->isA() == AcDb3dPolyline::desc()) return sharingVertices(AcDb3dPolyline::cast(obj));
    // A block record's entities only grow: their count is enough.
    if (obj->isA() == AcDbBlockTableRecord::desc()) {
        auto* rec = AcDbBlockTableRecord::cast(obj);
        auto entities = std::move(rec->mEntities);
        rec->mEntities.clear();
        auto* copy = new AcDbBlockTableRecord(*rec);
        entityCount = entities.size();
        rec->mEntities = std::move(entities);
        return copy;
    }
    const Ops* ops = opsOf(obj);
    return ops != nullptr ? ops->copy(obj) : cloneOf(obj);
}

void ObjectSlot::deleteForUndo(AcDbObject* obj) {
    if (obj == nullptr) return;
    // Vertices belong to the database (or were removed already), never to a copy or a leaver.
    if (auto* pl = AcDb2dPolyline::cast(obj)) pl->mVertices.clear();
    if (auto* pl = AcDb3dPolyline::cast(obj)) pl->mVertices.clear();
    obj->mStub = nullptr;
    delete obj;
}

void ObjectSlot::restoreForUndo(AcDbStub* stub, AcDbObject* saved, AcDbObjectId owner, std::size_t entityCount) {
    if (saved == nullptr) return;
    AcDbObject* current = stub->object;
    const Ops* ops = opsOf(saved);
    const bool sameClass = current != nullptr && current->isA() == saved->isA();
    auto polyline = [](auto* at, auto* from) {
        using P = std::remove_pointer_t<decltype(at)>;
        at->mVertices.clear();
        auto vertices = std::move(from->mVertices);
        from->mVertices.clear();
        at->~P();
        ::new (static_cast<void*>(at)) P(*from);
        at->mVertices = std::move(vertices);
    };
    if (sameClass && saved->isA() == AcDb2dPolyline::desc()) {
        current->mStub = nullptr;
        polyline(AcDb2dPolyline::cast(current), AcDb2dPolyline::cast(saved));
    } else if (sameClass && saved->isA() == AcDb3dPolyline::desc()) {
        current->mStub = nullptr;
        polyline(AcDb3dPolyline::cast(current), AcDb3dPolyline::cast(saved));
    } else if (sameClass && saved->isA() == AcDbBlockTableRecord::desc()) {
        current->mStub = nullptr;
        auto* rec = AcDbBlockTableRecord::cast(current);
        auto entities = std::move(rec->mEntities);
        entities.resize(std::min(entities.size(), entityCount));
        rebuildAs<AcDbBlockTableRecord>(current, saved);
        rec->mEntities = std::move(entities);
    } else if (sameClass && ops != nullptr && ops->rebuild != nullptr) {
        current->mStub = nullptr;
        ops->rebuild(current, saved);
    } else {
        // Another class now (a converted polyline) or no public copy: the saved object moves in.
        deleteForUndo(current);
        stub->object = saved;
        saved->mStub = stub;
        saved->mOwnerId = owner;
        return;
    }
    current->mStub = stub;
    current->mOwnerId = owner;
    deleteForUndo(saved);
}

void ObjectSlot::removeForUndo(AcDbStub* stub) {
    AcDbDatabase::Impl& impl = *stub->db->mImpl;
    // The slot stays taken (ids and names point at it) but holds nothing; its handle is free.
    if (!stub->handle.isNull() && impl.byHandle.find(stub->handle.value()) == stub)
        impl.byHandle.erase(stub->handle.value());
    AcDbObject* obj = stub->object;
    stub->object = nullptr;
    stub->readers = 0;
    stub->writer = false;
    stub->erased = false;
    deleteForUndo(obj);
}

void ObjectSlot::resetForUndo(AcDbDatabase* db, std::uint64_t highest, AcDbObjectId clayer) {
    db->mImpl->highest = highest;
    if (objectOf(clayer) != nullptr && clayer.database() == db) db->mClayerId = clayer;
    if (!db->mLayoutDictionaryId.isNull() && objectOf(db->mLayoutDictionaryId) == nullptr)
        db->mLayoutDictionaryId.setNull();
}

void ObjectSlot::forgetJoining(AcDbObject* savedOwner, const AcDbObject* joining) {
    auto drop = [joining](auto& vertices) {
        const auto it = std::find(vertices.begin(), vertices.end(), joining);
        if (it != vertices.end()) vertices.erase(it);
    };
    if (auto* pl = AcDb2dPolyline::cast(savedOwner)) drop(pl->mVertices);
    if (auto* pl = AcDb3dPolyline::cast(savedOwner)) drop(pl->mVertices);
}

// ---------------------------------------------------------------------------------------------

namespace undo {

void begin(AcDbDatabase* db) {
    if (db == nullptr) return;
    Journal* j = journalOf(db);
    if (j == nullptr) {
        journals().push_back(Journal{db, {}});
        j = &journals().back();
        ++detail::gJournals;
    }
    // Objects still waiting for a handle get theirs first, so that the seed is one number.
    db->handseed();
    Level level;
    level.highest = ObjectSlot::impl(db).highest;
    level.clayer = db->clayer();
    j->levels.push_back(std::move(level));
}

void commit(AcDbDatabase* db) {
    Journal* j = journalOf(db);
    if (j == nullptr || j->levels.empty()) return;
    Level done = std::move(j->levels.back());
    j->levels.pop_back();
    if (j->levels.empty()) {
        {
            Replaying guard;
            dropSaved(done);
        }
        dropJournal(db);
        return;
    }
    // The enclosing level takes the changes over; where it saved the object already, its
    // older copy is the one an abort needs.
    Level& parent = j->levels.back();
    Replaying guard;
    for (Entry& e : done.entries) {
        if (e.kind == Entry::Write && parent.covered.count(e.stub) != 0) {
            ObjectSlot::deleteForUndo(e.saved);
            continue;
        }
        if (e.kind != Entry::Erased) parent.covered.insert(e.stub);
        parent.entries.push_back(e);
    }
}

void rollback(AcDbDatabase* db) {
    Journal* j = journalOf(db);
    if (j == nullptr || j->levels.empty()) return;
    Level done = std::move(j->levels.back());
    j->levels.pop_back();
    replay(db, done);
    if (j->levels.empty()) dropJournal(db);
}

void forget(AcDbDatabase* db) { dropJournal(db); }

int depth(const AcDbDatabase* db) {
    const Journal* j = journalOf(db);
    return j != nullptr ? static_cast<int>(j->levels.size()) : 0;
}

void noteWrite(AcDbStub* stub) {
    if (stub == nullptr || !isLiveStub(stub) || stub->object == nullptr) return;
    Level* level = topLevel(stub->db);
    if (level == nullptr || !level->covered.insert(stub).second) return;
    Entry e;
    e.kind = Entry::Write;
    e.stub = stub;
    e.owner = stub->object->ownerId();
    e.saved = ObjectSlot::copyForUndo(stub->object, e.entities);
    if (e.saved == nullptr) return;
    level->entries.push_back(e);
    // A record's name is indexed by its table, which a rename changes without opening it.
    if (AcDbSymbolTableRecord::cast(stub->object) != nullptr) noteWrite(e.owner.stub());
}

void noteOwnerWrite(AcDbStub* owner, const AcDbObject* joining) {
    if (owner == nullptr || !isLiveStub(owner)) return;
    Level* level = topLevel(owner->db);
    if (level == nullptr || level->covered.count(owner) != 0) return;
    noteWrite(owner);
    // A vertex joins its polyline's list before it is added: the state before had it not.
    for (auto it = level->entries.rbegin(); it != level->entries.rend(); ++it) {
        if (it->kind != Entry::Write || it->stub != owner) continue;
        ObjectSlot::forgetJoining(it->saved, joining);
        break;
    }
}

void noteAppend(AcDbStub* stub) {
    Level* level = topLevel(stub->db);
    if (level == nullptr) return;
    level->covered.insert(stub);
    Entry e;
    e.kind = Entry::Append;
    e.stub = stub;
    level->entries.push_back(e);
}

void noteErased(AcDbStub* stub) {
    if (stub == nullptr) return;
    Level* level = topLevel(stub->db);
    if (level == nullptr) return;
    Entry e;
    e.kind = Entry::Erased;
    e.stub = stub;
    e.erased = stub->erased;
    level->entries.push_back(e);
}

}  // namespace undo
}  // namespace cadhost
