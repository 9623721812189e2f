/*
 * Draws and runs a tool button that may be flat or belong to a group, with a glyph and a caption.
 * Mouse and group code sets the button's state and invalidates it; Paint picks the look for that
 * state, and the glyph object builds the matching image on first use and keeps it in an image
 * list. Glyphs of equal size share a list through a global cache. Buttons of one group keep in
 * step by a message sent to the parent's children.
 */
#include "report/engine/frSpeedButton.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"

#include <memory>

namespace {

// Unit state: the cache lives while a glyph uses it; the two bitmaps live
// while any button does.
TGlyphCache* GlyphCache = nullptr;
Integer ButtonCount = 0;
TBitmap* PatternBitmap = nullptr;
TBitmap* OffScreenBitmap = nullptr;

// Side of the square off-screen bitmap; a button larger than this either way paints straight to
// its own canvas.
constexpr Integer OffScreenSize = 100;

// Resolves a system colour to its real value and drops the top byte, so the result can be compared
// with pixels read from a bitmap.
COLORREF Rgb(TColor C) {
    return ColorToRGB(C) & 0xFFFFFF;
}

void FillRectWith(TCanvas* C, const TRect& R, TColor Color) {
    C->GetBrush()->SetColor(Color);
    C->FillRect(R);
}

// A one-pixel frame: TopLeft above and left, BottomRight below and right.
void FrameEdges(TCanvas* C, const TRect& R, TColor TopLeft, TColor BottomRight) {
    TPen* Pen = C->GetPen();
    Pen->SetWidth(1);
    Pen->SetStyle(psSolid);
    Pen->SetColor(TopLeft);
    // Polyline leaves its last point unpainted, so the top right corner is left to the second
    // line. That line ends at Left - 1 so that it still covers the column at Left.
    C->Polyline({TPoint{R.Left, R.Bottom - 1}, TPoint{R.Left, R.Top}, TPoint{R.Right - 1, R.Top}});
    Pen->SetColor(BottomRight);
    C->Polyline(
        {TPoint{R.Right - 1, R.Top}, TPoint{R.Right - 1, R.Bottom - 1}, TPoint{R.Left - 1, R.Bottom - 1}});
}

// The standard face of a non-flat button with a one-pixel bevel; the
// content rectangle (moved one pixel right and down when pressed).
TRect DrawButtonFace(TCanvas* C, const TRect& Client, bool Pressed) {
    FillRectWith(C, Client, clBtnFace);
    if (Pressed) {
        FrameEdges(C, Client, clBtnShadow, clBtnHighlight);
    } else {
        FrameEdges(C, Client, clBtnHighlight, clBtnShadow);
    }
    // A 22 by 22 client gives 1, 1, 21, 21 at rest and 2, 2, 22, 22 when pressed, so the contents
    // move but keep their space.
    TRect R{Client.Left + 1, Client.Top + 1, Client.Right - 1, Client.Bottom - 1};
    if (Pressed) R = TRect{R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1};
    return R;
}

void CreateSharedBitmaps() {
    if (PatternBitmap == nullptr) {
        PatternBitmap = new TBitmap(8, 8);
        TCanvas* C = PatternBitmap->GetCanvas();
        const TColor Face = static_cast<TColor>(Rgb(clBtnFace));
        // Pixels whose column and row are both even or both odd turn white, a checkerboard that
        // tiles without a seam because the side is even.
        for (int Y = 0; Y < 8; ++Y)
            for (int X = 0; X < 8; ++X)
                C->SetPixel(X, Y, (X % 2) == (Y % 2) ? clWhite : Face);
    }
    if (OffScreenBitmap == nullptr) OffScreenBitmap = new TBitmap(OffScreenSize, OffScreenSize);
}

void FreeSharedBitmaps() {
    // The pointers go back to null so that a button painted later builds the bitmaps again.
    delete PatternBitmap;
    PatternBitmap = nullptr;
    delete OffScreenBitmap;
    OffScreenBitmap = nullptr;
}

// Copies image Index (of Count side by side in Source) into Dest.
void CopyImage(TBitmap* Dest, TBitmap* Source, Integer Index, Integer W, Integer H) {
    // With images 16 wide, index 2 copies columns 32 to 47.
    Dest->GetCanvas()->CopyRect(TRect{0, 0, W, H}, Source->GetCanvas(),
                                TRect{Index * W, 0, (Index + 1) * W, H});
}

} // namespace

Integer frSpeedButtonCount() {
    return ButtonCount;
}

bool frGlyphCacheExists() {
    return GlyphCache != nullptr;
}

// ------------------------------------------------------------------ glyph list
TGlyphList::TGlyphList(Integer AWidth, Integer AHeight) : TImageList(AWidth, AHeight) {}

