/*
 * Rebuilds the corners of one polyline in two passes, working on a clone and writing to a second
 * polyline. The clone is freed of repeated points, stripped of a threading vertex and closed, so
 * that each corner has a neighbour on both sides. PhaseOne then walks the clone and appends
 * copied, rounded or sharpened corners to the result, and PhaseTwo moves acute vertices of that
 * result in place. Last, an open source gets its open shape and threading vertex back. Failures
 * inside the first pass are gathered in one shared flag, which is read when the pass is over.
 */
#include "wirecut/cornerpathbuilder.h"

#include <cmath>
#include <memory>

#include "common/containment.h"
#include "common/geomhelpers.h"
#include "common/polysegment.h"
#include "host/database.h"
#include "wirecut/cornerfillets.h"

namespace {

// Thresholds of the corner rules; they are behaviour, not tuning.
constexpr double kHalfCircleTol = 0.0001;
// A bulge is the tangent of a quarter of the arc's angle, so 0.001 is an arc of about 0.004 rad;
// anything flatter is handled as a straight segment.
constexpr double kFilletBulge = 0.001;
// Lets a radius equal to its limit pass despite rounding: with a limit of 5, an arc of 5.00005 is
// still rebuilt and one of 5.001 is copied.
constexpr double kLimitSlack = 0.0001;
// In radians, about 0.06 degrees.
constexpr double kStraightTol = 0.001;

struct Flags {
    bool sourceClosed = false;
    // Set when an open source returns to its second vertex; the clone has then lost vertex 0, so
    // its indices are one lower than the source's.
    bool leadIn = false;
    // Looked up only together with leadIn, and without effect otherwise.
    bool oilHole = false;
};

// Indices passed to the methods count vertices of work, not of result, which grows at its own
// pace. The methods are const yet write through the pointers and references held here.
struct Builder {
    const CPStrParams& params;
    const Flags& flags;
    AcDbPolyline* work;
    CPolylineWalker& walker;
    AcDbPolyline* result;
    AcGePoint3dArray& corners;
    bool& unusable;  // a point or bulge that was not finite: the host refuses it, so no result

    AcGePoint3d V(int i) const { return walker.PointAt(i); }
    double B(int i) const { return PolylineBulge(work, static_cast<unsigned>(i)); }
    int N() const { return static_cast<int>(work->numVerts()); }

    // The widths come from vertex widthsOf of the clone, so both ends of a new arc inherit those
    // of the corner they replace. A refusal only raises the flag, and the walk goes on.
    void Append(const AcGePoint3d& pt, double bulge, int widthsOf) const
    {
        double sw = 0.0, ew = 0.0;
        work->getWidthsAt(static_cast<unsigned>(widthsOf), sw, ew);
        const unsigned at = result->numVerts();
        if (result->addVertexAt(at, AcGePoint2d(pt.x, pt.y), bulge, -1.0, -1.0) != Acad::eOk) {
            unusable = true;
            return;
        }
        result->setWidthsAt(at, sw, ew);
    }
    void Copy(int i) const { Append(V(i), B(i), i); }

    // For an open source of 5 vertices, 0 and 4 are ends and 1 and 3 are joints, which leaves 2 to
    // the block test alone. With a lead-in the joints are rounded too, unless both the oil hole
    // and the "N" setting hold them. A closed source has only the block test.
    bool KeptSharp(int i, int n) const
    {
        if (!flags.sourceClosed) {
            if (i == 0 || i == n - 1) return true;
            const bool joint = i == 1 || i == n - 2;
            if (joint && !flags.leadIn) return true;
            if (joint && flags.leadIn && flags.oilHole && params.leadInJoints == "N") return true;
        }
        return IsBlockAtPoint(kSharpCornerBlock, V(i));
    }

