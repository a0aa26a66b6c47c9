// Object slots, the database, the typed open and the open rules, ids, handles and entity names.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "database/dbimpl.h"
#include "database/spatial_index.h"
#include "database/undo_journal.h"

// ---------------------------------------------------------------------------------------------
// Run-time classes

AcRxClass::AcRxClass(const char* name, AcRxClass* parent, const char* dxfName)
    : mName(name), mParent(parent), mDxfName(dxfName != nullptr ? dxfName : "") {}

// The walk starts at this class itself, so a class counts as derived from itself. A null argument
// gives false, because the loop ends before it could compare against null.
bool AcRxClass::isDerivedFrom(const AcRxClass* other) const {
    for (const AcRxClass* cls = this; cls != nullptr; cls = cls->mParent)
        if (cls == other) return true;
    return false;
}

AcRxObject::~AcRxObject() = default;
AcRxClass* AcRxObject::desc() {
    // A function-local static is built on the first call, so class descriptors can be asked for
    // during static initialisation. The null parent is what ends the walk in isDerivedFrom.
    static AcRxClass cls("AcRxObject", nullptr, "");
    return &cls;
}
AcRxClass* AcRxObject::isA() const { return AcRxObject::desc(); }
AcRxObject* AcRxObject::clone() const { return nullptr; }

// ---------------------------------------------------------------------------------------------
// Strict faults

namespace {
int gStrictFaults = 0;
std::string gStrictLog;
// A depth rather than a flag, so that when HostAccess scopes nest, leaving the inner one does not
// switch access off for the outer one.
int gHostAccessDepth = 0;
long gDrawCount = 0;

std::vector<AcDbDatabase*>& liveDatabases() {
    static std::vector<AcDbDatabase*> dbs;
    return dbs;
}

// Every slot block of every live database, by address.
struct BlockEntry {
    // Address of the block's first slot. The list is kept in ascending order of this value, which
    // the binary search in SlotTable::isLive depends on.
    std::uintptr_t begin;
    const cadhost::SlotTable::Block* block;
};
std::vector<BlockEntry>& liveBlocks() {
    static std::vector<BlockEntry> blocks;
    return blocks;
}
// The two blocks hit last by isLive, most recent first. These are copies holding raw Block
// pointers, so they must be cleared before a block is freed.
BlockEntry* recentBlocks() {
    static BlockEntry recent[2] = {};
    return recent;
}
}  // namespace

