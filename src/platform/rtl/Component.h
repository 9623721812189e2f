// TComponent: named, owned objects that are streamed and notified.
//
// Ownership: a component created with an owner joins the owner's
// Components[] (creation order) and is freed with it, last first. Free
// notifications: A->FreeNotification(B) makes each of A and B receive
// Notification(other, opRemove) when the other is freed (components of the
// same owner need none: the owner passes every insert and remove on to all
// of its components). The class reference (TComponentClass) carries the
// virtual constructor Create(Owner).
//
// Construction and destruction in this language: the owner hears of a new
// component (Notification opInsert) from TComponent's constructor, before
// the component's own class is built, so at that moment it can be compared
// but not yet asked for its class. Free notifications go out from
// BeforeDestruction (Free), while the object is whole; a bare delete sends
// them from the destructor. A class's own destructor runs before its owned
// components are freed, and those components' removals reach only
// TComponent's part of the dying owner.
#pragma once

#include "platform/rtl/Forward.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Set.h"

#include <vector>

enum TComponentStateFlag {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
// Stored as a bit mask: csLoading 1, csReading 2, csWriting 4, csDestroying 8, csDesigning 16 ...
using TComponentState = TSet<TComponentStateFlag, 11>;

enum TComponentStyleFlag { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
using TComponentStyle = TSet<TComponentStyleFlag, 4>;

enum TOperation { opInsert, opRemove };

using TComponentName = AnsiString;
using TGetChildProc = TMethodPtr<void(TComponent* Child)>;

// The metaclass of the component family: the virtual constructor.
// Create(AOwner) makes an instance owned by AOwner; null where the class is
// abstract or has no constructor taking the owner.
struct TComponentMeta : TCreateMeta<TComponent, TComponent*> {
    using TCreateMeta::TCreateMeta;
};
using TComponentClass = const TComponentMeta*;

class TComponent : public TPersistent {
public:
    using MetaType = TComponentMeta;
    K_CLASS(TComponent, TPersistent)
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;

    // Published: Name (not stored: the stream carries it with the class)
    // and Tag (default 0).
    static void Published(TPublisher& P);

    // Marks this component and all it owns as being destroyed and sends the
    // free notifications while the object is still whole.
    void BeforeDestruction() override;

    // --- ownership -------------------------------------------------------
    TComponent* Owner() const { return FOwner; }
    TPersistent* GetOwner() override { return FOwner; }
    Integer GetComponentCount() const { return static_cast<Integer>(FComponents.size()); }
    // Requires: 0 <= Index < ComponentCount (else EListError).
    TComponent* GetComponent(Integer Index) const;
    // The position in the owner's Components[]; -1 without an owner.
    Integer GetComponentIndex() const;
    void SetComponentIndex(Integer Value);

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    // Frees every owned component, last first; each leaves this owner first.
    void DestroyComponents();
    // The owned component with that name (case-insensitive); null if none.
    TComponent* FindComponent(const AnsiString& AName) const;

    // --- name and tag ----------------------------------------------------
    const TComponentName& GetName() const { return FName; }
    // Raises EComponentError for a name that is not an identifier or is
    // already used by another component of the same owner.
    virtual void SetName(const TComponentName& NewName);
    Integer GetTag() const { return FTag; }
    void SetTag(Integer Value) { FTag = Value; }
    // The name path is the component's name.
    AnsiString GetNamePath() override { return FName; }

    // --- state -----------------------------------------------------------
    TComponentState GetComponentState() const { return FComponentState; }
    TComponentStyle GetComponentStyle() const { return FComponentStyle; }
    bool IsLoading() const { return FComponentState.Contains(csLoading); }
    bool IsReading() const { return FComponentState.Contains(csReading); }
    bool IsWriting() const { return FComponentState.Contains(csWriting); }
    bool IsDesigning() const { return FComponentState.Contains(csDesigning); }
    bool IsDestroying() const { return FComponentState.Contains(csDestroying); }
    // Sets or clears one state flag; for the streaming layer, designers and
    // the construction-as-loading helper.
    void SetComponentStateFlag(TComponentStateFlag Flag, bool Value);
    // Marks this component (which the owner's component frees) as a
    // sub-component: its properties are streamed with the owner's.
    void SetSubComponent(bool IsSubComponent);
    // Design-time position of a non-visual component (low word left, high top).
    Integer GetDesignInfo() const { return FDesignInfo; }
    void SetDesignInfo(Integer Value) { FDesignInfo = Value; }

    // --- notifications ---------------------------------------------------
    // Told of every component inserted into or removed from this one (and,
    // through the owner, of its siblings), and of components freed that
    // asked for a free notification. The base drops the free-notification
    // link with a removed component and passes the call on to every owned
    // component. Overrides clear their references and call the inherited.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    // AComponent will be told (Notification opRemove) when this component
    // is freed, and this one when AComponent is freed.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // --- loading and streaming -------------------------------------------
    // Called once the whole tree has been read: clears csLoading.
    virtual void Loaded();
    // Reads / writes this component's properties and children; the
    // streaming layer installs the code (see ComponentStreamHooks).
    virtual void ReadState(TReader* Reader);
    virtual void WriteState(TWriter* Writer);
    // Calls Proc for each child to be streamed with this component; Root is
    // the component being written. None by default.
    virtual void GetChildren(TGetChildProc Proc, TComponent* Root);
    virtual void SetChildOrder(TComponent* Child, Integer Order);
    virtual TComponent* GetChildOwner() { return nullptr; }
    virtual TComponent* GetChildParent() { return this; }
    virtual TComponent* GetParentComponent() { return nullptr; }
    virtual bool HasParent() { return false; }
    virtual void SetParentComponent(TComponent* Value);
    // Bracket a batch of property changes (csUpdating).
    virtual void Updating();
    virtual void Updated();

    // --- validation hooks ------------------------------------------------
    // Raises when NewName clashes within this owner (and its owners while
    // designing). AComponent is the component renamed (null for the owner).
    virtual void ValidateRename(TComponent* AComponent, const AnsiString& CurName, const AnsiString& NewName);
    // Asks AComponent whether this component may hold it.
    virtual void ValidateContainer(TComponent* AComponent);
    // Raises when AComponent may not be inserted into this component.
    virtual void ValidateInsert(TComponent* AComponent);

protected:
    // Sets csDestroying on this component and everything it owns.
    void Destroying();
    // Sets or clears csDesigning, by default on owned components too.
    void SetDesigning(bool Value, bool SetChildren = true);
    void SetInline(bool Value);
    void SetDesignInstance(bool Value);
    void SetAncestor(bool Value);
    // Changes the name without validation.
    void ChangeName(const TComponentName& NewName);

    friend class TReader;
    friend class TWriter;
    friend class TFiler;

private:
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void RemoveNotification(TComponent* AComponent);
    void RemoveFreeNotifications();

    TComponent* FOwner = nullptr;
    TComponentName FName;
    Integer FTag = 0;
    Integer FDesignInfo = 0;
    // Owned components in creation order.
    std::vector<TComponent*> FComponents;
    // Components linked by FreeNotification; each link is held on both ends.
    std::vector<TComponent*> FFreeNotifies;
    TComponentState FComponentState;
    TComponentStyle FComponentStyle{csInheritable};
};

// Installed by the streaming layer: the bodies of TComponent::ReadState
// (TReader reads the component's data) and WriteState. Without them the two
// do nothing.
struct ComponentStreamHooks {
    static inline void (*ReadState)(TReader* Reader, TComponent* Instance) = nullptr;
    static inline void (*WriteState)(TWriter* Writer, TComponent* Instance) = nullptr;
};
