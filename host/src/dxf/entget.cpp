// Entities as the DXF groups that AutoLISP's entget shows, and the entity walk of entnext.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "database/kept_entity.h"
#include "dxf/bridge.h"
#include "host/dxf.h"
#include "host/runtime.h"

namespace {

using namespace cadhost::dxf;

// Looked up on every call rather than kept, so the walk follows whichever drawing is current. The
// result can be null, and the callers here test for it.
AcDbDatabase* workingDb() { return acdbHostApplicationServices()->workingDatabase(); }

// Appends result buffers to a list under construction.
class Groups {
public:
    // Frees a list that was never handed out. After release() the head is null, so the caller's
    // list is not touched.
    ~Groups() { acutRelRb(mHead); }
    // Passes ownership of the whole chain to the caller and empties the builder. Without clearing
    // both pointers the destructor would free a list the caller still holds.
    resbuf* release() {
        resbuf* h = mHead;
        mHead = mTail = nullptr;
        return h;
    }
    // Links a new buffer at the tail, so groups keep the order of the calls. mTail is meaningful
    // only while mHead is set, which is why the head is tested. The value is left for the caller
    // to fill in.
    resbuf* add(int code) {
        resbuf* rb = acutNewRb(code);
        if (mHead == nullptr) mHead = rb;
        else mTail->rbnext = rb;
        mTail = rb;
        return rb;
    }
    // acutNewString makes a copy that belongs to the list, so the source string may go away
    // afterwards.
    void str(int code, const std::string& v) { acutNewString(v.c_str(), add(code)->resval.rstring); }
    void real(int code, double v) { add(code)->resval.rreal = v; }
    void shrt(int code, int v) { add(code)->resval.rint = static_cast<short>(v); }
    void lng(int code, std::int32_t v) { add(code)->resval.rlong = v; }
    void point(int code, const Vec3& p) {
        resbuf* rb = add(code);
        rb->resval.rpoint[0] = p.x;
        rb->resval.rpoint[1] = p.y;
        rb->resval.rpoint[2] = p.z;
    }
    void name(int code, const ads_name n) {
        resbuf* rb = add(code);
        rb->resval.rlname[0] = n[0];
        rb->resval.rlname[1] = n[1];
    }

private:
    resbuf* mHead = nullptr;
    resbuf* mTail = nullptr;
};

// Chooses the union member from the code, since a result buffer is read back by its code alone.
// The codes not tested here fall through to the string case, such as 1000 for text and 1002 for a
// brace.
void xitem(Groups& g, const XItem& x) {
    if (x.code >= 1010 && x.code <= 1013) g.point(x.code, x.point);
    else if (x.code >= 1040 && x.code <= 1042) g.real(x.code, x.real);
    else if (x.code == 1070) g.shrt(x.code, x.integer);
    else if (x.code == 1071) g.lng(x.code, x.integer);
    else if (x.code == 1004) {
        resbuf* rb = g.add(1004);
        rb->resval.rbinary.clen = static_cast<short>(x.text.size());
        // The extra byte keeps the request above zero when the data is empty. It is not counted in
        // clen.
        rb->resval.rbinary.buf = static_cast<char*>(std::malloc(x.text.size() + 1));
        std::memcpy(rb->resval.rbinary.buf, x.text.data(), x.text.size());
    } else g.str(x.code, x.text);
}

// Adds the groups that follow the common entity ones, with a 100 marker opening each subclass. The
// branch is picked at compile time from the type the record holds, and a type without a branch
// adds nothing.
void geometry(Groups& g, const Geometry& geo) {
    std::visit([&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, Line>) {
            g.str(100, "AcDbLine");
            g.point(10, e.start);
            g.point(11, e.end);
            g.real(39, e.thickness);
            g.point(210, e.normal);
        } else if constexpr (std::is_same_v<T, Circle>) {
            g.str(100, "AcDbCircle");
            g.point(10, e.center);
            g.real(40, e.radius);
            g.real(39, e.thickness);
            g.point(210, e.normal);
        } else if constexpr (std::is_same_v<T, Arc>) {
            // An arc is written as a circle followed by its own part, so the centre and radius
            // stand under the circle's marker and only the two angles under AcDbArc.
            g.str(100, "AcDbCircle");
            g.point(10, e.center);
            g.real(40, e.radius);
            g.real(39, e.thickness);
            g.point(210, e.normal);
            g.str(100, "AcDbArc");
            g.real(50, e.startAngle);
            g.real(51, e.endAngle);
        } else if constexpr (std::is_same_v<T, PointEnt>) {
            g.str(100, "AcDbPoint");
            g.point(10, e.position);
            g.real(39, e.thickness);
            g.point(210, e.normal);
        } else if constexpr (std::is_same_v<T, LwPolyline>) {
            g.str(100, "AcDbPolyline");
            g.lng(90, static_cast<std::int32_t>(e.vertices.size()));
            // Bit 1 is closed and bit 128 is plinegen, so a closed polyline with both gives 129.
            // The LwPolyline overload of apply in entmake.cpp reads the same two bits back.
            g.shrt(70, (e.closed ? 1 : 0) | (e.plinegen ? 128 : 0));
            // One width for the whole polyline holds only if each vertex starts and ends with the
            // first vertex's start width. Widths 2/2 and 2/2 give 43 as 2, while 2/2 and 2/3 give
            // 0. Starting from false when there are no vertices keeps front() from being called on
            // an empty list.
            bool constant = !e.vertices.empty();
            for (const LwVertex& v : e.vertices)
                constant = constant && v.startWidth == e.vertices.front().startWidth && v.endWidth == v.startWidth;
            g.real(43, constant ? e.vertices.front().startWidth : 0.0);
            g.real(38, e.elevation);
            g.real(39, e.thickness);
            for (const LwVertex& v : e.vertices) {
                // The 10 must come first for each vertex: a reader starts a new vertex there and
                // gives the widths and bulge after it to that vertex.
                g.point(10, {v.x, v.y, 0});
                g.real(40, v.startWidth);
                g.real(41, v.endWidth);
                g.real(42, v.bulge);
                g.lng(91, 0);
            }
            g.point(210, e.normal);
        } else if constexpr (std::is_same_v<T, Polyline>) {
            g.str(100, e.is3d() ? "AcDb3dPolyline" : "AcDb2dPolyline");
            // 66 as 1 announces that vertex entities follow. Their coordinates are not part of
            // this list.
            g.shrt(66, 1);
            // This is not a vertex. For a 2D polyline only its z counts, and it carries the
            // elevation.
            g.point(10, {0, 0, e.is3d() ? 0 : e.elevation});
            g.shrt(70, e.flags);
            g.real(40, e.startWidth);
            g.real(41, e.endWidth);
            g.shrt(75, e.curveType);
            g.point(210, e.normal);
        } else if constexpr (std::is_same_v<T, Ellipse>) {
            g.str(100, "AcDbEllipse");
            g.point(10, e.center);
            g.point(11, e.majorAxis);
            g.point(210, e.normal);
            g.real(40, e.ratio);
            g.real(41, e.startParam);
            g.real(42, e.endParam);
        } else if constexpr (std::is_same_v<T, Spline>) {
            g.str(100, "AcDbSpline");
            g.point(210, e.normal);
            g.shrt(70, e.flags);
            g.shrt(71, e.degree);
            // The three counts come before the values, so a reader knows how many knots, control
            // points and fit points to expect.
            g.shrt(72, static_cast<int>(e.knots.size()));
            g.shrt(73, static_cast<int>(e.controlPoints.size()));
            g.shrt(74, static_cast<int>(e.fitPoints.size()));
            g.real(42, e.knotTolerance);
            g.real(43, e.controlTolerance);
            g.real(44, e.fitTolerance);
            // The tangents are optional, and an absent one is left out rather than shown as a zero
            // vector.
            if (e.startTangent) g.point(12, *e.startTangent);
            if (e.endTangent) g.point(13, *e.endTangent);
            // Each run is complete before the next begins, so a weight belongs to the control
            // point at the same position in its own run.
            for (double k : e.knots) g.real(40, k);
            for (double w : e.weights) g.real(41, w);
            for (const Vec3& p : e.controlPoints) g.point(10, p);
            for (const Vec3& p : e.fitPoints) g.point(11, p);
        } else if constexpr (std::is_same_v<T, Text>) {
            g.str(100, "AcDbText");
            g.real(39, e.thickness);
            g.point(10, e.position);
            g.real(40, e.height);
            g.str(1, e.value);
            g.real(50, e.rotation);
            g.real(41, e.widthFactor);
            g.real(51, e.oblique);
            g.str(7, e.style);
            g.shrt(71, e.generation);
            g.shrt(72, e.hAlign);
            // The group is present even when the text has no alignment point, and then shows the
            // origin.
            g.point(11, e.hasAlignPoint ? e.alignPoint : Vec3{});
            g.point(210, e.normal);
            // DXF gives text its subclass marker twice, with the vertical alignment after the
            // second one.
            g.str(100, "AcDbText");
            g.shrt(73, e.vAlign);
        } else if constexpr (std::is_same_v<T, MText>) {
            g.str(100, "AcDbMText");
            g.point(10, e.position);
            g.real(40, e.height);
            g.real(41, e.width);
            g.shrt(71, e.attachment);
            g.shrt(72, e.drawingDirection);
            std::string_view v = e.value;
            // Long text is cut into 3 groups of 250 bytes, with the remainder in the closing 1. A
            // value of 600 bytes gives two 3 groups and a 1 of 100. Exactly 250 bytes give a
            // single 1, and empty text still gives an empty 1.
            while (v.size() > 250) {
                g.str(3, std::string(v.substr(0, 250)));
                v.remove_prefix(250);
            }
            g.str(1, std::string(v));
            g.str(7, e.style);
            g.point(210, e.normal);
            g.real(50, e.rotation);
        } else if constexpr (std::is_same_v<T, Insert>) {
            g.str(100, "AcDbBlockReference");
            g.str(2, e.block);
            g.point(10, e.position);
            g.real(41, e.scale.x);
            g.real(42, e.scale.y);
            g.real(43, e.scale.z);
            g.real(50, e.rotation);
            g.point(210, e.normal);
        }
    }, geo);
}

