/*
 * Moves a memory table's records to and from a stream through a replaceable format, and walks the
 * changed records for a delta handler. A save or load runs in a fixed order: the streams are set,
 * the prepare step locks the store and changes table settings, the table step calls the definition
 * and record hooks, and the finish step undoes the preparation, also after an error. The field
 * choice links the steps: FWriteIndexes and FReadIndexes say which columns take part, with -1 for
 * those left out. The binary format fills the hooks, and the file and persistence functions wrap
 * the same stream path.
 */
#include "storage/memtable/MemTableFormat.h"

#include "platform/db/BlobField.h"
#include "platform/db/Field.h"
#include "platform/os/FileReplace.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "storage/memtable/MemTable.h"
#include "storage/memtable/MemTableInternal.h"

#include <algorithm>
#include <cstring>

namespace {

// Being noreturn, it lets the checks below end a branch without a value or a return after it.
[[noreturn]] void InvalidData() {
    throw EMemTableError("Invalid stream data");
}

// Turns a short read into the stream error, so callers use the buffer without looking at a count.
// A count of 0 returns before Buffer is touched, which allows the data pointer of an empty vector.
void ReadExact(TStream* S, void* Buffer, Int64 Count) {
    if (Count < 0) InvalidData();
    if (Count == 0) return;
    if (S->Read(Buffer, static_cast<LongInt>(Count)) != Count) InvalidData();
}

Byte ReadByte(TStream* S) {
    Byte B;
    ReadExact(S, &B, 1);
    return B;
}

Cardinal ReadU32(TStream* S) {
    Byte B[4];
    ReadExact(S, B, 4);
    // Put together byte by byte, so the result does not depend on the host's byte order: 01 02 00
    // 00 gives 1 + 2 * 256 = 513.
    return static_cast<Cardinal>(B[0]) | (static_cast<Cardinal>(B[1]) << 8) |
           (static_cast<Cardinal>(B[2]) << 16) | (static_cast<Cardinal>(B[3]) << 24);
}

void WriteByte(TStream* S, Byte B) {
    S->WriteBuffer(&B, 1);
}

void WriteU32(TStream* S, Cardinal V) {
    // Each cast keeps the low eight bits, so 513 goes out as 01 02 00 00, which ReadU32 turns
    // back.
    const Byte B[4] = {static_cast<Byte>(V), static_cast<Byte>(V >> 8), static_cast<Byte>(V >> 16),
                       static_cast<Byte>(V >> 24)};
    S->WriteBuffer(B, 4);
}

bool IsWanted(TkbmStreamFlag Option, TkbmStreamFlag Bit) {
    return (Option & Bit) != 0;
}

} // namespace

// --- the framework ------------------------------------------------------------------

TkbmCustomStreamFormat::TkbmCustomStreamFormat(TComponent* AOwner) : TComponent(AOwner) {}

void TkbmCustomStreamFormat::Assign(TPersistent* Source) {
    // Only the option flags are copied. Events, streams and the field choice stay with the source,
    // and the cast accepts any format class, so options pass between different formats.
    if (auto* F = dynamic_cast<TkbmCustomStreamFormat*>(Source)) {
        sfData = F->sfData;
        sfCalculated = F->sfCalculated;
        sfLookup = F->sfLookup;
        sfNonVisible = F->sfNonVisible;
        sfBlobs = F->sfBlobs;
        sfDef = F->sfDef;
        sfIndexDef = F->sfIndexDef;
        sfFiltered = F->sfFiltered;
        sfIgnoreRange = F->sfIgnoreRange;
        sfIgnoreMasterDetail = F->sfIgnoreMasterDetail;
        sfDeltas = F->sfDeltas;
        sfDontFilterDeltas = F->sfDontFilterDeltas;
        sfAppend = F->sfAppend;
        sfFieldKind = F->sfFieldKind;
        sfFromStart = F->sfFromStart;
        return;
    }
    TComponent::Assign(Source);
}

