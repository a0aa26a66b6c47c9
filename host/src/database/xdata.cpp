// Extended entity data: kept per application exactly as written, handed out as new lists.
#include <cstring>

#include "database/dbimpl.h"

namespace {

enum class XKind { Invalid, String, Binary, Point, Real, Short, Long };

// Sorts the codes by the resbuf member that holds their value. readItem and buildItem both switch
// on the answer, so what one stores the other can write out again.
XKind kindOf(int code) {
    switch (code) {
        case 1000: case 1001: case 1002: case 1003: case 1005: return XKind::String;
        case 1004: return XKind::Binary;
        case 1010: case 1011: case 1012: case 1013: return XKind::Point;
        case 1040: case 1041: case 1042: return XKind::Real;
        case 1070: return XKind::Short;
        case 1071: return XKind::Long;
        default: return XKind::Invalid;
    }
}

bool readItem(const resbuf* rb, cadhost::XDataItem& item) {
    item.code = rb->restype;
    switch (kindOf(rb->restype)) {
        case XKind::String:
            if (rb->resval.rstring == nullptr) return false;
            item.text = rb->resval.rstring;
            // A control string is either an opening or a closing brace; setXData counts on this
            // when it treats anything but "{" as a closing one.
            if (item.code == 1002 && item.text != "{" && item.text != "}") return false;
            return true;
        case XKind::Binary:
            // A chunk of length 0 may come without a buffer, and assign then copies nothing. A
            // negative length, or a positive one without a buffer, is refused.
            if (rb->resval.rbinary.clen < 0 || (rb->resval.rbinary.clen > 0 && rb->resval.rbinary.buf == nullptr))
                return false;
            item.bytes.assign(rb->resval.rbinary.buf, rb->resval.rbinary.buf + rb->resval.rbinary.clen);
            return true;
        case XKind::Point:
            for (int i = 0; i < 3; ++i) item.values[i] = rb->resval.rpoint[i];
            return true;
        case XKind::Real:
            item.values[0] = rb->resval.rreal;
            return true;
        case XKind::Short:
            item.integer = rb->resval.rint;
            return true;
        case XKind::Long:
            item.integer = rb->resval.rlong;
            return true;
        case XKind::Invalid:
            break;
    }
    return false;
}

resbuf* buildItem(const cadhost::XDataItem& item) {
    switch (kindOf(item.code)) {
        case XKind::String: return acutBuildList(item.code, item.text.c_str(), 0);
        case XKind::Binary: {
            ads_binary bin;
            // The length field is a short. readItem takes its bytes from a field of the same
            // width, so what it stored fits.
            bin.clen = static_cast<short>(item.bytes.size());
            bin.buf = const_cast<char*>(reinterpret_cast<const char*>(item.bytes.data()));
            return acutBuildList(item.code, &bin, 0);
        }
        case XKind::Point: return acutBuildList(item.code, item.values, 0);
        case XKind::Real: return acutBuildList(item.code, item.values[0], 0);
        case XKind::Short:
        case XKind::Long: return acutBuildList(item.code, static_cast<int>(item.integer), 0);
        case XKind::Invalid: break;
    }
    return nullptr;
}

// Appends a list built from the group to [head, tail); false when a buffer could not be made.
bool appendGroup(const cadhost::XDataGroup& group, resbuf*& head, resbuf*& tail) {
    auto link = [&](resbuf* rb) {
        // Null comes from a code buildItem does not know or from a list that could not be built.
        // Otherwise the piece is hung on and tail moves to its last buffer, which keeps the next
        // append constant in cost.
        if (rb == nullptr) return false;
        if (head == nullptr) head = rb; else tail->rbnext = rb;
        tail = rb;
        while (tail->rbnext != nullptr) tail = tail->rbnext;
        return true;
    };
    if (!link(acutBuildList(1001, group.app.c_str(), 0))) return false;
    for (const cadhost::XDataItem& item : group.items)
        if (!link(buildItem(item))) return false;
    return true;
}

// As the table's has(name): a record of that name, case ignored, that is not erased.
bool registered(const AcDbRegAppTable& table, const std::string& app) {
    for (const AcDbObjectId& id : table.recordIds()) {
        if (id.isErased()) continue;
        const auto* rec = AcDbSymbolTableRecord::cast(cadhost::objectOf(id));
        if (rec != nullptr && cadhost::sameName(rec->name(), app)) return true;
    }
    return false;
}

// Each application once, each with items.
bool keptAsGiven(const std::vector<cadhost::XDataGroup>& groups) {
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].items.empty()) return false;
        for (std::size_t k = 0; k < i; ++k)
            if (cadhost::sameName(groups[k].app, groups[i].app)) return false;
    }
    // An empty vector must not count as ready to keep, or the object would get a store without
    // groups, a state setXData otherwise removes.
    return !groups.empty();
}

}  // namespace

