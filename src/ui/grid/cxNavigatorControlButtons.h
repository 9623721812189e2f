// The navigator's buttons bound to a target that carries their actions out.
#pragma once

#include "ui/grid/cxCustomNavigatorButtons.h"

#include <functional>

class IcxNavigator;

class TcxNavigatorControlButtons : public TcxCustomNavigatorButtons {
    K_CLASS(TcxNavigatorControlButtons, TcxCustomNavigatorButtons)
public:
    using TcxCustomNavigatorButtons::TcxCustomNavigatorButtons;
    static void Published(TPublisher& P);

    // False without a target or with the control disabled; else what the
    // target says for the button.
    bool IsButtonEnabled(Integer AButtonIndex) override;
    // The target's action, then always a refresh of the button states.
    void DoButtonClick(Integer AButtonIndex) override;
    void ClearBookmark() override;

    // Yields the target; none when not set.
    std::function<IcxNavigator*()> OnGetNavigator;
    IcxNavigator* GetNavigator() const { return OnGetNavigator ? OnGetNavigator() : nullptr; }

#define K_NAVIGATOR_BUTTON(Name, Index)                                                                      \
    TcxNavigatorButton* Get##Name() const { return GetButton(Index); }                                       \
    void Set##Name(TcxNavigatorButton* Value) { GetButton(Index)->Assign(Value); }
    K_NAVIGATOR_BUTTON(First, NBDI_FIRST)
    K_NAVIGATOR_BUTTON(PriorPage, NBDI_PRIORPAGE)
    K_NAVIGATOR_BUTTON(Prior, NBDI_PRIOR)
    K_NAVIGATOR_BUTTON(Next, NBDI_NEXT)
    K_NAVIGATOR_BUTTON(NextPage, NBDI_NEXTPAGE)
    K_NAVIGATOR_BUTTON(Last, NBDI_LAST)
    K_NAVIGATOR_BUTTON(Insert, NBDI_INSERT)
    K_NAVIGATOR_BUTTON(Delete, NBDI_DELETE)
    K_NAVIGATOR_BUTTON(Edit, NBDI_EDIT)
    K_NAVIGATOR_BUTTON(Post, NBDI_POST)
    K_NAVIGATOR_BUTTON(Cancel, NBDI_CANCEL)
    K_NAVIGATOR_BUTTON(Refresh, NBDI_REFRESH)
    K_NAVIGATOR_BUTTON(SaveBookmark, NBDI_SAVEBOOKMARK)
    K_NAVIGATOR_BUTTON(GotoBookmark, NBDI_GOTOBOOKMARK)
    K_NAVIGATOR_BUTTON(Filter, NBDI_FILTER)
#undef K_NAVIGATOR_BUTTON
};
