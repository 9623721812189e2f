// The tab control: a strip of tabs, one of them selected, beside a page
// area. Measuring and placing the tabs is the layout's job (cxPCLayout.cpp),
// drawing and the size questions the painter's (cxPCPainters.h); this unit
// holds the data model, the selection rules, events, mouse and keyboard.
#pragma once

#include "platform/rtl/Assert.h"
#include "ui/foundation/cxControl.h"
#include "ui/foundation/cxPCTypes.h"

#include <memory>
#include <vector>

class TcxTab;
class TcxTabs;
class TcxVisibleTabList;
class TcxPCCustomPainter;
class TcxCustomTabControl;
class TCustomImageList;
class TTimer;
class TcxPCGoDialog;
class TcxPCImageList;

using TcxDrawTabEvent = TMethodPtr<void(TcxCustomTabControl* AControl, TcxTab* ATab, bool& DefaultDraw)>;
using TcxDrawTabExEvent = TMethodPtr<void(TcxCustomTabControl* AControl, TcxTab* ATab, TFont* Font)>;
using TcxGetTabImageEvent = TMethodPtr<void(TObject* Sender, Integer TabIndex, Integer& ImageIndex)>;
using TcxTabChangingEvent = TMethodPtr<void(TObject* Sender, bool& AllowChange)>;

// Publishes the settings and events shared by the tab control and the page
// control (the page control leaves out OnChanging).
void cxPCPublishTabControl(TPublisher& P, bool WithOnChanging);

// Raised by the tab controls: "<Class>.<Method>: <message>".
[[noreturn]] void cxPCRaise(const AnsiString& ClassName, const AnsiString& Method, const AnsiString& Message);

class TcxCustomTabControl : public TcxControl {
    K_CLASS(TcxCustomTabControl, TcxControl)
public:
    static constexpr Cardinal FirstScrollDelay = 300;
    static constexpr Cardinal NextScrollDelay = 150;

    explicit TcxCustomTabControl(TComponent* AOwner = nullptr);
    ~TcxCustomTabControl() override;
    void BeforeDestruction() override;

    // Virtual operations the tab control adds, in this order.
    virtual bool GetTabEnabled(Integer TabIndex) {
        (void)TabIndex;
        return true;
    }
    virtual void TabNotification() {}
    virtual Integer GetImageIndex(Integer TabIndex);
    virtual void CloseGoDialog();
    virtual void ImagesChanged();
    virtual bool HandleTabKeys(Word& Key, TShiftState Shift);
    virtual bool HiddenTabsUnselectable() { return false; }

    virtual void RequestLayout();
    virtual bool CanChange(Integer NewTabIndex);
    virtual void Change();

