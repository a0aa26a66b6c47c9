/*
 * Carries a drawing between DXF records and a database, in both directions. buildDatabase runs a
 * Builder, which creates the symbol table records first, then the entities that refer to them,
 * then the groups, and empties the entity lists as it goes. readDatabase turns the database back
 * into records, but hands out model space as a callback that walks the database again, so the
 * database must outlive the Drawing and stay unchanged until that walk is over. checkDrawing needs
 * the full entity lists and therefore has to run before buildDatabase. Whatever has no record type
 * of its own travels through both directions as a KeptEntity.
 */
#include "dxf/bridge.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "database/curvegeom.h"
#include "database/dbimpl.h"
#include "database/kept_entity.h"
#include "dxf/tags.h"
#include "host/runtime.h"
#include "plot/layout_dxf.h"

namespace cadhost::dxf {

namespace {

std::string upper(std::string_view s) {
    std::string u(s);
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which plain chars above 127 may have.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Ends the work on the drawing by exception; nothing after a call to it runs.
[[noreturn]] void fail(int line, std::string message) { throw ParseFailure{line, std::move(message)}; }

AcGePoint3d P(const Vec3& v) { return AcGePoint3d(v.x, v.y, v.z); }
AcGeVector3d V(const Vec3& v) { return AcGeVector3d(v.x, v.y, v.z); }
Vec3 R(const AcGePoint3d& p) { return {p.x, p.y, p.z}; }
Vec3 R(const AcGeVector3d& p) { return {p.x, p.y, p.z}; }

// A circle's or an arc's centre is written in its own system (the arbitrary-axis rule), the
// entity keeps it in the world: an arc with extrusion (0,0,-1) at (10,5) lies at world (-10,5).
bool plusZ(const Vec3& n) { return n.x == 0 && n.y == 0 && n.z > 0; }
AcGePoint3d worldOfOwn(const Vec3& p, const Vec3& normal) {
    return plusZ(normal) ? P(p) : cadhost::Ocs(V(normal)).toWcs(P(p));
}
// The inverse of worldOfOwn, used when records are written; both must take the same shortcut for a
// drawing to come back with the same centre.
Vec3 ownOfWorld(const AcGePoint3d& p, const AcGeVector3d& normal) {
    return plusZ(R(normal)) ? R(p) : R(cadhost::Ocs(normal).toOcs(p));
}

bool isModelSpace(const std::string& name) { return upper(name) == "*MODEL_SPACE"; }

// Closes an object left open by an add, the way the database expects.
void closeIt(AcDbObject* obj) {
    if (obj != nullptr) obj->close();
}

// Extended data records as a result-buffer list in `room` (null when empty). The buffers are
// the builder's own and point into the records' strings: setXData reads them and copies what
// it keeps, so nothing is allocated for the list.
const resbuf* xdataList(const std::vector<XApp>& apps, std::vector<resbuf>& room) {
    // Clearing keeps the capacity, so one room serves entity after entity. The list is valid until
    // the next call and only as long as the strings in `apps` live.
    room.clear();
    // The returned reference holds until the next add, since growing the vector may move the
    // buffers. Each caller fills its buffer before adding another.
    auto add = [&](int code) -> resbuf& {
        resbuf& rb = room.emplace_back();
        rb.rbnext = nullptr;
        rb.restype = static_cast<short>(code);
        return rb;
    };
    for (const XApp& a : apps) {
        // An application without items is left out, because setXData reads a name without items as
        // an order to remove that group.
        if (a.items.empty()) continue;
        add(1001).resval.rstring = const_cast<char*>(a.name.c_str());
        for (const XItem& x : a.items) {
            resbuf& rb = add(x.code);
            if (x.code >= 1010 && x.code <= 1013) {
                rb.resval.rpoint[0] = x.point.x;
                rb.resval.rpoint[1] = x.point.y;
                rb.resval.rpoint[2] = x.point.z;
            } else if (x.code >= 1040 && x.code <= 1042) {
                rb.resval.rreal = x.real;
            } else if (x.code == 1070) {
                rb.resval.rint = static_cast<short>(x.integer);
            } else if (x.code == 1071) {
                rb.resval.rlong = x.integer;
            } else if (x.code == 1004) {
                rb.resval.rbinary.clen = static_cast<short>(x.text.size());
                rb.resval.rbinary.buf = const_cast<char*>(x.text.data());
            } else {
                rb.resval.rstring = const_cast<char*>(x.text.c_str());
            }
        }
    }
    // Linked once the room no longer moves.
    for (std::size_t i = 0; i + 1 < room.size(); ++i) room[i].rbnext = &room[i + 1];
    return room.empty() ? nullptr : room.data();
}

// ---------------------------------------------------------------------------------------------
// Records into the database

class Builder {
public:
    // Both arguments are held by reference; the drawing is changed and must live as long as the
    // builder.
    Builder(Drawing& d, AcDbDatabase& db) : mIn(d), mDb(db) {}
    void run();

private:
    void linetypes();
    void layers();
    void appids();
    void blockRecords();
    AcDbEntity* makeEntity(const Entity& e);
    // Builds the entities into the record, freeing each record once it is in the database, so
    // that a large drawing is not held twice.
    void fill(AcDbBlockTableRecord* record, EntityList& entities);
    void groups();
    void ensureLayer(const std::string& name);
    void ensureLinetype(const std::string& name);

    Drawing& mIn;  // its entity lists are emptied as they are built
    AcDbDatabase& mDb;
    std::map<std::string, AcDbObjectId> mBlocks;  // upper-case name -> record
    std::unordered_map<std::string, AcDbObjectId> mLayerIds;  // as entities spell them
    std::vector<resbuf> mXData;  // room for an entity's extended data list
    // Points at a key inside mLayerIds and not at the record's string, which is freed with the
    // record. Keys of an unordered_map stay in place when it grows.
    const std::string* mLastLayer = nullptr;  // in mLayerIds, the previous entity's layer
    AcDbObjectId mLastLayerId;
};

// Adds a record to a table open for write (or finds the one of that name) and gives it the
// file's handle. Answers the record open for write, or null.
template <class Table, class Record>
Record* tableRecord(Table* table, AcDbDatabase& db, const std::string& name, std::uint64_t handle) {
    AcDbObjectId id;
    Record* rec = nullptr;
    // A new database already has some records, such as layer "0". One that exists under the name
    // is opened and overwritten instead of being added a second time.
    if (table->getAt(name.c_str(), id) == Acad::eOk) {
        if (acdbOpenObject(rec, id, AcDb::kForWrite) != Acad::eOk) return nullptr;
    } else {
        rec = new Record();
        if (rec->setName(name.c_str()) != Acad::eOk || table->add(id, rec) != Acad::eOk) {
            // Until add succeeds the record belongs to this function and has to be deleted here;
            // afterwards it belongs to the table.
            delete rec;
            return nullptr;
        }
    }
    // Zero means that the file gave no handle, as when ensureLayer or ensureLinetype makes a
    // record from a bare name; the database's own handle then stays.
    if (handle) db.setHandle(id, AcDbHandle(handle));
    return rec;
}

// Makes a record with default properties for a name that is only referred to. An empty name is
// ignored. The table is opened and closed on each call, so callers must not hold it open
// themselves.
void Builder::ensureLinetype(const std::string& name) {
    AcDbLinetypeTable* table = nullptr;
    if (name.empty() || mDb.getLinetypeTable(table, AcDb::kForWrite) != Acad::eOk) return;
    if (!table->has(name.c_str())) closeIt(tableRecord<AcDbLinetypeTable, AcDbLinetypeTableRecord>(table, mDb, name, 0));
    table->close();
}

void Builder::ensureLayer(const std::string& name) {
    AcDbLayerTable* table = nullptr;
    if (name.empty() || mDb.getLayerTable(table, AcDb::kForWrite) != Acad::eOk) return;
    if (!table->has(name.c_str())) closeIt(tableRecord<AcDbLayerTable, AcDbLayerTableRecord>(table, mDb, name, 0));
    table->close();
}

void Builder::linetypes() {
    AcDbLinetypeTable* table = nullptr;
    if (mDb.getLinetypeTable(table, AcDb::kForWrite) != Acad::eOk) return;
    for (const LinetypeRec& r : mIn.linetypes) {
        auto* rec = tableRecord<AcDbLinetypeTable, AcDbLinetypeTableRecord>(table, mDb, r.name, r.handle);
        if (rec == nullptr) continue;
        rec->setComments(r.description.c_str());
        rec->setPatternLength(r.patternLength);
        // The count is set before the lengths, which are addressed by an index below it.
        rec->setNumDashes(static_cast<int>(r.dashes.size()));
        for (std::size_t i = 0; i < r.dashes.size(); ++i) rec->setDashLengthAt(static_cast<int>(i), r.dashes[i]);
        rec->close();
    }
    table->close();
}

void Builder::layers() {
    // Done before the tables are opened below, because ensureLinetype opens the linetype table for
    // write itself.
    for (const LayerRec& r : mIn.layers) ensureLinetype(r.linetype);
    AcDbLayerTable* table = nullptr;
    if (mDb.getLayerTable(table, AcDb::kForWrite) != Acad::eOk) return;
    AcDbLinetypeTable* ltypes = nullptr;
    mDb.getLinetypeTable(ltypes, AcDb::kForRead);
    for (const LayerRec& r : mIn.layers) {
        auto* rec = tableRecord<AcDbLayerTable, AcDbLayerTableRecord>(table, mDb, r.name, r.handle);
        if (rec == nullptr) continue;
        AcCmColor color;
        // The sign carries the on/off state and the absolute value the colour: -3 is colour 3 on a
        // layer that is off. Values outside 1 to 255, such as 0 or 300, become 7.
        int index = std::abs(r.color);
        color.setColorIndex(static_cast<Adesk::UInt16>(index >= 1 && index <= 255 ? index : 7));
        rec->setColor(color);
        rec->setIsOff(r.color < 0);
        // Bit 1 of the flags means frozen and bit 4 locked, so flags of 5 set both. readDatabase
        // composes the same bits.
        cadhost::ObjectSlot::setFrozenAsRead(rec, (r.flags & 1) != 0);
        rec->setIsLocked((r.flags & 4) != 0);
        rec->setIsPlottable(r.plot);
        AcDbObjectId lt;
        // A linetype that cannot be found leaves the layer with the one it has.
        if (ltypes && !r.linetype.empty() && ltypes->getAt(r.linetype.c_str(), lt) == Acad::eOk) rec->setLinetypeObjectId(lt);
        rec->close();
    }
    if (ltypes) ltypes->close();
    table->close();
}

void Builder::appids() {
    AcDbRegAppTable* table = nullptr;
    if (mDb.getRegAppTable(table, AcDb::kForWrite) != Acad::eOk) return;
    auto add = [&](const std::string& name, std::uint64_t handle) {
        closeIt(tableRecord<AcDbRegAppTable, AcDbRegAppTableRecord>(table, mDb, name, handle));
    };
    for (const AppIdRec& r : mIn.appids) add(r.name, r.handle);
    // Every application with data in the file is registered, listed or not. The table only
    // grows here, so a name once looked at needs no second look.
    std::vector<std::string> seen;
    auto fromEntities = [&](const EntityList& list) {
        for (const Entity& e : list)
            for (const XApp& a : e.common.xdata) {
                if (std::find(seen.begin(), seen.end(), a.name) != seen.end()) continue;
                if (!table->has(a.name.c_str())) add(a.name, 0);
                seen.push_back(a.name);
            }
    };
    fromEntities(mIn.modelSpace);
    for (const BlockRec& b : mIn.blocks) fromEntities(b.entities);
    table->close();
}

void Builder::blockRecords() {
    AcDbBlockTable* table = nullptr;
    if (mDb.getBlockTable(table, AcDb::kForWrite) != Acad::eOk) return;
    // Model and paper space exist in the database from the start, so they only take over the
    // file's handles.
    if (mIn.modelSpaceHandle) mDb.setHandle(mDb.modelSpaceId(), AcDbHandle(mIn.modelSpaceHandle));
    if (mIn.paperSpaceHandle) mDb.setHandle(mDb.paperSpaceId(), AcDbHandle(mIn.paperSpaceHandle));
    for (const BlockRec& b : mIn.blocks) {
        auto* rec = tableRecord<AcDbBlockTable, AcDbBlockTableRecord>(table, mDb, b.name, b.handle);
        if (rec == nullptr) continue;
        rec->setOrigin(P(b.base));
        // The map is complete before the first entity is built, so an INSERT finds its block even
        // when the block is defined later in the file. Upper-case keys make the lookup ignore
        // case.
        mBlocks[upper(b.name)] = rec->objectId();
        rec->close();
    }
    table->close();
}

// Returns a new entity that is in no database yet and belongs to the caller; fill appends or
// deletes it. Layer, colour, linetype and extended data are not set here, since fill can give them
// only once the entity is in the database.
AcDbEntity* Builder::makeEntity(const Entity& e) {
    return std::visit([&](const auto& g) -> AcDbEntity* {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, Line>) {
            auto* o = new AcDbLine(P(g.start), P(g.end));
            o->setNormal(V(g.normal));
            o->setThickness(g.thickness);
            return o;
        } else if constexpr (std::is_same_v<T, Circle>) {
            auto* o = new AcDbCircle(worldOfOwn(g.center, g.normal), V(g.normal), g.radius);
            o->setThickness(g.thickness);
            return o;
        } else if constexpr (std::is_same_v<T, Arc>) {
            auto* o = new AcDbArc(worldOfOwn(g.center, g.normal), V(g.normal), g.radius, g.startAngle, g.endAngle);
            o->setThickness(g.thickness);
            return o;
        } else if constexpr (std::is_same_v<T, PointEnt>) {
            auto* o = new AcDbPoint(P(g.position));
            o->setNormal(V(g.normal));
            o->setThickness(g.thickness);
            return o;
        } else if constexpr (std::is_same_v<T, LwPolyline>) {
            auto* o = new AcDbPolyline(static_cast<unsigned>(g.vertices.size()));
            unsigned i = 0;
            for (const LwVertex& v : g.vertices) o->addVertexAt(i++, AcGePoint2d(v.x, v.y), v.bulge, v.startWidth, v.endWidth);
            o->setClosed(g.closed);
            o->setPlinegen(g.plinegen);
            o->setElevation(g.elevation);
            o->setThickness(g.thickness);
            o->setNormal(V(g.normal));
            return o;
        } else if constexpr (std::is_same_v<T, Polyline>) {
            if (g.is3d()) {
                auto* o = new AcDb3dPolyline();
                // Flag 4 marks a spline-fitted polyline. Curve type 5 selects the quadratic form
                // and any other value the cubic one.
                if (g.flags & 4) o->setPolyType(g.curveType == 5 ? AcDb::k3dQuadSplinePoly : AcDb::k3dCubicSplinePoly);
                if (g.closed()) o->makeClosed();
                for (const PolyVertex& v : g.vertices) {
                    auto* vx = new AcDb3dPolylineVertex(P(v.position));
                    // The control flag is tested first, so a vertex that carries both 16 and 8
                    // becomes a control vertex.
                    if (v.flags & 16) vx->setVertexType(AcDb::k3dControlVertex);
                    else if (v.flags & 8) vx->setVertexType(AcDb::k3dFitVertex);
                    o->appendVertex(vx);
                }
                return o;
            }
            auto* o = new AcDb2dPolyline();
            if (g.flags & 4) o->setPolyType(g.curveType == 5 ? AcDb::k2dQuadSplinePoly : AcDb::k2dCubicSplinePoly);
            else if (g.flags & 2) o->setPolyType(AcDb::k2dFitCurvePoly);
            if (g.closed()) o->makeClosed();
            o->setElevation(g.elevation);
            o->setNormal(V(g.normal));
            o->setDefaultStartWidth(g.startWidth);
            o->setDefaultEndWidth(g.endWidth);
            for (const PolyVertex& v : g.vertices) {
                // The vertex takes the elevation of the polyline as its z; a z of its own in the
                // record is not used.
                auto* vx = new AcDb2dVertex(AcGePoint3d(v.position.x, v.position.y, g.elevation), v.bulge, v.startWidth, v.endWidth);
                // The first match of 16, 8 and 1 decides: flags of 17 make a spline control
                // vertex, not a curve-fit one.
                if (v.flags & 16) vx->setVertexType(AcDb::k2dSplineCtlVertex);
                else if (v.flags & 8) vx->setVertexType(AcDb::k2dSplineFitVertex);
                else if (v.flags & 1) vx->setVertexType(AcDb::k2dCurveFitVertex);
                o->appendVertex(vx);
            }
            return o;
        } else if constexpr (std::is_same_v<T, Ellipse>) {
            auto* o = new AcDbEllipse();
            o->set(P(g.center), V(g.normal), V(g.majorAxis), g.ratio);
            o->setStartParam(g.startParam);
            o->setEndParam(g.endParam);
            return o;
        } else if constexpr (std::is_same_v<T, Spline>) {
            auto* o = new AcDbSpline();
            auto pts = [](const std::vector<Vec3>& v) {
                AcGePoint3dArray a;
                for (const Vec3& p : v) a.append(P(p));
                return a;
            };
            // Fit points first: giving them computes control points, which the file's replace.
            if (!g.fitPoints.empty())
                o->setFitData(pts(g.fitPoints), g.degree, g.fitTolerance, g.startTangent ? V(*g.startTangent) : AcGeVector3d(),
                              g.endTangent ? V(*g.endTangent) : AcGeVector3d());
            if (!g.controlPoints.empty()) {
                AcGeDoubleArray knots, weights;
                for (double k : g.knots) knots.append(k);
                for (double w : g.weights) weights.append(w);
                // Bit 1 of the flags is closed and bit 2 periodic. Whether the curve is rational
                // follows from the presence of weights and not from a flag.
                o->setNurbsData(g.degree, !g.weights.empty(), (g.flags & 1) != 0, (g.flags & 2) != 0, pts(g.controlPoints),
                                knots, weights, g.controlTolerance, g.knotTolerance);
            }
            // Bit 4 is added when there are weights, so that the flags agree with the data given
            // above: flags of 8 with weights become 12.
            o->setFlags(static_cast<Adesk::Int16>(g.flags | (g.weights.empty() ? 0 : 4)));
            o->setNormal(V(g.normal));
            return o;
        } else if constexpr (std::is_same_v<T, Text>) {
            auto* o = new AcDbText();
            o->setPosition(P(g.position));
            if (g.hasAlignPoint) o->setAlignmentPoint(P(g.alignPoint));
            o->setHeight(g.height);
            o->setTextString(g.value.c_str());
            o->setRotation(g.rotation);
            o->setWidthFactor(g.widthFactor);
            o->setOblique(g.oblique);
            o->setStyleName(g.style);
            // A mode outside the range of the enumeration is not cast; the text keeps the mode it
            // was constructed with.
            if (g.hAlign >= 0 && g.hAlign <= 5) o->setHorizontalMode(static_cast<AcDb::TextHorzMode>(g.hAlign));
            if (g.vAlign >= 0 && g.vAlign <= 3) o->setVerticalMode(static_cast<AcDb::TextVertMode>(g.vAlign));
            o->setNormal(V(g.normal));
            return o;
        } else if constexpr (std::is_same_v<T, MText>) {
            auto* o = new AcDbMText();
            o->setLocation(P(g.position));
            o->setTextHeight(g.height);
            o->setWidth(g.width);
            o->setContents(g.value.c_str());
            // An attachment outside 1 to 9 falls back to 1.
            o->setAttachment(g.attachment >= 1 && g.attachment <= 9 ? g.attachment : 1);
            o->setStyleName(g.style);
            // A direction vector takes precedence over the angle: (0,1) gives atan2(1,0), a
            // quarter turn, whatever g.rotation holds.
            o->setRotation(g.hasDirection ? std::atan2(g.direction.y, g.direction.x) : g.rotation);
            o->setNormal(V(g.normal));
            return o;
        } else if constexpr (std::is_same_v<T, Insert>) {
            // A name missing from mBlocks gives a reference with a null record id and no error.
            auto it = mBlocks.find(upper(g.block));
            auto* o = new AcDbBlockReference(P(g.position), it != mBlocks.end() ? it->second : AcDbObjectId());
            o->setScaleFactors(AcGeScale3d(g.scale.x, g.scale.y, g.scale.z));
            o->setRotation(g.rotation);
            o->setNormal(V(g.normal));
            return o;
        } else if constexpr (std::is_same_v<T, Unmodelled>) {
            return new KeptEntity(g.parts);
        }
    }, e.geometry);
}

// The caller holds `record` open for write. `e` refers to the front of the list and dies with
// pop_front, so nothing taken from it by pointer may be used in the next round. The loop step also
// runs after a continue, so an entity that could not be appended is dropped from the list.
void Builder::fill(AcDbBlockTableRecord* record, EntityList& entities) {
    for (; !entities.empty(); entities.pop_front()) {
        const Entity& e = entities.front();
        AcDbEntity* ent = makeEntity(e);
        const Common& c = e.common;
        AcDbObjectId id;
        // A refused entity still belongs to this function and is deleted.
        if (record->appendAcDbEntity(id, ent) != Acad::eOk) {
            delete ent;
            continue;
        }
        // Only old-style polylines have entities of their own (vertices) to give the properties.
        const bool subentities = std::holds_alternative<Polyline>(e.geometry);
        // Names are looked up in the entity's own database, so only once it is in there.
        static const std::string kLayerZero = "0";
        const std::string& layer = c.layer.empty() ? kLayerZero : c.layer;
        // Three ways to the layer, the cheapest first. For the layers A, A, B, A the first A and B
        // are set by name and remembered, the second A uses mLastLayerId, and the last one comes
        // from mLayerIds.
        if (mLastLayer == nullptr || *mLastLayer != layer) {
            auto known = mLayerIds.find(layer);
            if (known == mLayerIds.end()) {
                ent->setLayer(layer.c_str(), subentities);
                // The id is read back from the entity after the name was resolved. run() has made
                // sure before this that layers named by entities exist.
                known = mLayerIds.emplace(layer, ent->layerId()).first;
            } else {
                ent->setLayer(known->second, subentities);
            }
            mLastLayer = &known->first;
            mLastLayerId = known->second;
        } else {
            ent->setLayer(mLastLayerId, subentities);
        }
        ent->setColorIndex(static_cast<Adesk::UInt16>(c.color), subentities);
        // An empty name stands for ByLayer, as readDatabase writes it, and leaves the entity's
        // linetype alone.
        if (!c.linetype.empty()) ent->setLinetype(c.linetype.c_str(), subentities);
        // The buffers point into the strings of `e`. That is enough, because setXData copies what
        // it keeps before the record is popped.
        if (const resbuf* xd = xdataList(c.xdata, mXData)) ent->setXData(xd);
        if (c.handle) mDb.setHandle(id, AcDbHandle(c.handle));
        // The database has no place for these attributes, so they are filed in the kept drawing
        // under the new id; readDatabase looks them up there and puts them back into the record.
        // The end of a polyline's sequence is treated the same way on the next line.
        if (auto* n = std::get_if<Insert>(&e.geometry); n && n->attributes && mIn.kept) mIn.kept->attributes[id] = n->attributes;
        if (auto* p = std::get_if<Polyline>(&e.geometry); p && p->seqendHandle && mIn.kept) mIn.kept->sequenceEnds[id] = p->seqendHandle;
        // Vertices entered the database with their polyline; they take the file's handles too.
        if (auto* pl = std::get_if<Polyline>(&e.geometry)) {
            AcDbObjectIterator* it = nullptr;
            if (auto* p2 = AcDb2dPolyline::cast(ent)) it = p2->vertexIterator();
            else if (auto* p3 = AcDb3dPolyline::cast(ent)) it = p3->vertexIterator();
            // Vertices of the record and of the entity are matched by position, until the shorter
            // sequence ends. A vertex without a handle in the file keeps the one the database gave
            // it.
            std::size_t k = 0;
            if (it)
                for (it->start(); !it->done() && k < pl->vertices.size(); it->step(), ++k)
                    if (pl->vertices[k].handle) mDb.setHandle(it->objectId(), AcDbHandle(pl->vertices[k].handle));
            // vertexIterator hands over ownership of the iterator.
            delete it;
        }
        ent->close();
    }
}

// Groups keep their file handles; members the drawing does not hold are left out.
void Builder::groups() {
    for (const GroupRec& r : mIn.groups) {
        auto* group = new AcDbGroup(r.description.c_str(), r.selectable);
        group->setName(r.name.c_str());
        for (std::uint64_t h : r.members) {
            AcDbObjectId member;
            // The lookup goes by file handle, so it works only after the entities have been
            // appended and given theirs.
            if (mDb.getAcDbObjectId(member, false, AcDbHandle(h)) == Acad::eOk) group->append(member);
        }
        AcDbObjectId id;
        // The group enters the database with its handle in one step; when that is refused, the
        // group still belongs to this function and is deleted.
        if (mDb.addAcDbObjectWithHandle(id, group, AcDbHandle(r.handle)) != Acad::eOk) {
            delete group;
            continue;
        }
        group->close();
    }
}

// The order matters: linetypes before layers, both before the entities that name them, block
// records before the entities that insert them, and groups after the entities they collect.
void Builder::run() {
    HostAccess access;
    // What the file keeps outside the database holds its handles: new objects come above them.
    if (mIn.kept) mDb.reserveHandlesUpTo(AcDbHandle(mIn.kept->highestHandle));
    linetypes();
    layers();
    // Layers and linetypes that entities name without the file listing them.
    std::unordered_set<std::string> layersSeen, linetypesSeen;
    auto referenced = [&](const EntityList& list) {
        const Entity* previous = nullptr;  // neighbours mostly share their names
        for (const Entity& e : list) {
            const Common& c = e.common;
            if (previous == nullptr || c.layer != previous->common.layer) {
                static const std::string kLayerZero = "0";
                const std::string& layer = c.layer.empty() ? kLayerZero : c.layer;
                // The sets remember names already dealt with, so a table is opened once for each
                // distinct name and not for each entity.
                if (layersSeen.insert(layer).second) ensureLayer(layer);
            }
            // An empty linetype name enters the set like any other; ensureLinetype then returns
            // without making a record.
            if ((previous == nullptr || c.linetype != previous->common.linetype) && linetypesSeen.insert(c.linetype).second)
                ensureLinetype(c.linetype);
            previous = &e;
        }
    };
    referenced(mIn.modelSpace);
    referenced(mIn.paperSpace);
    for (const BlockRec& b : mIn.blocks) referenced(b.entities);
    appids();
    blockRecords();
    for (BlockRec& b : mIn.blocks) {
        AcDbBlockTableRecord* rec = nullptr;
        // A block whose record could not be made has a null id in the map. It fails to open here
        // and is skipped.
        if (acdbOpenObject(rec, mBlocks[upper(b.name)], AcDb::kForWrite) != Acad::eOk) continue;
        fill(rec, b.entities);
        rec->close();
    }
    // The two spaces are filled after the block definitions. A space without entities is not
    // opened at all.
    for (auto [space, entities] : {std::pair{mDb.modelSpaceId(), &mIn.modelSpace}, std::pair{mDb.paperSpaceId(), &mIn.paperSpace}}) {
        AcDbBlockTableRecord* record = nullptr;
        if (entities->empty() || acdbOpenObject(record, space, AcDb::kForWrite) != Acad::eOk) continue;
        fill(record, *entities);
        record->close();
    }
    groups();
    // Given to the database after fill has added the attributes and sequence ends of the new ids.
    if (mIn.kept) mDb.setKeptDrawing(mIn.kept);
    AcDbLayerTable* layers = nullptr;
    if (mDb.getLayerTable(layers, AcDb::kForRead) == Acad::eOk) {
        AcDbObjectId current;
        // When the header names a layer that does not exist, the database keeps its current layer.
        if (layers->getAt(mIn.header.clayer.c_str(), current) == Acad::eOk) cadhost::ObjectSlot::setClayerAsRead(&mDb, current);
        layers->close();
    }
}

// ---------------------------------------------------------------------------------------------
// The database into records

std::uint64_t handleOf(const AcDbObject* o) { return o->objectId().isNull() ? 0 : o->handle().value(); }

// Writes the common properties and the raw parts, but not the extended data or the line number; a
// caller that uses a record again has to reset those itself.
void keptRecord(const KeptEntity* k, Entity& out) {
    Common& c = out.common;
    c.handle = handleOf(k);
    c.layer = k->layerName();
    c.color = k->colorIndex();
    c.linetype = k->linetypeName();
    if (c.linetype.size() == 7 && upper(c.linetype) == "BYLAYER") c.linetype.clear();
    out.geometry = Unmodelled{k->parts()};
}

// The extents of model space for $EXTMIN and $EXTMAX, as getGeomExtents gives them; lines,
// circles, arcs, points and flat polylines straight from their records, which spares a save
// most of the cost.
class Extents {
public:
    void add(const Entity& rec, const AcDbEntity* ent) {
        // Takes the short way where the record alone is enough. Records with an extrusion hold
        // coordinates of their own system, so circles, arcs and flat polylines with a normal other
        // than (0,0,1) ask the entity instead.
        std::visit([&](const auto& g) {
            using T = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<T, Line>) {
                point(g.start);
                point(g.end);
            } else if constexpr (std::is_same_v<T, PointEnt>) {
                point(g.position);
            } else if constexpr (std::is_same_v<T, Circle>) {
                if (!flat(g.normal)) return other(ent);
                point({g.center.x - g.radius, g.center.y - g.radius, g.center.z});
                point({g.center.x + g.radius, g.center.y + g.radius, g.center.z});
            } else if constexpr (std::is_same_v<T, Arc>) {
                if (!flat(g.normal)) return other(ent);
                double sweep = g.endAngle - g.startAngle;
                // An arc runs counter-clockwise and may pass zero: from 350 to 10 degrees the
                // difference is -340, which becomes a sweep of 20. Equal angles give a full turn.
                if (sweep <= 0) sweep += 2 * kPi;
                arc(g.center.x, g.center.y, g.center.z, g.radius, g.startAngle, sweep);
            } else if constexpr (std::is_same_v<T, LwPolyline>) {
                if (!flat(g.normal) || g.vertices.empty()) return other(ent);
                const std::size_t n = g.vertices.size();
                for (std::size_t i = 0; i < n; ++i) {
                    const LwVertex& a = g.vertices[i];
                    point({a.x, a.y, g.elevation});
                    // A bulge belongs to the segment that starts at its vertex. The last vertex of
                    // an open polyline starts none, so its bulge is ignored.
                    if (a.bulge == 0 || (i + 1 == n && !g.closed)) continue;
                    const LwVertex& b = g.vertices[(i + 1) % n];
                    const double dx = b.x - a.x, dy = b.y - a.y;
                    // Without a chord there is no circle to compute; the point itself has been
                    // added already.
                    if (dx == 0 && dy == 0) continue;
                    // The circle through a and b whose arc bulges by `bulge`; a quadrant point is on
                    // the arc when it lies on the bulge's side of the chord (the right for a
                    // counter-clockwise arc).
                    const double k = (1 - a.bulge * a.bulge) / (4 * a.bulge);
                    const double cx = (a.x + b.x) / 2 - dy * k, cy = (a.y + b.y) / 2 + dx * k;
                    const double r = std::hypot(dx, dy) * (1 + a.bulge * a.bulge) / (4 * std::abs(a.bulge));
                    for (const auto& [px, py] : {std::pair{cx + r, cy}, std::pair{cx - r, cy}, std::pair{cx, cy + r}, std::pair{cx, cy - r}}) {
                        const double side = dx * (py - a.y) - dy * (px - a.x);
                        if (a.bulge > 0 ? side <= 0 : side >= 0) point({px, py, g.elevation});
                    }
                }
            } else {
                other(ent);
            }
        }, rec.geometry);
    }
    void write(Header& h) const {
        // With nothing measured the header keeps the extents it has.
        if (mBox.isEmpty()) return;
        h.extmin = R(mBox.minPoint());
        h.extmax = R(mBox.maxPoint());
    }

private:
    // Stricter than plusZ: the z must be exactly 1. Another length merely sends the entity the
    // slower way through other().
    static bool flat(const Vec3& n) { return n.x == 0 && n.y == 0 && n.z == 1; }
    void point(const Vec3& p) { mBox.addPoint(AcGePoint3d(p.x, p.y, p.z)); }
    void other(const AcDbEntity* ent) {
        AcDbExtents ext;
        // An entity that cannot give its extents adds nothing to the box.
        if (ent && ent->getGeomExtents(ext) == Acad::eOk) mBox.addExt(ext);
    }
    // Ends and the quadrant points the sweep passes (negative: clockwise).
    void arc(double cx, double cy, double z, double r, double start, double sweep) {
        const double lo = sweep >= 0 ? start : start + sweep, hi = lo + std::abs(sweep);
        point({cx + r * std::cos(start), cy + r * std::sin(start), z});
        point({cx + r * std::cos(start + sweep), cy + r * std::sin(start + sweep), z});
        // Visits the multiples of a quarter turn inside the sweep. From 350 degrees over 20, lo is
        // 350 and hi 370, so q starts at 4 (360 degrees, the rightmost point) and stops at 5
        // (450).
        for (int q = static_cast<int>(std::ceil(lo / (kPi / 2))); q * (kPi / 2) <= hi; ++q) {
            // The remainder is brought into 0 to 3 also for a negative q: -1 gives 3, the lowest
            // point.
            const int k = ((q % 4) + 4) % 4;
            point({cx + (k == 0 ? r : k == 2 ? -r : 0), cy + (k == 1 ? r : k == 3 ? -r : 0), z});
        }
    }
    AcDbExtents mBox;
};

// Kept objects whose owner is gone (an erased entity's dictionary, and what that one owns).
void orphans(AcDbDatabase& db, const KeptDrawing& kept, std::unordered_set<std::uint64_t>& out) {
    std::unordered_set<std::uint64_t> objects;
    for (const RawObject& o : kept.objects) objects.insert(o.handle());
    // Repeats until a pass adds nothing, because an object may stand in the list before its owner.
    // If X belongs to dictionary D and D to an erased entity, a list of X, D finds D in the first
    // pass and X in the second. Handles already in `out` are skipped, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (const RawObject& o : kept.objects) {
            const std::uint64_t owner = o.owner(), h = o.handle();
            if (owner == 0 || out.count(h)) continue;
            AcDbObjectId id;
            // An owner among the kept objects is gone when it is itself an orphan. Any other owner
            // must be known to the database and erased; a handle the database does not know does
            // not make an orphan.
            const bool gone = objects.count(owner) ? out.count(owner) != 0
                                                   : db.getAcDbObjectId(id, false, AcDbHandle(owner)) == Acad::eOk && id.isErased();
            if (gone) changed = out.insert(h).second || changed;
        }
    }
}

}  // namespace

