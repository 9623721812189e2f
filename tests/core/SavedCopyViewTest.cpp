// The saved-copy list the pages share: its grid, view and columns, the hook
// the pages' Load buttons follow, and the focused-cell highlight drawn by
// the custom-draw event alone.
#include "core/SavedCopyView.h"

#include "CoreTestSupport.h"
#include "core/ProgramTables.h"

#include "core/EventLog.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "storage/memtable/MemTable.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/editframework/cxDateUtils.h"
#include "ui/editors/cxBlobEdit.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableDataCellViewInfo.h"
#include "ui/grid/cxGridTableRows.h"
#include "ui/grid/cxGridTableViewInfo.h"
#include "ui/grid/cxNavigatorControlButtons.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace {

class SavedCopyViewTest : public ::testing::Test {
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
        D->Add("NAME", ftString, 40);
        D->Add("DESCRIPT", ftMemo);
        Table->Open();
        Source = new TDataSource(Form);
        Source->SetDataSet(Table);
    }
    void TearDown() override {
        Form->Free();
        ResetWindowSystem();
    }
    void Append(Integer Count) {
        for (Integer I = 0; I < Count; ++I) {
            Table->Append();
            Table->FieldByName("IDX")->SetAsInteger(Table->GetRecordCount() + 1);
            Table->FieldByName("DATE")->SetAsDateTime(45000 + I);
            Table->FieldByName("ID")->SetAsString("My preferences #" + IntToStr(I + 1));
            Table->Post();
        }
    }
    TSavedCopyView* Build(const TSavedCopyViewDef& Def = {"gridPreferences", "ViewPreferences", "ID"}) {
        auto* V = new TSavedCopyView(Form, &Log, Def, Source);
        V->GetGrid()->SetBounds(10, 10, 400, 200);
        V->GetGrid()->SetParent(Form);
        return V;
    }
    // Count copies in a list on the shown window.
    TSavedCopyView* Shown(Integer Count) {
        Append(Count);
        TSavedCopyView* V = Build();
        Form->Show();
        PumpMessages();
        return V;
    }
    // Focuses the cell at Row, Column of the view.
    static void Focus(TSavedCopyView* V, Integer Row, Integer Column) {
        V->GetView()->GetController()->SetFocusedItem(V->GetView()->GetColumn(Column));
        V->GetView()->GetDataController()->ChangeFocusedRowIndex(Row);
        PumpMessages();
    }
    // The drawn cell at Row (on screen), Column.
    static TcxGridTableDataCellViewInfo* Cell(TSavedCopyView* V, Integer Row, Integer Column) {
        auto* Rows = V->GetView()->GetViewInfo()->GetRowsViewInfo();
        return static_cast<TcxGridDataRowViewInfo*>(Rows->GetItem(Row))->GetCellViewInfo(Column);
    }
    // Paints the grid now and reads one pixel of it.
    COLORREF PixelAt(TSavedCopyView* V, TPoint P) {
        V->GetGrid()->Invalidate();
        PumpMessages();
        return GetWindowPixel(V->GetGrid()->GetHandle(), P.X, P.Y);
    }

    // A key as the keyboard sends it, to the control with the focus.
    static void Key(WORD VirtKey, bool Ctrl = false) {
        if (Ctrl) InjectKey(VK_CONTROL, true);
        InjectKey(VirtKey, true);
        InjectKey(VirtKey, false);
        if (Ctrl) InjectKey(VK_CONTROL, false);
        PumpMessages();
    }
    // The names of the records in the view's row order.
    std::vector<AnsiString> RowNames(TSavedCopyView* V) {
        std::vector<AnsiString> Names;
        TcxCustomDataController* D = V->GetView()->GetDataController();
        for (Integer R = 0; R < D->GetRowCount(); ++R)
            Names.push_back(VarToStr(D->GetValue(D->GetRowInfo(R).RecordIndex, 1)));
        return Names;
    }

    TEventLog Log;
    TForm* Form = nullptr;
    TkbmMemTable* Table = nullptr;
    TDataSource* Source = nullptr;
};

