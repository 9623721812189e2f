// The child window of the grid in which a view draws: it paints through the
// view's painter and hands every keyboard, mouse, focus, scroll-bar and drag
// event to the view's controller.
#pragma once

#include "ui/foundation/cxControl.h"
#include "ui/grid/Forward.h"

// Posted by a site to itself to retry a size change after its scroll bars
// are updated.
constexpr UINT CM_GRIDSITESIZECHANGED = WM_USER + 1;
// Posted by a site to itself after its view scrolled: the record objects of
// rows out of view are freed once every caller has returned.
constexpr UINT CM_GRIDSITERELEASERECORDS = WM_USER + 2;
// A site kept out of sight instead of losing its window parent.
constexpr int cxGridSiteParkingLeft = 30000;

class TcxGridSite;
struct TcxGridSiteMeta : TComponentMeta {
    using TComponentMeta::TComponentMeta;
    virtual TcxGridSite* CreateSite(TcxCustomGridViewInfo* AViewInfo) const {
        (void)AViewInfo;
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TComponentMeta::Impl<Self, Base> {
        using TComponentMeta::Impl<Self, Base>::Impl;
        TcxGridSite* CreateSite(TcxCustomGridViewInfo* AViewInfo) const override {
            if constexpr (std::is_constructible_v<Self, TcxCustomGridViewInfo*> && !std::is_abstract_v<Self>)
                return new Self(AViewInfo);
            else
                return Base::CreateSite(AViewInfo);
        }
    };
};
using TcxGridSiteClass = const TcxGridSiteMeta*;

class TcxGridSite : public TcxControl {
public:
    using MetaType = TcxGridSiteMeta;
    K_CLASS(TcxGridSite, TcxControl)
public:
    explicit TcxGridSite(TcxCustomGridViewInfo* AViewInfo);
    ~TcxGridSite() override;

    TcxCustomGridViewInfo* GetViewInfo() const { return FViewInfo; }
    TcxCustomGridView* GetGridView() const;
    TcxCustomGridController* GetController() const;
    TcxCustomGrid* GetContainer() const;
    bool IsParked() const { return GetLeft() == cxGridSiteParkingLeft; }

    void SetParent(TWinControl* AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetFocus() override;
    bool AllowAutoDragAtDesignTime(int X, int Y, TShiftState Shift) override {
        (void)X, (void)Y, (void)Shift;
        return false;
    }
    void BeforeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool FocusWhenChildIsClicked(TControl* Child) override;
    TCursor GetCursorAt(int X, int Y) override;
    bool GetIsDesigning() override;
    bool GetIsFocused() override;
    TcxWheelScrollKind GetMouseWheelScrollingKind() override;
    bool IsScrollBarHideable(TScrollBarKind Kind) override;
    void InitScrollBarsParameters() override;
    void Scroll(TScrollBarKind Kind, TScrollCode ScrollCode, Integer& ScrollPos) override;
    TRect GetHScrollBarBounds() override;
    void UpdateScrollBars() override;
    void BoundsChanged() override;
    bool CanDrag(int X, int Y) override;
    void ReleaseMouseCaptureObject() override;
    void FocusChanged() override;
    bool GetDesignHitTest(int X, int Y, TShiftState Shift) override;
    bool MayFocus() override;
    void DragAndDrop(TPoint P, bool& Accepted) override;
    void EndDragAndDrop(bool Accepted) override;
    bool StartDragAndDrop(TPoint P) override;
    void BeginDragAndDrop() override;
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    // Whether this site's scroll bars are being brought up to date.
    bool IsUpdatingScrollBars() const { return FUpdatingScrollBars; }

protected:
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void Paint() override;
    void DoEnter() override;
    void DoExit() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DoEndDrag(TObject* Target, int X, int Y) override;
    void DoStartDrag(TDragObject*& DragObject) override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void CMGridSiteReleaseRecords(TMessage& Message);
    void CMGridSiteSizeChanged(TMessage& Message);

private:
    TcxCustomGridViewInfo* FViewInfo;
    Integer FLastClientWidth = 0;
    Integer FLastClientHeight = 0;
    bool FUpdatingScrollBars = false;
};
