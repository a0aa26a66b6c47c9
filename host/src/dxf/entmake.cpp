// Entities made, changed, erased and redrawn from their DXF groups: the host side of AutoLISP's
// entmake, entmod, entdel and entupd. A list is checked whole before anything changes, so a
// refused list leaves the drawing as it was.
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "database/curvegeom.h"
#include "dxf/bridge.h"
#include "host/database.h"
#include "host/dxf.h"
#include "host/runtime.h"

namespace {

using namespace cadhost::dxf;

// Thrown inside this file for a list that is refused; the interface turns it into RTREJ.
struct Refused {};
// Being marked noreturn, it lets callers use a pointer or value right after the test that guards
// it. Call it only below refusable, and close what is open first, because the throw skips any
// close that follows.
[[noreturn]] void refuse() { throw Refused{}; }

std::string upper(std::string_view s) {
    std::string u(s);
    // toupper is undefined for negative values, which a plain char can have for bytes above 127,
    // hence the cast to unsigned char first.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// The entity type can arrive as RTDXF0 or as plain 0, and both are treated as group 0. Compare
// codes through this function instead of reading restype directly.
int codeOf(const resbuf* rb) { return rb->restype == RTDXF0 ? 0 : rb->restype; }

std::string text(const resbuf* rb) {
    if (rb->resval.rstring == nullptr) refuse();
    return rb->resval.rstring;
}

// NaN and infinity are refused here, so no number read through real, point or their variants can
// carry them into the drawing.
double real(const resbuf* rb) {
    if (!std::isfinite(rb->resval.rreal)) refuse();
    return rb->resval.rreal;
}

Vec3 point(const resbuf* rb) {
    const Vec3 p{rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]};
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) refuse();
    return p;
}

Vec3 normal(const resbuf* rb) {
    const Vec3 n = point(rb);
    // A zero vector gives no direction. Any other length is accepted and passed on as it is,
    // without normalizing.
    if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0) refuse();
    return n;
}

double positive(const resbuf* rb) {
    const double v = real(rb);
    if (!(v > 0.0)) refuse();
    return v;
}

// The list's groups in order, up to its extended data: a -3 item and the applications' 1001
// items with their data after it, as acdbEntGetX hands them out.
struct Groups {
    // These point into the caller's list and own nothing, so a Groups must not outlive that list.
    std::vector<const resbuf*> items;
    // The first item after the -3. It is null when the -3 is the last item, even though hasXData
    // is then true, so both are tested before use.
    const resbuf* xdata = nullptr;
    bool hasXData = false;

    // When a code is repeated the last one wins, which agrees with the apply functions, where a
    // later group overwrites an earlier one.
    const resbuf* last(int code) const {
        const resbuf* found = nullptr;
        for (const resbuf* rb : items)
            if (codeOf(rb) == code) found = rb;
        return found;
    }
    bool has(int code) const { return last(code) != nullptr; }
};

Groups split(const resbuf* list) {
    Groups g;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        // Everything after the -3 belongs to the extended data and stays out of items, so its
        // codes cannot be taken for properties or geometry.
        if (rb->restype == -3) {
            g.hasXData = true;
            g.xdata = rb->rbnext;
            break;
        }
        g.items.push_back(rb);
    }
    return g;
}

bool validName(const std::string& name) {
    // The record checks names as the tables do; a probe outside any database changes nothing.
    AcDbLayerTableRecord probe;
    return probe.setName(name.c_str()) == Acad::eOk;
}

template <class Table>
bool tableHas(AcDbObjectId tableId, const std::string& name) {
    // The access covers the peeked table for the whole lookup. A table that cannot be found counts
    // as not having the name.
    cadhost::HostAccess access;
    auto* table = Table::cast(cadhost::peekObject(tableId));
    return table != nullptr && table->has(name.c_str());
}

// Extended data is checked on an object outside the database (any structural fault refuses it)
// and its applications against the drawing's registered ones, as the real host does.
void checkXData(const Groups& g, AcDbDatabase* db) {
    // A list without extended data, or with a bare -3, has nothing to check. The callers skip
    // setXData under the same condition.
    if (!g.hasXData || g.xdata == nullptr) return;
    AcDbPoint probe;
    if (probe.setXData(g.xdata) != Acad::eOk) refuse();
    for (const resbuf* rb = g.xdata; rb != nullptr; rb = rb->rbnext)
        if (rb->restype == 1001 && !tableHas<AcDbRegAppTable>(db->regAppTableId(), text(rb))) refuse();
}

