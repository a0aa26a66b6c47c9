/*
 * Makes offset copies of polylines and, in a second command, moves one stretch of a polyline
 * sideways onto its offset. LispOpOffset reads its arguments, tries OffsetLoopPolyline and then
 * OffsetLeadInPath, and adds whichever result it gets to the drawing before xdata is copied, the
 * source erased or a link written. LispPOffset works on a closed in-memory copy of the picked
 * polyline, puts its two points in vertex order, offsets the copy, lets BuildPartialOffset join
 * both outlines and writes the vertices back into the same entity. The geometry is worked out on
 * clones, and the drawing's own object is closed before anything is written.
 */
#include "wirecut/pathoffsets.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/dbutils.h"
#include "common/geomhelpers.h"
#include "common/polysegment.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "shell/modulestate.h"
#include "wirecut/chain.h"
#include "wirecut/pathoffsets_internal.h"
#include "wirecut/wirepathargs.h"

const char* const kNotOffsetMessage = "The polyline hasn't offset .so can't handle!";

namespace {

using wpargs::NextItem;
using wpargs::Read;

// Application name under which WriteOffsetLink stores the handle of the source on its offset.
const char* const kOffsetLinkApp = "KX_ANG_OFFSET";

// ---- polylines in memory -------------------------------------------------------------------------

AcDbPolyline* ClonePolyline(const AcDbPolyline* pl)
{
    AcRxObject* copy = pl->clone();
    AcDbPolyline* clone = AcDbPolyline::cast(copy);
    // A copy that is no polyline is freed here, so the caller owns either a polyline or nothing.
    if (clone == nullptr) delete copy;
    return clone;
}



// A polyline of at least 3 vertices whose vertex 1 is its last one: a path with a lead-in.
bool IsLeadInPath(const AcDbPolyline* pl)
{
    const unsigned int n = pl->numVerts();
    // With only 2 vertices, vertex 1 would be the last one and equal itself; the count test keeps
    // such a path out.
    return !pl->isClosed() && n >= 3 && PolylineVertex2d(pl, 1) == PolylineVertex2d(pl, n - 1);
}

// The array holds bare pointers and does not free them. Working from the end keeps the remaining
// indices valid.
void DeleteCurves(AcDbVoidPtrArray& curves)
{
    for (int i = curves.length() - 1; i >= 0; --i) {
        delete static_cast<AcDbEntity*>(curves[i]);
        curves.removeAt(i);
    }
}

// The host's offset when it yields exactly one polyline; null otherwise. `status` is the host's.
AcDbPolyline* SingleOffset(const AcDbPolyline* pl, double distance, Acad::ErrorStatus& status)
{
    AcDbVoidPtrArray curves;
    status = pl->getOffsetCurves(distance, curves);
    AcDbPolyline* single = nullptr;
    if (status == Acad::eOk && curves.length() == 1) single = AcDbPolyline::cast(static_cast<AcDbEntity*>(curves[0]));
    // Taken out of the array before the clean-up, so that the returned curve survives it; the
    // caller owns it. With several curves nothing is taken out and they are all freed.
    if (single != nullptr) curves.removeAt(0);
    DeleteCurves(curves);
    return single;
}

// ---- 2-D helpers of the stretch offset -----------------------------------------------------------

AcGePoint3d Flat(const AcGePoint3d& p) { return AcGePoint3d(p.x, p.y, 0.0); }

// Coincident points give the zero vector instead of a division by zero; a point moved along it
// stays where it is.
AcGeVector3d UnitAlong(const AcGePoint3d& from, const AcGePoint3d& to)
{
    AcGeVector3d v(to.x - from.x, to.y - from.y, 0.0);
    const double len = v.length();
    return len > 0.0 ? v / len : AcGeVector3d(0.0, 0.0, 0.0);
}

double DistanceFrom(const AcGePoint3d& a, const AcGePoint3d& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The three-point arc a, b, c turns clockwise.
bool TurnsClockwise(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& c)
{
    // The sign of the cross product of ab and bc. For (0,0), (1,0), (1,-1) it is 1 * -1 - 0 * 0 =
    // -1, so clockwise; three points in line give 0 and count as not clockwise.
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < 0.0;
}

// Offset segment k of the offset loop, when it is straight.
bool OffsetLine(const AcDbPolyline* offset, int k, AcGeLineSeg2d& seg)
{
    // A negative index must be refused before the cast, which would turn it into a huge unsigned
    // one.
    if (k < 0 || static_cast<unsigned int>(k) >= offset->numVerts()) return false;
    if (offset->segType(static_cast<unsigned int>(k)) != AcDbPolyline::kLine) return false;
    return offset->getLineSegAt(static_cast<unsigned int>(k), seg) == Acad::eOk;
}

// Points computed from intersections carry rounding; this is far below any drawing's detail.
bool OnLine(const AcGeLineSeg2d& seg, const AcGePoint3d& p)
{
    // The tolerance grows with the coordinates, as rounding does: 1e-9 near the origin, 5e-6 for a
    // point at x = 5000.
    const double scale = std::max({1.0, std::fabs(p.x), std::fabs(p.y)});
    const AcGeTol tol(1e-9 * scale, 1e-12);
    return seg.isOn(AcGePoint2d(p.x, p.y), tol);
}

AcGePoint3d From2d(const AcGePoint2d& p) { return AcGePoint3d(p.x, p.y, 0.0); }

// Collects the vertices of a new polyline. It has no destructor, so whoever creates one must take
// over pl at once, as BuildPartialOffset does with its guard.
struct Builder {
    AcDbPolyline* pl = new AcDbPolyline();
    // A point on the one before (a transition that starts at a vertex) takes its place.
    void Add(const AcGePoint3d& p, double bulge)
    {
        const AcGePoint2d pt(p.x, p.y);
        const unsigned int n = pl->numVerts();
        if (n > 0 && PolylineVertex2d(pl, n - 1) == pt) {
            // A bulge describes the segment that leaves its vertex, so the later one must win.
            // When a transition starts on a vertex of the loop, the 0 of the straight side gives
            // way to the bulge of the transition's arc.
            pl->setBulgeAt(n - 1, bulge);
            return;
        }
        pl->addVertexAt(n, pt, bulge, -1.0, -1.0);
    }
    // Both ends are included. Nothing is added when first exceeds last, which callers rely on when
    // both points lie on one segment.
    void AddRange(const AcDbPolyline* from, int first, int last)
    {
        for (int i = first; i <= last; ++i)
            Add(From2d(PolylineVertex2d(from, static_cast<unsigned int>(i))), PolylineBulge(from, static_cast<unsigned int>(i)));
    }
};

// ---- arguments -----------------------------------------------------------------------------------

bool ReadOpOffsetArguments(const resbuf* rb, AcDbObjectId& sourceId, COpOffsetParams& p)
{
    // The type is checked before the name is read, because resval is a union and holds an entity
    // name only for RTENAME.
    if (rb == nullptr || rb->restype != RTENAME || acdbGetObjectId(sourceId, rb->resval.rlname) != Acad::eOk) {
        acutPrintf("\n Parameters1 error!");
        return false;
    }
    rb = NextItem(rb);
    if (wpargs::ReadReal(rb, p.distance) != Read::kTaken) {
        acutPrintf("\n Parameters2 error!");
        return false;
    }
    rb = NextItem(rb);
    // Item 3 is taken for its place only.
    if (rb == nullptr) {
        acutPrintf("\n Parameters3 error!");
        return false;
    }
    rb = NextItem(rb);
    if (!wpargs::ReadString(rb, p.layer)) {
        acutPrintf("\n Parameters4 error!");
        return false;
    }
    rb = NextItem(rb);
    if (!wpargs::ReadString(rb, p.eraseFlag)) {
        acutPrintf("\n Parameters5 error!");
        return false;
    }
    rb = NextItem(rb);
    // The last two items are optional: one that is absent or not a string counts as "Y", whereas a
    // fault in an earlier item ends the command.
    if (!wpargs::ReadString(rb, p.copyFlag)) p.copyFlag = "Y";
    rb = NextItem(rb);
    if (!wpargs::ReadString(rb, p.leadInFlag)) p.leadInFlag = "Y";
    // The flags are later compared with "Y" and "N" only, so lower case has to be raised here.
    p.layer.MakeUpper();
    p.eraseFlag.MakeUpper();
    p.copyFlag.MakeUpper();
    p.leadInFlag.MakeUpper();
    return true;
}

// The ends p and q of the stretch, a point s on the part that is to move, the distance d and the
// transition radius r. An r of 0 asks for a square step instead of arcs.
struct POffsetArgs {
    AcGePoint3d p, q, s;
    double d = 0.0;
    double r = 0.0;
};

// All five items are required in this order; s must be given even for an open polyline, where it
// is not looked at.
bool ReadPOffsetArguments(const resbuf* rb, POffsetArgs& a)
{
    AcGePoint3d* points[] = {&a.p, &a.q, &a.s};
    for (AcGePoint3d* pt : points) {
        if (!wpargs::ReadPoint(rb, *pt)) return false;
        rb = NextItem(rb);
    }
    if (wpargs::ReadReal(rb, a.d) != Read::kTaken) return false;
    rb = NextItem(rb);
    return wpargs::ReadReal(rb, a.r) == Read::kTaken;
}

// A transition radius below half the distance could not reach the offset.
double RaisedRadius(double r, double d)
{
    // With d = -8 the half is 4, so a radius of 3 becomes 4 and one of 6 stays. Zero is left alone
    // because it selects the square step. Raising a radius twice changes nothing.
    const double half = std::fabs(d) / 2.0;
    return r != 0.0 && r < half ? half : r;
}

// Length along the side that one transition of radius r takes to shift by |d|.
double TransitionLength(double r, double d)
{
    // A transition is two equal arcs bending opposite ways, each shifting by half of |d|; this is
    // the length along the side of one of them. For r = 5 and d = 4, e is 3 and the length is
    // sqrt(25 - 9) = 4. The clamp to 0 covers radii below a quarter of |d|, where the root would
    // be of a negative number.
    const double e = r - std::fabs(d) / 2.0;
    return std::sqrt(std::max(0.0, r * r - e * e));
}

void EraseSource(AcDbObjectId id)
{
    AcDbEntity* entity = nullptr;
    // The open for writing fails while the entity is still open elsewhere, and the source then
    // silently stays; the caller must have closed it.
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk) return;
    entity->erase();
    entity->close();
}

void CopyXData(AcDbObjectId from, AcDbObjectId to)
{
    // Xdata is kept per application, so every registered name is asked for and those without data
    // on the source are skipped.
    std::vector<CString> names;
    GetRegAppNames(names);
    for (const CString& name : names) {
        resbuf* list = nullptr;
        if (!GetXData(from, name.GetString(), &list) || list == nullptr) continue;
        SetXData(to, name.GetString(), list, false);
        acutRelRb(list);
    }
}

void WriteOffsetLink(AcDbObjectId offsetId, AcDbObjectId sourceId)
{
    char handle[32] = {0};
    // The handle is stored as text because it survives saving and reopening the drawing, which an
    // object id does not.
    sourceId.handle().getIntoAsciiBuffer(handle, sizeof handle);
    resbuf* list = acutBuildList(1002, "{", 1000, handle, 1002, "}", 0);
    if (list == nullptr) return;
    SetXData(offsetId, kOffsetLinkApp, list, true);
    acutRelRb(list);
}

// Replaces the vertices of the drawing's polyline by those of the result (widths from the
// polyline's constant width).
void ReplaceVertices(AcDbObjectId id, const AcDbPolyline* result)
{
    AcDbPolyline* target = nullptr;
    if (acdbOpenObject(target, id, AcDb::kForWrite) != Acad::eOk) return;
    // The entity's own closed state is remembered over the reset and put back; that of the result
    // is not looked at.
    const bool closed = target->isClosed();
    target->reset(false, 0);
    for (unsigned int i = 0; i < result->numVerts(); ++i)
        target->addVertexAt(i, PolylineVertex2d(result, i), PolylineBulge(result, i), -1.0, -1.0);
    if (closed) target->setClosed(true);
    target->close();
}

// The polyline under the point: the first picked entity that is a lightweight polyline.
AcDbObjectId PickPolyline(const AcGePoint3d& at)
{
    ads_name ss = {0, 0};
    if (PickAtPoint(AcGePoint3d(at.x, at.y, 0.0), ss) == 0) return gNullObjectId;
    CSelSetGuard guard(ss);
    Adesk::Int32 length = 0;
    acedSSLength(ss, &length);
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name ent;
        AcDbObjectId id;
        if (acedSSName(ss, i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) continue;
        AcDbPolyline* pl = nullptr;
        // The typed open doubles as the test for a polyline. The object is closed at once, since
        // only its id is handed on and the caller opens it again.
        if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) continue;
        pl->close();
        return id;
    }
    return gNullObjectId;
}

