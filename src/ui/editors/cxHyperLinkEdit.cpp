/*
 * Turns a text edit into a link: the text is painted underlined in the link colour, and a
 * shortcut, a double click or a single click starts it. The properties object holds the settings,
 * and the view data copies them into the view info, so a cell painted without an editor follows
 * the same settings. The live editor reads them from its active properties whenever an event
 * arrives. The key and mouse handlers only decide whether a start is due; DoStartClick then calls
 * the event handler or the shell. The cursor methods share one saved cursor, which has to be taken
 * before the hand is shown.
 */
#include "ui/editors/cxHyperLinkEdit.h"

#include "platform/os/Shell.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/editors/cxEditPublished.h"

namespace {

// The lambda runs once, during static initialisation, and only its side effects matter; the value
// is true in any case. The properties constructor mentions the constant so that it counts as used.
const bool HyperLinkEditRegistered = [] {
    RegisterEditProperties(TcxHyperLinkEditProperties::ClassRef(), &scxSEditRepositoryHyperLinkItem);
    RegisterClasses({TcxHyperLinkEdit::ClassRef()});
    return true;
}();

// Blanks and control characters at either end.
bool IsBlankText(const AnsiString& Text) {
    // The cast matters where char is signed: a byte such as 0xE9 would compare as negative and
    // pass for a blank. An empty text runs no iteration and is blank too.
    for (char C : Text)
        if (static_cast<unsigned char>(C) > ' ') return false;
    return true;
}

} // namespace

// --- properties

TcxCustomHyperLinkEditProperties::TcxCustomHyperLinkEditProperties(TPersistent* AOwner)
    : TcxCustomTextEditProperties(AOwner) {
    (void)HyperLinkEditRegistered;
    // Has to agree with the default declared for AutoSelect in Published: that declaration only
    // says which value may be left out of a stream, it does not set anything.
    SetAutoSelect(false);
}

void TcxCustomHyperLinkEditProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomHyperLinkEditProperties*>(Source);
    // A source of another class is left to the base, which decides what can be taken from it.
    if (!S) {
        TcxCustomTextEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    // The guard closes the update even if a setter throws, so the properties cannot stay locked.
    ScopeGuard End([this] { EndUpdate(true); });
    TcxCustomTextEditProperties::Assign(Source);
    SetLinkColor(S->GetLinkColor());
    SetSingleClick(S->GetSingleClick());
    // StartKey and OnStartClick are plain fields, so copying them calls no Changed of its own; the
    // update bracket around the whole copy covers them.
    StartKey = S->StartKey;
    OnStartClick = S->OnStartClick;
}

const TComponentMeta* TcxCustomHyperLinkEditProperties::GetContainerClass() {
    return TcxHyperLinkEdit::ClassRef();
}

// Only this view data class fills the link fields of the view info. It is handed this object,
// which is what the static_cast in Calculate relies on.
TcxCustomTextEditViewData* TcxCustomHyperLinkEditProperties::CreateViewData(TcxCustomEditStyle* AStyle,
                                                                            bool AIsInplace) {
    return new TcxHyperLinkEditViewData(this, AStyle, AIsInplace);
}

int TcxCustomHyperLinkEditProperties::GetSpecialFeatures() {
    // Bit 0 is added to the base's bits and never removed: a base result of 4 becomes 5 with
    // SingleClick and stays 4 without it.
    return TcxCustomTextEditProperties::GetSpecialFeatures() | (FSingleClick ? 1 : 0);
}

void TcxCustomHyperLinkEditProperties::SetSingleClick(bool Value) {
    // Storing the same value again returns before Changed, so it causes no notice to the editors.
    if (FSingleClick == Value) return;
    FSingleClick = Value;
    Changed();
}

void TcxCustomHyperLinkEditProperties::SetLinkColor(TColor Value) {
    if (FLinkColor == Value) return;
    FLinkColor = Value;
    Changed();
}

