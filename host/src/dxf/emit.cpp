// Plain records into ASCII DXF, as R2000 (AC1015) with handles and owners, or as R12 (AC1009),
// where lightweight polylines become POLYLINE/VERTEX and splines and ellipses 3-D/2-D polylines.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>
#include <unordered_set>
#include <variant>

#include "dxf/records.h"
#include "dxf/tags.h"
#include "dxf/text.h"

namespace cadhost::dxf {

namespace {

constexpr double kRadToDeg = 180.0 / kPi;

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool iequals(std::string_view a, std::string_view b) { return upper(a) == upper(b); }

// A point on a NURBS curve by de Boor's algorithm in homogeneous coordinates.
Vec3 splinePoint(const Spline& s, double u) {
    const int p = s.degree;
    const std::size_t n = s.controlPoints.size();
    std::size_t k = static_cast<std::size_t>(p);
    while (k + 1 < n && s.knots[k + 1] <= u) ++k;
    struct H { double x, y, z, w; };
    std::vector<H> d(static_cast<std::size_t>(p) + 1);
    for (int j = 0; j <= p; ++j) {
        const Vec3& c = s.controlPoints[k - static_cast<std::size_t>(p) + static_cast<std::size_t>(j)];
        double w = s.weights.empty() ? 1.0 : s.weights[k - static_cast<std::size_t>(p) + static_cast<std::size_t>(j)];
        d[static_cast<std::size_t>(j)] = {c.x * w, c.y * w, c.z * w, w};
    }
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            std::size_t i = k - static_cast<std::size_t>(p) + static_cast<std::size_t>(j);
            double den = s.knots[i + static_cast<std::size_t>(p) + 1 - static_cast<std::size_t>(r)] - s.knots[i];
            double a = den == 0 ? 0 : (u - s.knots[i]) / den;
            H& hi = d[static_cast<std::size_t>(j)];
            const H& lo = d[static_cast<std::size_t>(j) - 1];
            hi = {(1 - a) * lo.x + a * hi.x, (1 - a) * lo.y + a * hi.y, (1 - a) * lo.z + a * hi.z, (1 - a) * lo.w + a * hi.w};
        }
    }
    const H& r = d[static_cast<std::size_t>(p)];
    double w = r.w == 0 ? 1 : r.w;
    return {r.x / w, r.y / w, r.z / w};
}

// Points along a spline: each knot span is cut into equal parameter steps.
std::vector<Vec3> sampleSpline(const Spline& s) {
    if (s.controlPoints.empty()) return s.fitPoints;
    constexpr int kStepsPerSpan = 16;
    std::vector<Vec3> pts;
    const std::size_t p = static_cast<std::size_t>(s.degree);
    const std::size_t n = s.controlPoints.size();
    if (n <= p) return s.controlPoints;
    for (std::size_t k = p; k < n; ++k) {
        double a = s.knots[k], b = s.knots[k + 1];
        if (b <= a) continue;
        for (int i = 0; i < kStepsPerSpan; ++i) pts.push_back(splinePoint(s, a + (b - a) * i / kStepsPerSpan));
    }
    pts.push_back(splinePoint(s, s.knots[n]));
    return pts;
}

// Points of an ellipse in world coordinates, start to end parameter.
std::vector<Vec3> sampleEllipse(const Ellipse& e, bool& closed) {
    Vec3 n = e.normal;
    double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (nl == 0) n = {0, 0, 1}, nl = 1;
    n = {n.x / nl, n.y / nl, n.z / nl};
    const Vec3& a = e.majorAxis;
    Vec3 b{n.y * a.z - n.z * a.y, n.z * a.x - n.x * a.z, n.x * a.y - n.y * a.x};
    b = {b.x * e.ratio, b.y * e.ratio, b.z * e.ratio};
    double start = e.startParam, end = e.endParam;
    while (end <= start) end += 2 * kPi;
    closed = std::abs(end - start - 2 * kPi) < 1e-9;
    int steps = std::max(4, static_cast<int>(std::ceil((end - start) / (2 * kPi) * 64)));
    std::vector<Vec3> pts;
    for (int i = 0; i <= steps; ++i) {
        if (closed && i == steps) break;
        double t = start + (end - start) * i / steps;
        double c = std::cos(t), s = std::sin(t);
        pts.push_back({e.center.x + a.x * c + b.x * s, e.center.y + a.y * c + b.y * s, e.center.z + a.z * c + b.z * s});
    }
    return pts;
}

class Emitter {
public:
    Emitter(const Drawing& d, const WriteOptions& o) : mIn(d), mOpt(o), mW(mOut) {
        mW.setPrecision(o.precision >= 16 ? 0 : o.precision);
        mR12 = o.format == Format::R12;
    }
    std::string run();

private:
    void prepare();
    std::uint64_t fresh() { return mNext++; }
    void noteMax(std::uint64_t h) { mNext = std::max(mNext, h + 1); }

