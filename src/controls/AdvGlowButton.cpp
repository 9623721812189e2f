/*
 * Turns mouse, keyboard, dialog and action input into the behaviour of a push, check, grouped or
 * drop-down button and animates its glow. The message handlers work on shared flags (FDown,
 * FState, FPressed, FHot, FMouseInControl): a press sets them, mouse moves adjust them, and the
 * release or the closing menu settles them. StartTimer and TimerProc fade the hover and press
 * levels in answer to the same events. Setters that affect the measured size mark FSizeDirty and
 * usually go on to UpdateSize, while many others just request a repaint. Buttons with the same
 * non-zero FGroupIndex on one parent keep each other exclusive through a broadcast.
 */
#include "controls/AdvGlowButton.h"

#include "controls/AdvGlowButtonActionLink.h"
#include "controls/AdvHintInfo.h"
#include "controls/GDIPicture.h"
#include "controls/GlowButtonAppearance.h"
#include "controls/GlowButtonStyles.h"
#include "controls/ShortCutHintWindow.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"

using namespace AdvGlowButtonTypes;

namespace {

// The fade timer's interval, shared by every glow button.
constexpr Cardinal GlowSpeed = 30;
// Used by MouseDown: on a button 100 wide with the part at the right, a press with X above 86
// counts as the arrow.
constexpr Integer ArrowPart = 14; // the drop-down part at the right or bottom
// Used by MouseMove for the hover highlight: on the same button the highlight starts at X above
// 88.
constexpr Integer ArrowHover = 12;

} // namespace

// Builds the helper objects the button owns for its whole life. Just the appearance, the normal
// picture and the three image list links report changes back; the hot and disabled pictures have
// no handler, so their setters must request any repaint themselves.
TAdvCustomGlowButton::TAdvCustomGlowButton(TComponent* AOwner) : TCustomControl(AOwner) {
    FAppearance = new TGlowButtonAppearance();
    FAppearance->SetOnChange(TNotifyEvent(this, &TAdvCustomGlowButton::AppearanceChanged));
    FIPicture = new TGDIPPicture();
    FIPicture->SetOnChange(TNotifyEvent(this, &TAdvCustomGlowButton::PictureChanged));
    FIPictureHot = new TGDIPPicture();
    FIPictureDisabled = new TGDIPPicture();
    FOfficeHint = new TAdvHintInfo();
    FNotes = new TStringList();
    FNotesFont = new TFont();
    FNotesFont->SetName("Tahoma");
    FNotesFont->SetSize(8);
    // Each image list slot has its own link, so one list can be swapped without disturbing the
    // registration of the others. All three links end in the same repaint.
    FImageChangeLink = new TChangeLink();
    FImageChangeLink->SetOnChange(TNotifyEvent(this, &TAdvCustomGlowButton::ImageListChange));
    FHotImageChangeLink = new TChangeLink();
    FHotImageChangeLink->SetOnChange(TNotifyEvent(this, &TAdvCustomGlowButton::ImageListChange));
    FDisabledImageChangeLink = new TChangeLink();
    FDisabledImageChangeLink->SetOnChange(TNotifyEvent(this, &TAdvCustomGlowButton::ImageListChange));
    TControlStyle Style = GetControlStyle();
    // Without this style the second press of a quick pair arrives as an ordinary press, so fast
    // clicking still gives one click per press.
    Style.Exclude(csDoubleClicks);
    SetControlStyle(Style);
    SetWidth(100);
    SetHeight(41);
    SetParentFont(true);
    SetTabStop(false);
    // The fade repaints on every timer tick, which would flicker if drawn straight to the screen.
    SetDoubleBuffered(true);
}

// Frees what the constructor built, plus the hint window handed over through
// SetShortCutHintWindow. The fade and repeat timers are not listed because they are created with
// the button as owner and go with its other components.
TAdvCustomGlowButton::~TAdvCustomGlowButton() {
    delete FShortCutHintWindow;
    delete FOfficeHint;
    delete FAppearance;
    delete FIPicture;
    delete FIPictureHot;
    delete FIPictureDisabled;
    delete FNotes;
    delete FNotesFont;
    delete FImageChangeLink;
    delete FHotImageChangeLink;
    delete FDisabledImageChangeLink;
}

