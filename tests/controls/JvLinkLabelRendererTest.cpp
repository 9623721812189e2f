/*
 * Checks where the renderer puts text, using a real bitmap canvas instead of fixed pixel numbers.
 * The fixture parses a caption, paints the tree into a rectangle of a chosen width and then reads
 * the rectangles that the paint left in the text runs. Expected positions are measured on the same
 * canvas with the same font, so they hold for whatever font is installed. A last test covers the
 * splitter that cuts text into words.
 */
#include "controls/JvLinkLabelRenderer.h"

#include "controls/JvLinkLabelParser.h"
#include "platform/os/PlatformOS.h"

#include <gtest/gtest.h>

namespace {

class LinkLabelLayoutTest : public testing::Test {
protected:
    void SetUp() override {
        InitPlatformOS();
        Bitmap = std::make_unique<TBitmap>(400, 200);
        Canvas = Bitmap->GetCanvas();
        Canvas->GetFont()->SetName("MS Sans Serif");
        Canvas->GetFont()->SetSize(8);
        Canvas->GetFont()->SetStyle(TFontStyles{});
        // Measured only after the font is set, since the heights expected below are multiples of
        // it.
        LineHeight = Canvas->TextHeight("Yy");
    }
    // Lays the caption out in a rectangle Width wide.
    void Lay(const AnsiString& Caption, int Width) {
        // Replacing Tree destroys the former one, so run and link pointers taken before a call to
        // Lay must not be used after it. The counters restart so that link numbers do not carry
        // over.
        ResetCounters();
        Tree = Parser.Parse(Caption);
        Renderer.PaintTree(Canvas, TRect{0, 0, Width, 200}, Tree.get());
    }
    // Returns the run with the given index, counted from 0. The list is rebuilt on each call
    // because Lay may have replaced the tree, and at() throws if there are fewer runs.
    TStringNode* Run(int Index) {
        // Every run in document order, inside areas too.
        std::function<void(TNode*)> Walk = [&](TNode* N) {
            if (auto S = dynamic_cast<TStringNode*>(N)) AllRuns.push_back(S);
            if (auto P = dynamic_cast<TParentNode*>(N))
                for (TNode* C : P->Children)
                    Walk(C);
        };
        AllRuns.clear();
        Walk(Tree->GetRoot());
        return AllRuns.at(static_cast<size_t>(Index));
    }
    int Width(const char* Text, TFontStyles Style = {}) {
        // Measures in the wanted style and then puts the plain style back, so that the next layout
        // on this shared canvas does not start in bold.
        Canvas->GetFont()->SetStyle(Style);
        int W = Canvas->TextWidth(Text);
        Canvas->GetFont()->SetStyle(TFontStyles{});
        return W;
    }

