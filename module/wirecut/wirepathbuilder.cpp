/*
 * Plans a wire path as a plain vertex list from a closed contour, then either stores it as a
 * tagged polyline or just reports its first two points. PlanWirePath checks the numbers, compares
 * the contour's orientation with the wanted direction to choose a forward or backward walk, and
 * enters either at a contour vertex or through a lead-in that splits a segment. Both builders
 * reach it through PlanFromId, which closes the contour before they go on. With either entry the
 * last path vertex repeats vertex 1, which closes the loop.
 */
#include "wirecut/wirepathbuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "common/containment.h"
#include "common/dbutils.h"
#include "common/geomhelpers.h"
#include "host/database.h"
#include "host/mfc.h"
#include "wirecut/leadin.h"

namespace {

// Numbers beyond this magnitude are refused: no drawing reaches that far, and a lead length or
// point out there would reach the drawing as a vertex no view or cut can use.
constexpr double kMaxMagnitude = 1e12;

bool Usable(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxMagnitude; }
bool UsablePoint(const AcGePoint3d& p) { return Usable(p.x) && Usable(p.y) && Usable(p.z); }
bool UsableSize(double v) { return Usable(v) && v >= 0.0; }

// C++ % keeps the sign of the dividend, so adding n is what lets the backward walks pass below
// index 0: Wrap(-1, 4) goes from -1 to 3.
int Wrap(int i, int n) { return ((i % n) + n) % n; }

AcGePoint3d VertexAt(const AcDbPolyline* pl, int i)
{
    AcGePoint3d pt;
    pl->getPointAt(static_cast<unsigned int>(i), pt);
    return pt;
}

double BulgeAt(const AcDbPolyline* pl, int i)
{
    double b = 0.0;
    pl->getBulgeAt(static_cast<unsigned int>(i), b);
    return b;
}

// Smallest distance from base to a point where the probe segment p1-p2 meets the contour; false
// when it meets it nowhere.
bool NearestCrossing(const AcDbPolyline* contour, const AcGePoint3d& base, const AcGePoint3d& p1,
                     const AcGePoint3d& p2, double& nearest)
{
    auto probe = std::make_unique<AcDbLine>(p1, p2);
    AcGePoint3dArray points;
    if (contour->intersectWith(probe.get(), AcDb::kOnBothOperands, points) != Acad::eOk || points.length() == 0) {
        return false;
    }
    nearest = Distance3d(base, points[0]);
    for (int i = 1; i < points.length(); ++i) nearest = std::min(nearest, Distance3d(base, points[i]));
    return true;
}

// A vertex entry: the threading point, the contour from vertex k in the walk's direction, and
// vertex k again.
void PlanVertexEntry(const AcDbPolyline* contour, const CWirePathParams& params, int k, bool forward,
                     double leadLength, std::vector<PathVertex>& v)
{
    const int n = static_cast<int>(contour->numVerts());
    v.push_back({params.threadPoint, 0.0});
    for (int j = 0; j < n; ++j) {
        if (forward) {
            v.push_back({VertexAt(contour, Wrap(k + j, n)), BulgeAt(contour, Wrap(k + j, n))});
        } else {
            // A bulge belongs to the segment after its vertex, so a backward step takes it from
            // the vertex it walks to, negated because the arc now turns the other way. With n 4
            // and k 1 the vertices run 1, 0, 3, 2 and carry the bulges of segments 0, 3, 2, 1.
            v.push_back({VertexAt(contour, Wrap(k - j, n)), -BulgeAt(contour, Wrap(k - j - 1, n))});
        }
    }
    v.push_back({VertexAt(contour, k), 0.0});

    if (params.moveThreadPoint != "Y") return;
    // Pull the threading point to the lead length, then to half way to the nearest contour
    // crossing along the lead-in.
    const AcGePoint3d v1 = v[1].pt;
    const double a = GetAngle(v1, v[0].pt);
    const double d = Distance3d(v1, v[0].pt);
    double r = d;
    if (d > leadLength) {
        v[0].pt = PolarPoint(v1, a, leadLength);
        r = leadLength;
    }
    double m = 0.0;
    // The probe stops 0.1 short of v1 so that the contour at the entry itself is not found. With d
    // 10 and leadLength 4, r is 4 and the probe starts 8 away; a crossing at 6 puts the threading
    // point at 3.
    if (NearestCrossing(contour, v1, PolarPoint(v1, a, 2.0 * r), PolarPoint(v1, a, 0.1), m)) {
        v[0].pt = PolarPoint(v1, a, m / 2.0);
    }
}

// Moves lead-in vertex 0 nearer to the entry until the lead-in crosses no contour edge and its
// circle of clearance is free.
void PullThreadPoint(const AcDbPolyline* contour, CLeadIn& lead)
{
    const AcGePoint3d e = lead.entryPoint;
    AcGePoint3d& v0 = lead.vertices[0].pt;

    const double a = GetAngle(e, v0);
    const double d = Distance3d(e, v0);
    double m = 0.0;
    // The probe starts 0.05 off the entry to miss the contour there, and looks twice as far as the
    // threading point lies. With d 5, a crossing 6 away brings the point in to 3.
    if (NearestCrossing(contour, e, PolarPoint(e, a, 0.05), PolarPoint(e, a, 2.0 * d), m) &&
        2.0 * Distance3d(v0, e) > m) {
        v0 = PolarPoint(e, a, m / 2.0);
    }

    // Tried from the largest down, so the lead-in stays as long as the clearance allows. For a
    // start-to-end distance of 1.2 the order is 1.0, 0.75, 0.6, 0.5. A candidate farther out than
    // the present point changes nothing, and after the fourth the clearance is not tested again.
    double candidates[4] = {Distance3d(lead.start, lead.end) / 2.0, 1.0, 0.75, 0.5};
    std::sort(std::begin(candidates), std::end(candidates), std::greater<double>());
    for (int tried = 0; tried < 4 && !IsClearOfContour(contour, v0, e); ++tried) {
        const double c = candidates[tried];
        if (Distance3d(e, v0) > c) v0 = PolarPoint(e, GetAngle(e, v0), c);
    }
}

// Bulge of the last contour vertex Q back to the point x where the path rejoins the split arc.
double ClosingArcBulge(const CLeadIn& lead, const AcGePoint3d& q, const AcGePoint3d& x, double b, bool forward)
{
    const double a1 = GetAngle(lead.center, q);
    const double a2 = GetAngle(lead.center, x);
    // The sweep is measured in the sense the path travels, and the sign set below must agree with
    // it. Walking backward over a positive bulge from q at 90 degrees to x at 0 gives a1 - a2 = 90
    // degrees, so the bulge is tan(22.5 degrees) = 0.414, then negated for the clockwise turn.
    double sweep = forward ? (b >= 0.0001 ? a2 - a1 : a1 - a2) : (b > 0.0001 ? a1 - a2 : a2 - a1);
    sweep = WrapAngle(sweep, 0.0001, HUGE_VAL);
    double bulge = std::tan(sweep / 4.0);
    if ((forward && b < 0.0001) || (!forward && b > 0.0001)) bulge = -bulge;
    return bulge;
}

bool PlanLeadInEntry(const AcDbPolyline* contour, const CWirePathParams& params, int orientation, int direction,
                     double leadLength, double oilWidth, double oilHeight, std::vector<PathVertex>& v)
{
    AcGePoint3d thread = params.threadPoint;
    CLeadIn lead;
    bool built = BuildLineLeadIn(contour, thread, params.cutInPoint, params.mode, orientation, direction, params.side,
                                 params.shiftEntry, params.moveThreadPoint, leadLength, oilWidth, oilHeight,
                                 params.entryFraction, lead);
    if (!built) {
        lead = CLeadIn();
        built = BuildArcLeadIn(contour, thread, params.cutInPoint, params.mode, orientation, direction, params.side,
                               params.shiftEntry, params.moveThreadPoint, leadLength, oilWidth, oilHeight,
                               params.entryFraction, params.arcLeadFlag, lead);
    }
    if (!built || lead.vertices.size() < 2) return false;

    const int nl = static_cast<int>(lead.vertices.size());
    // Must run before the copy into v below, since it edits the lead-in's own vertex 0.
    if (params.moveThreadPoint == "Y" || params.threadPoint == params.cutInPoint) PullThreadPoint(contour, lead);

    const int n = static_cast<int>(contour->numVerts());
    // Segment s, from vertex s to s + 1, is the one the entry splits, so neither walk copies its
    // bulge. With n 4 and s 1 the forward walk gives 2, 3, 0 and then q = 1; the backward walk
    // gives 1, 0, 3 and then q = 2.
    const int s = lead.segIndex;
    const bool forward = orientation == direction;
    for (int i = 0; i < std::min(nl, 3); ++i) v.push_back(lead.vertices[static_cast<std::size_t>(i)]);
    AcGePoint3d q;
    if (forward) {
        for (int j = 0; j <= n - 2; ++j) {
            v.push_back({VertexAt(contour, Wrap(s + 1 + j, n)), BulgeAt(contour, Wrap(s + 1 + j, n))});
        }
        q = VertexAt(contour, Wrap(s, n));
    } else {
        for (int j = 0; j <= n - 2; ++j) {
            v.push_back({VertexAt(contour, Wrap(s - j, n)), -BulgeAt(contour, Wrap(s - j - 1, n))});
        }
        q = VertexAt(contour, Wrap(s + 1, n));
    }
    double qBulge = 0.0;
    if (lead.kind == 2) {
        // The path rejoins at lead-in vertex 3 when there are more than two vertices, otherwise at
        // the entry, vertex 1. A lead-in longer than two must therefore hold at least four.
        const AcGePoint3d& x = lead.vertices[static_cast<std::size_t>(nl > 2 ? 3 : 1)].pt;
        qBulge = ClosingArcBulge(lead, q, x, BulgeAt(contour, s), forward);
    }
    v.push_back({q, qBulge});
    if (nl > 2) v.push_back(lead.vertices[3]);
    v.push_back({lead.vertices[1].pt, 0.0});
    return true;
}

// z is left out because only x, y and the bulge go into the polyline.
bool AllFinite(const std::vector<PathVertex>& v)
{
    return std::all_of(v.begin(), v.end(), [](const PathVertex& p) {
        return std::isfinite(p.pt.x) && std::isfinite(p.pt.y) && std::isfinite(p.bulge);
    });
}

}  // namespace

