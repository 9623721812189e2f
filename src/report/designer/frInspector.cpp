/*
 * Turns property values into editable text and back, and runs the window that lists them as name
 * and value rows. The caller empties the rows, adds new ones and calls RefreshRows, which sizes
 * the panel and selects the row last selected by name. A row holds only its display text, so each
 * value read back is parsed from that text. One edit control is moved onto the selected row, and
 * typed, picked and double-clicked values pass through CommitEdit, which stores the text and then
 * calls OnRowChanged. That callback may refill the rows, so FApplying blocks selection while it
 * runs, and FBusy blocks painting while controls are moved or lists are filled.
 */
#include "report/designer/frInspector.h"

#include "report/engine/ReportUtils.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Ticks.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/SysColors.h"
#include "platform/win/WindowDefs.h"
#include "platform/win/Windows.h"

#include <algorithm>

namespace {

constexpr Integer FirstAliasText = 58001;
constexpr Integer ButtonSize = 14;
constexpr std::uint32_t ValueColor = 0x800000; // navy

bool IsEnumArray(const Variant& Codes) { return VarIsArray(Codes); }

// Relies on zero-based code arrays: bounds 0..2 give 3 codes. Anything that is not an array counts
// as having none.
Integer EnumCodeCount(const Variant& Codes) { return IsEnumArray(Codes) ? VarArrayHighBound(Codes, 1) + 1 : 0; }

} // namespace

// --- value conversion ----------------------------------------------------------

AnsiString frInspDisplayText(const Variant& Value, Word TypeFlags, const Variant& EnumCodes, TStrings* EnumNames) {
    // The flags are tested in the order float, Boolean, colour, enumeration, and the first that
    // applies decides the format. Text that cannot be parsed comes back unchanged, so the function
    // can be applied again to its own output, as SetRowText does.
    AnsiString Text = VarToStr(Value);
    if (Text.empty()) return Text;
    if (TypeFlags & frdtFloat) {
        try {
            // Two decimals are kept, so 2.5 is shown with a trailing zero. Because the row stores
            // only this text, further decimals are gone when the value is read back.
            return FloatToStrF(StrToFloatAnySeparator(Text), ffFixed, 4, 2);
        } catch (const EConvertError&) {
            return Text; // not a number: shown as it stands
        }
    }
    if (TypeFlags & frdtBoolean) {
        if (SameText(Text, "True") || SameText(Text, "False")) return Text;
        // Numeric Booleans are accepted too: 0 becomes "False", and any other number, such as -1,
        // becomes "True".
        Integer N = 0;
        if (!TryStrToInt(Text, N)) return Text;
        return N ? "True" : "False";
    }
    if (TypeFlags & frdtColor) {
        Integer N = 0;
        if (!TryStrToInt(Text, N)) return Text;
        // The comparison is unsigned, so a negative N still matches a colour whose value has the
        // top bit set.
        for (int I = 0; I < frColorCount; ++I)
            if (frColorValue(I) == std::uint32_t(N)) return frColorName(I);
        // A colour without a name is shown in Pascal hex notation, padded to six digits: 1193046
        // becomes "$123456".
        return "$" + IntToHex(N, 6);
    }
    if ((TypeFlags & frdtEnum) && IsEnumArray(EnumCodes)) {
        Integer N = 0;
        // A text that is already an enumeration name is not a number and leaves here unchanged. A
        // typed code goes on and is replaced by its name.
        if (!TryStrToInt(Text, N)) return Text;
        const Integer Count = EnumCodeCount(EnumCodes);
        for (Integer I = 0; I < Count; ++I) {
            // Codes and names are matched by position. The loop does not stop at a match, so if a
            // code occurs twice the later name is shown; a code without a name leaves the number.
            Variant Code = EnumCodes.GetElement(I);
            Integer C = 0;
            if (TryStrToInt(VarToStr(Code), C) && C == N && EnumNames && I < EnumNames->GetCount())
                Text = EnumNames->Get(I);
        }
    }
    return Text;
}

Variant frInspReadBack(const TProp& Row) {
    // The string flag wins over all others, and an enumeration without a code array is read back
    // as its text. The remaining flags are tried in turn, integer before float, so a row with
    // several flags gets the type of the first one tested.
    const Word F = Row.TypeFlags;
    const AnsiString& T = Row.ValueText;
    if ((F & frdtString) || ((F & frdtEnum) && !IsEnumArray(Row.EnumCodes))) return Variant(T);
    if (F & frdtInteger) return Variant(StrToInt(T));
    if (F & frdtFloat) return Variant(double(StrToFloatAnySeparator(T)));
    // Everything except "False" in any case, "0" and the empty text counts as true, so an unknown
    // word also reads as true.
    if (F & frdtBoolean) return Variant(!(SameText(T, "False") || T == "0" || T.empty()));
    if (F & frdtColor) {
        // Names are tried first; other text must be a number, which includes the "$" form that
        // frInspDisplayText produces.
        for (int I = 0; I < frColorCount; ++I)
            if (SameText(T, frColorName(I))) return Variant(Integer(frColorValue(I)));
        return Variant(StrToInt(T));
    }
    if (F & frdtEnum) {
        // The name's position selects the code: with codes 10, 20, 30 the second name gives 20. A
        // text that is not a listed name must be a number, otherwise StrToInt raises
        // EConvertError.
        const Integer I = Row.EnumNames ? Row.EnumNames->IndexOf(T) : -1;
        if (I >= 0 && I < EnumCodeCount(Row.EnumCodes)) return Row.EnumCodes.GetElement(I);
        return Variant(StrToInt(T));
    }
    // Rows with none of these flags have no readable value and give an empty Variant.
    return Variant();
}

