#include "wirecut/autowirepath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/containment.h"
#include "common/dbutils.h"
#include "common/geomhelpers.h"
#include "common/polyedit.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "shell/modulestate.h"
#include "wirecut/chain.h"
#include "wirecut/threadpointfinder.h"
#include "wirecut/wirepath.h"
#include "wirecut/wirepathargs.h"
#include "wirecut/wirepathbuilder.h"

namespace {

using wpargs::NextItem;
using wpargs::Read;

CWirePathParamsEx Presets()
{
    CWirePathParamsEx p;
    p.leadLength = 3.0;
    p.oilHeight = 0.4;
    p.oilWidth = 1.2;
    p.arcPenalty = 2.0;
    p.minSegmentLength = 2.0;
    p.circleStartAngle = 45.0;
    p.offCentreDiameter = 16.0;
    p.minContourDiameter = 2.0;
    p.circleArcCount = 0;
    p.clearanceRadius = 2.0;
    p.cutInFraction = 0.5;
    p.cornerClearance = 1.2;
    return p;
}

struct IdHash {
    std::size_t operator()(const AcDbObjectId& id) const { return std::hash<const void*>()(id.stub()); }
};
using IdSet = std::unordered_set<AcDbObjectId, IdHash>;

// ---- the marker lists ------------------------------------------------------------------------

// Points are equal within the global tolerance, so a grid of cells much wider than it finds the
// equal ones among the few in the cells around a point.
struct Cell {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const Cell&) const = default;
};
struct CellHash {
    std::size_t operator()(const Cell& c) const
    {
        return std::hash<std::int64_t>()(c.x) ^ (std::hash<std::int64_t>()(c.y) * 0x9E3779B97F4A7C15ull);
    }
};
constexpr double kCellSize = 1e-3;

std::int64_t CellOf(double v)
{
    // Far-away or unusable coordinates share one cell; the exact test still decides.
    if (!(std::fabs(v) <= wpargs::kMaxMagnitude)) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::floor(v / kCellSize));
}

// One of the lists the passes share: ids in list order with the point (a POINT's position, a
// circle's centre) and radius read once. A removed entry leaves a hole, so positions never shift
// and a walk by position visits each entry left exactly once.
class CMarkerList {
public:
    struct Entry {
        AcDbObjectId id;
        AcGePoint3d at{0.0, 0.0, 0.0};
        double radius = 0.0;
        bool readable = false;  // false: the id opened as no point or circle when listed
        bool live = true;
    };

    void Append(const AcDbObjectId& id, const AcGePoint3d& at, double radius, bool readable)
    {
        const std::size_t pos = entries.size();
        entries.push_back({id, at, radius, readable, true});
        positions[id] = pos;
        if (readable) cells[Cell{CellOf(at.x), CellOf(at.y)}].push_back(pos);
    }

    // Reads a point's position or a circle's centre and radius.
    void AppendFromDrawing(const AcDbObjectId& id)
    {
        AcDbEntity* entity = nullptr;
        AcGePoint3d at(0.0, 0.0, 0.0);
        double radius = 0.0;
        bool readable = false;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) == Acad::eOk) {
            if (const AcDbPoint* point = AcDbPoint::cast(entity)) {
                at = point->position();
                readable = true;
            } else if (const AcDbCircle* circle = AcDbCircle::cast(entity)) {
                at = circle->center();
                radius = circle->radius();
                readable = true;
            }
            entity->close();
        }
        Append(id, at, radius, readable);
    }

    std::size_t Size() const { return entries.size(); }
    const Entry& At(std::size_t pos) const { return entries[pos]; }

    // The position of a listed id, or -1.
    std::ptrdiff_t PositionOf(const AcDbObjectId& id) const
    {
        const auto it = positions.find(id);
        return it == positions.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
    }
    bool Contains(const AcDbObjectId& id) const { return PositionOf(id) >= 0; }

    void Remove(std::size_t pos)
    {
        Entry& e = entries[pos];
        if (!e.live) return;
        e.live = false;
        positions.erase(e.id);
    }

    // Live positions whose point equals `at`, in no particular order.
    std::vector<std::size_t> EqualAt(const AcGePoint3d& at) const
    {
        std::vector<std::size_t> found;
        const double tol = AcGeContext::gTol.equalPoint();
        const std::int64_t xs[] = {CellOf(at.x - tol), CellOf(at.x + tol)};
        const std::int64_t ys[] = {CellOf(at.y - tol), CellOf(at.y + tol)};
        for (int i = 0; i < 2; ++i) {
            if (i == 1 && xs[1] == xs[0]) break;
            for (int j = 0; j < 2; ++j) {
                if (j == 1 && ys[1] == ys[0]) break;
                const auto it = cells.find(Cell{xs[i], ys[j]});
                if (it == cells.end()) continue;
                for (std::size_t pos : it->second) {
                    if (entries[pos].live && entries[pos].at == at) found.push_back(pos);
                }
            }
        }
        return found;
    }

    std::vector<AcDbObjectId> Ids() const
    {
        std::vector<AcDbObjectId> ids;
        for (const Entry& e : entries) {
            if (e.live) ids.push_back(e.id);
        }
        return ids;
    }

