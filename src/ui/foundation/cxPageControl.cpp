/*
 * Keeps a list of sheets in step with the tabs of the inherited control, so that entry i of FPages
 * and tab i stand for the same page. Sheets push their caption, image and states to the tab
 * through UpdateTab; a tab selection comes back through Change and ends in ChangeActivePage, which
 * swaps the shown sheet. Selecting from either side sets the other, with events locked so that
 * OnPageChanging and OnChange are not raised again. A docked control gets a sheet of its own,
 * deleted when the control leaves.
 */
#include "ui/foundation/cxPageControl.h"

#include "platform/rtl/Assert.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxPCPainters.h"
#include "ui/foundation/cxPCTabs.h"
#include "ui/foundation/dxThemeManager.h"
#include "ui/foundation/dxUxTheme.h"

#include <algorithm>

namespace {
// Forms name these classes in their streams.
const bool PageControlClassesRegistered =
    (RegisterClasses({TcxPageControl::ClassRef(), TcxTabSheet::ClassRef()}), true);
} // namespace

// ------------------------------------------------------------ TcxTabSheet

// The page control places its sheets: their bounds and visibility are not
// stored, nor is the page index (the stream's order is the page order).
void TcxTabSheet::Published(TPublisher& P) {
    using S = TcxTabSheet;
    P.Prop("Left", &S::GetLeft, &S::SetLeft).Stored(false);
    P.Prop("Top", &S::GetTop, &S::SetTop).Stored(false);
    P.Prop("Width", &S::GetWidth, &S::SetWidth).Stored(false);
    P.Prop("Height", &S::GetHeight, &S::SetHeight).Stored(false);
    P.Prop("Visible", &S::GetVisible, &S::SetVisible).Stored(false);
    P.Prop("Caption", &S::GetCaption, &S::SetCaption);
    // These defaults match the fields' initial values: a property equal to its default is not
    // written, so reading the form back must find the same value already in place.
    P.Prop("Highlighted", &S::GetHighlighted, &S::SetHighlighted).Default(false);
    P.Prop("ImageIndex", &S::GetImageIndex, &S::SetImageIndex).Default(-1);
    P.Prop("PageIndex", &S::GetPageIndex, &S::SetPageIndex).Stored(false);
    P.Prop("TabVisible", &S::GetTabVisible, &S::SetTabVisible).Default(true);
    P.Prop("OnShow", &S::OnShow, &S::OnShow);
    P.Prop("OnHide", &S::OnHide, &S::OnHide);
}

TcxTabSheet::TcxTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
    SetAlign(alClient);
    TControlStyle S = GetControlStyle();
    S.Include(csAcceptsControls).Include(csNoDesignVisible);
    SetControlStyle(S);
    // A new sheet starts hidden; ChangeActivePage shows it once it becomes the active page.
    SetVisible(false);
    SetTabStop(false);
}

TcxTabSheet::~TcxTabSheet() {
    // Takes the sheet out of FPages and FActivePage before it is gone. If the page control was
    // destroyed first, its destructor has cleared FPageControl and nothing is left to do.
    if (FPageControl) FPageControl->RemovePage(this);
}

void TcxTabSheet::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Without these class styles Windows does not redraw the whole client area on a size change;
    // WndProc invalidates the sheet itself on WM_WINDOWPOSCHANGED.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TcxTabSheet::ReadState(TReader* Reader) {
    TCustomControl::ReadState(Reader);
    if (auto* PC = dynamic_cast<TcxPageControl*>(Reader->GetParent())) SetPageControl(PC);
}

// The order matters: RemovePage clears FPageControl, which InsertPage asserts to be null, and the
// parent is set before InsertPage because that may show and activate the sheet at once.
void TcxTabSheet::SetPageControl(TcxPageControl* Value) {
    if (FPageControl == Value) return;
    if (FPageControl) FPageControl->RemovePage(this);
    SetParent(Value);
    if (Value) Value->InsertPage(this);
}

TcxTab* TcxTabSheet::GetTab() const {
    // A sheet without a page control has index -1, so this test also guards the use of
    // FPageControl below.
    const Integer I = GetTabIndex();
    return I < 0 ? nullptr : FPageControl->GetTabs()->GetTab(I);
}

