// What the display is sent of a window's pixels: only what changed, and
// everything that changed.
#include "WinTestSupport.h"

#include "platform/win/Backend.h"
#include "platform/win/Surface.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A display that keeps the pixels presented to it, and the boxes.
class TKeptDisplay : public TWinBackend {
public:
    struct TShown {
        std::vector<std::uint32_t> Pixels;
        int Width = 0, Height = 0;
    };
    std::map<HWND, TShown> Shown;
    std::vector<TRect> Boxes;

    void Present(HWND Wnd, const TSurface& S, const TRect& Dirty) override {
        TShown& D = Shown[Wnd];
        if (D.Width != S.Width || D.Height != S.Height) {
            D.Width = S.Width;
            D.Height = S.Height;
            D.Pixels.assign(static_cast<std::size_t>(S.Width) * S.Height, 0xDEADBEEFu);
        }
        Boxes.push_back(Dirty);
        for (int Y = Dirty.Top; Y < Dirty.Bottom; ++Y)
            for (int X = Dirty.Left; X < Dirty.Right; ++X)
                D.Pixels[static_cast<std::size_t>(Y) * S.Width + X] = S.Row(Y)[X];
    }
    long long PixelsSent() const {
        long long N = 0;
        for (const TRect& B : Boxes)
            N += static_cast<long long>(B.Width()) * B.Height();
        return N;
    }
};

class PresentTest : public TWinTest {
protected:
    void SetUp() override {
        TWinTest::SetUp();
        auto Kept = std::make_unique<TKeptDisplay>();
        FDisplay = Kept.get();
        UseWinBackend(std::move(Kept));
    }
    void TearDown() override {
        TWinTest::TearDown();
        UseHeadlessBackend();
    }
    // Whether the display shows every pixel of the window as it is now.
    ::testing::AssertionResult ShowsAsPainted(HWND Wnd) {
        const auto It = FDisplay->Shown.find(Wnd);
        if (It == FDisplay->Shown.end()) return ::testing::AssertionFailure() << "never presented";
        for (int Y = 0; Y < It->second.Height; ++Y)
            for (int X = 0; X < It->second.Width; ++X) {
                const COLORREF Own = GetWindowPixel(Wnd, X, Y);
                const COLORREF Shown = PixelToColor(It->second.Pixels[static_cast<std::size_t>(Y) * It->second.Width + X]);
                if (Own != Shown)
                    return ::testing::AssertionFailure() << "at " << X << "," << Y << " the display shows " << std::hex
                                                         << Shown << " for " << Own;
            }
        return ::testing::AssertionSuccess();
    }
    TKeptDisplay* FDisplay = nullptr;
};

constexpr int FormWidth = 600, FormHeight = 400;

// A caret's blink sends the caret's pixels alone, however large the window.
TEST_F(PresentTest, ACaretBlinkSendsOnlyTheCaret) {
    HWND W = Create("form", WS_POPUP | WS_VISIBLE, 0, 0, FormWidth, FormHeight);
    Handle(W, SolidPainter(RGB(255, 255, 255)));
    PumpMessages();
    ASSERT_TRUE(ShowsAsPainted(W));
    ASSERT_TRUE(CreateCaret(W, nullptr, 2, 16));
    SetCaretPos(40, 30);
    FDisplay->Boxes.clear();
    for (int Blink = 0; Blink < 4; ++Blink)
        if (Blink % 2 == 0)
            ShowCaret(W);
        else
            HideCaret(W);
    ASSERT_EQ(FDisplay->Boxes.size(), 4u);
    for (const TRect& B : FDisplay->Boxes)
        EXPECT_EQ(B, (TRect{40, 30, 42, 46}));
    EXPECT_TRUE(ShowsAsPainted(W));
    // Moving a shown caret sends where it was and where it is.
    ShowCaret(W);
    FDisplay->Boxes.clear();
    SetCaretPos(48, 30);
    EXPECT_EQ(FDisplay->PixelsSent(), 2 * 2 * 16);
    EXPECT_TRUE(ShowsAsPainted(W));
}

