// Typed answers of the drawing and editing host commands (LINE, ARC, CHANGE, ERASE, PEDIT) and
// the one "Select objects:" reader they share. Each command reads all its answers before it
// changes anything, so a refused answer leaves the drawing as it was.
#pragma once

#include <string>
#include <vector>

#include "host/database.h"
#include "host/session.h"

namespace cadhost::internal {

// One answer: empty input (also past the end of the items), text, a point, an entity name or a
// selection set. Numbers count as text ("2.5"), as the command line would read them.
struct CommandItem {
    enum Kind { Empty, Text, Point, Entity, Set, Bad } kind = Empty;
    std::string text;          // Text: trimmed; Bad: how the item read
    double point[3] = {0, 0, 0};
    ads_name name = {0, 0};
};
CommandItem readItem(CommandInput& in);

// A point item or text "x,y[,z]" (z 0 when left out); false for anything else, also for a
// coordinate that is not finite.
bool itemPoint(const CommandItem& item, double out[3]);
// The text upper-cased without a leading "_" (the global form of an option).
std::string optionWord(const CommandItem& item);
// A prefix of the keyword at least `shortest` characters long.
bool isOption(const std::string& word, const char* keyword, std::size_t shortest);

// The last entity of model space that is not erased: from the end, passing over erased ones
// only, so it does not walk the drawing.
AcDbObjectId lastModelEntity(AcDbDatabase* db);

// Objects at "Select objects:" until an empty answer: a selection set (its members that are
// not erased), an entity name, L (the last entity), ALL, a handle, or a point ("x,y[,z]", the
// nearest entity within the pick box). Entities are those of model and paper space, each
// once, in the order chosen; those on locked layers are left out with a note. false, with a
// message, for an answer that selects in none of these ways.
bool readSelection(CommandInput& in, AcDbDatabase* db, const char* command, std::vector<AcDbObjectId>& out);

// The entity an item names (a name, a handle, L, or a point), for prompts that take one
// object. Null with a message when it names none.
AcDbObjectId readOneEntity(const CommandItem& item, AcDbDatabase* db, const char* command);

// True while someone holds the object open: the command then refuses rather than fail half way.
bool isOpenNow(AcDbObjectId id);
// Layer of the entity is locked.
bool onLockedLayer(AcDbObjectId id);

// Appends to model space of the database, closes the entity and answers its id (null when the
// append was refused; the entity is then deleted).
AcDbObjectId appendToModelSpace(AcDbDatabase* db, AcDbEntity* entity);

// The database the commands work on, and whether they echo prompts (CMDECHO).
AcDbDatabase* commandDatabase();
bool echoing();
// A refusal line: "\nCOMMAND: why.\n".
int refuseCommand(const char* command, const std::string& why);

// The commands, registered by commands.cpp.
int lineCommand(CommandInput& in);
int arcCommand(CommandInput& in);
int changeCommand(CommandInput& in);
int eraseCommand(CommandInput& in);
int peditCommand(CommandInput& in);
int filletCommand(CommandInput& in);
}  // namespace cadhost::internal
