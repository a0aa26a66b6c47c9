// Plain records into ASCII DXF, as R2000 (AC1015) with handles and owners, or as R12 (AC1009),
// where lightweight polylines become POLYLINE/VERTEX and splines and ellipses 3-D/2-D polylines.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "dxf/records.h"
#include "dxf/tags.h"
#include "dxf/text.h"
#include "plot/layout_dxf.h"

namespace cadhost::dxf {

namespace {

constexpr double kRadToDeg = 180.0 / kPi;

// The cast to unsigned char is needed: std::toupper is undefined for a negative value, and a plain
// char holding a byte above 127 may be negative.
std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Table names are matched this way throughout prepare(), so an entity on layer "walls" finds the
// record "Walls" and no second layer is made.
bool iequals(std::string_view a, std::string_view b) { return upper(a) == upper(b); }

// A point on a NURBS curve by de Boor's algorithm in homogeneous coordinates.
Vec3 splinePoint(const Spline& s, double u) {
    // The caller must ensure more control points than the degree and a knot vector that reaches n
    // + p; sampleSpline() checks the first before it calls.
    const int p = s.degree;
    const std::size_t n = s.controlPoints.size();
    // The search ends at the span with knots[k] <= u < knots[k + 1], but goes no further than n -
    // 1. With degree 3, four control points and knots 0,0,0,0,1,1,1,1, k stays 3 even for u = 1,
    // so the curve's end is computed from the last span and control points 0 to 3 are used.
    std::size_t k = static_cast<std::size_t>(p);
    while (k + 1 < n && s.knots[k + 1] <= u) ++k;
    struct H { double x, y, z, w; };
    std::vector<H> d(static_cast<std::size_t>(p) + 1);
    for (int j = 0; j <= p; ++j) {
        const Vec3& c = s.controlPoints[k - static_cast<std::size_t>(p) + static_cast<std::size_t>(j)];
        // A spline without weights is treated as having weight 1 everywhere, which makes the final
        // division by w change nothing.
        double w = s.weights.empty() ? 1.0 : s.weights[k - static_cast<std::size_t>(p) + static_cast<std::size_t>(j)];
        d[static_cast<std::size_t>(j)] = {c.x * w, c.y * w, c.z * w, w};
    }
    for (int r = 1; r <= p; ++r) {
        // j runs downward because each step reads d[j - 1] as the previous round left it. Running
        // upward would mix values of two rounds and bend the curve.
        for (int j = p; j >= r; --j) {
            std::size_t i = k - static_cast<std::size_t>(p) + static_cast<std::size_t>(j);
            double den = s.knots[i + static_cast<std::size_t>(p) + 1 - static_cast<std::size_t>(r)] - s.knots[i];
            // Repeated knots make the denominator zero; taking 0 for the factor then keeps the
            // lower point and avoids 0/0, which would spread NaN through the remaining rounds.
            double a = den == 0 ? 0 : (u - s.knots[i]) / den;
            H& hi = d[static_cast<std::size_t>(j)];
            const H& lo = d[static_cast<std::size_t>(j) - 1];
            hi = {(1 - a) * lo.x + a * hi.x, (1 - a) * lo.y + a * hi.y, (1 - a) * lo.z + a * hi.z, (1 - a) * lo.w + a * hi.w};
        }
    }
    const H& r = d[static_cast<std::size_t>(p)];
    // A zero weight sum would divide by zero, so the coordinates are then left as they are.
    double w = r.w == 0 ? 1 : r.w;
    return {r.x / w, r.y / w, r.z / w};
}

// Points along a spline: each knot span is cut into equal parameter steps.
std::vector<Vec3> sampleSpline(const Spline& s) {
    // A spline known only by its fit points goes out as straight pieces between them, with no
    // curve computed.
    if (s.controlPoints.empty()) return s.fitPoints;
    constexpr int kStepsPerSpan = 16;
    std::vector<Vec3> pts;
    const std::size_t p = static_cast<std::size_t>(s.degree);
    const std::size_t n = s.controlPoints.size();
    // With no more control points than the degree there is no knot span to evaluate, and the loop
    // below would yield nothing. The control polygon itself stands in for the curve.
    if (n <= p) return s.controlPoints;
    for (std::size_t k = p; k < n; ++k) {
        double a = s.knots[k], b = s.knots[k + 1];
        // Repeated knots give spans of no length; skipping them avoids 16 copies of the same
        // point.
        if (b <= a) continue;
        for (int i = 0; i < kStepsPerSpan; ++i) pts.push_back(splinePoint(s, a + (b - a) * i / kStepsPerSpan));
    }
    // Each span gives its start but not its end, which the next span repeats as its start; the end
    // of the last span is therefore added here. One span gives 16 + 1 = 17 points, two give 33.
    pts.push_back(splinePoint(s, s.knots[n]));
    return pts;
}

// Points of an ellipse in world coordinates, start to end parameter.
std::vector<Vec3> sampleEllipse(const Ellipse& e, bool& closed) {
    Vec3 n = e.normal;
    double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A zero normal cannot be scaled to unit length, so the Z axis is used and the length set to 1
    // for the division below.
    if (nl == 0) n = {0, 0, 1}, nl = 1;
    n = {n.x / nl, n.y / nl, n.z / nl};
    const Vec3& a = e.majorAxis;
    // The minor axis is the cross product of the unit normal and the major axis, then scaled by
    // the ratio. For normal (0,0,1), major axis (2,0,0) and ratio 0.5 it is first (0,2,0), then
    // (0,1,0).
    Vec3 b{n.y * a.z - n.z * a.y, n.z * a.x - n.x * a.z, n.x * a.y - n.y * a.x};
    b = {b.x * e.ratio, b.y * e.ratio, b.z * e.ratio};
    // The loop below lifts the end above the start by whole turns. Equal parameters thus mean a
    // full ellipse: 0 and 0 become 0 and 2π, which the next test reports as closed.
    double start = e.startParam, end = e.endParam;
    while (end <= start) end += 2 * kPi;
    closed = std::abs(end - start - 2 * kPi) < 1e-9;
    // A full turn gets 64 steps and a part of it its share, but at least 4. A quarter turn gets
    // 16; a hundredth of a turn would get 1 and is raised to 4.
    int steps = std::max(4, static_cast<int>(std::ceil((end - start) / (2 * kPi) * 64)));
    std::vector<Vec3> pts;
    for (int i = 0; i <= steps; ++i) {
        // A closed curve leaves out the point that equals the first one, since the caller's closed
        // flag draws the joining segment. A full ellipse gives 64 points, an open quarter 17.
        if (closed && i == steps) break;
        double t = start + (end - start) * i / steps;
        double c = std::cos(t), s = std::sin(t);
        pts.push_back({e.center.x + a.x * c + b.x * s, e.center.y + a.y * c + b.y * s, e.center.z + a.z * c + b.z * s});
    }
    return pts;
}

// A value that replaces a kept tag, or is added when the kept object has none.
struct Set {
    enum Kind { Text, Int, Real, Drop };
    int code;
    Kind kind;
    std::string text;
    std::int64_t integer = 0;
    double real = 0;
    // Set once the value is written, so that raw() replaces one tag with it and does not add it
    // again. A Drop starts out done, which keeps it from being added, yet raw() still matches it
    // against every tag of its code that it may replace.
    bool done = false;

