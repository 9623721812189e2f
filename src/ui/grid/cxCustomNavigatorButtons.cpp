/*
 * Builds and owns the fifteen navigator buttons, supplies their default hints and glyphs, and
 * follows an image list it does not own. A button's position, 0 to 14, also picks its hint.
 * SetImages registers the change link with the list; ImagesChanged then passes changes on to the
 * navigator owner as a layout refresh, or forgets a list that has let go of the link. The
 * navigator owner may be null, and the code tests for that before using it.
 */
#include "ui/grid/cxCustomNavigatorButtons.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Controls.h"
#include "ui/grid/cxNavigatorOwner.h"

#include <memory>

const TResStringRec cxNavigatorHint_First = {0, "cxNavigatorHint_First", "First record"};
const TResStringRec cxNavigatorHint_PriorPage = {0, "cxNavigatorHint_PriorPage", "Prior page"};
const TResStringRec cxNavigatorHint_Prior = {0, "cxNavigatorHint_Prior", "Prior record"};
const TResStringRec cxNavigatorHint_Next = {0, "cxNavigatorHint_Next", "Next record"};
const TResStringRec cxNavigatorHint_NextPage = {0, "cxNavigatorHint_NextPage", "Next page"};
const TResStringRec cxNavigatorHint_Last = {0, "cxNavigatorHint_Last", "Last record"};
const TResStringRec cxNavigatorHint_Insert = {0, "cxNavigatorHint_Insert", "Insert record"};
const TResStringRec cxNavigatorHint_Delete = {0, "cxNavigatorHint_Delete", "Delete record"};
const TResStringRec cxNavigatorHint_Edit = {0, "cxNavigatorHint_Edit", "Edit record"};
const TResStringRec cxNavigatorHint_Post = {0, "cxNavigatorHint_Post", "Post edit"};
const TResStringRec cxNavigatorHint_Cancel = {0, "cxNavigatorHint_Cancel", "Cancel edit"};
const TResStringRec cxNavigatorHint_Refresh = {0, "cxNavigatorHint_Refresh", "Refresh data"};
const TResStringRec cxNavigatorHint_SaveBookmark = {0, "cxNavigatorHint_SaveBookmark", "Save Bookmark"};
const TResStringRec cxNavigatorHint_GotoBookmark = {0, "cxNavigatorHint_GotoBookmark", "Goto Bookmark"};
const TResStringRec cxNavigatorHint_Filter = {0, "cxNavigatorHint_Filter", "Filter data"};

namespace {

// The order is the button order, because GetButtonHint indexes this table directly: position 6 is
// Insert, 7 is Delete. A new button needs an entry at its own position, or the hints after it
// shift.
const TResStringRec* const DefaultHints[TcxCustomNavigatorButtons::ButtonCount] = {
    &cxNavigatorHint_First,  &cxNavigatorHint_PriorPage, &cxNavigatorHint_Prior,        &cxNavigatorHint_Next,
    &cxNavigatorHint_NextPage, &cxNavigatorHint_Last,    &cxNavigatorHint_Insert,       &cxNavigatorHint_Delete,
    &cxNavigatorHint_Edit,   &cxNavigatorHint_Post,      &cxNavigatorHint_Cancel,       &cxNavigatorHint_Refresh,
    &cxNavigatorHint_SaveBookmark, &cxNavigatorHint_GotoBookmark, &cxNavigatorHint_Filter};

} // namespace

TCustomImageList* GetNavigatorDefaultGlyphs() {
    // A local static is built once, on the first call, and lives until the program ends. Callers
    // borrow the pointer and must not free it.
    static const std::unique_ptr<TCustomImageList> Glyphs = [] {
        auto List = std::make_unique<TCustomImageList>(12, 11);
        List->GetResource(rtBitmap, "CXNAVIGATORBUTTONS", 12, TLoadResources(), clOlive);
        return List;
    }();
    return Glyphs.get();
}

