/*
 * Implements an editor that offers its items as radio buttons and keeps edit value, item index and
 * checked button in step. IndexOfValue turns a value into an index and ConvertDisplayToEditValue
 * turns it back. Entering a button leads through ButtonEntered to SetItemIndex, while a value set
 * as such goes through InternalSetEditValue. CheckButton raises FInternalUpdating so that the
 * group's own changes do not come back as choices. A standalone group is painted by its child
 * buttons; in place or without a group box, the view info draws the cells from what the view data
 * calculated.
 */
#include "ui/editors/cxRadioGroup.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"
#include "ui/data/cxVariants.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditUtils.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/dxThemeManager.h"

#include <memory>

#include <algorithm>
#include <utility>

namespace {

// Registers the properties together with their repository item, and the group class for streaming,
// during static initialisation.
const bool RadioGroupRegistered = [] {
    RegisterEditProperties(TcxRadioGroupProperties::ClassRef(), &scxSEditRepositoryRadioGroupItem);
    RegisterClasses({TcxRadioGroup::ClassRef()});
    return true;
}();

constexpr int FeaturesWithoutItems = 399, ItemsBit = 16;

// The look a button style paints its glyph in.
TcxLookAndFeelKind KindOfButtonStyle(TcxEditButtonStyle S) {
    // Any style other than flat and ultra flat is painted in the standard look.
    if (S == btsFlat) return lfFlat;
    if (S == btsUltraFlat) return lfUltraFlat;
    return lfStandard;
}

} // namespace

// --- items

void TcxRadioGroupItem::Assign(TPersistent* Source) {
    // The value is taken from another radio item only; a source of a different class is left to
    // the base.
    if (auto* S = dynamic_cast<TcxRadioGroupItem*>(Source)) SetValue(S->FValue);
    TcxButtonGroupItem::Assign(Source);
}

void TcxRadioGroupItem::SetValue(const Variant& Value) {
    // An equal value returns early, so the collection is not told of a change that did not happen.
    if (VarEqualsSameType(FValue, Value)) return;
    FValue = Value;
    // An item outside such a collection still keeps its value, with nobody to notify.
    if (auto* Items = dynamic_cast<TcxButtonGroupItems*>(GetCollection()))
        Items->NotifyItemChanged(GetIndex(), cxItemChanged);
}

void TcxRadioGroupItem::Published(TPublisher& P) {
    using I = TcxRadioGroupItem;
    P.Prop("Caption", &TcxButtonGroupItem::GetCaption, &TcxButtonGroupItem::SetCaption);
    P.Prop("Value", &I::GetValue, &I::SetValue).Stored(&I::IsValueStored);
    P.Prop("Tag", &I::Tag, &I::Tag).Default(0);
}

TcxRadioGroupItem* TcxRadioGroupItems::AddItem(const AnsiString& Caption, const Variant& Value) {
    // The cast relies on the collection creating radio items. The item is in the collection before
    // its caption and value are set, so both setters can notify it.
    auto* I = static_cast<TcxRadioGroupItem*>(Add());
    I->SetCaption(Caption);
    I->SetValue(Value);
    return I;
}

// --- properties

TcxCustomRadioGroupProperties::TcxCustomRadioGroupProperties(TPersistent* AOwner)
    : TcxCustomButtonGroupProperties(AOwner) {
    (void)RadioGroupRegistered;
    // Puts in a collection of radio items; GetRadioItems and the casts on its items depend on that
    // class.
    ReplaceItems(new TcxRadioGroupItems(this));
}

void TcxCustomRadioGroupProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomRadioGroupProperties*>(Source);
    if (!S) {
        TcxCustomButtonGroupProperties::Assign(Source);
        return;
    }
    // The changes are gathered into one update, and the guard ends it even if an assignment
    // throws.
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(true); });
    TcxCustomButtonGroupProperties::Assign(Source);
    SetDefaultValue(S->FDefaultValue);
    SetWordWrap(S->GetWordWrap());
}

const TComponentMeta* TcxCustomRadioGroupProperties::GetContainerClass() {
    return TcxRadioGroup::ClassRef();
}

bool TcxCustomRadioGroupProperties::IsDefaultCaptionStored() const {
    return !FDefaultCaption.empty();
}

// The default value becomes the edit value when no item is chosen, as ConvertDisplayToEditValue
// shows.
void TcxCustomRadioGroupProperties::SetDefaultValue(const Variant& Value) {
    if (VarEqualsSameType(FDefaultValue, Value)) return;
    FDefaultValue = Value;
    Changed();
}