namespace cadhost {

// Both the cache and the list point at blocks this table is about to free, so they are cleaned
// here, before the members are destroyed. From then on isLive answers false for ids into this
// table.
SlotTable::~SlotTable() {
    BlockEntry* recent = recentBlocks();
    recent[0] = recent[1] = BlockEntry{};
    auto& live = liveBlocks();
    std::erase_if(live, [this](const BlockEntry& e) {
        return std::any_of(mBlocks.begin(), mBlocks.end(), [&](const auto& b) { return b.get() == e.block; });
    });
}

// The stub array is allocated once at full capacity and never moves; growing mBlocks only moves
// the owning pointers. Ids hold raw stub addresses, so a slot must keep its address for as long as
// its database lives.
void SlotTable::addBlock(std::size_t capacity) {
    auto block = std::make_unique<Block>();
    block->stubs.reset(new AcDbStub[capacity]);
    block->capacity = capacity;
    const BlockEntry entry{reinterpret_cast<std::uintptr_t>(block->stubs.get()), block.get()};
    auto& live = liveBlocks();
    live.insert(std::upper_bound(live.begin(), live.end(), entry.begin,
                                 [](std::uintptr_t at, const BlockEntry& e) { return at < e.begin; }),
                entry);
    mBlocks.push_back(std::move(block));
}

AcDbStub* SlotTable::take() {
    // Capacities double from 32 up to a ceiling of 8192: the first 32 slots fill block one, the
    // 33rd opens a block of 64, then 128 and so on. Only the last block has room, so looking at
    // back() is enough.
    if (mBlocks.empty() || mBlocks.back()->used == mBlocks.back()->capacity)
        addBlock(mBlocks.empty() ? 32 : std::min<std::size_t>(mBlocks.back()->capacity * 2, 8192));
    Block& block = *mBlocks.back();
    ++mSize;
    return &block.stubs[block.used++];
}

// Works on the address alone and never reads through the stub, so it can be asked about a pointer
// whose database is gone or about an arbitrary number. Live means the slot has been handed out;
// its object may still be erased or deleted.
bool SlotTable::isLive(const AcDbStub* stub) {
    const auto at = reinterpret_cast<std::uintptr_t>(stub);
    auto within = [at](const BlockEntry& e) {
        const std::uintptr_t offset = at - e.begin;
        return at >= e.begin && offset < e.block->capacity * sizeof(AcDbStub);
    };
    // The address must fall exactly on a slot boundary and on a slot already handed out. With used
    // at 3, indices 0 to 2 pass, while index 3 or an address in the middle of a slot fails.
    auto taken = [at](const BlockEntry& e) {
        const std::uintptr_t offset = at - e.begin;
        return offset % sizeof(AcDbStub) == 0 && offset / sizeof(AcDbStub) < e.block->used;
    };
    // Look-ups alternate between a few blocks (an entity's and its layer's): the last two found
    // are tried first.
    BlockEntry* recent = recentBlocks();
    // Blocks do not overlap, so once the address lies within one, that block alone decides the
    // answer and the list need not be searched.
    if (recent[0].block != nullptr && within(recent[0])) return taken(recent[0]);
    if (recent[1].block != nullptr && within(recent[1])) {
        std::swap(recent[0], recent[1]);
        return taken(recent[0]);
    }
    const auto& live = liveBlocks();
    // Finds the first block that begins after the address; the one before it is the only
    // candidate. With blocks at 1000 and 5000, address 1200 lands on 5000 and steps back to 1000.
    // If nothing lies before, the address belongs to no block.
    auto it = std::upper_bound(live.begin(), live.end(), at, [](std::uintptr_t a, const BlockEntry& e) { return a < e.begin; });
    if (it == live.begin()) return false;
    --it;
    if (!within(*it)) return false;
    // The former front moves to second place and the former second drops out, so a pair of
    // alternating blocks stays cached.
    recent[1] = recent[0];
    recent[0] = *it;
    return taken(*it);
}

// The vector may grow only while the handle is below twice the entry count plus 4096, so one huge
// handle cannot force a huge allocation. With 10 entries the limit is 4116: handle 4000 goes into
// mDense, handle 65536 into mSparse.
void HandleTable::insert(std::uint64_t handle, AcDbStub* stub) {
    ++mCount;
    if (handle >= mDense.size() && handle < 2 * mCount + 4096) mDense.resize(handle + 1, nullptr);
    if (handle < mDense.size() && mDense[handle] == nullptr) mDense[handle] = stub;
    else mSparse.emplace(handle, stub);
}

// A handle below mDense.size() can still sit in mSparse, because it may have been stored there
// before the vector grew past it and growth moves nothing. An empty dense cell therefore falls
// through to the map.
void HandleTable::erase(std::uint64_t handle) {
    if (handle < mDense.size() && mDense[handle] != nullptr) {
        mDense[handle] = nullptr;
        --mCount;
    } else {
        // The map's erase returns how many entries it removed, so an unknown handle leaves the
        // count unchanged.
        mCount -= mSparse.erase(handle);
    }
}

int strictFaults() { return gStrictFaults; }
// Records the fault and returns; nothing is thrown or stopped, so callers carry on or choose their
// own error status. The flush gets the message out even if the process dies right afterwards.
void addStrictFault(const std::string& what) {
    ++gStrictFaults;
    gStrictLog += what;
    gStrictLog += '\n';
    std::fprintf(stderr, "cadhost: strict: %s\n", what.c_str());
    std::fflush(stderr);
}
void resetStrictFaults() {
    gStrictFaults = 0;
    gStrictLog.clear();
}
std::string strictFaultLog() { return gStrictLog; }

HostAccess::HostAccess() { ++gHostAccessDepth; }
HostAccess::~HostAccess() { --gHostAccessDepth; }
bool HostAccess::active() { return gHostAccessDepth > 0; }

long drawCount() { return gDrawCount; }
void countDraw() { ++gDrawCount; }

bool isLiveStub(const AcDbStub* stub) { return stub != nullptr && SlotTable::isLive(stub); }

// Null both for an id whose slot is not live and for a live slot whose object was deleted. An
// erased object is still returned, so callers that care must check isErased themselves.
AcDbObject* objectOf(AcDbObjectId id) {
    AcDbStub* stub = id.stub();
    return isLiveStub(stub) ? stub->object : nullptr;
}
AcDbObject* peekObject(AcDbObjectId id) { return objectOf(id); }

// Asking for the handle can have a side effect: if it is still pending, handle() goes through
// handseed(), which ends loading and numbers every pending slot.
std::string describe(const AcDbObject* obj) {
    if (obj == nullptr) return "(no object)";
    std::string text = obj->isA()->name();
    if (!obj->isNewObject()) text.append(" ").append(obj->handle().toString());
    return text;
}

// Folds exactly as sameName does, so two names that sameName calls equal give the same key. Bytes
// outside a to z, including those of multi-byte characters, pass through unchanged.
std::string foldName(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// assertWriteEnabled comes first so that undo can note the old state and the spatial index hears
// of the change. If the layer is neither open for write nor under HostAccess, a strict fault is
// recorded, but the flag is still set.
void ObjectSlot::setFrozenAsRead(AcDbLayerTableRecord* layer, bool frozen) {
    layer->assertWriteEnabled();
    layer->mFrozen = frozen;
}

// Ignores an unsuitable id silently instead of returning an error. Unlike AcDbDatabase::setClayer,
// it accepts a frozen layer.
void ObjectSlot::setClayerAsRead(AcDbDatabase* db, AcDbObjectId layer) {
    if (AcDbLayerTableRecord::cast(objectOf(layer)) != nullptr && layer.database() == db && !layer.isErased())
        db->mClayerId = layer;
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // Case is ASCII's, whatever the locale.
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// The copy comes from acutNewString, so the caller owns it and releases it with acutDelString.
char* newHostString(const std::string& text) {
    char* out = nullptr;
    acutNewString(text.c_str(), out);
    return out;
}

int openObjectCount() {
    int count = 0;
    for (AcDbDatabase* db : liveDatabases()) count += db->openObjectCount();
    return count;
}

std::vector<OpenObjectInfo> openObjects() {
    std::vector<OpenObjectInfo> out;
    for (AcDbDatabase* db : liveDatabases()) {
        ObjectSlot::impl(db).slots.forEach([&](const AcDbStub& slot) {
            if (slot.readers == 0 && !slot.writer) return;
            OpenObjectInfo info;
            info.className = slot.object != nullptr ? slot.object->isA()->name() : "(deleted)";
            // Taken straight from the slot instead of through handle(), so listing open objects
            // does not hand out pending handles. Such a slot is listed with a null handle.
            info.handle = slot.handle;
            info.mode = slot.writer ? AcDb::kForWrite : AcDb::kForRead;
            info.readers = slot.readers;
            out.push_back(info);
        });
    }
    return out;
}

// Adds one strict fault per open object, however many readers it has; three read opens of one
// object give a single line ending in "(3 times)". The return value is likewise a count of
// objects.
int reportOpenObjects(const char* context) {
    const std::vector<OpenObjectInfo> open = openObjects();
    for (const OpenObjectInfo& info : open) {
        std::string what = std::string(context != nullptr ? context : "") + ": " + info.className + " " +
                           info.handle.toString() + " left open for " +
                           (info.mode == AcDb::kForWrite ? "write" : "read");
        if (info.readers > 1) what += " (" + std::to_string(info.readers) + " times)";
        addStrictFault(what);
    }
    return static_cast<int>(open.size());
}

// ---------------------------------------------------------------------------------------------

Acad::ErrorStatus ObjectSlot::add(AcDbDatabase* db, AcDbObjectId& id, AcDbObject* obj, AcDbObjectId owner,
                                  bool leaveOpenForWrite) {
    // These tests cover the ways addObject can fail when it assigns the handle itself, so nothing
    // is noted for undo on a doomed call. After an error the object has no slot and still belongs
    // to the caller.
    if (db == nullptr) return Acad::eNoDatabase;
    if (obj == nullptr) return Acad::eNullObjectPointer;
    if (obj->mStub != nullptr) return Acad::eAlreadyInDb;
    if (undo::recording()) undo::noteOwnerWrite(owner.stub(), obj);
    Acad::ErrorStatus es = db->addObject(id, obj, AcDbHandle(), true);
    if (es != Acad::eOk) return es;
    // Set after addObject has already run subAddedToDatabase, so that hook must not rely on this
    // owner being in place.
    obj->mOwnerId = owner;
    // addObject leaves the new slot open for write. Clearing the flag closes it; otherwise the
    // object would show up in openObjects and refuse later opens.
    if (!leaveOpenForWrite) obj->mStub->writer = false;
    return Acad::eOk;
}

// Ids point at the slot, not the object, so existing ids, the handle, the erased flag and the open
// state all carry over to the replacement. Undo is noted while the slot still holds the original.
// Afterwards the original has no slot and can be deleted without a strict fault.
void ObjectSlot::swapIntoSlot(AcDbObject* original, AcDbObject* replacement) {
    AcDbStub* stub = original->mStub;
    if (undo::recording()) undo::noteWrite(stub);
    replacement->mStub = stub;
    replacement->mOwnerId = original->mOwnerId;
    stub->object = replacement;
    original->mStub = nullptr;
    SpatialIndex::touch(stub);
}

}  // namespace cadhost

using cadhost::ObjectSlot;

// ---------------------------------------------------------------------------------------------
// Ids and handles

const AcDbObjectId AcDbObjectId::kNull;

bool AcDbObjectId::isValid() const { return cadhost::objectOf(*this) != nullptr; }

// False also for a null or dead id, so a false answer alone does not mean the object can be
// opened.
bool AcDbObjectId::isErased() const { return cadhost::isLiveStub(mId) && mId->erased; }

AcDbHandle AcDbObjectId::handle() const {
    if (!cadhost::isLiveStub(mId)) return AcDbHandle();
    if (mId->handle.isNull()) mId->db->handseed();  // gives pending slots their handles
    return mId->handle;
}

AcDbDatabase* AcDbObjectId::database() const { return cadhost::isLiveStub(mId) ? mId->db : nullptr; }

AcRxClass* AcDbObjectId::objectClass() const {
    AcDbObject* obj = cadhost::objectOf(*this);
    return obj != nullptr ? obj->isA() : nullptr;
}

// std::less gives a total order even for pointers into different blocks, where the built-in
// operator promises none. The order follows slot addresses, not the order of creation.
bool AcDbObjectId::operator<(const AcDbObjectId& other) const { return std::less<AcDbStub*>()(mId, other.mId); }

AcDbHandle::AcDbHandle(const char* hex) {
    if (hex == nullptr) return;
    while (std::isspace(static_cast<unsigned char>(*hex))) ++hex;
    std::uint64_t value = 0;
    int digits = 0;
    for (; std::isxdigit(static_cast<unsigned char>(*hex)); ++hex) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*hex)));
        value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
        // Leading zeros are not counted, so "00001F" has two digits and gives 1 * 16 + 15 = 31.
        // Sixteen digits fill the 64 bits; one more would push the top digit out.
        if (value != 0 && ++digits > 16) return;  // too long: the null handle
    }
    while (std::isspace(static_cast<unsigned char>(*hex))) ++hex;
    if (*hex != '\0') return;  // not a hexadecimal number: the null handle
    mValue = value;
}

