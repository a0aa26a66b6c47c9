// tzk_awpath over a whole drawing, as a multiple of that drawing's DXF load: the drawings of
// tests/bench/make_awpath_drawing.py with 1,000 and 4,000 contours, read from the folder
// KV_BENCH_AWPATH_DIR names (awpath-N.dxf; `./run bench` makes them). Work that grows with the
// drawing per contour shows as a ratio that grows with the count.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/database.h"
#include "host/dxf.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/win.h"
#include "resources/resource.h"
#include "shell/moduleentry.h"

namespace {

std::string DrawingPath(benchmark::State& state)
{
    const char* dir = std::getenv("KV_BENCH_AWPATH_DIR");
    if (dir == nullptr) {
        state.SkipWithError("KV_BENCH_AWPATH_DIR names no folder (./run bench makes the drawings)");
        return "";
    }
    return std::string(dir) + "/awpath-" + std::to_string(state.range(0)) + ".dxf";
}

void BM_AwPathLoad(benchmark::State& state)
{
    const std::string path = DrawingPath(state);
    if (path.empty()) return;
    std::unique_ptr<AcDbDatabase> db;
    for (auto _ : state) {
        state.PauseTiming();  // the end of the previous database is not the load's
        db = std::make_unique<AcDbDatabase>(false);
        state.ResumeTiming();
        cadhost::DxfError err;
        if (!cadhost::loadDxf(path, *db, err)) {
            state.SkipWithError(err.text().c_str());
            break;
        }
    }
}

// The example call of the issue: polylines then circles, markers erased, all paths as one set.
void BM_AwPath(benchmark::State& state)
{
    const std::string path = DrawingPath(state);
    if (path.empty()) return;
    // The statically linked module carries its string table only when something refers to it.
    if (kModuleStringCount < 1) std::abort();
    std::size_t paths = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cadhost::resetSession();
        auto* db = new AcDbDatabase(false);
        cadhost::DxfError err;
        if (!cadhost::loadDxf(path, *db, err)) {
            delete db;
            state.SkipWithError(err.text().c_str());
            break;
        }
        cadhost::openDocument(db, path);
        HINSTANCE instance = cadhostModuleHandleFromAddress(reinterpret_cast<const void*>(&acrxEntryPoint));
        cadhost::Application* app = cadhost::attachApplication(acrxEntryPoint, DllMain, instance);
        if (app == nullptr) std::abort();
        cadhost::sendAppMessage(app, AcRx::kInitAppMsg);
        cadhost::sendAppMessage(app, AcRx::kLoadDwgMsg);
        ads_name ss;
        if (acedSSGet("X", nullptr, nullptr, nullptr, ss) != RTNORM) std::abort();
        resbuf* args = acutBuildList(RTPICKS, ss, RTSTR, "M", RTSTR, "PC", RTREAL, 45.0, RTREAL, 16.0, RTREAL, 2.0,
                                     RTSHORT, 0, RTREAL, 2.0, RTREAL, 2.0, RTSTR, "Y", RTSHORT, 0, RTSHORT, 0, RTSTR,
                                     "I", RTSTR, "Y", RTSTR, "WIRE", RTSTR, "N", RTREAL, 3.0, RTREAL, 1.2, RTREAL, 0.4,
                                     RTREAL, 2.0, RTREAL, 0.5, RTREAL, 10.0, RTREAL, 1.2, 0);
        cadhost::LispResult result;
        state.ResumeTiming();
        cadhost::invokeLispFunction("tzk_awpath", args, result);
        state.PauseTiming();
        Adesk::Int32 made = 0;
        if (result.kind == cadhost::LispResult::Value && result.value != nullptr && result.value->restype == RTPICKS)
            acedSSLength(result.value->resval.rlname, &made);
        paths = static_cast<std::size_t>(made);
        cadhost::releaseResult(result);
        acutRelRb(args);
        cadhost::sendAppMessage(app, AcRx::kUnloadDwgMsg);
        cadhost::unloadApplication(app);
        cadhost::takePrinted();
        state.ResumeTiming();
    }
    state.counters["paths"] = static_cast<double>(paths);
}

}  // namespace

// Loads are short, so a busy machine shows in them more: more repetitions, the fastest counts.
BENCHMARK(BM_AwPathLoad)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9);
BENCHMARK(BM_AwPath)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
