/*
 * Checks what image, bevel and shape controls really paint by reading pixels back from the window
 * of one shared form. The fixture builds that form; each test puts its controls on it, shows it
 * and pumps the message queue so that the pending paints run. Probes given in a control's own
 * coordinates are then compared with system colours or with the pen and brush colours set.
 * Whatever changes a control's look needs another Pump before the next pixel is read, or the old
 * picture is measured.
 */
#include "VclTestSupport.h"

#include "PictureSamples.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Jpeg.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"

#include <string>
#include <vector>

namespace {
struct TExtFixture : TVclTest {
    TForm* Form = nullptr;
    void SetUp() override {
        TVclTest::SetUp();
        Form = new TForm(Application);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(50, 50, 300, 200);
        Form->SetColor(clBtnFace);
        Form->AfterConstruction();
    }
    // X and Y count from the control's corner. Only the control's own Left and Top are added, so
    // this holds for controls placed directly on the form: point (30, 20) of a control at (80, 10)
    // is read at (110, 30) of the window.
    COLORREF Pixel(TControl* C, int X, int Y) {
        return TestWindowPixel(Form->GetHandle(), C->GetLeft() + X, C->GetTop() + Y);
    }
};

// A point of a control and the colour expected there: S the shadow, H the
// highlight, F the face around (the form's colour), or an explicit one.
struct TProbe {
    int X, Y;
    char Is;
};

// Other is the answer for any letter not listed, which lets a caller add a colour of its own.
COLORREF Expected(char Is, COLORREF Other) {
    switch (Is) {
    case 'S':
        return GetSysColor(COLOR_BTNSHADOW);
    case 'H':
        return GetSysColor(COLOR_BTNHIGHLIGHT);
    case 'F':
        return GetSysColor(COLOR_BTNFACE);
    default:
        return Other;
    }
}
// An image whose picture cannot be drawn (larger than any picture may be,
// or refused by its decoder) stays blank over any number of paints: no
// paint raises into a box whose closing would paint it again. Its
// neighbours' pictures still draw.
TEST_F(TExtFixture, AnImageWhosePictureCannotBeDrawnStaysBlankWithoutABox) {
    std::vector<AnsiString> Boxes;
    // The responder refers to the local Boxes, so the previous one has to be put back before this
    // test returns.
    const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        // Taking at most eight boxes bounds the run: if each closed box led to another failing
        // paint, answering them all would never end.
        if (R.Kind != dkMessageBox || Boxes.size() >= 8) return false;
        Boxes.push_back(R.Text);
        A = TDialogAnswer(IDOK);
        return true;
    });
    const AnsiString Samples[] = {picture_samples::TooLargeJpeg(), picture_samples::DamagedJpeg(),
                                  picture_samples::SmallJpeg()};
    std::vector<TImage*> Images;
    for (int I = 0; I < 3; ++I) {
        auto* Image = new TImage(Form);
        // The lefts are 10, 80 and 150 with a width of 60, so ten pixels of bare form separate the
        // images.
        Image->SetBounds(10 + 70 * I, 10, 60, 40);
        Image->SetStretch(true);
        Image->SetParent(Form);
        TJPEGImage J;
        TMemoryStream S;
        S.WriteBuffer(Samples[I].data(), LongInt(Samples[I].size()));
        // Writing leaves the position at the end of the stream; without the rewind the decoder
        // would find no data.
        S.SetPosition(0);
        J.LoadFromStream(&S);
        Image->GetPicture()->SetGraphic(&J);
        Images.push_back(Image);
    }
    Form->Show();
    // A single paint would not show a failure that comes back, so the whole form is painted again
    // five times.
    for (int I = 0; I < 5; ++I) {
        Form->Invalidate();
        Pump();
    }
    SetDialogResponder(Previous);
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? AnsiString() : Boxes.back());
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), Pixel(Images[0], 30, 20)) << "blank";
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), Pixel(Images[1], 30, 20)) << "blank";
    // Only a difference from the face colour is asked for, since decoded JPEG colours need not be
    // exact.
    EXPECT_NE(GetSysColor(COLOR_BTNFACE), Pixel(Images[2], 10, 20)) << "the sound picture is drawn";
}

} // namespace

