// The pager's mouse side: the hot, pressed and clicked tab and its events,
// the per-tab fade on hover and selection, the pulse of glowing tabs, tab
// hints, the tab check box, and reordering tabs by dragging.
#include "controls/pager/AdvOfficePager.h"
#include "controls/pager/AdvOfficePagerHelpers.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"

using namespace AdvOfficePagerTypes;

namespace {
// Right and Bottom are exclusive: with Left 0 and Right 80, X = 79 is inside and X = 80 is not, so
// two rectangles that share an edge do not both claim a point.
bool Inside(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}
constexpr Cardinal FadeInterval = 50;
constexpr Cardinal PulseInterval = 70;
} // namespace

// A positive Step fades in, a negative one fades out. A running timer is kept and just gets the
// new step, so a fade turns round from where it stands: at level 60 a step of -20 leads to 40 on
// the next tick. Without FGlow no timer is made and the colours change at once. The caller sets
// FGlowState, which tells FadeTimerTick which level to move.
void TAdvOfficePager::StartFade(Integer Index, Integer Step) {
    TAdvOfficePage* Page = GetPage(Index);
    if (!Page) return;
    if (!Page->FTimer && FGlow) {
        Page->FTimer = new TTimer(this);
        Page->FTimer->SetInterval(FadeInterval);
        Page->FTimer->SetOnTimer(TNotifyEvent(Page, &TAdvOfficePage::FadeTimerTick));
        Page->FTimer->SetEnabled(true);
    }
    Page->FTimeInc = Step;
}

void TAdvOfficePager::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // Any earlier press is forgotten first, so a click outside the tabs leaves no tab marked as
    // pressed.
    FDownPageIndex = -1;
    if (!Inside(GetTabRowRect(), X, Y)) return;
    const Integer I = TabAtPos(X, Y);
    if (I < 0) return;
    // The click events come before the page switch, so a handler still sees the old active page.
    if (Button == mbLeft && OnTabClick) OnTabClick(this, I);
    if (Button == mbRight && OnTabRightClick) OnTabRightClick(this, I);
    TAdvOfficePage* Page = FAdvPages[I];
    // The left and right buttons both switch pages. A press on the active tab, a press on a
    // disabled one or a middle click ends in the other branch, which records the tab as pressed.
    if (Button != mbMiddle && I != FActivePageIndex && Page->GetTabEnabled()) {
        SwitchToPageIndex(I);
        if (!IsDesigning()) {
            StartFade(I, 20);
            // State 1 makes the timer run the selection fade instead of the hover fade.
            Page->FGlowState = 1;
        }
        Invalidate();
    } else {
        FDownPageIndex = I;
        InvalidateTabRow();
    }
    if (Button == mbLeft && Page->GetTabEnabled() && FTabReorder) {
        // False with a threshold of 4 delays the drag until the mouse has moved that many pixels,
        // so a plain click stays a click.
        BeginDrag(false, 4);
        if (!IsDesigning()) CreateReorderIndicator();
    }
}

void TAdvOfficePager::LeaveHotTab(Integer Hot) {
    if (OnTabMouseLeave) OnTabMouseLeave(this, Hot);
    // The index was stored on an earlier move, and pages may have gone since, so it is checked
    // before FAdvPages is read.
    if (Hot >= 0 && Hot < GetPageCount()) {
        StartFade(Hot, -20);
        FAdvPages[Hot]->FGlowState = 0;
    }
    FHotPageIndex = -1;
    InvalidateTabRow();
}

