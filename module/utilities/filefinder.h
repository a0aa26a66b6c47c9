// The drawing-file finder.
#pragma once

#include <host/core.h>
#include <host/mfc.h>

// tzk_openfile: `text` receives the answer handed back to AutoLISP.
void LispOpenFile(const resbuf* args, CString& text);

// Ends a running search and releases its worker; the module calls it when it is unloaded.
void StopFileSearch();
