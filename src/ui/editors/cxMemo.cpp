/*
 * Implements a multi-line text editor as two windows: a container that holds the edit value, style
 * and scroll bars, and an inner native memo that holds the text. Keys, clipboard messages and
 * mouse events arrive at the inner memo and are passed to the container; changed text flows back
 * as the edit value. The properties object supplies settings that the container pushes into the
 * inner memo, and it creates the view data that sets up text drawing. Flags and lock counters keep
 * the two halves from re-entering each other while text, bounds or scroll bars are updated.
 */
#include "ui/editors/cxMemo.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrlsMessages.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "platform/rtl/Unicode.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxTextEditPaintUtils.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxControlScrollBar.h"
#include "ui/editors/cxEditPublished.h"

#include <algorithm>
#include <cstdlib>

namespace {

const bool MemoRegistered = [] {
    RegisterEditProperties(TcxMemoProperties::ClassRef(), &scxSEditRepositoryMemoItem);
    return true;
}();

bool IsHorizontalBarShown(TScrollStyle S) {
    return S == ssHorizontal || S == ssBoth;
}

} // namespace

// --- view info and view data

void TcxCustomMemoViewInfo::DrawText(TcxCanvas* ACanvas) {
    DrawMemoText(ACanvas, this);
}

TcxCustomMemoProperties* TcxCustomMemoViewData::GetMemoProperties() const {
    // The cast relies on CreateViewData, which hands in the memo properties themselves.
    return static_cast<TcxCustomMemoProperties*>(Properties);
}

int TcxCustomMemoViewData::GetDrawTextFlags() {
    // WordWrap with ssNone or ssVertical sets both break flags; with ssHorizontal or ssBoth
    // neither is set, whatever WordWrap says. The mask at the end keeps the rest of the text
    // editor's layout flags out.
    TcxCustomMemoProperties* P = GetMemoProperties();
    int Flags = CXTO_NO_LEFT_EXCEED | CXTO_FULL_ROWS;
    // A horizontal scroll bar means long lines scroll: no wrapping then.
    if (P->GetWordWrap() && !IsHorizontalBarShown(P->GetScrollBars())) Flags |= CXTO_WORDBREAK | CXTO_CHARBREAK;
    // The horizontal alignment as a text editor's; a memo starts at the top.
    return Flags | (TcxCustomTextEditViewData::GetDrawTextFlags() & CXTO_HORZ_ALIGNMENT_MASK);
}

void TcxCustomMemoViewData::GetTextMargins(TRect& AMargins) {
    // Left and right add up to 2 in both cases, so the width left for the text is the same;
    // right-justified text just has the whole space on its right.
    AMargins = HorzAlignment == taRightJustify ? TRect{0, 1, 2, 1} : TRect{1, 1, 1, 1};
}

// --- properties

TcxCustomMemoProperties::TcxCustomMemoProperties(TPersistent* AOwner) : TcxCustomTextEditProperties(AOwner) {
    GetAlignment()->SetVert(taTopJustify);
    // Published declares the same value as the default, so the two have to change together.
    SetAutoSelect(false);
}

void TcxCustomMemoProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomMemoProperties*>(Source);
    // A source of another class has none of the four memo settings, so the base alone deals with
    // it.
    if (!S) {
        TcxCustomTextEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    TcxCustomTextEditProperties::Assign(Source);
    SetScrollBars(S->FScrollBars);
    SetWantReturns(S->FWantReturns);
    SetWantTabs(S->FWantTabs);
    SetWordWrap(S->FWordWrap);
}

TcxCustomTextEditViewData* TcxCustomMemoProperties::CreateViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) {
    return new TcxCustomMemoViewData(this, AStyle, AIsInplace);
}

const TComponentMeta* TcxCustomMemoProperties::GetContainerClass() {
    return TcxMemo::ClassRef();
}

void TcxCustomMemoProperties::GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool FullText) {
    TcxCustomTextEditProperties::GetDisplayText(EditValue, DisplayText, FullText);
    if (FullText) return;
    // Cuts the text at the first line break or at cxMemoMaxDisplayLength, whichever comes first.
    // For example, ab, CR, LF, cd gives N = 2 and the result ab; a text that begins with a break
    // gives an empty string.
    std::size_t N = std::min<std::size_t>(DisplayText.size(), cxMemoMaxDisplayLength);
    for (std::size_t I = 0; I < N; ++I)
        if (DisplayText[I] == u'\r' || DisplayText[I] == u'\n') {
            N = I;
            break;
        }
    DisplayText.resize(N);
}

int TcxCustomMemoProperties::GetEditValueSource(bool) {
    TcxCustomEditDefaultValuesProvider* D = GetDefaultValuesProvider();
    // A missing provider is treated like one that is not a blob.
    return D && D->IsBlob() ? 0 : 1;
}

void TcxCustomMemoProperties::SetScrollBars(TScrollStyle Value) {
    // As in the three setters below, an equal value returns early, so Changed is not raised when
    // nothing is different.
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    Changed();
}

void TcxCustomMemoProperties::SetWantReturns(bool Value) {
    if (FWantReturns == Value) return;
    FWantReturns = Value;
    Changed();
}

