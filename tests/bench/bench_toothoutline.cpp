// tzk_spop on one line 20 n long at pitch 10, which gives n teeth (10,000 and 20,000). The
// source stays ("N") and the new outline is erased outside the timing, so every round starts
// from the same drawing. Linear in the teeth: 2n against n about 2.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_drawing.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "utilities/toothoutline.h"

namespace {

// A fresh drawing of one line from (0, 0) to (length, 0), and a set of it.
void MakeLine(double length, ads_name ss)
{
    AcDbBlockTableRecord* space = kvbench::FreshModelSpace();
    acedSSAdd(nullptr, nullptr, ss);
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(length, 0, 0));
    AcDbObjectId id;
    if (space->appendAcDbEntity(id, line) != Acad::eOk) std::abort();
    line->close();
    ads_name name;
    acdbGetAdsName(name, id);
    acedSSAdd(name, ss, ss);
    space->close();
}

// The last entity of model space, which must not be the source.
AcDbObjectId LastEntity()
{
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    if (db == nullptr || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) std::abort();
    if (table->getAt("*Model_Space", space, AcDb::kForRead) != Acad::eOk) std::abort();
    table->close();
    const AcDbObjectId id = space->entityIds().empty() ? AcDbObjectId() : space->entityIds().back();
    space->close();
    return id;
}

void EraseEntity(AcDbObjectId id)
{
    AcDbEntity* ent = nullptr;
    if (acdbOpenObject(ent, id, AcDb::kForWrite) != Acad::eOk || ent == nullptr) std::abort();
    ent->erase();
    ent->close();
}

void BM_SPopLine(benchmark::State& state)
{
    const int teeth = static_cast<int>(state.range(0));
    ads_name ss;
    MakeLine(20.0 * teeth, ss);
    const AcDbObjectId source = LastEntity();
    resbuf* args = acutBuildList(RTPICKS, ss, RTREAL, 10.0, RTREAL, 2.0, RTSTR, "0", RTSTR, "N", RTSTR, "1",
                                 RTSTR, "S", 0);
    for (auto _ : state) {
        LispSPop(args);
        state.PauseTiming();
        const AcDbObjectId made = LastEntity();
        if (made == source) std::abort();
        EraseEntity(made);
        state.ResumeTiming();
    }
    cadhost::takePrinted();
    acutRelRb(args);
    acedSSFree(ss);
    state.counters["teeth"] = teeth;
    state.counters["per_tooth"] = benchmark::Counter(
        static_cast<double>(teeth), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_SPopLine)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
