/*
 * Runs two command functions over a selection of curves. The first parses its arguments into a
 * parameter record, then takes each polyline in turn: merge its segments, search for a threading
 * point, choose a diameter there and file the point under that diameter; the groups end up as one
 * nested Lisp list. The second reads diameters as text, gives each curve to the first diameter it
 * holds, publishes the counts and collects the curves that hold none. Both judge a polyline by
 * whether a trial circle touches it. Argument readers depend on position, so each item must be
 * stepped over before the next is read.
 */
#include "wirecut/startholes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/containment.h"
#include "common/dbutils.h"
#include "common/geomhelpers.h"
#include "common/polyedit.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "wirecut/autowirepath.h"
#include "wirecut/chain.h"
#include "wirecut/startholes_internal.h"
#include "wirecut/threadpointfinder.h"
#include "wirecut/wirepathargs.h"
#include "wirecut/wirepathbuilder.h"

namespace {

constexpr double kGroupTolerance = 0.0001;
// Serves two fit tests in opposite directions: ChooseHoleDiameter forgives a shortfall of this
// size, while the circle branch of FirstFittingDiameter demands this much play.
constexpr double kFitSlack = 0.0001;
// How far inside a segment's middle the probe starts, and the slack of its room.
constexpr double kProbeOffset = 0.001;

const AcGeVector3d kNormalZ(0.0, 0.0, 1.0);

// Zero passes, so a diameter text without a leading number, which ReadAtof turns into 0, still
// takes part in the fit tests.
bool IsUsableDiameter(double d) { return std::isfinite(d) && d >= 0.0; }

// True when the circle meets the curve, or when the host cannot tell.
bool CircleMeets(const AcDbEntity* curve, const AcGePoint3d& centre, double radius)
{
    AcDbCircle circle(centre, kNormalZ, radius);
    AcGePoint3dArray points;
    // Counting a failed intersection as contact makes callers reject a position that could not be
    // checked.
    if (curve->intersectWith(&circle, AcDb::kOnBothOperands, points) != Acad::eOk) return true;
    // A circle wholly inside and one wholly outside the curve both give no points, so the caller
    // must already know which side the centre is on.
    return points.length() > 0;
}

// Appends to a chain being built through its tail pointer.
void Append(resbuf**& tail, resbuf* rb)
{
    *tail = rb;
    // The tail is the caller's own pointer, passed by reference; moving it to the new node's link
    // lets the next call attach there without walking the chain.
    tail = &rb->rbnext;
}

void AppendReal(resbuf**& tail, double value)
{
    resbuf* rb = acutNewRb(RTREAL);
    rb->resval.rreal = value;
    Append(tail, rb);
}

// atof over decimal and scientific text only: the longest such number at the start, no
// hexadecimal, no "inf" or "nan" words. Too large a number reads as an infinity.
double ReadAtof(const char* text)
{
    if (text == nullptr) return 0.0;
    const char* p = text;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    // Only characters of a decimal number are collected, so strtod never sees the other spellings
    // it would accept.
    std::string number;
    if (*p == '+' || *p == '-') number += *p++;
    bool digits = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        number += *p++;
        digits = true;
    }
    if (*p == '.') {
        number += *p++;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            number += *p++;
            digits = true;
        }
    }
    // A lone sign or point ends here as 0, while ".5" and "5." both count as numbers.
    if (!digits) return 0.0;
    // The exponent is scanned through a second pointer and kept only when a digit follows: "2.5e"
    // gives 2.5 and "2.5e-1x" gives 0.25.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        std::string exponent = "e";
        if (*q == '+' || *q == '-') exponent += *q++;
        if (std::isdigit(static_cast<unsigned char>(*q))) {
            while (std::isdigit(static_cast<unsigned char>(*q))) exponent += *q++;
            number += exponent;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

// The closed loop of a wire path: vertex 0 dropped. Null when the copy cannot be made.
std::unique_ptr<AcDbPolyline> WirePathLoop(const AcDbPolyline* path)
{
    // The edits below would otherwise change the drawing's own polyline. The clone stays owned by
    // this pointer until the end, so the early return frees it.
    std::unique_ptr<AcRxObject> copy(path->clone());
    AcDbPolyline* loop = AcDbPolyline::cast(copy.get());
    if (loop == nullptr || loop->removeVertexAt(0) != Acad::eOk) return nullptr;
    // The last vertex now runs back to the former vertex 1. If the two coincide, that segment has
    // no length and CircleFitsInPolyline skips it.
    loop->setClosed(true);
    // Both pointers name the same object, so the first must let go before the second takes it, or
    // it would be deleted twice.
    copy.release();
    return std::unique_ptr<AcDbPolyline>(loop);
}

}  // namespace

