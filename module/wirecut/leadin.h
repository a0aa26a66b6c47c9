// Lead-in builders: the straight piece from the threading point to the entry on a line or an arc
// segment of the contour, optionally ending in an oil hole.
//
// threadPoint equal to cutInPoint means the threading point is to be placed: it goes off the
// contour along the normal (line) or the radius (arc) at leadLength, on the side that `side` and
// the orientation select, and with shiftEntry "Y" the entry moves to entryFraction of its
// segment. Otherwise the entry is the cut-in point and the builder may only pull the threading
// point nearer (its x and y are written back).
//
// orientation is the contour's (0 clockwise, 1 counter-clockwise), direction the path's; the
// walk is forward when they are equal. The contour is only read. Each answers true when `lead`
// (a freshly constructed record) holds a usable lead-in; false when the cut-in point lies on no
// segment of the right kind, or the lead-in would not fit its segment: an entry or chord end off
// the segment, at an arc's end, or an oil width wider than the entry arc. No message is printed.
#pragma once

#include "host/mfc.h"
#include "wirecut/wirepathparams.h"

bool BuildLineLeadIn(const AcDbPolyline* contour, AcGePoint3d& threadPoint, const AcGePoint3d& cutInPoint,
                     int mode, int orientation, int direction, const CString& side, const CString& shiftEntry,
                     const CString& moveThreadPoint, double leadLength, double oilWidth, double oilHeight,
                     double entryFraction, CLeadIn& lead);

// The line lead-in at the cut-in point for a threading point off the contour; its first vertex
// lies on the normal and is replaced by the caller.
bool BuildLineLeadInFromPoint(const AcDbPolyline* contour, const AcGePoint3d& cutInPoint, int mode,
                              int orientation, int direction, const CString& side, double leadLength,
                              double oilWidth, double oilHeight, CLeadIn& lead);

// arcLeadFlag "Y" limits leadLength to the radius of the entry arc.
bool BuildArcLeadIn(const AcDbPolyline* contour, AcGePoint3d& threadPoint, const AcGePoint3d& cutInPoint,
                    int mode, int orientation, int direction, const CString& side, const CString& shiftEntry,
                    const CString& moveThreadPoint, double leadLength, double oilWidth, double oilHeight,
                    double entryFraction, const CString& arcLeadFlag, CLeadIn& lead);

bool BuildArcLeadInFromPoint(const AcDbPolyline* contour, const AcGePoint3d& cutInPoint, int mode,
                             int orientation, int direction, const CString& side, double leadLength,
                             double oilWidth, double oilHeight, CLeadIn& lead);
