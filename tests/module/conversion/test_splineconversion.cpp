// Splines to straight polylines: the sampling of tzk_spline and its argument walk, and the
// conversion of the 3-D polylines that the R12 round trip of CONVERTSPLINE reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "conversion/splineconversion.h"
#include "conversion/splineconversion_internal.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"

namespace {

using kvtest::V;

// NaN and the infinities are fed in as lengths and as the precision argument, where ordinary range
// tests such as x < 0 let NaN through because it compares false.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The curve has no interior knots: n points give degree n - 1, with the knots 0 and 1 repeated n
// times each. Three points make a quadratic over 0 0 0 1 1 1, and two points make a straight
// segment. The curve starts at the first point and ends at the last, which the end point checks
// below depend on. At least two points are needed, as one would give degree 0.
AcDbSpline* Bezier(std::initializer_list<AcGePoint3d> points)
{
    AcGePoint3dArray ctrl;
    AcGeDoubleArray knots;
    for (const AcGePoint3d& p : points) ctrl.append(p);
    const int degree = ctrl.length() - 1;
    for (int i = 0; i <= degree; ++i) knots.append(0.0);
    for (int i = 0; i <= degree; ++i) knots.append(1.0);
    return new AcDbSpline(degree, false, false, false, ctrl, knots, AcGeDoubleArray());
}

// Unlike the control points given to Bezier, these points lie on the curve itself, so the first
// and last are the ends the sampled polyline must reach.
AcDbSpline* FitSpline(std::initializer_list<AcGePoint3d> points)
{
    AcGePoint3dArray fit;
    for (const AcGePoint3d& p : points) fit.append(p);
    return new AcDbSpline(fit);
}

// A 3-D polyline through the points, for a database of its own.
AcDb3dPolyline* Polyline3d(std::initializer_list<AcGePoint3d> points, bool closed = false)
{
    AcGePoint3dArray verts;
    for (const AcGePoint3d& p : points) verts.append(p);
    return new AcDb3dPolyline(AcDb::k3dSimplePoly, verts, closed);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The helpers close what they open before they return. An entity or model space left open would
// make a later write open fail, and the conversion under test would be blamed for it.
class SplineTest : public kvtest::DrawingTest {
protected:
    // Entities of model space with their DXF type, in order.
    std::vector<std::string> Types()
    {
        std::vector<std::string> types;
        for (AcDbObjectId id : ModelSpaceIds()) {
            AcDbEntity* ent = nullptr;
            EXPECT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForRead), Acad::eOk);
            // EXPECT_EQ records a failure but carries on, so the null pointer has to be skipped
            // here. The returned list is then shorter than model space.
            if (ent == nullptr) continue;
            types.push_back(ent->isA()->name());
            ent->close();
        }
        return types;
    }

    // The polylines of model space, in order.
    std::vector<AcDbObjectId> Polylines()
    {
        std::vector<AcDbObjectId> ids;
        for (AcDbObjectId id : ModelSpaceIds()) {
            AcDbPolyline* pl = nullptr;
            // The typed open doubles as the filter: an entity of another class does not open as
            // AcDbPolyline and is passed over without a test failure.
            if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) continue;
            pl->close();
            ids.push_back(id);
        }
        return ids;
    }

    std::string LayerOf(AcDbObjectId id)
    {
        AcDbEntity* ent = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForRead), Acad::eOk);
        if (ent == nullptr) return "";
        std::string layer = ent->layerName();
        ent->close();
        return layer;
    }

    int ColorOf(AcDbObjectId id)
    {
        AcDbEntity* ent = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForRead), Acad::eOk);
        // No entity has the colour index -1, so a failed open cannot pass for an expected colour.
        if (ent == nullptr) return -1;
        const int color = ent->colorIndex();
        ent->close();
        return color;
    }

    bool IsErased(AcDbObjectId id) { return id.isErased(); }

    // Erased entities drop out of ModelSpaceIds, so a test that loops over cases calls this at the
    // end of a pass and can count results from zero in the next one.
    void EraseAll()
    {
        for (AcDbObjectId id : ModelSpaceIds()) {
            AcDbEntity* ent = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForWrite), Acad::eOk);
            ent->erase();
            ent->close();
        }
    }

    // Layer and colour are set while the entity is still outside the drawing, so the layer has to
    // be made with AddLayer first. The colour is narrowed to 16 bits, which holds the indexes 0 to
    // 256.
    AcDbObjectId AddOnLayer(AcDbEntity* ent, const char* layer, int color)
    {
        EXPECT_EQ(ent->setLayer(layer), Acad::eOk);
        ent->setColorIndex(static_cast<Adesk::UInt16>(color));
        return Add(ent);
    }

    void Sample(AcDbObjectId spline, const char* erase, const char* layer, double precision, const char* mode)
    {
        ConvertSplinesBySampling({spline}, erase, layer, precision, mode);
    }
};

// ---- the sampling step -------------------------------------------------------------------------

