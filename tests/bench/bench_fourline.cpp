// tzk_4line in single mode with k points on a counter-clockwise regular polygon of n sides, the
// points at the middles of sides spread evenly round it. The orientation is judged once a call,
// whatever k: the whole call grows with n as that test does and barely with k. Past it, the
// records (one segment look-up each, O(n)) are sorted in k log k and the pieces together walk
// the contour about once: O(k log k + k n).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "host/database.h"
#include "host/dbentity.h"
#include "host/runtime.h"
#include "host/session.h"
#include "wirecut/multipointcut.h"

namespace {

constexpr double kRadius = 1000.0;

AcGePoint2d Corner(int i, int n)
{
    const double a = 2.0 * 3.141592653589793 * i / n;
    return AcGePoint2d(kRadius * std::cos(a), kRadius * std::sin(a));
}

AcDbBlockTableRecord* OpenModelSpace(AcDb::OpenMode mode)
{
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) std::abort();
    table->getAt("*Model_Space", space, mode);
    table->close();
    if (space == nullptr) std::abort();
    return space;
}

AcDbObjectId AppendPolygon(int n)
{
    auto* pl = new AcDbPolyline;
    for (int i = 0; i < n; ++i) pl->addVertexAt(static_cast<unsigned>(i), Corner(i, n));
    pl->setClosed(true);
    AcDbBlockTableRecord* space = OpenModelSpace(AcDb::kForWrite);
    AcDbObjectId id;
    space->appendAcDbEntity(id, pl);
    space->close();
    pl->close();
    return id;
}

// Erases every entity of model space but the contour.
void EraseAllBut(AcDbObjectId keep)
{
    AcDbBlockTableRecord* space = OpenModelSpace(AcDb::kForRead);
    AcDbBlockTableRecordIterator* iter = nullptr;
    space->newIterator(iter);
    std::vector<AcDbObjectId> ids;
    for (iter->start(); !iter->done(); iter->step()) {
        AcDbObjectId id;
        iter->getEntityId(id);
        if (id != keep) ids.push_back(id);
    }
    delete iter;
    space->close();
    for (AcDbObjectId id : ids) {
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, id, AcDb::kForWrite) != Acad::eOk) continue;
        e->erase();
        e->close();
    }
}

// (contour 2 1 1.5 1 "I" "0" "N" 0.5 0 "S" points...), the points at the middles of every
// (n / k)-th side.
resbuf* Arguments(AcDbObjectId contour, int n, int k)
{
    ads_name name;
    acdbGetAdsName(name, contour);
    resbuf* head = acutBuildList(RTENAME, name, RTREAL, 2.0, RTREAL, 1.0, RTREAL, 1.5, RTSHORT, 1, RTSTR, "I",
                                 RTSTR, "0", RTSTR, "N", RTREAL, 0.5, RTREAL, 0.0, RTSTR, "S", 0);
    resbuf* tail = head;
    while (tail->rbnext != nullptr) tail = tail->rbnext;
    for (int j = 0; j < k; ++j) {
        const int side = static_cast<int>(static_cast<long long>(j) * n / k);
        const AcGePoint2d a = Corner(side, n);
        const AcGePoint2d b = Corner((side + 1) % n, n);
        const ads_point pt = {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0};
        tail->rbnext = acutBuildList(RTPOINT, pt, 0);
        tail = tail->rbnext;
    }
    return head;
}

void BM_FourLineSingle(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int k = static_cast<int>(state.range(1));
    cadhost::resetSession();
    const AcDbObjectId contour = AppendPolygon(n);
    resbuf* args = Arguments(contour, n, k);
    for (auto _ : state) {
        LispFourLine(args);
        state.PauseTiming();
        EraseAllBut(contour);
        state.ResumeTiming();
    }
    acutRelRb(args);
    cadhost::takePrinted();
    state.counters["vertices"] = n;
    state.counters["points"] = k;
}

BENCHMARK(BM_FourLineSingle)
    ->ArgsProduct({{1000, 4000}, {1, 100, 1000}})
    ->ArgNames({"n", "k"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same cut past the orientation test: the records and the paths alone, the orientation given.
void BM_FourLineRecordsAndPaths(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int k = static_cast<int>(state.range(1));
    cadhost::resetSession();
    const AcDbObjectId contour = AppendPolygon(n);
    std::vector<AcGePoint3d> points;
    for (int j = 0; j < k; ++j) {
        const int side = static_cast<int>(static_cast<long long>(j) * n / k);
        const AcGePoint2d a = Corner(side, n);
        const AcGePoint2d b = Corner((side + 1) % n, n);
        points.emplace_back((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0);
    }
    for (auto _ : state) {
        AcDbPolyline* pl = nullptr;
        if (acdbOpenObject(pl, contour, AcDb::kForRead) != Acad::eOk) std::abort();
        std::vector<CCutPoint> records(points.size());
        for (std::size_t j = 0; j < points.size(); ++j)
            BuildLeadAtPoint(pl, 1, points[j], 2.0, 1.0, 1.5, 1, "I", 0.5, records[j]);
        BuildCutPaths(pl, 1, 1, "I", "0", records);
        pl->close();
        state.PauseTiming();
        EraseAllBut(contour);
        state.ResumeTiming();
    }
    state.counters["vertices"] = n;
    state.counters["points"] = k;
}

BENCHMARK(BM_FourLineRecordsAndPaths)
    ->ArgsProduct({{1000, 4000, 16000}, {1, 100, 1000}})
    ->ArgNames({"n", "k"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