// ---------------------------------------------------------------------------------------------
// Properties every entity has.

struct Properties {
    // An unset value means the list did not mention the property, so entmod leaves the entity's
    // own value alone and entmake the new object's default.
    std::optional<std::string> layer, linetype;
    std::optional<int> color;
    std::optional<double> linetypeScale;
};

// Only reads and checks. Nothing is written until applyProperties, so a bad group late in the list
// can still refuse all of it.
Properties properties(const Groups& g, AcDbDatabase* db) {
    Properties p;
    for (const resbuf* rb : g.items) {
        switch (codeOf(rb)) {
        case 8:
            p.layer = text(rb);
            // Only the spelling is checked, because ensureLayer creates a missing layer later. A
            // linetype, by contrast, must already exist.
            if (!validName(*p.layer)) refuse();
            break;
        case 6:
            p.linetype = text(rb);
            if (!tableHas<AcDbLinetypeTable>(db->linetypeTableId(), *p.linetype)) refuse();
            break;
        case 62:
            // From 0, by block, to 256, by layer. Negative values are meaningful for layers only,
            // and makeLayer handles those.
            if (rb->resval.rint < 0 || rb->resval.rint > 256) refuse();
            p.color = rb->resval.rint;
            break;
        case 48: p.linetypeScale = positive(rb); break;
        default: break;
        }
    }
    return p;
}

// A layer an entity names is made when the drawing does not have it yet.
void ensureLayer(AcDbDatabase* db, const std::string& name) {
    // Creating the layer changes the drawing, so callers come here only after the whole list has
    // been checked.
    if (tableHas<AcDbLayerTable>(db->layerTableId(), name)) return;
    AcDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, AcDb::kForWrite) != Acad::eOk) refuse();
    auto* rec = new AcDbLayerTableRecord;
    if (rec->setName(name.c_str()) != Acad::eOk || table->add(rec) != Acad::eOk) {
        // The record belongs to this function until add succeeds, so a failure must delete it. The
        // table is closed before refuse() throws, or it would stay open for write.
        delete rec;
        table->close();
        refuse();
    }
    // The table owns the record from here on, so it is closed and not deleted.
    rec->close();
    table->close();
}

void applyProperties(AcDbEntity* e, const Properties& p) {
    // The layer must exist by now, which is why ensureLayer comes before this in both callers.
    if (p.layer) e->setLayer(p.layer->c_str());
    if (p.color) e->setColorIndex(static_cast<Adesk::UInt16>(*p.color));
    if (p.linetype) e->setLinetype(p.linetype->c_str());
    if (p.linetypeScale) e->setLinetypeScale(*p.linetypeScale);
}

// ---------------------------------------------------------------------------------------------
// Geometry: the groups of each type the host makes, applied over a record (a new one for
// entmake, the entity's own for entmod).

void apply(Line& e, const Groups& g) {
    // Codes that are not listed are ignored, so a complete entget list can be handed back with one
    // group changed. Groups left out keep the record's value.
    for (const resbuf* rb : g.items) {
        switch (codeOf(rb)) {
        case 10: e.start = point(rb); break;
        case 11: e.end = point(rb); break;
        case 39: e.thickness = real(rb); break;
        case 210: e.normal = normal(rb); break;
        default: break;
        }
    }
}

void apply(Circle& e, const Groups& g) {
    for (const resbuf* rb : g.items) {
        switch (codeOf(rb)) {
        case 10: e.center = point(rb); break;
        case 40: e.radius = positive(rb); break;
        case 39: e.thickness = real(rb); break;
        case 210: e.normal = normal(rb); break;
        default: break;
        }
    }
}

void apply(Arc& e, const Groups& g) {
    for (const resbuf* rb : g.items) {
        switch (codeOf(rb)) {
        case 10: e.center = point(rb); break;
        case 40: e.radius = positive(rb); break;
        // Angles are taken as they come and later passed to setStartAngle and setEndAngle, which
        // work in radians.
        case 50: e.startAngle = real(rb); break;
        case 51: e.endAngle = real(rb); break;
        case 39: e.thickness = real(rb); break;
        case 210: e.normal = normal(rb); break;
        default: break;
        }
    }
}

