// The link label's caption as a tree: formatted areas (bold, italic,
// underline, colour, link, dynamic text), text runs, and line or paragraph
// breaks. The parser builds it; layout records in it where each run was
// drawn and where each area starts, and hit tests read those records.
#pragma once

#include "controls/JvLinkLabelTools.h"
#include "platform/vcl/Graphics.h"

#include <memory>
#include <vector>

K_EXCEPTION(ENodeError, EJvException);

class TNode;
class TRootNode;
using TNodeClass = TClass;
using TNodeList = std::vector<TNode*>;
using TRectArray = std::vector<TRect>;

// Type numbers of the exact node classes.
enum TNodeType {
    ntNode,
    ntParentNode,
    ntAreaNode,
    ntStyleNode,
    ntColorNode,
    ntLinkNode,
    ntDynamicNode,
    ntRootNode,
    ntStringNode,
    ntActionNode,
    ntUnknownNode
};

// Link states and the colour markers a link answers instead of a colour.
enum TLinkState { lsNormal, lsClicked, lsHot };
constexpr TColor clLinkNormal = TColorOf(0x80000400);
constexpr TColor clLinkClicked = TColorOf(0x80000401);
constexpr TColor clLinkHot = TColorOf(0x80000402);

enum TActionType { atLineBreak, atParagraphBreak };

struct TWordInfo {
    bool EndsWithSpace = false;
    Integer SpaceWidth = 0;
    Integer Width = 0;
};
using TWordInfoArray = std::vector<TWordInfo>;

class TNode : public TObject {
    K_CLASS(TNode, TObject)
public:
    TNode() = default;
    // Raises ENodeError for a class outside the tree's family.
    TNodeType GetNodeType() const;
    TNode* Parent = nullptr;
    TNode* Root = nullptr;
};

class TTopLevelNodeEnumerator;

class TParentNode : public TNode {
    K_CLASS(TParentNode, TNode)
public:
    TParentNode() = default;
    ~TParentNode() override;
    void AddChild(TNode* Child, TNode* ARoot);
    // Frees the children (when owned), last first, and empties the list.
    void FreeChildren();
    std::unique_ptr<TTopLevelNodeEnumerator> EnumerateNodes(TNodeClass NodeClass);
    // The first node of the class in document order, or null.
    TNode* FirstNodeOfClass(TNodeClass NodeClass);

    TNodeList Children;
    bool OwnsChildren = true;
};

class TRectEnumerator;

class TAreaNode : public TParentNode {
    K_CLASS(TAreaNode, TParentNode)
public:
    TAreaNode() = default;
    virtual TFontStyles GetStyles() { return Styles; }
    virtual TColor GetColor() { return Color; }
    // Whether a node of the class found by the top-level enumerator of the
    // subtree is an area that contains Point.
    virtual bool HitTestClass(const TPoint& Point, TNodeClass NodeClass);
    std::unique_ptr<TRectEnumerator> EnumerateRects();
    AnsiString AreaText();
    bool ContainsPoint(const TPoint& Point);
    TAreaNode* NodeAtPoint(const TPoint& Point, TNodeClass NodeClass);

    TPoint StartPos{0, 0};
    TFontStyles Styles;
    TColor Color = 0;
};

class TStyleNode : public TAreaNode {
    K_CLASS(TStyleNode, TAreaNode)
public:
    explicit TStyleNode(TFontStyle AStyle) : Style(AStyle) {}
    TFontStyle Style;
};

class TColorNode : public TAreaNode {
    K_CLASS(TColorNode, TAreaNode)
public:
    // clNone (an unreadable colour) gives black.
    explicit TColorNode(TColor AColor);
};

class TLinkNode : public TAreaNode {
    K_CLASS(TLinkNode, TAreaNode)
public:
    explicit TLinkNode(const AnsiString& AParam);
    // The state's marker, not a colour.
    TColor GetColor() override;
    const AnsiString& GetParam() const { return Param; }
    void SetParam(const AnsiString& Value) { Param = Value; }