const char* typeName(const Geometry& geo) {
    // Indexed by the variant's alternative, so the names must stay in the same order as the types
    // in Geometry.
    static const char* names[] = {"LINE", "CIRCLE", "ARC", "POINT", "LWPOLYLINE", "POLYLINE", "ELLIPSE", "SPLINE", "TEXT", "MTEXT", "INSERT", ""};
    return names[geo.index()];
}

// The live entity behind a name, or null.
AcDbEntity* entityOf(const ads_name ent) {
    // Callers must hold a HostAccess, as entGet does, because the pointer comes from peekObject
    // and no open or close guards it. An erased entity counts as not there.
    if (ent == nullptr) return nullptr;
    AcDbObjectId id;
    if (acdbGetObjectId(id, ent) != Acad::eOk || id.isNull() || id.isErased()) return nullptr;
    return AcDbEntity::cast(cadhost::peekObject(id));
}

// With no application list nothing matches, so no extended data is shown. Items that are not
// strings are skipped.
bool wanted(const std::string& app, const resbuf* apps) {
    for (const resbuf* p = apps; p != nullptr; p = p->rbnext)
        if (p->restype == RTSTR && p->resval.rstring && cadhost::wcMatch(app.c_str(), p->resval.rstring, true)) return true;
    return false;
}