// Returns the first match, so of two items with equal values the later one is not found from the
// value, and -1 if none matches. With "Yes" holding 1 and "No" holding no value, 1 gives index 0
// and the text "No" gives index 1. The caption of an item that has a value plays no part.
int TcxCustomRadioGroupProperties::IndexOfValue(const Variant& EditValue) const {
    TcxRadioGroupItems* Items = GetRadioItems();
    for (Integer I = 0; I < Items->GetCount(); ++I) {
        TcxRadioGroupItem* Item = Items->GetRadioItem(I);
        if (!Item) continue;
        // An item without a value stands for its caption, compared exactly.
        if (VarIsNull(Item->GetValue()) ? Item->GetCaption() == VarToStr(EditValue)
                                        : VariantsEqual(Item->GetValue(), EditValue))
            return I;
    }
    return -1;
}

void TcxCustomRadioGroupProperties::PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue,
                                                        bool) {
    // The display value of a radio group is the item's index as a number, -1 for no match;
    // ValueToDisplay reads it back as such.
    DisplayValue = Variant(IndexOfValue(EditValue));
}

void TcxCustomRadioGroupProperties::GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool) {
    const int I = IndexOfValue(EditValue);
    // A value that matches no item shows the default caption.
    DisplayText = I >= 0 ? AnsiToWide(GetRadioItems()->GetRadioItem(I)->GetCaption()) : FDefaultCaption;
}

int TcxCustomRadioGroupProperties::GetSpecialFeatures() {
    // The items bit is not part of 399, so a group with items reports 399 | 16 = 415.
    return FeaturesWithoutItems | (GetItems()->GetCount() > 0 ? ItemsBit : 0);
}

void TcxRadioGroupProperties::Published(TPublisher& P) {
    using B = TcxCustomButtonGroupProperties;
    using R = TcxCustomRadioGroupProperties;
    using E = TcxCustomEditProperties;
    // A fixed default or a Stored test decides what is written to the form, so a default given
    // here has to agree with the value a new object starts with.
    P.Prop("Columns", &B::GetColumns, &B::SetColumns).Default(1);
    P.Prop("DefaultCaption", &R::GetDefaultCaption, &R::SetDefaultCaption).Stored(&R::IsDefaultCaptionStored);
    P.Prop("DefaultValue", &R::GetDefaultValue, &R::SetDefaultValue).Stored(&R::IsDefaultValueStored);
    P.Prop("ImmediatePost", &E::ImmediatePost, &E::ImmediatePost).Default(false);
    P.Prop("Items", &R::GetRadioItems, &B::SetItems);
    P.Prop("ReadOnly", &E::GetReadOnly, &E::SetReadOnly).Stored(&E::IsReadOnlyStored);
    P.Prop("WordWrap", &B::GetWordWrap, &B::SetWordWrap).Default(false);
    P.Prop("OnChange", &E::OnChange, &E::OnChange);
    P.Prop("OnEditValueChanged", &E::OnEditValueChanged, &E::OnEditValueChanged);
}

// --- view info

namespace {

// The radio button's part number in the theme's button class.
constexpr int RadioThemePart = 2;

// The theme's radio part when drawn themed and the theme tells its size;
// else the measured system glyph.
TSize RadioGlyphSizeFor(TcxCanvas* ACanvas, bool AThemed) {
    if (AThemed) {
        TSize S{};
        // Asks for the size of the unchecked normal state; a failing call falls through to the
        // system glyph. The canvas may be null.
        if (CallGetThemePartSize(OpenThemeByType(tokButton), ACanvas ? ACanvas->GetHandle() : nullptr,
                                 RadioThemePart, 1, nullptr, 1, &S) == S_OK)
            return S;
    }
    // A group drawn without child buttons may get here before any button was constructed, when
    // RadioGlyphSize still holds its starting value.
    MeasureRadioGlyphOnce();
    return RadioGlyphSize;
}

} // namespace

void TcxCustomRadioGroupViewInfo::Assign(TcxContainerViewInfo* Source) {
    TcxButtonGroupViewInfo::Assign(Source);
    // The item index goes along with the copy, because DrawButton compares it with each cell to
    // find the checked one.
    if (auto* S = dynamic_cast<TcxCustomRadioGroupViewInfo*>(Source)) ItemIndex = S->ItemIndex;
}

void TcxCustomRadioGroupViewInfo::Paint(TcxCanvas* ACanvas) {
    TcxButtonGroupViewInfo::Paint(ACanvas);
    // A standalone group with a group box has real button controls that paint themselves; drawing
    // the cells here as well would paint them twice.
    if (!IsInplace && GroupBox) return;
    for (int I = 0; I < GetButtonCount(); ++I)
        DrawButton(ACanvas, I);
}