// ---- tzk_wcpw's pieces ---------------------------------------------------------------------

bool IsGreaterDiameter(double a, double b) { return a > b; }
// Strict, as stable_sort requires: equal diameters compare false both ways and keep their order.
bool IsGreaterDiameter(const CHoleGroup& a, const CHoleGroup& b) { return a.diameter > b.diameter; }

// Reads in list order and returns at the first item that fails. The record and context may be half
// filled by then, so a caller must discard them on false.
bool ReadWcpwArguments(const resbuf* rb, CWirePathParamsEx& p, CWcpwContext& context)
{
    using wpargs::NextItem;
    using wpargs::Read;

    // Presets go in before any reading. Fields with no item in the list, such as circleStartAngle
    // and contourKinds, keep these values for the whole run.
    p.leadLength = 3.0;
    p.mode = 0;
    p.oilHeight = 0.4;
    p.oilWidth = 1.2;
    p.eraseFlag = "N";
    p.shiftEntry = "N";
    p.arcLeadFlag = "N";
    p.arcPenalty = 2.0;
    p.minSegmentLength = 2.0;
    p.circleStartAngle = 45.0;
    p.offCentreDiameter = 16.0;
    p.minContourDiameter = 2.0;
    p.circleArcCount = 0;
    p.contourKinds = "P";
    p.clearanceRadius = 2.0;
    p.cutInFraction = 0.5;
    p.minLongestLine = 0.0;
    p.cornerClearance = 1.2;

    if (wpargs::ReadNumber(rb, p.offCentreDiameter) != Read::kTaken) return false;
    rb = NextItem(rb);
    if (wpargs::ReadRealOrIntText(rb, p.arcPenalty) != Read::kTaken) return false;
    rb = NextItem(rb);
    if (wpargs::ReadNumber(rb, p.minSegmentLength) != Read::kTaken) return false;
    rb = NextItem(rb);
    if (!wpargs::ReadString(rb, p.markerFlag)) return false;
    rb = NextItem(rb);
    if (wpargs::ReadRealOrIntText(rb, p.direction) != Read::kTaken) return false;
    rb = NextItem(rb);
    // The middle string must be present, but its value is dropped; reading it keeps the later
    // items in step.
    CString unused;
    CString* strings[] = {&p.side, &unused, &p.layer};
    for (CString* text : strings) {
        if (!wpargs::ReadString(rb, *text)) return false;
        rb = NextItem(rb);
    }
    if (wpargs::ReadReal(rb, p.leadLength) != Read::kTaken || p.leadLength < 0.0) return false;
    rb = NextItem(rb);

    // Items 11 to 16 must be there; one of another type keeps its preset.
    struct Optional {
        Read (*read)(const resbuf*, double&);
        double* field;
    };
    // Array order is list order: swapping two entries would silently swap their values.
    const Optional optional[] = {{wpargs::ReadReal, &p.oilWidth},          {wpargs::ReadReal, &p.oilHeight},
                                 {wpargs::ReadReal, &p.clearanceRadius},   {wpargs::ReadNumber, &p.cutInFraction},
                                 {wpargs::ReadNumber, &p.minLongestLine},  {wpargs::ReadNumber, &p.cornerClearance}};
    for (const Optional& item : optional) {
        if (rb == nullptr || item.read(rb, *item.field) == Read::kRefused) return false;
        rb = NextItem(rb);
    }
    // The fit test adds the clearance to every hole: without one there is nothing to test.
    if (wpargs::ReadReal(rb, context.clearance) != Read::kTaken) return false;
    rb = NextItem(rb);

    context.diameters.clear();
    for (; rb != nullptr; rb = NextItem(rb)) {
        double d = 0.0;
        const Read read = wpargs::ReadReal(rb, d);
        // An item that is neither taken nor refused is skipped. The test is written as a negation
        // so that NaN fails together with negative values.
        if (read == Read::kRefused || (read == Read::kTaken && !(d >= 0.0))) return false;
        if (read == Read::kTaken) context.diameters.push_back(d);
    }
    if (context.diameters.empty()) return false;
    // ChooseHoleDiameter relies on this order: its first fit is then the largest, and the last
    // element the smallest.
    std::stable_sort(context.diameters.begin(), context.diameters.end(),
                     [](double a, double b) { return IsGreaterDiameter(a, b); });

    // Folding the case lets "i" and "o" pass the check, and MeasureStartHole later compares side
    // and markerFlag with capital letters exactly.
    p.side.MakeUpper();
    if (!wpargs::IsSide(p.side)) return false;
    p.markerFlag.MakeUpper();
    p.entryFraction = p.cutInFraction;
    p.moveThreadPoint = "Y";
    return true;
}

