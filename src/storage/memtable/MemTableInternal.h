// What the sources of TkbmCustomMemTable share.
#pragma once

#include "platform/db/Field.h"
#include "storage/memtable/MemTableCommon.h"

// A field whose value lives in the store's records (not a calculated or lookup field).
inline bool IsDataFieldOfStore(TkbmCommon* C, TField* Field) {
    return Field->GetFieldNo() >= 1 && Field->GetFieldNo() <= C->GetFieldCount() &&
           (Field->GetFieldKind() == fkData || Field->GetFieldKind() == fkInternalCalc);
}

// Cleanup for a scope guard that may itself fail: its error must not end the
// program while another is on its way out, and that first error is the one
// reported. (Where the cleanup's own error matters on the normal path, the
// guard is dismissed and the cleanup called there.)
template <class F> auto Quietly(F Cleanup) {
    return [Cleanup]() mutable {
        try {
            Cleanup();
        } catch (...) {
            // See above: the error already on its way is the one to report.
        }
    };
}
