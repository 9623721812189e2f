// The link label's tag parser: reads a caption once into a node tree. It is
// lenient: every caption parses, and an unknown tag becomes a node that
// draws nothing.
//
// Grammar that follows from the reading rules:
//   <B> <I> <U> <COLOR=value> <LINK> <LINK=value> open an element (names in
//   any case, values as written, nothing trimmed); any end tag closes the
//   innermost open element whatever its name, and one with nothing open
//   ends the parse; <BR>, <P>, <DYNAMIC> and unknown tags take no content;
//   elements still open at the end are closed there; CR LF pairs vanish;
//   "&lt;" and "&gt;" are the only entities.
#pragma once

#include "controls/JvLinkLabelTree.h"

class TStrings;

enum TElementKind { ekBeginTag, ekEndTag, ekText };

struct TElement {
    TElementKind Kind = ekText;
    AnsiString Text;
};

// Tag kinds, in table order.
enum TTag {
    ttBold,
    ttItalic,
    ttUnderline,
    ttColor,
    ttLink,
    ttLineBreak,
    ttParagraphBreak,
    ttDynamic,
    ttUnknown
};

// Fills a dynamic area with text when a caption is parsed.
class IDynamicNodeHandler {
public:
    virtual ~IDynamicNodeHandler() = default;
    // Source comes in empty; the handler may fill it.
    virtual void SupplyDynamicText(AnsiString& Source, TDynamicNode* Node) = 0;
};

class TElementEnumerator {
public:
    explicit TElementEnumerator(const AnsiString& Text) : FText(Text) {}
    bool AtEnd() const { return FPos > static_cast<Integer>(FText.size()); }
    // Both raise EParserError at the end.
    void PeekElement(TElement& Element) { GetNextElement(Element, false); }
    void TakeElement(TElement& Element) { GetNextElement(Element, true); }

private:
    void GetNextElement(TElement& Element, bool Advance);
    AnsiString FText;
    Integer FPos = 1; // 1-based read position
    Integer FCachedPos = -1;
    TElement FCached;
    Integer FNextPos = 0;
};

class TDefaultParser {
public:
    virtual ~TDefaultParser() = default;
    // A new tree that the caller owns.
    std::unique_ptr<TNodeTree> Parse(const AnsiString& Text);
    std::unique_ptr<TNodeTree> ParseStrings(TStrings* Strings);
    void SetDynamicNodeHandler(IDynamicNodeHandler* Handler) { FHandler = Handler; }
    // Parses Text with a parser of its own and moves the result under Node.
    void ParseDynamicText(TParentNode* Node, const AnsiString& Text);
    static TTag RecognizeTag(const AnsiString& TagText);

protected:
    virtual TNode* CreateNodeForTag(const AnsiString& TagText);

private:
    void ParseNode(TParentNode* Node);
    void FillDynamicNode(TDynamicNode* Node);
    IDynamicNodeHandler* FHandler = nullptr;
    TElementEnumerator* FEnumerator = nullptr;
};
