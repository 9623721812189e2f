// The layout every table view shares: the records view info, which holds
// the record view infos of the records on screen and keeps them when the
// view scrolls by whole records; the table view info base with the level
// indent and the navigator's place; the per-record height cache.
#pragma once

#include "ui/grid/cxCustomGridPainter.h"
#include "ui/grid/cxCustomGridRecord.h"
#include "ui/grid/cxCustomGridViewInfo.h"
#include "ui/grid/cxNavigatorOwner.h"
#include "ui/grid/cxNavigatorViewInfo.h"

#include <memory>

#include <vector>

class TcxCustomGridRecordsViewInfo;
class TcxCustomGridRecordsPainter;

struct TcxCustomGridRecordsPainterMeta : TMetaClass {
    using TMetaClass::TMetaClass;
    virtual TcxCustomGridRecordsPainter* Create(TcxCanvas* ACanvas, TcxCustomGridRecordsViewInfo* AViewInfo) const {
        (void)ACanvas, (void)AViewInfo;
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TMetaClass::Impl<Self, Base> {
        using TMetaClass::Impl<Self, Base>::Impl;
        TcxCustomGridRecordsPainter* Create(TcxCanvas* ACanvas, TcxCustomGridRecordsViewInfo* AViewInfo) const override {
            if constexpr (!std::is_abstract_v<Self>)
                return new Self(ACanvas, AViewInfo);
            else
                return Base::Create(ACanvas, AViewInfo);
        }
        TObject* NewInstance() const override { return nullptr; }
    };
};
using TcxCustomGridRecordsPainterClass = const TcxCustomGridRecordsPainterMeta*;

// Paints the records on screen for one paint call.
class TcxCustomGridRecordsPainter : public TObject {
public:
    using MetaType = TcxCustomGridRecordsPainterMeta;
    K_CLASS(TcxCustomGridRecordsPainter, TObject)
public:
    TcxCustomGridRecordsPainter(TcxCanvas* ACanvas, TcxCustomGridRecordsViewInfo* AViewInfo)
        : FCanvas(ACanvas), FViewInfo(AViewInfo) {}
    // Every record view info whose layout has been calculated, in list order.
    virtual void Paint();
    TcxCanvas* GetCanvas() const { return FCanvas; }
    TcxCustomGridRecordsViewInfo* GetViewInfo() const { return FViewInfo; }

private:
    TcxCanvas* FCanvas;
    TcxCustomGridRecordsViewInfo* FViewInfo;
};

struct TcxCustomGridRecordsViewInfoMeta : TCreateMeta<TcxCustomGridRecordsViewInfo, TcxCustomGridTableViewInfo*> {
    using TCreateMeta::TCreateMeta;
};
using TcxCustomGridRecordsViewInfoClass = const TcxCustomGridRecordsViewInfoMeta*;

class TcxCustomGridRecordsViewInfo : public TObject {
public:
    using MetaType = TcxCustomGridRecordsViewInfoMeta;
    K_CLASS(TcxCustomGridRecordsViewInfo, TObject)
public:
    explicit TcxCustomGridRecordsViewInfo(TcxCustomGridTableViewInfo* AViewInfo) : FViewInfo(AViewInfo) {}
    ~TcxCustomGridRecordsViewInfo() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void AfterCalculate();
    virtual void BeforeCalculate();
    virtual void ResetForRecalculation();
    virtual void ResetIncSearchCell();
    virtual void Calculate();
    virtual void GetBounds(TRect& R);
    virtual TcxCustomGridCellViewInfo* FindIncSearchCell();
    virtual void CalculateVisibleCount() { FVisibleCount = 0; }
    virtual bool GetAutoDataRecordHeight() { return GetAutoDataCellHeight(); }
    virtual bool GetAutoDataCellHeight();
    virtual TBitmap* GetBackgroundBitmap();
    virtual Integer GetItemLeftBound(Integer AIndex) = 0;
    virtual Integer GetItemsOffset(Integer ADelta) = 0;
    virtual Integer GetItemTopBound(Integer AIndex) = 0;
    virtual void OffsetItem(Integer AIndex, Integer ADistance) = 0;
    virtual void ControlFocusChanged();
    virtual void VisibilityChanged(bool AVisible);
    virtual TcxCustomGridRecordsPainterClass GetPainterClass();
    virtual bool CanOffset(Integer ADelta);
    virtual TcxCustomGridRecordViewInfo* GetRealItem(TcxCustomGridRecordViewInfo* AItem) { return AItem; }
    virtual TcxCustomGridHitTest* GetHitTest(TPoint P);
    // The view info showing the record at the row ARecordIndex; nil off screen.
    virtual TcxCustomGridRecordViewInfo* GetRealItemByRecord(TcxCustomGridRecord* ARecord, Integer ARecordIndex);
    virtual void MainCalculate();
    virtual void OffsetRecords(Integer ADelta);
    virtual void Offset(Integer ADX, Integer ADY);

