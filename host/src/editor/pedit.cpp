// PEDIT of lightweight polylines: turning a line or arc into one, and Join.
#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <string>
#include <vector>

#include "editor/command_items.h"
#include "editor/editor_internal.h"
#include "host/database.h"
#include "host/geometry.h"
#include "runtime/runtime_internal.h"

namespace cadhost::internal {
namespace {
constexpr const char* kTurnIntoPolyline =
    "Object selected is not a polyline. Do you want to turn it into one? <Y>";

// A vertex in world coordinates; the bulge as seen from +Z (positive counter-clockwise).
struct Vtx {
    AcGePoint3d p;
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
};
using Chain = std::vector<Vtx>;

double largest(const AcGePoint3d& a, const AcGePoint3d& b) {
    return std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x), std::fabs(b.y), std::fabs(b.z)});
}

// Ends meet within 1e-10, or 1e-12 of the largest coordinate far from the origin.
bool meet(const AcGePoint3d& a, const AcGePoint3d& b) {
    return a.distanceTo(b) <= std::max(1e-10, 1e-12 * largest(a, b));
}

bool sameHeight(double z, double h) {
    return std::fabs(z - h) <= std::max(1e-10, 1e-12 * std::max(std::fabs(z), std::fabs(h)));
}

// +1 or -1 for a normal along Z, 0 for any other: only those lie parallel to XY.
int zSign(const AcGeVector3d& n) {
    if (std::fabs(n.x) > 1e-12 || std::fabs(n.y) > 1e-12 || n.z == 0.0) return 0;
    return n.z > 0 ? 1 : -1;
}

bool lineChain(const AcDbLine* line, Chain& out) {
    const AcGePoint3d s = line->startPoint(), e = line->endPoint();
    if (!sameHeight(s.z, e.z)) return false;
    out = {Vtx{s}, Vtx{e}};
    return true;
}

bool arcChain(const AcDbArc* arc, Chain& out) {
    const int sign = zSign(arc->normal());
    double sweep = arc->endAngle() - arc->startAngle();
    if (sweep <= 0) sweep += 2 * std::numbers::pi;
    // A whole turn has no bulge: such an arc is left alone.
    if (sign == 0 || !(arc->radius() > 0.0) || !(sweep < 2 * std::numbers::pi)) return false;
    AcGePoint3d s, e;
    if (arc->getStartPoint(s) != Acad::eOk || arc->getEndPoint(e) != Acad::eOk) return false;
    out = {Vtx{s, sign * std::tan(sweep / 4.0)}, Vtx{e}};
    return std::isfinite(out[0].bulge);
}

// An open lightweight polyline of at least `least` vertices with its normal along Z.
bool polylineChain(const AcDbPolyline* pl, Chain& out, unsigned least) {
    const int sign = zSign(pl->normal());
    if (sign == 0 || pl->isClosed() || pl->numVerts() < least) return false;
    out.clear();
    for (unsigned i = 0; i < pl->numVerts(); ++i) {
        Vtx v;
        pl->getPointAt(i, v.p);
        pl->getBulgeAt(i, v.bulge);
        pl->getWidthsAt(i, v.startWidth, v.endWidth);
        v.bulge *= sign;
        out.push_back(v);
    }
    return true;
}

// What Join takes: lines, arcs and open lightweight polylines, each lying flat at the height.
bool pieceChain(const AcDbEntity* e, double height, Chain& out) {
    bool ok = false;
    if (auto* line = AcDbLine::cast(e)) ok = lineChain(line, out);
    else if (auto* arc = AcDbArc::cast(e)) ok = arcChain(arc, out);
    else if (auto* pl = AcDbPolyline::cast(e)) ok = polylineChain(pl, out, 2);
    if (!ok) return false;
    for (const Vtx& v : out)
        if (!sameHeight(v.p.z, height)) return false;
    return true;
}

Chain reversed(const Chain& c) {
    const std::size_t m = c.size();
    Chain r(m);
    for (std::size_t k = 0; k < m; ++k) {
        r[k].p = c[m - 1 - k].p;
        if (k + 1 < m) {
            const Vtx& seg = c[m - 2 - k];   // the segment now run backwards
            r[k].bulge = -seg.bulge;
            r[k].startWidth = seg.endWidth;
            r[k].endWidth = seg.startWidth;
        }
    }
    return r;
}