void TkbmCustomStreamFormat::ForgetStreams() {
    // Deletes only a work stream that a prepare step created; the caller's stream just loses its
    // pointers. With the flag cleared, a second call deletes nothing.
    if (FOwnsWorkStream) delete FWorkStream;
    FOwnsWorkStream = false;
    FWorkStream = nullptr;
    FOrigStream = nullptr;
}

void TkbmCustomStreamFormat::ChooseWriteFields(TkbmCustomMemTable* Table) {
    // One entry per table field: its own index when it is written, -1 when not. Three fields with
    // a calculated one in the middle give {0, -1, 2} under the default flags.
    FWriteIndexes.assign(static_cast<std::size_t>(Table->GetFieldCount()), -1);
    for (Integer I = 0; I < Table->GetFieldCount(); ++I) {
        TField* F = Table->GetField(I);
        bool Take;
        // The blob test comes first, so for a blob field sfBlobs alone decides here, whatever the
        // field's kind.
        if (F->IsBlob() || IsBlobType(F->GetDataType()))
            Take = IsWanted(sfBlobs, sfSaveData);
        else if (F->GetFieldKind() == fkCalculated)
            Take = IsWanted(sfCalculated, sfSaveData);
        else if (F->GetFieldKind() == fkLookup)
            Take = IsWanted(sfLookup, sfSaveData);
        else if (F->GetFieldKind() == fkAggregate)
            Take = false;
        else
            Take = IsWanted(sfData, sfSaveData);
        // Visibility can only take a field away, never add one that its kind refused.
        if (Take && !F->GetVisible() && !IsWanted(sfNonVisible, sfSaveData)) Take = false;
        if (Take) FWriteIndexes[static_cast<std::size_t>(I)] = I;
    }
}

void TkbmCustomStreamFormat::PrepareWrite(TkbmCustomMemTable* Table) {
    Table->DisableControls();
    Table->GetCommon()->Lock();
    Table->Progress(0, mtpcSave);
    // The settings are noted before the lines below change them, since FinishWrite restores from
    // these copies.
    FWasFiltered = Table->GetFiltered();
    FWasRangeActive = Table->GetRangeActive();
    FWasMasterLinkEnabled = Table->GetMasterLinkEnabled();
    // The option set means that the filter is lifted for the save, so the records it hides are
    // written too.
    if (IsWanted(sfFiltered, 1) && FWasFiltered) Table->SetFiltered(false);
    if (IsWanted(sfIgnoreMasterDetail, 1)) Table->SetMasterLinkEnabled(false);
    if (IsWanted(sfIgnoreRange, 1)) Table->SetRangeActive(false);
    // With a compress handler the format writes to memory first; FinishWrite then hands the
    // finished bytes to the handler, whose output goes to the caller's stream.
    if (OnStreamCompress) {
        FWorkStream = new TMemoryStream();
        FOwnsWorkStream = true;
    } else
        FWorkStream = FOrigStream;
    // Bit 1 appends at the end and bit 2 writes from the current position. With neither, the
    // stream is emptied first, so what it held is gone.
    if (sfAppend & 1)
        FWorkStream->Seek(Int64(0), soEnd);
    else if (!(sfAppend & 2)) {
        FWorkStream->SetSize(0);
        FWorkStream->SetPosition(0);
    }
    ChooseWriteFields(Table);
    Table->UpdateFilterFlag();
}

void TkbmCustomStreamFormat::WriteTable(TkbmCustomMemTable* Table) {
    // The handlers run with the store locked and the work stream in place. An error in between
    // skips OnWriteEnd, while FinishWrite still runs.
    if (OnWriteStart) OnWriteStart(this);
    WriteDefinitions(Table);
    WriteRecords(Table);
    if (OnWriteEnd) OnWriteEnd(this);
}