Integer TcxTabSheet::GetTabIndex() const {
    return GetPageIndex();
}

Integer TcxTabSheet::GetPageIndex() const {
    if (!FPageControl) return -1;
    auto& P = FPageControl->FPages;
    auto It = std::find(P.begin(), P.end(), this);
    return It == P.end() ? -1 : static_cast<Integer>(It - P.begin());
}

// Ignored without a page control. With three pages the valid range is 0 to 2, and 3 or -1 throws;
// MovePage relies on this check, as it uses the index unchecked.
void TcxTabSheet::SetPageIndex(Integer Value) {
    if (!FPageControl) return;
    const Integer Max = FPageControl->GetPageCount() - 1;
    if (Value > Max)
        throw EListError(
            Format("%d is an invalid PageIndex value.  PageIndex must be between 0 and %d", {Value, Max}));
    if (Value < 0) throw EListError(Format("List index out of bounds (%d)", {Value}));
    FPageControl->MovePage(this, Value);
}

void TcxTabSheet::SetImageIndex(Integer Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    Changed();
}

void TcxTabSheet::SetHighlighted(bool Value) {
    if (FHighlighted == Value) return;
    FHighlighted = Value;
    Changed();
}

void TcxTabSheet::SetTabVisible(bool Value) {
    if (FTabVisible == Value) return;
    FTabVisible = Value;
    Changed();
}

void TcxTabSheet::Changed() {
    if (FPageControl) FPageControl->UpdateTab(this);
}

void TcxTabSheet::CMTextChanged(TMessage& M) {
    TCustomControl::CMTextChanged(M);
    Changed();
}

void TcxTabSheet::CMEnabledChanged(TMessage& M) {
    TCustomControl::CMEnabledChanged(M);
    Changed();
}

void TcxTabSheet::CMVisibleChanged(TMessage& M) {
    TCustomControl::CMVisibleChanged(M);
    // A sheet being destroyed may also be hidden; its handlers are not called then.
    if (IsDestroying()) return;
    // A failing handler must not leave the page control half switched: its
    // error goes where the program's errors go (a silent abort nowhere).
    try {
        if (GetVisible()) {
            if (OnShow) OnShow(this);
        } else if (OnHide) {
            OnHide(this);
        }
    } catch (...) {
        if (!Application) throw;
        Application->HandleException(this);
    }
}

void TcxTabSheet::WndProc(TMessage& Message) {
    // The themed background depends on the sheet's place within the page frame, so a move needs a
    // full repaint as much as a resize does.
    if (Message.Msg == WM_WINDOWPOSCHANGED) Invalidate();
    if (Message.Msg == WM_ERASEBKGND && EraseWithTheme(reinterpret_cast<HDC>(Message.WParam))) {
        // A result of 1 tells Windows that the background is erased, and the return keeps the
        // inherited handler from painting over it.
        Message.Result = 1;
        return;
    }
    TCustomControl::WndProc(Message);
}

// With a natively painting page control the sheet shows the theme's tab
// pane: the page frame with its border, in the sheet's coordinates.
bool TcxTabSheet::EraseWithTheme(HDC DC) {
    if (!FPageControl || !FPageControl->GetPainter() || !FPageControl->GetPainter()->IsNativePainting())
        return false;
    HTHEME Theme = OpenThemeByType(tokTab);
    if (!Theme) return false;
    TRect R = FPageControl->GetPainter()->GetPageFrameRect();
    // The frame is given in the page control's coordinates, so it is widened by 2 on each side and
    // then shifted by the sheet's position. A frame starting at x = 4 around a sheet with Left = 4
    // is drawn from 4 - 2 - 4 = -2, which puts that border just outside the sheet.
    InflateRect(&R, 2, 2);
    OffsetRect(&R, -GetLeft(), -GetTop());
    CallDrawThemeBackground(Theme, DC, TabPaneThemePart, 0, &R, nullptr);
    return true;
}

// --------------------------------------------------------- TcxPageControl

