#include "conversion/twopointfillet.h"

#include <cmath>
#include <utility>
#include <vector>

#include "common/dbutils.h"
#include "common/fillet.h"
#include "common/geomhelpers.h"
#include "common/polyedit.h"
#include "common/polysegment.h"
#include "host/dbentity.h"
#include "host/dxf.h"
#include "host/editor.h"
#include "host/mfc.h"
#include "host/runtime.h"
#include "wirecut/wirepathargs.h"

namespace {

constexpr const char* kParamError = "\n Parameters error!";
constexpr double kSmallRadius = 0.0001;
constexpr double kSweepWindow = 0.0001;

// A selection set that is freed when it goes out of scope.
class CPickSet {
public:
    CPickSet() = default;
    ~CPickSet()
    {
        if (m_live) acedSSFree(name);
    }
    CPickSet(const CPickSet&) = delete;
    CPickSet& operator=(const CPickSet&) = delete;

    // Entities at the point; the set is held only when something was found.
    int Pick(const AcGePoint3d& pt)
    {
        const int count = PickAtPoint(pt, name);
        m_live = count > 0;
        return count;
    }
    bool First(ads_name ent) const { return m_live && acedSSName(name, 0, ent) == RTNORM; }

    ads_name name = {0, 0};

private:
    bool m_live = false;
};

AcDbObjectId IdOf(const ads_name ent)
{
    AcDbObjectId id;
    if (acdbGetObjectId(id, ent) != Acad::eOk) id.setNull();
    return id;
}

bool IsPolyline(AcDbObjectId id)
{
    AcDbEntity* ent = nullptr;
    if (acdbOpenAcDbEntity(ent, id, AcDb::kForRead) != Acad::eOk) return false;
    const bool yes = ent->isKindOf(AcDbPolyline::desc());
    ent->close();
    return yes;
}

bool EraseEntity(AcDbObjectId id)
{
    AcDbEntity* ent = nullptr;
    if (acdbOpenAcDbEntity(ent, id, AcDb::kForWrite) != Acad::eOk) return false;
    const bool erased = ent->erase() == Acad::eOk;
    ent->close();
    return erased;
}

// PEDIT turns the line or arc into a polyline that takes its place as the last entity. The last
// entity is noted first, so a refused conversion cannot pass an older entity off as its result.
bool ConvertToPolyline(const ads_name ent, AcDbObjectId& polyline)
{
    ads_name before = {0, 0};
    const bool hadLast = acdbEntLast(before) == RTNORM;
    acedCommand(RTSTR, "PEDIT", RTENAME, ent, RTSTR, "Y", RTSTR, "", RTNONE);

    ads_name last = {0, 0};
    {
        ads_name set = {0, 0};
        if (acedSSGet("L", nullptr, nullptr, nullptr, set) != RTNORM) return false;
        const bool named = acedSSName(set, 0, last) == RTNORM;
        acedSSFree(set);
        if (!named) return false;
    }
    if (hadLast && last[0] == before[0] && last[1] == before[1]) return false;
    const AcDbObjectId id = IdOf(last);
    if (id.isNull() || !IsPolyline(id)) return false;
    polyline = id;
    return true;
}

// ---- polyline edits ---------------------------------------------------------------------------

struct Vertex {
    AcGePoint2d pt;
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
};

Vertex ReadVertex(const AcDbPolyline* pl, unsigned i)
{
    Vertex v;
    pl->getPointAt(i, v.pt);
    pl->getBulgeAt(i, v.bulge);
    pl->getWidthsAt(i, v.startWidth, v.endWidth);
    return v;
}

void WriteVertex(AcDbPolyline* pl, unsigned i, const Vertex& v)
{
    pl->setPointAt(i, v.pt);
    pl->setBulgeAt(i, v.bulge);
    pl->setWidthsAt(i, v.startWidth, v.endWidth);
}

// Closes the polyline and makes vertex `shift` its vertex 0, in one pass: the vertices before it
// go to the end in their order, so segment shift - 1 becomes the closing segment.
bool CloseAndRotate(AcDbObjectId id, int shift)
{
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForWrite) != Acad::eOk) return false;
    const unsigned n = pl->numVerts();
    std::vector<Vertex> verts;
    verts.reserve(n);
    for (unsigned i = 0; i < n; ++i) verts.push_back(ReadVertex(pl, i));
    for (unsigned i = 0; i < n; ++i) WriteVertex(pl, i, verts[(i + static_cast<unsigned>(shift)) % n]);
    pl->setClosed(true);
    pl->close();
    return true;
}

