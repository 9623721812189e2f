// The row-and-column table view and its column: header glyphs, hidden
// columns, the preview band, footers, the indicator, the group-by box, grid
// lines and row separators, the table's option defaults, its fifteen style
// slots and its summary classes.
#pragma once

#include "platform/rtl/Resources.h"
#include "ui/data/cxDataSummary.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxStyleSheet.h"
#include "ui/grid/cxCustomGridTableItem.h"
#include "ui/grid/cxCustomGridTableView.h"

// Declares a table view that shows records as rows and columns, with its column class and the
// option, style, bitmap and summary objects they use. The view holds the preview object and offers
// typed access to its other option objects; these keep simple settings with their defaults. A
// column's shown and hidden state depends on the view's preview as well as on its own flags.
// Footers and headers can be styled and drawn by hand both per column and for the whole view. List
// macros generate the style, bitmap, option and event members, so one entry in a list yields a
// complete property.
class TcxGridColumnHeaderViewInfo;
class TcxGridTableController;
class TcxGridTableViewInfo;
class TcxGridTableCellViewInfo;
class TcxCustomGridIndicatorItemViewInfo;
class TcxCustomGridPartViewInfo;
class TBitmap;

K_ENUM_INFO(TcxGridLines, glBoth, glNone, glVertical, glHorizontal)
enum TcxGridGroupFootersMode { gfInvisible, gfVisibleWhenExpanded, gfAlwaysVisible };
K_ENUM_INFO(TcxGridGroupFootersMode, gfInvisible, gfVisibleWhenExpanded, gfAlwaysVisible)
enum TcxGridPreviewPlace { ppBottom, ppTop };
K_ENUM_INFO(TcxGridPreviewPlace, ppBottom, ppTop)

// The texts the table view shows of its own.
extern const TResStringRec scxGridNewItemRowInfoText, scxGridGroupByBoxCaption;

using TcxGridColumnCustomDrawHeaderEvent = TMethodPtr<void(
    TcxGridTableView* Sender, TcxCanvas* ACanvas, TcxGridColumnHeaderViewInfo* AViewInfo, bool& ADone)>;
using TcxGridColumnUserFilteringEvent =
    TMethodPtr<void(TcxGridColumn* Sender, const Variant& AValue, const AnsiString& ADisplayText)>;
using TcxGridGetHeaderStyleEvent =
    TMethodPtr<void(TcxGridTableView* Sender, TcxGridColumn* AColumn, TcxStyle*& AStyle)>;
using TcxGridGetGroupStyleEvent = TMethodPtr<void(TcxGridTableView* Sender, TcxCustomGridRecord* ARecord,
                                                  Integer ALevel, TcxStyle*& AStyle)>;
using TcxGridColumnEvent = TMethodPtr<void(TcxGridTableView* Sender, TcxGridColumn* AColumn)>;
using TcxGridTableCellCustomDrawEvent = TMethodPtr<void(TcxGridTableView* Sender, TcxCanvas* ACanvas,
                                                        TcxGridTableCellViewInfo* AViewInfo, bool& ADone)>;
using TcxGridIndicatorCellCustomDrawEvent = TMethodPtr<void(
    TcxGridTableView* Sender, TcxCanvas* ACanvas, TcxCustomGridIndicatorItemViewInfo* AViewInfo, bool& ADone)>;
using TcxGridPartCustomDrawBackgroundEvent = TMethodPtr<void(
    TcxGridTableView* Sender, TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo, bool& ADone)>;

// --- the column --------------------------------------------------------------

class TcxGridColumnOptions : public TcxCustomGridTableItemOptions {
    // The flag here has a table-wide counterpart in TcxGridTableOptionsCustomize,
    // FColumnHorzSizing, and both start true. Assign has to carry FHorzSizing across itself,
    // because the base class does not know the field.
    K_CLASS(TcxGridColumnOptions, TcxCustomGridTableItemOptions)
public:
    using TcxCustomGridTableItemOptions::TcxCustomGridTableItemOptions;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    bool GetHorzSizing() const { return FHorzSizing; }
    void SetHorzSizing(bool Value);

private:
    bool FHorzSizing = true;
};

class TcxGridColumnStyles : public TcxCustomGridTableItemStyles {
    K_CLASS(TcxGridColumnStyles, TcxCustomGridTableItemStyles)
public:
    // Slot numbers passed to GetValue and SetValue. They begin at 1, leaving 0 unclaimed here, and
    // must stay distinct: GetFooter reads slot 1 and GetHeader slot 2, so two names sharing a
    // number would read and overwrite the same style.
    static constexpr Integer isFooter = 1, isHeader = 2;
    explicit TcxGridColumnStyles(TPersistent* AOwner) : TcxCustomGridTableItemStyles(AOwner) {}
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    // Index is a slot number such as isHeader, and the result is written into AParams through the
    // reference. AData is an untyped object pointer, so its static type does not say what was
    // passed, and caller and override have to agree on it.
    void GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) override;
    // A footer's look is asked for with a record, while GetHeaderParams takes none: a header has
    // one look per column, but the footers of one column can differ from record to record.
    virtual void GetFooterParams(TcxCustomGridRecord* ARecord, TcxStyleViewParams& AParams);
    virtual void GetHeaderParams(TcxStyleViewParams& AParams);
    TcxGridColumn* GetColumn() const;
    TcxCustomStyle* GetFooter() const { return GetValue(isFooter); }
    void SetFooter(TcxCustomStyle* Value) { SetValue(isFooter, Value); }
    TcxCustomStyle* GetHeader() const { return GetValue(isHeader); }
    void SetHeader(TcxCustomStyle* Value) { SetValue(isHeader, Value); }
    TcxGridGetCellStyleEvent OnGetFooterStyle;
    TcxGridGetHeaderStyleEvent OnGetHeaderStyle;
};

