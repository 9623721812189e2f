// Data cells: an edit view info of the item's properties laid out from a
// view data the item lends, the shared edit style, cell heights and best
// fit, hot tracking and the mouse, custom drawing and the painter's pixels.
#include "TableViewTestSupport.h"

#include "ui/editframework/cxDrawTextUtils.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxLabel.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxStyle.h"
#include "ui/foundation/cxStyleRepository.h"

#include <memory>
#include <vector>

class TGridDataCellTest : public TTableViewTest {
public:
    void Relayout() { Layout(); }

protected:
    void SetUp() override {
        TTableViewTest::SetUp();
        TTestViewData::CellRows = true;
        for (Integer I = 0; I < View->GetItemCount(); ++I) {
            Item(I)->SetPropertiesClass(TcxTextEditProperties::ClassRef());
            Item(I)->SetWidth(80);
        }
    }
    void TearDown() override {
        TTestViewData::CellRows = false;
        TTableViewTest::TearDown();
    }
    TTestCellRowViewInfo* Row(Integer AIndex) {
        return dynamic_cast<TTestCellRowViewInfo*>(View->Records()->GetItem(AIndex));
    }
    TcxGridTableDataCellViewInfo* Cell(Integer ARow, Integer AItem) {
        TTestCellRowViewInfo* R = Row(ARow);
        return R ? static_cast<TcxGridTableDataCellViewInfo*>(R->GetCellViewInfoByItem(Item(AItem)))
                 : nullptr;
    }
};

TEST_F(TGridDataCellTest, CellsShowTheirItemsPropertiesText) {
    Fill(3);
    Layout();
    for (Integer R = 0; R < 3; ++R) {
        TcxGridTableDataCellViewInfo* C = Cell(R, 1);
        ASSERT_NE(C, nullptr);
        EXPECT_NE(dynamic_cast<TcxCustomTextEditViewInfo*>(C->GetEditViewInfo()), nullptr)
            << "the view info is of the properties' class";
        EXPECT_EQ(C->GetText(), IntToStr(R));
        EXPECT_EQ(Cell(R, 0)->GetText(), AnsiString("n") + IntToStr(R));
        EXPECT_EQ(C->GetEditViewInfo()->Bounds, C->GetContentBounds());
    }
    // The display text goes through the item's OnGetDisplayText.
    struct Handler {
        void Get(TcxCustomGridTableItem*, TcxCustomGridRecord*, AnsiString& AText) {
            AText = "<" + AText + ">";
        }
    } H;
    Item(1)->OnGetDisplayText = TcxGridGetDisplayTextEvent(&H, &Handler::Get);
    Layout();
    EXPECT_EQ(Cell(2, 1)->GetText(), "<2>");
}

TEST_F(TGridDataCellTest, CellsBorrowTheItemsViewDataAndShareItsStyle) {
    Fill(4);
    Layout();
    // Every cell of a column holds the one style; the column lent one view data.
    EXPECT_EQ(Item(0)->GetEditStyleUserCount(), 4);
    ASSERT_NE(Item(0)->GetEditStyle(), nullptr);
    EXPECT_EQ(Cell(0, 0)->GetStyle(), Item(0)->GetEditStyle());
    EXPECT_EQ(Cell(3, 0)->GetStyle(), Item(0)->GetEditStyle());
    EXPECT_TRUE(Item(0)->HasCachedEditViewData());
    // A properties handler per record gives every cell a fresh view data.
    struct Handler {
        void Get(TcxCustomGridTableItem*, TcxCustomGridRecord*, TcxCustomEditProperties*&) {}
    } H;
    Item(1)->SetOnGetProperties(TcxGridGetPropertiesEvent(&H, &Handler::Get));
    Layout();
    EXPECT_FALSE(Item(1)->HasCachedEditViewData());
    EXPECT_EQ(Cell(1, 1)->GetText(), "1");
    // A change of the properties drops what was prepared from them.
    Grid->BeginUpdate();
    Item(0)->GetProperties()->GetAlignment()->SetHorz(taRightJustify);
    EXPECT_FALSE(Item(0)->HasCachedEditViewData());
    Grid->EndUpdate();
    // When the cells go, the style goes with its last user.
    Fill(0);
    Layout();
    EXPECT_EQ(Item(0)->GetEditStyleUserCount(), 0);
    EXPECT_EQ(Item(0)->GetEditStyle(), nullptr);
    EXPECT_FALSE(Item(0)->HasCachedEditViewData());
}

// A display-text handler may change the item's properties, or replace them,
// while cells are laid out, measured or fitted with the item's view data.
TEST_F(TGridDataCellTest, HandlersThatChangeThePropertiesMidLayoutLeaveNothingDangling) {
    Fill(4);
    Layout();
    struct Handler {
        TcxCustomGridTableItem* Item;
        bool Replace;
        int At;
        int Calls = 0;
        void Get(TcxCustomGridTableItem*, TcxCustomGridRecord*, AnsiString&) {
            if (++Calls != At) return;
            if (Replace)
                Item->SetPropertiesClass(TcxTextEditProperties::ClassRef());
            else
                Item->GetProperties()->GetAlignment()->SetHorz(taRightJustify);
        }
    };
    struct Case {
        const char* Name;
        int At; // the display text whose handler acts
        std::function<void()> Run;
    } Cases[] = {
        {"layout", 2, [&] { Layout(); }},
        {"best fit", 2, [&] { Item(0)->CalculateBestFitWidth(); }},
        // Rows measure their cells while they are laid out, when changes wait.
        {"auto height", 1,
         [&] {
             Grid->BeginUpdate();
             Cell(0, 0)->CalculateHeight();
             Grid->EndUpdate();
         }},
    };
    for (const bool Replace : {false, true})
        for (const Case& K : Cases) {
            Item(0)->SetPropertiesClass(TcxTextEditProperties::ClassRef());
            Item(0)->GetProperties()->GetAlignment()->SetHorz(taLeftJustify);
            Item(0)->OnGetDisplayText = nullptr;
            Layout();
            Handler H{Item(0), Replace, K.At};
            Item(0)->OnGetDisplayText = TcxGridGetDisplayTextEvent(&H, &Handler::Get);
            K.Run();
            EXPECT_GE(H.Calls, K.At) << K.Name << Replace;
            Item(0)->OnGetDisplayText = nullptr;
            Layout();
            EXPECT_EQ(Cell(1, 0)->GetText(), "n1") << K.Name << Replace;
        }
}

