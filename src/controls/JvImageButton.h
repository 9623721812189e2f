// The image button: an owner-drawn push button that paints its own face,
// frame, caption, image (from an image list, or a stock image for the
// standard dialog kinds), drop-down arrow and focus rectangle; it can be
// flat with hot tracking and can step through consecutive images on a timer.
#pragma once

#include "controls/JvCustomButton.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrlsMessages.h"

enum TJvImgBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};
K_ENUM_INFO(TJvImgBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore,
            bkAll)
enum TJvImgBtnLayout { blImageLeft, blImageRight };
K_ENUM_INFO(TJvImgBtnLayout, blImageLeft, blImageRight)

class TJvCustomImageButton;
using TJvImgBtnDrawEvent = TMethodPtr<void(TObject* Sender, const DRAWITEMSTRUCT& DrawItemStruct)>;
using TJvImgBtnAnimIndexEvent =
    TMethodPtr<void(TObject* Sender, Byte CurrentAnimateFrame, Integer& ImageIndex)>;

// What a standard kind shows and does when its Caption is empty.
struct TJvImgBtnKindInfo {
    const char* Caption;
    Integer StockImage; // -1: none
    TModalResult ModalResult;
    bool SetsDefaultCancel;
    bool Default;
    bool Cancel;
};
const TJvImgBtnKindInfo& ImgBtnKindInfo(TJvImgBtnKind Kind);

// The stock images (18 x 18, from the bitmap resource
// "JvCustomImageButtonDEFAULT"), made on first use.
TCustomImageList* DefaultImgBtnImages();

class TJvCustomImageButton : public TJvCustomButton {
    K_CLASS(TJvCustomImageButton, TJvCustomButton)
public:
    explicit TJvCustomImageButton(TComponent* AOwner = nullptr);
    ~TJvCustomImageButton() override;

    // bkHelp opens the help of the nearest help context, bkClose closes the
    // parent form; every other kind clicks as a push button does.
    void Click() override;
    void WndProc(TMessage& Message) override;

    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool GetAnimate() const { return FAnimate; }
    void SetAnimate(bool Value);
    Integer GetAnimateFrames() const { return FAnimateFrames; }
    void SetAnimateFrames(Integer Value);
    Cardinal GetAnimateInterval() const { return FAnimateInterval; }
    void SetAnimateInterval(Cardinal Value);
    bool GetDisableDrawDown() const { return FDisableDrawDown; }
    void SetDisableDrawDown(bool Value) { FDisableDrawDown = Value; }
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value);
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TImageIndex GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(TImageIndex Value);
    bool GetImageVisible() const { return FImageVisible; }
    void SetImageVisible(bool Value);
    TJvImgBtnKind GetKind() const { return FKind; }
    void SetKind(TJvImgBtnKind Value);
    TJvImgBtnLayout GetLayout() const { return FLayout; }
    void SetLayout(TJvImgBtnLayout Value);
    Integer GetMargin() const { return FMargin; }
    void SetMargin(Integer Value);
    bool GetMustDrawFocusRect() const { return FMustDrawFocusRect; }
    void SetMustDrawFocusRect(bool Value);
    bool GetMustDrawButtonFrame() const { return FMustDrawButtonFrame; }
    void SetMustDrawButtonFrame(bool Value);
    bool GetOwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool Value);
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer Value);
    const TJvImgBtnDrawEvent& GetOnButtonDraw() const { return FOnButtonDraw; }
    void SetOnButtonDraw(const TJvImgBtnDrawEvent& Value) { FOnButtonDraw = Value; }
    const TJvImgBtnAnimIndexEvent& GetOnGetAnimateIndex() const { return FOnGetAnimateIndex; }
    void SetOnGetAnimateIndex(const TJvImgBtnAnimIndexEvent& Value) { FOnGetAnimateIndex = Value; }

    bool GetAnimating() const { return FAnimating; }
    Byte GetCurrentAnimateFrame() const { return FCurrentAnimateFrame; }
    bool GetMouseInControl() const { return FMouseInControl; }
    bool GetIsActive() const { return FIsActive; }
    // The image shown now (animation frame included) and its source list.
    Integer CurrentImageIndex();
    TCustomImageList* ImageSource() const;
    bool HasImage() const;

    // Computes the caption and image rectangles inside ButtonRect.
    virtual void LayoutParts(const TRect& ButtonRect, TRect& TextRect, TRect& ImageRect);

protected:
    virtual void PaintImage(const TRect& ImageRect);
    virtual void PaintFocus(const TRect& FocusRect);
    virtual void PaintBackground(const DRAWITEMSTRUCT& DrawItemStruct, TRect& ContentRect);
    virtual void PaintCaption(const TRect& TextRect, bool Enabled);
    virtual void PaintOwnerDrawItem(const DRAWITEMSTRUCT& DrawItemStruct);
    virtual void KindCaption(AnsiString& Text);

    void CaptionForDrawing(AnsiString& Text) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Loaded() override;
    void HandleEnabledChange() override;
    void HandleFontChange() override;
    void MouseEnter(TControl* AControl) override;
    void MouseLeave(TControl* AControl) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    TControlActionLinkClass GetActionLinkClass() override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;

    TCanvas* FCanvas = nullptr;

private:
    void CNDrawItem(TMessage& Message);
    void ImageListChange(TObject* Sender);
    void StartAnimate();
    void StopAnimate();
    void RestartAnimate();

    TAlignment FAlignment = taCenter;
    bool FAnimate = false;
    Integer FAnimateFrames = 0;
    Cardinal FAnimateInterval = 200;
    bool FDisableDrawDown = false;
    bool FFlat = false;
    TCustomImageList* FImages = nullptr;
    TImageIndex FImageIndex = -1;
    bool FImageVisible = true;
    TJvImgBtnKind FKind = bkCustom;
    TJvImgBtnLayout FLayout = blImageLeft;
    Integer FMargin = -1;
    bool FMustDrawFocusRect = true;
    bool FMustDrawButtonFrame = true;
    bool FOwnerDraw = false;
    Integer FSpacing = 4;
    TJvImgBtnDrawEvent FOnButtonDraw;
    TJvImgBtnAnimIndexEvent FOnGetAnimateIndex;
    bool FAnimating = false;
    Byte FCurrentAnimateFrame = 0;
    TChangeLink* FImageChangeLink = nullptr;
    bool FIsActive = false;
    bool FMouseInControl = false;
};

// Links the button's image index to its action's.
class TJvImgBtnActionLink : public TWinControlActionLink {
    K_CLASS(TJvImgBtnActionLink, TWinControlActionLink)
public:
    using TWinControlActionLink::TWinControlActionLink;

protected:
    bool IsImageIndexLinked() override;
    void SetImageIndex(Integer Value) override;
};

class TJvImgBtn : public TJvCustomImageButton {
    K_CLASS(TJvImgBtn, TJvCustomImageButton)
public:
    explicit TJvImgBtn(TComponent* AOwner = nullptr) : TJvCustomImageButton(AOwner) {}
    static void Published(TPublisher& P);

private:
    // Font and BiDiMode are the parent's, and not stored, while they follow it.
    bool IsFontStored() const { return !GetParentFont(); }
    bool IsBiDiModeStored() const { return !GetParentBiDiMode(); }
    void SetConstraints(TSizeConstraints* Value) { GetConstraints()->Assign(Value); }
};
