#include "common/polyedit.h"

#include <cmath>
#include <vector>

#include "common/dbutils.h"
#include "common/geomhelpers.h"
#include "common/polysegment.h"
#include "host/dbentity.h"
#include "shell/modulestate.h"

namespace {



// Straight directions whose angles lie this close are one direction.
constexpr double kMergeAngleTol = 0.001;

// The merge step for the vertex triple i, r, s: answers true when a vertex was removed (the
// caller then looks at the same i again).
bool MergeTriple(AcDbPolyline* polyline, unsigned int i, unsigned int r, unsigned int s)
{
    const AcGePoint3d p0 = PolylineVertex3d(polyline, i);
    const AcGePoint3d p1 = PolylineVertex3d(polyline, r);
    const AcGePoint3d p2 = PolylineVertex3d(polyline, s);
    if (p0 == p1) {
        polyline->removeVertexAt(i);
        return true;
    }
    if (p2 == p1) {
        polyline->removeVertexAt(r);
        return true;
    }
    const double b1 = PolylineBulge(polyline, i);
    const double b2 = PolylineBulge(polyline, r);
    if (b1 == 0.0 && b2 == 0.0) {
        double a1 = GetAngle(p0, p1);
        double a2 = GetAngle(p1, p2);
        if (std::fabs(a1 - geo::kTwoPi) < kMergeAngleTol) a1 = 0.0;
        if (std::fabs(a2 - geo::kTwoPi) < kMergeAngleTol) a2 = 0.0;
        if (std::fabs(a1 - a2) < kMergeAngleTol) {
            polyline->removeVertexAt(r);
            return true;
        }
        return false;
    }
    if (b1 != 0.0 && b2 != 0.0 && b1 * b2 >= -0.0001) {
        AcGeCircArc2d arc1, arc2;
        if (polyline->getArcSegAt(i, arc1) != Acad::eOk || polyline->getArcSegAt(r, arc2) != Acad::eOk) return false;
        if (arc1.center() != arc2.center() || std::fabs(arc1.radius() - arc2.radius()) >= 0.001) return false;
        double sweep1 = arc1.endAng() - arc1.startAng();
        double sweep2 = arc2.endAng() - arc2.startAng();
        if (!(sweep1 > -0.001)) sweep1 += geo::kTwoPi;
        if (!(sweep2 > -0.001)) sweep2 += geo::kTwoPi;
        const double total = sweep1 + sweep2;
        const bool oneShort = sweep1 <= geo::kHalfPi || sweep2 <= geo::kHalfPi;
        const bool belowFullTurn = total - geo::kTwoPi <= 0.0 && std::fabs(total - geo::kTwoPi) >= 0.001;
        if (oneShort && belowFullTurn) {
            const double magnitude = std::tan(total / 4.0);
            polyline->setBulgeAt(i, b1 >= -1e-12 ? magnitude : -magnitude);
            polyline->removeVertexAt(r);
            return true;
        }
    }
    return false;
}

}  // namespace

void RemoveDuplicateVertices(AcDbObjectId id)
{
    AcDbPolyline* polyline = nullptr;
    if (acdbOpenObject(polyline, id, AcDb::kForWrite) != Acad::eOk) return;
    for (unsigned int i = 0; i + 1 < polyline->numVerts();) {
        if (PolylineVertex3d(polyline, i) == PolylineVertex3d(polyline, i + 1)) {
            polyline->removeVertexAt(i);
        } else {
            ++i;
        }
    }
    const unsigned int n = polyline->numVerts();
    if (polyline->isClosed() && n >= 2 && PolylineVertex3d(polyline, n - 1) == PolylineVertex3d(polyline, 0)) {
        polyline->removeVertexAt(n - 1);
    }
    polyline->close();
}

