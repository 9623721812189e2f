// The in-place editing controller: when the open editor must close on a
// record change, opening over the focused cell, Esc and Enter inside the
// editor, and replacing the properties of an edited column; and the same
// through real clicks and keys on a data-set-bound view over a memory table.
#include "ui/grid/cxGridEditingController.h"
#include "ColumnViewTestSupport.h"
#include "platform/db/DB.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/WindowDefs.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxInplaceEditList.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/editors/cxBlobEdit.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxMRUEdit.h"
#include "ui/foundation/cxControl.h"
#include "ui/foundation/cxStyle.h"
#include "ui/grid/cxCustomGridChange.h"
#include "ui/grid/cxCustomGridTableController.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxNavigatorButton.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

using TEditingView = TTestColumnView;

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
        return static_cast<TcxCustomGridTableView*>(View)->GetController()->GetEditingController();
    }
    TcxGridLevel* Level = nullptr;
    TEditingView* View = nullptr;
};

TEST_F(TGridEditingControllerTest, MustCloseOnRecordChangeUnlessTheEditorCanStayOpen) {
    struct TCase {
        const char* Name;
        bool AlwaysShowEditor;
        bool OnEditing, OnInitEdit, OnGetProperties;
        TcxGridItemShowEditButtons Buttons;
        TcxGridShowEditButtons ViewButtons;
        bool OneClick;
        bool Expected;
    };
    const TCase Cases[] = {
        {"editor shown on demand", false, false, false, false, isebDefault, gsebNever, false, true},
        {"always shown, nothing else", true, false, false, false, isebDefault, gsebNever, false, false},
        {"always shown, an OnEditing handler", true, true, false, false, isebDefault, gsebNever, false, true},
        {"always shown, an OnInitEdit handler", true, false, true, false, isebDefault, gsebNever, false,
         true},
        {"always shown, properties per record", true, false, false, true, isebDefault, gsebNever, false,
         true},
        {"always shown, buttons in every row", true, false, false, false, isebAlways, gsebNever, false, true},
        {"always shown, the view's buttons in every row", true, false, false, false, isebDefault, gsebAlways,
         false, true},
        {"always shown, the view's buttons in the focused row", true, false, false, false, isebDefault,
         gsebForFocusedRecord, false, false},
        {"always shown, buttons never", true, false, false, false, isebNever, gsebAlways, false, false},
        {"always shown, a one-click editor", true, false, false, false, isebDefault, gsebNever, true, true},
    };
    TcxGridColumn* Column = View->GetColumn(0);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Column->SetPropertiesClass(C.OneClick ? TcxCheckBoxProperties::ClassRef()
                                              : TcxTextEditProperties::ClassRef());
        if (!Editing()->IsEditorOpen()) Editing()->OpenEditor(nullptr);
        ASSERT_TRUE(Editing()->IsEditorOpen());
        View->GetOptionsBehavior()->SetAlwaysShowEditor(C.AlwaysShowEditor);
        View->OnEditing = C.OnEditing ? TcxGridEditingEvent([](TcxCustomGridTableView*, TcxCustomGridTableItem*,
                                                                bool&) {})
                                      : TcxGridEditingEvent();
        View->OnInitEdit = C.OnInitEdit ? TcxGridInitEditEvent([](TcxCustomGridTableView*,
                                                                  TcxCustomGridTableItem*, TcxCustomEdit*) {})
                                        : TcxGridInitEditEvent();
        Column->SetOnGetProperties(
            C.OnGetProperties ? TcxGridGetPropertiesEvent([](TcxCustomGridTableItem*, TcxCustomGridRecord*,
                                                             TcxCustomEditProperties*&) {})
                              : TcxGridGetPropertiesEvent());
        Column->GetOptions()->SetShowEditButtons(C.Buttons);
        View->GetOptionsView()->SetShowEditButtons(C.ViewButtons);
        EXPECT_EQ(Editing()->MustCloseOnRecordChange(), C.Expected);
    }
}

