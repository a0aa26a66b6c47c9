// Direct threading-point placers: the fallback of the threading-point finder when no ranked
// candidate qualifies. Each looks at one segment of a closed contour, puts a cut-in point on it
// at the fraction f of its length and either a threading point inside (the hole placers, which
// check a clearance circle) or leaves the threading point on the contour (the start placers;
// the builder moves it off by the lead-in length).
//
// None of them prints, opens, closes or changes a database object: the contour stays open for
// read by the caller. A success writes threadPoint and cutInPoint (and leadLength where noted);
// a failure leaves the record as it was, except PlaceStartOnShortLine (see there).
#pragma once

#include "common/polysegment.h"
#include "wirecut/wirepathparams.h"

class AcDbPolyline;

// Length precondition: above 5.0, or three times the length at least longestLine; above the
// clearance radius; at least minSegmentLength.
bool PlaceHoleOnLine(const AcDbPolyline* contour, double longestLine, const CPolySegment& segment,
                     CWirePathParamsEx& params, int orientation, double clearanceRadius, double f);
// As PlaceHoleOnLine without the 5.0 / longest-line rule; the first probe ends at probeLength.
bool PlaceHoleOnLineProbe(const AcDbPolyline* contour, double probeLength, const CPolySegment& segment,
                          CWirePathParamsEx& params, int orientation, double clearanceRadius, double f);
// Clearance radius a third of the room found.
bool PlaceHoleOnLineThirds(const AcDbPolyline* contour, const CPolySegment& segment, CWirePathParamsEx& params,
                           int orientation, double f);
bool PlaceHoleOnArc(const AcDbPolyline* contour, const CPolySegment& segment, CWirePathParamsEx& params,
                    int orientation, double f);
// Writes threadPoint, cutInPoint and leadLength as soon as its probe is free, before the
// clearance test: a pass that then fails leaves them in the record, and the finder's last
// placer step runs with that lead-in length.
bool PlaceStartOnShortLine(const AcDbPolyline* contour, const CPolySegment& segment, CWirePathParamsEx& params,
                           int orientation, double f);
bool PlaceStartOnArcContour(const AcDbPolyline* contour, const CPolySegment& segment, CWirePathParamsEx& params,
                            int orientation, double f);
// Writes leadLength := chord / 2.
bool PlaceStartOnShortArc(const AcDbPolyline* contour, const CPolySegment& segment, CWirePathParamsEx& params,
                          int orientation, double f);
