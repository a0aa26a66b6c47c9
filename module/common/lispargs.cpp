/*
 * Reads one AutoLISP list item as a double, judged by its type code.
 */
#include "common/lispargs.h"

#include <cmath>

bool ReadNumberItem(const resbuf* rb, double& value)
{
    if (rb == nullptr) return false;
    switch (rb->restype) {
    case RTREAL: value = rb->resval.rreal; return true;
    case RTSHORT: value = rb->resval.rint; return true;
    case RTLONG: value = static_cast<double>(rb->resval.rlong); return true;
    default: return false;
    }
}

bool ReadFiniteNumberItem(const resbuf* rb, double& value)
{
    // A refused infinity or NaN has already been written to value.
    return ReadNumberItem(rb, value) && std::isfinite(value);
}
