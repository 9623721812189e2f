// The lookup list grid: its defaults, column widths, row pitch and heights
// for rows, header clicks and paging.
#include "LookupComboTestSupport.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/editors/cxEditRepositoryItems.h"
#include "ui/foundation/cxControlScrollBar.h"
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

// In grid mode only a window of the list data set is loaded: the scroll bar
// stands for the whole data set by record numbers, its thumb moves the data
// set, and a top row beyond the window scrolls the window along.
TEST_F(LookupComboBoxInput, GridModeScrollsTheDataSetWindowByRecordNumbers) {
    for (int I = 11; I <= 60; ++I) {
        List.Table.Append();
        List.Table.FieldByName("ID")->SetAsInteger(I);
        List.Table.FieldByName("NAME")->SetAsString(AnsiString("n") + IntToStr(I));
        List.Table.Post();
    }
    List.Table.First();
    Props()->GetDBDataController()->GetDataModeController()->SetGridModeBufferCount(10);
    Props()->SetGridMode(true);
    TcxLookupDBGrid* G = Grid();
    G->SetParent(Form);
    // The properties own the grid: the form must not take it along.
    ScopeGuard Unparent([G] { G->SetParent(nullptr); });
    G->SetBounds(200, 10, 200, G->GetHeightForRows(4));
    Pump();
    G->GetViewInfo()->Calculate();
    G->UpdateScrollBars();
    TcxCustomDataController* DC = G->GetDataController();
    ASSERT_TRUE(DC->IsGridMode());
    ASSERT_EQ(DC->GetRowCount(), 10) << "a window of ten records";
    const int V = G->GetViewInfo()->VisibleRowCount;
    TcxControlScrollBar* Bar = G->GetVScrollBar();
    EXPECT_EQ(Bar->GetMax(), 60 - 1 + V - 1);
    EXPECT_EQ(Bar->GetPosition(), List.Table.GetRecNo() - 1);
    // The thumb let go at a position goes to that record number.
    for (Integer Pos : {30, 59, 0}) {
        SCOPED_TRACE(Pos);
        Integer P = Pos;
        static_cast<TcxControl*>(G)->Scroll(sbVertical, scPosition, P);
        EXPECT_EQ(List.Table.GetRecNo(), Pos + 1);
        EXPECT_EQ(P, Pos);
    }
    // A top row beyond the window moves the window forward, one before it
    // back again.
    List.Table.First();
    Pump();
    auto FirstLoaded = [&] { return VarToStr(DC->GetValue(DC->GetRowInfo(0).RecordIndex, 0)); };
    ASSERT_EQ(FirstLoaded(), "ABC");
    ASSERT_TRUE(DC->IsBOF());
    G->SetTopRowIndex(DC->GetRowCount() + 5);
    EXPECT_NE(FirstLoaded(), "ABC") << "the window moved along the data set";
    EXPECT_FALSE(DC->IsBOF());
    for (int I = 0; I < 20 && !DC->IsBOF(); ++I)
        G->SetTopRowIndex(-3);
    EXPECT_EQ(FirstLoaded(), "ABC") << "and back";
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

namespace {

// Cells are drawn by their column's editor: the value the editor formats,
// aligned as the field asks; the shared properties are given back afterwards.
TEST_F(LookupComboBox, CellsAreCalculatedByTheirColumnsEditor) {
    Bind("NAME;ID");
    TcxLookupDBGrid* G = Props()->GetGrid();
    G->GetViewInfo()->Calculate();
    const auto& Rows = G->GetViewInfo()->Rows;
    ASSERT_GE(Rows.size(), 2u);
    struct Case {
        std::size_t Row;
        int Column;
        const char* Text;
        bool Right;
    };
    const Case Cases[] = {{0, 0, "ABC", false}, {0, 1, "1", true}, {1, 0, "Abd", false}, {1, 1, "2", true}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        const TcxLookupGridCellViewInfo& Cell = Rows[C.Row].Cells[static_cast<std::size_t>(C.Column)];
        auto* V = dynamic_cast<TcxCustomTextEditViewInfo*>(Cell.EditViewInfo.get());
        ASSERT_NE(V, nullptr);
        EXPECT_EQ(V->Text, C.Text);
        EXPECT_EQ((V->DrawTextFlags & CXTO_RIGHT) != 0, C.Right);
        EXPECT_TRUE(V->IsInplace);
        // Calculated inside the cell's lines, one pixel in.
        EXPECT_EQ(V->Bounds.Left, Cell.ContentBounds.Left + 1);
        EXPECT_EQ(V->Bounds.Bottom, Cell.ContentBounds.Bottom - 1);
        EXPECT_EQ(V->BackgroundColor, G->GetViewInfo()->GetContentColor());
    }
    for (int I = 0; I < 2; ++I) {
        TcxCustomEditProperties* P =
            Props()->GetListColumns()->GetColumn(I)->GetActiveRepositoryItem()->GetProperties();
        EXPECT_EQ(P->GetDefaultValuesProvider(), nullptr);
        EXPECT_FALSE(P->IsChangeLocked());
    }
    // The row height is the editor's content height plus the cell's margin.
    EXPECT_GT(G->GetViewInfo()->RowMinHeight, 2);
}

} // namespace

namespace {

// On screen: a text column's ink starts at its left edge, a number column's
// ends at its right edge, as their fields align them.
TEST_F(LookupComboBoxInput, CellsAreDrawnAlignedAsTheirFields) {
    Props()->SetListFieldNames("NAME;ID");
    Combo->DropDown();
    Pump();
    ASSERT_TRUE(Combo->HasPopupWindow());
    TcxLookupDBGrid* G = Grid();
    const TcxLookupGridRowViewInfo* Row = nullptr;
    for (const TcxLookupGridRowViewInfo& R : G->GetViewInfo()->Rows)
        if (!R.IsFocused && R.RowIndex > 0) {
            Row = &R;
            break;
        }
    ASSERT_NE(Row, nullptr);
    const COLORREF Ink = ColorToRGB(G->GetFont()->GetColor());
    for (int C = 0; C < 2; ++C) {
        SCOPED_TRACE(C);
        const TRect& B = Row->Cells[static_cast<std::size_t>(C)].ContentBounds;
        int First = -1, Last = -1;
        for (int X = B.Left; X < B.Right; ++X)
            for (int Y = B.Top; Y < B.Bottom; ++Y)
                if (TestWindowPixel(G->GetHandle(), X, Y) == Ink) {
                    if (First == -1) First = X;
                    Last = X;
                }
        ASSERT_NE(First, -1) << "no text drawn";
        const int Middle = (B.Left + B.Right) / 2;
        if (C == 0)
            EXPECT_LT(Last, Middle);
        else
            EXPECT_GT(First, Middle);
    }
}

} // namespace

namespace {

// A column follows the repository item it draws with: a change of the item's
// properties redraws the list, and an item that goes is dropped, not drawn.
TEST_F(LookupComboBox, AColumnFollowsItsRepositoryItem) {
    Bind();
    TcxLookupDBGrid* G = Props()->GetGrid();
    TcxLookupGridColumn* C = Props()->GetListColumns()->GetColumn(0);
    auto* Item = new TcxEditRepositoryTextItem(nullptr);
    C->SetRepositoryItem(Item);
    EXPECT_EQ(Item->GetListenerCount(), 1);
    G->GetViewInfo()->Calculate();
    EXPECT_EQ(G->GetViewInfo()->Rows.at(0).Cells.at(0).EditViewInfo->EditProperties, Item->GetProperties());
    // The grid lays itself out again when the item's properties change.
    G->GetViewInfo()->Rows.clear();
    Item->GetProperties()->SetReadOnly(true);
    EXPECT_FALSE(G->GetViewInfo()->Rows.empty());
    delete Item;
    EXPECT_EQ(C->GetRepositoryItem(), nullptr);
    G->GetViewInfo()->Calculate();
    EXPECT_NE(G->GetViewInfo()->Rows.at(0).Cells.at(0).EditViewInfo->EditProperties, nullptr);
    // A column that goes stops listening.
    auto* Other = new TcxEditRepositoryTextItem(nullptr);
    C->SetRepositoryItem(Other);
    Props()->SetListFieldNames("CODE");
    EXPECT_EQ(Other->GetListenerCount(), 0);
    delete Other;
}

} // namespace

namespace {

// A column whose field is not there still has an editor to draw with.
TEST_F(LookupComboBox, AColumnWithoutAFieldStillHasAnEditor) {
    Bind("NAME;MISSING");
    TcxLookupGridColumn* C = Props()->GetListColumns()->GetColumn(1);
    EXPECT_EQ(static_cast<TcxLookupDBGridColumn*>(C)->GetField(), nullptr);
    TcxEditRepositoryItem* Item = C->GetActiveRepositoryItem();
    ASSERT_NE(Item, nullptr);
    EXPECT_EQ(C->GetActiveRepositoryItem(), Item);
    EXPECT_EQ(C->GetDefaultRepositoryItemOrInternal(), Item);
}

} // namespace

namespace {

// Dragging from a row past the rows scrolls the list every 50 ms, a row at a
// time, without selecting; releasing stops it.
TEST_F(LookupComboBox, DraggingPastTheRowsScrollsOnTheTimer) {
    auto* G = new TcxLookupDBGrid(Form);
    G->SetParent(Form);
    G->SetBounds(10, 10, 200, 80);
    G->SetDataSource(&List.Source);
    G->SetKeyFieldNames("ID");
    G->SetColumnFieldNames("NAME");
    Pump();
    TcxLookupGridViewInfo* V = G->GetViewInfo();
    ASSERT_LT(V->VisibleRowCount, 10);
    G->SetTopRowIndex(5);
    ASSERT_EQ(G->GetTopRowIndex(), 5);
    const TRect Top = V->Rows.at(0).Bounds;
    auto Send = [&](UINT Msg, int X, int Y, WPARAM Keys) {
        SendMessage(G->GetHandle(), Msg, Keys, static_cast<LPARAM>((Y & 0xFFFF) << 16 | (X & 0xFFFF)));
        Pump();
    };
    const int X = (Top.Left + Top.Right) / 2;
    Send(WM_LBUTTONDOWN, X, (Top.Top + Top.Bottom) / 2, MK_LBUTTON);
    EXPECT_EQ(G->GetFocusedRowIndex(), 5);
    Send(WM_MOUSEMOVE, X, V->VisibleRowsRect.Top - 3, MK_LBUTTON);
    EXPECT_EQ(G->GetScrollMode(), 1);
    Advance(50);
    EXPECT_EQ(G->GetFocusedRowIndex(), 4);
    EXPECT_EQ(G->GetTopRowIndex(), 4);
    EXPECT_FALSE(G->GetDataController()->IsRowSelected(4));
    Advance(50);
    EXPECT_EQ(G->GetFocusedRowIndex(), 3);
    Send(WM_LBUTTONUP, X, V->VisibleRowsRect.Top - 3, 0);
    EXPECT_EQ(G->GetScrollMode(), 0);
    Advance(100);
    EXPECT_EQ(G->GetFocusedRowIndex(), 3);
}

} // namespace
