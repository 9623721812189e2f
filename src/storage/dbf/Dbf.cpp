/*
 * Makes a DBF table, with its memo file and indexes, usable as a data set. Opening creates
 * FDbfFile first and then what rests on it: fields, search buffer, cursor and filter. FCursor
 * walks the table in physical or index order and is replaced whenever the order changes; GetRecord
 * fills buffers from it, passing over deleted and filtered rows. Edits stay in the active buffer,
 * and blobs in FPendingBlobs, until a post writes the memos and then the record. Filters and
 * searches point FFilterBuffer at a candidate row and switch to dsFilter, so that ordinary field
 * reads see that row.
 */
#include "storage/dbf/Dbf.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/os/CodePage.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/DbfIdxFile.h"
#include "storage/dbf/DbfLang.h"
#include "storage/dbf/DbfMemo.h"
#include "storage/dbf/DbfParser.h"
#include "storage/dbf/DbfSearch.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A record buffer is a 12-byte header, the raw record and then the calculated fields. With a
// record size of 50 the record starts at 12 and the calculated fields at 62. The bookmark is the
// physical record number, the sequence its place in the current order.
constexpr Integer BufBookmark = 0;
constexpr Integer BufFlag = 4;
constexpr Integer BufSequence = 8;
constexpr Integer BufRecord = 12;

Integer& BookmarkOf(TRecordBuffer Buffer) {
    return *reinterpret_cast<Integer*>(Buffer + BufBookmark);
}
Integer& SequenceOf(TRecordBuffer Buffer) {
    return *reinterpret_cast<Integer*>(Buffer + BufSequence);
}

} // namespace

// A blob of the active record as a stream; what is written to it goes back
// to the data set when the stream is freed, and to the memo file at post.
class TDbfBlobStream : public TMemoryStream {
    K_CLASS(TDbfBlobStream, TMemoryStream)
public:
    TDbfBlobStream(TDbf* ADbf, TField* AField, TBlobStreamMode AMode)
        : FDbf(ADbf), FField(AField), FMode(AMode) {}
    ~TDbfBlobStream() override {
        // The content is handed back when the stream is freed, so a writer must free it before
        // posting. A read stream hands nothing back; a read-write one does so even if nothing was
        // changed.
        if (FMode == bmRead) return;
        AnsiString Content(static_cast<std::size_t>(GetSize()), '\0');
        // Empty content skips the copy but is still handed over, which is how a blob gets emptied.
        if (!Content.empty()) std::memcpy(Content.data(), GetMemory(), Content.size());
        try {
            FDbf->BlobReleased(FField, Content);
        } catch (...) {
            // A destructor must not throw; the field keeps its previous value.
        }
    }

private:
    // Both pointers are borrowed: the data set and the field must outlive the stream.
    TDbf* FDbf;
    TField* FField;
    TBlobStreamMode FMode;
};

TDbf::TDbf(TComponent* AOwner) : TDataSet(AOwner) {
    DbfGlobals();
    // Four bytes hold one record number, the size that the bookmark methods below copy and check
    // for.
    SetBookmarkSize(4);
    FIndexDefs = new TDbfIndexDefs(this);
    FMasterLink = new TDbfMasterLink(this);
    FMasterLink->OnMasterChange = [this] { MasterChanged(); };
    FMasterLink->OnMasterDisable = [this] { MasterDisabled(); };
    // A master of another class has no table file, and the link is then given null.
    FMasterLink->OnGetMasterFile = [](TDataSet* Master) -> TDbfFile* {
        auto* Dbf = dynamic_cast<TDbf*>(Master);
        return Dbf ? Dbf->GetDbfFile() : nullptr;
    };
    // An empty path still works out FFilePathFull, which becomes the program's own directory.
    SetFilePath("");
}

TDbf::~TDbf() {
    // Closing comes first because InternalClose still uses the index definitions. The memory
    // streams go last, after the file object that worked on them.
    if (GetActive()) Close();
    // The link leaves its source before the data set goes.
    FMasterLink->SetDataSource(nullptr);
    delete FIndexDefs;
    delete FMasterLink;
    delete FMemoryStream;
    delete FMemoStream;
}

// The run-time layer pads "%02d" with blanks; a precision gives the zeros.
AnsiString TDbf::GetVersion() const {
    return Format("%d.%.2d", {6, 9});
}

void TDbf::SetFilePath(const AnsiString& Value) {
    CheckInactive();
    // An empty path is kept empty and gets no delimiter, so the property still reads as not set.
    FFilePath = Value.empty() ? Value : IncludeTrailingPathDelimiter(Value);
    if (IsFullFilePath(FFilePath))
        FFilePathFull = FFilePath;
    else
        // Relative paths are the program's own directory, not the current one.
        FFilePathFull =
            GetCompletePath(ExtractFilePath(ParamStr(0)), FFilePath.empty() ? AnsiString(".") : FFilePath);
    FFilePathFull = IncludeTrailingPathDelimiter(FFilePathFull);
}

void TDbf::SetTableName(const AnsiString& Value) {
    CheckInactive();
    // A name with a directory sets the path as well: data\a.dbf gives the table name a.dbf and the
    // path data\. A bare name leaves the path alone.
    const AnsiString Dir = ExtractFilePath(Value);
    FTableName = ExtractFileName(Value);
    if (!Dir.empty()) SetFilePath(Dir);
    // Definitions read from the previous table no longer hold, so they are marked for reading
    // again.
    GetFieldDefs()->SetUpdated(false);
}

void TDbf::SetTableLevel(Integer Value) {
    // An unknown level is ignored without an error. Setting the level an open table already has is
    // allowed, and only a real change needs the table closed.
    if (Value != 3 && Value != 4 && Value != 7 && Value != 25) return;
    if (Value != FTableLevel) CheckInactive();
    FTableLevel = Value;
}

void TDbf::SetShowDeleted(bool Value) {
    if (FShowDeleted == Value) return;
    FShowDeleted = Value;
    // The buffered rows were chosen under the old rule, so they are fetched again.
    if (GetActive()) Refresh();
}

TXBaseVersion TDbf::LevelVersion() const {
    // The level chooses the format of a table being created. For an opened table InternalOpen does
    // the reverse and sets the level from the file.
    switch (FTableLevel) {
    case 3:
        return xBaseIII;
    case 7:
        return xBaseVII;
    case 25:
        return xFoxPro;
    default:
        return xBaseIV;
    }
}

// --- creating ---

void TDbf::CreateTable() {
    CheckInactive();
    TFieldDefs* Defs = GetFieldDefs();
    // When no definitions were given, the data set's fields supply them. Calculated and lookup
    // fields are passed over, as they have no column in the file.
    if (Defs->GetCount() == 0) {
        for (Integer I = 0; I < GetFieldCount(); ++I) {
            TField* F = GetField(I);
            if (F->GetFieldKind() != fkData) continue;
            Defs->Add(F->GetFieldName(), F->GetDataType(), F->GetSize(), F->GetRequired());
        }
    }
    TDbfFieldDefs List;
    List.SetDbfVersion(LevelVersion());
    for (Integer I = 0; I < Defs->GetCount(); ++I) {
        TFieldDef* D = Defs->GetFieldDef(I);
        TDbfFieldDef* Item = List.AddFieldDef();
        Item->SetFieldName(D->GetName());
        Item->SetFieldType(D->GetDataType());
        // A size of zero means none was given, and then the size and precision that go with the
        // type are left alone.
        if (D->GetSize() > 0) {
            Item->SetSize(D->GetSize());
            Item->SetPrecision(D->GetPrecision());
        }
        Item->SetRequired(D->GetRequired());
    }
    CreateTableWithDefs(&List);
}

void TDbf::CreateTableWithDefs(TDbfFieldDefs* AFieldDefs) {
    CheckInactive();
    auto File = std::make_unique<TDbfFile>();
    // If creating fails, the half-made file is removed. The file object goes first, since Windows
    // does not delete a file that is still held open.
    ScopeFailGuard Remove(Quietly([&] {
        File.reset();
        if (FStorage == stoFile) DeleteFile(GetFullFileName());
    }));
    {
        File->SetFileName(GetFullFileName());
        if (FStorage == stoMemory) {
            // The streams belong to the data set and not to File, so a table in memory is still
            // there when InternalOpen looks for it.
            if (!FMemoryStream) FMemoryStream = new TMemoryStream();
            FMemoryStream->SetSize(0);
            // The new table's memo file starts afresh too.
            if (!FMemoStream) FMemoStream = new TMemoryStream();
            FMemoStream->SetSize(0);
            File->SetStream(FMemoryStream);
            File->SetMemoStream(FMemoStream);
            File->SetMode(pfMemoryCreate);
        } else
            File->SetMode(pfExclusiveCreate);
        File->SetDbfVersion(LevelVersion());
        File->SetFileLangId(FLanguageId);
        File->Open();
        File->CreateTable(AFieldDefs, 512);
        // The indexes are built while the new table is still open, because they are attached
        // through it.
        AttachIndexDefs(File.get(), true);
        File->Close();
    }
}

