// The transparent button: a windowless button that can leave its face to
// the parent, draws one of seven frame styles, shows a glyph cut from a
// bitmap strip (or taken from up to five image lists) and places its
// caption in one of nine positions around the glyph.
//
// The glyph list, from a strip of N images: the N images, then a grey and a
// disabled version of the first. From the image lists: active, disabled,
// down, grey and hot (each from its own list, or made from the active one).
#pragma once

#include "controls/JvButton.h"
#include "platform/vcl/ActnList.h"

class TChangeLink;
class TCustomImageList;
class TImageList;
class TJvTransparentButton;

enum TJvFrameStyle { fsRegular, fsIndent, fsExplorer, fsNone, fsLight, fsDark, fsMono };
K_ENUM_INFO(TJvFrameStyle, fsRegular, fsIndent, fsExplorer, fsNone, fsLight, fsDark, fsMono)
enum TJvTextAlign {
    ttaTopLeft,
    ttaTop,
    ttaTopRight,
    ttaRight,
    ttaBottomRight,
    ttaBottom,
    ttaBottomLeft,
    ttaLeft,
    ttaCenter
};
K_ENUM_INFO(TJvTextAlign, ttaTopLeft, ttaTop, ttaTopRight, ttaRight, ttaBottomRight, ttaBottom, ttaBottomLeft,
            ttaLeft, ttaCenter)
// Images in a glyph strip, 1 to 4.
using TNumGlyphs = Integer;

// Every pixel as grey g = (11 R + 59 G + 30 B) div 100 of its colour value.
void GrayBitmap(TBitmap* Bitmap);
// The embossed look of a disabled image: clBtnFace, with the figure (every
// pixel that is not Background) drawn in clBtnHighlight one pixel down and
// right and in clBtnShadow in place.
void EmbossBitmap(TBitmap* Bitmap, TColor Background);
// Frames R with Width rings, top and left in TopColor, bottom and right in
// BottomColor, and shrinks R by Width on every side. Width 0 draws nothing.
void Frame3D(TCanvas* Canvas, TRect& R, TColor TopColor, TColor BottomColor, Integer Width);

// The glyph's top-left in a button of W x H for an image of Iw x Ih: the
// glyph sits opposite the caption.
TPoint GlyphOrigin(TJvTextAlign Align, Integer W, Integer H, Integer Spacing, Integer Iw, Integer Ih);
// The caption's top-left for a text of Tw x Th around the glyph rectangle A.
TPoint CaptionOrigin(TJvTextAlign Align, Integer W, Integer H, Integer Spacing, const TRect& A, Integer Tw,
                     Integer Th);

// The five image lists and indexes a button takes its glyph from when it
// has no Glyph bitmap. Every change rebuilds the button's glyph list.
class TJvTransparentButtonImages : public TPersistent {
    K_CLASS(TJvTransparentButtonImages, TPersistent)
public:
    enum TSlot { Active, Gray, Disabled, Down, Hot };

    explicit TJvTransparentButtonImages(TJvTransparentButton* Button = nullptr);
    ~TJvTransparentButtonImages() override;
    static void Published(TPublisher& P);
    // From another set: the five lists, then the five indexes; other
    // sources are refused.
    void Assign(TPersistent* Source) override;

    TCustomImageList* GetList(TSlot Slot) const { return FLists[Slot]; }
    void SetList(TSlot Slot, TCustomImageList* Value);
    TImageIndex GetIndex(TSlot Slot) const { return FIndexes[Slot]; }
    void SetIndex(TSlot Slot, TImageIndex Value);

    TCustomImageList* GetActiveImage() const { return FLists[Active]; }
    void SetActiveImage(TCustomImageList* V) { SetList(Active, V); }
    TCustomImageList* GetGrayImage() const { return FLists[Gray]; }
    void SetGrayImage(TCustomImageList* V) { SetList(Gray, V); }
    TCustomImageList* GetDisabledImage() const { return FLists[Disabled]; }
    void SetDisabledImage(TCustomImageList* V) { SetList(Disabled, V); }
    TCustomImageList* GetDownImage() const { return FLists[Down]; }
    void SetDownImage(TCustomImageList* V) { SetList(Down, V); }
    TCustomImageList* GetHotImage() const { return FLists[Hot]; }
    void SetHotImage(TCustomImageList* V) { SetList(Hot, V); }
    TImageIndex GetActiveIndex() const { return FIndexes[Active]; }
    void SetActiveIndex(TImageIndex V) { SetIndex(Active, V); }
    TImageIndex GetGrayIndex() const { return FIndexes[Gray]; }
    void SetGrayIndex(TImageIndex V) { SetIndex(Gray, V); }
    TImageIndex GetDisabledIndex() const { return FIndexes[Disabled]; }
    void SetDisabledIndex(TImageIndex V) { SetIndex(Disabled, V); }
    TImageIndex GetDownIndex() const { return FIndexes[Down]; }
    void SetDownIndex(TImageIndex V) { SetIndex(Down, V); }
    TImageIndex GetHotIndex() const { return FIndexes[Hot]; }
    void SetHotIndex(TImageIndex V) { SetIndex(Hot, V); }

