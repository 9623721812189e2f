/*
 * Turns a strip bitmap into masked images, one per glyph kind, and draws them for a button state.
 * Each image is made on first use, from Prepare or Draw, and put in a slot of the shared list for
 * its size; the glyph remembers the list and the slot numbers. Whatever changes the bitmap or the
 * image count gives the slots back through DropImages, so the next draw makes them afresh. A list
 * leaves the cache with its last used slot, and the cache itself goes when a glyph is destroyed
 * and no list remains.
 */
#include "ui/foundation/cxButtonGlyph.h"

#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>

// ---------------------------------------------------------------- list

TcxGlyphList::TcxGlyphList(Integer Width, Integer Height) : TImageList(nullptr) {
    SetWidth(Width);
    SetHeight(Height);
    SetMasked(true);
}

Integer TcxGlyphList::Take(TBitmap* Image, TColor MaskColor) {
    const auto Free = std::find(FUsed.begin(), FUsed.end(), false);
    Integer Index;
    if (Free != FUsed.end()) {
        Index = static_cast<Integer>(Free - FUsed.begin());
        ReplaceMasked(Index, Image, MaskColor);
        FUsed[static_cast<size_t>(Index)] = true;
    } else {
        Index = AddMasked(Image, MaskColor);
        FUsed.push_back(true);
    }
    ++FUsedCount;
    return Index;
}

void TcxGlyphList::Release(Integer Index) {
    // An index of -1 or a slot already free is ignored, so a repeated release cannot lower the
    // count twice.
    if (!IsUsed(Index)) return;
    FUsed[static_cast<size_t>(Index)] = false;
    --FUsedCount;
}

bool TcxGlyphList::IsUsed(Integer Index) const {
    return Index >= 0 && Index < static_cast<Integer>(FUsed.size()) && FUsed[static_cast<size_t>(Index)];
}

// ---------------------------------------------------------------- cache

TcxGlyphCache* TcxGlyphCache::FInstance = nullptr;

TcxGlyphCache* TcxGlyphCache::Require() {
    if (!FInstance) FInstance = new TcxGlyphCache();
    return FInstance;
}

void TcxGlyphCache::ReleaseIfEmpty() {
    if (FInstance && FInstance->FLists.empty()) {
        delete FInstance;
        FInstance = nullptr;
    }
}

TcxGlyphList* TcxGlyphCache::GetList(Integer Width, Integer Height) {
    auto& Slot = FLists[{Width, Height}];
    if (!Slot) Slot = std::make_unique<TcxGlyphList>(Width, Height);
    return Slot.get();
}

void TcxGlyphCache::Released(TcxGlyphList* List) {
    if (!List || List->GetUsedCount() > 0) return;
    // Erasing the entry destroys the list, so the caller has to forget its pointer right after the
    // call. The search goes by pointer because the caller passes no size.
    for (auto It = FLists.begin(); It != FLists.end(); ++It)
        if (It->second.get() == List) {
            FLists.erase(It);
            return;
        }
}

// ---------------------------------------------------------------- glyph

namespace {

// The embossed look of an image: the figure (every pixel that is neither
// white nor Transparent) in the highlight colour one pixel right and down,
// then in the shadow colour in place, on the face colour.
void Emboss(TBitmap* Out, TBitmap* Image, TColor Transparent) {
    const int W = Image->GetWidth(), H = Image->GetHeight();
    // Only the three colour bytes are compared; a high byte in either value would make equal
    // colours differ.
    const COLORREF Back = ColorToRGB(Transparent) & 0xFFFFFF;
    std::vector<bool> Figure(static_cast<size_t>(W) * H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const COLORREF P = Image->PixelAt(X, Y) & 0xFFFFFF;
            Figure[static_cast<size_t>(Y) * W + X] = P != Back && P != 0xFFFFFF;
        }
    TCanvas* C = Out->GetCanvas();
    const auto Highlight = static_cast<TColor>(ColorToRGB(clBtnHighlight));
    const auto Shadow = static_cast<TColor>(ColorToRGB(clBtnShadow));
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            if (Figure[static_cast<size_t>(Y) * W + X] && X + 1 < W && Y + 1 < H)
                C->SetPixel(X + 1, Y + 1, Highlight);
    // The shadow comes last and covers the highlight wherever the figure overlaps its shifted
    // copy, leaving highlight only along right and lower edges.
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            if (Figure[static_cast<size_t>(Y) * W + X]) C->SetPixel(X, Y, Shadow);
}

} // namespace

TcxButtonGlyph::TcxButtonGlyph(std::function<void()> Changed) : FChanged(std::move(Changed)) {
    TcxGlyphCache::Require();
    FGlyph = std::make_unique<TBitmap>();
    FGlyph->SetOnChange(TNotifyEvent(this, &TcxButtonGlyph::BitmapChanged));
}

TcxButtonGlyph::~TcxButtonGlyph() {
    // The handler is detached first so that BitmapChanged cannot run during destruction. The
    // images go before ReleaseIfEmpty, since the cache counts as empty only once this glyph's list
    // has left it.
    FGlyph->SetOnChange(nullptr);
    DropImages();
    TcxGlyphCache::ReleaseIfEmpty();
}

void TcxButtonGlyph::BitmapChanged(TObject*) {
    DropImages();
    if (!FAssigning && FChanged) FChanged();
}

void TcxButtonGlyph::DropImages() {
    if (FList) {
        // The slots are released before Released is called, because that looks at the used count
        // to decide whether the list goes.
        for (Integer& I : FIndexes) {
            FList->Release(I);
            I = -1;
        }
        if (TcxGlyphCache* Cache = TcxGlyphCache::Instance()) Cache->Released(FList);
        FList = nullptr;
    }
    for (Integer& I : FIndexes)
        I = -1;
}