// Adds the header glyph, the hidden flag and the footer alignment to the item. Hidden and visible
// are separate questions: GetOwnVisible gives the item's own flag, while GetVisible and GetHidden
// also take account of the view's preview column.
class TcxGridColumn : public TcxCustomGridTableItem {
    K_CLASS(TcxGridColumn, TcxCustomGridTableItem)
public:
    explicit TcxGridColumn(TComponent* AOwner = nullptr);
    ~TcxGridColumn() override;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;

    // Overrides of the item.
    bool GetStoredProperties(TStrings* AProperties) override;
    // Reads one stored property by name into AValue, and SetStoredPropertyValue accepts a value
    // under the same name. A property survives saving and restoring only if GetStoredProperties
    // lists it and both of these methods recognise the name.
    void GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) override;
    void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) override;
    // Paired with DestroySubObjects: what one creates the other has to release. In C++ a virtual
    // call made while the base constructor runs does not reach this override, so the creation must
    // be triggered once the column's own constructor is running.
    void CreateSubObjects() override;
    void DestroySubObjects() override;
    bool CanFilter() override;
    bool CanHorzSize() override;
    void CheckUsageForChange() override;
    void ApplyBestFit(Integer AWidth) override;
    Integer CalculateBestFitWidth() override;
    bool GetFilterPopupAllowed() override;
    bool IsBeingSized() override;
    bool GetVisible() override;
    bool IsVisibleStored() override;
    // Goes through the virtual GetVisible, so focus follows the effective visibility. A column
    // whose GetOwnVisible is true but whose GetVisible is false answers false here.
    bool IsVisibleForFocus() override { return GetVisible(); }
    TcxCustomGridTableItemOptionsClass GetOptionsClass() override;
    TcxInterfacedPersistentClass GetStylesClass() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void StoreAutoWidths();
    // Constant true, which treats a column as filling the whole height of the header. IsMostBottom
    // forwards here, so overriding IsMostTop alone changes both answers; a layout that stacks
    // headers has to override the two separately.
    virtual bool IsMostTop() { return true; }
    virtual bool IsLeft();
    virtual bool IsMostBottom() { return IsMostTop(); }
    // Forwards to the virtual IsLeft, as IsMostRight does to IsRight, so an override of the
    // simpler question changes both answers. The two differ only in a descendant that overrides
    // the "most" version too.
    virtual bool IsMostLeft() { return IsLeft(); }
    virtual bool IsMostRight() { return IsRight(); }
    virtual bool IsRight();
    virtual void HiddenChanged();
    virtual bool GetHidingOnGrouping();
    // ADone is a reference through which a handler reports that it has done the drawing. Footer
    // cells share the header's view info and event types, so a handler attached to both cannot
    // tell from the argument types which of them it is drawing.
    virtual bool DoCustomDrawFooterCell(TcxCanvas* ACanvas, TcxGridColumnHeaderViewInfo* AViewInfo, bool& ADone);
    virtual bool DoCustomDrawHeader(TcxCanvas* ACanvas, TcxGridColumnHeaderViewInfo* AViewInfo, bool& ADone);
    virtual void DoHeaderClick();
    virtual void DoUserFiltering(const Variant& AValue, const AnsiString& ADisplayText);

    // --- properties -------------------------------------------------------------
    TcxGridTableView* GetGridView() const;
    TAlignment GetFooterAlignmentHorz();
    void SetFooterAlignmentHorz(TAlignment Value);
    bool IsFooterAlignmentHorzStored();
    TBitmap* GetHeaderGlyph() const { return FHeaderGlyph; }
    void SetHeaderGlyph(TBitmap* Value);
    TAlignment GetHeaderGlyphAlignmentHorz() const { return FHeaderGlyphAlignmentHorz; }
    void SetHeaderGlyphAlignmentHorz(TAlignment Value);
    TcxAlignmentVert GetHeaderGlyphAlignmentVert() const { return FHeaderGlyphAlignmentVert; }
    void SetHeaderGlyphAlignmentVert(TcxAlignmentVert Value);
    // True for the hidden flag and for the view's preview column.
    bool GetHidden();
    // Concerns the column's own flag only. GetHidden can still answer true after SetHidden(false),
    // because the view's preview column counts as hidden whatever the flag says.
    void SetHidden(bool Value);
    bool IsHiddenStored();
    bool IsPreview();
    // A typed view of the object whose class GetOptionsClass chooses. A derived column that
    // overrides that method must return TcxGridColumnOptions or a descendant, and GetStyles
    // depends on GetStylesClass in the same way.
    TcxGridColumnOptions* GetOptions() const;
    void SetOptions(TcxGridColumnOptions* Value);
    TcxGridColumnStyles* GetStyles() const;
    void SetStyles(TcxGridColumnStyles* Value);
    // The column's own visible flag, whatever the preview says.
    bool GetOwnVisible() { return TcxCustomGridTableItem::GetVisible(); }
    bool HasCustomDrawHeader();
    bool HasCustomDrawFooterCell();

    // The view declares events of the same types for footer cells and headers, so drawing can be
    // hooked for one column here or for the columns of the view as a whole there.
    TcxGridColumnCustomDrawHeaderEvent OnCustomDrawFooterCell;
    TcxGridColumnCustomDrawHeaderEvent OnCustomDrawHeader;
    TNotifyEvent OnHeaderClick;
    TcxGridColumnUserFilteringEvent OnUserFiltering;

