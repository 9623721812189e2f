/*
 * Builds the button's glyph images and paints its frame, glyph and caption. A non-empty Glyph is
 * the source of FGlyphList; otherwise the five image slots are, and a change to the source in use
 * rebuilds the list and repaints. The two builders store their images in different orders, and
 * GlyphIndex picks by the same test of the glyph, so the three must be changed together. Painting
 * runs from background to glyph to caption, and the caption is placed against the glyph's
 * rectangle. Destruction first cuts the change notifications, because they would start a rebuild
 * on objects that are going away.
 */
#include "controls/JvTransparentButton.h"

#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Gdi.h"

#include <memory>

// ------------------------------------------------------------------ drawing helpers
void GrayBitmap(TBitmap* Bitmap) {
    // Overwrites Bitmap in place; the two list builders therefore pass a copy and not their
    // source.
    TCanvas* C = Bitmap->GetCanvas();
    for (int Y = 0; Y < Bitmap->GetHeight(); ++Y)
        for (int X = 0; X < Bitmap->GetWidth(); ++X) {
            const COLORREF P = Bitmap->PixelAt(X, Y);
            const int G = (11 * GetRValue(P) + 59 * GetGValue(P) + 30 * GetBValue(P)) / 100;
            C->SetPixel(X, Y, static_cast<TColor>(RGB(G, G, G)));
        }
}

namespace {

// Embosses Bitmap: clBtnFace everywhere, each figure pixel in clBtnHighlight
// one pixel down and right, then in clBtnShadow in place.
void Emboss(TBitmap* Bitmap, const std::vector<bool>& Figure) {
    // Figure holds one flag per pixel, row by row, at Y * W + X. It has to be complete before the
    // call, because the fill wipes the picture.
    const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
    TCanvas* C = Bitmap->GetCanvas();
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(TRect{0, 0, W, H});
    const TColor Highlight = static_cast<TColor>(ColorToRGB(clBtnHighlight));
    const TColor Shadow = static_cast<TColor>(ColorToRGB(clBtnShadow));
    // The whole highlight pass goes before the shadow pass, so where the two overlap the shadow
    // wins. Figure pixels in the last row or column get no highlight, as it would fall outside.
    for (int Pass = 0; Pass < 2; ++Pass)
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) {
                if (!Figure[static_cast<std::size_t>(Y) * W + X]) continue;
                if (Pass == 1)
                    C->SetPixel(X, Y, Shadow);
                else if (X + 1 < W && Y + 1 < H)
                    C->SetPixel(X + 1, Y + 1, Highlight);
            }
}

} // namespace

