// The image controls demo's form: image buttons of the standard OK kind
// (empty caption), one showing a stock image, flat and disabled; a transparent
// button; a push button; an LED lit in its on colour; and a GIF picture
// written in memory at start-up and read back through the GIF reader. The
// demo program shows the form; the real-display test builds the same form.
#pragma once

#include "controls/JvCustomButton.h"
#include "controls/JvGIF.h"
#include "controls/JvImageButton.h"
#include "controls/JvLED.h"
#include "controls/JvTransparentButton.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include <memory>

class TImagesDemoForm : public TForm {
    K_CLASS(TImagesDemoForm, TForm)
public:
    // The GIF's two colours, in 8 x 8 squares of a 32 x 32 picture.
    static constexpr TColor GifInk = 0x00A02818;   // RGB 0x1828A0
    static constexpr TColor GifPaper = 0x0040D0F0; // RGB 0xF0D040
    static constexpr int GifSize = 32, GifSquare = 8;
    static TColor GifColorAt(int X, int Y) {
        return ((X / GifSquare + Y / GifSquare) % 2) ? GifInk : GifPaper;
    }

    explicit TImagesDemoForm(TComponent* AOwner = nullptr) : TForm(AOwner) {
        SetCaption("Keldro image controls");
        SetBorderStyle(bsSingle);
        SetBounds(60, 40, 440, 160);
        SetClientWidth(420);
        SetClientHeight(120);
        SetColor(clBtnFace);

        Ok = MakeImageButton("", 10, 10);
        Ok->SetKind(bkOK);
        Stock = MakeImageButton("Again", 110, 10);
        Stock->SetImages(DefaultImgBtnImages());
        Stock->SetImageIndex(6); // the circling arrows of the Retry kind
        Flat = MakeImageButton("Flat", 210, 10);
        Flat->SetFlat(true);
        Disabled = MakeImageButton("Disabled", 310, 10);
        Disabled->SetEnabled(false);

        Transparent = new TJvTransparentButton(this);
        Transparent->SetParent(this);
        Transparent->SetBounds(10, 60, 90, 30);
        Transparent->SetCaption("Transparent");
        Transparent->SetOnClick(TNotifyEvent(this, &TImagesDemoForm::Counted));

        Push = new TJvCustomButton(this);
        Push->SetParent(this);
        Push->SetBounds(110, 60, 90, 30);
        Push->SetCaption("Push");
        Push->SetOnClick(TNotifyEvent(this, &TImagesDemoForm::Counted));

        Led = new TJvLED(this);
        Led->SetParent(this);
        Led->SetBounds(220, 66, 17, 17);
        // Lit: the body in its on colour (lime; red when off).
        Led->SetStatus(true);

        Gif = new TImage(this);
        Gif->SetParent(this);
        Gif->SetBounds(260, 60, GifSize, GifSize);
        std::unique_ptr<TJvGIFImage> Picture = MakeGif();
        Gif->GetPicture()->SetGraphic(Picture.get());
    }

    // Clicks of the image buttons, the transparent and the push button, and
    // the last control clicked.
    int Clicks = 0;
    TObject* LastClicked = nullptr;

    TJvImgBtn *Ok = nullptr, *Stock = nullptr, *Flat = nullptr, *Disabled = nullptr;
    TJvTransparentButton* Transparent = nullptr;
    TJvCustomButton* Push = nullptr;
    TJvLED* Led = nullptr;
    TImage* Gif = nullptr;

private:
    TJvImgBtn* MakeImageButton(const char* Caption, int X, int Y) {
        auto* B = new TJvImgBtn(this);
        B->SetParent(this);
        B->SetBounds(X, Y, 90, 30);
        B->SetCaption(Caption);
        B->SetOnClick(TNotifyEvent(this, &TImagesDemoForm::Counted));
        return B;
    }
    void Counted(TObject* Sender) {
        ++Clicks;
        LastClicked = Sender;
    }
    // The picture goes through the GIF writer into bytes and back through
    // the reader, as a GIF held in form data would.
    static std::unique_ptr<TJvGIFImage> MakeGif() {
        TBitmap Squares(GifSize, GifSize);
        Squares.SetPixelFormat(pf24bit);
        for (int Y = 0; Y < GifSize; ++Y)
            for (int X = 0; X < GifSize; ++X)
                Squares.GetCanvas()->SetPixel(X, Y, GifColorAt(X, Y));
        TJvGIFImage Written;
        Written.Assign(&Squares);
        TMemoryStream Bytes;
        Written.SaveToStream(&Bytes);
        Bytes.SetPosition(0);
        auto Read = std::make_unique<TJvGIFImage>();
        Read->LoadFromStream(&Bytes);
        return Read;
    }
};
