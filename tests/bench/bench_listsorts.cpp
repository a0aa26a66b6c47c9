// tzk_sortstr, tzk_sortpoint and tzk_sortbom on n and 2n distinct items (1,000 and 2,000). All
// three are exchange sorts (the rows of tzk_sortbom go into place by a scan of those already
// placed, in rising order so every scan runs to the end): quadratic, so 2n against n about 4.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "utilities/listsorts.h"

namespace {

// Appends to a chain kept by its tail.
class Chain {
public:
    void Add(resbuf* rb)
    {
        if (rb == nullptr) std::abort();
        *tail = rb;
        tail = &rb->rbnext;
    }
    void Type(short type) { Add(acutNewRb(type)); }
    void Text(const std::string& text) { Add(acutBuildList(RTSTR, text.c_str(), 0)); }
    void Real(double value) { Add(acutBuildList(RTREAL, value, 0)); }
    void Point(double x, double y)
    {
        ads_point p = {x, y, 0.0};
        Add(acutBuildList(RTPOINT, p, 0));
    }
    resbuf* head = nullptr;

private:
    resbuf** tail = &head;
};

// ("n" "n-1" ... "1") 0: descending numbers, all distinct.
resbuf* StrArgs(int count)
{
    Chain c;
    c.Type(RTLB);
    for (int k = count; k >= 1; --k) c.Text(std::to_string(k));
    c.Type(RTLE);
    c.Add(acutBuildList(RTSHORT, 0, 0));
    return c.head;
}

// ((0 0) (n-1 0) ... (1 0)): distances from the first point descending, all distinct.
resbuf* PointArgs(int count)
{
    Chain c;
    c.Type(RTLB);
    c.Point(0.0, 0.0);
    for (int k = count - 1; k >= 1; --k) c.Point(k, 0.0);
    c.Type(RTLE);
    return c.head;
}

// ((1 0 "A") (2 0 "A") ... (n 0 "A")): rising first keys, all distinct.
resbuf* BomArgs(int count)
{
    Chain c;
    c.Type(RTLB);
    for (int k = 1; k <= count; ++k) {
        c.Type(RTLB);
        c.Real(k);
        c.Real(0.0);
        c.Text("A");
        c.Type(RTLE);
    }
    c.Type(RTLE);
    return c.head;
}

template <resbuf* (*MakeArgs)(int), void (*Sort)(const resbuf*, resbuf*&)>
void BM_Sort(benchmark::State& state)
{
    cadhost::resetSession();
    const int count = static_cast<int>(state.range(0));
    resbuf* args = MakeArgs(count);
    for (auto _ : state) {
        resbuf* result = nullptr;
        Sort(args, result);
        if (result == nullptr) std::abort();
        acutRelRb(result);
    }
    acutRelRb(args);
    state.counters["items"] = count;
}

void BM_SortStr(benchmark::State& state) { BM_Sort<StrArgs, LispSortStr>(state); }
void BM_SortPoint(benchmark::State& state) { BM_Sort<PointArgs, LispSortPoint>(state); }
void BM_SortBom(benchmark::State& state) { BM_Sort<BomArgs, LispSortBom>(state); }

}  // namespace

BENCHMARK(BM_SortStr)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortPoint)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortBom)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
