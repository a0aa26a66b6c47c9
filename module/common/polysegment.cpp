/*
 * Walks the vertices of a lightweight polyline and finds which of its segments holds a point or
 * starts at a vertex. The walker wraps a borrowed polyline pointer and answers index and corner
 * questions. The locators test segments in index order and stop at the first match, some filling a
 * planar SegmentHit, others a CPolySegment with neighbours, end points and length. Output
 * structures are written in place, so after a miss or a false return they may hold old or partial
 * values.
 */
#include "common/polysegment.h"

#include <algorithm>
#include <cmath>

#include "common/geomhelpers.h"

// ---- walker ----------------------------------------------------------------------------------

CPolylineWalker::CPolylineWalker(AcDbPolyline* pl)
{
    id.setNull();
    Attach(pl);
}

CPolylineWalker::~CPolylineWalker() { polyline = nullptr; }

// id and closed are snapshots taken here: closing or opening the polyline later does not update
// them until the next Attach.
void CPolylineWalker::Attach(AcDbPolyline* pl)
{
    polyline = pl;
    if (pl != nullptr) {
        id = pl->objectId();
        closed = pl->isClosed();
    } else {
        id.setNull();
        closed = false;
    }
}

void CPolylineWalker::Reattach(AcDbPolyline* pl)
{
    polyline = nullptr;
    Attach(pl);
}

int CPolylineWalker::NumVerts() const
{
    return polyline != nullptr ? static_cast<int>(polyline->numVerts()) : 0;
}

// 1 is a line, 2 an arc, -1 anything else. Only negative indices are refused here; one past the
// end goes on to the host's segType.
int CPolylineWalker::SegKind(int i) const
{
    if (polyline == nullptr || i < 0)
        return -1;
    switch (polyline->segType(static_cast<unsigned>(i))) {
    case AcDbPolyline::kLine:
        return 1;
    case AcDbPolyline::kArc:
        return 2;
    default:
        return -1;
    }
}

// The tens digit is the segment arriving at vertex i, the units digit the one leaving it: a line
// running into an arc gives 12. A leaving segment of neither kind gives 10 or 20, while an
// arriving one gives 0 whatever follows.
int CPolylineWalker::CornerType(int i) const
{
    const int a = SegKind(PrevIndex(i));
    const int b = SegKind(i);
    if (a == 1)
        return b == 1 ? 11 : (b == 2 ? 12 : 10);
    if (a == 2)
        return b == 1 ? 21 : (b == 2 ? 22 : 20);
    return 0;
}

// Failure answers the origin, which a caller can't tell from a real vertex at 0,0,0.
AcGePoint3d CPolylineWalker::PointAt(int i) const
{
    AcGePoint3d pt(0.0, 0.0, 0.0);
    if (polyline == nullptr || i < 0 || polyline->getPointAt(static_cast<unsigned>(i), pt) != Acad::eOk)
        return AcGePoint3d(0.0, 0.0, 0.0);
    return pt;
}

// Wraps from the last vertex to 0 without looking at closed, so on an open polyline the caller has
// to stop at the end itself.
int CPolylineWalker::NextIndex(int i) const
{
    const int n = NumVerts();
    if (i < 0 || i >= n)
        return -1;
    return i == n - 1 ? 0 : i + 1;
}

int CPolylineWalker::PrevIndex(int i) const
{
    const int n = NumVerts();
    if (i < 0 || i >= n)
        return -1;
    return i == 0 ? n - 1 : i - 1;
}

AcGePoint2d PolylineVertex2d(const AcDbPolyline* pl, unsigned int i)
{
    AcGePoint2d pt(0.0, 0.0);
    if (pl->getPointAt(i, pt) != Acad::eOk) return AcGePoint2d(0.0, 0.0);
    return pt;
}

AcGePoint3d PolylineVertex3d(const AcDbPolyline* pl, unsigned int i)
{
    AcGePoint3d pt(0.0, 0.0, 0.0);
    if (pl->getPointAt(i, pt) != Acad::eOk) return AcGePoint3d(0.0, 0.0, 0.0);
    return pt;
}

// A failed read answers 0, the same as a straight segment.
double PolylineBulge(const AcDbPolyline* pl, unsigned int i)
{
    double bulge = 0.0;
    if (pl->getBulgeAt(i, bulge) != Acad::eOk) return 0.0;
    return bulge;
}

// ---- locators --------------------------------------------------------------------------------