void TcxCustomMemoProperties::SetWantTabs(bool Value) {
    if (FWantTabs == Value) return;
    FWantTabs = Value;
    Changed();
}

void TcxCustomMemoProperties::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    Changed();
}

TAlignment TcxMemoProperties::GetHorzAlignment() {
    return GetAlignment()->GetHorz();
}

void TcxMemoProperties::SetHorzAlignment(TAlignment Value) {
    GetAlignment()->SetHorz(Value);
}

bool TcxMemoProperties::IsHorzAlignmentStored() {
    return GetAlignment()->IsHorzStored();
}

void TcxMemoProperties::Published(TPublisher& P) {
    using C = TcxMemoProperties;
    // Just the horizontal half of the alignment is published; the vertical half stays as the
    // constructor set it unless code changes it.
    P.Prop("Alignment", &C::GetHorzAlignment, &C::SetHorzAlignment).Stored(&C::IsHorzAlignmentStored);
    P.Prop("AutoSelect", &C::GetAutoSelect, &C::SetAutoSelect).Default(false);
    P.Prop("CharCase", &C::GetCharCase, &C::SetCharCase).Default(ecNormal);
    P.Prop("HideSelection", &C::GetHideSelection, &C::SetHideSelection).Default(true);
    P.Prop("MaxLength", &C::GetMaxLength, &C::SetMaxLength).Stored(&C::IsMaxLengthStored);
    P.Prop("OEMConvert", &C::GetOEMConvert, &C::SetOEMConvert).Default(false);
    P.Prop("ReadOnly", &C::GetReadOnly, &C::SetReadOnly).Stored(&C::IsReadOnlyStored);
    P.Prop("ScrollBars", &C::GetScrollBars, &C::SetScrollBars).Default(ssNone);
    P.Prop("WantReturns", &C::GetWantReturns, &C::SetWantReturns).Default(true);
    P.Prop("WantTabs", &C::GetWantTabs, &C::SetWantTabs).Default(false);
    P.Prop("WordWrap", &C::GetWordWrap, &C::SetWordWrap).Default(true);
    P.Prop("OnChange", &C::OnChange, &C::OnChange);
    P.Prop("OnEditValueChanged", &C::OnEditValueChanged, &C::OnEditValueChanged);
    P.Prop("OnValidate", &C::OnValidate, &C::OnValidate);
}

// --- inner memo

TcxCustomInnerMemo::TcxCustomInnerMemo(TComponent* AOwner) : TMemo(AOwner) {
    SetTabStop(false);
    FControlStyle.Include(csDoubleClicks);
    SetBorderStyle(bsNone);
    if (!IsDesigning()) SetCursor(crIBeam);
    SetParentColor(true);
    SetParentFont(true);
    SetPasswordChar(0);
    // Owned by this memo and deleted in the destructor. GetInterface asks it first and turns to
    // TMemo for what it does not supply.
    FHelper = new TcxCustomInnerMemoHelper(this);
    // SetBounds ignores calls while FCreating is set, so the setters above cannot move the window;
    // from here on it obeys.
    FCreating = false;
}

TcxCustomInnerMemo::~TcxCustomInnerMemo() {
    delete FHelper;
}

bool TcxCustomInnerMemo::GetInterface(const TGUID& IID, void*& Obj) {
    if (FHelper && FHelper->GetInterface(IID, Obj)) return true;
    return TMemo::GetInterface(IID, Obj);
}

TcxCustomMemo* TcxCustomInnerMemo::GetContainer() const {
    // Null when the owner is not a TcxCustomMemo, and also once the owner's destruction has passed
    // that class, so the result has to be tested before use.
    return dynamic_cast<TcxCustomMemo*>(const_cast<TcxCustomInnerMemo*>(this)->GetOwner());
}

void TcxCustomInnerMemo::CreateParams(TCreateParams& Params) {
    TMemo::CreateParams(Params);
    Params.Style &= ~(WS_BORDER | WS_DLGFRAME | WS_THICKFRAME);
    Params.ExStyle &= ~WS_EX_CLIENTEDGE;
    // Without CS_VREDRAW a change of height does not repaint the whole window. CS_HREDRAW can go
    // as well when lines do not wrap, as their breaks then do not depend on the width; wrapped
    // text keeps the full repaint.
    Params.WindowClass.style &= ~CS_VREDRAW;
    if (IsHorizontalBarShown(GetScrollBars()) || !GetWordWrap()) Params.WindowClass.style &= ~CS_HREDRAW;
}

void TcxCustomInnerMemo::CreateWnd() {
    TcxCustomMemo* C = GetContainer();
    if (C) C->ResetInnerControlVisibleRect();
    TMemo::CreateWnd();
    // Comes after the window is created, because the container posts nothing while the inner
    // handle is missing.
    PostUpdateScrollBars();
}

void TcxCustomInnerMemo::PostUpdateScrollBars() {
    if (TcxCustomMemo* C = GetContainer()) C->PostUpdateScrollBars();
}