namespace {

// The names of the layers and linetypes entities refer to, found once for each walk over the
// database: the database does not change while it is read.
class NameMemo {
public:
    // As layerName() and linetypeName() answer them; a linetype of BYLAYER is empty.
    const std::string& layer(const AcDbEntity* ent) { return find(ent->layerId(), "0", false); }
    const std::string& linetype(const AcDbEntity* ent) { return find(ent->linetypeId(), "ByLayer", true); }

private:
    struct Name {
        AcDbObjectId id;
        std::string name;
    };
    const std::string& find(AcDbObjectId id, const char* fallback, bool linetype) {
        std::vector<Name>& names = linetype ? mLinetypes : mLayers;
        std::size_t& last = linetype ? mLastLinetype : mLastLayer;
        // Tries the entry found last before the scan, since neighbouring entities often share
        // their layer. The names are those of one walk; a renamed record would still be answered
        // with its old name.
        if (last < names.size() && names[last].id == id) return names[last].name;
        for (last = 0; last < names.size(); ++last)
            if (names[last].id == id) return names[last].name;
        auto* rec = AcDbSymbolTableRecord::cast(peekObject(id));
        // The fallback answers for an id that leads to no record: "0" for layers, and "ByLayer",
        // which becomes empty on the next line, for linetypes.
        std::string name = rec != nullptr ? rec->name() : std::string(fallback);
        if (linetype && name.size() == 7 && upper(name) == "BYLAYER") name.clear();
        // The scan has left `last` at the old size, which is the index of the entry pushed now.
        // Pushing may move the entries, so a reference returned earlier for the same kind of name
        // must not be kept; fillRecord copies it at once.
        names.push_back({id, std::move(name)});
        return names.back().name;
    }
    std::vector<Name> mLayers, mLinetypes;
    std::size_t mLastLayer = 0, mLastLinetype = 0;
};

// The entity classes with a record, found from the exact class first (no walk up the class
// tree); a class derived from one of them takes the casts in the order they have always had.
enum class Kind { None, Line, Arc, Circle, Point, Polyline, Polyline2d, Polyline3d, Ellipse, Spline, Text, MText, Insert };

// Compares class pointers first and falls back on casts for derived classes. None means that there
// is no record type, and readDatabase then tries KeptEntity.
Kind kindOf(const AcDbEntity* ent) {
    const AcRxClass* cls = ent->isA();
    static const std::pair<const AcRxClass*, Kind> exact[] = {
        {AcDbLine::desc(), Kind::Line},        {AcDbArc::desc(), Kind::Arc},           {AcDbCircle::desc(), Kind::Circle},
        {AcDbPolyline::desc(), Kind::Polyline}, {AcDbText::desc(), Kind::Text},         {AcDbPoint::desc(), Kind::Point},
        {AcDb2dPolyline::desc(), Kind::Polyline2d}, {AcDb3dPolyline::desc(), Kind::Polyline3d},
        {AcDbEllipse::desc(), Kind::Ellipse},  {AcDbSpline::desc(), Kind::Spline},     {AcDbMText::desc(), Kind::MText},
        {AcDbBlockReference::desc(), Kind::Insert}};
    for (const auto& [c, k] : exact)
        if (c == cls) return k;
    if (AcDbLine::cast(ent)) return Kind::Line;
    if (AcDbArc::cast(ent)) return Kind::Arc;
    if (AcDbCircle::cast(ent)) return Kind::Circle;
    if (AcDbPoint::cast(ent)) return Kind::Point;
    if (AcDbPolyline::cast(ent)) return Kind::Polyline;
    if (AcDb2dPolyline::cast(ent)) return Kind::Polyline2d;
    if (AcDb3dPolyline::cast(ent)) return Kind::Polyline3d;
    if (AcDbEllipse::cast(ent)) return Kind::Ellipse;
    if (AcDbSpline::cast(ent)) return Kind::Spline;
    if (AcDbText::cast(ent)) return Kind::Text;
    if (AcDbMText::cast(ent)) return Kind::MText;
    if (AcDbBlockReference::cast(ent)) return Kind::Insert;
    return Kind::None;
}

// The record of an entity into `out`, which may hold an earlier one (its room is used again).
// With `names` the layer and linetype names come from it; without `items` extended data
// keeps its application names only.
bool fillRecord(const AcDbEntity* ent, Entity& out, NameMemo* names, bool items) {
    // Both refusals come before anything is written, so a false answer leaves `out` as it was.
    if (ent == nullptr) return false;
    const Kind kind = kindOf(ent);
    if (kind == Kind::None) return false;
    Common& c = out.common;
    c.handle = handleOf(ent);
    if (names != nullptr) {
        c.layer = names->layer(ent);
        c.linetype = names->linetype(ent);
    } else {
        c.layer = ent->layerName();
        c.linetype = ent->linetypeName();
        if (c.linetype.size() == 7 && upper(c.linetype) == "BYLAYER") c.linetype.clear();
    }
    c.color = ent->colorIndex();
    c.line = 0;
    // Straight from the entity's store: a save reads the extended data of every entity.
    const XDataStore* xd = ObjectSlot::xdata(ent);
    // Resizing keeps the strings and vectors of the applications that remain, which is what makes
    // reuse of a record pay. Every field must therefore be set again below.
    c.xdata.resize(xd != nullptr ? xd->groups.size() : 0);
    for (std::size_t i = 0; i < c.xdata.size(); ++i) {
        const XDataGroup& g = xd->groups[i];
        XApp& app = c.xdata[i];
        app.name = g.app;
        app.items.resize(items ? g.items.size() : 0);
        for (std::size_t k = 0; k < app.items.size(); ++k) {
            const XDataItem& item = g.items[k];
            XItem& x = app.items[k];
            x.code = item.code;
            // The item may come from an earlier entity and another code, so each value is reset
            // before the one that fits the code is filled in.
            x.text.clear();
            x.point = {};
            x.real = 0;
            x.integer = 0;
            if (x.code >= 1010 && x.code <= 1013) x.point = {item.values[0], item.values[1], item.values[2]};
            else if (x.code >= 1040 && x.code <= 1042) x.real = item.values[0];
            else if (x.code == 1070) x.integer = static_cast<short>(item.integer);
            else if (x.code == 1071) x.integer = item.integer;
            else if (x.code == 1004) x.text.assign(item.bytes.begin(), item.bytes.end());
            else x.text = item.text;
        }
    }
    switch (kind) {
    case Kind::Line: {
        auto* o = static_cast<const AcDbLine*>(ent);
        out.geometry = Line{R(o->startPoint()), R(o->endPoint()), R(o->normal()), o->thickness()};
        break;
    }
    case Kind::Arc: {
        auto* o = static_cast<const AcDbArc*>(ent);
        // The entity keeps its centre in world coordinates while the record wants it in the arc's
        // own system: with normal (0,0,-1) a centre at (-10,5) is written as (10,5).
        out.geometry = Arc{ownOfWorld(o->center(), o->normal()), o->radius(), o->startAngle(), o->endAngle(),
                           R(o->normal()), o->thickness()};
        break;
    }
    case Kind::Circle: {
        auto* o = static_cast<const AcDbCircle*>(ent);
        out.geometry = Circle{ownOfWorld(o->center(), o->normal()), o->radius(), R(o->normal()), o->thickness()};
        break;
    }
    case Kind::Point: {
        auto* o = static_cast<const AcDbPoint*>(ent);
        out.geometry = PointEnt{R(o->position()), R(o->normal()), o->thickness()};
        break;
    }
    case Kind::Polyline: {
        auto* o = static_cast<const AcDbPolyline*>(ent);
        // The record's polyline is kept when there is one already, so its vertex storage serves
        // the next entity. In return each member has to be assigned here.
        auto* p = std::get_if<LwPolyline>(&out.geometry);
        if (p == nullptr) p = &out.geometry.emplace<LwPolyline>();
        const unsigned n = o->numVerts();
        p->vertices.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            AcGePoint2d pt;
            LwVertex& v = p->vertices[i];
            o->getPointAt(i, pt);
            o->getBulgeAt(i, v.bulge);
            o->getWidthsAt(i, v.startWidth, v.endWidth);
            v.x = pt.x;
            v.y = pt.y;
        }
        p->closed = o->isClosed();
        p->plinegen = o->hasPlinegen();
        p->elevation = o->elevation();
        // The widths are given for each vertex, so no common width is stated; a value left from
        // elsewhere must not remain.
        p->constantWidth = 0;
        p->thickness = o->thickness();
        p->normal = R(o->normal());
        break;
    }
    case Kind::Polyline2d: {
        auto* o = static_cast<const AcDb2dPolyline*>(ent);
        // The flags mirror those makeEntity reads: 1 closed, 2 curve-fitted, 4 spline-fitted with
        // curve type 5 for quadratic and 6 for cubic.
        Polyline p;
        switch (o->polyType()) {
        case AcDb::k2dFitCurvePoly: p.flags |= 2; break;
        case AcDb::k2dQuadSplinePoly: p.flags |= 4; p.curveType = 5; break;
        case AcDb::k2dCubicSplinePoly: p.flags |= 4; p.curveType = 6; break;
        default: break;
        }
        if (o->isClosed()) p.flags |= 1;
        p.elevation = o->elevation();
        p.normal = R(o->normal());
        p.startWidth = o->defaultStartWidth();
        p.endWidth = o->defaultEndWidth();
        std::unique_ptr<AcDbObjectIterator> it(o->vertexIterator());
        for (it->start(); !it->done(); it->step()) {
            auto* v = AcDb2dVertex::cast(it->entity());
            if (!v) continue;
            PolyVertex pv;
            pv.position = R(v->position());
            pv.bulge = v->bulge();
            pv.startWidth = v->startWidth();
            pv.endWidth = v->endWidth();
            pv.handle = handleOf(v);
            switch (v->vertexType()) {
            case AcDb::k2dSplineCtlVertex: pv.flags = 16; break;
            case AcDb::k2dSplineFitVertex: pv.flags = 8; break;
            case AcDb::k2dCurveFitVertex: pv.flags = 1; break;
            default: break;
            }
            p.vertices.push_back(pv);
        }
        out.geometry = std::move(p);
        break;
    }
    case Kind::Polyline3d: {
        auto* o = static_cast<const AcDb3dPolyline*>(ent);
        Polyline p;
        // Flag 8 marks the record as a 3D polyline; the closed and spline flags are added to it.
        p.flags = 8;
        if (o->polyType() == AcDb::k3dQuadSplinePoly) p.flags |= 4, p.curveType = 5;
        if (o->polyType() == AcDb::k3dCubicSplinePoly) p.flags |= 4, p.curveType = 6;
        if (o->isClosed()) p.flags |= 1;
        std::unique_ptr<AcDbObjectIterator> it(o->vertexIterator());
        for (it->start(); !it->done(); it->step()) {
            auto* v = AcDb3dPolylineVertex::cast(it->entity());
            if (!v) continue;
            PolyVertex pv;
            pv.position = R(v->position());
            pv.handle = handleOf(v);
            if (v->vertexType() == AcDb::k3dControlVertex) pv.flags = 16;
            else if (v->vertexType() == AcDb::k3dFitVertex) pv.flags = 8;
            p.vertices.push_back(pv);
        }
        out.geometry = std::move(p);
        break;
    }
    case Kind::Ellipse: {
        auto* o = static_cast<const AcDbEllipse*>(ent);
        Ellipse e;
        e.center = R(o->center());
        e.majorAxis = R(o->majorAxis());
        e.normal = R(o->normal());
        e.ratio = o->radiusRatio();
        o->getStartParam(e.startParam);
        o->getEndParam(e.endParam);
        out.geometry = e;
        break;
    }
    case Kind::Spline: {
        auto* o = static_cast<const AcDbSpline*>(ent);
        Spline s;
        int degree = 3;
        bool rational = false, closed = false, periodic = false;
        AcGePoint3dArray cps;
        AcGeDoubleArray knots, weights;
        o->getNurbsData(degree, rational, closed, periodic, cps, knots, weights, s.controlTolerance, s.knotTolerance);
        s.degree = degree;
        s.flags = o->flags();
        for (int i = 0; i < cps.length(); ++i) s.controlPoints.push_back(R(cps[i]));
        for (int i = 0; i < knots.length(); ++i) s.knots.push_back(knots[i]);
        // Weights are written only for a rational curve, because makeEntity takes any weights as
        // the sign of one.
        if (rational)
            for (int i = 0; i < weights.length(); ++i) s.weights.push_back(weights[i]);
        if (o->hasFitData()) {
            AcGePoint3dArray fit;
            int fitDegree = 3;
            bool tangents = false;
            AcGeVector3d st, et;
            o->getFitData(fit, fitDegree, s.fitTolerance, tangents, st, et);
            for (int i = 0; i < fit.length(); ++i) s.fitPoints.push_back(R(fit[i]));
            // A tangent of zero length means that none is set and is left out of the record.
            // makeEntity turns a missing tangent back into a zero vector.
            if (tangents && !st.isZeroLength()) s.startTangent = R(st);
            if (tangents && !et.isZeroLength()) s.endTangent = R(et);
        }
        s.normal = R(o->normal());
        out.geometry = std::move(s);
        break;
    }
    case Kind::Text: {
        auto* o = static_cast<const AcDbText*>(ent);
        Text t;
        t.position = R(o->position());
        t.alignPoint = R(o->alignmentPoint());
        t.hAlign = o->horizontalMode();
        t.vAlign = o->verticalMode();
        // The alignment point counts only when one of the modes differs from 0; a text with both
        // at 0 is placed by its position alone.
        t.hasAlignPoint = t.hAlign != 0 || t.vAlign != 0;
        t.height = o->height();
        t.value = o->textStringConst();
        t.rotation = o->rotation();
        t.widthFactor = o->widthFactor();
        t.oblique = o->oblique();
        t.style = o->styleName();
        t.normal = R(o->normal());
        out.geometry = std::move(t);
        break;
    }
    case Kind::MText: {
        auto* o = static_cast<const AcDbMText*>(ent);
        MText m;
        m.position = R(o->location());
        m.height = o->textHeight();
        m.width = o->width();
        m.attachment = o->attachment();
        m.value = o->contentsString();
        m.style = o->styleName();
        m.rotation = o->rotation();
        m.normal = R(o->normal());
        out.geometry = std::move(m);
        break;
    }
    case Kind::Insert: {
        auto* o = static_cast<const AcDbBlockReference*>(ent);
        Insert n;
        // A reference without a block record keeps an empty name in the record.
        if (auto* rec = AcDbBlockTableRecord::cast(peekObject(o->blockTableRecord()))) n.block = rec->name();
        n.position = R(o->position());
        AcGeScale3d sc = o->scaleFactors();
        n.scale = {sc.sx, sc.sy, sc.sz};
        n.rotation = o->rotation();
        n.normal = R(o->normal());
        out.geometry = std::move(n);
        break;
    }
    case Kind::None:
        return false;
    }
    return true;
}

}  // namespace