// --- helper controls -------------------------------------------------------------

TInspPanel::TInspPanel(TComponent* AOwner) : TPanel(AOwner) {
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetCaption("");
}

void TInspPanel::WndProc(TMessage& Message) {
    if (Message.Msg == WM_ERASEBKGND) {
        // A nonzero result tells Windows that the background has been erased, so it does not clear
        // the panel before the grid is drawn.
        Message.Result = 1;
        return;
    }
    TPanel::WndProc(Message);
}

TInspScrollBox::TInspScrollBox(TComponent* AOwner) : TScrollBox(AOwner) {}

void TInspScrollBox::WndProc(TMessage& Message) {
    // Only the arrow clicks are handled here; page steps and thumb dragging keep the base class's
    // behaviour.
    if (Message.Msg == WM_VSCROLL && (LOWORD(Message.WParam) == SB_LINEUP || LOWORD(Message.WParam) == SB_LINEDOWN)) {
        SetVertPosition(GetVertPosition() + (LOWORD(Message.WParam) == SB_LINEUP ? -RowHeight : RowHeight));
        Message.Result = 0;
        return;
    }
    TScrollBox::WndProc(Message);
}

bool TInspScrollBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    // TCustomControl's version is called directly, bypassing TScrollBox, so a wheel message is not
    // scrolled twice. Only the sign of WheelDelta counts: 120 and 240 both move up by one row.
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    SetVertPosition(GetVertPosition() + (WheelDelta > 0 ? -RowHeight : RowHeight));
    return true;
}

TfrPopupListBox::TfrPopupListBox(TComponent* AOwner) : TListBox(AOwner) {}

// --- the window --------------------------------------------------------------------

TfrInspForm::TfrInspForm(TComponent* AOwner) : TForm(AOwner), FBitmap(std::make_unique<TBitmap>()) {
    // The child controls are created with this form as owner, which frees them; the member
    // pointers are plain references.
    SetName("frInspForm");
    SetCaption("Object inspector");
    SetBorderStyle(bsSizeToolWin);
    SetBounds(GetLeft(), GetTop(), 140, 235);

    CB1 = PlaceOnForm<TComboBox>(this, {"CB1", 0, 0, GetClientWidth(), 21});
    CB1->SetStyle(csOwnerDrawFixed);
    CB1->SetItemHeight(15);
    // The combo box orders the names itself, so a name's index must be looked up with IndexOf
    // after each fill.
    CB1->SetSorted(true);
    CB1->OnDrawItem = TDrawItemEvent(this, &TfrInspForm::CB1DrawItem);
    CB1->OnDropDown = TNotifyEvent(this, &TfrInspForm::CB1DropDown);
    CB1->OnClick = TNotifyEvent(this, &TfrInspForm::CB1Click);

    Box = PlaceOnForm<TInspScrollBox>(this, {"Box", 0, CB1->GetHeight() + 2, GetClientWidth(),
                                         std::max(0, GetClientHeight() - CB1->GetHeight() - 7)});
    // Everything that must scroll with the rows is a child of this panel. Its height stays 0 until
    // SizeRowPanel counts the rows.
    Panel = new TInspPanel(this);
    Panel->SetName("InspPanel");
    Panel->SetParent(Box);
    Panel->SetBounds(0, 0, Box->GetClientWidth(), 0);

    PaintBox1 = new TPaintBox(this);
    PaintBox1->SetName("PaintBox1");
    PaintBox1->SetParent(Panel);
    PaintBox1->SetAlign(alClient);
    PaintBox1->OnPaint = TNotifyEvent(this, &TfrInspForm::PaintBoxPaint);
    PaintBox1->OnMouseDown = TMouseEvent(this, &TfrInspForm::PaintBoxMouseDown);
    PaintBox1->OnMouseMove = TMouseMoveEvent(this, &TfrInspForm::PaintBoxMouseMove);
    PaintBox1->OnMouseUp = TMouseEvent(this, &TfrInspForm::PaintBoxMouseUp);
    PaintBox1->OnDblClick = TNotifyEvent(this, &TfrInspForm::PaintBoxDblClick);

    Edit1 = new TEdit(this);
    Edit1->SetName("Edit1");
    Edit1->SetParent(Panel);
    Edit1->SetBorderStyle(bsNone);
    Edit1->SetVisible(false);
    Edit1->OnKeyDown = TKeyEvent(this, &TfrInspForm::EditKeyDown);
    Edit1->OnMouseDown = TMouseEvent(this, &TfrInspForm::EditMouseDown);
    Edit1->OnDblClick = TNotifyEvent(this, &TfrInspForm::EditDblClick);

    // Button is a reference to the member pointer, so the lambda fills EditBtn or ComboBtn while
    // returning the enclosing panel. Both panels start hidden; SetItemIndex shows them and
    // LayoutSelectedRow puts them on the row.
    auto MakeButtonPanel = [&](const char* PanelName, const char* ButtonName, TfrSpeedButton*& Button,
                               void (TfrInspForm::*Click)(TObject*)) {
        auto* P = new TPanel(this);
        P->SetName(PanelName);
        P->SetParent(Panel);
        P->SetBevelOuter(bvNone);
        P->SetCaption("");
        P->SetVisible(false);
        P->SetBounds(0, 0, ButtonSize, ButtonSize);
        Button = new TfrSpeedButton(this);
        Button->SetName(ButtonName);
        Button->SetParent(P);
        Button->SetBounds(0, 0, ButtonSize, ButtonSize);
        Button->OnClick = TNotifyEvent(this, Click);
        return P;
    };
    EditPanel = MakeButtonPanel("EditPanel", "EditBtn", EditBtn, &TfrInspForm::EditBtnClick);
    EditBtn->SetCaption("...");
    ComboPanel = MakeButtonPanel("ComboPanel", "ComboBtn", ComboBtn, &TfrInspForm::ComboBtnClick);
    ComboBtn->SetCaption("v");

    PopupList = new TfrPopupListBox(this);
    PopupList->SetName("PopupList");
    // The list is a child of the form rather than of the row panel, so the scroll box does not
    // clip it. TogglePopupList therefore has to convert its position to form coordinates.
    PopupList->SetParent(this);
    PopupList->SetVisible(false);
    PopupList->OnClick = TNotifyEvent(this, &TfrInspForm::PopupListClick);

    // The row height follows the form's font. The scroll box needs the same number, or its arrow
    // and wheel steps would not match whole rows.
    FRowHeight = GetCanvas()->TextHeight("Wg") + 3;
    Box->RowHeight = FRowHeight;

    // Aliases "Name=Alias" from the string table, until the first empty text.
    FAliases = std::make_unique<TfrVariables>();
    for (Integer Id = FirstAliasText;; ++Id) {
        AnsiString S = LoadReportString(Id);
        if (S.empty()) break;
        // The split is at the first '=', so "A=B=C" gives A the alias "B=C". A text without '=' or
        // with nothing after it is skipped, and the loop goes on.
        const size_t Eq = S.find('=');
        if (Eq != AnsiString::npos && Eq + 1 < S.size()) FAliases->SetVariable(S.substr(0, Eq), S.substr(Eq + 1));
    }
    UnrolledHeight = GetHeight();
}

