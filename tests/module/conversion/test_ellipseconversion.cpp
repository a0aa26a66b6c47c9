// Ellipses to polylines of circular arcs, through the command and through the batch that
// tzk_spline uses. The expected polylines come from plain circle geometry (the circle through each
// three ellipse points, where the cut rays meet it), not from the host's arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "conversion/ellipseconversion.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"

namespace {

using kvtest::V;

// The tolerances in this file differ in meaning: kTol bounds coordinate and bulge comparisons,
// while the bare 0.0001 and 1e-9 further down are angles in radians that decide whether a sweep is
// a whole turn and whether a cut sits on a vertex.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kTol = 1e-9;

double Deg(double d) { return d * kPi / 180.0; }

// Counter-clockwise angle from x to y, in [0, 2 pi).
double Ccw(double x, double y)
{
    // fmod keeps the sign of its first operand, so the remainder lies between -2 pi and 2 pi and a
    // negative one needs a turn added. From 300 to 60 degrees: -240, then 120.
    double d = std::fmod(y - x, kTwoPi);
    if (d < 0.0) d += kTwoPi;
    // A tiny negative remainder plus a whole turn can round to exactly 2 pi. Folding it to 0 keeps
    // the upper bound exclusive, which ArcAt's comparisons rely on.
    if (d >= kTwoPi) d -= kTwoPi;
    return d;
}

struct Pt {
    double x, y;
};

// One ellipse as drawn: angles are the true angles about its normal.
struct Shape {
    // Also becomes the suffix of the parameterised test's name, so it may hold only letters,
    // digits and underscores and must be unique within its suite.
    const char* name;
    double cx, cy, cz;
    double a;       // major radius
    double rotDeg;  // direction of the major axis
    double ratio;
    double start, end;  // radians
    // Last and defaulted, so the brace lists of the other shapes can leave it out. Only the normal
    // flips; the major axis stays where rotDeg puts it.
    bool clockwise = false;  // normal -Z
};

// The chain of the two-circle construction for n arcs, and the polyline a conversion must give.
class Reference {
public:
    // The frame is right-handed in XY even for a clockwise shape: m_v is m_u turned by +90
    // degrees. The reversed direction is dealt with in Angles alone, so points and arcs need no
    // second case.
    Reference(const Shape& s, int n) : m_s(s), m_n(n)
    {
        m_b = s.a * s.ratio;
        m_rot = Deg(s.rotDeg);
        m_u = {std::cos(m_rot), std::sin(m_rot)};
        m_v = {-m_u.y, m_u.x};
    }

    // Ellipse point of eccentric angle i x pi / n.
    Pt Point(int i) const
    {
        // Steps of pi / n give 2n points per turn. The odd ones are the chain's vertices and the
        // even ones the point each arc passes through between its two vertices. With n = 16 a step
        // is 11.25 degrees, so vertex 0 is at 11.25 and vertex 1 at 33.75.
        const double t = i * kPi / m_n;
        const double du = m_s.a * std::cos(t);
        const double dv = m_b * std::sin(t);
        return {m_s.cx + du * m_u.x + dv * m_v.x, m_s.cy + du * m_u.y + dv * m_v.y};
    }
    // The double modulo brings any k, negative ones too, into one turn. Expected relies on this
    // when it asks for Vertex(k + 1) with k = n - 1: for n = 16 the index 33 wraps to 1, which is
    // vertex 0.
    Pt Vertex(int k) const { return Point(((2 * k + 1) % (2 * m_n) + 2 * m_n) % (2 * m_n)); }

    // Angle of a point seen from the centre, from the major axis.
    double Polar(const Pt& p) const { return Ccw(m_rot, std::atan2(p.y - m_s.cy, p.x - m_s.cx)); }
    // Vertices are evenly spaced in eccentric angle but not in polar angle unless the ratio is 1,
    // and the cuts are given in polar angle. All comparisons of cuts with vertices therefore go
    // through this value.
    double VertexPolar(int k) const { return Polar(Vertex(k)); }

    // Circle through points 2k+1, 2k+2, 2k+3.
    void Circle(int k, Pt& centre, double& radius) const
    {
        // The outer two points are Vertex(k) and Vertex(k + 1), so neighbouring circles meet at
        // the shared vertex. For the last k, q is point 2n, the end of the major axis after a full
        // turn, and r wraps to point 1.
        const Pt p = Point(2 * k + 1), q = Point(2 * k + 2), r = Point((2 * k + 3) % (2 * m_n));
        // Four times the signed area of the triangle p, q, r. Three distinct points of a true
        // ellipse are never in line, so it is not zero, but it shrinks with the ratio and the
        // centre then loses digits.
        const double d = 2.0 * (p.x * (q.y - r.y) + q.x * (r.y - p.y) + r.x * (p.y - q.y));
        const double p2 = p.x * p.x + p.y * p.y, q2 = q.x * q.x + q.y * q.y, r2 = r.x * r.x + r.y * r.y;
        // The usual circumcentre formula: the point at equal distance from p, q and r, written
        // with their squared distances from the origin.
        centre = {(p2 * (q.y - r.y) + q2 * (r.y - p.y) + r2 * (p.y - q.y)) / d,
                  (p2 * (r.x - q.x) + q2 * (p.x - r.x) + r2 * (q.x - p.x)) / d};
        radius = std::hypot(p.x - centre.x, p.y - centre.y);
    }

    // The chain arc that holds the direction (polar angle from the major axis).
    int ArcAt(double polar) const
    {
        // Both angles are measured from vertex k, so the arc that runs across the major axis
        // direction needs no special case. The range is half open: a direction exactly on vertex k
        // belongs to arc k, which starts there, and not to the arc that ends there.
        for (int k = 0; k < m_n; ++k) {
            if (Ccw(VertexPolar(k), polar) < Ccw(VertexPolar(k), VertexPolar((k + 1) % m_n))) return k;
        }
        // The arcs together cover the turn, so this is reached only if rounding leaves a direction
        // between two of them; the index stays valid for Circle.
        return m_n - 1;
    }

