// The tree view: its nodes, their rows, selection by mouse and keys,
// opening nodes (also those whose children come on opening), images and
// in-place editing.
#include "platform/vcl/ComCtrls.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

namespace {

// The step per level, and also the width of the column for the open box.
constexpr int Indent = 16;
// Odd, so that the plus and minus have a true middle: 9 / 2 is 4, with 4 pixels on either side.
constexpr int ButtonBox = 9;

// The edit over a node's text: Enter and Esc end it instead of reaching the
// dialog's default and cancel buttons.
class TTreeInplaceEdit : public TEdit {
    K_CLASS(TTreeInplaceEdit, TEdit)
public:
    // The view is both the owner, which frees the edit at the latest with itself, and the target
    // of EndEdit.
    TTreeInplaceEdit(TCustomTreeView* Tree) : TEdit(Tree), FTree(Tree) {}

protected:
    void WMGetDlgCode(TMessage& M) override {
        TEdit::WMGetDlgCode(M);
        M.Result |= DLGC_WANTALLKEYS;
    }
    void KeyDown(Word& Key, TShiftState Shift) override {
        if (Key == VK_RETURN || Key == VK_ESCAPE) {
            const bool Cancel = Key == VK_ESCAPE;
            // Cleared before EndEdit, and the inherited handler is skipped, so the key does
            // nothing further.
            Key = 0;
            FTree->EndEdit(Cancel);
            return;
        }
        TEdit::KeyDown(Key, Shift);
    }
    // Leaving the edit keeps the text. This also runs when EndEdit itself moves the focus away;
    // that nested call finds FEditor null and returns.
    void DoExit() override {
        TEdit::DoExit();
        FTree->EndEdit(false);
    }

private:
    TCustomTreeView* FTree;
};

// Appends the nodes in the order of their rows, parent before children, and goes below open nodes
// only. A node's place in Out is its row for painting, mouse and keys.
void Collect(const std::vector<TTreeNode*>& Nodes, std::vector<TTreeNode*>& Out) {
    for (TTreeNode* N : Nodes) {
        Out.push_back(N);
        if (!N->GetExpanded()) continue;
        std::vector<TTreeNode*> Children;
        for (Integer I = 0; I < N->GetCount(); ++I)
            Children.push_back(N->GetItem(I));
        Collect(Children, Out);
    }
}

} // namespace

// Deletes the whole subtree but does not unlink the node from its parent's list;
// TTreeNodes::Delete does that first.
TTreeNode::~TTreeNode() {
    for (TTreeNode* C : FChildren)
        delete C;
}

void TTreeNode::SetText(const AnsiString& Value) {
    FText = Value;
    // A node's owner is the TTreeNodes, whose owner is the view. A node outside a tree has none
    // and repaints nothing.
    if (FOwner) FOwner->FOwner->Invalidate();
}

void TTreeNode::SetImageIndex(Integer Value) {
    FImageIndex = Value;
    if (FOwner) FOwner->FOwner->Invalidate();
}

// Searches the parent's children, or the roots for a top node. The result is -1 for a node that
// has neither.
Integer TTreeNode::GetIndex() const {
    const std::vector<TTreeNode*>* Siblings = FParent ? &FParent->FChildren : FOwner ? &FOwner->FRoots : nullptr;
    if (!Siblings) return -1;
    auto It = std::find(Siblings->begin(), Siblings->end(), this);
    return It == Siblings->end() ? -1 : static_cast<Integer>(It - Siblings->begin());
}

void TTreeNode::SetExpanded(bool Value) {
    if (Value == FExpanded) return;
    // Asked while the node is still closed, so an OnExpanding handler can add the children first.
    // A refusal leaves the node closed.
    if (Value && FOwner && !FOwner->FOwner->CanExpand(this)) return;
    FExpanded = Value;
    if (!Value && FOwner) {
        // A selection hidden under the closed node moves up to it.
        TCustomTreeView* View = FOwner->FOwner;
        // The walk starts at the parent of the selection, so closing the selected node itself
        // changes nothing, while a selection any number of levels below moves up and raises
        // OnChange.
        for (TTreeNode* P = View->GetSelected() ? View->GetSelected()->FParent : nullptr; P; P = P->FParent)
            if (P == this) {
                View->SetSelected(this);
                break;
            }
    }
    if (FOwner) FOwner->FOwner->Invalidate();
}

