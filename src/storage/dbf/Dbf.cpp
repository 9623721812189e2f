#include "storage/dbf/Dbf.h"

#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/os/CodePage.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/DbfLang.h"
#include "storage/dbf/DbfMemo.h"

#include <algorithm>
#include <cstring>

namespace {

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
        if (FMode == bmRead) return;
        AnsiString Content(static_cast<std::size_t>(GetSize()), '\0');
        if (!Content.empty()) std::memcpy(Content.data(), GetMemory(), Content.size());
        try {
            FDbf->BlobReleased(FField, Content);
        } catch (...) {
        }
    }

private:
    TDbf* FDbf;
    TField* FField;
    TBlobStreamMode FMode;
};

TDbf::TDbf(TComponent* AOwner) : TDataSet(AOwner) {
    DbfGlobals();
    SetBookmarkSize(4);
    SetFilePath("");
}

TDbf::~TDbf() {
    if (GetActive()) Close();
    delete FMemoryStream;
}

// The run-time layer pads "%02d" with blanks; a precision gives the zeros.
AnsiString TDbf::GetVersion() const {
    return Format("%d.%.2d", {6, 9});
}

void TDbf::SetFilePath(const AnsiString& Value) {
    CheckInactive();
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
    const AnsiString Dir = ExtractFilePath(Value);
    FTableName = ExtractFileName(Value);
    if (!Dir.empty()) SetFilePath(Dir);
    GetFieldDefs()->SetUpdated(false);
}

void TDbf::SetTableLevel(Integer Value) {
    if (Value != 3 && Value != 4 && Value != 7 && Value != 25) return;
    if (Value != FTableLevel) CheckInactive();
    FTableLevel = Value;
}

void TDbf::SetShowDeleted(bool Value) {
    if (FShowDeleted == Value) return;
    FShowDeleted = Value;
    if (GetActive()) Refresh();
}

TXBaseVersion TDbf::LevelVersion() const {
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
    auto* File = new TDbfFile();
    try {
        File->SetFileName(GetFullFileName());
        if (FStorage == stoMemory) {
            if (!FMemoryStream) FMemoryStream = new TMemoryStream();
            FMemoryStream->SetSize(0);
            File->SetStream(FMemoryStream);
            File->SetMode(pfMemoryCreate);
        } else
            File->SetMode(pfExclusiveCreate);
        File->SetDbfVersion(LevelVersion());
        File->SetFileLangId(FLanguageId);
        File->Open();
        File->CreateTable(AFieldDefs, 512);
        File->Close();
    } catch (...) {
        delete File;
        if (FStorage == stoFile) DeleteFile(GetFullFileName());
        throw;
    }
    delete File;
}

void TDbf::EmptyTable() {
    CheckActive();
    FDbfFile->DeleteAllRecords();
    FCursor->First();
}

// --- opening and closing ---

void TDbf::InternalOpen() {
    const AnsiString FileName = GetFullFileName();
    if ((FOpenMode == omAutoCreate || FOpenMode == omTemporary) &&
        ((FStorage == stoFile && !FileExists(FileName)) || (FStorage == stoMemory && !FMemoryStream))) {
        bool DoCreate = true;
        if (BeforeAutoCreate) BeforeAutoCreate(this, DoCreate);
        if (!DoCreate) return;
        CreateTable();
    }
    FDbfFile = new TDbfFile();
    try {
        FDbfFile->SetFileName(FileName);
        TPagedFileMode Mode = FReadOnly ? pfReadOnly : (FExclusive ? pfExclusiveOpen : pfReadWriteOpen);
        if (FStorage == stoMemory) {
            FDbfFile->SetStream(FMemoryStream);
            Mode = pfMemoryOpen;
        }
        FDbfFile->SetMode(Mode);
        FDbfFile->SetDateTimeHandling(FDateTimeHandling);
        FDbfFile->Open();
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
        GetFieldDefs()->SetUpdated(false);
        InternalInitFieldDefs();
        GetFieldDefs()->SetUpdated(true);
        if (GetDefaultFields()) CreateFields();
        BindFields(true);
        ClassifyCodePage();
        FCursor = new TDbfCursor(FDbfFile);
        FCursor->First();
    } catch (...) {
        delete FCursor;
        FCursor = nullptr;
        delete FDbfFile;
        FDbfFile = nullptr;
        throw;
    }
}

void TDbf::ClassifyCodePage() {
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
        ClassifyCodePage();
        break;
    default:
        break;
    }
}

void TDbf::InternalClose() {
    FPendingBlobs.clear();
    BindFields(false);
    if (GetDefaultFields()) DestroyFields();
    delete FCursor;
    FCursor = nullptr;
    delete FDbfFile;
    FDbfFile = nullptr;
    FEditingRecNo = -1;
}

