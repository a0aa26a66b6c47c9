// Corner reliefs along one closed square wave whose n corners all take one, n = 400 and 4,000:
// arc notches blended at both ends, and V notches. Each request looks its corner up along the
// path and inserts into it, so the bound is O(n^2): time(10 n) at most 120 x time(n).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_outlines.h"
#include "host/database.h"
#include "host/runtime.h"
#include "host/session.h"
#include "wirecut/cornerreliefs.h"

namespace {

using kvbench::Pt;
using kvbench::SquareWave;

AcDbObjectId Append(const std::vector<Pt>& pts)
{
    auto* pl = new AcDbPolyline;
    for (const Pt& p : pts)
        pl->addVertexAt(pl->numVerts(), AcGePoint2d(p.x, p.y));
    pl->setClosed(true);
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    AcDbObjectId id;
    db->getBlockTable(table, AcDb::kForRead);
    table->getAt("*Model_Space", space, AcDb::kForWrite);
    table->close();
    space->appendAcDbEntity(id, pl);
    space->close();
    pl->close();
    return id;
}

// type is the caller's number; each relief adds `grows` vertices.
void Reliefs(benchmark::State& state, int type, double size3, int grows)
{
    const std::vector<Pt> pts = SquareWave(static_cast<int>(state.range(0)));
    const int corners = static_cast<int>(pts.size());
    for (auto _ : state) {
        state.PauseTiming();
        cadhost::resetSession();
        const AcDbObjectId id = Append(pts);
        CCornerRelief req;
        req.type = type;
        req.size1 = 0.3;
        req.size2 = 0.2;
        req.size3 = size3;
        state.ResumeTiming();
        for (const Pt& p : pts) {
            req.point = AcGePoint3d(p.x, p.y, 0.0);
            AddCornerRelief(id, req);
        }
        state.PauseTiming();
        // A figure for work that was not done would mean nothing.
        AcDbPolyline* pl = nullptr;
        int verts = -1;
        if (acdbOpenObject(pl, id, AcDb::kForRead) == Acad::eOk) {
            verts = static_cast<int>(pl->numVerts());
            pl->close();
        }
        state.ResumeTiming();
        if (verts != corners * (1 + grows)) {
            state.SkipWithError("the corners did not all take their relief");
            break;
        }
    }
    state.counters["corners"] = corners;
}

// P1 and two blend starts a corner.
void BM_CornerReliefArcNotch(benchmark::State& state) { Reliefs(state, 1, 0.05, 3); }
void BM_CornerReliefVNotch(benchmark::State& state) { Reliefs(state, 4, 0.0, 2); }

}  // namespace

BENCHMARK(BM_CornerReliefArcNotch)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CornerReliefVNotch)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
