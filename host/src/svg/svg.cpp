/*
 * Draws a database's model space as an SVG picture and writes it to a file. drawSvg() lets a
 * Drawer walk the entities, going into block references recursively, and most entities become SVG
 * elements at once, in the coordinates of their own block inside nested transform groups. In step
 * with this the Drawer maps their points to drawing coordinates to widen one bounding box. Wire
 * paths and points are kept back in drawing coordinates, because their marks are sized by the
 * finished box; they must therefore be written after the walk. SVG's y axis points down, so y is
 * negated on output, while the geometry is computed with y up.
 */
#include "svg/svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <vector>
#include <unistd.h>

#include "host/database.h"
#include "host/runtime.h"

namespace cadhost {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxBlockNesting = 16;
constexpr int kSplineSamples = 128;
// A wire path is a lightweight polyline with this application's data; the second marks its oil hole.
constexpr const char* kWirePathApp = "WIRDIR";
constexpr const char* kOilHoleApp = "WIROIL";
// Sizes of the wire-path marks as shares of the drawing's larger side, so they read at any scale.
constexpr double kArrowShare = 0.018;
constexpr double kArrowSpacingShare = 0.2;
constexpr const char* kBackground = "#1E2228";
constexpr const char* kOilHoleColour = "#FFB000";

// Coordinates to a billionth of a unit, so that cos(pi / 2) is written as 0.
std::string num(double v) {
    v = std::nearbyint(v * 1e9) / 1e9;
    if (v == 0.0 || !std::isfinite(v)) return "0";
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string xmlEscape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters other than the tab are dropped, line breaks included. Bytes from
            // 0x80 up pass unchanged, and the document's header declares them to be UTF-8.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out.push_back(c);
        }
    }
    return out;
}

// MTEXT contents without its formatting codes, enough to show the words.
std::string plainMText(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '{' || c == '}') continue;
        if (c != '\\' || i + 1 >= s.size()) {
            out.push_back(c);
            continue;
        }
        char code = s[++i];
        if (code == 'P' || code == 'X') out.push_back(' ');
        else if (code == '\\' || code == '{' || code == '}') out.push_back(code);
        else if (std::string_view("fFHQWACTp").find(code) != std::string_view::npos) {
            while (i + 1 < s.size() && s[i + 1] != ';') ++i;  // \f...; \H...; and the like
            // The loop stops just before the semicolon, so this step lands on it and the for loop
            // then moves past it.
            ++i;
        }
    }
    return out;
}

// Starts inside out, with the minimum at plus infinity and the maximum at minus infinity, so the
// first point sets both and empty() holds until then. Points that are not finite are ignored; one
// of them would spoil the view box.
struct Box {
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -std::numeric_limits<double>::infinity(), maxY = maxX;
    bool empty() const { return !(minX <= maxX); }
    void add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
};

// A 2-D affine map from block coordinates to the drawing: x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    void apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + c * y + e;
        oy = b * x + d * y + f;
    }
    double det() const { return a * d - b * c; }
    // Circles stay circles: a rotation and a uniform scale, perhaps mirrored.
    bool keepsCircles() const {
        // The tolerance grows with the entries, so the test works the same at any scale. The first
        // pattern is a rotation with scale, the second the same with a mirror; scales of 2 in x
        // and 3 in y fit neither.
        const double tol = 1e-9 * (std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d));
        return (std::fabs(a - d) <= tol && std::fabs(b + c) <= tol) || (std::fabs(a + d) <= tol && std::fabs(b - c) <= tol);
    }
    // The order matters. With this moving by (10, 0) and inner doubling, the point (1, 0) goes to
    // (2, 0) and then to (12, 0); the other way round it would reach (22, 0).
    Affine then(const Affine& inner) const {  // this after inner
        Affine r;
        r.a = a * inner.a + c * inner.b;
        r.b = b * inner.a + d * inner.b;
        r.c = a * inner.c + c * inner.d;
        r.d = b * inner.c + d * inner.d;
        r.e = a * inner.e + c * inner.f + e;
        r.f = b * inner.e + d * inner.f + f;
        return r;
    }
};

// The circle of a bulged segment from p to q; false when the segment is straight.
struct BulgeArc {
    double cx = 0, cy = 0, r = 0;
    double start = 0;  // angle of p about the centre
    double sweep = 0;  // counter-clockwise positive
};

// A bulge is the tangent of a quarter of the swept angle, positive for counter-clockwise. From (0,
// 0) to (2, 0) with bulge 1 the sweep is pi, the radius 1 and the centre (1, 0); the arc starts at
// angle pi and runs through (1, -1). On false the contents of arc are not to be used.
bool bulgeArc(const AcGePoint2d& p, const AcGePoint2d& q, double bulge, BulgeArc& arc) {
    const double chord = std::hypot(q.x - p.x, q.y - p.y);
    // Written as a negated comparison so that a NaN bulge counts as straight. The chord is a
    // divisor below, so coinciding ends are turned away too.
    if (!(std::fabs(bulge) >= 1e-12) || !std::isfinite(bulge) || chord < 1e-12) return false;
    const double sweep = 4.0 * std::atan(std::fabs(bulge));
    arc.r = chord / (2.0 * std::sin(sweep / 2.0));
    // Centre: from the chord's middle, towards the left of p->q for a counter-clockwise arc.
    const double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
    // For a sweep above pi the cosine is negative, which puts the centre on the other side of the
    // chord without a separate case.
    const double h = arc.r * std::cos(sweep / 2.0);  // distance of the centre from the chord
    const double ux = -(q.y - p.y) / chord, uy = (q.x - p.x) / chord;
    const double side = bulge > 0 ? 1.0 : -1.0;
    arc.cx = mx + side * h * ux, arc.cy = my + side * h * uy;
    arc.start = std::atan2(p.y - arc.cy, p.x - arc.cx);
    arc.sweep = side * sweep;
    return true;
}

