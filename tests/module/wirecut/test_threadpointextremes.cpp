// The finder and the cut-in search on contours and settings that no drawing should hold but a
// caller can hand over: they answer, stay finite when they answer true, and leave nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "wirecut/threadpointfinder.h"

namespace {

using namespace kvtest;

// Checks z as well, since an infinity or NaN in one coordinate already makes a point unusable.
bool Finite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

struct ExtremeContour {
    const char* name;
    std::vector<V> contour;
};

struct ExtremeSettings {
    const char* name;
    double lead, minSegment, fraction, corner, clearance, penalty;
};

TEST(ThreadPointExtremes, AnswerWithFinitePointsOrNotAtAll)
{
    // The sizes aim at the limits of double. A bulge of 1e300 overflows when squared and 1e-300
    // becomes zero, while near 1e12 neighbouring doubles are about 0.0001 apart.
    const std::vector<ExtremeContour> contours = {
        {"tiny bulge", {{0, 0, 1e-300}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
        {"huge bulge", {{0, 0, 1e300}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}},
        {"far from the origin", {{1e12, 1e12, 0}, {1e12 + 10, 1e12, 0}, {1e12 + 10, 1e12 + 10, 0}, {1e12, 1e12 + 10, 0}}},
        {"vast", {{-1e12, -1e12, 0}, {1e12, -1e12, 0.5}, {1e12, 1e12, 0}, {-1e12, 1e12, -0.5}}},
        {"repeated vertices", {{0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {5, 0, 1}, {0, 5, 0}}},
        {"microscopic", {{0, 0, 0}, {1e-12, 0, 0}, {1e-12, 1e-12, 0.3}, {0, 1e-12, 0}}},
        {"one vertex", {{1, 1, 0}}},
        {"empty", {}},
        {"self-crossing", {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}},
    };
    // Each set is tried on every contour and both sides, 9 x 5 x 2 = 90 combinations. The negative
    // row keeps a lead of 3, so the other values are what is under test.
    const std::vector<ExtremeSettings> settings = {
        {"presets", 3, 2, 0.5, 1.2, 2, 2},
        {"zero everything", 0, 0, 0, 0, 0, 0},
        {"huge", 1e12, 1e12, 1e12, 1e12, 1e12, 1e12},
        {"negative", 3, -1e12, -1e12, -1e12, -1e12, -1e12},
        {"fraction beyond the segment", 3, 2, 7.5, 1.2, 2, 2},
    };
    for (const ExtremeContour& c : contours) {
        auto pl = MakePolyline(c.contour);
        for (const ExtremeSettings& s : settings) {
            for (const char* side : {"I", "O"}) {
                SCOPED_TRACE(std::string(c.name) + " / " + s.name + " / " + side);
                // New for every combination, because the finder writes its points into it.
                CWirePathParamsEx p;
                p.leadLength = s.lead;
                p.minSegmentLength = s.minSegment;
                p.cutInFraction = s.fraction;
                p.cornerClearance = s.corner;
                p.clearanceRadius = s.clearance;
                p.arcPenalty = s.penalty;
                p.side = side;
                p.direction = 1.0;
                // False is a valid answer here, and the points are then left unchecked. Only a
                // true answer promises finite ones.
                if (FindThreadingPoint(pl.get(), p)) {
                    EXPECT_TRUE(Finite(p.threadPoint));
                    EXPECT_TRUE(Finite(p.cutInPoint));
                }
                // The copy carries over whatever the finder left, even after it answered false, so
                // the second search also starts from a used structure.
                CWirePathParamsEx q = p;
                // The given point is the same for all contours: inside the plain 10 x 10 shape,
                // but far away from the one at 1e12.
                if (FindCutInPoint(pl.get(), AcGePoint3d(3, 4, 0), q)) {
                    EXPECT_TRUE(Finite(q.cutInPoint));
                }
            }
        }
    }
}

}  // namespace
