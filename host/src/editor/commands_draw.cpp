// LINE and ARC: new entities on the current layer, colour and linetype BYLAYER, appended to
// the end of model space (so each becomes the last entity).
#include <cmath>
#include <numbers>
#include <vector>

#include "editor/command_items.h"
#include "editor/editor_internal.h"
#include "host/database.h"
#include "host/geometry.h"
#include "runtime/runtime_internal.h"

namespace cadhost::internal {
namespace {
// The point of an item, or a refusal naming it.
bool pointItem(CommandInput& in, const char* command, AcGePoint3d& out) {
    const CommandItem item = readItem(in);
    double p[3];
    if (!itemPoint(item, p)) {
        refuseCommand(command, item.kind == CommandItem::Empty ? std::string("a point is needed")
                                                               : "invalid point \"" + item.text + "\"");
        return false;
    }
    out.set(p[0], p[1], p[2]);
    return true;
}

double angleFrom(const AcGePoint3d& centre, const AcGePoint3d& p) {
    double a = std::atan2(p.y - centre.y, p.x - centre.x);
    if (a < 0) a += 2 * std::numbers::pi;
    return a >= 2 * std::numbers::pi ? 0.0 : a;
}

bool modelSpaceFree(AcDbDatabase* db, const char* command) {
    if (db == nullptr) {
        refuseCommand(command, "no drawing");
        return false;
    }
    if (isOpenNow(db->modelSpaceId())) {
        refuseCommand(command, "model space is open");
        return false;
    }
    return true;
}
}  // namespace

// LINE p1 p2 ... "": a line from each point to the next.
int lineCommand(CommandInput& in) {
    std::vector<AcGePoint3d> points;
    while (true) {
        const CommandItem item = readItem(in);
        if (item.kind == CommandItem::Empty) break;
        double p[3];
        if (!itemPoint(item, p)) return refuseCommand("LINE", "invalid point \"" + item.text + "\"");
        points.emplace_back(p[0], p[1], p[2]);
    }
    if (points.size() < 2) return RTNORM;   // ended before a second point: nothing drawn
    AcDbDatabase* db = commandDatabase();
    if (!modelSpaceFree(db, "LINE")) return RTERROR;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) appendToModelSpace(db, new AcDbLine(points[i], points[i + 1]));
    return RTNORM;
}

// ARC "C" centre start end: counter-clockwise from the start to the direction of the end
// point, radius |start - centre| in the XY plane at the centre's height.
int arcCommand(CommandInput& in) {
    const CommandItem first = readItem(in);
    double p[3];
    if (itemPoint(first, p)) return refuseCommand("ARC", "only the Center form is supported");
    if (!isOption(optionWord(first), "CENTER", 1)) return refuseCommand("ARC", "invalid option \"" + first.text + "\"");
    AcGePoint3d centre, start, end;
    if (!pointItem(in, "ARC", centre) || !pointItem(in, "ARC", start) || !pointItem(in, "ARC", end))
        return RTERROR;
    const double tol = AcGeContext::gTol.equalPoint();
    const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
    if (!(radius > tol) || !std::isfinite(radius)) return refuseCommand("ARC", "the start point is the centre");
    if (!(std::hypot(end.x - centre.x, end.y - centre.y) > tol))
        return refuseCommand("ARC", "the end point is the centre");
    const double a0 = angleFrom(centre, start), a1 = angleFrom(centre, end);
    if (a0 == a1) return refuseCommand("ARC", "the end point lies on the start angle");
    AcDbDatabase* db = commandDatabase();
    if (!modelSpaceFree(db, "ARC")) return RTERROR;
    appendToModelSpace(db, new AcDbArc(centre, radius, a0, a1));
    return RTNORM;
}
}  // namespace cadhost::internal