void EmbossBitmap(TBitmap* Bitmap, TColor Background) {
    const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
    // Compares the three colour bytes and masks off the top byte on both sides.
    const COLORREF Back = ColorToRGB(Background) & 0xFFFFFF;
    std::vector<bool> Figure(static_cast<std::size_t>(W) * H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            Figure[static_cast<std::size_t>(Y) * W + X] = (Bitmap->PixelAt(X, Y) & 0xFFFFFF) != Back;
    Emboss(Bitmap, Figure);
}

// Shrinks R by Width on each side, so that a second call with the same R draws a frame inside the
// first. {0, 0, 10, 10} with Width 1 comes back as {1, 1, 9, 9}. A Width of 0 or less leaves R as
// it was.
void Frame3D(TCanvas* Canvas, TRect& R, TColor TopColor, TColor BottomColor, Integer Width) {
    if (Width <= 0) return;
    TPen* Pen = Canvas->GetPen();
    Pen->SetWidth(1);
    Pen->SetStyle(psSolid);
    // Right and Bottom lie one past the rectangle; inside the loop they have to name the last
    // pixel. The two increments after the loop undo this.
    --R.Bottom;
    --R.Right;
    while (Width-- > 0) {
        Pen->SetColor(TopColor);
        Canvas->Polyline({TPoint{R.Left, R.Bottom}, TPoint{R.Left, R.Top}, TPoint{R.Right, R.Top}});
        Pen->SetColor(BottomColor);
        // A polyline does not paint its end point, so the line goes on to Left - 1 to cover the
        // bottom-left corner. The top-right corner, left out by the first line, is painted as the
        // start of this one.
        Canvas->Polyline({TPoint{R.Right, R.Top}, TPoint{R.Right, R.Bottom}, TPoint{R.Left - 1, R.Bottom}});
        ++R.Left;
        ++R.Top;
        --R.Right;
        --R.Bottom;
    }
    ++R.Bottom;
    ++R.Right;
}

// ------------------------------------------------------------------ button
// ------------------------------------------------------------------ images
TJvTransparentButtonImages::TJvTransparentButtonImages(TJvTransparentButton* Button) : FButton(Button) {
    // Each slot has a link of its own, so the same list may sit in several slots and leave one
    // without disturbing the others.
    for (TChangeLink*& L : FLinks) {
        L = new TChangeLink();
        L->SetOnChange(TNotifyEvent(this, &TJvTransparentButtonImages::ListChanged));
    }
}

TJvTransparentButtonImages::~TJvTransparentButtonImages() {
    for (int I = 0; I < 5; ++I) {
        // The link leaves its list before it is freed, so the list is not left with a dead link.
        if (FLists[I] != nullptr) FLists[I]->UnRegisterChanges(FLinks[I]);
        FLinks[I]->Free();
    }
}

void TJvTransparentButtonImages::Published(TPublisher& P) {
    using T = TJvTransparentButtonImages;
    P.Prop("ActiveImage", &T::GetActiveImage, &T::SetActiveImage);
    P.Prop("ActiveIndex", &T::GetActiveIndex, &T::SetActiveIndex).Default(-1);
    P.Prop("DisabledImage", &T::GetDisabledImage, &T::SetDisabledImage);
    P.Prop("DisabledIndex", &T::GetDisabledIndex, &T::SetDisabledIndex).Default(-1);
    P.Prop("DownImage", &T::GetDownImage, &T::SetDownImage);
    P.Prop("DownIndex", &T::GetDownIndex, &T::SetDownIndex).Default(-1);
    P.Prop("GrayImage", &T::GetGrayImage, &T::SetGrayImage);
    P.Prop("GrayIndex", &T::GetGrayIndex, &T::SetGrayIndex).Default(-1);
    P.Prop("HotImage", &T::GetHotImage, &T::SetHotImage);
    P.Prop("HotIndex", &T::GetHotIndex, &T::SetHotIndex).Default(-1);
}

// Each list or index that differs reports its own change, so one call can make the button rebuild
// up to ten times. A source of another class, or null, goes to the inherited Assign.
void TJvTransparentButtonImages::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TJvTransparentButtonImages*>(Source);
    if (S == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    for (TSlot Slot : {Active, Gray, Disabled, Down, Hot})
        SetList(Slot, S->FLists[Slot]);
    for (TSlot Slot : {Active, Gray, Disabled, Down, Hot})
        SetIndex(Slot, S->FIndexes[Slot]);
}

void TJvTransparentButtonImages::SetList(TSlot Slot, TCustomImageList* Value) {
    // Without a button nobody would hear of the list going away.
    if (FButton == nullptr) {
        // The same list again is ignored. Otherwise the link moves from the old list to the new
        // one, so that later changes are heard from the new list alone.
        if (FLists[Slot] == Value) return;
        if (FLists[Slot] != nullptr) FLists[Slot]->UnRegisterChanges(FLinks[Slot]);
        FLists[Slot] = Value;
        if (Value != nullptr) Value->RegisterChanges(FLinks[Slot]);
        Changed();
        return;
    }
    if (ReplaceImageListReference(FButton, Value, FLists[Slot], FLinks[Slot])) Changed();
}

// The range is not checked here, so an index may be set before its list. BuildFromImages tests it
// against the list's count when it is used.
void TJvTransparentButtonImages::SetIndex(TSlot Slot, TImageIndex Value) {
    if (FIndexes[Slot] == Value) return;
    FIndexes[Slot] = Value;
    Changed();
}

// One list may fill several slots, so the loop does not stop at the first match. Changed comes
// after the loop, when no slot refers to the removed list any more and a rebuild can read them.
void TJvTransparentButtonImages::Removed(TComponent* AComponent) {
    bool Any = false;
    for (int I = 0; I < 5; ++I)
        if (FLists[I] != nullptr && FLists[I] == AComponent) {
            FLists[I]->UnRegisterChanges(FLinks[I]);
            FLists[I] = nullptr;
            Any = true;
        }
    if (Any) Changed();
}

// The contents of a list changed, not the slot, but FGlyphList holds copies and has to be built
// again.
void TJvTransparentButtonImages::ListChanged(TObject*) {
    Changed();
}

void TJvTransparentButtonImages::Changed() {
    if (FButton != nullptr) FButton->ImagesChanged();
}

// ------------------------------------------------------------------ action link
bool TJvTransparentButtonActionLink::IsCheckedLinked() {
    auto* Button = dynamic_cast<TJvTransparentButton*>(FClient);
    auto* A = dynamic_cast<TCustomAction*>(FAction);
    // The link holds while the action's Checked and the button's Down agree. Once they differ,
    // SetChecked leaves the button alone.
    return TControlActionLink::IsCheckedLinked() && Button != nullptr && A != nullptr &&
           A->GetChecked() == Button->GetDown();
}

void TJvTransparentButtonActionLink::SetChecked(bool Value) {
    // The cast relies on IsCheckedLinked having tested the client's class.
    if (IsCheckedLinked()) static_cast<TJvTransparentButton*>(FClient)->SetDown(Value);
}

void TJvTransparentButtonActionLink::SetImageIndex(Integer Value) {
    auto* Button = dynamic_cast<TJvTransparentButton*>(FClient);
    if (Button == nullptr) return;
    TJvTransparentButtonImages* I = Button->GetImages();
    // One action index goes to the five slots. A slot without a list of its own still falls back
    // on the active image in BuildFromImages.
    for (auto Slot : {TJvTransparentButtonImages::Active, TJvTransparentButtonImages::Gray,
                      TJvTransparentButtonImages::Disabled, TJvTransparentButtonImages::Down,
                      TJvTransparentButtonImages::Hot})
        I->SetIndex(Slot, Value);
}

// ------------------------------------------------------------------ button
TJvTransparentButton::TJvTransparentButton(TComponent* AOwner) : TJvCustomGraphicButton(AOwner) {
    FGlyphList = new TImageList(nullptr);
    FImages = new TJvTransparentButtonImages(this);
    FGlyph = new TBitmap();
    // Connected last: GlyphChanged starts a rebuild that needs both the glyph list and the image
    // slots.
    FGlyph->SetOnChange(TNotifyEvent(this, &TJvTransparentButton::GlyphChanged));
}

void TJvTransparentButton::BeforeDestruction() {
    // Disconnected before the inherited call and the frees below, so a late change of the glyph
    // cannot start a rebuild.
    if (FGlyph != nullptr) FGlyph->SetOnChange(nullptr);
    TJvCustomGraphicButton::BeforeDestruction();
    if (FImages != nullptr) {
        TJvTransparentButtonImages* I = FImages;
        FImages = nullptr; // no rebuilds while the lists let go
        // The image lists may outlive the button, so they are told to stop notifying it. FImages
        // is already null here, hence the local I.
        for (auto Slot : {TJvTransparentButtonImages::Active, TJvTransparentButtonImages::Gray,
                          TJvTransparentButtonImages::Disabled, TJvTransparentButtonImages::Down,
                          TJvTransparentButtonImages::Hot})
            if (I->GetList(Slot) != nullptr) I->GetList(Slot)->RemoveFreeNotification(this);
        I->Free();
    }
    FreeAndNil(FGlyph);
    FreeAndNil(FGlyphList);
}

void TJvTransparentButton::Notification(TComponent* AComponent, TOperation Operation) {
    TJvCustomGraphicButton::Notification(AComponent, Operation);
    // FImages is null once BeforeDestruction has detached it, and removals can still arrive after
    // that.
    if (Operation == opRemove && FImages != nullptr) FImages->Removed(AComponent);
}

TControlActionLinkClass TJvTransparentButton::GetActionLinkClass() {
    return TJvTransparentButtonActionLink::ClassRef();
}

void TJvTransparentButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    TJvCustomGraphicButton::ActionChange(Sender, CheckDefaults);
    auto* A = dynamic_cast<TCustomAction*>(Sender);
    if (A == nullptr) return;
    // With CheckDefaults false the button takes over the action's state whatever its own was.
    if (!CheckDefaults) SetDown(A->GetChecked());
    // This happens before the test below, so the glyph is emptied even when the active image is
    // then kept.
    FGlyph->SetSize(0, 0); // the action's image takes the glyph's place
    if (CheckDefaults && FImages->GetActiveIndex() >= 0) return;
    if (TCustomActionList* List = A->GetActionList()) {
        // An action list whose images are null or of another class empties the active slot. The
        // other four slots are not touched.
        FImages->SetActiveImage(dynamic_cast<TCustomImageList*>(List->GetImages()));
        FImages->SetActiveIndex(A->GetImageIndex());
    }
}

