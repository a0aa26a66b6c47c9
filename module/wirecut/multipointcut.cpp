/*
 * Turns a list of picked points on a closed contour into cut-point records and hands them to the
 * path builders. LispFourLine reads the arguments, opens the contour, finds its orientation once
 * and builds one record per point. Mode S collects single records for BuildCutPaths; any other
 * mode sorts them alternately into odd and even ones for BuildPairedCutPaths. A record with no
 * vertices means that the pick hit no segment. The alternation lives in a global that LispFourLine
 * does not reset between calls.
 */
#include "wirecut/multipointcut.h"

#include <cmath>
#include <cstring>

#include "common/containment.h"
#include "common/geomhelpers.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "wirecut/multipointcut_internal.h"
#include "wirecut/wirepathargs.h"

// True while the next placed point is an odd one. LispFourLine flips it after each placed point
// and does not reset it, so the alternation carries on into the next call.
bool gPairedPointToggle = true;
// Set to 0 at the start of each LispFourLine call and filled once the arguments have been read, so
// a refused call leaves 0 here.
double gLeadExtension = 0.0;

namespace fourline {

double SegmentBulge(const AcDbPolyline* contour, int i)
{
    double bulge = 0.0;
    // An unreadable or non-finite bulge counts as 0, a straight segment, so the sweep computations
    // get a finite number.
    if (contour == nullptr || i < 0 || contour->getBulgeAt(static_cast<unsigned>(i), bulge) != Acad::eOk ||
        !std::isfinite(bulge))
        return 0.0;
    return bulge;
}

// The locators take any bulge from 1e-6 on as an arc, so the sense follows the sign alone: a
// threshold above that would turn the flattest counter-clockwise arcs the wrong way.
bool IsCcwArc(double bulge) { return bulge > 0.0; }

double DirectedSweep(double from, double to, bool ccw)
{
    // fmod keeps the sign of its first operand, so a negative result is lifted by one turn. From
    // 350 to 10 degrees counter-clockwise, -340 becomes 20; clockwise it is 340.
    double d = std::fmod(ccw ? to - from : from - to, geo::kTwoPi);
    if (d < 0.0) d += geo::kTwoPi;
    // A tiny negative value plus a full turn can round to exactly 2pi; that, and NaN, become 0 so
    // that the result stays below one turn.
    if (!(d < geo::kTwoPi)) d = 0.0;
    return d;
}

namespace {

// A bulge is the tangent of a quarter of the sweep, so a bulge of 1 gives pi, a half circle.
double ArcSweep(double bulge) { return 4.0 * std::atan(std::fabs(bulge)); }

// The sweep of an arc segment from its start to p, folded onto the segment.
double SweepFromStart(const SegmentHit& seg, double bulge, const AcGePoint3d& p)
{
    const double total = ArcSweep(bulge);
    const double s = DirectedSweep(GetAngle(seg.center, seg.start), GetAngle(seg.center, p), IsCcwArc(bulge));
    if (s <= total) return s;
    // The point lies past the segment, so the nearer end wins. On a 90 degree arc, 100 is 10 past
    // the end and gives 90, while 350 is 10 before the start and gives 0.
    return s - total < geo::kTwoPi - s ? total : 0.0;
}

}  // namespace

// Length from the segment's start to p. On an arc it is the folded sweep times the radius and
// stays within the segment; on a line it is a projection that is not clamped, so it can be
// negative or exceed the length. A line without length gives 0.
double AlongSegment(const AcDbPolyline* contour, const SegmentHit& seg, const AcGePoint3d& p)
{
    if (seg.kind == 2) {
        const double bulge = SegmentBulge(contour, seg.segIndex);
        return SweepFromStart(seg, bulge, p) * Distance3d(seg.start, seg.center);
    }
    const double dx = seg.end.x - seg.start.x;
    const double dy = seg.end.y - seg.start.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.0)) return 0.0;
    return ((p.x - seg.start.x) * dx + (p.y - seg.start.y) * dy) / len;
}

