// Controls and the screen: stock and custom cursors and the cursor a window
// shows (WM_SETCURSOR), the mouse object, accelerators (IsAccel, Alt+letter
// through CM_DIALOGCHAR), right-to-left flags and their inheritance, the
// notifications that reach children, context pop-ups, and the application's
// minimize/restore and window hooks.
#include "VclTestSupport.h"

#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Icons.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <fstream>
#include <iterator>

using Strings = std::vector<std::string>;

namespace {
// A focusable windowed parent for the tests below: they give it the focus, a cursor, a menu or
// windowless children, and it adds no behaviour of its own.
class TBox : public TCustomControl {
    K_CLASS(TBox, TCustomControl)
public:
    explicit TBox(TComponent* AOwner) : TCustomControl(AOwner) {
        SetTabStop(true);
        FControlStyle.Include(csAcceptsControls);
    }
};

// An edit-like box: it takes characters itself.
class TCharBox : public TBox {
    K_CLASS(TCharBox, TBox)
public:
    using TBox::TBox;
    std::string Typed;

protected:
    // Asking for characters and arrows keeps a plain letter here instead of letting the dialog
    // handling take it for an accelerator. Alt plus a letter has to get past this answer all the
    // same.
    void WMGetDlgCode(TMessage& M) override { M.Result = DLGC_WANTCHARS | DLGC_WANTARROWS; }
    // Key is recorded as it arrives, after translation, so an unshifted O key is stored as "o".
    void KeyPress(char& Key) override { Typed += Key; }
};

// A windowless control with an accelerator in its caption.
class TAccel : public TGraphicControl {
    K_CLASS(TAccel, TGraphicControl)
public:
    using TGraphicControl::TGraphicControl;
    std::vector<WPARAM> Chars;

protected:
    // Each CM_DIALOGCHAR is recorded before the caption is compared, so an empty Chars proves that
    // none arrived, not merely that none matched. The result is 1 for a match and 0 otherwise, and
    // the base class does not see the message.
    void Dispatch(TMessage& M) override {
        if (M.Msg == CM_DIALOGCHAR) {
            Chars.push_back(M.WParam);
            M.Result = IsAccel(static_cast<Word>(M.WParam), GetCaption()) ? 1 : 0;
            return;
        }
        TGraphicControl::Dispatch(M);
    }
};

class TDot : public TGraphicControl {
    K_CLASS(TDot, TGraphicControl)
public:
    using TGraphicControl::TGraphicControl;
};

// Parent is passed twice, as the owner in the constructor and as the visual parent, so the tests
// need not free what they place. X and Y are in Parent's client coordinates.
template <class T> T* Place(TWinControl* Parent, int X, int Y, int W = 80, int H = 30) {
    auto* C = new T(Parent);
    C->SetBounds(X, Y, W, H);
    C->SetParent(Parent);
    return C;
}

// Makes a monochrome 16 x 16 cursor. Without a colour bitmap the mask holds two images, the AND
// half above the XOR half, hence the height of 32. The bits are left unset, as the tests compare
// handles and not pictures. The caller owns the result until it hands it to the screen.
HCURSOR MakeCursor() {
    HBITMAP Mask = CreateBitmap(16, 32, 1, 1, nullptr);
    ICONINFO Info{};
    // FALSE asks for a cursor instead of an icon; the hot spot stays at (0, 0) from the zeroed
    // structure.
    Info.fIcon = FALSE;
    Info.hbmMask = Mask;
    HICON H = CreateIconIndirect(&Info);
    // CreateIconIndirect copies the bitmaps, so the mask is still ours to delete.
    DeleteObject(Mask);
    return H;
}

// Presses Key while Alt is held, and lets Alt go again so that later keys are plain ones. The
// caller pumps the messages afterwards.
void Alt(WORD Key) {
    TestKey(VK_MENU, true);
    TestKeyPress(Key);
    TestKey(VK_MENU, false);
}
} // namespace