void TkbmCustomStreamFormat::FinishWrite(TkbmCustomMemTable* Table) {
    bool Done = false;
    // Shared by both ways out: quietly from the guard when compression fails, and openly at the
    // end, where its errors reach the caller.
    const auto Restore = [&] {
        Table->SetMasterLinkEnabled(true);
        Table->SetRangeActive(FWasRangeActive);
        if (FWasFiltered) Table->SetFiltered(true);
        if (Done) Table->Progress(100, mtpcSave);
        Table->GetCommon()->Unlock();
        Table->UpdateFilterFlag();
        Table->EnableControls();
    };
    // Without this guard a throwing compress handler would leave the store locked and the controls
    // disabled.
    ScopeGuard OnFailure(Quietly(Restore));
    if (OnStreamCompress) {
        // Writing left the position at the end, and the handler has to read from the start.
        FWorkStream->SetPosition(0);
        OnStreamCompress(Table, FWorkStream, FOrigStream);
    }
    // Set only now, so that the 100 percent report is made for a completed save and not from the
    // guard.
    Done = true;
    // Dismissed before the direct call, or an error inside Restore would run it, and its unlock, a
    // second time.
    OnFailure.Dismiss();
    Restore();
}

void TkbmCustomStreamFormat::ListReadNames(TkbmCustomMemTable* Table, std::vector<AnsiString>& List,
                                           Integer) {
    // Without a format's own override the stored columns are taken to be the table's fields in
    // table order.
    List.clear();
    for (Integer I = 0; I < Table->GetFieldCount(); ++I)
        List.push_back(Table->GetField(I)->GetDisplayName());
}

// Leaves the index at the -1 that ChooseReadFields passes in, so this base version matches no
// column. A format has to override it, or ReadTable raises its field count error.
void TkbmCustomStreamFormat::MatchReadName(TkbmCustomMemTable*, const AnsiString&, Integer, Integer&, Integer,
                                           Integer) {}

void TkbmCustomStreamFormat::ChooseReadFields(TkbmCustomMemTable* Table, Integer Situation) {
    std::vector<AnsiString> Names;
    ListReadNames(Table, Names, Situation);
    FReadIndexes.assign(Names.size(), -1);
    for (std::size_t I = 0; I < Names.size(); ++I) {
        Integer Index = -1;
        MatchReadName(Table, Names[I], Situation, Index, static_cast<Integer>(I),
                      static_cast<Integer>(Names.size()));
        // An override may leave the index alone or set one out of range; either way the column is
        // skipped.
        if (Index < 0 || Index >= Table->GetFieldCount()) continue;
        TField* F = Table->GetField(Index);
        bool Take;
        if (F->GetFieldKind() == fkCalculated)
            Take = IsWanted(sfCalculated, sfLoadData);
        else if (F->GetFieldKind() == fkLookup)
            Take = IsWanted(sfLookup, sfLoadData);
        else if (F->GetFieldKind() == fkAggregate)
            Take = false;
        else
            Take = IsWanted(sfData, sfLoadData);
        // An added condition here, unlike in the write choice: a calculated blob field needs both
        // sfCalculated and sfBlobs to be loaded.
        if (Take && (F->IsBlob() || IsBlobType(F->GetDataType())) && !IsWanted(sfBlobs, sfLoadData))
            Take = false;
        if (Take && !F->GetVisible() && !IsWanted(sfNonVisible, sfLoadData)) Take = false;
        if (Take) FReadIndexes[I] = Index;
    }
}

void TkbmCustomStreamFormat::PrepareRead(TkbmCustomMemTable* Table) {
    Table->DisableControls();
    Table->GetCommon()->Lock();
    // Noted before being switched off below; FinishRead puts both settings back.
    FWasPersistent = Table->GetPersistent();
    FWasEnableIndexes = Table->GetEnableIndexes();
    Table->SetPersistent(false);
    // With indexes off, appended records leave the sorted indexes marked unordered instead of
    // being searched into place one by one. FinishRead rebuilds them once.
    Table->SetEnableIndexes(false);
    Table->SetLoadingFlags(true, true);
    FBookmark.clear();
    // Taken only when there is a position to return to; an empty bookmark makes FinishRead go to
    // the first record.
    if (Table->GetActive() && Table->GetRecordCount() > 0 && Table->GetAutoReposition())
        FBookmark = Table->GetBookmark();
    Table->Progress(0, mtpcLoad);
    if (OnStreamDecompress) {
        FWorkStream = new TMemoryStream();
        FOwnsWorkStream = true;
        // The rewind is for the stream the handler reads from; the memory stream is rewound after
        // the handler has filled it.
        if (sfFromStart & 1) FOrigStream->SetPosition(0);
        OnStreamDecompress(Table, FOrigStream, FWorkStream);
        FWorkStream->SetPosition(0);
    } else {
        FWorkStream = FOrigStream;
        if (sfFromStart & 1) FWorkStream->SetPosition(0);
    }
    // Situation 0 is before the definitions have been read. ReadTable chooses again with situation
    // 1, and that choice is the one the records use.
    ChooseReadFields(Table, 0);
}