    void header();
    void classes();
    void tables();
    void blocks();
    void objects();
    void tableHead(std::string_view name, std::uint64_t handle, std::size_t count, bool dimstyle = false);
    void entryHead(std::string_view type, std::uint64_t handle, std::uint64_t owner, std::string_view subclass);
    void endtab() { mW.str(0, "ENDTAB"); }

    void entity(const Entity& e, std::uint64_t owner);
    void entityHead(std::string_view type, const Common& c, std::uint64_t handle, std::uint64_t owner, std::string_view layer);
    void xdata(const Common& c);
    void normal(const Vec3& n);
    void thickness(double t) { if (t != 0) mW.real(39, t); }
    void angle(int code, double radians);
    void polylineR12(const Common& c, const std::vector<PolyVertex>& vertices, int flags, double elevation, const Vec3& n, std::uint64_t owner);

    const Drawing& mIn;
    WriteOptions mOpt;
    std::string mOut;
    TagWriter mW;
    bool mR12 = false;
    std::uint64_t mNext = 1;

    std::vector<LayerRec> mLayers;
    std::vector<LinetypeRec> mLinetypes;
    std::vector<StyleRec> mStyles;
    std::vector<AppIdRec> mApps;
    std::vector<BlockRec> mBlocks;  // copies with handles filled, entities not copied
    std::uint64_t mModelRecord = 0, mPaperRecord = 0, mModelBegin = 0, mModelEnd = 0, mPaperBegin = 0, mPaperEnd = 0;
    std::uint64_t mTable[9] = {};
    std::uint64_t mVport = 0, mDimstyle = 0;
    std::uint64_t mRootDict = 0, mGroupDict = 0, mLayoutDict = 0, mModelLayout = 0, mPaperLayout = 0;
};

void Emitter::prepare() {
    auto scan = [&](const std::vector<Entity>& list) {
        for (const Entity& e : list) {
            noteMax(e.common.handle);
            if (auto* p = std::get_if<Polyline>(&e.geometry)) {
                for (const PolyVertex& v : p->vertices) noteMax(v.handle);
                noteMax(p->seqendHandle);
            }
        }
    };
    scan(mIn.modelSpace);
    for (const BlockRec& b : mIn.blocks) {
        noteMax(b.handle), noteMax(b.beginHandle), noteMax(b.endHandle);
        scan(b.entities);
    }
    for (const auto& r : mIn.layers) noteMax(r.handle);
    for (const auto& r : mIn.linetypes) noteMax(r.handle);
    for (const auto& r : mIn.styles) noteMax(r.handle);
    for (const auto& r : mIn.appids) noteMax(r.handle);
    noteMax(mIn.modelSpaceHandle);
    noteMax(mIn.paperSpaceHandle);

    mLayers = mIn.layers;
    mLinetypes = mIn.linetypes;
    mStyles = mIn.styles;
    mApps = mIn.appids;
    auto findLayer = [&](std::string_view n) { return std::find_if(mLayers.begin(), mLayers.end(), [&](const LayerRec& r) { return iequals(r.name, n); }); };
    auto findLtype = [&](std::string_view n) { return std::find_if(mLinetypes.begin(), mLinetypes.end(), [&](const LinetypeRec& r) { return iequals(r.name, n); }); };
    auto findStyle = [&](std::string_view n) { return std::find_if(mStyles.begin(), mStyles.end(), [&](const StyleRec& r) { return iequals(r.name, n); }); };
    auto findApp = [&](std::string_view n) { return std::find_if(mApps.begin(), mApps.end(), [&](const AppIdRec& r) { return iequals(r.name, n); }); };

    auto named = [](auto rec, std::string_view name) {
        rec.name = std::string(name);
        return rec;
    };
    if (findLayer("0") == mLayers.end()) mLayers.insert(mLayers.begin(), named(LayerRec{}, "0"));
    for (const char* lt : {"Continuous", "ByLayer", "ByBlock"})
        if (findLtype(lt) == mLinetypes.end()) mLinetypes.insert(mLinetypes.begin(), named(LinetypeRec{}, lt));
    if (findStyle("Standard") == mStyles.end()) mStyles.insert(mStyles.begin(), named(StyleRec{}, "Standard"));
    if (findApp("ACAD") == mApps.end()) mApps.insert(mApps.begin(), named(AppIdRec{}, "ACAD"));

    // Names already looked at, so that each distinct name is searched for once.
    std::unordered_set<std::string> seenLayers, seenLinetypes;
    auto need = [&](const std::vector<Entity>& list) {
        for (const Entity& e : list) {
            const Common& c = e.common;
            if (seenLayers.insert(c.layer).second && findLayer(c.layer) == mLayers.end()) mLayers.push_back(named(LayerRec{}, c.layer));
            if (!c.linetype.empty() && seenLinetypes.insert(c.linetype).second && findLtype(c.linetype) == mLinetypes.end())
                mLinetypes.push_back(named(LinetypeRec{}, c.linetype));
            for (const XApp& a : c.xdata)
                if (findApp(a.name) == mApps.end()) mApps.push_back(named(AppIdRec{}, a.name));
            if (auto* t = std::get_if<Text>(&e.geometry); t && findStyle(t->style) == mStyles.end()) mStyles.push_back(named(StyleRec{}, t->style));
            if (auto* t = std::get_if<MText>(&e.geometry); t && findStyle(t->style) == mStyles.end()) mStyles.push_back(named(StyleRec{}, t->style));
        }
    };
    need(mIn.modelSpace);
    for (const BlockRec& b : mIn.blocks) need(b.entities);
    for (const LayerRec& l : std::vector<LayerRec>(mLayers))
        if (findLtype(l.linetype) == mLinetypes.end()) mLinetypes.push_back(named(LinetypeRec{}, l.linetype));

    for (auto& r : mLinetypes)
        if (iequals(r.name, "Continuous") && r.description.empty()) r.description = "Solid line";
    for (auto& r : mLayers) if (!r.handle) r.handle = fresh();
    for (auto& r : mLinetypes) if (!r.handle) r.handle = fresh();
    for (auto& r : mStyles) if (!r.handle) r.handle = fresh();
    for (auto& r : mApps) if (!r.handle) r.handle = fresh();
    for (const BlockRec& b : mIn.blocks) {
        BlockRec c;
        c.name = b.name;
        c.layer = b.layer;
        c.base = b.base;
        c.flags = b.flags;
        c.handle = b.handle ? b.handle : fresh();
        c.beginHandle = b.beginHandle ? b.beginHandle : fresh();
        c.endHandle = b.endHandle ? b.endHandle : fresh();
        mBlocks.push_back(std::move(c));
    }
    mModelRecord = mIn.modelSpaceHandle ? mIn.modelSpaceHandle : fresh();
    mPaperRecord = mIn.paperSpaceHandle ? mIn.paperSpaceHandle : fresh();
    for (auto* h : {&mModelBegin, &mModelEnd, &mPaperBegin, &mPaperEnd, &mVport, &mDimstyle, &mRootDict, &mGroupDict, &mLayoutDict, &mModelLayout, &mPaperLayout})
        *h = fresh();
    for (auto& t : mTable) t = fresh();
}

