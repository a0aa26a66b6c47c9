// tzk_linkpolyline, called as AutoLISP calls it, on N lines in a row (they merge into one) and on
// N lines at right angles (a staircase: nothing merges, one polyline of N segments is joined);
// each run on a new drawing.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/win.h"
#include "resources/resource.h"
#include "shell/moduleentry.h"

namespace {

void AddLine(AcDbBlockTableRecord* model, double x1, double y1, double x2, double y2)
{
    auto* line = new AcDbLine(AcGePoint3d(x1, y1, 0.0), AcGePoint3d(x2, y2, 0.0));
    AcDbObjectId id;
    model->appendAcDbEntity(id, line);
    line->close();
}

// A new drawing with the module loaded, holding n lines, and a set of them all.
cadhost::Application* MakeDrawing(int n, bool staircase, ads_name ss)
{
    cadhost::resetSession();
    // The statically linked module carries its string table only when something refers to it.
    if (kModuleStringCount < 1) std::abort();
    HINSTANCE instance = cadhostModuleHandleFromAddress(reinterpret_cast<const void*>(&acrxEntryPoint));
    cadhost::Application* app = cadhost::attachApplication(acrxEntryPoint, DllMain, instance);
    if (app == nullptr) std::abort();
    cadhost::sendAppMessage(app, AcRx::kInitAppMsg);
    cadhost::sendAppMessage(app, AcRx::kLoadDwgMsg);

    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* model = nullptr;
    db->getBlockTable(table, AcDb::kForRead);
    table->getAt("*Model_Space", model, AcDb::kForWrite);
    table->close();
    for (int i = 0; i < n; ++i) {
        const double k = i / 2;
        if (!staircase) AddLine(model, i, 0.0, i + 1, 0.0);
        else if (i % 2 == 0) AddLine(model, k, k, k + 1, k);
        else AddLine(model, k + 1, k, k + 1, k + 1);
    }
    model->close();
    if (acedSSGet("X", nullptr, nullptr, nullptr, ss) != RTNORM) std::abort();
    return app;
}

void Run(benchmark::State& state, bool staircase)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ads_name ss;
        cadhost::Application* app = MakeDrawing(n, staircase, ss);
        resbuf* args = acutBuildList(RTPICKS, ss, RTREAL, 0.05, 0);
        cadhost::LispResult result;
        state.ResumeTiming();
        cadhost::invokeLispFunction("tzk_linkpolyline", args, result);
        state.PauseTiming();
        cadhost::releaseResult(result);
        acutRelRb(args);
        cadhost::sendAppMessage(app, AcRx::kUnloadDwgMsg);
        cadhost::unloadApplication(app);
        cadhost::takePrinted();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

void BM_LinkCollinearLines(benchmark::State& state) { Run(state, false); }
void BM_LinkLinesAtRightAngles(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_LinkCollinearLines)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_LinkLinesAtRightAngles)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();