// Fills a complete record for a single entity. Layer and linetype names come from the entity
// itself, as there is no walk to share a memo with.
bool entityRecord(const AcDbEntity* ent, Entity& out) { return fillRecord(ent, out, nullptr, true); }


Drawing readDatabase(const AcDbDatabase& cdb) {
    HostAccess access;
    AcDbDatabase& db = const_cast<AcDbDatabase&>(cdb);
    Drawing d;
    // Collects the live records of a symbol table in table order. The pointers are used under the
    // HostAccess above and nothing has to be closed.
    auto records = [](AcDbObjectId tableId) {
        std::vector<AcDbSymbolTableRecord*> out;
        if (auto* t = AcDbSymbolTable::cast(peekObject(tableId)))
            for (AcDbObjectId id : t->recordIds())
                if (!id.isErased())
                    if (auto* r = AcDbSymbolTableRecord::cast(peekObject(id))) out.push_back(r);
        return out;
    };
    for (auto* r : records(db.linetypeTableId())) {
        auto* lt = AcDbLinetypeTableRecord::cast(r);
        LinetypeRec rec;
        rec.name = lt->name();
        rec.handle = handleOf(lt);
        const char* comments = nullptr;
        if (lt->comments(comments) == Acad::eOk && comments) rec.description = comments;
        rec.patternLength = lt->patternLength();
        for (int i = 0; i < lt->numDashes(); ++i) rec.dashes.push_back(lt->dashLengthAt(i));
        d.linetypes.push_back(std::move(rec));
    }
    for (auto* r : records(db.layerTableId())) {
        auto* l = AcDbLayerTableRecord::cast(r);
        LayerRec rec;
        rec.name = l->name();
        rec.handle = handleOf(l);
        rec.color = l->color().colorIndex();
        // The number is brought into 1 to 255 before the sign is added, so an off layer of colour
        // 3 is written as -3 and one with colour 0 as -7. Builder::layers reads it back the same
        // way.
        if (rec.color < 1 || rec.color > 255) rec.color = 7;
        if (l->isOff()) rec.color = -rec.color;
        rec.flags = (l->isFrozen() ? 1 : 0) | (l->isLocked() ? 4 : 0);
        rec.plot = l->isPlottable();
        if (auto* lt = AcDbLinetypeTableRecord::cast(peekObject(l->linetypeObjectId()))) rec.linetype = lt->name();
        d.layers.push_back(std::move(rec));
    }
    for (auto* r : records(db.regAppTableId())) d.appids.push_back({r->name(), handleOf(r), 0});
    d.kept = db.keptDrawing();
    // One entity as a record, with what the file kept beside it; false when it has no record.
    // `e` may hold the record of an earlier entity.
    auto recordOf = [kept = d.kept](AcDbObjectId id, Entity& e, NameMemo& names, bool items, Extents* box) {
        if (id.isErased()) return false;
        auto* ent = AcDbEntity::cast(peekObject(id));
        if (fillRecord(ent, e, &names, items)) {
            // Only entities with a record type reach the box; kept entities, handled below, do not
            // count towards the extents.
            if (box) box->add(e, ent);
            if (kept && !kept->attributes.empty())
                if (auto* n = std::get_if<Insert>(&e.geometry))
                    if (auto it = kept->attributes.find(id); it != kept->attributes.end()) n->attributes = it->second;
            if (kept && !kept->sequenceEnds.empty())
                if (auto* p = std::get_if<Polyline>(&e.geometry))
                    if (auto it = kept->sequenceEnds.find(id); it != kept->sequenceEnds.end()) p->seqendHandle = it->second;
            return true;
        }
        if (auto* k = KeptEntity::cast(ent)) {
            // The record may still hold the extended data of the previous entity, which keptRecord
            // would leave in place.
            e.common.xdata.clear();
            e.common.line = 0;
            keptRecord(k, e);
            return true;
        }
        return false;
    };
    Extents extents;
    // Block definitions and paper space are collected in full, with a new record for each entity
    // because it is moved into the list.
    auto entities = [&](const AcDbBlockTableRecord* rec, EntityList& out) {
        NameMemo names;
        for (AcDbObjectId id : rec->entityIds()) {
            Entity e;
            if (recordOf(id, e, names, true, nullptr)) out.push_back(std::move(e));
        }
    };
    for (auto* r : records(db.blockTableId())) {
        auto* b = AcDbBlockTableRecord::cast(r);
        const std::string& name = b->name();
        if (isModelSpace(name)) {
            d.modelSpaceHandle = handleOf(b);
            // Model space is walked here for its extents and what the writer must know first, and
            // again as it is written, a record at a time: a save does not hold a record of every
            // entity beside the database.
            // One record serves each walk, entity after entity; the first needs no extended data
            // but its applications' names.
            auto facts = std::make_shared<EntityFacts>();
            NameMemo names;
            // Erased entities and those without any record are left out of the facts, as the
            // writing walk leaves them out too.
            Entity e;
            for (AcDbObjectId id : b->entityIds())
                if (recordOf(id, e, names, false, &extents)) facts->add(e);
            d.modelSourceFacts = std::move(facts);
            // Captures the block record as a plain pointer, so the database must still be there
            // when this is called. The callback gets the same record refilled for each entity and
            // must copy what it wants to keep.
            d.modelSource = [b, recordOf](const std::function<void(const Entity&)>& fn) {
                // Needed again, since the access taken at the top of readDatabase has ended by the
                // time the writer calls this.
                HostAccess walking;
                NameMemo names;
                Entity e;
                for (AcDbObjectId id : b->entityIds())
                    if (recordOf(id, e, names, true, nullptr)) fn(e);
            };
        } else if (upper(name) == "*PAPER_SPACE") {
            d.paperSpaceHandle = handleOf(b);
            entities(b, d.paperSpace);
        } else {
            BlockRec rec;
            rec.name = name;
            rec.handle = handleOf(b);
            rec.base = R(b->origin());
            // Bit 1 marks an anonymous block.
            if (b->isAnonymous()) rec.flags |= 1;
            entities(b, rec.entities);
            d.blocks.push_back(std::move(rec));
        }
    }
    if (auto* l = AcDbLayerTableRecord::cast(peekObject(db.clayer()))) d.header.clayer = l->name();
    // Model space has been walked by now, so the box is complete.
    extents.write(d.header);
    AcRxClass* const groupClass = AcDbGroup::desc();
    for (AcDbObjectId id : db.objectIds()) {
        AcDbObject* o = peekObject(id);
        // Compares the exact class, so an object of a class derived from AcDbGroup is passed over;
        // the static_cast below rests on this test.
        if (o == nullptr || o->isA() != groupClass) continue;
        auto* g = static_cast<AcDbGroup*>(o);
        GroupRec rec;
        rec.handle = handleOf(g);
        rec.name = g->name();
        rec.description = g->description();
        rec.selectable = g->isSelectable();
        AcDbObjectIdArray members;
        g->allEntityIds(members);
        for (const AcDbObjectId& m : members)
            if (!m.isErased() && m.isValid()) rec.members.push_back(m.handle().value());
        d.groups.push_back(std::move(rec));
    }
    // Without a kept drawing there are no kept objects whose owner could be missing.
    if (d.kept) orphans(db, *d.kept, d.orphans);
    d.modelLayout = cadhost::plot::modelLayoutValues(db);
    return d;
}

