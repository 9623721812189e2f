#pragma once

// A forward walk over a data set's records, from its current record to its
// last in its order, that moves neither the cursor nor the record buffers
// and fires no event: while the walk stands on a record, the data set's
// fields read that record. A reader of every record takes one where the data
// set offers it and moves the cursor otherwise.

#include "platform/db/DB.h"

#include <memory>

class TDataSetWalk {
public:
    virtual ~TDataSetWalk() = default;
    // The first call stands on the current record, each later one on the
    // next; false past the last (the fields read the cursor's record again).
    virtual bool Next() = 0;
    // The bookmark of the record the walk stands on.
    virtual TBookmarkStr GetBookmarkStr() = 0;
    // How many records the walk stands on from now (the one it stands on
    // included; all of them before the first Next), where the data set
    // knows it without walking; -1 otherwise.
    virtual Integer GetCountHint() { return -1; }

    // A whole-record read, for data sets that keep a record's values as
    // bytes: where the record the walk stands on keeps Field's value, from
    // GetRecordBytes(), a mark byte (non-zero: the value is present) then
    // Size bytes, the first of what the field's GetData gives (the rest
    // zero). Offset -1 where Field is read only through itself. Asked once
    // a walk; it holds while the walk lasts.
    struct TSlot {
        Integer Offset = -1;
        Integer Size = 0;
    };
    virtual TSlot SlotOf(TField* Field) {
        (void)Field;
        return {};
    }
    // The bytes of the record the walk stands on; nil where the fields
    // must be read through themselves (they then read as GetData does).
    virtual const char* GetRecordBytes() { return nullptr; }
};

// Held by the data sets that can walk (found by a cross cast).
class IDataSetWalkSource {
public:
    // A walk from the current record, or nil where moving the cursor would
    // do more than read (scroll events, calculated fields) or the data set
    // is not browsing.
    virtual std::unique_ptr<TDataSetWalk> CreateWalk() = 0;

protected:
    ~IDataSetWalkSource() = default;
};
