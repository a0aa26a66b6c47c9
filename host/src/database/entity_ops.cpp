// Extents, explode and transformations of every entity class.
#include <array>
#include <cmath>
#include <memory>

#include "database/curvegeom.h"
#include "database/ellipses_splines.h"

using cadhost::Ocs;
using cadhost::Piece;
using cadhost::PieceCurve;

namespace cadhost {
// Computes extents, explodes compound entities and applies matrices, choosing the treatment by
// casting the entity to one class after another. Extents come from end points, from line and arc
// pieces, from smooth curves or from estimated text boxes. Explode turns polylines into lines,
// arcs and circles, and a block reference into transformed clones of the block's entities, so it
// depends on transformBy(). Transformations share a few helpers that find the uniform scale, the
// new plane normal, whether the plane was mirrored and where an angle ends up; entities that
// cannot take a matrix return eNotApplicable.
bool regionPieces(const AcDbRegion* region, std::vector<PieceCurve>& loops);
}

namespace {

// The origin is the left end of the baseline, with height above it and drop below. The rotation is
// measured from the x axis of the plane's own coordinate system, and y is built from the normal
// and x so that the box stays in that plane.
void textBox(const AcGePoint3d& origin, const AcGeVector3d& normal, double rotation, double width, double height,
             double drop, AcDbExtents& ext) {
    const Ocs ocs(normal);
    const AcGeVector3d x = ocs.ax * std::cos(rotation) + ocs.ay * std::sin(rotation);
    const AcGeVector3d y = ocs.az.crossProduct(x);
    for (double dx : {0.0, width})
        for (double dy : {-drop, height}) ext.addPoint(origin + x * dx + y * dy);
}

// An MTEXT's box: top-left, top-right, bottom-left, bottom-right. The location is its attachment
// point (1 top left .. 9 bottom right); no fonts, so a character is 0.6 of the height wide and a
// line 1.25 heights apart.
std::array<AcGePoint3d, 4> mtextCorners(const AcDbMText& mtext) {
    const std::string& s = mtext.contentsString();
    std::size_t lines = 1, longest = 0, current = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both a newline and the MTEXT code \P end a line. The P is skipped too, so it does not
        // count as a character of the next line.
        if (s[i] == '\n' || (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'P')) {
            ++lines;
            longest = std::max(longest, current);
            current = 0;
            if (s[i] == '\\') ++i;
        } else {
            ++current;
        }
    }
    // The last line has no break after it, so it is compared here.
    longest = std::max(longest, current);
    const double h = mtext.textHeight();
    // A set width wins over the estimate. For "ab\Pcde" at height 2 without a width, two lines
    // with at most 3 characters give 0.6 * 2 * 3 = 3.6 wide and 2 * (1 + 1.25) = 4.5 high.
    const double width = mtext.width() > 0.0 ? mtext.width() : 0.6 * h * static_cast<double>(longest);
    const double height = h * (1.0 + 1.25 * static_cast<double>(lines - 1));
    const Ocs ocs(mtext.normal());
    const double rotation = mtext.rotation();
    const AcGeVector3d x = ocs.ax * std::cos(rotation) + ocs.ay * std::sin(rotation);
    const AcGeVector3d y = ocs.az.crossProduct(x);
    const int a = mtext.attachment() - 1;
    // The attachment splits into column 0 to 2 from the left and row 0 to 2 from the top.
    // Attachment 5 gives a = 4, column 1 and row 1, so the top left corner lies half the width
    // left of the location and half the height above it.
    const double column = static_cast<double>(a % 3), row = static_cast<double>(a / 3);
    const AcGePoint3d topLeft = mtext.location() - x * (column * width / 2.0) + y * (row * height / 2.0);
    return {topLeft, topLeft + x * width, topLeft - y * height, topLeft + x * width - y * height};
}

}  // namespace

void AcDbMText::getBoundingPoints(AcGePoint3dArray& points) const {
    assertReadEnabled();
    points.removeAll();
    for (const AcGePoint3d& p : mtextCorners(*this)) points.append(p);
}

