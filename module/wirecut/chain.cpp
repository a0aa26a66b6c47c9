/*
 * Joins lines, arcs and open polylines that meet end to end into one polyline, closes it and has a
 * wire path built on it. A line or arc seeds the chain, and neighbours are added one per call,
 * first from the seed's end until nothing more fits, then from its start. The list of used ids
 * runs through all steps: it keeps an entity from being joined twice, lets the loops end and names
 * the pieces to erase. Bulge and widths sit on the vertex where a segment starts, so a piece
 * walked backwards has its bulge negated and its widths swapped.
 */
#include "wirecut/chain.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/dbutils.h"
#include "host/database.h"
#include "host/editor.h"
#include "shell/modulestate.h"
#include "wirecut/wirepathbuilder.h"

CSelSetGuard::~CSelSetGuard()
{
    // A null pointer or a zero name means there is no set to free, so a failed pick needs no
    // special case.
    if (set != nullptr && set[0] != 0) acedSSFree(set);
}

namespace {

// The chain is planar: points meet by their x and y.
AcGePoint2d Flat(const AcGePoint3d& p) { return AcGePoint2d(p.x, p.y); }
// The comparison uses the library's global tolerance, so ends that differ only by rounding still
// meet.
bool SamePoint(const AcGePoint3d& a, const AcGePoint3d& b) { return Flat(a) == Flat(b); }

bool IsUsed(const std::vector<AcDbObjectId>& used, AcDbObjectId id)
{
    return std::find(used.begin(), used.end(), id) != used.end();
}

AcGePoint3d ChainPoint(const AcDbPolyline* chain, unsigned int index)
{
    AcGePoint2d pt;
    chain->getPointAt(index, pt);
    return AcGePoint3d(pt.x, pt.y, 0.0);
}

bool IsOnChain(const AcDbPolyline* chain, const AcGePoint3d& p)
{
    const AcGePoint3d flat(p.x, p.y, 0.0);
    AcGePoint3d closest;
    // With false the curve is not extended, so a point beyond an open end does not count as on the
    // chain.
    return chain->getClosestPointTo(flat, closest, false) == Acad::eOk && closest == flat;
}

// The point half way along the curve; its start when the host cannot say.
AcGePoint3d MidPoint(const AcDbCurve* curve, const AcGePoint3d& start)
{
    double endParam = 0.0;
    double length = 0.0;
    AcGePoint3d mid;
    // The distance at the end parameter is the whole length, so half of it works for lines, arcs
    // and polylines alike.
    if (curve->getEndParam(endParam) != Acad::eOk || curve->getDistAtParam(endParam, length) != Acad::eOk ||
        curve->getPointAtDist(length / 2.0, mid) != Acad::eOk) {
        return start;
    }
    return mid;
}

void AddChainVertex(AcDbPolyline* chain, bool atStart, const AcGePoint3d& p, double bulge,
                    double startWidth = -1.0, double endWidth = -1.0)
{
    // Index 0 shifts the old vertices up together with their bulges and widths; index numVerts()
    // appends.
    const unsigned int index = atStart ? 0u : chain->numVerts();
    chain->addVertexAt(index, Flat(p), bulge, startWidth, endWidth);
}

// One segment of a polyline being joined.
struct Piece {
    AcGePoint3d pt;  // its start vertex
    // Tangent of a quarter of the sweep, positive for counterclockwise: 0 is straight, 1 a half
    // circle.
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
    bool usable = false;  // a line or an arc segment
};

// The vertices of an open polyline with the data of the segment each one starts; the last
// vertex starts none.
std::vector<Piece> ReadPieces(const AcDbPolyline* pl)
{
    std::vector<Piece> pieces(pl->numVerts());
    for (unsigned int i = 0; i < pl->numVerts(); ++i) {
        Piece& piece = pieces[i];
        piece.pt = ChainPoint(pl, i);
        pl->getBulgeAt(i, piece.bulge);
        // Almost flat arcs become straight. At this limit a chord of 100 bows out by 0.0001 * 100
        // / 2 = 0.005.
        if (std::fabs(piece.bulge) < 0.0001) piece.bulge = 0.0;
        pl->getWidthsAt(i, piece.startWidth, piece.endWidth);
        const AcDbPolyline::SegType type = pl->segType(i);
        // The last vertex has no segment after it: with 4 vertices only pieces 0 to 2 can be
        // usable.
        piece.usable = i + 1 < pl->numVerts() && (type == AcDbPolyline::kLine || type == AcDbPolyline::kArc);
    }
    return pieces;
}

// Joins the pieces of W (vertices W(0) .. W(k)) at the chain's start or end, where the chain
// meets W at W(0) (fromFirst) or W(k). Segments that are neither lines nor arcs and their start
// vertices are passed over.
void JoinPolyline(AcDbPolyline* chain, bool atStart, bool fromFirst, const std::vector<Piece>& w)
{
    const int k = static_cast<int>(w.size()) - 1;
    if (!atStart) {
        const unsigned int last = chain->numVerts() - 1;
        if (fromFirst) {
            int i0 = 0;
            while (i0 < k && !w[static_cast<std::size_t>(i0)].usable) ++i0;
            const Piece& first = w[static_cast<std::size_t>(i0)];
            // The chain's last vertex already stands at the meeting point but starts no segment
            // yet, so it takes the data of the first usable piece instead of being added again.
            chain->setWidthsAt(last, first.startWidth, first.endWidth);
            chain->setBulgeAt(last, first.bulge);
            for (int j = i0 + 1; j <= k - 1; ++j) {
                const Piece& p = w[static_cast<std::size_t>(j)];
                if (p.usable) AddChainVertex(chain, false, p.pt, p.bulge, p.startWidth, p.endWidth);
            }
            AddChainVertex(chain, false, w[static_cast<std::size_t>(k)].pt, 0.0);
        } else {
            int l0 = k - 1;
            while (l0 > 0 && !w[static_cast<std::size_t>(l0)].usable) --l0;
            const Piece& lastPiece = w[static_cast<std::size_t>(l0)];
            chain->setWidthsAt(last, lastPiece.endWidth, lastPiece.startWidth);
            chain->setBulgeAt(last, -lastPiece.bulge);
            // Going backwards, the segment leaving vertex l is the one stored at l - 1. With k = 3
            // and all usable, the old last vertex gets piece 2 reversed, then come vertex 2 with
            // piece 1, vertex 1 with piece 0, and vertex 0 as the new end.
            for (int l = l0; l >= 1; --l) {
                const Piece& seg = w[static_cast<std::size_t>(l - 1)];
                if (seg.usable) {
                    AddChainVertex(chain, false, w[static_cast<std::size_t>(l)].pt, -seg.bulge, seg.endWidth,
                                   seg.startWidth);
                }
            }
            AddChainVertex(chain, false, w[0].pt, 0.0);
        }
        return;
    }
    // At the start the pieces go in front of the chain's old vertex 0, which equals the meeting
    // vertex of W.
    unsigned int at = 0;
    if (fromFirst) {
        // Counting `at` up keeps the new vertices in travel order before the old start. With k = 2
        // the chain begins W(2) with piece 1 reversed, W(1) with piece 0 reversed, then the old
        // vertex 0.
        for (int l = k; l >= 1; --l) {
            const Piece& seg = w[static_cast<std::size_t>(l - 1)];
            if (!seg.usable) continue;
            chain->addVertexAt(at++, Flat(w[static_cast<std::size_t>(l)].pt), -seg.bulge, seg.endWidth,
                               seg.startWidth);
        }
    } else {
        for (int j = 0; j <= k - 1; ++j) {
            const Piece& p = w[static_cast<std::size_t>(j)];
            if (!p.usable) continue;
            chain->addVertexAt(at++, Flat(p.pt), p.bulge, p.startWidth, p.endWidth);
        }
    }
}

// Must hold before JoinPolyline, whose searches for a first usable piece would otherwise stop at
// their bound on a vertex that starts no line or arc.
bool HasUsablePiece(const std::vector<Piece>& w)
{
    return std::any_of(w.begin(), w.end(), [](const Piece& p) { return p.usable; });
}

}  // namespace