void TTreeNode::Expand(bool Recurse) {
    // A refusal by the handler does not end the recursion: children already there are still
    // opened.
    SetExpanded(true);
    if (!Recurse) return;
    // Children made by opening are opened too: copy, a handler may change them.
    const std::vector<TTreeNode*> Children = FChildren;
    for (TTreeNode* C : Children)
        C->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
    // Children close before their parent. A selected leaf two open levels down thus moves up in
    // two steps, and OnChange is raised for each.
    if (Recurse)
        for (TTreeNode* C : FChildren)
            C->Collapse(true);
    SetExpanded(false);
}

void TTreeNode::DeleteChildren() {
    while (!FChildren.empty())
        FChildren.back()->Delete();
    FHasChildren = false;
}

// The node is gone when this returns, so the caller must not use its pointer again.
void TTreeNode::Delete() {
    if (FOwner)
        FOwner->Delete(this);
    else
        delete this;
}

bool TTreeNode::EditText() {
    return FOwner && FOwner->FOwner->BeginEdit(this);
}

Integer TTreeNode::GetLevel() const {
    // Counts the ancestors, so a root is level 0.
    Integer L = 0;
    for (const TTreeNode* P = FParent; P != nullptr; P = P->FParent)
        ++L;
    return L;
}

TTreeNodes::~TTreeNodes() {
    for (TTreeNode* N : FRoots)
        delete N;
}

// Adds at the end of the level Sibling is on, not next to it. A null Sibling or one without a
// parent means the roots. AddChild with a null parent comes back here with null, so the two calls
// cannot circle.
TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const AnsiString& S) {
    TTreeNode* Parent = Sibling != nullptr ? Sibling->GetParent() : nullptr;
    if (Parent != nullptr) return AddChild(Parent, S);
    auto* N = new TTreeNode(nullptr, S);
    N->FOwner = this;
    FRoots.push_back(N);
    FOwner->Invalidate();
    return N;
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const AnsiString& S) {
    if (Parent == nullptr) return Add(nullptr, S);
    auto* N = new TTreeNode(Parent, S);
    N->FOwner = this;
    Parent->FChildren.push_back(N);
    FOwner->Invalidate();
    return N;
}

void TTreeNodes::Delete(TTreeNode* Node) {
    if (!Node) return;
    // Must come first: the view walks up the parent links to see whether its selection or edit
    // lies in this subtree, and that needs the nodes alive. Then the node is unlinked and deleted
    // with its children.
    FOwner->NodeDeleted(Node);
    std::vector<TTreeNode*>& Siblings = Node->FParent ? Node->FParent->FChildren : FRoots;
    Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), Node), Siblings.end());
    delete Node;
    FOwner->Invalidate();
}

void TTreeNodes::Clear() {
    // Null tells the view to drop its edit and selection before the nodes they point to are
    // deleted.
    FOwner->NodeDeleted(nullptr);
    for (TTreeNode* N : FRoots)
        delete N;
    FRoots.clear();
    FOwner->Invalidate();
}

// Counts nodes at all levels, those under closed nodes too, with a stack of its own instead of
// recursion.
Integer TTreeNodes::GetCount() const {
    std::vector<TTreeNode*> All;
    std::vector<TTreeNode*> Stack(FRoots.rbegin(), FRoots.rend());
    while (!Stack.empty()) {
        TTreeNode* N = Stack.back();
        Stack.pop_back();
        All.push_back(N);
        for (Integer I = N->GetCount() - 1; I >= 0; --I)
            Stack.push_back(N->GetItem(I));
    }
    return static_cast<Integer>(All.size());
}

// Builds the list afresh on each call, so a list kept by a caller goes stale once a node is added,
// deleted, opened or closed.
std::vector<TTreeNode*> TTreeNodes::Visible() const {
    std::vector<TTreeNode*> Out;
    Collect(FRoots, Out);
    return Out;
}

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TTreeNodes>(this)) {
    SetBounds(GetLeft(), GetTop(), 121, 97);
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
}

