// tzk_pstr with V notches over n rectangles, in a drawing of just those. Every corner is picked
// once for the marker block, so a pick that walks the drawing makes the call quadratic; through
// the spatial index tenfold n costs about ten times (the target allows 15).
#include <benchmark/benchmark.h>

#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/dbentity.h"
#include "host/dbsymtb.h"
#include "wirecut/cornerparams.h"
#include "wirecut/cornerpath.h"

namespace {

// n closed 10 x 6 rectangles on a grid of pitch 20 x 12, every one put into the set.
void AddRectangles(int n, ads_name ss)
{
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    db->getBlockTable(table, AcDb::kForWrite);
    // The marker is defined but placed nowhere, so every corner is picked and none is marked.
    auto* marker = new AcDbBlockTableRecord;
    marker->setName(kSharpCornerBlock);
    AcDbObjectId markerId;
    table->add(markerId, marker);
    auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 0.5);
    AcDbObjectId circleId;
    marker->appendAcDbEntity(circleId, circle);
    circle->close();
    marker->close();
    table->getAt("*Model_Space", space, AcDb::kForWrite);
    table->close();
    acedSSAdd(nullptr, nullptr, ss);
    for (int k = 0; k < n; ++k) {
        const double x = (k % 100) * 20.0, y = (k / 100) * 12.0;
        auto* pl = new AcDbPolyline;
        pl->addVertexAt(0, AcGePoint2d(x, y), 0.0, 0.0, 0.0);
        pl->addVertexAt(1, AcGePoint2d(x + 10.0, y), 0.0, 0.0, 0.0);
        pl->addVertexAt(2, AcGePoint2d(x + 10.0, y + 6.0), 0.0, 0.0, 0.0);
        pl->addVertexAt(3, AcGePoint2d(x, y + 6.0), 0.0, 0.0, 0.0);
        pl->setClosed(true);
        AcDbObjectId id;
        space->appendAcDbEntity(id, pl);
        pl->close();
        ads_name name;
        acdbGetAdsName(name, id);
        acedSSAdd(name, ss, ss);
    }
    space->close();
}

// (tzk_pstr ss 0 0 0 0 30 0.5 "N" "WIRE" "A" "Y" 0 2 1 0.5): sharp corners, a V notch at each.
resbuf* Arguments(const ads_name ss)
{
    return acutBuildList(RTPICKS, ss, RTSHORT, 0, RTSHORT, 0, RTSHORT, 0, RTSHORT, 0, RTREAL, 30.0, RTREAL, 0.5,
                         RTSTR, "N", RTSTR, "WIRE", RTSTR, "A", RTSTR, "Y", RTSHORT, 0, RTSHORT, 2, RTREAL, 1.0,
                         RTREAL, 0.5, 0);
}

void BM_PStrVNotches(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    long made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cadhost::resetSession();
        ads_name contours = {0, 0};
        AddRectangles(n, contours);
        resbuf* args = Arguments(contours);
        state.ResumeTiming();
        ads_name result = {0, 0};
        LispPStr(args, result);
        state.PauseTiming();
        Adesk::Int32 count = 0;
        acedSSLength(result, &count);
        made = count;
        acedSSFree(result);
        acutRelRb(args);
        state.ResumeTiming();
    }
    if (made != n) state.SkipWithError("not every rectangle made a path");
}

}  // namespace

BENCHMARK(BM_PStrVNotches)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
