// Parameter records of the wire-path builders, the lead-in record, and the extended data that
// marks a wire path: "WIRDIR" (cut direction) and "WIROIL" (oil hole).
//
// A wire path is an open lightweight polyline: vertex 0 the threading point, vertex 1 the entry
// (or the apex of the oil-hole arc), then the contour in the cut direction, and a last vertex
// equal to vertex 1. Every number of the records starts at 0 (strings empty), so a field a
// parser leaves alone never holds garbage.
#pragma once

#include <vector>

#include "common/polysegment.h"
#include "host/core.h"
#include "host/geometry.h"
#include "host/mfc.h"

class AcDbPolyline;

class CWirePathParams {
public:
    AcGePoint3d threadPoint{0.0, 0.0, 0.0};
    // Equal to threadPoint: the lead-in builders place the threading point themselves.
    AcGePoint3d cutInPoint{0.0, 0.0, 0.0};
    double leadLength = 0.0;
    // 0 plain; 1 oil hole or a contour vertex within oilWidth / 2; other values always the oil hole.
    int mode = 0;
    double oilHeight = 0.0;  // sagitta of the oil-hole arc
    double oilWidth = 0.0;   // its chord
    double entryFraction = 0.0;  // 0 and 0.5 both mean the middle of the segment
    CString moveThreadPoint;
    CString layer;
    CString eraseFlag;
    CString side;  // "I" inside, "O" outside
    CString shiftEntry;
    double direction = 0.0;  // 0 clockwise, anything else counter-clockwise (NormalizeDirection)
    CString arcLeadFlag;
};

class CWirePathParamsEx : public CWirePathParams {
public:
    double arcPenalty = 0.0;
    double minSegmentLength = 0.0;
    double circleStartAngle = 0.0;  // degrees
    double offCentreDiameter = 0.0;
    double minContourDiameter = 0.0;
    int circleArcCount = 0;
    CString markerFlag;
    CString contourKinds;
    double clearanceRadius = 0.0;
    double cutInFraction = 0.0;
    // Only a caller's argument sets it; 0.0 (no threshold) otherwise.
    double minLongestLine = 0.0;
    double cornerClearance = 0.0;
};

// One lead-in built at the entry: the segment that holds it (kind 1 line, 2 arc; 0 while none
// was found, which every builder refuses), the lead-in vertices with the threading point first,
// and the entry point on the contour.
struct CLeadIn : SegmentHit {
    CLeadIn() { segIndex = 0; }
    std::vector<PathVertex> vertices;
    AcGePoint3d entryPoint{0.0, 0.0, 0.0};
};

constexpr const char* kWirDirApp = "WIRDIR";
constexpr const char* kWirOilApp = "WIROIL";

// The cut direction every builder works with: exactly 0.0 stays 0, anything else (NaN
// included) becomes 1, so the walk, the lead-ins and the written digit always agree.
int NormalizeDirection(double direction);
// "0" for a direction of exactly 0.0, else "1".
const char* DirectionDigit(double direction);

// The lists without their application item (SetXData adds it):
// "WIRDIR": (1002 "{") (1000 digit) (1042 size) (1000 "0") [(1000 marker)] (1002 "}").
// marker may be null. The caller releases the list.
resbuf* BuildWirDirList(const char* digit, double size, const char* marker = nullptr);
// "WIROIL": (1002 "{") (1003 digit) (1040 height) (1042 0.0) (1002 "}").
resbuf* BuildWirOilList(const char* digit, double height);

// Register the application and replace the entity's list of it; true when written.
bool WriteWirDir(AcDbObjectId id, const char* digit, double size, const char* marker = nullptr);
bool WriteWirOil(AcDbObjectId id, const char* digit, double height);
// Removes the entity's "WIROIL" data; true when written.
bool RemoveWirOil(AcDbObjectId id);

// Item 3 of "WIRDIR" read as a number cut to an integer; false when the entity has no such list
// or the text reads as no number that an integer can hold.
bool ReadWirDirDigit(AcDbObjectId id, int& digit);
// Item 4 of "WIROIL"; false when the entity has no such list.
bool ReadWirOilHeight(AcDbObjectId id, double& height);

// A path with a lead-in: at least 3 vertices and vertex 1 equal to the last one (3-D, global
// tolerance).
bool IsWirePathWithLeadIn(const AcDbPolyline* polyline);
