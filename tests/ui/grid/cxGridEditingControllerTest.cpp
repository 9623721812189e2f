// The in-place editing controller: when the open editor must close on a
// record change, opening over the focused cell, Esc and Enter inside the
// editor, and replacing the properties of an edited column.
#include "ColumnViewTestSupport.h"
#include "platform/win/WindowDefs.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxInplaceEditList.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/grid/cxCustomGridTableController.h"
#include "ui/grid/cxGridEditingController.h"

#include <memory>

namespace {

// A table controller whose items switch editing through an editing
// controller of its own.
class TEditingTableController : public TcxGridTableController {
    K_CLASS(TEditingTableController, TcxGridTableController)
public:
    explicit TEditingTableController(TcxCustomGridView* AView)
        : TcxGridTableController(AView), Editing(std::make_unique<TcxGridEditingController>(this)) {}
    void SetEditingItem(TcxCustomGridTableItem* Value) override {
        TcxGridTableController::SetEditingItem(Value);
        Editing->SetEditedItem(Value);
    }
    std::unique_ptr<TcxGridEditingController> Editing;
};

class TEditingView : public TTestColumnView {
    K_CLASS(TEditingView, TTestColumnView)
public:
    explicit TEditingView(TComponent* AOwner = nullptr) : TTestColumnView(AOwner) {}
    TcxGridViewHandlerClass GetControllerClass() override { return TEditingTableController::ClassRef(); }
};

class TGridEditingControllerTest : public TGridTest {
protected:
    void SetUp() override {
        TGridTest::SetUp();
        Level = new TcxGridLevel(Form);
        Grid->GetRootLevel()->AddChild(Level);
        View = cxCreateGridComponent<TEditingView>(Form);
        View->SetName("View1");
        Level->SetGridView(View);
        AddThreeColumns(View, {"View1Name", "View1Count", "View1Kind"}, 5, 60);
        for (Integer I = 0; I < 3; ++I) View->GetColumn(I)->SetPropertiesClass(TcxTextEditProperties::ClassRef());
        FillThreeColumns(View->GetDataController(), 5);
        Grid->SetBounds(0, 0, 400, 300);
        Form->Show();
        View->GetSite()->SetFocus();
        View->GetController()->SetFocusedRecord(View->GetController()->RecordOfRow(1));
        View->GetColumn(0)->SetFocused(true);
    }
    TcxGridEditingController* Editing() {
        return static_cast<TEditingTableController*>(static_cast<TcxCustomGridTableView*>(View)->GetController())
            ->Editing.get();
    }
    TcxGridLevel* Level = nullptr;
    TEditingView* View = nullptr;
};

TEST_F(TGridEditingControllerTest, MustCloseOnRecordChangeUnlessTheEditorCanStayOpen) {
    Editing()->OpenEditor(nullptr);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    struct TCase {
        const char* Name;
        bool AlwaysShowEditor;
        bool OnEditing;
        TcxGridItemShowEditButtons Buttons;
        bool Expected;
    };
    const TCase Cases[] = {
        {"editor shown on demand", false, false, isebDefault, true},
        {"always shown, nothing else", true, false, isebDefault, false},
        {"always shown, an OnEditing handler", true, true, isebDefault, true},
        {"always shown, buttons in every row", true, false, isebAlways, true},
    };
    for (const TCase& C : Cases) {
        View->GetOptionsBehavior()->SetAlwaysShowEditor(C.AlwaysShowEditor);
        View->OnEditing = C.OnEditing ? TcxGridEditingEvent([](TcxCustomGridTableView*, TcxCustomGridTableItem*,
                                                                bool&) {})
                                      : TcxGridEditingEvent();
        View->GetColumn(0)->GetOptions()->SetShowEditButtons(C.Buttons);
        EXPECT_EQ(Editing()->MustCloseOnRecordChange(), C.Expected) << C.Name;
    }
}

TEST_F(TGridEditingControllerTest, OpeningPutsTheCachedEditorOverTheFocusedCell) {
    EXPECT_TRUE(Editing()->CanSiteTakeFocus());
    Editing()->OpenEditor(nullptr);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    TcxCustomEdit* Edit = Editing()->GetEdit();
    ASSERT_NE(Edit, nullptr);
    EXPECT_EQ(Editing()->GetEditedItem(), View->GetColumn(0));
    EXPECT_EQ(Edit->GetParent(), View->GetSite());
    EXPECT_EQ(VarToStr(Edit->GetEditValue()), "n1");
    EXPECT_EQ(Editing()->GetEditorProperties(), View->GetColumn(0)->GetProperties());
    // Closing keeps the control cached for the column's next cell.
    Editing()->CloseEditor(false);
    EXPECT_FALSE(Editing()->IsEditorOpen());
    EXPECT_EQ(Edit->GetParent(), nullptr);
    EXPECT_EQ(Editing()->GetEditList()->GetCount(), 1);
    View->GetController()->SetFocusedRecord(View->GetController()->RecordOfRow(2));
    Editing()->OpenEditor(nullptr);
    EXPECT_EQ(Editing()->GetEdit(), Edit);
    EXPECT_EQ(VarToStr(Edit->GetEditValue()), "n2");
}

TEST_F(TGridEditingControllerTest, EscInAModifiedEditorIsConsumedAndASecondOneReachesTheGrid) {
    Editing()->OpenEditor(nullptr);
    TcxCustomEdit* Edit = Editing()->GetEdit();
    ASSERT_NE(Edit, nullptr);
    Edit->SetModifiedFlag(true);
    struct TCase {
        bool Modified;
        Word KeyAfter;
    };
    for (const TCase& C : {TCase{true, 0}, TCase{false, VK_ESCAPE}}) {
        if (!Editing()->IsEditorOpen()) Editing()->OpenEditor(nullptr);
        Edit->SetModifiedFlag(C.Modified);
        Word Key = VK_ESCAPE;
        Edit->OnKeyDown(Edit, Key, TShiftState{});
        EXPECT_EQ(Key, C.KeyAfter) << C.Modified;
        EXPECT_FALSE(Editing()->IsEditorOpen());
    }
}

TEST_F(TGridEditingControllerTest, ReplacingTheEditedPropertiesClosesTheEditorAndFreesItsControl) {
    Editing()->OpenEditor(nullptr);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    Editing()->PropertiesRemoved(Editing()->GetEditorProperties());
    EXPECT_FALSE(Editing()->IsEditorOpen());
    EXPECT_EQ(Editing()->GetEditList()->GetCount(), 0);
}

TEST_F(TGridEditingControllerTest, AParkedEditorMovesOffScreenAndBack) {
    Editing()->OpenEditor(nullptr);
    TcxCustomEdit* Edit = Editing()->GetEdit();
    ASSERT_NE(Edit, nullptr);
    const int Left = Edit->GetLeft();
    Editing()->BeforeLayout();
    // The layout did not place the edited cell.
    Editing()->AfterLayout();
    EXPECT_EQ(Edit->GetLeft(), 30000);
    EXPECT_TRUE(Editing()->IsEditorOpen());
    Editing()->BeforeLayout();
    Editing()->PlaceEditor();
    Editing()->AfterLayout();
    EXPECT_TRUE(Editing()->GetEditingBoundsStale());
    Editing()->UpdateEditorBoundsIfNeeded();
    EXPECT_EQ(Edit->GetLeft(), Left);
}

} // namespace