// One segment of a wire path in drawing coordinates.
struct PathPiece {
    AcGePoint2d p, q;
    double bulge = 0;
    bool oil = false;  // a part of the oil hole

    double length() const {
        BulgeArc arc;
        return bulgeArc(p, q, bulge, arc) ? arc.r * std::fabs(arc.sweep) : std::hypot(q.x - p.x, q.y - p.y);
    }
    // The point at share f of the way and the unit direction of travel there.
    void at(double f, AcGePoint2d& pt, double& tx, double& ty) const {
        BulgeArc arc;
        if (bulgeArc(p, q, bulge, arc)) {
            const double angle = arc.start + arc.sweep * f, turn = arc.sweep > 0 ? 1.0 : -1.0;
            pt = AcGePoint2d(arc.cx + arc.r * std::cos(angle), arc.cy + arc.r * std::sin(angle));
            // The tangent is the radius direction turned a quarter turn, to the left for a
            // counter-clockwise arc and to the right for a clockwise one.
            tx = -turn * std::sin(angle), ty = turn * std::cos(angle);
            return;
        }
        const double len = std::hypot(q.x - p.x, q.y - p.y);
        pt = AcGePoint2d(p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f);
        // A segment without length has no direction, so it gets the x axis and the division by
        // zero is avoided.
        tx = len > 0 ? (q.x - p.x) / len : 1.0, ty = len > 0 ? (q.y - p.y) / len : 0.0;
    }
};

// A wire path as the preview draws it, over everything else once the drawing's size is known.
struct WirePath {
    std::string handle, colour, title;
    std::vector<PathPiece> pieces;
    AcGePoint2d thread;  // vertex 0
    bool oilHole = false;
    AcGePoint2d oilApex;   // vertex 1
    double oilReach = 0;  // from the apex to the far ends of the oil-hole arcs
};

struct LayerLook {
    int colour = 7;
    bool hidden = false;
};

// Inherited from the block reference an entity is drawn through.
struct Context {
    Affine toWorld;
    int byBlockColour = 7;
    AcDbObjectId byBlockLayer;  // entities on layer 0 inside a block take the reference's layer
    int depth = 0;
};

class Drawer {
public:
    explicit Drawer(AcDbDatabase* db) : mDb(db) {}

    // Draws the live entities of a block in their stored order, so later ones lie over earlier
    // ones. It calls itself through drawEntity() and drawReference() when a block contains
    // references. An id that is not a block record draws nothing.
    void drawBlock(AcDbObjectId blockId, const Context& ctx) {
        auto* record = AcDbBlockTableRecord::cast(peekObject(blockId));
        if (record == nullptr) return;
        for (const AcDbObjectId& id : record->entityIds()) {
            if (id.isNull() || id.isErased()) continue;
            auto* ent = AcDbEntity::cast(peekObject(id));
            if (ent != nullptr) drawEntity(ent, ctx);
        }
    }

    std::string body() const { return mOut.str(); }
    const Box& box() const { return mBox; }
    // Points are drawn last, once their size (a share of the drawing) is known.
    struct Dot {
        double x, y;
        std::string colour;
    };
    const std::vector<Dot>& dots() const { return mDots; }

    // The wire paths with their marks: `size` is the drawing's larger side, `stroke` the width
    // of every other line.
    std::string wirePaths(double size, double stroke) const {
        std::ostringstream out;
        const double arrow = size * kArrowShare, spacing = size * kArrowSpacingShare;
        for (const WirePath& path : mWirePaths) {
            out << "  <g class=\"wire-path\" data-handle=\"" << path.handle << "\">\n    <title>"
                << xmlEscape(path.title) << "</title>\n";
            if (!path.pieces.empty()) {
                // Thinner and dashed, so the contour it follows shows through.
                out << "    <path class=\"wire\" d=\"" << piecesData(path.pieces, false) << "\" stroke=\"" << path.colour
                    << "\" stroke-width=\"" << num(stroke * 0.6) << "\" stroke-dasharray=\"" << num(size * 0.01) << " "
                    << num(size * 0.006) << "\"/>\n";
            }
            // These pieces are also part of the dashed line above; they are drawn again, thicker
            // and solid. The string is empty when the path has no oil pieces.
            const std::string oil = piecesData(path.pieces, true);
            if (!oil.empty()) {
                out << "    <path class=\"oil\" d=\"" << oil << "\" stroke=\"" << path.colour << "\" stroke-width=\""
                    << num(stroke * 2.5) << "\"/>\n";
            }
            if (path.oilHole) {
                // A hole a fraction of a millimetre wide is lost at the scale of the plate: ring it.
                out << "    <circle class=\"oil-hole\" cx=\"" << num(path.oilApex.x) << "\" cy=\"" << num(-path.oilApex.y)
                    << "\" r=\"" << num(std::max(arrow * 0.9, path.oilReach * 1.25)) << "\" stroke=\"" << kOilHoleColour << "\" stroke-width=\""
                    << num(stroke * 0.8) << "\"/>\n";
            }
            for (const Arrow& a : arrows(path.pieces, arrow, spacing)) {
                const double len = a.size, half = a.size * 0.3;
                const double tipX = a.at.x + a.tx * len / 2, tipY = a.at.y + a.ty * len / 2;
                const double baseX = a.at.x - a.tx * len / 2, baseY = a.at.y - a.ty * len / 2;
                // The tip lies half a length ahead of the middle, and the base corners half a
                // length behind it and 0.3 of the length to either side, along the direction of
                // travel turned by a quarter turn.
                out << "    <path class=\"arrow\" d=\"M" << num(tipX) << " " << num(-tipY) << " L"
                    << num(baseX - a.ty * half) << " " << num(-(baseY + a.tx * half)) << " L"
                    << num(baseX + a.ty * half) << " " << num(-(baseY - a.tx * half)) << " Z\" fill=\"" << path.colour
                    << "\" stroke=\"none\"/>\n";
            }
            out << "    <circle class=\"thread\" cx=\"" << num(path.thread.x) << "\" cy=\"" << num(-path.thread.y)
                << "\" r=\"" << num(arrow * 0.45) << "\" stroke=\"" << path.colour << "\" fill=\"" << path.colour
                << "\" fill-opacity=\"0.35\"/>\n  </g>\n";
        }
        return out.str();
    }

private:
    struct Arrow {
        AcGePoint2d at;  // the middle of the arrowhead, on the path
        double tx, ty;   // the direction of travel
        double size;
    };