// The caller's extents are written only on success. Entities no branch handles, and those that
// yield no points, give eInvalidExtents.
Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    AcDbExtents ext;
    // Extents of a whole drawing are asked for entity after entity: one PieceCurve serves them.
    thread_local PieceCurve pc;
    if (const auto* line = AcDbLine::cast(this)) {
        ext.addPoint(line->startPoint());
        ext.addPoint(line->endPoint());
    } else if (cadhost::piecesOf(this, pc)) {
        // The entity was recognised but has no usable geometry, so the later branches are not
        // tried.
        if (!pc.valid) return Acad::eInvalidExtents;
        cadhost::addExtents(pc, ext);
    } else if (auto smooth = cadhost::smoothOf(this)) {
        smooth->addExtents(ext);
    } else if (const auto* point = AcDbPoint::cast(this)) {
        ext.addPoint(point->position());
    } else if (const auto* text = AcDbText::cast(this)) {
        // No fonts here: each character counts 0.6 of the height.
        const double width = 0.6 * text->height() * text->widthFactor() *
                             static_cast<double>(std::string(text->textStringConst()).size());
        // The position is taken as the left end of the baseline, and the drop of 0 leaves out what
        // hangs below it. Five characters at height 2 and width factor 1 make a box 6 wide and 2
        // high.
        textBox(text->position(), text->normal(), text->rotation(), width, text->height(), 0.0, ext);
    } else if (const auto* mtext = AcDbMText::cast(this)) {
        for (const AcGePoint3d& p : mtextCorners(*mtext)) ext.addPoint(p);
    } else if (const auto* region = AcDbRegion::cast(this)) {
        std::vector<PieceCurve> loops;
        // A region without loops leaves ext empty and is refused by the test at the end.
        cadhost::regionPieces(region, loops);
        for (const PieceCurve& loop : loops) cadhost::addExtents(loop, ext);
    } else {
        return Acad::eInvalidExtents;
    }
    if (ext.isEmpty()) return Acad::eInvalidExtents;
    extents = ext;
    return Acad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Explode

namespace {

// A line or an arc for a piece; arcs keep the given normal (clockwise pieces are turned round).
AcDbEntity* entityOfPiece(const Piece& p, const AcGeVector3d& normal) {
    if (p.kind == Piece::Line) return new AcDbLine(p.a, p.b);
    const Ocs ocs(normal);
    // A piece that turns against the given normal covers the same points as one running from b to
    // a with it, so swapping the ends lets every arc be stored counter-clockwise.
    const bool ccw = p.n.dotProduct(ocs.az) >= 0.0;
    const AcGePoint3d from = ccw ? p.a : p.b, to = ccw ? p.b : p.a;
    // A full turn starts and ends at the same point; as an arc it would get two equal angles, so
    // it becomes a circle.
    if (p.sweep >= AcGe::kTwoPi) return new AcDbCircle(p.c, ocs.az, p.r);
    return new AcDbArc(p.c, ocs.az, p.r, ocs.angleOf(from - p.c), ocs.angleOf(to - p.c));
}

}  // namespace