// Registers the properties for streaming. Default names the value that is left out when a form is
// saved and sets nothing itself, so it has to agree with the field's initial value; otherwise a
// saved button comes back different.
void TAdvCustomGlowButton::Published(TPublisher& P) {
    using B = TAdvCustomGlowButton;
    P.Prop("AntiAlias", &B::GetAntiAlias, &B::SetAntiAlias).Default(aaClearType);
    P.Prop("AutoSize", &B::GetAutoSize, &B::SetAutoSize).Default(false);
    P.Prop("BorderStyle", &B::GetBorderStyle, &B::SetBorderStyle).Default(bsSingle);
    P.Prop("Cancel", &B::GetCancel, &B::SetCancel).Default(false);
    P.Prop("Default", &B::GetDefault, &B::SetDefault).Default(false);
    P.Prop("DisabledImages", &B::GetDisabledImages, &B::SetDisabledImages);
    P.Prop("DisabledPicture", &B::GetDisabledPicture, &B::SetDisabledPicture);
    P.Prop("FocusType", &B::GetFocusType, &B::SetFocusType).Default(ftBorder);
    P.Prop("HotImages", &B::GetHotImages, &B::SetHotImages);
    P.Prop("HotPicture", &B::GetHotPicture, &B::SetHotPicture);
    P.Prop("ImageIndex", &B::GetImageIndex, &B::SetImageIndex).Default(-1);
    P.Prop("Images", &B::GetImages, &B::SetImages);
    P.Prop("ImageListType", &B::GetImageListType, &B::SetImageListType).Default(ipActionList);
    P.Prop("MarginVert", &B::GetMarginVert, &B::SetMarginVert).Default(1);
    P.Prop("MarginHorz", &B::GetMarginHorz, &B::SetMarginHorz).Default(1);
    P.Prop("ModalResult", &B::GetModalResult, &B::SetModalResult).Default(0);
    P.Prop("Notes", &B::GetNotes, &B::SetNotes);
    P.Prop("NotesFont", &B::GetNotesFont, &B::SetNotesFont);
    P.Prop("OfficeHint", &B::GetOfficeHint, &B::SetOfficeHint);
    P.Prop("Picture", &B::GetPicture, &B::SetPicture);
    P.Prop("Position", &B::GetPosition, &B::SetPosition).Default(bpStandalone);
    P.Prop("InitRepeatPause", &B::GetInitRepeatPause, &B::SetInitRepeatPause).Default(400);
    P.Prop("RepeatPause", &B::GetRepeatPause, &B::SetRepeatPause).Default(100);
    P.Prop("RepeatClick", &B::GetRepeatClick, &B::SetRepeatClick).Default(false);
    P.Prop("Rounded", &B::GetRounded, &B::SetRounded).Default(true);
    P.Prop("ShortCutHint", &B::GetShortCutHint, &B::SetShortCutHint);
    P.Prop("ShortCutHintPos", &B::GetShortCutHintPos, &B::SetShortCutHintPos).Default(shpTop);
    P.Prop("ShowCaption", &B::GetShowCaption, &B::SetShowCaption).Default(true);
    P.Prop("ShowDisabled", &B::GetShowDisabled, &B::SetShowDisabled).Default(true);
    P.Prop("Spacing", &B::GetSpacing, &B::SetSpacing).Default(2);
    P.Prop("Transparent", &B::GetTransparent, &B::SetTransparent).Default(false);
    P.Prop("Trimming", &B::GetTrimming, &B::SetTrimming).Default(StringTrimmingNone);
    P.Prop("Version", &B::GetVersion, &B::SetVersion);
    P.Prop("WordWrap", &B::GetWordWrap, &B::SetWordWrap).Default(true);
    P.Prop("OnMouseEnter", &B::GetOnMouseEnter, &B::SetOnMouseEnter);
    P.Prop("OnMouseLeave", &B::GetOnMouseLeave, &B::SetOnMouseLeave);
    P.Prop("OnDrawButton", &B::GetOnDrawButton, &B::SetOnDrawButton);
    // The framework's properties and events the button publishes.
    P.Prop("Action", &TControl::GetAction, &TControl::SetAction);
    P.Prop("Caption", &TControl::GetCaption, &TControl::SetCaption);
    // Reads through the framework's getter but writes through the button's own setter.
    P.Prop("Constraints", &TControl::GetConstraints, &B::SetConstraints);
    P.Prop("Font", &TControl::GetFont, &TControl::SetFont).Stored(&B::IsFontStored);
    P.Prop("DragMode", &TControl::GetDragMode, &TControl::SetDragMode).Default(dmManual);
    P.Prop("DragKind", &TControl::GetDragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Prop("PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
    P.Prop("OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    P.Prop("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    P.Prop("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
}

// Adds the grouping, style, layout, sizing and drop-down properties to those the base class
// publishes. Down is registered ahead of GroupIndex, which matters to SetDown while a form is
// loading.
void TAdvGlowButton::Published(TPublisher& P) {
    using B = TAdvCustomGlowButton;
    P.Prop("AllowAllUp", &B::GetAllowAllUp, &B::SetAllowAllUp).Default(false);
    P.Prop("Appearance", &B::GetAppearance, &B::SetAppearance);
    P.Prop("Down", &B::GetDown, &B::SetDown).Default(false);
    P.Prop("GroupIndex", &B::GetGroupIndex, &B::SetGroupIndex).Default(0);
    P.Prop("Layout", &B::GetLayout, &B::SetLayout).Default(blGlyphLeft);
    P.Prop("Style", &B::GetStyle, &B::SetStyle).Default(bsButton);
    P.Prop("MaxButtonSizeState", &B::GetMaxButtonSizeState, &B::SetMaxButtonSizeState).Default(bsLarge);
    P.Prop("MinButtonSizeState", &B::GetMinButtonSizeState, &B::SetMinButtonSizeState).Default(bsGlyph);
    P.Prop("DropDownButton", &B::GetDropDownButton, &B::SetDropDownButton).Default(false);
    P.Prop("DropDownPosition", &B::GetDropDownPosition, &B::SetDropDownPosition).Default(dpRight);
    P.Prop("DropDownDirection", &B::GetDropDownDirection, &B::SetDropDownDirection).Default(ddDown);
    P.Prop("DropDownSplit", &B::GetDropDownSplit, &B::SetDropDownSplit).Default(true);
    P.Prop("DropDownMenu", &B::GetDropDownMenu, &B::SetDropDownMenu);
    P.Prop("OnDropDown", &B::GetOnDropDown, &B::SetOnDropDown);
}

AnsiString TAdvCustomGlowButton::GetVersion() {
    Cardinal V = GetVersionNr();
    return Format("%d.%d.%d.%d",
                  {Integer(V >> 24), Integer((V >> 16) & 0xFF), Integer((V >> 8) & 0xFF), Integer(V & 0xFF)});
}

void TAdvCustomGlowButton::SetComponentStyle(Byte AStyle) {
    ApplyGlowButtonStyle(FAppearance, AStyle);
    AppearanceChanged(this);
}

// The shortcut hint runs from white down to the face's top colour.
void TAdvCustomGlowButton::AppearanceChanged(TObject*) {
    Invalidate();
    // The hint window is optional, so there may be nothing to recolour yet.
    if (FShortCutHintWindow) {
        FShortCutHintWindow->SetColor(clWhite);
        FShortCutHintWindow->SetColorTo(FAppearance->GetColor());
    }
}

// Takes ownership of Value: the previous window is deleted here, the last one in the destructor.
// Null just removes the window.
void TAdvCustomGlowButton::SetShortCutHintWindow(TShortCutHintWindow* Value) {
    delete FShortCutHintWindow;
    FShortCutHintWindow = Value;
}

// This text also serves as the source of the Alt accelerator when the ordinary caption is empty,
// see CMDialogChar.
void TAdvCustomGlowButton::SetWideCaption(const WideString& Value) {
    if (FWideCaption == Value) return;
    FWideCaption = Value;
    FSizeDirty = true;
    UpdateSize();
}

void TAdvCustomGlowButton::PictureChanged(TObject*) {
    FSizeDirty = true;
    UpdateSize();
}

void TAdvCustomGlowButton::ImageListChange(TObject*) {
    Invalidate();
}

// Re-measure: with AutoSize the next paint measures and sizes the button.
void TAdvCustomGlowButton::UpdateSize() {
    // A button of fixed size has nothing to measure, so an ordinary deferred repaint is enough.
    if (!FAutoSize) {
        Invalidate();
        return;
    }
    // FSizing is true just for the length of this call. The guard resets it even when painting
    // throws, so later paints are not taken for sizing passes.
    FSizing = true;
    auto Done = ScopeGuard([&] { FSizing = false; });
    Invalidate();
    // Repaint draws at once, while FSizing is still set. Without a parent or window, while loading
    // or in the designer, the measuring is left to a later paint, for which FSizeDirty stays set
    // by the caller.
    if (GetParent() && !IsDesigning() && !IsLoading() && HandleAllocated()) Repaint();
}

// ------------------------------------------------------------ simple setters

void TAdvCustomGlowButton::SetAntiAlias(TAntiAlias Value) {
    if (FAntiAlias == Value) return;
    FAntiAlias = Value;
    Invalidate();
}

// Has no test for an unchanged value, so setting true again forces a new measurement.
void TAdvCustomGlowButton::SetAutoSize(bool Value) {
    FAutoSize = Value;
    FSizeDirty = true;
    UpdateSize();
}

void TAdvCustomGlowButton::SetBorderStyle(TBorderStyle Value) {
    FBorderStyle = Value;
    Invalidate();
}

void TAdvCustomGlowButton::SetImageIndex(Integer Value) {
    FImageIndex = Value;
    FSizeDirty = true;
    UpdateSize();
}

// Slot is a reference to the field itself, so one routine serves all three lists. The link must
// leave the old list before the field is overwritten, as the old list can't be reached afterwards.
// FreeNotification makes a list freed elsewhere arrive in Notification, which clears the slot.
void TAdvCustomGlowButton::LinkImageList(TCustomImageList*& Slot, TChangeLink* Link,
                                         TCustomImageList* Value) {
    if (Slot) Slot->UnRegisterChanges(Link);
    Slot = Value;
    if (Slot) {
        Slot->RegisterChanges(Link);
        Slot->FreeNotification(this);
    }
}

// The normal list counts towards the measured size, so it is re-measured here; the hot and
// disabled lists below just repaint.
void TAdvCustomGlowButton::SetImages(TCustomImageList* Value) {
    LinkImageList(FImages, FImageChangeLink, Value);
    FSizeDirty = true;
    UpdateSize();
    Invalidate();
}

void TAdvCustomGlowButton::SetHotImages(TCustomImageList* Value) {
    LinkImageList(FHotImages, FHotImageChangeLink, Value);
    Invalidate();
}

void TAdvCustomGlowButton::SetDisabledImages(TCustomImageList* Value) {
    LinkImageList(FDisabledImages, FDisabledImageChangeLink, Value);
    Invalidate();
}

void TAdvCustomGlowButton::SetImageListType(TImageListType Value) {
    if (FImageListType == Value) return;
    FImageListType = Value;
    FSizeDirty = true;
    UpdateSize();
    Invalidate();
}

void TAdvCustomGlowButton::SetMarginVert(Integer Value) {
    if (FMarginVert == Value) return;
    FMarginVert = Value;
    FSizeDirty = true;
    UpdateSize();
}

void TAdvCustomGlowButton::SetMarginHorz(Integer Value) {
    if (FMarginHorz == Value) return;
    FMarginHorz = Value;
    FSizeDirty = true;
    UpdateSize();
}

TStrings* TAdvCustomGlowButton::GetNotes() const {
    return FNotes;
}

void TAdvCustomGlowButton::SetNotes(TStrings* Value) {
    // Copies the lines, so the caller keeps ownership of its own list.
    FNotes->Assign(Value);
    Invalidate();
}

void TAdvCustomGlowButton::SetNotesFont(TFont* Value) {
    FNotesFont->Assign(Value);
    Invalidate();
}

void TAdvCustomGlowButton::SetOfficeHint(TAdvHintInfo* Value) {
    FOfficeHint->Assign(Value);
}

void TAdvCustomGlowButton::SetPicture(TGDIPPicture* Value) {
    // Needs no repaint call here: the picture's OnChange leads to PictureChanged, which
    // re-measures.
    FIPicture->Assign(Value);
}

void TAdvCustomGlowButton::SetHotPicture(TGDIPPicture* Value) {
    FIPictureHot->Assign(Value);
}

void TAdvCustomGlowButton::SetDisabledPicture(TGDIPPicture* Value) {
    FIPictureDisabled->Assign(Value);
    // Asked for explicitly because the disabled picture has no change handler.
    Invalidate();
}

void TAdvCustomGlowButton::SetPosition(TButtonPosition Value) {
    FPosition = Value;
    Invalidate();
}

void TAdvCustomGlowButton::SetRounded(bool Value) {
    if (FRounded == Value) return;
    FRounded = Value;
    Invalidate();
}

void TAdvCustomGlowButton::SetShowCaption(bool Value) {
    FShowCaption = Value;
    FSizeDirty = true;
    UpdateSize();
    Invalidate();
}

void TAdvCustomGlowButton::SetShowDisabled(bool Value) {
    FShowDisabled = Value;
    Invalidate();
}

void TAdvCustomGlowButton::SetSpacing(Integer Value) {
    if (FSpacing == Value) return;
    FSpacing = Value;
    Invalidate();
}

void TAdvCustomGlowButton::SetTrimming(StringTrimming Value) {
    if (FTrimming == Value) return;
    FTrimming = Value;
    Invalidate();
}

void TAdvCustomGlowButton::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    Invalidate();
}

void TAdvCustomGlowButton::SetAllowAllUp(bool Value) {
    if (FAllowAllUp == Value) return;
    FAllowAllUp = Value;
    UpdateExclusive();
}

void TAdvCustomGlowButton::SetAppearance(TGlowButtonAppearance* Value) {
    FAppearance->Assign(Value);
    // Also when nothing differed: the hint window follows every assignment.
    AppearanceChanged(this);
}

// Joining a group announces the button: if it is down, the sibling that was down in that group
// pops up.
void TAdvCustomGlowButton::SetGroupIndex(Integer Value) {
    if (FGroupIndex == Value) return;
    FGroupIndex = Value;
    UpdateExclusive();
}

void TAdvCustomGlowButton::SetLayout(TButtonLayout Value) {
    FLayout = Value;
    Invalidate();
}

// Moves the button to the new maximum at once, whatever state it was in.
void TAdvCustomGlowButton::SetMaxButtonSizeState(TButtonSizeState Value) {
    if (FMaxButtonSizeState == Value) return;
    FMaxButtonSizeState = Value;
    SetSizeState(Value);
}

void TAdvCustomGlowButton::SetMinButtonSizeState(TButtonSizeState Value) {
    if (FMinButtonSizeState == Value) return;
    FMinButtonSizeState = Value;
    // The comparison relies on the enum running from the smallest state to the largest. A state
    // already at or above the new minimum is left alone.
    if (FSizeState < Value) SetSizeState(Value);
}

// Switches between size states and, with AutoSize, swaps the layout along with them. Leaving
// bsLarge forces the glyph to the left and the arrow to the right; returning to bsLarge brings
// back what was saved.
void TAdvCustomGlowButton::SetSizeState(TButtonSizeState Value) {
    if (Value == FSizeState) return;
    // Saved just when leaving bsLarge, and before FSizeState changes. A step between two smaller
    // states must not save, or the forced blGlyphLeft and dpRight would replace the user's choice.
    if (FSizeState == bsLarge) {
        FOldLayout = FLayout;
        FOldDropDownPosition = FDropDownPosition;
    }
    FSizeState = Value;
    if (FAutoSize) {
        if (Value == bsLarge) {
            // The fields are written directly, as SetDropDownPosition could start a measurement
            // while the switch is half done.
            FLayout = FOldLayout;
            FDropDownPosition = FOldDropDownPosition;
        } else {
            FLayout = blGlyphLeft;
            FDropDownPosition = dpRight;
        }
    }
    FSizeDirty = true;
    Invalidate();
}

void TAdvCustomGlowButton::SetDropDownButton(bool Value) {
    if (FDropDownButton == Value) return;
    FDropDownButton = Value;
    FSizeDirty = true;
    UpdateSize();
    Invalidate();
}

void TAdvCustomGlowButton::SetDropDownPosition(TDropDownPosition Value) {
    if (FDropDownPosition == Value) return;
    FDropDownPosition = Value;
    // Without a drop-down part the position takes no room, so a plain repaint will do.
    if (FDropDownButton) {
        FSizeDirty = true;
        UpdateSize();
    }
    Invalidate();
}

void TAdvCustomGlowButton::SetDropDownDirection(TDropDownDirection Value) {
    if (FDropDownDirection == Value) return;
    FDropDownDirection = Value;
    Invalidate();
}

void TAdvCustomGlowButton::SetDropDownMenu(TPopupMenu* Value) {
    FDropDownMenu = Value;
    // Asks to be told when the menu is freed, so that Notification can clear the pointer before
    // MouseDown or DoDropDown uses it again.
    if (Value) Value->FreeNotification(this);
}

// Forgets components that are being destroyed. The tests are separate instead of an else chain
// because one image list may fill several slots, and each of them must be cleared.
void TAdvCustomGlowButton::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FImages) FImages = nullptr;
    if (AComponent == FHotImages) FHotImages = nullptr;
    if (AComponent == FDisabledImages) FDisabledImages = nullptr;
    if (AComponent == FDropDownMenu) FDropDownMenu = nullptr;
}

// ------------------------------------------------------------------- Down

void TAdvCustomGlowButton::SetDown(bool Value) {
    // While loading, Down may arrive before GroupIndex, and the next line would then turn true
    // into false. The wish is kept and Loaded applies it again.
    if (IsLoading()) FInitialDown = Value;
    if (FStyle == bsButton && FGroupIndex == 0) Value = false;
    if (FStyle == bsCheck) {
        FDown = Value;
        FState = Value ? TGlowFaceState::Pressed : TGlowFaceState::Up;
        Invalidate();
        return;
    }
    // Keeps one button of a group down: clicking the one that is down calls SetDown(false), which
    // ends here unless FAllowAllUp is set.
    if (Value == FDown || (FDown && !FAllowAllUp)) return;
    FDown = Value;
    if (Value) {
        if (FState == TGlowFaceState::Up) Invalidate();
        FState = TGlowFaceState::Checked;
        // Must follow the change of FDown, since the siblings ask the sender whether it is down
        // before they give way.
        UpdateExclusive();
    } else {
        FState = TGlowFaceState::Up;
        Invalidate();
    }
}

// Tells the siblings that this button may now be the one that is down. The broadcast goes to the
// parent's own children, so buttons on different parents never affect each other, even with equal
// group numbers.
void TAdvCustomGlowButton::UpdateExclusive() {
    if (FGroupIndex == 0 || !GetParent()) return;
    TMessage Msg{CM_BUTTONPRESSED, static_cast<WPARAM>(FGroupIndex), reinterpret_cast<LPARAM>(this), 0};
    GetParent()->Broadcast(Msg);
}

// The receiving end of UpdateExclusive. Say A and B share group 3, A is down and B is set down: B
// sends 3 with its own pointer, skips its own message, and A finds a down sender and comes up.
// Result stays 0, so the broadcast carries on to the remaining siblings.
void TAdvCustomGlowButton::CMButtonPressed(TMessage& M) {
    if (M.WParam != static_cast<WPARAM>(FGroupIndex)) return;
    auto* Sender = reinterpret_cast<TAdvCustomGlowButton*>(M.LParam);
    if (Sender == this || !Sender || !Sender->GetDown() || !FDown) return;
    // Written directly because SetDown would refuse to raise the button when FAllowAllUp is off.
    FDown = false;
    FState = TGlowFaceState::Up;
    Invalidate();
}

void TAdvCustomGlowButton::Loaded() {
    // Has to run first, because it ends the loading state that SetDown and UpdateSize test.
    TCustomControl::Loaded();
    if (FInitialDown != FDown) SetDown(FInitialDown);
    if (FAutoSize) UpdateSize();
}

void TAdvCustomGlowButton::CreateWnd() {
    TCustomControl::CreateWnd();
    // Until the first focus change, the button marked Default is the one that answers Enter.
    FActive = FDefault;
}

TControlActionLinkClass TAdvCustomGlowButton::GetActionLinkClass() {
    return TAdvGlowButtonActionLink::ClassRef();
}

void TAdvCustomGlowButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    TCustomControl::ActionChange(Sender, CheckDefaults);
    if (auto* A = dynamic_cast<TCustomAction*>(Sender)) {
        if (CheckDefaults || FGroupIndex == 0) FGroupIndex = A->GetGroupIndex();
        // In the designer the image index and checked state are copied here. The index is taken
        // just when the action's list has images to which it can refer.
        if (IsDesigning()) {
            if (A->GetActionList() && A->GetActionList()->GetImages()) SetImageIndex(A->GetImageIndex());
            SetDown(A->GetChecked());
        }
    }
    // The action may have brought a new caption or image, so an automatic size has to be measured
    // again.
    if (FAutoSize && HandleAllocated()) {
        FSizeDirty = true;
        UpdateSize();
    }
}

