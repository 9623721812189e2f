/*
 * Exercises the glow button from the outside: the tests call its setters or send it window
 * messages, pump the queue, and compare events, state, size or painted pixels with literal values.
 * A shared fixture supplies a form and a tick clock that moves when a test advances it, so fades
 * and repeated clicks fall on exact milliseconds. The paint fixture adds reading the form's window
 * back in button coordinates. Several table-driven tests build a button per row and free it before
 * the next, since the rows share one place on the form. The caption placement test needs no window
 * and calls the layout function directly.
 */
#include "controls/AdvGlowButton.h"

#include "controls/GDIPicture.h"
#include "controls/GlowButtonAppearance.h"
#include "controls/ShortCutHintWindow.h"
#include "platform/os/PlatformOS.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Ticks.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"

// These have external linkage and are defined elsewhere, so the declarations must stay outside the
// anonymous namespace; inside it they would name different, undefined functions.
int PumpMessages();
void ResetWindowSystem();
COLORREF GetWindowPixel(HWND Wnd, int ClientX, int ClientY);

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace AdvGlowButtonTypes;

namespace {

// Packs a client position the way mouse messages carry it: Y in the high word, X in the low word.
// At(90, 20) gives 0x0014005A. The mask keeps the sign bits of a negative X from overwriting Y.
LPARAM At(int X, int Y) {
    return static_cast<LPARAM>((Y << 16) | (X & 0xFFFF));
}

// Counts events instead of flagging them, so a handler that fires twice fails a test as surely as
// one that does not fire. It derives from TObject because TNotifyEvent binds an object together
// with one of its methods.
struct TRecorder : TObject {
    int Clicks = 0, DropDowns = 0;
    void Click(TObject*) { ++Clicks; }
    void DropDown(TObject*) { ++DropDowns; }
};

class AdvGlowButtonTest : public ::testing::Test {
protected:
    // The manual clock is installed before the application and the form are created, so timing
    // starts on it at 1000 ms. The form's blue is what the paint tests look for where a button
    // leaves its parent visible.
    void SetUp() override {
        InitPlatformOS();
        FClock = std::make_unique<TManualTickClock>(1000);
        FScope = std::make_unique<TTickClockScope>(FClock.get());
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Form->SetColor(clBlue);
    }
    // The form goes first, while the window system and the clock still exist, and takes the
    // buttons, menus and image lists it owns with it. The scope is reset before the clock because
    // it was given a raw pointer to it.
    void TearDown() override {
        Form->Free();
        ResetWindowSystem();
        FScope.reset();
        FClock.reset();
    }
    // The form is both owner, which frees the button, and parent, which shows it. Pixel and mouse
    // positions in the tests rest on the 100 x 41 size: the last column is 99, the last row 40,
    // the middle about (50, 20).
    TAdvGlowButton* Button(int X = 10, int Y = 10) {
        auto* B = new TAdvGlowButton(Form);
        B->SetParent(Form);
        B->SetBounds(X, Y, 100, 41);
        return B;
    }
    // One step of the hover fade. Advancing the clock only makes the timer due; its handler runs
    // when the messages are pumped, so both calls are needed, in this order.
    void Tick() {
        FClock->Advance(30);
        PumpMessages();
    }
    TForm* Form = nullptr;
    // Declared before the scope, so that even without the resets in TearDown the scope would be
    // destroyed first.
    std::unique_ptr<TManualTickClock> FClock;
    std::unique_ptr<TTickClockScope> FScope;
};

TEST_F(AdvGlowButtonTest, VersionAndDefaults) {
    TAdvGlowButton* B = Button();
    EXPECT_EQ(B->GetVersion(), "2.0.1.3");
    // The setter accepts a value but the version stays fixed, so a version read from a form file
    // cannot replace the button's own.
    B->SetVersion("9.9.9.9");
    EXPECT_EQ(B->GetVersion(), "2.0.1.3");
    // Built without Button(), which sets bounds, so the size read here comes from the constructor.
    auto* Fresh = new TAdvGlowButton(Form);
    EXPECT_EQ(Fresh->GetWidth(), 100);
    EXPECT_EQ(Fresh->GetHeight(), 41);
    EXPECT_EQ(Fresh->GetAntiAlias(), aaClearType);
    EXPECT_EQ(Fresh->GetSpacing(), 2);
    EXPECT_TRUE(Fresh->GetRounded());
    // Without this style a VCL control receives the second press of a quick pair as an ordinary
    // press, so fast clicking counts every click.
    EXPECT_FALSE(Fresh->GetControlStyle().Contains(csDoubleClicks));
    EXPECT_EQ(Fresh->GetShortCutHintPos(), shpTop);
}

// Rounded, spacing and hint position are set to values other than the defaults checked above, so a
// setting that Assign skipped would show up as its default.
TEST_F(AdvGlowButtonTest, AssignCopiesTheButtonsSettings) {
    TAdvGlowButton* Source = Button();
    auto* Menu = new TPopupMenu(Form);
    Source->SetPopupMenu(Menu);
    Source->SetDragMode(dmAutomatic);
    Source->GetConstraints()->SetMaxWidth(120);
    Source->SetShortCutHint("B");
    Source->SetShortCutHintPos(shpBelowBottom);
    Source->SetCaption("Backup");
    Source->SetRounded(false);
    Source->SetSpacing(5);
    TAdvGlowButton* Copy = Button(150, 10);
    Copy->Assign(Source);
    // The menu is shared, not cloned: both buttons point to the same component, which the form
    // owns.
    EXPECT_EQ(Copy->GetPopupMenu(), Menu);
    EXPECT_EQ(Copy->GetDragMode(), dmAutomatic);
    EXPECT_EQ(Copy->GetConstraints()->GetMaxWidth(), 120);
    EXPECT_EQ(Copy->GetShortCutHint(), "B");
    EXPECT_EQ(Copy->GetShortCutHintPos(), shpBelowBottom);
    EXPECT_EQ(Copy->GetCaption(), "Backup");
    EXPECT_FALSE(Copy->GetRounded());
    EXPECT_EQ(Copy->GetSpacing(), 5);
}

// Walks through the three cases that decide whether SetDown takes effect: a plain button ignores
// it, a check button follows it, and a grouped button follows it subject to the rest of its group.
TEST_F(AdvGlowButtonTest, DownFollowsStyleAndGroup) {
    TAdvGlowButton* Plain = Button();
    Plain->SetDown(true);
    EXPECT_FALSE(Plain->GetDown()) << "an ungrouped push button is never down";

    TAdvGlowButton* Check = Button(120, 10);
    Check->SetStyle(bsCheck);
    Check->SetDown(true);
    EXPECT_TRUE(Check->GetDown());

    TAdvGlowButton* First = Button(10, 60);
    TAdvGlowButton* Second = Button(120, 60);
    First->SetGroupIndex(1);
    Second->SetGroupIndex(1);
    First->SetDown(true);
    EXPECT_TRUE(First->GetDown());
    Second->SetDown(true);
    EXPECT_TRUE(Second->GetDown());
    EXPECT_FALSE(First->GetDown()) << "one of a group is down";
    // With AllowAllUp off, releasing the button that is down would leave the group with none down,
    // so the call is ignored.
    Second->SetDown(false);
    EXPECT_TRUE(Second->GetDown()) << "released only by another of its group";
    Second->SetAllowAllUp(true);
    Second->SetDown(false);
    EXPECT_FALSE(Second->GetDown());
}

TEST_F(AdvGlowButtonTest, OneButtonOfAGroupIsDown) {
    // Three buttons: two share group 1, the third is alone in group 2.
    TAdvGlowButton* Buttons[3] = {Button(10, 10), Button(120, 10), Button(10, 60)};
    const int Groups[3] = {1, 1, 2};
    for (int I = 0; I < 3; ++I)
        Buttons[I]->SetGroupIndex(Groups[I]);
    struct TCase {
        int Pressed;
        bool Down[3];
    };
    // The rows build on each other, as the buttons keep their state between them. Pressing 2
    // leaves button 0 down because it belongs to another group; pressing 1 then releases 0 but not
    // 2.
    const TCase Cases[] = {{0, {true, false, false}},
                           {2, {true, false, true}},
                           {1, {false, true, true}},
                           {0, {true, false, true}}};
    for (const TCase& C : Cases) {
        Buttons[C.Pressed]->SetDown(true);
        for (int I = 0; I < 3; ++I)
            EXPECT_EQ(Buttons[I]->GetDown(), C.Down[I]) << "pressed " << C.Pressed << " button " << I;
    }
}

TEST_F(AdvGlowButtonTest, EnterClicksTheDefaultAndEscapeTheCancelButton) {
    struct TCase {
        bool Default, Cancel;
        WORD Key;
        int Clicks;
    };
    // Each role answers to its own key only: Enter for the default button, Escape for the cancel
    // button. The last row gives a button both roles and shows that Space still does not go
    // through this message.
    const TCase Cases[] = {
        {true, false, VK_RETURN, 1},  {false, false, VK_RETURN, 0}, {false, true, VK_ESCAPE, 1},
        {false, false, VK_ESCAPE, 0}, {true, false, VK_ESCAPE, 0},  {false, true, VK_RETURN, 0},
        {true, true, VK_SPACE, 0},
    };
    for (const TCase& C : Cases) {
        TRecorder R;
        TAdvGlowButton* B = Button();
        B->SetDefault(C.Default);
        B->SetCancel(C.Cancel);
        // The form is not shown in this test, so the button's window has to be created explicitly.
        B->HandleNeeded();
        B->OnClick = TNotifyEvent(&R, &TRecorder::Click);
        // Sent straight to the button, bypassing the form's own key routing, so the result is this
        // button's answer alone.
        const LRESULT Result = B->Perform(CM_DIALOGKEY, C.Key, 0);
        EXPECT_EQ(R.Clicks, C.Clicks) << C.Default << C.Cancel << " key " << C.Key;
        // A click returns 1, which tells the sender the key was used up; 0 leaves it for other
        // controls. The click count can therefore serve as the expected result.
        EXPECT_EQ(Result, C.Clicks) << "handled only when it clicked";
        B->Free();
    }
}

TEST_F(AdvGlowButtonTest, AltAndTheAcceleratorClickOrDropDown) {
    auto* Menu = new TPopupMenu(Form);
    // This runner returns at once with nothing chosen, so opening the menu in the last row does
    // not wait for a user. It replaces a global setting, hence the restore after the loop.
    const TPopupMenuRunner Was =
        SetPopupMenuRunner([](TPopupMenu*, TPoint) -> TMenuItem* { return nullptr; });
    struct TCase {
        bool Alt;
        char Char;
        const char* Caption;
        bool WithMenu;
        int Clicks, DropDowns;
    };
    // The accelerator is the letter after the ampersand, in either case: 'k' works for "Bac&kup",
    // while "Backup" has none and ignores 'b'. Without Alt nothing happens. A button with a menu
    // drops it down instead of clicking.
    const TCase Cases[] = {
        {true, 'b', "&Backup", false, 1, 0},  {true, 'B', "&Backup", false, 1, 0},
        {false, 'b', "&Backup", false, 0, 0}, {true, 'a', "&Backup", false, 0, 0},
        {true, 'k', "Bac&kup", false, 1, 0},  {true, 'b', "Backup", false, 0, 0},
        {true, 'd', "&Down", true, 0, 1},
    };
    for (const TCase& C : Cases) {
        TRecorder R;
        TAdvGlowButton* B = Button();
        B->SetCaption(C.Caption);
        if (C.WithMenu) B->SetDropDownMenu(Menu);
        B->OnClick = TNotifyEvent(&R, &TRecorder::Click);
        B->SetOnDropDown(TNotifyEvent(&R, &TRecorder::DropDown));
        // The Alt key reaches the key state through a focused window.
        Form->Show();
        B->SetTabStop(true);
        B->SetFocus();
        PumpMessages();
        if (C.Alt) InjectKey(VK_MENU, true);
        // The injected Alt has to be processed before the character is sent, because the button
        // consults the key state when it arrives.
        PumpMessages();
        const LRESULT Result = B->Perform(CM_DIALOGCHAR, static_cast<WPARAM>(C.Char), 0);
        // Alt must be up again before the next row, or the row that expects no Alt would see it
        // held.
        if (C.Alt) InjectKey(VK_MENU, false);
        PumpMessages();
        EXPECT_EQ(R.Clicks, C.Clicks) << C.Caption << " " << C.Char << " alt " << C.Alt;
        EXPECT_EQ(R.DropDowns, C.DropDowns) << C.Caption << " " << C.Char;
        // No row expects both a click and a drop-down, so the sum is 1 when the key was handled
        // and 0 when it was not.
        EXPECT_EQ(Result, C.Clicks + C.DropDowns) << C.Caption << " " << C.Char;
        B->Free();
    }
    SetPopupMenuRunner(Was);
}

TEST_F(AdvGlowButtonTest, SplitPressOpensTheMenuPartOnlyOverTheArrow) {
    Form->Show();
    struct TCase {
        int X;
        int DropDowns, Clicks;
    };
    // On a button 100 wide, x = 90 lies on the arrow and x = 80 still on the main part, which
    // brackets the boundary between them.
    for (TCase C : {TCase{90, 1, 0}, TCase{80, 0, 1}}) {
        TAdvGlowButton* B = Button();
        B->SetDropDownButton(true);
        auto* Menu = new TPopupMenu(Form);
        auto* Item = new TMenuItem(Menu);
        Item->SetCaption("Item");
        Menu->GetItems()->Add(Item);
        B->SetDropDownMenu(Menu);
        TRecorder R;
        B->SetOnClick(TNotifyEvent(&R, &TRecorder::Click));
        B->SetOnDropDown(TNotifyEvent(&R, &TRecorder::DropDown));
        B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(C.X, 20));
        // The release is sent in both rows: after a press on the arrow it must not add a click,
        // and on the main part the count is checked once it has arrived.
        B->Perform(WM_LBUTTONUP, 0, At(C.X, 20));
        EXPECT_EQ(R.DropDowns, C.DropDowns) << C.X;
        EXPECT_EQ(R.Clicks, C.Clicks) << C.X;
        B->Free();
    }
}

