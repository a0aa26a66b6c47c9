/*
 * Sorts three kinds of AutoLISP list by one route: walk the argument chain, copy what it holds
 * into a vector, order that, and link a fresh chain for the caller. Strings go by the number they
 * start with, points by distance from the first point given, rows by two keys and then their
 * texts, with equal rows merged and counted. The input is only read, and a result starts as null,
 * so an early return leaves nothing to release.
 */
#include "utilities/listsorts.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/geomhelpers.h"
#include "host/editor.h"
#include "host/mfc.h"
#include "host/runtime.h"
#include "host/win.h"
#include "utilities/listsorts_internal.h"

namespace {

// Appends one item to a chain kept by its tail, so building the result stays linear.
class ChainBuilder {
public:
    // Takes over one unlinked item, whose rbnext the next Append overwrites. Null from a failed
    // allocation is skipped, so callers can pass acutNewRb's answer straight in.
    void Append(resbuf* rb)
    {
        if (rb == nullptr) return;
        *m_tail = rb;
        m_tail = &rb->rbnext;
    }
    void AppendType(short type) { Append(acutNewRb(type)); }
    void AppendString(const std::string& text) { Append(acutBuildList(RTSTR, text.c_str(), 0)); }
    void AppendReal(double value)
    {
        resbuf* rb = acutNewRb(RTREAL);
        if (rb == nullptr) return;
        rb->resval.rreal = value;
        Append(rb);
    }
    resbuf* Take()
    {
        resbuf* head = m_head;
        m_head = nullptr;
        m_tail = &m_head;
        return head;
    }
    ~ChainBuilder()
    {
        if (m_head) acutRelRb(m_head);
    }

private:
    resbuf* m_head = nullptr;
    // The link to fill next: m_head itself while the chain is empty, later the last item's rbnext.
    // As it can point into this object, a builder must not be copied or moved.
    resbuf** m_tail = &m_head;
};

// atoi without its undefined overflow: only whether the flag is zero matters, so an out-of-range
// number is clamped.
int FlagOfText(const char* text)
{
    if (text == nullptr) return 0;
    const long value = std::strtol(text, nullptr, 10);
    // With a 64-bit long, "4294967296" would be cast to 0 and make the caller drop duplicates;
    // clamped, it stays nonzero.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool IsNumber(const resbuf* rb)
{
    return rb->restype == RTREAL || rb->restype == RTSHORT || rb->restype == RTLONG;
}

// Call only after IsNumber has passed: any other type would be read as a real.
double NumberOf(const resbuf* rb)
{
    switch (rb->restype) {
    case RTSHORT: return rb->resval.rint;
    case RTLONG: return static_cast<double>(rb->resval.rlong);
    default: return rb->resval.rreal;
    }
}

struct StrItem {
    std::string text;
    double value;
};

struct PointItem {
    AcGePoint3d pt;
    double distance;
};

}  // namespace

int CompareBomRows(const CBomRow& a, const CBomRow& b)
{
    if (a.key1 < b.key1) return -1;
    if (a.key1 > b.key1) return 1;
    if (a.key2 < b.key2) return -1;
    if (a.key2 > b.key2) return 1;
    // Reached only when both keys are equal, so rows of different widths can share a list while
    // their keys differ.
    if (a.texts.size() != b.texts.size()) {
        AfxMessageBox("the list str's number isn't  EQ.", MB_OK);
        return -2;
    }
    for (std::size_t i = 0; i < a.texts.size(); ++i) {
        std::string ua = a.texts[i];
        std::string ub = b.texts[i];
        // Converts in place, hence the copies: case does not count here, yet the rows keep their
        // spelling.
        _mbsupr(reinterpret_cast<unsigned char*>(ua.data()));
        _mbsupr(reinterpret_cast<unsigned char*>(ub.data()));
        // strcmp compares as unsigned bytes.
        const int c = std::strcmp(ua.c_str(), ub.c_str());
        if (c < 0) return -1;
        if (c > 0) return 1;
    }
    return 0;
}

// One cursor serves both levels: an accepted row leaves it on the row's own RTLE and the loop step
// moves past that. For ((1 2 "a")) the chain is RTLB RTLB 1 2 "a" RTLE RTLE, and the last RTLE
// returns true. After false, rows may still hold what was read before the bad item.
bool ReadBomRows(const resbuf* args, std::vector<CBomRow>& rows)
{
    rows.clear();
    if (args == nullptr || args->restype != RTLB) return false;
    for (const resbuf* rb = args->rbnext; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == RTLE) return true;
        CBomRow row;
        if (rb->restype == RTPOINT) {
            // A row of two numbers and no column reaches us as a point.
            row.key1 = rb->resval.rpoint[X];
            row.key2 = rb->resval.rpoint[Y];
            rows.push_back(std::move(row));
            continue;
        }
        if (rb->restype != RTLB) return false;
        rb = rb->rbnext;
        if (rb == nullptr || !IsNumber(rb)) return false;
        row.key1 = NumberOf(rb);
        rb = rb->rbnext;
        if (rb == nullptr || !IsNumber(rb)) return false;
        row.key2 = NumberOf(rb);
        for (rb = rb->rbnext; rb != nullptr && rb->restype == RTSTR; rb = rb->rbnext)
            row.texts.emplace_back(rb->resval.rstring ? rb->resval.rstring : "");
        if (rb == nullptr || rb->restype != RTLE) return false;
        rows.push_back(std::move(row));
    }
    // The list was never closed.
    return false;
}

