// The column table view and its column: option defaults and limits,
// effective colours, the preview column, hidden columns, best fit, the
// stored layout keys, the style slots and the summary links.
#include "ColumnViewTestSupport.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "ui/data/cxDataSummary.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxRegisteredClasses.h"
#include "ui/foundation/cxStyle.h"
#include "ui/grid/cxCustomGridChange.h"
#include "ui/grid/cxGridRows.h"
#include "ui/grid/cxGridTableViewInfo.h"
#include "platform/vcl/Graphics.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Fixture for a column view with three columns, View1Name, View1Count and View1Kind, at indexes 0
// to 2. Tests change an option and then read its effect directly, through the stored properties or
// through the changes queued on the grid, mostly without a layout.
class TGridTableViewTest : public TColumnViewTest {
protected:
    // How many changes a step queues while the grid is locked.
    int ChangesQueuedBy(const std::function<void()>& AStep) {
        // Under the lock the changes pile up and can be counted. CancelUpdate then ends the lock
        // without carrying them out, but the values that the step set stay in force, so a caller
        // that needs the old value must set it back.
        Grid->BeginUpdate();
        const Integer Before = Grid->GetChangeCount();
        AStep();
        const Integer After = Grid->GetChangeCount();
        Grid->CancelUpdate();
        return After - Before;
    }
    // Names of the visible columns in header order, joined by commas, such as
    // "View1Name,View1Count". Comparing one string checks both membership and order.
    std::string Header() {
        std::string S;
        for (Integer I = 0; I < View->GetVisibleColumnCount(); ++I)
            S += (I ? "," : "") + std::string(View->GetVisibleColumn(I)->GetName());
        return S;
    }
};

TEST_F(TGridTableViewTest, NewViewDefaults) {
    TcxGridTableOptionsView* O = Options();
    EXPECT_TRUE(O->GetGroupByBox());
    EXPECT_TRUE(O->GetHeader());
    EXPECT_FALSE(O->GetFooter());
    EXPECT_FALSE(O->GetIndicator());
    EXPECT_FALSE(O->GetNewItemRow());
    EXPECT_FALSE(O->GetColumnAutoWidth());
    EXPECT_TRUE(O->GetExpandButtonsForEmptyDetails());
    EXPECT_EQ(O->GetGridLines(), glBoth);
    EXPECT_EQ(O->GetGroupFooters(), gfInvisible);
    EXPECT_EQ(O->GetIndicatorWidth(), 12);
    EXPECT_EQ(O->GetNewItemRowSeparatorWidth(), 6);
    EXPECT_EQ(O->GetRowSeparatorWidth(), 0);
    // A height of 0 means automatic: the row is then measured from its content.
    EXPECT_EQ(O->GetDataRowHeight(), 0);
    EXPECT_EQ(O->GetGroupRowHeight(), 0);
    EXPECT_EQ(O->GetHeaderHeight(), 0);
    // clDefault is a placeholder; the effective colour getters put the painter's colour in its
    // place.
    EXPECT_EQ(O->GetGridLineColor(), clDefault);
    EXPECT_EQ(O->GetNewItemRowInfoText(), "Click here to add a new row");
    TcxGridTableOptionsCustomize* C = View->GetOptionsCustomize();
    EXPECT_TRUE(C->GetColumnHidingOnGrouping());
    EXPECT_TRUE(C->GetColumnFiltering());
    EXPECT_TRUE(C->GetColumnHorzSizing());
    EXPECT_TRUE(C->GetColumnGrouping());
    EXPECT_TRUE(C->GetColumnMoving());
    EXPECT_TRUE(C->GetColumnSorting());
    EXPECT_FALSE(C->GetColumnHiding());
    EXPECT_FALSE(C->GetDataRowSizing());
    EXPECT_FALSE(C->GetGroupRowSizing());
    EXPECT_TRUE(View->GetOptionsBehavior()->GetExpandMasterRowOnDblClick());
    TcxGridPreview* P = View->GetPreview();
    EXPECT_FALSE(P->GetVisible());
    EXPECT_EQ(P->GetLeftIndent(), 20);
    EXPECT_EQ(P->GetRightIndent(), 5);
    EXPECT_EQ(P->GetMaxLineCount(), 3);
    EXPECT_EQ(P->GetPlace(), ppBottom);
    EXPECT_TRUE(P->GetAutoHeight());
    // A new view has no preview column, so the preview stays inactive even if it is made visible.
    EXPECT_EQ(P->GetColumn(), nullptr);
    TcxGridColumn* Col = Column(0);
    EXPECT_EQ(Col->GetHeaderGlyphAlignmentHorz(), taLeftJustify);
    EXPECT_EQ(Col->GetHeaderGlyphAlignmentVert(), vaCenter);
    EXPECT_TRUE(Col->GetOptions()->GetHorzSizing());
    EXPECT_FALSE(Col->GetHidden());
    EXPECT_EQ(Col->GetMinWidth(), 20);
    // The glyph object exists from the start and is merely empty, so callers can ask it for its
    // size without a null check.
    EXPECT_TRUE(Col->GetHeaderGlyph() && Col->GetHeaderGlyph()->GetEmpty());
    EXPECT_EQ(View->GetColumnCount(), 3);
    EXPECT_TRUE(View->HasSummaries());
}

// Setters correct a value that is too small instead of refusing it, so the getter returns the
// nearest allowed value.
TEST_F(TGridTableViewTest, OutOfRangeValuesAreLimited) {
    struct Case {
        const char* Name;
        std::function<void(Integer)> Set;
        std::function<Integer()> Get;
        Integer Given, Stored;
    };
    TcxGridTableOptionsView* O = Options();
    TcxGridPreview* P = View->GetPreview();
    // The new item row separator has a minimum of 2: 0 and 1 become 2, while 3 passes unchanged.
    // The other values listed have a minimum of 0, so negative input becomes 0.
    const Case Cases[] = {
        {"NewItemRowSeparatorWidth", [&](Integer V) { O->SetNewItemRowSeparatorWidth(V); },
         [&] { return O->GetNewItemRowSeparatorWidth(); }, 0, 2},
        {"NewItemRowSeparatorWidth", [&](Integer V) { O->SetNewItemRowSeparatorWidth(V); },
         [&] { return O->GetNewItemRowSeparatorWidth(); }, 1, 2},
        {"NewItemRowSeparatorWidth", [&](Integer V) { O->SetNewItemRowSeparatorWidth(V); },
         [&] { return O->GetNewItemRowSeparatorWidth(); }, 3, 3},
        {"IndicatorWidth", [&](Integer V) { O->SetIndicatorWidth(V); }, [&] { return O->GetIndicatorWidth(); }, -5, 0},
        {"DataRowHeight", [&](Integer V) { O->SetDataRowHeight(V); }, [&] { return O->GetDataRowHeight(); }, -1, 0},
        {"GroupRowHeight", [&](Integer V) { O->SetGroupRowHeight(V); }, [&] { return O->GetGroupRowHeight(); }, -7, 0},
        {"HeaderHeight", [&](Integer V) { O->SetHeaderHeight(V); }, [&] { return O->GetHeaderHeight(); }, -2, 0},
        {"RowSeparatorWidth", [&](Integer V) { O->SetRowSeparatorWidth(V); }, [&] { return O->GetRowSeparatorWidth(); },
         -3, 0},
        {"Preview.LeftIndent", [&](Integer V) { P->SetLeftIndent(V); }, [&] { return P->GetLeftIndent(); }, -1, 0},
        {"Preview.RightIndent", [&](Integer V) { P->SetRightIndent(V); }, [&] { return P->GetRightIndent(); }, -9, 0},
        {"Preview.MaxLineCount", [&](Integer V) { P->SetMaxLineCount(V); }, [&] { return P->GetMaxLineCount(); }, -1,
         0},
    };
    for (const Case& C : Cases) {
        C.Set(C.Given);
        EXPECT_EQ(C.Get(), C.Stored) << C.Name << " set to " << C.Given;
    }
}