TEST_F(TGridDataCellTest, AnItemFreedUnderItsCellsLeavesThemWithoutIt) {
    Fill(2);
    Layout();
    TcxGridTableDataCellViewInfo* C = Cell(0, 2);
    ASSERT_NE(C, nullptr);
    // Locked, the grid keeps its cells until the queued relayout.
    Grid->BeginUpdate();
    Item(2)->Free();
    EXPECT_EQ(C->GetItem(), nullptr);
    EXPECT_EQ(C->GetStyle(), nullptr);
    // Laid out and painted without its item, the cell shows nothing and holds on.
    C->Recalculate(true);
    EXPECT_EQ(C->GetText(), "");
    TTestRecordViewInfo::RealPaint = true;
    C->Paint(View->GetPainter()->GetCanvas());
    Grid->EndUpdate();
    Layout();
    EXPECT_EQ(Cell(0, 1)->GetText(), "0");
}

TEST_F(TGridDataCellTest, CellsTakeTheirItemsAndTheSelectionsParameters) {
    Fill(3);
    View->GetOptionsSelection()->SetInvertSelect(true);
    View->GetViewData()->GetRecord(1)->SetFocused(true);
    View->GetViewData()->GetRecord(1)->SetSelected(true);
    View->GetController()->SetFocusedItem(Item(2));
    Layout();
    TcxViewParams Content, Inactive;
    Item(0)->GetStyles()->GetContentParams(View->GetViewData()->GetRecord(0), Content);
    View->GetStyles()->GetViewParams(TcxCustomGridTableViewStyles::vsInactive, nullptr, nullptr, Inactive);
    ASSERT_NE(Content.Color, Inactive.Color);
    EXPECT_EQ(Cell(0, 0)->Params().Color, Content.Color);
    ASSERT_TRUE(Cell(1, 0)->GetSelected());
    EXPECT_EQ(Cell(1, 0)->Params().Color, Inactive.Color) << "selected in a view without the focus";
    EXPECT_EQ(Cell(1, 0)->GetEditViewInfo()->BackgroundColor, Inactive.Color)
        << "the style took the parameters";
    EXPECT_FALSE(Cell(1, 2)->GetSelected()) << "the focused cell of an inverted selection";
}

// The item's cells share one edit style, whose font each cell sets in turn:
// a cell must still draw in the font of its own parameters, and in the one
// its custom-draw handler chose, whatever the cells after it set.
TEST_F(TGridDataCellTest, EveryCellDrawsInItsOwnFont) {
    Fill(3);
    TcxStyleRepository Repository;
    auto* Big = As<TcxStyle>(Repository.NewStyle(TcxStyle::ClassRef()));
    TFont BigFont;
    BigFont.SetSize(20);
    Big->SetFont(&BigFont);
    struct Handlers {
        TcxStyle* First;
        void GetStyle(TcxCustomGridTableView*, TcxCustomGridRecord* ARecord, TcxCustomGridTableItem*,
                      TcxStyle*& AStyle) {
            if (ARecord && ARecord->GetIndex() == 0) AStyle = First;
        }
        void Draw(TcxCustomGridTableView*, TcxCanvas* ACanvas, TcxGridTableDataCellViewInfo* AViewInfo,
                  bool&) {
            if (AViewInfo->GetGridRecord()->GetIndex() == 2) ACanvas->GetFont()->SetSize(14);
        }
    } H{Big};
    Item(0)->GetStyles()->OnGetContentStyle = TcxGridGetCellStyleEvent(&H, &Handlers::GetStyle);
    Layout();
    auto FontSize = [&](Integer ARow) {
        auto* V = dynamic_cast<TcxCustomTextEditViewInfo*>(Cell(ARow, 0)->GetEditViewInfo());
        return V && V->Font ? V->Font->GetSize() : -1;
    };
    const Integer Normal = Cell(1, 0)->Params().Font->GetSize();
    ASSERT_NE(Normal, 20);
    EXPECT_EQ(FontSize(0), 20) << "the first record's style";
    EXPECT_EQ(FontSize(1), Normal);
    EXPECT_EQ(FontSize(2), Normal);
    // Painted after a cell whose handler changed the canvas font, a cell
    // keeps its own.
    TTestRecordViewInfo::RealPaint = true;
    Item(0)->OnCustomDrawCell = TcxGridTableDataCellCustomDrawEvent(&H, &Handlers::Draw);
    TcxCanvas* Canvas = View->GetPainter()->GetCanvas();
    Cell(2, 0)->Paint(Canvas);
    Cell(1, 0)->Paint(Canvas);
    Cell(0, 0)->Paint(Canvas);
    EXPECT_EQ(FontSize(2), 14) << "the font the handler chose";
    EXPECT_EQ(FontSize(1), Normal);
    EXPECT_EQ(FontSize(0), 20);
}

TEST_F(TGridDataCellTest, CellHeightIsTheEditorsHeightForAnEmptyValuePlusTwo) {
    Layout();
    TcxCanvas* Canvas = View->GetViewInfo()->GetCanvas();
    std::unique_ptr<TFont> Small(new TFont), Large(new TFont);
    Small->SetSize(8);
    Large->SetSize(20);
    const Integer H1 = Item(0)->GetCellHeight(Canvas, Small.get());
    const Integer H2 = Item(0)->GetCellHeight(Canvas, Large.get());
    EXPECT_GT(H1, Canvas->FontHeight(Small.get()));
    EXPECT_GT(H2, H1);
    // The same as the properties measure, plus 2.
    TcxCustomEditStyle* Style = Item(0)->AddEditStyleUser();
    Style->SetFont(Large.get());
    TSize Size{0, 0};
    Item(0)->GetProperties()->GetEditSize(Canvas, Style, true, Variant(), Size, TcxEditSizeProperties{});
    Item(0)->ReleaseEditStyleUser();
    EXPECT_EQ(H2, Size.cy + 2);
    EXPECT_EQ(Item(0)->GetEditStyle(), nullptr) << "measuring keeps no style";
}