struct StepCase {
    double length;
    double step;
    // Counts the sample at distance 0 but not the end of the curve: length 10 with step 0.02 gives
    // 500 samples, from 0 to 9.98.
    std::size_t samples;
};

// The documented lengths, the band edges at 25 and 200 units, and the cap above 100,000 samples.
const StepCase kStepCases[] = {
    {10.0, 0.02, 500},     {24.9, 0.0498, 500},  {25.0, 0.05, 500},      {100.0, 0.05, 2000},
    {200.0, 0.05, 4000},   {200.05, 0.100025, 2000}, {1000.0, 0.5, 2000}, {2000.0, 1.0, 2000},
    {5000.0, 1.0, 5000},   {150000.0, 1.5, 100000}, {1e7, 100.0, 100000}, {0.001, 0.000002, 500},
};

// The table pins the bands of the step. Below 25 it is length / 500, from 25 to 200 it is 0.05,
// then length / 2000 (200.05 gives 0.100025) until that reaches 1.0 at 2000. It stays at 1.0 for
// 5000, and for very long curves it is length / 100000, so 150000 gives 1.5.
TEST(SplineSampling, StepAndSampleCountFollowTheLength)
{
    for (const StepCase& c : kStepCases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        // The tolerance scales with the step, because the steps run from 0.000002 to 100 and a
        // fixed one would be too loose for the small ones.
        EXPECT_NEAR(SplineSamplingStep(c.length), c.step, 1e-12 * c.step);
        const std::vector<double> h = SplineSampleDistances(c.length);
        // This must stop the test on a mismatch, since front and back below are undefined on an
        // empty vector.
        ASSERT_EQ(h.size(), c.samples);
        EXPECT_EQ(h.front(), 0.0);
        // Repeated addition, as the sampling loop has always done it.
        double expected = 0.0;
        for (std::size_t i = 1; i < h.size(); ++i) {
            expected += SplineSamplingStep(c.length);
            // The comparison is exact on purpose. Computing i * step instead would differ from the
            // running sum in the last bits and fail here.
            ASSERT_EQ(h[i], expected) << i;
        }
        // The last sample has to stay clear of the end by more than one part in 1e9. Rounding in
        // the running sum can leave a value a hair below the full length, which would nearly
        // coincide with the end point added after the samples.
        EXPECT_LT(h.back(), c.length * (1.0 - 1e-9));
    }
}

TEST(SplineSampling, NothingToSampleOnAnEmptyOrUnusableLength)
{
    // Stepping towards an infinite length would not end, and NaN defeats the comparisons that
    // would stop a loop, so these lengths must give an empty list just as zero and negative ones
    // do.
    for (double length : {0.0, -1.0, kNaN, kInf, -kInf}) {
        SCOPED_TRACE(length);
        EXPECT_TRUE(SplineSampleDistances(length).empty());
    }
}

// ---- sampling splines of the drawing -----------------------------------------------------------

// A straight spline, not thinned (precision 0): every sample stays, then the end point.
TEST_F(SplineTest, StraightSplinesAreSampledEveryStepThenTheirEnd)
{
    // The vertex count is the sample count plus one for the end point: 1000 / 0.5 gives 2000
    // samples and so 2001 vertices.
    const struct {
        double length, step;
        unsigned int vertices;
    } cases[] = {{10.0, 0.02, 501}, {100.0, 0.05, 2001}, {1000.0, 0.5, 2001}, {5000.0, 1.0, 5001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Diagonal, so that x and y both come from the curve.
        const double s = c.length / std::sqrt(2.0);
        const AcDbObjectId spline = Add(Bezier({{1, 2, 0}, {1 + s, 2 + s, 0}}));
        Sample(spline, "N", "0", 0.0, "P");
        const std::vector<AcDbObjectId> made = Polylines();
        ASSERT_EQ(made.size(), 1u);
        const std::vector<V> v = Read(made[0]);
        ASSERT_EQ(v.size(), c.vertices);
        // The last vertex is left out of the loop because it is the curve's end and not a multiple
        // of the step. It is checked below with a tolerance a million times tighter than that of
        // the samples.
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            const double along = c.step * static_cast<double>(i) / std::sqrt(2.0);
            ASSERT_NEAR(v[i].x, 1 + along, 1e-6 * c.length) << i;
            ASSERT_NEAR(v[i].y, 2 + along, 1e-6 * c.length) << i;
        }
        EXPECT_NEAR(v.back().x, 1 + s, 1e-12 * c.length);
        EXPECT_NEAR(v.back().y, 2 + s, 1e-12 * c.length);
        EXPECT_FALSE(IsErased(spline));
        // The flag N kept the spline, so the source and its polyline both have to go before the
        // next length is tried.
        EraseAll();
    }
}

