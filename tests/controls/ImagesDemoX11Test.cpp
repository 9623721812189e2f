// The image controls demo form on a real display (for example under
// xvfb-run); skipped without one. The form is read back from the X server;
// the pointer moves and clicks through the XTest extension, so the buttons
// see the display's own events.
#include "../../tools/images-demo/ImagesDemoForm.h"
#include "../platform/vcl/VclDemoX11Support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class ImagesDemoX11Test : public TX11DemoTest {
protected:
    void SetUp() override {
        TX11DemoTest::SetUp();
        if (!FStarted) return;
        Form = new TImagesDemoForm(Application);
        Form->AfterConstruction();
        Form->Show();
    }
    bool Grab() { return TX11DemoTest::Grab(Form); }
    // The grabbed pixels of a control's rectangle on the form, row by row.
    std::vector<std::uint32_t> PixelsOf(TControl* C) const {
        std::vector<std::uint32_t> P;
        for (int Y = C->GetTop(); Y < C->GetTop() + C->GetHeight(); ++Y)
            for (int X = C->GetLeft(); X < C->GetLeft() + C->GetWidth(); ++X)
                P.push_back(At(X, Y));
        return P;
    }
    int Count(TControl* C, TColor Color) const {
        int N = 0;
        for (std::uint32_t P : PixelsOf(C))
            N += P == Rgb(Color);
        return N;
    }
    // A pixel of a control, in the control's own coordinates.
    std::uint32_t AtIn(TControl* C, int X, int Y) const { return At(C->GetLeft() + X, C->GetTop() + Y); }
    bool Shown() {
        return PumpUntil([&] { return IsOnDisplay(Form->GetHandle()) && Grab(); });
    }
    TImagesDemoForm* Form = nullptr;
};

TEST_F(ImagesDemoX11Test, EveryButtonReachesTheDisplay) {
    ASSERT_TRUE(Shown());
    // Each enabled button shows its caption in the text colour; the disabled
    // one shows its caption embossed instead.
    std::vector<TControl*> Enabled{Form->Ok, Form->Stock, Form->Flat, Form->Transparent, Form->Push};
    EXPECT_TRUE(PumpUntil([&] {
        if (!Grab()) return false;
        for (TControl* C : Enabled)
            if (Count(C, clBtnText) == 0) return false;
        return Count(Form->Disabled, clBtnShadow) > 0;
    })) << "every button is painted";
    for (TControl* C : Enabled)
        EXPECT_GT(Count(C, clBtnText), 0) << C->ClassName();
    EXPECT_EQ(Count(Form->Disabled, clBtnText), 0);
    EXPECT_GT(Count(Form->Disabled, clBtnHighlight), 0) << "the emboss's light edge";
    EXPECT_GT(Count(Form->Disabled, clBtnShadow), 0) << "the emboss's dark face";
    // The OK kind with an empty caption shows its stock image: a green tick.
    int Green = 0;
    for (std::uint32_t P : PixelsOf(Form->Ok)) {
        const int R = (P >> 16) & 0xFF, G = (P >> 8) & 0xFF, B = P & 0xFF;
        Green += G > 0x60 && G > R + 0x30 && G > B + 0x30;
    }
    EXPECT_GT(Green, 10) << "the OK kind's stock image";
}

TEST_F(ImagesDemoX11Test, ARealClickFiresOnClickOnce) {
    struct TCase {
        const char* What;
        TControl* Button;
        TModalResult FormResult; // the form's after the click
    };
    ASSERT_TRUE(Shown());
    const TCase Cases[] = {
        {"image button with a stock image", Form->Stock, mrNone},
        {"transparent button", Form->Transparent, mrNone},
        {"push button", Form->Push, mrNone},
        {"the OK kind", Form->Ok, mrOk},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Form->Clicks = 0;
        Form->LastClicked = nullptr;
        bool Sent = false;
        ASSERT_TRUE(PumpUntil([&] {
            if (!Sent)
                Sent = ClickOnDisplay(Form->GetHandle(), C.Button->GetLeft() + C.Button->GetWidth() / 2,
                                      C.Button->GetTop() + C.Button->GetHeight() / 2, 1);
            return Sent;
        }));
        EXPECT_TRUE(PumpUntil([&] { return Form->Clicks > 0; })) << "the click reaches the button";
        // Whatever is still on its way arrives before the count is read.
        for (int I = 0; I < 20; ++I) {
            Application->ProcessMessages();
            GetWinBackend()->Pump(10);
        }
        EXPECT_EQ(Form->Clicks, 1);
        EXPECT_EQ(Form->LastClicked, C.Button);
        EXPECT_EQ(Form->GetModalResult(), C.FormResult);
    }
}

