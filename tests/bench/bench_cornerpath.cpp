// The phases of a corner-rounded path on a closed zigzag of n corners: a line-line corner at each
// root, line-arc corners at both ends of each arc tip. The probes of the corner rules walk the
// contour once per corner, so the work is quadratic in n: time(4n) should stay within 20 x
// time(n) (16 for pure n^2). The block marker test scans the drawing once per call: with k other
// entities its time should grow about linearly with k. Moving the entry with a huge count costs
// what one full pass over the candidates costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "common/dbutils.h"
#include "common/polyedit.h"
#include "host/database.h"
#include "host/runtime.h"
#include "host/session.h"
#include "wirecut/cornerparams.h"
#include "wirecut/cornerpathbuilder.h"
#include "wirecut/cornerreround.h"
#include "wirecut/entryrelocation.h"

namespace {

constexpr double kTipBulge = 0.3;  // not tangent to the flanks: two line-arc corners per tooth

// Teeth of pitch 4 on a strip; about n corners in all (three per tooth, two at the base).
std::unique_ptr<AcDbPolyline> Zigzag(int corners)
{
    const int teeth = corners / 3;
    auto pl = std::make_unique<AcDbPolyline>();
    const auto add = [&](double x, double y, double bulge) {
        pl->addVertexAt(pl->numVerts(), AcGePoint2d(x, y), bulge, 0.0, 0.0);
    };
    // Right to left along the top, so that the outline runs counter-clockwise.
    for (int k = teeth - 1; k >= 0; --k) {
        const double x = k * 4.0;
        add(x + 4.0, 0.0, 0.0);                // root: line-line
        add(x + 2.5, 3.0, kTipBulge);          // tip: line-arc, then arc-line
        add(x + 1.5, 3.0, 0.0);
    }
    add(0.0, 0.0, 0.0);
    add(0.0, -5.0, 0.0);
    add(teeth * 4.0 + 4.0, -5.0, 0.0);
    pl->setClosed(true);
    return pl;
}

CPStrParams Params()
{
    CPStrParams p;
    p.SetDefaults();
    p.convexLimit = 1.0;
    p.convexRadius = 0.3;
    p.concaveLimit = 1.0;
    p.concaveRadius = 0.2;
    p.eraseSource = "N";
    p.layer = "0";
    return p;
}

// Builder, append and re-rounding, as the driver chains them.
void BM_CornerPathBuildAndReRound(benchmark::State& state)
{
    const std::unique_ptr<AcDbPolyline> source = Zigzag(static_cast<int>(state.range(0)));
    const CPStrParams params = Params();
    std::size_t vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cadhost::resetSession();
        state.ResumeTiming();
        AcGePoint3dArray corners;
        AcDbPolyline* built = BuildCornerRoundedPath(source.get(), params, corners);
        if (built == nullptr) {
            state.SkipWithError("no path");
            break;
        }
        vertices = built->numVerts();
        const AcDbObjectId id = AppendToModelSpace(built);
        if (id.isNull()) {
            delete built;
            state.SkipWithError("no append");
            break;
        }
        RemoveDuplicateVertices(id);
        AcGePoint3dArray second;
        ReRoundCorners(id, params, second, true);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}

// The builder alone, to tell its growth from the re-rounding's.
void BM_CornerPathBuild(benchmark::State& state)
{
    const std::unique_ptr<AcDbPolyline> source = Zigzag(static_cast<int>(state.range(0)));
    const CPStrParams params = Params();
    for (auto _ : state) {
        AcGePoint3dArray corners;
        std::unique_ptr<AcDbPolyline> built(BuildCornerRoundedPath(source.get(), params, corners));
        if (!built) {
            state.SkipWithError("no path");
            break;
        }
    }
}

// The marker test at one point with k unrelated lines elsewhere in the drawing.
void BM_CornerPathBlockAtPoint(benchmark::State& state)
{
    cadhost::resetSession();
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    const int others = static_cast<int>(state.range(0));
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    db->getBlockTable(table, AcDb::kForRead);
    table->getAt("*Model_Space", space, AcDb::kForWrite);
    table->close();
    for (int k = 0; k < others; ++k) {
        const double x = 100.0 + (k % 100) * 3.0, y = 100.0 + (k / 100) * 3.0;
        auto* line = new AcDbLine(AcGePoint3d(x, y, 0.0), AcGePoint3d(x + 1.0, y + 1.0, 0.0));
        AcDbObjectId id;
        space->appendAcDbEntity(id, line);
        line->close();
    }
    space->close();
    std::size_t found = 0;
    for (auto _ : state) found += IsBlockAtPoint(kSharpCornerBlock, AcGePoint3d(0.0, 0.0, 0.0)) ? 1 : 0;
    benchmark::DoNotOptimize(found);
}

// A wire path round a 40-corner zigzag, relocated with the count given (1 or 1e9), counting mode.
void BM_CornerPathRelocate(benchmark::State& state)
{
    const double count = state.range(0) == 0 ? 1.0 : 1e9;
    CPStrParams params = Params();
    params.relocateCount = count;
    params.maxThreadingDistance = 1000.0;
    params.minEntrySide = 0.5;
    const std::unique_ptr<AcDbPolyline> loop = Zigzag(40);
    for (auto _ : state) {
        state.PauseTiming();
        cadhost::resetSession();
        auto* path = new AcDbPolyline;
        path->addVertexAt(0, AcGePoint2d(20.0, -20.0), 0.0, 0.0, 0.0);
        const unsigned n = loop->numVerts();
        for (unsigned i = 0; i <= n; ++i) {
            AcGePoint2d pt;
            double bulge = 0.0;
            loop->getPointAt(i % n, pt);
            loop->getBulgeAt(i % n, bulge);
            path->addVertexAt(path->numVerts(), pt, i == n ? 0.0 : bulge, 0.0, 0.0);
        }
        const AcDbObjectId id = AppendToModelSpace(path);
        if (id.isNull()) {
            delete path;
            state.SkipWithError("no append");
            break;
        }
        state.ResumeTiming();
        RelocatePathEntry(id, params);
    }
}

}  // namespace

BENCHMARK(BM_CornerPathBuildAndReRound)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CornerPathBuild)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CornerPathBlockAtPoint)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CornerPathRelocate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