void TDbf::EmptyTable() {
    CheckActive();
    FDbfFile->DeleteAllRecords();
    FCursor->First();
}

// --- opening and closing ---

void TDbf::InternalOpen() {
    const AnsiString FileName = GetFullFileName();
    // A table is created only when there is nothing to open: the file is missing, or no memory
    // stream exists yet.
    if ((FOpenMode == omAutoCreate || FOpenMode == omTemporary) &&
        ((FStorage == stoFile && !FileExists(FileName)) || (FStorage == stoMemory && !FMemoryStream))) {
        bool DoCreate = true;
        if (BeforeAutoCreate) BeforeAutoCreate(this, DoCreate);
        // A handler that refuses ends the opening here, with FDbfFile and FCursor still null;
        // GetRecord, GetRecordSize and GetRecordCount allow for that.
        if (!DoCreate) return;
        CreateTable();
    }
    FDbfFile = new TDbfFile();
    // An error further down undoes the opening in reverse: the cursor, parser and search buffer go
    // before the file they were made from. The pointers are cleared so that nothing frees them
    // twice.
    ScopeFailGuard Undo(Quietly([&] {
        delete FCursor;
        FCursor = nullptr;
        FIndexFile = nullptr;
        FParser.reset();
        if (FSearchBuffer) FreeRecordBuffer(FSearchBuffer);
        FIndexDefs->RemoveTemporary();
        delete FDbfFile;
        FDbfFile = nullptr;
    }));
    {
        FDbfFile->SetFileName(FileName);
        // ReadOnly wins over Exclusive, and a table in memory replaces either mode below.
        TPagedFileMode Mode = FReadOnly ? pfReadOnly : (FExclusive ? pfExclusiveOpen : pfReadWriteOpen);
        if (FStorage == stoMemory) {
            if (!FMemoStream) FMemoStream = new TMemoryStream();
            FDbfFile->SetStream(FMemoryStream);
            FDbfFile->SetMemoStream(FMemoStream);
            Mode = pfMemoryOpen;
        }
        FDbfFile->SetMode(Mode);
        FDbfFile->SetDateTimeHandling(FDateTimeHandling);
        // The handlers are installed before Open so that whatever Open reports can reach them.
        HandEventsTo(FDbfFile);
        FDbfFile->Open();
        // Abort raises the silent exception, so the opening is undone without a message.
        if (FDbfFile->GetHeaderUnusable()) Abort();
        switch (FDbfFile->GetDbfVersion()) {
        case xBaseIII:
            FTableLevel = 3;
            break;
        case xFoxPro:
            FTableLevel = 25;
            break;
        case xBaseVII:
            FTableLevel = 7;
            break;
        default:
            FTableLevel = 4;
            break;
        }
        FLanguageId = FDbfFile->GetFileLangId();
        // The definitions are marked stale, read from the file and then marked current.
        // CreateFields depends on them, so it has to follow.
        GetFieldDefs()->SetUpdated(false);
        InternalInitFieldDefs();
        GetFieldDefs()->SetUpdated(true);
        if (GetDefaultFields()) CreateFields();
        BindFields(true);
        ClassifyCodePage();
        // The buffer's size includes the calculated fields, so it can be allocated only once the
        // fields exist and are bound.
        FSearchBuffer = AllocRecordBuffer();
        AttachIndexDefs(FDbfFile, false);
        FCursor = new TDbfCursor(FDbfFile);
        // A filter that does not compile at open is dropped.
        try {
            CompileFilter(GetFilter());
        } catch (EDbfError&) {
            // The base's setter is called directly because the override would compare, compile and
            // refresh in the middle of the opening.
            TDataSet::SetFilterText("");
        } catch (EParserException&) {
            TDataSet::SetFilterText("");
        }
        // SelectIndex replaces the plain cursor made above if an index is named. An unknown name
        // throws, and the opening is undone.
        SelectIndex(FIndexName);
        if (FMasterLink->GetActive() && FIndexFile) ApplyMasterRange();
        FCursor->First();
    }
}

void TDbf::HandEventsTo(TDbfFile* File) {
    if (OnIndexMissing) {
        // The handler is copied into the file's callback, so assigning another one to the property
        // takes effect at the next opening.
        TDbfIndexMissingMethod Handler = OnIndexMissing;
        File->SetOnIndexMissing([Handler](bool& DeleteLink) { Handler(DeleteLink); });
    }
    if (OnLocaleError) {
        TDbfLocaleErrorMethod Handler = OnLocaleError;
        File->SetOnLocaleError(
            [Handler](TLocaleError Error, TLocaleSolution& Solution) { Handler(Error, Solution); });
    }
}

AnsiString TDbf::ResolveIndexName(const AnsiString& Name) const {
    // A name with an extension is a file of its own beside the table; a tag
    // name stays as it is.
    if (ExtractFileExt(Name).empty()) return Name;
    // So NAME.NDX becomes a full path in the table's directory, while the bare tag CUSTNAME is
    // returned unchanged.
    return GetCompleteFileName(FFilePathFull, Name);
}

void TDbf::AttachIndexDefs(TDbfFile* File, bool Create) {
    for (Integer I = 0; I < FIndexDefs->GetCount(); ++I) {
        TDbfIndexDef* Def = FIndexDefs->GetItem(I);
        // A definition without an index name gives nothing to attach. Create decides whether the
        // index is built, as for a new table, or expected to exist.
        if (Def->GetIndexFile().empty()) continue;
        File->AttachIndex(ResolveIndexName(Def->GetIndexFile()), Def->GetSortField(), Def->GetOptions(),
                          Create);
    }
}

void TDbf::ClassifyCodePage() {
    // FCodePageKind is 1 for the system's ANSI page, 2 for its OEM page, 3 for another installed
    // page and 0 for one that cannot be used. ANSI is tested first, so where both system pages are
    // the same the kind is 1 and text is not converted.
    const Integer CP = FDbfFile->GetUseCodePage();
    if (CP == static_cast<Integer>(GetACP()))
        FCodePageKind = 1;
    else if (CP == static_cast<Integer>(GetOEMCP()))
        FCodePageKind = 2;
    else if (DbfGlobals()->CodePageInstalled(CP))
        FCodePageKind = 3;
    else
        FCodePageKind = 0;
    if (FCodePageKind != 0) return;
    // Without a handler the action stays laReadOnly: the kind remains 0 and GetCanModify refuses
    // changes.
    TDbfLanguageAction Action = laReadOnly;
    if (OnLanguageWarning) OnLanguageWarning(this, Action);
    switch (Action) {
    case laForceOEM:
        FDbfFile->SetUseCodePage(static_cast<Integer>(GetOEMCP()));
        FCodePageKind = 2;
        break;
    case laForceANSI:
        FDbfFile->SetUseCodePage(static_cast<Integer>(GetACP()));
        FCodePageKind = 1;
        break;
    case laDefault:
        FDbfFile->SetUseCodePage(DbfGlobals()->GetDefaultOpenCodePage());
        // The default page is classified like the table's own, so the handler is asked again if
        // that one is not installed either.
        ClassifyCodePage();
        break;
    default:
        break;
    }
}

void TDbf::InternalClose() {
    // Temporary definitions came from the table's own index file and are collected anew at the
    // next opening.
    FIndexDefs->RemoveTemporary();
    FPendingBlobs.clear();
    if (FSearchBuffer) FreeRecordBuffer(FSearchBuffer);
    // After a successful search this may still point to the search buffer just freed.
    FFilterBuffer = nullptr;
    BindFields(false);
    if (GetDefaultFields()) DestroyFields();
    // The parser and the cursor were made from FDbfFile and go before it. FIndexFile is a pointer
    // borrowed from that file, so it is cleared and not deleted.
    FParser.reset();
    delete FCursor;
    FCursor = nullptr;
    FIndexFile = nullptr;
    delete FDbfFile;
    FDbfFile = nullptr;
    FEditingRecNo = -1;
    FLocatedRecNo = -1;
    FMasterEmpty = false;
}