// Takes the first free index, or appends when none is free. With images 0, 1 and 2, of which 1 was
// given up, the next image replaces 1. A failed append returns -1 and leaves the bookkeeping as it
// was.
Integer TGlyphList::AddMasked(TBitmap* Image, TColor MaskColor) {
    Integer Index = 0;
    while (Index < static_cast<Integer>(FUsed.size()) && FUsed[static_cast<std::size_t>(Index)])
        ++Index;
    if (Index < GetCount()) {
        ReplaceMasked(Index, Image, MaskColor);
    } else {
        Index = TImageList::AddMasked(Image, MaskColor);
        if (Index < 0) return -1;
    }
    if (Index >= static_cast<Integer>(FUsed.size())) FUsed.resize(static_cast<std::size_t>(Index) + 1, false);
    FUsed[static_cast<std::size_t>(Index)] = true;
    ++FCount;
    return Index;
}

// Marks the entry free but leaves the image in the list, since removing it would shift the indexes
// other glyphs hold. An index out of range or already free is ignored, so FCount cannot drop twice
// for one image.
void TGlyphList::Delete(Integer Index) {
    if (Index < 0 || Index >= static_cast<Integer>(FUsed.size()) || !FUsed[static_cast<std::size_t>(Index)])
        return;
    FUsed[static_cast<std::size_t>(Index)] = false;
    --FCount;
}

// ------------------------------------------------------------------ glyph cache
TGlyphCache::~TGlyphCache() {
    for (TGlyphList* L : FLists)
        delete L;
}

// Hands out an existing list of exactly this size, or adds one. The cache owns it; a glyph gives
// it back through ReturnList.
TGlyphList* TGlyphCache::GetList(Integer AWidth, Integer AHeight) {
    for (auto It = FLists.rbegin(); It != FLists.rend(); ++It)
        if ((*It)->GetWidth() == AWidth && (*It)->GetHeight() == AHeight) return *It;
    auto* L = new TGlyphList(AWidth, AHeight);
    FLists.push_back(L);
    return L;
}

// Deletes a list once none of its entries is taken, so a caller must free its own indexes first.
void TGlyphCache::ReturnList(TGlyphList* List) {
    if (List == nullptr || List->GetUsedCount() != 0) return;
    for (auto It = FLists.begin(); It != FLists.end(); ++It)
        if (*It == List) {
            // The list leaves the cache before it is deleted, so GetList cannot hand it out again
            // and the destructor does not delete it twice.
            FLists.erase(It);
            break;
        }
    delete List;
}

// ------------------------------------------------------------------ button glyph
TButtonGlyph::TButtonGlyph() : FOriginal(new TBitmap()) {
    FOriginal->SetOnChange(TNotifyEvent(this, &TButtonGlyph::GlyphChanged));
}

TButtonGlyph::~TButtonGlyph() {
    // The order matters: without its handler the bitmap cannot call back while it is freed, and
    // Invalidate returns the list, after which the cache may turn out empty and go too.
    FOriginal->SetOnChange(TNotifyEvent());
    Invalidate();
    delete FOriginal;
    if (GlyphCache != nullptr && GlyphCache->Empty()) {
        delete GlyphCache;
        GlyphCache = nullptr;
    }
}

// Gives up this glyph's cached images. The indexes go first because ReturnList keeps a list with
// taken entries; -1 in a slot makes CreateButtonGlyph build that image again.
void TButtonGlyph::Invalidate() {
    for (Integer& I : FIndexs) {
        if (I != -1 && FGlyphList != nullptr) FGlyphList->Delete(I);
        I = -1;
    }
    if (FGlyphList != nullptr && GlyphCache != nullptr) GlyphCache->ReturnList(FGlyphList);
    FGlyphList = nullptr;
}

// Runs when the bitmap is edited in place. The transparent colour is read again, but unlike in
// SetGlyph the number of images is not worked out anew.
void TButtonGlyph::GlyphChanged(TObject*) {
    if (!FOriginal->GetEmpty()) FTransparentColor = FOriginal->GetTransparentColor();
    Invalidate();
    if (OnChange) OnChange(nullptr);
}