void apply(PointEnt& e, const Groups& g) {
    for (const resbuf* rb : g.items) {
        switch (codeOf(rb)) {
        case 10: e.position = point(rb); break;
        case 39: e.thickness = real(rb); break;
        case 210: e.normal = normal(rb); break;
        default: break;
        }
    }
}

void apply(Text& e, const Groups& g) {
    // Kept aside until the loop ends, because 72 and 73 decide whether it is needed and may come
    // after the 11.
    std::optional<Vec3> align;
    for (const resbuf* rb : g.items) {
        switch (codeOf(rb)) {
        case 10: e.position = point(rb); break;
        case 11: align = point(rb); break;
        case 40: e.height = positive(rb); break;
        case 1: e.value = text(rb); break;
        case 50: e.rotation = real(rb); break;
        case 41: e.widthFactor = positive(rb); break;
        case 51: e.oblique = real(rb); break;
        case 7:
            e.style = text(rb);
            // Checks only that the name is well formed, not that the drawing has such a style.
            if (!validName(e.style)) refuse();
            break;
        case 72:
            if (rb->resval.rint < 0 || rb->resval.rint > 5) refuse();
            e.hAlign = rb->resval.rint;
            break;
        case 73:
            if (rb->resval.rint < 0 || rb->resval.rint > 3) refuse();
            e.vAlign = rb->resval.rint;
            break;
        case 210: e.normal = normal(rb); break;
        default: break;
        }
    }
    // Aligned text hangs on its alignment point; without one it stays where it is.
    e.hasAlignPoint = e.hAlign != 0 || e.vAlign != 0;
    if (align) e.alignPoint = *align;
    else if (e.hasAlignPoint && !g.has(11)) e.alignPoint = e.position;
}

// Vertices come as a 10 group each, followed by that vertex's 40, 41 and 42; when the list has
// any, they replace the polyline's. 90 must count them.
void apply(LwPolyline& p, const Groups& g) {
    struct Given {
        LwVertex v;
        // Set once the vertex has a 40 or 41 of its own, so the constant width does not overwrite
        // it.
        bool widths = false;
    };
    std::vector<Given> vertices;
    // The 43 and the 90 may stand anywhere among the groups, so they are collected here and used
    // only when all vertices are known.
    std::optional<double> constant;
    std::optional<std::int32_t> count;
    for (const resbuf* rb : g.items) {
        const int code = codeOf(rb);
        switch (code) {
        case 10: {
            const Vec3 at = point(rb);
            // Only x and y are kept, as the height of the whole polyline comes from 38.
            vertices.push_back({LwVertex{at.x, at.y, 0, 0, 0}, false});
            break;
        }
        case 40:
        case 41: {
            const double w = real(rb);
            if (w < 0.0) refuse();
            // A width before the first 10 belongs to no vertex and is dropped, but a negative one
            // has already been refused.
            if (vertices.empty()) break;
            (code == 40 ? vertices.back().v.startWidth : vertices.back().v.endWidth) = w;
            vertices.back().widths = true;
            break;
        }
        case 42:
            if (!vertices.empty()) vertices.back().v.bulge = real(rb);
            break;
        case 43:
            constant = real(rb);
            if (*constant < 0.0) refuse();
            break;
        case 38: p.elevation = real(rb); break;
        case 39: p.thickness = real(rb); break;
        case 70:
            // A 70 sets both flags at once, so a value of 1 closes the polyline and also turns
            // plinegen off.
            p.closed = (rb->resval.rint & 1) != 0;
            p.plinegen = (rb->resval.rint & 128) != 0;
            break;
        case 90: count = rb->resval.rlong; break;
        case 210: p.normal = normal(rb); break;
        default: break;
        }
    }
    if (!vertices.empty()) {
        p.vertices.clear();
        for (Given& given : vertices) {
            // With 43 as 2, a vertex without widths becomes 2/2, while one given only a 40 of 1
            // stays 1/0. A list from entget carries 40 and 41 for each vertex, so those values
            // outrank its 43.
            if (!given.widths && constant) given.v.startWidth = given.v.endWidth = *constant;
            p.vertices.push_back(given.v);
        }
    } else if (constant) {
        // With no vertices in the list, a 43 sets the width of all those the polyline already has.
        for (LwVertex& v : p.vertices) v.startWidth = v.endWidth = *constant;
    }
    // Compared with the final vertices, so a list with a 90 but no 10 groups must give the number
    // already there. Refusing this late is harmless, since p is a record and not the entity
    // itself.
    if (count && *count != static_cast<std::int32_t>(p.vertices.size())) refuse();
    if (p.vertices.empty()) refuse();
}