TEST_F(AdvGlowButtonTest, WithoutSplitTheMenuOpensAnywhereButACheckButtonToggles) {
    Form->Show();
    TAdvGlowButton* B = Button();
    B->SetDropDownButton(true);
    // With the split off there is no separate arrow area, so a press at (10, 10), far from the
    // arrow, fires the drop-down event. No menu is assigned; the event does not depend on one.
    B->SetDropDownSplit(false);
    TRecorder R;
    B->SetOnDropDown(TNotifyEvent(&R, &TRecorder::DropDown));
    B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    B->Perform(WM_LBUTTONUP, 0, At(10, 10));
    EXPECT_EQ(R.DropDowns, 1);
    // The check style takes precedence over the unsplit drop-down: the same press now toggles the
    // button and the drop-down count stays at 1.
    B->SetStyle(bsCheck);
    B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    B->Perform(WM_LBUTTONUP, 0, At(10, 10));
    EXPECT_EQ(R.DropDowns, 1);
    EXPECT_TRUE(B->GetDown());
}

TEST_F(AdvGlowButtonTest, HoverFadeRunsInFiveStepsAndFreesItsTimerOnTheSixth) {
    Form->Show();
    TAdvGlowButton* B = Button();
    B->Perform(CM_MOUSEENTER, 0, 0);
    // The timer exists as soon as the pointer enters, before any tick. The position first moves on
    // the tick that follows.
    ASSERT_NE(B->GetGlowTimer(), nullptr);
    std::vector<int> Seen;
    // Each tick adds 20, so 100 is reached on the fifth, 150 ms after entering. The timer is still
    // alive then and goes away one tick later.
    for (int I = 0; I < 5; ++I) {
        Tick();
        Seen.push_back(B->GetHoverPosition());
        EXPECT_NE(B->GetGlowTimer(), nullptr) << "tick " << I + 1;
    }
    EXPECT_EQ(Seen, (std::vector<int>{20, 40, 60, 80, 100}));
    Tick();
    EXPECT_EQ(B->GetGlowTimer(), nullptr) << "freed on the sixth tick";
    EXPECT_EQ(B->GetHoverPosition(), 100);

    // Leaving part-way through a fade in starts the fade out from 100.
    B->Perform(CM_MOUSELEAVE, 0, 0);
    Tick();
    EXPECT_EQ(B->GetHoverPosition(), 80);
    // Entering at 80 climbs one step to 100 instead of restarting from 0, which would read 20
    // here. A reversal keeps the position and changes only the direction.
    B->Perform(CM_MOUSEENTER, 0, 0);
    Tick();
    EXPECT_EQ(B->GetHoverPosition(), 100) << "continues from where it was";
    B->Perform(CM_MOUSELEAVE, 0, 0);
    Tick();
    EXPECT_EQ(B->GetHoverPosition(), 80);
}

