// tzk_spline's sampling of one spline: a wave of eight spans, scaled so that its length, and with
// a step of one unit its number of samples, doubles from row to row. The time per sample should
// stay flat. BM_SplineSampleDistances is the step loop alone; BM_SplineSampling samples the spline,
// thins the polyline at 0.01 and appends it (the polyline is erased again outside the timing).
// BM_SplineSamplingStraight does the same for a straight spline, whose samples the thinning takes
// as one long run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "conversion/splineconversion_internal.h"
#include "host/database.h"
#include "host/dxf.h"
#include "host/session.h"

namespace {

// A cubic wave of eight spans from (0, 0) along +X, scaled to the given length (within a few per
// cent: the samples are counted from the length the host measures).
AcDbSpline* Wave(double scale)
{
    AcGePoint3dArray ctrl;
    for (int i = 0; i <= 10; ++i) ctrl.append(AcGePoint3d(i * scale, (i % 2 == 0 ? 1.0 : -1.0) * scale, 0.0));
    AcGeDoubleArray knots;
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 8.0, 8.0, 8.0}) knots.append(k);
    return new AcDbSpline(3, false, false, false, ctrl, knots, AcGeDoubleArray());
}

AcDbSpline* Straight(double length)
{
    AcGePoint3dArray ctrl;
    for (int i = 0; i <= 3; ++i) ctrl.append(AcGePoint3d(i * length / 3.0, 0.0, 0.0));
    AcGeDoubleArray knots;
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) knots.append(k);
    return new AcDbSpline(3, false, false, false, ctrl, knots, AcGeDoubleArray());
}

AcDbObjectId Append(AcDbDatabase* db, AcDbEntity* entity)
{
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    AcDbObjectId id;
    if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) std::abort();
    table->getAt("*Model_Space", space, AcDb::kForWrite);
    table->close();
    space->appendAcDbEntity(id, entity);
    space->close();
    entity->close();
    return id;
}

double LengthOf(AcDbObjectId id)
{
    AcDbSpline* s = nullptr;
    acdbOpenObject(s, id, AcDb::kForRead);
    double end = 0.0, length = 0.0;
    s->getEndParam(end);
    s->getDistAtParam(end, length);
    s->close();
    return length;
}

void BM_SplineSampleDistances(benchmark::State& state)
{
    const double length = static_cast<double>(state.range(0));
    std::size_t samples = 0;
    for (auto _ : state) {
        const std::vector<double> h = SplineSampleDistances(length);
        samples = h.size();
        benchmark::DoNotOptimize(h.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples));
    state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_SplineSampleDistances)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000);

void SampleOneSpline(benchmark::State& state, AcDbSpline* (*make)(double))
{
    cadhost::resetSession();
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    const AcDbObjectId spline = Append(db, make(static_cast<double>(state.range(0))));
    const std::size_t samples = SplineSampleDistances(LengthOf(spline)).size();
    for (auto _ : state) {
        ConvertSplinesBySampling({spline}, "N", "0", 0.01, "P");
        state.PauseTiming();
        ads_name last;
        acdbEntLast(last);
        acdbEntDel(last);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples));
    state.counters["samples"] = static_cast<double>(samples);
    cadhost::resetSession();
}

// The wave of scale 1 is about 12.68 units long.
AcDbSpline* WaveOfLength(double length) { return Wave(length / 12.68); }

void BM_SplineSampling(benchmark::State& state) { SampleOneSpline(state, WaveOfLength); }
BENCHMARK(BM_SplineSampling)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_SplineSamplingStraight(benchmark::State& state) { SampleOneSpline(state, Straight); }
BENCHMARK(BM_SplineSamplingStraight)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
