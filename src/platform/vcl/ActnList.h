// Actions: commands shared by several clients (controls, say). An
// action holds what its clients show (caption, enabled, checked, visible,
// hint, help, image, shortcut) and pushes every change to them through their
// action links before it takes the new value, so that a link can tell
// whether its client still follows the action (the client's value equals
// the action's old one) or was changed on its own. A client's click executes
// the action; the application's idle pass asks every visible client's action
// to update itself.
//
// Execution and update pass a chain that stops at the first taker: the
// action's list (OnExecute/OnUpdate), the application (OnActionExecute/
// OnActionUpdate), the action's own OnExecute/OnUpdate, and last the
// application window (CM_ACTIONEXECUTE/CM_ACTIONUPDATE), which offers the
// action to the active form's controls as targets.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Forward.h"

#include <type_traits>
#include <vector>

using TShortCut = Word;
using TImageIndex = Integer;
enum THelpType { htKeyword, htContext };
K_ENUM_INFO(THelpType, htKeyword, htContext)

// The metaclass of the action links: the virtual constructor that takes
// the client. Create calls the virtual AssignClient once the link is whole.
struct TBasicActionLinkMeta : TMetaClass {
    using TMetaClass::TMetaClass;
    virtual TBasicActionLink* Create(TObject* AClient) const {
        (void)AClient;
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TMetaClass::Impl<Self, Base> {
        using TMetaClass::Impl<Self, Base>::Impl;
        TBasicActionLink* Create(TObject* AClient) const override;
    };
};
using TBasicActionLinkClass = const TBasicActionLinkMeta*;

// ------------------------------------------------------------------ links
class TBasicActionLink : public TObject {
public:
    using MetaType = TBasicActionLinkMeta;
    K_CLASS(TBasicActionLink, TObject)
public:
    explicit TBasicActionLink(TObject* AClient);
    ~TBasicActionLink() override;

    // Executes the action with AComponent as its ActionComponent meanwhile.
    virtual bool Execute(TComponent* AComponent = nullptr);
    virtual bool Update();
    TBasicAction* GetAction() const { return FAction; }
    virtual void SetAction(TBasicAction* Value);
    // Takes the client (derived links keep it typed).
    virtual void AssignClient(TObject* AClient) { (void)AClient; }
    // The action changed: runs OnChange with the action as sender.
    virtual void Change();
    virtual bool IsOnExecuteLinked() { return true; }
    virtual void SetOnExecute(const TNotifyEvent& Value) { (void)Value; }
    // The client of every link that exists (a control, a menu item), oldest
    // first: the idle update of a form looks for its own among them before
    // it walks the form.
    static const std::vector<TObject*>& LinkedClients();

    TNotifyEvent OnChange;

protected:
    friend class TBasicAction;
    TBasicAction* FAction = nullptr;

private:
    // Set while Execute runs: the destructor marks it.
    bool* FDestroyed = nullptr;
    TObject* FLinkedClient = nullptr;
};

template <class Self, class Base>
TBasicActionLink* TBasicActionLinkMeta::Impl<Self, Base>::Create(TObject* AClient) const {
    if constexpr (std::is_constructible_v<Self, TObject*> && !std::is_abstract_v<Self>) {
        TBasicActionLink* Link = new Self(AClient);
        Link->AssignClient(AClient);
        return Link;
    } else
        return Base::Create(AClient);
}

// The link of a client that shows a full action's properties: each SetX
// passes the action's new value on to the client when IsXLinked says the
// client still follows the action. The base answers "linked" for every
// property of a TCustomAction and changes nothing.
class TActionLink : public TBasicActionLink {
    K_CLASS(TActionLink, TBasicActionLink)
public:
    using TBasicActionLink::TBasicActionLink;
    virtual bool IsCaptionLinked();
    virtual bool IsCheckedLinked();
    virtual bool IsEnabledLinked();
    virtual bool IsGroupIndexLinked();
    virtual bool IsHelpContextLinked();
    virtual bool IsHelpLinked();
    virtual bool IsHintLinked();
    virtual bool IsImageIndexLinked();
    virtual bool IsShortCutLinked();
    virtual bool IsVisibleLinked();
    virtual void SetAutoCheck(bool Value) { (void)Value; }
    virtual void SetCaption(const AnsiString& Value) { (void)Value; }
    virtual void SetChecked(bool Value) { (void)Value; }
    virtual void SetEnabled(bool Value) { (void)Value; }
    virtual void SetGroupIndex(Integer Value) { (void)Value; }
    virtual void SetHelpContext(Integer Value) { (void)Value; }
    virtual void SetHelpKeyword(const AnsiString& Value) { (void)Value; }
    virtual void SetHelpType(THelpType Value) { (void)Value; }
    virtual void SetHint(const AnsiString& Value) { (void)Value; }
    virtual void SetImageIndex(Integer Value) { (void)Value; }
    virtual void SetShortCut(TShortCut Value) { (void)Value; }
    virtual void SetVisible(bool Value) { (void)Value; }

protected:
    bool IsFullAction() const;
};

// ------------------------------------------------------------------ actions
class TBasicAction : public TComponent {
    K_CLASS(TBasicAction, TComponent)
public:
    explicit TBasicAction(TComponent* AOwner = nullptr);
    ~TBasicAction() override;
    static void Published(TPublisher& P);