// Copies the common properties from another glow button and leaves other sources to the base
// class. The properties TAdvGlowButton adds, such as Style, Layout, GroupIndex, Appearance and the
// drop-down settings, keep the target's values.
void TAdvCustomGlowButton::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TAdvCustomGlowButton*>(Source);
    if (!S) {
        TCustomControl::Assign(Source);
        return;
    }
    SetAlign(S->GetAlign());
    // Set early, so that the caption, image index and other values assigned below win over those
    // the action supplies.
    SetAction(S->GetAction());
    SetAnchors(S->GetAnchors());
    SetAntiAlias(S->GetAntiAlias());
    SetAutoSize(S->GetAutoSize());
    SetBorderStyle(S->GetBorderStyle());
    SetCancel(S->GetCancel());
    SetCaption(S->GetCaption());
    GetConstraints()->Assign(S->GetConstraints());
    SetDefault(S->GetDefault());
    GetFont()->Assign(S->GetFont());
    SetImageIndex(S->GetImageIndex());
    SetImages(S->GetImages());
    SetDisabledImages(S->GetDisabledImages());
    SetDisabledPicture(S->GetDisabledPicture());
    SetDragMode(S->GetDragMode());
    SetDragKind(S->GetDragKind());
    SetFocusType(S->GetFocusType());
    SetHotImages(S->GetHotImages());
    SetHotPicture(S->GetHotPicture());
    SetMarginVert(S->GetMarginVert());
    SetMarginHorz(S->GetMarginHorz());
    SetModalResult(S->GetModalResult());
    SetNotes(S->GetNotes());
    SetNotesFont(S->GetNotesFont());
    SetOfficeHint(S->GetOfficeHint());
    // Comes after the font's Assign because changing the font switches ParentFont off.
    SetParentFont(S->GetParentFont());
    SetPicture(S->GetPicture());
    SetPopupMenu(S->GetPopupMenu());
    SetPosition(S->GetPosition());
    SetInitRepeatPause(S->GetInitRepeatPause());
    SetRepeatPause(S->GetRepeatPause());
    SetRepeatClick(S->GetRepeatClick());
    SetRounded(S->GetRounded());
    SetShortCutHint(S->GetShortCutHint());
    SetShortCutHintPos(S->GetShortCutHintPos());
    SetShowCaption(S->GetShowCaption());
    SetShowDisabled(S->GetShowDisabled());
    SetSpacing(S->GetSpacing());
    SetTransparent(S->GetTransparent());
    SetTrimming(S->GetTrimming());
    SetWordWrap(S->GetWordWrap());
    SetShowHint(S->GetShowHint());
    // Comes after SetShowHint for the same reason: setting ShowHint switches ParentShowHint off.
    SetParentShowHint(S->GetParentShowHint());
    SetTabOrder(S->GetTabOrder());
    SetTabStop(S->GetTabStop());
    SetVisible(S->GetVisible());
}

