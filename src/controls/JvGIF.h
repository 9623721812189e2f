// The GIF picture: one or more frames of a GIF file, each decoded on demand
// into a bitmap. Loads and saves the GIF byte format, converts to and from
// bitmaps, draws the current frame with its transparent colour, and works
// with the clipboard ("JvGIF Image" holds the GIF behind a 4-byte length).
//
// GIF file, as read and written (little-endian):
//   0  "GIF" and the version, "87a" (1) or "89a" (2)
//   6  screen width 2 | height 2 | packed 1 (bit 7 global table, bits 4-6
//      colour resolution - 1, bits 0-2 table bits - 1) | background index 1 |
//      pixel aspect 1
//   13 global colour table: 3 x 2^bits bytes (red, green, blue)
//   then blocks, zero bytes between them skipped:
//   0x21 label body     extension: 0xF9 graphic control (6 bytes: size 4,
//                       flags (bits 2-4 disposal, bit 0 transparent),
//                       delay 2 (1/100 s), transparent index, 0);
//                       0x01 plain text (13 bytes, then sub-blocks);
//                       0xFF application (12 bytes: size 11, identifier 8,
//                       code 3; then sub-blocks); 0xFE comment (sub-blocks)
//   0x2C descriptor     image: left 2 | top 2 | width 2 | height 2 | packed 1
//                       (bit 7 local table, bit 6 interlaced, bits 0-2 bits
//                       - 1), the local table, then the code stream
//                       (JvGIFCodec.h), kept and written back byte for byte
//   0x3B                trailer
// Sub-blocks: a length byte 1..255 and that many bytes, ended by a zero
// byte. The looping extension is an application extension "NETSCAPE2.0"
// (or "ANIMEXTS1.0") whose first sub-block is 1, count low, count high.
// Inside other streams (form data, the clipboard) the file follows its
// length as 4 bytes.
#pragma once

#include "controls/JvGIFCodec.h"
#include "platform/vcl/Graphics.h"

#include <memory>
#include <vector>

class TJvGIFImage;
class TJvGIFFrame;
class TJvAni;

// Tolerate damaged files: a frame with bad data loads as far as it goes and
// is marked corrupt.
extern bool GIFTolerateCorruption;

// Repeat counts above this are read as this.
constexpr Word MaxGIFRepeatCount = 30000;

// The file-level data, shared between pictures assigned from one another.
struct TGIFData {
    TGIFData();
    ~TGIFData();
    TStringList* Comment;
    Byte AspectRatio = 0;
    Integer BitsPerPixel = 0;
    Integer ColorResBits = 0;
    TGIFColorTable ColorMap;
};

// A frame's data, shared between frames assigned from one another.
struct TGIFItem {
    TGIFBytes ZipData; // the code stream as in the file
    Integer Width = 0, Height = 0;
    Byte PackedFields = 0;
    Integer BitsPerPixel = 0;
    TGIFColorTable ColorMap;
};

enum TGIFExtensionType { etGraphic, etPlainText, etApplication, etComment };

// One extension block of a frame.
class TExtension : public TPersistent {
    K_CLASS(TExtension, TPersistent)
public:
    TExtension();
    ~TExtension() override;
    void Assign(TPersistent* Source) override;

    TGIFExtensionType Kind = etGraphic;
    // The data sub-blocks, one line each; null for none.
    std::unique_ptr<TStringList> Data;
    // The fixed bytes after the label, block size first (6, 13 or 12).
    Byte Fixed[13] = {};
    Integer FixedSize() const;
};

class TJvGIFFrame : public TPersistent {
    K_CLASS(TJvGIFFrame, TPersistent)
public:
    explicit TJvGIFFrame(TJvGIFImage* AOwner = nullptr);
    ~TJvGIFFrame() override;
    void Assign(TPersistent* Source) override;
    // Draws the frame stretched into Rect, leaving its transparent colour
    // out when Transparent is set.
    void Draw(TCanvas* ACanvas, const TRect& Rect, bool Transparent);
    void ResetFrame();

