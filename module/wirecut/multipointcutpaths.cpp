// The path builders of tzk_4line: pieces walked along the contour between the records, the lead
// paths of single mode, and their output as tagged open polylines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/dbutils.h"
#include "common/geomhelpers.h"
#include "host/database.h"
#include "host/mfc.h"
#include "host/runtime.h"
#include "wirecut/multipointcut.h"
#include "wirecut/multipointcut_internal.h"
#include "wirecut/wirepathparams.h"

namespace {

using fourline::AlongSegment;
using fourline::PartialArcBulge;
using fourline::SegmentBulge;
using Path = std::vector<PathVertex>;

const char* const kUnequalMessage = "the Odd point unequal to the Even point,\nso can't continue";

AcGePoint3d VertexPoint(const AcDbPolyline* contour, int i)
{
    AcGePoint2d p;
    if (contour->getPointAt(static_cast<unsigned>(i), p) != Acad::eOk) return AcGePoint3d(0.0, 0.0, 0.0);
    return AcGePoint3d(p.x, p.y, 0.0);
}

const AcGePoint3d& At(const CCutPoint& r, int k) { return r.vertices[static_cast<std::size_t>(k)].pt; }
const AcGePoint3d& Pick(const CCutPoint& r) { return At(r, 1); }

// A record of this contour with the vertices its mode builds; the walks step round the contour
// until they reach its segment.
bool WellFormed(const CCutPoint& r, int segments, std::size_t size)
{
    return (r.kind == 1 || r.kind == 2) && r.segIndex >= 0 && r.segIndex < segments && r.vertices.size() == size;
}

// Appends the walk along the contour from `from` on a's segment to `to` on b's, ending with `to`
// (bulge 0). direct: both lie on one segment with `to` ahead, so no contour vertex lies between.
void AppendWalk(const AcDbPolyline* contour, const CCutPoint& a, const AcGePoint3d& from, const CCutPoint& b,
                const AcGePoint3d& to, bool forward, bool direct, Path& out)
{
    if (direct) {
        out.push_back({from, PartialArcBulge(contour, a, from, to, forward)});
        out.push_back({to, 0.0});
        return;
    }
    const int n = static_cast<int>(contour->numVerts());
    const int sa = a.segIndex;
    const int sb = b.segIndex;
    if (forward) {
        out.push_back({from, PartialArcBulge(contour, a, from, a.end, true)});
        for (int k = (sa + 1) % n; k != sb; k = (k + 1) % n)
            out.push_back({VertexPoint(contour, k), SegmentBulge(contour, k)});
        out.push_back({b.start, PartialArcBulge(contour, b, b.start, to, true)});
    } else {
        out.push_back({from, PartialArcBulge(contour, a, from, a.start, false)});
        const int stop = (sb + 1) % n;
        for (int k = sa; k != stop; k = (k + n - 1) % n)
            out.push_back({VertexPoint(contour, k), -SegmentBulge(contour, (k + n - 1) % n)});
        out.push_back({b.end, PartialArcBulge(contour, b, b.end, to, false)});
    }
    out.push_back({to, 0.0});
}

// True when q lies ahead of p along one segment in the walking direction.
bool Ahead(const AcDbPolyline* contour, const SegmentHit& seg, const AcGePoint3d& p, const AcGePoint3d& q,
           bool forward)
{
    const double dp = AlongSegment(contour, seg, p);
    const double dq = AlongSegment(contour, seg, q);
    return forward ? dq > dp : dq < dp;
}

// Makes, appends and tags one open polyline per path; the tag list is built once for the group.
void Output(const AcDbPolyline* contour, const std::vector<Path>& paths, const CString& layer, const char* digit,
            const char* marker)
{
    if (paths.empty()) return;
    resbuf* tag = BuildWirDirList(digit, 0.0, marker);
    acdbRegApp(kWirDirApp);
    for (const Path& path : paths) {
        auto* pl = new AcDbPolyline;
        // Widths 0: what the constant width of a new polyline gives for -1, without a look-up of
        // every vertex at each one.
        for (std::size_t j = 0; j < path.size(); ++j)
            pl->addVertexAt(static_cast<unsigned>(j), AcGePoint2d(path[j].pt.x, path[j].pt.y), path[j].bulge, 0.0, 0.0);
        if (pl->setLayer(layer) == Acad::eOk) {
            pl->setColorIndex(256);
        } else {
            pl->setColorIndex(contour->colorIndex());
            char* own = contour->layer();
            if (own != nullptr) pl->setLayer(own);
            acutDelString(own);
        }
        const AcDbObjectId id = AppendToModelSpace(pl);
        if (id.isNull()) {
            delete pl;
            continue;
        }
        if (tag != nullptr) SetXData(id, kWirDirApp, tag, true);
    }
    acutRelRb(tag);
}

// The digit of the contour pieces; the lead paths carry the other.
bool PieceDigitIsOne(int cutDir, const CString& side)
{
    return side == "O" || side == "o" ? cutDir == 0 : cutDir != 0;
}

void OutputGroups(const AcDbPolyline* contour, int cutDir, const CString& side, const CString& layer,
                  const std::vector<Path>& pieces, const std::vector<Path>& leads)
{
    const bool one = PieceDigitIsOne(cutDir, side);
    Output(contour, pieces, layer, one ? "1" : "0", "NOCUTOPEN");
    Output(contour, leads, layer, one ? "0" : "1", "CUTOPEN");
}

}  // namespace