void TAdvCustomGlowButton::Click() {
    // The result is stored before the events run, so an OnClick handler can still change it, for
    // instance back to 0 to keep a modal form open.
    if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
    if (FOnInternalClick) FOnInternalClick(this);
    TCustomControl::Click();
}

// ------------------------------------------------------------------ fading

void TAdvCustomGlowButton::StartTimer() {
    if (FTimer) return;
    FTimer = new TTimer(this);
    FTimer->SetInterval(GlowSpeed);
    FTimer->SetOnTimer(TNotifyEvent(this, &TAdvCustomGlowButton::TimerProc));
    FTimer->SetEnabled(true);
}

void TAdvCustomGlowButton::TimerProc(TObject*) {
    if (FGlowState == TGlowFade::None) return;
    // Hover and press keep separate levels; FGlowState picks the one this tick moves.
    Integer& Step = FGlowState == TGlowFade::Hover ? FStepHover : FStepDown;
    Step += FTimeInc;
    // The tests are strict, so a fade ends one tick after reaching its limit. With an increment of
    // 20 a level goes 20, 40, 60, 80, 100, then 120, which is clamped to 100: six ticks of 30 ms.
    if ((Step > 100 && FTimeInc > 0) || (Step < 0 && FTimeInc < 0)) {
        Step = std::clamp(Step, 0, 100);
        // The pressed look outlives the release and ends here, once the press level has faded out
        // completely.
        if (FGlowState == TGlowFade::Press && FTimeInc < 0) {
            FPressed = false;
            FRePressOnEnter = false;
        }
        FGlowState = TGlowFade::None;
        // The field is emptied so that the next StartTimer creates a fresh timer.
        TTimer* T = FTimer;
        FTimer = nullptr;
        T->SetEnabled(false);
        // Freed from the message loop: this very tick runs inside it.
        T->SetOnTimer(nullptr);
        delete T;
        Invalidate();
        return;
    }
    Invalidate();
}