// Distance from a point to the polyline's straight segments.
double DistanceToPolyline(const std::vector<V>& v, const AcGePoint3d& p)
{
    // With fewer than two vertices there is no segment and the result stays HUGE_VAL, so a
    // tolerance check on a degenerate polyline fails instead of passing by accident. The z of the
    // point is ignored.
    double best = HUGE_VAL;
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        const AcGeLineSeg2d seg(AcGePoint2d(v[i].x, v[i].y), AcGePoint2d(v[i + 1].x, v[i + 1].y));
        best = std::fmin(best, seg.distanceTo(AcGePoint2d(p.x, p.y)));
    }
    return best;
}

// A curved spline given by fit points: the thinned samples lie on it, it ends where the spline
// ends, and no sample strays more than the precision from the polyline.
TEST_F(SplineTest, FitPointSplineIsThinnedWithinThePrecision)
{
    AcDbSpline* curve = FitSpline({{0, 0, 0}, {10, 10, 0}, {20, 0, 0}, {30, 10, 0}});
    const AcDbObjectId spline = Add(curve);
    Sample(spline, "N", "0", 0.01, "P");
    const std::vector<AcDbObjectId> made = Polylines();
    ASSERT_EQ(made.size(), 1u);
    const std::vector<V> v = Read(made[0]);

    // The spline is opened again by its id to serve as the reference for the checks, and stays
    // open for read until the last sample has been compared.
    AcDbSpline* s = nullptr;
    ASSERT_EQ(acdbOpenObject(s, spline, AcDb::kForRead), Acad::eOk);
    double endParam = 0.0, length = 0.0;
    s->getEndParam(endParam);
    s->getDistAtParam(endParam, length);
    // The distance at the end parameter is the whole curve length, so this rebuilds the same
    // distances that the conversion started from before it thinned them.
    const std::vector<double> h = SplineSampleDistances(length);
    EXPECT_GT(v.size(), 10u);
    // The two bounds catch opposite errors: more than 10 vertices shows the curve was not
    // flattened away, and fewer than a quarter of the samples shows that thinning took place.
    EXPECT_LT(v.size(), h.size() / 4);
    for (const V& p : v) {
        AcGePoint3d on;
        s->getClosestPointTo(AcGePoint3d(p.x, p.y, 0), on);
        EXPECT_LT(on.distanceTo(AcGePoint3d(p.x, p.y, 0)), 1e-6);
    }
    for (double d : h) {
        AcGePoint3d pt;
        ASSERT_EQ(s->getPointAtDist(d, pt), Acad::eOk);
        // The samples that were thinned out are tested as well as those that stayed. The extra
        // 1e-9 allows for rounding when a point lies right at the precision.
        ASSERT_LE(DistanceToPolyline(v, pt), 0.01 + 1e-9) << d;
    }
    s->close();
    EXPECT_NEAR(v.front().x, 0.0, 1e-12);
    EXPECT_NEAR(v.front().y, 0.0, 1e-12);
    EXPECT_NEAR(v.back().x, 30.0, 1e-9);
    EXPECT_NEAR(v.back().y, 10.0, 1e-9);
}

// Splines that give fewer than two distinct vertices in the XY plane make nothing and are kept
// whatever the erase flag says.
TEST_F(SplineTest, SplinesWithoutTwoDistinctPointsMakeNothingAndStay)
{
    // Three equal control points give a curve of length zero, so there is nothing to sample.
    const AcDbObjectId point = Add(Bezier({{5, 5, 0}, {5, 5, 0}, {5, 5, 0}}));
    // This curve has a real length of 10 and yields samples, but they all fall on (5, 5) once z is
    // dropped, so the duplicates leave a single vertex.
    const AcDbObjectId upright = Add(Bezier({{5, 5, 0}, {5, 5, 10}}));
    ConvertSplinesBySampling({point, upright}, "Y", "0", 0.01, "P");
    EXPECT_EQ(Types(), (std::vector<std::string>{"AcDbSpline", "AcDbSpline"}));
    EXPECT_FALSE(IsErased(point));
    EXPECT_FALSE(IsErased(upright));
}

// A named layer wins over the source: the result goes on CUT with colour 256, which is ByLayer. An
// empty layer name makes the result copy the spline's own layer SRC and colour 3.
TEST_F(SplineTest, SampledResultTakesTheLayerOrTheSplinesLook)
{
    AddLayer("SRC");
    AddLayer("CUT");
    const AcDbObjectId a = AddOnLayer(Bezier({{0, 0, 0}, {10, 5, 0}, {20, 0, 0}}), "SRC", 3);
    Sample(a, "N", "CUT", 0.01, "P");
    const AcDbObjectId b = AddOnLayer(Bezier({{0, 10, 0}, {10, 15, 0}, {20, 10, 0}}), "SRC", 3);
    Sample(b, "N", "", 0.01, "P");
    const std::vector<AcDbObjectId> made = Polylines();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(LayerOf(made[0]), "CUT");
    EXPECT_EQ(ColorOf(made[0]), 256);
    EXPECT_EQ(LayerOf(made[1]), "SRC");
    EXPECT_EQ(ColorOf(made[1]), 3);
}

