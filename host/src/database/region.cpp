// Regions: planar areas bounded by exact loops of lines and arcs.
#include <cmath>

#include "database/curvegeom.h"
#include "database/ellipses_splines.h"

// Builds planar regions from closed curves and measures them. Each curve becomes a list of
// vertices in the XY plane, where a vertex's bulge describes the edge to the next vertex and the
// last edge wraps to the first. Creation turns every loop counter-clockwise, and area relies on
// that sign, so loops stored later through setLoops must carry their own orientation. Perimeter
// takes another path: it converts the loops to curve pieces and adds their lengths.
ACRX_DEFINE_MEMBERS_DXF(AcDbRegion, AcDbEntity, "REGION")

namespace cadhost {

namespace {

// Shoelace sum over the chords plus the circular segment between each chord and its arc; positive
// means counter-clockwise. For a circle of radius r held as two half-circle edges, the chord terms
// cancel and each edge adds pi r^2 to the doubled sum, giving pi r^2.
double signedLoopArea(const std::vector<AcDbPolyline::Vertex>& verts) {
    double twice = 0.0;
    const std::size_t n = verts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const AcGePoint2d& a = verts[i].pt;
        const AcGePoint2d& b = verts[(i + 1) % n].pt;
        twice += a.x * b.y - a.y * b.x;
        const double bulge = verts[i].bulge;
        if (bulge != 0.0) {
            const double chord = a.distanceTo(b);
            const double theta = 4.0 * std::atan(std::fabs(bulge));
            const double r = chord / (2.0 * std::sin(theta / 2.0));
            // This is twice the segment's area, matching the doubled shoelace terms, so the final
            // halving serves both.
            const double segment = r * r * (theta - std::sin(theta));
            twice += bulge > 0.0 ? segment : -segment;
        }
    }
    return twice / 2.0;
}

// Keeps vertex 0 first and walks backwards. A bulge belongs to the edge leaving its vertex, so
// each one comes from the preceding vertex and changes sign: with n = 4, output 1 is vertex 3 with
// the negated bulge of vertex 2.
std::vector<AcDbPolyline::Vertex> reversed(const std::vector<AcDbPolyline::Vertex>& verts) {
    std::vector<AcDbPolyline::Vertex> out;
    const std::size_t n = verts.size();
    for (std::size_t i = 0; i < n; ++i) {
        AcDbPolyline::Vertex v = verts[(n - i) % n];
        v.bulge = -verts[(2 * n - i - 1) % n].bulge;
        out.push_back(v);
    }
    return out;
}

// One counter-clockwise loop from a closed curve, in the XY plane; false for open curves.
bool loopOf(const AcDbEntity* curve, AcDbRegion::Loop& loop) {
    loop.verts.clear();
    if (const auto* circle = AcDbCircle::cast(curve)) {
        if (circle->radius() <= 0.0) return false;
        const AcGePoint3d c = circle->center();
        const double r = circle->radius();
        // Two bulges of +1 are two counter-clockwise half circles, so the orientation step below
        // isn't needed.
        loop.verts.push_back({AcGePoint2d(c.x + r, c.y), 1.0, 0.0, 0.0});
        loop.verts.push_back({AcGePoint2d(c.x - r, c.y), 1.0, 0.0, 0.0});
        return true;
    }
    PieceCurve pc;
    if (piecesOf(curve, pc)) {
        if (pc.pieces.empty()) return false;
        // Pieces not flagged closed still qualify when the last one ends where the first starts.
        if (!pc.closed && !pc.pieces.front().a.isEqualTo(pc.pieces.back().b)) return false;
        for (const Piece& p : pc.pieces) {
            if (p.kind == Piece::Line && p.a.distanceTo(p.b) == 0.0) continue;
            double bulge = 0.0;
            // Bulge is the tangent of a quarter of the sweep, so a half circle gives 1. A normal
            // pointing down makes the arc run the other way seen from +Z, hence the sign flip.
            if (p.kind == Piece::Arc) bulge = std::tan(p.sweep / 4.0) * (p.n.z >= 0.0 ? 1.0 : -1.0);
            loop.verts.push_back({AcGePoint2d(p.a.x, p.a.y), bulge, 0.0, 0.0});
        }
    } else if (auto smooth = smoothOf(curve)) {
        if (!smooth->closed) return false;
        // Smooth curves have no exact line-and-arc boundary: a fine chain of chords stands in.
        const std::vector<double> ts = smooth->samples(64);
        // The last sample is skipped because the loop's wrap-around edge closes the chain.
        for (std::size_t i = 0; i + 1 < ts.size(); ++i) {
            const AcGePoint3d p = smooth->point(ts[i]);
            loop.verts.push_back({AcGePoint2d(p.x, p.y), 0.0, 0.0, 0.0});
        }
    } else {
        return false;
    }
    // Two vertices are enough when an edge is an arc; two straight edges enclose nothing and fail
    // the area test below.
    if (loop.verts.size() < 2) return false;
    if (signedLoopArea(loop.verts) < 0.0) loop.verts = reversed(loop.verts);
    return std::fabs(signedLoopArea(loop.verts)) > 0.0;
}

}  // namespace

