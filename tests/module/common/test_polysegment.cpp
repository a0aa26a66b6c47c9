// Polyline records, walker and segment locators: first-match rules, wrapping, the straight-bulge
// window, open against closed polylines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "common/polysegment.h"
#include "drawing_fixture.h"
#include "host/database.h"

namespace {

using namespace kvtest;

// Checks the code that describes the segments of a polyline and finds them by point, by vertex or
// by index, mostly on a square and on a line-arc-line outline, each open or closed. Locators that
// fill a SegmentHit return nothing the tests use, so the record is filled with marker values first
// and a miss must leave them all in place. Functions that fill a CPolySegment report success by a
// bool, and their other fields are checked after a find. The two use different codes: a line is 1
// and an arc 2 in SegmentHit and the walker, but 0 and 1 in CPolySegment's segType. Polylines stay
// outside a drawing until the last test, which opens a stored one for read.
constexpr double kPi = 3.141592653589793;

// The 10 x 10 square (0,0) (10,0) (10,10) (0,10).
std::unique_ptr<AcDbPolyline> Square(bool closed)
{
    // Segment i leaves vertex i: 0 is the bottom, 1 the right side, 2 the top and 3 the left side.
    // The left side exists only when the polyline is closed.
    return MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, closed);
}

// Line (0,0)-(10,0), semicircle bulge 1 from (10,0) to (10,10) (centre (10,5), bulging to +x),
// line (10,10)-(0,10).
std::unique_ptr<AcDbPolyline> LineArcLine(bool closed)
{
    // Has the same vertices as the square, so the segment numbers agree, and only segment 1
    // differs. Bulge 1 is tan(180 / 4 degrees), a half circle; on a chord of 10 its radius is 5
    // and its length 5 pi.
    return MakePolyline({{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {0, 10, 0}}, closed);
}

void ExpectPoint(const AcGePoint3d& p, double x, double y, double z = 0.0)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}

// 77 is no kind, segment number or coordinate that occurs in these tests, so a field that still
// holds it was not written.
SegmentHit Sentinel()
{
    SegmentHit hit;
    hit.kind = 77;
    hit.segIndex = 77;
    hit.start.set(77, 77, 77);
    hit.end.set(77, 77, 77);
    hit.center.set(77, 77, 77);
    return hit;
}

// Checks all five fields together, so a miss that writes only some of them is caught as well.
bool Untouched(const SegmentHit& hit)
{
    return hit.kind == 77 && hit.segIndex == 77 && hit.start == AcGePoint3d(77, 77, 77) &&
           hit.end == AcGePoint3d(77, 77, 77) && hit.center == AcGePoint3d(77, 77, 77);
}

// ---- records ---------------------------------------------------------------------------------------

TEST(PolyRecords, DefaultsAndCopies)
{
    const SegmentHit hit;
    EXPECT_EQ(hit.start, AcGePoint3d(0, 0, 0));
    EXPECT_EQ(hit.center, AcGePoint3d(0, 0, 0));

    CPolySegment seg;
    EXPECT_EQ(seg.arc.center(), AcGePoint3d(0, 0, 0));
    EXPECT_DOUBLE_EQ(seg.arc.radius(), 1.0);
    EXPECT_EQ(seg.arc.normal(), AcGeVector3d::kZAxis);

    // Moves the fields away from their defaults first; otherwise a copy that copied nothing would
    // look right.
    seg.index = 3;
    seg.arc = AcGeCircArc3d(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, 4.0);
    CPolySegment copy(seg);
    CPolySegment assigned;
    assigned = seg;
    // Copy construction and assignment are separate paths, so both results are checked.
    for (const CPolySegment* c : {&copy, &assigned}) {
        EXPECT_EQ(c->index, 3);
        EXPECT_DOUBLE_EQ(c->arc.radius(), 4.0);
        EXPECT_EQ(c->arc.center(), AcGePoint3d(1, 2, 0));
    }
}

TEST(PolyRecords, OwnerDeletesOrHandsOver)
{
    { CPolylineOwner owner(new AcDbPolyline); }  // freed here; the leak checker would see it otherwise
    auto* raw = new AcDbPolyline;
    CPolylineOwner owner(raw);
    // From here on the owner holds null and frees nothing when it goes out of scope, which is why
    // the test deletes the object itself.
    EXPECT_EQ(owner.Release(), raw);
    EXPECT_EQ(owner.polyline, nullptr);
    delete raw;
}