    // Where the ray from the centre in that direction meets its chain arc.
    Pt Cut(double polar) const
    {
        Pt o;
        double r = 0.0;
        Circle(ArcAt(polar), o, r);
        const double dir = m_rot + polar;
        const Pt d = {std::cos(dir), std::sin(dir)};
        // With the ellipse centre as origin, w is the circle's centre and the ray is t x d.
        // Setting the distance from t x d to w equal to r gives a quadratic in t whose roots are
        // half - disc and half + disc.
        const Pt w = {o.x - m_s.cx, o.y - m_s.cy};
        const double half = d.x * w.x + d.y * w.y;
        // Rounding can push the value under the root just below zero when the ray barely touches
        // the circle; the clamp keeps the root from becoming NaN.
        const double disc = std::sqrt(std::max(0.0, half * half - (w.x * w.x + w.y * w.y - r * r)));
        const double c = std::cos(polar), s = std::sin(polar);
        // Distance from the centre to the ellipse in this direction, used only to choose a root.
        // For radii 10 and 5 it is 10 along the major axis and 5 across it.
        const double onEllipse = m_s.a * m_b / std::hypot(m_b * c, m_s.a * s);
        const double t1 = half - disc, t2 = half + disc;
        // The ray's line meets the circle twice and the larger or positive root is not taken on
        // trust. For radii 10 and 5 with 16 arcs, the circle at the major axis end has radius
        // about 2.57 and centre about 7.43 out, so both roots are positive, about 4.86 and 10, and
        // only the second is on the chain.
        const double t = std::fabs(t1 - onEllipse) < std::fabs(t2 - onEllipse) ? t1 : t2;
        return {m_s.cx + t * d.x, m_s.cy + t * d.y};
    }

    // Bulge of the chain from p to q (q after p, both on the arc holding the middle direction).
    double Bulge(const Pt& p, double polarP, double polarQ, const Pt& q) const
    {
        // The arc is looked up by the middle direction because p and q may be vertices, and a
        // vertex belongs to two arcs. The middle of a piece is inside one arc only, provided no
        // vertex lies between p and q.
        const double mid = polarP + Ccw(polarP, polarQ) / 2.0;
        Pt o;
        double r = 0.0;
        // The middle can pass 2 pi when the piece runs across the major axis, so it is folded back
        // before the lookup.
        Circle(ArcAt(Ccw(0.0, mid)), o, r);
        const double swept = Ccw(std::atan2(p.y - o.y, p.x - o.x), std::atan2(q.y - o.y, q.x - o.x));
        // A polyline bulge is the tangent of a quarter of the arc's included angle, positive for
        // counter-clockwise. A half circle would give tan(45 degrees) = 1.
        return std::tan(swept / 4.0);
    }

    // Start and end in the XY plane, counter-clockwise from the major axis.
    void Angles(double& start, double& sweep) const
    {
        // Angles about a -Z normal run the other way in XY, so each is mirrored and the two ends
        // change places. A clockwise 30 to 90 becomes 270 to 330, and 200 to 20 becomes 340 to
        // 160, whose sweep of -180 is raised to 180.
        start = m_s.clockwise ? kTwoPi - m_s.end : m_s.start;
        const double end = m_s.clockwise ? kTwoPi - m_s.start : m_s.end;
        sweep = end - start;
        while (sweep < -0.0001) sweep += kTwoPi;
        // Only the start is folded into one turn. The sweep stays as it is, because folding would
        // turn a whole turn of 2 pi into 0 and Full could not tell it from an empty arc.
        start = Ccw(0.0, start);
    }

    bool Full() const
    {
        double start = 0.0, sweep = 0.0;
        Angles(start, sweep);
        // The margin decides between a closed and an open polyline. A gap of 0.00005 counts as
        // full; gaps of 0.0002 and 0.001, which other tests use, do not.
        return std::fabs(sweep - kTwoPi) <= 0.0001;
    }

    // The polyline: vertices and bulges; the last vertex of an arc with bulge 0 (tail false) or
    // with the bulge of the chain piece that follows it (tail true).
    std::vector<V> Expected(bool tail) const
    {
        std::vector<V> out;
        // A whole ellipse is given by its vertices alone: it starts at vertex 0 wherever its start
        // angle lies, and tail makes no difference because the last bulge belongs to the closing
        // piece.
        if (Full()) {
            for (int k = 0; k < m_n; ++k) {
                const Pt p = Vertex(k), q = Vertex(k + 1);
                out.push_back({p.x, p.y, Bulge(p, VertexPolar(k), VertexPolar((k + 1) % m_n), q)});
            }
            return out;
        }
        double start = 0.0, sweep = 0.0;
        Angles(start, sweep);
        const double end = Ccw(0.0, start + sweep);
        struct Stop {
            Pt p;
            double polar;
        };
        std::vector<std::pair<double, int>> inner;
        for (int k = 0; k < m_n; ++k) {
            const double along = Ccw(start, VertexPolar(k));
            // The margins leave out a vertex that a cut already sits on; otherwise the polyline
            // would hold the same point twice with a piece of no length between.
            if (along > 1e-9 && along < sweep - 1e-9) inner.push_back({along, k});
        }
        // Sorting by distance from the start, not by index, gives the drawing order when the arc
        // crosses the major axis. From 300 to 60 degrees the high-numbered vertices come first and
        // vertex 0 after them.
        std::sort(inner.begin(), inner.end());
        // The ends are cuts on the chain arcs, which differ slightly from the true ellipse points
        // in the same directions.
        std::vector<Stop> stops{{Cut(start), start}};
        for (const auto& [along, k] : inner) stops.push_back({Vertex(k), VertexPolar(k)});
        stops.push_back({Cut(end), end});
        // Every vertex between the cuts is a stop, so each piece lies on one circle, as Bulge
        // requires. A quarter from 0 to 90 degrees with 16 arcs passes the vertices at 11.25,
        // 33.75, 56.25 and 78.75: six stops, five pieces.
        for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
            const Stop& p = stops[i];
            const Stop& q = stops[i + 1];
            out.push_back({p.p.x, p.p.y, Bulge(p.p, p.polar, q.polar, q.p)});
        }
        const Stop& e = stops.back();
        double tailBulge = 0.0;
        if (tail) {
            // The next vertex beyond e (whole arcs away when e is a vertex itself), or s when
            // the start cut lies in between.
            int next = -1;
            double best = kTwoPi;
            for (int k = 0; k < m_n; ++k) {
                const double along = Ccw(e.polar, VertexPolar(k));
                // The lower bound skips the vertex that e sits on, so the piece then runs a whole
                // arc on to the following one.
                if (along > 1e-9 && along < best) {
                    best = along;
                    next = k;
                }
            }
            const double toStart = Ccw(e.polar, start);
            // This happens when both cuts share a chain arc and the end comes just before the
            // start, as in the shape that stops 0.001 radians short of a turn.
            if (toStart > 1e-9 && toStart < best - 1e-9) {
                tailBulge = Bulge(e.p, e.polar, start, stops.front().p);
                // Clearing next keeps the line below from replacing this bulge with the longer
                // piece that reaches to the vertex.
                next = -1;
            }
            if (next >= 0) tailBulge = Bulge(e.p, e.polar, VertexPolar(next), Vertex(next));
        }
        out.push_back({e.p.x, e.p.y, tailBulge});
        return out;
    }

private:
    // Held by value, so a Reference may be built from a temporary Shape, as several tests do.
    Shape m_s;
    int m_n;
    // The values from here on are derived once in the constructor: the minor radius, the rotation
    // in radians, and the unit vectors along the major and minor axes.
    double m_b = 0.0;
    double m_rot = 0.0;
    Pt m_u{}, m_v{};
};

