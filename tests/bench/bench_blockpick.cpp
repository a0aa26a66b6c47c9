// ":E" picks at contour corners that carry a marker block reference (as the corner-rounded path
// builder asks for each vertex), over drawings of 1,000 / 10,000 / 100,000 other entities laid
// out on a grid: closed polylines, circles and lines, with a marker at one corner of every tenth
// contour. Each pick asks the spatial index for the few entities near the point and measures the
// references among them by their block's placed entities. BM_PickMarkerAtCorner reports the
// time per pick and its ratio to the 1,000-entity drawing's (ratio_to_1000, which should stay
// near 1: the drawing's size must not show). The first pick (which makes the index) is not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"

namespace {

constexpr double kPitch = 20.0;

void Append(AcDbBlockTableRecord* owner, AcDbEntity* entity)
{
    AcDbObjectId id;
    if (owner->appendAcDbEntity(id, entity) != Acad::eOk) std::abort();
    entity->close();
}

// A new drawing of about `count` entities; answers the side of its square grid of cells.
int MakeDrawing(int count)
{
    cadhost::resetSession();
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* table = nullptr;
    db->getBlockTable(table, AcDb::kForWrite);
    auto* marker = new AcDbBlockTableRecord;
    marker->setName("-sangle");
    AcDbObjectId markerId;
    if (table->add(markerId, marker) != Acad::eOk) std::abort();
    Append(marker, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1.5, 1.5, 0)));
    Append(marker, new AcDbCircle(AcGePoint3d(0.75, 0.75, 0), AcGeVector3d::kZAxis, 0.3));
    marker->close();
    AcDbBlockTableRecord* model = nullptr;
    table->getAt("*Model_Space", model, AcDb::kForWrite);
    table->close();
    const int cells = count / 3;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
    for (int k = 0; k < cells; ++k) {
        const double x = (k % side) * kPitch, y = (k / side) * kPitch;
        auto* contour = new AcDbPolyline;
        contour->addVertexAt(0, AcGePoint2d(x - 6, y - 6));
        contour->addVertexAt(1, AcGePoint2d(x + 6, y - 6));
        contour->addVertexAt(2, AcGePoint2d(x + 6, y + 6), 0.2);
        contour->addVertexAt(3, AcGePoint2d(x - 6, y + 6));
        contour->setClosed(true);
        Append(model, contour);
        Append(model, new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, 2.0));
        Append(model, new AcDbLine(AcGePoint3d(x + 7, y - 9, 0), AcGePoint3d(x + 13, y - 9, 0)));
        if (k % 10 == 0) Append(model, new AcDbBlockReference(AcGePoint3d(x - 6, y - 6, 0), markerId));
    }
    model->close();
    return side;
}

// A pick at corner `corner` (0..3) of contour k; answers how many entities it selected.
long PickCorner(int side, int k, int corner)
{
    const double x = (k % side) * kPitch, y = (k / side) * kPitch;
    const double dx[] = {-6, 6, 6, -6}, dy[] = {-6, -6, 6, 6};
    const ads_point p = {x + dx[corner], y + dy[corner], 0.0};
    ads_name ss;
    if (acedSSGet(":E", p, nullptr, nullptr, ss) != RTNORM) return 0;
    long n = 0;
    acedSSLength(ss, &n);
    acedSSFree(ss);
    return n;
}

double gPerPickAt1000 = 0.0;

void BM_PickMarkerAtCorner(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int side = MakeDrawing(count);
    const int cells = count / 3;
    resbuf pickbox{};
    pickbox.restype = RTSHORT;
    pickbox.resval.rint = 3;
    acedSetVar("PICKBOX", &pickbox);
    resbuf viewsize{};
    viewsize.restype = RTREAL;
    viewsize.resval.rreal = 100.0;   // 0.3 units a pick
    acedSetVar("VIEWSIZE", &viewsize);
    if (PickCorner(side, 0, 0) != 2) std::abort();   // the contour and its marker
    int k = 0, corner = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const long found = PickCorner(side, k, corner);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (found < 1) std::abort();
        corner = (corner + 1) % 4;
        k = (k + 7919) % cells;
        if (corner == 0) k -= k % 10;   // every fourth pick at a marked corner
    }
    const double perPick = seconds / static_cast<double>(state.iterations());
    state.counters["per_pick_us"] = perPick * 1e6;
    if (count == 1000) gPerPickAt1000 = perPick;
    if (gPerPickAt1000 > 0.0) state.counters["ratio_to_1000"] = perPick / gPerPickAt1000;
    cadhost::resetSession();
}

}  // namespace

BENCHMARK(BM_PickMarkerAtCorner)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