TEST_F(SavedCopyViewTest, BuildsTheNamedGridViewAndColumnsOverTheMirror) {
    const TSavedCopyViewDef Cases[] = {{"gridPreferences", "ViewPreferences", "ID"},
                                       {"gridModes", "viewModes", "NAME"}};
    for (const TSavedCopyViewDef& C : Cases) {
        SCOPED_TRACE(C.NameField);
        Append(2);
        TSavedCopyView* V = Build(C);
        EXPECT_EQ(V->GetGrid(), Form->FindComponent(C.GridName));
        EXPECT_EQ(V->GetView(), Form->FindComponent(C.ViewName));
        EXPECT_EQ(V->GetGrid()->GetParent(), Form);
        EXPECT_EQ(V->GetGrid()->GetHint(), "press ENTER to edit selected value");
        EXPECT_TRUE(V->GetGrid()->GetShowHint());
        TcxGridDBTableView* View = V->GetView();
        ASSERT_EQ(View->GetColumnCount(), 3);
        const char* Fields[] = {"DATE", C.NameField, "DESCRIPT"};
        for (Integer I = 0; I < 3; ++I) {
            EXPECT_EQ(View->GetColumn(I)->GetCaption(), SavedCopyColumnCaptions[I]);
            EXPECT_EQ(View->GetColumn(I)->GetDataBinding()->GetFieldName(), Fields[I]);
        }
        EXPECT_EQ(SavedCopyColumnCaptions[0], AnsiString(" Date"));
        EXPECT_EQ(SavedCopyColumnCaptions[1], AnsiString(" Name"));
        EXPECT_EQ(SavedCopyColumnCaptions[2], AnsiString(" Description"));
        auto* Memo = dynamic_cast<TcxBlobEditProperties*>(View->GetColumn(2)->GetProperties());
        ASSERT_NE(Memo, nullptr);
        EXPECT_EQ(Memo->GetBlobEditKind(), bekMemo);
        EXPECT_EQ(View->GetDataController()->GetKeyFieldNames(), "IDX");
        EXPECT_EQ(View->GetDataController()->GetRecordCount(), Table->GetRecordCount());
        EXPECT_FALSE(View->GetOptionsData()->GetInserting());
        EXPECT_TRUE(View->GetOptionsData()->GetDeleting());
        EXPECT_FALSE(View->GetOptionsData()->GetDeletingConfirmation());
        EXPECT_TRUE(View->GetOptionsData()->GetEditing());
        EXPECT_TRUE(View->GetOptionsBehavior()->GetIncSearch());
        EXPECT_TRUE(View->GetOptionsView()->GetNavigator());
        EXPECT_FALSE(View->GetNavigatorButtons()->GetInsert()->GetVisible());
    }
}

TEST_F(SavedCopyViewTest, TheRecordCountHookFollowsEveryChangeDownToEmpty) {
    TSavedCopyView* V = Build();
    std::vector<Integer> Counts;
    V->SetOnRecordCountChanged([&](Integer N) { Counts.push_back(N); });
    ASSERT_FALSE(Counts.empty());
    EXPECT_EQ(Counts.back(), 0) << "told once when set";
    Append(2);
    EXPECT_EQ(Counts.back(), 2);
    Table->First();
    Table->Delete();
    EXPECT_EQ(Counts.back(), 1);
    Table->Delete();
    EXPECT_EQ(Counts.back(), 0) << "after deleting the last record";
}