// The types whose geometry lists change; others take only the properties.
bool applyGeometry(Geometry& geo, const Groups& g) {
    // The result tells modifyEntity whether to write geometry back. A type added to this list
    // needs an apply overload and a branch in writeGeometry, which silently passes over types it
    // does not know.
    return std::visit([&](auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, Line> || std::is_same_v<T, Circle> || std::is_same_v<T, Arc> ||
                      std::is_same_v<T, PointEnt> || std::is_same_v<T, LwPolyline> || std::is_same_v<T, Text>) {
            apply(e, g);
            return true;
        } else {
            return false;
        }
    }, geo);
}

// Case does not matter, and a marker without a string is skipped instead of refusing the list.
bool hasMarker(const Groups& g, const char* subclass) {
    for (const resbuf* rb : g.items)
        if (codeOf(rb) == 100 && rb->resval.rstring != nullptr && upper(rb->resval.rstring) == upper(subclass))
            return true;
    return false;
}

// The entities entmake makes, with the groups a new one cannot do without.
struct Kind {
    const char* type;
    // Gives an empty record for apply to fill in.
    Geometry (*record)();
    // Gives a new object that is in no database yet. The caller owns it until a block takes it
    // over.
    AcDbEntity* (*entity)();
    // Only presence is tested through these codes. Their values are checked when apply reads them.
    std::vector<int> required;
    const char* marker;  // a subclass marker the list must carry, or null
};

const std::vector<Kind>& kinds() {
    // Built on first use and never changed, so the pointers kindOf returns stay valid.
    static const std::vector<Kind> k = {
        {"LINE", [] { return Geometry(Line{}); }, []() -> AcDbEntity* { return new AcDbLine; }, {10, 11}, nullptr},
        {"CIRCLE", [] { return Geometry(Circle{}); }, []() -> AcDbEntity* { return new AcDbCircle; }, {10, 40},
         nullptr},
        {"ARC", [] { return Geometry(Arc{}); }, []() -> AcDbEntity* { return new AcDbArc; }, {10, 40, 50, 51}, nullptr},
        {"POINT", [] { return Geometry(PointEnt{}); }, []() -> AcDbEntity* { return new AcDbPoint; }, {10}, nullptr},
        // As in the real host, a lightweight polyline needs its subclass markers.
        {"LWPOLYLINE", [] { return Geometry(LwPolyline{}); }, []() -> AcDbEntity* { return new AcDbPolyline; },
         {90}, "AcDbPolyline"},
        {"TEXT", [] { return Geometry(Text{}); }, []() -> AcDbEntity* { return new AcDbText; }, {10, 40, 1}, nullptr},
    };
    return k;
}

// The comparison is exact, so the type must already be in upper case, as makeEntity passes it.
const Kind* kindOf(const std::string& type) {
    for (const Kind& k : kinds())
        if (type == k.type) return &k;
    return nullptr;
}

bool complete(const Kind& kind, const Groups& g) {
    for (int code : kind.required)
        if (!g.has(code)) return false;
    // A kind with a marker needs AcDbEntity in the list as well as its own. For a lightweight
    // polyline the 90 is the only required code, and apply refuses a list that brings no vertex.
    return kind.marker == nullptr || (hasMarker(g, "AcDbEntity") && hasMarker(g, kind.marker));
}

AcGePoint3d P(const Vec3& v) { return AcGePoint3d(v.x, v.y, v.z); }
AcGeVector3d V(const Vec3& v) { return AcGeVector3d(v.x, v.y, v.z); }
// A circle's or an arc's group 10 is in its own system, as entget gives it.
AcGePoint3d centreOf(const Vec3& centre, const Vec3& normal) {
    // With the normal along positive z both systems coincide, so the point is passed through
    // without any rounding.
    if (normal.x == 0 && normal.y == 0 && normal.z > 0) return P(centre);
    // By the DXF arbitrary axis rule, a centre of (5,2,0) with normal (0,0,-1) lies at (-5,2,0) in
    // world coordinates.
    return cadhost::Ocs(V(normal)).toWcs(P(centre));
}

