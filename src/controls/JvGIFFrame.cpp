// One frame of a GIF picture and its extensions.
#include "controls/JvGIF.h"

#include "controls/JvColorReduction.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/win/Gdi.h"
#include "support/JvControlUtils.h"

#include <cstring>

// ------------------------------------------------------------------ extension
TExtension::TExtension() = default;
TExtension::~TExtension() = default;

// Gives how many bytes of Fixed belong to the kind; comments and other kinds have none.
// SyncGraphicControl sets the first five of a graphic extension's six.
Integer TExtension::FixedSize() const {
    switch (Kind) {
    case etGraphic:
        return 6;
    case etPlainText:
        return 13;
    case etApplication:
        return 12;
    default:
        return 0;
    }
}

void TExtension::Assign(TPersistent* Source) {
    auto* E = dynamic_cast<TExtension*>(Source);
    if (E == nullptr) {
        inherited::Assign(Source);
        return;
    }
    Kind = E->Kind;
    std::memcpy(Fixed, E->Fixed, sizeof(Fixed));
    if (E->Data) {
        if (!Data) Data = std::make_unique<TStringList>();
        Data->Assign(E->Data.get());
    }
}

TGIFData::TGIFData() : Comment(new TStringList) {}
TGIFData::~TGIFData() {
    delete Comment;
}

// ------------------------------------------------------------------ frame
TJvGIFFrame::TJvGIFFrame(TJvGIFImage* AOwner) : FOwner(AOwner) {
    ResetFrame();
}

TJvGIFFrame::~TJvGIFFrame() = default;

// A new item is made instead of clearing the old one, because Assign lets frames share an item and
// the others must keep theirs.
void TJvGIFFrame::NewItem() {
    FItem = std::make_shared<TGIFItem>();
}

// FBitmap and FExtensions are not touched; Assign drops or replaces the bitmap itself.
void TJvGIFFrame::ResetFrame() {
    NewItem();
    FGrayScale = false;
    FCorrupt = false;
    FTransparentColor = clNone;
    FTopLeft = TPoint{0, 0};
    FInterlaced = false;
    FLocalColors = false;
    FAnimationDelay = 0;
    FDisposal = 0;
}

const TGIFColorTable& TJvGIFFrame::GetColorTable() const {
    // The picture's shared table is used only when the frame is not marked as having its own, has
    // an owner, and its item carries no colours.
    if (FLocalColors || FOwner == nullptr || FItem->ColorMap.Count > 0) return FItem->ColorMap;
    return FOwner->FData->ColorMap;
}

Integer TJvGIFFrame::GetColorCount() const {
    return GetColorTable().Count;
}

void TJvGIFFrame::SetTopLeft(TPoint Value) {
    FTopLeft = Value;
    if (FOwner) FOwner->RecalcScreenSize();
}

namespace {
// The largest side a bitmap file may declare.
constexpr Integer MaxBitmapSide = 0x8000;

// The decoded file read where it lies, not copied into a stream of its own.
class TReadOnlyBytes : public TCustomMemoryStream {
public:
    explicit TReadOnlyBytes(const TGIFBytes& Bytes) {
        // The stream reads the bytes where they are, so they must outlive it. Write takes nothing,
        // which keeps the constant data behind the cast unchanged.
        SetPointer(const_cast<Byte*>(Bytes.data()), static_cast<Int64>(Bytes.size()));
    }
    LongInt Write(const void*, LongInt) override { return 0; }
};
} // namespace