// Sixteen hexadecimal digits and the terminator need at most 17 bytes. Handle 0x2A becomes "2A"
// and needs 3; a smaller buffer receives an empty string and false, never a cut-off number. A null
// handle is written as "0".
bool AcDbHandle::getIntoAsciiBuffer(char* buffer, std::size_t size) const {
    if (buffer == nullptr || size == 0) return false;
    char text[17];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(mValue));
    if (std::strlen(text) + 1 > size) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, text, std::strlen(text) + 1);
    return true;
}

std::string AcDbHandle::toString() const {
    char text[17];
    getIntoAsciiBuffer(text, sizeof text);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Host application services

ACRX_DEFINE_MEMBERS(AcDbHostApplicationServices, AcRxObject)

AcDbHostApplicationServices* acdbHostApplicationServices() {
    // Built on first use, so other static initialisers can call this function even before
    // s_pServices has been set.
    static AcDbHostApplicationServices services;
    return &services;
}
AcDbHostApplicationServices* s_pServices = acdbHostApplicationServices();

// ---------------------------------------------------------------------------------------------
// The database

ACRX_DEFINE_MEMBERS(AcDbDatabase, AcRxObject)

AcDbDatabase::AcDbDatabase(bool buildDefaultDrawing, bool /*noDocument*/) : mImpl(std::make_unique<Impl>()) {
    liveDatabases().push_back(this);
    // The default tables and records are built whatever the flag says. It only decides whether
    // they get handles at once or stay pending until the first call that needs one.
    buildDefaults(buildDefaultDrawing);
}

AcDbDatabase::~AcDbDatabase() {
    // The journal is told first, while the slots and objects it may refer to still exist.
    cadhost::undo::forget(this);
    // Tells ~AcDbObject that deletion is legitimate now; without it every object would report a
    // strict fault.
    mImpl->destroying = true;
    // Later slots go first, so records made after their table are deleted before it. Each slot is
    // emptied before its object is deleted, so a look-up during the destructor finds null rather
    // than a half-destroyed object. The slots must outlive this loop because ~AcDbObject reads its
    // stub.
    mImpl->slots.forEachReversed([](AcDbStub& slot) {
        AcDbObject* obj = slot.object;
        slot.object = nullptr;
        delete obj;
    });
    mImpl.reset();  // the slots leave the table of live slots
    auto& dbs = liveDatabases();
    dbs.erase(std::remove(dbs.begin(), dbs.end(), this), dbs.end());
    // Otherwise the services would keep a pointer to a destroyed database, which acdbRegApp would
    // then use.
    if (acdbHostApplicationServices()->workingDatabase() == this)
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

Acad::ErrorStatus AcDbDatabase::addObject(AcDbObjectId& id, AcDbObject* obj, AcDbHandle handle, bool assignHandle) {
    if (obj == nullptr) return Acad::eNullObjectPointer;
    if (obj->mStub != nullptr) return Acad::eAlreadyInDb;
    // A caller-supplied handle is checked before a slot is taken, because take() only moves
    // forward and a failure afterwards would leave a used slot behind.
    if (!assignHandle) {
        if (handle.isNull()) return Acad::eNullHandle;
        if (mImpl->byHandle.find(handle.value()) != nullptr) return Acad::eHandleInUse;
    }
    AcDbStub* stub = mImpl->slots.take();
    stub->db = this;
    stub->object = obj;
    // A new object starts open for write, and whoever added it must close it.
    stub->writer = true;
    // While loading, a slot given no handle waits for one (assignPendingHandles).
    if (assignHandle) handle = mImpl->loading ? AcDbHandle() : AcDbHandle(mImpl->highest + 1);
    if (!handle.isNull()) {
        stub->handle = handle;
        mImpl->byHandle.insert(handle.value(), stub);
        // The highest value only rises. With highest at 0x2F, an explicit 0x50 makes the next
        // automatic handle 0x51, while an explicit 0x10 changes nothing, so automatic handles do
        // not collide with given ones.
        mImpl->highest = std::max(mImpl->highest, handle.value());
    }
    obj->mStub = stub;
    id = AcDbObjectId(stub);
    if (cadhost::undo::recording()) cadhost::undo::noteAppend(stub);
    cadhost::SpatialIndex::added(stub);  // before anything below takes slots of its own
    obj->registerXDataApps(this);
    // Runs last, when the slot, the id and, unless loading, the handle are in place, so an
    // override can use them.
    obj->subAddedToDatabase(this);
    return Acad::eOk;
}

// Waiting until now lets pending slots be numbered above the handles that were given explicitly:
// with highest at 0x50, two pending slots get 0x51 and 0x52. Clearing the flag means objects added
// later get a handle immediately. The method can be const because the changes are made through the
// mImpl pointer.
void AcDbDatabase::assignPendingHandles() const {
    mImpl->loading = false;
    Impl& impl = *mImpl;
    impl.slots.forEach([&impl](AcDbStub& stub) {
        if (!stub.handle.isNull()) return;
        stub.handle = AcDbHandle(++impl.highest);
        impl.byHandle.insert(stub.handle.value(), &stub);
    });
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObjectId& id, AcDbObject* obj) {
    return addObject(id, obj, AcDbHandle(), true);
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObject* obj) {
    AcDbObjectId id;
    return addAcDbObject(id, obj);
}

Acad::ErrorStatus AcDbDatabase::addAcDbObjectWithHandle(AcDbObjectId& id, AcDbObject* obj, AcDbHandle handle) {
    return addObject(id, obj, handle, false);
}

Acad::ErrorStatus AcDbDatabase::setHandle(AcDbObjectId id, AcDbHandle handle) {
    AcDbStub* stub = id.stub();
    if (id.isNull()) return Acad::eNullObjectId;
    if (!cadhost::isLiveStub(stub) || stub->db != this) return Acad::eWrongDatabase;
    if (handle.isNull()) return Acad::eNullHandle;
    // Must come before the in-use test, which would otherwise find this very slot and refuse.
    if (stub->handle == handle) return Acad::eOk;
    if (mImpl->byHandle.find(handle.value()) != nullptr) return Acad::eHandleInUse;
    // Drops the old entry so the former handle no longer leads to this slot. A pending slot has no
    // entry to drop.
    if (!stub->handle.isNull()) mImpl->byHandle.erase(stub->handle.value());
    stub->handle = handle;
    mImpl->byHandle.insert(handle.value(), stub);
    mImpl->highest = std::max(mImpl->highest, handle.value());
    return Acad::eOk;
}

// Erased objects are found as well, since erasing leaves the handle table alone. The id is cleared
// first, so after an error it is null.
Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& id, bool /*createIfNotFound*/, const AcDbHandle& handle,
                                                Adesk::UInt32 /*xRefId*/) {
    // Cleared before the checks, so every error return leaves a null id.
    id.setNull();
    if (handle.isNull()) return Acad::eNullHandle;
    AcDbStub* stub = mImpl->byHandle.find(handle.value());
    if (stub == nullptr) return Acad::eUnknownHandle;
    id = AcDbObjectId(stub);
    return Acad::eOk;
}

// Reports the next handle without using it up, so repeated calls agree until something is added.
// During loading the first call also numbers the pending slots and ends the loading state.
AcDbHandle AcDbDatabase::handseed() const {
    if (mImpl->loading) assignPendingHandles();
    return AcDbHandle(mImpl->highest + 1);
}

std::vector<AcDbObjectId> AcDbDatabase::objectIds(bool includeErased) const {
    std::vector<AcDbObjectId> ids;
    ids.reserve(mImpl->slots.size());
    mImpl->slots.forEach([&](AcDbStub& slot) {
        if (slot.object != nullptr && (includeErased || !slot.erased)) ids.emplace_back(&slot);
    });
    return ids;
}

// Walks a list of ids taken beforehand, so the callback may add or erase objects. Objects added
// meanwhile are not visited, and ones erased meanwhile still are.
void AcDbDatabase::forEachObject(const std::function<void(AcDbObjectId)>& visit, bool includeErased) const {
    for (const AcDbObjectId& id : objectIds(includeErased)) visit(id);
}

Acad::ErrorStatus AcDbDatabase::getFilename(const char*& name) const {
    // The pointer refers to the database's own string and is good only until that string changes
    // or the database is destroyed.
    name = mFilename.c_str();
    return Acad::eOk;
}

int AcDbDatabase::openObjectCount() const {
    int count = 0;
    mImpl->slots.forEach([&](const AcDbStub& slot) {
        if (slot.readers > 0 || slot.writer) ++count;
    });
    return count;
}

// The layer need not be open: its type and frozen flag are read directly from the object. A dead
// id gives the same eNullObjectId as a null one.
Acad::ErrorStatus AcDbDatabase::setClayer(AcDbObjectId layerId) {
    AcDbObject* obj = cadhost::objectOf(layerId);
    if (obj == nullptr) return Acad::eNullObjectId;
    if (layerId.database() != this) return Acad::eWrongDatabase;
    if (AcDbLayerTableRecord::cast(obj) == nullptr) return Acad::eWrongObjectType;
    if (layerId.isErased()) return Acad::eWasErased;
    // A frozen layer cannot be current (nothing drawn on it would show).
    if (static_cast<AcDbLayerTableRecord*>(obj)->mFrozen) return Acad::eInvalidLayer;
    mClayerId = layerId;
    return Acad::eOk;
}

namespace {
template <class T>
T* adopt(AcDbDatabase* db, AcDbObjectId& id, T* obj, AcDbObjectId owner) {
    cadhost::ObjectSlot::add(db, id, obj, owner, false);
    return obj;
}
}  // namespace

void AcDbDatabase::buildDefaults(bool withHandles) {
    // With loading set, the defaults stay without handles, so handles set later from a drawing can
    // take the low values without clashing.
    mImpl->loading = !withHandles;
    auto* blocks = adopt(this, mBlockTableId, new AcDbBlockTable, AcDbObjectId());
    auto* layers = adopt(this, mLayerTableId, new AcDbLayerTable, AcDbObjectId());
    auto* linetypes = adopt(this, mLinetypeTableId, new AcDbLinetypeTable, AcDbObjectId());
    auto* regapps = adopt(this, mRegAppTableId, new AcDbRegAppTable, AcDbObjectId());

    // The name is set while the record is still outside the database, when a change needs no write
    // open. The id exists only after adopt, so listing the record in its table has to come last.
    auto addRecord = [this](AcDbSymbolTable* table, AcDbSymbolTableRecord* rec, const char* name) {
        AcDbObjectId id;
        rec->setName(name);
        adopt(this, id, rec, table->objectId());
        table->listRecord(id, name);
        return id;
    };
    mModelSpaceId = addRecord(blocks, new AcDbBlockTableRecord, "*Model_Space");
    mPaperSpaceId = addRecord(blocks, new AcDbBlockTableRecord, "*Paper_Space");
    mByBlockId = addRecord(linetypes, new AcDbLinetypeTableRecord, "ByBlock");
    mByLayerId = addRecord(linetypes, new AcDbLinetypeTableRecord, "ByLayer");
    // Made before layer 0, which stores mContinuousId as its linetype.
    auto* continuous = new AcDbLinetypeTableRecord;
    continuous->setComments("Solid line");
    mContinuousId = addRecord(linetypes, continuous, "Continuous");
    auto* zero = new AcDbLayerTableRecord;
    zero->setLinetypeObjectId(mContinuousId);
    mLayerZeroId = addRecord(layers, zero, "0");
    addRecord(regapps, new AcDbRegAppTableRecord, "ACAD");
    mClayerId = mLayerZeroId;
}

namespace {
template <class T>
Acad::ErrorStatus openTable(AcDbObjectId id, T*& table, AcDb::OpenMode mode) {
    return acdbOpenObject(table, id, mode);
}
}  // namespace

Acad::ErrorStatus AcDbDatabase::getSymbolTable(AcDbBlockTable*& t, AcDb::OpenMode m) { return openTable(mBlockTableId, t, m); }
namespace {
bool gFailNextLayerTableOpen = false;

Acad::ErrorStatus openLayerTable(AcDbObjectId id, AcDbLayerTable*& table, AcDb::OpenMode mode) {
    if (gFailNextLayerTableOpen) {
        // Cleared before returning, so exactly one open fails and the next goes through normally.
        // The status is the one a real writer on the table would cause, but no strict fault is
        // recorded.
        gFailNextLayerTableOpen = false;
        table = nullptr;
        return Acad::eWasOpenedForWrite;
    }
    return openTable(id, table, mode);
}
}  // namespace

namespace cadhost {
void failNextLayerTableOpen(bool fail) { gFailNextLayerTableOpen = fail; }
}  // namespace cadhost

Acad::ErrorStatus AcDbDatabase::getSymbolTable(AcDbLayerTable*& t, AcDb::OpenMode m) { return openLayerTable(mLayerTableId, t, m); }
Acad::ErrorStatus AcDbDatabase::getSymbolTable(AcDbLinetypeTable*& t, AcDb::OpenMode m) {
    return openTable(mLinetypeTableId, t, m);
}
Acad::ErrorStatus AcDbDatabase::getSymbolTable(AcDbRegAppTable*& t, AcDb::OpenMode m) { return openTable(mRegAppTableId, t, m); }
Acad::ErrorStatus AcDbDatabase::getBlockTable(AcDbBlockTable*& t, AcDb::OpenMode m) { return openTable(mBlockTableId, t, m); }
Acad::ErrorStatus AcDbDatabase::getLayerTable(AcDbLayerTable*& t, AcDb::OpenMode m) { return openLayerTable(mLayerTableId, t, m); }
Acad::ErrorStatus AcDbDatabase::getLinetypeTable(AcDbLinetypeTable*& t, AcDb::OpenMode m) {
    return openTable(mLinetypeTableId, t, m);
}
Acad::ErrorStatus AcDbDatabase::getRegAppTable(AcDbRegAppTable*& t, AcDb::OpenMode m) { return openTable(mRegAppTableId, t, m); }

// ---------------------------------------------------------------------------------------------
// Objects and the open rules

ACRX_DEFINE_MEMBERS(AcDbObject, AcRxObject)

AcDbObject::AcDbObject() = default;

// Only the extended data is copied, and deeply. The slot and owner keep their defaults, so a copy
// starts outside any database and deleting it cannot disturb the original's slot.
AcDbObject::AcDbObject(const AcDbObject& other) : AcRxObject(other) {
    if (other.mXData) mXData = std::make_unique<cadhost::XDataStore>(*other.mXData);
}

AcDbObject::~AcDbObject() {
    // Deleting an object that is in a database is reported, but the slot survives empty, because
    // ids may still point at it; opening one then gives eWasErased. The open state is reset so the
    // slot is not reported as left open. The message names this base class, as the derived part is
    // already destroyed.
    if (mStub != nullptr && !ObjectSlot::impl(mStub->db).destroying) {
        cadhost::addStrictFault("delete of " + cadhost::describe(this) +
                                ", which belongs to the database (erase it instead)");
        mStub->object = nullptr;
        mStub->readers = 0;
        mStub->writer = false;
    }
}

void AcDbObject::subAddedToDatabase(AcDbDatabase*) {}
void AcDbObject::subErased(bool) {}

AcDbObjectId AcDbObject::objectId() const { return AcDbObjectId(mStub); }

Acad::ErrorStatus AcDbObject::setOwnerId(AcDbObjectId owner) {
    assertWriteEnabled();
    mOwnerId = owner;
    return Acad::eOk;
}

AcDbDatabase* AcDbObject::database() const { return mStub != nullptr ? mStub->db : nullptr; }

AcDbHandle AcDbObject::handle() const {
    // An object's own slot is live while the object is in its database.
    if (mStub == nullptr) return AcDbHandle();
    if (mStub->handle.isNull()) mStub->db->handseed();
    return mStub->handle;
}

bool AcDbObject::isErased() const { return mStub != nullptr && mStub->erased; }

// An object outside a database counts as open for both reading and writing, and a write open
// includes reading.
bool AcDbObject::isReadEnabled() const {
    return mStub == nullptr || mStub->readers > 0 || mStub->writer || cadhost::HostAccess::active();
}

bool AcDbObject::isWriteEnabled() const { return mStub == nullptr || mStub->writer || cadhost::HostAccess::active(); }

// Every accessor asks: the tests are spelled out here rather than calling the two above.
void AcDbObject::assertReadEnabled() const {
    // A read without an open is recorded but not prevented; the accessor carries on.
    if (mStub == nullptr || mStub->readers > 0 || mStub->writer || gHostAccessDepth > 0) return;
    cadhost::addStrictFault("read of " + cadhost::describe(this) + ", which is not open");
}

void AcDbObject::assertWriteEnabled() {
    // With a writer, undo and the spatial index were already told when the object was added or
    // opened for write. The lines below cover changes made without such an open, and must run
    // before the caller alters a field so that undo sees the old state.
    if (mStub == nullptr || mStub->writer) return;
    if (cadhost::undo::recording()) cadhost::undo::noteWrite(mStub);
    cadhost::SpatialIndex::touch(mStub);  // a change without a write open
    // HostAccess silences only the fault; the undo note and the index update above have already
    // happened.
    if (gHostAccessDepth > 0) return;
    cadhost::addStrictFault("change of " + cadhost::describe(this) + ", which is not open for write");
}

// Ends the write open or one of the read opens; the two never coexist, because opening for write
// refuses readers and upgradeOpen clears them. With two readers, the first close leaves one.
Acad::ErrorStatus AcDbObject::close() {
    if (mStub == nullptr) return Acad::eOk;
    if (mStub->writer) {
        mStub->writer = false;
        // The object may have changed at any time since it was opened, so the index is told again
        // when writing ends.
        cadhost::SpatialIndex::touch(mStub);
        return Acad::eOk;
    }
    if (mStub->readers > 0) {
        --mStub->readers;
        return Acad::eOk;
    }
    cadhost::addStrictFault("close of " + cadhost::describe(this) + ", which is not open");
    return Acad::eInvalidOpenState;
}

Acad::ErrorStatus AcDbObject::upgradeOpen() {
    if (mStub == nullptr) return Acad::eOk;
    if (mStub->writer) return Acad::eWasOpenedForWrite;
    // Another reader would see the object change under it, so the upgrade needs exactly one read
    // open, taken to be the caller's own.
    if (mStub->readers > 1) return Acad::eHadMultipleReaders;
    if (mStub->readers == 0) {
        cadhost::addStrictFault("upgradeOpen of " + cadhost::describe(this) + ", which is not open");
        return Acad::eInvalidOpenState;
    }
    if (cadhost::undo::recording()) cadhost::undo::noteWrite(mStub);
    // The read open turns into the write open instead of adding to it, so a single close() still
    // balances the original open.
    mStub->readers = 0;
    mStub->writer = true;
    cadhost::SpatialIndex::touch(mStub);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeOpen() {
    if (mStub == nullptr) return Acad::eOk;
    if (!mStub->writer) return Acad::eWasNotOpenedForWrite;
    mStub->writer = false;
    mStub->readers = 1;
    return Acad::eOk;
}

namespace {
// These ids are kept as members of the database and handed out by its accessors, so erase()
// refuses the objects behind them.
bool isDefaultObject(const AcDbDatabase* db, AcDbObjectId id) {
    return id == db->blockTableId() || id == db->layerTableId() || id == db->linetypeTableId() ||
           id == db->regAppTableId() || id == db->modelSpaceId() || id == db->paperSpaceId() ||
           id == db->layerZero() || id == db->continuousLinetype() || id == db->byLayerLinetype() ||
           id == db->byBlockLinetype();
}
}  // namespace

// Erasing only sets a flag: the object, its slot and its handle stay, which is what makes
// erase(false) able to bring it back. Repeating the current state is an error, not a no-op.
Acad::ErrorStatus AcDbObject::erase(bool erasing) {
    if (mStub == nullptr) return Acad::eNotInDatabase;
    if (!mStub->writer) {
        cadhost::addStrictFault("erase of " + cadhost::describe(this) + ", which is not open for write");
        return Acad::eNotOpenForWrite;
    }
    if (erasing && mStub->erased) return Acad::eWasErased;
    if (!erasing && !mStub->erased) return Acad::eWasNotErased;
    // The current layer is protected too, matching setClayer, which refuses an erased layer.
    if (erasing && (isDefaultObject(mStub->db, objectId()) || objectId() == mStub->db->clayer()))
        return Acad::eNotApplicable;
    if (cadhost::undo::recording()) cadhost::undo::noteErased(mStub);
    mStub->erased = erasing;
    cadhost::SpatialIndex::touch(mStub);
    subErased(erasing);
    return Acad::eOk;
}

Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
    // Set to null first, so obj is non-null only on success.
    obj = nullptr;
    if (id.isNull()) return Acad::eNullObjectId;
    AcDbStub* stub = id.stub();
    if (!cadhost::isLiveStub(stub)) return Acad::eInvalidInput;
    // The object itself is gone, so openErased cannot help here; it only admits objects that carry
    // the erased flag.
    if (stub->object == nullptr) return Acad::eWasErased;
    if (stub->erased && !openErased) return Acad::eWasErased;
    const char* wanted = mode == AcDb::kForWrite ? "write" : "read";
    // A writer excludes every further open, even a second one by the same caller.
    if (stub->writer) {
        cadhost::addStrictFault(std::string("open for ") + wanted + " of " + cadhost::describe(stub->object) +
                                ", which is open for write");
        return Acad::eWasOpenedForWrite;
    }
    if (mode == AcDb::kForWrite) {
        if (stub->readers > 0) {
            cadhost::addStrictFault("open for write of " + cadhost::describe(stub->object) +
                                    ", which is open for read");
            return Acad::eWasOpenedForRead;
        }
        // Noted before the caller gets the pointer, so the journal records the state before any
        // change.
        if (cadhost::undo::recording()) cadhost::undo::noteWrite(stub);
        stub->writer = true;
        cadhost::SpatialIndex::touch(stub);
    } else {
        // Read opens add up and each needs its own close(); two of them make upgradeOpen fail with
        // eHadMultipleReaders.
        ++stub->readers;
    }
    obj = stub->object;
    return Acad::eOk;
}

Acad::ErrorStatus acdbOpenObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
    return acdbOpenAcDbObject(obj, id, mode, openErased);
}

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& ent, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
    return acdbOpenObject(ent, id, mode, openErased);
}