    // Arrowheads in the middle of every segment long enough to hold one (more on long ones),
    // and where short segments run on (a curve made of many), one every `spacing`. A path too
    // small for any gets one of its own size on its longest segment.
    static std::vector<Arrow> arrows(const std::vector<PathPiece>& pieces, double arrow, double spacing) {
        std::vector<Arrow> out;
        auto usable = [](double len) { return len > 0 && std::isfinite(len); };
        double total = 0;
        for (const PathPiece& piece : pieces)
            if (usable(piece.length())) total += piece.length();
        if (!usable(total)) return out;
        // Keeps an arrowhead to a quarter of the whole path. As a mark needs a segment of twice
        // its size or a long enough run, a tiny path may still get none here and is served after
        // the loop.
        arrow = std::min(arrow, total / 4);
        auto place = [&](const PathPiece& piece, double f) {
            Arrow a{};
            piece.at(f, a.at, a.tx, a.ty);
            a.size = arrow;
            out.push_back(a);
        };
        // Starting at half a spacing brings the first mark on a run of short segments early. With
        // spacing 20, arrow 1.8 and segments of 3, the count runs 10, 13, 16, 19, and the fourth
        // segment gets the mark because 19 + 1.5 reaches 20.
        double since = spacing / 2;  // the way run since the last arrowhead
        const PathPiece* longest = nullptr;
        for (const PathPiece& piece : pieces) {
            const double len = piece.length();
            if (!usable(len)) continue;
            if (longest == nullptr || len > longest->length()) longest = &piece;
            if (len >= 2 * arrow) {
                // A segment of 50 with spacing 20 gets lround(2.5) = 3 marks, at 1/6, 1/2 and 5/6
                // of its length. The count then restarts at 50 / 6, the stretch left after the
                // last mark.
                const int count = std::max(1, static_cast<int>(std::lround(len / spacing)));
                for (int i = 0; i < count; ++i) place(piece, (i + 0.5) / count);
                since = len / (2.0 * count);
            } else if (since + len / 2 >= spacing) {
                place(piece, 0.5);
                since = len / 2;
            } else {
                since += len;
            }
        }
        // longest is set here: the total length was positive and finite, so at least one piece was
        // usable.
        if (out.empty()) place(*longest, 0.5);
        return out;
    }

    // SVG data of the pieces, or of the oil hole's only.
    static std::string piecesData(const std::vector<PathPiece>& pieces, bool oilOnly) {
        std::string d;
        // The end of the previous piece, or null when the pen has to be moved. The comparison is
        // exact on purpose: neighbouring pieces map the same vertex through the same transform and
        // so get identical numbers. With oilOnly a skipped piece breaks the line.
        const AcGePoint2d* at = nullptr;
        for (const PathPiece& piece : pieces) {
            if (oilOnly && !piece.oil) {
                at = nullptr;
                continue;
            }
            if (at == nullptr || at->x != piece.p.x || at->y != piece.p.y)
                d += std::string(d.empty() ? "" : " ") + "M" + num(piece.p.x) + " " + num(-piece.p.y);
            BulgeArc arc;
            if (bulgeArc(piece.p, piece.q, piece.bulge, arc))
                d += " " + arcTo(arc.r, arc.sweep, arc.sweep > 0, piece.q.x, piece.q.y);
            else
                d += " L" + num(piece.q.x) + " " + num(-piece.q.y);
            at = &piece.q;
        }
        return d;
    }

    // Looks are cached by layer id, as many entities share a layer. An id that is not a layer
    // record gives the defaults, visible and colour 7.
    LayerLook layerLook(AcDbObjectId layerId) {
        auto it = mLayers.find(layerId);
        if (it != mLayers.end()) return it->second;
        LayerLook look;
        if (auto* layer = AcDbLayerTableRecord::cast(peekObject(layerId))) {
            look.colour = layer->color().colorIndex();
            look.hidden = layer->isOff() || layer->isFrozen();
        }
        mLayers[layerId] = look;
        return look;
    }

    bool isLayerZero(AcDbObjectId layerId) const { return layerId == mDb->layerZero(); }

    // The entity's colour and whether it is shown at all.
    bool look(const AcDbEntity* ent, const Context& ctx, int& colour) {
        AcDbObjectId layerId = ent->layerId();
        // The layer is replaced before its look is read, so an entity on layer 0 in a block takes
        // its visibility as well as its by-layer colour from the reference's layer.
        if (ctx.depth > 0 && isLayerZero(layerId) && !ctx.byBlockLayer.isNull()) layerId = ctx.byBlockLayer;
        const LayerLook layer = layerLook(layerId);
        if (layer.hidden) return false;
        colour = ent->colorIndex();
        if (colour == AcDb::kColorByLayer) colour = layer.colour;
        else if (colour == AcDb::kColorByBlock) colour = ctx.byBlockColour;
        // Colours outside 1 to 255 fall back to 7, whether they came from the entity, the layer or
        // the block.
        if (colour <= 0 || colour > 255) colour = 7;
        return true;
    }

