/*
 * Keeps theme handles in a cache indexed by kind and opens them on first demand. The painting code
 * asks UseThemedPainting or OpenThemeByType; both pass through AreThemesAvailable, which starts
 * the manager when needed. A hidden window hears of theme changes, drops the handles, reads the
 * active flag again and then calls the registered notificators. All of this shares one TManager
 * without a lock.
 */
#include "ui/foundation/dxThemeManager.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <vector>

namespace {

struct TdxThemeData {
    HTHEME Theme = nullptr;
    WideString ClassList;
};

struct TManager {
    bool Initialized = false;
    bool ThemesActive = false;
    TdxThemeData Cache[dxThemedObjectKindCount];
    // Null without the library and after FinalizeThemeManager, so users of the list test it first;
    // a notificator may outlive the list.
    std::vector<TdxThemeChangedNotificator*>* Notificators = nullptr;
    HWND Receiver = nullptr;
};

TManager& Manager() {
    static TManager M;
    return M;
}

void EnsureManagerInitialized() {
    if (!Manager().Initialized) InitializeThemeManager();
}

// Widens char by char without a code page, so it suits ASCII names only.
WideString Wide(const char* S) {
    WideString W;
    for (; *S; ++S) W.push_back(static_cast<WideChar>(*S));
    return W;
}

LRESULT ReceiverWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg != WM_THEMECHANGED) return DefWindowProc(Wnd, Msg, WParam, LParam);
    // An exception must not leave a window procedure, since the system is the caller.
    try {
        // Closed before the flag is read again: the old handles belong to the previous theme, and
        // handlers that repaint must get new ones.
        CloseAllThemes();
        DefWindowProc(Wnd, Msg, WParam, LParam);
        Manager().ThemesActive = CallIsThemeActive() != 0;
        if (auto* List = Manager().Notificators) {
            // A copy: a handler may create or free notificators.
            std::vector<TdxThemeChangedNotificator*> Copy = *List;
            // The search runs before N is dereferenced, so a notificator freed by an earlier
            // handler is skipped. One created by a handler is not in the copy and waits for the
            // next change.
            for (TdxThemeChangedNotificator* N : Copy)
                if (std::find(List->begin(), List->end(), N) != List->end() && N->OnThemeChanged) N->OnThemeChanged();
        }
    } catch (...) {
        // The handler's error goes to the application; the message is handled.
        if (Application) Application->HandleException(nullptr);
    }
    return 0;
}

} // namespace

const WideString& dxThemedObjectClassName(TdxThemedObjectKind Kind) {
    // The order has to follow TdxThemedObjectKind, because the kind is the index.
    static const WideString Names[dxThemedObjectKindCount] = {
        Wide("Button"),   Wide("Clock"),      Wide("ComboBox"), Wide("Edit"),       Wide("ExplorerBar"),
        Wide("Header"),   Wide("ListView"),   Wide("Menu"),     Wide("Page"),       Wide("Progress"),
        Wide("Rebar"),    Wide("ScrollBar"),  Wide("Spin"),     Wide("StartPanel"), Wide("Status"),
        Wide("Tab"),      Wide("TaskBand"),   Wide("TaskBar"),  Wide("ToolBar"),    Wide("ToolTip"),
        Wide("TrackBar"), Wide("TrayNotify"), Wide("TreeView"), Wide("Window")};
    return Names[Kind];
}

void InitializeThemeManager() {
    TManager& M = Manager();
    if (M.Initialized) return;
    // Set before the library test, so without the library the manager still counts as started,
    // with no list, no window and themes inactive.
    M.Initialized = true;
    if (!IsUxThemeLoaded()) return;
    M.ThemesActive = CallIsThemeActive() != 0;
    M.Notificators = new std::vector<TdxThemeChangedNotificator*>();
    M.Receiver = AllocateHWnd(&ReceiverWndProc);
}