namespace {

constexpr double kStraightBulge = 1e-6;

AcGePoint3d Flat(const AcGePoint2d& p) { return AcGePoint3d(p.x, p.y, 0.0); }

int NextVertex(int i, int n) { return i + 1 == n ? 0 : i + 1; }
int PrevVertex(int i, int n) { return i == 0 ? n - 1 : i - 1; }

double ArcLength(const AcGeCircArc3d& arc, double bulge)
{
    // The bulge is the tangent of a quarter of the swept angle, so the sweep is 4 * atan(|bulge|).
    // A bulge of 1 with radius 2 gives a half circle: 2 * 4 * pi/4 = 2 pi. The absolute value
    // keeps clockwise arcs positive.
    return arc.radius() * 4.0 * std::atan(std::fabs(bulge));
}

// Tests segment i as the planar locators do; true (and hit filled) when it holds the point.
bool TestSegment(const AcDbPolyline* pl, unsigned i, const AcGePoint2d& pt, SegmentHit& hit)
{
    double bulge = 0.0;
    if (pl->getBulgeAt(i, bulge) != Acad::eOk)
        return false;
    if (std::fabs(bulge) >= kStraightBulge) {
        AcGeCircArc2d arc;
        if (pl->getArcSegAt(i, arc) != Acad::eOk || !arc.isOn(pt, AcGeContext::gTol))
            return false;
        // Set for arcs only: a line hit leaves center as the caller passed it, so kind must be
        // checked first.
        hit.center = Flat(arc.center());
        hit.start = Flat(arc.startPoint());
        hit.end = Flat(arc.endPoint());
        hit.segIndex = static_cast<int>(i);
        hit.kind = 2;
        return true;
    }
    AcGeLineSeg2d line;
    if (pl->getLineSegAt(i, line) != Acad::eOk) {
        // A bulge too small to count as an arc is still an arc to the host: take the chord.
        if (bulge == 0.0)
            return false;
        const unsigned n = pl->numVerts();
        AcGePoint2d a;
        AcGePoint2d b;
        if (pl->getPointAt(i, a) != Acad::eOk || pl->getPointAt(i + 1 == n ? 0 : i + 1, b) != Acad::eOk)
            return false;
        line.set(a, b);
    }
    if (!line.isOn(pt, AcGeContext::gTol))
        return false;
    hit.start = Flat(line.startPoint());
    hit.end = Flat(line.endPoint());
    hit.segIndex = static_cast<int>(i);
    hit.kind = 1;
    return true;
}

}  // namespace

int PolylineSegmentCount(const AcDbPolyline* pl)
{
    if (pl == nullptr)
        return 0;
    const int n = static_cast<int>(pl->numVerts());
    if (n == 0)
        return 0;
    // Four vertices make four segments when closed, the last running back to vertex 0, but three
    // when open.
    return pl->isClosed() ? n : n - 1;
}

// A point on a shared vertex reports the lower-numbered segment, as that is tested first. Without
// a match hit stays untouched, so the caller must preset it to recognise a miss.
void LocateSegmentAtPoint(const AcDbPolyline* pl, const AcGePoint3d& pt, SegmentHit& hit)
{
    const int count = PolylineSegmentCount(pl);
    const AcGePoint2d p(pt.x, pt.y);
    for (int i = 0; i < count; ++i)
        if (TestSegment(pl, static_cast<unsigned>(i), p, hit))
            return;
}

void LocateSegmentOnClosedCopy(const AcDbPolyline* pl, const AcGePoint3d& pt, SegmentHit& hit)
{
    if (pl == nullptr)
        return;
    // Closing is done on a clone, so the caller's polyline keeps its state and can be const.
    CPolylineOwner copy(AcDbPolyline::cast(pl->clone()));
    if (copy.polyline == nullptr)
        return;
    AcDbPolyline* c = copy.polyline;
    if (!c->isClosed())
        c->setClosed(true);
    const int n = static_cast<int>(c->numVerts());
    const AcGePoint2d p(pt.x, pt.y);
    for (int i = 0; i < n; ++i) {
        AcGePoint2d endVertex;
        // Skips a segment that ends at the point, so a vertex reports the segment leaving it: with
        // four vertices, vertex 2 passes over segment 1 and matches segment 2.
        if (c->getPointAt(static_cast<unsigned>(NextVertex(i, n)), endVertex) == Acad::eOk && p == endVertex)
            continue;
        if (TestSegment(c, static_cast<unsigned>(i), p, hit))
            return;
    }
}

