// Where the entities of a drawing's layouts lie, so that selecting by area asks only the few
// whose extents meet the area instead of walking the whole database.
//
// One index per database, built on its first query. The database tells it of every new slot,
// every open for write, close after a write, erase and unerase, and every change made without a
// write open; it remembers those entities and measures them again at the next query. Entities
// open for write are measured at every query, since they may change without telling anyone.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/core.h"
#include "host/database.h"

class AcDbStub;

namespace cadhost {

class CADHOST_API SpatialIndex {
public:
    // XY box, min and max corners.
    struct Box {
        double x0, y0, x1, y1;
    };

    explicit SpatialIndex(AcDbDatabase* db);
    SpatialIndex(const SpatialIndex&) = delete;
    SpatialIndex& operator=(const SpatialIndex&) = delete;

    // The entities of model and paper space, not erased, that the area may select: those whose
    // extents (widened by a rounding margin) meet the box, and the curves without finite extents
    // (rays). A block reference's box also holds its position (a pick there selects it); one
    // without extents counts by its position alone. In database order.
    // A box that is not finite answers every entity of the layouts.
    static std::vector<AcDbObjectId> candidates(AcDbDatabase* db, const Box& area);

    // Hooks of the database layer.
    static void added(AcDbStub* stub);   // a new slot
    static void touch(AcDbStub* stub);   // the object may have changed

private:
    enum class Place : std::uint8_t { None, Grid, Wide, Always };
    struct Entry {
        AcDbStub* stub = nullptr;
        Box box{0, 0, 0, 0};
        std::int32_t cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;   // cells, when in the grid
        Place place = Place::None;
        bool stale = false;
        bool insert = false;   // listed in mInserts
    };

    void build();
    void regrid();
    void mark(std::uint32_t entry);
    void markStub(AcDbStub* stub);
    void refreshStale();
    void measure(std::uint32_t entry, bool& blocksChanged, bool placeNow);
    void place(std::uint32_t entry);
    void unplace(std::uint32_t entry);
    bool cellOf(double x, double y, std::int32_t& cx, std::int32_t& cy) const;
    static std::uint64_t key(std::int32_t cx, std::int32_t cy);
    void collect(const Box& area, std::vector<std::uint32_t>& out);

    AcDbDatabase* mDb;
    std::vector<Entry> mEntries;                          // entity slots in database order
    std::unordered_map<const AcDbStub*, std::uint32_t> mWhere;
    std::size_t mSlotsSeen = 0;                           // every slot, entity or not
    std::vector<std::uint32_t> mStale;
    std::vector<std::uint32_t> mInserts;                  // block references: their extents
                                                          // follow their blocks
    bool mBlocksChanged = false;

    double mCell = 1.0, mOriginX = 0.0, mOriginY = 0.0;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> mCells;
    std::vector<std::uint32_t> mWide;                     // spanning too many cells
    std::vector<std::uint32_t> mAlways;
    std::size_t mPlaced = 0, mPlacedAtGrid = 0;

    std::vector<std::uint32_t> mSeen;                     // per entry: the query that took it
    std::uint32_t mQuery = 0;
};

// Off: area selection walks every entity again, as a reference the tests compare with.
CADHOST_API void setAreaSelectionIndexed(bool on);
CADHOST_API bool areaSelectionIndexed();

}  // namespace cadhost