void TAdvCustomGlowButton::CMMouseEnter(TMessage& M) {
    TCustomControl::CMMouseEnter(M);
    // FHot filters repeated messages, so OnMouseEnter fires once per visit even though both the
    // framework and HitTest can send the message.
    if (IsDesigning() || FHot) return;
    if (FOnMouseEnter) FOnMouseEnter(this);
    FHotPainting = true;
    // The pointer was dragged out with the button held and is now back, so the press resumes.
    if (FRePressOnEnter) FPressed = true;
    StartTimer();
    // A press fade has priority; the hover fade starts just when none is running. It continues
    // from the current level, so a quick return does not jump back to 0.
    if (!FPressed && FGlowState != TGlowFade::Press) {
        FTimeInc = 20;
        FGlowState = TGlowFade::Hover;
    }
    Invalidate();
    FMouseInControl = true;
    FHot = true;
}

void TAdvCustomGlowButton::CMMouseLeave(TMessage& M) {
    TCustomControl::CMMouseLeave(M);
    if (IsDesigning() || !FHot) return;
    if (FOnMouseLeave) FOnMouseLeave(this);
    FHot = false;
    FMouseInControl = false;
    FHotPainting = false;
    FMouseOverDropDown = false;
    // Leaving with the mouse button held suspends the press and lets CMMouseEnter restore it.
    // WMLButtonUp clears FRePressOnEnter, so a release outside ends the matter.
    if (FPressed && FMouseHeld) {
        FPressed = false;
        FTimeInc = -20;
        FGlowState = TGlowFade::Hover;
        FRePressOnEnter = true;
    } else {
        FPressed = false;
        // Starts the fade-out from the full hover level, even if the fade-in had not finished.
        FStepHover = 100;
        FTimeInc = -20;
        FGlowState = TGlowFade::Hover;
    }
    Invalidate();
    StartTimer();
}

