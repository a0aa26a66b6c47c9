/*
 * Draws circles of a given radius for two Lisp calls: through two points, or through p1 and
 * tangent to what is picked at p2. Both calls read the same four arguments into a CCircleArgs and
 * print a message when that fails. The tangent call reduces the picked entity to a TouchTarget,
 * from which TouchCircle or TouchLine works out the centre. Where several centres fit the tangent
 * case, nearness to p2 decides. Finished circles go to model space through StoreCircle.
 */
#include "utilities/circles.h"

#include <cmath>

#include "common/dbutils.h"
#include "common/geomhelpers.h"
#include "common/polysegment.h"
#include "host/dbentity.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "utilities/circles_internal.h"
#include "wirecut/wirepathargs.h"

namespace {

constexpr const char* kParamError = "\n Parameters error!";
// 2R must beat the distance of the points by this much: half the distance exactly is refused.
constexpr double kRadiusMargin = 1e-8;

// The pick set of the tangent worker, freed whichever way the worker leaves.
class CPickedSet {
public:
    CPickedSet() = default;
    ~CPickedSet()
    {
        // A count of zero or less means that the pick left no set to free.
        if (m_count > 0) acedSSFree(name);
    }
    // A copy would free the same selection set a second time.
    CPickedSet(const CPickedSet&) = delete;
    CPickedSet& operator=(const CPickedSet&) = delete;

    // Meant for one call per object: a second pick would overwrite the name of a set that still
    // has to be freed.
    int Pick(const AcGePoint3d& pt)
    {
        m_count = PickAtPointGrowingPickbox(pt, name);
        return m_count;
    }

