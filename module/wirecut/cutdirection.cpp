/*
 * Tags wire paths with a cutting direction, and cuts, removes or resolves a round notch at their
 * entry. Such a path is an open polyline whose second vertex comes back as the last, with segment
 * 0 as the lead-in. LispADir records a direction through TagDirection. LispArpOil merges segments
 * and passes the entities to EditOilHole, which picks AddOilHole, RemoveOilHole or
 * CheckShowOilHole by mode letter and updates the notch record. A notched path runs P0, A, B, P3
 * ... Y, C, A, and the notch functions index vertices by that order.
 */
#include "wirecut/cutdirection.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "common/containment.h"
#include "common/dbutils.h"
#include "common/geomhelpers.h"
#include "common/polyedit.h"
#include "common/polysegment.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/win.h"
#include "wirecut/chain.h"
#include "wirecut/cutdirection_internal.h"
#include "wirecut/wirepath.h"
#include "wirecut/wirepathargs.h"
#include "wirecut/wirepathparams.h"

namespace {

using wpargs::NextItem;

constexpr double kSameCircleTol = 0.001;
// The smallest height AddOilHole accepts is also the smallest recorded height EditOilHole takes
// for a notch, so both uses must change together.
constexpr double kMinOilHeight = 0.0001;
constexpr double kMinHoleRadius = 1e-5;
const char* const kParamError = "\nParam(ads_name) error!";
const char* const kXDataError =
    "XDATA ERROR! , the wpath hasn't oil hole but what has displayed in the xdate\n Compel Quorvex to dispose ??";

struct Vtx {
    AcGePoint2d pt;
    double bulge = 0.0;
};



AcGePoint3d P3(const AcGePoint2d& p) { return AcGePoint3d(p.x, p.y, 0.0); }
AcGePoint2d P2(const AcGePoint3d& p) { return AcGePoint2d(p.x, p.y); }

std::vector<Vtx> VerticesOf(const AcDbPolyline* pl)
{
    std::vector<Vtx> v(pl->numVerts());
    for (unsigned int i = 0; i < v.size(); ++i) {
        v[i].pt = PolylineVertex2d(pl, i);
        v[i].bulge = PolylineBulge(pl, i);
    }
    return v;
}

bool ArcSegment(const AcDbPolyline* pl, unsigned int i, AcGeCircArc2d& arc)
{
    return pl->segType(i) == AcDbPolyline::kArc && pl->getArcSegAt(i, arc) == Acad::eOk;
}

bool SameCircle(const AcGeCircArc2d& a, const AcGeCircArc2d& b)
{
    return a.center().distanceTo(b.center()) <= kSameCircleTol && std::fabs(a.radius() - b.radius()) <= kSameCircleTol;
}

// Segments from .. to (inclusive) are all arcs of one circle; its centre and radius are written.
bool ArcsOfOneCircle(const AcDbPolyline* pl, unsigned int from, unsigned int to, AcGePoint2d& centre, double& radius)
{
    // An empty range, such as 2 to n - 3 on a path of four vertices, is no circle. The arcs are
    // compared with the first one, so small differences cannot add up along the range.
    if (from > to) return false;
    AcGeCircArc2d first;
    for (unsigned int i = from; i <= to; ++i) {
        AcGeCircArc2d arc;
        if (!ArcSegment(pl, i, arc)) return false;
        if (i == from) first = arc;
        else if (!SameCircle(first, arc)) return false;
    }
    centre = first.center();
    radius = first.radius();
    return true;
}

// The two halves of the notch (segments 1 and n - 2): arcs of one sense and one circle.
bool NotchShows(const AcDbPolyline* path)
{
    const unsigned int n = path->numVerts();
    if (n < 4) return false;
    const double b1 = PolylineBulge(path, 1);
    const double bl = PolylineBulge(path, n - 2);
    if (b1 == 0.0 || bl == 0.0 || b1 * bl < -0.0001) return false;
    AcGeCircArc2d first, last;
    // An entry in the middle of a round side passes this test too; EditOilHole therefore looks at
    // the recorded height before it removes a notch.
    return ArcSegment(path, 1, first) && ArcSegment(path, n - 2, last) && SameCircle(first, last);
}

// Polar angle about the centre from `from` to `to` in the arc's turning sense, at least 0.0001.
double SweptAngle(const AcGePoint2d& centre, const AcGePoint2d& from, const AcGePoint2d& to, bool clockwise)
{
    const double af = GetAngle(P3(centre), P3(from));
    const double at = GetAngle(P3(centre), P3(to));
    // Counterclockwise from 350° to 10° the raw difference is -340°, which comes out as 20°.
    return WrapAngle(clockwise ? af - at : at - af, 0.0001, HUGE_VAL);
}

double ArcBulge(const AcGePoint2d& centre, const AcGePoint2d& from, const AcGePoint2d& to, bool clockwise)
{
    const double b = std::tan(SweptAngle(centre, from, to, clockwise) / 4.0);
    return clockwise ? -b : b;
}

bool IsPathWithLeadIn(const AcDbPolyline* pl)
{
    const unsigned int n = pl->numVerts();
    return n >= 3 && PolylineVertex2d(pl, 1) == PolylineVertex2d(pl, n - 1);
}

// Appends a circle on the layer; false (and nothing left behind) when the append fails.
bool AppendCircle(const AcGePoint3d& centre, double radius, const char* layer)
{
    auto circle = std::make_unique<AcDbCircle>(centre, AcGeVector3d(0.0, 0.0, 1.0), radius);
    if (layer != nullptr) circle->setLayer(layer);
    if (AppendToModelSpace(circle.get()).isNull()) return false;
    circle.release();
    return true;
}

// Owns the layer name a path hands out.
struct LayerName {
    char* text = nullptr;
    ~LayerName() { FreeAcutString(text); }
};

// ---- tzk_adir ----------------------------------------------------------------------------------

// Twice the radius the range's segments share, or 0 when one is straight or the radii differ.
double CommonArcDiameter(const AcDbPolyline* loop)
{
    // Only radii are compared, with the first as reference: 5 and 5.005 give 10, 5 and 5.02 give
    // 0. The loop is closed, so its closing segment counts as well.
    std::optional<double> e;
    bool stuck = false;  // a straight segment or a second radius: 0 from here on
    for (unsigned int k = 0; k < loop->numVerts() && !stuck; ++k) {
        AcGeCircArc2d arc;
        if (PolylineBulge(loop, k) == 0.0 || !ArcSegment(loop, k, arc)) {
            stuck = true;
        } else if (!e) {
            e = arc.radius();
        } else if (std::fabs(arc.radius() - *e) > 0.01) {
            stuck = true;
        }
    }
    return stuck || !e ? 0.0 : 2.0 * *e;
}

bool TagDirection(AcDbObjectId id, const CString& direction, bool keepTagged)
{
    // The result is ignored because an entity that is already a lightweight polyline fails this
    // step and is still wanted.
    ConvertToLightweightPolyline(id);
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
    const bool usable = !pl->isClosed() && pl->numVerts() >= 3;
    const std::vector<Vtx> v = usable ? VerticesOf(pl) : std::vector<Vtx>();
    pl->close();
    if (!usable) return false;
    if (keepTagged && HasXData(id, kWirDirApp)) return false;

    const std::size_t n = v.size();
    std::size_t from = 0, to = n - 1;
    // The closed loop must not repeat its first vertex. Of six vertices, a path with a lead-in
    // gives 1 to 4, and one whose last vertex repeats the first gives 0 to 4. The bulge of the
    // last vertex taken then shapes the closing segment.
    if (v[1].pt == v[n - 1].pt) {
        from = 1;
        to = n - 2;
    } else if (v[n - 1].pt == v[0].pt) {
        to = n - 2;
    }
    auto loop = std::make_unique<AcDbPolyline>();
    for (std::size_t i = from; i <= to; ++i) loop->addVertexAt(loop->numVerts(), v[i].pt, v[i].bulge, -1.0, -1.0);
    loop->setClosed(true);

    const double diameter = CommonArcDiameter(loop.get());
    CString text = direction;
    // Only A measures the loop; other text is written as it came. A negative orientation leaves
    // the entity untagged.
    if (direction == "A") {
        const int orientation = GetPolylineDirection(loop.get());
        if (orientation < 0) return false;
        text = orientation == 0 ? "0" : "1";
    }
    return WriteWirDir(id, text.GetString(), diameter);
}

// ---- the notch ---------------------------------------------------------------------------------

// Included angle of the notch arc of chord w and height h, as the bulge of each of its halves;
// negative when C -> A -> B turns clockwise.
double NotchBulge(double h, double w, const AcGePoint2d& c, const AcGePoint2d& a, const AcGePoint2d& b)
{
    // h = 1 and w = 4 give rho = (1 + 4) / 2 = 2.5 and an angle of 2 atan(2 / 1.5), about 106.3°.
    // Each half sweeps 53.1°, so its bulge is tan(13.3°), about 0.236. A height above the radius
    // means more than a half circle, so the angle is then taken the other way round.
    const double rho = (h * h + w * w / 4.0) / (2.0 * h);
    double phi = 2.0 * std::atan2(w / 2.0, std::fabs(rho - h));
    if (h > rho) phi = geo::kTwoPi - phi;
    const double beta = std::tan(phi / 8.0);
    const AcGeVector2d ca = a - c, ab = b - a;
    return ca.x * ab.y - ca.y * ab.x < 0.0 ? -beta : beta;
}

// Pn-2 -> P1 -> P2 runs on one straight line.
bool StraightThrough(const AcGePoint2d& before, const AcGePoint2d& at, const AcGePoint2d& after)
{
    const AcGeVector2d u = at - before, v = after - at;
    const double lu = u.length(), lv = v.length();
    if (lu <= AcGeContext::gTol.equalPoint() || lv <= AcGeContext::gTol.equalPoint()) return false;
    // The cross product is held against both lengths, so the limit is on the sine of the bend
    // whatever the size. The positive dot product rules out a path that doubles back.
    const double cross = u.x * v.y - u.y * v.x;
    return u.dotProduct(v) > 0.0 && std::fabs(cross) <= 1e-8 * lu * lv;
}

}  // namespace