std::string Emitter::run() {
    std::size_t estimate = 4096;
    for (const Entity& e : mIn.modelSpace) {
        estimate += 200;
        if (auto* p = std::get_if<LwPolyline>(&e.geometry)) estimate += p->vertices.size() * 60;
    }
    mOut.reserve(estimate);
    prepare();
    header();
    if (!mR12) classes();
    tables();
    blocks();
    mW.str(0, "SECTION");
    mW.str(2, "ENTITIES");
    for (const Entity& e : mIn.modelSpace) entity(e, mModelRecord);
    mW.str(0, "ENDSEC");
    if (!mR12) objects();
    mW.str(0, "EOF");
    const std::string codepage = encodeForOldFile(mOut);
    if (codepage != "ANSI_1252") {
        const std::string placeholder = "$DWGCODEPAGE\n  3\nANSI_1252\n";
        const std::size_t at = mOut.find(placeholder);
        if (at != std::string::npos) mOut.replace(at, placeholder.size(), "$DWGCODEPAGE\n  3\n" + codepage + "\n");
    }
    return std::move(mOut);
}

void Emitter::header() {
    mW.str(0, "SECTION");
    mW.str(2, "HEADER");
    mW.str(9, "$ACADVER");
    mW.str(1, mR12 ? "AC1009" : "AC1015");
    if (!mR12) {
        mW.str(9, "$ACADMAINTVER");
        mW.integer(70, 6);
    }
    // The code page is settled once the whole text is known (see run()).
    mW.str(9, "$DWGCODEPAGE");
    mW.str(3, "ANSI_1252");
    const Header& h = mIn.header;
    Vec3 zero;
    mW.str(9, "$INSBASE");
    const Vec3& ib = h.insbase ? *h.insbase : zero;
    mW.point(10, ib.x, ib.y, ib.z);
    if (h.extmin && h.extmax) {
        mW.str(9, "$EXTMIN");
        mW.point(10, h.extmin->x, h.extmin->y, h.extmin->z);
        mW.str(9, "$EXTMAX");
        mW.point(10, h.extmax->x, h.extmax->y, h.extmax->z);
    }
    mW.str(9, "$CLAYER");
    mW.str(8, h.clayer.empty() ? "0" : h.clayer);
    if (mR12) {
        mW.str(9, "$HANDLING");
        mW.integer(70, 0);
    } else {
        mW.str(9, "$HANDSEED");
        mW.handle(5, mNext);
    }
    mW.str(0, "ENDSEC");
}

void Emitter::classes() {
    mW.str(0, "SECTION");
    mW.str(2, "CLASSES");
    mW.str(0, "ENDSEC");
}