void TcxButtonGlyph::SetGlyph(TBitmap* Value) {
    DropImages();
    // Keeps BitmapChanged from notifying in the middle of the copy, when FNumGlyphs still belongs
    // to the old bitmap. The owner is told once, at the end.
    FAssigning = true;
    if (!Value || Value->GetEmpty())
        FGlyph->SetSize(0, 0);
    else
        FGlyph->Assign(Value);
    FAssigning = false;
    const int W = FGlyph->GetWidth(), H = FGlyph->GetHeight();
    // No height, no images: nothing to divide by.
    if (H > 0 && W % H == 0) FNumGlyphs = W / H < 5 ? W / H : 1;
    if (FChanged) FChanged();
}

void TcxButtonGlyph::SetNumGlyphs(Integer Value) {
    Value = std::clamp<Integer>(Value, 1, 4);
    if (FNumGlyphs == Value) return;
    FNumGlyphs = Value;
    // The count decides the image size and with it the list: a 64x16 strip has 32x16 images with a
    // count of 2 and 16x16 images with 4.
    DropImages();
    if (FChanged) FChanged();
}

TSize TcxButtonGlyph::GetImageSize() const {
    if (FGlyph->GetEmpty()) return {0, 0};
    return {FGlyph->GetWidth() / FNumGlyphs, FGlyph->GetHeight()};
}

TcxGlyphKind TcxButtonGlyph::KindFor(TcxButtonState State, Integer NumGlyphs) {
    switch (State) {
    case cxbsPressed:
        return NumGlyphs < 3 ? TcxGlyphKind::Up : TcxGlyphKind::Down;
    case cxbsDisabled:
        return TcxGlyphKind::Disabled;
    default:
        return TcxGlyphKind::Up;
    }
}

Integer TcxButtonGlyph::MakeImage(TcxGlyphKind Kind) {
    const TSize S = GetImageSize();
    // The list is looked up once and kept; this holds because a change of size passes through
    // DropImages, which clears FList.
    if (!FList) FList = TcxGlyphCache::Require()->GetList(S.cx, S.cy);
    const int K = static_cast<int>(Kind);
    TBitmap Image(S.cx, S.cy);
    Image.GetCanvas()->GetBrush()->SetColor(clBtnFace);
    Image.GetCanvas()->FillRect(TRect{0, 0, S.cx, S.cy});
    // A kind the strip has no image for is cut from the first one. With three 16 pixel images,
    // Down is part 2 and spans 32 to 48.
    const int Part = K < FNumGlyphs ? K : 0;
    const TRect Src{Part * S.cx, 0, (Part + 1) * S.cx, S.cy};
    if (Kind == TcxGlyphKind::Disabled && FNumGlyphs == 1) {
        TBitmap Up(S.cx, S.cy);
        Up.GetCanvas()->CopyRect(TRect{0, 0, S.cx, S.cy}, FGlyph->GetCanvas(), Src);
        // Without a fixed transparent colour the bottom-left pixel of the up image counts as
        // background, the same pixel the list uses for clDefault.
        const TColor Transparent = FGlyph->GetTransparentMode() == tmFixed
                                       ? FTransparentColor
                                       : static_cast<TColor>(Up.PixelAt(0, S.cy - 1));
        Emboss(&Image, &Up, Transparent);
    } else {
        Image.GetCanvas()->CopyRect(TRect{0, 0, S.cx, S.cy}, FGlyph->GetCanvas(), Src);
        if (Kind == TcxGlyphKind::Disabled) {
            // A drawn disabled image in the system's colours.
            TCanvas* C = Image.GetCanvas();
            for (int Y = 0; Y < S.cy; ++Y)
                for (int X = 0; X < S.cx; ++X) {
                    // Exact white, grey and olive are replaced by system colours; other pixels
                    // stay as drawn. The values are in COLORREF order, blue in the highest of the
                    // three bytes.
                    const COLORREF P = Image.PixelAt(X, Y) & 0xFFFFFF;
                    if (P == 0xFFFFFF)
                        C->SetPixel(X, Y, clBtnHighlight);
                    else if (P == 0x808080)
                        C->SetPixel(X, Y, clBtnShadow);
                    else if (P == 0x008080)
                        C->SetPixel(X, Y, clBtnFace);
                }
        }
    }
    const bool Fixed = FGlyph->GetTransparentMode() == tmFixed;
    // A disabled image has been recoloured or embossed by now, so the fixed colour may no longer
    // be its background; its mask comes from the bottom-left pixel instead.
    const TColor Mask = Kind != TcxGlyphKind::Disabled && Fixed ? FTransparentColor : clDefault;
    FIndexes[K] = FList->Take(&Image, Mask);
    return FIndexes[K];
}

void TcxButtonGlyph::Prepare(TcxButtonState State) {
    if (FGlyph->GetEmpty()) return;
    const TcxGlyphKind Kind = KindFor(State, FNumGlyphs);
    if (FIndexes[static_cast<int>(Kind)] < 0) MakeImage(Kind);
}

void TcxButtonGlyph::Draw(TCanvas* Canvas, int X, int Y, TcxButtonState State) {
    if (FGlyph->GetEmpty()) return;
    const TcxGlyphKind Kind = KindFor(State, FNumGlyphs);
    Integer Index = FIndexes[static_cast<int>(Kind)];
    if (Index < 0) Index = MakeImage(Kind);
    FList->Draw(Canvas, X, Y, Index, true);
}
