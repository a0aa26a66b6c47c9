// What the circle tests share: the drawing fixture, calls of tzk_cirppr and tzk_cirptr with
// built argument lists, and the circles a call added, read back from model space.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "drawing_fixture.h"
#include "host/dbentity.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "utilities/circles.h"
#include "utilities/circles_internal.h"

namespace circletest {

constexpr double kPi = 3.141592653589793;

struct Circle {
    Circle(double cx, double cy, double cz, double nz, double r, std::string lay = "")
        : x(cx), y(cy), z(cz), normalZ(nz), radius(r), layer(std::move(lay))
    {
    }
    double x;
    double y;
    double z;
    double normalZ;
    double radius;
    std::string layer;  // empty: not compared
};

// What a refusal box prints.
inline std::string Box(const std::string& text) { return "[" + text + "]\n<OK> OK\n"; }

class CirclesTest : public kvtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        AddLayer("HOLES");
    }

    // Circles appended after the entities the test drew, in database order.
    std::vector<Circle> NewCircles()
    {
        std::vector<Circle> out;
        const std::vector<AcDbObjectId> ids = ModelSpaceIds();
        for (std::size_t i = static_cast<std::size_t>(sources); i < ids.size(); ++i) {
            AcDbEntity* e = nullptr;
            EXPECT_EQ(acdbOpenAcDbEntity(e, ids[i], AcDb::kForRead), Acad::eOk);
            if (e == nullptr) continue;
            if (auto* c = AcDbCircle::cast(e)) {
                char* layer = e->layer();
                out.push_back({c->center().x, c->center().y, c->center().z, c->normal().z, c->radius(),
                               layer != nullptr ? layer : ""});
                acutDelString(layer);
            } else {
                ADD_FAILURE() << "a new entity that is no circle: " << e->isA()->name();
            }
            e->close();
        }
        return out;
    }

    // Call once the source entities are drawn, so that NewCircles skips them.
    void MarkSources() { sources = ModelSpaceCount(); }

    AcDbObjectId AddCircle(double x, double y, double r, double normalZ = 1.0)
    {
        return Add(new AcDbCircle(AcGePoint3d(x, y, 0.0), AcGeVector3d(0.0, 0.0, normalZ), r));
    }
    AcDbObjectId AddArc(double x, double y, double r, double startDeg, double endDeg, double normalZ = 1.0)
    {
        return Add(new AcDbArc(AcGePoint3d(x, y, 0.0), AcGeVector3d(0.0, 0.0, normalZ), r, startDeg * kPi / 180.0,
                               endDeg * kPi / 180.0));
    }
    AcDbObjectId AddLine(double x1, double y1, double x2, double y2)
    {
        return Add(new AcDbLine(AcGePoint3d(x1, y1, 0.0), AcGePoint3d(x2, y2, 0.0)));
    }

    int sources = 0;
};

// An argument list of two points, a real radius and a layer.
inline resbuf* Args(double x1, double y1, double x2, double y2, double radius, const char* layer = "HOLES")
{
    const ads_point p1 = {x1, y1, 0.0};
    const ads_point p2 = {x2, y2, 0.0};
    return acutBuildList(RTPOINT, p1, RTPOINT, p2, RTREAL, radius, RTSTR, layer, 0);
}

inline void Call(void (*fn)(const resbuf*), resbuf* args)
{
    fn(args);
    acutRelRb(args);
}

inline void ExpectCircles(const std::vector<Circle>& actual, const std::vector<Circle>& expected, double tol = 1e-9)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("circle " + std::to_string(i));
        EXPECT_NEAR(actual[i].x, expected[i].x, tol);
        EXPECT_NEAR(actual[i].y, expected[i].y, tol);
        EXPECT_NEAR(actual[i].z, expected[i].z, tol);
        EXPECT_EQ(actual[i].normalZ, expected[i].normalZ);
        EXPECT_NEAR(actual[i].radius, expected[i].radius, tol);
        if (!expected[i].layer.empty()) {
            EXPECT_EQ(actual[i].layer, expected[i].layer);
        }
    }
}

}  // namespace circletest
