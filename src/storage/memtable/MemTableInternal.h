// What the sources of TkbmCustomMemTable share.
#pragma once
#include "platform/rtl/ScopeGuard.h"

#include "platform/db/Field.h"
#include "storage/memtable/MemTableCommon.h"

// A field whose value lives in the store's records (not a calculated or lookup field).
inline bool IsDataFieldOfStore(TkbmCommon* C, TField* Field) {
    return Field->GetFieldNo() >= 1 && Field->GetFieldNo() <= C->GetFieldCount() &&
           (Field->GetFieldKind() == fkData || Field->GetFieldKind() == fkInternalCalc);
}

