// TfrPictureView (kind 1): a picture held in the report or loaded from a
// data field or a file, drawn into the object's rectangle.
//
// Flags bits: 1 Stretched, 2 Center, 4 KeepAspect.
//
// Picture record, after the common record (frView.h):
//   graphic kind 1 (0 none, 1 bitmap, 2 metafile, 3 icon, 4 JPEG image) |
//   BlobType 1 (read when RecordVersion x 10 + RecordRevision > 10) |
//   end position int32 (absolute, just after the graphic's data) |
//   the graphic's own stream format (absent for kind 0)
//
// The script property PICTURE reads as a handle of the live picture table
// and, written, copies the image of the picture with that handle; a number
// that is no live picture's handle is refused. The script method
// LOADFROMFILE reads only a regular file, picks the graphic class by the
// name's extension before reading, refuses a file larger than any picture
// (EInvalidGraphic), reads no more than the file says it holds, and ends
// with EAbort when a Cancel is seen during a long read.
#pragma once

#include "platform/vcl/Graphics.h"
#include "report/engine/frView.h"

#include <vector>

class TPicture;
class TGraphic;

constexpr Byte btBMP = 0, btJPG = 1, btICO = 2, btWMF = 3;
constexpr Word flPictCenter = 2, flPictRatio = 4;

class TfrPictureView : public TfrView {
    K_CLASS(TfrPictureView, TfrView)
public:
    TfrPictureView();
    ~TfrPictureView() override;

    void DefineProperties() override;
    void SetPropValue(const AnsiString& Name, const Variant& Value) override;
    Variant GetPropValue(const AnsiString& Name) override;
    Variant DoMethod(const AnsiString& MethodName, const Variant& Par1, const Variant& Par2,
                     const Variant& Par3) override;
    void Draw(TCanvas* ACanvas) override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void SaveToFR3Stream(TStream* Stream) override;
    void GetBlob(TObject* BlobField) override;
    void DefinePopupMenu(TPopupMenu* Popup) override;
    // The designer's picture editor.
    void ShowEditor() override;

    // Where the graphic goes, from PaintRect and the scaled size (valid
    // between CalcGaps and RestoreCoord).
    TRect PictureRect() const;
    // With the scale and offsets set for a drawing on the screen: the
    // rectangle that drawing fills with opaque pixels for certain (empty
    // when nothing is certain: no JPEG, one whose last drawing failed, a
    // place that band alignment decides), and one that holds every pixel the
    // drawing may touch.
    TRect OpaqueRect();
    TRect DrawnReach();
    // Whether the last drawing showed no graphic that it had to show.
    bool GetDrawFailed() const { return FDrawFailed; }
    // Whether the last drawing showed the placeholder instead of a picture
    // larger than any picture may be decoded to (frMaxPicturePixels).
    bool GetTooLarge() const { return FTooLarge; }

    TPicture* Picture;
    Byte BlobType = btBMP;

private:
    void DrawGraphic(TGraphic* Graphic, const TRect& R);
    void DrawPlaceholder();
    TRect FilledRect() const;
    Integer FHandle;
    bool FDrawFailed = false;
    bool FTooLarge = false;
};

// The most pixels a picture may be decoded to: 8,192 x 8,192 (the
// platform's bound for every picture).
constexpr UInt64 frMaxPicturePixels = MaxPicturePixels;

// What the program says of a picture refused for its size: "The picture
// Name (10,000 x 10,000 pixels) is larger than 8,192 x 8,192 pixels and
// cannot be drawn.", the name left out when empty and the size when not
// known (0).
AnsiString frPictureTooLargeText(const AnsiString& Name, Integer Width = 0, Integer Height = 0);
// Whether a picture of this size is more than any picture may be decoded to.
bool frPictureSizeTooLarge(Integer Width, Integer Height);

// Of Objects about to be drawn in this order on the screen, their scales
// and offsets set: for each, whether it is a picture whose whole drawing
// lies under the opaque picture of a later one, so that drawing it changes
// no pixel of the result (fcCovered), or a picture under which such others
// lie (fcCovers), or neither (fcDrawn).
enum TfrCoverage : Byte { fcDrawn, fcCovered, fcCovers };
std::vector<TfrCoverage> frCoveredPictures(const std::vector<TfrView*>& Objects);

// The live picture of a PICTURE handle, or null.
TPicture* frPictureOfHandle(Integer Handle);

// What an object with nothing to show draws while designing: Text in Arial
// 8 at (Left + 20, Top + 3) clipped to Clip, and the empty picture
// "FR_EMPTY" at (Left + 1, Top + 2).
void frDrawPlaceholder(TCanvas* Canvas, const TRect& Clip, Integer Left, Integer Top, const AnsiString& Text);