void Emitter::tableHead(std::string_view name, std::uint64_t handle, std::size_t count, bool dimstyle) {
    mW.str(0, "TABLE");
    mW.str(2, name);
    if (!mR12) {
        mW.handle(5, handle);
        mW.str(330, "0");
        mW.str(100, "AcDbSymbolTable");
    }
    mW.integer(70, static_cast<std::int64_t>(count));
    if (dimstyle && !mR12) mW.str(100, "AcDbDimStyleTable");
}

void Emitter::entryHead(std::string_view type, std::uint64_t handle, std::uint64_t owner, std::string_view subclass) {
    mW.str(0, type);
    if (mR12) return;
    mW.handle(type == "DIMSTYLE" ? 105 : 5, handle);
    mW.handle(330, owner);
    mW.str(100, "AcDbSymbolTableRecord");
    mW.str(100, subclass);
}

void Emitter::tables() {
    mW.str(0, "SECTION");
    mW.str(2, "TABLES");
    enum { VPORT, LTYPE, LAYER, STYLE, VIEW, UCS, APPID, DIMSTYLE, BLOCK_RECORD };

    tableHead("VPORT", mTable[VPORT], 1);
    entryHead("VPORT", mVport, mTable[VPORT], "AcDbViewportTableRecord");
    mW.str(2, mR12 ? "*ACTIVE" : "*Active");
    mW.integer(70, 0);
    mW.point2(10, 0, 0);
    mW.point2(11, 1, 1);
    mW.point2(12, 0, 0);
    mW.point2(13, 0, 0);
    mW.point2(14, 0.5, 0.5);
    mW.point2(15, 0.5, 0.5);
    mW.point(16, 0, 0, 1);
    mW.point(17, 0, 0, 0);
    mW.real(40, 10);
    mW.real(41, 1.5);
    mW.real(42, 50);
    mW.real(43, 0);
    mW.real(44, 0);
    mW.real(50, 0);
    mW.real(51, 0);
    mW.integer(71, 0);
    mW.integer(72, 100);
    mW.integer(73, 1);
    mW.integer(74, 3);
    mW.integer(75, 0);
    mW.integer(76, 0);
    mW.integer(77, 0);
    mW.integer(78, 0);
    endtab();

    tableHead("LTYPE", mTable[LTYPE], mLinetypes.size());
    for (const LinetypeRec& r : mLinetypes) {
        entryHead("LTYPE", r.handle, mTable[LTYPE], "AcDbLinetypeTableRecord");
        mW.str(2, mR12 ? upper(r.name) : r.name);
        mW.integer(70, r.flags & ~(16 | 32));
        mW.str(3, r.description);
        mW.integer(72, 65);
        mW.integer(73, static_cast<std::int64_t>(r.dashes.size()));
        double total = r.patternLength;
        if (total == 0)
            for (double d : r.dashes) total += std::abs(d);
        mW.real(40, total);
        for (double d : r.dashes) {
            mW.real(49, d);
            if (!mR12) mW.integer(74, 0);
        }
    }
    endtab();

    tableHead("LAYER", mTable[LAYER], mLayers.size());
    for (const LayerRec& r : mLayers) {
        entryHead("LAYER", r.handle, mTable[LAYER], "AcDbLayerTableRecord");
        mW.str(2, r.name);
        mW.integer(70, r.flags & ~(16 | 32));
        mW.integer(62, r.color == 0 ? 7 : r.color);
        mW.str(6, r.linetype.empty() ? "Continuous" : r.linetype);
        if (!mR12) {
            if (!r.plot) mW.integer(290, 0);
            mW.integer(370, r.lineWeight);
        }
    }
    endtab();

    tableHead("STYLE", mTable[STYLE], mStyles.size());
    for (const StyleRec& r : mStyles) {
        entryHead("STYLE", r.handle, mTable[STYLE], "AcDbTextStyleTableRecord");
        mW.str(2, mR12 ? upper(r.name) : r.name);
        mW.integer(70, r.flags & ~(16 | 32));
        mW.real(40, r.height);
        mW.real(41, r.widthFactor);
        mW.real(50, 0);
        mW.integer(71, 0);
        mW.real(42, 2.5);
        mW.str(3, r.font);
        mW.str(4, "");
    }
    endtab();

    tableHead("VIEW", mTable[VIEW], 0);
    endtab();
    tableHead("UCS", mTable[UCS], 0);
    endtab();

    tableHead("APPID", mTable[APPID], mApps.size());
    for (const AppIdRec& r : mApps) {
        entryHead("APPID", r.handle, mTable[APPID], "AcDbRegAppTableRecord");
        mW.str(2, r.name);
        mW.integer(70, r.flags & ~(16 | 32));
    }
    endtab();

    tableHead("DIMSTYLE", mTable[DIMSTYLE], 1, true);
    entryHead("DIMSTYLE", mDimstyle, mTable[DIMSTYLE], "AcDbDimStyleTableRecord");
    mW.str(2, mR12 ? "STANDARD" : "Standard");
    mW.integer(70, 0);
    endtab();

    if (!mR12) {
        tableHead("BLOCK_RECORD", mTable[BLOCK_RECORD], 2 + mBlocks.size());
        entryHead("BLOCK_RECORD", mModelRecord, mTable[BLOCK_RECORD], "AcDbBlockTableRecord");
        mW.str(2, "*Model_Space");
        mW.handle(340, mModelLayout);
        entryHead("BLOCK_RECORD", mPaperRecord, mTable[BLOCK_RECORD], "AcDbBlockTableRecord");
        mW.str(2, "*Paper_Space");
        mW.handle(340, mPaperLayout);
        for (const BlockRec& b : mBlocks) {
            entryHead("BLOCK_RECORD", b.handle, mTable[BLOCK_RECORD], "AcDbBlockTableRecord");
            mW.str(2, b.name);
            mW.str(340, "0");
        }
        endtab();
    }
    mW.str(0, "ENDSEC");
}

