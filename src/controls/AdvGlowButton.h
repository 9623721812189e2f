// The glow button: a push button that fades between its normal, hot and
// pressed colours (a 30 ms timer, five steps of 20), draws a two-part
// gradient face with a mirror gradient below, shows a caption, an image-list
// image or a picture, and can carry a drop-down menu with an optional split
// arrow part. Check buttons toggle Down; grouped buttons (GroupIndex <> 0)
// are exclusive within their parent. The face is drawn by DrawButton
// (AdvGlowButtonPaint.cpp) from the colours of its appearance.
#pragma once

#include "controls/AdvGDIP.h"
#include "controls/AdvStyleIF.h"
#include "controls/GlowButtonDrawing.h"
#include "platform/vcl/Controls.h"

#include <functional>

// Forward declarations are enough here, because the class holds these types by pointer or names
// them in declarations. TGlowDrawParams is even returned by value: a declaration may use an
// incomplete return type, and the full struct follows below, after the enumerations it needs.
class TGlowButtonAppearance;
class TShortCutHintWindow;
class TAdvHintInfo;
class TGDIPPicture;
class TCustomImageList;
class TChangeLink;
class TPopupMenu;
class TStringList;
class TStrings;
class TTimer;
struct TGlowDrawParams;

enum TAdvButtonStyle { bsButton, bsCheck };
K_ENUM_INFO(TAdvButtonStyle, bsButton, bsCheck)
// The glow button's own layouts (more than the framework's button layouts,
// whose names they share), kept apart in a namespace of their own.
namespace AdvGlowButtonTypes {
// The first four layouts keep image and caption together around the middle. The Adjusted ones push
// the caption to an edge: left and right set the horizontal alignment, top and bottom the vertical
// one. A button with notes is drawn as blGlyphLeftAdjusted whatever is chosen here.
enum TButtonLayout {
    blGlyphLeft,
    blGlyphTop,
    blGlyphRight,
    blGlyphBottom,
    blGlyphLeftAdjusted,
    blGlyphRightAdjusted,
    blGlyphTopAdjusted,
    blGlyphBottomAdjusted
};
K_ENUM_INFO(TButtonLayout, blGlyphLeft, blGlyphTop, blGlyphRight, blGlyphBottom, blGlyphLeftAdjusted,
            blGlyphRightAdjusted, blGlyphTopAdjusted, blGlyphBottomAdjusted)
} // namespace AdvGlowButtonTypes
// The arrow part takes 14 pixels from the width with dpRight and from the height with dpBottom, so
// a 100 x 24 button keeps 86 x 24 or 100 x 10 for its content.
enum TDropDownPosition { dpRight, dpBottom };
K_ENUM_INFO(TDropDownPosition, dpRight, dpBottom)
enum TDropDownDirection { ddDown, ddRight };
K_ENUM_INFO(TDropDownDirection, ddDown, ddRight)
enum TFocusType { ftBorder, ftHot, ftHotBorder, ftNone };
K_ENUM_INFO(TFocusType, ftBorder, ftHot, ftHotBorder, ftNone)
enum TShortCutHintPos {
    shpLeft,
    shpTop,
    shpRight,
    shpBottom,
    shpCenter,
    shpAuto,
    shpTopLeft,
    shpTopRight,
    shpAboveTop,
    shpAboveTopLeft,
    shpAboveTopRight,
    shpBottomLeft,
    shpBottomRight,
    shpBelowBottom,
    shpBelowBottomLeft,
    shpBelowBottomRight,
    shpBelowBottomCenter
};
K_ENUM_INFO(TShortCutHintPos, shpLeft, shpTop, shpRight, shpBottom, shpCenter, shpAuto, shpTopLeft,
            shpTopRight, shpAboveTop, shpAboveTopLeft, shpAboveTopRight, shpBottomLeft, shpBottomRight,
            shpBelowBottom, shpBelowBottomLeft, shpBelowBottomRight, shpBelowBottomCenter)
enum TButtonPosition { bpStandalone, bpLeft, bpMiddle, bpRight };
K_ENUM_INFO(TButtonPosition, bpStandalone, bpLeft, bpMiddle, bpRight)
enum TGlowButtonState { gsNormal, gsHot, gsDown };
// The order counts: DrawParams tests for a state below bsLarge, so a new value has to be placed by
// its size.
enum TButtonSizeState { bsGlyph, bsLabel, bsLarge };
K_ENUM_INFO(TButtonSizeState, bsGlyph, bsLabel, bsLarge)
enum TImageListType { ipActionList, ipOwnLists };
K_ENUM_INFO(TImageListType, ipActionList, ipOwnLists)

