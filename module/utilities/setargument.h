// The first argument of the extremes and axis functions: a selection set used as it is, or one
// entity name wrapped into a set of its own that is freed with the holder.
#pragma once

#include <host/core.h>
#include <host/editor.h>

class CSetArgument {
public:
    CSetArgument() = default;
    ~CSetArgument()
    {
        if (ownsSet) acedSSFree(set);
    }
    CSetArgument(const CSetArgument&) = delete;
    CSetArgument& operator=(const CSetArgument&) = delete;

    // False for any other item (or none): nothing is made then.
    bool Read(const resbuf* rb)
    {
        if (rb == nullptr) return false;
        if (rb->restype == RTPICKS) {
            set[0] = rb->resval.rlname[0];
            set[1] = rb->resval.rlname[1];
            return true;
        }
        if (rb->restype != RTENAME) return false;
        if (acedSSAdd(rb->resval.rlname, nullptr, set) != RTNORM) return false;
        ownsSet = true;
        return true;
    }

    ads_name set = {0, 0};
    bool ownsSet = false;
};
