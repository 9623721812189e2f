// A windowed control's frame: the bevel and the border band take their
// room from the client area along the edges they are on, and are drawn
// there, the bevel's cuts as 3-D lines and the band in the control's colour.
#include "VclTestSupport.h"

#include "platform/win/Gdi.h"
#include "platform/win/Headless.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <string>

namespace {

class TFramed : public TCustomControl {
    K_CLASS(TFramed, TCustomControl)
public:
    explicit TFramed(TComponent* AOwner) : TCustomControl(AOwner) {}
    int Resizes = 0;

protected:
    void Resize() override {
        ++Resizes;
        TCustomControl::Resize();
    }
    void Paint() override {
        GetCanvas()->GetBrush()->SetColor(clWhite);
        GetCanvas()->FillRect(GetClientRect());
    }
};

struct TControlsFrameTest : TVclFormTest {
    void SetUp() override {
        TVclFormTest::SetUp();
        Box = new TFramed(Form);
        Box->SetParent(Form);
        Box->SetColor(clRed);
        Box->SetBounds(Left, Top, 100, 80);
        Form->Show();
        Pump();
    }
    // The colour at (X, Y) of the box's window, its frame included.
    COLORREF At(int X, int Y) { return GetWindowPixel(Form->GetHandle(), Left + X, Top + Y); }
    TRect ClientInWindow() {
        TPoint Origin = Box->ClientToScreen(TPoint{0, 0});
        TRect Window{};
        GetWindowRect(Box->GetHandle(), &Window);
        const TRect C = Box->GetClientRect();
        return TRect{Origin.x - Window.Left, Origin.y - Window.Top, Origin.x - Window.Left + C.Width(),
                     Origin.y - Window.Top + C.Height()};
    }
    static constexpr int Left = 10, Top = 20;
    TFramed* Box = nullptr;
};

COLORREF Sys(int Index) {
    return GetSysColor(Index);
}

// Where the client area starts and ends for each frame, and the colours of
// the frame's pixels along the top-left and the bottom-right.
TEST_F(TControlsFrameTest, TheFrameTakesItsRoomAlongItsEdgesAndIsDrawnThere) {
    const TBevelEdges All{beLeft, beTop, beRight, beBottom};
    struct TCase {
        const char* Name;
        TBevelKind Kind;
        TBevelCut Outer, Inner;
        TBevelEdges Edges;
        int Width, Border;
        TRect Client;                // in the window
        std::vector<COLORREF> Left;  // the pixels from x = 0 on, at mid height
        std::vector<COLORREF> Right; // the pixels from x = 99 back, at mid height
    };
    const COLORREF Face = Sys(COLOR_BTNFACE), Shadow = Sys(COLOR_BTNSHADOW), Light = Sys(COLOR_BTNHIGHLIGHT),
                   Dark = Sys(COLOR_3DDKSHADOW), Light3D = Sys(COLOR_3DLIGHT), Red = RGB(255, 0, 0),
                   White = RGB(255, 255, 255);
    const TCase Cases[] = {
        {"no frame", bkNone, bvLowered, bvRaised, All, 1, 0, {0, 0, 100, 80}, {White}, {White}},
        {"cuts but no kind", bkNone, bvRaised, bvRaised, All, 3, 0, {0, 0, 100, 80}, {White}, {White}},
        {"lowered outside, raised inside",
         bkTile,
         bvLowered,
         bvRaised,
         All,
         1,
         0,
         {2, 2, 98, 78},
         {Shadow, Light, White},
         {Light, Shadow, White}},
        {"raised outside, lowered inside",
         bkTile,
         bvRaised,
         bvLowered,
         All,
         1,
         0,
         {2, 2, 98, 78},
         {Light3D, Dark, White},
         {Dark, Light3D, White}},
        {"one cut three wide",
         bkTile,
         bvLowered,
         bvNone,
         All,
         3,
         0,
         {3, 3, 97, 77},
         {Shadow, Face, Face, White},
         {Light, Face, Face, White}},
        {"a space cut",
         bkTile,
         bvSpace,
         bvNone,
         All,
         2,
         0,
         {2, 2, 98, 78},
         {Face, Face, White},
         {Face, Face, White}},
        {"flat", bkFlat, bvLowered, bvNone, All, 1, 0, {1, 1, 99, 79}, {Shadow, White}, {Shadow, White}},
        {"left and top only",
         bkTile,
         bvLowered,
         bvRaised,
         TBevelEdges{beLeft, beTop},
         1,
         0,
         {2, 2, 100, 80},
         {Shadow, Light, White},
         {White}},
        {"a border band",
         bkNone,
         bvNone,
         bvNone,
         All,
         1,
         3,
         {3, 3, 97, 77},
         {Red, Red, Red, White},
         {Red, Red, Red, White}},
        {"bevel, then band",
         bkTile,
         bvLowered,
         bvNone,
         All,
         1,
         2,
         {3, 3, 97, 77},
         {Shadow, Red, Red, White},
         {Light, Red, Red, White}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Box->SetBevelKind(C.Kind);
        Box->SetBevelOuter(C.Outer);
        Box->SetBevelInner(C.Inner);
        Box->SetBevelEdges(C.Edges);
        Box->SetBevelWidth(C.Width);
        Box->SetBorderWidth(C.Border);
        Pump();
        EXPECT_EQ(ClientInWindow(), C.Client);
        for (std::size_t I = 0; I < C.Left.size(); ++I)
            EXPECT_EQ(At(static_cast<int>(I), 40), C.Left[I]) << "left, x = " << I;
        for (std::size_t I = 0; I < C.Right.size(); ++I)
            EXPECT_EQ(At(99 - static_cast<int>(I), 40), C.Right[I]) << "right, x = " << 99 - I;
    }
}

// A frame changed while the window shows lays the control out again at
// once, and values out of range are brought in.
TEST_F(TControlsFrameTest, AChangedFrameResizesTheClientAreaAtOnce) {
    const int Before = Box->Resizes;
    Box->SetBorderWidth(5);
    EXPECT_EQ(Box->GetClientRect(), (TRect{0, 0, 90, 70}));
    EXPECT_GT(Box->Resizes, Before) << "the control hears of its new client area";
    const int Then = Box->Resizes;
    Box->SetBorderWidth(5);
    EXPECT_EQ(Box->Resizes, Then) << "the same value changes nothing";
    Box->SetBorderWidth(-4);
    EXPECT_EQ(Box->GetBorderWidth(), 0);
    Box->SetBevelWidth(0);
    EXPECT_EQ(Box->GetBevelWidth(), 1);
    // A frame wider than the window leaves an empty client area, not a
    // negative one.
    Box->SetBorderWidth(60);
    EXPECT_EQ(Box->GetClientRect().Width(), 0);
    EXPECT_EQ(Box->GetClientRect().Height(), 0);
}

} // namespace