private:
    // Has the signature of a TNotifyEvent, so it can be attached to the bitmap's change event.
    // Editing the glyph in place does not pass through SetHeaderGlyph, and without such a notice
    // the header would keep showing the old picture.
    void GlyphChanged(TObject* Sender);
    // The widest best fit of the column's cells in the header and footer
    // parts that are shown.
    Integer CalculatePartsBestFitWidth();
    // Every column shown in the header takes the width its header shows.
    void StoreHeaderWidths();
    // The open customization form lists the hidden columns anew.
    void RefreshCustomizationForm();

    // GetHeaderGlyph returns this pointer as it stands, so a caller works on the live bitmap and
    // not on a copy, and must not free it.
    TBitmap* FHeaderGlyph = nullptr;
    TAlignment FHeaderGlyphAlignmentHorz = taLeftJustify;
    TcxAlignmentVert FHeaderGlyphAlignmentVert = vaCenter;
    bool FHidden = false;
    TAlignment FFooterAlignmentHorz = taLeftJustify;
    // Tells an assigned alignment from an untouched one. The value alone cannot:
    // FFooterAlignmentHorz starts as taLeftJustify, so a column set to the left on purpose would
    // look just like one that was never set.
    bool FIsFooterAlignmentHorzAssigned = false;
};

// --- option objects ----------------------------------------------------------

class TcxGridTableFiltering : public TcxCustomGridTableFiltering {
    K_CLASS(TcxGridTableFiltering, TcxCustomGridTableFiltering)
public:
    using TcxCustomGridTableFiltering::TcxCustomGridTableFiltering;
    static void Published(TPublisher& P);
};

class TcxGridTableOptionsBehavior : public TcxCustomGridTableOptionsBehavior {
    K_CLASS(TcxGridTableOptionsBehavior, TcxCustomGridTableOptionsBehavior)
public:
    using TcxCustomGridTableOptionsBehavior::TcxCustomGridTableOptionsBehavior;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    bool GetExpandMasterRowOnDblClick() const { return FExpandMasterRowOnDblClick; }
    void SetExpandMasterRowOnDblClick(bool Value);

private:
    bool FExpandMasterRowOnDblClick = true;
};

// Holds what the user may do to columns and rows. Some switches are fields of this class, others
// are base class settings under a column name, so Assign has to copy only the fields declared here
// and leave the rest to the base.
class TcxGridTableOptionsCustomize : public TcxCustomGridTableOptionsCustomize {
    K_CLASS(TcxGridTableOptionsCustomize, TcxCustomGridTableOptionsCustomize)
public:
    using TcxCustomGridTableOptionsCustomize::TcxCustomGridTableOptionsCustomize;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    bool GetColumnFiltering() const { return FColumnFiltering; }
    void SetColumnFiltering(bool Value);
    // No field stands behind this: the getter reads the base class's item setting, so a change
    // made to ItemGrouping shows here at once. Column moving and column sorting work the same way.
    bool GetColumnGrouping() const { return GetItemGrouping(); }
    void SetColumnGrouping(bool Value);
    bool GetColumnHiding() const { return FColumnHiding; }
    // Only stores the flag. No change notice goes out, so nothing is laid out or painted again,
    // and the new value counts from the next time the flag is read. The setters for hiding on
    // grouping and for row sizing do the same.
    void SetColumnHiding(bool Value) { FColumnHiding = Value; }
    bool GetColumnHidingOnGrouping() const { return FColumnHidingOnGrouping; }
    void SetColumnHidingOnGrouping(bool Value) { FColumnHidingOnGrouping = Value; }
    bool GetColumnHorzSizing() const { return FColumnHorzSizing; }
    void SetColumnHorzSizing(bool Value);
    bool GetColumnMoving() const { return GetItemMoving(); }
    void SetColumnMoving(bool Value);
    bool GetColumnSorting() const { return GetItemSorting(); }
    void SetColumnSorting(bool Value);
    bool GetDataRowSizing() const { return FDataRowSizing; }
    void SetDataRowSizing(bool Value) { FDataRowSizing = Value; }
    bool GetGroupRowSizing() const { return FGroupRowSizing; }
    void SetGroupRowSizing(bool Value) { FGroupRowSizing = Value; }

private:
    bool FColumnFiltering = true;
    bool FColumnHiding = false;
    // Independent of FColumnHiding: this one starts true while that one starts false, so neither
    // can be inferred from the other.
    bool FColumnHidingOnGrouping = true;
    bool FColumnHorzSizing = true;
    bool FDataRowSizing = false;
    bool FGroupRowSizing = false;
};

// Adds no state to the base class, only a distinct type for the view's GetOptionsData to return.
class TcxGridTableOptionsData : public TcxCustomGridTableOptionsData {
    K_CLASS(TcxGridTableOptionsData, TcxCustomGridTableOptionsData)
public:
    using TcxCustomGridTableOptionsData::TcxCustomGridTableOptionsData;
};

class TcxGridTableOptionsSelection : public TcxCustomGridTableOptionsSelection {
    K_CLASS(TcxGridTableOptionsSelection, TcxCustomGridTableOptionsSelection)
public:
    using TcxCustomGridTableOptionsSelection::TcxCustomGridTableOptionsSelection;
};

// Decides which parts of the table are shown, with their sizes and colours. Switches and sizes are
// kept apart, so a size keeps its value while its part is off, and code that measures a part has
// to look at the switch as well.
class TcxGridTableOptionsView : public TcxCustomGridTableOptionsView {
    K_CLASS(TcxGridTableOptionsView, TcxCustomGridTableOptionsView)
public:
    explicit TcxGridTableOptionsView(TcxCustomGridView* AGridView);
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;

    // The height to use comes back as the result, not through the argument, so a caller that
    // ignores the result loses the correction. Being virtual, the check can be changed by a
    // descendant without replacing SetDataRowHeight.
    virtual Integer CheckDataRowHeight(Integer AValue);
    virtual Integer CheckGroupRowHeight(Integer AValue);

    bool GetColumnAutoWidth() const { return FColumnAutoWidth; }
    void SetColumnAutoWidth(bool Value);
    Integer GetDataRowHeight() const { return FDataRowHeight; }
    void SetDataRowHeight(Integer Value);
    bool GetExpandButtonsForEmptyDetails() const { return FExpandButtonsForEmptyDetails; }
    void SetExpandButtonsForEmptyDetails(bool Value);
    bool GetFooter() const { return FFooter; }
    void SetFooter(bool Value);
    TColor GetGridLineColor() const { return FGridLineColor; }
    void SetGridLineColor(TColor Value);
    TcxGridLines GetGridLines() const { return FGridLines; }
    void SetGridLines(TcxGridLines Value);
    bool GetGroupByBox() const { return FGroupByBox; }
    void SetGroupByBox(bool Value);
    TcxGridGroupFootersMode GetGroupFooters() const { return FGroupFooters; }
    void SetGroupFooters(TcxGridGroupFootersMode Value);
    Integer GetGroupRowHeight() const { return FGroupRowHeight; }
    void SetGroupRowHeight(Integer Value);
    bool GetHeader() const { return FHeader; }
    void SetHeader(bool Value);
    // The base class's item caption setting under another name, so there is no field for it here.
    // The end ellipsis is shared with the base in the same way, and its setter forwards straight
    // to the base.
    bool GetHeaderAutoHeight() const { return GetItemCaptionAutoHeight(); }
    void SetHeaderAutoHeight(bool Value);
    bool GetHeaderEndEllipsis() const { return GetItemCaptionEndEllipsis(); }
    void SetHeaderEndEllipsis(bool Value) { SetItemCaptionEndEllipsis(Value); }
    Integer GetHeaderHeight() const { return FHeaderHeight; }
    void SetHeaderHeight(Integer Value);
    bool GetIndicator() const { return FIndicator; }
    void SetIndicator(bool Value);
    Integer GetIndicatorWidth() const { return FIndicatorWidth; }
    void SetIndicatorWidth(Integer Value);
    bool GetNewItemRow() const { return FNewItemRow; }
    void SetNewItemRow(bool Value);
    // Returns a reference to the member and not a copy. Code that needs the old text after calling
    // SetNewItemRowInfoText has to copy it first.
    const AnsiString& GetNewItemRowInfoText() const { return FNewItemRowInfoText; }
    void SetNewItemRowInfoText(const AnsiString& Value);
    bool IsNewItemRowInfoTextStored() const;
    TColor GetNewItemRowSeparatorColor() const { return FNewItemRowSeparatorColor; }
    void SetNewItemRowSeparatorColor(TColor Value);
    Integer GetNewItemRowSeparatorWidth() const { return FNewItemRowSeparatorWidth; }
    void SetNewItemRowSeparatorWidth(Integer Value);
    TColor GetRowSeparatorColor() const { return FRowSeparatorColor; }
    void SetRowSeparatorColor(TColor Value);
    Integer GetRowSeparatorWidth() const { return FRowSeparatorWidth; }
    void SetRowSeparatorWidth(Integer Value);

