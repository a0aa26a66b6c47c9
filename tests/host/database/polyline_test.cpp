// Lightweight polylines: segment types, parameters along lines and arcs, arc orientation,
// vertex editing, copies.
#include <cmath>

#include "db_fixture.h"

namespace {

// Checks lightweight polylines, and the older kind with separate vertex objects, against values
// worked out by hand. The free-standing tests build a polyline from x, y and bulge triples, then
// query or edit it directly. The database tests add an object, reach it again by id, and must
// close what they open before the next open. Two conventions run through the numbers: vertex k
// sits at parameter k, and a bulge is the tangent of a quarter of the arc's sweep, positive when
// counter-clockwise, held by the vertex where the segment starts.
constexpr double kPi = 3.14159265358979323846;

using kvtest::MakePolyline;

// Square 10 x 10 whose top edge (vertex 2 to 3) is a half circle bulging upwards.
std::unique_ptr<AcDbPolyline> squareWithArc(bool closed = true) {
    // Bulge 1 means a sweep of 4 * atan(1), half a turn, so the arc has centre (5,10) and radius 5
    // and peaks at (5,15). Passing false drops only the left edge from (0,10) back to (0,0); the
    // arc stays.
    return MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 1}, {0, 10, 0}}, closed);
}

// Segment k runs from vertex k to the next one. The last vertex starts a segment only when the
// polyline is closed, which is why the same kind of index gives kPoint on an open one and an arc
// on a closed one.
TEST(PolylineSegments, TypesFollowVerticesBulgesAndClosure) {
    struct Case {
        const char* name;
        std::unique_ptr<AcDbPolyline> pl;
        unsigned index;
        AcDbPolyline::SegType expected;
    };
    // The order of the first entries matters: the checks after the loop pick the line and the arc
    // by position.
    Case cases[] = {
        {"no vertex", MakePolyline({}, false), 0, AcDbPolyline::kEmpty},
        {"one vertex", MakePolyline({{1, 1, 0}}, false), 0, AcDbPolyline::kPoint},
        {"line", MakePolyline({{0, 0, 0}, {1, 0, 0}}, false), 0, AcDbPolyline::kLine},
        {"arc", MakePolyline({{0, 0, 0.5}, {1, 0, 0}}, false), 0, AcDbPolyline::kArc},
        {"last vertex of an open one", MakePolyline({{0, 0, 0.5}, {1, 0, 0.5}}, false), 1, AcDbPolyline::kPoint},
        {"closing segment", MakePolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0.3}}, true), 2, AcDbPolyline::kArc},
        {"vertices within the tolerance", MakePolyline({{0, 0, 0.5}, {5e-11, 0, 0}}, false), 0,
         AcDbPolyline::kCoincident},
        {"vertices just beyond it", MakePolyline({{0, 0, 0}, {2e-10, 0, 0}}, false), 0, AcDbPolyline::kLine},
        {"index past the end", MakePolyline({{0, 0, 0}, {1, 0, 0}}, true), 2, AcDbPolyline::kEmpty},
    };
    for (const Case& c : cases) EXPECT_EQ(c.pl->segType(c.index), c.expected) << c.name;
    EXPECT_FALSE(cases[3].pl->isOnlyLines());
    EXPECT_TRUE(cases[2].pl->isOnlyLines());
    // The bulge on the last vertex of an open polyline draws nothing.
    EXPECT_TRUE(MakePolyline({{0, 0, 0}, {1, 0, 0.7}}, false)->isOnlyLines());
}

