// The host's spline queries. BM_SplinePointsAtDistances asks one spline of eight spans for its
// points at 1,000 / 10,000 / 100,000 distances spread over its length (the time per point should
// stay flat). BM_SplineFitSet gives a spline 100 / 1,000 / 10,000 fit points (setFitData, which
// interpolates them); BM_SplineFitLoad reads a drawing holding one such spline given by its fit
// points only. The time per fit point should stay flat too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "dxf/records.h"
#include "host/database.h"
#include "host/dxf.h"

namespace {

// A cubic wave of eight spans along +X.
AcDbSpline* Wave()
{
    AcGePoint3dArray ctrl;
    for (int i = 0; i <= 10; ++i) ctrl.append(AcGePoint3d(i, i % 2 == 0 ? 1.0 : -1.0, 0.0));
    AcGeDoubleArray knots;
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 8.0, 8.0, 8.0}) knots.append(k);
    return new AcDbSpline(3, false, false, false, ctrl, knots, AcGeDoubleArray());
}

void BM_SplinePointsAtDistances(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    AcDbSpline* spline = Wave();
    double end = 0.0, length = 0.0;
    spline->getEndParam(end);
    spline->getDistAtParam(end, length);
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < count; ++i) {
            AcGePoint3d p;
            if (spline->getPointAtDist(length * i / (count - 1), p) != Acad::eOk) std::abort();
            sum += p.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    delete spline;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_SplinePointsAtDistances)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Points along a slow spiral with a wobble, none repeated.
cadhost::dxf::Vec3 FitPoint(int i)
{
    const double t = 0.01 * i;
    return {t * std::cos(t) + 0.1 * std::sin(7.0 * t), t * std::sin(t), 0.05 * std::sin(3.0 * t)};
}

void BM_SplineFitSet(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    AcGePoint3dArray fit;
    for (int i = 0; i < count; ++i) {
        const cadhost::dxf::Vec3 p = FitPoint(i);
        fit.append(AcGePoint3d(p.x, p.y, p.z));
    }
    AcDbSpline spline;
    for (auto _ : state) {
        if (spline.setFitData(fit, 3, 0.0, AcGeVector3d(), AcGeVector3d()) != Acad::eOk) std::abort();
        benchmark::DoNotOptimize(spline.numControlPoints());
    }
    if (spline.numControlPoints() != count) std::abort();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_SplineFitSet)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SplineFitLoad(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    cadhost::dxf::Drawing d;
    cadhost::dxf::Entity e;
    cadhost::dxf::Spline s;
    s.flags = 8;
    for (int i = 0; i < count; ++i) s.fitPoints.push_back(FitPoint(i));
    e.geometry = std::move(s);
    d.modelSpace.push_back(std::move(e));
    const std::string text = cadhost::dxf::writeDrawing(d, cadhost::dxf::WriteOptions{});
    for (auto _ : state) {
        AcDbDatabase db(false);
        cadhost::DxfError err;
        if (!cadhost::loadDxfFromMemory(text, "fit.dxf", db, err)) std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_SplineFitLoad)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