void TcxHyperLinkEditProperties::Published(TPublisher& P) {
    using C = TcxCustomHyperLinkEditProperties;
    using T = TcxCustomTextEditProperties;
    PublishTextEditProperties(
        P, tpAlignment | tpLookupItems | tpLookupItemsSorted | tpUseLeftAlignment, false, [](TPublisher& P) {
            P.Prop("AutoSelect", &T::GetAutoSelect, &T::SetAutoSelect).Default(false);
            // The defaults here repeat the field initialisers of the class. If one side changed
            // alone, a value left out of a stream would load as something other than what was
            // saved.
            P.Prop("LinkColor", &C::GetLinkColor, &C::SetLinkColor)
                .Default(0xFF0000)
                .Type(TypeInfo<TColor>());
            P.Prop("StartKey", &C::StartKey, &C::StartKey).Default(16397);
            P.Prop("SingleClick", &C::GetSingleClick, &C::SetSingleClick).Default(false);
            P.Prop("OnStartClick", &C::OnStartClick, &C::OnStartClick);
        });
}

// --- view info and view data

bool TcxHyperLinkEditViewInfo::HasHotButton() const {
    // SingleClick alone is enough to count as a hot button; the base's own answer still holds when
    // it is off.
    return TcxCustomTextEditViewInfo::HasHotButton() || SingleClick;
}

bool TcxHyperLinkEditViewInfo::IsPointInButtons(TPoint) const {
    // The position plays no part, so every point is also answered with true when it is the base
    // that reports the hot button.
    return HasHotButton();
}

void TcxHyperLinkEditViewInfo::AdjustTextFont(TFont* AFont) {
    TcxCustomTextEditViewInfo::AdjustTextFont(AFont);
    // The underline is added to the style the base has just set, so a bold font stays bold.
    AFont->SetStyle(AFont->GetStyle() + fsUnderline);
    // Focus outranks selection: a focused view keeps LinkColor even with DrawnSelected set. Only
    // an unfocused in-place cell that is drawn selected takes TextColor, so the flag has no effect
    // on a stand-alone editor.
    if (Focused)
        AFont->SetColor(LinkColor);
    else if (IsInplace && DrawnSelected)
        AFont->SetColor(TextColor);
    else
        AFont->SetColor(LinkColor);
}

void TcxHyperLinkEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P,
                                         TMouseButton AButton, TShiftState AShift,
                                         TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    // The fields are filled before the base calculation, so that a call it makes to HasHotButton
    // or AdjustTextFont sees the present settings and not those of the last calculation. A view
    // info of another class is simply calculated as plain text.
    if (auto* V = dynamic_cast<TcxHyperLinkEditViewInfo*>(AViewInfo)) {
        auto* Props = static_cast<TcxCustomHyperLinkEditProperties*>(Properties);
        V->LinkColor = Props->GetLinkColor();
        V->SingleClick = Props->GetSingleClick();
        V->DrawnSelected = DrawnSelected;
    }
    TcxCustomTextEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
}

// --- editor

TcxCustomHyperLinkEdit::TcxCustomHyperLinkEdit(TComponent* AOwner)
    : TcxCustomHyperLinkEdit(AOwner, TcxHyperLinkEditProperties::ClassRef()) {}

TcxCustomHyperLinkEdit::TcxCustomHyperLinkEdit(TComponent* AOwner,
                                               const TcxCustomEditPropertiesMeta* APropertiesClass)
    : TcxCustomTextEdit(AOwner, APropertiesClass) {
    Initialize();
}

void TcxCustomHyperLinkEdit::Initialize() {
    // The editor needs this view info class: with another one the cast in Calculate would fail and
    // neither the link colour nor SingleClick would reach the painting.
    ReplaceViewInfo(new TcxHyperLinkEditViewInfo());
}