    TLinkState State = lsNormal;
    Integer Number = 0;
    AnsiString Param;
};

class TDynamicNode : public TAreaNode {
    K_CLASS(TDynamicNode, TAreaNode)
public:
    TDynamicNode();
    Integer Number = 0;
};

class TRootNode : public TAreaNode {
    K_CLASS(TRootNode, TAreaNode)
public:
    TRootNode() = default;
    // Links are answered from LinkRects alone when it holds any.
    bool HitTestClass(const TPoint& Point, TNodeClass NodeClass) override;
    void CollectLinkRects();
    TRectArray LinkRects;
};

class TStringNode : public TNode {
    K_CLASS(TStringNode, TNode)
public:
    // "&lt;" and "&gt;" become "<" and ">"; nothing else is an entity.
    explicit TStringNode(const AnsiString& AText);
    void AddRect(const TRect& R) { Rects.push_back(R); }
    void ClearRects() { Rects.clear(); }
    void AddWordInfo(bool EndsWithSpace, Integer SpaceWidth, Integer Width);
    void ClearWordInfo() { WordInfo.clear(); }
    bool HasWordInfo(Integer Index) const { return Index < static_cast<Integer>(WordInfo.size()); }
    // Raises ENodeError beyond the last index.
    const TWordInfo& GetWordInfo(Integer Index) const;
    bool ContainsPoint(const TPoint& Point) const;

    AnsiString Text;
    TRectArray Rects;
    TWordInfoArray WordInfo;
    bool Continued = false;
};

class TActionNode : public TNode {
    K_CLASS(TActionNode, TNode)
public:
    explicit TActionNode(TActionType AAction) : Action(AAction) {}
    TActionType Action;
};

class TUnknownNode : public TNode {
    K_CLASS(TUnknownNode, TNode)
public:
    explicit TUnknownNode(const AnsiString& ATag) : Tag(ATag) {}
    AnsiString Tag;
};

// Every node of a class in a subtree, in document order, without looking
// inside a node that matched.
class TTopLevelNodeEnumerator {
public:
    TTopLevelNodeEnumerator(TNode* Start, TNodeClass NodeClass);
    bool HasNext() const { return FIndex < FNodes.size(); }
    // Raises ENodeError when none is left.
    TNode* GetNext();
    void Reset() { FIndex = 0; }

private:
    void Collect(TNode* Node, TNodeClass NodeClass);
    std::vector<TNode*> FNodes;
    size_t FIndex = 0;
};

class TRectEnumerator {
public:
    explicit TRectEnumerator(std::unique_ptr<TRectList> List) : FList(std::move(List)) {}
    bool HasNext() const { return FIndex < FList->Count(); }
    // Raises ENodeError when none is left.
    TRect GetNext();
    void Reset() { FIndex = 0; }

private:
    std::unique_ptr<TRectList> FList;
    Integer FIndex = 0;
};

class TNodeTree : public TObject {
    K_CLASS(TNodeTree, TObject)
public:
    // A new root has no styles and the window-text colour.
    TNodeTree();
    ~TNodeTree() override;
    TRootNode* GetRoot() const { return FRoot; }
    TAreaNode* NodeAtPoint(const TPoint& Point, TNodeClass NodeClass) {
        return FRoot->NodeAtPoint(Point, NodeClass);
    }
    std::unique_ptr<TTopLevelNodeEnumerator> EnumerateNodes(TNodeClass NodeClass) {
        return FRoot->EnumerateNodes(NodeClass);
    }
    bool HitTestClass(const TPoint& Point, TNodeClass NodeClass) {
        return FRoot->HitTestClass(Point, NodeClass);
    }

private:
    TRootNode* FRoot;
};

// Link and dynamic numbers restart at 0 for the next caption.
void ResetCounters();
