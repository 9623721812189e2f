// A form's menu bar: the main menu's top-level items across the top above
// the other top bars, drawn with their captions; a click or Alt with the
// accelerator opens the drop-down below the item, highlighted while open;
// the pop-up keys choose, Left and Right move to the neighbouring drop-down;
// an item without sub-items is clicked at once. Input is typed ahead or
// injected while the menu waits, on its idle notices to the form.
#include "VclTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/MenuBar.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <functional>

namespace {

using Strings = std::vector<std::string>;

// Lets a test act from inside the menu's own loop, which blocks its caller until the menu closes.
// When that loop runs out of input it sends the form WM_ENTERIDLE with MSGF_MENU, and the form
// answers by running OnMenuIdle, where a test can read the open drop-down and inject the next
// keys.
class TIdleForm : public TForm {
public:
    using TForm::TForm;
    // Runs for one idle notice and is then cleared. If no drop-down opens it stays set, so a test
    // that loops over cases must replace or clear it.
    std::function<void()> OnMenuIdle;

protected:
    void Dispatch(TMessage& M) override {
        if (M.Msg == WM_ENTERIDLE && M.WParam == MSGF_MENU) {
            if (OnMenuIdle) {
                // Moved out and reset before the call, so that a further idle notice cannot run
                // the same step twice and a step that sets a new OnMenuIdle does not have it wiped
                // afterwards.
                auto Step = std::move(OnMenuIdle);
                OnMenuIdle = nullptr;
                Step();
            }
            // Menu idle notices end here even with no step set; TForm never gets them.
            return;
        }
        TForm::Dispatch(M);
    }
};

class MenuBarTest : public TVclTest {
protected:
    void SetUp() override {
        TVclTest::SetUp();
        Build();
    }
    // Kept apart from SetUp because the last test frees the form and needs a new one for each
    // case. The ASSERT_NE at the end leaves only this function, so a caller that goes on to use
    // Bar has to check it again.
    void Build() {
        Form = new TIdleForm(Application);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(20, 20, 400, 240);
        Form->AfterConstruction();
        // A bar along the top made before the menu: the menu bar goes above it.
        Strip = new TPanel(Form);
        Strip->SetAlign(alTop);
        Strip->SetHeight(30);
        Strip->SetParent(Form);
        Menu = new TMainMenu(Form);
        File = Add(Menu->GetItems(), "&File");
        New = Add(File, "&New");
        Add(File, "&Open");
        Edit = Add(Menu->GetItems(), "&Edit");
        Add(Edit, "&Copy");
        // Has no sub-items, so it is clicked instead of opened. Its accelerator is A and it logs
        // "About".
        Help = Add(Menu->GetItems(), "&About");
        Off = Add(Menu->GetItems(), "&Off");
        // Off gets a sub-item so that only its disabled state can be what keeps it from opening.
        Add(Off, "&Never");
        Off->SetEnabled(false);
        Form->SetMenu(Menu);
        Form->Show();
        Pump();
        Bar = Form->GetMenuBar();
        ASSERT_NE(Bar, nullptr);
    }
    TMenuItem* Add(TMenuItem* Parent, const char* Caption) {
        // Owned by the menu, so the item pointers of the fixture dangle once Menu or the form that
        // owns it is freed.
        auto* Item = new TMenuItem(Menu);
        Item->SetCaption(Caption);
        // Logs the caption without its accelerator mark: "&File" is logged as "File".
        Item->OnClick = [this, Item](TObject*) { Log.push_back(StripHotkey(Item->GetCaption())); };
        Parent->Add(Item);
        return Item;
    }
    // A bar pixel at a client point of the bar.
    COLORREF BarPixel(TPoint P) { return TestWindowPixel(Bar->GetHandle(), P.X, P.Y); }
    TPoint ScreenCentre(Integer Index) {
        const TRect R = Bar->ItemRect(Index);
        return Bar->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    }
    // Dark means a channel sum below 300. Black gives 0 and counts; a mid grey of 128 per channel
    // gives 384 and does not, which is how a disabled caption counts as no dark pixels.
    static bool IsDark(COLORREF C) { return GetRValue(C) + GetGValue(C) + GetBValue(C) < 3 * 100; }
    int DarkIn(const TRect& R) {
        int N = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                N += IsDark(BarPixel(TPoint{X, Y}));
        return N;
    }