// Opening is refused, without a word, when the item cannot edit or OnEditing
// says no; an opened editor is handed to OnInitEdit with its item.
TEST_F(TGridEditingControllerTest, OpeningIsRefusedWhenTheItemCannotEditOrOnEditingSaysNo) {
    std::vector<std::pair<TcxCustomGridTableItem*, TcxCustomEdit*>> Inits;
    View->OnInitEdit = [&](TcxCustomGridTableView*, TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit) {
        Inits.push_back({AItem, AEdit});
    };
    TcxGridColumn* Column = View->GetColumn(0);
    struct TCase {
        const char* Name;
        bool ViewEditing, ItemEditing, Allow;
        bool Opens;
    };
    const TCase Cases[] = {
        {"everything allows it", true, true, true, true},
        {"the view's data may not be edited", false, true, true, false},
        {"the column may not be edited", true, false, true, false},
        {"OnEditing says no", true, true, false, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Editing()->CloseEditor(false);
        Inits.clear();
        View->GetOptionsData()->SetEditing(C.ViewEditing);
        Column->GetOptions()->SetEditing(C.ItemEditing);
        int Asked = 0;
        View->OnEditing = [&](TcxCustomGridTableView*, TcxCustomGridTableItem* AItem, bool& AAllow) {
            EXPECT_EQ(AItem, Column);
            ++Asked;
            AAllow = C.Allow;
        };
        Column->SetFocused(true);
        Column->SetEditing(true);
        EXPECT_EQ(Editing()->IsEditorOpen(), C.Opens);
        EXPECT_EQ(Column->GetEditing(), C.Opens);
        EXPECT_EQ(Asked, C.ViewEditing && C.ItemEditing ? 1 : 0)
            << "OnEditing is asked only of an item that can edit";
        ASSERT_EQ(Inits.size(), C.Opens ? 1u : 0u);
        if (C.Opens) {
            EXPECT_EQ(Inits[0].first, Column);
            EXPECT_EQ(Inits[0].second, Editing()->GetEdit());
        }
    }
    View->OnEditing = nullptr;
    View->OnInitEdit = nullptr;
    View->GetOptionsData()->SetEditing(true);
    Column->GetOptions()->SetEditing(true);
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

// The properties' own change handlers go on being called while the cell is
// edited, each before the view's event, but not for the value the editor
// is loaded with; they are the properties' again once the editor closes.
TEST_F(TGridEditingControllerTest, ThePropertiesOwnChangeHandlersRunFirstWhileTheCellIsEdited) {
    std::vector<std::string> Heard;
    struct THandlers {
        std::vector<std::string>* Heard;
        void Change(TObject*) { Heard->push_back("properties OnChange"); }
        void ValueChange(TObject*) { Heard->push_back("properties OnEditValueChanged"); }
        void ViewChange(TcxCustomGridTableView*, TcxCustomGridTableItem*) {
            Heard->push_back("view OnEditChanged");
        }
        void ViewValueChange(TcxCustomGridTableView*, TcxCustomGridTableItem*) {
            Heard->push_back("view OnEditValueChanged");
        }
    } H{&Heard};
    TcxCustomEditProperties* P = View->GetColumn(0)->GetProperties();
    P->OnChange = TNotifyEvent(&H, &THandlers::Change);
    P->OnEditValueChanged = TNotifyEvent(&H, &THandlers::ValueChange);
    View->OnEditChanged = TcxGridCustomTableItemEvent(&H, &THandlers::ViewChange);
    View->OnEditValueChanged = TcxGridCustomTableItemEvent(&H, &THandlers::ViewValueChange);
    ScopeGuard Unhook([&] {
        View->OnEditChanged = nullptr;
        View->OnEditValueChanged = nullptr;
        P->OnChange = nullptr;
        P->OnEditValueChanged = nullptr;
    });
    Editing()->OpenEditor(nullptr);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    TcxCustomEdit* Edit = Editing()->GetEdit();
    EXPECT_TRUE(Heard.empty()) << "loading the value is no change";
    // The editor's copy of the properties holds the handlers too.
    ScopeGuard UnhookCopy([Edit] {
        Edit->GetActiveProperties()->OnChange = nullptr;
        Edit->GetActiveProperties()->OnEditValueChanged = nullptr;
    });
    PostMessage(GetFocus(), WM_CHAR, 'x', 0);
    Pump();
    EXPECT_EQ(Heard, (std::vector<std::string>{"properties OnChange", "view OnEditChanged"}));
    // The typed text becomes the value as the editor closes.
    Heard.clear();
    Editing()->CloseEditor(true);
    EXPECT_EQ(Heard, (std::vector<std::string>{"properties OnEditValueChanged", "view OnEditValueChanged"}));
    EXPECT_TRUE(Edit->GetActiveProperties()->OnChange == TNotifyEvent(&H, &THandlers::Change));
    EXPECT_TRUE(Edit->GetActiveProperties()->OnEditValueChanged == TNotifyEvent(&H, &THandlers::ValueChange));
}

// Text properties whose editor control can be made to fail.
class TFailingEditorProperties : public TcxTextEditProperties {
    K_CLASS(TFailingEditorProperties, TcxTextEditProperties)
public:
    explicit TFailingEditorProperties(TPersistent* AOwner = nullptr) : TcxTextEditProperties(AOwner) {}
    const TComponentMeta* GetContainerClass() override {
        if (FailEditor) throw Exception("no editor");
        return TcxTextEditProperties::GetContainerClass();
    }
    bool FailEditor = false;
};

// An editor that cannot be made, or an OnInitEdit that raises, leaves no
// editor open and the item not editing; the error goes to the caller, and
// the next opening works.
TEST_F(TGridEditingControllerTest, AFailureWhileOpeningLeavesNoEditorOpen) {
    TcxGridColumn* Column = View->GetColumn(0);
    Column->SetPropertiesClass(TFailingEditorProperties::ClassRef());
    auto* P = static_cast<TFailingEditorProperties*>(Column->GetProperties());
    struct TCase {
        const char* Name;
        bool FailEditor, FailInit;
        bool ByItem; // the item's editing switched on, else the controller's OpenEditor
    };
    const TCase Cases[] = {
        {"the editor cannot be made, by the item", true, false, true},
        {"the editor cannot be made, by OpenEditor", true, false, false},
        {"OnInitEdit raises, by the item", false, true, true},
        {"OnInitEdit raises, by OpenEditor", false, true, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Editing()->CloseEditor(false);
        Editing()->GetEditList()->RemoveEdit(P);
        P->FailEditor = C.FailEditor;
        View->OnInitEdit = C.FailInit
                               ? TcxGridInitEditEvent([](TcxCustomGridTableView*, TcxCustomGridTableItem*,
                                                         TcxCustomEdit*) { throw Exception("refused"); })
                               : TcxGridInitEditEvent();
        if (C.ByItem)
            EXPECT_THROW(Column->SetEditing(true), Exception);
        else
            EXPECT_THROW(Editing()->OpenEditor(nullptr), Exception);
        EXPECT_FALSE(Editing()->IsEditorOpen());
        EXPECT_EQ(Editing()->GetEditedItem(), nullptr);
        EXPECT_FALSE(Column->GetEditing());
        P->FailEditor = false;
        View->OnInitEdit = nullptr;
        Column->SetEditing(true);
        EXPECT_TRUE(Editing()->IsEditorOpen()) << "the next opening";
        EXPECT_EQ(Editing()->GetEditedItem(), Column);
    }
    Editing()->CloseEditor(false);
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

// A data-set-bound view over a memory table, driven by real input.
class TGridDBEditingTest : public TGridTest {
protected:
    void SetUp() override {
        TGridTest::SetUp();
        auto* D = Table.GetFieldDefs();
        D->Add("IDX", ftInteger);
        D->Add("TEXT", ftString, 20);
        D->Add("NUM", ftInteger);
        Table.Open();
        for (int I = 0; I < 5; ++I) {
            Table.Append();
            Table.FieldByName("IDX")->SetAsInteger(I + 1);
            Table.FieldByName("TEXT")->SetAsString(AnsiString("row") + IntToStr(I));
            Table.FieldByName("NUM")->SetAsInteger(10 * I);
            Table.Post();
        }
        Table.First();
        Source.SetDataSet(&Table);
        Level = new TcxGridLevel(Form);
        Grid->GetRootLevel()->AddChild(Level);
        View = cxCreateGridComponent<TcxGridDBTableView>(Form);
        View->SetName("View1");
        Level->SetGridView(View);
        View->GetDataController()->SetDataSource(&Source);
        View->GetDataController()->SetKeyFieldNames("IDX");
        for (const char* Name : {"IDX", "TEXT", "NUM"}) {
            auto* Column = static_cast<TcxGridDBColumn*>(View->CreateColumn());
            Column->SetName(AnsiString("View1") + Name);
            Column->GetDataBinding()->SetFieldName(Name);
            Column->SetWidth(100);
        }
        View->GetOptionsBehavior()->SetImmediateEditor(false);
        Grid->SetBounds(0, 0, 400, 300);
        Pump();
        View->GetSite()->SetFocus();
        Pump();
        Focus(1, 1);
    }
    TcxGridDBColumn* Column(Integer AIndex) { return View->GetColumn(AIndex); }
    TcxCustomGridTableController* C() { return View->GetController(); }
    TcxGridEditingController* Editing() { return C()->GetEditingController(); }
    void Focus(Integer ARow, Integer AColumn) {
        C()->FocusRecord(ARow, false);
        Column(AColumn)->SetFocused(true);
        Pump();
    }
    TRect CellBounds(Integer ARow, Integer AColumn) {
        TcxCustomGridRecord* R = View->GetViewData()->GetRecord(ARow);
        TcxCustomGridCellViewInfo* Cell =
            R && R->GetViewInfo() ? R->GetViewInfo()->GetCellViewInfoByItem(Column(AColumn)) : nullptr;
        return Cell ? Cell->Bounds() : TRect{};
    }
    void ClickCell(Integer ARow, Integer AColumn) {
        const TRect B = CellBounds(ARow, AColumn);
        ASSERT_GT(B.Width(), 0);
        Click(View->GetSite(), B.Left + 5, B.Top + 4);
        Pump();
    }
    void Key(WORD AKey) {
        TestKey(AKey, true);
        TestKey(AKey, false);
        Pump();
    }
    // Characters as the platform delivers them to the focused window.
    void Type(const char* AText) {
        for (const char* P = AText; *P; ++P) {
            PostMessage(GetFocus(), WM_CHAR, static_cast<unsigned char>(*P), 0);
            Pump();
        }
    }
public:
    void PressF2() { Key(VK_F2); }
    void TypeX() { Type("x"); }
    void ClickFocusedCell() { ClickCell(C()->GetFocusedRecordIndex(), C()->GetFocusedItem()->GetIndex()); }
    // F2 opens the editor and its popup is put away (Escape): the editor,
    // and the middle of its drop-down arrow in its own coordinates.
    void OpenEditorWithItsPopupPutAway(TcxCustomEdit*& E, TPoint& Arrow) {
        PutPopupAway = true;
        Key(VK_F2);
        PutPopupAway = false;
        E = Editing()->GetEdit();
        ASSERT_NE(E, nullptr);
        ASSERT_FALSE(E->HasPopupWindow());
        ASSERT_GT(E->GetViewInfo()->GetButtonCount(), 0);
        const TRect B = E->GetViewInfo()->GetButton(0)->Bounds;
        Arrow = TPoint{(B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2};
    }
    // The editor is opened and its popup put away (Escape), then its
    // drop-down arrow is clicked.
    void ClickEditorArrow() {
        TcxCustomEdit* E = nullptr;
        TPoint Arrow;
        ASSERT_NO_FATAL_FAILURE(OpenEditorWithItsPopupPutAway(E, Arrow));
        Click(E, Arrow.X, Arrow.Y);
        Pump();
    }
    // As above, but the press is let go while the memo shows, before the
    // keys: the release comes to the editor inside the memo's own loop.
    void ClickEditorArrowReleasedInTheMemo() {
        TcxCustomEdit* E = nullptr;
        TPoint Arrow;
        ASSERT_NO_FATAL_FAILURE(OpenEditorWithItsPopupPutAway(E, Arrow));
        PendingRelease = At(E, Arrow.X, Arrow.Y);
        ReleaseInPopup = true;
        Press(E, Arrow.X, Arrow.Y);
        ReleaseInPopup = false;
        Pump();
    }
    // A popup that shows is to be put away rather than typed into.
    bool PutPopupAway = false;
    // The press that opened the popup is let go there, at this point.
    bool ReleaseInPopup = false;
    TPoint PendingRelease{};

protected:
    AnsiString EditorText() {
        TcxCustomEdit* E = Editing()->GetEdit();
        // What the editor shows, typed text included.
        return E ? VarToStr(E->GetCurrentDisplayValue()) : AnsiString("<closed>");
    }
    AnsiString Value(Integer ARow, Integer AColumn) {
        TcxCustomDataController* D = View->GetDataController();
        return VarToStr(D->GetValue(D->GetRowInfo(ARow).RecordIndex, Column(AColumn)->GetIndex()));
    }
    TkbmMemTable Table;
    TDataSource Source;
    TcxGridLevel* Level = nullptr;
    TcxGridDBTableView* View = nullptr;
};

TEST_F(TGridDBEditingTest, ASecondClickOpensAfterTheDoubleClickTimeADoubleClickNever) {
    struct TCase {
        const char* Name;
        int Clicks;
        bool OpensAtOnce, OpensLater;
    };
    const TCase Cases[] = {
        {"second click on the focused cell", 1, false, true},
        {"double click on the focused cell", 2, false, false},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Focus(1, 1);
        for (int I = 0; I < K.Clicks; ++I) ClickCell(1, 1);
        EXPECT_EQ(Editing()->IsEditorOpen(), K.OpensAtOnce);
        Advance(GetDoubleClickInterval() + 1);
        EXPECT_EQ(Editing()->IsEditorOpen(), K.OpensLater);
        EXPECT_EQ(Editing()->GetOpenTimer(), nullptr);
        if (K.OpensLater) {
            EXPECT_EQ(Editing()->GetEditedItem(), Column(1));
        }
        Editing()->CloseEditor(false);
        // The next double click must not pair with this one.
        Advance(GetDoubleClickInterval() + 1);
    }
}

TEST_F(TGridDBEditingTest, ClicksOpenAtOnceWithImmediateEditorAndNeverWithShiftOrCtrl) {
    struct TCase {
        const char* Name;
        bool Immediate;
        WORD Modifier;
        bool Opens;
    };
    const TCase Cases[] = {
        {"immediate, plain click on another row", true, 0, true},
        {"immediate, Shift", true, VK_SHIFT, false},
        {"immediate, Ctrl", true, VK_CONTROL, false},
        {"not immediate, plain first click", false, 0, false},
        {"not immediate, Shift", false, VK_SHIFT, false},
        {"not immediate, Ctrl", false, VK_CONTROL, false},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        View->GetOptionsBehavior()->SetImmediateEditor(K.Immediate);
        Focus(1, 1);
        if (K.Modifier) TestKey(K.Modifier, true);
        ClickCell(3, 2);
        if (K.Modifier) TestKey(K.Modifier, false);
        EXPECT_EQ(Editing()->IsEditorOpen(), K.Opens);
        Advance(GetDoubleClickInterval() + 1);
        EXPECT_EQ(Editing()->IsEditorOpen(), K.Opens) << "nothing opens later either";
        if (K.Opens) {
            EXPECT_EQ(C()->GetFocusedRecordIndex(), 3);
            EXPECT_EQ(Editing()->GetEditedItem(), Column(2));
            EXPECT_EQ(EditorText(), "30");
        }
        Editing()->CloseEditor(false);
        View->GetDataController()->Cancel();
        Advance(GetDoubleClickInterval() + 1);
    }
}

TEST_F(TGridDBEditingTest, ATypedCharacterOpensTheEditorWithItOrGoesToTheSearch) {
    struct TCase {
        const char* Name;
        bool IncSearch;
        const char* Typed;
        AnsiString EditorText;
        AnsiString SearchText;
    };
    const TCase Cases[] = {
        {"a letter", false, "x", "x", ""},
        {"a code-page letter", false, "\xE9", "\xE9", ""},
        {"a letter with incremental search", true, "r", "<closed>", "r"},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        View->GetOptionsBehavior()->SetIncSearch(K.IncSearch);
        View->GetOptionsBehavior()->SetIncSearchItem(K.IncSearch ? Column(1) : nullptr);
        Focus(1, 1);
        Type(K.Typed);
        EXPECT_EQ(EditorText(), K.EditorText);
        EXPECT_EQ(C()->GetIncSearchText(), K.SearchText);
        Editing()->CloseEditor(false);
        View->GetDataController()->Cancel();
        C()->CancelIncSearching();
    }
}

// A letter and Enter typed before the grid takes either: the letter opens
// the editor and reaches it before the Enter that writes the value.
TEST_F(TGridDBEditingTest, ALetterAndEnterTypedQuicklyWriteTheLetter) {
    for (WORD Vk : {WORD('A'), WORD(VK_RETURN)}) {
        TestKey(Vk, true);
        TestKey(Vk, false);
    }
    Pump();
    EXPECT_FALSE(Editing()->IsEditorOpen());
    EXPECT_EQ(Table.FieldByName("TEXT")->GetAsString(), "a");
}

TEST_F(TGridDBEditingTest, EscDiscardsTheEditorAndASecondEscCancelsTheRecord) {
    Type("xy");
    ASSERT_EQ(EditorText(), "xy");
    ASSERT_TRUE(View->GetDataController()->IsEditing());
    struct TCase {
        const char* Name;
        bool EditorOpen, RecordEditing;
    };
    const TCase Cases[] = {
        {"first Esc", false, true},
        {"second Esc", false, false},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Key(VK_ESCAPE);
        EXPECT_EQ(Editing()->IsEditorOpen(), K.EditorOpen);
        EXPECT_EQ(View->GetDataController()->IsEditing(), K.RecordEditing);
    }
    EXPECT_EQ(Value(1, 1), "row1");
}

TEST_F(TGridDBEditingTest, EnterWritesTheValueAndMovesOnOnlyWithGoToNextCellOnEnter) {
    struct TCase {
        bool GoToNext;
        Integer FocusedColumn;
        bool EditorOpen;
    };
    for (const TCase& K : {TCase{true, 2, true}, TCase{false, 1, false}}) {
        SCOPED_TRACE(K.GoToNext);
        View->GetOptionsBehavior()->SetGoToNextCellOnEnter(K.GoToNext);
        Focus(1, 1);
        Key(VK_F2);
        ASSERT_TRUE(Editing()->IsEditorOpen());
        Type("zz");
        Key(VK_RETURN);
        EXPECT_EQ(Table.FieldByName("TEXT")->GetAsString(), "zz");
        EXPECT_EQ(C()->GetFocusedItem(), Column(K.FocusedColumn));
        EXPECT_EQ(Editing()->IsEditorOpen(), K.EditorOpen);
        if (K.EditorOpen) {
            EXPECT_EQ(Editing()->GetEditedItem(), Column(2));
        }
        Editing()->CloseEditor(false);
        View->GetDataController()->Cancel();
    }
}

TEST_F(TGridDBEditingTest, EnterTypingAndEnterPostANewValueIntoTheTable) {
    Key(VK_RETURN);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    Type("new");
    Key(VK_RETURN);
    EXPECT_FALSE(Editing()->IsEditorOpen());
    EXPECT_EQ(Table.FieldByName("TEXT")->GetAsString(), "new");
    // Leaving the record posts it.
    Key(VK_DOWN);
    EXPECT_EQ(Table.GetState(), dsBrowse);
    EXPECT_EQ(Value(1, 1), "new");
    ASSERT_TRUE(Table.Locate("IDX", Variant(2), {}));
    EXPECT_EQ(Table.FieldByName("TEXT")->GetAsString(), "new");
}

TEST_F(TGridDBEditingTest, LeavingTheGridOnAnUntouchedNewRecordClosesWithoutAcceptingUnderCancelOnExit) {
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 310, 100, 20);
    struct TCase {
        bool CancelOnExit;
        bool RecordEditing;
    };
    // Without CancelOnExit the editor closes accepting and the new record waits.
    for (const TCase& K : {TCase{true, false}, TCase{false, true}}) {
        SCOPED_TRACE(K.CancelOnExit);
        View->GetOptionsData()->SetCancelOnExit(K.CancelOnExit);
        View->GetSite()->SetFocus();
        Pump();
        Key(VK_INSERT);
        ASSERT_TRUE(View->GetDataController()->IsEditing());
        Key(VK_F2);
        ASSERT_TRUE(Editing()->IsEditorOpen());
        Other->SetFocus();
        Pump();
        EXPECT_FALSE(Editing()->IsEditorOpen());
        EXPECT_EQ(View->GetDataController()->IsEditing(), K.RecordEditing);
        View->GetDataController()->Cancel();
        EXPECT_EQ(Table.GetRecordCount(), 5);
    }
}

TEST_F(TGridDBEditingTest, AlwaysShowEditorKeepsOneEditorOpenAcrossRecords) {
    struct TCase {
        bool AlwaysShowEditor;
        bool OpenAfterMove;
    };
    for (const TCase& K : {TCase{true, true}, TCase{false, false}}) {
        SCOPED_TRACE(K.AlwaysShowEditor);
        View->GetOptionsBehavior()->SetAlwaysShowEditor(K.AlwaysShowEditor);
        Focus(1, 1);
        Key(VK_F2);
        ASSERT_TRUE(Editing()->IsEditorOpen());
        TcxCustomEdit* Edit = Editing()->GetEdit();
        EXPECT_EQ(Editing()->MustCloseOnRecordChange(), !K.AlwaysShowEditor);
        Key(VK_DOWN);
        EXPECT_EQ(C()->GetFocusedRecordIndex(), 2);
        EXPECT_EQ(Editing()->IsEditorOpen(), K.OpenAfterMove);
        if (K.OpenAfterMove) {
            EXPECT_EQ(Editing()->GetEdit(), Edit);
            EXPECT_EQ(EditorText(), "row2");
        }
        View->GetOptionsBehavior()->SetAlwaysShowEditor(false);
        Editing()->CloseEditor(false);
    }
}

TEST_F(TGridDBEditingTest, ReplacingTheEditedColumnsPropertiesClosesTheEditorAndDropsItsControl) {
    struct TCase {
        const char* Name;
        Integer Column;
        bool Closes;
    };
    const TCase Cases[] = {{"the edited column", 1, true}, {"another column", 2, false}};
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Column(1)->SetPropertiesClass(TcxTextEditProperties::ClassRef());
        Focus(1, 1);
        Key(VK_F2);
        ASSERT_TRUE(Editing()->IsEditorOpen());
        const Integer Cached = Editing()->GetEditList()->GetCount();
        Column(K.Column)->SetPropertiesClass(K.Column == 1 ? nullptr : TcxTextEditProperties::ClassRef());
        EXPECT_EQ(Editing()->IsEditorOpen(), !K.Closes);
        EXPECT_EQ(Editing()->GetEditList()->GetCount(), Cached - (K.Closes ? 1 : 0));
        Editing()->CloseEditor(false);
        View->GetDataController()->Cancel();
    }
}

TEST_F(TGridDBEditingTest, OpeningTheEditorIsNoEditChangeOnlyTypingIs) {
    struct THandler {
        int Changed = 0, ValueChanged = 0;
        void OnChanged(TcxCustomGridTableView*, TcxCustomGridTableItem*) { ++Changed; }
        void OnValueChanged(TcxCustomGridTableView*, TcxCustomGridTableItem*) { ++ValueChanged; }
    } H;
    View->OnEditChanged = TcxGridCustomTableItemEvent(&H, &THandler::OnChanged);
    View->OnEditValueChanged = TcxGridCustomTableItemEvent(&H, &THandler::OnValueChanged);
    // The grid closes its editor at tear-down, after H is gone.
    ScopeGuard Unhook([this] {
        View->OnEditChanged = nullptr;
        View->OnEditValueChanged = nullptr;
    });
    struct TCase {
        const char* Name;
        void (TGridDBEditingTest::*Step)();
        bool Changed;
    };
    const TCase Cases[] = {
        {"F2 opens with the cell's value", &TGridDBEditingTest::PressF2, false},
        {"a typed letter", &TGridDBEditingTest::TypeX, true},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        H = {};
        (this->*K.Step)();
        ASSERT_TRUE(Editing()->IsEditorOpen());
        EXPECT_EQ(H.Changed > 0, K.Changed);
        if (!K.Changed) {
            EXPECT_EQ(H.ValueChanged, 0);
        }
    }
}

// An invalid value and a click on another row: one error for the user, the
// editor stays on its row with the typed text, and nothing moved half-way.
TEST_F(TGridDBEditingTest, AnInvalidValueKeepsItsRowAndTextWhenAnotherRowIsClicked) {
    struct TCase {
        const char* Name;
        bool WithErrorText;
        int Errors;
    };
    // Without an error text of its own the editor says the framework's.
    const TCase Cases[] = {{"with an error text", true, 1}, {"without one", false, 1}};
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        std::vector<AnsiString> Shown;
        Application->OnException = [&](TObject*, Exception& E) { Shown.push_back(E.GetMessage()); };
        ScopeGuard Restore([] { Application->OnException = nullptr; });
        Focus(1, 1);
        Key(VK_F2);
        ASSERT_TRUE(Editing()->IsEditorOpen());
        // The editor validates with its own copy of the column's properties.
        TcxCustomEditProperties* P = Editing()->GetEdit()->GetActiveProperties();
        const bool WithErrorText = K.WithErrorText;
        P->OnValidate = [WithErrorText](TObject*, Variant& V, AnsiString& Text, bool& Error) {
            if (VarToStr(V) != "bad") return;
            Error = true;
            if (WithErrorText) Text = "Not allowed";
        };
        ScopeGuard NoValidation([P] { P->OnValidate = nullptr; });
        Type("bad");
        ASSERT_EQ(EditorText(), "bad");
        ClickCell(3, 1);
        EXPECT_EQ(static_cast<int>(Shown.size()), K.Errors);
        if (!Shown.empty() && K.WithErrorText) {
            EXPECT_EQ(Shown[0], "Not allowed");
        }
        EXPECT_EQ(C()->GetFocusedRecordIndex(), 1);
        EXPECT_EQ(Table.FieldByName("IDX")->GetAsInteger(), 2) << "the table's cursor stays on the edited row";
        EXPECT_TRUE(Editing()->IsEditorOpen());
        EXPECT_EQ(Editing()->GetEditedItem(), Column(1));
        EXPECT_EQ(EditorText(), "bad");
        EXPECT_EQ(Value(1, 1), "row1") << "nothing written";
        EXPECT_EQ(Value(3, 1), "row3");
        Editing()->CloseEditor(false);
        View->GetDataController()->Cancel();
        Advance(GetDoubleClickInterval() + 1);
    }
}

// Horizontal scrolling moves the cells without a new layout: an edited cell
// that sticks out of the client area parks its editor, one back in view
// brings it back.
TEST_F(TGridDBEditingTest, AnEditedCellScrolledPartlyOutParksItsEditor) {
    const Integer Widths[3] = {100, 180, 300};
    for (Integer I = 0; I < 3; ++I) Column(I)->SetWidth(Widths[I]);
    Pump();
    auto* Controller = static_cast<TcxGridTableController*>(C());
    Focus(1, 1);
    Key(VK_F2);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    TcxCustomEdit* Edit = Editing()->GetEdit();
    const int Shown = Edit->GetLeft();
    ASSERT_LT(Shown, 30000);
    struct TCase {
        const char* Name;
        Integer LeftPos, Width;
        bool Parked;
    };
    const TCase Cases[] = {
        {"its left part out", 150, 180, true},
        {"back in view", 0, 180, false},
        {"its right part out", 0, 400, true},
        {"narrowed back", 0, 180, false},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Column(1)->SetWidth(K.Width);
        Controller->SetLeftPos(K.LeftPos);
        Pump();
        ASSERT_EQ(Controller->GetLeftPos(), K.LeftPos);
        EXPECT_TRUE(Editing()->IsEditorOpen());
        EXPECT_EQ(Edit->GetLeft() == 30000, K.Parked) << Edit->GetLeft();
        if (!K.Parked) {
            EXPECT_EQ(Edit->GetLeft(), Shown);
        }
    }
    Editing()->CloseEditor(false);
}

} // namespace

namespace {

// A post refused for an empty required field takes the user to that field:
// its column is focused and its editor opened.
TEST_F(TGridDBEditingTest, APostRefusedForAnEmptyRequiredFieldOpensItsEditor) {
    Table.FieldByName("TEXT")->SetRequired(true);
    Focus(1, 2);
    TcxCustomDataController* D = View->GetDataController();
    D->Insert();
    D->SetEditValue(Column(0)->GetIndex(), Variant(99), 0);
    ASSERT_FALSE(Editing()->IsEditorOpen());
    EXPECT_THROW(D->Post(), EDatabaseError);
    EXPECT_EQ(C()->GetFocusedItem(), Column(1));
    EXPECT_TRUE(Column(1)->GetEditing());
    EXPECT_TRUE(Editing()->IsEditorOpen());
    Editing()->CloseEditor(false);
    D->Cancel();
}

// While an editor is open the editor is the tab stop: the grid's TabStop,
// changed meanwhile, does not make the site one again.
TEST_F(TGridDBEditingTest, WhileAnEditorIsOpenTheSiteIsNoTabStop) {
    ASSERT_TRUE(View->GetSite()->GetTabStop());
    Key(VK_F2);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    EXPECT_FALSE(View->GetSite()->GetTabStop());
    for (bool TabStop : {false, true}) {
        Grid->SetGridTabStop(TabStop);
        EXPECT_FALSE(View->GetSite()->GetTabStop()) << TabStop;
    }
    Key(VK_ESCAPE);
    ASSERT_FALSE(Editing()->IsEditorOpen());
    EXPECT_TRUE(View->GetSite()->GetTabStop());
}

} // namespace

namespace {

// The navigator's Post writes what the open editor holds before it posts;
// Cancel drops it.
TEST_F(TGridDBEditingTest, TheNavigatorsPostWritesTheOpenEditorFirst) {
    const struct {
        const char* Name;
        int Button;
        const char* Stored;
    } Cases[] = {{"Cancel", 10, "row1"}, {"Post", 9, "zz"}};
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.Name);
        Focus(1, 1);
        Key(VK_F2);
        ASSERT_TRUE(Editing()->IsEditorOpen());
        Type("zz");
        ASSERT_EQ(EditorText(), "zz");
        View->DoAction(K.Button);
        Pump();
        EXPECT_EQ(Table.GetState(), dsBrowse);
        EXPECT_EQ(Value(1, 1), K.Stored);
        ASSERT_TRUE(Table.Locate("IDX", Variant(2), {}));
        EXPECT_EQ(Table.FieldByName("TEXT")->GetAsString(), K.Stored);
        Editing()->CloseEditor(false);
    }
}

} // namespace