void TDbf::InternalInitFieldDefs() {
    TDbfFile* File = FDbfFile;
    std::unique_ptr<TDbfFile> Temp;
    // Definitions can be read while the table is closed; a temporary file object then opens it for
    // reading and is freed on return.
    if (!File) {
        Temp = std::make_unique<TDbfFile>();
        Temp->SetFileName(GetFullFileName());
        if (FStorage == stoMemory) {
            Temp->SetStream(FMemoryStream);
            Temp->SetMode(pfMemoryOpen);
        } else
            Temp->SetMode(pfReadOnly);
        Temp->Open();
        File = Temp.get();
    }
    TFieldDefs* Defs = GetFieldDefs();
    // While the flag is up, DefChanged does not take these additions for the user's own. The
    // earlier value is put back even after an exception, which also keeps nested calls right.
    const bool WasReading = FReadingDefs;
    FReadingDefs = true;
    struct TRestore {
        bool& Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } Restore{FReadingDefs, WasReading};
    Defs->Clear();
    TDbfFieldDefs* Src = File->GetFieldDefs();
    for (Integer I = 0; I < Src->GetCount(); ++I) {
        TDbfFieldDef* D = Src->GetItem(I);
        AnsiString Name = D->GetFieldName();
        // Duplicate names become NAME2, NAME3, ...
        if (Defs->IndexOf(Name) >= 0) {
            Integer N = 2;
            while (Defs->IndexOf(Name + IntToStr(N)) >= 0)
                ++N;
            Name += IntToStr(N);
            // The table's own definition gets the new name too, so both lists agree.
            D->SetFieldName(Name);
        }
        TFieldDef* Def = Defs->AddFieldDef();
        Def->SetName(Name);
        Def->SetDataType(D->GetFieldType());
        const TFieldType T = D->GetFieldType();
        // Size is passed on just for the types listed here, and precision just for floats.
        if (T == ftString || T == ftBCD || T == ftBytes) Def->SetSize(D->GetSize());
        if (T == ftFloat) Def->SetPrecision(D->GetPrecision());
        if (T == ftAutoInc) {
            TFieldAttributes A = Def->GetAttributes();
            A.Include(faReadonly);
            Def->SetAttributes(A);
        }
        if (D->GetRequired()) Def->SetRequired(true);
    }
    // The tags of the production index file that no definition names yet.
    if (TStringList* Names = File->GetIndexNames()) {
        for (Integer I = 0; I < Names->GetCount(); ++I) {
            auto* Index = dynamic_cast<TIndexFile*>(Names->GetObject(I));
            const AnsiString Name = Names->Get(I);
            // Other index files are passed over, and so are tags that already have a definition,
            // so reading twice adds nothing.
            if (!Index || Index != File->GetMdxFile() || FIndexDefs->GetIndexByName(Name)) continue;
            TDbfIndexDef* Def = FIndexDefs->AddIndexDef();
            Index->FillIndexDef(Name, Def);
            // Marked temporary, the definition goes away when the table closes.
            Def->SetTemporary(true);
        }
    }
}

void TDbf::DefChanged(TObject* Sender) {
    (void)Sender;
    // A change made outside InternalInitFieldDefs is the user's own, and from then on the
    // definitions are stored with the component.
    if (!FReadingDefs) FStoreDefs = true;
}

void TDbf::UpdateIndexDefs() {
    // The index definitions are filled as a by-product of InternalInitFieldDefs, so updating the
    // field definitions updates them as well.
    GetFieldDefs()->Update();
}

bool TDbf::IsFieldDefsStoredHere() const {
    return FStoreDefs && GetFieldDefs()->GetCount() > 0;
}

// --- records ---

Integer TDbf::GetRecordSize() {
    return FDbfFile ? FDbfFile->GetRecordSize() : 0;
}

TRecordBuffer TDbf::AllocRecordBuffer() {
    const std::size_t Size = static_cast<std::size_t>(BufRecord + GetRecordSize() + GetCalcFieldsSize());
    // The parentheses zero the memory, so the calculated fields of a new buffer start out as null.
    auto* Buffer = new char[Size]();
    return Buffer;
}

void TDbf::FreeRecordBuffer(TRecordBuffer& Buffer) {
    delete[] Buffer;
    Buffer = nullptr;
}

void TDbf::InternalInitRecord(TRecordBuffer Buffer) {
    BookmarkOf(Buffer) = 0;
    Buffer[BufFlag] = 0;
    SequenceOf(Buffer) = 0;
    FDbfFile->InitRecord(reinterpret_cast<Byte*>(Buffer + BufRecord));
}

void TDbf::ClearCalcFields(TRecordBuffer Buffer) {
    // A zero first byte marks a calculated field as null, so clearing the area makes them all
    // null.
    std::memset(Buffer + BufRecord + GetRecordSize(), 0, static_cast<std::size_t>(GetCalcFieldsSize()));
}

TGetResult TDbf::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
    (void)DoCheck;
    // The loop below moves the cursor until a row may be shown or an end is reached. Without a
    // cursor there is nothing to read, and under an empty master the table acts as if it had no
    // rows.
    if (!FCursor) return grError;
    if (FMasterEmpty) return GetMode == gmNext ? grEOF : (GetMode == gmPrior ? grBOF : grError);
    TGetResult Result = grOK;
    bool Accepted = false;
    do {
        switch (GetMode) {
        case gmNext:
            Result = FCursor->Next() ? grOK : grEOF;
            break;
        case gmPrior:
            Result = FCursor->Prev() ? grOK : grBOF;
            break;
        default:
            Result = grOK;
            break;
        }
        if (Result == grOK) {
            const Integer RecNo = FCursor->GetPhysicalRecNo();
            // RecordExists asks the file for its size only past the count it
            // saw last: tables only grow while shared, so a step costs no
            // system call.
            if (RecNo == 0 || !FDbfFile->RecordExists(RecNo)) {
                Result = grError;
            } else {
                Byte* Rec = reinterpret_cast<Byte*>(Buffer + BufRecord);
                // A record that comes back shorter than the record size is an error, not a row.
                if (FDbfFile->ReadRecord(RecNo, Rec) < FDbfFile->GetRecordSize()) {
                    Result = grError;
                } else {
                    // The first byte of a record is its deletion mark, and '*' means deleted.
                    Accepted = FShowDeleted || Rec[0] != '*';
                }
            }
        }
        if (Result == grOK && Accepted) {
            // The header and the calculated fields are filled before the filter runs, so that a
            // filter handler can read them.
            BookmarkOf(Buffer) = FCursor->GetPhysicalRecNo();
            Buffer[BufFlag] = static_cast<char>(bfCurrent);
            SequenceOf(Buffer) = FCursor->GetSequentialRecNo();
            GetCalcFields(Buffer);
            Accepted = FilterAccepts(Buffer);
        }
        // The current row cannot be stepped past. If it may not be shown the answer is an error,
        // which also ends the loop.
        if (GetMode == gmCurrent && !Accepted && Result == grOK) Result = grError;
    } while (Result == grOK && !Accepted);
    if (Result != grOK) BookmarkOf(Buffer) = -1;
    return Result;
}

Byte* TDbf::CurrentRecordBytes() {
    TRecordBuffer Buffer;
    // The state decides whose bytes field access sees: the row being calculated, the candidate of
    // a filter or search, or the active row. The result points past the buffer's header.
    switch (GetState()) {
    case dsCalcFields:
        Buffer = GetCalcBuffer();
        break;
    // The record being judged by the filter or a search, not the active one.
    case dsFilter:
        Buffer = FFilterBuffer;
        break;
    default:
        // Browsing an empty set gives null, so fields read as null. While a first row is being
        // inserted the active buffer is used.
        Buffer = IsEmpty() && GetState() == dsBrowse ? nullptr : ActiveBuffer();
        break;
    }
    return Buffer ? reinterpret_cast<Byte*>(Buffer + BufRecord) : nullptr;
}

TDbfFieldDef* TDbf::DbfFieldOf(TField* Field) const {
    // Field numbers count from 1 and the file's definitions from 0. Fields without a column have
    // no positive number and give null here.
    const Integer No = Field->GetFieldNo();
    if (!FDbfFile || No < 1 || No > FDbfFile->GetFieldDefs()->GetCount()) return nullptr;
    return FDbfFile->GetFieldDefs()->GetItem(No - 1);
}