void TJvTransparentButton::Published(TPublisher& P) {
    using B = TJvCustomGraphicButton;
    using T = TJvTransparentButton;
    P.Prop("AllowAllUp", &B::GetAllowAllUp, &B::SetAllowAllUp).Default(false);
    P.Prop("Down", &B::GetDown, &B::SetDown).Default(false);
    P.Prop("GroupIndex", &B::GetGroupIndex, &B::SetGroupIndex).Default(0);
    P.Prop("DropDownMenu", &B::GetDropDownMenu, &B::SetDropDownMenu);
    P.Prop("DropArrow", &B::GetDropArrow, &B::SetDropArrow).Default(false);
    P.Prop("HotTrack", &B::GetHotTrack, &B::SetHotTrack).Default(false);
    P.Prop("HotTrackFont", &B::GetHotTrackFont, &B::SetHotTrackFont);
    P.Prop("HotTrackFontOptions", &B::GetHotTrackFontOptions, &B::SetHotTrackFontOptions)
        .Default(DefaultTrackFontOptions);
    P.Prop("OnDropDownMenu", &B::GetOnDropDownMenu, &B::SetOnDropDownMenu);
    P.Prop("AutoGray", &T::GetAutoGray, &T::SetAutoGray).Default(true);
    P.Prop("BorderWidth", &T::GetBorderWidth, &T::SetBorderWidth).Default(Cardinal(1));
    P.Prop("Color", &T::GetColor, &T::SetColor).Type(ColorTypeInfo()).Default(clWindow);
    P.Prop("FrameStyle", &T::GetFrameStyle, &T::SetFrameStyle).Default(fsExplorer);
    P.Prop("Glyph", &T::GetGlyph, &T::SetGlyph);
    P.Prop("Images", &T::GetImages, &T::SetImages);
    P.Prop("NumGlyphs", &T::GetNumGlyphs, &T::SetNumGlyphs).Default(1);
    P.Prop("KeepMouseLeavePressed", &T::GetKeepMouseLeavePressed, &T::SetKeepMouseLeavePressed)
        .Default(false);
    P.Prop("PressOffset", &T::GetPressOffset, &T::SetPressOffset).Default(1);
    P.Prop("ShowPressed", &T::GetShowPressed, &T::SetShowPressed).Default(true);
    P.Prop("Spacing", &T::GetSpacing, &T::SetSpacing).Default(2);
    P.Prop("TextAlign", &T::GetTextAlign, &T::SetTextAlign).Default(ttaCenter);
    P.Prop("Transparent", &T::GetTransparent, &T::SetTransparent).Default(true);
    P.Prop("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(false);
    P.Prop("OnMouseEnter", &T::GetOnMouseEnter, &T::SetOnMouseEnter);
    P.Prop("OnMouseLeave", &T::GetOnMouseLeave, &T::SetOnMouseLeave);
    P.Prop("OnParentColorChange", &T::GetOnParentColorChange, &T::SetOnParentColorChange);
    P.Prop("Action", &TControl::GetAction, &TControl::SetAction);
    P.Prop("Constraints", &TControl::GetConstraints, &T::SetConstraints);
    P.Prop("Caption", &TControl::GetCaption, &TControl::SetCaption);
    P.Prop("Font", &TControl::GetFont, &TControl::SetFont);
    P.Prop("PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
}

// ------------------------------------------------------------------ properties
void TJvTransparentButton::SetAutoGray(bool Value) {
    // The grey image is in the list whatever this setting says. It just changes which one
    // GlyphIndex picks, so a repaint is enough.
    if (FAutoGray == Value) return;
    FAutoGray = Value;
    Invalidate();
}

void TJvTransparentButton::SetBorderWidth(Cardinal Value) {
    // 0 is accepted: Frame3D then draws nothing for the frames that use this width, while those
    // with a fixed width of 1 stay.
    if (FBorderWidth == Value) return;
    FBorderWidth = Value;
    Invalidate();
}

void TJvTransparentButton::SetFrameStyle(TJvFrameStyle Value) {
    if (FFrameStyle == Value) return;
    FFrameStyle = Value;
    SetFlat(FTransparent);
    Invalidate();
}

void TJvTransparentButton::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    // Flat is kept equal to Transparent, and GlyphIndex reads Flat when it decides on the grey
    // image.
    SetFlat(FTransparent);
    Invalidate();
}

void TJvTransparentButton::SetSpacing(Integer Value) {
    if (FSpacing == Value) return;
    FSpacing = Value;
    Invalidate();
}

void TJvTransparentButton::SetTextAlign(TJvTextAlign Value) {
    if (FTextAlign == Value) return;
    FTextAlign = Value;
    Invalidate();
}

void TJvTransparentButton::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    Invalidate();
}

