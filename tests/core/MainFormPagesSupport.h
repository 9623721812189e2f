// The main window's components checked against tables taken from the
// design: each page's test lists its components (name, class, parent, tag,
// caption, hint, binding, range, colours) and hands its table to
// ExpectComponents. LayoutFaults walks every page as laid out at the
// window's present size.
#pragma once

#include "platform/vcl/Graphics.h"

#include <span>
#include <string>
#include <vector>

class TComponent;
class TWinControl;
class TcxPageControl;
class TfrmMain;

struct TExpectedComponent {
    const char* Name = nullptr;
    // The class name, e.g. "TcxDBTrackBar".
    const char* Class = nullptr;
    // The parent control's name (a page such as "tsPreferences", a panel
    // of it, or "frmMain"); null: not checked.
    const char* Parent = nullptr;
    // -1: not checked.
    Integer Tag = -1;
    // Null: not checked. Check boxes: their properties' caption.
    const char* Caption = nullptr;
    const char* Hint = nullptr;
    // Data-bound editors: the data source's name and the field.
    const char* DataSource = nullptr;
    const char* DataField = nullptr;
    // Track bars Min..Max, spin edits MinValue..MaxValue; both 0: not checked.
    Integer Min = 0, Max = 0;
    // clDefault: not checked. Color: the control's (an editor's: its
    // style's); FontColor likewise.
    TColor Color = clDefault;
    TColor FontColor = clDefault;
    // The page the component lies on, through its parents ("tsModes");
    // null: not checked.
    const char* Page = nullptr;
};

// One failure per difference, naming the component.
void ExpectComponents(TfrmMain* Form, std::span<const TExpectedComponent> Table);
// The same for any window: Owner's components, whose pages belong to Pages.
void ExpectComponents(TComponent* Owner, TcxPageControl* Pages, std::span<const TExpectedComponent> Table);

// Controls that lie outside their parent's client area or overlap a sibling,
// on every page of pcMain but the hidden one and on the window itself, for
// the controls of the window's own making (not the inner parts of editors
// and grids); invisible controls do not count. One line per fault.
std::vector<std::string> LayoutFaults(TfrmMain* Form);
// The same for another window of the program, every page of Pages shown in
// turn.
std::vector<std::string> LayoutFaults(TWinControl* Window, TcxPageControl* Pages);
