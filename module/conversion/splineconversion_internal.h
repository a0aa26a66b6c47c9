// The steps of the spline conversion, for the command, tzk_spline and their tests.
#pragma once

#include <cstddef>
#include <vector>

#include <host/core.h>
#include <host/mfc.h>

class AcDbDatabase;

// Handed to the application-context callback; it fills `copy` with a copy of the DXF drawing.
struct CConvertJob {
    CString dxfPath;
    double precision = 0.0;
    const char* layer = nullptr;   // none: each new polyline keeps its source's layer and colour
    CString mode;
    AcDbDatabase* copy = nullptr;
};

// More samples than this along one spline make the step grow.
constexpr std::size_t kMaxSplineSamples = 100000;

// The distance between two samples of a spline of this length.
double SplineSamplingStep(double length);
// Where a spline of this length is sampled, from 0 on; its end point comes after them. None for a
// length that is not above 0 or not finite.
std::vector<double> SplineSampleDistances(double length);

// The R12 round trip of one DXF file: opens it in the application context, copies its drawing and
// converts the 3-D polylines found there. layer may be null.
bool ConvertDxfSplines(const char* dxfPath, double precision, const char* layer, const char* mode);
// The callback run in the application context; data is a CConvertJob.
void OpenDxfInAppContext(void* data);
// Turns each 3-D polyline of db into a smoothed, thinned lightweight polyline in the working
// database. db is deleted before the return (null: false). True only when something was stored.
bool Convert3dPolylines(AcDbDatabase* db, double precision, const char* layer, const char* mode);

// tzk_spline's work on a set: its splines are sampled, its ellipses go to the ellipse batch. The
// set stays the caller's.
void ConvertCurvesInSet(const ads_name ss, int arcCount, double precision, const char* layer,
                        const char* eraseFlag, const char* mode);
void ConvertSplinesBySampling(const std::vector<AcDbObjectId>& splineIds, const char* eraseFlag,
                              const char* layer, double precision, const char* mode);
