/*
 * Runs a one-line text edit that keeps three things in step: the stored edit value, the text in
 * the inner edit, and the picture painted where the inner edit is not shown. A value reaches the
 * screen through SynchronizeDisplayValue; a text comes back through TrySetDisplayText,
 * InternalSetDisplayValue and SynchronizeEditValue. With lookup data, typed keys, scroll keys and
 * the wheel move the current item of the list, and FLookupMatchSelected records that the text
 * shown was completed from a match. That flag decides what the selection getters answer in a fixed
 * list, so the steps that change text, selection and flag depend on their order.
 */
#include "ui/editframework/cxTextEdit.h"

#include "platform/os/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "ui/data/cxVariants.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/editframework/cxTextEditLookupData.h"
#include "ui/editframework/cxTextEditPaintUtils.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/foundation/cxCanvas.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Loading the unit registers the text editor's kind.
const bool TextEditRegistered = [] {
    RegisterEditProperties(TcxTextEditProperties::ClassRef(), &scxSEditRepositoryTextItem);
    return true;
}();

// The types are compared first, so a change of type alone counts as a change: the integer 5 and
// the string "5" differ here whatever VariantsEqual would answer.
bool SameEditValue(const Variant& A, const Variant& B) {
    return VarType(A) == VarType(B) && VariantsEqual(A, B);
}

} // namespace

// --- construction

TcxCustomTextEdit::TcxCustomTextEdit(TComponent* AOwner)
    : TcxCustomTextEdit(AOwner, TcxTextEditProperties::ClassRef()) {}

TcxCustomTextEdit::TcxCustomTextEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass)
    : TcxCustomEdit(AOwner, APropertiesClass) {
    (void)TextEditRegistered;
    // Runs while the object is still under construction, so virtual calls made on the edit from
    // inside Initialize reach this class and not an override in a derived one.
    Initialize();
}

void TcxCustomTextEdit::Initialize() {
    ReplaceViewInfo(new TcxCustomTextEditViewInfo());
    SetParentColor(false);
    SetBounds(GetLeft(), GetTop(), 121, 21);
    // Properties without a lookup class leave FLookupData null, which is why the code below tests
    // it as well as UseLookupData.
    if (TcxCustomTextEditLookupDataClass C = GetProperties()->GetLookupDataClass()) {
        FLookupData = C->Create(this);
        FLookupData->SetOnSelectItem(TNotifyEvent(this, &TcxCustomTextEdit::ApplyLookupSelection));
    }
    // Paired with RemoveListener in the destructor.
    GetFormatController()->AddListener(this);
    // Has to come last: AdjustInnerEditAppearance does nothing while this flag is set.
    FConstructing = false;
}

TcxCustomTextEdit::~TcxCustomTextEdit() {
    // The controller must not keep a pointer to a destroyed listener. It is looked up again and
    // may be null at this point.
    if (TcxFormatController* Controller = FindFormatController()) Controller->RemoveListener(this);
    SetInnerControl(nullptr);
    FInnerTextEdit = nullptr;
    // The edit owns the lookup data it created in Initialize.
    delete FLookupData;
    FLookupData = nullptr;
}

const TComponentMeta* TcxCustomTextEdit::GetInnerEditClass() {
    return TcxCustomInnerTextEdit::ClassRef();
}

void TcxCustomTextEdit::InitializeInnerEdit() {
    TcxCustomEdit::InitializeInnerEdit();
    // FInnerTextEdit is the inner edit as a window, while GetInnerTextEdit answers it as an
    // interface. Either cast gives null when the inner edit is of another kind, so users of both
    // test for null.
    FInnerTextEdit = dynamic_cast<TcxCustomInnerTextEdit*>(GetInnerEdit()->GetControl());
    if (FInnerTextEdit) FInnerTextEdit->SetColor(clWindow);
}

IcxInnerTextEdit* TcxCustomTextEdit::GetInnerTextEdit() const {
    return dynamic_cast<IcxInnerTextEdit*>(GetInnerEdit());
}

IcxTextEditLookupData* TcxCustomTextEdit::GetLookupDataIntf() const {
    return FLookupData;
}

TcxCustomTextEditViewInfo* TcxCustomTextEdit::GetTextViewInfo() const {
    return dynamic_cast<TcxCustomTextEditViewInfo*>(GetViewInfo());
}

void TcxCustomTextEdit::ModifiedAndClick() {
    SetModifiedFlag(true);
    Click();
}

// --- value synchronisation

void TcxCustomTextEdit::SynchronizeDisplayValue() {
    if (!GetDataBinding()) return;
    TcxCustomTextEditProperties* P = GetProperties();
    const bool Focus = IsEditFocused();
    Variant Display;
    // With validation on, an invalid value is shown in one of two ways: as the empty value while
    // the edit has the focus, otherwise as the plain text of what is stored.
    if (P->CanValidate()) {
        // The check works on a copy, so the stored value stays as it is whatever the check does to
        // its argument.
        Variant Copy = GetEditValue();
        const bool Valid = P->IsEditValueValid(Copy, Focus);
        if (Valid)
            P->PrepareDisplayValue(GetEditValue(), Display, Focus);
        else if (Focus)
            P->GetEmptyEditValue(Display);
        else {
            // A date is turned into text by DateTimeToStr, other types by VarToStr. A value that
            // has no text form shows as empty instead of letting the exception out of a display
            // update.
            try {
                const Variant& V = GetEditValue();
                Display = Variant(VarType(V) == varDate ? DateTimeToStr(V.AsDouble()) : VarToStr(V));
            } catch (const EVariantError&) {
                Display = Variant(AnsiString());
            }
        }
    } else
        P->PrepareDisplayValue(GetEditValue(), Display, Focus);
    // Showing a value is not an edit by the user, so the modified state is put aside here and
    // brought back by the guard.
    PushModifiedState();
    FDisplaySynchronizing = true;
    // The guard also runs if setting the display value throws. It restores the flags first, so the
    // lookup reset and the redraw already see the normal state.
    ScopeGuard Done([this] {
        FDisplaySynchronizing = false;
        PopModifiedState();
        ResetLookupDisplayState();
        UpdateDrawValue();
    });
    GetDataBinding()->SetDisplayValue(Display);
}

// The way back from text to value. It reads the inner edit, so the new text must already be there
// when this is called.
void TcxCustomTextEdit::SynchronizeEditValue() {
    AnsiString Text;
    GetDisplayText(Text);
    Variant NewValue;
    ConvertDisplayToEditValue(Variant(Text), NewValue, IsEditFocused());
    // The text is already shown: only the value and its events follow.
    ChangeEditValue(NewValue, false);
}

