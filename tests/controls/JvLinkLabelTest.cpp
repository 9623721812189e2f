/*
 * Drives the label control on a shown form with simulated mouse input and looks at its events, its
 * tree and the pixels on the form's window. Setting a caption parses it, and pumping messages lets
 * the label paint, which gives the links the rectangles that the helpers aim at. Mouse helpers
 * therefore come after a caption and a pump. The tests cover clicks, hot links, repainting,
 * automatic height and dynamic text.
 */
#include "controls/JvLinkLabel.h"

#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/VclInputSupport.h"

#include <gtest/gtest.h>

namespace {

// One reported click. The defaulted comparison covers all three fields, which lets a whole vector
// of clicks be compared with the expected one.
struct TClick {
    Integer Number;
    AnsiString Text, Param;
    bool operator==(const TClick&) const = default;
};

class JvLinkLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatformOS();
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 400, 200);
        Form->SetColor(clWhite);
        Form->Show();
        // The form owns the label, so the test frees only the form. SetParent is a separate step
        // that makes the label appear on it.
        Label = new TJvLinkLabel(Form);
        Label->SetParent(Form);
        Label->SetBounds(10, 10, 300, 17);
        Label->SetColor(clWhite);
        // The handler writes into Clicks of this fixture, which outlives the label because
        // TearDown frees the form first.
        Label->SetOnLinkClick(
            TLinkClickEvent([this](TObject*, Integer N, const AnsiString& T, const AnsiString& P) {
                Clicks.push_back(TClick{N, T, P});
            }));
    }
    void TearDown() override {
        // The form goes while the window system still exists; resetting first would take the
        // window away under it.
        Form->Free();
        TestResetWindowSystem();
    }
    // The label-relative centre of a link's first rectangle.
    TPoint LinkCentre(int Index) {
        // The rectangles come from painting, so pending paint messages have to run before they are
        // read.
        TestPumpMessages();
        auto E = Label->GetTree()->EnumerateNodes(TLinkNode::ClassRef());
        TLinkNode* Link = nullptr;
        // Steps through the links in document order, Index 0 being the first. The caption must
        // hold at least Index + 1 links, since the result is used without a check.
        for (int I = 0; I <= Index; ++I)
            Link = static_cast<TLinkNode*>(E->GetNext());
        auto Rects = Link->EnumerateRects();
        TRect R = Rects->GetNext();
        // Link rectangles are relative to the root's start, so its position is added to get label
        // coordinates. With a start of (0, 3) and a rectangle from (20, 0) to (40, 12) the centre
        // is (30, 9).
        TPoint O = Label->GetTree()->GetRoot()->StartPos;
        return TPoint{O.X + (R.Left + R.Right) / 2, O.Y + (R.Top + R.Bottom) / 2};
    }
    void Mouse(bool Down, TPoint P) {
        TPoint S = Label->ClientToScreen(P);
        // The pointer moves to the place first, as with a real mouse, so a release elsewhere is
        // preceded by a move with the button still held.
        TestMouseMove(S.X, S.Y);
        TestPumpMessages();
        TestMouseButton(true, Down, S.X, S.Y);
        TestPumpMessages();
    }
    void Move(TPoint P) {
        TPoint S = Label->ClientToScreen(P);
        TestMouseMove(S.X, S.Y);
        TestPumpMessages();
    }
    COLORREF Pixel(TPoint P) {
        TestPumpMessages();
        // Reads from the form's window, so the label's own offset is added to a label-relative
        // point.
        return TestWindowPixel(Form->GetHandle(), Label->GetLeft() + P.X, Label->GetTop() + P.Y);
    }
    // Whether any pixel of the link's text has the colour.
    bool LinkShows(int Index, TColor Color) {
        TestPumpMessages();
        auto E = Label->GetTree()->EnumerateNodes(TLinkNode::ClassRef());
        TLinkNode* Link = nullptr;
        for (int I = 0; I <= Index; ++I)
            Link = static_cast<TLinkNode*>(E->GetNext());
        // Only the link's first rectangle is searched, which is enough for links that stay on one
        // line.
        TRect R = Link->EnumerateRects()->GetNext();
        TPoint O = Label->GetTree()->GetRoot()->StartPos;
        // Right and Bottom are left out of the scan. The match is exact, so a blended edge pixel
        // does not count and one pure pixel is enough.
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                if (Pixel(TPoint{O.X + X, O.Y + Y}) == ColorToRGB(Color)) return true;
        return false;
    }

    TForm* Form = nullptr;
    TJvLinkLabel* Label = nullptr;
    std::vector<TClick> Clicks;
};

TEST_F(JvLinkLabelTest, Defaults) {
    // Without an owner nothing else frees this label, hence the Free at the end.
    auto L = new TJvLinkLabel(nullptr);
    EXPECT_EQ(160, L->GetWidth());
    EXPECT_EQ(17, L->GetHeight());
    EXPECT_EQ(clBlue, L->GetLinkColor());
    EXPECT_EQ(clRed, L->GetLinkColorClicked());
    EXPECT_EQ(clPurple, L->GetLinkColorHot());
    EXPECT_EQ(crHandPoint, L->GetLinkCursor());
    EXPECT_EQ(TFontStyles{fsUnderline}, L->GetLinkStyle());
    EXPECT_TRUE(L->GetAutoHeight());
    EXPECT_FALSE(L->GetHotLinks());
    EXPECT_FALSE(L->GetTransparent());
    L->Free();
}

