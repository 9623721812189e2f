// The pager's stylers: a component holding one shared tab, page and
// glow-button appearance that any number of pagers bind to and are told of
// every change (by kind), and the office styler that forms place, which
// applies one of fifteen predefined colour styles (or leaves the colours
// alone for psCustom) and can follow the system's colour scheme.
#pragma once

#include "controls/AdvStyleIF.h"
#include "controls/pager/AdvOfficePagerAppearance.h"
#include "platform/rtl/Component.h"
#include "platform/vcl/Controls.h"

class TGlowButtonAppearance;

enum TOfficePagerStyle {
    psOffice2003Blue,
    psOffice2003Silver,
    psOffice2003Olive,
    psOffice2003Classic,
    psOffice2007Luna,
    psOffice2007Obsidian,
    psWindowsXP,
    psWhidbey,
    psCustom,
    psOffice2007Silver,
    psWindowsVista,
    psWindows7,
    psTerminal,
    psOffice2010Blue,
    psOffice2010Silver,
    psOffice2010Black
};
K_ENUM_INFO(TOfficePagerStyle, psOffice2003Blue, psOffice2003Silver, psOffice2003Olive, psOffice2003Classic,
            psOffice2007Luna, psOffice2007Obsidian, psWindowsXP, psWhidbey, psCustom, psOffice2007Silver,
            psWindowsVista, psWindows7, psTerminal, psOffice2010Blue, psOffice2010Silver, psOffice2010Black)

// What changed, as the pagers are told: 1 tab appearance, 2 page appearance
// (also after every style selection), 3 RoundEdges, 4 glow-button
// appearance, 5 tab font.
enum TPagerStylerChange { pscTabs = 1, pscPage = 2, pscRoundEdges = 3, pscGlowButtons = 4, pscFont = 5 };

class TCustomAdvOfficePagerStyler : public TComponent {
    K_CLASS(TCustomAdvOfficePagerStyler, TComponent)
public:
    explicit TCustomAdvOfficePagerStyler(TComponent* AOwner = nullptr);
    ~TCustomAdvOfficePagerStyler() override;
    void Assign(TPersistent* Source) override;

    // No duplicate test: a pager registers once.
    void RegisterPager(TComponent* Pager);
    void UnregisterPager(TComponent* Pager);
    void NotifyPagers(Integer Kind);
    Integer PagerCount() const { return FPagers->GetCount(); }

    TTabAppearance* GetTabAppearance() const { return FTabAppearance; }
    TVistaBackground* GetPageAppearance() const { return FPageAppearance; }
    TGlowButtonAppearance* GetGlowButtonAppearance() const { return FGlowButtonAppearance; }
    bool GetRoundEdges() const { return FRoundEdges; }
    // Notifies even when unchanged.
    void SetRoundEdges(bool Value);
    // The percentage of white in the page border's colour.
    Integer GetBlendFactor() const { return FBlendFactor; }
    void SetBlendFactor(Integer Value) { FBlendFactor = Value; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void TabAppearanceChanged(TObject* Sender);
    void TabFontChanged(TObject* Sender);
    void PageAppearanceChanged(TObject* Sender);
    void GlowButtonAppearanceChanged(TObject* Sender);
    TDbgList* FPagers = nullptr;
    TTabAppearance* FTabAppearance = nullptr;
    TVistaBackground* FPageAppearance = nullptr;
    TGlowButtonAppearance* FGlowButtonAppearance = nullptr;
    bool FRoundEdges = true;
    Integer FBlendFactor = 50;
};

// A window that passes on the system's theme changes.
class TNotifierWindow : public TWinControl {
    K_CLASS(TNotifierWindow, TWinControl)
public:
    explicit TNotifierWindow(TComponent* AOwner = nullptr) : TWinControl(AOwner) {}
    static void Published(TPublisher& P);
    void WndProc(TMessage& Message) override;
    TNotifyEvent GetOnThemeChange() const { return FOnThemeChange; }
    void SetOnThemeChange(const TNotifyEvent& Value) { FOnThemeChange = Value; }

private:
    TNotifyEvent FOnThemeChange;
};

class TAdvOfficePagerOfficeStyler : public TCustomAdvOfficePagerStyler, public IComponentStyle {
    K_CLASS(TAdvOfficePagerOfficeStyler, TCustomAdvOfficePagerStyler)
public:
    explicit TAdvOfficePagerOfficeStyler(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);

    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void SetComponentStyle(Byte AStyle) override;

    TOfficePagerStyle GetStyle() const { return FStyle; }
    void SetStyle(TOfficePagerStyle Value);
    bool GetAutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool Value) { FAutoThemeAdapt = Value; }
    void SetTabAppearance(TTabAppearance* Value);
    void SetPageAppearance(TVistaBackground* Value);
    void SetGlowButtonAppearance(TGlowButtonAppearance* Value);
    TNotifierWindow* GetNotifierWindow() const { return FNotifierWindow; }

protected:
    void Loaded() override;

private:
    void ThemeChanged(TObject* Sender);
    TOfficePagerStyle FStyle = psOffice2003Blue;
    bool FAutoThemeAdapt = false;
    TNotifierWindow* FNotifierWindow = nullptr;
};

// The system's colour scheme: 1 "NormalColor", 2 "HomeStead", 3
// "Metallic", 0 anything else or no visual styles.
Integer CurrentXPTheme();

// Sets Styler's appearances from the predefined colours of Style (psCustom:
// nothing).
void ApplyPagerStyle(TCustomAdvOfficePagerStyler* Styler, TOfficePagerStyle Style);