// Sets the record's geometry on an entity of its class (new, or open for write).
void writeGeometry(AcDbEntity* ent, const Geometry& geo) {
    // The entity must be of the class that matches the record, because the result of each cast is
    // used without a test.
    std::visit([&](const auto& g) {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, Line>) {
            auto* o = AcDbLine::cast(ent);
            o->setStartPoint(P(g.start));
            o->setEndPoint(P(g.end));
            o->setNormal(V(g.normal));
            o->setThickness(g.thickness);
        } else if constexpr (std::is_same_v<T, Circle>) {
            auto* o = AcDbCircle::cast(ent);
            o->setCenter(centreOf(g.center, g.normal));
            o->setRadius(g.radius);
            o->setNormal(V(g.normal));
            o->setThickness(g.thickness);
        } else if constexpr (std::is_same_v<T, Arc>) {
            auto* o = AcDbArc::cast(ent);
            o->setCenter(centreOf(g.center, g.normal));
            o->setRadius(g.radius);
            o->setStartAngle(g.startAngle);
            o->setEndAngle(g.endAngle);
            o->setNormal(V(g.normal));
            o->setThickness(g.thickness);
        } else if constexpr (std::is_same_v<T, PointEnt>) {
            auto* o = AcDbPoint::cast(ent);
            o->setPosition(P(g.position));
            o->setNormal(V(g.normal));
            o->setThickness(g.thickness);
        } else if constexpr (std::is_same_v<T, LwPolyline>) {
            auto* o = AcDbPolyline::cast(ent);
            // Drops the old vertices first. Without it entmod would insert the new ones in front
            // of those already there.
            o->reset(false, 0);
            unsigned i = 0;
            for (const LwVertex& v : g.vertices)
                o->addVertexAt(i++, AcGePoint2d(v.x, v.y), v.bulge, v.startWidth, v.endWidth);
            o->setClosed(g.closed);
            o->setPlinegen(g.plinegen);
            o->setElevation(g.elevation);
            o->setThickness(g.thickness);
            o->setNormal(V(g.normal));
        } else if constexpr (std::is_same_v<T, Text>) {
            auto* o = AcDbText::cast(ent);
            o->setPosition(P(g.position));
            if (g.hasAlignPoint) o->setAlignmentPoint(P(g.alignPoint));
            o->setHeight(g.height);
            o->setTextString(g.value.c_str());
            o->setRotation(g.rotation);
            o->setWidthFactor(g.widthFactor);
            o->setOblique(g.oblique);
            o->setStyleName(g.style);
            // The range checks in apply keep the modes taken from a list within 0 to 5 and 0 to 3,
            // which these casts rely on.
            o->setHorizontalMode(static_cast<AcDb::TextHorzMode>(g.hAlign));
            o->setVerticalMode(static_cast<AcDb::TextVertMode>(g.vAlign));
            o->setNormal(V(g.normal));
        }
    }, geo);
}

const char* typeName(const Geometry& geo) {
    // Must follow the order of the types in Geometry, because it is indexed by the variant's
    // position. modifyEntity compares these names with an upper-case type, so they must be in
    // upper case too.
    static const char* names[] = {"LINE", "CIRCLE", "ARC", "POINT", "LWPOLYLINE", "POLYLINE",
                                  "ELLIPSE", "SPLINE", "TEXT", "MTEXT", "INSERT"};
    return names[geo.index()];
}

// ---------------------------------------------------------------------------------------------

