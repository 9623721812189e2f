// A control's action and its action link.
#include "platform/vcl/Controls.h"

#include "platform/vcl/VclInternal.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace VclDetail;

// Ties a control to an action through a link object that the control creates on demand and frees
// itself. SetAction copies the action's properties into the control through ActionChange, and the
// link's OnChange later brings the control back there by way of DoActionChange. The link's setters
// pass on one property at a time, and only while the control still holds the same value as the
// action. That comparison needs the action to hold its old value when a setter is called, and it
// leaves alone a property the control has set for itself.
TBasicAction* TControl::GetAction() const {
    return FActionLink ? FActionLink->GetAction() : nullptr;
}

TControlActionLinkClass TControl::GetActionLinkClass() {
    return TControlActionLink::ClassRef();
}

void TControl::SetAction(TBasicAction* Value) {
    if (!Value) {
        // The field is cleared before the link is freed, so code that runs during Free already
        // finds a control without an action.
        if (TControlActionLink* L = FActionLink) {
            FActionLink = nullptr;
            L->Free();
        }
        FControlStyle.Exclude(csActionClient);
        return;
    }
    if (!FActionLink) {
        // The link class is asked for at run time, so the result is checked. A link of another
        // type is freed before the exception, and FActionLink stays null.
        TBasicActionLink* L = GetActionLinkClass()->Create(this);
        FActionLink = dynamic_cast<TControlActionLink*>(L);
        if (!FActionLink) {
            if (L) L->Free();
            RaiseInvalidCast();
        }
    }
    FControlStyle.Include(csActionClient);
    FActionLink->SetAction(Value);
    FActionLink->OnChange = TNotifyEvent(this, &TControl::DoActionChange);
    // An action that is still loading only fills in properties the control has left at their
    // defaults; a loaded one overwrites them all.
    ActionChange(Value, Value->IsLoading());
    Value->FreeNotification(this);
}

void TControl::DoActionChange(TObject* Sender) {
    // A notification from an action that is no longer the linked one is dropped.
    if (Sender == GetAction()) ActionChange(Sender, false);
}

// With CheckDefaults set, a property is copied only if the control's own value looks untouched. A
// control named Button1 with the caption "Button1" takes the action's caption, while one captioned
// "Save" keeps its own. An action that is not a TCustomAction copies nothing, its OnExecute
// included.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* A = dynamic_cast<TCustomAction*>(Sender);
    if (!A) return;
    if (!CheckDefaults || GetCaption().empty() || GetCaption() == GetName()) SetCaption(A->GetCaption());
    if (!CheckDefaults || GetEnabled()) SetEnabled(A->GetEnabled());
    if (!CheckDefaults || FHint.empty()) SetHint(A->GetHint());
    if (!CheckDefaults || FVisible) SetVisible(A->GetVisible());
    if (!CheckDefaults || !OnClick) OnClick = A->GetOnExecute();
    if (!CheckDefaults || FHelpContext == 0) SetHelpContext(A->GetHelpContext());
    if (!CheckDefaults || FHelpKeyword.empty()) SetHelpKeyword(A->GetHelpKeyword());
    if (!CheckDefaults || FHelpType == htContext) SetHelpType(A->GetHelpType());
}

void TControl::InitiateAction() {
    if (FActionLink) FActionLink->Update();
}

bool TControl::ExecuteAction(TBasicAction* Action) {
    // False tells the caller that this control is no target for the action; true means that the
    // action has run on it.
    if (!Action || !Action->HandlesTarget(this)) return false;
    Action->ExecuteTarget(this);
    return true;
}

bool TControl::UpdateAction(TBasicAction* Action) {
    if (!Action || !Action->HandlesTarget(this)) return false;
    Action->UpdateTarget(this);
    return true;
}