using TGlowButtonDrawEvent =
    TMethodPtr<void(TObject* Sender, TCanvas* Canvas, TRect Rect, TGlowButtonState State)>;

// The face states.
enum class TGlowFaceState : Byte { Up = 0, Disabled = 1, Pressed = 2, Checked = 4 };
enum class TGlowFade : Byte { Hover = 0, Press = 1, None = 2 };

// Gives the painter the framework's child-control painting of a parent.
class TWinCtrl : public TWinControl {
    K_CLASS(TWinCtrl, TWinControl)
public:
    using TWinControl::TWinControl;
    // Paints Parent's graphic children from First on (all with nullptr).
    static void PaintCtrls(TWinControl* Parent, HDC DC, TControl* First) {
        // The member pointer is named by way of this derived class, which is how the language lets
        // a class reach a protected member of its base. Its type belongs to TWinControl, so it can
        // be called on any parent, not only on a TWinCtrl.
        auto Paint = &TWinCtrl::PaintControls;
        (Parent->*Paint)(DC, First);
    }
};

// Hooks a container (a tool bar, a ribbon) sets on the buttons it hosts.
using TGlowKeyHook = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TGlowSizeHook = std::function<void(TObject* Sender, Integer& Width, Integer& Height)>;
using TGlowNotifyHook = std::function<void(TObject* Sender)>;

// The state lives in the fields below. Paint condenses it into a TGlowDrawParams and DrawButton
// works from that, apart from asking Control for its parent, so a new property that affects the
// look has to be passed on in DrawParams. Fitting to the content happens during painting too, so
// an auto-sized button can change its size inside Paint.
class TAdvCustomGlowButton : public TCustomControl, public IComponentStyle {
    K_CLASS(TAdvCustomGlowButton, TCustomControl)
public:
    explicit TAdvCustomGlowButton(TComponent* AOwner = nullptr);
    ~TAdvCustomGlowButton() override;
    static void Published(TPublisher& P);

    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // The button is not reference counted: both calls change nothing and return -1, so an
    // interface pointer obtained here does not keep the button alive.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void SetComponentStyle(Byte AStyle) override;

    void Assign(TPersistent* Source) override;
    void Click() override;
    void DoDropDown();

    // Streamed only when the button has a font of its own.
    bool IsFontStored() const { return !GetParentFont(); }
    void SetConstraints(TSizeConstraints* Value) { GetConstraints()->Assign(Value); }

    virtual Cardinal GetVersionNr() { return 0x02000103; }
    AnsiString GetVersion();
    void SetVersion(const AnsiString&) {}
    virtual bool IsMenuButton() { return false; }
    virtual bool HasBorder() { return FBorderStyle == bsSingle; }
    // True for the two focus types with a frame. ftHot shows focus through the hot colours alone,
    // ftHotBorder through both.
    virtual bool ShowFocusBorder() {
        return FFocused && (FFocusType == ftBorder || FFocusType == ftHotBorder);
    }