TcxCustomNavigatorButtons::TcxCustomNavigatorButtons(IcxNavigatorOwner* AOwner) : FNavigatorOwner(AOwner) {
    FChangeLink = new TChangeLink();
    FChangeLink->SetOnChange(TNotifyEvent(this, &TcxCustomNavigatorButtons::ImagesChanged));
    // During construction a virtual call stays in this class, so an override of CreateButtons in a
    // derived class is not reached from here.
    CreateButtons();
}

TcxCustomNavigatorButtons::~TcxCustomNavigatorButtons() {
    // Freeing the link takes it off the list it follows.
    FreeAndNil(FChangeLink);
    // As in the constructor, this runs the class's own DestroyButtons, not an override.
    DestroyButtons();
}

void TcxCustomNavigatorButtons::Published(TPublisher& P) { (void)P; }

void TcxCustomNavigatorButtons::CreateButtons() {
    for (Integer I = 0; I < ButtonCount; ++I) {
        FButtons[I] = new TcxNavigatorButton(this);
        FButtons[I]->SetIndex(I);
    }
}

void TcxCustomNavigatorButtons::DestroyButtons() {
    // The reference lets FreeAndNil clear the array slot itself, so a repeated call finds only
    // nulls.
    for (TcxNavigatorButton*& B : FButtons) FreeAndNil(B);
}

void TcxCustomNavigatorButtons::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomNavigatorButtons*>(Source);
    if (!S) {
        // A null source, or one of another class, is left to the base class.
        TPersistent::Assign(Source);
        return;
    }
    for (Integer I = 0; I < ButtonCount; ++I) FButtons[I]->Assign(S->FButtons[I]);
    FConfirmDelete = S->FConfirmDelete;
    // Goes through the setter so that the change link moves from the old list to the new one. Both
    // collections then share one list; no images are copied.
    SetImages(S->FImages);
}

TPersistent* TcxCustomNavigatorButtons::GetOwner() {
    return FNavigatorOwner ? FNavigatorOwner->GetOwnerComponent() : nullptr;
}

AnsiString TcxCustomNavigatorButtons::GetButtonHint(Integer AButtonIndex) {
    // The check also protects the table lookup below, which has no bounds of its own.
    if (AButtonIndex < 0 || AButtonIndex >= ButtonCount) return AnsiString();
    return LoadResString(DefaultHints[AButtonIndex]);
}

bool TcxCustomNavigatorButtons::IsControlEnabled() {
    TWinControl* Control = FNavigatorOwner ? FNavigatorOwner->GetControl() : nullptr;
    // No navigator owner, or an owner without a control, counts as disabled.
    return Control && Control->GetEnabled();
}

TcxNavigatorButton* TcxCustomNavigatorButtons::GetButton(Integer Index) const {
    return Index >= 0 && Index < ButtonCount ? FButtons[Index] : nullptr;
}

void TcxCustomNavigatorButtons::SetImages(TCustomImageList* Value) {
    // The link leaves the old list first, or that list's changes would still arrive here. Setting
    // the same list again simply registers it anew.
    if (FImages) FImages->UnRegisterChanges(FChangeLink);
    FImages = Value;
    if (FImages) {
        FImages->RegisterChanges(FChangeLink);
        // Asks the list to tell the owner component when it is freed.
        if (FNavigatorOwner && FNavigatorOwner->GetOwnerComponent())
            FImages->FreeNotification(FNavigatorOwner->GetOwnerComponent());
    }
    if (FNavigatorOwner) FNavigatorOwner->RefreshLayout();
}

// For an ordinary change the link's sender is still FImages and the pointer stays. After a detach
// the sender differs, and the pointer is cleared before the layout refresh, which may ask for the
// images.
void TcxCustomNavigatorButtons::ImagesChanged(TObject*) {
    // A list that is being freed detaches its links before it tells them:
    // the collection must not keep pointing at it.
    if (FImages && FChangeLink->GetSender() != FImages) FImages = nullptr;
    if (FNavigatorOwner) FNavigatorOwner->RefreshLayout();
}
