// tzk_xyaxis and tzk_xytblr on n lines at n distinct heights, 1,000 to 4,000. The axis points go
// through the 0.001 exchange sort (2n key points, quadratic: 2n against n about 4); the side
// ends of tzk_xytblr are linear (about 2).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_drawing.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "utilities/axispoints.h"
#include "utilities/extremepoints.h"

namespace {

// A fresh drawing of n lines, line k from (k mod 7, k) to (10 + k mod 5, k), and a set of them.
void MakeLines(int count, ads_name ss)
{
    AcDbBlockTableRecord* space = kvbench::FreshModelSpace();
    acedSSAdd(nullptr, nullptr, ss);
    for (int k = 0; k < count; ++k) {
        auto* line = new AcDbLine(AcGePoint3d(k % 7, k, 0), AcGePoint3d(10 + k % 5, k, 0));
        AcDbObjectId id;
        if (space->appendAcDbEntity(id, line) != Acad::eOk) std::abort();
        line->close();
        ads_name name;
        acdbGetAdsName(name, id);
        acedSSAdd(name, ss, ss);
    }
    space->close();
}

void BM_XyAxisLines(benchmark::State& state)
{
    ads_name ss;
    MakeLines(static_cast<int>(state.range(0)), ss);
    resbuf* args = acutBuildList(RTPICKS, ss, RTSTR, "Y", RTREAL, 0.0, RTREAL, 0.0, 0);
    for (auto _ : state) {
        resbuf* result = nullptr;
        LispXyAxis(args, result);
        if (result == nullptr) std::abort();
        acutRelRb(result);
    }
    acutRelRb(args);
    acedSSFree(ss);
}

void BM_XyTblRLines(benchmark::State& state)
{
    ads_name ss;
    MakeLines(static_cast<int>(state.range(0)), ss);
    resbuf* args = acutBuildList(RTPICKS, ss, RTSTR, "U", 0);
    for (auto _ : state) {
        resbuf* result = nullptr;
        LispXyTblR(args, result);
        if (result == nullptr) std::abort();
        acutRelRb(result);
    }
    acutRelRb(args);
    acedSSFree(ss);
}

}  // namespace

BENCHMARK(BM_XyAxisLines)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XyTblRLines)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