void MergePolylineSegments(AcDbObjectId id)
{
    AcDbPolyline* polyline = nullptr;
    if (acdbOpenObject(polyline, id, AcDb::kForWrite) != Acad::eOk) return;
    if (polyline->numVerts() <= 2) {
        polyline->close();
        return;
    }
    const bool closed = polyline->isClosed();
    for (unsigned int i = 0; i < polyline->numVerts();) {
        const unsigned int n = polyline->numVerts();
        unsigned int r = i + 1;
        unsigned int s = i + 2;
        if (i + 2 >= n) {
            if (!closed) break;
            if (i + 2 == n) {
                s = 0;
            } else {
                r = 0;
                s = 1;
            }
        }
        // Removals can leave a closed polyline with too few vertices for a triple.
        if (r >= n || s >= n) break;
        if (!MergeTriple(polyline, i, r, s)) ++i;
    }
    polyline->close();
}

void MergeOpenPolylineSegments(AcDbObjectId id)
{
    AcDbPolyline* polyline = nullptr;
    if (acdbOpenObject(polyline, id, AcDb::kForWrite) != Acad::eOk) return;
    if (polyline->numVerts() < 3 || polyline->isClosed()) {
        polyline->close();
        return;
    }
    for (unsigned int i = 1; i + 2 < polyline->numVerts();) {
        if (!MergeTriple(polyline, i, i + 1, i + 2)) ++i;
    }
    polyline->close();
}

namespace {

// Slack of the band tests, so that vertices exactly on the band's edge count as inside.
constexpr double kBandSlack = 1e-5;
// A segment this curved is an arc: the thinning keeps both of its vertices.
constexpr double kArcBulge = 1e-6;

// A vertex as the thinning reads it: the run tests look only at the points and bulges, the
// polyline is written again once, with what it keeps.
struct ThinVertex {
    AcGePoint2d point2d;
    AcGePoint3d point;
    double bulge = 0.0;
    double startWidth = 0.0, endWidth = 0.0;
};

bool EndsAnArc(const std::vector<ThinVertex>& v, unsigned int index)
{
    return std::fabs(v[index].bulge) >= kArcBulge || (index > 0 && std::fabs(v[index - 1].bulge) >= kArcBulge);
}

// The anchor's view of the vertices after it: the angle and distance of each from the anchor,
// worked out once however many chords they are tested against.
struct AnchorView {
    unsigned int anchor = 0;
    std::vector<double> angle, distance;  // by index - anchor
    void reset(unsigned int a)
    {
        anchor = a;
        angle.clear();
        distance.clear();
    }
    void reach(const std::vector<ThinVertex>& v, unsigned int k)
    {
        while (anchor + angle.size() <= k) {
            const AcGePoint3d& c = v[anchor + angle.size()].point;
            angle.push_back(GetAngle(v[anchor].point, c));
            distance.push_back(Distance3d(v[anchor].point, c));
        }
    }
};

// Every vertex strictly between anchor and end lies within tol of the chord anchor-end: beside
// the chord within tol when it projects onto it, else within tol of the end it lies beyond.
bool RunWithinBand(const std::vector<ThinVertex>& v, AnchorView& view, unsigned int end, double tol)
{
    const unsigned int anchor = view.anchor;
    view.reach(v, end);
    const AcGePoint3d& b = v[end].point;
    const double direction = view.angle[end - anchor];
    const double chord = view.distance[end - anchor];
    for (unsigned int k = anchor + 1; k < end; ++k) {
        if (EndsAnArc(v, k)) return false;
        const double r = view.distance[k - anchor];
        const double e = view.angle[k - anchor] - direction;
        const double offset = std::fabs(std::sin(e) * r);
        const double run = std::cos(e) * r;  // negative when C lies behind the anchor
        bool within = false;
        if (run < -kBandSlack) within = tol - r >= kBandSlack;  // a run doubling back keeps its turn
        else if (chord - run > -kBandSlack) within = tol - offset >= kBandSlack;
        else within = tol - Distance3d(b, v[k].point) >= kBandSlack;
        if (!within) return false;
    }
    return true;
}

}  // namespace

