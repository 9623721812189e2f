// The children of a windowed control and their alignment and anchors.
#include "platform/vcl/Controls.h"

#include "platform/vcl/VclInternal.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Assert.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace VclDetail;

// Keeps a control's children in two lists, those without a window in FControls and windowed ones
// in FWinControls, and lays them out. An index runs through FControls first and then FWinControls:
// with 3 and 2 children, index 3 is the first windowed one. InsertControl and RemoveControl wrap
// the list changes in notifications and a new layout. Layout requests pass through AlignControl to
// AlignControls, which cuts aligned children out of the client rectangle and then moves the
// anchored ones. FAlignLevel holds layouts back, and csAlignmentNeeded remembers that one was
// asked for.
TControl* TWinControl::GetControl(Integer Index) const {
    if (Index < 0 || Index >= GetControlCount()) throw EListError("List index out of bounds (%d)", {Index});
    if (static_cast<std::size_t>(Index) < FControls.size()) return FControls[static_cast<std::size_t>(Index)];
    return FWinControls[static_cast<std::size_t>(Index) - FControls.size()];
}

void TWinControl::InsertChild(TControl* AControl) {
    // A control has one parent at a time: the old one let it go first.
    KELDRO_ASSERT(AControl->FParent == nullptr);
    // A control that was its own parent would make every walk up the parent chain, such as the one
    // in ContainsControl, run forever.
    KELDRO_ASSERT(AControl != this);
    AControl->FParent = this;
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        FWinControls.push_back(W);
        // A windowed child also stands in the tab list, so RemoveChild has to take it out of both.
        FTabList.push_back(W);
    } else
        FControls.push_back(AControl);
}

void TWinControl::RemoveChild(TControl* AControl) {
    // The child's parent link and this control's lists agree: it stands in
    // them once, and nowhere else.
    KELDRO_ASSERT(AControl->FParent == this);
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        // Only the assertion reads this count, so it would be unused in a build that leaves
        // assertions out.
        [[maybe_unused]] const std::size_t Was = FWinControls.size();
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), W), FTabList.end());
        FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), W), FWinControls.end());
        KELDRO_ASSERT(Was == FWinControls.size() + 1);
    } else {
        [[maybe_unused]] const std::size_t Was = FControls.size();
        FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
        KELDRO_ASSERT(Was == FControls.size() + 1);
    }
    AControl->FParent = nullptr;
}

void TWinControl::InsertControl(TControl* AControl) {
    // The list change is announced before the child goes in and CM_CONTROLCHANGE after it.
    // RemoveControl mirrors this, so CM_CONTROLCHANGE finds the child in the lists both times.
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
    InsertChild(AControl);
    if (!AControl->IsLoading()) {
        // These messages let the child take up the settings it inherits from its new parent, which
        // it could not see before InsertChild set the link.
        AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
        AControl->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
        // The anchor rules are brought up to date before AlignControl, whose last pass places
        // unaligned children by them.
        AControl->UpdateAnchorRules();
        if (auto* W = dynamic_cast<TWinControl*>(AControl))
            W->UpdateControlState();
        else if (FHandle)
            AControl->Invalidate();
        AlignControl(AControl);
    }
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

void TWinControl::RemoveControl(TControl* AControl) {
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
        // Focus and window handle are given up while the child still has its parent; RemoveChild
        // cuts that link further down.
        W->RemoveFocus(true);
        W->DestroyHandle();
    } else if (FHandle)
        AControl->InvalidateControl(AControl->GetVisible(), false);
    // The global must not go on pointing at a control that has left the window.
    if (MouseControl == AControl) MouseControl = nullptr;
    RemoveChild(AControl);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    // The remaining children take over the space that has come free.
    if (!IsDestroying()) Realign();
}

