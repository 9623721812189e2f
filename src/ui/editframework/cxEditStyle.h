// The style of an editor: the container style plus how buttons are drawn,
// when they are transparent or hidden, and how popup windows are bordered;
// and the style controller that lends such a style to many editors.
#pragma once

#include "ui/foundation/cxContainerStyle.h"

#include <functional>

enum TcxEditBorderStyle { ebsNone, ebsSingle, ebsThick, ebsFlat, ebs3D, ebsUltraFlat };
K_ENUM_INFO(TcxEditBorderStyle, ebsNone, ebsSingle, ebsThick, ebsFlat, ebs3D, ebsUltraFlat)
enum TcxEditButtonStyle { btsDefault, bts3D, btsFlat, btsSimple, btsHotFlat, btsUltraFlat };
K_ENUM_INFO(TcxEditButtonStyle, btsDefault, bts3D, btsFlat, btsSimple, btsHotFlat, btsUltraFlat)
enum TcxEditButtonTransparency { ebtNone, ebtInactive, ebtAlways, ebtHideInactive, ebtHideUnselected };
K_ENUM_INFO(TcxEditButtonTransparency, ebtNone, ebtInactive, ebtAlways, ebtHideInactive, ebtHideUnselected)
enum TcxEditPopupBorderStyle { epbsDefault, epbsSingle, epbsFrame3D, epbsFlat };
K_ENUM_INFO(TcxEditPopupBorderStyle, epbsDefault, epbsSingle, epbsFrame3D, epbsFlat)

constexpr TcxContainerStyleValue svButtonStyle = 8, svButtonTransparency = 9, svPopupBorderStyle = 10;

class TcxEditStyleController;

class TcxCustomEditStyle : public TcxContainerStyle {
    K_CLASS(TcxCustomEditStyle, TcxContainerStyle)
public:
    TcxCustomEditStyle(TPersistent* AOwner, bool ADirectAccess);
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;

    static TcxEditButtonStyle DefaultButtonStyle() { return btsDefault; }
    static TcxEditButtonTransparency DefaultButtonTransparency() { return ebtNone; }
    static TcxEditPopupBorderStyle DefaultPopupBorderStyle() { return epbsDefault; }

    bool GetAssignedValue(TcxContainerStyleValue Index) override;
    int GetStyleValueCount() override { return 11; }
    bool GetStyleValueName(TcxContainerStyleValue Index, AnsiString& Name) override;

    TcxEditBorderStyle GetBorderStyle() { return TcxEditBorderStyle(TcxContainerStyle::GetBorderStyle()); }
    void SetBorderStyle(TcxEditBorderStyle Value) {
        TcxContainerStyle::SetBorderStyle(TcxContainerBorderStyle(Value));
    }
    TcxEditButtonStyle GetButtonStyle();
    void SetButtonStyle(TcxEditButtonStyle Value);
    TcxEditButtonTransparency GetButtonTransparency();
    void SetButtonTransparency(TcxEditButtonTransparency Value);
    TcxEditPopupBorderStyle GetPopupBorderStyle();
    void SetPopupBorderStyle(TcxEditPopupBorderStyle Value);
    bool GetPopupCloseButton() const { return FPopupCloseButton; }
    void SetPopupFlag(bool Value);
    TcxEditStyleController* GetStyleController();
    void SetStyleController(TcxEditStyleController* Value);

    // The values the owning editor keeps out of its stored form (bit n for
    // value n); an editor installs it, a style without one streams every
    // assigned value.
    std::function<TcxContainerStyleValues()> NotPublishedValues;

    bool IsEditBorderStyleStored() { return IsEditValueStored(csvBorderStyle); }
    bool IsButtonStyleStored() { return IsEditValueStored(svButtonStyle); }
    bool IsButtonTransparencyStored() { return IsEditValueStored(svButtonTransparency); }
    bool IsPopupBorderStyleStored() { return IsEditValueStored(svPopupBorderStyle); }

private:
    bool IsEditValueStored(TcxContainerStyleValue Index);
    // The edit style along the controller chain (this one first) that
    // assigned Index; null when none did.
    TcxCustomEditStyle* FindEditAssigned(TcxContainerStyleValue Index);
    template <class T> T GetEditValue(TcxContainerStyleValue Index, T TcxCustomEditStyle::*Field, T Default);
    template <class T> void SetEditValue(TcxContainerStyleValue Index, T TcxCustomEditStyle::*Field, T Value);

    TcxEditButtonStyle FButtonStyle = btsDefault;
    TcxEditButtonTransparency FButtonTransparency = ebtNone;
    TcxEditPopupBorderStyle FPopupBorderStyle = epbsDefault;
    bool FPopupCloseButton = true;
};

class TcxEditStyle : public TcxCustomEditStyle {
    K_CLASS(TcxEditStyle, TcxCustomEditStyle)
public:
    TcxEditStyle(TPersistent* AOwner, bool ADirectAccess) : TcxCustomEditStyle(AOwner, ADirectAccess) {}
};

class TcxEditStyleController : public TcxStyleController {
    K_CLASS(TcxEditStyleController, TcxStyleController)
public:
    explicit TcxEditStyleController(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    TcxEditStyle* GetStyle() const { return static_cast<TcxEditStyle*>(TcxStyleController::GetStyle()); }
    void SetStyle(TcxEditStyle* Value) { GetStyle()->Assign(Value); }
};