// ------------------------------------------------------------------ cursors
TEST_F(TVclTest, StockCursorsByIndex) {
    struct TCase {
        TCursor Index;
        HCURSOR Expected;
    };
    // Several indexes share one stock cursor, and the splitters go by the direction of movement:
    // crVSplit gives the north-south arrows, crHSplit the west-east ones. crNone is no cursor at
    // all, while 2100, which nothing has registered here, falls back to the arrow.
    const TCase Cases[] = {
        {crDefault, IDC_ARROW},  {crArrow, IDC_ARROW},       {crIBeam, IDC_IBEAM},
        {crHourGlass, IDC_WAIT}, {crSQLWait, IDC_WAIT},      {crAppStart, IDC_APPSTARTING},
        {crCross, IDC_CROSS},    {crSizeNWSE, IDC_SIZENWSE}, {crSizeNESW, IDC_SIZENESW},
        {crSizeNS, IDC_SIZENS},  {crVSplit, IDC_SIZENS},     {crSizeWE, IDC_SIZEWE},
        {crHSplit, IDC_SIZEWE},  {crSizeAll, IDC_SIZEALL},   {crUpArrow, IDC_UPARROW},
        {crNo, IDC_NO},          {crNoDrop, IDC_NO},         {crHandPoint, IDC_HAND},
        {crHelp, IDC_HELP},      {crNone, nullptr},          {2100, IDC_ARROW},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Index);
        EXPECT_EQ(Screen->GetCursors(C.Index), C.Expected);
    }
    // The table above uses only the names and would pass with other numbers, so two of the values
    // are pinned here.
    EXPECT_EQ(crHandPoint, -21);
    EXPECT_EQ(crSizeAll, -22);
}

TEST_F(TVclTest, CustomCursorsAreTakenOverByTheScreen) {
    HCURSOR First = MakeCursor(), Second = MakeCursor();
    ASSERT_NE(First, nullptr);
    // From here on the screen owns both handles. One index is new, the other replaces a stock
    // cursor.
    Screen->SetCursors(2100, First);
    Screen->SetCursors(crHandPoint, Second);
    EXPECT_EQ(Screen->GetCursors(2100), First);
    EXPECT_EQ(Screen->GetCursors(crHandPoint), Second);
    // Replaced: the old handle is destroyed; null brings the stock cursor back.
    HCURSOR Third = MakeCursor();
    Screen->SetCursors(2100, Third);
    // DestroyIcon serves as a probe: it fails on a handle that is already destroyed, which shows
    // that the screen freed First when Third took its index.
    EXPECT_FALSE(DestroyIcon(First));
    Screen->SetCursors(crHandPoint, nullptr);
    EXPECT_FALSE(DestroyIcon(Second));
    EXPECT_EQ(Screen->GetCursors(crHandPoint), IDC_HAND);
    // The screen owns Third until it goes.
    DoneApplication();
    EXPECT_FALSE(DestroyIcon(Third));
    // Makes up for the DoneApplication above, so the test ends with an application in place, as it
    // began.
    InitApplication();
}

TEST_F(TVclTest, TheWindowUnderTheMouseShowsTheControlsCursor) {
    TForm* F = NewForm();
    auto* Box = Place<TBox>(F, 10, 10, 100, 60);
    Box->SetCursor(crHandPoint);
    auto* Dot = Place<TDot>(F, 200, 10, 40, 40);
    Dot->SetCursor(crCross);
    F->Show();
    Pump();
    // Moves the mouse to (5, 5) inside the control and pumps, so that the window under it gets to
    // choose the cursor, then returns the one showing. For Box that is (15, 15) on the form, for
    // Dot (205, 15).
    auto Over = [&](TControl* C) {
        TPoint P = C->ClientToScreen(TPoint{5, 5});
        TestMouseMove(P.x, P.y);
        Pump();
        return GetCursor();
    };
    EXPECT_EQ(Over(Box), IDC_HAND);
    // Dot has no window of its own, so the form's window has to find the child under the mouse and
    // show its cursor.
    EXPECT_EQ(Over(Dot), IDC_CROSS);
    // On the form itself, (5, 5) lies above and to the left of Box, which starts at (10, 10), so
    // no child's cursor applies.
    EXPECT_EQ(Over(F), IDC_ARROW);
    // The screen's cursor wins while it is set, at once and on every move.
    Over(Box);
    Screen->SetCursor(crHourGlass);
    // Read without a mouse move or a pump between: setting the screen's cursor has to act by
    // itself.
    EXPECT_EQ(GetCursor(), IDC_WAIT);
    EXPECT_EQ(Over(Dot), IDC_WAIT);
    // Back to the default: the control under the mouse shows its own again.
    Screen->SetCursor(crDefault);
    // The cross and not the hand, because the last call of Over left the mouse on Dot.
    EXPECT_EQ(GetCursor(), IDC_CROSS);
    // A change of the cursor under the mouse shows at once; elsewhere it waits.
    Dot->SetCursor(crSizeAll);
    EXPECT_EQ(GetCursor(), IDC_SIZEALL);
    Box->SetCursor(crIBeam);
    // The mouse is still on Dot, so Box's new cursor must not show until the mouse gets there.
    EXPECT_EQ(GetCursor(), IDC_SIZEALL);
    EXPECT_EQ(Over(Box), IDC_IBEAM);
}

