/*
 * Builds wire paths from a picked contour and records their direction. LispWPath reads the
 * argument list, finds the entity at the cut-in point and hands a polyline to the lead-in builder,
 * a circle to BuildCirclePath and anything else to the chain builder. A circle is first turned
 * into a temporary closed polyline in model space, so that the same lead-in builder serves it;
 * afterwards the path is tidied and its direction and oil data are written. SetWirePathDirection
 * works out and stores the direction for a path that has none. Results come back through pathId,
 * which is written only once a path exists on the polyline and circle routes.
 */
#include "wirecut/wirepath.h"

#include <cmath>
#include <memory>
#include <vector>

#include "common/containment.h"
#include "common/dbutils.h"
#include "common/geomhelpers.h"
#include "common/polyedit.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "shell/modulestate.h"
#include "wirecut/chain.h"
#include "wirecut/wirepathargs.h"
#include "wirecut/wirepathbuilder.h"

namespace {

// ---- the argument walk -------------------------------------------------------------------------

using wpargs::NextItem;
using wpargs::Read;
using wpargs::Usable;

// Walks the arguments into the record; false on a missing, mistyped or unusable required item,
// an unusable optional number, or a side other than "I"/"O".
bool ReadWPathArguments(const resbuf* rb, CWirePathParams& p)
{
    // The items are positional: each read is followed by one step, so a reader added or dropped
    // here shifts everything behind it.
    if (!wpargs::ReadPoint(rb, p.threadPoint)) return false;
    rb = NextItem(rb);
    if (!wpargs::ReadPoint(rb, p.cutInPoint)) return false;
    rb = NextItem(rb);
    if (wpargs::ReadInteger(rb, p.mode) != Read::kTaken) return false;
    rb = NextItem(rb);
    if (wpargs::ReadRealOrIntText(rb, p.direction) != Read::kTaken) return false;
    rb = NextItem(rb);
    // The array order is the argument order of the five strings.
    CString* strings[] = {&p.side, &p.shiftEntry, &p.moveThreadPoint, &p.layer, &p.eraseFlag};
    for (CString* text : strings) {
        if (!wpargs::ReadString(rb, *text)) return false;
        rb = NextItem(rb);
    }
    if (wpargs::ReadReal(rb, p.leadLength) != Read::kTaken) return false;
    rb = NextItem(rb);

    // Optional: a wrong type keeps the default and the walk goes on.
    double* numbers[] = {&p.oilWidth, &p.oilHeight, &p.entryFraction};
    // The list may end at any of these. A string in place of the oil width keeps its default, and
    // the next item is still read as the oil height.
    for (double* number : numbers) {
        if (rb == nullptr) break;
        if (wpargs::ReadReal(rb, *number) == Read::kRefused) return false;
        rb = NextItem(rb);
    }
    // The result is ignored, so a mistyped last item does not fail the call.
    if (rb != nullptr) wpargs::ReadString(rb, p.arcLeadFlag);

    if (p.leadLength < 0.0 || !wpargs::IsSide(p.side)) return false;
    // Mode 0 takes no oil hole, so its sizes do not matter there.
    return p.mode == 0 || (p.oilWidth >= 0.0 && p.oilHeight >= 0.0);
}

// ---- circles -----------------------------------------------------------------------------------

struct CircleData {
    AcGePoint3d centre;
    double radius = 0.0;
    AcGePoint3d nearest;  // the circle's point closest to the cut-in point
    CString layer;
};

// Copies what is needed and closes the circle before judging it, so every path after a successful
// open leaves it closed, and the caller can later open it for write to erase it.
bool ReadCircle(AcDbObjectId id, const AcGePoint3d& cutInPoint, CircleData& data)
{
    AcDbCircle* circle = nullptr;
    if (acdbOpenObject(circle, id, AcDb::kForRead) != Acad::eOk) return false;
    data.centre = circle->center();
    data.radius = circle->radius();
    const bool found = circle->getClosestPointTo(cutInPoint, data.nearest, false) == Acad::eOk;
    data.layer = circle->layerName().c_str();
    circle->close();
    // A circle too small to hold two distinct vertices is a point, not a contour.
    return found && Usable(data.radius) && data.radius > AcGeContext::gTol.equalPoint() &&
           Usable(data.centre.x) && Usable(data.centre.y);
}

// The temporary contour: two arcs (P0 opposite the cut-in point, P1 a quarter turn on) or N
// arcs whose double arc holds the cut-in point in its middle.
std::vector<PathVertex> CircleContour(const CircleData& c, int arcs, bool clockwise)
{
    std::vector<PathVertex> v;
    if (arcs == 2) {
        const double a0 = WrapAngle(GetAngle(c.centre, c.nearest) + geo::kPi, -HUGE_VAL, 0.0);
        const double a1 = WrapAngle(a0 + geo::kHalfPi, -HUGE_VAL, 0.0);
        // A bulge is the tangent of a quarter of the arc's angle: 90 degrees gives tan 22.5 =
        // 0.414 and 270 degrees gives tan 67.5 = 2.414. The large arc must be the one that holds
        // the cut-in point, so it leaves P0 when clockwise and P1 when counterclockwise.
        const double quarter = std::tan(geo::kPi / 8.0);
        const double threeQuarters = std::tan(3.0 * geo::kPi / 8.0);
        v.push_back({PolarPoint(c.centre, a0, c.radius), clockwise ? -threeQuarters : quarter});
        v.push_back({PolarPoint(c.centre, a1, c.radius), clockwise ? -quarter : threeQuarters});
        return v;
    }
    const double a = GetAngle(c.centre, c.nearest);
    const double step = geo::kTwoPi / arcs;
    // Starts at 1 because the vertex at the cut-in angle is left out. For four arcs the vertices
    // lie 90, 180 and 270 degrees on, and the arcs are 90, 90 and 180.
    for (int k = 1; k <= arcs - 1; ++k) {
        const double angle = clockwise ? WrapAngle(a - k * step, -1e-6, HUGE_VAL)
                                       : WrapAngle(a + k * step, -HUGE_VAL, 0.0);
        // The last vertex closes back to the first across the gap, so its arc spans two steps; an
        // entry in its middle divides it into two single ones, which gives the requested count.
        double bulge = std::tan((k == arcs - 1 ? 2.0 : 1.0) * step / 4.0);
        v.push_back({PolarPoint(c.centre, angle, c.radius), clockwise ? -bulge : bulge});
    }
    return v;
}

void EraseEntity(AcDbObjectId id)
{
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) != Acad::eOk) return;
    entity->erase();
    entity->close();
}

