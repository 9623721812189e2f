#include "core/TableRewrite.h"

#include "core/DamagedTables.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/TableAsLoaded.h"
#include "platform/db/Field.h"
#include "platform/os/FileReplace.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfCommon.h"
#include "storage/dbf/DbfFieldDef.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/DbfMemo.h"
#include "storage/memtable/MemTable.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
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

namespace {

// What the marker says of one new file: its size and a hash of its bytes.
struct TMarkedFile {
    bool Named = false;
    std::uintmax_t Size = 0;
    std::uint64_t Hash = 0;
};

bool IsPlainFile(const AnsiString& Path) {
    struct stat St {};
    return ::stat(PathToOS(Path).c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

// The size and FNV-1a hash of a plain file's bytes; false when it cannot be
// read (or is no plain file: a FIFO would wait for a writer).
bool HashFile(const AnsiString& FileName, std::uintmax_t& Size, std::uint64_t& Hash) {
    const int Fd = ::open(PathToOS(FileName).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) return false;
    struct stat St {};
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
        ::close(Fd);
        return false;
    }
    Size = 0;
    Hash = 14695981039346656037ULL;
    std::vector<unsigned char> Buffer(1 << 16);
    for (;;) {
        const ssize_t N = ::read(Fd, Buffer.data(), Buffer.size());
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) {
            ::close(Fd);
            return false;
        }
        if (N == 0) break;
        for (ssize_t K = 0; K < N; ++K)
            Hash = (Hash ^ Buffer[static_cast<std::size_t>(K)]) * 1099511628211ULL;
        Size += static_cast<std::uintmax_t>(N);
    }
    ::close(Fd);
    return true;
}

// Whether FileName holds the bytes the marker names.
bool AsMarked(const AnsiString& FileName, const TMarkedFile& Marked) {
    std::uintmax_t Size = 0;
    std::uint64_t Hash = 0;
    return HashFile(FileName, Size, Hash) && Size == Marked.Size && Hash == Marked.Hash;
}

// The marker's lines "<file name> <size> <hash>" for the new table (Table)
// and its memo file (Memo). A marker left by an earlier version is empty; a
// line that does not read so names nothing.
void ReadMarker(const AnsiString& FileName, const AnsiString& TableName, const AnsiString& MemoName,
                TMarkedFile& Table, TMarkedFile& Memo) {
    const int Fd =
        ::open(PathToOS(FileName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) return;
    std::string Text;
    struct stat St {};
    if (::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && St.st_size <= 4096) {
        Text.resize(static_cast<std::size_t>(St.st_size));
        const ssize_t N = ::pread(Fd, Text.data(), Text.size(), 0);
        Text.resize(N > 0 ? static_cast<std::size_t>(N) : 0);
    }
    ::close(Fd);
    for (std::size_t At = 0; At < Text.size();) {
        std::size_t End = Text.find('\n', At);
        if (End == std::string::npos) break; // cut short: not the program's
        const std::string Line = Text.substr(At, End - At);
        At = End + 1;
        const std::size_t Space = Line.find(' ');
        if (Space == std::string::npos) continue;
        const std::string Name = Line.substr(0, Space);
        TMarkedFile Read;
        char Rest = 0;
        if (std::sscanf(Line.c_str() + Space + 1, "%ju %" SCNx64 "%c", &Read.Size, &Read.Hash, &Rest) != 2)
            continue;
        Read.Named = true;
        if (Name == PathToOS(ExtractFileName(TableName))) Table = Read;
        if (Name == PathToOS(ExtractFileName(MemoName))) Memo = Read;
    }
}

AnsiString Quoted(const AnsiString& Path) {
    return "\"" + ExtractFileName(Path) + "\"";
}

// Why the new table NewTable (read with its memo file NewMemo when that is
// there) is not whole; empty when it is. MemoVouched: its memo file has
// already replaced the table's, as the marker names it.
AnsiString NewTableFault(const AnsiString& NewTable, const AnsiString& NewMemo, bool MemoVouched,
                         const std::vector<TTableColumn>* Layout) {
    auto D = std::unique_ptr<TDbf, void (*)(TDbf*)>(new TDbf(nullptr), [](TDbf* T) { T->Free(); });
    D->SetTableLevel(4);
    D->SetFilePath(ExtractFilePath(NewTable));
    D->SetTableName(ExtractFileName(NewTable));
    // Read only: an open for writing would mend a header's record count.
    D->SetReadOnly(true);
    try {
        D->Open();
    } catch (const Exception& E) {
        return "it does not open: " + E.GetMessage();
    }
    if (!TableHeaderAgreesWithFields(D.get())) return "its header does not match its fields";
    if (Layout != nullptr)
        for (const TTableColumn& C : *Layout)
            if (D->FindField(C.Name) == nullptr) return "the field \"" + C.Name + "\" is missing";
    TDbfFile* File = D->GetDbfFile();
    if (const Integer Cut = RecordsCutShort(D.get()); Cut > 0) {
        const Integer Held = File->GetRecordCount();
        return "its file holds " + IntToStr(Held) + " of the " + IntToStr(Held + Cut) +
               " records its header counts";
    }
    bool HasMemoFields = false;
    for (Integer I = 0; I < File->GetFieldDefs()->GetCount(); ++I)
        HasMemoFields = HasMemoFields || File->GetFieldDefs()->GetItem(I)->IsBlob();
    const bool MemoHere = IsPlainFile(NewMemo);
    if (HasMemoFields && !MemoHere && !MemoVouched) return "its memo file " + Quoted(NewMemo) + " is missing";
    Integer Record = 0;
    for (D->First(); !D->Eof(); D->Next()) {
        ++Record;
        for (Integer I = 0; I < D->GetFieldCount(); ++I) {
            TField* F = D->GetField(I);
            try {
                if (F->IsBlob()) {
                    // Read from the memo file the table now has.
                    if (!MemoVouched) (void)F->GetAsString();
                } else {
                    (void)F->GetAsVariant();
                }
            } catch (const Exception& E) {
                return "record " + IntToStr(Record) + " cannot be read: " + E.GetMessage();
            }
        }
    }
    if (HasMemoFields && !MemoVouched) {
        if (MemoFileCutShort(D.get())) return "its memo file " + Quoted(NewMemo) + " is cut short";
        if (TMemoFile* Memo = File->GetMemoFile(); Memo != nullptr && Memo->GetShortReads() > 0)
            return "its memo file " + Quoted(NewMemo) + " does not hold " + IntToStr(Memo->GetShortReads()) +
                   (Memo->GetShortReads() == 1 ? " memo" : " memos") + " whole";
    }
    return AnsiString();
}

} // namespace

TRefusedCommit TTableRewrite::Recover(const std::vector<TTableColumn>* Layout) const {
    TRefusedCommit Refused;
    if (FileExists(MarkerPath())) {
        TMarkedFile Table, Memo;
        ReadMarker(MarkerPath(), NewTablePath(), NewMemoPath(), Table, Memo);
        const bool TableHere = FileExists(NewTablePath()), MemoHere = FileExists(NewMemoPath());
        if (TableHere) {
            // A memo file moved into place already is the new one only when
            // it holds the bytes the marker names.
            const bool MemoVouched = !MemoHere && Memo.Named && AsMarked(MemoPath(), Memo);
            if (!IsPlainFile(NewTablePath()))
                Refused.Reason = "it is not a file";
            else if (MemoHere && !IsPlainFile(NewMemoPath()))
                // Opening a FIFO would wait for a writer.
                Refused.Reason = "its memo file " + Quoted(NewMemoPath()) + " is not a file";
            else if (Table.Named && !AsMarked(NewTablePath(), Table))
                Refused.Reason = "it does not hold what was written";
            else if (MemoHere && Memo.Named && !AsMarked(NewMemoPath(), Memo))
                Refused.Reason = "its memo file " + Quoted(NewMemoPath()) + " does not hold what was written";
            else
                Refused.Reason = NewTableFault(NewTablePath(), NewMemoPath(), MemoVouched, Layout);
        } else if (MemoHere) {
            // The memo file is replaced first: its table cannot have gone before it.
            Refused.Reason = "its table file " + Quoted(NewTablePath()) + " is missing";
            Refused.TableMissing = true;
        }
        if (Refused.Reason.empty()) {
            // A marker that names nothing (an earlier version's) is written
            // anew first: should the commit stop after the memo file, the
            // next start can still tell that memo file for the new one.
            if (TableHere && (!Table.Named || (MemoHere && !Memo.Named))) MarkComplete();
            Commit();
            return Refused;
        }
        // Renamed, not deleted: what it holds may be all there is of a save.
        const AnsiString Aside = FreeDamagedBase(FDirectory, FBase, "unsaved");
        const AnsiString AsideTable = FDirectory + "\\" + Aside + ".dbf";
        const AnsiString AsideMemo = FDirectory + "\\" + Aside + ".dbt";
        if (MemoHere) {
            if (!RenameFile(NewMemoPath(), AsideMemo)) Fail("set aside", NewMemoPath());
            Refused.HasMemo = true;
        }
        if (TableHere && !RenameFile(NewTablePath(), AsideTable)) Fail("set aside", NewTablePath());
        Refused.KeptAs = Aside + (TableHere ? ".dbf" : ".dbt");
        if (!DeleteFile(MarkerPath())) Fail("delete", MarkerPath());
        return Refused;
    }
    // Never committed: the new pair may be half-written.
    for (const AnsiString& F : {NewTablePath(), NewMemoPath()})
        if (FileExists(F) && !DeleteFile(F)) Fail("delete", F);
    return Refused;
}

void TTableRewrite::Commit() const {
    // The memo first: until the table itself is replaced, the marker says
    // the rest is still to do.
    if (FileExists(NewMemoPath())) Replace(NewMemoPath(), MemoPath());
    if (FileExists(NewTablePath())) Replace(NewTablePath(), TablePath());
    if (!DeleteFile(MarkerPath())) Fail("delete", MarkerPath());
}

void TTableRewrite::MarkComplete() const {
    std::string Text;
    for (const AnsiString& F : {NewTablePath(), NewMemoPath()}) {
        if (!FileExists(F)) continue;
        std::uintmax_t Size = 0;
        std::uint64_t Hash = 0;
        if (!HashFile(F, Size, Hash)) Fail("read", F);
        char Line[64];
        std::snprintf(Line, sizeof Line, " %ju %016" PRIx64 "\n", Size, Hash);
        Text += PathToOS(ExtractFileName(F)) + Line;
    }
    const AnsiString MarkerTemp = MarkerPath() + ".tmp";
    const Integer Fd = FileCreate(MarkerTemp);
    if (Fd < 0) Fail("create", MarkerTemp);
    const bool Written =
        FileWrite(Fd, Text.data(), static_cast<LongWord>(Text.size())) == static_cast<Integer>(Text.size()) &&
        SyncFileData(Fd);
    FileClose(Fd);
    if (!Written) {
        const Integer Code = errno;
        DeleteFile(MarkerTemp);
        errno = Code;
        Fail("write", MarkerTemp);
    }
    Replace(MarkerTemp, MarkerPath());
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
    // What a start could not finish is left alone there (the table is not
    // written); anything else pending was finished or set aside at the start.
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

    MarkComplete();

    if (Table != nullptr) Table->Close();
    Commit();
}