TEST_F(TVclTest, ACursorFromTheResourcesShowsByItsIndex) {
    // The program registers its cursor files under indexes of its own.
    std::ifstream In(std::string(KELDRO_SOURCE_DIR) + "/resources/CURSOR/CX_DRAGCURSOR.cur",
                     std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // A file that could not be opened gives no bytes either, so this catches a wrong path as well.
    ASSERT_FALSE(Bytes.empty());
    HMODULE Module = CreateResourceModule();
    RegisterResourceCopy(Module, RT_CURSOR, "CX_DRAGCURSOR", Bytes.data(), Bytes.size());
    HCURSOR Drag = LoadCursorFromResourceName(Module, "CX_DRAGCURSOR");
    // The module goes before the cursor is used, so the loaded handle has to stand without it.
    FreeResourceModule(Module);
    ASSERT_NE(Drag, nullptr);
    constexpr TCursor crCxDrag = 2113;
    // The screen takes the handle over, so the test does not destroy it. The control knows the
    // cursor only by its index.
    Screen->SetCursors(crCxDrag, Drag);
    TForm* F = NewForm();
    auto* Box = Place<TBox>(F, 10, 10, 100, 60);
    Box->SetCursor(crCxDrag);
    F->Show();
    Pump();
    TPoint P = Box->ClientToScreen(TPoint{5, 5});
    TestMouseMove(P.x, P.y);
    Pump();
    EXPECT_EQ(GetCursor(), Drag);
}

// ------------------------------------------------------------------ mouse
TEST_F(TVclTest, TheMouseObject) {
    EXPECT_EQ(Mouse->GetDragThreshold(), 5);
    EXPECT_TRUE(Mouse->GetDragImmediate());
    EXPECT_EQ(Mouse->GetWheelScrollLines(), 3);
    EXPECT_TRUE(Mouse->GetMousePresent());
    TestMouseMove(123, 45);
    Pump();
    EXPECT_EQ(Mouse->GetCursorPos(), (TPoint{123, 45}));
    // Set through the object and read back through the system call; the lines above checked the
    // other direction.
    Mouse->SetCursorPos(TPoint{7, 8});
    TPoint P{0, 0};
    GetCursorPos(&P);
    EXPECT_EQ(P, (TPoint{7, 8}));
    TForm* F = NewForm();
    auto* Box = Place<TBox>(F, 10, 10);
    F->Show();
    Pump();
    EXPECT_FALSE(Mouse->IsDragging());
    // True starts the drag at once, without waiting for the mouse to travel the threshold of 5
    // checked above.
    Box->BeginDrag(true);
    EXPECT_TRUE(Mouse->IsDragging());
    EXPECT_EQ(Mouse->GetCapture(), Box->GetHandle());
    // False ends the drag without a drop.
    Box->EndDrag(false);
    EXPECT_FALSE(Mouse->IsDragging());
    Mouse->SetCapture(Box->GetHandle());
    EXPECT_EQ(GetCapture(), Box->GetHandle());
    Mouse->SetCapture(nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

// ------------------------------------------------------------------ accelerators
TEST(Accelerators, IsAccelFindsTheCharacterAfterASingleAmpersand) {
    struct TCase {
        Word Key;
        const char* Caption;
        bool Expected;
    };
    // A doubled ampersand is a literal one and is passed over as a pair: in "A && &Save" only the
    // S follows a single ampersand. One at the very end marks nothing, and letters match in either
    // case.
    const TCase Cases[] = {
        {'O', "&Open", true},  {'o', "&Open", true},   {'P', "&Open", false},     {'P', "O&pen", true},
        {'O', "Open", false},  {'O', "&&Open", false}, {'S', "A && &Save", true}, {'A', "A && &Save", false},
        {'X', "Exit&", false}, {'1', "Item &1", true}, {'O', "", false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Caption) + " " + static_cast<char>(C.Key));
        EXPECT_EQ(IsAccel(C.Key, C.Caption), C.Expected);
    }
}

TEST_F(TVclTest, AltLetterReachesTheAcceleratorsEvenFromAControlThatTakesCharacters) {
    TForm* F = NewForm();
    auto* Edit = Place<TCharBox>(F, 10, 10);
    auto* Label = Place<TAccel>(F, 10, 50);
    Label->SetCaption("&Open");
    F->Show();
    Pump();
    Edit->SetFocus();
    Pump();
    // A plain letter stays with the control.
    TestKeyPress('O');
    Pump();
    // The key went down without Shift, so the character is the small letter.
    EXPECT_EQ(Edit->Typed, "o");
    EXPECT_TRUE(Label->Chars.empty());
    // Alt+O goes to the accelerators.
    Alt('O');
    Pump();
    ASSERT_EQ(Label->Chars.size(), 1u);
    // Compared through IsAccel, so the test does not depend on the case in which the letter
    // arrives.
    EXPECT_TRUE(IsAccel(static_cast<Word>(Label->Chars[0]), "&Open"));
    EXPECT_EQ(Edit->Typed, "o");
}

// ------------------------------------------------------------------ right to left
TEST_F(TVclTest, BiDiModeFlagsAndInheritance) {
    struct TCase {
        TBiDiMode Mode;
        UINT In, Out;
        bool Alignment, Reading, ScrollBar;
    };
    // bdRightToLeft swaps left and right and leaves the centre alone. NoAlign keeps the alignment
    // but still moves the scroll bar, and ReadingOnly changes nothing but the reading order.
    // DT_LEFT is zero, so for DT_RIGHT under bdRightToLeft the right bit is cleared and
    // DT_RTLREADING alone remains.
    const TCase Cases[] = {
        {bdLeftToRight, DT_LEFT, DT_LEFT, false, false, false},
        {bdRightToLeft, DT_LEFT, DT_RIGHT | DT_RTLREADING, true, true, true},
        {bdRightToLeft, DT_RIGHT, DT_LEFT | DT_RTLREADING, true, true, true},
        {bdRightToLeft, DT_CENTER, DT_CENTER | DT_RTLREADING, true, true, true},
        {bdRightToLeftNoAlign, DT_LEFT, DT_LEFT | DT_RTLREADING, false, true, true},
        {bdRightToLeftReadingOnly, DT_RIGHT, DT_RIGHT | DT_RTLREADING, false, true, false},
    };
    TForm* F = NewForm();
    auto* Box = Place<TBox>(F, 10, 10);
    auto* Inner = Place<TDot>(Box, 0, 0, 10, 10);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Mode));
        // Only the form is set; Inner sits two levels down, so the mode has to pass through Box.
        F->SetBiDiMode(C.Mode);
        // The children follow their parents.
        EXPECT_EQ(Inner->GetBiDiMode(), C.Mode);
        EXPECT_EQ(Inner->DrawTextBiDiModeFlags(C.In), C.Out);
        EXPECT_EQ(Inner->UseRightToLeftAlignment(), C.Alignment);
        EXPECT_EQ(Inner->UseRightToLeftReading(), C.Reading);
        EXPECT_EQ(Inner->UseRightToLeftScrollBar(), C.ScrollBar);
        EXPECT_EQ(Inner->DrawTextBiDiModeFlagsReadingOnly(), C.Reading ? DT_RTLREADING : 0u);
    }
    // A mode of its own stops the following, ParentBiDiMode starts it again.
    Box->SetBiDiMode(bdLeftToRight);
    EXPECT_FALSE(Box->GetParentBiDiMode());
    F->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(Box->GetBiDiMode(), bdLeftToRight);
    // Inner follows Box, its direct parent, and so keeps out of the form's change as well.
    EXPECT_EQ(Inner->GetBiDiMode(), bdLeftToRight);
    Box->SetParentBiDiMode(true);
    // Following again takes up the parent's present mode at once, though the form was changed
    // while Box had its own.
    EXPECT_EQ(Box->GetBiDiMode(), bdRightToLeft);
    EXPECT_EQ(Inner->GetBiDiMode(), bdRightToLeft);
    EXPECT_TRUE(Box->GetParentBiDiMode());
}

TEST_F(TVclTest, ShowHintAndCtl3DReachTheChildrenThatFollow) {
    TForm* F = NewForm();
    auto* Box = Place<TBox>(F, 10, 10);
    auto* Inner = Place<TDot>(Box, 0, 0, 10, 10);
    auto* Own = Place<TDot>(Box, 20, 0, 10, 10);
    // Already off: only clearing ParentShowHint makes it its own.
    Own->SetParentShowHint(false);
    Strings Log;
    // Logs the three notifications and then hands each message on, since the control still has to
    // act on them for the checks below to see the inherited values.
    Inner->SetWindowProc([&](TMessage& M) {
        if (M.Msg == CM_PARENTSHOWHINTCHANGED) Log.push_back("parent show hint");
        if (M.Msg == CM_PARENTCTL3DCHANGED) Log.push_back("parent ctl3d");
        if (M.Msg == CM_PARENTBIDIMODECHANGED) Log.push_back("parent bidi");
        Inner->TControl::WndProc(M);
    });
    F->SetShowHint(true);
    EXPECT_TRUE(Box->GetShowHint());
    EXPECT_TRUE(Inner->GetShowHint());
    EXPECT_FALSE(Own->GetShowHint());
    F->SetCtl3D(false);
    EXPECT_FALSE(Inner->GetCtl3D());
    EXPECT_TRUE(Inner->GetParentCtl3D());
    F->SetBiDiMode(bdRightToLeft);
    // Exactly one notification for each change, in the order of the calls.
    EXPECT_EQ(Log, (Strings{"parent show hint", "parent ctl3d", "parent bidi"}));
    EXPECT_EQ(CM_PARENTSHOWHINTCHANGED, 0xB023u);
    EXPECT_EQ(CM_HINTSHOW, 0xB030u);
    EXPECT_EQ(CM_HINTSHOWPAUSE, 0xB041u);
}

