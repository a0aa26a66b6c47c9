// Outlines the corner benchmarks share.
#pragma once

#include <vector>

namespace kvbench {

struct Pt {
    double x;
    double y;
};

// Sharp outline: a base below, then teeth 2 wide and 10 high every 4 units; 4 corners a tooth
// and 4 more.
inline std::vector<Pt> SquareWave(int corners)
{
    const int teeth = corners > 8 ? (corners - 4) / 4 : 1;
    const double length = 4.0 * teeth;
    std::vector<Pt> pts = {{0, -5}, {length, -5}, {length, 0}};
    for (int j = teeth - 1; j >= 0; --j) {
        const double x = 4.0 * j;
        pts.push_back({x + 3, 0});
        pts.push_back({x + 3, 10});
        pts.push_back({x + 1, 10});
        pts.push_back({x + 1, 0});
    }
    pts.push_back({0, 0});
    return pts;
}

}  // namespace kvbench