bool IsWithinQuarterTurn(double a, double b)
{
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    a = WrapAngle(a, -1e-6, HUGE_VAL);
    b = WrapAngle(b, -1e-6, HUGE_VAL);
    double c = WrapAngle(std::fabs(a - b), -HUGE_VAL, -1e-9);
    // Either way round: 0.1 and 6.2 lie 0.18 apart.
    c = std::min(c, geo::kTwoPi - c);
    // An exact quarter turn does not count as within.
    return c - geo::kHalfPi < -1e-9;
}

void FreeAcutString(char*& text)
{
    if (text != nullptr) acutDelString(text);
    text = nullptr;
}

bool ConvertToLightweightPolyline(AcDbObjectId id)
{
    AcDb2dPolyline* old = nullptr;
    if (acdbOpenObject(old, id, AcDb::kForWrite) != Acad::eOk) return false;
    auto lightweight = std::make_unique<AcDbPolyline>();
    AcDbEntity* entity = old;
    // With true the new polyline takes over the old one's id, so ids held by callers keep working.
    // The old object is closed here only when the conversion fails.
    if (lightweight->convertFrom(entity, true) != Acad::eOk) {
        old->close();
        return false;
    }
    // It holds the old polyline's slot now; the database owns it.
    lightweight.release()->close();
    return true;
}