TEST(PolylineSegments, ArcSegmentsRunFromStartVertexToEndVertex) {
    // The values cover both directions, less than half a turn, exactly half, and more: 2.5 gives 4
    // * atan(2.5), about 273 degrees, where the centre lies on the other side of the chord.
    for (double bulge : {0.4, -0.4, 1.0, -2.5}) {
        SCOPED_TRACE(bulge);
        auto pl = MakePolyline({{1, 2, bulge}, {6, 4, 0}}, false);
        AcGeCircArc3d arc3;
        ASSERT_EQ(pl->getArcSegAt(0, arc3), Acad::eOk);
        EXPECT_TRUE(arc3.startPoint().isEqualTo(AcGePoint3d(1, 2, 0), AcGeTol(1e-9, 1e-9)));
        EXPECT_TRUE(arc3.endPoint().isEqualTo(AcGePoint3d(6, 4, 0), AcGeTol(1e-9, 1e-9)));
        // The 3D arc shows a clockwise run by a downward normal, so its angles still increase and
        // the sweep below is positive for either sign. The 2D arc keeps the direction as a flag
        // instead.
        EXPECT_EQ(arc3.normal().z, bulge < 0 ? -1.0 : 1.0);
        EXPECT_NEAR(arc3.endAng() - arc3.startAng(), 4 * std::atan(std::fabs(bulge)), 1e-12);
        AcGeCircArc2d arc2;
        ASSERT_EQ(pl->getArcSegAt(0, arc2), Acad::eOk);
        EXPECT_EQ(arc2.isClockWise(), bulge < 0);
        EXPECT_TRUE(arc2.startPoint().isEqualTo(AcGePoint2d(1, 2), AcGeTol(1e-9, 1e-9)));
        EXPECT_NEAR(arc2.radius(), arc3.radius(), 1e-12);
        AcGeLineSeg2d seg;
        EXPECT_EQ(pl->getLineSegAt(0, seg), Acad::eWrongObjectType);
    }
    auto line = MakePolyline({{0, 0, 0}, {3, 4, 0}}, false);
    AcGeCircArc3d arc;
    EXPECT_EQ(line->getArcSegAt(0, arc), Acad::eWrongObjectType);
    // Index 5 is past both vertices, so the answer is the index error and not the type error that
    // a line segment gave just above.
    EXPECT_EQ(line->getArcSegAt(5, arc), Acad::eInvalidIndex);
    AcGeLineSeg3d seg;
    ASSERT_EQ(line->getLineSegAt(0, seg), Acad::eOk);
    EXPECT_DOUBLE_EQ(seg.length(), 5.0);
}

TEST(PolylineParameters, VertexKIsParameterKAndArcsGoByAngle) {
    auto pl = squareWithArc();
    double start = -1, end = -1;
    ASSERT_EQ(pl->getStartParam(start), Acad::eOk);
    ASSERT_EQ(pl->getEndParam(end), Acad::eOk);
    EXPECT_EQ(start, 0.0);
    // The closing segment counts, so four vertices end at parameter 4; the same shape left open
    // ends at 3.
    EXPECT_EQ(end, 4.0);
    // Parameter 4 is left out because it falls on vertex 0 again, and a point there is expected to
    // give back 0.
    for (unsigned k = 0; k < 4; ++k) {
        AcGePoint3d p, v;
        ASSERT_EQ(pl->getPointAtParam(k, p), Acad::eOk);
        pl->getPointAt(k, v);
        EXPECT_TRUE(p.isEqualTo(v)) << k;
        double back = -1;
        ASSERT_EQ(pl->getParamAtPoint(v, back), Acad::eOk);
        EXPECT_NEAR(back, k, 1e-12);
    }
    // A quarter of the way round the half circle from (10,10) to (0,10) about (5,10).
    AcGePoint3d q;
    ASSERT_EQ(pl->getPointAtParam(2.25, q), Acad::eOk);
    EXPECT_NEAR(q.x, 5 + 5 * std::cos(kPi / 4), 1e-12);
    EXPECT_NEAR(q.y, 10 + 5 * std::sin(kPi / 4), 1e-12);
    double param = 0;
    // (5,15) is the top of the half circle, halfway through its sweep, hence 2 plus 0.5.
    ASSERT_EQ(pl->getParamAtPoint(AcGePoint3d(5, 15, 0), param), Acad::eOk);
    EXPECT_NEAR(param, 2.5, 1e-12);

    double dist = 0;
    ASSERT_EQ(pl->getDistAtParam(3, dist), Acad::eOk);
    // Two straight sides of 10 and then half the circumference of a circle of radius 5, which is 5
    // pi.
    EXPECT_NEAR(dist, 20 + 5 * kPi, 1e-12);
    ASSERT_EQ(pl->getDistAtParam(4, dist), Acad::eOk);
    EXPECT_NEAR(dist, 30 + 5 * kPi, 1e-12);
    AcGePoint3d atDist;
    // The inverse of the distance query: 2.5 pi past the two sides is half the arc's length, so
    // the point is the top of the arc again.
    ASSERT_EQ(pl->getPointAtDist(20 + 2.5 * kPi, atDist), Acad::eOk);
    EXPECT_TRUE(atDist.isEqualTo(AcGePoint3d(5, 15, 0), AcGeTol(1e-9, 1e-9)));

    // Parameters outside 0 to 4 are refused even though the polyline is closed; they don't wrap
    // round. A point off the curve, such as the middle of the square, has no parameter either.
    EXPECT_EQ(pl->getPointAtParam(4.5, q), Acad::eInvalidInput);
    EXPECT_EQ(pl->getParamAtPoint(AcGePoint3d(5, 5, 0), param), Acad::eInvalidInput);
    EXPECT_EQ(pl->getDistAtParam(-0.1, dist), Acad::eInvalidInput);

    auto open = squareWithArc(false);
    ASSERT_EQ(open->getEndParam(end), Acad::eOk);
    EXPECT_EQ(end, 3.0);
    AcGePoint3d endPoint;
    ASSERT_EQ(open->getEndPoint(endPoint), Acad::eOk);
    EXPECT_TRUE(endPoint.isEqualTo(AcGePoint3d(0, 10, 0)));
}