bool TcxCustomTextEdit::TrySetDisplayText(const AnsiString& Text) {
    // Cuts the text at its first zero byte: for the five bytes "ab\0cd" strlen gives 2 and "ab" is
    // what goes on.
    Variant Value(AnsiString(Text.c_str(), std::strlen(Text.c_str())));
    // From here on Value is used and not Text, so a change the check makes to it is what gets
    // shown.
    bool Accepted = GetProperties()->IsDisplayValueValid(Value, IsEditFocused());
    // DoEditing is asked for user actions alone, and after the text has passed, so a rejected text
    // does not start an edit.
    if (Accepted && GetUserAction()) Accepted = DoEditing();
    if (Accepted) InternalSetDisplayValue(Value);
    return Accepted;
}

void TcxCustomTextEdit::InternalSetDisplayValue(const Variant& Value) {
    // Without a data binding the text goes straight to the inner edit.
    if (GetDataBinding())
        GetDataBinding()->SetDisplayValue(Value);
    else
        SetInnerEditDisplayValue(Value);
    // Under a user action the text is shown and nothing more: the value is not converted here and
    // the modified flag stays. A text set by code becomes the value at once and leaves the edit
    // unmodified.
    if (GetUserAction()) return;
    ResetLookupDisplayState();
    SynchronizeEditValue();
    SetModifiedFlag(false);
}

void TcxCustomTextEdit::SetInternalDisplayValue(const Variant& Value) {
    // The inherited call may end in ResetLookupDisplayState, which drops the match flag, so the
    // flag is saved and put back afterwards.
    const bool Was = FLookupMatchSelected;
    TcxCustomTextEditProperties* P = GetProperties();
    // In the free editing style a text that is not in the list is reported before it is shown.
    if (P->GetEditingStyle() == tesEdit && P->UseLookupData() && !P->IsLookupText(VarToStr(Value)))
        P->DoNewLookupDisplayText(this, VarToStr(Value));
    TcxCustomEdit::SetInternalDisplayValue(Value);
    SetLookupMatchSelected(Was);
}

void TcxCustomTextEdit::SetInnerEditDisplayValue(const Variant& Value) {
    if (IcxInnerTextEdit* E = GetInnerTextEdit()) E->SetEditValue(Value);
}

void TcxCustomTextEdit::GetDisplayText(AnsiString& Text) {
    IcxInnerTextEdit* E = GetInnerTextEdit();
    Text = E ? VarToStr(E->GetEditValue()) : AnsiString();
}

void TcxCustomTextEdit::UpdateDrawValue() {
    TcxCustomTextEditViewInfo* V = GetTextViewInfo();
    if (!V) return;
    // CreateViewData hands over a new object, which is released when this method returns.
    std::unique_ptr<TcxCustomEditViewData> D(CreateViewData());
    AnsiString Text;
    GetDisplayText(Text);
    if (auto* TD = dynamic_cast<TcxCustomTextEditViewData*>(D.get()))
        TD->DisplayValueToDrawValue(Variant(Text), V);
    // The draw value above is refreshed even without a window; the selection and the repaint below
    // need one.
    if (!HandleAllocated()) return;
    // Where the view info paints the text, it shows a completed lookup tail.
    const TcxTextEditingStyle Style = GetProperties()->GetEditingStyle();
    if (Style == tesFixedList || Style == tesNoEdit) {
        // No selection is painted for the no-edit style, nor in a fixed list without a selected
        // match or with its list selection turned off.
        if (Style == tesNoEdit || !FLookupMatchSelected || !GetProperties()->GetFixedListSelection())
            V->SelLength = 0;
        else if (V->InvertedSelection) {
            // Inverted, the part before the selected tail is marked and the two colours change
            // places. With 6 characters shown and 4 of them selected, the mark covers the first 2,
            // from 0 with length 2.
            V->SelStart = 0;
            V->SelLength = static_cast<int>(V->Text.size()) - GetSelLength();
            V->SelTextColor = clHighlight;
            V->SelBackgroundColor = clHighlightText;
        } else {
            V->SelStart = GetSelStart();
            V->SelLength = GetSelLength();
            V->SelTextColor = clHighlightText;
            V->SelBackgroundColor = clHighlight;
        }
    }
    // The whole control is repainted without erasing the background first.
    TRect R{0, 0, GetWidth(), GetHeight()};
    ::InvalidateRect(GetHandle(), &R, FALSE);
}

void TcxCustomTextEdit::ChangeHandler(TObject* Sender) {
    // Change events are held until the guard releases them, by which time the draw value is up to
    // date too.
    LockChangeEvents(true);
    ScopeGuard Unlock([this] { LockChangeEvents(false, true); });
    TcxCustomEdit::ChangeHandler(Sender);
    TcxCustomTextEditViewInfo* V = GetTextViewInfo();
    // A visible inner edit paints its own text, so the draw value is left alone then.
    if (!(V && V->InnerEditShown)) UpdateDrawValue();
}

void TcxCustomTextEdit::ResetLookupDisplayState() {
    if (GetProperties()->UseLookupData()) SetLookupMatchSelected(false);
}

void TcxCustomTextEdit::SetLookupMatchSelected(bool Value) {
    // Nothing happens without a window or while FLookupMatchLock is set. LocateTypedText writes
    // the field directly and so is not bound by these tests.
    if (!HandleAllocated() || FLookupMatchSelected == Value || FLookupMatchLock) return;
    FLookupMatchSelected = Value;
    UpdateStateAtCursor(true);
    UpdateDrawValue();
}

void TcxCustomTextEdit::LookupItemToEditValue(int AKey, Variant& AEditValue) {
    // Without lookup data the item text is empty, and the empty text is still converted like any
    // other.
    const AnsiString Text = FLookupData ? FLookupData->GetItemText(Variant(AKey)) : AnsiString();
    ConvertDisplayToEditValue(Variant(Text), AEditValue, false);
}

void TcxCustomTextEdit::ApplyLookupSelection(TObject*) {
    Variant Value;
    // Without lookup data the key is -1.
    LookupItemToEditValue(FLookupData ? FLookupData->GetCurrentKeyIndex() : -1, Value);
    const bool Same = SameEditValue(GetEditValue(), Value);
    // DoEditing is asked when the value would change. If it refuses, value, selection and flags
    // stay as they were; choosing the current item again goes on to select the text.
    if (!Same && !DoEditing()) return;
    {
        // Setting the value is kept out of the modified state. The flag for a real change is set
        // after this block, because the guard would otherwise put the old state back over it.
        PushModifiedState();
        ScopeGuard Pop([this] { PopModifiedState(); });
        SetInternalEditValue(Value);
    }
    if (!Same) SetUserModified(true);
    SelectAll();
    UpdateStateAtCursor(false);
}