// A caret set where it already is changes no pixel and sends nothing; a
// caret moved in a window whose paint is coming goes to the display with
// that paint, in one picture, as an edit moves it on each typed key.
TEST_F(PresentTest, ACaretMovedBeforeAPaintIsSentWithThePaint) {
    HWND W = Create("form", WS_POPUP | WS_VISIBLE, 0, 0, FormWidth, FormHeight);
    Handle(W, SolidPainter(RGB(255, 255, 255)));
    PumpMessages();
    ASSERT_TRUE(CreateCaret(W, nullptr, 2, 16));
    SetCaretPos(40, 30);
    ShowCaret(W);
    ASSERT_TRUE(ShowsAsPainted(W));
    FDisplay->Boxes.clear();
    SetCaretPos(40, 30);
    EXPECT_TRUE(FDisplay->Boxes.empty());
    EXPECT_TRUE(ShowsAsPainted(W));
    const TRect Line{30, 28, 200, 48};
    InvalidateRect(W, &Line, TRUE);
    SetCaretPos(48, 30);
    EXPECT_TRUE(FDisplay->Boxes.empty()) << "held for the paint";
    PumpMessages();
    ASSERT_EQ(FDisplay->Boxes.size(), 1u);
    EXPECT_EQ(FDisplay->Boxes[0], Line);
    EXPECT_TRUE(ShowsAsPainted(W));
    // A paint taken away by validating sends the held caret at once.
    const struct {
        const char* What;
        std::function<void()> Validate;
    } Validations[] = {
        {"ValidateRect", [&] { ValidateRect(W, nullptr); }},
        {"ValidateRgn",
         [&] {
             HRGN R = CreateRectRgn(0, 0, FormWidth, FormHeight);
             ValidateRgn(W, R);
             DeleteObject(R);
         }},
        {"RedrawWindow", [&] { RedrawWindow(W, nullptr, nullptr, RDW_VALIDATE); }},
    };
    int X = 48;
    for (const auto& V : Validations) {
        SCOPED_TRACE(V.What);
        InvalidateRect(W, &Line, TRUE);
        X += 8;
        SetCaretPos(X, 30);
        V.Validate();
        EXPECT_TRUE(ShowsAsPainted(W));
    }
    DestroyCaret();
}

// A typed character sends the line it changed and the caret, as a text box
// paints them: the caret hidden, the line drawn, the caret moved and shown.
TEST_F(PresentTest, ATypedCharacterSendsOnlyItsLineAndTheCaret) {
    HWND Form = Create("form", WS_POPUP | WS_VISIBLE, 0, 0, FormWidth, FormHeight);
    Handle(Form, SolidPainter(RGB(212, 208, 200)));
    HWND Box = Create("box", WS_CHILD | WS_VISIBLE, 100, 50, 300, 24, Form);
    std::string Text;
    const TRect Line{2, 4, 298, 20};
    Handle(Box, [&](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM, LRESULT& Result) {
        if (Msg == WM_CHAR) {
            HideCaret(Wnd);
            Text.push_back(static_cast<char>(WParam));
            InvalidateRect(Wnd, &Line, TRUE);
            UpdateWindow(Wnd);
            SIZE Size{};
            HDC DC = GetDC(Wnd);
            GetTextExtentPoint32A(DC, Text.c_str(), static_cast<int>(Text.size()), &Size);
            ReleaseDC(Wnd, DC);
            SetCaretPos(Line.Left + Size.cx, Line.Top);
            ShowCaret(Wnd);
            Result = 0;
            return true;
        }
        if (Msg == WM_PAINT) {
            PAINTSTRUCT P;
            HDC DC = BeginPaint(Wnd, &P);
            TRect All{0, 0, 300, 24};
            FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            TextOutA(DC, Line.Left, Line.Top, Text.c_str(), static_cast<int>(Text.size()));
            EndPaint(Wnd, &P);
            Result = 0;
            return true;
        }
        return false;
    });
    PumpMessages();
    SetFocus(Box);
    ASSERT_TRUE(CreateCaret(Box, nullptr, 1, 16));
    SetCaretPos(Line.Left, Line.Top);
    ShowCaret(Box);
    PumpMessages();
    for (const char C : std::string("typed")) {
        SCOPED_TRACE(C);
        FDisplay->Boxes.clear();
        InjectKeyWithText(static_cast<WORD>(C - 'a' + 'A'), WideString(1, static_cast<char16_t>(C)));
        InjectKey(static_cast<WORD>(C - 'a' + 'A'), false);
        PumpMessages();
        ASSERT_FALSE(FDisplay->Boxes.empty());
        // The line and the caret at both ends, nothing else.
        EXPECT_LE(FDisplay->PixelsSent(), Line.Width() * Line.Height() + 2 * 16);
        for (const TRect& B : FDisplay->Boxes)
            EXPECT_TRUE(B.Left >= 100 + Line.Left && B.Right <= 100 + Line.Right && B.Top >= 50 + Line.Top &&
                        B.Bottom <= 50 + Line.Bottom)
                << B.Left << "," << B.Top << "-" << B.Right << "," << B.Bottom;
        EXPECT_TRUE(ShowsAsPainted(Form));
    }
    EXPECT_EQ(Text, "typed");
}