TEST_F(SavedCopyViewTest, AnErrorInsideTheHookIsSwallowedAndLogged) {
    TSavedCopyView* V = Build();
    V->SetOnRecordCountChanged([](Integer N) {
        if (N > 0) throw Exception("no such button");
    });
    const Integer Before = Log.GetCount();
    EXPECT_NO_THROW(Append(1));
    ASSERT_GT(Log.GetCount(), Before);
    const AnsiString Line = Log.GetLine(Log.GetCount() - 1);
    EXPECT_NE(Line.find("GRID ERROR> ViewPreferences"), AnsiString::npos) << Line;
    EXPECT_NE(Line.find("no such button"), AnsiString::npos) << Line;
    EXPECT_EQ(Table->GetRecordCount(), 1);
}

TEST_F(SavedCopyViewTest, EnteringAndLeavingTheGridSetTheViewsTag) {
    Append(3);
    TSavedCopyView* V = Build();
    auto* Other = new TSavedCopyView(Form, &Log, {"gridOther", "viewOther", "ID"}, Source);
    Other->GetGrid()->SetBounds(10, 220, 400, 150);
    Other->GetGrid()->SetParent(Form);
    Form->Show();
    PumpMessages();
    EXPECT_EQ(V->GetView()->GetTag(), 0);
    // The keyboard focus moving in and out, as the user's clicks and tabs move it.
    V->GetGrid()->SetFocus();
    PumpMessages();
    EXPECT_EQ(V->GetView()->GetTag(), 1);
    EXPECT_EQ(Other->GetView()->GetTag(), 0);
    Other->GetGrid()->SetFocus();
    PumpMessages();
    EXPECT_EQ(V->GetView()->GetTag(), 0);
    EXPECT_EQ(Other->GetView()->GetTag(), 1);
}

// The focused cell of an entered grid is filled pale green; leaving the grid
// takes it away, and no other cell ever is.
TEST_F(SavedCopyViewTest, OnlyTheFocusedCellOfAnEnteredGridIsHighlighted) {
    TSavedCopyView* V = Shown(3);
    Focus(V, 1, 1);
    EXPECT_EQ(V->GetFocusedRowIndex(), 1);
    EXPECT_EQ(V->GetFocusedColumnIndex(), 1);

    auto CellPoint = [&](Integer Row, Integer Column) {
        const TRect R = Cell(V, Row, Column)->GetContentBounds();
        return TPoint{R.Left + 2, R.Bottom - 2};
    };
    const COLORREF Green = ColorToRGB(FocusedCellColor);
    EXPECT_NE(PixelAt(V, CellPoint(1, 1)), Green) << "not entered";
    V->GridEnter(V->GetGrid());
    EXPECT_EQ(PixelAt(V, CellPoint(1, 1)), Green);
    for (TPoint Other : {CellPoint(0, 1), CellPoint(1, 0), CellPoint(1, 2), CellPoint(2, 1)})
        EXPECT_NE(PixelAt(V, Other), Green);
    V->GridExit(V->GetGrid());
    EXPECT_NE(PixelAt(V, CellPoint(1, 1)), Green);
}

// The drawn record is matched by its row, not by where it stands among the
// rows on screen: with the grid scrolled, the mark stays on the focused row.
TEST_F(SavedCopyViewTest, AScrolledGridMarksTheFocusedRowNotTheRowAtItsScreenPosition) {
    TSavedCopyView* V = Shown(40);
    TcxGridDBTableView* View = V->GetView();
    Focus(V, 30, 0);
    V->GridEnter(V->GetGrid());
    PumpMessages();
    ASSERT_GT(View->GetController()->GetTopRecordIndex(), 0) << "the focused row was scrolled into view";
    auto* Rows = View->GetViewInfo()->GetRowsViewInfo();
    const COLORREF Green = ColorToRGB(FocusedCellColor);
    for (Integer I = 0; I < Rows->GetCount(); ++I) {
        auto* Row = static_cast<TcxGridDataRowViewInfo*>(Rows->GetItem(I));
        const TRect R = Row->GetCellViewInfo(0)->GetContentBounds();
        const bool Focused = Row->GetGridRecord()->GetIndex() == 30;
        EXPECT_EQ(PixelAt(V, TPoint{R.Left + 2, R.Bottom - 2}) == Green, Focused) << "row on screen " << I;
    }
}