private:
    std::vector<Entry> entries;
    std::unordered_map<AcDbObjectId, std::size_t, IdHash> positions;
    std::unordered_map<Cell, std::vector<std::size_t>, CellHash> cells;
};

struct MarkerLists {
    CMarkerList points;
    CMarkerList circles;
    // Markers taken out of the lists whose erasure waits for their path: until then they count
    // as gone, so every later contour sees the lists it would see had they been erased at once.
    IdSet retired;
};

MarkerLists MakeLists(const std::vector<AcDbObjectId>& circles, const std::vector<AcDbObjectId>& points)
{
    MarkerLists lists;
    for (const AcDbObjectId& id : circles) lists.circles.AppendFromDrawing(id);
    for (const AcDbObjectId& id : points) lists.points.AppendFromDrawing(id);
    return lists;
}

// ---- what a contour's box picks ----------------------------------------------------------------

struct Picked {
    AcDbObjectId id;
    AcGePoint3d at{0.0, 0.0, 0.0};  // position or centre
    double radius = 0.0;
};

struct PickedMarkers {
    std::vector<Picked> points;
    std::vector<Picked> circles;
};

// The points and circles that the crossing selection of the entity's extents picks, `self` and
// retired markers left out, in the selection's order.
PickedMarkers PickAround(const AcDbObjectId& self, const MarkerLists& lists)
{
    PickedMarkers picked;
    AcDbExtents extents;
    if (!GetEntityExtents(self, extents)) return picked;
    std::vector<AcDbObjectId> ids;
    SelectCrossingBox(extents.minPoint(), extents.maxPoint(), ids);
    for (const AcDbObjectId& id : ids) {
        if (id == self || lists.retired.count(id) != 0) continue;
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        if (const AcDbPoint* point = AcDbPoint::cast(entity)) {
            picked.points.push_back({id, point->position(), 0.0});
        } else if (const AcDbCircle* circle = AcDbCircle::cast(entity)) {
            picked.circles.push_back({id, circle->center(), circle->radius()});
        }
        entity->close();
    }
    return picked;
}

// A NaN radius sorts last, so that the order stays a strict weak ordering.
double SortKey(double radius) { return std::isnan(radius) ? -HUGE_VAL : radius; }

// The order of SortCirclesByRadius: each goes before the first one not larger, which is a
// stable sort by radius, largest first, of the list taken backwards.
template <class T, class RadiusOf>
void SortByRadius(std::vector<T>& items, RadiusOf radiusOf)
{
    std::reverse(items.begin(), items.end());
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return SortKey(radiusOf(a)) > SortKey(radiusOf(b)); });
}

