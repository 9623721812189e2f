// The base of the view controllers: routes mouse events to the cell that
// was hit, hands the focus over between views, shows cell hints and starts
// the control library's drag-and-drop operations of its site.
#pragma once

#include "ui/foundation/cxControl.h"
#include "ui/foundation/cxDragAndDropObject.h"
#include "ui/foundation/cxMouseTracking.h"
#include "ui/grid/cxCustomGridHitTest.h"
#include "ui/grid/cxCustomGridView.h"

class THintWindow;

// Adds no data; a type of its own tells class references to grid drag objects from those to other
// drag objects.
struct TcxCustomGridDragAndDropObjectMeta : TcxDragAndDropObjectMeta {
    using TcxDragAndDropObjectMeta::TcxDragAndDropObjectMeta;
};

// A drag operation started from a hit test in a grid view. The controller's StartDragAndDrop calls
// Init once the class is set, and the view is looked up through the site on each call rather than
// stored.
class TcxCustomGridDragAndDropObject : public TcxDragAndDropObject {
public:
    using MetaType = TcxCustomGridDragAndDropObjectMeta;
    K_CLASS(TcxCustomGridDragAndDropObject, TcxDragAndDropObject)
public:
    explicit TcxCustomGridDragAndDropObject(TcxControl* AControl) : TcxDragAndDropObject(AControl) {}
    void EndDragAndDrop(bool AAccepted) override;
    // Forms a pair with HideImageBeforePaint: the flag is set before a paint and cleared after it,
    // as the controller's BeforePaint and AfterPaint do.
    virtual void DrawImageAfterPaint() { SetDirty(false); }
    virtual void HideImageBeforePaint() { SetDirty(true); }
    // The base keeps only the point. An override that needs GetSourcePoint has to call it.
    virtual void Init(TPoint P, TcxCustomGridHitTest* AHitTest) {
        (void)AHitTest;
        FSourcePoint = P;
    }
    TPoint GetSourcePoint() const { return FSourcePoint; }
    TcxCustomGridView* GetGridView() const;

private:
    // Stays at 0, 0 until Init runs.
    TPoint FSourcePoint{0, 0};
};

// Controller of one view. Operations with an empty body are hooks for derived controllers; those
// implemented in the base route events to cells or move the focus, so an override that does not
// call the base replaces that work.
class TcxCustomGridController : public TcxGridViewHandler, public IcxMouseTrackingCaller {
    K_CLASS(TcxCustomGridController, TcxGridViewHandler)
public:
    explicit TcxCustomGridController(TcxCustomGridView* AGridView) : TcxGridViewHandler(AGridView) {}
    ~TcxCustomGridController() override;

