// tzk_punch_no on n outlines, sorted by size: every area equal (one group; 10,000 and 100,000)
// and every area distinct (n groups; 6,000 and 60,000, numbered from -32768, and 100,000, more
// groups than the 16-bit number holds, so the call is refused once the groups are known and the
// row times reading, sorting and grouping alone). Grouping by the plain loop over later items is
// quadratic when the areas differ; through an index ordered by area it stays n log n, so tenfold
// n costs a little more than ten times the time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "bench_drawing.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "wirecut/punchnumbering.h"

namespace {

// A fresh session with n 1-wide rectangles side by side, heights 1 + 0.001 k (distinct) or all 1.
void MakeOutlines(int count, bool distinct)
{
    AcDbBlockTableRecord* space = kvbench::FreshModelSpace();
    for (int k = 0; k < count; ++k) {
        const double x = 2.0 * k, h = distinct ? 1.0 + 0.001 * k : 1.0;
        auto* pl = new AcDbPolyline;
        pl->addVertexAt(0, AcGePoint2d(x, 0));
        pl->addVertexAt(1, AcGePoint2d(x + 1, 0));
        pl->addVertexAt(2, AcGePoint2d(x + 1, h));
        pl->addVertexAt(3, AcGePoint2d(x, h));
        pl->setClosed(true);
        AcDbObjectId id;
        if (space->appendAcDbEntity(id, pl) != Acad::eOk) std::abort();
        pl->close();
    }
    space->close();
}

// The refused row would print its message on every round between the report's lines.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        if (saved >= 0) {
            dup2(saved, STDOUT_FILENO);
            close(saved);
        }
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved = -1;
};

void BM_PunchNo(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool distinct = state.range(1) != 0;
    MakeOutlines(count, distinct);
    ads_name ss = {0, 0};
    if (acedSSGet("X", nullptr, nullptr, nullptr, ss) != RTNORM) std::abort();
    resbuf* args = acutBuildList(RTPICKS, ss, RTSTR, "S", RTSTR, "P", RTSHORT, -32768, RTSTR, "Y", 0);
    {
        QuietStdout quiet;
        for (auto _ : state) LispPunchNo(args);
        cadhost::takePrinted();
    }
    acutRelRb(args);
    acedSSFree(ss);
    state.counters["outlines"] = count;
    state.counters["per_outline"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PunchNo)
    ->ArgNames({"outlines", "distinct"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({6000, 1})
    ->Args({60000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