    // --- plain operations -------------------------------------------------------
    // Nil for an entry whose record a refresh freed; at the count a new
    // record view info is made and appended.
    TcxCustomGridRecordViewInfo* GetItem(Integer AIndex);
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    // The entry as it is (nil for none), without making one.
    TcxCustomGridRecordViewInfo* GetItemRaw(Integer AIndex) const;
    Integer IndexOf(const TcxCustomGridRecordViewInfo* AItem) const;
    Integer GetRecordIndexOfItem(Integer AIndex);
    Integer GetMaxItemCount();
    void Paint(TcxCanvas* ACanvas);
    TcxCustomGridTableViewInfo* GetViewInfo() const { return FViewInfo; }
    TcxCustomGridTableView* GetGridView() const;
    const TRect& GetBoundsField() const { return FBounds; }
    TBitmap* GetBackgroundBitmapField() const { return FBackgroundBitmap; }
    Integer GetOffsetDistance() const { return FOffsetDistance; }
    Integer GetVisibleCount() const { return FVisibleCount; }
    void SetVisibleCount(Integer Value) { FVisibleCount = Value; }
    TcxCustomGridCellViewInfo* GetIncSearchCell();
    void ClearItems();

private:
    TcxCustomGridRecordViewInfo* CreateItem(Integer AIndex);

    TBitmap* FBackgroundBitmap = nullptr;
    TRect FBounds{};
    TcxCustomGridTableViewInfo* FViewInfo;
    TcxCustomGridCellViewInfo* FIncSearchCell = nullptr;
    bool FIncSearchCellCalculated = false;
    std::vector<TcxCustomGridRecordViewInfo*> FItems;
    Integer FOffsetDistance = 0;
    Integer FVisibleCount = 0;
};

// The strip at the left end of the horizontal scroll bar's row that hosts
// the record navigator.
class TcxNavigatorSiteViewInfo;
struct TcxNavigatorSiteViewInfoMeta : TCreateMeta<TcxNavigatorSiteViewInfo, TcxCustomGridTableViewInfo*> {
    using TCreateMeta::TCreateMeta;
};
using TcxNavigatorSiteViewInfoClass = const TcxNavigatorSiteViewInfoMeta*;

class TcxNavigatorSiteViewInfo : public TcxCustomGridViewCellViewInfo {
public:
    using MetaType = TcxNavigatorSiteViewInfoMeta;
    K_CLASS(TcxNavigatorSiteViewInfo, TcxCustomGridViewCellViewInfo)
public:
    explicit TcxNavigatorSiteViewInfo(TcxCustomGridTableViewInfo* AViewInfo);
    Integer CalculateHeight() override { return 0; }
    // NavigatorOffset plus the navigator's width.
    Integer CalculateWidth() override;
    TColor GetBorderColor(TcxBorder) override { return clDefault; }
    Integer GetBorderWidth(TcxBorder) override { return 0; }
    TcxCustomGridHitTestClass GetHitTestClass() override;
    // Hot tracking makes the control report the mouse leaving the site.
    bool GetHotTrackEnabled() override { return true; }
    TcxCustomGridCellPainterClass GetPainterClass() override;
    void GetViewParams(TcxViewParams& AParams) override { AParams.Color = clBtnFace; }
    bool GetVisible() override;
    TcxCustomGridTableViewInfo* GetTableViewInfo() const;
    // The bar takes the press; holding the capture brings it the release
    // wherever the mouse goes.
    bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    bool MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift) override;
    bool MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    void MouseLeave() override;
};