bool TDbf::GetFieldData(TField* Field, void* Buffer) {
    Byte* Rec = CurrentRecordBytes();
    // False means the field is null. Buffer may itself be null when the caller asks just whether
    // there is a value.
    if (!Rec) return false;
    if (Field->GetFieldNo() > 0) {
        TDbfFieldDef* Def = DbfFieldOf(Field);
        if (!Def) return false;
        // Currency fields are the platform's BCD; the file holds the scaled 64-bit value.
        if (Field->GetDataType() == ftBCD) {
            Int64 Raw = 0;
            if (!FDbfFile->DecodeField(Def, ftBCD, true, &Raw, Rec)) return false;
            if (Buffer) {
                TBcd Value;
                CurrToBCD(Currency::FromRaw(Raw), Value);
                std::memcpy(Buffer, &Value, sizeof(Value));
            }
            return true;
        }
        return FDbfFile->DecodeField(Def, Field->GetDataType(), true, Buffer, Rec);
    }
    // Calculated fields follow the raw record, each as one byte that says whether it has a value
    // and then the value. With a record size of 50 and an offset of 9, the mark is at 59 and the
    // value starts at 60.
    const char* Calc = reinterpret_cast<const char*>(Rec) + GetRecordSize() + Field->GetOffset();
    if (!Calc[0]) return false;
    if (Buffer) std::memcpy(Buffer, Calc + 1, static_cast<std::size_t>(Field->GetDataSize()));
    return true;
}

void TDbf::SetFieldData(TField* Field, const void* Buffer) {
    Byte* Rec = CurrentRecordBytes();
    if (!Rec) return;
    if (Field->GetFieldNo() > 0) {
        TDbfFieldDef* Def = DbfFieldOf(Field);
        if (!Def) return;
        // A null Buffer clears the field and takes the general branch, as there is no BCD to
        // convert.
        if (Field->GetDataType() == ftBCD && Buffer) {
            TBcd Value;
            std::memcpy(&Value, Buffer, sizeof(Value));
            Currency C;
            // A value that does not fit a currency is refused before the record is touched.
            if (!BCDToCurr(Value, C)) DatabaseErrorFmt(SFieldValueError, {Field->GetDisplayName()});
            const Int64 Raw = C.GetRaw();
            FDbfFile->EncodeField(Def, ftBCD, true, Rec, &Raw);
        } else
            FDbfFile->EncodeField(Def, Field->GetDataType(), true, Rec, Buffer);
    } else {
        char* Calc = reinterpret_cast<char*>(Rec) + GetRecordSize() + Field->GetOffset();
        Calc[0] = Buffer ? 1 : 0;
        if (Buffer) std::memcpy(Calc + 1, Buffer, static_cast<std::size_t>(Field->GetDataSize()));
    }
    const TDataSetState S = GetState();
    // No change is announced from these states, because the bytes written there are not a user's
    // edit of the active row.
    if (S != dsCalcFields && S != dsFilter && S != dsNewValue) DataEvent(deFieldChange, FieldInfo(Field));
}

bool TDbf::IsTranslated(TField* Field) const {
    // Kind 1 means the table already uses the ANSI page, so there is nothing to convert. Binary
    // blobs must keep their bytes, hence the test for ftMemo.
    return Field->GetDataType() == ftMemo && Field->GetTransliterate() && FCodePageKind != 1;
}

TStream* TDbf::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
    if (Mode != bmRead && !IsEditMode(GetState())) DatabaseError(SNotEditing, this);
    auto* Stream = new TDbfBlobStream(this, Field, Mode);
    // A stream for writing starts empty, since the old content is to be replaced as a whole.
    if (Mode == bmWrite) return Stream;
    // Content written earlier in the same edit comes first, so reading a blob back shows the new
    // text before it is posted. It is kept in the program's code page and needs no conversion.
    auto Pending = FPendingBlobs.find(Field->GetFieldNo());
    if (Pending != FPendingBlobs.end()) {
        Stream->WriteBuffer(Pending->second.Content.data(),
                            static_cast<LongInt>(Pending->second.Content.size()));
    } else if (Byte* Rec = CurrentRecordBytes()) {
        TDbfFieldDef* Def = DbfFieldOf(Field);
        Integer Block = 0;
        // The record holds the number of the memo's first block; a blank or zero number means
        // there is no memo and leaves the stream empty.
        if (Def && FDbfFile->DecodeField(Def, ftInteger, true, &Block, Rec) && Block > 0) {
            FDbfFile->GetMemoFile()->ReadMemo(Block, Stream);
            // Text converts on a copy of what the file holds.
            if (IsTranslated(Field) && Stream->GetSize() > 0) {
                char* Text = static_cast<char*>(Stream->GetMemory());
                ConvertCodePage(FDbfFile->GetUseCodePage(), static_cast<Integer>(GetACP()), Text, Text,
                                static_cast<Integer>(Stream->GetSize()));
            }
        }
    }
    // Filling the stream left its position at the end, and readers start from the beginning.
    Stream->SetPosition(0);
    return Stream;
}

void TDbf::BlobReleased(TField* Field, const AnsiString& Content) {
    // The key is the field number, so writing the same blob again replaces the earlier content.
    FPendingBlobs[Field->GetFieldNo()] = {Content};
    const TDataSetState S = GetState();
    if (S != dsCalcFields && S != dsFilter && S != dsNewValue) DataEvent(deFieldChange, FieldInfo(Field));
}

void TDbf::WritePendingBlobs(Byte* Record) {
    // This must run before the record is written, because it puts the memos' new block numbers
    // into Record.
    for (auto& [FieldNo, Blob] : FPendingBlobs) {
        TField* Field = nullptr;
        for (Integer I = 0; I < GetFieldCount(); ++I)
            if (GetField(I)->GetFieldNo() == FieldNo) Field = GetField(I);
        if (!Field) continue;
        TDbfFieldDef* Def = DbfFieldOf(Field);
        if (!Def) continue;
        // The whole content goes to the file, converted on a copy.
        AnsiString Content = Blob.Content;
        if (IsTranslated(Field) && !Content.empty())
            ConvertCodePage(static_cast<Integer>(GetACP()), FDbfFile->GetUseCodePage(), Content.data(),
                            Content.data(), static_cast<Integer>(Content.size()));
        Integer Block = 0;
        // For a field without a memo the decoding leaves Block at 0.
        FDbfFile->DecodeField(Def, ftInteger, true, &Block, Record);
        TStringStream Stream(Content);
        // A changed memo goes to fresh blocks: the committed record keeps
        // pointing to its old text until the record itself is written, so a
        // crash in between leaves the old memo whole. The old blocks are not
        // used again (memo files keep no free list).
        FDbfFile->GetMemoFile()->WriteMemo(Block, 0, &Stream);
        FDbfFile->EncodeField(Def, ftInteger, true, Record, &Block);
    }
    // The list is cleared once the memos are written. If a write throws, the content stays and a
    // repeated post can write it again.
    FPendingBlobs.clear();
}

Integer TDbf::Translate(const char* Src, char* Dest, bool ToOem) {
    // Dest needs room for the converted text and a closing zero. A null pointer on either side
    // gives 0.
    if (!Src || !Dest) return 0;
    if (OnTranslate) {
        const Integer N = OnTranslate(this, Src, Dest, ToOem);
        // A handler that returns -1 leaves the length to be measured, so its text must end with a
        // zero.
        return N == -1 ? static_cast<Integer>(std::strlen(Dest)) : N;
    }
    const Integer Len = static_cast<Integer>(std::strlen(Src));
    const Integer Ansi = static_cast<Integer>(GetACP());
    const Integer TableCP = FDbfFile ? FDbfFile->GetUseCodePage() : Ansi;
    Integer N;
    // Converting from the ANSI page to itself serves as a plain copy when the table needs no
    // translation or is closed.
    if (FCodePageKind == 1 || !FDbfFile)
        N = ConvertCodePage(Ansi, Ansi, Src, Dest, Len);
    else if (ToOem)
        N = ConvertCodePage(Ansi, TableCP, Src, Dest, Len);
    else
        N = ConvertCodePage(TableCP, Ansi, Src, Dest, Len);
    Dest[N] = 0;
    return N;
}

void TDbf::InternalFirst() {
    FCursor->First();
}
void TDbf::InternalLast() {
    FCursor->Last();
}

void TDbf::InternalSetToRecord(TRecordBuffer Buffer) {
    // A row being inserted has no place in the table yet, so the cursor stays where it is.
    if (static_cast<TBookmarkFlag>(Buffer[BufFlag]) == bfInserted) return;
    // In index order the sequence number is an estimate that shifts when
    // pages split; the record number finds the row itself.
    if (FIndexFile && BookmarkOf(Buffer) > 0)
        FCursor->SetPhysicalRecNo(BookmarkOf(Buffer));
    else
        FCursor->SetSequentialRecNo(SequenceOf(Buffer));
}