double PartialArcBulge(const AcDbPolyline* contour, const SegmentHit& seg, const AcGePoint3d& from,
                       const AcGePoint3d& to, bool forward)
{
    if (seg.kind != 2) return 0.0;
    const double bulge = SegmentBulge(contour, seg.segIndex);
    // Travelling against the segment reverses the arc's sense, so a counter-clockwise arc walked
    // backward is clockwise.
    const bool ccw = forward == IsCcwArc(bulge);
    const double s = DirectedSweep(GetAngle(seg.center, from), GetAngle(seg.center, to), ccw);
    const double total = ArcSweep(bulge);
    // Gives a straight piece when the two points coincide, or when `to` lies behind `from` and the
    // sweep has gone nearly round. The limit is the middle of the gap outside the arc: for a 90
    // degree arc it is 225, so 95 still counts as a slight overshoot and 240 does not.
    if (s < kNoSweep || s > geo::kTwoPi - kNoSweep || s > total + (geo::kTwoPi - total) / 2.0) return 0.0;
    const double b = std::tan(s / 4.0);
    return ccw ? b : -b;
}

}  // namespace fourline

// Exact, case-sensitive match; a null on either side is no match.
bool IsStringEqual(const char* text, const char* literal)
{
    return text != nullptr && literal != nullptr && std::strcmp(text, literal) == 0;
}

namespace {

using fourline::AlongSegment;
using fourline::PartialArcBulge;
using fourline::SegmentBulge;
using wpargs::NextItem;
using wpargs::Read;

// +1 towards the side the entry and exit points go: left of a line's travel, away from an arc's
// centre.
double SideSign(const CString& side, int orientation, int kind, double bulge)
{
    double s = IsStringEqual(side, "I") || IsStringEqual(side, "i") ? 1.0 : -1.0;
    if (orientation == 0) s = -s;
    if (kind == 2 && bulge > 0.0) s = -s;
    return s;
}

// Finds the segment under the pick point; false (record empty) for none.
bool Locate(const AcDbPolyline* contour, const AcGePoint3d& pick, CCutPoint& record)
{
    // Emptied first, so that a miss cannot leave the segment or vertices of an earlier pick in the
    // record.
    record.kind = 0;
    record.segIndex = -1;
    record.vertices.clear();
    LocateSegmentAtPoint(contour, pick, record);
    return record.kind == 1 || record.kind == 2;
}

// Drops the pick's z so that the record's points are built in the plane.
AcGePoint3d Flat(const AcGePoint3d& p) { return AcGePoint3d(p.x, p.y, 0.0); }

}  // namespace

// On a line from (0,0) to (10,0), with the pick at (5,0), orientation and cutDir 1, side I, tab 1,
// overlap 0.3, entry offset 2 and exit offset 1, the vertices are (5,2), (5,0), (4,0), (4,1),
// (3.7,0), (3.7,1). A negative orientation leaves the record as it was; a miss leaves it empty.
// The orientation is returned unchanged in each case.
int BuildLeadAtPoint(const AcDbPolyline* contour, int orientation, const AcGePoint3d& pick, double tab,
                     double entryOffset, double exitOffset, int cutDir, const CString& side, double overlap,
                     CCutPoint& record)
{
    if (orientation < 0 || !Locate(contour, pick, record)) return orientation;
    const AcGePoint3d p = Flat(pick);
    const double bulge = SegmentBulge(contour, record.segIndex);
    const bool forward = cutDir == orientation;
    const double sigma = SideSign(side, orientation, record.kind, bulge);
    const double far = tab + overlap;
    // A negative overlap makes the second stop the nearer one, so the room test uses whichever
    // reaches further.
    const double m = far > tab ? far : tab;

    AcGePoint3d v0, q1, r1, q2, r2;
    double v1Bulge = 0.0;
    if (record.kind == 1) {
        const double a = GetAngle(record.start, record.end);
        const double n = a + sigma * geo::kHalfPi;
        v0 = PolarPoint(p, n, entryOffset);
        const AcGePoint3d& end = forward ? record.start : record.end;
        const double way = forward ? -1.0 : 1.0;
        // When the further stop does not fit before the segment's end, both stops move to that
        // end, even if the tab alone would fit. The lead thus stays on one segment.
        if (Distance3d(p, end) - m < 0.0001) {
            q1 = q2 = end;
        } else {
            q1 = PolarPoint(p, a, way * tab);
            q2 = PolarPoint(p, a, way * far);
        }
        r1 = PolarPoint(q1, n, exitOffset);
        r2 = PolarPoint(q2, n, exitOffset);
    } else {
        const double r = Distance3d(record.start, record.center);
        const double t0 = GetAngle(record.center, p);
        double s1 = tab / r;
        double s2 = far / r;
        // Lengths become angles by dividing by the radius. Back toward the start means a smaller
        // angle on a counter-clockwise arc and a larger one on a clockwise arc, hence the sign
        // change.
        if (bulge > 0.0) {
            s1 = -s1;
            s2 = -s2;
        }
        v0 = PolarPoint(record.center, t0, r + sigma * entryOffset);
        // Room left between the point and the segment end behind it, along the arc's own sense.
        const double along = AlongSegment(contour, record, p);
        const double room = forward ? along : 4.0 * std::atan(std::fabs(bulge)) * r - along;
        double t1, t2;
        if (room - m < 0.0001) {
            q1 = q2 = forward ? record.start : record.end;
            // The angle is taken again from the segment's end, so that the exit points below stay
            // on the radius through it.
            t1 = t2 = GetAngle(record.center, q1);
        } else {
            t1 = forward ? t0 + s1 : t0 - s1;
            t2 = forward ? t0 + s2 : t0 - s2;
            q1 = PolarPoint(record.center, t1, r);
            q2 = PolarPoint(record.center, t2, r);
        }
        r1 = PolarPoint(record.center, t1, r + sigma * exitOffset);
        r2 = PolarPoint(record.center, t2, r + sigma * exitOffset);
        // The lead path cuts back from the point over the tab.
        v1Bulge = PartialArcBulge(contour, record, p, q2, !forward);
    }
    // The point off the contour and the pick come first, then each stop with its exit point. Only
    // the piece leaving the pick can be an arc.
    record.vertices = {{v0, 0.0}, {p, v1Bulge}, {q1, 0.0}, {r1, 0.0}, {q2, 0.0}, {r2, 0.0}};
    return orientation;
}

// An odd point gets two vertices, the offset point and the pick; an even one adds the overlap stop
// and its exit. On a line from (0,0) to (10,0), picked at (5,0) and cut forward with the offsets
// on the left, entry 2, exit 1 and overlap 0.3, odd gives (5,2), (5,0) and even gives (5,1),
// (5,0), (4.7,0), (4.7,1). The tab is not used.
int BuildPairedLeadAtPoint(const AcDbPolyline* contour, int orientation, const AcGePoint3d& pick, double,
                           double entryOffset, double exitOffset, int cutDir, const CString& side, double overlap,
                           bool odd, CCutPoint& record)
{
    if (orientation < 0 || !Locate(contour, pick, record)) return orientation;
    const AcGePoint3d p = Flat(pick);
    const double bulge = SegmentBulge(contour, record.segIndex);
    const bool forward = cutDir == orientation;
    const double sigma = SideSign(side, orientation, record.kind, bulge);
    const double offset = odd ? entryOffset : exitOffset;

    if (record.kind == 1) {
        const double a = GetAngle(record.start, record.end);
        const double n = a + sigma * geo::kHalfPi;
        record.vertices = {{PolarPoint(p, n, offset), 0.0}, {p, 0.0}};
        if (!odd) {
            const AcGePoint3d& end = forward ? record.start : record.end;
            const AcGePoint3d q = Distance3d(p, end) - std::fabs(overlap) < 0.0001
                                      ? end
                                      : PolarPoint(p, a, forward ? -overlap : overlap);
            record.vertices.push_back({q, 0.0});
            record.vertices.push_back({PolarPoint(q, n, exitOffset), 0.0});
        }
        return orientation;
    }

    const double r = Distance3d(record.start, record.center);
    const double t0 = GetAngle(record.center, p);
    // V1 tells how much of the arc lies ahead of the point: to the end forward, from the start
    // backward.
    const double v1Bulge = forward ? PartialArcBulge(contour, record, p, record.end, true)
                                   : PartialArcBulge(contour, record, record.start, p, true);
    record.vertices = {{PolarPoint(record.center, t0, r + sigma * offset), 0.0}, {p, v1Bulge}};
    if (!odd) {
        double d = overlap / r;
        if (bulge > 0.0) d = -d;
        const double tq = forward ? t0 + d : t0 - d;
        record.vertices.push_back({PolarPoint(record.center, tq, r), 0.0});
        record.vertices.push_back({PolarPoint(record.center, tq, r + sigma * exitOffset), 0.0});
    }
    return orientation;
}