void TJvTransparentButton::SetGlyph(TBitmap* Value) {
    FGlyph->Assign(Value); // the change notification rebuilds the list
    // An empty glyph assigned over an empty one changes nothing, yet the
    // image lists must still be the source.
    if (FGlyph->GetEmpty()) BuildGlyphList();
    const Integer W = FGlyph->GetWidth(), H = FGlyph->GetHeight();
    // Guesses the number of parts from square ones. A 64 by 16 glyph gives 4; 80 by 16 would give
    // 5, which is over the limit, so it counts as 1. For 40 by 16 the width is no multiple of the
    // height and NumGlyphs stays as it was.
    if (H > 0 && W % H == 0) {
        const Integer N = W / H;
        SetNumGlyphs(N <= 4 ? N : 1);
    }
    Invalidate();
}

void TJvTransparentButton::SetNumGlyphs(TNumGlyphs Value) {
    // Clamped before the comparison, so 9 given to a button that already has 4 changes nothing.
    if (Value < 1) Value = 1;
    if (Value > 4) Value = 4;
    if (FNumGlyphs == Value) return;
    FNumGlyphs = Value;
    // The count sets how wide a part is, so the parts have to be cut again. With an empty glyph
    // the image slots are the source and the count plays no role.
    if (!FGlyph->GetEmpty()) {
        BuildGlyphList();
        Invalidate();
    }
}

void TJvTransparentButton::GlyphChanged(TObject*) {
    BuildGlyphList();
    Invalidate();
}

void TJvTransparentButton::ImagesChanged() {
    // Either may be null during destruction, when the image lists are let go.
    if (FImages == nullptr || FGlyphList == nullptr) return;
    // While there is a glyph, the slots are not shown, and their changes need no rebuild.
    if (FGlyph->GetEmpty()) {
        BuildGlyphList();
        Invalidate();
    }
}

Integer TJvTransparentButton::GetGlyphCount() const {
    return FGlyphList->GetCount();
}

// ------------------------------------------------------------------ glyph list
void TJvTransparentButton::BuildGlyphList() {
    if (FGlyphList == nullptr) return;
    // The glyph wins over the image slots. GlyphIndex repeats this test to know which order the
    // images are in.
    if (!FGlyph->GetEmpty())
        BuildFromGlyph();
    else
        BuildFromImages();
}