namespace {

// With InvertSelect off the focused cell is drawn selected, but not while it
// is being edited; meanwhile the view counts as focused through its editor.
TEST_F(TGridDBEditingTest, TheCellBeingEditedIsNotDrawnSelected) {
    View->GetOptionsSelection()->SetInvertSelect(false);
    C()->FocusRecord(1, true);
    Column(1)->SetFocused(true);
    Pump();
    TcxCustomGridRecord* R = View->GetViewData()->GetRecord(1);
    auto Cell = [&] { return R->GetViewInfo()->GetCellViewInfoByItem(Column(1)); };
    ASSERT_NE(Cell(), nullptr);
    for (bool Edited : {false, true}) {
        SCOPED_TRACE(Edited);
        if (Edited) {
            Key(VK_F2);
            ASSERT_TRUE(Editing()->IsEditorOpen());
            EXPECT_TRUE(View->IsFocused()) << "the editor has the focus";
        }
        EXPECT_EQ(View->DrawSelected(R, Column(1), Cell(), false), !Edited);
    }
    Editing()->CloseEditor(false);
}

} // namespace

namespace {

// Inside a cell editor Delete with exactly Ctrl deletes the record, as in
// the grid; Delete alone and with Shift stay the editor's.
TEST_F(TGridDBEditingTest, CtrlDeleteInsideTheEditorDeletesTheRecord) {
    View->GetOptionsData()->SetDeletingConfirmation(false);
    struct TCase {
        const char* Name;
        std::vector<WORD> Held;
        int RecordsAfter;
        bool EditorOpen;
    };
    const TCase Cases[] = {
        {"Delete", {}, 5, true},
        {"Shift+Delete", {VK_SHIFT}, 5, true},
        {"Ctrl+Shift+Delete", {VK_CONTROL, VK_SHIFT}, 5, true},
        {"Ctrl+Delete", {VK_CONTROL}, 4, false},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Focus(1, 1);
        Key(VK_F2);
        ASSERT_TRUE(Editing()->IsEditorOpen());
        for (WORD H : K.Held)
            TestKey(H, true);
        Key(VK_DELETE);
        for (WORD H : K.Held)
            TestKey(H, false);
        Pump();
        EXPECT_EQ(Table.GetRecordCount(), K.RecordsAfter);
        EXPECT_EQ(Editing()->IsEditorOpen(), K.EditorOpen);
        EXPECT_EQ(Table.Locate("IDX", Variant(2), {}), K.RecordsAfter == 5) << "the focused record";
        Editing()->CloseEditor(false);
        View->GetDataController()->Cancel();
    }
}

// A value that fails to close when the grid loses the focus (the field
// refuses it) keeps the focus in its editor, and a press on a data cell
// neither moves the focus to that cell nor opens an editor there, until the
// editor closes.
TEST_F(TGridDBEditingTest, AFailedCloseOnExitTakesTheFocusBackAndBlocksPressesOnCells) {
    View->GetOptionsBehavior()->SetImmediateEditor(true);
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 310, 100, 20);
    std::vector<AnsiString> Shown;
    Application->OnException = [&](TObject*, Exception& E) { Shown.push_back(E.GetMessage()); };
    ScopeGuard Restore([] { Application->OnException = nullptr; });
    Focus(1, 1);
    Key(VK_F2);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    TcxCustomEdit* Edit = Editing()->GetEdit();
    // The editor takes the text; the field refuses it when it is written.
    TField* Text = Table.FieldByName("TEXT");
    Text->OnValidate = [](TField* Sender) {
        if (Sender->GetAsString() == "bad") throw Exception("Not allowed");
    };
    ScopeGuard NoValidation([Text] { Text->OnValidate = nullptr; });
    Type("bad");
    ASSERT_FALSE(Editing()->GetEditErrorOnExit());
    Other->SetFocus();
    Pump();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0], "Not allowed");
    EXPECT_TRUE(Editing()->IsEditorOpen());
    EXPECT_TRUE(Editing()->GetEditErrorOnExit());
    EXPECT_FALSE(Other->Focused());
    EXPECT_TRUE(Edit->Focused()) << "the focus is back in the editor";
    EXPECT_EQ(EditorText(), "bad");
    ClickCell(3, 2);
    // The press takes the focus from the editor: the value is written and
    // refused again, and the focus goes back, instead of being dropped.
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[1], "Not allowed");
    EXPECT_TRUE(Edit->Focused());
    EXPECT_EQ(C()->GetFocusedRecordIndex(), 1);
    EXPECT_EQ(C()->GetFocusedItem(), Column(1));
    EXPECT_EQ(Editing()->GetEditedItem(), Column(1));
    EXPECT_EQ(EditorText(), "bad");
    EXPECT_EQ(Value(1, 1), "row1") << "nothing written";
    Editing()->CloseEditor(false);
    EXPECT_FALSE(Editing()->GetEditErrorOnExit()) << "closing clears the failure";
    View->GetDataController()->Cancel();
    Advance(GetDoubleClickInterval() + 1);
    ClickCell(3, 2);
    EXPECT_EQ(C()->GetFocusedRecordIndex(), 3);
    EXPECT_EQ(Editing()->GetEditedItem(), Column(2)) << "presses reach the cells again";
}

} // namespace

