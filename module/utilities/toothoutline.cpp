// Tooth outlines (tzk_spop): teeth and gaps of one pitch along lines, arcs, circles and
// lightweight polylines, each source giving one new polyline.
#include "utilities/toothoutline.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/dbutils.h"
#include "common/geomhelpers.h"
#include "common/lispargs.h"
#include "common/polysegment.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "utilities/toothoutline_internal.h"

namespace {

// One-shot switch: once set, the next append that AppendOutline would make is reported as failed
// instead, and the flag is cleared there so that later appends run normally.
bool g_failNextAppend = false;

const char* const kUsage = "\nParam(ads_name) error! [_command (tzk_spop  ss1 len dep lay yn it cs p1 p2 p3)]";
const char* const kPartPointsError = "\nSome of points is error( is not in polyline vertex)\n";

// The bulge belongs to the segment that leaves pt, not to the one arriving there; 0 makes that
// segment straight. The builders below depend on this when they choose which vertex carries an
// arc.
void Push(std::vector<PathVertex>& outline, const AcGePoint3d& pt, double bulge)
{
    PathVertex v;
    v.pt = pt;
    v.bulge = bulge;
    outline.push_back(v);
}

// The empty test comes first because back() on an empty vector is undefined.
bool LastIs(const std::vector<PathVertex>& outline, const AcGePoint3d& pt)
{
    return !outline.empty() && outline.back().pt == pt;
}

// The start of an arc piece: a vertex already standing there (the end of the previous piece)
// takes the arc's bulge instead of keeping the chord it had.
void StartArcPiece(std::vector<PathVertex>& outline, const AcGePoint3d& start, double bulge)
{
    if (LastIs(outline, start))
        outline.back().bulge = bulge;
    else
        Push(outline, start, bulge);
}

// Direction in which teeth stand off a line travelled at the given angle: a quarter turn to the
// left for a non-zero side, to the right for 0.
double TeethSide(int side, double angle)
{
    return side != 0 ? angle + geo::kHalfPi : angle - geo::kHalfPi;
}

}  // namespace

void FailNextToothOutlineAppend() { g_failNextAppend = true; }

// Teeth centred on one line: an odd number n of steps, tooth first and tooth last, with equal
// plain margins at both ends. The end point is not pushed; the next segment's start or the caller
// supplies it.
void AddSegmentTeethOnLine(const AcGePoint3d& start, const AcGePoint3d& end, int side, double depth, double pitch,
                           std::vector<PathVertex>& outline)
{
    if (!LastIs(outline, start)) Push(outline, start, 0.0);
    const double length = Distance3d(start, end);
    // Both tests are written negated so that a NaN length also leaves here. The start vertex
    // already stands by then, so a line that is too short stays as a plain piece. The upper bound
    // also keeps the cast to int below in range.
    if (!(length - pitch > 1e-6) || !(length / pitch <= kMaxToothSteps)) return;
    const double a = GetAngle(start, end);
    const double t = TeethSide(side, a);

    int n = static_cast<int>(length / pitch);
    // The steps alternate tooth, gap, tooth, so n must be odd for both ends to finish with a
    // tooth. Length 100 at pitch 10 gives 10, lowered to 9, and the 10 left over is split into
    // margins of 5.
    if (n % 2 == 0) n -= 1;
    double rest = length - n * pitch;
    // An odd multiple of the pitch would leave no margin at all, so one tooth and one gap are
    // given up: length 90 at pitch 10 goes from 9 steps to 7, with margins of 10. With a single
    // step there is nothing to give up and the line stays plain.
    if (std::fabs(rest) <= 1e-5) {
        if (n < 2) return;
        n -= 2;
        rest = length - n * pitch;
    }
    const double h = rest / 2.0;
    double e = h;
    double s = pitch;
    // A margin under a third of the pitch is widened to e and the first and last teeth shrink to
    // s, keeping the total. Length 10 at pitch 3: n = 3, h = 0.5, e = 1, s = 2.5, and 1 + 2.5 + 3
    // + 2.5 + 1 = 10. With n = 1 the one tooth takes all that the two margins leave.
    if (pitch / 3.0 > h) {
        // Whole units read well on a drawing, but for small pitches they fold the edge step back.
        e = std::trunc(pitch / 3.0 + 0.99);
        s = n > 1 ? h + pitch - e : length - 2.0 * e;
        // At pitch 0.3 and length 1, e rounds to 1 and s becomes -0.65, which would step
        // backwards. The unrounded third gives e = 0.1 and s = 0.25 instead.
        if (s <= 0.0) {
            e = pitch / 3.0;
            s = n > 1 ? h + pitch - e : length - 2.0 * e;
        }
    }

    AcGePoint3d current = PolarPoint(start, a, e);
    Push(outline, current, 0.0);
    for (int k = 1; k <= n; ++k) {
        const double step = (k == 1 || k == n) ? s : pitch;
        const AcGePoint3d q = PolarPoint(current, a, step);
        // An odd step is a tooth: up by depth at its near side, along, and back down to q on the
        // base line. An even step adds just q, the end of the gap.
        if (k % 2 == 1) {
            Push(outline, PolarPoint(current, t, depth), 0.0);
            Push(outline, PolarPoint(q, t, depth), 0.0);
        }
        Push(outline, q, 0.0);
        current = q;
    }
}

