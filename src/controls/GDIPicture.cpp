/*
 * Keeps an image as its undecoded file bytes in a memory stream and decodes them afresh whenever
 * the size is needed or the picture is drawn. Assign and the load methods fill the stream, and
 * FIsEmpty records whether its bytes count as a picture. Open checks that flag and the stream size
 * before any decoding, so code that replaces the bytes must set the flag before it measures or
 * draws.
 */
#include "controls/GDIPicture.h"

#include "controls/AdvGDIP.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"

#include <memory>

namespace {

// The picture's bytes as a library stream and the image on it (null when
// there is nothing to open).
struct TOpened {
    IStream* Stream = nullptr;
    std::unique_ptr<TGPImage> Image;
    ~TOpened() {
        // The image goes first because it was built on the stream. Members are destroyed only
        // after this body, so without the reset the stream would be released under a live image.
        Image.reset();
        if (Stream) Stream->Release();
    }
};

std::unique_ptr<TOpened> Open(bool Empty, TMemoryStream* Data) {
    if (Empty || Data->GetSize() == 0) return nullptr;
    auto O = std::make_unique<TOpened>();
    O->Stream = OpenImageStream(Data->GetMemory(), static_cast<std::size_t>(Data->GetSize()));
    O->Image.reset(new TGPImage(O->Stream));
    return O;
}

} // namespace

TGDIPPicture::TGDIPPicture() : FDatastream(new TMemoryStream()) {}

TGDIPPicture::~TGDIPPicture() {
    delete FDatastream;
}

void TGDIPPicture::Published(TPublisher& P) {
    P.Prop("OnClear", &TGDIPPicture::GetOnClear, &TGDIPPicture::SetOnClear);
}

void TGDIPPicture::Assign(TPersistent* Source) {
    // Starts as empty so that a source of an unsupported type, or null, ends that way; each branch
    // that obtains bytes sets the flag again.
    FIsEmpty = true;
    if (!Source) {
        FDatastream->Clear();
        FIsEmpty = true;
        Changed(this);
        if (FOnClear) FOnClear(this);
        return;
    }
    if (auto* P = dynamic_cast<TGDIPPicture*>(Source)) {
        // Assigned to itself it keeps its bytes: clearing first would lose them.
        if (P != this) {
            FDatastream->Clear();
            FDatastream->LoadFromStream(P->FDatastream);
        }
        FIsEmpty = FDatastream->GetSize() == 0;
        Changed(this);
    } else if (auto* B = dynamic_cast<TBitmap*>(Source)) {
        TMemoryStream Temp;
        // Goes through a temporary stream, so the bitmap ends up stored as file bytes like any
        // other picture.
        B->SaveToStream(&Temp);
        FDatastream->Clear();
        FDatastream->LoadFromStream(&Temp);
        FIsEmpty = false;
        Changed(this);
    } else if (auto* Pic = dynamic_cast<TPicture*>(Source)) {
        // A picture without a graphic has nothing to save: stays empty.
        if (TGraphic* G = Pic->GetGraphic()) {
            TMemoryStream Temp;
            G->SaveToStream(&Temp);
            FDatastream->Clear();
            FDatastream->LoadFromStream(&Temp);
            FIsEmpty = false;
            Changed(this);
        }
    }
    ReadImageSize();
}

void TGDIPPicture::LoadFromFile(const AnsiString& FileName) {
    // The try also covers the handler, the measuring and Changed: an Exception from any of them
    // discards the bytes just loaded.
    try {
        FDatastream->LoadFromFile(FileName);
        FIsEmpty = false;
        if (FOnClear) FOnClear(this);
        ReadImageSize();
        Changed(this);
    } catch (const Exception&) {
        // A file that cannot be read leaves the picture empty.
        FDatastream->Clear();
        FIsEmpty = true;
    }
}

void TGDIPPicture::LoadFromStream(TStream* Stream) {
    if (!Stream) return;
    FDatastream->LoadFromStream(Stream);
    FIsEmpty = false;
    ReadImageSize();
    Changed(this);
}

void TGDIPPicture::LoadFromResourceName(HINSTANCE Instance, const AnsiString& Name) {
    // A missing resource leaves the current picture as it was.
    if (!FindResourceA(Instance, Name.c_str(), RT_RCDATA)) return;
    TResourceStream Stream(Instance, Name, RT_RCDATA);
    LoadFromStream(&Stream);
}

void TGDIPPicture::SaveToStream(TStream* Stream) {
    if (Stream) FDatastream->SaveToStream(Stream);
}

// Used when the "Data" property is read back. Unlike LoadFromStream it neither measures the image
// nor calls Changed.
void TGDIPPicture::ReadData(TStream* Stream) {
    FDatastream->LoadFromStream(Stream);
    FIsEmpty = false;
}

void TGDIPPicture::WriteData(TStream* Stream) {
    SaveToStream(Stream);
}

void TGDIPPicture::DefineProperties(TFiler* Filer) {
    // The last argument makes "Data" be written only when there is a picture.
    Filer->DefineBinaryProperty("Data", TStreamProc(this, &TGDIPPicture::ReadData),
                                TStreamProc(this, &TGDIPPicture::WriteData), !FIsEmpty);
}

// Returns false and leaves the previous width and height untouched when there is nothing to open.
bool TGDIPPicture::ReadImageSize() {
    auto O = Open(FIsEmpty, FDatastream);
    if (!O) return false;
    FWidth = static_cast<Integer>(O->Image->GetWidth());
    FHeight = static_cast<Integer>(O->Image->GetHeight());
    return true;
}

void TGDIPPicture::Draw(TCanvas* ACanvas, const TRect& Rect) {
    auto O = Open(FIsEmpty, FDatastream);
    if (!O) return;
    TGPGraphics Graphics(ACanvas->GetHandle());
    // Bitmaps are drawn through the canvas so that their transparent colour is honoured; other
    // formats go to GDI+.
    if (O->Image->GetFormat() == ifBMP) {
        TBitmap Bitmap;
        // The bitmap loads from the current position, so the stream must be rewound first.
        FDatastream->Seek(Int64(0), soBeginning);
        Bitmap.LoadFromStream(FDatastream);
        Bitmap.SetTransparentMode(tmAuto);
        Bitmap.SetTransparent(true);
        ACanvas->StretchDraw(Rect, &Bitmap);
    } else {
        FWidth = static_cast<Integer>(O->Image->GetWidth());
        FHeight = static_cast<Integer>(O->Image->GetHeight());
        // Takes a width and height, not a right and bottom edge: a Rect of 10, 20, 110, 70 is
        // drawn at 10, 20 with size 100 by 50.
        Graphics.DrawImage(O->Image.get(), Rect.Left, Rect.Top, Rect.Right - Rect.Left,
                           Rect.Bottom - Rect.Top);
    }
}
