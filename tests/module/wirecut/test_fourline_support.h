// What the tzk_4line tests share: the contours, the call with what it printed, and the new paths
// read back with their WIRDIR tag.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/runtime.h"
#include "host/session.h"
#include "test_awpath_support.h"
#include "wirecut/multipointcut.h"

namespace fltest {

using kvtest::V;

constexpr double kPi = 3.141592653589793;

// Counter-clockwise 20 x 20 square.
const std::vector<V> kSquare = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};
// Counter-clockwise "D": the right side a half circle about (20,10), radius 10, through (30,10).
const std::vector<V> kDShape = {{0, 0, 0}, {20, 0, 1}, {20, 20, 0}, {0, 20, 0}};
// Counter-clockwise outline whose arc, about the origin with radius 10, runs from -30 to 90
// degrees: past the 0 degree direction.
const std::vector<V> kPastZero = {{8.660254037844386, -5, 0.5773502691896257}, {0, 10, 0}, {-10, 10, 0}, {-10, -5, 0}};

// A point of the circle about c with radius r at the angle in degrees.
inline V OnCircle(double cx, double cy, double r, double degrees, double bulge = 0.0)
{
    const double a = degrees * kPi / 180.0;
    return {cx + r * std::cos(a), cy + r * std::sin(a), bulge};
}

inline double TanDeg(double degrees) { return std::tan(degrees * kPi / 180.0); }

struct NewPath {
    std::vector<V> verts;
    std::string digit;
    std::string marker;
    std::string layer;
    int color = -1;
    bool closed = true;
};

class FourLineTest : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        kvtest::DrawingTest::SetUp();
        gPairedPointToggle = true;
    }

    // tzk_4line on the entity with the items after it, as AutoLISP writes them; answers the paths
    // it appended, in drawing order.
    std::vector<NewPath> Run(AcDbObjectId contour, const std::string& items)
    {
        ads_name name;
        EXPECT_EQ(acdbGetAdsName(name, contour), Acad::eOk);
        return RunWith(awtest::WithFirst(RTENAME, name, awtest::Items(items)), contour);
    }

    std::vector<NewPath> RunWith(resbuf* args, AcDbObjectId contour)
    {
        const std::vector<AcDbObjectId> before = ModelSpaceIds();
        LispFourLine(args);
        acutRelRb(args);
        printed = cadhost::takePrinted();
        std::vector<NewPath> out;
        for (AcDbObjectId id : ModelSpaceIds()) {
            if (id == contour || std::find(before.begin(), before.end(), id) != before.end()) continue;
            NewPath p;
            p.verts = Read(id, &p.closed);
            const std::vector<std::string> tag = kvtest::XDataItems(id, "WIRDIR");
            if (tag.size() == 7) {
                p.digit = tag[2].substr(5);
                p.marker = tag[5].substr(5);
                EXPECT_EQ(tag[0], "1001:WIRDIR");
                EXPECT_EQ(tag[1], "1002:{");
                EXPECT_EQ(tag[3], "1042:0");
                EXPECT_EQ(tag[4], "1000:0");
                EXPECT_EQ(tag[6], "1002:}");
            } else {
                ADD_FAILURE() << "a new path without its WIRDIR tag";
            }
            AcDbEntity* e = nullptr;
            if (acdbOpenObject(e, id, AcDb::kForRead) == Acad::eOk) {
                char* layer = e->layer();
                p.layer = layer != nullptr ? layer : "";
                acutDelString(layer);
                p.color = e->colorIndex();
                e->close();
            }
            out.push_back(p);
        }
        return out;
    }

    bool IsErased(AcDbObjectId id)
    {
        AcDbObject* obj = nullptr;
        if (acdbOpenObject(obj, id, AcDb::kForRead, true) != Acad::eOk) return false;
        const bool erased = obj->isErased();
        obj->close();
        return erased;
    }

    std::string printed;
};

// The paths as open polylines, each with its tag.
inline void ExpectPaths(const std::vector<NewPath>& actual, const std::vector<std::vector<V>>& verts,
                        const std::vector<std::string>& digits, const std::vector<std::string>& markers)
{
    ASSERT_EQ(actual.size(), verts.size());
    for (std::size_t i = 0; i < verts.size(); ++i) {
        SCOPED_TRACE("path " + std::to_string(i));
        EXPECT_FALSE(actual[i].closed);
        kvtest::ExpectVertices(actual[i].verts, verts[i], 1e-7);
        EXPECT_EQ(actual[i].digit, digits[i]);
        EXPECT_EQ(actual[i].marker, markers[i]);
    }
}

// The contour pieces ("NOCUTOPEN", tagged with firstDigit) and then the paths that cut the part
// free ("CUTOPEN", the other digit).
inline void ExpectPiecesThenCuts(const std::vector<NewPath>& actual, const std::vector<std::vector<V>>& pieces,
                                 const std::vector<std::vector<V>>& cuts, const std::string& firstDigit)
{
    std::vector<std::vector<V>> all = pieces;
    all.insert(all.end(), cuts.begin(), cuts.end());
    std::vector<std::string> digits(pieces.size(), firstDigit);
    std::vector<std::string> markers(pieces.size(), "NOCUTOPEN");
    digits.insert(digits.end(), cuts.size(), firstDigit == "1" ? "0" : "1");
    markers.insert(markers.end(), cuts.size(), "CUTOPEN");
    ExpectPaths(actual, all, digits, markers);
}

}  // namespace fltest