// Removes `count` vertices from index `from` on, shifting the rest down once and cutting the
// tail, so the cost stays linear in the vertices.
void RemoveVertices(AcDbPolyline* pl, unsigned from, unsigned count)
{
    const unsigned n = pl->numVerts();
    if (count == 0 || from + count > n) return;
    for (unsigned i = from; i + count < n; ++i) WriteVertex(pl, i, ReadVertex(pl, i + count));
    for (unsigned k = 0; k < count; ++k) pl->removeVertexAt(pl->numVerts() - 1);
}

// ---- the corner -------------------------------------------------------------------------------

struct Hits {
    SegmentHit first;
    SegmentHit second;
    bool firstClockwise = false;
    bool secondClockwise = false;
    bool adjacent = false;
    int count = 0;  // vertices
};

// Locates both points, orders the hits by segment index and reads what the corner needs.
// False when a point lies on no segment or both on one. nearStart and order describe the first
// point's hit before the ordering.
bool LocateHits(AcDbObjectId id, const CTwoPrArgs& args, Hits& hits, bool* nearStart, int* order)
{
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
    SegmentHit a;
    SegmentHit b;
    LocateSegmentAtPoint(pl, args.firstPoint, a);
    LocateSegmentAtPoint(pl, args.secondPoint, b);
    if (a.segIndex < 0 || b.segIndex < 0 || a.segIndex == b.segIndex) {
        pl->close();
        return false;
    }
    if (nearStart != nullptr) {
        const AcGePoint3d p(args.firstPoint.x, args.firstPoint.y, 0.0);
        *nearStart = Distance3d(p, a.start) <= Distance3d(p, a.end);
    }
    int o = 1;
    if (a.segIndex > b.segIndex) {
        std::swap(a, b);
        o = 2;
    }
    if (order != nullptr) *order = o;
    hits.first = a;
    hits.second = b;
    hits.firstClockwise = PolylineBulge(pl, static_cast<unsigned>(a.segIndex)) < 0.0;
    hits.secondClockwise = PolylineBulge(pl, static_cast<unsigned>(b.segIndex)) < 0.0;
    hits.adjacent = a.end == b.start;
    hits.count = static_cast<int>(pl->numVerts());
    pl->close();
    return true;
}

AcGePoint2d Flat(const AcGePoint3d& p) { return AcGePoint2d(p.x, p.y); }

double Radius(const SegmentHit& hit) { return Flat(hit.center).distanceTo(Flat(hit.start)); }

AcGeCircArc2d CircleOf(const SegmentHit& hit) { return AcGeCircArc2d(Flat(hit.center), Radius(hit)); }

// Sweep along an arc's circle from a to b in the arc's own sense, brought into a window just
// below a whole turn; raised while at or below raiseAt.
double SweepOnCircle(const SegmentHit& arc, bool clockwise, const AcGePoint2d& a, const AcGePoint2d& b,
                     double raiseAt)
{
    const AcGePoint3d centre = arc.center;
    const double aA = GetAngle(centre, Point3dFrom2d(a));
    const double aB = GetAngle(centre, Point3dFrom2d(b));
    const double sweep = clockwise ? aA - aB : aB - aA;
    return WrapAngle(sweep, raiseAt, -kSweepWindow, WrapOrder::LowerFirst, true);
}

double BulgeOfSweep(double sweep, bool clockwise)
{
    const double bulge = std::tan(sweep / 4.0);
    return clockwise ? -bulge : bulge;
}

double BulgeOnCircle(const SegmentHit& arc, bool clockwise, const AcGePoint2d& a, const AcGePoint2d& b)
{
    return BulgeOfSweep(SweepOnCircle(arc, clockwise, a, b, -kSweepWindow), clockwise);
}