    // Properties.
    bool GetHideTabs() const { return FHideTabs; }
    void SetHideTabs(bool Value);
    bool GetHotTrack() const { return FHotTrack; }
    void SetHotTrack(bool Value);
    Integer GetImageBorder() const { return FImageBorder; }
    void SetImageBorder(Integer Value);
    TCustomImageList* GetImages() const;
    // The wrapper the painters draw tab images through.
    TcxPCImageList* GetImageList() const { return FImageList.get(); }
    void SetImages(TCustomImageList* Value);
    Integer GetMaxRotatedTabWidth() const { return FMaxRotatedTabWidth; }
    void SetMaxRotatedTabWidth(Integer Value);
    bool GetMultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value);
    TcxPCNavigatorPosition GetNavigatorPosition() const { return FNavigatorPosition; }
    void SetNavigatorPosition(TcxPCNavigatorPosition Value);
    TcxPCOptions GetOptions() const { return FOptions; }
    void SetOptions(TcxPCOptions Value);
    bool GetOwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool Value);
    bool GetRaggedRight() const { return FRaggedRight; }
    void SetRaggedRight(bool Value);
    bool GetRotate() const { return FRotate; }
    void SetRotate(bool Value);
    bool GetScrollOpposite() const { return FScrollOpposite; }
    void SetScrollOpposite(bool Value);
    bool GetShowFrame() const { return FShowFrame; }
    void SetShowFrame(bool Value);
    TcxPCStyleID GetStyle() const { return FStyle; }
    void SetStyle(TcxPCStyleID Value);
    SmallInt GetTabHeight() const { return FTabHeight; }
    void SetTabHeight(SmallInt Value);
    TcxTabPosition GetTabPosition() const { return FTabPosition; }
    void SetTabPosition(TcxTabPosition Value);
    SmallInt GetTabWidth() const { return FTabWidth; }
    void SetTabWidth(SmallInt Value);
    Integer GetTabIndex() const { return FTabIndex; }
    void SetTabIndex(Integer Value);
    TcxTabs* GetTabs() const { return FTabs; }
    TcxVisibleTabList* GetVisibleTabs() const { return FVisibleTabList.get(); }
    Integer GetVisibleTabCount() const;
    TcxPCCustomPainter* GetPainter() const { return FPainter; }

    // Layout (cxPCLayout.cpp).
    void Calculate();
    Integer VisibleIndexOfTabAt(int X, int Y);
    TRect GetTabNormalRect(Integer VisibleIndex);
    TRect GetTabFullRect(Integer VisibleIndex);
    TRect GetTabVisibleRect(Integer VisibleIndex);
    void MakeTabVisible(Integer VisibleIndex);
    void ScrollTabs(Integer Delta);
    bool CanScrollButton(TcxPCNavigatorButton Button);
    TRect GetPageArea();
    // Orientation code of a tab (side and text rotation): top 1..3, bottom
    // 10..12, left 6, 4, 5, right 9, 7, 8 for rotation kinds 0, 1, 2.
    Integer GetTabOrientationCode(Integer VisibleIndex);
    bool IsVerticalText() const;
    Integer GetTextRotationKind() const;
    bool IsReversedStrip() const;
    // A tab in a visible row below rows-before lies on the near side.
    bool IsNearSideTab(Integer VisibleIndex);

    // Layout state, read by painters and tests.
    Integer GetRowCount() const { return FRowCount; }
    Integer GetRowsBefore() const { return FRowsBefore; }
    Integer GetRowExtent() const { return FRowExtent; }
    Integer GetFirstShownIndex() const { return FFirstShownIndex; }
    Integer GetLastShownIndex() const { return FLastShownIndex; }
    const TRect& GetNearTabArea() const { return FNearTabArea; }
    const TRect& GetFarTabArea() const { return FFarTabArea; }
    TcxPCNavigatorButtons GetNavigatorButtons() const { return FNavigatorButtons; }
    TcxPCNavigatorButtonState GetNavigatorButtonState(TcxPCNavigatorButton B) const {
        return FButtonStates[B];
    }
    Integer GetMainTabVisibleIndex() const { return FMainTabVisibleIndex; }
    Integer GetHotTabVisibleIndex() const { return FHotTab; }
    Integer GetPressedTabVisibleIndex() const { return FPressedTab; }
    Integer GetFocusedTabVisibleIndex() const { return FFocusedTab; }
    bool IsGoDialogShown() const { return FGoDialogShown; }
    TcxPCGoDialog* GetGoDialog() const { return FGoDialog; }
    void ShowGoDialog();
    bool IsMultiSelect() const { return FMultiSelect; }
    bool AreEventsLocked() const;
    void LockEvents() { ++FEventLockCount; }
    void UnlockEvents() {
        KELDRO_ASSERT(FEventLockCount > 0);
        --FEventLockCount;
    }
    TColor GetHotTrackColor() const;

    // Called by the tab list.
    void TabChanged(Integer TabIndex, TcxPCTabPropertyChanged Kind);
    void TabsListChanged();
    void TabSelectedChanging(TcxTab* Tab, bool Value, bool& Accept);

    TNotifyEvent OnChange;
    TcxTabChangingEvent OnChanging;
    TcxDrawTabEvent OnDrawTab;
    TcxDrawTabExEvent OnDrawTabEx;
    TcxGetTabImageEvent OnGetImageIndex;

