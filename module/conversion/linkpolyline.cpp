#include "conversion/linkpolyline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/geomhelpers.h"
#include "common/polyedit.h"
#include "conversion/linkpolyline_internal.h"
#include "host/database.h"
#include "host/dbentity.h"
#include "host/dxf.h"
#include "host/editor.h"
#include "host/mfc.h"
#include "host/runtime.h"

namespace {

constexpr double kDefaultPrecision = 0.05;
constexpr double kParallelTolerance = 0.001;
constexpr double kTouchDistance = 1e-7;
constexpr double kSameLength = 1e-6;
constexpr double kSameCircle = 0.0001;
constexpr double kArcSlack = 1e-5;

constexpr const char* kUsage = "\nParam(ads_name) error! [_command (tzk_linkpolyline  ss1 precision)]";

// A selection set the worker made or took over; freed when it goes out of scope, so that every
// early exit leaves no set behind.
class CSelSet {
public:
    CSelSet() = default;
    ~CSelSet() { Free(); }
    CSelSet(const CSelSet&) = delete;
    CSelSet& operator=(const CSelSet&) = delete;

    bool MakeEmpty()
    {
        Free();
        m_live = acedSSAdd(nullptr, nullptr, m_name) == RTNORM;
        return m_live;
    }
    void Adopt(const ads_name name)
    {
        Free();
        m_name[0] = name[0];
        m_name[1] = name[1];
        m_live = true;
    }
    // Hands the set to a callee that frees it.
    void Release() { m_live = false; }
    void Free()
    {
        if (m_live) acedSSFree(m_name);
        m_live = false;
    }
    const std::int64_t* name() const { return m_name; }

private:
    ads_name m_name = {0, 0};
    bool m_live = false;
};

struct EntName {
    ads_name name = {0, 0};
    EntName() = default;
    explicit EntName(const ads_name n)
    {
        name[0] = n[0];
        name[1] = n[1];
    }
    bool operator==(const EntName& other) const { return name[0] == other.name[0] && name[1] == other.name[1]; }
};

bool SetLength(const std::int64_t* ss, Adesk::Int32& length)
{
    length = 0;
    return acedSSLength(ss, &length) == RTNORM;
}

AcDbObjectId IdOf(const ads_name ent)
{
    AcDbObjectId id;
    if (acdbGetObjectId(id, ent) != Acad::eOk) id.setNull();
    return id;
}

AcDbDatabase* WorkingDatabase() { return acdbHostApplicationServices()->workingDatabase(); }

AcGePoint3d Flat(const AcGePoint3d& p) { return AcGePoint3d(p.x, p.y, 0.0); }

void ToAds(const AcGePoint3d& p, ads_point out)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

double Dist(const AcGePoint3d& a, const AcGePoint3d& b)
{
    ads_point p, q;
    ToAds(a, p);
    ToAds(b, q);
    return acutDistance(p, q);
}

double Angle(const AcGePoint3d& a, const AcGePoint3d& b)
{
    ads_point p, q;
    ToAds(a, p);
    ToAds(b, q);
    return acutAngle(p, q);
}

AcGePoint3d Polar(const AcGePoint3d& base, double angle, double distance)
{
    ads_point p, out;
    ToAds(base, p);
    acutPolar(p, angle, distance, out);
    return AcGePoint3d(out[0], out[1], out[2]);
}

// The entity last appended to model space, when it was made after the database's handle seed was
// noted: a command that made nothing then cannot pass an older entity off as its result.
bool LastEntityMadeSince(const AcDbHandle& seed, ads_name last)
{
    if (acdbEntLast(last) != RTNORM) return false;
    const AcDbObjectId id = IdOf(last);
    return !id.isNull() && id.handle() >= seed;
}

// Moves the entity just drawn to layer "0", as every merged piece goes there.
void MoveLastToLayerZero()
{
    acedCommand(RTSTR, "change", RTSTR, "L", RTSTR, "", RTSTR, "P", RTSTR, "la", RTSTR, "0", RTSTR, "", RTNONE);
}

// ERASE of the given entities, through a set of their own.
void EraseEntities(const std::vector<EntName>& names)
{
    CSelSet eraseSet;
    if (!eraseSet.MakeEmpty()) return;
    for (const EntName& n : names) {
        if (acedSSMemb(n.name, eraseSet.name()) != RTNORM) acedSSAdd(n.name, eraseSet.name(), nullptr);
    }
    acedCommand(RTSTR, "erase", RTPICKS, eraseSet.name(), RTSTR, "", RTNONE);
}

// ---- lines ---------------------------------------------------------------------------------

struct LineRec {
    EntName name;
    linkpoly::LineEnds ends;           // (x, y, 0)
    double angle = 0.0;                // acutAngle(start, end)
    std::unique_ptr<AcDbLine> shape;   // the line as drawn, for the host's on-line test
    // Its box in XY, widened far beyond every touch tolerance: lines whose boxes miss each other
    // cannot touch, which spares the pair scan the host's tests for most pairs.
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    bool gone = false;
};

bool ReadLine(const ads_name ent, LineRec& rec)
{
    AcDbLine* line = nullptr;
    if (acdbOpenObject(line, IdOf(ent), AcDb::kForRead) != Acad::eOk) return false;
    const AcGePoint3d start = line->startPoint();
    const AcGePoint3d end = line->endPoint();
    line->close();
    rec.name = EntName(ent);
    rec.ends = {Flat(start), Flat(end)};
    rec.angle = Angle(rec.ends.start, rec.ends.end);
    rec.shape = std::make_unique<AcDbLine>(start, end);
    const double size = std::max({1.0, std::fabs(start.x), std::fabs(start.y), std::fabs(start.z), std::fabs(end.x),
                                  std::fabs(end.y), std::fabs(end.z)});
    const double margin = 1e-6 * size;
    rec.minX = std::min(start.x, end.x) - margin;
    rec.maxX = std::max(start.x, end.x) + margin;
    rec.minY = std::min(start.y, end.y) - margin;
    rec.maxY = std::max(start.y, end.y) + margin;
    return true;
}

bool IsOnLine(const AcDbLine& line, const AcGePoint3d& p)
{
    double dist = 0.0;
    return line.getDistAtPoint(p, dist) == Acad::eOk;
}

// An end of one lies on the other, or two ends nearly meet.
bool LinesTouch(const LineRec& a, const LineRec& b)
{
    if (a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY) return false;
    if (IsOnLine(*a.shape, b.ends.start) || IsOnLine(*a.shape, b.ends.end) || IsOnLine(*b.shape, a.ends.start) ||
        IsOnLine(*b.shape, a.ends.end)) {
        return true;
    }
    return Dist(a.ends.start, b.ends.start) < kTouchDistance || Dist(a.ends.start, b.ends.end) < kTouchDistance ||
           Dist(a.ends.end, b.ends.start) < kTouchDistance || Dist(a.ends.end, b.ends.end) < kTouchDistance;
}

// The lines filed under the grid cells their widened boxes cover, so that the pair scan tests
// only lines that may touch; a line covering too many cells is filed in a list that every
// look-up takes whole. Gone lines are dropped from what a look-up visits.
class CLineGrid {
public:
    explicit CLineGrid(const std::vector<LineRec>& lines) : m_lines(lines)
    {
        // Cells about as large as a typical line.
        std::vector<double> sizes;
        for (const LineRec& rec : lines) sizes.push_back(std::max(rec.maxX - rec.minX, rec.maxY - rec.minY));
        if (!sizes.empty()) {
            std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
            const double median = sizes[sizes.size() / 2];
            if (std::isfinite(median) && median > 0.0) m_cell = median;
        }
    }