// Markers found in the drawing join the lists: every point not yet listed; else, when no circle
// marker is listed yet, those of the least radius, from the smallest end of their sorted order.
void AppendMarkers(const std::vector<Picked>& pointMarkers, const std::vector<Picked>& circleMarkers, MarkerLists& lists)
{
    if (!pointMarkers.empty()) {
        for (const Picked& p : pointMarkers) {
            if (!lists.points.Contains(p.id)) lists.points.Append(p.id, p.at, 0.0, true);
        }
        return;
    }
    if (circleMarkers.empty()) return;
    for (const Picked& c : circleMarkers) {
        if (lists.circles.Contains(c.id)) return;
    }
    std::vector<Picked> sorted = circleMarkers;
    SortByRadius(sorted, [](const Picked& c) { return c.radius; });
    const double least = sorted.back().radius;
    for (auto it = sorted.rbegin(); it != sorted.rend() && it->radius == least; ++it) {
        lists.circles.Append(it->id, it->at, it->radius, true);
    }
}

struct Marker {
    bool isPoint = false;
    std::size_t pos = 0;  // in its list
    AcGePoint3d at{0.0, 0.0, 0.0};
    double radius = 0.0;
};

// The first listed point among the picked that `inside` accepts; else the last listed circle
// among the picked that it accepts. Walks the picked, not the lists, by their list positions.
template <class Inside>
bool FindMarker(const PickedMarkers& picked, const MarkerLists& lists, Inside inside, Marker& marker)
{
    std::vector<std::pair<std::size_t, const Picked*>> candidates;
    for (const Picked& p : picked.points) {
        const std::ptrdiff_t pos = lists.points.PositionOf(p.id);
        if (pos >= 0) candidates.emplace_back(static_cast<std::size_t>(pos), &p);
    }
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [pos, p] : candidates) {
        if (inside(p->at)) {
            marker = {true, pos, p->at, 0.0};
            return true;
        }
    }
    candidates.clear();
    for (const Picked& c : picked.circles) {
        const std::ptrdiff_t pos = lists.circles.PositionOf(c.id);
        if (pos >= 0) candidates.emplace_back(static_cast<std::size_t>(pos), &c);
    }
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [pos, c] : candidates) {
        if (inside(c->at)) {
            marker = {false, pos, c->at, c->radius};
            return true;
        }
    }
    return false;
}

// With "Y" the marker and its duplicates leave their list: for a point every listed point from
// the marker on at its position; for a circle every listed circle from the marker back to the
// start with its centre and exactly its radius (`keep` excepted). They are erased later, once
// the path exists.
void TakeMarker(const Marker& marker, MarkerLists& lists, const AcDbObjectId& keep, std::vector<AcDbObjectId>& erase)
{
    CMarkerList& list = marker.isPoint ? lists.points : lists.circles;
    std::vector<std::size_t> found = list.EqualAt(marker.at);
    std::sort(found.begin(), found.end());
    for (std::size_t pos : found) {
        const CMarkerList::Entry& e = list.At(pos);
        const bool duplicate = marker.isPoint ? pos >= marker.pos : pos <= marker.pos && e.radius == marker.radius;
        if (!duplicate || e.id == keep) continue;
        // An entity erased since it was listed (a source contour) has no point any more.
        if (e.id.isErased()) continue;
        erase.push_back(e.id);
        lists.retired.insert(e.id);
        list.Remove(pos);
    }
}

void EraseAll(const std::vector<AcDbObjectId>& ids)
{
    for (const AcDbObjectId& id : ids) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk) continue;
        entity->erase();
        entity->close();
    }
}

bool YesFlag(const CString& flag) { return flag == "Y"; }

// ---- the passes --------------------------------------------------------------------------------

bool IsClosedPolyline(const AcDbObjectId& id)
{
    AcDbPolyline* polyline = nullptr;
    if (acdbOpenObject(polyline, id, AcDb::kForRead) != Acad::eOk) return false;
    const bool closed = polyline->isClosed();
    polyline->close();
    return closed;
}