// An entity kept as read shows its groups as the file has them (angles in degrees, handles of
// objects the drawing holds as names, those of others left out), points as one item each.
resbuf* keptGroups(const ads_name ent, const cadhost::KeptEntity* k, const resbuf* apps, bool withXData) {
    using cadhost::ValueKind;
    // Only the first part is shown, so the entity must have at least one.
    const cadhost::RawObject& o = k->parts()->front();
    AcDbDatabase* db = k->database();
    Groups g;
    g.name(-1, ent);
    g.str(0, o.type);
    // appWanted tells whether the application section being read was asked for, and xdata whether
    // the -3 has been written yet.
    bool xdata = false, appWanted = false;
    for (std::size_t i = 0; i < o.tags.size(); ++i) {
        const cadhost::RawTag& t = o.tags[i];
        // A 1001 opens the section of one application, and the answer found here holds until the
        // next 1001. If ABC was asked for and XYZ was not, the tags 1001 ABC, 1000 a, 1001 XYZ,
        // 1000 b come out as -3, 1001 ABC, 1000 a.
        if (t.code == 1001) {
            // Leaves the loop and not just this tag, so nothing from the first 1001 onwards is
            // shown.
            if (!withXData) break;
            appWanted = wanted(t.value, apps);
            if (appWanted && !xdata) g.add(-3);
            xdata = xdata || appWanted;
        }
        if (t.code >= 1000 && !appWanted) continue;
        const char* v = t.value.c_str();
        switch (cadhost::valueKind(t.code)) {
        case ValueKind::String: g.str(t.code, t.value); break;
        case ValueKind::Real: g.real(t.code, std::strtod(v, nullptr)); break;
        case ValueKind::Short: g.shrt(t.code, static_cast<int>(std::strtol(v, nullptr, 10))); break;
        case ValueKind::Long: g.lng(t.code, static_cast<std::int32_t>(std::strtol(v, nullptr, 10))); break;
        case ValueKind::Int64: g.add(t.code)->resval.mnInt64 = std::strtoll(v, nullptr, 10); break;
        case ValueKind::Point: {
            Vec3 p{std::strtod(v, nullptr), 0, 0};
            // The file keeps a coordinate per tag, with y at code + 10 and z at code + 20. Tags
            // 10, 20 and 30 become one 10 group. Moving i on consumes them, so they do not show up
            // again as reals. A missing y or z stays 0, as in a 2D vertex where the next tag is
            // another 10. t still refers to the x tag here.
            if (i + 1 < o.tags.size() && o.tags[i + 1].code == t.code + 10) p.y = std::strtod(o.tags[++i].value.c_str(), nullptr);
            if (i + 1 < o.tags.size() && o.tags[i + 1].code == t.code + 20) p.z = std::strtod(o.tags[++i].value.c_str(), nullptr);
            g.point(t.code, p);
            break;
        }
        case ValueKind::Name: {
            AcDbObjectId id;
            ads_name n;
            // Both steps must succeed before the group is added, so an unresolved handle leaves no
            // half-filled name behind.
            if (db && db->getAcDbObjectId(id, false, AcDbHandle(cadhost::parseHandle(t.value))) == Acad::eOk &&
                acdbGetAdsName(n, id) == Acad::eOk)
                g.name(t.code, n);
            break;
        }
        case ValueKind::Binary: {
            std::string bytes;
            // Two hex digits make a byte, so 0AFF becomes the bytes 10 and 255. A single digit
            // left at the end is ignored.
            for (std::size_t k2 = 0; k2 + 1 < t.value.size(); k2 += 2) bytes += static_cast<char>(std::strtol(t.value.substr(k2, 2).c_str(), nullptr, 16));
            resbuf* rb = g.add(t.code);
            rb->resval.rbinary.clen = static_cast<short>(bytes.size());
            rb->resval.rbinary.buf = static_cast<char*>(std::malloc(bytes.size() + 1));
            std::memcpy(rb->resval.rbinary.buf, bytes.data(), bytes.size());
            break;
        }
        default: break;  // a code no result buffer holds
        }
    }
    return g.release();
}