void TcxCustomTextEdit::SetEditingText(const AnsiString& Text) {
    if (!DoEditing()) return;
    SetText(Text);
    SetUserModified(true);
}

void TcxCustomTextEdit::FormatChanged() {
    // The properties take up the new formats first, since the display text is then rebuilt through
    // them.
    GetProperties()->Changed();
    SynchronizeDisplayValue();
}

// --- selection

int TcxCustomTextEdit::GetSelStart() {
    const TcxTextEditingStyle Style = GetProperties()->GetEditingStyle();
    // In these styles the inner edit's own selection is ignored and the answer is 0. In a fixed
    // list the selection counts while a match is selected. GetSelLength follows the same rule, so
    // the two agree.
    if (Style == tesNoEdit || (Style == tesFixedList && !FLookupMatchSelected)) return 0;
    IcxInnerTextEdit* E = GetInnerTextEdit();
    return E ? E->GetSelStart() : 0;
}

int TcxCustomTextEdit::GetSelLength() {
    const TcxTextEditingStyle Style = GetProperties()->GetEditingStyle();
    if (Style == tesNoEdit || (Style == tesFixedList && !FLookupMatchSelected)) return 0;
    IcxInnerTextEdit* E = GetInnerTextEdit();
    return E ? E->GetSelLength() : 0;
}

void TcxCustomTextEdit::SetSelStart(int Value) {
    // Wider than the getter: in a fixed list the position is written even with no match selected,
    // although GetSelStart then answers 0.
    if (GetProperties()->GetEditingStyle() == tesNoEdit) return;
    if (IcxInnerTextEdit* E = GetInnerTextEdit()) E->SetSelStart(Value);
}

void TcxCustomTextEdit::SetSelLength(int Value) {
    if (GetProperties()->GetEditingStyle() == tesNoEdit) return;
    if (IcxInnerTextEdit* E = GetInnerTextEdit()) E->SetSelLength(Value);
}

void TcxCustomTextEdit::SetSelection(int AStart, int ALength) {
    SetSelStart(AStart);
    SetSelLength(ALength);
}

void TcxCustomTextEdit::SelectAll() {
    if (IcxInnerTextEdit* E = GetInnerTextEdit()) E->SelectAll();
}

int TcxCustomTextEdit::GetCaretCharIndex() {
    if (!FInnerTextEdit || !FInnerTextEdit->HandleAllocated()) return 0;
    // The system caret is the focused window's: an edit without the focus
    // answers from its selection.
    if (GetFocus() != FInnerTextEdit->GetHandle()) return FInnerTextEdit->GetCaretIndex();
    // Finds the character at the system caret by a binary search over the x positions, which grow
    // with the index on a single line.
    POINT Caret{};
    GetCaretPos(&Caret);
    const int N = static_cast<int>(FInnerTextEdit->GetText().size());
    // EM_POSFROMCHAR packs x into the low word. The cast to short keeps the sign, as characters
    // scrolled out on the left have a negative x.
    auto XOf = [this](int I) {
        return static_cast<int>(
            static_cast<short>(LOWORD(SendMessage(FInnerTextEdit->GetHandle(), EM_POSFROMCHAR, I, 0))));
    };
    // The search stops at the last character, because there is no position to ask for behind it.
    // With characters at x 1, 8, 15 and 22, a caret at 15 narrows the range to 1..2 and gives 2. A
    // caret at 29 ends with 2..3, matches neither and gives Hi + 1, which is 4.
    int Lo = 0, Hi = N - 1;
    while (Hi - Lo >= 2) {
        const int Mid = (Lo + Hi) / 2;
        if (XOf(Mid) < Caret.x)
            Lo = Mid;
        else
            Hi = Mid;
    }
    // Lo is tested separately because the loop does not move it for a caret at the very start.
    if (XOf(Lo) == Caret.x) return Lo;
    return XOf(Hi) == Caret.x ? Hi : Hi + 1;
}

// The limit counts wide characters, not bytes, so a double-byte character counts once and is not
// cut in half.
AnsiString TcxCustomTextEdit::CutToWideLength(const AnsiString& S, int N) {
    WideString W = AnsiToWide(S);
    // A text that fits is returned as it came, without a round trip through the wide form that
    // could change characters.
    if (static_cast<int>(W.size()) <= N) return S;
    W.resize(static_cast<std::size_t>(N));
    return WideToAnsi(W);
}

void TcxCustomTextEdit::SetSelText(const AnsiString& Value) {
    const TcxTextEditingStyle Style = GetProperties()->GetEditingStyle();
    // The no-edit style stops the user but not the program.
    if (GetUserAction() && Style == tesNoEdit) return;
    if (Style == tesFixedList || Style == tesNoEdit) SelectAll();
    AnsiString Text;
    GetDisplayText(Text);
    // Both ends are held inside the text, since substr throws for a start beyond the end.
    const int Start = std::clamp(GetSelStart(), 0, static_cast<int>(Text.size()));
    const int End = std::clamp(Start + GetSelLength(), Start, static_cast<int>(Text.size()));
    const int MaxLength = GetMaxLength();
    AnsiString NewText;
    int Caret;
    // The maximum length is applied to user actions; a text set by code is not cut here.
    if (GetUserAction() && (Style == tesEdit || Style == tesNoEdit) && MaxLength > 0) {
        const AnsiString Head = Text.substr(0, static_cast<std::size_t>(Start)) + Value;
        const AnsiString CutHead = CutToWideLength(Head, MaxLength);
        // No room left for any of the new text.
        if (static_cast<int>(AnsiToWide(CutHead).size()) <=
            static_cast<int>(AnsiToWide(Text.substr(0, Start)).size()))
            return;
        // The tail gives way before the new text does. With "abcdef", "c" selected, "XYZ" inserted
        // and a maximum of 6, the head is "abXYZ", the whole "abXYZdef" is cut to "abXYZd" and the
        // caret lands at 5.
        NewText = CutToWideLength(Head + Text.substr(static_cast<std::size_t>(End)), MaxLength);
        Caret = static_cast<int>(CutHead.size());
    } else {
        // In a fixed list the value replaces the whole text, whatever is selected.
        if (Style == tesFixedList)
            NewText = Value;
        else
            NewText = Text.substr(0, static_cast<std::size_t>(Start)) + Value +
                      Text.substr(static_cast<std::size_t>(End));
        Caret = Start + static_cast<int>(Value.size());
    }
    // The caret moves when the text was accepted; a refused text leaves both text and caret alone.
    if (TrySetDisplayText(NewText)) SetSelStart(Caret);
}

