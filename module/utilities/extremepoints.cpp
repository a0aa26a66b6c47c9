// tzk_wtblr and tzk_xytblr: the outermost points of a selection.
#include "utilities/extremepoints.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <host/database.h>
#include <host/dbentity.h>
#include <host/editor.h>
#include <host/mfc.h>
#include <host/runtime.h>

#include "common/dbutils.h"
#include "common/geomhelpers.h"
#include "utilities/extremepoints_internal.h"
#include "utilities/setargument.h"

namespace {

// Points whose coordinate differs by no more than this count as level and are kept side by side in
// a list. Accepted allows a line end the same distance from the edge of the extents.
constexpr double kListWindow = 0.0001;
// Far finer than the list window: it settles ties between points and between arc ends, and a bulge
// below it makes a polyline segment straight.
constexpr double kSortWindow = 1e-8;
// Reference for a list that is still empty, with the sign turned against the search, so that the
// first ordinary coordinate beats it and starts the list.
constexpr double kFar = 1e20;

constexpr const char* kSetError = "\nParam(ads_name) error! ";
constexpr const char* kDirectionError = "\nParam error! ";

// The working records of the two functions.
struct CWTblRContext {
    virtual ~CWTblRContext() = default;
    CSetArgument set;
    AcGePoint3d top, bottom, left, right;
    double width = 0.0;
    double height = 0.0;
    AcGePoint3d centre;
    AcGePoint3d extMin, extMax;
};

struct CXyTblRContext {
    virtual ~CXyTblRContext() = default;
    CSetArgument set;
    CString direction;
};

// The candidate list keeps its first point's coordinate as the reference; `beyond` tells a point
// that lies further out than the reference by more than the window.
template <typename Coordinate, typename Beyond>
void Offer(std::vector<AcGePoint3d>& list, const AcGePoint3d& point, double empty, Coordinate coordinate,
           Beyond beyond)
{
    // The reference stays the first point's coordinate even when later points of the list lie
    // slightly further out, so the list cannot creep. With 5.0 kept, 5.00008 joins; 5.00012 is
    // then more than 0.0001 beyond 5.0, clears both and starts a new list.
    const double reference = list.empty() ? empty : coordinate(list.front());
    const double c = coordinate(point);
    if (beyond(c, reference)) {
        list.clear();
        list.push_back(point);
    } else if (std::fabs(reference - c) <= kListWindow) {
        list.push_back(point);
    }
}

double CoordY(const AcGePoint3d& p) { return p.y; }
double CoordX(const AcGePoint3d& p) { return p.x; }

void OfferTop(std::vector<AcGePoint3d>& list, const AcGePoint3d& p)
{
    Offer(list, p, -kFar, CoordY, [](double c, double r) { return c - kListWindow > r; });
}
void OfferBottom(std::vector<AcGePoint3d>& list, const AcGePoint3d& p)
{
    Offer(list, p, kFar, CoordY, [](double c, double r) { return c + kListWindow < r; });
}
void OfferLeft(std::vector<AcGePoint3d>& list, const AcGePoint3d& p)
{
    Offer(list, p, kFar, CoordX, [](double c, double r) { return c + kListWindow < r; });
}
void OfferRight(std::vector<AcGePoint3d>& list, const AcGePoint3d& p)
{
    Offer(list, p, -kFar, CoordX, [](double c, double r) { return c - kListWindow > r; });
}

void OfferArc(const FlatArc& arc, ExtremeLists& lists)
{
    const ArcExtremes e = ArcExtremePoints(arc);
    OfferTop(lists.top, e.top);
    OfferBottom(lists.bottom, e.bottom);
    OfferLeft(lists.left, e.left);
    OfferRight(lists.right, e.right);
}

AcGePoint3d Flat(const AcGePoint2d& p) { return AcGePoint3d(p.x, p.y, 0.0); }

// Merges the extremes of one entity into the running list: a list further out replaces it, one
// level with it joins it.
template <typename Coordinate, typename Beyond>
void MergeInto(std::vector<AcGePoint3d>& running, const std::vector<AcGePoint3d>& fresh, Coordinate coordinate,
               Beyond beyond)
{
    if (fresh.empty()) return;
    if (running.empty()) {
        running = fresh;
        return;
    }
    // The first points stand for their lists, as in Offer. A running top at 10.0 is joined by a
    // fresh one at 10.00005 and replaced by one at 10.5.
    const double r = coordinate(running.front());
    const double f = coordinate(fresh.front());
    if (beyond(f, r))
        running = fresh;
    else if (std::fabs(f - r) <= kListWindow)
        running.insert(running.end(), fresh.begin(), fresh.end());
}

// The first point of the list sorted by `before`; points within the sort window tie, and the
// earlier one of a tie is taken.
AcGePoint3d FirstInOrder(const std::vector<AcGePoint3d>& list, bool (*before)(const AcGePoint3d&, const AcGePoint3d&))
{
    // The list must not be empty; LispXyTblR checks that before calling.
    AcGePoint3d best = list.front();
    for (const AcGePoint3d& p : list)
        if (before(p, best)) best = p;
    return best;
}

// tail holds the address of the link to fill next and moves on with each item. The callers start
// it at their head pointer, so the first item needs no special case and the order of calls is the
// order of the result.
void AppendPoint(resbuf**& tail, const AcGePoint3d& p)
{
    resbuf* rb = acutNewRb(RTPOINT);
    rb->resval.rpoint[0] = p.x;
    rb->resval.rpoint[1] = p.y;
    // The result is flat: the z of lines, circles and extents is dropped here.
    rb->resval.rpoint[2] = 0.0;
    *tail = rb;
    tail = &rb->rbnext;
}

void AppendReal(resbuf**& tail, double value)
{
    resbuf* rb = acutNewRb(RTREAL);
    rb->resval.rreal = value;
    *tail = rb;
    tail = &rb->rbnext;
}

// ---- the probes of tzk_wtblr ---------------------------------------------------------------

enum class Edge { kTop, kBottom, kLeft, kRight };

struct ProbeEdge {
    Edge edge;
    AcGePoint3d from, to;   // the first try
    AcGeVector3d step;      // added per try
    bool higherEnd;         // a line gives its end with the larger y, else the smaller
    AcGePoint3d fallback;
};

// Applied to line ends alone; curve hits are taken as they come. With max.y = 50, a line end at y
// 49.99995 counts as top and one at 49.9 does not.
bool Accepted(Edge edge, const AcGePoint3d& p, const AcGePoint3d& min, const AcGePoint3d& max)
{
    switch (edge) {
    case Edge::kTop: return std::fabs(p.y - max.y) <= kListWindow;
    case Edge::kBottom: return std::fabs(p.y - min.y) <= kListWindow;
    case Edge::kLeft: return std::fabs(p.x - min.x) <= kListWindow;
    case Edge::kRight: return std::fabs(p.x - max.x) <= kListWindow;
    }
    return false;
}

// On equal y the end point is returned for either value of higherEnd.
AcGePoint3d LineEnd(const AcDbLine* line, bool higherEnd)
{
    const AcGePoint3d s = line->startPoint();
    const AcGePoint3d e = line->endPoint();
    if (higherEnd) return s.y > e.y ? s : e;
    return s.y < e.y ? s : e;
}

// Up to 20 tries, the probe moving inwards by 0.001 each time; the fallback corner after that.
AcGePoint3d TouchPoint(const ProbeEdge& probe, const std::vector<AcDbObjectId>& boundary, const AcGePoint3d& min,
                       const AcGePoint3d& max)
{
    // Attempt 0 lies on the edge itself, and the last one 19 * 0.001 = 0.019 inside it. The
    // members are gone through again for each position, so a hit nearer the edge wins over an
    // earlier member hit further in.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const AcGeVector3d shift = probe.step * static_cast<double>(attempt);
        AcDbLine line(probe.from + shift, probe.to + shift);
        for (const AcDbObjectId& id : boundary) {
            AcDbEntity* entity = nullptr;
            if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
            bool found = false;
            AcGePoint3d answer;
            // A line is judged by its end and not intersected, so the probe's position has no
            // influence and the answer is the same at each try.
            if (const AcDbLine* member = AcDbLine::cast(entity)) {
                const AcGePoint3d end = LineEnd(member, probe.higherEnd);
                if (Accepted(probe.edge, end, min, max)) {
                    answer = end;
                    found = true;
                }
            } else {
                AcGePoint3dArray points;
                // Intersecting as projected onto the z = 0 plane lets probe and curve meet
                // although their elevations differ. kOnBothOperands extends neither of them.
                const AcGePlane ground(AcGePoint3d(0.0, 0.0, 0.0), AcGeVector3d(0.0, 0.0, 1.0));
                if (entity->intersectWith(&line, AcDb::kOnBothOperands, ground, points) == Acad::eOk &&
                    points.length() > 0) {
                    answer = points[0];
                    found = true;
                }
            }
            entity->close();
            if (found) return answer;
        }
    }
    return probe.fallback;
}