void TButtonGlyph::SetGlyph(TBitmap* Value) {
    Invalidate();
    // The change event would run for the copy; the work is done below once.
    FOriginal->SetOnChange(TNotifyEvent());
    if (Value != nullptr)
        FOriginal->Assign(Value);
    else
        FOriginal->SetSize(0, 0);
    FOriginal->SetOnChange(TNotifyEvent(this, &TButtonGlyph::GlyphChanged));
    if (!FOriginal->GetEmpty()) {
        FTransparentColor = FOriginal->GetTransparentColor();
        const Integer W = FOriginal->GetWidth(), H = FOriginal->GetHeight();
        // A width that is a whole multiple of the height is taken as a strip of square images: 64
        // by 16 gives 4, while 80 by 16 gives 5, which is too many and counts as 1. A 40 by 16
        // bitmap leaves the count as it was.
        if (W % H == 0) {
            const Integer N = W / H;
            FNumGlyphs = N < 5 ? N : 1;
        }
    }
    if (OnChange) OnChange(nullptr);
}

void TButtonGlyph::SetNumGlyphs(Integer Value) {
    if (Value < 1)
        Value = 1;
    else if (Value > 4)
        Value = 4;
    if (Value == FNumGlyphs) return;
    // The count decides how wide an image is and which part a state shows, so the cached images no
    // longer fit.
    Invalidate();
    FNumGlyphs = Value;
    if (OnChange) OnChange(nullptr);
}

TSize TButtonGlyph::GetImageSize() const {
    if (FOriginal->GetEmpty()) return TSize{0, 0};
    return TSize{FOriginal->GetWidth() / FNumGlyphs, FOriginal->GetHeight()};
}

// Returns the list index of the image for a state, building it on the first call and reading it
// from FIndexs afterwards. The result is -1 when there is no bitmap, when an image would have no
// width or height, or when the list fails to add it.
Integer TButtonGlyph::CreateButtonGlyph(TfrButtonState State) {
    // With fewer than three images there is no pressed one, so the pressed state shares the up
    // state's slot and nothing is stored twice.
    if (State == bsDown && FNumGlyphs < 3) State = bsUp;
    Integer& Slot = FIndexs[State];
    if (Slot != -1) return Slot;
    if (FOriginal->GetEmpty()) return -1;
    const TSize Size = GetImageSize();
    const Integer W = Size.cx, H = Size.cy;
    if (W <= 0 || H <= 0) return -1;
    if (FGlyphList == nullptr) {
        if (GlyphCache == nullptr) GlyphCache = new TGlyphCache();
        FGlyphList = GlyphCache->GetList(W, H);
    }
    TBitmap Image(W, H);
    TCanvas* C = Image.GetCanvas();
    const COLORREF Face = Rgb(clBtnFace);
    switch (State) {
    case bsDisabled:
        if (FNumGlyphs > 1) {
            // The strip's own disabled image: white, grey and transparent
            // parts take the system's highlight, shadow and face colours.
            CopyImage(&Image, FOriginal, 1, W, H);
            const COLORREF Key = Rgb(FTransparentColor);
            const TColor Highlight = static_cast<TColor>(Rgb(clBtnHighlight));
            const TColor Shadow = static_cast<TColor>(Rgb(clBtnShadow));
            for (int Y = 0; Y < H; ++Y)
                for (int X = 0; X < W; ++X) {
                    const COLORREF P = Image.PixelAt(X, Y) & 0xFFFFFF;
                    if (P == 0xFFFFFF)
                        C->SetPixel(X, Y, Highlight);
                    else if (P == 0x808080)
                        C->SetPixel(X, Y, Shadow);
                    else if (P == Key)
                        C->SetPixel(X, Y, static_cast<TColor>(Face));
                }
        } else {
            // Embossed from a monochrome mask of the image (its transparent
            // colour counts as background).
            TBitmap Mono(W, H);
            Mono.GetCanvas()->GetBrush()->SetColor(clWhite);
            Mono.GetCanvas()->BrushCopy(TRect{0, 0, W, H}, FOriginal, TRect{0, 0, W, H}, FTransparentColor);
            Mono.SetMonochrome(true);
            // Where the mask is black the brush paints: first the highlight
            // one pixel right and down, then the shadow in place.
            FillRectWith(C, TRect{0, 0, W, H}, clBtnFace);
            const TColor Highlight = static_cast<TColor>(Rgb(clBtnHighlight));
            const TColor Shadow = static_cast<TColor>(Rgb(clBtnShadow));
            // The shadow comes second so that it wins where the two overlap: for black mask pixels
            // 3, 3 and 4, 4 the first pass lights 4, 4 and 5, 5, and the second darkens 3, 3 and
            // 4, 4. The bounds test drops highlights that would fall outside the image.
            for (int Pass = 0; Pass < 2; ++Pass)
                for (int Y = 0; Y < H; ++Y)
                    for (int X = 0; X < W; ++X) {
                        if ((Mono.PixelAt(X, Y) & 0xFFFFFF) != 0) continue;
                        if (Pass == 1)
                            C->SetPixel(X, Y, Shadow);
                        else if (X + 1 < W && Y + 1 < H)
                            C->SetPixel(X + 1, Y + 1, Highlight);
                    }
        }
        Slot = FGlyphList->AddMasked(&Image, clDefault);
        break;
    case bsGrayed: {
        // The image is laid over the face colour, so its transparent parts already show the face.
        // The loop skips them, and they become the mask when the image is added.
        C->GetBrush()->SetColor(clBtnFace);
        C->BrushCopy(TRect{0, 0, W, H}, FOriginal, TRect{0, 0, W, H}, FTransparentColor);
        const COLORREF Key = Rgb(FTransparentColor);
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) {
                const COLORREF P = Image.PixelAt(X, Y) & 0xFFFFFF;
                if (P == Key || P == Face) continue;
                // The weights sum to 256, so the shift by 8 keeps the range: white stays 255, and
                // pure red gives 77 * 255 >> 8 = 76.
                const int G = (77 * GetRValue(P) + 150 * GetGValue(P) + 29 * GetBValue(P)) >> 8;
                C->SetPixel(X, Y, static_cast<TColor>(RGB(G, G, G)));
            }
        Slot = FGlyphList->AddMasked(&Image, clBtnFace);
        break;
    }
    default: {
        // A state numbered beyond the strip falls back to the first image.
        const Integer Index = static_cast<Integer>(State) < FNumGlyphs ? static_cast<Integer>(State) : 0;
        CopyImage(&Image, FOriginal, Index, W, H);
        Slot = FGlyphList->AddMasked(&Image, FTransparentColor);
        break;
    }
    }
    // After a failed add the slot still holds -1, so the next call tries again.
    return Slot;
}