// Walks down from the largest diameter and stops at the first that passes both tests. With
// clearance 0.5, the entry 3.0 away and diameters 6, 5 and 4, the 6 needs 3.5 and is passed over;
// the 5 needs 3.0 and goes on to the contour test. The list must not be empty, since its last
// element is the fallback.
double ChooseHoleDiameter(const AcDbPolyline* contour, const AcGePoint3d& threadPoint, double entryDistance,
                          const CWcpwContext& context)
{
    for (double d : context.diameters) {
        const double reach = d / 2.0 + context.clearance;
        if (entryDistance + kFitSlack < reach) continue;
        // A clearance below minus the radius leaves a hole of no size: it touches only what
        // runs through its centre.
        if (CircleMeets(contour, threadPoint, std::max(reach, 0.0))) continue;
        return d;
    }
    return context.diameters.back();
}

// A group keeps the diameter that opened it, so later points are reported under that value:
// 5.00004 after 5.0 goes out as 5.0.
void AddHolePoint(std::vector<CHoleGroup>& groups, double diameter, const AcGePoint3d& point)
{
    for (CHoleGroup& group : groups) {
        if (std::fabs(group.diameter - diameter) < kGroupTolerance) {
            group.points.push_back(point);
            return;
        }
    }
    groups.push_back({diameter, {point}});
}

resbuf* BuildHoleDiameterList(std::vector<CHoleGroup> groups)
{
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CHoleGroup& a, const CHoleGroup& b) { return IsGreaterDiameter(a, b); });
    resbuf* head = nullptr;
    resbuf** tail = &head;
    // Three levels of brackets are opened: whole list, group, point. Each RTLB needs its RTLE at
    // the same level, or the chain is no proper Lisp list.
    Append(tail, acutNewRb(RTLB));
    for (const CHoleGroup& group : groups) {
        Append(tail, acutNewRb(RTLB));
        AppendReal(tail, group.diameter);
        for (const AcGePoint3d& pt : group.points) {
            Append(tail, acutNewRb(RTLB));
            AppendReal(tail, RoundToDecimals(pt.x, 3));
            AppendReal(tail, RoundToDecimals(pt.y, 3));
            Append(tail, acutNewRb(RTLE));
        }
        Append(tail, acutNewRb(RTLE));
    }
    Append(tail, acutNewRb(RTLE));
    return head;
}

