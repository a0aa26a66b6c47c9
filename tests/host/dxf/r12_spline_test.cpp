// Splines in R12: the writer's 3-D polyline through 16 equal parameter steps per knot span and
// the end point, on the spline's curve as the curve queries give it (fit points alone make one
// interpolated curve for both), read back by the host's reader and by ezdxf; and the round trip
// a plug-in makes of it: one spline written out, the file opened as a document, copied, closed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/database.h"
#include "host/dxf.h"
#include "host/editor.h"
#include "host/session.h"

#include "dxf_test_support.h"

namespace {

using kvtest::TempDir;

// One row of the table below. The span count fixes the size of the polyline: 16 * spans + 1
// vertices, so 17 for one span and 33 for two. make builds a new spline at each call, since the
// database a spline is appended to takes it over.
struct SplineCase {
    const char* name;
    std::unique_ptr<AcDbSpline> (*make)();
    int spans;     // knot spans of non-zero length
    bool closed;   // the spline's closed flag
};

AcGePoint3dArray points(std::initializer_list<AcGePoint3d> list) {
    AcGePoint3dArray out;
    for (const AcGePoint3d& p : list) out.append(p);
    return out;
}

AcGeDoubleArray values(std::initializer_list<double> list) {
    AcGeDoubleArray out;
    for (double v : list) out.append(v);
    return out;
}

// Needs knots = control points + degree + 1, for example 5 + 3 + 1 = 9 for a cubic on five points.
// Giving weights is what makes the spline rational; the periodic flag is false throughout.
std::unique_ptr<AcDbSpline> nurbs(int degree, AcGePoint3dArray ctrl, AcGeDoubleArray knots, AcGeDoubleArray weights = {},
                                  bool closed = false) {
    auto s = std::make_unique<AcDbSpline>();
    EXPECT_EQ(s->setNurbsData(degree, !weights.isEmpty(), closed, false, ctrl, knots, weights), Acad::eOk);
    return s;
}

const SplineCase kSplines[] = {
    {"cubic, two spans",
     [] {
         // The parameter range runs from knots[3] = 0 to knots[5] = 2 with one inner knot at 1,
         // hence two spans.
         return nurbs(3, points({{0, 0, 0}, {1, 2, 0}, {3, 3, 0}, {5, 1, 0}, {6, 4, 0}}), values({0, 0, 0, 0, 1, 2, 2, 2, 2}));
     },
     2, false},
    {"uneven spans and a double knot",
     [] {
         // The range holds the knots 0, 0.5, 0.5, 3. The pair 0.5 to 0.5 has no length and must
         // add no vertices, so two spans remain, with steps of 0.03125 and 0.15625.
         return nurbs(3, points({{0, 0, 0}, {1, 2, 1}, {3, 3, 2}, {5, 1, 1}, {6, 4, 0}, {8, 0, 0}}),
                      values({0, 0, 0, 0, 0.5, 0.5, 3, 3, 3, 3}));
     },
     2, false},
    {"knots far from zero",
     [] { return nurbs(2, points({{-4, 1, 0}, {-2, 5, 0}, {1, 1, 0}}), values({1e3, 1e3, 1e3, 1e3 + 0.25, 1e3 + 0.25, 1e3 + 0.25})); },
     1, false},
    {"rational quarter circle",
     [] {
         // With the middle weight at the square root of 1/2 these three points give an exact
         // quarter of the unit circle; leaving the weights out would give a parabola.
         return nurbs(2, points({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), values({0, 0, 0, 1, 1, 1}),
                      values({1, std::sqrt(0.5), 1}));
     },
     1, false},
    {"closed",
     [] {
         // The first and last control points coincide, so the curve really ends where it starts,
         // besides having the closed flag set.
         return nurbs(3, points({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}}), values({0, 0, 0, 0, 1, 2, 2, 2, 2}), {},
                      true);
     },
     2, true},
    {"fit points only",
     [] { return std::make_unique<AcDbSpline>(points({{0, 0, 0}, {2, 3, 0}, {4, 1, 0}, {7, 4, 0}, {9, 0, 0}})); }, 2, false},
    {"fit points with end tangents given",
     [] {
         // The same five points as the case before, and the same two spans: the tangents must not
         // change the curve.
         auto s = std::make_unique<AcDbSpline>();
         s->setFitData(points({{0, 0, 0}, {2, 3, 0}, {4, 1, 0}, {7, 4, 0}, {9, 0, 0}}), 3, 0.0, AcGeVector3d(0, 1, 0),
                       AcGeVector3d(1, -1, 0));
         return s;
     },
     2, false},
    {"fit points in 3-D, repeated point dropped",
     [] { return std::make_unique<AcDbSpline>(points({{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {3, 0, 2}, {4, 2, 2}})); }, 1, false},
    {"two fit points: a line", [] { return std::make_unique<AcDbSpline>(points({{1, 1, 0}, {5, 4, 0}})); }, 1, false},
    {"every fit point in one place", [] { return std::make_unique<AcDbSpline>(points({{2, 3, 0}, {2, 3, 0}, {2, 3, 0}})); }, 1,
     false},
};

// A drawing of the cases' splines on layer "CURVES" in colour 3 (or BYLAYER every other one).
class R12SplineTest : public ::testing::Test {
protected:
    // The session is reset first so that the counts TearDown reads belong to this test alone. The
    // layer has to be there before addSpline puts splines on it by name.
    void SetUp() override {
        cadhost::resetSession();
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbLayerTableRecord;
        rec->setName("CURVES");
        ASSERT_EQ(layers->add(rec), Acad::eOk);
        rec->close();
        layers->close();
    }

    // Runs after a test that stopped early as well, so an object left open by a failed ASSERT is
    // reported here too.
    void TearDown() override {
        EXPECT_EQ(cadhost::openObjectCount(), 0);
        EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
    }

    // The database owns the entity from here on, and it is closed before returning: callers go on
    // with the id and open it again.
    AcDbObjectId append(AcDbDatabase& into, AcDbEntity* ent) {
        AcDbBlockTableRecord* space = nullptr;
        AcDbObjectId id;
        EXPECT_EQ(acdbOpenObject(space, into.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(space->appendAcDbEntity(id, ent), Acad::eOk);
        space->close();
        ent->close();
        return id;
    }

    // append has already closed the spline, so it is opened a second time, for write, to set layer
    // and colour. Colour 256 means BYLAYER.
    AcDbObjectId addSpline(std::unique_ptr<AcDbSpline> s, int colour) {
        AcDbSpline* raw = s.release();
        const AcDbObjectId id = append(db, raw);
        AcDbEntity* ent = nullptr;
        EXPECT_EQ(acdbOpenObject(ent, id, AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(ent->setLayer("CURVES"), Acad::eOk);
        ent->setColorIndex(static_cast<Adesk::UInt16>(colour));
        ent->close();
        return id;
    }

    // The points the writer must put out: the curve queries at 16 equal steps per span, the end.
    static std::vector<AcGePoint3d> expected(AcDbObjectId id) {
        // gtest's ASSERT macros cannot be used in a function that returns a value, so a failed
        // open is noted by EXPECT and then caught by the null check.
        AcDbSpline* s = nullptr;
        EXPECT_EQ(acdbOpenObject(s, id, AcDb::kForRead), Acad::eOk);
        std::vector<AcGePoint3d> out;
        if (s == nullptr) return out;
        int degree = 0;
        bool rational = false, closed = false, periodic = false;
        AcGePoint3dArray ctrl;
        AcGeDoubleArray knots, weights;
        double ctol = 0, ktol = 0;
        s->getNurbsData(degree, rational, closed, periodic, ctrl, knots, weights, ctol, ktol);
        // The curve is defined from knots[degree] to knots[length - 1 - degree]; the knots outside
        // only repeat the ends in these cases. With 9 knots and degree 3, k takes 3 and 4, giving
        // the pairs (3, 4) and (4, 5).
        for (int k = degree; k + 1 < knots.length() - degree; ++k) {
            const double a = knots[k], b = knots[k + 1];
            // A repeated knot makes a span of no length, which would otherwise add 16 copies of
            // one point.
            if (b <= a) continue;
            for (int i = 0; i < 16; ++i) {
                AcGePoint3d p;
                // i stops at 15, so a span's end is not put out here: it is the first point of the
                // next span, or the end point added after the loop. On the span 0 to 0.5, i = 3
                // gives 0.09375.
                EXPECT_EQ(s->getPointAtParam(a + (b - a) * i / 16, p), Acad::eOk);
                out.push_back(p);
            }
        }
        double end = 0;
        AcGePoint3d p;
        EXPECT_EQ(s->getEndParam(end), Acad::eOk);
        EXPECT_EQ(s->getPointAtParam(end, p), Acad::eOk);
        out.push_back(p);
        s->close();
        return out;
    }

    // Keeps the order of model space, which lets the caller match polylines to splines by index.
    // The pointers are not opened and belong to the database, so they must not be used after it is
    // gone.
    static std::vector<AcDb3dPolyline*> polylines(AcDbDatabase& in) {
        std::vector<AcDb3dPolyline*> out;
        auto* space = AcDbBlockTableRecord::cast(cadhost::peekObject(in.modelSpaceId()));
        for (const AcDbObjectId& id : space->entityIds())
            if (auto* pl = AcDb3dPolyline::cast(cadhost::peekObject(id))) out.push_back(pl);
        return out;
    }

    // The iterator belongs to the caller, hence the unique_ptr; the vertices stay with the
    // polyline.
    static std::vector<AcGePoint3d> vertices(const AcDb3dPolyline* pl) {
        std::vector<AcGePoint3d> out;
        std::unique_ptr<AcDbObjectIterator> it(pl->vertexIterator());
        for (it->start(); !it->done(); it->step()) out.push_back(AcDb3dPolylineVertex::cast(it->entity())->position());
        return out;
    }

    AcDbDatabase db;
    TempDir dir;
};

// The splines all go into one database, which is saved twice: as R12, read back here and compared
// point by point, and as R2000, which gives the external check the true splines.
TEST_F(R12SplineTest, EachSplineBecomesA3dPolylineThroughItsCurve) {
    std::vector<AcDbObjectId> ids;
    int colour = 3;
    for (const SplineCase& c : kSplines) {
        ids.push_back(addSpline(c.make(), colour));
        // Alternates 3 and 256. The loop over the results starts again at 3 and alternates the
        // same way, so both must keep the order of kSplines.
        colour = colour == 3 ? 256 : 3;
    }
    const std::string r12 = dir.file("r12.dxf"), r2000 = dir.file("splines.dxf");
    // This 16 is the precision of the numbers written, not the 16 steps per span. It must be high
    // enough for the comparison at 1e-12 below.
    ASSERT_EQ(acdbDxfOutAsR12(&db, r12.c_str(), 16), Acad::eOk);
    std::string notice;
    ASSERT_TRUE(cadhost::saveDxf(db, r2000, cadhost::DxfVersion::R2000, notice)) << notice;

    AcDbDatabase back(false);
    cadhost::DxfError err;
    ASSERT_TRUE(cadhost::loadDxf(r12, back, err)) << err.text();
    cadhost::HostAccess access;
    const std::vector<AcDb3dPolyline*> got = polylines(back);
    // Stops here on a mismatch, because the loop uses one index for got, kSplines and ids.
    ASSERT_EQ(got.size(), std::size(kSplines));
    colour = 3;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const SplineCase& c = kSplines[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(got[i]->layerName(), "CURVES");
        EXPECT_EQ(got[i]->colorIndex(), colour);
        colour = colour == 3 ? 256 : 3;
        EXPECT_EQ(got[i]->isClosed(), c.closed);
        const std::vector<AcGePoint3d> want = expected(ids[i]);
        const std::vector<AcGePoint3d> have = vertices(got[i]);
        // Checked against the table as well as against expected, so that a wrong span count in the
        // helper cannot hide the same mistake in the writer.
        ASSERT_EQ(have.size(), static_cast<std::size_t>(16 * c.spans + 1));
        ASSERT_EQ(have.size(), want.size());
        for (std::size_t k = 0; k < have.size(); ++k) {
            EXPECT_TRUE(have[k].isEqualTo(want[k], AcGeTol(1e-12, 1e-12))) << "vertex " << k;
        }
        // The end point is written even when the polyline is closed, so the last vertex repeats
        // the first exactly.
        if (c.closed) {
            EXPECT_EQ(have.front(), have.back());
        }
    }
    // Each vertex stands on the curve that ezdxf evaluates from the spline the host saved, and
    // the fit-point curves are ezdxf's reading of the rule.
    std::string out;
    // The script gets the R2000 file first and the R12 file second; its output is shown if it
    // exits with anything but 0.
    EXPECT_EQ(kvtest::run(std::string(KV_PYTHON3) + " " + KV_TEST_DATA + "/host/dxf/r12_spline_check.py " + r2000 + " " + r12, out),
              0)
        << out;
    EXPECT_EQ(kvtest::checker("audit " + r12, out), 0) << out;
}

// The curve queries and the writer see the same interpolated curve: through every fit point,
// the given end tangents changing nothing, a curve of length 0 when the points coincide.
TEST_F(R12SplineTest, FitPointsMakeOneInterpolatedCurve) {
    const AcGePoint3dArray fit = points({{0, 0, 0}, {2, 3, 0}, {4, 1, 0}, {7, 4, 0}, {9, 0, 0}});
    AcDbSpline plain(fit);
    AcDbSpline tangents;
    ASSERT_EQ(tangents.setFitData(fit, 3, 0.0, AcGeVector3d(0, 5, 0), AcGeVector3d(3, -1, 0)), Acad::eOk);
    // Interpolation means the curve passes through the points, so the nearest point on it must be
    // the fit point itself, up to rounding.
    for (int i = 0; i < fit.length(); ++i) {
        AcGePoint3d onCurve;
        ASSERT_EQ(plain.getClosestPointTo(fit[i], onCurve), Acad::eOk);
        EXPECT_LT(onCurve.distanceTo(fit[i]), 1e-9) << "fit point " << i;
    }
    double end = 0, endTangents = 0;
    ASSERT_EQ(plain.getEndParam(end), Acad::eOk);
    ASSERT_EQ(tangents.getEndParam(endTangents), Acad::eOk);
    EXPECT_EQ(end, endTangents);
    // Fractions of the parameter range, scaled by end, which both splines share. The points are
    // compared without a tolerance: the tangents must leave no trace at all.
    for (double u : {0.0, 0.1, 0.37, 0.5, 0.8, 1.0}) {
        AcGePoint3d a, b;
        ASSERT_EQ(plain.getPointAtParam(u * end, a), Acad::eOk);
        ASSERT_EQ(tangents.getPointAtParam(u * end, b), Acad::eOk);
        EXPECT_EQ(a, b) << u;
    }
    // The tangent passed in has x = 0, so an x clearly away from 0 shows that the curve does not
    // start in that direction.
    AcGeVector3d start;
    ASSERT_EQ(tangents.getFirstDeriv(0.0, start), Acad::eOk);
    EXPECT_GT(std::fabs(start.x), 1e-6);   // not the imposed direction (0, 5, 0)

    // A spline that had control points takes the fit points' curve, however degenerate.
    auto s = nurbs(3, points({{0, 0, 0}, {1, 2, 0}, {3, 3, 0}, {5, 1, 0}}), values({0, 0, 0, 0, 1, 1, 1, 1}));
    // Two coinciding points replace four control points. The result must be a curve of length 0 at
    // (2, 3, 0) with two control points, so nothing of the old four is left.
    ASSERT_EQ(s->setFitData(points({{2, 3, 0}, {2, 3, 0}}), 3, 0.0, AcGeVector3d(), AcGeVector3d()), Acad::eOk);
    // Starts at -1 so that the 0 expected below can only have come from getDistAtParam.
    double length = -1, sEnd = 0;
    ASSERT_EQ(s->getEndParam(sEnd), Acad::eOk);
    ASSERT_EQ(s->getDistAtParam(sEnd, length), Acad::eOk);
    EXPECT_EQ(length, 0.0);
    AcGePoint3d p;
    ASSERT_EQ(s->getStartPoint(p), Acad::eOk);
    EXPECT_EQ(p, AcGePoint3d(2, 3, 0));
    EXPECT_EQ(s->numControlPoints(), 2);
}

// Carries data both ways through the callback's void pointer: path and drawing go in, copy and
// wasCurrent come out. The caller takes ownership of copy.
struct ReadBack {
    std::string path;
    AcApDocument* drawing = nullptr;
    AcDbDatabase* copy = nullptr;
    bool wasCurrent = false;
};

// A plain callback has no result to return, so a failure shows in the fields it leaves untouched:
// wasCurrent stays false and copy stays null.
void readBackInContext(void* data) {
    auto* job = static_cast<ReadBack*>(data);
    AcApDocManager* mgr = acDocManagerPtr();
    if (!mgr->isApplicationContext() || mgr->appContextOpenDocument(job->path.c_str()) != Acad::eOk) return;
    AcApDocument* dxf = mgr->curDocument();
    // The opened file must have become the current document. If the drawing still is, leave at
    // once, as the code below would copy and close the drawing instead.
    job->wasCurrent = dxf != job->drawing;
    if (!job->wasCurrent) return;
    mgr->lockDocument(dxf, AcAp::kWrite);
    // Copies the whole database into a new one that does not depend on the document, so it can be
    // used after closeDocument. The lock is held just for this and given back before closing.
    dxf->database()->wblock(job->copy);
    mgr->unlockDocument(dxf);
    mgr->closeDocument(dxf);
}

// What a plug-in does to let the host flatten a spline: the spline alone into a new database,
// that written as R12 while the default save format is R12, the file opened as a document in the
// application context, its whole database copied, the document closed.
TEST_F(R12SplineTest, TheSplineComesBackAsA3dPolylineThroughADocument) {
    cadhost::openDocument(new AcDbDatabase(true, false), "drawing.dxf");
    AcDbDatabase* drawing = acdbHostApplicationServices()->workingDatabase();
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(drawing->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbLayerTableRecord;
    rec->setName("CURVES");
    ASSERT_EQ(layers->add(rec), Acad::eOk);
    rec->close();
    layers->close();
    auto spline = kSplines[0].make();
    spline->setLayer("CURVES");
    spline->setColorIndex(3);
    const AcDbObjectId id = append(*drawing, spline.release());
    // A second entity in the drawing shows that wblock with a list of ids takes just the spline;
    // the count of 1 at the end depends on it.
    append(*drawing, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(9, 9, 0)));   // not written out
    AcApDocManager* mgr = acDocManagerPtr();
    AcApDocument* doc = mgr->curDocument();
    // Held across the callback. The depth of 1 checked later shows that locking and closing the
    // other document left this lock alone.
    ASSERT_EQ(mgr->lockDocument(doc), Acad::eOk);

    AcDbObjectIdArray ids;
    ids.append(id);
    AcDbDatabase* alone = nullptr;
    ASSERT_EQ(drawing->wblock(alone, ids, AcGePoint3d::kOrigin), Acad::eOk);
    // The default save format belongs to the document manager, not to this test, so the old value
    // is kept and put back.
    const AcApDocument::SaveFormat before = mgr->defaultFormatForSave();
    ASSERT_EQ(mgr->setDefaultFormatForSave(AcApDocument::kR12_dxf), Acad::eOk);
    const std::string path = dir.file("convertsplinetemp.dxf");
    // EXPECT and not ASSERT, so that after a failure the new database is still deleted and the
    // save format still restored.
    EXPECT_EQ(acdbDxfOutAsR12(alone, path.c_str(), 16), Acad::eOk);
    delete alone;
    ASSERT_EQ(mgr->setDefaultFormatForSave(before), Acad::eOk);

    ReadBack job;
    job.path = path;
    job.drawing = doc;
    mgr->executeInApplicationContext(readBackInContext, &job);
    EXPECT_TRUE(job.wasCurrent);
    ASSERT_NE(job.copy, nullptr);
    std::unique_ptr<AcDbDatabase> copy(job.copy);
    // Closing the temporary document must bring everything back: the same current document, the
    // same working database, one document, one lock.
    EXPECT_EQ(mgr->curDocument(), doc);
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), drawing);
    EXPECT_EQ(mgr->documentCount(), 1);
    EXPECT_EQ(cadhost::lockDepth(doc), 1);
    ASSERT_EQ(mgr->unlockDocument(doc), Acad::eOk);

    // The copy outlives the document: one 3-D polyline, the spline's layer and colour, its curve.
    AcDbBlockTableRecord* space = nullptr;
    // Goes through open and close as a plug-in would, without the host's peekObject, so each
    // object opened has to be closed again for TearDown's count to be 0.
    ASSERT_EQ(acdbOpenObject(space, copy->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    ASSERT_EQ(space->newIterator(it), Acad::eOk);
    std::vector<AcGePoint3d> have;
    int entities = 0;
    for (it->start(); !it->done(); it->step()) {
        ++entities;
        AcDbEntity* ent = nullptr;
        ASSERT_EQ(it->getEntity(ent, AcDb::kForRead), Acad::eOk);
        auto* pl = AcDb3dPolyline::cast(ent);
        ASSERT_NE(pl, nullptr);
        EXPECT_EQ(pl->layerName(), "CURVES");
        EXPECT_EQ(pl->colorIndex(), 3);
        std::unique_ptr<AcDbObjectIterator> vit(pl->vertexIterator());
        for (vit->start(); !vit->done(); vit->step()) {
            AcDb3dPolylineVertex* v = nullptr;
            ASSERT_EQ(acdbOpenObject(v, vit->objectId(), AcDb::kForRead), Acad::eOk);
            have.push_back(v->position());
            v->close();
        }
        ent->close();
    }
    delete it;
    space->close();
    EXPECT_EQ(entities, 1);
    // wblock copied the spline and left the original in the drawing, so id still gives the curve
    // to compare with. This has to come before the document is replaced.
    const std::vector<AcGePoint3d> want = expected(id);
    ASSERT_EQ(have.size(), want.size());
    for (std::size_t k = 0; k < have.size(); ++k) EXPECT_TRUE(have[k].isEqualTo(want[k], AcGeTol(1e-12, 1e-12))) << k;
    cadhost::newDocument();
}

}  // namespace