double DistanceFromStart(const SegmentHit& hit, const AcGePoint3d& p) { return DistanceFrom(hit.start, p); }

// Keeps the point at least x from both ends of its straight segment.
void KeepClearOfEnds(const SegmentHit& hit, double x, AcGePoint3d& p)
{
    // On a side 20 long with x = 4, a point at 1 moves to 4 and one at 18 moves to 16. The side
    // must be at least 2x long, or clearing one end would break the rule at the other; LispPOffset
    // checks that first.
    const AcGeVector3d u = UnitAlong(hit.start, hit.end);
    const double along = DistanceFromStart(hit, p);
    const double length = DistanceFrom(hit.start, hit.end);
    if (along < x) p = Flat(hit.start) + u * x;
    else if (length - along < x) p = Flat(hit.end) - u * x;
}

}  // namespace

// ---- offsets of whole paths ----------------------------------------------------------------------

AcDbPolyline* OffsetClosedPolylineBySide(const AcDbPolyline* closed, AcDbPolyline*& offset, double distance,
                                         bool* failed)
{
    // The caller owns the offset. A null result with failed still false means that the path was
    // not closed or that the host succeeded without giving exactly one polyline.
    offset = nullptr;
    if (failed != nullptr) *failed = false;
    if (closed == nullptr || !closed->isClosed()) return nullptr;

    double area0 = 0.0;
    closed->getArea(area0);
    AcDbVoidPtrArray trial;
    // Which sign goes outwards depends on the path, so a trial offset is measured. For a 10 by 10
    // square and distance 2, a 14 by 14 trial has area 196 against 100 and the sign is kept; a 6
    // by 6 trial has 36 and the sign is turned.
    const Acad::ErrorStatus trialStatus = closed->getOffsetCurves(std::fabs(distance), trial);
    bool grows = false;
    if (trialStatus == Acad::eOk && trial.length() == 1) {
        const AcDbCurve* curve = AcDbCurve::cast(static_cast<AcDbEntity*>(trial[0]));
        double area = 0.0;
        grows = curve != nullptr && curve->getArea(area) == Acad::eOk && area > area0;
    }
    DeleteCurves(trial);
    if (trialStatus != Acad::eOk) {
        acutPrintf("%s", kNotOffsetMessage);
        if (failed != nullptr) *failed = true;
        return nullptr;
    }
    // The side with the larger area is wanted for a positive distance. A trial that yields no
    // curve or several went inwards: the other side is outwards.
    const double d = grows ? distance : -distance;

    Acad::ErrorStatus status = Acad::eOk;
    offset = SingleOffset(closed, d, status);
    if (status != Acad::eOk) {
        acutPrintf("%s", kNotOffsetMessage);
        if (failed != nullptr) *failed = true;
    }
    return offset;
}