// Threading and cut-in points of one polyline contour, held open for read.
bool ChoosePolylinePoints(const AcDbPolyline* contour, const AcDbObjectId& id, CWirePathParamsEx& rec,
                          MarkerLists& lists, std::vector<AcDbObjectId>& erase)
{
    if (rec.side == "O") {
        rec.shiftEntry = "Y";
        if (!FindThreadingPoint(contour, rec)) return false;
        rec.threadPoint = rec.cutInPoint;
        return true;
    }

    const PickedMarkers picked = PickAround(id, lists);
    std::vector<Picked> circleMarkers;
    for (const Picked& c : picked.circles) {
        if (ClassifyPointInPolyline(contour, c.at) == 0) circleMarkers.push_back(c);
    }
    AppendMarkers(picked.points, circleMarkers, lists);

    Marker marker;
    const bool found = FindMarker(picked, lists, [&](const AcGePoint3d& at) {
        return ClassifyPointInPolyline(contour, at) == 0;
    }, marker);
    if (!found) return FindThreadingPoint(contour, rec);

    if (YesFlag(rec.markerFlag)) TakeMarker(marker, lists, gNullObjectId, erase);
    if (!FindCutInPoint(contour, marker.at, rec)) return false;
    rec.moveThreadPoint = "N";
    return true;
}

void PolylinePass(const std::vector<AcDbObjectId>& polylines, MarkerLists& lists, const CWirePathParamsEx& params,
                  std::vector<AcDbObjectId>& pathIds)
{
    for (const AcDbObjectId& id : polylines) {
        // Only closed polylines are contours: a wire path (open, its loop closed by its lead-in)
        // would otherwise get a path of its own, and its lead-in merged away, at every call over
        // the same drawing.
        if (!IsClosedPolyline(id)) continue;
        CWirePathParamsEx rec = params;
        MergePolylineSegments(id);
        AcDbPolyline* contour = nullptr;
        if (acdbOpenObject(contour, id, AcDb::kForRead) != Acad::eOk) continue;
        std::vector<AcDbObjectId> erase;
        const bool chosen = ChoosePolylinePoints(contour, id, rec, lists, erase);
        contour->close();
        if (!chosen) continue;

        AcDbObjectId path = gNullObjectId;
        BuildLeadInWirePath(id, rec, path);
        if (path.isNull()) continue;
        // From vertex 1 on, as tzk_wpath does: the lead-in is never merged into the contour.
        MergeOpenPolylineSegments(path);
        pathIds.push_back(path);
        EraseAll(erase);
    }
}

// Threading and cut-in points of one circle contour, held open for read; false for a start hole.
bool ChooseCirclePoints(const AcDbCircle* circle, const AcDbObjectId& id, CWirePathParamsEx& rec,
                        MarkerLists& lists, std::vector<AcDbObjectId>& erase)
{
    const AcGePoint3d c = circle->center();
    const double r = circle->radius();
    const double a0 = rec.circleStartAngle * geo::kPi / 180.0;

    if (rec.side == "O") {
        const AcGePoint3d p = PolarPoint(c, a0, r);
        rec.threadPoint = rec.cutInPoint = p;
        rec.shiftEntry = "N";
        return true;
    }
    if (!(2.0 * r > rec.minContourDiameter)) return false;

    const PickedMarkers picked = PickAround(id, lists);
    std::vector<Picked> pointMarkers;
    for (const Picked& p : picked.points) {
        if (r - p.at.distanceTo(c) > 0.0001) pointMarkers.push_back(p);
    }
    std::vector<Picked> circleMarkers;
    for (const Picked& other : picked.circles) {
        if (!(other.radius < r)) continue;
        AcDbCircle* probe = nullptr;
        if (acdbOpenObject(probe, other.id, AcDb::kForRead) != Acad::eOk) continue;
        AcGePoint3dArray points;
        const bool meets = circle->intersectWith(probe, AcDb::kOnBothOperands, points) == Acad::eOk && points.length() > 0;
        probe->close();
        if (!meets) circleMarkers.push_back(other);
    }
    AppendMarkers(pointMarkers, circleMarkers, lists);

    Marker marker;
    const bool found = FindMarker(picked, lists, [&](const AcGePoint3d& at) { return at.distanceTo(c) < r; }, marker);
    if (!found) {
        const AcGePoint3d p = PolarPoint(c, a0, r);
        const bool offCentre = 2.0 * r >= rec.offCentreDiameter && r > rec.leadLength;
        rec.threadPoint = offCentre ? PolarPoint(p, a0, -rec.leadLength) : c;
        rec.cutInPoint = p;
        return true;
    }
    if (YesFlag(rec.markerFlag)) TakeMarker(marker, lists, id, erase);
    const double angle = c == marker.at ? a0 : GetAngle(c, marker.at);
    rec.threadPoint = marker.at;
    rec.cutInPoint = PolarPoint(c, angle, r);
    return true;
}