void TcxPageControl::Published(TPublisher& P) {
    cxPCPublishTabControl(P, false);
    P.Prop("ActivePage", &TcxPageControl::GetActivePage, &TcxPageControl::SetActivePage);
    P.Prop("Focusable", &TcxPageControl::GetFocusable, &TcxPageControl::SetFocusable).Default(true);
    P.Prop("OnPageChanging", &TcxPageControl::OnPageChanging, &TcxPageControl::OnPageChanging);
}

TcxPageControl::TcxPageControl(TComponent* AOwner) : TcxCustomTabControl(AOwner) {
    TControlStyle S = GetControlStyle();
    // Controls are placed on the sheets, which include this style, and not on the page control
    // itself.
    S.Exclude(csAcceptsControls);
    SetControlStyle(S);
}

TcxPageControl::~TcxPageControl() {
    FDestroying = true;
    // The sheets may outlive this destructor body. With FPageControl cleared, their own
    // destructors do not call RemovePage on a control that is already going away.
    for (TcxTabSheet* P : FPages)
        P->FPageControl = nullptr;
    FPages.clear();
    FActivePage = nullptr;
}

void TcxPageControl::Loaded() {
    TcxCustomTabControl::Loaded();
    // UpdateTab does nothing during loading, so the tabs take over the sheets' loaded properties
    // here.
    for (TcxTabSheet* P : FPages)
        UpdateTab(P);
    if (!IsDesigning() && FActivePage && !FActivePage->GetEnabled()) SetActivePage(nullptr);
}

void TcxPageControl::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (TcxTabSheet* P : FPages)
        if (P->GetOwner() == Root) Proc(P);
    // The sheets are child controls too; they are skipped here so that none is reported twice.
    for (Integer I = 0; I < GetControlCount(); ++I) {
        TControl* C = GetControl(I);
        if (!dynamic_cast<TcxTabSheet*>(C) && C->GetOwner() == Root) Proc(C);
    }
}

bool TcxPageControl::GetTabEnabled(Integer TabIndex) {
    return TabIndex >= 0 && TabIndex < GetPageCount() && FPages[TabIndex]->GetEnabled();
}

bool TcxPageControl::CanChange(Integer NewTabIndex) {
    if (!TcxCustomTabControl::CanChange(NewTabIndex)) return false;
    // Deselecting, or an index with no page behind it, is allowed without asking OnPageChanging.
    if (NewTabIndex == -1 || NewTabIndex >= GetPageCount()) return true;
    return CanChangeActivePage(FPages[NewTabIndex]);
}

// Agrees without asking while events are locked, which lets Change and UpdateTab carry out a
// switch without a second question.
bool TcxPageControl::CanChangeActivePage(TcxTabSheet* NewPage) {
    bool Allow = true;
    if (OnPageChanging && !AreEventsLocked()) OnPageChanging(this, NewPage, Allow);
    return Allow;
}

// Unlike Change, this clears the active page when no tab is selected.
void TcxPageControl::SelectPageOfTabIndex() {
    const Integer I = GetTabIndex();
    SetActivePage(I < 0 || I >= GetPageCount() ? nullptr : FPages[I]);
}

void TcxPageControl::Change() {
    // Under the lock ChangeActivePage neither asks OnPageChanging nor raises OnChange; the
    // inherited Change runs after the lock is released.
    LockEvents();
    const Integer I = GetTabIndex();
    if (I >= 0 && I < GetPageCount()) ChangeActivePage(FPages[I]);
    // With no tab selected the active page stays: a hidden tab's page may be active.
    UnlockEvents();
    TcxCustomTabControl::Change();
}

void TcxPageControl::SetActivePage(TcxTabSheet* Page) {
    if (Page && Page->FPageControl != this) return;
    ChangeActivePage(Page);
    // ChangeActivePage can refuse, through OnPageChanging or because the focus would not move. The
    // tab selection then stays as it was.
    if (Page != FActivePage) return;
    LockEvents();
    if (!Page)
        SetTabIndex(-1);
    else
        SetTabIndex(Page->GetTabVisible() ? Page->GetPageIndex() : -1);
    UnlockEvents();
}

Integer TcxPageControl::GetActivePageIndex() const {
    return FActivePage ? FActivePage->GetPageIndex() : -1;
}

void TcxPageControl::SetActivePageIndex(Integer Index) {
    SetActivePage(Index >= 0 && Index < GetPageCount() ? FPages[Index] : nullptr);
}

