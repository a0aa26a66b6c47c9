// The curve a spline keeps between queries. Its answers are those the host gave when every query
// built the curve anew (the values below were taken from that implementation, to the bit); every
// change of the spline, copies and splines read from a drawing answer as a spline made afresh
// from the same data; a query still needs the spline open. Fit points are solved by a banded
// elimination that gives the control points of the full one.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "dxf/records.h"
#include "host/dxf.h"

namespace {

// The array is filled by append, so that the tables below can write their points as plain brace
// lists.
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

// An empty weight list makes the spline non-rational, so the flag and the list passed on always
// agree. The list of knots must hold one entry for each control point plus degree plus one. The
// status is checked with EXPECT because ASSERT cannot be used in a function that returns a value;
// after a refusal the caller still gets a spline object.
std::unique_ptr<AcDbSpline> nurbs(int degree, const AcGePoint3dArray& ctrl, const AcGeDoubleArray& knots,
                                  const AcGeDoubleArray& weights = {}, bool closed = false) {
    auto s = std::make_unique<AcDbSpline>();
    EXPECT_EQ(s->setNurbsData(degree, !weights.isEmpty(), closed, false, ctrl, knots, weights), Acad::eOk);
    return s;
}

// The zero tolerance and the two default vectors mean that no end tangents are given, so the fit
// points and the degree alone determine the curve.
std::unique_ptr<AcDbSpline> fitted(const AcGePoint3dArray& fit, int degree = 3) {
    auto s = std::make_unique<AcDbSpline>();
    EXPECT_EQ(s->setFitData(fit, degree, 0.0, AcGeVector3d(), AcGeVector3d()), Acad::eOk);
    return s;
}

// The maker is a plain function pointer, so the lambdas in the table can capture nothing and each
// builds its own data. Every call gives a new spline that has answered no query yet.
struct Shape {
    const char* name;
    std::unique_ptr<AcDbSpline> (*make)();
};

// The names are keys: the pinned answers and the changes further down find their shape by the same
// text, so a renamed shape must be renamed there too.
const Shape kShapes[] = {
    {"wave of eight spans",
     [] {
         AcGePoint3dArray ctrl;
         // Eleven control points at degree 3 need 11 + 3 + 1 = 15 knots. The seven inner knots 1
         // to 7 cut the range 0 to 8 into eight equal spans.
         for (int i = 0; i <= 10; ++i) ctrl.append(AcGePoint3d(i, i % 2 == 0 ? 1.0 : -1.0, 0.0));
         return nurbs(3, ctrl, values({0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8}));
     }},
    {"uneven spans and a double knot",
     [] {
         // The knot 0.5 stands twice, which leaves a span of no length between two real ones and
         // lowers the smoothness there by one order. The real spans are 0.5 and 2.5 long.
         return nurbs(3, points({{0, 0, 0}, {1, 2, 1}, {3, 3, 2}, {5, 1, 1}, {6, 4, 0}, {8, 0, 0}}),
                      values({0, 0, 0, 0, 0.5, 0.5, 3, 3, 3, 3}));
     }},
    {"knots far from zero",
     [] {
         // Doubles near 1000 lie about 1.1e-13 apart, so parameters within this span of 0.25 carry
         // far more rounding than they would near zero.
         return nurbs(2, points({{-4, 1, 0}, {-2, 5, 0}, {1, 1, 0}}),
                      values({1e3, 1e3, 1e3, 1e3 + 0.25, 1e3 + 0.25, 1e3 + 0.25}));
     }},
    {"rational half circle",
     [] {
         // The square root of one half is the cosine of 45 degrees, the weight that turns a
         // quadratic with a right-angled control corner into an exact quarter circle. Two such
         // quarters around (1, 2) with radius 5 give the pinned length of 5 pi, about 15.708, and
         // the area of 12.5 pi, about 39.27.
         const double w = std::sqrt(0.5);
         return nurbs(2, points({{6, 2, 0}, {6, 7, 0}, {1, 7, 0}, {-4, 7, 0}, {-4, 2, 0}}),
                      values({0, 0, 0, 1, 1, 2, 2, 2}), values({1, w, 1, w, 1}));
     }},
    {"closed",
     [] {
         // The curve closes because its first and last control points coincide and the end knots
         // are repeated four times. The closed flag is passed along with that data.
         return nurbs(3, points({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}}),
                      values({0, 0, 0, 0, 1, 2, 2, 2, 2}), {}, true);
     }},
    {"fit points only", [] { return fitted(points({{0, 0, 0}, {2, 3, 0}, {4, 1, 0}, {7, 4, 0}, {9, 0, 0}})); }},
    {"every fit point in one place", [] { return fitted(points({{2, 3, 0}, {2, 3, 0}, {2, 3, 0}})); }},
    {"degree twelve",
     [] {
         // Fifteen control points at degree 12 need 28 knots: thirteen at each end and the two
         // inner ones 0.4 and 1.1. That makes three uneven spans of a high degree.
         AcGePoint3dArray ctrl;
         for (int i = 0; i < 15; ++i) ctrl.append(AcGePoint3d(i, (i % 3) - 1.0, 0.2 * (i % 2)));
         AcGeDoubleArray knots;
         for (int i = 0; i < 13; ++i) knots.append(0.0);
         knots.append(0.4);
         knots.append(1.1);
         for (int i = 0; i < 13; ++i) knots.append(2.0);
         return nurbs(12, ctrl, knots);
     }},
};

std::unique_ptr<AcDbSpline> shape(const std::string& name) {
    for (const Shape& s : kShapes)
        if (name == s.name) return s.make();
    // An unknown name fails the test but still yields an empty spline, so callers can use the
    // result without testing for null.
    ADD_FAILURE() << "no shape " << name;
    return std::make_unique<AcDbSpline>();
}

// The failure messages print these as numbers counted from 0, so DistAtParam shows as query 0 and
// Area as query 7. A change of order changes what the messages mean.
enum class Ask { DistAtParam, ParamAtDist, PointAtDist, PointAtParam, DistAtPoint, ClosestPoint, Extents, Area };

// What a query answered: its status and up to six numbers (a distance, a parameter, a point, or
// the corners of the extents).
struct Answer {
    Acad::ErrorStatus es = Acad::eOk;
    std::array<double, 6> v{};
    // Every number is compared with plain equality and no tolerance. Slots that a query does not
    // fill keep their zero, so whole arrays can be compared whatever the query was.
    bool operator==(const Answer&) const = default;
};