void OffsetLoopPolyline(const AcDbPolyline* source, AcDbPolyline*& result, const COpOffsetParams& params)
{
    // A null result tells LispOpOffset to try OffsetLeadInPath next.
    result = nullptr;
    std::unique_ptr<AcDbPolyline> loop(ClonePolyline(source));
    if (!loop) return;
    const bool wirePath = IsLeadInPath(source);
    if (!loop->isClosed()) {
        if (!wirePath) return;
        // The host is to offset the contour alone, so the threading point goes first and the rest
        // is closed.
        loop->removeVertexAt(0);
        loop->setClosed(true);
    }

    AcDbPolyline* offset = nullptr;
    OffsetClosedPolylineBySide(loop.get(), offset, params.distance);
    loop.reset();
    if (offset == nullptr) return;

    if (wirePath) {
        const AcGePoint2d entry = PolylineVertex2d(offset, 0);
        offset->setClosed(false);
        // Rebuilds the lead-in form: the entry is repeated at the end, then the unmoved threading
        // point goes in front, with a straight lead to the new entry. The entry was read
        // beforehand because the insertion shifts the indices.
        offset->addVertexAt(offset->numVerts(), entry, 0.0, -1.0, -1.0);
        offset->addVertexAt(0, PolylineVertex2d(source, 0), 0.0, -1.0, -1.0);
    }
    // Widths are carried over by index, which means something only while both polylines have the
    // same number of vertices.
    if (offset->numVerts() == source->numVerts()) {
        for (unsigned int i = 0; i < source->numVerts(); ++i) {
            double start = 0.0, end = 0.0;
            source->getWidthsAt(i, start, end);
            offset->setWidthsAt(i, start, end);
        }
    }
    if (wirePath && params.leadInFlag == "N") {
        // The contour alone: no threading point, and the entry once.
        offset->removeVertexAt(0);
        offset->removeVertexAt(offset->numVerts() - 1);
        offset->setClosed(true);
    }
    result = offset;
}

