// Icons and cursors: TIcon, the graphic class of icon files, and the
// loading of cursor and icon resources into handles of the window system.
//
// Icon and cursor file layout (little-endian):
//   directory   0 reserved 2 (0) | 2 type 2 (1 icon, 2 cursor) | 4 image count 2
//   entries     16 bytes per image, from offset 6:
//               0 width 1 (0 = 256) | 1 height 1 (0 = 256) | 2 colour count 1
//               (0 for 8 bits and more) | 3 reserved 1 | 4 planes 2 (cursor: hot
//               spot x) | 6 bits per pixel 2 (cursor: hot spot y) | 8 bytes in
//               the image 4 | 12 offset of the image from the file's start 4
//   image       a 40-byte BITMAPINFOHEADER whose height counts the colour rows
//               and the mask rows (twice the image's), the colour table for
//               1/4/8 bits, the colour (XOR) rows, then the 1-bit mask (AND)
//               rows (1 = transparent); rows bottom-up, each padded to 4 bytes.
//               A 32-bit image carries an alpha channel and may leave the mask
//               out. An image that starts with the PNG signature is PNG data:
//               such images are skipped, and a file of nothing else is refused.
#pragma once

#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <vector>

// One image of an icon: its pixels 0x00RRGGBB top row first (32-bit images
// keep the alpha in the top byte) and its mask, one byte per pixel, 1 where
// the pixel is transparent.
struct TIconImage {
    Integer Width = 0;
    Integer Height = 0;
    // 1, 4, 8, 24 or 32: what the file holds and what saving writes.
    Integer BitCount = 24;
    std::vector<COLORREF> Palette;
    std::vector<std::uint32_t> Pixels;
    std::vector<Byte> Mask;
};

// An icon or a cursor with all the images of its file. The image drawn and
// measured is the one of the requested size (SetSize; 32 x 32 by default)
// with the most colours, else the first. Icons always draw transparently,
// through their masks.
class TIcon : public TGraphic {
    K_CLASS(TIcon, TGraphic)
public:
    TIcon();
    ~TIcon() override;

    void Assign(TPersistent* Source) override;
    bool GetEmpty() const override { return FImages.empty(); }
    Integer GetWidth() const override;
    Integer GetHeight() const override;
    // EInvalidGraphicOperation "Cannot change the size of an icon".
    void SetWidth(Integer Value) override;
    void SetHeight(Integer Value) override;
    // EInvalidGraphic "Icon image is not valid" for anything but an icon or
    // cursor file of BMP-style images.
    void LoadFromStream(TStream* Stream) override;
    // EInvalidGraphic "Icon image is not valid" for an empty icon.
    void SaveToStream(TStream* Stream) override;
    void LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName);
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    bool GetTransparent() const override { return true; }

    // The window system's icon (or cursor) made from the current image,
    // owned by the icon; null when empty.
    HICON GetHandle();
    // Adopts Handle (the icon then owns it): its mask and colours become the
    // icon's only image.
    void SetHandle(HICON Value);
    // Hands the handle to the caller; the images stay.
    HICON ReleaseHandle();
    bool HandleAllocated() const { return FHandle != nullptr; }

    // Picks the image drawn: the one of this size, when the file has one.
    void SetSize(Integer AWidth, Integer AHeight);
    bool GetIsCursor() const { return FIsCursor; }
    void SetIsCursor(bool Value) { FIsCursor = Value; }
    TPoint GetHotSpot() const { return FHotSpot; }
    void SetHotSpot(TPoint Value) { FHotSpot = Value; }

    Integer GetImageCount() const { return static_cast<Integer>(FImages.size()); }
    const TIconImage& GetImage(Integer Index) const { return FImages.at(static_cast<std::size_t>(Index)); }
    Integer GetCurrentImage() const { return FCurrent; }
    // Replaces all images by Image (checked: sizes 1..256, pixels and mask of
    // that size, bits 1/4/8/24/32).
    void SetImage(const TIconImage& Image);
    // The icon's single image from a colour bitmap and a mask bitmap of the
    // same size (white = transparent; null: every pixel opaque).
    void LoadFromBitmaps(TBitmap* Image, TBitmap* Mask);

    // The pixel of the current image (0x00BBGGRR) and whether it is
    // transparent; for tests and converters.
    COLORREF PixelAt(int X, int Y) const;
    bool TransparentAt(int X, int Y) const;

protected:
    // A bitmap takes the icon drawn on white, at the icon's size.
    void AssignTo(TPersistent* Dest) override;

private:
    void FreeHandle();
    void ChooseImage();
    const TIconImage* Current() const;

    std::vector<TIconImage> FImages;
    Integer FCurrent = -1;
    Integer FRequestedWidth = 32;
    Integer FRequestedHeight = 32;
    bool FIsCursor = false;
    TPoint FHotSpot{0, 0};
    HICON FHandle = nullptr;
};

// A cursor of the window system made from the cursor resource ResName (type
// RT_CURSOR, the bytes of a cursor file) of Instance, with its hot spot; null
// when there is no such resource or it is not a valid cursor. The caller owns
// the handle (DestroyIcon frees it; TScreen::SetCursors takes it over).
HCURSOR LoadCursorFromResourceName(HINSTANCE Instance, const AnsiString& ResName);
// The same for an icon resource (type RT_ICON, the bytes of an icon file).
HICON LoadIconFromResourceName(HINSTANCE Instance, const AnsiString& ResName);