// The path must be open for write. P0, P1, P2 ... Pn-2, P1 becomes P0, A, B, P2 ... Pn-2, C, A:
// the apex A takes the entry's place and B and C end the chord of width w. Everything is checked
// and computed before the first write, so a false leaves the path unchanged.
bool AddOilHole(AcDbPolyline* path, double h, double w)
{
    if (path == nullptr) return false;
    CDocLock lock;
    const unsigned int n = path->numVerts();
    if (n < 4 || !IsPathWithLeadIn(path)) return false;
    if (!(w > 0.0) || !(h >= kMinOilHeight) || !wpargs::Usable(w) || !wpargs::Usable(h)) return false;

    const AcGePoint2d p0 = PolylineVertex2d(path, 0), p1 = PolylineVertex2d(path, 1), p2 = PolylineVertex2d(path, 2);
    const AcGePoint2d before = PolylineVertex2d(path, n - 2);
    const double b1 = PolylineBulge(path, 1), bl = PolylineBulge(path, n - 2);
    const double lead = GetAngle(P3(p0), P3(p1));

    AcGePoint3d apex, b, c;
    std::optional<AcGeCircArc2d> circle;
    // The sides before and after the entry must both be straight, or both be arcs of one circle
    // and one sense; a mixed entry gets no notch.
    if (b1 == 0.0 && bl == 0.0) {
        // A corner entry has no straight side to cut into, and the chord must stay on it.
        if (!StraightThrough(before, p1, p2)) return false;
        if (w / 2.0 >= p1.distanceTo(p2) || w / 2.0 >= before.distanceTo(p1)) return false;
        const double d = GetAngle(P3(p1), P3(p2));
        double t = d - geo::kHalfPi;
        // Of the two directions square to the side, the one within a quarter turn of the lead-in
        // is taken, so the apex lies beyond the side as seen from P0.
        if (!IsWithinQuarterTurn(lead, t)) t = d + geo::kHalfPi;
        apex = PolarPoint(P3(p1), t, h);
        b = PolarPoint(P3(p1), d, w / 2.0);
        c = PolarPoint(P3(p1), d, -w / 2.0);
    } else if (b1 != 0.0 && bl != 0.0 && b1 * bl > 0.0) {
        AcGeCircArc2d first, last;
        if (!ArcSegment(path, 1, first) || !ArcSegment(path, n - 2, last) || !SameCircle(first, last)) return false;
        const double r = first.radius();
        if (w >= 2.0 * r) return false;
        // With r = 5 and w = 6 half the chord spans asin(0.6), about 36.9°. Both arcs beside the
        // entry must sweep more than that, or B or C would pass the next vertex.
        const double halfAngle = std::asin(w / (2.0 * r));
        if (halfAngle >= first.endAng() - first.startAng() || halfAngle >= last.endAng() - last.startAng()) return false;
        const AcGePoint3d centre = P3(first.center());
        const double s = GetAngle(centre, P3(p1));
        // The chord's middle lies inside the circle, at distance 4 for r = 5 and w = 6. The height
        // is measured from there, outwards when the lead-in runs outwards and towards the centre
        // otherwise.
        const AcGePoint3d mid = PolarPoint(centre, s, std::sqrt(r * r - w * w / 4.0));
        const double g = IsWithinQuarterTurn(lead, s) ? 1.0 : -1.0;
        apex = PolarPoint(mid, s, g * h);
        // u is the direction of travel at the entry, so B lies ahead of it and C behind, as on a
        // straight side.
        const double u = first.isClockWise() ? s - geo::kHalfPi : s + geo::kHalfPi;
        b = PolarPoint(mid, u, w / 2.0);
        c = PolarPoint(mid, u, -w / 2.0);
        circle = first;
    } else {
        return false;
    }

    const AcGePoint2d a2 = P2(apex), b2 = P2(b), c2 = P2(c);
    const double beta = NotchBulge(h, w, c2, a2, b2);
    // Once A is inserted at 1, the old entry is vertex 2 and becomes B, keeping its bulge. C goes
    // in before the last vertex, and the last becomes A, so the path still passes
    // IsPathWithLeadIn.
    path->addVertexAt(1, a2, beta, -1.0, -1.0);
    path->setPointAt(2, b2);
    path->addVertexAt(path->numVerts() - 1, c2, beta, -1.0, -1.0);
    const unsigned int last = path->numVerts() - 1;
    path->setPointAt(last, a2);
    if (circle) {
        const bool cw = circle->isClockWise();
        const AcGePoint2d centre = circle->center();
        // The arcs beside the notch now begin at B and end at C, so they are shorter and their old
        // bulges no longer fit.
        path->setBulgeAt(2, ArcBulge(centre, b2, PolylineVertex2d(path, 3), cw));
        path->setBulgeAt(last - 2, ArcBulge(centre, PolylineVertex2d(path, last - 2), c2, cw));
    }
    return true;
}