// Polar angle of chain vertex k of a plain ellipse (major axis along +X).
double VertexAngle(double ratio, int n, int k)
{
    // The radius cancels in atan2, so the ratio is enough. With ratio 0.5 and 16 arcs, vertex 1
    // has the eccentric angle 33.75 degrees and the polar angle of about 18.5.
    const double t = (2 * k + 1) * kPi / n;
    return Ccw(0.0, std::atan2(ratio * std::sin(t), std::cos(t)));
}

std::string HandleOf(AcDbObjectId id)
{
    // Room for the 16 hexadecimal digits of a 64-bit handle and the terminator. The tests type
    // this text as the answer that picks an entity.
    char buffer[17] = {};
    id.handle().getIntoAsciiBuffer(buffer, sizeof buffer);
    return buffer;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class EllipseTest : public kvtest::DrawingTest {
protected:
    void TearDown() override
    {
        // Checked after each test of this fixture and of those derived from it, so a lock left
        // held on an early return or a failure path shows up in the test that caused it.
        EXPECT_EQ(cadhost::lockDepth(), 0);
        kvtest::DrawingTest::TearDown();
    }

    AcDbObjectId AddEllipse(const Shape& s)
    {
        const AcGeVector3d major(s.a * std::cos(Deg(s.rotDeg)), s.a * std::sin(Deg(s.rotDeg)), 0.0);
        const AcGeVector3d normal(0.0, 0.0, s.clockwise ? -1.0 : 1.0);
        return Add(new AcDbEllipse(AcGePoint3d(s.cx, s.cy, s.cz), normal, major, s.ratio, s.start, s.end));
    }

    AcDbObjectId AddEllipse(double start = 0.0, double end = kTwoPi)
    {
        // Major radius 10 and minor radius 5 about the origin, with the major axis along +X.
        // VertexAngle(0.5, 16, k) gives this ellipse's vertex directions for 16 arcs.
        return AddEllipse(Shape{"plain", 0.0, 0.0, 0.0, 10.0, 0.0, 0.5, start, end});
    }

    std::string RunCommand(std::deque<std::string> answers)
    {
        cadhost::setAnswers(std::move(answers));
        CmdConvertEllipse();
        // Answers that were not used are dropped here, so they cannot feed a later command. A test
        // that wants to count them has to run the command itself.
        cadhost::setAnswers({});
        return cadhost::takePrinted();
    }

    std::string RunBatch(const std::vector<AcDbObjectId>& ids, const char* erase, const char* layer, int arcs,
                         const char* mode)
    {
        ConvertEllipsesToPolylines(ids, erase, layer, arcs, mode);
        return cadhost::takePrinted();
    }

    bool IsErased(AcDbObjectId id) { return id.isErased(); }

    // The live entities of model space that were not in it before.
    std::vector<AcDbObjectId> NewSince(const std::vector<AcDbObjectId>& before)
    {
        std::vector<AcDbObjectId> live;
        // Keeps the order of ModelSpaceIds, which lets a test with several results match them to
        // their sources by position.
        for (const AcDbObjectId& id : ModelSpaceIds())
            if (!id.isErased() && std::find(before.begin(), before.end(), id) == before.end()) live.push_back(id);
        return live;
    }

    // The single polyline a conversion made; fails the test otherwise.
    std::vector<V> OnlyNewPolyline(const std::vector<AcDbObjectId>& before, bool* closed = nullptr)
    {
        const std::vector<AcDbObjectId> made = NewSince(before);
        EXPECT_EQ(made.size(), 1u);
        // The count is checked twice because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one. The plain return also guards made[0].
        if (made.size() != 1) return {};
        AcDbPolyline* pl = nullptr;
        EXPECT_EQ(acdbOpenObject(pl, made[0], AcDb::kForRead), Acad::eOk);
        if (pl == nullptr) return {};
        // Compared exactly: the polyline must lie at elevation 0 with normal +Z whatever the
        // height or normal of its source.
        EXPECT_EQ(pl->elevation(), 0.0);
        EXPECT_EQ(pl->normal(), AcGeVector3d(0.0, 0.0, 1.0));
        // Closed before Read is given the same id, so that the entity is not still held open here.
        pl->close();
        return Read(made[0], closed);
    }
};

// ---- the construction ------------------------------------------------------------------------

TEST(EllipsePoints, EqualEccentricStepsFromTheMajorAxisAtTheCentresHeight)
{
    const AcGePoint3d centre(100.0, -50.0, 7.0);
    const double rot = Deg(30.0);
    const AcGeVector3d major(12.0 * std::cos(rot), 12.0 * std::sin(rot), 0.0);
    for (int m : {8, 32, 90}) {
        const std::vector<AcGePoint3d> pts = EllipsePointsByTwoCircles(centre, major, 0.25, m);
        ASSERT_EQ(pts.size(), static_cast<std::size_t>(m));
        for (int i = 0; i < m; ++i) {
            // Here m counts the points of the whole turn, so the step is 2 pi / m, where
            // Reference::Point uses pi / n for n arcs.
            const double t = kTwoPi * i / m;
            // The minor radius is the ratio times the major one: 0.25 x 12 = 3.
            const double du = 12.0 * std::cos(t), dv = 3.0 * std::sin(t);
            EXPECT_NEAR(pts[i].x, centre.x + du * std::cos(rot) - dv * std::sin(rot), kTol) << m << " " << i;
            EXPECT_NEAR(pts[i].y, centre.y + du * std::sin(rot) + dv * std::cos(rot), kTol) << m << " " << i;
            EXPECT_EQ(pts[i].z, 7.0);
        }
    }
    // A count of zero must give an empty list and not a division by it.
    EXPECT_TRUE(EllipsePointsByTwoCircles(centre, major, 0.25, 0).empty());
}

// ---- both entries against the reference ------------------------------------------------------

struct ShapeCase {
    Shape shape;
    int arcs;  // as given to the command or the batch
    int used;  // arcs of a whole turn actually built
};

std::vector<ShapeCase> ShapeCases()
{
    // Directions of about 18.5 and 143.2 degrees. An arc between them starts and ends on vertices,
    // so the expected polyline is just vertices 1 to 5, with no extra short piece at either end.
    const double v1 = VertexAngle(0.5, 16, 1);
    const double v5 = VertexAngle(0.5, 16, 5);
    return {
        {{"full", 0, 0, 0, 10, 0, 0.5, 0.0, kTwoPi}, 16, 16},
        {{"full24", 0, 0, 0, 10, 0, 0.5, 0.0, kTwoPi}, 24, 24},
        {{"quarter", 0, 0, 0, 10, 0, 0.5, 0.0, Deg(90)}, 16, 16},
        {{"crossing0", 0, 0, 0, 10, 0, 0.5, Deg(300), Deg(60)}, 16, 16},
        {{"minusZ", 0, 0, 0, 10, 0, 0.5, Deg(30), Deg(90), true}, 16, 16},
        {{"minusZcrossing", 5, 5, 0, 8, 0, 0.7, Deg(200), Deg(20), true}, 16, 16},
        // Both cuts on one chain arc, e just before s: all the way round.
        {{"nearFull", 0, 0, 0, 10, 0, 0.5, Deg(20), Deg(20) + kTwoPi - 0.001}, 16, 16},
        // Both cuts on one chain arc, e after s.
        {{"withinOneArc", 0, 0, 0, 10, 0, 0.5, Deg(20), Deg(25)}, 16, 16},
        {{"countsAsFull", 0, 0, 0, 10, 0, 0.5, Deg(40), Deg(40) + kTwoPi - 0.00005}, 16, 16},
        {{"cutsAtVertices", 0, 0, 0, 10, 0, 0.5, v1, v5}, 16, 16},
        {{"rotatedOffset", 100, -50, 0, 10, 30, 0.4, Deg(300), Deg(60)}, 16, 16},
        {{"elevated", 3, 4, 25, 6, 0, 0.5, 0.0, Deg(90)}, 16, 16},
        {{"circle", 0, 0, 0, 5, 45, 1.0, Deg(10), Deg(200)}, 20, 20},
    };
}

// gtest finds this overload by argument lookup and uses it in failure messages; without it the
// parameter would be shown as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.shape.name << ", " << c.arcs << " arcs"; }

class ShapeTest : public EllipseTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeTest, CommandGivesTheReferencePolyline)
{
    const ShapeCase& c = GetParam();
    const Reference ref(c.shape, c.used);
    const AcDbObjectId id = AddEllipse(c.shape);
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    // The answers in order: number of arcs, whether to erase, the pick, and Enter to end the
    // picking.
    const std::string printed = RunCommand({std::to_string(c.arcs), "N", HandleOf(id), ""});
    EXPECT_TRUE(Contains(printed, "\nConvert Successed!")) << printed;
    bool closed = false;
    // The two entries differ only in the bulge of an open polyline's last vertex. The command
    // stores 0, hence false here; the batch keeps the bulge of the following chain piece.
    kvtest::ExpectVertices(OnlyNewPolyline(before, &closed), ref.Expected(false), kTol);
    EXPECT_EQ(closed, ref.Full());
    EXPECT_FALSE(IsErased(id));
}

