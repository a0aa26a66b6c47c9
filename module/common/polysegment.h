// Records in which a polyline segment travels between functions, a non-owning walker over a
// polyline's vertices, an owning holder for polylines outside the database, and the locators
// that find the segment under a point or at a vertex.
//
// Nothing here opens or closes an object: every function takes a polyline that is already held
// in memory (an open object or a clone) and reads it through the host's per-vertex accessors.
// Segment i runs from vertex i to vertex i + 1, and on a closed polyline the last one runs back
// to vertex 0; an open polyline of n vertices has n - 1 segments.
#pragma once

#include <vector>

#include "host/database.h"
#include "host/geometry.h"

// Where a point lies on a polyline.
struct SegmentHit {
    int kind = 0;  // 1 straight segment, 2 arc segment; 0 until a locator fills it
    AcGePoint3d start{0.0, 0.0, 0.0};
    AcGePoint3d end{0.0, 0.0, 0.0};
    AcGePoint3d center{0.0, 0.0, 0.0};  // written for arcs only
    int segIndex = -1;
};

// One vertex of a path being built; bulge is that of the segment that starts here.
struct PathVertex {
    AcGePoint3d pt;
    double bulge = 0.0;
};

// One segment of a polyline. segType is the host's (0 line, 1 arc), unlike SegmentHit::kind.
struct CPolySegment {
    int index = -1;  // vertex where the segment starts
    int next = -1;   // vertex where it ends (0 after the last)
    AcGePoint3d start{0.0, 0.0, 0.0};
    AcGePoint3d end{0.0, 0.0, 0.0};
    AcGeCircArc3d arc;  // meaningful for arcs only; the unit circle until set
    int segType = -1;
    double length = 0.0;  // chord for a line, radius x swept angle for an arc
    int prev = -1;        // vertex before index (the last one before vertex 0)
};

// A view of a polyline held in memory; it never closes or deletes it.
class CPolylineWalker {
public:
    explicit CPolylineWalker(AcDbPolyline* pl);
    ~CPolylineWalker();
    CPolylineWalker(const CPolylineWalker&) = default;
    CPolylineWalker& operator=(const CPolylineWalker&) = default;

    void Attach(AcDbPolyline* pl);
    void Reattach(AcDbPolyline* pl);

    int NumVerts() const;
    // 1 line, 2 arc, -1 anything else (coincident vertices, the end of an open polyline).
    int SegKind(int i) const;
    // 10 x kind of the incoming segment + kind of the outgoing one: 11, 12, 10, 21, 22, 20;
    // 0 when the incoming segment is neither a line nor an arc.
    int CornerType(int i) const;
    // (0,0,0) when the host cannot give the vertex.
    AcGePoint3d PointAt(int i) const;
    // Both wrap whether or not the polyline is closed; -1 for an index outside 0 .. n-1.
    int NextIndex(int i) const;
    int PrevIndex(int i) const;

    AcDbPolyline* polyline = nullptr;
    AcDbObjectId id;
    bool closed = false;
};

// Owns one polyline that is not in the database and deletes it when it goes out of scope.
class CPolylineOwner {
public:
    CPolylineOwner() = default;
    explicit CPolylineOwner(AcDbPolyline* pl) : polyline(pl) {}
    ~CPolylineOwner() { delete polyline; }
    CPolylineOwner(const CPolylineOwner&) = delete;
    CPolylineOwner& operator=(const CPolylineOwner&) = delete;

    // Hands the polyline over to the caller; the owner then holds nothing.
    AcDbPolyline* Release() {
        AcDbPolyline* p = polyline;
        polyline = nullptr;
        return p;
    }

    AcDbPolyline* polyline = nullptr;
};

// Vertex i as a 2-D point, as a 3-D point (at the elevation) and its bulge; the origin and 0
// past the end.
AcGePoint2d PolylineVertex2d(const AcDbPolyline* pl, unsigned int i);
AcGePoint3d PolylineVertex3d(const AcDbPolyline* pl, unsigned int i);
double PolylineBulge(const AcDbPolyline* pl, unsigned int i);

// Number of segments: n when closed, n - 1 when open (0 without vertices).
int PolylineSegmentCount(const AcDbPolyline* pl);

// Fills hit for the first segment, in index order, that holds the point (x and y; within the
// global tolerance). A bulge below 1e-6 in magnitude counts as straight. hit is untouched when
// no segment holds the point, so a point at interior vertex k is found on segment k - 1.
void LocateSegmentAtPoint(const AcDbPolyline* pl, const AcGePoint3d& pt, SegmentHit& hit);
// The same on a closed copy, where a point at a vertex belongs to the segment that starts there
// (the segment ending at the point is passed over).
void LocateSegmentOnClosedCopy(const AcDbPolyline* pl, const AcGePoint3d& pt, SegmentHit& hit);

// First vertex equal to the point (3-D, global tolerance) whose segment is a line or an arc.
bool GetPolySegmentAtVertex(const AcDbPolyline* pl, const AcGePoint3d& pt, CPolySegment& seg);
// First segment that holds the point (3-D, global tolerance).
bool GetPolySegmentAtPoint(const AcDbPolyline* pl, const AcGePoint3d& pt, CPolySegment& seg);
// The segment that starts at the vertex index; false outside 0 .. n-1 and for a segment that is
// neither a line nor an arc (the fields are filled all the same).
bool GetPolySegment(const AcDbPolyline* pl, int index, CPolySegment& seg);

// Ascending by index; equal indices keep no particular order.
void SortPolySegmentsByIndex(std::vector<CPolySegment>& segments);