void ReducePolylineVertices(AcDbPolyline* polyline, double tol)
{
    if (polyline == nullptr || polyline->numVerts() < 3) return;
    const unsigned int n = polyline->numVerts();
    std::vector<ThinVertex> v(n);
    for (unsigned int k = 0; k < n; ++k) {
        polyline->getPointAt(k, v[k].point2d);
        v[k].point = PolylineVertex3d(polyline, k);
        v[k].bulge = PolylineBulge(polyline, k);
        polyline->getWidthsAt(k, v[k].startWidth, v[k].endWidth);
    }
    // Each anchor's run is decided on the vertices as given: what a run removes lies between its
    // anchor and its kept end, which becomes the next anchor, so no later test sees a removal.
    std::vector<unsigned int> kept{0};
    unsigned int anchor = 0;
    AnchorView view;
    while (anchor + 2 < n) {
        view.reset(anchor);
        unsigned int candidate = anchor + 2;
        unsigned int end = 0;
        for (;;) {
            const bool held = RunWithinBand(v, view, candidate, tol);
            if (candidate == n - 1) {
                // The final run is judged like every other: against the chord to the last vertex.
                // When it holds, the whole run goes; when not, the last end whose band held stays.
                end = held ? candidate : candidate - 1;
                break;
            }
            if (held) {
                ++candidate;
                continue;
            }
            end = candidate - 1;
            break;
        }
        anchor = end;
        kept.push_back(anchor);
    }
    for (unsigned int k = anchor + 1; k < n; ++k) kept.push_back(k);
    if (kept.size() == n) return;
    // Written again once: removing vertex after vertex would move the rest each time.
    polyline->reset(true, 1);
    for (std::size_t k = 1; k < kept.size(); ++k) {
        const ThinVertex& t = v[kept[k]];
        polyline->addVertexAt(polyline->numVerts(), t.point2d, t.bulge, t.startWidth, t.endWidth);
    }
}

bool ReversePolyline(AcDbObjectId id)
{
    AcDbPolyline* polyline = nullptr;
    if (acdbOpenObject(polyline, id, AcDb::kForWrite) != Acad::eOk) return false;
    const bool closed = polyline->isClosed();
    if (closed) polyline->setClosed(false);

    const unsigned int n = polyline->numVerts();
    const double lastBulge = n > 0 ? PolylineBulge(polyline, n - 1) : 0.0;
    // Vertex n-1-k of the part not yet moved goes to the end, taking the reversed bulge and the
    // widths of the vertex before it; the former vertex 0 takes the former last vertex's bulge.
    for (unsigned int k = 0; k < n; ++k) {
        const unsigned int index = n - 1 - k;
        AcGePoint2d pt;
        polyline->getPointAt(index, pt);
        double bulge = -lastBulge;
        double startWidth = -1.0;
        double endWidth = -1.0;
        if (index > 0) {
            bulge = -PolylineBulge(polyline, index - 1);
            polyline->getWidthsAt(index - 1, startWidth, endWidth);
        }
        polyline->removeVertexAt(index);
        polyline->addVertexAt(polyline->numVerts(), pt, bulge, startWidth, endWidth);
    }

    if (closed) polyline->setClosed(true);
    polyline->close();
    return true;
}

AcDbObjectId JoinPolylines(AcDbObjectId id1, AcDbObjectId id2)
{
    AcDbPolyline* first = nullptr;
    if (acdbOpenObject(first, id1, AcDb::kForRead) != Acad::eOk) return gNullObjectId;
    AcDbPolyline* second = nullptr;
    if (acdbOpenObject(second, id2, AcDb::kForRead) != Acad::eOk) {
        first->close();
        return gNullObjectId;
    }

    auto* joined = new AcDbPolyline();
    for (const AcDbPolyline* source : {first, second}) {
        const unsigned int n = source->numVerts();
        for (unsigned int i = 0; i < n; ++i) {
            AcGePoint2d pt;
            double bulge = 0.0;
            double startWidth = 0.0;
            double endWidth = 0.0;
            source->getPointAt(i, pt);
            source->getBulgeAt(i, bulge);
            source->getWidthsAt(i, startWidth, endWidth);
            joined->addVertexAt(joined->numVerts(), pt, bulge, startWidth, endWidth);
        }
    }
    const AcDbObjectId layer = first->layerId();
    const Adesk::UInt16 color = first->colorIndex();
    const AcDbObjectId linetype = first->linetypeId();
    second->close();
    first->close();

    joined->setLayer(layer, true);
    joined->setColorIndex(color, true);
    joined->setLinetype(linetype, true);
    const AcDbObjectId id = AppendToModelSpace(joined);
    if (id == gNullObjectId) delete joined;
    return id;
}
