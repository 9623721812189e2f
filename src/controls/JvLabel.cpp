/*
 * Holds the state of a label that shows its own caption and image or, while a data provider is
 * attached, the provider's selected item. Setters that affect the needed size go through
 * NeedsResizeAndFit, which marks the size as stale and calls FitBoundsToText; those that affect
 * only the look just invalidate. Giving the label a new caption or image list detaches the
 * provider. The mouse and enabled handlers all settle the hover state in UpdateHoverState, which
 * works it out afresh from the cursor, the button and the active window.
 */
#include "controls/JvLabel.h"
#include "support/JvControlUtils.h"

#include "controls/JvHotTrackPersistent.h"
#include "controls/providers/JvDataConsumer.h"
#include "corelib/JvCommonUtils.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"

namespace {

// The platform draws no visual styles, so the themed branches never apply.
constexpr bool ThemesEnabled = false;

} // namespace

// The consumer, change link and hot-track font are created before the size is set, since later
// handlers use them without creating them on demand.
TJvCustomLabel::TJvCustomLabel(TComponent* AOwner)
    : TJvExGraphicControl(AOwner), FShadowColor(clBtnHighlight),
      FHotTrackFontOptions(DefaultTrackFontOptions), FFrameColor(clNone) {
    FConsumer = new TJvDataConsumer(this, {DPA_RendersSingleItem});
    FConsumer->OnAfterChange = TJvDataConsumerChangeEvent(this, &TJvCustomLabel::ProviderChanged);
    FChangeLink = new TChangeLink;
    FChangeLink->SetOnChange(TNotifyEvent(this, &TJvCustomLabel::ImageListChange));
    TControlStyle Style = GetControlStyle();
    // csOpaque is the stored form of Transparent = false, so the label starts out opaque.
    Style.Include(csOpaque);
    Style.Include(csReplicatable);
    if (ThemesEnabled) Style.Exclude(csOpaque);
    SetControlStyle(Style);
    FHotTrackFont = new TFont;
    FHotTrackOptions = new TJvHotTrackOptions(this);
    FHotTrackFont->SetOnChange(TNotifyEvent(this, &TJvCustomLabel::HotTrackFontChanged));
    SetBounds(GetLeft(), GetTop(), 65, 17);
    // The base version is named on purpose: this class's SetAutoSize would also call
    // FitBoundsToText during construction.
    TJvExGraphicControl::SetAutoSize(true);
}

// The change link and the font are not components, so no owner frees them.
TJvCustomLabel::~TJvCustomLabel() {
    delete FChangeLink;
    FChangeLink = nullptr;
    FHotTrackFont->Free();
    FHotTrackFont = nullptr;
    // The options are a sub-component of this label: the component rules free them.
    FConsumer->Free();
    // HasProvider tests this pointer, so it answers false from here on.
    FConsumer = nullptr;
}

// The flag must be set before the call, as it tells that the present size no longer fits the
// content.
void TJvCustomLabel::NeedsResizeAndFit() {
    FNeedsResize = true;
    FitBoundsToText();
}

// ---- properties

void TJvCustomLabel::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Invalidate();
}

void TJvCustomLabel::SetAngle(TJvLabelRotateAngle Value) {
    // A negative angle is turned into its positive equal before the comparison: -90 becomes 270,
    // and setting it on a label already at 270 does nothing.
    if (Value < 0) Value = static_cast<TJvLabelRotateAngle>(Value + 360);
    if (Value == FAngle) return;
    FAngle = Value;
    // Without AutoSize the bounds stay as the user set them, so no resize is left pending.
    FNeedsResize = GetAutoSize();
    FitBoundsToText();
    Invalidate();
}

// Unlike most setters this one does not return early on an equal value; setting true again forces
// a new fit.
void TJvCustomLabel::SetAutoSize(bool Value) {
    TJvExGraphicControl::SetAutoSize(Value);
    FNeedsResize = Value;
    FitBoundsToText();
}

void TJvCustomLabel::SetFocusControl(TWinControl* Value) {
    ReplaceComponentReference(this, Value, FFocusControl);
    // The focus control affects the drawing only while ShowFocus is on.
    if (FShowFocus) Invalidate();
}

void TJvCustomLabel::SetFrameColor(TColor Value) {
    if (Value == FFrameColor) return;
    FFrameColor = Value;
    Invalidate();
}

// Copies the settings into the label's own font object; the caller keeps its font. The change
// comes back through HotTrackFontChanged.
void TJvCustomLabel::SetHotTrackFont(TFont* Value) {
    FHotTrackFont->Assign(Value);
}