TEST_P(ShapeTest, BatchGivesTheReferencePolyline)
{
    const ShapeCase& c = GetParam();
    const Reference ref(c.shape, c.used);
    const AcDbObjectId id = AddEllipse(c.shape);
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    const std::string printed = RunBatch({id}, "N", nullptr, c.arcs, "P");
    EXPECT_EQ(printed, "\n 1 ellipse Convert Successed!");
    bool closed = false;
    kvtest::ExpectVertices(OnlyNewPolyline(before, &closed), ref.Expected(true), kTol);
    EXPECT_EQ(closed, ref.Full());
}

INSTANTIATE_TEST_SUITE_P(Ellipses, ShapeTest, ::testing::ValuesIn(ShapeCases()),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.shape.name; });

TEST_F(EllipseTest, FullEllipseStartsAQuarterArcPastTheMajorAxisWithPositiveBulges)
{
    const AcDbObjectId id = AddEllipse();
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    RunCommand({"16", "N", HandleOf(id), ""});
    bool closed = false;
    const std::vector<V> verts = OnlyNewPolyline(before, &closed);
    ASSERT_EQ(verts.size(), 16u);
    EXPECT_TRUE(closed);
    // Written out without Reference, so that a mistake in the reference's starting vertex cannot
    // hide one in the conversion. 180 / 16 = 11.25 degrees, which is about (9.81, 0.98).
    EXPECT_NEAR(verts[0].x, 10.0 * std::cos(Deg(11.25)), kTol);
    EXPECT_NEAR(verts[0].y, 5.0 * std::sin(Deg(11.25)), kTol);
    for (const V& v : verts) EXPECT_GT(v.bulge, 0.0);
}

TEST_F(EllipseTest, ElevatedEllipseLiesAtElevationZero)
{
    const AcDbObjectId id = AddEllipse(Shape{"up", 1, 2, -40, 6, 0, 0.5, 0.0, kTwoPi});
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    RunBatch({id}, "N", "", 16, "P");
    const std::vector<AcDbObjectId> made = NewSince(before);
    ASSERT_EQ(made.size(), 1u);
    AcDbPolyline* pl = nullptr;
    ASSERT_EQ(acdbOpenObject(pl, made[0], AcDb::kForRead), Acad::eOk);
    AcGePoint3d p;
    pl->getPointAt(0, p);
    EXPECT_EQ(pl->elevation(), 0.0);
    EXPECT_EQ(p.z, 0.0);
    pl->close();
}