bool IsClearOfContour(const AcDbPolyline* contour, const AcGePoint3d& threadPoint, const AcGePoint3d& point)
{
    if (contour == nullptr) return false;
    // Two thirds keeps the circle from reaching the given point, where the lead-in touches the
    // contour: at distance 3 the radius is 2, leaving 1 between them.
    const double radius = Distance3d(threadPoint, point) * 2.0 / 3.0;
    if (!std::isfinite(radius)) return false;
    AcDbCircle circle(threadPoint, AcGeVector3d(0.0, 0.0, 1.0), radius);
    AcGePoint3dArray points;
    if (contour->intersectWith(&circle, AcDb::kOnBothOperands, points) != Acad::eOk) return false;
    return points.length() == 0;
}

WirePathPlanStatus PlanWirePath(const AcDbPolyline* contour, const CWirePathParams& params, WirePathPlan& plan)
{
    plan = WirePathPlan();
    if (contour == nullptr) return WirePathPlanStatus::BadParams;

    const double leadLength = params.leadLength;
    double oilHeight = params.oilHeight;
    double oilWidth = params.oilWidth;
    // Zeroed before the check, so that in mode 0 an unusable oil size does not refuse the record.
    if (params.mode == 0) oilHeight = oilWidth = 0.0;
    if (!UsablePoint(params.threadPoint) || !UsablePoint(params.cutInPoint) || !UsableSize(leadLength) ||
        !UsableSize(oilHeight) || !UsableSize(oilWidth)) {
        return WirePathPlanStatus::BadParams;
    }
    // One normalised direction for the walk, the lead-ins and the digit.
    plan.direction = NormalizeDirection(params.direction);

    const int orientation = GetPolylineDirection(contour);
    if (orientation < 0) return WirePathPlanStatus::Undecided;
    const int n = static_cast<int>(contour->numVerts());
    if (n < 2) return WirePathPlanStatus::Undecided;
    const bool forward = orientation == plan.direction;

    int entryVertex = -1;
    if (params.mode == 0 || params.mode == 1) {
        // The comparison is strict and the lowest index wins, even if a later vertex is nearer. In
        // mode 1 an oil width of 4 accepts vertices nearer than 2, while a width of 0 accepts none
        // and leads to the lead-in route.
        const double reach = params.mode == 1 ? oilWidth / 2.0 : 0.05;
        for (int i = 0; i < n && entryVertex < 0; ++i) {
            if (Distance3d(VertexAt(contour, i), params.cutInPoint) < reach) entryVertex = i;
        }
    }

    if (entryVertex >= 0) {
        plan.vertexEntry = true;
        plan.oilHeight = 0.0;
        if (params.threadPoint == params.cutInPoint) return WirePathPlanStatus::NeedsStartAngle;
        PlanVertexEntry(contour, params, entryVertex, forward, leadLength, plan.vertices);
    } else {
        plan.oilHeight = oilHeight;
        if (!PlanLeadInEntry(contour, params, orientation, plan.direction, leadLength, oilWidth, oilHeight,
                             plan.vertices)) {
            plan.vertices.clear();
            return WirePathPlanStatus::NoLeadIn;
        }
    }
    if (!AllFinite(plan.vertices)) {
        // Keeps the rule that the vertex list is empty for every status but Ok.
        plan.vertices.clear();
        return WirePathPlanStatus::NotFinite;
    }
    return WirePathPlanStatus::Ok;
}

namespace {

// Opens the contour, plans the path and closes it again; shows the start-angle message.
WirePathPlanStatus PlanFromId(const AcDbObjectId& contourId, const CWirePathParams& params, WirePathPlan& plan)
{
    AcDbPolyline* contour = nullptr;
    if (acdbOpenObject(contour, contourId, AcDb::kForRead) != Acad::eOk) return WirePathPlanStatus::BadParams;
    const WirePathPlanStatus status = PlanWirePath(contour, params, plan);
    // Closed before the message box can wait on the user, and before the builder opens the same
    // contour for writing to erase it.
    contour->close();
    if (status == WirePathPlanStatus::NeedsStartAngle) AfxMessageBox("Can't calculate start cut angle", MB_OK);
    return status;
}

}  // namespace

void BuildLeadInWirePath(const AcDbObjectId& contourId, const CWirePathParams& params, AcDbObjectId& pathId)
{
    WirePathPlan plan;
    if (PlanFromId(contourId, params, plan) != WirePathPlanStatus::Ok) return;

    auto path = std::make_unique<AcDbPolyline>();
    for (std::size_t i = 0; i < plan.vertices.size(); ++i) {
        const PathVertex& v = plan.vertices[i];
        // A straight segment walked backwards negates a zero bulge; store a plain 0.0, not -0.0.
        const double bulge = v.bulge == 0.0 ? 0.0 : v.bulge;
        path->addVertexAt(static_cast<unsigned int>(i), AcGePoint2d(v.pt.x, v.pt.y), bulge, -1.0, -1.0);
    }
    if (!params.layer.IsEmpty()) path->setLayer(params.layer.GetString());

    pathId = AppendToModelSpace(path.get());
    if (pathId.isNull()) return;
    path.release();  // the database owns it now

    const char* digit = plan.direction == 0 ? "0" : "1";
    WriteWirDir(pathId, digit, 0.0);
    if (params.mode != 0) WriteWirOil(pathId, digit, plan.oilHeight);

    CString erase = params.eraseFlag;
    erase.MakeUpper();
    // Reached only once the path is stored, so a failed append keeps the source contour. If the
    // contour cannot be opened for writing it stays, and nothing reports it.
    if (erase == "YES" || erase == "Y") {
        AcDbEntity* source = nullptr;
        if (acdbOpenObject(source, contourId, AcDb::kForWrite) == Acad::eOk) {
            source->erase();
            source->close();
        }
    }
}

bool ComputeWirePathEntry(const AcDbObjectId& contourId, const CWirePathParams& params, AcGePoint3d& threadPoint,
                          AcGePoint3d& entryPoint)
{
    WirePathPlan plan;
    if (PlanFromId(contourId, params, plan) != WirePathPlanStatus::Ok || plan.vertices.size() < 2) return false;
    // This is the planned threading point, which may have been pulled in from the one in the
    // record.
    threadPoint = plan.vertices[0].pt;
    entryPoint = plan.vertices[1].pt;
    return true;
}
