// The settings every phase of a corner-rounded path reads, and the marker block that keeps a
// corner sharp.
#pragma once

#include "host/geometry.h"
#include "host/mfc.h"

// The parsed arguments of tzk_pstr (the argument position that fills each field in brackets).
// Every number starts at 0 and every string empty, so a field no reader touches never holds
// garbage; SetDefaults puts in the values a call that leaves an optional argument off keeps.
class CPStrParams {
public:
    // An existing convex fillet is re-rounded only when its radius is at most this (0.0001 slack). [2]
    double convexLimit = 0.0;
    // New radius of convex corners; 0 makes them sharp and lists them as relief corners. [3]
    double convexRadius = 0.0;
    double concaveLimit = 0.0;   // [4]
    // New radius of concave corners; 0 makes them sharp (never listed). [5]
    double concaveRadius = 0.0;
    // Line-line corners whose included angle is at most this many degrees are acute. [6]
    double acuteAngle = 0.0;
    double acutePush = 0.0;  // how far acute corners are pushed outward [7]
    CString eraseSource;     // "Y" erases the source [8]
    // Layer of the new path; kLayerFromSource keeps the source's layer. [9]
    CString layer;
    CString lineCornerMode;  // "P" leaves sharp line-line corners sharp [10, "A"]
    CString leadInJoints;    // "N" keeps the joints next to an oil-hole entry sharp [11, "Y"]
    // A convex corner next to an arc is rounded only when the arc's radius exceeds this. [12]
    double arcRadiusThreshold = 0.0;
    int reliefMode = 0;  // 0 none; 1, 2, 3, 5 relief shapes; 4 report in "#opoint" [13]
    double reliefSize1 = 0.0;  // [14]
    double reliefSize2 = 0.0;  // [15]
    // A relief corner is dropped next to a side shorter than this times reliefSize1. [16, 0.4]
    double shortSideFactor = 0.0;
    double reliefSize3 = 0.0;           // [18, 0]
    double maxThreadingDistance = 0.0;  // [19, 0]
    double minEntrySide = 0.0;          // [20, 0.5]
    double relocateCount = 0.0;         // 0 or less: no relocation [21, 0]
    double relocateMode = 0.0;          // exactly 1.0: best angle, else counting [22, 0]
    double minEntryArcRadius = 0.0;     // [23, 0.5]
    // Percent of an arc's radius (the smaller one for two arcs) within which a line and an arc,
    // or two arcs, count as tangent. [17, 0.5]
    double tangencyTolerance = 0.0;

    // The values of positions 10, 11 and 16 to 23 when a call leaves them off.
    void SetDefaults();
};

constexpr const char* kLayerFromSource = "BYLAYER_STRAKEN";
constexpr const char* kSharpCornerBlock = "-sangle";

// True when an entity under the pick box at the point is a reference to the block of exactly
// this name (bytes compared, case-sensitive). No selection set is left allocated.
bool IsBlockAtPoint(const char* blockName, const AcGePoint3d& point);
