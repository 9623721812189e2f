// The pager as a dock site: a control docked into it gets a page of its
// own, named after a form's caption; the page follows the control's text and
// visibility and goes when the control is undocked.
#include "controls/pager/AdvOfficePager.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"

// Answers a page only for a window control docked in this pager and lying directly on one of its
// pages. A null Client gives null, as dynamic_cast lets null through.
TAdvOfficePage* TAdvOfficePager::HostingPage(TControl* Client) {
    auto* W = dynamic_cast<TWinControl*>(Client);
    if (!W || W->GetHostDockSite() != this) return nullptr;
    return dynamic_cast<TAdvOfficePage*>(Client->GetParent());
}

TWinControl* TAdvOfficePager::DockClientAtPos(Integer X, Integer Y) {
    if (!GetDockSite()) return nullptr;
    TAdvOfficePage* Page = GetPage(TabAtPos(X, Y));
    if (!Page || Page->GetControlCount() == 0) return nullptr;
    // Only the page's first control is looked at, and it counts only if it is docked here and was
    // not simply placed on the page.
    auto* Client = dynamic_cast<TWinControl*>(Page->GetControl(0));
    return Client && Client->GetHostDockSite() == this ? Client : nullptr;
}

void TAdvOfficePager::CMDockClient(TMessage& M) {
    M.Result = 0;
    auto* Info = reinterpret_cast<TDockClientInfo*>(M.LParam);
    if (!Info || !Info->Control) return;
    TWinControl* Control = Info->Control;
    // A control that already lies on a page gets no second one; its page just moves to the end.
    for (TAdvOfficePage* Page : FAdvPages)
        if (Control->GetParent() == Page) {
            Page->SetPageIndex(GetPageCount() - 1);
            return;
        }
    auto* Page = new TAdvOfficePage(this);
    // Must be set before the inherited call, during which DoAddDockClient uses it to put the
    // control on the new page.
    FNewDockSheet = Page;
    try {
        Page->SetAdvOfficePager(this);
        TCustomControl::CMDockClient(M);
    } catch (...) {
        // A failed docking leaves neither the mark nor an empty page behind, and the caller still
        // gets the exception.
        FNewDockSheet = nullptr;
        delete Page;
        throw;
    }
    Page->SetTabVisible(Control->GetVisible());
    if (Control->GetVisible()) SetActivePage(Page);
    Control->SetAlign(alClient);
    if (auto* Form = dynamic_cast<TCustomForm*>(Control)) Page->SetCaption(Form->GetCaption());
    FNewDockSheet = nullptr;
}

void TAdvOfficePager::DoAddDockClient(TControl* Client, const TRect& ARect) {
    if (FNewDockSheet) {
        Client->SetParent(FNewDockSheet);
        return;
    }
    TCustomControl::DoAddDockClient(Client, ARect);
}

void TAdvOfficePager::CMDockNotification(TMessage& M) {
    auto* Client = reinterpret_cast<TControl*>(M.WParam);
    auto* Note = reinterpret_cast<TMessage*>(M.LParam);
    TAdvOfficePage* Page = HostingPage(Client);
    if (Page && Note) {
        if (Note->Msg == WM_SETTEXT) {
            if (auto* Form = dynamic_cast<TCustomForm*>(Client)) {
                Page->SetCaption(Form->GetCaption());
            } else {
                AnsiString Text = reinterpret_cast<const char*>(Note->LParam);
                // Only the first line becomes the caption: "Log\r\nmore" gives "Log". Without a
                // line break find_first_of answers npos and the whole text is kept.
                Page->SetCaption(Text.substr(0, Text.find_first_of("\r\n")));
            }
        } else if (Note->Msg == CM_VISIBLECHANGED) {
            Page->SetTabVisible(Note->WParam != 0);
        }
    }
    TCustomControl::CMDockNotification(M);
}

void TAdvOfficePager::CMUnDockClient(TMessage& M) {
    auto* Client = reinterpret_cast<TControl*>(M.LParam);
    // The published OnUnDock may keep the control.
    M.Result = DoUnDock(reinterpret_cast<TWinControl*>(M.WParam), Client) ? 0 : 1;
    if (M.Result != 0) return;
    if (TAdvOfficePage* Page = HostingPage(Client)) {
        // Remembered while the control still lies on its page; DoRemoveDockClient uses it to
        // delete that page.
        FUndockingPage = Page;
        Client->SetAlign(alNone);
    }
}

void TAdvOfficePager::DoRemoveDockClient(TControl*) {
    if (!FUndockingPage || IsDestroying()) return;
    TAdvOfficePage* Page = FUndockingPage;
    // Cleared before the deletion, so no pointer to a deleted page remains. The selection also
    // moves on first, while the page still exists.
    FUndockingPage = nullptr;
    SelectNextPage(true);
    delete Page;
}

void TAdvOfficePager::DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // A docked control fills a page: the drop shows over the whole pager.
    TRect R;
    GetWindowRect(GetHandle(), &R);
    Source->SetDockRect(R);
    TCustomControl::DockOver(Source, X, Y, State, Accept);
}

void TAdvOfficePager::WMLButtonDown(TMessage& M) {
    TCustomControl::WMLButtonDown(M);
    // The cast to SmallInt keeps the sign: 0xFFFE becomes -2, not 65534.
    const Integer X = static_cast<SmallInt>(M.LParam & 0xFFFF),
                  Y = static_cast<SmallInt>((M.LParam >> 16) & 0xFFFF);
    // BeginDrag(false) waits until the mouse has moved some way, so a plain click on the tab does
    // not undock the control.
    if (TWinControl* Docked = DockClientAtPos(X, Y))
        if (Docked->GetDragMode() == dmAutomatic && Docked->GetDragKind() == dkDock) Docked->BeginDrag(false);
}
