// The layer queries and checks by name: tzk_freeze and tzk_chklayer of n names on a drawing of n
// layers (every other one frozen), 1,000 and 10,000. A look-up by name that walks the table
// makes the time per name grow with n; one through the name index keeps it flat.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "host/database.h"
#include "host/mfc.h"
#include "host/runtime.h"
#include "host/session.h"
#include "utilities/layertools.h"

namespace {

// A fresh session whose drawing holds the layers L0 .. Ln-1, the odd ones frozen; answers the
// comma list of their names.
CString MakeLayers(int count)
{
    cadhost::resetSession();
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbLayerTable* table = nullptr;
    if (db == nullptr || db->getLayerTable(table, AcDb::kForWrite) != Acad::eOk) std::abort();
    CString list;
    for (int i = 0; i < count; ++i) {
        const std::string name = "L" + std::to_string(i);
        auto* layer = new AcDbLayerTableRecord;
        layer->setName(name.c_str());
        if (table->add(layer) != Acad::eOk) std::abort();
        if (i % 2 == 1) layer->setIsFrozen(true);
        layer->close();
        if (i > 0) list += ",";
        list += name.c_str();
    }
    table->close();
    return list;
}

void BM_LayerFreezeQuery(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const CString list = MakeLayers(count);
    resbuf* args = acutBuildList(RTSTR, list.GetString(), 0);
    CString text;
    for (auto _ : state) {
        LispFreeze(args, text);
        benchmark::DoNotOptimize(text.GetLength());
    }
    acutRelRb(args);
    if (text.GetLength() == 0) state.SkipWithError("no frozen layer reported");
    state.counters["names"] = count;
}

void BM_LayerCheck(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const CString list = MakeLayers(count);
    resbuf* args = acutBuildList(RTSTR, list.GetString(), RTSTR, "L0", 0);
    for (auto _ : state) {
        // All frozen again, so each round thaws as many.
        state.PauseTiming();
        LispLayOff(args);
        state.ResumeTiming();
        LispChkLayer(args);
    }
    acutRelRb(args);
    state.counters["names"] = count;
}

BENCHMARK(BM_LayerFreezeQuery)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayerCheck)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