    // Takes block coordinates and maps them, as the box is kept in drawing coordinates.
    void addPoint(const Context& ctx, double x, double y) {
        double wx, wy;
        ctx.toWorld.apply(x, y, wx, wy);
        mBox.add(wx, wy);
    }

    // Box of a circular arc from a0 sweeping `sweep` (signed, radians) about (cx, cy).
    void addArcBox(const Context& ctx, double cx, double cy, double r, double a0, double sweep) {
        addPoint(ctx, cx + r * std::cos(a0), cy + r * std::sin(a0));
        addPoint(ctx, cx + r * std::cos(a0 + sweep), cy + r * std::sin(a0 + sweep));
        // Besides its two ends, an arc can reach furthest where it crosses a multiple of pi / 2.
        // From 0.5 to 2.5 radians the first multiple is 1.57, the top of the circle, and the next,
        // 3.14, lies past the end. Sorting the ends lets clockwise arcs use the same loop.
        const double lo = std::min(a0, a0 + sweep), hi = std::max(a0, a0 + sweep);
        for (double q = std::ceil(lo / (kPi / 2)) * (kPi / 2); q <= hi; q += kPi / 2)
            addPoint(ctx, cx + r * std::cos(q), cy + r * std::sin(q));
    }

    void element(const std::string& tag, const std::string& attrs, const AcDbEntity* ent, int colour) {
        mOut << "  <" << tag << ' ' << attrs << " stroke=\"" << aciColour(colour) << "\" data-handle=\""
             << ent->handle().toString() << "\"/>\n";
    }

    // An SVG arc command to (x, y), y already flipped: ccw is counter-clockwise in the drawing.
    static std::string arcTo(double r, double sweep, bool ccw, double x, double y) {
        // An arc over half a turn needs the large flag, or SVG would draw the shorter one between
        // the same points. Callers pass the drawing's y, which is negated below. SVG's sweep flag
        // 1 means clockwise on the screen, so a counter-clockwise arc gets 0.
        const bool large = std::fabs(sweep) > kPi;
        return "A" + num(r) + " " + num(r) + " 0 " + (large ? "1" : "0") + " " + (ccw ? "0" : "1") + " " +
               num(x) + " " + num(-y);
    }

    // The look is settled first, so hidden entities neither appear nor widen the box. The casts
    // are tried in turn and the first match draws the entity; a type not listed leaves no trace in
    // the picture.
    void drawEntity(AcDbEntity* ent, const Context& ctx) {
        int colour = 7;
        if (!look(ent, ctx, colour)) return;
        if (auto* line = AcDbLine::cast(ent)) return drawLine(line, ctx, colour);
        if (auto* arc = AcDbArc::cast(ent)) return drawArc(arc, ctx, colour);
        if (auto* circle = AcDbCircle::cast(ent)) return drawCircle(circle, ctx, colour);
        if (auto* pline = AcDbPolyline::cast(ent)) return drawPolyline(pline, ctx, colour);
        if (auto* ellipse = AcDbEllipse::cast(ent)) return drawEllipse(ellipse, ctx, colour);
        if (auto* spline = AcDbSpline::cast(ent)) return drawSampled(spline, ctx, colour, kSplineSamples);
        if (auto* p2 = AcDb2dPolyline::cast(ent)) return draw2dPolyline(p2, ctx, colour);
        if (auto* p3 = AcDb3dPolyline::cast(ent)) return draw3dPolyline(p3, ctx, colour);
        if (auto* point = AcDbPoint::cast(ent)) {
            AcGePoint3d p = point->position();
            double wx, wy;
            ctx.toWorld.apply(p.x, p.y, wx, wy);
            mBox.add(wx, wy);
            mDots.push_back({wx, wy, aciColour(colour)});
            return;
        }
        if (auto* text = AcDbText::cast(ent)) {
            return drawText(ent, text->position(), text->height(), text->rotation(), text->textStringConst(), ctx,
                            colour, false);
        }
        if (auto* mtext = AcDbMText::cast(ent)) {
            return drawText(ent, mtext->location(), mtext->textHeight(), mtext->rotation(),
                            plainMText(mtext->contentsString()), ctx, colour, true);
        }
        if (auto* ref = AcDbBlockReference::cast(ent)) return drawReference(ref, ctx, colour);
    }

    void drawLine(AcDbLine* line, const Context& ctx, int colour) {
        AcGePoint3d s = line->startPoint(), e = line->endPoint();
        addPoint(ctx, s.x, s.y);
        addPoint(ctx, e.x, e.y);
        element("line",
                "x1=\"" + num(s.x) + "\" y1=\"" + num(-s.y) + "\" x2=\"" + num(e.x) + "\" y2=\"" + num(-e.y) + "\"",
                line, colour);
    }

    // True for a normal along +Z or -Z, where a circular arc still looks circular from above.
    static bool flat(const AcGeVector3d& n) { return std::fabs(n.x) < 1e-9 && std::fabs(n.y) < 1e-9; }