// ((0 . "LAYER") (2 . NAME) (70 . FLAGS) [(62 . COLOUR)] [(6 . LINETYPE)] [(290 . PLOT)]): a new
// layer; 70 has 1 frozen and 4 locked, a negative colour is a layer that is off.
void makeLayer(const Groups& g, AcDbDatabase* db) {
    const resbuf* nameItem = g.last(2);
    const resbuf* flagsItem = g.last(70);
    if (nameItem == nullptr || flagsItem == nullptr) refuse();
    const std::string name = text(nameItem);
    // An existing layer is refused, so entmake can add a layer but not alter one.
    if (!validName(name) || tableHas<AcDbLayerTable>(db->layerTableId(), name)) refuse();
    int color = 7;
    if (const resbuf* c = g.last(62)) {
        // The sign carries the on or off state and the size the colour, so -3 is colour 3 on a
        // layer that is off. Zero and by layer, 256, make no sense for a layer and are refused.
        color = c->resval.rint;
        if (color == 0 || color < -255 || color > 255) refuse();
    }
    // Resolved before the layer table is opened for write, so an unknown linetype refuses the list
    // with nothing to undo. It stays null when there is no 6.
    AcDbObjectId linetype;
    if (const resbuf* lt = g.last(6)) {
        cadhost::HostAccess access;
        auto* table = AcDbLinetypeTable::cast(cadhost::peekObject(db->linetypeTableId()));
        if (table == nullptr || table->getAt(text(lt).c_str(), linetype) != Acad::eOk) refuse();
    }
    checkXData(g, db);
    AcDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, AcDb::kForWrite) != Acad::eOk) refuse();
    auto* rec = new AcDbLayerTableRecord;
    if (rec->setName(name.c_str()) != Acad::eOk || table->add(rec) != Acad::eOk) {
        // Until add succeeds the record is still ours to delete, and the table must be closed
        // before the throw.
        delete rec;
        table->close();
        refuse();
    }
    // The record stays open for write after the table is closed, and the setters below depend on
    // that until rec->close().
    table->close();
    AcCmColor aci;
    aci.setColorIndex(static_cast<Adesk::UInt16>(std::abs(color)));
    rec->setColor(aci);
    rec->setIsOff(color < 0);
    // The bits are independent, so a 70 of 5 makes the layer both frozen and locked.
    rec->setIsFrozen((flagsItem->resval.rint & 1) != 0);
    rec->setIsLocked((flagsItem->resval.rint & 4) != 0);
    if (const resbuf* plot = g.last(290)) rec->setIsPlottable(plot->resval.rint != 0);
    if (!linetype.isNull()) rec->setLinetypeObjectId(linetype);
    if (g.hasXData && g.xdata != nullptr) rec->setXData(g.xdata);
    rec->close();
}

void makeEntity(const resbuf* list) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (db == nullptr || list == nullptr) refuse();
    // The type comes first, or second after the name, which is not used.
    const resbuf* typeItem = codeOf(list) == -1 ? list->rbnext : list;
    if (typeItem == nullptr || codeOf(typeItem) != 0) refuse();
    const std::string type = upper(text(typeItem));
    const Groups g = split(list);
    if (type == "LAYER") {
        makeLayer(g, db);
        return;
    }
    const Kind* kind = kindOf(type);
    if (kind == nullptr || !complete(*kind, g)) refuse();
    // The list is applied to a plain record, so a refusal here has no entity to clean up. The
    // result of applyGeometry is not needed, as each type in kinds() has an apply.
    Geometry geo = kind->record();
    applyGeometry(geo, g);
    const Properties p = properties(g, db);
    checkXData(g, db);
    // The first step that changes the drawing. It must stay below apply, properties and
    // checkXData, which can all still refuse the list.
    if (p.layer) ensureLayer(db, *p.layer);

    AcDbEntity* ent = kind->entity();
    writeGeometry(ent, geo);
    applyProperties(ent, p);
    if (g.hasXData && g.xdata != nullptr) ent->setXData(g.xdata);
    AcDbBlockTableRecord* model = nullptr;
    if (acdbOpenObject(model, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) {
        // The block has not taken the entity, so it must be deleted here or it would leak.
        delete ent;
        refuse();
    }
    if (model->appendAcDbEntity(ent) != Acad::eOk) {
        delete ent;
        // The block is open for write by now and has to be closed before the throw, in addition to
        // deleting the entity.
        model->close();
        refuse();
    }
    // After the append the database owns the entity, so it is closed and never deleted.
    ent->close();
    model->close();
}

// An entity of a layout (model or paper space), not a vertex or an entity inside a block.
bool isLayoutEntity(AcDbObjectId id) {
    cadhost::HostAccess access;
    auto* ent = AcDbEntity::cast(cadhost::peekObject(id));
    AcDbDatabase* db = id.database();
    // Anything that is not an entity fails the first test. The owner is compared with the spaces
    // of the object's own database, which need not be the working one.
    return ent != nullptr && db != nullptr &&
           (ent->ownerId() == db->modelSpaceId() || ent->ownerId() == db->paperSpaceId());
}