    // The colours to draw with: clDefault stands for the painter's default.
    TColor GetGridLineColorEffective() const;
    // GetNewItemRowSeparatorColor can return clDefault, which is a marker and no finished choice
    // of colour, so drawing needs this resolved version. Copying and storing need the raw property
    // instead: saving the resolved colour would freeze the painter's default of that moment.
    TColor GetNewItemRowSeparatorColorEffective() const;
    TColor GetRowSeparatorColorEffective() const;

protected:
    // Auto height is changed in the base class, which knows nothing of this table's header, so the
    // notice is passed on through Changed.
    void ItemCaptionAutoHeightChanged() override { Changed(); }

private:
    void SizeChanged();

    bool FColumnAutoWidth = false;
    Integer FDataRowHeight = 0;
    bool FExpandButtonsForEmptyDetails = true;
    bool FFooter = false;
    TColor FGridLineColor = clDefault;
    TcxGridLines FGridLines = glBoth;
    bool FGroupByBox = true;
    TcxGridGroupFootersMode FGroupFooters = gfInvisible;
    Integer FGroupRowHeight = 0;
    bool FHeader = true;
    Integer FHeaderHeight = 0;
    bool FIndicator = false;
    // The width of 12 is held even while FIndicator is false, so a width above zero does not mean
    // that an indicator is shown.
    Integer FIndicatorWidth = 12;
    bool FNewItemRow = false;
    AnsiString FNewItemRowInfoText;
    TColor FNewItemRowSeparatorColor = clDefault;
    // Starts at 6 where FRowSeparatorWidth starts at 0, so by default the new item row is set
    // apart while data rows follow each other without a gap.
    Integer FNewItemRowSeparatorWidth = 6;
    TColor FRowSeparatorColor = clDefault;
    Integer FRowSeparatorWidth = 0;
};

// The band under or over each data row that shows one column's text.
class TcxGridPreview : public TcxCustomGridOptions {
    K_CLASS(TcxGridPreview, TcxCustomGridOptions)
public:
    using TcxCustomGridOptions::TcxCustomGridOptions;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    // FColumn is a plain pointer to a component the preview does not own, so it would dangle once
    // that column is freed. A notification with opRemove is how components learn of this in the
    // VCL, and the pointer has to be dropped then; GetActive is false from that point on.
    void Notification(TComponent* AComponent, TOperation AOperation) override;
    TcxGridTableView* GetGridView() const;
    // Visible with a column set.
    bool GetActive() const { return FVisible && FColumn != nullptr; }

    bool GetAutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool Value);
    TcxGridColumn* GetColumn() const { return FColumn; }
    void SetColumn(TcxGridColumn* Value);
    Integer GetLeftIndent() const { return FLeftIndent; }
    void SetLeftIndent(Integer Value);
    Integer GetMaxLineCount() const { return FMaxLineCount; }
    void SetMaxLineCount(Integer Value);
    TcxGridPreviewPlace GetPlace() const { return FPlace; }
    void SetPlace(TcxGridPreviewPlace Value);
    Integer GetRightIndent() const { return FRightIndent; }
    void SetRightIndent(Integer Value);
    bool GetVisible() const { return FVisible; }
    // This flag is only half of what the band needs. With it true and no column set, GetActive is
    // false; setting a column later makes it true without another call here. Code that draws or
    // measures the band should therefore ask GetActive.
    void SetVisible(bool Value);

private:
    void PropertyChanged();

    bool FAutoHeight = true;
    TcxGridColumn* FColumn = nullptr;
    Integer FLeftIndent = 20;
    Integer FMaxLineCount = 3;
    TcxGridPreviewPlace FPlace = ppBottom;
    Integer FRightIndent = 5;
    bool FVisible = false;
};

class TcxGridTableViewStyles : public TcxCustomGridTableViewStyles {
    K_CLASS(TcxGridTableViewStyles, TcxCustomGridTableViewStyles)
public:
    // Continues the base class's numbering: 0 to 6 are left to the base, and these eight take 7 to
    // 14, which makes fifteen. A slot inserted into the base would collide with vsFilterBox unless
    // these numbers move too.
    static constexpr Integer vsFilterBox = 7, vsFooter = 8, vsGroup = 9, vsGroupByBox = 10, vsHeader = 11,
                             vsNewItemRowInfoText = 12, vsIndicator = 13, vsPreview = 14;
    using TcxCustomGridTableViewStyles::TcxCustomGridTableViewStyles;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    void GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) override;
    void GetContentParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                          TcxStyleViewParams& AParams) override;
    void GetRecordContentParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                TcxStyleViewParams& AParams) override;
    virtual void GetFooterParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                 TcxStyleViewParams& AParams);
    virtual void GetGroupParams(TcxCustomGridRecord* ARecord, Integer ALevel, TcxStyleViewParams& AParams);
    // The view-wide counterpart of the column's GetHeaderParams. One styles object serves the
    // whole view, so the column has to be passed in, while a column's own styles object finds it
    // through GetColumn.
    virtual void GetHeaderParams(TcxGridColumn* AColumn, TcxStyleViewParams& AParams);
    virtual void GetPreviewParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                  TcxStyleViewParams& AParams);
    TcxGridTableView* GetTableView();