// Transparent lets what is already on the canvas show around the glyph; otherwise its background
// is filled with the face colour.
void TButtonGlyph::DrawButtonGlyph(TCanvas* Canvas, TPoint GlyphPos, TfrButtonState State, bool Transparent) {
    const Integer Index = CreateButtonGlyph(State);
    if (Index < 0 || FGlyphList == nullptr) return;
    if (Transparent) {
        FGlyphList->Draw(Canvas, GlyphPos.x, GlyphPos.y, Index, dsTransparent, itImage);
        return;
    }
    // Other glyphs of the same size may use this list, so its background colour is put back after
    // drawing.
    const TColor Old = FGlyphList->GetBkColor();
    FGlyphList->SetBkColor(clBtnFace);
    FGlyphList->Draw(Canvas, GlyphPos.x, GlyphPos.y, Index, dsNormal, itImage);
    FGlyphList->SetBkColor(Old);
}

void TButtonGlyph::DrawButtonText(TCanvas* Canvas, const AnsiString& Caption, TRect TextBounds,
                                  TfrButtonState State) {
    Canvas->GetBrush()->SetStyle(bsClear);
    const UINT Flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // A disabled caption is drawn twice, white one pixel right and down and then grey in place, so
    // the grey lies on top.
    if (State == bsDisabled) {
        TRect Shadow{TextBounds.Left + 1, TextBounds.Top + 1, TextBounds.Right + 1, TextBounds.Bottom + 1};
        Canvas->GetFont()->SetColor(clWhite);
        DrawTextA(Canvas->GetHandle(), Caption.c_str(), -1, &Shadow, Flags);
        Canvas->GetFont()->SetColor(clGray);
    }
    DrawTextA(Canvas->GetHandle(), Caption.c_str(), -1, &TextBounds, Flags);
}