    // The side of a line-line corner and its radius: +1 convex, -1 concave, 0 undecided.
    int LineLineSide(int i, double& radius) const
    {
        const AcGePoint3d probe = PolarPoint(V(i), GetAngle(V(i), V(walker.PrevIndex(i))), -0.1);
        const int where = ClassifyPointInPolyline(work, probe);
        if (where == 0) {
            radius = params.concaveRadius;
            return -1;
        }
        if (where == 1) {
            radius = params.convexRadius;
            return 1;
        }
        // The radius is left untouched here, so callers set it to 0 first.
        return 0;
    }

    // Included angle theta of the corner at i; false for a straight-through or folded corner.
    bool IncludedAngle(int i, double& theta) const
    {
        const double aIn = GetAngle(V(i), V(walker.PrevIndex(i)));
        const double aOut = GetAngle(V(i), V(walker.NextIndex(i)));
        double d = aIn - aOut;
        while (d < 0.0) d += geo::kTwoPi;
        while (d > geo::kTwoPi) d -= geo::kTwoPi;
        // Near 0 the two sides lie on each other, near pi they continue straight; neither gives a
        // usable tangent arc.
        if (std::fabs(d) < kStraightTol || std::fabs(d - geo::kPi) < kStraightTol) return false;
        theta = d > geo::kPi ? geo::kTwoPi - d : d;
        return true;
    }

    // Tangent distance of a line-line corner by its own legs alone.
    double OwnTangentDistance(int i, double radius, double theta) const
    {
        // A right angle with radius 5 gives 5 / tan(45 degrees) = 5; a 60 degree corner gives
        // about 8.66.
        double t = std::fabs(radius / std::tan(theta / 2.0));
        const double m = std::fmin(Distance3d(V(i), V(walker.PrevIndex(i))), Distance3d(V(i), V(walker.NextIndex(i))));
        // Radius 5 at a right angle with legs of 4 and 10 needs 5, more than the shorter leg, so t
        // becomes 2. The bulge depends on the angle alone, so the arc simply comes out with a
        // smaller radius.
        if (m - t < 1e-6) t = m / 2.0;
        return t;
    }

    // The tangent distance a plain line-line neighbour j will take on its own, or 0 when it will
    // not be rounded as one.
    double NeighbourTangentDistance(int j) const
    {
        // These tests forecast what PhaseOne and LineLineCorner will do with j, so a change to
        // their conditions has to be made here as well, or two neighbours will divide their side
        // differently.
        const int n = N();
        if (j < 0 || j >= n) return 0.0;
        if (walker.CornerType(j) != 11 || params.lineCornerMode == "P") return 0.0;
        if (std::fabs(B(j)) > kFilletBulge) return 0.0;
        const AcGePoint3d p = V(j);
        if (p.isEqualTo(V(walker.PrevIndex(j))) || p.isEqualTo(V(walker.NextIndex(j)))) return 0.0;
        double radius = 0.0, theta = 0.0;
        // The order matters: LineLineSide fills in the radius that the next test reads.
        if (LineLineSide(j, radius) == 0 || radius == 0.0 || !IncludedAngle(j, theta)) return 0.0;
        const double t = OwnTangentDistance(j, radius, theta);
        // Written as a negation so that a NaN is turned away too.
        if (!(t > 0.0)) return 0.0;
        if (KeptSharp(j, n)) return 0.0;
        return t;
    }

