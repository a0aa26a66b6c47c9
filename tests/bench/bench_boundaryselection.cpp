// tzk_sslbush with one boundary round n unit squares (1,000 and 2,000) and as many lines: each
// candidate is tested against the one boundary once, so twice the squares costs about twice the
// time.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_drawing.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "utilities/boundaryselection.h"

namespace {

void AddClosed(AcDbBlockTableRecord* space, double x0, double y0, double x1, double y1)
{
    auto* pl = new AcDbPolyline;
    pl->addVertexAt(0, AcGePoint2d(x0, y0));
    pl->addVertexAt(1, AcGePoint2d(x1, y0));
    pl->addVertexAt(2, AcGePoint2d(x1, y1));
    pl->addVertexAt(3, AcGePoint2d(x0, y1));
    pl->setClosed(true);
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, pl) != Acad::eOk) std::abort();
    pl->close();
}

// A fresh session: the squares in rows of 50, 2 apart, a short line beside each, and the
// boundary round them all; answers the boundary's id.
AcDbObjectId MakeDrawing(int count)
{
    AcDbBlockTableRecord* space = kvbench::FreshModelSpace();
    const int rows = (count + 49) / 50;
    for (int k = 0; k < count; ++k) {
        const double x = 2.0 * (k % 50) + 1.0, y = 2.0 * (k / 50) + 1.0;
        AddClosed(space, x, y, x + 1.0, y + 1.0);
        auto* line = new AcDbLine(AcGePoint3d(x, y + 1.5, 0), AcGePoint3d(x + 1.0, y + 1.5, 0));
        AcDbObjectId id;
        if (space->appendAcDbEntity(id, line) != Acad::eOk) std::abort();
        line->close();
    }
    auto* boundary = new AcDbPolyline;
    boundary->addVertexAt(0, AcGePoint2d(0, 0));
    boundary->addVertexAt(1, AcGePoint2d(101, 0));
    boundary->addVertexAt(2, AcGePoint2d(101, 2.0 * rows + 1.0));
    boundary->addVertexAt(3, AcGePoint2d(0, 2.0 * rows + 1.0));
    boundary->setClosed(true);
    AcDbObjectId boundaryId;
    if (space->appendAcDbEntity(boundaryId, boundary) != Acad::eOk) std::abort();
    boundary->close();
    space->close();
    return boundaryId;
}

void BM_BoundarySelection(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const AcDbObjectId boundaryId = MakeDrawing(count);
    ads_name name;
    if (acdbGetAdsName(name, boundaryId) != Acad::eOk) std::abort();
    resbuf* args = acutBuildList(RTENAME, name, 0);
    Adesk::Int32 selected = 0;
    for (auto _ : state) {
        ads_name ss = {0, 0};
        LispSslBush(args, ss);
        acedSSLength(ss, &selected);
        acedSSFree(ss);
    }
    acutRelRb(args);
    if (selected != 2 * count) state.SkipWithError("not every square and line was selected");
    state.counters["squares"] = count;
    state.counters["per_candidate"] = benchmark::Counter(
        2.0 * count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BoundarySelection)->ArgName("squares")->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
