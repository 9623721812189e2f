// The add-in objects' sheet and the rounded rectangle's and the embedded
// document's editors on a real display (for example under xvfb-run);
// skipped without one. The sheet shows each object as a prepared page does;
// a click on the editor's gradient box through XTest redraws its sample
// from the begin colour to the end colour; the document editor's Insert and
// Edit each say, in a box that fits its text, that nothing can be made or
// opened here.
#include "report-demo/ReportObjectsDemo.h"

#include "report/engine/frGlobals.h"
#include "report/objects/frCheckBoxView.h"
#include "report/objects/frObjects.h"
#include "report/objects/frOleView.h"
#include "report/objects/frRoundRectForm.h"
#include "report/objects/frRoundRectView.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/OleCtnrs.h"
#include "platform/vcl/StdCtrls.h"

// Last: the display's headers define names the controls use.
#include "../../platform/vcl/VclDemoX11Support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class ReportObjectsX11Test : public TX11DemoTest {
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
    // The grabbed pixel at a point of Control, in the form's coordinates.
    std::uint32_t AtControl(TForm* Form, TControl* Control, int X, int Y) {
        const TPoint P = Form->ScreenToClient(Control->ClientToScreen(TPoint{X, Y}));
        return At(P.X, P.Y);
    }
    std::unique_ptr<TfrGlobals> Globals;
};

int Channel(std::uint32_t Rgb, int Shift) {
    return int((Rgb >> Shift) & 0xFF);
}

} // namespace

TEST_F(ReportObjectsX11Test, TheSheetShowsEachObjectAsAPageDoes) {
    auto* Form = new TReportObjectsForm(nullptr);
    struct TFree {
        TForm* F;
        ~TFree() { F->Free(); }
    } Free{Form};
    Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Form->GetHandle()); }));
    // The rectangle's fill (BGR 0xA0E0F0 as 0xRRGGBB) at its centre.
    ASSERT_TRUE(PumpUntil([&] { return Grab(Form) && AtControl(Form, Form->Sheet, 46, 36) == 0xF0E0A0u; }));
    Snapshot(Form, "report-objects.png");
    // The gradient from orange-blue 0xFF8000 (BGR) at the left to white.
    const std::uint32_t Left = AtControl(Form, Form->Sheet, 192, 106);
    const std::uint32_t Right = AtControl(Form, Form->Sheet, 338, 106);
    EXPECT_LT(Channel(Left, 16), 20);
    EXPECT_GT(Channel(Left, 0), 235);
    EXPECT_GT(Channel(Right, 16), 235);
    // Ink of the two checked boxes, none in the unchecked one.
    auto Ink = [&](int X0) {
        int N = 0;
        for (int Y = 92; Y < 116; ++Y)
            for (int X = X0 + 2; X < X0 + 26; ++X)
                N += AtControl(Form, Form->Sheet, X, Y) != 0xFFFFFFu &&
                     AtControl(Form, Form->Sheet, X, Y) != 0x000000u;
        return N;
    };
    EXPECT_GT(Ink(364), 10);
    EXPECT_GT(Ink(404), 10);
    EXPECT_EQ(Ink(444), 0);
}

TEST_F(ReportObjectsX11Test, TickingTheGradientBoxRedrawsTheSample) {
    TfrRoundRectView View;
    View.FillColor = 0xFF0000; // blue (BGR): the begin colour
    View.ShadowColor = 0x0000FF; // red: the end colour
    auto* Form = new TfrRoundRectForm(nullptr);
    struct TFree {
        TForm* F;
        ~TFree() { F->Free(); }
    } Free{Form};
    Form->Fill(&View);
    Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Form->GetHandle()); }));
    // Before: the shadowed sample on the button face, its body in the fill.
    TPaintBox* Sample = Form->Sample;
    const int W = Sample->GetWidth(), H = Sample->GetHeight();
    ASSERT_TRUE(PumpUntil([&] {
        return Grab(Form) && AtControl(Form, Sample, 2, 2) == Rgb(clBtnFace) &&
               AtControl(Form, Sample, W / 2, H / 2) == 0x0000FFu;
    }));
    Snapshot(Form, "round-rect-editor.png");
    ASSERT_FALSE(Form->GradientBox->GetChecked());
    const TPoint Box = Form->ScreenToClient(Form->GradientBox->ClientToScreen(TPoint{6, 8}));
    ASSERT_TRUE(ClickOnDisplay(Form->GetHandle(), Box.X, Box.Y, 1));
    ASSERT_TRUE(PumpUntil([&] { return Form->GradientBox->GetChecked(); }));
    ASSERT_TRUE(PumpUntil([&] {
        return Grab(Form) && Channel(AtControl(Form, Sample, 0, H / 2), 0) > 235 &&
               Channel(AtControl(Form, Sample, W - 1, H / 2), 16) > 235;
    })) << std::hex << AtControl(Form, Sample, 0, H / 2) << " " << AtControl(Form, Sample, W - 1, H / 2);
    EXPECT_LT(Channel(AtControl(Form, Sample, 0, H / 2), 16), 20);
    EXPECT_LT(Channel(AtControl(Form, Sample, W - 1, H / 2), 0), 20);
    EXPECT_TRUE(Form->GradientPanel->GetVisible());
    EXPECT_FALSE(Form->ShadowPanel->GetVisible());
    Snapshot(Form, "round-rect-editor-gradient.png");
}

