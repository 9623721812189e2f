/*
 * Checks the caption parser by turning the node tree it builds into one line of text and comparing
 * that with an expected string. ParseToText restarts the global numbering, parses a caption and
 * hands the tree's root to Describe, which walks it recursively. The table-driven cases go through
 * that path, while the dynamic-text tests add a supplier that the parser asks for more markup. One
 * test looks at node pointers directly, because the text form cannot show parents and roots.
 */
#include "controls/JvLinkLabelParser.h"

#include <gtest/gtest.h>

namespace {

// A compact picture of a tree: B( ... ) for styles, C#rrggbb( ... ),
// L<number>:param( ... ), D<number>( ... ), "text", BR, P, ?tag.
std::string Describe(TNode* Node) {
    std::string S;
    // Joins the children's texts with one blank between them. The blank depends on K being
    // non-empty, so a leading child that describes as nothing would leave no separator behind.
    auto Kids = [&](TParentNode* P) {
        std::string K;
        for (TNode* Child : P->Children)
            K += (K.empty() ? "" : " ") + Describe(Child);
        return "(" + K + ")";
    };
    // The first cast that succeeds names the node. A style other than bold or italic prints as U,
    // so a further style would look like underline here.
    if (auto St = dynamic_cast<TStyleNode*>(Node))
        S = std::string(St->Style == fsBold ? "B" : St->Style == fsItalic ? "I" : "U") + Kids(St);
    else if (auto C = dynamic_cast<TColorNode*>(Node)) {
        // The digits are those of the colour value, whose lowest byte is red: clRed prints as
        // C0000FF. The six digits are a minimum, so a value using the high byte prints eight, and
        // C, eight digits and the terminator still fit in 16 bytes.
        char Buf[16];
        std::snprintf(Buf, sizeof Buf, "C%06X", static_cast<unsigned>(C->Color));
        S = Buf + Kids(C);
    } else if (auto L = dynamic_cast<TLinkNode*>(Node))
        S = "L" + std::to_string(L->Number) + ":" + L->Param + Kids(L);
    else if (auto D = dynamic_cast<TDynamicNode*>(Node))
        S = "D" + std::to_string(D->Number) + Kids(D);
    else if (auto R = dynamic_cast<TRootNode*>(Node))
        S = Kids(R);
    else if (auto T = dynamic_cast<TStringNode*>(Node))
        S = "\"" + T->Text + "\"";
    else if (auto A = dynamic_cast<TActionNode*>(Node))
        S = A->Action == atLineBreak ? "BR" : "P";
    else if (auto U = dynamic_cast<TUnknownNode*>(Node))
        S = "?" + U->Tag;
    // A node that matches none of the casts comes back as an empty string rather than as a
    // failure.
    return S;
}

std::string ParseToText(const AnsiString& Caption, IDynamicNodeHandler* Handler = nullptr) {
    // Link and dynamic numbers come from counters that outlive a parse. Without this call the
    // numbers in the expected strings would depend on which cases ran before.
    ResetCounters();
    TDefaultParser Parser;
    Parser.SetDynamicNodeHandler(Handler);
    auto Tree = Parser.Parse(Caption);
    // The text is built while Tree is still alive; the returned string holds no pointers into it.
    return Describe(Tree->GetRoot());
}

// Tree is the expected Describe text of the whole root, so it has the root's own parentheses
// around it: an empty caption gives "()".
struct ParseCase {
    const char* Caption;
    const char* Tree;
};

class LinkLabelParserTest : public testing::TestWithParam<ParseCase> {};

TEST_P(LinkLabelParserTest, Parses) {
    // One side is a char pointer and the other a std::string, so the comparison is of the
    // characters and not of addresses. The caption is added to the message because the case's
    // index alone says little.
    EXPECT_EQ(GetParam().Tree, ParseToText(GetParam().Caption)) << GetParam().Caption;
}

// For "<b >x" the unknown node prints its tag with the blank, "?b ", and the separator adds a
// second one, hence the two blanks before "x". In "x<linkz" the z is lost, which leaves the tag
// "link" and so a link node without children.
INSTANTIATE_TEST_SUITE_P(
    Captions, LinkLabelParserTest,
    testing::Values(ParseCase{"", "()"},
                    // The about page's caption: one link without a value, CR LF after it.
                    ParseCase{"<link>someone@example.org</link>\r\n", "(L0:(\"someone@example.org\"))"},
                    ParseCase{"<b>Bold <LINK=x>go</link></b> end", "(B(\"Bold \" L0:x(\"go\")) \" end\")"},
                    // A leading end tag ends the parse.
                    ParseCase{"</b>ignored <b>all</b>", "()"}, ParseCase{"a</i>b", "(\"a\")"},
                    // An unknown colour is black; names and numbers are read.
                    ParseCase{"<color=clNoSuchColour>x</color>", "(C000000(\"x\"))"},
                    ParseCase{"<COLOR=clRed>x</color><color=$00FF00>y</color>",
                              "(C0000FF(\"x\") C00FF00(\"y\"))"},
                    // CR LF pairs vanish, a lone LF stays.
                    ParseCase{"a\r\nb\nc", "(\"ab\nc\")"},
                    // A line break's end tag closes the element around it.
                    ParseCase{"<b>x<br></br>y", "(B(\"x\" BR) \"y\")"}, ParseCase{"<p>text", "(P \"text\")"},
                    // Tags are not trimmed; unknown tags keep their text.
                    ParseCase{"<b >x", "(?b  \"x\")"}, ParseCase{"<colorful>x", "(C000000(\"x\"))"},
                    ParseCase{"&lt;b&gt;", "(\"<b>\")"},
                    // An unterminated tag at the end loses its last character.
                    ParseCase{"x<linkz", "(\"x\" L0:())"}, ParseCase{"<", "(?)"}, ParseCase{"</", "()"},
                    ParseCase{"<><//>", "(?)"}, ParseCase{"<i><u>deep", "(I(U(\"deep\")))"},
                    ParseCase{"<link>a</link><link=b>b</link>", "(L0:(\"a\") L1:b(\"b\"))"}));

// Gives markup to dynamic area 0 and nothing to the others, so one caption can cover both answers.
// The base handler passes Source by reference, and whatever is left in it is what the parser
// reads.
class TSupplier : public IDynamicNodeHandler {
public:
    void SupplyDynamicText(AnsiString& Source, TDynamicNode* Node) override {
        EXPECT_TRUE(Source.empty());
        Source = Node->Number == 0 ? "<link=d>dyn</link>" : "";
    }
};

TEST(LinkLabelDynamicTest, SuppliedTextTakesTheNextLinkNumbers) {
    TSupplier Supplier;
    // Numbers are given in document order: "a" takes 0, the link supplied for D0 takes 1 and "z"
    // takes 2. This holds only if the supplied text is parsed when its tag is met and not after
    // the rest of the caption.
    EXPECT_EQ("(L0:(\"a\") D0(L1:d(\"dyn\")) D1() L2:(\"z\"))",
              ParseToText("<link>a</link><dynamic><dynamic><link>z</link>", &Supplier));
    // Without a supplier the dynamic area stays empty.
    EXPECT_EQ("(D0() \"x\")", ParseToText("<dynamic>x"));
}

// Nodes made from supplied text must end up with the outer tree's root and with the dynamic node
// as parent, or lookups that start from a node would leave the tree.
TEST(LinkLabelDynamicTest, MovedNodesTakeTheTreesRoot) {
    TSupplier Supplier;
    ResetCounters();
    TDefaultParser Parser;
    Parser.SetDynamicNodeHandler(&Supplier);
    auto Tree = Parser.Parse("<dynamic>");
    auto Dynamic = dynamic_cast<TDynamicNode*>(Tree->GetRoot()->Children.at(0));
    // The cast gives null for another node type, and the lines below dereference the pointer, so
    // the test has to stop here.
    ASSERT_NE(nullptr, Dynamic);
    TNode* Link = Dynamic->Children.at(0);
    EXPECT_EQ(Tree->GetRoot(), Link->Root);
    // The link's own child is checked too, because the root has to reach the nodes below the first
    // level. The static_cast relies on the supplier's text starting with a link.
    EXPECT_EQ(Tree->GetRoot(), static_cast<TParentNode*>(Link)->Children.at(0)->Root);
    EXPECT_EQ(Dynamic, Link->Parent);
}

TEST(LinkLabelParserTagsTest, Recognition) {
    // Case is ignored and the part from the first = on does not matter, so "Link=a=b" is a link.
    // "bb" shows that the letter b at the start is not enough for bold.
    std::pair<const char*, TTag> Cases[] = {
        {"b", ttBold},           {"I", ttItalic},        {"u", ttUnderline},   {"color=x", ttColor},
        {"COLOR", ttColor},      {"link", ttLink},       {"Link=a=b", ttLink}, {"br", ttLineBreak},
        {"P", ttParagraphBreak}, {"dynamic", ttDynamic}, {"bb", ttUnknown},    {"", ttUnknown}};
    for (auto [Tag, Kind] : Cases)
        EXPECT_EQ(Kind, TDefaultParser::RecognizeTag(Tag)) << Tag;
}

} // namespace
