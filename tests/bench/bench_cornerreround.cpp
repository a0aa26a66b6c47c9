// Re-rounding a corner-rounded path: a closed square wave whose n corners are all fillets of
// radius 0.4, given radius 0.2 (the vertex count stays) and made sharp (a vertex goes per
// corner), for n = 250, 1,000 and 4,000. Each fillet's side test walks the contour, so the bound
// is O(n^2): time(4n) at most 20 x time(n) is what the figures must show.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_outlines.h"
#include "host/database.h"
#include "host/runtime.h"
#include "host/session.h"
#include "wirecut/cornerreround.h"

namespace {

using kvbench::Pt;
using kvbench::SquareWave;

// Every corner rounded with radius 0.4: all corners are right angles, so the tangent points lie
// 0.4 from the corner on each side.
AcDbPolyline* RoundedWave(int corners)
{
    const std::vector<Pt> pts = SquareWave(corners);
    const std::size_t n = pts.size();
    const double t8 = std::tan(3.141592653589793 / 8);
    auto* pl = new AcDbPolyline;
    for (std::size_t i = 0; i < n; ++i) {
        const Pt& a = pts[(i + n - 1) % n];
        const Pt& c = pts[i];
        const Pt& b = pts[(i + 1) % n];
        const double l1 = std::hypot(c.x - a.x, c.y - a.y);
        const double l2 = std::hypot(b.x - c.x, b.y - c.y);
        const Pt d1{(c.x - a.x) / l1, (c.y - a.y) / l1};
        const Pt d2{(b.x - c.x) / l2, (b.y - c.y) / l2};
        const double turn = d1.x * d2.y - d1.y * d2.x;
        pl->addVertexAt(pl->numVerts(), AcGePoint2d(c.x - 0.4 * d1.x, c.y - 0.4 * d1.y), turn > 0 ? t8 : -t8);
        pl->addVertexAt(pl->numVerts(), AcGePoint2d(c.x + 0.4 * d2.x, c.y + 0.4 * d2.y), 0.0);
    }
    pl->setClosed(true);
    return pl;
}

AcDbObjectId Append(AcDbEntity* entity)
{
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    AcDbObjectId id;
    db->getBlockTable(table, AcDb::kForRead);
    table->getAt("*Model_Space", space, AcDb::kForWrite);
    table->close();
    space->appendAcDbEntity(id, entity);
    space->close();
    entity->close();
    return id;
}

void ReRound(benchmark::State& state, double radius)
{
    const int corners = static_cast<int>(state.range(0));
    CPStrParams params;
    params.convexLimit = 1.0;
    params.concaveLimit = 1.0;
    params.convexRadius = radius;
    params.concaveRadius = radius;
    const int outline = static_cast<int>(SquareWave(corners).size());
    for (auto _ : state) {
        state.PauseTiming();
        cadhost::resetSession();
        const AcDbObjectId id = Append(RoundedWave(corners));
        AcGePoint3dArray sharp;
        state.ResumeTiming();
        benchmark::DoNotOptimize(ReRoundCorners(id, params, sharp, true));
        state.PauseTiming();
        // A figure for work that was not done would mean nothing.
        AcDbPolyline* pl = nullptr;
        int verts = -1;
        if (acdbOpenObject(pl, id, AcDb::kForRead) == Acad::eOk) {
            verts = static_cast<int>(pl->numVerts());
            pl->close();
        }
        const bool done = radius == 0.0 ? verts == outline && sharp.length() == outline / 2 + 2
                                        : verts == 2 * outline && sharp.length() == 0;
        state.ResumeTiming();
        if (!done) {
            state.SkipWithError("the path was not re-rounded as expected");
            break;
        }
    }
    state.counters["corners"] = outline;
}

void BM_ReRoundCornersNewRadius(benchmark::State& state) { ReRound(state, 0.2); }
void BM_ReRoundCornersSharp(benchmark::State& state) { ReRound(state, 0.0); }

}  // namespace

BENCHMARK(BM_ReRoundCornersNewRadius)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReRoundCornersSharp)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