// The shared style is of the editor's own class under the grid's look and
// feel; each cell gives it its colours and font, and shows the editor's
// buttons only where the item shows them.
TEST_F(TGridDataCellTest, TheSharedStyleTakesEachCellsParametersAndButtons) {
    Item(2)->SetPropertiesClass(TcxCheckBoxProperties::ClassRef());
    Fill(2);
    Layout();
    TcxCustomEditStyle* Style = Item(2)->GetEditStyle();
    ASSERT_NE(Style, nullptr);
    EXPECT_NE(dynamic_cast<TcxCheckBoxStyle*>(Style), nullptr);
    EXPECT_EQ(Style->GetLookAndFeel()->GetMasterLookAndFeel(), Grid->GetLookAndFeel());
    TFont Font;
    Font.SetSize(17);
    TcxViewParams P;
    P.Color = clYellow;
    P.Font = &Font;
    P.TextColor = clBlue;
    struct Case {
        TcxGridItemShowEditButtons Item;
        TcxGridShowEditButtons View;
        bool Focused;
        TcxEditButtonTransparency Expected;
    } Cases[] = {
        {isebAlways, gsebNever, false, ebtNone},
        {isebNever, gsebAlways, true, ebtHideInactive},
        {isebDefault, gsebAlways, false, ebtNone},
        {isebDefault, gsebForFocusedRecord, true, ebtNone},
        {isebDefault, gsebForFocusedRecord, false, ebtHideInactive},
        {isebDefault, gsebNever, true, ebtHideInactive},
    };
    for (const Case& K : Cases) {
        Item(2)->GetOptions()->SetShowEditButtons(K.Item);
        View->GetOptionsView()->SetShowEditButtons(K.View);
        // The options relaid the view out: new cells, maybe a new style.
        Style = Item(2)->GetEditStyle();
        ASSERT_NE(Style, nullptr);
        Style->SetHotTrack(false);
        Style->SetColor(clRed);
        Item(2)->InitStyle(Style, P, K.Focused);
        EXPECT_EQ(Style->GetButtonTransparency(), K.Expected) << K.Item << K.View << K.Focused;
        EXPECT_EQ(Style->GetColor(), clYellow);
        EXPECT_EQ(Style->GetFont()->GetSize(), 17);
        EXPECT_EQ(Style->GetFont()->GetColor(), clBlue);
        EXPECT_TRUE(Style->GetHotTrack());
    }
}

// An item whose editor grows with its text gives each cell the height of
// its own text in the cell's width; other editors give the item's height.
TEST_F(TGridDataCellTest, AutoHeightCellsMeasureTheirTextInTheirWidth) {
    Fill(3);
    TcxCustomDataController* D = View->GetDataController();
    D->SetValue(0, 0, Variant(AnsiString("one two three four five six seven eight nine ten")));
    D->SetValue(2, 0, Variant(AnsiString("")));
    Item(2)->SetPropertiesClass(TcxCheckBoxProperties::ClassRef());
    Layout();
    ASSERT_TRUE(Item(0)->CanAutoHeight());
    ASSERT_FALSE(Item(2)->CanAutoHeight());
    TcxCanvas* Canvas = View->GetViewInfo()->GetCanvas();
    const Integer Line = Canvas->FontHeight(Cell(1, 0)->Params().Font);
    const Integer One = Cell(1, 0)->CalculateHeight();
    const Integer Long = Cell(0, 0)->CalculateHeight();
    EXPECT_GT(One, Line);
    EXPECT_GE(Long, One + 2 * Line) << "the long text wraps in the 80-pixel cell";
    EXPECT_EQ(Cell(2, 0)->CalculateHeight(), 0) << "an empty text measures nothing";
    // CellTextMaxLineCount limits the lines measured.
    View->GetOptionsView()->SetCellTextMaxLineCount(2);
    Layout();
    EXPECT_EQ(Cell(0, 0)->CalculateHeight(), One + Line);
    EXPECT_EQ(Cell(1, 0)->CalculateHeight(), One);
    EXPECT_EQ(Cell(1, 2)->CalculateHeight(), Item(2)->GetCellHeight(Canvas, Cell(1, 2)->Params().Font));
}

// A cell of a row that grows with its text draws that text wrapped, as it
// was measured; other cells draw one line, cut with an ellipsis on demand.
TEST_F(TGridDataCellTest, CellsDrawTheirTextAsTheirOptionsLayItOut) {
    Fill(2);
    View->GetDataController()->SetValue(
        0, 0, Variant(AnsiString("one two three four five six seven eight nine ten")));
    struct Case {
        bool AutoHeight, EndEllipsis;
        bool Wrapped, Ellipsis;
    } Cases[] = {
        {false, false, false, false},
        {false, true, false, true},
        {true, false, true, false},
    };
    for (const Case& K : Cases) {
        View->GetOptionsView()->SetCellAutoHeight(K.AutoHeight);
        View->GetOptionsView()->SetCellEndEllipsis(K.EndEllipsis);
        Layout();
        auto* V = dynamic_cast<TcxCustomTextEditViewInfo*>(Cell(0, 0)->GetEditViewInfo());
        ASSERT_NE(V, nullptr);
        EXPECT_EQ((V->DrawTextFlags & CXTO_WORDBREAK) != 0, K.Wrapped) << K.AutoHeight << K.EndEllipsis;
        EXPECT_EQ((V->DrawTextFlags & CXTO_SINGLELINE) == 0, K.Wrapped) << K.AutoHeight << K.EndEllipsis;
        EXPECT_EQ((V->DrawTextFlags & CXTO_END_ELLIPSIS) != 0, K.Ellipsis) << K.AutoHeight << K.EndEllipsis;
        // A short text stays on one line either way.
        auto* Short = dynamic_cast<TcxCustomTextEditViewInfo*>(Cell(1, 0)->GetEditViewInfo());
        EXPECT_NE(Short->DrawTextFlags & CXTO_SINGLELINE, 0);
    }
}