    void drawArc(AcDbArc* arc, const Context& ctx, int colour) {
        const AcGeVector3d n = arc->normal();
        // Seen from above, a tilted arc is not circular, so it is drawn through points evaluated
        // on the curve.
        if (!flat(n)) return drawSampled(arc, ctx, colour, 64);
        const AcGePoint3d c = arc->center();
        const double r = arc->radius();
        // The loops below bring the sweep above 0 and up to a full turn. From 270 to 90 degrees
        // the difference is -180, which becomes 180; equal angles give a whole turn.
        double sweep = arc->endAngle() - arc->startAngle();
        while (sweep <= 0) sweep += 2 * kPi;
        while (sweep > 2 * kPi) sweep -= 2 * kPi;
        // About -Z the object's X axis is the world's -X and the arc runs clockwise.
        const bool ccw = n.z > 0;
        auto at = [&](double angle, double& x, double& y) {
            x = c.x + (ccw ? 1 : -1) * r * std::cos(angle);
            y = c.y + r * std::sin(angle);
        };
        double sx, sy, ex, ey, mx, my;
        at(arc->startAngle(), sx, sy);
        at(arc->startAngle() + sweep, ex, ey);
        at(arc->startAngle() + sweep / 2, mx, my);
        // The box needs the start angle as seen in the plan view, which about -Z differs from the
        // stored one, so it is taken from the computed start point and the sweep is given a sign.
        const double worldStart = std::atan2(sy - c.y, sx - c.x);
        addArcBox(ctx, c.x, c.y, r, worldStart, ccw ? sweep : -sweep);
        std::string d = "M" + num(sx) + " " + num(-sy) + " ";
        // An SVG arc that ends where it starts draws nothing, so a full turn goes by way of its
        // middle point.
        if (sweep > 2 * kPi - 1e-9) {  // a whole turn: two halves
            d += arcTo(r, kPi, ccw, mx, my) + " " + arcTo(r, kPi, ccw, ex, ey);
        } else {
            d += arcTo(r, sweep, ccw, ex, ey);
        }
        element("path", "d=\"" + d + "\"", arc, colour);
    }

    void drawCircle(AcDbCircle* circle, const Context& ctx, int colour) {
        const AcGePoint3d c = circle->center();
        const double r = circle->radius();
        addArcBox(ctx, c.x, c.y, r, 0, 2 * kPi);
        element("circle", "cx=\"" + num(c.x) + "\" cy=\"" + num(-c.y) + "\" r=\"" + num(r) + "\"", circle, colour);
    }

    // One bulge segment from p to q as an SVG command (the caller is at p).
    std::string bulgeTo(const Context& ctx, const AcGePoint2d& p, const AcGePoint2d& q, double bulge) {
        addPoint(ctx, q.x, q.y);
        BulgeArc arc;
        if (!bulgeArc(p, q, bulge, arc)) return "L" + num(q.x) + " " + num(-q.y);
        addArcBox(ctx, arc.cx, arc.cy, arc.r, arc.start, arc.sweep);
        return arcTo(arc.r, arc.sweep, arc.sweep > 0, q.x, q.y);
    }

    void drawPolyline(AcDbPolyline* pline, const Context& ctx, int colour) {
        const unsigned n = pline->numVerts();
        if (n == 0) return;
        const bool mirrored = pline->normal().z < 0;
        std::vector<AcGePoint2d> pts(n);
        std::vector<double> bulges(n, 0.0);
        for (unsigned i = 0; i < n; ++i) {
            AcGePoint3d p;
            pline->getPointAt(i, p);
            pts[i] = AcGePoint2d(p.x, p.y);
            pline->getBulgeAt(i, bulges[i]);
            // A bulge turns about the polyline's normal. Seen from above, a polyline facing down
            // turns the other way, so the sign is changed once here and the later code can ignore
            // the normal.
            if (mirrored) bulges[i] = -bulges[i];
        }
        // xData() hands over a list that must be released. A polyline carrying this data is not
        // added to the body here; it is collected for wirePaths().
        if (resbuf* wire = pline->xData(kWirePathApp)) {
            collectWirePath(pline, wire, pts, bulges, ctx, colour);
            acutRelRb(wire);
            return;
        }
        drawVertexPath(pline, pts, bulges, pline->isClosed(), ctx, colour);
    }

