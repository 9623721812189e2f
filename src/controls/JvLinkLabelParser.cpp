/*
 * Builds a node tree from a tagged caption in one recursive pass. TElementEnumerator cuts the text
 * into begin tags, end tags and text runs, and ParseNode turns them into children, calling itself
 * for tags that hold content. Dynamic nodes are filled during the same pass: the handler's text
 * goes through a second parser and the resulting nodes are moved into the tree. The recursion
 * levels share their read position through FEnumerator, which is set for the length of a Parse.
 */
#include "controls/JvLinkLabelParser.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

namespace {

// Kept in the order of TTag, because RecognizeTag casts the index. An entry ending in "=" is also
// recognised without a value.
const char* const TagTable[] = {"B", "I", "U", "COLOR=", "LINK=", "BR", "P", "DYNAMIC"};

// The value after the first "=", as written; empty without one.
AnsiString TagValue(const AnsiString& TagText) {
    // "LINK=a=b" gives "a=b", since only the first "=" splits.
    auto Pos = TagText.find('=');
    return Pos == AnsiString::npos ? AnsiString() : TagText.substr(Pos + 1);
}

} // namespace

void TElementEnumerator::GetNextElement(TElement& Element, bool Advance) {
    if (AtEnd()) throw EParserError("TElementEnumerator.GetNextElement: No more elements to return");
    // A peek followed by a take scans the element once: the second call finds FPos unchanged and
    // uses the cache.
    if (FPos != FCachedPos) {
        const Integer Len = static_cast<Integer>(FText.size());
        auto At = [&](Integer P) { return FText[static_cast<size_t>(P - 1)]; };
        TElement E;
        Integer Next;
        if (FPos + 1 <= Len && At(FPos) == '<' && At(FPos + 1) == '/') {
            E.Kind = ekEndTag;
        } else if (At(FPos) == '<') {
            E.Kind = ekBeginTag;
        } else {
            E.Kind = ekText;
        }
        if (E.Kind == ekText) {
            Integer P = FPos;
            while (P <= Len && At(P) != '<')
                ++P;
            E.Text = FText.substr(static_cast<size_t>(FPos - 1), static_cast<size_t>(P - FPos));
            Next = P;
        } else {
            // For "</B>x" read from position 1, Start is 3, the scan stops at 4, the text is "B"
            // and reading goes on at 5.
            Integer Start = FPos + (E.Kind == ekEndTag ? 2 : 1);
            // The scan stops at ">" or at the last position; an unterminated
            // tag at the end therefore loses its last character.
            Integer P = Start;
            while (P < Len && At(P) != '>')
                ++P;
            if (P > Len) P = Len + 1; // a lone "<" or "</" at the very end
            E.Text = P > Start ? FText.substr(static_cast<size_t>(Start - 1), static_cast<size_t>(P - Start))
                               : AnsiString();
            Next = P + 1;
        }
        FCached = E;
        FCachedPos = FPos;
        FNextPos = Next;
    }
    Element = FCached;
    if (Advance) FPos = FNextPos;
}

TTag TDefaultParser::RecognizeTag(const AnsiString& TagText) {
    AnsiString Upper = AnsiUpperCase(TagText);
    for (int I = 0; I < ttUnknown; ++I) {
        AnsiString Entry = TagTable[I];
        // Entries without "=" must match in full, so "BR" isn't taken for "B".
        if (Upper == Entry) return static_cast<TTag>(I);
        if (Entry.back() == '=') {
            AnsiString Name = Entry.substr(0, Entry.size() - 1);
            if (Upper.compare(0, Name.size(), Name) == 0 && Upper.size() >= Name.size())
                return static_cast<TTag>(I);
        }
    }
    return ttUnknown;
}