// Paints one cell in the order glyph, background, caption and focus frame. The clip region is
// narrowed on the way and put back at the end, so that the next cell starts with the full one.
void TcxCustomRadioGroupViewInfo::DrawButton(TcxCanvas* ACanvas, int AIndex) {
    TcxGroupBoxButtonViewInfo* B = GetGroupButton(AIndex);
    const TRect& Bounds = B->Bounds;
    const bool Themed = B->NativeStyle;
    const TSize Glyph = RadioGlyphSizeFor(ACanvas, Themed);
    // A glyph taller than its cell sticks out: 13 in a cell of 10 starts at -3 / 2 = -1 and ends
    // at 12, relative to the cell's top. The clip to Bounds below cuts it off.
    const int Top = Bounds.Top + (Bounds.Height() - Glyph.cy) / 2;
    const int Left = GlyphSide == 1 ? Bounds.Left : Bounds.Right - Glyph.cx;
    const TRect GlyphRect{Left, Top, Left + Glyph.cx, Top + Glyph.cy};
    // The saved region is held by a smart pointer until it is handed to SetClipRegion, so it is
    // freed if drawing throws.
    std::unique_ptr<TcxRegion> Saved(ACanvas->GetClipRegion());
    if (GlyphRect.Top < Bounds.Top || GlyphRect.Bottom > Bounds.Bottom) ACanvas->IntersectClipRect(Bounds);
    if (Themed) {
        const HTHEME Theme = OpenThemeByType(tokButton);
        // A see-through part is drawn over the cell's background; a solid
        // one first, the background then filled around it.
        if (B->IsThemePartTransparent) {
            if (!Transparent) ACanvas->FillRect(Bounds, BackgroundColor);
            CallDrawThemeBackground(Theme, ACanvas->GetHandle(), B->NativePart, B->NativeState, &GlyphRect);
        } else {
            CallDrawThemeBackground(Theme, ACanvas->GetHandle(), B->NativePart, B->NativeState, &GlyphRect);
            ACanvas->ExcludeFromClip(GlyphRect);
            if (!Transparent) ACanvas->FillRect(Bounds, BackgroundColor);
        }
    } else {
        // The order here is disabled, normal, pressed, hot. It differs from the states of
        // TcxRadioButton, where 1 is hot, 2 normal and 3 pressed, so the two tables cannot be
        // exchanged.
        static const TcxButtonState States[] = {cxbsDisabled, cxbsNormal, cxbsPressed, cxbsHot};
        GetPainterClassOfKind(KindOfButtonStyle(B->Style))
            ->DrawRadioButton(ACanvas, GlyphRect.Left, GlyphRect.Top, States[std::clamp(B->State, 0, 3)],
                              AIndex == ItemIndex, false, BackgroundColor);
        ACanvas->ExcludeFromClip(GlyphRect);
        // A cell with a background of its own keeps it.
        if (!Transparent) ACanvas->FillRect(Bounds, BackgroundColor);
    }
    TRect R = Bounds;
    if (GlyphSide == 1)
        R.Left = GlyphRect.Right;
    else
        R.Right = GlyphRect.Left;
    // With a 13 pixel glyph on the left of a cell from 0 to 100, the caption runs from 16 to 100
    // themed and from 18 to 99 classic.
    R = Themed ? TRect{R.Left + 3, R.Top - 1, R.Right, R.Bottom + 1}
               : TRect{R.Left + 5, R.Top, R.Right - 1, R.Bottom};
    TCanvas* C = ACanvas->GetCanvas();
    if (Font) C->GetFont()->Assign(Font);
    // The colour is set after the font is assigned, since Assign brings the font's own colour
    // along.
    C->GetFont()->SetColor(TextColor);
    C->GetBrush()->SetStyle(bsClear);
    ACanvas->DrawText(B->Caption, R, DrawTextFlags, true);
    C->GetBrush()->SetStyle(bsSolid);
    if (!IsInplace && Focused) {
        TRect F = R;
        ACanvas->CalcTextRect(B->Caption, F, DrawTextFlags);
        // The same margins around the text as the button control uses: one pixel, and two below.
        F = TRect{F.Left - 1, F.Top - 1, F.Right + 1, F.Bottom + 2};
        C->GetBrush()->SetColor(BackgroundColor);
        ACanvas->DrawFocusRect(F);
    }
    // Copy mode replaces the region as a whole, which undoes both the intersection with the cell
    // and the excluded glyph.
    ACanvas->SetClipRegion(Saved.release(), rcmCopy);
}