namespace {

// A close on exit that failed while the editor could not take the focus
// back (its grid was hidden meanwhile) leaves the editor open and out of
// focus: a press on a data cell, in another row or in its own, neither
// focuses that cell nor opens an editor there, even when closing would now
// succeed, until the editor closes.
TEST_F(TGridDBEditingTest, WhileACloseOnExitHasFailedPressesOnCellsDoNothing) {
    View->GetOptionsBehavior()->SetImmediateEditor(true);
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 310, 100, 20);
    std::vector<AnsiString> Shown;
    Application->OnException = [&](TObject*, Exception& E) { Shown.push_back(E.GetMessage()); };
    ScopeGuard Restore([] { Application->OnException = nullptr; });
    TField* Text = Table.FieldByName("TEXT");
    bool Refuse = true;
    Text->OnValidate = [&Refuse](TField* Sender) {
        if (Refuse && Sender->GetAsString() == "bad") throw Exception("Not allowed");
    };
    ScopeGuard NoValidation([Text] { Text->OnValidate = nullptr; });
    struct TCase {
        const char* Name;
        Integer Row, Column;
    };
    const TCase Cases[] = {{"another row", 3, 2}, {"the edited row, another column", 1, 2}};
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Refuse = true;
        Focus(1, 1);
        Key(VK_F2);
        ASSERT_TRUE(Editing()->IsEditorOpen());
        Type("bad");
        Shown.clear();
        Grid->SetVisible(false);
        Pump();
        ASSERT_EQ(Shown, std::vector<AnsiString>{"Not allowed"});
        ASSERT_TRUE(Editing()->GetEditErrorOnExit());
        ASSERT_TRUE(Editing()->IsEditorOpen());
        Grid->SetVisible(true);
        Pump();
        ASSERT_FALSE(Editing()->GetEdit()->Focused());
        // The field would take the value now: only the flag stops the press.
        Refuse = false;
        Shown.clear();
        ClickCell(K.Row, K.Column);
        EXPECT_TRUE(Shown.empty());
        EXPECT_EQ(C()->GetFocusedRecordIndex(), 1);
        EXPECT_EQ(C()->GetFocusedItem(), Column(1));
        EXPECT_EQ(Editing()->GetEditedItem(), Column(1));
        EXPECT_EQ(EditorText(), "bad");
        Editing()->CloseEditor(false);
        EXPECT_FALSE(Editing()->GetEditErrorOnExit());
        View->GetDataController()->Cancel();
        Advance(GetDoubleClickInterval() + 1);
    }
}