TfrInspForm::~TfrInspForm() {
    FBusy = true; // no painting or committing while the controls go
    ClearRows();
}

// --- rows ---------------------------------------------------------------------------

void TfrInspForm::ClearRows() {
    // This frees every TProp, so references obtained from Row must not be used afterwards.
    // LastRowName is kept on purpose: RefreshRows uses it to find the same property again in the
    // new rows.
    FRows.clear();
    FItemIndex = -1;
}

void TfrInspForm::Forget() {
    ClearRows();
    InspectedObject = nullptr;
    ObjectCaption.clear();
    // With the flag cleared, a later selection or deactivation has no typed text left to commit.
    Edit1->SetModified(false);
    Edit1->SetVisible(false);
    EditPanel->SetVisible(false);
    ComboPanel->SetVisible(false);
    PopupList->SetVisible(false);
    // The names listed may be those of the objects going.
    CB1->GetItems()->Clear();
    CB1->SetItemIndex(-1);
    PaintBox1->Invalidate();
    CB1->Invalidate();
}

void TfrInspForm::AddRow(const AnsiString& Name, const Variant& Value, TfrPropEditor Editor,
                         const Variant& EnumCodes, TStrings* EnumNames, Word TypeFlags) {
    auto P = std::make_unique<TProp>();
    P->TypeFlags = TypeFlags;
    P->EditorProc = std::move(Editor);
    // Only the pointer is stored, so the name list has to outlive the row.
    P->EnumNames = EnumNames;
    P->EnumCodes = EnumCodes;
    P->ValueText = frInspDisplayText(Value, TypeFlags, EnumCodes, EnumNames);
    // The list is sorted by name; a name already listed keeps its first row.
    auto It = std::lower_bound(FRows.begin(), FRows.end(), Name,
                               [](const auto& R, const AnsiString& N) { return CompareText(R.first, N) < 0; });
    if (It != FRows.end() && SameText(It->first, Name)) return;
    // Inserting shifts the rows behind it and FItemIndex is not adjusted, so indices are settled
    // only once the last row is added and RefreshRows has run.
    FRows.emplace(It, Name, std::move(P));
}

Integer TfrInspForm::IndexOfRow(const AnsiString& Name) const {
    // The comparison ignores case, as the sort order does. An unknown or empty name gives -1,
    // which RefreshRows turns into row 0.
    for (size_t I = 0; I < FRows.size(); ++I)
        if (SameText(FRows[I].first, Name)) return Integer(I);
    return -1;
}

Variant TfrInspForm::RowValue(Integer Index) {
    // An index outside the rows gives an empty Variant. Inside them, unreadable text can still
    // raise EConvertError from frInspReadBack.
    if (Index < 0 || Index >= RowCount()) return Variant();
    return frInspReadBack(Row(Index));
}

void TfrInspForm::SetRowText(Integer Index, const AnsiString& Text) {
    TProp& P = Row(Index);
    // Typed text takes the same route as a fresh value, so it ends up in the standard form: "1" in
    // a Boolean row is stored as "True".
    P.ValueText = frInspDisplayText(Variant(Text), P.TypeFlags, P.EnumCodes, P.EnumNames);
}

// The panel stays where the scroll box has scrolled it (its top is minus the
// scroll position): placed at 0 instead, the rows and the scroll bar would
// disagree, and fewer rows would leave the panel below the visible part.
// Its width follows the client width once the vertical bar has taken its
// share, so no horizontal bar ever shows.
void TfrInspForm::SizeRowPanel() {
    const Integer Height = RowCount() * FRowHeight;
    Panel->SetBounds(-Box->GetHorzPosition(), -Box->GetVertPosition(), Box->GetClientWidth(), Height);
    Box->UpdateScrollBars();
    Panel->SetBounds(Panel->GetLeft(), Panel->GetTop(), Box->GetClientWidth(), Height);
    Box->UpdateScrollBars();
}

Integer TfrInspForm::PaintedWidth() const { return Box ? Box->GetClientWidth() : 0; }

void TfrInspForm::SetNameColumnWidth(Integer Value) {
    FNameColumnWidth = Value;
    LayoutSelectedRow();
    PaintBox1->Invalidate();
}

// Selecting a row: nothing while a change is applied; the index is clamped
// to the last row; a modified text of the previous row is committed first.
void TfrInspForm::SetItemIndex(Integer Value) {
    if (FApplying) return;
    Value = std::min(Value, RowCount() - 1);
    Edit1->SetVisible(RowCount() > 0 && !RowsSuppressed);
    if (RowCount() == 0) return;
    // The commit runs OnRowChanged and may replace all rows, so no TProp reference may be taken
    // before this point.
    if (FItemIndex >= 0 && Edit1->GetModified()) CommitEdit();
    if (FApplying) return;
    // Clamped again because the commit may have changed the row count: if 10 rows became 6, a
    // wanted index of 8 becomes 5. Negative values become 0.
    Value = std::max(0, std::min(Value, RowCount() - 1));
    FItemIndex = Value;
    const TProp& P = Row(Value);
    EditPanel->SetVisible(bool(P.EditorProc) && !RowsSuppressed);
    ComboPanel->SetVisible((P.TypeFlags & (frdtBoolean | frdtColor | frdtEnum)) && !RowsSuppressed);
    PopupList->SetVisible(false);
    // Rows that have an editor but no string flag can be changed only through that editor, not by
    // typing.
    Edit1->SetReadOnly((P.TypeFlags & frdtHasEditor) && !(P.TypeFlags & frdtString));
    LayoutSelectedRow();
    Edit1->SetText(P.ValueText);
    Edit1->SelectAll();
    // The text just loaded is not a user change. Were the flag left set, the next selection would
    // commit it.
    Edit1->SetModified(false);

    // Scrolls just far enough to show the row. With 16-pixel rows, a client height of 100 and
    // position 0, row 7 has Y = 113; 113 + 16 exceeds 100, so the position becomes 29. A row above
    // the visible part is put exactly at the top.
    const Integer Y = Value * FRowHeight + 1;
    const Integer ClientH = Box->GetClientHeight();
    if (Y + FRowHeight > Box->GetVertPosition() + ClientH)
        Box->SetVertPosition(Y + FRowHeight - ClientH);
    else if (Value * FRowHeight < Box->GetVertPosition())
        Box->SetVertPosition(Value * FRowHeight);
    LastRowName = RowName(Value);
    PaintBox1->Invalidate();
}

// Places the edit and the button panels on the selected row. With rows but
// none selected (a resize between filling and refreshing) nothing is placed.
void TfrInspForm::LayoutSelectedRow() {
    if (FItemIndex < 0 || FItemIndex >= RowCount()) return;
    // Moving the controls can trigger repaints; PaintBoxPaint ignores them until the guard clears
    // the flag.
    FBusy = true;
    ScopeGuard Done([this] { FBusy = false; });
    const Integer Y = FItemIndex * FRowHeight + 1;
    const Integer W = PaintedWidth();
    const Integer H = std::max(0, FRowHeight - 2);
    EditPanel->SetBounds(W - ButtonSize, Y, ButtonSize, H);
    ComboPanel->SetBounds(W - ButtonSize, Y, ButtonSize, H);
    // The edit fills the value column, less 15 pixels for a visible button: 14 for the button and
    // one for the gap. With a width of 130 and a name column of 75 that is 53 pixels, or 38 beside
    // one button.
    Integer EditW = W - FNameColumnWidth - 2;
    if (EditPanel->GetVisible()) EditW -= 15;
    if (ComboPanel->GetVisible()) EditW -= 15;
    Edit1->SetBounds(FNameColumnWidth + 2, Y, std::max(0, EditW), H);
}

void TfrInspForm::CommitEdit() {
    if (RowsSuppressed || FItemIndex < 0 || FItemIndex >= RowCount()) return;
    const Integer Saved = FItemIndex;
    const AnsiString Text = Edit1->GetText();
    // An object's Name cannot be emptied.
    if (!(Text.empty() && SameText(RowName(Saved), "Name"))) SetRowText(Saved, Text);
    // Cleared before the guard below reselects the row; otherwise SetItemIndex would find a
    // modified text and commit again.
    Edit1->SetModified(false);
    // While this is set, a RefreshRows from inside the callback cannot select a row, so the
    // selection is restored once, by the guard.
    FApplying = true;
    // Also when the change fails: the row is selected again (the designer
    // has refilled the rows meanwhile).
    ScopeGuard Done([this, Saved] {
        // The flag has to be reset first, since SetItemIndex returns at once while it is set. If
        // the refilled rows no longer reach the saved index, the first row is selected.
        FApplying = false;
        SetItemIndex(Saved < RowCount() ? Saved : 0);
    });
    if (OnRowChanged) OnRowChanged(Saved);
}

void TfrInspForm::RefreshRows() {
    // With no row selected, SetItemIndex skips its commit, so text typed for the old rows is not
    // written into the new ones.
    FItemIndex = -1;
    SizeRowPanel();
    // Selection follows the property name rather than the position, so it stays on the same
    // property when another object with different rows is shown.
    const Integer I = IndexOfRow(LastRowName);
    SetItemIndex(I >= 0 ? I : 0);
    if (RowsSuppressed) {
        CB1->SetItemIndex(-1);
        Edit1->SetVisible(false);
        EditPanel->SetVisible(false);
        ComboPanel->SetVisible(false);
    } else if (CB1->GetItemIndex() < 0 || CB1->GetItems()->Get(CB1->GetItemIndex()) != ObjectCaption) {
        // The list is refilled only when the box does not already show the caption. If the caption
        // is missing from the new list, IndexOf gives -1 and nothing is selected.
        FillObjectList();
        CB1->SetItemIndex(CB1->GetItems()->IndexOf(ObjectCaption));
    }
    PaintBox1->Invalidate();
}

void TfrInspForm::FillObjectList() {
    FBusy = true;
    ScopeGuard Done([this] { FBusy = false; });
    // Clearing also drops the selection, so callers set the item index again after this returns.
    CB1->GetItems()->Clear();
    if (OnListObjects) OnListObjects(CB1->GetItems());
}

void TfrInspForm::ShowUnrolled() {
    Show();
    // A client height under 20 means the window is rolled up. An unrolled window is merely shown,
    // and OnRollChanged is not called.
    if (GetClientHeight() < 20) {
        SetHeight(UnrolledHeight);
        CB1->SetVisible(true);
        RefreshRows();
        if (OnRollChanged) OnRollChanged(this);
    }
}

void TfrInspForm::ToggleRollUp() {
    if (GetHeight() < 31) {
        SetHeight(UnrolledHeight);
        CB1->SetVisible(true);
        RefreshRows();
    } else {
        // The full height must be saved before the client area shrinks to nothing, because
        // unrolling restores exactly this value.
        UnrolledHeight = GetHeight();
        SetClientHeight(0);
        CB1->SetVisible(false);
    }
    if (OnRollChanged) OnRollChanged(this);
}

// --- editing --------------------------------------------------------------------------

void TfrInspForm::CallEditor() {
    if (RowsSuppressed || FItemIndex < 0) return;
    // A copy: an editor that changes the object has the designer refill the
    // rows, which frees the row and its editor while the call still runs.
    const TfrPropEditor Editor = Row(FItemIndex).EditorProc;
    if (Editor) Editor(InspectedObject);
    // Only the edit is touched after the editor returns, since the row it was called for may no
    // longer exist.
    Edit1->SelectAll();
}

void TfrInspForm::RowDoubleClick() {
    if (RowsSuppressed || FItemIndex < 0 || FItemIndex >= RowCount()) return;
    TProp& P = Row(FItemIndex);
    if (P.TypeFlags & frdtHasEditor) {
        CallEditor();
        return;
    }
    AnsiString Text = Edit1->GetText();
    if (P.TypeFlags & frdtColor) {
        TDialogRequest R;
        R.Kind = dkColor;
        // The colour is read from a copy carrying the edit's current text, so cancelling the
        // dialog leaves the row as it was.
        TProp Probe = P;
        Probe.ValueText = Text;
        try {
            R.Color = TColor(frInspReadBack(Probe).AsInteger());
        } catch (const EConvertError&) {
            R.Color = clBlack; // an unreadable text starts the dialog at black
        }
        TDialogAnswer A = RunDialog(R);
        if (A.Result != IDOK || A.Color == clNone) return;
        // The number is only an intermediate form; the conversion below turns it into a colour
        // name or hex text.
        Text = IntToStr(Integer(A.Color));
    } else if (P.TypeFlags & frdtBoolean) {
        Text = (SameText(Text, "False") || Text == "0" || Text.empty()) ? "True" : "False";
    } else if (P.TypeFlags & frdtEnum) {
        if (!P.EnumNames || P.EnumNames->GetCount() == 0) return;
        // Steps to the next name and wraps round: with three names, index 2 goes to 0. A text that
        // is not listed gives -1 and so also starts at 0.
        const Integer I = P.EnumNames->IndexOf(Text);
        Text = P.EnumNames->Get(I + 1 < P.EnumNames->GetCount() ? I + 1 : 0);
    } else {
        return;
    }
    // CommitEdit takes its text from the edit, so the new value is placed there first. P may
    // dangle once the commit has run, because the rows can be refilled.
    Edit1->SetText(frInspDisplayText(Variant(Text), P.TypeFlags, P.EnumCodes, P.EnumNames));
    Edit1->SetModified(true);
    CommitEdit();
}

void TfrInspForm::TogglePopupList() {
    if (PopupList->GetVisible()) {
        PopupList->SetVisible(false);
        return;
    }
    if (RowsSuppressed || FItemIndex < 0) return;
    const TProp& P = Row(FItemIndex);
    FBusy = true;
    ScopeGuard Done([this] { FBusy = false; });
    TStrings* Items = PopupList->GetItems();
    Items->Clear();
    if (P.TypeFlags & frdtBoolean) {
        Items->Add("False");
        Items->Add("True");
    } else if (P.TypeFlags & frdtColor) {
        for (int I = 0; I < frColorCount; ++I)
            Items->Add(frColorName(I));
    } else if ((P.TypeFlags & frdtEnum) && P.EnumNames) {
        Items->Assign(P.EnumNames);
    }
    // Rows without choices, such as plain text rows, open no list.
    if (Items->GetCount() == 0) return;
    PopupList->SetItemIndex(Items->IndexOf(Edit1->GetText()));
    Integer W = 0;
    for (Integer I = 0; I < Items->GetCount(); ++I)
        W = std::max(W, PopupList->GetCanvas()->TextWidth(Items->Get(I)));
    // Adds a margin to the widest text, and room for a scroll bar when there are more than the
    // eight items shown at once.
    W += 8;
    if (Items->GetCount() > 8) W += 16;
    const Integer Visible = std::min<Integer>(8, Items->GetCount());
    const Integer H = Visible * (PopupList->GetItemHeight() + 1) + 2;
    const Integer ValueColumn = PaintedWidth() - FNameColumnWidth;
    TPoint At = Edit1->ClientToScreen(TPoint{0, Edit1->GetHeight()});
    TPoint PanelOrigin = Panel->ClientToScreen(TPoint{0, 0});
    Integer X;
    // A narrow list is widened to the value column; a wide one grows to the left. With a painted
    // width of 130 and a name column of 75, a list of 40 starts at 76 and becomes 56 wide, while
    // one of 90 starts at 42. Both end at 132.
    if (W < ValueColumn) {
        X = PanelOrigin.x + FNameColumnWidth + 1;
        W = ValueColumn + 1;
    } else {
        X = PanelOrigin.x + PaintedWidth() + 2 - W;
    }
    // Keeps a long list from starting left of the screen's origin; the second limit below does the
    // same for the form's client area.
    X = std::max<Integer>(X, 0);
    TPoint Local = ScreenToClient(TPoint{X, At.y});
    PopupList->SetBounds(std::max<Integer>(Local.x, 0), Local.y, W, H);
    PopupList->SetVisible(true);
    PopupList->BringToFront();
}

void TfrInspForm::ChoosePopupItem(Integer Index) {
    // The index is -1 when no item is selected, and then nothing is committed.
    if (Index < 0 || Index >= PopupList->GetItems()->GetCount()) return;
    Edit1->SetText(PopupList->GetItems()->Get(Index));
    Edit1->SetModified(true);
    PopupList->SetVisible(false);
    CommitEdit();
}

// --- painting -------------------------------------------------------------------------

AnsiString TfrInspForm::ShownName(const AnsiString& Name) const {
    // Only the drawn text changes. Sorting, lookup and LastRowName keep using the real name, so
    // aliased rows may not appear in alphabetical order.
    if (GetReportLocale()->LocalizedPropNames && FAliases->IndexOf(Name) >= 0)
        return VarToStr(FAliases->GetVariable(Name));
    return Name;
}

void TfrInspForm::DrawGrid(TCanvas* C) {
    const Integer W = PaintBox1->GetWidth(), H = PaintBox1->GetHeight();
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(TRect{0, 0, W, H});
    if (RowsSuppressed) return;
    const Integer NW = FNameColumnWidth;
    C->GetFont()->SetName("MS Sans Serif");
    C->GetFont()->SetSize(8);
    auto DrawName = [&](Integer I) {
        const Integer Y = I * FRowHeight;
        C->GetBrush()->SetStyle(bsClear);
        C->GetFont()->SetColor(clBlack);
        // The right edge never falls below the left one: a name column of 6 would give 4, so 5 is
        // used and the rectangle is empty rather than inverted.
        C->TextRect(TRect{5, Y + 1, std::max<Integer>(5, NW - 2), Y + FRowHeight}, 5, Y + 1, ShownName(RowName(I)));
    };
    auto Line = [&](TColor Colour, Integer X1, Integer Y1, Integer X2, Integer Y2) {
        C->GetPen()->SetColor(Colour);
        C->MoveTo(X1, Y1);
        C->LineTo(X2, Y2);
    };
    for (Integer I = 0; I < RowCount(); ++I) {
        // The selected row is left for last, because its frame reaches two pixels up into the row
        // above and would be overdrawn. Its value is not painted, as the edit shows it.
        if (I == FItemIndex) continue;
        const Integer Y = I * FRowHeight;
        DrawName(I);
        Line(clBtnShadow, 0, Y + FRowHeight - 1, W, Y + FRowHeight - 1);
        Line(clBtnShadow, NW - 1, Y, NW - 1, Y + FRowHeight);
        Line(clBtnHighlight, NW, Y, NW, Y + FRowHeight);
        C->GetFont()->SetColor(TColor(ValueColor));
        C->TextRect(TRect{NW + 2, Y + 1, W, Y + FRowHeight}, NW + 2, Y + 1, Row(I).ValueText);
    }
    if (FItemIndex >= 0 && FItemIndex < RowCount()) {
        const Integer Y = FItemIndex * FRowHeight;
        DrawName(FItemIndex);
        Line(clBtnShadow, 0, Y - 2, W, Y - 2);
        Line(clBlack, 0, Y - 1, W, Y - 1);
        Line(clBlack, 0, Y - 1, 0, Y + FRowHeight);
        Line(clBtnHighlight, 0, Y + FRowHeight - 1, W, Y + FRowHeight - 1);
        Line(clBtnHighlight, NW + 2, Y, W, Y);
        Line(clBtnShadow, NW - 1, Y, NW - 1, Y + FRowHeight - 1);
        Line(clBlack, NW, Y, NW, Y + FRowHeight - 1);
        Line(clBtnHighlight, NW + 1, Y, NW + 1, Y + FRowHeight - 1);
    }
}

void TfrInspForm::PaintBoxPaint(TObject*) {
    if (FBusy) return;
    // The bitmap follows the paint box's size but is kept at least one pixel each way, for the
    // moments when the panel has no rows and so no height.
    FBitmap->SetWidth(std::max(1, PaintBox1->GetWidth()));
    FBitmap->SetHeight(std::max(1, PaintBox1->GetHeight()));
    DrawGrid(FBitmap->GetCanvas());
    PaintBox1->GetCanvas()->Draw(0, 0, FBitmap.get());
}

// --- mouse and keys ----------------------------------------------------------------------

void TfrInspForm::PaintBoxMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    // The cursor set by PaintBoxMouseMove doubles as the hit test: the split cursor means the
    // pointer is on the column border, so the press starts a drag instead of selecting a row.
    if (PaintBox1->GetCursor() == crHSplit) {
        FSplitterDragging = true;
        return;
    }
    // A click below the last row needs no check here, as SetItemIndex clamps the index.
    if (FRowHeight > 0) SetItemIndex(Y / FRowHeight);
    if (Edit1->GetVisible() && Edit1->CanFocus()) Edit1->SetFocus();
    FLastClickTime = GetTickCount();
    FHasClicked = true;
    (void)X;
}

void TfrInspForm::PaintBoxMouseMove(TObject*, TShiftState, int X, int) {
    if (FSplitterDragging) {
        // Keeps the name column at least 6 pixels wide. There is no upper limit here;
        // LayoutSelectedRow holds the edit's width at 0 or more.
        if (X > 5) SetNameColumnWidth(X);
        return;
    }
    // The border can be grabbed within one pixel on either side: at a width of 75, X from 74 to 76
    // shows the split cursor.
    PaintBox1->SetCursor(X > FNameColumnWidth - 2 && X < FNameColumnWidth + 2 ? crHSplit : crDefault);
}

void TfrInspForm::PaintBoxMouseUp(TObject*, TMouseButton, TShiftState, int, int) { FSplitterDragging = false; }

void TfrInspForm::PaintBoxDblClick(TObject*) { RowDoubleClick(); }

void TfrInspForm::EditMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    // The grid's click moved the focus here: a second click in time is the
    // grid's double-click.
    if (FHasClicked && GetTickCount() - FLastClickTime <= GetDoubleClickTime()) {
        // Cleared so that a third quick click does not count as another double-click.
        FHasClicked = false;
        RowDoubleClick();
    }
}

void TfrInspForm::EditDblClick(TObject*) { RowDoubleClick(); }