// --- view data

void TcxCustomRadioGroupViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P,
                                            TMouseButton AButton, TShiftState AShift,
                                            TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    // Themed is set ahead of the inherited calculation, because GetButtonMetrics reads it. The
    // glyph side is set early for the same reason: the layout comes from the base.
    Themed = UseThemedPainting(Style->GetLookAndFeel()->GetNativeStyle(), tokButton);
    auto* V = dynamic_cast<TcxCustomRadioGroupViewInfo*>(AViewInfo);
    if (V) V->GlyphSide = 1;
    TcxButtonGroupViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    // The style's colour is set last, so it replaces a background colour the base may have chosen.
    if (V) V->SetBackgroundColor(Style->GetColor());
}

void TcxCustomRadioGroupViewData::ValueToDisplay(const Variant& AEditValue,
                                                 TcxCustomRadioGroupViewInfo* AViewInfo) {
    Variant Index;
    Properties->PrepareDisplayValue(AEditValue, Index, GroupBox && GroupBox->IsEditFocused());
    // A null index counts as no item, so no cell is drawn checked.
    AViewInfo->ItemIndex = VarIsNull(Index) ? -1 : Index.AsInteger();
}

// Gives the base the distances it lays out the cells with. In place the indents are small, 1
// instead of 6 before the first column, because there is no frame to keep clear of.
void TcxCustomRadioGroupViewData::GetButtonMetrics(bool, TcxCanvas* ACanvas, TcxButtonMetrics& M) {
    M = TcxButtonMetrics{};
    M.FirstColumnIndent = IsInplace ? 1 : 6;
    M.BoundsWidthCorrection = IsInplace ? -2 : -6;
    M.ColumnSpace = 0;
    // Without a canvas only the values above are filled in; the rest keep what the fresh structure
    // holds, as text and glyph cannot be measured.
    if (!ACanvas) return;
    M.CaptionWidthCorrection = Themed ? 1 : 3;
    M.MeasureWidthCorrection = IsInplace ? -5 : -6;
    M.GlyphCaptionSpace = Themed ? 5 : 7;
    M.AutoWidthCorrection = IsInplace ? 1 : 6;
    const TSize Glyph = RadioGlyphSizeFor(ACanvas, Style->GetLookAndFeel()->GetNativeStyle() &&
                                                       AreThemesAvailable(TdxThemedObjectKinds{tokButton}));
    M.GlyphWidth = Glyph.cx;
    M.GlyphHeight = Glyph.cy;
}

// Looks up the theme state for a cell and notes whether the part is see-through, which decides the
// drawing order in DrawButton. The item index has to be set before, since it selects the table.
void TcxCustomRadioGroupViewData::CalculateButtonNativeState(TcxButtonGroupViewInfo* AViewInfo,
                                                             TcxGroupBoxButtonViewInfo* AButton) {
    if (!AButton->NativeStyle) return;
    auto* V = static_cast<TcxCustomRadioGroupViewInfo*>(AViewInfo);
    // Indexed by the cell state disabled, normal, pressed, hot; the checked states lie four above
    // the unchecked ones. A hot cell, state 3, takes 2 unchecked and 6 checked.
    static const int Unchecked[] = {4, 1, 3, 2}, Checked[] = {8, 5, 7, 6};
    const int S = std::clamp(AButton->State, 0, 3);
    AButton->NativePart = RadioThemePart;
    AButton->NativeState = V->ItemIndex == AButton->Index ? Checked[S] : Unchecked[S];
    AButton->IsThemePartTransparent = CallIsThemeBackgroundPartiallyTransparent(
                                          OpenThemeByType(tokButton), AButton->NativePart, AButton->NativeState) != 0;
}

// --- the group's buttons

TcxCustomRadioGroupButton::TcxCustomRadioGroupButton(TcxCustomRadioGroup* AGroup)
    : TcxRadioButton(AGroup), FGroup(AGroup) {
    // The button adds itself to the group's list, and its place there is the index of the item it
    // stands for.
    FGroup->GetButtonControls().push_back(this);
    // The group's style is the master, so the button follows its look.
    GetLookAndFeel()->SetMasterLookAndFeel(AGroup->GetStyle()->GetLookAndFeel());
}

TcxCustomRadioGroupButton::~TcxCustomRadioGroupButton() {
    auto& L = FGroup->GetButtonControls();
    // The button leaves the list before it is gone, so the group keeps no dangling pointer; the
    // buttons after it move down by one index.
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
}

