// Inside the database layer: object slots, the database's bookkeeping and shared helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/database.h"

class AcDbStub {
public:
    AcDbDatabase* db = nullptr;
    AcDbObject* object = nullptr;
    AcDbHandle handle;  // null while pending (see AcDbDatabase(bool))
    int readers = 0;
    bool erased = false;
    bool writer = false;
};

namespace cadhost {

// The slots of one database. Ids point at slots, so slots never move: they are taken in
// blocks, and database order is the order they were taken. Every block is listed in one
// table for all databases, which is what tells a live slot from any other pointer.
class SlotTable {
public:
    SlotTable() = default;
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;
    ~SlotTable();

    AcDbStub* take();
    std::size_t size() const { return mSize; }

    template <class Visit>
    void forEach(Visit visit) const {
        for (const auto& block : mBlocks)
            for (std::size_t i = 0; i < block->used; ++i) visit(block->stubs[i]);
    }
    template <class Visit>
    void forEachReversed(Visit visit) const {
        for (auto b = mBlocks.rbegin(); b != mBlocks.rend(); ++b)
            for (std::size_t i = (*b)->used; i-- > 0;) visit((*b)->stubs[i]);
    }

    // True for a slot taken in a table that still exists.
    static bool isLive(const AcDbStub* stub);

    struct Block {
        std::unique_ptr<AcDbStub[]> stubs;
        std::size_t used = 0;
        std::size_t capacity = 0;
    };

private:
    void addBlock(std::size_t capacity);
    std::vector<std::unique_ptr<Block>> mBlocks;
    std::size_t mSize = 0;
};

// Handle to slot. Drawing files number their objects from 1 with few gaps, so handles up to
// about twice the count are looked up by index; handles far beyond go to a hash map.
class HandleTable {
public:
    AcDbStub* find(std::uint64_t handle) const {
        if (handle < mDense.size() && mDense[handle] != nullptr) return mDense[handle];
        // A handle set aside while it was far above the others stays there.
        if (mSparse.empty()) return nullptr;
        auto it = mSparse.find(handle);
        return it != mSparse.end() ? it->second : nullptr;
    }
    // `handle` is not null and not in the table.
    void insert(std::uint64_t handle, AcDbStub* stub);
    void erase(std::uint64_t handle);

private:
    std::vector<AcDbStub*> mDense;  // by handle value
    std::unordered_map<std::uint64_t, AcDbStub*> mSparse;
    std::size_t mCount = 0;
};

}  // namespace cadhost

namespace cadhost {
class SpatialIndex;
}

struct AcDbDatabase::Impl {
    cadhost::SlotTable slots;  // database order
    cadhost::HandleTable byHandle;
    std::unique_ptr<cadhost::SpatialIndex> spatial;  // made by the first selection by area
    std::uint64_t highest = 0;
    bool loading = false;     // built without default handles, none asked for yet: new slots
                              // wait for a handle
    bool destroying = false;
};

namespace cadhost {

// Extended data kept exactly as given: one group per application, items in order.
struct XDataItem {
    short code = 0;
    std::string text;                 // 1000, 1001 (unused), 1002, 1003, 1005
    std::vector<unsigned char> bytes; // 1004
    double values[3] = {0.0, 0.0, 0.0};  // 1010-1013 points, 1040-1042 values[0]
    std::int32_t integer = 0;         // 1070, 1071
};
struct XDataGroup {
    std::string app;
    std::vector<XDataItem> items;
};
struct XDataStore {
    std::vector<XDataGroup> groups;
};

bool isValidSymbolName(const std::string& name);
Acad::ErrorStatus registerApp(AcDbDatabase* db, const std::string& name);

// Object slots and the database's private parts, for the classes of this layer.
struct ObjectSlot {
    static AcDbStub* stub(const AcDbObject* obj) { return obj->mStub; }
    static const XDataStore* xdata(const AcDbObject* obj) { return obj->mXData.get(); }
    static AcDbDatabase::Impl& impl(AcDbDatabase* db) { return *db->mImpl; }
    static void setOwner(AcDbObject* obj, AcDbObjectId owner) { obj->mOwnerId = owner; }
    // Puts replacement into original's slot; original leaves the database (and is deleted).
    static void swapIntoSlot(AcDbObject* original, AcDbObject* replacement);
    static Acad::ErrorStatus add(AcDbDatabase* db, AcDbObjectId& id, AcDbObject* obj, AcDbObjectId owner,
                                 bool leaveOpenForWrite);
    // A drawing is taken as its file or its original has it: layer "0" may be frozen while it is
    // still current during the load, and a frozen layer may be the current one.
    static void setFrozenAsRead(AcDbLayerTableRecord* layer, bool frozen);
    static void setClayerAsRead(AcDbDatabase* db, AcDbObjectId layer);
    // For the undo journal (undo_journal.cpp): an object's state as a copy in no database (an
    // old-style polyline's copy shares its vertices; a block record's holds no entities and
    // gives their count), that state put back into its slot, an object deleted out of its
    // slot, a new slot emptied again, the database's seed and current layer put back.
    static AcDbObject* copyForUndo(const AcDbObject* obj, std::size_t& entityCount);
    static void restoreForUndo(AcDbStub* stub, AcDbObject* saved, AcDbObjectId owner, std::size_t entityCount);
    static void deleteForUndo(AcDbObject* obj);
    static void removeForUndo(AcDbStub* stub);
    static void resetForUndo(AcDbDatabase* db, std::uint64_t highest, AcDbObjectId clayer);
    static void forgetJoining(AcDbObject* savedOwner, const AcDbObject* joining);
};

// True for a slot of a live database.
bool isLiveStub(const AcDbStub* stub);
// The object behind an id, or null (null id, dead slot).
AcDbObject* objectOf(AcDbObjectId id);
std::string describe(const AcDbObject* obj);  // "AcDbLine 2F"

// Case-insensitive comparison of symbol names: a-z against A-Z, every other byte as it is, so
// UTF-8 names compare byte for byte whatever the locale.
bool sameName(const std::string& a, const std::string& b);
// The name with a-z upper-cased: names that are sameName fold to one key.
std::string foldName(const std::string& name);
// New string for the caller, released with acutDelString.
char* newHostString(const std::string& text);

}  // namespace cadhost