void TfrInspForm::EditKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_RETURN) {
        // On a row with an editor, Enter opens it even when the text has been modified; elsewhere
        // it commits a modified text.
        if (FItemIndex >= 0 && Row(FItemIndex).EditorProc)
            CallEditor();
        else if (Edit1->GetModified())
            CommitEdit();
        Edit1->SelectAll();
        Key = 0;
    } else if (Key == VK_ESCAPE) {
        // Back to the row's text as a whole, however many keys were typed
        // (the edit's own undo takes back only the last one).
        if (FItemIndex >= 0 && FItemIndex < RowCount()) {
            Edit1->SetText(Row(FItemIndex).ValueText);
            Edit1->SelectAll();
        } else {
            Edit1->Undo();
        }
        // The restored text counts as unchanged, so leaving the row afterwards commits nothing.
        Edit1->SetModified(false);
        Key = 0;
    } else if (Key == VK_UP) {
        // Moving goes through SetItemIndex, which first commits a modified text. At the first or
        // last row the key is swallowed without effect.
        if (FItemIndex > 0) SetItemIndex(FItemIndex - 1);
        Key = 0;
    } else if (Key == VK_DOWN) {
        if (FItemIndex < RowCount() - 1) SetItemIndex(FItemIndex + 1);
        Key = 0;
    }
}

void TfrInspForm::EditBtnClick(TObject*) { CallEditor(); }

void TfrInspForm::ComboBtnClick(TObject*) { TogglePopupList(); }

void TfrInspForm::PopupListClick(TObject*) { ChoosePopupItem(PopupList->GetItemIndex()); }

void TfrInspForm::CB1DrawItem(TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
    TCanvas* C = CB1->GetCanvas();
    C->FillRect(Rect);
    // With no item selected the index can be negative; the background is still filled, so old text
    // does not remain.
    if (Index < 0 || Index >= CB1->GetItems()->GetCount()) return;
    AnsiString Text = CB1->GetItems()->Get(Index);
    // The closed box names the inspected object's class too.
    if (!CB1->GetDroppedDown()) {
        Text += ": ";
        if (InspectedObject) Text += InspectedObject->ClassName();
    }
    C->TextOut(Rect.Left + 2, Rect.Top + 1, Text);
}

void TfrInspForm::CB1DropDown(TObject*) {
    const Integer I = CB1->GetItemIndex();
    // The name is remembered instead of the index, since the refilled list may place it elsewhere.
    // If it is gone, nothing is selected.
    const AnsiString Current = I >= 0 ? CB1->GetItems()->Get(I) : AnsiString();
    FillObjectList();
    CB1->SetItemIndex(CB1->GetItems()->IndexOf(Current));
}

void TfrInspForm::CB1Click(TObject*) {
    const Integer I = CB1->GetItemIndex();
    if (I >= 0 && OnObjectChosen) OnObjectChosen(CB1->GetItems()->Get(I));
    if (Edit1->GetVisible() && Edit1->CanFocus()) Edit1->SetFocus();
}

// --- window events -------------------------------------------------------------------------

void TfrInspForm::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    // Owned by the designer window: above it, and hidden and shown with it.
    if (FOwnerWindow) Params.WndParent = FOwnerWindow->GetHandle();
}

void TfrInspForm::SetOwnerWindow(TWinControl* Window) {
    // Kept for CreateParams, which applies it whenever the window handle is created again; an
    // existing handle is updated directly below.
    FOwnerWindow = Window;
    // The window exists already (its canvas measured the rows).
    if (HandleAllocated())
        SetWindowLongPtr(GetHandle(), GWL_HWNDPARENT, reinterpret_cast<LONG_PTR>(Window ? Window->GetHandle() : nullptr));
}

void TfrInspForm::Resize() {
    TForm::Resize();
    // The constructor sets the form's bounds before it creates these controls, so a resize at that
    // time finds them null.
    if (!Box || !CB1 || !Panel) return;
    Box->SetBounds(0, CB1->GetHeight() + 2, GetClientWidth(),
                   std::max<Integer>(0, GetClientHeight() - CB1->GetHeight() - 7));
    CB1->SetWidth(GetClientWidth());
    // The rows come first: a scroll bar appearing or going changes the client width from which
    // LayoutSelectedRow places the edit and buttons.
    SizeRowPanel();
    LayoutSelectedRow();
}

void TfrInspForm::Activate() {
    TForm::Activate();
    if (Edit1->GetEnabled() && Edit1->GetVisible() && Edit1->CanFocus()) Edit1->SetFocus();
}

void TfrInspForm::Deactivate() {
    TForm::Deactivate();
    if (FBusy) return;
    PopupList->SetVisible(false);
    // Only rows edited as plain text are committed when the window loses activation. Boolean,
    // colour, enumeration and editor rows keep their pending text in the edit.
    if (FItemIndex >= 0 && FItemIndex < RowCount() && Edit1->GetModified() &&
        !(Row(FItemIndex).TypeFlags & (frdtBoolean | frdtColor | frdtEnum | frdtHasEditor)))
        CommitEdit();
}

void TfrInspForm::DoShow() {
    TForm::DoShow();
    // A window shown while rolled up has no room for the object list, so the list is hidden until
    // it is unrolled.
    if (GetClientHeight() < 20) CB1->SetVisible(false);
}

void TfrInspForm::WndProc(TMessage& Message) {
    if (Message.Msg == WM_NCLBUTTONDBLCLK) {
        // The message is not passed on, so Windows does not apply its own caption double-click
        // action as well.
        ToggleRollUp();
        return;
    }
    TForm::WndProc(Message);
}
