// The scroll box: scroll bars only for content beyond the client area,
// scrolling by the bar's codes, the wheel and ScrollInView, and a position
// given back when the content shrinks.
#include "VclTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

namespace {

struct ScrollBoxTest : TVclFormTest {
    TScrollBox* Box = nullptr;
    TPanel* Far = nullptr;
    void SetUp() override {
        TVclFormTest::SetUp();
        Box = new TScrollBox(Form);
        Box->SetParent(Form);
        Box->SetBounds(10, 10, 200, 150);
        Far = new TPanel(Form);
        Far->SetParent(Box);
        Far->SetBounds(20, 400, 50, 30);
        Form->Show();
        Pump();
    }
    bool HasBar(int Bar) {
        SCROLLINFO S{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        const LONG_PTR Style = GetWindowLongPtr(Box->GetHandle(), GWL_STYLE);
        return (Style & (Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0 &&
               GetScrollInfo(Box->GetHandle(), Bar, &S);
    }
};

} // namespace

TEST_F(ScrollBoxTest, BarsOnlyForContentBeyondTheClient) {
    EXPECT_TRUE(HasBar(SB_VERT));
    EXPECT_FALSE(HasBar(SB_HORZ));
    EXPECT_EQ(430, Box->ContentSize().y);
    Far->SetTop(40);
    Box->UpdateScrollBars();
    EXPECT_FALSE(HasBar(SB_VERT));
}

TEST_F(ScrollBoxTest, ScrollingMovesTheChildren) {
    struct Case {
        const char* Name;
        std::function<void()> Do;
        int Position;
    } Cases[] = {
        {"line down", [&] { Box->Perform(WM_VSCROLL, SB_LINEDOWN, 0); }, 8},
        {"wheel down", [&] { Box->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0); }, 16},
        {"page down", [&] { Box->Perform(WM_VSCROLL, SB_PAGEDOWN, 0); }, 16 + Box->GetClientHeight()},
        {"bottom", [&] { Box->Perform(WM_VSCROLL, SB_BOTTOM, 0); }, 430 - Box->GetClientHeight()},
        {"top", [&] { Box->Perform(WM_VSCROLL, SB_TOP, 0); }, 0},
    };
    for (const Case& C : Cases) {
        C.Do();
        Pump();
        EXPECT_EQ(C.Position, Box->GetVertPosition()) << C.Name;
        EXPECT_EQ(400 - C.Position, Far->GetTop()) << C.Name;
    }
    Box->ScrollInView(Far);
    EXPECT_EQ(Box->GetClientHeight(), Far->GetTop() + Far->GetHeight());
    // Content that shrinks gives the position back.
    Far->SetTop(Far->GetTop() - 380);
    Box->UpdateScrollBars();
    EXPECT_EQ(0, Box->GetVertPosition());
}

TEST_F(ScrollBoxTest, ARangeWidensTheContentButNeverHidesAChild) {
    struct Case {
        int HorzRange, VertRange;
        TPoint Content;
    } Cases[] = {
        {0, 0, {70, 430}},      // the children alone
        {500, 600, {500, 600}}, // a margin beyond the children
        {30, 100, {70, 430}},   // shorter than a child: the child still counts
    };
    for (const Case& C : Cases) {
        Box->SetHorzRange(C.HorzRange);
        Box->SetVertRange(C.VertRange);
        EXPECT_EQ(C.Content, Box->ContentSize()) << C.HorzRange;
        EXPECT_EQ(C.Content.x > Box->GetClientWidth(), HasBar(SB_HORZ)) << C.HorzRange;
    }
    Box->SetHorzRange(500);
    Box->SetHorzPosition(10000);
    EXPECT_EQ(500 - Box->GetClientWidth(), Box->GetHorzPosition());
    EXPECT_EQ(20 - Box->GetHorzPosition(), Far->GetLeft());
    // Narrowing the range gives the position back.
    Box->SetHorzRange(0);
    EXPECT_EQ(0, Box->GetHorzPosition());
}