TBitmap* TJvGIFFrame::GetBitmap() {
    // The bitmap is decoded on first use and then kept, and the frame owns it. An empty one counts
    // as not there, so a call after a failed decode tries again. A frame without coded data gives
    // an empty bitmap, not null.
    if (FBitmap && !FBitmap->GetEmpty()) return FBitmap.get();
    FBitmap = std::make_unique<TBitmap>();
    if (!FItem->ZipData.empty()) {
        const TGIFProgress NoProgress;
        const TGIFProgress& Progress = FOwner ? FOwner->OnProgress : NoProgress;
        const Integer W = FItem->Width, H = FItem->Height, Bits = FItem->BitsPerPixel;
        if (W > 0 && H > 0 && W <= MaxBitmapSide && H <= MaxBitmapSide) {
            // Straight into the bitmap's pixels: a large frame is written once.
            const std::vector<std::uint32_t> Palette = GIFFramePalette(Bits, GetColorTable());
            std::vector<COLORREF> Colors(Palette.size());
            // A palette word has red at bit 16, a COLORREF has it at bit 0, so 0xFF8000 becomes
            // 0x0080FF.
            for (std::size_t I = 0; I < Palette.size(); ++I)
                Colors[I] = RGB((Palette[I] >> 16) & 0xFF, (Palette[I] >> 8) & 0xFF, Palette[I] & 0xFF);
            // GIFFramePalette gives 2, 16 or 256 entries, so the size alone tells the format.
            const TPixelFormat Format = Palette.size() == 2 ? pf1bit : Palette.size() == 16 ? pf4bit : pf8bit;
            try {
                std::uint32_t* Pixels = FBitmap->NewIndexedImage(W, H, Format, std::move(Colors));
                DecodeGIFFramePixels(FItem->ZipData, W, H, Bits, Palette, FInterlaced, GIFTolerateCorruption,
                                     FCorrupt, Pixels, Progress);
            } catch (...) {
                // No half-decoded picture is kept.
                FBitmap = std::make_unique<TBitmap>();
                throw;
            }
            FBitmap->SetModified(true);
        } else {
            // Sizes a bitmap refuses: as its file would be refused.
            const TGIFBytes File = DecodeGIFFrame(FItem->ZipData, W, H, Bits, GetColorTable(), FInterlaced,
                                                  GIFTolerateCorruption, FCorrupt, Progress);
            TReadOnlyBytes S(File);
            FBitmap->LoadFromStream(&S);
        }
        if (FCorrupt && FOwner) FOwner->FCorrupt = true;
    }
    return FBitmap.get();
}

// Asking for the size can decode the whole frame, and so can throw. With neither a bitmap nor
// coded data the answer is 0 and no bitmap is made.
Integer TJvGIFFrame::GetWidth() {
    if (!FBitmap && FItem->ZipData.empty()) return 0;
    return GetBitmap()->GetWidth();
}

Integer TJvGIFFrame::GetHeight() {
    if (!FBitmap && FItem->ZipData.empty()) return 0;
    return GetBitmap()->GetHeight();
}

TStringList* TJvGIFFrame::FindComment(bool Create) {
    // The search runs from the back, so the last comment extension is the one read and written.
    // The result can be null only when Create is false.
    for (auto It = FExtensions.rbegin(); It != FExtensions.rend(); ++It)
        if ((*It)->Kind == etComment) {
            if (!(*It)->Data && Create) (*It)->Data = std::make_unique<TStringList>();
            return (*It)->Data.get();
        }
    if (!Create) return nullptr;
    auto E = std::make_unique<TExtension>();
    E->Kind = etComment;
    E->Data = std::make_unique<TStringList>();
    TStringList* Lines = E->Data.get();
    FExtensions.push_back(std::move(E));
    return Lines;
}

TStrings* TJvGIFFrame::GetComment() {
    // Even reading adds a comment extension when there is none; SyncGraphicControl removes it if
    // it is still empty by then.
    return FindComment(true);
}

void TJvGIFFrame::SetComment(TStrings* Value) {
    FindComment(true)->Assign(Value);
}