TEST_F(TGridTableViewTest, DefaultColoursAreThePaintersDefaults) {
    TcxLookAndFeelPainterClass Painter = View->LookAndFeelPainter();
    TcxGridTableOptionsView* O = Options();
    EXPECT_EQ(O->GetGridLineColorEffective(), Painter->GetDefaultGridLineColor());
    EXPECT_EQ(O->GetRowSeparatorColorEffective(), Painter->GetDefaultRowSeparatorColor());
    // The new item row separator falls back to the header colour and not to the colour of the row
    // separators.
    EXPECT_EQ(O->GetNewItemRowSeparatorColorEffective(), Painter->GetDefaultHeaderColor());
    // Once a colour is set, it takes the place of the painter's default in the effective value.
    O->SetGridLineColor(clGray);
    O->SetRowSeparatorColor(clRed);
    O->SetNewItemRowSeparatorColor(clBlue);
    EXPECT_EQ(O->GetGridLineColorEffective(), clGray);
    EXPECT_EQ(O->GetRowSeparatorColorEffective(), clRed);
    EXPECT_EQ(O->GetNewItemRowSeparatorColorEffective(), clBlue);
}

TEST_F(TGridTableViewTest, NewItemRowInfoTextIsStoredOnlyWhenChanged) {
    TcxGridTableOptionsView* O = Options();
    EXPECT_FALSE(IsStoredProp(O, "NewItemRowInfoText"));
    O->SetNewItemRowInfoText("Add one");
    EXPECT_TRUE(IsStoredProp(O, "NewItemRowInfoText"));
    // Storing depends on comparing the text with the default and not on whether the setter was
    // called, so setting the default text again makes the property unstored.
    O->SetNewItemRowInfoText("Click here to add a new row");
    EXPECT_FALSE(IsStoredProp(O, "NewItemRowInfoText"));
}

TEST_F(TGridTableViewTest, PreviewColumnLeavesTheHeaderAndComesBackWithItsVisibleFlag) {
    TcxGridColumn* Count = Column(1);
    // Column 2 is made invisible now, so that it can show later that leaving the preview does not
    // make a column visible.
    Column(2)->SetVisible(false);
    EXPECT_EQ(Header(), "View1Name,View1Count");
    View->GetPreview()->SetColumn(Count);
    EXPECT_EQ(Header(), "View1Name");
    // The column's own flag stays true while GetVisible reports false. This is what lets the
    // column return to the header without having to save its earlier state.
    EXPECT_TRUE(Count->GetOwnVisible());
    EXPECT_FALSE(Count->GetVisible());
    EXPECT_TRUE(Count->GetHidden());
    // Here Hidden is true only because the column serves as the preview. Storing it would keep the
    // column hidden after it has left the preview.
    EXPECT_FALSE(IsStoredProp(Count, "Hidden"));
    EXPECT_FALSE(Count->IsVisibleStored());
    View->GetPreview()->SetColumn(nullptr);
    EXPECT_EQ(Header(), "View1Name,View1Count");
    EXPECT_FALSE(Count->GetHidden());

    // An invisible column comes back invisible.
    View->GetPreview()->SetColumn(Column(2));
    View->GetPreview()->SetColumn(nullptr);
    EXPECT_EQ(Header(), "View1Name,View1Count");

    // Its own hidden flag is stored when it is not the preview column.
    Count->SetHidden(true);
    EXPECT_TRUE(IsStoredProp(Count, "Hidden"));
    View->GetPreview()->SetColumn(Count);
    // Even a flag set by hand is not stored while the column is the preview column.
    EXPECT_FALSE(IsStoredProp(Count, "Hidden"));
}

TEST_F(TGridTableViewTest, PreviewRefusesAColumnOfAnotherView) {
    auto* Other = cxCreateGridComponent<TTestColumnView>(Form);
    // The column belongs to a different view, so the preview must leave its link empty rather than
    // point across views.
    TcxGridColumn* Foreign = Other->CreateColumn();
    View->GetPreview()->SetColumn(Foreign);
    EXPECT_EQ(View->GetPreview()->GetColumn(), nullptr);
    // A removed preview column is forgotten.
    View->GetPreview()->SetColumn(Column(0));
    // Deleting the column has to clear the preview's link, which would otherwise point at freed
    // memory.
    delete Column(0);
    EXPECT_EQ(View->GetPreview()->GetColumn(), nullptr);
}

TEST_F(TGridTableViewTest, HiddenVisibleColumnsStayInTheHeaderButLeaveTheFilterList) {
    // Hidden and Visible are separate flags: this column is still visible and keeps its place in
    // the header, but it loses its filter popup.
    Column(0)->SetHidden(true);
    EXPECT_EQ(Header(), "View1Name,View1Count,View1Kind");
    EXPECT_FALSE(Column(0)->GetFilterPopupAllowed());
}

TEST_F(TGridTableViewTest, PreviewChangesWhileInvisibleQueueNothing) {
    TcxGridPreview* P = View->GetPreview();
    P->SetColumn(Column(2));
    struct Case {
        const char* Name;
        std::function<void()> Change;
    } const Cases[] = {
        {"LeftIndent", [&] { P->SetLeftIndent(P->GetLeftIndent() + 1); }},
        {"RightIndent", [&] { P->SetRightIndent(P->GetRightIndent() + 1); }},
        {"MaxLineCount", [&] { P->SetMaxLineCount(P->GetMaxLineCount() + 1); }},
        {"Place", [&] { P->SetPlace(P->GetPlace() == ppBottom ? ppTop : ppBottom); }},
        {"AutoHeight", [&] { P->SetAutoHeight(!P->GetAutoHeight()); }},
    };
    for (const Case& C : Cases) EXPECT_EQ(ChangesQueuedBy(C.Change), 0) << C.Name << " while invisible";
    // The preview stays visible after this call, since only the queued changes are cancelled. The
    // loop below relies on that.
    EXPECT_GT(ChangesQueuedBy([&] { P->SetVisible(true); }), 0);
    for (const Case& C : Cases) EXPECT_GT(ChangesQueuedBy(C.Change), 0) << C.Name << " while visible";
}

TEST_F(TGridTableViewTest, DependsOnWidth) {
    struct Case {
        const char* Name;
        std::function<void()> Setup;
        bool Expected;
    } const Cases[] = {
        {"plain view", [] {}, false},
        {"ColumnAutoWidth", [&] { Options()->SetColumnAutoWidth(true); }, true},
        {"preview visible without column", [&] { View->GetPreview()->SetVisible(true); }, false},
        {"preview column without visible", [&] { View->GetPreview()->SetColumn(Column(2)); }, false},
        {"active preview",
         [&] {
             View->GetPreview()->SetColumn(Column(2));
             View->GetPreview()->SetVisible(true);
         },
         true},
        {"master view", [&] { Level->AddChild(new TcxGridLevel(Form)); }, true},
    };
    for (const Case& C : Cases) {
        // Each case starts from the plain state. Deleting a child level also takes it out of its
        // parent, which is what brings the loop below to an end.
        Options()->SetColumnAutoWidth(false);
        View->GetPreview()->SetVisible(false);
        View->GetPreview()->SetColumn(nullptr);
        while (Level->GetCount() > 0) delete Level->GetItem(0);
        C.Setup();
        EXPECT_EQ(View->DependsOnWidth(), C.Expected) << C.Name;
    }
}