    void Add(std::size_t index)
    {
        Range r;
        if (!CellsOf(m_lines[index], r) || r.count() > kMaxCells) {
            m_long.push_back(index);
            return;
        }
        for (std::int64_t x = r.x0; x <= r.x1; ++x) {
            for (std::int64_t y = r.y0; y <= r.y1; ++y) m_cells[Key(x, y)].push_back(index);
        }
    }

    // The lines after i that may touch line i, in order; false when line i covers too many cells
    // to be looked up so, and every later line has to be tried.
    bool Candidates(std::size_t i, std::vector<std::size_t>& out)
    {
        out.clear();
        Range r;
        if (!CellsOf(m_lines[i], r) || r.count() > std::max<std::uint64_t>(kMaxCells, m_lines.size())) return false;
        for (std::int64_t x = r.x0; x <= r.x1; ++x) {
            for (std::int64_t y = r.y0; y <= r.y1; ++y) {
                auto it = m_cells.find(Key(x, y));
                if (it != m_cells.end()) Collect(it->second, i, out);
            }
        }
        Collect(m_long, i, out);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return true;
    }

private:
    static constexpr std::uint64_t kMaxCells = 64;

    struct Range {
        std::int64_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;
        std::uint64_t count() const
        {
            return static_cast<std::uint64_t>(x1 - x0 + 1) * static_cast<std::uint64_t>(y1 - y0 + 1);
        }
    };

