// Every visible element of a view (a cell, a header, a tab, a button) is a
// cell view info: it knows its bounds, text, drawing parameters, borders,
// hot and pressed state and hit test, and is drawn by a cell painter made
// for one paint call.
#pragma once

#include "platform/rtl/Alignment.h"
#include "platform/rtl/Set.h"
#include "ui/foundation/cxControl.h"
#include "ui/foundation/cxLookAndFeelPainterTypes.h"
#include "ui/foundation/cxMouseTracking.h"
#include "ui/foundation/cxStyle.h"
#include "ui/grid/cxCustomGridHitTest.h"

#include "ui/foundation/cxCanvas.h"

using TcxViewParams = TcxStyleViewParams;

// gcsSelected is the hot state under the mouse, not a selection of data; it maps to the hot button
// state.
enum TcxGridCellState { gcsNone, gcsSelected, gcsPressed };

class TcxCustomGridCellPainter;
// Class reference for painters. It lets a cell name its painter class through GetPainterClass and
// have the instance made at run time.
struct TcxGridCellPainterMeta : TMetaClass {
    using TMetaClass::TMetaClass;
    virtual TcxCustomGridCellPainter* CreatePainter(TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo) const {
        (void)ACanvas, (void)AViewInfo;
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TMetaClass::Impl<Self, Base> {
        using TMetaClass::Impl<Self, Base>::Impl;
        TcxCustomGridCellPainter* CreatePainter(TcxCanvas* ACanvas,
                                                TcxCustomGridCellViewInfo* AViewInfo) const override {
            // Only a concrete class with this two-argument constructor creates itself. Otherwise
            // the request goes to Base, so a painter that needs other constructor arguments is not
            // created through its own class reference.
            if constexpr (std::is_constructible_v<Self, TcxCanvas*, TcxCustomGridCellViewInfo*> &&
                          !std::is_abstract_v<Self>)
                return new Self(ACanvas, AViewInfo);
            else
                return Base::CreatePainter(ACanvas, AViewInfo);
        }
    };
};
using TcxCustomGridCellPainterClass = const TcxGridCellPainterMeta*;

// Base of the elements. Descendants supply sizes, border looks, canvas and hit test class; the
// other virtuals have neutral defaults. Most getters are read by CalculateParams into fields, and
// drawing works from those fields, so a changed answer shows only after BeforeRecalculation and a
// new calculation.
class TcxCustomGridCellViewInfo : public TObject, public IcxMouseTrackingCaller, public IcxCaptureOwner {
    K_CLASS(TcxCustomGridCellViewInfo, TObject)
public:
    TcxCustomGridCellViewInfo() = default;
    ~TcxCustomGridCellViewInfo() override;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // No references are counted, so releasing an interface never frees the cell; its lifetime is
    // managed by other means.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    // --- virtual operations, in slot order ----------------------------------
    void CaptureLost() override { MouseCaptureLost(); }
    // Goes straight to gcsNone without calling Click, so a press interrupted by losing the capture
    // does nothing.
    virtual void MouseCaptureLost() { SetState(gcsNone); }
    void MouseLeave() override;
    virtual void AfterCalculateBounds(TRect& ABounds) { (void)ABounds; }
    virtual void AfterCustomDraw(TcxCanvas* ACanvas);
    virtual void BeforeCustomDraw(TcxCanvas* ACanvas);
    virtual void BeforeStateChange() {}
    virtual void CalculateContentBounds(TRect& R);
    // Called by Calculate when no height is given, after the parameters are ready.
    virtual Integer CalculateHeight() = 0;
    // Called at the end of each CalculateParams, even when the caller passes a width of its own,
    // so it must work before the final bounds are known.
    virtual Integer CalculateWidth() = 0;
    virtual void Click() {}
    // Called only if HasCustomDraw answers true. Returning true replaces the whole content, text
    // included; false lets the default drawing go on with whatever was set on the canvas.
    virtual bool DoCustomDraw(TcxCanvas* ACanvas) {
        (void)ACanvas;
        return false;
    }
    virtual bool DoCustomDrawBackground(TcxCanvas* ACanvas) {
        (void)ACanvas;
        return false;
    }
    virtual void CalculateParams();
    virtual bool CustomDraw(TcxCanvas* ACanvas);
    virtual bool CustomDrawBackground(TcxCanvas* ACanvas);
    virtual TAlignment GetAlignmentHorz() { return taLeftJustify; }
    virtual TcxAlignmentVert GetAlignmentVert() { return vaTop; }
    virtual TBitmap* GetBackgroundBitmap() { return nullptr; }
    virtual void GetBorderBounds(TcxBorder ASide, TRect& R);
    virtual TColor GetBorderColor(TcxBorder ASide) = 0;
    virtual TcxBorders GetBorders() { return TcxBorders{}; }
    virtual Integer GetBorderWidth(TcxBorder ASide) = 0;
    virtual TcxCanvas* GetCanvas() = 0;
    // Adds the text margins of 2 above and below: a text height of 13 gives 17. Being static, it
    // cannot be overridden, and the second argument has no effect.
    static Integer GetCellHeight(Integer ATextHeight, Integer AArg) {
        (void)AArg;
        return ATextHeight + 4;
    }
    virtual Integer GetContentHeight();
    virtual Integer GetContentWidth();
    virtual TcxControl* GetControl();
    virtual Integer GetHeight() { return FBounds.Height(); }
    // A null class takes the cell out of hit testing: GetHitTest then answers null for every
    // point.
    virtual TcxCustomGridHitTestClass GetHitTestClass() = 0;
    // When false, MouseDown and MouseMove leave the state alone and report the event as unhandled.
    virtual bool GetHotTrack() { return false; }
    // A pressable cell works as a switch: MouseUp neither clears its state nor calls Click, and
    // the next left press lets it up again.
    virtual bool GetIsPressable() { return false; }
    virtual bool HasMouseCapture();
    virtual bool GetMultiLine() { return false; }
    // Answers the stored field, not GetMultiLine, and so depends on CalculateParams having set
    // that field first.
    virtual bool GetMultiLinePainting() { return FMultiLine; }
    virtual TcxCustomGridCellPainterClass GetPainterClass();
    virtual bool GetShowEndEllipsis() { return false; }
    virtual AnsiString GetText() { return ""; }
    virtual void GetTextAreaBounds(TRect& R);
    virtual Integer CalculateHeightByText(TObject* AViewInfo, Integer AArg);
    virtual bool HasBackgroundBitmap() { return GetBackgroundBitmap() != nullptr; }
    // The default leaves the parameters untouched, so values from an earlier calculation stay.
    virtual void GetViewParams(TcxViewParams& AParams) { (void)AParams; }
    virtual bool GetVisible() { return FVisible; }
    virtual Integer GetWidth() { return FBounds.Width(); }
    virtual bool HasCustomDraw() { return false; }
    virtual bool HasCustomDrawBackground() { return false; }
    virtual bool IsHitTestOfClass(TcxCustomGridHitTest* AHitTest);
    virtual void InitHitTest(TcxCustomGridHitTest* AHitTest);
    virtual bool InvalidateOnStateChange() { return true; }
    virtual void Offset(Integer DX, Integer DY);
    virtual void RestoreParams(const TcxViewParams& ASaved) { FParams = ASaved; }
    // Pairs with RestoreParams around the drawing of the content. An override that saves more
    // state needs its counterpart in the other method.
    virtual void SaveParams(TcxViewParams& ASaved) { ASaved = FParams; }
    virtual void SetMouseCapture(bool AValue);
    virtual void SetWidth(Integer AValue) { FBounds.Right = FBounds.Left + AValue; }
    virtual void StateChanged();
    virtual void Reserved() {}
    // Without this call Calculate moves the cell but keeps the old text, colours and borders, as
    // CalculateParamsOnce finds its work done.
    virtual void BeforeRecalculation() { FParamsCalculated = false; }
    virtual void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1);
    // Forwards to the virtual overload, so overriding that one covers both forms.
    void Calculate(const TRect& R) { Calculate(R.Left, R.Top, R.Width(), R.Height()); }
    virtual TcxCustomGridHitTest* GetHitTest(TPoint P);
    virtual void Invalidate();
    virtual bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift);
    virtual bool MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift);
    virtual bool MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift);
    // With no canvas given, the cell's own is used.
    virtual void Paint(TcxCanvas* ACanvas = nullptr);

    // --- plain operations -----------------------------------------------------
    void SetState(TcxGridCellState AState);
    void CalculateParamsOnce();
    Integer GetTextFlags(bool AForPainting);
    Integer GetTextHeight();
    Integer GetTextWidth();
    void OffsetAndRelease(Integer DX, Integer DY);
    const TRect& GetContentBounds();

    bool GetCalculated() const { return FCalculated; }
    // Marks the cell as not laid out (it is not painted until calculated again).
    void ResetCalculated() { FCalculated = false; }
    // The getters ending in Field answer the stored values, not the virtual getters, which may
    // already answer differently.
    TAlignment GetAlignmentHorzField() const { return FAlignmentHorz; }
    TcxAlignmentVert GetAlignmentVertField() const { return FAlignmentVert; }
    TcxBorders GetBordersField() const { return FBorders; }
    bool IsDestroying() const { return FDestroying; }
    TcxGridCellState GetState() const { return FState; }
    const AnsiString& GetTextField() const { return FText; }
    bool GetVisibleField() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    // A writable reference: a change made through it does not reset the cached content bounds.
    TRect& Bounds() { return FBounds; }
    bool IsMultiLine() const { return FMultiLine; }
    bool IsMultiLinePainting() const { return FMultiLinePainting; }
    TcxViewParams& Params() { return FParams; }

