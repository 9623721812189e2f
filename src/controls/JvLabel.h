// The enhanced label: a window-less text label with auto-sizing, word wrap,
// a drop shadow, rotation by any whole angle, a plain or cut-corner frame,
// hot-tracking, an image from an image list, an accelerator that focuses an
// associated control, a URL opened on click, margins, and an optional item
// of a data provider as its content. Painting and layout: JvLabelPaint.cpp.
#pragma once

#include "platform/rtl/Interfaces.h"
#include "platform/vcl/StdCtrls.h"
#include "support/JvControlUtils.h"
#include "support/JvExControls.h"

class TChangeLink;
class TCustomImageList;
class TJvDataConsumer;
class TJvHotTrackOptions;

// The corner the shadow is shifted towards; OffsetByShadow turns it into the signs for x and y.
enum TShadowPosition { spLeftTop, spLeftBottom, spRightBottom, spRightTop };
K_ENUM_INFO(TShadowPosition, spLeftTop, spLeftBottom, spRightBottom, spRightTop)
enum TJvTextEllipsis { teNone, teWordEllipsis, tePathEllipsis, teEndEllipsis };
K_ENUM_INFO(TJvTextEllipsis, teNone, teWordEllipsis, tePathEllipsis, teEndEllipsis)
// Degrees, -360..360; stored as 0..360.
using TJvLabelRotateAngle = SmallInt;

// Lets hot-track settings pass between controls of unrelated classes: AssignHotTrack needs no more
// of its source than this interface.
class IJvHotTrackSettings : public virtual IInterface {
    K_INTERFACE(IJvHotTrackSettings, "{8F1B40FB-D8E3-46FE-A7A3-21CE4B199A8F}")
    virtual bool GetHotTrack() = 0;
    virtual TFont* GetHotTrackFont() = 0;
    virtual TJvTrackFontOptions GetHotTrackFontOptions() = 0;
    virtual TJvHotTrackOptions* GetHotTrackOptions() = 0;
    virtual void SetHotTrack(bool Value) = 0;
    virtual void SetHotTrackFont(TFont* Value) = 0;
    virtual void SetHotTrackFontOptions(TJvTrackFontOptions Value) = 0;
    virtual void SetHotTrackOptions(TJvHotTrackOptions* Value) = 0;
    virtual void AssignHotTrack(IJvHotTrackSettings* Source) = 0;
};

// Painting and measuring share one chain of calls: DrawLabelText picks DrawProviderItem or
// DrawCaptionText, and a caption ends in DrawShadowText, or in DrawRotatedText when the angle is
// not 0. With DT_CALCRECT in the flags the chain adjusts the rectangle and draws nothing. Paint
// runs it to place and draw the content, FitBoundsToText to find the new size, so a change to the
// layout has to be made for both modes.
class TJvCustomLabel : public TJvExGraphicControl, public IJvHotTrackSettings {
    K_CLASS(TJvCustomLabel, TJvExGraphicControl)
public:
    explicit TJvCustomLabel(TComponent* AOwner = nullptr);
    ~TJvCustomLabel() override;

    // The label's lifetime follows the component rules, not references.
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // A constant instead of a count: releasing the last interface pointer frees nothing, and
    // holding one does not keep the label alive.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TJvLabelRotateAngle GetAngle() const { return FAngle; }
    void SetAngle(TJvLabelRotateAngle Value);
    bool GetAutoOpenURL() const { return FAutoOpenURL; }
    void SetAutoOpenURL(bool Value) { FAutoOpenURL = Value; }
    void SetAutoSize(bool Value) override;
    TWinControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);
    TColor GetFrameColor() const { return FFrameColor; }
    void SetFrameColor(TColor Value);
    bool GetHotTrack() override { return FHotTrack; }
    // Stores the flag without a repaint; DrawCaptionText reads it when the label is next painted.
    void SetHotTrack(bool Value) override { FHotTrack = Value; }
    TFont* GetHotTrackFont() override { return FHotTrackFont; }
    void SetHotTrackFont(TFont* Value) override;
    TJvTrackFontOptions GetHotTrackFontOptions() override { return FHotTrackFontOptions; }
    void SetHotTrackFontOptions(TJvTrackFontOptions Value) override;
    TJvHotTrackOptions* GetHotTrackOptions() override { return FHotTrackOptions; }
    void SetHotTrackOptions(TJvHotTrackOptions* Value) override;
    void AssignHotTrack(IJvHotTrackSettings* Source) override;
    TImageIndex GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(TImageIndex Value);
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TTextLayout GetLayout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    // Reads the left margin; sets all four (a negative value as 0).
    Integer GetMargin() const { return FMarginLeft; }
    void SetMargin(Integer Value);
    TJvDataConsumer* GetProvider() const { return FConsumer; }
    void SetProvider(TJvDataConsumer*) {}
    // Accepted only from 0 up to (not including) Height div 2.
    Integer GetRoundedFrame() const { return FRoundedFrame; }
    void SetRoundedFrame(Integer Value);
    TColor GetShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor Value);
    TShadowPosition GetShadowPos() const { return FShadowPos; }
    void SetShadowPos(TShadowPosition Value);
    Byte GetShadowSize() const { return FShadowSize; }
    void SetShadowSize(Byte Value);
    bool GetShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    bool GetShowFocus() const { return FShowFocus; }
    void SetShowFocus(bool Value);
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer Value);
    TJvTextEllipsis GetTextEllipsis() const { return FTextEllipsis; }
    void SetTextEllipsis(TJvTextEllipsis Value);
    bool GetTransparent() const;
    void SetTransparent(bool Value);
    const AnsiString& GetURL() const { return FURL; }
    void SetURL(const AnsiString& Value) { FURL = Value; }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

    // Painting dereferences FImages after this test alone, so true must imply a non-null image
    // list.
    bool HasImage() const;
    // DrawLabelText asks this first; DrawProviderItem then uses FConsumer without a null check.
    bool HasProvider() const;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    void Click() override;

    static void Published(TPublisher& P);