// An in-place editor goes one pixel inside the cell's content, cut at the
// client area; the cell being edited places the open editor when laid out.
TEST_F(TGridDataCellTest, EditorsArePlacedInsideTheCellAndTheClientArea) {
    Fill(3);
    Item(1)->SetWidth(400);
    Layout();
    TRect Clip{};
    View->GetViewInfo()->GetCellClipBounds(Clip);
    struct Case {
        Integer Item;
        bool Clipped;
    } Cases[] = {{0, false}, {1, true}};
    for (const Case& K : Cases) {
        TcxGridTableDataCellViewInfo* C = Cell(1, K.Item);
        const TRect& Content = C->GetContentBounds();
        ASSERT_EQ(Content.Right > Clip.Right, K.Clipped);
        TRect R{};
        C->GetEditBounds(R);
        EXPECT_EQ(R.Left, Content.Left + 1) << K.Item;
        EXPECT_EQ(R.Top, Content.Top + 1) << K.Item;
        EXPECT_EQ(R.Bottom, Content.Bottom - 1) << K.Item;
        EXPECT_EQ(R.Right, K.Clipped ? Clip.Right : Content.Right - 1) << K.Item;
    }
    TcxGridEditingController* Editing = View->GetController()->GetEditingController();
    View->GetViewData()->GetRecord(1)->SetFocused(true);
    View->GetController()->SetFocusedItem(Item(0));
    Layout();
    EXPECT_FALSE(Editing->GetEditingBoundsStale()) << "nothing is being edited";
    View->GetSite()->SetFocus();
    Pump();
    Item(0)->SetEditing(true);
    ASSERT_TRUE(Item(0)->GetEditing());
    Layout();
    // The edited cell's layout marks the editor's bounds for the next paint.
    EXPECT_TRUE(Editing->GetEditingBoundsStale());
    EXPECT_TRUE(Cell(1, 0)->IsEditingCell());
    EXPECT_FALSE(Cell(0, 0)->IsEditingCell());
}

TEST_F(TGridDataCellTest, BestFitMeasuresTheWidestValueOfTheRecordsInRange) {
    Fill(6);
    View->GetDataController()->SetValue(4, 0, Variant(AnsiString("a much longer name than the others")));
    Layout();
    TcxCanvas* Canvas = View->GetViewInfo()->GetCanvas();
    const Integer All = Item(0)->CalculateBestFitWidth();
    EXPECT_GT(All, Canvas->TextWidth("a much longer name than the others"));
    // Only the records from the top record on, up to the limit.
    View->GetOptionsBehavior()->SetBestFitMaxRecordCount(3);
    const Integer FirstThree = Item(0)->CalculateBestFitWidth();
    EXPECT_LT(FirstThree, All);
    EXPECT_GT(FirstThree, Canvas->TextWidth("n0"));
    // All six rows fit: only an unchecked top record index starts below them.
    View->GetController()->InternalSetTopRecordIndex(3);
    EXPECT_EQ(Item(0)->CalculateBestFitWidth(), All);
    // BestFit applies it as the width, measuring under the hourglass, with
    // the item marked as being sized while its width changes.
    struct Watch {
        TcxCustomGridTableItem* Item;
        std::vector<TCursor> Cursors;
        bool SeenBeingSized = false;
        void Text(TcxCustomGridTableItem*, TcxCustomGridRecord*, AnsiString&) {
            Cursors.push_back(Screen->GetCursor());
            SeenBeingSized = SeenBeingSized || Item->IsBeingSized();
        }
    } W{Item(0), {}};
    Item(0)->OnGetDisplayText = TcxGridGetDisplayTextEvent(&W, &Watch::Text);
    const TCursor Before = Screen->GetCursor();
    ASSERT_NE(Before, crHourGlass);
    Item(0)->BestFit();
    EXPECT_EQ(Item(0)->GetWidth(), All);
    EXPECT_FALSE(Item(0)->IsBeingSized());
    ASSERT_FALSE(W.Cursors.empty());
    EXPECT_EQ(W.Cursors.front(), crHourGlass);
    EXPECT_EQ(Screen->GetCursor(), Before);
    EXPECT_TRUE(W.SeenBeingSized) << "the relayout for the new width saw the item being sized";
    // A pattern view measures nothing.
    W.Cursors.clear();
    Item(0)->SetWidth(50);
    View->GetDataController()->SetMasterMode(nullptr, true);
    ASSERT_TRUE(View->IsPattern());
    Item(0)->BestFit();
    EXPECT_EQ(Item(0)->GetWidth(), 50);
}

// The item's view data and style are shared with its cells: best fit must
// measure each record as its own cell draws, not as the cell laid out last.
TEST_F(TGridDataCellTest, BestFitMeasuresEachRecordInItsOwnCellsLook) {
    Fill(3);
    Layout();
    const Integer Plain = Item(0)->CalculateBestFitWidth();
    ASSERT_GT(Plain, 0);
    Cell(0, 0)->CalculateHeight();
    EXPECT_EQ(Item(0)->CalculateBestFitWidth(), Plain) << "a cell's height measuring left nothing behind";
    View->GetOptionsView()->SetCellAutoHeight(true);
    Layout();
    EXPECT_EQ(Item(0)->CalculateBestFitWidth(), Plain) << "nor a multi-line layout";
    View->GetOptionsView()->SetCellAutoHeight(false);
    // A record drawn in a larger font needs more room, wherever it lies.
    TcxStyleRepository Repository;
    auto* Big = As<TcxStyle>(Repository.NewStyle(TcxStyle::ClassRef()));
    TFont BigFont;
    BigFont.SetSize(20);
    Big->SetFont(&BigFont);
    struct Handler {
        TcxStyle* Style;
        void Get(TcxCustomGridTableView*, TcxCustomGridRecord* ARecord, TcxCustomGridTableItem*,
                 TcxStyle*& AStyle) {
            if (ARecord && ARecord->GetIndex() == 0) AStyle = Style;
        }
    } H{Big};
    Item(0)->GetStyles()->OnGetContentStyle = TcxGridGetCellStyleEvent(&H, &Handler::Get);
    Layout();
    EXPECT_GT(Item(0)->CalculateBestFitWidth(), Plain);
}

// Editors that take the value itself are measured by the value, text
// editors by the display text.
TEST_F(TGridDataCellTest, BestFitMeasuresByTheSourceTheEditorTakes) {
    Item(2)->SetPropertiesClass(TcxCheckBoxProperties::ClassRef());
    Fill(3);
    Layout();
    struct Counter {
        int Calls = 0;
        void Get(TcxCustomGridTableItem*, TcxCustomGridRecord*, AnsiString&) { ++Calls; }
    };
    struct Case {
        Integer Item;
        bool ByText;
    } Cases[] = {{0, true}, {2, false}};
    for (const Case& K : Cases) {
        ASSERT_EQ(Item(K.Item)->GetProperties()->GetEditValueSource(false) != 0, K.ByText);
        Counter C;
        Item(K.Item)->OnGetDisplayText = TcxGridGetDisplayTextEvent(&C, &Counter::Get);
        EXPECT_GT(Item(K.Item)->CalculateBestFitWidth(), 0) << K.Item;
        EXPECT_EQ(C.Calls, K.ByText ? 3 : 0) << K.Item;
        Item(K.Item)->OnGetDisplayText = nullptr;
    }
}

TEST_F(TGridDataCellTest, CheckBoxCellsHotTrackAndOpenOnTheFirstClick) {
    Item(2)->SetPropertiesClass(TcxCheckBoxProperties::ClassRef());
    Fill(3);
    Layout();
    ASSERT_NE(dynamic_cast<TcxCustomCheckBoxViewInfo*>(Cell(0, 2)->GetEditViewInfo()), nullptr);
    struct Case {
        bool ImmediateEditor;
        TcxGridItemShowEditButtons Buttons;
        Integer Item;
        bool Opens;
    } Cases[] = {
        {true, isebDefault, 2, true},   // the check box tracks the mouse
        {false, isebDefault, 2, false}, // ... only as the focused cell without ImmediateEditor
        {true, isebDefault, 0, false},  // a text cell does not
        {true, isebAlways, 0, true},    // unless it shows its buttons
    };
    for (const Case& C : Cases) {
        View->GetOptionsBehavior()->SetImmediateEditor(C.ImmediateEditor);
        Item(C.Item)->GetOptions()->SetShowEditButtons(C.Buttons);
        Layout();
        EXPECT_EQ(Cell(1, C.Item)->GetMouseDownOpensEditor(), C.Opens) << C.ImmediateEditor << C.Item;
        Item(C.Item)->GetOptions()->SetShowEditButtons(isebDefault);
    }
}

TEST_F(TGridDataCellTest, AClickFocusesTheCellAndOpensHotTrackingEditors) {
    Item(2)->SetPropertiesClass(TcxCheckBoxProperties::ClassRef());
    Fill(4);
    Layout();
    Pump();
    TTestEditingController* C = View->TestController()->TestEditing();
    struct Case {
        Integer Item;
        bool ImmediateEditor;
        bool SecondClick;
        int OpenedByMouse, OpenTimers;
    } Cases[] = {
        {0, true, false, 1, 0},  // a text cell opens on the mouse up
        {2, true, false, 2, 0},  // a check box on the down, and again on the up
        {0, false, false, 0, 0}, // the first click only focuses
        {0, false, true, 0, 1},  // a second click starts the timer
    };
    for (const Case& K : Cases) {
        View->GetOptionsBehavior()->SetImmediateEditor(K.ImmediateEditor);
        View->GetViewData()->GetRecord(0)->SetFocused(true);
        View->GetController()->SetFocusedItem(Item(1));
        Layout();
        C->OpenedByMouse = C->OpenTimers = 0;
        for (int Clicks = K.SecondClick ? 2 : 1; Clicks > 0; --Clicks) {
            TcxGridTableDataCellViewInfo* Target = Cell(2, K.Item);
            ASSERT_NE(Target, nullptr);
            const TRect B = Target->Bounds();
            Click(View->GetSite(), B.Left + 4, B.Top + 4);
            Pump();
            Advance(1000);
        }
        EXPECT_EQ(View->GetController()->GetFocusedRecordIndex(), 2) << K.Item;
        EXPECT_EQ(View->GetController()->GetFocusedItem(), Item(K.Item));
        EXPECT_EQ(C->OpenedByMouse, K.OpenedByMouse) << K.Item << K.ImmediateEditor << K.SecondClick;
        EXPECT_EQ(C->OpenTimers, K.OpenTimers) << K.Item << K.ImmediateEditor << K.SecondClick;
    }
}

TEST_F(TGridDataCellTest, HitTestsNameTheCellsItem) {
    Fill(2);
    Layout();
    TcxGridTableDataCellViewInfo* C = Cell(1, 1);
    const TRect B = C->Bounds();
    TcxCustomGridHitTest* H = View->GetViewInfo()->GetHitTest(TPoint{B.Left + 2, B.Top + 2});
    auto* CellHit = dynamic_cast<TcxGridRecordCellHitTest*>(H);
    ASSERT_NE(CellHit, nullptr);
    EXPECT_EQ(CellHit->GetItem(), Item(1));
    EXPECT_EQ(CellHit->GetGridRecord(), View->GetViewData()->GetRecord(1));
}

TEST_F(TGridDataCellTest, FocusedCellPartlyHiddenWhenItSticksOutOfTheRecords) {
    Fill(2);
    View->GetViewData()->GetRecord(1)->SetFocused(true);
    View->GetController()->SetFocusedItem(Item(2));
    Layout();
    EXPECT_FALSE(Item(2)->IsFocusedCellPartlyHidden());
    Item(2)->SetWidth(400);
    Layout();
    EXPECT_TRUE(Item(2)->IsFocusedCellPartlyHidden());
    EXPECT_FALSE(Item(1)->IsFocusedCellPartlyHidden()) << "not the focused item's cell";
}

