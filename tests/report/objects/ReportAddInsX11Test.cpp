// The bar code and chart sheet and the two objects' editors on a real
// display (for example under xvfb-run); skipped without one. The editors are
// shown without a modal loop, driven through XTest, and their result is
// taken as OK takes it. What the sheet then shows is read back from the
// display: the bar code through the outside reader (zbarimg), the chart as
// pixels that change with its type.
#include "report-demo/ReportAddInsDemo.h"

#include "report/engine/frComboEdit.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frSpeedButton.h"
#include "report/objects/frBarCodeForm.h"
#include "report/objects/frBarCodeView.h"
#include "report/objects/frBarcod.h"
#include "report/objects/frChartForm.h"
#include "report/objects/frChartView.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include "OutsideTool.h"

// Last: the display's headers define names the controls use.
#include "../../platform/vcl/VclDemoX11Support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

class ReportAddInsX11Test : public TX11DemoTest {
protected:
    void SetUp() override {
        TX11DemoTest::SetUp();
        if (FStarted) Globals = std::make_unique<TfrGlobals>();
    }
    void TearDown() override {
        Globals.reset();
        TX11DemoTest::TearDown();
    }
    void Snapshot(TForm* Form, const char* Name) {
        if (const char* Dir = std::getenv("KELDRO_SNAPSHOTS"))
            SaveWindowPng(Form->GetHandle(), (std::string(Dir) + "/" + Name).c_str());
    }
    // A point of Control in its form's client coordinates.
    static TPoint OnForm(TForm* Form, TControl* Control, int X, int Y) {
        return Form->ScreenToClient(Control->ClientToScreen(TPoint{X, Y}));
    }
    std::uint32_t AtControl(TForm* Form, TControl* Control, int X, int Y) {
        const TPoint P = OnForm(Form, Control, X, Y);
        return At(P.X, P.Y);
    }
    bool Click(TForm* Form, TControl* Control, int X, int Y) {
        const TPoint P = OnForm(Form, Control, X, Y);
        return ClickOnDisplay(Form->GetHandle(), P.X, P.Y, 1);
    }
    // The grabbed sheet's pixels inside R (sheet coordinates).
    std::vector<std::uint32_t> SheetPixels(TReportAddInsForm* Form, const TRect& R) {
        std::vector<std::uint32_t> Pixels;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                Pixels.push_back(AtControl(Form, Form->Sheet, X, Y));
        return Pixels;
    }
    std::unique_ptr<TfrGlobals> Globals;
};

struct TFree {
    TForm* F;
    ~TFree() { F->Free(); }
};

bool HaveZbarimg() {
    std::string Log;
    return RunCommand("zbarimg --version", Log) == 0;
}

} // namespace

TEST_F(ReportAddInsX11Test, EditedBarCodeReadsBackFromTheScreen) {
    if (!HaveZbarimg()) OUTSIDE_TOOL_MISSING() << "no zbarimg (zbar-tools)";
    auto* Sheet = new TReportAddInsForm(nullptr);
    TFree FreeSheet{Sheet};
    Sheet->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Sheet->GetHandle()); }));
    Snapshot(Sheet, "report-addins.png");

    TfrBarCodeView* View = Sheet->BarCode.get();
    auto* Editor = new TfrBarCodeForm(nullptr);
    TFree FreeEditor{Editor};
    Editor->Fill(View);
    Editor->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Editor->GetHandle()); }));
    // The code: into the code box, the old code erased, the new one typed.
    ASSERT_TRUE(Click(Editor, Editor->M1, 20, Editor->M1->GetHeight() / 2));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Editor->M1->GetEditHandle(); }));
    std::vector<KeySym> Keys{XK_End};
    Keys.insert(Keys.end(), 12, XK_BackSpace);
    for (char C : std::string("400638133393"))
        Keys.push_back(XK_0 + (C - '0'));
    ASSERT_TRUE(TypeKeys(Editor->GetHandle(), Keys));
    ASSERT_TRUE(PumpUntil([&] { return Editor->M1->GetComboText() == "400638133393"; })) << Editor->M1->GetComboText();
    // The type: a click on the list opens it and takes the focus, a
    // second click beside the open list closes it, and the arrow keys walk
    // down to "EAN13".
    TComboBox* Types = Editor->cbType;
    ASSERT_TRUE(Click(Editor, Types, 20, Types->GetHeight() / 2));
    ASSERT_TRUE(PumpUntil([&] { return Types->GetDroppedDown(); }));
    ASSERT_TRUE(Click(Editor, Types, 20, Types->GetHeight() / 2));
    ASSERT_TRUE(PumpUntil([&] { return !Types->GetDroppedDown(); }));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Types->GetHandle(); }));
    const Integer Steps = bcCodeEAN13 - Editor->cbType->GetItemIndex();
    ASSERT_GT(Steps, 0);
    ASSERT_TRUE(TypeKeys(Editor->GetHandle(), std::vector<KeySym>(size_t(Steps), XK_Down)));
    ASSERT_TRUE(PumpUntil([&] { return Editor->cbType->GetItemIndex() == bcCodeEAN13; })) << Editor->cbType->GetItemIndex() << " " << Steps << " focus " << (GetFocus() == Types->GetHandle()) << " " << (Editor->GetActiveControl() ? Editor->GetActiveControl()->GetName() : AnsiString("-"));
    EXPECT_EQ(Editor->cbType->GetComboText(), "EAN13");
    // 90 degrees.
    ASSERT_TRUE(Click(Editor, Editor->RB2, 6, Editor->RB2->GetHeight() / 2));
    ASSERT_TRUE(PumpUntil([&] { return Editor->RB2->GetChecked(); }));
    Snapshot(Editor, "barcode-editor.png");
    // OK: the code encodes, so the form answers OK; the object takes the
    // controls' values as the modal editor would.
    ASSERT_TRUE(Click(Editor, Editor->bOk, 30, 12));
    ASSERT_TRUE(PumpUntil([&] { return Editor->GetModalResult() == mrOk; }));
    Editor->Apply(View);
    EXPECT_EQ(View->BarType, bcCodeEAN13);
    EXPECT_EQ(View->Angle, 90);
    Editor->Hide();

    // The sheet redrawn: the symbol stands upright, 95 modules of a pixel.
    Sheet->Sheet->Invalidate();
    ASSERT_TRUE(PumpUntil([&] { return Grab(Sheet) && View->Height == 95; })) << View->Height;
    Snapshot(Sheet, "report-addins-ean13.png");
    // Its bars drawn across the object's whole height.
    auto BlackRows = [&] {
        int N = 0;
        for (int Y = View->Top; Y < View->Top + View->Height; ++Y)
            N += AtControl(Sheet, Sheet->Sheet, View->Left + 10, Y) == 0x000000u;
        return N;
    };
    ASSERT_TRUE(PumpUntil([&] { return Grab(Sheet) && BlackRows() > 30; })) << BlackRows();
    const int Quiet = 20;
    const TRect Area{View->Left - Quiet, View->Top - Quiet, View->Left + View->Width + Quiet,
                     View->Top + View->Height + Quiet};
    // The shown pixels, each made a square of three for the reader.
    const std::vector<std::uint32_t> Shown = SheetPixels(Sheet, Area);
    const int W = Area.Right - Area.Left, H = Area.Bottom - Area.Top, Scale = 3;
    std::vector<std::uint32_t> Pixels(size_t(W * Scale) * size_t(H * Scale));
    for (int Y = 0; Y < H * Scale; ++Y)
        for (int X = 0; X < W * Scale; ++X)
            Pixels[size_t(Y) * size_t(W * Scale) + size_t(X)] = Shown[size_t(Y / Scale) * size_t(W) + size_t(X / Scale)];
    const std::string Path = ::testing::TempDir() + "report-addins-" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(SavePixelsPng(Pixels, W * Scale, H * Scale, Path.c_str()));
    std::string Log;
    RunCommand("{ zbarimg --quiet --raw " + Path + " 2>/dev/null; }", Log);
    if (!std::getenv("KELDRO_KEEP")) ::unlink(Path.c_str());
    while (!Log.empty() && (Log.back() == '\n' || Log.back() == '\r'))
        Log.pop_back();
    // The code and the check digit the object added.
    EXPECT_EQ(Log, "4006381333931");
}

