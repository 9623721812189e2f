// The lookup list grid: its defaults, column widths, row pitch and heights
// for rows, header clicks and paging.
#include "LookupComboTestSupport.h"
#include "ui/foundation/cxLookAndFeelPainter.h"

namespace {

TEST_F(LookupComboBox, GridDefaults) {
    TcxLookupDBGrid* G = Props()->GetGrid();
    EXPECT_EQ(G->GetColor(), clWindow);
    EXPECT_EQ(G->GetWidth(), 250);
    EXPECT_EQ(G->GetHeight(), 200);
    TcxLookupGridOptions* O = G->GetOptions();
    EXPECT_EQ(O->GetGridLines(), glBoth);
    EXPECT_TRUE(O->GetRowSelect());
    EXPECT_TRUE(O->GetShowHeader());
    EXPECT_TRUE(O->GetColumnSorting());
    EXPECT_FALSE(O->GetAnsiSort());
    EXPECT_FALSE(O->GetCaseInsensitive());
    EXPECT_TRUE(G->GetIsPopupControl());
}

TEST_F(LookupComboBox, ColumnWidthsAreKeptAtOrAboveMinWidth) {
    Bind();
    TcxLookupGridColumn* C = Props()->GetListColumns()->GetColumn(0);
    EXPECT_EQ(C->GetMinWidth(), 20);
    C->SetMinWidth(-5);
    EXPECT_EQ(C->GetMinWidth(), 0);
    C->SetMinWidth(20);
    C->SetWidth(10);
    EXPECT_EQ(C->GetWidth(), 20);
    auto* Plain = static_cast<TcxLookupGridColumn*>(Props()->GetListColumns()->Add());
    (void)Plain;
}

TEST_F(LookupComboBox, RowPitchAndHeightsForRows) {
    Bind();
    TcxLookupDBGrid* G = Props()->GetGrid();
    G->GetOptions()->SetGridLines(glNone);
    G->GetViewInfo()->Calculate();
    const int MinH = G->GetViewInfo()->RowMinHeight;
    EXPECT_EQ(G->GetViewInfo()->GetRowPitch(), MinH);
    G->GetOptions()->SetGridLines(glBoth);
    EXPECT_EQ(G->GetViewInfo()->GetRowPitch(), MinH + 1);
    const int Header = G->GetViewInfo()->HeadersRect.Height();
    EXPECT_GT(Header, 0);
    const int Pitch = MinH + 1;
    EXPECT_EQ(G->GetHeightForRows(3), Header + 3 * Pitch);
    // Ten rows of room over a list of ten: all ten; under one row: one.
    EXPECT_EQ(G->AdjustHeightToRows(Header + 10 * Pitch + 3), Header + 10 * Pitch);
    EXPECT_EQ(G->AdjustHeightToRows(Header + 3 * Pitch + Pitch / 2), Header + 3 * Pitch);
    EXPECT_EQ(G->AdjustHeightToRows(Header + 2), Header + Pitch);
}

TEST_F(LookupComboBox, AdjustHeightToRowsWithoutRowPitchAnswersTheHeader) {
    TcxLookupDBGrid* G = Props()->GetGrid();
    for (TcxGridLines L : {glNone, glVertical}) {
        G->GetOptions()->SetGridLines(L);
        EXPECT_EQ(G->AdjustHeightToRows(100), G->GetViewInfo()->HeadersRect.Height());
    }
}

TEST_F(LookupComboBox, HeaderClicksSortWithShiftAndCtrl) {
    Bind("NAME;CODE");
    TcxLookupDBGrid* G = Props()->GetGrid();
    G->DoHeaderClick(0, TShiftState());
    EXPECT_EQ(G->GetDBColumn(0)->GetSortOrder(), soAscending);
    G->DoHeaderClick(0, TShiftState());
    EXPECT_EQ(G->GetDBColumn(0)->GetSortOrder(), soDescending);
    G->DoHeaderClick(1, TShiftState{ssShift});
    EXPECT_EQ(G->GetDBColumn(0)->GetSortOrder(), soDescending);
    EXPECT_EQ(G->GetDBColumn(1)->GetSortOrder(), soAscending);
    G->DoHeaderClick(1, TShiftState());
    EXPECT_EQ(G->GetDBColumn(0)->GetSortOrder(), soNone);
    G->DoHeaderClick(1, TShiftState{ssCtrl});
    EXPECT_EQ(G->GetDBColumn(1)->GetSortOrder(), soNone);
}

TEST_F(LookupComboBoxInput, PageDownKeepsOneRowOfThePreviousPage) {
    TcxLookupDBGrid* G = Grid();
    G->SetParent(Form);
    G->SetBounds(200, 10, 200, G->GetHeightForRows(4));
    Pump();
    G->SetFocusedRowIndex(0);
    G->GetViewInfo()->Calculate();
    ASSERT_EQ(G->GetViewInfo()->VisibleRowCount, 4);
    G->SetFocus();
    Pump();
    Key(VK_NEXT);
    EXPECT_EQ(G->GetFocusedRowIndex(), 3);
    EXPECT_EQ(G->GetTopRowIndex(), 0);
    Key(VK_NEXT);
    EXPECT_EQ(G->GetTopRowIndex(), 3);
    EXPECT_EQ(G->GetFocusedRowIndex(), 6);
    Key(VK_PRIOR);
    EXPECT_EQ(G->GetFocusedRowIndex(), 3);
    G->SetParent(nullptr);
}

} // namespace