    // The decoded picture, made on first use (and cached).
    TBitmap* GetBitmap();
    Integer GetWidth();
    Integer GetHeight();
    TPoint GetTopLeft() const { return FTopLeft; }
    void SetTopLeft(TPoint Value);
    bool GetInterlaced() const { return FInterlaced; }
    bool GetCorrupt() const { return FCorrupt; }
    bool GetGrayScale() const { return FGrayScale; }
    void SetGrayScale(bool Value) { FGrayScale = Value; }
    TColor GetTransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor Value) { FTransparentColor = Value; }
    Word GetAnimationDelay() const { return FAnimationDelay; }
    void SetAnimationDelay(Word Value) { FAnimationDelay = Value; }
    Byte GetDisposalMethod() const { return FDisposal; }
    void SetDisposalMethod(Byte Value) { FDisposal = static_cast<Byte>(Value & 7); }
    bool GetLocalColors() const { return FLocalColors; }
    Integer GetColorCount() const;
    const TGIFColorTable& GetColorTable() const;
    const TGIFBytes& GetCodeStream() const { return FItem->ZipData; }
    // The lines of the frame's last comment extension (one is made when
    // there is none).
    TStrings* GetComment();
    void SetComment(TStrings* Value);
    Integer GetExtensionCount() const { return static_cast<Integer>(FExtensions.size()); }
    TExtension* GetExtension(Integer Index) const {
        return FExtensions.at(static_cast<std::size_t>(Index)).get();
    }
    TJvGIFImage* GetOwner() const { return FOwner; }

    // Before saving: a graphic-control extension made or brought up to date
    // from delay, transparent colour and disposal; empty comments dropped.
    void SyncGraphicControl();
    // Encodes the bitmap into the code stream (reduced to 256 colours when
    // it has more). EInvalidGraphicOperation "No GIF Data to write" without
    // a bitmap.
    void EncodeBitmap();

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    friend class TJvGIFImage;
    friend struct TGIFReader;
    friend struct TGIFWriter;
    TStringList* FindComment(bool Create);
    void NewItem();

    TJvGIFImage* FOwner;
    std::unique_ptr<TBitmap> FBitmap;
    std::shared_ptr<TGIFItem> FItem;
    std::vector<std::unique_ptr<TExtension>> FExtensions;
    TPoint FTopLeft{0, 0};
    bool FInterlaced = false;
    bool FCorrupt = false;
    bool FGrayScale = false;
    TColor FTransparentColor = clNone;
    Word FAnimationDelay = 0;
    Byte FDisposal = 0;
    bool FLocalColors = false;
};

class TJvGIFImage : public TGraphic {
    K_CLASS(TJvGIFImage, TGraphic)
public:
    TJvGIFImage();
    ~TJvGIFImage() override;

    void Assign(TPersistent* Source) override;
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    bool GetEmpty() const override;
    Integer GetWidth() const override;
    Integer GetHeight() const override;
    // EInvalidGraphicOperation "Cannot change the Size of a GIF image".
    void SetWidth(Integer Value) override;
    void SetHeight(Integer Value) override;
    // The rest of the stream as a GIF file; frame 0 is decoded at once.
    void LoadFromStream(TStream* Stream) override;
    // The GIF file alone. EInvalidGraphicOperation "No GIF Data to write"
    // without frames.
    void SaveToStream(TStream* Stream) override;
    // The form-data form: a 4-byte length, then the file.
    void ReadData(TStream* Stream) override;
    void WriteData(TStream* Stream) override;
    // The clipboard: "JvGIF Image" when it holds one (not decoded; frame 0's
    // bitmap replaced by the clipboard's bitmap when there is one), else a
    // bitmap of AFormat.
    void LoadFromClipboardFormat(UINT AFormat) override;
    // Frame 0's bitmap, and "JvGIF Image" when every frame has its code
    // stream. Requires: the clipboard is open and emptied.
    void SaveToClipboardFormat() override;
    bool GetTransparent() const override;
    // True only for a picture sharing this one's data.
    bool Equals(const TJvGIFImage* Other) const { return Other != nullptr && Other->FData == FData; }

    void ResetImage();
    // A new frame assigned from Graphic; it becomes current. Its index.
    virtual Integer AppendFrame(TGraphic* Graphic);
    // The current frame's bitmap (frame 0 when the index is outside); an
    // empty picture first gets an empty frame.
    TBitmap* CurrentBitmap();
    void RecalcScreenSize();
    // Encodes every frame that has no code stream; with ReDecode a frame
    // whose bitmap has no palette is decoded again from the new data.
    void EncodeAllFrames(bool ReDecode);

    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TJvGIFFrame* GetFrame(Integer Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
    Integer GetFrameIndex() const { return FFrameIndex; }
    void SetFrameIndex(Integer Value);
    Integer GetVersion() const { return FVersion; }
    Integer GetScreenWidth() const { return FScreenWidth; }
    Integer GetScreenHeight() const { return FScreenHeight; }
    TColor GetBackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value) { FBackgroundColor = Value; }
    bool GetLooping() const { return FLooping; }
    void SetLooping(bool Value) { FLooping = Value; }
    Word GetRepeatCount() const { return FRepeatCount; }
    void SetRepeatCount(Word Value) { FRepeatCount = Value; }
    bool GetCorrupt() const { return FCorrupt; }
    TStrings* GetComment() const;
    const TGIFColorTable& GetColorTable() const { return FData->ColorMap; }
    Byte GetAspectRatio() const { return FData->AspectRatio; }

    // Told of every decode and encode step.
    TGIFProgress OnProgress;

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    friend class TJvGIFFrame;
    friend struct TGIFReader;
    friend struct TGIFWriter;
    void AssignFromAni(TJvAni* Ani);
    void ClearItems();
    void ReadGIF(TStream* Stream, Int64 Size, bool Decode);
    void WriteGIF(TStream* Stream, bool WithLength);

    std::shared_ptr<TGIFData> FData;
    Integer FVersion = 0;
    std::vector<TJvGIFFrame*> FItems;
    Integer FFrameIndex = -1;
    Integer FScreenWidth = 0, FScreenHeight = 0;
    TColor FBackgroundColor = clNone;
    bool FLooping = false;
    bool FCorrupt = false;
    Word FRepeatCount = 1;
};

// The clipboard format "JvGIF Image".
UINT CF_JVGIF();
