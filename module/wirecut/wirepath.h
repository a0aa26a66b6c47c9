// Wire paths from picked contours.
#pragma once

#include <host/core.h>

// tzk_wpath: builds one wire path; `pathId` receives its id, or stays null when none is made.
void LispWPath(const resbuf* args, AcDbObjectId& pathId);
