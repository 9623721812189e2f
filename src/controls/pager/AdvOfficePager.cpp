// The pager's model: the page list, the active page and how it changes, the
// events in their order, the styler link and the life cycle.
#include "controls/pager/AdvOfficePager.h"

#include "controls/AdvHintInfo.h"
#include "controls/AdvStyleIF.h"
#include "controls/ShortCutHintWindow.h"
#include "controls/pager/AdvOfficePagerCaption.h"
#include "controls/pager/AdvOfficePagerHelpers.h"
#include "controls/pager/AdvOfficePagerStylers.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Messages.h"

#include <algorithm>

using namespace AdvOfficePagerTypes;

using namespace AdvOfficePager;

namespace {
// Forms name these classes in their streams.
const bool PagerClassesRegistered = (RegisterClasses({TAdvOfficePager::ClassRef(), TAdvOfficePage::ClassRef(),
                                                      TAdvOfficePagerOfficeStyler::ClassRef()}),
                                     true);
} // namespace

// Builds the settings objects and a built-in styler, so that a pager has a look before any styler
// is linked to it. FCurrentStyler is the one used for drawing; it points to the built-in styler
// until another is set, and returns to it when that one goes.
TAdvOfficePager::TAdvOfficePager(TComponent* AOwner) : TCustomControl(AOwner) {
    TControlStyle Style = GetControlStyle();
    Style.Include(csAcceptsControls);
    Style.Exclude(csOpaque);
    SetControlStyle(Style);
    // Glass needs version 6 of the common controls, Vista or later and active desktop composition,
    // and it stays off in the designer.
    FIsGlassCapable = IsComCtlVersion6() && IsVistaOrLater() && IsDesktopCompositionOn() && !IsDesigning();
    FThemedCheckBoxes = IsComCtlVersion6();
    FTabSettings = new TPagerTabSettings();
    FTabSettings->SetOnChange(TNotifyEvent(this, &TAdvOfficePager::TabSettingsChanged));
    FButtonSettings = new TPageButtonSettings();
    FButtonSettings->SetOnChange(TNotifyEvent(this, &TAdvOfficePager::ButtonSettingsChanged));
    FTabScroller = new TPagerTabScroller();
    FClosedPageList = new TStringList();
    FOfficeHint = new TAdvHintInfo();
    FButtonsBkg = new TBitmap();

    FInternalStyler = new TCustomAdvOfficePagerStyler(this);
    FInternalStyler->SetName("InternalStyler");
    FInternalStyler->SetSubComponent(true);
    FCurrentStyler = FInternalStyler;
    FInternalStyler->RegisterPager(this);
    {
        // A temporary styler lends its Luna look to the built-in one. It has no owner and goes at
        // the end of the block.
        TAdvOfficePagerOfficeStyler Look(nullptr);
        Look.SetStyle(psOffice2007Luna);
        FInternalStyler->Assign(&Look);
    }
    SetDoubleBuffered(true);
    // Done last, since a size change can lead to PlacePages and UpdateScroller, which use the
    // objects made above.
    SetBounds(GetLeft(), GetTop(), 400, 200);
}

TAdvOfficePager::~TAdvOfficePager() {
    // Set before anything is freed, so that RemovePage and Notification take their short paths and
    // start no page switch in a half-destroyed pager.
    SetComponentStateFlag(csDestroying, true);
    delete FGlowTimer;
    FGlowTimer = nullptr;
    delete FArrow;
    FArrow = nullptr;
    // A styler from outside can outlive the pager, so it must drop its pointer to it now.
    if (FAdvOfficePagerStyler && FAdvOfficePagerStyler != FInternalStyler)
        FAdvOfficePagerStyler->UnregisterPager(this);
    // With this null, StylerChanged returns at once if it is called while the built-in styler is
    // being freed.
    FCurrentStyler = nullptr;
    delete FInternalStyler;
    FInternalStyler = nullptr;
    // The pages are cut loose here, not freed. With the pointer cleared, their own destructors no
    // longer call back into this pager.
    for (TAdvOfficePage* Page : FAdvPages)
        Page->FAdvOfficePager = nullptr;
    FAdvPages.clear();
    delete FTabSettings;
    delete FTabScroller;
    delete FOfficeHint;
    delete FButtonSettings;
    delete FClosedPageList;
    for (TShortCutHintWindow* W : FShortCutHintWindows)
        delete W;
    delete FButtonsBkg;
    delete FMeasure;
}

