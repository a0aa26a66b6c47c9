// DXF load and save: a drawing of 100,000 entities made here in memory (lines, arcs, circles and
// lightweight polylines with bulges, on a few layers), and the drawing ezdxf makes for
// `./run bench` (tests/bench/make_drawing.py), read from the file KV_BENCH_DRAWING names.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "dxf/records.h"
#include "host/database.h"
#include "host/dxf.h"

namespace {

using namespace cadhost::dxf;

// Builds the drawing and its DXF text on the first call and hands later callers the same string.
// The benchmarks fetch it ahead of their timing loops, so the cost of making 100,000 entities
// stays out of the figures.
const std::string& drawingText() {
    static const std::string text = [] {
        Drawing d;
        const char* layers[] = {"CUT", "MARK", "HOLES", "0"};
        for (int i = 0; i < 100000; ++i) {
            Entity e;
            // The layer and the kind of entity both follow from i % 4, so a layer holds a single
            // kind: lines on CUT, arcs on MARK, circles on HOLES and polylines on 0, 25,000 of
            // each.
            e.common.layer = layers[i % 4];
            // A grid of 317 columns at a pitch of 2.5. The division i / 317 is integer division
            // and gives the row: i = 1000 is column 49 of row 3, so x = 122.5 and y = 7.5.
            const double x = (i % 317) * 2.5, y = (i / 317) * 2.5;
            switch (i % 4) {
            case 0: e.geometry = Line{{x, y, 0}, {x + 1.25, y + 0.75, 0}}; break;
            // Some arcs start at a larger angle than they end: i = 57 gives a start of 5.7 and an
            // end of 3.0 + 0.05 * 7 = 3.35.
            case 1: e.geometry = Arc{{x, y, 0}, 0.8, 0.1 * (i % 60), 3.0 + 0.05 * (i % 50)}; break;
            // The colour stays within 1 to 255: i = 2 gives 3, and i = 254 gives 255.
            case 2: e.geometry = Circle{{x + 0.3, y - 0.2, 0}, 0.35}; e.common.color = 1 + i % 255; break;
            default: {
                LwPolyline p;
                p.closed = true;
                // A bulge is the tangent of a quarter of the arc's angle, so 0.4142... = tan(22.5
                // degrees) makes a quarter circle; the negative one curves the other way.
                p.vertices = {{x, y, 0, 0, 0}, {x + 2, y, 0, 0, 0.41421356237309503}, {x + 2, y + 1.5, 0, 0, 0},
                              {x + 0.5, y + 1.5, 0, 0, -0.25}, {x, y + 1, 0, 0, 0}};
                e.geometry = std::move(p);
            }
            }
            d.modelSpace.push_back(std::move(e));
        }
        return writeDrawing(d, WriteOptions{});
    }();
    return text;
}

// The save benchmarks share this one database, loaded on first use and kept until the process
// ends. There is no benchmark state here to report a failure to, hence the abort.
AcDbDatabase& loadedDrawing() {
    static std::unique_ptr<AcDbDatabase> db = [] {
        auto db = std::make_unique<AcDbDatabase>(false);
        cadhost::DxfError err;
        if (!cadhost::loadDxfFromMemory(drawingText(), "bench.dxf", *db, err)) std::abort();
        return db;
    }();
    return *db;
}

// The database is made and destroyed inside the loop, so the time covers both as well as the load.
void BM_DxfLoad(benchmark::State& state) {
    const std::string& text = drawingText();
    for (auto _ : state) {
        AcDbDatabase db(false);
        cadhost::DxfError err;
        if (!cadhost::loadDxfFromMemory(text, "bench.dxf", db, err)) state.SkipWithError(err.text().c_str());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DxfLoad)->Unit(benchmark::kMillisecond);

// The reader alone, into plain records: what the file format costs without the database.
void BM_DxfParseOnly(benchmark::State& state) {
    const std::string& text = drawingText();
    for (auto _ : state) {
        Drawing d = parseDrawing(text);
        benchmark::DoNotOptimize(d.modelSpace.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DxfParseOnly)->Unit(benchmark::kMillisecond);

// The output's size depends on the version, so the bytes are summed from the texts produced rather
// than taken from the input.
void BM_DxfSave(benchmark::State& state, cadhost::DxfVersion version) {
    AcDbDatabase& db = loadedDrawing();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = cadhost::dxfText(db, version);
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK_CAPTURE(BM_DxfSave, R2000, cadhost::DxfVersion::R2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DxfSave, R12, cadhost::DxfVersion::R12)->Unit(benchmark::kMillisecond);

// The drawing file of KV_BENCH_DRAWING, as cadhost --open FILE --save OUT does it: load, save
// (temporary file, flush to disk, rename) and the database's end. Five repetitions, as a
// machine that is doing other work slows some of them.
const char* drawingFile() { return std::getenv("KV_BENCH_DRAWING"); }

// The process id keeps two runs at the same time from writing to one file.
std::string savedFile() { return "/tmp/kv-bench-" + std::to_string(::getpid()) + ".dxf"; }

void BM_FileLoadSave(benchmark::State& state) {
    const char* path = drawingFile();
    if (path == nullptr) {
        state.SkipWithError("KV_BENCH_DRAWING names no drawing (./run bench makes one)");
        return;
    }
    const std::string out = savedFile();
    for (auto _ : state) {
        auto db = std::make_unique<AcDbDatabase>(false);
        cadhost::DxfError err;
        std::string error;
        if (!cadhost::loadDxf(path, *db, err)) {
            state.SkipWithError(err.text().c_str());
            break;
        }
        if (!cadhost::saveDxf(*db, out, cadhost::DxfVersion::R2000, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        // Ends the database while the clock still runs, as its destruction is part of what is
        // measured.
        db.reset();
    }
    // A failed load or save leaves only the loop, so this clean-up still runs.
    std::remove(out.c_str());
}
// Wall-clock time, because waiting for the disk does not show up as processor time.
BENCHMARK(BM_FileLoadSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_FileLoad(benchmark::State& state) {
    const char* path = drawingFile();
    if (path == nullptr) {
        state.SkipWithError("KV_BENCH_DRAWING names no drawing (./run bench makes one)");
        return;
    }
    // Declared outside the loop so that the previous round's database is destroyed by the
    // assignment below, while timing is paused.
    std::unique_ptr<AcDbDatabase> db;
    for (auto _ : state) {
        state.PauseTiming();  // the database's end is BM_FileLoadSave's
        db = std::make_unique<AcDbDatabase>(false);
        state.ResumeTiming();
        cadhost::DxfError err;
        if (!cadhost::loadDxf(path, *db, err)) {
            state.SkipWithError(err.text().c_str());
            break;
        }
    }
}
BENCHMARK(BM_FileLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_FileSave(benchmark::State& state) {
    const char* path = drawingFile();
    if (path == nullptr) {
        state.SkipWithError("KV_BENCH_DRAWING names no drawing (./run bench makes one)");
        return;
    }
    // Loaded once, ahead of the loop, so only saving is timed; from the second round on, the
    // output file already exists.
    AcDbDatabase db(false);
    cadhost::DxfError err;
    if (!cadhost::loadDxf(path, db, err)) {
        state.SkipWithError(err.text().c_str());
        return;
    }
    const std::string out = savedFile();
    for (auto _ : state) {
        std::string error;
        if (!cadhost::saveDxf(db, out, cadhost::DxfVersion::R2000, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::remove(out.c_str());
}
BENCHMARK(BM_FileSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace
