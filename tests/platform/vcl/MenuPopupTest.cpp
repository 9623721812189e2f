// Pop-up menus as windows: drawing in the classic look, keyboard and mouse
// in the menu's own loop, submenus, owner drawing and the automatic pop-up
// on a context-menu request. Input is injected while the menu waits: the
// form that owns the menu runs the next step of a script on each idle
// notice of the menu loop.
#include "VclTestSupport.h"

#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <functional>

namespace {

using Strings = std::vector<std::string>;
using TStep = std::function<void(HWND MenuWnd)>;

// Plays a script against an open menu: each idle notice of the menu loop runs one step. Input
// injected by a step is handled before the next notice, so a step that checks the effect of a move
// or key has to be a later one than the step that sent it.
class TScriptForm : public TForm {
public:
    using TForm::TForm;
    std::vector<TStep> Steps;
    // Index of the next step and also the number already run, which tests compare with the size of
    // Steps. Reset it together with Steps, or a new script would start in the middle.
    std::size_t Next = 0;

protected:
    void Dispatch(TMessage& M) override {
        if (M.Msg == WM_ENTERIDLE && M.WParam == MSGF_MENU) {
            // Next moves on before the step is called, and the size is read again on every notice,
            // so a step can append another one. LParam carries the handle of the menu window. Once
            // the script is used up, further notices do nothing.
            if (Next < Steps.size()) Steps[Next++](reinterpret_cast<HWND>(M.LParam));
            return;
        }
        TForm::Dispatch(M);
    }
};

class MenuPopupTest : public TVclTest {
protected:
    void SetUp() override {
        TVclTest::SetUp();
        Form = new TScriptForm(Application);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(0, 0, 300, 200);
        Form->AfterConstruction();
        Form->Show();
        Pump();
        ASSERT_EQ(GetActiveWindow(), Form->GetHandle());
        Menu = new TPopupMenu(Form);
        // Set here for tests that call Popup directly; the context-menu test clears it to see the
        // form fill it in.
        Menu->SetPopupComponent(Form);
        // The order matters to the key cases and to lookups by index: Open 0, Save 1, separator 2,
        // Recent 3 with One and Two below it, Exit 4.
        Open = Add(Menu->GetItems(), "&Open");
        Open->SetShortCut(ShortCut('O', {ssCtrl}));
        Save = Add(Menu->GetItems(), "&Save");
        Save->SetEnabled(false);
        // A caption of "-" makes the item a separator.
        Add(Menu->GetItems(), "-");
        Recent = Add(Menu->GetItems(), "&Recent");
        One = Add(Recent, "&One");
        Two = Add(Recent, "&Two");
        Exit = Add(Menu->GetItems(), "E&xit");
        Exit->SetDefault(true);
    }
    TMenuItem* Add(TMenuItem* Parent, const char* Caption) {
        auto* Item = new TMenuItem(Menu);
        Item->SetCaption(Caption);
        // The log holds captions without the accelerator mark, so "E&xit" appears as "Exit".
        Item->OnClick = [this, Item](TObject*) { Log.push_back(StripHotkey(Item->GetCaption())); };
        Parent->Add(Item);
        return Item;
    }
    static TPoint Centre(const TRect& R) { return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
    // A pixel of a menu window at a screen point.
    static COLORREF ScreenPixel(HWND Wnd, TPoint P) {
        // Item rectangles are in screen coordinates, while TestWindowPixel counts from the
        // window's own corner, frame included. With the window at (60, 40), screen point (64, 46)
        // is pixel (4, 6).
        TRect W;
        GetWindowRect(Wnd, &W);
        return TestWindowPixel(Wnd, P.X - W.Left, P.Y - W.Top);
    }
    static bool IsDark(COLORREF C) { return GetRValue(C) + GetGValue(C) + GetBValue(C) < 3 * 100; }
    // Dark pixels of an item's row between two x offsets from its left.
    static int DarkIn(HWND Wnd, const TRect& Item, int From, int To) {
        // From is included and To is not, and the scan also stops at the row's right edge, so a To
        // beyond the row adds nothing.
        int N = 0;
        for (int Y = Item.Top; Y < Item.Bottom; ++Y)
            for (int X = Item.Left + From; X < Item.Left + To && X < Item.Right; ++X)
                if (IsDark(ScreenPixel(Wnd, TPoint{X, Y}))) ++N;
        return N;
    }

public:
    // Public because the mouse cases reach these through a MenuPopupTest reference, and a derived
    // test class may not read protected members through a reference to its base.
    TScriptForm* Form = nullptr;
    TPopupMenu* Menu = nullptr;
    TMenuItem *Open, *Save, *Recent, *One, *Two, *Exit;
    Strings Log;
};

} // namespace

TEST_F(MenuPopupTest, KeyboardChoosesMovesAndCancels) {
    struct TCase {
        const char* What;
        std::vector<WORD> Keys;
        Strings Clicked;
    };
    // Opening a submenu by key selects its first item. In the separator case three Downs go Open,
    // Save, Recent; the first Return opens the submenu on One and the second chooses it. In the
    // Left case R opens the submenu, Left closes it with Recent still selected, Down reaches Exit
    // and Return chooses it.
    const TCase Cases[] = {
        {"first item", {VK_DOWN, VK_RETURN}, {"Open"}},
        {"a disabled item is passed over by Enter", {VK_DOWN, VK_DOWN, VK_RETURN}, {}},
        {"up wraps to the last", {VK_UP, VK_RETURN}, {"Exit"}},
        {"the separator is skipped", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN}, {"One"}},
        {"accelerator letter", {'X'}, {"Exit"}},
        {"accelerator opens a submenu", {'R', 'T'}, {"Two"}},
        {"right opens, down moves", {VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}, {"Two"}},
        {"left closes the submenu only", {'R', VK_LEFT, VK_DOWN, VK_RETURN}, {"Exit"}},
        {"escape closes a level, then the menu", {'R', VK_ESCAPE, VK_ESCAPE, VK_RETURN}, {}},
        {"a letter without an item does nothing", {'Q', VK_HOME, VK_RETURN}, {"Open"}},
        {"end selects the last", {VK_END, VK_RETURN}, {"Exit"}},
        {"disabled accelerator", {'S'}, {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Log.clear();
        // Typed ahead: the menu's loop takes the keys from the queue.
        for (WORD K : C.Keys)
            TestKeyPress(K);
        // Returns only when the menu has closed, so the log can be compared at once.
        Menu->Popup(60, 40);
        EXPECT_EQ(Log, C.Clicked);
        EXPECT_EQ(PopupMenuWindow(), nullptr) << "the menu's windows are gone";
        // Takes out what the menu left in the queue, such as the Return after the second Escape,
        // so that it cannot reach the next case.
        Pump();
    }
}

TEST_F(MenuPopupTest, ItemsAreDrawnInTheClassicLook) {
    // Real glyphs: bold and underlined text must show in the pixels.
    SetFixedFontMetrics(false);
    Menu->GetItems()->Clear();
    // The rows to be compared share the caption "Item", so a difference in dark pixels comes from
    // the underline, the bold face or the marks and not from the text.
    TMenuItem* Plain = Add(Menu->GetItems(), "Item");
    TMenuItem* Accel = Add(Menu->GetItems(), "&Item");
    TMenuItem* Bold = Add(Menu->GetItems(), "Item");
    Bold->SetDefault(true);
    TMenuItem* Checked = Add(Menu->GetItems(), "Item");
    Checked->SetChecked(true);
    TMenuItem* Radio = Add(Menu->GetItems(), "Item");
    Radio->SetRadioItem(true);
    Radio->SetGroupIndex(1);
    Radio->SetChecked(true);
    TMenuItem* Disabled = Add(Menu->GetItems(), "Item");
    Disabled->SetEnabled(false);
    TMenuItem* Line = Add(Menu->GetItems(), "-");
    TMenuItem* Short = Add(Menu->GetItems(), "Item");
    Short->SetShortCut(ShortCut('P', {ssCtrl}));
    TMenuItem* Sub = Add(Menu->GetItems(), "Item");
    Add(Sub, "Inner");
    TMenuItem* Hidden = Add(Menu->GetItems(), "Hidden");
    Hidden->SetVisible(false);

    // Shows that the first step ran. Without it, a menu that never opened would skip all the
    // checks and still pass them.
    bool Checked1 = false;
    Form->Steps.push_back([&](HWND Wnd) {
        Checked1 = true;
        // An item that has no row on screen gives an empty rectangle; other tests use the same
        // check to tell that a submenu is closed.
        EXPECT_TRUE(PopupItemRect(Hidden).Width() <= 0) << "hidden items take no row";
        TRect P = PopupItemRect(Plain);
        ASSERT_FALSE(P.Width() <= 0);
        int W = P.Right - P.Left;
        // Columns: glyph (0..20), caption, shortcut, submenu arrow (last 16).
        int Glyph = 20, Arrow = W - 16;
        // The plain row is the baseline: its caption count is what the underlined and bold rows
        // must exceed, and its glyph and arrow columns must be empty.
        int PlainText = DarkIn(Wnd, P, Glyph, Arrow);
        EXPECT_GT(PlainText, 10) << "the caption is drawn";
        EXPECT_EQ(DarkIn(Wnd, P, 0, Glyph), 0);
        EXPECT_EQ(DarkIn(Wnd, P, Arrow, W), 0);
        EXPECT_GT(DarkIn(Wnd, PopupItemRect(Accel), Glyph, Arrow), PlainText)
            << "the accelerator is underlined";
        EXPECT_GT(DarkIn(Wnd, PopupItemRect(Bold), Glyph, Arrow), PlainText) << "the default item is bold";
        int Tick = DarkIn(Wnd, PopupItemRect(Checked), 0, Glyph);
        int Bullet = DarkIn(Wnd, PopupItemRect(Radio), 0, Glyph);
        EXPECT_GT(Tick, 10) << "a check mark";
        EXPECT_GT(Bullet, 10) << "a radio bullet";
        // Different counts show that the two marks are different shapes.
        EXPECT_NE(Tick, Bullet);
        TRect D = PopupItemRect(Disabled);
        EXPECT_EQ(DarkIn(Wnd, D, 0, W), 0) << "disabled text is grey, not black";
        // Embossed: shadow-grey text over a lighter copy one pixel down-right.
        auto Sum = [](COLORREF C) { return GetRValue(C) + GetGValue(C) + GetBValue(C); };
        // Menu here is a channel sum and hides the fixture's member of that name. For a menu
        // colour of (192, 192, 192) it is 576: shadow text of 128 per channel sums to 384, below
        // 536, and counts as Grey; white sums to 765, above 596, and counts as Light.
        int Menu = Sum(ColorToRGB(clMenu)), Grey = 0, Light = 0;
        for (int Y = D.Top; Y < D.Bottom; ++Y)
            for (int X = D.Left; X < D.Right; ++X) {
                int V = Sum(ScreenPixel(Wnd, TPoint{X, Y}));
                Grey += V < Menu - 40;
                Light += V > Menu + 20;
            }
        EXPECT_GT(Grey, 10);
        EXPECT_GT(Light, 5) << "embossed";
        TRect L = PopupItemRect(Line);
        // The separator row is 9 pixels high, with its groove on rows 3 and 4: a shadow line above
        // a highlight line.
        EXPECT_EQ(L.Bottom - L.Top, 9);
        EXPECT_EQ(ScreenPixel(Wnd, TPoint{L.Left + 10, L.Top + 3}), ColorToRGB(clBtnShadow));
        EXPECT_EQ(ScreenPixel(Wnd, TPoint{L.Left + 10, L.Top + 4}), ColorToRGB(clBtnHighlight));
        TRect S = PopupItemRect(Short);
        // Leaves 40 pixels for the caption, so dark pixels after it belong to the shortcut. The
        // plain row, with the same caption and no shortcut, proves that 40 is enough.
        int CaptionEnd = Glyph + 40;
        EXPECT_GT(DarkIn(Wnd, S, CaptionEnd, Arrow), 10) << "the shortcut text";
        EXPECT_EQ(DarkIn(Wnd, P, CaptionEnd, Arrow), 0) << "no shortcut, nothing there";
        // Right-aligned: the shortcut's last dark column is near the arrow column.
        int LastDark = 0;
        // Columns are visited from left to right, so LastDark ends as the offset of the rightmost
        // dark one. In a row 120 pixels wide the arrow column starts at 104, and the shortcut has
        // to reach 100 or more.
        for (int X = S.Left + CaptionEnd; X < S.Left + Arrow; ++X)
            for (int Y = S.Top; Y < S.Bottom; ++Y)
                if (IsDark(ScreenPixel(Wnd, TPoint{X, Y}))) LastDark = X - S.Left;
        EXPECT_GE(LastDark, Arrow - 4);
        EXPECT_GT(DarkIn(Wnd, PopupItemRect(Sub), Arrow, W), 4) << "the submenu arrow";
        // The frame: a raised edge.
        TRect Frame;
        GetWindowRect(Wnd, &Frame);
        // These points count from the window's corner, so they fall on the frame itself and not on
        // a row.
        EXPECT_EQ(TestWindowPixel(Wnd, 1, 1), ColorToRGB(clBtnHighlight));
        EXPECT_EQ(TestWindowPixel(Wnd, Frame.Right - Frame.Left - 1, 5), ColorToRGB(cl3DDkShadow));
        // Hover: the row turns to the highlight colour.
        TestMouseMove(P.Left + 4, (P.Top + P.Bottom) / 2);
    });
    // A step of its own, because the row is redrawn only after the loop has handled the mouse move
    // sent by the step before.
    Form->Steps.push_back([&](HWND Wnd) {
        TRect P = PopupItemRect(Plain);
        EXPECT_EQ(ScreenPixel(Wnd, TPoint{P.Left + 4, P.Top + 2}), ColorToRGB(clHighlight));
        // Three pixels below the row lies the next item, which must keep the menu colour: only the
        // row under the mouse is highlighted.
        EXPECT_EQ(ScreenPixel(Wnd, TPoint{P.Left + 4, P.Bottom + 3}), ColorToRGB(clMenu));
        TestKeyPress(VK_ESCAPE);
    });
    Menu->Popup(50, 30);
    EXPECT_TRUE(Checked1);
    EXPECT_EQ(Form->Next, 2u);
    EXPECT_TRUE(Log.empty());
}

TEST_F(MenuPopupTest, MouseHoversOpensSubmenusAndChooses) {
    struct TCase {
        const char* What;
        // Step2 is null where one step is enough. It runs on a later idle notice, after the input
        // of Step1 has been handled.
        std::function<void(MenuPopupTest&T, HWND Wnd)> Step1, Step2;
        Strings Clicked;
    };
    // Moves first so that the item is under the mouse before the press. The first argument of
    // TestMouseButton picks the left button, the second tells press from release.
    auto Click = [](TPoint P) {
        TestMouseMove(P.X, P.Y);
        TestMouseButton(true, true, P.X, P.Y);
        TestMouseButton(true, false, P.X, P.Y);
    };
    const TCase Cases[] = {
        {"a click chooses",
         [&](MenuPopupTest& T, HWND) { Click(Centre(PopupItemRect(T.Open))); },
         nullptr,
         {"Open"}},
        {"the right button chooses too",
         [&](MenuPopupTest& T, HWND) {
             TPoint P = Centre(PopupItemRect(T.Exit));
             TestMouseMove(P.X, P.Y);
             TestMouseButton(false, true, P.X, P.Y);
             TestMouseButton(false, false, P.X, P.Y);
         },
         nullptr,
         {"Exit"}},
        {"a press outside cancels",
         [&](MenuPopupTest&, HWND) {
             // A point on the form, whose area is 300 by 200, and away from the menu that opens at
             // (60, 40).
             Click(TPoint{280, 190});
         },
         nullptr,
         {}},
        {"a disabled item and the separator do not close the menu",
         [&](MenuPopupTest& T, HWND) {
             // If either click closed the menu, Step2 would never run, and both the log and the
             // step count would show it.
             Click(Centre(PopupItemRect(T.Save)));
             TRect Sep = PopupItemRect(T.Menu->GetItems()->GetItem(2));
             Click(Centre(Sep));
         },
         [&](MenuPopupTest& T, HWND) { Click(Centre(PopupItemRect(T.Exit))); },
         {"Exit"}},
        {"hover opens the submenu, a click there chooses",
         [&](MenuPopupTest& T, HWND Wnd) {
             // Only a move, no press: the submenu has to open from hovering alone.
             TPoint P = Centre(PopupItemRect(T.Recent));
             TestMouseMove(P.X, P.Y);
             (void)Wnd;
         },
         [&](MenuPopupTest& T, HWND Wnd) {
             ASSERT_FALSE(PopupItemRect(T.Two).Width() <= 0) << "the submenu is open";
             TRect Parent = PopupItemRect(T.Recent), Child = PopupItemRect(T.One);
             // The submenu may overlap its parent row by up to 6 pixels.
             EXPECT_GE(Child.Left, Parent.Right - 6) << "beside its parent";
             EXPECT_NE(Wnd, nullptr);
             Click(Centre(PopupItemRect(T.Two)));
         },
         {"Two"}},
        {"moving back to another item closes the submenu",
         [&](MenuPopupTest& T, HWND) {
             TPoint P = Centre(PopupItemRect(T.Recent));
             TestMouseMove(P.X, P.Y);
         },
         [&](MenuPopupTest& T, HWND) {
             TPoint P = Centre(PopupItemRect(T.Open));
             TestMouseMove(P.X, P.Y);
             // Processed before the next step.
             T.Form->Steps.push_back([&T, Click](HWND) {
                 EXPECT_TRUE(PopupItemRect(T.One).Width() <= 0) << "the submenu closed";
                 Click(Centre(PopupItemRect(T.Open)));
             });
         },
         {"Open"}},
        {"a click on the submenu's parent item keeps the menu open",
         [&](MenuPopupTest& T, HWND) { Click(Centre(PopupItemRect(T.Recent))); },
         [&](MenuPopupTest& T, HWND) {
             EXPECT_FALSE(PopupItemRect(T.One).Width() <= 0);
             // The first Escape closes the submenu, the second the menu.
             TestKeyPress(VK_ESCAPE);
             TestKeyPress(VK_ESCAPE);
         },
         {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Log.clear();
        Form->Steps.clear();
        Form->Next = 0;
        // Wraps the case's step to fit TStep. It holds C by reference, which lasts as long as the
        // script is needed: Popup returns before the loop goes on to the next case.
        Form->Steps.push_back([&](HWND Wnd) { C.Step1(*this, Wnd); });
        if (C.Step2) Form->Steps.push_back([&](HWND Wnd) { C.Step2(*this, Wnd); });
        Menu->Popup(60, 40);
        EXPECT_EQ(Log, C.Clicked);
        EXPECT_EQ(Form->Next, Form->Steps.size()) << "every step ran";
        EXPECT_EQ(PopupMenuWindow(), nullptr);
        // A menu that closed without releasing the mouse would keep taking the input of other
        // windows.
        EXPECT_EQ(GetCapture(), nullptr);
        Pump();
    }
}

TEST_F(MenuPopupTest, OwnerDrawnItemsMeasureAndDrawThemselves) {
    Menu->GetItems()->Clear();
    Menu->SetOwnerDraw(true);
    TMenuItem* Tall = Add(Menu->GetItems(), "Tall");
    // W and H arrive holding a size already worked out for the item, and what the handler leaves
    // in them is used: the row becomes 30 high and, as this item is the widest, the menu's rows
    // 150 wide.
    Tall->OnMeasureItem = [](TObject*, TCanvas* C, Integer& W, Integer& H) {
        EXPECT_NE(C, nullptr);
        EXPECT_GT(W, 0);
        EXPECT_GT(H, 0);
        W = 150;
        H = 30;
    };
    TMenuItem* Advanced = Add(Menu->GetItems(), "Advanced");
    Advanced->SetChecked(true);
    std::vector<TOwnerDrawState> States;
    Advanced->OnAdvancedDrawItem = [&](TObject* Sender, TCanvas* C, TRect R, TOwnerDrawState State) {
        EXPECT_EQ(Sender, Advanced);
        // Every drawing adds an entry, so back() is the state of the latest one: checked at first,
        // selected as well once the mouse is over the row.
        States.push_back(State);
        C->GetBrush()->SetColor(clRed);
        // Fills from 2 to 12 pixels in, so the point 5 right and 5 down that the step reads is
        // inside the red.
        C->FillRect(TRect{R.Left + 2, R.Top + 2, R.Left + 12, R.Bottom - 2});
    };
    TMenuItem* Simple = Add(Menu->GetItems(), "Simple");
    Simple->SetEnabled(false);
    std::vector<bool> Selections;
    // The simpler handler is told only whether the item is selected, not the full state.
    Simple->OnDrawItem = [&](TObject*, TCanvas*, TRect, bool Selected) { Selections.push_back(Selected); };
    Form->Steps.push_back([&](HWND Wnd) {
        TRect T = PopupItemRect(Tall);
        EXPECT_EQ(T.Bottom - T.Top, 30);
        EXPECT_EQ(T.Right - T.Left, 150) << "the widest measured item sets the width";
        TRect A = PopupItemRect(Advanced);
        EXPECT_EQ(ScreenPixel(Wnd, TPoint{A.Left + 5, A.Top + 5}), ColorToRGB(clRed));
        ASSERT_FALSE(States.empty());
        EXPECT_TRUE(States.back().Contains(odChecked));
        EXPECT_FALSE(States.back().Contains(odSelected));
        TPoint P = Centre(A);
        TestMouseMove(P.X, P.Y);
    });
    Form->Steps.push_back([&](HWND) {
        EXPECT_TRUE(States.back().Contains(odSelected)) << "drawn again highlighted";
        TestKeyPress(VK_ESCAPE);
    });
    Menu->Popup(10, 10);
    // Simple is never hovered, but it must have been drawn at least once, and the first time
    // unselected.
    ASSERT_FALSE(Selections.empty());
    EXPECT_FALSE(Selections.front());
    EXPECT_EQ(Form->Next, 2u);
}

TEST_F(MenuPopupTest, ContextMenuRequestPopsUpAtThePointAndAligns) {
    struct TCase {
        TPopupAlignment Alignment;
        TPoint At;
        const char* What;
    };
    int SW = GetSystemMetrics(SM_CXSCREEN), SH = GetSystemMetrics(SM_CYSCREEN);
    const TCase Cases[] = {
        {paLeft, {30, 40}, "left"},
        {paRight, {250, 40}, "right"},
        {paCenter, {150, 40}, "centre"},
        {paLeft, {SW - 5, SH - 5}, "at the screen's corner"},
    };
    Form->SetPopupMenu(Menu);
    // Cleared so that finding the form as popup component in OnPopup proves that the first request
    // set it.
    Menu->SetPopupComponent(nullptr);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Menu->SetAlignment(C.Alignment);
        Form->Steps.clear();
        Form->Next = 0;
        bool SawPopup = false;
        Menu->OnPopup = [&](TObject* Sender) {
            EXPECT_EQ(Sender, Menu);
            EXPECT_EQ(PopupMenuWindow(), nullptr) << "OnPopup runs before the menu shows";
            EXPECT_EQ(Menu->GetPopupComponent(), Form);
            SawPopup = true;
        };
        // Filled in by the step while the menu is open. If no menu shows it stays zero, and the
        // check for a width above 0 stops the test.
        TRect R{};
        Form->Steps.push_back([&](HWND Wnd) {
            GetWindowRect(Wnd, &R);
            TestKeyPress(VK_ESCAPE);
        });
        // Sent straight to the form, with the point packed into LParam as screen coordinates. The
        // call returns after the step's Escape has closed the menu.
        Form->Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Form->GetHandle()),
                      MAKELPARAM(C.At.X, C.At.Y));
        EXPECT_TRUE(SawPopup);
        int W = R.Right - R.Left;
        ASSERT_GT(W, 0);
        // Only the corner case has its X this close to the right edge; the others are checked for
        // their exact place.
        if (C.At.X < SW - 100) {
            // The point is the menu's left edge, right edge or middle. For a menu 100 wide,
            // paRight at 250 gives a left edge of 150, and paCenter at 150 gives 100.
            int Left = C.Alignment == paLeft ? C.At.X : C.Alignment == paRight ? C.At.X - W : C.At.X - W / 2;
            EXPECT_EQ(R.Left, Left);
            EXPECT_EQ(R.Top, C.At.Y);
        } else {
            EXPECT_LE(R.Right, SW);
            EXPECT_LE(R.Bottom, SH);
            EXPECT_EQ(R.Bottom, C.At.Y) << "opened upwards";
        }
        EXPECT_TRUE(Log.empty());
        Pump();
    }
    Form->SetPopupMenu(nullptr);
}

TEST_F(MenuPopupTest, HeadlessMenuWithoutInputIsCancelled) {
    // No steps, no keys: nothing could ever answer, so the menu closes.
    Menu->Popup(10, 10);
    // Getting here at all is part of the test: Popup had to end without any answer.
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(PopupMenuWindow(), nullptr);
    // A menu without visible items does not show at all.
    for (Integer I = 0; I < Menu->GetItems()->GetCount(); ++I)
        Menu->GetItems()->GetItem(I)->SetVisible(false);
    // Runs only if a menu opens and goes idle, so it fails the test in just that case; Next
    // staying 0 confirms that it did not run.
    Form->Steps.push_back([](HWND) { ADD_FAILURE() << "no menu expected"; });
    Menu->Popup(10, 10);
    EXPECT_EQ(Form->Next, 0u);
}

TEST_F(MenuPopupTest, ImagesComeFromTheMenusImageList) {
    TImageList Images(16, 16, nullptr);
    TBitmap Red(16, 16);
    Red.GetCanvas()->GetBrush()->SetColor(clRed);
    Red.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    Red.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    Red.GetCanvas()->FillRect(TRect{0, 0, 4, 4}); // transparent corner
    // The first image gets index 0, which is the image index the items below use. Fuchsia is the
    // mask colour, so the 4 by 4 corner is left out when the image is drawn.
    ASSERT_EQ(Images.AddMasked(&Red, clFuchsia), 0);
    Menu->SetImages(&Images);
    Open->SetImageIndex(0);
    Save->SetImageIndex(0); // disabled: embossed, not red
    Exit->SetImageIndex(5); // no such image: nothing drawn
    Form->Steps.push_back([&](HWND Wnd) {
        // Counts pure red, or pure fuchsia when Corner is set, in the first 24 pixels of the row,
        // enough for an image 16 wide.
        auto Reds = [&](TMenuItem* Item, bool Corner) {
            TRect R = PopupItemRect(Item);
            int N = 0;
            for (int Y = R.Top; Y < R.Bottom; ++Y)
                for (int X = R.Left; X < R.Left + 24; ++X) {
                    COLORREF C = ScreenPixel(Wnd, TPoint{X, Y});
                    if (Corner ? C == ColorToRGB(clFuchsia) : C == ColorToRGB(clRed)) ++N;
                }
            return N;
        };
        // 256 pixels less the 16 of the masked corner: 240 must be red.
        EXPECT_EQ(Reds(Open, false), 16 * 16 - 4 * 4);
        EXPECT_EQ(Reds(Open, true), 0) << "the masked corner shows the menu";
        EXPECT_EQ(Reds(Save, false), 0);
        EXPECT_EQ(Reds(Exit, false), 0);
        EXPECT_GE(PopupItemRect(Open).Height(), 20);
        TestKeyPress(VK_ESCAPE);
    });
    Menu->Popup(20, 20);
    EXPECT_EQ(Form->Next, 1u);
    // A list that is freed leaves the menu without images.
    auto* Gone = new TImageList(16, 16, nullptr);
    // This also takes the local Images list off the menu before that list goes out of scope.
    Menu->SetImages(Gone);
    // The menu has to notice that the list is gone; otherwise GetImages would return a dangling
    // pointer.
    Gone->Free();
    EXPECT_EQ(Menu->GetImages(), nullptr);
    Menu->SetImages(nullptr);
}

TEST_F(MenuPopupTest, AFreedPopupComponentIsForgotten) {
    // A second form, so that the popup component can be freed while the form that owns the menu
    // lives on.
    auto* Panel = new TForm(Application);
    Menu->SetPopupComponent(Panel);
    EXPECT_EQ(Menu->GetPopupComponent(), Panel);
    Panel->Free();
    EXPECT_EQ(Menu->GetPopupComponent(), nullptr);
    // The menu still runs, owned by the application's window.
    TestKeyPress(VK_DOWN);
    TestKeyPress(VK_RETURN);
    // The keys are already in the queue, so the choice does not depend on idle notices reaching
    // the script form.
    Menu->Popup(10, 10);
    EXPECT_EQ(Log, Strings{"Open"});
}