    // The path's SVG data; widens the box by it.
    std::string vertexPathData(const std::vector<AcGePoint2d>& pts, const std::vector<double>& bulges, bool closed,
                               const Context& ctx) {
        const std::size_t n = pts.size();
        // Reads the first point, so pts must not be empty; both callers check this.
        addPoint(ctx, pts[0].x, pts[0].y);
        std::string d = "M" + num(pts[0].x) + " " + num(-pts[0].y);
        // A closed path has one more segment, from the last vertex back to the first through the
        // modulo below. On an open path the last bulge is not used.
        const std::size_t segments = closed ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i) d += " " + bulgeTo(ctx, pts[i], pts[(i + 1) % n], bulges[i]);
        if (closed) d += " Z";
        return d;
    }

    void drawVertexPath(const AcDbEntity* ent, const std::vector<AcGePoint2d>& pts, const std::vector<double>& bulges,
                        bool closed, const Context& ctx, int colour) {
        if (pts.empty()) return;
        element("path", "d=\"" + vertexPathData(pts, bulges, closed, ctx) + "\"", ent, colour);
    }

    // Kept for the end, in drawing coordinates, so that its marks are sized by the whole
    // drawing and it lies over the contour it was made from.
    void collectWirePath(AcDbPolyline* pline, const resbuf* wire, const std::vector<AcGePoint2d>& pts,
                         const std::vector<double>& bulges, const Context& ctx, int colour) {
        const std::size_t n = pts.size();
        if (n == 0) return;
        const bool closed = pline->isClosed();
        // Called for its effect on the box alone; the text it returns is not needed, because the
        // path is written later from its pieces.
        vertexPathData(pts, bulges, closed, ctx);
        WirePath path;
        path.handle = pline->handle().toString();
        path.colour = aciColour(colour);
        // The direction digit is the first string inside the braces.
        std::string digit;
        for (const resbuf* rb = wire; rb != nullptr && digit.empty(); rb = rb->rbnext)
            if (rb->restype == 1000 && rb->resval.rstring != nullptr) digit = rb->resval.rstring;
        path.title = "wire path " + path.handle + ", " +
                     (digit == "0" ? std::string("clockwise")
                                   : digit == "1" ? std::string("counter-clockwise") : "direction \"" + digit + "\"");
        double oilHeight = 0;
        if (resbuf* oil = pline->xData(kOilHoleApp)) {
            // The loop does not stop at the first match, so with several 1040 values the last one
            // counts.
            for (const resbuf* rb = oil; rb != nullptr; rb = rb->rbnext)
                if (rb->restype == 1040) oilHeight = rb->resval.rreal;
            acutRelRb(oil);
        }
        const Affine& m = ctx.toWorld;
        auto world = [&](const AcGePoint2d& p) {
            double x, y;
            m.apply(p.x, p.y, x, y);
            return AcGePoint2d(x, y);
        };
        path.thread = world(pts[0]);
        path.oilHole = oilHeight > 0 && n >= 2;
        if (path.oilHole) {
            path.oilApex = world(pts[1]);
            path.title += ", oil hole " + num(oilHeight) + " high";
        }
        // The oil hole is the two arcs through vertex 1, the first and the last of the contour.
        const AcGePoint2d& last = pts[n - 1];
        // Requires an open contour whose last vertex falls back on vertex 1. With six vertices the
        // segments are 0 to 4, and those touching vertex 1 after the lead-in are 1 and 4, hence n
        // - 2. The tolerance grows with the size of the coordinates.
        const bool oilArcs = path.oilHole && !closed && n >= 4 &&
                             std::hypot(last.x - pts[1].x, last.y - pts[1].y) <=
                                 1e-9 * (1.0 + std::fabs(last.x) + std::fabs(last.y));
        const bool exact = m.keepsCircles();
        // A bulge depends on the swept angle alone, so rotating and scaling evenly leave it
        // unchanged, but a mirror turns the arc the other way. A negative determinant shows the
        // mirror.
        const double flip = m.det() < 0 ? -1.0 : 1.0;
        const std::size_t segments = closed ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            PathPiece piece{pts[i], pts[(i + 1) % n], bulges[i], oilArcs && (i == 1 || i == n - 2)};
            BulgeArc arc;
            // Straight segments stay straight under an affine map, so they take this short way
            // under an uneven map as well.
            if (exact || !bulgeArc(piece.p, piece.q, piece.bulge, arc)) {
                path.pieces.push_back({world(piece.p), world(piece.q), piece.bulge * flip, piece.oil});
                continue;
            }
            // Stretched unevenly an arc is no arc: short straight pieces instead.
            constexpr int kSteps = 16;
            AcGePoint2d from = world(piece.p);
            for (int k = 1; k <= kSteps; ++k) {
                AcGePoint2d local;
                double tx, ty;
                piece.at(static_cast<double>(k) / kSteps, local, tx, ty);
                // The last step maps the stored end point instead of the computed one. The next
                // piece begins at exactly that value, which piecesData() needs to carry on the
                // line without a new move.
                const AcGePoint2d to = k == kSteps ? world(piece.q) : world(local);
                path.pieces.push_back({from, to, 0.0, piece.oil});
                from = to;
            }
        }
        // Done after the mapping, so that the reach is in drawing units like the ring drawn from
        // it. It stays 0 when no piece was marked as oil.
        for (const PathPiece& piece : path.pieces) {
            if (!piece.oil) continue;
            for (const AcGePoint2d& end : {piece.p, piece.q})
                path.oilReach = std::max(path.oilReach, std::hypot(end.x - path.oilApex.x, end.y - path.oilApex.y));
        }
        mWirePaths.push_back(std::move(path));
    }

    void draw2dPolyline(AcDb2dPolyline* pline, const Context& ctx, int colour) {
        std::vector<AcGePoint2d> pts;
        std::vector<double> bulges;
        std::unique_ptr<AcDbObjectIterator> it(pline->vertexIterator());
        const bool mirrored = pline->normal().z < 0;
        for (it->start(); !it->done(); it->step()) {
            auto* v = AcDb2dVertex::cast(it->entity());
            // Control vertices of a fitted curve do not lie on it, so drawing through them would
            // add false corners.
            if (v == nullptr || v->vertexType() == AcDb::k2dSplineCtlVertex) continue;
            AcGePoint3d p = pline->vertexPosition(v);
            pts.emplace_back(p.x, p.y);
            // Pushed in the same pass as the point, which keeps the two lists equal in length and
            // matched by index.
            bulges.push_back(mirrored ? -v->bulge() : v->bulge());
        }
        drawVertexPath(pline, pts, bulges, pline->isClosed(), ctx, colour);
    }

    void draw3dPolyline(AcDb3dPolyline* pline, const Context& ctx, int colour) {
        std::vector<AcGePoint2d> pts;
        std::unique_ptr<AcDbObjectIterator> it(pline->vertexIterator());
        for (it->start(); !it->done(); it->step()) {
            auto* v = AcDb3dPolylineVertex::cast(it->entity());
            if (v == nullptr || v->vertexType() == AcDb::k3dControlVertex) continue;
            AcGePoint3d p = v->position();
            pts.emplace_back(p.x, p.y);
        }
        // Drawn in plan: z is dropped, and zero bulges make the shared path code draw straight
        // segments.
        drawVertexPath(pline, pts, std::vector<double>(pts.size(), 0.0), pline->isClosed(), ctx, colour);
    }

    void drawEllipse(AcDbEllipse* ellipse, const Context& ctx, int colour) {
        const AcGeVector3d n = ellipse->normal();
        if (!flat(n)) return drawSampled(ellipse, ctx, colour, 64);
        const AcGePoint3d c = ellipse->center();
        const AcGeVector3d major = ellipse->majorAxis(), minor = ellipse->minorAxis();
        const double rx = major.length(), ry = minor.length();
        // The stored angles are turned into ellipse parameters, because the point formula below
        // takes a parameter, which differs from the true angle off the axes. The loops that follow
        // bring the sweep above 0 and up to one turn, so equal ends mean a full ellipse.
        double t0 = ellipse->paramAtAngle(ellipse->startAngle());
        double t1 = ellipse->paramAtAngle(ellipse->endAngle());
        double sweep = t1 - t0;
        while (sweep <= 1e-12) sweep += 2 * kPi;
        while (sweep > 2 * kPi + 1e-12) sweep -= 2 * kPi;
        // The cross product of the axes tells the direction of travel seen from above; a normal
        // along -Z turns it round without a case of its own.
        const bool ccw = major.x * minor.y - major.y * minor.x > 0;
        auto at = [&](double t, double& x, double& y) {
            x = c.x + std::cos(t) * major.x + std::sin(t) * minor.x;
            y = c.y + std::cos(t) * major.y + std::sin(t) * minor.y;
        };
        // Box: sample densely enough for the view box.
        for (int i = 0; i <= 64; ++i) {
            double x, y;
            at(t0 + sweep * i / 64.0, x, y);
            addPoint(ctx, x, y);
        }
        // SVG wants degrees measured clockwise on the screen, hence the changed sign.
        const double rotation = -std::atan2(major.y, major.x) * 180.0 / kPi;
        auto arc = [&](double part, double t) {
            double x, y;
            at(t, x, y);
            return "A" + num(rx) + " " + num(ry) + " " + num(rotation) + " " + (part > kPi ? "1" : "0") + " " +
                   (ccw ? "0" : "1") + " " + num(x) + " " + num(-y);
        };
        double sx, sy;
        at(t0, sx, sy);
        std::string d = "M" + num(sx) + " " + num(-sy) + " ";
        // Two halves for a full ellipse, as one arc back to its own start would not be drawn. Each
        // is given as exactly kPi, which leaves the large flag at 0.
        if (sweep > 2 * kPi - 1e-9) d += arc(kPi, t0 + kPi) + " " + arc(kPi, t0 + 2 * kPi);
        else d += arc(sweep, t0 + sweep);
        element("path", "d=\"" + d + "\"", ellipse, colour);
    }

    // A curve as a polyline through evaluated points.
    void drawSampled(AcDbCurve* curve, const Context& ctx, int colour, int samples) {
        double t0 = 0, t1 = 0;
        std::vector<AcGePoint3d> pts;
        if (curve->getStartParam(t0) == Acad::eOk && curve->getEndParam(t1) == Acad::eOk && t1 > t0) {
            for (int i = 0; i <= samples; ++i) {
                AcGePoint3d p;
                if (curve->getPointAtParam(t0 + (t1 - t0) * i / samples, p) == Acad::eOk) pts.push_back(p);
            }
        }
        if (pts.empty()) {
            if (auto* spline = AcDbSpline::cast(curve)) {  // no evaluation: show the control frame
                for (int i = 0; i < spline->numControlPoints(); ++i) {
                    AcGePoint3d p;
                    if (spline->getControlPointAt(i, p) == Acad::eOk) pts.push_back(p);
                }
            }
        }
        if (pts.empty()) return;
        std::string attr = "points=\"";
        for (std::size_t i = 0; i < pts.size(); ++i) {
            addPoint(ctx, pts[i].x, pts[i].y);
            attr += (i ? " " : "") + num(pts[i].x) + "," + num(-pts[i].y);
        }
        element("polyline", attr + "\"", curve, colour);
    }

    void drawText(const AcDbEntity* ent, const AcGePoint3d& at, double height, double rotation,
                  const std::string& text, const Context& ctx, int colour, bool topAligned) {
        if (text.empty() || height <= 0) return;
        // Baseline start; MTEXT is placed by its top left corner.
        const double bx = at.x + (topAligned ? height * std::sin(rotation) : 0.0);
        const double by = at.y - (topAligned ? height * std::cos(rotation) : 0.0);
        // A rough estimate of 0.6 of the height per byte of text. It serves the box alone; the
        // viewer's font decides the real width.
        const double width = height * 0.6 * static_cast<double>(text.size());
        addPoint(ctx, bx, by);
        addPoint(ctx, bx + width * std::cos(rotation), by + width * std::sin(rotation));
        addPoint(ctx, bx - height * std::sin(rotation), by + height * std::cos(rotation));
        mOut << "  <text x=\"" << num(bx) << "\" y=\"" << num(-by) << "\" font-size=\"" << num(height) << "\"";
        if (rotation != 0.0)
            mOut << " transform=\"rotate(" << num(-rotation * 180.0 / kPi) << " " << num(bx) << " " << num(-by) << ")\"";
        // Text is coloured by its fill, since the surrounding group sets the fill to none and an
        // outline would blur small letters.
        mOut << " fill=\"" << aciColour(colour) << "\" data-handle=\"" << ent->handle().toString() << "\">"
             << xmlEscape(text) << "</text>\n";
    }

    void drawReference(AcDbBlockReference* ref, const Context& ctx, int colour) {
        // Stops blocks that contain themselves from recursing without end. References in model
        // space are at depth 0, so up to 16 levels are opened.
        if (ctx.depth >= kMaxBlockNesting) return;
        const AcGeMatrix3d m = ref->blockTransform();
        Affine local;
        local.a = m.entry[0][0], local.c = m.entry[0][1], local.e = m.entry[0][3];
        local.b = m.entry[1][0], local.d = m.entry[1][1], local.f = m.entry[1][3];
        Context inner;
        // The reference's own map runs first, then the one of the blocks around it. This combined
        // map serves the box and the wire paths, while the SVG group below carries the local map
        // alone, because nested groups multiply their transforms themselves.
        inner.toWorld = ctx.toWorld.then(local);
        inner.byBlockColour = colour;
        // A reference on layer 0 inside a block has itself taken over the outer reference's layer,
        // so it passes that one on instead of layer 0.
        inner.byBlockLayer = (ctx.depth > 0 && isLayerZero(ref->layerId())) ? ctx.byBlockLayer : ref->layerId();
        inner.depth = ctx.depth + 1;
        // The same map with y flipped on both sides, for SVG.
        mOut << "  <g transform=\"matrix(" << num(local.a) << " " << num(-local.b) << " " << num(-local.c) << " "
             << num(local.d) << " " << num(local.e) << " " << num(-local.f) << ")\" data-handle=\""
             << ref->handle().toString() << "\">\n";
        drawBlock(ref->blockTableRecord(), inner);
        mOut << "  </g>\n";
    }

    AcDbDatabase* mDb;
    std::ostringstream mOut;
    Box mBox;
    std::map<AcDbObjectId, LayerLook> mLayers;
    std::vector<Dot> mDots;
    std::vector<WirePath> mWirePaths;
};

}  // namespace

// Turns a colour index into "#RRGGBB". Slot 0 of the table merely keeps the positions equal to the
// indices; an index outside 1 to 255 gives the colour of 7.
std::string aciColour(int index) {
    static const char* const basic[] = {"#FFFFFF", "#FF0000", "#FFFF00", "#00FF00", "#00FFFF",
                                        "#0000FF", "#FF00FF", "#FFFFFF", "#808080", "#C0C0C0"};
    if (index >= 1 && index <= 9) return basic[index];
    double r, g, b;
    if (index >= 250 && index <= 255) {
        static const double grey[] = {0.2, 0.31, 0.41, 0.5, 0.75, 1.0};
        r = g = b = grey[index - 250];
    } else if (index >= 10 && index <= 249) {
        // Hues in steps of 15 degrees; within each, five shades, each full and half saturated.
        const double hue = (index / 10 - 1) * 15.0;
        static const double value[] = {1.0, 1.0, 0.8, 0.8, 0.6, 0.6, 0.5, 0.5, 0.3, 0.3};
        const double v = value[index % 10], s = index % 2 == 0 ? 1.0 : 0.5;
        const double cc = v * s, hh = hue / 60.0, x = cc * (1 - std::fabs(std::fmod(hh, 2.0) - 1));
        double r1 = 0, g1 = 0, b1 = 0;
        if (hh < 1) r1 = cc, g1 = x;
        else if (hh < 2) r1 = x, g1 = cc;
        else if (hh < 3) g1 = cc, b1 = x;
        else if (hh < 4) g1 = x, b1 = cc;
        else if (hh < 5) r1 = x, b1 = cc;
        else r1 = cc, b1 = x;
        const double m = v - cc;
        r = r1 + m, g = g1 + m, b = b1 + m;
    } else {
        return basic[7];
    }
    // Exactly room for '#', six digits and the terminating zero.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", static_cast<int>(std::lround(r * 255)),
                  static_cast<int>(std::lround(g * 255)), static_cast<int>(std::lround(b * 255)));
    return buf;
}

