// The GIF picture as a graphic: frames, assignment, drawing, the clipboard.
#include "controls/JvGIF.h"

#include "controls/JvAni.h"
#include "platform/vcl/Icons.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/win/Clipboard.h"

#include <memory>

namespace {

// The static Registration object below runs this constructor before main, so TPicture knows the
// format before program code asks for it, and the destructor withdraws the class at exit.
struct TGIFRegistration {
    TGIFRegistration() {
        TPicture::RegisterFileFormat("gif", "CompuServe GIF Image", TJvGIFImage::ClassRef());
        TPicture::RegisterClipboardFormat(CF_JVGIF(), TJvGIFImage::ClassRef());
        RegisterClasses({TJvGIFFrame::ClassRef(), TJvGIFImage::ClassRef()});
    }
    ~TGIFRegistration() { TPicture::UnregisterGraphicClass(TJvGIFImage::ClassRef()); }
};
const TGIFRegistration Registration;

} // namespace

UINT CF_JVGIF() {
    // Registered on the first call and kept, which lets the static registration above call it
    // without depending on the order in which globals are initialised.
    static const UINT Format = RegisterClipboardFormatA("JvGIF Image");
    return Format;
}

TJvGIFImage::TJvGIFImage() {
    ResetImage();
    SetTransparent(true);
}

TJvGIFImage::~TJvGIFImage() {
    // Detached first, so that no handler is called for a picture that is being taken apart.
    SetOnChange(nullptr);
    ClearItems();
}

void TJvGIFImage::ClearItems() {
    for (TJvGIFFrame* F : FItems)
        delete F;
    FItems.clear();
}

void TJvGIFImage::ResetImage() {
    // A new data object instead of clearing the old one, because other pictures may still share it
    // after an Assign.
    FData = std::make_shared<TGIFData>();
    ClearItems();
    FCorrupt = false;
    FFrameIndex = -1;
    FBackgroundColor = clNone;
    FRepeatCount = 1;
    FLooping = false;
    FVersion = 0;
}

TStrings* TJvGIFImage::GetComment() const {
    return FData->Comment;
}

// An index outside the frames is ignored without an error, so this method cannot bring back the -1
// of a reset picture.
void TJvGIFImage::SetFrameIndex(Integer Value) {
    if (Value < 0 || Value >= GetCount() || Value == FFrameIndex) return;
    FFrameIndex = Value;
    Changed(this);
}

Integer TJvGIFImage::AppendFrame(TGraphic* Graphic) {
    auto* F = new TJvGIFFrame(this);
    FItems.push_back(F);
    FFrameIndex = GetCount() - 1;
    F->Assign(Graphic);
    // One frame is marked 87a (1); a second raises the picture to 89a (2). Changed is not called
    // here, so a caller that wants observers told must do it, as Assign does at its end.
    if (FVersion == 0) FVersion = 1;
    if (GetCount() > 1) FVersion = 2;
    return FFrameIndex;
}

// The screen is the smallest area from the origin that holds every frame: a 50-wide frame at left
// 10 and a 40-wide one at left 0 give a width of 60. A decoded bitmap that is not empty takes
// precedence over the size stored in the frame's item.
void TJvGIFImage::RecalcScreenSize() {
    Integer W = 0, H = 0;
    for (TJvGIFFrame* F : FItems) {
        const Integer FW = F->FBitmap && !F->FBitmap->GetEmpty() ? F->FBitmap->GetWidth() : F->FItem->Width;
        const Integer FH = F->FBitmap && !F->FBitmap->GetEmpty() ? F->FBitmap->GetHeight() : F->FItem->Height;
        W = std::max(W, F->FTopLeft.x + FW);
        H = std::max(H, F->FTopLeft.y + FH);
    }
    FScreenWidth = W;
    FScreenHeight = H;
}

void TJvGIFImage::EncodeAllFrames(bool ReDecode) {
    for (TJvGIFFrame* F : FItems) {
        // An existing code stream is kept as it is; encoding again could alter its bytes.
        if (!F->FItem->ZipData.empty()) continue;
        F->EncodeBitmap();
        // A bitmap without a palette may have lost colours in encoding. Dropping the cached one
        // makes GetBitmap decode the new data, so the screen shows what the file will hold.
        if (ReDecode && F->FBitmap && F->FBitmap->GetPaletteColors().empty()) {
            try {
                F->FBitmap.reset();
                F->GetBitmap();
            } catch (const EAbort&) {
                // an abandoned re-decode leaves the frame to decode later
            }
        }
    }
    // A loop of its own, because the frames skipped above also need their graphic-control
    // extension brought up to date.
    for (TJvGIFFrame* F : FItems)
        F->SyncGraphicControl();
}