bool MergeBomRows(const std::vector<CBomRow>& rows, std::vector<CBomRow>& merged)
{
    merged.clear();
    for (const CBomRow& row : rows) {
        std::size_t k = 0;
        bool placed = false;
        // Keeps merged in ascending order without equal rows. (2 1 "a"), (1 1 "b"), (2 1 "A") give
        // (2 1 "a"), then (1 1 "b") is inserted before it, then the third matches "a" and raises
        // its count to 2; the first spelling stays.
        for (; k < merged.size() && !placed; ++k) {
            const int c = CompareBomRows(row, merged[k]);
            if (c == -2) {
                merged.clear();
                return false;
            }
            if (c == -1) {
                merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(k), row);
                placed = true;
            } else if (c == 0) {
                ++merged[k].count;
                placed = true;
            }
        }
        if (!placed) merged.push_back(row);
    }
    return true;
}

void LispSortStr(const resbuf* args, resbuf*& result)
{
    result = nullptr;
    std::vector<StrItem> items;
    int flag = 0;
    bool inFlagPart = false;
    for (const resbuf* rb = args; rb != nullptr; rb = rb->rbnext) {
        // The first RTLE ends the strings; after it the last string or short sets the flag, which
        // stays 0 if none comes.
        if (rb->restype == RTLE) {
            inFlagPart = true;
            continue;
        }
        if (!inFlagPart) {
            if (rb->restype == RTSTR) {
                const char* text = rb->resval.rstring ? rb->resval.rstring : "";
                items.push_back({text, std::atof(text)});
            }
        } else if (rb->restype == RTSTR) {
            flag = FlagOfText(rb->resval.rstring);
        } else if (rb->restype == RTSHORT) {
            flag = rb->resval.rint;
        }
    }

    // The exchange sort's tie order is what callers see (which equal string stays).
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        std::size_t j = i + 1;
        while (j < items.size()) {
            if (items[i].value != items[j].value) {
                if (items[i].value > items[j].value) std::swap(items[i], items[j]);
                ++j;
            } else if (flag == 0) {
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }

    ChainBuilder chain;
    for (const StrItem& item : items) chain.AppendString(item.text);
    result = chain.Take();
}

void LispSortPoint(const resbuf* args, resbuf*& result)
{
    result = nullptr;
    std::vector<PointItem> items;
    for (const resbuf* rb = args; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype != RTPOINT) continue;
        const AcGePoint3d pt = MakePoint3d(rb->resval.rpoint[X], rb->resval.rpoint[Y]);
        // The first point is the origin and gets 0. The distance is stored with its point, since
        // sorting may move other items to the front.
        const double distance = items.empty() ? 0.0 : Distance3d(items.front().pt, pt);
        items.push_back({pt, distance});
    }

    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        std::size_t j = i + 1;
        while (j < items.size()) {
            if (items[j].pt.isEqualTo(items[i].pt)) {
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(j));
                continue;
            }
            if (items[i].distance > items[j].distance) std::swap(items[i], items[j]);
            ++j;
        }
    }

    ChainBuilder chain;
    for (const PointItem& item : items) {
        resbuf* rb = acutNewRb(RTPOINT);
        if (rb == nullptr) continue;
        rb->resval.rpoint[X] = item.pt.x;
        rb->resval.rpoint[Y] = item.pt.y;
        rb->resval.rpoint[Z] = 0.0;
        chain.Append(rb);
    }
    result = chain.Take();
}

void LispSortBom(const resbuf* args, resbuf*& result)
{
    result = nullptr;
    std::vector<CBomRow> rows;
    if (!ReadBomRows(args, rows)) {
        acutPrintf("\nParam(ads_name) error!");
        return;
    }
    std::vector<CBomRow> merged;
    // CompareBomRows has already shown its box when this fails, so nothing more is printed.
    if (!MergeBomRows(rows, merged)) return;

    ChainBuilder chain;
    // Each row becomes a sublist with its count last, and integer keys come back as reals: two
    // rows (1 2 "a") return (1.0 2.0 "a" 2).
    for (const CBomRow& row : merged) {
        chain.AppendType(RTLB);
        chain.AppendReal(row.key1);
        chain.AppendReal(row.key2);
        for (const std::string& text : row.texts) chain.AppendString(text);
        // A count past a short's range goes as a long rather than wrapping.
        if (row.count <= SHRT_MAX) {
            resbuf* rb = acutNewRb(RTSHORT);
            if (rb) rb->resval.rint = static_cast<short>(row.count);
            chain.Append(rb);
        } else {
            resbuf* rb = acutNewRb(RTLONG);
            if (rb) rb->resval.rlong = row.count;
            chain.Append(rb);
        }
        chain.AppendType(RTLE);
    }
    result = chain.Take();
}