resbuf* entGet(const ads_name ent, const resbuf* apps, bool withXData) {
    // Held until the list is complete, because e is a peeked pointer that is used throughout.
    cadhost::HostAccess access;
    AcDbEntity* e = entityOf(ent);
    if (auto* k = cadhost::KeptEntity::cast(e)) return keptGroups(ent, k, apps, withXData);
    Entity rec;
    // The null test has to come first, as entityRecord is given the pointer. An entity that cannot
    // be turned into a record yields null rather than a partial list.
    if (e == nullptr || !entityRecord(e, rec)) return nullptr;
    Groups g;
    g.name(-1, ent);
    g.str(0, typeName(rec.geometry));
    ads_name owner = {0, 0};
    if (acdbGetAdsName(owner, e->ownerId()) == Acad::eOk) g.name(330, owner);
    g.str(5, e->handle().toString());
    g.str(100, "AcDbEntity");
    g.str(8, rec.common.layer);
    // Linetype and colour are shown only when they differ from the default. A missing 62 therefore
    // means 256, by layer, while 0, by block, is written out.
    if (!rec.common.linetype.empty()) g.str(6, rec.common.linetype);
    if (rec.common.color != 256) g.shrt(62, rec.common.color);
    geometry(g, rec.geometry);
    if (withXData) {
        bool any = false;
        for (const XApp& a : rec.common.xdata) {
            bool wanted = false;
            for (const resbuf* p = apps; p != nullptr && !wanted; p = p->rbnext)
                if (p->restype == RTSTR && p->resval.rstring && cadhost::wcMatch(a.name.c_str(), p->resval.rstring, true)) wanted = true;
            if (!wanted) continue;
            // One -3 stands before the first matching application, and none is added when nothing
            // matches.
            if (!any) g.add(-3);
            any = true;
            g.str(1001, a.name);
            for (const XItem& x : a.items) xitem(g, x);
        }
    }
    return g.release();
}