namespace {

// One contour's turn: its threading point gets a diameter and, when asked, its hole drawn.
void MeasureStartHole(const AcDbPolyline* contour, AcDbObjectId id, CWirePathParamsEx& record,
                      const CWcpwContext& context, std::vector<CHoleGroup>& groups, std::vector<AcDbObjectId>& holes)
{
    // The finder and the start computation work on closed contours only.
    if (!contour->isClosed()) return;
    const bool outside = record.side == "O";
    if (outside) record.shiftEntry = "Y";
    // The search writes the thread and cut-in points into the record, and ComputeWirePathEntry is
    // then given that record, so the two calls cannot change places.
    if (!FindThreadingPoint(contour, record)) return;
    if (outside) record.threadPoint = record.cutInPoint;
    AcGePoint3d thread;
    AcGePoint3d entry;
    if (!ComputeWirePathEntry(id, record, thread, entry)) return;

    const double diameter = ChooseHoleDiameter(contour, thread, Distance3d(entry, thread), context);
    // The point is filed before drawing is considered, so a zero diameter or a markerFlag other
    // than "Y" still leaves it in the list.
    AddHolePoint(groups, diameter, thread);
    const double radius = diameter / 2.0;
    if (!(radius > 0.0) || record.markerFlag != "Y") return;
    auto* hole = new AcDbCircle(thread, kNormalZ, radius);
    // An unknown layer leaves the hole on the current one, as the paths do.
    if (!record.layer.IsEmpty()) hole->setLayer(record.layer, true);
    // A null id means the database did not take the circle, which is then deleted here; otherwise
    // only its id is kept.
    const AcDbObjectId holeId = AppendToModelSpace(hole);
    if (holeId.isNull())
        delete hole;
    else
        holes.push_back(holeId);
}

}  // namespace

void LispWcpw(const resbuf* args, std::vector<AcDbObjectId>& ids, bool& asSet)
{
    ids.clear();
    asSet = false;
    ads_name ss = {0, 0};
    bool made = false;
    if (!wpargs::ReadSelection(args, ss, made)) return;
    // The function takes the caller's set over as well, on every way out.
    CSelSetGuard guard(ss);

    CWirePathParamsEx parsed;
    CWcpwContext context;
    if (!ReadWcpwArguments(wpargs::NextItem(args), parsed, context)) {
        acutPrintf("\n Parameters error!");
        return;
    }

    std::vector<AcDbObjectId> polylines;
    std::vector<AcDbObjectId> circles;
    std::vector<AcDbObjectId> points;
    // Only the polylines are worked on; circles and points in the selection are passed over.
    SplitSelectionByType(ss, polylines, circles, points);
    std::vector<CHoleGroup> groups;
    for (const AcDbObjectId& id : polylines) {
        // Each contour starts from a fresh copy, because the search overwrites the lead length and
        // the points, and an outside cut sets shiftEntry. None of that may carry over to the next
        // contour.
        CWirePathParamsEx record = parsed;
        // Done by id before the contour is opened, so the search reads the polyline as the merge
        // leaves it.
        MergePolylineSegments(id);
        AcDbPolyline* contour = nullptr;
        if (acdbOpenObject(contour, id, AcDb::kForRead) != Acad::eOk) continue;
        MeasureStartHole(contour, id, record, context, groups, ids);
        contour->close();
    }
    // With no group the symbol is not touched and keeps the value it had.
    if (groups.empty()) return;
    resbuf* list = BuildHoleDiameterList(groups);
    acedPutSym("#bdia", list);
    // Setting the symbol does not hand over the chain, so it is released here.
    acutRelRb(list);
}

// ---- tzk_wcirbox ---------------------------------------------------------------------------

CWCirBoxContext::~CWCirBoxContext()
{
    if (ownsSelection) acedSSFree(selection);
}

