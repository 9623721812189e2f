/*
 * Gives blob fields of the in-memory table a stream that works on a private copy of the value.
 * Construction picks the active record and, except in write mode, fills the stream from that
 * record's value block. Writes touch only the stream's memory and raise a modified flag. The
 * destructor then replaces the block in the same record, so a change reaches the record only once
 * the stream is destroyed.
 */
#include "storage/memtable/MemTable.h"

#include "platform/db/BlobField.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/StrUtils.h"
#include "storage/memtable/MemTableFilter.h"
#include "storage/memtable/MemTableFormat.h"
#include "storage/memtable/MemTableInternal.h"

#include <algorithm>
#include <cstring>

// --- blobs ------------------------------------------------------------------------------------------------

TStream* TkbmCustomMemTable::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
    auto* Blob = dynamic_cast<TBlobField*>(Field);
    if (!Blob) DatabaseError(SBlobNotSupported, this);
    return new TkbmBlobStream(Blob, Mode);
}

// Drops the value held in the active buffer, leaving a null pointer so the freed block cannot be
// reached again. With records present, edit state returns early and keeps the value.
void TkbmCustomMemTable::CloseBlob(TField* Field) {
    if (!IsEmpty() && (GetState() == dsInactive || GetState() == dsEdit)) return;
    if (!FCursorOpen || !ActiveBuffer()) return;
    if (!IsDataFieldOfStore(FCommon, Field) || !(FCommon->GetFieldFlags(Field->GetFieldNo()) & kbmffIndirect))
        return;
    char* P = FCommon->FieldData(BufferRecord(ActiveBuffer()), Field->GetFieldNo());
    kbmFreeValue(TkbmCommon::GetVarBlock(P));
    TkbmCommon::SetVarBlock(P, nullptr);
    *P = 0;
}

TkbmBlobStream::TkbmBlobStream(TBlobField* Field, TBlobStreamMode Mode)
    : FField(Field), FDataSet(static_cast<TkbmCustomMemTable*>(Field->GetDataSet())), FMode(Mode),
      FFieldNo(Field->GetFieldNo()) {
    TkbmCommon* C = FDataSet->GetCommon();
    TkbmLockGuard Guard(C);
    if (Mode != bmRead) {
        // A running load skips the read-only test but still has to be in edit or insert state.
        if (!FDataSet->GetIsLoading() && (Field->GetReadOnly() || FDataSet->GetReadOnly()))
            DatabaseErrorFmt(SFieldIsReadOnly, {Field->GetDisplayName()}, FDataSet);
        if (FDataSet->GetState() != dsEdit && FDataSet->GetState() != dsInsert)
            DatabaseError(SNotEditingMemTable, FDataSet);
    }
    if (!FDataSet->IsCursorOpenPublic()) return;
    // The pointer is kept until destruction, so the stream must be destroyed before this record
    // buffer goes away.
    FWorkBuffer = FDataSet->GetActiveRecord();
    if (!FWorkBuffer || FFieldNo < 1 || FFieldNo > C->GetFieldCount() ||
        !(C->GetFieldFlags(FFieldNo) & kbmffIndirect)) {
        // Without a target record the stream stays empty, and the destructor stores nothing.
        FWorkBuffer = nullptr;
        return;
    }
    char* P = C->FieldData(FWorkBuffer, FFieldNo);
    if (Mode == bmWrite) {
        kbmFreeValue(TkbmCommon::GetVarBlock(P));
        TkbmCommon::SetVarBlock(P, nullptr);
        *P = 0;
        // Set before any write, so opening for writing and closing again clears the field.
        FModified = true;
        return;
    }
    const char* Block = TkbmCommon::GetVarBlock(P);
    // A nonzero flag byte without a block means the value is not in this buffer; a record with an
    // id of 0 or more gets it resolved through the store.
    if (!Block && *P != 0 && FWorkBuffer->RecordID >= 0) Block = C->ResolveVarBlock(FWorkBuffer, FFieldNo);
    if (Block && *P != 0) {
        if (FDataSet->OnDecompressBlobStream) {
            TMemoryStream Packed;
            Packed.Write(kbmValueData(Block), kbmValueLength(Block));
            Packed.SetPosition(0);
            FDataSet->OnDecompressBlobStream(FDataSet, &Packed, this);
        } else
            TMemoryStream::Write(kbmValueData(Block), kbmValueLength(Block));
    }
    SetPosition(0);
}

LongInt TkbmBlobStream::Write(const void* Buffer, LongInt Count) {
    const LongInt Result = TMemoryStream::Write(Buffer, Count);
    if (FMode != bmRead) FModified = true;
    return Result;
}

// Five bytes yield a block of length 5 and flag 2; zero bytes yield no block and flag 0, the same
// as no value.
void TkbmBlobStream::Commit() {
    TkbmCommon* C = FDataSet->GetCommon();
    TkbmLockGuard Guard(C);
    char* P = C->FieldData(FWorkBuffer, FFieldNo);
    kbmFreeValue(TkbmCommon::GetVarBlock(P));
    TkbmCommon::SetVarBlock(P, nullptr);
    const char* Bytes = static_cast<const char*>(GetMemory());
    Integer Size = static_cast<Integer>(GetSize());
    TMemoryStream Packed;
    if (FDataSet->OnCompressBlobStream && Size > 0) {
        SetPosition(0);
        FDataSet->OnCompressBlobStream(FDataSet, this, &Packed);
        // Length is taken again after packing, so a handler that outputs nothing also clears the
        // field.
        Bytes = static_cast<const char*>(Packed.GetMemory());
        Size = static_cast<Integer>(Packed.GetSize());
    }
    if (Size > 0) {
        char* Block = kbmAllocValue(Size);
        std::memcpy(kbmValueData(Block), Bytes, static_cast<std::size_t>(Size));
        TkbmCommon::SetVarBlock(P, Block);
        *P = 2;
    } else
        *P = 0;
    C->SetFieldModified(FFieldNo);
    FField->SetModified(true);
    FDataSet->DataEvent(deFieldChange, FieldInfo(FField));
}

TkbmBlobStream::~TkbmBlobStream() {
    if (FModified && FWorkBuffer) {
        // An exception leaving a destructor would end the program, so the data set handles it.
        try {
            Commit();
        } catch (...) {
            FDataSet->InternalHandleException();
        }
    }
}
