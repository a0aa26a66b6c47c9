// What the extremes and axis tests share: argument lists built item by item, sets of drawn
// entities, and result lists read back as points.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"

namespace extremes_test {

// An AutoLISP argument list, released with the builder.
class Args {
public:
    Args() = default;
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    ~Args() { acutRelRb(mHead); }

    Args& real(double v) { return add(acutBuildList(RTREAL, v, 0)); }
    Args& shortInt(int v) { return add(acutBuildList(RTSHORT, v, 0)); }
    Args& longInt(int v) { return add(acutBuildList(RTLONG, v, 0)); }
    Args& str(const char* s) { return add(acutBuildList(RTSTR, s, 0)); }
    Args& point(double x, double y)
    {
        const ads_point p = {x, y, 0.0};
        return add(acutBuildList(RTPOINT, p, 0));
    }
    Args& point3(double x, double y, double z)
    {
        const ads_point p = {x, y, z};
        return add(acutBuildList(RT3DPOINT, p, 0));
    }
    Args& entity(const ads_name name) { return add(acutBuildList(RTENAME, name, 0)); }
    Args& set(const ads_name ss) { return add(acutBuildList(RTPICKS, ss, 0)); }
    Args& nil() { return add(acutNewRb(RTNIL)); }

    const resbuf* get() const { return mHead; }

private:
    Args& add(resbuf* rb)
    {
        *mTail = rb;
        while (rb->rbnext != nullptr) rb = rb->rbnext;
        mTail = &rb->rbnext;
        return *this;
    }

    resbuf* mHead = nullptr;
    resbuf** mTail = &mHead;
};

// A selection set of the entities in the order given, freed with the holder.
class Set {
public:
    explicit Set(const std::vector<AcDbObjectId>& ids)
    {
        acedSSAdd(nullptr, nullptr, ss);
        for (AcDbObjectId id : ids) {
            ads_name name;
            if (acdbGetAdsName(name, id) == Acad::eOk) acedSSAdd(name, ss, ss);
        }
    }
    ~Set() { acedSSFree(ss); }
    Set(const Set&) = delete;
    Set& operator=(const Set&) = delete;

    ads_name ss = {0, 0};
};

// One item of a result list: a point (2-D or 3-D) or a real.
struct Item {
    int type = 0;
    double x = 0.0, y = 0.0, z = 0.0;
};

inline std::string Describe(const std::vector<Item>& items)
{
    std::string s;
    for (const Item& it : items) {
        char buf[128];
        if (it.type == RTREAL)
            std::snprintf(buf, sizeof buf, "%.9g ", it.x);
        else
            std::snprintf(buf, sizeof buf, "(%.9g %.9g %.9g) ", it.x, it.y, it.z);
        s += buf;
    }
    return s;
}

// Reads and releases the list.
inline std::vector<Item> TakeItems(resbuf* list)
{
    std::vector<Item> items;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        Item it;
        it.type = rb->restype;
        if (rb->restype == RTREAL) {
            it.x = rb->resval.rreal;
        } else if (rb->restype == RTPOINT || rb->restype == RT3DPOINT) {
            it.x = rb->resval.rpoint[0];
            it.y = rb->resval.rpoint[1];
            it.z = rb->resval.rpoint[2];
        }
        items.push_back(it);
    }
    acutRelRb(list);
    return items;
}

// Points expected as (x, y) or (x, y, z); a real as a lone value with type RTREAL.
// A case's name as a test name: anything but letters and digits becomes '_'.
inline std::string CaseName(const char* name)
{
    std::string s = name;
    for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
}

inline Item P(double x, double y, double z = 0.0) { return {RTPOINT, x, y, z}; }
inline Item P3(double x, double y, double z = 0.0) { return {RT3DPOINT, x, y, z}; }
inline Item R(double v) { return {RTREAL, v, 0.0, 0.0}; }

inline void ExpectItems(const std::vector<Item>& actual, const std::vector<Item>& expected, double tol = 1e-9)
{
    ASSERT_EQ(actual.size(), expected.size()) << Describe(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].type, expected[i].type) << "item " << i << ": " << Describe(actual);
        EXPECT_NEAR(actual[i].x, expected[i].x, tol) << "item " << i << ": " << Describe(actual);
        EXPECT_NEAR(actual[i].y, expected[i].y, tol) << "item " << i << ": " << Describe(actual);
        EXPECT_NEAR(actual[i].z, expected[i].z, tol) << "item " << i << ": " << Describe(actual);
    }
}

// The entities of a case, drawn into the working database.
struct Shape {
    enum Kind { kLine, kArc, kCircle, kPolyline, kText } kind = kLine;
    double a = 0, b = 0, c = 0, d = 0, e = 0;    // line ends / centre, radius, angles
    double nz = 1.0;                              // arc normal z
    std::vector<kvtest::V> verts;                 // polyline
    bool closed = true;
};

inline Shape Make(Shape::Kind kind, double a, double b, double c = 0, double d = 0, double e = 0)
{
    Shape s;
    s.kind = kind;
    s.a = a;
    s.b = b;
    s.c = c;
    s.d = d;
    s.e = e;
    return s;
}
inline Shape Line(double x1, double y1, double x2, double y2) { return Make(Shape::kLine, x1, y1, x2, y2); }
inline Shape Arc(double cx, double cy, double r, double start, double end, double nz = 1.0)
{
    Shape s = Make(Shape::kArc, cx, cy, r, start, end);
    s.nz = nz;
    return s;
}
inline Shape Circle(double cx, double cy, double r) { return Make(Shape::kCircle, cx, cy, r); }
inline Shape Poly(std::vector<kvtest::V> verts, bool closed = true)
{
    Shape s = Make(Shape::kPolyline, 0, 0);
    s.verts = std::move(verts);
    s.closed = closed;
    return s;
}
inline Shape Text(double x, double y) { return Make(Shape::kText, x, y); }

inline AcDbEntity* Build(const Shape& s)
{
    switch (s.kind) {
    case Shape::kLine: return new AcDbLine(AcGePoint3d(s.a, s.b, 0), AcGePoint3d(s.c, s.d, 0));
    case Shape::kArc:
        return new AcDbArc(AcGePoint3d(s.a, s.b, 0), AcGeVector3d(0, 0, s.nz), s.c, s.d, s.e);
    case Shape::kCircle: return new AcDbCircle(AcGePoint3d(s.a, s.b, 0), AcGeVector3d(0, 0, 1), s.c);
    case Shape::kPolyline: return kvtest::MakePolyline(s.verts, s.closed).release();
    case Shape::kText: {
        auto* t = new AcDbText;
        t->setPosition(AcGePoint3d(s.a, s.b, 0));
        t->setHeight(2.5);
        t->setTextString("M6");
        return t;
    }
    }
    return nullptr;
}

constexpr double kPi = 3.141592653589793;

}  // namespace extremes_test