TcxContainer* TcxCustomRadioGroupButton::GetOwnerContainer() {
    return FGroup;
}

bool TcxCustomRadioGroupButton::IsInplaceButton() {
    return FGroup->GetIsInplace();
}

bool TcxCustomRadioGroupButton::CanFocus() {
    return FGroup->CanFocus();
}

// For a button that is not in the list the result is the list's size, an index GetButton answers
// with null.
int TcxCustomRadioGroupButton::GetIndex() const {
    auto& L = FGroup->GetButtonControls();
    return static_cast<int>(std::find(L.begin(), L.end(), this) - L.begin());
}

void TcxCustomRadioGroupButton::Click() {
    TcxRadioButton::Click();
    // While the form is loading, a click is not passed on to the group.
    if (!FGroup->IsLoading()) FGroup->ButtonClicked();
}

void TcxCustomRadioGroupButton::DoEnter() {
    // Calls the platform's DoEnter directly and passes over that of TcxRadioButton, which would
    // check the button and click by itself. Here the group decides in ButtonEntered whether the
    // choice may change.
    TRadioButton::DoEnter();
    FGroup->ButtonEntered(this);
}

void TcxCustomRadioGroupButton::DoExit() {
    TcxRadioButton::DoExit();
    FGroup->UpdateStateAtCursor(false);
}

void TcxCustomRadioGroupButton::KeyPress(char& Key) {
    TcxRadioButton::KeyPress(Key);
    // A key set to 0 is taken as handled, so space and backspace do nothing when the group cannot
    // be modified.
    if ((Key == '\b' || Key == ' ') && !FGroup->CanModify()) Key = 0;
}

bool TcxCustomRadioGroupButton::ExecuteAction(TBasicAction* Action) {
    // The data binding gets the action only if the button did not handle it.
    return TcxRadioButton::ExecuteAction(Action) || FGroup->GetDataBinding()->ExecuteAction(Action);
}

bool TcxCustomRadioGroupButton::UpdateAction(TBasicAction* Action) {
    return TcxRadioButton::UpdateAction(Action) || FGroup->GetDataBinding()->UpdateAction(Action);
}

void TcxCustomRadioGroupButton::WndProc(TMessage& Message) {
    if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) &&
        FGroup->GetDragMode() == dmAutomatic && !FGroup->IsDesigning()) {
        // With automatic dragging the press starts a drag of the whole group, and the button does
        // not see the message.
        FGroup->BeginButtonDrag();
        return;
    }
    if (Message.Msg == WM_GETDLGCODE) {
        TcxRadioButton::WndProc(Message);
        // In place, the arrow keys are claimed for the button instead of being used for dialog
        // navigation.
        if (FGroup->GetIsInplace()) Message.Result |= DLGC_WANTARROWS;
        return;
    }
    if (Message.Msg == CN_COMMAND) {
        const WORD Code = HIWORD(Message.WParam);
        // Code 5 is the double click notification, treated like a click; other notifications go
        // straight through.
        if (Code != BN_CLICKED && Code != 5) {
            TcxRadioButton::WndProc(Message);
            return;
        }
        // Handling a click can run event handlers that cause another command, and one arriving
        // meanwhile is dropped. The guard clears the flag on every way out.
        if (FCommandHandling) return;
        FCommandHandling = true;
        ScopeGuard Done([this] { FCommandHandling = false; });
        try {
            // A read-only group keeps its choice: only the checked button clicks.
            if (GetChecked() || (FGroup->CanModify() && FGroup->DoEditing()))
                TcxRadioButton::WndProc(Message);
        } catch (const Exception& E) {
            // The exception is reported here and goes no further into the message dispatch.
            if (Application) Application->HandleException(this);
        }
        return;
    }
    TcxRadioButton::WndProc(Message);
}

// --- the group

TcxCustomRadioGroup::TcxCustomRadioGroup(TComponent* AOwner)
    : TcxCustomButtonGroup(AOwner, TcxRadioGroupProperties::ClassRef()) {
    // The methods below cast GetViewInfo to this class without a check, so the replacement has to
    // stay in place.
    ReplaceViewInfo(new TcxCustomRadioGroupViewInfo());
    TControlStyle S = GetControlStyle();
    // The control style is replaced as a whole; the parent background flag is the one carried over
    // from the inherited set.
    const bool ParentBackground = S.Contains(csParentBackground);
    S = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
    if (ParentBackground) S.Include(csParentBackground);
    SetControlStyle(S);
    // Automatic sizing goes off first, so that it does not override the starting size of 185 by
    // 105.
    SetAutoSize(false);
    SetBounds(GetLeft(), GetTop(), 185, 105);
    SetParentColor(!GetIsInplace());
}