void TAdvOfficePager::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    // Leaving the row towards the page returns here with the hot tab still set. CMMouseLeave or
    // the cursor check in FadeTimerTick clears it later.
    if (IsDesigning() || !Inside(GetTabRowRect(), X, Y)) return;
    const Integer I = TabAtPos(X, Y);
    // The hint tab is tracked apart from the hot tab, because a disabled tab can show a hint but
    // does not become hot. Cancelling the old hint makes room for the new tab's text.
    if (I >= 0 && I != FHintPageIndex) {
        FHintPageIndex = I;
        Application->CancelHint();
    }
    if (I >= 0 && I != FHotPageIndex) {
        // Sliding onto another tab drops the pressed look of the first one.
        if (FDownPageIndex >= 0) {
            FDownPageIndex = -1;
            InvalidateTabRow();
        }
        // The old tab is left before the new one is entered, so the events arrive as leave, then
        // enter.
        if (FHotPageIndex >= 0) LeaveHotTab(FHotPageIndex);
        if (OnTabMouseEnter) OnTabMouseEnter(this, I);
        if (FAdvPages[I]->GetTabEnabled()) {
            FHotPageIndex = I;
            StartFade(I, 20);
            Invalidate();
            FAdvPages[I]->FGlowState = 0;
        }
    } else if (I < 0 && FHotPageIndex >= 0) {
        if (FDownPageIndex >= 0) {
            FDownPageIndex = -1;
            InvalidateTabRow();
        }
        LeaveHotTab(FHotPageIndex);
    }
    if (I < 0) {
        FHintPageIndex = -1;
        Application->CancelHint();
    }
}

void TAdvOfficePager::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (!IsDesigning() && FArrow) FArrow->SetVisible(false);
    if (FDownPageIndex >= 0) {
        FDownPageIndex = -1;
        InvalidateTabRow();
    }
    if (!Inside(GetTabRowRect(), X, Y)) return;
    const Integer I = TabAtPos(X, Y);
    if (I >= 0 && PtInCheckBox(I, X, Y)) {
        TAdvOfficePage* Page = FAdvPages[I];
        // The box is toggled before the event, so the handler reads the new state.
        Page->SetChecked(!Page->GetChecked());
        if (OnTabCheckBoxClick) OnTabCheckBoxClick(this, I);
        InvalidateTab(I);
    }
}

void TAdvOfficePager::CMMouseLeave(TMessage& M) {
    TCustomControl::CMMouseLeave(M);
    FHintPageIndex = -1;
    if (IsDesigning()) return;
    // The message carries no position, so the cursor is read from the system and converted to
    // client coordinates.
    TPoint P{};
    GetCursorPos(&P);
    P = ScreenToClient(P);
    TRect Strip = GetTabStripRect();
    // The 4 pixels next to the page count as outside, so a pointer crossing from the tabs to the
    // page is taken as having left.
    switch (FTabPosition) {
    case tpTop:
        Strip.Bottom -= 4;
        break;
    case tpBottom:
        Strip.Top += 4;
        break;
    case tpLeft:
        Strip.Right -= 4;
        break;
    case tpRight:
        Strip.Left += 4;
        break;
    }
    // A leave can also arrive when the pointer moves onto a child control within the strip; the
    // hot tab then stays.
    if (Inside(Strip, P.X, P.Y)) return;
    // The active tab loses its hot look without a fade.
    if (FHotPageIndex >= 0 && FHotPageIndex == FActivePageIndex) {
        FHotPageIndex = -1;
        Invalidate();
        return;
    }
    if (FHotPageIndex >= 0 && FHotPageIndex < GetPageCount()) {
        StartFade(FHotPageIndex, -20);
        FAdvPages[FHotPageIndex]->FGlowState = 0;
    }
    FHotPageIndex = -1;
    InvalidateTabRow();
}

void TAdvOfficePager::CMHintShow(TMessage& M) {
    TCustomControl::CMHintShow(M);
    auto* Info = reinterpret_cast<THintInfo*>(M.LParam);
    if (!Info) return;
    if (!FShowTabHint) {
        Info->HintStr = "";
        return;
    }
    // With no tab under the mouse the index is -1 and the text set by the inherited handler stays.
    if (FHintPageIndex >= 0 && FHintPageIndex < GetPageCount())
        Info->HintStr = FAdvPages[FHintPageIndex]->GetTabHint();
}