    // Properties.
    TAntiAlias GetAntiAlias() const { return FAntiAlias; }
    void SetAntiAlias(TAntiAlias Value);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) override;
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool GetCancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value) { FDefault = Value; }
    TFocusType GetFocusType() const { return FFocusType; }
    void SetFocusType(TFocusType Value) { FFocusType = Value; }
    Integer GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TCustomImageList* GetHotImages() const { return FHotImages; }
    void SetHotImages(TCustomImageList* Value);
    TCustomImageList* GetDisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* Value);
    TImageListType GetImageListType() const { return FImageListType; }
    void SetImageListType(TImageListType Value);
    Integer GetMarginVert() const { return FMarginVert; }
    void SetMarginVert(Integer Value);
    Integer GetMarginHorz() const { return FMarginHorz; }
    void SetMarginHorz(Integer Value);
    Integer GetModalResult() const { return FModalResult; }
    void SetModalResult(Integer Value) { FModalResult = Value; }
    TStrings* GetNotes() const;
    void SetNotes(TStrings* Value);
    TFont* GetNotesFont() const { return FNotesFont; }
    void SetNotesFont(TFont* Value);
    TAdvHintInfo* GetOfficeHint() const { return FOfficeHint; }
    void SetOfficeHint(TAdvHintInfo* Value);
    TGDIPPicture* GetPicture() const { return FIPicture; }
    void SetPicture(TGDIPPicture* Value);
    TGDIPPicture* GetHotPicture() const { return FIPictureHot; }
    void SetHotPicture(TGDIPPicture* Value);
    TGDIPPicture* GetDisabledPicture() const { return FIPictureDisabled; }
    void SetDisabledPicture(TGDIPPicture* Value);
    TButtonPosition GetPosition() const { return FPosition; }
    void SetPosition(TButtonPosition Value);
    Integer GetInitRepeatPause() const { return FInitRepeatPause; }
    void SetInitRepeatPause(Integer Value) { FInitRepeatPause = Value; }
    Integer GetRepeatPause() const { return FRepeatPause; }
    void SetRepeatPause(Integer Value) { FRepeatPause = Value; }
    bool GetRepeatClick() const { return FRepeatClick; }
    void SetRepeatClick(bool Value) { FRepeatClick = Value; }
    bool GetRounded() const { return FRounded; }
    void SetRounded(bool Value);
    const AnsiString& GetShortCutHint() const { return FShortCutHint; }
    void SetShortCutHint(const AnsiString& Value) { FShortCutHint = Value; }
    TShortCutHintPos GetShortCutHintPos() const { return FShortCutHintPos; }
    void SetShortCutHintPos(TShortCutHintPos Value) { FShortCutHintPos = Value; }
    bool GetShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    bool GetShowDisabled() const { return FShowDisabled; }
    void SetShowDisabled(bool Value);
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer Value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value) { FTransparent = Value; }
    StringTrimming GetTrimming() const { return FTrimming; }
    void SetTrimming(StringTrimming Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TNotifyEvent GetOnMouseEnter() const { return FOnMouseEnter; }
    void SetOnMouseEnter(const TNotifyEvent& V) { FOnMouseEnter = V; }
    TNotifyEvent GetOnMouseLeave() const { return FOnMouseLeave; }
    void SetOnMouseLeave(const TNotifyEvent& V) { FOnMouseLeave = V; }
    TGlowButtonDrawEvent GetOnDrawButton() const { return FOnDrawButton; }
    void SetOnDrawButton(const TGlowButtonDrawEvent& V) { FOnDrawButton = V; }

    // Published by TAdvGlowButton; behaviour lives here.
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    TGlowButtonAppearance* GetAppearance() const { return FAppearance; }
    void SetAppearance(TGlowButtonAppearance* Value);
    bool GetDown() const { return FDown; }
    void SetDown(bool Value);
    Integer GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value);
    AdvGlowButtonTypes::TButtonLayout GetLayout() const { return FLayout; }
    void SetLayout(AdvGlowButtonTypes::TButtonLayout Value);
    TAdvButtonStyle GetStyle() const { return FStyle; }
    void SetStyle(TAdvButtonStyle Value) { FStyle = Value; }
    bool GetDropDownButton() const { return FDropDownButton; }
    void SetDropDownButton(bool Value);
    TDropDownPosition GetDropDownPosition() const { return FDropDownPosition; }
    void SetDropDownPosition(TDropDownPosition Value);
    TDropDownDirection GetDropDownDirection() const { return FDropDownDirection; }
    void SetDropDownDirection(TDropDownDirection Value);
    bool GetDropDownSplit() const { return FDropDownSplit; }
    void SetDropDownSplit(bool Value) { FDropDownSplit = Value; }
    TPopupMenu* GetDropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu* Value);
    TButtonSizeState GetMaxButtonSizeState() const { return FMaxButtonSizeState; }
    void SetMaxButtonSizeState(TButtonSizeState Value);
    TButtonSizeState GetMinButtonSizeState() const { return FMinButtonSizeState; }
    void SetMinButtonSizeState(TButtonSizeState Value);
    TButtonSizeState GetSizeState() const { return FSizeState; }
    // For containers that shrink buttons: a glyph-only or a glyph-and-label
    // button draws its image at 16 x 16 when auto-sized.
    void SetSizeState(TButtonSizeState Value);
    TNotifyEvent GetOnDropDown() const { return FOnDropDown; }
    void SetOnDropDown(const TNotifyEvent& V) { FOnDropDown = V; }

    // Fade and state, for painting and tests.
    Integer GetHoverPosition() const { return FStepHover; }
    Integer GetPressPosition() const { return FStepDown; }
    TTimer* GetGlowTimer() const { return FTimer; }
    TGlowFaceState GetFaceState() const { return FState; }
    TShortCutHintWindow* GetShortCutHintWindow() const { return FShortCutHintWindow; }
    // Written by the action link: Checked and GroupIndex follow the action.
    bool GetCheckedLinked() const { return FCheckedLinked; }
    bool GetGroupIndexLinked() const { return FGroupIndexLinked; }
    void SetLinkFlags(bool Checked, bool GroupIndex) {
        FCheckedLinked = Checked;
        FGroupIndexLinked = GroupIndex;
    }
    void SetShortCutHintWindow(TShortCutHintWindow* Value);

    // The caption in wide characters, drawn when Caption is empty.
    const WideString& GetWideCaption() const { return FWideCaption; }
    void SetWideCaption(const WideString& Value);

    // Container hooks: a key pressed on the button (the button then asks for
    // the arrow keys), every click, every drop-down, and the size an
    // auto-sized button is about to take.
    void SetOnInternalKeyDown(TGlowKeyHook Hook) { FOnInternalKeyDown = std::move(Hook); }
    void SetOnInternalClick(TGlowNotifyHook Hook) { FOnInternalClick = std::move(Hook); }
    void SetOnInternalDropDown(TGlowNotifyHook Hook) { FOnInternalDropDown = std::move(Hook); }
    // FitToContent calls this hook after it has added the margins and the arrow part and before it
    // resizes, so the values the container leaves in Width and Height are the ones taken. An empty
    // function means no hook.
    void SetOnSetButtonSize(TGlowSizeHook Hook) { FOnSetButtonSize = std::move(Hook); }