void TcxCustomInnerMemo::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // A call made under the lock is dropped, not kept for later, so the memo has to be placed
    // again afterwards if its bounds should change.
    if (FCreating || FBoundsLockCount > 0) return;
    TcxCustomMemo* C = GetContainer();
    if (C) C->LockAlignment(true);
    ScopeGuard Unlock([C] {
        if (C) C->LockAlignment(false);
    });
    TMemo::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TcxCustomInnerMemo::LockBounds(bool ALock) {
    // Locks nest, so two locks need two unlocks. A surplus unlock is ignored: a counter of -1
    // would turn the next lock into 0, which locks nothing.
    if (ALock)
        ++FBoundsLockCount;
    else if (FBoundsLockCount > 0)
        --FBoundsLockCount;
}

bool TcxCustomInnerMemo::CanFocus() {
    TcxCustomMemo* C = GetContainer();
    return C ? C->CanFocusEx() : TMemo::CanFocus();
}

void TcxCustomInnerMemo::DefaultHandler(TMessage& Message) {
    TcxCustomMemo* C = GetContainer();
    // A true result means the container has dealt with the message, and TMemo must not see it
    // again.
    if (C && C->InnerControlDefaultHandler(Message)) return;
    TMemo::DefaultHandler(Message);
}

TPopupMenu* TcxCustomInnerMemo::GetEffectivePopupMenu() {
    TcxCustomMemo* C = GetContainer();
    // With a container, its menu is the answer even when the cast gives null; TMemo's own menu is
    // not used as a fallback then.
    return C ? dynamic_cast<TPopupMenu*>(C->GetPopupMenu()) : TMemo::GetEffectivePopupMenu();
}

AnsiString TcxCustomInnerMemo::NormalizeLineBreaks(const AnsiString& S) {
    AnsiString R;
    R.reserve(S.size());
    for (std::size_t I = 0; I < S.size(); ++I) {
        const bool Pair = I + 1 < S.size();
        if (S[I] == '\r' && Pair && S[I + 1] == '\n') {
            R += "\r\n";
            ++I;
        } else if (S[I] == '\n' && Pair && S[I + 1] == '\r') {
            R += "\r\n\r\n";
            ++I;
        } else
            R += S[I];
    }
    return R;
}

// --- inner memo keys

void TcxCustomInnerMemo::KeyDown(Word& Key, TShiftState Shift) {
    FKeyHandled = false;
    if (TcxCustomMemo* C = GetContainer()) {
        // The container sees the key before TMemo does. If it sets Key to 0 the key is consumed:
        // TMemo::KeyDown is skipped, and FKeyHandled tells WMKeyDown about it.
        C->KeyDown(Key, Shift);
        if (Key == 0) FKeyHandled = true;
    }
    if (Key != 0) TMemo::KeyDown(Key, Shift);
}

void TcxCustomInnerMemo::KeyPress(char& Key) {
    FKeyHandled = false;
    TcxCustomMemo* C = GetContainer();
    // Without WantTabs the tab character ends here, before the container sees it, and FKeyHandled
    // stays false.
    if (Key == '\t' && !(C && C->GetProperties()->GetWantTabs())) Key = 0;
    if (C && Key != 0) {
        C->KeyPress(Key);
        if (Key == 0) FKeyHandled = true;
    }
    if (Key != 0) TMemo::KeyPress(Key);
}

void TcxCustomInnerMemo::KeyUp(Word& Key, TShiftState Shift) {
    FKeyHandled = false;
    TcxCustomMemo* C = GetContainer();
    if (Key == VK_TAB && !(C && C->GetProperties()->GetWantTabs())) Key = 0;
    if (C && Key != 0) {
        C->KeyUp(Key, Shift);
        if (Key == 0) FKeyHandled = true;
    }
    if (Key != 0) TMemo::KeyUp(Key, Shift);
}

void TcxCustomInnerMemo::WMGetDlgCode(TMessage& M) {
    TMemo::WMGetDlgCode(M);
    // GetKeyState is negative while a key is down, so Tab is claimed just when Ctrl is up, and
    // this code makes no claim for Ctrl+Tab. WantTabs is not consulted here; KeyPress and KeyUp
    // apply it.
    if (GetKeyState(VK_CONTROL) >= 0) M.Result |= DLGC_WANTTAB;
}

void TcxCustomInnerMemo::WMKeyDown(TMessage& M) {
    // The snapshot has to be taken before TMemo acts, as comparing it afterwards shows whether the
    // key did anything.
    TcxCustomInnerTextEditPrevState Prev{GetText(), GetSelLength(), GetSelStart()};
    FKeyHandled = false;
    const TShiftState Shift = KeyDataToShiftState(M.LParam);
    TMemo::WMKeyDown(M);
    PostUpdateScrollBars();
    Word Key = static_cast<Word>(M.WParam);
    TcxCustomMemo* C = GetContainer();
    const bool Unchanged = Prev.Text == GetText() && Prev.SelStart == GetSelStart() &&
                           Prev.SelLength == GetSelLength();
    // A key that changed neither text nor selection and was not consumed goes on to the container,
    // for example Right at the end of the text. Up and Down are kept back even when the caret
    // could not move.
    if (C && !FKeyHandled && Unchanged && Key != 0 && Key != VK_UP && Key != VK_DOWN)
        C->DoPostKeyDown(Key, Shift);
}

// --- inner memo messages

void TcxCustomInnerMemo::ClipboardMessage(TMessage& M) {
    TcxCustomMemo* C = GetContainer();
    if (!C || M.Msg == WM_COPY) {
        TMemo::WndProc(M);
        return;
    }
    const bool ReadOnly = GetReadOnly();
    // In a read-only memo a cut still copies the selection, while paste and clear do nothing.
    if (M.Msg == WM_CUT && ReadOnly) {
        CopyToClipboard();
        return;
    }
    if (ReadOnly) return;
    // With the user action flag set, the container's edit methods ask DoEditing before they change
    // the text, and SynchronizeAfterEdit returns at once. The saved value is put back instead of
    // false, so a nested call keeps the outer state.
    const bool Saved = C->GetUserAction();
    C->SetUserAction(true);
    ScopeGuard Restore([C, Saved] { C->SetUserAction(Saved); });
    if (M.Msg == WM_CUT)
        C->CutToClipboard();
    else if (M.Msg == WM_PASTE)
        C->PasteFromClipboard();
    else
        C->DeleteSelection();
}

void TcxCustomInnerMemo::WMNCPaint(TMessage& M) {
    if (!IsGetScrollBarInfoAvailable()) {
        TMemo::WndProc(M);
        return;
    }
    // The container's bars lie over the native ones: the platform paints
    // the frame without them.
    const HWND W = GetHandle();
    const LONG Style = GetWindowLong(W, GWL_STYLE);
    // Changing the style this way does not recompute the client area, so the room for the bars
    // stays reserved while the frame is painted.
    SetWindowLong(W, GWL_STYLE, Style & ~(WS_HSCROLL | WS_VSCROLL));
    TMemo::WndProc(M);
    // The bar bits are rebuilt from the ScrollBars setting and not from the style that was read;
    // the other bits are kept as they were.
    LONG Restored = Style & ~(WS_HSCROLL | WS_VSCROLL);
    const TScrollStyle S = GetScrollBars();
    if (S == ssHorizontal || S == ssBoth) Restored |= WS_HSCROLL;
    if (S == ssVertical || S == ssBoth) Restored |= WS_VSCROLL;
    SetWindowLong(W, GWL_STYLE, Restored);
    if (S != ssBoth) return;
    TRect Window;
    GetWindowRect(W, &Window);
    TRect Client;
    ::GetClientRect(W, &Client);
    TPoint Origin{0, 0};
    ::ClientToScreen(W, &Origin);
    // The corner right of the horizontal bar and below the vertical one.
    const int X = Origin.X - Window.Left + Client.Right, Y = Origin.Y - Window.Top + Client.Bottom;
    // A window DC counts from the window's top left corner, hence the conversion above. With the
    // window and its client area both starting at 100 and a client width of 183, X is 183; a bar
    // 17 wide then gives a corner from 183 to 200.
    const TRect Corner{X, Y, X + GetSystemMetrics(SM_CXVSCROLL), Y + GetSystemMetrics(SM_CYHSCROLL)};
    HDC DC = GetWindowDC(W);
    HBRUSH Brush = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(DC, &Corner, Brush);
    ReleaseDC(W, DC);
}

void TcxCustomInnerMemo::WMEraseBkgnd(TMessage& M) {
    // Reports the background as erased even on the early returns below, so Windows does not mark
    // it as still to be erased.
    M.Result = 1;
    TcxCustomMemo* C = GetContainer();
    // With double buffering, VCL marks the pass that draws into its buffer by sending the same
    // value in both parameters; other erase requests are skipped.
    if (!C || (GetDoubleBuffered() && M.WParam != static_cast<WPARAM>(M.LParam))) return;
    const HDC DC = reinterpret_cast<HDC>(M.WParam);
    // At least 1, because it is the divisor below.
    const int RowHeight = std::max(1, C->GetCanvas()->TextHeight("Zg"));
    TRect R;
    ::GetClientRect(GetHandle(), &R);
    const int Lines = static_cast<int>(SendMessage(GetHandle(), EM_GETLINECOUNT, 0, 0));
    // Fills just the strip below the text rows. With a height of 80 and rows of 13, 3 lines give N
    // = 3 and a fill from 39 to 80; 10 lines are capped at 80 / 13 = 6, and the fill starts at 78.
    const int N = std::min(Lines, static_cast<int>(R.Bottom / RowHeight));
    R.Top = N * RowHeight;
    if (R.Top >= R.Bottom) return;
    HBRUSH Brush = CreateSolidBrush(ColorToRGB(GetColor()));
    FillRect(DC, &R, Brush);
    DeleteObject(Brush);
}

void TcxCustomInnerMemo::WndProc(TMessage& Message) {
    TcxCustomMemo* C = GetContainer();
    switch (Message.Msg) {
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
        ClipboardMessage(Message);
        return;
    case WM_NCPAINT:
        WMNCPaint(Message);
        return;
    case WM_ERASEBKGND:
        WMEraseBkgnd(Message);
        return;
    case EM_REPLACESEL: {
        const char* Raw = reinterpret_cast<const char*>(Message.LParam);
        // Text must outlive the base call, since M.LParam points into it. Working on a copy of the
        // message leaves the sender's pointer in place, and just the result is handed back. A null
        // pointer counts as empty text.
        const AnsiString Text = NormalizeLineBreaks(Raw ? AnsiString(Raw) : AnsiString());
        TMessage M = Message;
        M.LParam = reinterpret_cast<LPARAM>(Text.c_str());
        TMemo::WndProc(M);
        Message.Result = M.Result;
        if (C) C->StoreEditValue(Variant(GetText()));
        return;
    }
    case WM_SETTEXT: {
        // Typed text arrives here too: the change handler has marked the
        // editor modified by then, and taking the text as the value must
        // not clear that.
        const bool Typed = IsSettingText();
        TMemo::WndProc(Message);
        // Setting the edit value can write the text again and bring another WM_SETTEXT; the flag
        // lets that one pass without a further round. The guards unwind in reverse, so the
        // modified state is popped before the flag is cleared.
        if (C && !FInternalTextSetting) {
            FInternalTextSetting = true;
            ScopeGuard Clear([this] { FInternalTextSetting = false; });
            if (Typed) C->PushModifiedState();
            ScopeGuard Pop([C, Typed] {
                if (Typed) C->PopModifiedState();
            });
            C->SetInternalEditValue(Variant(GetText()));
        }
        return;
    }
    case WM_SETFONT:
        TMemo::WndProc(Message);
        // Sent after the base has applied the font, so that both margins end at 0 in an in-place
        // editor whatever the font change did to them.
        if (C && C->GetIsInplace()) SendMessage(GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
        return;
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
        TMemo::WndProc(Message);
        PostUpdateScrollBars();
        return;
    default:
        // A true result ends the message here, before the native memo can act on the press.
        if (TcxInnerEditEvents::AutoDragOnPress(C, Message.Msg)) return;
        break;
    }
    TMemo::WndProc(Message);
}

// --- inner memo mouse: the editor sees it in its own coordinates

void TcxCustomInnerMemo::Click() {
    // In the click, button, move, enter and leave handlers TMemo acts first and the container
    // hears of it afterwards. DragOver and DragDrop turn this round and call TMemo just when the
    // container has not taken the event.
    TMemo::Click();
    TcxInnerEditEvents::Click(GetContainer());
}

void TcxCustomInnerMemo::DblClick() {
    TMemo::DblClick();
    TcxInnerEditEvents::DblClick(GetContainer());
}

void TcxCustomInnerMemo::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TMemo::MouseDown(Button, Shift, X, Y);
    TcxInnerEditEvents::MouseDown(GetContainer(), this, Button, Shift, X, Y);
}

void TcxCustomInnerMemo::MouseMove(TShiftState Shift, int X, int Y) {
    TMemo::MouseMove(Shift, X, Y);
    TcxInnerEditEvents::MouseMove(GetContainer(), this, Shift, X, Y);
}

void TcxCustomInnerMemo::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TMemo::MouseUp(Button, Shift, X, Y);
    TcxInnerEditEvents::MouseUp(GetContainer(), this, Button, Shift, X, Y);
}

bool TcxCustomInnerMemo::DoMouseWheel(TShiftState, int, TPoint) {
    // The editor handles the wheel.
    return false;
}

void TcxCustomInnerMemo::DoContextPopup(TPoint MousePos, bool& Handled) {
    if (TcxCustomMemo* C = GetContainer())
        TcxInnerEditEvents::ContextPopup(C, this, MousePos, Handled);
    else
        TMemo::DoContextPopup(MousePos, Handled);
}

void TcxCustomInnerMemo::CMMouseEnter(TMessage& M) {
    TMemo::CMMouseEnter(M);
    TcxInnerEditEvents::MouseEnter(GetContainer(), this, M);
}

void TcxCustomInnerMemo::CMMouseLeave(TMessage& M) {
    TMemo::CMMouseLeave(M);
    TcxInnerEditEvents::MouseLeave(GetContainer(), this, M);
}

void TcxCustomInnerMemo::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    if (!TcxInnerEditEvents::DragOver(GetContainer(), this, Source, X, Y, State, Accept))
        TMemo::DragOver(Source, X, Y, State, Accept);
}

void TcxCustomInnerMemo::DragDrop(TObject* Source, int X, int Y) {
    if (!TcxInnerEditEvents::DragDrop(GetContainer(), this, Source, X, Y)) TMemo::DragDrop(Source, X, Y);
}

// --- helper

TcxCustomInnerMemoHelper::TcxCustomInnerMemoHelper(TcxCustomInnerMemo* AMemo)
    : TcxInnerEditHelperBase(AMemo), FMemo(AMemo) {}

TcxContainer* TcxCustomInnerMemoHelper::GetControlContainer() {
    return FMemo->GetContainer();
}

void TcxCustomInnerMemoHelper::LockBounds(bool ALock) {
    FMemo->LockBounds(ALock);
}