namespace {

TEST_F(LookupComboBox, AdjustHeightToRowsStopsAtTheRowCount) {
    TListTable Three{{1, "a", "x"}, {2, "b", "y"}, {3, "c", "z"}};
    Props()->SetListSource(&Three.Source);
    Props()->SetKeyFieldNames("ID");
    Props()->SetListFieldNames("NAME");
    TcxLookupDBGrid* G = Props()->GetGrid();
    G->GetViewInfo()->Calculate();
    const int Header = G->GetViewInfo()->HeadersRect.Height();
    const int Pitch = G->GetViewInfo()->GetRowPitch();
    ASSERT_GT(Pitch, 0);
    EXPECT_EQ(G->AdjustHeightToRows(Header + 10 * Pitch), Header + 3 * Pitch);
    EXPECT_EQ(G->AdjustHeightToRows(Header + Pitch - 1), Header + Pitch);
    Props()->SetListSource(nullptr);
}

} // namespace

namespace {

// Each list column's editor takes the defaults of the field it shows, and
// follows a change of fields.
TEST_F(LookupComboBox, ListColumnsTakeTheDefaultsOfTheirFields) {
    Bind("NAME;ID");
    struct Case {
        int Column;
        const char* Field;
        TAlignment Alignment;
        int MaxLength;
    };
    const Case Cases[] = {{0, "NAME", taLeftJustify, 20}, {1, "ID", taRightJustify, 0}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Field);
        TcxLookupGridColumn* Column = Props()->GetListColumns()->GetColumn(C.Column);
        auto* P = dynamic_cast<TcxLookupDBGridDefaultValuesProvider*>(Column->GetDefaultValuesProvider());
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(P->GetField(), List.Table.FieldByName(C.Field));
        EXPECT_TRUE(P->IsDataBound());
        EXPECT_EQ(P->GetDefaultAlignment(), C.Alignment);
        EXPECT_EQ(P->GetDefaultMaxLength(), C.MaxLength);
        EXPECT_FALSE(P->HasDisplayFormat(true));
    }
    Props()->SetListFieldNames("CODE");
    auto* P = dynamic_cast<TcxLookupDBGridDefaultValuesProvider*>(
        Props()->GetListColumns()->GetColumn(0)->GetDefaultValuesProvider());
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->GetField(), List.Table.FieldByName("CODE"));
    // A column of the plain list grid has the plain provider, bound to nothing.
    TcxCustomLookupGrid Plain{nullptr};
    auto* Column = static_cast<TcxLookupGridColumn*>(Plain.GetColumns()->Add());
    TcxCustomEditDefaultValuesProvider* Q = Column->GetDefaultValuesProvider();
    EXPECT_NE(dynamic_cast<TcxLookupGridDefaultValuesProvider*>(Q), nullptr);
    EXPECT_FALSE(Q->IsDataBound());
}

} // namespace
