// The hyperlink edit: which gestures start the link, what reaches the shell
// (the untrimmed text, or nothing for a blank one) and what the user is told
// when nothing opens it, OnStartClick in place of the shell, and the link's
// colour and underline.
#include "ui/editors/cxHyperLinkEdit.h"

#include "TextEditTestSupport.h"
#include "platform/os/Shell.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One request as the shell recorder sees it. Calls keeps what the editor asked of the shell,
// Launched what got through to the desktop, and the two can differ: " example.org" makes one call
// and no launch.
struct TShellCall {
    AnsiString Verb, File;
    INT Show;
};

struct HyperLinkEditTest : TTextEditFixture<TcxHyperLinkEdit> {
    TcxHyperLinkEditProperties* Props() { return Edit->GetHyperLinkEditProperties(); }
    std::vector<TShellCall> Calls;
    std::vector<AnsiString> Launched;
    void SetUp() override {
        TTextEditFixture::SetUp();
        // push_back returns nothing, so the comma hands back true, which reports the target as
        // opened. A false here would bring up the message that no program opens the link.
        SetShellLauncher([this](const AnsiString& Target) { return Launched.push_back(Target), true; });
        SetShellExecuteRecorder([this](const AnsiString& Verb, const AnsiString& File, INT Show) {
            Calls.push_back({Verb, File, Show});
        });
    }
    void TearDown() override {
        // Both hooks live outside the fixture and capture this, so they are cleared while the
        // fixture still exists. Left set, a link started in a later test would write into
        // destroyed vectors.
        SetShellExecuteRecorder(nullptr);
        SetShellLauncher(nullptr);
        TTextEditFixture::TearDown();
    }
    void DoubleClick(int X, int Y) {
        Click(Edit, X, Y);
        Click(Edit, X, Y);
        Pump();
    }
    void CtrlEnter() {
        // Ctrl goes down first and comes up last, so that Return arrives while it is held.
        TestKey(VK_CONTROL, true);
        TestKey(VK_RETURN, true);
        TestKey(VK_RETURN, false);
        TestKey(VK_CONTROL, false);
        Pump();
    }
};

TEST(HyperLinkEditProperties, RegisteredWithItsDefaults) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxHyperLinkEditProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "HyperLink|Represents a text editor with hyperlink functionality");
    TcxHyperLinkEditProperties P;
    // TColor holds blue in the high byte and red in the low one, so 0xFF0000 is blue.
    EXPECT_EQ(P.GetLinkColor(), static_cast<TColor>(0xFF0000));
    // In the VCL's shortcut encoding this is 16384 for Ctrl plus 13 for Return, the keys CtrlEnter
    // presses.
    EXPECT_EQ(P.StartKey, 16397);
    EXPECT_FALSE(P.GetSingleClick());
    EXPECT_FALSE(P.GetAutoSelect());
    EXPECT_EQ(crHandPoint, -21);
    // The mask is read before the change, so the check below proves both that single click adds
    // bit 1 and that the other bits stay as they were.
    const int Plain = P.GetSpecialFeatures();
    P.SetSingleClick(true);
    EXPECT_EQ(P.GetSpecialFeatures(), Plain | 1);
    TcxHyperLinkEditProperties Q;
    P.SetLinkColor(0x00FF00);
    P.StartKey = 0;
    // P differs from the defaults in all three properties by now; one that Assign skipped would
    // show its default in Q.
    Q.Assign(&P);
    EXPECT_TRUE(Q.GetSingleClick());
    EXPECT_EQ(Q.GetLinkColor(), static_cast<TColor>(0x00FF00));
    EXPECT_EQ(Q.StartKey, 0);
}

TEST_F(HyperLinkEditTest, GesturesThatOpenTheLink) {
    Edit->SetText("http://example.com");
    Pump();
    Focus();
    Click(Edit, 30, 10);
    Pump();
    EXPECT_TRUE(Calls.empty()) << "a single click only places the caret";
    // With the click above, three clicks have now landed on this point, and they must still make
    // exactly one call.
    DoubleClick(30, 10);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Verb, "OPEN");
    EXPECT_EQ(Calls[0].File, "http://example.com");
    EXPECT_EQ(Calls[0].Show, 3) << "maximized";
    CtrlEnter();
    EXPECT_EQ(Calls.size(), 2u) << "the start key";
    DoubleClick(0, 0);
    EXPECT_EQ(Calls.size(), 2u) << "on the border, outside the client area";
    EXPECT_EQ(Launched, (std::vector<AnsiString>{"http://example.com", "http://example.com"}));
}

TEST_F(HyperLinkEditTest, SingleClickOpensUnlessTheClickSelected) {
    Props()->SetSingleClick(true);
    Edit->SetText("http://example.com/a");
    Pump();
    Focus();
    // Starts from no selection, so that text selected on focusing cannot be mistaken for a
    // selection made by the click.
    Edit->SetSelLength(0);
    Click(Edit, 30, 10);
    Pump();
    EXPECT_EQ(Calls.size(), 1u);
    // The release ends a drag from x = 10 to x = 60 with text selected, so the count stays at the
    // one call of the click before.
    Press(Edit, 10, 10);
    MoveTo(Edit, 60, 10);
    Release(Edit, 60, 10);
    Pump();
    EXPECT_GT(Edit->GetSelLength(), 0);
    EXPECT_EQ(Calls.size(), 1u) << "a drag that selects does not open";
}