// Of one or two crossings, the one nearer the first segment's end (the second on a tie); the
// end itself when the segments meet there.
bool PickCrossing(int intn, const AcGePoint2d& p1, const AcGePoint2d& p2, const Hits& hits, AcGePoint2d& x)
{
    const AcGePoint2d end = Flat(hits.first.end);
    if (intn == 1) {
        x = p1;
        return true;
    }
    if (intn != 2) return false;
    if (hits.adjacent) {
        x = end;
        return true;
    }
    x = p1.distanceTo(end) < p2.distanceTo(end) ? p1 : p2;
    return true;
}

// What the corner makes of the polyline: the new corner vertex, its bulge and, when the first
// segment is an arc, that arc's new bulge.
struct Corner {
    bool change = true;  // false: the segments already meet at vertex t
    AcGePoint2d x;
    double bulgeAtT = 0.0;
    bool setFirstBulge = false;
    double firstBulge = 0.0;
};

bool LineLine(const Hits& h, bool same, int t, Corner& c)
{
    if (t == h.second.segIndex) {
        c.change = false;
        return true;
    }
    const AcGePoint2d s1 = Flat(h.first.start), e1 = Flat(h.first.end);
    const AcGePoint2d s2 = Flat(h.second.start), e2 = Flat(h.second.end);
    bool met = false;
    if (same)
        met = AcGeLine2d(s1, e1).intersectWith(AcGeLine2d(e2, s2), c.x);
    else
        met = AcGeRay2d(s1, e1).intersectWith(AcGeRay2d(e2, s2), c.x);
    c.bulgeAtT = 0.0;
    return met;
}

bool LineArc(const Hits& h, Corner& c)
{
    int intn = 0;
    AcGePoint2d p1, p2;
    CircleOf(h.second).intersectWith(AcGeRay2d(Flat(h.first.start), Flat(h.first.end)), intn, p1, p2);
    if (!PickCrossing(intn, p1, p2, h, c.x)) return false;
    c.bulgeAtT = BulgeOnCircle(h.second, h.secondClockwise, c.x, Flat(h.second.end));
    return true;
}

bool ArcLine(const Hits& h, Corner& c)
{
    int intn = 0;
    AcGePoint2d p1, p2;
    CircleOf(h.first).intersectWith(AcGeRay2d(Flat(h.second.end), Flat(h.second.start)), intn, p1, p2);
    if (!PickCrossing(intn, p1, p2, h, c.x)) return false;
    // A crossing at the arc's start would leave nothing of the arc.
    if (c.x == Flat(h.first.start)) return false;
    c.setFirstBulge = true;
    c.firstBulge = BulgeOnCircle(h.first, h.firstClockwise, Flat(h.first.start), c.x);
    c.bulgeAtT = 0.0;
    return true;
}

bool ArcArc(const Hits& h, Corner& c)
{
    int intn = 0;
    AcGePoint2d x1, x2;
    CircleOf(h.first).intersectWith(CircleOf(h.second), intn, x1, x2);
    const AcGePoint2d start = Flat(h.first.start);
    const AcGePoint2d end = Flat(h.first.end);
    double sweep = 0.0;
    if (intn == 1) {
        c.x = x1;
        sweep = SweepOnCircle(h.first, h.firstClockwise, start, x1, -kSweepWindow);
    } else if (intn == 2) {
        const double s1 = SweepOnCircle(h.first, h.firstClockwise, start, x1, 1e-10);
        const double s2 = SweepOnCircle(h.first, h.firstClockwise, start, x2, 1e-5);
        const bool takeSecond = h.adjacent ? x2 == end : x2.distanceTo(end) < x1.distanceTo(end);
        c.x = takeSecond ? x2 : x1;
        sweep = takeSecond ? s2 : s1;
    } else {
        return false;
    }
    if (c.x == start) return false;
    c.setFirstBulge = true;
    c.firstBulge = BulgeOfSweep(sweep, h.firstClockwise);
    c.bulgeAtT = BulgeOnCircle(h.second, h.secondClockwise, c.x, Flat(h.second.end));
    return true;
}