void TcxCustomInnerMemoHelper::SetEditValue(const Variant& Value) {
    const AnsiString Text = VarToStr(Value);
    TcxCustomMemo* C = FMemo->GetContainer();
    // Locking the change events needs a container, and the line-by-line route below is kept for a
    // memo that has its window; otherwise the text is simply set.
    if (!FMemo->HandleAllocated() || !C) {
        FMemo->SetText(Text);
        return;
    }
    // Holds back change events until the new text is complete, so the container does not react to
    // a state in between, such as the empty memo after Clear.
    C->LockChangeEvents(true);
    ScopeGuard Unlock([C] { C->LockChangeEvents(false, true); });
    if (C->GetIsInplace() && C->GetProperties()->GetWordWrap()) FMemo->GetLines()->Clear();
    FMemo->GetLines()->SetTextStr(Text);
}

TAlignment TcxCustomInnerMemoHelper::GetAlignment() {
    return FMemo->GetAlignment();
}

bool TcxCustomInnerMemoHelper::GetKeyHandled() {
    return FMemo->GetKeyHandled();
}

void TcxCustomInnerMemoHelper::SetKeyHandled(bool Value) {
    FMemo->SetKeyHandled(Value);
}

void TcxCustomInnerMemoHelper::SetAlignment(TAlignment Value) {
    FMemo->SetAlignment(Value);
}

// --- the editor

TcxCustomMemo::TcxCustomMemo(TComponent* AOwner) : TcxCustomTextEdit(AOwner, TcxMemoProperties::ClassRef()) {
    (void)MemoRegistered;
    // GetViewInfoClass names the same class for the properties; keep the two in step.
    ReplaceViewInfo(new TcxCustomMemoViewInfo());
    // Switched off before the size is set, so that automatic sizing does not replace the height of
    // 89.
    SetAutoSize(false);
    SetBounds(GetLeft(), GetTop(), 185, 89);
}

TcxCustomInnerMemo* TcxCustomMemo::GetInnerMemo() const {
    IcxCustomInnerEdit* E = GetInnerEdit();
    // Null while there is no inner edit or it is of another class. GetLines passes the null on, so
    // its callers face the same case.
    return E ? dynamic_cast<TcxCustomInnerMemo*>(E->GetControl()) : nullptr;
}

TStrings* TcxCustomMemo::GetLines() const {
    TcxCustomInnerMemo* M = GetInnerMemo();
    return M ? M->GetLines() : nullptr;
}

void TcxCustomMemo::SetLines(TStrings* Value) {
    if (TStrings* L = GetLines()) L->Assign(Value);
    // Tells ReadState that lines were assigned while it was loading, so the edit value has to be
    // built from them.
    FLinesRead = true;
}

bool TcxCustomMemo::IsMemoNavigationKey(Word Key, bool AFlag) {
    switch (Key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // AFlag takes the four arrow keys out of the set; the paging keys, Home and End do not
        // depend on it.
        return !AFlag;
    default:
        return false;
    }
}

const TComponentMeta* TcxCustomMemo::GetInnerEditClass() {
    return TcxCustomInnerMemo::ClassRef();
}

void TcxCustomMemo::PostUpdateScrollBars() {
    TcxCustomInnerMemo* M = GetInnerMemo();
    // Posted and not called directly, so the update runs after the current message, when the
    // native memo has settled its text and size. Both windows must exist.
    if (!IsDestroying() && HandleAllocated() && M && M->HandleAllocated())
        PostMessage(GetHandle(), DXM_UPDATESCROLLBARS, 0, 0);
}

void TcxCustomMemo::UpdateScrollBars() {
    // A bar made visible while the form is still being shown would get no
    // window: the placement waits until the editor and all its parents show.
    if (FScrollBarsUpdating) return;
    // The walk starts with the editor itself. A call given up here is not remembered, so a later
    // message has to ask for the update again.
    for (TWinControl* C = this; C; C = C->GetParent())
        if (!C->GetShowing()) return;
    // Placing the bars can raise messages that lead back into this method; the flag ends such a
    // nested call.
    FScrollBarsUpdating = true;
    ScopeGuard Clear([this] { FScrollBarsUpdating = false; });
    UpdateInnerScrollBars();
}

void TcxCustomMemo::Scroll(TScrollBarKind Kind, TScrollCode ScrollCode, Integer& ScrollPos) {
    TcxCustomInnerMemo* M = GetInnerMemo();
    if (!M || !M->HandleAllocated()) return;
    const bool Vertical = Kind == sbVertical;
    // A vertical line step becomes EM_LINESCROLL by -1 or 1. Everything else is replayed as a
    // native scroll message with the scroll code in the low word, the position in the high word
    // and the bar's handle in LParam.
    if (Vertical && (ScrollCode == scLineUp || ScrollCode == scLineDown))
        SendMessage(M->GetHandle(), EM_LINESCROLL, 0, ScrollCode == scLineUp ? -1 : 1);
    else {
        TcxControlScrollBar* Bar = Vertical ? GetVScrollBar() : GetHScrollBar();
        TMessage Msg{};
        Msg.Msg = Vertical ? WM_VSCROLL : WM_HSCROLL;
        Msg.WParam = MAKEWPARAM(static_cast<WORD>(ScrollCode), static_cast<WORD>(ScrollPos));
        Msg.LParam = Bar && Bar->HandleAllocated() ? reinterpret_cast<LPARAM>(Bar->GetHandle()) : 0;
        M->PlatformWndProc(Msg);
    }
    // Hands back where the native memo really stands, which can differ from what the bar asked
    // for, for example on a line step at the end of the text.
    ScrollPos = GetScrollPos(M->GetHandle(), Vertical ? SB_VERT : SB_HORZ);
    UpdateScrollBars();
}