    bool CellsOf(const LineRec& rec, Range& r) const
    {
        const double bounds[4] = {rec.minX / m_cell, rec.maxX / m_cell, rec.minY / m_cell, rec.maxY / m_cell};
        for (double b : bounds) {
            if (!(std::fabs(b) < 1e15)) return false;
        }
        r.x0 = static_cast<std::int64_t>(std::floor(bounds[0]));
        r.x1 = static_cast<std::int64_t>(std::floor(bounds[1]));
        r.y0 = static_cast<std::int64_t>(std::floor(bounds[2]));
        r.y1 = static_cast<std::int64_t>(std::floor(bounds[3]));
        // Compared before multiplying, so that the count cannot overflow.
        return r.x1 - r.x0 < 1 << 20 && r.y1 - r.y0 < 1 << 20;
    }

    static std::uint64_t Key(std::int64_t x, std::int64_t y)
    {
        // Two cells sharing a key only cost the look-up a few more candidates.
        return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(y);
    }

    void Collect(std::vector<std::size_t>& filed, std::size_t i, std::vector<std::size_t>& out) const
    {
        std::size_t kept = 0;
        for (std::size_t index : filed) {
            if (m_lines[index].gone) continue;
            filed[kept++] = index;
            if (index > i) out.push_back(index);
        }
        filed.resize(kept);
    }