// The lines, arcs, lightweight polylines and circles of the set, in set order.
std::vector<AcDbObjectId> CurveMembers(const ads_name set)
{
    std::vector<AcDbObjectId> ids;
    Adesk::Int32 length = 0;
    if (acedSSLength(set, &length) != RTNORM) return ids;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name name = {0, 0};
        AcDbObjectId id;
        if (acedSSName(set, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
        AcDbEntity* entity = nullptr;
        if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        const bool wanted = AcDbLine::cast(entity) != nullptr || AcDbArc::cast(entity) != nullptr ||
                            AcDbPolyline::cast(entity) != nullptr || AcDbCircle::cast(entity) != nullptr;
        entity->close();
        if (wanted) ids.push_back(id);
    }
    return ids;
}

}  // namespace

// ---- extreme lists -------------------------------------------------------------------------

FlatArc FlatArcOf(const AcGeCircArc2d& arc)
{
    FlatArc flat;
    flat.centre = arc.center();
    flat.radius = arc.radius();
    flat.start = arc.startPoint();
    flat.end = arc.endPoint();
    flat.clockwise = arc.isClockWise();
    flat.fullTurn = std::fabs(arc.endAng() - arc.startAng()) >= geo::kTwoPi;
    return flat;
}

void PointListExtremes(const AcGePoint3d& point, ExtremeLists& lists)
{
    OfferTop(lists.top, point);
    OfferBottom(lists.bottom, point);
    OfferLeft(lists.left, point);
    OfferRight(lists.right, point);
}