TEST(PolylineParameters, ClosestPointsAndAreasAreExact) {
    auto pl = squareWithArc();
    struct Case {
        AcGePoint3d given, expected;
    } cases[] = {
        {{5, 30, 0}, {5, 15, 0}},    // radial projection onto the arc
        {{12, -3, 0}, {10, 0, 0}},   // corner
        {{5, -2, 0}, {5, 0, 0}},     // onto a line
        {{5, 11, 0}, {5, 15, 0}},    // inside: the arc is nearer than the line below
    };
    // In the last case the point is 1 from the arc's centre, so 4 from the arc, while the sides
    // are at least 5 away and the bottom edge 11.
    for (const Case& c : cases) {
        AcGePoint3d got;
        ASSERT_EQ(pl->getClosestPointTo(c.given, got), Acad::eOk);
        EXPECT_TRUE(got.isEqualTo(c.expected, AcGeTol(1e-9, 1e-9))) << got.x << "," << got.y;
    }
    double area = 0;
    ASSERT_EQ(pl->getArea(area), Acad::eOk);
    // The half disc of radius 5 adds 25 pi / 2 to the square's 100. With the bulge negated the
    // same amount comes off.
    EXPECT_NEAR(area, 100 + 12.5 * kPi, 1e-10);
    // Clockwise arcs bite into the square.
    auto bitten = MakePolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, -1}, {0, 10, 0}}, true);
    ASSERT_EQ(bitten->getArea(area), Acad::eOk);
    EXPECT_NEAR(area, 100 - 12.5 * kPi, 1e-10);
    auto circle = MakePolyline({{-3, 0, 1}, {3, 0, 1}}, true);
    ASSERT_EQ(circle->getArea(area), Acad::eOk);
    // The two chords enclose nothing, so the whole area comes from the arcs: two half discs of 4.5
    // pi each.
    EXPECT_NEAR(area, 9 * kPi, 1e-10);
}

TEST(PolylineEditing, AddVertexAtWidthsAndPositions) {
    auto pl = MakePolyline({{0, 0, 0}, {10, 0, 0}}, false);
    pl->setConstantWidth(0.5);
    ASSERT_EQ(pl->addVertexAt(1, AcGePoint2d(5, 5), 0.25), Acad::eOk);  // -1: the constant width
    double s = 0, e = 0, bulge = 0;
    pl->getWidthsAt(1, s, e);
    EXPECT_EQ(s, 0.5);
    EXPECT_EQ(e, 0.5);
    pl->getBulgeAt(1, bulge);
    EXPECT_EQ(bulge, 0.25);
    ASSERT_EQ(pl->addVertexAt(99, AcGePoint2d(20, 0), 0, 1.0, 2.0), Acad::eOk);  // past the end: appended
    EXPECT_EQ(pl->numVerts(), 4u);
    AcGePoint2d last;
    pl->getPointAt(3, last);
    EXPECT_TRUE(last.isEqualTo(AcGePoint2d(20, 0)));
    pl->getWidthsAt(3, s, e);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(e, 2.0);
    double constant = -1;
    // The new vertex has widths 1 and 2 while the others have 0.5, so there is no single width to
    // report.
    EXPECT_EQ(pl->getConstantWidth(constant), Acad::eNotApplicable);
    ASSERT_EQ(pl->addVertexAt(0, AcGePoint2d(-1, 0)), Acad::eOk);  // mixed widths: the default is 0
    pl->getWidthsAt(0, s, e);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(e, 0.0);
    // An index past the end is refused here, unlike in addVertexAt, which takes it to mean append.
    EXPECT_EQ(pl->removeVertexAt(9), Acad::eInvalidIndex);
    EXPECT_EQ(pl->setWidthsAt(0, -1.0, 0.0), Acad::eInvalidInput);
}