    const std::vector<LineRec>& m_lines;
    double m_cell = 1.0;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_cells;
    std::vector<std::size_t> m_long;
};

// LINE from one end to the other, moved to layer "0"; false when no line was made.
bool DrawLine(const linkpoly::LineEnds& ends, LineRec& made)
{
    AcDbDatabase* db = WorkingDatabase();
    if (db == nullptr) return false;
    const AcDbHandle seed = db->handseed();
    ads_point p1, p2;
    ToAds(ends.start, p1);
    ToAds(ends.end, p2);
    acedCommand(RTSTR, "Line", RT3DPOINT, p1, RT3DPOINT, p2, RTSTR, "", RTNONE);
    ads_name last;
    if (!LastEntityMadeSince(seed, last)) return false;
    MoveLastToLayerZero();
    return ReadLine(last, made);
}

// ---- arcs ----------------------------------------------------------------------------------

struct ArcRec {
    EntName name;
    linkpoly::ArcSpan span;
    AcGePoint3d startPoint;
    AcGePoint3d endPoint;
    bool mergeable = false;  // drawn about +Z: the angles mean what the passes take them for
    bool gone = false;
};

bool ReadArc(const ads_name ent, ArcRec& rec)
{
    AcDbArc* arc = nullptr;
    if (acdbOpenObject(arc, IdOf(ent), AcDb::kForRead) != Acad::eOk) return false;
    rec.name = EntName(ent);
    rec.span.center = Flat(arc->center());
    rec.span.radius = arc->radius();
    rec.span.start = arc->startAngle();
    rec.span.end = arc->endAngle();
    rec.mergeable = arc->normal().isCodirectionalTo(AcGeVector3d::kZAxis);
    arc->close();
    if (rec.span.start > rec.span.end) rec.span.end += geo::kTwoPi;
    rec.startPoint = Polar(rec.span.center, rec.span.start, rec.span.radius);
    rec.endPoint = Polar(rec.span.center, rec.span.end, rec.span.radius);
    return true;
}

// ARC by centre, start and end (counter-clockwise), moved to layer "0"; false when none was made.
bool DrawArc(const AcGePoint3d& centre, const AcGePoint3d& start, const AcGePoint3d& end, ArcRec& made)
{
    AcDbDatabase* db = WorkingDatabase();
    if (db == nullptr) return false;
    const AcDbHandle seed = db->handseed();
    ads_point c, s, e;
    ToAds(centre, c);
    ToAds(start, s);
    ToAds(end, e);
    acedCommand(RTSTR, "arc", RTSTR, "C", RT3DPOINT, c, RT3DPOINT, s, RT3DPOINT, e, RTNONE);
    ads_name last;
    if (!LastEntityMadeSince(seed, last)) return false;
    MoveLastToLayerZero();
    return ReadArc(last, made);
}

// ---- circles -------------------------------------------------------------------------------

struct CircleRec {
    EntName name;
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
    bool valid = false;
    bool gone = false;
};

bool IsDuplicateCircle(const CircleRec& a, const CircleRec& b)
{
    return a.valid && b.valid && std::fabs(a.x - b.x) < kSameCircle && std::fabs(a.y - b.y) < kSameCircle &&
           std::fabs(a.radius - b.radius) < kSameCircle;
}

// ---- the pair scan -------------------------------------------------------------------------

// The walk every pass makes: each record, in order, against the later ones until act(i, j)
// changes the pair (it marks the records that went as gone and may append a new one); then on
// with the next record after i, which is where the set's own index would stand. Gone records
// are passed over and dropped now and then, so a pass does not shift the list at every change.
template <typename Rec, typename Act>
void ScanPairs(std::vector<Rec>& recs, Act act)
{
    std::size_t gone = 0;
    std::size_t i = 0;
    while (i < recs.size()) {
        for (std::size_t j = i + 1; !recs[i].gone && j < recs.size(); ++j) {
            if (recs[j].gone || !act(i, j)) continue;
            gone += (recs[i].gone ? 1 : 0) + (recs[j].gone ? 1 : 0);
            break;
        }
        std::size_t next = i + 1;
        if (gone > 64 && gone * 2 > recs.size()) {
            const auto end = recs.begin() + static_cast<std::ptrdiff_t>(next);
            next = static_cast<std::size_t>(std::count_if(recs.begin(), end, [](const Rec& r) { return !r.gone; }));
            recs.erase(std::remove_if(recs.begin(), recs.end(), [](const Rec& r) { return r.gone; }), recs.end());
            gone = 0;
        }
        i = next;
    }
}

// ---- the worker's steps --------------------------------------------------------------------

void AddToSet(const ads_name ent, const CSelSet& set) { acedSSAdd(ent, set.name(), nullptr); }

struct EntNameHash {
    std::size_t operator()(const EntName& n) const
    {
        return std::hash<std::int64_t>()(n.name[0]) * 31u + std::hash<std::int64_t>()(n.name[1]);
    }
};

// The work set with a record of its members, so that adding the merge passes' results does not
// ask the host about every member.
class CWorkSet {
public:
    explicit CWorkSet(const CSelSet& set) : m_set(set) {}
    void Add(const ads_name ent)
    {
        if (m_members.insert(EntName(ent)).second) AddToSet(ent, m_set);
    }
    const CSelSet& set() const { return m_set; }

private:
    const CSelSet& m_set;
    std::unordered_set<EntName, EntNameHash> m_members;
};

// Every member into the work set, a lightweight polyline of model space as its pieces. The
// polyline goes only once all its pieces are in the drawing. False when a name cannot be read.
bool ExplodeIntoWorkSet(const CSelSet& selection, CWorkSet& work)
{
    AcDbDatabase* db = WorkingDatabase();
    if (db == nullptr) return false;
    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return false;
    AcDbBlockTableRecord* model = nullptr;
    const Acad::ErrorStatus es = table->getAt("*Model_Space", model, AcDb::kForWrite);
    table->close();
    if (es != Acad::eOk) return false;
    const AcDbObjectId modelId = model->objectId();

    Adesk::Int32 n = 0;
    SetLength(selection.name(), n);
    bool ok = true;
    for (Adesk::Int32 k = 0; k < n; ++k) {
        ads_name ent;
        if (acedSSName(selection.name(), k, ent) != RTNORM) {
            ok = false;
            break;
        }
        const AcDbObjectId id = IdOf(ent);
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) {
            work.Add(ent);  // sorting reports what does not open
            continue;
        }
        // Only model space is worked on: the pieces and merged lines are drawn there.
        const bool inModel = entity->ownerId() == modelId;
        const bool isPolyline = AcDbPolyline::cast(entity) != nullptr;
        entity->close();
        if (!inModel) continue;
        AcDbPolyline* polyline = nullptr;
        if (!isPolyline || acdbOpenObject(polyline, id, AcDb::kForWrite) != Acad::eOk) {
            work.Add(ent);
            continue;
        }
        AcDbVoidPtrArray pieces;
        bool allAppended = polyline->explode(pieces) == Acad::eOk && pieces.length() > 0;
        std::vector<AcDbObjectId> appended;
        for (int p = 0; p < pieces.length(); ++p) {
            auto* piece = static_cast<AcDbEntity*>(pieces[p]);
            AcDbObjectId pieceId;
            if (allAppended && model->appendAcDbEntity(pieceId, piece) == Acad::eOk) {
                piece->close();
                appended.push_back(pieceId);
            } else {
                allAppended = false;
                delete piece;
            }
        }
        if (allAppended) polyline->erase();
        polyline->close();
        if (allAppended) {
            for (AcDbObjectId pieceId : appended) {
                ads_name pieceName;
                if (acdbGetAdsName(pieceName, pieceId) == Acad::eOk) work.Add(pieceName);
            }
            continue;
        }
        // The polyline stays as it was: the pieces that did get in go again.
        for (AcDbObjectId pieceId : appended) {
            AcDbEntity* piece = nullptr;
            if (acdbOpenAcDbEntity(piece, pieceId, AcDb::kForWrite) == Acad::eOk) {
                piece->erase();
                piece->close();
            }
        }
        work.Add(ent);
    }
    model->close();
    return ok;
}