void TJvCustomLabel::SetHotTrackFontOptions(TJvTrackFontOptions Value) {
    if (Value == FHotTrackFontOptions) return;
    FHotTrackFontOptions = Value;
    // No Invalidate is needed here: a change to the hot-track font reports itself through its
    // OnChange handler.
    SyncHotTrackFont(FHotTrackFont, GetFont(), FHotTrackFontOptions);
}

// Copies the values and keeps the label's own object. Null, or that same object, is ignored.
void TJvCustomLabel::SetHotTrackOptions(TJvHotTrackOptions* Value) {
    if (Value && Value != FHotTrackOptions) FHotTrackOptions->Assign(Value);
}

// The cast makes the comparison use this label's interface pointer, so assigning a label to itself
// is recognised. The font is copied before its options, so a change of options is synchronised
// against this label's own font last.
void TJvCustomLabel::AssignHotTrack(IJvHotTrackSettings* Source) {
    if (!Source || Source == static_cast<IJvHotTrackSettings*>(this)) return;
    SetHotTrack(Source->GetHotTrack());
    SetHotTrackFont(Source->GetHotTrackFont());
    SetHotTrackFontOptions(Source->GetHotTrackFontOptions());
    SetHotTrackOptions(Source->GetHotTrackOptions());
}

void TJvCustomLabel::SetImageIndex(TImageIndex Value) {
    if (Value == FImageIndex) return;
    if (HasImage()) DetachProvider();
    FImageIndex = Value;
    // The image may appear or vanish with the index, since a negative one means no image, so the
    // space needed can change.
    NeedsResizeAndFit();
    Invalidate();
}

void TJvCustomLabel::SetImages(TCustomImageList* Value) {
    if (Value == FImages) return;
    // The provider goes first because ImageWidth and ImageHeight report 0 while one is attached.
    DetachProvider();
    ReplaceImageListReference(this, Value, FImages, FChangeLink);
    if (GetAutoSize())
        NeedsResizeAndFit();
    else
        Invalidate();
}

void TJvCustomLabel::SetLayout(TTextLayout Value) {
    if (Value == FLayout) return;
    FLayout = Value;
    Invalidate();
}

void TJvCustomLabel::SetMargin(Integer Value) {
    // One value sets all four sides. The early return needs all four to match: with margins 2, 2,
    // 2 and 5, setting 2 still takes effect.
    if (Value < 0) Value = 0;
    if (Value == FMarginLeft && Value == FMarginTop && Value == FMarginRight && Value == FMarginBottom)
        return;
    FMarginLeft = FMarginTop = FMarginRight = FMarginBottom = Value;
    NeedsResizeAndFit();
    Invalidate();
}

void TJvCustomLabel::SetRoundedFrame(Integer Value) {
    if (Value == FRoundedFrame) return;
    // A radius outside the range is ignored and the old one stays. The limit follows the current
    // height: at 17, 17 / 2 is 8, so 0 to 7 are accepted.
    if (Value < 0 || Value >= GetHeight() / 2) return;
    FRoundedFrame = Value;
    Invalidate();
}

void TJvCustomLabel::SetShadowColor(TColor Value) {
    if (Value == FShadowColor) return;
    FShadowColor = Value;
    Invalidate();
}

void TJvCustomLabel::SetShadowPos(TShadowPosition Value) {
    if (Value == FShadowPos) return;
    FShadowPos = Value;
    Invalidate();
}

void TJvCustomLabel::SetShadowSize(Byte Value) {
    if (Value == FShadowSize) return;
    FShadowSize = Value;
    // The shadow takes up room beside the text, so the label is measured again, unlike for a new
    // shadow colour or position.
    NeedsResizeAndFit();
    Invalidate();
}

void TJvCustomLabel::SetShowAccelChar(bool Value) {
    if (Value == FShowAccelChar) return;
    FShowAccelChar = Value;
    Invalidate();
}

void TJvCustomLabel::SetShowFocus(bool Value) {
    if (Value == FShowFocus) return;
    FShowFocus = Value;
    Invalidate();
}

void TJvCustomLabel::SetSpacing(Integer Value) {
    if (Value == FSpacing) return;
    FSpacing = Value;
    // Spacing changes the size only when the label sizes itself; otherwise a redraw is enough.
    if (GetAutoSize())
        NeedsResizeAndFit();
    else
        Invalidate();
}

void TJvCustomLabel::SetTextEllipsis(TJvTextEllipsis Value) {
    if (Value == FTextEllipsis) return;
    FTextEllipsis = Value;
    Invalidate();
}

// There is no separate field: the csOpaque style flag is the only record, so the two cannot
// disagree.
bool TJvCustomLabel::GetTransparent() const {
    return !GetControlStyle().Contains(csOpaque);
}

