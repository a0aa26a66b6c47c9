/*
 * Builds, writes and reads the extended-data lists that mark a wire path, and tests a polyline for
 * the closing shape such a path has. The list builders fix the item order and the readers pick
 * items by position, so a change of layout has to be made on both sides. Lists written through
 * WriteList or fetched by the readers are released here.
 */
#include "wirecut/wirepathparams.h"

#include <cmath>
#include <cstdlib>

#include "common/dbutils.h"
#include "host/database.h"
#include "host/runtime.h"

int NormalizeDirection(double direction)
{
    // Anything but zero counts as 1, so 2.0 and -1.0 both end up as the digit "1".
    return direction == 0.0 ? 0 : 1;
}

const char* DirectionDigit(double direction)
{
    return NormalizeDirection(direction) == 0 ? "0" : "1";
}

resbuf* BuildWirDirList(const char* digit, double size, const char* marker)
{
    if (marker != nullptr) {
        return acutBuildList(1002, "{", 1000, digit, 1042, size, 1000, "0", 1000, marker, 1002, "}", 0);
    }
    return acutBuildList(1002, "{", 1000, digit, 1042, size, 1000, "0", 1002, "}", 0);
}

resbuf* BuildWirOilList(const char* digit, double height)
{
    // The zero has to be written 0.0: the arguments are untyped, and group 1042 takes a double.
    return acutBuildList(1002, "{", 1003, digit, 1040, height, 1042, 0.0, 1002, "}", 0);
}

namespace {

bool WriteList(AcDbObjectId id, const char* app, resbuf* list)
{
    if (list == nullptr) return false;
    // An application name must be registered before extended data can be attached under it.
    acdbRegApp(app);
    const bool written = SetXData(id, app, list, true);
    acutRelRb(list);
    return written;
}

// The item at a 1-based position of an application's list, the application item being 1.
const resbuf* ItemAt(const resbuf* list, int position)
{
    for (int i = 1; list != nullptr && i < position; ++i) list = list->rbnext;
    return list;
}

}  // namespace

bool WriteWirDir(AcDbObjectId id, const char* digit, double size, const char* marker)
{
    return WriteList(id, kWirDirApp, BuildWirDirList(digit, size, marker));
}

bool WriteWirOil(AcDbObjectId id, const char* digit, double height)
{
    return WriteList(id, kWirOilApp, BuildWirOilList(digit, height));
}

bool RemoveWirOil(AcDbObjectId id)
{
    return SetXData(id, kWirOilApp, nullptr, true);
}

bool ReadWirDirDigit(AcDbObjectId id, int& digit)
{
    resbuf* list = nullptr;
    if (!GetXData(id, kWirDirApp, &list)) return false;
    const resbuf* item = ItemAt(list, 3);
    bool found = item != nullptr && item->restype == 1000 && item->resval.rstring != nullptr;
    if (found) {
        // The list may come from a drawing file: a number with no integer is no digit.
        const double value = std::atof(item->resval.rstring);
        // Bounded before the cast, which is undefined for a double outside int. The text "1.9"
        // gives 1; on failure digit keeps its old value.
        found = std::isfinite(value) && std::fabs(value) < 2147483647.0;
        if (found) digit = static_cast<int>(value);
    }
    acutRelRb(list);
    return found;
}

bool ReadWirOilHeight(AcDbObjectId id, double& height)
{
    resbuf* list = nullptr;
    if (!GetXData(id, kWirOilApp, &list)) return false;
    // Counted from the application name: name 1, opening brace 2, digit 3, height 4.
    const resbuf* item = ItemAt(list, 4);
    const bool found = item != nullptr && item->restype == 1040;
    if (found) height = item->resval.rreal;
    acutRelRb(list);
    return found;
}

bool IsWirePathWithLeadIn(const AcDbPolyline* polyline)
{
    // With two vertices the second is also the last, and the comparison below would hold for any
    // single segment.
    if (polyline == nullptr || polyline->numVerts() < 3) return false;
    AcGePoint3d second, last;
    if (polyline->getPointAt(1, second) != Acad::eOk) return false;
    if (polyline->getPointAt(polyline->numVerts() - 1, last) != Acad::eOk) return false;
    return second == last;
}