// Lines, arcs and circles of the work set into their own sets. False (after the message box)
// when a member does not open.
bool SortWorkSet(const CSelSet& work, const CSelSet& lines, const CSelSet& arcs, const CSelSet& circles)
{
    Adesk::Int32 n = 0;
    if (!SetLength(work.name(), n)) return false;
    for (Adesk::Int32 k = 0; k < n; ++k) {
        ads_name ent;
        if (acedSSName(work.name(), k, ent) != RTNORM) return false;
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, IdOf(ent), AcDb::kForRead) != Acad::eOk) {
            AfxMessageBox("Fail To Open Object!");
            return false;
        }
        const bool isLine = AcDbLine::cast(entity) != nullptr;
        const bool isArc = AcDbArc::cast(entity) != nullptr;
        const bool isCircle = AcDbCircle::cast(entity) != nullptr;
        entity->close();
        if (isLine) AddToSet(ent, lines);
        else if (isArc) AddToSet(ent, arcs);
        else if (isCircle) AddToSet(ent, circles);
    }
    return true;
}

void AddMissingMembers(const CSelSet& from, CWorkSet& work)
{
    Adesk::Int32 n = 0;
    if (!SetLength(from.name(), n)) return;
    for (Adesk::Int32 k = 0; k < n; ++k) {
        ads_name ent;
        if (acedSSName(from.name(), k, ent) != RTNORM) return;
        work.Add(ent);
    }
}

// The members of a set in order, up to the first name that cannot be read.
std::vector<EntName> Members(const ads_name ss)
{
    std::vector<EntName> names;
    Adesk::Int32 n = 0;
    if (!SetLength(ss, n)) return names;
    names.reserve(static_cast<std::size_t>(n));
    for (Adesk::Int32 k = 0; k < n; ++k) {
        ads_name ent;
        if (acedSSName(ss, k, ent) != RTNORM) break;
        names.emplace_back(ent);
    }
    return names;
}

}  // namespace

// ---- geometric tests ---------------------------------------------------------------------------

