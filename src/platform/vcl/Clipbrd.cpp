#include "platform/vcl/Clipbrd.h"

#include "platform/vcl/Graphics.h"

#include "platform/win/Clipboard.h"
#include "platform/win/Gdi.h"

void TClipboard::Open() {
    if (FOpenRefCount++ == 0 && !OpenClipboard(nullptr)) {
        FOpenRefCount = 0;
        throw Exception("Cannot open clipboard");
    }
}

void TClipboard::Close() {
    if (FOpenRefCount == 0) return;
    if (--FOpenRefCount == 0) CloseClipboard();
}

void TClipboard::Clear() {
    Open();
    EmptyClipboard();
    Close();
}

bool TClipboard::HasFormat(UINT Format) const {
    return IsClipboardFormatAvailable(Format) != 0;
}

Integer TClipboard::GetFormatCount() const {
    return CountClipboardFormats();
}

AnsiString TClipboard::GetAsText() const {
    AnsiString S;
    if (!GetClipboardText(S)) return "";
    return S;
}

void TClipboard::SetAsText(const AnsiString& Value) {
    Open();
    EmptyClipboard();
    SetClipboardText(Value);
    Close();
}

void TClipboard::SetBuffer(UINT Format, const void* Buffer, std::size_t Size) {
    Open();
    EmptyClipboard();
    SetClipboardBytes(Format, Buffer, Size);
    Close();
}

std::vector<Byte> TClipboard::GetBuffer(UINT Format) const {
    std::vector<BYTE> Data;
    if (!GetClipboardBytes(Format, Data)) return {};
    return std::vector<Byte>(Data.begin(), Data.end());
}

void TClipboard::Assign(TPersistent* Source) {
    TBitmap* B = dynamic_cast<TBitmap*>(Source);
    if (auto* P = dynamic_cast<TPicture*>(Source)) B = dynamic_cast<TBitmap*>(P->GetGraphic());
    if (B) {
        Open();
        EmptyClipboard();
        SetClipboardBitmap(B->GetHandle());
        Close();
        return;
    }
    inherited::Assign(Source);
}

void TClipboard::AssignTo(TPersistent* Dest) {
    TBitmap* B = dynamic_cast<TBitmap*>(Dest);
    if (auto* P = dynamic_cast<TPicture*>(Dest)) B = P->GetBitmap();
    if (B) {
        HBITMAP H = GetClipboardBitmap();
        if (!H) throw EInvalidGraphic("Unsupported clipboard format");
        B->SetHandle(H); // the bitmap takes the handle over
        return;
    }
    inherited::AssignTo(Dest);
}

TClipboard* Clipboard() {
    static TClipboard Instance;
    return &Instance;
}