// Paints the site, then keeps the rest of the view's painting off it.
class TcxNavigatorSitePainter : public TcxCustomGridCellPainter {
    K_CLASS(TcxNavigatorSitePainter, TcxCustomGridCellPainter)
public:
    TcxNavigatorSitePainter(TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo)
        : TcxCustomGridCellPainter(ACanvas, AViewInfo) {}
    bool ExcludeFromClipRect() override { return true; }
};

// The record navigator's owner as the table view info answers it; its
// names would clash with the view info's own, so it lives beside it and
// the view info hands it out for IcxNavigatorOwner.
class TcxGridTableNavigatorOwner : public TAggregatedObject, public IcxNavigatorOwner {
    K_CLASS(TcxGridTableNavigatorOwner, TAggregatedObject)
public:
    explicit TcxGridTableNavigatorOwner(TcxCustomGridTableViewInfo* AViewInfo);
    void GetBounds(TRect& R) override;
    TcxNavigatorControlButtons* GetButtons() override;
    TCanvas* GetCanvas() override;
    TWinControl* GetControl() override;
    bool GetFocused() override { return false; }
    TcxLookAndFeel* GetLookAndFeel() override;
    TComponent* GetOwnerComponent() override;
    bool GetShowHint() override;
    bool GetShowFocusRect() override { return false; }
    // The bar repaints the buttons whose enabled state changed.
    void RefreshButtonStates() override;
    void RefreshLayout() override;

private:
    TcxCustomGridTableViewInfo* FViewInfo;
};

// The record navigator's owner: the bar sits in the navigator site.
class TcxCustomGridTableViewInfo : public TcxCustomGridViewInfo {
    K_CLASS(TcxCustomGridTableViewInfo, TcxCustomGridViewInfo)
public:
    explicit TcxCustomGridTableViewInfo(TcxCustomGridView* AGridView)
        : TcxCustomGridViewInfo(AGridView), FNavigatorOwner(this) {}
    ~TcxCustomGridTableViewInfo() override;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override;

    void CreateViewInfos() override;
    void DestroyViewInfos(bool AIsRecreating) override;
    void BeforeCalculating() override;
    void Calculate() override;
    void AfterCalculating() override;
    bool IsInternalUse() override;
    TcxCustomGridHitTest* GetHitTest(TPoint P) override;
    void ControlFocusChanged() override;
    void UpdateSiteVisibility(bool AVisible) override;
    void AdjustHScrollBarBounds(TRect& R) override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void GetNavigatorRect(TRect& R);
    virtual void ResetIncSearchCell();
    // Records per page when every record has the same height, else -1.
    virtual Integer GetEstimatedVisibleRecordCount() { return -1; }
    virtual Integer GetMaxVisibleRecordCount() { return 0; }
    virtual Integer GetNavigatorOffset();
    virtual void GetNavigatorSiteBounds(TRect& R);
    virtual TcxNavigatorSiteViewInfoClass GetNavigatorSiteViewInfoClass();
    virtual TcxNavigatorViewInfoClass GetNavigatorViewInfoClass();
    virtual TcxCustomGridRecordsViewInfoClass GetRecordsViewInfoClass() = 0;
    virtual void GetRecordsAreaBounds(TRect& R) { GetClientBounds(R); }
    virtual void GetCellClipBounds(TRect& R) { GetRecordsAreaBounds(R); }
    virtual void GetRecordsScrollBounds(TRect& R) { GetRecordsAreaBounds(R); }
    virtual void GetHorzScrollBounds(TRect& R) { GetRecordsAreaBounds(R); }
    virtual void OffsetRecords(Integer ADelta);
    virtual void OffsetView(Integer ADX, Integer ADY);
    virtual void CalculateExpandButtonParams();
    virtual bool GetAllowControllerCheck();
    virtual bool CanOffsetView(Integer ARecordDelta, Integer ADX, Integer ADY) {
        (void)ARecordDelta, (void)ADX, (void)ADY;
        return true;
    }
    virtual bool CanOffsetRecords(Integer ADelta);
    virtual void Scroll(Integer ARecordDelta, Integer ADX, Integer ADY);
    virtual Integer GetAdjustedHeight(Integer AHeight) { return AHeight; }
    virtual Integer GetHeightForRecordCount(Integer ACount) {
        (void)ACount;
        return 0;
    }