TEST_F(SavedCopyViewTest, AnErrorOfAnyGuardedHandlerIsSwallowedAndLogged) {
    TSavedCopyView* V = Build();
    const Integer Before = Log.GetCount();
    EXPECT_NO_THROW(V->Guarded("draw", [] { throw EConvertError("bad value"); }));
    ASSERT_EQ(Log.GetCount(), Before + 1);
    EXPECT_NE(Log.GetLine(Before).find("bad value"), AnsiString::npos);
}

// The focused cell's drawing gets the highlight's colour and a bold font from
// the custom-draw event; any other cell, and every cell of a grid the focus
// has left, keeps the canvas as it was handed over.
TEST_F(SavedCopyViewTest, TheCustomDrawEventGivesTheFocusedCellItsColourAndABoldFont) {
    TSavedCopyView* V = Shown(3);
    Focus(V, 1, 2);
    V->GridEnter(V->GetGrid());
    PumpMessages();
    std::unique_ptr<TBitmap, void (*)(TBitmap*)> Bitmap(new TBitmap(), [](TBitmap* B) { B->Free(); });
    Bitmap->SetWidth(8);
    Bitmap->SetHeight(8);
    TcxCanvas Canvas(Bitmap->GetCanvas());
    auto Draw = [&](Integer Row, Integer Column) {
        Canvas.SetBrushColor(clWindow);
        Canvas.GetFont()->SetStyle(TFontStyles{});
        bool Done = false;
        V->CustomDrawCell(V->GetView(), &Canvas, Cell(V, Row, Column), Done);
        EXPECT_FALSE(Done) << "the cell's own painting draws it";
        return std::pair{Canvas.GetBrush()->GetColor(), Canvas.GetFont()->GetStyle().Contains(fsBold)};
    };
    EXPECT_EQ(Draw(1, 2), std::pair(FocusedCellColor, true));
    for (auto [Row, Column] : {std::pair{0, 2}, std::pair{1, 1}, std::pair{2, 2}, std::pair{1, 0}}) {
        SCOPED_TRACE(std::to_string(Row) + "," + std::to_string(Column));
        EXPECT_EQ(Draw(Row, Column), std::pair(TColor(clWindow), false));
    }
    V->GridExit(V->GetGrid());
    EXPECT_EQ(Draw(1, 2), std::pair(TColor(clWindow), false)) << "after the focus left";
}

// The keyboard works the list as its hint promises: ENTER edits the focused
// value in the grid and writes it to the copy; Ctrl+Del deletes the focused
// copy without asking; typing in a column finds the first value that starts
// with the typed text.
TEST_F(SavedCopyViewTest, TheKeyboardEditsDeletesWithoutAskingAndSearches) {
    for (const char* Name : {"Beach", "Coins", "Relics"}) {
        Table->Append();
        Table->FieldByName("IDX")->SetAsInteger(Table->GetRecordCount() + 1);
        Table->FieldByName("ID")->SetAsString(Name);
        Table->Post();
    }
    TSavedCopyView* V = Build();
    Form->Show();
    PumpMessages();
    std::vector<TDialogRequest> Asked;
    const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Asked.push_back(R);
        A = TDialogAnswer(IDCANCEL);
        return true;
    });
    TcxGridDBTableView* View = V->GetView();
    V->GetGrid()->SetFocus();
    PumpMessages();
    View->GetController()->SetFocusedItem(View->GetColumn(1));
    View->GetDataController()->ChangeFocusedRowIndex(0);
    PumpMessages();

    // Typing "r" on the name column moves to "Relics".
    Key('R');
    EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), 2);
    Key(VK_ESCAPE);

    // ENTER opens the editor on the focused value, ENTER again closes it
    // with the value in the copy, which is posted once the row is left.
    View->GetDataController()->ChangeFocusedRowIndex(1);
    PumpMessages();
    Key(VK_RETURN);
    Key(VK_END);
    Key('S');
    Key(VK_RETURN);
    EXPECT_FALSE(View->GetController()->IsEditing());
    EXPECT_EQ(Table->FieldByName("ID")->GetAsString(), "Coinss");
    Key(VK_DOWN);
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_EQ(RowNames(V), (std::vector<AnsiString>{"Beach", "Coinss", "Relics"}));

    // Ctrl+Del deletes the focused copy at once.
    View->GetDataController()->ChangeFocusedRowIndex(0);
    PumpMessages();
    Key(VK_DELETE, true);
    EXPECT_TRUE(Asked.empty()) << "no confirmation is asked";
    EXPECT_EQ(RowNames(V), (std::vector<AnsiString>{"Coinss", "Relics"}));
    EXPECT_EQ(Table->GetRecordCount(), 2);
    SetDialogResponder(Previous);
}

