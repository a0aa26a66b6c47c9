// The drawing-file finder's walk over a generated tree of n drawings, 100 to a folder in folders
// of 10: the drawing folder C:\T first, then the whole drive C:, which finds every path a second
// time, so each path meets the duplicate test twice against a list that holds them all. Time per
// path should stay about flat from 2,000 to 20,000 files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/session.h"
#include "utilities/filefinder_internal.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPerFolder = 100;
constexpr int kFoldersPerParent = 10;

// ROOT/drives/C/T/g<i>/f<j>/d<k>.dxf, made once per size.
fs::path Tree(int files)
{
    const fs::path root = fs::temp_directory_path() / ("kv-bench-finder-" + std::to_string(files));
    const fs::path marker = root / "complete";
    if (fs::exists(marker))
        return root;
    fs::remove_all(root);
    for (int i = 0; i < files; ++i) {
        const int folder = i / kPerFolder;
        const fs::path dir = root / "drives" / "C" / "T" / ("g" + std::to_string(folder / kFoldersPerParent)) /
                             ("f" + std::to_string(folder % kFoldersPerParent));
        if (i % kPerFolder == 0)
            fs::create_directories(dir);
        std::ofstream(dir / ("d" + std::to_string(i) + ".dxf")) << "0\nEOF\n";
    }
    std::ofstream(marker) << files;
    return root;
}

void BM_FileFinderWalk(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    cadhost::setMachineRoot(Tree(files).string());
    CFindParam record;
    record.mode = "A";
    record.pattern = "*.dxf";
    record.wholeDrive = "Y";
    record.allDrives = "N";
    record.folder = "C:\\T";
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> hold(gFinderLock);
            gFoundFiles.Clear();
            gFindParams = record;
            gSearchRunning = true;
        }
        FindFilesThread(new CFindParam(record));
    }
    if (gFoundFiles.Count() != files)
        state.SkipWithError("the walk did not find every file once");
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_FileFinderWalk)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