namespace {

const char* const kNameError = "\nParam(ads_name) error!";
const char* const kParamError = "\nParam error! ";
const char* const kLayerError = "\nParam(ads_name) error! ";
const char* const kModeError = "\nParam(it) error! ";

// The argument list in order of position: contour, tab, two offsets, direction, side, layer,
// erase, overlap, extension and mode, then the points.
struct FourLineArgs {
    bool isSet = false;
    ads_name contour = {0, 0};
    double tab = 0.0;
    double entryOffset = 0.0;
    double exitOffset = 0.0;
    int cutDir = 0;
    CString side;
    CString layer;
    CString erase;
    double overlap = 0.3;
    double leadExtension = 0.0;
    CString mode;
    std::vector<AcGePoint3d> points;
};

// Returns false so that a reader can print its message and refuse in one statement.
bool Fail(const char* message)
{
    acutPrintf("%s", message);
    return false;
}

// The cursor moves on only after a number has been taken; another type refuses the call.
bool ReadRequiredReal(const resbuf*& rb, double& value)
{
    if (wpargs::ReadReal(rb, value) != Read::kTaken) return Fail(kParamError);
    rb = NextItem(rb);
    return true;
}

// Positions 9 and 10 take any item; only a number that is no drawing's refuses the call.
bool ReadOptionalReal(const resbuf*& rb, double& value, double fallback)
{
    const Read read = wpargs::ReadReal(rb, value);
    if (read == Read::kRefused) return Fail(kParamError);
    // An item of another type still uses up its position, so a nil in place 9 gives the overlap
    // 0.3 and reading goes on at place 10.
    if (read == Read::kOtherType) value = fallback;
    rb = NextItem(rb);
    return true;
}

bool ReadText(const resbuf*& rb, CString& text, const char* message)
{
    if (!wpargs::ReadString(rb, text)) return Fail(message);
    rb = NextItem(rb);
    return true;
}

bool ReadArgs(const resbuf* rb, FourLineArgs& a)
{
    if (rb == nullptr || (rb->restype != RTENAME && rb->restype != RTPICKS)) return Fail(kNameError);
    a.isSet = rb->restype == RTPICKS;
    a.contour[0] = rb->resval.rlname[0];
    a.contour[1] = rb->resval.rlname[1];
    rb = rb->rbnext;
    if (!ReadRequiredReal(rb, a.tab) || !ReadRequiredReal(rb, a.entryOffset) || !ReadRequiredReal(rb, a.exitOffset))
        return false;
    if (wpargs::ReadInteger(rb, a.cutDir) != Read::kTaken) return Fail(kParamError);
    rb = NextItem(rb);
    if (!ReadText(rb, a.side, kNameError) || !ReadText(rb, a.layer, kLayerError) ||
        !ReadText(rb, a.erase, kParamError))
        return false;
    // Upper case here lets the later comparisons of erase and mode use capitals alone; the layer
    // name keeps its case.
    a.side.MakeUpper();
    a.erase.MakeUpper();
    // The list must reach the mode: one that ends at the overlap or the extension lacks it.
    if (rb == nullptr || NextItem(rb) == nullptr) return Fail(kModeError);
    if (!ReadOptionalReal(rb, a.overlap, 0.3)) return false;
    if (rb == nullptr || NextItem(rb) == nullptr) return Fail(kModeError);
    if (!ReadOptionalReal(rb, a.leadExtension, 0.0)) return false;
    if (!ReadText(rb, a.mode, kModeError)) return false;
    a.mode.MakeUpper();
    // Items that are not points are skipped, so list markers between them do no harm, but one
    // unreadable point refuses the whole call.
    for (; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype != RTPOINT && rb->restype != RT3DPOINT) continue;
        AcGePoint3d pt;
        if (!wpargs::ReadPoint(rb, pt)) return Fail(kParamError);
        a.points.push_back(pt);
    }
    return true;
}