// Merges the quarter arc that ends at P1 with its neighbour on the entry arc. Only vertices 2 to
// n - 2 are looked at: 0 is the threading point, 1 the entry and n - 1 its repeat.
void MergeQuarterArc(AcDbPolyline* path, const AcGePoint3d& p1, bool clockwise, bool flat)
{
    const unsigned int n = path->numVerts();
    for (unsigned int i = 2; i + 2 <= n; ++i) {
        AcGePoint3d pt;
        path->getPointAt(i, pt);
        // The flat comparison leaves z out; the other one needs it to match as well.
        const bool equal = flat ? AcGePoint2d(pt.x, pt.y) == AcGePoint2d(p1.x, p1.y) : pt == p1;
        if (!equal) continue;
        double b = 0.0;
        // Picks the neighbour, not the quarter arc, whose 90 degrees are known and added below.
        // Going clockwise the neighbour arrives at P1, otherwise it leaves P1. With the entry
        // opposite P0 it spans 135 degrees, so the merged arc has 225 and a bulge of tan 56.25 =
        // 1.497.
        path->getBulgeAt(clockwise ? i - 1 : i, b);
        const double merged = std::tan((4.0 * std::atan(std::fabs(b)) + geo::kHalfPi) / 4.0);
        path->setBulgeAt(i - 1, clockwise ? -merged : merged);
        // Vertex i - 1 already carries the merged bulge, so dropping P1 keeps the outline. The
        // indices shift here, which is why the search ends.
        path->removeVertexAt(i);
        return;
    }
}

