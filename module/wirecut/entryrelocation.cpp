#include "wirecut/entryrelocation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/geomhelpers.h"
#include "common/polyedit.h"
#include "common/polysegment.h"
#include "host/dbentity.h"

AcGePoint2d gEntrySortThreadingPoint(0.0, 0.0);
AcGePoint2d gEntrySortOldEntry(0.0, 0.0);

namespace {

constexpr double kSlack = 0.0001;
// Two straight halves of the entry's run whose directions differ by more than this make a corner.
constexpr double kCornerAngle = 0.1;
// Lead-in corridors are never narrower than this.
constexpr double kMinCorridor = 1.5;

AcGePoint3d P3(const AcGePoint2d& p) { return AcGePoint3d(p.x, p.y, 0.0); }
AcGePoint2d P2(const AcGePoint3d& p) { return AcGePoint2d(p.x, p.y); }

double Dist(const AcGePoint2d& a, const AcGePoint2d& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Where the bounded line a-b meets the loop; the count, the first point in hit.
int Meets(const AcDbPolyline* loop, const AcGePoint2d& a, const AcGePoint2d& b, AcGePoint3d* hit = nullptr)
{
    AcDbLine line(P3(a), P3(b));
    AcGePoint3dArray points;
    if (loop->intersectWith(&line, AcDb::kOnBothOperands, points) != Acad::eOk) return 0;
    if (hit != nullptr) GetPointFromArray(points, 0, *hit);
    return points.length();
}

// The line from T meets the loop once, and (when atPoint) exactly at P.
bool MeetsOnceAt(const AcDbPolyline* loop, const AcGePoint2d& t, const AcGePoint2d& p, bool atPoint)
{
    AcGePoint3d hit(HUGE_VAL, HUGE_VAL, 0.0);
    if (Meets(loop, t, p, &hit) != 1) return false;
    return !atPoint || AcGePoint2d(hit.x, hit.y) == p;
}

double Corridor(const CPStrParams& params) { return std::max(params.minEntrySide, kMinCorridor); }

// The tests of a point inside a straight segment. They are all pure, so the cheap ones go first:
// the answer is the same, and a segment out of reach costs no walk of the contour.
bool LinePointFits(const AcGePoint2d& t, const CPStrParams& params, const AcDbPolyline* loop, const CPolySegment& seg,
                   const AcGePoint2d& p, bool hitAtPoint)
{
    if (Dist(t, p) > params.maxThreadingDistance + kSlack) return false;
    const double minEnd = params.minEntrySide - kSlack;
    if (Dist(p, P2(seg.start)) < minEnd || Dist(p, P2(seg.end)) < minEnd) return false;
    if (!MeetsOnceAt(loop, t, p, hitAtPoint)) return false;
    return CheckLeadInClearance(loop, t, p, Corridor(params), 0.5);
}

bool CanStartOnLine(const AcGePoint2d& t, const CPStrParams& params, const AcDbPolyline* loop,
                    const CPolySegment& seg, AcGePoint2d& out)
{
    if (seg.length < 2.0 * params.minEntrySide - kSlack) return false;
    const AcGePoint2d a = P2(seg.start);
    const AcGePoint2d b = P2(seg.end);
    const AcGeLineSeg2d line(a, b);
    // The foot of the perpendicular needs only one crossing; the other points must be that crossing.
    const AcGePoint2d foot = line.closestPointTo(t);
    if (LinePointFits(t, params, loop, seg, foot, false)) {
        out = foot;
        return true;
    }
    const AcGePoint2d mid((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
    auto tryPoint = [&](const AcGePoint2d& p) {
        if (!LinePointFits(t, params, loop, seg, p, true)) return false;
        out = p;
        return true;
    };
    if (tryPoint(mid)) return true;
    const double ux = (b.x - a.x) / seg.length;
    const double uy = (b.y - a.y) / seg.length;
    const double m = params.minEntrySide;
    const AcGePoint2d s1(a.x + ux * m, a.y + uy * m);
    const AcGePoint2d e1(b.x - ux * m, b.y - uy * m);
    const double sx = (e1.x - s1.x) * 0.05;
    const double sy = (e1.y - s1.y) * 0.05;
    // Steps of s alternately towards the start and the end, the last two at S' and E'.
    for (int j = 0; j < 20; ++j) {
        const double step = (j / 2 + 1) * (j % 2 == 0 ? 1.0 : -1.0);
        if (tryPoint(AcGePoint2d(mid.x - sx * step, mid.y - sy * step))) return true;
    }
    return false;
}

bool CanStartOnArc(const AcGePoint2d& t, const CPStrParams& params, const AcDbPolyline* loop, int i,
                   const CPolySegment& seg, AcGePoint2d& out)
{
    if (seg.arc.radius() < params.minEntryArcRadius - kSlack) return false;
    if (seg.length < 2.0 * params.minEntrySide - kSlack) return false;
    // The arc's middle lies the sagitta (bulge x half chord) to the right of the chord's middle.
    const double bulge = PolylineBulge(loop, static_cast<unsigned>(i));
    const AcGePoint2d a = P2(seg.start);
    const AcGePoint2d b = P2(seg.end);
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double sag = bulge / 2.0;  // sagitta / chord
    const AcGePoint2d mid((a.x + b.x) / 2.0 + dy * sag, (a.y + b.y) / 2.0 - dx * sag);
    if (Dist(t, mid) > params.maxThreadingDistance + kSlack) return false;
    if (!MeetsOnceAt(loop, t, mid, true)) return false;
    if (!CheckLeadInClearance(loop, t, mid, Corridor(params), 0.5)) return false;
    out = mid;
    return true;
}

// The entry lies at a corner of the contour rather than inside a straight or circular run.
bool EntryIsCorner(const AcDbPolyline* loop, int n)
{
    const unsigned first = 0;
    const unsigned last = static_cast<unsigned>(n - 2);
    const AcDbPolyline::SegType t0 = loop->segType(first);
    const AcDbPolyline::SegType t1 = loop->segType(last);
    if (t0 != t1) return true;
    if (t0 == AcDbPolyline::kLine) {
        const double a0 = GetAngle2d(PolylineVertex2d(loop, first), PolylineVertex2d(loop, first + 1));
        const double a1 = GetAngle2d(PolylineVertex2d(loop, last), PolylineVertex2d(loop, last + 1));
        return std::fabs(a0 - a1) > kCornerAngle;
    }
    if (t0 == AcDbPolyline::kArc) {
        AcGeCircArc2d arc0;
        AcGeCircArc2d arc1;
        if (loop->getArcSegAt(first, arc0) != Acad::eOk || loop->getArcSegAt(last, arc1) != Acad::eOk) return true;
        return arc0.center() != arc1.center();
    }
    return false;
}

bool TestCandidate(bool corner, const AcGePoint2d& t, const CPStrParams& params, const AcDbPolyline* loop, int i,
                   AcGePoint2d& out)
{
    return corner ? CanStartAtVertex(t, params, loop, i, out) : CanStartOnSegment(t, params, loop, i, out);
}

// Chooses the new entry; index 0 keeps the old one.
CEntryCandidate ChooseEntry(const CPStrParams& params, const AcDbPolyline* loop, int n, bool corner,
                            const AcGePoint2d& t, const AcGePoint2d& e)
{
    const int end = corner ? n - 1 : n - 2;  // candidates 1 .. end - 1
    const double whole = std::trunc(params.relocateCount);
    CEntryCandidate none;
    if (params.relocateMode == 1.0) {
        if (std::fmod(whole, 2.0) == 0.0) return none;
        gEntrySortThreadingPoint = t;
        gEntrySortOldEntry = e;
        std::vector<CEntryCandidate> accepted;
        for (int i = 1; i < end; ++i) {
            CEntryCandidate c;
            c.index = i;
            if (TestCandidate(corner, t, params, loop, i, c.point)) accepted.push_back(c);
        }
        if (accepted.empty()) return none;
        std::sort(accepted.begin(), accepted.end());
        return accepted.front();
    }
    // Counting: the candidates in contour order, then the old entry, round and round. After one
    // pass the cycle is known, so a large count is taken modulo its length.
    if (whole < 1.0) return none;
    std::vector<CEntryCandidate> accepted;
    for (int i = 1; i < end; ++i) {
        CEntryCandidate c;
        c.index = i;
        if (!TestCandidate(corner, t, params, loop, i, c.point)) continue;
        accepted.push_back(c);
        if (static_cast<double>(accepted.size()) == whole) return c;
    }
    const double place = std::fmod(whole, static_cast<double>(accepted.size() + 1));
    if (place == 0.0) return none;
    return accepted[static_cast<std::size_t>(place) - 1];
}

struct LoopVertex {
    AcGePoint2d pt;
    double bulge = 0.0;
};

LoopVertex At(const AcDbPolyline* loop, int k)
{
    return LoopVertex{PolylineVertex2d(loop, static_cast<unsigned>(k)), PolylineBulge(loop, static_cast<unsigned>(k))};
}

// Vertices 1 onward of the relocated path.
std::vector<LoopVertex> Rewrite(const AcDbPolyline* loop, int n, bool corner, const CEntryCandidate& chosen)
{
    const int c = chosen.index;
    std::vector<LoopVertex> out;
    if (corner) {
        for (int k = c; k <= n - 2; ++k) out.push_back(At(loop, k));
        for (int k = 0; k <= c; ++k) out.push_back(At(loop, k));
        // A wire path ends at its entry with no segment after it.
        out.back().bulge = 0.0;
        return out;
    }
    double b1 = 0.0;
    double b2 = 0.0;
    AcGeCircArc2d arc;
    if (loop->segType(static_cast<unsigned>(c)) == AcDbPolyline::kArc &&
        loop->getArcSegAt(static_cast<unsigned>(c), arc) == Acad::eOk) {
        b1 = GetPartialArcBulge(arc, chosen.point.x, chosen.point.y, false);
        b2 = GetPartialArcBulge(arc, chosen.point.x, chosen.point.y, true);
    }
    out.push_back(LoopVertex{chosen.point, b1});
    for (int k = c + 1; k <= n - 2; ++k) out.push_back(At(loop, k));
    for (int k = 0; k <= c; ++k) out.push_back(At(loop, k));
    out.back().bulge = b2;
    out.push_back(LoopVertex{chosen.point, 0.0});
    return out;
}

}  // namespace

bool CEntryCandidate::operator<(const CEntryCandidate& other) const
{
    const double a = GetIncludedAngle(gEntrySortOldEntry, gEntrySortThreadingPoint, point);
    const double b = GetIncludedAngle(gEntrySortOldEntry, gEntrySortThreadingPoint, other.point);
    return a > b;
}

bool GetPointFromArray(const AcGePoint3dArray& points, int i, AcGePoint3d& out)
{
    if (i < 0 || i >= points.length()) return false;
    out = points[i];
    return true;
}

bool CheckLeadInClearance(const AcDbPolyline* loop, const AcGePoint2d& threadPt, const AcGePoint2d& entry, double w,
                          double k)
{
    if (loop == nullptr) return false;
    const AcGePoint3d t = P3(threadPt);
    const double a = GetAngle2d(threadPt, entry);
    const AcGePoint3d stop = PolarPoint(P3(entry), a, -w * k);
    double p = a + geo::kHalfPi;
    while (p > geo::kTwoPi + kSlack) p -= geo::kTwoPi;
    for (double side : {w / 2.0, -w / 2.0}) {
        if (Meets(loop, P2(PolarPoint(t, p, side)), P2(PolarPoint(stop, p, side))) != 0) return false;
    }
    return true;
}

bool CanStartAtVertex(const AcGePoint2d& threadPt, const CPStrParams& params, const AcDbPolyline* loop, int i,
                      AcGePoint2d& out)
{
    if (loop == nullptr) return false;
    const int n = static_cast<int>(loop->numVerts());
    if (i < 1 || i > n - 2) return false;
    CPolySegment in;
    CPolySegment outgoing;
    if (!GetPolySegment(loop, i - 1, in) || !GetPolySegment(loop, i, outgoing)) return false;
    const double minSide = params.minEntrySide - kSlack;
    if (in.length < minSide || outgoing.length < minSide) return false;
    const AcGePoint2d v = PolylineVertex2d(loop, static_cast<unsigned>(i));
    if (Dist(threadPt, v) - params.maxThreadingDistance > kSlack) return false;
    if (Meets(loop, threadPt, v) != 1) return false;
    if (!CheckLeadInClearance(loop, threadPt, v, Corridor(params), 1.5)) return false;
    out = v;
    return true;
}

bool CanStartOnSegment(const AcGePoint2d& threadPt, const CPStrParams& params, const AcDbPolyline* loop, int i,
                       AcGePoint2d& out)
{
    if (loop == nullptr) return false;
    CPolySegment seg;
    if (!GetPolySegment(loop, i, seg)) return false;
    if (seg.segType == AcDbPolyline::kLine) return CanStartOnLine(threadPt, params, loop, seg, out);
    if (seg.segType == AcDbPolyline::kArc) return CanStartOnArc(threadPt, params, loop, i, seg, out);
    return false;
}

void RelocatePathEntry(AcDbObjectId pathId, const CPStrParams& params)
{
    if (!(params.relocateCount > 0.0) || !std::isfinite(params.relocateCount)) return;
    // A distance that is not a number would pass every "not beyond" test.
    if (!std::isfinite(params.maxThreadingDistance) || !std::isfinite(params.minEntrySide) ||
        !std::isfinite(params.minEntryArcRadius))
        return;
    // The open form keeps the lead-in: a lead-in collinear with the first side would otherwise be
    // merged into it and take the entry with it.
    MergeOpenPolylineSegments(pathId);

    AcDbPolyline* path = nullptr;
    if (acdbOpenObject(path, pathId, AcDb::kForRead) != Acad::eOk) return;
    const int count = static_cast<int>(path->numVerts());
    if (count < 3 || PolylineVertex2d(path, 1) != PolylineVertex2d(path, static_cast<unsigned>(count - 1))) {
        path->close();
        return;
    }
    CPolylineOwner clone(AcDbPolyline::cast(path->clone()));
    path->close();
    if (clone.polyline == nullptr) return;
    AcDbPolyline* loop = clone.polyline;
    const AcGePoint2d t = PolylineVertex2d(loop, 0);
    const AcGePoint2d e = PolylineVertex2d(loop, 1);
    loop->removeVertexAt(0);
    const int n = static_cast<int>(loop->numVerts());

    const bool corner = EntryIsCorner(loop, n);
    const CEntryCandidate chosen = ChooseEntry(params, loop, n, corner, t, e);
    if (chosen.index == 0) return;

    const std::vector<LoopVertex> verts = Rewrite(loop, n, corner, chosen);
    if (acdbOpenObject(path, pathId, AcDb::kForWrite) != Acad::eOk) return;
    const unsigned existing = path->numVerts();
    for (std::size_t k = 0; k < verts.size(); ++k) {
        const unsigned index = static_cast<unsigned>(k + 1);
        if (index < existing) {
            path->setPointAt(index, verts[k].pt);
            path->setBulgeAt(index, verts[k].bulge);
        } else {
            path->addVertexAt(index, verts[k].pt, verts[k].bulge, -1.0, -1.0);
        }
    }
    path->close();
    MergeOpenPolylineSegments(pathId);
}