void TControl::CMCursorChanged(TMessage&) {
    // Windows asks for a cursor when the mouse moves, so the question is sent by hand to show the
    // new cursor at once. It is skipped while the mouse is captured or over another control, and a
    // control without a window sends it through its parent's.
    if (GetCapture()) return;
    TPoint P{0, 0};
    ::GetCursorPos(&P);
    if (FindDragTarget(P, false) != this) return;
    auto* Win = dynamic_cast<TWinControl*>(this);
    if (!Win) Win = FParent;
    if (Win && Win->HandleAllocated())
        Win->Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(Win->GetHandle()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

void TControl::CMHintShow(TMessage& M) {
    auto* Info = reinterpret_cast<THintInfo*>(M.LParam);
    // DoShowHint may rewrite HintStr in place; a result of 1 reports that the hint was refused.
    if (FActionLink && Info && !FActionLink->DoShowHint(Info->HintStr)) M.Result = 1;
}

// --- action links
TControlActionLink::TControlActionLink(TObject* AClient) : TActionLink(AClient) {
    // The base constructor cannot reach this class's AssignClient, so FClient is filled in here.
    TControlActionLink::AssignClient(AClient);
}

void TControlActionLink::AssignClient(TObject* AClient) {
    FClient = As<TControl>(AClient);
}

bool TControlActionLink::DoShowHint(AnsiString& HintStr) {
    auto* A = dynamic_cast<TCustomAction*>(FAction);
    if (!A) return true;
    if (!A->DoHint(HintStr)) return false;
    // A hint "Save" on an action with the shortcut Ctrl+S becomes "Save (Ctrl+S)". An empty hint
    // stays empty instead of showing the shortcut alone.
    if (Application && Application->GetHintShortCuts() && A->GetShortCut() != scNone && !HintStr.empty())
        HintStr += " (" + ShortCutToText(A->GetShortCut()) + ")";
    return true;
}

namespace {
TCustomAction* FullAction(TBasicAction* A) {
    // Gives null for an action that is not a TCustomAction. The tests below use the result
    // unchecked, so the inherited test has to stand first in each of them.
    return dynamic_cast<TCustomAction*>(A);
}
} // namespace

bool TControlActionLink::IsCaptionLinked() {
    return TActionLink::IsCaptionLinked() && FClient &&
           FClient->GetCaption() == FullAction(FAction)->GetCaption();
}
bool TControlActionLink::IsEnabledLinked() {
    return TActionLink::IsEnabledLinked() && FClient &&
           FClient->GetEnabled() == FullAction(FAction)->GetEnabled();
}
bool TControlActionLink::IsHelpContextLinked() {
    return TActionLink::IsHelpContextLinked() && FClient &&
           FClient->GetHelpContext() == FullAction(FAction)->GetHelpContext();
}
bool TControlActionLink::IsHelpLinked() {
    if (!TActionLink::IsHelpLinked() || !FClient) return false;
    TCustomAction* A = FullAction(FAction);
    // The three help properties count as one: a control that differs in any of them stops
    // following both the keyword and the type.
    return FClient->GetHelpContext() == A->GetHelpContext() &&
           FClient->GetHelpKeyword() == A->GetHelpKeyword() && FClient->GetHelpType() == A->GetHelpType();
}
bool TControlActionLink::IsHintLinked() {
    return TActionLink::IsHintLinked() && FClient && FClient->GetHint() == FullAction(FAction)->GetHint();
}
bool TControlActionLink::IsVisibleLinked() {
    return TActionLink::IsVisibleLinked() && FClient &&
           FClient->GetVisible() == FullAction(FAction)->GetVisible();
}
bool TControlActionLink::IsOnExecuteLinked() {
    return TActionLink::IsOnExecuteLinked() && FClient && FAction &&
           FClient->OnClick == FAction->GetOnExecute();
}
void TControlActionLink::SetCaption(const AnsiString& Value) {
    // If both captions are "Open", the control takes the new one; if the control's own reads "Open
    // file", it stays.
    if (IsCaptionLinked()) FClient->SetCaption(Value);
}
void TControlActionLink::SetEnabled(bool Value) {
    if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TControlActionLink::SetHelpContext(Integer Value) {
    if (IsHelpContextLinked()) FClient->SetHelpContext(Value);
}
void TControlActionLink::SetHelpKeyword(const AnsiString& Value) {
    if (IsHelpLinked()) FClient->SetHelpKeyword(Value);
}
void TControlActionLink::SetHelpType(THelpType Value) {
    if (IsHelpLinked()) FClient->SetHelpType(Value);
}
void TControlActionLink::SetHint(const AnsiString& Value) {
    if (IsHintLinked()) FClient->SetHint(Value);
}
void TControlActionLink::SetVisible(bool Value) {
    if (IsVisibleLinked()) FClient->SetVisible(Value);
}
void TControlActionLink::SetOnExecute(const TNotifyEvent& Value) {
    if (IsOnExecuteLinked()) FClient->OnClick = Value;
}