// Ctrl+V and Ctrl+X on a cell open its editor with the key replayed into
// it: the clipboard's text replaces the cell's, or the cell's text goes to
// the clipboard.
TEST_F(TGridDBEditingTest, CtrlVAndCtrlXOpenTheEditorAndDoWhatTheyDoThere) {
    struct TCase {
        const char* Name;
        WORD Letter;
        const char* Editor;
        const char* Clipboard;
    };
    const TCase Cases[] = {{"Ctrl+V", 'V', "pasted", "pasted"}, {"Ctrl+X", 'X', "", "row1"}};
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Clipboard()->SetAsText("pasted");
        Focus(1, 1);
        ASSERT_FALSE(Editing()->IsEditorOpen());
        TestKey(VK_CONTROL, true);
        Key(K.Letter);
        TestKey(VK_CONTROL, false);
        Pump();
        ASSERT_TRUE(Editing()->IsEditorOpen());
        EXPECT_EQ(Editing()->GetEditedItem(), Column(1));
        EXPECT_EQ(EditorText(), K.Editor);
        EXPECT_EQ(Clipboard()->GetAsText(), K.Clipboard);
        Editing()->CloseEditor(false);
        View->GetDataController()->Cancel();
    }
}

// A new record with FocusFirstCellOnNewRecord starts at its first cell,
// with an editor there when one was open as the record was made.
TEST_F(TGridDBEditingTest, FocusFirstCellOnNewRecordStartsTheNewRecordAtItsFirstCell) {
    struct TCase {
        const char* Name;
        bool Option, EditorOpen;
        Integer FocusedColumn;
        bool OpenAfter;
    };
    const TCase Cases[] = {
        {"on, from an open editor", true, true, 0, true},
        {"on, from the grid", true, false, 0, false},
        {"off, from an open editor", false, true, 2, false},
        {"off, from the grid", false, false, 2, false},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        View->GetOptionsBehavior()->SetFocusFirstCellOnNewRecord(K.Option);
        Focus(1, 2);
        if (K.EditorOpen) {
            Key(VK_F2);
            ASSERT_TRUE(Editing()->IsEditorOpen());
        }
        // Insert in the editor is the grid's.
        Key(VK_INSERT);
        ASSERT_TRUE(View->GetDataController()->IsEditing());
        ASSERT_EQ(Table.GetState(), dsInsert);
        EXPECT_EQ(C()->GetFocusedItem(), Column(K.FocusedColumn));
        EXPECT_EQ(Editing()->IsEditorOpen(), K.OpenAfter);
        if (K.OpenAfter) {
            EXPECT_EQ(Editing()->GetEditedItem(), Column(0));
        }
        Editing()->CloseEditor(false);
        View->GetDataController()->Cancel();
        ASSERT_EQ(Table.GetRecordCount(), 5);
    }
}

