/*
 * Lets pagers share one set of tab, page and glow-button appearances and tells them what changed.
 * A change in an appearance object arrives through a handler set in the constructor, becomes a
 * change kind and goes through NotifyPagers to the registered pagers. The list refers to the
 * pagers without owning them. The office styler builds on this: SetStyle has ApplyPagerStyle write
 * the colours and then sends a page change. Its notifier window passes theme messages to
 * ThemeChanged, which selects a style when AutoThemeAdapt is on.
 */
#include "controls/pager/AdvOfficePagerStylers.h"

#include "controls/GlowButtonAppearance.h"
#include "controls/pager/AdvOfficePager.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/WindowDefs.h"

// --- TCustomAdvOfficePagerStyler

TCustomAdvOfficePagerStyler::TCustomAdvOfficePagerStyler(TComponent* AOwner) : TComponent(AOwner) {
    // Created before the handlers below are attached, because they all end in NotifyPagers, which
    // reads this list.
    FPagers = new TDbgList();
    FTabAppearance = new TTabAppearance();
    FTabAppearance->SetOnChange(TNotifyEvent(this, &TCustomAdvOfficePagerStyler::TabAppearanceChanged));
    FTabAppearance->SetOnFontChange(TNotifyEvent(this, &TCustomAdvOfficePagerStyler::TabFontChanged));
    FPageAppearance = new TVistaBackground();
    FPageAppearance->SetOnChange(TNotifyEvent(this, &TCustomAdvOfficePagerStyler::PageAppearanceChanged));
    FGlowButtonAppearance = new TGlowButtonAppearance();
    FGlowButtonAppearance->SetOnChange(
        TNotifyEvent(this, &TCustomAdvOfficePagerStyler::GlowButtonAppearanceChanged));
}

TCustomAdvOfficePagerStyler::~TCustomAdvOfficePagerStyler() {
    if (IsDesigning()) {
        // Runs from the end, so an entry that leaves the list while its pager is being unbound
        // does not shift those still to be visited.
        for (Integer I = FPagers->GetCount() - 1; I >= 0; --I) {
            auto* Pager = dynamic_cast<TAdvOfficePager*>(static_cast<TObject*>(FPagers->Get(I)));
            if (Pager && Pager->GetAdvOfficePagerStyler() == this && !Pager->IsDestroying())
                Pager->SetAdvOfficePagerStyler(nullptr);
        }
    }
    // Frees the list only; the pagers in it belong to others.
    delete FPagers;
    delete FTabAppearance;
    delete FPageAppearance;
    delete FGlowButtonAppearance;
}

void TCustomAdvOfficePagerStyler::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TCustomAdvOfficePagerStyler*>(Source);
    if (!S) {
        TComponent::Assign(Source);
        return;
    }
    FTabAppearance->Assign(S->FTabAppearance);
    FPageAppearance->Assign(S->FPageAppearance);
    // Uses the setter rather than the field, so this styler's own pagers hear of the new value.
    SetRoundEdges(S->FRoundEdges);
}

void TCustomAdvOfficePagerStyler::RegisterPager(TComponent* Pager) {
    FPagers->Add(Pager);
}

void TCustomAdvOfficePagerStyler::UnregisterPager(TComponent* Pager) {
    FPagers->Remove(Pager);
}

void TCustomAdvOfficePagerStyler::NotifyPagers(Integer Kind) {
    // The destructor frees the list and the appearances, so nothing is sent once destruction has
    // begun.
    if (IsDestroying()) return;
    for (Integer I = 0; I < FPagers->GetCount(); ++I)
        if (auto* Pager = dynamic_cast<TAdvOfficePager*>(static_cast<TObject*>(FPagers->GetItemsEx(I))))
            Pager->StylerChanged(Kind);
}

void TCustomAdvOfficePagerStyler::SetRoundEdges(bool Value) {
    FRoundEdges = Value;
    NotifyPagers(pscRoundEdges);
}

void TCustomAdvOfficePagerStyler::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // A component being freed must leave the list, or the next NotifyPagers would call into a dead
    // pager.
    if (!IsDestroying() && Operation == opRemove) FPagers->Remove(AComponent);
}

void TCustomAdvOfficePagerStyler::TabAppearanceChanged(TObject*) {
    NotifyPagers(pscTabs);
}
void TCustomAdvOfficePagerStyler::TabFontChanged(TObject*) {
    NotifyPagers(pscFont);
}
void TCustomAdvOfficePagerStyler::PageAppearanceChanged(TObject*) {
    NotifyPagers(pscPage);
}
void TCustomAdvOfficePagerStyler::GlowButtonAppearanceChanged(TObject*) {
    NotifyPagers(pscGlowButtons);
}

// --- TNotifierWindow

void TNotifierWindow::Published(TPublisher& P) {
    P.Prop("OnThemeChange", &TNotifierWindow::GetOnThemeChange, &TNotifierWindow::SetOnThemeChange);
}