// Teeth on a fixed pitch grid that runs on from the previous segment. carry is the length since
// the last grid mark there, and the result is the same measure for the next segment. Length 10 at
// pitch 3 with carry 0 puts a tooth from 3 to 6 and returns 1; the next such line then starts its
// tooth at 2.
double AddContinuousTeethOnLine(const AcGePoint3d& start, const AcGePoint3d& end, int side, double depth,
                                double pitch, double carry, std::vector<PathVertex>& outline)
{
    if (!LastIs(outline, start)) Push(outline, start, 0.0);
    const double length = Distance3d(start, end);
    const double total = length + carry;
    // Room is needed for a gap and a tooth, so anything up to two pitches stays plain. Returning 0
    // restarts the grid at the next segment.
    if (!(total - 2.0 * pitch > 1e-6) || !(total / pitch <= kMaxToothSteps)) return 0.0;
    const double a = GetAngle(start, end);
    const double t = TeethSide(side, a);
    const int n = static_cast<int>(total / pitch);

    // The first grid mark lies pitch - carry along the line, since carry of that pitch was used up
    // before the corner. It counts as the first of the n marks, which leaves n - 1 steps for the
    // loop.
    AcGePoint3d current = PolarPoint(start, a, pitch - carry);
    Push(outline, current, 0.0);
    for (int k = 1; k <= n - 1; ++k) {
        const AcGePoint3d q = PolarPoint(current, a, pitch);
        if (k % 2 == 1) {
            Push(outline, PolarPoint(current, t, depth), 0.0);
            Push(outline, PolarPoint(q, t, depth), 0.0);
        }
        Push(outline, q, 0.0);
        current = q;
    }
    return total - n * pitch;
}

namespace {

// The tooth loop shared by both arc builders: n steps of phi from angle first, teeth on odd
// steps, the last gap point carrying lastBulge.
void AddArcSteps(const AcGePoint3d& centre, double radius, double first, double phi, double delta, int n,
                 double lastBulge, std::vector<PathVertex>& outline)
{
    // A polyline bulge is the tangent of a quarter of the included angle; its sign follows phi, so
    // clockwise steps get a negative one.
    const double stepBulge = std::tan(phi / 4.0);
    for (int k = 1; k <= n; ++k) {
        const double before = first + (k - 1) * phi;
        const double at = first + k * phi;
        const AcGePoint3d q = PolarPoint(centre, at, radius);
        // The end of a gap leads straight along the radius to the next tooth, hence bulge 0. The
        // arc of that gap is carried by the vertex before it.
        if (k % 2 == 0) {
            Push(outline, q, 0.0);
            continue;
        }
        // A tooth is an arc at radius + delta between two radial sides. The vertex back on the
        // base radius carries the gap that follows; after step n that is the closing stretch, with
        // lastBulge. Callers pass an odd n, because an even last step would not use lastBulge.
        Push(outline, PolarPoint(centre, before, radius + delta), stepBulge);
        Push(outline, PolarPoint(centre, at, radius + delta), 0.0);
        Push(outline, q, k == n ? lastBulge : stepBulge);
    }
}

}  // namespace