void PrintTo(const Answer& a, std::ostream* os) {
    *os << "status " << static_cast<int>(a.es) << " {";
    // Seventeen significant digits are enough to tell any two doubles apart. With the default six,
    // two answers that differ in the last bit would print alike.
    os->precision(17);
    for (double d : a.v) *os << ' ' << d;
    *os << " }";
}

// The offset is 0 for a single point and 3 for the second corner of the extents. Three numbers are
// written from there, so it must not exceed 3.
void put(Answer& a, const AcGePoint3d& p, std::size_t at = 0) {
    for (unsigned i = 0; i < 3; ++i) a.v[at + i] = p[i];
}

// Queries by parameter or distance read their number from the x of the input, those by point use
// all of it, and extents and area ignore it. The result is stored whatever the status, so a
// refused query adds the initial zeros if the call leaves its output alone.
Answer ask(const AcDbSpline& s, Ask what, const AcGePoint3d& in) {
    Answer a;
    AcGePoint3d p;
    switch (what) {
    case Ask::DistAtParam: a.es = s.getDistAtParam(in.x, a.v[0]); break;
    case Ask::ParamAtDist: a.es = s.getParamAtDist(in.x, a.v[0]); break;
    case Ask::PointAtDist: a.es = s.getPointAtDist(in.x, p); put(a, p); break;
    case Ask::PointAtParam: a.es = s.getPointAtParam(in.x, p); put(a, p); break;
    case Ask::DistAtPoint: a.es = s.getDistAtPoint(in, a.v[0]); break;
    case Ask::ClosestPoint: a.es = s.getClosestPointTo(in, p); put(a, p); break;
    case Ask::Extents: {
        AcDbExtents ext;
        a.es = s.getGeomExtents(ext);
        put(a, ext.minPoint());
        put(a, ext.maxPoint(), 3);
        break;
    }
    case Ask::Area: a.es = s.getArea(a.v[0]); break;
    }
    return a;
}

// The shape must match a name in the shape table letter for letter, or the row is never asked.
// Numbers left out of the last list are zero, which matches the unused slots of an answer.
struct Pinned {
    const char* shape;
    Ask ask;
    AcGePoint3d in;
    Acad::ErrorStatus es;
    std::array<double, 6> out;
};