// Left and Right that the editor has no use for (the caret at an end) move
// to the next cell only when the editor is always shown; otherwise they
// stay the editor's.
TEST_F(TGridDBEditingTest, LeftAndRightLeaveTheEditorOnlyWithAlwaysShowEditor) {
    struct TCase {
        const char* Name;
        bool Always;
        WORD End, Arrow;
        Integer FocusedColumn;
    };
    const TCase Cases[] = {
        {"Right at the end, always shown", true, VK_END, VK_RIGHT, 2},
        {"Left at the start, always shown", true, VK_HOME, VK_LEFT, 0},
        {"Right at the end, shown on demand", false, VK_END, VK_RIGHT, 1},
        {"Left at the start, shown on demand", false, VK_HOME, VK_LEFT, 1},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        View->GetOptionsBehavior()->SetAlwaysShowEditor(K.Always);
        Focus(1, 1);
        Key(VK_F2);
        ASSERT_TRUE(Editing()->IsEditorOpen());
        Key(K.End);
        Key(K.Arrow);
        EXPECT_EQ(C()->GetFocusedItem(), Column(K.FocusedColumn));
        EXPECT_TRUE(Editing()->IsEditorOpen()) << "the editor goes along when always shown";
        EXPECT_EQ(Editing()->GetEditedItem(), Column(K.FocusedColumn));
        View->GetOptionsBehavior()->SetAlwaysShowEditor(false);
        Editing()->CloseEditor(false);
        View->GetDataController()->Cancel();
    }
}

// An invalid value without an error text: Deactivate answers false and the
// close is abandoned without a word; the editor keeps its text and the
// press that asked for the close goes nowhere.
TEST_F(TGridDBEditingTest, AnInvalidValueWithoutATextAbortsTheCloseSilently) {
    std::vector<AnsiString> Shown;
    Application->OnException = [&](TObject*, Exception& E) { Shown.push_back(E.GetMessage()); };
    ScopeGuard Restore([] { Application->OnException = nullptr; });
    Focus(1, 1);
    Key(VK_F2);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    TcxCustomEditProperties* P = Editing()->GetEdit()->GetActiveProperties();
    P->OnValidate = [](TObject*, Variant& V, AnsiString& Text, bool& Error) {
        if (VarToStr(V) != "bad") return;
        Error = true;
        Text = "";
    };
    ScopeGuard NoValidation([P] { P->OnValidate = nullptr; });
    Type("bad");
    EXPECT_THROW(Editing()->CloseEditor(true), EAbort);
    EXPECT_TRUE(Editing()->IsEditorOpen());
    ClickCell(3, 1);
    EXPECT_TRUE(Shown.empty()) << "nothing said";
    EXPECT_EQ(C()->GetFocusedRecordIndex(), 1);
    EXPECT_TRUE(Editing()->IsEditorOpen());
    EXPECT_EQ(Editing()->GetEditedItem(), Column(1));
    EXPECT_EQ(EditorText(), "bad");
    EXPECT_EQ(Value(1, 1), "row1");
    Editing()->CloseEditor(false);
    View->GetDataController()->Cancel();
    Advance(GetDoubleClickInterval() + 1);
}

} // namespace