TEST_F(TGridTableViewTest, BestFitCountsTheVerticalGridLines) {
    Fill(5);
    // Two columns with equal cells.
    TcxCustomDataController* D = View->GetDataController();
    // Column 2 gets the values of column 0, so both need the same width and a difference can only
    // come from the grid lines.
    for (Integer I = 0; I < 5; ++I) D->SetValue(I, 2, D->GetValue(I, 0));
    // Without a header the captions, which differ in length, have no part in the width.
    Options()->SetHeader(false);
    struct Case {
        TcxGridLines Lines;
        Integer FirstExtra, LastExtra;
    } const Cases[] = {{glNone, 0, 0}, {glBoth, 1, 1}, {glVertical, 1, 1}, {glHorizontal, 0, 1}};
    Options()->SetGridLines(glNone);
    const Integer Plain = Column(0)->CalculateBestFitWidth();
    // Guards the setup: if the two columns differed without lines, the sums below would prove
    // nothing.
    ASSERT_EQ(Column(2)->CalculateBestFitWidth(), Plain);
    for (const Case& C : Cases) {
        Options()->SetGridLines(C.Lines);
        EXPECT_EQ(Column(0)->CalculateBestFitWidth(), Plain + C.FirstExtra) << "first, lines " << C.Lines;
        EXPECT_EQ(Column(2)->CalculateBestFitWidth(), Plain + C.LastExtra) << "last, lines " << C.Lines;
    }
}

TEST_F(TGridTableViewTest, StoredGroupFootersKeepsAlwaysVisibleOnFalse) {
    struct Case {
        TcxGridGroupFootersMode Before;
        const char* Restored;
        TcxGridGroupFootersMode After;
    } const Cases[] = {
        {gfInvisible, "True", gfVisibleWhenExpanded},      {gfAlwaysVisible, "True", gfVisibleWhenExpanded},
        {gfVisibleWhenExpanded, "False", gfInvisible},     {gfAlwaysVisible, "False", gfAlwaysVisible},
        {gfInvisible, "False", gfInvisible},
    };
    for (const Case& C : Cases) {
        Options()->SetGroupFooters(C.Before);
        View->SetStoredPropertyValue("GroupFooters", Variant(AnsiString(C.Restored)));
        EXPECT_EQ(Options()->GetGroupFooters(), C.After) << C.Before << " restored with " << C.Restored;
    }
    const TcxGridGroupFootersMode Written[] = {gfInvisible, gfVisibleWhenExpanded, gfAlwaysVisible};
    for (TcxGridGroupFootersMode M : Written) {
        Options()->SetGroupFooters(M);
        Variant V;
        View->GetStoredPropertyValue("GroupFooters", V);
        // Only gfVisibleWhenExpanded is written as True. gfAlwaysVisible and gfInvisible look
        // alike in the store, and the mode set on the view at the time of restoring tells them
        // apart.
        EXPECT_EQ(V.AsBoolean(), M == gfVisibleWhenExpanded) << M;
    }
}

TEST_F(TGridTableViewTest, StoredKeysOfViewAndColumn) {
    TStringList Names;
    View->GetStoredProperties(&Names);
    // Only the first four keys are fixed here; more may follow them.
    ASSERT_GE(Names.GetCount(), 4);
    EXPECT_EQ(Names.GetStrings(0), "Footer");
    EXPECT_EQ(Names.GetStrings(1), "GroupByBox");
    EXPECT_EQ(Names.GetStrings(2), "GroupFooters");
    EXPECT_EQ(Names.GetStrings(3), "NewItemRow");
    // The values are passed as text and the view has to turn them into booleans.
    View->SetStoredPropertyValue("Footer", Variant(AnsiString("True")));
    View->SetStoredPropertyValue("GroupByBox", Variant(AnsiString("False")));
    View->SetStoredPropertyValue("NewItemRow", Variant(AnsiString("True")));
    EXPECT_TRUE(Options()->GetFooter());
    EXPECT_FALSE(Options()->GetGroupByBox());
    EXPECT_TRUE(Options()->GetNewItemRow());

    TStringList ColumnNames;
    EXPECT_TRUE(Column(0)->GetStoredProperties(&ColumnNames));
    const Integer N = ColumnNames.GetCount();
    ASSERT_GE(N, 2);
    // The column's own keys come last, after whatever the base class adds, so they are counted
    // back from the end of the list.
    EXPECT_EQ(ColumnNames.GetStrings(N - 2), "GroupIndex");
    EXPECT_EQ(ColumnNames.GetStrings(N - 1), "Width");
    Column(0)->SetStoredPropertyValue("Width", Variant(Integer(77)));
    EXPECT_EQ(Column(0)->GetWidth(), 77);
    Variant V;
    Column(0)->GetStoredPropertyValue("GroupIndex", V);
    // A column that is not grouped reports the group index -1.
    EXPECT_EQ(V.AsInteger(), -1);
}

TEST_F(TGridTableViewTest, StyleSlotDefaults) {
    TcxLookAndFeelPainterClass Painter = View->LookAndFeelPainter();
    TcxGridTableViewStyles* S = View->GetStyles();
    // One row per style slot with the colours expected when no style is set, so the parameters
    // must come from the painter.
    struct Case {
        Integer Index;
        TColor Color, TextColor;
    } const Cases[] = {
        {TcxGridTableViewStyles::vsFilterBox, Painter->GetDefaultFilterBoxColor(),
         Painter->GetDefaultFilterBoxTextColor()},
        {TcxGridTableViewStyles::vsFooter, Painter->GetDefaultFooterColor(), Painter->GetDefaultFooterTextColor()},
        {TcxGridTableViewStyles::vsGroup, Painter->GetDefaultGroupColor(), Painter->GetDefaultGroupTextColor()},
        {TcxGridTableViewStyles::vsGroupByBox, Painter->GetDefaultGroupByBoxColor(),
         Painter->GetDefaultGroupByBoxTextColor()},
        {TcxGridTableViewStyles::vsHeader, Painter->GetDefaultHeaderColor(), Painter->GetDefaultHeaderTextColor()},
        {TcxGridTableViewStyles::vsNewItemRowInfoText, Painter->GetDefaultContentColor(), clGrayText},
        {TcxGridTableViewStyles::vsPreview, Painter->GetDefaultContentColor(), Painter->GetDefaultPreviewTextColor()},
    };
    for (const Case& C : Cases) {
        TcxStyleViewParams P;
        // No record and no item are given: these slots have to resolve without them.
        S->GetViewParams(C.Index, nullptr, nullptr, P);
        EXPECT_EQ(P.Color, C.Color) << "slot " << C.Index;
        EXPECT_EQ(P.TextColor, C.TextColor) << "slot " << C.Index;
        // A font has to be there even when no style names one, since text is measured and drawn
        // with it.
        EXPECT_NE(P.Font, nullptr) << "slot " << C.Index;
    }
    TcxStyleViewParams Indicator;
    S->GetViewParams(TcxGridTableViewStyles::vsIndicator, nullptr, nullptr, Indicator);
    // The indicator has no colour of its own and borrows that of the header.
    EXPECT_EQ(Indicator.Color, Painter->GetDefaultHeaderColor());
}

