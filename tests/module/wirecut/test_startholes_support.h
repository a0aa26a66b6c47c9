// What the start-hole tests share: argument lists built item by item, selection sets of drawn
// entities, and the AutoLISP symbols read back in the console's print form.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "host/database.h"
#include "host/editor.h"
#include "host/runtime.h"
#include "host/session.h"
#include "lisp/printer.h"
#include "lisp/symbols.h"

namespace startholes_test {

using kvtest::V;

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
    Args& entity(const ads_name name) { return add(acutBuildList(RTENAME, name, 0)); }
    Args& set(const ads_name ss) { return add(acutBuildList(RTPICKS, ss, 0)); }
    Args& nil() { return add(acutNewRb(RTNIL)); }
    Args& lb() { return add(acutNewRb(RTLB)); }
    Args& le() { return add(acutNewRb(RTLE)); }
    // ("a" "b" ...)
    Args& strings(const std::vector<std::string>& items)
    {
        lb();
        for (const std::string& s : items) str(s.c_str());
        return le();
    }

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

inline void NameOf(AcDbObjectId id, ads_name name) { ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk); }

// A new selection set of the entities, in the order given; the caller frees it.
inline void MakeSet(const std::vector<AcDbObjectId>& ids, ads_name ss)
{
    ASSERT_EQ(acedSSAdd(nullptr, nullptr, ss), RTNORM);
    for (AcDbObjectId id : ids) {
        ads_name name;
        NameOf(id, name);
        ASSERT_EQ(acedSSAdd(name, ss, ss), RTNORM);
    }
}

inline std::vector<AcDbObjectId> Members(const ads_name ss)
{
    std::vector<AcDbObjectId> ids;
    Adesk::Int32 n = 0;
    if (acedSSLength(ss, &n) != RTNORM) return ids;
    for (Adesk::Int32 i = 0; i < n; ++i) {
        ads_name name;
        AcDbObjectId id;
        if (acedSSName(ss, i, name) == RTNORM && acdbGetObjectId(id, name) == Acad::eOk) ids.push_back(id);
    }
    return ids;
}

// A symbol as the console prints it ("nil" when unbound).
inline std::string Symbol(const char* name)
{
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const cadhost::lisp::ValuePtr v = cadhost::lisp::documentSymbol(upper);
    return v == nullptr ? "nil" : cadhost::lisp::prin1Form(v);
}

// Sets a symbol to a string, so that a call that must not touch it can be seen not to.
inline void SetSymbolText(const char* name, const char* text)
{
    resbuf* rb = acutBuildList(RTSTR, text, 0);
    acedPutSym(name, rb);
    acutRelRb(rb);
}

// Closed (unless said) polylines of the fixtures.
inline std::vector<V> Rectangle(double x, double y, double w, double h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

}  // namespace startholes_test
