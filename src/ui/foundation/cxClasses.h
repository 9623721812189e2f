// The lowest layer of the control library: the owner-aware persistent base,
// the component base with its designer links, the owning object list, and
// the small routines every unit above uses (resource strings, free
// notification, MakeSize).
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/InterfacedPersistent.h"
#include "platform/rtl/List.h"
#include "platform/rtl/Resources.h"
#include "platform/win/Forward.h"

class TcxInterfacedPersistent;

// The metaclass of the persistent family: Create(Owner) is the virtual
// constructor.
struct TcxInterfacedPersistentMeta : TCreateMeta<TcxInterfacedPersistent, TPersistent*> {
    using TCreateMeta::TCreateMeta;
};
using TcxInterfacedPersistentClass = const TcxInterfacedPersistentMeta*;

class TcxInterfacedPersistent : public TInterfacedPersistent {
public:
    using MetaType = TcxInterfacedPersistentMeta;
    K_CLASS(TcxInterfacedPersistent, TInterfacedPersistent)
public:
    explicit TcxInterfacedPersistent(TPersistent* AOwner = nullptr) : FOwner(AOwner) {}
    TPersistent* GetOwner() override { return FOwner; }
    TPersistent* GetOwnerObject() const { return FOwner; }

private:
    TPersistent* FOwner;
};

// A component that records, for the form designer, the components of other
// forms it depends on (three published links).
class TcxComponent : public TComponent {
    K_CLASS(TcxComponent, TComponent)
public:
    explicit TcxComponent(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    static void Published(TPublisher& P);

    void Loaded() override;
    void BeforeDestruction() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    static constexpr Integer GetFakeComponentLinkCount() { return 3; }
    TComponent* GetFakeComponentLink(Integer Index) const { return FFakeComponentLinks[Index]; }
    void UpdateFakeComponentLinks();

protected:
    virtual void GetFakeComponentLinks(TList* List) { (void)List; }

private:
    void SetFakeComponentLink(Integer Index, TComponent* Value);
    TComponent* GetLink1() const { return FFakeComponentLinks[0]; }
    TComponent* GetLink2() const { return FFakeComponentLinks[1]; }
    TComponent* GetLink3() const { return FFakeComponentLinks[2]; }
    void SetLink1(TComponent* Value) { SetFakeComponentLink(0, Value); }
    void SetLink2(TComponent* Value) { SetFakeComponentLink(1, Value); }
    void SetLink3(TComponent* Value) { SetFakeComponentLink(2, Value); }
    TComponent* FFakeComponentLinks[3] = {};
};

// A list that owns its items: clearing frees every item, from the first.
class TcxObjectList : public TList {
    K_CLASS(TcxObjectList, TList)
public:
    TcxObjectList() = default;
    ~TcxObjectList() override;
    void Clear() override { FreeAllItems(); }
    TObject* GetItem(Integer Index) const { return static_cast<TObject*>(Get(Index)); }

private:
    void FreeAllItems();
};

// Stores A and B into the size (cx, cy) and returns A.
Integer MakeSize(Integer A, Integer B, TSize& Result);
Integer MakeSize(Integer A, Integer B, TPoint& Result);

// The text of a library message: the replacement installed for the record,
// when one is, else the program's resource string.
AnsiString LoadLibraryResourceString(PResStringRec ResStringRec);
// The process-wide replacement table (empty unless a localizer fills it).
void cxSetResourceStringReplacement(PResStringRec ResStringRec, const AnsiString& Text);
void cxClearResourceStringReplacements();

// Free notification for a component that may be nil.
void AddFreeNotificationIfAssigned(TComponent* Receiver, TComponent* Component);
void RemoveFreeNotificationIfAssigned(TComponent* Receiver, TComponent* Component);
bool IsComponentLoading(TComponent* Component);
// Equality by the locale's comparison, with or without regard to case.
bool StringsEqual(const AnsiString& S1, const AnsiString& S2, bool CaseSensitive);

// A component whose event fires when a component it watches is freed.
using TcxFreeNotificationEvent = TMethodPtr<void(TObject* Sender, TComponent* AComponent)>;
class TcxFreeNotificator : public TComponent {
    K_CLASS(TcxFreeNotificator, TComponent)
public:
    explicit TcxFreeNotificator(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    TcxFreeNotificationEvent OnFreeNotification;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
};
