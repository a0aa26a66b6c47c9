// The drawing-file finder.
#pragma once

#include <host/core.h>
#include <host/mfc.h>

// tzk_openfile: `text` receives the answer handed back to AutoLISP.
void LispOpenFile(const resbuf* args, CString& text);
