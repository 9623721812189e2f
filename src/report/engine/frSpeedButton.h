// TfrSpeedButton: the report library's own tool button. A windowless button
// with a glyph strip and an optional caption; flat buttons show their frame
// only under the mouse, grayed-inactive ones show a grey glyph until the
// mouse comes over them; buttons sharing a GroupIndex keep one of them down.
//
// Glyph strip: up to 4 images side by side, one per look:
//   image 0 up, 1 disabled, 2 down (pressed), 3 exclusive (stays down).
// A missing image falls back to image 0 (the disabled look is then
// embossed from it). The grayed look is always made from image 0.
//
// Each look of a glyph is made on first use and kept in an image list shared
// by every glyph of the same size (the glyph cache).
#pragma once

#include "report/engine/Forward.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"

#include <vector>

class TBitmap;

// Button states (one byte).
enum TfrButtonState : Byte { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3, bsGrayed = 4 };

// Where the glyph sits against the caption.
enum TfrButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
K_ENUM_INFO(TfrButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)

// An image list of one image size that remembers which of its slots hold a
// glyph look, so that a freed slot is used again.
class TGlyphList : public TImageList {
    K_CLASS(TGlyphList, TImageList)
public:
    TGlyphList(Integer AWidth, Integer AHeight);
    // Puts Image (masked by MaskColor) into the first free slot; its index.
    Integer AddMasked(TBitmap* Image, TColor MaskColor);
    // Frees slot Index (out of range or free: nothing).
    void Delete(Integer Index);
    Integer GetUsedCount() const { return FCount; }

private:
    std::vector<bool> FUsed;
    Integer FCount = 0;
};

// The shared image lists, at most one per image size.
class TGlyphCache {
public:
    ~TGlyphCache();
    TGlyphList* GetList(Integer AWidth, Integer AHeight);
    // Gives List back; a list without used slots is freed.
    void ReturnList(TGlyphList* List);
    bool Empty() const { return FLists.empty(); }

private:
    std::vector<TGlyphList*> FLists;
};

// The glyph of one button: the source strip and its looks in the cache.
class TButtonGlyph {
public:
    TButtonGlyph();
    ~TButtonGlyph();
    TButtonGlyph(const TButtonGlyph&) = delete;
    TButtonGlyph& operator=(const TButtonGlyph&) = delete;

    TBitmap* GetGlyph() const { return FOriginal; }
    // Takes a copy; a non-empty bitmap whose width is a multiple of its
    // height sets the image count to width / height when that is below 5,
    // else 1.
    void SetGlyph(TBitmap* Value);
    Integer GetNumGlyphs() const { return FNumGlyphs; }
    // Values above 4 become 4, below 1 become 1.
    void SetNumGlyphs(Integer Value);
    TColor GetTransparentColor() const { return FTransparentColor; }
    // The image list slot of State's look, made when missing; -1 for an
    // empty glyph.
    Integer CreateButtonGlyph(TfrButtonState State);
    // The list the looks live in (null until one is made).
    TGlyphList* GetGlyphList() const { return FGlyphList; }
    // Size of one image (0 x 0 for an empty glyph).
    TSize GetImageSize() const;
    // Draws State's look at (X, Y); over clBtnFace, or transparently.
    void DrawButtonGlyph(TCanvas* Canvas, TPoint GlyphPos, TfrButtonState State, bool Transparent);
    // Places glyph and caption in Client and draws both.
    void Draw(TCanvas* Canvas, const TRect& Client, TPoint Offset, const AnsiString& Caption,
              TfrButtonLayout Layout, Integer Margin, Integer Spacing, TfrButtonState State,
              bool Transparent);
    // Where glyph and caption go: Client's top-left plus the placement.
    void CalcButtonLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset, const AnsiString& Caption,
                          TfrButtonLayout Layout, Integer Margin, Integer Spacing, TPoint& GlyphPos,
                          TRect& TextBounds);
    TNotifyEvent OnChange;

private:
    void GlyphChanged(TObject* Sender);
    void Invalidate();
    void DrawButtonText(TCanvas* Canvas, const AnsiString& Caption, TRect TextBounds, TfrButtonState State);

    TBitmap* FOriginal;
    TGlyphList* FGlyphList = nullptr;
    Integer FIndexs[5] = {-1, -1, -1, -1, -1};
    TColor FTransparentColor = 0x008080; // clOlive
    Integer FNumGlyphs = 1;
};

class TfrSpeedButton : public TGraphicControl {
    K_CLASS(TfrSpeedButton, TGraphicControl)
public:
    explicit TfrSpeedButton(TComponent* AOwner = nullptr);
    ~TfrSpeedButton() override;
    static void Published(TPublisher& P);

    void Loaded() override;
    void Click() override;
    // Draws the glyph at (X, Y) of Canvas in the up or the disabled look,
    // over clBtnFace.
    void DrawGlyph(TCanvas* Canvas, int X, int Y, bool Enabled);
    const std::vector<COLORREF>& GetPalette() const;

    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    Integer GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value);
    bool GetDown() const { return FDown; }
    void SetDown(bool Value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value);
    TBitmap* GetGlyph() const { return FGlyph.GetGlyph(); }
    void SetGlyph(TBitmap* Value);
    bool GetGrayedInactive() const { return FGrayedInactive; }
    void SetGrayedInactive(bool Value);
    TfrButtonLayout GetLayout() const { return FLayout; }
    void SetLayout(TfrButtonLayout Value);
    Integer GetMargin() const { return FMargin; }
    void SetMargin(Integer Value);
    Integer GetNumGlyphs() const { return FGlyph.GetNumGlyphs(); }
    void SetNumGlyphs(Integer Value);
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer Value);

    TfrButtonState GetState() const { return FState; }
    bool GetMouseInControl() const { return FMouseInControl; }
    TButtonGlyph* GetButtonGlyph() { return &FGlyph; }

protected:
    void Paint() override;
    void WndProc(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMLButtonDblClk(TMessage& M) override;
    void CMEnabledChanged(TMessage& M) override;
    void CMMouseEnter(TMessage& M) override;
    void CMMouseLeave(TMessage& M) override;
    void CMFontChanged(TMessage& M) override;
    void CMTextChanged(TMessage& M) override;

    bool FFlat = false;

private:
    void GlyphChanged(TObject* Sender);
    void UpdateExclusive();
    void ButtonPressed(TfrSpeedButton* Sender, Integer GroupIndex);
    bool Inside(int X, int Y);
    void UpdateMouseInControl();
    void PaintTo(TCanvas* Canvas, TfrButtonState Noted);

    TButtonGlyph FGlyph;
    TfrButtonState FState = bsUp;
    Integer FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FDown = false;
    bool FDragging = false;
    bool FMouseInControl = false;
    bool FGrayedInactive = true;
    TfrButtonLayout FLayout = blGlyphLeft;
    Integer FMargin = -1;
    Integer FSpacing = 4;
};

// The live buttons (the shared bitmaps go with the last one).
Integer frSpeedButtonCount();
// Whether the shared glyph cache exists.
bool frGlyphCacheExists();