#ifdef KELDRO_HAVE_XTEST
TEST_F(ImagesDemoX11Test, HoverShowsTheFlatButtonsFrame) {
    TJvImgBtn* Flat = Form->Flat;
    ASSERT_TRUE(Shown());
    const int W = Flat->GetWidth(), H = Flat->GetHeight();
    // At rest: no frame, the face colour to the edges.
    auto AtRest = [&] {
        return AtIn(Flat, 0, 0) == Rgb(clBtnFace) && AtIn(Flat, W - 1, H - 1) == Rgb(clBtnFace) &&
               Count(Flat, clBtnText) > 0;
    };
    EXPECT_TRUE(PumpUntil([&] { return Grab() && AtRest(); })) << "flat, without a frame";
    const std::vector<std::uint32_t> Before = PixelsOf(Flat);
    ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), Flat->GetLeft() + W / 2, Flat->GetTop() + H / 2));
    EXPECT_TRUE(PumpUntil([&] { return Flat->GetMouseInControl(); })) << "the pointer enters";
    EXPECT_TRUE(PumpUntil([&] {
        return Grab() && AtIn(Flat, 0, 0) == Rgb(clBtnHighlight) &&
               AtIn(Flat, W - 1, H - 1) == Rgb(clBtnShadow);
    })) << "the raised frame under the pointer";
    EXPECT_NE(PixelsOf(Flat), Before);
    EXPECT_EQ(AtIn(Flat, W / 2, 0), Rgb(clBtnHighlight)) << "top edge";
    EXPECT_EQ(AtIn(Flat, 0, H / 2), Rgb(clBtnHighlight)) << "left edge";
    EXPECT_EQ(AtIn(Flat, W / 2, H - 1), Rgb(clBtnShadow)) << "bottom edge";
    EXPECT_EQ(AtIn(Flat, W - 1, H / 2), Rgb(clBtnShadow)) << "right edge";
    // Away again: the frame goes.
    ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), 400, 110));
    EXPECT_TRUE(PumpUntil([&] { return !Flat->GetMouseInControl() && Grab() && AtRest(); }));
    EXPECT_EQ(PixelsOf(Flat), Before);
}
#endif

TEST_F(ImagesDemoX11Test, TheLedShowsItsStatusColour) {
    TJvLED* Led = Form->Led;
    ASSERT_TRUE(Shown());
    // (6, 4) lies on the lamp's body, which takes the status colour.
    EXPECT_TRUE(PumpUntil([&] { return Grab() && AtIn(Led, 6, 4) == Rgb(Led->GetColorOn()); })) << "lit";
    EXPECT_GT(Count(Led, Led->GetColorOn()), 20);
    EXPECT_EQ(Count(Led, Led->GetColorOff()), 0);
    Led->SetStatus(false);
    EXPECT_TRUE(PumpUntil([&] { return Grab() && AtIn(Led, 6, 4) == Rgb(Led->GetColorOff()); })) << "off";
    EXPECT_EQ(Count(Led, Led->GetColorOn()), 0);
}

TEST_F(ImagesDemoX11Test, TheGifShowsTheColoursWritten) {
    TImage* Gif = Form->Gif;
    ASSERT_TRUE(Shown());
    ASSERT_NE(nullptr, dynamic_cast<TJvGIFImage*>(Gif->GetPicture()->GetGraphic()));
    auto Matches = [&] {
        for (int Y = 0; Y < TImagesDemoForm::GifSize; ++Y)
            for (int X = 0; X < TImagesDemoForm::GifSize; ++X)
                if (AtIn(Gif, X, Y) != Rgb(TImagesDemoForm::GifColorAt(X, Y))) return false;
        return true;
    };
    EXPECT_TRUE(PumpUntil([&] { return Grab() && Matches(); })) << "every pixel as written";
    EXPECT_EQ(AtIn(Gif, 0, 0), Rgb(TImagesDemoForm::GifPaper));
    EXPECT_EQ(AtIn(Gif, TImagesDemoForm::GifSquare, 0), Rgb(TImagesDemoForm::GifInk));
}

} // namespace