bool RemoveOilHole(AcDbPolyline* path)
{
    if (path == nullptr) return false;
    CDocLock lock;
    const unsigned int n = path->numVerts();
    // P0, A, B, P3 ... Y, C, A; anything else is not a notch this function cut.
    if (n < 6 || !IsPathWithLeadIn(path) || !NotchShows(path)) return false;

    const AcGePoint2d p0 = PolylineVertex2d(path, 0), apex = PolylineVertex2d(path, 1), b = PolylineVertex2d(path, 2);
    const AcGePoint2d p3 = PolylineVertex2d(path, 3), y = PolylineVertex2d(path, n - 3), c = PolylineVertex2d(path, n - 2);
    const double bulgeB = PolylineBulge(path, 2);

    AcGePoint2d entry;
    double entryBulge = 0.0, beforeBulge = 0.0;
    if (bulgeB == 0.0) {
        if (y == p3 || p0 == apex) return false;
        // B and C lie on the old straight side, so the line from Y to P3 is that side, and the old
        // entry is where the lengthened lead-in crosses it.
        AcDbLine side(P3(y), P3(p3));
        AcDbLine lead(P3(p0), P3(apex));
        AcGePoint3dArray hits;
        // Parallel lines meet nowhere: the notch stays.
        if (side.intersectWith(&lead, AcDb::kExtendBoth, hits) != Acad::eOk || hits.length() != 1) return false;
        entry = P2(hits[0]);
        entryBulge = 0.0;
        beforeBulge = PolylineBulge(path, n - 3);
    } else {
        AcGeCircArc2d arc;
        if (!ArcSegment(path, 2, arc)) return false;
        const AcGePoint2d centre = arc.center();
        const bool cw = arc.isClockWise();
        // The chord's middle lies on the radius through the old entry whatever the notch's depth.
        const AcGePoint2d mid((b.x + c.x) / 2.0, (b.y + c.y) / 2.0);
        if (mid == centre) return false;
        entry = P2(PolarPoint(P3(centre), GetAngle(P3(centre), P3(mid)), arc.radius()));
        entryBulge = std::tan(SweptAngle(centre, entry, p3, cw) / 4.0);
        beforeBulge = std::tan(SweptAngle(centre, y, entry, cw) / 4.0);
        if (bulgeB < 0.0001) {
            entryBulge = -entryBulge;
            beforeBulge = -beforeBulge;
        }
    }

    // With both A vertices gone, B is vertex 1 and C is the last. Both move to the entry, which
    // restores the repeated vertex, and Y, now at last - 1, gets the bulge up to the entry.
    path->removeVertexAt(1);
    path->removeVertexAt(path->numVerts() - 1);
    const unsigned int last = path->numVerts() - 1;
    path->setPointAt(1, entry);
    path->setPointAt(last, entry);
    path->setBulgeAt(last, 0.0);
    path->setBulgeAt(1, entryBulge);
    path->setBulgeAt(last - 1, beforeBulge);
    return true;
}

