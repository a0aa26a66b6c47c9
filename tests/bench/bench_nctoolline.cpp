// tzk_atool on a numbered program of n lines with a tool call every 100 lines, 1,000,000 and
// 2,000,000, in memory (the edit) and through the file (read, edit, safe rewrite). Mode 3
// inserts a line after every tool call, so an edit that shifted the lines at each insertion
// would grow with n times the calls; one pass keeps the time per line flat.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host/session.h"
#include "utilities/nctoolline_internal.h"

namespace {

std::string MakeProgram(long lines)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 16);
    for (long i = 1; i <= lines; ++i) {
        text += "N" + std::to_string(i * 10) + " ";
        text += i % 100 == 1 ? "T" + std::to_string(i / 100 + 1) + " M6" : "G01 X" + std::to_string(i % 997);
        text += "\r\n";
    }
    return text;
}

void BM_NcToolLineEdit(benchmark::State& state)
{
    const std::string program = MakeProgram(state.range(0));
    std::string edited;
    for (auto _ : state) {
        edited = nctool::EditNcText(program, 3, "T", "FIRST");
        benchmark::DoNotOptimize(edited.data());
    }
    // Mode 3 adds one line for each tool call after the first, and one for the added call.
    if (std::count(edited.begin(), edited.end(), '\n') != state.range(0) + state.range(0) / 100)
        state.SkipWithError("not one copy per tool call");
    state.counters["lines"] = static_cast<double>(state.range(0));
    state.counters["tool calls"] = static_cast<double>(state.range(0) / 100);
}

void BM_NcToolLineFile(benchmark::State& state)
{
    cadhost::resetSession();
    const std::string program = MakeProgram(state.range(0));
    char pattern[] = "/tmp/kv-bench-atool-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    const std::string path = std::string(pattern) + "/prog.nc";
    CAToolArgs args;
    args.path = path;
    args.mode = 3;
    args.marker = "T";
    args.tool = "";
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(path, std::ios::binary) << program;
        state.ResumeTiming();
        EditNcToolLines(args);
    }
    ::unlink(path.c_str());
    ::rmdir(pattern);
    state.counters["lines"] = static_cast<double>(state.range(0));
}

}  // namespace

BENCHMARK(BM_NcToolLineEdit)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NcToolLineFile)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);
