// TMetafile: a graphic holding a metafile's bytes (enhanced, or Windows
// when loaded so), kept exactly as loaded or recorded so that saving writes
// them back unchanged; drawing plays them through the canvas's DC.
// TMetafileCanvas: a canvas whose drawing is recorded into a metafile; the
// metafile takes the records when the canvas is freed.
#pragma once

#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <vector>

class TMetafile : public TGraphic {
    K_CLASS(TMetafile, TGraphic)
public:
    TMetafile() = default;

    void Assign(TPersistent* Source) override;
    bool GetEmpty() const override { return FData.empty(); }
    // Pixels of a 96-dpi screen; before recording they fix the picture's frame.
    Integer GetWidth() const override { return FWidth; }
    Integer GetHeight() const override { return FHeight; }
    void SetWidth(Integer Value) override;
    void SetHeight(Integer Value) override;
    // Takes the rest of Stream; EInvalidGraphic "Invalid metafile" unless it
    // holds an enhanced or a Windows metafile.
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

    void Clear();
    bool GetEnhanced() const { return FEnhanced; }
    // False turns an enhanced picture into a Windows metafile (saving then
    // writes those bytes); a Windows metafile stays as it is.
    void SetEnhanced(bool Value);
    // The records as loaded or recorded.
    const std::vector<std::uint8_t>& GetData() const { return FData; }
    // Takes recorded or loaded bytes; false (and nothing changed) unless
    // they hold a metafile.
    bool SetData(std::vector<std::uint8_t> Data);

private:
    std::vector<std::uint8_t> FData;
    bool FEnhanced = true;
    Integer FWidth = 0;
    Integer FHeight = 0;
};

class TMetafileCanvas : public TCanvas {
    K_CLASS(TMetafileCanvas, TCanvas)
public:
    // ReferenceDevice: the device the drawing is measured on (null: the screen).
    TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice);
    ~TMetafileCanvas() override;

private:
    TMetafile* FMetafile;
};

// Source drawn stretched onto a new recording of Width x Height pixels,
// which Dest takes (a picture at another resolution stays vector drawing).
void StretchMetafile(TMetafile* Source, TMetafile* Dest, Integer Width, Integer Height);

// The enhanced picture's frame rectangle (0.01 mm, inclusive as stored);
// false for an empty or Windows metafile.
bool GetMetafileFrame(const TMetafile* Metafile, TRect& Frame);
// The enhanced picture in the Windows metafile form without the placeable
// header, mapped anisotropically: its first record sets mapping mode 8, the
// window origin and extent follow, so the reader scales the picture to any
// box it is played into. Empty for an empty or Windows metafile.
std::vector<std::uint8_t> MetafileToAnisotropicWMF(const TMetafile* Metafile);

// The picture as a device-independent bitmap of 24 bits per pixel behind a
// 12-byte core header: header size 12 (u32), width, height, planes, bit
// count (u16 each, little-endian), then the rows bottom-up, each padded to
// four bytes; the form a picture takes inside a metafile-less document. A
// picture of another pixel format is converted first.
std::vector<std::uint8_t> BitmapCoreDIB(TBitmap* Bitmap);