TEST_F(TVclTest, SystemChangesReachEveryControl) {
    TForm* F = NewForm();
    auto* Box = Place<TBox>(F, 10, 10);
    auto* Inner = Place<TDot>(Box, 0, 0, 10, 10);
    F->Show();
    Pump();
    Strings Log;
    Inner->SetWindowProc([&](TMessage& M) {
        if (M.Msg == CM_SYSCOLORCHANGE) Log.push_back("colours");
        if (M.Msg == CM_WININICHANGE) Log.push_back("settings " + std::to_string(M.WParam));
        Inner->TControl::WndProc(M);
    });
    // Sent and not posted, so the log can be checked without a pump. Inner has no window, so it
    // can hear of this only through its parents.
    SendMessageA(F->GetHandle(), WM_SYSCOLORCHANGE, 0, 0);
    // 47 is only a marker: finding it in the log shows that WParam reaches the child unchanged.
    SendMessageA(F->GetHandle(), WM_WININICHANGE, 47, 0);
    EXPECT_EQ(Log, (Strings{"colours", "settings 47"}));
    EXPECT_EQ(CM_SYSCOLORCHANGE, 0xB024u);
    EXPECT_EQ(CM_WININICHANGE, 0xB025u);
}

// ------------------------------------------------------------------ context pop-ups
TEST_F(TVclTest, ContextPopupGetsClientCoordinatesAndMayTakeTheMenu) {
    TForm* F = NewForm();
    auto* Box = Place<TBox>(F, 10, 20, 100, 60);
    auto* Menu = new TPopupMenu(F);
    Menu->GetItems()->Add(new TMenuItem(Menu));
    Box->SetPopupMenu(Menu);
    F->Show();
    Pump();
    std::vector<TPoint> Shown;
    // Stands in for the real pop-up, which would wait for the user: it notes the screen position
    // and returns null, meaning nothing was chosen.
    TPopupMenuRunner Old = SetPopupMenuRunner([&](TPopupMenu*, TPoint At) -> TMenuItem* {
        Shown.push_back(At);
        return nullptr;
    });
    std::vector<TPoint> Asked;
    bool Take = true;
    Box->OnContextPopup = [&](TObject*, TPoint MousePos, bool& Handled) {
        Asked.push_back(MousePos);
        // With Handled set the control has dealt with the click itself and the menu must stay
        // closed.
        Handled = Take;
    };
    TPoint P = Box->ClientToScreen(TPoint{30, 40});
    // WM_CONTEXTMENU carries screen coordinates in two 16-bit halves. The casts to WORD turn (-1,
    // -1) into 0xFFFF in both, the sign for a menu called up by the keyboard.
    auto Send = [&](TPoint At) {
        SendMessageA(Box->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Box->GetHandle()),
                     MAKELPARAM(static_cast<WORD>(At.x), static_cast<WORD>(At.y)));
    };
    Send(P);
    EXPECT_EQ(Asked, (std::vector<TPoint>{{30, 40}}));
    EXPECT_TRUE(Shown.empty());
    Take = false;
    Send(P);
    // The event was given the client point (30, 40), but the menu gets the screen point.
    EXPECT_EQ(Shown, (std::vector<TPoint>{P}));
    EXPECT_EQ(Menu->GetPopupComponent(), Box);
    // From the keyboard (-1, -1): the menu opens at the control's corner.
    Send(TPoint{-1, -1});
    // The keyboard's (-1, -1) is passed on as it is and not converted to client coordinates, so a
    // handler can recognise it.
    EXPECT_EQ(Asked.back(), (TPoint{-1, -1}));
    EXPECT_EQ(Shown.back(), Box->ClientToScreen(TPoint{0, 0}));
    // The runner above refers to locals of this test, so it must not stay installed after them.
    SetPopupMenuRunner(Old);
}