// An ellipse tilted out of the XY plane is converted as if it lay flat: its major axis and ratio
// as seen in its own plane, drawn in XY (a known limit).
TEST_F(EllipseTest, TiltedEllipseIsTakenAsFlat)
{
    // The normal is tilted by 30 degrees about X, so the major axis along X is still perpendicular
    // to it. Seen from above the minor radius would be 5 x cos 30, about 4.33, but the expected
    // polyline keeps 5.
    const AcGeVector3d normal(0.0, -std::sin(Deg(30)), std::cos(Deg(30)));
    const AcDbObjectId id = Add(new AcDbEllipse(AcGePoint3d(0, 0, 0), normal, AcGeVector3d(10, 0, 0), 0.5));
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    RunBatch({id}, "N", "", 16, "P");
    bool closed = false;
    const Reference flat(Shape{"flat", 0, 0, 0, 10, 0, 0.5, 0.0, kTwoPi}, 16);
    kvtest::ExpectVertices(OnlyNewPolyline(before, &closed), flat.Expected(true), kTol);
    EXPECT_TRUE(closed);
}

// ---- cuts at and near chain vertices ---------------------------------------------------------

// No piece shorter than the snap, no bulge of more than one chain arc.
void ExpectCleanPieces(const std::vector<V>& verts)
{
    // The last vertex is left out because its bulge describes no piece of an open polyline, and
    // may be 0.
    for (std::size_t i = 0; i + 1 < verts.size(); ++i) {
        EXPECT_GT(std::hypot(verts[i + 1].x - verts[i].x, verts[i + 1].y - verts[i].y), 1e-6) << i;
        EXPECT_GT(verts[i].bulge, 0.0) << i;
        // The sharpest of the 16 arcs, around the end of the major axis, has a height of about
        // 0.192 over a half chord of 0.975, so its bulge is about 0.197. A piece that ran on past
        // a vertex there would exceed the limit.
        EXPECT_LT(verts[i].bulge, 0.2) << i;
    }
}

struct NearVertexCase {
    const char* name;
    double startShift;  // drawing units along the ellipse, + counter-clockwise
    double endShift;
};

void PrintTo(const NearVertexCase& c, std::ostream* os) { *os << c.name; }

class NearVertexTest : public EllipseTest, public ::testing::WithParamInterface<NearVertexCase> {};

// A cut within 1e-9 of a vertex is that vertex, whichever side it falls on.
TEST_P(NearVertexTest, CutIsTheVertex)
{
    const NearVertexCase& c = GetParam();
    // Near vertex 1 and vertex 5 the ellipse is about 5 units from the centre: shift / 5 radians.
    const double start = VertexAngle(0.5, 16, 1) + c.startShift / 5.0;
    const double end = VertexAngle(0.5, 16, 5) + c.endShift / 5.0;
    // The reference takes the unshifted angles, so every shifted case must give the same five
    // vertices. Sliding to either side may neither add a tiny piece nor lose a vertex.
    const Reference exact(Shape{"exact", 0, 0, 0, 10, 0, 0.5, VertexAngle(0.5, 16, 1), VertexAngle(0.5, 16, 5)}, 16);
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "command");
        // Each round draws its own ellipse and lists model space again afterwards, so the polyline
        // of the first round is not counted in the second.
        const AcDbObjectId id = AddEllipse(start, end);
        const std::vector<AcDbObjectId> before = ModelSpaceIds();
        if (batch) {
            RunBatch({id}, "N", "", 16, "P");
        } else {
            RunCommand({"16", "N", HandleOf(id), ""});
        }
        const std::vector<V> verts = OnlyNewPolyline(before);
        kvtest::ExpectVertices(verts, exact.Expected(batch), kTol);
        ExpectCleanPieces(verts);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, NearVertexTest,
                         ::testing::Values(NearVertexCase{"startBefore", -4e-10, 0.0},
                                           NearVertexCase{"startAfter", 4e-10, 0.0},
                                           NearVertexCase{"endBefore", 0.0, -4e-10},
                                           NearVertexCase{"endAfter", 0.0, 4e-10},
                                           NearVertexCase{"bothOff", 4e-10, -4e-10}),
                         [](const ::testing::TestParamInfo<NearVertexCase>& info) { return info.param.name; });

// Both cuts near the same vertex: almost a whole turn from it back to it.
TEST_F(EllipseTest, AlmostAWholeTurnFromAVertexBackToIt)
{
    const double at = VertexAngle(0.5, 16, 3);
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "command");
        // The gap of 0.0002 is twice the margin within which a sweep counts as a whole turn, so
        // the result must stay open.
        const AcDbObjectId id = AddEllipse(at, at + kTwoPi - 0.0002);
        const std::vector<AcDbObjectId> before = ModelSpaceIds();
        if (batch) {
            RunBatch({id}, "N", "", 16, "P");
        } else {
            RunCommand({"16", "N", HandleOf(id), ""});
        }
        // Starts as true so that the check below passes only if reading the polyline really set it
        // to false.
        bool closed = true;
        const std::vector<V> verts = OnlyNewPolyline(before, &closed);
        EXPECT_FALSE(closed);
        // s on vertex 3, the fifteen vertices after it, e just short of vertex 3.
        EXPECT_EQ(verts.size(), 17u);
        const Reference ref(Shape{"turn", 0, 0, 0, 10, 0, 0.5, at, at + kTwoPi - 0.0002}, 16);
        kvtest::ExpectVertices(verts, ref.Expected(batch), kTol);
        ExpectCleanPieces(verts);
    }
}

// ---- the batch -------------------------------------------------------------------------------

struct ArcCountCase {
    // The batch raises counts below 8 to 8, while the command raises 10 to 16, as the dialogue
    // cases show. Both ends of the accepted range, 8 and 10000, are in the list.
    int given;
    int used;
};

void PrintTo(const ArcCountCase& c, std::ostream* os) { *os << c.given << " arcs"; }

class BatchArcCountTest : public EllipseTest, public ::testing::WithParamInterface<ArcCountCase> {};

TEST_P(BatchArcCountTest, BelowEightIsEight)
{
    const AcDbObjectId id = AddEllipse();
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    EXPECT_EQ(RunBatch({id}, "N", "", GetParam().given, "P"), "\n 1 ellipse Convert Successed!");
    // A full ellipse has one vertex per arc, so the vertex count is the number of arcs used.
    EXPECT_EQ(OnlyNewPolyline(before).size(), static_cast<std::size_t>(GetParam().used));
}

INSTANTIATE_TEST_SUITE_P(Counts, BatchArcCountTest,
                         ::testing::Values(ArcCountCase{5, 8}, ArcCountCase{-3, 8}, ArcCountCase{0, 8},
                                           ArcCountCase{8, 8}, ArcCountCase{9, 9}, ArcCountCase{10000, 10000}));