// Each name must match a vs constant exactly, because K_DECLARE pastes it on. X(Footer) yields
// GetFooter, which reads vsFooter, slot 8, and SetFooter, which writes the same slot. A name
// without its constant does not compile.
#define K_TABLE_STYLE_SLOTS(X)                                                                                 \
    X(FilterBox) X(Footer) X(Group) X(GroupByBox) X(Header) X(NewItemRowInfoText) X(Indicator) X(Preview)
// Undefined again straight after use, because the same macro name is defined several more times
// below with other bodies, and redefining a macro differently without #undef is an error.
#define K_DECLARE(Name)                                                                                        \
    TcxCustomStyle* Get##Name() const { return GetValue(vs##Name); }                                           \
    void Set##Name(TcxCustomStyle* Value) { SetValue(vs##Name, Value); }
    K_TABLE_STYLE_SLOTS(K_DECLARE)
#undef K_DECLARE

    TcxGridGetCellStyleEvent OnGetFooterStyle;
    TcxGridGetGroupStyleEvent OnGetGroupStyle;
    TcxGridGetHeaderStyleEvent OnGetHeaderStyle;
    TcxGridGetCellStyleEvent OnGetPreviewStyle;
};

// Packs a set of table view styles as a component of its own. GetStylesObjectClass names the class
// of the styles object, and the typed GetStyles relies on that class being TcxGridTableViewStyles
// or a descendant.
class TcxGridTableViewStyleSheet : public TcxCustomStyleSheet {
    K_CLASS(TcxGridTableViewStyleSheet, TcxCustomStyleSheet)
public:
    explicit TcxGridTableViewStyleSheet(TComponent* AOwner = nullptr) : TcxCustomStyleSheet(AOwner) {}
    static void Published(TPublisher& P);
    TcxInterfacedPersistentClass GetStylesObjectClass() const override;
    TcxGridTableViewStyles* GetStyles();
    void SetStyles(TcxGridTableViewStyles* Value);
};

class TcxGridTableBackgroundBitmaps : public TcxCustomGridTableBackgroundBitmaps {
    K_CLASS(TcxGridTableBackgroundBitmaps, TcxCustomGridTableBackgroundBitmaps)
public:
    // Indexes into the background bitmaps, separate from the vs style slots. Values 0 and 1 are
    // left to the base class, and the seven here run from 2 to 8.
    static constexpr Integer bbFilterBox = 2, bbFooter = 3, bbHeader = 4, bbGroup = 5, bbGroupByBox = 6,
                             bbIndicator = 7, bbPreview = 8;
    using TcxCustomGridTableBackgroundBitmaps::TcxCustomGridTableBackgroundBitmaps;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    // Links a bitmap index to a style slot, which no fixed offset could do. bbFilterBox is 2 and
    // vsFilterBox 7, a difference of 5, but bbHeader is 4 and 4 + 5 gives 9, which is vsGroup and
    // not vsHeader, 11. A bitmap added to the list needs its own case here; vsNewItemRowInfoText
    // has no bitmap in it.
    Integer GetBitmapStyleIndex(Integer AIndex) override;
#define K_TABLE_BITMAPS(X) X(FilterBox) X(Footer) X(Header) X(Group) X(GroupByBox) X(Indicator) X(Preview)
#define K_DECLARE(Name)                                                                                        \
    TBitmap* Get##Name() { return GetValue(bb##Name); }                                                        \
    void Set##Name(TBitmap* Value) { SetValue(bb##Name, Value); }
    K_TABLE_BITMAPS(K_DECLARE)
#undef K_DECLARE
};

// --- summaries ----------------------------------------------------------------

class TcxGridTableSummaryItem : public TcxDataSummaryItem, public IcxLayoutStorable {
    K_CLASS(TcxGridTableSummaryItem, TcxDataSummaryItem)
public:
    explicit TcxGridTableSummaryItem(TCollection* Collection = nullptr) : TcxDataSummaryItem(Collection) {}
    static void Published(TPublisher& P);
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // The result -1 is the usual sign of an object without reference counting. Interface
    // references neither keep the item alive nor free it, so a held IcxLayoutStorable pointer must
    // be given up before the item is deleted.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void GetStoredObjectName(AnsiString& AObjectName) override;
    bool GetStoredProperties(TStrings* AProperties) override;
    void GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) override;
    // A column can be restored only by looking up its stored name in the view, so the view's
    // columns have to exist under their stored names before the summaries are read. A name that
    // matches none gives no column.
    void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) override;
    TcxGridColumn* GetColumn() const;
    void SetColumn(TcxGridColumn* Value);
    TcxGridTableView* GetGridView() const;
};