// For an open path that does not return to vertex 1. The first and last vertices stay in place;
// only those between are offset, and the two end segments then reach to the moved neighbours.
void OffsetLeadInPath(const AcDbPolyline* source, AcDbPolyline*& result, const COpOffsetParams& params)
{
    result = nullptr;
    double d = params.distance;
    const unsigned int n = source->numVerts();
    if (d == 0.0 || source->isClosed() || n < 3 || PolylineVertex2d(source, 1) == PolylineVertex2d(source, n - 1)) return;

    const AcGePoint2d a = PolylineVertex2d(source, 0);
    const double aBulge = PolylineBulge(source, 0);
    const AcGePoint2d b = PolylineVertex2d(source, n - 1);
    // The last segment starts at vertex n - 2, which is the last one left in the middle part; its
    // bulge is saved here and set again on the offset.
    const double lastBulge = PolylineBulge(source, n - 2);
    std::unique_ptr<AcDbPolyline> middle(ClonePolyline(source));
    if (!middle) return;
    // The last vertex goes first, while n - 1 is still its index.
    middle->removeVertexAt(n - 1);
    middle->removeVertexAt(0);

    Acad::ErrorStatus status = Acad::eOk;
    std::unique_ptr<AcDbPolyline> offset(SingleOffset(middle.get(), d, status));
    if (!offset) return;

    // A positive distance goes towards the lead-in: the offset of the entry then lies on it.
    const AcGePoint2d c = PolylineVertex2d(offset.get(), 0);
    // A quarter of the distance is allowed, so a lead that is not quite square to the path still
    // counts: for d = 2 the offset entry may lie 0.5 off a straight lead, about 14 degrees of
    // slant.
    const double t = std::fabs(d) / 4.0;
    const AcGeTol tol(t, t);
    bool onLead = false;
    if (source->segType(0) == AcDbPolyline::kArc) {
        AcGeCircArc2d arc;
        onLead = source->getArcSegAt(0, arc) == Acad::eOk && arc.isOn(c, tol);
    } else {
        AcGeLineSeg2d seg;
        onLead = source->getLineSegAt(0, seg) == Acad::eOk && seg.isOn(c, tol);
    }
    // The host's side is wrong when a positive distance misses the lead or a negative one lands on
    // it; the offset is then made again with the other sign. Distances within 1e-6 of zero are
    // left as they are.
    if ((!onLead && d > 1e-6) || (onLead && d < -1e-6)) {
        d = -d;
        offset.reset(SingleOffset(middle.get(), d, status));
        if (!offset) return;
    }

    // Must come before the end point is appended, while the last index still belongs to the middle
    // part.
    offset->setBulgeAt(offset->numVerts() - 1, lastBulge);
    offset->addVertexAt(offset->numVerts(), b, 0.0, -1.0, -1.0);
    offset->addVertexAt(0, a, aBulge, -1.0, -1.0);
    result = offset.release();
}

