// The linking worker behind LINKPOLYLINE and tzk_linkpolyline, and the geometric tests of its
// merge passes, for the unit tests.
#pragma once

#include <host/core.h>
#include <host/geometry.h>

// Explodes the selection's polylines, merges collinear touching lines and co-circular overlapping
// arcs, erases duplicate circles, joins everything with PEDIT and thins the last polyline made.
// The selection is consumed (freed). Always 0.
int LinkPolylines(const ads_name selection, double precision);

// The merge passes: each changes the drawing and the set it is given. Always 0.
int MergeCollinearLines(const ads_name lines);
int MergeCoincidentArcs(const ads_name arcs);
int EraseDuplicateCircles(const ads_name circles);
// Joins each member that still exists with the rest of the set; frees the set.
void JoinIntoPolylines(const ads_name work);

// Command echo and object snaps off (each set to 0.0) while the worker's host commands run; each
// value that was changed is written back when the guard goes, object snaps first. The worker
// goes on only when object snaps are off.
class CQuietCommandLine {
public:
    CQuietCommandLine(const char* echoName, const char* snapName);
    ~CQuietCommandLine();
    CQuietCommandLine(const CQuietCommandLine&) = delete;
    CQuietCommandLine& operator=(const CQuietCommandLine&) = delete;

    bool ok() const { return m_snapSet; }

private:
    static bool SetToZero(const char* name, resbuf& saved);

    const char* m_echoName;
    const char* m_snapName;
    resbuf m_echo{};
    resbuf m_snap{};
    bool m_echoSet = false;
    bool m_snapSet = false;
};

namespace linkpoly {

// Directions (radians) that differ by less than 0.001 or by that much from a half or a whole
// turn; a line and its reverse are parallel.
bool AreParallel(double angle1, double angle2);

struct LineEnds {
    AcGePoint3d start;
    AcGePoint3d end;
};

// The ends of the one line that replaces two touching parallel lines: from the free end of one to
// the far end of the other when they extend each other, else the longer line's ends.
LineEnds MergedLineEnds(const LineEnds& first, const LineEnds& second);

// An arc as the passes read it: centre at z 0, the end angle raised by 2 pi when below the start.
struct ArcSpan {
    AcGePoint3d center;
    double radius = 0.0;
    double start = 0.0;
    double end = 0.0;
};

bool AreCoCircular(const ArcSpan& first, const ArcSpan& second);

// How arc j (second) lies on arc i (first) of the same circle, the first case that holds.
enum class ArcOverlap {
    None,
    FirstCovered,         // j covers i: i goes
    SecondInside,         // j lies strictly inside i: j goes
    SecondOverlapsStart,  // j runs from before i into it: one arc from j's start to i's end
    SecondRunsOn,         // j starts within i (or at its end) and runs beyond it: i's start to j's end
};
// A union that would reach a whole turn (within 1e-5) is no merge: one arc cannot hold it.
ArcOverlap ClassifyArcs(const ArcSpan& first, const ArcSpan& second);

}  // namespace linkpoly