ArcExtremes ArcExtremePoints(const FlatArc& arc)
{
    const AcGePoint3d c(arc.centre.x, arc.centre.y, 0.0);
    const AcGePoint3d s = Flat(arc.start);
    const AcGePoint3d e = Flat(arc.end);
    // The sweep is turned into a counterclockwise range from as to ae, so a clockwise arc swaps
    // its angles. When ae falls below as, a full turn is added: 300 to 60 degrees becomes 300 to
    // 420.
    double as = GetAngle(c, s);
    double ae = GetAngle(c, e);
    if (arc.clockwise) std::swap(as, ae);
    if (arc.fullTurn)
        ae = as + geo::kTwoPi;
    else if (ae < as)
        ae += geo::kTwoPi;
    // The start of the range counts as passed and its end does not. An arc that ends exactly at
    // the top loses nothing by that, since pick then takes that end as the higher one.
    const auto passes = [&](double a) { return a - as > -kSortWindow && ae - a > kSortWindow; };
    // Ends level within the sort window count as equal, and the end point is taken then.
    const auto pick = [&](double sc, double ec, bool larger) {
        if (std::fabs(sc - ec) <= kSortWindow) return e;
        return (larger ? sc > ec : sc < ec) ? s : e;
    };
    const double r = arc.radius;
    ArcExtremes out;
    // Each direction is tested at two angles one turn apart, because ae may go beyond 360 degrees.
    // The range 300 to 420 contains 360, so the right-most point is the centre plus the radius;
    // neither 90 nor 450 lies in it, so the top is the higher end.
    out.top = passes(geo::kHalfPi) || passes(5.0 * geo::kHalfPi) ? AcGePoint3d(c.x, c.y + r, 0.0) : pick(s.y, e.y, true);
    out.bottom = passes(3.0 * geo::kHalfPi) || passes(7.0 * geo::kHalfPi) ? AcGePoint3d(c.x, c.y - r, 0.0)
                                                                          : pick(s.y, e.y, false);
    out.left = passes(geo::kPi) || passes(3.0 * geo::kPi) ? AcGePoint3d(c.x - r, c.y, 0.0) : pick(s.x, e.x, false);
    out.right = passes(0.0) || passes(geo::kTwoPi) ? AcGePoint3d(c.x + r, c.y, 0.0) : pick(s.x, e.x, true);
    return out;
}