void TDbf::InternalInitFieldDefs() {
    TDbfFile* File = FDbfFile;
    std::unique_ptr<TDbfFile> Temp;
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
            D->SetFieldName(Name);
        }
        TFieldDef* Def = Defs->AddFieldDef();
        Def->SetName(Name);
        Def->SetDataType(D->GetFieldType());
        const TFieldType T = D->GetFieldType();
        if (T == ftString || T == ftBCD || T == ftBytes) Def->SetSize(D->GetSize());
        if (T == ftFloat) Def->SetPrecision(D->GetPrecision());
        if (T == ftAutoInc) {
            TFieldAttributes A = Def->GetAttributes();
            A.Include(faReadonly);
            Def->SetAttributes(A);
        }
        if (D->GetRequired()) Def->SetRequired(true);
    }
}

// --- records ---

Integer TDbf::GetRecordSize() {
    return FDbfFile ? FDbfFile->GetRecordSize() : 0;
}

TRecordBuffer TDbf::AllocRecordBuffer() {
    const std::size_t Size = static_cast<std::size_t>(BufRecord + GetRecordSize() + GetCalcFieldsSize());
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
    std::memset(Buffer + BufRecord + GetRecordSize(), 0, static_cast<std::size_t>(GetCalcFieldsSize()));
}

TGetResult TDbf::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
    (void)DoCheck;
    if (!FCursor) return grError;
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
            if (RecNo == 0 || !FDbfFile->RecordExists(RecNo) || RecNo > FDbfFile->GetRecordCount()) {
                Result = grError;
            } else {
                Byte* Rec = reinterpret_cast<Byte*>(Buffer + BufRecord);
                if (FDbfFile->ReadRecord(RecNo, Rec) < FDbfFile->GetRecordSize()) {
                    Result = grError;
                } else {
                    Accepted = FShowDeleted || Rec[0] != '*';
                }
            }
        }
        if (Result == grOK && Accepted) {
            BookmarkOf(Buffer) = FCursor->GetPhysicalRecNo();
            Buffer[BufFlag] = static_cast<char>(bfCurrent);
            SequenceOf(Buffer) = FCursor->GetSequentialRecNo();
            GetCalcFields(Buffer);
            if (GetFiltered() && GetOnFilterRecord()) {
                const TDataSetState Saved = SetTempState(dsFilter);
                TRecordBuffer SavedActive = Buffer;
                (void)SavedActive;
                bool Accept = true;
                try {
                    GetOnFilterRecord()(this, Accept);
                } catch (...) {
                    RestoreState(Saved);
                    throw;
                }
                RestoreState(Saved);
                Accepted = Accept;
            }
        }
        if (GetMode == gmCurrent && !Accepted && Result == grOK) Result = grError;
    } while (Result == grOK && !Accepted);
    if (Result != grOK) BookmarkOf(Buffer) = -1;
    return Result;
}

Byte* TDbf::CurrentRecordBytes() {
    TRecordBuffer Buffer;
    switch (GetState()) {
    case dsCalcFields:
        Buffer = GetCalcBuffer();
        break;
    default:
        Buffer = IsEmpty() && GetState() == dsBrowse ? nullptr : ActiveBuffer();
        break;
    }
    return Buffer ? reinterpret_cast<Byte*>(Buffer + BufRecord) : nullptr;
}

TDbfFieldDef* TDbf::DbfFieldOf(TField* Field) const {
    const Integer No = Field->GetFieldNo();
    if (!FDbfFile || No < 1 || No > FDbfFile->GetFieldDefs()->GetCount()) return nullptr;
    return FDbfFile->GetFieldDefs()->GetItem(No - 1);
}

bool TDbf::GetFieldData(TField* Field, void* Buffer) {
    Byte* Rec = CurrentRecordBytes();
    if (!Rec) return false;
    if (Field->GetFieldNo() > 0) {
        TDbfFieldDef* Def = DbfFieldOf(Field);
        if (!Def) return false;
        return FDbfFile->DecodeField(Def, Field->GetDataType(), true, Buffer, Rec);
    }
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
        FDbfFile->EncodeField(Def, Field->GetDataType(), true, Rec, Buffer);
    } else {
        char* Calc = reinterpret_cast<char*>(Rec) + GetRecordSize() + Field->GetOffset();
        Calc[0] = Buffer ? 1 : 0;
        if (Buffer) std::memcpy(Calc + 1, Buffer, static_cast<std::size_t>(Field->GetDataSize()));
    }
    const TDataSetState S = GetState();
    if (S != dsCalcFields && S != dsFilter && S != dsNewValue) DataEvent(deFieldChange, FieldInfo(Field));
}

bool TDbf::IsTranslated(TField* Field) const {
    return Field->GetDataType() == ftMemo && Field->GetTransliterate() && FCodePageKind != 1;
}

TStream* TDbf::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
    if (Mode != bmRead && !IsEditMode(GetState())) DatabaseError(SNotEditing, this);
    auto* Stream = new TDbfBlobStream(this, Field, Mode);
    if (Mode == bmWrite) return Stream;
    auto Pending = FPendingBlobs.find(Field->GetFieldNo());
    if (Pending != FPendingBlobs.end()) {
        Stream->WriteBuffer(Pending->second.Content.data(),
                            static_cast<LongInt>(Pending->second.Content.size()));
    } else if (Byte* Rec = CurrentRecordBytes()) {
        TDbfFieldDef* Def = DbfFieldOf(Field);
        Integer Block = 0;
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
    Stream->SetPosition(0);
    return Stream;
}

