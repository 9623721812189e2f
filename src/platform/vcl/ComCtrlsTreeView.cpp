// The tree view: its nodes, their rows, selection by mouse and keys.
#include "platform/vcl/ComCtrls.h"

#include "platform/vcl/Graphics.h"

#include <algorithm>

namespace {

constexpr int Indent = 16;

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

TTreeNode::~TTreeNode() {
    for (TTreeNode* C : FChildren)
        delete C;
}

Integer TTreeNode::GetLevel() const {
    Integer L = 0;
    for (const TTreeNode* P = FParent; P != nullptr; P = P->FParent)
        ++L;
    return L;
}

TTreeNodes::~TTreeNodes() {
    for (TTreeNode* N : FRoots)
        delete N;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const AnsiString& S) {
    TTreeNode* Parent = Sibling != nullptr ? Sibling->GetParent() : nullptr;
    if (Parent != nullptr) return AddChild(Parent, S);
    auto* N = new TTreeNode(nullptr, S);
    FRoots.push_back(N);
    FOwner->Invalidate();
    return N;
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const AnsiString& S) {
    if (Parent == nullptr) return Add(nullptr, S);
    auto* N = new TTreeNode(Parent, S);
    Parent->FChildren.push_back(N);
    FOwner->Invalidate();
    return N;
}

void TTreeNodes::Clear() {
    FOwner->NodeDeleted(nullptr);
    for (TTreeNode* N : FRoots)
        delete N;
    FRoots.clear();
    FOwner->Invalidate();
}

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

std::vector<TTreeNode*> TTreeNodes::Visible() const {
    std::vector<TTreeNode*> Out;
    Collect(FRoots, Out);
    return Out;
}

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TTreeNodes>(this)) {
    SetBounds(GetLeft(), GetTop(), 121, 97);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomTreeView::~TCustomTreeView() {
    FSelected = nullptr;
    FItems.reset();
}

void TCustomTreeView::NodeDeleted(TTreeNode*) {
    // Nodes go only all at once (Clear): the selection goes with them.
    FSelected = nullptr;
}

void TCustomTreeView::SetSelected(TTreeNode* Value) {
    if (Value == FSelected) return;
    FSelected = Value;
    Invalidate();
    if (OnChange) OnChange(this);
}

Integer TCustomTreeView::GetRowHeight() {
    return std::max(GetCanvas()->TextHeight("Wg") + 2, 8);
}

TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y) {
    if (X < 0 || Y < 0) return nullptr;
    const std::vector<TTreeNode*> Rows = FItems->Visible();
    const std::size_t Row = static_cast<std::size_t>(Y / GetRowHeight());
    return Row < Rows.size() ? Rows[Row] : nullptr;
}

void TCustomTreeView::Paint() {
    TCanvas* C = GetCanvas();
    C->GetBrush()->SetColor(GetColor());
    C->FillRect(GetClientRect());
    const int H = GetRowHeight();
    int Y = 0;
    for (TTreeNode* N : FItems->Visible()) {
        const int X = 2 + N->GetLevel() * Indent;
        const bool Sel = N == FSelected;
        C->GetBrush()->SetColor(Sel ? clHighlight : GetColor());
        C->GetFont()->SetColor(Sel ? clHighlightText : GetFont()->GetColor());
        C->TextOut(X, Y + 1, N->GetText());
        Y += H;
    }
}

void TCustomTreeView::WndProc(TMessage& Message) {
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_RBUTTONDOWN) {
        const TPoint P = SmallPointToPoint(Message.LParam);
        if (TTreeNode* N = GetNodeAt(P.x, P.y)) SetSelected(N);
    }
    TCustomControl::WndProc(Message);
}

void TCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus()) SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomTreeView::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key != VK_UP && Key != VK_DOWN) return;
    const std::vector<TTreeNode*> Rows = FItems->Visible();
    if (Rows.empty()) return;
    auto It = std::find(Rows.begin(), Rows.end(), FSelected);
    std::ptrdiff_t I = It == Rows.end() ? 0 : It - Rows.begin();
    I = std::clamp<std::ptrdiff_t>(I + (Key == VK_DOWN ? 1 : -1), 0,
                                   static_cast<std::ptrdiff_t>(Rows.size()) - 1);
    SetSelected(Rows[static_cast<std::size_t>(I)]);
    Key = 0;
}

void TCustomTreeView::WMGetDlgCode(TMessage& M) {
    // The arrows move the selection, not the focus.
    M.Result = DLGC_WANTARROWS;
}