// Inputs: the end parameter, 0.3 of the way and the first inner knot; 0.61, 1 and 1.01 (+ 0.01)
// of the length; a quarter of it; 0.7 of the way; the point 0.45 of the way; one off the point
// 0.55 of the way.
const Pinned kPinned[] = {
    {"wave of eight spans", Ask::DistAtParam, {8, 0, 0}, Acad::eOk, {12.67649781742165}},
    {"wave of eight spans", Ask::DistAtParam, {2.3999999999999999, 0, 0}, Acad::eOk, {4.3529019675479912}},
    {"wave of eight spans", Ask::DistAtParam, {1, 0, 0}, Acad::eOk, {2.6330323239385964}},
    {"wave of eight spans", Ask::ParamAtDist, {7.7326636686272066, 0, 0}, Acad::eOk, {5.156807891484319}},
    {"wave of eight spans", Ask::ParamAtDist, {12.67649781742165, 0, 0}, Acad::eOk, {8}},
    {"wave of eight spans", Ask::ParamAtDist, {12.813262795595866, 0, 0}, Acad::eInvalidInput, {0}},
    {"wave of eight spans", Ask::PointAtDist, {3.1691244543554125, 0, 0}, Acad::eOk, {2.4113838092917503, 0.041079581508325337, 0}},
    {"wave of eight spans", Ask::PointAtParam, {5.5999999999999996, 0, 0}, Acad::eOk, {6.5999999999999996, -0.098666666666666333, 0}},
    {"wave of eight spans", Ask::DistAtPoint, {4.5999999999999996, -0.09866666666666668, 0}, Acad::eOk, {5.8637789760698711}},
    {"wave of eight spans", Ask::ClosestPoint, {5.7000000000000002, -0.29866666666666636, 0.10000000000000001}, Acad::eOk, {5.451758132149779, -0.04809217154523765, 0}},
    {"wave of eight spans", Ask::Extents, {0, 0, 0}, Acad::eOk, {0, -0.33333333333333337, 0, 10, 1, 0}},
    {"wave of eight spans", Ask::Area, {0, 0, 0}, Acad::eOk, {9.7277777777777779}},
    {"uneven spans and a double knot", Ask::DistAtParam, {3, 0, 0}, Acad::eOk, {11.179855016008881}},
    {"uneven spans and a double knot", Ask::DistAtParam, {0.89999999999999991, 0, 0}, Acad::eOk, {5.8936120283725808}},
    {"uneven spans and a double knot", Ask::DistAtParam, {0.5, 0, 0}, Acad::eOk, {4.8960113806963044}},
    {"uneven spans and a double knot", Ask::ParamAtDist, {6.819711559765417, 0, 0}, Acad::eOk, {1.3592251911213404}},
    {"uneven spans and a double knot", Ask::ParamAtDist, {11.179855016008881, 0, 0}, Acad::eOk, {3}},
    {"uneven spans and a double knot", Ask::ParamAtDist, {11.301653566168969, 0, 0}, Acad::eInvalidInput, {0}},
    {"uneven spans and a double knot", Ask::PointAtDist, {2.7949637540022203, 0, 0}, Acad::eOk, {1.5837733140499319, 1.959773916678468, 1.1690023110828693}},
    {"uneven spans and a double knot", Ask::PointAtParam, {2.0999999999999996, 0, 0}, Acad::eOk, {6.1510399999999992, 2.1427200000000002, 0.33436800000000017}},
    {"uneven spans and a double knot", Ask::DistAtPoint, {4.8676399999999997, 2.1265199999999997, 0.9713879999999997}, Acad::eOk, {6.8016591912655011}},
    {"uneven spans and a double knot", Ask::ClosestPoint, {5.6723600000000003, 1.9934800000000001, 0.7910919999999998}, Acad::eOk, {5.5633766712644217, 2.2095168427818175, 0.59335102381483906}},
    {"uneven spans and a double knot", Ask::Extents, {0, 0, 0}, Acad::eOk, {0, 0, 0, 8, 2.7298334620741698, 1.8516401995451028}},
    {"uneven spans and a double knot", Ask::Area, {0, 0, 0}, Acad::eOk, {14.816666666666665}},
    {"knots far from zero", Ask::DistAtParam, {1000.25, 0, 0}, Acad::eOk, {6.6803674633115273}},
    {"knots far from zero", Ask::DistAtParam, {1000.075, 0, 0}, Acad::eOk, {2.1391319978391254}},
    {"knots far from zero", Ask::DistAtParam, {1000.125, 0, 0}, Acad::eOk, {3.1673328147198094}},
    {"knots far from zero", Ask::ParamAtDist, {4.0750241526200313, 0, 0}, Acad::eOk, {1000.1670966182454}},
    {"knots far from zero", Ask::ParamAtDist, {6.6803674633115273, 0, 0}, Acad::eOk, {1000.25}},
    {"knots far from zero", Ask::ParamAtDist, {6.7571711379446429, 0, 0}, Acad::eInvalidInput, {0}},
    {"knots far from zero", Ask::PointAtDist, {1.6700918658278818, 0, 0}, Acad::eOk, {-3.0673090471978304, 2.3771211993846966, 0}},
    {"knots far from zero", Ask::PointAtParam, {1000.175, 0, 0}, Acad::eOk, {-0.71000000000098229, 2.6800000000005819, 0}},
    {"knots far from zero", Ask::DistAtPoint, {-1.9975000000008913, 2.9799999999998543, 0}, Acad::eOk, {2.9187541553562308}},
    {"knots far from zero", Ask::ClosestPoint, {-1.1974999999990723, 2.7799999999998541, 0.10000000000000001}, Acad::eOk, {-1.1575792657613808, 2.8927189508798081, 0}},
    {"knots far from zero", Ask::Extents, {0, 0, 0}, Acad::eOk, {-4, 1, 0, 1, 3, 0}},
    {"knots far from zero", Ask::Area, {0, 0, 0}, Acad::eOk, {6.6666666666665995}},
    {"rational half circle", Ask::DistAtParam, {2, 0, 0}, Acad::eOk, {15.707963267948962}},
    {"rational half circle", Ask::DistAtParam, {0.59999999999999998, 0, 0}, Acad::eOk, {4.7535305657499203}},
    {"rational half circle", Ask::DistAtParam, {1, 0, 0}, Acad::eOk, {7.8539816339744819}},
    {"rational half circle", Ask::ParamAtDist, {9.5818575934488663, 0, 0}, Acad::eOk, {1.2301796667200726}},
    {"rational half circle", Ask::ParamAtDist, {15.707963267948962, 0, 0}, Acad::eOk, {2}},
    {"rational half circle", Ask::ParamAtDist, {15.875042900628452, 0, 0}, Acad::eInvalidInput, {0}},
    {"rational half circle", Ask::PointAtDist, {3.9269908169872405, 0, 0}, Acad::eOk, {4.5355339059327378, 5.5355339059327386, 0}},
    {"rational half circle", Ask::PointAtParam, {1.3999999999999999, 0, 0}, Acad::eOk, {-1.905542905574594, 6.0691301802553772, 0}},
    {"rational half circle", Ask::DistAtPoint, {1.7245974451158079, 6.947217252408838, 0}, Acad::eOk, {7.1268236236917302}},
    {"rational half circle", Ask::ClosestPoint, {0.57540255488419145, 6.747217252408837, 0.10000000000000001}, Acad::eOk, {0.55457144601138475, 6.9801198181661848, 0}},
    {"rational half circle", Ask::Extents, {0, 0, 0}, Acad::eOk, {-4, 2, 0, 6.0000000000000009, 7.0000000000000009, 0}},
    {"rational half circle", Ask::Area, {0, 0, 0}, Acad::eOk, {39.269908169872423}},
    {"closed", Ask::DistAtParam, {2, 0, 0}, Acad::eOk, {11.52128051758473}},
    {"closed", Ask::DistAtParam, {0.59999999999999998, 0, 0}, Acad::eOk, {4.1161781371183039}},
    {"closed", Ask::DistAtParam, {1, 0, 0}, Acad::eOk, {5.7606402587923649}},
    {"closed", Ask::ParamAtDist, {7.0279811157266847, 0, 0}, Acad::eOk, {1.3059900592891531}},
    {"closed", Ask::ParamAtDist, {11.52128051758473, 0, 0}, Acad::eOk, {2}},
    {"closed", Ask::ParamAtDist, {11.646493322760577, 0, 0}, Acad::eInvalidInput, {0}},
    {"closed", Ask::PointAtDist, {2.8803201293961824, 0, 0}, Acad::eOk, {2.791260464433571, 0.56370675075034371, 0}},
    {"closed", Ask::PointAtParam, {1.3999999999999999, 0, 0}, Acad::eOk, {1.5120000000000002, 3.528, 0}},
    {"closed", Ask::DistAtPoint, {3.2670000000000003, 2.673, 0}, Acad::eOk, {5.3377562220438293}},
    {"closed", Ask::ClosestPoint, {2.9729999999999994, 3.0670000000000002, 0.10000000000000001}, Acad::eOk, {2.9529241510317221, 3.0456423856072292, 0}},
    {"closed", Ask::Extents, {0, 0, 0}, Acad::eOk, {0, 0, 0, 3.5555555555555554, 3.5555555555555554, 0}},
    {"closed", Ask::Area, {0, 0, 0}, Acad::eOk, {9.600000000000005}},
    {"fit points only", Ask::DistAtParam, {1, 0, 0}, Acad::eOk, {18.253772031670767}},
    {"fit points only", Ask::DistAtParam, {0.29999999999999999, 0, 0}, Acad::eOk, {5.5867014233672183}},
    {"fit points only", Ask::DistAtParam, {0.4558383115778169, 0, 0}, Acad::eOk, {7.8282010614766095}},
    {"fit points only", Ask::ParamAtDist, {11.134800939319168, 0, 0}, Acad::eOk, {0.65722501894557772}},
    {"fit points only", Ask::ParamAtDist, {18.253772031670767, 0, 0}, Acad::eOk, {1}},
    {"fit points only", Ask::ParamAtDist, {18.446309751987478, 0, 0}, Acad::eInvalidInput, {0}},
    {"fit points only", Ask::PointAtDist, {4.5634430079176918, 0, 0}, Acad::eOk, {1.9561144941224327, 3.0414910330827984, 0}},
    {"fit points only", Ask::PointAtParam, {0.69999999999999996, 0, 0}, Acad::eOk, {6.9540934131267571, 3.9354114606587158, 0}},
    {"fit points only", Ask::DistAtPoint, {4.2820816650175653, 0.93394210526523036, 0}, Acad::eOk, {7.7629421222978889}},
    {"fit points only", Ask::ClosestPoint, {5.6938098757940008, 1.4414404374688725, 0.10000000000000001}, Acad::eOk, {5.4183825107813322, 1.6707369604679769, 0}},
    {"fit points only", Ask::Extents, {0, 0, 0}, Acad::eOk, {0, 0, 0, 9, 4.7622168580890039, 0}},
    {"fit points only", Ask::Area, {0, 0, 0}, Acad::eOk, {23.288325350191435}},
    {"every fit point in one place", Ask::DistAtParam, {1, 0, 0}, Acad::eOk, {0}},
    {"every fit point in one place", Ask::DistAtParam, {0.29999999999999999, 0, 0}, Acad::eOk, {0}},
    {"every fit point in one place", Ask::DistAtParam, {0.5, 0, 0}, Acad::eOk, {0}},
    {"every fit point in one place", Ask::ParamAtDist, {0, 0, 0}, Acad::eOk, {0.062499999999999112}},
    {"every fit point in one place", Ask::ParamAtDist, {0.01, 0, 0}, Acad::eInvalidInput, {0}},
    {"every fit point in one place", Ask::PointAtDist, {0, 0, 0}, Acad::eOk, {2, 3, 0}},
    {"every fit point in one place", Ask::PointAtParam, {0.69999999999999996, 0, 0}, Acad::eOk, {2, 3, 0}},
    {"every fit point in one place", Ask::DistAtPoint, {2, 3, 0}, Acad::eOk, {0}},
    {"every fit point in one place", Ask::ClosestPoint, {2.2999999999999998, 2.7999999999999998, 0.10000000000000001}, Acad::eOk, {2, 2.9999999999999996, 0}},
    {"every fit point in one place", Ask::Extents, {0, 0, 0}, Acad::eOk, {2, 2.9999999999999996, 0, 2, 3.0000000000000004, 0}},
    {"every fit point in one place", Ask::Area, {0, 0, 0}, Acad::eOk, {0}},
    {"degree twelve", Ask::DistAtParam, {2, 0, 0}, Acad::eOk, {14.939834357162583}},
    {"degree twelve", Ask::DistAtParam, {0.59999999999999998, 0, 0}, Acad::eOk, {5.3750398484245592}},
    {"degree twelve", Ask::DistAtParam, {0.40000000000000002, 0, 0}, Acad::eOk, {4.1713757751882943}},
    {"degree twelve", Ask::ParamAtDist, {9.1132989578691763, 0, 0}, Acad::eOk, {1.2229982139169941}},
    {"degree twelve", Ask::ParamAtDist, {14.939834357162583, 0, 0}, Acad::eOk, {2}},
    {"degree twelve", Ask::ParamAtDist, {15.099232700734209, 0, 0}, Acad::eInvalidInput, {0}},
    {"degree twelve", Ask::PointAtDist, {3.7349585892906458, 0, 0}, Acad::eOk, {3.2119472604079302, -0.0042133445269794643, 0.093980344026763252}},
    {"degree twelve", Ask::PointAtParam, {1.3999999999999999, 0, 0}, Acad::eOk, {9.6516246487441144, 0.011206277347786002, 0.099483558569385386}},
    {"degree twelve", Ask::DistAtPoint, {6.6500003955853266, -0.00090937362233679104, 0.09999986598645802}, Acad::eOk, {7.1751483756143131}},
    {"degree twelve", Ask::ClosestPoint, {8.1500224796024572, -0.19955629572188754, 0.19999250680084821}, Acad::eOk, {8.1506947991756977, -0.00049114945704399821, 0.099982822282246059}},
    {"degree twelve", Ask::Extents, {0, 0, 0}, Acad::eOk, {0, -1, 0, 14, 1, 0.12161497068660991}},
    {"degree twelve", Ask::Area, {0, 0, 0}, Acad::eOk, {0.17507585949529192}},
};

