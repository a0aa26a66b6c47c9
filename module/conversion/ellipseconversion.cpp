// Ellipses and elliptical arcs to lightweight polylines of circular arcs. The ellipse is sampled at
// points of equal eccentric-angle step; each arc of the chain runs through three of them, so the
// chain passes through every point and its vertices are the odd ones. An elliptical arc is the
// chain cut back by two segments from the centre at its start and end angles.
//
// Everything is planar: the polyline lies in the XY plane at elevation 0. An ellipse whose normal
// is tilted away from Z is taken as if it lay flat (its major axis seen from above).
#include "conversion/ellipseconversion.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "common/dbutils.h"
#include "common/geomhelpers.h"
#include "host/dbentity.h"
#include "host/dbsymtb.h"
#include "host/editor.h"
#include "host/runtime.h"

namespace {

constexpr int kCommandMinArcs = 16;
constexpr int kBatchMinArcs = 8;
// A sweep this close to a whole turn is a whole ellipse.
constexpr double kFullSweepTol = 0.0001;
// A cut this close to an end of its chain arc is that vertex: closer cuts would leave pieces of
// no length, or a partial bulge of almost a whole turn from rounding past the end.
constexpr double kCutAtVertex = 1e-9;
constexpr int kErrnoEmptyInput = 52;

const char* const kArcNumsLine =
    "\nParam(arcnums) error! [_command ads_name arcnums precision LayerName EraseFlag]";

struct EllipseData {
    AcGePoint3d centre;
    AcGeVector3d major;
    AcGeVector3d normal;
    double ratio = 1.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    Adesk::UInt16 colour = AcDb::kColorByLayer;
    std::string layer;
};

struct OutVertex {
    AcGePoint2d pt;
    double bulge = 0.0;
};

struct Outline {
    std::vector<OutVertex> vertices;
    bool closed = false;
};

// Arc k runs from vertices[k] to vertices[k + 1] (to vertices[0] after the last).
struct ArcChain {
    std::vector<AcGePoint2d> vertices;
    std::vector<double> bulges;
    std::vector<AcGeCircArc2d> arcs;

