// The pieces of tzk_sortbom, open to the unit tests.
#pragma once

#include <string>
#include <vector>

#include <host/core.h>

// One row of tzk_sortbom: its two keys, its columns and how many input rows it stands for.
struct CBomRow {
    double key1 = 0.0;
    double key2 = 0.0;
    std::vector<std::string> texts;
    int count = 1;
};

// -1 when a comes before b, 1 after, 0 equal; -2 (after the column-count box) when rows of equal
// keys have different numbers of columns.
int CompareBomRows(const CBomRow& a, const CBomRow& b);

// The rows of an argument chain that opens a list: each (key1 key2 "col" ...), keys reals or
// integers, a row of two numbers alone also as a point. False for anything else.
bool ReadBomRows(const resbuf* args, std::vector<CBomRow>& rows);

// Insertion with merging, in input order; false (nothing merged) when a comparison answers -2.
bool MergeBomRows(const std::vector<CBomRow>& rows, std::vector<CBomRow>& merged);