// In these cases a single P in either case gives one polyline, while x, X, an empty mode and PP
// give separate lines. The erase flag takes effect for y, Yes and YES, and the spline stays for N,
// no and an empty flag.
TEST_F(SplineTest, ModeAndEraseFlag)
{
    const struct {
        const char* mode;
        const char* erase;
        bool lines;
        bool erased;
    } cases[] = {{"P", "N", false, false}, {"x", "y", true, true},      {"p", "YES", false, true},
                 {"X", "no", true, false}, {"", "Yes", true, true},     {"PP", "", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.erase);
        const AcDbObjectId spline = Add(Bezier({{0, 0, 0}, {10, 10, 0}, {20, 0, 0}}));
        Sample(spline, c.erase, "0", 0.01, c.mode);
        EXPECT_EQ(IsErased(spline), c.erased);
        int lines = 0, polylines = 0;
        for (const std::string& t : Types()) {
            lines += t == "AcDbLine";
            polylines += t == "AcDbPolyline";
        }
        if (c.lines) {
            // A curve thinned at 0.01 still needs several chords, so more than five lines shows
            // that the whole polyline was split and not just its first segment stored.
            EXPECT_GT(lines, 5);
            EXPECT_EQ(polylines, 0);
        } else {
            EXPECT_EQ(lines, 0);
            EXPECT_EQ(polylines, 1);
        }
        EraseAll();
    }
}

// A spline whose polyline could not be appended is not erased.
TEST_F(SplineTest, SplineStaysWhenItsPolylineIsNotAppended)
{
    const AcDbObjectId spline = Add(Bezier({{0, 0, 0}, {10, 10, 0}, {20, 0, 0}}));
    for (const char* mode : {"P", "X"}) {
        // Holding model space open for read makes the conversion's own open for write fail, which
        // is how the append is made to go wrong. The block table is closed again at once, as only
        // the record has to block.
        AcDbBlockTable* table = nullptr;
        AcDbBlockTableRecord* space = nullptr;
        ASSERT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
        ASSERT_EQ(table->getAt("*Model_Space", space, AcDb::kForRead), Acad::eOk);
        table->close();
        Sample(spline, "Y", "0", 0.01, mode);
        space->close();
        EXPECT_FALSE(IsErased(spline)) << mode;
        EXPECT_EQ(Types(), std::vector<std::string>{"AcDbSpline"}) << mode;
        EXPECT_GT(cadhost::strictFaults(), 0);   // the refused write open of model space
        // Clearing the count lets the check in the second mode see a fault of its own and not the
        // one left over from the first.
        cadhost::resetStrictFaults();
    }
    cadhost::takePrinted();
}

// ---- tzk_spline's arguments ----------------------------------------------------------------------

