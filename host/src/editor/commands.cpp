// Commands through the command line: host commands registered by name, the applications'
// registered commands, acedCommand/acedCmd, ZOOM and -LAYER.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "editor/command_items.h"
#include "editor/document_impl.h"
#include "editor/editor_internal.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/session.h"
#include "runtime/runtime_internal.h"

namespace cadhost {
namespace {
// `size` is the height of the view in drawing units, and `center` its middle.
struct View {
    double size;
    double center[3];
};

// One state for the process, shared by the command runner, ZOOM and the reset functions.
struct CommandState {
    std::map<std::string, HostCommandFn> host;   // upper-cased name
    // One line for each command started, with its answers, including those that failed later.
    std::vector<std::string> log;
    std::vector<View> previous;                   // ZOOM P, newest last
};
CommandState& cs() {
    // Created on first use and never deleted, so it remains usable while other static objects are
    // destroyed at exit.
    static auto* s = new CommandState;
    return *s;
}

// The shortest form of at least six digits that reads back as the same value. 1234567 fails at six
// digits, as 1.23457e+06, and succeeds at seven. Seventeen digits are enough for any finite
// double.
std::string number(double v) {
    char buf[64];
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

View currentView() {
    View v{};
    v.size = internal::viewSize();
    internal::viewCenter(v.center);
    return v;
}

// Has to run before setView, as it saves the view still in place. At most ten are kept; the
// eleventh pushes out the oldest.
void pushPrevious() {
    auto& p = cs().previous;
    p.push_back(currentView());
    if (p.size() > 10) p.erase(p.begin());
}

// The view that shows the drawing's extents: their height (their width when they are flat).
bool extentsView(View& v) {
    double lo[3], hi[3];
    // With no extents `v` stays untouched and the caller leaves the view alone.
    if (!internal::drawingExtents(internal::current()->database(), lo, hi)) return false;
    double size = hi[1] - lo[1];
    // Written as a negated comparison so that NaN also takes this branch. A horizontal line from
    // 0,5 to 10,5 has height 0, so its width 10 is used, with the centre at 5,5. A single point
    // keeps the present view size.
    if (!(size > 1e-10)) size = hi[0] - lo[0];
    v.size = size > 1e-10 ? size : internal::viewSize();
    for (int i = 0; i < 3; ++i) v.center[i] = (lo[i] + hi[i]) / 2.0;
    return true;
}

// Accepts a point item or text such as "3,4". On false, `out` may be partly filled.
bool pointFrom(const resbuf* rb, double out[3]) {
    if (rb == nullptr) return false;
    if (rb->restype == RTPOINT || rb->restype == RT3DPOINT) {
        for (int i = 0; i < 3; ++i) out[i] = rb->resval.rpoint[i];
        if (rb->restype == RTPOINT) out[2] = 0.0;
        return true;
    }
    if (rb->restype == RTSTR && rb->resval.rstring) {
        // sscanf leaves the third value alone when the text has only two numbers, so zero must be
        // there beforehand.
        out[2] = 0.0;
        return std::sscanf(rb->resval.rstring, "%lf,%lf,%lf", &out[0], &out[1], &out[2]) >= 2;
    }
    return false;
}

// Reads its option and, for a window, two points. Items it does not take remain in the input, and
// runItems treats them as the next command.
int zoom(CommandInput& in) {
    std::string option = internal::upper(in.nextText());
    if (!option.empty() && option[0] == '_') option.erase(0, 1);   // the global form of the option
    if (option.empty()) return RTNORM;
    if (option == "E" || option == "EXTENTS" || option == "A" || option == "ALL") {
        View v{};
        // The view is saved even when the drawing turns out to have no extents and nothing
        // changes.
        pushPrevious();
        if (extentsView(v)) internal::setView(v.size, v.center);
        return RTNORM;
    }
    if (option == "P" || option == "PREVIOUS") {
        auto& p = cs().previous;
        if (p.empty()) {
            internal::print("\nNo previous view saved.\n");
            return RTNORM;
        }
        // Copied before pop_back removes it. The view being left is not saved, so repeating P
        // steps further back.
        const View v = p.back();
        p.pop_back();
        internal::setView(v.size, v.center);
        return RTNORM;
    }
    if (option == "W" || option == "WINDOW") {
        double a[3], b[3];
        if (!pointFrom(in.next(), a) || !pointFrom(in.next(), b)) return RTERROR;
        // Only the height decides, and fabs lets the corners come in either order. Corners 0,0 and
        // 20,10 give height 10 and centre 10,5. A window without height is refused before the
        // history is touched.
        const double h = std::fabs(b[1] - a[1]);
        if (!(h > 1e-10)) return RTERROR;
        pushPrevious();
        const double c[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        internal::setView(h, c);
        return RTNORM;
    }
    internal::print("\nZOOM: invalid option \"" + option + "\".\n");
    return RTERROR;
}

// ---------------------------------------------------------------------------------------------
// -LAYER: options answered in turn until an empty answer. LAYER runs the same prompts, as it
// does from AutoLISP's command.

std::string trimmed(const std::string& s) {
    // Strips blanks and tabs only; line breaks stay in the text.
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// "A, ,B" gives A and B, as empty parts are dropped. Order and duplicates are kept.
std::vector<std::string> nameList(const std::string& answer) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= answer.size()) {
        // min turns "no comma found" into the end of the text. The last part then sets `from` one
        // past the size, which ends the loop.
        const std::size_t comma = std::min(answer.find(',', from), answer.size());
        const std::string name = trimmed(answer.substr(from, comma - from));
        if (!name.empty()) out.push_back(name);
        from = comma + 1;
    }
    return out;
}

// The option an answer names: a prefix of the keyword at least as long as its capitals.
std::string layerOption(std::string answer) {
    struct Option {
        const char* keyword;
        std::size_t shortest;
    };
    // The least lengths keep the prefixes apart: "O" and "OF" match nothing, "ON" and "OFF" must
    // be written in full, and "L" is too short for LOCK. A new keyword must not share an accepted
    // prefix with another, since the first match wins.
    static const Option options[] = {{"MAKE", 1}, {"SET", 1},    {"NEW", 1},  {"ON", 2},   {"OFF", 3},
                                     {"COLOR", 1}, {"FREEZE", 1}, {"THAW", 1}, {"LOCK", 2}, {"UNLOCK", 1}};
    answer = internal::upper(answer);
    if (!answer.empty() && answer[0] == '_') answer.erase(0, 1);   // the global form
    for (const Option& o : options) {
        const std::string k = o.keyword;
        if (answer.size() >= o.shortest && answer.size() <= k.size() && k.compare(0, answer.size(), answer) == 0)
            return k;
    }
    return {};
}

// A colour number 1..255 or one of the seven named colours; 0 for anything else.
int layerColor(const std::string& answer) {
    // The order matters: the position plus one is the colour number, so RED is 1 and WHITE is 7.
    static const char* names[] = {"RED", "YELLOW", "GREEN", "CYAN", "BLUE", "MAGENTA", "WHITE"};
    const std::string u = internal::upper(trimmed(answer));
    for (int i = 0; i < 7; ++i)
        if (u == names[i]) return i + 1;
    char* end = nullptr;
    const long n = std::strtol(u.c_str(), &end, 10);
    // `*end` rejects trailing characters as in "3x". A number too large for long is clamped by
    // strtol and then fails the range test.
    return !u.empty() && *end == '\0' && n >= 1 && n <= 255 ? static_cast<int>(n) : 0;
}

// One run of the layer prompts on a given database and layer table. It changes records through
// peeked pointers without opening them, so the caller must hold HostAccess for as long as run
// lasts.
class LayerCommand {
public:
    LayerCommand(AcDbDatabase* db, AcDbLayerTable* table) : mDb(db), mTable(table) {}

    // Every option reads its own answers from the same input, so the order of reading is the order
    // of the prompts. An empty option ends the command normally. A refusal ends it at once, but
    // what earlier options changed stays changed.
    int run(CommandInput& in) {
        while (true) {
            const std::string answer = trimmed(in.nextText());
            if (answer.empty()) return RTNORM;
            const std::string option = layerOption(answer);
            int r = RTNORM;
            if (option == "MAKE") r = make(trimmed(in.nextText()));
            else if (option == "SET") r = set(trimmed(in.nextText()));
            else if (option == "NEW") r = createAll(in.nextText());
            else if (option == "COLOR") r = color(in);
            else if (!option.empty()) r = state(option, in);
            else r = refuse("invalid option \"" + answer + "\"");
            if (r != RTNORM) return r;
        }
    }

private:
    // Returns RTERROR, which run passes on and which stops the items that follow.
    static int refuse(const std::string& why) {
        internal::print("\n-LAYER: " + why + ".\n");
        return RTERROR;
    }

    AcDbLayerTableRecord* record(AcDbObjectId id) const { return AcDbLayerTableRecord::cast(peekObject(id)); }

    // A name missing from the table gives a null id, which the callers turn into a message or a
    // new layer.
    AcDbObjectId find(const std::string& name) const {
        AcDbObjectId id;
        return mTable->getAt(name.c_str(), id) == Acad::eOk ? id : AcDbObjectId();
    }

    // The layer of that name, made when missing; null for a name no layer may have.
    AcDbObjectId create(const std::string& name) {
        AcDbObjectId id = find(name);
        // An existing layer is returned as it is, with its colour and state unchanged.
        if (!id.isNull()) return id;
        auto* rec = new AcDbLayerTableRecord;
        // The record belongs to this method until add succeeds. If the name is refused, add is not
        // tried at all, and in both cases the record is deleted.
        if (rec->setName(name.c_str()) != Acad::eOk || mTable->add(id, rec) != Acad::eOk) {
            delete rec;
            return AcDbObjectId();
        }
        rec->close();
        return id;
    }

    // `id` must not be null, since the record is used without a check; make and set test it first.
    int makeCurrent(AcDbObjectId id, const std::string& name) {
        if (record(id)->isFrozen()) return refuse("cannot make frozen layer \"" + name + "\" current");
        mDb->setClayer(id);
        return RTNORM;
    }

    // An empty name keeps the current layer, the default of the prompt.
    int make(const std::string& name) {
        if (name.empty()) return RTNORM;
        const AcDbObjectId id = create(name);
        if (id.isNull()) return refuse("invalid layer name \"" + name + "\"");
        // For a layer that already existed this can still refuse, namely when it is frozen.
        return makeCurrent(id, name);
    }

    // Unlike make, it never adds a layer: an unknown name is refused. An empty name changes
    // nothing.
    int set(const std::string& name) {
        if (name.empty()) return RTNORM;
        const AcDbObjectId id = find(name);
        if (id.isNull()) return refuse("cannot find layer \"" + name + "\"");
        return makeCurrent(id, name);
    }

    int createAll(const std::string& answer) {
        // Two passes: each name is first tried on a temporary record that never enters the table,
        // so one invalid name in the list means none of its layers are made.
        const std::vector<std::string> names = nameList(answer);
        for (const std::string& name : names)
            if (AcDbLayerTableRecord probe; probe.setName(name.c_str()) != Acad::eOk)
                return refuse("invalid layer name \"" + name + "\"");
        // A name that occurs twice is found by create the second time and not added again.
        for (const std::string& name : names) create(name);
        return RTNORM;
    }

    // The layers a list names: each name as it is or as a wild-card pattern, case ignored.
    std::vector<AcDbLayerTableRecord*> matching(const std::string& answer) const {
        std::vector<AcDbLayerTableRecord*> out;
        const std::vector<std::string> names = nameList(answer);
        // Goes through the table and not through the list, so a layer matched by two names appears
        // once, and the result is in table order.
        for (AcDbObjectId id : mTable->recordIds()) {
            AcDbLayerTableRecord* rec = id.isErased() ? nullptr : record(id);
            if (rec == nullptr) continue;
            bool hit = false;
            // The plain comparison comes first, so a layer whose name contains wild-card
            // characters is still found by its own name.
            for (const std::string& n : names)
                hit = hit || internal::equalsNoCase(n, rec->name()) || wcMatch(rec->name().c_str(), n.c_str(), true);
            if (hit) out.push_back(rec);
        }
        // A list that matches nothing gives only this message and an empty result; the command
        // carries on. An empty list gives no message.
        if (out.empty() && !names.empty()) internal::print("\nNo matching layer(s) found.\n");
        return out;
    }

    // C COLOUR NAMES; an empty name list is the current layer.
    int color(CommandInput& in) {
        const std::string answer = trimmed(in.nextText());
        // The colour is checked before the layer names are read, so a bad colour leaves them in
        // the input.
        const int aci = layerColor(answer);
        if (aci == 0) return refuse("invalid colour \"" + answer + "\"");
        std::string names = trimmed(in.nextText());
        // The name of the current layer is put in place of the list, so both cases go through
        // matching.
        if (names.empty()) names = record(mDb->clayer())->name();
        AcCmColor c;
        c.setColorIndex(static_cast<Adesk::UInt16>(aci));
        for (AcDbLayerTableRecord* rec : matching(names)) rec->setColor(c);
        return RTNORM;
    }

    // `option` is one of the full keywords from layerOption that run does not handle itself. The
    // matching layers are collected before the first one is changed.
    int state(const std::string& option, CommandInput& in) {
        for (AcDbLayerTableRecord* rec : matching(in.nextText())) {
            // Compared anew for each record, because OFF and FREEZE treat the current layer
            // differently. OFF reads one more answer only when the current layer is among the
            // matches, so the number of items it uses depends on the drawing.
            const bool current = rec->objectId() == mDb->clayer();
            if (option == "ON") {
                rec->setIsOff(false);
            } else if (option == "OFF") {
                // The current layer goes off only when the user says so; Enter keeps it on.
                if (current && internal::upper(trimmed(in.nextText())).rfind('Y', 0) != 0) continue;
                rec->setIsOff(true);
            } else if (option == "FREEZE") {
                // The current layer is only reported. The other layers of the list are still
                // frozen and the result stays RTNORM.
                if (!current) rec->setIsFrozen(true);
                else internal::print("\nCannot freeze layer \"" + rec->name() + "\".  It is the CURRENT layer.\n");
            } else if (option == "THAW") {
                rec->setIsFrozen(false);
            } else if (option == "LOCK") {
                rec->setIsLocked(true);
            } else if (option == "UNLOCK") {
                rec->setIsLocked(false);
            }
        }
        return RTNORM;
    }

    // Both pointers are borrowed from the caller and not released here.
    AcDbDatabase* mDb;
    AcDbLayerTable* mTable;
};

int layer(CommandInput& in) {
    AcDbDatabase* db = internal::current()->database();
    if (db == nullptr) return RTERROR;
    // Stays in scope until run has returned, since LayerCommand reads and changes the table and
    // its records under it.
    HostAccess access;
    auto* table = AcDbLayerTable::cast(peekObject(db->layerTableId()));
    if (table == nullptr) return RTERROR;
    return LayerCommand(db, table).run(in);
}

// Runs its body once. Every function that searches or changes the host table calls it first, so
// the order in which they are used does not matter.
void registerBuiltins() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& host = cs().host;
    // Keys must be in upper case, because runItems and isHostCommand search with upper-cased
    // names.
    host.emplace("ZOOM", zoom);
    host.emplace("REDRAW", [](CommandInput&) { return acedRedraw(nullptr, 1); });
    host.emplace("REGEN", [](CommandInput&) { return acedRedraw(nullptr, 1); });
    host.emplace("-LAYER", layer);
    host.emplace("LAYER", layer);
    host.emplace("LINE", internal::lineCommand);
    host.emplace("ARC", internal::arcCommand);
    host.emplace("CHANGE", internal::changeCommand);
    host.emplace("ERASE", internal::eraseCommand);
    host.emplace("PEDIT", internal::peditCommand);
    host.emplace("FILLET", internal::filletCommand);
}

// Runs the command named by items[0] with the rest as its answers; then any items it left
// run as the next command, as they would on a command line.
int runItems(const std::vector<const resbuf*>& items) {
    registerBuiltins();
    std::size_t at = 0;
    int result = RTNORM;
    while (at < items.size()) {
        const resbuf* head = items[at];
        // A command has to begin with a string. A number or point left over by the previous
        // command ends the run with an error here.
        if (head->restype != RTSTR || head->resval.rstring == nullptr) return RTERROR;
        std::string name = head->resval.rstring;
        ++at;
        // Empty strings between commands count as a bare Enter and are skipped.
        if (name.empty()) continue;
        std::string bare = name;
        bool builtinOnly = false;
        // Strips any mix of the two prefixes: "_.LINE" gives "LINE". A dot also rules out an
        // application's command of that name.
        while (!bare.empty() && (bare[0] == '_' || bare[0] == '.')) {
            if (bare[0] == '.') builtinOnly = true;
            bare.erase(0, 1);
        }
        const std::string key = internal::upper(bare);
        std::vector<const resbuf*> rest(items.begin() + static_cast<long>(at), items.end());
        // Lists all remaining items, including any that this command does not take and that later
        // run as a command of their own.
        std::string logLine = key;
        for (const resbuf* r : rest) logLine.append(" ").append(internal::itemText(r));

        auto* stack = AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
        // The application's command is preferred to a host command of the same name. It is looked
        // up by the name as given, with its prefix.
        AcEdCommand* cmd = (!builtinOnly && stack) ? stack->lookupCmd(name.c_str()) : nullptr;
        auto hostCmd = cs().host.find(key);
        if (cmd == nullptr && hostCmd == cs().host.end()) {
            internal::print("\nUnknown command \"" + key + "\".  Press F1 for help.\n");
            return RTERROR;
        }
        // Logged before the call, so a command that fails is in the log as well. An unknown
        // command is not.
        cs().log.push_back(logLine);
        if (internal::sysVarShort("CMDECHO", 1) != 0) internal::print("\nCommand: " + logLine + "\n");
        if (cmd != nullptr) {
            // An application's command reads its answers through the prompts.
            std::deque<std::string> answers;
            for (const resbuf* r : rest) answers.push_back(internal::itemText(r));
            // An application's command gets all remaining items as its answers, so nothing is left
            // to run after it.
            at = items.size();
            // A command with the session flag runs without the document lock; for the others the
            // document is locked around the call.
            const bool lock = (cmd->commandFlags() & ACRX_CMD_SESSION) == 0;
            AcApDocument* doc = internal::current();
            if (lock) acDocManagerPtr()->lockDocument(doc, AcAp::kWrite);
            // Lock, answers and call level are set up in this order and undone in reverse below.
            // An answer source left in place would feed its leftovers to later prompts.
            internal::pushAnswerSource(std::move(answers));
            internal::enterCall();
            internal::callIntoPlugin(std::string("command ") + cmd->globalName(), 0, [&] {
                cmd->functionAddr()();
                return 0;
            });
            internal::leaveCall(std::string("command ") + cmd->globalName());
            internal::popAnswerSource();
            if (lock) acDocManagerPtr()->unlockDocument(doc);
            // The command's function returns nothing, so having run counts as success.
            result = RTNORM;
        } else {
            CommandInput input(rest);
            result = hostCmd->second(input);
            // A host command that fails ends the whole run, and the items after it are not tried.
            if (result != RTNORM) return result;
            // Moves past the items the command took. For LINE, three answers, ZOOM and E, `rest`
            // has 5 items and 2 remain, so `at` goes from 1 to 4, which is ZOOM.
            at += rest.size() - input.remaining();
        }
    }
    return result;
}

// Items of acedCommand's variable arguments as host-owned buffers.
resbuf* itemsFromArgs(int first, va_list ap, bool& ok) {
    resbuf* head = nullptr;
    // `tail` points to the link that receives the next node, at first `head` itself, so the first
    // node needs no special case.
    resbuf** tail = &head;
    ok = true;
    // The list ends at RTNONE or 0. Without such an end the loop would read arguments that were
    // never passed.
    for (int type = first; type != RTNONE && type != 0; type = va_arg(ap, int)) {
        resbuf tmp{};
        tmp.restype = static_cast<short>(type);
        switch (valueKind(type)) {
        case ValueKind::String: tmp.resval.rstring = const_cast<char*>(va_arg(ap, const char*)); break;
        case ValueKind::Real: tmp.resval.rreal = va_arg(ap, double); break;
        // A short passed through "..." arrives as an int, so it is read as one and then narrowed.
        case ValueKind::Short: tmp.resval.rint = static_cast<short>(va_arg(ap, int)); break;
        case ValueKind::Long: tmp.resval.rlong = va_arg(ap, int); break;
        case ValueKind::Point: {
            const ads_real* p = va_arg(ap, const ads_real*);
            // A null pointer marks the list as bad instead of being read.
            if (p == nullptr) ok = false;
            else for (int i = 0; i < 3; ++i) tmp.resval.rpoint[i] = p[i];
            break;
        }
        case ValueKind::Name: {
            const std::int64_t* n = va_arg(ap, const std::int64_t*);
            if (n == nullptr) ok = false;
            else tmp.resval.rlname[0] = n[0], tmp.resval.rlname[1] = n[1];
            break;
        }
        case ValueKind::None: break;
        // The size of an unknown argument is not known, so those behind it cannot be reached
        // either.
        default: ok = false; break;
        }
        // What was built so far is still returned, so that the caller can release it.
        if (!ok) break;
        // `tmp` is used again on the next turn, so each node has to be a copy.
        resbuf* node = internal::copyHostList(&tmp);
        *tail = node;
        tail = &node->rbnext;
    }
    return head;
}

// Collects pointers to the nodes only; the list stays the caller's and must last until the call
// ends. An empty or null list is an error.
int runList(const resbuf* list) {
    std::vector<const resbuf*> items;
    for (const resbuf* p = list; p != nullptr; p = p->rbnext) items.push_back(p);
    if (items.empty()) return RTERROR;
    // Entered once for the whole list and left on success and failure alike, because runItems
    // returns its errors as values.
    internal::enterCall();
    const int r = runItems(items);
    internal::leaveCall(items[0]->restype == RTSTR && items[0]->resval.rstring
                            ? std::string("command ") + items[0]->resval.rstring
                            : std::string("command"));
    return r;
}
}  // namespace

// Without a further item the text is empty, so a command that loops until an empty answer ends
// when the items run out.
std::string CommandInput::nextText() {
    const resbuf* rb = next();
    std::string text = rb ? internal::itemText(rb) : std::string();
    // PAUSE takes the next waiting answer in its place, or counts as empty when there is none.
    if (text == PAUSE && !internal::nextAnswer(text)) text.clear();
    return text;
}

namespace internal {
// The text form of an item, used for the log, for an application's answers and for host commands
// that read text.
std::string itemText(const resbuf* rb) {
    if (rb == nullptr) return {};
    switch (valueKind(rb->restype)) {
    case ValueKind::String: return rb->resval.rstring ? rb->resval.rstring : "";
    case ValueKind::Real: return number(rb->resval.rreal);
    case ValueKind::Short: return std::to_string(rb->resval.rint);
    case ValueKind::Long: return std::to_string(rb->resval.rlong);
    case ValueKind::Point:
        return number(rb->resval.rpoint[0]) + "," + number(rb->resval.rpoint[1]) + "," +
               number(rb->restype == RTPOINT ? 0.0 : rb->resval.rpoint[2]);
    case ValueKind::Name: {
        AcDbObjectId id;
        // An entity name becomes its handle, which the selection readers accept as text. A
        // selection set has no text form and gives an empty string.
        if (rb->restype != RTPICKS && acdbGetObjectId(id, rb->resval.rlname) == Acad::eOk && !id.isNull())
            return id.handle().toString();
        return "";
    }
    default: return "";
    }
}

void resetViewHistory() { cs().previous.clear(); }

// Clears the log and the view history. Registered commands stay.
void resetCommands() {
    cs().log.clear();
    cs().previous.clear();
}

// Unlike ZOOM E it saves no previous view, prints nothing and writes no log line.
void zoomExtentsQuietly() {
    View v{};
    if (extentsView(v)) setView(v.size, v.center);
}
}  // namespace internal

void registerHostCommand(const std::string& name, HostCommandFn fn) {
    // The built-in commands must be in the table first. The assignment below can then replace one
    // of them, and as they are entered only once, they do not come back.
    registerBuiltins();
    cs().host[internal::upper(name)] = std::move(fn);
}

// Strips the same prefixes as runItems, so "_.line" finds LINE. Commands of applications are not
// considered.
bool isHostCommand(const std::string& name) {
    registerBuiltins();
    std::string bare = name;
    while (!bare.empty() && (bare[0] == '_' || bare[0] == '.')) bare.erase(0, 1);
    return cs().host.count(internal::upper(bare)) != 0;
}

// A reference to the live log: it grows with later commands and is emptied by resetCommands.
const std::vector<std::string>& commandLog() { return cs().log; }

int runCommand(const std::string& name, const resbuf* answers) {
    // The head lives on the stack and borrows the name and the answers. That is enough because
    // runList has finished with them when it returns.
    resbuf head{};
    head.restype = RTSTR;
    head.resval.rstring = const_cast<char*>(name.c_str());
    head.rbnext = const_cast<resbuf*>(answers);
    return runList(&head);
}
}  // namespace cadhost

int acedCommand(int rtype, ...) {
    va_list ap;
    va_start(ap, rtype);
    bool ok = true;
    resbuf* items = cadhost::itemsFromArgs(rtype, ap, ok);
    // The arguments are copied into the list by now, so they can be closed before any command
    // runs.
    va_end(ap);
    // One bad argument means nothing is run, not even the commands before it. The list is released
    // in both cases.
    const int r = ok ? cadhost::runList(items) : RTERROR;
    cadhost::internal::releaseHostList(items);
    return r;
}

// The list remains the caller's and is not released here, unlike the one acedCommand builds for
// itself.
int acedCmd(const resbuf* items) { return cadhost::runList(items); }