TEST_F(JvLinkLabelTest, CaptionChangesReparse) {
    int Changes = 0;
    Label->SetOnCaptionChanged(TNotifyEvent([&](TObject*) { ++Changes; }));
    Label->SetCaption("<link>a</link>");
    // The same text again must not count as a change, so the counter stays at 1.
    Label->SetCaption("<link>a</link>");
    EXPECT_EQ(1, Changes);
    Label->SetCaption("<link>b</link><link>c</link>");
    auto E = Label->GetTree()->EnumerateNodes(TLinkNode::ClassRef());
    // The numbers start at 0 again although the former caption had already used 0 for its link.
    EXPECT_EQ(0, static_cast<TLinkNode*>(E->GetNext())->Number);
    EXPECT_EQ(1, static_cast<TLinkNode*>(E->GetNext())->Number);
    EXPECT_EQ(1, Label->GetTextStrings()->GetCount());
}

TEST_F(JvLinkLabelTest, AutoHeightIsOneLinePlusMargins) {
    // The margin applies above and below, so 3 adds 6 to the height. The CR LF at the caption's
    // end must not add a second line.
    Label->SetMarginHeight(3);
    Label->SetCaption("<link>someone@example.org</link>\r\n");
    TestPumpMessages();
    TestPumpMessages();
    // The canvas needs the label's font before TextHeight, or the comparison would measure another
    // one.
    Label->GetCanvas()->SetFont(Label->GetFont());
    EXPECT_EQ(Label->GetCanvas()->TextHeight("Yy") + 6, Label->GetClientHeight());
}

TEST_F(JvLinkLabelTest, Clicks) {
    Label->SetCaption("x <link>first</link> and <link=P2>sec<b>ond</b></link> tail");
    // All points are taken before the first click. The second link contains bold text, and its two
    // runs must be reported as one word, "second".
    const TPoint First = LinkCentre(0), Second = LinkCentre(1);
    const TPoint Outside{Label->GetWidth() - 2, 2};
    struct Case {
        TPoint Press, Release;
        std::vector<TClick> Expected;
    } Cases[] = {
        {First, First, {TClick{0, "first", ""}}},
        {First, Outside, {}},                         // released outside every link
        {First, Second, {TClick{1, "second", "P2"}}}, // the link under the release point
        {Second, Second, {TClick{1, "second", "P2"}}},
    };
    for (const Case& C : Cases) {
        Clicks.clear();
        Mouse(true, C.Press);
        // Pressing on a link makes it the active one at once, before it is known where the button
        // will be released.
        ASSERT_NE(nullptr, Label->GetActiveLink());
        EXPECT_EQ(lsClicked, Label->GetActiveLink()->State);
        Mouse(false, C.Release);
        EXPECT_EQ(C.Expected, Clicks);
        // A release ends the active state whether or not it led to a click, so the next case
        // starts without an active link.
        EXPECT_EQ(nullptr, Label->GetActiveLink());
    }
}

TEST_F(JvLinkLabelTest, HotLinksAndCursor) {
    Label->SetCaption("go <link>here</link> now");
    const TPoint Link = LinkCentre(0);
    Move(Link);
    EXPECT_EQ(crHandPoint, Label->GetCursor());
    // The hand cursor works without HotLinks; what HotLinks adds is the active link and its hot
    // colour.
    EXPECT_EQ(nullptr, Label->GetActiveLink()); // HotLinks off: only the cursor
    Move(TPoint{2, 2});
    EXPECT_NE(crHandPoint, Label->GetCursor());
    Label->SetHotLinks(true);
    Label->SetLinkColorHot(clLime);
    Move(Link);
    ASSERT_NE(nullptr, Label->GetActiveLink());
    EXPECT_EQ(lsHot, Label->GetActiveLink()->State);
    // The link is repainted as soon as the pointer enters, and goes back to the link colour once
    // it leaves.
    EXPECT_TRUE(LinkShows(0, clLime));
    Move(TPoint{2, 2});
    EXPECT_EQ(nullptr, Label->GetActiveLink());
    EXPECT_TRUE(LinkShows(0, clBlue));
}

TEST_F(JvLinkLabelTest, FullRepaintDrawsEveryLinkInLinkColor) {
    Label->SetCaption("<link>one</link>");
    const TPoint P = LinkCentre(0);
    Mouse(true, P);
    // The press repaints the one link in its clicked colour.
    EXPECT_TRUE(LinkShows(0, clRed));
    // A repaint of the whole label draws links in LinkColor whatever their state, so the red
    // disappears even though the button is still down.
    Label->Invalidate();
    EXPECT_TRUE(LinkShows(0, clBlue));
    EXPECT_FALSE(LinkShows(0, clRed));
    Mouse(false, P);
    Label->SetLinkColor(clGreen);
    EXPECT_TRUE(LinkShows(0, clGreen));
}

TEST_F(JvLinkLabelTest, DynamicText) {
    // The handler is set before the caption, because the dynamic text is asked for while the
    // caption is parsed. Area 0 yields "<link=dyn0>d</link>".
    Label->SetOnDynamicTagInit(TDynamicTagInitEvent([](TObject*, AnsiString& Source, Integer Number) {
        Source = "<link=dyn" + std::to_string(Number) + ">d</link>";
    }));
    Label->SetCaption("<link>a</link><dynamic>");
    auto E = Label->GetTree()->EnumerateNodes(TLinkNode::ClassRef());
    // Skips the link "a", which has number 0; the next one is the supplied link with number 1.
    E->GetNext();
    auto Dyn = static_cast<TLinkNode*>(E->GetNext());
    EXPECT_EQ(1, Dyn->Number);
    EXPECT_EQ("dyn0", Dyn->GetParam());
}

} // namespace