// ---- walker ---------------------------------------------------------------------------------------

TEST(PolylineWalker, IndicesWrapOnOpenAndClosedAlike)
{
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        auto pl = Square(closed);
        const CPolylineWalker w(pl.get());
        struct Case { int i, next, prev; };
        // The neighbour of the last vertex is 0 even on the open polyline, so an index from the
        // walker does not prove that a segment exists; SegKind tells that. Indices outside 0 to 3
        // give -1 in both directions.
        const Case cases[] = {{0, 1, 3}, {1, 2, 0}, {3, 0, 2}, {4, -1, -1}, {-1, -1, -1}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.i);
            EXPECT_EQ(w.NextIndex(c.i), c.next);
            EXPECT_EQ(w.PrevIndex(c.i), c.prev);
        }
        EXPECT_EQ(w.NumVerts(), 4);
        EXPECT_EQ(w.closed, closed);
        // The polyline was never added to a database, so there is no id to take over.
        EXPECT_TRUE(w.id.isNull());
    }
}

TEST(PolylineWalker, SegmentKindsAndCornerCodes)
{
    struct Case {
        const char* name;
        std::vector<V> verts;
        bool closed;
        std::vector<int> kinds;
        std::vector<int> corners;
    };
    // A corner code is ten times the kind of the segment coming in plus the kind of the one going
    // out: arc in and line out gives 21. If nothing valid goes out, the second digit is 0, as in
    // 10 or 20. If nothing valid comes in, the whole code is 0, even when a line goes out, as at
    // vertex 2 of the coincident row.
    const Case cases[] = {
        {"closed lines", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, {1, 1, 1, 1}, {11, 11, 11, 11}},
        // Vertex 0 of an open polyline comes in from the end, which is no segment.
        {"open lines", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, false, {1, 1, 1, -1}, {0, 11, 11, 10}},
        {"line arc line", {{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {0, 10, 0}}, true, {1, 2, 1, 1}, {11, 12, 21, 11}},
        {"arc arc open", {{0, 0, 0.5}, {10, 0, -0.5}, {20, 0, 0}}, false, {2, 2, -1}, {0, 22, 20}},
        // Coincident vertices make a segment that is neither line nor arc.
        {"coincident", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}}, true, {1, -1, 1, 1}, {11, 10, 0, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = MakePolyline(c.verts, c.closed);
        const CPolylineWalker w(pl.get());
        for (int i = 0; i < w.NumVerts(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(w.SegKind(i), c.kinds[static_cast<std::size_t>(i)]);
            EXPECT_EQ(w.CornerType(i), c.corners[static_cast<std::size_t>(i)]);
        }
        // The two functions signal a bad index differently. SegKind gives -1, while CornerType
        // gives 0, which is also its answer for a valid vertex without an incoming segment.
        EXPECT_EQ(w.SegKind(-1), -1);
        EXPECT_EQ(w.SegKind(w.NumVerts()), -1);
        EXPECT_EQ(w.CornerType(w.NumVerts()), 0);
    }
}

TEST(PolylineWalker, PointsAndReattach)
{
    auto square = Square(true);
    // The elevation makes the two outcomes differ in z: a real vertex carries 2.5, whereas an
    // index out of range yields the plain origin.
    square->setElevation(2.5);
    auto other = LineArcLine(false);
    CPolylineWalker w(square.get());
    ExpectPoint(w.PointAt(2), 10, 10, 2.5);
    ExpectPoint(w.PointAt(4), 0, 0, 0);   // no such vertex
    ExpectPoint(w.PointAt(-1), 0, 0, 0);
    // The walker was built on a closed polyline and moves to an open one, so the checks below fail
    // if it keeps the old closed flag or the old vertices.
    w.Reattach(other.get());
    EXPECT_EQ(w.polyline, other.get());
    EXPECT_FALSE(w.closed);
    ExpectPoint(w.PointAt(1), 10, 0);
    EXPECT_EQ(w.CornerType(2), 21);
}

// ---- LocateSegmentAtPoint / LocateSegmentOnClosedCopy ------------------------------------------------

TEST(LocateSegment, FirstMatchAndClosedCopyRules)
{
    struct Case {
        const char* name;
        bool closed;
        AcGePoint3d pt;
        int plainSeg;   // LocateSegmentAtPoint; -1 = no hit
        int copySeg;    // LocateSegmentOnClosedCopy
    };
    // The two locators differ at vertices. The plain one takes the first segment that holds the
    // point, so (10, 0) gives segment 0, which ends there; the closed copy gives segment 1, which
    // starts there. On the open square (0, 5) lies on no segment for the plain one, but on closing
    // segment 3 of the copy. Both ignore z, as the row with z = 7 shows.
    const Case cases[] = {
        {"interior vertex", false, {10, 0, 0}, 0, 1},
        {"interior vertex closed", true, {10, 10, 0}, 1, 2},
        {"vertex 0 closed", true, {0, 0, 0}, 0, 0},
        {"vertex 0 open", false, {0, 0, 0}, 0, 0},
        {"last vertex open", false, {0, 10, 0}, 2, 3},  // the copy's closing segment starts there
        {"closing segment open", false, {0, 5, 0}, -1, 3},
        {"closing segment closed", true, {0, 5, 0}, 3, 3},
        {"mid segment, z ignored", false, {5, 0, 7}, 0, 0},
        {"off the polyline", true, {5, 5, 0}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = Square(c.closed);
        // Each call gets its own marked record, so a hit from one cannot hide a miss of the other.
        SegmentHit plain = Sentinel();
        LocateSegmentAtPoint(pl.get(), c.pt, plain);
        SegmentHit copy = Sentinel();
        LocateSegmentOnClosedCopy(pl.get(), c.pt, copy);
        if (c.plainSeg < 0) {
            EXPECT_TRUE(Untouched(plain));
        } else {
            EXPECT_EQ(plain.segIndex, c.plainSeg);
            EXPECT_EQ(plain.kind, 1);
        }
        if (c.copySeg < 0) {
            EXPECT_TRUE(Untouched(copy));
        } else {
            EXPECT_EQ(copy.segIndex, c.copySeg);
            EXPECT_EQ(copy.kind, 1);
        }
        EXPECT_EQ(pl->isClosed(), c.closed);  // the copy was closed, not the polyline
    }
}

TEST(LocateSegment, FillsLineAndArcFields)
{
    auto pl = LineArcLine(false);
    SegmentHit line = Sentinel();
    LocateSegmentAtPoint(pl.get(), AcGePoint3d(4, 0, 0), line);
    EXPECT_EQ(line.kind, 1);
    EXPECT_EQ(line.segIndex, 0);
    ExpectPoint(line.start, 0, 0);
    ExpectPoint(line.end, 10, 0);
    ExpectPoint(line.center, 77, 77, 77);  // a line leaves the centre alone

    SegmentHit arc = Sentinel();
    LocateSegmentAtPoint(pl.get(), AcGePoint3d(15, 5, 0), arc);  // the arc's outermost point
    EXPECT_EQ(arc.kind, 2);
    EXPECT_EQ(arc.segIndex, 1);
    ExpectPoint(arc.center, 10, 5);
    ExpectPoint(arc.start, 10, 0);
    ExpectPoint(arc.end, 10, 10);

    // The chord of the arc segment is not on the polyline.
    SegmentHit chord = Sentinel();
    // This point is also the arc's centre, 5 away from the arc itself, so a locator that treated
    // the segment as straight would report a hit.
    LocateSegmentAtPoint(pl.get(), AcGePoint3d(10, 5, 0), chord);
    EXPECT_TRUE(Untouched(chord));
}

TEST(LocateSegment, BulgeBelowOneMillionthIsStraight)
{
    // Chord (0,0)-(L,0); an arc of bulge b lies b L / 2 off the chord's middle, to -y for b > 0.
    // The chord is short so that the arc's radius stays small enough to test points on it.
    constexpr double L = 0.001;
    // Kind 0 stands for an expected miss here; it is not a value the locators write.
    struct Case { double bulge; double y; int kind; };
    // The offsets are tiny: 4.5e-10 for bulge 9e-7 and 1e-9 for 2e-6. The point tests must still
    // tell chord and arc apart at that scale. With L = 0.001 the radius for 2e-6 is L / (4 b) =
    // 125; a chord of 10 would make it 1,250,000, where rounding could swamp such offsets.
    const Case cases[] = {
        {9e-7, 0.0, 1},                 // tested as its chord
        {9e-7, -9e-7 * L / 2, 0},       // the true arc is not looked at
        {-9e-7, 0.0, 1},
        {2e-6, 0.0, 0},                 // an arc: its chord is not on it
        {2e-6, -2e-6 * L / 2, 2},
        {-2e-6, 2e-6 * L / 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bulge);
        SCOPED_TRACE(c.y);
        // The third vertex gives the closed copy a real closing segment. Both that one and segment
        // 1 pass about L / 2 = 0.0005 from the tested point, so only segment 0 can match.
        auto pl = MakePolyline({{0, 0, c.bulge}, {L, 0, 0}, {L, 10, 0}}, false);
        const AcGePoint3d pt(L / 2, c.y, 0);
        SegmentHit hit = Sentinel();
        LocateSegmentAtPoint(pl.get(), pt, hit);
        if (c.kind == 0) {
            EXPECT_TRUE(Untouched(hit));
        } else {
            EXPECT_EQ(hit.kind, c.kind);
            EXPECT_EQ(hit.segIndex, 0);
        }
        SegmentHit onCopy = Sentinel();
        LocateSegmentOnClosedCopy(pl.get(), pt, onCopy);
        // The copy has to follow the same limit as the plain locator; on a miss the marker 77
        // stays in kind.
        EXPECT_EQ(onCopy.kind, c.kind == 0 ? 77 : c.kind);
    }
}

TEST(LocateSegment, OpenPolylineNeverTestsItsClosingSegment)
{
    // A stray tiny bulge on the last vertex must not turn the missing closing segment into a
    // chord that is tested.
    auto pl = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 5e-7}}, false);
    SegmentHit hit = Sentinel();
    LocateSegmentAtPoint(pl.get(), AcGePoint3d(0, 5, 0), hit);
    EXPECT_TRUE(Untouched(hit));
    // The record still holds its markers after the miss above, so what it contains now comes from
    // this call. On the copy the segment exists, and its bulge of 5e-7 is below the limit, so it
    // is tested as a chord and reported as a line.
    LocateSegmentOnClosedCopy(pl.get(), AcGePoint3d(0, 5, 0), hit);
    EXPECT_EQ(hit.segIndex, 3);
    EXPECT_EQ(hit.kind, 1);
}