// Entities on a locked layer are not changed or erased, as editing commands leave them alone.
bool onLockedLayer(AcDbObjectId id) {
    cadhost::HostAccess access;
    auto* ent = AcDbEntity::cast(cadhost::peekObject(id));
    auto* layer = ent ? AcDbLayerTableRecord::cast(cadhost::peekObject(ent->layerId())) : nullptr;
    // If the entity or its layer cannot be found the answer is false, so this does not stand in
    // for a test that the entity exists.
    return layer != nullptr && layer->isLocked();
}

void modifyEntity(const resbuf* list) {
    const Groups g = split(list);
    const resbuf* nameItem = g.last(-1);
    AcDbObjectId id;
    // The order matters: the name must resolve to a live object before the tests on its owner and
    // layer look at it.
    if (nameItem == nullptr || acdbGetObjectId(id, nameItem->resval.rlname) != Acad::eOk || id.isNull() ||
        id.isErased() || !isLayoutEntity(id) || onLockedLayer(id))
        refuse();
    // Starts as a copy of the entity's present data, and the list is laid over it. That is how a
    // list with a single 40 changes a circle's radius and keeps its centre.
    Entity rec;
    {
        // The braces end the peek access before the entity is opened for write below.
        cadhost::HostAccess access;
        if (!entityRecord(AcDbEntity::cast(cadhost::peekObject(id)), rec)) refuse();
    }
    // entmod does not turn an entity into another type.
    if (const resbuf* typeItem = g.last(0))
        if (upper(text(typeItem)) != typeName(rec.geometry)) refuse();
    AcDbDatabase* db = id.database();
    // Changes only the copy. False means the type's geometry is not editable here, and then just
    // properties and extended data are written.
    const bool geometry = applyGeometry(rec.geometry, g);
    const Properties p = properties(g, db);
    checkXData(g, db);
    // Comes after all checks of the list, since a new layer would remain if a later check refused
    // it.
    if (p.layer) ensureLayer(db, *p.layer);

    AcDbEntity* ent = nullptr;
    if (acdbOpenObject(ent, id, AcDb::kForWrite) != Acad::eOk) refuse();
    // A list without a -3 leaves the entity's extended data as it was.
    if (g.hasXData && g.xdata != nullptr) ent->setXData(g.xdata);
    applyProperties(ent, p);
    if (geometry) writeGeometry(ent, rec.geometry);
    ent->close();
}

template <class Fn>
int refusable(Fn fn) {
    // Only Refused becomes RTREJ. Any other exception passes through to the caller.
    try {
        fn();
        return RTNORM;
    } catch (const Refused&) {
        return RTREJ;
    }
}

}  // namespace

int acdbEntMake(const resbuf* ent) {
    return refusable([&] { makeEntity(ent); });
}

int acdbEntMod(const resbuf* ent) {
    return refusable([&] { modifyEntity(ent); });
}

int acdbEntDel(const ads_name ent) {
    AcDbObjectId id;
    // Erasure is not a reason to stop here, because a second call on the same name brings the
    // entity back.
    if (ent == nullptr || acdbGetObjectId(id, ent) != Acad::eOk || id.isNull() || !isLayoutEntity(id) ||
        onLockedLayer(id))
        return RTERROR;
    AcDbEntity* e = nullptr;
    // The last argument allows an erased object to be opened, which the restoring call needs.
    if (acdbOpenObject(e, id, AcDb::kForWrite, true) != Acad::eOk) return RTERROR;
    // Toggles the state: a live entity gets erase(true), an erased one erase(false).
    const Acad::ErrorStatus es = e->erase(!e->isErased());
    e->close();
    return es == Acad::eOk ? RTNORM : RTERROR;
}

int acdbEntUpd(const ads_name ent) {
    AcDbObjectId id;
    // Unlike acdbEntDel this refuses an erased entity, but accepts one inside a block or on a
    // locked layer, since redrawing changes no data.
    if (ent == nullptr || acdbGetObjectId(id, ent) != Acad::eOk || id.isNull() || id.isErased()) return RTERROR;
    AcDbEntity* e = nullptr;
    // Read access is enough for drawing.
    if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) return RTERROR;
    e->draw();
    e->close();
    return RTNORM;
}