protected:
    // For destructors of descendants, which run before the base destructor sets the flag itself.
    void MarkDestroying() { FDestroying = true; }

private:
    bool FCalculated = false;
    bool FCalculatingParams = false;
    // All zero stands for not computed; GetContentBounds fills it on demand.
    TRect FContentBounds{};
    TAlignment FAlignmentHorz = taLeftJustify;
    TcxAlignmentVert FAlignmentVert = vaTop;
    TcxBorders FBorders;
    bool FDestroying = false;
    // Set only after CalculateParams has run to its end.
    bool FParamsCalculated = false;
    TcxGridCellState FState = gcsNone;
    AnsiString FText;
    bool FVisible = true;
    TRect FBounds{};
    bool FMultiLine = false;
    bool FMultiLinePainting = false;
    TcxViewParams FParams;
};

// A cell that belongs to a view. It takes canvas, control and mouse position from the grid view
// info, sends redraws through the view, and adds hints and hot tracking at layout time.
class TcxCustomGridViewCellViewInfo : public TcxCustomGridCellViewInfo {
    K_CLASS(TcxCustomGridViewCellViewInfo, TcxCustomGridCellViewInfo)
public:
    // The view info is not owned. The destructor and GetControl accept null, but layout, canvas
    // and view access use the pointer unchecked.
    explicit TcxCustomGridViewCellViewInfo(TcxCustomGridViewInfo* AGridViewInfo) : FGridViewInfo(AGridViewInfo) {}
    ~TcxCustomGridViewCellViewInfo() override;