// Switches in a fixed order: ask, pull the focus out of the old page, show the new page, pass the
// focus on, and only then hide the old page. Hiding a sheet that still holds the focus would leave
// the form's active control in a hidden window.
void TcxPageControl::ChangeActivePage(TcxTabSheet* Page) {
    if (FActivePage == Page) return;
    if (!CanChangeActivePage(Page)) return;
    TCustomForm* Form = GetParentForm(this);
    TcxTabSheet* Old = FActivePage;
    if (Form && Old && Form->GetActiveControl() && Old->ContainsControl(Form->GetActiveControl())) {
        // Moving the focus from a child to the old sheet lets that child object to losing it. If
        // the focus did not arrive, the switch is dropped and the tab index, which may already
        // name the new page, is set back to the old one.
        Form->SetActiveControl(Old);
        if (Form->GetActiveControl() != Old) {
            SetTabIndex(Old->GetPageIndex());
            return;
        }
    }
    if (Page) {
        Page->BringToFront();
        Page->SetVisible(true);
        // True only if the focus was in the old page, so a switch made while another control has
        // the focus does not steal it.
        if (Form && Old && Form->GetActiveControl() == Old) {
            if (Page->CanFocus())
                Form->SetActiveControl(Page);
            else
                Form->SetActiveControl(this);
        }
    }
    if (Old) Old->SetVisible(false);
    FActivePage = Page;
    if (OnChange && !AreEventsLocked()) OnChange(this);
    // The new sheet holds the focus only as a stopover; it goes on to the first control inside.
    if (Form && Page && Form->GetActiveControl() == Page) Page->SelectFirst();
}

// Searches round the list from CurPage, testing CurPage itself last. If no other page qualifies
// the result is CurPage, so callers compare the two. A CurPage that is not in the list, such as
// null, gives the first or last page.
TcxTabSheet* TcxPageControl::FindNextPage(TcxTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
    const Integer N = GetPageCount();
    if (N == 0) return nullptr;
    auto It = std::find(FPages.begin(), FPages.end(), CurPage);
    if (It == FPages.end()) return GoForward ? FPages.front() : FPages.back();
    const Integer Start = static_cast<Integer>(It - FPages.begin());
    Integer I = Start;
    do {
        // Adding N before subtracting keeps the remainder from going negative: with N = 3, going
        // back from 0 gives (0 + 3 - 1) % 3 = 2.
        I = GoForward ? (I + 1) % N : (I + N - 1) % N;
        if (!CheckTabVisible || FPages[I]->GetTabVisible()) return FPages[I];
    } while (I != Start);
    return FPages[Start];
}

void TcxPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
    TcxTabSheet* P = FindNextPage(FActivePage, GoForward, CheckTabVisible);
    if (P && P != FActivePage) SetActivePage(P);
}

void TcxPageControl::InsertPage(TcxTabSheet* Page) {
    HandleNeeded();
    // Keeps UpdateTab quiet while page and tab are being added; the call after the flag is cleared
    // copies all properties at once.
    FInserting = true;
    // A page belongs to one page control at a time and stands in its list once.
    KELDRO_ASSERT(Page->FPageControl == nullptr);
    KELDRO_ASSERT(std::find(FPages.begin(), FPages.end(), Page) == FPages.end());
    // The page joins the list before its tab is added, so a lookup by the new tab's index during
    // Add finds its page.
    FPages.push_back(Page);
    Page->FPageControl = this;
    GetTabs()->Add(Page->GetCaption());
    FInserting = false;
    UpdateTab(Page);
    // A sheet moved here while shown elsewhere is no longer the page in view.
    if (FActivePage && FActivePage != Page) Page->SetVisible(false);
    // The first page of an empty control becomes active by itself, but not during loading, when
    // the ActivePage property is read from the stream.
    if (!IsLoading() && !FActivePage) SetActivePage(Page);
}