TEST_F(TGridTableViewTest, HeaderStylesLayerColumnOverView) {
    auto* ViewStyle = new TcxStyle(Form);
    ViewStyle->SetColor(clYellow);
    auto* ColumnStyle = new TcxStyle(Form);
    ColumnStyle->SetColor(clLime);
    auto* Named = new TcxStyle(Form);
    Named->SetColor(clAqua);
    // The layers are added one at a time and each must win over those before it: the painter's
    // default, the view's header style, the column's header style, and last the column's event.
    TcxStyleViewParams P;
    Column(0)->GetStyles()->GetHeaderParams(P);
    EXPECT_EQ(P.Color, View->LookAndFeelPainter()->GetDefaultHeaderColor());
    View->GetStyles()->SetHeader(ViewStyle);
    Column(0)->GetStyles()->GetHeaderParams(P);
    EXPECT_EQ(P.Color, clYellow);
    Column(0)->GetStyles()->SetHeader(ColumnStyle);
    Column(0)->GetStyles()->GetHeaderParams(P);
    EXPECT_EQ(P.Color, clLime);
    // The style that the handler writes into AStyle outranks the style set on the column.
    Column(0)->GetStyles()->OnGetHeaderStyle = [&](TcxGridTableView*, TcxGridColumn*, TcxStyle*& AStyle) {
        AStyle = Named;
    };
    Column(0)->GetStyles()->GetHeaderParams(P);
    EXPECT_EQ(P.Color, clAqua);
    // Column 1 has neither a style nor a handler, so it still shows the view's style. What was set
    // on column 0 must not reach its neighbour.
    Column(1)->GetStyles()->GetHeaderParams(P);
    EXPECT_EQ(P.Color, clYellow);
}

TEST_F(TGridTableViewTest, PreviewColumnContentTakesThePreviewSlot) {
    // The preview is not made visible here: being the preview column is enough to change where the
    // content style comes from.
    View->GetPreview()->SetColumn(Column(2));
    TcxStyleViewParams P;
    View->GetStyles()->GetContentParams(nullptr, Column(2), P);
    EXPECT_EQ(P.TextColor, View->LookAndFeelPainter()->GetDefaultPreviewTextColor());
    View->GetStyles()->GetContentParams(nullptr, Column(1), P);
    EXPECT_EQ(P.TextColor, View->LookAndFeelPainter()->GetDefaultContentTextColor());
}

TEST_F(TGridTableViewTest, BackgroundBitmapsStandForTheirStyleSlots) {
    TcxGridTableBackgroundBitmaps* B = View->GetBackgroundBitmaps();
    // Pairs of bitmap index and style slot. The numbers agree for 0 and 1 only; from there on the
    // two lists are ordered differently, as with bitmap 2 for slot 7 or bitmap 5 for slot 9. A
    // bitmap index must therefore not be used as a style index.
    const std::pair<Integer, Integer> Cases[] = {{0, 0}, {1, 1}, {2, 7}, {3, 8}, {4, 11},
                                                 {5, 9}, {6, 10}, {7, 13}, {8, 14}};
    for (auto [Bitmap, Slot] : Cases) EXPECT_EQ(B->GetBitmapStyleIndex(Bitmap), Slot) << "bitmap " << Bitmap;
}

TEST_F(TGridTableViewTest, ColumnCapabilitiesFollowTheViewsOptions) {
    EXPECT_TRUE(Column(0)->CanHorzSize());
    // Sizing needs the consent of both the view and the column. Each is switched off in turn while
    // the other is on.
    View->GetOptionsCustomize()->SetColumnHorzSizing(false);
    EXPECT_FALSE(Column(0)->CanHorzSize());
    View->GetOptionsCustomize()->SetColumnHorzSizing(true);
    Column(0)->GetOptions()->SetHorzSizing(false);
    EXPECT_FALSE(Column(0)->CanHorzSize());
    // A column that may not be sized keeps its width under automatic widths.
    EXPECT_TRUE(Column(0)->IsBeingSized());
    EXPECT_FALSE(Column(1)->IsBeingSized());
    EXPECT_TRUE(Column(1)->GetHidingOnGrouping());
    View->GetOptionsCustomize()->SetColumnHidingOnGrouping(false);
    EXPECT_FALSE(Column(1)->GetHidingOnGrouping());
    EXPECT_TRUE(Column(0)->IsLeft());
    EXPECT_TRUE(Column(2)->IsRight());
    // The last visible column is both a right one and the rightmost one.
    EXPECT_TRUE(Column(2)->IsMostRight());
    EXPECT_FALSE(Column(1)->IsMostRight());
}

TEST_F(TGridTableViewTest, FixedColumnsWhileSizing) {
    TcxGridTableController* C = View->GetController();
    ASSERT_NE(C, nullptr);
    // Sizing column 1 fixes it and the columns to its left, so only column 2 is free to take up
    // the difference in width.
    C->SetSizingColumn(Column(1));
    EXPECT_TRUE(Column(0)->IsBeingSized());
    EXPECT_TRUE(Column(1)->IsBeingSized());
    EXPECT_FALSE(Column(2)->IsBeingSized());
    // Sizing the last column fixes only that column.
    C->SetSizingColumn(Column(2));
    EXPECT_FALSE(Column(0)->IsBeingSized());
    EXPECT_TRUE(Column(2)->IsBeingSized());
    // Clears the sizing state, so that nothing is left in the middle of a sizing when the fixture
    // is taken down.
    C->SetSizingColumn(nullptr);
}

TEST_F(TGridTableViewTest, HeaderClickFiresColumnThenView) {
    // Both handlers write to one string, so the comparison checks the order of the calls as well
    // as their arguments.
    std::string Log;
    Column(1)->OnHeaderClick = [&](TObject* Sender) {
        // The column's event passes the column itself as the sender, which is what makes this cast
        // valid.
        Log += "column:" + std::string(static_cast<TcxGridColumn*>(Sender)->GetName()) + ";";
    };
    View->OnColumnHeaderClick = [&](TcxGridTableView*, TcxGridColumn* AColumn) {
        Log += "view:" + std::string(AColumn->GetName()) + ";";
    };
    Column(1)->DoHeaderClick();
    EXPECT_EQ(Log, "column:View1Count;view:View1Count;");
}

TEST_F(TGridTableViewTest, AssigningAViewCopiesOptionsEventsAndPreview) {
    auto* Copy = cxCreateGridComponent<TTestColumnView>(Form);
    for (Integer I = 0; I < 3; ++I) Copy->CreateColumn();
    // The values differ from the defaults, for instance an indent of 33 instead of 20, so a match
    // in the copy cannot come from its own initial state.
    View->GetOptionsCustomize()->SetColumnHiding(true);
    Options()->SetIndicator(true);
    Options()->SetNewItemRowSeparatorWidth(9);
    View->GetPreview()->SetLeftIndent(33);
    // An empty handler will do, since only its presence in the copy is checked.
    View->OnLeftPosChanged = [](TObject*) {};
    Copy->Assign(View);
    EXPECT_TRUE(Copy->GetOptionsCustomize()->GetColumnHiding());
    EXPECT_TRUE(Copy->GetOptionsView()->GetIndicator());
    EXPECT_EQ(Copy->GetOptionsView()->GetNewItemRowSeparatorWidth(), 9);
    EXPECT_EQ(Copy->GetPreview()->GetLeftIndent(), 33);
    EXPECT_TRUE(Copy->OnLeftPosChanged.Assigned());
}