// What is typed into a cell is what the copy can hold: a name takes no
// more characters than its field does, and a date that is not one is
// refused with a message that says so, the copy keeping its date.
TEST_F(SavedCopyViewTest, ACellTakesOnlyWhatItsFieldCanHold) {
    TTestTables Program;
    struct TCase {
        const char* What;
        TDataSource* Source;
        TDataSet* Data;
    } Cases[] = {{"a table of its own", Source, Table},
                 {"the program's preferences copies", Program->dsT0a, Program->T0am}};
    std::vector<AnsiString> Told;
    const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkMessageBox) return false;
        Told.push_back(R.Text);
        A = TDialogAnswer(IDOK);
        return true;
    });
    auto Type = [](const std::string& Text) {
        for (char Ch : Text) {
            const WORD Key =
                Ch == '/' ? VK_DIVIDE : static_cast<WORD>(std::toupper(static_cast<unsigned char>(Ch)));
            InjectKeyWithText(Key, WideString(1, static_cast<char16_t>(Ch)));
            InjectKey(Key, false);
        }
        PumpMessages();
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.What);
        Told.clear();
        K.Data->Append();
        K.Data->FieldByName("IDX")->SetAsInteger(1);
        K.Data->FieldByName("DATE")->SetAsDateTime(45000);
        K.Data->FieldByName("ID")->SetAsString("My preferences #1");
        K.Data->Post();
        auto* Window = new TForm(nullptr);
        ScopeGuard FreeWindow([Window] { Window->Free(); });
        Window->SetBounds(0, 0, 500, 400);
        auto* V = new TSavedCopyView(Window, &Log, {"gridPreferences", "ViewPreferences", "ID"}, K.Source);
        V->GetGrid()->SetBounds(10, 10, 400, 200);
        V->GetGrid()->SetParent(Window);
        Window->Show();
        PumpMessages();
        TcxGridDBTableView* View = V->GetView();
        TcxGridTableController* C = View->GetController();
        V->GetGrid()->SetFocus();
        PumpMessages();
        // Enter opens the editor with the cell's text selected; typing
        // replaces it.
        auto Edit = [&](Integer Column) {
            C->SetFocusedItem(View->GetColumn(Column));
            View->GetDataController()->ChangeFocusedRowIndex(0);
            PumpMessages();
            Key(VK_RETURN);
            return C->IsEditing() && C->GetEditingController()->GetEdit() != nullptr;
        };

        // 72 characters typed, or pasted, into a name of 40: the editor
        // takes what the field holds, so what it shows is what is stored.
        for (const char Letter : {'n', 'p'}) {
            ASSERT_TRUE(Edit(1));
            if (Letter == 'p') {
                Clipboard()->SetAsText(AnsiString(72, Letter));
                Key('V', true);
            } else
                Type(std::string(72, Letter));
            EXPECT_EQ(AnsiString(40, Letter), C->GetEditingController()->GetEdit()->GetText())
                << "the editor stops at 40";
            Key(VK_RETURN);
            K.Data->CheckBrowseMode();
            EXPECT_EQ(AnsiString(40, Letter), K.Data->FieldByName("ID")->GetAsString());
        }
        EXPECT_TRUE(Told.empty());

        // A date is taken as typed, key by key: a real one is stored; one
        // that is none, unfinished or not (month 31, day 32, February 30),
        // is refused with the date editor's own words, the text staying to
        // be mended, and Esc gives the copy its date back.
        const TDateTime Refused = NullDate;
        const struct {
            const char* Typed;
            TDateTime Stored;
        } Dates[] = {{"31/31/2026", Refused},
                     {"2/3/", Refused},
                     {"13/1/2026", Refused},
                     {"1/32/2026", Refused},
                     {"2/30/2026", Refused},
                     {"2/29/2026", Refused},
                     {"12/31/2026", EncodeDate(2026, 12, 31)},
                     {"2/29/2024", EncodeDate(2024, 2, 29)},
                     {"3/1/2026", EncodeDate(2026, 3, 1)}};
        for (const auto& D : Dates) {
            SCOPED_TRACE(D.Typed);
            Told.clear();
            K.Data->CheckBrowseMode();
            const TDateTime Before = K.Data->FieldByName("DATE")->GetAsDateTime();
            ASSERT_TRUE(Edit(0));
            Type(D.Typed);
            AnsiString Shown;
            C->GetEditingController()->GetEdit()->GetDisplayText(Shown);
            EXPECT_EQ(AnsiString(D.Typed), Shown) << "the mask moved no digit";
            Key(VK_RETURN);
            if (D.Stored == Refused) {
                ASSERT_EQ(1u, Told.size()) << "the user is told";
                EXPECT_EQ("Invalid Date.", Told[0]) << "the date editor's own words";
                ASSERT_TRUE(C->IsEditing()) << "the text stays to be mended";
                C->GetEditingController()->GetEdit()->GetDisplayText(Shown);
                EXPECT_EQ(AnsiString(D.Typed), Shown);
                Key(VK_ESCAPE);
                Key(VK_ESCAPE);
                K.Data->CheckBrowseMode();
                EXPECT_EQ(Before, K.Data->FieldByName("DATE")->GetAsDateTime());
            } else {
                EXPECT_TRUE(Told.empty());
                EXPECT_FALSE(C->IsEditing());
                K.Data->CheckBrowseMode();
                EXPECT_EQ(D.Stored, K.Data->FieldByName("DATE")->GetAsDateTime());
            }
        }
    }
    SetDialogResponder(Previous);
}

// Deleting a copy above others moves them up: the row that is no longer
// there shows the list's empty background, not its last picture.
TEST_F(SavedCopyViewTest, TheRowAFreedCopyLeavesShowsTheBackground) {
    TSavedCopyView* V = Shown(3);
    TcxGridDBTableView* View = V->GetView();
    ASSERT_EQ(View->GetViewInfo()->GetRowsViewInfo()->GetCount(), 3);
    const TRect Last = Cell(V, 2, 1)->GetContentBounds();
    const TPoint P{(Last.Left + Last.Right) / 2, (Last.Top + Last.Bottom) / 2};
    auto Pixel = [&] { return GetWindowPixel(View->GetSite()->GetHandle(), P.X, P.Y); };
    // The last row is the focused one: not the background's colour.
    const COLORREF Background = ColorToRGB(View->GetViewInfo()->GetBackgroundColor());
    ASSERT_NE(Pixel(), Background);
    Table->First();
    Table->Delete();
    PumpMessages();
    ASSERT_EQ(View->GetViewInfo()->GetRowsViewInfo()->GetCount(), 2);
    EXPECT_EQ(Pixel(), Background);
}

} // namespace