    void LineLineCorner(int i) const
    {
        const int prev = walker.PrevIndex(i);
        const int next = walker.NextIndex(i);
        const double aIn = GetAngle(V(i), V(prev));
        const double aOut = GetAngle(V(i), V(next));
        double radius = 0.0;
        const int side = LineLineSide(i, radius);
        if (side == 0) return Copy(i);
        // With radius 0 the corner stays as it is, but a convex one that really turns is noted in
        // corners.
        if (radius == 0.0) {
            if (side > 0) {
                double d = aIn - aOut;
                while (d > geo::kTwoPi - 0.0001) d -= geo::kTwoPi;
                while (d < -0.0001) d += geo::kTwoPi;
                // The angle was brought to just below one full turn, so a fold can show up near 0
                // or near 2 pi and both are tested.
                if (std::fabs(d) >= kStraightTol && std::fabs(d - geo::kPi) >= kStraightTol &&
                    std::fabs(d - geo::kTwoPi) >= kStraightTol)
                    corners.append(V(i));
            }
            return Copy(i);
        }
        double theta = 0.0;
        if (!IncludedAngle(i, theta)) return Copy(i);
        double t = OwnTangentDistance(i, radius, theta);
        // Two rounded corners that together need more than their shared side each take at most
        // half of it, as one corner does on a side too short for it alone.
        const struct { int j; double len; } legs[2] = {{prev, Distance3d(V(i), V(prev))},
                                                        {next, Distance3d(V(i), V(next))}};
        for (const auto& leg : legs) {
            // A corner content with half the side never gives way; the neighbour has to shrink
            // instead. Two right angles of radius 5 on a shared side of 8 each want 5, and since
            // 10 exceeds 8 both end at 4 and meet in the middle.
            if (t <= leg.len / 2.0) continue;
            const double tn = NeighbourTangentDistance(leg.j);
            if (tn > 0.0 && t + tn > leg.len + 1e-6) t = std::fmin(t, leg.len / 2.0);
        }
        const AcGePoint3d t1 = PolarPoint(V(i), aIn, t);
        const AcGePoint3d t2 = PolarPoint(V(i), aOut, t);
        // The arc turns through pi - theta, and the bulge is the tangent of a quarter of that:
        // 0.4142 at a right angle. A negative sign makes it clockwise.
        double bulge = std::tan((geo::kPi - theta) / 4.0);
        // Clockwise through T1, V(i), T2 when the turn from T1 -> V(i) to V(i) -> T2 is negative.
        const double cross = (V(i).x - t1.x) * (t2.y - V(i).y) - (V(i).y - t1.y) * (t2.x - V(i).x);
        if (cross < 0.0) bulge = -bulge;
        // The first tangent point carries the arc, the second starts the straight side.
        Append(t1, bulge, i);
        Append(t2, 0.0, i);
    }

    // The arc i -> next between the line prev -> i and the line next -> next2. Answers the
    // number of extra working-copy vertices consumed (1 when the fillet was rebuilt or removed).
    int ExistingFillet(int i) const
    {
        // Three neighbours are needed because the fillet occupies two vertices: the lines before
        // and after it are prev to i and next to next2.
        const int n = N();
        const int prev = walker.PrevIndex(i);
        const int next = walker.NextIndex(i);
        const int next2 = walker.NextIndex(next);
        AcGeCircArc2d arc;
        if (work->getArcSegAt(static_cast<unsigned>(i), arc) != Acad::eOk) {
            Copy(i);
            return 0;
        }
        const double r0 = arc.radius();
        AcGeLineSeg2d chord;
        GetArcEndChord(arc, true, chord);
        const AcGePoint3d c0 = Point3dFrom2d(chord.startPoint());
        const AcGePoint3d c1 = Point3dFrom2d(chord.endPoint());
        const int where = ClassifyPointInPolyline(work, PolarPoint(c1, GetAngle(c0, c1), 0.05));
        double rho = 0.0;
        bool convex = false;
        // Only arcs up to the limit of their own side count as fillets to be rebuilt; larger ones
        // are part of the contour and are copied.
        if (where == 0 && params.concaveLimit - r0 >= -kLimitSlack) {
            rho = params.concaveRadius;
        } else if (where == 1 && params.convexLimit - r0 >= -kLimitSlack) {
            rho = params.convexRadius;
            convex = true;
        } else {
            Copy(i);
            return 0;
        }
        AcDbLine in(V(prev), V(i));
        AcDbLine out(V(next2), V(next));
        AcGePoint3dArray hits;
        // The lines are extended to find the corner the fillet once cut off. Parallel lines have
        // none, and the arc stays.
        if (in.intersectWith(&out, AcDb::kExtendBoth, hits) != Acad::eOk || hits.length() != 1) {
            Copy(i);
            return 0;
        }
        const AcGePoint3d x = MakePoint3d(hits[0].x, hits[0].y);
        // Here next is vertex 0, which the walk has already handled, so its entry at the front of
        // the result has to go once the fillet is replaced.
        const bool wraps = i == n - 1;
        if (rho == 0.0) {
            Append(x, 0.0, i);
            if (wraps) result->removeVertexAt(0);
            if (convex) corners.append(x);
            return 1;
        }
        // The tangent distance grows in proportion to the radius: 2 at radius 2 becomes 5 at
        // radius 5.
        const double v = Distance3d(x, V(i)) * rho / r0;
        const AcGePoint3d t1 = PolarPoint(x, GetAngle(x, V(i)), v);
        const AcGePoint3d t2 = PolarPoint(x, GetAngle(x, V(next)), v);
        // If the new tangent point lies beyond the far end of its line, the direction seen from
        // that end flips by about pi. The radius does not fit then, and the old fillet is kept. A
        // point exactly on the end has no direction, hence the first test.
        if (!t1.isEqualTo(V(prev)) && std::fabs(GetAngle(V(prev), V(i)) - GetAngle(V(prev), t1)) > 3.0) {
            Copy(i);
            return 0;
        }
        if (!t2.isEqualTo(V(next2)) && std::fabs(GetAngle(V(next2), V(next)) - GetAngle(V(next2), t2)) >= 3.0) {
            Copy(i);
            return 0;
        }
        // The old bulge still holds, since the angle between the lines has not changed.
        Append(t1, B(i), i);
        Append(t2, 0.0, i);
        if (wraps) result->removeVertexAt(0);
        return 1;
    }

