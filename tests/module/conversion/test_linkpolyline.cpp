// Linking lines and arcs through the host's commands: each merge pass on its own (what stays,
// what is drawn anew on layer "0", what the set holds afterwards), whole runs of the worker
// (exploded polylines joined back, the thinning, the settings put back, the failures), and the
// argument walk of tzk_linkpolyline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "conversion/linkpolyline.h"
#include "conversion/linkpolyline_internal.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "host/dxf.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"

namespace {

using kvtest::V;

constexpr double kPi = 3.141592653589793;

double Rad(double degrees) { return degrees * kPi / 180.0; }

// Six decimals, no trailing zeros, no negative zero: geometry compares as text.
std::string Num(double v)
{
    // Values that would print as 0.000000 or -0.000000 are set to plain zero first. Without this a
    // rounding remainder such as -1e-9 would come out as "-0" and not match the "0" in an expected
    // text.
    if (std::fabs(v) < 5e-7) v = 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The decimal point stops the loop above, so "10.000000" shrinks to "10." and not to "1"; the
    // bare point goes here. "2.500000" ends as "2.5".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string Pt(double x, double y) { return Num(x) + "," + Num(y); }

std::string LineText(double x1, double y1, double x2, double y2, const char* layer)
{
    return "LINE " + Pt(x1, y1) + " " + Pt(x2, y2) + " " + layer;
}

std::string ArcText(double cx, double cy, double r, double a0, double a1, const char* layer)
{
    // Angles are in degrees and printed as given, so a table row has to spell an arc the way
    // Describe does, with the end above the start: 180-360, not 180-0.
    return "ARC " + Pt(cx, cy) + " r" + Num(r) + " " + Num(a0) + "-" + Num(a1) + " " + layer;
}

std::string CircleText(double cx, double cy, double r, const char* layer)
{
    return "CIRCLE " + Pt(cx, cy) + " r" + Num(r) + " " + layer;
}

std::string PolylineText(const std::vector<V>& verts, bool closed, const char* layer)
{
    std::string s = closed ? "PLINE closed" : "PLINE open";
    // The bulge belongs to the segment that starts at this vertex. It is compared with exact zero,
    // so a tiny leftover bulge prints as " b0" and does not pass for a straight segment.
    for (const V& v : verts) s += " " + Pt(v.x, v.y) + (v.bulge != 0.0 ? " b" + Num(v.bulge) : "");
    return s + " " + layer;
}

// The input helpers below put their entities on layer "PARTS". A "0" at the end of a described
// entity therefore tells that a merge drew it anew, while "PARTS" tells that it is an input entity
// or took its layer from one.
class LinkTest : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        AddLayer("PARTS");
    }

    AcDbObjectId Line(double x1, double y1, double x2, double y2)
    {
        auto* line = new AcDbLine(AcGePoint3d(x1, y1, 0.0), AcGePoint3d(x2, y2, 0.0));
        line->setLayer("PARTS");
        return Add(line);
    }
    AcDbObjectId Arc(double cx, double cy, double r, double a0, double a1, bool minusZ = false)
    {
        // An arc's angles are measured about its normal, so with -Z the same two numbers sweep
        // clockwise as seen from above. Describe prints no normal, which is why such an arc reads
        // the same as one about +Z.
        const AcGeVector3d normal = minusZ ? -AcGeVector3d::kZAxis : AcGeVector3d::kZAxis;
        auto* arc = new AcDbArc(AcGePoint3d(cx, cy, 0.0), normal, r, Rad(a0), Rad(a1));
        arc->setLayer("PARTS");
        return Add(arc);
    }
    AcDbObjectId Circle(double cx, double cy, double r)
    {
        auto* circle = new AcDbCircle(AcGePoint3d(cx, cy, 0.0), AcGeVector3d::kZAxis, r);
        circle->setLayer("PARTS");
        return Add(circle);
    }
    AcDbObjectId Polyline(const std::vector<V>& verts, bool closed)
    {
        auto pl = kvtest::MakePolyline(verts, closed);
        pl->setLayer("PARTS");
        // release() gives up the smart pointer's ownership before the entity is handed over;
        // otherwise the polyline would be deleted when this helper returns.
        return Add(pl.release());
    }