int nameOf(AcDbObjectId id, ads_name result) {
    return acdbGetAdsName(result, id) == Acad::eOk ? RTNORM : RTERROR;
}

}  // namespace

// Returns a new list that the caller must free with acutRelRb, or null when the name gives no
// entity.
resbuf* acdbEntGet(const ads_name ent) { return entGet(ent, nullptr, false); }

resbuf* acdbEntGetX(const ads_name ent, const resbuf* apps) { return entGet(ent, apps, true); }

int acdbEntLast(ads_name result) {
    cadhost::HostAccess access;
    AcDbDatabase* db = workingDb();
    auto* model = db ? AcDbBlockTableRecord::cast(cadhost::peekObject(db->modelSpaceId())) : nullptr;
    if (model == nullptr) return RTERROR;
    const auto& ids = model->entityIds();
    // Walks back from the end, so erased entities at the tail are passed over and the last live
    // one is returned.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (!it->isErased()) return nameOf(*it, result);
    return RTERROR;
}

int acdbEntNext(const ads_name ent, ads_name result) {
    cadhost::HostAccess access;
    AcDbDatabase* db = workingDb();
    const AcDbBlockTableRecord* owner = nullptr;
    AcDbObjectId from;
    // A null name or a pair of zeros asks for the first entity, and that walk is in model space.
    if (ent == nullptr || (ent[0] == 0 && ent[1] == 0)) {
        owner = db ? AcDbBlockTableRecord::cast(cadhost::peekObject(db->modelSpaceId())) : nullptr;
    } else {
        AcDbEntity* e = nullptr;
        // Erasure is not tested here, unlike in entityOf. It matters only for the entities the
        // walk returns.
        if (acdbGetObjectId(from, ent) == Acad::eOk && !from.isNull())
            e = AcDbEntity::cast(cadhost::peekObject(from));
        if (e == nullptr) return RTERROR;
        // The walk goes on in the block that owns the given entity, so it ends with that block
        // instead of moving on to another.
        owner = AcDbBlockTableRecord::cast(cadhost::peekObject(e->ownerId()));
    }
    if (owner == nullptr) return RTERROR;
    const auto& ids = owner->entityIds();
    std::size_t i = 0;
    if (!from.isNull()) {
        while (i < ids.size() && ids[i] != from) ++i;
        // An entity its owner does not list has no successor, so this is an error and not a
        // restart from the beginning.
        if (i == ids.size()) return RTERROR;
        ++i;
    }
    // Reached with i at 0 for a fresh walk, or one past the given entity. Running out of live
    // entities gives RTERROR, which is how a caller's loop ends.
    for (; i < ids.size(); ++i)
        if (!ids[i].isErased()) return nameOf(ids[i], result);
    return RTERROR;
}

int acdbHandEnt(const char* handle, ads_name entres) {
    AcDbDatabase* db = workingDb();
    if (db == nullptr || handle == nullptr || *handle == '\0') return RTERROR;
    std::uint64_t value = 0;
    for (const char* p = handle; *p; ++p) {
        int digit;
        char c = *p;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return RTERROR;
        // With the top four bits in use, another digit would push them out. Sixteen significant
        // digits are accepted and a seventeenth is refused, while leading zeros do not count.
        if (value >> 60) return RTERROR;
        // The text 1F gives 1, then 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    AcDbObjectId id;
    // Zero is no object's handle, so a text of zeros only is refused before the lookup.
    if (value == 0 || db->getAcDbObjectId(id, false, AcDbHandle(value)) != Acad::eOk || id.isErased()) return RTERROR;
    return nameOf(id, entres);
}