void CirclePass(MarkerLists& lists, const CWirePathParamsEx& params, std::vector<AcDbObjectId>& pathIds)
{
    // By position: circles appended on the way are visited too, removed ones are not.
    for (std::size_t pos = 0; pos < lists.circles.Size(); ++pos) {
        if (!lists.circles.At(pos).live) continue;
        const AcDbObjectId id = lists.circles.At(pos).id;
        CWirePathParamsEx rec = params;
        rec.moveThreadPoint = "N";
        AcDbCircle* circle = nullptr;
        if (acdbOpenObject(circle, id, AcDb::kForRead) != Acad::eOk) continue;
        std::vector<AcDbObjectId> erase;
        const bool chosen = ChooseCirclePoints(circle, id, rec, lists, erase);
        circle->close();
        if (!chosen) continue;

        AcDbObjectId path = gNullObjectId;
        MakeCircleWirePathArcs(id, rec, path);
        if (path.isNull()) continue;
        pathIds.push_back(path);
        EraseAll(erase);
    }
}

}  // namespace

bool ReadAwPathArguments(const resbuf* rb, CWirePathParamsEx& p, bool& asSet)
{
    p = Presets();
    CString kind;
    if (!wpargs::ReadString(rb, kind)) return false;
    rb = NextItem(rb);
    if (!wpargs::ReadString(rb, p.contourKinds)) return false;
    rb = NextItem(rb);

    struct Step {
        Read (*read)(const resbuf*, double&);
        double* field;
    };
    const Step numbers[] = {{wpargs::ReadNumber, &p.circleStartAngle},
                            {wpargs::ReadNumber, &p.offCentreDiameter},
                            {wpargs::ReadNumber, &p.minContourDiameter}};
    for (const Step& s : numbers) {
        if (s.read(rb, *s.field) != Read::kTaken) return false;
        rb = NextItem(rb);
    }
    if (wpargs::ReadInteger(rb, p.circleArcCount) != Read::kTaken) return false;
    rb = NextItem(rb);
    if (wpargs::ReadRealOrIntText(rb, p.arcPenalty) != Read::kTaken) return false;
    rb = NextItem(rb);
    if (wpargs::ReadNumber(rb, p.minSegmentLength) != Read::kTaken) return false;
    rb = NextItem(rb);
    if (!wpargs::ReadString(rb, p.markerFlag)) return false;
    rb = NextItem(rb);
    if (wpargs::ReadInteger(rb, p.mode) != Read::kTaken) return false;
    rb = NextItem(rb);
    if (wpargs::ReadRealOrIntText(rb, p.direction) != Read::kTaken) return false;
    rb = NextItem(rb);
    CString* strings[] = {&p.side, &p.moveThreadPoint, &p.layer, &p.eraseFlag};
    for (CString* text : strings) {
        if (!wpargs::ReadString(rb, *text)) return false;
        rb = NextItem(rb);
    }
    if (wpargs::ReadReal(rb, p.leadLength) != Read::kTaken) return false;
    rb = NextItem(rb);

    // Optional: another type keeps the preset and the walk goes on.
    const Step optional[] = {{wpargs::ReadReal, &p.oilWidth},         {wpargs::ReadReal, &p.oilHeight},
                             {wpargs::ReadReal, &p.clearanceRadius},  {wpargs::ReadNumber, &p.cutInFraction},
                             {wpargs::ReadNumber, &p.minLongestLine}, {wpargs::ReadNumber, &p.cornerClearance}};
    for (const Step& s : optional) {
        if (rb == nullptr) break;
        if (s.read(rb, *s.field) == Read::kRefused) return false;
        rb = NextItem(rb);
    }

    p.entryFraction = p.cutInFraction;
    p.moveThreadPoint = "Y";
    p.arcLeadFlag = "N";
    p.shiftEntry = "N";
    kind.MakeUpper();
    p.contourKinds.MakeUpper();
    p.markerFlag.MakeUpper();
    p.eraseFlag.MakeUpper();
    p.side.MakeUpper();

    if (p.leadLength < 0.0 || !wpargs::IsSide(p.side)) return false;
    // The builder refuses negative oil sizes for every contour alike; say so once instead.
    if (p.mode != 0 && (p.oilWidth < 0.0 || p.oilHeight < 0.0)) return false;
    asSet = kind == "M";
    return true;
}