bool TWinControl::ContainsControl(TControl* Control) const {
    // A control contains itself. A null Control, or a chain that ends without meeting this one,
    // gives false.
    while (Control && Control != this)
        Control = Control->GetParent();
    return Control == this;
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) {
    // Right and bottom edges lie outside the control. CM_HITTEST gets the point relative to the
    // control: position (25,12) over a control at (20,10) is sent as (5,2). A zero answer lets the
    // search go on to whatever lies beneath.
    auto Hit = [&](TControl* C) {
        TRect R = C->GetBoundsRect();
        if (!(C->GetVisible() && (AllowDisabled || C->GetEnabled()))) return false;
        if (!(Pos.x >= R.Left && Pos.y >= R.Top && Pos.x < R.Right && Pos.y < R.Bottom)) return false;
        return C->Perform(CM_HITTEST, 0, PointToLParam(TPoint{Pos.x - R.Left, Pos.y - R.Top})) != 0;
    };
    // Windowed children lie in front of the others, and within a list the later child lies in
    // front, so both are searched from the end.
    if (AllowWinControls)
        for (auto It = FWinControls.rbegin(); It != FWinControls.rend(); ++It)
            if (Hit(*It)) return *It;
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It)
        if (Hit(*It)) return *It;
    return nullptr;
}

void TWinControl::Broadcast(TMessage& Message) {
    // The count is read afresh on each turn, so a handler that removes a child cannot push the
    // index past the end.
    for (Integer I = 0; I < GetControlCount(); ++I) {
        TControl* C = GetControl(I);
        if (C->FWindowProc)
            C->FWindowProc(Message);
        else
            C->WndProc(Message);
        // The first child to set a result ends the broadcast, and the children after it do not get
        // the message.
        if (Message.Result != 0) return;
    }
}

void TWinControl::NotifyControls(UINT Msg) {
    TMessage M;
    M.Msg = Msg;
    Broadcast(M);
}

void TWinControl::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (TControl* C : FControls)
        if (C->Owner() == Root) Proc(C);
    for (TWinControl* C : FWinControls)
        if (C->Owner() == Root) Proc(C);
}

void TWinControl::DisableAlign() {
    ++FAlignLevel;
}