void AddSegmentTeethOnArc(const AcGePoint3d& centre, const AcGePoint3d& start, double bulge, int side, double depth,
                          double pitch, std::vector<PathVertex>& outline)
{
    const double r = Distance3d(centre, start);
    const double a0 = GetAngle(centre, start);
    double phi = pitch / r;
    const double sweep = 4.0 * std::fabs(std::atan(bulge));
    const double steps = sweep / phi;
    // The limit is tested before the cast, since converting a double too large for int is
    // undefined. A refused count becomes 0, then -1 below, and ends in the plain arc.
    int n = steps <= kMaxToothSteps ? static_cast<int>(steps) : 0;
    if (n % 2 == 0) n -= 1;
    double h = (sweep - n * phi) / 2.0;
    // Without room for a tooth and two real margins, the start vertex takes the source bulge and
    // the arc passes through unchanged. An exact odd number of steps has h = 0 and ends here as
    // well.
    if (!(sweep - phi >= 0.001) || n <= 0 || !(h > 0.001)) {
        Push(outline, start, bulge);
        return;
    }
    // delta is added to the radius. The signs match TeethSide: side 0 is the right of the travel
    // direction, which is outwards on a counter-clockwise arc (positive bulge) and inwards on a
    // clockwise one.
    double delta = side == 0 ? -depth : depth;
    if (bulge < 0.0) {
        phi = -phi;
        h = -h;
    } else {
        delta = -delta;
    }
    StartArcPiece(outline, start, std::tan(h / 4.0));
    Push(outline, PolarPoint(centre, a0 + h, r), 0.0);
    AddArcSteps(centre, r, a0 + h, phi, delta, n, std::tan(h / 4.0), outline);
}

// The arc counterpart of AddContinuousTeethOnLine. carry comes in and goes out as a length, so it
// can pass between lines and arcs of different radius; it is turned into an angle only for the
// work here.
double AddContinuousTeethOnArc(const AcGePoint3d& centre, const AcGePoint3d& start, double bulge, int side,
                               double depth, double pitch, double carry, std::vector<PathVertex>& outline)
{
    const double r = Distance3d(centre, start);
    const double a0 = GetAngle(centre, start);
    double phi = pitch / r;
    const double sweep = 4.0 * std::fabs(std::atan(bulge));
    const double carried = carry / r;
    const double total = sweep + carried;
    if (!(total - 2.0 * phi > 1e-6) || !(total / phi <= kMaxToothSteps)) {
        Push(outline, start, bulge);
        return 0.0;
    }
    int n = static_cast<int>(total / phi);
    double rest = total - n * phi;
    double first = phi - carried;
    int m = 0;
    // The first grid mark uses one of the n pitches, leaving n - 1 steps, while AddArcSteps needs
    // an odd number. If n - 1 is even, one step is dropped and m = 1 adds its pitch to the closing
    // gap. Radius 10, pitch 2, half circle, no carry: n = 15 becomes 13, and the closing gap spans
    // 0.2 + 0.1416.
    if (n % 2 == 0) {
        n -= 1;
    } else {
        n -= 2;
        m = 1;
    }
    double delta = side == 0 ? -depth : depth;
    if (bulge < 0.0) {
        phi = -phi;
        first = -first;
        rest = -rest;
    } else {
        delta = -delta;
    }
    StartArcPiece(outline, start, std::tan(first / 4.0));
    Push(outline, PolarPoint(centre, a0 + first, r), 0.0);
    AddArcSteps(centre, r, a0 + first, phi, delta, n, std::tan((m * phi + rest) / 4.0), outline);
    // rest was negated for a clockwise arc, so the absolute value is needed to hand on a length.
    return std::fabs(rest * r);
}

// For example, a counter-clockwise quarter turn gives tan(pi / 8), about 0.414; a normal pointing
// down (normalZ = -1) makes it -0.414, the same arc travelled clockwise.
double ArcEntityBulge(double startAngle, double endAngle, double normalZ)
{
    const double sweep = WrapAngle(endAngle - startAngle, 0.0001, 0.0001, WrapOrder::LowerFirst);
    return std::tan(sweep / 4.0) * normalZ;
}