    // --- virtual operations, in slot order ----------------------------------
    void MouseLeave() override;
    virtual void AfterPaint();
    // Called first by ViewFocusLost, before the tab stop goes and the site may lose its parent.
    virtual void BeforeViewFocusLost() {}
    virtual void BeforePaint();
    virtual bool IsOwnHitTest(TcxCustomGridHitTest* AHitTest);
    // Called on the master's controller when a detail view gains the focus.
    virtual void DetailFocused(TcxCustomGridView* ADetailView) { (void)ADetailView; }
    virtual void SiteEnter() {}
    virtual void SiteExit() {}
    // True only over a hit test that names a drag object class, the same condition under which
    // StartDragAndDrop can begin.
    virtual bool GetDesignHitTest(TcxCustomGridHitTest* AHitTest);
    virtual TcxWheelScrollKind GetMouseWheelScrollingKind() { return wskNone; }
    virtual bool IsScrollBarHideable(TScrollBarKind AKind) {
        (void)AKind;
        return false;
    }
    virtual bool MayFocus() { return true; }
    virtual void ViewFocusLost();
    virtual void ViewFocusGained();
    virtual void ControlFocusChanged();
    virtual void ReleaseMouseCapture() {}
    // Gives crDefault where nothing is hit or where the hit belongs to another view.
    virtual TCursor GetCursor(int X, int Y);
    virtual bool HasFocusedControls() { return false; }
    virtual void InitScrollBarsParameters() {}
    virtual bool AllRecordsVisible() { return true; }
    // APos is passed by reference so that an override can correct the position; the base leaves it
    // as the caller set it.
    virtual void Scroll(TScrollBarKind AKind, TScrollCode ACode, Integer& APos) { (void)AKind, (void)ACode, (void)APos; }
    virtual void BeginDragAndDrop() {}
    virtual void DragAndDrop(TPoint P, bool& AAccepted) { (void)P, (void)AAccepted; }
    virtual void EndDragAndDrop(bool AAccepted) { (void)AAccepted; }
    // False means that nothing was started: no hit, a hit in another view, or a hit test without a
    // drag object class.
    virtual bool StartDragAndDrop(TPoint P);
    virtual void BeforeStartDrag() {}
    virtual bool CanDrag(int X, int Y) {
        (void)X, (void)Y;
        return true;
    }
    virtual void DragDrop(TObject* ASource, int X, int Y) { (void)ASource, (void)X, (void)Y; }
    // The base leaves AAccept as the caller set it, so refusing a drop takes an override.
    virtual void DragOver(TObject* ASource, int X, int Y, TDragState AState, bool& AAccept) {
        (void)ASource, (void)X, (void)Y, (void)AState, (void)AAccept;
    }
    virtual void EndDrag(TObject* ATarget, int X, int Y) { (void)ATarget, (void)X, (void)Y; }
    virtual void StartDrag(TDragObject*& ADragObject) { (void)ADragObject; }
    // The class returned must be THintWindow or derived from it, because ShowHint casts the
    // created component without a check.
    virtual const TComponentMeta* GetHintWindowClass();
    // Passes each key on to DoKeyDown, so a derived controller can act around the key handling
    // here or replace the handling itself there.
    virtual void KeyDown(Word& AKey, TShiftState AShift) { DoKeyDown(AKey, AShift); }
    virtual void DoKeyDown(Word& AKey, TShiftState AShift) { (void)AKey, (void)AShift; }
    virtual void KeyPress(char& AKey) { (void)AKey; }
    virtual void KeyUp(Word& AKey, TShiftState AShift) { (void)AKey, (void)AShift; }
    virtual void MouseDown(TMouseButton AButton, TShiftState AShift, int X, int Y);
    virtual void MouseMove(TShiftState AShift, int X, int Y);
    virtual void MouseUp(TMouseButton AButton, TShiftState AShift, int X, int Y);
    virtual void WndProc(TMessage& AMessage) { (void)AMessage; }

    // --- plain operations -----------------------------------------------------
    void ShowHint(const TRect& AMouseBounds, const TRect& ATextBounds, TFont* AFont, bool AMultiLine,
                  const AnsiString& AText);
    void HideHint();
    // Nil while no hint is shown.
    THintWindow* GetHintWindow() const { return FHintWindow; }
    const TRect& GetHintTextBounds() const { return FHintTextBounds; }
    TcxCustomGridDragAndDropObject* GetDragAndDropObject() const;
    bool IsDragging() const;
    TcxCustomGridCellViewInfo* GetMouseCaptureViewInfo() const;
    void SetDragAndDropObjectClass(TcxCustomGridDragAndDropObjectClass AClass);
    // Describes the latest press and keeps its value through the release until the next press.
    bool GetIsDblClick() const { return FIsDblClick; }

private:
    // Compared by ShowHint to recognise a hint already on screen. HideHint does not reset it, so
    // it means something only while FHintWindow is set.
    TRect FHintTextBounds{};
    // Owned here: created by ShowHint, freed by HideHint.
    THintWindow* FHintWindow = nullptr;
    bool FIsDblClick = false;
};