    std::unique_ptr<TBitmap> Bitmap;
    TCanvas* Canvas = nullptr;
    int LineHeight = 0;
    TDefaultParser Parser;
    TDefaultRenderer Renderer;
    std::unique_ptr<TNodeTree> Tree;
    std::vector<TStringNode*> AllRuns;
};

TEST_F(LinkLabelLayoutTest, Heights) {
    // Lines counts line heights: a <br> adds one and a <p> adds two, so "a<p>b" is three high. An
    // empty caption still takes one line.
    struct Case {
        const char* Caption;
        int Lines;
    } Cases[] = {{"", 1}, {"one line", 1}, {"a<br>b", 2}, {"a<p>b", 3}, {"<p>", 3}, {"a<br><br>b", 3}};
    for (const Case& C : Cases) {
        Lay(C.Caption, 300);
        EXPECT_EQ(C.Lines * LineHeight, Renderer.LaidOutHeight()) << C.Caption;
    }
    Lay("a<p>b", 300);
    // Run 0 is "a" and run 1 is "b", which starts on the third line at the left edge.
    EXPECT_EQ((TRect{0, 2 * LineHeight, Width("b"), 3 * LineHeight}), Run(1)->Rects.at(0));
}

TEST_F(LinkLabelLayoutTest, FirstWordNeverWraps) {
    // Five pixels are too few for the word, yet it stays on line one, since moving it down would
    // gain no room.
    Lay("Extraordinarily", 5);
    ASSERT_EQ(1u, Run(0)->Rects.size());
    EXPECT_EQ(0, Run(0)->Rects[0].Top);
    EXPECT_EQ(LineHeight, Renderer.LaidOutHeight());
    // The second word wraps.
    Lay("Extraordinarily long", 5);
    EXPECT_EQ(2 * LineHeight, Renderer.LaidOutHeight());
}

TEST_F(LinkLabelLayoutTest, PlainAndBoldHalvesOfAWordStayTogether) {
    // "xx " fits, "ab" alone would fit after it, "abCD" does not.
    const int Limit = Width("xx ") + Width("ab") + Width("CD", {fsBold}) - 1;
    // Limit is one pixel less than the whole text needs, so the break falls before "ab" although
    // "ab" by itself would fit.
    Lay("xx ab<b>CD</b>", Limit);
    TStringNode* Plain = Run(0);
    TStringNode* Bold = Run(1);
    EXPECT_TRUE(Bold->Continued);
    ASSERT_FALSE(Plain->Rects.empty());
    ASSERT_FALSE(Bold->Rects.empty());
    // The plain run has a rectangle on each line, "xx " above and "ab" below, so back() is the
    // part that moved.
    EXPECT_EQ(LineHeight, Plain->Rects.back().Top); // moved down together
    EXPECT_EQ(LineHeight, Bold->Rects.back().Top);
    // The halves touch with no gap, as they would within one word.
    EXPECT_EQ(Plain->Rects.back().Right, Bold->Rects.back().Left);
    // With room for the whole word it stays on the first line.
    Lay("xx ab<b>CD</b>", Limit + 10);
    EXPECT_EQ(0, Run(1)->Rects.back().Top);
}

TEST_F(LinkLabelLayoutTest, BlanksAtAWrap) {
    // Lone spaces never wrap; a wrapped line's trailing blank is covered by its rectangle.
    const int Limit = Width("aaa bb") + 1;
    // The blanks belong to the first line: its rectangle is as wide as "aaa" with three blanks,
    // and "bbbb" starts the second line.
    Lay("aaa   bbbb", Limit);
    TStringNode* R = Run(0);
    ASSERT_EQ(2u, R->Rects.size());
    EXPECT_EQ(Width("aaa   "), R->Rects[0].Right);
    EXPECT_EQ(LineHeight, R->Rects[1].Top);
}

TEST_F(LinkLabelLayoutTest, LinksTakeTheirColourAndAreCollected) {
    Lay("see <link=p>here</link>", 300);
    auto Link = dynamic_cast<TLinkNode*>(Tree->GetRoot()->Children.at(1));
    ASSERT_NE(nullptr, Link);
    EXPECT_EQ(clBlue, Link->Color);
    EXPECT_TRUE(Link->Styles.Contains(fsUnderline));
    EXPECT_EQ((TPoint{Width("see "), 0}), Link->StartPos);
    // Painting the whole tree also collects the rectangles of its links at the root; this link
    // lies on one line and gives one.
    EXPECT_EQ(1u, Tree->GetRoot()->LinkRects.size());
    // A link repainted alone takes the colour of its state.
    Link->State = lsHot;
    Renderer.SetLinkColorHot(clGreen);
    // PaintNode draws just this link from the position kept by the full paint, and here State
    // picks the colour, unlike in the PaintTree call above.
    Renderer.PaintNode(Canvas, TRect{0, 0, 300, 200}, Link);
    EXPECT_EQ(clGreen, Link->Color);
}

// A word keeps one trailing blank and a further blank becomes a word of its own, so the pieces
// joined together give the text back. Reading past the last word throws.
TEST(WordEnumeratorTest, Words) {
    TWordEnumerator E("ab  cd");
    std::vector<AnsiString> Words;
    while (E.HasNext())
        Words.push_back(E.GetNext());
    EXPECT_EQ((std::vector<AnsiString>{"ab ", " ", "cd"}), Words);
    EXPECT_EQ(3, E.Count());
    EXPECT_THROW(E.GetNext(), ETextHandlerError);
}

} // namespace