// arcs: 2 for the two-arc contour (merged afterwards), else the number of arcs. merge3d picks
// the point equality of the merge; useCircleLayer puts the temporary contour on the circle's
// layer (else the host's default properties apply).
void BuildCirclePath(AcDbObjectId circleId, const CWirePathParams& params, int arcs, bool merge3d,
                     bool useCircleLayer, AcDbObjectId& pathId)
{
    CircleData circle;
    // Every return before pathId is set leaves the caller's value alone.
    if (!ReadCircle(circleId, params.cutInPoint, circle)) return;
    const bool clockwise = NormalizeDirection(params.direction) == 0;
    const std::vector<PathVertex> contour = CircleContour(circle, arcs, clockwise);

    auto temporary = std::make_unique<AcDbPolyline>();
    for (const PathVertex& v : contour) {
        temporary->addVertexAt(temporary->numVerts(), AcGePoint2d(v.pt.x, v.pt.y), v.bulge, -1.0, -1.0);
    }
    temporary->setClosed(true);
    if (useCircleLayer) temporary->setLayer(circle.layer.GetString());
    const AcDbObjectId contourId = AppendToModelSpace(temporary.get());
    if (contourId.isNull()) return;
    // The database owns the polyline from here on. Releasing it before the append had succeeded
    // would leak it on failure; keeping it would delete it a second time.
    temporary.release();

    // The builder erases the temporary contour once the path exists.
    CWirePathParams record = params;
    // Set on a copy, because the caller's own flag still decides below whether the original circle
    // goes.
    record.eraseFlag = "Y";
    AcDbObjectId newPath = gNullObjectId;
    BuildLeadInWirePath(contourId, record, newPath);
    if (newPath.isNull()) {
        // Without a path the temporary contour would stay behind in the drawing, so it is removed
        // here.
        EraseEntity(contourId);
        return;
    }
    // Handed over before the path is opened, so the caller gets the id even if the clean-up below
    // cannot run.
    pathId = newPath;

    AcDbPolyline* path = nullptr;
    if (acdbOpenObject(path, newPath, AcDb::kForWrite) != Acad::eOk) return;
    // An entry at a contour vertex has no split arc to merge, and no oil hole.
    AcGePoint2d entry;
    path->getPointAt(1, entry);
    bool vertexEntry = false;
    // Vertex 1 of the path is the entry. If it coincides with a contour vertex, the merge is
    // skipped and the oil height is written as 0.
    for (const PathVertex& v : contour) vertexEntry = vertexEntry || entry == AcGePoint2d(v.pt.x, v.pt.y);
    if (arcs == 2 && !vertexEntry) MergeQuarterArc(path, contour[1].pt, clockwise, !merge3d);
    path->close();

    const char* digit = DirectionDigit(params.direction);
    // Both writers take the path by its id, so it is closed before they run. The last value is the
    // circle's diameter.
    WriteWirDir(newPath, digit, 2.0 * circle.radius);
    if (params.mode != 0) WriteWirOil(newPath, digit, vertexEntry ? 0.0 : params.oilHeight);

    // Works on an upper-cased copy, so "y" counts too. The circle goes last: if an earlier step
    // returns, it is still in the drawing.
    CString erase = params.eraseFlag;
    erase.MakeUpper();
    if (erase == "YES" || erase == "Y") EraseEntity(circleId);
}

// Maps the setting to the number of arcs; an unknown setting gives 3, the same as setting 1. The
// result 2 also selects the two-arc contour and its merge in BuildCirclePath.
int ArcCountFor(int circleArcCount)
{
    switch (circleArcCount) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 4;
    case 3: return 6;
    case 4: return 8;
    default: return 3;
    }
}

void ZoomAndRedraw(const char* option)
{
    acedCommand(RTSTR, "ZOOM", RTSTR, option, RTNONE);
    if (AcTransactionManager* tm = CurTransactionManager()) tm->flushGraphics();
    acedRedraw(nullptr, 1);
}

}  // namespace

void MakeCircleWirePath(AcDbObjectId circleId, const CWirePathParams& params, AcDbObjectId& pathId)
{
    // Two arcs, merge with z compared, temporary contour on the default layer.
    BuildCirclePath(circleId, params, 2, true, false, pathId);
}

void MakeCircleWirePathArcs(AcDbObjectId circleId, const CWirePathParamsEx& params, AcDbObjectId& pathId)
{
    // The copy holds only the base record, so the arc count has to be read from the extended one.
    const CWirePathParams base = params;
    BuildCirclePath(circleId, base, ArcCountFor(params.circleArcCount), false, true, pathId);
}