void TcxCustomTextEdit::DeleteSelection() {
    const TcxTextEditingStyle Style = GetProperties()->GetEditingStyle();
    if (GetUserAction() && Style == tesNoEdit) return;
    if (Style == tesFixedList || Style == tesNoEdit) SelectAll();
    // With nothing selected there is no edit: no validation runs and DoEditing is not asked.
    if (GetSelLength() <= 0) return;
    AnsiString Text;
    GetDisplayText(Text);
    // Read before the new text is set, because setting it may move the selection.
    const int Start = GetSelStart();
    const AnsiString NewText = Text.substr(0, static_cast<std::size_t>(Start)) +
                               Text.substr(static_cast<std::size_t>(Start + GetSelLength()));
    if (TrySetDisplayText(NewText)) SetSelStart(Start);
}

void TcxCustomTextEdit::CopyToClipboard() {
    const TcxTextEditingStyle Style = GetProperties()->GetEditingStyle();
    if (Style == tesFixedList || Style == tesNoEdit) SelectAll();
    if (GetSelLength() > 0)
        if (IcxInnerTextEdit* E = GetInnerTextEdit()) E->CopyToClipboard();
}

void TcxCustomTextEdit::CutToClipboard() {
    const TcxTextEditingStyle Style = GetProperties()->GetEditingStyle();
    if (GetUserAction() && Style == tesNoEdit) return;
    if (Style == tesFixedList || Style == tesNoEdit) SelectAll();
    if (GetSelLength() <= 0) return;
    // Copying comes first, while the selection still exists. If the deletion is then refused, the
    // clipboard already holds the text.
    if (IcxInnerTextEdit* E = GetInnerTextEdit()) E->CopyToClipboard();
    DeleteSelection();
}

void TcxCustomTextEdit::PasteFromClipboard() {
    // Pasting goes through SetSelText and so meets the same length limit and validation as other
    // replacements. A clipboard without text changes nothing.
    if (Clipboard()->HasFormat(CF_TEXT)) SetSelText(Clipboard()->GetAsText());
}

// --- keys

bool TcxCustomTextEdit::IsValidChar(char Key) {
    TcxCustomTextEditProperties* P = GetProperties();
    if (P->IsAlwaysValidChar(Key)) return true;
    TcxCustomEditDefaultValuesProvider* D = P->GetDefaultValuesProvider();
    // Without a provider of default values each character is accepted.
    return !D || D->IsValidChar(Key);
}

bool TcxCustomTextEdit::CanKeyPressModifyEdit(char Key) {
    // The cast matters where char is signed: byte 200 would be -56 there and fail the comparison,
    // so accented and double-byte characters would not count as editing.
    return Key == 8 || Key == 22 || Key == 24 || static_cast<unsigned char>(Key) >= 32;
}

bool TcxCustomTextEdit::CanKeyDownModifyEdit(Word Key, TShiftState Shift) {
    bool Result = TcxCustomEdit::CanKeyDownModifyEdit(Key, Shift) || Key == VK_BACK || Key == VK_DELETE;
    TcxCustomTextEditProperties* P = GetProperties();
    // When the list can scroll, its keys replace the inherited answer instead of adding to it:
    // they edit while no popup window is open, and an open popup turns the answer to false. Alt
    // with Up or Down does not count as an edit either.
    if (P->UseLookupData() && FLookupData && !FLookupData->IsEmpty() && CanScrollLookupItems(0)) {
        if (Key == VK_PRIOR || Key == VK_NEXT) Result = !HasPopupWindow();
        if (Key == VK_UP || Key == VK_DOWN) Result = !Shift.Contains(ssAlt) && !HasPopupWindow();
    }
    return Result;
}

// Moves the current lookup item and, if it really moved, reports and perhaps posts the change.
// FLookupData must not be null; both callers test that first.
void TcxCustomTextEdit::StepLookupItems(TcxEditLookupDataGoDirection ADirection) {
    const int Old = FLookupData->GetCurrentKeyIndex();
    // Clicks are held during the move, and one click is raised by ModifiedAndClick below once the
    // new item is in place.
    LockClickEvent(true);
    {
        ScopeGuard Unlock([this] { LockClickEvent(false); });
        FLookupData->Go(ADirection, false);
    }
    // At an end of the list the index stays the same, and then there is no click, no modified flag
    // and no post.
    if (FLookupData->GetCurrentKeyIndex() == Old) return;
    ModifiedAndClick();
    LockChangeEvents(true);
    ScopeGuard Unlock([this] { LockChangeEvents(false, true); });
    if (CanPostEditValue() && GetProperties()->ImmediatePost && ValidateEdit(true)) {
        // Tells the rest of the edit that this write comes from moving through the list. The guard
        // clears it even if the write throws.
        FLookupItemsScrolling = true;
        ScopeGuard Clear([this] { FLookupItemsScrolling = false; });
        WriteEditValue(false);
    }
}