void TDbf::BlobReleased(TField* Field, const AnsiString& Content) {
    Integer ReadSize = 0;
    if (FPendingBlobs.find(Field->GetFieldNo()) == FPendingBlobs.end()) {
        // The size of the memo as it stands in the file decides whether a
        // rewrite fits in place.
        if (Byte* Rec = CurrentRecordBytes()) {
            TDbfFieldDef* Def = DbfFieldOf(Field);
            Integer Block = 0;
            if (Def && FDbfFile->DecodeField(Def, ftInteger, true, &Block, Rec) && Block > 0) {
                TMemoryStream Old;
                FDbfFile->GetMemoFile()->ReadMemo(Block, &Old);
                ReadSize = static_cast<Integer>(Old.GetSize());
            }
        }
    } else
        ReadSize = FPendingBlobs[Field->GetFieldNo()].ReadSize;
    FPendingBlobs[Field->GetFieldNo()] = {Content, ReadSize};
    const TDataSetState S = GetState();
    if (S != dsCalcFields && S != dsFilter && S != dsNewValue) DataEvent(deFieldChange, FieldInfo(Field));
}

void TDbf::WritePendingBlobs(Byte* Record) {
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
        FDbfFile->DecodeField(Def, ftInteger, true, &Block, Record);
        TStringStream Stream(Content);
        FDbfFile->GetMemoFile()->WriteMemo(Block, Blob.ReadSize, &Stream);
        FDbfFile->EncodeField(Def, ftInteger, true, Record, &Block);
    }
    FPendingBlobs.clear();
}

Integer TDbf::Translate(const char* Src, char* Dest, bool ToOem) {
    if (!Src || !Dest) return 0;
    const Integer Len = static_cast<Integer>(std::strlen(Src));
    const Integer Ansi = static_cast<Integer>(GetACP());
    const Integer TableCP = FDbfFile ? FDbfFile->GetUseCodePage() : Ansi;
    Integer N;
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
    if (static_cast<TBookmarkFlag>(Buffer[BufFlag]) != bfInserted)
        FCursor->SetSequentialRecNo(SequenceOf(Buffer));
}

void TDbf::InternalGotoBookmark(const void* Bookmark) {
    Integer RecNo;
    std::memcpy(&RecNo, Bookmark, sizeof(RecNo));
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
    return RecNo >= 1 && RecNo <= FDbfFile->GetRecordCount();
}

Integer TDbf::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
    const bool Has1 = Bookmark1.size() == 4, Has2 = Bookmark2.size() == 4;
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
    TRecordBuffer Buffer =
        GetState() == dsCalcFields ? GetCalcBuffer() : (IsEmpty() ? nullptr : ActiveBuffer());
    return Buffer ? SequenceOf(Buffer) : 0;
}

void TDbf::SetRecNo(Integer Value) {
    CheckBrowseMode();
    if (Value == GetRecNo()) return;
    DoBeforeScroll();
    FCursor->SetSequentialRecNo(Value);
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
    WritePendingBlobs(Rec);
    const Integer RecNo = FDbfFile->AppendRecord(Rec);
    if (RecNo > 0) FCursor->SetPhysicalRecNo(RecNo);
}

void TDbf::InternalEdit() {
    FEditingRecNo = FCursor->GetPhysicalRecNo();
    FPendingBlobs.clear();
    FDbfFile->LockForEdit(FEditingRecNo, reinterpret_cast<Byte*>(ActiveBuffer() + BufRecord));
}

void TDbf::InternalCancel() {
    FPendingBlobs.clear();
    if (FEditingRecNo > 0) FDbfFile->UnlockRecord(FEditingRecNo);
    FEditingRecNo = -1;
}

void TDbf::InternalPost() {
    TDataSet::InternalPost();
    Byte* Rec = reinterpret_cast<Byte*>(ActiveBuffer() + BufRecord);
    WritePendingBlobs(Rec);
    if (GetState() == dsEdit && FEditingRecNo > 0) {
        FDbfFile->RewriteRecord(FEditingRecNo, Rec);
        FEditingRecNo = -1;
    } else {
        const Integer RecNo = FDbfFile->AppendRecord(Rec);
        if (RecNo > 0) FCursor->SetPhysicalRecNo(RecNo);
    }
}

void TDbf::InternalDelete() {
    const Integer RecNo = FCursor->GetPhysicalRecNo();
    Byte* Rec = reinterpret_cast<Byte*>(ActiveBuffer() + BufRecord);
    FDbfFile->LockForEdit(RecNo, Rec);
    Rec[0] = '*';
    FDbfFile->NotifyIndexesDeleted(RecNo, Rec);
    FDbfFile->RewriteRecord(RecNo, Rec);
}
