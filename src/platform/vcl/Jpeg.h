// TJPEGImage: a graphic holding JPEG data (JFIF, baseline or progressive),
// decoded on demand into a bitmap and encoded from one through the JPEG
// library. The data kept is exactly the bytes of one JPEG stream: from the
// SOI marker (FF D8) to the end of what the stream held. Every error the
// codec reports raises EJPEG "JPEG error #<code>" (the codec's message code);
// its warnings (a truncated scan, a bad marker inside entropy data) are
// accepted and the image is decoded as far as it goes. Decoding refuses
// data whose header claims more than 64M pixels, or more than 4M pixels and
// over 1024 pixels for each byte of coded image data (comments and other
// marker segments do not count) (JERR_IMAGE_TOO_BIG), and refuses a file
// of more than 64 scans before decoding any (JERR_BAD_PROGRESSION): each
// would cost seconds of work and much memory on a few bytes of input.
// Drawing decodes no larger than the rectangle needs (the codec's 1/2, 1/4
// and 1/8 scales) and keeps that picture, one for each scale drawn, until
// the data or a decoding option changes, so drawing again at a size that
// needs a scale drawn before decodes nothing; on a screen or a bitmap it
// keeps the picture stretched to the last rectangle as well, so a repaint
// at that size is a copy. What drawing keeps is held to one budget across
// all images of the process: to make room, the decodes at scales other than
// the last drawn go first, then the decodes of the images drawn least
// recently (their copies at the drawn size still repaint them), then those
// copies too (they decode again when next drawn). A copy at the drawn size
// is made only as large as a bitmap may be: a picture drawn larger is
// stretched from its decode onto what the canvas shows. Once the whole
// bitmap was asked for, drawing uses it.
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
    bool GetEmpty() const override { return FData.Empty() && !FBitmap; }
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

    const std::vector<Byte>& GetData() const { return FData.Bytes(); }

    // Pixels the JPEG images of the process hold decoded (kept bitmaps and
    // decodes in progress), now and at most since the last reset: what
    // drawing pictures costs, for measurements and tests.
    static UInt64 DecodedPixelsHeld();
    static UInt64 DecodedPixelsPeak();
    static void ResetDecodedPixelsPeak();
    // Bytes of JPEG data the images of the process took in (loading and
    // encoding); assigning one image to another shares its bytes.
    static UInt64 DataBytesTaken();
    // Decodes the JPEG images of the process began, in all and at one scale
    // (jsHalf: at half the data's size, whatever the image's own Scale).
    static UInt64 DecodeCount();
    static UInt64 DecodeCountAt(TJPEGScale Scale);
    // Scans of JPEG data the codec began to read.
    static UInt64 ScansRead();
    // Pixels drawing keeps across the images of the process (their decodes
    // and the copies at the drawn size), and the most it may keep: drawing
    // an image drops what the least recently drawn others keep until its own
    // fit, their decodes before their copies; the image just drawn keeps
    // its own copy at the drawn size whatever its size. The budget starts
    // at 64M pixels (256 MB), the most one picture may decode to.
    // Requires: called on the GUI thread, as drawing is.
    static UInt64 KeptPixels();
    static UInt64 KeptPixelsBudget();
    // Drops what is kept beyond the new budget at once.
    static void SetKeptPixelsBudget(UInt64 Pixels);

    // Whether drawing now fills every pixel of its rectangle: JPEG data has
    // no transparency, unless a bitmap drawn transparently stands in for it;
    // false for data that drawing could not decode.
    bool GetOpaque() const;

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    void ReadHeader();
    // The data decoded at 1/ScaleDenom; counted as held until it is freed.
    // A failure's error number also goes to *Failed when given.
    std::unique_ptr<TBitmap> Decode(int ScaleDenom, int* Failed = nullptr) const;
    void FreeBitmap();
    void FreeDrawn();
    void FreeDecodeKept();
    // Drops the decodes kept at scales other than the last drawn.
    void FreeOtherScales();
    // The decode kept at 1/Denom, or null.
    TBitmap* KeptDecode(int Denom) const { return FDecodes[ScaleIndex(Denom)].get(); }
    static int ScaleIndex(int Denom) { return Denom >= 8 ? 3 : Denom >= 4 ? 2 : Denom >= 2 ? 1 : 0; }
    // Decodes at 1/Denom unless that is kept, making room for it and Extra
    // pixels more first; it becomes the scale last drawn.
    void DecodeKept(int Denom, UInt64 Extra);
    // Counts what this image keeps now: it joins the kept images as the most
    // recently drawn, or leaves them when it keeps nothing.
    void Recount();
    // Makes this image the most recently drawn one.
    void Touch();
    void Unlink();
    // Drops what the least recently drawn images other than Except keep
    // (decodes that have a copy at the drawn size first) until Pixels more
    // would fit the budget.
    static void MakeRoom(UInt64 Pixels, const TJPEGImage* Except);
    void DataChanged();
    template <typename T> void SetDecodeOption(T& Field, T Value);

    // The JPEG bytes, shared by images assigned from one another: never
    // changed in place, only replaced.
    class TData {
    public:
        bool Empty() const { return !FBytes || FBytes->empty(); }
        const Byte* Data() const { return FBytes ? FBytes->data() : nullptr; }
        std::size_t Size() const { return FBytes ? FBytes->size() : 0; }
        const std::vector<Byte>& Bytes() const;
        void Clear() { FBytes.reset(); }
        void Take(std::vector<Byte>&& Bytes);

    private:
        std::shared_ptr<const std::vector<Byte>> FBytes;
    };
    TData FData;
    TBitmap* FBitmap = nullptr;
    UInt64 FBitmapPixels = 0; // of FBitmap, when decoded here
    // The pictures drawing decoded, one for each scale 1/1, 1/2, 1/4 and
    // 1/8 (FDrawnPixels in all), the last drawn at 1/FDrawnDenom (0: none);
    // and that one stretched to the last screen or bitmap rectangle drawn
    // with stretch mode FSizedMode (not counted as decoded).
    std::unique_ptr<TBitmap> FDecodes[4];
    UInt64 FDrawnPixels = 0;
    int FDrawnDenom = 0;
    std::unique_ptr<TBitmap> FSized;
    int FSizedMode = 0;
    // Place among the images that keep drawn pictures (most recently drawn
    // first) and the pixels counted there for this one.
    TJPEGImage* FKeptPrev = nullptr;
    TJPEGImage* FKeptNext = nullptr;
    UInt64 FKeptPixels = 0;
    // The codec's error number for data drawing could not decode (0: none).
    int FDrawError = 0;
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

// While one lives, drawing keeps nothing of what it decodes: each picture is
// decoded, drawn and dropped (what an image already keeps is still used),
// and what other images keep stays. For drawing that is itself kept whole,
// as a preview keeps its pages: the pictures' own copies would only add to
// what is held, and a page drawn in the same order every time would drop
// the copy the next picture needs.
// Requires: used on the GUI thread, as drawing is.
class TJPEGKeepNothing {
public:
    TJPEGKeepNothing();
    ~TJPEGKeepNothing();
    TJPEGKeepNothing(const TJPEGKeepNothing&) = delete;
    TJPEGKeepNothing& operator=(const TJPEGKeepNothing&) = delete;

private:
    int FSaved;
};

// The JPEG quality used when a picture is saved without a setting of its own.
extern Integer JPEGDefaultQuality;