class LispSplineTest : public SplineTest {
protected:
    // The spline is added before the ellipse, and ArgumentTable relies on that order when it
    // expects them at positions 0 and 1 of model space.
    void SetUp() override
    {
        SplineTest::SetUp();
        AddLayer("CUT");
        spline = Add(Bezier({{0, 0, 0}, {10, 10, 0}, {20, 0, 0}}));
        ellipse = Add(new AcDbEllipse(AcGePoint3d(50, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(10, 0, 0), 0.5));
        ads_name e1, e2;
        acdbGetAdsName(e1, spline);
        acdbGetAdsName(e2, ellipse);
        // Passing null as the set makes a new one holding the spline. The next call names ss as
        // both source and result, so the ellipse joins the same set.
        acedSSAdd(e1, nullptr, ss);
        acedSSAdd(e2, ss, ss);
    }
    void TearDown() override
    {
        acedSSFree(ss);
        SplineTest::TearDown();
    }

    ads_name ss = {0, 0};
    AcDbObjectId spline, ellipse;
};

// An argument: its type and the value the list builder takes.
struct Arg {
    int type;
    double real = 0.0;
    int integer = 0;
    const char* text = "";
    bool set = false;   // an RTPICKS of the fixture's set, or with RTENAME the spline
};
Arg Set() { return {RTPICKS, 0.0, 0, "", true}; }
Arg Ent() { return {RTENAME, 0.0, 0, "", true}; }
Arg Short(int v) { return {RTSHORT, 0.0, v}; }
Arg Long(int v) { return {RTLONG, 0.0, v}; }
Arg Real(double v) { return {RTREAL, v}; }
Arg Str(const char* s) { return {RTSTR, 0.0, 0, s}; }
Arg Nil() { return {RTNIL}; }

struct ArgCase {
    const char* name;
    std::vector<Arg> args;
    const char* refusal;   // the item named in the usage line; null when the call converts
    bool lines = false;    // pieces instead of polylines
};

// The refused rows show that the walk names the first bad item: a list ending after arcnums
// reports precision, though the layer and erase flag are missing too. The accepted rows show where
// it is lenient: an integer serves as precision, arcnums may be as low as -5, a mode of another
// type counts as P, and items after the mode are ignored.
const std::vector<ArgCase>& ArgCases()
{
    static const std::vector<ArgCase> cases = {
        {"all six", {Set(), Short(16), Real(0.01), Str("CUT"), Str("N"), Str("P")}, nullptr},
        {"mode left out", {Set(), Short(16), Real(0.01), Str("CUT"), Str("N")}, nullptr},
        {"mode of another type", {Set(), Long(16), Short(0), Str("CUT"), Str("N"), Short(1)}, nullptr},
        {"mode X", {Set(), Short(16), Long(1), Str("CUT"), Str("N"), Str("X")}, nullptr, true},
        {"items after the mode", {Set(), Short(16), Real(0.01), Str("CUT"), Str("N"), Str("P"), Real(1)}, nullptr},
        {"arcnums 10,000", {Set(), Short(10000), Real(0.01), Str("CUT"), Str("N")}, nullptr},
        {"arcnums below 8", {Set(), Short(-5), Real(0.01), Str("CUT"), Str("N")}, nullptr},
        {"no arguments", {}, "ads_name"},
        {"an entity for the set", {Ent(), Short(16), Real(0.01), Str("CUT"), Str("N")}, "ads_name"},
        {"nil for the set", {Nil(), Short(16), Real(0.01), Str("CUT"), Str("N")}, "ads_name"},
        {"arcnums missing", {Set()}, "arcnums"},
        {"arcnums real", {Set(), Real(16), Real(0.01), Str("CUT"), Str("N")}, "arcnums"},
        {"arcnums text", {Set(), Str("16"), Real(0.01), Str("CUT"), Str("N")}, "arcnums"},
        {"arcnums above 10,000", {Set(), Long(10001), Real(0.01), Str("CUT"), Str("N")}, "arcnums"},
        {"arcnums far above", {Set(), Long(2147483647), Real(0.01), Str("CUT"), Str("N")}, "arcnums"},
        {"precision missing", {Set(), Short(16)}, "precision"},
        {"precision text", {Set(), Short(16), Str("0.01"), Str("CUT"), Str("N")}, "precision"},
        {"precision NaN", {Set(), Short(16), Real(kNaN), Str("CUT"), Str("N")}, "precision"},
        {"precision infinite", {Set(), Short(16), Real(kInf), Str("CUT"), Str("N")}, "precision"},
        {"layer missing", {Set(), Short(16), Real(0.01)}, "LayerName"},
        {"layer a number", {Set(), Short(16), Real(0.01), Short(0), Str("N")}, "LayerName"},
        {"erase flag missing", {Set(), Short(16), Real(0.01), Str("CUT")}, "EraseFlag"},
        {"erase flag nil", {Set(), Short(16), Real(0.01), Str("CUT"), Nil()}, "EraseFlag"},
    };
    return cases;
}

// The caller owns the returned chain and must free it with acutRelRb. An empty argument vector
// gives null, which is what the case without arguments passes to LispSpline.
resbuf* BuildList(const std::vector<Arg>& args, const ads_name ss, const ads_name ent)
{
    resbuf* head = nullptr;
    // tail points at the link to be filled next, first head and then the rbnext of the latest
    // node, so the first node needs no special case and the order of the arguments is kept.
    resbuf** tail = &head;
    for (const Arg& a : args) {
        resbuf* rb = acutNewRb(a.type);
        switch (a.type) {
        case RTPICKS: rb->resval.rlname[0] = ss[0]; rb->resval.rlname[1] = ss[1]; break;
        case RTENAME: rb->resval.rlname[0] = ent[0]; rb->resval.rlname[1] = ent[1]; break;
        // A short holds at most 32767, so 10000 fits here, but a case such as 2147483647 has to be
        // built with Long to arrive intact.
        case RTSHORT: rb->resval.rint = static_cast<short>(a.integer); break;
        case RTLONG: rb->resval.rlong = a.integer; break;
        case RTREAL: rb->resval.rreal = a.real; break;
        // The text is copied to the heap because acutRelRb frees the string along with its node,
        // which must not happen to a literal.
        case RTSTR: rb->resval.rstring = strdup(a.text); break;
        default: break;
        }
        *tail = rb;
        tail = &rb->rbnext;
    }
    return head;
}

TEST_F(LispSplineTest, ArgumentTable)
{
    for (const ArgCase& c : ArgCases()) {
        SCOPED_TRACE(c.name);
        ads_name ent;
        acdbGetAdsName(ent, spline);
        resbuf* args = BuildList(c.args, ss, ent);
        // Whatever an earlier pass printed is thrown away here, so that the text taken after the
        // call belongs to this case alone.
        cadhost::takePrinted();
        LispSpline(args);
        acutRelRb(args);
        const std::string printed = cadhost::takePrinted();
        if (c.refusal != nullptr) {
            // Comparing the whole output, and not just a part, also proves that the ellipse batch
            // did not run, as its count would have been printed too.
            EXPECT_EQ(printed, std::string("\nParam(") + c.refusal +
                                   ") error! [_command ads_name arcnums precision LayerName EraseFlag]");
            EXPECT_EQ(Types(), (std::vector<std::string>{"AcDbSpline", "AcDbEllipse"}));
            continue;
        }
        // The spline is sampled and the ellipse goes through the ellipse batch: both on CUT.
        EXPECT_TRUE(Contains(printed, " 1 ellipse Convert Successed!")) << printed;
        const std::vector<std::string> types = Types();
        // Two sources and at least one result from each make four. Stopping here on a shorter list
        // keeps the indexing below within bounds.
        ASSERT_GE(types.size(), 4u);
        EXPECT_EQ(types[0], "AcDbSpline");
        EXPECT_EQ(types[1], "AcDbEllipse");
        for (std::size_t i = 2; i < types.size(); ++i) {
            if (c.lines) {
                // With mode X the ellipse may come out as arcs as well as lines, so both types are
                // accepted and the number of pieces is left open.
                EXPECT_TRUE(types[i] == "AcDbLine" || types[i] == "AcDbArc") << types[i];
            } else {
                EXPECT_EQ(types[i], "AcDbPolyline");
            }
        }
        if (!c.lines) {
            EXPECT_EQ(types.size(), 4u);
        }
        const std::vector<AcDbObjectId> ids = ModelSpaceIds();
        // New entities are appended behind the two sources, so whatever stands from index 2 on was
        // made by this call.
        for (std::size_t i = 2; i < ids.size(); ++i) EXPECT_EQ(LayerOf(ids[i]), "CUT");
        // Start again from the two sources.
        for (std::size_t i = 2; i < ids.size(); ++i) {
            AcDbEntity* e = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(e, ids[i], AcDb::kForWrite), Acad::eOk);
            e->erase();
            e->close();
        }
    }
}