void TJvCustomLabel::SetTransparent(bool Value) {
    if (Value == GetTransparent()) return;
    TControlStyle Style = GetControlStyle();
    if (ThemesEnabled || Value)
        Style.Exclude(csOpaque);
    else
        Style.Include(csOpaque);
    SetControlStyle(Style);
    Invalidate();
}

void TJvCustomLabel::SetWordWrap(bool Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    NeedsResizeAndFit();
    // A label whose size does not change would otherwise keep its old lines.
    Invalidate();
}

// ---- state

bool TJvCustomLabel::HasImage() const {
    return FImages && FImageIndex >= 0;
}

bool TJvCustomLabel::HasProvider() const {
    return FConsumer && FConsumer->AttachedProvider();
}

// Does nothing without a provider, so setters can call it freely.
void TJvCustomLabel::DetachProvider() {
    if (HasProvider()) FConsumer->SetProvider(nullptr);
}

void TJvCustomLabel::ProviderChanged(TObject*, Integer Reason) {
    // The second test lets through the moment when the provider has just been removed: HasProvider
    // is already false, yet the label must be measured again for its own caption.
    if (HasProvider() || Reason == DCC_ProviderReplaced) NeedsResizeAndFit();
}

void TJvCustomLabel::HotTrackFontChanged(TObject*) {
    // The hot-track font matters only under the mouse, so other labels need no redraw.
    if (GetMouseOver()) Invalidate();
}

void TJvCustomLabel::ImageListChange(TObject*) {
    Invalidate();
}

bool TJvCustomLabel::IsHot() {
    return GetEnabled() && GetMouseOver() && FHotTrack;
}

// The consumer finishes its own loading before the fit, so that the label is measured with the
// provider's item if there is one.
void TJvCustomLabel::Loaded() {
    TJvExGraphicControl::Loaded();
    FConsumer->CompleteLoading();
    NeedsResizeAndFit();
}

// A component that is being destroyed is dropped through the setters, so the label is also redrawn
// or fitted without it.
void TJvCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TJvExGraphicControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FFocusControl) SetFocusControl(nullptr);
    if (AComponent == FImages) SetImages(nullptr);
}

void TJvCustomLabel::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    // Compared before the base call, after which the old bounds are gone. The flag is overwritten,
    // not added to: a pure move sets it and a call with unchanged bounds clears it.
    FNeedsResize = ALeft != GetLeft() || ATop != GetTop() || AWidth != GetWidth() || AHeight != GetHeight();
    TJvExGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TJvCustomLabel::HandleTextChange() {
    TJvExGraphicControl::HandleTextChange();
    // While a provider is attached GetCaptionText prefers its item, so the new caption would stay
    // hidden. Detaching must therefore come before the fit.
    DetachProvider();
    Invalidate();
    NeedsResizeAndFit();
}

void TJvCustomLabel::HandleFontChange() {
    TJvExGraphicControl::HandleFontChange();
    NeedsResizeAndFit();
    SyncHotTrackFont(FHotTrackFont, GetFont(), FHotTrackFontOptions);
}

void TJvCustomLabel::HandleEnabledChange() {
    TJvExGraphicControl::HandleEnabledChange();
    // A disabled label never counts as hovered, and the mouse need not move when Enabled changes,
    // so the state is worked out here.
    UpdateHoverState();
}

void TJvCustomLabel::FocusChanged(TWinControl* AControl) {
    // The null test keeps a label without a focus control from matching when AControl is null as
    // well.
    bool Focused = FFocusControl && FFocusControl == AControl;
    if (Focused != FFocused) {
        // FFocused is kept up to date even while ShowFocus is off, so turning it on later draws
        // the right state.
        FFocused = Focused;
        if (FShowFocus) Invalidate();
    }
    TJvExGraphicControl::FocusChanged(AControl);
}

// ---- interaction

bool TJvCustomLabel::IsPressed() const {
    // Asks for the button itself and not FLeftButtonDown, so a press that began on another control
    // counts too.
    return IsKeyDown(VK_LBUTTON) || (Mouse && Mouse->IsDragging());
}

// The label is hovered only if it is enabled, no button or drag is active, it is the control found
// under the cursor, and the active window belongs to this thread. A control lying over the label
// thus ends the hover. It repaints only when the answer changes, so it can be called at will.
void TJvCustomLabel::UpdateHoverState() {
    bool Over = GetEnabled() && !IsPressed() && Mouse &&
                FindDragTarget(Mouse->GetCursorPos(), true) == static_cast<TControl*>(this) &&
                IsActiveWindowOfThisThread();
    if (Over != GetMouseOver()) {
        SetMouseOverState(Over);
        Invalidate();
    }
}

