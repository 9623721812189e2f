// Image lists: many small images of one size, each with its mask, drawn
// by index (enabled, disabled, transparent, on a background colour), the
// change links that tell the controls using a list when it changes, and the
// drag image list that shows an image under the mouse while dragging.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/vcl/Forward.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <vector>

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
K_ENUM_INFO(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent)
enum TImageType { itImage, itMask };
K_ENUM_INFO(TImageType, itImage, itMask)
enum TResType { rtBitmap, rtCursor, rtIcon };
K_ENUM_INFO(TResType, rtBitmap, rtCursor, rtIcon)
enum TLoadResource { lrDefaultColor, lrDefaultSize, lrFromFile, lrMap3DColors, lrTransparent, lrMonoChrome };
using TLoadResources = TSet<TLoadResource, 6>;
using TImageIndex = Integer;

// Tells its owner (through OnChange, with the list as the sender) that the
// list it is registered with changed. A link registers itself with
// TCustomImageList::RegisterChanges; freeing it unregisters it.
class TChangeLink : public TObject {
    K_CLASS(TChangeLink, TObject)
public:
    TChangeLink() = default;
    ~TChangeLink() override;

    TCustomImageList* GetSender() const { return FSender; }
    void SetSender(TCustomImageList* Value) { FSender = Value; }
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
    virtual void Change();

private:
    TCustomImageList* FSender = nullptr;
    TNotifyEvent FOnChange;
};

// The images, Width x Height each (16 x 16 by default), each with a mask
// (1 where transparent). Adding a bitmap wider than Width adds one image
// per Width columns. Errors are EInvalidOperation with the texts
// "Invalid ImageList Index", "Unable to Replace Image", "Invalid image size".
class TCustomImageList : public TComponent {
    K_CLASS(TCustomImageList, TComponent)
public:
    explicit TCustomImageList(TComponent* AOwner = nullptr);
    TCustomImageList(Integer AWidth, Integer AHeight, TComponent* AOwner = nullptr);
    // The registered links are detached (their Sender becomes null) and each
    // is told once.
    ~TCustomImageList() override;
    void Assign(TPersistent* Source) override;

    Integer GetCount() const { return static_cast<Integer>(FImages.size()); }
    Integer GetWidth() const { return FWidth; }
    // A new size empties the list.
    void SetWidth(Integer Value);
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value);
    Integer GetAllocBy() const { return FAllocBy; }
    void SetAllocBy(Integer Value) { FAllocBy = Value; }
    // Filled behind the images drawn with dsNormal; clNone: transparent.
    TColor GetBkColor() const { return FBkColor; }
    void SetBkColor(TColor Value);
    // The colour dsFocus (25 %) and dsSelected (50 %) blend in; clNone and
    // clDefault: clHighlight.
    TColor GetBlendColor() const { return FBlendColor; }
    void SetBlendColor(TColor Value);
    TDrawingStyle GetDrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle Value);
    TImageType GetImageType() const { return FImageType; }
    void SetImageType(TImageType Value);
    // Unmasked lists keep every pixel opaque.
    bool GetMasked() const { return FMasked; }
    void SetMasked(bool Value);
    bool GetShareImages() const { return FShareImages; }
    void SetShareImages(bool Value) { FShareImages = Value; }
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

    // Each returns the index of the (first) image added, -1 when Image is
    // null. Mask: white where transparent (null: all opaque).
    Integer Add(TBitmap* Image, TBitmap* Mask);
    // Pixels of MaskColor become transparent; clDefault: the bitmap's
    // transparent colour (its bottom-left pixel unless fixed); clNone: none.
    Integer AddMasked(TBitmap* Image, TColor MaskColor);
    // The icon, stretched to the list's size when its own differs.
    Integer AddIcon(TIcon* Image);
    Integer AddImage(TCustomImageList* Value, Integer Index);
    void AddImages(TCustomImageList* Value);
    void Insert(Integer Index, TBitmap* Image, TBitmap* Mask);
    void InsertMasked(Integer Index, TBitmap* Image, TColor MaskColor);
    void InsertIcon(Integer Index, TIcon* Image);
    void Replace(Integer Index, TBitmap* Image, TBitmap* Mask);
    void ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor);
    void ReplaceIcon(Integer Index, TIcon* Image);
    // -1 deletes every image.
    void Delete(Integer Index);
    void Clear();
    void Move(Integer CurIndex, Integer NewIndex);

    // Draws image Index with its mask at (X, Y); nothing for a bad index.
    // Disabled images are drawn embossed: clBtnHighlight one pixel right
    // and down, clBtnShadow in place, wherever the image is opaque and not
    // white.
    void Draw(TCanvas* Canvas, int X, int Y, Integer Index, bool Enabled = true);
    void Draw(TCanvas* Canvas, int X, int Y, Integer Index, TDrawingStyle ADrawingStyle,
              TImageType AImageType, bool Enabled = true);
    // Image becomes Width x Height with the image drawn on it (transparent
    // pixels keep what the bitmap had).
    void GetBitmap(Integer Index, TBitmap* Image);
    // Image becomes the image with its mask; an empty icon for a bad index.
    void GetIcon(Integer Index, TIcon* Image);
    // The pixel (0x00BBGGRR) of image Index and whether it is transparent;
    // for tests and converters (CLR_INVALID / false out of range).
    COLORREF PixelAt(Integer Index, int X, int Y) const;
    bool TransparentAt(Integer Index, int X, int Y) const;

    // Replaces the whole list by the images of a bitmap (or icon or cursor)
    // resource: Width becomes the given width (the bitmap's height when not
    // positive), Height the resource's height. False when the resource is
    // missing or unreadable; the list is then left as it was.
    bool GetInstRes(HINSTANCE Instance, TResType ResType, const AnsiString& Name, Integer Width,
                    TLoadResources LoadFlags, TColor MaskColor);
    // GetInstRes on the program with the list's Width.
    bool GetResource(TResType ResType, const AnsiString& Name, Integer Width, TLoadResources LoadFlags,
                     TColor MaskColor);
    bool ResourceLoad(TResType ResType, const AnsiString& Name, TColor MaskColor);
    // The same from a file (.bmp, .ico or .cur by ResType).
    bool FileLoad(TResType ResType, const AnsiString& Name, TColor MaskColor);

    void RegisterChanges(TChangeLink* Value);
    void UnRegisterChanges(TChangeLink* Value);
    // Changes made between these tell the links and OnChange once, at the end.
    void BeginUpdate();
    void EndUpdate();