// Only kRead lets the caller go on; after the other results the vector may hold the diameters read
// so far. An empty list still gives kRead with nothing in it.
DiameterList ReadHoleDiameters(const resbuf* rb, std::vector<double>& diameters)
{
    if (rb == nullptr || rb->restype != RTLB) return DiameterList::kEnded;
    for (rb = rb->rbnext; rb != nullptr && rb->restype != RTLE; rb = rb->rbnext) {
        if (rb->restype != RTSTR) return DiameterList::kEnded;
        const double d = ReadAtof(rb->resval.rstring);
        // Text such as "1e999" overflows to infinity and gets past this test. It is stored, so
        // that it keeps its place in the list of counts.
        if (std::isfinite(d) && std::fabs(d) > wpargs::kMaxMagnitude) return DiameterList::kRefused;
        diameters.push_back(d);
    }
    return DiameterList::kRead;
}

// The given order decides, not the size. A circle is compared by its own diameter, a polyline must
// pass a bounding-box test and then the search along its normals, and other curves hold nothing.
int FirstFittingDiameter(const AcDbCurve* curve, const std::vector<double>& diameters)
{
    AcDbExtents extents;
    // If the extents cannot be read, -1 fails the box test for every usable diameter. Circles do
    // not depend on the box.
    double width = -1.0;
    double height = -1.0;
    if (curve->getGeomExtents(extents) == Acad::eOk) {
        width = extents.maxPoint().x - extents.minPoint().x;
        height = extents.maxPoint().y - extents.minPoint().y;
    }
    const AcDbCircle* circle = AcDbCircle::cast(curve);
    const AcDbPolyline* polyline = AcDbPolyline::cast(curve);
    std::unique_ptr<AcDbPolyline> loop;
    // Records the attempt rather than its success, so a copy that failed is not tried again for
    // each further diameter.
    bool loopTried = false;
    for (std::size_t k = 0; k < diameters.size(); ++k) {
        const double d = diameters[k];
        if (!IsUsableDiameter(d)) continue;
        if (circle != nullptr) {
            // Radius 5 holds 9.9 but not 10, where the play of 0 is below the slack.
            if (2.0 * circle->radius() - d >= kFitSlack) return static_cast<int>(k);
            continue;
        }
        if (!(width >= d && height >= d) || polyline == nullptr || polyline->numVerts() < 3) continue;
        const AcDbPolyline* tested = polyline;
        if (IsWirePathWithLeadIn(polyline)) {
            if (!loopTried) {
                loop = WirePathLoop(polyline);
                loopTried = true;
            }
            tested = loop.get();
            if (tested == nullptr) continue;
        }
        if (CircleFitsInPolyline(tested, d)) return static_cast<int>(k);
    }
    return -1;
}