// Fills the list with the N parts at 0 to N - 1, the grey version of part 0 at N and its disabled
// version at N + 1. For N = 2 that makes grey 2 and disabled 3. GlyphIndex counts on these places.
void TJvTransparentButton::BuildFromGlyph() {
    FGlyphList->Clear();
    const Integer N = FNumGlyphs;
    // Columns left over by the division are dropped: a width of 50 in 4 parts gives parts of 12,
    // and the last 2 columns are not used.
    const Integer W = FGlyph->GetWidth() / N, H = FGlyph->GetHeight();
    // Fewer columns than parts leaves the list empty, and GlyphIndex then answers -1.
    if (W <= 0) return;
    FGlyphList->SetWidth(W);
    FGlyphList->SetHeight(H);
    FGlyphList->SetMasked(true);
    // Cuts out one part as a new bitmap. The caller has to free it, which AddMasked does after
    // adding.
    auto Part = [&](Integer Index) {
        auto* B = new TBitmap(W, H);
        B->GetCanvas()->CopyRect(TRect{0, 0, W, H}, FGlyph->GetCanvas(),
                                 TRect{W * Index, 0, W * (Index + 1), H});
        return B;
    };
    // Each image keeps its own transparent colour: its bottom-left pixel.
    auto AddMasked = [&](TBitmap* B) {
        FGlyphList->AddMasked(B, static_cast<TColor>(B->PixelAt(0, H - 1)));
        B->Free();
    };
    for (Integer I = 0; I < N; ++I)
        AddMasked(Part(I));
    TBitmap* Gray = Part(0);
    GrayBitmap(Gray);
    AddMasked(Gray);
    // Disabled: two tones first (white and the top-left colour stay as the
    // background, every other pixel is figure), then embossed.
    TBitmap* Disabled = Part(0);
    // Read before the loop, which writes to this same pixel.
    const COLORREF Back = Disabled->PixelAt(0, 0);
    TCanvas* C = Disabled->GetCanvas();
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const COLORREF P = Disabled->PixelAt(X, Y);
            C->SetPixel(X, Y, (P == 0xFFFFFF || P == Back) ? static_cast<TColor>(Back) : clBlack);
        }
    EmbossBitmap(Disabled, static_cast<TColor>(Back));
    AddMasked(Disabled);
    // Cutting the parts went through the glyph's canvas. Dormant gives up the graphics handles
    // this took, while the picture stays in memory.
    FGlyph->Dormant();
}

void TJvTransparentButton::BuildFromImages() {
    using S = TJvTransparentButtonImages;
    // The order built here is active, disabled, down, grey, hot, at 0 to 4. Each place is filled
    // exactly once, from its slot or from a substitute, because GlyphIndex uses these numbers
    // directly. Without a usable active image the list stays empty, even if other slots are set.
    FGlyphList->Clear();
    TCustomImageList* Active = FImages->GetActiveImage();
    const TImageIndex Index = FImages->GetActiveIndex();
    // An index past the list's end shows nothing rather than failing.
    if (Active == nullptr || Index < 0 || Index >= Active->GetCount()) return;
    // The active list sets the size and drawing settings for the whole glyph list, including
    // images taken from the other slots.
    const Integer W = Active->GetWidth(), H = Active->GetHeight();
    FGlyphList->SetWidth(W);
    FGlyphList->SetHeight(H);
    FGlyphList->SetMasked(Active->GetMasked());
    FGlyphList->SetImageType(Active->GetImageType());
    FGlyphList->SetDrawingStyle(Active->GetDrawingStyle());
    FGlyphList->SetBlendColor(Active->GetBlendColor());
    FGlyphList->SetBkColor(clNone);
    // Adds the slot's own image and returns true. An unset list or an index out of range adds
    // nothing and returns false, which tells the caller to add the substitute.
    auto Take = [&](S::TSlot Slot) {
        TCustomImageList* L = FImages->GetList(Slot);
        const TImageIndex I = FImages->GetIndex(Slot);
        if (L == nullptr || I < 0 || I >= L->GetCount()) return false;
        FGlyphList->AddImage(L, I);
        return true;
    };
    // The active image changed into its grey or disabled version, with the
    // active image's transparency kept.
    auto AddVersion = [&](bool Disabled) {
        auto* B = new TBitmap(W, H);
        auto* Mask = new TBitmap(W, H);
        B->GetCanvas()->GetBrush()->SetColor(clWhite);
        B->GetCanvas()->FillRect(TRect{0, 0, W, H});
        Active->GetBitmap(Index, B);
        std::vector<bool> Opaque(static_cast<std::size_t>(W) * H);
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) {
                const bool Transparent = Active->TransparentAt(Index, X, Y);
                // In the mask, white marks the transparent pixels and black the ones to draw.
                Mask->GetCanvas()->SetPixel(X, Y, Transparent ? clWhite : clBlack);
                // White pixels are left out of the figure although they are drawn, so the embossed
                // version shows them as background. The grey version does not use these flags.
                Opaque[static_cast<std::size_t>(Y) * W + X] =
                    !Transparent && (Active->PixelAt(Index, X, Y) & 0xFFFFFF) != 0xFFFFFF;
            }
        if (Disabled)
            Emboss(B, Opaque);
        else
            GrayBitmap(B);
        // The list takes its own copy of picture and mask, so both can be freed at once.
        FGlyphList->Add(B, Mask);
        B->Free();
        Mask->Free();
    };
    FGlyphList->AddImage(Active, Index); // 0 active
    if (!Take(S::Disabled)) AddVersion(true);
    if (!Take(S::Down)) FGlyphList->AddImage(Active, Index);
    if (!Take(S::Gray)) AddVersion(false);
    if (!Take(S::Hot)) FGlyphList->AddImage(Active, Index);
}