void TAdvOfficePager::CMDesignHitTest(TMessage& M) {
    TCustomControl::WndProc(M);
    if (!IsDesigning() || !(M.WParam & MK_LBUTTON)) return;
    // The casts to SmallInt keep the sign: a low word of 0xFFFF becomes -1, not 65535.
    const Integer X = static_cast<SmallInt>(M.LParam & 0xFFFF),
                  Y = static_cast<SmallInt>((M.LParam >> 16) & 0xFFFF);
    // A result of 1 makes the form designer pass the mouse message to the control, so tabs can be
    // clicked at design time.
    if (Inside(GetTabRowRect(), X, Y) && TabAtPos(X, Y) >= 0) M.Result = 1;
}

bool TAdvOfficePager::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool Handled = TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
    if (Handled) return true;
    // The wheel scrolls the tab row when it does not fit.
    if (!FTabScroller->GetVisible()) return false;
    if (WheelDelta < 0)
        ScrollNext();
    else
        ScrollPrev();
    UpdateButtons();
    return true;
}

// --- fades and pulse

void TAdvOfficePage::FadeTimerTick(TObject*) {
    TAdvOfficePager* Pager = FAdvOfficePager;
    if (!Pager) return;
    // FGlowState picks the level to move: 1 moves FStepMouse (selection), 0 moves FStepHover
    // (hover), and 2 means at rest. From 0 in steps of 20, FStepMouse passes 100 on the sixth
    // tick, about 300 ms.
    if (FGlowState == 1) {
        FStepMouse += FTimeInc;
        if ((FStepMouse > 100 && FTimeInc > 0) || (FStepMouse < 0 && FTimeInc < 0)) {
            delete FTimer;
            FTimer = nullptr;
            FGlowState = 2;
            FStepMouse = 0;
            return;
        }
        Pager->InvalidateTabRow();
        return;
    }
    if (FGlowState != 0) return;
    FStepHover += FTimeInc;
    // Once full, the level is held at 120 and the timer keeps running to watch the cursor. When
    // the cursor is off the tab, the step turns to -20 and the next ticks fade out: 100, 80, down
    // to 0, then -20, where the fade ends.
    if (FStepHover > 100 && FTimeInc > 0) {
        FStepHover = 120;
        TPoint P{};
        GetCursorPos(&P);
        P = Pager->ScreenToClient(P);
        TRect R = Pager->GetTabRect(GetPageIndex());
        if (!(P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom)) {
            FTimeInc = -20;
            FGlowState = 0;
            Pager->FHotPageIndex = -1;
            return;
        }
        FStepMouse = 0;
        return;
    }
    if (FStepHover < 0 && FTimeInc < 0) {
        delete FTimer;
        FTimer = nullptr;
        FGlowState = 2;
        Pager->InvalidateTabRow();
        FStepMouse = 0;
        // The next fade in starts from -20, so its first tick gives level 0.
        FStepHover = -20;
        return;
    }
    Pager->InvalidateTabRow();
}

bool TAdvOfficePager::HasGlowingTabs() {
    for (TAdvOfficePage* P : FAdvPages)
        if (P->GetTabVisible() && P->GetEnabled() && P->GetGlow() && P->GetGlowColor() != clNone) return true;
    return false;
}

void TAdvOfficePager::UpdateGlowTimer() {
    if (IsDesigning() || !FGlow || !HasGlowingTabs()) {
        // The timer is stopped but kept, ready to be enabled again.
        if (FGlowTimer && FGlowTimer->GetEnabled()) FGlowTimer->SetEnabled(false);
        return;
    }
    if (!FGlowTimer) {
        FGlowTimer = new TTimer(this);
        FGlowTimer->SetEnabled(false);
        FGlowTimer->SetInterval(PulseInterval);
        FGlowTimer->SetOnTimer(TNotifyEvent(this, &TAdvOfficePager::GlowTimerTick));
    }
    // A running pulse is left alone, so repeated calls do not reset its phase.
    if (!FGlowTimer->GetEnabled()) {
        FGlowStep = 20;
        FStepGlow = 0;
        FGlowTimer->SetEnabled(true);
    }
}