TEST(PolylineEditing, SetPointAtKeepsBulgeAndWidths) {
    auto pl = MakePolyline({{0, 0, 0.5}, {10, 0, 0}}, false);
    pl->setWidthsAt(0, 0.1, 0.2);
    ASSERT_EQ(pl->setPointAt(0, AcGePoint2d(-5, 1)), Acad::eOk);
    double bulge = 0, s = 0, e = 0;
    pl->getBulgeAt(0, bulge);
    pl->getWidthsAt(0, s, e);
    EXPECT_EQ(bulge, 0.5);
    EXPECT_EQ(s, 0.1);
    EXPECT_EQ(e, 0.2);
    AcGePoint2d p;
    pl->getPointAt(0, p);
    EXPECT_TRUE(p.isEqualTo(AcGePoint2d(-5, 1)));
    // Index 2 is one past the last vertex; setting a point never appends.
    EXPECT_EQ(pl->setPointAt(2, AcGePoint2d(0, 0)), Acad::eInvalidIndex);
}

TEST(PolylineEditing, ElevationAndNormalPlaceTheVertices) {
    auto pl = MakePolyline({{1, 2, 0}, {3, 4, 0}}, false);
    pl->setElevation(7.5);
    AcGePoint3d p;
    pl->getPointAt(0, p);
    EXPECT_TRUE(p.isEqualTo(AcGePoint3d(1, 2, 7.5)));
    pl->setNormal(AcGeVector3d(0, 0, -1));  // seen from below, x runs the other way
    pl->getPointAt(0, p);
    // The stored plane coordinates stay (1,2) at elevation 7.5. With the normal pointing down, the
    // plane's x axis becomes (-1,0,0) and y is unchanged, so both x and the height change sign.
    EXPECT_TRUE(p.isEqualTo(AcGePoint3d(-1, 2, -7.5)));
}

TEST_F(DbTest, CloneOfAPolylineOpenForReadIsTheCallers) {
    auto* pl = squareWithArc().release();
    const AcDbObjectId id = add(pl);
    AcDbPolyline* opened = nullptr;
    ASSERT_EQ(acdbOpenObject(opened, id, AcDb::kForRead), Acad::eOk);
    std::unique_ptr<AcDbPolyline> copy(AcDbPolyline::cast(opened->clone()));
    // Closed before the assertions, so that a failed one can't leave the polyline open.
    opened->close();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isNewObject());
    EXPECT_EQ(copy->database(), nullptr);
    EXPECT_TRUE(copy->objectId().isNull());
    EXPECT_EQ(copy->numVerts(), 4u);
    EXPECT_EQ(copy->layerName(), "0");
    copy->removeVertexAt(0);  // the copy changes alone
    ASSERT_EQ(acdbOpenObject(opened, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(opened->numVerts(), 4u);
    opened->close();
}

TEST(PolylineExplode, GivesLinesAndCounterClockwiseArcs) {
    auto pl = MakePolyline({{0, 0, 0}, {10, 0, -1}, {10, 10, 0}, {10, 10, 0}}, false);  // last segment coincident
    AcDbVoidPtrArray parts;
    ASSERT_EQ(pl->explode(parts), Acad::eOk);
    // Three segments give two entities, in segment order, because the coincident one is passed
    // over.
    ASSERT_EQ(parts.length(), 2);
    auto* line = AcDbLine::cast(static_cast<AcRxObject*>(parts[0]));
    auto* arc = AcDbArc::cast(static_cast<AcRxObject*>(parts[1]));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(arc, nullptr);
    // The clockwise half circle from (10,0) to (10,10) is the normal-up arc from 90 to 270 degrees.
    EXPECT_EQ(arc->normal().z, 1.0);
    EXPECT_TRUE(arc->center().isEqualTo(AcGePoint3d(10, 5, 0)));
    // The arc's start is the segment's end: 90 degrees about (10,5) is (10,10). Exchanging the
    // ends turns the clockwise run into a counter-clockwise one over the same points, through
    // (5,5).
    EXPECT_NEAR(arc->startAngle(), kPi / 2, 1e-12);
    EXPECT_NEAR(arc->endAngle(), 3 * kPi / 2, 1e-12);
    // The array holds bare pointers and the caller owns the entities, so they are freed by hand.
    for (void* p : parts) delete static_cast<AcDbEntity*>(p);
}

TEST_F(DbTest, ConvertFromAnOldPolylineTakesItsPlace) {
    AcGePoint3dArray pts;
    pts.append(AcGePoint3d(0, 0, 0));
    pts.append(AcGePoint3d(4, 0, 0));
    pts.append(AcGePoint3d(4, 3, 0));
    AcGeDoubleArray bulges;
    bulges.append(0.0);
    bulges.append(0.5);
    bulges.append(0.0);
    const AcDbObjectId id = add(new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, 2.0, true, 0.0, 0.0, &bulges));
    const AcDbHandle handle = id.handle();
    AcDbEntity* old = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(old, id, AcDb::kForWrite), Acad::eOk);
    auto* pl = new AcDbPolyline;
    // On success the old entity's pointer is set to null and the new polyline takes over its id
    // and handle, so references by id still lead to it. It is left open for write and has to be
    // closed before the id can be opened again below.
    ASSERT_EQ(pl->convertFrom(old, true), Acad::eOk);
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(pl->objectId(), id);
    EXPECT_EQ(id.handle(), handle);
    EXPECT_TRUE(pl->isWriteEnabled());
    EXPECT_TRUE(pl->isClosed());
    EXPECT_EQ(pl->elevation(), 2.0);
    ASSERT_EQ(pl->numVerts(), 3u);
    double bulge = 0;
    pl->getBulgeAt(1, bulge);
    EXPECT_EQ(bulge, 0.5);
    pl->close();
    AcDbPolyline* again = nullptr;
    // Opening the id as an AcDbPolyline succeeds only if the new object really stands in the old
    // one's place.
    ASSERT_EQ(acdbOpenObject(again, id, AcDb::kForRead), Acad::eOk);
    again->close();
}

}  // namespace