void Emitter::blocks() {
    mW.str(0, "SECTION");
    mW.str(2, "BLOCKS");
    auto begin = [&](std::string_view name, std::uint64_t handle, std::uint64_t record, std::string_view layer, const Vec3& base, int flags) {
        mW.str(0, "BLOCK");
        if (!mR12) {
            mW.handle(5, handle);
            mW.handle(330, record);
            mW.str(100, "AcDbEntity");
        }
        mW.str(8, layer);
        if (!mR12) mW.str(100, "AcDbBlockBegin");
        mW.str(2, name);
        mW.integer(70, flags);
        mW.point(10, base.x, base.y, base.z);
        mW.str(3, name);
        mW.str(1, "");
    };
    auto end = [&](std::uint64_t handle, std::uint64_t record, std::string_view layer) {
        mW.str(0, "ENDBLK");
        if (!mR12) {
            mW.handle(5, handle);
            mW.handle(330, record);
            mW.str(100, "AcDbEntity");
        }
        mW.str(8, layer);
        if (!mR12) mW.str(100, "AcDbBlockEnd");
    };
    Vec3 zero;
    if (!mR12) {
        begin("*Model_Space", mModelBegin, mModelRecord, "0", zero, 0);
        end(mModelEnd, mModelRecord, "0");
        begin("*Paper_Space", mPaperBegin, mPaperRecord, "0", zero, 0);
        end(mPaperEnd, mPaperRecord, "0");
    }
    for (std::size_t i = 0; i < mBlocks.size(); ++i) {
        const BlockRec& b = mBlocks[i];
        // Only anonymous blocks keep the anonymous flag; the others keep their own.
        begin(b.name, b.beginHandle, b.handle, b.layer, b.base, b.flags & (1 | 2 | 4));
        for (const Entity& e : mIn.blocks[i].entities) entity(e, b.handle);
        end(b.endHandle, b.handle, b.layer);
    }
    mW.str(0, "ENDSEC");
}

void Emitter::objects() {
    mW.str(0, "SECTION");
    mW.str(2, "OBJECTS");
    auto dictHead = [&](std::uint64_t h, std::uint64_t owner) {
        mW.str(0, "DICTIONARY");
        mW.handle(5, h);
        mW.handle(330, owner);
        mW.str(100, "AcDbDictionary");
        mW.integer(281, 1);
    };
    dictHead(mRootDict, 0);
    mW.str(3, "ACAD_GROUP");
    mW.handle(350, mGroupDict);
    mW.str(3, "ACAD_LAYOUT");
    mW.handle(350, mLayoutDict);
    dictHead(mGroupDict, mRootDict);
    dictHead(mLayoutDict, mRootDict);
    mW.str(3, "Model");
    mW.handle(350, mModelLayout);
    mW.str(3, "Layout1");
    mW.handle(350, mPaperLayout);
    auto layout = [&](std::uint64_t h, std::string_view name, int flags, int tab, std::uint64_t record) {
        mW.str(0, "LAYOUT");
        mW.handle(5, h);
        mW.handle(330, mLayoutDict);
        mW.str(100, "AcDbPlotSettings");
        mW.str(1, "");
        mW.str(4, "");
        mW.str(6, "");
        for (int c : {40, 41, 42, 43, 44, 45, 46, 47, 48, 49}) mW.real(c, 0);
        mW.real(140, 0);
        mW.real(141, 0);
        mW.real(142, 1);
        mW.real(143, 1);
        mW.integer(70, flags);
        mW.integer(72, 0);
        mW.integer(73, 0);
        mW.integer(74, 5);
        mW.str(7, "");
        mW.integer(75, 16);
        mW.real(147, 1);
        mW.point2(148, 0, 0);
        mW.str(100, "AcDbLayout");
        mW.str(1, name);
        mW.integer(70, 1);
        mW.integer(71, tab);
        mW.point2(10, 0, 0);
        mW.point2(11, 12, 9);
        mW.point(12, 0, 0, 0);
        mW.point(14, 0, 0, 0);
        mW.point(15, 0, 0, 0);
        mW.real(146, 0);
        mW.point(13, 0, 0, 0);
        mW.point(16, 1, 0, 0);
        mW.point(17, 0, 1, 0);
        mW.integer(76, 0);
        mW.handle(330, record);
    };
    layout(mModelLayout, "Model", 1024 | 688, 0, mModelRecord);
    layout(mPaperLayout, "Layout1", 688, 1, mPaperRecord);
    mW.str(0, "ENDSEC");
}