// The demo's "Embedded document..." button opens the editor on the held
// document; by the display's pointer its Insert and then its Edit each show
// one box, captioned as the editor, saying that embedded documents cannot
// be made or opened here, wide enough for its text; Close keeps the
// document as it was.
TEST_F(ReportObjectsX11Test, TheDocumentEditorsInsertAndEditSayNothingCanBeMadeOrOpened) {
    frInitReportObjects();
    struct TDone {
        ~TDone() { frDoneReportObjects(); }
    } Done;
    auto* Form = new TReportObjectsForm(nullptr);
    struct TFree {
        TForm* F;
        ~TFree() { F->Free(); }
    } Free{Form};
    Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Form->GetHandle()); }));
    const std::vector<Byte> Before = Form->Document->OleContainer->GetData();
    auto Click = [](TCustomForm* On, TControl* C) {
        const TPoint P = On->ScreenToClient(C->ClientToScreen(TPoint{C->GetWidth() / 2, C->GetHeight() / 2}));
        return ClickOnDisplay(On->GetHandle(), P.X, P.Y, 1);
    };
    auto Editor = []() -> TfrOleForm* {
        TfrOleForm* E = frOleForm();
        return E != nullptr && Screen->GetActiveForm() == E && IsOnDisplay(E->GetHandle()) ? E : nullptr;
    };
    std::vector<std::string> Said;
    bool Fits = true;
    // A box of the editor's: its text kept and measured, a picture of it
    // kept, its OK clicked.
    auto Answered = [&] {
        TCustomForm* Box = Screen->GetActiveForm();
        if (Box == nullptr || Box == frOleForm() || Box->GetCaption() != "OLE object" ||
            !IsOnDisplay(Box->GetHandle()))
            return false;
        auto* Message = dynamic_cast<TLabel*>(Box->FindComponent("Message"));
        auto* Ok = dynamic_cast<TControl*>(Box->FindComponent("OK"));
        if (Message == nullptr || Ok == nullptr) return false;
        Said.push_back(Message->GetCaption());
        TCanvas* C = Box->GetCanvas();
        C->GetFont()->Assign(Message->GetFont());
        const int Need = C->TextWidth(Message->GetCaption());
        Fits = Fits && Message->GetWidth() >= Need && Message->GetLeft() + Need <= Box->GetClientWidth() &&
               Message->GetTop() + Message->GetHeight() <= Ok->GetTop();
        Snapshot(static_cast<TForm*>(Box), "embedded-document-message.png");
        return Click(Box, Ok);
    };
    const std::vector<std::function<bool()>> Steps = {
        [&] { return Editor() != nullptr && Click(Editor(), Editor()->InsertButton); }, Answered,
        [&] { return Editor() != nullptr && Click(Editor(), Editor()->EditButton); },   Answered,
        [&] { return Editor() != nullptr && Click(Editor(), Editor()->CloseButton); },
    };
    size_t Next = 0;
    auto* Walker = new TTimer(Form);
    Walker->SetInterval(20);
    Walker->SetOnTimer([&](TObject*) {
        if (Next < Steps.size() && Steps[Next]()) ++Next;
    });
    Walker->SetEnabled(true);
    ASSERT_TRUE(Click(Form, Form->DocumentButton));
    EXPECT_TRUE(PumpUntil([&] { return Next == Steps.size() && frOleForm() && !frOleForm()->GetVisible(); }))
        << "stopped at step " << Next;
    Walker->SetEnabled(false);
    const std::string Text = "Embedded documents of other programs cannot be made or opened here.";
    EXPECT_EQ(Said, std::vector<std::string>(2, Text));
    EXPECT_TRUE(Fits) << "the box holds its text";
    EXPECT_EQ(Form->Document->OleContainer->GetData(), Before);
}