// Works from zero and adds the client's origin at the end. Glyph and text are each centred across
// the layout direction; along it Margin is the distance from the edge to the glyph and Spacing the
// gap between glyph and text, and -1 for either asks for it to be computed. The canvas must
// already have the button's font, because the text is measured with it.
void TButtonGlyph::CalcButtonLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset,
                                    const AnsiString& Caption, TfrButtonLayout Layout, Integer Margin,
                                    Integer Spacing, TPoint& GlyphPos, TRect& TextBounds) {
    const TPoint S{Client.Right - Client.Left, Client.Bottom - Client.Top};
    const TSize ImageSize = GetImageSize();
    const TPoint G{ImageSize.cx, ImageSize.cy};
    TPoint T{0, 0};
    if (!Caption.empty()) {
        TRect R{0, 0, S.x, 0};
        DrawTextA(Canvas->GetHandle(), Caption.c_str(), -1, &R, DT_CALCRECT);
        T = TPoint{R.Right - R.Left, R.Bottom - R.Top};
    }
    TPoint TextPos{0, 0};
    const bool Across = Layout == blGlyphLeft || Layout == blGlyphRight;
    if (Across) {
        GlyphPos.y = (S.y - G.y + 1) / 2;
        TextPos.y = (S.y - T.y + 1) / 2;
    } else {
        GlyphPos.x = (S.x - G.x + 1) / 2;
        TextPos.x = (S.x - T.x + 1) / 2;
    }
    // With just one of the two present, a gap would push it off centre.
    if (Caption.empty() || G.x == 0) Spacing = 0;
    // Sizes along the layout direction.
    const Integer SA = Across ? S.x : S.y, GA = Across ? G.x : G.y, TA = Across ? T.x : T.y;
    // Take a length of 100, a glyph of 16 and a text of 40. With both at -1, margin and gap are
    // (100 - 56) / 3 = 14; with a gap of 4 the margin is (100 - 60 + 1) / 2 = 20.
    if (Margin == -1) {
        if (Spacing == -1)
            Spacing = Margin = (SA - (GA + TA)) / 3;
        else
            Margin = (SA - (GA + Spacing + TA) + 1) / 2;
    } else if (Spacing == -1) {
        // With a margin of 10 and the same sizes the gap is (100 - 26 - 40) / 2 = 17, which leaves
        // 17 after the text as well.
        Spacing = (SA - (Margin + GA) - TA) / 2;
    }
    switch (Layout) {
    case blGlyphLeft:
        GlyphPos.x = Margin;
        TextPos.x = GlyphPos.x + G.x + Spacing;
        break;
    // Right and bottom mirror the other two: the margin counts from the far edge, and the text
    // lies before the glyph.
    case blGlyphRight:
        GlyphPos.x = S.x - Margin - G.x;
        TextPos.x = GlyphPos.x - Spacing - T.x;
        break;
    case blGlyphTop:
        GlyphPos.y = Margin;
        TextPos.y = GlyphPos.y + G.y + Spacing;
        break;
    case blGlyphBottom:
        GlyphPos.y = S.y - Margin - G.y;
        TextPos.y = GlyphPos.y - Spacing - T.y;
        break;
    }
    const TPoint Origin{Client.Left + Offset.x, Client.Top + Offset.y};
    GlyphPos = TPoint{GlyphPos.x + Origin.x, GlyphPos.y + Origin.y};
    TextBounds = TRect{TextPos.x + Origin.x, TextPos.y + Origin.y, TextPos.x + Origin.x + T.x,
                       TextPos.y + Origin.y + T.y};
}

void TButtonGlyph::Draw(TCanvas* Canvas, const TRect& Client, TPoint Offset, const AnsiString& Caption,
                        TfrButtonLayout Layout, Integer Margin, Integer Spacing, TfrButtonState State,
                        bool Transparent) {
    TPoint GlyphPos{0, 0};
    TRect TextBounds{};
    CalcButtonLayout(Canvas, Client, Offset, Caption, Layout, Margin, Spacing, GlyphPos, TextBounds);
    DrawButtonGlyph(Canvas, GlyphPos, State, Transparent);
    if (!Caption.empty()) DrawButtonText(Canvas, Caption, TextBounds, State);
}

// ------------------------------------------------------------------ speed button
TfrSpeedButton::TfrSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 22, 22);
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks});
    SetParentFont(true);
    FGlyph.OnChange = TNotifyEvent(this, &TfrSpeedButton::GlyphChanged);
    ++ButtonCount;
}

TfrSpeedButton::~TfrSpeedButton() {
    // FGlyph is destroyed after this body has run, so its event is cleared while the button is
    // still whole.
    FGlyph.OnChange = TNotifyEvent();
    if (--ButtonCount == 0) FreeSharedBitmaps();
}