void TkbmCustomStreamFormat::ReadTable(TkbmCustomMemTable* Table) {
    if (OnReadStart) OnReadStart(this);
    ReadDefinitions(Table);
    // Has to follow the definitions, because the binary format takes its column names from them.
    ChooseReadFields(Table, 1);
    // With no column matched, the load would append a blank record for each stored one.
    if (std::none_of(FReadIndexes.begin(), FReadIndexes.end(), [](Integer I) { return I >= 0; }))
        throw EMemTableError("Couldnt determine field count for load.");
    ReadRecords(Table);
    if (OnReadEnd) OnReadEnd(this);
}

void TkbmCustomStreamFormat::FinishRead(TkbmCustomMemTable* Table) {
    // Runs after a failed load too, so the steps here must not count on any record having been
    // read.
    Table->SetPersistent(FWasPersistent);
    Table->SetEnableIndexes(FWasEnableIndexes);
    Table->SetLoadingFlags(false, false);
    // Freed before the index work below, since it can hold the whole decompressed data;
    // ForgetStreams then finds nothing left to delete.
    if (FOwnsWorkStream) {
        delete FWorkStream;
        FOwnsWorkStream = false;
        FWorkStream = nullptr;
    }
    {
        // The guards run in reverse order: the store is unlocked first, and then, only on an
        // error, the controls come back. Without an error they are enabled further down, once the
        // position is set.
        ScopeFailGuard Release(Quietly([&] { Table->EnableControls(); }));
        ScopeGuard Unlock([&] { Table->GetCommon()->Unlock(); });
        // An update passes over indexes still marked as ordered, so they are marked first. A
        // duplicate among the loaded records can raise from the rebuild here.
        Table->GetCommon()->MarkIndexesDirty();
        Table->GetCommon()->UpdateIndexes();
    }
    if (Table->GetActive()) {
        Table->ClearTableBuffers();
        // The bookmark was taken before the load and may no longer fit the table, so it is tested
        // before use.
        if (Table->GetAutoReposition() && !FBookmark.empty() && Table->BookmarkValid(FBookmark))
            Table->GotoBookmark(FBookmark);
        else
            Table->First();
    }
    FBookmark.clear();
    Table->EnableControls();
    Table->Progress(100, mtpcLoad);
    if (Table->GetActive()) Table->Refresh();
}

// --- the table's side ------------------------------------------------------------------------

void TkbmCustomMemTable::SaveToStreamViaFormat(TStream* Stream, TkbmCustomStreamFormat* Format) {
    if (!Format) throw EMemTableError("No format specified.");
    // Must come before the prepare step, which takes its work stream from the caller's.
    Format->SetStreams(Stream);
    Format->PrepareWrite(this);
    ScopeGuard Forget([&] { Format->ForgetStreams(); });
    {
        // Covers an error in WriteTable only, so that the lock and the table settings are given
        // back.
        ScopeFailGuard Finish([&] {
            try {
                Format->FinishWrite(this);
            } catch (...) {
                // The write's own error is the one to report.
            }
        });
        Format->WriteTable(this);
    }
    // Stands outside the guarded block: an error here reaches the caller without a second
    // FinishWrite, which would unlock twice.
    Format->FinishWrite(this);
}