// Whatever changes a window's pixels reaches the display: drawing through
// its DCs (shapes, text, blits, inversions), painting, scrolling, resizing,
// and drawing on the screen over it.
TEST_F(PresentTest, EveryChangedPixelReachesTheDisplay) {
    HWND W = Create("form", WS_POPUP | WS_VISIBLE, 20, 10, 200, 150);
    HWND Child = Create("child", WS_CHILD | WS_VISIBLE, 30, 40, 100, 60, W);
    Handle(Child, SolidPainter(RGB(0, 128, 0)));
    PumpMessages();
    ASSERT_TRUE(ShowsAsPainted(W));
    const struct {
        const char* What;
        std::function<void()> Change;
    } Cases[] = {
        {"a rectangle through the window's DC",
         [&] {
             HDC DC = GetDC(W);
             Rectangle(DC, 5, 5, 25, 30);
             ReleaseDC(W, DC);
         }},
        {"text through the child's DC",
         [&] {
             HDC DC = GetDC(Child);
             TextOutA(DC, 3, 3, "Ab", 2);
             ReleaseDC(Child, DC);
         }},
        {"a line and an inversion through the frame's DC",
         [&] {
             HDC DC = GetWindowDC(W);
             MoveToEx(DC, 150, 10, nullptr);
             LineTo(DC, 190, 140);
             TRect R{120, 100, 140, 120};
             InvertRect(DC, &R);
             ReleaseDC(W, DC);
         }},
        {"a copy from a bitmap",
         [&] {
             HDC Mem = CreateCompatibleDC(nullptr);
             HBITMAP B = CreateCompatibleBitmap(nullptr, 10, 10);
             HGDIOBJ Old = SelectObject(Mem, B);
             PatBlt(Mem, 0, 0, 10, 10, BLACKNESS);
             HDC DC = GetDC(W);
             BitBlt(DC, 170, 20, 10, 10, Mem, 0, 0, SRCCOPY);
             ReleaseDC(W, DC);
             SelectObject(Mem, Old);
             DeleteObject(B);
             DeleteDC(Mem);
         }},
        {"a repaint of the child", [&] { RedrawWindow(Child, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }},
        {"a scroll of the window's pixels", [&] { ScrollWindowEx(W, 7, 5, nullptr, nullptr, nullptr, nullptr, 0); }},
        {"a larger window", [&] { SetWindowPos(W, nullptr, 0, 0, 240, 170, SWP_NOMOVE | SWP_NOZORDER); }},
        {"a larger window not redrawn, then a dot",
         [&] {
             SetWindowPos(W, nullptr, 0, 0, 260, 180, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
             HDC DC = GetDC(W);
             SetPixel(DC, 1, 1, RGB(0, 0, 255));
             ReleaseDC(W, DC);
         }},
        {"a drawing on the screen over the window",
         [&] {
             HDC DC = GetDC(nullptr);
             TRect R{60, 60, 90, 75};
             FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
             ReleaseDC(nullptr, DC);
         }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        C.Change();
        PumpMessages();
        EXPECT_TRUE(ShowsAsPainted(W));
    }
}

// Boxes drawn one after another before the display is sent anything all
// reach it, wherever the later one lies from the earlier, drawn through the
// window's DC or on the screen over the window: the box sent spans both.
TEST_F(PresentTest, BoxesDrawnBeforeOnePresentAllReachTheDisplay) {
    HWND W = Create("form", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150);
    Handle(W, SolidPainter(RGB(255, 255, 255)));
    PumpMessages();
    ASSERT_TRUE(ShowsAsPainted(W));
    const TRect First{80, 60, 120, 90};
    const struct {
        const char* What;
        TRect Second;
    } Cases[] = {
        {"left of it", {10, 65, 30, 85}},
        {"above it", {85, 5, 115, 25}},
        {"left of and above it", {5, 5, 25, 25}},
        {"left of it, reaching below", {10, 70, 30, 140}},
        {"left of and below it", {10, 100, 30, 120}},
        {"right of it", {150, 65, 190, 85}},
        {"below it", {85, 110, 115, 140}},
        {"inside it", {90, 70, 100, 80}},
    };
    for (const HWND On : {W, HWND(nullptr)})
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(C.What) + (On ? ", through the window's DC" : ", on the screen"));
            RedrawWindow(W, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            ASSERT_TRUE(ShowsAsPainted(W));
            FDisplay->Boxes.clear();
            HDC DC = GetDC(On);
            FillRect(DC, &First, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            FillRect(DC, &C.Second, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
            ReleaseDC(On, DC);
            PumpMessages();
            EXPECT_TRUE(ShowsAsPainted(W));
            const TRect Both{std::min(First.Left, C.Second.Left), std::min(First.Top, C.Second.Top),
                             std::max(First.Right, C.Second.Right), std::max(First.Bottom, C.Second.Bottom)};
            for (const TRect& Sent : FDisplay->Boxes)
                EXPECT_TRUE(Sent.Left >= Both.Left && Sent.Top >= Both.Top && Sent.Right <= Both.Right &&
                            Sent.Bottom <= Both.Bottom)
                    << "more than the drawn boxes sent: " << Sent.Left << "," << Sent.Top << "-" << Sent.Right
                    << "," << Sent.Bottom;
        }
}

// An update region a hidden window got is painted once the window shows,
// also when it is shown without a redraw, and a child's once its hidden
// parent shows: the queue's look for paints must not have forgotten them
// while nothing visible had one.
TEST_F(TWinTest, AnUpdateKeptWhileHiddenIsPaintedOnceShown) {
    HWND W = Create("hidden", WS_POPUP, 0, 0, 100, 80);
    HWND Parent = Create("parent", WS_POPUP, 120, 0, 100, 80);
    HWND Child = Create("child", WS_CHILD | WS_VISIBLE, 5, 5, 40, 30, Parent);
    PumpMessages();
    const TRect Part{10, 10, 30, 30};
    InvalidateRect(W, &Part, TRUE);
    InvalidateRect(Child, &Part, TRUE);
    ClearLog();
    PumpMessages();
    EXPECT_TRUE(Filtered({WM_PAINT}).empty()) << "nothing visible to paint";
    SetWindowPos(W, nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
    EXPECT_EQ(Filtered({WM_PAINT}, W), std::vector<std::string>{"WM_PAINT"});
    SetWindowPos(Parent, nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
    EXPECT_EQ(Filtered({WM_PAINT}, Child), std::vector<std::string>{"WM_PAINT"});
}

} // namespace