TEST_F(AdvGlowButtonTest, HoldingARepeatButtonClicksAfter400ThenEvery100Ms) {
    Form->Show();
    TAdvGlowButton* B = Button();
    B->SetRepeatClick(true);
    TRecorder R;
    B->SetOnClick(TNotifyEvent(&R, &TRecorder::Click));
    B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    struct TStep {
        int Ms, Clicks;
    };
    // The times are increments; added up they are 399, 400, 499, 500 and 600 ms after the press.
    // The pairs one millisecond apart pin the first click to 400 and the second to 500.
    for (TStep S : {TStep{399, 0}, TStep{1, 1}, TStep{99, 1}, TStep{1, 2}, TStep{100, 3}}) {
        FClock->Advance(S.Ms);
        PumpMessages();
        EXPECT_EQ(R.Clicks, S.Clicks);
    }
    B->Perform(WM_LBUTTONUP, 0, At(20, 20));
    EXPECT_EQ(R.Clicks, 4) << "the release clicks once more";
    // Long enough for several repeats at 100 ms each, so a timer left running after the release
    // would raise the count.
    FClock->Advance(500);
    PumpMessages();
    EXPECT_EQ(R.Clicks, 4) << "released: no more repeats";
}

TEST_F(AdvGlowButtonTest, SpaceClicksOnceFromTheKeyPress) {
    Form->Show();
    TAdvGlowButton* B = Button();
    B->SetTabStop(true);
    B->SetFocus();
    TRecorder R;
    B->SetOnClick(TNotifyEvent(&R, &TRecorder::Click));
    // The three messages are what a keyboard produces for one stroke. Between them they must give
    // one click, although the button sees Space in each.
    B->Perform(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(B->GetFaceState(), TGlowFaceState::Pressed);
    B->Perform(WM_CHAR, ' ', 0);
    B->Perform(WM_KEYUP, VK_SPACE, 0);
    PumpMessages();
    EXPECT_EQ(R.Clicks, 1);
    EXPECT_EQ(B->GetFaceState(), TGlowFaceState::Up);
}

TEST_F(AdvGlowButtonTest, AutoSizeFitsAnImageAndTheDropDownPart) {
    Form->Show();
    auto* List = new TImageList(Form);
    List->SetWidth(16);
    List->SetHeight(16);
    TBitmap Image;
    Image.SetWidth(16);
    Image.SetHeight(16);
    List->Add(&Image, nullptr);
    TAdvGlowButton* B = Button();
    B->SetShowCaption(false);
    B->SetImages(List);
    B->SetImageIndex(0);
    B->SetDropDownButton(true);
    B->SetAutoSize(true);
    PumpMessages();
    // That is 14 more than the 26 the same image gets in the size hook test below, where no
    // drop-down part is shown. The height is the image's 16 plus 6.
    EXPECT_EQ(B->GetWidth(), 40);
    EXPECT_EQ(B->GetHeight(), 22);
}

TEST_F(AdvGlowButtonTest, GlyphSizeStateDropsTheCaptionAndRestoresTheLayout) {
    Form->Show();
    TAdvGlowButton* B = Button();
    B->SetCaption("Backup and Restore");
    B->SetLayout(blGlyphTop);
    B->SetAutoSize(true);
    PumpMessages();
    int Large = B->GetWidth();
    // Capping the size at the glyph state changes the layout too: the image moves from the top to
    // the left.
    B->SetMaxButtonSizeState(bsGlyph);
    EXPECT_EQ(B->GetSizeState(), bsGlyph);
    EXPECT_EQ(B->GetLayout(), blGlyphLeft);
    B->Repaint();
    PumpMessages();
    EXPECT_LT(B->GetWidth(), Large) << "no caption in the glyph state";
    B->SetMaxButtonSizeState(bsLarge);
    // The button has to remember the layout it had before the cap, as nothing here sets blGlyphTop
    // again.
    EXPECT_EQ(B->GetLayout(), blGlyphTop);
}

TEST_F(AdvGlowButtonTest, StyleRecoloursTheShortcutHintWindow) {
    TAdvGlowButton* B = Button();
    B->SetShortCutHintWindow(new TShortCutHintWindow(nullptr));
    B->SetComponentStyle(0);
    EXPECT_EQ(B->GetShortCutHintWindow()->GetColor(), clWhite);
    // Colours are in COLORREF order, blue in the high byte: 0xEEDBC8 has blue EE, green DB and red
    // C8. The window's second colour is the appearance's main colour.
    EXPECT_EQ(B->GetShortCutHintWindow()->GetColorTo(), 0xEEDBC8);
    EXPECT_EQ(B->GetAppearance()->GetColor(), 0xEEDBC8);

    // Assigning an appearance recolours it, also when no colour differs.
    B->GetShortCutHintWindow()->SetColor(clRed);
    B->GetShortCutHintWindow()->SetColorTo(clRed);
    // An equal copy is assigned, so no colour changes. The red set above disappears only if
    // assigning recolours the window without comparing first.
    TGlowButtonAppearance Same;
    Same.Assign(B->GetAppearance());
    B->SetAppearance(&Same);
    EXPECT_EQ(B->GetShortCutHintWindow()->GetColor(), clWhite);
    EXPECT_EQ(B->GetShortCutHintWindow()->GetColorTo(), 0xEEDBC8);
    // And so does a single change of the appearance.
    B->GetShortCutHintWindow()->SetColor(clRed);
    // The window's second colour follows the new value, while its first returns to white whatever
    // the appearance holds.
    B->GetAppearance()->SetColor(0x010203);
    EXPECT_EQ(B->GetShortCutHintWindow()->GetColor(), clWhite);
    EXPECT_EQ(B->GetShortCutHintWindow()->GetColorTo(), 0x010203);
}

// ---- face painting

class AdvGlowButtonPaintTest : public AdvGlowButtonTest {
protected:
    // Adds the button's position to reach the form's client coordinates. The result is a COLORREF,
    // so pure red reads as 0x0000FF and pure blue as 0xFF0000.
    COLORREF Pixel(TAdvGlowButton* B, int X, int Y) {
        return GetWindowPixel(Form->GetHandle(), B->GetLeft() + X, B->GetTop() + Y);
    }
};

TEST_F(AdvGlowButtonPaintTest, PictureIsCentredAndCornersShowTheParent) {
    TAdvGlowButton* B = Button();
    // A 9 x 9 picture: a red square whose bottom-left pixel is the key.
    std::vector<std::uint8_t> Bmp(54 + 9 * 28, 0);
    // Writes the low N bytes of V, lowest first, as BMP headers store numbers.
    auto Put = [&](std::size_t At, std::uint32_t V, int N) {
        for (int I = 0; I < N; ++I)
            Bmp[At + I] = static_cast<std::uint8_t>(V >> (8 * I));
    };
    Bmp[0] = 'B', Bmp[1] = 'M';
    Put(2, static_cast<std::uint32_t>(Bmp.size()), 4);
    Put(10, 54, 4);
    Put(14, 40, 4);
    Put(18, 9, 4);
    Put(22, 9, 4);
    Put(26, 1, 2);
    Put(28, 24, 2);
    // The positive height means rows are stored from the bottom up, so X = 0, Y = 0 is the
    // bottom-left pixel.
    for (int Y = 0; Y < 9; ++Y)
        for (int X = 0; X < 9; ++X) {
            std::size_t At = 54 + Y * 28 + X * 3;
            bool Key = X == 0 && Y == 0;
            // Bytes go in the order blue, green, red: the key pixel is pure green, the others pure
            // red.
            Bmp[At] = Key ? 0x00 : 0x00, Bmp[At + 1] = Key ? 0xFF : 0x00, Bmp[At + 2] = Key ? 0x00 : 0xFF;
        }
    TMemoryStream Data;
    Data.Write(Bmp.data(), static_cast<LongInt>(Bmp.size()));
    // Writing left the position at the end, so without the rewind the picture would have nothing
    // to read.
    Data.Seek(Int64(0), soBeginning);
    B->GetPicture()->LoadFromStream(&Data);
    Form->Show();
    PumpMessages();
    // Centring gives (100 - 9) / 2 = 45 and (41 - 9) / 2 = 16, rounded down, so the picture covers
    // columns 45 to 53 and rows 16 to 24. The checks below take opposite corners and the columns
    // just outside.
    EXPECT_EQ(Pixel(B, 45 + 4, 16 + 4), 0x0000FFu) << "red at the picture's middle";
    EXPECT_EQ(Pixel(B, 45, 16), 0x0000FFu);
    EXPECT_EQ(Pixel(B, 53, 24), 0x0000FFu);
    EXPECT_NE(Pixel(B, 44, 20), 0x0000FFu);
    EXPECT_NE(Pixel(B, 54, 20), 0x0000FFu);
    for (auto [X, Y] : {std::pair{0, 0}, std::pair{99, 0}, std::pair{0, 40}, std::pair{99, 40}})
        EXPECT_EQ(Pixel(B, X, Y), static_cast<COLORREF>(clBlue)) << X << "," << Y;
    // A point on the left side at mid-height is painted, which shows that the blue corners come
    // from the rounding and not from a button that drew nothing.
    EXPECT_NE(Pixel(B, 1, 20), static_cast<COLORREF>(clBlue));
}

TEST_F(AdvGlowButtonPaintTest, SplitHotPartIsTenPercentDarker) {
    struct TCase {
        int MouseX;
        bool ArrowDarker;
    };
    for (TCase C : {TCase{95, true}, TCase{40, false}}) {
        TAdvGlowButton* B = Button();
        B->SetDropDownButton(true);
        // With both gradients vertical the colour depends only on the row. Two points on row 35
        // would then match, so a difference between them must come from the darkening.
        B->GetAppearance()->SetGradientHot(ggVertical);
        B->GetAppearance()->SetGradientMirrorHot(ggVertical);
        Form->Show();
        // The real cursor is moved as well as the messages sent, so the position agrees whether
        // the button takes it from the message or from the mouse.
        Mouse->SetCursorPos(B->ClientToScreen(TPoint{C.MouseX, 20}));
        B->Perform(CM_MOUSEENTER, 0, 0);
        // Six ticks take the fade to its end and free its timer, so both samples show the final
        // hot colours.
        for (int I = 0; I < 6; ++I)
            Tick();
        B->Perform(WM_MOUSEMOVE, 0, At(C.MouseX, 20));
        B->Repaint();
        PumpMessages();
        COLORREF Main = Pixel(B, 40, 35), Arrow = Pixel(B, 95, 35);
        int MainG = (Main >> 8) & 0xFF, ArrowG = (Arrow >> 8) & 0xFF;
        // The part under the pointer is the darker one: the arrow for x = 95, the main part for x
        // = 40. The green channel is enough to compare them.
        if (C.ArrowDarker)
            EXPECT_LT(ArrowG, MainG) << C.MouseX;
        else
            EXPECT_LT(MainG, ArrowG) << C.MouseX;
        B->Free();
    }
}

TEST_F(AdvGlowButtonPaintTest, DisabledButtonUsesTheDisabledLookAndAGreyCaption) {
    TAdvGlowButton* B = Button();
    B->SetCaption("Backup");
    B->SetEnabled(false);
    Form->Show();
    PumpMessages();
    EXPECT_EQ(B->GetFaceState(), TGlowFaceState::Disabled);
    EXPECT_EQ(Pixel(B, 50, 3), 0xF2F2F2u) << "the disabled face";
    bool Grey = false;
    // Looks for one pixel in the caption area with three equal channels below 0xA0. The disabled
    // face is grey as well, but at 0xF2 it is too light to be taken for ink.
    for (int Y = 5; Y < 36 && !Grey; ++Y)
        for (int X = 20; X < 80 && !Grey; ++X) {
            COLORREF P = Pixel(B, X, Y);
            int R = P & 0xFF, G = (P >> 8) & 0xFF, Bl = (P >> 16) & 0xFF;
            Grey = R < 0xA0 && R == G && G == Bl;
        }
    EXPECT_TRUE(Grey) << "grey caption ink";
}

TEST_F(AdvGlowButtonPaintTest, BackslashNBreaksTheCaptionInTwo) {
    TAdvGlowButton* B = Button();
    B->SetAutoSize(true);
    B->SetCaption("Back");
    Form->Show();
    PumpMessages();
    int OneLine = B->GetHeight();
    // The doubled backslash is C++ escaping: the caption holds a backslash followed by the letter
    // n, not a newline character.
    B->SetCaption("Back\\nup");
    PumpMessages();
    EXPECT_GT(B->GetHeight(), OneLine + 8) << "a second line";
}

TEST_F(AdvGlowButtonPaintTest, CaptionsDrawWhetherTheFontIsFoundOrNot) {
    struct TCase {
        const char* Font;
        TAntiAlias AntiAlias;
    };
    // The second row names a font that should not exist, so text appears only if another is used
    // in its place. The third turns antialiasing off.
    for (TCase C :
         {TCase{"Arial", aaClearType}, TCase{"No Such Face 123", aaClearType}, TCase{"Arial", aaNone}}) {
        TAdvGlowButton* B = Button();
        // Both switches must be off, or the parent's or the system's font would replace the one
        // named in the row.
        B->SetParentFont(false);
        B->GetAppearance()->SetSystemFont(false);
        B->GetFont()->SetName(C.Font);
        B->GetFont()->SetColor(clBlack);
        B->SetAntiAlias(C.AntiAlias);
        B->SetCaption("MMMM");
        Form->Show();
        B->Repaint();
        PumpMessages();
        // Counts pixels whose red channel is nearly black, as the font is. More than ten are
        // required, so a few stray dark pixels do not pass for text.
        int Ink = 0;
        for (int Y = 5; Y < 36; ++Y)
            for (int X = 10; X < 90; ++X)
                if ((Pixel(B, X, Y) & 0xFF) < 0x40) ++Ink;
        EXPECT_GT(Ink, 10) << C.Font << " " << C.AntiAlias;
        B->Free();
    }
}

TEST_F(AdvGlowButtonPaintTest, HotAndDisabledButtonsTakeTheirOwnImageLists) {
    // Makes a list holding one solid 16 x 16 image, so a single pixel at the button's centre tells
    // which list was drawn. The form owns the lists.
    auto List = [&](TColor Color) {
        auto* L = new TImageList(Form);
        L->SetWidth(16);
        L->SetHeight(16);
        TBitmap Image;
        Image.SetWidth(16);
        Image.SetHeight(16);
        Image.GetCanvas()->GetBrush()->SetColor(Color);
        Image.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
        L->Add(&Image, nullptr);
        return L;
    };
    struct TCase {
        const char* Name;
        bool Hot, Enabled;
        COLORREF Expected;
    };
    for (TCase C : {TCase{"normal", false, true, 0x0000FF}, TCase{"hot", true, true, 0x00FF00},
                    TCase{"disabled", false, false, 0xFF0000}}) {
        TAdvGlowButton* B = Button();
        B->SetShowCaption(false);
        B->SetImages(List(clRed));
        B->SetHotImages(List(clLime));
        B->SetDisabledImages(List(clBlue));
        // One index serves all three lists; the button's state decides which list it is looked up
        // in.
        B->SetImageIndex(0);
        B->SetEnabled(C.Enabled);
        Form->Show();
        // The clock is not advanced, so the hot image has to appear on entry, not once the fade
        // has progressed.
        if (C.Hot) B->Perform(CM_MOUSEENTER, 0, 0);
        B->Repaint();
        PumpMessages();
        EXPECT_EQ(Pixel(B, 50, 20), C.Expected) << C.Name;
        B->Free();
    }
}

TEST_F(AdvGlowButtonTest, ContainerHooksSeeKeysClicksDropDownsAndSizes) {
    Form->Show();
    TAdvGlowButton* B = Button();
    B->SetTabStop(true);
    B->SetFocus();
    // Asked before any hook is installed, as the baseline for the comparison further down.
    LRESULT Plain = B->Perform(WM_GETDLGCODE, 0, 0);
    std::vector<std::string> Log;
    // The hooks are plain callables kept apart from the published events, so a container can
    // listen without taking the handlers a form has assigned. Key is passed by reference, which
    // lets a hook change it.
    B->SetOnInternalKeyDown([&](TObject* Sender, Word& Key, TShiftState) {
        EXPECT_EQ(Sender, B);
        Log.push_back("key " + std::to_string(Key));
    });
    B->SetOnInternalClick([&](TObject*) { Log.push_back("hook click"); });
    B->SetOnInternalDropDown([&](TObject*) { Log.push_back("hook dropdown"); });
    struct TEvents : TObject {
        std::vector<std::string>* Log;
        void Click(TObject*) { Log->push_back("OnClick"); }
        void DropDown(TObject*) { Log->push_back("OnDropDown"); }
    } Events;
    Events.Log = &Log;
    B->SetOnClick(TNotifyEvent(&Events, &TEvents::Click));
    B->SetOnDropDown(TNotifyEvent(&Events, &TEvents::DropDown));
    EXPECT_EQ(B->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS) << "a hooked button wants the arrows";
    EXPECT_NE(Plain, DLGC_WANTARROWS);
    B->Perform(WM_KEYDOWN, VK_LEFT, 0);
    B->Perform(WM_KEYUP, VK_LEFT, 0);
    B->Click();
    auto* Menu = new TPopupMenu(Form);
    auto* Item = new TMenuItem(Menu);
    Item->SetCaption("Item");
    Menu->GetItems()->Add(Item);
    B->SetDropDownMenu(Menu);
    B->Perform(WM_KEYDOWN, VK_F4, 0);
    B->Perform(WM_KEYUP, VK_F4, 0);
    // The hook runs before the public event for both click and drop-down. The codes are VK_LEFT,
    // 37, and VK_F4, 115. F4 opens the menu before its key is reported, which is why "key 115"
    // comes last.
    EXPECT_EQ(Log, (std::vector<std::string>{"key 37", "hook click", "OnClick", "hook dropdown", "OnDropDown",
                                             "key 115"}));

    // The size hook has the last word on an auto-sized button's size.
    B->SetOnSetButtonSize([](TObject*, Integer& W, Integer& H) {
        // Checked on every call: the hook must receive the freshly computed 26, not the 33 it
        // produced last time, or the button would grow by 7 at each resize.
        EXPECT_EQ(W, 3 * 2 + 16 + 2 + 2);
        W += 7, H = 30;
    });
    auto* List = new TImageList(Form);
    List->SetWidth(16);
    List->SetHeight(16);
    TBitmap Image;
    Image.SetWidth(16);
    Image.SetHeight(16);
    List->Add(&Image, nullptr);
    B->SetShowCaption(false);
    B->SetImages(List);
    B->SetImageIndex(0);
    B->SetAutoSize(true);
    PumpMessages();
    // The hook adds to the width but replaces the height, so 30 stands whatever height was
    // computed.
    EXPECT_EQ(B->GetWidth(), 26 + 7);
    EXPECT_EQ(B->GetHeight(), 30);
}

TEST_F(AdvGlowButtonTest, WideCaptionStandsInForAnEmptyCaption) {
    Form->Show();
    TAdvGlowButton* B = Button();
    B->SetAutoSize(true);
    PumpMessages();
    int Bare = B->GetWidth();
    B->SetWideCaption(u"&Wide caption");
    PumpMessages();
    int Wide = B->GetWidth();
    EXPECT_GT(Wide, Bare + 30) << "the wide caption is measured";
    B->SetCaption("X");
    PumpMessages();
    EXPECT_LT(B->GetWidth(), Wide) << "a caption of its own wins";
    // Clearing the caption brings back exactly the earlier width, so the wide caption was kept
    // while the other one hid it.
    B->SetCaption("");
    PumpMessages();
    EXPECT_EQ(B->GetWidth(), Wide);
}

// Uses no fixture, because the placement is pure arithmetic on the arguments and needs neither
// form nor clock.
TEST(AdvGlowButtonPlacement, CaptionAndImagePositionsPerLayout) {
    struct TCase {
        TButtonLayout Layout;
        bool Gdi;
        Integer D, C, H;
        REAL BoxX, Wb, Hb;
        REAL L, M, N, O;
        Integer IX, IY;
    };
    // In the rows with the glyph on the left, L is D + 2 and N is 100 - D - 2: D = 18 gives 20 and
    // 80, D = 0 gives 2 and 98. The width is 100 throughout; only the height varies.
    const TCase Cases[] = {
        // layout                gdi    D   C   H   box X  Wb    Hb    L   M   N   O   IX  IY
        {blGlyphLeft, false, 18, 16, 41, 30.4f, 40.6f, 17, 20, 0, 80, 41, 21, 12},
        {blGlyphLeft, true, 18, 16, 41, 30.4f, 40.6f, 17, 20, 0, 80, 41, 30, 12},
        {blGlyphLeft, true, 0, 16, 41, 22.5f, 40, 17, 2, 0, 98, 41, 22, 12}, // half to even
        {blGlyphLeft, false, 18, 16, 41, 5, 40, 17, 20, 0, 80, 41, 2, 12},   // at least 2
        {blGlyphTop, false, 16, 18, 41, 0, 40, 9, 0, 18, 100, 21, 42, 6},
        {blGlyphTop, true, 16, 18, 41, 0, 40, 9, 0, 18, 100, 21, 42, 2},
        {blGlyphRight, false, 18, 16, 41, 0, 40.6f, 17, 2, 0, 78, 41, 65, 12},
        {blGlyphRight, false, 18, 16, 41, 0, 90, 17, 2, 0, 78, 41, 82, 12}, // pushed to W - D - 2
        {blGlyphBottom, false, 16, 16, 41, 0, 40, 17, 0, 2, 100, 23, 42, 22},
        {blGlyphBottom, true, 16, 16, 41, 0, 40, 17, 0, 2, 100, 23, 42, 25},
        {blGlyphBottom, true, 16, 16, 41, 0, 40, 20, 0, 2, 100, 23, 42, 23}, // pushed to H - C - 2
        {blGlyphLeftAdjusted, true, 18, 16, 41, 30.4f, 40, 17, 20, 0, 80, 41, 21, 12},
        {blGlyphRightAdjusted, false, 18, 16, 41, 0, 40, 17, 2, 0, 78, 41, 82, 12},
        {blGlyphTopAdjusted, false, 16, 18, 41, 0, 40, 17, 0, 18, 100, 21, 42, 2},
        {blGlyphBottomAdjusted, false, 16, 16, 41, 0, 40, 17, 0, 2, 100, 23, 42, 23},
        {blGlyphBottomAdjusted, true, 16, 16, 80, 0, 40, 17, 0, 2, 100, 60, 42, 59},
    };
    for (const TCase& C : Cases) {
        TGPRectF Box = MakeRect(C.BoxX, 0, C.Wb, C.Hb);
        TGlowCaptionPlace P =
            PlaceGlowCaption(C.Layout, TRect{0, 0, 100, C.H}, 100, C.H, C.D, C.C, Box, 2, C.Gdi);
        // Names the row by layout number, drawing mode and box position, as several rows share a
        // layout and a bare number would not tell which one failed.
        std::string Name =
            std::to_string(C.Layout) + (C.Gdi ? " gdi" : " gdi+") + " box " + std::to_string(C.BoxX);
        EXPECT_FLOAT_EQ(P.L, C.L) << Name;
        EXPECT_FLOAT_EQ(P.M, C.M) << Name;
        EXPECT_FLOAT_EQ(P.N, C.N) << Name;
        EXPECT_FLOAT_EQ(P.O, C.O) << Name;
        EXPECT_EQ(P.IX, C.IX) << Name;
        EXPECT_EQ(P.IY, C.IY) << Name;
    }
}

// Supplies an image by overriding the virtual that painting calls. Size is public so that a test
// can set it before the first paint.
class TToolImageButton : public TAdvGlowButton {
public:
    using TAdvGlowButton::TAdvGlowButton;
    Integer Size = 6;

protected:
    void GetToolImage(TBitmap* Bitmap) override {
        // The bitmap must arrive in its initial size at every paint, so an image from an earlier
        // paint cannot linger. With Size = 1 it stays 1 x 1, which the button treats as no image.
        EXPECT_EQ(Bitmap->GetWidth(), 1) << "a fresh 1 x 1 bitmap every paint";
        Bitmap->SetWidth(Size);
        Bitmap->SetHeight(Size);
        Bitmap->GetCanvas()->GetBrush()->SetColor(clLime);
        Bitmap->GetCanvas()->FillRect(TRect{0, 0, Size, Size});
    }
};

TEST_F(AdvGlowButtonPaintTest, ToolImageIsDrawnBeforeThePictureAndOnlyFrom2x2) {
    struct TCase {
        Integer Size;
        bool Drawn;
    };
    for (TCase C : {TCase{6, true}, TCase{1, false}}) {
        // Built by hand because Button() creates the base class; the bounds are the same, so the
        // usual pixel positions hold.
        auto* B = new TToolImageButton(Form);
        B->Size = C.Size;
        B->SetParent(Form);
        B->SetBounds(10, 10, 100, 41);
        Form->Show();
        B->Repaint();
        PumpMessages();
        // Centred: ((100 - 6) div 2, (41 - 6) div 2).
        for (auto [X, Y] : {std::pair{47, 17}, std::pair{52, 22}})
            EXPECT_EQ(Pixel(B, X, Y) == 0x00FF00u, C.Drawn) << C.Size << " at " << X << "," << Y;
        // The columns next to the image, which spans 47 to 52, must stay free of lime in both rows
        // of the table.
        EXPECT_NE(Pixel(B, 46, 17), 0x00FF00u);
        EXPECT_NE(Pixel(B, 53, 22), 0x00FF00u);
        B->Free();
    }
}

TEST_F(AdvGlowButtonPaintTest, TransparentButtonShowsTheParentsGraphicControls) {
    // A TShape has no window of its own and is painted by its parent. The button therefore has to
    // have the parent's graphic controls drawn into its background, not merely fill it with the
    // form's colour.
    auto* Shape = new TShape(Form);
    Shape->SetParent(Form);
    Shape->SetBounds(10, 10, 100, 41);
    Shape->GetBrush()->SetColor(clRed);
    // The outline is red too, so the sample near the corner does not depend on where the pen ends
    // and the brush begins.
    Shape->GetPen()->SetColor(clRed);
    TAdvGlowButton* B = Button();
    B->SetTransparent(true);
    Form->Show();
    B->Repaint();
    PumpMessages();
    EXPECT_EQ(Pixel(B, 50, 20), 0x0000FFu) << "the shape behind the button";
    EXPECT_EQ(Pixel(B, 3, 3), 0x0000FFu);
}

TEST_F(AdvGlowButtonTest, PublishesWhatFormsStream) {
    TAdvGlowButton* B = Button();
    // Form files refer to properties by name, and loading looks them up in the published type
    // information. A name missing there would make a form that uses it fail to load.
    for (const char* Name :
         {"Align",       "Action",       "Anchors",     "Caption",     "Constraints",    "Font",
          "DragMode",    "DragKind",     "ParentFont",  "PopupMenu",   "ParentShowHint", "ShowHint",
          "TabOrder",    "TabStop",      "Visible",     "Enabled",     "OnClick",        "OnDragDrop",
          "OnDragOver",  "OnExit",       "OnEnter",     "OnStartDrag", "OnStartDock",    "OnEndDock",
          "OnMouseDown", "OnMouseUp",    "OnMouseMove", "OnKeyDown",   "OnKeyUp",        "OnKeyPress",
          "AntiAlias",   "Appearance",   "Down",        "GroupIndex",  "Layout",         "DropDownMenu",
          "Version",     "OnMouseEnter", "OnDropDown",  "OfficeHint"})
        EXPECT_TRUE(IsPublishedProp(B, Name)) << Name;
    PPropInfo Font = GetPropInfo(B, "Font");
    ASSERT_NE(Font, nullptr);
    EXPECT_FALSE(IsStoredProp(B, Font)) << "the parent's font is not streamed";
    // Changing the font clears ParentFont, and that flag is what decides whether the font is
    // written.
    B->GetFont()->SetSize(14);
    EXPECT_FALSE(B->GetParentFont());
    EXPECT_TRUE(IsStoredProp(B, Font)) << "a font of its own is";
}

TEST_F(AdvGlowButtonTest, AFormStreamCarriesCaptionPictureAndAppearance) {
    TAdvGlowButton* B = Button();
    B->SetName("Next");
    B->SetCaption("Backup");
    // Loaded from a resource that must be linked into the test program under this name.
    B->GetPicture()->LoadFromResourceName(HInstance, "PGRAONEXT");
    B->GetAppearance()->SetColor(0x123456);
    B->SetDragMode(dmAutomatic);
    TMemoryStream S;
    WriteComponentToStream(&S, B);
    // The stream holds the name "Next" and the copy has the same owner. An owner cannot hold two
    // components of one name, so the original must give it up before the reading starts.
    B->SetName("Written");
    auto* Back = new TAdvGlowButton(Form);
    // Reading starts at the current position, which writing left at the end.
    S.SetPosition(0);
    ReadComponentFromStream(&S, Back);
    EXPECT_EQ(Back->GetCaption(), "Backup");
    EXPECT_EQ(Back->GetDragMode(), dmAutomatic);
    EXPECT_EQ(Back->GetAppearance()->GetColor(), 0x123456);
    // An assertion, so that the test stops here and the size comparison does not go on to use the
    // data of an empty picture.
    ASSERT_FALSE(Back->GetPicture()->GetEmpty());
    EXPECT_EQ(Back->GetPicture()->GetData()->GetSize(), B->GetPicture()->GetData()->GetSize());
    // The font was not written, as it was the parent's, so reading must not give the copy one of
    // its own.
    EXPECT_TRUE(Back->GetParentFont());
}

} // namespace