// Throws ParseFailure with the line of the offending INSERT and returns normally otherwise. It
// reads the lists of the drawing and changes nothing.
void checkDrawing(const Drawing& d) {
    std::map<std::string, const BlockRec*> blocks;
    // Keys are upper-case, so references match whatever their spelling. The pointers lead into
    // d.blocks, which stays unchanged meanwhile.
    for (const BlockRec& b : d.blocks) blocks[upper(b.name)] = &b;
    auto inserts = [&](const EntityList& list, const std::function<void(const Entity&, const Insert&)>& fn) {
        for (const Entity& e : list)
            if (auto* n = std::get_if<Insert>(&e.geometry)) fn(e, *n);
    };
    auto known = [&](const Entity& e, const Insert& n) {
        if (!blocks.count(upper(n.block)))
            fail(e.common.line, "INSERT refers to block " + n.block + ", which the file does not define");
    };
    inserts(d.modelSpace, known);
    // These checks come before the walk below, which looks up the inserted blocks without testing
    // whether they exist.
    for (const BlockRec& b : d.blocks) inserts(b.entities, known);
    // A block that contains itself, directly or through others, has no finite drawing. The walk
    // keeps its own stack: a file may nest blocks deeper than the machine's stack would allow.
    std::map<std::string, int> state;  // 1 on the path, 2 done
    // One level of nesting: the block being read and the position to resume at when the block it
    // inserts is finished.
    struct Frame {
        const BlockRec* block;
        std::size_t next;  // entity to look at next
    };
    for (const BlockRec& root : d.blocks) {
        // A block finished as part of an earlier one is not walked again. A name not seen yet gets
        // the value 0 from the map's operator[].
        if (state[upper(root.name)] != 0) continue;
        std::vector<Frame> path{{&root, 0}};
        state[upper(root.name)] = 1;
        while (!path.empty()) {
            Frame& f = path.back();
            if (f.next == f.block->entities.size()) {
                state[upper(f.block->name)] = 2;
                path.pop_back();
                continue;
            }
            // The position moves on before a nested block is pushed, so that the walk resumes
            // behind this INSERT and does not enter it again.
            const Entity& e = f.block->entities[f.next++];
            const auto* n = std::get_if<Insert>(&e.geometry);
            if (n == nullptr) continue;
            const std::string k = upper(n->block);
            // A block still on the path has been reached from within itself. If A inserts B and B
            // inserts A, both are at 1 when the INSERT in B is read, and the message names B and
            // A.
            if (state[k] == 1) fail(e.common.line, "block " + f.block->name + " contains itself through block " + n->block);
            if (state[k] == 0) {
                state[k] = 1;
                // `f` refers into `path` and is invalid after this push, so it is taken anew at
                // the top of the loop.
                path.push_back({blocks[k], 0});
            }
        }
    }
}

// The entity lists of `drawing` are used up here. checkDrawing should have seen it first, because
// the builder raises no error for a reference to an unknown block.
void buildDatabase(Drawing& drawing, AcDbDatabase& db) {
    Builder b(drawing, db);
    b.run();
}

}  // namespace cadhost::dxf