class Joiner {
public:
    explicit Joiner(const Chain& start) : mVerts(start.begin(), start.end()) {}

    // Appends at the end when the piece meets it, else prepends at the start; reversed as
    // needed. false when neither end meets.
    bool attach(const Chain& piece) {
        if (mClosed || mVerts.empty()) return false;
        const AcGePoint3d s = mVerts.front().p, e = mVerts.back().p;
        if (meet(piece.front().p, e)) append(piece);
        else if (meet(piece.back().p, e)) append(reversed(piece));
        else if (meet(piece.back().p, s)) prepend(piece);
        else if (meet(piece.front().p, s)) prepend(reversed(piece));
        else return false;
        // The free ends meet: closed, without repeating vertex 0.
        if (mVerts.size() >= 3 && meet(mVerts.front().p, mVerts.back().p)) {
            mVerts.pop_back();
            mClosed = true;
        }
        return true;
    }

    bool closed() const { return mClosed; }
    const std::deque<Vtx>& vertices() const { return mVerts; }

private:
    void append(const Chain& piece) {
        Vtx& end = mVerts.back();
        end.bulge = piece.front().bulge;
        end.startWidth = piece.front().startWidth;
        end.endWidth = piece.front().endWidth;
        mVerts.insert(mVerts.end(), piece.begin() + 1, piece.end());
    }
    void prepend(const Chain& piece) { mVerts.insert(mVerts.begin(), piece.begin(), piece.end() - 1); }

    std::deque<Vtx> mVerts;
    bool mClosed = false;
};

struct Target {
    AcDbObjectId id;
    Chain chain;   // empty for a polyline Join cannot extend (closed, tilted, no vertex)
    int sign = 1;
};

bool readTarget(AcDbObjectId id, Target& t) {
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
    t.id = id;
    t.sign = zSign(pl->normal());
    if (!polylineChain(pl, t.chain, 1)) t.chain.clear();
    pl->close();
    return true;
}

// The joined vertices back into the polyline, in its own coordinates.
void writeTarget(const Target& t, const Joiner& joined) {
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, t.id, AcDb::kForWrite) != Acad::eOk) return;
    pl->reset(false, 0);
    unsigned i = 0;
    for (const Vtx& v : joined.vertices())
        pl->addVertexAt(i++, AcGePoint2d(t.sign * v.p.x, v.p.y), t.sign * v.bulge, v.startWidth, v.endWidth);
    pl->setClosed(joined.closed());
    pl->close();
}

void eraseEntity(AcDbObjectId id) {
    AcDbEntity* e = nullptr;
    if (acdbOpenAcDbEntity(e, id, AcDb::kForWrite) != Acad::eOk) return;
    e->erase();
    e->close();
}

// Join: the selection's pieces in passes in set order until a pass joins nothing.
void join(AcDbObjectId target, const std::vector<AcDbObjectId>& selection) {
    Target t;
    if (!readTarget(target, t)) return;
    struct Piece {
        AcDbObjectId id;
        Chain chain;
        bool used = false;
    };
    std::vector<Piece> pieces;
    if (!t.chain.empty()) {
        for (AcDbObjectId id : selection) {
            if (id == target || id.isErased()) continue;
            AcDbEntity* e = nullptr;
            if (acdbOpenAcDbEntity(e, id, AcDb::kForRead) != Acad::eOk) continue;
            Piece p{id, {}};
            if (pieceChain(e, t.chain.front().p.z, p.chain)) pieces.push_back(std::move(p));
            e->close();
        }
    }
    Joiner joiner(t.chain);
    int added = 0;
    for (bool progress = true; progress && !joiner.closed();) {
        progress = false;
        for (Piece& p : pieces) {
            if (p.used || !joiner.attach(p.chain)) continue;
            p.used = progress = true;
            ++added;
            if (joiner.closed()) break;
        }
    }
    if (added > 0) {
        writeTarget(t, joiner);
        for (const Piece& p : pieces)
            if (p.used) eraseEntity(p.id);
    }
    if (echoing())
        print(std::string("\n").append(std::to_string(added)).append(added == 1 ? " segment" : " segments").append(" added to polyline\n"));
}

