// A visual-styles library for tests, registered under the themes
// library's name: it answers from a scripted table (which theme classes
// open, part sizes, colours, content margins) and records every call.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/win/WinDefs.h"
#include "ui/foundation/dxUxTheme.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

struct TThemeCall {
    std::string Name;     // entry point
    std::string Class;    // the theme class of the handle ("" for none)
    int Part = 0, State = 0;
    TRect R{};
    std::string Text;     // DrawThemeText's text (ASCII)
    DWORD Flags = 0;      // text flags, edge and so on
    int Prop = 0;         // property id
};

struct TThemeScript {
    bool Active = true;
    // Theme classes (upper case) that open.
    std::set<std::string> Classes{"BUTTON", "CLOCK", "COMBOBOX", "EDIT", "EXPLORERBAR", "HEADER", "LISTVIEW",
                                  "MENU", "PAGE", "PROGRESS", "REBAR", "SCROLLBAR", "SPIN", "STARTPANEL", "STATUS",
                                  "TAB", "TASKBAND", "TASKBAR", "TOOLBAR", "TOOLTIP", "TRACKBAR", "TRAYNOTIFY",
                                  "TREEVIEW", "WINDOW"};
    using TKey = std::tuple<std::string, int, int>; // class, part, state
    std::map<TKey, TSize> PartSizes;
    std::map<TKey, TRect> Margins; // content rectangle = bounds less these (left, top, right, bottom)
    std::map<std::tuple<std::string, int, int, int>, COLORREF> Colors;
    std::set<TKey> PartiallyTransparent;
};

class TTestThemeLibrary {
public:
    // Registers and loads the library with the script: the binding and the
    // theme manager start again with it.
    explicit TTestThemeLibrary(const TThemeScript& Script = TThemeScript());
    // Makes the library absent again and restarts binding and manager.
    ~TTestThemeLibrary();
    TThemeScript& Script();
    std::vector<TThemeCall>& Calls();
    // The calls of one entry point.
    std::vector<TThemeCall> CallsOf(const std::string& Name) const;
    // Removes an entry point (it answers as missing).
    void RemoveEntry(const char* Name);
    // The handle the library gives a class (for checks).
    static std::string ClassOf(HTHEME Theme);
};

// Restarts binding and manager with no themes library.
void RestartThemesWithoutLibrary();