void TCustomTreeView::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // The sunken frame of the lists.
    if (GetCtl3D())
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
        Params.Style |= WS_BORDER;
}

TCustomTreeView::~TCustomTreeView() {
    // The owned edits go after this: an edit losing the focus then ends nothing.
    FEditor = nullptr;
    FEditing = nullptr;
    FSelected = nullptr;
    FItems.reset();
}

namespace {

// A node counts as within itself, and a null node is within nothing.
bool Within(const TTreeNode* N, const TTreeNode* Ancestor) {
    for (; N; N = N->GetParent())
        if (N == Ancestor) return true;
    return false;
}

} // namespace

// Called before the nodes are deleted. The edit is cancelled, so no text is written to a dying
// node, and the selection is cleared directly, without OnChange.
void TCustomTreeView::NodeDeleted(TTreeNode* Node) {
    // Null: every node goes (Clear).
    if (FEditing && (!Node || Within(FEditing, Node))) EndEdit(true);
    if (!Node || Within(FSelected, Node)) FSelected = nullptr;
}

void TCustomTreeView::SetSelected(TTreeNode* Value) {
    if (Value == FSelected) return;
    // Text being edited is stored in its node before the selection moves, so OnEdited comes before
    // OnChange. Null is accepted and clears the selection.
    if (FEditing) EndEdit(false);
    FSelected = Value;
    Invalidate();
    if (OnChange) OnChange(this);
}

void TCustomTreeView::SetImages(TCustomImageList* Value) {
    // The list belongs to someone else and may be freed first. The notice asked for here reaches
    // Notification, which then clears the pointer; the old list must stop sending its own.
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages) FImages->FreeNotification(this);
    Invalidate();
}

void TCustomTreeView::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TCustomTreeView::SetShowButtons(bool Value) {
    FShowButtons = Value;
    Invalidate();
}

bool TCustomTreeView::CanExpand(TTreeNode* Node) {
    // Without a handler, opening is allowed.
    bool Allow = true;
    if (OnExpanding) OnExpanding(this, Node, Allow);
    return Allow;
}

void TCustomTreeView::FullExpand() {
    // A copy, as an OnExpanding handler may add roots during the loop.
    const std::vector<TTreeNode*> Roots = FItems->Roots();
    for (TTreeNode* N : Roots)
        N->Expand(true);
}

void TCustomTreeView::FullCollapse() {
    for (TTreeNode* N : FItems->Roots())
        N->Collapse(true);
}

Integer TCustomTreeView::GetRowHeight() {
    // The taller of text and image decides. A text height of 13 gives 15, and images 16 high raise
    // that to 17.
    int H = std::max(GetCanvas()->TextHeight("Wg") + 2, 8);
    if (FImages) H = std::max<int>(H, FImages->GetHeight() + 1);
    return H;
}

TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y) {
    // Division rounds toward zero, so without this test a Y of -5 would hit row 0. X is checked
    // for its sign alone: the whole width of a row counts.
    if (X < 0 || Y < 0) return nullptr;
    const std::vector<TTreeNode*> Rows = FItems->Visible();
    const std::size_t Row = static_cast<std::size_t>(Y / GetRowHeight());
    return Row < Rows.size() ? Rows[Row] : nullptr;
}

namespace {

// The row of a shown node, -1 when hidden under a closed one.
int RowOf(const std::vector<TTreeNode*>& Rows, const TTreeNode* Node) {
    auto It = std::find(Rows.begin(), Rows.end(), Node);
    return It == Rows.end() ? -1 : static_cast<int>(It - Rows.begin());
}

} // namespace

// Repeats the sums in Paint, and the two must change together. At level 1 in row 2, with rows of
// 17, the box is 21, 38, 30, 47. A node hidden under a closed one, or buttons turned off, gives an
// empty rectangle.
TRect TCustomTreeView::NodeButtonRect(TTreeNode* Node) {
    const int Row = RowOf(FItems->Visible(), Node);
    if (Row < 0 || !FShowButtons) return TRect{0, 0, 0, 0};
    const int H = GetRowHeight(), X = 2 + Node->GetLevel() * Indent;
    const int Top = Row * H + (H - ButtonBox) / 2, Left = X + (Indent - ButtonBox) / 2;
    return TRect{Left, Top, Left + ButtonBox, Top + ButtonBox};
}