resbuf* AcDbObject::xData(const char* regappName) const {
    assertReadEnabled();
    // A null name asks for the groups of all applications, a given name for its own group alone.
    // The list is newly built and belongs to the caller, who releases it with acutRelRb. Null
    // means no matching data or a failed build; in the second case the partial list is released
    // first.
    if (!mXData) return nullptr;
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (const cadhost::XDataGroup& group : mXData->groups) {
        if (regappName != nullptr && !cadhost::sameName(group.app, regappName)) continue;
        if (!appendGroup(group, head, tail)) {
            acutRelRb(head);
            return nullptr;
        }
    }
    return head;
}

Acad::ErrorStatus AcDbObject::setXData(const resbuf* xdata) {
    if (xdata == nullptr) return Acad::eOk;
    // The list must open with an application name; the loop below relies on it when it appends
    // items to groups.back().
    if (xdata->restype != 1001) return Acad::eInvalidInput;

    // Read and check the whole list before anything changes.
    std::vector<cadhost::XDataGroup> groups;
    int depth = 0;
    for (const resbuf* rb = xdata; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == 1001) {
            // Braces must balance within each application: "{" followed by the next 1001 is
            // refused, as is a "}" with nothing open or a list that ends at depth 1.
            if (depth != 0) return Acad::eInvalidResBuf;
            if (rb->resval.rstring == nullptr || rb->resval.rstring[0] == '\0') return Acad::eInvalidResBuf;
            groups.push_back({rb->resval.rstring, {}});
            std::size_t items = 0;
            // Counts the items up to the next application name so that the vector is allocated
            // once.
            for (const resbuf* next = rb->rbnext; next != nullptr && next->restype != 1001; next = next->rbnext) ++items;
            groups.back().items.reserve(items);
            continue;
        }
        cadhost::XDataItem item;
        if (!readItem(rb, item)) return Acad::eInvalidResBuf;
        if (item.code == 1002) {
            depth += item.text == "{" ? 1 : -1;
            if (depth < 0) return Acad::eInvalidResBuf;
        }
        groups.back().items.push_back(std::move(item));
    }
    if (depth != 0) return Acad::eInvalidResBuf;

    // Names can be checked only against a database's table, so an object outside a database takes
    // any. The check comes before assertWriteEnabled, so a refused list leaves the object as it
    // was.
    if (AcDbDatabase* db = database()) {
        auto* table = AcDbRegAppTable::cast(cadhost::objectOf(db->regAppTableId()));
        cadhost::HostAccess access;
        for (const cadhost::XDataGroup& group : groups)
            if (table == nullptr || !registered(*table, group.app)) return Acad::eRegappIdNotFound;
    }

    assertWriteEnabled();
    // An object without extended data takes such groups as they are: what the merge below
    // would make of them.
    if (!mXData && keptAsGiven(groups)) {
        mXData = std::make_unique<cadhost::XDataStore>();
        mXData->groups = std::move(groups);
        return Acad::eOk;
    }
    if (!mXData) mXData = std::make_unique<cadhost::XDataStore>();
    auto& stored = mXData->groups;
    // Groups merge by application: one with items replaces or adds, one without items removes, and
    // those not named stay. With A and B stored, an empty A and a filled C leave B and C. If the
    // list names A twice, the later group wins.
    for (cadhost::XDataGroup& group : groups) {
        auto it = stored.begin();
        while (it != stored.end() && !cadhost::sameName(it->app, group.app)) ++it;
        if (group.items.empty()) {
            if (it != stored.end()) stored.erase(it);
        } else if (it != stored.end()) {
            it->items = std::move(group.items);
        } else {
            stored.push_back(std::move(group));
        }
    }
    // Removing the last group drops the store as well, so that an object without data has a null
    // mXData, which xData and the shortcut above test for.
    if (stored.empty()) mXData.reset();
    return Acad::eOk;
}

// setXData does not check names while the object has no database, so the names it holds may be
// missing from the table of `db`; this adds them.
void AcDbObject::registerXDataApps(AcDbDatabase* db) {
    if (!mXData) return;
    for (const cadhost::XDataGroup& group : mXData->groups) cadhost::registerApp(db, group.app);
}
