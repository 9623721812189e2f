/*
 * Holds one navigator button's own settings and falls back on its collection for what they leave
 * open: the enabled verdict, the hint, the glyph and the click action. The collection is asked by
 * FIndex, which is -1 until SetIndex, so the index has to be set first. Setters that change the
 * look pass a refresh through the collection to the navigator's owner.
 */
#include "ui/grid/cxNavigatorButton.h"

#include "platform/rtl/TypInfo.h"
#include "ui/grid/cxCustomNavigatorButtons.h"
#include "ui/grid/cxNavigatorOwner.h"

TcxNavigatorButton::TcxNavigatorButton(TcxCustomNavigatorButtons* AButtons) : FButtons(AButtons) {}

void TcxNavigatorButton::Published(TPublisher& P) {
    using C = TcxNavigatorButton;
    // The defaults given here must equal the field initializers, because a value equal to its
    // default is not streamed.
    P.Prop("Enabled", &C::GetEnabled, &C::SetEnabled).Default(true);
    P.Prop("Hint", &C::GetHint, &C::SetHint);
    P.Prop("ImageIndex", &C::GetImageIndex, &C::SetImageIndex).Default(-1);
    P.Prop("Visible", &C::GetVisible, &C::SetVisible).Stored(&C::IsVisibleStored);
    P.Prop("OnClick", &C::FOnClick, &C::FOnClick);
}

void TcxNavigatorButton::Assign(TPersistent* Source) {
    auto* B = dynamic_cast<TcxNavigatorButton*>(Source);
    if (!B) {
        TPersistent::Assign(Source);
        return;
    }
    SetEnabled(B->FEnabled);
    SetImageIndex(B->FImageIndex);
    SetVisible(B->FVisible);
    FHint = B->FHint;
    // Copied after SetVisible, which always sets the flag; otherwise the target would stream
    // Visible even when the source does not. FIndex is not copied, so the button keeps its place.
    FVisibleAssigned = B->FVisibleAssigned;
    FOnClick = B->FOnClick;
}

TPersistent* TcxNavigatorButton::GetOwner() { return FButtons; }

void TcxNavigatorButton::RefreshLayout() {
    if (FButtons && FButtons->GetNavigatorOwner()) FButtons->GetNavigatorOwner()->RefreshLayout();
}

void TcxNavigatorButton::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    // A hidden button takes no room, so its change waits for the refresh SetVisible makes on
    // showing it.
    if (FVisible) RefreshLayout();
}

void TcxNavigatorButton::SetImageIndex(Integer Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    if (FVisible) RefreshLayout();
}

void TcxNavigatorButton::SetVisible(bool Value) {
    // Set before the early return, so writing the value it already has still marks Visible as
    // stored.
    FVisibleAssigned = true;
    if (FVisible == Value) return;
    FVisible = Value;
    RefreshLayout();
}

bool TcxNavigatorButton::IsEnabled() { return FEnabled && FButtons->IsButtonEnabled(FIndex); }

AnsiString TcxNavigatorButton::GetHintText() { return !FHint.empty() ? FHint : FButtons->GetButtonHint(FIndex); }

TCustomImageList* TcxNavigatorButton::GetGlyphImages() {
    if (FButtons->GetImages() && FImageIndex >= 0) return FButtons->GetImages();
    return GetNavigatorDefaultGlyphs();
}

Integer TcxNavigatorButton::GetGlyphIndex() {
    // Must test the same condition as GetGlyphImages, or the index would point into the wrong
    // list. With ImageIndex 3 but no Images, the glyph is FIndex in the default list.
    return FButtons->GetImages() && FImageIndex >= 0 ? FImageIndex : FIndex;
}

TSize TcxNavigatorButton::GetGlyphSize() {
    TCustomImageList* Images = GetGlyphImages();
    return Images ? TSize{Images->GetWidth(), Images->GetHeight()} : TSize{0, 0};
}

void TcxNavigatorButton::Click() {
    if (FOnClick) {
        FOnClick(this);
        return;
    }
    bool Done = false;
    if (FButtons->OnButtonClick) FButtons->OnButtonClick(FButtons, FIndex, Done);
    if (!Done) FButtons->DoButtonClick(FIndex);
}