TEST_F(EllipseTest, BatchRefusesMoreThanTenThousandArcs)
{
    const AcDbObjectId id = AddEllipse();
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    // One past the limit, and the largest int, for which even adding one or doubling would
    // overflow. Erasing is requested on purpose: a refused call must leave the source in place.
    for (int arcs : {10001, 2147483647}) {
        EXPECT_EQ(RunBatch({id}, "Y", "", arcs, "P"),
                  "\nParam(arcnums) error! [_command ads_name arcnums precision LayerName EraseFlag]");
        EXPECT_TRUE(NewSince(before).empty());
        EXPECT_FALSE(IsErased(id));
    }
}

TEST_F(EllipseTest, BatchExplodesIntoArcsOnTheGivenLayerAndCountsEllipses)
{
    AddLayer("EDGE");
    const AcDbObjectId a = AddEllipse();
    const AcDbObjectId b = AddEllipse(Shape{"arc", 30, 0, 0, 10, 0, 0.5, 0.0, Deg(90)});
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    // The erase flag and the mode are given in lower case here and must work as in upper case. The
    // count printed is of ellipses, not of the arcs made.
    EXPECT_EQ(RunBatch({a, b}, "y", "EDGE", 16, "x"), "\n 2 ellipse Convert Successed!");
    const std::vector<AcDbObjectId> made = NewSince(before);
    // The full ellipse gives 16 arcs. The quarter gives 5, since its two cuts and the four
    // vertices between them bound five pieces.
    EXPECT_EQ(made.size(), 16u + 5u);
    for (const AcDbObjectId& id : made) {
        AcDbArc* arc = nullptr;
        ASSERT_EQ(acdbOpenObject(arc, id, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(arc->layerName(), "EDGE");
        // Colour 256 is ByLayer: with a layer given, the results take that layer's colour instead
        // of the source's.
        EXPECT_EQ(arc->colorIndex(), 256);
        arc->close();
    }
    EXPECT_TRUE(IsErased(a));
    EXPECT_TRUE(IsErased(b));
}

TEST_F(EllipseTest, BatchWithoutALayerKeepsEachEllipsesLayerAndColour)
{
    AddLayer("CURVES");
    AddLayer("EDGE");
    auto* e = new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(10, 0, 0), 0.5);
    e->setLayer("CURVES");
    e->setColorIndex(3);
    const AcDbObjectId id = Add(e);
    // An empty name and a null pointer both mean that no layer is given. The source is not erased,
    // so one ellipse serves all three rounds.
    for (const char* layer : {"", static_cast<const char*>(nullptr), "EDGE"}) {
        const std::vector<AcDbObjectId> before = ModelSpaceIds();
        RunBatch({id}, "N", layer, 16, "p");
        const std::vector<AcDbObjectId> made = NewSince(before);
        ASSERT_EQ(made.size(), 1u);
        AcDbPolyline* pl = nullptr;
        ASSERT_EQ(acdbOpenObject(pl, made[0], AcDb::kForRead), Acad::eOk);
        const bool given = layer != nullptr && layer[0] != '\0';
        EXPECT_EQ(pl->layerName(), given ? "EDGE" : "CURVES");
        EXPECT_EQ(pl->colorIndex(), given ? 256 : 3);
        pl->close();
    }
    EXPECT_FALSE(IsErased(id));
}

struct EraseFlagCase {
    const char* flag;
    bool erases;
};

// Streaming a null char pointer is undefined behaviour, and one of the cases has a null flag.
void PrintTo(const EraseFlagCase& c, std::ostream* os) { *os << (c.flag != nullptr ? c.flag : "null"); }

class BatchEraseTest : public EllipseTest, public ::testing::WithParamInterface<EraseFlagCase> {};

TEST_P(BatchEraseTest, YesOrYInAnyCaseErases)
{
    const AcDbObjectId id = AddEllipse();
    RunBatch({id}, GetParam().flag, "", 16, "P");
    EXPECT_EQ(IsErased(id), GetParam().erases) << (GetParam().flag ? GetParam().flag : "null");
}

// Only the whole words count: YE and YESS on either side of YES do not erase, and neither does a
// null flag.
INSTANTIATE_TEST_SUITE_P(Flags, BatchEraseTest,
                         ::testing::Values(EraseFlagCase{"Y", true}, EraseFlagCase{"yes", true},
                                           EraseFlagCase{"yEs", true}, EraseFlagCase{"N", false},
                                           EraseFlagCase{"", false}, EraseFlagCase{"YE", false},
                                           EraseFlagCase{"YESS", false}, EraseFlagCase{nullptr, false}));

// Only sources whose polylines went into the drawing are erased.
TEST_F(EllipseTest, BatchErasesOnlyWhatItConverted)
{
    const AcDbObjectId ellipse = AddEllipse();
    const AcDbObjectId line = Add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0)));
    // So short that both cuts meet: nothing to convert.
    const AcDbObjectId speck = AddEllipse(0.5, 0.5 + 1e-11);
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    // The ellipse is listed twice and gives two polylines and a count of 2, so its erasure may not
    // get in the way of the second conversion. The line and the speck are passed over without
    // stopping the batch.
    EXPECT_EQ(RunBatch({ellipse, line, speck, ellipse}, "Y", "", 16, "P"), "\n 2 ellipse Convert Successed!");
    EXPECT_EQ(NewSince(before).size(), 2u);
    EXPECT_TRUE(IsErased(ellipse));
    EXPECT_FALSE(IsErased(line));
    EXPECT_FALSE(IsErased(speck));
}

// Geometry no drawing should hold: nothing is made from it, it stays, and nothing is left open.
TEST_F(EllipseTest, EllipsesWithoutFiniteGeometryAreLeftAlone)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    std::vector<AcDbObjectId> ids;
    // One bad coordinate at a time. The z value matters too, although the polylines are drawn at
    // elevation 0.
    for (const AcGePoint3d& centre : {AcGePoint3d(nan, 0, 0), AcGePoint3d(0, inf, 0), AcGePoint3d(0, 0, nan)}) {
        auto* e = new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(10, 0, 0), 0.5, 0.0, 1.0);
        // Set after construction, so that the constructor itself gets only finite values.
        e->setCenter(centre);
        ids.push_back(Add(e));
    }
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    EXPECT_EQ(RunBatch(ids, "Y", "", 16, "P"), "\n 0 ellipse Convert Successed!");
    const std::string printed = RunCommand({"16", "Y", HandleOf(ids[0]), HandleOf(ids[1]), HandleOf(ids[2]), ""});
    EXPECT_FALSE(Contains(printed, "Convert Successed!")) << printed;
    EXPECT_TRUE(NewSince(before).empty());
    for (const AcDbObjectId& id : ids) EXPECT_FALSE(IsErased(id));
}