void TcxCustomMemo::AdjustInnerEditPosition(int) {
    TcxCustomInnerMemo* M = GetInnerMemo();
    if (!M || FInnerEditPositioning) return;
    // Moving the inner memo and aligning controls can call back into this method, so a nested call
    // returns at once.
    FInnerEditPositioning = true;
    ScopeGuard Clear([this] { FInnerEditPositioning = false; });
    TRect R = GetViewInfo()->ClientRect;
    // Leaves one pixel free on each side: 0, 0, 185, 89 becomes 1, 1, 184, 88. Equal bounds are
    // not written again, which spares the window position messages and the scroll bar update they
    // post.
    InflateRect(&R, -1, -1);
    if (!(M->GetBoundsRect() == R)) M->SetBoundsRect(R);
    TRect Align = GetClientRect();
    AlignControls(nullptr, Align);
}

void TcxCustomMemo::AdjustInnerEditAppearance() {
    TcxCustomInnerMemo* M = GetInnerMemo();
    if (!M || !GetViewInfo() || GetIsContainerDestroying()) return;
    // Color and font changes may make the memo resize itself; the lock drops such calls, as its
    // place is set by AdjustInnerEditPosition.
    M->LockBounds(true);
    ScopeGuard Unlock([M] { M->LockBounds(false); });
    M->SetColor(GetViewInfo()->BackgroundColor);
    M->GetFont()->Assign(GetStyle()->GetFont());
    // Has to follow Assign, which copies the style font's color too and would overwrite this one.
    M->GetFont()->SetColor(GetViewInfo()->TextColor);
}

void TcxCustomMemo::InitializeViewData(TcxCustomEditViewData* AViewData) {
    TcxCustomTextEdit::InitializeViewData(AViewData);
    // The memo's own bars lie over the inner memo and take no room.
    AViewData->HScrollBarHeight = 0;
    AViewData->VScrollBarWidth = 0;
}

void TcxCustomMemo::PropertiesChanged(TObject* Sender) {
    TcxCustomInnerMemo* M = GetInnerMemo();
    if (IsDestroying() || !M) return;
    TcxCustomMemoProperties* P = GetProperties();
    // CreateParams derives the window class style from the bars, so a window that already exists
    // has to be created anew.
    if (M->GetScrollBars() != P->GetScrollBars()) {
        M->SetScrollBars(P->GetScrollBars());
        if (HandleAllocated()) RecreateWnd();
    }
    M->SetWantReturns(P->GetWantReturns());
    M->SetWantTabs(P->GetWantTabs());
    M->SetWordWrap(P->GetWordWrap());
    // The base runs last, when the inner memo already has the new settings.
    TcxCustomTextEdit::PropertiesChanged(Sender);
}

void TcxCustomMemo::CreateParams(TCreateParams& Params) {
    TcxCustomTextEdit::CreateParams(Params);
    // Follows the same redraw rule as the inner memo's window, so both react to a resize in the
    // same way.
    Params.WindowClass.style &= ~CS_VREDRAW;
    TcxCustomMemoProperties* P = GetProperties();
    if (IsHorizontalBarShown(P->GetScrollBars()) || !P->GetWordWrap()) Params.WindowClass.style &= ~CS_HREDRAW;
}

void TcxCustomMemo::ChangeHandler(TObject* Sender) {
    TcxCustomTextEdit::ChangeHandler(Sender);
    // New text can change the scroll range; the posted update reads it after the change is
    // finished.
    PostUpdateScrollBars();
}

void TcxCustomMemo::FontChanged() {
    TcxCustomTextEdit::FontChanged();
    UpdateScrollBars();
}

void TcxCustomMemo::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case DXM_UPDATESCROLLBARS:
        UpdateScrollBars();
        return;
    case WM_COMMAND:
        TcxCustomTextEdit::WndProc(Message);
        // The inner memo reports its own scrolling to the parent window with this notification,
        // carried in the high word. The bars follow after the base has handled the command.
        if (HIWORD(Message.WParam) == EN_VSCROLL) UpdateScrollBars();
        return;
    case WM_WINDOWPOSCHANGED:
    case WM_NCCALCSIZE:
    case CM_WININICHANGE:
        TcxCustomTextEdit::WndProc(Message);
        UpdateScrollBars();
        return;
    default:
        TcxCustomTextEdit::WndProc(Message);
    }
}