void PolylineExtremePoints(const AcDbPolyline* polyline, ExtremeLists& lists)
{
    const unsigned int count = polyline->numVerts();
    // Without this, count - 1 would wrap around for an unsigned zero.
    if (count == 0) return;
    // A closed polyline has one more segment, from the last vertex back to the first; the modulo
    // below finds that vertex. An open one with a single vertex has no segment and offers nothing.
    const unsigned int segments = polyline->isClosed() ? count : count - 1;
    for (unsigned int i = 0; i < segments; ++i) {
        const unsigned int next = (i + 1) % count;
        AcGePoint2d a;
        AcGePoint2d b;
        double bulge = 0.0;
        polyline->getPointAt(i, a);
        polyline->getPointAt(next, b);
        polyline->getBulgeAt(i, bulge);
        // Bulge 1 is a half circle, counterclockwise. From (0,0) to (10,0) it has centre (5,0) and
        // radius 5 and sweeps from 180 to 360 degrees, so it passes 270 and gives the bottom
        // (5,-5), which neither vertex shows.
        if (std::fabs(bulge) >= kSortWindow) {
            const AcGeCircArc2d arc(a, b, bulge, true);
            FlatArc flat = FlatArcOf(arc);
            // The vertices themselves replace the ends computed from the arc, so a straight
            // neighbour and this segment offer the same shared point. An arc between two vertices
            // is never a whole circle.
            flat.start = a;
            flat.end = b;
            flat.fullTurn = false;
            OfferArc(flat, lists);
            continue;
        }
        // A vertex shared by two segments is offered twice and can stand in a list twice;
        // FirstInOrder takes the earlier of equals, so the result does not change.
        const AcGePoint3d pa = Flat(a);
        const AcGePoint3d pb = Flat(b);
        OfferTop(lists.top, pa);
        OfferTop(lists.top, pb);
        OfferBottom(lists.bottom, pa);
        OfferBottom(lists.bottom, pb);
        OfferRight(lists.right, pa);
        OfferRight(lists.right, pb);
        OfferLeft(lists.left, pa);
        OfferLeft(lists.left, pb);
    }
}