// Almost a line: the whole ellipse still closes on its 16 vertices, and its arc ends on the cuts.
TEST_F(EllipseTest, VeryFlatEllipse)
{
    // The minor radius is 1e-8, which makes the three points of each circle almost collinear.
    // Rounding then dominates the reference's own circles, so this test compares counts and
    // finiteness, not coordinates.
    const Shape whole{"flat", 0, 0, 0, 10, 0, 1e-9, 0.0, kTwoPi};
    const Shape part{"flatArc", 0, 0, 0, 10, 0, 1e-9, Deg(10), Deg(170)};
    const AcDbObjectId wholeId = AddEllipse(whole);
    const AcDbObjectId partId = AddEllipse(part);
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    RunBatch({wholeId}, "N", "", 16, "P");
    bool closed = false;
    EXPECT_EQ(OnlyNewPolyline(before, &closed).size(), 16u);
    EXPECT_TRUE(closed);
    // Listed again so that the polyline of the whole ellipse is not taken for a result of the
    // second call.
    const std::vector<AcDbObjectId> before2 = ModelSpaceIds();
    RunBatch({partId}, "N", "", 16, "P");
    const std::vector<V> verts = OnlyNewPolyline(before2, &closed);
    ASSERT_GE(verts.size(), 2u);
    EXPECT_FALSE(closed);
    for (const V& v : verts) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.bulge));
}

TEST_F(EllipseTest, BatchWithNothingPrintsZero)
{
    EXPECT_EQ(RunBatch({}, "Y", "", 16, "P"), "\n 0 ellipse Convert Successed!");
    EXPECT_EQ(cadhost::redrawCount(), 1);
}

// When model space cannot take the polylines nothing is appended or erased.
TEST_F(EllipseTest, BatchStopsWhenModelSpaceIsBusy)
{
    const AcDbObjectId id = AddEllipse();
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    // Keeping model space open for reading makes the batch's open for writing fail. The block
    // table is closed again below, so model space is the only obstacle.
    ASSERT_EQ(table->getAt("*Model_Space", space, AcDb::kForRead), Acad::eOk);
    table->close();
    const std::string printed = RunBatch({id}, "Y", "", 16, "P");
    // Must stay after the batch call: closing it earlier would let the conversion succeed.
    space->close();
    EXPECT_EQ(printed, "\nCan't open blocketable\n, Convert Ellipse failed!");
    EXPECT_EQ(ModelSpaceIds(), before);
    EXPECT_FALSE(IsErased(id));
    // The refused write open is the strict host's one fault here.
    EXPECT_EQ(cadhost::strictFaults(), 1);
    // Clears the fault this test provokes on purpose, once it has been counted.
    cadhost::resetStrictFaults();
}