void TkbmCustomMemTable::LoadFromStreamViaFormat(TStream* Stream, TkbmCustomStreamFormat* Format) {
    if (!Format) throw EMemTableError("No format specified.");
    Format->SetStreams(Stream);
    Format->PrepareRead(this);
    ScopeGuard Forget([&] { Format->ForgetStreams(); });
    {
        ScopeFailGuard Finish([&] {
            try {
                Format->FinishRead(this);
            } catch (...) {
                // The read's own error is the one to report.
            }
        });
        Format->ReadTable(this);
    }
    // As in the save, outside the guard, so a duplicate key found while rebuilding the indexes is
    // reported to the caller.
    Format->FinishRead(this);
}

void TkbmCustomMemTable::SaveToFileViaFormat(const AnsiString& FileName, TkbmCustomStreamFormat* Format) {
    CheckActive();
    if (!Format) throw EMemTableError("No format specified.");
    std::unique_ptr<TFileStream> File;
    if ((Format->sfAppend & 1) && FileExists(FileName)) {
        File = std::make_unique<TFileStream>(FileName, fmOpenReadWrite | fmShareDenyWrite);
        // Needed besides the seek in PrepareWrite: with a compress handler that one moves only the
        // memory stream, and this one puts the compressed bytes after the old content.
        File->Seek(Int64(0), soEnd);
    } else
        File = std::make_unique<TFileStream>(FileName, fmCreate);
    if (OnSave) OnSave(this, mtstFile, File.get());
    SaveToStreamViaFormat(File.get(), Format);
}

void TkbmCustomMemTable::LoadFromFileViaFormat(const AnsiString& FileName, TkbmCustomStreamFormat* Format) {
    TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
    // The handler gets the stream before any reading; where reading then starts depends on
    // sfFromStart.
    if (OnLoad) OnLoad(this, mtstFile, &File);
    LoadFromStreamViaFormat(&File, Format);
}

void TkbmCustomMemTable::LoadFromMemoryStreamViaFormat(TMemoryStream* Stream,
                                                       TkbmCustomStreamFormat* Format) {
    if (OnLoad) OnLoad(this, mtstStream, Stream);
    LoadFromStreamViaFormat(Stream, Format);
}

void TkbmCustomMemTable::PersistentSave() {
    if (!FPersistent || FPersistentSaved || FPersistentFile.empty() || !FPersistentFormat || IsDesigning())
        return;
    // The save goes to a temporary beside the file and then over it in one
    // step, so that a crash leaves the old file or the new one. A temporary
    // without its table file is the only copy of a save that a crash cut
    // short and that did not load again: it is never written over.
    AnsiString Temp = ChangeFileExt(FPersistentFile, ".$$$");
    if (!FileExists(FPersistentFile) && FileExists(Temp)) Temp = ChangeFileExt(FPersistentFile, ".$$1");
    SaveToFileViaFormat(Temp, FPersistentFormat);
    if (FPersistentBackup && FileExists(FPersistentFile)) {
        // A crash between the two moves leaves the temporary, which the next load takes.
        const AnsiString Backup = ChangeFileExt(FPersistentFile, FPersistentBackupExt);
        // An older backup goes first, so that it does not stand in the way of the rename. Neither
        // result is tested: the replace below puts the new save in place whether or not a backup
        // was made.
        DeleteFile(Backup);
        RenameFile(FPersistentFile, Backup);
    }
    if (!RenameFileReplacing(Temp, FPersistentFile))
        throw EMemTableError("Couldnt rename " + Temp + " to " + FPersistentFile);
    // Set only after the move succeeded, so a save that raised is tried again by the next call.
    FPersistentSaved = true;
}