// ---------------------------------------------------------------------------------------------
// Entity names and registered applications

Acad::ErrorStatus acdbGetAdsName(ads_name objName, AcDbObjectId objId) {
    if (objName == nullptr) return Acad::eInvalidInput;
    objName[0] = objName[1] = 0;
    if (objId.isNull()) return Acad::eNullObjectId;
    if (!objId.isValid()) return Acad::eInvalidInput;
    if (objId.isErased()) return Acad::eWasErased;
    // The name is simply the slot's address. The second element stays 0, which acdbGetObjectId
    // demands when turning a name back into an id.
    objName[0] = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(objId.stub()));
    return Acad::eOk;
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& objId, const ads_name objName) {
    objId.setNull();
    if (objName == nullptr || objName[1] != 0) return Acad::eInvalidAdsName;
    auto* stub = reinterpret_cast<AcDbStub*>(static_cast<std::intptr_t>(objName[0]));
    // The number may come from anywhere, so isLiveStub must approve the address before the slot is
    // read. An erased object is accepted here, though acdbGetAdsName refuses one.
    if (!cadhost::isLiveStub(stub) || stub->object == nullptr) return Acad::eInvalidAdsName;
    objId = AcDbObjectId(stub);
    return Acad::eOk;
}

namespace cadhost {
bool isValidSymbolName(const std::string& name) {
    // The limit of 255 counts bytes, not characters, so a name with multi-byte characters reaches
    // it sooner. A name such as "*Model_Space" fails below because of the star.
    if (name.empty() || name.size() > 255) return false;
    for (unsigned char c : name)
        if (c < 32 || std::strchr("<>/\\\":;?*|,=`", c) != nullptr) return false;
    return true;
}

Acad::ErrorStatus registerApp(AcDbDatabase* db, const std::string& name) {
    if (db == nullptr) return Acad::eNoDatabase;
    if (!isValidSymbolName(name)) return Acad::eInvalidSymbolTableName;
    auto* table = AcDbRegAppTable::cast(objectOf(db->regAppTableId()));
    if (table == nullptr) return Acad::eNoDatabase;
    // Lets the table be read and changed without opening it, so registering works even while a
    // caller holds the table open. It ends with the function.
    HostAccess access;
    AcDbObjectId existing;
    // Registering a name twice counts as success, so callers need not check first.
    if (table->getAt(name.c_str(), existing) == Acad::eOk) return Acad::eOk;
    auto* rec = new AcDbRegAppTableRecord;
    rec->setName(name.c_str());
    AcDbObjectId id;
    const Acad::ErrorStatus es = table->add(id, rec);
    if (es != Acad::eOk) {
        // The record never joined the database, so it is still ours to delete. After a successful
        // add the database owns it, and it is only closed.
        delete rec;
        return es;
    }
    rec->close();
    return Acad::eOk;
}
}  // namespace cadhost

// Registers in the working database; when there is none, registerApp reports eNoDatabase and this
// returns RTERROR.
int acdbRegApp(const char* appName) {
    if (appName == nullptr) return RTERROR;
    return cadhost::registerApp(acdbHostApplicationServices()->workingDatabase(), appName) == Acad::eOk ? RTNORM
                                                                                                       : RTERROR;
}

// Callers must expect null from a class that does not override this.
AcRxObject* AcDbObject::clone() const { return nullptr; }