// Replaces the path by its bare contour, as a circle or a closed polyline, and may add a circle at
// the lead-in's start. The path is erased only once the replacement is in the drawing.
void CheckShowOilHole(AcDbObjectId pathId, bool oilFlag, double holeRadius)
{
    CDocLock lock;
    AcDbPolyline* path = nullptr;
    if (acdbOpenObject(path, pathId, AcDb::kForWrite) != Acad::eOk) return;
    LayerName layer;
    layer.text = path->layer();
    const unsigned int n = path->numVerts();
    if (!IsPathWithLeadIn(path)) {
        path->close();
        return;
    }
    // A notch is recorded but the vertices do not show one. No leaves the path as it is; Yes goes
    // on as if nothing were recorded.
    if (oilFlag && !NotchShows(path)) {
        if (AfxMessageBox(kXDataError, MB_YESNO) != IDYES) {
            path->close();
            return;
        }
        oilFlag = false;
    }

    const std::vector<Vtx> v = VerticesOf(path);
    AcGePoint3d thread;
    path->getPointAt(0, thread);
    const double elevation = path->elevation();
    std::vector<Vtx> loop;
    bool isCircle = false;
    AcGePoint2d centre;
    double radius = 0.0;
    if (oilFlag) {
        const double bulgeB = v[2].bulge;
        if (bulgeB == 0.0) {
            // Leaving out P0, A, B and the final C, A keeps P3 to Y. For a notched square of nine
            // vertices those are its four corners, and the closing segment runs straight across
            // the notch.
            if (n >= 5) loop.assign(v.begin() + 3, v.end() - 2);
        } else if (ArcsOfOneCircle(path, 2, n - 3, centre, radius)) {
            isCircle = true;
        } else {
            AcGeCircArc2d arc;
            if (n >= 6 && ArcSegment(path, 2, arc)) {
                loop.assign(v.begin() + 3, v.end() - 2);
                // Y's arc ended at C; as the closing segment it has to go on over the old entry to
                // P3, so its bulge is worked out for the whole sweep.
                double bulge = std::tan(SweptAngle(arc.center(), v[n - 3].pt, v[3].pt, arc.isClockWise()) / 4.0);
                if (bulgeB < 0.0001) bulge = -bulge;
                loop.back().bulge = bulge;
            }
        }
    } else if (v[1].bulge != 0.0 && ArcsOfOneCircle(path, 1, n - 2, centre, radius)) {
        isCircle = true;
    } else {
        loop.assign(v.begin() + 1, v.end() - 1);
    }

    if (isCircle) {
        const AcGePoint3d middle(centre.x, centre.y, elevation);
        // The replacement goes in first: a failed append leaves the path as it was.
        if (AppendCircle(middle, radius, layer.text)) {
            path->erase();
            path->close();
            if (!(middle == thread) && holeRadius > kMinHoleRadius) AppendCircle(thread, holeRadius, layer.text);
            return;
        }
        path->close();
        return;
    }
    if (loop.size() < 2) {
        path->close();
        return;
    }
    auto contour = std::make_unique<AcDbPolyline>();
    for (const Vtx& x : loop) contour->addVertexAt(contour->numVerts(), x.pt, x.bulge, -1.0, -1.0);
    contour->setClosed(true);
    contour->setElevation(elevation);
    if (layer.text != nullptr) contour->setLayer(layer.text);
    const AcDbObjectId contourId = AppendToModelSpace(contour.get());
    if (contourId.isNull()) {
        path->close();
        return;
    }
    contour.release();
    path->erase();
    path->close();
    MergePolylineSegments(contourId);
    if (holeRadius > kMinHoleRadius) AppendCircle(thread, holeRadius, layer.text);
}

