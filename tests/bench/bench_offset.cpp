// AcDbCurve::getOffsetCurves on a gear-like closed polyline of n segments, lines and arcs in
// turn: a rising flank, a rounded tip, a falling flank and a rounded root per tooth. The teeth
// keep their size as n grows (the gear grows instead). Inwards the distance removes every tip and
// the whole of every other tooth, whose neighbours' offsets then cross; outwards it removes the
// roots, closes the narrow gaps over and leaves a notch in the wide ones. Time per segment should
// stay about flat from n to 10 n.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "host/dbentity.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPitch = 4.0;   // tooth to tooth along the pitch circle
constexpr double kDepth = 3.0;   // root to tip
constexpr double kBulge = 0.4;   // tips outwards, roots inwards: about a quarter turn each
constexpr double kDistance = 1.5;

std::unique_ptr<AcDbPolyline> Gear(int segments)
{
    const int teeth = segments / 4;
    const double pitchRadius = teeth * kPitch / (2.0 * kPi);
    const double root = pitchRadius - kDepth / 2.0, tip = pitchRadius + kDepth / 2.0;
    const double step = 2.0 * kPi / teeth;
    auto pl = std::make_unique<AcDbPolyline>();
    const auto add = [&](double radius, double angle, double bulge) {
        const AcGePoint2d at(radius * std::cos(angle), radius * std::sin(angle));
        pl->addVertexAt(pl->numVerts(), at, bulge, 0.0, 0.0);
    };
    for (int k = 0; k < teeth; ++k) {
        const double a = k * step;
        // Wide and narrow teeth in turn: the distance leaves the wide ones and removes the narrow.
        const double width = k % 2 == 0 ? 0.65 : 0.35;
        add(root, a, 0.0);                             // rising flank
        add(tip, a + 0.15 * step, kBulge);             // tip
        add(tip, a + width * step, 0.0);               // falling flank
        add(root, a + (width + 0.15) * step, -kBulge);  // root
    }
    pl->setClosed(true);
    return pl;
}

// Arguments: the number of segments, and 0 for inwards (the gear is counter-clockwise, so a
// positive distance) or 1 for outwards.
void BM_PolylineOffset(benchmark::State& state)
{
    const int segments = static_cast<int>(state.range(0));
    const double d = state.range(1) == 0 ? kDistance : -kDistance;
    const std::unique_ptr<AcDbPolyline> gear = Gear(segments);
    std::size_t loops = 0, vertices = 0;
    for (auto _ : state) {
        AcDbVoidPtrArray curves;
        if (gear->getOffsetCurves(d, curves) != Acad::eOk || curves.length() == 0) {
            state.SkipWithError("the gear has no offset");
            break;
        }
        state.PauseTiming();
        loops = static_cast<std::size_t>(curves.length());
        vertices = 0;
        for (void* p : curves) {
            auto* pl = static_cast<AcDbPolyline*>(p);
            vertices += pl->numVerts();
            delete pl;
        }
        state.ResumeTiming();
    }
    state.counters["loops"] = static_cast<double>(loops);
    state.counters["vertices"] = static_cast<double>(vertices);
}

}  // namespace

BENCHMARK(BM_PolylineOffset)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3);