// ------------------------------------------------------------------ painting
bool TJvTransparentButton::IsPressed() const {
    // Stays true while the button is held and the mouse has moved off it. ShowsPressedLook is
    // stricter and asks where the mouse is.
    return FStates.Contains(bsMouseDown) || GetDown();
}

// The pressed look of glyph and caption: latched, or held with the mouse
// over the button (or anywhere, with KeepMouseLeavePressed).
bool TJvTransparentButton::ShowsPressedLook() const {
    return GetDown() ||
           (FStates.Contains(bsMouseDown) && (FKeepMouseLeavePressed || FStates.Contains(bsMouseInside)));
}

// Paints in two steps: the frame and fill that belong to the style, then over it the frame for the
// current state. A pressed button returns after its own frame, so the raised frames below are for
// the unpressed state.
void TJvTransparentButton::PaintBackground(TCanvas* Canvas) {
    const Integer W = GetWidth(), H = GetHeight();
    const Integer BW = static_cast<Integer>(FBorderWidth);
    const TRect R0{0, 0, W, H};
    const bool Design = IsDesigning();
    const bool Inside = FStates.Contains(bsMouseInside);
    Canvas->GetBrush()->SetColor(GetColor());
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetPen()->SetColor(clBlack);
    Canvas->GetPen()->SetWidth(BW);
    Canvas->GetPen()->SetStyle(psSolid);

    TRect F;
    switch (FFrameStyle) {
    // Rectangle fills its inside with the brush, so a transparent button draws its outline with
    // Frame3D instead and keeps what lies behind it visible.
    case fsRegular:
        if (!FTransparent)
            Canvas->Rectangle(1, 1, W, H);
        else {
            F = TRect{1, 1, W, H};
            Frame3D(Canvas, F, clBlack, clBlack, BW);
        }
        break;
    case fsIndent:
        Canvas->GetPen()->SetColor(clBtnShadow);
        if (!FTransparent)
            Canvas->Rectangle(0, 0, W - 1, H - 1);
        else {
            F = TRect{0, 0, W - 1, H - 1};
            Frame3D(Canvas, F, clBtnShadow, clBtnShadow, BW);
        }
        // The highlight outline lies one pixel right of and below the shadow outline, and the pair
        // looks like a groove.
        F = TRect{1, 1, W, H};
        Frame3D(Canvas, F, clBtnHighlight, clBtnHighlight, BW);
        break;
    case fsExplorer:
        if (!FTransparent) Canvas->FillRect(R0);
        F = R0;
        Frame3D(Canvas, F, clBtnHighlight, clBtnShadow, 1);
        break;
    case fsNone:
    case fsLight:
    case fsDark:
    case fsMono: {
        if (!FTransparent) Canvas->FillRect(R0);
        // These four styles have no resting outline at run time; the designer draws one so that
        // the button can be seen.
        if (Design) {
            static const TColor Colors[4][2] = {{clBlack, clBlack},
                                                {clBtnHighlight, clBtnShadow},
                                                {clBtnFace, cl3DDkShadow},
                                                {clBtnHighlight, cl3DDkShadow}};
            // The rows follow the enum from fsNone on: none, light, dark, mono. A new order in the
            // enum would need the same order in the table.
            const int I = FFrameStyle - fsNone;
            F = R0;
            Frame3D(Canvas, F, Colors[I][0], Colors[I][1], 1);
        }
        break;
    }
    }

    // R starts as the whole button and shrinks with each Frame3D call, so the second frame of a
    // pair lies inside the first. With a border of 2, the first covers pixels 0 and 1 and the
    // second 2 and 3.
    TRect R = R0;
    if (IsPressed()) {
        switch (FFrameStyle) {
        case fsRegular:
        case fsIndent:
            if (FShowPressed) {
                Frame3D(Canvas, R, clBlack, clBtnHighlight, BW);
                Frame3D(Canvas, R, clBtnShadow, clBtnFace, BW);
            }
            break;
        case fsExplorer:
            // Held with the mouse moved off, this style gets no pressed frame unless the button is
            // latched down.
            if (Inside || GetDown()) {
                if (FShowPressed)
                    Frame3D(Canvas, R, clBtnShadow, clBtnHighlight, BW);
                else
                    Frame3D(Canvas, R, clBtnHighlight, clBtnShadow, BW);
            }
            break;
        case fsLight:
            if (FShowPressed) Frame3D(Canvas, R, clBtnShadow, clBtnHighlight, 1);
            break;
        case fsDark:
            if (FShowPressed) Frame3D(Canvas, R, cl3DDkShadow, clBtnFace, 1);
            break;
        case fsMono:
            if (FShowPressed) Frame3D(Canvas, R, cl3DDkShadow, clBtnHighlight, 1);
            break;
        case fsNone:
            break;
        }
        return;
    }
    // An opaque button shows its raised frame at all times, a transparent one while the mouse is
    // inside or in the designer.
    const bool Show = (Inside && FTransparent) || !FTransparent || Design;
    switch (FFrameStyle) {
    case fsRegular:
        if (Show) {
            Frame3D(Canvas, R, clBtnHighlight, clBlack, BW);
            Frame3D(Canvas, R, static_cast<TColor>(RGB(223, 223, 223)), clBtnShadow, BW);
        }
        break;
    case fsIndent:
        if (Show) {
            Frame3D(Canvas, R, clBtnShadow, clBtnHighlight, BW);
            Frame3D(Canvas, R, clBtnHighlight, clBtnShadow, BW);
        }
        break;
    case fsExplorer:
        // This style does not use Show: even an opaque button waits for the mouse.
        if (Inside || Design) Frame3D(Canvas, R, clBtnHighlight, clBtnShadow, BW);
        break;
    case fsNone:
        if (Design) Frame3D(Canvas, R, clBlack, clBlack, 1);
        break;
    case fsLight:
        if (Show) Frame3D(Canvas, R, clBtnHighlight, clBtnShadow, 1);
        break;
    case fsDark:
        if (Show) Frame3D(Canvas, R, clBtnFace, cl3DDkShadow, 1);
        break;
    case fsMono:
        if (Show) Frame3D(Canvas, R, clBtnHighlight, cl3DDkShadow, 1);
        break;
    }
}