void TkbmCustomMemTable::PersistentLoad() {
    if (!FPersistent || FPersistentFile.empty() || IsDesigning()) return;
    AnsiString From = FPersistentFile;
    // A save that a crash cut short between writing its temporary and moving
    // it into place left only the temporary: it holds the last save.
    const AnsiString Temp = ChangeFileExt(FPersistentFile, ".$$$");
    // The temporary counts only while the table file is missing; beside an existing file it is
    // ignored.
    const bool Recover = !FileExists(FPersistentFile) && FileExists(Temp);
    if (Recover) From = Temp;
    if (!FileExists(From)) return;
    if (!FPersistentFormat) throw EMemTableError("No format specified.");
    // Off during the load, so PrepareRead notes it as off and FinishRead leaves it off. The guard
    // turns it on again, also after an error.
    FPersistent = false;
    {
        ScopeGuard Back([&] { FPersistent = true; });
        try {
            LoadFromFileViaFormat(From, FPersistentFormat);
        } catch (Exception&) {
            // Only a recovered temporary may fail quietly; an error in the table file itself goes
            // to the caller.
            if (!Recover) throw;
            // A temporary that does not load is left as it is for whoever can
            // repair it (the next save goes elsewhere); the table opens empty
            // and the error goes to the data set's exception handling.
            EmptyTable();
            InternalHandleException();
            return;
        }
    }
    // The recovered data has loaded, so the temporary now becomes the table file.
    if (Recover && !RenameFileReplacing(Temp, FPersistentFile))
        throw EMemTableError("Couldnt rename " + Temp + " to " + FPersistentFile);
    First();
}

// --- the binary format ----------------------------------------------------------------------------

void TkbmBinaryStreamFormat::WriteDefinitions(TkbmCustomMemTable* Table) {
    static const char Signature[4] = {'K', 'M', 'T', '1'};
    FWorkStream->WriteBuffer(Signature, 4);
    // The field choice without its gaps: {0, -1, 2} becomes {0, 2}, written with a count of 2.
    std::vector<Integer> Chosen;
    for (Integer I : FWriteIndexes)
        if (I >= 0) Chosen.push_back(I);
    const Word Count = static_cast<Word>(Chosen.size());
    FWorkStream->WriteBuffer(&Count, 2);
    for (Integer I : Chosen) {
        TField* F = Table->GetField(I);
        // Cut to what the single length byte can express.
        const AnsiString Name = F->GetFieldName().substr(0, 255);
        WriteByte(FWorkStream, static_cast<Byte>(Name.size()));
        FWorkStream->WriteBuffer(Name.data(), static_cast<LongInt>(Name.size()));
        WriteByte(FWorkStream, static_cast<Byte>(F->GetDataType()));
        // Blobs have no fixed buffer, so 0 is stored and MatchReadName does not compare their
        // size.
        WriteU32(FWorkStream, static_cast<Cardinal>(F->IsBlob() ? 0 : F->GetDataSize()));
    }
}

void TkbmBinaryStreamFormat::WriteRecords(TkbmCustomMemTable* Table) {
    // Has to pick the same fields in the same order as WriteDefinitions, since a value carries no
    // field name and is known only by its place.
    std::vector<TField*> Fields;
    for (Integer I : FWriteIndexes)
        if (I >= 0) Fields.push_back(Table->GetField(I));
    // The cursor drives the walk, so the table's current order, filter and range decide what is
    // written.
    Table->First();
    std::vector<char> Buffer;
    while (!Table->Eof()) {
        WriteByte(FWorkStream, 1);
        for (TField* F : Fields) {
            if (F->IsNull()) {
                WriteByte(FWorkStream, 0);
                continue;
            }
            WriteByte(FWorkStream, 1);
            if (F->IsBlob()) {
                const AnsiString S = F->GetAsString();
                WriteU32(FWorkStream, static_cast<Cardinal>(S.size()));
                FWorkStream->WriteBuffer(S.data(), static_cast<LongInt>(S.size()));
            } else {
                // Zeroed for each value, so bytes that GetData leaves alone, such as those behind
                // a short text, do not carry over from the field before.
                Buffer.assign(static_cast<std::size_t>(std::max(F->GetDataSize(), 0)), '\0');
                F->GetData(Buffer.data(), true);
                WriteU32(FWorkStream, static_cast<Cardinal>(Buffer.size()));
                FWorkStream->WriteBuffer(Buffer.data(), static_cast<LongInt>(Buffer.size()));
            }
        }
        Table->Next();
    }
    // The end marker lets a reader tell a complete stream from one cut off between two records.
    WriteByte(FWorkStream, 0);
}