void TcxCustomHyperLinkEdit::DoStartClick() {
    TcxCustomHyperLinkEditProperties* P = GetHyperLinkProperties();
    // A handler replaces the shell call entirely. It is called even for a blank text, since the
    // blank test comes later.
    if (P->OnStartClick) {
        P->OnStartClick(this);
        return;
    }
    AnsiString Text;
    GetDisplayText(Text);
    if (IsBlankText(Text)) return;
    // The text goes as it stands: the shell decides what it opens.
    const HINSTANCE Opened = ShellExecute(nullptr, "OPEN", Text.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
    // The HINSTANCE is a number in disguise: above 32 means the shell took the text, while 32 and
    // below are error codes. So 42 returns quietly and 2 goes on to the message.
    const INT_PTR Result = reinterpret_cast<INT_PTR>(Opened);
    if (Result > 32) return;
    // Otherwise nothing would show at all: the user is told why.
    const AnsiString Link = Trim(Text);
    // This one code, no program associated, gets the message that names the kinds of link; every
    // other failure gets the general one. Both show the trimmed text, although the shell was given
    // the untrimmed one.
    if (Result == SE_ERR_NOASSOC)
        MessageDlg("The link \"" + Link +
                       "\" cannot be opened: only web addresses (http://, https:// or www.) and mail links "
                       "(mailto:) open from here.",
                   mtInformation, TMsgDlgButtons{mbOK}, 0);
    else
        MessageDlg("No program of the desktop opens the link \"" + Link + "\".", mtInformation,
                   TMsgDlgButtons{mbOK}, 0);
}

void TcxCustomHyperLinkEdit::KeyDown(Word& Key, TShiftState Shift) {
    const TShortCut Short = ShortCut(Key, Shift);
    // A StartKey of 0 means no shortcut. Without the test for 0, a key combination that packs to 0
    // would match it.
    if (Short != 0 && Short == GetHyperLinkProperties()->StartKey) {
        DoStartClick();
        // A zeroed Key marks the key as used up, and the base handler is skipped, so the shortcut
        // does not also act as typing.
        Key = 0;
        return;
    }
    TcxCustomTextEdit::KeyDown(Key, Shift);
}

bool TcxCustomHyperLinkEdit::InClient(int X, int Y) {
    // PtInRect leaves out the right and bottom edges: with a client from 0 to 100, X = 99 is
    // inside and X = 100 is not.
    return PtInRect(&GetViewInfo()->ClientRect, TPoint{X, Y});
}

void TcxCustomHyperLinkEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxCustomTextEdit::MouseDown(Button, Shift, X, Y);
    // Acts only while SingleClick is off, and MouseUp only while it is on, so one gesture cannot
    // start the link through both.
    if (Button == mbLeft && InClient(X, Y) && !GetHyperLinkProperties()->GetSingleClick() &&
        Shift.Contains(ssDouble))
        DoStartClick();
}

void TcxCustomHyperLinkEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxCustomTextEdit::MouseUp(Button, Shift, X, Y);
    // Dragging over the text to select it also ends in a mouse up; the empty selection tells a
    // plain click from that.
    if (Button == mbLeft && InClient(X, Y) && GetHyperLinkProperties()->GetSingleClick() &&
        GetSelLength() == 0)
        DoStartClick();
}

void TcxCustomHyperLinkEdit::PutHandCursor() {
    // Overwrites the saved cursor on each call. Callers therefore test first that the hand is not
    // shown yet; otherwise the hand itself would be saved and MouseLeave would bring it back.
    FSavedCursor = GetCursor();
    // The inner edit is a control with a cursor of its own, so both need the hand.
    if (TcxCustomInnerTextEdit* Inner = GetInnerEditControl()) Inner->SetCursor(crHandPoint);
    SetCursor(crHandPoint);
}

void TcxCustomHyperLinkEdit::MouseEnter(TControl* AControl) {
    TcxCustomTextEdit::MouseEnter(AControl);
    if (GetHyperLinkProperties()->GetSingleClick() && GetCursor() != crHandPoint) PutHandCursor();
}

void TcxCustomHyperLinkEdit::MouseLeave(TControl* AControl) {
    TcxCustomTextEdit::MouseLeave(AControl);
    if (!GetHyperLinkProperties()->GetSingleClick()) return;
    // Mirrors PutHandCursor. Until a first enter the saved cursor is crDefault, so a leave without
    // an enter gives the default cursor.
    if (TcxCustomInnerTextEdit* Inner = GetInnerEditControl()) Inner->SetCursor(FSavedCursor);
    SetCursor(FSavedCursor);
}

