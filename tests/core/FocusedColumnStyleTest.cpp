// The focused column's content style: every list of the main window gives
// the column that takes the focus the window's ContentEven, the pattern
// editor's list its Content2, and every other column none; the cells of that
// column are painted with the style.
#include "core/FocusedColumnStyle.h"

#include "CoreTestSupport.h"
#include "MainFormSession.h"
#include "core/PatternEditor.h"
#include "core/ProgramDirectory.h"
#include "core/SavedCopyView.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "storage/memtable/MemTable.h"
#include "ui/foundation/cxStyle.h"
#include "ui/foundation/cxStyleRepository.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableDataCellViewInfo.h"
#include "ui/grid/cxGridTableRows.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

void ResetWindowSystem();

namespace {

// The content style of each column of View, left to right.
std::vector<TcxCustomStyle*> ContentStyles(TcxCustomGridTableView* View) {
    std::vector<TcxCustomStyle*> Styles;
    for (Integer I = 0; I < View->GetItemCount(); ++I)
        Styles.push_back(View->GetItem(I)->GetStyles()->GetContent());
    return Styles;
}

// Focuses each column in turn and checks that it alone carries Style.
void ExpectEachFocusedColumnAloneCarries(TcxCustomGridTableView* View, TcxCustomStyle* Style) {
    ASSERT_GE(View->GetItemCount(), 2);
    for (Integer Focused : {1, 0, View->GetItemCount() - 1}) {
        SCOPED_TRACE("column " + std::to_string(Focused));
        View->GetController()->SetFocusedItem(View->GetItem(Focused));
        std::vector<TcxCustomStyle*> Want(static_cast<std::size_t>(View->GetItemCount()), nullptr);
        Want[static_cast<std::size_t>(Focused)] = Style;
        EXPECT_EQ(Want, ContentStyles(View));
    }
}

class FocusedColumnStyleWindowTest : public TMainFormSessionTest {
protected:
    void TearDown() override {
        if (Editor != nullptr) Editor->Free();
        Editor = nullptr;
        TMainFormSessionTest::TearDown();
    }
    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
    TfrmPattern* Editor = nullptr;
};

} // namespace

TEST_F(FocusedColumnStyleWindowTest, EveryListOfTheMainWindowGivesItsFocusedColumnContentEven) {
    TfrmMain* F = S->Form;
    ASSERT_NE(F->StyleRepository, nullptr);
    ASSERT_NE(F->ContentEven, nullptr);
    EXPECT_EQ("ContentEven", F->ContentEven->GetName());
    EXPECT_EQ(F->StyleRepository, F->ContentEven->GetStyleRepository());
    for (const char* Name : {"ViewPreferences", "viewUniversalSettings", "viewModes", "viewPatterns",
                             "viewPatternsA", "viewBackup", "viewBackupP"}) {
        SCOPED_TRACE(Name);
        auto* View = dynamic_cast<TcxGridDBTableView*>(F->FindComponent(Name));
        ASSERT_NE(View, nullptr);
        ExpectEachFocusedColumnAloneCarries(View, F->ContentEven);
    }
}

TEST_F(FocusedColumnStyleWindowTest, ThePatternEditorsListGivesItsFocusedColumnContent2) {
    TfrmMain* F = S->Form;
    ASSERT_NE(F->Content2, nullptr);
    EXPECT_EQ("Content2", F->Content2->GetName());
    EXPECT_EQ(F->StyleRepository, F->Content2->GetStyleRepository());
    Editor = new TfrmPattern(F);
    Editor->AfterConstruction();
    Editor->Show();
    ExpectEachFocusedColumnAloneCarries(Editor->ViewPatterns, F->Content2);
}