void TkbmBinaryStreamFormat::ReadDefinitions(TkbmCustomMemTable*) {
    // The list is a member and may still hold the columns of an earlier load.
    FStored.clear();
    char Signature[4];
    ReadExact(FWorkStream, Signature, 4);
    if (std::memcmp(Signature, "KMT1", 4) != 0) InvalidData();
    Word Count;
    ReadExact(FWorkStream, &Count, 2);
    // Checked before the loop, which sets aside an entry for each field the stream claims.
    if (Count > KBM_MAX_FIELDS) InvalidData();
    for (Word I = 0; I < Count; ++I) {
        TStoredField SF;
        const Byte Len = ReadByte(FWorkStream);
        SF.Name.resize(Len);
        ReadExact(FWorkStream, SF.Name.data(), Len);
        // Kept as the raw byte and compared with the field's type as a byte, so an unknown value
        // simply matches nothing.
        SF.DataType = ReadByte(FWorkStream);
        SF.Size = ReadU32(FWorkStream);
        FStored.push_back(SF);
    }
}

void TkbmBinaryStreamFormat::ListReadNames(TkbmCustomMemTable* Table, std::vector<AnsiString>& List,
                                           Integer Situation) {
    // Before the definitions are read FStored is empty or left from an earlier load, so the
    // table's own names stand in.
    if (Situation == 0) {
        TkbmCustomStreamFormat::ListReadNames(Table, List, Situation);
        return;
    }
    List.clear();
    for (const TStoredField& SF : FStored)
        List.push_back(SF.Name);
}

void TkbmBinaryStreamFormat::MatchReadName(TkbmCustomMemTable* Table, const AnsiString& Name,
                                           Integer Situation, Integer& FieldIndex, Integer Column, Integer) {
    if (Situation == 0) return;
    TField* F = Table->FindField(Name);
    if (!F || Column < 0 || static_cast<std::size_t>(Column) >= FStored.size()) return;
    const TStoredField& SF = FStored[static_cast<std::size_t>(Column)];
    // Values are native buffers and are never converted, so type and size must agree exactly. A
    // text column stored with a 21 byte buffer is skipped when the field's buffer now has 31.
    if (SF.DataType != static_cast<Byte>(F->GetDataType())) return;
    if (!F->IsBlob() && SF.Size != static_cast<Cardinal>(F->GetDataSize())) return;
    FieldIndex = F->GetIndex();
}

void TkbmBinaryStreamFormat::ReadRecords(TkbmCustomMemTable* Table) {
    std::vector<char> Buffer;
    const Int64 Total = FWorkStream->GetSize();
    for (;;) {
        const Byte Marker = ReadByte(FWorkStream);
        if (Marker == 0) break;
        if (Marker != 1) InvalidData();
        Table->Append();
        {
            // A half-read record goes; the error tells why.
            ScopeFailGuard Drop(Quietly([&] { Table->Cancel(); }));
            // Runs over the stored columns, including skipped ones, because their bytes have to be
            // consumed to reach the next value.
            for (std::size_t I = 0; I < FStored.size(); ++I) {
                const Byte Flag = ReadByte(FWorkStream);
                if (Flag > 1) InvalidData();
                if (Flag == 0) {
                    if (FReadIndexes[I] >= 0) Table->GetField(FReadIndexes[I])->Clear();
                    continue;
                }
                const Cardinal Len = ReadU32(FWorkStream);
                // Tested before the buffer is allocated: a length of 4000000000 with 100 bytes
                // left raises at once instead of claiming the memory.
                if (static_cast<Int64>(Len) > Total - FWorkStream->GetPosition()) InvalidData();
                Buffer.assign(Len, '\0');
                ReadExact(FWorkStream, Buffer.data(), static_cast<Int64>(Len));
                // Only after the read, which has moved the stream past the skipped value.
                if (FReadIndexes[I] < 0) continue;
                TField* F = Table->GetField(FReadIndexes[I]);
                if (F->IsBlob())
                    F->SetAsString(AnsiString(Buffer.data(), Buffer.size()));
                else {
                    // The size matched in MatchReadName came from the definitions, while this
                    // length comes with the value. SetData works on a whole field buffer, so the
                    // two must agree.
                    if (Len != static_cast<Cardinal>(F->GetDataSize())) InvalidData();
                    // Text fields get their terminator whatever the bytes say.
                    if ((F->GetDataType() == ftString || F->GetDataType() == ftFixedChar ||
                         F->GetDataType() == ftGuid) &&
                        !Buffer.empty())
                        Buffer.back() = '\0';
                    F->SetData(Buffer.data(), true);
                }
            }
            // Still under the guard, so a record refused on posting is cancelled as well.
            Table->Post();
        }
    }
}

