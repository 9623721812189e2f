// The filter bar of a table view: the strip at the bottom that shows the
// active filter as text, with buttons that clear the filter, switch it on
// and off, and open the filter builder.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Resources.h"
#include "ui/grid/cxGridHeaderViewInfo.h"

#include <vector>

class TcxGridFilterViewInfo;
class TcxGridFilterButtonsViewInfo;
class TcxDataFilterCriteria;

// The texts the filter bar shows of its own.
extern const TResStringRec scxGridFilterIsEmpty, scxGridFilterCustomizeButtonCaption;

// --- hit tests ---------------------------------------------------------------------

class TcxGridFilterHitTest : public TcxCustomGridViewHitTest {
    K_CLASS(TcxGridFilterHitTest, TcxCustomGridViewHitTest)
public:
    static Integer HitTestCode() { return htFilter; }
};

class TcxGridFilterActivateButtonHitTest : public TcxCustomGridViewHitTest {
    K_CLASS(TcxGridFilterActivateButtonHitTest, TcxCustomGridViewHitTest)
public:
    static Integer HitTestCode() { return htFilterActivateButton; }
};

class TcxGridFilterCloseButtonHitTest : public TcxCustomGridViewHitTest {
    K_CLASS(TcxGridFilterCloseButtonHitTest, TcxCustomGridViewHitTest)
public:
    static Integer HitTestCode() { return htFilterCloseButton; }
};

class TcxGridFilterCustomizeButtonHitTest : public TcxCustomGridViewHitTest {
    K_CLASS(TcxGridFilterCustomizeButtonHitTest, TcxCustomGridViewHitTest)
public:
    static Integer HitTestCode() { return htFilterCustomizeButton; }
};

// --- buttons -------------------------------------------------------------------------

class TcxCustomGridFilterButtonViewInfo;
struct TcxCustomGridFilterButtonViewInfoMeta
    : TCreateMeta<TcxCustomGridFilterButtonViewInfo, TcxGridFilterButtonsViewInfo*> {
    using TCreateMeta::TCreateMeta;
};
using TcxCustomGridFilterButtonViewInfoClass = const TcxCustomGridFilterButtonViewInfoMeta*;

// One button of the bar: hot while the mouse is over it, holding the mouse
// while pressed; a release over it clicks it.
class TcxCustomGridFilterButtonViewInfo : public TcxCustomGridViewCellViewInfo {
public:
    using MetaType = TcxCustomGridFilterButtonViewInfoMeta;
    K_CLASS(TcxCustomGridFilterButtonViewInfo, TcxCustomGridViewCellViewInfo)
public:
    explicit TcxCustomGridFilterButtonViewInfo(TcxGridFilterButtonsViewInfo* AButtonsViewInfo);

    TColor GetBorderColor(TcxBorder) override { return clDefault; }
    Integer GetBorderWidth(TcxBorder) override { return 0; }
    bool GetHotTrack() override { return true; }
    bool GetHotTrackEnabled() override { return true; }
    void GetViewParams(TcxViewParams& AParams) override;
    void StateChanged() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual bool IsRightAligned() { return false; }

    TcxGridFilterButtonsViewInfo* GetButtonsViewInfo() const { return FButtonsViewInfo; }
    TcxGridFilterViewInfo* GetFilterViewInfo() const;
    TcxDataFilterCriteria* GetFilter() const;
    TcxButtonState GetButtonState() { return GridCellStateToButtonState(GetState()); }

private:
    TcxGridFilterButtonsViewInfo* FButtonsViewInfo;
};

// Shown for a filter that is not empty; a click empties the criteria.
class TcxGridFilterCloseButtonViewInfo : public TcxCustomGridFilterButtonViewInfo {
    K_CLASS(TcxGridFilterCloseButtonViewInfo, TcxCustomGridFilterButtonViewInfo)
public:
    using TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo;
    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    void Click() override;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    bool GetVisible() override;
};

// Shown for a filter that is not empty; a click switches the filter on or off.
class TcxGridFilterActivateButtonViewInfo : public TcxCustomGridFilterButtonViewInfo {
    K_CLASS(TcxGridFilterActivateButtonViewInfo, TcxCustomGridFilterButtonViewInfo)
public:
    using TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo;
    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    void Click() override;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    bool GetVisible() override;
    bool GetChecked();
};

