// A drawing written by ezdxf goes through every phase of a corner-rounded path in the driver's
// order (build, append, remove repeated vertices, re-round, move the entry), is saved, and ezdxf
// reads the new polylines back.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../../host/dxf/dxf_test_support.h"
#include "common/dbutils.h"
#include "common/polyedit.h"
#include "drawing_fixture.h"
#include "host/database.h"
#include "host/dxf.h"
#include "host/session.h"
#include "wirecut/cornerpathbuilder.h"
#include "wirecut/cornerreround.h"
#include "wirecut/entryrelocation.h"

namespace {

using namespace kvtest;

constexpr double kPi = 3.141592653589793;
const double kB = std::tan(kPi / 8);

struct ReadBack {
    bool closed = false;
    std::vector<V> verts;
};

std::vector<ReadBack> Parse(const std::string& text)
{
    std::vector<ReadBack> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        ReadBack r;
        r.closed = word == "closed";
        while (words >> word) {
            V v;
            char comma = 0;
            std::istringstream item(word);
            item >> v.x >> comma >> v.y >> comma >> v.bulge;
            r.verts.push_back(v);
        }
        out.push_back(r);
    }
    return out;
}

class CornerRoundedPathEndToEnd : public DrawingTest {
protected:
    std::string Script() const { return std::string(KV_PYTHON3) + " " + KV_TEST_DATA + "/module/wirecut/make_cornerpath_drawing.py "; }

    // Every phase on one source, as the driver chains them; the new path's id.
    AcDbObjectId Process(AcDbObjectId sourceId, const CPStrParams& params, AcGePoint3dArray& corners)
    {
        AcDbPolyline* source = nullptr;
        if (acdbOpenObject(source, sourceId, AcDb::kForRead) != Acad::eOk) return AcDbObjectId();
        AcDbPolyline* built = BuildCornerRoundedPath(source, params, corners);
        source->close();
        if (built == nullptr) return AcDbObjectId();
        const AcDbObjectId id = AppendToModelSpace(built);
        if (id.isNull()) {
            delete built;
            return id;
        }
        RemoveDuplicateVertices(id);
        AcGePoint3dArray second;
        ReRoundCorners(id, params, second, true);
        if (params.relocateCount > 0) RelocatePathEntry(id, params);
        return id;
    }
};

TEST_F(CornerRoundedPathEndToEnd, EzdxfDrawingRoundTrip)
{
    TempDir dir;
    const std::string in = dir.file("contours.dxf");
    const std::string out = dir.file("rounded.dxf");
    std::string printed;
    ASSERT_EQ(run(Script() + "write " + in, printed), 0) << printed;

    auto* drawing = new AcDbDatabase(false);
    cadhost::DxfError err;
    ASSERT_TRUE(cadhost::loadDxf(in, *drawing, err)) << err.text();
    cadhost::openDocument(drawing, in);
    db = acdbHostApplicationServices()->workingDatabase();

    CPStrParams params;
    params.SetDefaults();
    params.convexRadius = 1.0;
    params.concaveRadius = 0.5;
    params.acuteAngle = 30.0;
    params.acutePush = 0.5;
    params.arcRadiusThreshold = 7.0;
    params.eraseSource = "N";
    params.layer = "OUT";

    std::vector<AcDbObjectId> sources;
    for (AcDbObjectId id : ModelSpaceIds()) {
        AcDbPolyline* pl = nullptr;
        if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) continue;
        pl->close();
        sources.push_back(id);
    }
    ASSERT_EQ(sources.size(), 8u);
    std::vector<std::vector<AcGePoint3d>> listed;
    for (AcDbObjectId id : sources) {
        AcGePoint3dArray corners;
        EXPECT_FALSE(Process(id, params, corners).isNull());
        listed.emplace_back();
        for (int k = 0; k < corners.length(); ++k) listed.back().push_back(corners[k]);
    }

    std::string saveErr;
    ASSERT_TRUE(cadhost::saveDxf(*db, out, cadhost::DxfVersion::R2000, saveErr)) << saveErr;
    ASSERT_EQ(run(Script() + "read " + out, printed), 0) << printed;
    const std::vector<ReadBack> paths = Parse(printed);
    ASSERT_EQ(paths.size(), 8u) << printed;

    const double lensB = 0.5;
    const std::vector<std::vector<V>> expected = {
        {{0, 1, kB}, {1, 0}, {9, 0, kB}, {10, 1}, {10, 4, kB}, {9, 5}, {1, 5, kB}, {0, 4}},
        {{20, 4, -kB}, {21, 5}, {29, 5, -kB}, {30, 4}, {30, 1, -kB}, {29, 0}, {21, 0, -kB}, {20, 1}},
        // The arc corners stay sharp (radius not above 7) and the arc is lifted between its sides.
        {{40, 1, kB}, {41, 0}, {46.5, 0, 0.5}, {46.5, 10}, {41, 10, kB}, {40, 9}},
        {{60, 0, lensB}, {70, 0, lensB}},
        {},  // the two circles: checked below
        {{99.5, 0}, {110.5, 0, 1}, {110.5, 2}, {99.5, 2, 1}},
        {{125, 2}, {125, 0}, {129, 0, kB}, {130, 1}, {130, 9, kB}, {129, 10}, {121, 10, kB}, {120, 9}, {120, 1, kB},
         {121, 0}, {125, 0}},
        // (150,0) carries the marker: sharp and not listed.
        {{140, 1, kB}, {141, 0}, {150, 0}, {150, 4, kB}, {149, 5}, {141, 5, kB}, {140, 4}},
    };
    for (std::size_t k = 0; k < paths.size(); ++k) {
        SCOPED_TRACE("contour " + std::to_string(k));
        EXPECT_EQ(paths[k].closed, k != 6);
        if (k == 4) continue;
        ExpectVertices(paths[k].verts, expected[k], 1e-9);
    }

    // The overlapping circles (centres (85,5) and (92,5), radius 5): each concave joint becomes a
    // clockwise arc of radius 0.5 about (88.5, 5 +- sqrt(18)), the centre 5.5 from both, touching
    // each circle where the line to its centre meets it.
    const double h = std::sqrt(18.0);
    const double xa = 85.0 + 3.5 / 1.1, xb = 92.0 - 3.5 / 1.1;
    const double fillet = -std::tan(std::atan(3.5 / h) / 2.0);
    const double lobe = std::tan((2.0 * kPi - 2.0 * std::atan(h / 3.5)) / 4.0);
    ExpectVertices(paths[4].verts,
                   {{xb, 5 + h / 1.1, fillet}, {xa, 5 + h / 1.1, lobe}, {xa, 5 - h / 1.1, fillet}, {xb, 5 - h / 1.1, lobe}},
                   1e-9);

    // Only the plain rectangles and the D list nothing; no line-line corner is left sharp.
    for (const auto& c : listed) EXPECT_TRUE(c.empty());
}

}  // namespace