void TDbf::InternalGotoBookmark(const void* Bookmark) {
    Integer RecNo;
    std::memcpy(&RecNo, Bookmark, sizeof(RecNo));
    // 0 and the largest record number stand for the ends: the data set's own
    // First and Last find the first and last visible rows (filters and
    // deleted rows included), and the cursor then stands on that row.
    if (RecNo == 0 || RecNo == std::numeric_limits<Integer>::max()) {
        if (RecNo == 0)
            First();
        else
            Last();
        UpdateCursorPos();
        return;
    }
    if (FCursor->GetPhysicalRecNo() != RecNo) FCursor->SetPhysicalRecNo(RecNo);
}

void TDbf::GetBookmarkData(TRecordBuffer Buffer, void* Data) {
    std::memcpy(Data, Buffer + BufBookmark, 4);
}
void TDbf::SetBookmarkData(TRecordBuffer Buffer, const void* Data) {
    std::memcpy(Buffer + BufBookmark, Data, 4);
}
TBookmarkFlag TDbf::GetBookmarkFlag(TRecordBuffer Buffer) {
    return static_cast<TBookmarkFlag>(Buffer[BufFlag]);
}
void TDbf::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
    Buffer[BufFlag] = static_cast<char>(Value);
}

bool TDbf::BookmarkValid(const TBookmark& Bookmark) {
    if (Bookmark.size() != 4 || !FDbfFile) return false;
    Integer RecNo;
    std::memcpy(&RecNo, Bookmark.data(), 4);
    // This checks the range alone: a deleted or filtered row still has a valid bookmark, although
    // it may not be shown.
    return RecNo >= 1 && RecNo <= FDbfFile->GetRecordCount();
}

Integer TDbf::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
    const bool Has1 = Bookmark1.size() == 4, Has2 = Bookmark2.size() == 4;
    // A missing bookmark sorts after a present one, and two missing ones are equal. Present ones
    // compare by physical number, so record 5 comes before 9 whatever the index order.
    if (!Has1 || !Has2) return Has1 ? -1 : (Has2 ? 1 : 0);
    Integer A, B;
    std::memcpy(&A, Bookmark1.data(), 4);
    std::memcpy(&B, Bookmark2.data(), 4);
    return A < B ? -1 : (A > B ? 1 : 0);
}

Integer TDbf::GetRecordCount() {
    return FCursor ? FCursor->GetSequentialRecordCount() : 0;
}

Integer TDbf::GetRecNo() {
    if (!FCursor) return 0;
    // The number comes from the row's buffer and not from the cursor, which may stand elsewhere
    // after rows were fetched ahead. An empty set gives 0.
    TRecordBuffer Buffer =
        GetState() == dsCalcFields ? GetCalcBuffer() : (IsEmpty() ? nullptr : ActiveBuffer());
    return Buffer ? SequenceOf(Buffer) : 0;
}

void TDbf::SetRecNo(Integer Value) {
    CheckBrowseMode();
    // Setting the present number does nothing, so no scroll events are raised.
    if (Value == GetRecNo()) return;
    DoBeforeScroll();
    FCursor->SetSequentialRecNo(Value);
    // The data set must learn that the cursor has moved before Resync fetches the rows around the
    // new position.
    CursorPosChanged();
    Resync(TResyncMode());
    DoAfterScroll();
}

bool TDbf::GetCanModify() {
    return !FReadOnly && FCodePageKind != 0;
}

void TDbf::InternalAddRecord(TRecordBuffer Buffer, bool Append) {
    (void)Append;
    Byte* Rec = reinterpret_cast<Byte*>(Buffer + BufRecord);
    // The memos go first because they change the block numbers inside the record that is appended
    // next.
    WritePendingBlobs(Rec);
    const Integer RecNo = FDbfFile->AppendRecord(Rec);
    if (RecNo > 0) FCursor->SetPhysicalRecNo(RecNo);
    FPosted = true;
}

void TDbf::InternalEdit() {
    // The number is kept so that a post rewrites, and a cancel unlocks, the record that was
    // locked, wherever the cursor stands by then.
    FEditingRecNo = FCursor->GetPhysicalRecNo();
    // Blobs left over from an earlier edit must not end up in this record.
    FPendingBlobs.clear();
    FDbfFile->LockForEdit(FEditingRecNo, reinterpret_cast<Byte*>(ActiveBuffer() + BufRecord));
}

void TDbf::InternalCancel() {
    FPendingBlobs.clear();
    if (FEditingRecNo > 0) FDbfFile->UnlockRecord(FEditingRecNo);
    FEditingRecNo = -1;
}

void TDbf::InternalPost() {
    // The base's checks, such as required fields, come before anything is written to a file.
    TDataSet::InternalPost();
    Byte* Rec = reinterpret_cast<Byte*>(ActiveBuffer() + BufRecord);
    WritePendingBlobs(Rec);
    if (GetState() == dsEdit && FEditingRecNo > 0) {
        FDbfFile->RewriteRecord(FEditingRecNo, Rec);
        // The number is reset only after the record is written. If that throws, InternalCancel
        // still knows which record to unlock.
        FEditingRecNo = -1;
    } else {
        const Integer RecNo = FDbfFile->AppendRecord(Rec);
        // The cursor moves to the new record so that the rows fetched next are the ones around it.
        if (RecNo > 0) FCursor->SetPhysicalRecNo(RecNo);
    }
    FPosted = true;
}

void TDbf::InternalDelete() {
    const Integer RecNo = FCursor->GetPhysicalRecNo();
    Byte* Rec = reinterpret_cast<Byte*>(ActiveBuffer() + BufRecord);
    FDbfFile->LockForEdit(RecNo, Rec);
    // Deleting only marks the record: it keeps its place and number in the file, and ShowDeleted
    // can show it again. The indexes are told before the marked record is written back.
    Rec[0] = '*';
    FDbfFile->NotifyIndexesDeleted(RecNo, Rec);
    FDbfFile->RewriteRecord(RecNo, Rec);
}

void TDbf::Resync(TResyncMode Mode) {
    TDataSet::Resync(Mode);
    FPosted = false;
}

bool TDbf::FetchRecord(TRecordBuffer Buffer, Integer RecNo) {
    // As in GetRecord: the file's size is asked only past the count seen last.
    if (RecNo <= 0 || !FDbfFile->RecordExists(RecNo)) return false;
    // Unlike GetRecord, this reads one given record without moving the cursor and applies neither
    // the deletion mark nor the filter, so callers must check both.
    if (FDbfFile->ReadRecord(RecNo, reinterpret_cast<Byte*>(Buffer + BufRecord)) < FDbfFile->GetRecordSize())
        return false;
    BookmarkOf(Buffer) = RecNo;
    Buffer[BufFlag] = static_cast<char>(bfCurrent);
    SequenceOf(Buffer) = FCursor->GetSequentialRecNo();
    return true;
}

// --- filters ---

bool TDbf::FilterAccepts(TRecordBuffer Buffer) {
    // A search judges by the filter even while Filtered is off.
    if (!GetFiltered() && !FFindFlag) return true;
    // The text counts only if it was compiled. With neither a text nor a handler, every row
    // passes.
    const bool UseText = !GetFilter().empty() && FParser;
    if (!UseText && !GetOnFilterRecord()) return true;
    // The previous buffer and state are saved because a search may already be in dsFilter when it
    // calls this. The guard restores both even if the handler throws.
    TRecordBuffer SavedBuffer = FFilterBuffer;
    FFilterBuffer = Buffer;
    const TDataSetState Saved = SetTempState(dsFilter);
    bool Accept = true;
    {
        ScopeGuard Restore([&] {
            RestoreState(Saved);
            FFilterBuffer = SavedBuffer;
        });
        if (UseText) {
            const char* Value = FParser->EvaluateRecord(reinterpret_cast<const Byte*>(Buffer + BufRecord));
            // An expression that gives no value, or one that is not Boolean, refuses the row.
            Accept = Value && FParser->GetResultKind() == vkBoolean && *Value != 0;
        }
        // The handler runs last and receives the text's verdict in Accept, so it can overrule it.
        if (GetOnFilterRecord()) GetOnFilterRecord()(this, Accept);
    }
    return Accept;
}

