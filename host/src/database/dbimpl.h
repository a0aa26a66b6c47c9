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
    bool erased = false;
    int readers = 0;
    bool writer = false;
};

struct AcDbDatabase::Impl {
    std::vector<std::unique_ptr<AcDbStub>> slots;  // database order
    std::unordered_map<std::uint64_t, AcDbStub*> byHandle;
    std::uint64_t highest = 0;
    std::vector<AcDbStub*> pending;  // slots waiting for a handle while loading
    bool loading = false;            // built without default handles, none asked for yet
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
    static AcDbDatabase::Impl& impl(AcDbDatabase* db) { return *db->mImpl; }
    static void setOwner(AcDbObject* obj, AcDbObjectId owner) { obj->mOwnerId = owner; }
    // Puts replacement into original's slot; original leaves the database (and is deleted).
    static void swapIntoSlot(AcDbObject* original, AcDbObject* replacement);
    static Acad::ErrorStatus add(AcDbDatabase* db, AcDbObjectId& id, AcDbObject* obj, AcDbObjectId owner,
                                 bool leaveOpenForWrite);
};

// True for a slot of a live database.
bool isLiveStub(const AcDbStub* stub);
// The object behind an id, or null (null id, dead slot).
AcDbObject* objectOf(AcDbObjectId id);
std::string describe(const AcDbObject* obj);  // "AcDbLine 2F"

// Case-insensitive comparison of symbol names.
bool sameName(const std::string& a, const std::string& b);
// New string for the caller, released with acutDelString.
char* newHostString(const std::string& text);

}  // namespace cadhost
