/*
 * Checks the node tree without parser or renderer: type numbers, text conversion, colours, lookups
 * and hit tests. Nodes are built by hand and, where a test needs positions, get their rectangles
 * by hand too, which in the program is the painter's work. Links take their numbers from a shared
 * counter as they are constructed, so a test that looks at numbers resets it first.
 */
#include "controls/JvLinkLabelTree.h"

#include <gtest/gtest.h>

namespace {

// Pins the type number of each node class. The class name goes into the message, since a number
// alone would not tell which entry failed.
TEST(LinkLabelTreeTest, NodeTypeNumbers) {
    TStyleNode Style(fsBold);
    TColorNode Color(clRed);
    TLinkNode Link("");
    TDynamicNode Dynamic;
    TRootNode Root;
    TStringNode Run("x");
    TActionNode Action(atLineBreak);
    TUnknownNode Unknown("X");
    TNode Node;
    TParentNode Parent;
    TAreaNode Area;
    std::pair<TNode*, int> Cases[] = {{&Node, 0},  {&Parent, 1}, {&Area, 2},    {&Style, 3},
                                      {&Color, 4}, {&Link, 5},   {&Dynamic, 6}, {&Root, 7},
                                      {&Run, 8},   {&Action, 9}, {&Unknown, 10}};
    for (auto [N, Type] : Cases)
        EXPECT_EQ(Type, N->GetNodeType()) << N->ClassName();
    // For a link this is not a plain colour but a value that follows State: it grows by 1 when
    // clicked and by 2 when hot.
    EXPECT_EQ(0x80000400u, static_cast<std::uint32_t>(Link.GetColor()));
    Link.State = lsClicked;
    EXPECT_EQ(0x80000401u, static_cast<std::uint32_t>(Link.GetColor()));
    Link.State = lsHot;
    EXPECT_EQ(0x80000402u, static_cast<std::uint32_t>(Link.GetColor()));
}

TEST(LinkLabelTreeTest, Entities) {
    // The replacement is case-sensitive, so "&LT;" stays. "&amp;lt;" also stays, because the
    // ampersand entity is not converted and the text holds no "&lt;".
    struct Case {
        const char* In;
        const char* Out;
    } Cases[] = {
        {"a &lt;b&gt; c", "a <b> c"}, {"&LT;&GT;", "&LT;&GT;"}, {"&amp;lt;", "&amp;lt;"}, {"&lt;&lt;", "<<"}};
    for (const Case& C : Cases)
        EXPECT_EQ(C.Out, TStringNode(C.In).Text);
}

TEST(LinkLabelTreeTest, ToolsAreNotMadeAndRectEdgesCount) {
    EXPECT_THROW(TStringTools(), EGenericToolsError);
    // Unlike the usual rectangle rule, the right and bottom edges belong to the area: (10, 5) is
    // inside and x = 11 is the first miss.
    TRect R{0, 0, 10, 5};
    for (TPoint P : {TPoint{10, 5}, TPoint{0, 0}, TPoint{10, 0}})
        EXPECT_TRUE(TGraphicTools::PointInRect(R, P));
    EXPECT_FALSE(TGraphicTools::PointInRect(R, TPoint{11, 5}));
    // Only the pair is removed: the lone CR after b and the lone LF after c both stay.
    EXPECT_EQ("ab\rc\nd", TStringTools::RemoveCRLF("a\r\nb\rc\nd\r\n"));
}

TEST(LinkLabelTreeTest, ColorNodeOfUnreadableColourIsBlack) {
    EXPECT_EQ(0, TColorNode(clNone).Color);
    EXPECT_EQ(clRed, TColorNode(clRed).Color);
}

TEST(LinkLabelTreeTest, LookupsAndHitTests) {
    ResetCounters();
    TNodeTree Tree;
    TRootNode* Root = Tree.GetRoot();
    // The nodes are made with new and handed to the tree through AddChild; the test deletes none
    // of them. The second argument gives the root that each node will refer to.
    auto Bold = new TStyleNode(fsBold);
    Root->AddChild(Bold, Root);
    auto BoldRun = new TStringNode("bold");
    Bold->AddChild(BoldRun, Root);
    auto Italic = new TStyleNode(fsItalic);
    Root->AddChild(Italic, Root);
    Italic->AddChild(new TStringNode("it"), Root);
    auto Link = new TLinkNode("p");
    Root->AddChild(Link, Root);
    auto LinkRun = new TStringNode("go");
    Link->AddChild(LinkRun, Root);
    EXPECT_EQ(0, Link->Number);
    // The search goes below the root's direct children: the first run in document order sits
    // inside the bold node.
    EXPECT_EQ(BoldRun, Root->FirstNodeOfClass(TStringNode::ClassRef()));
    // Stands in for a paint, so that the link covers a known area.
    LinkRun->AddRect(TRect{50, 0, 60, 10});
    // With no collected rectangles every link node is asked.
    EXPECT_TRUE(Tree.HitTestClass(TPoint{60, 10}, TLinkNode::ClassRef()));
    EXPECT_FALSE(Tree.HitTestClass(TPoint{61, 10}, TLinkNode::ClassRef()));
    EXPECT_EQ(Link, Tree.NodeAtPoint(TPoint{55, 5}, TLinkNode::ClassRef()));
    Root->CollectLinkRects();
    // The link has one run with one rectangle, so one is collected.
    ASSERT_EQ(1u, Root->LinkRects.size());
    EXPECT_EQ("go", Link->AreaText());
    EXPECT_EQ("boldit"
              "go",
              Root->AreaText());
    // The enumerator throws at the end instead of returning an empty rectangle, so callers ask
    // HasNext first.
    auto Rects = Link->EnumerateRects();
    ASSERT_TRUE(Rects->HasNext());
    EXPECT_EQ((TRect{50, 0, 60, 10}), Rects->GetNext());
    EXPECT_THROW(Rects->GetNext(), ENodeError);
    // No layout has split this run into words, so even index 0 is out of range.
    EXPECT_THROW(LinkRun->GetWordInfo(0), ENodeError);
    // A new caption numbers its links from 0 again.
    TLinkNode Second("");
    // A link that is in no tree still takes the next number, as the count belongs to the
    // constructor and not to the tree.
    EXPECT_EQ(1, Second.Number);
    ResetCounters();
    TLinkNode Again("");
    EXPECT_EQ(0, Again.Number);
}

} // namespace
