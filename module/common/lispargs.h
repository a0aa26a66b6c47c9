// Reading one number out of an AutoLISP argument list.
#pragma once

#include <host/core.h>

// A real, short or long as a double; false for any other item (text included) or none.
bool ReadNumberItem(const resbuf* rb, double& value);
// The same, and false as well for an infinity or NaN.
bool ReadFiniteNumberItem(const resbuf* rb, double& value);
