/*
 * Holds the caption's nodes and answers questions about them by walking the tree depth first.
 * Parents own their children, and the tree owns the root, so deleting the tree frees the nodes
 * below it. Hit tests go down to the string nodes and compare the point with the rectangles layout
 * stored there, so they find nothing before the first layout. The enumerators take their list when
 * they are made and do not follow later changes to the tree.
 */
#include "controls/JvLinkLabelTree.h"

namespace {

// Shared by every tree; the label resets them before it parses a caption.
Integer LinkCounter = 0;
Integer DynamicCounter = 0;

// Appends the runs in document order; Node itself may be a run. Breaks and unknown nodes add
// nothing.
void CollectStrings(TNode* Node, std::vector<TStringNode*>& Out) {
    if (auto S = dynamic_cast<TStringNode*>(Node)) {
        Out.push_back(S);
    } else if (auto P = dynamic_cast<TParentNode*>(Node)) {
        for (TNode* Child : P->Children)
            CollectStrings(Child, Out);
    }
}

} // namespace

// Has to run before the new nodes are made, since the link and dynamic constructors take their
// numbers from these counters.
void ResetCounters() {
    LinkCounter = 0;
    DynamicCounter = 0;
}

TNodeType TNode::GetNodeType() const {
    static const std::pair<TClass, TNodeType> Types[] = {{TNode::ClassRef(), ntNode},
                                                         {TParentNode::ClassRef(), ntParentNode},
                                                         {TAreaNode::ClassRef(), ntAreaNode},
                                                         {TStyleNode::ClassRef(), ntStyleNode},
                                                         {TColorNode::ClassRef(), ntColorNode},
                                                         {TLinkNode::ClassRef(), ntLinkNode},
                                                         {TDynamicNode::ClassRef(), ntDynamicNode},
                                                         {TRootNode::ClassRef(), ntRootNode},
                                                         {TStringNode::ClassRef(), ntStringNode},
                                                         {TActionNode::ClassRef(), ntActionNode},
                                                         {TUnknownNode::ClassRef(), ntUnknownNode}};
    // Compares the exact class, so a class derived from one in the table is not found and raises
    // the error.
    for (auto [Class, Type] : Types)
        if (ClassType() == Class) return Type;
    throw ENodeError("TNode.GetNodeType: Unknown class");
}

TParentNode::~TParentNode() {
    FreeChildren();
}

// ARoot is stored as given, not worked out from this node. The text handler reads the drawing
// origin from the Root of a run, so a null root means an origin of 0, 0.
void TParentNode::AddChild(TNode* Child, TNode* ARoot) {
    Children.push_back(Child);
    Child->Parent = this;
    Child->Root = ARoot;
}

void TParentNode::FreeChildren() {
    // Without ownership the list is just emptied and the nodes live on.
    if (OwnsChildren)
        for (auto I = Children.rbegin(); I != Children.rend(); ++I)
            delete *I;
    Children.clear();
}

std::unique_ptr<TTopLevelNodeEnumerator> TParentNode::EnumerateNodes(TNodeClass NodeClass) {
    return std::make_unique<TTopLevelNodeEnumerator>(this, NodeClass);
}

TNode* TParentNode::FirstNodeOfClass(TNodeClass NodeClass) {
    for (TNode* Child : Children) {
        // A child is tested before its own children, which gives document order. The node the
        // search starts from is not tested itself.
        if (Child->InheritsFrom(NodeClass)) return Child;
        if (auto P = dynamic_cast<TParentNode*>(Child))
            if (TNode* Found = P->FirstNodeOfClass(NodeClass)) return Found;
    }
    return nullptr;
}

bool TAreaNode::HitTestClass(const TPoint& Point, TNodeClass NodeClass) {
    TTopLevelNodeEnumerator E(this, NodeClass);
    while (E.HasNext()) {
        // A class that is not an area, such as TStringNode, gives null here and so no hit.
        auto Area = dynamic_cast<TAreaNode*>(E.GetNext());
        if (Area && Area->ContainsPoint(Point)) return true;
    }
    return false;
}

std::unique_ptr<TRectEnumerator> TAreaNode::EnumerateRects() {
    auto List = std::make_unique<TRectList>();
    std::vector<TStringNode*> Strings;
    CollectStrings(this, Strings);
    for (TStringNode* S : Strings)
        for (const TRect& R : S->Rects)
            List->Add(R);
    return std::make_unique<TRectEnumerator>(std::move(List));
}

// Joins the runs without a separator: two runs with a line break between them come out as one
// piece.
AnsiString TAreaNode::AreaText() {
    std::vector<TStringNode*> Strings;
    CollectStrings(this, Strings);
    AnsiString Text;
    for (TStringNode* S : Strings)
        Text += S->Text;
    return Text;
}

bool TAreaNode::ContainsPoint(const TPoint& Point) {
    std::vector<TStringNode*> Strings;
    CollectStrings(this, Strings);
    for (TStringNode* S : Strings)
        if (S->ContainsPoint(Point)) return true;
    return false;
}