namespace linkpoly {

bool AreParallel(double angle1, double angle2)
{
    // Folded into (-pi/2, pi/2], so that directions either side of 0 (or of pi) compare as close.
    double d = angle1 - angle2;
    if (!std::isfinite(d)) return false;
    if (std::fabs(d) > 8.0 * geo::kPi) d = std::fmod(d, geo::kPi);
    while (d > geo::kHalfPi) d -= geo::kPi;
    while (d <= -geo::kHalfPi) d += geo::kPi;
    return std::fabs(d) < kParallelTolerance;
}

LineEnds MergedLineEnds(const LineEnds& first, const LineEnds& second)
{
    const AcGePoint3d& s1 = first.start;
    const AcGePoint3d& e1 = first.end;
    const AcGePoint3d& s2 = second.start;
    const AcGePoint3d& e2 = second.end;
    const double s1s2 = Dist(s1, s2);
    const double s1e2 = Dist(s1, e2);
    const double e1s2 = Dist(e1, s2);
    const double e1e2 = Dist(e1, e2);
    const double d1 = std::max(s1s2, s1e2);
    const double d2 = std::max(e1s2, e1e2);
    const double farthest = std::max(d1, d2);
    const double length1 = Dist(s1, e1);
    const double length2 = Dist(s2, e2);
    const double longer = length2 >= length1 ? length2 : length1;
    if (farthest > longer) {
        if (d1 > d2) return {s1, s1e2 >= s1s2 ? e2 : s2};
        return {e1, e1e2 < e1s2 ? s2 : e2};
    }
    if (std::fabs(length1 - length2) >= kSameLength) return length2 <= length1 ? first : second;
    return length2 > length1 ? first : second;
}

bool AreCoCircular(const ArcSpan& first, const ArcSpan& second)
{
    return std::fabs(first.center.x - second.center.x) < kSameCircle &&
           std::fabs(first.center.y - second.center.y) < kSameCircle &&
           std::fabs(first.radius - second.radius) < kSameCircle;
}

ArcOverlap ClassifyArcs(const ArcSpan& first, const ArcSpan& second)
{
    const double sa = first.start;
    const double ea = first.end;
    const double sb = second.start;
    const double eb = second.end;
    const double wholeTurn = geo::kTwoPi - kArcSlack;
    if (sb - sa < kArcSlack && ea - eb < kArcSlack) return ArcOverlap::FirstCovered;
    if (sb - sa > kArcSlack && ea - eb > kArcSlack) return ArcOverlap::SecondInside;
    if (sb - sa < kArcSlack && eb - ea < kArcSlack && eb - sa > kArcSlack)
        return ea - sb >= wholeTurn ? ArcOverlap::None : ArcOverlap::SecondOverlapsStart;
    if (sb - ea < kArcSlack && sb - sa > kArcSlack && eb - ea > kArcSlack)
        return eb - sa >= wholeTurn ? ArcOverlap::None : ArcOverlap::SecondRunsOn;
    return ArcOverlap::None;
}

}  // namespace linkpoly

// ---- settings ----------------------------------------------------------------------------------

CQuietCommandLine::CQuietCommandLine(const char* echoName, const char* snapName)
    : m_echoName(echoName), m_snapName(snapName)
{
    m_echoSet = SetToZero(m_echoName, m_echo);
    m_snapSet = SetToZero(m_snapName, m_snap);
}

CQuietCommandLine::~CQuietCommandLine()
{
    if (m_snapSet) acedSetVar(m_snapName, &m_snap);
    if (m_echoSet) acedSetVar(m_echoName, &m_echo);
}

bool CQuietCommandLine::SetToZero(const char* name, resbuf& saved)
{
    if (acedGetVar(name, &saved) != RTNORM) return false;
    if (saved.restype == RTSTR) {
        acutDelString(saved.resval.rstring);
        saved = resbuf{};
        return false;
    }
    resbuf zero{};
    zero.restype = RTREAL;
    zero.resval.rreal = 0.0;
    return acedSetVar(name, &zero) == RTNORM;
}

// ---- the passes --------------------------------------------------------------------------------

int MergeCollinearLines(const ads_name linesSet)
{
    // The lines are read once; the list follows the set (a new line goes at the end of both).
    std::vector<LineRec> lines;
    for (const EntName& n : Members(linesSet)) {
        LineRec rec;
        if (!ReadLine(n.name, rec)) break;
        lines.push_back(std::move(rec));
    }
    CLineGrid grid(lines);
    for (std::size_t k = 0; k < lines.size(); ++k) grid.Add(k);

    // Each line, in order, with the first later line it merges with; then on with the next line,
    // which is where the set's own index would stand.
    auto merge = [&](std::size_t i, std::size_t j) {
        if (lines[j].gone || !linkpoly::AreParallel(lines[i].angle, lines[j].angle) || !LinesTouch(lines[i], lines[j]))
            return false;
        LineRec made;
        if (!DrawLine(linkpoly::MergedLineEnds(lines[i].ends, lines[j].ends), made)) return false;
        EraseEntities({lines[i].name, lines[j].name});
        acedSSDel(lines[j].name.name, linesSet);
        acedSSDel(lines[i].name.name, linesSet);
        lines[i].gone = lines[j].gone = true;
        acedSSAdd(made.name.name, linesSet, nullptr);
        lines.push_back(std::move(made));
        grid.Add(lines.size() - 1);
        return true;
    };
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].gone) continue;
        if (grid.Candidates(i, candidates)) {
            for (std::size_t j : candidates) {
                if (merge(i, j)) break;
            }
        } else {
            for (std::size_t j = i + 1; j < lines.size(); ++j) {
                if (merge(i, j)) break;
            }
        }
    }
    return 0;
}