void TfrSpeedButton::Published(TPublisher& P) {
    using T = TfrSpeedButton;
    P.Prop("AllowAllUp", &T::GetAllowAllUp, &T::SetAllowAllUp).Default(false);
    P.Prop("GroupIndex", &T::GetGroupIndex, &T::SetGroupIndex).Default(0);
    P.Prop("Down", &T::GetDown, &T::SetDown).Default(false);
    P.Prop("Caption", &TControl::GetCaption, &TControl::SetCaption);
    P.Prop("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
    P.Prop("Flat", &T::GetFlat, &T::SetFlat).Default(false);
    P.Prop("Font", &TControl::GetFont, &TControl::SetFont);
    P.Prop("Glyph", &T::GetGlyph, &T::SetGlyph);
    P.Prop("GrayedInactive", &T::GetGrayedInactive, &T::SetGrayedInactive).Default(true);
    P.Prop("Layout", &T::GetLayout, &T::SetLayout).Default(blGlyphLeft);
    P.Prop("Margin", &T::GetMargin, &T::SetMargin).Default(-1);
    P.Prop("NumGlyphs", &T::GetNumGlyphs, &T::SetNumGlyphs).Default(1);
    P.Prop("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
    P.Prop("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Prop("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(false);
    P.Prop("Spacing", &T::GetSpacing, &T::SetSpacing).Default(4);
    P.Prop("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Prop("OnClick", &TControl::OnClick, &TControl::OnClick);
    P.Prop("OnDblClick", &TControl::OnDblClick, &TControl::OnDblClick);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnMouseEnter", &TControl::OnMouseEnter, &TControl::OnMouseEnter);
    P.Prop("OnMouseLeave", &TControl::OnMouseLeave, &TControl::OnMouseLeave);
}

void TfrSpeedButton::Loaded() {
    TGraphicControl::Loaded();
    const TfrButtonState S = !GetEnabled() ? bsDisabled : (FGrayedInactive ? bsGrayed : bsUp);
    // Builds one image as soon as loading ends; those for other states follow when first drawn.
    FGlyph.CreateButtonGlyph(S);
}

void TfrSpeedButton::Click() {
    TGraphicControl::Click();
}

void TfrSpeedButton::DrawGlyph(TCanvas* Canvas, int X, int Y, bool Enabled) {
    FGlyph.DrawButtonGlyph(Canvas, TPoint{X, Y}, Enabled ? bsUp : bsDisabled, false);
}

const std::vector<COLORREF>& TfrSpeedButton::GetPalette() const {
    return FGlyph.GetGlyph()->GetPaletteColors();
}

// Reached through FGlyph's OnChange, so SetGlyph and SetNumGlyphs need no Invalidate of their own.
void TfrSpeedButton::GlyphChanged(TObject*) {
    Invalidate();
}

void TfrSpeedButton::SetGlyph(TBitmap* Value) {
    FGlyph.SetGlyph(Value);
}

void TfrSpeedButton::SetNumGlyphs(Integer Value) {
    FGlyph.SetNumGlyphs(Value);
}

void TfrSpeedButton::SetFlat(bool Value) {
    if (Value == FFlat) return;
    FFlat = Value;
    Invalidate();
}

void TfrSpeedButton::SetGrayedInactive(bool Value) {
    if (Value == FGrayedInactive) return;
    FGrayedInactive = Value;
    Invalidate();
}

void TfrSpeedButton::SetLayout(TfrButtonLayout Value) {
    if (Value == FLayout) return;
    FLayout = Value;
    Invalidate();
}

void TfrSpeedButton::SetMargin(Integer Value) {
    // A margin of -1 asks the layout to work it out; anything lower is ignored.
    if (Value == FMargin || Value < -1) return;
    FMargin = Value;
    Invalidate();
}

void TfrSpeedButton::SetSpacing(Integer Value) {
    if (Value == FSpacing) return;
    FSpacing = Value;
    Invalidate();
}

// ------------------------------------------------------------------ groups
void TfrSpeedButton::SetAllowAllUp(bool Value) {
    if (Value == FAllowAllUp) return;
    FAllowAllUp = Value;
    // Passes the new setting on to the rest of the group, whose buttons have to agree on it.
    UpdateExclusive();
}

void TfrSpeedButton::SetGroupIndex(Integer Value) {
    if (Value == FGroupIndex) return;
    FGroupIndex = Value;
    UpdateExclusive();
}

// A button outside a group cannot be set down. One that is down refuses release here unless its
// group allows all up; it then comes up when another button of the group goes down, through
// ButtonPressed, which writes FDown directly.
void TfrSpeedButton::SetDown(bool Value) {
    if (FGroupIndex == 0) Value = false;
    if (Value == FDown) return;
    if (FDown && !FAllowAllUp) return;
    FDown = Value;
    FState = Value ? bsExclusive : bsUp;
    Invalidate();
    // Comes after FDown is set, because the receivers read the sender's GetDown.
    if (Value) UpdateExclusive();
}

void TfrSpeedButton::UpdateExclusive() {
    TWinControl* P = GetParent();
    if (FGroupIndex == 0 || P == nullptr) return;
    // A receiver may change the parent's list; walk a copy.
    std::vector<TControl*> Children;
    for (Integer I = 0; I < P->GetControlCount(); ++I)
        Children.push_back(P->GetControl(I));
    for (TControl* C : Children)
        C->Perform(CM_BUTTONPRESSED, static_cast<WPARAM>(FGroupIndex), reinterpret_cast<LPARAM>(this));
}

// If A is down and B of the same group goes down, A gets B as Sender and comes up. AllowAllUp is
// copied even when no button is down, which is how SetAllowAllUp spreads. The fields are written
// directly: SetDown could refuse the release, and SetAllowAllUp would send another round of
// messages.
void TfrSpeedButton::ButtonPressed(TfrSpeedButton* Sender, Integer GroupIndex) {
    if (Sender == nullptr || GroupIndex != FGroupIndex) return;
    if (Sender != this) {
        if (Sender->GetDown() && FDown) {
            FDown = false;
            FState = bsUp;
            Invalidate();
        }
        FAllowAllUp = Sender->GetAllowAllUp();
    }
}

// ------------------------------------------------------------------ messages
void TfrSpeedButton::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CM_BUTTONPRESSED:
        // A sender of another class gives null from the cast, which ButtonPressed ignores.
        ButtonPressed(dynamic_cast<TfrSpeedButton*>(reinterpret_cast<TObject*>(Message.LParam)),
                      static_cast<Integer>(Message.WParam));
        break;
    case CM_DIALOGCHAR:
        if (IsAccel(static_cast<Word>(Message.WParam), GetCaption()) && GetEnabled()) {
            Click();
            // Marks the key as handled, so it is not offered to further controls.
            Message.Result = 1;
        } else {
            TGraphicControl::WndProc(Message);
        }
        break;
    case CM_SYSCOLORCHANGE:
        TGraphicControl::WndProc(Message);
        Invalidate();
        break;
    default:
        TGraphicControl::WndProc(Message);
        break;
    }
}

void TfrSpeedButton::WMLButtonDblClk(TMessage& M) {
    TGraphicControl::WMLButtonDblClk(M);
    if (FDown) DblClick();
}

void TfrSpeedButton::CMEnabledChanged(TMessage& M) {
    TGraphicControl::CMEnabledChanged(M);
    const TfrButtonState S = !GetEnabled() ? bsDisabled : (FGrayedInactive && FFlat ? bsGrayed : bsUp);
    FGlyph.CreateButtonGlyph(S);
    // A flat button disabled under the mouse must lose its raised frame, and one enabled there
    // should gain it.
    UpdateMouseInControl();
    Invalidate();
}

void TfrSpeedButton::CMMouseEnter(TMessage& M) {
    if (!FFlat || !GetEnabled()) {
        // Only flat, enabled buttons raise the event; the inside flag still follows.
        const TNotifyEvent Saved = OnMouseEnter;
        OnMouseEnter = TNotifyEvent();
        TGraphicControl::CMMouseEnter(M);
        OnMouseEnter = Saved;
        return;
    }
    TGraphicControl::CMMouseEnter(M);
    FMouseInControl = true;
    Invalidate();
}

void TfrSpeedButton::CMMouseLeave(TMessage& M) {
    // As in CMMouseEnter, the handler is taken away for the base call, so the base does its work
    // without raising the event.
    if (!FFlat || !GetEnabled()) {
        const TNotifyEvent Saved = OnMouseLeave;
        OnMouseLeave = TNotifyEvent();
        TGraphicControl::CMMouseLeave(M);
        OnMouseLeave = Saved;
        return;
    }
    TGraphicControl::CMMouseLeave(M);
    FMouseInControl = false;
    Invalidate();
}

void TfrSpeedButton::CMFontChanged(TMessage& M) {
    TGraphicControl::CMFontChanged(M);
    Invalidate();
}

void TfrSpeedButton::CMTextChanged(TMessage& M) {
    TGraphicControl::CMTextChanged(M);
    Invalidate();
}

// Works out from the cursor position whether the mouse is over this button, for moments when no
// enter or leave message tells it. A disabled, parentless or design-time button counts as not
// entered.
void TfrSpeedButton::UpdateMouseInControl() {
    if (!FFlat) return;
    const bool Was = FMouseInControl;
    FMouseInControl = GetEnabled() && !IsDesigning() && GetParent() != nullptr &&
                      FindDragTarget(Mouse->GetCursorPos(), true) == this;
    if (Was != FMouseInControl) Invalidate();
}

// ------------------------------------------------------------------ mouse
bool TfrSpeedButton::Inside(int X, int Y) {
    const TRect R = GetClientRect();
    return X >= 0 && X < R.Right && Y >= 0 && Y <= R.Bottom;
}

void TfrSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !GetEnabled()) return;
    // Repaint shows the pressed look at once, not with the next paint message. A button already
    // down keeps its look but still starts a drag, so that MouseUp can toggle it.
    if (!FDown) {
        FState = bsDown;
        Repaint();
    }
    FDragging = true;
}

void TfrSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    // While the mouse button is held, leaving shows the button up and returning shows it pressed.
    // One that is down looks the same in both cases, so it is not redrawn.
    TfrButtonState NewState = FDown ? bsExclusive : bsUp;
    if (Inside(X, Y)) NewState = FDown ? bsExclusive : bsDown;
    if (NewState != FState) {
        FState = NewState;
        Invalidate();
    }
}

void TfrSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging) return;
    FDragging = false;
    const bool In = Inside(X, Y);
    // Without a group the button ends up, wherever the mouse is released. In a group a release
    // inside toggles it, though SetDown may refuse; a release outside leaves FDown alone.
    if (FGroupIndex == 0) {
        FState = bsUp;
        FMouseInControl = false;
        Invalidate();
    } else if (In) {
        SetDown(!FDown);
    } else if (FDown) {
        FState = bsExclusive;
    }
    UpdateMouseInControl();
    Invalidate();
    // Comes last, so a click handler sees the settled state, including the new Down.
    if (In) Click();
}

// ------------------------------------------------------------------ painting
void TfrSpeedButton::Paint() {
    CreateSharedBitmaps();
    // FState is replaced for the time of drawing and restored at the end. The real state is still
    // needed meanwhile: an inactive flat button that is down is drawn as bsGrayed, and just Noted
    // tells that it is down.
    const TfrButtonState Noted = FState;
    const bool Designing = IsDesigning();
    const bool Enabled = GetEnabled();
    if (FFlat && Enabled && FGrayedInactive && !FMouseInControl && !Designing) FState = bsGrayed;
    // Disabling ends a press in progress at the next painting. In the designer a disabled button
    // is drawn as if enabled.
    if (!Enabled && !Designing) {
        FState = bsDisabled;
        FDragging = false;
    } else if (FState == bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
    }
    const Integer W = GetWidth(), H = GetHeight();
    // Painting off screen and copying in one go avoids flicker. Both sides must fit, so a 120 by
    // 22 button is painted directly.
    if (W <= OffScreenSize && H <= OffScreenSize) {
        TCanvas* C = OffScreenBitmap->GetCanvas();
        PaintTo(C, Noted);
        GetCanvas()->CopyRect(TRect{0, 0, W, H}, C, TRect{0, 0, W, H});
    } else {
        PaintTo(GetCanvas(), Noted);
    }
    // The frame goes on the button itself (the copy is already there).
    TCanvas* Canvas = GetCanvas();
    const TRect Client{0, 0, W, H};
    // At run time a flat button has a frame while it is down or, if enabled, under the mouse:
    // sunken when pressed or down, raised otherwise.
    if (FFlat && ((Enabled && FMouseInControl) || Noted == bsExclusive)) {
        if (Noted == bsDown || Noted == bsExclusive)
            FrameEdges(Canvas, Client, clBtnShadow, clBtnHighlight);
        else
            FrameEdges(Canvas, Client, clBtnHighlight, clBtnShadow);
    } else if (Designing && FFlat && FState == bsUp) {
        FrameEdges(Canvas, Client, clBtnHighlight, clBtnShadow);
    }
    FState = Noted;
}