bool ApplyCorner(AcDbObjectId id, const Hits& h, int t, const Corner& c)
{
    if (!c.change) return true;
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForWrite) != Acad::eOk) return false;
    if (c.setFirstBulge) pl->setBulgeAt(static_cast<unsigned>(h.first.segIndex), c.firstBulge);
    pl->setPointAt(static_cast<unsigned>(t), c.x);
    pl->setBulgeAt(static_cast<unsigned>(t), c.bulgeAtT);
    // Everything after the corner up to the second segment's start goes, so that segment then
    // starts at the corner.
    RemoveVertices(pl, static_cast<unsigned>(t + 1), static_cast<unsigned>(h.second.segIndex - t));
    pl->close();
    return true;
}

bool RoundCorner(AcDbObjectId id, int first, int t, double radius)
{
    PathVertex entries[3];
    {
        AcDbPolyline* pl = nullptr;
        if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
        const bool rounded = FilletPolylineVertex(pl, t, radius, entries, false);
        pl->close();
        if (!rounded) return false;
    }
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForWrite) != Acad::eOk) return false;
    pl->setBulgeAt(static_cast<unsigned>(first), entries[0].bulge);
    pl->setPointAt(static_cast<unsigned>(t), Flat(entries[2].pt));
    pl->setBulgeAt(static_cast<unsigned>(t), entries[2].bulge);
    pl->addVertexAt(static_cast<unsigned>(t), Flat(entries[1].pt), entries[1].bulge, -1.0, -1.0);
    pl->close();
    return true;
}

// ---- the routes -------------------------------------------------------------------------------

void SamePolyline(AcDbObjectId id, const CTwoPrArgs& args, CTransactionGuard& guard)
{
    bool cornerMade = false;
    if (FilletPolylineAtPoints(id, args, true, &cornerMade)) {
        guard.End();
        return;
    }
    if (std::fabs(args.radius) > kSmallRadius) {
        AfxMessageBox("Too Short !!!  Don't  FILLET", MB_OK);
        guard.Abort();
        return;
    }
    // No radius to speak of: a sharp corner is the result wanted, but only a corner that was
    // actually made.
    if (cornerMade)
        guard.End();
    else
        guard.Abort();
}

void ThroughFilletCommand(const ads_name e1, const ads_name e2, const CTwoPrArgs& args, CTransactionGuard& guard)
{
    CSysVarSaver radius("FILLETRAD", args.radius);
    CSysVarSaver trim("TRIMMODE", static_cast<short>(1));
    const ads_point p1 = {args.firstPoint.x, args.firstPoint.y, args.firstPoint.z};
    const ads_point p2 = {args.secondPoint.x, args.secondPoint.y, args.secondPoint.z};
    acedCommand(RTSTR, "FILLET", RTSTR, "T", RTSTR, "T", RTLB, RTENAME, e1, RTPOINT, p1, RTLE, RTLB, RTENAME, e2,
                RTPOINT, p2, RTLE, RTNONE);
    guard.End();
}

void JoinedPolylines(const ads_name e1, const ads_name e2, const CTwoPrArgs& args, CTransactionGuard& guard)
{
    AcDbObjectId id1 = IdOf(e1);
    AcDbObjectId id2 = IdOf(e2);
    if (!IsPolyline(id1)) {
        if (!ConvertToPolyline(e1, id1)) return guard.Abort();
    } else if (!IsPolyline(id2)) {
        if (!ConvertToPolyline(e2, id2)) return guard.Abort();
    }
    for (int i = 0; i < 4; ++i) {
        const AcDbObjectId joined = JoinPolylines(id1, id2);
        if (joined.isNull()) return guard.Abort();
        if (FilletPolylineAtPoints(joined, args, false)) {
            if (!EraseEntity(id1) || !EraseEntity(id2)) return guard.Abort();
            return guard.End();
        }
        if (!EraseEntity(joined)) return guard.Abort();
        // Orientations tried: (1, 2), (1 reversed, 2), (both reversed), (1, 2 reversed).
        if ((i == 0 || i == 2) && !ReversePolyline(id1)) return guard.Abort();
        if (i == 1 && !ReversePolyline(id2)) return guard.Abort();
    }
    AfxMessageBox("can't handle by two selected points", MB_OK);
    guard.Abort();
}

