// TClipboard: the framework's view of the clipboard (text, pictures and
// registered formats as bytes), over the window layer's clipboard.
#pragma once

#include "platform/rtl/Persistent.h"
#include "platform/win/WinDefs.h"

#include <cstddef>
#include <vector>

class TClipboard : public TPersistent {
    K_CLASS(TClipboard, TPersistent)
public:
    // Nested opens share one open of the clipboard.
    void Open();
    void Close();
    void Clear();
    bool HasFormat(UINT Format) const;
    Integer GetFormatCount() const;
    AnsiString GetAsText() const;
    void SetAsText(const AnsiString& Value);
    // Bitmaps and pictures holding bitmaps go in as CF_BITMAP.
    void Assign(TPersistent* Source) override;
    void SetBuffer(UINT Format, const void* Buffer, std::size_t Size);
    std::vector<Byte> GetBuffer(UINT Format) const;

protected:
    // Copies the clipboard's bitmap into a TBitmap or TPicture.
    void AssignTo(TPersistent* Dest) override;

private:
    int FOpenRefCount = 0;
};

// The one clipboard object.
TClipboard* Clipboard();