TEST(SplineQueries, AnswerAsWhenEveryQueryBuiltTheCurve) {
    for (const Shape& sh : kShapes) {
        SCOPED_TRACE(sh.name);
        // The spline is made outside the loop over the rounds. Making it inside would give each
        // round a new object, and the second round would again start with nothing kept.
        auto s = sh.make();
        // The second round answers from what the first left kept.
        for (int round = 0; round < 2; ++round) {
            int asked = 0;
            for (const Pinned& p : kPinned) {
                // The names are compared as text. Comparing the two pointers would depend on
                // whether equal literals share one address.
                if (std::string(p.shape) != sh.name) continue;
                ++asked;
                // For the wave, the distance at the end parameter 8 is 12.67649781742165. The row
                // that asks for the parameter at 12.67649781742165 * 1.01 + 0.01 =
                // 12.813262795595866 lies past the end, so it expects eInvalidInput and a zero.
                const Answer a = ask(*s, p.ask, p.in);
                EXPECT_EQ(a, (Answer{p.es, p.out})) << "round " << round << ", query " << static_cast<int>(p.ask)
                                                    << " at " << p.in.x;
            }
            // The count starts again in each round, so a shape that has no pinned rows fails here
            // instead of passing unasked.
            EXPECT_GT(asked, 0);
        }
    }
}

// A set of queries over the whole curve, their inputs taken from the spline itself.
std::vector<Answer> battery(const AcDbSpline& s) {
    std::vector<Answer> out;
    double t0 = 0.0, t1 = 0.0, length = 0.0;
    Answer range;
    // The first answer holds no query but the parameter range and the closed flag. Two splines
    // that differ in these therefore differ as a battery, even where the other answers agree.
    range.es = s.getStartParam(t0);
    // Either call may fail, and one status has to stand for both. A failure of the end parameter
    // replaces the status of the start parameter.
    if (s.getEndParam(t1) != Acad::eOk) range.es = Acad::eInvalidInput;
    range.v[0] = t0;
    range.v[1] = t1;
    range.v[2] = s.isClosed() ? 1.0 : 0.0;
    out.push_back(range);
    // The distance at the end parameter is the whole length, from which the inputs given by
    // distance are scaled. It stays zero if the query is refused.
    s.getDistAtParam(t1, length);
    // A fraction of the range becomes a parameter and is packed into the x of a point, where ask
    // looks for it. For the wave with its range 0 to 8, a fraction of 0.3 gives 2.4; along does
    // the same with the length, so 0.25 of 12.676 gives 3.169.
    const auto at = [&](double f) { return AcGePoint3d(t0 + f * (t1 - t0), 0, 0); };
    const auto along = [&](double f) { return AcGePoint3d(f * length, 0, 0); };
    AcGePoint3d on;
    // The distance at a point needs a point on the curve, so one is taken from the spline itself.
    // It must be computed before the list below is built, because the list holds a copy of it.
    s.getPointAtParam(t0 + 0.45 * (t1 - t0), on);
    for (const auto& [what, in] : std::vector<std::pair<Ask, AcGePoint3d>>{
             {Ask::DistAtParam, at(1.0)}, {Ask::DistAtParam, at(0.3)}, {Ask::ParamAtDist, along(0.61)},
             {Ask::PointAtDist, along(0.25)}, {Ask::PointAtParam, at(0.7)}, {Ask::DistAtPoint, on},
             {Ask::ClosestPoint, AcGePoint3d(3, 1, 0.5)}, {Ask::Extents, {}}, {Ask::Area, {}}})
        out.push_back(ask(s, what, in));
    return out;
}