void TDbf::CompileFilter(const AnsiString& Text) {
    // An empty text keeps the old parser; FilterAccepts looks at the text first, so that parser is
    // not used. For a closed table InternalOpen does the compiling.
    if (Text.empty() || !FDbfFile) return;
    // A text that fails leaves the filter that was compiled before.
    auto Parser = std::make_unique<TDbfParser>(FDbfFile);
    // Filters see trimmed copies in the program's code page.
    Parser->SetFieldsInPlace(false);
    Parser->SetPatternEquals(!GetFilterOptions().Contains(foNoPartialCompare));
    Parser->SetIgnoreCase(GetFilterOptions().Contains(foCaseInsensitive));
    Parser->ParseExpression(Text);
    FParser = std::move(Parser);
}

void TDbf::SetFiltered(bool Value) {
    if (Value == GetFiltered()) return;
    TDataSet::SetFiltered(Value);
    if (GetActive()) Refresh();
}

void TDbf::SetFilterText(const AnsiString& Value) {
    if (Value == GetFilter()) return;
    // An edit in progress is settled before the visible rows change.
    if (GetActive() && GetFiltered()) CheckBrowseMode();
    // Compiling comes before storing: a faulty text throws here, and both the old text and the old
    // filter stay in force.
    CompileFilter(Value);
    TDataSet::SetFilterText(Value);
    if (GetActive() && GetFiltered()) Refresh();
}

void TDbf::SetFilterOptions(TFilterOptions Value) {
    if (Value == GetFilterOptions()) return;
    TDataSet::SetFilterOptions(Value);
    // The options choose the comparison words the text compiles to.
    if (GetActive() && !GetFilter().empty()) {
        CompileFilter(GetFilter());
        if (GetFiltered()) Refresh();
    }
}

// --- index order ---

void TDbf::SetIndexDefs(TDbfIndexDefs* Value) {
    // The definitions are copied, so the caller keeps its own list.
    if (Value && Value != FIndexDefs) FIndexDefs->Assign(Value);
}

void TDbf::SetIndexName(const AnsiString& Value) {
    FIndexName = Value;
    // While the table is closed the name is just remembered, and InternalOpen selects it.
    if (FDbfFile && FCursor) SelectIndex(Value);
}

void TDbf::SelectIndex(const AnsiString& Value) {
    // Name has to be a copy. InternalOpen passes FIndexName itself, which may be cleared below,
    // and the error at the end still needs the text.
    const AnsiString Name = Trim(Value);
    TIndexFile* Index = Name.empty() ? nullptr : FDbfFile->FindIndexFile(ResolveIndexName(Name));
    // The physical number is the one position that means the same row in any order, so it carries
    // the place over to the new cursor.
    Integer RecNo = FCursor ? FCursor->GetPhysicalRecNo() : 1;
    if (RecNo <= 0) RecNo = 1;
    delete FCursor;
    FCursor = nullptr;
    FIndexFile = nullptr;
    FMasterEmpty = false;
    if (Index) {
        // A tag of a multiple-index file is chosen by name; a single-index
        // file has one.
        if (Index->GetIndexForm() == ifSingle)
            Index->SelectTag(0);
        else if (!Index->SelectTagByName(Name))
            Index = nullptr;
    }
    if (Index) {
        FIndexFile = Index;
        FCursor = new TIndexCursor(Index);
        ApplyMasterRange();
    } else {
        FCursor = new TDbfCursor(FDbfFile);
        // Without a usable index the table falls back to physical order, and the name is cleared
        // to say so.
        FIndexName.clear();
    }
    FCursor->SetPhysicalRecNo(RecNo);
    if (GetState() == dsBrowse) Resync(TResyncMode());
    // The error comes last, when the cursor is whole again, so the caller is left with a working
    // table in physical order.
    if (!Name.empty() && !Index) throw EDbfError(STRING_INDEX_NOT_EXIST, {Name});
}

AnsiString TDbf::GetIndexFieldNames() const {
    TDbfIndexDef* Def = FIndexDefs->GetIndexByName(FIndexName);
    return Def ? Def->GetSortField() : AnsiString();
}

void TDbf::SetIndexFieldNames(const AnsiString& Value) {
    TDbfIndexDef* Def = FIndexDefs->GetIndexByField(Value);
    // If no definition has this field list, the empty name selects physical order without an
    // error.
    SetIndexName(Def ? Def->GetIndexFile() : AnsiString());
}

// --- index files of the open table ---

void TDbf::AddIndex(const AnsiString& IndexName, const AnsiString& Fields, TIndexOptions Options) {
    CheckActive();
    CheckBrowseMode();
    FDbfFile->AttachIndex(ResolveIndexName(Trim(IndexName)), Fields, Options, true);
    // Keep the definitions in step, as read from the file.
    const AnsiString Name = UpperCase(Trim(IndexName));
    // A definition that already exists is kept as it is.
    if (!FIndexDefs->GetIndexByName(Name)) {
        TDbfIndexDef* Def = FIndexDefs->AddIndexDef();
        Def->SetIndexFile(IndexName);
        Def->SetSortField(Fields);
        Def->SetOptions(Options);
        // A name without an extension is a tag, whose definition is read from the index file at
        // the next opening. A separate file would not be found that way, so its definition is
        // kept.
        Def->SetTemporary(ExtractFileExt(Name).empty());
    }
}

void TDbf::DeleteIndex(const AnsiString& IndexName) {
    CheckActive();
    CheckBrowseMode();
    const AnsiString Name = ResolveIndexName(Trim(IndexName));
    // If the current order is about to disappear, the table returns to physical order first, since
    // the cursor works on that index. For a file with several tags this matters just when the
    // deleted tag is the selected one.
    if (FIndexFile && FDbfFile->FindIndexFile(Name) == FIndexFile &&
        (FIndexFile->GetIndexForm() == ifSingle || SameText(Trim(IndexName), Trim(FIndexName))))
        SetIndexName("");
    FDbfFile->DeleteIndex(Name);
    if (TDbfIndexDef* Def = FIndexDefs->GetIndexByName(UpperCase(Trim(IndexName)))) delete Def;
}

void TDbf::OpenIndexFile(const AnsiString& IndexName) {
    CheckActive();
    FDbfFile->OpenIndex(ResolveIndexName(Trim(IndexName)));
}

void TDbf::CloseIndexFile(const AnsiString& IndexName) {
    CheckActive();
    const AnsiString Name = ResolveIndexName(Trim(IndexName));
    // A cursor must not stay on a file being closed. An order from the production index file is
    // left selected.
    if (FIndexFile && FDbfFile->FindIndexFile(Name) == FIndexFile && FIndexFile != FDbfFile->GetMdxFile())
        SetIndexName("");
    FDbfFile->CloseIndex(Name);
}

void TDbf::RegenerateIndexes() {
    CheckBrowseMode();
    FDbfFile->RebuildIndexes();
    if (GetActive()) Refresh();
}

// --- key ranges and the master ---

void TDbf::SetKeyRange(const Variant& Low, const Variant& High) {
    if (!FIndexFile) return;
    // The bounds are turned into key bytes in the table's code page, the form in which the index
    // compares them.
    const Integer CP = FDbfFile->GetUseCodePage();
    SetKeyRangeKeys(DbfKeyFromVariant(FIndexFile, Low, CP), DbfKeyFromVariant(FIndexFile, High, CP));
}

void TDbf::SetKeyRangeKeys(const std::vector<Byte>& Low, const std::vector<Byte>& High) {
    // An empty key means there is no bound to set, and the range in force is left unchanged.
    if (!FIndexFile || Low.empty() || High.empty()) return;
    FMasterEmpty = false;
    FIndexFile->SetRange(Low.data(), High.data());
    if (GetActive()) First();
}

void TDbf::CancelKeyRange() {
    // The mark of an empty master is cleared even without an index, or the table would go on
    // showing no rows.
    FMasterEmpty = false;
    if (!FIndexFile) return;
    FIndexFile->CancelRange();
    if (GetActive()) Refresh();
}

TDataSource* TDbf::GetMasterSource() const {
    return FMasterLink->GetDataSource();
}

void TDbf::SetMasterSource(TDataSource* Value) {
    FMasterLink->SetDataSource(Value);
}

const AnsiString& TDbf::GetMasterFields() const {
    return FMasterLink->GetFieldNames();
}

void TDbf::SetMasterFields(const AnsiString& Value) {
    FMasterLink->SetFieldNames(Value);
}

void TDbf::MasterChanged() {
    if (!GetActive()) return;
    // An edit in the detail is settled before its rows change with the master.
    CheckBrowseMode();
    ApplyMasterRange();
}

void TDbf::MasterDisabled() {
    CancelKeyRange();
}