void LispOpOffset(const resbuf* args, AcDbObjectId& offsetId)
{
    offsetId = gNullObjectId;
    COpOffsetParams params;
    AcDbObjectId sourceId;
    if (!ReadOpOffsetArguments(args, sourceId, params)) return;

    AcDbPolyline* source = nullptr;
    if (acdbOpenObject(source, sourceId, AcDb::kForRead) != Acad::eOk) return;
    AcDbPolyline* made = nullptr;
    OffsetLoopPolyline(source, made, params);
    // This cannot give a closed or lead-in path a second treatment after a failed offset, because
    // it refuses both forms itself.
    if (made == nullptr) OffsetLeadInPath(source, made, params);
    // Closed before anything is written to the drawing, so that the source can be erased.
    source->close();
    if (made == nullptr) return;

    std::unique_ptr<AcDbPolyline> result(made);
    result->setLayer(params.layer.GetString());
    result->setColorIndex(256);
    const AcDbObjectId newId = AppendToModelSpace(result.get());
    if (newId.isNull()) return;
    // Once appended, the entity belongs to the drawing. Until then the unique_ptr frees it on the
    // early return.
    result.release();
    offsetId = newId;

    if (params.copyFlag == "Y") CopyXData(sourceId, newId);
    if (params.eraseFlag == "Y") {
        // The link is written only while its source remains, and only for a result asked for
        // without the lead-in.
        EraseSource(sourceId);
    } else if (params.leadInFlag == "N") {
        WriteOffsetLink(newId, sourceId);
    }
}

// ---- the stretch offset --------------------------------------------------------------------------

AcGePoint3d PassThrough(const AcGePoint3d& point) { return point; }