    // Target dispatch: whether the action applies to Target, and what it does
    // to it. The base handles no target.
    virtual bool HandlesTarget(TObject* Target) {
        (void)Target;
        return false;
    }
    virtual void ExecuteTarget(TObject* Target) { (void)Target; }
    virtual void UpdateTarget(TObject* Target) { (void)Target; }
    // Runs OnExecute / OnUpdate; true when assigned.
    virtual bool Execute();
    virtual bool Update();

    // The component that caused the execution (the clicked control) while
    // Execute runs through a link; null otherwise.
    TComponent* GetActionComponent() const { return FActionComponent; }
    void SetActionComponent(TComponent* Value);
    void RegisterChanges(TBasicActionLink* Value);
    void UnRegisterChanges(TBasicActionLink* Value);
    Integer GetClientCount() const { return static_cast<Integer>(FClients.size()); }
    TBasicActionLink* GetClient(Integer Index) const;

    TNotifyEvent GetOnExecute() const { return FOnExecute; }
    // Passes the handler on to the clients that follow it (their OnClick).
    virtual void SetOnExecute(const TNotifyEvent& Value);
    TNotifyEvent GetOnUpdate() const { return OnUpdate; }
    void SetOnUpdate(const TNotifyEvent& Value) { OnUpdate = Value; }
    TNotifyEvent OnUpdate;
    // Runs on every change, before the clients hear of it.
    TNotifyEvent OnChange;

protected:
    // Tells OnChange and every client's link.
    virtual void Change();
    void Notification(TComponent* AComponent, TOperation Operation) override;
    std::vector<TBasicActionLink*> FClients;

private:
    TNotifyEvent FOnExecute;
    TComponent* FActionComponent = nullptr;
};
using TBasicActionClass = const TComponentMeta*;

// An action that may belong to an action list (its owner's list, usually).
class TContainedAction : public TBasicAction {
    K_CLASS(TContainedAction, TBasicAction)
public:
    using TBasicAction::TBasicAction;
    ~TContainedAction() override;
    static void Published(TPublisher& P);

    bool Execute() override;
    bool Update() override;
    // True while the action's list is suspended: it neither runs nor updates.
    bool Suspended() const;

    TCustomActionList* GetActionList() const { return FActionList; }
    void SetActionList(TCustomActionList* Value);
    const AnsiString& GetCategory() const { return FCategory; }
    void SetCategory(const AnsiString& Value);
    // The place in the list; -1 without a list.
    Integer GetIndex() const;
    void SetIndex(Integer Value);

    TComponent* GetParentComponent() override;
    bool HasParent() override { return FActionList != nullptr; }
    void SetParentComponent(TComponent* Value) override;

private:
    friend class TCustomActionList;
    TCustomActionList* FActionList = nullptr;
    AnsiString FCategory;
};

using THintEvent = TMethodPtr<void(AnsiString& HintStr, bool& CanShow)>;

class TCustomAction : public TContainedAction {
    K_CLASS(TCustomAction, TContainedAction)
public:
    explicit TCustomAction(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);