int MergeCoincidentArcs(const ads_name arcsSet)
{
    std::vector<ArcRec> arcs;
    for (const EntName& n : Members(arcsSet)) {
        ArcRec rec;
        if (!ReadArc(n.name, rec)) break;
        arcs.push_back(rec);
    }
    auto drop = [&](std::size_t k) {
        acedSSDel(arcs[k].name.name, arcsSet);
        arcs[k].gone = true;
    };
    ScanPairs(arcs, [&](std::size_t i, std::size_t j) {
        const ArcRec a = arcs[i];
        const ArcRec b = arcs[j];
        if (!a.mergeable || !b.mergeable || !linkpoly::AreCoCircular(a.span, b.span)) return false;
        const linkpoly::ArcOverlap overlap = linkpoly::ClassifyArcs(a.span, b.span);
        switch (overlap) {
        case linkpoly::ArcOverlap::None: return false;
        case linkpoly::ArcOverlap::FirstCovered:
            EraseEntities({a.name});
            drop(i);
            return true;
        case linkpoly::ArcOverlap::SecondInside:
            EraseEntities({b.name});
            drop(j);
            return true;
        case linkpoly::ArcOverlap::SecondOverlapsStart:
        case linkpoly::ArcOverlap::SecondRunsOn: break;
        }
        ArcRec made;
        const bool drawn = overlap == linkpoly::ArcOverlap::SecondOverlapsStart
                               ? DrawArc(b.span.center, b.startPoint, a.endPoint, made)
                               : DrawArc(a.span.center, a.startPoint, b.endPoint, made);
        if (!drawn) return false;
        EraseEntities({a.name, b.name});
        drop(j);
        drop(i);
        acedSSAdd(made.name.name, arcsSet, nullptr);
        arcs.push_back(made);
        return true;
    });
    return 0;
}

int EraseDuplicateCircles(const ads_name circlesSet)
{
    std::vector<CircleRec> circles;
    for (const EntName& n : Members(circlesSet)) {
        CircleRec rec;
        rec.name = n;
        AcDbCircle* circle = nullptr;
        if (acdbOpenObject(circle, IdOf(n.name), AcDb::kForRead) == Acad::eOk) {
            rec.x = circle->center().x;
            rec.y = circle->center().y;
            rec.radius = circle->radius();
            rec.valid = true;
            circle->close();
        }
        circles.push_back(rec);
    }
    ScanPairs(circles, [&](std::size_t i, std::size_t j) {
        if (!IsDuplicateCircle(circles[i], circles[j])) return false;
        acedSSDel(circles[j].name.name, circlesSet);
        AcDbEntity* circle = nullptr;
        if (acdbOpenAcDbEntity(circle, IdOf(circles[j].name.name), AcDb::kForWrite) == Acad::eOk) {
            circle->erase();
            circle->close();
        }
        circles[j].gone = true;
        return true;
    });
    return 0;
}

void JoinIntoPolylines(const ads_name workSet)
{
    CSelSet work;
    work.Adopt(workSet);
    Adesk::Int32 n = 0;
    if (!SetLength(work.name(), n)) return;
    enum class Kind { Other, OpenPolyline, Line, Arc };
    for (Adesk::Int32 k = 0; k < n; ++k) {
        ads_name ent;
        if (acedSSName(work.name(), k, ent) != RTNORM) break;
        resbuf* data = acdbEntGet(ent);
        if (data == nullptr) continue;  // erased by an earlier join or merge
        acutRelRb(data);
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, IdOf(ent), AcDb::kForWrite) != Acad::eOk) continue;
        Kind kind = Kind::Other;
        if (const AcDbPolyline* polyline = AcDbPolyline::cast(entity)) {
            if (!polyline->isClosed()) kind = Kind::OpenPolyline;
        } else if (AcDbLine::cast(entity) != nullptr) {
            kind = Kind::Line;
        } else if (AcDbArc::cast(entity) != nullptr) {
            kind = Kind::Arc;
        }
        entity->close();
        if (kind == Kind::OpenPolyline) {
            acedCommand(RTSTR, "pedit", RTENAME, ent, RTSTR, "j", RTPICKS, work.name(), RTSTR, "", RTSTR, "", RTNONE);
        } else if (kind == Kind::Line || kind == Kind::Arc) {
            const int result = acedCommand(RTSTR, "pedit", RTENAME, ent, RTSTR, "y", RTSTR, "j", RTPICKS, work.name(),
                                           RTSTR, "", RTSTR, "", RTNONE);
            if (kind == Kind::Line && result != RTNORM) AfxMessageBox("fail");
        }
    }
}