void TWinControl::EnableAlign() {
    // Calls pair with DisableAlign and may nest: after two disables only the second enable lays
    // out, and only if a layout was asked for in the meantime.
    KELDRO_ASSERT(FAlignLevel > 0);
    --FAlignLevel;
    if (FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() {
    AlignControl(nullptr);
}

void TWinControl::AlignControl(TControl* AControl) {
    // Without a window or during loading there is no layout, and the request is not remembered
    // either; Loaded makes up for it.
    if (!FHandle || IsDestroying() || IsLoading()) return;
    if (FAlignLevel != 0) {
        FControlState.Include(csAlignmentNeeded);
        return;
    }
    DisableAlign();
    // The level is lowered directly and not through EnableAlign. Moving children can ask for a
    // layout again, and serving those requests here would start pass after pass. The guard also
    // restores the level when an exception leaves the layout.
    ScopeGuard Done([this] {
        FControlState.Exclude(csAlignmentNeeded);
        --FAlignLevel;
    });
    TRect R = GetClientRect();
    AlignControls(AControl, R);
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    // Places a control for its alignment or anchors: FAnchorMove keeps the
    // move from resetting the anchor rules it follows.
    auto MoveAnchored = [](TControl* Control, int Left, int Top, int Width, int Height) {
        Control->FAnchorMove = true;
        ScopeGuard Reset([Control] { Control->FAnchorMove = false; });
        Control->SetBounds(Left, Top, Width, Height);
    };
    AdjustClientRect(Rect);
    // The passes walk this copy, so they do not depend on the two lists staying still while
    // children are moved.
    std::vector<TControl*> All;
    for (TControl* C : FControls)
        All.push_back(C);
    for (TWinControl* C : FWinControls)
        All.push_back(C);

    // Orders children from the outer edge inwards: for alBottom, a lower edge at 100 comes before
    // one at 80. On equal edges, alTop and alLeft keep the order of insertion, while alBottom and
    // alRight put the later child outermost.
    auto InsertBefore = [](TControl* C1, TControl* C2, TAlign A) {
        switch (A) {
        case alTop:
            return C1->GetTop() < C2->GetTop();
        case alBottom:
            return C1->GetTop() + C1->GetHeight() >= C2->GetTop() + C2->GetHeight();
        case alLeft:
            return C1->GetLeft() < C2->GetLeft();
        case alRight:
            return C1->GetLeft() + C1->GetWidth() >= C2->GetLeft() + C2->GetWidth();
        default:
            return false;
        }
    };
    auto DoPosition = [&](TControl* Control, TAlign A) {
        if (A == alNone) {
            // Without a recorded parent size there is nothing to measure against, and the MulDiv
            // calls below would divide by zero.
            if (Control->FOriginalParentSize.x != 0 && Control->FOriginalParentSize.y != 0) {
                int NewLeft = Control->GetLeft(), NewTop = Control->GetTop();
                int NewWidth = Control->GetWidth(), NewHeight = Control->GetHeight();
                TRect PR = GetClientRect();
                TPoint ParentSize{PR.Right, PR.Bottom};
                TAnchors An = Control->GetAnchors();
                TPoint O = Control->FOriginalParentSize, Rules = Control->FAnchorRules;
                // Rules.x is read in three ways. Take a parent recorded at 300 and now 400 wide.
                // Anchored left and right it is a width, so 100 becomes 200; anchored right only
                // it is a left edge, so 150 becomes 250. With neither it is a centre, so 150
                // becomes 200, and a control 40 wide starts at 180. Height and top follow the same
                // scheme.
                if (An.Contains(akRight)) {
                    if (An.Contains(akLeft))
                        NewWidth = ParentSize.x - O.x + Rules.x;
                    else
                        NewLeft = ParentSize.x - O.x + Rules.x;
                } else if (!An.Contains(akLeft))
                    NewLeft = MulDiv(Rules.x, ParentSize.x, O.x) - NewWidth / 2;
                if (An.Contains(akBottom)) {
                    if (An.Contains(akTop))
                        NewHeight = ParentSize.y - O.y + Rules.y;
                    else
                        NewTop = ParentSize.y - O.y + Rules.y;
                } else if (!An.Contains(akTop))
                    NewTop = MulDiv(Rules.y, ParentSize.y, O.y) - NewHeight / 2;
                MoveAnchored(Control, NewLeft, NewTop, NewWidth, NewHeight);
            }
            return;
        }
        int NewWidth = Rect.Right - Rect.Left;
        // A child keeps its own width where the alignment does not stretch it, and also once
        // earlier children have used up more than the space there was.
        if (NewWidth < 0 || A == alLeft || A == alRight || A == alCustom) NewWidth = Control->GetWidth();
        int NewHeight = Rect.Bottom - Rect.Top;
        if (NewHeight < 0 || A == alTop || A == alBottom || A == alCustom) NewHeight = Control->GetHeight();
        int NewLeft = Rect.Left, NewTop = Rect.Top;
        if (A == alRight) NewLeft = Rect.Right - NewWidth;
        if (A == alBottom) NewTop = Rect.Bottom - NewHeight;
        MoveAnchored(Control, NewLeft, NewTop, NewWidth, NewHeight);
        // The size is read back from the control after the move, so the space cut off is what it
        // really occupies. A 30 high alTop child at 0 makes the next one start at 30. An alClient
        // child cuts off nothing, so several of them share one rectangle.
        switch (A) {
        case alTop:
            Rect.Top += Control->GetHeight();
            break;
        case alBottom:
            Rect.Bottom -= Control->GetHeight();
            break;
        case alLeft:
            Rect.Left += Control->GetWidth();
            break;
        case alRight:
            Rect.Right -= Control->GetWidth();
            break;
        default:
            break;
        }
    };
    auto DoAlign = [&](TAlign A) {
        std::vector<TControl*> List;
        // The control that caused the layout enters the list first, which decides ties for alTop
        // and alLeft in its favour.
        if (AControl && (A == alNone || AControl->GetVisible()) && AControl->GetAlign() == A)
            List.push_back(AControl);
        for (TControl* C : All) {
            if (C->GetAlign() != A || C == AControl) continue;
            // A hidden aligned child takes no space, but a hidden unaligned one still follows its
            // anchors, so it is in the right place when shown.
            if (A != alNone && !C->GetVisible()) continue;
            std::size_t J = 0;
            while (J < List.size() && !InsertBefore(C, List[J], A))
                ++J;
            List.insert(List.begin() + static_cast<std::ptrdiff_t>(J), C);
        }
        for (TControl* C : List)
            DoPosition(C, A);
    };
    // The order decides who gets the corners: top and bottom take the full width, left and right
    // the height between them, and alClient what remains. The alNone pass works from the whole
    // client area and not from Rect.
    DoAlign(alTop);
    DoAlign(alBottom);
    DoAlign(alLeft);
    DoAlign(alRight);
    DoAlign(alClient);
    DoAlign(alNone);
}

void TWinControl::Loaded() {
    inherited::Loaded();
    // The window may have been created during loading, when AlignControl turned layouts away.
    if (FHandle) Realign();
}