TNode* TDefaultParser::CreateNodeForTag(const AnsiString& TagText) {
    switch (RecognizeTag(TagText)) {
    case ttBold:
        return new TStyleNode(fsBold);
    case ttItalic:
        return new TStyleNode(fsItalic);
    case ttUnderline:
        return new TStyleNode(fsUnderline);
    case ttColor: {
        TColor Color;
        try {
            // A value that can't be read as a colour becomes clNone, so a bad tag doesn't stop the
            // parse.
            Color = StringToColor(TagValue(TagText));
        } catch (const Exception&) {
            Color = clNone;
        }
        return new TColorNode(Color);
    }
    case ttLink:
        return new TLinkNode(TagValue(TagText));
    case ttLineBreak:
        return new TActionNode(atLineBreak);
    case ttParagraphBreak:
        return new TActionNode(atParagraphBreak);
    case ttDynamic:
        return new TDynamicNode;
    default:
        return new TUnknownNode(TagText);
    }
}

std::unique_ptr<TNodeTree> TDefaultParser::Parse(const AnsiString& Text) {
    auto Tree = std::make_unique<TNodeTree>();
    TElementEnumerator Enumerator(TStringTools::RemoveCRLF(Text));
    // A dynamic text handler may set a caption and so start another Parse on this parser. The
    // guard puts the outer enumerator back, also after an exception.
    TElementEnumerator* Saved = FEnumerator;
    FEnumerator = &Enumerator;
    ScopeGuard Restore([&] { FEnumerator = Saved; });
    ParseNode(Tree->GetRoot());
    return Tree;
}

std::unique_ptr<TNodeTree> TDefaultParser::ParseStrings(TStrings* Strings) {
    return Parse(Strings->GetText());
}

// Adds children to Node up to the end tag that closes it, and takes that tag as well. In
// "a<B>b</B>c" the inner call takes "b" and "</B>", and the outer one goes on with "c".
void TDefaultParser::ParseNode(TParentNode* Node) {
    TElement Element;
    while (!FEnumerator->AtEnd()) {
        FEnumerator->PeekElement(Element);
        if (Element.Kind == ekEndTag) break;
        FEnumerator->TakeElement(Element);
        TNode* Child;
        if (Element.Kind == ekBeginTag)
            Child = CreateNodeForTag(Element.Text);
        else if (Element.Kind == ekText)
            Child = new TStringNode(Element.Text);
        else
            throw EParserError("TDefaultParser.ParseNode: Unsupported state");
        Node->AddChild(Child, dynamic_cast<TRootNode*>(Node) ? Node : Node->Root);
        // Tested first because a dynamic node is a parent node too; otherwise the caption text
        // after the tag would become its content.
        if (auto Dynamic = dynamic_cast<TDynamicNode*>(Child)) {
            FillDynamicNode(Dynamic);
        } else if (Element.Kind == ekBeginTag) {
            if (auto Parent = dynamic_cast<TParentNode*>(Child)) ParseNode(Parent);
        }
    }
    if (!FEnumerator->AtEnd()) FEnumerator->TakeElement(Element);
}

void TDefaultParser::FillDynamicNode(TDynamicNode* Node) {
    if (!FHandler) return;
    AnsiString Source;
    FHandler->SupplyDynamicText(Source, Node);
    if (!Source.empty()) ParseDynamicText(Node, Source);
}

namespace {

// Nodes below the moved ones still refer to the temporary root, which is deleted when
// ParseDynamicText returns, so the whole branch is updated.
void SetRoots(TNode* Node, TNode* Root) {
    Node->Root = Root;
    if (auto P = dynamic_cast<TParentNode*>(Node))
        for (TNode* Child : P->Children)
            SetRoots(Child, Root);
}

} // namespace

void TDefaultParser::ParseDynamicText(TParentNode* Node, const AnsiString& Text) {
    // A parser without a supplier: dynamic text cannot nest.
    TDefaultParser Inner;
    std::unique_ptr<TNodeTree> Tree = Inner.Parse(Text);
    TRootNode* Root = Tree->GetRoot();
    // The nodes move to Node, so the temporary tree must not delete them when it goes out of
    // scope.
    Root->OwnsChildren = false;
    for (TNode* Child : Root->Children) {
        Node->AddChild(Child, Node->Root);
        SetRoots(Child, Node->Root);
    }
    Root->Children.clear();
}