namespace {

class FocusedColumnStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 500, 400);
        Table = new TkbmMemTable(Form);
        TFieldDefs* D = Table->GetFieldDefs();
        D->Add("IDX", ftInteger);
        D->Add("DATE", ftDate);
        D->Add("ID", ftString, 40);
        D->Add("DESCRIPT", ftMemo);
        Table->Open();
        for (Integer I = 0; I < 3; ++I) {
            Table->Append();
            Table->FieldByName("IDX")->SetAsInteger(I + 1);
            Table->FieldByName("DATE")->SetAsDateTime(45000 + I);
            Table->FieldByName("ID")->SetAsString("My preferences #0" + std::to_string(I + 1));
            Table->Post();
        }
        Source = new TDataSource(Form);
        Source->SetDataSet(Table);
        Repository = new TcxStyleRepository(Form);
        Style = As<TcxStyle>(Repository->NewStyleOwnedBy(TcxStyle::ClassRef(), Form));
        Style->SetColor(StyleColor);
        V = new TSavedCopyView(Form, nullptr, {"gridPreferences", "ViewPreferences", "ID"}, Source);
        V->SetColumnStyle(Style);
        V->GetGrid()->SetBounds(10, 10, 400, 200);
        V->GetGrid()->SetParent(Form);
        Form->Show();
        PumpMessages();
    }
    void TearDown() override {
        Form->Free();
        ResetWindowSystem();
    }
    // The colour painted inside the cell at Row, Column (by its left edge,
    // clear of the text).
    COLORREF Painted(Integer Row, Integer Column) {
        V->GetGrid()->Invalidate();
        PumpMessages();
        auto* Rows = V->GetView()->GetViewInfo()->GetRowsViewInfo();
        const TRect R = static_cast<TcxGridDataRowViewInfo*>(Rows->GetItem(Row))
                            ->GetCellViewInfo(Column)
                            ->GetContentBounds();
        return GetWindowPixel(V->GetGrid()->GetHandle(), R.Left + 2, R.Bottom - 2);
    }

    static constexpr TColor StyleColor = 0x80C0FF;
    TForm* Form = nullptr;
    TkbmMemTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TcxStyleRepository* Repository = nullptr;
    TcxStyle* Style = nullptr;
    TSavedCopyView* V = nullptr;
};

} // namespace

// The focused column's cells take the style's colour, in every row; the
// other columns keep the grid's own; moving the focus moves the colour.
TEST_F(FocusedColumnStyleTest, TheFocusedColumnsCellsArePaintedWithTheStyle) {
    const COLORREF Styled = ColorToRGB(StyleColor);
    TcxGridDBTableView* View = V->GetView();
    for (Integer Focused : {1, 2, 0}) {
        SCOPED_TRACE("column " + std::to_string(Focused));
        View->GetController()->SetFocusedItem(View->GetColumn(Focused));
        PumpMessages();
        for (Integer Row = 0; Row < 3; ++Row)
            for (Integer Column = 0; Column < 3; ++Column)
                EXPECT_EQ(Column == Focused, Painted(Row, Column) == Styled)
                    << "row " << Row << ", column " << Column;
    }
}

// A column focused before the style is given (the window's lists focus
// one while they are built, before the window hands out its styles) takes
// the style as it is given; the others take none.
TEST_F(FocusedColumnStyleTest, AColumnFocusedBeforeTheStyleTakesItWhenGiven) {
    auto* Other = new TSavedCopyView(Form, nullptr, {"gridOther", "ViewOther", "ID"}, Source);
    TcxGridDBTableView* View = Other->GetView();
    View->GetController()->SetFocusedItem(View->GetColumn(1));
    ASSERT_EQ((std::vector<TcxCustomStyle*>{nullptr, nullptr, nullptr}), ContentStyles(View));
    Other->SetColumnStyle(Style);
    EXPECT_EQ((std::vector<TcxCustomStyle*>{nullptr, Style, nullptr}), ContentStyles(View));
}

// Without a style (or once the style is gone) no column carries one, and a
// focus change after the style's end is safe.
TEST_F(FocusedColumnStyleTest, AStyleThatGoesIsForgotten) {
    TcxGridDBTableView* View = V->GetView();
    View->GetController()->SetFocusedItem(View->GetColumn(1));
    EXPECT_EQ(Style, View->GetColumn(1)->GetStyles()->GetContent());
    Style->Free();
    EXPECT_EQ(nullptr, V->GetColumnStyle());
    View->GetController()->SetFocusedItem(View->GetColumn(2));
    EXPECT_EQ((std::vector<TcxCustomStyle*>{nullptr, nullptr, nullptr}), ContentStyles(View));
}