// Finds where the perpendicular to the segment through the point meets the offset loop, taking the
// nearest crossing. On false, hit is left as it was passed.
bool FindPerpendicularHit(const SegmentHit& segment, const AcDbPolyline* offsetLoop, const AcGePoint3d& point,
                          double d, AcGePoint3d& hit)
{
    const double angle = WrapAngle(GetAngle(segment.start, segment.end) + geo::kHalfPi, -HUGE_VAL, 0.0);
    const AcGePoint3d from = Flat(point);
    AcDbLine normal(from, PolarPoint(from, angle, 1.0));
    AcGePoint3dArray points;
    // The one-unit line is extended both ways, so crossings on either side of the segment are
    // found and the sense of the angle does not matter.
    if (normal.intersectWith(offsetLoop, AcDb::kExtendThis, points) != Acad::eOk) return false;
    // Keeps crossings with far parts of the loop out: for d = 2 a hit must be nearer than 12. A
    // near but wrong segment can still pass, which is why the caller checks the segment as well.
    const double limit = std::fabs(d) + 10.0;
    bool found = false;
    double best = limit;
    for (int i = 0; i < points.length(); ++i) {
        const double dist = DistanceFrom(from, points[i]);
        if (dist < best) {
            best = dist;
            hit = Flat(points[i]);
            found = true;
        }
    }
    return found;
}