protected:
    void Paint() override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateWnd() override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    TControlActionLinkClass GetActionLinkClass() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void DoEnter() override;
    void DoExit() override;
    void Dispatch(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& M) override;
    void WMLButtonDown(TMessage& M) override;
    void WMLButtonUp(TMessage& M) override;
    void CMMouseEnter(TMessage& M) override;
    void CMMouseLeave(TMessage& M) override;
    void CMTextChanged(TMessage& M) override;
    void CMEnabledChanged(TMessage& M) override;
    void CMDialogKey(TMessage& M) override;
    void CMDialogChar(TMessage& M) override;
    void CMFocusChanged(TMessage& M) override;
    void CMButtonPressed(TMessage& M);
    void WMSetText(TMessage& M);
    virtual void RepeatTimerExpired(TObject* Sender);
    // Runs after the face, caption and image are drawn and before OnDrawButton; the parent's
    // corner pixels come after both.
    virtual void AfterDrawButton() {}
    // Gets a 1 x 1 bitmap. An override that wants its own image has to size and fill it; left at 1
    // x 1 it is taken as no image, since ImageOf asks for at least 2 x 2.
    virtual void GetToolImage(TBitmap*) {}

private:
    friend struct TGlowPainter;
    void TimerProc(TObject* Sender);
    void StartTimer();
    void UpdateExclusive();
    void UpdateSize();
    void HitTest();
    void AppearanceChanged(TObject* Sender);
    void PictureChanged(TObject* Sender);
    void ImageListChange(TObject* Sender);
    // Moves Link from the list in Slot to Value and asks for its freeing.
    void LinkImageList(TCustomImageList*& Slot, TChangeLink* Link, TCustomImageList* Value);
    void PopupMenuAt();
    // Repaints the parent's background into Region (client coordinates).
    void PaintParentBackground(TCanvas* Canvas, HRGN Region);
    void UpdateFaceState();
    void ApplyFaceColors(TGlowDrawParams& P);
    void ApplyImages(TGlowDrawParams& P);
    TGlowDrawParams DrawParams(TFont& Font, TBitmap& Tool);
    void FitToContent(TCanvas* Canvas, TRect& R, const TGlowDrawParams& P);
    void ShowParentAtCorners(TCanvas* Canvas, const TRect& R);

    bool FActive = false;
    bool FMouseInControl = false;
    bool FHot = false;
    bool FDown = false;
    bool FInitialDown = false;
    bool FMouseDownInControl = false;
    bool FPressed = false; // held down by the mouse or a key
    bool FRePressOnEnter = false;
    // While set, a button whose Position is not bpStandalone is drawn with the normal border
    // colour, and a drop-down button still has a hot part after the mouse has left it.
    bool FMouseHeld = false;
    bool FDroppedDown = false;
    bool FMouseOverDropDown = false;
    // Selects the hot look: the hot colours, and the hot images and hot picture where there are
    // any. It is separate from FHot, which decides whether a transparent button has a face.
    bool FHotPainting = false;
    bool FLeftButtonDown = false;
    bool FCheckedLinked = false;
    bool FGroupIndexLinked = false;
    bool FFocused = false;
    // Makes Paint measure the content even if FSizeDirty is false; without FAutoSize the result is
    // not applied.
    bool FSizing = false;
    // True at the start so that the first Paint of an auto-sized button fits it. FitToContent
    // clears it, so a change that alters the size of the content has to set it again.
    bool FSizeDirty = true;
    bool FPainting = false;
    // ApplyFaceColors blends only while this timer exists; when it is null the plain colours of
    // the state are used.
    TTimer* FTimer = nullptr;
    TTimer* FRepeatTimer = nullptr;
    Integer FStepHover = 0;
    Integer FStepDown = 0;
    Integer FTimeInc = 20;
    TGlowFade FGlowState = TGlowFade::None;
    TGlowFaceState FState = TGlowFaceState::Up;
    TCustomImageList* FImages = nullptr;
    Integer FImageIndex = -1;
    TChangeLink* FImageChangeLink = nullptr;
    TCustomImageList* FHotImages = nullptr;
    TChangeLink* FHotImageChangeLink = nullptr;
    // Its images are drawn in the enabled mode, so they appear as they are in the list. Without
    // this list a disabled button falls back to the hot or normal one, drawn as disabled.
    TCustomImageList* FDisabledImages = nullptr;
    TChangeLink* FDisabledImageChangeLink = nullptr;
    // With ipActionList the action's images replace the button's lists; with ipOwnLists they serve
    // only when the button has no list to show.
    TImageListType FImageListType = ipActionList;
    TAdvButtonStyle FStyle = bsButton;
    // 0 stands for ungrouped: UpdateFaceState gives the Checked state to a re-enabled button that
    // is Down only if this is not 0.
    Integer FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FTransparent = false;
    AdvGlowButtonTypes::TButtonLayout FLayout = AdvGlowButtonTypes::blGlyphLeft;
    bool FDropDownButton = false;
    // Shows only while the button is lit: DrawFace then splits the face and DrawDropDownPart adds
    // the dividing line.
    bool FDropDownSplit = true;
    TDropDownDirection FDropDownDirection = ddDown;
    TDropDownPosition FDropDownPosition = dpRight;
    TPopupMenu* FDropDownMenu = nullptr;
    TNotifyEvent FOnDropDown;
    // Must be set before the first Paint: ApplyFaceColors and DrawParams use it without a null
    // test.
    TGlowButtonAppearance* FAppearance = nullptr;
    TGDIPPicture* FIPicture = nullptr;
    // The hot and disabled pictures are asked for GetEmpty without a null test, so both objects
    // have to exist; empty ones leave the normal picture in use.
    TGDIPPicture* FIPictureHot = nullptr;
    TGDIPPicture* FIPictureDisabled = nullptr;
    bool FShowCaption = true;
    // aaNone selects plain GDI text. The other values use GDI+ if the font is an installed outline
    // font and fall back to GDI otherwise.
    TAntiAlias FAntiAlias = aaClearType;
    Integer FModalResult = 0;
    bool FDefault = false;
    bool FCancel = false;
    TBorderStyle FBorderStyle = bsSingle;
    TButtonPosition FPosition = bpStandalone;
    TAdvHintInfo* FOfficeHint = nullptr;
    TFocusType FFocusType = ftBorder;
    TShortCutHintWindow* FShortCutHintWindow = nullptr;
    AnsiString FShortCutHint;
    TShortCutHintPos FShortCutHintPos = shpTop;
    // If false, a disabled button is not given the disabled face colours; its caption is still
    // drawn grey.
    bool FShowDisabled = true;
    TNotifyEvent FOnMouseLeave;
    TNotifyEvent FOnMouseEnter;
    Integer FSpacing = 2;
    bool FAutoSize = false;
    bool FWordWrap = true;
    // The two margins enter the automatic size only; with a fixed size they do not move the
    // content.
    Integer FMarginVert = 1;
    Integer FMarginHorz = 1;
    bool FRounded = true;
    TGlowButtonDrawEvent FOnDrawButton;
    StringTrimming FTrimming = StringTrimmingNone;
    Integer FInitRepeatPause = 400;
    Integer FRepeatPause = 100;
    bool FRepeatClick = false;
    // With FAutoSize, a state below bsLarge draws pictures and tool images at 16 x 16, and bsGlyph
    // drops the caption as well. Without FAutoSize it does not change the drawing.
    TButtonSizeState FSizeState = bsLarge;
    TButtonSizeState FMaxButtonSizeState = bsLarge;
    TButtonSizeState FMinButtonSizeState = bsGlyph;
    AdvGlowButtonTypes::TButtonLayout FOldLayout = AdvGlowButtonTypes::blGlyphLeft;
    TDropDownPosition FOldDropDownPosition = dpRight;
    // One line here is enough to switch the layout to blGlyphLeftAdjusted. The notes are drawn
    // under the caption, and not at all if there is no caption.
    TStringList* FNotes = nullptr;
    TFont* FNotesFont = nullptr;
    WideString FWideCaption;
    TGlowKeyHook FOnInternalKeyDown;
    TGlowNotifyHook FOnInternalClick;
    TGlowNotifyHook FOnInternalDropDown;
    TGlowSizeHook FOnSetButtonSize;
};