protected:
    // Tells every registered link, then OnChange.
    virtual void Change();
    virtual void DoDraw(Integer Index, TCanvas* Canvas, int X, int Y, TDrawingStyle Style, TImageType Type,
                        bool Enabled);

private:
    struct TImage {
        std::vector<std::uint32_t> Pixels; // 0x00RRGGBB, top row first
        std::vector<Byte> Mask;            // 1 = transparent
    };
    void CheckIndex(Integer Index, bool AllowEnd) const;
    std::vector<TImage> Split(TBitmap* Image, TBitmap* Mask, bool UseKey, TColor MaskColor) const;
    TImage FromIcon(TIcon* Icon) const;
    void InsertImages(Integer Index, std::vector<TImage> Images);
    void SetNewDimensions(Integer AWidth, Integer AHeight);
    // The loaders' last step: the whole list becomes the strip B cut W wide, or Icon.
    void ReplaceWithStrip(TBitmap& B, Integer W, TColor MaskColor);
    void ReplaceWithIcon(TIcon& Icon, Integer W);

    std::vector<TImage> FImages;
    Integer FWidth = 16;
    Integer FHeight = 16;
    Integer FAllocBy = 4;
    TColor FBkColor = clNone;
    TColor FBlendColor = clNone;
    TDrawingStyle FDrawingStyle = dsNormal;
    TImageType FImageType = itImage;
    bool FMasked = true;
    bool FShareImages = false;
    std::vector<TChangeLink*> FClients;
    Integer FUpdateCount = 0;
    bool FChanged = false;
    TNotifyEvent FOnChange;
};

// An image list that can show one of its images under the mouse while
// dragging. The image is drawn over a window and its children (coordinates
// are relative to the window's top-left corner, frame included; the point
// is where the hot spot goes); what it covers is saved and put back when it
// moves or hides. Null stands for the screen.
class TDragImageList : public TCustomImageList {
    K_CLASS(TDragImageList, TCustomImageList)
public:
    using TCustomImageList::TCustomImageList;
    ~TDragImageList() override;

    // Starts showing the drag image in Window at (X, Y); false for an empty
    // list.
    bool BeginDrag(HWND Window, int X, int Y);
    // Shows the image in Window at (X, Y) (moving it there from elsewhere).
    bool DragLock(HWND Window, int XPos, int YPos);
    void DragUnlock();
    bool DragMove(int X, int Y);
    // Hides the image and ends the drag; false when none was going on.
    bool EndDrag();
    void ShowDragImage();
    void HideDragImage();
    // The image shown and its hot spot; false for a bad index.
    bool SetDragImage(Integer Index, int HotSpotX, int HotSpotY);
    Integer GetDragIndex() const { return FDragIndex; }
    TPoint GetDragHotspot() const { return FDragHotspot; }
    void SetDragHotspot(TPoint Value) { SetDragImage(FDragIndex, Value.x, Value.y); }
    Integer GetDragCursor() const { return FDragCursor; }
    void SetDragCursor(Integer Value) { FDragCursor = Value; }
    bool GetDragging() const { return FDragging; }
    bool GetDragImageShown() const { return FShown; }
    HWND GetDragWindow() const { return FDragWnd; }
    TPoint GetDragPosition() const { return FDragPos; }

private:
    void Paint();
    void Restore();

    bool FDragging = false;
    bool FShown = false;
    bool FWantShown = false;
    Integer FDragIndex = 0;
    TPoint FDragHotspot{0, 0};
    Integer FDragCursor = -12; // crDrag
    HWND FDragWnd = nullptr;
    TPoint FDragPos{0, 0};
    // What the image covers, while it is shown.
    TPoint FSavedAt{0, 0};
    Integer FSavedWidth = 0;
    Integer FSavedHeight = 0;
    HBITMAP FSaved = nullptr;
};

// The list components place: the published properties.
class TImageList : public TDragImageList {
    K_CLASS(TImageList, TDragImageList)
public:
    using TDragImageList::TDragImageList;
    static void Published(TPublisher& P);
};