TEST_F(TGridTableViewTest, ColumnAssignCopiesFooterAlignmentAsAssigned) {
    TcxGridColumn* Target = View->CreateColumn();
    // The footer alignment counts as stored once it has been assigned; a new column has none of
    // its own yet.
    EXPECT_FALSE(IsStoredProp(Target, "FooterAlignmentHorz"));
    Column(0)->SetFooterAlignmentHorz(taRightJustify);
    Column(0)->SetHeaderGlyphAlignmentHorz(taCenter);
    Target->Assign(Column(0));
    EXPECT_EQ(Target->GetFooterAlignmentHorz(), taRightJustify);
    EXPECT_EQ(Target->GetHeaderGlyphAlignmentHorz(), taCenter);
    // Assign has to carry over the fact that the alignment was assigned, and not only its value.
    // Otherwise the copy would lose the setting when it is stored.
    EXPECT_TRUE(IsStoredProp(Target, "FooterAlignmentHorz"));
}

TEST_F(TGridTableViewTest, TableIsARegisteredView) {
    TcxRegisteredClasses* Views = cxGridRegisteredViews();
    // The index must be valid before it is used to ask for the description.
    const Integer I = Views->IndexOfClass(TcxGridTableView::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(Views->GetDescription(I), "Table");
    // FindClass finds only classes that were registered by name, so these two lines fail if a
    // registration is dropped.
    EXPECT_EQ(FindClass("TcxGridColumn"), TcxGridColumn::ClassRef());
    EXPECT_EQ(FindClass("TcxGridTableViewStyleSheet"), TcxGridTableViewStyleSheet::ClassRef());
}

TEST_F(TGridTableViewTest, DataOptionsAreTheTablesOwnClass) {
    TcxGridTableOptionsData* D = View->GetOptionsData();
    ASSERT_NE(D, nullptr);
    // ClassType compares the exact class, so neither a base class nor a descendant would pass.
    EXPECT_EQ(D->ClassType(), TcxGridTableOptionsData::ClassRef());
    // What the program does with every view.
    D->SetInserting(false);
    EXPECT_FALSE(View->GetOptionsData()->GetInserting());
}

TEST_F(TGridTableViewTest, FilterBuilderFieldsIgnoreHeaderFilteringButNotHidden) {
    ASSERT_EQ(View->GetFilterableItemCount(), 3);
    // Switching off filtering for the whole view affects the buttons in the headers but leaves the
    // list of filterable items alone.
    View->GetOptionsCustomize()->SetColumnFiltering(false);
    // The list is rebuilt by hand, so the count below reflects the new option and not an older
    // list.
    View->RebuildFilterableItems();
    // The headers lose their filter buttons; the filter builder keeps its fields.
    EXPECT_FALSE(Column(0)->CanFilter());
    EXPECT_TRUE(Column(0)->GetFilterPopupAllowed());
    EXPECT_EQ(View->GetFilterableItemCount(), 3);
    // No rebuild is called here: hiding a column must bring the list up to date by itself.
    Column(1)->SetHidden(true);
    EXPECT_EQ(View->GetFilterableItemCount(), 2);
    Column(0)->GetOptions()->SetFiltering(false);
    View->RebuildFilterableItems();
    // Of three columns one is hidden and one refuses filtering by its own option, which leaves
    // View1Kind.
    EXPECT_EQ(View->GetFilterableItemCount(), 1);
}

TEST_F(TGridTableViewTest, RecordAutoHeightOnlyWithoutAClosingGridLine) {
    // The class reference is static and shared by the test views, so the guard puts it back even
    // when an ASSERT leaves the test early. Without that, later tests would run with this view
    // info class.
    TTestColumnView::ViewInfoClass = TcxGridTableViewInfo::ClassRef();
    ScopeGuard Reset([] { TTestColumnView::ViewInfoClass = nullptr; });
    Fill(4);
    Grid->SetBounds(0, 0, 300, 200);
    // A layout is needed first, since the answer depends on the rows view info that is checked on
    // the next line.
    View->GetViewInfo()->MainCalculate(TRect{0, 0, 300, 200});
    ASSERT_NE(View->GetViewInfo()->GetRowsViewInfo(), nullptr);
    struct Case {
        const char* Name;
        TcxGridLines Lines;
        Integer SeparatorWidth;
        std::function<void()> Setup;
        bool Expected;
    } const Cases[] = {
        {"glBoth", glBoth, 0, [] {}, true},
        {"glHorizontal", glHorizontal, 0, [] {}, true},
        {"glNone", glNone, 0, [] {}, true},
        {"glVertical closes the rows with a line", glVertical, 0, [] {}, false},
        {"glVertical with row separators", glVertical, 2, [] {}, true},
        {"preview visible", glBoth, 0, [&] { View->GetPreview()->SetVisible(true); }, false},
        {"grouped", glBoth, 0, [&] { Column(2)->SetGroupIndex(0); }, false},
        {"master view", glBoth, 0, [&] { Level->AddChild(new TcxGridLevel(Form)); }, false},
    };
    for (const Case& C : Cases) {
        // Undoes the preview, the grouping and the child level of earlier cases, since the view is
        // shared by the whole loop.
        View->GetPreview()->SetVisible(false);
        Column(2)->SetGroupIndex(-1);
        while (Level->GetCount() > 0) delete Level->GetItem(0);
        Options()->SetGridLines(C.Lines);
        Options()->SetRowSeparatorWidth(C.SeparatorWidth);
        C.Setup();
        EXPECT_EQ(View->CanRecordAutoHeight(), C.Expected) << C.Name;
    }
}

TEST_F(TGridTableViewTest, HorizontalScrollShiftsPixelsUnlessLockedOrAGroupedMaster) {
    struct Case {
        const char* Name;
        bool Master, Grouped, Locked, Expected;
    } const Cases[] = {
        {"plain", false, false, false, true},          {"grouped", false, true, false, true},
        {"master", true, false, false, true},          {"grouped master", true, true, false, false},
        {"grid inside BeginUpdate", false, false, true, false},
    };
    for (const Case& C : Cases) {
        while (Level->GetCount() > 0) delete Level->GetItem(0);
        Column(2)->SetGroupIndex(-1);
        if (C.Master) Level->AddChild(new TcxGridLevel(Form));
        if (C.Grouped) Column(2)->SetGroupIndex(0);
        // The lock comes last, so levels and grouping are already settled when the question is
        // asked. The CancelUpdate below balances it before the next case cleans up.
        if (C.Locked) Grid->BeginUpdate();
        EXPECT_EQ(View->CanOffsetHorz(), C.Expected) << C.Name;
        if (C.Locked) Grid->CancelUpdate();
    }
}

TEST_F(TGridTableViewTest, GlyphAndSizingOptionAskForALayoutChange) {
    TBitmap Glyph;
    Glyph.SetWidth(10);
    Glyph.SetHeight(8);
    struct Case {
        const char* Name;
        std::function<void()> Change;
    } const Cases[] = {
        {"HeaderGlyph", [&] { Column(0)->SetHeaderGlyph(&Glyph); }},
        {"HeaderGlyphAlignmentHorz", [&] { Column(0)->SetHeaderGlyphAlignmentHorz(taRightJustify); }},
        {"HeaderGlyphAlignmentVert", [&] { Column(0)->SetHeaderGlyphAlignmentVert(vaTop); }},
        {"Options.HorzSizing", [&] { Column(0)->GetOptions()->SetHorzSizing(false); }},
    };
    for (const Case& C : Cases) EXPECT_EQ(ChangesQueuedBy(C.Change), 1) << C.Name;
    // The glyph is a copy.
    EXPECT_NE(Column(0)->GetHeaderGlyph(), &Glyph);
    EXPECT_EQ(Column(0)->GetHeaderGlyph()->GetWidth(), 10);
}

TEST_F(TGridTableViewTest, SummaryGroupLinkStoresItsColumnsName) {
    TcxDataSummaryGroup* Group = View->GetDataController()->GetSummary()->GetSummaryGroups()->Add();
    // Add returns the link by its base type. The cast also checks that the view's data controller
    // makes the table's own link class.
    auto* Link = dynamic_cast<TcxGridTableSummaryGroupItemLink*>(Group->GetLinks()->Add());
    ASSERT_NE(Link, nullptr);
    TStringList Names;
    // The result is true here, while the footer summary item tested further down returns false for
    // the same question.
    EXPECT_TRUE(Link->GetStoredProperties(&Names));
    ASSERT_EQ(Names.GetCount(), 1);
    EXPECT_EQ(Names.GetStrings(0), "Column");
    Variant V;
    Link->GetStoredPropertyValue("Column", V);
    // A link without a column is written as an empty name, and restoring an empty name below gives
    // no column again.
    EXPECT_EQ(VarToStr(V), "");
    Link->SetColumn(Column(2));
    Link->GetStoredPropertyValue("Column", V);
    EXPECT_EQ(VarToStr(V), "View1Kind");
    struct Case {
        const char* Stored;
        Integer Column;
    } const Cases[] = {{"View1Name", 0}, {"View1Count", 1}, {"NoSuchColumn", -1}, {"", -1}};
    for (const Case& C : Cases) {
        // Set to a known column first, so a null result shows that the unknown or empty name
        // cleared the link, not that it was empty before.
        Link->SetColumn(Column(2));
        Link->SetStoredPropertyValue("Column", Variant(AnsiString(C.Stored)));
        EXPECT_EQ(Link->GetColumn(), C.Column < 0 ? nullptr : Column(C.Column)) << C.Stored;
    }
    // The link is not reference counted. A result of -1 from both calls means that interface
    // references neither keep it alive nor free it.
    EXPECT_EQ(Link->_AddRef(), -1);
    EXPECT_EQ(Link->_Release(), -1);
}

TEST_F(TGridTableViewTest, GroupRowsTakeTheGroupStyleOfTheirOwnLevel) {
    Fill(4);
    auto* Group = new TcxStyle(Form);
    Group->SetColor(clYellow);
    // Collects the level of each call of the event, so that the end of the test can compare the
    // whole sequence.
    std::vector<Integer> Levels;
    View->GetStyles()->OnGetGroupStyle = [&](TcxGridTableView*, TcxCustomGridRecord*, Integer ALevel,
                                             TcxStyle*& AStyle) {
        Levels.push_back(ALevel);
        AStyle = Group;
    };
    TcxStyleViewParams P;
    // A data row keeps the content rule.
    TcxCustomGridRecord* DataRow = View->GetViewData()->GetRecord(0);
    ASSERT_EQ(dynamic_cast<TcxGridGroupRow*>(DataRow), nullptr);
    View->GetStyles()->GetRecordContentParams(DataRow, Column(0), P);
    EXPECT_EQ(P.Color, View->LookAndFeelPainter()->GetDefaultContentColor());
    EXPECT_TRUE(Levels.empty());

    Column(2)->SetGroupIndex(0);
    // Grouping rebuilds the records, so record 0 is fetched again; it is now the group row of the
    // first group. The earlier DataRow pointer must not be used from here on.
    TcxCustomGridRecord* GroupRow = View->GetViewData()->GetRecord(0);
    ASSERT_NE(dynamic_cast<TcxGridGroupRow*>(GroupRow), nullptr);
    Levels.clear();
    // The level asked for gives way to the record's own.
    View->GetStyles()->GetGroupParams(GroupRow, 5, P);
    EXPECT_EQ(P.Color, clYellow);
    // With no record there is no level to take, so the 5 given by the caller is passed on.
    View->GetStyles()->GetGroupParams(nullptr, 5, P);
    View->GetStyles()->GetRecordContentParams(GroupRow, Column(0), P);
    EXPECT_EQ(P.Color, clYellow);
    // Three calls, three entries: the record's level in place of 5, then 5 for the call without a
    // record, and the record's level again when the content of the group row is asked for.
    EXPECT_EQ(Levels, (std::vector<Integer>{GroupRow->GetLevel(), 5, GroupRow->GetLevel()}));
}

TEST_F(TGridTableViewTest, FooterStylesLayerColumnOverView) {
    auto* ViewNamed = new TcxStyle(Form);
    ViewNamed->SetColor(clYellow);
    auto* ColumnNamed = new TcxStyle(Form);
    ColumnNamed->SetColor(clLime);
    TcxStyleViewParams P;
    Column(1)->GetStyles()->GetFooterParams(nullptr, P);
    EXPECT_EQ(P.Color, View->LookAndFeelPainter()->GetDefaultFooterColor());
    // Records which item the view's event was asked about, to show that the column is handed on
    // when the question goes up to the view.
    TcxCustomGridTableItem* Asked = nullptr;
    View->GetStyles()->OnGetFooterStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord*,
                                              TcxCustomGridTableItem* AItem, TcxStyle*& AStyle) {
        Asked = AItem;
        AStyle = ViewNamed;
    };
    Column(1)->GetStyles()->GetFooterParams(nullptr, P);
    EXPECT_EQ(P.Color, clYellow);
    EXPECT_EQ(Asked, Column(1));
    Column(1)->GetStyles()->OnGetFooterStyle = [&](TcxCustomGridTableView*, TcxCustomGridRecord*,
                                                   TcxCustomGridTableItem*, TcxStyle*& AStyle) { AStyle = ColumnNamed; };
    // With both handlers set the column's answer wins over the view's, as it does for headers.
    Column(1)->GetStyles()->GetFooterParams(nullptr, P);
    EXPECT_EQ(P.Color, clLime);
}

TEST_F(TGridTableViewTest, APatternsPreviewColumnBecomesTheClonesOwn) {
    auto* Clone = cxCreateGridComponent<TTestColumnView>(Form);
    // The clone needs columns of its own before the pattern is assigned, because the preview
    // column is looked up among them.
    for (Integer I = 0; I < 3; ++I) Clone->CreateColumn();
    View->GetPreview()->SetColumn(Column(1));
    View->GetPreview()->SetVisible(true);
    Clone->AssignPattern(View);
    // The pattern's column is matched by position: index 1 in the pattern becomes index 1 in the
    // clone, and no link to the other view remains.
    EXPECT_EQ(Clone->GetPreview()->GetColumn(), Clone->GetColumn(1));
    EXPECT_TRUE(Clone->GetPreview()->GetVisible());
    // The matched column leaves the clone's header, just as it did in the pattern.
    EXPECT_FALSE(Clone->GetColumn(1)->GetVisible());
    // Assigned as a plain copy, the other view's column is refused.
    auto* Copy = cxCreateGridComponent<TTestColumnView>(Form);
    for (Integer I = 0; I < 3; ++I) Copy->CreateColumn();
    Copy->Assign(View);
    EXPECT_EQ(Copy->GetPreview()->GetColumn(), nullptr);
}

TEST_F(TGridTableViewTest, OptionChangesAskForASizeOrALayoutChange) {
    TcxGridTableOptionsView* O = Options();
    enum Kind { Size, Layout };
    struct Case {
        const char* Name;
        std::function<void()> Change, Same;
        Kind Asks;
    } const Cases[] = {
        {"ColumnAutoWidth", [&] { O->SetColumnAutoWidth(true); }, [&] { O->SetColumnAutoWidth(false); }, Size},
        {"DataRowHeight", [&] { O->SetDataRowHeight(30); }, [&] { O->SetDataRowHeight(-1); }, Size},
        {"ExpandButtonsForEmptyDetails", [&] { O->SetExpandButtonsForEmptyDetails(false); },
         [&] { O->SetExpandButtonsForEmptyDetails(true); }, Layout},
        {"Footer", [&] { O->SetFooter(true); }, [&] { O->SetFooter(false); }, Size},
        {"GridLineColor", [&] { O->SetGridLineColor(clGray); }, [&] { O->SetGridLineColor(clDefault); }, Layout},
        {"GridLines", [&] { O->SetGridLines(glNone); }, [&] { O->SetGridLines(glBoth); }, Size},
        {"GroupByBox", [&] { O->SetGroupByBox(false); }, [&] { O->SetGroupByBox(true); }, Size},
        {"GroupFooters", [&] { O->SetGroupFooters(gfAlwaysVisible); }, [&] { O->SetGroupFooters(gfInvisible); },
         Size},
        {"GroupRowHeight", [&] { O->SetGroupRowHeight(25); }, [&] { O->SetGroupRowHeight(0); }, Size},
        {"Header", [&] { O->SetHeader(false); }, [&] { O->SetHeader(true); }, Size},
        {"HeaderAutoHeight", [&] { O->SetHeaderAutoHeight(true); }, [&] { O->SetHeaderAutoHeight(false); }, Layout},
        {"HeaderEndEllipsis", [&] { O->SetHeaderEndEllipsis(true); }, [&] { O->SetHeaderEndEllipsis(false); },
         Layout},
        {"HeaderHeight", [&] { O->SetHeaderHeight(30); }, [&] { O->SetHeaderHeight(-4); }, Size},
        {"Indicator", [&] { O->SetIndicator(true); }, [&] { O->SetIndicator(false); }, Size},
        {"IndicatorWidth", [&] { O->SetIndicatorWidth(20); }, [&] { O->SetIndicatorWidth(12); }, Size},
        {"NewItemRowInfoText", [&] { O->SetNewItemRowInfoText("Add"); },
         [&] { O->SetNewItemRowInfoText("Click here to add a new row"); }, Layout},
        {"NewItemRowSeparatorColor", [&] { O->SetNewItemRowSeparatorColor(clRed); },
         [&] { O->SetNewItemRowSeparatorColor(clDefault); }, Layout},
        {"NewItemRowSeparatorWidth", [&] { O->SetNewItemRowSeparatorWidth(8); },
         [&] { O->SetNewItemRowSeparatorWidth(6); }, Size},
        {"RowSeparatorColor", [&] { O->SetRowSeparatorColor(clRed); }, [&] { O->SetRowSeparatorColor(clDefault); },
         Layout},
        {"RowSeparatorWidth", [&] { O->SetRowSeparatorWidth(2); }, [&] { O->SetRowSeparatorWidth(-2); }, Size},
        {"ColumnFiltering", [&] { View->GetOptionsCustomize()->SetColumnFiltering(false); },
         [&] { View->GetOptionsCustomize()->SetColumnFiltering(true); }, Layout},
        {"ColumnHorzSizing", [&] { View->GetOptionsCustomize()->SetColumnHorzSizing(false); },
         [&] { View->GetOptionsCustomize()->SetColumnHorzSizing(true); }, Layout},
    };
    for (const Case& C : Cases) {
        // An unchanged value asks for nothing.
        EXPECT_EQ(ChangesQueuedBy(C.Same), 0) << C.Name << " unchanged";
        Grid->BeginUpdate();
        // The position that the next queued change will take. It is used below both to check that
        // exactly one was added and to fetch it.
        const Integer Before = Grid->GetChangeCount();
        C.Change();
        ASSERT_EQ(Grid->GetChangeCount(), Before + 1) << C.Name;
        TcxCustomGridChange* Asked = Grid->GetChange(Before);
        if (C.Asks == Size)
            EXPECT_NE(dynamic_cast<TcxGridSizeChange*>(Asked), nullptr) << C.Name;
        else
            EXPECT_NE(dynamic_cast<TcxGridLayoutChange*>(Asked), nullptr) << C.Name;
        // Dropped rather than carried out, as only the kind of request matters here.
        Grid->CancelUpdate();
        // Restores the default, so the next case starts from the same options.
        C.Same();
    }
    // The grouping, moving and sorting permissions change nothing drawn.
    TcxGridTableOptionsCustomize* Customize = View->GetOptionsCustomize();
    // All three are switched off in one step, so a count of 0 covers them together. The checks
    // after it make sure that the values were taken nonetheless.
    EXPECT_EQ(ChangesQueuedBy([&] {
                  Customize->SetColumnGrouping(false);
                  Customize->SetColumnMoving(false);
                  Customize->SetColumnSorting(false);
              }),
              0);
    EXPECT_FALSE(Customize->GetColumnGrouping());
    EXPECT_FALSE(Customize->GetColumnMoving());
    EXPECT_FALSE(Customize->GetColumnSorting());
}

TEST_F(TGridTableViewTest, EventsAndBitmapsArePublished) {
    // GetPropInfo returns null for a name that is not published. Streaming and the object
    // inspector depend on this information, so an event that is merely a public member would fail
    // here.
    for (const char* Name :
         {"OnColumnHeaderClick", "OnColumnPosChanged", "OnColumnSizeChanged", "OnCustomDrawColumnHeader",
          "OnCustomDrawFooterCell", "OnCustomDrawGroupCell", "OnCustomDrawIndicatorCell", "OnCustomDrawPartBackground",
          "OnCustomization", "OnFilterControlDialogShow", "OnLeftPosChanged"})
        EXPECT_NE(GetPropInfo(View, Name), nullptr) << Name;
    for (const char* Name : {"OnCustomDrawFooterCell", "OnCustomDrawHeader", "OnGetFilterDisplayText",
                             "OnGetFilterValues", "OnHeaderClick", "OnUserFiltering"})
        EXPECT_NE(GetPropInfo(Column(0), Name), nullptr) << Name;
    // The bitmap names are looked up on the bitmaps object and not on the view.
    for (const char* Name :
         {"Background", "Content", "FilterBox", "Footer", "Header", "Group", "GroupByBox", "Indicator", "Preview"})
        EXPECT_NE(GetPropInfo(View->GetBackgroundBitmaps(), Name), nullptr) << Name;
}