    static void MakeSet(const std::vector<AcDbObjectId>& ids, ads_name ss)
    {
        // With two null names acedSSAdd makes a new empty set, so an empty id list still gives a
        // valid set. A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_EQ(acedSSAdd(nullptr, nullptr, ss), RTNORM);
        for (AcDbObjectId id : ids) {
            ads_name ent;
            ASSERT_EQ(acdbGetAdsName(ent, id), Acad::eOk);
            // Naming the set as both source and result adds to it in place. Members keep the order
            // of ids, which decides which entity of a pair comes first in a merge pass.
            ASSERT_EQ(acedSSAdd(ent, ss, ss), RTNORM);
        }
    }

    static std::string Describe(AcDbObjectId id)
    {
        AcDbEntity* e = nullptr;
        // An erased entity does not open for a plain read, so it is described as an empty string.
        if (acdbOpenAcDbEntity(e, id, AcDb::kForRead) != Acad::eOk) return "";
        std::string layer = e->layerName();
        std::string s;
        if (auto* line = AcDbLine::cast(e)) {
            s = LineText(line->startPoint().x, line->startPoint().y, line->endPoint().x, line->endPoint().y,
                         layer.c_str());
        } else if (auto* arc = AcDbArc::cast(e)) {
            double a0 = arc->startAngle() * 180.0 / kPi;
            double a1 = arc->endAngle() * 180.0 / kPi;
            // An end at or below the start means that the arc passes angle 0. A half circle held
            // as 180 to 0 becomes 180-360, so it reads the same whether the host keeps the end as
            // 0 or as a whole turn.
            if (a1 <= a0) a1 += 360.0;
            s = ArcText(arc->center().x, arc->center().y, arc->radius(), a0, a1, layer.c_str());
        } else if (auto* circle = AcDbCircle::cast(e)) {
            s = CircleText(circle->center().x, circle->center().y, circle->radius(), layer.c_str());
        } else if (auto* pl = AcDbPolyline::cast(e)) {
            s = PolylineText(kvtest::VerticesOf(pl), pl->isClosed(), layer.c_str());
        } else {
            // Other kinds of entity show up by class name, so an unexpected one makes the
            // comparison fail with a readable text instead of being dropped.
            s = e->isA()->name();
        }
        // The entity has to be closed again before returning: while it is open for read, a later
        // open for write, such as an erase, would be refused.
        e->close();
        return s;
    }

    // The entities of model space that are not erased, in drawing order.
    std::vector<std::string> Live()
    {
        std::vector<std::string> out;
        for (AcDbObjectId id : ModelSpaceIds()) {
            if (id.isErased()) continue;
            out.push_back(Describe(id));
        }
        return out;
    }

    // Lists the set in its own order and marks erased entities that are still in it. Live leaves
    // those out, so comparing both lists with the same expectation shows that a pass also removed
    // the names of what it erased.
    static std::vector<std::string> Members(const ads_name ss)
    {
        std::vector<std::string> out;
        // Starting from zero means that a failed length call is reported and then gives an empty
        // list, rather than a loop over an undefined count.
        Adesk::Int32 n = 0;
        EXPECT_EQ(acedSSLength(ss, &n), RTNORM);
        for (Adesk::Int32 k = 0; k < n; ++k) {
            ads_name ent;
            EXPECT_EQ(acedSSName(ss, k, ent), RTNORM);
            AcDbObjectId id;
            acdbGetObjectId(id, ent);
            out.push_back(id.isErased() ? "erased" : Describe(id));
        }
        return out;
    }

    static short Var(const char* name)
    {
        resbuf rb{};
        EXPECT_EQ(acedGetVar(name, &rb), RTNORM);
        // rint is the right member of the union for 16-bit variables only, which CMDECHO and
        // OSMODE are.
        return rb.resval.rint;
    }
    static void SetVar(const char* name, short value)
    {
        resbuf rb{};
        rb.restype = RTSHORT;
        rb.resval.rint = value;
        ASSERT_EQ(acedSetVar(name, &rb), RTNORM);
    }

    // The worker on these entities; the set is its to free.
    void Link(const std::vector<AcDbObjectId>& ids, double precision = 0.05)
    {
        ads_name ss;
        MakeSet(ids, ss);
        EXPECT_EQ(LinkPolylines(ss, precision), 0);
        // Freeing the set a second time has to fail. If it succeeded, the worker would have left
        // the set allocated, and a host has a limited number of them.
        EXPECT_NE(acedSSFree(ss), RTNORM) << "the worker frees the selection";
    }
};