// ------------------------------------------------------------------- mouse

void TAdvCustomGlowButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    if (FRepeatClick) {
        if (!FRepeatTimer) {
            FRepeatTimer = new TTimer(this);
            FRepeatTimer->SetOnTimer(TNotifyEvent(this, &TAdvCustomGlowButton::RepeatTimerExpired));
        }
        // Set on every press because RepeatTimerExpired shortens the interval. With 400 and 100,
        // holding the button clicks after about 400, 500, 600 ms and so on.
        FRepeatTimer->SetInterval(static_cast<Cardinal>(FInitRepeatPause));
        FRepeatTimer->SetEnabled(true);
    }
    FPressed = true;
    FMouseHeld = true;
    if (GetTabStop() && CanFocus()) SetFocus();
    StartTimer();
    FTimeInc = 20;
    FGlowState = TGlowFade::Press;

    bool InArrow = FDropDownPosition == dpRight ? X > GetWidth() - ArrowPart : Y > GetHeight() - ArrowPart;
    // The menu takes the press in three cases: a menu button without a separate arrow part, a
    // split button hit in its arrow, and an unsplit drop-down button that is neither a check nor
    // in a group. An unsplit check or grouped button therefore toggles, even under the arrow.
    bool MenuPart = (!FDropDownButton && IsMenuButton()) || (FDropDownButton && FDropDownSplit && InArrow) ||
                    (FDropDownButton && !FDropDownSplit && FStyle != bsCheck && FGroupIndex <= 0);
    if (!MenuPart) {
        // A check button flips on the press itself; a grouped button waits for the release.
        if (FStyle == bsCheck) FDown = !FDown;
        if (!FDown) {
            FState = TGlowFaceState::Pressed;
            Invalidate();
        }
        if (FStyle == bsCheck) {
            FState = TGlowFaceState::Pressed;
            Invalidate();
        }
        // Marks a press on the face. MouseMove tracks it and WMLButtonUp acts on it; the menu path
        // leaves the flag alone.
        FMouseDownInControl = true;
        return;
    }
    FMouseInControl = false;
    // Raised before the menu is tested, so the handler can still assign or fill the menu it wants
    // shown.
    if (FOnDropDown) FOnDropDown(this);
    if (FDropDownMenu) {
        // A split button does not count its face as pressed while the menu is open; an unsplit one
        // does.
        FPressed = !FDropDownSplit;
        FDroppedDown = true;
        FHot = false;
        // Draws the dropped-down look now, since Popup does not return until the menu has closed.
        Repaint();
        PopupMenuAt();
        // The menu took the press: its release is no click of the button's.
        TControlState CS = GetControlState();
        CS.Exclude(csClicked);
        SetControlState(CS);
        // Otherwise WMLButtonUp would put csClicked back and turn the release into a click.
        FLeftButtonDown = false;
        FMouseHeld = false;
        FPressed = false;
        FDroppedDown = false;
        // The pointer may have moved anywhere while the menu was open, so its position is read
        // afresh and the hover flags are dropped if it is outside.
        TPoint P = ScreenToClient(Mouse->GetCursorPos());
        TRect R = GetClientRect();
        if (!(P.x >= R.Left && P.x < R.Right && P.y >= R.Top && P.y < R.Bottom)) {
            FHot = false;
            FMouseInControl = false;
            FHotPainting = false;
            FMouseOverDropDown = false;
        }
        Invalidate();
    }
}

