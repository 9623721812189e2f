/*
 * Wraps the system clipboard in an object that counts its opens. The methods that write open it,
 * empty it and then put one new content there, so formats left by earlier writers are gone. Assign
 * and AssignTo carry graphics and hand objects they do not recognise to the inherited versions.
 * The text and byte reads go straight to the window layer without calling Open.
 */
#include "platform/vcl/Clipbrd.h"

#include "platform/vcl/Graphics.h"

#include "platform/rtl/ScopeGuard.h"

#include "platform/win/Clipboard.h"
#include "platform/win/Gdi.h"

void TClipboard::Open() {
    // Just the step from 0 to 1 opens the system clipboard. A failed open puts the count back to
    // 0, so the next Open tries again.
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
    // A failed read gives an empty vector, which a caller cannot tell from empty data.
    if (!GetClipboardBytes(Format, Data)) return {};
    return std::vector<Byte>(Data.begin(), Data.end());
}

void TClipboard::Assign(TPersistent* Source) {
    TGraphic* G = dynamic_cast<TGraphic*>(Source);
    if (auto* P = dynamic_cast<TPicture*>(Source)) G = P->GetGraphic();
    // Graphics of a class with a clipboard format put themselves there.
    if (G && TPicture::ClipboardFormatOf(G->ClassType()) != 0) {
        Open();
        // The guard closes the clipboard also when SaveToClipboardFormat raises, which keeps the
        // open count balanced.
        ScopeGuard Closing([this] { Close(); });
        EmptyClipboard();
        G->SaveToClipboardFormat();
        return;
    }
    inherited::Assign(Source);
}

void TClipboard::AssignTo(TPersistent* Dest) {
    if (auto* P = dynamic_cast<TPicture*>(Dest)) {
        // The first format on the clipboard that a picture class reads.
        for (UINT F = EnumClipboardFormats(0); F != 0; F = EnumClipboardFormats(F))
            if (TPicture::SupportsClipboardFormat(F)) {
                P->LoadFromClipboardFormat(F);
                return;
            }
        throw EInvalidGraphic("Unsupported clipboard format");
    }
    if (auto* B = dynamic_cast<TBitmap*>(Dest)) {
        B->LoadFromClipboardFormat(CF_BITMAP);
        return;
    }
    inherited::AssignTo(Dest);
}

TClipboard* Clipboard() {
    static TClipboard Instance;
    return &Instance;
}
