/*
 * Carries blob values between the data set's blob streams and strings, variants, other streams and
 * files. The field keeps no bytes itself: a read or write asks the data set for a stream, and a
 * holder frees it on the way out. Wide-string and variant access goes through the string methods,
 * and file access through the stream methods. FModified links the parts: while it is set, the null
 * test asks the stream instead of the record buffer, and FreeBuffers closes the blob and clears
 * it.
 */
#include "platform/db/BlobField.h"

#include "platform/db/DBTypeInfo.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Unicode.h"

#include <cstring>

namespace {

// Frees a blob stream handed out by the data set, also when reading fails:
// the data set may store the stream's content when it is released.
class TStreamHolder {
public:
    explicit TStreamHolder(TStream* S) : FStream(S) {}
    ~TStreamHolder() {
        if (FStream) FStream->Free();
    }
    // Not copyable, since two holders of one stream would both free it.
    TStreamHolder(const TStreamHolder&) = delete;
    TStreamHolder& operator=(const TStreamHolder&) = delete;
    TStream* operator->() const { return FStream; }
    TStream* Get() const { return FStream; }

private:
    TStream* FStream;
};

} // namespace

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftBlob);
}

void TBlobField::SetFieldType(TFieldType Value) {
    // A type outside the blob family is ignored without an error: after SetFieldType(ftString) the
    // field keeps the type it had.
    if (IsBlobType(Value)) SetDataType(Value);
}

bool TBlobField::GetIsNull() {
    if (FModified) {
        // A value written through a stream is not in the buffer yet.
        return GetBlobSize() == 0;
    }
    return TField::GetIsNull();
}

Integer TBlobField::GetBlobSize() {
    if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {GetDisplayName()});
    TStreamHolder Stream(FDataSet->CreateBlobStream(this, bmRead));
    if (!Stream.Get()) return 0;
    const Int64 Size = Stream->GetSize();
    // Stream sizes are 64-bit and the result is 32-bit, so a blob of 3 GB reports 2147483647
    // instead of wrapping to a negative number.
    return Size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<Integer>(Size);
}

AnsiString TBlobField::GetAsString() {
    if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {GetDisplayName()});
    TStreamHolder Stream(FDataSet->CreateBlobStream(this, bmRead));
    if (!Stream.Get()) return AnsiString();
    AnsiString Result;
    // Read what is there rather than trusting the size to the byte.
    char Chunk[4096];
    Stream->SetPosition(0);
    for (;;) {
        const LongInt N = Stream->Read(Chunk, sizeof(Chunk));
        if (N <= 0) break;
        Result.append(Chunk, static_cast<std::size_t>(N));
    }
    return Result;
}

void TBlobField::SetAsString(const AnsiString& Value) {
    if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {GetDisplayName()});
    TStreamHolder Stream(FDataSet->CreateBlobStream(this, bmWrite));
    if (!Stream.Get()) return;
    // For an empty value the write stream is still opened and released, just without a write.
    // Clear depends on this path.
    if (!Value.empty()) Stream->WriteBuffer(Value.data(), static_cast<LongInt>(Value.size()));
}

WideString TBlobField::GetAsWideString() {
    return AnsiToWide(GetAsString());
}

void TBlobField::SetAsWideString(const WideString& Value) {
    SetAsString(WideToAnsi(Value));
}

Variant TBlobField::GetAsVariant() {
    // The null test comes first; otherwise a null blob would come back as an empty string.
    if (GetIsNull()) return Null();
    return Variant(GetAsString());
}

void TBlobField::SetVarValue(const Variant& Value) {
    SetAsString(VarToStr(Value));
}

void TBlobField::Clear() {
    SetAsString(AnsiString());
}

void TBlobField::LoadFromStream(TStream* Stream) {
    if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {GetDisplayName()});
    TStreamHolder Blob(FDataSet->CreateBlobStream(this, bmWrite));
    // A count of 0 asks CopyFrom for the whole source from its start, wherever Stream stood before
    // the call.
    if (Blob.Get()) Blob->CopyFrom(Stream, 0);
}

void TBlobField::SaveToStream(TStream* Stream) {
    if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {GetDisplayName()});
    TStreamHolder Blob(FDataSet->CreateBlobStream(this, bmRead));
    if (Blob.Get()) Stream->CopyFrom(Blob.Get(), 0);
}

void TBlobField::LoadFromFile(const AnsiString& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

void TBlobField::SaveToFile(const AnsiString& FileName) {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

void TBlobField::FreeBuffers() {
    if (!FModified) return;
    // CloseBlob runs before the flag is cleared, so the field still counts as modified during that
    // call.
    if (FDataSet) FDataSet->CloseBlob(this);
    FModified = false;
}

void TBlobField::GetText(AnsiString& Text, bool DisplayText) {
    (void)DisplayText;
    // Binary content is not shown; its kind is, "(BLOB)" or "(blob)" when empty.
    AnsiString Kind = GetDataType() == ftGraphic ? "GRAPHIC" : "BLOB";
    if (GetIsNull())
        for (char& C : Kind)
            C = static_cast<char>(C - 'A' + 'a');
    Text = "(" + Kind + ")";
}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) {
    // The base constructor has already set ftBlob; this replaces it.
    SetDataType(ftMemo);
    SetTransliterate(true);
}

void TMemoField::GetText(AnsiString& Text, bool DisplayText) {
    (void)DisplayText;
    Text = GetIsNull() ? "(memo)" : "(MEMO)";
}

TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) {
    SetDataType(ftGraphic);
}

void TBlobField::Published(TPublisher& P) {
    P.Prop("BlobType", &TBlobField::GetBlobType, &TBlobField::SetBlobType);
    P.Prop("Size", &TField::GetSize, &TField::SetSize).Default(0);
}