void TcxCustomTextEdit::DoEditKeyDown(Word& Key, TShiftState Shift) {
    TcxCustomTextEditProperties* P = GetProperties();
    const TcxTextEditingStyle Style = P->GetEditingStyle();
    IcxInnerTextEdit* Inner = GetInnerTextEdit();
    // These keys cannot change a fixed list's text. They drop the match, are passed to
    // DoPostKeyDown and are then used up, without the inherited handling.
    if (Style == tesFixedList && (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_DELETE)) {
        SetLookupMatchSelected(false);
        DoPostKeyDown(Key, Shift);
        Key = 0;
        // The key was the editor's: the edit leaves it alone.
        if (Inner) Inner->SetKeyHandled(true);
        return;
    }
    // The key is marked as handled at first, and the mark is taken back at the end if the key
    // survives, so that the inner edit acts on what nobody else has used.
    if (Inner) Inner->SetKeyHandled(true);
    // Both are saved because the inherited handling may clear the key and change the match flag.
    const Word PrevKey = Key;
    const bool WasMatchSelected = FLookupMatchSelected;
    TcxCustomEdit::DoEditKeyDown(Key, Shift);
    if (PrevKey == VK_RETURN && WasMatchSelected) SelectAll();
    // This range runs from VK_PRIOR (33) to VK_DELETE (46) and contains all the keys handled in
    // the switch.
    if (Key != 0 && Key >= 33 && Key <= 46) {
        switch (Key) {
        case VK_LEFT:
        case VK_RIGHT:
            if (!Shift.Contains(ssShift) && GetSelLength() > 0) {
                // An arrow key first collapses a selection to its edge: with start 2 and length 3,
                // Right goes to 5 and Left to 2. The target is worked out before SetSelStart
                // changes the selection it is read from.
                const int Caret = Key == VK_RIGHT ? GetSelStart() + GetSelLength() : GetSelStart();
                SetSelStart(Caret);
                SetSelLength(0);
                Key = 0;
            }
            SetLookupMatchSelected(false);
            break;
        case VK_DELETE:
            // In the list editing style Delete is used up, because removing characters could leave
            // a text that is not in the list.
            if (Style == tesEditList) {
                DoPostKeyDown(Key, Shift);
                Key = 0;
            } else
                SetLookupMatchSelected(false);
            break;
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN:
        case VK_HOME:
        case VK_END: {
            const bool Scrolls = Key != VK_HOME && Key != VK_END;
            // Home and End move through the list in a fixed list; in other styles they are left
            // for the caret.
            if (!Scrolls && Style != tesFixedList) break;
            if (P->UseLookupData() && CanScrollLookupItems(0) && FLookupData && !FLookupData->IsEmpty()) {
                const bool Ctrl = Shift.Contains(ssCtrl);
                TcxEditLookupDataGoDirection D = egdNext;
                switch (Key) {
                case VK_PRIOR:
                    D = Ctrl ? egdBegin : egdPageUp;
                    break;
                case VK_NEXT:
                    D = Ctrl ? egdEnd : egdPageDown;
                    break;
                case VK_END:
                    D = egdEnd;
                    break;
                case VK_HOME:
                    D = egdBegin;
                    break;
                case VK_UP:
                    D = egdPrev;
                    break;
                default:
                    D = egdNext;
                    break;
                }
                StepLookupItems(D);
                // The key is used up even if the item did not move, so the caret does not jump at
                // the ends of the list.
                Key = 0;
            }
            if (!Scrolls) break;
            // A one-line edit never sees these keys.
            if (Key != 0) {
                DoPostKeyDown(Key, Shift);
                Key = 0;
            }
            break;
        }
        default:
            break;
        }
    }
    // End without a selection moves the caret behind the text, so the completed tail is no longer
    // open to replacement.
    if (Key == VK_END && GetSelLength() == 0 && Style != tesFixedList) SetLookupMatchSelected(false);
    if (Key != 0 && Inner) Inner->SetKeyHandled(false);
}

bool TcxCustomTextEdit::CanLocateTypedText() {
    const TcxTextEditingStyle Style = GetProperties()->GetEditingStyle();
    if (Style == tesEditList || Style == tesFixedList) return true;
    AnsiString Text;
    GetDisplayText(Text);
    // In the other styles a key is looked up when it is added at the end or replaces a selection.
    // Typing in the middle of an unselected text starts no search.
    return (GetSelLength() == 0 && GetSelStart() == static_cast<int>(Text.size())) || FLookupMatchSelected ||
           GetSelLength() > 0;
}

// Looks up Text and, on a match, shows the whole item with the completed tail selected. Text is
// changed for the caller as well. FLookupData must not be null.
bool TcxCustomTextEdit::LocateTypedText(AnsiString& Text) {
    IcxInnerTextEdit* Inner = GetInnerTextEdit();
    // The first byte of a double-byte character whose second byte has not arrived yet; the search
    // includes it.
    const char Pending = Inner ? Inner->GetImeLastChar() : '\0';
    if (Pending) Text += Pending;
    AnsiString Tail;
    const bool Found = FLookupData->Locate(Text, Tail, false);
    if (Found && Pending && !Text.empty()) {
        // The lead byte still waits for its trail: it belongs to the tail.
        Tail.insert(Tail.begin(), Text.back());
        Text.pop_back();
    }
    // Written directly, without the redraw SetLookupMatchSelected would do, because text and
    // selection are not in place yet. UpdateDrawValue follows at the end.
    FLookupMatchSelected = Found;
    // An empty text clears the match flag even when Locate answered yes, and outside a fixed list
    // it empties the edit.
    if (Text.empty()) {
        if (GetProperties()->GetEditingStyle() != tesFixedList)
            InternalSetDisplayValue(Variant(AnsiString()));
        FLookupMatchSelected = false;
    }
    if (Found) {
        // If Locate leaves "Be" in Text and "rlin" in Tail, "Berlin" is shown with start 2 and
        // length 4 selected, so the next key replaces the tail. The text has to be set before the
        // selection that refers to it.
        GetDataBinding()->SetDisplayValue(Variant(Text + Tail));
        SetSelStart(static_cast<int>(Text.size()));
        SetSelLength(static_cast<int>(Tail.size()));
    }
    UpdateDrawValue();
    return Found;
}

