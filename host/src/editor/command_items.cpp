// Typed answers of the drawing and editing commands and their shared "Select objects:" reader.
#include "editor/command_items.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "editor/editor_internal.h"
#include "host/database.h"
#include "host/editor.h"
#include "runtime/runtime_internal.h"

namespace cadhost::internal {
namespace {
// Text of nothing but blanks gives an empty string. For "  2.5 " the first kept index is 2 and the
// last 4, so the length is 4 - 2 + 1 = 3.
std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The whole text must be one number: "2.5x" fails because strtod stops at the x. `out` may have
// been written even when the answer is false.
bool finiteNumber(const std::string& text, double& out) {
    const std::string t = trimmed(text);
    if (t.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an older value would otherwise
    // look like a failure of this call.
    errno = 0;
    out = std::strtod(t.c_str(), &end);
    // strtod also accepts spellings of infinity and NaN; the last test turns those away.
    return *end == '\0' && errno != ERANGE && std::isfinite(out);
}

// Entities owned by any block other than the model and paper space of this database do not count,
// nor do erased ones. The id is tested before the object is looked up.
bool isLayoutEntity(AcDbDatabase* db, AcDbObjectId id) {
    if (db == nullptr || id.isNull() || id.isErased() || id.database() != db) return false;
    // HostAccess has to stay in scope while the object is read, since it is only peeked at here
    // and not opened.
    HostAccess access;
    auto* e = AcDbEntity::cast(peekObject(id));
    return e != nullptr && (e->ownerId() == db->modelSpaceId() || e->ownerId() == db->paperSpaceId());
}

// Failure becomes a null id, which isLayoutEntity rejects, so callers can pass the result straight
// on.
AcDbObjectId idOfName(const ads_name name) {
    AcDbObjectId id;
    if (acdbGetObjectId(id, name) != Acad::eOk) id.setNull();
    return id;
}

// Answers false as well when the id is no entity or its layer cannot be found; ALL then keeps the
// object.
bool frozenLayer(AcDbObjectId entity) {
    HostAccess access;
    auto* e = AcDbEntity::cast(peekObject(entity));
    auto* layer = e ? AcDbLayerTableRecord::cast(peekObject(e->layerId())) : nullptr;
    return layer != nullptr && layer->isFrozen();
}
}  // namespace

// Takes one item from the input. When none is left the item keeps its default kind, Empty, so
// running out of answers acts like pressing Enter.
CommandItem readItem(CommandInput& in) {
    CommandItem item;
    const resbuf* rb = in.next();
    if (rb == nullptr) return item;
    switch (rb->restype) {
    case RTPOINT:
    case RT3DPOINT:
        for (int i = 0; i < 3; ++i) item.point[i] = rb->resval.rpoint[i];
        // An RTPOINT has two coordinates, so its third value is replaced by zero before the check
        // for finite numbers.
        if (rb->restype == RTPOINT) item.point[2] = 0.0;
        item.kind = CommandItem::Point;
        for (double c : item.point)
            if (!std::isfinite(c)) item.kind = CommandItem::Bad;
        // Set for a Bad point too, so that a refusal can show the coordinates.
        item.text = itemText(rb);
        return item;
    case RTENAME:
    case RTPICKS:
        item.kind = rb->restype == RTENAME ? CommandItem::Entity : CommandItem::Set;
        item.name[0] = rb->resval.rlname[0];
        item.name[1] = rb->resval.rlname[1];
        return item;
    case RTSTR: {
        // A null string reads as an empty one. A PAUSE is replaced by the next waiting answer, or
        // by empty text when there is none.
        std::string text = rb->resval.rstring ? rb->resval.rstring : "";
        if (text == PAUSE && !nextAnswer(text)) text.clear();   // the user's own answer
        item.text = trimmed(text);
        // Decided after trimming, so a string of blanks also ends a selection.
        item.kind = item.text.empty() ? CommandItem::Empty : CommandItem::Text;
        return item;
    }
    case RTSHORT:
    case RTLONG:
    case RTREAL:
        item.text = itemText(rb);
        item.kind = CommandItem::Text;
        return item;
    default:
        item.kind = CommandItem::Bad;
        // This text ends up in the refusal message of readSelection or readOneEntity.
        item.text = "item of type " + std::to_string(rb->restype);
        return item;
    }
}

// `out` is written only on success. Text is split at commas, and each part must pass finiteNumber,
// which also refuses an empty part as in "1,,2".
bool itemPoint(const CommandItem& item, double out[3]) {
    if (item.kind == CommandItem::Point) {
        for (int i = 0; i < 3; ++i) out[i] = item.point[i];
        return true;
    }
    if (item.kind != CommandItem::Text) return false;
    double v[3] = {0, 0, 0};
    std::size_t from = 0;
    int n = 0;
    for (; n < 3; ++n) {
        const std::size_t comma = item.text.find(',', from);
        if (!finiteNumber(item.text.substr(from, comma == std::string::npos ? std::string::npos : comma - from), v[n]))
            return false;
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    // n is the index of the last number read: "5" stops at 0, "1,2" at 1 and "1,2,3" at 2. With a
    // fourth part the loop runs out at 3.
    if (n < 1 || n > 2) return false;   // two or three numbers
    for (int i = 0; i < 3; ++i) out[i] = v[i];
    return true;
}

// "_last" becomes "LAST"; one underscore is removed at most. Items that are not text give an empty
// word, which matches none of the options.
std::string optionWord(const CommandItem& item) {
    if (item.kind != CommandItem::Text) return {};
    std::string w = upper(item.text);
    if (!w.empty() && w[0] == '_') w.erase(0, 1);
    return w;
}

// `word` must already be in upper case, as optionWord returns it. With keyword "CLOSE" and
// shortest 2, "CL" matches, while "C" is too short and "CLOSED" too long.
bool isOption(const std::string& word, const char* keyword, std::size_t shortest) {
    const std::string k = keyword;
    return word.size() >= shortest && word.size() <= k.size() && k.compare(0, word.size(), word) == 0;
}

AcDbObjectId lastModelEntity(AcDbDatabase* db) {
    if (db == nullptr) return {};
    HostAccess access;
    auto* model = AcDbBlockTableRecord::cast(peekObject(db->modelSpaceId()));
    if (model == nullptr) return {};
    const auto& ids = model->entityIds();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (!it->isErased()) return *it;
    return {};
}

// Collects into a local list and hands it over only at the end, so a refused answer leaves `out`
// as it was.
bool readSelection(CommandInput& in, AcDbDatabase* db, const char* command, std::vector<AcDbObjectId>& out) {
    std::vector<AcDbObjectId> chosen;
    std::unordered_set<const AcDbStub*> seen;
    int locked = 0;
    auto add = [&](AcDbObjectId id) {
        // The id enters `seen` before the layer is tested, so an entity on a locked layer that is
        // chosen twice is counted once.
        if (!isLayoutEntity(db, id) || !seen.insert(id.stub()).second) return;
        if (onLockedLayer(id)) ++locked;
        else chosen.push_back(id);
    };
    // A point that hits nothing is not a refusal; the reader goes on to the next answer.
    auto pick = [&](const double p[3]) {
        ads_name ent;
        const ads_point at = {p[0], p[1], p[2]};
        if (pickEntityAt(at, ent)) add(idOfName(ent));
        else if (echoing()) print("\n0 found\n");
    };
    while (true) {
        const CommandItem item = readItem(in);
        if (item.kind == CommandItem::Empty) break;
        double p[3];
        if (item.kind == CommandItem::Set) {
            Adesk::Int32 n = 0;
            if (acedSSLength(item.name, &n) != RTNORM) {
                refuseCommand(command, "not a selection set");
                return false;
            }
            // Members that are not usable are passed over silently by add, whereas a single entity
            // name that is not usable refuses the command.
            for (Adesk::Int32 i = 0; i < n; ++i) {
                ads_name ent;
                if (acedSSName(item.name, i, ent) == RTNORM) add(idOfName(ent));
            }
        } else if (item.kind == CommandItem::Entity) {
            const AcDbObjectId id = idOfName(item.name);
            if (!isLayoutEntity(db, id)) {
                refuseCommand(command, "not an entity of the drawing");
                return false;
            }
            add(id);
        } else if (itemPoint(item, p)) {
            pick(p);
        } else {
            // Reached only after itemPoint has declined, so "1,2" is taken as a point. Option
            // words come before handles. A Bad item gives an empty word and falls through to the
            // refusal.
            const std::string word = optionWord(item);
            ads_name ent;
            ads_point on;
            if (word == "L" || word == "LAST") {
                const AcDbObjectId last = lastModelEntity(db);
                if (!last.isNull()) add(last);
            } else if (word == "ALL") {
                HostAccess access;
                auto* model = AcDbBlockTableRecord::cast(peekObject(db->modelSpaceId()));
                // Works on a copy of the ids of model space. Paper space is not included, and
                // frozen layers are left out, while locked ones still go through add and are
                // counted.
                const std::vector<AcDbObjectId> ids = model ? model->entityIds() : std::vector<AcDbObjectId>();
                for (AcDbObjectId id : ids)
                    if (!id.isErased() && !frozenLayer(id)) add(id);
            } else if (item.kind == CommandItem::Text && entityByHandle(item.text, ent, on)) {
                add(idOfName(ent));
            } else {
                refuseCommand(command, "invalid selection \"" + item.text + "\"");
                return false;
            }
        }
    }
    if (locked > 0 && echoing())
        print(std::string("\n").append(std::to_string(locked)).append(locked == 1 ? " was" : " were").append(" on a locked layer.\n"));
    out = std::move(chosen);
    return true;
}

// Each branch only tries to fill the id. Whatever fails leaves it null, so the single check below
// covers every way of naming an object. Locked layers are not tested here.
AcDbObjectId readOneEntity(const CommandItem& item, AcDbDatabase* db, const char* command) {
    double p[3];
    AcDbObjectId id;
    ads_name ent;
    ads_point on;
    if (item.kind == CommandItem::Entity) {
        id = idOfName(item.name);
    } else if (itemPoint(item, p)) {
        const ads_point at = {p[0], p[1], p[2]};
        if (pickEntityAt(at, ent)) id = idOfName(ent);
    } else if (optionWord(item) == "L" || optionWord(item) == "LAST") {
        id = lastModelEntity(db);
    } else if (item.kind == CommandItem::Text && entityByHandle(item.text, ent, on)) {
        id = idOfName(ent);
    }
    if (!isLayoutEntity(db, id)) {
        // An entity item carries no text, hence the shorter message.
        refuseCommand(command, item.text.empty() ? std::string("no object selected")
                                                 : "no object selected by \"" + item.text + "\"");
        return {};
    }
    return id;
}

// The pointer is fetched inside the inner scope, which has to end before isReadEnabled is asked,
// or HostAccess would influence the answer.
bool isOpenNow(AcDbObjectId id) {
    AcDbObject* obj = nullptr;
    {
        HostAccess access;
        obj = peekObject(id);
    }
    // Outside HostAccess a database object is read-enabled only while someone has it open.
    return obj != nullptr && obj->isReadEnabled();
}

bool onLockedLayer(AcDbObjectId id) {
    HostAccess access;
    auto* e = AcDbEntity::cast(peekObject(id));
    auto* layer = e ? AcDbLayerTableRecord::cast(peekObject(e->layerId())) : nullptr;
    return layer != nullptr && layer->isLocked();
}

// Takes over the entity in every case: it is deleted on failure and closed on success. The caller
// should go on with the id and not the pointer.
AcDbObjectId appendToModelSpace(AcDbDatabase* db, AcDbEntity* entity) {
    AcDbBlockTableRecord* model = nullptr;
    AcDbObjectId id;
    if (db == nullptr || acdbOpenObject(model, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) {
        delete entity;
        return id;
    }
    const Acad::ErrorStatus es = model->appendAcDbEntity(id, entity);
    model->close();
    if (es != Acad::eOk) {
        // The append was refused, so the entity still has no database to own it.
        delete entity;
        return {};
    }
    entity->close();
    return id;
}

AcDbDatabase* commandDatabase() { return acdbHostApplicationServices()->workingDatabase(); }

bool echoing() { return sysVarShort("CMDECHO", 1) != 0; }

// The result is always RTERROR, so a command can print the reason and return in one statement.
int refuseCommand(const char* command, const std::string& why) {
    print(std::string("\n").append(command).append(": ").append(why).append(".\n"));
    return RTERROR;
}
}  // namespace cadhost::internal
