#include "report/engine/frWindowPositions.h"

#include "report/engine/frDock.h"

#include "platform/rtl/Registry.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StoredBounds.h"

AnsiString ReportRegistryKey = "Software\\RariDudore";

namespace {

// The smallest stored window size taken as it is.
constexpr int MinStoredWindowSize = 100;

AnsiString ToolBarSection(TfrToolBar* Bar) {
    return "ToolBar\\" + Bar->GetName();
}

AnsiString FormSection(TCustomForm* Form) {
    return "Form\\" + Form->ClassName();
}

} // namespace

void SaveToolBarPosition(TfrToolBar* Bar) {
    TRegIniFile Ini(ReportRegistryKey);
    const AnsiString S = ToolBarSection(Bar);
    TControl* Placed = Bar->GetFloating() && Bar->GetFloatWindow() != nullptr
                           ? static_cast<TControl*>(Bar->GetFloatWindow())
                           : static_cast<TControl*>(Bar);
    Ini.WriteBool(S, "isFloat", Bar->GetFloating());
    Ini.WriteBool(S, "isVisible", Bar->GetVisibleState());
    Ini.WriteInteger(S, "XPosition", Placed->GetLeft());
    Ini.WriteInteger(S, "YPosition", Placed->GetTop());
    Ini.WriteInteger(S, "Width", Bar->GetWidth());
    Ini.WriteInteger(S, "Height", Bar->GetHeight());
    if (auto* Dock = dynamic_cast<TfrDock*>(Bar->GetParent()))
        Ini.WriteString(S, "DockName", Dock->GetName());
}

void RestoreToolBarPosition(TfrToolBar* Bar) {
    TRegIniFile Ini(ReportRegistryKey);
    const AnsiString S = ToolBarSection(Bar);
    Bar->SetVisibleState(false);
    // The stored values can be anything: a bar is held to the screen.
    const TRect Fit = FitStoredBounds(
        Ini.ReadInteger(S, "XPosition", Bar->GetLeft()), Ini.ReadInteger(S, "YPosition", Bar->GetTop()),
        Ini.ReadInteger(S, "Width", Bar->GetWidth()), Ini.ReadInteger(S, "Height", Bar->GetHeight()), 1, 1);
    const int X = Fit.Left, Y = Fit.Top;
    Bar->SetBounds(Bar->GetLeft(), Bar->GetTop(), Fit.Right - Fit.Left, Fit.Bottom - Fit.Top);
    if (Ini.ReadBool(S, "isFloat", false)) {
        Bar->FloatAt(X, Y);
    } else {
        Bar->SetBounds(X, Y, Bar->GetWidth(), Bar->GetHeight());
        const AnsiString ParentName =
            Bar->GetParent() != nullptr ? Bar->GetParent()->GetName() : AnsiString();
        const AnsiString DockName = Ini.ReadString(S, "DockName", ParentName);
        TComponent* Owner = Bar->Owner();
        // A name that is not a dock is ignored like one that names nothing.
        auto* Dock = Owner != nullptr ? dynamic_cast<TfrDock*>(Owner->FindComponent(DockName)) : nullptr;
        if (Dock != nullptr && Dock != Bar->GetParent()) Bar->DockTo(Dock, X, Y);
        Bar->AdjustBounds();
    }
    Bar->SetVisibleState(Ini.ReadBool(S, "isVisible", true));
    // The dock is sized with the bar in it: sized while the bar is hidden,
    // it would close up the bar's row and leave the bar outside.
    if (auto* Own = dynamic_cast<TfrDock*>(Bar->GetParent())) Own->AdjustBounds();
}

void SaveFormPosition(TCustomForm* Form) {
    TRegIniFile Ini(ReportRegistryKey);
    const AnsiString S = FormSection(Form);
    Ini.WriteInteger(S, "XPosition", Form->GetLeft());
    Ini.WriteInteger(S, "YPosition", Form->GetTop());
    Ini.WriteInteger(S, "Width", Form->GetWidth());
    Ini.WriteInteger(S, "Height", Form->GetHeight());
    Ini.WriteBool(S, "Maximized", Form->GetWindowState() == wsMaximized);
}

void RestoreFormPosition(TCustomForm* Form) {
    TRegIniFile Ini(ReportRegistryKey);
    const AnsiString S = FormSection(Form);
    if (!Ini.ReadBool(S, "Maximized", true)) Form->SetWindowState(wsNormal);
    const int W = Ini.ReadInteger(S, "Width", Form->GetWidth());
    const int H = Ini.ReadInteger(S, "Height", Form->GetHeight());
    const int Y = Ini.ReadInteger(S, "YPosition", Form->GetTop());
    const int X = Ini.ReadInteger(S, "XPosition", Form->GetLeft());
    // The stored values can be anything: the window is held to the screen.
    const TRect R = FitStoredBounds(X, Y, W, H, MinStoredWindowSize, MinStoredWindowSize);
    Form->SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}