protected:
    // A tab control read inside a windowed control takes it as parent
    // first: its pages need its window while they are read.
    void ReadState(TReader* Reader) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Loaded() override;
    void Paint() override;
    void Resize() override;
    void AdjustClientRect(TRect& Rect) override;
    void DefineProperties(TFiler* Filer) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void WMGetDlgCode(TMessage& M) override;
    void FocusChanged() override;
    void FontChanged() override;
    void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) override;
    void MouseLeave(TControl* AControl) override;
    void WndProc(TMessage& Message) override;
    bool NeedsScrollBars() override { return false; }
    // In the designer a click on a scroll arrow or on a tab other than the
    // selected one works the control; the rest of it is the designer's.
    bool GetDesignHitTest(int X, int Y, TShiftState Shift) override;

    void SetStyleInternal(TcxPCStyleID Value);
    void ApplyLookAndFeelStyle();
    void UpdateHotTrack(TShiftState Shift);
    void UpdateHotTrackAtCursor();
    void SelectTabByVisibleIndex(Integer VisibleIndex, TShiftState Shift);
    void SetHotTab(Integer Value);
    void SetPressedTab(Integer Value);
    void SetNavigatorButtonState(TcxPCNavigatorButton B, TcxPCNavigatorButtonState State);
    void RecalcMainTab();
    void RepaintTab(Integer VisibleIndex, TcxPCTabPropertyChanged Kind);
    void ReorderRowsForSelection();
    void StopScrollTimer();
    void ScrollTimerFired(TObject* Sender);
    bool IsLoadingOrDestroying() const { return IsLoading() || IsDestroying() || FDestroying; }
    void UpdateNavigatorButtonStates();

    // Layout pieces (cxPCLayout.cpp).
    void CalculateSingleLine(Integer RestoreFirst);
    void CalculateMultiLine();
    // Places visible tabs First..Last along the strip; reports the last tab
    // whose start lies before the end, whether it lies entirely inside, and
    // the last tab of which the minimum visible part is inside.
    void PlaceAlong(Integer First, Integer Last, const TcxPCTabsPosition& P, Integer& LastShown,
                    bool& LastInside, Integer& LastPlaced);
    bool PlaceSingleLineFrom(Integer First, const TcxPCTabsPosition& P);
    void PlaceRowsAcross(const TcxPCTabsPosition& P);
    void ComputeRowExtent();
    // The painter's offsets of every visible tab (the main tab's differ).
    void UpdateTabOffsets();
    void OrderRows();
    Integer TabExtent(Integer VisibleIndex);
    TSize GetIntervals();
    bool IsHorizontalStrip() const { return FTabPosition == tpTop || FTabPosition == tpBottom; }

    bool FHideTabs = false, FHotTrack = false, FMultiLine = false, FOwnerDraw = false, FRaggedRight = false,
         FRotate = false, FScrollOpposite = false, FShowFrame = false;
    Integer FImageBorder = 0, FMaxRotatedTabWidth = 0;
    std::unique_ptr<TcxPCImageList> FImageList;
    TcxPCNavigatorPosition FNavigatorPosition = npRightTop;
    TcxPCOptions FOptions;
    TcxPCStyleID FStyle = 0;
    SmallInt FTabHeight = 0, FTabWidth = 0;
    TcxTabPosition FTabPosition = tpTop;

    Integer FEventLockCount = 0;
    TRect FStoredClientRect{0, 0, 0, 0};
    bool FStoredClientRectRead = false;
    TRect FNearTabArea{0, 0, 0, 0}, FFarTabArea{0, 0, 0, 0};
    Integer FRowsBefore = 0, FRowCount = 0, FRowExtent = 0;
    Integer FFirstShownIndex = -1, FLastShownIndex = -1;
    bool FLastShownInside = false;
    bool FStripEmpty = true;
    TcxTabs* FTabs = nullptr;
    std::unique_ptr<TcxVisibleTabList> FVisibleTabList;
    TcxPCCustomPainter* FPainter = nullptr;
    Integer FTabIndex = -1, FLoadedTabIndex = -1;
    Integer FMainTabVisibleIndex = -1, FHotTab = -1, FPressedTab = -1, FFocusedTab = -1;
    TcxPCNavigatorButtons FNavigatorButtons, FHotButtons, FPressedButtons;
    TcxPCNavigatorButtonState FButtonStates[3] = {nbsNormal, nbsNormal, nbsNormal};
    TTimer* FScrollTimer = nullptr;
    TcxPCGoDialog* FGoDialog = nullptr;
    TcxPCNavigatorButton FScrollButton = nbTopLeft;
    bool FGoDialogShown = false, FMultiSelect = false, FInLayout = false, FDestroying = false;
};

class TcxTabControl : public TcxCustomTabControl {
    K_CLASS(TcxTabControl, TcxCustomTabControl)
public:
    using TcxCustomTabControl::TcxCustomTabControl;
    static void Published(TPublisher& P);
    void SetTabs(TcxTabs* Value);
};