TcxGroupBoxViewData* TcxCustomRadioGroup::NewViewData() {
    return new TcxCustomRadioGroupViewData(GetActiveProperties(), GetStyle(), GetIsInplace());
}

TWinControl* TcxCustomRadioGroup::CreateButton() {
    // The button is owned by the group and enters the group's list in its own constructor.
    return new TcxCustomRadioGroupButton(this);
}

// An index outside the list gives null, so callers may pass -1 for no item.
TcxCustomRadioGroupButton* TcxCustomRadioGroup::GetButton(int I) const {
    auto& L = const_cast<TcxCustomRadioGroup*>(this)->GetButtonControls();
    return I >= 0 && I < static_cast<int>(L.size())
               ? static_cast<TcxCustomRadioGroupButton*>(L[static_cast<std::size_t>(I)])
               : nullptr;
}

void TcxCustomRadioGroup::CheckButton(int Index, bool AChecked) {
    TcxCustomRadioGroupButton* B = GetButton(Index);
    if (!B) return;
    // The group checks its buttons itself: no click, no entry.
    const bool Saved = std::exchange(FInternalUpdating, true);
    ScopeGuard Restore([&] { FInternalUpdating = Saved; });
    B->SetCheckedWithoutClick(AChecked);
}

// Runs after the base has matched the buttons to the items, then gives each button its caption,
// look and word wrap and sets the check again, since a new button starts unchecked.
void TcxCustomRadioGroup::SynchronizeButtons() {
    TcxCustomButtonGroup::SynchronizeButtons();
    TcxRadioGroupItems* Items = GetRadioProperties()->GetRadioItems();
    TcxCustomEditViewInfo* V = GetViewInfo();
    for (int I = 0; I < static_cast<int>(GetButtonControls().size()); ++I) {
        TcxCustomRadioGroupButton* B = GetButton(I);
        // A button without an item at its index keeps the caption it has.
        if (TcxRadioGroupItem* Item = I < Items->GetCount() ? Items->GetRadioItem(I) : nullptr)
            B->SetCaption(Item->GetCaption());
        // All buttons take the look of the first cell's style; before any cell is calculated they
        // keep their own.
        if (V->GetButtonCount() > 0) B->GetLookAndFeel()->SetKind(KindOfButtonStyle(V->GetButton(0)->Style));
        B->SetWordWrap(GetRadioProperties()->GetWordWrap());
    }
    if (FItemIndex >= 0 && FItemIndex < static_cast<int>(GetButtonControls().size()))
        CheckButton(FItemIndex, true);
}

// Brings index, check and view info in line with the current edit value, without a click or a
// change event from this method. The old button is unchecked first, and either index may be -1.
void TcxCustomRadioGroup::SynchronizeDisplayValue() {
    const int Index = GetRadioProperties()->IndexOfValue(GetEditValue());
    if (Index != FItemIndex) CheckButton(FItemIndex, false);
    FItemIndex = Index;
    if (Index >= 0) CheckButton(Index, true);
    static_cast<TcxCustomRadioGroupViewInfo*>(GetViewInfo())->ItemIndex = Index;
}

// The buttons stand in for the group in the tab order, so the focus goes to a button. With TabStop
// off neither the group nor its buttons are listed.
void TcxCustomRadioGroup::GetTabOrderList(std::vector<TWinControl*>& List) {
    List.erase(std::remove(List.begin(), List.end(), static_cast<TWinControl*>(this)), List.end());
    if (GetTabStop()) List.insert(List.end(), GetButtonControls().begin(), GetButtonControls().end());
}

// The reverse of IndexOfValue: an item without a value yields its caption, so "No" with a null
// value gives the text "No". A null index or one outside the items yields the default value.
void TcxCustomRadioGroup::ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool) {
    const int Index = VarIsNull(DisplayValue) ? -1 : DisplayValue.AsInteger();
    TcxRadioGroupItems* Items = GetRadioProperties()->GetRadioItems();
    if (Index < 0 || Index >= Items->GetCount()) {
        AEditValue = GetRadioProperties()->GetDefaultValue();
        return;
    }
    TcxRadioGroupItem* Item = Items->GetRadioItem(Index);
    AEditValue = VarIsNull(Item->GetValue()) ? Variant(Item->GetCaption()) : Item->GetValue();
}

