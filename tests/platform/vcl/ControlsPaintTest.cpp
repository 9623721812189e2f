// The control canvas's own DC: a control moved to another window, or whose
// window goes, draws through a DC of where it is now, never through one made
// for the place it left.
#include "VclTestSupport.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Backend.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The colour at (X, Y) of Form's window as it shows, children included (the
// forms here have no frame: the window is the client area).
COLORREF FormPixel(TForm* Form, int X, int Y) {
    std::vector<std::uint32_t> Pixels;
    int Width = 0, Height = 0;
    if (!ReadWindowPixels(Form->GetHandle(), Pixels, Width, Height) || X < 0 || Y < 0 || X >= Width ||
        Y >= Height)
        return CLR_INVALID;
    const std::uint32_t P = Pixels[static_cast<std::size_t>(Y) * Width + X];
    return RGB((P >> 16) & 0xFF, (P >> 8) & 0xFF, P & 0xFF);
}

// Fills Width x Height from the canvas's origin in Color.
void FillThroughCanvas(TCanvas* Canvas, int Width, int Height, TColor Color) {
    Canvas->GetBrush()->SetColor(Color);
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->FillRect(TRect{0, 0, Width, Height});
}

TCanvas* CanvasOf(TControl* C) {
    if (auto* W = dynamic_cast<TCustomControl*>(C)) return W->GetCanvas();
    return static_cast<TGraphicControl*>(C)->GetCanvas();
}

} // namespace

// A custom control and a graphic control, each drawn on form A through its
// canvas (which keeps that DC), moved to form B by itself or inside a
// container; A goes, and drawing through the canvas lands on B at the
// control's place there.
TEST_F(TVclTest, ACanvasMovedToAnotherFormDrawsOnItsNewWindowAfterTheOldOneIsFreed) {
    struct TCase {
        const char* What;
        bool Graphic;   // a graphic control, else a custom control
        bool Contained; // moved inside a container, else by itself
    };
    const TCase Cases[] = {
        {"custom control moved itself", false, false},
        {"custom control inside a moved container", false, true},
        {"graphic control moved itself", true, false},
        {"graphic control inside a moved container", true, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TForm* A = NewForm(300, 200);
        std::unique_ptr<TForm> B(NewForm(300, 200));
        B->SetColor(clWhite);
        A->Show();
        B->Show();
        // The container, when there is one, sits at (40, 30) in either form.
        TCustomControl* Box = nullptr;
        if (Case.Contained) {
            Box = new TCustomControl(nullptr);
            Box->SetBounds(40, 30, 150, 100);
            Box->SetParent(A);
        }
        // Unowned: each goes with its parent.
        TControl* C = Case.Graphic ? static_cast<TControl*>(new TGraphicControl(nullptr))
                                   : static_cast<TControl*>(new TCustomControl(nullptr));
        C->SetBounds(10, 20, 50, 40);
        C->SetParent(Box ? static_cast<TWinControl*>(Box) : A);
        FillThroughCanvas(CanvasOf(C), 50, 40, clBlue);
        const int BaseX = Box ? 40 : 0, BaseY = Box ? 30 : 0;
        ASSERT_EQ(FormPixel(A, BaseX + 20, BaseY + 30), static_cast<COLORREF>(clBlue)) << "drawn on A first";

        if (Box)
            Box->SetParent(B.get());
        else
            C->SetParent(B.get());
        delete A;

        FillThroughCanvas(CanvasOf(C), 50, 40, clRed);
        EXPECT_EQ(FormPixel(B.get(), BaseX + 10, BaseY + 20), static_cast<COLORREF>(clRed)) << "its top left";
        EXPECT_EQ(FormPixel(B.get(), BaseX + 59, BaseY + 59), static_cast<COLORREF>(clRed))
            << "its bottom right";
        EXPECT_NE(FormPixel(B.get(), BaseX + 60, BaseY + 20), static_cast<COLORREF>(clRed)) << "beside it";
        EXPECT_NE(FormPixel(B.get(), BaseX + 10, BaseY + 60), static_cast<COLORREF>(clRed)) << "below it";
    }
}

// A control whose form's window is destroyed while its canvas keeps a DC of
// it: the next drawing goes to the form's new window, and the control and
// the form free without touching the old one.
TEST_F(TVclTest, ACanvasWhoseTopLevelWindowIsDestroyedDrawsOnTheNewOneAndFrees) {
    for (bool Graphic : {false, true}) {
        SCOPED_TRACE(Graphic ? "graphic control" : "custom control");
        std::unique_ptr<TForm> A(NewForm(300, 200));
        A->Show();
        TControl* C = Graphic ? static_cast<TControl*>(new TGraphicControl(nullptr))
                              : static_cast<TControl*>(new TCustomControl(nullptr));
        C->SetBounds(10, 20, 50, 40);
        C->SetParent(A.get());
        FillThroughCanvas(CanvasOf(C), 50, 40, clBlue);
        HWND Old = A->GetHandle();
        ASSERT_EQ(FormPixel(A.get(), 20, 30), static_cast<COLORREF>(clBlue));

        DestroyWindow(Old);
        ASSERT_FALSE(IsWindow(Old));
        // The form shows again, in a window of its own.
        A->Hide();
        A->Show();
        ASSERT_TRUE(IsWindowVisible(A->GetHandle()));
        FillThroughCanvas(CanvasOf(C), 50, 40, clRed);
        EXPECT_EQ(FormPixel(A.get(), 20, 30), static_cast<COLORREF>(clRed)) << "on the form's new window";
        EXPECT_NE(FormPixel(A.get(), 70, 30), static_cast<COLORREF>(clRed)) << "beside the control";

        // Gone once more, now with nothing drawn after: freeing lets go of the DC.
        DestroyWindow(A->GetHandle());
        delete C;
    }
}