void TNotifierWindow::WndProc(TMessage& Message) {
    // The handler runs before the inherited processing, and the message is passed on whether or
    // not a handler is set.
    if (Message.Msg == WM_THEMECHANGED && FOnThemeChange) FOnThemeChange(this);
    TWinControl::WndProc(Message);
}

// --- TAdvOfficePagerOfficeStyler

TAdvOfficePagerOfficeStyler::TAdvOfficePagerOfficeStyler(TComponent* AOwner)
    : TCustomAdvOfficePagerStyler(AOwner) {
    FNotifierWindow = new TNotifierWindow(this);
    // A window needs a parent to hear of theme changes.
    for (TComponent* C = AOwner; C; C = dynamic_cast<TComponent*>(C->GetOwner()))
        if (auto* W = dynamic_cast<TWinControl*>(C)) {
            // Takes the nearest windowed control, starting with AOwner itself: a form as owner
            // becomes the parent at once, while a non-visual owner is passed over for its own
            // owner. If the chain holds none, no parent is set.
            FNotifierWindow->SetParent(W);
            break;
        }
    FNotifierWindow->SetOnThemeChange(TNotifyEvent(this, &TAdvOfficePagerOfficeStyler::ThemeChanged));
    // The first assignment makes the second differ, so that a new styler
    // carries the default style's colours.
    SetStyle(psWindowsXP);
    // Nothing of the Windows XP pass remains, since both styles write the same set of properties.
    SetStyle(psOffice2003Blue);
}

void TAdvOfficePagerOfficeStyler::Published(TPublisher& P) {
    using S = TAdvOfficePagerOfficeStyler;
    // Keep this default equal to the style the constructor ends with. Style stands ahead of the
    // appearances because SetStyle overwrites their colours; set in this order, individually
    // chosen colours survive.
    P.Prop("Style", &S::GetStyle, &S::SetStyle).Default(psOffice2003Blue);
    P.Prop("AutoThemeAdapt", &S::GetAutoThemeAdapt, &S::SetAutoThemeAdapt).Default(false);
    P.Prop("PageAppearance", &S::GetPageAppearance, &S::SetPageAppearance);
    P.Prop("TabAppearance", &S::GetTabAppearance, &S::SetTabAppearance);
    P.Prop("GlowButtonAppearance", &S::GetGlowButtonAppearance, &S::SetGlowButtonAppearance);
}

void TAdvOfficePagerOfficeStyler::SetComponentStyle(Byte AStyle) {
    // Takes the enum's ordinal: 15 (psOffice2010Black) is the highest accepted and 16 is ignored,
    // so the order of the enum matters to callers.
    if (AStyle <= psOffice2010Black) SetStyle(static_cast<TOfficePagerStyle>(AStyle));
}

void TAdvOfficePagerOfficeStyler::SetTabAppearance(TTabAppearance* Value) {
    // The styler keeps its own object, with its change handlers, and only takes over the settings;
    // Value stays the caller's.
    GetTabAppearance()->Assign(Value);
}
void TAdvOfficePagerOfficeStyler::SetPageAppearance(TVistaBackground* Value) {
    GetPageAppearance()->Assign(Value);
}
void TAdvOfficePagerOfficeStyler::SetGlowButtonAppearance(TGlowButtonAppearance* Value) {
    GetGlowButtonAppearance()->Assign(Value);
}

void TAdvOfficePagerOfficeStyler::SetStyle(TOfficePagerStyle Value) {
    // Selecting the current style again does nothing, so colours edited since then are not reset.
    if (FStyle == Value) return;
    FStyle = Value;
    // Set first because psCustom applies no row: going from psOffice2003Classic (80) to psCustom
    // brings the factor back to 50. Other styles overwrite it with their own.
    SetBlendFactor(50);
    ApplyPagerStyle(this, Value);
    // SetBlendFactor does not notify, so this closing message lets the pagers pick up the final
    // factor along with the colours.
    NotifyPagers(pscPage);
}

void TAdvOfficePagerOfficeStyler::Loaded() {
    TCustomAdvOfficePagerStyler::Loaded();
    // Waits until loading is over, when FAutoThemeAdapt has its stored value. At design time the
    // chosen style is left alone.
    if (!IsDesigning()) ThemeChanged(this);
}

void TAdvOfficePagerOfficeStyler::ThemeChanged(TObject*) {
    if (!FAutoThemeAdapt) return;
    switch (CurrentXPTheme()) {
    case 1:
        SetStyle(psOffice2003Blue);
        break;
    case 2:
        SetStyle(psOffice2003Olive);
        break;
    case 3:
        SetStyle(psOffice2003Silver);
        break;
    default:
        SetStyle(psWindowsXP);
        break;
    }
}

// This platform's windows carry no visual-styles colour schemes.
Integer CurrentXPTheme() {
    // Leads ThemeChanged to its default branch: with AutoThemeAdapt on, the style becomes
    // psWindowsXP.
    return 0;
}