// A handler may relay the view out under a cell it was told about: the
// cells go, and the click ends without them.
TEST_F(TGridDataCellTest, ACellClickHandlerThatRelaysTheViewOutEndsTheClick) {
    Fill(4);
    Layout();
    Pump();
    View->GetOptionsBehavior()->SetImmediateEditor(true);
    View->GetViewData()->GetRecord(2)->SetFocused(true);
    View->GetController()->SetFocusedItem(Item(0));
    Layout();
    struct Handler {
        TGridDataCellTest* Test;
        int Clicks = 0;
        void Click(TcxCustomGridTableView*, TcxGridTableDataCellViewInfo*, TMouseButton, TShiftState, bool&) {
            ++Clicks;
            Test->Relayout();
        }
    } H{this};
    View->OnCellClick = TcxGridCellClickEvent(&H, &Handler::Click);
    TTestEditingController* C = View->TestController()->TestEditing();
    C->OpenedByMouse = 0;
    const TRect B = Cell(2, 0)->Bounds();
    Click(View->GetSite(), B.Left + 4, B.Top + 4);
    Pump();
    EXPECT_EQ(H.Clicks, 1);
    EXPECT_EQ(C->OpenedByMouse, 0) << "the cell that would open the editor is gone";
    EXPECT_EQ(View->GetController()->GetFocusedItem(), Item(0));
    // Without the relayout the same click opens the editor.
    View->OnCellClick = nullptr;
    Click(View->GetSite(), B.Left + 4, B.Top + 4);
    Pump();
    EXPECT_EQ(C->OpenedByMouse, 1);
}

// While the grid is locked its cells wait for the queued relayout; properties
// that their item frees meanwhile must not be reached by the mouse, painting
// or a recalculation.
TEST_F(TGridDataCellTest, CellsLetGoOfPropertiesTheirItemFrees) {
    Item(2)->SetPropertiesClass(TcxCheckBoxProperties::ClassRef());
    View->GetOptionsBehavior()->SetImmediateEditor(true);
    Fill(3);
    Layout();
    Pump();
    struct Case {
        const char* Name;
        std::function<void()> Change;
    } Cases[] = {
        {"own properties of another class",
         [&] { Item(2)->SetPropertiesClass(TcxTextEditProperties::ClassRef()); }},
        {"no own properties", [&] { Item(2)->SetPropertiesClass(nullptr); }},
    };
    TTestRecordViewInfo::RealPaint = true;
    for (const Case& K : Cases) {
        Item(2)->SetPropertiesClass(TcxCheckBoxProperties::ClassRef());
        Layout();
        TcxGridTableDataCellViewInfo* C = Cell(1, 2);
        ASSERT_NE(C->GetProperties(), nullptr);
        const TRect B = C->Bounds();
        Grid->BeginUpdate();
        K.Change();
        EXPECT_EQ(C->GetProperties(), nullptr) << K.Name;
        EXPECT_FALSE(C->GetMouseDownOpensEditor()) << K.Name;
        MoveTo(View->GetSite(), B.Left + 3, B.Top + 3);
        Pump();
        C->Paint(View->GetPainter()->GetCanvas());
        C->Recalculate(true);
        EXPECT_EQ(C->GetText(), "") << K.Name;
        Grid->EndUpdate();
        MoveTo(View->GetSite(), 2, B.Bottom + 30);
        Pump();
        Layout();
    }
    // Laid out again, the cells show the text editor's text.
    Item(2)->SetPropertiesClass(TcxTextEditProperties::ClassRef());
    Layout();
    EXPECT_EQ(Cell(1, 2)->GetText(), "odd");
}

// --- painting --------------------------------------------------------------------------

namespace {
bool Near(COLORREF A, COLORREF B) {
    return std::abs(GetRValue(A) - GetRValue(B)) < 8 && std::abs(GetGValue(A) - GetGValue(B)) < 8 &&
           std::abs(GetBValue(A) - GetBValue(B)) < 8;
}
// Whether any pixel of the cell's content differs from its background.
bool HasInk(HWND Wnd, const TRect& R, COLORREF Background) {
    for (Integer Y = R.Top + 1; Y < R.Bottom - 1; ++Y)
        for (Integer X = R.Left + 1; X < R.Right - 1; ++X)
            if (!Near(TestWindowPixel(Wnd, X, Y), Background)) return true;
    return false;
}
} // namespace

TEST_F(TGridDataCellTest, PainterDrawsTheValueOnTheCellsBackground) {
    TTestRecordViewInfo::RealPaint = true;
    Fill(3);
    View->GetDataController()->SetValue(1, 0, Variant(AnsiString("")));
    Layout();
    Pump();
    HWND Site = View->GetSite()->GetHandle();
    TcxCanvas* Canvas = View->GetPainter()->GetCanvas();
    for (Integer R : {0, 1}) {
        TcxGridTableDataCellViewInfo* C = Cell(R, 0);
        const COLORREF Background = ColorToRGB(C->GetEditViewInfo()->BackgroundColor);
        Canvas->FillRect(C->Bounds(), clRed);
        C->Paint(Canvas);
        const TRect B = C->Bounds();
        EXPECT_TRUE(Near(TestWindowPixel(Site, B.Right - 2, B.Top + 2), Background))
            << "the background fills the cell";
        EXPECT_EQ(HasInk(Site, B, Background), R == 0) << "the text, and none for an empty value";
    }
}

// The view's end-ellipsis option reaches a label cell as it reaches a text
// cell: the label's text flags ask for it, and a text too long for its cell
// is drawn shortened instead of cut.
TEST_F(TGridDataCellTest, LabelCellsTakeTheViewsEndEllipsis) {
    TTestRecordViewInfo::RealPaint = true;
    Fill(2);
    Item(0)->SetPropertiesClass(TcxLabelProperties::ClassRef());
    View->GetDataController()->SetValue(
        0, 0, Variant(AnsiString("one two three four five six seven eight nine ten")));
    std::vector<COLORREF> Painted[2];
    for (bool EndEllipsis : {false, true}) {
        SCOPED_TRACE(EndEllipsis);
        View->GetOptionsView()->SetCellEndEllipsis(EndEllipsis);
        Layout();
        Pump();
        TcxGridTableDataCellViewInfo* C = Cell(0, 0);
        auto* V = dynamic_cast<TcxCustomLabelViewInfo*>(C->GetEditViewInfo());
        ASSERT_NE(V, nullptr);
        EXPECT_EQ((V->DrawTextFlags & DT_END_ELLIPSIS) != 0, EndEllipsis);
        // Taken after the layout, which may make the site's window anew.
        HWND Site = View->GetSite()->GetHandle();
        TcxCanvas* Canvas = View->GetPainter()->GetCanvas();
        Canvas->FillRect(C->Bounds(), clRed);
        C->Paint(Canvas);
        const TRect B = C->Bounds();
        for (Integer Y = B.Top; Y < B.Bottom; ++Y)
            for (Integer X = B.Left; X < B.Right; ++X)
                Painted[EndEllipsis].push_back(TestWindowPixel(Site, X, Y));
    }
    EXPECT_NE(Painted[0], Painted[1]) << "the ellipsis is drawn";
}

