// Look-and-feel settings: the kind of drawing (flat, standard, ultra-flat)
// and whether to draw with the system's themes, each either assigned or
// followed from a master look-and-feel; at the end of every chain stands
// the process-wide root, whose values a controller component sets for the
// whole program. The settings select the painter class a control draws
// with.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/TypInfo.h"
#include "ui/foundation/cxClasses.h"
#include "ui/foundation/dxThemeManager.h"

#include <vector>

class TcxLookAndFeel;
class TcxSystemPaletteChangedNotifier;
class TcxCustomLookAndFeelPainterMeta;
using TcxLookAndFeelPainterClass = const TcxCustomLookAndFeelPainterMeta*;

enum TcxLookAndFeelKind { lfFlat, lfStandard, lfUltraFlat };
K_ENUM_INFO(TcxLookAndFeelKind, lfFlat, lfStandard, lfUltraFlat)
enum TcxLookAndFeelValue { lfvKind, lfvNativeStyle };
K_ENUM_INFO(TcxLookAndFeelValue, lfvKind, lfvNativeStyle)
using TcxLookAndFeelValues = TSet<TcxLookAndFeelValue, 2>;

using TcxLookAndFeelChangedEvent = TMethodPtr<void(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues)>;

// Told of the changes and the destruction of a master look-and-feel.
class IcxLookAndFeelListener : public virtual IInterface {
    K_INTERFACE(IcxLookAndFeelListener, "{205538BF-F19E-4285-B11F-B182D9635881}")
    virtual TObject* GetObject() = 0;
    virtual void MasterLookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) = 0;
    virtual void MasterDestroying(TcxLookAndFeel* Sender) = 0;
};

class TcxLookAndFeel : public TcxInterfacedPersistent, public IcxLookAndFeelListener {
    K_CLASS(TcxLookAndFeel, TcxInterfacedPersistent)
public:
    explicit TcxLookAndFeel(TPersistent* AOwner = nullptr);
    ~TcxLookAndFeel() override;
    static void Published(TPublisher& P);

    void Assign(TPersistent* Source) override;

    virtual TcxLookAndFeelKind GetActiveKind();
    virtual bool GetActiveNativeStyle();
    virtual void SystemPaletteChanged();

    TcxLookAndFeelValues GetAssignedValues() const { return FAssignedValues; }
    void SetAssignedValues(TcxLookAndFeelValues Value);
    TcxLookAndFeelKind GetKind() const { return FKind; }
    void SetKind(TcxLookAndFeelKind Value);
    bool GetNativeStyle() const { return FNativeStyle; }
    void SetNativeStyle(bool Value);
    void Reset() { SetAssignedValues(TcxLookAndFeelValues()); }

    // Null for the root; else the assigned master, or the root.
    TcxLookAndFeel* GetMasterLookAndFeel() const;
    void SetMasterLookAndFeel(TcxLookAndFeel* Value);
    bool IsRoot() const { return FIsRootLookAndFeel; }

    TcxLookAndFeelPainterClass GetPainter();
    TcxLookAndFeelPainterClass GetPainterForThemes(TdxThemedObjectKinds ATypes);

    void AddChangeListener(IcxLookAndFeelListener* AListener);
    void RemoveChangeListener(IcxLookAndFeelListener* AListener);
    Integer GetChangeListenerCount() const { return static_cast<Integer>(FChangeListenerList.size()); }

    TcxLookAndFeelChangedEvent OnChanged;

    // IcxLookAndFeelListener
    TObject* GetObject() override { return this; }
    void MasterLookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) override;
    void MasterDestroying(TcxLookAndFeel* Sender) override;

protected:
    void Changed(TcxLookAndFeelValues AChangedValues);
    void SaveValues();
    void CheckValuesChanged();

private:
    struct TRootTag {};
    TcxLookAndFeel(TRootTag);
    friend TcxLookAndFeel* RootLookAndFeel();
    void DoSetMasterLookAndFeel(TcxLookAndFeel* Value);
    bool IsKindStored() const { return FAssignedValues.Contains(lfvKind); }
    bool IsNativeStyleStored() const { return FAssignedValues.Contains(lfvNativeStyle); }

    TcxLookAndFeelValues FAssignedValues;
    std::vector<IcxLookAndFeelListener*> FChangeListenerList;
    TcxLookAndFeelKind FKind = lfUltraFlat;
    bool FNativeStyle = false;
    TcxLookAndFeelKind FOwnKind = lfUltraFlat;
    bool FOwnNativeStyle = false;
    bool FIsDestroying = false;
    bool FIsRootLookAndFeel = false;
    TcxLookAndFeel* FMasterLookAndFeel = nullptr;
    TcxLookAndFeelKind FPrevKind = lfUltraFlat;
    bool FPrevNativeStyle = false;
    TcxSystemPaletteChangedNotifier* FSystemPaletteChangedNotifier;
};

// The process-wide root look-and-feel (made on first use).
TcxLookAndFeel* RootLookAndFeel();
// The painter of a kind when the native style is off or has no theme.
TcxLookAndFeelPainterClass GetPainterClassOfKind(TcxLookAndFeelKind AKind);
// How many controllers the root listens to.
Integer GetLookAndFeelControllerCount();

// Sets the root's values for the whole program while it exists; the last
// one to go resets the root.
class TcxLookAndFeelController : public TComponent, public IcxLookAndFeelListener {
    K_CLASS(TcxLookAndFeelController, TComponent)
public:
    explicit TcxLookAndFeelController(TComponent* AOwner = nullptr);
    ~TcxLookAndFeelController() override;
    static void Published(TPublisher& P);

    TcxLookAndFeelKind GetKind() const;
    void SetKind(TcxLookAndFeelKind Value);
    bool GetNativeStyle() const;
    void SetNativeStyle(bool Value);

    // IInterface: not counted; the owner frees the controller.
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    // IcxLookAndFeelListener
    TObject* GetObject() override { return this; }
    void MasterLookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) override {}
    void MasterDestroying(TcxLookAndFeel*) override {}
};
