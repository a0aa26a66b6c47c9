// Entry relocation in counting mode on a regular polygon of n = 1,000 and 4,000 sides entered at
// vertex 0 (neighbouring sides turn by less than 0.1, so the entry lies inside a run and the
// candidates are points inside sides), with the threading point so near the last corner before
// the entry that only the side ending there is within reach: count 1 and count 1e9 + 1 then both
// walk the whole contour once and move the entry into that side. A count taken pass after pass
// would make the second 1e9 times the first; taken modulo the cycle it stays within 2 x.
#include <benchmark/benchmark.h>

#include <cmath>

#include "host/database.h"
#include "host/dbentity.h"
#include "host/runtime.h"
#include "host/session.h"
#include "wirecut/entryrelocation.h"

namespace {

constexpr double kRadius = 1000.0;

AcGePoint2d Corner(int i, int n)
{
    const double a = 2.0 * 3.141592653589793 * i / n;
    return AcGePoint2d(kRadius * std::cos(a), kRadius * std::sin(a));
}

AcDbObjectId AppendPath(int n)
{
    auto* pl = new AcDbPolyline;
    const AcGePoint2d near = Corner(n - 1, n);
    pl->addVertexAt(0, AcGePoint2d(near.x * 0.9, near.y * 0.9));
    for (int i = 0; i <= n; ++i) pl->addVertexAt(pl->numVerts(), Corner(i % n, n));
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

void Erase(AcDbObjectId id)
{
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForWrite) != Acad::eOk) return;
    entity->erase();
    entity->close();
}

void BM_RelocateEntry(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const double count = state.range(1) == 0 ? 1.0 : 1e9 + 1.0;
    cadhost::resetSession();
    CPStrParams params;
    params.SetDefaults();
    params.relocateCount = count;
    // The neighbours of that corner lie just beyond this.
    params.maxThreadingDistance = 0.1 * kRadius + 0.001;
    for (auto _ : state) {
        state.PauseTiming();
        const AcDbObjectId id = AppendPath(n);
        state.ResumeTiming();
        RelocatePathEntry(id, params);
        state.PauseTiming();
        Erase(id);
        state.ResumeTiming();
    }
    state.counters["corners"] = n;
}

BENCHMARK(BM_RelocateEntry)
    ->ArgsProduct({{1000, 4000}, {0, 1}})
    ->ArgNames({"n", "billion"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