void TcxCustomRadioGroup::InternalSetEditValue(const Variant& Value, bool AValidateEditValue) {
    // The old index is taken before the inherited call, because SynchronizeDisplayValue writes
    // FItemIndex too.
    const int Old = FItemIndex;
    TcxCustomButtonGroup::InternalSetEditValue(Value, AValidateEditValue);
    // The index comes from the value the base ended up with, which need not be the one passed in.
    FItemIndex = GetRadioProperties()->IndexOfValue(GetEditValue());
    if (FItemIndex != Old) {
        CheckButton(Old, false);
        CheckButton(FItemIndex, true);
        static_cast<TcxCustomRadioGroupViewInfo*>(GetViewInfo())->ItemIndex = FItemIndex;
        // Going from item 0 to a value without an item unchecks button 0 and raises a change but
        // no click.
        if (FItemIndex >= 0) Click();
        DoChange();
    }
    UpdateStateAtCursor(false);
}

void TcxCustomRadioGroup::SetItemIndex(int Value) {
    if (IsLoading()) {
        // While loading, the buttons may not exist yet, so the number is kept unchecked for Loaded
        // to apply.
        FItemIndex = Value;
        return;
    }
    // With three buttons, 7 becomes 2 and -5 becomes -1; with no buttons every value becomes -1.
    Value = std::clamp(Value, -1, static_cast<int>(GetButtonControls().size()) - 1);
    if (Value == FItemIndex) {
        // Setting the current index again from code marks the editor as unmodified; from the user
        // it leaves the flag.
        if (!GetUserAction()) SetModifiedFlag(false);
        return;
    }
    CheckButton(FItemIndex, false);
    Variant V;
    ConvertDisplayToEditValue(Variant(Value), V, false);
    SetInternalEditValue(V);
    // Written after the value is stored, so the requested index stands even if an earlier item has
    // an equal value.
    FItemIndex = Value;
    CheckButton(Value, true);
    static_cast<TcxCustomRadioGroupViewInfo*>(GetViewInfo())->ItemIndex = Value;
}

void TcxCustomRadioGroup::Loaded() {
    TcxCustomButtonGroup::Loaded();
    // No clamped index can equal -2, so SetItemIndex does not take its early return and applies
    // the streamed index in full, even -1. The inherited Loaded comes first, since SetItemIndex
    // merely stores the number while loading.
    const int Streamed = std::exchange(FItemIndex, -2);
    SetItemIndex(Streamed);
}

void TcxCustomRadioGroup::Activate(TcxCustomEditData*& AEditData) {
    TcxCustomButtonGroup::Activate(AEditData);
    if (GetButtonControls().empty()) return;
    // The focus goes to the chosen button, or to the first one if nothing is chosen.
    TcxCustomRadioGroupButton* B = GetButton(FItemIndex >= 0 ? FItemIndex : 0);
    if (B && B->CanFocus()) B->SetFocus();
}

// Makes the entered button the choice. A focused button counts as a user's action and needs
// DoEditing to agree; an unfocused one changes the index without asking. Entering the button that
// is already chosen changes nothing.
void TcxCustomRadioGroup::ButtonEntered(TcxCustomRadioGroupButton* AButton) {
    UpdateStateAtCursor(false);
    const int Index = AButton->GetIndex();
    if (Index == FItemIndex) return;
    LockChangeEvents(true);
    // Change events are held from here until the guard runs, on the early return as well, so they
    // come after the index and value agree.
    ScopeGuard Unlock([this] { LockChangeEvents(false, true); });
    const bool F = AButton->Focused();
    if (FInternalUpdating || !(!F || DoEditing())) return;
    {
        const bool Saved = GetUserAction();
        SetUserAction(F);
        ScopeGuard Restore([&] { SetUserAction(Saved); });
        SetItemIndex(Index);
    }
    if (F && GetRadioProperties()->ImmediatePost && CanPostEditValue())
        if (ValidateEdit(true)) WriteEditValue(false);
}

// A button's canvas has the drawing message's device context while it paints, so a match tells
// that this context belongs to one of the buttons.
bool TcxCustomRadioGroup::IsButtonDC(HDC ADC) {
    if (!ADC) return false;
    for (TWinControl* B : GetButtonControls()) {
        TControlCanvas* C = static_cast<TcxCustomRadioGroupButton*>(B)->GetControlCanvas();
        // HandleAllocated is asked first, because GetHandle on a canvas without a handle would
        // create one.
        if (C && C->HandleAllocated() && C->GetHandle() == ADC) return true;
    }
    return false;
}

void TcxCustomRadioGroup::CursorChanged() {
    TcxCustomButtonGroup::CursorChanged();
    // The buttons are windows of their own above the group, so the cursor has to be handed on to
    // each; the drag settings below follow the same rule.
    for (TWinControl* B : GetButtonControls())
        B->SetCursor(GetCursor());
}