// Finds the area of the class by going down through the areas that contain Point. For a link
// inside bold text, the bold area contains the point but is no link, so the search goes on inside
// it and returns the link. This node itself is not a candidate.
TAreaNode* TAreaNode::NodeAtPoint(const TPoint& Point, TNodeClass NodeClass) {
    TAreaNode* Result = nullptr;
    TTopLevelNodeEnumerator E(this, TAreaNode::ClassRef());
    while (E.HasNext()) {
        auto Area = static_cast<TAreaNode*>(E.GetNext());
        if (!Area->ContainsPoint(Point)) continue;
        if (Area->InheritsFrom(NodeClass)) return Area;
        Result = Area->NodeAtPoint(Point, NodeClass);
    }
    return Result;
}

// GetColor reads Color before it is assigned here, while it still holds the 0 set by TAreaNode.
TColorNode::TColorNode(TColor AColor) {
    // Unreadable: the colour a new node answers, which is black.
    Color = AColor == clNone ? GetColor() : AColor;
}

TLinkNode::TLinkNode(const AnsiString& AParam) : Number(LinkCounter++), Param(AParam) {}

TColor TLinkNode::GetColor() {
    switch (State) {
    case lsClicked:
        return clLinkClicked;
    case lsHot:
        return clLinkHot;
    default:
        return clLinkNormal;
    }
}

TDynamicNode::TDynamicNode() : Number(DynamicCounter++) {}

bool TRootNode::HitTestClass(const TPoint& Point, TNodeClass NodeClass) {
    // The stored rectangles are those of the last CollectLinkRects. While there are none, the tree
    // is walked instead.
    if (NodeClass == TLinkNode::ClassRef() && !LinkRects.empty()) {
        for (const TRect& R : LinkRects)
            if (TGraphicTools::PointInRect(R, Point)) return true;
        return false;
    }
    return TAreaNode::HitTestClass(Point, NodeClass);
}

// Copies the rectangles as they are now, so it has to run again after a layout for the hit test to
// follow the new positions.
void TRootNode::CollectLinkRects() {
    LinkRects.clear();
    TTopLevelNodeEnumerator E(this, TLinkNode::ClassRef());
    while (E.HasNext()) {
        auto Rects = static_cast<TAreaNode*>(E.GetNext())->EnumerateRects();
        while (Rects->HasNext())
            LinkRects.push_back(Rects->GetNext());
    }
}

TStringNode::TStringNode(const AnsiString& AText) : Text(AText) {
    TStringTools::ReplaceAll("&lt;", "<", Text);
    TStringTools::ReplaceAll("&gt;", ">", Text);
}

// Entries have to be added in word order, since the text handler reads word N at index N - 1.
void TStringNode::AddWordInfo(bool EndsWithSpace, Integer SpaceWidth, Integer Width) {
    WordInfo.push_back(TWordInfo{EndsWithSpace, SpaceWidth, Width});
}

const TWordInfo& TStringNode::GetWordInfo(Integer Index) const {
    // Negative indexes are refused here; HasWordInfo checks the upper end alone.
    if (Index < 0 || Index >= static_cast<Integer>(WordInfo.size()))
        throw ENodeError("TStringNode.GetWordInfo: Index out of bounds");
    return WordInfo[Index];
}

bool TStringNode::ContainsPoint(const TPoint& Point) const {
    for (const TRect& R : Rects)
        if (TGraphicTools::PointInRect(R, Point)) return true;
    return false;
}

// Start itself is not tested, and a Start without children gives an empty list. The list holds
// bare pointers, so the nodes must outlive the enumerator.
TTopLevelNodeEnumerator::TTopLevelNodeEnumerator(TNode* Start, TNodeClass NodeClass) {
    if (auto P = dynamic_cast<TParentNode*>(Start))
        for (TNode* Child : P->Children)
            Collect(Child, NodeClass);
}

void TTopLevelNodeEnumerator::Collect(TNode* Node, TNodeClass NodeClass) {
    if (Node->InheritsFrom(NodeClass)) {
        FNodes.push_back(Node);
        // A matching node hides what is below it: a link inside another link is not listed.
        return;
    }
    if (auto P = dynamic_cast<TParentNode*>(Node))
        for (TNode* Child : P->Children)
            Collect(Child, NodeClass);
}

TNode* TTopLevelNodeEnumerator::GetNext() {
    if (!HasNext()) throw ENodeError("No more nodes to return");
    return FNodes[FIndex++];
}

TRect TRectEnumerator::GetNext() {
    if (!HasNext()) throw ENodeError("No more records to return");
    return (*FList)[FIndex++];
}

TNodeTree::TNodeTree() : FRoot(new TRootNode) {
    FRoot->Color = clWindowText;
}

TNodeTree::~TNodeTree() {
    delete FRoot;
}