// Adds only its own Published; state, behaviour and painting are those of the base class.
class TAdvGlowButton : public TAdvCustomGlowButton {
    K_CLASS(TAdvGlowButton, TAdvCustomGlowButton)
public:
    explicit TAdvGlowButton(TComponent* AOwner = nullptr) : TAdvCustomGlowButton(AOwner) {}
    static void Published(TPublisher& P);
};

// Draws (or, with MeasureOnly, measures into Measured) a glow button's face.
struct TGlowDrawParams {
    TControl* Control; // the button; its parent's class picks the image-list drawing
    TColor Color, ColorTo, ColorMirror, ColorMirrorTo, BorderColor;
    TGDIPGradient Gradient, GradientMirror;
    AnsiString Caption;
    WideString WideCaption; // drawn when Caption is empty
    TFont* Font;
    TCustomImageList* Images;
    Integer ImageIndex;
    // Applies to image-list images alone; pictures and tool bitmaps are drawn the same either way.
    bool ImageEnabled;
    AdvGlowButtonTypes::TButtonLayout Layout;
    // Lit marks the down, hot and focused-hot looks. A drop-down button shows its split only when
    // it is set.
    bool DropDownButton, Lit, Enabled, FocusBorder;
    TDropDownPosition DropDownPosition;
    TGDIPPicture* Picture;
    TPoint ImageSize;   // 0 x 0: none
    TBitmap* ToolImage; // drawn instead of the picture when at least 2 x 2
    TAntiAlias AntiAlias;
    Integer DropDownHotPart; // 0 none, 1 main, 2 arrow
    // NoFace leaves out face and border, but DroppedDown overrides it, so a button with its menu
    // open has a face. The focus frame depends on neither.
    bool NoFace, Hot;
    TButtonPosition Position;
    bool DropDownSplit, HasBorder, WordWrap, MeasureOnly, Rounded, DownArrow;
    Integer Spacing;
    StringTrimming Trimming;
    TStrings* Notes;
    TFont* NotesFont;
    bool Down, DroppedDown;
};
// Measured is filled in both modes: the image size when there is no caption, otherwise image,
// caption, notes and spacing together. Margins and the arrow part are not included; FitToContent
// adds them.
void DrawButton(TCanvas* Canvas, const TRect& R, const TGlowDrawParams& P, TPoint& Measured);

// Where a caption goes beside an image of D x C in a content area of W x H
// at R's top-left: the text rectangle (L, M, N, O) and the image position.
// Box is the caption's measured box (for plain GDI text its X is the
// centred left edge and its size the DT_CALCRECT size).
struct TGlowCaptionPlace {
    // L and M are the left and top of the text, N and O its width and height, not its right and
    // bottom edges.
    REAL L, M, N, O;
    Integer IX, IY;
};
// Plain arithmetic with no drawing. D and C come in with the spacing already added where
// DrawButton adds it; Spacing itself is used here only for the two layouts with the image on the
// right.
TGlowCaptionPlace PlaceGlowCaption(AdvGlowButtonTypes::TButtonLayout Layout, const TRect& R, Integer W,
                                   Integer H, Integer D, Integer C, const TGPRectF& Box, Integer Spacing,
                                   bool Gdi);
