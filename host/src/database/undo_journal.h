// The undo journal behind transactions: while a transaction of a database is active, every
// object's state before its first change, every new slot and every change of an erased flag is
// noted, so that an abort can put the drawing back exactly (handles and order included).
// Outside transactions the hooks cost one test of a counter.
#pragma once

#include "host/database.h"

class AcDbStub;

namespace cadhost::undo {

namespace detail {
extern CADHOST_API int gJournals;  // databases with an active transaction
}

inline bool recording() { return detail::gJournals != 0; }

// The transaction manager's side: one level per transaction of `db` (null: counted only).
void begin(AcDbDatabase* db);
// The level's changes are kept: handed to the enclosing level, or dropped at the outermost.
void commit(AcDbDatabase* db);
// The level's changes are undone, the most recent first.
void rollback(AcDbDatabase* db);
// The database goes away: its journal is dropped, nothing undone.
void forget(AcDbDatabase* db);
// Active levels of `db` (0 when it has no journal).
CADHOST_API int depth(const AcDbDatabase* db);

// The database layer's side. Each is called before the change it names.
void noteWrite(AcDbStub* stub);                      // the object may change
void noteOwnerWrite(AcDbStub* owner, const AcDbObject* joining);  // a new object joins `owner`
void noteAppend(AcDbStub* stub);                     // a new slot was just taken
void noteErased(AcDbStub* stub);                     // the erased flag may change

}  // namespace cadhost::undo