void TJvGIFFrame::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        ResetFrame();
        FBitmap.reset();
    } else if (auto* F = dynamic_cast<TJvGIFFrame*>(Source)) {
        if (F == this) return;
        // The coded data is shared, not copied. ResetFrame and EncodeBitmap put a new item in
        // place of the old one, so doing either to one frame leaves the other's data alone.
        FItem = F->FItem;
        FLocalColors = F->FOwner == FOwner ? F->FLocalColors : true;
        FTopLeft = F->FTopLeft;
        FInterlaced = F->FInterlaced;
        if (F->FBitmap) {
            FBitmap = std::make_unique<TBitmap>();
            FBitmap->Assign(F->FBitmap.get());
        }
        FTransparentColor = F->FTransparentColor;
        FAnimationDelay = F->FAnimationDelay;
        FDisposal = F->FDisposal;
        FGrayScale = F->FGrayScale;
        FCorrupt = F->FCorrupt;
        if (TStringList* C = F->FindComment(false); C != nullptr && C->GetCount() > 0) SetComment(C);
    } else if (auto* G = dynamic_cast<TJvGIFImage*>(Source)) {
        if (G->GetCount() == 0)
            Assign(nullptr);
        else
            Assign(G->GetFrame(G->FFrameIndex < 0 ? 0 : G->FFrameIndex));
        return;
    } else if (auto* Gr = dynamic_cast<TGraphic*>(Source)) {
        if (Gr->GetEmpty()) {
            Assign(nullptr);
            return;
        }
        ResetFrame();
        FBitmap = std::make_unique<TBitmap>();
        try {
            FBitmap->Assign(Gr);
        } catch (const Exception&) {
            // A graphic that cannot become a bitmap is drawn onto one.
            FBitmap->GetCanvas()->GetBrush()->SetColor(clFuchsia);
            FBitmap->SetSize(Gr->GetWidth(), Gr->GetHeight());
            // The fill comes before the drawing, so places the graphic leaves open stay fuchsia.
            // The brush keeps that colour, and for a transparent graphic that is not a TBitmap the
            // nearest colour to it becomes the transparent one below.
            FBitmap->GetCanvas()->FillRect(TRect{0, 0, Gr->GetWidth(), Gr->GetHeight()});
            FBitmap->GetCanvas()->Draw(0, 0, Gr);
        }
        if (Gr->GetTransparent()) {
            if (auto* B = dynamic_cast<TBitmap*>(Gr))
                FTransparentColor = B->GetTransparentColor() & 0xFFFFFF;
            else
                FTransparentColor = static_cast<TColor>(
                    GetNearestColor(FBitmap->GetCanvas()->GetHandle(),
                                    ColorToRGB(FBitmap->GetCanvas()->GetBrush()->GetColor())));
        }
    } else {
        inherited::Assign(Source);
        return;
    }
    if (FOwner) FOwner->RecalcScreenSize();
}

void TJvGIFFrame::AssignTo(TPersistent* Dest) {
    if (dynamic_cast<TJvGIFFrame*>(Dest) || dynamic_cast<TJvGIFImage*>(Dest)) {
        Dest->Assign(this);
        return;
    }
    auto* G = dynamic_cast<TGraphic*>(Dest);
    if (G == nullptr) {
        inherited::AssignTo(Dest);
        return;
    }
    // Any other graphic gets the decoded bitmap; a TBitmap also gets the transparent colour,
    // matched to what its canvas can show.
    G->Assign(GetBitmap());
    if (auto* B = dynamic_cast<TBitmap*>(Dest); B != nullptr && FTransparentColor != clNone) {
        B->SetTransparentColor(
            static_cast<TColor>(GetNearestColor(B->GetCanvas()->GetHandle(), ColorToRGB(FTransparentColor))));
        B->SetTransparent(true);
    }
}