TBitmap* TJvGIFImage::CurrentBitmap() {
    if (FItems.empty()) {
        FFrameIndex = 0;
        TBitmap Empty;
        // Assign takes its bitmap branch, which resets the picture and appends the empty bitmap as
        // a frame, so FItems[0] exists below.
        Assign(&Empty);
        if (FItems.empty()) AppendFrame(&Empty);
        return FItems[0]->GetBitmap();
    }
    const Integer I = FFrameIndex >= 0 && FFrameIndex < GetCount() ? FFrameIndex : 0;
    return FItems[static_cast<std::size_t>(I)]->GetBitmap();
}

// ------------------------------------------------------------------ TGraphic
bool TJvGIFImage::GetEmpty() const {
    if (FItems.empty()) return true;
    const TJvGIFFrame* F =
        FItems[static_cast<std::size_t>(FFrameIndex >= 0 && FFrameIndex < GetCount() ? FFrameIndex : 0)];
    // Either a bitmap or a code stream makes the frame count as filled, so a picture loaded but
    // not yet decoded is not empty.
    if (F->FBitmap) return false;
    return F->FItem->ZipData.empty();
}

Integer TJvGIFImage::GetWidth() const {
    // Unlike CurrentBitmap and GetEmpty, the size does not fall back to frame 0: with an index of
    // -1 it is 0 even when frames exist.
    if (GetEmpty() || FFrameIndex < 0 || FFrameIndex >= GetCount()) return 0;
    return FItems[static_cast<std::size_t>(FFrameIndex)]->GetWidth();
}

Integer TJvGIFImage::GetHeight() const {
    if (GetEmpty() || FFrameIndex < 0 || FFrameIndex >= GetCount()) return 0;
    return FItems[static_cast<std::size_t>(FFrameIndex)]->GetHeight();
}

void TJvGIFImage::SetWidth(Integer) {
    throw EInvalidGraphicOperation("Cannot change the Size of a GIF image");
}

void TJvGIFImage::SetHeight(Integer) {
    throw EInvalidGraphicOperation("Cannot change the Size of a GIF image");
}

bool TJvGIFImage::GetTransparent() const {
    // The constructor sets the inherited flag for every picture, so it is not enough alone; at
    // least one frame must also name a transparent colour.
    if (!TGraphic::GetTransparent()) return false;
    for (const TJvGIFFrame* F : FItems)
        if (F->FTransparentColor != clNone) return true;
    return false;
}

void TJvGIFImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (FFrameIndex >= 0 && FFrameIndex < GetCount())
        FItems[static_cast<std::size_t>(FFrameIndex)]->Draw(ACanvas, Rect, GetTransparent());
}

void TJvGIFImage::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (Source == nullptr) {
        ResetImage();
    } else if (auto* G = dynamic_cast<TJvGIFImage*>(Source)) {
        // The file-level data is shared, not copied, and Equals compares just this pointer. The
        // frames below are new objects, since each picture deletes its own.
        FData = G->FData;
        FVersion = G->FVersion;
        FBackgroundColor = G->FBackgroundColor;
        FRepeatCount = G->FRepeatCount;
        FLooping = G->FLooping;
        FCorrupt = G->FCorrupt;
        ClearItems();
        for (TJvGIFFrame* S : G->FItems) {
            auto* F = new TJvGIFFrame(this);
            FItems.push_back(F);
            F->FItem->BitsPerPixel = S->FItem->BitsPerPixel;
            F->Assign(S);
            F->FLocalColors = S->FLocalColors;
        }
        FScreenWidth = G->FScreenWidth;
        FScreenHeight = G->FScreenHeight;
        FFrameIndex = G->FFrameIndex;
    } else if (auto* F = dynamic_cast<TJvGIFFrame*>(Source)) {
        ResetImage();
        if (F->FOwner != nullptr) {
            const TGIFData& S = *F->FOwner->FData;
            FData->AspectRatio = S.AspectRatio;
            FData->BitsPerPixel = S.BitsPerPixel;
            FData->ColorResBits = S.ColorResBits;
            FData->ColorMap = S.ColorMap;
        }
        auto* New = new TJvGIFFrame(this);
        FItems.push_back(New);
        FFrameIndex = GetCount() - 1;
        New->Assign(F);
        if (FVersion == 0) FVersion = 1;
    } else if (auto* B = dynamic_cast<TBitmap*>(Source)) {
        ResetImage();
        AppendFrame(B);
    } else if (auto* A = dynamic_cast<TJvAni*>(Source)) {
        AssignFromAni(A);
    } else {
        inherited::Assign(Source);
        return;
    }
    Changed(this);
}