void TDbf::ApplyMasterRange() {
    // A range needs an index, so without one the detail is not restricted by its master.
    if (!FMasterLink->GetActive() || !FMasterLink->GetValid() || !FIndexFile || !FDbfFile) return;
    // A master without records has no key: the detail shows nothing (its
    // record buffer would otherwise give a stale or blank key).
    TDataSet* Master = FMasterLink->GetDataSet();
    // The state matters: a master that is inserting its first record can already give a key from
    // its buffer.
    FMasterEmpty = Master && Master->IsEmpty() && Master->GetState() == dsBrowse;
    if (FMasterEmpty) {
        // Going to the first row makes GetRecord run again, and with the mark set it reports no
        // rows.
        if (GetActive()) First();
        return;
    }
    const std::vector<Byte> Key = FMasterLink->MasterKey(FIndexFile, FDbfFile->GetUseCodePage());
    // The same key as both bounds leaves the rows that belong to the master's current record.
    SetKeyRangeKeys(Key, Key);
}

// --- searching ---

TDbf::TCursorMark TDbf::MarkCursor() {
    // Fetching rows ahead may have moved the cursor away from the active row, so it is brought
    // back before its place is noted.
    UpdateCursorPos();
    return {FCursor->GetPhysicalRecNo(), FCursor->GetSequentialRecNo()};
}

void TDbf::ReturnToMark(const TCursorMark& Mark) {
    // As in InternalSetToRecord, the record number is the reliable one in index order. A number of
    // 0 or less names no row, and then the sequence is used.
    if (FIndexFile && Mark.PhysicalRecNo > 0)
        FCursor->SetPhysicalRecNo(Mark.PhysicalRecNo);
    else
        FCursor->SetSequentialRecNo(Mark.SequentialRecNo);
    CursorPosChanged();
}

bool TDbf::FindRecord(bool Restart, bool GoForward) {
    CheckBrowseMode();
    DoBeforeScroll();
    const TCursorMark Mark = MarkCursor();
    // With the flag up, FilterAccepts applies the filter even while Filtered is off. The guard
    // lowers it again on every way out.
    FFindFlag = true;
    bool Found = false;
    {
        ScopeGuard Unflag([&] { FFindFlag = false; });
        ScopeFailGuard Back(Quietly([&] { ReturnToMark(Mark); }));
        if (GoForward) {
            // First puts the cursor before the first row, so the gmNext step below lands on that
            // row. Last works the same way for gmPrior.
            if (Restart) FCursor->First();
            Found = GetRecord(FSearchBuffer, gmNext, true) == grOK;
        } else {
            if (Restart) FCursor->Last();
            Found = GetRecord(FSearchBuffer, gmPrior, true) == grOK;
        }
    }
    SetFound(Found);
    if (!Found) {
        ReturnToMark(Mark);
        return false;
    }
    CursorPosChanged();
    Resync(TResyncMode());
    DoAfterScroll();
    return true;
}

bool TDbf::Locate(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    if (!GetActive()) return false;
    CheckBrowseMode();
    DoBeforeScroll();
    const TCursorMark Mark = MarkCursor();
    // A number left from an earlier search would send the cursor to the wrong row.
    FLocatedRecNo = -1;
    bool Found = false;
    {
        ScopeFailGuard Back(Quietly([&] { ReturnToMark(Mark); }));
        Found = SearchRecord(KeyFields, KeyValues, Options);
    }
    CursorPosChanged();
    SetFound(Found);
    if (!Found) {
        ReturnToMark(Mark);
        return false;
    }
    // The number is set only when the search used an index other than the current one. Otherwise
    // the cursor already stands on the row found.
    if (FLocatedRecNo > 0) FCursor->SetPhysicalRecNo(FLocatedRecNo);
    Resync(TResyncMode());
    DoAfterScroll();
    return true;
}

namespace {

bool SameValues(const Variant& A, const Variant& B) {
    if (VarIsArray(A) || VarIsArray(B)) {
        if (!VarIsArray(A) || !VarIsArray(B)) return false;
        const Integer L = VarArrayLowBound(A, 1), H = VarArrayHighBound(A, 1);
        // Arrays are compared by length and relative position, so one with bounds 0 to 1 can equal
        // one with bounds 1 to 2.
        if (H - L != VarArrayHighBound(B, 1) - VarArrayLowBound(B, 1)) return false;
        for (Integer I = 0; I <= H - L; ++I)
            if (!SameValues(VarArrayGet(A, {L + I}), VarArrayGet(B, {VarArrayLowBound(B, 1) + I})))
                return false;
        return true;
    }
    // Null equals null and nothing else.
    if (VarIsNull(A) || VarIsNull(B)) return VarIsNull(A) && VarIsNull(B);
    // If one side is text both are compared as text, so the number 5 equals the string 5.
    if (VarIsStr(A) || VarIsStr(B)) return VarToStr(A) == VarToStr(B);
    return VarSameValue(A, B);
}

} // namespace

Variant TDbf::Lookup(const AnsiString& KeyFields, const Variant& KeyValues, const AnsiString& ResultFields) {
    Variant Result = Null();
    // Null is the answer for a closed table, a null key and a row not found, so callers cannot
    // tell these apart.
    if (!GetActive() || VarIsNull(KeyValues)) return Result;
    const TCursorMark Mark = MarkCursor();
    FLocatedRecNo = -1;
    // Lookup must not move the data set. The guard covers exceptions; on the normal way out it is
    // dismissed and the return is made directly.
    ScopeGuard Back(Quietly([&] { ReturnToMark(Mark); }));
    if (SearchRecord(KeyFields, KeyValues, TLocateOptions())) {
        GetCalcFields(FSearchBuffer);
        // In this state, with this buffer, GetFieldValues reads the row found and not the active
        // one.
        TRecordBuffer SavedBuffer = FFilterBuffer;
        FFilterBuffer = FSearchBuffer;
        const TDataSetState Saved = SetTempState(dsFilter);
        ScopeGuard Restore([&] {
            RestoreState(Saved);
            FFilterBuffer = SavedBuffer;
        });
        // The index compares key bytes, so the field values themselves are compared before the row
        // counts as found.
        if (SameValues(GetFieldValues(KeyFields), KeyValues)) Result = GetFieldValues(ResultFields);
    }
    Back.Dismiss();
    ReturnToMark(Mark);
    return Result;
}

bool TDbf::SearchRecord(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    if (FMasterEmpty) return false;
    // An index answers only what it can answer alike: its keys keep case.
    const bool IndexUsable = !Options.Contains(loCaseInsensitive);
    // The current index is tried first, then another index defined on the same fields, and last a
    // scan of the rows. With the current index the search moves the cursor's own index, so no
    // record number has to be noted.
    if (IndexUsable && FIndexFile && FIndexFile->GetIndexExpression() == KeyFields)
        return IndexSearch(FIndexFile, KeyValues, Options);
    TDbfIndexDef* Def = IndexUsable ? FIndexDefs->GetIndexByField(KeyFields) : nullptr;
    TIndexFile* Index = Def ? FDbfFile->FindIndexFile(ResolveIndexName(Def->GetIndexFile())) : nullptr;
    if (Index) {
        // A temporary cursor on that tag; the file's selected tag and the
        // data set's cursor come back afterwards.
        const Integer PrevTag = Index->GetCurrentTag();
        const AnsiString PrevName = PrevTag >= 0 ? Index->GetTagName(PrevTag) : AnsiString();
        // A single-index file has one tag, so selecting it counts as success; the comma expression
        // supplies that true.
        bool Selected = Index->GetIndexForm() == ifSingle ? (Index->SelectTag(0), true)
                                                          : Index->SelectTagByName(Def->GetIndexFile());
        bool Found = false;
        if (Selected) {
            {
                ScopeFailGuard Back(Quietly([&] {
                    if (PrevTag >= 0) Index->SelectTagByName(PrevName);
                }));
                Found = IndexSearch(Index, KeyValues, Options);
                // The record number is noted before the earlier tag comes back, because the
                // position in this index is lost with the change.
                if (Found) FLocatedRecNo = Index->CurrentRecord();
            }
            if (PrevTag >= 0 && PrevTag != Index->GetCurrentTag()) Index->SelectTagByName(PrevName);
            return Found;
        }
        // The tag could not be selected, so the earlier one is restored and the scan below does
        // the work.
        if (PrevTag >= 0) Index->SelectTagByName(PrevName);
    }
    return SequentialSearch(KeyFields, KeyValues, Options);
}