// ------------------------------------------------------------------ application
TEST_F(TVclTest, MinimizeAndRestoreRunOnceWithTheirEvents) {
    TForm* F = nullptr;
    Application->CreateForm(F);
    F->SetBorderStyle(bsNone);
    F->SetBounds(0, 0, 200, 100);
    auto* Box = Place<TBox>(F, 10, 10);
    F->Show();
    Pump();
    // Gives the restore a focus to bring back.
    Box->SetFocus();
    Pump();
    Strings Log;
    Application->OnMinimize = [&](TObject*) { Log.push_back("minimize"); };
    Application->OnRestore = [&](TObject*) { Log.push_back("restore"); };
    Application->Minimize();
    // The second call finds the application minimised already and must not raise the event again;
    // the same goes for the second Restore.
    Application->Minimize();
    Pump();
    EXPECT_TRUE(IsIconic(F->GetHandle()));
    EXPECT_EQ(F->GetWindowState(), wsMinimized);
    ::SetFocus(nullptr);
    Application->Restore();
    Application->Restore();
    Pump();
    EXPECT_FALSE(IsIconic(F->GetHandle()));
    EXPECT_EQ(Log, (Strings{"minimize", "restore"}));
    // The focus was dropped while minimised, so it can only have come back through the restore.
    EXPECT_EQ(GetFocus(), Box->GetHandle());
}