protected:
    // Rect holds the space available on entry and, with DT_CALCRECT, the space needed on return.
    // Paint also uses the value left after drawing to place the focus rectangle.
    virtual void DrawCaptionText(TRect& Rect, UINT Flags);
    virtual void DrawProviderItem(TRect& Rect, UINT Flags);
    virtual void DrawLabelText(TRect& Rect, UINT Flags);
    // Acts only with auto-size on and FNeedsResize set, so that flag must be set before the call.
    virtual void FitBoundsToText();
    virtual TColor NormalTextColor();
    // Fetched separately for measuring and for drawing; an override must give the same text both
    // times, or the fitted bounds will not match.
    virtual void GetCaptionText(AnsiString& Text);
    virtual Integer ImageWidth();
    virtual Integer ImageHeight();

    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void HandleTextChange() override;
    bool HandleSpecialKey(Word Key, TShiftState Shift, const WideString& KeyText) override;
    void FocusChanged(TWinControl* AControl) override;
    void HandleEnabledChange() override;
    void HandleFontChange() override;
    void MouseEnter(TControl* AControl) override;
    void MouseLeave(TControl* AControl) override;

private:
    friend class TJvLabelPainter;
    void DetachProvider();
    void ProviderChanged(TObject* Sender, Integer Reason);
    void HotTrackFontChanged(TObject* Sender);
    void ImageListChange(TObject* Sender);
    void UpdateHoverState();
    bool IsPressed() const;
    bool IsHot();
    // Returns the text height plus Size, or the drawing call's result unchanged when that is not
    // positive. Rect becomes the union of text and shadow.
    Integer DrawShadowText(const AnsiString& Text, TRect& Rect, UINT Flags, Integer Size,
                           COLORREF ShadowColor, TShadowPosition Position);
    // Reads the caption itself. ShadowColor stays a TColor because it goes to the canvas font,
    // while DrawShadowText needs a COLORREF for the device context.
    void DrawRotatedText(TRect& Rect, UINT Flags, TShadowPosition Position, TColor ShadowColor,
                         Integer ShadowSize, bool WithImage);
    void NeedsResizeAndFit();

    TWinControl* FFocusControl = nullptr;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    TColor FShadowColor;
    // Shadow distance in pixels along both axes. At 0 a disabled label is still drawn with a
    // distance of 1.
    Byte FShadowSize = 0;
    TShadowPosition FShadowPos = spRightBottom;
    bool FWordWrap = false;
    bool FShowAccelChar = true;
    bool FShowFocus = false;
    bool FFocused = false;
    bool FLeftButtonDown = false;
    TImageIndex FImageIndex = -1;
    TCustomImageList* FImages = nullptr;
    TChangeLink* FChangeLink = nullptr;
    bool FHotTrack = false;
    TFont* FHotTrackFont = nullptr;
    TJvTrackFontOptions FHotTrackFontOptions;
    TJvHotTrackOptions* FHotTrackOptions = nullptr;
    bool FAutoOpenURL = true;
    AnsiString FURL;
    // Only 0 takes the unrotated path. A stored 360 also gives horizontal text, but through
    // DrawRotatedText, without word wrap or ellipsis.
    TJvLabelRotateAngle FAngle = 0;
    Integer FSpacing = 4;
    TJvDataConsumer* FConsumer = nullptr;
    // A one-shot request: FitBoundsToText clears it on each exit, even when it returns without
    // resizing.
    bool FNeedsResize = false;
    TJvTextEllipsis FTextEllipsis = teNone;
    // clNone means no frame; the hot-track frame takes its colour from FHotTrackOptions instead.
    TColor FFrameColor;
    // Pixels cut from each corner, of the hot-track frame as well; 0 gives a plain rectangle.
    Integer FRoundedFrame = 0;
    Integer FMarginLeft = 0, FMarginTop = 0, FMarginRight = 0, FMarginBottom = 0;
};

// Adds no state or overrides; changes in behaviour belong in the base class.
class TJvLabel : public TJvCustomLabel {
    K_CLASS(TJvLabel, TJvCustomLabel)
public:
    explicit TJvLabel(TComponent* AOwner = nullptr) : TJvCustomLabel(AOwner) {}
};
