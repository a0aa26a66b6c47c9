/*
 * Carries each AutoLISP call from the host's argument list to an implementation and turns what
 * comes back into an AutoLISP value. Shared runners cover the common result kinds: no value, a
 * list, a selection set or a text. Handlers whose implementation yields object ids or an answer
 * code convert these themselves. Since each handler answers RTNORM, a failure inside an
 * implementation can show only in the value handed back, not in the handler's status.
 */
#include "shell/lisphandlers.h"

#include "common/containment.h"
#include "common/dbutils.h"
#include "conversion/linkpolyline.h"
#include "conversion/splineconversion.h"
#include "conversion/twopointfillet.h"
#include "utilities/axispoints.h"
#include "utilities/boundaryselection.h"
#include "utilities/circles.h"
#include "utilities/esclock.h"
#include "utilities/extremepoints.h"
#include "utilities/filefinder.h"
#include "utilities/layertools.h"
#include "utilities/listsorts.h"
#include "utilities/nctoolline.h"
#include "utilities/plot.h"
#include "utilities/toothoutline.h"
#include "wirecut/autowirepath.h"
#include "wirecut/cornerpath.h"
#include "wirecut/cutdirection.h"
#include "wirecut/multipointcut.h"
#include "wirecut/pathoffsets.h"
#include "wirecut/punchnumbering.h"
#include "wirecut/startholes.h"
#include "wirecut/wirepath.h"
#include "shell/modulestate.h"

#include <host/database.h>
#include <host/editor.h>
#include <host/mfc.h>
#include <host/runtime.h>

#include <vector>

namespace {
using ArgsOnly = void (*)(const resbuf*);
using ListResult = void (*)(const resbuf*, resbuf*&);
using SetResult = void (*)(const resbuf*, ads_name);
using TextResult = void (*)(const resbuf*, CString&);

// Sets no return value, so the void set by the dispatch before the handler ran stands.
int RunNoValue(ArgsOnly implementation)
{
    implementation(acedGetArgs());
    return RTNORM;
}

// The refresh comes after the implementation, so that it runs on the drawing as the implementation
// left it.
int RunNoValueThenRefresh(ArgsOnly implementation)
{
    implementation(acedGetArgs());
    RefreshDisplay();
    return RTNORM;
}

// acedRetList copies the list, so ours is released right after; a null list hands back nil.
void HandBackList(resbuf* list)
{
    acedRetList(list);
    if (list)
        acutRelRb(list);
}

// The result starts as null, so an implementation that builds no list still leaves a defined value
// for HandBackList.
int RunListResult(ListResult implementation)
{
    resbuf* result = nullptr;
    implementation(acedGetArgs(), result);
    HandBackList(result);
    return RTNORM;
}

int RunListOrNil(ListResult implementation)
{
    resbuf* result = nullptr;
    implementation(acedGetArgs(), result);
    // Nil is set explicitly here, so acedRetList is called only with a real list.
    if (result)
        HandBackList(result);
    else
        acedRetNil();
    return RTNORM;
}

// The implementation leaves a valid set in `ss` on every path; from here on it is AutoLISP's.
int RunSetResult(SetResult implementation)
{
    ads_name ss = {0, 0};
    implementation(acedGetArgs(), ss);
    // The set is not freed after this, because AutoLISP would then hold the name of a released
    // set.
    acedRetName(ss, RTPICKS);
    return RTNORM;
}

// An implementation that leaves the text untouched hands back an empty string, not nil, so the
// AutoLISP caller has to test for "".
int RunTextResult(TextResult implementation)
{
    CString text;
    implementation(acedGetArgs(), text);
    acedRetStr(text);
    return RTNORM;
}

// Turns an object id into the entity name AutoLISP works with. On false the name must not be used,
// so callers test the result first.
bool EntityNameOf(const AcDbObjectId& id, ads_name& name)
{
    return acdbGetAdsName(name, id) == Acad::eOk;
}

// tzk_lockesc and tzk_escon differ only in the flag passed here. Arguments are fetched but not
// looked at.
int RunEscLock(bool on)
{
    acedGetArgs();
    CEscKeyLock lock;
    lock.Enable(on);
    return RTNORM;
}
}  // namespace

const char* ChkPioAnswerText(int answer)
{
    switch (answer) {
    case -1: return "Q";
    case 0: return "Y";
    case 1: return "N";
    // Never null, so the result can go straight to acedRetStr.
    default: return "";
    }
}

int AdsSpline() { return RunNoValue(LispSpline); }
int AdsSpop() { return RunNoValue(LispSPop); }
int AdsLayon() { return RunNoValueThenRefresh(LispLayOn); }
int AdsLayoff() { return RunNoValue(LispLayOff); }
int AdsLayset() { return RunNoValue(LispLaySet); }
int AdsLayonly() { return RunNoValueThenRefresh(LispLayOnly); }
int AdsLayonlyoff() { return RunNoValueThenRefresh(LispLayOnlyOff); }
int AdsLinkpolyline() { return RunNoValue(LispLinkPolyline); }

