/*
 * Decides which navigator buttons may be pressed and passes a press on to the target that
 * OnGetNavigator yields. The target is asked for again on each call and not kept, so it may be
 * absent at one call and present at the next. A press runs the target's action and then has the
 * owner refresh the button states, so the bar can follow a new position or edit mode.
 */
#include "ui/grid/cxNavigatorControlButtons.h"

#include "platform/rtl/TypInfo.h"
#include "ui/grid/cxNavigator.h"
#include "ui/grid/cxNavigatorOwner.h"

void TcxNavigatorControlButtons::Published(TPublisher& P) {
    using C = TcxNavigatorControlButtons;
    P.Prop("ConfirmDelete", &C::GetConfirmDelete, &C::SetConfirmDelete).Default(true);
    P.Prop("Images", &C::GetImages, &C::SetImages);
    P.Prop("First", &C::GetFirst, &C::SetFirst);
    P.Prop("PriorPage", &C::GetPriorPage, &C::SetPriorPage);
    P.Prop("Prior", &C::GetPrior, &C::SetPrior);
    P.Prop("Next", &C::GetNext, &C::SetNext);
    P.Prop("NextPage", &C::GetNextPage, &C::SetNextPage);
    P.Prop("Last", &C::GetLast, &C::SetLast);
    P.Prop("Insert", &C::GetInsert, &C::SetInsert);
    P.Prop("Delete", &C::GetDelete, &C::SetDelete);
    P.Prop("Edit", &C::GetEdit, &C::SetEdit);
    P.Prop("Post", &C::GetPost, &C::SetPost);
    P.Prop("Cancel", &C::GetCancel, &C::SetCancel);
    P.Prop("Refresh", &C::GetRefresh, &C::SetRefresh);
    P.Prop("SaveBookmark", &C::GetSaveBookmark, &C::SetSaveBookmark);
    P.Prop("GotoBookmark", &C::GetGotoBookmark, &C::SetGotoBookmark);
    P.Prop("Filter", &C::GetFilter, &C::SetFilter);
    P.Prop("OnButtonClick", &C::OnButtonClick, &C::OnButtonClick);
}

bool TcxNavigatorControlButtons::IsButtonEnabled(Integer AButtonIndex) {
    IcxNavigator* N = GetNavigator();
    if (!N || !IsControlEnabled()) return false;
    switch (AButtonIndex) {
    case NBDI_FIRST:
    case NBDI_PRIORPAGE:
    case NBDI_PRIOR: return !N->IsBof();
    case NBDI_NEXT:
    case NBDI_NEXTPAGE:
    case NBDI_LAST: return !N->IsEof();
    case NBDI_INSERT: return N->CanInsert();
    case NBDI_DELETE: return N->CanDelete();
    // Edit needs a target that is not yet editing, Post and Cancel one that is, so the two sides
    // are not enabled together.
    case NBDI_EDIT: return N->CanEdit() && !N->IsEditing();
    case NBDI_POST:
    case NBDI_CANCEL: return N->CanEdit() && N->IsEditing();
    case NBDI_GOTOBOOKMARK: return N->IsBookmarkAvailable();
    case NBDI_REFRESH:
    case NBDI_SAVEBOOKMARK:
    case NBDI_FILTER: return true;
    default: return false;
    }
}

void TcxNavigatorControlButtons::DoButtonClick(Integer AButtonIndex) {
    if (IcxNavigator* N = GetNavigator()) N->DoAction(AButtonIndex);
    // Comes after the action, since that may change what IsBof, IsEof and IsEditing answer; it
    // also runs when there is no target.
    if (GetNavigatorOwner()) GetNavigatorOwner()->RefreshButtonStates();
}

void TcxNavigatorControlButtons::ClearBookmark() {
    IcxNavigator* N = GetNavigator();
    if (N && N->IsBookmarkAvailable()) N->ClearBookmark();
}
