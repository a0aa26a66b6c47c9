// The "-sangle" marker test that the corner-rounded path builder makes at every vertex, on a
// drawing of 0, 1,000 and 10,000 other entities (a grid of squares, circles and lines) with a
// marked square at the origin. BM_BlockAtPoint reports the time per test and its ratio to the
// empty drawing's (ratio_to_empty): a pick through the spatial index keeps it near 1, and it may
// grow at most linearly with the count.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "wirecut/cornerparams.h"

namespace {

void Append(AcDbBlockTableRecord* owner, AcDbEntity* entity)
{
    AcDbObjectId id;
    if (owner->appendAcDbEntity(id, entity) != Acad::eOk) std::abort();
    entity->close();
}

void MakeDrawing(int others)
{
    cadhost::resetSession();
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* table = nullptr;
    if (db == nullptr || db->getBlockTable(table, AcDb::kForWrite) != Acad::eOk) std::abort();
    auto* marker = new AcDbBlockTableRecord;
    marker->setName(kSharpCornerBlock);
    AcDbObjectId markerId;
    if (table->add(markerId, marker) != Acad::eOk) std::abort();
    Append(marker, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 0.3));
    marker->close();
    AcDbBlockTableRecord* model = nullptr;
    table->getAt("*Model_Space", model, AcDb::kForWrite);
    table->close();
    auto* square = new AcDbPolyline;
    square->addVertexAt(0, AcGePoint2d(0, 0));
    square->addVertexAt(1, AcGePoint2d(10, 0));
    square->addVertexAt(2, AcGePoint2d(10, 10));
    square->addVertexAt(3, AcGePoint2d(0, 10));
    square->setClosed(true);
    Append(model, square);
    Append(model, new AcDbBlockReference(AcGePoint3d(10, 10, 0), markerId));
    const int cells = others / 3;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
    for (int k = 0; k < cells; ++k) {
        const double x = 40.0 + (k % side) * 20.0, y = (k / side) * 20.0;
        auto* contour = new AcDbPolyline;
        contour->addVertexAt(0, AcGePoint2d(x - 6, y - 6));
        contour->addVertexAt(1, AcGePoint2d(x + 6, y - 6));
        contour->addVertexAt(2, AcGePoint2d(x + 6, y + 6));
        contour->addVertexAt(3, AcGePoint2d(x - 6, y + 6));
        contour->setClosed(true);
        Append(model, contour);
        Append(model, new AcDbCircle(AcGePoint3d(x, y, 0), AcGeVector3d::kZAxis, 2.0));
        Append(model, new AcDbLine(AcGePoint3d(x + 7, y - 9, 0), AcGePoint3d(x + 13, y - 9, 0)));
    }
    model->close();
    resbuf viewsize{};
    viewsize.restype = RTREAL;
    viewsize.resval.rreal = 100.0;
    acedSetVar("VIEWSIZE", &viewsize);
}

double gPerTestEmpty = 0.0;

void BM_BlockAtPoint(benchmark::State& state)
{
    const int others = static_cast<int>(state.range(0));
    MakeDrawing(others);
    const AcGePoint3d corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // The first test builds the index; it is not timed.
    if (!IsBlockAtPoint(kSharpCornerBlock, corners[2]) || IsBlockAtPoint(kSharpCornerBlock, corners[0]))
        std::abort();
    int k = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(IsBlockAtPoint(kSharpCornerBlock, corners[k]));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        k = (k + 1) % 4;
    }
    const double perTest = seconds / static_cast<double>(state.iterations());
    state.counters["per_test_us"] = perTest * 1e6;
    if (others == 0) gPerTestEmpty = perTest;
    if (gPerTestEmpty > 0.0) state.counters["ratio_to_empty"] = perTest / gPerTestEmpty;
    cadhost::resetSession();
}

}  // namespace

BENCHMARK(BM_BlockAtPoint)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