std::string drawSvg(AcDbDatabase* db) {
    HostAccess access;
    Drawer drawer(db);
    if (db != nullptr) drawer.drawBlock(db->modelSpaceId(), Context{});
    Box box = drawer.box();
    // An empty drawing, or a null database, gets a unit square, so that the view box has an area.
    if (box.empty()) {
        box.add(0, 0);
        box.add(1, 1);
    }
    double w = box.maxX - box.minX, h = box.maxY - box.minY;
    // Taken before the margin is added, as the marks and dots are shares of the drawing itself. A
    // drawing of a single point has no extent and counts as 1, which keeps the margin and the view
    // box above zero.
    const double size = std::max(w, h) > 0 ? std::max(w, h) : 1.0;
    const double margin = size * 0.05;
    // With y flipped the top edge of the view is minus the largest y. A box from (0, 0) to (100,
    // 50) has a margin of 5, so the view starts at (-5, -55) and measures 110 by 60.
    const double vx = box.minX - margin, vy = -(box.maxY + margin);
    w += 2 * margin, h += 2 * margin;
    const long pixelsWide = 1000;
    // Keeps the aspect ratio: for 110 by 60 it gives 545 pixels. A very flat drawing still gets
    // one row.
    const long pixelsHigh = std::max(1L, std::lround(pixelsWide * h / w));

    std::ostringstream out;
    const double stroke = w / 600.0;
    // Drawing defaults as attributes of one group rather than a style sheet, whose rules would
    // win over the fill of the filled marks.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << pixelsWide << "\" height=\"" << pixelsHigh
        << "\" viewBox=\"" << num(vx) << " " << num(vy) << " " << num(w) << " " << num(h) << "\">\n"
        << "  <rect x=\"" << num(vx) << "\" y=\"" << num(vy) << "\" width=\"" << num(w) << "\" height=\"" << num(h)
        << "\" fill=\"" << kBackground << "\"/>\n"
        << "  <g fill=\"none\" stroke-width=\"" << num(stroke)
        << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" font-family=\"sans-serif\">\n"
        << drawer.body() << drawer.wirePaths(size, stroke);
    const double dot = size * 0.004;
    for (const auto& d : drawer.dots())
        out << "  <circle cx=\"" << num(d.x) << "\" cy=\"" << num(-d.y) << "\" r=\"" << num(dot) << "\" fill=\""
            << d.colour << "\" stroke=\"none\"/>\n";
    out << "  </g>\n</svg>\n";
    return out.str();
}

bool writeSvg(AcDbDatabase* db, const std::string& path, std::string& error) {
    const std::string text = drawSvg(db);
    // The picture goes to a file beside the target and is renamed over it at the end, so readers
    // see the old picture or the whole new one. Being in the same directory keeps the rename
    // within one file system, and the process id keeps two processes apart.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = std::strerror(errno);
            return false;
        }
        file << text;
        // Flushing before the check brings out write errors, such as a full disk, that would
        // otherwise appear when the file is closed, after the check.
        file.flush();
        if (!file) {
            error = std::strerror(errno);
            file.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    // The inner block has ended, so the stream is closed before the rename. On failure the
    // temporary file is removed and the earlier target is left as it was; errno is read first
    // because remove() may change it.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace cadhost