// Over the view's content bitmap a cell is transparent: the bitmap shows
// through around its text. Scrolled, the cell's editor moves with it.
TEST_F(TGridDataCellTest, CellsOverTheContentBitmapLetItShowAndMoveWithTheirEditor) {
    TTestRecordViewInfo::RealPaint = true;
    Fill(3);
    Layout();
    Pump();
    EXPECT_FALSE(Cell(0, 0)->GetEditViewInfo()->Transparent);
    TBitmap* Bitmap = View->GetBackgroundBitmaps()->GetContent();
    Bitmap->SetSize(8, 8);
    Bitmap->GetCanvas()->GetBrush()->SetColor(clLime);
    Bitmap->GetCanvas()->FillRect(Rect(0, 0, 8, 8));
    Layout();
    TcxGridTableDataCellViewInfo* C = Cell(0, 0);
    ASSERT_TRUE(C->HasBackgroundBitmap());
    EXPECT_TRUE(C->GetEditViewInfo()->Transparent);
    TcxCanvas* Canvas = View->GetPainter()->GetCanvas();
    Canvas->FillRect(C->Bounds(), clRed);
    C->Paint(Canvas);
    const TRect& B = C->GetContentBounds();
    EXPECT_EQ(TestWindowPixel(View->GetSite()->GetHandle(), B.Right - 2, B.Bottom - 2), RGB(0, 255, 0));
    const TRect Before = C->GetEditViewInfo()->Bounds;
    C->Offset(5, -3);
    TRect Moved = Before;
    OffsetRect(&Moved, 5, -3);
    EXPECT_EQ(C->GetEditViewInfo()->Bounds, Moved);
}

// A click handler that answers handled keeps the editor shut.
TEST_F(TGridDataCellTest, AHandledCellClickOpensNoEditor) {
    Fill(3);
    Layout();
    Pump();
    View->GetOptionsBehavior()->SetImmediateEditor(true);
    View->GetViewData()->GetRecord(1)->SetFocused(true);
    View->GetController()->SetFocusedItem(Item(0));
    Layout();
    struct Handler {
        bool Handled;
        int Clicks = 0;
        void Click(TcxCustomGridTableView*, TcxGridTableDataCellViewInfo*, TMouseButton, TShiftState,
                   bool& AHandled) {
            ++Clicks;
            AHandled = Handled;
        }
    } H{true};
    View->OnCellClick = TcxGridCellClickEvent(&H, &Handler::Click);
    TTestEditingController* C = View->TestController()->TestEditing();
    for (const bool Handled : {true, false}) {
        H.Handled = Handled;
        C->OpenedByMouse = 0;
        const TRect B = Cell(1, 0)->Bounds();
        Click(View->GetSite(), B.Left + 4, B.Top + 4);
        Pump();
        Advance(1000);
        EXPECT_EQ(C->OpenedByMouse, Handled ? 0 : 1) << Handled;
    }
    EXPECT_EQ(H.Clicks, 2);
}

TEST_F(TGridDataCellTest, CustomDrawHandlersRunItemFirstAndChangeTheDrawnCell) {
    TTestRecordViewInfo::RealPaint = true;
    Fill(2);
    Layout();
    Pump();
    struct Handlers {
        std::vector<std::string> Log;
        bool ItemDone = false;
        void OnItem(TcxCustomGridTableView*, TcxCanvas* ACanvas, TcxGridTableDataCellViewInfo* AViewInfo,
                    bool& ADone) {
            Log.push_back("item " + AViewInfo->GetText());
            ACanvas->SetBrushColor(clLime);
            ADone = ItemDone;
        }
        void OnView(TcxCustomGridTableView*, TcxCanvas*, TcxGridTableDataCellViewInfo*, bool&) {
            Log.push_back("view");
        }
    } H;
    Item(0)->OnCustomDrawCell = TcxGridTableDataCellCustomDrawEvent(&H, &Handlers::OnItem);
    View->OnCustomDrawCell = TcxGridTableDataCellCustomDrawEvent(&H, &Handlers::OnView);
    HWND Site = View->GetSite()->GetHandle();
    TcxCanvas* Canvas = View->GetPainter()->GetCanvas();
    for (const bool ItemDone : {false, true}) {
        H.Log.clear();
        H.ItemDone = ItemDone;
        TcxGridTableDataCellViewInfo* C = Cell(1, 0);
        Canvas->FillRect(C->Bounds(), clRed);
        C->Paint(Canvas);
        const TRect B = C->Bounds();
        if (ItemDone) {
            EXPECT_EQ(H.Log, (std::vector<std::string>{"item n1"}));
            EXPECT_EQ(TestWindowPixel(Site, B.Right - 2, B.Top + 2), RGB(255, 0, 0))
                << "the handler drew the cell";
        } else {
            EXPECT_EQ(H.Log, (std::vector<std::string>{"item n1", "view"}));
            EXPECT_EQ(TestWindowPixel(Site, B.Right - 2, B.Top + 2), RGB(0, 255, 0))
                << "the brush the handler set became the cell's background";
        }
    }
}