void TcxCustomHyperLinkEdit::ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) {
    // Covers an in-place editor that a click activates before the hand has been put. The cursor
    // test protects the saved cursor here as it does in MouseEnter.
    if (GetIsInplace() && GetHyperLinkProperties()->GetSingleClick() && GetCursor() != crHandPoint) {
        PutHandCursor();
        Screen->SetCursor(crHandPoint);
    }
    TcxCustomTextEdit::ActivateByMouse(Shift, X, Y, AEditData);
}

void TcxCustomHyperLinkEdit::AdjustInnerEditAppearance() {
    // The base sets up the inner font first; the link look is then laid over it and would be lost
    // in the other order.
    TcxCustomTextEdit::AdjustInnerEditAppearance();
    TcxCustomInnerTextEdit* Inner = GetInnerEditControl();
    if (!Inner) return;
    IcxCustomInnerEdit* Edit = GetInnerEdit();
    if (Edit) Edit->LockBounds(true);
    // The bounds stay locked through both font changes, and the guard unlocks them on every way
    // out. Edit is captured by value, so lock and unlock see the same pointer, null included.
    ScopeGuard Unlock([Edit] {
        if (Edit) Edit->LockBounds(false);
    });
    Inner->GetFont()->SetStyle(Inner->GetFont()->GetStyle() + fsUnderline);
    Inner->GetFont()->SetColor(GetHyperLinkProperties()->GetLinkColor());
}

void TcxCustomHyperLinkEdit::SelectAll() {
    // Selecting everything in an in-place editor would leave a selection, and MouseUp refuses to
    // start the link while one exists. The single click would then do nothing.
    if (GetIsInplace() && GetHyperLinkProperties()->GetSingleClick()) return;
    TcxCustomTextEdit::SelectAll();
}

void TcxHyperLinkEdit::Published(TPublisher& P) {
    using C = TcxCustomTextEdit;
    using E = TcxCustomEdit;
    P.Prop("Anchors", &TControl::GetAnchors, &TControl::SetAnchors).Default(0x3);
    // Reader and writer may come from different classes: the value is read through TControl but
    // written through the text edit's own setter.
    P.Prop("AutoSize", &TControl::GetAutoSize, &C::SetAutoSize).Default(true);
    P.Prop("BeepOnEnter", &C::GetBeepOnEnter, &C::SetBeepOnEnter).Default(true);
    P.Prop("BiDiMode", &TControl::GetBiDiMode, &TControl::SetBiDiMode).Default(bdLeftToRight);
    P.Prop("Constraints", &TControl::GetConstraints, &E::SetConstraints);
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragKind", &TControl::GetDragKind, &C::SetDragKind).Default(dkDrag);
    P.Prop("DragMode", &TControl::GetDragMode, &C::SetDragMode).Default(dmManual);
    P.Prop("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
    P.Prop("ImeMode", &TWinControl::GetImeMode, &TWinControl::SetImeMode).Default(imDontCare);
    P.Prop("ImeName", &TWinControl::GetImeName, &TWinControl::SetImeName);
    P.Prop("ParentBiDiMode", &TControl::GetParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    P.Prop("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(false);
    P.Prop("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
    P.Prop("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Prop("PopupMenu", &C::GetPopupMenu, &C::SetPopupMenu);
    P.Prop("Properties", &TcxHyperLinkEdit::GetHyperLinkEditProperties,
           &TcxHyperLinkEdit::SetHyperLinkEditProperties);
    P.Prop("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(false);
    P.Prop("Style", &E::GetStyle, &E::SetEditStyle);
    P.Prop("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Prop("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    P.Prop("Text", &TControl::GetText, &TControl::SetText);
    P.Prop("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Prop("OnClick", &TControl::GetOnClick, &TControl::SetOnClick);
    P.Prop("OnDblClick", &TControl::GetOnDblClick, &TControl::SetOnDblClick);
    // Entries that name the same member twice bind a public field directly; the others go through
    // accessors.
    P.Prop("OnEditing", &E::OnEditing, &E::OnEditing);
    P.Prop("OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
    P.Prop("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Prop("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    P.Prop("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    P.Prop("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    P.Prop("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
}

// --- drawn without an editor

TClass TcxCustomHyperLinkEditProperties::GetViewInfoClass() { return TcxHyperLinkEditViewInfo::ClassRef(); }
