/*
 * Turns single AutoLISP result-buffer items into checked numbers, points, strings and selection
 * sets. A caller steps through its arguments with NextItem and hands each item to the reader for
 * its type. The number readers take either a binary route through ReadBinary or a text route
 * through ReadIntText and ReadRealText. They write their output only when the item is taken, so a
 * default stored there beforehand survives a missing or refused item.
 */
#include "wirecut/wirepathargs.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "host/database.h"
#include "host/editor.h"

namespace wpargs {

bool Usable(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxMagnitude; }

const resbuf* NextItem(const resbuf* rb)
{
    if (rb == nullptr) return nullptr;
    if (rb->restype != RTLB) return rb->rbnext;
    int depth = 0;
    for (; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == RTLB) ++depth;
        // The depth drops only at a closing item, because the left test guards the decrement. For
        // ((1 2) 3) 4 it runs 1, 2, 1, 0 and the answer is the item 4; a list that never closes
        // gives null.
        if (rb->restype == RTLE && --depth == 0) return rb->rbnext;
    }
    return nullptr;
}

bool ReadPoint(const resbuf* rb, AcGePoint3d& pt)
{
    if (rb == nullptr || (rb->restype != RTPOINT && rb->restype != RT3DPOINT)) return false;
    // A 2-D point gets z 0.0 without its third slot being read. pt is overwritten even when the
    // magnitude test then fails, so it counts only after true.
    pt.set(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->restype == RT3DPOINT ? rb->resval.rpoint[2] : 0.0);
    return Usable(pt.x) && Usable(pt.y) && Usable(pt.z);
}

namespace {

bool ReadBinary(const resbuf* rb, double& value)
{
    if (rb == nullptr) return false;
    switch (rb->restype) {
    case RTREAL: value = rb->resval.rreal; return true;
    case RTSHORT: value = rb->resval.rint; return true;
    case RTLONG: value = rb->resval.rlong; return true;
    default: return false;
    }
}

bool IsText(const resbuf* rb) { return rb != nullptr && rb->restype == RTSTR; }

const char* TextOf(const resbuf* rb) { return rb->resval.rstring != nullptr ? rb->resval.rstring : ""; }

Read Checked(double read, double& value)
{
    if (!Usable(read)) return Read::kRefused;
    value = read;
    return Read::kTaken;
}

}  // namespace

Read ReadReal(const resbuf* rb, double& value)
{
    double v = 0.0;
    if (!ReadBinary(rb, v)) return Read::kOtherType;
    return Checked(v, value);
}

Read ReadNumber(const resbuf* rb, double& value)
{
    if (IsText(rb)) {
        double v = 0.0;
        if (!ReadRealText(TextOf(rb), v)) return Read::kRefused;
        value = v;
        return Read::kTaken;
    }
    return ReadReal(rb, value);
}

Read ReadRealOrIntText(const resbuf* rb, double& value)
{
    if (IsText(rb)) {
        int v = 0;
        if (!ReadIntText(TextOf(rb), v)) return Read::kRefused;
        value = v;
        return Read::kTaken;
    }
    return ReadReal(rb, value);
}

Read ReadInteger(const resbuf* rb, int& value)
{
    if (IsText(rb)) return ReadIntText(TextOf(rb), value) ? Read::kTaken : Read::kRefused;
    double v = 0.0;
    if (!ReadBinary(rb, v)) return Read::kOtherType;
    // The range is tested on the truncated value and before the cast, which is undefined for a
    // double outside int: 2147483647.9 passes as 2147483647, 2147483648.0 is refused.
    if (!std::isfinite(v) || std::trunc(v) < INT_MIN || std::trunc(v) > INT_MAX) return Read::kRefused;
    value = static_cast<int>(std::trunc(v));
    return Read::kTaken;
}

bool ReadString(const resbuf* rb, CString& text)
{
    if (!IsText(rb)) return false;
    text = TextOf(rb);
    return true;
}

bool ReadIntText(const char* text, int& value)
{
    if (text == nullptr) text = "";
    // strtol sets errno on overflow but does not clear it otherwise, so a leftover ERANGE would
    // refuse good text.
    errno = 0;
    const long v = std::strtol(text, nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

bool ReadRealText(const char* text, double& value)
{
    if (text == nullptr) text = "";
    errno = 0;
    const double v = std::strtod(text, nullptr);
    // Underflow reads as the tiny number it is; only overflow and non-numbers are refused.
    if ((errno == ERANGE && std::fabs(v) > 1.0) || !Usable(v)) return false;
    value = v;
    return true;
}

bool IsSide(const CString& side)
{
    CString s = side;
    s.MakeUpper();
    return s == "I" || s == "O";
}

bool ReadSelection(const resbuf* rb, ads_name ss, bool& made)
{
    made = false;
    if (rb == nullptr) return false;
    if (rb->restype == RTPICKS) {
        ss[0] = rb->resval.rlname[0];
        ss[1] = rb->resval.rlname[1];
        return true;
    }
    if (rb->restype != RTENAME) return false;
    // The null set name makes acedSSAdd create a new set holding just this entity; made turns true
    // only once that has succeeded.
    if (acedSSAdd(rb->resval.rlname, nullptr, ss) != RTNORM) return false;
    made = true;
    return true;
}

}  // namespace wpargs
