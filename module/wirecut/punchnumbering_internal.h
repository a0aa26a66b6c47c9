// The pieces of tzk_punch_no that its tests reach one by one.
#pragma once

#include <host/core.h>

#include <vector>

#include "host/database.h"
#include "host/mfc.h"

// The parsed arguments of tzk_punch_no.
class CPunchNoArgs {
public:
    ads_name set = {0, 0};
    CString sortMode;   // upper-cased
    CString prefix;     // as given
    int start = 0;      // within the 16-bit item's range
    CString overwrite;  // upper-cased; "Y" overwrites
};

// One outline of the set.
class CPunchItem {
public:
    AcDbObjectId id;
    AcDbExtents extents;
    double area = 0.0;

    // Areas that differ by less than 0.0001.
    bool IsSameSize(const CPunchItem& other) const;
};

// Whether a comes before b in each sort mode. They tolerate 0.0001, so they are no strict weak
// ordering and no sort may be handed them directly.
bool ComparePunchLeft(const CPunchItem& a, const CPunchItem& b);
bool ComparePunchRight(const CPunchItem& a, const CPunchItem& b);
bool ComparePunchUp(const CPunchItem& a, const CPunchItem& b);
bool ComparePunchDown(const CPunchItem& a, const CPunchItem& b);
bool ComparePunchSize(const CPunchItem& a, const CPunchItem& b);

// Reads the argument list. On a refusal `message` is the line to print and `args` is not
// complete.
bool ReadPunchNoArgs(const resbuf* args, CPunchNoArgs& parsed, const char*& message);

// Orders the items for "L", "R", "U", "D" or "S"; any other mode leaves them as they are. The
// order follows the exact centre or area, so whenever the mode's predicate puts a before b, a
// comes first; equal keys keep the selection order.
void SortPunchItems(std::vector<CPunchItem>& items, const CString& mode);

// The group of every item, in the items' order: the first item without a group opens the next
// one, and every later item of the same size as that opener (not as its neighbour) joins it.
// Answers the number of groups.
int GroupPunchItems(const std::vector<CPunchItem>& items, std::vector<int>& group);