    // A list component is going away: every slot holding it is cleared.
    void Removed(TComponent* AComponent);

private:
    void ListChanged(TObject* Sender);
    void Changed();

    TJvTransparentButton* FButton;
    TCustomImageList* FLists[5] = {};
    TChangeLink* FLinks[5] = {};
    TImageIndex FIndexes[5] = {-1, -1, -1, -1, -1};
};

class TJvTransparentButton : public TJvCustomGraphicButton {
    K_CLASS(TJvTransparentButton, TJvCustomGraphicButton)
public:
    explicit TJvTransparentButton(TComponent* AOwner = nullptr);
    void BeforeDestruction() override;
    static void Published(TPublisher& P);
    TJvTransparentButtonImages* GetImages() const { return FImages; }
    void SetImages(TJvTransparentButtonImages* Value) { FImages->Assign(Value); }

    bool GetAutoGray() const { return FAutoGray; }
    void SetAutoGray(bool Value);
    Cardinal GetBorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(Cardinal Value);
    TJvFrameStyle GetFrameStyle() const { return FFrameStyle; }
    void SetFrameStyle(TJvFrameStyle Value);
    TBitmap* GetGlyph() const { return FGlyph; }
    void SetGlyph(TBitmap* Value);
    TNumGlyphs GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(TNumGlyphs Value);
    bool GetKeepMouseLeavePressed() const { return FKeepMouseLeavePressed; }
    void SetKeepMouseLeavePressed(bool Value) { FKeepMouseLeavePressed = Value; }
    Integer GetPressOffset() const { return FPressOffset; }
    void SetPressOffset(Integer Value) { FPressOffset = Value; }
    bool GetShowPressed() const { return FShowPressed; }
    void SetShowPressed(bool Value) { FShowPressed = Value; }
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer Value);
    TJvTextAlign GetTextAlign() const { return FTextAlign; }
    void SetTextAlign(TJvTextAlign Value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

    // Streaming copies the size limits into the button's own.
    void SetConstraints(TSizeConstraints* Value) { GetConstraints()->Assign(Value); }

    // The glyph list (see the top of this file); empty without a glyph.
    TImageList* GetGlyphList() const { return FGlyphList; }
    Integer GetGlyphCount() const;
    // The index of the glyph list's image that a paint shows now.
    Integer GlyphIndex();
    // Rebuilds the glyph list from Glyph, or from Images without one.
    void ImagesChanged();

protected:
    virtual void PaintCaption(const TRect& AnchorRect, TCanvas* Canvas);
    virtual void PaintGlyph(const TRect& GlyphRect, TCanvas* Canvas);
    void PaintBackground(TCanvas* Canvas) override;
    void PaintFace(TCanvas* Canvas) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    TControlActionLinkClass GetActionLinkClass() override;

private:
    void GlyphChanged(TObject* Sender);
    void BuildGlyphList();
    void BuildFromGlyph();
    void BuildFromImages();
    bool IsPressed() const;
    bool ShowsPressedLook() const;

    bool FAutoGray = true;
    Cardinal FBorderWidth = 1;
    TJvFrameStyle FFrameStyle = fsExplorer;
    TBitmap* FGlyph = nullptr;
    TNumGlyphs FNumGlyphs = 1;
    bool FKeepMouseLeavePressed = false;
    Integer FPressOffset = 1;
    bool FShowPressed = true;
    Integer FSpacing = 2;
    TJvTextAlign FTextAlign = ttaCenter;
    bool FTransparent = true;
    bool FWordWrap = false;
    TImageList* FGlyphList = nullptr;
    TJvTransparentButtonImages* FImages = nullptr;
};

// Ties a transparent button to an action: Checked follows Down, an image
// index goes to all five of Images' indexes, group indexes are not linked.
class TJvTransparentButtonActionLink : public TControlActionLink {
    K_CLASS(TJvTransparentButtonActionLink, TControlActionLink)
public:
    using TControlActionLink::TControlActionLink;
    bool IsCheckedLinked() override;
    bool IsGroupIndexLinked() override { return false; }
    void SetChecked(bool Value) override;
    void SetGroupIndex(Integer) override {}
    void SetImageIndex(Integer Value) override;
};
