// The thin AutoLISP handlers, one a row of the function table (tzk_layonly and tzk_layonlyon share
// one). Each fetches the argument list, runs the implementation and hands its result back; each
// answers RTNORM.
//
// Ownership: the argument list belongs to the host, which frees it after the call, so no handler
// releases it. acedRetList copies the list it is given, so a handler releases its result list
// after handing it back.
#pragma once

#include <host/core.h>

#include <vector>

int AdsSpline();
int AdsSpop();
int AdsLayon();
int AdsLayoff();
int AdsLayset();
int AdsLayonly();
int AdsLayonlyoff();
int AdsLinkpolyline();
int AdsRedraw();
int Ads4line();
int AdsXyaxis();
int AdsChkpio();
int AdsWpath();
int AdsAdir();
int AdsSortstr();
int AdsSortpoint();
int AdsPlot();
int AdsArpoil();
int AdsPoffset();
int AdsAwpath();
int AdsOp_offset();
int AdsPstr();
int AdsSortbom();
int AdsAtool();
int Ads2pr();
int AdsSsfree();
int AdsChklayer();
int AdsWcpw();
int AdsCirppr();
int AdsCirptr();
int AdsLockesc();
int AdsEscon();
int AdsOpenfile();
int AdsPunch_no();
int AdsWtblr();
int AdsWcirbox();
int AdsFreeze();
int AdsOfflay();
int AdsOnlay();
int AdsXytblr();
int AdsSslbush();

// The text tzk_chkpio hands back for its implementation's answer: "Q" for -1, "Y" for 0, "N" for 1,
// "" for anything else.
const char* ChkPioAnswerText(int answer);

// How tzk_awpath hands back the ids its implementation made: nil for none; with `asSet` a new
// selection set of every id that has an entity name (empty when none has); else the first id's
// entity name, or nil when it has none. Answers the host's status of the hand-back.
int HandBackPathIds(const std::vector<AcDbObjectId>& pathIds, bool asSet);