TRect TCustomTreeView::NodeTextRect(TTreeNode* Node) {
    const int Row = RowOf(FItems->Visible(), Node);
    if (Row < 0) return TRect{0, 0, 0, 0};
    const int H = GetRowHeight();
    // The text comes after the indent, the box column and the image column. At level 1, with
    // buttons and images 16 wide, it starts at 2 + 16 + 16 + 18 = 52. This too must match Paint.
    int X = 2 + Node->GetLevel() * Indent + (FShowButtons ? Indent : 0);
    if (FImages) X += FImages->GetWidth() + 2;
    const int W = GetCanvas()->TextWidth(Node->GetText()) + 4;
    return TRect{X, Row * H, X + W, Row * H + H};
}

void TCustomTreeView::Paint() {
    TCanvas* C = GetCanvas();
    C->GetBrush()->SetColor(GetColor());
    C->FillRect(GetClientRect());
    const int H = GetRowHeight();
    int Y = 0;
    for (TTreeNode* N : FItems->Visible()) {
        int X = 2 + N->GetLevel() * Indent;
        if (FShowButtons) {
            if (N->GetHasChildren()) {
                const int L = X + (Indent - ButtonBox) / 2, T = Y + (H - ButtonBox) / 2;
                C->GetBrush()->SetColor(GetColor());
                C->GetPen()->SetColor(clGray);
                C->Rectangle(L, T, L + ButtonBox, T + ButtonBox);
                C->GetPen()->SetColor(clBlack);
                C->MoveTo(L + 2, T + ButtonBox / 2);
                C->LineTo(L + ButtonBox - 2, T + ButtonBox / 2);
                // The horizontal bar alone is a minus, for an open node; the vertical one makes it
                // a plus.
                if (!N->GetExpanded()) {
                    C->MoveTo(L + ButtonBox / 2, T + 2);
                    C->LineTo(L + ButtonBox / 2, T + ButtonBox - 2);
                }
            }
            // The column is kept even when the node has no box, so that texts on one level line
            // up. The image column below works the same way for an index without an image.
            X += Indent;
        }
        if (FImages) {
            if (N->GetImageIndex() >= 0 && N->GetImageIndex() < FImages->GetCount())
                FImages->Draw(C, X, Y + (H - FImages->GetHeight()) / 2, N->GetImageIndex());
            X += FImages->GetWidth() + 2;
        }
        const bool Sel = N == FSelected;
        C->GetBrush()->SetColor(Sel ? clHighlight : GetColor());
        C->GetFont()->SetColor(Sel ? clHighlightText : GetFont()->GetColor());
        C->TextOut(X + 2, Y + 1, N->GetText());
        Y += H;
    }
}

// Selects on the press before passing the message on, so that the mouse handlers run afterwards
// already see the new selection. A right press selects too.
void TCustomTreeView::WndProc(TMessage& Message) {
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_RBUTTONDOWN) {
        const TPoint P = SmallPointToPoint(Message.LParam);
        if (TTreeNode* N = GetNodeAt(P.x, P.y)) {
            // The open box opens or closes its node without selecting it.
            const TRect B = NodeButtonRect(N);
            // The node comes from the row, so x alone needs testing, with 2 pixels of slack on
            // each side. Returning here keeps the press from the inherited handling.
            if (Message.Msg == WM_LBUTTONDOWN && N->GetHasChildren() && P.x >= B.Left - 2 &&
                P.x < B.Right + 2) {
                N->SetExpanded(!N->GetExpanded());
                if (CanFocus()) SetFocus();
                Message.Result = 0;
                return;
            }
            SetSelected(N);
        }
    }
    TCustomControl::WndProc(Message);
}

void TCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Taking the focus would end an edit that is still open, for instance after a press on the
    // node being edited.
    if (CanFocus() && !FEditor) SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomTreeView::DblClick() {
    TCustomControl::DblClick();
    // The first press of the double click has already selected the node under the mouse.
    if (FSelected && FSelected->GetHasChildren()) FSelected->SetExpanded(!FSelected->GetExpanded());
}