// A adds a notch, R removes it and P replaces the path by its contour; the geometry is touched
// only when a direction record exists. Records are read before the path is opened and written
// after it is closed.
void EditOilHole(AcDbObjectId pathId, const CString& mode, double height, double width, double holeRadius)
{
    SetWirePathDirection(pathId);
    const bool hasDirection = HasXData(pathId, kWirDirApp);
    int digit = 0;
    if (!ReadWirDirDigit(pathId, digit)) digit = 0;
    double recorded = 0.0;
    const bool oilFlag = ReadWirOilHeight(pathId, recorded) && std::fabs(recorded) >= kMinOilHeight;

    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, pathId, AcDb::kForWrite) != Acad::eOk) return;
    AcDbPolyline* path = AcDbPolyline::cast(entity);
    if (path == nullptr) {
        entity->close();
        return;
    }
    bool added = false;
    bool keepRecord = false;  // "R" on a notch that is there but could not be taken out
    if (mode == "A" && !oilFlag && hasDirection) {
        added = AddOilHole(path, height, width);
        path->close();
    } else if (mode == "R" && oilFlag && hasDirection) {
        // If the removal fails while a notch still shows, the record must stay, or a later R would
        // not try again. If none shows, the record is out of date and goes.
        keepRecord = !RemoveOilHole(path) && NotchShows(path);
        path->close();
    } else if (mode == "P" && hasDirection) {
        path->close();
        CheckShowOilHole(pathId, oilFlag, holeRadius);
    } else {
        path->close();
    }

    if (mode == "A" && (added || oilFlag)) {
        CString text;
        text.Format("%d", digit);
        WriteWirOil(pathId, text.GetString(), height);
    } else if (mode == "R" && !keepRecord) {
        RemoveWirOil(pathId);
    }
}

