// The tree view: nodes in display order, a click selecting the node under
// it, a drag that starts on a node with that node selected, children made
// on opening, deleting nodes, in-place editing and images.
#include "VclTestSupport.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

namespace {

struct TreeViewTest : TVclFormTest {
    // Builds four rows: DemoData in row 0, its children ID and NAME in rows 1 and 2, and Variables
    // in row 3. The tests rely on these numbers when they aim the mouse.
    TTreeView* NewTree() {
        auto* T = new TTreeView(Form);
        T->SetParent(Form);
        T->SetBounds(10, 10, 150, 200);
        TTreeNode* Data = T->GetItems()->Add(nullptr, "DemoData");
        T->GetItems()->AddChild(Data, "ID");
        T->GetItems()->AddChild(Data, "NAME");
        // Add takes a sibling, so Variables stands beside DemoData at level 0, while AddChild
        // above puts its nodes one level deeper.
        T->GetItems()->Add(Data, "Variables");
        Form->Show();
        Pump();
        return T;
    }
    TPoint RowPoint(TTreeView* T, int Row) {
        // Gives the middle of a row in screen coordinates: row 1 is aimed at one and a half row
        // heights down. This holds while the view is not scrolled.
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
        // Accepts a drag only if its source wraps a control and that control is a tree view. The
        // null test comes first because another kind of source makes the first cast give null.
        Accept = O != nullptr && dynamic_cast<TTreeView*>(O->GetControl()) != nullptr;
    }
    void DragDrop(TObject* Source, int, int) override {
        // The unchecked casts rest on DragOver, which has accepted nothing but a tree view.
        auto* T = static_cast<TTreeView*>(static_cast<TDragControlObject*>(Source)->GetControl());
        // The selection is read at the moment of the drop, so Dropped tells which node the tree
        // had selected by then.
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
    // Closing DemoData takes ID and NAME out of the display order and leaves the two top nodes.
    EXPECT_EQ(2u, T->GetItems()->Visible().size());
}

TEST_F(TreeViewTest, ClickAndKeysSelect) {
    TTreeView* T = NewTree();
    // Row 2 is NAME. The Down key then goes one row on to Variables, from a child to the next top
    // node.
    const TPoint P = RowPoint(T, 2);
    TestClick(P.x, P.y);
    Pump();
    ASSERT_NE(nullptr, T->GetSelected());
    EXPECT_EQ("NAME", T->GetSelected()->GetText());
    TestKeyPress(VK_DOWN);
    Pump();
    EXPECT_EQ("Variables", T->GetSelected()->GetText());
    // The tree is 200 high and its four rows end above 190, so this click meets no node.
    const TPoint Below = T->ClientToScreen(TPoint{20, 190});
    TestClick(Below.x, Below.y);
    Pump();
    EXPECT_EQ("Variables", T->GetSelected()->GetText()) << "no node there: the selection stays";
    T->GetItems()->Clear();
    EXPECT_EQ(nullptr, T->GetSelected());
}

TEST_F(TreeViewTest, DragStartsWithTheNodeUnderThePress) {
    TTreeView* T = NewTree();
    // In automatic mode the press itself prepares the drag, and no call to BeginDrag is needed.
    T->SetDragMode(dmAutomatic);
    auto* Box = new TDropBox(Form);
    Box->SetParent(Form);
    Box->SetBounds(200, 10, 100, 100);
    Pump();
    const TPoint From = RowPoint(T, 1);
    const TPoint To = Box->ClientToScreen(TPoint{50, 50});
    TestMouseMove(From.x, From.y);
    TestMouseButton(true, true, From.x, From.y);
    // A short move within the tree comes first, so that the drag is under way before the pointer
    // reaches the box.
    TestMouseMove(From.x + 10, From.y);
    TestMouseMove(To.x, To.y);
    TestMouseButton(true, false, To.x, To.y);
    Pump();
    // No node was selected beforehand, so "ID" can come only from the press on row 1.
    EXPECT_EQ("ID", Box->Dropped);
}

namespace {

// Children made only when a node first opens, as a data set lists its
// fields when asked.
struct LazyTree {
    TTreeView* Tree;
    // Counts how often children were made. It stays at 1 however often the node is opened and
    // closed.
    int Listed = 0;
    explicit LazyTree(TTreeView* T) : Tree(T) {
        // Removes the nodes of NewTree, so that "Orders" is the sole row at the start.
        T->GetItems()->Clear();
        TTreeNode* Set = T->GetItems()->Add(nullptr, "Orders");
        Set->SetHasChildren(true);
        Set->SetExpanded(false);
        // The handler captures this object, so it has to live as long as the tree can still open
        // nodes. It is attached after the node has been set up, so the set-up is not counted.
        T->OnExpanding = [this](TObject*, TTreeNode* Node, bool& Allow) {
            if (Node->GetText() == "Locked") {
                Allow = false;
                return;
            }
            // A node that already has children is left as it is, which keeps a second opening from
            // adding ID and TOTAL again.
            if (Node->GetCount() == 0) {
                ++Listed;
                Tree->GetItems()->AddChild(Node, "ID");
                Tree->GetItems()->AddChild(Node, "TOTAL");
            }
        };
    }
};

} // namespace

TEST_F(TreeViewTest, ChildrenComeWhenANodeFirstOpensByBoxKeyOrCall) {
    TTreeView* T = NewTree();
    LazyTree L(T);
    TTreeNode* Set = T->GetItems()->GetFirstNode();
    ASSERT_TRUE(Set->GetHasChildren()) << "announced before any child exists";
    // The node announces children but has none and is closed, so there is one row. After opening
    // there are three: Orders, ID and TOTAL.
    EXPECT_EQ(1u, T->GetItems()->Visible().size());
    // A click on the open box opens the node without selecting it.
    const TRect B = T->NodeButtonRect(Set);
    // An empty rectangle would mean that the node has no open box, and the click below would have
    // nothing to aim at.
    ASSERT_GT(B.Right, B.Left);
    const TPoint P = T->ClientToScreen(TPoint{(B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2});
    TestClick(P.x, P.y);
    Pump();
    EXPECT_TRUE(Set->GetExpanded());
    EXPECT_EQ(1, L.Listed);
    EXPECT_EQ(3u, T->GetItems()->Visible().size());
    EXPECT_EQ(nullptr, T->GetSelected());
    // Closing and opening again lists nothing new; Left and Right do it by keys.
    T->SetSelected(Set);
    T->SetFocus();
    TestKeyPress(VK_LEFT);
    Pump();
    EXPECT_FALSE(Set->GetExpanded());
    TestKeyPress(VK_RIGHT);
    Pump();
    EXPECT_TRUE(Set->GetExpanded());
    EXPECT_EQ(1, L.Listed);
    // A handler may refuse.
    TTreeNode* Locked = T->GetItems()->Add(nullptr, "Locked");
    Locked->SetHasChildren(true);
    Locked->SetExpanded(false);
    // Opening everything asks the handler for each closed node too: Locked is refused and stays
    // closed, while Orders stays open.
    T->FullExpand();
    EXPECT_FALSE(Locked->GetExpanded());
    EXPECT_TRUE(Set->GetExpanded());
}

TEST_F(TreeViewTest, DeletingNodesForgetsTheirSelection) {
    TTreeView* T = NewTree();
    TTreeNode* Data = T->GetItems()->GetFirstNode();
    T->SetSelected(Data->GetItem(1));
    EXPECT_EQ(1, Data->GetItem(1)->GetIndex());
    Data->GetItem(0)->Delete();
    ASSERT_EQ(1, Data->GetCount());
    EXPECT_EQ("NAME", T->GetSelected()->GetText()) << "another node's deletion keeps it";
    // The indexes close up after a deletion: NAME moves from 1 to 0 and is still the selected
    // node.
    EXPECT_EQ(0, Data->GetItem(0)->GetIndex());
    Data->DeleteChildren();
    EXPECT_EQ(nullptr, T->GetSelected());
    // Deleting the children also takes back the sign that there are any.
    EXPECT_FALSE(Data->GetHasChildren());
    T->SetSelected(Data);
    T->GetItems()->Delete(Data);
    EXPECT_EQ(nullptr, T->GetSelected());
    ASSERT_EQ(1, T->GetItems()->GetCount());
    EXPECT_EQ("Variables", T->GetItems()->GetFirstNode()->GetText());
}

TEST_F(TreeViewTest, InPlaceEditingAcceptsRefusesAndCancels) {
    TTreeView* T = NewTree();
    // This pointer is used to the end of the test and is valid until Name->Delete() there.
    TTreeNode* Name = T->GetItems()->GetFirstNode()->GetItem(1);
    // The handler refuses "ID" (another node's name) by giving the old text back.
    T->OnEdited = [](TObject*, TTreeNode* Node, AnsiString& S) {
        if (S == "ID") S = Node->GetText();
    };
    // The cases build on each other. CITY is accepted and becomes the node's text, ID is turned
    // back into CITY by the handler, and Escape drops ZIP, so all three end with CITY.
    const struct {
        const char* Typed;
        WORD EndKey;
        const char* Result;
    } Cases[] = {
        {"CITY", VK_RETURN, "CITY"},
        {"ID", VK_RETURN, "CITY"},
        {"ZIP", VK_ESCAPE, "CITY"},
    };
    for (const auto& C : Cases) {
        ASSERT_TRUE(Name->EditText()) << C.Typed;
        ASSERT_TRUE(T->GetIsEditing());
        // Starting an edit also selects the node, even when another one was selected.
        EXPECT_EQ(Name, T->GetSelected());
        T->GetEditor()->SetText(C.Typed);
        TestKeyPress(C.EndKey);
        Pump();
        EXPECT_FALSE(T->GetIsEditing()) << C.Typed;
        EXPECT_EQ(C.Result, Name->GetText()) << C.Typed;
    }
    // F2 starts editing; choosing another node accepts the text.
    T->SetFocus();
    TestKeyPress(VK_F2);
    Pump();
    ASSERT_TRUE(T->GetIsEditing());
    T->GetEditor()->SetText("TOWN");
    // The edit ends within this call, so the text is already in the node without pumping messages.
    T->SetSelected(T->GetItems()->GetFirstNode());
    EXPECT_FALSE(T->GetIsEditing());
    EXPECT_EQ("TOWN", Name->GetText());
    // A read-only view and a refusing OnEditing start nothing.
    T->SetReadOnly(true);
    EXPECT_FALSE(Name->EditText());
    T->SetReadOnly(false);
    T->OnEditing = [](TObject*, TTreeNode*, bool& Allow) { Allow = false; };
    EXPECT_FALSE(Name->EditText());
    // Deleting the node being edited ends the edit unapplied.
    T->OnEditing = nullptr;
    ASSERT_TRUE(Name->EditText());
    Name->Delete();
    EXPECT_FALSE(T->GetIsEditing());
}

TEST_F(TreeViewTest, ImagesStandBeforeTheText) {
    TTreeView* T = NewTree();
    auto* Images = new TImageList(Form);
    Images->SetWidth(16);
    Images->SetHeight(16);
    TBitmap Red;
    Red.SetWidth(16);
    Red.SetHeight(16);
    Red.GetCanvas()->GetBrush()->SetColor(clRed);
    Red.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    Images->Add(&Red, nullptr);
    // The text position is measured before the list is attached, since the images move it.
    const TRect Before = T->NodeTextRect(T->GetItems()->GetFirstNode());
    T->SetImages(Images);
    TTreeNode* Data = T->GetItems()->GetFirstNode();
    Data->SetImageIndex(0);
    const TRect After = T->NodeTextRect(Data);
    // The text moves right by the image's 16 pixels and a gap of 2.
    EXPECT_EQ(Before.Left + 18, After.Left);
    // A row grows to hold an image 16 high and has at least one pixel more.
    EXPECT_GE(T->GetRowHeight(), 17);
    Pump();
    T->Repaint();
    // Ten pixels left of the text is 8 pixels right of where the text used to start, which falls
    // in the middle of the 16 pixel image.
    EXPECT_EQ(RGB(255, 0, 0), TestWindowPixel(T->GetHandle(), After.Left - 10, After.Top + T->GetRowHeight() / 2));
    delete Images;
    EXPECT_EQ(nullptr, T->GetImages()) << "a freed list is forgotten";
}
