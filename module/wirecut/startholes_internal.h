// The pieces of tzk_wcpw and tzk_wcirbox that their tests reach one by one.
#pragma once

#include <host/core.h>

#include <vector>

#include "host/geometry.h"
#include "wirecut/wirepathparams.h"

class AcDbCurve;

// tzk_wcpw's own settings beside the record.
class CWcpwContext {
public:
    virtual ~CWcpwContext() = default;

    double clearance = 0.0;          // widens every hole for the fit test
    std::vector<double> diameters;   // largest first
};

// The threading points that got one diameter, in contour order.
struct CHoleGroup {
    double diameter = 0.0;
    std::vector<AcGePoint3d> points;
};

bool IsGreaterDiameter(double a, double b);
bool IsGreaterDiameter(const CHoleGroup& a, const CHoleGroup& b);

// tzk_wcirbox's state; frees the selection when it made it from an entity name.
class CWCirBoxContext {
public:
    CWCirBoxContext() = default;
    virtual ~CWCirBoxContext();
    CWCirBoxContext(const CWCirBoxContext&) = delete;
    CWCirBoxContext& operator=(const CWCirBoxContext&) = delete;

    ads_name selection = {0, 0};
    std::vector<double> diameters;  // in the order given
    std::vector<int> counts;        // one per diameter
    bool ownsSelection = false;
};

// Items 2 on of tzk_wcpw into the record (its presets first) and the context (diameters sorted).
// False on a missing or mistyped required item, an unusable number, a negative lead length or
// diameter, a side other than "I"/"O", or no diameter. `rb` is item 2.
bool ReadWcpwArguments(const resbuf* rb, CWirePathParamsEx& params, CWcpwContext& context);

// The largest diameter whose hole, widened by the clearance, fits at the threading point: the
// entry at least that far away (0.0001 of slack) and the widened circle meeting the contour
// nowhere. When none fits, the smallest. `entryDistance` is |entry - threading point|.
double ChooseHoleDiameter(const AcDbPolyline* contour, const AcGePoint3d& threadPoint, double entryDistance,
                          const CWcpwContext& context);

// Into the first group within 0.0001 of the diameter, else a new group at the end.
void AddHolePoint(std::vector<CHoleGroup>& groups, double diameter, const AcGePoint3d& point);

// "#bdia": ((D (x y) ...) ...), largest diameter first, x and y rounded to 3 decimals. The
// caller releases the list.
resbuf* BuildHoleDiameterList(std::vector<CHoleGroup> groups);

// How tzk_wcirbox's second item read.
enum class DiameterList { kRead, kEnded, kRefused };
// A list of strings, each read as atof reads it. Another item, or no list, ends the call
// silently; a finite number beyond 1e12 is refused. Infinities and negative values are kept:
// they fit nothing.
DiameterList ReadHoleDiameters(const resbuf* rb, std::vector<double>& diameters);

// Index of the first diameter the curve holds, -1 for none.
int FirstFittingDiameter(const AcDbCurve* curve, const std::vector<double>& diameters);