// Draws face, pattern, glyph and caption for the state Paint has put in FState, so it relies on
// Paint having run up to that point, the shared bitmaps included.
void TfrSpeedButton::PaintTo(TCanvas* Canvas, TfrButtonState Noted) {
    Canvas->SetFont(GetFont());
    const TRect Client{0, 0, GetWidth(), GetHeight()};
    TRect PaintRect = Client;
    if (FFlat) {
        FillRectWith(Canvas, Client, clBtnFace);
        // The rectangle is moved, not shrunk: 22 by 22 becomes 1, 1, 23, 23, so glyph and caption
        // shift by one pixel.
        if (FState == bsDown) PaintRect = TRect{1, 1, Client.Right + 1, Client.Bottom + 1};
    } else {
        PaintRect = DrawButtonFace(Canvas, Client, FState == bsDown || FState == bsExclusive);
    }
    bool Pattern = false;
    if (FFlat) {
        // A flat button that is down loses the pattern while the mouse is over it or while it is
        // disabled; a non-flat one has it whenever it is drawn as down.
        const bool Exclusive = FState == bsExclusive || (FState == bsGrayed && Noted == bsExclusive);
        Pattern = GetEnabled() && !FMouseInControl && Exclusive;
    } else {
        Pattern = FState == bsExclusive;
    }
    if (Pattern) {
        Canvas->GetBrush()->SetBitmap(PatternBitmap);
        Canvas->FillRect(PaintRect);
        // The pattern bitmap is shared and freed with the last button, so the brush must not keep
        // it.
        Canvas->GetBrush()->SetBitmap(nullptr);
    }
    // Pattern doubles as the Transparent argument, so the checkerboard shows around the glyph.
    FGlyph.Draw(Canvas, PaintRect, TPoint{0, 0}, GetCaption(), FLayout, FMargin, FSpacing, FState, Pattern);
}
