#include "core/TableRewrite.h"

#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/TableAsLoaded.h"
#include "platform/db/Field.h"
#include "platform/os/FileReplace.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfCommon.h"
#include "storage/memtable/MemTable.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

bool NoRoom(Integer Code) {
    return Code == ENOSPC || Code == EDQUOT || Code == EFBIG;
}

bool NoRoomFor(const Exception& E) {
    if (const auto* Io = dynamic_cast<const EInOutError*>(&E)) return NoRoom(Io->ErrorCode);
    if (const auto* Stream = dynamic_cast<const EStreamError*>(&E)) return NoRoom(Stream->ErrorCode);
    if (const auto* Ini = dynamic_cast<const EIniFileException*>(&E)) return NoRoom(Ini->ErrorCode);
    return false;
}

namespace {

[[noreturn]] void RaiseNoRoom(Integer Code) {
    throw EInOutError("the disk is full", Code);
}

[[noreturn]] void Fail(const AnsiString& What, const AnsiString& FileName) {
    const Integer Code = errno;
    if (NoRoom(Code)) RaiseNoRoom(Code);
    throw EInOutError(
        "Cannot " + What + " \"" + ShownPath(FileName) + "\": " + AnsiString(std::strerror(Code)), Code);
}

void SyncFile(const AnsiString& FileName) {
    const Integer Fd = FileOpen(FileName, fmOpenRead | fmShareDenyNone);
    if (Fd < 0) Fail("open", FileName);
    const bool Synced = SyncFileData(Fd);
    FileClose(Fd);
    if (!Synced) Fail("write", FileName);
}

void Replace(const AnsiString& Source, const AnsiString& Target) {
    if (!RenameFileReplacing(Source, Target)) Fail("replace", Target);
}

} // namespace

TTableRewrite::TTableRewrite(const AnsiString& Directory, const AnsiString& TableFileName)
    : FDirectory(ExcludeTrailingPathDelimiter(Directory)), FBase(ChangeFileExt(TableFileName, "")) {}

AnsiString TTableRewrite::TablePath() const {
    return FDirectory + "\\" + FBase + ".dbf";
}
AnsiString TTableRewrite::MemoPath() const {
    return FDirectory + "\\" + FBase + ".dbt";
}
AnsiString TTableRewrite::NewTablePath() const {
    return FDirectory + "\\" + FBase + ".new.dbf";
}
AnsiString TTableRewrite::NewMemoPath() const {
    return FDirectory + "\\" + FBase + ".new.dbt";
}
AnsiString TTableRewrite::MarkerPath() const {
    return FDirectory + "\\" + FBase + ".commit";
}

void TTableRewrite::Recover() const {
    if (FileExists(MarkerPath())) {
        Commit();
        return;
    }
    // Never committed: the new pair may be half-written.
    for (const AnsiString& F : {NewTablePath(), NewMemoPath()})
        if (FileExists(F) && !DeleteFile(F)) Fail("delete", F);
}

void TTableRewrite::Commit() const {
    // The memo first: until the table itself is replaced, the marker says
    // the rest is still to do.
    if (FileExists(NewMemoPath())) Replace(NewMemoPath(), MemoPath());
    if (FileExists(NewTablePath())) Replace(NewTablePath(), TablePath());
    if (!DeleteFile(MarkerPath())) Fail("delete", MarkerPath());
}

namespace {

// While Fresh takes Source's records: a text value that still reads as it
// was loaded goes in as the bytes the file held, past the code page.
void KeepStoredBytes(TDbf* Fresh, TkbmCustomMemTable* Source, const TTableAsLoaded& Loaded) {
    auto Passed = std::make_shared<std::vector<TField*>>();
    Fresh->BeforePost = TDataSetNotifyEvent([Source, &Loaded, Passed](TDataSet* D) {
        for (Integer I = 0; I < D->GetFieldCount(); ++I) {
            TField* F = D->GetField(I);
            if (!IsConvertedText(F)) continue;
            if (const AnsiString* Bytes = Loaded.StoredBytes(Source, F)) {
                F->SetTransliterate(false);
                Passed->push_back(F);
                F->SetAsString(*Bytes);
            }
        }
    });
    // A memo converts when the record is written: its field passes the
    // bytes unconverted until then, and converts again for the next record.
    Fresh->AfterPost = TDataSetNotifyEvent([Passed](TDataSet*) {
        for (TField* F : *Passed)
            F->SetTransliterate(true);
        Passed->clear();
    });
}

} // namespace

void TTableRewrite::Rewrite(TkbmCustomMemTable* Source, const std::vector<TTableColumn>& Layout, TDbf* Table,
                            const TTableAsLoaded* Loaded) const {
    Recover();
    {
        // The new table is ours alone while it is written.
        auto Fresh = std::unique_ptr<TDbf, void (*)(TDbf*)>(new TDbf(nullptr), [](TDbf* D) { D->Free(); });
        Fresh->SetTableLevel(4);
        Fresh->SetFilePath(FDirectory + "\\");
        Fresh->SetTableName(FBase + ".new.dbf");
        Fresh->SetOpenMode(omAutoCreate);
        Fresh->SetExclusive(true);
        // The table keeps its language driver whatever the user's locale
        // now picks for new tables: its text stays in its own code page.
        if (Table != nullptr) Fresh->SetLanguageId(Table->GetLanguageId());
        DefineFields(Fresh.get(), Layout);
        try {
            Fresh->Open();
            // The bytes are those of Table's code page, which the new table has.
            if (Loaded != nullptr && Table != nullptr) KeepStoredBytes(Fresh.get(), Source, *Loaded);
            Source->SaveToDataSet(Fresh.get(), 0);
            Fresh->Close();
        } catch (...) {
            Fresh->Close();
            DeleteFile(NewTablePath());
            DeleteFile(NewMemoPath());
            try {
                throw;
            } catch (const EDbfWriteError& E) {
                // Said as the user can act on it, not as the engine's guess.
                if (NoRoom(E.ErrorCode)) RaiseNoRoom(E.ErrorCode);
                throw;
            }
        }
    }
    SyncFile(NewTablePath());
    if (FileExists(NewMemoPath())) SyncFile(NewMemoPath());

    const AnsiString MarkerTemp = MarkerPath() + ".tmp";
    const Integer Fd = FileCreate(MarkerTemp);
    if (Fd < 0) Fail("create", MarkerTemp);
    FileClose(Fd);
    Replace(MarkerTemp, MarkerPath());

    if (Table != nullptr) Table->Close();
    Commit();
}
