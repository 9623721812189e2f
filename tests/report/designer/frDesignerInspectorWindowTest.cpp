// The inspector inside the designer window: it floats above the window, a
// change typed into it reaches the objects and then every tool window that
// shows them, and a print preview leaves its rows suppressed meanwhile.
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frInspector.h"

#include "DesignPagesSupport.h"
#include "report/engine/frView.h"

#include "platform/win/WindowDefs.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {
class DesignerInspectorWindow : public DesignPages {
protected:
    void SetUp() override {
        DesignPages::SetUp();
        SavedEntries = frDesignerEntries;
        frDesignerEntries.RefreshFieldsWindow = [this](TfrDesignerForm*) { ++FieldsRefreshed; };
        frDesignerEntries.SelectionChanged = [this](TfrDesignerForm*) { ++ToolBarsFollowed; };
        Form = std::make_unique<TfrDesignerForm>(true);
        Form->Show(); // the inspector is made when the window is shown
    }
    void TearDown() override {
        Form.reset();
        frDesignerEntries = SavedEntries;
        DesignPages::TearDown();
    }
    // Types Text into the row Name of the inspector and commits it.
    void Enter(const AnsiString& Name, const AnsiString& Text) {
        TfrInspForm* I = Form->Inspector;
        const Integer Row = I->IndexOfRow(Name);
        ASSERT_GE(Row, 0) << Name;
        I->SetItemIndex(Row);
        I->Edit1->SetText(Text);
        I->Edit1->SetModified(true);
        I->CommitEdit();
    }
    std::unique_ptr<TfrDesignerForm> Form;
    TfrDesignerEntries SavedEntries;
    int FieldsRefreshed = 0, ToolBarsFollowed = 0;
};
} // namespace

TEST_F(DesignerInspectorWindow, TheInspectorIsOwnedByTheDesignerWindow) {
    ASSERT_NE(Form->Inspector, nullptr);
    EXPECT_EQ(GetWindow(Form->Inspector->GetHandle(), GW_OWNER), Form->GetHandle());
}

TEST_F(DesignerInspectorWindow, AChangeReachesTheObjectAndTheToolWindows) {
    TfrView* M = Add(Page(0), "Memo1", 10);
    Form->SetCurrentPage(0);
    M->Selected = 1;
    SelectedCount = 1;
    Form->InspectorRefresh();
    FieldsRefreshed = ToolBarsFollowed = 0;
    Enter("Left", "50");
    EXPECT_EQ(M->Left, 50);
    EXPECT_EQ(FieldsRefreshed, 1) << "the insert-fields window reads its lists again";
    EXPECT_EQ(ToolBarsFollowed, 1);
    EXPECT_EQ(Form->Inspector->RowName(Form->Inspector->GetItemIndex()), "Left");
}

TEST_F(DesignerInspectorWindow, APrintPreviewSuppressesTheRowsUntilItCloses) {
    struct Stop {};
    bool Suppressed = false, EditShown = true;
    Integer ComboItem = 0;
    // The report is being prepared for the preview: look, then stop there.
    Report->OnBeginDoc = [&] {
        Suppressed = Form->Inspector->RowsSuppressed;
        EditShown = Form->Inspector->Edit1->GetVisible();
        ComboItem = Form->Inspector->CB1->GetItemIndex();
        throw Stop();
    };
    EXPECT_THROW(Form->PreviewCommand(), Stop);
    DocMode = 0;
    EXPECT_TRUE(Suppressed);
    EXPECT_FALSE(EditShown);
    EXPECT_EQ(ComboItem, -1);
    EXPECT_FALSE(Form->Inspector->RowsSuppressed) << "enabled again afterwards, also after an error";
    EXPECT_TRUE(Form->Inspector->Edit1->GetVisible());
    EXPECT_EQ(Form->Inspector->ObjectCaption, "Page1");
}