void TcxCustomTextEdit::DoEditKeyPress(char& Key) {
    IcxInnerTextEdit* Inner = GetInnerTextEdit();
    if (Inner) Inner->SetKeyHandled(true);
    TcxCustomEdit::DoEditKeyPress(Key);
    if (Key == 0) return;
    TcxCustomTextEditProperties* P = GetProperties();
    // Set again below before a search and left set afterwards. While it is set, PropertiesChanged
    // does not bring the lookup back in line with the text being typed.
    FLookupTextChangeLock = false;
    const bool SavedUserAction = GetUserAction();
    // While this is on, InternalSetDisplayValue does not turn each intermediate text into a value.
    // The guard below restores the caller's setting.
    SetUserAction(true);
    const TcxTextEditingStyle Style = P->GetEditingStyle();
    const bool Fixed = Style == tesFixedList;
    // With its selection turned off, a fixed list has no typed prefix to shorten, so Backspace
    // just drops the match.
    if (Fixed && Key == 8 && !P->GetFixedListSelection()) {
        Key = 0;
        SetLookupMatchSelected(false);
    }
    // Compared with the index after the search to see whether another item became current.
    const int OldKey = FLookupData ? FLookupData->GetCurrentKeyIndex() : -1;
    const bool Was = FLookupMatchSelected;
    bool Found = false;
    LockClickEvent(true);
    {
        ScopeGuard Unlock([&] {
            LockClickEvent(false);
            SetUserAction(SavedUserAction);
        });
        const bool Lookup = P->UseLookupData() && FLookupData;
        if (Key == 8 && Lookup) {
            AnsiString Text;
            GetDisplayText(Text);
            // In the list editing style Backspace first treats everything behind the caret as a
            // completed tail, so that the shortening below works from the caret.
            if (Style == tesEditList && !Text.empty() && !FLookupMatchSelected) {
                SetSelLength(static_cast<int>(Text.size()) - GetSelStart());
                SetLookupMatchSelected(true);
            }
            if (FLookupMatchSelected) {
                // Takes off the selected tail and then one more character: "Berlin" with 4
                // selected gives "Be", then "B", which is searched again. Removing the tail alone
                // would just find the same item once more.
                AnsiString Prefix = Text.substr(0, Text.size() - static_cast<std::size_t>(GetSelLength()));
                if (!Prefix.empty()) {
                    // A lead byte in the second to last place means the last character takes two
                    // bytes, and both have to go.
                    const bool Double =
                        Prefix.size() >= 2 && IsDBCSLeadByte(static_cast<BYTE>(Prefix[Prefix.size() - 2]));
                    Prefix.resize(Prefix.size() - (Double ? 2 : 1));
                }
                FLookupTextChangeLock = true;
                Found = LocateTypedText(Prefix);
            }
            // A fixed list does not let Backspace reach the inner edit, found or not.
            if (Fixed) Key = 0;
        } else if (static_cast<unsigned char>(Key) > 31 && Lookup && CanLocateTypedText()) {
            FLookupTextChangeLock = true;
            AnsiString Text;
            GetDisplayText(Text);
            // Builds the text as it would be after the key. A selection is replaced together with
            // all that follows it, which drops the completed tail.
            if (GetSelLength() >= 1)
                Text = Text.substr(0, static_cast<std::size_t>(GetSelStart())) + Key;
            else if (!Fixed)
                Text.insert(
                    static_cast<std::size_t>(std::clamp(GetSelStart(), 0, static_cast<int>(Text.size()))), 1,
                    Key);
            else if (FLookupMatchSelected) {
                // In a fixed list with a match but no selected tail, the key first extends the
                // text. If nothing begins that way, the search starts over with the key alone:
                // "Berlin" and "s" try "Berlins", then "s".
                Text += Key;
                Found = LocateTypedText(Text);
                if (!Found) Text = AnsiString(1, Key);
            } else
                Text = AnsiString(1, Key);
            if (!Found) Found = LocateTypedText(Text);
            // Without a list selection the last attempt is the key alone, so a key can jump to
            // another item even when it does not continue the text.
            if (Fixed && !P->GetFixedListSelection() && !Found) {
                Text = AnsiString(1, Key);
                Found = LocateTypedText(Text);
            }
            // The list styles use up a key that leads to no item, which keeps texts outside the
            // list from being typed.
            if ((Style == tesEditList || Fixed) && !Found) {
                Key = 0;
                AnsiString Shown;
                GetDisplayText(Shown);
                // The failed search cleared the match flag while the old item is still shown, so
                // the flag is put back.
                if ((Style == tesEditList && !Shown.empty()) || (Fixed && P->GetFixedListSelection() && Was))
                    SetLookupMatchSelected(true);
            }
        }
    }
    // Done after the locks are released and the user action is restored, so that the click reaches
    // its handlers.
    if (P->UseLookupData() && FLookupData && FLookupData->GetCurrentKeyIndex() != OldKey) {
        ModifiedAndClick();
        LockChangeEvents(true);
        ScopeGuard Unlock([this] { LockChangeEvents(false, true); });
        if (Found && CanPostEditValue() && P->ImmediatePost && ValidateEdit(true)) {
            // Writing the value may reset the match flag. It is put back so that the next key
            // still continues the completed text.
            const bool Selected = FLookupMatchSelected;
            {
                FLookupItemsScrolling = true;
                ScopeGuard Clear([this] { FLookupItemsScrolling = false; });
                WriteEditValue(false);
            }
            SetLookupMatchSelected(Selected);
        }
    }
    // The matched text is already shown with the key in it; passing the key on would type it a
    // second time.
    if (Found) Key = 0;
    if (Key != 0 && Inner) Inner->SetKeyHandled(false);
}

void TcxCustomTextEdit::KeyPress(char& Key) {
    if (Key == 27 && FPopupJustClosed && !HasPopupWindow()) FPopupJustClosed = false;
    TcxCustomEdit::KeyPress(Key);
}

bool TcxCustomTextEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TcxCustomEdit::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    // The wheel counts as taken even if DoEditing then refuses the change, so a refused turn is
    // not offered elsewhere.
    const bool Taken = CanScrollLookupItems(1) && !HasPopupWindow() && GetProperties()->UseLookupData() &&
                       FLookupData && !FLookupData->IsEmpty() && CanHandleMouseWheel(Shift);
    if (Taken && DoEditing()) StepLookupItems(WheelDelta > 0 ? egdPrev : egdNext);
    return Taken;
}

// --- inner edit

bool TcxCustomTextEdit::NeedsInnerEdit() {
    // The two forcing flags outrank all other rules, and hiding wins if both are set.
    if (FHideInnerEdit || FShowInnerEdit) return FShowInnerEdit && !FHideInnerEdit;
    const TcxTextEditingStyle Style = GetProperties()->GetEditingStyle();
    if (Style == tesFixedList || Style == tesNoEdit || IsInnerEditMissing() || IsDesigning()) return false;
    // An inactive edit keeps its inner window when aligned to the left. With other alignments the
    // text is painted until the edit becomes active.
    return IsActiveControl() || GetProperties()->GetAlignment()->GetHorz() == taLeftJustify;
}

TcxCustomEditViewData* TcxCustomTextEdit::CreateViewData() {
    TcxCustomTextEditViewData* D = GetProperties()->CreateViewData(GetStyle(), GetIsInplace());
    // The view data gets no edit while the inner edit is missing. The caller owns the returned
    // object.
    D->Edit = IsInnerEditMissing() ? nullptr : this;
    return D;
}

