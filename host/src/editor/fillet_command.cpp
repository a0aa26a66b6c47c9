// FILLET: rounds the corner between two lines or arcs with an arc of radius FILLETRAD, trimming
// or extending them while TRIMMODE is 1. Everything is computed in the XY plane at the objects'
// common height; the drawing changes only once every answer and the geometry have been checked.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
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
constexpr const char* kCommand = "FILLET";
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct V2 {
    double x = 0.0, y = 0.0;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, double k) { return {a.x * k, a.y * k}; }
double dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
double cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }
double len(V2 a) { return std::hypot(a.x, a.y); }
V2 unit(V2 a) { return a * (1.0 / len(a)); }
V2 perp(V2 a) { return {-a.y, a.x}; }
bool finite(V2 a) { return std::isfinite(a.x) && std::isfinite(a.y); }

double angleOf(V2 v) {
    double a = std::atan2(v.y, v.x);
    if (a < 0) a += kTwoPi;
    return a >= kTwoPi ? 0.0 : a;
}

// 0 <= a < 2 pi.
double wrap(double a) {
    a = std::fmod(a, kTwoPi);
    if (a < 0) a += kTwoPi;
    return a >= kTwoPi ? 0.0 : a;
}

// Lengths below this are none: the point tolerance, relative far from the origin.
double lengthTol(double scale) { return std::max(AcGeContext::gTol.equalPoint(), 1e-12 * scale); }

// One source: a line from s to e, or an arc about c of radius r starting at angle a0 (seen from
// +Z) and sweeping `sweep` in the sense `sense` (+1 counter-clockwise, -1 for a normal -Z).
struct Source {
    AcDbObjectId id, owner, layer;
    bool arc = false;
    double height = 0.0;
    V2 s, e;
    V2 c;
    double r = 0.0, a0 = 0.0, sweep = 0.0;
    int sense = 1;

    double offset(double angle) const { return wrap(sense * (angle - a0)); }
    double angleAt(double off) const { return a0 + sense * off; }
    double scale() const {
        return arc ? std::max({std::fabs(c.x), std::fabs(c.y), r})
                   : std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(e.x), std::fabs(e.y)});
    }
};

struct Pick {
    AcDbObjectId id;
    V2 at;
};

// What the command will do: the sources' new geometry and the arc to draw.
struct Plan {
    Source first, second;
    bool drawArc = false;
    V2 centre;
    double radius = 0.0, start = 0.0, end = 0.0;
};

enum class Read { Ok, End, Refused };