void LispADir(const resbuf* args, ads_name ss)
{
    ss[0] = ss[1] = 0;
    // The empty set is made first, so that an early return still hands the caller a set, with
    // nothing in it.
    acedSSAdd(nullptr, nullptr, ss);
    ads_name source = {0, 0};
    bool made = false;
    if (!wpargs::ReadSelection(args, source, made)) {
        acutPrintf(kParamError);
        return;
    }
    // The caller's set goes too, as it always has.
    CSelSetGuard guard(source);
    const resbuf* rb = NextItem(args);
    CString direction, mode;
    if (!wpargs::ReadString(rb, direction) || !wpargs::ReadString(NextItem(rb), mode)) {
        acutPrintf(kParamError);
        return;
    }
    direction.MakeUpper();
    mode.MakeUpper();

    Adesk::Int32 length = 0;
    if (acedSSLength(source, &length) != RTNORM) return;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name name;
        AcDbObjectId id;
        if (acedSSName(source, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
        if (!TagDirection(id, direction, mode == "N")) continue;
        // The conversion keeps the id, so the name still names the entity.
        if (acdbGetAdsName(name, id) == Acad::eOk) acedSSAdd(name, ss, ss);
    }
}

void LispArpOil(const resbuf* args)
{
    ads_name ss = {0, 0};
    bool made = false;
    if (!wpargs::ReadSelection(args, ss, made)) return;
    // Only a set made here is freed; the caller keeps its own.
    CSelSetGuard guard(made ? ss : nullptr);
    const resbuf* rb = NextItem(args);
    CString mode;
    if (!wpargs::ReadString(rb, mode)) return;
    double width = 0.0, height = 0.0, holeRadius = 0.0;
    // The list gives width before height, while EditOilHole takes height before width. A missing
    // or unreadable number ends the command before any entity is touched.
    double* numbers[] = {&width, &height, &holeRadius};
    for (double* number : numbers) {
        rb = NextItem(rb);
        if (wpargs::ReadReal(rb, *number) != wpargs::Read::kTaken) return;
    }
    mode.MakeUpper();

    Adesk::Int32 length = 0;
    if (acedSSLength(ss, &length) != RTNORM) return;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name name;
        AcDbObjectId id;
        // An entry that cannot be resolved to an object is passed over, and the rest of the set is
        // still worked on.
        if (acedSSName(ss, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
        // From vertex 1 on: merging the lead-in with a side it runs along would lose the entry.
        MergeOpenPolylineSegments(id);
        EditOilHole(id, mode, height, width, holeRadius);
    }
}