void TJvCustomLabel::MouseEnter(TControl* AControl) {
    // A label that already counts as hovered ignores further enter calls, so the base handler does
    // not run twice for one visit.
    if (IsDesigning() || GetMouseOver() || !GetEnabled() || !IsActiveWindowOfThisThread()) return;
    bool Pressed = IsPressed();
    bool NeedRepaint = !GetTransparent() && (ThemesEnabled || (FHotTrack && !Pressed && !FLeftButtonDown));
    // If the button is held while the cursor enters, the hover stays off; MouseUp asks again after
    // the release.
    UpdateHoverState();
    TJvExGraphicControl::MouseEnter(AControl);
    if (NeedRepaint) Invalidate();
}

void TJvCustomLabel::MouseLeave(TControl* AControl) {
    // A disabled label can return here, as HandleEnabledChange has already cleared its hover
    // state.
    if (IsDesigning() || !GetMouseOver() || !GetEnabled()) return;
    bool Pressed = IsPressed();
    bool NeedRepaint = !GetTransparent() && (ThemesEnabled || (FHotTrack && (FLeftButtonDown || !Pressed)));
    UpdateHoverState();
    TJvExGraphicControl::MouseLeave(AControl);
    if (NeedRepaint) Invalidate();
}

void TJvCustomLabel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TJvExGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && GetEnabled()) FLeftButtonDown = true;
}

void TJvCustomLabel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TJvExGraphicControl::MouseUp(Button, Shift, X, Y);
    // Cleared without asking for Enabled, so a label disabled in mid-press does not keep the flag.
    if (Button == mbLeft) FLeftButtonDown = false;
    UpdateHoverState();
}

// Alt with the caption's accelerator moves the focus to the linked control: for "&Name" that is
// Alt+N. The text comes from GetCaptionText, so an accelerator in a provider's item works as well.
bool TJvCustomLabel::HandleSpecialKey(Word Key, TShiftState Shift, const WideString&) {
    AnsiString Text;
    GetCaptionText(Text);
    if (!FFocusControl || !GetEnabled() || !FShowAccelChar || !IsAccel(Key, Text) || !Shift.Contains(ssAlt))
        return false;
    // The key counts as handled even if the control cannot take the focus now, so it is not
    // offered further.
    if (FFocusControl->CanFocus()) FFocusControl->SetFocus();
    return true;
}

// The provider's item gets the click first. If it handles it, neither the normal click nor the
// opening of the URL follows.
void TJvCustomLabel::Click() {
    bool Handled = false;
    if (HasProvider()) {
        FConsumer->BeginAccess();
        // Ends the access on each way out, exceptions included. Being declared before the
        // interface pointers, the guard runs after they are released.
        ScopeGuard End([&] { FConsumer->EndAccess(); });
        auto Select = InterfaceCast<IJvDataConsumerItemSelect>(static_cast<TObject*>(FConsumer));
        TInterfacePtr<IJvDataItem> Item = Select->SelectedItem();
        TInterfacePtr<IJvDataItemClick> ItemClick;
        if (Item && Supports(Item, ItemClick)) Handled = ItemClick->HandleClick(this);
    }
    if (Handled) return;
    TJvExGraphicControl::Click();
    // Tested after the normal click, so a click handler can still change or clear the URL.
    if (FAutoOpenURL && !FURL.empty()) OpenWithShell(FURL);
}

// Falls back to the label's own caption when there is no provider, no selected item, or an item
// without text.
void TJvCustomLabel::GetCaptionText(AnsiString& Text) {
    if (HasProvider()) {
        FConsumer->BeginAccess();
        // Also covers the early return below, which would otherwise leave the access open.
        ScopeGuard End([&] { FConsumer->EndAccess(); });
        auto Select = InterfaceCast<IJvDataConsumerItemSelect>(static_cast<TObject*>(FConsumer));
        TInterfacePtr<IJvDataItem> Item = Select->SelectedItem();
        TInterfacePtr<IJvDataItemText> ItemText;
        if (Item && Supports(Item, ItemText)) {
            Text = ItemText->ReadText();
            return;
        }
    }
    Text = GetCaption();
}

TColor TJvCustomLabel::NormalTextColor() {
    return GetFont()->GetColor();
}

// A provider's item replaces the label's own image, so the image takes no room while one is
// attached, even if Images and ImageIndex are set.
Integer TJvCustomLabel::ImageWidth() {
    return !HasProvider() && HasImage() ? FImages->GetWidth() : 0;
}