bool TDbf::IndexSearch(TIndexFile* Index, const Variant& KeyValues, TLocateOptions Options) {
    const bool Partial = Options.Contains(loPartialKey);
    Variant Value = KeyValues;
    if (VarIsArray(Value)) {
        // An index holds one key, so an array is accepted only if it has a single element.
        if (VarArrayDimCount(Value) != 1 || VarArrayHighBound(Value, 1) != VarArrayLowBound(Value, 1))
            return false;
        Value = VarArrayGet(Value, {VarArrayLowBound(Value, 1)});
    }
    const std::vector<Byte> Key = DbfKeyFromVariant(Index, Value, FDbfFile->GetUseCodePage());
    if (Key.empty()) return false;
    Integer PartLen = Index->GetKeyLen();
    // A partial search compares as many bytes as the value has: 3 for Smi, and no more than the
    // key's length. Keys of other types are compared whole.
    if (Partial && Index->GetKeyType() == 'C')
        PartLen = std::min<Integer>(static_cast<Integer>(VarToStr(Value).size()), Index->GetKeyLen());
    if (!Index->SearchKey(Key.data(), Partial ? 1 : 0)) return false;
    // Pass the records that are not shown: deleted ones, and those the
    // filter refuses (the cursor could not stand on them).
    while (true) {
        const Integer RecNo = Index->CurrentRecord();
        if (!FetchRecord(FSearchBuffer, RecNo)) return false;
        const bool Shown = FShowDeleted || FSearchBuffer[BufRecord] != '*';
        if (Shown) {
            GetCalcFields(FSearchBuffer);
            if (FilterAccepts(FSearchBuffer)) break;
        }
        if (!Index->Next()) return false;
    }
    // Passing over hidden rows may have moved the index beyond the wanted key, so the row reached
    // is compared with it again.
    const Integer C = Partial && Index->GetKeyType() == 'C'
                          ? Index->CompareCurrentKeyPartial(Key.data(), PartLen)
                          : Index->CompareCurrentKey(Key.data());
    if (C != 0) return false;
    // The buffer stays on the row found, as it does after a matching SequentialSearch.
    FFilterBuffer = FSearchBuffer;
    return true;
}

bool TDbf::SequentialSearch(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    std::vector<TField*> Fields;
    GetFieldList(Fields, KeyFields);
    if (Fields.empty()) return false;
    std::vector<Variant> Values;
    if (VarIsArray(KeyValues)) {
        if (VarArrayDimCount(KeyValues) != 1) return false;
        const Integer Low = VarArrayLowBound(KeyValues, 1), High = VarArrayHighBound(KeyValues, 1);
        // Values and fields are matched by position, so their numbers must be equal.
        if (High - Low + 1 != static_cast<Integer>(Fields.size())) return false;
        for (Integer I = Low; I <= High; ++I)
            Values.push_back(VarArrayGet(KeyValues, {I}));
    } else {
        if (Fields.size() != 1) return false;
        Values.push_back(KeyValues);
    }
    // The scan runs in dsFilter on the search buffer, so the fields give the candidate's values
    // without touching the active row.
    TRecordBuffer SavedBuffer = FFilterBuffer;
    FFilterBuffer = FSearchBuffer;
    const TDataSetState Saved = SetTempState(dsFilter);
    bool Matched = false;
    {
        ScopeFailGuard Restore(Quietly([&] {
            RestoreState(Saved);
            FFilterBuffer = SavedBuffer;
        }));
        FCursor->First();
        while (!Matched && FCursor->Next()) {
            const Integer RecNo = FCursor->GetPhysicalRecNo();
            // A record that cannot be read ends the scan, and the search counts as not found.
            if (!FetchRecord(FSearchBuffer, RecNo)) break;
            if (!FShowDeleted && FSearchBuffer[BufRecord] == '*') continue;
            // Calculated fields are worked out before the filter and the comparison, so both may
            // use them.
            GetCalcFields(FSearchBuffer);
            if (GetFiltered() && !FilterAccepts(FSearchBuffer)) continue;
            Matched = true;
            // The row matches when all its fields do; the first that differs ends the comparison.
            for (std::size_t I = 0; I < Fields.size() && Matched; ++I) {
                TField* F = Fields[I];
                const TFieldType T = F->GetDataType();
                const bool IsText = T == ftString || T == ftFixedChar || T == ftWideString;
                Matched = DbfValueMatches(IsText ? Variant(F->GetAsString()) : F->GetValue(), IsText,
                                          Values[I], Options);
            }
        }
    }
    // The guard above acts on exceptions alone, so the normal way out restores the state here.
    RestoreState(Saved);
    // On a match the buffer is left on the row found, and otherwise the previous one returns.
    FFilterBuffer = Matched ? FSearchBuffer : SavedBuffer;
    return Matched;
}

// --- type information ---

void TDbf::Published(TPublisher& P) {
    // In VCL streaming a property at its declared default is not written, so these defaults must
    // equal the values a new object starts with.
    P.Prop("DateTimeHandling", &TDbf::GetDateTimeHandling, &TDbf::SetDateTimeHandling)
        .Default(dtBDETimeStamp);
    P.Prop("Exclusive", &TDbf::GetExclusive, &TDbf::SetExclusive).Default(false);
    P.Prop("FieldDefs", &TDataSet::GetFieldDefs, &TDataSet::SetFieldDefs)
        .Stored(&TDbf::IsFieldDefsStoredHere);
    P.Prop("FilePath", &TDbf::GetFilePath, &TDbf::SetFilePath);
    // Derived from FilePath; written only through its setter.
    P.Prop("FilePathFull", &TDbf::GetFilePathFull, &TDbf::SetFilePath).Stored(false);
    // Indexes shares its setter with IndexDefs, and only the latter is stored, so the list is not
    // written twice.
    P.Prop("Indexes", &TDbf::GetIndexes, &TDbf::SetIndexDefs).Stored(false);
    P.Prop("IndexDefs", &TDbf::GetIndexDefs, &TDbf::SetIndexDefs);
    // This is worked out from IndexName, which is the one stored.
    P.Prop("IndexFieldNames", &TDbf::GetIndexFieldNames, &TDbf::SetIndexFieldNames).Stored(false);
    P.Prop("IndexName", &TDbf::GetIndexName, &TDbf::SetIndexName);
    P.Prop("MasterFields", &TDbf::GetMasterFields, &TDbf::SetMasterFields);
    P.Prop("MasterSource", &TDbf::GetMasterSource, &TDbf::SetMasterSource);
    P.Prop("OpenMode", &TDbf::GetOpenMode, &TDbf::SetOpenMode).Default(omNormal);
    P.Prop("ReadOnly", &TDbf::GetReadOnly, &TDbf::SetReadOnly).Default(false);
    P.Prop("ShowDeleted", &TDbf::GetShowDeleted, &TDbf::SetShowDeleted).Default(false);
    P.Prop("Storage", &TDbf::GetStorage, &TDbf::SetStorage).Default(stoFile);
    P.Prop("StoreDefs", &TDbf::GetStoreDefs, &TDbf::SetStoreDefs).Default(false);
    P.Prop("TableName", &TDbf::GetTableName, &TDbf::SetTableName);
    // With no default declared, the level is not left out for having a particular value.
    P.Prop("TableLevel", &TDbf::GetTableLevel, &TDbf::SetTableLevel).NoDefault();
    P.Prop("Version", &TDbf::GetVersion, &TDbf::SetVersion).Stored(false);
    P.Prop("BeforeAutoCreate", &TDbf::BeforeAutoCreate, &TDbf::BeforeAutoCreate)
        .Type(MethodTypeInfo("TBeforeAutoCreateEvent"));
    P.Prop("OnCompareRecord", &TDbf::OnCompareRecord, &TDbf::OnCompareRecord);
    P.Prop("OnCopyDateTimeAsString", &TDbf::OnCopyDateTimeAsString, &TDbf::OnCopyDateTimeAsString)
        .Type(MethodTypeInfo("TConvertFieldEvent"));
    P.Prop("OnIndexMissing", &TDbf::OnIndexMissing, &TDbf::OnIndexMissing)
        .Type(MethodTypeInfo("TDbfIndexMissingEvent"));
    P.Prop("OnLanguageWarning", &TDbf::OnLanguageWarning, &TDbf::OnLanguageWarning)
        .Type(MethodTypeInfo("TLanguageWarningEvent"));
    P.Prop("OnLocaleError", &TDbf::OnLocaleError, &TDbf::OnLocaleError)
        .Type(MethodTypeInfo("TDbfLocaleErrorEvent"));
    P.Prop("OnTranslate", &TDbf::OnTranslate, &TDbf::OnTranslate).Type(MethodTypeInfo("TTranslateEvent"));
}