// Joins loop and offset at p and q. Forward, the result follows the loop to p, the offset to q and
// the loop again; otherwise the two swap roles. P must come before q in vertex order and both must
// lie on straight segments. The caller owns the result, which is null on false.
bool BuildPartialOffset(const AcDbPolyline* loop, const AcDbPolyline* offsetLoop, AcDbPolyline*& result,
                        bool forward, const AcGePoint3d& pIn, const AcGePoint3d& qIn, double d, double r)
{
    result = nullptr;
    r = RaisedRadius(r, d);
    const AcGePoint3d p = Flat(pIn), q = Flat(qIn);
    SegmentHit hitP, hitQ;
    LocateSegmentAtPoint(loop, p, hitP);
    LocateSegmentAtPoint(loop, q, hitQ);
    if (hitP.kind != 1 || hitQ.kind != 1) return false;
    const int sp = hitP.segIndex, sq = hitQ.segIndex;

    // The offset is taken to run beside the loop segment by segment: P' and Q' must lie on the
    // offset segments of the same numbers, else the joins would cut the wrong pieces out.
    AcGePoint3d pp, qq;
    if (!FindPerpendicularHit(hitP, offsetLoop, p, d, pp) || !FindPerpendicularHit(hitQ, offsetLoop, q, d, qq))
        return false;
    AcGeLineSeg2d segP, segQ;
    if (!OffsetLine(offsetLoop, sp, segP) || !OffsetLine(offsetLoop, sq, segQ) || !OnLine(segP, pp) ||
        !OnLine(segQ, qq))
        return false;
    const int lastOffset = static_cast<int>(offsetLoop->numVerts()) - 1;
    const int lastLoop = static_cast<int>(loop->numVerts()) - 1;
    if (sq > lastOffset) return false;

    const AcGePoint3d m1 = p + (pp - p) / 2.0;
    const AcGePoint3d m2 = q + (qq - q) / 2.0;
    const AcGeVector3d uP = UnitAlong(hitP.start, hitP.end);
    const AcGeVector3d uQ = UnitAlong(hitQ.start, hitQ.end);
    const AcGeVector3d uPo = UnitAlong(From2d(segP.startPoint()), From2d(segP.endPoint()));
    const AcGeVector3d uQo = UnitAlong(From2d(segQ.startPoint()), From2d(segQ.endPoint()));

    double x = 0.0, t = 0.0;
    if (r != 0.0) {
        const double e = r - std::fabs(d) / 2.0;
        x = TransitionLength(r, d);
        // The bulge is the tangent of a quarter of each arc's sweep. For r = 5 and d = 4 the
        // cosine is 3 / 5, the sweep about 53.13 degrees and t about 0.236. The clamp keeps
        // rounding from pushing the cosine outside the range of acos.
        t = std::tan(std::acos(std::clamp(e / r, -1.0, 1.0)) / 4.0);
    }

    Builder out;
    // Takes over the new polyline at once, so that the returns below free it.
    std::unique_ptr<AcDbPolyline> guard(out.pl);
    if (forward) {
        // The transition is centred on p: with p at 50 along the side and x = 4 it leaves the loop
        // at 46, passes midway at 50 and reaches the offset at 54. For radius 0, x is 0 and these
        // points fall on p and its foot.
        const AcGePoint3d a1 = p - uP * x, a2 = q + uQ * x;
        const AcGePoint3d b1 = pp + uPo * x, b2 = qq - uQo * x;
        // The transitions must end on the offset segments they leave and reach, in order.
        if (!OnLine(segP, b1) || !OnLine(segQ, b2)) return false;
        // On one segment the first transition ends x after its foot and the second starts x before
        // its own, so feet closer than 2x would make the path run back on itself.
        if (sp == sq && DistanceFrom(pp, qq) < 2.0 * x) return false;
        // The turn towards the foot gives the sense of the first arc; the second arc bends the
        // other way, hence the negated bulge at the midpoint.
        const double bulge1 = TurnsClockwise(a1, m1, pp) ? -t : t;
        const double bulge2 = TurnsClockwise(b2, m2, q) ? -t : t;
        out.AddRange(loop, 0, sp);
        if (r == 0.0) {
            out.Add(p, 0.0);
            out.Add(pp, 0.0);
        } else {
            out.Add(a1, bulge1);
            out.Add(m1, -bulge1);
            out.Add(b1, 0.0);
        }
        // Adds nothing when both points lie on one segment; the path then runs straight from one
        // transition to the next.
        out.AddRange(offsetLoop, sp + 1, sq);
        if (r == 0.0) {
            out.Add(qq, 0.0);
            out.Add(q, 0.0);
        } else {
            out.Add(b2, bulge2);
            out.Add(m2, -bulge2);
            out.Add(a2, 0.0);
        }
        out.AddRange(loop, sq + 1, lastLoop);
    } else {
        const AcGePoint3d a1 = pp - uPo * x, a2 = qq + uQo * x;
        const AcGePoint3d b1 = p + uP * x, b2 = q - uQ * x;
        // Now the outer ends lie on the offset, so they are the ones tested. LispPOffset has
        // already kept p and q at least x from the ends of the loop's sides, but an offset side
        // may be shorter than its original.
        if (!OnLine(segP, a1) || !OnLine(segQ, a2)) return false;
        if (sp == sq && DistanceFrom(p, q) < 2.0 * x) return false;
        const double bulge1 = TurnsClockwise(a1, m1, p) ? -t : t;
        const double bulge2 = TurnsClockwise(b2, m2, qq) ? -t : t;
        out.AddRange(offsetLoop, 0, sp);
        if (r == 0.0) {
            out.Add(pp, 0.0);
            out.Add(p, 0.0);
        } else {
            out.Add(a1, bulge1);
            out.Add(m1, -bulge1);
            out.Add(b1, 0.0);
        }
        out.AddRange(loop, sp + 1, sq);
        if (r == 0.0) {
            out.Add(q, 0.0);
            out.Add(qq, 0.0);
        } else {
            out.Add(b2, bulge2);
            out.Add(m2, -bulge2);
            out.Add(a2, 0.0);
        }
        out.AddRange(offsetLoop, sq + 1, lastOffset);
    }
    result = guard.release();
    return true;
}

