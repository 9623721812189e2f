// The theme manager: one cached theme handle per themed-object type,
// whether themes are available, and the notificators told when the theme
// changes (the cached handles are closed then and reopened on demand).
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Set.h"
#include "ui/foundation/dxUxTheme.h"

enum TdxThemedObjectKind {
    tokButton,
    tokClock,
    tokComboBox,
    tokEdit,
    tokExplorerBar,
    tokHeader,
    tokListView,
    tokMenu,
    tokPage,
    tokProgress,
    tokRebar,
    tokScrollBar,
    tokSpin,
    tokStartPanel,
    tokStatus,
    tokTab,
    tokTaskBand,
    tokTaskBar,
    tokToolBar,
    tokToolTip,
    tokTrackBar,
    tokTrayNotify,
    tokTreeView,
    tokWindow
};
constexpr int dxThemedObjectKindCount = tokWindow + 1;
using TdxThemedObjectKinds = TSet<TdxThemedObjectKind, dxThemedObjectKindCount>;

// The theme class name that opens a kind by default.
const WideString& dxThemedObjectClassName(TdxThemedObjectKind Kind);

// Unit start and end (run on first use when not called): the active flag,
// the hidden receiver of theme changes and the notificator list exist only
// while the themes library is loaded.
void InitializeThemeManager();
void FinalizeThemeManager();

// Themes are active and the library loaded; with Kinds, also every kind's
// theme opens (handles opened meanwhile stay cached).
bool AreThemesAvailable(TdxThemedObjectKinds Kinds = TdxThemedObjectKinds());
// The cached handle of the kind, opened on demand (0 when unavailable).
// A class list of its own replaces the default handle until closed.
HTHEME OpenThemeByType(TdxThemedObjectKind Kind, const WideString& ClassList = WideString());
// 1 when themes are unavailable, 0 when nothing is cached, else the close
// call's result.
HRESULT CloseThemeByType(TdxThemedObjectKind Kind);
// Closes every cached handle; the class lists are kept for reopening.
void CloseAllThemes();
// Native drawing is asked for and the kind's theme opens.
bool UseThemedPainting(bool ANativeStyle, TdxThemedObjectKind Kind);
// The hidden window that receives theme changes (null without the library).
HWND GetThemeChangedReceiverWindow();

using TdxThemeChangedEvent = TMethodPtr<void()>;

// Told of every theme change while it exists.
class TdxThemeChangedNotificator : public TObject {
    K_CLASS(TdxThemeChangedNotificator, TObject)
public:
    TdxThemeChangedNotificator();
    ~TdxThemeChangedNotificator() override;
    TdxThemeChangedEvent OnThemeChanged;
};