double GetArcBulge(const AcDbArc* arc)
{
    AcGePoint3d start, end;
    arc->getStartPoint(start);
    arc->getEndPoint(end);
    const AcGePoint3d centre = arc->center();
    const AcGeVector3d normal = arc->normal();
    const double theta = (start - centre).angleTo(end - centre, normal);
    // A normal 90 degrees or more away from +Z makes the arc run clockwise in plan. A half circle
    // gives tan(pi / 4) = 1 with the normal up and -1 with it down.
    const double sign = 2.0 * normal.angleTo(AcGeVector3d(0.0, 0.0, 1.0)) >= AcGe::kPi ? -1.0 : 1.0;
    return sign * std::tan(theta / 4.0);
}

// Adds at most one neighbour at `point`, which must be an end of the chain. Vertex 0 is tested
// first, so if both ends coincide the chain grows at its start. `newEnd` and `used` change only
// when the result is true.
bool ExtendPolylineAtPoint(const AcGePoint3d& point, AcDbPolyline* chain, AcGePoint3d& newEnd,
                           std::vector<AcDbObjectId>& used)
{
    ads_name ss = {0, 0};
    const int count = PickAtPointZeroPickbox(point, ss, false);
    CSelSetGuard guard(count > 0 ? ss : nullptr);
    // The piece that already ends here is itself a hit, so a neighbour needs at least two.
    if (count < 2 || chain == nullptr || chain->numVerts() == 0) return false;
    const bool atStart = SamePoint(point, ChainPoint(chain, 0));

    std::vector<AcDbObjectId> candidates;
    for (Adesk::Int32 i = 0; i < count; ++i) {
        ads_name ent;
        AcDbObjectId id;
        if (acedSSName(ss, i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) continue;
        if (id.isNull() || IsUsed(used, id)) continue;

        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) return false;
        const AcDbCurve* curve = AcDbCurve::cast(entity);
        if (curve == nullptr) {
            entity->close();
            continue;
        }
        AcGePoint3d s, e;
        curve->getStartPoint(s);
        curve->getEndPoint(e);
        // The ends alone cannot tell an arc from a line between the same two points; the middle
        // can.
        const AcGePoint3d m = MidPoint(curve, s);
        // Lies along the chain already: joining it would double back.
        if (IsOnChain(chain, s) && IsOnChain(chain, e) && IsOnChain(chain, m)) {
            entity->close();
            continue;
        }
        const bool touchesAtStart = SamePoint(point, s);
        const bool touches = touchesAtStart || SamePoint(point, e);
        if (AcDbLine::cast(entity) != nullptr) {
            entity->close();
            if (!touches) continue;
            const AcGePoint3d far = touchesAtStart ? e : s;
            AddChainVertex(chain, atStart, far, 0.0);
            used.push_back(id);
            newEnd = AcGePoint3d(far.x, far.y, 0.0);
            return true;
        }
        if (const AcDbArc* arc = AcDbArc::cast(entity)) {
            const double b = GetArcBulge(arc);
            entity->close();
            if (!touches) continue;
            const AcGePoint3d far = touchesAtStart ? e : s;
            if (atStart) {
                // The new segment runs from the far end towards the old vertex 0, so an arc that
                // starts at the meeting point is travelled backwards.
                AddChainVertex(chain, true, far, touchesAtStart ? -b : b);
            } else {
                // The arc leaves from the present last vertex, so its bulge goes there, before the
                // new vertex takes over the last index.
                chain->setBulgeAt(chain->numVerts() - 1, touchesAtStart ? b : -b);
                AddChainVertex(chain, false, far, 0.0);
            }
            used.push_back(id);
            newEnd = AcGePoint3d(far.x, far.y, 0.0);
            return true;
        }
        // Polylines wait until every line and arc at the point has been tried, so single pieces
        // are joined first.
        if (AcDbPolyline::cast(entity) != nullptr) candidates.push_back(id);
        entity->close();
    }

    for (AcDbObjectId id : candidates) {
        AcDbPolyline* pl = nullptr;
        if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) continue;
        // A closed polyline is a contour of its own, not a piece of this one.
        const bool open = !pl->isClosed() && pl->numVerts() >= 2;
        const std::vector<Piece> w = open ? ReadPieces(pl) : std::vector<Piece>();
        pl->close();
        if (!open || !HasUsablePiece(w)) continue;
        const bool fromFirst = SamePoint(point, w.front().pt);
        if (!fromFirst && !SamePoint(point, w.back().pt)) continue;
        JoinPolyline(chain, atStart, fromFirst, w);
        used.push_back(id);
        const AcGePoint3d& far = fromFirst ? w.back().pt : w.front().pt;
        newEnd = AcGePoint3d(far.x, far.y, 0.0);
        return true;
    }
    return false;
}