// ---------------------------------------------------------------------------------------------
// Entities

void Emitter::angle(int code, double radians) {
    // Degrees in the fewest digits that read back to the same radians.
    double deg = radians * kRadToDeg;
    if (deg == 0) deg = 0;
    char buf[64];
    for (int digits : {15, 16, 17}) {
        auto r = std::to_chars(buf, buf + sizeof buf, deg, std::chars_format::general, digits);
        double back = 0;
        std::from_chars(buf, r.ptr, back);
        if (back * (kPi / 180.0) == radians || digits == 17) {
            std::string s(buf, r.ptr);
            if (s.find_first_of(".en") == std::string::npos) s += ".0";
            mW.str(code, s);
            return;
        }
    }
}

void Emitter::normal(const Vec3& n) {
    if (n.x == 0 && n.y == 0 && n.z == 1) return;
    mW.point(210, n.x, n.y, n.z);
}

void Emitter::entityHead(std::string_view type, const Common& c, std::uint64_t handle, std::uint64_t owner, std::string_view layer) {
    mW.str(0, type);
    if (!mR12) {
        mW.handle(5, handle);
        mW.handle(330, owner);
        mW.str(100, "AcDbEntity");
    }
    mW.str(8, layer);
    if (!c.linetype.empty()) mW.str(6, c.linetype);
    if (c.color != 256) mW.integer(62, c.color);
}

void Emitter::xdata(const Common& c) {
    for (const XApp& a : c.xdata) {
        mW.str(1001, a.name);
        for (const XItem& x : a.items) {
            if (x.code >= 1010 && x.code <= 1019) {
                mW.point(x.code, x.point.x, x.point.y, x.point.z);
            } else if (x.code >= 1040 && x.code <= 1059) {
                mW.real(x.code, x.real);
            } else if ((x.code >= 1060 && x.code <= 1071)) {
                mW.integer(x.code, x.integer);
            } else if (x.code == 1004) {
                static const char* hex = "0123456789ABCDEF";
                std::string s;
                s.reserve(x.text.size() * 2);
                for (unsigned char ch : x.text) s += hex[ch >> 4], s += hex[ch & 15];
                mW.str(1004, s);
            } else {
                mW.str(x.code, x.text);
            }
        }
    }
}

void Emitter::polylineR12(const Common& c, const std::vector<PolyVertex>& vertices, int flags, double elevation, const Vec3& n, std::uint64_t) {
    entityHead("POLYLINE", c, 0, 0, c.layer);
    mW.integer(66, 1);
    mW.point(10, 0, 0, elevation);
    mW.integer(70, flags);
    normal(n);
    xdata(c);
    bool is3d = flags & 8;
    for (const PolyVertex& v : vertices) {
        mW.str(0, "VERTEX");
        mW.str(8, c.layer);
        mW.point(10, v.position.x, v.position.y, is3d ? v.position.z : elevation);
        if (v.startWidth != 0) mW.real(40, v.startWidth);
        if (v.endWidth != 0) mW.real(41, v.endWidth);
        if (v.bulge != 0) mW.real(42, v.bulge);
        mW.integer(70, is3d ? 32 : (v.flags & ~(16 | 32 | 64 | 128)));
    }
    mW.str(0, "SEQEND");
    mW.str(8, c.layer);
}