// Rewrites the picked polyline in place. Each check comes before the write, so a refused input
// leaves the drawing as it was.
void LispPOffset(const resbuf* args)
{
    POffsetArgs a;
    if (!ReadPOffsetArguments(args, a)) {
        acutPrintf("\n Parameters error!");
        return;
    }
    a.p = PassThrough(a.p);
    a.q = PassThrough(a.q);
    a.s = PassThrough(a.s);
    // Raised here too, so that the room kept at the ends of the sides is worked out from the same
    // radius that BuildPartialOffset uses.
    a.r = RaisedRadius(a.r, a.d);

    const AcDbObjectId sourceId = PickPolyline(a.p);
    if (sourceId.isNull()) return;

    AcDbPolyline* source = nullptr;
    if (acdbOpenObject(source, sourceId, AcDb::kForRead) != Acad::eOk) return;
    std::unique_ptr<AcDbPolyline> loop(ClonePolyline(source));
    const unsigned int n = source->numVerts();
    const bool closedSource = source->isClosed();
    AcGePoint2d threadPoint;
    // Kept because the loop loses this vertex below; an open result gets it back at the end.
    source->getPointAt(0, threadPoint);
    source->close();
    if (!loop) return;
    if (!closedSource) {
        if (n < 3) return;
        if (PolylineVertex2d(loop.get(), 1) != PolylineVertex2d(loop.get(), n - 1)) {
            acutPrintf("Can't handle the polyline!");
            return;
        }
        loop->removeVertexAt(0);
        loop->setClosed(true);
    }

    AcGePoint3d p = Flat(a.p), q = Flat(a.q);
    SegmentHit hitP, hitQ;
    LocateSegmentAtPoint(loop.get(), p, hitP);
    LocateSegmentAtPoint(loop.get(), q, hitQ);
    if (hitP.kind != 1 || hitQ.kind != 1) {
        acutPrintf("\n Now the version can't handle that the point in arc. ");
        return;
    }

    if (a.r != 0.0) {
        const double x = TransitionLength(a.r, a.d);
        for (auto [hit, pt] : {std::pair<SegmentHit*, AcGePoint3d*>{&hitP, &p}, {&hitQ, &q}}) {
            // Each point needs x of room on both sides: with r = 5 and d = 4 a side shorter than 8
            // is refused.
            if (DistanceFrom(hit->start, hit->end) < 2.0 * x) {
                acutPrintf("\nThe Selected side is too short lead to can't handle ");
                return;
            }
            KeepClearOfEnds(*hit, x, *pt);
        }
    }
    // P first in vertex order, also on one segment.
    if (hitP.segIndex > hitQ.segIndex ||
        (hitP.segIndex == hitQ.segIndex && DistanceFromStart(hitP, p) > DistanceFromStart(hitQ, q))) {
        // Points and hits are swapped together, since each hit describes the segment of its own
        // point.
        std::swap(p, q);
        std::swap(hitP, hitQ);
    }

    AcDbPolyline* offsetRaw = nullptr;
    bool failed = false;
    OffsetClosedPolylineBySide(loop.get(), offsetRaw, a.d, &failed);
    std::unique_ptr<AcDbPolyline> offset(offsetRaw);
    if (!offset) {
        // When failed is set the message has been printed already; this covers the null result
        // that came without one.
        if (!failed) acutPrintf("%s", kNotOffsetMessage);
        return;
    }

    // An open path always moves the part between p and q, so its entry, vertex 0 of the loop,
    // stays where the lead-in meets it.
    bool forward = true;
    if (closedSource) {
        const AcGePoint3d s = Flat(a.s);
        SegmentHit hitS;
        LocateSegmentAtPoint(loop.get(), s, hitS);
        if (hitS.kind == 0) {
            acutPrintf("%s", kNotOffsetMessage);
            return;
        }
        const int si = hitS.segIndex, sp = hitP.segIndex, sq = hitQ.segIndex;
        // A straight distance, which would be a chord on an arc. It is compared only when s shares
        // a segment with p or q, and those are straight.
        const double along = DistanceFromStart(hitS, s);
        if (si == sp && si == sq) {
            forward = along > DistanceFromStart(hitP, p) && along < DistanceFromStart(hitQ, q);
        } else if (si == sp) {
            forward = along > DistanceFromStart(hitP, p);
        } else if (si == sq) {
            forward = along < DistanceFromStart(hitQ, q);
        } else {
            // With p on segment 1 and q on segment 3, an s on segment 2 moves the stretch between
            // them, while one on segment 0 or 4 moves the rest of the contour.
            forward = si > sp && si < sq;
        }
    }

    AcDbPolyline* built = nullptr;
    if (!BuildPartialOffset(loop.get(), offset.get(), built, forward, p, q, a.d, a.r)) {
        acutPrintf("%s", kNotOffsetMessage);
        return;
    }
    std::unique_ptr<AcDbPolyline> result(built);
    if (closedSource) {
        const unsigned int m = result->numVerts();
        // A last vertex equal to the first would leave a segment of no length once the polyline is
        // closed.
        if (m > 1 && PolylineVertex2d(result.get(), m - 1) == PolylineVertex2d(result.get(), 0)) result->removeVertexAt(m - 1);
        result->setClosed(true);
    } else {
        result->addVertexAt(0, threadPoint, 0.0, -1.0, -1.0);
        // After the insertion the entry is vertex 1. It is repeated at the end unless already
        // there, so the polyline keeps the lead-in form that this command accepts.
        const AcGePoint2d entry = PolylineVertex2d(result.get(), 1);
        if (entry != PolylineVertex2d(result.get(), result->numVerts() - 1))
            result->addVertexAt(result->numVerts(), entry, 0.0, -1.0, -1.0);
    }
    ReplaceVertices(sourceId, result.get());
}
