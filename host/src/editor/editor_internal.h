// Shared between the editor sources of the host; not part of the interface.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "host/core.h"
#include "host/editor.h"
#include "host/session.h"

namespace cadhost::internal {
// Calls into the plug-in: the outermost one runs the end-of-call checks when it ends.
void enterCall();
void leaveCall(const std::string& what);
void resetLisp();

// A new document forgets the previous views of ZOOM P.
void resetViewHistory();

// AutoLISP functions and symbols of the current document.
void removeLispFunctionsOf(Application* app);
void dropDocumentLispState();

// Selection sets: every set of the session is dropped (a new document).
void dropAllSelectionSets();
// Sets made during the outermost call, still alive and not handed back; each counted once.
int takeLeakedSelectionSets();
void adoptSelectionSetsIn(const resbuf* list);
bool isSelectionSetName(const ads_name name);

// Answers: the innermost source that has one (a command's answer list, then the queue).
bool nextAnswer(std::string& answer);
void pushAnswerSource(std::deque<std::string> answers);
void popAnswerSource();
void clearAnswers();

// Document locks, for the end-of-call check.
int lockDepthNow();
void forceLockDepth(int depth);
void resetDocuments();
void resetSystemVariables();
void resetSelection();
void resetPrompts();
void resetCommands();
void resetDocumentCounters();

// System variables the editor reads directly.
short sysVarShort(const char* name, short fallback);
double sysVarReal(const char* name, double fallback);
void setSysVarShort(const char* name, short value);
// View: VIEWSIZE and VIEWCTR.
double viewSize();
void viewCenter(double center[3]);
void setView(double size, const double center[3]);

// The pick box radius in drawing units: PICKBOX * VIEWSIZE / 1000, the global point tolerance
// when PICKBOX is 0.
double pickRadius();
// ZOOM E without printing or pushing a previous view (a drawing just opened).
void zoomExtentsQuietly();
// Extents of the entities of the drawing's layouts; false when it has none.
bool drawingExtents(AcDbDatabase* db, double min[3], double max[3]);

// The entity nearest the point within the pick box (database order breaks ties).
bool pickEntityAt(const ads_point point, ads_name entity);
// The entity with a hexadecimal handle, and a point on it.
bool entityByHandle(const std::string& hex, ads_name entity, ads_point pointOnIt);

// Text of one answer item for the command log ("E", "1.5", "2,3,0").
std::string itemText(const resbuf* rb);
}  // namespace cadhost::internal