int LinkPolylines(const ads_name selection, double precision)
{
    CSelSet given;
    given.Adopt(selection);
    CSelSet work, lines, arcs, circles;
    if (!work.MakeEmpty() || !lines.MakeEmpty() || !arcs.MakeEmpty() || !circles.MakeEmpty()) return 0;
    CWorkSet members(work);
    Adesk::Int32 n = 0;
    if (!SetLength(given.name(), n) || n == 0) return 0;
    if (!ExplodeIntoWorkSet(given, members)) return 0;
    given.Free();

    AcDbDatabase* db = WorkingDatabase();
    ads_name lastBefore = {0, 0};
    AcDbHandle seed;
    {
        CQuietCommandLine quiet("cmdecho", "OSMODE");
        if (!quiet.ok()) return 0;
        if (!SortWorkSet(work, lines, arcs, circles)) return 0;
        MergeCollinearLines(lines.name());
        MergeCoincidentArcs(arcs.name());
        EraseDuplicateCircles(circles.name());
        AddMissingMembers(lines, members);
        AddMissingMembers(circles, members);
        AddMissingMembers(arcs, members);
        lines.Free();
        circles.Free();
        arcs.Free();

        // Only a polyline these joins make is thinned: the drawing's last entity may be older.
        acdbEntLast(lastBefore);
        if (db != nullptr) seed = db->handseed();
        work.Release();
        JoinIntoPolylines(work.name());
    }

    ads_name last;
    if (db == nullptr || !LastEntityMadeSince(seed, last) || EntName(last) == EntName(lastBefore)) return 0;
    AcDbPolyline* polyline = nullptr;
    if (acdbOpenObject(polyline, IdOf(last), AcDb::kForWrite) == Acad::eOk) {
        ReducePolylineVertices(polyline, precision);
        polyline->close();
    }
    return 0;
}

// ---- entries -----------------------------------------------------------------------------------

void CmdLinkPolyline()
{
    double precision = kDefaultPrecision;
    double answer = 0.0;
    acedInitGet(RSG_NONEG, nullptr);
    if (acedGetReal("\nPlease input Precision(0.05):", &answer) == RTNORM) precision = answer;
    ads_name selection = {0, 0};
    if (acedSSGet(nullptr, nullptr, nullptr, nullptr, selection) != RTNORM) return;
    LinkPolylines(selection, precision);
}

void LispLinkPolyline(const resbuf* args)
{
    CSelSet set;
    bool ok = false;
    if (args != nullptr && args->restype == RTPICKS) {
        set.Adopt(args->resval.rlname);  // the caller's set is freed here, whatever follows
        ok = true;
    } else if (args != nullptr && args->restype == RTENAME) {
        ads_name own = {0, 0};
        ok = acedSSAdd(args->resval.rlname, nullptr, own) == RTNORM;
        if (ok) set.Adopt(own);
    }
    const resbuf* second = args != nullptr ? args->rbnext : nullptr;
    double precision = 0.0;
    if (ok && second != nullptr && second->restype == RTREAL) precision = second->resval.rreal;
    else if (ok && second != nullptr && second->restype == RTSHORT) precision = second->resval.rint;
    else if (ok && second != nullptr && second->restype == RTLONG) precision = second->resval.rlong;
    else ok = false;
    if (!ok) {
        acutPrintf("%s", kUsage);
        return;
    }
    ads_name ss = {set.name()[0], set.name()[1]};
    set.Release();
    LinkPolylines(ss, precision);
}
