// Layer switching.
#pragma once

#include <host/core.h>
#include <host/mfc.h>

void LispLayOn(const resbuf* args);       // tzk_layon
void LispLayOff(const resbuf* args);      // tzk_layoff
void LispLaySet(const resbuf* args);      // tzk_layset
void LispLayOnly(const resbuf* args);     // tzk_layonly and tzk_layonlyon
void LispLayOnlyOff(const resbuf* args);  // tzk_layonlyoff
void LispChkLayer(const resbuf* args);    // tzk_chklayer
// The three layer queries fill `text` with the matching names joined by ",".
void LispFreeze(const resbuf* args, CString& text);  // tzk_freeze
void LispOffLay(const resbuf* args, CString& text);  // tzk_offlay
void LispOnLay(const resbuf* args, CString& text);   // tzk_onlay
