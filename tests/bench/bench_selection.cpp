// "CP" selections, one contour's polygon at a time, over drawings of 1,000 / 10,000 / 100,000
// entities laid out on a grid: closed polylines with a circle and a point inside each, and
// lines between them. The first selection (which makes the spatial index) is not timed.
// BM_SelectCrossingPolygon reports the time per selection and its ratio to the 1,000-entity
// drawing's (ratio_to_1000, which should stay near 1); BM_SelectCrossingPolygonWalked is the
// same without the index, testing every entity, for comparison.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "database/spatial_index.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"

namespace {

constexpr double kPitch = 20.0;

void Append(AcDbBlockTableRecord* model, AcDbEntity* entity)
{
    AcDbObjectId id;
    if (model->appendAcDbEntity(id, entity) != Acad::eOk) std::abort();
    entity->close();
}

// A new drawing of about `count` entities; answers the side of its square grid of cells.
int MakeDrawing(int count)
{
    cadhost::resetSession();
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* model = nullptr;
    db->getBlockTable(table, AcDb::kForRead);
    table->getAt("*Model_Space", model, AcDb::kForWrite);
    table->close();
    const int cells = count / 4;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
    for (int k = 0; k < cells; ++k) {
        const double x = (k % side) * kPitch, y = (k / side) * kPitch;
        auto* contour = new AcDbPolyline;
        for (unsigned i = 0; i < 8; ++i) {
            const double a = i * 3.14159265358979 / 4;
            contour->addVertexAt(i, AcGePoint2d(x + 6 * std::cos(a), y + 6 * std::sin(a)), i % 2 == 0 ? 0.1 : 0.0);
        }
        contour->setClosed(true);
        Append(model, contour);
        Append(model, new AcDbCircle(AcGePoint3d(x + 2, y, 0), AcGeVector3d::kZAxis, 1.0));
        Append(model, new AcDbPoint(AcGePoint3d(x - 2, y, 0)));
        Append(model, new AcDbLine(AcGePoint3d(x + 7, y - 9, 0), AcGePoint3d(x + 13, y - 9, 0)));
    }
    model->close();
    return side;
}

bool SelectAround(int side, int k)
{
    const double x = (k % side) * kPitch, y = (k / side) * kPitch;
    resbuf* polygon = nullptr;
    resbuf** tail = &polygon;
    for (int i = 0; i < 8; ++i) {
        const double a = i * 3.14159265358979 / 4;
        const ads_point p = {x + 6.5 * std::cos(a), y + 6.5 * std::sin(a), 0.0};
        *tail = acutBuildList(RTPOINT, p, 0);
        tail = &(*tail)->rbnext;
    }
    ads_name ss;
    const int rc = acedSSGet("CP", polygon, nullptr, nullptr, ss);
    acutRelRb(polygon);
    if (rc != RTNORM) return false;
    acedSSFree(ss);
    return true;
}

double gPerSelectionAt1000 = 0.0;

void Run(benchmark::State& state, bool indexed)
{
    const int count = static_cast<int>(state.range(0));
    const int side = MakeDrawing(count);
    cadhost::setAreaSelectionIndexed(indexed);
    const int cells = count / 4;
    if (!SelectAround(side, 0)) std::abort();
    int k = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool found = SelectAround(side, k);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!found) std::abort();
        k = (k + 7919) % cells;
    }
    cadhost::setAreaSelectionIndexed(true);
    const double perSelection = seconds / static_cast<double>(state.iterations());
    state.counters["per_selection_us"] = perSelection * 1e6;
    if (indexed) {
        if (count == 1000) gPerSelectionAt1000 = perSelection;
        if (gPerSelectionAt1000 > 0.0) state.counters["ratio_to_1000"] = perSelection / gPerSelectionAt1000;
    }
    cadhost::resetSession();
}

void BM_SelectCrossingPolygon(benchmark::State& state) { Run(state, true); }
void BM_SelectCrossingPolygonWalked(benchmark::State& state) { Run(state, false); }

}  // namespace

BENCHMARK(BM_SelectCrossingPolygon)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectCrossingPolygonWalked)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