void LispWCirBox(const resbuf* args, ads_name ss)
{
    // Given a null name and a null set, acedSSAdd makes a new empty set. Doing this first is what
    // keeps ss valid on the early returns.
    acedSSAdd(nullptr, nullptr, ss);
    CWCirBoxContext context;
    if (!wpargs::ReadSelection(args, context.selection, context.ownsSelection)) {
        acutPrintf("\nParam(ads_name) error! ");
        return;
    }
    switch (ReadHoleDiameters(wpargs::NextItem(args), context.diameters)) {
    case DiameterList::kRead: break;
    case DiameterList::kEnded: return;
    case DiameterList::kRefused: acutPrintf("\n Parameters error!"); return;
    }
    // Runs index for index with the diameters, so the result of FirstFittingDiameter can be used
    // directly as a subscript.
    context.counts.assign(context.diameters.size(), 0);

    Adesk::Int32 length = 0;
    if (acedSSLength(context.selection, &length) != RTNORM || length <= 0) return;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name name = {0, 0};
        AcDbObjectId id;
        if (acedSSName(context.selection, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
        AcDbCurve* curve = nullptr;
        // An entity that cannot be opened as a curve is neither counted nor added to ss.
        if (acdbOpenObject(curve, id, AcDb::kForRead) != Acad::eOk) continue;
        const int fitted = FirstFittingDiameter(curve, context.diameters);
        curve->close();
        if (fitted >= 0)
            ++context.counts[static_cast<std::size_t>(fitted)];
        else
            acedSSAdd(name, ss, ss);
    }

    resbuf* head = nullptr;
    resbuf** tail = &head;
    Append(tail, acutNewRb(RTLB));
    // Zeros are written too, so position tells the diameter: for "5" and "8" and three curves that
    // all hold 5, the list is (3 0).
    for (int count : context.counts) {
        resbuf* rb = acutNewRb(RTLONG);
        rb->resval.rlong = count;
        Append(tail, rb);
    }
    Append(tail, acutNewRb(RTLE));
    acedPutSym("#pcs", head);
    acutRelRb(head);
}

// ---- the fit along the inward normals ------------------------------------------------------

bool CircleFitsInPolyline(const AcDbPolyline* polyline, double diameter)
{
    if (polyline == nullptr || !IsUsableDiameter(diameter)) return false;
    double end = 0.0;
    if (polyline->getEndParam(end) != Acad::eOk || !std::isfinite(end)) return false;
    std::vector<AcGePoint3d> a;
    std::vector<AcGePoint3d> b;
    // Parameter k is vertex k and k + 0.5 the middle of its segment. A square has end parameter 4,
    // giving four middles and, with the closing point added after the loop, five vertices; that
    // extra one keeps a[k + 1] valid below.
    for (double k = 0.0; k < end; k += 1.0) {
        AcGePoint3d pa;
        AcGePoint3d pb;
        if (polyline->getPointAtParam(k, pa) != Acad::eOk || polyline->getPointAtParam(k + 0.5, pb) != Acad::eOk)
            return false;
        a.push_back(pa);
        b.push_back(pb);
    }
    AcGePoint3d last;
    if (polyline->getPointAtParam(end, last) != Acad::eOk) return false;
    a.push_back(last);

    const int orientation = GetPolylineDirection(polyline);
    if (orientation < 0) return false;
    // Orientation 0 turns a segment's direction a quarter turn clockwise, any other accepted value
    // counter-clockwise, so that the normal points inward.
    const AcGeVector3d axis = orientation == 0 ? AcGeVector3d(0.0, 0.0, -1.0) : kNormalZ;
    const AcGePoint3d origin(0.0, 0.0, 0.0);

    for (std::size_t k = 0; k < b.size(); ++k) {
        if (a[k] == a[k + 1]) continue;
        AcGeVector3d v = a[k + 1] - a[k];
        // An arc is represented by its chord: the chord's normal through the arc's middle is the
        // arc's own normal there.
        v.rotateBy(geo::kHalfPi, axis);
        v.normalize();
        const double phi = GetAngle(origin, origin + v);
        // Starting slightly inside keeps the ray from meeting its own segment at distance zero.
        const AcGePoint3d p = PolarPoint(b[k], phi, kProbeOffset);

        AcDbRay ray;
        ray.setBasePoint(p);
        ray.setUnitDir(v);
        AcGePoint3dArray hits;
        if (polyline->intersectWith(&ray, AcDb::kOnBothOperands, hits) != Acad::eOk || hits.length() == 0) continue;
        AcGePoint3d q = hits[0];
        for (int i = 1; i < hits.length(); ++i) {
            if (p.distanceTo(hits[i]) < p.distanceTo(q)) q = hits[i];
        }
        const double room = p.distanceTo(q);
        // Room is measured from the shifted start, so the offset is added back. Across a rectangle
        // 4 wide, room is 3.999: diameter 3 goes on, diameter 5 is dropped.
        if (room + kProbeOffset < diameter) continue;

        const double r = diameter / 2.0;
        // Three positions along the normal: against the near wall, halfway, and against the far
        // wall. For width 4 and diameter 3 the centres lie 1.501, 2.0005 and 2.5 from the near
        // wall.
        const AcGePoint3d centres[] = {PolarPoint(p, phi, r), PolarPoint(p, phi, room / 2.0), PolarPoint(q, phi, -r)};
        for (const AcGePoint3d& c : centres) {
            if (!CircleMeets(polyline, c, r)) return true;
        }
    }
    return false;
}
