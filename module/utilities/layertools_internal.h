// Inside the layer tools: the list splitter, the two freeze walks, the current-layer setter and
// the fixed layer lists, shared with their tests.
#pragma once

#include <vector>

#include <host/mfc.h>

// Layers that flag character 1 switches, and those every tzk_layonly thaws.
extern const CString gMarkLayers;
extern const CString gAlwaysThawLayers;
// The prefix item that flag character 3 switches.
extern const CString gLayoutLayers;

// Splits source at every separator into items (empty ones kept); answers their number, 0 for an
// empty source.
int SplitString(const CString& source, const CString& separator, std::vector<CString>& items);

// Freezes (or thaws) the listed layers: group items "-X" with their companions, prefix items
// "X*"; answers the number of layers set, -1 when the layer table or its iterator is not there.
int FreezeLayersByList(CString list, bool freeze);

// Sets the listed layers (groups expanded) to freeze and every other "-" layer to the opposite;
// answers how many of those others were set, -1 as above.
int FreezeLayersInvertOthers(CString list, bool freeze);

// True when the named layer exists and the host made it current.
bool SetCurrentLayer(const CString& name);