double loopArea(const AcDbRegion::Loop& loop) { return signedLoopArea(loop.verts); }
std::vector<AcDbPolyline::Vertex> reversedLoop(const std::vector<AcDbPolyline::Vertex>& verts) {
    return reversed(verts);
}

// Vertex i starts the piece with parameters i to i + 1, so a loop of n vertices ends at n. Returns
// false when the region has no loops.
bool regionPieces(const AcDbRegion* region, std::vector<PieceCurve>& loops) {
    loops.clear();
    const Ocs ocs(AcGeVector3d::kZAxis);
    for (const AcDbRegion::Loop& loop : region->loops()) {
        PieceCurve pc;
        pc.closed = true;
        const std::size_t n = loop.verts.size();
        for (std::size_t i = 0; i < n; ++i)
            pc.pieces.push_back(Piece::bulge(loop.verts[i].pt, loop.verts[(i + 1) % n].pt, loop.verts[i].bulge, ocs,
                                             0.0, static_cast<double>(i), static_cast<double>(i + 1)));
        pc.endParam = static_cast<double>(n);
        loops.push_back(pc);
    }
    return !loops.empty();
}

}  // namespace cadhost

// Each closed curve yields its own region; curves are not joined to each other. Unusable items are
// skipped, and the call fails only when no region was made.
Acad::ErrorStatus AcDbRegion::createFromCurves(const AcDbVoidPtrArray& curveSegments, AcDbVoidPtrArray& regions) {
    int made = 0;
    for (void* item : curveSegments) {
        const auto* curve = AcDbCurve::cast(static_cast<AcRxObject*>(item));
        if (curve == nullptr) continue;
        Loop loop;
        {
            cadhost::HostAccess access;
            if (!cadhost::loopOf(curve, loop)) continue;
        }
        auto* region = new AcDbRegion;
        region->mLoops.push_back(std::move(loop));
        {
            cadhost::HostAccess access;
            region->setPropertiesFrom(curve, false);
        }
        regions.append(region);
        ++made;
    }
    return made > 0 ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbRegion::getArea(double& area) const {
    assertReadEnabled();
    double sum = 0.0;
    // Signed areas are summed before taking the absolute value, so clockwise holes subtract: an
    // outer 100 and a hole of -4 give 96.
    for (const Loop& loop : mLoops) sum += cadhost::loopArea(loop);
    area = std::fabs(sum);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::getPerimeter(double& perimeter) const {
    assertReadEnabled();
    std::vector<cadhost::PieceCurve> loops;
    cadhost::regionPieces(this, loops);
    perimeter = 0.0;
    // Hole edges add to the length, whatever their direction. With no loops the result stays 0.
    for (const cadhost::PieceCurve& pc : loops) perimeter += cadhost::totalLength(pc);
    return Acad::eOk;
}

bool AcDbRegion::isNull() const {
    assertReadEnabled();
    return mLoops.empty();
}

AcGeVector3d AcDbRegion::normal() const {
    assertReadEnabled();
    return AcGeVector3d::kZAxis;
}

const std::vector<AcDbRegion::Loop>& AcDbRegion::loops() const {
    assertReadEnabled();
    return mLoops;
}

Acad::ErrorStatus AcDbRegion::setLoops(const std::vector<Loop>& loops) {
    assertWriteEnabled();
    // Stored as given, with no orientation or closure check; an empty list makes the region null.
    mLoops = loops;
    return Acad::eOk;
}

AcRxObject* AcDbRegion::clone() const {
    assertReadEnabled();
    return new AcDbRegion(*this);
}

// booleanOper: host/src/database/region_booleans.cpp.