namespace {

TEST_F(DbTest, OldPolylinesOwnTheirVertices) {
    AcGePoint3dArray pts;
    // The last two points are both (5,2), which makes the coincident segment that explode skips at
    // the end.
    for (double x : {0.0, 5.0, 5.0}) pts.append(AcGePoint3d(x, x > 0 ? 2.0 : 0.0, 0));
    auto* p2 = new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, 1.5);
    auto* extra = new AcDb2dVertex(AcGePoint3d(0, 4, 0), 0.5);
    EXPECT_EQ(p2->appendVertex(extra), Acad::eOk);  // outside a database: just kept
    EXPECT_TRUE(extra->isNewObject());
    const AcDbObjectId id = add(p2);
    // Adding the polyline brings in the vertices it was holding, so the vertex gets its owner
    // without being added itself.
    EXPECT_FALSE(extra->isNewObject());
    EXPECT_EQ(extra->ownerId(), id);

    AcDb2dPolyline* opened = nullptr;
    ASSERT_EQ(acdbOpenObject(opened, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(opened->numVerts(), 4);
    std::unique_ptr<AcDbObjectIterator> it(opened->vertexIterator());
    std::vector<AcDbObjectId> vertexIds;
    // The ids are kept because they are needed after the polyline is erased, to see that its
    // vertices went too.
    for (it->start(); !it->done(); it->step()) vertexIds.push_back(it->objectId());
    ASSERT_EQ(vertexIds.size(), 4u);
    AcDb2dVertex* v = nullptr;
    ASSERT_EQ(acdbOpenObject(v, vertexIds[3], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(v->bulge(), 0.5);
    // The vertex was made with z 0; vertexPosition puts it at the polyline's elevation of 1.5.
    EXPECT_TRUE(opened->vertexPosition(v).isEqualTo(AcGePoint3d(0, 4, 1.5)));
    v->close();
    double end = 0;
    ASSERT_EQ(opened->getEndParam(end), Acad::eOk);
    EXPECT_EQ(end, 3.0);
    auto* added = new AcDb2dVertex(AcGePoint3d(-1, 4, 0));
    AcDbObjectId addedId;
    ASSERT_EQ(opened->appendVertex(addedId, added), Acad::eOk);  // in a database: left open for write
    EXPECT_FALSE(addedId.isNull());
    added->close();
    // Erasing the polyline erases its vertices; the copy is whole and the caller's.
    std::unique_ptr<AcDb2dPolyline> copy(AcDb2dPolyline::cast(opened->clone()));
    // The copy was taken before this, since it must hold all five vertices whatever happens to the
    // original.
    EXPECT_EQ(opened->erase(), Acad::eOk);
    opened->close();
    EXPECT_TRUE(vertexIds[0].isErased());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->numVerts(), 5);
    AcDbVoidPtrArray parts;
    ASSERT_EQ(copy->explode(parts), Acad::eOk);
    // Five vertices of an open polyline make four segments: a line, the coincident one, a line to
    // (0,4), and an arc from there to (-1,4).
    EXPECT_EQ(parts.length(), 3);  // the coincident segment gives nothing
    for (void* p : parts) delete static_cast<AcDbEntity*>(p);
}

}  // namespace
