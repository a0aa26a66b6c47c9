// System variables: one table of names, types, defaults and rules.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>

#include "editor/document_impl.h"
#include "editor/editor_internal.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/geometry.h"
#include "host/session.h"
#include "runtime/runtime_internal.h"
#include "win/win_internal.h"

namespace cadhost {
namespace {

// Tells read() where a value comes from. Stored values live in store(); the others are worked out
// afresh from the current document, its database or the host on each read, so a change there shows
// at once without being copied here.
enum class Source { Stored, DwgPrefix, DwgName, Clayer, ExtMin, ExtMax, CodePage };

// A row holds the rules and the starting value; the current value is kept apart, in store(). Both
// ends of lo and hi are allowed, so PICKBOX takes 0 and 50 but refuses 51. write() checks the
// range for number types and not for strings or points.
struct VarDef {
    const char* name;
    short type;         // RTSHORT, RTREAL, RTSTR or RT3DPOINT
    bool readOnly;      // for acedSetVar
    Source source;
    double lo, hi;      // range of a number
    const char* text;   // default of a string
    double number;      // default of a number
    double point[3];    // default of a point
};

constexpr double kBig = 1e300;

// The drawing's view starts 9 units high about (6, 4.5); an opened drawing is zoomed to its
// extents.
const VarDef kVars[] = {
    {"PICKBOX", RTSHORT, false, Source::Stored, 0, 50, nullptr, 3, {}},
    {"FILLETRAD", RTREAL, false, Source::Stored, 0, kBig, nullptr, 0.0, {}},
    {"TRIMMODE", RTSHORT, false, Source::Stored, 0, 1, nullptr, 1, {}},
    {"OSMODE", RTSHORT, false, Source::Stored, 0, 32767, nullptr, 0, {}},
    {"CMDECHO", RTSHORT, false, Source::Stored, 0, 1, nullptr, 1, {}},
    {"ERRNO", RTSHORT, false, Source::Stored, -32768, 32767, nullptr, 0, {}},
    {"FILEDIA", RTSHORT, false, Source::Stored, 0, 1, nullptr, 1, {}},
    {"EXPERT", RTSHORT, false, Source::Stored, 0, 5, nullptr, 0, {}},
    {"DWGPREFIX", RTSTR, true, Source::DwgPrefix, 0, 0, "", 0, {}},
    {"DWGNAME", RTSTR, true, Source::DwgName, 0, 0, "", 0, {}},
    {"CPROFILE", RTSTR, true, Source::Stored, 0, 0, "<<Unnamed Profile>>", 0, {}},
    {"CLAYER", RTSTR, false, Source::Clayer, 0, 0, "0", 0, {}},
    {"VIEWSIZE", RTREAL, true, Source::Stored, 0, kBig, nullptr, 9.0, {}},
    {"VIEWCTR", RT3DPOINT, true, Source::Stored, 0, 0, nullptr, 0, {6.0, 4.5, 0.0}},
    {"EXTMIN", RT3DPOINT, true, Source::ExtMin, 0, 0, nullptr, 0, {}},
    {"EXTMAX", RT3DPOINT, true, Source::ExtMax, 0, 0, nullptr, 0, {}},
    {"SYSCODEPAGE", RTSTR, true, Source::CodePage, 0, 0, "ANSI_1252", 0, {}},
};

// Room for a value of whichever type; the row's type says which member counts. Shorts are held as
// a double too, and are cast back when they are handed out.
struct Value {
    double number = 0;
    double point[3] = {0, 0, 0};
    std::string text;
};

// Holds the variables that have been read or set since the last reset, keyed by name. The map is
// shared by the whole process, whichever document is current. It is allocated once and not
// deleted, so it can still be used while other static objects are being destroyed.
std::map<std::string, Value>& store() {
    static auto* s = new std::map<std::string, Value>;
    return *s;
}

// Upper-cases the name before comparing, so rows in kVars must be spelled in capitals to be found.
// Returns null for a null or unknown name; the pointer otherwise stays valid for the life of the
// program.
const VarDef* findVar(const char* name) {
    if (name == nullptr) return nullptr;
    const std::string key = internal::upper(name);
    for (const VarDef& v : kVars)
        if (key == v.name) return &v;
    return nullptr;
}

// Copies the row's defaults into the store on first use, so the first read of PICKBOX makes an
// entry holding 3. Adding other entries does not move this one, but the reference dies when
// resetSystemVariables() clears the map.
Value& stored(const VarDef& def) {
    auto& s = store();
    auto it = s.find(def.name);
    if (it == s.end()) {
        Value v;
        v.number = def.number;
        for (int i = 0; i < 3; ++i) v.point[i] = def.point[i];
        // A std::string cannot be built from a null pointer, and the number and point rows have no
        // text.
        v.text = def.text ? def.text : "";
        it = s.emplace(def.name, v).first;
    }
    return it->second;
}

// Falls back to layer "0" both when there is no database and when the current layer's record
// cannot be reached.
std::string clayerName() {
    AcDbDatabase* db = internal::current()->database();
    if (db == nullptr) return "0";
    HostAccess access;
    auto* rec = AcDbLayerTableRecord::cast(peekObject(db->clayer()));
    return rec ? rec->name() : std::string("0");
}

// Looks the name up in the layer table and makes that layer current. An unknown layer is refused,
// not created.
bool setClayer(const std::string& name) {
    AcDbDatabase* db = internal::current()->database();
    if (db == nullptr || name.empty()) return false;
    AcDbObjectId id;
    {
        // The inner block ends this access before db->setClayer() is called below; only the id is
        // carried out of it.
        HostAccess access;
        auto* table = AcDbLayerTable::cast(peekObject(db->layerTableId()));
        if (table == nullptr || table->getAt(name.c_str(), id) != Acad::eOk) return false;
    }
    return db->setClayer(id) == Acad::eOk;
}

// The current value of a variable.
Value read(const VarDef& def) {
    Value v;
    switch (def.source) {
    case Source::Stored: return stored(def);
    case Source::DwgPrefix: {
        const std::string file = internal::hostFormPath(internal::current()->fileName());
        if (isDrivePath(file)) {   // the drive form: C:\A\B\ for C:\A\B\p.dxf
            v.text = file.substr(0, file.rfind('\\') == std::string::npos ? 2 : file.rfind('\\') + 1);
            if (v.text.back() != '\\') v.text += '\\';
            return v;
        }
        // A document without a file reports the working directory. For a named file, absolute()
        // comes first so that a bare file name still has a parent directory.
        std::filesystem::path dir = file.empty() ? std::filesystem::current_path()
                                                 : std::filesystem::absolute(file).parent_path();
        v.text = dir.string();
        // Callers can append a file name directly, because the result ends in a separator. The
        // empty test must come first, since back() on an empty string is undefined.
        if (v.text.empty() || v.text.back() != '/') v.text += '/';
        return v;
    }
    case Source::DwgName: v.text = internal::current()->docTitle(); return v;
    case Source::Clayer: v.text = clayerName(); return v;
    case Source::CodePage: v.text = "ANSI_" + std::to_string(internal::codePage()); return v;
    case Source::ExtMin:
    case Source::ExtMax: {
        double lo[3], hi[3];
        if (internal::drawingExtents(internal::current()->database(), lo, hi)) {
            for (int i = 0; i < 3; ++i) v.point[i] = def.source == Source::ExtMin ? lo[i] : hi[i];
        } else {
            // Without extents the corners are inside out, minimum 1e20 and maximum -1e20, so a
            // caller can recognise the case by min being greater than max.
            const double none = def.source == Source::ExtMin ? 1e20 : -1e20;
            for (double& c : v.point) c = none;
        }
        return v;
    }
    }
    return v;
}

// Turns the buffer into a double if its type suits the variable. A short variable also takes a
// long or a whole real: 2.0 becomes 2 while 2.5 is refused. A real variable takes only RTREAL. The
// range is left to write().
bool numberFrom(const resbuf* rb, short type, double& out) {
    if (type == RTSHORT) {
        if (rb->restype == RTSHORT) out = rb->resval.rint;
        else if (rb->restype == RTLONG) out = rb->resval.rlong;
        // A real holding a whole number (an application's 0.0) is that number.
        else if (rb->restype == RTREAL && std::isfinite(rb->resval.rreal) &&
                 std::trunc(rb->resval.rreal) == rb->resval.rreal)
            out = rb->resval.rreal + 0.0;   // -0.0 is 0
        else return false;
        return true;
    }
    if (rb->restype == RTREAL) out = rb->resval.rreal;
    else return false;
    // NaN has to be stopped here, because it compares false with both limits in write() and would
    // pass as in range.
    return std::isfinite(out);
}

// Checks and stores a value of the variable's own type.
bool write(const VarDef& def, const resbuf* rb) {
    // The readOnly flag is not looked at here; each caller decides that for itself before calling.
    if (rb == nullptr) return false;
    switch (def.type) {
    case RTSHORT:
    case RTREAL: {
        double x = 0;
        // The range is tested on the double, before any cast to short, so a long of 70000 for
        // OSMODE is refused instead of wrapping round.
        if (!numberFrom(rb, def.type, x) || x < def.lo || x > def.hi) return false;
        stored(def).number = x;
        return true;
    }
    case RTSTR: {
        if (rb->restype != RTSTR || rb->resval.rstring == nullptr) return false;
        // The current layer belongs to the database, so the name goes there and nothing is put in
        // the store.
        if (def.source == Source::Clayer) return setClayer(rb->resval.rstring);
        stored(def).text = rb->resval.rstring;
        return true;
    }
    case RT3DPOINT: {
        if (rb->restype != RTPOINT && rb->restype != RT3DPOINT) return false;
        Value& v = stored(def);
        v.point[0] = rb->resval.rpoint[0];
        v.point[1] = rb->resval.rpoint[1];
        // An RTPOINT is two-dimensional, so its third coordinate is not read and z becomes 0.
        v.point[2] = rb->restype == RT3DPOINT ? rb->resval.rpoint[2] : 0.0;
        return true;
    }
    default: return false;
    }
}
}  // namespace

namespace internal {
// Drops the entries without writing defaults; stored() puts each one back from kVars when it is
// next asked for.
void resetSystemVariables() { store().clear(); }

// The fallback is returned for an unknown name and also for a variable of another type, so asking
// for FILLETRAD here gives the fallback.
short sysVarShort(const char* name, short fallback) {
    const VarDef* def = findVar(name);
    return def && def->type == RTSHORT ? static_cast<short>(read(*def).number) : fallback;
}

double sysVarReal(const char* name, double fallback) {
    const VarDef* def = findVar(name);
    return def && def->type == RTREAL ? read(*def).number : fallback;
}

// Writes straight to the store without the range check or the read-only check, so the caller must
// pass a value within the row's limits. An unknown name or another type is ignored.
void setSysVarShort(const char* name, short value) {
    if (const VarDef* def = findVar(name); def && def->type == RTSHORT) stored(*def).number = value;
}

double viewSize() { return sysVarReal("VIEWSIZE", 9.0); }

// The result of findVar() is used without a null test, here and in setView(), so the VIEWSIZE and
// VIEWCTR rows must stay in kVars under these names.
void viewCenter(double center[3]) {
    const Value v = read(*findVar("VIEWCTR"));
    for (int i = 0; i < 3; ++i) center[i] = v.point[i];
}

void setView(double size, const double center[3]) {
    // A size that is zero, negative or not finite leaves the old height in place; the centre is
    // still updated.
    if (size > 0 && std::isfinite(size)) stored(*findVar("VIEWSIZE")).number = size;
    Value& c = stored(*findVar("VIEWCTR"));
    for (int i = 0; i < 3; ++i) c.point[i] = center[i];
}

// Scales the pick box to drawing units, taking the view height as 1000 units of box size. With the
// defaults this is 3 * 9 / 1000 = 0.027. A box of 0 falls back to the point tolerance, so the
// radius does not become zero.
double pickRadius() {
    const short box = sysVarShort("PICKBOX", 3);
    if (box <= 0) return AcGeContext::gTol.equalPoint();
    return box * viewSize() / 1000.0;
}
}  // namespace internal

std::string currentLayerName() { return clayerName(); }

std::vector<std::string> systemVariableNames() {
    std::vector<std::string> out;
    for (const VarDef& v : kVars) out.emplace_back(v.name);
    return out;
}

// Parses the text into a resbuf of the variable's own type and passes it to write(), so typed
// values meet the same range rules as those from acedSetVar(). On failure error holds a message;
// on success it is left as it was.
bool setSystemVariableFromText(const std::string& name, const std::string& text, std::string& error) {
    const VarDef* def = findVar(name.c_str());
    if (def == nullptr) {
        error = "unknown system variable " + name;
        return false;
    }
    // The machine's code page is read-only to applications; the command line sets it.
    if (def->source == Source::CodePage) {
        if (internal::setCodePage(text)) return true;
        error = "bad value for SYSCODEPAGE: \"" + text +
                "\" (ANSI_1252, ANSI_932, ANSI_936, ANSI_949 or ANSI_950)";
        return false;
    }
    // These two are closed to acedSetVar() but may be set from text.
    const bool view = std::strcmp(def->name, "VIEWSIZE") == 0 || std::strcmp(def->name, "VIEWCTR") == 0;
    if (def->readOnly && !view) {
        error = std::string(def->name) + " is read-only";
        return false;
    }
    resbuf rb{};
    rb.restype = def->type;
    switch (def->type) {
    case RTSHORT: {
        char* end = nullptr;
        // strtol reports overflow through errno and does not clear it on success, so an old error
        // would otherwise look like a new one.
        errno = 0;
        const long x = std::strtol(text.c_str(), &end, 10);
        // Text left over after the digits is an error, so "12x" is refused. The bounds keep the
        // cast to short from changing the value; the variable's own range is checked later, in
        // write().
        if (text.empty() || *end != '\0' || errno != 0 || x < -32768 || x > 32767) {
            error = std::string(def->name) + " needs an integer, not \"" + text + "\"";
            return false;
        }
        rb.resval.rint = static_cast<short>(x);
        break;
    }
    case RTREAL: {
        char* end = nullptr;
        rb.resval.rreal = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0') {
            error = std::string(def->name) + " needs a number, not \"" + text + "\"";
            return false;
        }
        break;
    }
    // The buffer only borrows the text. That is enough, because write() copies or uses it before
    // this function returns.
    case RTSTR: rb.resval.rstring = const_cast<char*>(text.c_str()); break;
    case RT3DPOINT: {
        double p[3] = {0, 0, 0};
        int n = 0;
        const char* s = text.c_str();
        char* end = nullptr;
        // n counts the coordinates read. For "1,2" the comma leads to a second pass, the end of
        // the text stops it with n = 2, and z stays 0. For "1,2,3,4" the loop ends at three with
        // "4" left over, which the test below refuses.
        for (; n < 3; ++n) {
            p[n] = std::strtod(s, &end);
            if (end == s) break;
            s = end;
            if (*s != ',') { ++n; break; }
            ++s;
        }
        if (n < 2 || *s != '\0') {
            error = std::string(def->name) + " needs a point x,y[,z], not \"" + text + "\"";
            return false;
        }
        for (int i = 0; i < 3; ++i) rb.resval.rpoint[i] = p[i];
        break;
    }
    default: break;
    }
    if (!write(*def, &rb)) {
        error = "bad value for " + std::string(def->name) + ": \"" + text + "\"";
        return false;
    }
    return true;
}
}  // namespace cadhost

// Fills in the type and the matching member of the caller's buffer. Nothing is written to it when
// the name is unknown.
int acedGetVar(const char* name, resbuf* result) {
    const cadhost::VarDef* def = cadhost::findVar(name);
    if (def == nullptr || result == nullptr) return RTERROR;
    const cadhost::Value v = cadhost::read(*def);
    result->restype = def->type;
    switch (def->type) {
    case RTSHORT: result->resval.rint = static_cast<short>(v.number); break;
    case RTREAL: result->resval.rreal = v.number; break;
    // acutNewString() allocates the copy, so the caller has to release it.
    case RTSTR: acutNewString(v.text.c_str(), result->resval.rstring); break;
    case RT3DPOINT:
        for (int i = 0; i < 3; ++i) result->resval.rpoint[i] = v.point[i];
        break;
    default: break;
    }
    return RTNORM;
}

// Read-only variables are turned away here, since write() does not check for them. Any refusal,
// whether of type, range or an unknown layer, comes back as RTERROR.
int acedSetVar(const char* name, const resbuf* value) {
    const cadhost::VarDef* def = cadhost::findVar(name);
    if (def == nullptr || def->readOnly) return RTERROR;
    return cadhost::write(*def, value) ? RTNORM : RTERROR;
}