bool ReadRadius(const resbuf* rb, double& radius)
{
    if (rb == nullptr) return false;
    double value = 0.0;
    if (wpargs::ReadRealOrIntText(rb, value) != wpargs::Read::kTaken) return false;
    // FILLETRAD takes no negative radius, and FILLET would then quietly use the old one.
    if (value < 0.0) return false;
    radius = value;
    return true;
}

}  // namespace

// ---- CTransactionGuard ------------------------------------------------------------------------

CTransactionGuard::CTransactionGuard() : m_manager(CurTransactionManager())
{
    if (m_manager != nullptr) m_manager->startTransaction();
}

CTransactionGuard::~CTransactionGuard()
{
    if (!m_committed) Abort();
}

void CTransactionGuard::End()
{
    if (m_committed) return;
    m_committed = true;
    if (m_manager != nullptr) m_manager->endTransaction();
}

void CTransactionGuard::Abort()
{
    if (m_committed) return;
    m_committed = true;
    if (m_manager != nullptr) m_manager->abortTransaction();
}

// ---- entry points -----------------------------------------------------------------------------

void LispTwoPr(const resbuf* args)
{
    CTwoPrArgs parsed;
    const resbuf* rb = args;
    const bool ok = wpargs::ReadPoint(rb, parsed.firstPoint) &&
                    wpargs::ReadPoint(rb = rb->rbnext, parsed.secondPoint) &&
                    ReadRadius(rb = rb->rbnext, parsed.radius);
    if (!ok) {
        acutPrintf(kParamError);
        return;
    }
    FilletByTwoPoints(parsed);
}

void FilletByTwoPoints(const CTwoPrArgs& args)
{
    ads_name e1 = {0, 0};
    ads_name e2 = {0, 0};
    {
        CPickSet first;
        CPickSet second;
        if (first.Pick(args.firstPoint) < 1) return;
        if (second.Pick(args.secondPoint) != 1) return;
        if (!first.First(e1) || !second.First(e2)) return;
    }

    CTransactionGuard guard;
    if (e1[0] == e2[0] && e1[1] == e2[1]) return SamePolyline(IdOf(e1), args, guard);
    if (!IsPolyline(IdOf(e1)) && !IsPolyline(IdOf(e2))) return ThroughFilletCommand(e1, e2, args, guard);
    JoinedPolylines(e1, e2, args, guard);
}

bool FilletPolylineAtPoints(AcDbObjectId id, const CTwoPrArgs& args, bool same, bool* cornerMade)
{
    if (cornerMade != nullptr) *cornerMade = false;
    if (!IsPolyline(id)) return false;

    Hits h;
    bool nearStart = false;
    int order = 1;
    if (!LocateHits(id, args, h, &nearStart, &order)) return false;

    // The first point lies toward the end away from the second: the corner is the one across the
    // polyline's ends, so the polyline is closed and turned until that corner is inside it.
    if ((order == 1 && nearStart) || (order == 2 && !nearStart)) {
        if (!CloseAndRotate(id, h.first.segIndex + 1)) return false;
        if (!LocateHits(id, args, h, nullptr, nullptr)) return false;
    }

    const int n = h.count;
    const int first = h.first.segIndex;
    const int t = first + 1 == n ? 0 : first + 1;

    Corner corner;
    bool made = false;
    const int kinds = h.first.kind * 10 + h.second.kind;
    switch (kinds) {
    case 11: made = LineLine(h, same, t, corner); break;
    case 12: made = LineArc(h, corner); break;
    case 21: made = ArcLine(h, corner); break;
    case 22: made = ArcArc(h, corner); break;
    default: return false;
    }
    if (!made || !ApplyCorner(id, h, t, corner)) return false;
    if (cornerMade != nullptr) *cornerMade = true;

    return RoundCorner(id, first, t, args.radius);
}