    static Set str(int code, std::string v) { return {code, Text, std::move(v)}; }
    static Set num(int code, std::int64_t v) { return {code, Int, {}, v}; }
    static Set dbl(int code, double v) { return {code, Real, {}, 0, v}; }
    // Tags of this code are left out.
    static Set drop(int code) { return {code, Drop, {}, 0, 0, true}; }
};

// Group codes an R12 file can hold: no handles, owners, subclass markers or application groups.
bool r12Code(int c) { return (c >= 0 && c < 90 && c != 5) || (c >= 140 && c < 180) || (c >= 210 && c < 240) || (c >= 1000 && c <= 1071); }

// Types of entities that R12 has.
bool r12Entity(std::string_view t) {
    for (const char* n : {"LINE", "POINT", "CIRCLE", "ARC", "TRACE", "SOLID", "TEXT", "SHAPE", "INSERT", "ATTDEF", "ATTRIB",
                          "POLYLINE", "VERTEX", "SEQEND", "3DFACE", "DIMENSION"})
        if (t == n) return true;
    return false;
}

// Header variables the writer sets from the drawing's state, wherever the file had them.
bool ownedVariable(std::string_view n) {
    for (const char* v : {"$ACADVER", "$ACADMAINTVER", "$DWGCODEPAGE", "$EXTMIN", "$EXTMAX", "$CLAYER", "$HANDSEED", "$HANDLING"})
        if (n == v) return true;
    return false;
}

// The first tag of the code decides, even when its text is no number. Blanks and a leading plus
// are cut off first because std::from_chars accepts neither: "    64" gives 64 and "+5" gives 5. A
// missing tag, or text that does not start with a number, gives `otherwise`.
std::int64_t keptInt(const RawObject& o, int code, std::int64_t otherwise) {
    for (const RawTag& t : o.tags) {
        if (t.code != code) continue;
        std::int64_t v = 0;
        std::string_view s = t.value;
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        return std::from_chars(s.data(), s.data() + s.size(), v).ec == std::errc() ? v : otherwise;
    }
    return otherwise;
}

// One Emitter writes one drawing once. run() calls prepare() first, which completes the tables and
// settles the handles that the section writers then rely on. The drawing must outlive the Emitter:
// mIn is a reference and mKeptRecords holds pointers into its kept tables.
class Emitter {
public:
    // With a sink the text goes there in pieces and run() answers nothing.
    Emitter(const Drawing& d, const WriteOptions& o, std::function<void(std::string_view)> sink = nullptr)
        : mIn(d), mOpt(o), mW(mOut, false, true), mSink(std::move(sink)) {
        mW.setPrecision(o.precision >= 16 ? 0 : o.precision);
        mR12 = o.format == Format::R12;
    }
    std::string run();
    // Whether text outside ASCII went to the sink (it then needed the whole text's code page).
    bool wroteHighBytes() const { return mHighBytes; }
    // The map keeps the names sorted, so the text does not depend on the order of writing. Counts
    // of 2 for GROUP and 1 for MLINE give "2 GROUP, 1 MLINE".
    std::string notWritten() const {
        std::string s;
        for (const auto& [what, n] : mNotWritten) s += (s.empty() ? "" : ", ") + std::to_string(n) + " " + what;
        return s;
    }

private:
    void prepare();
    // To be called only when there is a sink, as calling an empty std::function throws. The writer
    // is flushed into mOut before the piece is tested and handed on. The sink gets a view of mOut,
    // which is cleared straight after, so it must use or copy the text during the call. mHighBytes
    // stays set once any piece has set it.
    void flush() {
        mW.flush();
        mHighBytes = mHighBytes || hasHighBytes(mOut);
        mSink(mOut);
        mOut.clear();
    }
    // Gives each number once, counting up. It is only unique against the drawing's own handles if
    // noteMax() has seen all of them first, which prepare() takes care of.
    std::uint64_t fresh() { return mNext++; }
    // A handle of 0 means none and changes nothing, since mNext starts at 1. A handle of 2F (hex)
    // moves the next new one to at least 30.
    void noteMax(std::uint64_t h) { mNext = std::max(mNext, h + 1); }

    void header();
    void ownedVariable(std::string_view name);
    void classes();
    void tables();
    void blocks();
    void objects();
    void hostObjects();
    void keptObjects();
    void group(const GroupRec& g, std::uint64_t dictionary);
    void layout(std::uint64_t h, std::string_view name, int flags, int tab, std::uint64_t record);
    void layoutTail(std::string_view name, int tab, std::uint64_t record);
    void dictionary(const RawObject& d, const std::vector<std::pair<std::string, std::uint64_t>>& entries);
    void sections();
    // A table: the kept head (its count set) when the file had one, else a new head.
    std::uint64_t tableHead(std::string_view name, std::uint64_t handle, std::size_t count, bool dimstyle = false);
    void entryHead(std::string_view type, std::uint64_t handle, std::uint64_t owner, std::string_view subclass);
    void endtab() { mW.str(0, "ENDTAB"); }
    // A kept object: its tags as read, those of `sets` replaced (the first one of the code, outside
    // application groups and extended data) or added before the extended data; with
    // `commonOnly` only the entity's common part (up to its second subclass marker) is looked at.
    // R12 keeps only the groups R12 has.
    void raw(const RawObject& o, std::vector<Set>& sets, bool writeType = true, bool commonOnly = false);
    void raw(const RawObject& o) {
        std::vector<Set> none;
        raw(o, none);
    }
    void put(const Set& s);
    const RawObject* keptRecord(std::uint64_t handle) const {
        auto it = mKeptRecords.find(handle);
        return it == mKeptRecords.end() ? nullptr : it->second;
    }
    const std::vector<RawObject>* keptRecords(std::string_view table) const {
        const KeptTable* t = mIn.kept ? mIn.kept->table(table) : nullptr;
        return t ? &t->records : nullptr;
    }

    void entity(const Entity& e, std::uint64_t owner);
    void unmodelled(const Common& c, const Unmodelled& u, std::uint64_t handle, std::uint64_t owner);
    // What follows an entity (VERTEX, ATTRIB, SEQEND) as read, from parts[from] on.
    void followers(const std::vector<RawObject>& parts, std::size_t from, std::uint64_t owner);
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
    std::function<void(std::string_view)> mSink;
    // Size at which model-space text goes to the sink. It is tested between entities, so a piece
    // may be longer by the entity that crossed the limit.
    static constexpr std::size_t kPiece = 1 << 20;
    bool mHighBytes = false;
    // Expected length of the whole text, raised in prepare() by what the entities report. It only
    // sizes the first reservation, so a wrong guess costs memory or copying and not correctness.
    std::size_t mEstimate = 4096;
    bool mR12 = false;
    bool mPaper = false;  // writing paper-space entities
    std::uint64_t mNext = 1;
    std::uint64_t mSeed = 0;  // $HANDSEED: above what the writer hands out while writing
    std::map<std::string, int> mNotWritten;