void BuildCutPaths(const AcDbPolyline* contour, int cutDir, int orientation, const CString& side,
                   const CString& layer, std::vector<CCutPoint>& records)
{
    if (contour == nullptr) return;
    const int count = PolylineSegmentCount(contour);
    std::erase_if(records, [&](const CCutPoint& r) { return !WellFormed(r, count, 6); });
    if (records.empty()) return;
    // Along the contour: by segment, then by place on the segment.
    std::vector<std::pair<double, std::size_t>> keys;
    keys.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        keys.push_back({AlongSegment(contour, records[i], Pick(records[i])), i});
    std::sort(keys.begin(), keys.end(), [&](const auto& x, const auto& y) {
        const int sx = records[x.second].segIndex;
        const int sy = records[y.second].segIndex;
        return sx != sy ? sx < sy : x.first < y.first;
    });
    std::vector<CCutPoint> sorted;
    sorted.reserve(records.size());
    for (const auto& k : keys) sorted.push_back(std::move(records[k.second]));
    records = std::move(sorted);

    const bool forward = cutDir == orientation;
    const int n = static_cast<int>(records.size());
    // A piece ends at the tab before b; between two points of one segment it runs straight there,
    // and the closing piece (or a lone point's) runs round the contour.
    auto piece = [&](int ia, int ib, bool closing) {
        const CCutPoint& a = records[static_cast<std::size_t>(ia)];
        const CCutPoint& b = records[static_cast<std::size_t>(ib)];
        Path path{{At(a, 0), 0.0}};
        AppendWalk(contour, a, Pick(a), b, At(b, 2), forward, !closing && a.segIndex == b.segIndex, path);
        path.push_back({At(b, 3), 0.0});
        return path;
    };
    std::vector<Path> pieces;
    if (forward) {
        for (int i = 0; i + 1 < n; ++i) pieces.push_back(piece(i, i + 1, false));
        pieces.push_back(piece(n - 1, 0, true));
    } else {
        for (int i = n - 1; i >= 1; --i) pieces.push_back(piece(i, i - 1, false));
        pieces.push_back(piece(0, n - 1, true));
    }

    std::vector<Path> leads;
    for (const CCutPoint& r : records) {
        PathVertex v1 = r.vertices[1];
        PathVertex q2 = r.vertices[4];
        if (gLeadExtension != 0.0) {
            v1.pt = PolarPoint(v1.pt, GetAngle(At(r, 0), At(r, 1)), gLeadExtension);
            q2.pt = PolarPoint(q2.pt, GetAngle(At(r, 5), At(r, 4)), gLeadExtension);
        }
        leads.push_back({r.vertices[0], v1, q2, r.vertices[5]});
    }
    OutputGroups(contour, cutDir, side, layer, pieces, leads);
}

bool BuildPairedCutPaths(const AcDbPolyline* contour, int cutDir, int orientation, const CString& side,
                         const CString& layer, const std::vector<CCutPoint>& odd,
                         const std::vector<CCutPoint>& even)
{
    if (odd.size() != even.size()) {
        AfxMessageBox(kUnequalMessage, MB_OK);
        return false;
    }
    if (contour == nullptr || odd.empty()) return false;
    const int count = PolylineSegmentCount(contour);
    const auto allWellFormed = [&](const std::vector<CCutPoint>& list, std::size_t size) {
        return std::all_of(list.begin(), list.end(), [&](const CCutPoint& r) { return WellFormed(r, count, size); });
    };
    if (!allWellFormed(odd, 2) || !allWellFormed(even, 4)) return false;

    const bool forward = cutDir == orientation;
    const std::size_t n = odd.size();
    std::vector<Path> firsts, seconds;
    for (std::size_t k = 0; k < n; ++k) {
        const CCutPoint& o = odd[k];
        const CCutPoint& e = even[k];
        const CCutPoint& p = even[k == 0 ? n - 1 : k - 1];
        // The first piece runs on to the even point of its pair and leaves there; the second runs
        // the other way to the even point before and past it by the overlap.
        Path first{{At(o, 0), 0.0}};
        const bool firstDirect = o.segIndex == e.segIndex && Ahead(contour, o, Pick(o), Pick(e), forward);
        AppendWalk(contour, o, Pick(o), e, Pick(e), forward, firstDirect, first);
        first.push_back({At(e, 0), 0.0});
        firsts.push_back(first);

        // Whether the predecessor lies ahead is judged by its overlap point on a line and by its
        // pick point on an arc, whose overlap point may run past the segment's end.
        Path second{{At(o, 0), 0.0}};
        const AcGePoint3d& mark = p.kind == 1 ? At(p, 2) : Pick(p);
        const bool secondDirect = o.segIndex == p.segIndex && Ahead(contour, o, Pick(o), mark, !forward);
        AppendWalk(contour, o, Pick(o), p, At(p, 2), !forward, secondDirect, second);
        second.push_back({At(p, 3), 0.0});
        seconds.push_back(second);
    }
    OutputGroups(contour, cutDir, side, layer, firsts, seconds);
    return true;
}