bool SetWirePathDirection(AcDbObjectId id)
{
    // An existing direction record is kept as it is and counts as success.
    if (HasXData(id, kWirDirApp)) return true;

    AcDbPolyline* polyline = nullptr;
    if (acdbOpenObject(polyline, id, AcDb::kForRead) != Acad::eOk) return false;
    const unsigned int n = polyline->numVerts();
    AcGePoint2d second, last;
    // A path runs threading point, entry, contour, entry, so vertex 1 and the last vertex must
    // coincide. The count is tested first, which keeps both indices in range.
    const bool isPath = n >= 3 && polyline->getPointAt(1, second) == Acad::eOk &&
                        polyline->getPointAt(n - 1, last) == Acad::eOk && second == last;
    // Later steps remove a vertex, so they work on a clone and the drawing's polyline is only
    // read.
    std::unique_ptr<AcRxObject> copy(isPath ? polyline->clone() : nullptr);
    polyline->close();
    AcDbPolyline* loop = AcDbPolyline::cast(copy.get());
    if (loop == nullptr) return false;

    // Without the threading point the rest is the bare contour loop, whose direction can be
    // measured.
    loop->removeVertexAt(0);
    loop->setClosed(true);
    const int orientation = GetPolylineDirection(loop);
    // The clone never entered the database, so it is freed here; loop points into it and must not
    // be used afterwards.
    copy.reset();
    if (orientation < 0) return false;

    CString digit;
    digit.Format("%d", orientation);
    return WriteWirDir(id, digit.GetString(), 0.0, "NOCUTOPEN");
}

CZoomExtentsGuard::CZoomExtentsGuard()
{
    // Zooms to the drawing's extents; the destructor goes back to the previous view, so the change
    // lasts exactly as long as the guard's scope.
    ZoomAndRedraw("E");
}

CZoomExtentsGuard::~CZoomExtentsGuard()
{
    ZoomAndRedraw("P");
}

void LispWPath(const resbuf* args, AcDbObjectId& pathId)
{
    CWirePathParams params;
    // Defaults go in before the walk, because optional items that are absent or of the wrong type
    // leave them standing.
    params.leadLength = 3.0;
    params.oilHeight = 0.4;
    params.oilWidth = 1.2;
    params.entryFraction = 0.25;
    params.arcLeadFlag = "Y";
    if (!ReadWPathArguments(args, params)) {
        acutPrintf("\n Parameters error!");
        return;
    }
    params.arcLeadFlag.MakeUpper();
    params.eraseFlag.MakeUpper();
    params.side.MakeUpper();
    params.shiftEntry.MakeUpper();
    params.moveThreadPoint.MakeUpper();

    const AcGePoint3d& at = params.threadPoint == params.cutInPoint ? params.threadPoint : params.cutInPoint;
    ads_name ss = {0, 0};
    // The pick is made at z = 0. Finding nothing ends the command without a message and leaves
    // pathId as it was.
    if (PickAtPoint(AcGePoint3d(at.x, at.y, 0.0), ss) == 0) return;
    CSelSetGuard guard(ss);

    Adesk::Int32 length = 0;
    acedSSLength(ss, &length);
    AcDbObjectId contourId = gNullObjectId;
    // The first entity whose name converts to an id wins; others at the same spot are not looked
    // at.
    for (Adesk::Int32 i = 0; i < length && contourId.isNull(); ++i) {
        ads_name ent;
        AcDbObjectId id;
        if (acedSSName(ss, i, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) contourId = id;
    }
    if (contourId.isNull()) return;

    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, contourId, AcDb::kForRead) != Acad::eOk) return;
    // Only the type is noted, and the entity is closed again before a builder is given its id; the
    // circle route opens it anew and may erase it.
    const bool isPolyline = AcDbPolyline::cast(entity) != nullptr;
    const bool isCircle = AcDbCircle::cast(entity) != nullptr;
    entity->close();

    if (isPolyline) {
        AcDbObjectId newPath = gNullObjectId;
        BuildLeadInWirePath(contourId, params, newPath);
        if (newPath.isNull()) return;
        // Runs only on a path that was really built; pathId is set after it.
        MergeOpenPolylineSegments(newPath);
        pathId = newPath;
    } else if (isCircle) {
        MakeCircleWirePath(contourId, params, pathId);
    } else {
        // The guard's block ends after the chain builder returns, so the view is restored whether
        // or not a path came out.
        CZoomExtentsGuard zoom;
        BuildWirePathFromChain(contourId, params, pathId);
    }
}
