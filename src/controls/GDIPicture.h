// A picture that keeps an image file's bytes exactly as loaded and decodes
// them through the 2-D library only to measure or draw them. Windows bitmaps
// draw through the framework's bitmap with their bottom-left colour
// transparent; other formats through the library, stretched. In a form
// stream the picture is the binary property "Data": the file's bytes and
// nothing else, written only when the picture is not empty.
#pragma once

#include "platform/vcl/Graphics.h"

class TMemoryStream;
class TFiler;

class TGDIPPicture : public TGraphic {
    K_CLASS(TGDIPPicture, TGraphic)
public:
    TGDIPPicture();
    ~TGDIPPicture() override;
    static void Published(TPublisher& P);

    void Assign(TPersistent* Source) override;
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    bool GetEmpty() const override { return FIsEmpty; }
    Integer GetWidth() const override { return FWidth; }
    Integer GetHeight() const override { return FHeight; }
    void SetWidth(Integer) override {}
    void SetHeight(Integer) override {}
    // Errors leave the picture empty and are not passed on.
    void LoadFromFile(const AnsiString& FileName) override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    // The picture has no clipboard form of its own: both do nothing.
    void LoadFromClipboardFormat(UINT) override {}
    void SaveToClipboardFormat() override {}
    // An RT_RCDATA resource of the module; a missing one changes nothing.
    void LoadFromResourceName(HINSTANCE Instance, const AnsiString& Name);
    // Measures the image: false when there is nothing to measure.
    bool ReadImageSize();

    TNotifyEvent GetOnClear() const { return FOnClear; }
    void SetOnClear(const TNotifyEvent& Value) { FOnClear = Value; }
    // The bytes as loaded.
    TMemoryStream* GetData() const { return FDatastream; }

protected:
    void DefineProperties(TFiler* Filer) override;
    void ReadData(TStream* Stream) override;
    void WriteData(TStream* Stream) override;

private:
    TMemoryStream* FDatastream = nullptr;
    bool FIsEmpty = true;
    Integer FWidth = 0;
    Integer FHeight = 0;
    TNotifyEvent FOnClear;
};
