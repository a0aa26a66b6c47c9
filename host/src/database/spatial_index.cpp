// The spatial index of a database: a uniform grid of XY cells over the entities' extents.
#include "database/spatial_index.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "database/dbimpl.h"

namespace cadhost {
namespace {

bool gIndexed = true;

// An entity spanning more cells than this is kept in one list beside the grid.
constexpr std::int64_t kMaxCellsPerEntity = 64;
// Cell numbers stay well inside 32 bits; anything farther out goes to the wide list.
constexpr double kMaxCellNumber = 1 << 30;

bool finite(const SpatialIndex::Box& b) {
    return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
}

// Extents and the exact tests round differently, and the tests allow 1e-10: a margin well
// above both keeps every entity a test could select among the candidates.
SpatialIndex::Box widened(SpatialIndex::Box b) {
    const double size = std::max({std::fabs(b.x0), std::fabs(b.y0), std::fabs(b.x1), std::fabs(b.y1)});
    const double margin = 1e-9 * (1.0 + size);
    return {b.x0 - margin, b.y0 - margin, b.x1 + margin, b.y1 + margin};
}

bool meets(const SpatialIndex::Box& a, const SpatialIndex::Box& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

void removeFrom(std::vector<std::uint32_t>& list, std::uint32_t entry) {
    auto it = std::find(list.begin(), list.end(), entry);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

}  // namespace

void setAreaSelectionIndexed(bool on) { gIndexed = on; }
bool areaSelectionIndexed() { return gIndexed; }

SpatialIndex::SpatialIndex(AcDbDatabase* db) : mDb(db) { build(); }

void SpatialIndex::build() {
    mEntries.clear();
    mWhere.clear();
    mStale.clear();
    mInserts.clear();
    mSeen.clear();
    mAlways.clear();
    mSlotsSeen = 0;
    ObjectSlot::impl(mDb).slots.forEach([&](AcDbStub& slot) {
        ++mSlotsSeen;
        if (AcDbEntity::cast(slot.object) == nullptr) return;
        mWhere.emplace(&slot, static_cast<std::uint32_t>(mEntries.size()));
        mEntries.push_back(Entry{&slot});
    });
    HostAccess access;
    bool unused = false;
    for (std::uint32_t i = 0; i < mEntries.size(); ++i) measure(i, unused, false);
    // Measuring everything leaves nothing to follow up but what is open for write now.
    for (std::uint32_t i : mStale) mEntries[i].stale = false;
    mStale.clear();
    mBlocksChanged = false;
    for (std::uint32_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].stub->writer) mark(i);
    regrid();
}

// The cell fits the drawing as it is now: about the size of a typical entity, and no smaller
// than the spacing the entities would have if spread evenly.
void SpatialIndex::regrid() {
    mCells.clear();
    mWide.clear();
    std::vector<double> sizes;
    Box all{0, 0, 0, 0};
    for (const Entry& e : mEntries) {
        if (e.place != Place::Grid && e.place != Place::Wide) continue;
        if (sizes.empty()) all = e.box;
        all = {std::min(all.x0, e.box.x0), std::min(all.y0, e.box.y0), std::max(all.x1, e.box.x1),
               std::max(all.y1, e.box.y1)};
        sizes.push_back(std::max(e.box.x1 - e.box.x0, e.box.y1 - e.box.y0));
    }
    mCell = 1.0;
    mOriginX = all.x0;
    mOriginY = all.y0;
    if (!sizes.empty()) {
        std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
        const double typical = sizes[sizes.size() / 2];
        const double width = all.x1 - all.x0, height = all.y1 - all.y0;
        const double spacing = std::sqrt(width * height / static_cast<double>(sizes.size()));
        const double span = std::max(width, height);
        double cell = std::max(typical, spacing);
        if (!(cell > 0.0)) cell = span > 0.0 ? span / 64.0 : 1.0;
        cell = std::max(cell, span / (1 << 20));
        if (std::isfinite(cell) && cell > 0.0) mCell = cell;
    }
    mPlaced = 0;
    for (std::uint32_t i = 0; i < mEntries.size(); ++i) {
        Entry& e = mEntries[i];
        if (e.place == Place::Grid || e.place == Place::Wide) {
            e.place = Place::Grid;
            place(i);
        }
    }
    mPlacedAtGrid = mPlaced;
}

bool SpatialIndex::cellOf(double x, double y, std::int32_t& cx, std::int32_t& cy) const {
    const double fx = std::floor((x - mOriginX) / mCell), fy = std::floor((y - mOriginY) / mCell);
    if (!(std::fabs(fx) < kMaxCellNumber) || !(std::fabs(fy) < kMaxCellNumber)) return false;
    cx = static_cast<std::int32_t>(fx);
    cy = static_cast<std::int32_t>(fy);
    return true;
}

std::uint64_t SpatialIndex::key(std::int32_t cx, std::int32_t cy) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cy);
}