void TcxCustomRadioGroup::SetDragMode(TDragMode Value) {
    TcxCustomButtonGroup::SetDragMode(Value);
    for (TWinControl* B : GetButtonControls())
        B->SetDragMode(Value);
}

void TcxCustomRadioGroup::SetDragKind(TDragKind Value) {
    TcxCustomButtonGroup::SetDragKind(Value);
    for (TWinControl* B : GetButtonControls())
        B->SetDragKind(Value);
}

void TcxCustomRadioGroup::ParentBackgroundChanged() {
    // Each button paints its own background and has to follow the group's setting.
    for (TWinControl* B : GetButtonControls())
        B->SetParentBackground(GetParentBackground());
}

void TcxCustomRadioGroup::CMCtl3DChanged(TMessage& M) {
    TcxCustomButtonGroup::CMCtl3DChanged(M);
    UpdateStateAtCursor(false);
}

// The message carries an item's index and moves the focus to its button. It is checked against the
// items as well as the buttons, since the two counts can differ; an index without a button is
// ignored.
void TcxCustomRadioGroup::WndProc(TMessage& Message) {
    if (Message.Msg == CM_FOCUSRADIOITEM) {
        const int I = static_cast<int>(Message.WParam);
        if (TcxCustomRadioGroupButton* B =
                I < GetRadioProperties()->GetItems()->GetCount() ? GetButton(I) : nullptr)
            if (B->CanFocus()) B->SetFocus();
        return;
    }
    TcxCustomButtonGroup::WndProc(Message);
}

void TcxRadioGroup::Published(TPublisher& P) {
    using G = TcxCustomRadioGroup;
    using B = TcxCustomGroupBox;
    using E = TcxCustomEdit;
    P.Prop("Align", &TControl::GetAlign, &TControl::SetAlign).Default(alNone);
    P.Prop("Alignment", &B::GetAlignment, &B::SetAlignment).Default(alTopLeft);
    P.Prop("Anchors", &TControl::GetAnchors, &TControl::SetAnchors).Default(0x3);
    P.Prop("Caption", &TControl::GetText, &TControl::SetText);
    P.Prop("Constraints", &TControl::GetConstraints, &E::SetConstraints);
    P.Prop("DragMode", &TControl::GetDragMode, &TControl::SetDragMode).Default(dmManual);
    P.Prop("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
    // Stands ahead of Properties, which holds the items, so the index can be read before there are
    // buttons to check it against; SetItemIndex and Loaded deal with that order.
    P.Prop("ItemIndex", &G::GetItemIndex, &G::SetItemIndex).Default(-1);
    P.Prop("ParentBackground", &TControl::GetParentBackground, &TControl::SetParentBackground).Default(true);
    P.Prop("ParentBiDiMode", &TControl::GetParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    P.Prop("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(true);
    P.Prop("ParentCtl3D", &TControl::GetParentCtl3D, &TControl::SetParentCtl3D).Default(true);
    P.Prop("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
    P.Prop("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Prop("PopupMenu", &E::GetPopupMenu, &E::SetPopupMenu);
    P.Prop("Properties", &TcxRadioGroup::GetRadioGroupProperties, &TcxRadioGroup::SetRadioGroupProperties);
    P.Prop("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(false);
    P.Prop("Style", &E::GetStyle, &E::SetEditStyle);
    P.Prop("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Prop("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    P.Prop("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Prop("BiDiMode", &TControl::GetBiDiMode, &TControl::SetBiDiMode).Default(bdLeftToRight);
    P.Prop("Ctl3D", &TControl::GetCtl3D, &TControl::SetCtl3D).Stored(&TcxRadioGroup::IsCtl3DStored);
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragKind", &TControl::GetDragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Prop("OnClick", &TControl::GetOnClick, &TControl::SetOnClick);
    P.Prop("OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnEditing", &E::OnEditing, &E::OnEditing);
    P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    P.Prop("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Prop("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    P.Prop("OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
    P.Prop("OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
}

// --- drawn without an editor

TClass TcxCustomRadioGroupProperties::GetViewInfoClass() { return TcxCustomRadioGroupViewInfo::ClassRef(); }

// Gives a caller without an editor control the same view data class that NewViewData gives the
// group, so both are laid out alike.
TcxCustomEditViewData* TcxCustomRadioGroupProperties::CreateEditViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) {
    return new TcxCustomRadioGroupViewData(this, AStyle, AIsInplace);
}