void TJvGIFImage::AssignTo(TPersistent* Dest) {
    if (auto* G = dynamic_cast<TJvGIFImage*>(Dest)) {
        G->Assign(this);
        return;
    }
    auto* Graphic = dynamic_cast<TGraphic*>(Dest);
    if (Graphic == nullptr) {
        inherited::AssignTo(Dest);
        return;
    }
    if (GetEmpty()) {
        // Assigning null is how an empty picture clears the target.
        Graphic->Assign(nullptr);
    } else if (FFrameIndex < 0) {
        // With no current frame, CurrentBitmap supplies frame 0.
        Graphic->Assign(CurrentBitmap());
    } else {
        FItems[static_cast<std::size_t>(FFrameIndex)]->AssignTo(Dest);
    }
}

// Every step becomes a frame of the image of the same number, shown for
// the step's rate.
void TJvGIFImage::AssignFromAni(TJvAni* Ani) {
    ResetImage();
    FBackgroundColor = clWindow;
    for (Integer I = 0; I < Ani->GetStepCount(); ++I) {
        TJvIconFrame* Step = Ani->StepFrames(I);
        TIcon* Icon = Ani->IconImages(I);
        // A step past the images shows the image its sequence names.
        if (Icon == nullptr && Step != nullptr) Icon = Step->GetIcon();
        // A step without an image is dropped, so the picture can end up with fewer frames than the
        // animation has steps.
        if (Icon == nullptr) continue;
        const std::uint32_t Rate =
            Step ? static_cast<std::uint32_t>(Step->GetRate()) : Ani->GetHeader().JifRate;
        AppendFrame(Icon);
        // The delay is a 16-bit field, so larger values stop at 65535; a plain cast would turn
        // 70000 into 4464.
        FItems.back()->FAnimationDelay =
            static_cast<Word>(std::min<Cardinal>(TJvAni::RateToInterval(Rate), 0xFFFF));
    }
}

// ------------------------------------------------------------------ clipboard
void TJvGIFImage::LoadFromClipboardFormat(UINT AFormat) {
    TClipboard* C = Clipboard();
    // The GIF format wins whatever AFormat asks for, because a bitmap would carry one frame only.
    if (C->HasFormat(CF_JVGIF())) {
        const std::vector<Byte> Data = C->GetBuffer(CF_JVGIF());
        TMemoryStream S;
        S.Write(Data.data(), static_cast<LongInt>(Data.size()));
        S.SetPosition(0);
        std::uint32_t Length = 0;
        if (S.GetSize() >= 4) S.ReadBuffer(&Length, 4);
        // Clipboard memory can be larger than what was stored, so the length prefix marks the end,
        // limited to the bytes present: in a 1024-byte block a prefix of 900 reads 900 and one of
        // 2000 reads 1020. With fewer than 4 bytes the length stays 0.
        ReadGIF(&S, std::min<Int64>(Length, S.GetSize() - S.GetPosition()), false);
        if (!FItems.empty()) {
            FFrameIndex = 0;
            if (C->HasFormat(CF_BITMAP)) {
                auto B = std::make_unique<TBitmap>();
                B->Assign(C);
                // Frame 0 was read without decoding; the ready bitmap spares that step on first
                // use.
                FItems[0]->FBitmap = std::move(B);
            }
        }
        return;
    }
    TBitmap B;
    B.LoadFromClipboardFormat(AFormat);
    Assign(&B);
}

void TJvGIFImage::SaveToClipboardFormat() {
    if (FItems.empty()) return;
    // Both formats go in under the caller's open, the bitmap first.
    FItems[0]->GetBitmap()->SaveToClipboardFormat();
    // One frame without a code stream is enough to leave only the bitmap on the clipboard. Running
    // EncodeAllFrames beforehand gives such frames their stream.
    for (TJvGIFFrame* F : FItems)
        if (F->FItem->ZipData.empty()) return;
    TMemoryStream S;
    // WriteData puts the 4-byte length ahead of the file, the prefix LoadFromClipboardFormat reads
    // first; SaveToStream would leave it out.
    WriteData(&S);
    SetClipboardBytes(CF_JVGIF(), S.GetMemory(), static_cast<std::size_t>(S.GetSize()));
}
