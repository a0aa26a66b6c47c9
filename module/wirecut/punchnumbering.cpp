#include "wirecut/punchnumbering.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

#include "common/dbutils.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "wirecut/punchnumbering_internal.h"
#include "wirecut/wirepathargs.h"

namespace {

constexpr double kTolerance = 0.0001;
constexpr int kMinNumber = -32768;  // the 1070 item is 16-bit
constexpr int kMaxNumber = 32767;
const char* const kParamError = "\nParam error! ";
const char* const kStartError = "\nParam error!";
const char* const kApp = "WIR";

// Halves first: the mean of two huge coordinates must not overflow.
double CentreX(const CPunchItem& item) { return item.extents.minPoint().x / 2 + item.extents.maxPoint().x / 2; }
double CentreY(const CPunchItem& item) { return item.extents.minPoint().y / 2 + item.extents.maxPoint().y / 2; }

// A total order on doubles, NaN last, so that any key sorts without undefined behaviour.
bool KeyLess(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }

// The key each mode sorts by, ascending; null for the selection order.
using KeyOf = double (*)(const CPunchItem&);
KeyOf SortKey(const CString& mode)
{
    if (mode == "L") return [](const CPunchItem& i) { return CentreX(i); };
    if (mode == "R") return [](const CPunchItem& i) { return -CentreX(i); };
    if (mode == "U") return [](const CPunchItem& i) { return -CentreY(i); };
    if (mode == "D") return [](const CPunchItem& i) { return CentreY(i); };
    if (mode == "S") return [](const CPunchItem& i) { return i.area; };
    return nullptr;
}

// The outline's area and extents; false for anything but a lightweight polyline.
bool ReadItem(AcDbObjectId id, CPunchItem& item)
{
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return false;
    item.id = id;
    if (pl->getArea(item.area) != Acad::eOk) item.area = 0.0;
    // An outline with no extents sorts as if centred on the origin.
    if (pl->getGeomExtents(item.extents) != Acad::eOk) item.extents = AcDbExtents(AcGePoint3d(), AcGePoint3d());
    pl->close();
    return true;
}

std::vector<CPunchItem> ReadItems(const ads_name set, Adesk::Int32 length)
{
    std::vector<CPunchItem> items;
    items.reserve(static_cast<std::size_t>(length));
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name name;
        AcDbObjectId id;
        CPunchItem item;
        if (acedSSName(set, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
        if (ReadItem(id, item)) items.push_back(item);
    }
    return items;
}

}  // namespace

bool CPunchItem::IsSameSize(const CPunchItem& other) const { return std::fabs(area - other.area) < kTolerance; }

bool ComparePunchLeft(const CPunchItem& a, const CPunchItem& b) { return CentreX(a) - CentreX(b) < -kTolerance; }
bool ComparePunchRight(const CPunchItem& a, const CPunchItem& b) { return CentreX(a) - CentreX(b) > kTolerance; }
bool ComparePunchUp(const CPunchItem& a, const CPunchItem& b) { return CentreY(a) - CentreY(b) > kTolerance; }
bool ComparePunchDown(const CPunchItem& a, const CPunchItem& b) { return CentreY(a) - CentreY(b) < -kTolerance; }
bool ComparePunchSize(const CPunchItem& a, const CPunchItem& b) { return a.area - b.area < -kTolerance; }

bool ReadPunchNoArgs(const resbuf* args, CPunchNoArgs& parsed, const char*& message)
{
    message = kParamError;
    const resbuf* rb = args;
    if (rb == nullptr || rb->restype != RTPICKS) return false;
    parsed.set[0] = rb->resval.rlname[0];
    parsed.set[1] = rb->resval.rlname[1];
    Adesk::Int32 length = 0;
    if (acedSSLength(parsed.set, &length) != RTNORM) return false;

    rb = rb->rbnext;
    if (!wpargs::ReadString(rb, parsed.sortMode)) return false;
    rb = wpargs::NextItem(rb);
    if (!wpargs::ReadString(rb, parsed.prefix)) return false;

    rb = wpargs::NextItem(rb);
    message = kStartError;
    double start = 0.0;
    if (wpargs::ReadReal(rb, start) != wpargs::Read::kTaken) return false;
    start = std::trunc(start);
    if (start < kMinNumber || start > kMaxNumber) return false;
    parsed.start = static_cast<int>(start);

    message = kParamError;
    rb = wpargs::NextItem(rb);
    if (!wpargs::ReadString(rb, parsed.overwrite)) return false;
    parsed.sortMode.MakeUpper();
    parsed.overwrite.MakeUpper();
    return true;
}

void SortPunchItems(std::vector<CPunchItem>& items, const CString& mode)
{
    const KeyOf key = SortKey(mode);
    if (key == nullptr) return;
    // Sorting by the predicates themselves would be undefined: 0, 0.00006 and 0.00012 are each
    // "equal" to their neighbour yet not to each other. The exact key is a strict weak ordering
    // and never contradicts the predicate.
    std::vector<std::pair<double, std::size_t>> keyed(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keyed[i] = {key(items[i]), i};
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return KeyLess(a.first, b.first); });
    std::vector<CPunchItem> sorted;
    sorted.reserve(items.size());
    for (const auto& k : keyed) sorted.push_back(items[k.second]);
    items.swap(sorted);
}