// Puts an entry measured as Grid into its cells, or into the wide list.
void SpatialIndex::place(std::uint32_t entry) {
    Entry& e = mEntries[entry];
    if (e.place == Place::Always) {
        mAlways.push_back(entry);
        return;
    }
    if (e.place != Place::Grid) return;
    ++mPlaced;
    if (cellOf(e.box.x0, e.box.y0, e.cx0, e.cy0) && cellOf(e.box.x1, e.box.y1, e.cx1, e.cy1) &&
        (static_cast<std::int64_t>(e.cx1) - e.cx0 + 1) * (static_cast<std::int64_t>(e.cy1) - e.cy0 + 1) <=
            kMaxCellsPerEntity) {
        for (std::int32_t cx = e.cx0; cx <= e.cx1; ++cx)
            for (std::int32_t cy = e.cy0; cy <= e.cy1; ++cy) mCells[key(cx, cy)].push_back(entry);
        return;
    }
    e.place = Place::Wide;
    mWide.push_back(entry);
}

void SpatialIndex::unplace(std::uint32_t entry) {
    Entry& e = mEntries[entry];
    switch (e.place) {
    case Place::Grid:
        for (std::int32_t cx = e.cx0; cx <= e.cx1; ++cx)
            for (std::int32_t cy = e.cy0; cy <= e.cy1; ++cy) {
                auto it = mCells.find(key(cx, cy));
                if (it == mCells.end()) continue;
                removeFrom(it->second, entry);
                if (it->second.empty()) mCells.erase(it);
            }
        --mPlaced;
        break;
    case Place::Wide:
        removeFrom(mWide, entry);
        --mPlaced;
        break;
    case Place::Always: removeFrom(mAlways, entry); break;
    case Place::None: break;
    }
    e.place = Place::None;
}

// Takes the entry out of the grid, measures it again and puts it back where it now belongs.
// The rules for an entity without extents follow the exact tests of selection: a curve is
// tested by its geometry (a ray has no finite extents), a block reference by its position, and
// anything else cannot be selected by area.
void SpatialIndex::measure(std::uint32_t entry, bool& blocksChanged, bool placeNow) {
    unplace(entry);
    Entry& e = mEntries[entry];
    const auto* ent = AcDbEntity::cast(e.stub->object);
    if (ent == nullptr) return;   // deleted against the rules
    if (!e.insert && AcDbBlockReference::cast(ent) != nullptr) {
        e.insert = true;
        mInserts.push_back(entry);
    }
    const AcDbObjectId owner = ent->ownerId();
    if (owner != mDb->modelSpaceId() && owner != mDb->paperSpaceId()) {
        // Its owner's extents follow it: the vertex of an old-style polyline, an entity of a block.
        auto it = mWhere.find(owner.stub());
        if (it != mWhere.end()) mark(it->second);
        else if (AcDbBlockTableRecord::cast(objectOf(owner)) != nullptr) blocksChanged = true;
        return;
    }
    if (e.stub->erased) return;
    AcDbExtents ext;
    if (ent->getGeomExtents(ext) == Acad::eOk && !ext.isEmpty()) {
        const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
        Box box{lo.x, lo.y, hi.x, hi.y};
        // A pick at a reference's insertion point selects it, wherever its block's entities lie.
        if (const auto* ref = AcDbBlockReference::cast(ent)) {
            const AcGePoint3d at = ref->position();
            box = {std::min(box.x0, at.x), std::min(box.y0, at.y), std::max(box.x1, at.x), std::max(box.y1, at.y)};
        }
        e.box = widened(box);
        e.place = finite(e.box) ? Place::Grid : Place::Always;
    } else if (AcDbCurve::cast(ent) != nullptr) {
        e.place = Place::Always;
    } else if (const auto* ref = AcDbBlockReference::cast(ent)) {
        const AcGePoint3d at = ref->position();
        e.box = widened({at.x, at.y, at.x, at.y});
        e.place = finite(e.box) ? Place::Grid : Place::Always;
    } else {
        return;
    }
    // While building, the grid is laid out once the cell size is known.
    if (placeNow || e.place == Place::Always) place(entry);
}

void SpatialIndex::mark(std::uint32_t entry) {
    Entry& e = mEntries[entry];
    if (e.stale) return;
    e.stale = true;
    mStale.push_back(entry);
}

