// tzk_pstr: every picked polyline becomes a corner-rounded path in model space, with its reliefs,
// its source's extended data and, when asked, a new entry.
#include <vector>

#include "common/dbutils.h"
#include "common/geomhelpers.h"
#include "common/polyedit.h"
#include "common/polysegment.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "wirecut/cornerparams.h"
#include "wirecut/cornerpath.h"
#include "wirecut/cornerpathdriver.h"
#include "wirecut/cornerpathbuilder.h"
#include "wirecut/cornerreliefs.h"
#include "wirecut/cornerreround.h"
#include "wirecut/entryrelocation.h"
#include "wirecut/wirepathargs.h"

namespace {

using wpargs::NextItem;
using wpargs::Read;

const char* const kParamsError = "\n Parameters error!";
const char* const kReliefSymbol = "#opoint";
constexpr int kReportReliefs = 4;

bool ReadUpperString(const resbuf* rb, CString& text)
{
    if (!wpargs::ReadString(rb, text)) return false;
    text.MakeUpper();
    return true;
}

// The request type the dispatcher raises to the shape of each relief mode.
int RequestTypeOf(int reliefMode)
{
    switch (reliefMode) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 5;
    case 5: return 6;
    default: return 0;
    }
}

// The corners of the path that take a relief, in its vertex order: both lists joined, marked
// corners dropped, and every corner next to a side shorter than shortSideFactor x reliefSize1.
std::vector<AcGePoint3d> ChooseReliefCorners(AcDbObjectId pathId, const CPStrParams& params,
                                             const AcGePoint3dArray& built, const AcGePoint3dArray& reRounded)
{
    std::vector<AcGePoint3d> points;
    for (int k = 0; k < built.length(); ++k) points.push_back(built[k]);
    for (int k = 0; k < reRounded.length(); ++k) {
        bool known = false;
        for (std::size_t j = 0; j < points.size() && !known; ++j) known = points[j] == reRounded[k];
        if (!known) points.push_back(reRounded[k]);
    }
    std::vector<AcGePoint3d> unmarked;
    for (const AcGePoint3d& p : points)
        if (!IsBlockAtPoint(kSharpCornerBlock, p)) unmarked.push_back(p);

    std::vector<AcGePoint3d> corners;
    AcDbPolyline* path = nullptr;
    if (unmarked.empty() || acdbOpenObject(path, pathId, AcDb::kForRead) != Acad::eOk) return corners;
    std::vector<CPolySegment> segments;
    for (const AcGePoint3d& p : unmarked) {
        CPolySegment seg;
        if (GetPolySegmentAtVertex(path, p, seg)) segments.push_back(seg);
    }
    SortPolySegmentsByIndex(segments);

    const double minLength = params.shortSideFactor * params.reliefSize1;
    std::vector<CPolySegment> kept;
    for (const CPolySegment& seg : segments) {
        if (minLength > seg.length) continue;
        // A kept corner just before this one passed the side the two share.
        const bool sharedSideTested = !kept.empty() && kept.back().index == seg.prev;
        if (!sharedSideTested) {
            CPolySegment before;
            if (GetPolySegment(path, seg.prev, before) && minLength > before.length) continue;
        }
        kept.push_back(seg);
    }
    path->close();
    for (const CPolySegment& seg : kept) corners.push_back(seg.start);
    return corners;
}

// "#opoint" as ((x y 0) ...), x and y to 4 decimals; nil for no corner.
void ReportReliefCorners(const std::vector<AcGePoint3d>& corners)
{
    resbuf* head = nullptr;
    resbuf** tail = &head;
    auto append = [&tail](resbuf* rb) {
        *tail = rb;
        tail = &rb->rbnext;
    };
    if (!corners.empty()) {
        append(acutNewRb(RTLB));
        for (const AcGePoint3d& p : corners) {
            append(acutNewRb(RTLB));
            resbuf* x = acutNewRb(RTREAL);
            x->resval.rreal = RoundToDecimals(p.x, 4);
            append(x);
            resbuf* y = acutNewRb(RTREAL);
            y->resval.rreal = RoundToDecimals(p.y, 4);
            append(y);
            resbuf* z = acutNewRb(RTSHORT);
            z->resval.rint = 0;
            append(z);
            append(acutNewRb(RTLE));
        }
        append(acutNewRb(RTLE));
    }
    acedPutSym(kReliefSymbol, head);
    acutRelRb(head);
}

void CutOrReportReliefs(AcDbObjectId pathId, const CPStrParams& params, const AcGePoint3dArray& built,
                        const AcGePoint3dArray& reRounded)
{
    const std::vector<AcGePoint3d> corners = ChooseReliefCorners(pathId, params, built, reRounded);
    if (params.reliefMode == kReportReliefs) {
        ReportReliefCorners(corners);
        return;
    }
    CCornerRelief req;
    req.type = RequestTypeOf(params.reliefMode);
    req.size1 = params.reliefSize1;
    req.size2 = params.reliefSize2;
    req.size3 = params.reliefSize3;
    for (const AcGePoint3d& corner : corners) {
        req.point = corner;
        AddCornerRelief(pathId, req);
    }
}