TEST_F(EllipseTest, BatchStopsWhenTheBlockTableIsBusy)
{
    const AcDbObjectId id = AddEllipse();
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    AcDbBlockTable* table = nullptr;
    // A table open for writing refuses further opens, so the batch fails one step earlier than
    // with model space busy, and the message differs accordingly.
    ASSERT_EQ(db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    const std::string printed = RunBatch({id}, "Y", "", 16, "P");
    table->close();
    EXPECT_EQ(printed, "\nCan't open the current block\n, Convert Ellipse failed!");
    EXPECT_EQ(ModelSpaceIds(), before);
    EXPECT_FALSE(IsErased(id));
    EXPECT_EQ(cadhost::strictFaults(), 1);
    cadhost::resetStrictFaults();
}

// ---- the command's dialogue ------------------------------------------------------------------

TEST_F(EllipseTest, DialogueAsPrinted)
{
    const AcDbObjectId id = AddEllipse();
    const std::string h = HandleOf(id);
    // The whole transcript is compared, echoed answers included, so any change to a prompt's
    // wording or spacing fails here. The empty second answer takes the default Yes, and after a
    // conversion the command asks for the next pick until Enter.
    EXPECT_EQ(RunCommand({"16", "", h, ""}),
              "\nPlease Input Explode arc nums(16<=nums)[16]: 16\n arc nums = 16 "
              "\nDo you Erase Original Ellipse?[Yes(Y)/No(N)](Yes)\n Erase = Yes "
              "\n[Please Select Ellipse:] " + h + "\n\nConvert Successed!"
              "\n[Please Select Ellipse:] \n");
    EXPECT_TRUE(IsErased(id));
    EXPECT_EQ(cadhost::redrawCount(), 1);
    EXPECT_EQ(cadhost::flushGraphicsCount(), 1);
}

struct DialogueCase {
    const char* name;
    std::vector<std::string> answers;  // "E" stands for the ellipse's handle, "C" the circle's
    int arcs;                          // vertices of the polyline made, 0 for none
    bool erased;
    std::vector<std::string> printed;  // parts of the transcript
    // Defaults to 0, meaning that the command must consume every answer. In the case where Enter
    // ends the picks, the handle typed after it has to remain.
    std::size_t answersLeft = 0;
};

// An empty string is Enter, and a queue that has run out acts as Esc. Esc at the first two
// questions takes their defaults, 16 and Yes, and at a pick it ends the command.
std::vector<DialogueCase> DialogueCases()
{
    return {
        {"tenIsSixteen", {"10", "", "E", ""}, 16, true, {" arc nums = 16 ", " Erase = Yes "}},
        {"twentyFour", {"24", "N", "E", ""}, 24, false, {" arc nums = 24 ", " Erase = No "}},
        {"enterKeepsSixteen", {"", "No", "E", ""}, 16, false, {" arc nums = 16 "}},
        {"keywordKeepsSixteen", {"Y", "y", "E", ""}, 16, true, {" arc nums = 16 ", " Erase = Yes "}},
        {"zeroAskedAgain", {"0", "20", "n", "E", ""}, 20, false,
         {"Value must be positive and nonzero.", " arc nums = 20 "}},
        {"badKeywordAskedAgain", {"16", "Maybe", "N", "E", ""}, 16, false, {"Invalid option keyword.", " Erase = No "}},
        {"circleRefused", {"16", "N", "C", "E", ""}, 16, false,
         {"C\nYou select object isn't a ellipse, Convert cancel\n[Please Select Ellipse:] "}},
        {"missAsksAgain", {"16", "N", "5000,5000", "E", ""}, 16, false, {"5000,5000\n\n[Please Select Ellipse:] "}},
        {"enterEndsThePicks", {"16", "", "", "E"}, 0, false, {" Erase = Yes "}, 1},
        {"escEndsThePicks", {"16", ""}, 0, false, {"[Please Select Ellipse:] *Cancel*"}},
        {"escEverywhere", {}, 0, false, {" arc nums = 16 ", " Erase = Yes "}},
    };
}

void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

class DialogueTest : public EllipseTest, public ::testing::WithParamInterface<DialogueCase> {};

TEST_P(DialogueTest, AnswersAsTyped)
{
    const DialogueCase& c = GetParam();
    const AcDbObjectId ellipse = AddEllipse();
    const AcDbObjectId circle = Add(new AcDbCircle(AcGePoint3d(40, 0, 0), AcGeVector3d(0, 0, 1), 3.0));
    std::deque<std::string> answers;
    // Handles are known only once the entities exist, so the table holds letters and they are
    // replaced here.
    for (const std::string& a : c.answers)
        answers.push_back(a == "E" ? HandleOf(ellipse) : a == "C" ? HandleOf(circle) : a);
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    // RunCommand is not used because it empties the queue, and the number of answers left has to
    // be read before that.
    cadhost::setAnswers(answers);
    CmdConvertEllipse();
    EXPECT_EQ(cadhost::answersLeft(), c.answersLeft);
    cadhost::setAnswers({});
    std::string printed = cadhost::takePrinted();
    for (std::string part : c.printed) {
        // The expected text begins with the echo of the pick, so a leading C followed by a line
        // break is replaced by the circle's real handle. The loop works on a copy of each part for
        // this reason.
        if (part.rfind("C\n", 0) == 0) part = HandleOf(circle) + part.substr(1);
        EXPECT_TRUE(Contains(printed, part)) << part << "\n---\n" << printed;
    }
    EXPECT_EQ(Contains(printed, "\nConvert Successed!"), c.arcs > 0) << printed;
    if (c.arcs > 0) {
        EXPECT_EQ(OnlyNewPolyline(before).size(), static_cast<std::size_t>(c.arcs));
    } else {
        EXPECT_TRUE(NewSince(before).empty());
    }
    EXPECT_EQ(IsErased(ellipse), c.erased);
    EXPECT_FALSE(IsErased(circle));
}

INSTANTIATE_TEST_SUITE_P(Answers, DialogueTest, ::testing::ValuesIn(DialogueCases()),
                         [](const ::testing::TestParamInfo<DialogueCase>& info) { return info.param.name; });

TEST_F(EllipseTest, CommandConvertsEveryPickWithItsOwnLayerAndColour)
{
    AddLayer("CURVES");
    auto* e = new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(10, 0, 0), 0.5);
    e->setLayer("CURVES");
    e->setColorIndex(5);
    const AcDbObjectId first = Add(e);
    const AcDbObjectId second = AddEllipse(Shape{"arc", 30, 0, 0, 10, 0, 0.5, 0.0, Deg(90)});
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    const std::string printed = RunCommand({"16", "Y", HandleOf(first), HandleOf(second), ""});
    const std::vector<AcDbObjectId> made = NewSince(before);
    ASSERT_EQ(made.size(), 2u);
    AcDbPolyline* pl = nullptr;
    // The polylines are appended in the order of the picks, so the first one belongs to the
    // ellipse with its own layer and colour.
    ASSERT_EQ(acdbOpenObject(pl, made[0], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(pl->layerName(), "CURVES");
    EXPECT_EQ(pl->colorIndex(), 5);
    // Starting from -1 shows that the widths were really read as 0.
    double width0 = -1.0, width1 = -1.0;
    pl->getWidthsAt(0, width0, width1);
    EXPECT_EQ(width0, 0.0);
    EXPECT_EQ(width1, 0.0);
    pl->close();
    EXPECT_TRUE(IsErased(first));
    EXPECT_TRUE(IsErased(second));
    // Each pick must report its own success, so the message is counted over the transcript rather
    // than just looked for.
    std::size_t count = 0;
    for (std::size_t at = printed.find("Convert Successed!"); at != std::string::npos;
         at = printed.find("Convert Successed!", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
}

TEST_F(EllipseTest, CommandLeavesAnArcTooShortToConvert)
{
    // A sweep of 1e-11 radians puts both cuts on the same point. Erasing is requested, but with no
    // polyline made the source must survive.
    const AcDbObjectId speck = AddEllipse(0.5, 0.5 + 1e-11);
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    const std::string printed = RunCommand({"16", "Y", HandleOf(speck), ""});
    EXPECT_FALSE(Contains(printed, "Convert Successed!")) << printed;
    EXPECT_TRUE(NewSince(before).empty());
    EXPECT_FALSE(IsErased(speck));
}

TEST_F(EllipseTest, CommandEndsWhenModelSpaceIsBusy)
{
    const AcDbObjectId id = AddEllipse();
    const std::vector<AcDbObjectId> before = ModelSpaceIds();
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(table->getAt("*Model_Space", space, AcDb::kForRead), Acad::eOk);
    table->close();
    // The same handle is given twice, so a command that went on after the failure would have a
    // second pick to consume. The queue is set directly because the answers left are counted after
    // the run.
    cadhost::setAnswers({"16", "Y", HandleOf(id), HandleOf(id), ""});
    CmdConvertEllipse();
    space->close();
    // The command ended at the failure: the second pick was never asked for.
    EXPECT_EQ(cadhost::answersLeft(), 2u);
    cadhost::setAnswers({});
    const std::string printed = cadhost::takePrinted();
    EXPECT_TRUE(Contains(printed, HandleOf(id) + "\n\nCan't open the object\n, Convert failed!")) << printed;
    EXPECT_FALSE(Contains(printed, "Convert Successed!"));
    EXPECT_EQ(ModelSpaceIds(), before);
    EXPECT_FALSE(IsErased(id));
    EXPECT_EQ(cadhost::strictFaults(), 1);
    cadhost::resetStrictFaults();
}

}  // namespace