// ---- the merge passes -------------------------------------------------------------------------------

struct Seg {
    double x1, y1, x2, y2;
};

struct LinePassCase {
    const char* name;
    std::vector<Seg> input;
    std::vector<std::string> expected;  // the live lines afterwards, which the set then holds
};

class LinkLinePass : public LinkTest, public ::testing::WithParamInterface<LinePassCase> {};

TEST_P(LinkLinePass, MergesTouchingParallelLinesOntoLayerZero)
{
    const LinePassCase& c = GetParam();
    std::vector<AcDbObjectId> ids;
    // The order of the rows is the order of drawing and of the set, so the first segment is line i
    // and the second line j when the pass compares them.
    for (const Seg& s : c.input) ids.push_back(Line(s.x1, s.y1, s.x2, s.y2));
    ads_name ss;
    MakeSet(ids, ss);
    EXPECT_EQ(MergeCollinearLines(ss), 0);
    EXPECT_EQ(Live(), c.expected);
    // One expected list serves both checks because a merged line is drawn last and also added to
    // the set last.
    EXPECT_EQ(Members(ss), c.expected);
    acedSSFree(ss);
}

// The two angles lie on either side of the parallel limit of about 0.001 radian. Over a length of
// 2 the first lifts the end by 0.001 and the merge happens; the second lifts it by 0.004 and both
// lines stay.
const double kHalfMilli = 0.0005;
const double kTwoMilli = 0.002;

