// The editor fixture with typed command items (text, points, names, sets), a text picture of
// model space to see that a refused command changed nothing, and readers of what commands drew.
#pragma once

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "host/dxf.h"

namespace kvtest {

// One command item as acedCmd gets it.
struct Item {
    short type = RTSTR;
    std::string text;
    // A real travels in the first coordinate.
    double point[3] = {0, 0, 0};
    ads_name name = {0, 0};
};

inline Item itemOf(short type) {
    Item i;
    i.type = type;
    return i;
}
inline Item S(const std::string& text) {
    Item i = itemOf(RTSTR);
    i.text = text;
    return i;
}
inline Item P(double x, double y, double z = 0) {
    Item i = itemOf(RT3DPOINT);
    i.point[0] = x, i.point[1] = y, i.point[2] = z;
    return i;
}
// Differs from P only in the type; z stays 0.
inline Item P2(double x, double y) {
    Item i = P(x, y);
    i.type = RTPOINT;
    return i;
}
inline Item E(AcDbObjectId id) {
    Item i = itemOf(RTENAME);
    EXPECT_EQ(acdbGetAdsName(i.name, id), Acad::eOk);
    return i;
}
// Copies the name, not the set, so the set must not be freed before the command has run.
inline Item SS(const ads_name ss) {
    Item i = itemOf(RTPICKS);
    i.name[0] = ss[0], i.name[1] = ss[1];
    return i;
}
inline Item R(double v) {
    Item i = itemOf(RTREAL);
    i.point[0] = v;
    return i;
}

// Tests build a list of items with the short functions above and run it with cmd(). To show that a
// command changed nothing, they compare drawing() from before and after it.
class CommandFixture : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // With CMDECHO at 0, commands run by acedCmd do not echo their prompts and input.
        setShort("CMDECHO", 0);
        cadhost::takePrinted();
    }

    // Runs the items as acedCmd gets them (the first names the command).
    static int cmd(const std::vector<Item>& items) {
        // Sized once and never grown, because the buffers are linked by their addresses. The
        // vector owns them, so the chain must not be given to acutRelRb.
        std::vector<resbuf> rbs(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            resbuf& rb = rbs[i];
            rb.restype = items[i].type;
            switch (items[i].type) {
            // Points into the item's own text without copying it. The items outlive the call, so
            // the pointer holds as long as it is needed.
            case RTSTR: rb.resval.rstring = const_cast<char*>(items[i].text.c_str()); break;
            case RTREAL: rb.resval.rreal = items[i].point[0]; break;
            case RTENAME:
            case RTPICKS: rb.resval.rlname[0] = items[i].name[0], rb.resval.rlname[1] = items[i].name[1]; break;
            // Points of both types carry three coordinates.
            default:
                for (int k = 0; k < 3; ++k) rb.resval.rpoint[k] = items[i].point[k];
                break;
            }
            rb.rbnext = i + 1 < items.size() ? &rbs[i + 1] : nullptr;
        }
        return acedCmd(rbs.data());
    }

    // Every entity of model space, erased ones marked, with its groups as entget gives them.
    std::string drawing() const {
        AcDbBlockTableRecord* model = nullptr;
        EXPECT_EQ(acdbOpenObject(model, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
        // The ids are copied and the record is closed before any entity is read.
        const std::vector<AcDbObjectId> ids = model->entityIds();
        model->close();
        std::string out;
        for (AcDbObjectId id : ids) {
            out += id.handle().toString();
            ads_name n;
            // An erased entity, or one without a name, is not asked for its groups. Its line then
            // reads like "2A erased", so erasing shows up as a difference in the text.
            resbuf* list = id.isErased() || acdbGetAdsName(n, id) != Acad::eOk ? nullptr : acdbEntGet(n);
            if (list == nullptr) out += " erased";
            for (const resbuf* p = list; p != nullptr; p = p->rbnext) out += " " + groupText(p);
            acutRelRb(list);
            out += "\n";
        }
        return out;
    }

    // Writes one group as code=value, the value taken from the union member that the code's kind
    // calls for; reading another member would give nonsense.
    static std::string groupText(const resbuf* p) {
        std::string t = std::to_string(p->restype) + "=";
        char buf[96];
        switch (cadhost::valueKind(p->restype)) {
        case cadhost::ValueKind::String: return t + (p->resval.rstring ? p->resval.rstring : "");
        // Seventeen digits tell any two doubles apart, so a change in the last bit is still seen.
        case cadhost::ValueKind::Real: std::snprintf(buf, sizeof buf, "%.17g", p->resval.rreal); return t + buf;
        case cadhost::ValueKind::Short: return t + std::to_string(p->resval.rint);
        case cadhost::ValueKind::Long: return t + std::to_string(p->resval.rlong);
        case cadhost::ValueKind::Point:
            // Each number takes at most 24 characters, so three with their commas need 75 bytes
            // with the final null, and buf has 96.
            std::snprintf(buf, sizeof buf, "%.17g,%.17g,%.17g", p->resval.rpoint[0], p->resval.rpoint[1],
                          p->resval.rpoint[2]);
            return t + buf;
        default: return t;   // names: the handle already heads the line
        }
    }

    // Gives a null id when there is no last entity or its name has no id.
    AcDbObjectId lastEntity() const {
        ads_name n;
        AcDbObjectId id;
        if (acdbEntLast(n) != RTNORM || acdbGetObjectId(id, n) != Acad::eOk) return {};
        return id;
    }

    static bool erased(AcDbObjectId id) { return id.isErased(); }

    AcDbObjectId addArc(double cx, double cy, double r, double a0, double a1, double normalZ = 1.0, double z = 0.0) {
        return add(new AcDbArc(AcGePoint3d(cx, cy, z), AcGeVector3d(0, 0, normalZ), r, a0, a1));
    }

    // The bulge belongs to the segment from this vertex to the next: 0 is straight, 1 a half
    // circle, and the sign gives the direction.
    struct V {
        double x, y, bulge;
    };
    AcDbObjectId addPolyline(const std::vector<V>& verts, bool closed = false, double elevation = 0.0) {
        auto* pl = new AcDbPolyline;
        for (unsigned i = 0; i < verts.size(); ++i)
            pl->addVertexAt(i, AcGePoint2d(verts[i].x, verts[i].y), verts[i].bulge);
        pl->setClosed(closed);
        pl->setElevation(elevation);
        return add(pl);
    }

    // A new selection set of the ids, in order; the test frees it.
    static void setOf(const std::vector<AcDbObjectId>& ids, ads_name ss) {
        // Two null names make a new, empty set. The calls below add to it in place, with ss as
        // both source and result. A failed ASSERT leaves only this function, and the calling test
        // goes on.
        ASSERT_EQ(acedSSAdd(nullptr, nullptr, ss), RTNORM);
        for (AcDbObjectId id : ids) {
            ads_name n;
            ASSERT_EQ(acdbGetAdsName(n, id), Acad::eOk);
            ASSERT_EQ(acedSSAdd(n, ss, ss), RTNORM);
        }
    }
};

}  // namespace kvtest