// As with the pages, each default has to match the initial value of its field, because a property
// equal to its default is left out of the stream.
void TAdvOfficePager::Published(TPublisher& P) {
    using A = TAdvOfficePager;
    P.Prop("AdvOfficePagerStyler", &A::GetAdvOfficePagerStyler, &A::SetAdvOfficePagerStyler);
    P.Prop("ActivePage", &A::GetActivePage, &A::SetActivePage);
    P.Prop("AntiAlias", &A::GetAntiAlias, &A::SetAntiAlias).Default(aaClearType);
    P.Prop("ButtonSettings", &A::GetButtonSettings, &A::SetButtonSettings);
    P.Prop("CloseOnTab", &A::GetCloseOnTab, &A::SetCloseOnTab).Default(false);
    P.Prop("CloseOnTabPosition", &A::GetCloseOnTabPosition, &A::SetCloseOnTabPosition).Default(cpRight);
    P.Prop("ClosedListMenu", &A::GetClosedListMenu, &A::SetClosedListMenu);
    P.Prop("DisabledImages", &A::GetDisabledImages, &A::SetDisabledImages);
    P.Prop("FixedTabs", &A::GetFixedTabs, &A::SetFixedTabs).Default(0);
    P.Prop("FreeOnClose", &A::GetFreeOnClose, &A::SetFreeOnClose).Default(false);
    P.Prop("Glow", &A::GetGlow, &A::SetGlow).Default(true);
    P.Prop("Images", &A::GetImages, &A::SetImages);
    P.Prop("OfficeHint", &A::GetOfficeHint, &A::SetOfficeHint);
    P.Prop("PageMargin", &A::GetPageMargin, &A::SetPageMargin).Default(1);
    P.Prop("PageListMenu", &A::GetPageListMenu, &A::SetPageListMenu);
    P.Prop("RotateTabLeftRight", &A::GetRotateTabLeftRight, &A::SetRotateTabLeftRight).Default(true);
    P.Prop("ShowCloseOnNonSelectedTabs", &A::GetShowCloseOnNonSelectedTabs, &A::SetShowCloseOnNonSelectedTabs)
        .Default(false);
    P.Prop("ShowNonSelectedTabs", &A::GetShowNonSelectedTabs, &A::SetShowNonSelectedTabs).Default(false);
    // Without a default the value is written to the stream whatever it is.
    P.Prop("ShowShortCutHints", &A::GetShowShortCutHints, &A::SetShowShortCutHints).NoDefault();
    P.Prop("ShowTabHint", &A::GetShowTabHint, &A::SetShowTabHint).Default(false);
    P.Prop("TabPosition", &A::GetTabPosition, &A::SetTabPosition).Default(tpTop);
    P.Prop("TabReorder", &A::GetTabReorder, &A::SetTabReorder).Default(false);
    // TColor keeps blue in its highest byte, so the default 0xFF0000 is pure blue.
    P.Prop("TabReorderIndicatorColor", &A::GetTabReorderIndicatorColor, &A::SetTabReorderIndicatorColor)
        .Type(ColorTypeInfo())
        .Default(TColor(0xFF0000));
    P.Prop("TabSettings", &A::GetTabSettings, &A::SetTabSettings);
    P.Prop("Transparent", &A::GetTransparent, &A::SetTransparent).Default(false);
    P.Prop("Version", &A::GetVersion, &A::SetVersion);
    P.Prop("OnChanging", &A::OnChanging, &A::OnChanging);
    P.Prop("OnChange", &A::OnChange, &A::OnChange);
    P.Prop("OnTabClick", &A::OnTabClick, &A::OnTabClick);
    P.Prop("OnTabRightClick", &A::OnTabRightClick, &A::OnTabRightClick);
    P.Prop("OnTabDblClick", &A::OnTabDblClick, &A::OnTabDblClick);
    P.Prop("OnTabCheckBoxClick", &A::OnTabCheckBoxClick, &A::OnTabCheckBoxClick);
    P.Prop("OnTabMouseEnter", &A::OnTabMouseEnter, &A::OnTabMouseEnter);
    P.Prop("OnTabMouseLeave", &A::OnTabMouseLeave, &A::OnTabMouseLeave);
    P.Prop("OnTabMoved", &A::OnTabMoved, &A::OnTabMoved);
    P.Prop("OnDrawTab", &A::OnDrawTab, &A::OnDrawTab);
    P.Prop("OnClosePage", &A::OnClosePage, &A::OnClosePage);
    P.Prop("OnClosedPage", &A::OnClosedPage, &A::OnClosedPage);
    P.Prop("OnPageListClick", &A::OnPageListClick, &A::OnPageListClick);
    P.Prop("OnClosedListClick", &A::OnClosedListClick, &A::OnClosedListClick);
    P.Prop("OnFirstClick", &A::OnFirstClick, &A::OnFirstClick);
    P.Prop("OnLastClick", &A::OnLastClick, &A::OnLastClick);
    P.Prop("OnPrevClick", &A::OnPrevClick, &A::OnPrevClick);
    P.Prop("OnNextClick", &A::OnNextClick, &A::OnNextClick);
    // The framework's properties and events the pager publishes.
    P.Prop("Constraints", &TControl::GetConstraints, nullptr);
    P.Prop("DockSite", &TWinControl::GetDockSite, &TWinControl::SetDockSite).Default(false);
    P.Prop("PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    P.Prop("OnDockDrop", &TWinControl::OnDockDrop, &TWinControl::OnDockDrop);
    P.Prop("OnDockOver", &TWinControl::OnDockOver, &TWinControl::OnDockOver);
    P.Prop("OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
    P.Prop("OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
    P.Prop("OnUnDock", &TWinControl::OnUnDock, &TWinControl::OnUnDock);
    P.Prop("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    P.Prop("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    P.Prop("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
}

AnsiString TAdvOfficePager::GetVersion() const {
    // The four parts are joined with dots, giving 2.1.1.0.
    const Byte Major = 2, Minor = 1, Release = 1, Build = 0;
    return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Release) + "." +
           std::to_string(Build);
}

void TAdvOfficePager::SetParent(TWinControl* AParent) {
    // Only the direct parent is tested: a pager cannot sit straight on another pager, but it may
    // sit on one of its pages.
    if (dynamic_cast<TAdvOfficePager*>(AParent)) throw Exception("Invalid Parent");
    TCustomControl::SetParent(AParent);
    // A pager created in code gets no Loaded call, so its first parent marks it as ready. Until
    // FPropertiesLoaded is set, OnChanging does not fire.
    if (AParent && !FPropertiesLoaded && !IsDesigning() && !IsLoading()) {
        FPropertiesLoaded = true;
        UpdateButtons();
    }
}

void TAdvOfficePager::Loaded() {
    TCustomControl::Loaded();
    // From here on OnChanging may fire; the selection read from the stream was made without asking
    // the handler.
    FPropertiesLoaded = true;
    UpdateButtons();
    UpdateScroller();
}

// Pages are handed out first and in list order, which is how the stream keeps their order. Other
// controls follow only if Root owns them, so those that the pager creates for itself are not
// stored with the form.
void TAdvOfficePager::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (TAdvOfficePage* Page : FAdvPages)
        Proc(Page);
    for (Integer I = 0; I < GetControlCount(); ++I) {
        TControl* C = GetControl(I);
        if (!dynamic_cast<TAdvOfficePage*>(C) && C->GetOwner() == Root) Proc(C);
    }
}

void TAdvOfficePager::SetChildOrder(TComponent* Child, Integer Order) {
    // The counterpart of GetChildren: an order given from outside becomes a place in the page
    // list. Other children are ignored.
    if (auto* Page = dynamic_cast<TAdvOfficePage*>(Child)) Page->SetPageIndex(Order);
}

void TAdvOfficePager::DefineProperties(TFiler* Filer) {
    TCustomControl::DefineProperties(Filer);
    // These two flags live in the button settings but are stored with the pager itself. The final
    // true means that they are written in any case.
    Filer->DefineProperty(
        "NextPictureChanged", [this](TReader* R) { SetNextPictureChanged(R->ReadBoolean()); },
        [this](TWriter* W) { W->WriteBoolean(GetNextPictureChanged()); }, true);
    Filer->DefineProperty(
        "PrevPictureChanged", [this](TReader* R) { SetPrevPictureChanged(R->ReadBoolean()); },
        [this](TWriter* W) { W->WriteBoolean(GetPrevPictureChanged()); }, true);
}

bool TAdvOfficePager::GetNextPictureChanged() const {
    return FButtonSettings->GetNextPictureChanged();
}
void TAdvOfficePager::SetNextPictureChanged(bool Value) {
    FButtonSettings->SetNextPictureChanged(Value);
}
bool TAdvOfficePager::GetPrevPictureChanged() const {
    return FButtonSettings->GetPrevPictureChanged();
}
void TAdvOfficePager::SetPrevPictureChanged(bool Value) {
    FButtonSettings->SetPrevPictureChanged(Value);
}

// --- pages

TAdvOfficePage* TAdvOfficePager::GetPage(Integer Index) const {
    // An index out of range gives null and no error. GetActivePage relies on this when the active
    // index is -1, so its callers have to test the result.
    if (Index < 0 || Index >= GetPageCount()) return nullptr;
    return FAdvPages[static_cast<std::size_t>(Index)];
}

TAdvOfficePage* TAdvOfficePager::GetActivePage() const {
    return GetPage(FActivePageIndex);
}

Integer TAdvOfficePager::IndexOfPage(TAdvOfficePage* Page) const {
    // An unknown page gives -1. A null pointer is not in the list either, so
    // SetActivePage(nullptr) changes nothing.
    auto It = std::find(FAdvPages.begin(), FAdvPages.end(), Page);
    return It == FAdvPages.end() ? -1 : static_cast<Integer>(It - FAdvPages.begin());
}

void TAdvOfficePager::SetActivePage(TAdvOfficePage* Page) {
    Integer Index = IndexOfPage(Page);
    if (Index < 0) return;
    SelectPageByIndex(Index);
}

void TAdvOfficePager::SetActivePageIndex(Integer Value) {
    if (Value >= 0 && Value < GetPageCount()) SelectPageByIndex(Value);
}

// Brings the tab into view before switching. The scroll position counts visible tabs only: for
// index 4 with page 1 hidden, three visible tabs come before it, so the position becomes 3, or the
// scroller's maximum if that is smaller. The tabs stay scrolled even if the switch is then
// refused.
void TAdvOfficePager::SelectPageByIndex(Integer Index) {
    if (Index >= 0 && Index < GetPageCount() && GetTabRect(Index).Left == -1) {
        Integer Before = 0;
        for (Integer I = 0; I < Index; ++I)
            if (FAdvPages[I]->GetTabVisible()) ++Before;
        FTabScroller->SetPosition(std::min(Before, FTabScroller->GetMax()));
    }
    SwitchToPageIndex(Index);
    InvalidateTabRow();
}

// Makes a page active in a fixed order: OnChanging, hide the old page, OnHide, set the new index,
// show the new page, OnShow, OnChange. Handlers can rely on this order, so keep it when adding
// steps.
void TAdvOfficePager::SwitchToPageIndex(Integer Index) {
    if (Index < 0 || Index >= GetPageCount()) return;
    // Selecting the active page again does nothing, except when it is the only page: then the
    // whole switch runs and its events fire again.
    if (Index == FActivePageIndex && GetPageCount() != 1) return;
    if (FShortCutHintsShowing) HideAllShortCutHints();
    bool AllowChange = true;
    // The handler may refuse by clearing AllowChange. Nothing has been hidden or moved by then, so
    // returning leaves the pages as they were.
    if (OnChanging && FPropertiesLoaded && !IsDestroying())
        OnChanging(this, FActivePageIndex, Index, AllowChange);
    if (!AllowChange) return;

    TCustomForm* Form = GetParentForm(this);
    TAdvOfficePage* Old = GetActivePage();
    bool FocusInside = false;
    if (Form && Old) {
        TWinControl* Active = Form->GetActiveControl();
        // Noted before the old page is hidden, because hiding it can take the focus away from its
        // controls.
        FocusInside = Active && (Active == Old || Old->ContainsControl(Active));
    }
    if (Old) {
        // The index still points to the old page here, so an OnHide handler sees it as the active
        // one.
        Old->SetVisible(false);
        if (Old->FOnHide) Old->FOnHide(Old);
    }
    TAdvOfficePage* Previous = Old;
    FActivePageIndex = Index;
    UpdateButtons();

    TAdvOfficePage* New = GetActivePage();
    // In a hidden pager the new page is only recorded as active; CMVisibleChanged shows it once
    // the pager appears.
    const bool Shown = GetVisible() || IsDesigning();
    // The pager fires OnShow itself, once per switch, never the showing
    // notification.
    TNotifyEvent SavedOnShow;
    if (New) {
        SavedOnShow = New->FOnShow;
        New->FOnShow = nullptr;
    }
    if (New && Shown) {
        // CanFocus needs a visible page. An empty page is shown early so that it can take the
        // focus itself. A page with controls is normally still hidden at this point, so the pager
        // holds the focus until SelectFirst moves it into the page.
        if (New->GetControlCount() == 0) {
            New->SetVisible(true);
            New->BringToFront();
        }
        if (Form && Previous && FocusInside) {
            if (New->CanFocus())
                Form->SetActiveControl(New);
            else
                Form->SetActiveControl(this);
        }
        New->SetVisible(true);
        New->BringToFront();
        if (!IsDesigning() && Form && FocusInside) New->SelectFirst();
    }
    if (New) {
        // The handler must be back in place before the test below, which reads it.
        New->FOnShow = SavedOnShow;
        if (Shown && !IsLoading() && HandleAllocated() && GetVisible() && New->FOnShow && New->GetVisible())
            New->FOnShow(New);
    }
    // Unlike OnShow this also fires when the pager is hidden, as the active page has changed all
    // the same.
    if (OnChange && !IsLoading() && !IsDestroying()) OnChange(this);
}

// Moves to the nearest page in the given direction whose tab is visible and enabled, wrapping at
// the ends. If no other page qualifies, or none is active, the selection stays.
void TAdvOfficePager::SelectNextPage(bool Forward) {
    const Integer Count = GetPageCount();
    if (FActivePageIndex < 0 || FActivePageIndex >= Count) return;
    Integer I = FActivePageIndex;
    for (Integer Step = 0; Step < Count; ++Step) {
        // Adding Count keeps the backward step from going negative: with 4 pages, going back from
        // 0 gives (0 - 1 + 4) % 4 = 3.
        I = Forward ? (I + 1) % Count : (I - 1 + Count) % Count;
        TAdvOfficePage* P = FAdvPages[I];
        if (I != FActivePageIndex && P->GetTabVisible() && P->GetTabEnabled()) {
            SelectPageByIndex(I);
            return;
        }
    }
}

// Takes a page into the list and under the pager's window, and returns its index. A page already
// listed is not added twice, so a repeated call only refreshes its place and looks. The new page
// is not selected.
Integer TAdvOfficePager::AddPage(TAdvOfficePage* Page) {
    if (IndexOfPage(Page) < 0) FAdvPages.push_back(Page);
    // In the designer a page without its own look takes over the current styler's, so its
    // appearance properties show what is on screen.
    if (IsDesigning() && FCurrentStyler) {
        if (!Page->GetUsePageAppearance())
            Page->GetPageAppearance()->Assign(FCurrentStyler->GetPageAppearance());
        if (!Page->GetUseTabAppearance())
            Page->GetTabAppearance()->Assign(FCurrentStyler->GetTabAppearance());
    }
    Page->FAdvOfficePager = this;
    // True when AddPage is called directly; SetAdvOfficePager has already set the parent. The base
    // method is called by name to get round the page's own SetParent, which would treat this as a
    // move.
    if (Page->GetParent() != this) {
        Page->FUpdatingParent = true;
        Page->TCustomControl::SetParent(this);
        Page->FUpdatingParent = false;
    }
    Page->SetBoundsRect(GetPageRect());
    // Only the active page may be visible, since all pages share the same rectangle.
    if (Page != GetActivePage()) Page->SetVisible(false);
    InvalidateTabRow();
    if (TAdvOfficePage* Active = GetActivePage()) {
        Active->BringToFront();
        Active->Invalidate();
    }
    UpdateScroller();
    return IndexOfPage(Page);
}

// Takes the page out of the list without freeing it, and keeps a neighbour active. The page's
// destructor relies on this, as do moves to another pager.
void TAdvOfficePager::RemovePage(TAdvOfficePage* Page) {
    Integer Index = IndexOfPage(Page);
    if (Index < 0) return;
    // While the pager is being destroyed the page is only unlinked, with no selection, layout or
    // events.
    if (IsDestroying()) {
        FAdvPages.erase(FAdvPages.begin() + Index);
        Page->FAdvOfficePager = nullptr;
        return;
    }
    Integer Select = FActivePageIndex;
    if (Index < FActivePageIndex) --Select;
    // The next page is selected while the old one is still in the list, so OnHide and the focus
    // handling run for a valid page.
    if (Page == GetActivePage()) SelectNextPage(true);
    Integer Closed = FClosedPageList->IndexOf(Page->GetName());
    if (Closed >= 0) FClosedPageList->Delete(Closed);
    // The active index may have moved with the selection above.
    Integer ActiveBefore = FActivePageIndex;
    FAdvPages.erase(FAdvPages.begin() + Index);
    // Erasing shifts later pages down by one. With A, B, C and B active, removing B first selects
    // C at 2, which then becomes 1. The call with Select, also 1, finds it active already and
    // changes nothing. If no other page could be selected, the index becomes -1 for the moment.
    if (ActiveBefore == Index)
        FActivePageIndex = -1;
    else if (ActiveBefore > Index)
        FActivePageIndex = ActiveBefore - 1;
    Page->FAdvOfficePager = nullptr;
    if (Page->FCloseButton) {
        // Handed over rather than deleted on the spot, since the removal may come from a click on
        // this very button.
        PostCloseButtonDestroy(Page->FCloseButton);
        Page->FCloseButton = nullptr;
    }
    SelectPageByIndex(Select);
    if (!IsDestroying()) {
        UpdateButtons();
        UpdateScroller();
    }
    InvalidateTabRow();
    Invalidate();
    if (TAdvOfficePage* Active = GetActivePage()) Active->Invalidate();
}

// ToIndex is the place the page has afterwards, because it is inserted after the erase: moving 0
// to 2 in A, B, C, D gives B, C, A, D. Indices out of range are ignored.
void TAdvOfficePager::MovePage(Integer FromIndex, Integer ToIndex) {
    const Integer Count = GetPageCount();
    if (FromIndex < 0 || FromIndex >= Count || ToIndex < 0 || ToIndex >= Count) return;
    TAdvOfficePage* Active = GetActivePage();
    TAdvOfficePage* Moved = FAdvPages[FromIndex];
    FAdvPages.erase(FAdvPages.begin() + FromIndex);
    FAdvPages.insert(FAdvPages.begin() + ToIndex, Moved);
    // The active page keeps being active at its new index.
    FActivePageIndex = IndexOfPage(Active);
    // The index is already right, so with several pages this only scrolls the active tab into view
    // and fires no change events. Without an active page it does nothing.
    SetActivePage(Active);
    UpdateScroller();
    // Fires even when both indices are equal.
    if (OnTabMoved) OnTabMoved(this, FromIndex, ToIndex);
}

void TAdvOfficePager::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // References are dropped even while the pager itself goes, so that
    // nothing reaches a component already freed.
    if (AComponent == FAdvOfficePagerStyler) {
        // Cleared before the setter is called, so that it does not call UnregisterPager on a
        // styler that is being freed.
        FAdvOfficePagerStyler = nullptr;
        FCurrentStyler = FInternalStyler;
        if (!IsDestroying()) SetAdvOfficePagerStyler(nullptr);
    }
    if (AComponent == FImages) FImages = nullptr;
    if (AComponent == FDisabledImages) FDisabledImages = nullptr;
    if (AComponent == FPageListMenu) FPageListMenu = nullptr;
    if (AComponent == FClosedListMenu) FClosedListMenu = nullptr;
    if (IsDestroying()) return;
    if (AComponent == GetPopupMenu()) SetPopupMenu(nullptr);
    // A page whose destructor has already taken it out is no longer in the list, and RemovePage
    // then returns at once.
    if (auto* Page = dynamic_cast<TAdvOfficePage*>(AComponent)) RemovePage(Page);
}

// --- styler

void TAdvOfficePager::SetAdvOfficePagerStyler(TCustomAdvOfficePagerStyler* Value) {
    // Null is let through even when no styler is set, because Notification clears the pointer
    // first and still needs the refresh below.
    if (Value && Value == FAdvOfficePagerStyler) return;
    if (FAdvOfficePagerStyler && FAdvOfficePagerStyler != FInternalStyler)
        FAdvOfficePagerStyler->UnregisterPager(this);
    FAdvOfficePagerStyler = Value;
    if (Value) {
        Value->RegisterPager(this);
        // Makes Notification run when the styler is freed, which brings back the built-in one.
        Value->FreeNotification(this);
        FCurrentStyler = Value;
    } else {
        FCurrentStyler = FInternalStyler;
    }
    if (!IsDestroying() && !IsLoading()) InvalidatePages();
    StylerChanged(0);
    SetPopupMenu(GetPopupMenu());
    Invalidate();
}

// Reacts to a styler change by its kind. Everything is repainted in any case; page and glow button
// changes also renew the buttons, and a font change needs the full layout, as it alters the size
// of the tabs.
void TAdvOfficePager::StylerChanged(Integer Kind) {
    if (!FCurrentStyler) return;
    if (IsDesigning())
        for (TAdvOfficePage* Page : FAdvPages) {
            if (!Page->GetUsePageAppearance())
                Page->GetPageAppearance()->Assign(FCurrentStyler->GetPageAppearance());
            if (!Page->GetUseTabAppearance())
                Page->GetTabAppearance()->Assign(FCurrentStyler->GetTabAppearance());
        }
    Invalidate();
    if (TAdvOfficePage* Active = GetActivePage()) Active->Invalidate();
    if (Kind == pscPage || Kind == pscGlowButtons) UpdateButtons();
    if (Kind == pscFont) TabSettingsChanged(this);
}

// A tab setting can change the height of the tab row and with it the page area, so pages, buttons
// and scroller are all worked out again. StylerChanged uses this for a new font as well; the
// argument is ignored.
void TAdvOfficePager::TabSettingsChanged(TObject*) {
    PlacePages();
    UpdateButtons();
    UpdateScroller();
    Invalidate();
    if (TAdvOfficePage* Active = GetActivePage()) Active->Invalidate();
}

void TAdvOfficePager::InvalidatePages() {
    for (TAdvOfficePage* Page : FAdvPages)
        Page->Invalidate();
}

// --- plain properties

void TAdvOfficePager::SetAntiAlias(TAntiAlias Value) {
    if (FAntiAlias == Value) return;
    FAntiAlias = Value;
    Invalidate();
}

void TAdvOfficePager::SetButtonSettings(TPageButtonSettings* Value) {
    FButtonSettings->Assign(Value);
    Invalidate();
    if (TAdvOfficePage* Active = GetActivePage()) Active->Invalidate();
}

void TAdvOfficePager::SetCloseOnTab(bool Value) {
    if (FCloseOnTab == Value) return;
    FCloseOnTab = Value;
    UpdateScroller();
    Invalidate();
}

void TAdvOfficePager::SetCloseOnTabPosition(TCloseOnTabPos Value) {
    if (FCloseOnTabPos == Value) return;
    FCloseOnTabPos = Value;
    UpdateButtons();
    Invalidate();
}

void TAdvOfficePager::SetClosedListMenu(TPopupMenu* Value) {
    FClosedListMenu = Value;
    // Asks to be told when the menu is freed, so that Notification can clear the pointer. The
    // other menu and both image lists depend on the same request.
    if (Value) Value->FreeNotification(this);
}

void TAdvOfficePager::SetPageListMenu(TPopupMenu* Value) {
    FPageListMenu = Value;
    if (Value) Value->FreeNotification(this);
}

void TAdvOfficePager::SetDisabledImages(TCustomImageList* Value) {
    FDisabledImages = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
    if (TAdvOfficePage* Active = GetActivePage()) Active->Invalidate();
}

void TAdvOfficePager::SetImages(TCustomImageList* Value) {
    FImages = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
    if (TAdvOfficePage* Active = GetActivePage()) Active->Invalidate();
}

void TAdvOfficePager::SetFixedTabs(Integer Value) {
    if (Value < 0) Value = 0;
    // A value that would fix all tabs falls back to 0 and is not clamped: with 3 pages, 2 is kept
    // and 3 becomes 0. During loading the pages may not have been read yet, so the value is taken
    // as it is.
    if (Value >= GetPageCount() && !IsLoading()) Value = 0;
    FFixedTabs = Value;
    if (!IsDesigning()) {
        // Fixed tabs stand at the start of the row, so scrolling begins again from there.
        if (Value > 0) FTabScroller->SetPosition(0);
        UpdateScroller();
    }
    Invalidate();
}

void TAdvOfficePager::SetOfficeHint(TAdvHintInfo* Value) {
    FOfficeHint->Assign(Value);
}

void TAdvOfficePager::SetPageMargin(Integer Value) {
    if (FPageMargin == Value) return;
    FPageMargin = Value;
    UpdateScroller();
    Invalidate();
}

void TAdvOfficePager::SetRotateTabLeftRight(bool Value) {
    if (FRotateTabLeftRight == Value) return;
    FRotateTabLeftRight = Value;
    UpdateScroller();
    Invalidate();
}

void TAdvOfficePager::SetShowCloseOnNonSelectedTabs(bool Value) {
    if (FShowCloseOnNonSelectedTabs == Value) return;
    FShowCloseOnNonSelectedTabs = Value;
    UpdateScroller();
    InvalidateTabRow();
}

void TAdvOfficePager::SetShowNonSelectedTabs(bool Value) {
    FShowNonSelectedTabs = Value;
    InvalidateTabRow();
}

void TAdvOfficePager::SetTabPosition(TTabPosition Value) {
    if (FTabPosition == Value) return;
    FTabPosition = Value;
    // The page area depends on the side the tabs are on, so the pages have to be placed again.
    PlacePages();
    UpdateScroller();
    Invalidate();
    if (TAdvOfficePage* Active = GetActivePage()) Active->Invalidate();
    delete FArrow;
    FArrow = nullptr;
}

void TAdvOfficePager::SetTabSettings(TPagerTabSettings* Value) {
    // No repaint is needed here: changes in the settings object come back through
    // TabSettingsChanged, which the constructor attached.
    FTabSettings->Assign(Value);
}

void TAdvOfficePager::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    Invalidate();
}

// --- messages

void TAdvOfficePager::CMVisibleChanged(TMessage& M) {
    TCustomControl::CMVisibleChanged(M);
    // Only the active page follows the pager; the others stay hidden. This also shows a page that
    // was selected while the pager was invisible.
    if (TAdvOfficePage* Active = GetActivePage()) Active->SetVisible(GetVisible());
}

void TAdvOfficePager::WMSize(TMessage& M) {
    TCustomControl::WMSize(M);
    // Runs after the base class has handled the new size, as the page rectangle follows from it.
    PlacePages();
    UpdateScroller();
    if (FButtonSettings->GetClosedListButton()) UpdateClosedListButton();
}

void TAdvOfficePager::AlignControls(TControl* AControl, TRect& Rect) {
    TCustomControl::AlignControls(AControl, Rect);
    // Comes last so that the pages end up in the page rectangle whatever the general alignment did
    // to them.
    PlacePages();
}