// A new lightweight polyline with the line's or arc's geometry and properties, in its place
// as the last entity; the source is erased. Null when it could not be made.
AcDbObjectId turnIntoPolyline(AcDbDatabase* db, AcDbObjectId source) {
    AcDbEntity* e = nullptr;
    if (acdbOpenAcDbEntity(e, source, AcDb::kForRead) != Acad::eOk) return {};
    Chain c;
    double thickness = 0.0;
    bool ok = false;
    if (auto* line = AcDbLine::cast(e)) {
        ok = lineChain(line, c);
        thickness = line->thickness();
    } else if (auto* arc = AcDbArc::cast(e)) {
        ok = arcChain(arc, c);
        thickness = arc->thickness();
    }
    auto* pl = ok ? new AcDbPolyline : nullptr;
    if (pl != nullptr) {
        pl->setPropertiesFrom(e);
        pl->setThickness(thickness);
        pl->setElevation(c.front().p.z);
        for (unsigned i = 0; i < c.size(); ++i)
            pl->addVertexAt(i, AcGePoint2d(c[i].p.x, c[i].p.y), c[i].bulge, 0.0, 0.0);
    }
    e->close();
    if (pl == nullptr) return {};
    const AcDbObjectId id = appendToModelSpace(db, pl);
    if (!id.isNull()) eraseEntity(source);
    return id;
}

enum class TargetKind { Polyline, Convertible, Other };

TargetKind classify(AcDbObjectId id) {
    HostAccess access;
    auto* e = AcDbEntity::cast(peekObject(id));
    Chain c;
    if (AcDbPolyline::cast(e) != nullptr) return TargetKind::Polyline;
    if (auto* line = AcDbLine::cast(e)) return lineChain(line, c) ? TargetKind::Convertible : TargetKind::Other;
    if (auto* arc = AcDbArc::cast(e)) return arcChain(arc, c) ? TargetKind::Convertible : TargetKind::Other;
    return TargetKind::Other;
}
}  // namespace

// PEDIT entity ["Y"|"N"] {"J" selection ""} "": every answer is read before anything changes.
int peditCommand(CommandInput& in) {
    AcDbDatabase* db = commandDatabase();
    if (db == nullptr) return refuseCommand("PEDIT", "no drawing");
    const AcDbObjectId target = readOneEntity(readItem(in), db, "PEDIT");
    if (target.isNull()) return RTERROR;
    if (onLockedLayer(target)) return refuseCommand("PEDIT", "the object is on a locked layer");
    const TargetKind kind = classify(target);
    if (kind == TargetKind::Other)
        return refuseCommand("PEDIT", "the object is not a lightweight polyline, nor a line or arc parallel to XY");
    if (kind == TargetKind::Convertible) {
        const CommandItem answer = readItem(in);
        if (echoing()) print("\n" + std::string(kTurnIntoPolyline) + " " + answer.text + "\n");
        const std::string word = optionWord(answer);
        if (answer.kind == CommandItem::Text && isOption(word, "NO", 1)) return RTNORM;
        if (answer.kind != CommandItem::Empty && !isOption(word, "YES", 1))
            return refuseCommand("PEDIT", "invalid answer \"" + answer.text + "\"");
    }
    std::vector<std::vector<AcDbObjectId>> joins;
    while (true) {
        const CommandItem option = readItem(in);
        if (option.kind == CommandItem::Empty) break;
        if (!isOption(optionWord(option), "JOIN", 1))
            return refuseCommand("PEDIT", "option \"" + option.text + "\" is not supported");
        joins.emplace_back();
        if (!readSelection(in, db, "PEDIT", joins.back())) return RTERROR;
    }
    // Refused before any change while someone holds an object open.
    std::vector<AcDbObjectId> touched = {target};
    if (kind == TargetKind::Convertible) touched.push_back(db->modelSpaceId());
    for (const auto& selection : joins) touched.insert(touched.end(), selection.begin(), selection.end());
    for (AcDbObjectId id : touched)
        if (isOpenNow(id)) return refuseCommand("PEDIT", "object " + id.handle().toString() + " is open");

    AcDbObjectId polyline = target;
    if (kind == TargetKind::Convertible) {
        polyline = turnIntoPolyline(db, target);
        if (polyline.isNull()) return refuseCommand("PEDIT", "the object could not be turned into a polyline");
    }
    for (const auto& selection : joins) join(polyline, selection);
    return RTNORM;
}
}  // namespace cadhost::internal