// Puts the glyph on the side away from the text. For ttaLeft with W 100, Iw 16 and Spacing 2, X is
// 82, at the right edge. The corner alignments move it up or down but leave it centred across, and
// ttaCenter centres it both ways.
TPoint GlyphOrigin(TJvTextAlign Align, Integer W, Integer H, Integer Spacing, Integer Iw, Integer Ih) {
    TPoint P{(W - Iw) / 2, (H - Ih) / 2};
    if (Align == ttaLeft)
        P.x = W - Iw - Spacing;
    else if (Align == ttaRight)
        P.x = Spacing;
    if (Align == ttaBottomLeft || Align == ttaBottom || Align == ttaBottomRight)
        P.y = Spacing;
    else if (Align == ttaTopLeft || Align == ttaTop || Align == ttaTopRight)
        P.y = H - Ih - Spacing;
    return P;
}

TPoint CaptionOrigin(TJvTextAlign Align, Integer W, Integer H, Integer Spacing, const TRect& A, Integer Tw,
                     Integer Th) {
    // Above and Below are taken from the glyph's rectangle A, the other positions from the
    // button's own size. For ttaTop with H 40, a glyph 16 high and Spacing 2, the glyph starts at
    // 22; text 13 high then starts at 22 - 13 - 2 = 7. In a small button the result can be
    // negative.
    const Integer Above = A.Top - Th - Spacing, Below = A.Bottom + Spacing, Middle = H / 2 - Th / 2;
    const Integer Left = Spacing, Centre = W / 2 - Tw / 2, Right = W - Tw - Spacing;
    switch (Align) {
    case ttaTopLeft:
        return TPoint{Left, Above};
    case ttaTop:
        return TPoint{Centre, Above};
    case ttaTopRight:
        return TPoint{Right, Above};
    case ttaRight:
        return TPoint{Right, Middle};
    case ttaBottomRight:
        return TPoint{Right, Below};
    case ttaBottom:
        return TPoint{Centre, Below};
    case ttaBottomLeft:
        return TPoint{Left, Below};
    case ttaLeft:
        return TPoint{Left, Middle};
    case ttaCenter:
        break;
    }
    return TPoint{Centre, Middle};
}

void TJvTransparentButton::PaintFace(TCanvas* Canvas) {
    TJvCustomGraphicButton::PaintFace(Canvas);
    const bool HasGlyph = FGlyphList->GetCount() > 0;
    // Without images the size is 0 by 0, and G becomes an empty rectangle that still gives the
    // caption its place.
    const Integer Iw = HasGlyph ? FGlyphList->GetWidth() : 0, Ih = HasGlyph ? FGlyphList->GetHeight() : 0;
    const TPoint P = GlyphOrigin(FTextAlign, GetWidth(), GetHeight(), FSpacing, Iw, Ih);
    const TRect G{P.x, P.y, P.x + Iw, P.y + Ih};
    // The glyph goes first, so with ttaCenter, where both share the middle, the text ends up on
    // top.
    if (HasGlyph) PaintGlyph(G, Canvas);
    if (!GetCaption().empty()) PaintCaption(G, Canvas);
}