// The shell gets the text untrimmed; the desktop gets the link without its
// blanks, and a bare web address as http. A link nothing opens is told.
TEST_F(HyperLinkEditTest, WhatReachesTheShell) {
    const struct {
        const char* Text;
        bool DesktopOpens; // the desktop has a program for what it is given
        int Calls;
        const char* Launched; // empty: nothing reached the desktop
        const char* Told;     // empty: nothing was said
    } Cases[] = {
        {"   ", true, 0, "", ""},
        {"", true, 0, "", ""},
        {"  http://example.com ", true, 1, "http://example.com", ""},
        {"mailto:a@example.com", true, 1, "mailto:a@example.com", ""},
        {"www.example.org", true, 1, "http://www.example.org", ""},
        {" example.org", true, 1, "",
         "The link \"example.org\" cannot be opened: only web addresses (http://, https:// or www.) and mail "
         "links (mailto:) open from here."},
        {"www.example.org", false, 1, "http://www.example.org",
         "No program of the desktop opens the link \"www.example.org\"."},
    };
    std::vector<AnsiString> Told;
    TDialogResponder Old = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Told.push_back(R.Text);
        A.Result = IDOK;
        return true;
    });
    // A failing ASSERT in the loop returns from the test at once; the guard puts the old responder
    // back on that path too, before the locals the new one captures are gone.
    ScopeGuard Restore([&] { SetDialogResponder(std::move(Old)); });
    Focus();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        Calls.clear();
        Launched.clear();
        Told.clear();
        // Set again on each pass because the answer must be that of the current case.
        SetShellLauncher(
            [&](const AnsiString& Target) { return Launched.push_back(Target), C.DesktopOpens; });
        Edit->SetText(C.Text);
        Pump();
        Edit->DoStartClick();
        ASSERT_EQ(static_cast<int>(Calls.size()), C.Calls);
        if (C.Calls) {
            EXPECT_EQ(Calls[0].File, C.Text) << "untrimmed";
        }
        // The first character tells an empty literal from a text: empty expects no entry at all,
        // not one empty entry.
        EXPECT_EQ(Launched, *C.Launched ? std::vector<AnsiString>{C.Launched} : std::vector<AnsiString>{});
        EXPECT_EQ(Told, *C.Told ? std::vector<AnsiString>{C.Told} : std::vector<AnsiString>{});
    }
}

TEST_F(HyperLinkEditTest, OnStartClickReplacesTheShell) {
    std::vector<TObject*> Senders;
    Props()->OnStartClick = [&](TObject* Sender) { Senders.push_back(Sender); };
    Edit->SetText("http://example.com");
    Pump();
    Focus();
    CtrlEnter();
    Edit->DoStartClick();
    // One entry comes from the key and one from the direct call. The sender is the editor, not its
    // properties.
    EXPECT_EQ(Senders, (std::vector<TObject*>{Edit, Edit}));
    EXPECT_TRUE(Calls.empty());
}

TEST_F(HyperLinkEditTest, AZeroStartKeyNeverMatches) {
    Props()->StartKey = 0;
    Edit->SetText("http://example.com");
    Pump();
    Focus();
    Word K = 0;
    // Key 0 without shift keys is the press whose shortcut value is 0 itself, so it would equal
    // the zero StartKey if zero were not ruled out.
    Edit->DoEditKeyDown(K, TShiftState());
    Key(VK_END);
    CtrlEnter();
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(Edit->GetSelStart(), 18) << "keys pass on to the editor";
}

TEST(HyperLinkEditViewInfo, LinkColourFocusedAndInASelectedCell) {
    // The link colour yields to TextColor only in a cell that is selected, inplace and not
    // focused; changing any one of the three brings it back.
    const struct {
        bool Focused, Inplace, Selected;
        TColor Expected;
    } Cases[] = {
        {true, true, true, 0xFF0000},
        {false, true, true, clHighlightText},
        {false, false, true, 0xFF0000},
        {false, true, false, 0xFF0000},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Focused << C.Inplace << C.Selected);
        TcxHyperLinkEditViewInfo V;
        V.LinkColor = 0xFF0000;
        // Differs from LinkColor, so the font's colour shows which of the two was taken.
        V.TextColor = clHighlightText;
        V.Focused = C.Focused;
        V.IsInplace = C.Inplace;
        V.DrawnSelected = C.Selected;
        TFont F;
        V.AdjustTextFont(&F);
        EXPECT_EQ(F.GetColor(), C.Expected);
        EXPECT_TRUE(F.GetStyle().Contains(fsUnderline));
    }
}

// A single-click link is a button everywhere: a grid gives its cell a hot
// state under the mouse.
TEST(HyperLinkEditViewInfo, SingleClickMakesEveryPointAButtonPoint) {
    for (bool Single : {false, true}) {
        SCOPED_TRACE(Single);
        TcxHyperLinkEditViewInfo V;
        V.Bounds = TRect{0, 0, 100, 20};
        V.SingleClick = Single;
        TcxCustomEditViewInfo& Base = V;
        EXPECT_EQ(Base.IsPointInButtons(TPoint{50, 10}), Single);
        // This point lies far outside the 100 x 20 bounds, so with single click on no bounds are
        // tested.
        EXPECT_EQ(Base.IsPointInButtons(TPoint{500, 500}), Single);
        EXPECT_EQ(V.HasHotButton(), Single);
    }
}

TEST_F(HyperLinkEditTest, TheInnerEditShowsTheLink) {
    Focus();
    // Fetched after Focus. This control draws with a font of its own, so the link's look has to
    // reach it separately from the view info.
    TcxCustomInnerTextEdit* I = Edit->GetInnerEditControl();
    ASSERT_NE(I, nullptr);
    EXPECT_TRUE(I->GetFont()->GetStyle().Contains(fsUnderline));
    EXPECT_EQ(I->GetFont()->GetColor(), static_cast<TColor>(0xFF0000));
}

} // namespace