// Stores itself and names its column as TcxGridTableSummaryItem does, but descends from another
// collection item class, so the interface methods are repeated here. A change to how one of them
// is stored usually has to be made in both.
class TcxGridTableSummaryGroupItemLink : public TcxDataSummaryGroupItemLink, public IcxLayoutStorable {
    K_CLASS(TcxGridTableSummaryGroupItemLink, TcxDataSummaryGroupItemLink)
public:
    explicit TcxGridTableSummaryGroupItemLink(TCollection* Collection = nullptr)
        : TcxDataSummaryGroupItemLink(Collection) {}
    static void Published(TPublisher& P);
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // Reference counting is off here too: a link lives until it is deleted, whatever interface
    // pointers to it remain.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void GetStoredObjectName(AnsiString& AObjectName) override;
    bool GetStoredProperties(TStrings* AProperties) override;
    void GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) override;
    void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) override;
    TcxGridColumn* GetColumn() const;
    void SetColumn(TcxGridColumn* Value);
    TcxGridTableView* GetGridView() const;
};

// --- the view -------------------------------------------------------------------

// The view's ten events, one list for declaring, copying and publishing.
#define K_TABLE_VIEW_EVENTS(X)                                                                                 \
    X(OnColumnHeaderClick, TcxGridColumnEvent)                                                                 \
    X(OnColumnPosChanged, TcxGridColumnEvent)                                                                  \
    X(OnColumnSizeChanged, TcxGridColumnEvent)                                                                 \
    X(OnCustomDrawColumnHeader, TcxGridColumnCustomDrawHeaderEvent)                                            \
    X(OnCustomDrawFooterCell, TcxGridColumnCustomDrawHeaderEvent)                                              \
    X(OnCustomDrawGroupCell, TcxGridTableCellCustomDrawEvent)                                                  \
    X(OnCustomDrawIndicatorCell, TcxGridIndicatorCellCustomDrawEvent)                                          \
    X(OnCustomDrawPartBackground, TcxGridPartCustomDrawBackgroundEvent)                                        \
    X(OnCustomization, TNotifyEvent)                                                                           \
    X(OnLeftPosChanged, TNotifyEvent)

// Ties the parts together: it chooses the classes of its controller, painter, view data and view
// info, holds the preview, and raises the table-wide events. Descendants change its behaviour
// mostly by overriding the class getters and the Do methods.
class TcxGridTableView : public TcxCustomGridTableView {
    K_CLASS(TcxGridTableView, TcxCustomGridTableView)
public:
    explicit TcxGridTableView(TComponent* AOwner = nullptr);
    ~TcxGridTableView() override;
    // By VCL convention this runs before the destructors, while the object is still whole. Work
    // that needs the columns or options, such as closing the customization form, belongs here and
    // not after parts have been freed.
    void BeforeDestruction() override;
    static void Published(TPublisher& P);