// A spline made from another's data by its setters: it has never answered a query.
std::unique_ptr<AcDbSpline> fresh(const AcDbSpline& s) {
    // The new spline receives control points, knots, weights, tolerances, flags and normal, but no
    // fit points. It therefore shows what the current control data alone answers, with no curve
    // left from earlier queries to influence it.
    int degree = 0;
    bool rational = false, closed = false, periodic = false;
    AcGePoint3dArray ctrl;
    AcGeDoubleArray knots, weights;
    double ctrlTol = 0.0, knotTol = 0.0;
    EXPECT_EQ(s.getNurbsData(degree, rational, closed, periodic, ctrl, knots, weights, ctrlTol, knotTol), Acad::eOk);
    auto out = std::make_unique<AcDbSpline>();
    // Whether weights are passed on is decided by the list and not by the rational flag that was
    // read. A spline whose flag was cleared may still hold weights, and these have to reach the
    // copy as well.
    EXPECT_EQ(out->setNurbsData(degree, !weights.isEmpty(), closed, periodic, ctrl, knots, weights, ctrlTol, knotTol),
              Acad::eOk);
    // The flags are set after the data, since setNurbsData is itself given the rational, closed
    // and periodic states. In the other order, a cleared rational bit could be set again by the
    // weights.
    out->setFlags(s.flags());
    out->setNormal(s.normal());
    return out;
}

TEST(SplineQueries, EveryChangeIsFollowed) {
    AcGePoint3dArray wavier;
    // The count and the x values are those of the wave, so its knots fit these points too. Just
    // the heights and the z values differ.
    for (int i = 0; i <= 10; ++i) wavier.append(AcGePoint3d(i, i % 2 == 0 ? 2.0 : -0.5, 0.1 * i));
    const AcGePoint3dArray fit = points({{0, 0, 0}, {2, 3, 0}, {4, 1, 0}, {7, 4, 0}, {9, 0, 0}});
    // Each change checks the status of its own call inside apply, because a refusal is the
    // expected result for some of them.
    struct Change {
        const char* name;
        const char* shape;
        std::function<void(AcDbSpline&)> apply;
        bool alters;  // false: the change is refused and the answers stay
    };
    const Change changes[] = {
        {"other control points", "wave of eight spans",
         [&](AcDbSpline& s) {
             // Degree, knots and the number of points stay the same, so a curve kept on the
             // strength of those alone would go on giving the old answers.
             EXPECT_EQ(s.setNurbsData(3, false, false, false, wavier, values({0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8}), {}),
                       Acad::eOk);
         },
         true},
        {"other knots", "wave of eight spans",
         [&](AcDbSpline& s) {
             AcGePoint3dArray ctrl;
             for (int i = 0; i <= 10; ++i) ctrl.append(AcGePoint3d(i, i % 2 == 0 ? 1.0 : -1.0, 0.0));
             // The control points are rebuilt exactly as the wave has them, so the knots are the
             // one thing that changes. The end parameter moves from 8 to 9.
             EXPECT_EQ(s.setNurbsData(3, false, false, false, ctrl, values({0, 0, 0, 0, 0.5, 2, 2.5, 4, 6, 6.5, 7, 9, 9, 9, 9}), {}),
                       Acad::eOk);
         },
         true},
        {"weights given", "wave of eight spans",
         [&](AcDbSpline& s) {
             AcGePoint3dArray ctrl;
             for (int i = 0; i <= 10; ++i) ctrl.append(AcGePoint3d(i, i % 2 == 0 ? 1.0 : -1.0, 0.0));
             // The points and knots are those of the wave and the unequal weights are new. With
             // equal weights the curve would stay the same, and the change could not be told from
             // none.
             EXPECT_EQ(s.setNurbsData(3, true, false, false, ctrl, values({0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8}),
                                      values({1, 2, 0.5, 1, 3, 1, 1, 0.25, 1, 2, 1})),
                       Acad::eOk);
         },
         true},
        {"fit points given", "wave of eight spans",
         [&](AcDbSpline& s) { EXPECT_EQ(s.setFitData(fit, 3, 0.0, AcGeVector3d(), AcGeVector3d()), Acad::eOk); }, true},
        {"the same fit points at degree 2", "fit points only",
         [&](AcDbSpline& s) { EXPECT_EQ(s.setFitData(fit, 2, 0.0, AcGeVector3d(), AcGeVector3d()), Acad::eOk); }, true},
        {"fit points that coincide", "fit points only",
         [&](AcDbSpline& s) {
             // Coinciding fit points are accepted and give a curve that stays in one place, unlike
             // the single fit point below, which is refused.
             EXPECT_EQ(s.setFitData(points({{1, 1, 1}, {1, 1, 1}}), 3, 0.0, AcGeVector3d(), AcGeVector3d()), Acad::eOk);
         },
         true},
        {"rational flag cleared", "rational half circle", [](AcDbSpline& s) { s.setFlags(static_cast<Adesk::Int16>(s.flags() & ~4)); },
         true},
        {"normal tilted", "closed", [](AcDbSpline& s) { s.setNormal(AcGeVector3d(0, 1, 1)); }, true},
        {"moved", "uneven spans and a double knot",
         [](AcDbSpline& s) { EXPECT_EQ(s.transformBy(AcGeMatrix3d::translation(AcGeVector3d(5, -2, 1))), Acad::eOk); }, true},
        {"scaled", "rational half circle",
         [](AcDbSpline& s) { EXPECT_EQ(s.transformBy(AcGeMatrix3d::scaling(2.5, AcGePoint3d(1, 1, 0))), Acad::eOk); }, true},
        {"mirrored", "fit points only",
         [](AcDbSpline& s) {
             // The mirror plane goes through (3, 0, 0) and is slanted, so x and y trade places as
             // well as changing sign.
             EXPECT_EQ(s.transformBy(AcGeMatrix3d::mirroring(AcGePlane(AcGePoint3d(3, 0, 0), AcGeVector3d(1, 1, 0)))), Acad::eOk);
         },
         true},
        {"refused: too few knots", "wave of eight spans",
         [](AcDbSpline& s) {
             // Four control points at degree 3 need 4 + 3 + 1 = 8 knots and get six. The call must
             // refuse before it alters anything, since the answers are expected to stay.
             EXPECT_EQ(s.setNurbsData(3, false, false, false, points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}),
                                      values({0, 0, 0, 1, 1, 1}), {}),
                       Acad::eInvalidInput);
         },
         false},
        {"refused: one fit point", "fit points only",
         [](AcDbSpline& s) {
             // The old fit points must survive the refusal, and so must the curve that belongs to
             // them.
             EXPECT_EQ(s.setFitData(points({{5, 5, 0}}), 3, 0.0, AcGeVector3d(), AcGeVector3d()), Acad::eInvalidInput);
         },
         false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        auto s = shape(c.shape);
        // Asking before the change is what makes the spline keep a curve. Without it there would
        // be nothing outdated to find afterwards, and a setter that forgot to drop the curve would
        // pass.
        const std::vector<Answer> before = battery(*s);
        c.apply(*s);
        const std::vector<Answer> after = battery(*s);
        // This compares the changed spline with one made from its present data, which catches a
        // curve that was not rebuilt. It cannot catch a setter that did nothing, as the new spline
        // would then hold the same old data; the comparison with the earlier answers does that.
        EXPECT_EQ(after, battery(*fresh(*s)));
        if (c.alters) EXPECT_NE(after, before);
        else EXPECT_EQ(after, before);
    }
}