    void AfterCalculateBounds(TRect& ABounds) override;
    TcxCanvas* GetCanvas() override;
    TcxControl* GetControl() override;
    bool IsHitTestOfClass(TcxCustomGridHitTest* AHitTest) override;
    void InitHitTest(TcxCustomGridHitTest* AHitTest) override;
    void Invalidate() override;
    bool MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift) override;
    // Gates only the hot check made during layout; real mouse moves depend on GetHotTrack alone.
    virtual bool GetHotTrackEnabled() { return false; }
    virtual bool GetHasHint() { return false; }
    virtual void GetHintBounds(TRect& R) { R = GetContentBounds(); }
    // Answering false hides the hint, so an override returns true only after filling the text, its
    // bounds and the multi-line flag.
    virtual bool GetHintInfo(TPoint APoint, AnsiString& AText, TRect& ATextBounds, bool& AMultiLine) {
        (void)APoint, (void)AText, (void)ATextBounds, (void)AMultiLine;
        return false;
    }

    TcxCustomGridViewInfo* GetGridViewInfo() const { return FGridViewInfo; }
    TcxCustomGridView* GetGridView() const;
    TcxCustomGridController* GetController() const;

private:
    void UpdateHint(TcxCustomGridHitTest* AHitTest);
    TcxCustomGridViewInfo* FGridViewInfo;
};

// Draws one cell in a fixed order: background, text, then borders. MainPaint is the entry point
// and skips cells outside the visible canvas area, in which case BeforePaint and AfterPaint do not
// run either.
class TcxCustomGridCellPainter : public TObject {
public:
    using MetaType = TcxGridCellPainterMeta;
    K_CLASS(TcxCustomGridCellPainter, TObject)
public:
    TcxCustomGridCellPainter(TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo)
        : FCanvas(ACanvas), FViewInfo(AViewInfo) {}

    virtual void AfterPaint() {}
    virtual void BeforePaint() {}
    virtual void DrawBackground();
    virtual bool DrawBackgroundBitmap(TcxCanvas* ACanvas, const TRect& R);
    virtual void DrawBorder(TcxBorder ASide);
    virtual void DrawBorders();
    virtual void DrawContent();
    virtual void DrawText();
    // Answering true takes the cell's bounds out of the clip region after painting, so that later
    // drawing on the canvas leaves the cell intact.
    virtual bool ExcludeFromClipRect() { return false; }
    virtual bool IsVisibleOnCanvas();
    virtual void Paint();
    virtual void MainPaint();

    TcxCanvas* GetCanvas() const { return FCanvas; }
    TcxCustomGridCellViewInfo* GetViewInfo() const { return FViewInfo; }

private:
    // Both pointers are borrowed and must outlive the painter, which Paint destroys before it
    // returns.
    TcxCanvas* FCanvas;
    TcxCustomGridCellViewInfo* FViewInfo;
};

// The button state that draws a cell state: normal, hot, pressed.
TcxButtonState GridCellStateToButtonState(TcxGridCellState AState);