// On success the caller owns `chain`, which is not yet in the database; on failure it is null and
// `used` is as it was.
bool LinkEntitiesToPolyline(AcDbObjectId startId, AcDbPolyline*& chain, std::vector<AcDbObjectId>& used)
{
    chain = nullptr;
    if (IsUsed(used, startId)) return false;

    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, startId, AcDb::kForRead) != Acad::eOk) return false;
    auto built = std::make_unique<AcDbPolyline>();
    AcGePoint3d start, end;
    if (const AcDbLine* line = AcDbLine::cast(entity)) {
        start = line->startPoint();
        end = line->endPoint();
        built->addVertexAt(0, Flat(start), 0.0);
    } else if (const AcDbArc* arc = AcDbArc::cast(entity)) {
        arc->getStartPoint(start);
        arc->getEndPoint(end);
        built->addVertexAt(0, Flat(start), GetArcBulge(arc));
    } else {
        entity->close();
        return false;
    }
    entity->close();
    built->addVertexAt(1, Flat(end), 0.0);

    // Joins are recorded in a copy, so giving up later does not mark pieces as used.
    std::vector<AcDbObjectId> working = used;
    working.push_back(startId);
    // Every join adds a piece to the working list, so both loops end.
    AcGePoint3d p = ChainPoint(built.get(), built->numVerts() - 1);
    AcGePoint3d next;
    while (ExtendPolylineAtPoint(p, built.get(), next, working)) p = next;
    // The second walk goes back to the seed's own start, since the picked piece may lie in the
    // middle of the chain.
    p = AcGePoint3d(start.x, start.y, 0.0);
    while (ExtendPolylineAtPoint(p, built.get(), next, working)) p = next;

    // The seed has two vertices and each join adds at least one, so fewer than three means nothing
    // was joined.
    if (built->numVerts() < 3) return false;
    used = working;
    chain = built.release();
    return true;
}