void TCustomTreeView::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_F2 && FSelected) {
        BeginEdit(FSelected);
        Key = 0;
        return;
    }
    // Left closes an open node first and moves to the parent on the next press. Right opens the
    // node and stays on it. The key counts as used even if nothing changes.
    if ((Key == VK_LEFT || Key == VK_RIGHT) && FSelected) {
        if (Key == VK_RIGHT && FSelected->GetHasChildren())
            FSelected->SetExpanded(true);
        else if (Key == VK_LEFT && FSelected->GetExpanded() && FSelected->GetHasChildren())
            FSelected->SetExpanded(false);
        else if (Key == VK_LEFT && FSelected->GetParent())
            SetSelected(FSelected->GetParent());
        Key = 0;
        return;
    }
    if (Key != VK_UP && Key != VK_DOWN) return;
    const std::vector<TTreeNode*> Rows = FItems->Visible();
    if (Rows.empty()) return;
    auto It = std::find(Rows.begin(), Rows.end(), FSelected);
    std::ptrdiff_t I = It == Rows.end() ? 0 : It - Rows.begin();
    // Stops at the first and last row. There SetSelected gets the node it already has and raises
    // no OnChange.
    I = std::clamp<std::ptrdiff_t>(I + (Key == VK_DOWN ? 1 : -1), 0,
                                   static_cast<std::ptrdiff_t>(Rows.size()) - 1);
    SetSelected(Rows[static_cast<std::size_t>(I)]);
    Key = 0;
}

void TCustomTreeView::WMGetDlgCode(TMessage& M) {
    // The arrows move the selection, not the focus.
    M.Result = DLGC_WANTARROWS;
}

// Returns false when there is no node, the view is read-only, an edit is already open or OnEditing
// refuses.
bool TCustomTreeView::BeginEdit(TTreeNode* Node) {
    if (!Node || FReadOnly || FEditor) return false;
    bool Allow = true;
    if (OnEditing) OnEditing(this, Node, Allow);
    if (!Allow) return false;
    // Must come before FEditing is set, since SetSelected ends an edit it finds there.
    if (FSelected != Node) SetSelected(Node);
    FEditing = Node;
    if (FRetiredEditor) {
        FRetiredEditor->Free();
        FRetiredEditor = nullptr;
    }
    auto* E = new TTreeInplaceEdit(this);
    FEditor = E;
    const TRect R = NodeTextRect(Node);
    E->SetParent(this);
    // Reaches from the text to the right edge of the view, but is at least 40 wide, so that a node
    // far to the right can still be edited.
    E->SetBounds(R.Left, R.Top, std::max(GetClientWidth() - R.Left, 40), R.Bottom - R.Top + 2);
    E->SetText(Node->GetText());
    E->SelectAll();
    // A view on a form not shown yet edits without the focus.
    TCustomForm* Form = GetParentForm(this);
    if (E->CanFocus() && (!Form || Form->GetVisible())) E->SetFocus();
    return true;
}

void TCustomTreeView::EndEdit(bool Cancel) {
    // Hiding the edit or moving the focus can lead back here through DoExit; either test turns
    // that second call away.
    if (!FEditor || FEnding) return;
    FEnding = true;
    TEdit* E = FEditor;
    TTreeNode* Node = FEditing;
    AnsiString S = E->GetText();
    // Cleared before the handler and the focus change run, so code called from them sees no edit
    // in progress.
    FEditor = nullptr;
    FEditing = nullptr;
    if (!Cancel && Node) {
        // The handler runs before the node changes, so it can still read the old text from the
        // node.
        if (OnEdited) OnEdited(this, Node, S);
        Node->SetText(S);
    }
    // Noted before the edit is hidden. The view takes the focus back if the edit had it; when the
    // user went to another control, the focus stays there.
    const bool HadFocus = E->Focused();
    if (HadFocus && CanFocus()) SetFocus();
    // Ending may run inside the edit's own key or exit handler: it is only
    // hidden now and freed when the next edit starts (or with the view).
    E->SetVisible(false);
    FRetiredEditor = E;
    FEnding = false;
    Invalidate();
}