std::string trimmedText(const std::string& s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

CommandItem itemOf(const resbuf* rb) {
    CommandInput one({rb});
    return readItem(one);
}

int refuseLine(const char* line) {
    print(std::string("\n").append(line).append("\n"));
    return RTERROR;
}

// T then T or N (Trim / No trim); Enter keeps the mode.
Read trimOption(CommandInput& in) {
    const CommandItem item = readItem(in);
    if (item.kind == CommandItem::Empty) return Read::Ok;
    const std::string w = optionWord(item);
    if (isOption(w, "TRIM", 1)) setSysVarShort("TRIMMODE", 1);
    else if (isOption(w, "NOTRIM", 1)) setSysVarShort("TRIMMODE", 0);
    else {
        refuseCommand(kCommand, "invalid Trim mode option \"" + item.text + "\"");
        return Read::Refused;
    }
    return Read::Ok;
}

// R then a radius of at least 0; Enter keeps FILLETRAD.
Read radiusOption(CommandInput& in) {
    const CommandItem item = readItem(in);
    if (item.kind == CommandItem::Empty) return Read::Ok;
    const std::string text = trimmedText(item.text);
    char* end = nullptr;
    errno = 0;
    resbuf rb{};
    rb.restype = RTREAL;
    rb.resval.rreal = item.kind == CommandItem::Text ? std::strtod(text.c_str(), &end) : -1.0;
    if (item.kind != CommandItem::Text || text.empty() || *end != '\0' || errno == ERANGE ||
        acedSetVar("FILLETRAD", &rb) != RTNORM) {
        refuseCommand(kCommand, "invalid radius \"" + item.text + "\"");
        return Read::Refused;
    }
    return Read::Ok;
}

// One pick: a list (entity point), or a point (the entity there). Before the first pick the
// options T and R may come, each as often as given.
Read readPick(CommandInput& in, AcDbDatabase* db, bool first, Pick& out) {
    while (true) {
        const resbuf* rb = in.next();
        if (rb != nullptr && rb->restype == RTLB) {
            const resbuf* name = in.next();
            const resbuf* point = in.next();
            const resbuf* close = in.next();
            double p[3];
            if (name == nullptr || name->restype != RTENAME || point == nullptr ||
                !itemPoint(itemOf(point), p) || close == nullptr || close->restype != RTLE) {
                refuseCommand(kCommand, "a pick is a list of an entity name and a point");
                return Read::Refused;
            }
            out.id = readOneEntity(itemOf(name), db, kCommand);
            out.at = {p[0], p[1]};
            return out.id.isNull() ? Read::Refused : Read::Ok;
        }
        const CommandItem item = itemOf(rb);
        if (item.kind == CommandItem::Empty) return Read::End;
        double p[3];
        if (itemPoint(item, p)) {
            out.id = readOneEntity(item, db, kCommand);
            out.at = {p[0], p[1]};
            return out.id.isNull() ? Read::Refused : Read::Ok;
        }
        const std::string word = optionWord(item);
        if (first && isOption(word, "TRIM", 1)) {
            if (trimOption(in) != Read::Ok) return Read::Refused;
            continue;
        }
        if (first && isOption(word, "RADIUS", 1)) {
            if (radiusOption(in) != Read::Ok) return Read::Refused;
            continue;
        }
        if (item.kind == CommandItem::Entity) refuseCommand(kCommand, "a pick needs a point as well as the entity");
        else refuseCommand(kCommand, "invalid option \"" + item.text + "\"");
        return Read::Refused;
    }
}

bool sameHeight(double a, double b) {
    return std::fabs(a - b) <= lengthTol(std::max(std::fabs(a), std::fabs(b)));
}

// The source's geometry, or a refusal.
bool readSource(AcDbObjectId id, Source& out) {
    AcDbEntity* ent = nullptr;
    if (acdbOpenAcDbEntity(ent, id, AcDb::kForRead) != Acad::eOk) {
        refuseCommand(kCommand, "object " + id.handle().toString() + " cannot be read");
        return false;
    }
    out.id = id;
    out.owner = ent->ownerId();
    out.layer = ent->layerId();
    bool ok = true;
    std::string why;
    if (auto* line = AcDbLine::cast(ent)) {
        const AcGePoint3d s = line->startPoint(), e = line->endPoint();
        out.arc = false;
        out.s = {s.x, s.y};
        out.e = {e.x, e.y};
        out.height = s.z;
        if (!sameHeight(s.z, e.z)) ok = false, why = "a line must lie parallel to the XY plane";
        else if (!(len(out.e - out.s) > lengthTol(out.scale()))) ok = false, why = "a line of no length cannot be filleted";
    } else if (auto* arc = AcDbArc::cast(ent)) {
        const AcGeVector3d n = arc->normal();
        const AcGePoint3d c = arc->center();
        out.arc = true;
        out.c = {c.x, c.y};
        out.r = arc->radius();
        out.height = c.z;
        out.sense = n.z < 0 ? -1 : 1;
        // About -Z the arc's own X axis is -X: its angle a stands at pi - a seen from +Z.
        out.a0 = out.sense > 0 ? arc->startAngle() : kPi - arc->startAngle();
        out.sweep = arc->endAngle() - arc->startAngle();
        if (out.sweep <= 0) out.sweep += kTwoPi;
        if (std::fabs(n.x) > 1e-12 || std::fabs(n.y) > 1e-12 || n.z == 0.0)
            ok = false, why = "an arc must lie parallel to the XY plane";
        else if (!(out.r > lengthTol(out.scale()))) ok = false, why = "an arc of no radius cannot be filleted";
    } else {
        ok = false;
        why = std::string("only lines and arcs can be filleted, not ") + ent->isA()->name();
    }
    ent->close();
    if (!ok) refuseCommand(kCommand, why);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Two lines.

int planLines(Plan& plan, const Pick& p1, const Pick& p2, double radius, bool trim) {
    Source* lines[2] = {&plan.first, &plan.second};
    const V2 picks[2] = {p1.at, p2.at};
    const V2 u1 = unit(plan.first.e - plan.first.s), u2 = unit(plan.second.e - plan.second.s);
    const double sine = cross(u1, u2);
    if (std::fabs(sine) <= 1e-12) return refuseLine("Lines are parallel.");
    const V2 x = plan.first.s + u1 * (cross(plan.second.s - plan.first.s, u2) / sine);
    const double tol = lengthTol(std::max({plan.first.scale(), plan.second.scale(), len(x)}));

    // The ray from X that each line keeps: toward its pick's foot, or toward its farther end
    // when the pick lies on X.
    V2 keep[2];
    for (int i = 0; i < 2; ++i) {
        const Source& l = *lines[i];
        const V2 u = i == 0 ? u1 : u2;
        const double foot = dot(picks[i] - x, u);
        const double ps = dot(l.s - x, u), pe = dot(l.e - x, u);
        const double toward = std::fabs(foot) > tol ? foot : (std::fabs(ps) >= std::fabs(pe) ? ps : pe);
        keep[i] = toward >= 0 ? u : u * -1.0;
    }
    const double c = dot(keep[0], keep[1]), s = std::fabs(cross(keep[0], keep[1]));
    const double t = radius * (1.0 + c) / s;   // R / tan(theta / 2)
    if (trim || radius == 0.0) {
        for (int i = 0; i < 2; ++i) {
            Source& l = *lines[i];
            const double ps = dot(l.s - x, keep[i]), pe = dot(l.e - x, keep[i]);
            if (!(std::max(ps, pe) > t + tol)) return refuseLine("Radius is too large.");
            const V2 tangent = x + keep[i] * t;
            (ps >= pe ? l.e : l.s) = tangent;
        }
    }
    if (radius > 0.0) {
        const V2 t1 = x + keep[0] * t, t2 = x + keep[1] * t;
        const V2 inward = perp(keep[0]) * (cross(keep[0], keep[1]) > 0 ? 1.0 : -1.0);
        plan.drawArc = true;
        plan.centre = t1 + inward * radius;
        const double a1 = angleOf(t1 - plan.centre), a2 = angleOf(t2 - plan.centre);
        const bool forward = wrap(a2 - a1) <= kPi;
        plan.start = forward ? a1 : a2;
        plan.end = forward ? a2 : a1;
        plan.radius = radius;
    }
    return RTNORM;
}

// ---------------------------------------------------------------------------------------------
// A line and an arc, two arcs: the circle of radius R tangent to both whose tangent points lie
// nearest the picks.

struct Candidate {
    V2 centre, t1, t2;
};

// The point where a circle of radius R about p touches the source's carrier; `inside` when
// the source's circle holds p at distance k = |r - R| (else it is k = r + R away).
V2 touchPoint(const Source& src, V2 p, double radius, bool inside) {
    if (!src.arc) {
        const V2 u = unit(src.e - src.s);
        return src.s + u * dot(p - src.s, u);
    }
    const V2 dir = unit(p - src.c);
    // A fillet circle larger than the source's circle holds it: the touch lies beyond the centre.
    const bool beyond = inside && radius > src.r;
    return src.c + dir * (beyond ? -src.r : src.r);
}

// Centres at distance k from the source's carrier: two offset lines, or a circle of radius k.
struct Locus {
    bool circle = false;
    V2 a, u;        // line through a along unit u
    double k = 0;   // circle about the source's centre
    bool inside = false;
};

std::vector<Locus> lociOf(const Source& src, double radius, double tol) {
    std::vector<Locus> out;
    if (!src.arc) {
        const V2 u = unit(src.e - src.s);
        for (double side : {1.0, -1.0}) {
            out.push_back(Locus{false, src.s + perp(u) * (side * radius), u, 0.0, false});
            if (radius == 0.0) break;
        }
        return out;
    }
    out.push_back(Locus{true, {}, {}, src.r + radius, false});
    const double k = std::fabs(src.r - radius);
    if (radius > 0.0 && k > tol) out.push_back(Locus{true, {}, {}, k, true});
    return out;
}

// Points on a line locus at distance k from c.
void lineCircle(const Locus& line, V2 c, double k, double tol, std::vector<V2>& out) {
    const V2 w = line.a - c;
    const double b = dot(w, line.u);
    const double h = len(w - line.u * b);   // distance of c from the line
    if (h > k + tol) return;
    const V2 foot = line.a - line.u * b;
    if (std::fabs(h - k) <= tol) {
        out.push_back(foot);
        return;
    }
    const double along = std::sqrt(std::max(0.0, k * k - h * h));
    out.push_back(foot - line.u * along);
    out.push_back(foot + line.u * along);
}

void circleCircle(V2 c1, double k1, V2 c2, double k2, double tol, std::vector<V2>& out) {
    const double d = len(c2 - c1);
    if (!(d > tol) || d > k1 + k2 + tol || d < std::fabs(k1 - k2) - tol) return;
    const V2 e = (c2 - c1) * (1.0 / d);
    const double a = (k1 * k1 - k2 * k2 + d * d) / (2.0 * d);
    const double h2 = k1 * k1 - a * a;
    const V2 mid = c1 + e * a;
    if (h2 <= tol * std::max(k1, 1.0)) {
        out.push_back(mid);
        return;
    }
    const double h = std::sqrt(h2);
    out.push_back(mid - perp(e) * h);
    out.push_back(mid + perp(e) * h);
}

std::vector<Candidate> candidates(const Source& a, const Source& b, double radius, double tol) {
    std::vector<Candidate> out;
    for (const Locus& la : lociOf(a, radius, tol)) {
        for (const Locus& lb : lociOf(b, radius, tol)) {
            std::vector<V2> centres;
            if (!la.circle && !lb.circle) continue;   // two lines are the other route
            if (!la.circle) lineCircle(la, b.c, lb.k, tol, centres);
            else if (!lb.circle) lineCircle(lb, a.c, la.k, tol, centres);
            else circleCircle(a.c, la.k, b.c, lb.k, tol, centres);
            for (V2 p : centres) {
                if ((a.arc && !(len(p - a.c) > tol)) || (b.arc && !(len(p - b.c) > tol))) continue;
                Candidate c{p, touchPoint(a, p, radius, la.inside), touchPoint(b, p, radius, lb.inside)};
                if (radius > 0.0 && !(len(c.t2 - c.t1) > tol)) continue;   // no arc between them
                if (finite(c.centre) && finite(c.t1) && finite(c.t2)) out.push_back(c);
            }
        }
    }
    return out;
}

// The line keeps the part on its pick's side of the tangent point (the longer part when the
// pick's foot is on it); a tangent point off the line extends its nearer end.
bool trimLineAt(Source& l, V2 tangent, V2 pick, double tol) {
    const double length = len(l.e - l.s);
    const V2 u = (l.e - l.s) * (1.0 / length);
    const double tau = dot(tangent - l.s, u);
    if (tau <= 0.0 || tau >= length) {
        (tau <= 0.0 ? l.s : l.e) = tangent;
        return true;
    }
    const double foot = std::clamp(dot(pick - l.s, u), 0.0, length);
    const bool keepStart = foot < tau || (foot == tau && tau >= length - tau);
    if ((keepStart ? tau : length - tau) <= tol) return false;
    (keepStart ? l.e : l.s) = tangent;
    return true;
}

// The arc keeps the part of its sweep on its pick's side of the tangent point; a tangent point
// off the sweep extends the end nearer to it along the circle.
bool trimArcAt(Source& a, V2 tangent, V2 pick, double tol) {
    const double angTol = tol / a.r;
    double tau = a.offset(angleOf(tangent - a.c));
    if (tau > kTwoPi - angTol) tau = 0.0;   // on the start, seen from just before it
    if (tau > a.sweep + angTol) {
        if (tau - a.sweep <= kTwoPi - tau) {
            a.sweep = tau;
        } else {
            a.sweep += kTwoPi - tau;
            a.a0 = a.angleAt(tau);
        }
        return true;
    }
    double pickOff = a.offset(angleOf(pick - a.c));
    if (pickOff > a.sweep) pickOff = pickOff - a.sweep < kTwoPi - pickOff ? a.sweep : 0.0;
    const double at = std::min(tau, a.sweep);
    const bool keepStart = pickOff < at || (pickOff == at && at >= a.sweep - at);
    const double kept = keepStart ? at : a.sweep - at;
    if (kept <= angTol) return false;
    if (!keepStart) a.a0 = a.angleAt(at);
    a.sweep = kept;
    return true;
}

int planCurves(Plan& plan, const Pick& p1, const Pick& p2, double radius, bool trim) {
    const double tol = lengthTol(std::max({plan.first.scale(), plan.second.scale(), radius}));
    const std::vector<Candidate> all = candidates(plan.first, plan.second, radius, tol);
    if (all.empty())
        return refuseCommand(kCommand, radius > 0.0 ? "no arc of this radius touches both objects"
                                                    : "the objects do not meet");
    const Candidate* best = nullptr;
    double bestScore = 0.0;
    for (const Candidate& c : all) {
        const double score = len(c.t1 - p1.at) + len(c.t2 - p2.at);
        if (best == nullptr || score < bestScore) best = &c, bestScore = score;
    }
    if (trim || radius == 0.0) {
        Source* sources[2] = {&plan.first, &plan.second};
        const V2 tangents[2] = {best->t1, best->t2};
        const V2 picks[2] = {p1.at, p2.at};
        for (int i = 0; i < 2; ++i) {
            Source& s = *sources[i];
            const bool ok = s.arc ? trimArcAt(s, tangents[i], picks[i], tol) : trimLineAt(s, tangents[i], picks[i], tol);
            if (!ok) return refuseLine("Radius is too large.");
        }
    }
    if (radius > 0.0) {
        plan.drawArc = true;
        plan.centre = best->centre;
        plan.radius = radius;
        const double a1 = angleOf(best->t1 - best->centre), a2 = angleOf(best->t2 - best->centre);
        const bool forward = wrap(a2 - a1) <= kPi;
        plan.start = forward ? a1 : a2;
        plan.end = forward ? a2 : a1;
    }
    return RTNORM;
}

bool planFinite(const Plan& plan) {
    for (const Source* s : {&plan.first, &plan.second})
        if (!finite(s->s) || !finite(s->e) || !std::isfinite(s->a0) || !std::isfinite(s->sweep)) return false;
    return !plan.drawArc || (finite(plan.centre) && std::isfinite(plan.start) && std::isfinite(plan.end));
}

// ---------------------------------------------------------------------------------------------
// Writing the plan.

bool writeSource(const Source& src) {
    AcDbEntity* ent = nullptr;
    if (acdbOpenAcDbEntity(ent, src.id, AcDb::kForWrite) != Acad::eOk) return false;
    if (auto* line = AcDbLine::cast(ent)) {
        line->setStartPoint(AcGePoint3d(src.s.x, src.s.y, src.height));
        line->setEndPoint(AcGePoint3d(src.e.x, src.e.y, src.height));
    } else if (auto* arc = AcDbArc::cast(ent)) {
        const double start = wrap(src.sense > 0 ? src.a0 : kPi - src.a0);
        arc->setStartAngle(start);
        arc->setEndAngle(wrap(start + src.sweep));
    }
    ent->close();
    return true;
}

bool appendArc(const Plan& plan, AcDbDatabase* db) {
    auto* arc = new AcDbArc(AcGePoint3d(plan.centre.x, plan.centre.y, plan.first.height), AcGeVector3d(0, 0, 1),
                            plan.radius, plan.start, plan.end);
    arc->setDatabaseDefaults(db);
    if (plan.first.layer == plan.second.layer) arc->setLayer(plan.first.layer);
    AcDbBlockTableRecord* space = nullptr;
    AcDbObjectId id;
    if (acdbOpenObject(space, plan.first.owner, AcDb::kForWrite) != Acad::eOk) {
        delete arc;
        return false;
    }
    const Acad::ErrorStatus es = space->appendAcDbEntity(id, arc);
    space->close();
    if (es != Acad::eOk) {
        delete arc;
        return false;
    }
    arc->close();
    return true;
}
}  // namespace

// FILLET ["T" "T"|"N"] ["R" radius] pick1 pick2, each pick (entity point) or a point.
int filletCommand(CommandInput& in) {
    AcDbDatabase* db = commandDatabase();
    if (db == nullptr) return refuseCommand(kCommand, "no drawing");
    Pick p1, p2;
    Read r = readPick(in, db, true, p1);
    if (r != Read::Ok) return r == Read::End ? RTNORM : RTERROR;
    r = readPick(in, db, false, p2);
    if (r != Read::Ok) return r == Read::End ? RTNORM : RTERROR;
    if (p1.id == p2.id) return refuseCommand(kCommand, "an object cannot be filleted with itself");

    Plan plan;
    if (!readSource(p1.id, plan.first) || !readSource(p2.id, plan.second)) return RTERROR;
    if (plan.first.owner != plan.second.owner) return refuseCommand(kCommand, "the objects lie in different spaces");
    if (!sameHeight(plan.first.height, plan.second.height))
        return refuseCommand(kCommand, "the objects lie at different heights");
    for (const Source* s : {&plan.first, &plan.second}) {
        if (onLockedLayer(s->id)) return refuseCommand(kCommand, "object " + s->id.handle().toString() + " is on a locked layer");
        if (isOpenNow(s->id)) return refuseCommand(kCommand, "object " + s->id.handle().toString() + " is open");
    }

    const double radius = sysVarReal("FILLETRAD", 0.0);
    const bool trim = sysVarShort("TRIMMODE", 1) != 0;
    const int planned = plan.first.arc || plan.second.arc ? planCurves(plan, p1, p2, radius, trim)
                                                          : planLines(plan, p1, p2, radius, trim);
    if (planned != RTNORM) return planned;
    if (!planFinite(plan)) return refuseCommand(kCommand, "the fillet lies beyond the drawing's range");
    if (plan.drawArc && isOpenNow(plan.first.owner)) return refuseCommand(kCommand, "the space of the objects is open");

    if (trim || radius == 0.0)
        if (!writeSource(plan.first) || !writeSource(plan.second)) return refuseCommand(kCommand, "an object could not be changed");
    if (plan.drawArc && !appendArc(plan, db)) return refuseCommand(kCommand, "the arc could not be added");
    return RTNORM;
}
}  // namespace cadhost::internal
