// TJPEGImage: a graphic holding JPEG data (JFIF, baseline or progressive),
// decoded on demand into a bitmap and encoded from one through the JPEG
// library. The data kept is exactly the bytes of one JPEG stream: from the
// SOI marker (FF D8) to the end of what the stream held. Every error the
// codec reports raises EJPEG "JPEG error #<code>" (the codec's message code);
// its warnings (a truncated scan, a bad marker inside entropy data) are
// accepted and the image is decoded as far as it goes. Decoding refuses
// data whose header claims more than 64M pixels, or more than 4M pixels and
// over 1024 pixels for each byte of coded image data (comments and other
// marker segments do not count) (JERR_IMAGE_TOO_BIG), and stops a
// multi-scan file past a few hundred scans (JERR_BAD_PROGRESSION): each
// would cost seconds of work and much memory on a few bytes of input.
// Drawing decodes no larger than the rectangle needs (the codec's 1/2, 1/4
// and 1/8 scales) and keeps nothing, unless the bitmap was asked for.
#pragma once

#include "platform/vcl/Graphics.h"

#include <memory>
#include <vector>

K_EXCEPTION(EJPEG, EInvalidGraphic);

enum TJPEGPerformance { jpBestQuality, jpBestSpeed };
K_ENUM_INFO(TJPEGPerformance, jpBestQuality, jpBestSpeed)
enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };
K_ENUM_INFO(TJPEGScale, jsFullSize, jsHalf, jsQuarter, jsEighth)
enum TJPEGPixelFormat { jf24Bit, jf8Bit };
K_ENUM_INFO(TJPEGPixelFormat, jf24Bit, jf8Bit)

class TJPEGImage : public TGraphic {
    K_CLASS(TJPEGImage, TGraphic)
public:
    TJPEGImage() = default;
    ~TJPEGImage() override;

    void Assign(TPersistent* Source) override;
    bool GetEmpty() const override { return FData.empty() && !FBitmap; }
    Integer GetWidth() const override;
    Integer GetHeight() const override;
    // A JPEG's size comes from its data; these raise EInvalidGraphicOperation.
    void SetWidth(Integer) override;
    void SetHeight(Integer) override;
    // Takes the rest of Stream; the header is read at once (EJPEG when bad).
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

    // Encodes the bitmap when there is no data yet (after Assign of a bitmap
    // or a change of the compression settings).
    void JPEGNeeded();
    // Decodes the data into the bitmap when there is none.
    void DIBNeeded();
    void Compress() { JPEGNeeded(); }
    // The decoded image (owned by the JPEG image).
    TBitmap* GetBitmap();

    Integer GetCompressionQuality() const { return FQuality; }
    // 1 .. 100; a change drops the encoded data of an assigned bitmap.
    void SetCompressionQuality(Integer Value);
    bool GetGrayscale() const { return FGrayscale; }
    void SetGrayscale(bool Value);
    TJPEGScale GetScale() const { return FScale; }
    void SetScale(TJPEGScale Value);
    TJPEGPixelFormat GetPixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TJPEGPixelFormat Value);
    TJPEGPerformance GetPerformance() const { return FPerformance; }
    void SetPerformance(TJPEGPerformance Value);
    bool GetProgressiveEncoding() const { return FProgressiveEncoding; }
    void SetProgressiveEncoding(bool Value);
    bool GetProgressiveDisplay() const { return FProgressiveDisplay; }
    void SetProgressiveDisplay(bool Value) { FProgressiveDisplay = Value; }
    bool GetSmoothing() const { return FSmoothing; }
    void SetSmoothing(bool Value) { FSmoothing = Value; }
    // The data's progressive flag (after a load).
    bool GetProgressive() const { return FProgressive; }

    const std::vector<Byte>& GetData() const { return FData; }

    // Pixels the JPEG images of the process hold decoded (kept bitmaps and
    // decodes in progress), now and at most since the last reset: what
    // drawing pictures costs, for measurements and tests.
    static UInt64 DecodedPixelsHeld();
    static UInt64 DecodedPixelsPeak();
    static void ResetDecodedPixelsPeak();

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    void ReadHeader();
    // The data decoded at 1/ScaleDenom; counted as held until it is freed.
    std::unique_ptr<TBitmap> Decode(int ScaleDenom) const;
    void FreeBitmap();
    void DataChanged();
    template <typename T> void SetDecodeOption(T& Field, T Value);

    std::vector<Byte> FData;
    TBitmap* FBitmap = nullptr;
    UInt64 FBitmapPixels = 0; // of FBitmap, when decoded here
    Integer FWidth = 0;
    Integer FHeight = 0;
    bool FProgressive = false;
    bool FGrayscaleData = false;
    Integer FQuality = 90;
    bool FGrayscale = false;
    TJPEGScale FScale = jsFullSize;
    TJPEGPixelFormat FPixelFormat = jf24Bit;
    TJPEGPerformance FPerformance = jpBestQuality;
    bool FProgressiveEncoding = false;
    bool FProgressiveDisplay = false;
    bool FSmoothing = true;
};

// The JPEG quality used when a picture is saved without a setting of its own.
extern Integer JPEGDefaultQuality;