void SpatialIndex::markStub(AcDbStub* stub) {
    auto it = mWhere.find(stub);
    if (it != mWhere.end()) {
        mark(it->second);
        return;
    }
    // A block's origin or its list of entities: the references show it.
    const AcDbObjectId id(stub);
    if (id != mDb->modelSpaceId() && id != mDb->paperSpaceId() && AcDbBlockTableRecord::cast(stub->object) != nullptr)
        mBlocksChanged = true;
}

void SpatialIndex::refreshStale() {
    if (mStale.empty() && !mBlocksChanged) return;
    HostAccess access;
    std::vector<std::uint32_t> work, open;
    bool referencesDone = false;
    // Owners are followed a few levels (a vertex's polyline inside a block, the references to
    // that block); what is left waits for the next query.
    for (int round = 0; round < 8; ++round) {
        if (mStale.empty() && mBlocksChanged && !referencesDone) {
            referencesDone = true;
            for (std::uint32_t i : mInserts) mark(i);
        }
        if (mStale.empty()) break;
        work.clear();
        work.swap(mStale);
        for (std::uint32_t i : work) {
            mEntries[i].stale = false;
            measure(i, mBlocksChanged, true);
            if (mEntries[i].stub->writer) open.push_back(i);
        }
    }
    // Every reference was measured after the blocks changed.
    if (referencesDone) mBlocksChanged = false;
    for (std::uint32_t i : open) mark(i);
}

void SpatialIndex::collect(const Box& area, std::vector<std::uint32_t>& out) {
    mSeen.resize(mEntries.size(), 0);
    if (++mQuery == 0) {
        std::fill(mSeen.begin(), mSeen.end(), 0);
        mQuery = 1;
    }
    auto take = [&](std::uint32_t i, bool test) {
        if (mSeen[i] == mQuery) return;
        mSeen[i] = mQuery;
        if (!test || meets(mEntries[i].box, area)) out.push_back(i);
    };
    const bool everything = !finite(area);
    for (std::uint32_t i : mAlways) take(i, false);
    for (std::uint32_t i : mWide) take(i, !everything);
    std::int32_t cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    const bool inGrid = !everything && cellOf(area.x0, area.y0, cx0, cy0) && cellOf(area.x1, area.y1, cx1, cy1);
    const std::int64_t cells = inGrid ? (static_cast<std::int64_t>(cx1) - cx0 + 1) * (static_cast<std::int64_t>(cy1) - cy0 + 1) : 0;
    if (inGrid && cells <= std::max<std::int64_t>(64, static_cast<std::int64_t>(mCells.size()))) {
        for (std::int32_t cx = cx0; cx <= cx1; ++cx)
            for (std::int32_t cy = cy0; cy <= cy1; ++cy) {
                auto it = mCells.find(key(cx, cy));
                if (it == mCells.end()) continue;
                for (std::uint32_t i : it->second) take(i, true);
            }
    } else {
        // An area larger than the occupied grid: every occupied cell is looked at.
        for (const auto& [k, list] : mCells)
            for (std::uint32_t i : list) take(i, !everything);
    }
    std::sort(out.begin(), out.end());
}

std::vector<AcDbObjectId> SpatialIndex::candidates(AcDbDatabase* db, const Box& area) {
    std::vector<AcDbObjectId> ids;
    if (db == nullptr) return ids;
    auto& impl = ObjectSlot::impl(db);
    if (!impl.spatial) impl.spatial = std::make_unique<SpatialIndex>(db);
    SpatialIndex& index = *impl.spatial;
    // A slot taken past the hooks would be missing: start again rather than miss it.
    if (index.mSlotsSeen != impl.slots.size()) index.build();
    index.refreshStale();
    if (index.mPlaced > 2 * index.mPlacedAtGrid + 256) index.regrid();
    std::vector<std::uint32_t> found;
    index.collect(finite(area) ? widened(area) : area, found);
    ids.reserve(found.size());
    for (std::uint32_t i : found) ids.emplace_back(index.mEntries[i].stub);
    return ids;
}

void SpatialIndex::added(AcDbStub* stub) {
    if (stub == nullptr || stub->db == nullptr) return;
    auto& impl = ObjectSlot::impl(stub->db);
    if (!impl.spatial) return;
    SpatialIndex& index = *impl.spatial;
    ++index.mSlotsSeen;
    if (AcDbEntity::cast(stub->object) == nullptr) return;
    const auto entry = static_cast<std::uint32_t>(index.mEntries.size());
    index.mWhere.emplace(stub, entry);
    index.mEntries.push_back(Entry{stub});
    index.mark(entry);
}

void SpatialIndex::touch(AcDbStub* stub) {
    if (stub == nullptr || stub->db == nullptr) return;
    auto& impl = ObjectSlot::impl(stub->db);
    if (impl.spatial) impl.spatial->markStub(stub);
}

}  // namespace cadhost