TEST_F(TExtFixture, BevelsAreDrawnPerShapeAndStyle) {
    auto* B = new TBevel(Form);
    B->SetBounds(20, 20, 50, 30);
    B->SetParent(Form);
    Form->Show();
    Pump();
    // These repeat the bevel's size, so the last column is W - 1 = 49 and the last row H - 1 = 29.
    const int W = 50, H = 30;
    struct TCase {
        const char* What;
        TBevelShape Shape;
        TBevelStyle Style;
        std::vector<TProbe> Probes;
    };
    // A box edge is one pixel wide and a frame or line two. The lowered frame thus has shadow in
    // columns 0 and 48 and highlight in columns 1 and 49. Neighbouring cases also prove that old
    // edges are erased: (25, 0) is shadow for the top line and must be face again for the bottom
    // line.
    std::vector<TCase> Cases = {
        {"lowered box",
         bsBox,
         bsLowered,
         {{0, 0, 'S'},
          {W / 2, 0, 'S'},
          {0, H / 2, 'S'},
          {0, H - 1, 'S'},
          {W - 1, 0, 'H'},
          {W - 1, H / 2, 'H'},
          {W / 2, H - 1, 'H'},
          {W / 2, H / 2, 'F'}}},
        {"raised box",
         bsBox,
         bsRaised,
         {{W / 2, 0, 'H'}, {0, H / 2, 'H'}, {W - 1, H / 2, 'S'}, {W / 2, H - 1, 'S'}}},
        {"lowered frame (etched)",
         bsFrame,
         bsLowered,
         {{0, H / 2, 'S'},
          {1, H / 2, 'H'},
          {W - 2, H / 2, 'S'},
          {W - 1, H / 2, 'H'},
          {W / 2, 0, 'S'},
          {W / 2, 1, 'H'},
          {W / 2, H - 2, 'S'},
          {W / 2, H - 1, 'H'},
          {W / 2, H / 2, 'F'}}},
        {"raised frame (bumped)", bsFrame, bsRaised, {{0, H / 2, 'H'}, {1, H / 2, 'S'}}},
        {"top line",
         bsTopLine,
         bsLowered,
         {{W / 2, 0, 'S'}, {W / 2, 1, 'H'}, {W / 2, 2, 'F'}, {W - 1, 0, 'S'}}},
        {"bottom line", bsBottomLine, bsLowered, {{W / 2, H - 2, 'S'}, {W / 2, H - 1, 'H'}, {W / 2, 0, 'F'}}},
        {"left line", bsLeftLine, bsRaised, {{0, H / 2, 'H'}, {1, H / 2, 'S'}, {2, H / 2, 'F'}}},
        {"right line", bsRightLine, bsLowered, {{W - 2, H / 2, 'S'}, {W - 1, H / 2, 'H'}, {0, H / 2, 'F'}}},
        {"spacer", bsSpacer, bsLowered, {{0, 0, 'F'}, {W / 2, 0, 'F'}, {W - 1, H - 1, 'F'}}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // No Invalidate follows the two setters, so the probes also depend on the setters asking
        // for the repaint themselves.
        B->SetShape(C.Shape);
        B->SetStyle(C.Style);
        Pump();
        for (const TProbe& P : C.Probes) {
            SCOPED_TRACE(std::to_string(P.X) + "," + std::to_string(P.Y));
            EXPECT_EQ(Pixel(B, P.X, P.Y), Expected(P.Is, 0));
        }
    }
}

TEST_F(TExtFixture, ShapesAreDrawnWithTheirPenAndBrush) {
    auto* S = new TShape(Form);
    S->SetBounds(100, 20, 60, 40);
    S->SetParent(Form);
    S->GetPen()->SetColor(clRed);
    S->GetBrush()->SetColor(clBlue);
    Form->Show();
    Pump();
    // A COLORREF holds red in its lowest byte and blue in its third, hence 0x0000FF for red.
    const COLORREF Red = 0x0000FF, Blue = 0xFF0000;
    struct TCase {
        const char* What;
        TShapeType Shape;
        // What ShapeRect must return, with right and bottom exclusive. In the 60 x 40 control a
        // square has side 40 and starts at (60 - 40) / 2 = 10, giving {10, 0, 50, 40}; its last
        // pen column is 49 and column 55 is bare form.
        TRect Rect;
        std::vector<TProbe> Probes;
    };
    // 'R' the pen, 'B' the brush, 'F' the form around.
    std::vector<TCase> Cases = {
        {"rectangle", stRectangle, {0, 0, 60, 40}, {{0, 0, 'R'}, {59, 39, 'R'}, {30, 0, 'R'}, {30, 20, 'B'}}},
        {"square centred",
         stSquare,
         {10, 0, 50, 40},
         {{5, 20, 'F'}, {10, 20, 'R'}, {49, 20, 'R'}, {30, 20, 'B'}, {55, 20, 'F'}}},
        {"ellipse", stEllipse, {0, 0, 60, 40}, {{0, 0, 'F'}, {59, 39, 'F'}, {30, 20, 'B'}, {30, 0, 'R'}}},
        {"circle centred", stCircle, {10, 0, 50, 40}, {{11, 1, 'F'}, {30, 20, 'B'}, {5, 20, 'F'}}},
        {"round rectangle",
         stRoundRect,
         {0, 0, 60, 40},
         {{0, 0, 'F'}, {30, 0, 'R'}, {0, 20, 'R'}, {30, 20, 'B'}}},
        {"round square",
         stRoundSquare,
         {10, 0, 50, 40},
         {{10, 0, 'F'}, {30, 0, 'R'}, {30, 20, 'B'}, {5, 20, 'F'}}},
    };
    // Pen and brush letters are resolved here and the rest passed on, because Expected knows only
    // system colours.
    auto Colour = [&](char Is) { return Is == 'R' ? Red : Is == 'B' ? Blue : Expected(Is, 0); };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        S->SetShape(C.Shape);
        EXPECT_EQ(S->ShapeRect(), C.Rect);
        Pump();
        for (const TProbe& P : C.Probes) {
            SCOPED_TRACE(std::to_string(P.X) + "," + std::to_string(P.Y));
            EXPECT_EQ(Pixel(S, P.X, P.Y), Colour(P.Is));
        }
    }
    // A wider pen keeps the outline inside the bounds.
    S->SetShape(stRectangle);
    // A pen is centred on its outline, so a width of 3 reaches one pixel to either side. Moving
    // the rectangle in by one on each side puts the left edge on columns 0 to 2, and the scan of
    // columns 0 to 5 below counts exactly 3 red pixels.
    S->GetPen()->SetWidth(3);
    EXPECT_EQ(S->ShapeRect(), (TRect{1, 1, 59, 39}));
    Pump();
    int Wide = 0;
    for (int X = 0; X < 6; ++X)
        Wide += Pixel(S, X, 20) == Red;
    EXPECT_EQ(Wide, 3);
    EXPECT_EQ(Pixel(S, 1, 20), Red);
    EXPECT_EQ(Pixel(S, 30, 20), Blue);
    // Pen and brush changes repaint: a clear brush shows the form through.
    S->GetPen()->SetColor(clLime);
    // A clear brush fills nothing, so the blue of the last paint vanishes only if the form's
    // background is painted again beneath the shape.
    S->GetBrush()->SetStyle(bsClear);
    Pump();
    EXPECT_EQ(Pixel(S, 1, 20), static_cast<COLORREF>(0x00FF00));
    EXPECT_EQ(Pixel(S, 30, 20), Expected('F', 0));
}
