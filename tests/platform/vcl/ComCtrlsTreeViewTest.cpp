// The tree view: nodes in display order, a click selecting the node under
// it, and a drag that starts on a node with that node selected.
#include "VclTestSupport.h"

#include "platform/vcl/ComCtrls.h"

namespace {

struct TreeViewTest : TVclFormTest {
    TTreeView* NewTree() {
        auto* T = new TTreeView(Form);
        T->SetParent(Form);
        T->SetBounds(10, 10, 150, 200);
        TTreeNode* Data = T->GetItems()->Add(nullptr, "DemoData");
        T->GetItems()->AddChild(Data, "ID");
        T->GetItems()->AddChild(Data, "NAME");
        T->GetItems()->Add(Data, "Variables");
        Form->Show();
        Pump();
        return T;
    }
    TPoint RowPoint(TTreeView* T, int Row) {
        return T->ClientToScreen(TPoint{20, Row * T->GetRowHeight() + T->GetRowHeight() / 2});
    }
};

// Takes whatever tree node is dropped on it.
class TDropBox : public TCustomControl {
    K_CLASS(TDropBox, TCustomControl)
public:
    using TCustomControl::TCustomControl;
    AnsiString Dropped;

protected:
    void DragOver(TObject* Source, int, int, TDragState, bool& Accept) override {
        auto* O = dynamic_cast<TDragControlObject*>(Source);
        Accept = O != nullptr && dynamic_cast<TTreeView*>(O->GetControl()) != nullptr;
    }
    void DragDrop(TObject* Source, int, int) override {
        auto* T = static_cast<TTreeView*>(static_cast<TDragControlObject*>(Source)->GetControl());
        if (T->GetSelected() != nullptr) Dropped = T->GetSelected()->GetText();
    }
};

} // namespace

TEST_F(TreeViewTest, NodesInDisplayOrder) {
    TTreeView* T = NewTree();
    EXPECT_EQ(4, T->GetItems()->GetCount());
    std::vector<AnsiString> Texts;
    std::vector<Integer> Levels;
    for (TTreeNode* N : T->GetItems()->Visible()) {
        Texts.push_back(N->GetText());
        Levels.push_back(N->GetLevel());
    }
    EXPECT_EQ((std::vector<AnsiString>{"DemoData", "ID", "NAME", "Variables"}), Texts);
    EXPECT_EQ((std::vector<Integer>{0, 1, 1, 0}), Levels);
    T->GetItems()->Visible()[0]->SetExpanded(false);
    EXPECT_EQ(2u, T->GetItems()->Visible().size());
}

TEST_F(TreeViewTest, ClickAndKeysSelect) {
    TTreeView* T = NewTree();
    const TPoint P = RowPoint(T, 2);
    TestClick(P.x, P.y);
    Pump();
    ASSERT_NE(nullptr, T->GetSelected());
    EXPECT_EQ("NAME", T->GetSelected()->GetText());
    TestKeyPress(VK_DOWN);
    Pump();
    EXPECT_EQ("Variables", T->GetSelected()->GetText());
    const TPoint Below = T->ClientToScreen(TPoint{20, 190});
    TestClick(Below.x, Below.y);
    Pump();
    EXPECT_EQ("Variables", T->GetSelected()->GetText()) << "no node there: the selection stays";
    T->GetItems()->Clear();
    EXPECT_EQ(nullptr, T->GetSelected());
}

TEST_F(TreeViewTest, DragStartsWithTheNodeUnderThePress) {
    TTreeView* T = NewTree();
    T->SetDragMode(dmAutomatic);
    auto* Box = new TDropBox(Form);
    Box->SetParent(Form);
    Box->SetBounds(200, 10, 100, 100);
    Pump();
    const TPoint From = RowPoint(T, 1);
    const TPoint To = Box->ClientToScreen(TPoint{50, 50});
    TestMouseMove(From.x, From.y);
    TestMouseButton(true, true, From.x, From.y);
    TestMouseMove(From.x + 10, From.y);
    TestMouseMove(To.x, To.y);
    TestMouseButton(true, false, To.x, To.y);
    Pump();
    EXPECT_EQ("ID", Box->Dropped);
}