// Adds to the lists without clearing them and leaves them untouched when it returns false.
// LispXyTblR passes fresh lists for each entity, so that its extremes are settled before they are
// merged.
bool EntityExtremePoints(AcDbObjectId id, ExtremeLists& lists)
{
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) return false;
    bool known = true;
    if (const AcDbLine* line = AcDbLine::cast(entity)) {
        PointListExtremes(line->startPoint(), lists);
        PointListExtremes(line->endPoint(), lists);
    } else if (const AcDbCircle* circle = AcDbCircle::cast(entity)) {
        const AcGePoint3d c = circle->center();
        const double r = circle->radius();
        PointListExtremes(AcGePoint3d(c.x, c.y + r, c.z), lists);
        PointListExtremes(AcGePoint3d(c.x, c.y - r, c.z), lists);
        PointListExtremes(AcGePoint3d(c.x - r, c.y, c.z), lists);
        PointListExtremes(AcGePoint3d(c.x + r, c.y, c.z), lists);
    } else if (const AcDbArc* arc = AcDbArc::cast(entity)) {
        // The world ends, not the own-system angles: an arc drawn about -Z runs clockwise in the
        // world and its angles are measured from -X.
        AcGePoint3d s;
        AcGePoint3d e;
        arc->getStartPoint(s);
        arc->getEndPoint(e);
        // Angles that wrap past zero give a negative difference: from 270 to 0 degrees is -270,
        // plus 360 makes 90. Equal angles come out as a whole turn.
        double sweep = arc->endAngle() - arc->startAngle();
        if (sweep <= 0.0) sweep += geo::kTwoPi;
        FlatArc flat;
        flat.centre = AcGePoint2d(arc->center().x, arc->center().y);
        flat.radius = arc->radius();
        flat.start = AcGePoint2d(s.x, s.y);
        flat.end = AcGePoint2d(e.x, e.y);
        flat.clockwise = arc->normal().z < 0.0;
        flat.fullTurn = sweep >= geo::kTwoPi;
        OfferArc(flat, lists);
    } else if (const AcDbPolyline* polyline = AcDbPolyline::cast(entity)) {
        PolylineExtremePoints(polyline, lists);
    } else {
        known = false;
    }
    entity->close();
    return known;
}

// False both for (a, b) and for (b, a) means a tie. The window keeps rounding differences up to
// 1e-8 from deciding the order, so the position in the list decides.
bool ComparePointDescY(const AcGePoint3d& a, const AcGePoint3d& b) { return a.y - b.y > kSortWindow; }
bool ComparePointAscY(const AcGePoint3d& a, const AcGePoint3d& b) { return a.y - b.y < -kSortWindow; }
bool ComparePointAscX(const AcGePoint3d& a, const AcGePoint3d& b) { return a.x - b.x < -kSortWindow; }
bool ComparePointDescX(const AcGePoint3d& a, const AcGePoint3d& b) { return a.x - b.x > kSortWindow; }

// ---- the two functions ---------------------------------------------------------------------

void LispWTblR(const resbuf* args, resbuf*& result)
{
    // Set before anything can fail, so that each early return hands back null.
    result = nullptr;
    CWTblRContext context;
    if (!context.set.Read(args)) {
        acutPrintf("%s", kSetError);
        return;
    }
    const std::vector<AcDbObjectId> members = CurveMembers(context.set.set);
    if (members.empty()) return;
    std::vector<AcDbObjectId> boundary;
    AcDbExtents extents;
    if (SelectBoundaryEntities(members, boundary, extents) <= 0) return;

    const AcGePoint3d min = extents.minPoint();
    const AcGePoint3d max = extents.maxPoint();
    context.width = max.x - min.x;
    context.height = max.y - min.y;
    context.centre = AcGePoint3d((min.x + max.x) / 2.0, (min.y + max.y) / 2.0, 0.0);
    context.extMin = min;
    context.extMax = max;

    // The probes overshoot the extents by 10 at both ends. Top and right start at the maximum and
    // step back, bottom and left start at the minimum and step forward. With max.y = 40 the top
    // probe runs at 40, 39.999 and so on down to 39.981.
    const ProbeEdge probes[] = {
        {Edge::kTop, AcGePoint3d(min.x - 10.0, max.y, max.z), AcGePoint3d(max.x + 10.0, max.y, max.z),
         AcGeVector3d(0.0, -0.001, 0.0), true, max},
        {Edge::kBottom, AcGePoint3d(min.x - 10.0, min.y, min.z), AcGePoint3d(max.x + 10.0, min.y, min.z),
         AcGeVector3d(0.0, 0.001, 0.0), false, min},
        {Edge::kLeft, AcGePoint3d(min.x, min.y - 10.0, min.z), AcGePoint3d(min.x, max.y + 10.0, min.z),
         AcGeVector3d(0.001, 0.0, 0.0), false, min},
        {Edge::kRight, AcGePoint3d(max.x, min.y - 10.0, max.z), AcGePoint3d(max.x, max.y + 10.0, max.z),
         AcGeVector3d(-0.001, 0.0, 0.0), true, max},
    };
    context.top = TouchPoint(probes[0], boundary, min, max);
    context.bottom = TouchPoint(probes[1], boundary, min, max);
    context.left = TouchPoint(probes[2], boundary, min, max);
    context.right = TouchPoint(probes[3], boundary, min, max);

    // Position alone tells the ten items apart: the points top, bottom, left and right, then
    // width, height, centre x and centre y, then the two corners of the extents.
    resbuf* head = nullptr;
    resbuf** tail = &head;
    AppendPoint(tail, context.top);
    AppendPoint(tail, context.bottom);
    AppendPoint(tail, context.left);
    AppendPoint(tail, context.right);
    AppendReal(tail, context.width);
    AppendReal(tail, context.height);
    AppendReal(tail, context.centre.x);
    AppendReal(tail, context.centre.y);
    AppendPoint(tail, context.extMin);
    AppendPoint(tail, context.extMax);
    result = head;
}