// Compares the point with vertices, not with the segments between them. A matching vertex whose
// segment is neither line nor arc is passed over, so a later vertex at the same place can still
// answer.
bool GetPolySegmentAtVertex(const AcDbPolyline* pl, const AcGePoint3d& pt, CPolySegment& seg)
{
    const int n = pl != nullptr ? static_cast<int>(pl->numVerts()) : 0;
    if (n < 1)
        return false;
    for (int i = 0; i < n; ++i) {
        const unsigned ui = static_cast<unsigned>(i);
        // Each vertex is read straight into seg.start, so it changes even when nothing matches.
        if (pl->getPointAt(ui, seg.start) != Acad::eOk || pt != seg.start)
            continue;
        seg.index = i;
        seg.next = NextVertex(i, n);
        seg.prev = PrevVertex(i, n);
        pl->getPointAt(static_cast<unsigned>(seg.next), seg.end);
        const AcDbPolyline::SegType type = pl->segType(ui);
        // Holds the host's own enum value, not the 1 and 2 that SegKind and SegmentHit use.
        seg.segType = static_cast<int>(type);
        if (type == AcDbPolyline::kLine) {
            seg.length = Distance3d(seg.start, seg.end);
            return true;
        }
        if (type == AcDbPolyline::kArc) {
            double bulge = 0.0;
            if (pl->getArcSegAt(ui, seg.arc) != Acad::eOk || pl->getBulgeAt(ui, bulge) != Acad::eOk)
                continue;
            seg.length = ArcLength(seg.arc, bulge);
            return true;
        }
    }
    return false;
}

// Unlike the planar locators this tests in 3-D, so a point off the polyline's plane doesn't match,
// and the host's segType, not the bulge threshold, decides between line and arc.
bool GetPolySegmentAtPoint(const AcDbPolyline* pl, const AcGePoint3d& pt, CPolySegment& seg)
{
    const int count = PolylineSegmentCount(pl);
    if (count == 0)
        return false;
    const int n = static_cast<int>(pl->numVerts());
    for (int i = 0; i < count; ++i) {
        const unsigned ui = static_cast<unsigned>(i);
        const AcDbPolyline::SegType type = pl->segType(ui);
        seg.segType = static_cast<int>(type);
        bool found = false;
        if (type == AcDbPolyline::kLine) {
            AcGeLineSeg3d line;
            found = pl->getLineSegAt(ui, line) == Acad::eOk && line.isOn(pt, AcGeContext::gTol);
        } else if (type == AcDbPolyline::kArc) {
            double bulge = 0.0;
            found = pl->getArcSegAt(ui, seg.arc) == Acad::eOk && seg.arc.isOn(pt, AcGeContext::gTol) &&
                    pl->getBulgeAt(ui, bulge) == Acad::eOk;
            if (found)
                seg.length = ArcLength(seg.arc, bulge);
        }
        if (!found)
            continue;
        seg.index = i;
        pl->getPointAt(ui, seg.start);
        seg.next = NextVertex(i, n);
        seg.prev = PrevVertex(i, n);
        pl->getPointAt(static_cast<unsigned>(seg.next), seg.end);
        // A line's length has to wait until both end points are read; an arc's was set above from
        // its bulge.
        if (type == AcDbPolyline::kLine)
            seg.length = Distance3d(seg.start, seg.end);
        return true;
    }
    return false;
}

bool GetPolySegment(const AcDbPolyline* pl, int index, CPolySegment& seg)
{
    const int n = pl != nullptr ? static_cast<int>(pl->numVerts()) : 0;
    // The limit is the vertex count, not PolylineSegmentCount, so the last vertex of an open
    // polyline passes this check and gets vertex 0 as next.
    if (index < 0 || index >= n)
        return false;
    const unsigned ui = static_cast<unsigned>(index);
    seg.index = index;
    seg.next = NextVertex(index, n);
    seg.prev = PrevVertex(index, n);
    pl->getPointAt(ui, seg.start);
    pl->getPointAt(static_cast<unsigned>(seg.next), seg.end);
    const AcDbPolyline::SegType type = pl->segType(ui);
    seg.segType = static_cast<int>(type);
    if (type == AcDbPolyline::kLine) {
        seg.length = Distance3d(seg.start, seg.end);
        return true;
    }
    if (type == AcDbPolyline::kArc) {
        double bulge = 0.0;
        if (pl->getArcSegAt(ui, seg.arc) != Acad::eOk || pl->getBulgeAt(ui, bulge) != Acad::eOk)
            return false;
        seg.length = ArcLength(seg.arc, bulge);
        return true;
    }
    return false;
}

// Segments with equal indices may end up in either order, since std::sort is not stable.
void SortPolySegmentsByIndex(std::vector<CPolySegment>& segments)
{
    std::sort(segments.begin(), segments.end(),
              [](const CPolySegment& a, const CPolySegment& b) { return a.index < b.index; });
}