void PassOver(const AcGePoint3d& p)
{
    acutPrintf("\nThe point (%g,%g) is on no segment of the contour: passed over.", p.x, p.y);
}

void EraseContour(AcDbObjectId id)
{
    // The entity is opened for writing here, so the caller must have closed its own read access
    // first.
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForWrite) != Acad::eOk) return;
    entity->erase();
    entity->close();
}

}  // namespace

void LispFourLine(const resbuf* args)
{
    gLeadExtension = 0.0;
    FourLineArgs a;
    if (!ReadArgs(args, a)) return;
    gLeadExtension = a.leadExtension;
    // A selection-set name names no entity.
    if (a.isSet) return;
    AcDbObjectId id;
    if (acdbGetObjectId(id, a.contour) != Acad::eOk) return;
    AcDbPolyline* contour = nullptr;
    if (acdbOpenObject(contour, id, AcDb::kForRead) != Acad::eOk) return;
    // An open polyline is left alone without a message. From here on, each way out has to close
    // the contour.
    if (!contour->isClosed()) {
        contour->close();
        return;
    }
    // The same for every record, and the test walks the contour once per segment.
    const int orientation = GetPolylineDirection(contour);
    // A negative answer means no usable direction; inside and outside could not be told apart.
    if (orientation < 0) {
        contour->close();
        return;
    }

    const bool single = a.mode == "S";
    std::vector<CCutPoint> records, odd, even;
    for (const AcGePoint3d& p : a.points) {
        CCutPoint record;
        if (single) {
            BuildLeadAtPoint(contour, orientation, p, a.tab, a.entryOffset, a.exitOffset, a.cutDir, a.side,
                             a.overlap, record);
        } else {
            BuildPairedLeadAtPoint(contour, orientation, p, a.tab, a.entryOffset, a.exitOffset, a.cutDir, a.side,
                                   a.overlap, gPairedPointToggle, record);
        }
        // The toggle is not flipped for a missed pick, so pairs form from placed points only: with
        // picks A, a miss and B, A is odd and B is even.
        if (record.vertices.empty()) {
            PassOver(p);
            continue;
        }
        if (single) {
            records.push_back(record);
        } else {
            (gPairedPointToggle ? odd : even).push_back(record);
            gPairedPointToggle = !gPairedPointToggle;
        }
    }

    bool built = false;
    if (single && !records.empty()) {
        BuildCutPaths(contour, a.cutDir, orientation, a.side, a.layer, records);
        built = true;
    } else if (!single && !odd.empty()) {
        // Even points alone start no path, so without an odd one nothing is built and the contour
        // is kept.
        built = BuildPairedCutPaths(contour, a.cutDir, orientation, a.side, a.layer, odd, even);
    }
    // Must come after the builders, which read the contour, and before the erase, which could not
    // open it for writing while it is open for reading.
    contour->close();
    if (built && (a.erase == "YES" || a.erase == "Y")) EraseContour(id);
}