// Has to run before FinalizeUxThemeBinding: closing a cached handle after it would load the
// library again.
void FinalizeThemeManager() {
    TManager& M = Manager();
    if (!M.Initialized) return;
    if (M.Receiver) {
        M.ThemesActive = false;
        // The window goes before the list is deleted, so no theme message can reach a deleted
        // list.
        DeallocateHWnd(M.Receiver);
        M.Receiver = nullptr;
    }
    CloseAllThemes();
    delete M.Notificators;
    M.Notificators = nullptr;
    for (TdxThemeData& D : M.Cache) D = TdxThemeData();
    M.ThemesActive = false;
    M.Initialized = false;
}

bool AreThemesAvailable(TdxThemedObjectKinds Kinds) {
    EnsureManagerInitialized();
    if (!Manager().ThemesActive || !IsUxThemeLoaded()) return false;
    // OpenThemeByType calls back with an empty set, for which this loop opens nothing; that ends
    // the recursion after one level.
    for (int K = 0; K < dxThemedObjectKindCount; ++K)
        if (Kinds.Contains(static_cast<TdxThemedObjectKind>(K)) &&
            !OpenThemeByType(static_cast<TdxThemedObjectKind>(K)))
            return false;
    return true;
}

HTHEME OpenThemeByType(TdxThemedObjectKind Kind, const WideString& ClassList) {
    if (!AreThemesAvailable()) return nullptr;
    TdxThemeData& Data = Manager().Cache[Kind];
    if (Data.Theme) {
        // An empty list accepts whatever is cached, even a handle opened with a special list. Case
        // is ignored, so "button" matches "Button". Another list closes the old handle, so callers
        // should not hold on to handles.
        if (ClassList.empty() || WideUpperCase(ClassList) == WideUpperCase(Data.ClassList)) return Data.Theme;
        CloseThemeByType(Kind);
    }
    WideString List = !ClassList.empty()       ? ClassList
                      : !Data.ClassList.empty() ? Data.ClassList
                                                : dxThemedObjectClassName(Kind);
    HTHEME Theme = CallOpenThemeData(nullptr, List.c_str());
    // A failed open forgets the remembered list, so the next call without a list tries the kind's
    // default name.
    if (Theme) {
        Data.Theme = Theme;
        Data.ClassList = List;
    } else
        Data.ClassList.clear();
    return Theme;
}

HRESULT CloseThemeByType(TdxThemedObjectKind Kind) {
    if (!AreThemesAvailable()) return 1;
    TdxThemeData& Data = Manager().Cache[Kind];
    if (!Data.Theme) return 0;
    HRESULT Result = CallCloseThemeData(Data.Theme);
    Data.Theme = nullptr;
    Data.ClassList.clear();
    return Result;
}

void CloseAllThemes() {
    // Does not ask AreThemesAvailable, unlike CloseThemeByType, so handles are released even when
    // themes have just been switched off.
    for (TdxThemeData& Data : Manager().Cache)
        if (Data.Theme) {
            CallCloseThemeData(Data.Theme);
            Data.Theme = nullptr;
        }
}

bool UseThemedPainting(bool ANativeStyle, TdxThemedObjectKind Kind) {
    // With ANativeStyle false the manager is neither started nor asked for a handle.
    return ANativeStyle && OpenThemeByType(Kind) != nullptr;
}

HWND GetThemeChangedReceiverWindow() {
    EnsureManagerInitialized();
    return Manager().Receiver;
}

TdxThemeChangedNotificator::TdxThemeChangedNotificator() {
    EnsureManagerInitialized();
    if (IsUxThemeLoaded() && Manager().Notificators) Manager().Notificators->push_back(this);
}

// Does not start the manager, so a notificator destroyed after FinalizeThemeManager finds no list
// and does nothing.
TdxThemeChangedNotificator::~TdxThemeChangedNotificator() {
    if (auto* List = Manager().Notificators) {
        auto It = std::find(List->begin(), List->end(), this);
        if (It != List->end()) List->erase(It);
    }
}