// Left and Top are relative to the parent, so the parent does the conversion to screen
// coordinates. A button at (10, 20) sized 100 by 41 opens its menu at (10, 61) for ddDown,
// otherwise at (110, 20).
void TAdvCustomGlowButton::PopupMenuAt() {
    TPoint P = FDropDownDirection == ddDown ? TPoint{GetLeft(), GetTop() + GetHeight()}
                                            : TPoint{GetLeft() + GetWidth(), GetTop()};
    if (GetParent()) P = GetParent()->ClientToScreen(P);
    FDropDownMenu->Popup(P.x, P.y);
}

// The way to the menu for F4, accelerators and dialog keys. In contrast to MouseDown, no event is
// raised when there is no menu.
void TAdvCustomGlowButton::DoDropDown() {
    if (!FDropDownMenu) return;
    if (FOnInternalDropDown) FOnInternalDropDown(this);
    FState = TGlowFaceState::Pressed;
    if (FOnDropDown) FOnDropDown(this);
    Repaint();
    PopupMenuAt();
    FState = TGlowFaceState::Up;
    Invalidate();
}

void TAdvCustomGlowButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Stopped before the base class runs the user's handler, so no repeat click follows the
    // release.
    if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TAdvCustomGlowButton::RepeatTimerExpired(TObject*) {
    FRepeatTimer->SetInterval(static_cast<Cardinal>(FRepeatPause));
    // The timer keeps running while the pointer is dragged outside, but FPressed is false then and
    // nothing is clicked. Coming back restores FPressed and the repeating goes on.
    if (FPressed && GetMouseCapture()) {
        try {
            Click();
        } catch (...) {
            // A failing handler would otherwise raise the same error again at every interval.
            FRepeatTimer->SetEnabled(false);
            throw;
        }
    }
}

void TAdvCustomGlowButton::WMLButtonDown(TMessage& M) {
    // Set before the base call, which leads to MouseDown; a menu opened there must be able to
    // clear it.
    FLeftButtonDown = true;
    TCustomControl::WMLButtonDown(M);
}

// Finishes a press: starts the fade-out, settles the down state of grouped and check buttons, and
// lets the base class produce the click.
void TAdvCustomGlowButton::WMLButtonUp(TMessage& M) {
    // The coordinates are signed 16-bit values, as a captured mouse can be left of or above the
    // button: 0xFFFB means -5, not 65531.
    int X = static_cast<SmallInt>(M.LParam & 0xFFFF), Y = static_cast<SmallInt>((M.LParam >> 16) & 0xFFFF);
    StartTimer();
    FTimeInc = -20;
    FGlowState = TGlowFade::Press;
    FMouseHeld = false;
    FRePressOnEnter = false;
    bool Ran = false;
    if (FMouseDownInControl) {
        FMouseDownInControl = false;
        bool Inside = X >= 0 && X < GetClientWidth() && Y >= 0 && Y <= GetClientHeight();
        bool Linked = GetAction() && (FCheckedLinked || FGroupIndexLinked);
        if (FGroupIndex != 0 && Linked) {
            // The action decides Down.
        } else if (FGroupIndex != 0) {
            if (Inside) {
                // SetDown may refuse, so the group's rule applies to the mouse as well.
                SetDown(!FDown);
                if (FDown) Invalidate();
            } else if (FDown) {
                FState = TGlowFaceState::Checked;
            }
            Invalidate();
        } else {
            FState = TGlowFaceState::Up;
            // Forces HitTest below to look again and send a new enter message if the pointer is
            // still over the button.
            FMouseInControl = false;
            bool ActionDecides = false;
            if (FStyle == bsCheck && GetAction()) {
                TCustomControl::WMLButtonUp(M);
                // Records that the base class has already handled this release, so it is not
                // passed on a second time at the end.
                Ran = true;
                auto* A = dynamic_cast<TAction*>(GetAction());
                ActionDecides = FCheckedLinked || FGroupIndexLinked || (A && A->GetAutoCheck());
            }
            // The press already flipped the check, so releasing outside takes back a check that
            // was switched on, unless the linked action controls it.
            if (!ActionDecides && FStyle == bsCheck && !Inside && FDown) FDown = false;
            Invalidate();
        }
        HitTest();
    }
    // Still set for an ordinary press, but cleared by MouseDown when a menu took it, so the menu's
    // press doesn't become a click.
    if (FLeftButtonDown) {
        TControlState S = GetControlState();
        S.Include(csClicked);
        SetControlState(S);
        FLeftButtonDown = false;
    }
    if (!Ran) TCustomControl::WMLButtonUp(M);
    Invalidate();
}

void TAdvCustomGlowButton::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (IsDesigning()) return;
    bool Over = FDropDownButton &&
                (FDropDownPosition == dpRight ? X > GetWidth() - ArrowHover : Y > GetHeight() - ArrowHover);
    // Repaints just when the pointer crosses the edge of the arrow part, not on every move.
    if (Over != FMouseOverDropDown) {
        FMouseOverDropDown = Over;
        Invalidate();
    }
    // During a press on the face the look follows the pointer: pressed inside, up outside. A
    // button that is down keeps its look wherever the pointer goes.
    if (FMouseDownInControl) {
        bool Inside = X >= 0 && X < GetClientWidth() && Y >= 0 && Y <= GetClientHeight();
        TGlowFaceState New = FDown    ? TGlowFaceState::Checked
                             : Inside ? TGlowFaceState::Pressed
                                      : TGlowFaceState::Up;
        if (FStyle == bsCheck && FDown) New = TGlowFaceState::Pressed;
        if (New != FState) {
            FState = New;
            Invalidate();
        }
    } else if (!FMouseInControl) {
        HitTest();
    }
}