Integer TJvCustomLabel::ImageHeight() {
    return !HasProvider() && HasImage() ? FImages->GetHeight() : 0;
}

// The defaults must agree with the label's initial state, for instance AutoSize true and an opaque
// background, because a property equal to its default is left out when a form is saved.
void TJvCustomLabel::Published(TPublisher& P) {
    using T = TJvCustomLabel;
    P.Prop("Alignment", &T::GetAlignment, &T::SetAlignment).Default(taLeftJustify);
    P.Prop("Angle", &T::GetAngle, &T::SetAngle).Default(0);
    P.Prop("AutoOpenURL", &T::GetAutoOpenURL, &T::SetAutoOpenURL).Default(true);
    P.Prop("AutoSize", &TControl::GetAutoSize, &TControl::SetAutoSize).Default(true);
    P.Prop("FocusControl", &T::GetFocusControl, &T::SetFocusControl);
    P.Prop("FrameColor", &T::GetFrameColor, &T::SetFrameColor).Default(clNone);
    P.Prop("HotTrack", &T::GetHotTrack, &T::SetHotTrack).Default(false);
    P.Prop("HotTrackFont", &T::GetHotTrackFont, &T::SetHotTrackFont);
    P.Prop("HotTrackFontOptions", &T::GetHotTrackFontOptions, &T::SetHotTrackFontOptions)
        .Default(DefaultTrackFontOptions);
    P.Prop("HotTrackOptions", &T::GetHotTrackOptions, &T::SetHotTrackOptions);
    // -1 means no image, in line with HasImage, which accepts 0 and above.
    P.Prop("ImageIndex", &T::GetImageIndex, &T::SetImageIndex).Default(-1);
    P.Prop("Images", &T::GetImages, &T::SetImages);
    P.Prop("Layout", &T::GetLayout, &T::SetLayout).Default(tlTop);
    P.Prop("Margin", &T::GetMargin, &T::SetMargin).Default(0);
    P.Prop("Provider", &T::GetProvider, &T::SetProvider);
    P.Prop("RoundedFrame", &T::GetRoundedFrame, &T::SetRoundedFrame).Default(0);
    P.Prop("ShadowColor", &T::GetShadowColor, &T::SetShadowColor).Default(clBtnHighlight);
    P.Prop("ShadowPos", &T::GetShadowPos, &T::SetShadowPos).Default(spRightBottom);
    P.Prop("ShadowSize", &T::GetShadowSize, &T::SetShadowSize).Default(0);
    P.Prop("ShowAccelChar", &T::GetShowAccelChar, &T::SetShowAccelChar).Default(true);
    P.Prop("ShowFocus", &T::GetShowFocus, &T::SetShowFocus).Default(false);
    P.Prop("Spacing", &T::GetSpacing, &T::SetSpacing).Default(4);
    P.Prop("TextEllipsis", &T::GetTextEllipsis, &T::SetTextEllipsis).Default(teNone);
    P.Prop("Transparent", &T::GetTransparent, &T::SetTransparent).Default(false);
    P.Prop("URL", &T::GetURL, &T::SetURL);
    P.Prop("WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(false);
    // The framework's and the extension base's properties and events the
    // label publishes.
    P.Prop("Action", &TControl::GetAction, &TControl::SetAction);
    P.Prop("BiDiMode", &TControl::GetBiDiMode, &TControl::SetBiDiMode).Default(bdLeftToRight);
    P.Prop("Caption", &TControl::GetCaption, &TControl::SetCaption);
    // Published without a setter: the constraints object is edited in place and cannot be
    // replaced.
    P.Prop("Constraints", &TControl::GetConstraints, nullptr);
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragKind", &TControl::GetDragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Prop("DragMode", &TControl::GetDragMode, &TControl::SetDragMode).Default(dmManual);
    P.Prop("Font", &TControl::GetFont, &TControl::SetFont);
    P.Prop("HintColor", &TJvExGraphicControl::GetHintColor, &TJvExGraphicControl::SetHintColor)
        .Type(ColorTypeInfo())
        .Default(clDefault);
    P.Prop("ParentBiDiMode", &TControl::GetParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    P.Prop("PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu);
    P.Prop("OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseEnter", &TJvExGraphicControl::GetOnMouseEnter, &TJvExGraphicControl::SetOnMouseEnter);
    P.Prop("OnMouseLeave", &TJvExGraphicControl::GetOnMouseLeave, &TJvExGraphicControl::SetOnMouseLeave);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnParentColorChange", &TJvExGraphicControl::GetOnParentColorChange,
           &TJvExGraphicControl::SetOnParentColorChange);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
}