    int size() const { return static_cast<int>(vertices.size()); }
    const AcGePoint2d& EndOf(int k) const { return vertices[static_cast<std::size_t>((k + 1) % size())]; }
};

OutVertex VertexOf(const ArcChain& chain, int k)
{
    const auto at = static_cast<std::size_t>(k);
    return {chain.vertices[at], chain.bulges[at]};
}

// Where a cut falls on its chain arc.
enum class CutAt { Start, Inside, End };

bool IsFinite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool IsFinite(const AcGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool ReadEllipse(AcDbObjectId id, EllipseData& data)
{
    AcDbEllipse* ellipse = nullptr;
    if (acdbOpenObject(ellipse, id, AcDb::kForRead) != Acad::eOk || ellipse == nullptr) return false;
    data.centre = ellipse->center();
    data.major = ellipse->majorAxis();
    data.normal = ellipse->normal();
    data.ratio = ellipse->radiusRatio();
    data.startAngle = ellipse->startAngle();
    data.endAngle = ellipse->endAngle();
    data.colour = ellipse->colorIndex();
    data.layer = ellipse->layerName();
    ellipse->close();
    return true;
}

ArcChain BuildChain(const std::vector<AcGePoint3d>& points)
{
    const int m = static_cast<int>(points.size());
    const int n = m / 2;
    ArcChain chain;
    chain.vertices.reserve(static_cast<std::size_t>(n) + 2);
    chain.bulges.reserve(static_cast<std::size_t>(n) + 2);
    chain.arcs.reserve(static_cast<std::size_t>(n) + 2);
    auto at = [&](int i) { return Point2dFrom3d(points[static_cast<std::size_t>(i % m)]); };
    for (int k = 0; k < n; ++k) {
        const AcGeCircArc2d arc(at(2 * k + 1), at(2 * k + 2), at(2 * k + 3));
        chain.arcs.push_back(arc);
        chain.bulges.push_back(std::tan((arc.endAng() - arc.startAng()) / 4.0));
        chain.vertices.push_back(at(2 * k + 1));
    }
    return chain;
}

bool CutOf(const AcGeCircArc2d& arc, const AcGeLineSeg2d& cut, AcGePoint2d& point)
{
    int count = 0;
    AcGePoint2d p1;
    AcGePoint2d p2;
    if (!arc.intersectWith(cut, count, p1, p2) || count < 1) return false;
    point = p1;
    return true;
}

CutAt Classify(const ArcChain& chain, int k, const AcGePoint2d& point)
{
    if (point.distanceTo(chain.vertices[static_cast<std::size_t>(k)]) <= kCutAtVertex) return CutAt::Start;
    if (point.distanceTo(chain.EndOf(k)) <= kCutAtVertex) return CutAt::End;
    return CutAt::Inside;
}

// Angle swept along the arc from its start to a point on it.
double SweptTo(const AcGeCircArc2d& arc, const AcGePoint2d& point)
{
    return 4.0 * std::atan(std::fabs(GetPartialArcBulge(arc, point.x, point.y, true)));
}

// Bulge of the part of an arc between two of its points, s before e.
double BulgeBetween(const AcGeCircArc2d& arc, const AcGePoint2d& s, const AcGePoint2d& e, const AcGePoint2d& end)
{
    const AcGeCircArc2d rest(s, end, GetPartialArcBulge(arc, s.x, s.y, false));
    return GetPartialArcBulge(rest, e.x, e.y, true);
}

// The cut lines of both ends, and the sweep of the elliptical arc (0 < sweep < 2 pi unless whole).
struct Cuts {
    AcGeLineSeg2d startCut;
    AcGeLineSeg2d endCut;
    double sweep = 0.0;
    bool full = false;
};

Cuts CutsOf(const EllipseData& data)
{
    double start = data.startAngle;
    double end = data.endAngle;
    // Drawn clockwise as seen from above: its angles run the other way round in XY.
    if (data.normal == AcGeVector3d(0.0, 0.0, -1.0)) {
        start = geo::kTwoPi - data.endAngle;
        end = geo::kTwoPi - data.startAngle;
    }
    Cuts cuts;
    double sweep = end - start;
    while (sweep < -kFullSweepTol) sweep += geo::kTwoPi;
    cuts.sweep = sweep;
    cuts.full = std::fabs(sweep - geo::kTwoPi) <= kFullSweepTol;

    const AcGePoint3d tip = data.centre + data.major;
    const double a = Distance3d(data.centre, tip);
    const double rot = GetAngle(data.centre, tip);
    const double reach = 1.5 * a;
    const AcGePoint2d c = Point2dFrom3d(data.centre);
    cuts.startCut.set(c, Point2dFrom3d(PolarPoint(data.centre, rot + start, reach)));
    cuts.endCut.set(c, Point2dFrom3d(PolarPoint(data.centre, rot + end, reach)));
    return cuts;
}

// The command's walk: the chain is read, never split.
bool CommandArcOutline(const ArcChain& chain, const Cuts& cuts, Outline& out)
{
    const int n = chain.size();
    int first = -1;
    int last = -1;
    AcGePoint2d s;
    AcGePoint2d e;
    bool sAtVertex = false;
    bool eAtVertex = false;
    // Both lines are tested on every arc until both have met one, so a later hit replaces an
    // earlier one; a hit at an end of an arc is the vertex there.
    for (int k = 0; k < n && (first < 0 || last < 0); ++k) {
        AcGePoint2d p;
        if (CutOf(chain.arcs[static_cast<std::size_t>(k)], cuts.startCut, p)) {
            const CutAt where = Classify(chain, k, p);
            first = where == CutAt::End ? (k + 1) % n : k;
            sAtVertex = where != CutAt::Inside;
            s = sAtVertex ? chain.vertices[static_cast<std::size_t>(first)] : p;
        }
        if (CutOf(chain.arcs[static_cast<std::size_t>(k)], cuts.endCut, p)) {
            const CutAt where = Classify(chain, k, p);
            last = where == CutAt::Start ? (k + n - 1) % n : k;
            eAtVertex = where != CutAt::Inside;
            e = eAtVertex ? chain.EndOf(last) : p;
        }
    }
    if (first < 0 || last < 0) return false;

    const bool coincide = s.distanceTo(e) <= kCutAtVertex;
    // Ends that meet belong to an arc of almost no sweep or of almost a whole turn.
    if (coincide && cuts.sweep < geo::kPi) return false;

    const AcGeCircArc2d& firstArc = chain.arcs[static_cast<std::size_t>(first)];
    const AcGeCircArc2d& lastArc = chain.arcs[static_cast<std::size_t>(last)];
    bool wholeChain = first != last;
    if (first == last) {
        // e before s on the same arc: the elliptical arc goes all the way round.
        wholeChain = coincide || (!sAtVertex && !eAtVertex && SweptTo(firstArc, e) < SweptTo(firstArc, s));
    }

    out.vertices.clear();
    out.closed = false;
    if (!wholeChain) {
        double bulge = chain.bulges[static_cast<std::size_t>(first)];
        if (!sAtVertex && !eAtVertex)
            bulge = BulgeBetween(firstArc, s, e, chain.EndOf(first));
        else if (!sAtVertex)
            bulge = GetPartialArcBulge(firstArc, s.x, s.y, false);
        else if (!eAtVertex)
            bulge = GetPartialArcBulge(firstArc, e.x, e.y, true);
        out.vertices.push_back({s, bulge});
        out.vertices.push_back({e, 0.0});
        return true;
    }

    const double sBulge = sAtVertex ? chain.bulges[static_cast<std::size_t>(first)]
                                    : GetPartialArcBulge(firstArc, s.x, s.y, false);
    const double eBulge = eAtVertex ? chain.bulges[static_cast<std::size_t>(last)]
                                    : GetPartialArcBulge(lastArc, e.x, e.y, true);
    out.vertices.push_back({s, sBulge});
    int i = first;
    do {
        i = (i + 1) % n;
        out.vertices.push_back({chain.vertices[static_cast<std::size_t>(i)],
                                i == last ? eBulge : chain.bulges[static_cast<std::size_t>(i)]});
    } while (i != last);
    out.vertices.push_back({e, 0.0});
    return true;
}

// Splits arc k at an inner point: arc k ends there, the rest follows as a new arc k + 1.
void Split(ArcChain& chain, int k, const AcGePoint2d& point)
{
    const auto at = static_cast<std::size_t>(k);
    const AcGeCircArc2d arc = chain.arcs[at];
    const AcGePoint2d start = chain.vertices[at];
    const AcGePoint2d end = chain.EndOf(k);
    const double before = GetPartialArcBulge(arc, point.x, point.y, true);
    const double after = GetPartialArcBulge(arc, point.x, point.y, false);
    chain.arcs[at] = AcGeCircArc2d(start, point, before);
    chain.bulges[at] = before;
    chain.arcs.insert(chain.arcs.begin() + k + 1, AcGeCircArc2d(point, end, after));
    chain.bulges.insert(chain.bulges.begin() + k + 1, after);
    chain.vertices.insert(chain.vertices.begin() + k + 1, point);
}

// The batch's cut: the chain is split at both cuts and read from s to e.
bool BatchArcOutline(ArcChain chain, const Cuts& cuts, Outline& out)
{
    int is = -1;
    for (int k = 0; k < chain.size(); ++k) {
        AcGePoint2d p;
        if (!CutOf(chain.arcs[static_cast<std::size_t>(k)], cuts.startCut, p)) continue;
        switch (Classify(chain, k, p)) {
        case CutAt::Start: is = k; break;
        case CutAt::End: is = (k + 1) % chain.size(); break;
        case CutAt::Inside:
            Split(chain, k, p);
            is = k + 1;
            break;
        }
        break;
    }
    if (is < 0) return false;

    int ie = -1;
    for (int j = 0; j < chain.size(); ++j) {
        AcGePoint2d p;
        if (!CutOf(chain.arcs[static_cast<std::size_t>(j)], cuts.endCut, p)) continue;
        switch (Classify(chain, j, p)) {
        case CutAt::Start: ie = j; break;
        case CutAt::End: ie = (j + 1) % chain.size(); break;
        case CutAt::Inside:
            Split(chain, j, p);
            ie = j + 1;
            if (ie <= is) ++is;
            break;
        }
        break;
    }
    if (ie < 0) return false;

    const int nv = chain.size();
    const AcGePoint2d& s = chain.vertices[static_cast<std::size_t>(is)];
    const bool coincide = ie == is || s.distanceTo(chain.vertices[static_cast<std::size_t>(ie)]) <= kCutAtVertex;
    if (coincide && cuts.sweep < geo::kPi) return false;

    out.vertices.clear();
    out.closed = false;
    auto push = [&](int i) { out.vertices.push_back(VertexOf(chain, i)); };
    int i = is;
    push(i);
    if (is == ie) {
        // Round the whole chain back to where it began.
        for (int t = 0; t < nv; ++t) push(i = (i + 1) % nv);
        return true;
    }
    while (i != ie) push(i = (i + 1) % nv);
    return true;
}

enum class Entry { Command, Batch };

bool BuildOutline(const EllipseData& data, int arcCount, Entry entry, Outline& out)
{
    if (!IsFinite(data.centre) || !IsFinite(data.major) || !std::isfinite(data.ratio) ||
        !std::isfinite(data.startAngle) || !std::isfinite(data.endAngle))
        return false;
    if (Distance3d(data.centre, data.centre + data.major) <= 0.0) return false;

    const ArcChain chain = BuildChain(EllipsePointsByTwoCircles(data.centre, data.major, data.ratio, 2 * arcCount));
    const Cuts cuts = CutsOf(data);
    if (cuts.full) {
        out.vertices.clear();
        for (int k = 0; k < chain.size(); ++k)
            out.vertices.push_back(VertexOf(chain, k));
        out.closed = true;
        return true;
    }
    return entry == Entry::Command ? CommandArcOutline(chain, cuts, out) : BatchArcOutline(chain, cuts, out);
}

std::unique_ptr<AcDbPolyline> MakePolyline(const Outline& outline)
{
    auto pl = std::make_unique<AcDbPolyline>();
    for (const OutVertex& v : outline.vertices) pl->addVertexAt(pl->numVerts(), v.pt, v.bulge, -1.0, -1.0);
    pl->setClosed(outline.closed);
    return pl;
}

AcDbDatabase* WorkingDatabase()
{
    return s_pServices != nullptr ? s_pServices->workingDatabase() : nullptr;
}

bool EqualsNoCase(const char* text, const char* word)
{
    if (text == nullptr) return false;
    for (; *text != '\0' && *word != '\0'; ++text, ++word) {
        if (std::toupper(static_cast<unsigned char>(*text)) != std::toupper(static_cast<unsigned char>(*word)))
            return false;
    }
    return *text == '\0' && *word == '\0';
}

void EraseEntity(AcDbObjectId id)
{
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForWrite) != Acad::eOk || entity == nullptr) return;
    entity->erase();
    entity->close();
}