void TcxCustomMemo::KeyDown(Word& Key, TShiftState Shift) {
    if (GetIsInplace() && Key == VK_RETURN) {
        const bool Ctrl = Shift.Contains(ssCtrl);
        const bool WantReturns = GetProperties()->GetWantReturns();
        // The line break the user asked for stays in the memo; the grid
        // does not see the key.
        if (Ctrl != WantReturns) {
            DoEditKeyDown(Key, Shift);
            return;
        }
    }
    TcxCustomTextEdit::KeyDown(Key, Shift);
}

bool TcxCustomMemo::CanKeyDownModifyEdit(Word Key, TShiftState Shift) {
    TcxCustomMemoProperties* P = GetProperties();
    return TcxCustomTextEdit::CanKeyDownModifyEdit(Key, Shift) ||
           (Key == VK_RETURN && (P->GetWantReturns() || Shift.Contains(ssCtrl))) ||
           (Key == VK_TAB && P->GetWantTabs());
}

void TcxCustomMemo::DoEditKeyDown(Word& Key, TShiftState Shift) {
    TcxCustomTextEdit::DoEditKeyDown(Key, Shift);
    TcxCustomInnerMemo* M = GetInnerMemo();
    // Key is tested after the base call, so a base that set it to 0 switches this off. Alt is
    // excluded because AltGr arrives as Ctrl+Alt. Key is cleared last, as DoPostKeyDown still
    // needs it.
    if (Key == 'A' && Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && M && M->GetLines()->GetCount() > 0) {
        M->SelectAll();
        DoPostKeyDown(Key, Shift);
        Key = 0;
    }
}

void TcxCustomMemo::SynchronizeAfterEdit() {
    // For a change made by code the edit value is taken from the text here and the modified flag
    // is set last; under the user action flag nothing is done.
    if (GetUserAction()) return;
    ResetLookupDisplayState();
    SynchronizeEditValue();
    SetModifiedFlag(true);
}

void TcxCustomMemo::SetSelText(const AnsiString& Value) {
    TcxCustomInnerMemo* M = GetInnerMemo();
    if (!M) return;
    AnsiString Text = Value;
    const int MaxLength = GetMaxLength();
    if (GetUserAction() && MaxLength > 0) {
        const int Before = static_cast<int>(AnsiToWide(M->GetText().substr(0, GetSelStart())).size());
        // MaxLength applies to user actions, and 0 means no limit. With MaxLength 10 and 7
        // characters before the selection, Room is 3, so abcde is cut to abc. Lengths are counted
        // in wide characters, hence the conversion both ways.
        const int Room = MaxLength - Before;
        const WideString W = AnsiToWide(Text);
        if (Room <= 0)
            Text.clear();
        else if (static_cast<int>(W.size()) > Room)
            Text = WideToAnsi(W.substr(0, static_cast<std::size_t>(Room)));
    }
    // Empty text, given or left after the cut, ends the call and keeps the selection; removing it
    // is the job of DeleteSelection.
    if (Text.empty()) return;
    if (!GetUserAction() || DoEditing()) M->SetSelText(Text);
    SynchronizeAfterEdit();
}

void TcxCustomMemo::DeleteSelection() {
    TcxCustomInnerMemo* M = GetInnerMemo();
    if (!M || GetSelLength() <= 0) return;
    // A deletion by the user needs the consent of DoEditing; one made by code does not.
    if (GetUserAction() && !DoEditing()) return;
    {
        // The inner block ends the flag's life before SynchronizeAfterEdit runs, so it covers
        // nothing but the removal itself.
        FInternalAction = true;
        ScopeGuard Clear([this] { FInternalAction = false; });
        M->ClearSelection();
    }
    SynchronizeAfterEdit();
}

void TcxCustomMemo::CutToClipboard() {
    TcxCustomInnerMemo* M = GetInnerMemo();
    if (!M || GetSelLength() <= 0) return;
    // The copy has to come first, while the selection still exists. If DoEditing then refuses the
    // deletion, the text is on the clipboard all the same.
    M->CopyToClipboard();
    DeleteSelection();
}

void TcxCustomMemo::ReadState(TReader* Reader) {
    // Reset before loading, so a true value afterwards can come from this load alone. Lines go
    // straight into the inner memo; the conversion below turns their text into the edit value.
    FLinesRead = false;
    TcxCustomTextEdit::ReadState(Reader);
    if (!FLinesRead) return;
    Variant Value;
    ConvertDisplayToEditValue(Variant(GetLines()->GetTextStr()), Value, false);
    SetEditValue(Value);
}

void TcxCustomMemo::PublishMemoProperties(TPublisher& P) {
    // Loading this property goes through SetLines, which ReadState depends on.
    P.Prop("Lines", &TcxCustomMemo::GetLines, &TcxCustomMemo::SetLines);
    P.Prop("Properties", &TcxCustomMemo::GetMemoProperties, &TcxCustomMemo::SetMemoProperties);
}

void TcxMemo::Published(TPublisher& P) {
    PublishEditControl(P, epAlign | epIme | epFontAndHint | epClick | epDblClick | epContextPopup | epDrag |
                              epEditing | epMouseEnterLeave);
    PublishMemoProperties(P);
}

TClass TcxCustomMemoProperties::GetViewInfoClass() { return TcxCustomMemoViewInfo::ClassRef(); }