// Results are appended to entitySet as raw pointers and are not added to a database here. A block
// reference is opened one level only: a reference inside the block comes out as a reference.
Acad::ErrorStatus AcDbEntity::explode(AcDbVoidPtrArray& entitySet) const {
    assertReadEnabled();
    if (AcDbPolyline::cast(this) || AcDb2dPolyline::cast(this) || AcDb3dPolyline::cast(this)) {
        PieceCurve pc;
        cadhost::piecesOf(this, pc);
        if (!pc.valid || pc.pieces.empty()) return Acad::eNotApplicable;
        for (const Piece& p : pc.pieces) {
            // Repeated vertices give lines of no length, which are dropped. The kind is tested as
            // well because a full circle also ends where it began.
            if (p.a.distanceTo(p.b) == 0.0 && p.kind == Piece::Line) continue;
            AcDbEntity* ent = entityOfPiece(p, pc.normal);
            ent->setPropertiesFrom(this, false);
            entitySet.append(ent);
        }
        return Acad::eOk;
    }
    if (const auto* ref = AcDbBlockReference::cast(this)) {
        auto* rec = AcDbBlockTableRecord::cast(cadhost::objectOf(ref->blockTableRecord()));
        if (rec == nullptr) return Acad::eNotApplicable;
        const AcGeMatrix3d xform = ref->blockTransform();
        cadhost::HostAccess access;
        for (const AcDbObjectId& id : rec->entityIds()) {
            auto* ent = AcDbEntity::cast(cadhost::objectOf(id));
            if (ent == nullptr || id.isErased()) continue;
            auto* copy = AcDbEntity::cast(ent->clone());
            if (copy == nullptr) continue;
            // A clone that cannot take the block's matrix, such as a circle under unequal scales,
            // is deleted and left out; the others are still returned with eOk.
            if (copy->transformBy(xform) != Acad::eOk) {
                delete copy;
                continue;
            }
            entitySet.append(copy);
        }
        return Acad::eOk;
    }
    return Acad::eNotApplicable;
}

// ---------------------------------------------------------------------------------------------
// Transformations

namespace {

// The overloads work on a copy because transformBy() changes its object in place. Vectors are
// turned and scaled but not translated, unlike points.
AcGeVector3d apply(const AcGeMatrix3d& m, const AcGeVector3d& v) { return AcGeVector3d(v).transformBy(m); }
AcGePoint3d apply(const AcGeMatrix3d& m, const AcGePoint3d& p) { return AcGePoint3d(p).transformBy(m); }

// Its scale for a similarity transform; false for shears and unequal scales.
bool similarity(const AcGeMatrix3d& m, double& scale) {
    const AcGeVector3d x = apply(m, AcGeVector3d::kXAxis), y = apply(m, AcGeVector3d::kYAxis),
                       z = apply(m, AcGeVector3d::kZAxis);
    // The length of the x axis' image is the candidate scale, and the images of y and z must match
    // it and be at right angles. It is set even when the result is false, so callers may use it
    // only after a true result. Mirror images pass, since lengths and right angles do not show
    // them; turnsOver() finds those.
    scale = x.length();
    const double tol = 1e-9 * std::max(1.0, scale);
    // Dot products grow with the square of the scale, hence tol * scale: at scale 2 lengths may
    // differ by 2e-9 and dot products by 4e-9.
    return scale > 0.0 && std::fabs(y.length() - scale) <= tol && std::fabs(z.length() - scale) <= tol &&
           std::fabs(x.dotProduct(y)) <= tol * scale && std::fabs(x.dotProduct(z)) <= tol * scale &&
           std::fabs(y.dotProduct(z)) <= tol * scale;
}

// The normal of the image of a plane, kept on the side the old normal went to.
AcGeVector3d imageNormal(const AcGeMatrix3d& m, const AcGeVector3d& n) {
    const Ocs ocs(n);
    // The cross product of two mapped in-plane directions stays perpendicular to the new plane
    // even under a shear, where the mapped normal itself would lean. The mapped normal only
    // decides the side. Mirroring x for a plane facing +z gives a cross product along -z, which is
    // turned back to +z.
    AcGeVector3d nn = apply(m, ocs.ax).crossProduct(apply(m, ocs.ay)).normal();
    if (nn.dotProduct(apply(m, ocs.az)) < 0.0) nn = -nn;
    return nn;
}

// True when the plane's image, seen from its new normal, runs the other way round.
bool turnsOver(const AcGeMatrix3d& m, const AcGeVector3d& n, const AcGeVector3d& newNormal) {
    const Ocs ocs(n);
    // As imageNormal() keeps to the side of the mapped normal, this is true for mirroring matrices
    // and false for plain rotations, including one that turns the plane face down.
    return apply(m, ocs.ax).crossProduct(apply(m, ocs.ay)).dotProduct(newNormal) < 0.0;
}

double imageAngle(const AcGeMatrix3d& m, const AcGeVector3d& normal, double angle, const AcGeVector3d& newNormal) {
    const Ocs ocs(normal), image(newNormal);
    // The axes of the new plane need not be the images of the old ones, so the direction itself is
    // mapped and measured again from the new x axis.
    return image.angleOf(apply(m, ocs.ax * std::cos(angle) + ocs.ay * std::sin(angle)));
}

}  // namespace

