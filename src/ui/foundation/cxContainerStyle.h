// The appearance of a container's frame: border style and colour, edges,
// shadow, hot tracking, transparent border, background colour, font and a
// look-and-feel. Each value is either assigned in the style, or taken along
// a chain of style controllers, or else a default (the border style's from
// the look-and-feel's kind). A style controller lends its style to many
// containers.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Graphics.h"
#include "ui/foundation/cxCanvas.h"

#include <vector>

class TcxContainer;
class TcxContainerStyle;
class TcxLookAndFeel;
class TcxStyleController;

enum TcxContainerBorderStyle { cbsNone, cbsSingle, cbsThick, cbsFlat, cbs3D, cbsUltraFlat };
K_ENUM_INFO(TcxContainerBorderStyle, cbsNone, cbsSingle, cbsThick, cbsFlat, cbs3D, cbsUltraFlat)

// Indexes of the style's values; derived styles add theirs from 8 on.
using TcxContainerStyleValue = int;
constexpr TcxContainerStyleValue csvBorderColor = 0, csvBorderStyle = 1, csvColor = 2, csvEdges = 3,
                                 csvFont = 4, csvHotTrack = 5, csvShadow = 6, csvTransparentBorder = 7;
// A set of indexes: bit n stands for index n.
using TcxContainerStyleValues = Cardinal;

using TcxStyleChangedEvent = TMethodPtr<void(TObject* Sender, TcxContainerStyle* AStyle)>;

// Refused when a style controller would close a chain of controllers back
// onto the style.
K_EXCEPTION(EcxStyleControllerCycle, Exception);

class TcxContainerStyle : public TPersistent {
    K_CLASS(TcxContainerStyle, TPersistent)
public:
    TcxContainerStyle(TPersistent* AOwner, bool ADirectAccess);
    ~TcxContainerStyle() override;
    static void Published(TPublisher& P);
    void BeforeDestruction() override;

    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override { return FOwner; }
    TcxContainer* GetContainer();

    virtual void Changed();
    virtual void ControllerChanged();
    virtual void ControllerFreeNotification(TcxStyleController* AController);
    virtual TColor DefaultBorderColor() { return clWindowFrame; }
    virtual TcxContainerBorderStyle DefaultBorderStyle();
    virtual TColor DefaultColor() { return clWindow; }
    virtual TcxBorders DefaultEdges() { return cxBordersAll; }
    virtual bool DefaultHotTrack() { return true; }
    virtual bool DefaultShadow() { return false; }
    virtual bool DefaultTransparentBorder() { return true; }
    virtual void FontChanged();
    virtual TColor GetColor();
    virtual TColor GetOwnColor();
    virtual bool GetAssignedValue(TcxContainerStyleValue Index);
    virtual void ControllerStyleChanged();
    virtual int GetStyleValueCount() { return 8; }
    virtual bool GetStyleValueName(TcxContainerStyleValue Index, AnsiString& Name);
    virtual void RestoreDefaults();
    static TcxStyleController* DefaultStyleController() { return nullptr; }

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    TColor GetBorderColor();
    void SetBorderColor(TColor Value);
    TcxContainerBorderStyle GetBorderStyle();
    void SetBorderStyle(TcxContainerBorderStyle Value);
    void SetColor(TColor Value);
    TcxBorders GetEdges();
    void SetEdges(TcxBorders Value);
    TFont* GetFont() const { return FFont; }
    void SetFont(TFont* Value);
    bool GetHotTrack();
    void SetHotTrack(bool Value);
    bool GetShadow();
    void SetShadow(bool Value);
    bool GetTransparentBorder();
    void SetTransparentBorder(bool Value);
    TcxLookAndFeel* GetLookAndFeel() const { return FLookAndFeel; }
    void SetLookAndFeel(TcxLookAndFeel* Value);
    TcxStyleController* GetStyleController();
    // Requires: no chain of controllers from Value leads back to this
    // style; otherwise EcxStyleControllerCycle and nothing changes.
    void SetStyleController(TcxStyleController* Value);
    TcxContainerStyleValues GetAssignedValues();
    void SetAssignedValues(TcxContainerStyleValues Value);
    bool IsValueAssigned(TcxContainerStyleValue Index) { return (FAssignedValues >> Index) & 1u; }
    bool IsDirectAccess() const { return FDirectAccess; }

    bool IsBorderColorStored() { return IsStored(csvBorderColor); }
    bool IsBorderStyleStored() { return IsStored(csvBorderStyle); }
    bool IsColorStored() { return IsStored(csvColor); }
    bool IsEdgesStored() { return IsStored(csvEdges); }
    bool IsFontStored() { return IsStored(csvFont); }
    bool IsHotTrackStored() { return IsStored(csvHotTrack); }
    bool IsShadowStored() { return IsStored(csvShadow); }
    bool IsTransparentBorderStored() { return IsStored(csvTransparentBorder); }

    TNotifyEvent OnChanged;

protected:
    void ReadControllerFont();
    bool IsStored(TcxContainerStyleValue Index);
    void AssignValue(TcxContainerStyleValue Index) { FAssignedValues |= 1u << Index; }
    // The style along the chain whose own value of Index is assigned
    // (this style first); null when none is.
    TcxContainerStyle* FindAssigned(TcxContainerStyleValue Index);

private:
    void LookAndFeelChanged();

    TColor FBorderColor = clWindowFrame;
    TcxContainerBorderStyle FBorderStyle = cbsNone;
    TcxBorders FEdges = cxBordersAll;
    bool FHotTrack = true;
    bool FShadow = false;
    bool FTransparentBorder = true;
    bool FDirectAccess;
    bool FDestroying = false;
    TcxLookAndFeel* FLookAndFeel;
    bool FChangePending = false;
    TPersistent* FOwner;
    int FUpdateCount = 0;
    TcxContainerStyleValues FAssignedValues = 0;
    bool FInternalFontUpdate = false;
    TcxStyleController* FStyleController = nullptr;
    TColor FColor = clWindow;
    TFont* FFont = nullptr;
    TColor FFontColor = clWindowText;
};

class TcxStyleController : public TComponent {
    K_CLASS(TcxStyleController, TComponent)
public:
    explicit TcxStyleController(TComponent* AOwner = nullptr);
    ~TcxStyleController() override;
    static void Published(TPublisher& P);
    void BeforeDestruction() override;

    virtual void AddListener(TcxContainerStyle* AStyle);
    virtual void NotifyListener(TcxContainerStyle* AStyle);
    virtual void RemoveListener(TcxContainerStyle* AStyle);
    void Changed();

    TcxContainerStyle* GetStyle() const { return FStyle; }
    void SetStyle(TcxContainerStyle* Value) { FStyle->Assign(Value); }
    int GetListenerCount() const { return static_cast<int>(FListeners.size()); }
    bool GetIsDestroying() const { return FDestroying; }

    TcxStyleChangedEvent OnStyleChanged;

protected:
    // A controller of a derived style takes ownership of AStyle.
    TcxStyleController(TComponent* AOwner, TcxContainerStyle* AStyle);
    void Loaded() override;

private:
    bool FDestroying = false;
    std::vector<TcxContainerStyle*> FListeners;
    TcxContainerStyle* FStyle;
};
