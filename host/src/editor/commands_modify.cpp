// CHANGE (layer only) and ERASE over the shared "Select objects:" reader.
#include <string>
#include <vector>

#include "editor/command_items.h"
#include "editor/editor_internal.h"
#include "host/database.h"
#include "runtime/runtime_internal.h"

namespace cadhost::internal {
namespace {
// Objects someone holds open cannot be changed; the command refuses before it changes any.
bool noneOpen(const std::vector<AcDbObjectId>& ids, const char* command) {
    for (AcDbObjectId id : ids)
        if (isOpenNow(id)) {
            refuseCommand(command, "object " + id.handle().toString() + " is open");
            return false;
        }
    return true;
}

bool layerExists(AcDbDatabase* db, const std::string& name) {
    HostAccess access;
    auto* table = AcDbLayerTable::cast(peekObject(db->layerTableId()));
    AcDbObjectId id;
    // A layer whose record is erased counts as missing, even when the table still finds an id for
    // its name.
    return table != nullptr && table->getAt(name.c_str(), id) == Acad::eOk && !id.isErased();
}
}  // namespace

// CHANGE selection "" "P" "LA" name "": the layer is the one property it changes; an empty
// name keeps each object's layer.
int changeCommand(CommandInput& in) {
    AcDbDatabase* db = commandDatabase();
    std::vector<AcDbObjectId> ids;
    if (db == nullptr || !readSelection(in, db, "CHANGE", ids)) return RTERROR;
    const CommandItem how = readItem(in);
    // An empty answer here ends the command as a success with nothing changed.
    if (how.kind == CommandItem::Empty) return RTNORM;
    if (!isOption(optionWord(how), "PROPERTIES", 1))
        return refuseCommand("CHANGE", "only Properties can be changed, not \"" + how.text + "\"");
    // Stays empty until a valid name has been read; a later LAYER answer replaces an earlier one,
    // so the last name wins.
    std::string layer;
    while (true) {
        const CommandItem property = readItem(in);
        if (property.kind == CommandItem::Empty) break;
        if (!isOption(optionWord(property), "LAYER", 2))
            return refuseCommand("CHANGE", "property \"" + property.text + "\" is not supported");
        const CommandItem name = readItem(in);
        // An empty name goes back to the property question and keeps a layer given earlier: LA,
        // WALLS, LA, "", "" still moves the objects to WALLS.
        if (name.kind == CommandItem::Empty) continue;
        if (name.kind != CommandItem::Text || !layerExists(db, name.text))
            return refuseCommand("CHANGE", "cannot find layer \"" + name.text + "\"");
        layer = name.text;
    }
    if (layer.empty()) return RTNORM;
    // Checked only after all input has been read and before the first write, so a refusal at any
    // step leaves the whole selection as it was.
    if (!noneOpen(ids, "CHANGE")) return RTERROR;
    for (AcDbObjectId id : ids) {
        AcDbEntity* e = nullptr;
        // An object that cannot be opened for write is passed over; the others still get the layer
        // and the command still returns RTNORM.
        if (acdbOpenAcDbEntity(e, id, AcDb::kForWrite) != Acad::eOk) continue;
        e->setLayer(layer.c_str());
        e->close();
    }
    return RTNORM;
}

// ERASE selection "".
int eraseCommand(CommandInput& in) {
    AcDbDatabase* db = commandDatabase();
    std::vector<AcDbObjectId> ids;
    if (db == nullptr || !readSelection(in, db, "ERASE", ids)) return RTERROR;
    // One open object refuses the whole selection, so there is no partial erase for this reason.
    if (!noneOpen(ids, "ERASE")) return RTERROR;
    for (AcDbObjectId id : ids) {
        AcDbEntity* e = nullptr;
        if (acdbOpenAcDbEntity(e, id, AcDb::kForWrite) != Acad::eOk) continue;
        e->erase();
        // Each object is closed before the next is opened; one left open would make noneOpen
        // refuse later commands on it.
        e->close();
    }
    return RTNORM;
}
}  // namespace cadhost::internal
