// Selection sets, acedSSGet with its modes and filters, picking at a point, drawing extents.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/kept_entity.h"
#include "database/spatial_index.h"
#include "editor/document_impl.h"
#include "editor/editor_internal.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/session.h"
#include "host/strict.h"
#include "runtime/runtime_internal.h"

namespace cadhost {
namespace {

constexpr std::int64_t kSetTag = 0x5353;   // name[1] of a selection set; entity names have 0

using Name = std::pair<std::int64_t, std::int64_t>;

// Member order is the index order that acedSSName hands out, so removing a member renumbers those
// behind it. The names are plain copies: an entity erased later stays in the list and still counts
// in acedSSLength.
struct SelSet {
    std::vector<Name> members;
    std::uint64_t call = 0;   // the outermost call that made it (0 outside calls)
    bool adopted = false;     // handed back to AutoLISP
    bool reported = false;    // already counted as a leak
};

// The map is keyed by set number, and adding or erasing other sets leaves a SelSet pointer from
// findSet valid. previous and pickfirst hold copies of entity names rather than set numbers, so
// freeing the set they came from does not empty them.
struct SelState {
    std::map<long, SelSet> sets;
    long nextNumber = 1;
    std::vector<Name> previous;
    std::vector<Name> pickfirst;
};
// The state is created on first use and not deleted, so code that runs during static destruction
// at exit can still reach it.
SelState& st() {
    static auto* s = new SelState;
    return *s;
}

Name toName(const ads_name n) { return {n[0], n[1]}; }
void fromName(const Name& n, ads_name out) {
    out[0] = n.first;
    out[1] = n.second;
}

// Gives nullptr for a null name, for an entity name and for a set already freed. The acedSS
// functions rely on this one lookup to turn all three into RTERROR. The returned pointer is good
// until that set is erased or the sets are dropped.
SelSet* findSet(const ads_name ss) {
    if (ss == nullptr || ss[1] != kSetTag) return nullptr;
    auto it = st().sets.find(static_cast<long>(ss[0]));
    return it == st().sets.end() ? nullptr : &it->second;
}

// Stores the serial of the running call with the set, which is what takeLeakedSelectionSets
// compares later. The number is used up here even if the set is freed at once.
void newSet(std::vector<Name> members, ads_name out) {
    const long number = st().nextNumber++;
    SelSet s;
    s.members = std::move(members);
    s.call = internal::allocationSerial();
    st().sets.emplace(number, std::move(s));
    out[0] = number;
    out[1] = kSetTag;
}

// The tag is tested first so that a selection set name is not passed on as an entity name. Erased
// entities are not singled out here; alive() is the stricter test.
bool isEntityName(const ads_name ent) {
    if (ent == nullptr || ent[1] == kSetTag) return false;
    AcDbObjectId id;
    return acdbGetObjectId(id, ent) == Acad::eOk && !id.isNull();
}

// ---------------------------------------------------------------------------------------------
// Geometry in the XY plane.
struct P2 {
    double x, y;
};

// Twice the signed area of the triangle o, a, b: positive when b lies left of the direction from o
// to a, zero when the three are in line. With o (0,0), a (1,0), b (0,1) it is 1*1 - 0*0 = 1.
double cross(const P2& o, const P2& a, const P2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// This is just a bounding box test with a little slack. It answers "on the segment" only because
// segmentsMeet calls it after a zero cross product has shown that p is on the line through a and
// b.
bool onSegment(const P2& a, const P2& b, const P2& p) {
    return std::min(a.x, b.x) - 1e-12 <= p.x && p.x <= std::max(a.x, b.x) + 1e-12 &&
           std::min(a.y, b.y) - 1e-12 <= p.y && p.y <= std::max(a.y, b.y) + 1e-12;
}

// The segments properly cross when the ends of each lie on opposite sides of the other. For
// (0,0)-(2,2) and (0,2)-(2,0) the values are d1 = -4, d2 = 4, d3 = 4, d4 = -4, so they meet.
bool segmentsMeet(const P2& a, const P2& b, const P2& c, const P2& d) {
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    // Touching counts as meeting: an end that lies on the other segment, or overlapping segments
    // on one line, gives a zero cross product and is settled by onSegment.
    return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) ||
           (d3 == 0 && onSegment(a, b, c)) || (d4 == 0 && onSegment(a, b, d));
}

// Even-odd rule: counts the edges that a ray from p towards +x passes. For the box 0..10 and p
// (5,5) just the edge at x = 10 lies to the right, so the count is odd and p is inside. A point
// exactly on the left or bottom edge of such a box is inside, one on the right or top edge is
// outside.
bool insidePolygon(const std::vector<P2>& poly, const P2& p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const P2& a = poly[i];
        const P2& b = poly[j];
        // Comparing with > on both ends counts a vertex shared by two edges once when the ray
        // passes through it. It also skips horizontal edges, so b.y - a.y is not zero in the
        // division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Tests edge against edge, the modulo adding the closing edge from the last point to the first. A
// polygon lying wholly inside the other gives false, so callers need a separate inside test.
bool polygonsCross(const std::vector<P2>& a, const std::vector<P2>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            if (segmentsMeet(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()])) return true;
    return false;
}

// The four corners go round in order, which polygonsCross and crossesFence need to read
// neighbouring entries as edges. Z is dropped. On false the box is left as it was, so an empty
// vector stays empty.
bool boxOf(const AcDbEntity* e, std::vector<P2>& box) {
    AcDbExtents ext;
    if (e->getGeomExtents(ext) != Acad::eOk || ext.isEmpty()) return false;
    const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
    box = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    return true;
}

// A point of the entity itself (for curves on the curve).
bool pointOf(const AcDbEntity* e, AcGePoint3d& p) {
    if (auto* c = AcDbCurve::cast(e)) return c->getStartPoint(p) == Acad::eOk;
    if (auto* pt = AcDbPoint::cast(e)) {
        p = pt->position();
        return true;
    }
    if (auto* br = AcDbBlockReference::cast(e)) {
        p = br->position();
        return true;
    }
    AcDbExtents ext;
    if (e->getGeomExtents(ext) != Acad::eOk || ext.isEmpty()) return false;
    p = ext.minPoint();
    return true;
}

// Each axis contributes zero while the point is within the box's range, so a point inside the box
// has distance 0. For a box 0..10 in both axes and the point (13,14), dx is 3 and dy is 4, giving
// 5.
double boxDistanceXY(const AcDbExtents& ext, const AcGePoint3d& p) {
    const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
    const double dx = std::max({lo.x - p.x, 0.0, p.x - hi.x});
    const double dy = std::max({lo.y - p.y, 0.0, p.y - hi.y});
    return std::hypot(dx, dy);
}

// A block that holds a reference to itself ends here.
constexpr int kMaxBlockDepth = 16;

// Declared ahead because distanceXY and referenceDistanceXY call each other for nested blocks.
// Infinity means that no distance could be had, and it fails every radius test. With the default
// `enough` of 0 the search stops early only on an exact hit.
double distanceXY(const AcDbEntity* e, const AcGePoint3d& p, double enough = 0.0, int depth = 0);

// The nearest of the insertion point and the block's entities as the reference places them. A
// marker's box would also cover a neighbouring corner; its strokes do not. Only the outermost
// reference's insertion point counts: a nested one is no more than where a part was placed. The
// search ends at the first part no farther than `enough`.
double referenceDistanceXY(const AcDbBlockReference* ref, const AcGePoint3d& p, double enough, int depth) {
    double best = std::numeric_limits<double>::infinity();
    if (depth == 0) {
        const AcGePoint3d at = ref->position();
        const double toInsertion = std::hypot(at.x - p.x, at.y - p.y);
        if (toInsertion < best) best = toInsertion;
    }
    // At the depth limit a nested reference returns infinity, because its insertion point was not
    // counted either; it then adds nothing to the outer minimum.
    if (best <= enough || depth >= kMaxBlockDepth) return best;
    const auto* rec = AcDbBlockTableRecord::cast(peekObject(ref->blockTableRecord()));
    if (rec == nullptr) return best;
    const AcGeMatrix3d xform = ref->blockTransform();
    for (const AcDbObjectId& id : rec->entityIds()) {
        const auto* ent = id.isErased() ? nullptr : AcDbEntity::cast(peekObject(id));
        if (ent == nullptr) continue;
        // The work is done on a clone so that the entity in the block definition is not moved.
        // When the part is itself a reference, its transformed clone carries the combined
        // placement, so the next level needs only its own blockTransform.
        std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(ent->clone()));
        double d = std::numeric_limits<double>::infinity();
        if (copy && copy->transformBy(xform) == Acad::eOk) {
            d = distanceXY(copy.get(), p, enough, depth + 1);
        } else {
            // A shape the transform cannot keep (an arc scaled unevenly): its placed box.
            AcDbExtents ext;
            if (ent->getGeomExtents(ext) == Acad::eOk && !ext.isEmpty()) {
                ext.transformBy(xform);
                d = boxDistanceXY(ext, p);
            }
        }
        if (d < best) best = d;
        // After this early end the result is no longer the true minimum, merely some distance
        // within `enough`. That suits a yes or no test such as mode ":E", but not a comparison
        // between entities.
        if (best <= enough) break;
    }
    return best;
}

double distanceXY(const AcDbEntity* e, const AcGePoint3d& p, double enough, int depth) {
    const double inf = std::numeric_limits<double>::infinity();
    if (auto* c = AcDbCurve::cast(e)) {
        AcGePoint3d start;
        AcGePoint3d q = p;
        // Moves the query point to the elevation of the curve's start, so that a curve drawn at
        // some height is not searched from the Z of the pick. The result measures X and Y alone.
        if (c->getStartPoint(start) == Acad::eOk) q.z = start.z;
        AcGePoint3d on;
        // The false argument keeps the closest point between the ends of the curve instead of on
        // its extension. A failed search gives infinity, so the curve is not picked.
        if (c->getClosestPointTo(q, on, false) != Acad::eOk) return inf;
        return std::hypot(on.x - p.x, on.y - p.y);
    }
    if (auto* pt = AcDbPoint::cast(e)) {
        const AcGePoint3d at = pt->position();
        return std::hypot(at.x - p.x, at.y - p.y);
    }
    if (auto* ref = AcDbBlockReference::cast(e)) return referenceDistanceXY(ref, p, enough, depth);
    AcDbExtents ext;
    if (e->getGeomExtents(ext) != Acad::eOk || ext.isEmpty()) return inf;
    return boxDistanceXY(ext, p);
}

// Inside the polygon entirely (window) or also crossing its edges (crossing).
bool inPolygon(const AcDbEntity* e, const std::vector<P2>& poly, bool crossingCounts) {
    bool crosses = false;
    bool known = false;
    if (AcDbCurve::cast(e) != nullptr) {
        AcDbPolyline edge;
        // The polygon is rebuilt as a temporary closed polyline with straight segments, which is
        // not added to the database, so that the curve can be intersected with it.
        for (unsigned i = 0; i < poly.size(); ++i) edge.addVertexAt(i, AcGePoint2d(poly[i].x, poly[i].y));
        edge.setClosed(true);
        AcGePoint3dArray hits;
        if (e->intersectWith(&edge, AcDb::kOnBothOperands, hits) == Acad::eOk) {
            crosses = !hits.isEmpty();
            known = true;
        }
    }
    std::vector<P2> box;
    const bool hasBox = boxOf(e, box);
    if (!known && hasBox) crosses = polygonsCross(box, poly);
    // Touching or crossing an edge settles the matter for both modes: a crossing selection takes
    // the entity, a window selection rejects it.
    if (crosses) return crossingCounts;
    if (!known && hasBox) {
        // No edge was crossed, but a concave polygon still makes it worth testing the four
        // corners, and one corner outside rejects the entity.
        for (const P2& c : box)
            if (!insidePolygon(poly, c)) return false;
        return true;
    }
    // A curve that meets no edge lies wholly on one side of the polygon, so one point of it
    // decides. A circle drawn around the whole window has its start point outside and is left out.
    AcGePoint3d p;
    return pointOf(e, p) && insidePolygon(poly, {p.x, p.y});
}

// Crossing an open line of points; entities without curve geometry by their extents box.
bool crossesFence(const AcDbEntity* e, const std::vector<P2>& fence) {
    if (AcDbCurve::cast(e) != nullptr) {
        AcDbPolyline line;
        for (unsigned i = 0; i < fence.size(); ++i) line.addVertexAt(i, AcGePoint2d(fence[i].x, fence[i].y));
        AcGePoint3dArray hits;
        // Returns here only when the intersection could be computed; a curve for which it fails
        // goes on to the box test below.
        if (e->intersectWith(&line, AcDb::kOnBothOperands, hits) == Acad::eOk) return !hits.isEmpty();
    }
    std::vector<P2> box;
    if (!boxOf(e, box)) return false;
    // The fence stops at its last point, hence i + 1 < size, while the box is closed by the
    // modulo.
    for (std::size_t i = 0; i + 1 < fence.size(); ++i)
        for (std::size_t j = 0; j < box.size(); ++j)
            if (segmentsMeet(fence[i], fence[i + 1], box[j], box[(j + 1) % box.size()])) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Entities of the drawing's layouts in database order.
std::vector<std::pair<AcDbObjectId, AcDbEntity*>> layoutEntities(AcDbDatabase* db) {
    std::vector<std::pair<AcDbObjectId, AcDbEntity*>> out;
    if (db == nullptr) return out;
    const AcDbObjectId model = db->modelSpaceId(), paper = db->paperSpaceId();
    for (const AcDbObjectId& id : db->objectIds(false)) {
        auto* e = AcDbEntity::cast(peekObject(id));
        // The owner test keeps out entities that belong to block definitions: they show up through
        // their references and are not selectable on their own.
        if (e != nullptr && (e->ownerId() == model || e->ownerId() == paper)) out.emplace_back(id, e);
    }
    return out;
}

using Area = SpatialIndex::Box;

// A point that is not finite makes the area the whole plane: the exact tests decide alone.
Area areaOf(const std::vector<P2>& points) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Area a{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const P2& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {nan, nan, nan, nan};
        a = {std::min(a.x0, p.x), std::min(a.y0, p.y), std::max(a.x1, p.x), std::max(a.y1, p.y)};
    }
    return a;
}

// The entities an area may select, in database order: only those the spatial index finds near
// it, each still to be tested exactly.
std::vector<std::pair<AcDbObjectId, AcDbEntity*>> entitiesNear(AcDbDatabase* db, const Area& area) {
    // Both paths apply the same owner test, so switching the index off changes how many entities
    // are examined, not which kinds are returned.
    if (db == nullptr || !areaSelectionIndexed()) return layoutEntities(db);
    std::vector<std::pair<AcDbObjectId, AcDbEntity*>> out;
    const AcDbObjectId model = db->modelSpaceId(), paper = db->paperSpaceId();
    for (const AcDbObjectId& id : SpatialIndex::candidates(db, area)) {
        auto* e = id.isErased() ? nullptr : AcDbEntity::cast(peekObject(id));
        if (e != nullptr && (e->ownerId() == model || e->ownerId() == paper)) out.emplace_back(id, e);
    }
    return out;
}

// What the user cannot see cannot be picked or caught by an area: an entity whose own layer is
// off or frozen.
bool onHiddenLayer(const AcDbEntity* e) {
    // An entity whose layer record cannot be found counts as visible.
    const auto* layer = AcDbLayerTableRecord::cast(peekObject(e->layerId()));
    return layer != nullptr && (layer->isOff() || layer->isFrozen());
}

bool nameOf(AcDbObjectId id, Name& out) {
    ads_name n;
    if (acdbGetAdsName(n, id) != Acad::eOk) return false;
    out = toName(n);
    return true;
}

std::string blockNameOf(const AcDbEntity* e) {
    auto* br = AcDbBlockReference::cast(e);
    if (br == nullptr) return {};
    auto* rec = AcDbBlockTableRecord::cast(peekObject(br->blockTableRecord()));
    return rec ? rec->name() : std::string();
}

// Groups 0, 8 and 2 use text, group 62 uses number.
struct FilterTest {
    int group;
    std::string text;
    int number = 0;
};

// false with a message for a filter this host cannot apply.
bool parseFilter(const resbuf* filter, std::vector<FilterTest>& tests) {
    for (const resbuf* f = filter; f != nullptr; f = f->rbnext) {
        const int g = f->restype == RTDXF0 ? 0 : f->restype;
        if (g == 0 || g == 8 || g == 2) {
            // resval is a union, so the value kind must be checked before rstring is read as a
            // pointer.
            if (valueKind(f->restype) != ValueKind::String || f->resval.rstring == nullptr) {
                internal::print("\ncadhost: acedSSGet: filter group " + std::to_string(g) + " needs a string\n");
                return false;
            }
            tests.push_back({g, f->resval.rstring});
        } else if (g == 62) {
            tests.push_back({g, {}, f->resval.rint});
        } else {
            internal::print("\ncadhost: acedSSGet: filter group " + std::to_string(g) + " is not supported\n");
            return false;
        }
    }
    return true;
}

// An entity kept as read is no entity the plug-in can open as one of its classes: it is
// selected only by a filter whose group 0 names its type exactly (one of the comma-separated
// alternatives, case ignored), and never when the host has a class of that type (a paper-space
// LINE stays out of a search for lines).
bool keptTypeNamed(const std::string& type, const std::vector<FilterTest>& tests) {
    for (const char* modelled : {"LINE", "CIRCLE", "ARC", "POINT", "LWPOLYLINE", "POLYLINE", "VERTEX", "ELLIPSE", "SPLINE",
                                 "TEXT", "MTEXT", "INSERT", "REGION", "RAY"})
        if (internal::upper(type) == modelled) return false;
    for (const FilterTest& t : tests) {
        if (t.group != 0) continue;
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = t.text.find(',', from);
            // At the last alternative comma is npos, and substr cuts the oversized length at the
            // end of the text. For "HATCH,SOLID" the pieces are substr(0,5) and, from 6, the rest.
            // Spaces around a comma are not removed.
            if (internal::upper(t.text.substr(from, comma - from)) == internal::upper(type)) return true;
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }
    return false;
}

// The tests are joined by AND: the first one that fails rejects the entity, and an empty list
// accepts everything but kept entities.
bool passes(const AcDbEntity* e, const std::vector<FilterTest>& tests) {
    const auto* kept = KeptEntity::cast(e);
    if (kept != nullptr && !keptTypeNamed(kept->dxfType(), tests)) return false;
    for (const FilterTest& t : tests) {
        switch (t.group) {
        case 0:
            if (!wcMatch(kept ? kept->dxfType().c_str() : e->isA()->dxfName(), t.text.c_str(), true)) return false;
            break;
        case 8:
            if (!wcMatch(e->layerName().c_str(), t.text.c_str(), true)) return false;
            break;
        case 2:
            // An entity that is no block reference has an empty block name, and the pattern is
            // matched against that.
            if (!wcMatch(blockNameOf(e).c_str(), t.text.c_str(), true)) return false;
            break;
        case 62:
            if (e->colorIndex() != t.number) return false;
            break;
        default: return false;
        }
    }
    return true;
}

// List entries that are not points are skipped and do not end the list, so callers check the
// number of points that came out. Z is dropped.
std::vector<P2> pointList(const resbuf* list) {
    std::vector<P2> out;
    for (const resbuf* p = list; p != nullptr; p = p->rbnext)
        if (p->restype == RTPOINT || p->restype == RT3DPOINT) out.push_back({p->resval.rpoint[0], p->resval.rpoint[1]});
    return out;
}

// Sorts the corners, so the direction in which the two points were given is lost. Mode "B"
// therefore has to look at the original points.
std::vector<P2> boxPolygon(const ads_real* a, const ads_real* b) {
    const double x0 = std::min(a[0], b[0]), x1 = std::max(a[0], b[0]);
    const double y0 = std::min(a[1], b[1]), y1 = std::max(a[1], b[1]);
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The last entity of model space that passes the tests, from the end, so that "L" does not
// walk the drawing.
bool lastOfModelSpace(AcDbDatabase* db, const std::vector<FilterTest>& tests, Name& out) {
    auto* model = db ? AcDbBlockTableRecord::cast(peekObject(db->modelSpaceId())) : nullptr;
    if (model == nullptr) return false;
    const auto& ids = model->entityIds();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto* e = it->isErased() ? nullptr : AcDbEntity::cast(peekObject(*it));
        // nameOf comes last in the condition, so `out` is written only for an entity that is not
        // erased and passes. Layer visibility plays no part here.
        if (e != nullptr && passes(e, tests) && nameOf(*it, out)) return true;
    }
    return false;
}

// Needed because the previous and pickfirst lists keep names across calls, and their entities may
// have been erased since.
bool alive(const Name& n) {
    ads_name a;
    fromName(n, a);
    AcDbObjectId id;
    return acdbGetObjectId(id, a) == Acad::eOk && !id.isNull() && !id.isErased();
}

// The user's own selection, answered from the answer sources.
int selectInteractively(AcDbDatabase* db, std::vector<Name>& chosen) {
    bool any = false;
    while (true) {
        const std::string prompt = "\nSelect objects: ";
        std::string answer;
        if (!internal::nextAnswer(answer)) {
            // Running out of answers after at least one was given counts as finishing the
            // selection. Running out at the first prompt counts as a cancel.
            if (any) return RTNORM;
            internal::print(prompt + "*Cancel*\n");
            return RTCAN;
        }
        internal::print(prompt + answer + "\n");
        any = true;
        const std::string a = internal::upper(answer);
        // An empty answer ends the selection normally even when nothing was chosen; acedSSGet then
        // turns the empty result into RTERROR.
        if (a.empty()) return RTNORM;
        auto add = [&](const Name& n) {
            // An entity chosen twice is kept once, at the place of its first choice.
            if (std::find(chosen.begin(), chosen.end(), n) == chosen.end()) chosen.push_back(n);
        };
        ads_name ent;
        ads_point pt;
        if (a == "ALL") {
            for (auto& [id, e] : layoutEntities(db)) {
                Name n;
                if (nameOf(id, n)) add(n);
            }
        } else if (a == "L" || a == "LAST") {
            HostAccess access;
            Name n;
            // No tests are passed, so this is the very last entity of model space, which the
            // filter may still drop later. Mode "L" instead searches back until an entity passes
            // the filter.
            if (lastOfModelSpace(db, {}, n)) add(n);
        } else if (a == "P" || a == "PREVIOUS") {
            for (const Name& n : st().previous) add(n);
        } else if (answer.find(',') != std::string::npos) {
            double v[3] = {0, 0, 0};
            // Two numbers are enough and Z then stays 0: "10,20" scans as 2 values and picks at
            // (10,20,0).
            if (std::sscanf(answer.c_str(), "%lf,%lf,%lf", &v[0], &v[1], &v[2]) >= 2) {
                for (int i = 0; i < 3; ++i) pt[i] = v[i];
                if (internal::pickEntityAt(pt, ent)) add(toName(ent));
                else internal::print("0 found\n");
            }
        } else if (internal::entityByHandle(answer, ent, pt)) {
            add(toName(ent));
        } else {
            internal::print("*Invalid selection*\n");
        }
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
namespace internal {
// Leaves nextNumber alone, so a set name handed out before cannot match a set made afterwards.
void dropAllSelectionSets() {
    st().sets.clear();
    st().previous.clear();
    st().pickfirst.clear();
}

void resetSelection() {
    dropAllSelectionSets();
    // Numbers start at 1 again, so a set name kept from before the reset may now match a new set.
    st().nextNumber = 1;
}

// Counts the sets made in the last call that were neither freed nor handed back. Freed sets are
// already out of the map, and sets made outside calls have serial 0 and are skipped. Marking them
// as reported makes a second request for the same call return 0.
int takeLeakedSelectionSets() {
    const std::uint64_t call = lastCallSerial();
    int n = 0;
    for (auto& [number, s] : st().sets) {
        if (s.call != 0 && s.call == call && !s.adopted && !s.reported) {
            s.reported = true;
            ++n;
        }
    }
    return n;
}

// Names in the list that no longer belong to a live set are passed over without an error.
void adoptSelectionSetsIn(const resbuf* list) {
    for (const resbuf* p = list; p != nullptr; p = p->rbnext)
        if (p->restype == RTPICKS) adoptSelectionSet(p->resval.rlname);
}

bool isSelectionSetName(const ads_name name) { return findSet(name) != nullptr; }

// Entities on layers that are off or frozen count too. When no entity has extents the result is
// false and min and max are not written.
bool drawingExtents(AcDbDatabase* db, double min[3], double max[3]) {
    HostAccess access;
    AcDbExtents all;
    bool any = false;
    if (db == nullptr) return false;
    // The spaces' own lists, not every object of the database: a drawing is opened with this.
    for (AcDbObjectId space : {db->modelSpaceId(), db->paperSpaceId()}) {
        const auto* block = AcDbBlockTableRecord::cast(peekObject(space));
        if (block == nullptr) continue;
        for (AcDbObjectId id : block->entityIds()) {
            if (id.isErased()) continue;
            const auto* e = AcDbEntity::cast(peekObject(id));
            AcDbExtents ext;
            if (e != nullptr && e->getGeomExtents(ext) == Acad::eOk && !ext.isEmpty()) {
                all.addExt(ext);
                any = true;
            }
        }
    }
    if (!any) return false;
    const AcGePoint3d lo = all.minPoint(), hi = all.maxPoint();
    min[0] = lo.x, min[1] = lo.y, min[2] = lo.z;
    max[0] = hi.x, max[1] = hi.y, max[2] = hi.z;
    return true;
}

bool pickEntityAt(const ads_point point, ads_name entity) {
    HostAccess access;
    const double radius = pickRadius();
    const AcGePoint3d p(point[0], point[1], point[2]);
    double best = std::numeric_limits<double>::infinity();
    AcDbObjectId found;
    // The index is asked for a square, the test below is a circle. With radius 5 an entity offset
    // by (4,4) is in the square, but its distance of about 5.66 rejects it.
    for (auto& [id, e] : entitiesNear(current()->database(), {p.x - radius, p.y - radius, p.x + radius, p.y + radius})) {
        if (onHiddenLayer(e)) continue;
        // `enough` stays at 0 because the distances are compared with each other; passing the
        // radius would let a block reference report a larger distance than its real one.
        const double d = distanceXY(e, p);
        // The strict < lets the earlier entity in database order win when two are equally near.
        if (d <= radius && d < best) {
            best = d;
            found = id;
        }
    }
    return !found.isNull() && acdbGetAdsName(entity, found) == Acad::eOk;
}

bool entityByHandle(const std::string& hex, ads_name entity, ads_point pointOnIt) {
    // Sixteen hex digits are 64 bits, the size of a handle. Checking here turns ordinary mistyped
    // answers into a plain false before the handle is built.
    if (hex.empty() || hex.size() > 16 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    AcDbDatabase* db = current()->database();
    if (db == nullptr) return false;
    AcDbObjectId id;
    if (db->getAcDbObjectId(id, false, AcDbHandle(hex.c_str())) != Acad::eOk || id.isErased()) return false;
    HostAccess access;
    auto* e = AcDbEntity::cast(peekObject(id));
    if (e == nullptr || (e->ownerId() != db->modelSpaceId() && e->ownerId() != db->paperSpaceId())) return false;
    AcGePoint3d p;
    // An entity that can give no point is still returned, with the origin as its point.
    if (!pointOf(e, p)) p = AcGePoint3d();
    pointOnIt[0] = p.x, pointOnIt[1] = p.y, pointOnIt[2] = p.z;
    return acdbGetAdsName(entity, id) == Acad::eOk;
}
}  // namespace internal

void adoptSelectionSet(const ads_name ss) {
    if (SelSet* s = findSet(ss)) s->adopted = true;
}

int liveSelectionSetCount() { return static_cast<int>(st().sets.size()); }
bool isSelectionSet(const ads_name ss) { return findSet(ss) != nullptr; }
// A freed set keeps its number: numbers are never reused, so a name that AutoLISP still holds
// after an application freed the set goes on saying which set it was.
long selectionSetNumber(const ads_name ss) {
    if (ss == nullptr || ss[1] != kSetTag || ss[0] < 1 || ss[0] >= st().nextNumber) return 0;
    return static_cast<long>(ss[0]);
}
}  // namespace cadhost

// ---------------------------------------------------------------------------------------------
using cadhost::findSet;

// Has three forms: both names null makes an empty set, an entity alone makes a set holding it, and
// both together add to the existing set. The first two need `result`; in the third it is optional
// and receives the same set name.
int acedSSAdd(const ads_name ent, const ads_name ss, ads_name result) {
    if (ent == nullptr && ss == nullptr) {
        if (result == nullptr) return RTERROR;
        cadhost::newSet({}, result);
        return RTNORM;
    }
    if (ent == nullptr || !cadhost::isEntityName(ent)) return RTERROR;
    if (ss == nullptr) {
        if (result == nullptr) return RTERROR;
        cadhost::newSet({cadhost::toName(ent)}, result);
        return RTNORM;
    }
    cadhost::SelSet* s = findSet(ss);
    if (s == nullptr) return RTERROR;
    const cadhost::Name n = cadhost::toName(ent);
    // Adding an entity that is already a member changes nothing and still returns RTNORM.
    if (std::find(s->members.begin(), s->members.end(), n) == s->members.end()) s->members.push_back(n);
    if (result != nullptr && result != ss) {
        result[0] = ss[0];
        result[1] = ss[1];
    }
    return RTNORM;
}

int acedSSDel(const ads_name ent, const ads_name ss) {
    cadhost::SelSet* s = findSet(ss);
    if (s == nullptr || ent == nullptr) return RTERROR;
    auto it = std::find(s->members.begin(), s->members.end(), cadhost::toName(ent));
    if (it == s->members.end()) return RTERROR;
    // The members behind the removed one move down by one index, so a loop that deletes while
    // counting upwards skips entries.
    s->members.erase(it);
    return RTNORM;
}

// RTERROR means either that the entity is not a member or that the set name is not valid; the
// result does not tell them apart.
int acedSSMemb(const ads_name ent, const ads_name ss) {
    cadhost::SelSet* s = findSet(ss);
    if (s == nullptr || ent == nullptr) return RTERROR;
    const bool in = std::find(s->members.begin(), s->members.end(), cadhost::toName(ent)) != s->members.end();
    return in ? RTNORM : RTERROR;
}

int acedSSLength(const ads_name ss, Adesk::Int32* length) {
    cadhost::SelSet* s = findSet(ss);
    if (s == nullptr || length == nullptr) return RTERROR;
    *length = static_cast<Adesk::Int32>(s->members.size());
    return RTNORM;
}

int acedSSLength(const ads_name ss, long* length) {
    Adesk::Int32 n = 0;
    const int r = acedSSLength(ss, &n);
    if (r == RTNORM) *length = n;
    return r;
}

int acedSSName(const ads_name ss, Adesk::Int32 index, ads_name entity) {
    cadhost::SelSet* s = findSet(ss);
    // Indexes start at 0, so a set of three answers 0 to 2. The negative test must come before the
    // cast, which would turn -1 into a huge unsigned value.
    if (s == nullptr || entity == nullptr || index < 0 || static_cast<std::size_t>(index) >= s->members.size())
        return RTERROR;
    cadhost::fromName(s->members[static_cast<std::size_t>(index)], entity);
    return RTNORM;
}

int acedSSFree(const ads_name ss) {
    if (findSet(ss) == nullptr) return RTERROR;
    // Removes only the set itself; the previous and pickfirst selections keep their own copies,
    // and the number is not given out again.
    cadhost::st().sets.erase(static_cast<long>(ss[0]));
    return RTNORM;
}

// Parses the filter, reduces the mode to its core, gathers matching names in `chosen`, then makes
// that list both the new set and the previous selection. The meaning of pt1 depends on the mode: a
// point for ":E", "C", "W" and "B", a resbuf list for "CP", "WP" and "F".
int acedSSGet(const char* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss) {
    using namespace cadhost;
    if (ss == nullptr) return RTERROR;
    std::vector<FilterTest> tests;
    // Cleared before anything can fail, so that after an error the caller holds a name that is no
    // set: its tag is 0.
    ss[0] = 0;
    ss[1] = 0;
    if (!parseFilter(filter, tests)) return RTERROR;
    std::string m = mode ? internal::upper(mode) : "";
    while (!m.empty() && m[0] == '_') m.erase(0, 1);
    // Underscores are gone by now, so "_:S:E" becomes ":E", and ":S" alone becomes the empty mode.
    if (m.rfind(":S", 0) == 0) m.erase(0, 2);   // single selection: the rest of the mode decides
    AcDbDatabase* db = internal::current()->database();
    std::vector<Name> chosen;
    {
        HostAccess access;
        auto collect = [&](const std::vector<std::pair<AcDbObjectId, AcDbEntity*>>& entities, auto&& test) {
            for (auto& [id, e] : entities) {
                Name n;
                if (test(e) && passes(e, tests) && nameOf(id, n)) chosen.push_back(n);
            }
        };
        // The graphical modes see only what is shown; "X" and the others take every layer.
        auto shown = [](auto&& test) {
            // `test` is captured by value because the lambda passed in is a temporary that is gone
            // when collect runs the returned one.
            return [test](const AcDbEntity* e) { return !onHiddenLayer(e) && test(e); };
        };
        auto fromNames = [&](const std::vector<Name>& names) {
            for (const Name& n : names) {
                ads_name a;
                fromName(n, a);
                AcDbObjectId id;
                // Stored names may point to entities erased since; those are dropped without an
                // error.
                if (!alive(n) || acdbGetObjectId(id, a) != Acad::eOk) continue;
                auto* e = AcDbEntity::cast(peekObject(id));
                if (e != nullptr && passes(e, tests)) chosen.push_back(n);
            }
        };
        // Just a cast at this point. In the list modes pt1 is no array of reals, so p1 must not be
        // read there.
        const auto* p1 = static_cast<const ads_real*>(pt1);
        const auto* p2 = static_cast<const ads_real*>(pt2);
        if (m == "X") {
            collect(layoutEntities(db), [](const AcDbEntity*) { return true; });
        } else if (m == ":E") {
            if (p1 == nullptr) return RTERROR;
            const double r = internal::pickRadius();
            const AcGePoint3d p(p1[0], p1[1], p1[2]);
            collect(entitiesNear(db, {p.x - r, p.y - r, p.x + r, p.y + r}),
                    shown([&](const AcDbEntity* e) { return distanceXY(e, p, r) <= r; }));
        } else if (m == "CP" || m == "WP") {
            const std::vector<P2> poly = pointList(static_cast<const resbuf*>(pt1));
            if (poly.size() < 3) return RTERROR;
            const bool crossing = m == "CP";
            collect(entitiesNear(db, areaOf(poly)),
                    shown([&](const AcDbEntity* e) { return inPolygon(e, poly, crossing); }));
        } else if (m == "F") {
            const std::vector<P2> fence = pointList(static_cast<const resbuf*>(pt1));
            if (fence.size() < 2) return RTERROR;
            collect(entitiesNear(db, areaOf(fence)),
                    shown([&](const AcDbEntity* e) { return crossesFence(e, fence); }));
        } else if (m == "C" || m == "W" || m == "B") {
            if (p1 == nullptr || p2 == nullptr) return RTERROR;
            // "B" takes its kind from the direction: from (10,0) to (0,5) runs right to left and
            // is crossing, from (0,0) to (10,5) is a window. Equal X values give a window.
            const bool crossing = m == "C" || (m == "B" && p1[0] > p2[0]);
            const std::vector<P2> box = boxPolygon(p1, p2);
            collect(entitiesNear(db, areaOf(box)),
                    shown([&](const AcDbEntity* e) { return inPolygon(e, box, crossing); }));
        } else if (m == "L") {
            Name n;
            if (lastOfModelSpace(db, tests, n)) chosen.push_back(n);
        } else if (m == "P") {
            fromNames(st().previous);
        } else if (m == "I") {
            fromNames(st().pickfirst);
        } else if (m.empty()) {
            // A pickfirst selection answers the empty mode without a prompt, even if the filter
            // then rejects its whole content and the call ends in RTERROR.
            if (!st().pickfirst.empty()) {
                fromNames(st().pickfirst);
            } else {
                std::vector<Name> picked;
                const int r = selectInteractively(db, picked);
                // A cancel leaves at once with its own code, and the previous selection stays as
                // it was.
                if (r != RTNORM) return r;
                fromNames(picked);
            }
        } else {
            internal::print("\ncadhost: acedSSGet: mode \"" + std::string(mode) + "\" is not supported\n");
            return RTERROR;
        }
    }
    if (chosen.empty()) return RTERROR;
    // The copy has to come before the move below, which empties `chosen`. Selections that find
    // nothing have already returned and leave the previous one in place.
    st().previous = chosen;
    newSet(std::move(chosen), ss);
    return RTNORM;
}

// An empty pickfirst selection is no error: the result is RTNORM with *pset null. Otherwise each
// call makes a new set, which the caller has to free along with the list.
int acedSSGetFirst(resbuf** gset, resbuf** pset) {
    using namespace cadhost;
    if (gset) *gset = nullptr;
    if (pset) *pset = nullptr;
    std::vector<Name> members;
    for (const Name& n : st().pickfirst)
        if (alive(n)) members.push_back(n);
    // Leaving here when pset is null avoids making a set whose name nobody would receive.
    if (members.empty() || pset == nullptr) return RTNORM;
    ads_name ss;
    newSet(members, ss);
    *pset = acutBuildList(RTPICKS, ss, 0);
    return RTNORM;
}

int acedSSSetFirst(const ads_name pset, const ads_name) {
    using namespace cadhost;
    if (pset == nullptr) {
        st().pickfirst.clear();
        return RTNORM;
    }
    SelSet* s = findSet(pset);
    if (s == nullptr) return RTERROR;
    // The members are copied, so later changes to the set, or freeing it, do not alter the
    // pickfirst selection.
    st().pickfirst = s->members;
    return RTNORM;
}