TEST(SplineQueries, CopiesAnswerForThemselves) {
    auto original = shape("wave of eight spans");
    std::unique_ptr<AcDbSpline> early(static_cast<AcDbSpline*>(original->clone()));  // before any query
    const std::vector<Answer> before = battery(*original);
    // This copy is taken after the queries, when the original has a curve to keep, while the
    // earlier one was taken before. The clone belongs to the caller, and the cast restores the
    // spline type that clone does not return.
    std::unique_ptr<AcDbSpline> copy(static_cast<AcDbSpline*>(original->clone()));
    EXPECT_EQ(battery(*copy), before);
    EXPECT_EQ(battery(*early), before);

    // Moving the original must not reach the copy. If the two shared one kept curve, either the
    // copy would move too or the original would go on answering from its old place.
    ASSERT_EQ(original->transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 2, 3))), Acad::eOk);
    EXPECT_EQ(battery(*copy), before);
    EXPECT_EQ(battery(*original), battery(*fresh(*original)));

    // Now the copy changes and the original stays, so independence is tested in both directions.
    // The early copy is asked last, after both of the others have changed.
    ASSERT_EQ(copy->transformBy(AcGeMatrix3d::scaling(3.0)), Acad::eOk);
    EXPECT_EQ(battery(*copy), battery(*fresh(*copy)));
    EXPECT_NE(battery(*copy), before);
    EXPECT_EQ(battery(*original), battery(*fresh(*original)));
    EXPECT_EQ(battery(*early), before);
}

// The reader gives a spline its fit points, then the file's control points, flags and normal:
// the curve queries see the last of these.
TEST(SplineQueries, SplinesReadFromADrawingAnswerFromTheirData) {
    using namespace cadhost::dxf;
    const auto v = [](const AcGePoint3d& p) { return Vec3{p.x, p.y, p.z}; };
    Drawing d;
    // The two switches choose which lists reach the file: fit points, control data or both.
    // Degree, flags and normal are written in each case, so the reader meets the same header with
    // different contents.
    const auto addSpline = [&](const AcDbSpline& s, bool withFit, bool withControl) {
        Spline g;
        int degree = 0;
        bool rational = false, closed = false, periodic = false;
        AcGePoint3dArray ctrl, fitPts;
        AcGeDoubleArray knots, weights;
        double a = 0.0, b = 0.0;
        s.getNurbsData(degree, rational, closed, periodic, ctrl, knots, weights, a, b);
        g.degree = degree;
        g.flags = s.flags();
        if (withControl) {
            for (const AcGePoint3d& p : ctrl) g.controlPoints.push_back(v(p));
            for (double k : knots) g.knots.push_back(k);
            // Weights go into the file just for a rational spline, so for the others the reader
            // finds none.
            if (rational)
                for (double w : weights) g.weights.push_back(w);
        }
        if (withFit) {
            int fitDegree = 0;
            double tol = 0.0;
            bool tangents = false;
            AcGeVector3d st, et;
            s.getFitData(fitPts, fitDegree, tol, tangents, st, et);
            for (const AcGePoint3d& p : fitPts) g.fitPoints.push_back(v(p));
        }
        // Adding the normal to the origin turns the vector into a point with the same three
        // numbers, which is the type that v accepts.
        g.normal = v(AcGePoint3d::kOrigin + s.normal());
        Entity e;
        e.geometry = std::move(g);
        d.modelSpace.push_back(std::move(e));
    };
    auto fitOnly = shape("fit points only");
    auto both = shape("fit points only");  // its control points are replaced below
    // These control points are not the ones that a solve through the fit points gives. The answers
    // therefore show which of the two lists the reader applied last.
    ASSERT_EQ(both->setNurbsData(3, false, false, false, points({{0, 0, 0}, {1, 4, 0}, {5, -2, 0}, {8, 3, 0}, {9, 0, 0}}),
                                 values({0, 0, 0, 0, 0.3, 1, 1, 1, 1}), {}),
              Acad::eOk);
    auto rational = shape("rational half circle");
    addSpline(*fitOnly, true, false);
    addSpline(*both, true, true);
    addSpline(*rational, false, true);
    // The order is that of the addSpline calls above, because the splines are matched by position
    // when they are found again.
    const std::vector<std::vector<Answer>> expected = {battery(*fitOnly), battery(*both), battery(*rational)};

    AcDbDatabase db(false);
    cadhost::DxfError err;
    // The drawing is written to memory and read back at once. The answers are compared without a
    // tolerance afterwards, so the numbers must come through the text unchanged.
    ASSERT_TRUE(cadhost::loadDxfFromMemory(writeDrawing(d, WriteOptions{}), "splines.dxf", db, err)) << err.text();
    std::size_t found = 0;
    for (AcDbObjectId id : db.objectIds()) {
        AcDbSpline* s = nullptr;
        // Opening an object of another class as a spline fails, which is how layers, blocks and
        // the rest of the database are passed over.
        if (acdbOpenObject(s, id, AcDb::kForRead) != Acad::eOk) continue;
        // A surplus spline stops the test here, before it could index past the expected answers.
        // Missing ones are caught by the count after the loop.
        ASSERT_LT(found, expected.size());
        SCOPED_TRACE(found);
        const std::vector<Answer> answers = battery(*s);
        EXPECT_EQ(answers, expected[found]);
        EXPECT_EQ(answers, battery(*fresh(*s)));
        s->close();
        ++found;
    }
    EXPECT_EQ(found, expected.size());
}