void LispXyTblR(const resbuf* args, resbuf*& result)
{
    result = nullptr;
    CXyTblRContext context;
    if (!context.set.Read(args)) {
        acutPrintf("%s", kSetError);
        return;
    }
    const resbuf* second = args->rbnext;
    if (second == nullptr || second->restype != RTSTR || second->resval.rstring == nullptr) {
        acutPrintf("%s", kDirectionError);
        return;
    }
    // Only a-z change, whatever the locale.
    std::string direction = second->resval.rstring;
    for (char& ch : direction)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    context.direction = direction.c_str();

    Adesk::Int32 length = 0;
    if (acedSSLength(context.set.set, &length) != RTNORM || length <= 0) return;
    ExtremeLists running;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name name = {0, 0};
        AcDbObjectId id;
        if (acedSSName(context.set.set, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
        ExtremeLists fresh;
        if (!EntityExtremePoints(id, fresh)) continue;
        // f is the fresh coordinate and r the running one. The difference is turned round for
        // bottom and left, where further out means smaller.
        MergeInto(running.top, fresh.top, CoordY, [](double f, double r) { return f - r > kListWindow; });
        MergeInto(running.bottom, fresh.bottom, CoordY, [](double f, double r) { return r - f > kListWindow; });
        MergeInto(running.left, fresh.left, CoordX, [](double f, double r) { return r - f > kListWindow; });
        MergeInto(running.right, fresh.right, CoordX, [](double f, double r) { return f - r > kListWindow; });
    }
    if (running.top.empty()) return;

    const std::vector<AcGePoint3d>* first = nullptr;
    const std::vector<AcGePoint3d>* other = nullptr;
    bool (*order)(const AcGePoint3d&, const AcGePoint3d&) = nullptr;
    // U and D ask for the left-most and right-most points, L and R for the top and bottom ones;
    // the letter then picks among level points. For a rectangle from (0,0) to (10,5) the left list
    // holds (0,0) and (0,5), and U gives (0,5) and (10,5).
    if (direction == "U" || direction == "D") {
        first = &running.left;
        other = &running.right;
        order = direction == "U" ? ComparePointDescY : ComparePointAscY;
    } else if (direction == "L" || direction == "R") {
        first = &running.top;
        other = &running.bottom;
        order = direction == "L" ? ComparePointAscX : ComparePointDescX;
    } else {
        return;
    }
    if (first->empty() || other->empty()) return;
    resbuf* head = nullptr;
    resbuf** tail = &head;
    AppendPoint(tail, FirstInOrder(*first, order));
    AppendPoint(tail, FirstInOrder(*other, order));
    result = head;
}