TEST(LocateSegment, TooFewVerticesGiveNoHit)
{
    auto one = MakePolyline({{3, 3, 0}}, false);
    SegmentHit hit = Sentinel();
    // The point equals the only vertex, yet there is no hit: a segment is needed, not just a
    // matching vertex.
    LocateSegmentAtPoint(one.get(), AcGePoint3d(3, 3, 0), hit);
    EXPECT_TRUE(Untouched(hit));
    AcDbPolyline empty;
    LocateSegmentAtPoint(&empty, AcGePoint3d(0, 0, 0), hit);
    LocateSegmentOnClosedCopy(&empty, AcGePoint3d(0, 0, 0), hit);
    // One record went through all three calls, so this also covers both locators on the empty
    // polyline.
    EXPECT_TRUE(Untouched(hit));
}

// ---- GetPolySegmentAtVertex ----------------------------------------------------------------------------

TEST(GetPolySegmentAtVertex, FirstVertexWithALineOrArc)
{
    struct Case {
        const char* name;
        std::vector<V> verts;
        bool closed;
        AcGePoint3d pt;
        bool found;
        int index, next, prev, segType;
        double length;
    };
    const std::vector<V> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // The point must match a vertex in z as well, unlike in LocateSegmentAtPoint, and that vertex
    // must start a line or an arc. This is why the last vertex finds something only when closed.
    // The neighbour indices wrap even on open polylines: the clockwise arc starts at vertex 0 of
    // three, and its prev is 2. Its bulge of -1 still gives the positive length 5 pi.
    const Case cases[] = {
        {"interior", square, true, {10, 10, 0}, true, 2, 3, 1, 0, 10.0},
        {"vertex 0 wraps prev", square, true, {0, 0, 0}, true, 0, 1, 3, 0, 10.0},
        {"last closed wraps next", square, true, {0, 10, 0}, true, 3, 0, 2, 0, 10.0},
        {"last open starts nothing", square, false, {0, 10, 0}, false, 0, 0, 0, 0, 0.0},
        {"z counts", square, true, {10, 10, 1}, false, 0, 0, 0, 0, 0.0},
        {"arc", {{0, 0, 0}, {10, 0, 1}, {10, 10, 0}}, false, {10, 0, 0}, true, 1, 2, 0, 1, 5.0 * kPi},
        {"clockwise arc", {{0, 0, -1}, {10, 0, 0}, {10, 10, 0}}, false, {0, 0, 0}, true, 0, 1, 2, 1, 5.0 * kPi},
        // The first (10,0) starts a zero-length segment; the second starts a line.
        {"coincident skipped", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, {10, 0, 0}, true, 2, 3, 1, 0, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = MakePolyline(c.verts, c.closed);
        CPolySegment seg;
        // Stops the row on a wrong result, since the fields below mean something only after a
        // find.
        ASSERT_EQ(GetPolySegmentAtVertex(pl.get(), c.pt, seg), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(seg.index, c.index);
        EXPECT_EQ(seg.next, c.next);
        EXPECT_EQ(seg.prev, c.prev);
        EXPECT_EQ(seg.segType, c.segType);
        EXPECT_NEAR(seg.length, c.length, 1e-9);
        AcGePoint3d end;
        // The expected end is read from the polyline at the row's next index, which ties the point
        // and the index together.
        pl->getPointAt(static_cast<unsigned>(c.next), end);
        EXPECT_EQ(seg.end, end);
        // A line has no radius to compare; for an arc, 5 also differs from the default of 1.
        if (c.segType == 1) {
            EXPECT_NEAR(seg.arc.radius(), 5.0, 1e-9);
        }
    }
}

TEST(GetPolySegmentAtVertex, MissLeavesLastVertexReadInStart)
{
    auto pl = Square(false);
    CPolySegment seg;
    EXPECT_FALSE(GetPolySegmentAtVertex(pl.get(), AcGePoint3d(5, 5, 0), seg));
    // The search reads the vertices into start as it goes, so after a miss the last one, (0, 10),
    // remains there. Callers must go by the returned bool and not by whether the record changed.
    ExpectPoint(seg.start, 0, 10);
    AcDbPolyline empty;
    EXPECT_FALSE(GetPolySegmentAtVertex(&empty, AcGePoint3d(0, 0, 0), seg));
}

// ---- GetPolySegmentAtPoint --------------------------------------------------------------------------------

TEST(GetPolySegmentAtPoint, FirstSegmentHoldingThePoint)
{
    struct Case {
        const char* name;
        bool closed;
        AcGePoint3d pt;
        bool found;
        int index, next, prev, segType;
        double length;
    };
    // A point shared by two segments goes to the earlier one: (10, 10) ends the arc, segment 1,
    // and starts the line, segment 2, and the arc is returned. GetPolySegmentAtVertex gives the
    // segment that starts at a vertex instead. As there, z must match, and the closing segment
    // counts only when the polyline is closed.
    const Case cases[] = {
        {"first segment", false, {4, 0, 0}, true, 0, 1, 3, 0, 10.0},
        {"arc", false, {15, 5, 0}, true, 1, 2, 0, 1, 5.0 * kPi},
        {"last open segment", false, {5, 10, 0}, true, 2, 3, 1, 0, 10.0},
        {"interior vertex takes the earlier segment", false, {10, 10, 0}, true, 1, 2, 0, 1, 5.0 * kPi},
        {"closing segment open", false, {0, 5, 0}, false, 0, 0, 0, 0, 0.0},
        {"closing segment closed", true, {0, 5, 0}, true, 3, 0, 2, 0, 10.0},
        {"z counts", false, {4, 0, 1}, false, 0, 0, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = LineArcLine(c.closed);
        CPolySegment seg;
        ASSERT_EQ(GetPolySegmentAtPoint(pl.get(), c.pt, seg), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(seg.index, c.index);
        EXPECT_EQ(seg.next, c.next);
        EXPECT_EQ(seg.prev, c.prev);
        EXPECT_EQ(seg.segType, c.segType);
        EXPECT_NEAR(seg.length, c.length, 1e-9);
        // Both ends are compared with the polyline's own vertices, so swapped ends or a wrong
        // neighbour index would show.
        AcGePoint3d start, end;
        pl->getPointAt(static_cast<unsigned>(c.index), start);
        pl->getPointAt(static_cast<unsigned>(c.next), end);
        EXPECT_EQ(seg.start, start);
        EXPECT_EQ(seg.end, end);
    }
}

// ---- GetPolySegment -----------------------------------------------------------------------------------------

TEST(GetPolySegment, ByIndex)
{
    struct Case {
        const char* name;
        bool closed;
        int index;
        bool found;
        int next, prev, segType;
        double length;
    };
    // There are two kinds of failure. An index out of range writes nothing, while the last vertex
    // of an open polyline returns false but still fills index, next, prev and segType 3. A caller
    // that reads the fields without checking the result would take it for a segment.
    const Case cases[] = {
        {"first", false, 0, true, 1, 3, 0, 10.0},
        {"arc", false, 1, true, 2, 0, 1, 5.0 * kPi},
        {"last open", false, 3, false, 0, 2, 3, 0.0},   // kPoint: no segment, fields filled
        {"last closed", true, 3, true, 0, 2, 0, 10.0},
        {"below range", true, -1, false, 0, 0, 0, 0.0},
        {"past range", true, 4, false, 0, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pl = LineArcLine(c.closed);
        CPolySegment seg;
        ASSERT_EQ(GetPolySegment(pl.get(), c.index, seg), c.found);
        // -1 is the index a new CPolySegment starts with, so finding it shows that the record was
        // left alone.
        if (c.index < 0 || c.index >= 4) {
            EXPECT_EQ(seg.index, -1);  // nothing written
            continue;
        }
        EXPECT_EQ(seg.index, c.index);
        EXPECT_EQ(seg.next, c.next);
        EXPECT_EQ(seg.prev, c.prev);
        EXPECT_EQ(seg.segType, c.segType);
        // The open polyline's last vertex passes the range check above but has no length to
        // compare.
        if (c.found) {
            EXPECT_NEAR(seg.length, c.length, 1e-9);
        }
    }
}

TEST(GetPolySegment, ClockwiseArcLengthUsesTheBulgeMagnitude)
{
    // A quarter circle, clockwise: bulge -tan(pi/8), chord 10, radius 10 / sqrt(2).
    auto pl = MakePolyline({{0, 0, -std::tan(kPi / 8)}, {10, 0, 0}}, false);
    CPolySegment seg;
    ASSERT_TRUE(GetPolySegment(pl.get(), 0, seg));
    EXPECT_EQ(seg.segType, 1);
    // The sweep is 4 * atan(tan(pi / 8)) = pi / 2 and the radius about 7.071, so the length is
    // about 11.107. Using the signed bulge would make it negative.
    EXPECT_NEAR(seg.length, 10.0 / std::sqrt(2.0) * kPi / 2, 1e-9);
    // The direction is not lost with the sign of the length; the arc still carries it.
    EXPECT_TRUE(seg.arc.isClockWise());
}

TEST(SortPolySegmentsByIndex, Ascending)
{
    std::vector<CPolySegment> segs(5);
    // Holds each of 0 to 4 once and out of order, so after sorting each index must equal its
    // position.
    const int order[] = {3, 1, 4, 0, 2};
    for (std::size_t i = 0; i < segs.size(); ++i)
        segs[i].index = order[i];
    SortPolySegmentsByIndex(segs);
    for (std::size_t i = 0; i < segs.size(); ++i)
        EXPECT_EQ(segs[i].index, static_cast<int>(i));
}

// ---- a polyline of the drawing ----------------------------------------------------------------------------

class PolySegmentDbTest : public DrawingTest {};

TEST_F(PolySegmentDbTest, OpenForReadPolylineIsOnlyRead)
{
    // release() hands the polyline over to Add, so the temporary pointer no longer deletes it.
    const AcDbObjectId id = Add(Square(false).release());
    AcDbPolyline* pl = nullptr;
    ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
    const CPolylineWalker w(pl);
    EXPECT_EQ(w.id, id);
    EXPECT_FALSE(w.closed);
    SegmentHit hit = Sentinel();
    // Finding segment 3 needs a closed shape, and closing the stored polyline itself would need it
    // open for write. The search therefore has to work on a copy.
    LocateSegmentOnClosedCopy(pl, AcGePoint3d(0, 5, 0), hit);
    EXPECT_EQ(hit.segIndex, 3);
    CPolySegment seg;
    // (10, 5) is the middle of the square's right side, so the pointer functions also work on an
    // object opened from the drawing.
    EXPECT_TRUE(GetPolySegmentAtPoint(pl, AcGePoint3d(10, 5, 0), seg));
    EXPECT_EQ(seg.index, 1);
    EXPECT_FALSE(pl->isClosed());
    EXPECT_EQ(cadhost::openObjectCount(), 1);  // still the caller's open, nothing more
    pl->close();
}

}  // namespace