// The spline and the ellipse reach their erasing by different routes, sampling and the ellipse
// batch, so both are checked for the same flag. The sources are used up by a pass, which is why
// each flag gets a new pair and its own set.
TEST_F(LispSplineTest, EraseFlagErasesSplinesAndEllipsesAlike)
{
    for (const char* flag : {"y", "YES"}) {
        SCOPED_TRACE(flag);
        const AcDbObjectId s = Add(Bezier({{0, 20, 0}, {10, 30, 0}, {20, 20, 0}}));
        const AcDbObjectId e =
            Add(new AcDbEllipse(AcGePoint3d(50, 20, 0), AcGeVector3d::kZAxis, AcGeVector3d(10, 0, 0), 0.5));
        ads_name n1, n2, set;
        acdbGetAdsName(n1, s);
        acdbGetAdsName(n2, e);
        acedSSAdd(n1, nullptr, set);
        acedSSAdd(n2, set, set);
        // n1 is there to fill the entity parameter of BuildList; the list has no RTENAME item that
        // would use it.
        resbuf* args = BuildList({Set(), Short(16), Real(0.01), Str("CUT"), Str(flag)}, set, n1);
        LispSpline(args);
        acutRelRb(args);
        acedSSFree(set);
        EXPECT_TRUE(IsErased(s));
        EXPECT_TRUE(IsErased(e));
    }
    cadhost::takePrinted();
}

// Circles are neither splines nor ellipses: nothing changes, and the batch counts none.
TEST_F(SplineTest, SetOfCirclesChangesNothing)
{
    const AcDbObjectId c1 = Add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 5));
    const AcDbObjectId c2 = Add(new AcDbCircle(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 5));
    ads_name n1, n2, set;
    acdbGetAdsName(n1, c1);
    acdbGetAdsName(n2, c2);
    acedSSAdd(n1, nullptr, set);
    acedSSAdd(n2, set, set);
    // The erase flag is Y, so a circle wrongly taken for a convertible curve would show up as
    // missing from the types below.
    ConvertCurvesInSet(set, 16, 0.01, "0", "Y", "P");
    acedSSFree(set);
    EXPECT_EQ(Types(), (std::vector<std::string>{"AcDbCircle", "AcDbCircle"}));
    EXPECT_TRUE(Contains(cadhost::takePrinted(), " 0 ellipse Convert Successed!"));
}

// A freed set and an empty one have no members to read: nothing happens, not even the batch.
TEST_F(SplineTest, UnreadableOrEmptySetDoesNothing)
{
    Add(Bezier({{0, 0, 0}, {10, 10, 0}, {20, 0, 0}}));
    ads_name empty, freed;
    // With both the entity and the set null, acedSSAdd makes a valid set without members.
    acedSSAdd(nullptr, nullptr, empty);
    acedSSAdd(nullptr, nullptr, freed);
    acedSSFree(freed);
    // ads_name is an array type and cannot be a list element by value, so the loop walks pointers
    // to the two names.
    for (const ads_name* set : {&empty, &freed}) {
        ConvertCurvesInSet(*set, 16, 0.01, "0", "Y", "P");
        // The output must be empty here, unlike for the set of circles, where the batch runs and
        // reports 0 ellipses.
        EXPECT_EQ(cadhost::takePrinted(), "");
        EXPECT_EQ(Types(), std::vector<std::string>{"AcDbSpline"});
    }
    acedSSFree(empty);
}