    void PhaseOne() const
    {
        CCornerFilletRun run;
        run.work = work;
        run.walker = &walker;
        run.result = result;
        run.corners = &corners;
        run.params = &params;
        for (int i = 0; i < N(); ++i) {
            const int n = N();
            if (KeptSharp(i, n)) {
                Copy(i);
                continue;
            }
            const int code = walker.CornerType(i);
            if (code == 12 || code == 21) {
                // The first digit of the code is the incoming segment, the second the outgoing
                // one, 1 for a line and 2 for an arc. Without Done the corner falls through: a 12
                // followed by 21 may still be an existing fillet, the others are copied.
                if (FilletLineArcCorner(run, i, code) == CornerFilletAnswer::Done) continue;
            } else if (code == 22) {
                if (FilletArcArcCorner(run, i) == CornerFilletAnswer::Done) continue;
            }
            const bool lineLine = code == 11 && params.lineCornerMode != "P";
            const bool arcBetweenLines = code == 12 && walker.CornerType(walker.NextIndex(i)) == 21;
            if (!lineLine && !arcBetweenLines) {
                Copy(i);
                continue;
            }
            // The bulge picks the treatment: a half circle is copied, because lines tangent to its
            // ends are parallel and never meet, a real arc is rebuilt, and a flat segment counts
            // as a plain corner. A rebuilt fillet also moves i past its second vertex.
            const double b = std::fabs(B(i));
            if (std::fabs(1.0 - b) < kHalfCircleTol)
                Copy(i);
            else if (b > kFilletBulge)
                i += ExistingFillet(i);
            else
                LineLineCorner(i);
        }
    }
};

// Moves a vertex of the result; its bulge and widths stay. False for a point the host refuses.
bool MoveVertex(AcDbPolyline* pl, int i, const AcGePoint3d& to)
{
    return std::isfinite(to.x) && std::isfinite(to.y) &&
           pl->setPointAt(static_cast<unsigned>(i), AcGePoint2d(to.x, to.y)) == Acad::eOk;
}

// Rule 2 of the acute phase on the pair i, next: an arc between two lines that run side by side,
// or that meet beyond i at an acute angle, is lifted along both lines.
bool PushArcBetweenLines(AcDbPolyline* res, const CPolylineWalker& w, int i, const CPStrParams& params)
{
    // True also means that the pair did not qualify; false is kept for a move that failed.
    const int prev = w.PrevIndex(i);
    const int next = w.NextIndex(i);
    const int next2 = w.NextIndex(next);
    const AcGePoint3d vi = w.PointAt(i), vp = w.PointAt(prev), vn = w.PointAt(next), vn2 = w.PointAt(next2);
    if (vi.isEqualTo(vp) || vn.isEqualTo(vi) || vn2.isEqualTo(vn)) return true;
    const double b1 = GetAngle(vi, vp);
    const double b2 = GetAngle(vn, vn2);
    const double d = b1 - b2;
    // Lines with nearly equal directions run side by side and skip the tests for a meeting point
    // and angle.
    if (std::fabs(d) > 0.001) {
        AcDbLine l1(vi, vp);
        AcDbLine l2(vn, vn2);
        AcGePoint3dArray hits;
        if (l1.intersectWith(&l2, AcDb::kExtendBoth, hits) != Acad::eOk || hits.length() != 1) return true;
        // The meeting point must lie on the far side of i from prev; otherwise the lines open out
        // towards the arc and it stays.
        if (std::fabs(b1 - GetAngle(hits[0], vi)) > 0.001) return true;
        // Folds the difference into 0 to pi: -340 degrees becomes 20.
        double u = d < 0.0 ? d + geo::kTwoPi : d;
        if (u > geo::kPi) u = geo::kTwoPi - u;
        if (u > geo::kPi * params.acuteAngle / 180.0) return true;
    }
    // A negative distance moves each end away from its line's other end, lengthening both lines.
    // Between parallel lines the arc is shifted without changing its shape.
    return MoveVertex(res, i, PolarPoint(vi, b1, -params.acutePush)) &&
           MoveVertex(res, next, PolarPoint(vn, b2, -params.acutePush));
}

// False when a push would leave a point that is not finite.
bool PhaseTwo(AcDbPolyline* res, const CPStrParams& params, bool openEnds)
{
    // Closed for the walk, so that the first and last vertices have neighbours; the caller opens
    // it again.
    res->setClosed(true);
    CPolylineWalker w(res);
    // Vertices are moved here but not added or removed, so the count holds for the whole loop.
    const int n = static_cast<int>(res->numVerts());
    for (int i = 0; i < n; ++i) {
        // An open polyline keeps its ends, and the segment that closes it here is not its own.
        const bool endsFree = !openEnds || (i >= 1 && i <= n - 2);
        // The pair also moves next, so it stops one vertex earlier: with 6 vertices, i may be 1 to
        // 4 alone but 1 to 3 as a pair.
        const bool pairFree = !openEnds || (i >= 1 && i <= n - 3);
        const int prev = w.PrevIndex(i);
        const int next = w.NextIndex(i);
        const AcGePoint3d vi = w.PointAt(i), vp = w.PointAt(prev), vn = w.PointAt(next);
        bool pushed = false;
        if (endsFree && w.CornerType(i) == 11 && !vp.isEqualTo(vi) && !vn.isEqualTo(vi)) {
            double d = GetAngle(vi, vp) - GetAngle(vi, vn);
            if (std::fabs(d) > 0.001) {
                while (d < -1e-6) d += geo::kTwoPi;
                if (std::fabs(d - geo::kPi) > 0.001) {
                    const double o = d > geo::kPi ? geo::kTwoPi - d : d;
                    // The setting is in degrees: 30 becomes 0.5236 rad.
                    if (o <= geo::kPi * params.acuteAngle / 180.0) {
                        // The push runs from the midpoint of the two neighbours through the
                        // corner, so the tip moves outward, away from both.
                        const AcGePoint3d mid = MakePoint3d((vp.x + vn.x) / 2.0, (vp.y + vn.y) / 2.0);
                        if (!MoveVertex(res, i, PolarPoint(vi, GetAngle(mid, vi), params.acutePush)))
                            return false;
                        pushed = true;
                    }
                }
            }
        }
        // A tip that was just pushed is tried as a pair with its next vertex too, even when no arc
        // lies between them.
        if (pairFree && (pushed || (w.CornerType(i) == 12 && w.CornerType(next) == 21)) &&
            !PushArcBetweenLines(res, w, i, params))
            return false;
    }
    return true;
}

bool AllFinite(const AcDbPolyline* pl)
{
    for (unsigned i = 0; i < pl->numVerts(); ++i) {
        const AcGePoint2d p = PolylineVertex2d(pl, i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(PolylineBulge(pl, i))) return false;
    }
    return true;
}

bool CarriesOilHole(const AcDbPolyline* source)
{
    // Only the presence of data under this name counts; the list is released unread.
    resbuf* list = source->xData("WIROIL");
    const bool has = list != nullptr;
    acutRelRb(list);
    return has;
}

}  // namespace