void TcxPageControl::RemovePage(TcxTabSheet* Page) {
    auto It = std::find(FPages.begin(), FPages.end(), Page);
    if (It == FPages.end()) return;
    KELDRO_ASSERT(Page->FPageControl == this);
    // The successor must be looked up while Page is still in the list. Outside design mode only
    // pages with a visible tab are sought; getting Page back means there is none.
    TcxTabSheet* Next = FindNextPage(Page, true, !IsDesigning());
    if (Next == Page) Next = nullptr;
    const Integer Index = static_cast<Integer>(It - FPages.begin());
    const bool WasActive = FActivePage == Page;
    // Cleared first so that ChangeActivePage, called below for Next, does not treat the leaving
    // sheet as the old page.
    if (WasActive) FActivePage = nullptr;
    FPages.erase(It);
    Page->FPageControl = nullptr;
    if (!IsDestroying() && !FDestroying) {
        // The field is adjusted directly because the selected tab itself does not change, only its
        // number: with tab 3 selected, removing page 1 leaves 2. Removing the selected tab leaves
        // -1 until SetActivePage picks the next one.
        if (GetTabIndex() == Index)
            FTabIndex = -1;
        else if (GetTabIndex() > Index)
            --FTabIndex;
        GetTabs()->Delete(Index);
        if (WasActive) SetActivePage(Next);
        RecalcMainTab();
    }
}

void TcxPageControl::UpdateTab(TcxTabSheet* Page) {
    if (IsLoading() || FInserting) return;
    const Integer I = Page->GetPageIndex();
    if (I < 0 || I >= GetTabs()->GetCount()) return;
    TcxTab* Tab = GetTabs()->GetTab(I);
    if (Tab->GetCaption() != Page->GetCaption()) Tab->SetCaption(Page->GetCaption());
    Tab->SetEnabled(Page->GetEnabled());
    Tab->SetImageIndex(Page->GetImageIndex());
    Tab->SetHighlighted(Page->GetHighlighted());
    Tab->SetVisible(Page->GetTabVisible());
    // Showing or hiding the active page's tab selects or deselects that tab, while the page itself
    // stays active.
    if (Page == FActivePage) {
        LockEvents();
        SetTabIndex(Page->GetTabVisible() ? I : -1);
        UnlockEvents();
    }
}

void TcxPageControl::MovePage(TcxTabSheet* Page, Integer NewIndex) {
    const Integer Cur = Page->GetPageIndex();
    if (Cur == NewIndex) return;
    FPages.erase(FPages.begin() + Cur);
    // NewIndex counts after the removal: moving A in A B C D from 0 to 2 gives B C D, then B C A
    // D. The tabs are moved with the same two indexes to keep tab i on page i.
    FPages.insert(FPages.begin() + NewIndex, Page);
    GetTabs()->Move(Cur, NewIndex);
    UpdateTab(Page);
    LockEvents();
    FTabIndex = -1;
    SetTabIndex(NewIndex);
    UnlockEvents();
}

// ---------------------------------------------------------------- docking

TcxTabSheet* TcxPageControl::GetPageFromDockClient(TControl* Client) const {
    // A client counts only if it is docked to this control and its direct parent is one of the
    // sheets.
    auto* W = dynamic_cast<TWinControl*>(Client);
    if (!W || W->GetHostDockSite() != this) return nullptr;
    for (TcxTabSheet* P : FPages)
        if (W->GetParent() == P) return P;
    return nullptr;
}

TWinControl* TcxPageControl::GetDockClientOfPage(TcxTabSheet* Page) const {
    if (!Page) return nullptr;
    for (Integer I = 0; I < Page->GetControlCount(); ++I)
        if (auto* W = dynamic_cast<TWinControl*>(Page->GetControl(I)))
            if (W->GetHostDockSite() == this) return W;
    return nullptr;
}

void TcxPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TWinControl* Client = nullptr;
    if (Button == mbLeft && !IsDesigning() && !GetHideTabs()) {
        const Integer V = VisibleIndexOfTabAt(X, Y);
        if (V != -1) {
            // V counts visible tabs only, so it must be translated before it can index FPages:
            // with tab 0 hidden, visible tab 0 belongs to page 1.
            const Integer I = GetVisibleTabs()->TabIndexOf(V);
            if (I >= 0 && I < GetPageCount()) Client = GetDockClientOfPage(FPages[static_cast<size_t>(I)]);
        }
    }
    if (Client && Shift.Contains(ssDouble)) {
        // The inherited press handling is skipped, because floating the client can delete the
        // sheet whose tab was clicked.
        Client->ManualDock(nullptr);
        return;
    }
    TcxCustomTabControl::MouseDown(Button, Shift, X, Y);
    // The inherited call may have switched pages or been refused; the drag starts only if the
    // client's page is now the active one. Passing false delays the drag until the mouse has moved
    // a little, so a plain click stays a click.
    if (Client && GetDockClientOfPage(GetActivePage()) == Client) Client->BeginDrag(false);
}