int GroupPunchItems(const std::vector<CPunchItem>& items, std::vector<int>& group)
{
    const std::size_t n = items.size();
    group.assign(n, -1);
    // The items still without a group, as a linked list in area order. The ones of an opener's
    // size lie next to it there, so each joins after one step and leaves the list at once.
    std::vector<std::size_t> byArea(n);
    std::iota(byArea.begin(), byArea.end(), std::size_t{0});
    std::stable_sort(byArea.begin(), byArea.end(),
                     [&](std::size_t a, std::size_t b) { return KeyLess(items[a].area, items[b].area); });
    const std::size_t none = n;
    std::vector<std::size_t> rank(n), prev(n), next(n);
    for (std::size_t r = 0; r < n; ++r) {
        rank[byArea[r]] = r;
        prev[r] = r == 0 ? none : r - 1;
        next[r] = r + 1;
    }
    auto unlink = [&](std::size_t r) {
        if (prev[r] != none) next[prev[r]] = next[r];
        if (next[r] != none) prev[next[r]] = prev[r];
    };

    int count = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (group[k] >= 0) continue;
        const int g = count++;
        group[k] = g;
        const std::size_t at = rank[k];
        unlink(at);
        // |a - x| grows monotonically as x moves away from a, in floating point too, so the
        // first neighbour of another size ends the walk on its side.
        for (std::size_t r = next[at]; r != none && items[k].IsSameSize(items[byArea[r]]); r = next[r]) {
            group[byArea[r]] = g;
            unlink(r);
        }
        for (std::size_t r = prev[at]; r != none && items[k].IsSameSize(items[byArea[r]]); r = prev[r]) {
            group[byArea[r]] = g;
            unlink(r);
        }
    }
    return count;
}

void LispPunchNo(const resbuf* args)
{
    CPunchNoArgs parsed;
    const char* message = nullptr;
    if (!ReadPunchNoArgs(args, parsed, message)) {
        acutPrintf("%s", message);
        return;
    }
    Adesk::Int32 length = 0;
    if (acedSSLength(parsed.set, &length) != RTNORM || length <= 0) return;

    std::vector<CPunchItem> items = ReadItems(parsed.set, length);
    SortPunchItems(items, parsed.sortMode);
    std::vector<int> group;
    const int groups = GroupPunchItems(items, group);
    if (groups == 0) return;
    // The last number must fit the 16-bit item too; refusing is better than wrapping.
    if (static_cast<long long>(parsed.start) + groups - 1 > kMaxNumber) {
        acutPrintf("%s", kStartError);
        return;
    }

    // The members of each group in sorted order, the opener first.
    std::vector<std::size_t> first(static_cast<std::size_t>(groups) + 1, 0), members(items.size());
    for (int g : group) ++first[static_cast<std::size_t>(g) + 1];
    std::partial_sum(first.begin(), first.end(), first.begin());
    std::vector<std::size_t> fill(first.begin(), first.end() - 1);
    for (std::size_t i = 0; i < items.size(); ++i) members[fill[static_cast<std::size_t>(group[i])]++] = i;

    const bool overwrite = parsed.overwrite == "Y";
    for (int g = 0; g < groups; ++g) {
        resbuf* list = acutBuildList(1002, "{", 1000, parsed.prefix.GetString(), 1070, parsed.start + g, 1002, "}", 0);
        if (list == nullptr) continue;
        for (std::size_t m = first[static_cast<std::size_t>(g)]; m < first[static_cast<std::size_t>(g) + 1]; ++m) {
            const AcDbObjectId id = items[members[m]].id;
            if (overwrite || !HasXData(id, kApp)) SetXData(id, kApp, list, true);
        }
        acutRelRb(list);
    }
}