    // --- plain operations -------------------------------------------------------
    Integer GetFirstRecordIndex();
    Integer GetExpandButtonSize();
    Integer GetVisibleRecordCount() { return FRecordsViewInfo ? FRecordsViewInfo->GetVisibleCount() : 0; }
    TcxCustomGridTableView* GetTableView() const;
    TcxCustomGridRecordsViewInfo* GetRecordsViewInfo() const { return FRecordsViewInfo; }
    TcxNavigatorSiteViewInfo* GetNavigatorSiteViewInfo() const { return FNavigatorSiteViewInfo; }
    // Kept across recalculations, so hot, pressed and hint states survive.
    TcxNavigatorViewInfo* GetNavigatorViewInfo() const { return FNavigatorViewInfo.get(); }
    IcxNavigatorOwner* GetNavigatorOwner() { return &FNavigatorOwner; }
    bool GetCalculateDown() const { return FCalculateDown; }
    void SetCalculateDown(bool Value) { FCalculateDown = Value; }
    Integer GetFirstRecordIndexOverride() const { return FFirstRecordIndexOverride; }
    void SetFirstRecordIndexOverride(Integer Value) { FFirstRecordIndexOverride = Value; }
    Integer GetExpandButtonOffset() const { return FExpandButtonOffset; }
    Integer GetLevelIndent() const { return FLevelIndent; }
    bool GetAllowControllerCheckField() const { return FAllowControllerCheck; }
    void SetAllowControllerCheck(bool Value) { FAllowControllerCheck = Value; }
    TSize GetNavigatorSize() const { return FNavigatorSize; }
    // The navigator's width, which the navigator reports once laid out.
    void SetNavigatorWidth(Integer Value) { FNavigatorSize.cx = Value; }
    bool GetNavigatorVisible();
    void UpdateNavigatorSize();


private:
    bool FAllowControllerCheck = true;
    bool FCalculateDown = true;
    Integer FExpandButtonOffset = 3;
    Integer FFirstRecordIndexOverride = -1;
    Integer FLevelIndent = 0;
    TSize FNavigatorSize{0, 0};
    TcxCustomGridRecordsViewInfo* FRecordsViewInfo = nullptr;
    TcxNavigatorSiteViewInfo* FNavigatorSiteViewInfo = nullptr;
    TcxGridTableNavigatorOwner FNavigatorOwner;
    std::unique_ptr<TcxNavigatorViewInfo> FNavigatorViewInfo;
};

class TcxCustomGridTableViewInfoCacheItem : public TcxCustomGridViewInfoCacheItem {
    K_CLASS(TcxCustomGridTableViewInfoCacheItem, TcxCustomGridViewInfoCacheItem)
public:
    using TcxCustomGridViewInfoCacheItem::TcxCustomGridViewInfoCacheItem;
    void DropValues(bool APreserveMasterValues) override;
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value);
    bool GetIsHeightAssigned() const { return FIsHeightAssigned; }
    void Unassign() { FIsHeightAssigned = false; }

private:
    Integer FHeight = 0;
    bool FIsHeightAssigned = false;
};

class TcxCustomGridTableViewInfoCache : public TcxCustomGridViewInfoCache {
    K_CLASS(TcxCustomGridTableViewInfoCache, TcxCustomGridViewInfoCache)
public:
    explicit TcxCustomGridTableViewInfoCache(TcxCustomGridView* AGridView) : TcxCustomGridViewInfoCache(AGridView) {}
    TcxCustomGridViewInfoCacheItem* CreateItem(Integer AIndex) override {
        return new TcxCustomGridTableViewInfoCacheItem(this, AIndex);
    }
};

class TcxCustomGridTablePainter : public TcxCustomGridPainter {
    K_CLASS(TcxCustomGridTablePainter, TcxCustomGridPainter)
public:
    explicit TcxCustomGridTablePainter(TcxCustomGridView* AGridView) : TcxCustomGridPainter(AGridView) {}
    void BeforePaint() override;
    void PaintContent() override { DrawRecords(); }
    virtual bool CanScrollByCopy(Integer ADistance);
    virtual void DrawNavigator();
    virtual void DrawRecords();
    virtual void ScrollRecords(Integer ADistance);
    virtual void ScrollView(Integer ADX, Integer ADY);
    // Moves the shown pixels after a scroll, or repaints the view.
    void ScrollPixels(Integer ADistance, Integer ADX, Integer ADY, bool AByRecords);
    TcxCustomGridTableViewInfo* GetTableViewInfo() const;
};