void BuildWirePathFromChain(AcDbObjectId pickedId, const CWirePathParams& params, AcDbObjectId& pathId)
{
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, pickedId, AcDb::kForRead) != Acad::eOk) return;
    // Only a line or arc can seed a chain; polylines join it later as neighbours.
    const bool startsChain = AcDbLine::cast(entity) != nullptr || AcDbArc::cast(entity) != nullptr;
    entity->close();
    if (!startsChain) return;

    AcDbPolyline* chain = nullptr;
    std::vector<AcDbObjectId> used;
    if (!LinkEntitiesToPolyline(pickedId, chain, used)) return;
    std::unique_ptr<AcDbPolyline> owner(chain);
    // A chain that came back to its start repeats vertex 0 at its end; closed, that would be a
    // zero-length segment, which the path would carry as a doubled vertex.
    const unsigned int last = chain->numVerts() - 1;
    // Four lines forming a square give 5 vertices; dropping the last leaves 4, and closing runs
    // from vertex 3 to 0 with the bulge that vertex 3 already holds.
    if (chain->numVerts() >= 3 && ChainPoint(chain, last) == ChainPoint(chain, 0)) chain->removeVertexAt(last);
    chain->setClosed(true);
    const AcDbObjectId chainId = AppendToModelSpace(chain);
    // If the append fails, `owner` still frees the chain.
    if (chainId.isNull()) return;
    owner.release();  // the database's now

    // The builder erases the temporary contour once the path exists.
    CWirePathParams record = params;
    record.eraseFlag = "Y";
    AcDbObjectId newPath = gNullObjectId;
    BuildLeadInWirePath(chainId, record, newPath);

    CString erase = params.eraseFlag;
    erase.MakeUpper();
    // The caller's flag decides about the drawn pieces, while the flag set in `record` concerns
    // only the temporary contour.
    const bool erasePieces = erase == "YES" || erase == "Y";
    // The user's pieces go only with a path in their place; without one only the temporary
    // contour goes.
    std::vector<AcDbObjectId> doomed;
    if (newPath.isNull()) {
        doomed.push_back(chainId);
    } else if (erasePieces) {
        // The list includes the picked entity, which was entered as the seed.
        doomed = used;
    }
    for (AcDbObjectId id : doomed) {
        AcDbEntity* piece = nullptr;
        if (acdbOpenAcDbEntity(piece, id, AcDb::kForWrite) != Acad::eOk) continue;
        piece->erase();
        piece->close();
    }
    // Without a path `pathId` keeps its old value, so the caller must set it beforehand to notice
    // a failure.
    if (!newPath.isNull()) pathId = newPath;
}