void SplitSelectionByType(const ads_name ss, std::vector<AcDbObjectId>& polylines, std::vector<AcDbObjectId>& circles,
                          std::vector<AcDbObjectId>& points)
{
    Adesk::Int32 length = 0;
    if (acedSSLength(ss, &length) != RTNORM) return;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name name;
        AcDbObjectId id;
        if (acedSSName(ss, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        if (AcDbPolyline::cast(entity) != nullptr) {
            polylines.push_back(id);
        } else if (AcDbCircle::cast(entity) != nullptr) {
            circles.push_back(id);
        } else if (AcDbPoint::cast(entity) != nullptr) {
            points.push_back(id);
        }
        entity->close();
    }
}

void SortCirclesByRadius(std::vector<AcDbObjectId>& ids)
{
    std::vector<std::pair<AcDbObjectId, double>> circles;
    for (const AcDbObjectId& id : ids) {
        AcDbCircle* circle = nullptr;
        if (acdbOpenObject(circle, id, AcDb::kForRead) != Acad::eOk) continue;
        circles.emplace_back(id, circle->radius());
        circle->close();
    }
    SortByRadius(circles, [](const auto& c) { return c.second; });
    ids.clear();
    for (const auto& c : circles) ids.push_back(c.first);
}

void AutoWirePathPolylines(const std::vector<AcDbObjectId>& polylines, std::vector<AcDbObjectId>& circles,
                           std::vector<AcDbObjectId>& points, const CWirePathParamsEx& params,
                           std::vector<AcDbObjectId>& pathIds)
{
    MarkerLists lists = MakeLists(circles, points);
    PolylinePass(polylines, lists, params, pathIds);
    circles = lists.circles.Ids();
    points = lists.points.Ids();
}

void AutoWirePathCircles(std::vector<AcDbObjectId>& circles, std::vector<AcDbObjectId>& points,
                         const CWirePathParamsEx& params, std::vector<AcDbObjectId>& pathIds)
{
    MarkerLists lists = MakeLists(circles, points);
    CirclePass(lists, params, pathIds);
    circles = lists.circles.Ids();
    points = lists.points.Ids();
}

void LispAwPath(const resbuf* args, std::vector<AcDbObjectId>& pathIds, bool& asSet)
{
    pathIds.clear();
    asSet = false;
    ads_name ss = {0, 0};
    bool made = false;
    if (!wpargs::ReadSelection(args, ss, made)) return;
    // The caller's set goes too: the function takes it over.
    CSelSetGuard guard(ss);

    CWirePathParamsEx params;
    bool set = false;
    if (!ReadAwPathArguments(NextItem(args), params, set)) {
        acutPrintf("\n Parameters error!");
        return;
    }
    asSet = set;

    std::vector<AcDbObjectId> polylines, circles, points;
    SplitSelectionByType(ss, polylines, circles, points);
    SortCirclesByRadius(circles);
    // Both passes share the lists, so the circle pass sees them as the polyline pass left them.
    MarkerLists lists = MakeLists(circles, points);
    if (params.contourKinds.Find('P') >= 0) PolylinePass(polylines, lists, params, pathIds);
    if (params.contourKinds.Find('C') >= 0) CirclePass(lists, params, pathIds);
}