// Each branch that can refuse does so before its first setter, so eNotApplicable means the entity
// is unchanged. Old values needed for several results, such as the normal, are read before they
// are overwritten.
Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d& xform) {
    assertWriteEnabled();
    cadhost::HostAccess access;
    double scale = 1.0;
    const bool similar = similarity(xform, scale);

    if (auto* line = AcDbLine::cast(this)) {
        line->setStartPoint(apply(xform, line->startPoint()));
        line->setEndPoint(apply(xform, line->endPoint()));
        line->setNormal(imageNormal(xform, line->normal()));
        return Acad::eOk;
    }
    if (auto* point = AcDbPoint::cast(this)) {
        point->setPosition(apply(xform, point->position()));
        point->setNormal(imageNormal(xform, point->normal()));
        return Acad::eOk;
    }
    if (auto* ray = AcDbRay::cast(this)) {
        const AcGePoint3d base = ray->basePoint();
        // The direction is mapped as a vector, so a pure translation moves only the base point.
        ray->setUnitDir(apply(xform, ray->unitDir()));
        ray->setBasePoint(apply(xform, base));
        return Acad::eOk;
    }
    if (auto* circle = AcDbCircle::cast(this)) {
        // Under unequal scales or a shear the image would in general be an ellipse, which a circle
        // cannot hold. The same limit applies to arcs.
        if (!similar) return Acad::eNotApplicable;
        circle->setCenter(apply(xform, circle->center()));
        circle->setRadius(circle->radius() * scale);
        circle->setNormal(imageNormal(xform, circle->normal()));
        return Acad::eOk;
    }
    if (auto* arc = AcDbArc::cast(this)) {
        if (!similar) return Acad::eNotApplicable;
        const AcGeVector3d n = arc->normal(), nn = imageNormal(xform, n);
        double s = imageAngle(xform, n, arc->startAngle(), nn), e = imageAngle(xform, n, arc->endAngle(), nn);
        // Arcs run counter-clockwise from start to end, and a mirror reverses that. With x
        // mirrored, an arc from 0 to 90 degrees maps to 180 and 90, and the swap makes it run from
        // 90 to 180.
        if (turnsOver(xform, n, nn)) std::swap(s, e);
        arc->setCenter(apply(xform, arc->center()));
        arc->setRadius(arc->radius() * scale);
        arc->setNormal(nn);
        arc->setStartAngle(s);
        arc->setEndAngle(e);
        return Acad::eOk;
    }
    if (auto* pline = AcDbPolyline::cast(this)) {
        // Straight segments stay straight under any matrix, but a bulge describes a circular arc
        // and needs a uniform scale.
        if (!similar && !pline->isOnlyLines()) return Acad::eNotApplicable;
        const AcGeVector3d n = pline->normal(), nn = imageNormal(xform, n);
        const bool over = turnsOver(xform, n, nn);
        const Ocs image(nn);
        double elevation = pline->elevation();
        for (unsigned i = 0; i < pline->numVerts(); ++i) {
            AcGePoint3d p;
            pline->getPointAt(i, p);
            const AcGePoint3d q = image.toOcs(apply(xform, p));
            // All vertices lie in one plane, so the first one gives the elevation for the whole
            // polyline. Without vertices the old elevation is kept.
            if (i == 0) elevation = q.z;
            double bulge = 0.0, sw = 0.0, ew = 0.0;
            pline->getBulgeAt(i, bulge);
            pline->getWidthsAt(i, sw, ew);
            pline->setPointAt(i, AcGePoint2d(q.x, q.y));
            // A bulge depends only on the arc's angle, so the scale leaves it alone; a mirrored
            // plane turns the arc the other way and changes its sign.
            pline->setBulgeAt(i, over ? -bulge : bulge);
            if (similar) pline->setWidthsAt(i, sw * scale, ew * scale);
        }
        // Set after the loop, because getPointAt() needs the old normal and elevation to give the
        // world point of the vertices still to be read.
        pline->setNormal(nn);
        pline->setElevation(elevation);
        return Acad::eOk;
    }
    if (auto* p2 = AcDb2dPolyline::cast(this)) {
        const AcGeVector3d n = p2->normal(), nn = imageNormal(xform, n);
        const bool over = turnsOver(xform, n, nn);
        const Ocs image(nn);
        std::unique_ptr<AcDbObjectIterator> it(p2->vertexIterator());
        bool hasArcs = false;
        // Looks for arcs in a pass of its own, so that a refusal comes before any vertex has been
        // moved.
        for (it->start(); !it->done(); it->step())
            if (auto* v = AcDb2dVertex::cast(it->entity()); v != nullptr && v->bulge() != 0.0) hasArcs = true;
        if (hasArcs && !similar) return Acad::eNotApplicable;
        double elevation = p2->elevation();
        bool first = true;
        for (it->start(); !it->done(); it->step()) {
            auto* v = AcDb2dVertex::cast(it->entity());
            if (v == nullptr) continue;
            // The world position comes from the polyline as well as the vertex, which is why the
            // normal and elevation below change only once all vertices are done.
            const AcGePoint3d q = image.toOcs(apply(xform, p2->vertexPosition(v)));
            if (first) elevation = q.z;
            first = false;
            v->setPosition(AcGePoint3d(q.x, q.y, q.z));
            if (over) v->setBulge(-v->bulge());
        }
        p2->setNormal(nn);
        p2->setElevation(elevation);
        return Acad::eOk;
    }
    if (auto* p3 = AcDb3dPolyline::cast(this)) {
        std::unique_ptr<AcDbObjectIterator> it(p3->vertexIterator());
        // The vertices are free points in space, so any matrix will do and no plane has to be
        // worked out.
        for (it->start(); !it->done(); it->step())
            if (auto* v = AcDb3dPolylineVertex::cast(it->entity())) v->setPosition(apply(xform, v->position()));
        return Acad::eOk;
    }
    if (auto* ellipse = AcDbEllipse::cast(this)) {
        if (!similar) return Acad::eNotApplicable;
        const AcGeVector3d n = ellipse->normal(), nn = imageNormal(xform, n);
        double s = 0.0, e = 0.0;
        // The parameters are read before set(), which is given only the centre, normal, major axis
        // and ratio, and are put back afterwards for a partial ellipse.
        ellipse->getStartParam(s);
        ellipse->getEndParam(e);
        const bool over = turnsOver(xform, n, nn);
        const double ratio = ellipse->radiusRatio();
        ellipse->set(apply(xform, ellipse->center()), nn, apply(xform, ellipse->majorAxis()), ratio);
        if (e - s < AcGe::kTwoPi - 1e-12) {
            // A mirror image runs the parameter backwards.
            ellipse->setStartParam(over ? -e : s);
            // Both the signs and the order change, so the start stays below the end: 0 to pi/2
            // becomes -pi/2 to 0.
            ellipse->setEndParam(over ? -s : e);
        }
        return Acad::eOk;
    }
    if (auto* spline = AcDbSpline::cast(this)) {
        int degree = 0;
        bool rational = false, closed = false, periodic = false;
        AcGePoint3dArray ctrl;
        AcGeDoubleArray knots, weights;
        double ctol = 0.0, ktol = 0.0;
        spline->getNurbsData(degree, rational, closed, periodic, ctrl, knots, weights, ctol, ktol);
        // A NURBS curve follows its control points under any affine matrix, with knots and weights
        // unchanged, so no uniform scale is required.
        for (AcGePoint3d& p : ctrl) p = apply(xform, p);
        if (spline->hasFitData()) {
            AcGePoint3dArray fit;
            int fitDegree = 0;
            double fitTol = 0.0;
            bool tangents = false;
            AcGeVector3d st, et;
            spline->getFitData(fit, fitDegree, fitTol, tangents, st, et);
            for (AcGePoint3d& p : fit) p = apply(xform, p);
            spline->setFitData(fit, fitDegree, fitTol, apply(xform, st), apply(xform, et));
        }
        // The control data was read before setFitData() and is written after it, so the curve is
        // defined by the mapped control points and not by a new fit.
        spline->setNurbsData(degree, rational, closed, periodic, ctrl, knots, weights, ctol, ktol);
        spline->setNormal(imageNormal(xform, spline->normal()));
        return Acad::eOk;
    }
    if (auto* text = AcDbText::cast(this)) {
        if (!similar) return Acad::eNotApplicable;
        const AcGeVector3d n = text->normal(), nn = imageNormal(xform, n);
        // The rotation is found from the mapped direction of the baseline, using the old normal,
        // which is replaced only at the end.
        text->setRotation(imageAngle(xform, n, text->rotation(), nn));
        text->setPosition(apply(xform, text->position()));
        text->setAlignmentPoint(apply(xform, text->alignmentPoint()));
        text->setHeight(text->height() * scale);
        text->setNormal(nn);
        return Acad::eOk;
    }
    if (auto* mtext = AcDbMText::cast(this)) {
        if (!similar) return Acad::eNotApplicable;
        const AcGeVector3d n = mtext->normal(), nn = imageNormal(xform, n);
        mtext->setRotation(imageAngle(xform, n, mtext->rotation(), nn));
        mtext->setLocation(apply(xform, mtext->location()));
        mtext->setTextHeight(mtext->textHeight() * scale);
        // A width of 0 stays 0, so mtextCorners() goes on estimating it from the longest line.
        mtext->setWidth(mtext->width() * scale);
        mtext->setNormal(nn);
        return Acad::eOk;
    }
    if (auto* ref = AcDbBlockReference::cast(this)) {
        if (!similar) return Acad::eNotApplicable;
        const AcGeVector3d n = ref->normal(), nn = imageNormal(xform, n);
        const AcGeScale3d s = ref->scaleFactors();
        const double flip = turnsOver(xform, n, nn) ? -1.0 : 1.0;
        ref->setRotation(imageAngle(xform, n, ref->rotation(), nn));
        ref->setPosition(apply(xform, ref->position()));
        ref->setScaleFactors(AcGeScale3d(s.sx * scale * flip, s.sy * scale, s.sz * scale));
        ref->setNormal(nn);
        return Acad::eOk;
    }
    if (auto* region = AcDbRegion::cast(this)) {
        if (!similar) return Acad::eNotApplicable;
        // Works on a copy of the loops; the region itself changes only at setLoops().
        std::vector<AcDbRegion::Loop> loops = region->loops();
        const bool over = xform.det() < 0.0;
        for (AcDbRegion::Loop& loop : loops) {
            for (AcDbPolyline::Vertex& v : loop.verts) {
                const AcGePoint3d q = apply(xform, AcGePoint3d(v.pt.x, v.pt.y, 0.0));
                v.pt.set(q.x, q.y);
            }
            if (over) {
                // Reverse the loop so outer loops stay counter-clockwise.
                std::vector<AcDbPolyline::Vertex> rev;
                const std::size_t n = loop.verts.size();
                // The first vertex stays first and the rest follow backwards: with n = 4 the old
                // vertices come in the order 0, 3, 2, 1.
                for (std::size_t i = 0; i < n; ++i) {
                    AcDbPolyline::Vertex v = loop.verts[(n - i) % n];
                    v.bulge = -loop.verts[(2 * n - i - 1) % n].bulge;
                    rev.push_back(v);
                }
                loop.verts = rev;
            }
        }
        region->setLoops(loops);
        return Acad::eOk;
    }
    return Acad::eNotApplicable;
}