Integer TJvTransparentButton::GlyphIndex() {
    // PaintGlyph draws nothing for -1.
    if (FGlyphList->GetCount() == 0) return -1;
    const bool Enabled = GetEnabled();
    const bool Inside = FStates.Contains(bsMouseInside);
    if (FGlyph->GetEmpty()) {
        // From the image lists: active, disabled, down, grey, hot.
        if (!Enabled) return 1;
        // The order of the tests is the ranking: disabled, then pressed, grey and hot. A latched
        // button counts as pressed wherever the mouse is.
        if ((FStates.Contains(bsMouseDown) && (FKeepMouseLeavePressed || Inside)) || GetDown()) return 2;
        // Grey needs the state set to be empty, so a hovered or held button falls through to the
        // tests below.
        if (FFrameStyle == fsExplorer && FAutoGray && FStates.Empty()) return 3;
        if (Inside && GetHotTrack()) return 4;
        return 0;
    }
    Integer Index = 0;
    switch (FNumGlyphs) {
    case 2:
        Index = Enabled ? 0 : 1;
        break;
    case 3:
    case 4:
        // With three or more parts, part 1 is the disabled picture and part 2 the pressed one.
        // IsPressed also counts a held button that the mouse has left.
        Index = !Enabled ? 1 : (IsPressed() ? 2 : 0);
        break;
    default:
        Index = 0;
        break;
    }
    // The grey image sits right after the parts, at index N. This replaces the choice made above
    // whenever the mouse is outside and the button is not latched.
    if ((GetFlat() || FFrameStyle == fsExplorer) && FAutoGray && !Inside && !GetDown()) Index = FNumGlyphs;
    // A single part has no disabled picture of its own, so the built one at N + 1 = 2 is used. It
    // comes after the grey test and so wins over it.
    if (!Enabled && FNumGlyphs == 1) Index = FNumGlyphs + 1;
    return Index;
}

void TJvTransparentButton::PaintGlyph(const TRect& GlyphRect, TCanvas* Canvas) {
    const Integer Index = GlyphIndex();
    if (Index < 0 || Index >= GetGlyphCount()) return;
    TRect G = GlyphRect;
    if (ShowsPressedLook() && FShowPressed) {
        // Moving the top-left corner is enough, as Draw takes its size from the list.
        G.Left += FPressOffset;
        G.Top += FPressOffset;
    }
    if (FStates.Contains(bsMouseInside) && IsPressed() && !FTransparent) {
        // Keeps the pattern one pixel clear of the border. With a border of 1 in a button of 100
        // by 30, it fills from 2, 2 to 98, 28.
        const Integer Inset = static_cast<Integer>(FBorderWidth) + 1;
        std::unique_ptr<TBitmap, void (*)(TBitmap*)> Pattern(CreateDitherPattern(),
                                                             [](TBitmap* B) { B->Free(); });
        Canvas->GetBrush()->SetBitmap(Pattern.get());
        Canvas->FillRect(TRect{Inset, Inset, GetWidth() - Inset, GetHeight() - Inset});
        // The brush has to let go of the bitmap before Pattern frees it at the end of this block.
        Canvas->GetBrush()->SetBitmap(nullptr);
    }
    FGlyphList->Draw(Canvas, G.Left, G.Top, Index);
}

void TJvTransparentButton::PaintCaption(const TRect& A, TCanvas* Canvas) {
    const bool Inside = FStates.Contains(bsMouseInside);
    // Set before measuring, because DT_CALCRECT uses the font of the canvas. The hot-track font
    // can therefore change the caption's size and place.
    Canvas->SetFont(Inside && GetHotTrack() ? GetHotTrackFont() : GetFont());
    const AnsiString Caption = GetCaption();
    // The same flag serves measuring and drawing, so both break the lines alike.
    const UINT Wrap = FWordWrap ? DT_WORDBREAK : DT_SINGLELINE;
    const Integer W = GetWidth(), H = GetHeight();
    RECT M{0, 0, W, H};
    // DT_CALCRECT draws nothing: it fits M to the text, and Tw and Th are read from it.
    DrawText(Canvas->GetHandle(), Caption.c_str(), static_cast<int>(Caption.size()), &M, DT_CALCRECT | Wrap);
    const Integer Tw = M.right - M.left, Th = M.bottom - M.top;
    const TPoint O = CaptionOrigin(FTextAlign, W, H, FSpacing, A, Tw, Th);
    Integer X = O.x, Y = O.y;
    if (ShowsPressedLook() && FShowPressed) {
        X += FPressOffset;
        Y += FPressOffset;
    }
    // DT_CENTER centres the lines of a wrapped caption against each other inside the measured box.
    // DT_NOCLIP lets text larger than the button run past the box.
    const UINT Flags = DT_CENTER | DT_NOCLIP | Wrap;
    Canvas->GetBrush()->SetStyle(bsClear);
    HDC DC = Canvas->GetHandle();
    const int OldMode = SetBkMode(DC, TRANSPARENT);
    if (GetEnabled()) {
        RECT T{X, Y, X + Tw, Y + Th};
        DrawText(DC, Caption.c_str(), static_cast<int>(Caption.size()), &T, Flags);
    } else {
        // Disabled text is drawn twice: a highlight copy one pixel right and down, then the shadow
        // copy over it. In the reverse order the highlight would cover the letters.
        const COLORREF Old = SetTextColor(DC, ColorToRGB(clBtnHighlight));
        RECT T{X + 1, Y + 1, X + 1 + Tw, Y + 1 + Th};
        DrawText(DC, Caption.c_str(), static_cast<int>(Caption.size()), &T, Flags);
        SetTextColor(DC, ColorToRGB(clBtnShadow));
        T = RECT{X, Y, X + Tw, Y + Th};
        DrawText(DC, Caption.c_str(), static_cast<int>(Caption.size()), &T, Flags);
        // The colour and the background mode were set on the device context directly, past the
        // canvas, so they are put back by hand.
        SetTextColor(DC, Old);
    }
    SetBkMode(DC, OldMode);
}