// "Customize...", at the bar's right end; opens the filter builder.
class TcxGridFilterCustomizeButtonViewInfo : public TcxCustomGridFilterButtonViewInfo {
    K_CLASS(TcxGridFilterCustomizeButtonViewInfo, TcxCustomGridFilterButtonViewInfo)
public:
    using TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo;
    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    void Click() override;
    TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
    TAlignment GetAlignmentHorz() override { return taCenter; }
    TcxBorders GetBorders() override { return cxBordersAll; }
    Integer GetBorderWidth(TcxBorder ASide) override;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    AnsiString GetText() override;
    void GetTextAreaBounds(TRect& R) override;
    void GetViewParams(TcxViewParams& AParams) override;
    bool GetVisible() override;
    bool IsRightAligned() override { return true; }
};

struct TcxGridFilterButtonsViewInfoMeta : TCreateMeta<TcxGridFilterButtonsViewInfo, TcxGridFilterViewInfo*> {
    using TCreateMeta::TCreateMeta;
};
using TcxGridFilterButtonsViewInfoClass = const TcxGridFilterButtonsViewInfoMeta*;

// The bar's buttons in creation order (close, activate, customize), laid
// out from the bar's ends.
class TcxGridFilterButtonsViewInfo : public TObject {
public:
    using MetaType = TcxGridFilterButtonsViewInfoMeta;
    K_CLASS(TcxGridFilterButtonsViewInfo, TObject)
public:
    explicit TcxGridFilterButtonsViewInfo(TcxGridFilterViewInfo* AFilterViewInfo);
    ~TcxGridFilterButtonsViewInfo() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void CreateButtons();
    virtual void Calculate(const TRect& R);
    virtual TcxCustomGridHitTest* GetHitTest(TPoint P);

    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TcxCustomGridFilterButtonViewInfo* GetItem(Integer AIndex) const {
        KELDRO_ASSERT_INDEX(AIndex, FItems.size());
        return FItems[static_cast<std::size_t>(AIndex)];
    }
    // The width the visible buttons of one side take: each button plus 4,
    // and 4 more when there is one.
    Integer GetSideWidth(bool ARightAligned);
    // The tallest visible button; 0 with none.
    Integer GetMaxHeight();
    TcxGridFilterViewInfo* GetFilterViewInfo() const { return FFilterViewInfo; }

protected:
    void AddButton(TcxCustomGridFilterButtonViewInfoClass AClass);

private:
    TcxGridFilterViewInfo* FFilterViewInfo;
    std::vector<TcxCustomGridFilterButtonViewInfo*> FItems;
};

// --- the bar -------------------------------------------------------------------------

class TcxGridFilterViewInfo : public TcxCustomGridPartViewInfo {
    K_CLASS(TcxGridFilterViewInfo, TcxCustomGridPartViewInfo)
public:
    explicit TcxGridFilterViewInfo(TcxGridTableViewInfo* AGridViewInfo);
    ~TcxGridFilterViewInfo() override;

    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
    TBitmap* GetBackgroundBitmap() override;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    AnsiString GetText() override;
    void GetTextAreaBounds(TRect& R) override;
    void GetViewParams(TcxViewParams& AParams) override;
    bool GetVisible() override;
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override;
    TcxCustomGridHitTest* GetHitTest(TPoint P) override;
    Integer GetAlignment() override { return gpaBottom; }
    bool GetIsFullWidth() override { return true; }
    bool GetIsScrollable() override { return false; }

    // --- virtual operations, in slot order ----------------------------------
    virtual void GetButtonsBounds(TRect& R) { R = Bounds(); }
    virtual TcxGridFilterButtonsViewInfoClass GetButtonsViewInfoClass();

    TcxGridFilterButtonsViewInfo* GetButtonsViewInfo() const { return FButtonsViewInfo; }
    TcxDataFilterCriteria* GetFilter() const;

private:
    TcxGridFilterButtonsViewInfo* FButtonsViewInfo = nullptr;
};