void TcxPageControl::DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // A client with a sheet here already is no candidate: docking it again
    // would give it a second sheet and leave the first one empty.
    if (Source && GetPageFromDockClient(Source->GetControl())) {
        Accept = false;
        return;
    }
    TRect R{};
    if (HandleAllocated()) ::GetWindowRect(GetHandle(), &R);
    Source->SetDockRect(R);
    TcxCustomTabControl::DockOver(Source, X, Y, State, Accept);
}

void TcxPageControl::CMDockClient(TMessage& M) {
    auto* Info = reinterpret_cast<TDockClientInfo*>(M.LParam);
    if (!Info || !Info->Control) {
        TcxCustomTabControl::CMDockClient(M);
        return;
    }
    TWinControl* Client = Info->Control;
    // Docked here again, a client keeps the sheet it has.
    TcxTabSheet* Own = GetPageFromDockClient(Client);
    // DoAddDockClient, reached through the inherited handler, has no parameter for the sheet and
    // reads it from this field.
    FNewDockSheet = Own ? Own : new TcxTabSheet(this);
    ScopeGuard Done([this] { FNewDockSheet = nullptr; });
    // A client that cannot be docked leaves no new page behind.
    ScopeFailGuard Drop([this, Own] {
        if (!Own) delete FNewDockSheet;
    });
    if (!Own) FNewDockSheet->SetPageControl(this);
    if (dynamic_cast<TCustomForm*>(Client)) FNewDockSheet->SetCaption(Client->GetCaption());
    TcxCustomTabControl::CMDockClient(M);
    FNewDockSheet->SetTabVisible(Client->GetVisible());
    if (Client->GetVisible()) SetActivePage(FNewDockSheet);
    Client->SetAlign(alClient);
}

void TcxPageControl::DoAddDockClient(TControl* Client, const TRect& ARect) {
    if (!FNewDockSheet) {
        TcxCustomTabControl::DoAddDockClient(Client, ARect);
        return;
    }
    Client->SetParent(FNewDockSheet);
}

void TcxPageControl::CMUnDockClient(TMessage& M) {
    M.Result = 0;
    auto* Client = reinterpret_cast<TControl*>(M.LParam);
    // Only remembers the sheet; DoRemoveDockClient deletes it later. The alignment set on docking
    // is taken back so that the client does not fill its next parent.
    FUndockingPage = GetPageFromDockClient(Client);
    if (FUndockingPage) Client->SetAlign(alNone);
}

void TcxPageControl::DoRemoveDockClient(TControl* Client) {
    (void)Client;
    if (!FUndockingPage) return;
    TcxTabSheet* Page = FUndockingPage;
    // Cleared before the delete so that no pointer to the dead sheet remains.
    FUndockingPage = nullptr;
    // Another page is chosen while this one still exists. If that fails, the sheet's destructor
    // calls RemovePage, which drops it as the active page anyway.
    if (Page == FActivePage) SelectNextPage(true);
    delete Page;
}

void TcxPageControl::CMDockNotification(TMessage& M) {
    auto* Client = reinterpret_cast<TControl*>(M.WParam);
    auto* Notice = reinterpret_cast<TMessage*>(M.LParam);
    TcxTabSheet* Page = GetPageFromDockClient(Client);
    if (!Page || !Notice) return;
    if (Notice->Msg == WM_SETTEXT) {
        // The caption is the client's text up to its first line break.
        AnsiString Text = Client->GetCaption();
        const size_t Break = Text.find_first_of("\r\n");
        if (Break != AnsiString::npos) Text = Text.substr(0, Break);
        Page->SetCaption(Text);
    } else if (Notice->Msg == CM_VISIBLECHANGED) {
        Page->SetTabVisible(Client->GetVisible());
    }
}
