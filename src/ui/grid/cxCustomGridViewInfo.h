// The view info of a view: it owns the view's site window, lays the view
// out inside the site's client area, decides whether the site has a window
// parent, and answers hit tests; the cache keeps per-record layout values
// between calculations.
#pragma once

#include "ui/grid/cxCustomGridView.h"
#include "ui/grid/cxGridSite.h"

#include <unordered_map>
#include <vector>

class TcxCanvas;

class TcxCustomGridViewInfo : public TcxGridViewHandler {
    K_CLASS(TcxCustomGridViewInfo, TcxGridViewHandler)
public:
    explicit TcxCustomGridViewInfo(TcxCustomGridView* AGridView);
    ~TcxCustomGridViewInfo() override;
    void BeforeDestruction() override;
    // Makes the site (GetSiteClass) and the cells: called right after the
    // view creates the view info, when its virtual getters answer.
    virtual void AfterCreation();

    // --- virtual operations, in slot order ----------------------------------
    virtual void CreateViewInfos() {}
    virtual void DestroyViewInfos(bool AIsRecreating) { (void)AIsRecreating; }
    virtual void Recreate();
    virtual TcxGridSiteClass GetSiteClass();
    virtual void AfterCalculating();
    virtual void BeforeCalculating();
    virtual void Calculate() {}
    virtual void GetClientBounds(TRect& R) { R = FClientBounds; }
    virtual void MeasureHeight(Integer AMaxSize, Integer& AHeight, bool& AFullyVisible);
    virtual void MeasureWidth(Integer& AMaxWidth, Integer& AWidth);
    virtual void ControlFocusChanged() {}
    virtual bool CanCalculate() { return !FIsCalculating && !FIsUpdatingSiteVisibility; }
    virtual TBitmap* GetBackgroundBitmap();
    virtual TColor GetBackgroundColor();
    virtual void AdjustHScrollBarBounds(TRect& R) { (void)R; }
    virtual bool IsInternalUse() { return FIsInternalUse; }
    virtual void InitHitTest(TcxCustomGridHitTest* AHitTest);
    virtual void UpdateSiteVisibility(bool AVisible);
    virtual TcxCustomGridHitTest* GetHitTest(TPoint P);
    TcxCustomGridHitTest* GetHitTest(int X, int Y) { return GetHitTest(TPoint{X, Y}); }

    // --- plain operations -----------------------------------------------------
    TcxCanvas* GetCanvas() const;
    TRect GetEffectiveClientBounds();
    Integer GetClientHeight();
    Integer GetClientWidth();
    void SetClientBoundsOverride(const TRect& R);
    bool IsInternalUseInChain();
    TWinControl* GetSiteParent();
    Integer GetFontHeight(TFont* AFont);
    void MainCalculate(const TRect& ABounds);
    void Recalculate();
    void CheckSiteVisibility(bool ACanShow);
    // Whether this view info or a master's is calculating or updating its site.
    bool CanCalculateInChain();
    void AddCellUnderMouse(TcxCustomGridCellViewInfo* ACell);
    bool IsCellUnderMouse(TcxCustomGridCellViewInfo* ACell) const;
    void RemoveCellUnderMouse(TcxCustomGridCellViewInfo* ACell);
    void Measure(const std::function<void()>& AMeasure);
    // The width a measure of the height lays the view out in (0: the
    // site's own width); a details site offers its client width.
    Integer GetMeasureWidth() const { return FMeasureWidth; }
    void SetMeasureWidth(Integer Value) { FMeasureWidth = Value; }

    const TRect& GetClientBoundsField() const { return FClientBounds; }
    bool GetIsCalculating() const { return FIsCalculating; }
    bool GetIsUpdatingSiteVisibility() const { return FIsUpdatingSiteVisibility; }
    bool GetIsMeasuring() const { return FIsMeasuring; }
    void SetIsInternalUse(bool Value) { FIsInternalUse = Value; }
    TPoint GetMousePos() const { return FMousePos; }
    TcxGridSite* GetSiteControl() const { return FSite; }

    // Takes the mouse position over the site now.
    void RememberMousePos();

private:
    std::vector<TcxCustomGridCellViewInfo*> FCellsUnderMouse;
    TRect FClientBounds{};
    TRect FClientBoundsOverride{};
    bool FClientBoundsOverridden = false;
    bool FIsCalculating = false;
    bool FIsInternalUse = false;
    TPoint FMousePos{2147483647, 2147483647};
    TcxGridSite* FSite = nullptr;
    bool FIsMeasuring = false;
    bool FIsUpdatingSiteVisibility = false;
    Integer FMeasureWidth = 0;
};

class TcxCustomGridViewInfoCacheItem : public TObject {
    K_CLASS(TcxCustomGridViewInfoCacheItem, TObject)
public:
    TcxCustomGridViewInfoCacheItem(TcxCustomGridViewInfoCache* AOwner, Integer AIndex)
        : FOwner(AOwner), FIndex(AIndex) {}
    virtual void DropValues(bool APreserveMasterValues) { (void)APreserveMasterValues; }
    TcxCustomGridViewInfoCache* GetOwner() const { return FOwner; }
    Integer GetIndex() const { return FIndex; }

private:
    TcxCustomGridViewInfoCache* FOwner;
    Integer FIndex;
};

class TcxCustomGridViewInfoCache : public TcxGridViewHandler {
    K_CLASS(TcxCustomGridViewInfoCache, TcxGridViewHandler)
public:
    explicit TcxCustomGridViewInfoCache(TcxCustomGridView* AGridView) : TcxGridViewHandler(AGridView) {}
    ~TcxCustomGridViewInfoCache() override;
    // Makes the item of one index.
    virtual TcxCustomGridViewInfoCacheItem* CreateItem(Integer AIndex) {
        return new TcxCustomGridViewInfoCacheItem(this, AIndex);
    }
    virtual void DropCachedValues(bool APreserveMasterCache);
    Integer GetCount() const { return FCount; }
    // Nil when not created (or outside the list).
    TcxCustomGridViewInfoCacheItem* GetItems(Integer AIndex) const;
    // Created on first use; the list grows to hold AIndex.
    TcxCustomGridViewInfoCacheItem* GetItem(Integer AIndex);
    void SetCount(Integer ACount);
    void Clear();

private:
    Integer FCount = 0;
    // The items made, by index: a few of the indexes, whatever their count,
    // so a new count touches no entry per index.
    std::unordered_map<Integer, TcxCustomGridViewInfoCacheItem*> FItems;
    bool FDroppingValues = false;
};