// ---- 3-D polylines read back from the R12 file -----------------------------------------------------

class Polyline3dTest : public SplineTest {
protected:
    // A database of its own, as the round trip's copy is; Convert3dPolylines takes it over.
    AcDbDatabase* NewCopy()
    {
        // The default constructor builds a complete drawing with its block and layer tables, so
        // model space is there to receive entities. SRC is added to the copy as well, since layers
        // of the test drawing do not exist in it.
        auto* copy = new AcDbDatabase();
        kvtest::AddLayer(copy, "SRC");
        return copy;
    }
    AcDbObjectId AddTo(AcDbDatabase* copy, AcDbEntity* ent, const char* layer = "0", int color = 256)
    {
        ent->setColorIndex(static_cast<Adesk::UInt16>(color));
        AcDbObjectId id = kvtest::AddToModelSpace(copy, ent);
        // The layer is set after the entity has joined the copy, so that its name is looked up in
        // the copy's layer table, where NewCopy put SRC.
        AcDbEntity* e = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(e->setLayer(layer), Acad::eOk);
        e->close();
        return id;
    }
};

TEST_F(Polyline3dTest, NoDatabaseIsFalseWithoutAMessage)
{
    // The silence sets a null database apart from one without usable polylines, which also returns
    // false but prints a message.
    EXPECT_FALSE(Convert3dPolylines(nullptr, 0.01, nullptr, "P"));
    EXPECT_EQ(cadhost::takePrinted(), "");
}

// Thinning at 0.0001 keeps these zigzags whole; the smoothing keeps the ends and puts the
// midpoints of the inner segments between them; precision 0 keeps the result whole.
TEST_F(Polyline3dTest, SmoothingKeepsTheEndsAndTheInnerMidpoints)
{
    // Four vertices have three segments, and the one inner segment from (5, 5) to (10, 0) gives
    // (7.5, 2.5). Three vertices have no inner segment, so the two ends alone remain. A closed
    // polyline first gets its start point repeated at the end: the square then has four segments,
    // and the inner two give (10, 5) and (5, 10). If the last vertex already equals the first, it
    // is not repeated.
    const struct {
        const char* name;
        std::vector<AcGePoint3d> points;
        bool closed;
        std::vector<V> expected;
    } cases[] = {
        {"two vertices", {{0, 0, 0}, {4, 3, 7}}, false, {{0, 0}, {4, 3}}},
        {"three vertices", {{0, 0, 0}, {5, 5, 1}, {10, 0, 2}}, false, {{0, 0}, {10, 0}}},
        {"four vertices", {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}, {15, 5, 0}}, false, {{0, 0}, {7.5, 2.5}, {15, 5}}},
        {"five vertices",
         {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}, {15, 5, 0}, {20, 0, 0}},
         false,
         {{0, 0}, {7.5, 2.5}, {12.5, 2.5}, {20, 0}}},
        {"closed, last vertex not the first",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
         true,
         {{0, 0}, {10, 5}, {5, 10}, {0, 0}}},
        {"closed, last vertex the first",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
         true,
         {{0, 0}, {10, 5}, {5, 10}, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AcDbDatabase* copy = NewCopy();
        AcGePoint3dArray verts;
        for (const AcGePoint3d& p : c.points) verts.append(p);
        AddTo(copy, new AcDb3dPolyline(AcDb::k3dSimplePoly, verts, c.closed));
        // The copy is not deleted after this call because the function has taken it over; using or
        // freeing it here would touch memory the test no longer owns.
        EXPECT_TRUE(Convert3dPolylines(copy, 0.0, nullptr, "P"));
        const std::vector<AcDbObjectId> made = Polylines();
        ASSERT_EQ(made.size(), 1u);
        // Starting from true makes sure the false expected below was written by Read. A closed
        // source ends in an open polyline whose last vertex repeats the first.
        bool closed = true;
        kvtest::ExpectVertices(Read(made[0], &closed), c.expected, 1e-12);
        EXPECT_FALSE(closed);
        EraseAll();
    }
    EXPECT_EQ(cadhost::takePrinted(), "");
}