// The fixture adds nothing to DbTest; it just gives these tests a suite name of their own.
class SplineInDrawing : public DbTest {};

TEST_F(SplineInDrawing, OpenForReadIsEnoughAndChangesAreSeen) {
    // The database takes over the spline, so the smart pointer has to let go of it. Keeping it
    // would destroy the object twice.
    const AcDbObjectId id = add(shape("fit points only").release());
    AcDbSpline* s = nullptr;
    ASSERT_EQ(acdbOpenObject(s, id, AcDb::kForRead), Acad::eOk);
    // The first battery on a spline that is open just for read has to build the curve, so keeping
    // it must not need write access. The second battery then answers from what was kept.
    const std::vector<Answer> first = battery(*s);
    EXPECT_EQ(battery(*s), first);
    EXPECT_EQ(first, battery(*fresh(*s)));
    s->close();

    ASSERT_EQ(acdbOpenObject(s, id, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(s->transformBy(AcGeMatrix3d::rotation(0.5, AcGeVector3d::kZAxis, AcGePoint3d(1, 1, 0))), Acad::eOk);
    s->close();
    ASSERT_EQ(acdbOpenObject(s, id, AcDb::kForRead), Acad::eOk);
    // The spline was closed and opened twice since the first battery. A curve kept from before the
    // rotation would repeat the first answers.
    const std::vector<Answer> turned = battery(*s);
    EXPECT_NE(turned, first);
    EXPECT_EQ(turned, battery(*fresh(*s)));
    s->close();

    // A kept curve does not make a query on a spline that is not open any less of a fault.
    double length = 0.0;
    // The pointer still refers to a living object, since the database owns it. The query answers
    // with eOk, and the fault appears in the counter alone, so a caller that looks at the status
    // would not notice it.
    EXPECT_EQ(s->getDistAtParam(0.5, length), Acad::eOk);
    EXPECT_GT(cadhost::strictFaults(), 0);
    // The counter belongs to the whole program, so the fault caused on purpose is cleared and not
    // carried into later tests.
    cadhost::resetStrictFaults();
}

// ---------------------------------------------------------------------------------------------
// Fit points

struct FitCase {
    const char* name;
    int degree;
    std::vector<AcGePoint3d> fit;
    std::vector<AcGePoint3d> control;  // as the full elimination gave them
    std::vector<double> knots;
};

// Inner knots are averages of as many chord-length parameters as the degree. For the first case
// the chords are 3.606, 5, 3.606 and 3.606, which put the inner points at 0.228, 0.544 and 0.772,
// and their mean is the knot 0.5147. With too few points the degree drops: three points give a
// quadratic and two a line. A repeated point is dropped before this, so five points with one
// repeat give four control points and no inner knot.
const FitCase kFitCases[] = {
    {"five points", 3,
     {{0, 0, 0}, {2, 3, 0}, {5, -1, 0}, {7, 2, 0}, {10, 0, 0}},
     {{0, 0, 0}, {1.2784513334005829, 8.1693852475807027, 0}, {5.0795706953001147, -9.3496499236193547, 0}, {7.1967138998164231, 6.4155377500898751, 0}, {10, 0, 0}},
     {0, 0, 0, 0, 0.51469388679217354, 1, 1, 1, 1}},
    {"five points, another wave", 3,
     {{0, 0, 0}, {2, 3, 0}, {4, 1, 0}, {7, 4, 0}, {9, 0, 0}},
     {{0, 0, 0}, {0.96655795005164069, 7.0784111741030058, 0}, {4.6580687822984022, -6.5686742895292243, 0}, {8.4231873180103509, 10.089721098996266, 0}, {9, 0, 0}},
     {0, 0, 0, 0, 0.4558383115778169, 1, 1, 1, 1}},
    {"3-D, a repeated point dropped", 3,
     {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {3, 0, 2}, {4, 2, 2}},
     {{0, 0, 0}, {0.69482227448164591, 3.3486288009215115, 1.2721912618013294}, {3.8952953480949684, -3.0373650998886625, 2.5798303655065067}, {4, 2, 2}},
     {0, 0, 0, 0, 1, 1, 1, 1}},
    {"four points", 3,
     {{0, 0, 0}, {2, 3, 0}, {4, 1, 0}, {6, 4, 0}},
     {{0, 0, 0}, {1.2041529440571483, 9.3706082811355547, 0}, {4.7958470559428523, -5.3706082811355556, 0}, {6, 4, 0}},
     {0, 0, 0, 0, 1, 1, 1, 1}},
    {"four points, a zigzag", 3,
     {{0, 0, 0}, {10, 10, 0}, {20, 0, 0}, {30, 10, 0}},
     {{0, 0, 0}, {9.9999999999999982, 33.333333333333329, 0}, {20, -23.333333333333336, 0}, {30, 10, 0}},
     {0, 0, 0, 0, 1, 1, 1, 1}},
    {"four points away from the origin", 3,
     {{10, 20, 0}, {12, 23, 0}, {15, 21, 0}, {17, 25, 0}},
     {{10, 20, 0}, {10.873943517196757, 29.162093058139476, 0}, {17.124929544975416, 13.916354497865091, 0}, {17, 25, 0}},
     {0, 0, 0, 0, 1, 1, 1, 1}},
    {"three points: a quadratic", 3,
     {{0, 0, 0}, {-5, 5, 0}, {-10, 0, 0}},
     {{0, 0, 0}, {-5, 10, 0}, {-10, 0, 0}},
     {0, 0, 0, 1, 1, 1}},
    {"two points: a line", 3,
     {{1, 1, 0}, {5, 4, 0}},
     {{1, 1, 0}, {5, 4, 0}},
     {0, 0, 1, 1}},
    {"quadratic through six", 2,
     {{0, 0, 0}, {1, 2, 0}, {3, 2.5, 1}, {4, 0, 1}, {6, -1, 0}, {8, 1, 0}},
     {{0, 0, 0}, {0.24927243041963068, 1.9860546097937091, -0.48192597701744122}, {3.3452614799719322, 2.9469608503369753, 1.2128457164505084}, {3.7117101263788825, -0.2056958015537276, 1.1842146338085437}, {6.8173981226336631, -1.6865296657334561, -0.57775148253017439}, {8, 1, 0}},
     {0, 0, 0, 0.27058338212778371, 0.46997240579355826, 0.67569059130707054, 1, 1, 1}},
    {"quintic through nine", 5,
     {{0, 0, 0}, {1, 3, 0}, {2, -1, 1}, {4, 2, 0}, {5, 5, -1}, {7, 1, 0}, {8, -2, 2}, {10, 0, 0}, {11, 4, 1}},
     {{0, 0, 0}, {2.8343771597572567, 9.9829558080519298, -1.754616873592747}, {-2.4428069596945896, -4.7096018358404148, 2.5894757059322489}, {5.8315333840473782, -4.516354962446246, 1.1430400648861225}, {2.0683110974085763, 16.584504479081215, -2.6479139430914298}, {10.603630977867788, -6.9083466935274336, -0.58112957502417439}, {4.8808645655059015, -3.2693015433286363, 8.8924211087870741}, {14.486170684642975, 3.5763533714846831, -8.1872120974024636}, {11, 4, 1}},
     {0, 0, 0, 0, 0, 0, 0.36218554422445493, 0.49089966986554134, 0.61450764622540077, 1, 1, 1, 1, 1, 1}},
    {"uneven chords", 3,
     {{0, 0, 0}, {0.001, 0.001, 0}, {5, 5, 0}, {5.002, 5, 0}, {20, -3, 0}, {21, -3, 0.5}},
     {{0, 0, 0}, {1.1115209140047859, 1.1110605616983402, 2.9435978076894919e-06}, {2.8390526656388113, 6.9848291951326891, -0.026509644688193449}, {13.862101830060713, 1.7074112649183555, 0.1099103537472092}, {17.129454208270825, -3.2891678110293041, -1.6322443376504945}, {21, -3, 0.5}},
     {0, 0, 0, 0, 0.18718965316504019, 0.50570920243643436, 1, 1, 1, 1}},
};

double sizeOf(const std::vector<AcGePoint3d>& pts) {
    AcDbExtents box;
    for (const AcGePoint3d& p : pts) box.addPoint(p);
    return box.minPoint().distanceTo(box.maxPoint());
}

TEST(SplineFit, BandedSolveGivesTheControlPointsOfTheFullElimination) {
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.name);
        AcGePoint3dArray fit;
        for (const AcGePoint3d& p : c.fit) fit.append(p);
        auto s = fitted(fit, c.degree);
        int degree = 0;
        bool rational = false, closed = false, periodic = false;
        AcGePoint3dArray ctrl;
        AcGeDoubleArray knots, weights;
        double a = 0.0, b = 0.0;
        s->getNurbsData(degree, rational, closed, periodic, ctrl, knots, weights, a, b);
        // The loop below indexes the expected points by the count of the computed ones, so a
        // difference in number has to stop the test first.
        ASSERT_EQ(ctrl.length(), static_cast<int>(c.control.size()));
        const double tol = 1e-12 * sizeOf(c.fit);
        for (int i = 0; i < ctrl.length(); ++i)
            EXPECT_LE(ctrl[i].distanceTo(c.control[static_cast<std::size_t>(i)]), tol) << "control point " << i;
        // The knots come straight from the chord lengths, before the system is solved, so they
        // must match exactly. The control points are allowed a small distance because another
        // order of elimination rounds differently.
        EXPECT_EQ(std::vector<double>(knots.begin(), knots.end()), c.knots);
    }
}