void TcxCustomTextEdit::AdjustInnerEditPosition(int AInnerHeight) {
    if (!FInnerTextEdit || FInnerEditPositioning) return;
    // Moving the window or aligning the controls can lead back here, and the flag ends such a
    // nested call at once.
    FInnerEditPositioning = true;
    ScopeGuard Clear([this] { FInnerEditPositioning = false; });
    TcxCustomEditViewInfo* V = GetViewInfo();
    const TRect R = V->ClientRect;
    const int Native = GetIsInplace() && V->NativeStyle ? 1 : 0;
    int Top;
    switch (GetProperties()->GetAlignment()->GetVert()) {
    case taBottomJustify:
        Top = R.Bottom - AInnerHeight + 1 + Native;
        if (GetIsInplace()) Top = std::max(Top, static_cast<int>(R.Top) + 1);
        break;
    case taVCenter:
        // With a rectangle from 0 to 21 and an inner height of 13 the top is 1 + 8 / 2 = 5. In a
        // cell, an edit taller than the cell would start above it: height 10 gives 1 + (-3) / 2 =
        // 0, which is raised to 1 so that the first line stays visible.
        Top = R.Top + 1 + (R.Bottom - R.Top - AInnerHeight + Native) / 2;
        if (GetIsInplace()) Top = std::max(Top, static_cast<int>(R.Top) + 1);
        break;
    default:
        Top = R.Top + 1;
        break;
    }
    const TRect Bounds{R.Left + 1, Top, R.Right, Top + AInnerHeight};
    // Equal bounds are not set again, which spares a needless move and repaint.
    if (!(FInnerTextEdit->GetBoundsRect() == Bounds)) FInnerTextEdit->SetBoundsRect(Bounds);
    TRect Align = R;
    if (GetIsInplace()) {
        ++Align.Top;
        --Align.Bottom;
    }
    AlignControls(nullptr, Align);
}

void TcxCustomTextEdit::GetEditSizeProperties(TcxEditSizeProperties& P) {
    if (!GetViewInfo()) return;
    P.MaxLineCount = 1;
    P.Width = -1;
}

void TcxCustomTextEdit::AdjustInnerEditAppearance() {
    if (!FInnerTextEdit || FConstructing) return;
    // A new font can make the inner edit resize itself, so its bounds are held while colour and
    // font change.
    FInnerTextEdit->LockBounds(true);
    ScopeGuard Unlock([this] { FInnerTextEdit->LockBounds(false); });
    FInnerTextEdit->SetColor(GetViewInfo()->BackgroundColor);
    FInnerTextEdit->GetFont()->Assign(GetStyle()->GetFont());
    // Must follow Assign, which copies the style font's colour as well and would overwrite this
    // one.
    FInnerTextEdit->GetFont()->SetColor(GetViewInfo()->TextColor);
}

bool TcxCustomTextEdit::RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent) {
    if (!HandleAllocated() || IsDestroying() || GetIsContainerDestroying()) return false;
    const bool Result = TcxCustomEdit::RefreshContainer(P, Button, Shift, IsMouseEvent);
    if (Result) AdjustInnerEditAppearance();
    // Set on each refresh, changed or not, because the need for an inner edit can change with the
    // focus. Buffering is on while the edit paints its own text.
    SetDoubleBuffered(!NeedsInnerEdit());
    return Result;
}

std::optional<TRect> TcxCustomTextEdit::CalculateInnerControlVisibleRect(const TRect& ABounds,
                                                                         TWinControl* AControl) {
    // This is an empty rectangle, which is not the same answer as no rectangle at all.
    if (!NeedsInnerEdit()) return TRect{};
    std::optional<TRect> R = TcxCustomEdit::CalculateInnerControlVisibleRect(ABounds, AControl);
    const TcxTextEditingStyle Style = GetProperties()->GetEditingStyle();
    TcxCustomTextEditViewInfo* V = GetTextViewInfo();
    if (R && !GetIsInplace() && V && V->NativeStyle && V->UsesComboBoxLook &&
        (Style == tesEdit || Style == tesEditList)) {
        --R->Right;
        --R->Bottom;
    }
    return R;
}

void TcxCustomTextEdit::CheckValueBoundsIfNeeded() {
    TcxCustomTextEditProperties* P = GetProperties();
    // Equal maximum and minimum mean that no range is set, and then nothing is checked.
    if (GetDataBinding() && GetDataBinding()->CanCheckEditorValue() && P->IsEditValueNumeric() &&
        !IsInnerEditMissing() && P->GetMaxValue() != P->GetMinValue())
        CheckValueBounds();
}

void TcxCustomTextEdit::PropertiesChanged(TObject* Sender) {
    TcxCustomTextEditProperties* P = GetProperties();
    IcxInnerTextEdit* Inner = GetInnerTextEdit();
    if (Inner) Inner->SetAlignment(P->GetAlignment()->GetHorz());
    if (P->UseLookupData() && FLookupData) {
        FLookupData->ListChanged();
        // Skipped while a typed text is being matched, so that the list does not lose the item
        // just found.
        if (!FLookupTextChangeLock) FLookupData->SyncWithEditText();
    }
    if (!IsInnerEditMissing() && !NeedsInnerEdit()) UpdateDrawValue();
    if (Inner) {
        Inner->SetAlignment(P->GetAlignment()->GetHorz());
        Inner->SetAutoSelect(P->GetAutoSelect() && !GetIsInplace());
        Inner->SetCharCase(P->GetCharCase());
        Inner->SetEchoMode(P->GetEchoMode() == eemPassword);
        Inner->SetHideSelection(P->GetHideSelection());
        Inner->SetMaxLength(P->GetMaxLength());
        Inner->SetOEMConvert(P->GetOEMConvert());
        Inner->SetReadOnly(P->GetReadOnly());
        CheckValueBoundsIfNeeded();
        // Skipped during a post, when the shown text is the very source of the value being
        // written.
        if (!GetPosting()) RecheckDisplayValue();
        UpdateDrawValue();
    }
    // Called last, when the inner edit already has the new settings.
    TcxCustomEdit::PropertiesChanged(Sender);
    if (FInnerTextEdit && FInnerTextEdit->HandleAllocated()) FInnerTextEdit->Invalidate();
}

void TcxCustomTextEdit::RecheckDisplayValue() {
    // Before construction ends there is no binding and nothing to re-check.
    if (IsInnerEditMissing() || !GetDataBinding()) return;
    TcxCustomTextEditProperties* P = GetProperties();
    const TcxTextEditingStyle Style = P->GetEditingStyle();
    // The list styles check a text the user has changed against the new properties and empty it if
    // it no longer fits. An unchanged text is built again from the value.
    if (Style == tesEditList || Style == tesFixedList) {
        if (GetModifiedAfterEnter()) {
            AnsiString Text;
            GetDisplayText(Text);
            Variant V(Text);
            if (!P->IsDisplayValueValid(V, true)) {
                Variant Empty;
                P->GetEmptyEditValue(Empty);
                // Emptying the text here is not an edit by the user, so the modified state is kept
                // as it was.
                PushModifiedState();
                ScopeGuard Pop([this] { PopModifiedState(); });
                GetDataBinding()->SetDisplayValue(Empty);
            }
        } else
            SynchronizeDisplayValue();
    } else if (!GetModifiedAfterEnter())
        GetDataBinding()->NotifyEditDataChanged();
    if (!NeedsInnerEdit()) UpdateDrawValue();
}