// Only 3-D polylines are converted; lines, erased polylines and those without two distinct
// vertices are passed over, and nothing stored is a failure.
TEST_F(Polyline3dTest, OnlyUsable3dPolylinesAreStored)
{
    // The unusable entities are mixed in between two good polylines, so the second one being
    // stored shows that the walk goes on past a line, an erased polyline, a single vertex and
    // three vertices that differ in z alone.
    AcDbDatabase* copy = NewCopy();
    AddTo(copy, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
    AddTo(copy, Polyline3d({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}));
    const AcDbObjectId erased = AddTo(copy, Polyline3d({{0, 20, 0}, {10, 20, 0}}));
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(e, erased, AcDb::kForWrite), Acad::eOk);
    e->erase();
    e->close();
    AddTo(copy, Polyline3d({{3, 3, 0}}));
    AddTo(copy, Polyline3d({{3, 3, 0}, {3, 3, 5}, {3, 3, 9}}));
    AddTo(copy, Polyline3d({{0, 30, 0}, {5, 35, 0}, {10, 30, 0}}));
    EXPECT_TRUE(Convert3dPolylines(copy, 0.01, nullptr, "P"));
    EXPECT_EQ(cadhost::takePrinted(), "");
    const std::vector<AcDbObjectId> made = Polylines();
    ASSERT_EQ(made.size(), 2u);
    kvtest::ExpectVertices(Read(made[0]), {{0, 0}, {10, 0}}, 1e-12);
    kvtest::ExpectVertices(Read(made[1]), {{0, 30}, {10, 30}}, 1e-12);

    // These copies hold one degenerate polyline and a line. The line does not count as a result,
    // so nothing is stored and the call reports failure.
    for (auto points : {std::vector<AcGePoint3d>{{3, 3, 0}}, std::vector<AcGePoint3d>{{3, 3, 0}, {3, 3, 1}}}) {
        AcDbDatabase* bad = NewCopy();
        AcGePoint3dArray verts;
        for (const AcGePoint3d& p : points) verts.append(p);
        AddTo(bad, new AcDb3dPolyline(AcDb::k3dSimplePoly, verts));
        AddTo(bad, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
        EXPECT_FALSE(Convert3dPolylines(bad, 0.01, nullptr, "P"));
        EXPECT_EQ(cadhost::takePrinted(), "\n Something Error!");
    }
    EXPECT_FALSE(Convert3dPolylines(NewCopy(), 0.01, nullptr, "P"));
    EXPECT_EQ(cadhost::takePrinted(), "\n Something Error!");
    // The failed calls must not have added anything to the two polylines stored at the start.
    EXPECT_EQ(Polylines().size(), 2u);
}

// A null layer and an empty one both keep the source's layer and colour 5, while a named layer
// puts the result there with colour 256. The layer SRC is needed in the drawing too, because the
// results are stored there and not in the copy.
TEST_F(Polyline3dTest, LayerColourAndMode)
{
    AddLayer("SRC");
    AddLayer("CUT");
    const struct {
        const char* layer;
        const char* mode;
        const char* expectLayer;
        int expectColor;
        bool lines;
    } cases[] = {
        {nullptr, "P", "SRC", 5, false}, {"CUT", "p", "CUT", 256, false}, {"", "P", "SRC", 5, false},
        {nullptr, "X", "SRC", 5, true},  {"CUT", "x", "CUT", 256, true},
    };
    for (const auto& c : cases) {
        // Building a std::string from a null pointer is undefined, so the case without a layer
        // gets a label of its own.
        SCOPED_TRACE(std::string(c.layer ? c.layer : "(none)") + " " + c.mode);
        AcDbDatabase* copy = NewCopy();
        AddTo(copy, Polyline3d({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}, {15, 5, 0}, {20, 0, 0}}), "SRC", 5);
        EXPECT_TRUE(Convert3dPolylines(copy, 0.0, c.layer, c.mode));
        const std::vector<AcDbObjectId> ids = ModelSpaceIds();
        const std::vector<std::string> types = Types();
        // The five vertices are smoothed to four, (0, 0), (7.5, 2.5), (12.5, 2.5) and (20, 0),
        // which makes three lines in mode X or a single polyline.
        ASSERT_EQ(ids.size(), c.lines ? 3u : 1u);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const AcDbObjectId id = ids[i];
            EXPECT_EQ(types[i], c.lines ? "AcDbLine" : "AcDbPolyline");
            EXPECT_EQ(LayerOf(id), c.expectLayer);
            EXPECT_EQ(ColorOf(id), c.expectColor);
        }
        EraseAll();
    }
}

// Model space of the drawing that does not open for write ends the walk with its message.
TEST_F(Polyline3dTest, DrawingThatCannotBeWrittenFailsTheConversion)
{
    // Two good polylines are supplied so that the fault count at the end can tell whether the walk
    // stopped: a second attempt after the first refusal would make it 2.
    AcDbDatabase* copy = NewCopy();
    AddTo(copy, Polyline3d({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}));
    AddTo(copy, Polyline3d({{0, 10, 0}, {5, 15, 0}, {10, 10, 0}}));
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(table->getAt("*Model_Space", space, AcDb::kForRead), Acad::eOk);
    table->close();
    EXPECT_FALSE(Convert3dPolylines(copy, 0.01, nullptr, "P"));
    // The blocking open is released before ModelSpaceIds reads the drawing and before the test
    // ends.
    space->close();
    EXPECT_EQ(cadhost::takePrinted(), "\nCan't open the object\n, Convert failed!");
    EXPECT_TRUE(ModelSpaceIds().empty());
    EXPECT_EQ(cadhost::strictFaults(), 1) << cadhost::strictFaultLog();
    cadhost::resetStrictFaults();
}

}  // namespace