void ShowChanges()
{
    if (AcTransactionManager* tm = CurTransactionManager()) tm->flushGraphics();
    acedRedraw(nullptr, 1);
}

// Converts one picked ellipse; false when the drawing could not take the polyline, which ends
// the command.
bool ConvertPicked(AcDbObjectId id, const EllipseData& data, int arcCount, bool erase)
{
    Outline outline;
    if (!BuildOutline(data, arcCount, Entry::Command, outline)) return true;
    std::unique_ptr<AcDbPolyline> pl = MakePolyline(outline);
    pl->setColorIndex(data.colour);
    pl->setLayer(data.layer.c_str());

    AcDbDatabase* db = WorkingDatabase();
    AcDbBlockTable* table = nullptr;
    if (db == nullptr || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk || table == nullptr) {
        acutPrintf("\nCan't open the object\n, Convert failed!");
        return false;
    }
    AcDbBlockTableRecord* modelSpace = nullptr;
    if (table->getAt("*Model_Space", modelSpace, AcDb::kForWrite) != Acad::eOk || modelSpace == nullptr) {
        table->close();
        acutPrintf("\nCan't open the object\n, Convert failed!");
        return false;
    }
    table->close();
    AcDbObjectId newId;
    const bool appended = modelSpace->appendAcDbEntity(newId, pl.get()) == Acad::eOk;
    if (appended) pl.release()->close();
    modelSpace->close();
    if (!appended) return true;

    if (erase) EraseEntity(id);
    ShowChanges();
    acutPrintf("\nConvert Successed!");
    return true;
}

}  // namespace