TEST_F(TGridTableViewTest, AssignCopiesTheTablesOwnOptionsStylesAndBitmaps) {
    auto* Copy = cxCreateGridComponent<TTestColumnView>(Form);
    TcxGridColumn* Target = Copy->CreateColumn();
    // A column's options and styles.
    auto* Footer = new TcxStyle(Form);
    auto* Header = new TcxStyle(Form);
    // Each setting departs from its default, so the target can only have it through Assign.
    Column(0)->GetOptions()->SetHorzSizing(false);
    Column(0)->GetStyles()->SetFooter(Footer);
    Column(0)->GetStyles()->SetHeader(Header);
    Column(0)->GetStyles()->OnGetHeaderStyle = [](TcxGridTableView*, TcxGridColumn*, TcxStyle*&) {};
    // Options and styles are assigned directly, one object at a time. This tests their own Assign
    // methods and not that of the column.
    Target->GetOptions()->Assign(Column(0)->GetOptions());
    Target->GetStyles()->Assign(Column(0)->GetStyles());
    EXPECT_FALSE(Target->GetOptions()->GetHorzSizing());
    EXPECT_EQ(Target->GetStyles()->GetFooter(), Footer);
    EXPECT_EQ(Target->GetStyles()->GetHeader(), Header);
    EXPECT_TRUE(Target->GetStyles()->OnGetHeaderStyle.Assigned());
    // The view's eight own style slots with their events, and its seven own bitmaps.
    TcxGridTableViewStyles* S = View->GetStyles();
    std::vector<TcxStyle*> Slots;
    // Walks the slots from vsFilterBox to vsPreview and gives each a style of its own, so two
    // slots swapped in the copy would be noticed. The loop relies on the constants being
    // consecutive.
    for (Integer I = TcxGridTableViewStyles::vsFilterBox; I <= TcxGridTableViewStyles::vsPreview; ++I) {
        Slots.push_back(new TcxStyle(Form));
        S->SetValue(I, Slots.back());
    }
    S->OnGetGroupStyle = [](TcxGridTableView*, TcxCustomGridRecord*, Integer, TcxStyle*&) {};
    S->OnGetPreviewStyle = [](TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridTableItem*, TcxStyle*&) {};
    TcxGridTableBackgroundBitmaps* B = View->GetBackgroundBitmaps();
    for (Integer I = TcxGridTableBackgroundBitmaps::bbFilterBox; I <= TcxGridTableBackgroundBitmaps::bbPreview; ++I) {
        TBitmap Bitmap;
        // A width of index + 1 marks each bitmap, so the check at the end can tell which one
        // arrived at which index.
        Bitmap.SetWidth(I + 1);
        Bitmap.SetHeight(2);
        // The bitmap is local to this pass of the loop, so the view has to keep a copy for the
        // later Assign to work.
        B->SetValue(I, &Bitmap);
    }
    Copy->GetStyles()->Assign(S);
    Copy->GetBackgroundBitmaps()->Assign(B);
    // The vector starts at 0 and the slots at vsFilterBox, hence the subtraction in the index.
    for (Integer I = TcxGridTableViewStyles::vsFilterBox; I <= TcxGridTableViewStyles::vsPreview; ++I)
        EXPECT_EQ(Copy->GetStyles()->GetValue(I), Slots[static_cast<std::size_t>(I - TcxGridTableViewStyles::vsFilterBox)])
            << "slot " << I;
    EXPECT_TRUE(Copy->GetStyles()->OnGetGroupStyle.Assigned());
    EXPECT_TRUE(Copy->GetStyles()->OnGetPreviewStyle.Assigned());
    for (Integer I = TcxGridTableBackgroundBitmaps::bbFilterBox; I <= TcxGridTableBackgroundBitmaps::bbPreview; ++I)
        EXPECT_EQ(Copy->GetBackgroundBitmaps()->GetValue(I)->GetWidth(), I + 1) << "bitmap " << I;
}

TEST_F(TGridTableViewTest, ViewAndColumnNotificationsFireTheirEvents) {
    // Notifications are raised directly through the Do methods. Each handler adds its own mark, so
    // the string shows which event fired, with which column and in what order.
    std::string Log;
    View->OnColumnPosChanged = [&](TcxGridTableView*, TcxGridColumn* C) { Log += "pos:" + std::string(C->GetName()) + ";"; };
    View->OnColumnSizeChanged = [&](TcxGridTableView*, TcxGridColumn* C) {
        Log += "size:" + std::string(C->GetName()) + ";";
    };
    View->OnCustomization = [&](TObject*) { Log += "customization;"; };
    View->OnLeftPosChanged = [&](TObject*) { Log += "leftpos;"; };
    Column(2)->OnUserFiltering = [&](TcxGridColumn* C, const Variant&, const AnsiString& AText) {
        Log += "filter:" + std::string(C->GetName()) + "=" + std::string(AText) + ";";
    };
    View->DoColumnPosChanged(Column(0));
    View->DoColumnSizeChanged(Column(1));
    View->DoCustomization();
    View->DoLeftPosChanged();
    Column(2)->DoUserFiltering(Variant(AnsiString("odd")), "odd");
    // Column 1 has no handler: the call must do nothing, and the log below therefore holds no
    // entry for it.
    Column(1)->DoUserFiltering(Variant(), "");
    EXPECT_EQ(Log, "pos:View1Name;size:View1Count;customization;leftpos;filter:View1Kind=odd;");
}

TEST_F(TGridTableViewTest, NewItemRowSwitchesTheViewDataAndTheDataController) {
    Fill(3);
    // One option drives two places: the view data makes the record for the row, and the data
    // controller learns that it is shown. Switching it off has to undo both, or the two would
    // disagree.
    Options()->SetNewItemRow(true);
    EXPECT_NE(View->GetViewData()->GetNewItemRecord(), nullptr);
    EXPECT_TRUE(View->GetDataController()->GetNewItemRowShown());
    Options()->SetNewItemRow(false);
    EXPECT_EQ(View->GetViewData()->GetNewItemRecord(), nullptr);
    EXPECT_FALSE(View->GetDataController()->GetNewItemRowShown());
    // Never for a master view.
    EXPECT_TRUE(View->CanViewInfoAccept());
    // A child level turns the view into a master view, which changes the answer from true to
    // false.
    Level->AddChild(new TcxGridLevel(Form));
    EXPECT_FALSE(View->CanViewInfoAccept());
}

TEST_F(TGridTableViewTest, SummaryLinksStoreTheirColumn) {
    TcxDataSummary* S = View->GetDataController()->GetSummary();
    // The cast checks that the footer summary makes items of the table's own class, which has the
    // typed column.
    auto* Item = dynamic_cast<TcxGridTableSummaryItem*>(S->GetFooterSummaryItems()->Add());
    ASSERT_NE(Item, nullptr);
    Item->SetColumn(Column(1));
    TStringList Names;
    // The result is false although the list is filled, so a caller must not take false to mean
    // that there are no names.
    EXPECT_FALSE(Item->GetStoredProperties(&Names));
    EXPECT_EQ(Names.GetStrings(0), "Column");
    Variant V;
    Item->GetStoredPropertyValue("Column", V);
    EXPECT_EQ(VarToStr(V), "View1Count");
    // The stored name is looked up among the view's columns; View1Kind is the column at index 2.
    Item->SetStoredPropertyValue("Column", Variant(AnsiString("View1Kind")));
    EXPECT_EQ(Item->GetColumn(), Column(2));
    // A name that matches no column clears the link instead of leaving the former column in place.
    Item->SetStoredPropertyValue("Column", Variant(AnsiString("NoSuchColumn")));
    EXPECT_EQ(Item->GetColumn(), nullptr);
}

} // namespace