    TIdleForm* Form = nullptr;
    TPanel* Strip = nullptr;
    TMainMenu* Menu = nullptr;
    TMenuBar* Bar = nullptr;
    TMenuItem *File, *New, *Edit, *Help, *Off;
    Strings Log;
};

} // namespace

TEST_F(MenuBarTest, ItemsRunAcrossTheTopAboveTheOtherBars) {
    EXPECT_EQ(Bar->GetTop(), 0);
    EXPECT_EQ(Bar->GetWidth(), Form->GetClientWidth());
    EXPECT_GE(Bar->GetHeight(), 19);
    EXPECT_EQ(Strip->GetTop(), Bar->GetHeight()) << "the earlier top bar moves below";
    ASSERT_EQ(Bar->ItemCount(), 4);
    EXPECT_EQ(Bar->ItemRect(0).Left, 2);
    // Items adjoin without gaps: each one starts where the one before it ends.
    for (Integer I = 1; I < Bar->ItemCount(); ++I)
        EXPECT_EQ(Bar->ItemRect(I).Left, Bar->ItemRect(I - 1).Right);
    // Each caption is drawn inside its item, nothing beyond the last.
    for (Integer I = 0; I < 3; ++I)
        EXPECT_GT(DarkIn(Bar->ItemRect(I)), 5) << I;
    const TRect Last = Bar->ItemRect(3);
    EXPECT_EQ(DarkIn(Last), 0) << "a disabled item is grey";
    EXPECT_EQ(DarkIn(TRect{Last.Right, 0, Bar->GetWidth(), Bar->GetHeight()}), 0);
    EXPECT_EQ(Bar->ItemAt(Bar->ItemRect(1).Left + 1, 3), 1);
    EXPECT_EQ(Bar->ItemAt(Last.Right + 5, 3), -1);
    // A hidden item takes no place.
    Edit->SetVisible(false);
    EXPECT_EQ(Bar->ItemCount(), 3);
    // With Edit hidden, indexes count visible items only, so 1 now means the item that was at 2.
    EXPECT_EQ(Bar->Item(1), Help);
}

TEST_F(MenuBarTest, AClickOpensTheDropDownBelowTheItemHighlighted) {
    TRect Below;
    COLORREF Shown = 0;
    Integer OpenIndex = -1;
    // The open state exists only while the loop runs, so it is stored here and compared after the
    // menu has closed.
    Form->OnMenuIdle = [&] {
        OpenIndex = Bar->GetOpenIndex();
        Below = PopupItemRect(Edit->GetItem(0));
        // One pixel in from the corner is clear of the caption, so it shows the item's background.
        const TRect R = Bar->ItemRect(1);
        Shown = BarPixel(TPoint{R.Left + 1, R.Top + 1});
        TestKeyPress(VK_DOWN);
        TestKeyPress(VK_RETURN);
    };
    const TPoint At = ScreenCentre(1);
    TestClick(At.X, At.Y);
    Pump();
    EXPECT_EQ(OpenIndex, 1);
    EXPECT_EQ(Shown, ColorToRGB(clHighlight));
    // PopupItemRect gives screen coordinates, so the item's lower left corner is converted before
    // the two are compared.
    const TPoint Corner = Bar->ClientToScreen(TPoint{Bar->ItemRect(1).Left, Bar->ItemRect(1).Bottom});
    EXPECT_GE(Below.Top, Corner.Y) << "the drop-down hangs below the bar";
    EXPECT_LE(std::abs(Below.Left - Corner.X), 4) << "at the item's left";
    EXPECT_EQ(Log, (Strings{"Edit", "Copy"})) << "the item's own click, then the chosen one";
    EXPECT_EQ(Bar->GetOpenIndex(), -1);
    EXPECT_EQ(PopupMenuWindow(), nullptr);
    Pump();
    EXPECT_NE(BarPixel(TPoint{Bar->ItemRect(1).Left + 1, 1}), ColorToRGB(clHighlight)) << "drawn plain again";
}