// Compares the control really under the cursor with FMouseInControl and sends the missing enter or
// leave message. It asks for the topmost control, so a button covered by another one counts as
// left.
void TAdvCustomGlowButton::HitTest() {
    if (!GetEnabled()) return;
    TControl* Under = FindDragTarget(Mouse->GetCursorPos(), true);
    bool Inside = Under == this;
    if (Inside == FMouseInControl) return;
    // Updated before the message goes out, so a nested call finds nothing left to do.
    FMouseInControl = Inside;
    Perform(Inside ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

// ----------------------------------------------------------------- keyboard

void TAdvCustomGlowButton::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // Shows just the pressed look; the click itself is made in KeyPress.
    if (Key == VK_RETURN || Key == VK_SPACE) {
        FPressed = true;
        FState = TGlowFaceState::Pressed;
        Invalidate();
    }
    if (Key == VK_F4) DoDropDown();
    if (FOnInternalKeyDown) FOnInternalKeyDown(this, Key, Shift);
}

void TAdvCustomGlowButton::KeyUp(Word& Key, TShiftState Shift) {
    TCustomControl::KeyUp(Key, Shift);
    FPressed = false;
    FState = TGlowFaceState::Up;
    Invalidate();
}

void TAdvCustomGlowButton::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    if (Key == ' ' || Key == '\r') {
        if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
        // Calls the handler directly instead of going through Click, so FOnInternalClick is not
        // raised on this path.
        if (OnClick) OnClick(this);
    }
}

// Answers Enter for the active button and Escape for the Cancel button, even when the focus is
// elsewhere on the form. With Shift, Ctrl or Alt held, or when the button can't take the focus,
// the key goes on to the base class.
void TAdvCustomGlowButton::CMDialogKey(TMessage& M) {
    Word Key = static_cast<Word>(M.WParam);
    bool NoShift = (GetKeyState(VK_SHIFT) & 0x8000) == 0 && (GetKeyState(VK_CONTROL) & 0x8000) == 0 &&
                   (GetKeyState(VK_MENU) & 0x8000) == 0;
    if (((Key == VK_RETURN && FActive) || (Key == VK_ESCAPE && FCancel)) && NoShift && CanFocus()) {
        // The same choice as in MouseDown without the arrow case, as a key has no position: a
        // split button is clicked, not dropped down.
        bool PureMenu = (!FDropDownButton && IsMenuButton()) ||
                        (FDropDownButton && !FDropDownSplit && FStyle != bsCheck && FGroupIndex <= 0);
        if (PureMenu) {
            if (FDropDownMenu)
                DoDropDown();
            else
                Click();
        } else {
            if (FStyle == bsCheck) {
                // Flipped before Click, so handlers see the new state.
                FDown = !FDown;
                FState = TGlowFaceState::Pressed;
            }
            Click();
        }
        FState = TGlowFaceState::Up;
        // A non-zero result marks the key as handled, so no other control acts on it too.
        M.Result = 1;
        return;
    }
    TCustomControl::CMDialogKey(M);
}

void TAdvCustomGlowButton::CMDialogChar(TMessage& M) {
    bool Alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    // The wide caption steps in when the ordinary one is empty. A caption "&Save" answers Alt+S.
    AnsiString Caption = GetCaption().empty() ? WideToAnsi(FWideCaption) : GetCaption();
    if (Alt && IsAccel(static_cast<Word>(M.WParam), Caption) && CanFocus()) {
        // Having a menu is enough here, so the accelerator of a split button opens the menu
        // instead of clicking.
        if (IsMenuButton() || FDropDownMenu)
            DoDropDown();
        else
            Click();
        M.Result = 1;
        return;
    }
    TCustomControl::CMDialogChar(M);
}

void TAdvCustomGlowButton::CMFocusChanged(TMessage& M) {
    auto* Focused = reinterpret_cast<TWinControl*>(M.LParam);
    // A focused glow button takes Enter away from the default one. When the focus goes to any
    // other control, or to none, the button marked Default gets it back.
    FActive = dynamic_cast<TAdvCustomGlowButton*>(Focused) ? Focused == this : FDefault;
    TCustomControl::CMFocusChanged(M);
}

void TAdvCustomGlowButton::DoEnter() {
    TCustomControl::DoEnter();
    FFocused = true;
    Invalidate();
}

void TAdvCustomGlowButton::DoExit() {
    TCustomControl::DoExit();
    // If the focus leaves while a key is held, its key-up goes elsewhere, so the pressed look must
    // be ended here.
    FPressed = false;
    FState = TGlowFaceState::Up;
    FFocused = false;
    Invalidate();
}

// ---------------------------------------------------------------- messages

void TAdvCustomGlowButton::CMTextChanged(TMessage& M) {
    TCustomControl::CMTextChanged(M);
    Invalidate();
}

void TAdvCustomGlowButton::CMEnabledChanged(TMessage& M) {
    TCustomControl::CMEnabledChanged(M);
    Invalidate();
}

void TAdvCustomGlowButton::WMSetText(TMessage& M) {
    // Stores the new text first, so the measurement below sees it. The base version is called by
    // name; the button's own Dispatch would come straight back here.
    TCustomControl::Dispatch(M);
    if (FAutoSize) {
        FSizeDirty = true;
        UpdateSize();
    }
}

// Routes the messages the button handles itself and hands the rest to the framework.
void TAdvCustomGlowButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_BUTTONPRESSED:
        CMButtonPressed(Message);
        return;
    case WM_SETTEXT:
        WMSetText(Message);
        return;
    case CN_COMMAND:
        // The high word holds the notification code, and 0 is the standard "clicked" code. Other
        // codes are ignored.
        if (((Message.WParam >> 16) & 0xFFFF) == 0) Click();
        return;
    case WM_GETDLGCODE:
        // With an internal key handler attached, the arrow keys are claimed so that they reach
        // KeyDown instead of moving the focus.
        if (FOnInternalKeyDown)
            Message.Result = DLGC_WANTARROWS;
        else
            TCustomControl::Dispatch(Message);
        return;
    default:
        TCustomControl::Dispatch(Message);
    }
}
