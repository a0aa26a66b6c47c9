// A fresh session's model space, open for write, for the benchmarks that fill a drawing.
#pragma once

#include <cstdlib>

#include "host/database.h"
#include "host/runtime.h"
#include "host/session.h"

namespace kvbench {

// The caller closes it. A benchmark cannot go on without it, so a failure aborts.
inline AcDbBlockTableRecord* FreshModelSpace()
{
    cadhost::resetSession();
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* table = nullptr;
    AcDbBlockTableRecord* space = nullptr;
    if (db == nullptr || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) std::abort();
    if (table->getAt("*Model_Space", space, AcDb::kForWrite) != Acad::eOk) std::abort();
    table->close();
    return space;
}

}  // namespace kvbench