// Thousands of fit points: the curve passes through each at its chord-length parameter.
TEST(SplineFit, LongListsPassThroughEveryPoint) {
    // The count is that of the distinct points; repeats come on top of it and must not add control
    // points.
    struct Case {
        int count;
        int degree;
        int repeatEvery;  // every so many points comes twice (0: none does)
    };
    // The cases cover an odd and an even degree, a higher one with a wider band, repeated points,
    // and degree 1, where the curve is the polyline through the points.
    for (const Case& c : {Case{3000, 3, 0}, Case{2000, 2, 0}, Case{1500, 5, 0}, Case{2500, 3, 7}, Case{2000, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.count << " points, degree " << c.degree);
        AcGePoint3dArray fit;
        std::vector<AcGePoint3d> distinct;
        for (int i = 0; i < c.count; ++i) {
            const double t = 0.013 * i;
            // The points follow a spiral with a wobble in x and z. Neighbours never coincide, so
            // the repeats added below are the only ones, and the chords grow along the curve so
            // that the knots are uneven.
            const AcGePoint3d p(t * std::cos(t) + 0.2 * std::sin(5.0 * t), t * std::sin(t), 0.1 * std::sin(3.0 * t));
            fit.append(p);
            distinct.push_back(p);
            if (c.repeatEvery > 0 && i % c.repeatEvery == 0) fit.append(p);
        }
        auto s = fitted(fit, c.degree);
        // With every seventh of 2500 points doubled, the fit list has 2500 + 358 = 2858 entries,
        // yet the spline has 2500 control points because each repeat is dropped.
        ASSERT_EQ(s->numControlPoints(), c.count);
        EXPECT_EQ(s->degree(), c.degree);
        double total = 0.0;
        for (std::size_t k = 1; k < distinct.size(); ++k) total += distinct[k].distanceTo(distinct[k - 1]);
        const double tol = 1e-12 * sizeOf(distinct);
        double u = 0.0, worst = 0.0;
        for (std::size_t k = 0; k < distinct.size(); ++k) {
            // Each parameter adds the chord to the previous point as a share of the total length.
            // The last one is set to exactly 1, since the sum of thousands of rounded shares could
            // end just past the range, where the query would be refused, or just short of the end
            // point.
            if (k > 0) u = k + 1 == distinct.size() ? 1.0 : u + distinct[k].distanceTo(distinct[k - 1]) / total;
            AcGePoint3d on;
            ASSERT_EQ(s->getPointAtParam(u, on), Acad::eOk);
            // The largest error is collected and checked once after the loop, so a poor solve
            // gives one message and not thousands.
            worst = std::max(worst, on.distanceTo(distinct[k]));
        }
        EXPECT_LE(worst, tol);
    }
}

}  // namespace