void TcxCustomTextEdit::Activate(TcxCustomEditData*& AEditData) {
    TcxCustomEdit::Activate(AEditData);
    if (!HandleAllocated()) return;
    SetSelStart(0);
    if (GetProperties()->GetAutoSelect()) SelectAll();
}

void TcxCustomTextEdit::InnerEditWndProc(TMessage& Message) {
    // While hooked (a cell opened by a key) the edit's own focus handling
    // waits until the opening key is typed; only its selection is made now.
    if (Message.Msg == WM_SETFOCUS) {
        IcxInnerTextEdit* E = GetInnerTextEdit();
        if (E && E->GetAutoSelect()) SelectAll();
        return;
    }
    TcxCustomEdit::InnerEditWndProc(Message);
}

void TcxCustomTextEdit::UnhookInnerEditWndProc() {
    // The hook must be gone before the message below is sent, or InnerEditWndProc would swallow it
    // and select everything.
    TcxCustomEdit::UnhookInnerEditWndProc();
    // The edit now receives the focus message it missed while hooked, without
    // selecting everything.
    IcxInnerTextEdit* E = GetInnerTextEdit();
    if (!E || !FInnerTextEdit->HandleAllocated()) return;
    const bool Saved = E->GetAutoSelect();
    E->SetAutoSelect(false);
    ScopeGuard Restore([E, Saved] { E->SetAutoSelect(Saved); });
    SendMessage(FInnerTextEdit->GetHandle(), WM_SETFOCUS, 0, 0);
}

void TcxCustomTextEdit::Loaded() {
    TcxCustomEdit::Loaded();
    UpdateStateAtCursor(false);
}

void TcxCustomTextEdit::DoExit() {
    TcxCustomEdit::DoExit();
    // Dropped after the inherited exit, which still sees the match as it was.
    SetLookupMatchSelected(false);
}

// --- window messages

void TcxCustomTextEdit::WMGetText(TMessage& M) {
    auto* Buffer = reinterpret_cast<char*>(M.LParam);
    const std::size_t Size = M.WParam;
    // Also keeps Size - 1 from wrapping round to a huge count when the size is 0.
    if (!Buffer || Size < 1) {
        M.Result = 0;
        return;
    }
    AnsiString Text;
    GetTextForLookup(Text);
    // The size includes the terminator: with a size of 4, "Berlin" gives "Ber", a zero byte and
    // the result 3.
    const std::size_t N = std::min(Text.size(), Size - 1);
    std::memcpy(Buffer, Text.data(), N);
    Buffer[N] = '\0';
    // The count copied, without the terminator.
    M.Result = static_cast<LRESULT>(N);
}

void TcxCustomTextEdit::WMSetText(TMessage& M) {
    const char* Text = reinterpret_cast<const char*>(M.LParam);
    // A null pointer sets an empty text. The result tells the sender whether the text was taken.
    M.Result = SetTextFromLookup(Text ? AnsiString(Text) : AnsiString()) ? 1 : 0;
}

void TcxCustomTextEdit::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETTEXT:
        WMGetText(Message);
        return;
    // Uses the same text as WM_GETTEXT, so a buffer of this length plus one holds all of it.
    case WM_GETTEXTLENGTH: {
        AnsiString Text;
        GetTextForLookup(Text);
        Message.Result = static_cast<LRESULT>(Text.size());
        return;
    }
    case WM_SETTEXT:
        WMSetText(Message);
        return;
    case WM_CLEAR: {
        // Clearing counts as a user action, so the style and DoEditing can refuse it. The earlier
        // setting is restored and not simply turned off, since the message may arrive inside
        // another user action.
        const bool Saved = GetUserAction();
        SetUserAction(true);
        ScopeGuard Restore([this, Saved] { SetUserAction(Saved); });
        if (!GetProperties()->GetReadOnly()) DeleteSelection();
        return;
    }
    default:
        break;
    }
    TcxCustomEdit::WndProc(Message);
}

// --- TcxTextEdit ---

void TcxCustomTextEdit::PublishEditor(TPublisher& P, void (*PublishProperties)(TPublisher&)) {
    using C = TcxCustomTextEdit;
    P.Prop("Anchors", &TControl::GetAnchors, &TControl::SetAnchors).Default(0x3);
    P.Prop("AutoSize", &TControl::GetAutoSize, &C::SetAutoSize).Default(true);
    P.Prop("BeepOnEnter", &C::GetBeepOnEnter, &C::SetBeepOnEnter).Default(true);
    P.Prop("Constraints", &TControl::GetConstraints, &C::SetConstraints);
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragKind", &TControl::GetDragKind, &C::SetDragKind).Default(dkDrag);
    P.Prop("DragMode", &TControl::GetDragMode, &C::SetDragMode).Default(dmManual);
    P.Prop("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
    P.Prop("ImeMode", &TWinControl::GetImeMode, &TWinControl::SetImeMode).Default(imDontCare);
    P.Prop("ImeName", &TWinControl::GetImeName, &TWinControl::SetImeName);
    // Agrees with SetParentColor(false) in Initialize. A value equal to its default is not stored
    // with the form, so the two have to change together.
    P.Prop("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(false);
    P.Prop("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
    P.Prop("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Prop("PopupMenu", &C::GetPopupMenu, &C::SetPopupMenu);
    // Before Text: a text read from a form is checked against the properties.
    PublishProperties(P);
    P.Prop("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(false);
    P.Prop("Style", &C::GetStyle, &C::SetEditStyle);
    P.Prop("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Prop("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    P.Prop("Text", &TControl::GetText, &TControl::SetText);
    P.Prop("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Prop("OnClick", &TControl::GetOnClick, &TControl::SetOnClick);
    P.Prop("OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    P.Prop("OnDblClick", &TControl::GetOnDblClick, &TControl::SetOnDblClick);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnEditing", &C::OnEditing, &C::OnEditing);
    P.Prop("OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
    P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    P.Prop("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Prop("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    P.Prop("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    P.Prop("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    P.Prop("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseEnter", &TControl::OnMouseEnter, &TControl::OnMouseEnter);
    P.Prop("OnMouseLeave", &TControl::OnMouseLeave, &TControl::OnMouseLeave);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
}

void TcxTextEdit::Published(TPublisher& P) {
    // The lambda captures nothing and so converts to the plain function pointer PublishEditor
    // takes. This puts the properties, with this class's own accessors, into their place before
    // Text.
    PublishEditor(P, [](TPublisher& Q) {
        Q.Prop("Properties", &TcxTextEdit::GetTextProperties, &TcxTextEdit::SetTextProperties);
    });
}