std::vector<AcGePoint3d> EllipsePointsByTwoCircles(const AcGePoint3d& centre, const AcGeVector3d& majorAxis,
                                                   double radiusRatio, int m)
{
    std::vector<AcGePoint3d> points;
    if (m <= 0) return points;
    const AcGePoint3d tip = centre + majorAxis;
    const double a = Distance3d(centre, tip);
    const double b = a * radiusRatio;
    const double rot = GetAngle(centre, tip);
    const double step = (360.0 / m) * geo::kPi * 0.005555555555555556;
    const double ux = std::cos(rot);
    const double uy = std::sin(rot);
    points.reserve(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        const double theta = i * step + rot;
        const AcGePoint3d onMajor = PolarPoint(centre, theta, a);
        const AcGePoint3d onMinor = PolarPoint(centre, theta, b);
        // The line through onMajor across the major axis meets the line through onMinor along
        // it where the first keeps its distance along the axis and the second its distance across.
        const double along = (onMajor.x - centre.x) * ux + (onMajor.y - centre.y) * uy;
        const double across = (onMinor.y - centre.y) * ux - (onMinor.x - centre.x) * uy;
        points.emplace_back(centre.x + along * ux - across * uy, centre.y + along * uy + across * ux, centre.z);
    }
    return points;
}

