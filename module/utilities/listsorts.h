// Sorting of AutoLISP lists.
#pragma once

#include <host/core.h>

// Each fills `result` with a new list that the caller releases (null when there is nothing).
void LispSortStr(const resbuf* args, resbuf*& result);    // tzk_sortstr
void LispSortPoint(const resbuf* args, resbuf*& result);  // tzk_sortpoint
void LispSortBom(const resbuf* args, resbuf*& result);    // tzk_sortbom