// In ShortOnLong the result has the ends of the long input line but is on "0": even a covering
// line is replaced by a new one, unlike a covering arc. The order of the two ends is part of the
// text, so the chain of four also pins the direction of its last merge, from 4 back to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkLinePass,
    ::testing::Values(
        LinePassCase{"EndToEnd", {{0, 0, 1, 0}, {1, 0, 3, 0}}, {LineText(0, 0, 3, 0, "0")}},
        LinePassCase{"ShortOnLong", {{1, 0, 2, 0}, {0, 0, 4, 0}}, {LineText(0, 0, 4, 0, "0")}},
        LinePassCase{"ParallelApart",
                     {{0, 0, 2, 0}, {0, 0.5, 2, 0.5}},
                     {LineText(0, 0, 2, 0, "PARTS"), LineText(0, 0.5, 2, 0.5, "PARTS")}},
        LinePassCase{"AtRightAngles",
                     {{0, 0, 2, 0}, {2, 0, 2, 2}},
                     {LineText(0, 0, 2, 0, "PARTS"), LineText(2, 0, 2, 2, "PARTS")}},
        LinePassCase{"HalfAMilliradianOff",
                     {{0, 0, 1, 0}, {1, 0, 1 + 2 * std::cos(kHalfMilli), 2 * std::sin(kHalfMilli)}},
                     {LineText(0, 0, 1 + 2 * std::cos(kHalfMilli), 2 * std::sin(kHalfMilli), "0")}},
        LinePassCase{"TwoMilliradiansOff",
                     {{0, 0, 1, 0}, {1, 0, 1 + 2 * std::cos(kTwoMilli), 2 * std::sin(kTwoMilli)}},
                     {LineText(0, 0, 1, 0, "PARTS"),
                      LineText(1, 0, 1 + 2 * std::cos(kTwoMilli), 2 * std::sin(kTwoMilli), "PARTS")}},
        // Directions 2 pi - 0.0003 and 0.0003: parallel across 0.
        LinePassCase{"AcrossZero", {{-1, 0.0003, 0, 0}, {0, 0, 1, 0.0003}}, {LineText(-1, 0.0003, 1, 0.0003, "0")}},
        LinePassCase{"ChainOfFourInAnyOrder",
                     {{2, 0, 3, 0}, {0, 0, 1, 0}, {3, 0, 4, 0}, {1, 0, 2, 0}},
                     {LineText(4, 0, 0, 0, "0")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, LongChainAmongLinesThatStay)
{
    // 150 pieces of one line, each followed by a parallel line far off that touches nothing: the
    // pieces end as one line whichever way round, the others are left alone.
    std::vector<AcDbObjectId> ids;
    std::vector<std::string> others;
    // The lines that stay sit at heights 10 to 159, one unit apart, so they touch neither the
    // chain on y = 0 nor each other although they are parallel to both. Placed between the pieces,
    // they check that removing and adding members does not make the scan skip a piece.
    for (int k = 0; k < 150; ++k) {
        ids.push_back(Line(k, 0, k + 1, 0));
        ids.push_back(Line(2 * k, 10 + k, 2 * k + 1, 10 + k));
        others.push_back(LineText(2 * k, 10 + k, 2 * k + 1, 10 + k, "PARTS"));
    }
    ads_name ss;
    MakeSet(ids, ss);
    MergeCollinearLines(ss);
    std::vector<std::string> live = Live();
    // 150 lines that stay plus one merged line. This is an ASSERT because back() and pop_back()
    // below need a list that is not empty.
    ASSERT_EQ(live.size(), 151u);
    const std::string merged = live.back();
    EXPECT_TRUE(merged == LineText(0, 0, 150, 0, "0") || merged == LineText(150, 0, 0, 0, "0")) << merged;
    live.pop_back();
    // With the merged line taken off the end, the rest must still be in drawing order and on
    // "PARTS", which shows that none of them was redrawn.
    EXPECT_EQ(live, others);
    std::vector<std::string> members = Members(ss);
    EXPECT_EQ(members.size(), 151u);
    EXPECT_EQ(members.back(), merged);
    acedSSFree(ss);
}

struct ArcIn {
    double cx, cy, r, a0, a1;
    // The default lets the rows for ordinary arcs stop at the end angle.
    bool minusZ = false;
};

struct ArcPassCase {
    const char* name;
    std::vector<ArcIn> input;
    std::vector<std::string> expected;
};

class LinkArcPass : public LinkTest, public ::testing::WithParamInterface<ArcPassCase> {};

TEST_P(LinkArcPass, MergesOverlappingArcsOfOneCircle)
{
    const ArcPassCase& c = GetParam();
    std::vector<AcDbObjectId> ids;
    // Angles go in as degrees and are turned into radians by the helper; the order of the rows
    // decides which arc is the first of a pair.
    for (const ArcIn& a : c.input) ids.push_back(Arc(a.cx, a.cy, a.r, a.a0, a.a1, a.minusZ));
    ads_name ss;
    MakeSet(ids, ss);
    EXPECT_EQ(MergeCoincidentArcs(ss), 0);
    EXPECT_EQ(Live(), c.expected);
    EXPECT_EQ(Members(ss), c.expected);
    acedSSFree(ss);
}

// A real union is drawn anew on "0": 0-90 and 60-180 give 0-180. When one arc covers the other,
// the larger one stays untouched on "PARTS" and the smaller is erased. ThreeInARow needs two
// merges, so an arc drawn by the first has to take part in the second. Arcs 0-200 and 180-360
// together make 360 degrees, which an arc cannot show, so both stay.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkArcPass,
    ::testing::Values(
        ArcPassCase{"Overlap", {{0, 0, 5, 0, 90}, {0, 0, 5, 60, 180}}, {ArcText(0, 0, 5, 0, 180, "0")}},
        ArcPassCase{"OverlapTheOtherOrder", {{0, 0, 5, 60, 180}, {0, 0, 5, 0, 90}}, {ArcText(0, 0, 5, 0, 180, "0")}},
        ArcPassCase{"InsideIsErased", {{0, 0, 5, 0, 90}, {0, 0, 5, 10, 20}}, {ArcText(0, 0, 5, 0, 90, "PARTS")}},
        ArcPassCase{"CoveredIsErased", {{0, 0, 5, 10, 20}, {0, 0, 5, 0, 90}}, {ArcText(0, 0, 5, 0, 90, "PARTS")}},
        ArcPassCase{"EndToStart", {{0, 0, 5, 0, 90}, {0, 0, 5, 90, 180}}, {ArcText(0, 0, 5, 0, 180, "0")}},
        ArcPassCase{"ThreeInARow",
                    {{1, 1, 2, 0, 100}, {1, 1, 2, 90, 200}, {1, 1, 2, 190, 300}},
                    {ArcText(1, 1, 2, 0, 300, "0")}},
        ArcPassCase{"UnionIsAWholeTurn",
                    {{0, 0, 5, 0, 200}, {0, 0, 5, 180, 360}},
                    {ArcText(0, 0, 5, 0, 200, "PARTS"), ArcText(0, 0, 5, 180, 360, "PARTS")}},
        ArcPassCase{"OtherCircles",
                    {{0, 0, 5, 0, 90}, {0, 0, 6, 60, 180}, {3, 0, 5, 60, 180}},
                    {ArcText(0, 0, 5, 0, 90, "PARTS"), ArcText(0, 0, 6, 60, 180, "PARTS"),
                     ArcText(3, 0, 5, 60, 180, "PARTS")}},
        // Angles about -Z run the other way round: such arcs are never merged.
        ArcPassCase{"DrawnAboutMinusZ",
                    {{0, 0, 5, 0, 90, true}, {0, 0, 5, 60, 180, true}},
                    {ArcText(0, 0, 5, 0, 90, "PARTS"), ArcText(0, 0, 5, 60, 180, "PARTS")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, EqualCirclesLeaveTheFirstAndThreeLeaveTwo)
{
    const AcDbObjectId a = Circle(0, 0, 2);
    // Centre and radius differ by 0.00005 and the circles still count as equal, while the
    // concentric circle of radius 3 does not.
    const AcDbObjectId b = Circle(0.00005, 0, 2.00005);
    const AcDbObjectId other = Circle(0, 0, 3);
    ads_name ss;
    // The unequal circle stands between the two equal ones, so the scan has to compare beyond
    // direct neighbours.
    MakeSet({a, other, b}, ss);
    EraseDuplicateCircles(ss);
    EXPECT_FALSE(a.isErased());
    EXPECT_TRUE(b.isErased());
    EXPECT_FALSE(other.isErased());
    // The duplicate must be gone from the set as well as erased, or a later step would meet a
    // member that does not open.
    EXPECT_EQ(Members(ss), (std::vector<std::string>{CircleText(0, 0, 2, "PARTS"), CircleText(0, 0, 3, "PARTS")}));
    acedSSFree(ss);

    // The scan moves on after each duplicate, so the third of three equal circles stays.
    const AcDbObjectId c1 = Circle(10, 0, 1);
    const AcDbObjectId c2 = Circle(10, 0, 1);
    const AcDbObjectId c3 = Circle(10, 0, 1);
    // The name was freed above and is filled again with a new set here.
    MakeSet({c1, c2, c3}, ss);
    EraseDuplicateCircles(ss);
    EXPECT_FALSE(c1.isErased());
    EXPECT_TRUE(c2.isErased());
    EXPECT_FALSE(c3.isErased());
    acedSSFree(ss);
}

// ---- whole runs --------------------------------------------------------------------------------------

TEST_F(LinkTest, ClosedSquareIsExplodedAndJoinedBack)
{
    const std::vector<V> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const AcDbObjectId id = Polyline(square, true);
    Link({id});
    EXPECT_TRUE(id.isErased());
    // Neighbouring sides meet at right angles, so the line pass draws nothing anew and the joined
    // polyline keeps "PARTS". The join also has to find the closing side, or the text would say
    // open with a fifth vertex.
    EXPECT_EQ(Live(), std::vector<std::string>{PolylineText(square, true, "PARTS")});
}

TEST_F(LinkTest, TouchingPiecesBecomeOnePolylineEachChain)
{
    // Two collinear lines, a quarter arc on, then a separate pair of arcs of one circle.
    const std::vector<AcDbObjectId> ids = {Line(0, 0, 2, 0), Line(2, 0, 5, 0), Arc(5, 2, 2, 270, 360),
                                           Arc(20, 0, 1, 0, 90), Arc(20, 0, 1, 45, 180)};
    Link(ids);
    // A bulge is the tangent of a quarter of the swept angle: 90 degrees gives tan(22.5) =
    // 0.414214, positive because the arc runs counterclockwise from (5,0) to (7,2). The other pair
    // merges to 0-180, whose bulge is tan(45) = 1, from (21,0) to (19,0).
    const double quarter = std::tan(kPi / 8.0);
    // The first chain starts at the arc (the lines were merged into a line drawn later), so it
    // keeps the arc's layer; the second is the merged arc's, on layer "0".
    EXPECT_EQ(Live(), (std::vector<std::string>{PolylineText({{0, 0, 0}, {5, 0, quarter}, {7, 2}}, false, "PARTS"),
                                                PolylineText({{21, 0, 1}, {19, 0}}, false, "0")}));
}

TEST_F(LinkTest, OneLineBecomesAPolyline)
{
    // A single line has nothing to be joined to, yet it is still converted, and its two vertices
    // are the ends the thinning has to keep.
    Link({Line(1, 1, 3, 2)});
    EXPECT_EQ(Live(), std::vector<std::string>{PolylineText({{1, 1}, {3, 2}}, false, "PARTS")});
}

TEST_F(LinkTest, ThinningKeepsTheArcWhoseVerticesLieOnTheChord)
{
    // A semicircle between two lines, every vertex on y = 0: only the inner line vertices may go.
    const std::vector<AcDbObjectId> ids = {Line(0, 0, 1, 0), Line(1, 0, 1.5, 0.01), Line(1.5, 0.01, 2, 0),
                                           Arc(3, 0, 1, 0, 180), Line(4, 0, 6, 0)};
    // The two short lines slope by about 0.02 radian, too much for the line pass, so their
    // vertices reach the thinning. There (1,0) and (1.5,0.01) lie within 0.05 of the chord and go.
    // The arc is drawn from 4 to 2, but the chain passes it from 2 to 4, hence the bulge of -1.
    Link(ids, 0.05);
    EXPECT_EQ(Live(), std::vector<std::string>{PolylineText({{0, 0}, {2, 0, -1}, {4, 0}, {6, 0}}, false, "PARTS")});
}

TEST_F(LinkTest, AnUnrelatedLastPolylineIsNotThinned)
{
    const AcDbObjectId circle = Circle(50, 50, 1);
    const std::vector<V> dense = {{0, 0}, {1, 0.001}, {2, 0}, {3, 0.001}, {4, 0}};
    const AcDbObjectId other = Polyline(dense, false);
    // A run on a circle alone yields no polyline of its own, so the last polyline in the drawing
    // is the unrelated one. Its inner vertices are at most 0.001 off the chord; thinning it at
    // 0.05 would leave fewer than five.
    Link({circle});
    EXPECT_EQ(Read(other).size(), dense.size());
    EXPECT_FALSE(circle.isErased());
}

TEST_F(LinkTest, SettingsArePutBackAfterARun)
{
    // A value other than zero is needed here, since the run sets the variable to 0 and a forgotten
    // restore would otherwise go unnoticed.
    SetVar("OSMODE", 39);
    Link({Line(0, 0, 1, 0), Line(1, 0, 2, 0)});
    EXPECT_EQ(Var("OSMODE"), 39);
    EXPECT_EQ(Var("CMDECHO"), 1);
    // Two lines ending as one entity prove that the run did its work, so the restored settings are
    // not those of an early return.
    EXPECT_EQ(Live().size(), 1u);
    // Echo off meanwhile: no command was shown.
    EXPECT_EQ(cadhost::takePrinted().find("Command:"), std::string::npos);
}

TEST_F(LinkTest, AMemberThatDoesNotOpenStopsTheWorkAfterTheExplode)
{
    const std::vector<V> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const AcDbObjectId pl = Polyline(square, true);
    const AcDbObjectId gone = Line(10, 0, 11, 0);
    ads_name ss;
    // The polyline comes before the erased line, so the set holds something to explode as well as
    // a member that cannot be opened.
    MakeSet({pl, gone}, ss);
    // A set keeps the name of an entity erased after it was made.
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(e, gone, AcDb::kForWrite), Acad::eOk);
    e->erase();
    e->close();
    SetVar("OSMODE", 3);
    LinkPolylines(ss, 0.05);
    EXPECT_NE(cadhost::takePrinted().find("[Fail To Open Object!]"), std::string::npos);
    EXPECT_EQ(Var("OSMODE"), 3);
    EXPECT_EQ(Var("CMDECHO"), 1);
    // The square's pieces stay as lines.
    EXPECT_EQ(Live(), (std::vector<std::string>{LineText(0, 0, 4, 0, "PARTS"), LineText(4, 0, 4, 4, "PARTS"),
                                                LineText(4, 4, 0, 4, "PARTS"), LineText(0, 4, 0, 0, "PARTS")}));
}

TEST_F(LinkTest, APolylineWithoutPiecesIsKept)
{
    // One vertex makes no segment, so exploding gives no pieces. Erasing the original after such
    // an explode would lose it without a replacement.
    const AcDbObjectId dot = Polyline({{3, 3}}, false);
    Link({dot});
    EXPECT_FALSE(dot.isErased());
    EXPECT_EQ(Live(), std::vector<std::string>{PolylineText({{3, 3}}, false, "PARTS")});
}

TEST_F(LinkTest, AnEmptySelectionChangesNothing)
{
    // This line is in the drawing but not in the set, so it shows that an empty set is not taken
    // to mean the whole drawing.
    Line(0, 0, 1, 0);
    Link({});
    EXPECT_EQ(Live(), std::vector<std::string>{LineText(0, 0, 1, 0, "PARTS")});
    // The line was added straight to the database, so even one entry in the log would come from
    // the run.
    EXPECT_TRUE(cadhost::commandLog().empty());
}

// ---- the LINKPOLYLINE dialogue ---------------------------------------------------------------------

struct DialogueCase {
    const char* name;
    std::vector<std::string> answers;  // "<first>" stands for the first line's handle
    std::vector<std::string> expected;
};

class LinkDialogue : public LinkTest, public ::testing::WithParamInterface<DialogueCase> {};

std::string HandleOf(AcDbObjectId id)
{
    // Typing a handle is how the scripted dialogue picks one object without a screen position.
    return id.handle().toString();
}

// A shallow vee whose apex lies 0.03 off the chord: the precision decides whether it goes.
const std::string kVeeGone = PolylineText({{0, 0}, {2, 0}}, false, "PARTS");
const std::string kVeeKept = PolylineText({{0, 0}, {1, 0.03}, {2, 0}}, false, "PARTS");
// When the dialogue is left early the vee stays as two separate lines; kVeeKept is the same shape
// after joining. The different texts tell a run that thinned nothing from no run.
const std::string kVeeUntouched[] = {LineText(0, 0, 1, 0.03, "PARTS"), LineText(1, 0.03, 2, 0, "PARTS")};

TEST_P(LinkDialogue, AsksThePrecisionThenTheObjects)
{
    const DialogueCase& c = GetParam();
    // The two lines slope by about +0.03 and -0.03 radian, so the line pass does not merge them
    // and the apex is left for the thinning to decide on.
    const AcDbObjectId first = Line(0, 0, 1, 0.03);
    Line(1, 0.03, 2, 0);
    std::deque<std::string> answers;
    // The handle exists only once the line has been drawn, so the table holds a placeholder that
    // is replaced here.
    for (const std::string& a : c.answers) answers.push_back(a == "<first>" ? HandleOf(first) : a);
    cadhost::setAnswers(answers);
    CmdLinkPolyline();
    // Answers left over from this case are dropped so that they cannot feed the prompts of a later
    // test.
    cadhost::setAnswers({});
    const std::string printed = cadhost::takePrinted();
    EXPECT_NE(printed.find("\nPlease input Precision(0.05):"), std::string::npos) << printed;
    EXPECT_EQ(Live(), c.expected) << printed;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkDialogue,
    ::testing::Values(DialogueCase{"EnterIsTheDefault", {"", "ALL", ""}, {kVeeGone}},
                      DialogueCase{"Finer", {"0.01", "ALL", ""}, {kVeeKept}},
                      DialogueCase{"ZeroIsTaken", {"0", "ALL", ""}, {kVeeKept}},
                      DialogueCase{"NegativeIsAskedAgain", {"-1", "0.01", "ALL", ""}, {kVeeKept}},
                      DialogueCase{"TextIsAskedAgain", {"fine", "0.01", "ALL", ""}, {kVeeKept}},
                      DialogueCase{"OneObjectByHandle",
                                   {"", "<first>", ""},
                                   {LineText(1, 0.03, 2, 0, "PARTS"),
                                    PolylineText({{0, 0}, {1, 0.03}}, false, "PARTS")}},
                      DialogueCase{"NothingSelected", {"", ""}, {kVeeUntouched[0], kVeeUntouched[1]}},
                      DialogueCase{"EscapeAtTheObjects", {""}, {kVeeUntouched[0], kVeeUntouched[1]}},
                      DialogueCase{"EscapeAtOnce", {}, {kVeeUntouched[0], kVeeUntouched[1]}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- tzk_linkpolyline's arguments --------------------------------------------------------------------

enum class First { Set, Entity, Text, Point, None };
// Real, Short and Long are the three number types a Lisp caller may pass as precision; Text and
// None stand for a wrong and an absent one.
enum class Second { Real, Short, Long, Text, None };

struct ArgCase {
    const char* name;
    First first;
    Second second;
    // True when the worker is expected to run; otherwise the usage text must be printed and the
    // lines stay as they were.
    bool runs;
};

class LinkLispArgs : public LinkTest, public ::testing::WithParamInterface<ArgCase> {};

TEST_P(LinkLispArgs, WalksTheSetOrEntityAndThePrecision)
{
    const ArgCase& c = GetParam();
    const AcDbObjectId a = Line(0, 0, 1, 0);
    const AcDbObjectId b = Line(1, 0, 2, 0);
    ads_name ss = {0, 0};
    resbuf* args = nullptr;
    // tail holds the address of the link to fill next. It starts at args itself, so the first push
    // sets the head of the list without a special case, and with no push args stays null. After
    // each push it moves on to the last null rbnext.
    resbuf** tail = &args;
    auto push = [&tail](resbuf* rb) {
        *tail = rb;
        while (*tail != nullptr) tail = &(*tail)->rbnext;
    };
    ads_name ent;
    acdbGetAdsName(ent, a);
    const ads_point pt = {1, 2, 0};
    switch (c.first) {
    case First::Set:
        MakeSet({a, b}, ss);
        push(acutBuildList(RTPICKS, ss, 0));
        break;
    case First::Entity: push(acutBuildList(RTENAME, ent, 0)); break;
    case First::Text: push(acutBuildList(RTSTR, "ss1", 0)); break;
    case First::Point: push(acutBuildList(RTPOINT, pt, 0)); break;
    case First::None: break;
    }
    switch (c.second) {
    case Second::Real: push(acutBuildList(RTREAL, 0.05, 0)); break;
    case Second::Short: push(acutBuildList(RTSHORT, 1, 0)); break;
    case Second::Long: push(acutBuildList(RTLONG, 70000, 0)); break;
    case Second::Text: push(acutBuildList(RTSTR, "Y", 0)); break;
    case Second::None: break;
    }
    LispLinkPolyline(args);
    acutRelRb(args);
    const std::string printed = cadhost::takePrinted();
    const bool usage = printed.find("\nParam(ads_name) error! [_command (tzk_linkpolyline  ss1 precision)]") !=
                       std::string::npos;
    EXPECT_EQ(usage, !c.runs) << printed;
    if (c.first == First::Set) {
        // This also covers a set followed by a text or by nothing: the arguments are refused
        // there, but the set must be freed all the same.
        Adesk::Int32 n = 0;
        EXPECT_EQ(acedSSLength(ss, &n), RTERROR) << "the caller's set is freed on every path";
    }
    std::vector<std::string> expected = {LineText(0, 0, 1, 0, "PARTS"), LineText(1, 0, 2, 0, "PARTS")};
    // Both lines touch and are collinear, so they are first merged into a new line on "0", and the
    // polyline made from it takes over that layer.
    if (c.runs && c.first == First::Set) expected = {PolylineText({{0, 0}, {2, 0}}, false, "0")};
    // Only the named line is converted, although the other one touches it. Precisions of 1 and
    // 70000 far exceed its length, yet both vertices remain, since the thinning keeps the two
    // ends.
    if (c.runs && c.first == First::Entity)
        expected = {LineText(1, 0, 2, 0, "PARTS"), PolylineText({{0, 0}, {1, 0}}, false, "PARTS")};
    EXPECT_EQ(Live(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkLispArgs,
    ::testing::Values(ArgCase{"SetAndReal", First::Set, Second::Real, true},
                      ArgCase{"EntityAndShort", First::Entity, Second::Short, true},
                      ArgCase{"EntityAndLong", First::Entity, Second::Long, true},
                      ArgCase{"SetAndText", First::Set, Second::Text, false},
                      ArgCase{"SetAlone", First::Set, Second::None, false},
                      ArgCase{"EntityAndText", First::Entity, Second::Text, false},
                      ArgCase{"TextFirst", First::Text, Second::Real, false},
                      ArgCase{"PointFirst", First::Point, Second::Real, false},
                      ArgCase{"PrecisionAlone", First::None, Second::Real, false},
                      ArgCase{"Nothing", First::None, Second::None, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