    // Updates first; a disabled or suspended action does not run. AutoCheck toggles
    // Checked before the handler runs (a checked member of a group stays
    // checked).
    bool Execute() override;
    // Runs OnHint; false when it refused the hint.
    virtual bool DoHint(AnsiString& HintStr);

    const AnsiString& GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);
    bool GetChecked() const { return FChecked; }
    // Checking a member of a group (GroupIndex > 0) unchecks the others of
    // the same list and group.
    void SetChecked(bool Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    const AnsiString& GetHint() const { return FHint; }
    void SetHint(const AnsiString& Value);
    Integer GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(Integer Value);
    const AnsiString& GetHelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const AnsiString& Value);
    THelpType GetHelpType() const { return FHelpType; }
    void SetHelpType(THelpType Value);
    TImageIndex GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(TImageIndex Value);
    TShortCut GetShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    Integer GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value);
    bool GetAutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value);
    // An action nobody handles is disabled by the update pass when this is
    // set and it has no OnExecute.
    bool GetDisableIfNoHandler() const { return FDisableIfNoHandler; }
    void SetDisableIfNoHandler(bool Value) { FDisableIfNoHandler = Value; }
    // The list's image list (null without a list or images).
    TComponent* GetImages() const;

    THintEvent OnHint;

protected:
    // Calls F on the link of every client that is a full action link.
    template <class F> void ForEachLink(F&& Fn);
    void UncheckGroup();

private:
    AnsiString FCaption;
    bool FChecked = false;
    bool FChecking = false;
    bool FEnabled = true;
    bool FVisible = true;
    AnsiString FHint;
    Integer FHelpContext = 0;
    AnsiString FHelpKeyword;
    THelpType FHelpType = htContext;
    TImageIndex FImageIndex = -1;
    TShortCut FShortCut = 0;
    Integer FGroupIndex = 0;
    bool FAutoCheck = false;
    bool FDisableIfNoHandler = false;
};

class TAction : public TCustomAction {
    K_CLASS(TAction, TCustomAction)
public:
    explicit TAction(TComponent* AOwner = nullptr);
};

// ------------------------------------------------------------------ lists
enum TActionListState { asNormal, asSuspended, asSuspendedEnabled };
K_ENUM_INFO(TActionListState, asNormal, asSuspended, asSuspendedEnabled)
using TActionEvent = TMethodPtr<void(TBasicAction* Action, bool& Handled)>;

class TCustomActionList : public TComponent {
    K_CLASS(TCustomActionList, TComponent)
public:
    explicit TCustomActionList(TComponent* AOwner = nullptr);
    ~TCustomActionList() override;

    // OnExecute / OnUpdate of the list; true when a handler took the action.
    virtual bool ExecuteAction(TBasicAction* Action);
    virtual bool UpdateAction(TBasicAction* Action);
    // Executes the first action with the shortcut; true when it ran.
    bool IsShortCut(TShortCut ShortCut);

    Integer GetActionCount() const { return static_cast<Integer>(FActions.size()); }
    // Requires: 0 <= Index < ActionCount (else EListError).
    TContainedAction* GetAction(Integer Index) const;
    void AddAction(TContainedAction* Action);
    void RemoveAction(TContainedAction* Action);
    Integer IndexOf(TContainedAction* Action) const;
    TComponent* GetImages() const { return FImages; }
    void SetImages(TComponent* Value);
    TActionListState GetState() const { return FState; }
    void SetState(TActionListState Value);

    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, Integer Order) override;

    TActionEvent OnExecute, OnUpdate;
    TNotifyEvent OnChange;

protected:
    friend class TContainedAction;
    virtual void Change();
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::vector<TContainedAction*> FActions;
    TComponent* FImages = nullptr;
    TActionListState FState = asNormal;
};

class TActionList : public TCustomActionList {
    K_CLASS(TActionList, TCustomActionList)
public:
    using TCustomActionList::TCustomActionList;
    static void Published(TPublisher& P);
};
