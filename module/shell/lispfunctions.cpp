/*
 * Ties AutoLISP function names to handlers through one table whose row position gives the function
 * code. Defining and undefining walk the table with the same index-plus-one rule, and the dispatch
 * reverses it to find the handler of a call. Inserting or moving a row therefore shifts the codes
 * of the rows after it.
 */
#include "shell/lispfunctions.h"

#include "shell/lisphandlers.h"

#include <host/editor.h>

// A new row needs kLispFunctionCount raised with it: too many rows do not compile, while too few
// leave zeroed rows with a null name and handler.
const LispFunctionEntry LispFunctionTable[kLispFunctionCount] = {
    {"tzk_spline", AdsSpline, 0, 0},
    {"tzk_spop", AdsSpop, 0, 0},
    {"tzk_layon", AdsLayon, 0, 0},
    {"tzk_layoff", AdsLayoff, 0, 0},
    {"tzk_layset", AdsLayset, 0, 0},
    {"tzk_layonly", AdsLayonly, 0, 0},
    {"tzk_layonlyon", AdsLayonly, 0, 0},
    {"tzk_layonlyoff", AdsLayonlyoff, 0, 0},
    {"tzk_linkpolyline", AdsLinkpolyline, 0, 0},
    {"tzk_redraw", AdsRedraw, 0, 0},
    {"tzk_4line", Ads4line, 0, 0},
    {"tzk_xyaxis", AdsXyaxis, 0, 0},
    {"tzk_chkpio", AdsChkpio, 0, 0},
    {"tzk_wpath", AdsWpath, 0, 0},
    {"tzk_adir", AdsAdir, 0, 0},
    {"tzk_sortstr", AdsSortstr, 0, 0},
    {"tzk_sortpoint", AdsSortpoint, 0, 0},
    {"tzk_plot", AdsPlot, 0, 0},
    {"tzk_arpoil", AdsArpoil, 0, 0},
    {"tzk_poffset", AdsPoffset, 0, 0},
    {"tzk_awpath", AdsAwpath, 0, 0},
    {"tzk_op_offset", AdsOp_offset, 0, 0},
    {"tzk_pstr", AdsPstr, 0, 0},
    {"tzk_sortbom", AdsSortbom, 0, 0},
    {"tzk_atool", AdsAtool, 0, 0},
    {"tzk_2pr", Ads2pr, 0, 0},
    {"tzk_ssfree", AdsSsfree, 0, 0},
    {"tzk_chklayer", AdsChklayer, 0, 0},
    {"tzk_wcpw", AdsWcpw, 0, 0},
    {"tzk_cirppr", AdsCirppr, 0, 0},
    {"tzk_cirptr", AdsCirptr, 0, 0},
    {"tzk_lockesc", AdsLockesc, 0, 0},
    {"tzk_escon", AdsEscon, 0, 0},
    {"tzk_openfile", AdsOpenfile, 0, 0},
    {"tzk_punch_no", AdsPunch_no, 0, 0},
    {"tzk_wtblr", AdsWtblr, 0, 0},
    {"tzk_wcirbox", AdsWcirbox, 0, 0},
    {"tzk_freeze", AdsFreeze, 0, 0},
    {"tzk_offlay", AdsOfflay, 0, 0},
    {"tzk_onlay", AdsOnlay, 0, 0},
    {"tzk_xytblr", AdsXytblr, 0, 0},
    {"tzk_sslbush", AdsSslbush, 0, 0},
};

int DefineLispFunctions()
{
    for (std::size_t i = 0; i < kLispFunctionCount; ++i) {
        const LispFunctionEntry& entry = LispFunctionTable[i];
        const int code = static_cast<int>(i) + 1;
        // Rows defined before a refusal stay defined; nothing is rolled back here.
        if (acedDefun(entry.name, code) != RTNORM)
            return RTERROR;
        if (entry.registerFlag)
            acedRegFunc(entry.handler, code);
    }
    return RTNORM;
}

int UndefineLispFunctions()
{
    for (std::size_t i = 0; i < kLispFunctionCount; ++i)
        acedUndef(LispFunctionTable[i].name, static_cast<int>(i) + 1);
    return RTNORM;
}

int DispatchLispFunction()
{
    // A handler that hands back nothing leaves no value.
    acedRetVoid();
    return DispatchLispFunctionCode(acedGetFunCode());
}

int DispatchLispFunctionCode(int code)
{
    // Checked before the table is indexed, so zero, negative codes and codes above 42 never reach
    // a row.
    if (code < 1 || code > static_cast<int>(kLispFunctionCount))
        return RTERROR;
    // Code 26 reads index 25, which is tzk_2pr, and runs Ads2pr.
    return LispFunctionTable[code - 1].handler() == RTNORM ? RSRSLT : RSERR;
}