    ads_name name = {0, 0};

private:
    int m_count = 0;
};

// What the new circle has to touch.
struct TouchTarget {
    // Tells which fields count: centre, normal and radius when true, start and end when false.
    bool isCircle = false;
    AcGePoint3d centre;  // circle
    AcGeVector3d normal{0.0, 0.0, 1.0};
    double radius = 0.0;
    AcGePoint3d start;  // line: the unbounded line through start and end
    AcGePoint3d end;
};

void StoreCircle(const AcGePoint3d& centre, const AcGeVector3d& normal, double radius, const CString& layer)
{
    auto* circle = new AcDbCircle(centre, normal, radius);
    // An unknown layer is refused by the host; the circle then keeps the current one.
    circle->setLayer(layer);
    // Once appended, the circle belongs to the database. A null id means it was not taken, so it
    // is still owned here.
    if (AppendToModelSpace(circle).isNull()) delete circle;
}

// An arc stands for its full circle and a line for its unbounded extension, so the new circle may
// touch beyond the drawn part. Of a polyline, the one segment at the pick is used.
bool ReadEntity(AcDbEntity* ent, const AcGePoint3d& pick, TouchTarget& target)
{
    if (auto* circle = AcDbCircle::cast(ent)) {
        target = {true, circle->center(), circle->normal(), circle->radius(), {}, {}};
        return true;
    }
    if (auto* arc = AcDbArc::cast(ent)) {
        target = {true, arc->center(), arc->normal(), arc->radius(), {}, {}};
        return true;
    }
    if (auto* line = AcDbLine::cast(ent)) {
        target.isCircle = false;
        target.start = line->startPoint();
        target.end = line->endPoint();
        return true;
    }
    if (auto* pl = AcDbPolyline::cast(ent)) {
        CPolySegment seg;
        if (!GetPolySegmentAtPoint(pl, pick, seg)) return false;
        if (seg.segType == AcDbPolyline::kArc) {
            target = {true, seg.arc.center(), seg.arc.normal(), seg.arc.radius(), {}, {}};
        } else {
            target.isCircle = false;
            target.start = seg.start;
            target.end = seg.end;
        }
        return true;
    }
    return false;
}

// The centres are worked out in plan, so only circles lying flat can be touched.
bool IsFlat(const TouchTarget& target)
{
    // Parallel includes opposite, so a circle with its normal along -z passes too.
    return !target.isCircle || target.normal.isParallelTo(AcGeVector3d::kZAxis);
}

// The first member of the pick at p2 that opens, read and closed again.
bool FindTarget(const AcGePoint3d& pick, TouchTarget& target)
{
    CPickedSet picked;
    const int count = picked.Pick(pick);
    for (int i = 0; i < count; ++i) {
        ads_name member = {0, 0};
        AcDbObjectId id;
        AcDbEntity* ent = nullptr;
        if (acedSSName(picked.name, i, member) != RTNORM || acdbGetObjectId(id, member) != Acad::eOk ||
            acdbOpenAcDbEntity(ent, id, AcDb::kForRead) != Acad::eOk)
            continue;
        // The first member that opens settles the outcome even when it is unusable; later members
        // are not tried. IsFlat comes second because ReadEntity has to fill the target first.
        const bool usable = ReadEntity(ent, pick, target) && IsFlat(target);
        ent->close();
        return usable;
    }
    return false;
}

// One family of candidate centres: the intersections of the circle (c, ring) with the circle
// (p1, R). The second wins only when its touching point is strictly nearer the pick.
bool BestOfFamily(const TouchTarget& t, double ring, const CCircleArgs& args, double touchSign,
                  AcGePoint3d& centre, AcGePoint3d& touch)
{
    // Points on this ring have the right distance from the target's centre for touching it, and
    // points on the other circle lie R from p1, so an intersection satisfies both conditions.
    const AcGeCircArc3d family(t.centre, t.normal, ring);
    const AcGeCircArc3d around(args.p1, t.normal, args.radius);
    int n = 0;
    AcGePoint3d x1, x2;
    family.intersectWith(around, n, x1, x2);
    if (n < 1) return false;
    const auto touchOf = [&](const AcGePoint3d& x) {
        // The touching point lies R from the new centre, on the line through both centres: away
        // from the target's centre for +1, toward and past it for -1. With a target of radius 10
        // at the origin, R = 3 inside gives centre (7,0) and touch (10,0); R = 15 around it gives
        // centre (5,0) and touch (-10,0).
        return PolarPoint(x, GetAngle(t.centre, x), touchSign * args.radius);
    };
    centre = x1;
    touch = touchOf(x1);
    if (n == 2) {
        const AcGePoint3d t2 = touchOf(x2);
        if (Distance3d(t2, args.p2) < Distance3d(touch, args.p2)) {
            centre = x2;
            touch = t2;
        }
    }
    return true;
}

// The position of p1 decides the case: on the target, inside it, or outside, where the new circle
// may lie beside the target or enclose it.
void TouchCircle(const TouchTarget& t, const CCircleArgs& args)
{
    const double r = t.radius;
    const double R = args.radius;
    const AcGeCircArc3d c(t.centre, t.normal, r);
    AcGePoint3d centre;
    if (c.isOn(args.p1)) {
        // Equal radii would put the new centre on the target's own, making the same circle again.
        if (std::fabs(r - R) < kRadiusMargin) {
            AfxMessageBox("Sorry!!! Overlap", MB_OK);
            return;
        }
        // Both circles touch at p1 itself, so the centre lies on the ray from the target's centre
        // through p1. For r = 10, R = 3 puts it at distance 7, inside, and R = 12 at distance 22,
        // outside.
        centre = PolarPoint(t.centre, GetAngle(t.centre, args.p1), r > R ? r - R : r + R);
    } else if (c.isInside(args.p1)) {
        if (!(r - R > kRadiusMargin)) {
            AfxMessageBox("Sorry!!! Radius Less", MB_OK);
            return;
        }
        AcGePoint3d touch;
        if (!BestOfFamily(t, r - R, args, 1.0, centre, touch)) return;
    } else {
        // Touching from outside needs centres r + R apart, enclosing the target R - r apart. For r
        // = 4 and R = 10 the rings are 14 and 6; with R not above r there is no enclosing circle.
        AcGePoint3d outside, outsideTouch, enclosing, enclosingTouch;
        const bool haveOutside = BestOfFamily(t, r + R, args, -1.0, outside, outsideTouch);
        const bool haveEnclosing =
            R - r > kRadiusMargin && BestOfFamily(t, R - r, args, -1.0, enclosing, enclosingTouch);
        if (!haveOutside && !haveEnclosing) {
            AfxMessageBox("Sorry!!! Radius Less", MB_OK);
            return;
        }
        // On equal distances the circle beside the target wins over the enclosing one.
        const bool takeEnclosing =
            haveEnclosing &&
            (!haveOutside || Distance3d(enclosingTouch, args.p2) < Distance3d(outsideTouch, args.p2));
        centre = takeEnclosing ? enclosing : outside;
    }
    StoreCircle(centre, t.normal, R, args.layer);
}

void TouchLine(const TouchTarget& t, const CCircleArgs& args)
{
    const double dx = t.end.x - t.start.x;
    const double dy = t.end.y - t.start.y;
    const double length = std::hypot(dx, dy);
    // A line that is a point seen from above has no side to touch.
    if (!(length > AcGeContext::gTol.equalPoint())) return;
    const AcGeVector3d up(0.0, 0.0, 1.0);
    const double R = args.radius;
    const AcGePoint3d foot = AcGeLine3d(t.start, t.end).closestPointTo(args.p1);
    AcGePoint3d centre;
    // For a line from (0,0) to (10,0), p1 = (4,0) and R = 2, the centre becomes (4,2).
    if (std::hypot(args.p1.x - foot.x, args.p1.y - foot.y) <= AcGeContext::gTol.equalPoint()) {
        // On the line there is no direction toward p1: the circle sits left of the line.
        centre.set(args.p1.x - dy / length * R, args.p1.y + dx / length * R, args.p1.z);
    } else {
        const double a = GetAngle(foot, args.p1);
        // Shifting the line by R toward p1 gives the centres that touch it on that side; a circle
        // on the far side could not reach p1. With the line on y = 0, p1 = (4,5) and R = 2, the
        // moved line y = 2 is 3 away from p1, so there is no solution.
        const AcGeLine3d moved(PolarPoint(t.start, a, R), PolarPoint(t.end, a, R));
        const AcGeCircArc3d around(args.p1, up, R);
        int n = 0;
        AcGePoint3d x1, x2;
        moved.intersectWith(around, n, x1, x2);
        if (n < 1) {
            AfxMessageBox("Sorry!!! Radius Less", MB_OK);
            return;
        }
        // x2 counts only with two intersections. Here the centres themselves are compared with p2,
        // not the touching points, and a tie keeps x1.
        centre = n == 2 && Distance3d(x2, args.p2) < Distance3d(x1, args.p2) ? x2 : x1;
    }
    StoreCircle(centre, up, R, args.layer);
}

}  // namespace

