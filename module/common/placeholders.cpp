// Stand-ins for implementations that have not landed yet. Each prints one line naming the AutoLISP
// function or command and leaves the empty result its handler expects. When an implementation
// lands, its stand-in is deleted from this file.
#include "common/placeholders.h"

#include "conversion/ellipseconversion.h"
#include "conversion/splineconversion.h"
#include "utilities/axispoints.h"
#include "utilities/boundaryselection.h"
#include "utilities/circles.h"
#include "utilities/esclock.h"
#include "utilities/extremepoints.h"
#include "utilities/listsorts.h"
#include "utilities/nctoolline.h"
#include "utilities/plot.h"
#include "utilities/toothoutline.h"

#include <host/editor.h>
#include <host/runtime.h>

void NotAvailableYet(const char* name)
{
    acutPrintf("\n%s is not available yet.", name);
}

namespace {
// The functions that hand back a selection set must leave a valid one on every path.
void MakeEmptySet(ads_name ss)
{
    acedSSAdd(nullptr, nullptr, ss);
}
}  // namespace

// Drawing utilities.
void LispSortStr(const resbuf*, resbuf*& result)
{
    NotAvailableYet("tzk_sortstr");
    result = nullptr;
}
void LispSortPoint(const resbuf*, resbuf*& result)
{
    NotAvailableYet("tzk_sortpoint");
    result = nullptr;
}
void LispSortBom(const resbuf*, resbuf*& result)
{
    NotAvailableYet("tzk_sortbom");
    result = nullptr;
}
void LispWTblR(const resbuf*, resbuf*& result)
{
    NotAvailableYet("tzk_wtblr");
    result = nullptr;
}
void LispXyTblR(const resbuf*, resbuf*& result)
{
    NotAvailableYet("tzk_xytblr");
    result = nullptr;
}
void LispXyAxis(const resbuf*, resbuf*& result)
{
    NotAvailableYet("tzk_xyaxis");
    result = nullptr;
}
void LispSslBush(const resbuf*, ads_name ss)
{
    NotAvailableYet("tzk_sslbush");
    MakeEmptySet(ss);
}
void LispATool(const resbuf*) { NotAvailableYet("tzk_atool"); }
void CEscKeyLock::Enable(bool on) { NotAvailableYet(on ? "tzk_lockesc" : "tzk_escon"); }
void LispCirPpr(const resbuf*) { NotAvailableYet("tzk_cirppr"); }
void LispCirPtr(const resbuf*) { NotAvailableYet("tzk_cirptr"); }
void LispSPop(const resbuf*) { NotAvailableYet("tzk_spop"); }