// Every application's data of the source onto the path, item for item.
void CopyExtendedData(AcDbObjectId sourceId, AcDbObjectId pathId)
{
    std::vector<CString> apps;
    GetRegAppNames(apps);
    for (const CString& app : apps) {
        resbuf* list = nullptr;
        if (!GetXData(sourceId, app, &list)) continue;
        if (list != nullptr) SetXData(pathId, app, list, false);
        acutRelRb(list);
    }
}

bool EraseSource(AcDbObjectId sourceId)
{
    AcDbEntity* source = nullptr;
    if (acdbOpenObject(source, sourceId, AcDb::kForWrite) != Acad::eOk) return false;
    source->erase();
    source->close();
    return true;
}

// One picked entity through every phase; false only when its source was to be erased and could
// not be, which stops the call.
bool ProcessContour(const ads_name ent, const CPStrParams& params, ads_name result)
{
    AcDbObjectId sourceId;
    if (acdbGetObjectId(sourceId, ent) != Acad::eOk || sourceId.isNull()) return true;
    AcDbPolyline* source = nullptr;
    if (acdbOpenObject(source, sourceId, AcDb::kForRead) != Acad::eOk) return true;
    AcGePoint3dArray built;
    AcDbPolyline* path = BuildCornerRoundedPath(source, params, built);
    source->close();
    if (path == nullptr) return true;
    const AcDbObjectId pathId = AppendToModelSpace(path);
    if (pathId.isNull()) {
        delete path;
        return true;
    }

    RemoveDuplicateVertices(pathId);
    AcGePoint3dArray reRounded;
    ReRoundCorners(pathId, params, reRounded, true);
    if (params.reliefMode != 0) CutOrReportReliefs(pathId, params, built, reRounded);

    ads_name name = {0, 0};
    if (acdbGetAdsName(name, pathId) == Acad::eOk) acedSSAdd(name, result, result);
    CopyExtendedData(sourceId, pathId);
    if (params.eraseSource == "Y" && !EraseSource(sourceId)) return false;
    if (params.relocateCount > 0.0) RelocatePathEntry(pathId, params);
    return true;
}

}  // namespace

bool ReadPStrArguments(const resbuf* rb, CPStrParams& p)
{
    p.SetDefaults();
    double* required[] = {&p.convexLimit, &p.convexRadius, &p.concaveLimit,
                          &p.concaveRadius, &p.acuteAngle, &p.acutePush};
    for (double* number : required) {
        if (wpargs::ReadNumber(rb, *number) != Read::kTaken) return false;
        rb = NextItem(rb);
    }
    for (CString* text : {&p.eraseSource, &p.layer}) {
        if (!ReadUpperString(rb, *text)) return false;
        rb = NextItem(rb);
    }
    // Present but of another type: the default stays.
    for (CString* text : {&p.lineCornerMode, &p.leadInJoints}) {
        if (rb == nullptr) return false;
        ReadUpperString(rb, *text);
        rb = NextItem(rb);
    }
    // Another type here would leave the threshold without a value, so it is refused as a gap is.
    if (wpargs::ReadNumber(rb, p.arcRadiusThreshold) != Read::kTaken) return false;
    rb = NextItem(rb);
    if (wpargs::ReadInteger(rb, p.reliefMode) != Read::kTaken) return false;
    rb = NextItem(rb);
    for (double* number : {&p.reliefSize1, &p.reliefSize2}) {
        if (wpargs::ReadReal(rb, *number) != Read::kTaken) return false;
        rb = NextItem(rb);
    }
    if (rb == nullptr) return true;
    if (wpargs::ReadReal(rb, p.shortSideFactor) != Read::kTaken) return false;
    rb = NextItem(rb);

    double* optional[] = {&p.tangencyTolerance, &p.reliefSize3,    &p.maxThreadingDistance, &p.minEntrySide,
                          &p.relocateCount,     &p.relocateMode,   &p.minEntryArcRadius};
    for (double* number : optional) {
        if (rb == nullptr) break;
        if (wpargs::ReadReal(rb, *number) == Read::kRefused) return false;
        rb = NextItem(rb);
    }
    // Only the shapes have a request type; any other mode is no relief at all.
    if (p.reliefMode < 0 || p.reliefMode > 5) p.reliefMode = 0;
    return true;
}

void LispPStr(const resbuf* args, ads_name ss)
{
    acedSSAdd(nullptr, nullptr, ss);
    ads_name contours = {0, 0};
    bool made = false;
    if (!wpargs::ReadSelection(args, contours, made)) return;

    CPStrParams params;
    if (!ReadPStrArguments(NextItem(args), params)) {
        acutPrintf(kParamsError);
        // A set the caller passed stays the caller's: it may still use it.
        if (made) acedSSFree(contours);
        return;
    }

    Adesk::Int32 count = 0;
    if (acedSSLength(contours, &count) != RTNORM) return;
    for (Adesk::Int32 i = 0; i < count; ++i) {
        ads_name ent = {0, 0};
        if (acedSSName(contours, i, ent) != RTNORM) continue;
        if (!ProcessContour(ent, params, ss)) break;
    }
    acedSSFree(contours);
}