    std::vector<LayerRec> mLayers;
    std::vector<LinetypeRec> mLinetypes;
    std::vector<StyleRec> mStyles;  // those the host adds to the kept ones
    std::vector<AppIdRec> mApps;
    std::vector<BlockRec> mBlocks;  // copies with handles filled, entities not copied
    std::vector<std::string> mGroupNames;  // of mIn.groups, unnamed ones given "*A<n>"
    std::unordered_map<std::uint64_t, const RawObject*> mKeptRecords;  // records of the kept tables by handle
    std::uint64_t mModelRecord = 0, mPaperRecord = 0, mModelBegin = 0, mModelEnd = 0, mPaperBegin = 0, mPaperEnd = 0;
    // Handles of the table heads, in the order of `names` in prepare() and of the enum in
    // tables(). A change to one of these orders must be made in the others, or entries name the
    // wrong table as owner.
    std::uint64_t mTable[9] = {};
    std::uint64_t mVport = 0, mDimstyle = 0;
    std::uint64_t mRootDict = 0, mGroupDict = 0, mLayoutDict = 0, mModelLayout = 0, mPaperLayout = 0;
};

// The order of the steps matters. Every handle already in the drawing is noted before the first
// fresh(), or a new handle could repeat an old one. Names used by entities are added to the tables
// before handles are dealt out, so the added records get one too.
void Emitter::prepare() {
    std::uint64_t later = 0;  // handles the writer gives out while writing entities
    EntityFacts inModel, inPaper, inBlocks;
    for (const Entity& e : mIn.modelSpace) inModel.add(e);
    for (const Entity& e : mIn.paperSpace) inPaper.add(e);
    for (const BlockRec& b : mIn.blocks) {
        noteMax(b.handle), noteMax(b.beginHandle), noteMax(b.endHandle);
        for (const Entity& e : b.entities) inBlocks.add(e);
    }
    std::shared_ptr<const EntityFacts> source = mIn.modelSourceFacts;
    // Without ready facts the model source is run once here just to gather them, and again in
    // run() to write. Both passes must deliver the same entities, or names would be missing from
    // the tables and the handle seed could be too low.
    if (mIn.modelSource && !source) {
        auto gathered = std::make_shared<EntityFacts>();
        mIn.modelSource([&](const Entity& e) { gathered->add(e); });
        source = gathered;
    }
    static const EntityFacts none;
    const std::vector<const EntityFacts*> facts{&inModel, source ? source.get() : &none, &inPaper, &inBlocks};
    for (const EntityFacts* f : facts) {
        noteMax(f->highestHandle);
        // Entities and their parts without a handle take one only while they are written, after
        // the header has gone out; their number is needed now for the seed.
        later += f->unhandled;
        mEstimate += f->textSize;
    }
    for (const auto& r : mIn.layers) noteMax(r.handle);
    for (const auto& r : mIn.linetypes) noteMax(r.handle);
    for (const auto& r : mIn.styles) noteMax(r.handle);
    for (const auto& r : mIn.appids) noteMax(r.handle);
    for (const auto& g : mIn.groups) noteMax(g.handle);
    noteMax(mIn.modelSpaceHandle);
    noteMax(mIn.paperSpaceHandle);
    if (mIn.kept) {
        noteMax(mIn.kept->highestHandle);
        // emplace keeps the first record when two share a handle, so a later duplicate does not
        // replace it in the lookup.
        for (const KeptTable& t : mIn.kept->tables)
            for (const RawObject& r : t.records) mKeptRecords.emplace(r.handle(), &r);
    }

    mLayers = mIn.layers;
    mLinetypes = mIn.linetypes;
    mStyles = mIn.styles;
    mApps = mIn.appids;
    // The three finders search the growing vectors, not the input, so a name added by one step is
    // found by the next and is not added twice.
    auto findLayer = [&](std::string_view n) { return std::find_if(mLayers.begin(), mLayers.end(), [&](const LayerRec& r) { return iequals(r.name, n); }); };
    auto findLtype = [&](std::string_view n) { return std::find_if(mLinetypes.begin(), mLinetypes.end(), [&](const LinetypeRec& r) { return iequals(r.name, n); }); };
    auto findApp = [&](std::string_view n) { return std::find_if(mApps.begin(), mApps.end(), [&](const AppIdRec& r) { return iequals(r.name, n); }); };
    // Styles the file keeps are written as read; the host adds those it lacks.
    std::unordered_set<std::string> keptStyles;
    if (const auto* styles = keptRecords("STYLE"))
        for (const RawObject& r : *styles)
            for (const RawTag& t : r.tags)
                if (t.code == 2) keptStyles.insert(upper(t.value));
    // Answers yes or no instead of a position, because a style may exist only among the kept
    // records, which are not in mStyles.
    auto findStyle = [&](std::string_view n) {
        auto it = std::find_if(mStyles.begin(), mStyles.end(), [&](const StyleRec& r) { return iequals(r.name, n); });
        return it != mStyles.end() || keptStyles.count(upper(n)) != 0;
    };

    auto named = [](auto rec, std::string_view name) {
        rec.name = std::string(name);
        return rec;
    };
    if (findLayer("0") == mLayers.end()) mLayers.insert(mLayers.begin(), named(LayerRec{}, "0"));
    // Each missing linetype goes to the front, so the list order is the reverse of this one. When
    // none exists the result is ByBlock, ByLayer, Continuous.
    for (const char* lt : {"Continuous", "ByLayer", "ByBlock"})
        if (findLtype(lt) == mLinetypes.end()) mLinetypes.insert(mLinetypes.begin(), named(LinetypeRec{}, lt));
    if (!findStyle("Standard")) mStyles.insert(mStyles.begin(), named(StyleRec{}, "Standard"));
    if (findApp("ACAD") == mApps.end()) mApps.insert(mApps.begin(), named(AppIdRec{}, "ACAD"));

    // Entities may name layers, linetypes, applications and styles that the tables lack. Each such
    // name gets a record with default values, so that the references in the written file can be
    // resolved.
    for (const EntityFacts* f : facts) {
        for (const std::string& n : f->layers)
            if (findLayer(n) == mLayers.end()) mLayers.push_back(named(LayerRec{}, n));
        for (const std::string& n : f->linetypes)
            if (findLtype(n) == mLinetypes.end()) mLinetypes.push_back(named(LinetypeRec{}, n));
        for (const std::string& n : f->apps)
            if (findApp(n) == mApps.end()) mApps.push_back(named(AppIdRec{}, n));
        for (const std::string& n : f->styles)
            if (!findStyle(n)) mStyles.push_back(named(StyleRec{}, n));
    }
    for (const LayerRec& l : std::vector<LayerRec>(mLayers))
        if (findLtype(l.linetype) == mLinetypes.end()) mLinetypes.push_back(named(LinetypeRec{}, l.linetype));

    for (auto& r : mLinetypes)
        if (iequals(r.name, "Continuous") && r.description.empty()) r.description = "Solid line";
    // Handles are given in a fixed order, layers, linetypes, styles, applications, and only where
    // there is none. The same drawing therefore gets the same handles every time.
    for (auto& r : mLayers) if (!r.handle) r.handle = fresh();
    for (auto& r : mLinetypes) if (!r.handle) r.handle = fresh();
    for (auto& r : mStyles) if (!r.handle) r.handle = fresh();
    for (auto& r : mApps) if (!r.handle) r.handle = fresh();
    // What the file keeps brings its own handles; the writer takes new ones only for the rest,
    // so saving what was saved gives the same file.
    auto heads = [&](std::string_view name) -> const KeptBlockHeads* {
        if (!mIn.kept) return nullptr;
        auto it = mIn.kept->blocks.find(upper(name));
        return it == mIn.kept->blocks.end() ? nullptr : &it->second;
    };
    // Zero stands for no handle throughout, so a kept head without one gets a new handle here.
    auto keptOr = [&](std::uint64_t kept) { return kept ? kept : fresh(); };
    // mBlocks is filled in the order of mIn.blocks, and blocks() pairs the two by index to find
    // the entities. Sorting or skipping blocks here would put entities into the wrong block. For
    // the begin and end handles the block's own come first, then those of the kept heads, then new
    // ones.
    for (const BlockRec& b : mIn.blocks) {
        BlockRec c;
        c.name = b.name;
        c.layer = b.layer;
        c.base = b.base;
        c.flags = b.flags;
        const KeptBlockHeads* k = heads(b.name);
        c.handle = keptOr(b.handle);
        c.beginHandle = keptOr(b.beginHandle ? b.beginHandle : k ? k->begin.handle() : 0);
        c.endHandle = keptOr(b.endHandle ? b.endHandle : k ? k->end.handle() : 0);
        mBlocks.push_back(std::move(c));
    }
    int unnamed = 0;
    // Only unnamed groups raise the counter: the names "", "Doors", "" become "*A1", "Doors",
    // "*A2". The result runs parallel to mIn.groups, and group() looks names up by that position.
    for (const GroupRec& g : mIn.groups) mGroupNames.push_back(g.name.empty() ? "*A" + std::to_string(++unnamed) : g.name);
    mModelRecord = keptOr(mIn.modelSpaceHandle);
    mPaperRecord = keptOr(mIn.paperSpaceHandle);
    const KeptBlockHeads* model = heads("*Model_Space");
    const KeptBlockHeads* paper = heads("*Paper_Space");
    mModelBegin = keptOr(model ? model->begin.handle() : 0);
    mModelEnd = keptOr(model ? model->end.handle() : 0);
    mPaperBegin = keptOr(paper ? paper->begin.handle() : 0);
    mPaperEnd = keptOr(paper ? paper->end.handle() : 0);
    const auto* vports = keptRecords("VPORT");
    const auto* dimstyles = keptRecords("DIMSTYLE");
    // A kept table may be there and yet hold no records. tables() then writes one viewport of its
    // own, which needs a handle; the dimension style below follows the same rule.
    if (!vports || vports->empty()) mVport = fresh();
    if (!dimstyles || dimstyles->empty()) mDimstyle = fresh();
    // The kept objects count as having a root only when the first one is a dictionary. objects()
    // repeats this very test, and the two must agree, because the root handle is made here only
    // for the case without one.
    const bool keptRoot = mIn.kept && !mIn.kept->objects.empty() && mIn.kept->objects.front().type == "DICTIONARY";
    bool groups = false, layouts = false;
    if (keptRoot)
        for (const auto& [name, h] : dictionaryEntries(mIn.kept->objects.front()))
            groups = groups || name == "ACAD_GROUP", layouts = layouts || name == "ACAD_LAYOUT";
    if (!keptRoot) mRootDict = fresh();
    // mGroupDict stays 0 when the file has its own ACAD_GROUP; keptObjects() compares against it
    // to tell whether the host must write that dictionary. The layout dictionary and its two
    // layouts are likewise made together or not at all.
    if (!groups) mGroupDict = fresh();
    if (!layouts) mLayoutDict = fresh(), mModelLayout = fresh(), mPaperLayout = fresh();
    static const char* const names[] = {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE", "BLOCK_RECORD"};
    for (int i = 0; i < 9; ++i) {
        const KeptTable* t = mIn.kept ? mIn.kept->table(names[i]) : nullptr;
        mTable[i] = keptOr(t ? t->head.handle() : 0);
    }
    // The seed is written in the header, before the entities take their handles, so it must
    // already lie above them. If the next free handle is 200 (hex) and 5 handles are still to be
    // given, the seed is 205.
    mSeed = mNext + later;
}

std::string Emitter::run() {
    prepare();
    // Whole, the text is made once at its size; in pieces, a piece at a time.
    mOut.reserve(mSink ? kPiece + kPiece / 4 : mEstimate);
    header();
    if (!mR12) classes();
    tables();
    blocks();
    // The sections so far leave as the first piece, so that the model-space entities start with an
    // empty buffer.
    if (mSink) flush();
    mW.str(0, "SECTION");
    mW.str(2, "ENTITIES");
    for (const Entity& e : mIn.modelSpace) entity(e, mModelRecord);
    if (mIn.modelSource)
        mIn.modelSource([&](const Entity& e) {
            entity(e, mModelRecord);
            // Only entities from the model source trigger a flush. Those held in the records, in
            // model space, paper space or blocks, collect in mOut until the next one.
            if (mSink && mW.size() >= kPiece) flush();
        });
    mPaper = true;
    for (const Entity& e : mIn.paperSpace) entity(e, mPaperRecord);
    mPaper = false;
    mW.str(0, "ENDSEC");
    if (mR12) {
        // R12 has no OBJECTS section, so groups and kept objects are counted for the report
        // instead. Kept GROUP objects are left out of the second count because the drawing's
        // groups are already in the first, and orphans are left out because the R2000 form does
        // not write them either.
        if (!mIn.groups.empty()) mNotWritten["GROUP"] += static_cast<int>(mIn.groups.size());
        if (mIn.kept) {
            int objects = 0;
            for (const RawObject& o : mIn.kept->objects) objects += o.type != "GROUP" && !mIn.orphans.count(o.handle());
            if (objects) mNotWritten["objects"] += objects;
            for (const auto& [name, s] : mIn.kept->sections) mNotWritten[name + " section"]++;
        }
    } else {
        objects();
        sections();
    }
    mW.str(0, "EOF");
    // Pieces already handed over cannot be changed, so the code page in the header stays
    // ANSI_1252. That holds only for plain ASCII, which the caller checks through
    // wroteHighBytes().
    if (mSink) {
        flush();
        return {};
    }
    mW.flush();
    const std::string codepage = encodeForOldFile(mOut);
    if (codepage != "ANSI_1252") {
        // This must match, to the blank, what the tag writer makes of the two calls in header().
        // If either side changes, the search finds nothing and the header goes on naming ANSI_1252
        // for a text in another code page.
        const std::string placeholder = "$DWGCODEPAGE\n  3\nANSI_1252\n";
        const std::size_t at = mOut.find(placeholder);
        if (at != std::string::npos) mOut.replace(at, placeholder.size(), "$DWGCODEPAGE\n  3\n" + codepage + "\n");
    }
    return std::move(mOut);
}

void Emitter::put(const Set& s) {
    switch (s.kind) {
    case Set::Drop: break;
    case Set::Text: mW.str(s.code, s.text); break;
    case Set::Int: mW.integer(s.code, s.integer); break;
    case Set::Real: mW.real(s.code, s.real); break;
    }
}

void Emitter::raw(const RawObject& o, std::vector<Set>& sets, bool writeType, bool commonOnly) {
    if (writeType && !o.type.empty()) mW.str(0, o.type);
    // `open` means that values may still be replaced or added. Once rest() has run it is false,
    // and the tags that follow are copied without looking at `sets`.
    bool inApp = false, inXData = false, open = !sets.empty();
    int markers = 0;
    auto rest = [&] {
        // Writes the values that met no tag to replace. In R12 a value whose code that format
        // cannot hold is passed over, such as a layer's plot flag in group 290.
        for (Set& s : sets)
            if (!s.done && (!mR12 || r12Code(s.code))) put(s), s.done = true;
        open = false;
    };
    for (const RawTag& t : o.tags) {
        // Extended data runs to the end of an object, so values still missing must go out before
        // its first 1001 or they would be read as part of it.
        if (open && t.code == 1001 && !inXData) rest();
        // The first marker opens the common part and the second the class's own, where the same
        // code can mean something else. If a kept entity has 100, 8, 100 and a colour is to be
        // added, the 62 is written just before the second 100.
        if (open && commonOnly && t.code == 100 && !inApp && ++markers == 2) rest();
        inXData = inXData || t.code == 1001;
        // Application groups are enclosed by 102 tags, one starting with "{" and one without. Tags
        // between them belong to the application and are never taken for the object's own, so a
        // 330 in a reactor list stays untouched. In R12 the brackets and what they enclose are
        // left out.
        if (t.code == 102 && !inXData) {
            inApp = !t.value.empty() && t.value[0] == '{';
            if (mR12) continue;
        }
        // A DIMSTYLE's 5 is its arrow block (DIMBLK), no handle.
        if (mR12 && (inApp || (!r12Code(t.code) && !(t.code == 5 && o.type == "DIMSTYLE")))) continue;
        if (open && !inApp) {
            // A value replaces the first tag of its code only; later ones pass as read. A Drop
            // matches although it is done, and so removes every tag of its code up to the point
            // where `open` ends.
            auto s = std::find_if(sets.begin(), sets.end(), [&](const Set& x) { return x.code == t.code && (!x.done || x.kind == Set::Drop); });
            if (s != sets.end()) {
                put(*s);
                s->done = true;
                continue;
            }
        }
        mW.str(t.code, t.value);
    }
    if (open) rest();
}

void Emitter::ownedVariable(std::string_view name) {
    const Header& h = mIn.header;
    if (name == "$EXTMIN" || name == "$EXTMAX") {
        const bool min = name == "$EXTMIN";
        const std::optional<Vec3>& p = min ? h.extmin : h.extmax;
        // Without known extents the minimum is set far above the maximum, the inverted box that
        // DXF uses for an empty drawing.
        const double none = min ? 1e20 : -1e20;
        mW.str(9, name);
        if (p) mW.point(10, p->x, p->y, p->z);
        else mW.point(10, none, none, none);
    } else if (name == "$CLAYER") {
        mW.str(9, "$CLAYER");
        mW.str(8, h.clayer.empty() ? "0" : h.clayer);
    } else if (name == "$HANDSEED" && !mR12) {
        mW.str(9, "$HANDSEED");
        mW.handle(5, mSeed);
    } else if (name == "$HANDLING" && mR12) {
        // R12 output carries no handles, and this variable says so to the reader.
        mW.str(9, "$HANDLING");
        mW.integer(70, 0);
    }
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
    // Names already written. It keeps a variable that the file repeats from going out twice, and
    // lets the last loop add only those that are still missing. The views point at names in the
    // kept header, which outlives this call.
    std::unordered_set<std::string_view> done{"$ACADVER", "$ACADMAINTVER", "$DWGCODEPAGE"};
    bool insbase = false;
    if (mIn.kept) {
        int dropped = 0;
        for (const HeaderVariable& v : mIn.kept->header) {
            // The qualified name is needed: inside the class, plain ownedVariable means the member
            // function that writes a variable, not the test for one.
            if (::cadhost::dxf::ownedVariable(v.name)) {
                if (done.insert(v.name).second) ownedVariable(v.name);
                continue;
            }
            // A variable goes out whole or not at all. If one of its tags has a code R12 cannot
            // hold, the variable is dropped and counted, since a part of its value would be
            // misread.
            if (mR12 && !std::all_of(v.tags.begin(), v.tags.end(), [](const RawTag& t) { return r12Code(t.code); })) {
                ++dropped;
                continue;
            }
            insbase = insbase || v.name == "$INSBASE";
            mW.str(9, v.name);
            for (const RawTag& t : v.tags) mW.str(t.code, t.value);
        }
        if (dropped) mNotWritten["header variables"] += dropped;
    }
    // Written only when the kept header did not bring the variable; a drawing without a base point
    // gets the origin.
    if (!insbase) {
        const Vec3 ib = mIn.header.insbase ? *mIn.header.insbase : Vec3{};
        mW.str(9, "$INSBASE");
        mW.point(10, ib.x, ib.y, ib.z);
    }
    for (const char* v : {"$EXTMIN", "$EXTMAX", "$CLAYER", "$HANDSEED", "$HANDLING"})
        if (done.insert(v).second) ownedVariable(v);
    mW.str(0, "ENDSEC");
}

void Emitter::classes() {
    mW.str(0, "SECTION");
    mW.str(2, "CLASSES");
    if (mIn.kept)
        for (const RawObject& c : mIn.kept->classes) raw(c);
    mW.str(0, "ENDSEC");
}

std::uint64_t Emitter::tableHead(std::string_view name, std::uint64_t handle, std::size_t count, bool dimstyle) {
    if (const KeptTable* kept = mIn.kept ? mIn.kept->table(name) : nullptr) {
        // Group 70 of a table head is the number of entries. The kept number may no longer fit, as
        // the host adds and drops records, so it is replaced while the rest of the head stays.
        std::vector<Set> sets{Set::num(70, static_cast<std::int64_t>(count))};
        raw(kept->head, sets);
        // The result is what the entries name as their owner, so it must be the handle that was
        // really written in the head.
        if (std::uint64_t h = kept->head.handle()) return h;
        return handle;
    }
    mW.str(0, "TABLE");
    mW.str(2, name);
    if (!mR12) {
        mW.handle(5, handle);
        mW.str(330, "0");
        mW.str(100, "AcDbSymbolTable");
    }
    mW.integer(70, static_cast<std::int64_t>(count));
    if (dimstyle && !mR12) mW.str(100, "AcDbDimStyleTable");
    return handle;
}

void Emitter::entryHead(std::string_view type, std::uint64_t handle, std::uint64_t owner, std::string_view subclass) {
    mW.str(0, type);
    if (mR12) return;
    // In a DIMSTYLE record group 5 holds an arrow block name, so its handle goes into group 105.
    mW.handle(type == "DIMSTYLE" ? 105 : 5, handle);
    mW.handle(330, owner);
    mW.str(100, "AcDbSymbolTableRecord");
    mW.str(100, subclass);
}

void Emitter::tables() {
    mW.str(0, "SECTION");
    mW.str(2, "TABLES");
    enum { VPORT, LTYPE, LAYER, STYLE, VIEW, UCS, APPID, DIMSTYLE, BLOCK_RECORD };
    const std::vector<RawObject> none;
    auto kept = [&](std::string_view table) -> const std::vector<RawObject>& {
        const auto* r = keptRecords(table);
        return r ? *r : none;
    };

    const auto& vports = kept("VPORT");
    // The count is at least 1 because an own viewport is written when the file kept none.
    std::uint64_t owner = tableHead("VPORT", mTable[VPORT], std::max<std::size_t>(1, vports.size()));
    for (const RawObject& r : vports) raw(r);
    if (vports.empty()) {
        entryHead("VPORT", mVport, owner, "AcDbViewportTableRecord");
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
    }
    endtab();

    owner = tableHead("LTYPE", mTable[LTYPE], mLinetypes.size());
    for (const LinetypeRec& r : mLinetypes) {
        const std::string name = mR12 ? upper(r.name) : r.name;
        if (const RawObject* k = keptRecord(r.handle)) {
            // The pattern as read, unless the drawing changed it.
            std::vector<double> dashes;
            for (const RawTag& t : k->tags)
                if (t.code == 49) dashes.push_back(std::strtod(t.value.c_str(), nullptr));
            // The dashes are compared as exact doubles. If they are equal the kept record goes out
            // with only name and description set, which preserves tags the host has no field for;
            // otherwise a new record is written from the drawing's values.
            if (dashes == r.dashes) {
                std::vector<Set> sets{Set::str(2, name), Set::str(3, r.description)};
                raw(*k, sets);
                continue;
            }
        }
        entryHead("LTYPE", r.handle, owner, "AcDbLinetypeTableRecord");
        mW.str(2, name);
        // Bits 16 and 32 tie a record to an external drawing in DXF. A record written anew stands
        // on its own, so they are cleared: flags of 17 become 1.
        mW.integer(70, r.flags & ~(16 | 32));
        mW.str(3, r.description);
        mW.integer(72, 65);
        mW.integer(73, static_cast<std::int64_t>(r.dashes.size()));
        // When no pattern length is given it is the sum of the dashes without their signs, gaps
        // being negative: 0.5 and -0.25 give 0.75.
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

    owner = tableHead("LAYER", mTable[LAYER], mLayers.size());
    for (const LayerRec& r : mLayers) {
        // Colour 0 is not a layer colour, so 7 is written instead. Negative numbers, which mark a
        // layer that is off, pass through.
        const int color = r.color == 0 ? 7 : r.color;
        const std::string linetype = r.linetype.empty() ? "Continuous" : r.linetype;
        if (const RawObject* k = keptRecord(r.handle)) {
            // Only the frozen bit (1) and the locked bit (4) come from the drawing; all others
            // stay as the file had them. Kept flags of 68 on a layer now frozen but not locked
            // give 64, then 65.
            const std::int64_t flags = (keptInt(*k, 70, 0) & ~std::int64_t{1 | 4}) | (r.flags & (1 | 4));
            std::vector<Set> sets{Set::str(2, r.name), Set::num(70, flags), Set::num(62, color), Set::str(6, linetype)};
            // The plot flag goes out when the layer does not plot or when the file had the tag.
            // The -1 only serves to tell an absent tag from a stored 0 or 1.
            if (!r.plot || keptInt(*k, 290, -1) != -1) sets.push_back(Set::num(290, r.plot ? 1 : 0));
            // A true colour that no longer matches the colour number would win over it.
            if (std::abs(keptInt(*k, 62, color)) != std::abs(color)) sets.push_back(Set::drop(420));
            raw(*k, sets);
            continue;
        }
        entryHead("LAYER", r.handle, owner, "AcDbLayerTableRecord");
        mW.str(2, r.name);
        mW.integer(70, r.flags & ~(16 | 32));
        mW.integer(62, color);
        mW.str(6, linetype);
        if (!mR12) {
            if (!r.plot) mW.integer(290, 0);
            mW.integer(370, r.lineWeight);
        }
    }
    endtab();

    const auto& styles = kept("STYLE");
    // Both sources count: the styles kept as read and those the host adds. prepare() made sure
    // that names the entities use are not added when a kept style has them.
    owner = tableHead("STYLE", mTable[STYLE], styles.size() + mStyles.size());
    for (const RawObject& r : styles) raw(r);
    for (const StyleRec& r : mStyles) {
        entryHead("STYLE", r.handle, owner, "AcDbTextStyleTableRecord");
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

    // The host makes no views or coordinate systems of its own, so these tables hold just the kept
    // records and are written empty when there are none.
    for (auto [name, index] : {std::pair{"VIEW", int(VIEW)}, std::pair{"UCS", int(UCS)}}) {
        const auto& records = kept(name);
        tableHead(name, mTable[index], records.size());
        for (const RawObject& r : records) raw(r);
        endtab();
    }

    owner = tableHead("APPID", mTable[APPID], mApps.size());
    for (const AppIdRec& r : mApps) {
        if (const RawObject* k = keptRecord(r.handle)) {
            std::vector<Set> sets{Set::str(2, r.name)};
            raw(*k, sets);
            continue;
        }
        entryHead("APPID", r.handle, owner, "AcDbRegAppTableRecord");
        mW.str(2, r.name);
        mW.integer(70, r.flags & ~(16 | 32));
    }
    endtab();

    const auto& dimstyles = kept("DIMSTYLE");
    owner = tableHead("DIMSTYLE", mTable[DIMSTYLE], std::max<std::size_t>(1, dimstyles.size()), true);
    for (const RawObject& r : dimstyles) raw(r);
    if (dimstyles.empty()) {
        entryHead("DIMSTYLE", mDimstyle, owner, "AcDbDimStyleTableRecord");
        mW.str(2, mR12 ? "STANDARD" : "Standard");
        mW.integer(70, 0);
    }
    endtab();

    if (!mR12) {
        // The 2 stands for the model-space and paper-space records, which are written ahead of the
        // drawing's own blocks and are not in mBlocks.
        owner = tableHead("BLOCK_RECORD", mTable[BLOCK_RECORD], 2 + mBlocks.size());
        auto record = [&](std::uint64_t handle, std::string_view name, std::uint64_t layout) {
            // A kept record only has its name set; its link to a layout stays as read. The handle
            // passed as `layout` is used for a new record alone.
            if (const RawObject* k = keptRecord(handle)) {
                std::vector<Set> sets{Set::str(2, std::string(name))};
                raw(*k, sets);
                return;
            }
            entryHead("BLOCK_RECORD", handle, owner, "AcDbBlockTableRecord");
            mW.str(2, name);
            mW.handle(340, layout);
        };
        record(mModelRecord, "*Model_Space", mModelLayout);
        record(mPaperRecord, "*Paper_Space", mPaperLayout);
        for (const BlockRec& b : mBlocks) record(b.handle, b.name, 0);
        endtab();
    }
    mW.str(0, "ENDSEC");
}

void Emitter::blocks() {
    mW.str(0, "SECTION");
    mW.str(2, "BLOCKS");
    auto keptHeads = [&](std::string_view name) -> const KeptBlockHeads* {
        if (!mIn.kept) return nullptr;
        auto it = mIn.kept->blocks.find(upper(name));
        return it == mIn.kept->blocks.end() ? nullptr : &it->second;
    };
    auto begin = [&](std::string_view name, std::uint64_t handle, std::uint64_t record, std::string_view layer, const Vec3& base, int flags) {
        if (const KeptBlockHeads* k = keptHeads(name)) {
            // The kept head may predate a change of name or base point, so both are set. A block's
            // name stands in it twice, in groups 2 and 3.
            std::vector<Set> sets{Set::str(2, std::string(name)), Set::dbl(10, base.x), Set::dbl(20, base.y), Set::dbl(30, base.z),
                                  Set::str(3, std::string(name))};
            raw(k->begin, sets);
            return;
        }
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
    auto end = [&](std::string_view name, std::uint64_t handle, std::uint64_t record, std::string_view layer) {
        if (const KeptBlockHeads* k = keptHeads(name)) {
            raw(k->end);
            return;
        }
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
    // R2000 lists both spaces as blocks, but left empty here, as their entities stand in the
    // ENTITIES section. R12 output goes without them.
    if (!mR12) {
        begin("*Model_Space", mModelBegin, mModelRecord, "0", zero, 0);
        end("*Model_Space", mModelEnd, mModelRecord, "0");
        begin("*Paper_Space", mPaperBegin, mPaperRecord, "0", zero, 0);
        end("*Paper_Space", mPaperEnd, mPaperRecord, "0");
    }
    for (std::size_t i = 0; i < mBlocks.size(); ++i) {
        const BlockRec& b = mBlocks[i];
        // Only anonymous blocks keep the anonymous flag; the others keep their own.
        begin(b.name, b.beginHandle, b.handle, b.layer, b.base, b.flags & (1 | 2 | 4));
        for (const Entity& e : mIn.blocks[i].entities) entity(e, b.handle);
        end(b.name, b.endHandle, b.handle, b.layer);
    }
    mW.str(0, "ENDSEC");
}

void Emitter::dictionary(const RawObject& d, const std::vector<std::pair<std::string, std::uint64_t>>& entries) {
    mW.str(0, d.type);
    std::size_t i = 0;
    for (; i < d.tags.size() && d.tags[i].code != 1001; ++i) {
        const RawTag& t = d.tags[i];
        // The old entries are skipped, since the new list follows. A 350 or 360 counts as part of
        // an entry only directly after a name; elsewhere, as in an extension dictionary reference,
        // it is copied.
        if (t.code == 3 || ((t.code == 350 || t.code == 360) && i > 0 && d.tags[i - 1].code == 3)) continue;
        mW.str(t.code, t.value);
    }
    // The entries go in ahead of any extended data, which has to stay last in the object and is
    // copied by the loop below.
    for (const auto& [name, handle] : entries) {
        mW.str(3, name);
        mW.handle(350, handle);
    }
    for (; i < d.tags.size(); ++i) mW.str(d.tags[i].code, d.tags[i].value);
}

void Emitter::group(const GroupRec& g, std::uint64_t dictionary) {
    // The name is found by the group's place in mIn.groups, so `g` must be a reference into that
    // vector. A copy would give a meaningless index.
    const std::string& name = mGroupNames[static_cast<std::size_t>(&g - mIn.groups.data())];
    mW.str(0, "GROUP");
    mW.handle(5, g.handle);
    mW.str(102, "{ACAD_REACTORS");
    mW.handle(330, dictionary);
    mW.str(102, "}");
    mW.handle(330, dictionary);
    mW.str(100, "AcDbGroup");
    mW.str(300, g.description);
    // A leading star marks an unnamed group, which covers both the names prepare() made up and
    // those the file already had.
    mW.integer(70, !name.empty() && name[0] == '*' ? 1 : 0);
    mW.integer(71, g.selectable ? 1 : 0);
    for (std::uint64_t m : g.members) mW.handle(340, m);
}

void Emitter::objects() {
    mW.str(0, "SECTION");
    mW.str(2, "OBJECTS");
    const bool keptRoot = mIn.kept && !mIn.kept->objects.empty() && mIn.kept->objects.front().type == "DICTIONARY";
    if (keptRoot) keptObjects();
    else hostObjects();
    mW.str(0, "ENDSEC");
}

// The root dictionary of the file, with ACAD_GROUP holding the drawing's groups; what the file
// does not have of the dictionaries and layouts the host writes comes from hostObjects' parts.
void Emitter::keptObjects() {
    const std::vector<RawObject>& objects = mIn.kept->objects;
    const RawObject& root = objects.front();
    auto entries = dictionaryEntries(root);
    std::uint64_t groups = 0, layouts = 0;
    for (const auto& [name, h] : entries) {
        if (name == "ACAD_GROUP") groups = h;
        if (name == "ACAD_LAYOUT") layouts = h;
    }
    // `groups` is set to the host's handle here, as groups written below name it as owner.
    // `layouts` deliberately stays 0 in the next line: the last step tests it to decide whether
    // the host's layouts must be written.
    if (!groups) entries.emplace_back("ACAD_GROUP", groups = mGroupDict);
    if (!layouts) entries.emplace_back("ACAD_LAYOUT", mLayoutDict);
    const std::uint64_t rootHandle = root.handle();
    dictionary(root, entries);
    std::vector<std::pair<std::string, std::uint64_t>> members;
    for (std::size_t i = 0; i < mIn.groups.size(); ++i) members.emplace_back(mGroupNames[i], mIn.groups[i].handle);
    std::unordered_map<std::uint64_t, const GroupRec*> live;
    // Groups of the drawing that are still to be written. A kept GROUP object found here is
    // written at its old place and taken out; one not found no longer exists in the drawing and is
    // left out.
    for (const GroupRec& g : mIn.groups) live.emplace(g.handle, &g);
    auto hostDictionary = [&](std::uint64_t h, const std::vector<std::pair<std::string, std::uint64_t>>& items) {
        mW.str(0, "DICTIONARY");
        mW.handle(5, h);
        mW.handle(330, rootHandle);
        mW.str(100, "AcDbDictionary");
        mW.integer(281, 1);
        for (const auto& [name, handle] : items) {
            mW.str(3, name);
            mW.handle(350, handle);
        }
    };
    if (groups == mGroupDict) hostDictionary(mGroupDict, members);
    // Starts at 1 because the root went out above with its extended list of entries.
    for (std::size_t i = 1; i < objects.size(); ++i) {
        const RawObject& o = objects[i];
        const std::uint64_t h = o.handle();
        if (mIn.orphans.count(h)) continue;
        if (o.type == "GROUP") {
            if (auto it = live.find(h); it != live.end()) {
                group(*it->second, groups);
                live.erase(it);
            }
        } else if (h == groups && o.type == "DICTIONARY") {
            // The file's own group dictionary stays in place, but its entries are rebuilt from the
            // drawing so that they match the groups written.
            dictionary(o, members);
        } else if (mIn.modelLayout && plot::isModelLayout(o)) {
            raw(plot::withPlotSettings(o, *mIn.modelLayout));
        } else {
            raw(o);
        }
    }
    // What is left in `live` are groups the file did not have; they follow the kept objects in the
    // order of the drawing.
    for (const GroupRec& g : mIn.groups)
        if (live.count(g.handle)) group(g, groups);
    if (!layouts) {
        hostDictionary(mLayoutDict, {{"Model", mModelLayout}, {"Layout1", mPaperLayout}});
        layout(mModelLayout, "Model", 1024 | 688, 0, mModelRecord);
        layout(mPaperLayout, "Layout1", 688, 1, mPaperRecord);
    }
}

void Emitter::hostObjects() {
    auto dictHead = [&](std::uint64_t h, std::uint64_t owner) {
        mW.str(0, "DICTIONARY");
        mW.handle(5, h);
        mW.handle(330, owner);
        mW.str(100, "AcDbDictionary");
        mW.integer(281, 1);
    };
    // The root dictionary must be the first object of the section, since readers find the others
    // through it. It has no owner, hence 0.
    dictHead(mRootDict, 0);
    mW.str(3, "ACAD_GROUP");
    mW.handle(350, mGroupDict);
    mW.str(3, "ACAD_LAYOUT");
    mW.handle(350, mLayoutDict);
    dictHead(mGroupDict, mRootDict);
    for (std::size_t i = 0; i < mIn.groups.size(); ++i) {
        mW.str(3, mGroupNames[i]);
        mW.handle(350, mIn.groups[i].handle);
    }
    for (const GroupRec& g : mIn.groups) group(g, mGroupDict);
    dictHead(mLayoutDict, mRootDict);
    mW.str(3, "Model");
    mW.handle(350, mModelLayout);
    mW.str(3, "Layout1");
    mW.handle(350, mPaperLayout);
    layout(mModelLayout, "Model", 1024 | 688, 0, mModelRecord);
    layout(mPaperLayout, "Layout1", 688, 1, mPaperRecord);
}

void Emitter::layout(std::uint64_t h, std::string_view name, int flags, int tab, std::uint64_t record) {
    mW.str(0, "LAYOUT");
    mW.handle(5, h);
    mW.handle(330, mLayoutDict);
    mW.str(100, "AcDbPlotSettings");
    // Plot settings held by the drawing replace the default block below, including its `flags`.
    // They apply to the model layout only; the paper layout keeps the defaults.
    if (mIn.modelLayout && name == "Model") {
        for (const RawTag& t : plot::plotSettingsTags(*mIn.modelLayout)) mW.str(t.code, t.value);
        layoutTail(name, tab, record);
        return;
    }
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
    layoutTail(name, tab, record);
}

void Emitter::layoutTail(std::string_view name, int tab, std::uint64_t record) {
    // The marker separates the layout's tags from the plot settings before it. Codes such as 1 and
    // 70 occur in both with different meanings, so nothing may move across this line.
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
    // Ties the layout to the block record of its space, and must come after the marker, as the 330
    // in the object's head names its owner.
    mW.handle(330, record);
}

void Emitter::sections() {
    if (!mIn.kept) return;
    for (const auto& [name, objects] : mIn.kept->sections) {
        mW.str(0, "SECTION");
        mW.str(2, name);
        for (const RawObject& o : objects) raw(o);
        mW.str(0, "ENDSEC");
    }
}

// ---------------------------------------------------------------------------------------------
// Entities

namespace {

// The text of angle() when the degrees are a value of at most six decimals whose 15 digits
// read back to the radians (an angle as drawn); null when that cannot be told without the
// general way. The 15 digits of `deg` are those of that value when `deg` lies within half a
// unit of their last place from it, in the same decade (a power of ten is left to the general
// way); `c`, the double nearest the value, is itself within half an ulp of it.
char* drawnAngle(double deg, double radians, char* out) {
    const double size = std::fabs(deg);
    // Written as a negated condition so that NaN is refused as well. The upper limit also keeps
    // the conversion to an integer below in range.
    if (!(size >= 1e-3 && size < 1e7)) return nullptr;
    // The angle in millionths of a degree, rounded. For 45 degrees this is 45000000, and `c` below
    // turns it back into 45.0 to see whether that gives the same radians.
    const auto micros = static_cast<std::uint64_t>(static_cast<std::int64_t>(size * 1e6 + 0.5));
    const double c = static_cast<double>(static_cast<std::int64_t>(micros)) / 1e6;
    if ((deg < 0 ? -c : c) * (kPi / 180.0) != radians) return nullptr;
    static constexpr double kHalfUnit[] = {5e-18, 5e-17, 5e-16, 5e-15, 5e-14, 5e-13, 5e-12, 5e-11, 5e-10, 5e-9};
    int digits = 0;
    std::uint64_t power = 1;
    for (; power <= micros; power *= 10) ++digits;
    // After the loop `power` is the first power of ten above the number, so ten times the number
    // equals it just for a power of ten. For 1 degree the number is 1000000 and `power` 10000000,
    // and the general way is taken. The digit limits keep the index into the table within its ten
    // entries.
    if (micros * 10 == power || digits < 4 || digits > 13) return nullptr;
    // For 45 degrees the number has 8 digits and the entry is 5e-14: with two digits before the
    // point, 15 digits end at the 13th decimal, and half of that unit is 5e-14.
    const double halfUnit = kHalfUnit[digits - 4];
    if (!(std::fabs(size - c) + c * 2.3e-16 < 0.99 * halfUnit)) return nullptr;
    return microsText(micros, deg < 0, out);
}

}  // namespace

void Emitter::angle(int code, double radians) {
    // Degrees in the fewest digits that read back to the same radians.
    double deg = radians * kRadToDeg;
    // Turns a negative zero into a plain one, which would otherwise be written with a minus sign.
    if (deg == 0) deg = 0;
    char buf[64];
    if (char* end = drawnAngle(deg, radians, buf)) {
        mW.str(code, std::string_view(buf, static_cast<std::size_t>(end - buf)));
        return;
    }
    for (int digits : {15, 16, 17}) {
        auto r = std::to_chars(buf, buf + sizeof buf, deg, std::chars_format::general, digits);
        double back = 0;
        std::from_chars(buf, r.ptr, back);
        // The text is read back and compared as radians, because that is what a reader will
        // compute. At 17 digits it is written in any case, so exactly one tag always goes out.
        if (back * (kPi / 180.0) == radians || digits == 17) {
            std::string s(buf, r.ptr);
            // A whole number gets a decimal part, so 90 becomes "90.0". Text with an exponent, or
            // one that is no finite number, contains an e or n and is left alone.
            if (s.find_first_of(".en") == std::string::npos) s += ".0";
            mW.str(code, s);
            return;
        }
    }
}

void Emitter::normal(const Vec3& n) {
    // The Z axis is what readers assume when group 210 is absent.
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
    if (mPaper) mW.integer(67, 1);
    mW.str(8, layer);
    // An absent linetype or colour is read as by layer, so an empty name and colour 256 are not
    // written.
    if (!c.linetype.empty()) mW.str(6, c.linetype);
    if (c.color != 256) mW.integer(62, c.color);
}

void Emitter::unmodelled(const Common& c, const Unmodelled& u, std::uint64_t handle, std::uint64_t owner) {
    if (!u.parts || u.parts->empty()) return;
    const std::vector<RawObject>& parts = *u.parts;
    // The type of the first part decides for the entity with all its followers; writing the
    // followers alone would leave vertices or attributes without an owner.
    if (mR12 && !r12Entity(parts.front().type)) {
        mNotWritten[parts.front().type]++;
        return;
    }
    // Layer, colour and linetype are the entity's own; the rest is as read.
    std::vector<Set> sets{Set::str(8, c.layer)};
    bool color = false, linetype = false;
    for (const RawTag& t : parts.front().tags) color = color || t.code == 62, linetype = linetype || t.code == 6;
    // When the file had a colour tag it must be overwritten even if the entity is now coloured by
    // layer, or the old colour would come back. Without such a tag 256 need not be written. The
    // linetype follows the same rule.
    if (c.color != 256 || color) sets.push_back(Set::num(62, c.color));
    if (!c.linetype.empty() || linetype) sets.push_back(Set::str(6, c.linetype.empty() ? "ByLayer" : c.linetype));
    const RawObject& head = parts.front();
    // What a file without handles kept gets the handle the drawing gave it.
    const bool handled = mR12 || head.handle() != 0;
    // The type is written here because handle and owner have to follow it directly; raw() is then
    // told to leave it out.
    if (!handled) {
        mW.str(0, head.type);
        mW.handle(5, handle);
        mW.handle(330, owner);
    }
    raw(head, sets, handled, true);
    followers(parts, 1, handle);
}

void Emitter::followers(const std::vector<RawObject>& parts, std::size_t from, std::uint64_t owner) {
    for (std::size_t i = from; i < parts.size(); ++i) {
        const RawObject& part = parts[i];
        if (!mR12 && part.handle() == 0) {
            mW.str(0, part.type);
            // Each handle taken here was counted as unhandled by EntityFacts::add(), which is how
            // the seed in the header comes to lie above it.
            mW.handle(5, fresh());
            mW.handle(330, owner);
            std::vector<Set> none;
            raw(part, none, false);
        } else {
            raw(part);
        }
    }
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
                // Binary data is stored as bytes and written as two hex digits each, high half
                // first: the bytes 31 and 160 become "1FA0".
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
    // The extended data belongs to the polyline and must precede the first VERTEX; after it, a
    // reader would attach the data to that vertex or to the SEQEND.
    xdata(c);
    bool is3d = flags & 8;
    for (const PolyVertex& v : vertices) {
        mW.str(0, "VERTEX");
        mW.str(8, c.layer);
        // Vertices of a flat polyline all take the polyline's elevation, whatever Z they hold;
        // only a 3-D one, marked by bit 8, uses its own.
        mW.point(10, v.position.x, v.position.y, is3d ? v.position.z : elevation);
        if (v.startWidth != 0) mW.real(40, v.startWidth);
        if (v.endWidth != 0) mW.real(41, v.endWidth);
        if (v.bulge != 0) mW.real(42, v.bulge);
        // A 3-D vertex is marked by bit 32 alone. On a flat one the bits for 3-D and mesh vertices
        // are cleared, so flags of 33 become 1.
        mW.integer(70, is3d ? 32 : (v.flags & ~(16 | 32 | 64 | 128)));
    }
    mW.str(0, "SEQEND");
    mW.str(8, c.layer);
}

void Emitter::entity(const Entity& e, std::uint64_t owner) {
    const Common& c = e.common;
    // Taking a new handle here must agree with what EntityFacts::add() counts. R12 writes no
    // handles and so uses none up.
    std::uint64_t h = c.handle ? c.handle : (mR12 ? 0 : fresh());
    const std::string& layer = c.layer;
    // Branches that end in a return have already written the extended data themselves or passed it
    // on. The others fall through to the common call at the end; a branch that did both would
    // write it twice.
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
            // A shared width of zero is the default and is not written at all.
            if (constant && w != 0) mW.real(43, w);
            if (g.elevation != 0) mW.real(38, g.elevation);
            thickness(g.thickness);
            for (const LwVertex& v : g.vertices) {
                mW.point2(10, v.x, v.y);
                // With differing widths each vertex states its own, start and end together. A
                // vertex with both at zero is left without, as zero is what a reader assumes.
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
                // Vertices and the SEQEND are entities of their own in R2000, each with a handle
                // and with the polyline as owner.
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
                // The sampled points are in world coordinates, so the polyline is a 3-D one with
                // the plain Z normal. Passing the ellipse's own normal would turn the points a
                // second time.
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
            // The vertical alignment belongs to a second part of the same class name in DXF, so
            // the marker is repeated before group 73.
            if (!mR12) mW.str(100, "AcDbText");
            if (g.vAlign) mW.integer(73, g.vAlign);
        } else if constexpr (std::is_same_v<T, MText>) {
            if (mR12) {
                // R12 has no paragraph text: the first paragraph becomes a TEXT.
                Text t;
                t.position = g.position;
                t.height = g.height;
                // Everything before the first paragraph mark is kept: "First\PSecond" gives
                // "First". Without a mark, find() answers npos and substr() takes the whole text.
                t.value = g.value.substr(0, g.value.find("\\P"));
                t.style = g.style;
                // A direction vector, when present, wins over the rotation, as it does in the
                // MTEXT branch: (0, 1) gives a quarter turn.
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
            // A line break would end the value in the file, so it becomes the paragraph mark, and
            // carriage returns are dropped.
            for (char ch : g.value) {
                if (ch == '\n') text += "\\P";
                else if (ch != '\r') text += ch;
            }
            std::string_view v = text;
            // A text of 600 goes out as 250 and 250 in group 3 and 100 in group 1. One of exactly
            // 250 stays whole in group 1, which is always written, even when empty.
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
        } else if constexpr (std::is_same_v<T, Unmodelled>) {
            unmodelled(c, g, h, owner);
            return;
        } else if constexpr (std::is_same_v<T, Insert>) {
            entityHead("INSERT", c, h, owner, layer);
            if (!mR12) mW.str(100, "AcDbBlockReference");
            if (g.attributes) mW.integer(66, 1);
            mW.str(2, g.block);
            mW.point(10, g.position.x, g.position.y, g.position.z);
            if (g.scale.x != 1) mW.real(41, g.scale.x);
            if (g.scale.y != 1) mW.real(42, g.scale.y);
            if (g.scale.z != 1) mW.real(43, g.scale.z);
            if (g.rotation != 0) angle(50, g.rotation);
            normal(g.normal);
            // Written before the attributes, which are entities of their own and would otherwise
            // receive it.
            xdata(c);
            if (g.attributes) followers(*g.attributes, 0, h);
            return;
        }
        xdata(c);
    }, e.geometry);
}

}  // namespace

// Gathers in one pass what prepare() must know before anything is written. The count of missing
// handles has to match the calls to fresh() in entity() and followers(): whoever lets an entity
// take another new handle must count it here, or the seed ends up too low.
void EntityFacts::add(const Entity& e) {
    auto handle = [&](std::uint64_t h) {
        highestHandle = std::max(highestHandle, h);
        unhandled += h == 0;
    };
    handle(e.common.handle);
    if (auto* p = std::get_if<Polyline>(&e.geometry)) {
        for (const PolyVertex& v : p->vertices) handle(v.handle);
        handle(p->seqendHandle);
    }
    const std::vector<RawObject>* parts = nullptr;
    if (auto* u = std::get_if<Unmodelled>(&e.geometry)) parts = u->parts.get();
    else if (auto* n = std::get_if<Insert>(&e.geometry)) parts = n->attributes.get();
    // An unmodelled entity's first part is the entity itself, already counted through its common
    // handle, so the count starts at 1. An insert's list holds only what follows it and is counted
    // from 0.
    if (parts)
        for (std::size_t i = std::holds_alternative<Unmodelled>(e.geometry) ? 1 : 0; i < parts->size(); ++i)
            unhandled += (*parts)[i].handle() == 0;
    // A rough size for the reservation: 200 for an entity and 60 more for each vertex of a
    // lightweight polyline. One with 100 vertices counts as 6200.
    textSize += 200;
    if (auto* p = std::get_if<LwPolyline>(&e.geometry)) textSize += p->vertices.size() * 60;

    const Common& c = e.common;
    // The set tells whether a name is new and the vector keeps the order of first use, which fixes
    // the order of added records. Spelling counts here; prepare() later merges names that differ
    // only in case.
    if (mLayersSeen.insert(c.layer).second) layers.push_back(c.layer);
    if (!c.linetype.empty() && mLinetypesSeen.insert(c.linetype).second) linetypes.push_back(c.linetype);
    for (const XApp& a : c.xdata)
        if (mAppsSeen.insert(a.name).second) apps.push_back(a.name);
    const std::string* style = nullptr;
    if (auto* t = std::get_if<Text>(&e.geometry)) style = &t->style;
    else if (auto* m = std::get_if<MText>(&e.geometry)) style = &m->style;
    if (style && mStylesSeen.insert(*style).second) styles.push_back(*style);
}

std::string writeDrawing(const Drawing& drawing, const WriteOptions& options, std::string* notWritten) {
    Emitter e(drawing, options);
    std::string text = e.run();
    if (notWritten) *notWritten = e.notWritten();
    return text;
}

bool streamDrawing(const Drawing& drawing, const WriteOptions& options, const std::function<void(std::string_view)>& sink,
                   std::string* notWritten) {
    Emitter e(drawing, options, sink);
    e.run();
    if (notWritten) *notWritten = e.notWritten();
    // False means that the pieces held text outside ASCII under a header that names ANSI_1252. The
    // caller must then discard what the sink received and use writeDrawing(), which settles the
    // code page from the whole text.
    return !e.wroteHighBytes();
}

}  // namespace cadhost::dxf