void TJvGIFFrame::Draw(TCanvas* ACanvas, const TRect& Rect, bool Transparent) {
    TBitmap* B = GetBitmap();
    if (FTransparentColor != clNone && Transparent) {
        // The routine takes a size below 1 as the bitmap's own; an empty
        // target shows nothing, as a plain stretch does.
        if (Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return;
        DrawBitmapRectTransparentStretched(ACanvas, Rect.Left, Rect.Top, Rect.Right - Rect.Left,
                                           Rect.Bottom - Rect.Top, TRect{0, 0, B->GetWidth(), B->GetHeight()},
                                           B, FTransparentColor);
    } else {
        ACanvas->StretchDraw(Rect, B);
    }
}

void TJvGIFFrame::SyncGraphicControl() {
    TExtension* Gce = nullptr;
    for (const auto& E : FExtensions)
        if (E->Kind == etGraphic) Gce = E.get();
    // With nothing to record no extension is added. When the frame has several graphic ones, the
    // loop above has picked the last.
    if (Gce == nullptr && (FAnimationDelay != 0 || FTransparentColor != clNone || FDisposal != 0)) {
        auto E = std::make_unique<TExtension>();
        E->Kind = etGraphic;
        // The block's length byte: the flags, two delay bytes and the colour index follow it.
        E->Fixed[0] = 4;
        Gce = E.get();
        FExtensions.push_back(std::move(E));
    }
    if (Gce != nullptr) {
        // The format counts the delay in hundredths of a second, low byte first: 3000 ms becomes
        // 300, stored as 44 and 1.
        const Word Delay = static_cast<Word>(FAnimationDelay / 10);
        Gce->Fixed[2] = static_cast<Byte>(Delay);
        Gce->Fixed[3] = static_cast<Byte>(Delay >> 8);
        // The flag is cleared first and set again only when the colour is found, so a colour
        // missing from the table leaves no transparent index in force. Of equal entries the first
        // wins.
        Gce->Fixed[1] &= static_cast<Byte>(~1);
        if (FTransparentColor != clNone) {
            const TGIFColorTable& T = GetColorTable();
            const COLORREF Want = ColorToRGB(FTransparentColor) & 0xFFFFFF;
            for (Integer I = 0; I < T.Count; ++I)
                if (static_cast<COLORREF>(T.Colors[I][0] | (T.Colors[I][1] << 8) | (T.Colors[I][2] << 16)) ==
                    Want) {
                    Gce->Fixed[4] = static_cast<Byte>(I);
                    Gce->Fixed[1] |= 1;
                    break;
                }
        }
        // The disposal sits in bits 2 to 4, so 2 is stored as 8; the other flag bits are kept.
        Gce->Fixed[1] = static_cast<Byte>((Gce->Fixed[1] & ~0x1C) | ((FDisposal & 7) << 2));
    }
    std::erase_if(FExtensions, [](const std::unique_ptr<TExtension>& E) {
        return E->Kind == etComment && (!E->Data || E->Data->GetCount() == 0);
    });
    if (!FExtensions.empty() && FOwner) FOwner->FVersion = 2;
}

void TJvGIFFrame::EncodeBitmap() {
    if (!FBitmap || FBitmap->GetEmpty()) throw EInvalidGraphicOperation("No GIF Data to write");
    std::unique_ptr<TMemoryStream> File;
    // EncodeGIFFrame takes 1, 4 and 8 bits only, so bitmaps in these formats are saved as they are
    // and others are first reduced to 8 bits, with the greyscale mode when FGrayScale is set.
    const TPixelFormat Format = FBitmap->GetPixelFormat();
    if (Format == pf1bit || Format == pf4bit || Format == pf8bit) {
        File = std::make_unique<TMemoryStream>();
        FBitmap->SaveToStream(File.get());
    } else {
        File.reset(
            BitmapToMemoryStream(FBitmap.get(), pf8bit, FGrayScale ? rmGrayscale : DefaultColorReduction));
    }
    TGIFBytes Bytes(static_cast<std::size_t>(File->GetSize()));
    File->SetPosition(0);
    File->ReadBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    // Filled apart from FItem, which other frames may share and which stays as it was when the
    // encoder refuses the bitmap.
    auto Item = std::make_shared<TGIFItem>();
    const TGIFProgress NoProgress;
    try {
        Item->ZipData = EncodeGIFFrame(Bytes, Item->ColorMap, Item->Width, Item->Height,
                                       FOwner ? FOwner->OnProgress : NoProgress);
    } catch (const EAbort&) {
        // An encode abandoned from the progress handler leaves an empty frame.
        ResetFrame();
        throw;
    }
    Item->BitsPerPixel = ColorsToBits(Item->ColorMap.Count);
    FItem = Item;
    // The encoder writes the rows from top to bottom, so an earlier interlaced order no longer
    // holds.
    FInterlaced = false;
    if (FOwner == nullptr) {
        FLocalColors = true;
        return;
    }
    TGIFData& G = *FOwner->FData;
    // A frame encoded while the picture has no colours gives it its table. Later ones are marked
    // as having their own, even when the colours are the same.
    if (G.ColorMap.Count == 0) {
        G.ColorMap = FItem->ColorMap;
        G.BitsPerPixel = FItem->BitsPerPixel;
        G.ColorResBits = FItem->BitsPerPixel;
        FLocalColors = false;
    } else {
        FLocalColors = true;
    }
    FOwner->RecalcScreenSize();
}