namespace {

// A memo cell's editor drops its memo down as it opens; what is typed then
// goes into the memo from the first key on, however the editor was opened.
TEST_F(TGridDBEditingTest, KeysTypedIntoAMemoJustDroppedDownInACellAreAllKept) {
    Column(1)->SetPropertiesClass(TcxBlobEditProperties::ClassRef());
    auto* Props = static_cast<TcxBlobEditProperties*>(Column(1)->GetProperties());
    Props->SetBlobEditKind(bekMemo);
    AnsiString InMemo;
    bool MemoFocused = false;
    // The popup runs a loop of its own: what the user does there is queued
    // as it shows.
    Props->OnPopup = [&](TObject* Sender) {
        auto* Blob = dynamic_cast<TcxCustomBlobEdit*>(Sender);
        auto* Memo = Blob ? dynamic_cast<TcxPopupMemo*>(Blob->GetPopupEditor()) : nullptr;
        if (PutPopupAway) {
            TestKey(VK_ESCAPE, true);
            TestKey(VK_ESCAPE, false);
            return;
        }
        if (ReleaseInPopup) {
            ReleaseInPopup = false;
            TestMouseButton(0, false, PendingRelease.X, PendingRelease.Y);
        }
        MemoFocused = Memo && Memo->GetInnerMemo()->Focused();
        for (WORD K : {WORD('A'), WORD('B')}) {
            TestKey(K, true);
            TestKey(K, false);
        }
        TestKey(VK_CONTROL, true);
        TestKey(VK_RETURN, true);
        TestKey(VK_RETURN, false);
        TestKey(VK_CONTROL, false);
    };
    struct TCase {
        const char* Name;
        void (TGridDBEditingTest::*Open)();
        const char* Value;
    };
    const TCase Cases[] = {
        {"F2", &TGridDBEditingTest::PressF2, "abrow1"},
        {"a letter typed on the cell", &TGridDBEditingTest::TypeX, "xabrow1"},
        {"a click", &TGridDBEditingTest::ClickFocusedCell, "abrow1"},
        {"a click on the editor's arrow", &TGridDBEditingTest::ClickEditorArrow, "abrow1"},
        {"a click on the editor's arrow let go while the memo shows",
         &TGridDBEditingTest::ClickEditorArrowReleasedInTheMemo, "abrow1"},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        View->GetOptionsBehavior()->SetImmediateEditor(true);
        Focus(1, 1);
        MemoFocused = false;
        (this->*K.Open)();
        EXPECT_TRUE(MemoFocused);
        ASSERT_TRUE(Editing()->IsEditorOpen());
        EXPECT_EQ(VarToStr(Editing()->GetEdit()->GetEditValue()), K.Value);
        Editing()->CloseEditor(false);
        View->GetDataController()->Cancel();
    }
}

// A press on a memo cell's editor, its arrow or its text, while the memo it
// dropped down shows puts the memo away keeping what was typed into it (the
// memo was closed neither by OK nor by Cancel), and does not drop it down
// again; the arrow clicked after that drops it down, and the first key typed
// then goes into it.
TEST_F(TGridDBEditingTest, APressOnTheEditorWhileItsMemoShowsPutsTheMemoAway) {
    Column(1)->SetPropertiesClass(TcxBlobEditProperties::ClassRef());
    auto* Props = static_cast<TcxBlobEditProperties*>(Column(1)->GetProperties());
    Props->SetBlobEditKind(bekMemo);
    Props->SetBlobPaintStyle(bpsText);
    enum TStep { TypeAndPress, TypeAndKeep } Step = TypeAndPress;
    int Shown = 0;
    bool OnArrow = true, Armed = false, Pressed = false;
    const auto EditorPoint = [&](TcxCustomEdit* E) {
        const TRect B = E->GetViewInfo()->GetButton(0)->Bounds;
        return OnArrow ? At(E, (B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2) : At(E, 4, E->GetHeight() / 2);
    };
    Props->OnPopup = [&](TObject*) {
        ++Shown;
        if (Shown > 1 && Step == TypeAndPress) {
            // Dropped down again by the press: put away for the test to go on.
            TestKey(VK_ESCAPE, true);
            TestKey(VK_ESCAPE, false);
            return;
        }
        for (WORD K : Step == TypeAndPress ? std::vector<WORD>{'A', 'B'} : std::vector<WORD>{'C'}) {
            TestKey(K, true);
            TestKey(K, false);
        }
        if (Step == TypeAndPress) {
            Armed = true;
            return;
        }
        TestKey(VK_CONTROL, true);
        TestKey(VK_RETURN, true);
        TestKey(VK_RETURN, false);
        TestKey(VK_CONTROL, false);
    };
    // The memo's loop takes the press once the keys are in, as a user makes
    // it after seeing them; a memo the press did not put away is put away
    // here, so that the loop ends.
    Application->OnIdle = [&](TObject*, bool&) {
        TcxCustomEdit* E = Editing()->GetEdit();
        if (!E || !E->HasPopupWindow()) return;
        if (!Armed) {
            if (Pressed) static_cast<TcxCustomDropDownEdit*>(E)->SetDroppedDown(false);
            return;
        }
        Armed = false;
        Pressed = true;
        const TPoint P = EditorPoint(E);
        TestMouseMove(P.X, P.Y);
        TestMouseButton(0, true, P.X, P.Y);
        TestMouseButton(0, false, P.X, P.Y);
    };
    ScopeGuard Unhook([] { Application->OnIdle = nullptr; });
    for (const bool Arrow : {true, false}) {
        SCOPED_TRACE(Arrow ? "the arrow" : "the text");
        OnArrow = Arrow;
        View->GetOptionsBehavior()->SetImmediateEditor(true);
        Focus(1, 1);
        Shown = 0;
        Step = TypeAndPress;
        Pressed = false;
        Key(VK_F2);
        ASSERT_TRUE(Pressed);
        ASSERT_TRUE(Editing()->IsEditorOpen());
        TcxCustomEdit* E = Editing()->GetEdit();
        EXPECT_EQ(Shown, 1) << "the press did not drop the memo down again";
        EXPECT_FALSE(E->HasPopupWindow());
        EXPECT_EQ(VarToStr(E->GetEditValue()), "abrow1");

        Step = TypeAndKeep;
        OnArrow = true;
        const TPoint P = E->ScreenToClient(EditorPoint(E));
        Click(E, P.X, P.Y);
        Pump();
        EXPECT_EQ(Shown, 2);
        EXPECT_FALSE(E->HasPopupWindow());
        EXPECT_EQ(VarToStr(E->GetEditValue()), "cabrow1");
        Editing()->CloseEditor(false);
        View->GetDataController()->Cancel();
    }
}

} // namespace

namespace {

// An editor kept open across records takes the new record's value with all
// of it selected, wherever the caret was, so typing replaces it.
TEST_F(TGridDBEditingTest, AnEditorKeptAcrossRecordsHasTheNewValueAllSelected) {
    View->GetOptionsBehavior()->SetAlwaysShowEditor(true);
    Focus(1, 1);
    Key(VK_F2);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    auto* Edit = dynamic_cast<TcxCustomTextEdit*>(Editing()->GetEdit());
    ASSERT_NE(Edit, nullptr);
    Key(VK_END);
    ASSERT_EQ(Edit->GetSelLength(), 0);
    Key(VK_DOWN);
    ASSERT_EQ(C()->GetFocusedRecordIndex(), 2);
    ASSERT_EQ(Editing()->GetEdit(), Edit) << "the same editor";
    EXPECT_EQ(EditorText(), "row2");
    EXPECT_EQ(Edit->GetSelStart(), 0);
    EXPECT_EQ(Edit->GetSelLength(), 4);
    View->GetOptionsBehavior()->SetAlwaysShowEditor(false);
    Editing()->CloseEditor(false);
}

} // namespace

namespace {

// A one-click editor (a check box) opens on the press itself with
// ImmediateEditor; a press with Shift or Ctrl never opens it, neither then
// nor at the release.
TEST_F(TGridDBEditingTest, AOneClickEditorOpensOnThePressButNeverWithShiftOrCtrl) {
    Column(2)->SetPropertiesClass(TcxCheckBoxProperties::ClassRef());
    View->GetOptionsBehavior()->SetImmediateEditor(true);
    struct TCase {
        const char* Name;
        WORD Modifier;
        bool Opens;
    };
    const TCase Cases[] = {{"plain", 0, true}, {"Shift", VK_SHIFT, false}, {"Ctrl", VK_CONTROL, false}};
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Focus(1, 1);
        const TRect B = CellBounds(3, 2);
        ASSERT_GT(B.Width(), 0);
        if (K.Modifier) TestKey(K.Modifier, true);
        Press(View->GetSite(), B.Left + 5, B.Top + 4);
        EXPECT_EQ(Editing()->IsEditorOpen(), K.Opens) << "at the press";
        Release(View->GetSite(), B.Left + 5, B.Top + 4);
        if (K.Modifier) TestKey(K.Modifier, false);
        Pump();
        EXPECT_EQ(Editing()->IsEditorOpen(), K.Opens) << "after the release";
        Editing()->CloseEditor(false);
        View->GetDataController()->Cancel();
        Advance(GetDoubleClickInterval() + 1);
    }
}

// With ImmediateEditor a click whose OnCellClick handler says it handled
// the click focuses the cell but opens no editor.
TEST_F(TGridDBEditingTest, AClickThatOnCellClickHandledOpensNoEditor) {
    View->GetOptionsBehavior()->SetImmediateEditor(true);
    for (bool Handled : {false, true}) {
        SCOPED_TRACE(Handled);
        View->OnCellClick = [Handled](TcxCustomGridTableView*, TcxGridTableDataCellViewInfo*, TMouseButton,
                                      TShiftState, bool& AHandled) { AHandled = Handled; };
        Focus(1, 1);
        ClickCell(3, 2);
        EXPECT_EQ(C()->GetFocusedRecordIndex(), 3);
        EXPECT_EQ(C()->GetFocusedItem(), Column(2));
        EXPECT_EQ(Editing()->IsEditorOpen(), !Handled);
        Editing()->CloseEditor(false);
        View->GetDataController()->Cancel();
        Advance(GetDoubleClickInterval() + 1);
    }
    View->OnCellClick = nullptr;
}

} // namespace

namespace {

// The open a second click asks for waits the whole double-click time.
TEST_F(TGridDBEditingTest, TheDelayedOpenWaitsTheWholeDoubleClickTime) {
    Focus(1, 1);
    ClickCell(1, 1);
    ASSERT_NE(Editing()->GetOpenTimer(), nullptr);
    Advance(GetDoubleClickInterval() - 1);
    EXPECT_FALSE(Editing()->IsEditorOpen());
    Advance(2);
    EXPECT_TRUE(Editing()->IsEditorOpen());
    Editing()->CloseEditor(false);
    Advance(GetDoubleClickInterval() + 1);
}

// The navigator's Edit button puts the record in edit mode and opens the
// focused cell's editor.
TEST_F(TGridDBEditingTest, TheNavigatorsEditButtonOpensTheFocusedCell) {
    Focus(1, 1);
    ASSERT_FALSE(Editing()->IsEditorOpen());
    View->DoAction(NBDI_EDIT);
    EXPECT_EQ(Table.GetState(), dsEdit);
    EXPECT_TRUE(Editing()->IsEditorOpen());
    EXPECT_EQ(Editing()->GetEditedItem(), Column(1));
    Editing()->CloseEditor(false);
    View->GetDataController()->Cancel();
}

} // namespace