AcDbPolyline* BuildCornerRoundedPath(const AcDbPolyline* source, const CPStrParams& params, AcGePoint3dArray& corners)
{
    if (source == nullptr) return nullptr;
    AcRxObject* cloned = source->clone();
    auto* raw = AcDbPolyline::cast(cloned);
    if (raw == nullptr) {
        delete cloned;
        return nullptr;
    }
    // The owner holds the clone across the early returns below.
    CPolylineOwner work(raw);
    AcDbPolyline* copy = work.polyline;

    if (copy->numVerts() != 1) {
        // The earlier of two equal points goes, so the survivor keeps the bulge and widths of the
        // segment that really leaves it. i then stays put, which reduces three equal points to
        // one. The last point is not compared with the first.
        for (unsigned i = 0; copy->numVerts() > 0 && i < copy->numVerts() - 1;) {
            if (PolylineVertex2d(copy, i).isEqualTo(PolylineVertex2d(copy, i + 1)))
                copy->removeVertexAt(i);
            else
                ++i;
        }
    }
    Flags flags;
    // Read before the clone is closed below, after which the difference would be lost.
    flags.sourceClosed = copy->isClosed();
    if (!flags.sourceClosed) {
        const unsigned n = copy->numVerts();
        if (n < 3) return nullptr;
        // A wire path runs from its threading point to the entry, around, and back to the entry,
        // so its second and last points match.
        if (PolylineVertex2d(copy, 1).isEqualTo(PolylineVertex2d(copy, n - 1))) {
            copy->removeVertexAt(0);
            // An open polyline does not draw the last bulge, but closing the clone would turn it
            // into a segment.
            copy->setBulgeAt(copy->numVerts() - 1, 0.0);
            flags.leadIn = true;
            flags.oilHole = CarriesOilHole(source);
        }
        copy->setClosed(true);
    }

    CPolylineWalker walker(copy);
    CPolylineOwner result(new AcDbPolyline);
    bool unusable = false;
    Builder builder{params, flags, copy, walker, result.polyline, corners, unusable};
    builder.PhaseOne();
    if (unusable) return nullptr;

    AcDbPolyline* res = result.polyline;
    if (!PhaseTwo(res, params, !flags.sourceClosed && !flags.leadIn)) return nullptr;

    if (!flags.sourceClosed) {
        // The entry is repeated while it is still vertex 0, before the threading point is put in
        // front of it. A source T A B C A whose corners are all copied comes out as T A B C A A.
        res->setClosed(false);
        if (flags.leadIn && res->numVerts() > 0) {
            double sw = 0.0, ew = 0.0;
            res->getWidthsAt(0, sw, ew);
            const unsigned last = res->numVerts();
            res->addVertexAt(last, PolylineVertex2d(res, 0), 0.0, -1.0, -1.0);
            res->setWidthsAt(last, sw, ew);
            source->getWidthsAt(0, sw, ew);
            res->addVertexAt(0, PolylineVertex2d(source, 0), 0.0, -1.0, -1.0);
            res->setWidthsAt(0, sw, ew);
        }
    }
    if (params.layer == kLayerFromSource)
        res->setLayer(source->layerName().c_str());
    else
        res->setLayer(static_cast<const char*>(params.layer));
    // Checked last, so that moved vertices and the restored threading point are covered. A null
    // answer does not empty corners, which may already hold points.
    if (!AllFinite(res)) return nullptr;
    return result.Release();
}