void TAdvOfficePager::GlowTimerTick(TObject*) {
    if (IsDesigning()) return;
    FStepGlow += FGlowStep;
    // The level swings between -20 and 160: 140 + 20 = 160 turns it down, 0 - 20 = -20 turns it
    // up. A full swing takes 18 ticks, about 1.3 seconds.
    if ((FStepGlow > 140 && FGlowStep > 0) || (FStepGlow < 0 && FGlowStep < 0)) FGlowStep = -FGlowStep;
    for (Integer I = 0; I < GetPageCount(); ++I) {
        TAdvOfficePage* P = FAdvPages[I];
        if (!(P->GetGlow() && P->GetGlowColor() != clNone)) continue;
        // Other tabs have no visible frame to pulse, so they are not repainted.
        if (I == FActivePageIndex || I == FHotPageIndex || FShowNonSelectedTabs) InvalidateTab(I);
    }
}

// --- reordering

void TAdvOfficePager::CreateReorderIndicator() {
    // One arrow window is made at the first press that can start a drag and is reused afterwards.
    if (IsDesigning() || FArrow) return;
    FArrow = new TArrowWindow(this, (FTabPosition == tpLeft || FTabPosition == tpRight) ? 2 : 1);
    FArrow->SetColor(FTabReorderIndicatorColor);
}

void TAdvOfficePager::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    TCustomControl::DragOver(Source, X, Y, State, Accept);
    auto* Dragged = dynamic_cast<TDragControlObject*>(Source);
    // The source is either the pager itself or a drag object that wraps it. For other sources the
    // inherited answer in Accept stands.
    if (FTabReorder && (Source == this || (Dragged && Dragged->GetControl() == this))) {
        const Integer I = TabAtPos(X, Y);
        Accept = I >= 0;
        if (Accept && FArrow) {
            // The arrow sits centred above the tab, or to its left for side tabs. A tab from 100
            // to 180 with an arrow 20 wide gives X = 100 + (80 - 20) / 2 = 130.
            TRect R = GetTabRect(I);
            TPoint P;
            if (FTabPosition == tpLeft || FTabPosition == tpRight)
                P = {R.Left - FArrow->GetWidth(), R.Top + (R.Bottom - R.Top - FArrow->GetHeight()) / 2};
            else
                P = {R.Left + (R.Right - R.Left - FArrow->GetWidth()) / 2, R.Top - FArrow->GetHeight()};
            // The arrow is a window of its own, so it needs screen coordinates.
            P = ClientToScreen(P);
            FArrow->SetBounds(P.X, P.Y, FArrow->GetWidth(), FArrow->GetHeight());
            FArrow->SetColor(FTabReorderIndicatorColor);
            FArrow->SetVisible(true);
        }
    }
    if (!Accept && FArrow && FArrow->GetVisible()) FArrow->SetVisible(false);
}

void TAdvOfficePager::DragDrop(TObject* Source, int X, int Y) {
    TCustomControl::DragDrop(Source, X, Y);
    // MouseDown switches to the pressed tab before it begins the drag, so the active page is the
    // dragged one. A drop off the tabs gives B = -1 and moves nothing.
    const Integer A = FActivePageIndex, B = TabAtPos(X, Y);
    if (A >= 0 && B >= 0 && A != B) {
        MovePage(A, B);
        Invalidate();
        if (TAdvOfficePage* Active = GetActivePage()) Active->Invalidate();
    }
    if (FArrow && FArrow->GetVisible()) FArrow->SetVisible(false);
}

void TAdvOfficePager::WMLButtonDblClk(TMessage& M) {
    TCustomControl::WMLButtonDblClk(M);
    const Integer X = static_cast<SmallInt>(M.LParam & 0xFFFF),
                  Y = static_cast<SmallInt>((M.LParam >> 16) & 0xFFFF);
    // Docking to a null site makes the docked control under the pointer float.
    if (TWinControl* Docked = DockClientAtPos(X, Y)) Docked->ManualDock(nullptr, nullptr, alNone);
    if (!Inside(GetTabRowRect(), X, Y)) return;
    const Integer I = TabAtPos(X, Y);
    if (I >= 0 && OnTabDblClick) OnTabDblClick(this, I);
}