TEST_F(MenuBarTest, KeysChooseAndMoveBetweenTheDropDowns) {
    struct TCase {
        const char* What;
        WORD Letter;
        std::vector<WORD> Keys;
        Strings Clicked;
    };
    // Each drop-down that opens logs its top item first. In the wrap case Edit opens, Left goes to
    // File, and Left again wraps to the far end, passes Off (disabled) and About (no sub-items)
    // and lands on Edit, where Down and Return choose Copy: Edit, File, Edit, Copy.
    const TCase Cases[] = {
        {"Alt+F, first item", 'F', {VK_DOWN, VK_RETURN}, {"File", "New"}},
        {"Alt+F, accelerator", 'F', {'O'}, {"File", "Open"}},
        {"right moves on", 'F', {VK_RIGHT, VK_DOWN, VK_RETURN}, {"File", "Edit", "Copy"}},
        {"left wraps past what does not drop down", 'E', {VK_LEFT, VK_LEFT, VK_DOWN, VK_RETURN},
         {"Edit", "File", "Edit", "Copy"}},
        {"escape closes", 'E', {VK_ESCAPE}, {"Edit"}},
        {"an item without sub-items is clicked", 'A', {}, {"About"}},
        {"a disabled item does not open", 'O', {}, {}},
        {"a letter of no item", 'Q', {}, {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Log.clear();
        Form->OnMenuIdle = [&] {
            for (WORD K : C.Keys)
                TestKeyPress(K);
        };
        // Alt has to be down when the letter arrives for it to count as an accelerator of the bar.
        TestKey(VK_MENU, true);
        TestKeyPress(C.Letter);
        TestKey(VK_MENU, false);
        Pump();
        // Cases that open nothing, such as Q, leave the step unused, and it refers to this case's
        // keys.
        Form->OnMenuIdle = nullptr;
        EXPECT_EQ(Log, C.Clicked);
        EXPECT_EQ(PopupMenuWindow(), nullptr);
        Pump();
    }
}

TEST_F(MenuBarTest, TheBarEmptiesWhenItsMenuGoes) {
    EXPECT_EQ(Form->GetMenu(), Menu);
    // The form and its bar both have to drop the menu, while the bar itself stays and is painted
    // empty.
    delete Menu;
    EXPECT_EQ(Form->GetMenu(), nullptr);
    EXPECT_EQ(Bar->ItemCount(), 0);
    Pump();
    EXPECT_EQ(DarkIn(TRect{0, 0, Bar->GetWidth(), Bar->GetHeight()}), 0);
    Bar->OpenItem(0); // nothing to open
}

TEST_F(MenuBarTest, AClickThatFreesTheFormEndsTheMenu) {
    // An item such as Close frees the form, its bar with it.
    struct TCase {
        const char* What;
        Integer Opened;
        const char* Freeing; // the caption of the item that frees the form
        std::vector<WORD> Keys;
    };
    // The form goes at three different moments: on the direct click of About, on choosing New
    // inside File's open drop-down, and on Edit's own click, which comes before its drop-down
    // would take any keys.
    const TCase Cases[] = {{"an item without sub-items", 2, "&About", {}},
                           {"an item of a drop-down", 0, "&New", {VK_DOWN, VK_RETURN}},
                           {"a top item's own click", 1, "&Edit", {}}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // The first case uses the form from SetUp; each later one finds Form null, because the
        // case before freed it, and builds another.
        if (!Form) {
            Build();
            ASSERT_NE(Bar, nullptr);
        }
        TMenuItem* Freeing = nullptr;
        // Looked up by caption because every Build makes new items, while the table of cases is
        // made once.
        for (TMenuItem* It : {New, Edit, Help})
            if (It->GetCaption() == C.Freeing) Freeing = It;
        ASSERT_NE(Freeing, nullptr);
        Freeing->OnClick = [this](TObject*) {
            delete Form;
            Form = nullptr;
        };
        Form->OnMenuIdle = [&C] {
            for (WORD K : C.Keys)
                TestKeyPress(K);
        };
        // The bar is freed while its own OpenItem is still running. Bar dangles from here until
        // the next Build, so only Form is checked.
        Bar->OpenItem(C.Opened);
        EXPECT_EQ(Form, nullptr);
        EXPECT_EQ(PopupMenuWindow(), nullptr);
        Pump();
    }
}