    // Overrides of the table view base.
    bool GetStoredProperties(TStrings* AProperties) override;
    void GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) override;
    void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) override;
    // Has to create the preview along with the inherited option objects, because FPreview starts
    // null and SetPreview uses it without a check. DestroyOptions is the matching end.
    void CreateOptions() override;
    void DestroyOptions() override;
    // ASource is only known to be some grid view. Members that exist just in the table view, such
    // as the preview and the ten events, can be copied only once its type has been checked.
    void DoAssign(TcxCustomGridView* ASource) override;
    bool IsFocused() override;
    bool DependsOnWidth() override;
    void PropagateToClones() override;
    bool CanViewInfoAccept() override;
    bool CanRecordAutoHeight() override;
    void RemoveItem(TcxCustomGridTableItem* AItem) override;
    void ItemVisibilityChanged(TcxCustomGridTableItem* AItem, bool AVisible) override;
    // From here to GetSummaryItemClass, the class getters tell the base which concrete class to
    // create for each part. An override must return a descendant of the class that the typed
    // accessors promise: GetColumn hands out items as TcxGridColumn, so another kind of item would
    // break it.
    const TComponentMeta* GetItemClass() override;
    TcxCustomDataControllerClass GetDataControllerClass() override;
    TcxGridViewHandlerClass GetControllerClass() override;
    TcxGridViewHandlerClass GetPainterClass() override;
    TcxGridViewHandlerClass GetViewDataClass() override;
    TcxGridViewHandlerClass GetViewInfoCacheClass() override;
    TcxGridViewHandlerClass GetViewInfoClass() override;
    TcxCustomGridOptionsClass GetBackgroundBitmapsClass() override;
    TcxCustomGridOptionsClass GetOptionsSelectionClass() override;
    TcxCustomGridOptionsClass GetOptionsViewClass() override;
    TcxInterfacedPersistentClass GetStylesClass() override;
    TcxCustomGridOptionsClass GetFilteringClass() override;
    TcxCustomGridOptionsClass GetOptionsBehaviorClass() override;
    TcxCustomGridOptionsClass GetOptionsCustomizeClass() override;
    TcxCustomGridOptionsClass GetOptionsDataClass() override;
    TCollectionItemClass GetSummaryGroupItemLinkClass() override;
    TCollectionItemClass GetSummaryItemClass() override;
    bool HasSummaries() override { return true; }

    // --- virtual operations, in slot order ----------------------------------
    virtual bool CanOffsetHorz();
    // A hook like the other class getters, but new in this class, since the table view base has no
    // preview. The result must be TcxGridPreview or a descendant to fit FPreview.
    virtual TcxCustomGridOptionsClass GetPreviewClass();
    // The view-wide side of a header click, with the column as argument; the column has its own
    // DoHeaderClick and OnHeaderClick for a handler that concerns it alone.
    virtual void DoColumnHeaderClick(TcxGridColumn* AColumn);
    virtual void DoColumnPosChanged(TcxGridColumn* AColumn);
    virtual void DoColumnSizeChanged(TcxGridColumn* AColumn);
    virtual bool DoCustomDrawColumnHeader(TcxCanvas* ACanvas, TcxGridColumnHeaderViewInfo* AViewInfo, bool& ADone);
    virtual bool DoCustomDrawFooterCell(TcxCanvas* ACanvas, TcxGridColumnHeaderViewInfo* AViewInfo, bool& ADone);
    virtual bool DoCustomDrawGroupCell(TcxCanvas* ACanvas, TcxGridTableCellViewInfo* AViewInfo, bool& ADone);
    virtual bool DoCustomDrawIndicatorCell(TcxCanvas* ACanvas, TcxCustomGridIndicatorItemViewInfo* AViewInfo,
                                           bool& ADone);
    virtual bool DoCustomDrawPartBackground(TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo, bool& ADone);
    virtual void DoCustomization();
    virtual void DoLeftPosChanged();

    // --- accessors ------------------------------------------------------------------
    TcxGridColumn* GetColumn(Integer AIndex) const;
    Integer GetColumnCount() const { return GetItemCount(); }
    TcxGridColumn* GetVisibleColumn(Integer AIndex) const;
    Integer GetVisibleColumnCount() const { return GetVisibleItemCount(); }
    TcxGridColumn* GetGroupedColumn(Integer AIndex) const;
    Integer GetGroupedColumnCount() const;
    // The cast is not checked at run time, so CreateItem has to return a TcxGridColumn or a
    // descendant.
    TcxGridColumn* CreateColumn() { return static_cast<TcxGridColumn*>(CreateItem()); }
    // Its level shows child levels.
    bool IsMaster() const;
    TcxGridTableController* GetController() const;
    TcxGridViewData* GetViewData() const;
    TcxGridTableViewInfo* GetViewInfo() const;
#define K_TABLE_VIEW_OPTIONS(X)                                                                                \
    X(TcxGridTableFiltering, Filtering) X(TcxGridTableOptionsBehavior, OptionsBehavior)                        \
    X(TcxGridTableOptionsCustomize, OptionsCustomize) X(TcxGridTableOptionsData, OptionsData)                  \
    X(TcxGridTableOptionsSelection, OptionsSelection) X(TcxGridTableOptionsView, OptionsView)                  \
    X(TcxGridTableViewStyles, Styles) X(TcxGridTableBackgroundBitmaps, BackgroundBitmaps)
// The options list passes the type first and the name second, so the entry for OptionsView
// declares GetOptionsView and SetOptionsView. An entry added to the list also needs both methods
// defined, or their use fails at link time.
#define K_DECLARE(Type, Name)                                                                                  \
    Type* Get##Name() const;                                                                                   \
    void Set##Name(Type* Value);
    K_TABLE_VIEW_OPTIONS(K_DECLARE)
#undef K_DECLARE
    TcxGridPreview* GetPreview() const { return FPreview; }
    // Assigns into the existing preview and never replaces the pointer, so the caller keeps
    // ownership of Value and pointers to the view's preview stay valid. FPreview must already
    // exist.
    void SetPreview(TcxGridPreview* Value) { FPreview->Assign(Value); }

// The events list passes the name first and the type second, the reverse of the options list, so
// the two macro bodies cannot be exchanged. The OnCustomization entry becomes a TNotifyEvent
// member of that name.
#define K_DECLARE(Name, Type) Type Name;
    K_TABLE_VIEW_EVENTS(K_DECLARE)
#undef K_DECLARE

private:
    // Destruction ends customizing before anything else.
    void CloseCustomizationForm();

    TcxGridPreview* FPreview = nullptr;
};

// The grid's registry of view classes; "Table" is the table view.
TcxRegisteredClasses* cxGridRegisteredViews();

// How a summary names its column in a stored layout: the column's stored
// name, empty without a column; and the view's item stored under a name
// (nil for an empty name or none of that name).
AnsiString cxGridStoredNameOfItem(TcxCustomGridTableItem* AItem);
// The inverse of cxGridStoredNameOfItem within one view. The empty name written for a summary
// without a column comes back as null, so that state survives a round trip, and callers have to
// accept a null result.
TcxCustomGridTableItem* cxGridFindItemByStoredName(TcxCustomGridTableView* AView, const AnsiString& AName);