int AdsRedraw()
{
    acedGetArgs();
    RefreshDisplay();
    return RTNORM;
}

int Ads4line() { return RunNoValue(LispFourLine); }
int AdsXyaxis() { return RunListResult(LispXyAxis); }

int AdsChkpio()
{
    acedRetStr(ChkPioAnswerText(LispChkPio(acedGetArgs())));
    return RTNORM;
}

int AdsWpath()
{
    AcDbObjectId pathId = gNullObjectId;
    LispWPath(acedGetArgs(), pathId);
    ads_name name;
    // The path goes back as a list of one entity name, not as a bare name the way tzk_op_offset
    // does it. Without a name the list stays null and HandBackList answers nil.
    resbuf* list = EntityNameOf(pathId, name) ? acutBuildList(RTENAME, name, 0) : nullptr;
    HandBackList(list);
    return RTNORM;
}

int AdsAdir() { return RunSetResult(LispADir); }
int AdsSortstr() { return RunListResult(LispSortStr); }
int AdsSortpoint() { return RunListResult(LispSortPoint); }
int AdsPlot() { return RunNoValue(LispPlot); }
int AdsArpoil() { return RunNoValue(LispArpOil); }
int AdsPoffset() { return RunNoValue(LispPOffset); }

int HandBackPathIds(const std::vector<AcDbObjectId>& pathIds, bool asSet)
{
    // Also guards the front() call further down, which needs at least one id.
    if (pathIds.empty())
        return acedRetNil();
    if (asSet) {
        // Handed to AutoLISP, which owns it from here on; it may stay empty.
        ads_name ss = {0, 0};
        // With two null arguments acedSSAdd creates a new empty set; the calls in the loop then
        // add to that same set.
        acedSSAdd(nullptr, nullptr, ss);
        for (const AcDbObjectId& id : pathIds) {
            ads_name name;
            if (EntityNameOf(id, name))
                acedSSAdd(name, ss, ss);
        }
        return acedRetName(ss, RTPICKS);
    }
    ads_name name;
    // Only the first id is tried. With three ids and asSet false, the second and third are not
    // handed back, even when the first has no entity name.
    if (EntityNameOf(pathIds.front(), name))
        return acedRetName(name, RTENAME);
    return acedRetNil();
}

int AdsAwpath()
{
    std::vector<AcDbObjectId> pathIds;
    bool asSet = false;
    LispAwPath(acedGetArgs(), pathIds, asSet);
    // The status of the hand-back is dropped here, so the handler answers RTNORM whatever it was.
    HandBackPathIds(pathIds, asSet);
    return RTNORM;
}

int AdsOp_offset()
{
    // Starts as the null id, so the name lookup has a defined input when the implementation makes
    // no offset.
    AcDbObjectId offsetId = gNullObjectId;
    LispOpOffset(acedGetArgs(), offsetId);
    ads_name name;
    if (EntityNameOf(offsetId, name))
        acedRetName(name, RTENAME);
    else
        acedRetNil();
    return RTNORM;
}

int AdsPstr() { return RunSetResult(LispPStr); }
int AdsSortbom() { return RunListResult(LispSortBom); }
int AdsAtool() { return RunNoValue(LispATool); }
int Ads2pr() { return RunNoValue(LispTwoPr); }

int AdsSsfree()
{
    const resbuf* args = acedGetArgs();
    // Looks at the first argument only and frees it just when it is a selection set; a missing
    // argument or another type is passed over. What is freed is the set, not the argument list,
    // and AutoLISP variables still naming that set are no longer usable. The answer is nil in
    // either case.
    if (args && args->restype == RTPICKS)
        acedSSFree(args->resval.rlname);
    acedRetNil();
    return RTNORM;
}

int AdsChklayer() { return RunNoValueThenRefresh(LispChkLayer); }

int AdsWcpw()
{
    std::vector<AcDbObjectId> ids;
    bool asSet = false;
    LispWcpw(acedGetArgs(), ids, asSet);
    return RTNORM;
}

int AdsCirppr() { return RunNoValue(LispCirPpr); }
int AdsCirptr() { return RunNoValue(LispCirPtr); }
int AdsLockesc() { return RunEscLock(true); }
int AdsEscon() { return RunEscLock(false); }
int AdsOpenfile() { return RunTextResult(LispOpenFile); }
int AdsPunch_no() { return RunNoValue(LispPunchNo); }
int AdsWtblr() { return RunListOrNil(LispWTblR); }
int AdsWcirbox() { return RunSetResult(LispWCirBox); }
int AdsFreeze() { return RunTextResult(LispFreeze); }
int AdsOfflay() { return RunTextResult(LispOffLay); }
int AdsOnlay() { return RunTextResult(LispOnLay); }
int AdsXytblr() { return RunListOrNil(LispXyTblR); }
int AdsSslbush() { return RunSetResult(LispSslBush); }
