// The test drawing: polylines written as lists of (x, y, bulge) vertices, entities appended to
// model space, and DrawingTest, a fresh session per test after which nothing may be left open,
// no selection set or result buffer left over, and the strict host must have seen no fault.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/database.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/strict.h"

namespace kvtest {

// One polyline vertex; the widths matter only to the tests that give them.
struct V {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
};

inline std::unique_ptr<AcDbPolyline> MakePolyline(const std::vector<V>& verts, bool closed = true)
{
    auto pl = std::make_unique<AcDbPolyline>();
    for (const V& v : verts)
        pl->addVertexAt(pl->numVerts(), AcGePoint2d(v.x, v.y), v.bulge, v.startWidth, v.endWidth);
    pl->setClosed(closed);
    return pl;
}

inline std::vector<V> VerticesOf(const AcDbPolyline* pl)
{
    std::vector<V> out;
    for (unsigned int i = 0; i < pl->numVerts(); ++i) {
        V v;
        AcGePoint2d pt;
        pl->getPointAt(i, pt);
        v.x = pt.x;
        v.y = pt.y;
        pl->getBulgeAt(i, v.bulge);
        pl->getWidthsAt(i, v.startWidth, v.endWidth);
        out.push_back(v);
    }
    return out;
}

// The same closed outline walked the other way: vertices reversed, every arc turning the other way.
inline std::vector<V> Reversed(const std::vector<V>& verts)
{
    const std::size_t n = verts.size();
    std::vector<V> out;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = n - 1 - k;
        // The segment that ended at vertex i now starts there.
        out.push_back({verts[i].x, verts[i].y, -verts[(i + n - 1) % n].bulge});
    }
    return out;
}

inline std::string Describe(const std::vector<V>& verts)
{
    std::string s;
    for (const V& v : verts)
        s += "(" + std::to_string(v.x) + "," + std::to_string(v.y) + " b" + std::to_string(v.bulge) + ") ";
    return s;
}

// Points and bulges within the tolerance; widths are not compared.
inline void ExpectVertices(const std::vector<V>& actual, const std::vector<V>& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size()) << Describe(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "vertex " << i << ": " << Describe(actual);
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "vertex " << i << ": " << Describe(actual);
        EXPECT_NEAR(actual[i].bulge, expected[i].bulge, tolerance) << "vertex " << i << ": " << Describe(actual);
    }
}

// Items of a list as "code:value".
inline std::vector<std::string> XDataItems(const resbuf* list)
{
    std::vector<std::string> items;
    for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext) {
        std::string value;
        if (rb->restype == 1040 || rb->restype == 1042) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", rb->resval.rreal);
            value = buf;
        } else {
            value = rb->resval.rstring != nullptr ? rb->resval.rstring : "";
        }
        items.push_back(std::to_string(rb->restype) + ":" + value);
    }
    return items;
}

// The extended data of one application on an object, as XDataItems gives it.
inline std::vector<std::string> XDataItems(AcDbObjectId id, const char* app)
{
    AcDbObject* obj = nullptr;
    EXPECT_EQ(acdbOpenObject(obj, id, AcDb::kForRead), Acad::eOk);
    if (obj == nullptr) return {};
    resbuf* list = obj->xData(app);
    obj->close();
    std::vector<std::string> items = XDataItems(list);
    acutRelRb(list);
    return items;
}

// Appends to model space and closes everything; answers the new id.
inline AcDbObjectId AddToModelSpace(AcDbDatabase* db, AcDbEntity* entity)
{
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    AcDbObjectId id;
    EXPECT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(table->getAt("*Model_Space", space, AcDb::kForWrite), Acad::eOk);
    table->close();
    EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
    space->close();
    entity->close();
    return id;
}

inline AcDbObjectId AddLayer(AcDbDatabase* db, const char* name)
{
    AcDbLayerTable* table = nullptr;
    AcDbObjectId id;
    EXPECT_EQ(db->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    if (table == nullptr) return id;
    auto* rec = new AcDbLayerTableRecord;
    EXPECT_EQ(rec->setName(name), Acad::eOk);
    EXPECT_EQ(table->add(id, rec), Acad::eOk);
    rec->close();
    table->close();
    return id;
}

inline std::vector<AcDbObjectId> ModelSpaceIds(AcDbDatabase* db)
{
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    db->getBlockTable(table, AcDb::kForRead);
    table->getAt("*Model_Space", space, AcDb::kForRead);
    table->close();
    AcDbBlockTableRecordIterator* iter = nullptr;
    space->newIterator(iter);
    std::vector<AcDbObjectId> ids;
    for (iter->start(); !iter->done(); iter->step()) {
        AcDbObjectId id;
        iter->getEntityId(id);
        ids.push_back(id);
    }
    delete iter;
    space->close();
    return ids;
}

inline void ExpectNothingOpenAndNoFaults()
{
    EXPECT_EQ(cadhost::openObjectCount(), 0);
    EXPECT_EQ(cadhost::strictFaults(), 0) << cadhost::strictFaultLog();
}

// A fresh session and its working drawing per test.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cadhost::resetSession();
        cadhost::resetStrictFaults();
        db = acdbHostApplicationServices()->workingDatabase();
        ASSERT_NE(db, nullptr);
        cadhost::takePrinted();
        setsBefore = cadhost::liveSelectionSetCount();
        resbufsBefore = cadhost::liveResbufCount();
    }

    void TearDown() override
    {
        ExpectNothingOpenAndNoFaults();
        EXPECT_EQ(cadhost::liveSelectionSetCount(), setsBefore);
        EXPECT_EQ(cadhost::liveResbufCount(), resbufsBefore);
    }

    AcDbObjectId Add(AcDbEntity* entity) { return AddToModelSpace(db, entity); }

    AcDbObjectId AddPolyline(const std::vector<V>& verts, bool closed = true)
    {
        return Add(MakePolyline(verts, closed).release());
    }

    AcDbObjectId AddLayer(const char* name) { return kvtest::AddLayer(db, name); }

    // The vertices of a polyline of the drawing; none when it does not open.
    std::vector<V> Read(AcDbObjectId id, bool* closed = nullptr)
    {
        AcDbPolyline* pl = nullptr;
        EXPECT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
        if (pl == nullptr) return {};
        std::vector<V> out = VerticesOf(pl);
        if (closed != nullptr) *closed = pl->isClosed();
        pl->close();
        return out;
    }

    std::vector<AcDbObjectId> ModelSpaceIds() { return kvtest::ModelSpaceIds(db); }
    int ModelSpaceCount() { return static_cast<int>(ModelSpaceIds().size()); }

    AcDbDatabase* db = nullptr;
    int setsBefore = 0;
    long resbufsBefore = 0;
};

}  // namespace kvtest
