// The report controls window on a real display (for example under
// xvfb-run); skipped without one. The pointer and the keyboard go through
// the XTest extension: a tool bar dragged off its dock by its grip floats,
// its window dragged back over the dock docks it again, and a comment typed
// into the script editor shows in navy.
#include "report-demo/ReportControlsDemo.h"

#include "report/engine/frDock.h"
#include "report/engine/frFontComboBox.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frSyntaxMemo.h"

// Last: the display's headers define names the controls use.
#include "../../platform/vcl/VclDemoX11Support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

class ReportControlsX11Test : public TX11DemoTest {
protected:
    void SetUp() override {
        char Dir[] = "/tmp/keldro-controls-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(Dir));
        ConfigDir = Dir;
        setenv("XDG_CONFIG_HOME", Dir, 1);
        TX11DemoTest::SetUp();
        if (!FStarted) return;
        Form = new TReportControlsForm(nullptr);
        Form->Show();
        ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Form->GetHandle()); }));
    }
    void TearDown() override {
        if (Form != nullptr) Form->Free();
        TX11DemoTest::TearDown();
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(ConfigDir);
    }
    // A point of Control in the form's client coordinates.
    TPoint InForm(TControl* Control, int X, int Y) {
        return Form->ScreenToClient(Control->ClientToScreen(TPoint{X, Y}));
    }
    void Snapshot(const char* Name) {
        if (const char* Dir = std::getenv("KELDRO_SNAPSHOTS")) {
            const std::string Path = std::string(Dir) + "/" + Name;
            SaveWindowPng(Form->GetHandle(), Path.c_str());
        }
    }
    TReportControlsForm* Form = nullptr;
    std::string ConfigDir;
};

} // namespace

TEST_F(ReportControlsX11Test, ToolBarFloatsAndDocksBack) {
    PumpUntil([&] {
        return Grab(Form) && At(Form->Editor->GetLeft() + 5, Form->Editor->GetTop() + 5) != 0xFFFFFFu;
    });
    Snapshot("report-controls.png");
    TfrToolBar* Bar = Form->FileBar;
    ASSERT_EQ(Form->TopDock, Bar->GetParent());
    EXPECT_EQ(27, Form->TopDock->GetHeight());
    const HWND W = Form->GetHandle();
    const TPoint Grip = InForm(Bar->GetDragBox(), 5, 5);
    ASSERT_TRUE(PointerOnDisplay(W, Grip.X, Grip.Y));
    ASSERT_TRUE(PressOnDisplay(W, Grip.X, Grip.Y));
    ASSERT_TRUE(PumpUntil([&] { return Bar->GetDragging(); }));
    // Down, row by row, off the dock.
    // Each step is taken in before the next: a bar follows the pointer row
    // by row.
    for (int Y = 10; Y <= 160 && !Bar->GetFloating(); Y += 10) {
        ASSERT_TRUE(PointerOnDisplay(W, Grip.X, Grip.Y + Y));
        const int Wanted = Form->ClientToScreen(TPoint{0, Grip.Y + Y}).Y;
        ASSERT_TRUE(PumpUntil([&] { return Mouse->GetCursorPos().Y == Wanted; }));
    }
    ASSERT_TRUE(PumpUntil([&] { return Bar->GetFloating(); }));
    TfrFloatWindow* Float = Bar->GetFloatWindow();
    ASSERT_NE(nullptr, Float);
    ASSERT_TRUE(ReleaseOnDisplay(W, Grip.X + 20, Grip.Y + 180));
    ASSERT_TRUE(PumpUntil([&] { return !Float->GetDragging(); }));
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Float->GetHandle()); }));
    EXPECT_NE(Form->TopDock, Bar->GetParent());
    Snapshot("report-controls-floating.png");
    if (const char* Dir = std::getenv("KELDRO_SNAPSHOTS"))
        SaveWindowPng(Float->GetHandle(), (std::string(Dir) + "/report-controls-float-window.png").c_str());
    // Its window's caption, dragged over the top dock, docks it there.
    const TPoint Caption = Float->ScreenToClient(Float->ClientToScreen(TPoint{8, -5}));
    ASSERT_TRUE(PointerOnDisplay(Float->GetHandle(), Caption.X, Caption.Y));
    ASSERT_TRUE(PressOnDisplay(Float->GetHandle(), Caption.X, Caption.Y));
    ASSERT_TRUE(PumpUntil([&] { return Float->GetDragging(); }));
    const TPoint Dock = InForm(Form->TopDock, 300, 5);
    ASSERT_TRUE(PointerOnDisplay(W, Dock.X, Dock.Y));
    ASSERT_TRUE(PumpUntil([&] { return !Bar->GetFloating(); }));
    EXPECT_EQ(Form->TopDock, Bar->GetParent());
    ASSERT_TRUE(ReleaseOnDisplay(W, Dock.X, Dock.Y));
    ASSERT_TRUE(PumpUntil([&] { return !Bar->GetDragging(); }));
    EXPECT_TRUE(Bar->GetVisible());
    EXPECT_EQ(nullptr, Bar->GetFloatWindow());
}

TEST_F(ReportControlsX11Test, TypedCommentShowsNavy) {
    TfrSyntaxMemo* E = Form->Editor;
    const int Last = E->LineCount();
    const TPoint Char = E->CharSize();
    // A click below the text puts the caret on the last line; End goes to
    // its end, Enter opens a new line.
    const TPoint P = InForm(E, E->GetGutterWidth() + 5, (Last - 1) * Char.Y + Char.Y / 2);
    ASSERT_TRUE(ClickOnDisplay(Form->GetHandle(), P.X, P.Y, 1));
    ASSERT_TRUE(PumpUntil([&] { return E->Focused(); }));
    EXPECT_EQ(Last, E->LineCount()) << "taking the focus changes no text";
    ASSERT_TRUE(TypeKeys(Form->GetHandle(),
                         {XK_End, XK_Return, XK_slash, XK_slash, XK_space, XK_n, XK_o, XK_t, XK_e}));
    ASSERT_TRUE(PumpUntil([&] { return E->LineCount() == Last + 1 && E->Line(Last) == "// note"; }))
        << E->LinearText();
    EXPECT_EQ(AnsiString(7, frClassComment), E->GetClassLine(Last));
    // The new line's cells show navy ink.
    auto Navy = [&] {
        if (!Grab(Form)) return false;
        const TPoint Top = InForm(E, E->GetGutterWidth(), Last * Char.Y);
        for (int Y = Top.Y; Y < Top.Y + Char.Y; ++Y)
            for (int X = Top.X; X < Top.X + 7 * Char.X; ++X)
                if (At(X, Y) == 0x000080u) return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil(Navy));
    // The keyword on the first line is drawn in the text colour, not navy.
    EXPECT_EQ(AnsiString(5, frClassKeyword), E->GetClassLine(0));
    Snapshot("report-controls-editor.png");
}