void CmdConvertEllipse()
{
    int arcCount = kCommandMinArcs;
    acedInitGet(RSG_NOZERO | RSG_NONEG, "Yes No");
    // Whatever the prompt answers, the count stays as preset unless a number was typed.
    acedGetInt("\nPlease Input Explode arc nums(16<=nums)[16]: ", &arcCount);
    if (arcCount < kCommandMinArcs) arcCount = kCommandMinArcs;
    acutPrintf(" arc nums = %d ", arcCount);

    char answer[134] = "Yes";
    acedInitGet(0, "Yes No");
    acedGetKword("\nDo you Erase Original Ellipse?[Yes(Y)/No(N)](Yes)", answer, sizeof answer);
    if (answer[0] == '\0') std::strcpy(answer, "Yes");
    acutPrintf(" Erase = %s ", answer);
    const bool erase = EqualsNoCase(answer, "Yes");

    CDocLock lock;
    for (;;) {
        ads_name picked = {0, 0};
        ads_point at = {0.0, 0.0, 0.0};
        const int status = acedEntSel("\n[Please Select Ellipse:] ", picked, at);
        if (status == RTCAN) return;
        if (status != RTNORM) {
            resbuf errNo{};
            if (acedGetVar("ERRNO", &errNo) == RTNORM && errNo.restype == RTSHORT &&
                errNo.resval.rint == kErrnoEmptyInput)
                return;
            continue;
        }
        AcDbObjectId id;
        EllipseData data;
        if (acdbGetObjectId(id, picked) != Acad::eOk || !ReadEllipse(id, data)) {
            acutPrintf("You select object isn't a ellipse, Convert cancel");
            continue;
        }
        if (!ConvertPicked(id, data, arcCount, erase)) return;
    }
}

void ConvertEllipsesToPolylines(const std::vector<AcDbObjectId>& ellipseIds, const char* eraseFlag,
                                const char* layer, int arcCount, const char* mode)
{
    if (arcCount > kMaxEllipseArcCount) {
        acutPrintf("%s", kArcNumsLine);
        return;
    }
    if (arcCount < kBatchMinArcs) arcCount = kBatchMinArcs;
    const bool withLayer = layer != nullptr && layer[0] != '\0';
    const bool keepWhole = EqualsNoCase(mode, "P");
    const bool erase = EqualsNoCase(eraseFlag, "YES") || EqualsNoCase(eraseFlag, "Y");

    CDocLock lock;
    struct Built {
        AcDbObjectId source;
        std::unique_ptr<AcDbPolyline> polyline;
    };
    std::vector<Built> built;
    for (const AcDbObjectId& id : ellipseIds) {
        EllipseData data;
        Outline outline;
        if (!ReadEllipse(id, data) || !BuildOutline(data, arcCount, Entry::Batch, outline)) continue;
        std::unique_ptr<AcDbPolyline> pl = MakePolyline(outline);
        if (withLayer) {
            pl->setLayer(layer);
            pl->setColorIndex(AcDb::kColorByLayer);
        } else {
            pl->setColorIndex(data.colour);
            pl->setLayer(data.layer.c_str());
        }
        built.push_back({id, std::move(pl)});
    }

    AcDbDatabase* db = WorkingDatabase();
    AcDbBlockTable* table = nullptr;
    if (db == nullptr || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk || table == nullptr) {
        acutPrintf("\nCan't open the current block\n, Convert Ellipse failed!");
        return;
    }
    AcDbBlockTableRecord* modelSpace = nullptr;
    if (table->getAt("*Model_Space", modelSpace, AcDb::kForWrite) != Acad::eOk || modelSpace == nullptr) {
        table->close();
        acutPrintf("\nCan't open blocketable\n, Convert Ellipse failed!");
        return;
    }
    table->close();

    std::vector<AcDbObjectId> converted;
    for (Built& b : built) {
        AcDbObjectId newId;
        if (keepWhole) {
            if (modelSpace->appendAcDbEntity(newId, b.polyline.get()) == Acad::eOk) {
                b.polyline.release()->close();
                converted.push_back(b.source);
            }
            continue;
        }
        AcDbVoidPtrArray pieces;
        b.polyline->explode(pieces);
        b.polyline.reset();
        bool any = false;
        for (int i = 0; i < pieces.length(); ++i) {
            auto* piece = static_cast<AcDbEntity*>(pieces[i]);
            if (piece == nullptr) continue;
            if (modelSpace->appendAcDbEntity(newId, piece) == Acad::eOk) {
                piece->close();
                any = true;
            } else {
                delete piece;
            }
        }
        if (any) converted.push_back(b.source);
    }
    modelSpace->close();

    if (erase) {
        for (const AcDbObjectId& id : converted) EraseEntity(id);
    }
    ShowChanges();
    acutPrintf("\n %d ellipse Convert Successed!", static_cast<int>(built.size()));
}