TEST_F(ReportAddInsX11Test, AnotherTypeButtonRedrawsTheChart) {
    auto* Sheet = new TReportAddInsForm(nullptr);
    TFree FreeSheet{Sheet};
    Sheet->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Sheet->GetHandle()); }));
    TfrChartView* View = Sheet->Chart.get();
    const TRect Area{View->Left, View->Top, View->Left + View->Width, View->Top + View->Height};
    // The chart has ink once drawn.
    std::vector<std::uint32_t> Before;
    auto Inked = [&](const std::vector<std::uint32_t>& P) {
        int N = 0;
        for (std::uint32_t C : P)
            N += C != 0xFFFFFFu;
        return N;
    };
    ASSERT_TRUE(PumpUntil([&] {
        if (!Grab(Sheet)) return false;
        Before = SheetPixels(Sheet, Area);
        return Inked(Before) > 500;
    }));

    auto* Editor = new TfrChartForm(nullptr);
    TFree FreeEditor{Editor};
    Editor->Fill(View);
    Editor->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Editor->GetHandle()); }));
    ASSERT_TRUE(Editor->SB[0]->GetDown());
    // The bar type's button.
    TfrSpeedButton* Bars = Editor->SB[3];
    ASSERT_TRUE(Click(Editor, Bars, Bars->GetWidth() / 2, Bars->GetHeight() / 2));
    ASSERT_TRUE(PumpUntil([&] { return Bars->GetDown(); }));
    EXPECT_FALSE(Editor->SB[0]->GetDown());
    // The page's controls show: its first heading's text has ink.
    ASSERT_TRUE(PumpUntil([&] {
        if (!Grab(Editor)) return false;
        int Ink = 0;
        for (int X = 0; X < 30; ++X)
            Ink += AtControl(Editor, Editor->Labels[0], X, 6) == 0x000000u;
        return Ink > 0;
    }));
    Snapshot(Editor, "chart-editor.png");
    ASSERT_TRUE(Click(Editor, Editor->bOk, 30, 12));
    ASSERT_TRUE(PumpUntil([&] { return Editor->GetModalResult() == mrOk; }));
    Editor->Apply(View);
    EXPECT_EQ(View->Options.ChartType, 3);
    Editor->Hide();

    Sheet->Sheet->Invalidate();
    std::vector<std::uint32_t> After;
    int Changed = 0;
    ASSERT_TRUE(PumpUntil([&] {
        if (!Grab(Sheet)) return false;
        After = SheetPixels(Sheet, Area);
        Changed = 0;
        for (size_t I = 0; I < After.size(); ++I)
            Changed += After[I] != Before[I];
        return Changed > 500;
    })) << Changed;
    EXPECT_GT(Inked(After), 500);
    Snapshot(Sheet, "report-addins-bars.png");
}