// The main form's minimise command, whoever sends it, is the application's:
// its window hears that it was minimised (what a notification-area icon
// waits for). Another form's minimise is its own.
TEST_F(TVclTest, TheMainFormsMinimiseCommandMinimisesTheApplication) {
    TForm* Main = nullptr;
    Application->CreateForm(Main);
    auto* Other = new TForm(Application);
    for (TForm* F : {Main, Other}) {
        F->SetBounds(0, 0, 200, 100);
        F->Show();
    }
    Pump();
    std::vector<WPARAM> AppSizes;
    // Only listens: returning false lets each message go on to its usual handling.
    TWindowHook Hook = [&](TMessage& M) {
        if (M.Msg == WM_SIZE) AppSizes.push_back(M.WParam);
        return false;
    };
    Application->HookMainWindow(Hook);
    Strings Log;
    Application->OnMinimize = [&](TObject*) { Log.push_back("minimize"); };

    // Other was made with new and not through CreateForm, so it is not the main form, and its
    // command must leave the application's window alone.
    PostMessageA(Other->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_TRUE(IsIconic(Other->GetHandle()));
    EXPECT_FALSE(IsIconic(Main->GetHandle()));
    EXPECT_TRUE(AppSizes.empty());
    EXPECT_TRUE(Log.empty());

    PostMessageA(Main->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_TRUE(IsIconic(Main->GetHandle()));
    // Exactly one WM_SIZE, so the application's window is minimised once and not again on the way.
    EXPECT_EQ(AppSizes, std::vector<WPARAM>{SIZE_MINIMIZED});
    EXPECT_EQ(Log, Strings{"minimize"});
    // The hook refers to AppSizes, so it has to come off before that local goes.
    Application->UnhookMainWindow(Hook);
}

TEST_F(TVclTest, HooksOfTheMainWindowSeeItsMessagesFirst) {
    Strings Log;
    // Returning false passes the message to the next hook. Both hooks leave other messages out, so
    // that unrelated ones cannot disturb the log.
    TWindowHook First = [&](TMessage& M) {
        if (M.Msg != WM_USER + 1) return false;
        Log.push_back("first");
        return false;
    };
    // Returning true ends the handling, and the result set here is what the sender gets.
    TWindowHook Second = [&](TMessage& M) {
        if (M.Msg != WM_USER + 1) return false;
        Log.push_back("second");
        M.Result = 42;
        return true;
    };
    Application->HookMainWindow(First);
    Application->HookMainWindow(Second);
    EXPECT_EQ(SendMessageA(Application->GetHandle(), WM_USER + 1, 0, 0), 42);
    EXPECT_EQ(Log, (Strings{"first", "second"}));
    Application->UnhookMainWindow(Second);
    // With Second gone nobody sets a result, so the answer is 0, while First still logs the
    // message.
    EXPECT_EQ(SendMessageA(Application->GetHandle(), WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(Log, (Strings{"first", "second", "first"}));
    Application->UnhookMainWindow(First);
}

// A form and a timer a library keeps in a static made before the first
// window are freed at exit after every static made later, the controls'
// handle map and the timers' map among them: the program still ends
// normally.
TEST(ControlsExitTest, AFormAndATimerFreedAtExitAfterTheFirstWindow) {
    // This style starts the program afresh for the child and runs only this test there, so no
    // window from an earlier test has made the maps before the static.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child leaves through std::exit, which runs the destructors of statics in reverse order.
    // Held's is registered as its declaration is passed, before InitApplication, so it runs after
    // those of statics made later. A crash there would change the exit code from 0.
    EXPECT_EXIT(
        {
            struct THeld {
                TForm* Form = nullptr;
                TTimer* Timer = nullptr;
                // Runs during exit, when the maps made after Held are already gone, so both
                // deletes have to manage without them.
                ~THeld() {
                    delete Timer;
                    delete Form;
                }
            };
            static THeld Held;
            InitApplication();
            Held.Form = new TForm(nullptr);
            Held.Form->HandleNeeded();
            Held.Timer = new TTimer(nullptr);
            Held.Timer->SetInterval(1000);
            Held.Timer->SetEnabled(true);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Align locks come in pairs: an EnableAlign without its DisableAlign would
// leave the level below zero, and the next DisableAlign would lock nothing.
TEST_F(TVclTest, AnEnableAlignWithoutItsDisableAlignStopsTheCheckedBuild) {
#if defined(KELDRO_CHECKED)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* Panel = new TPanel(nullptr);
    // The panel has no owner, so the guard frees it however the test ends.
    ScopeGuard Free([Panel] { Panel->Free(); });
    Panel->DisableAlign();
    // The level is back at zero here, which makes the next EnableAlign the one too many.
    Panel->EnableAlign();
    // The extra call runs in a child process, so this process's panel keeps its level of zero and
    // can still be freed by the guard. The text is matched against what the child writes to its
    // error output.
    EXPECT_DEATH(Panel->EnableAlign(), "invariant failed: FAlignLevel > 0");
#else
    // Reported as skipped and not as passed, since without the checks the call would not stop the
    // program.
    GTEST_SKIP() << "invariant checks are off in this build";
#endif
}