namespace {

// The parsed arguments. partMode is set only when the two points p1 and p2 differ, and it affects
// polylines alone. p3 picks which of the two ways round lies between them; (-1, -1, -1) stands for
// a p3 that was not given.
struct Options {
    double pitch = 0.0;
    double depth = 0.0;
    std::string layer;
    bool erase = false;
    bool continuous = false;
    bool partMode = false;
    AcGePoint3d p1, p2;
    AcGePoint3d p3{-1.0, -1.0, -1.0};
};

// The cast to unsigned char is required: toupper is undefined for the negative values a plain char
// can hold. Null text becomes an empty string.
std::string Upper(const char* text)
{
    std::string s = text != nullptr ? text : "";
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A 2-D point gets z = 0 rather than whatever its third coordinate holds. On failure pt is left as
// it was.
bool ReadPoint(const resbuf* rb, AcGePoint3d& pt)
{
    if (rb == nullptr) return false;
    if (rb->restype == RTPOINT) {
        pt.set(rb->resval.rpoint[0], rb->resval.rpoint[1], 0.0);
        return true;
    }
    if (rb->restype == RT3DPOINT) {
        pt.set(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
        return true;
    }
    return false;
}

bool IsText(const resbuf* rb) { return rb != nullptr && rb->restype == RTSTR; }

// Turns a null string into an empty one, so callers may read the first character without a test.
// rb itself must not be null; IsText is called first for that.
const char* TextOf(const resbuf* rb) { return rb->resval.rstring != nullptr ? rb->resval.rstring : ""; }

// Reads the arguments after the set; false for the usage line.
bool ReadOptions(const resbuf* rb, Options& o)
{
    if (!ReadNumberItem(rb, o.pitch)) return false;
    rb = rb->rbnext;
    if (!ReadNumberItem(rb, o.depth)) return false;
    // A pitch that is no length at all would never end a line's pattern.
    if (!std::isfinite(o.pitch) || o.pitch <= 0.0 || !std::isfinite(o.depth)) return false;
    rb = rb->rbnext;
    if (!IsText(rb)) return false;
    o.layer = TextOf(rb);
    rb = rb->rbnext;
    if (!IsText(rb)) return false;
    const std::string yn = Upper(TextOf(rb));
    // Any other text, including an empty one, means the source is kept.
    o.erase = yn == "YES" || yn == "Y";
    rb = rb->rbnext;
    if (rb == nullptr) return false;
    bool partFlag = false;
    if (rb->restype == RTSTR)
        partFlag = TextOf(rb)[0] == '2';
    else if (rb->restype == RTSHORT)
        partFlag = rb->resval.rint == 2;
    else if (rb->restype == RTLONG)
        partFlag = rb->resval.rlong == 2;
    else
        return false;
    rb = rb->rbnext;
    if (!IsText(rb)) return false;
    o.continuous = Upper(TextOf(rb)) == "C";
    if (partFlag) {
        rb = rb->rbnext;
        if (!ReadPoint(rb, o.p1)) return false;
        rb = rb->rbnext;
        if (!ReadPoint(rb, o.p2)) return false;
        rb = rb->rbnext;
        // p3 is optional: a missing or unusable item does not refuse the call but falls back to
        // the marker value.
        if (!ReadPoint(rb, o.p3)) o.p3.set(-1.0, -1.0, -1.0);
        o.partMode = o.p1 != o.p2;
    }
    return true;
}

// One vertex of a polyline as read from the source.
struct SourceVertex {
    AcGePoint3d pt;
    AcGePoint2d pt2d;
    double bulge = 0.0;
};

enum class SourceKind { Line, Arc, Circle, Polyline };

// What a source entity hands over; read while it is open, used after it is closed.
struct Source {
    SourceKind kind = SourceKind::Line;
    AcGePoint3d start, end, centre;
    double bulge = 0.0;
    double radius = 0.0;
    std::vector<SourceVertex> verts;
    bool closed = false;
    int side = 0;
    std::string layer;
    Adesk::UInt16 colour = 256;
};

// Which way a closed polyline runs, from its signed area with the arcs' circular segments: 1
// counter-clockwise, 0 clockwise, open or without area. The ray probes of the shared
// orientation test give the same answer on a simple outline but ask the whole polyline once per
// probe, and a toothed outline (whose rays keep meeting its own teeth) made that quadratic.
int SideOf(const AcDbPolyline* pl)
{
    const unsigned int nv = pl->numVerts();
    if (!pl->isClosed() || nv < 2) return 0;
    double area = 0.0;
    for (unsigned int i = 0; i < nv; ++i) {
        AcGePoint2d a, b;
        pl->getPointAt(i, a);
        pl->getPointAt((i + 1) % nv, b);
        double bulge = 0.0;
        pl->getBulgeAt(i, bulge);
        // Shoelace term of the chord. Between straight vertices this is the whole share of the
        // segment; counter-clockwise outlines sum to a positive area.
        area += (a.x * b.y - b.x * a.y) / 2.0;
        const double chord = a.distanceTo(b);
        if (bulge == 0.0 || !(chord > 1e-12)) continue;
        // The arc adds the circular segment between itself and its chord, r * r / 2 * (sweep -
        // sin(sweep)). Bulge 1 on a chord of 2 gives sweep pi, r = 1 and an area of pi / 2, half
        // the unit disc.
        const double sweep = 4.0 * std::atan(std::fabs(bulge));
        const double r = chord / (2.0 * std::sin(sweep / 2.0));
        // A positive bulge runs counter-clockwise, its arc out to the right of the chord.
        area += (bulge > 0.0 ? 1.0 : -1.0) * r * r / 2.0 * (sweep - std::sin(sweep));
    }
    return area > 0.0 ? 1 : 0;
}

// Copies what the builders need and closes the entity on both the known and the unknown path, so
// that EraseSource can open it for writing later. False means the entity did not open or is of a
// kind that gets no teeth.
bool ReadSource(AcDbObjectId id, Source& src)
{
    AcDbEntity* ent = nullptr;
    if (acdbOpenObject(ent, id, AcDb::kForRead) != Acad::eOk || ent == nullptr) return false;
    bool known = true;
    if (const AcDbLine* line = AcDbLine::cast(ent)) {
        src.kind = SourceKind::Line;
        src.start = line->startPoint();
        src.end = line->endPoint();
    } else if (const AcDbArc* arc = AcDbArc::cast(ent)) {
        // World end points and centre: an arc seen from below travels clockwise from its start.
        src.kind = SourceKind::Arc;
        arc->getStartPoint(src.start);
        arc->getEndPoint(src.end);
        src.centre = arc->center();
        src.bulge = ArcEntityBulge(arc->startAngle(), arc->endAngle(), arc->normal().z);
    } else if (const AcDbCircle* circle = AcDbCircle::cast(ent)) {
        src.kind = SourceKind::Circle;
        src.centre = circle->center();
        src.radius = circle->radius();
        // A circle has no start of its own; angle 0 is chosen, and the outline both begins and
        // closes there.
        src.start = PolarPoint(src.centre, 0.0, src.radius);
    } else if (const AcDbPolyline* pl = AcDbPolyline::cast(ent)) {
        src.kind = SourceKind::Polyline;
        src.closed = pl->isClosed();
        src.side = SideOf(pl);
        const unsigned int nv = pl->numVerts();
        src.verts.resize(nv);
        for (unsigned int i = 0; i < nv; ++i) {
            // Both forms are kept: the 3-D point is compared with p1, p2 and p3 and copied outside
            // the toothed stretch, while Flattened builds on the 2-D one.
            pl->getPointAt(i, src.verts[i].pt);
            pl->getPointAt(i, src.verts[i].pt2d);
            pl->getBulgeAt(i, src.verts[i].bulge);
        }
    } else {
        known = false;
    }
    if (known) {
        src.layer = ent->layerName();
        src.colour = ent->colorIndex();
    }
    ent->close();
    return known;
}

// The stretch of a polyline that gets teeth, and what is copied around it.
struct Work {
    std::vector<SourceVertex> verts;  // W
    bool wClosed = false;
    std::vector<PathVertex> before, after;
    bool resultClosed = false;
};

enum class PartResult { Ok, Refused };

PathVertex AsPathVertex(const SourceVertex& v)
{
    PathVertex p;
    p.pt = v.pt;
    p.bulge = v.bulge;
    return p;
}

SourceVertex Flattened(const SourceVertex& v)
{
    // W is built from 2-D points, as a polyline made for the computation would give them.
    SourceVertex f;
    f.pt2d = v.pt2d;
    f.pt = AcGePoint3d(v.pt2d.x, v.pt2d.y, 0.0);
    f.bulge = v.bulge;
    return f;
}

// Divides the vertices at p1 and p2. On a closed square 0 to 3 with p1 at 1 and p2 at 3, p3 at 2
// gives the direct stretch 1, 2, 3 with 0 before it; p3 at 0 gives the wrapped stretch 3, 0, 1
// with 2 before it.
PartResult SplitForPart(const Source& src, const Options& o, Work& w)
{
    const int nv = static_cast<int>(src.verts.size());
    int j1 = 0, j2 = 0, j3 = 0, found = 0;
    // Each vertex counts for at most one of the points, and an index whose point is not found
    // stays 0.
    for (int i = 0; i < nv && found < 3; ++i) {
        const AcGePoint3d& q = src.verts[i].pt;
        if (q == o.p1) {
            j1 = i;
            ++found;
        } else if (q == o.p2) {
            j2 = i;
            ++found;
        } else if (q == o.p3) {
            j3 = i;
            ++found;
        }
    }
    // Ordering the two indexes makes the result independent of which end was given first.
    if (j1 > j2) std::swap(j1, j2);
    // Without p3 the choice between the two ways round is open, unless the points are neighbours,
    // where the single segment between them is taken, or the lower index is 0, where j3 = 0
    // selects the direct stretch.
    if (found < 3 && j2 - j1 != 1 && j1 != 0) return PartResult::Refused;
    const bool direct = (found < 3 && j2 - j1 == 1) || (j1 <= j3 && j3 <= j2);
    if (direct) {
        for (int i = j1; i <= j2; ++i) w.verts.push_back(Flattened(src.verts[i]));
        for (int i = 0; i < j1; ++i) w.before.push_back(AsPathVertex(src.verts[i]));
        for (int i = j2 + 1; i < nv; ++i) w.after.push_back(AsPathVertex(src.verts[i]));
        w.resultClosed = src.closed;
        return PartResult::Ok;
    }
    // The wrapped stretch runs over the closing segment, which an open polyline lacks.
    if (!src.closed) return PartResult::Refused;
    for (int i = j2; i < nv; ++i) w.verts.push_back(Flattened(src.verts[i]));
    for (int i = 0; i <= j1; ++i) w.verts.push_back(Flattened(src.verts[i]));
    // The remaining vertices go in front, so the cyclic order is kept and the closing segment of
    // the result joins the end of the stretch to them.
    for (int i = j1 + 1; i < j2; ++i) w.before.push_back(AsPathVertex(src.verts[i]));
    w.resultClosed = true;
    return PartResult::Ok;
}

// Centre of the arc from a to b with that bulge (b not 0, a and b apart).
bool ArcCentre(const AcGePoint3d& a, const AcGePoint3d& b, double bulge, AcGePoint3d& centre)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double chord = std::sqrt(dx * dx + dy * dy);
    if (!(chord > 1e-10) || bulge == 0.0 || !std::isfinite(bulge)) return false;
    // Distance from the chord's middle to the centre, to the left of a -> b for a positive bulge.
    const double offset = chord * (1.0 - bulge * bulge) / (4.0 * bulge);
    // (-dy, dx) / chord is the unit vector to the left of the chord. From (0, 0) to (2, 0) with
    // bulge 0.414 the offset is 1 and the centre (1, 1); with bulge 1 it is 0 and the centre is
    // the middle of the chord. Beyond a half turn the offset changes sign.
    centre.set((a.x + b.x) / 2.0 - dy / chord * offset, (a.y + b.y) / 2.0 + dx / chord * offset, a.z);
    return true;
}

struct Segment {
    AcGePoint3d start, end, centre;
    double bulge = 0.0;
    bool arc = false;
};

std::vector<Segment> SegmentsOf(const Work& w)
{
    std::vector<Segment> segs;
    const std::size_t nv = w.verts.size();
    // A closed stretch has one more segment, from the last vertex back to the first. The empty
    // case is tested first because nv - 1 would wrap round in an unsigned type.
    const std::size_t count = nv == 0 ? 0 : (w.wClosed ? nv : nv - 1);
    for (std::size_t k = 0; k < count; ++k) {
        Segment s;
        s.start = w.verts[k].pt;
        s.end = w.verts[(k + 1) % nv].pt;
        s.bulge = w.verts[k].bulge;
        // A bulged segment without a usable centre, such as one with coinciding ends, is handled
        // as a line.
        s.arc = s.bulge != 0.0 && ArcCentre(s.start, s.end, s.bulge, s.centre);
        segs.push_back(s);
    }
    return segs;
}

// The extra 1 makes every segment count, so a polyline of very many tiny segments also runs into
// kMaxToothSteps.
double StepsOf(const Segment& s, double pitch)
{
    if (!s.arc) return Distance3d(s.start, s.end) / pitch + 1.0;
    const double sweep = 4.0 * std::fabs(std::atan(s.bulge));
    return sweep * Distance3d(s.centre, s.start) / pitch + 1.0;
}

void ToothPolylineSegments(const Work& w, int side, const Options& o, std::vector<PathVertex>& outline)
{
    double carry = 0.0;
    // The segments must be taken in drawing order: carry links each one to the next, and the
    // builders look at the last vertex in outline to join the pieces.
    for (const Segment& s : SegmentsOf(w)) {
        if (s.arc) {
            if (o.continuous)
                carry = AddContinuousTeethOnArc(s.centre, s.start, s.bulge, side, o.depth, o.pitch, carry, outline);
            else
                AddSegmentTeethOnArc(s.centre, s.start, s.bulge, side, o.depth, o.pitch, outline);
        } else {
            if (o.continuous)
                carry = AddContinuousTeethOnLine(s.start, s.end, side, o.depth, o.pitch, carry, outline);
            else
                AddSegmentTeethOnLine(s.start, s.end, side, o.depth, o.pitch, outline);
        }
    }
}

void ToothArc(const AcGePoint3d& centre, const AcGePoint3d& start, double bulge, const Options& o,
              std::vector<PathVertex>& outline)
{
    if (o.continuous)
        AddContinuousTeethOnArc(centre, start, bulge, 0, o.depth, o.pitch, 0.0, outline);
    else
        AddSegmentTeethOnArc(centre, start, bulge, 0, o.depth, o.pitch, outline);
}

// PassOver skips this source and goes on with the next one; EndCall stops the whole command.
enum class Built { Outline, PassOver, EndCall };

// Builds the outline of one source; EndCall after the part-mode message.
Built BuildOutline(const Source& src, const Options& o, std::vector<PathVertex>& outline, bool& closed)
{
    switch (src.kind) {
    case SourceKind::Line:
        // The limit is checked here although the builder has it too: the builder would give a
        // plain line, whereas this leaves the source without any new polyline.
        if (Distance3d(src.start, src.end) / o.pitch > kMaxToothSteps) return Built::PassOver;
        if (o.continuous)
            AddContinuousTeethOnLine(src.start, src.end, 0, o.depth, o.pitch, 0.0, outline);
        else
            AddSegmentTeethOnLine(src.start, src.end, 0, o.depth, o.pitch, outline);
        Push(outline, src.end, 0.0);
        closed = false;
        return Built::Outline;
    case SourceKind::Arc: {
        const double r = Distance3d(src.centre, src.start);
        if (4.0 * std::fabs(std::atan(src.bulge)) * r / o.pitch > kMaxToothSteps) return Built::PassOver;
        ToothArc(src.centre, src.start, src.bulge, o, outline);
        Push(outline, src.end, 0.0);
        closed = false;
        return Built::Outline;
    }
    case SourceKind::Circle: {
        if (geo::kTwoPi * src.radius / o.pitch > kMaxToothSteps) return Built::PassOver;
        // One whole clockwise turn, as the bulge of a quarter turn's tangent reads.
        const double bulge = -std::tan(geo::kTwoPi * 0.25);
        // Travelled clockwise with side 0, a circle gets its teeth towards the centre for a
        // positive depth and away from it for a negative one.
        ToothArc(src.centre, src.start, bulge, o, outline);
        // The plain-arc fallback leaves a single vertex, which cannot describe a full circle; a
        // bulge of -1 is a clockwise half turn.
        if (outline.size() < 2) {
            // No tooth fits: the circle itself, as two half circles.
            outline.clear();
            Push(outline, src.start, -1.0);
            Push(outline, PolarPoint(src.centre, geo::kPi, src.radius), -1.0);
        }
        closed = true;
        return Built::Outline;
    }
    case SourceKind::Polyline: break;
    }

    Work w;
    if (o.partMode) {
        if (SplitForPart(src, o, w) == PartResult::Refused) {
            acutPrintf(kPartPointsError);
            return Built::EndCall;
        }
    } else {
        w.verts = src.verts;
        w.wClosed = src.closed;
        w.resultClosed = src.closed;
    }
    if (w.verts.empty()) return Built::PassOver;
    double steps = 0.0;
    // The steps are added up over the whole stretch, so the limit holds for the outline and not
    // just for one segment.
    for (const Segment& s : SegmentsOf(w)) steps += StepsOf(s, o.pitch);
    if (!(steps <= kMaxToothSteps)) return Built::PassOver;

    // The copied vertices must stand first, as the builders append to whatever is there.
    outline = w.before;
    ToothPolylineSegments(w, src.side, o, outline);
    // An open stretch ends at a vertex that no segment pushed. Keeping its bulge preserves the
    // curve from there to the first vertex of after, or across the closing segment.
    if (!w.wClosed) Push(outline, w.verts.back().pt, w.verts.back().bulge);
    outline.insert(outline.end(), w.after.begin(), w.after.end());
    closed = w.resultClosed;
    return Built::Outline;
}

// z is not tested because only x, y and the bulge go into the new polyline.
bool AllFinite(const std::vector<PathVertex>& outline)
{
    for (const PathVertex& v : outline)
        if (!std::isfinite(v.pt.x) || !std::isfinite(v.pt.y) || !std::isfinite(v.bulge)) return false;
    return true;
}

enum class Appended { Yes, No, EndCall };

// Adds the polyline to model space. On Yes the database owns it and pl is empty; on No pl still
// owns it and frees it. A missing database or model space would fail for the remaining sources as
// well, so that gives EndCall.
Appended AppendOutline(std::unique_ptr<AcDbPolyline>& pl)
{
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* table = nullptr;
    if (db == nullptr || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk || table == nullptr) {
        acutPrintf("\n failed!");
        return Appended::EndCall;
    }
    AcDbBlockTableRecord* space = nullptr;
    if (table->getAt("*Model_Space", space, AcDb::kForWrite) != Acad::eOk || space == nullptr) {
        table->close();
        acutPrintf("\nfailed!");
        return Appended::EndCall;
    }
    table->close();
    AcDbObjectId id;
    bool ok = false;
    if (g_failNextAppend)
        g_failNextAppend = false;
    else
        ok = space->appendAcDbEntity(id, pl.get()) == Acad::eOk;
    space->close();
    if (!ok) return Appended::No;
    // Ownership is released before closing: an object in the database must be closed, and deleting
    // it through the pointer would leave the database with a dangling entry.
    pl.release()->close();
    return Appended::Yes;
}

void EraseSource(AcDbObjectId id)
{
    AcDbEntity* ent = nullptr;
    if (acdbOpenObject(ent, id, AcDb::kForWrite) != Acad::eOk || ent == nullptr) return;
    ent->erase();
    ent->close();
}

// Frees the set the call made for a single entity name.
struct OwnedSet {
    ads_name name = {0, 0};
    bool owned = false;
    ~OwnedSet()
    {
        if (owned) acedSSFree(name);
    }
};

}  // namespace

void LispSPop(const resbuf* args)
{
    const resbuf* rb = args;
    if (rb == nullptr || (rb->restype != RTPICKS && rb->restype != RTENAME)) {
        acutPrintf(kUsage);
        return;
    }
    Options o;
    // All arguments are checked before a set is made or the drawing touched, so a usage error
    // changes nothing.
    if (!ReadOptions(rb->rbnext, o)) {
        acutPrintf(kUsage);
        return;
    }

    OwnedSet set;
    if (rb->restype == RTENAME) {
        if (acedSSAdd(rb->resval.rlname, nullptr, set.name) != RTNORM) return;
        set.owned = true;
    } else {
        set.name[0] = rb->resval.rlname[0];
        set.name[1] = rb->resval.rlname[1];
    }
    Adesk::Int32 length = 0;
    if (acedSSLength(set.name, &length) != RTNORM || length <= 0) return;

    CDocLock lock;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name ename;
        AcDbObjectId id;
        // A name that no longer leads to an object is skipped and the rest of the set is still
        // worked through.
        if (acedSSName(set.name, i, ename) != RTNORM || acdbGetObjectId(id, ename) != Acad::eOk) continue;
        Source src;
        if (!ReadSource(id, src)) continue;

        std::vector<PathVertex> outline;
        bool closed = false;
        const Built built = BuildOutline(src, o, outline, closed);
        // Outlines already added for earlier sources stay in the drawing.
        if (built == Built::EndCall) return;
        if (built == Built::PassOver || outline.empty() || !AllFinite(outline)) continue;

        auto pl = std::make_unique<AcDbPolyline>();
        // Widths 0, what the default would give a new polyline; the default looks up the
        // polyline's constant width at every vertex, quadratic in a long outline.
        for (const PathVertex& v : outline)
            pl->addVertexAt(pl->numVerts(), AcGePoint2d(v.pt.x, v.pt.y), v.bulge, 0.0, 0.0);
        pl->setClosed(closed);
        // If the requested layer is refused, the outline falls back to the layer and colour of its
        // source; on the requested layer it takes the layer's colour.
        if (pl->setLayer(o.layer.c_str()) == Acad::eOk) {
            pl->setColorIndex(AcDb::kColorByLayer);
        } else {
            pl->setColorIndex(src.colour);
            pl->setLayer(src.layer.c_str());
        }
        const Appended appended = AppendOutline(pl);
        if (appended == Appended::EndCall) return;
        // A source is only erased once its outline stands in the drawing.
        if (appended == Appended::Yes && o.erase) EraseSource(id);
    }
}