// --- delta handler -----------------------------------------------------------------------------------

void TkbmCustomDeltaHandler::Published(TPublisher& P) {
    P.Prop("OnGetValue", &TkbmCustomDeltaHandler::OnGetValue, &TkbmCustomDeltaHandler::OnGetValue);
}

TkbmCustomDeltaHandler::~TkbmCustomDeltaHandler() {
    // Cleared only while the table still points here, since another handler may have taken over.
    if (FTable && FTable->GetDeltaHandler() == this) FTable->FDeltaHandler = nullptr;
}

void TkbmCustomDeltaHandler::Resolve() {
    if (!FTable) throw EMemTableError("Delta handler is not assigned to any memorytables.");
    // Automatic refreshing is held back while the handlers run; one refresh follows after the
    // unlock if it was on.
    const bool AutoRefresh = FTable->GetAttachedAutoRefresh();
    FTable->SetAttachedAutoRefresh(false);
    TkbmCommon* C = FTable->GetCommon();
    C->Lock();
    {
        ScopeGuard Unlock([&] {
            C->Unlock();
            FTable->SetAttachedAutoRefresh(AutoRefresh);
        });
        for (Integer I = 0; I < C->GetRecordCount(); ++I) {
            TkbmRecord* Rec = C->GetRecord(I);
            if (!Rec) continue;
            // Versions are chained from newest to oldest, and the oldest one tells whether the
            // record began as an insert.
            TkbmRecord* Oldest = Rec;
            while (Oldest->PrevRecordVersion)
                Oldest = Oldest->PrevRecordVersion;
            Integer State;
            // The net effect counts: inserted and then deleted is 0, nothing to do; inserted and
            // then edited is still an insert, 2; any other deletion is 3. Otherwise the newest
            // version's own status serves as the number.
            if (Rec->UpdateStatus == usDeleted && Oldest->UpdateStatus == usInserted)
                State = 0;
            else if (Rec->UpdateStatus == usDeleted)
                State = 3;
            else if (Oldest->UpdateStatus == usInserted)
                State = 2;
            else
                State = Rec->UpdateStatus;
            // Set before the dispatch, because the resolve methods reach both versions only
            // through GetRecord and GetOrigRecord.
            FRecord = Rec;
            FOrigRecord = Oldest;
            bool Retry;
            // State is passed by reference, so a method can set Retry together with another State.
            // An insert that turns out to exist can set 1 and is then sent to ResolveModify.
            do {
                Retry = false;
                switch (State) {
                case 0:
                    ResolveUnmodified(Retry, State);
                    break;
                case 1:
                    ResolveModify(Retry, State);
                    break;
                case 2:
                    ResolveInsert(Retry, State);
                    break;
                case 3:
                    ResolveDelete(Retry, State);
                    break;
                default:
                    break;
                }
            } while (Retry);
        }
    }
    if (AutoRefresh) C->RefreshTables(nullptr);
    FRecord = nullptr;
    FOrigRecord = nullptr;
}