// A handler that fails leaves the cell drawn as it was laid out.
TEST_F(TGridDataCellTest, ACustomDrawHandlerThatThrowsChangesNothing) {
    TTestRecordViewInfo::RealPaint = true;
    Fill(2);
    Layout();
    Pump();
    struct Handler {
        void Draw(TcxCustomGridTableView*, TcxCanvas* ACanvas, TcxGridTableDataCellViewInfo*, bool&) {
            ACanvas->SetBrushColor(clLime);
            ACanvas->GetFont()->SetSize(30);
            throw Exception("drawing failed");
        }
    } H;
    Item(0)->OnCustomDrawCell = TcxGridTableDataCellCustomDrawEvent(&H, &Handler::Draw);
    TcxGridTableDataCellViewInfo* C = Cell(1, 0);
    auto* V = dynamic_cast<TcxCustomTextEditViewInfo*>(C->GetEditViewInfo());
    ASSERT_NE(V, nullptr);
    const TColor Color = C->Params().Color, Background = V->BackgroundColor;
    const Integer Size = V->Font->GetSize();
    EXPECT_THROW(C->Paint(View->GetPainter()->GetCanvas()), Exception);
    EXPECT_EQ(C->Params().Color, Color);
    EXPECT_EQ(V->BackgroundColor, Background);
    EXPECT_EQ(V->Font->GetSize(), Size);
}

TEST_F(TGridDataCellTest, PainterFramesTheFocusedCellWithoutInvertSelect) {
    TTestRecordViewInfo::RealPaint = true;
    Fill(3);
    Layout();
    Pump();
    View->GetViewData()->GetRecord(1)->SetFocused(true);
    View->GetController()->SetFocusedItem(Item(1));
    HWND Site = View->GetSite()->GetHandle();
    TcxCanvas* Canvas = View->GetPainter()->GetCanvas();
    struct Case {
        bool InvertSelect;
        Integer Item;
        bool Framed;
    } Cases[] = {{false, 1, true}, {true, 1, false}, {false, 0, false}};
    View->GetOptionsSelection()->SetHideFocusRect(false);
    for (const Case& K : Cases) {
        View->GetOptionsSelection()->SetInvertSelect(K.InvertSelect);
        Layout();
        TcxGridTableDataCellViewInfo* C = Cell(1, K.Item);
        const COLORREF Background = ColorToRGB(C->GetEditViewInfo()->BackgroundColor);
        C->Paint(Canvas);
        const TRect& B = C->GetContentBounds();
        const Integer MidX = (B.Left + B.Right) / 2;
        EXPECT_EQ(!Near(TestWindowPixel(Site, MidX, B.Top), Background), K.Framed)
            << K.InvertSelect << K.Item;
    }
}

// --- hot tracking and hints --------------------------------------------------------------

TEST_F(TGridDataCellTest, HotTrackingCellsFollowTheMouseOverTheirEditor) {
    Item(2)->SetPropertiesClass(TcxCheckBoxProperties::ClassRef());
    View->GetOptionsBehavior()->SetImmediateEditor(true);
    Fill(3);
    Layout();
    Pump();
    auto ButtonState = [&] {
        auto* V = static_cast<TcxCustomCheckBoxViewInfo*>(Cell(1, 2)->GetEditViewInfo());
        return V->CheckInfo.Check.ButtonState;
    };
    ASSERT_EQ(ButtonState(), cxCheckButtonNormal);
    const TRect B = Cell(1, 2)->Bounds();
    MoveTo(View->GetSite(), B.Left + 3, B.Top + 3);
    Pump();
    EXPECT_EQ(ButtonState(), cxCheckButtonHot) << "the cell recalculated for the mouse";
    MoveTo(View->GetSite(), 2, B.Bottom + 30);
    Pump();
    // The mouse tracking notices the leaving on its next tick.
    Advance(500);
    Pump();
    EXPECT_EQ(ButtonState(), cxCheckButtonNormal) << "and again when it left";
    // A text cell does not hot-track: its view info stays as laid out.
    EXPECT_FALSE(Cell(1, 0)->GetHotTrack());
}

// Becoming pressed lays nothing out again; back to normal, the cell is
// calculated anew (its editor may have looked pressed).
TEST_F(TGridDataCellTest, CellsAreCalculatedAgainWhenTheirStateReturnsToNormal) {
    Fill(2);
    Layout();
    struct Counter {
        int Calls = 0;
        void Get(TcxCustomGridTableItem*, TcxCustomGridRecord*, AnsiString&) { ++Calls; }
    } C;
    Item(0)->OnGetDisplayText = TcxGridGetDisplayTextEvent(&C, &Counter::Get);
    TcxGridTableDataCellViewInfo* Target = Cell(1, 0);
    Target->SetState(gcsPressed);
    EXPECT_EQ(C.Calls, 0);
    Target->SetState(gcsNone);
    EXPECT_EQ(C.Calls, 1);
    Item(0)->OnGetDisplayText = nullptr;
}

TEST_F(TGridDataCellTest, HintsForClippedTextOnlyWithCellHintsOnAnActiveForm) {
    Fill(2);
    View->GetDataController()->SetValue(0, 0,
                                        Variant(AnsiString("a name far too long for its narrow column")));
    Item(0)->SetWidth(40);
    Layout();
    Pump();
    TcxGridTableDataCellViewInfo* C = Cell(0, 0);
    EXPECT_FALSE(C->GetHasHint()) << "CellHints is off by default";
    View->GetOptionsBehavior()->SetCellHints(true);
    Layout();
    C = Cell(0, 0);
    ASSERT_TRUE(Form->GetActive());
    EXPECT_TRUE(C->GetHasHint());
    AnsiString Text;
    TRect TextBounds{};
    bool MultiLine = false;
    const TRect B = C->Bounds();
    EXPECT_TRUE(C->GetHintInfo(TPoint{B.Left + 5, B.Top + 5}, Text, TextBounds, MultiLine));
    EXPECT_EQ(Text, "a name far too long for its narrow column");
    EXPECT_FALSE(Cell(0, 1)->GetHintInfo(TPoint{Cell(0, 1)->Bounds().Left + 5, B.Top + 5}, Text, TextBounds,
                                         MultiLine))
        << "a short text is not clipped";
    TRect HintBounds{};
    C->GetHintBounds(HintBounds);
    EXPECT_EQ(HintBounds, C->GetContentBounds());
    TestAppFocus(false);
    Pump();
    ASSERT_FALSE(Form->GetActive());
    EXPECT_FALSE(C->GetHasHint()) << "no hints over an inactive form";
}
