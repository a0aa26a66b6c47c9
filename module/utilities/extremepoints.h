// Extreme points and extents of a selection.
#pragma once

#include <host/core.h>

// Each fills `result` with a new list that the caller releases (null when there is nothing).
void LispWTblR(const resbuf* args, resbuf*& result);   // tzk_wtblr
void LispXyTblR(const resbuf* args, resbuf*& result);  // tzk_xytblr