// The order is p1, p2, radius, layer. Reading stops at the first bad item and may leave out partly
// filled, so callers drop it on false.
bool ReadCircleArgs(const resbuf* args, CCircleArgs& out)
{
    const resbuf* rb = args;
    if (!wpargs::ReadPoint(rb, out.p1)) return false;
    rb = rb->rbnext;
    if (!wpargs::ReadPoint(rb, out.p2)) return false;
    rb = rb->rbnext;
    if (wpargs::ReadRealOrIntText(rb, out.radius) != wpargs::Read::kTaken) return false;
    rb = rb->rbnext;
    return wpargs::ReadString(rb, out.layer);
}

void CirclesThroughTwoPoints(const CCircleArgs& args)
{
    // Coinciding points give no direction for the perpendicular on which the centres lie.
    if (args.p1 == args.p2) {
        AfxMessageBox("Sorry!!! Same points", MB_OK);
        return;
    }
    const double d = Distance3d(args.p1, args.p2);
    const double R = args.radius;
    // The margin keeps the root below above zero, and the two centres apart; a radius of zero or
    // less is refused as well.
    if (!(2.0 * R - d > kRadiusMargin)) {
        AfxMessageBox("Sorry!!! Radius Less ", MB_OK);
        return;
    }
    // Half the chord, h and R form a right triangle. For (0,0), (6,0) and R = 5, h is the root of
    // 25 - 9, which is 4, and the centres are (3,4) and (3,-4).
    const double h = std::sqrt(R * R - d * d / 4.0);
    const AcGePoint3d mid((args.p1.x + args.p2.x) / 2.0, (args.p1.y + args.p2.y) / 2.0,
                          (args.p1.z + args.p2.z) / 2.0);
    const double a = GetAngle(args.p1, args.p2) + geo::kHalfPi;
    const AcGeVector3d up(0.0, 0.0, 1.0);
    StoreCircle(PolarPoint(mid, a, h), up, R, args.layer);
    StoreCircle(PolarPoint(mid, a, -h), up, R, args.layer);
}

void CircleThroughPointTangent(const CCircleArgs& args)
{
    // Checked before the pick: no circle of no size touches anything.
    if (!(args.radius > 0.0)) {
        AfxMessageBox("Sorry!!! Radius Less", MB_OK);
        return;
    }
    TouchTarget target;
    // Without a usable entity at p2 the call ends and draws nothing.
    if (!FindTarget(args.p2, target)) return;
    if (target.isCircle)
        TouchCircle(target, args);
    else
        TouchLine(target, args);
}

void LispCirPpr(const resbuf* args)
{
    CCircleArgs parsed;
    if (!ReadCircleArgs(args, parsed)) {
        acutPrintf(kParamError);
        return;
    }
    CirclesThroughTwoPoints(parsed);
}

void LispCirPtr(const resbuf* args)
{
    CCircleArgs parsed;
    if (!ReadCircleArgs(args, parsed)) {
        acutPrintf(kParamError);
        return;
    }
    CircleThroughPointTangent(parsed);
}