void Emitter::entity(const Entity& e, std::uint64_t owner) {
    const Common& c = e.common;
    std::uint64_t h = c.handle ? c.handle : (mR12 ? 0 : fresh());
    const std::string& layer = c.layer;
    std::visit([&](const auto& g) {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, Line>) {
            entityHead("LINE", c, h, owner, layer);
            if (!mR12) mW.str(100, "AcDbLine");
            thickness(g.thickness);
            mW.point(10, g.start.x, g.start.y, g.start.z);
            mW.point(11, g.end.x, g.end.y, g.end.z);
            normal(g.normal);
        } else if constexpr (std::is_same_v<T, Circle>) {
            entityHead("CIRCLE", c, h, owner, layer);
            if (!mR12) mW.str(100, "AcDbCircle");
            thickness(g.thickness);
            mW.point(10, g.center.x, g.center.y, g.center.z);
            mW.real(40, g.radius);
            normal(g.normal);
        } else if constexpr (std::is_same_v<T, Arc>) {
            entityHead("ARC", c, h, owner, layer);
            if (!mR12) mW.str(100, "AcDbCircle");
            thickness(g.thickness);
            mW.point(10, g.center.x, g.center.y, g.center.z);
            mW.real(40, g.radius);
            normal(g.normal);
            if (!mR12) mW.str(100, "AcDbArc");
            angle(50, g.startAngle);
            angle(51, g.endAngle);
        } else if constexpr (std::is_same_v<T, PointEnt>) {
            entityHead("POINT", c, h, owner, layer);
            if (!mR12) mW.str(100, "AcDbPoint");
            mW.point(10, g.position.x, g.position.y, g.position.z);
            thickness(g.thickness);
            normal(g.normal);
        } else if constexpr (std::is_same_v<T, LwPolyline>) {
            if (mR12) {
                std::vector<PolyVertex> vs;
                vs.reserve(g.vertices.size());
                for (const LwVertex& v : g.vertices) vs.push_back({{v.x, v.y, g.elevation}, v.startWidth, v.endWidth, v.bulge, 0, 0});
                polylineR12(c, vs, (g.closed ? 1 : 0) | (g.plinegen ? 128 : 0), g.elevation, g.normal, owner);
                return;
            }
            entityHead("LWPOLYLINE", c, h, owner, layer);
            mW.str(100, "AcDbPolyline");
            mW.integer(90, static_cast<std::int64_t>(g.vertices.size()));
            mW.integer(70, (g.closed ? 1 : 0) | (g.plinegen ? 128 : 0));
            // One width shared by every segment is written once.
            bool constant = !g.vertices.empty();
            double w = constant ? g.vertices.front().startWidth : 0;
            for (const LwVertex& v : g.vertices) constant = constant && v.startWidth == w && v.endWidth == w;
            if (constant && w != 0) mW.real(43, w);
            if (g.elevation != 0) mW.real(38, g.elevation);
            thickness(g.thickness);
            for (const LwVertex& v : g.vertices) {
                mW.point2(10, v.x, v.y);
                if (!constant && (v.startWidth != 0 || v.endWidth != 0)) {
                    mW.real(40, v.startWidth);
                    mW.real(41, v.endWidth);
                }
                if (v.bulge != 0) mW.real(42, v.bulge);
            }
            normal(g.normal);
        } else if constexpr (std::is_same_v<T, Polyline>) {
            if (mR12) {
                polylineR12(c, g.vertices, g.flags, g.elevation, g.normal, owner);
                return;
            }
            bool is3d = g.is3d();
            entityHead("POLYLINE", c, h, owner, layer);
            mW.str(100, is3d ? "AcDb3dPolyline" : "AcDb2dPolyline");
            mW.integer(66, 1);
            mW.point(10, 0, 0, is3d ? 0 : g.elevation);
            mW.integer(70, g.flags);
            if (g.curveType) mW.integer(75, g.curveType);
            normal(g.normal);
            xdata(c);
            for (const PolyVertex& v : g.vertices) {
                mW.str(0, "VERTEX");
                mW.handle(5, v.handle ? v.handle : fresh());
                mW.handle(330, h);
                mW.str(100, "AcDbEntity");
                mW.str(8, layer);
                mW.str(100, "AcDbVertex");
                mW.str(100, is3d ? "AcDb3dPolylineVertex" : "AcDb2dVertex");
                mW.point(10, v.position.x, v.position.y, is3d ? v.position.z : g.elevation);
                if (!is3d) {
                    if (v.startWidth != 0) mW.real(40, v.startWidth);
                    if (v.endWidth != 0) mW.real(41, v.endWidth);
                    if (v.bulge != 0) mW.real(42, v.bulge);
                }
                mW.integer(70, is3d ? (v.flags | 32) : v.flags);
            }
            mW.str(0, "SEQEND");
            mW.handle(5, g.seqendHandle ? g.seqendHandle : fresh());
            mW.handle(330, h);
            mW.str(100, "AcDbEntity");
            mW.str(8, layer);
            return;
        } else if constexpr (std::is_same_v<T, Ellipse>) {
            if (mR12) {
                bool closed = false;
                std::vector<Vec3> pts = sampleEllipse(g, closed);
                std::vector<PolyVertex> vs;
                for (const Vec3& p : pts) vs.push_back({p, 0, 0, 0, 0, 0});
                polylineR12(c, vs, 8 | (closed ? 1 : 0), 0, {0, 0, 1}, owner);
                return;
            }
            entityHead("ELLIPSE", c, h, owner, layer);
            mW.str(100, "AcDbEllipse");
            mW.point(10, g.center.x, g.center.y, g.center.z);
            mW.point(11, g.majorAxis.x, g.majorAxis.y, g.majorAxis.z);
            mW.point(210, g.normal.x, g.normal.y, g.normal.z);
            mW.real(40, g.ratio);
            mW.real(41, g.startParam);
            mW.real(42, g.endParam);
        } else if constexpr (std::is_same_v<T, Spline>) {
            if (mR12) {
                // R12 has no splines: the curve goes out as a 3-D polyline through points on it.
                std::vector<PolyVertex> vs;
                for (const Vec3& p : sampleSpline(g)) vs.push_back({p, 0, 0, 0, 0, 0});
                polylineR12(c, vs, 8 | ((g.flags & 1) ? 1 : 0), 0, {0, 0, 1}, owner);
                return;
            }
            entityHead("SPLINE", c, h, owner, layer);
            mW.str(100, "AcDbSpline");
            mW.point(210, g.normal.x, g.normal.y, g.normal.z);
            mW.integer(70, g.flags);
            mW.integer(71, g.degree);
            mW.integer(72, static_cast<std::int64_t>(g.knots.size()));
            mW.integer(73, static_cast<std::int64_t>(g.controlPoints.size()));
            mW.integer(74, static_cast<std::int64_t>(g.fitPoints.size()));
            mW.real(42, g.knotTolerance);
            mW.real(43, g.controlTolerance);
            if (!g.fitPoints.empty()) mW.real(44, g.fitTolerance);
            if (g.startTangent) mW.point(12, g.startTangent->x, g.startTangent->y, g.startTangent->z);
            if (g.endTangent) mW.point(13, g.endTangent->x, g.endTangent->y, g.endTangent->z);
            for (double k : g.knots) mW.real(40, k);
            for (double w : g.weights) mW.real(41, w);
            for (const Vec3& p : g.controlPoints) mW.point(10, p.x, p.y, p.z);
            for (const Vec3& p : g.fitPoints) mW.point(11, p.x, p.y, p.z);
        } else if constexpr (std::is_same_v<T, Text>) {
            entityHead("TEXT", c, h, owner, layer);
            if (!mR12) mW.str(100, "AcDbText");
            thickness(g.thickness);
            mW.point(10, g.position.x, g.position.y, g.position.z);
            mW.real(40, g.height);
            mW.str(1, g.value);
            if (g.rotation != 0) angle(50, g.rotation);
            if (g.widthFactor != 1) mW.real(41, g.widthFactor);
            if (g.oblique != 0) angle(51, g.oblique);
            mW.str(7, g.style);
            if (g.generation) mW.integer(71, g.generation);
            if (g.hAlign) mW.integer(72, g.hAlign);
            if (g.hasAlignPoint) mW.point(11, g.alignPoint.x, g.alignPoint.y, g.alignPoint.z);
            normal(g.normal);
            if (!mR12) mW.str(100, "AcDbText");
            if (g.vAlign) mW.integer(73, g.vAlign);
        } else if constexpr (std::is_same_v<T, MText>) {
            if (mR12) {
                // R12 has no paragraph text: the first paragraph becomes a TEXT.
                Text t;
                t.position = g.position;
                t.height = g.height;
                t.value = g.value.substr(0, g.value.find("\\P"));
                t.style = g.style;
                t.rotation = g.hasDirection ? std::atan2(g.direction.y, g.direction.x) : g.rotation;
                t.normal = g.normal;
                entity(Entity{c, t}, owner);
                return;
            }
            entityHead("MTEXT", c, h, owner, layer);
            mW.str(100, "AcDbMText");
            mW.point(10, g.position.x, g.position.y, g.position.z);
            mW.real(40, g.height);
            mW.real(41, g.width);
            mW.integer(71, g.attachment);
            mW.integer(72, g.drawingDirection);
            // Long texts go out in chunks of 250 characters, the last one in group 1.
            std::string text;
            for (char ch : g.value) {
                if (ch == '\n') text += "\\P";
                else if (ch != '\r') text += ch;
            }
            std::string_view v = text;
            while (v.size() > 250) {
                mW.str(3, v.substr(0, 250));
                v.remove_prefix(250);
            }
            mW.str(1, v);
            mW.str(7, g.style);
            normal(g.normal);
            if (g.hasDirection) mW.point(11, g.direction.x, g.direction.y, g.direction.z);
            else if (g.rotation != 0) angle(50, g.rotation);
            if (g.lineSpacing != 1) mW.real(44, g.lineSpacing);
        } else if constexpr (std::is_same_v<T, Insert>) {
            entityHead("INSERT", c, h, owner, layer);
            if (!mR12) mW.str(100, "AcDbBlockReference");
            mW.str(2, g.block);
            mW.point(10, g.position.x, g.position.y, g.position.z);
            if (g.scale.x != 1) mW.real(41, g.scale.x);
            if (g.scale.y != 1) mW.real(42, g.scale.y);
            if (g.scale.z != 1) mW.real(43, g.scale.z);
            if (g.rotation != 0) angle(50, g.rotation);
            normal(g.normal);
        }
        xdata(c);
    }, e.geometry);
}

}  // namespace

std::string writeDrawing(const Drawing& drawing, const WriteOptions& options) {
    Emitter e(drawing, options);
    return e.run();
}

}  // namespace cadhost::dxf