namespace {

// An editor closed accepting hands its run-time data to the column's
// properties; closed discarding it hands nothing. The focus leaving the
// grid closes accepting, except on an untouched new record under
// CancelOnExit.
TEST_F(TGridDBEditingTest, AnAcceptedCloseHandsTheRuntimeDataOnAndLeavingAcceptsUnlessCancelOnExit) {
    // A most-recently-used list is run-time data of its editor.
    Column(1)->SetPropertiesClass(TcxMRUEditProperties::ClassRef());
    TStrings* ColumnList = static_cast<TcxCustomMRUEditProperties*>(Column(1)->GetProperties())->GetLookupItems();
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 310, 100, 20);
    enum TClose { Accept, Discard, Leave };
    struct TCase {
        const char* Name;
        bool NewRecord, CancelOnExit;
        TClose Close;
        bool Handed;
    };
    const TCase Cases[] = {
        {"closed accepting", false, true, Accept, true},
        {"closed discarding", false, true, Discard, false},
        {"leaving from a row", false, true, Leave, true},
        {"leaving from an untouched new record, CancelOnExit", true, true, Leave, false},
        {"leaving from an untouched new record, no CancelOnExit", true, false, Leave, true},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        View->GetOptionsData()->SetCancelOnExit(K.CancelOnExit);
        View->GetSite()->SetFocus();
        Pump();
        Focus(1, 1);
        if (K.NewRecord) Key(VK_INSERT);
        Key(VK_F2);
        ASSERT_TRUE(Editing()->IsEditorOpen());
        auto* EditorProperties =
            dynamic_cast<TcxCustomMRUEditProperties*>(Editing()->GetEdit()->GetActiveProperties());
        ASSERT_NE(EditorProperties, nullptr);
        ASSERT_NE(EditorProperties, Column(1)->GetProperties()) << "the editor works on its own copy";
        ColumnList->Clear();
        EditorProperties->GetLookupItems()->Clear();
        EditorProperties->GetLookupItems()->Add("used");
        switch (K.Close) {
        case Accept: Editing()->CloseEditor(true); break;
        case Discard: Editing()->CloseEditor(false); break;
        case Leave:
            Other->SetFocus();
            Pump();
            break;
        }
        EXPECT_FALSE(Editing()->IsEditorOpen());
        EXPECT_EQ(ColumnList->IndexOf("used") >= 0, K.Handed);
        View->GetDataController()->Cancel();
    }
    View->GetOptionsData()->SetCancelOnExit(true);
    Column(1)->SetPropertiesClass(TcxTextEditProperties::ClassRef());
}

// The value an open editor shows is not reloaded under the user's hands
// while the first key typed puts the record into editing.
TEST_F(TGridDBEditingTest, TypingAtTheEndOfAnOpenEditorKeepsItsText) {
    Focus(1, 1);
    Key(VK_F2);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    ASSERT_FALSE(View->GetDataController()->IsEditing());
    Key(VK_END);
    Type("x");
    EXPECT_EQ(EditorText(), "row1x");
    EXPECT_TRUE(View->GetDataController()->IsEditing());
    Editing()->CloseEditor(false);
    View->GetDataController()->Cancel();
}

// A key in an editor whose column was scrolled out of sight brings the
// column back into view before the key does anything.
TEST_F(TGridDBEditingTest, AKeyInTheEditorScrollsItsColumnBackIntoView) {
    Grid->SetBounds(0, 0, 180, 300);
    Pump();
    auto* TC = static_cast<TcxGridTableController*>(C());
    Focus(1, 2);
    Key(VK_F2);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    ASSERT_GT(TC->GetLeftPos(), 0) << "the focused column was scrolled into view";
    const Integer Shown = TC->GetLeftPos();
    TC->SetLeftPos(0);
    Pump();
    ASSERT_EQ(TC->GetLeftPos(), 0);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    Key(VK_END);
    EXPECT_EQ(TC->GetLeftPos(), Shown);
    Editing()->CloseEditor(false);
    View->GetDataController()->Cancel();
}

// The editor is drawn with its cell's style: an item's content font shows
// in the editor.
TEST_F(TGridDBEditingTest, TheEditorTakesItsCellsStyle) {
    auto* Bold = new TcxStyle(Form);
    TFont Font;
    Font.SetStyle(TFontStyles{fsBold});
    Bold->SetFont(&Font);
    Column(1)->GetStyles()->SetContent(Bold);
    ScopeGuard NoStyle([this] { Column(1)->GetStyles()->SetContent(nullptr); });
    Focus(1, 1);
    Key(VK_F2);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    Pump();
    EXPECT_TRUE(Editing()->GetEdit()->GetStyle()->GetFont()->GetStyle().Contains(fsBold));
    Editing()->CloseEditor(false);
    Focus(1, 2);
    Key(VK_F2);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    Pump();
    EXPECT_FALSE(Editing()->GetEdit()->GetStyle()->GetFont()->GetStyle().Contains(fsBold))
        << "another column's editor keeps the plain font";
    Editing()->CloseEditor(false);
}

// A close started while one runs (here from the value-changed event that
// accepting fires) is ignored: the first close writes the value and ends.
TEST_F(TGridDBEditingTest, ACloseInsideACloseIsIgnored) {
    int Inner = 0;
    View->OnEditValueChanged = [&](TcxCustomGridTableView*, TcxCustomGridTableItem*) {
        ++Inner;
        Editing()->CloseEditor(false);
    };
    ScopeGuard Unhook([this] { View->OnEditValueChanged = nullptr; });
    Focus(1, 1);
    Key(VK_F2);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    Type("zz");
    Editing()->CloseEditor(true);
    EXPECT_GE(Inner, 1) << "the close was asked for inside the close";
    EXPECT_FALSE(Editing()->IsEditorOpen());
    EXPECT_EQ(Table.FieldByName("TEXT")->GetAsString(), "zz");
    View->GetDataController()->Cancel();
}

// The focus leaving the program while a cell is edited: the editor loses
// the focus (not its form's active control), and the grid repaints what
// depends on its focus.
TEST_F(TGridDBEditingTest, TheEditorLosingTheFocusRepaintsTheFocusedRecord) {
    Focus(1, 1);
    Key(VK_F2);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    Pump();
    Grid->BeginUpdate();
    ScopeGuard Unlock([this] { Grid->EndUpdate(); });
    const Integer Before = Grid->GetChangeCount();
    TestAppFocus(false);
    Pump();
    bool FocusChange = false;
    for (Integer I = Before; I < Grid->GetChangeCount(); ++I)
        FocusChange = FocusChange || dynamic_cast<TcxGridControlFocusChange*>(Grid->GetChange(I)) != nullptr;
    EXPECT_TRUE(FocusChange);
    EXPECT_TRUE(Editing()->IsEditorOpen()) << "the editor stays open";
    TestAppFocus(true);
    Pump();
    Editing()->CloseEditor(false);
}

} // namespace

// A check box that posts its own value at once keeps showing what the user
// set: the field's answer is not read back into it while it posts.
TEST_F(TGridDBEditingTest, ACheckBoxPostingItsValueKeepsShowingIt) {
    Column(2)->SetPropertiesClass(TcxCheckBoxProperties::ClassRef());
    static_cast<TcxCheckBoxProperties*>(Column(2)->GetProperties())->ImmediatePost = true;
    Focus(1, 2);
    Key(VK_F2);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    Key(VK_SPACE);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    EXPECT_NE(Table.FieldByName("NUM")->GetAsInteger(), 10) << "the value was posted";
    EXPECT_EQ(EditorText(), "True");
    Editing()->CloseEditor(false);
    View->GetDataController()->Cancel();
}

// A view destroyed while its record is being edited posts nothing: what
// was typed goes with the editor, and the record is left to its owner.
TEST_F(TGridDBEditingTest, DestroyingTheViewPostsNothing) {
    int Posts = 0;
    Table.BeforePost = [&](TDataSet*) { ++Posts; };
    ScopeGuard Unhook([this] { Table.BeforePost = nullptr; });
    Focus(1, 1);
    Key(VK_F2);
    ASSERT_TRUE(Editing()->IsEditorOpen());
    Type("zz");
    ASSERT_EQ(Table.GetState(), dsEdit);
    View->Free();
    View = nullptr;
    Pump();
    EXPECT_EQ(Posts, 0);
    EXPECT_EQ(Table.GetState(), dsEdit);
    EXPECT_EQ(Table.FieldByName("TEXT")->GetAsString(), "row1");
    Table.Cancel();
}
