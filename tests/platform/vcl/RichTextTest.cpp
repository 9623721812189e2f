/*
 * Tests a rich text document: reading and writing RTF, wrapping text into lines measured in twips,
 * searching, undoing and drawing. The round-trip tests build a document, save it, load the result
 * into a second one and compare both the model and the second save. The layout tests rest on the
 * fixed metrics that the fixture switches on, so expected widths and heights follow by arithmetic
 * from the character count. Positions count from 0, and a paragraph mark takes one position in the
 * text.
 */
#include "platform/vcl/RichText.h"

#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

namespace {

// Every font measures by its height alone: a 10-point character is 100
// twips wide and its line 200 twips tall.
class RichTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetFixedFontMetrics(true);
        RichMeasure::Flush();
    }
    void TearDown() override {
        RichMeasure::Flush();
        SetFixedFontMetrics(false);
    }
};

// HalfPoints is twice the point size: 20 is 10 points, so a line is 200 twips tall under the fixed
// metrics. The default Color is the value the reader gives text without a colour of its own, so
// pieces built without one survive a round trip.
TRichCharFormat Format(const char* Name, Byte Charset, Integer HalfPoints, bool Bold = false, bool Italic = false,
                       bool Underline = false, bool Strike = false, std::uint32_t Color = 0x1FFFFFFF) {
    TRichCharFormat F;
    F.Name = Name;
    F.Charset = Charset;
    F.HalfPoints = HalfPoints;
    F.Bold = Bold;
    F.Italic = Italic;
    F.Underline = Underline;
    F.StrikeOut = Strike;
    F.Color = Color;
    return F;
}

struct TPiece {
    WideString Text;
    TRichCharFormat Format;
};

struct TRoundTrip {
    const char* Name;
    std::vector<TPiece> Pieces;
    TRichParaFormat Para;
};

// Compares the document as built (A) with the one read back (B). The order matters because charset
// 1 in A must come back as 0 in B. The text has to match first, since positions of A index B. An
// ASSERT here ends this helper, not the calling test.
void ExpectSameDocument(const TRichDocument& A, const TRichDocument& B) {
    ASSERT_EQ(A.Text(), B.Text());
    for (Integer I = 0; I < A.Length(); ++I) {
        if (A.Text()[size_t(I)] == u'\r') continue;
        const TRichCharFormat &FA = A.CharFormat(I), &FB = B.CharFormat(I);
        EXPECT_EQ(FA.Name, FB.Name) << I;
        EXPECT_EQ(FA.Charset == 1 ? 0 : FA.Charset, FB.Charset) << I;
        EXPECT_EQ(FA.HalfPoints, FB.HalfPoints) << I;
        EXPECT_EQ(FA.Bold, FB.Bold) << I;
        EXPECT_EQ(FA.Italic, FB.Italic) << I;
        EXPECT_EQ(FA.Underline, FB.Underline) << I;
        EXPECT_EQ(FA.StrikeOut, FB.StrikeOut) << I;
        EXPECT_EQ(FA.Color, FB.Color) << I;
        EXPECT_EQ(FA.Protected, FB.Protected) << I;
    }
    ASSERT_EQ(A.ParagraphCount(), B.ParagraphCount());
    for (Integer P = 0; P < A.ParagraphCount(); ++P) EXPECT_EQ(A.ParaFormat(P), B.ParaFormat(P)) << P;
}

TEST_F(RichTextTest, RtfRoundTripsKeepTextAndAttributes) {
    TRichParaFormat Centered;
    Centered.Align = TRichAlign::Center;
    TRichParaFormat Indented;
    Indented.FirstIndent = -360;
    Indented.LeftIndent = 720;
    Indented.RightIndent = 240;
    Indented.Align = TRichAlign::Right;
    TRichParaFormat Bullet;
    Bullet.Bullet = true;
    Bullet.LeftIndent = 360;
    TRichParaFormat Justified;
    Justified.Align = TRichAlign::Justify;
    const TRoundTrip Cases[] = {
        {"plain", {{u"Hello world", Format("Arial", 0, 20)}}, {}},
        {"styles",
         {{u"bold ", Format("Arial", 0, 20, true)},
          {u"italic ", Format("Arial", 0, 20, false, true)},
          {u"under ", Format("Arial", 0, 20, false, false, true)},
          {u"strike", Format("Arial", 0, 20, false, false, false, true)}},
         {}},
        {"sizes and fonts",
         {{u"small", Format("Arial", 0, 10)}, {u"Big", Format("Times New Roman", 0, 144)}, {u"x", Format("Courier New", 0, 17)}},
         {}},
        {"colours",
         {{u"red", Format("Arial", 0, 20, false, false, false, false, 0x0000FF)},
          {u"green", Format("Arial", 0, 20, false, false, false, false, 0x00FF00)},
          {u"auto", Format("Arial", 0, 20)},
          {u"red again", Format("Arial", 0, 20, false, false, false, false, 0x0000FF)}},
         {}},
        {"charsets", {{u"Привет", Format("Arial", 204, 20)}, {u" Ελλάδα", Format("Arial", 161, 20)}}, {}},
        {"ansi escapes", {{u"café – “quoted” ©", Format("Arial", 0, 20)}}, {}},
        {"unicode escapes", {{u"漢字 and ☃", Format("Arial", 0, 20)}}, {}},
        {"specials", {{u"a\\b{c}d\te", Format("Arial", 0, 20)}}, {}},
        {"centred paragraphs", {{u"one\rtwo", Format("Arial", 0, 20)}}, Centered},
        {"indents", {{u"indented text", Format("Arial", 0, 20)}}, Indented},
        {"bullets", {{u"first\rsecond", Format("Arial", 0, 20)}}, Bullet},
        // No blank may follow the bullet's group: it would be read as text.
        {"bullet before a blank", {{u" lead\r\ttab", Format("Arial", 0, 20)}}, Bullet},
        {"justified", {{u"wide", Format("Arial", 0, 20)}}, Justified},
        {"empty paragraphs", {{u"\r\rthird", Format("Arial", 0, 20)}}, {}},
        {"trailing empty paragraph", {{u"text\r", Format("Arial", 0, 20)}}, {}},
        {"empty", {}, {}},
    };
    for (const TRoundTrip& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TRichDocument Doc;
        // Appending at Length() keeps the pieces in order; the final false keeps the insertion out
        // of the undo history.
        for (const TPiece& P : Case.Pieces) Doc.Replace(Doc.Length(), 0, P.Text, P.Format, false);
        for (Integer P = 0; P < Doc.ParagraphCount(); ++P) Doc.SetParaFormat(P, Case.Para);
        const AnsiString Rtf = Doc.SaveRtf();
        EXPECT_EQ(Rtf.rfind("{\\rtf1\\ansi\\ansicpg", 0), 0u) << Rtf;
        EXPECT_NE(Rtf.find(";}}"), AnsiString::npos);
        EXPECT_NE(Rtf.find("{\\colortbl ;"), AnsiString::npos);
        EXPECT_NE(Rtf.find("\\viewkind4"), AnsiString::npos);
        for (char C : Rtf) EXPECT_LT(Byte(C), 0x80) << "RTF is 7-bit";
        TRichDocument Back;
        Back.LoadRtf(Rtf);
        ExpectSameDocument(Doc, Back);
        // Equal models are not enough: the second save must give the same bytes, so repeated
        // loading and saving does not drift.
        EXPECT_EQ(Back.SaveRtf(), Rtf);
    }
}

struct TReadCase {
    const char* Name;
    const char* Rtf;
    const char16_t* Text;
};

TEST_F(RichTextTest, ReaderSkipsWhatCarriesNoText) {
    const TReadCase Cases[] = {
        {"starred destination", "{\\rtf1{\\*\\unknown skipped}kept\\par}", u"kept"},
        {"unknown word keeps text", "{\\rtf1{\\madeupword kept}\\par}", u"kept"},
        {"style sheet and info", "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}body}", u"body"},
        {"uc skips fallback", "{\\rtf1\\uc2\\u8364 XYz}", u"\u20ACz"},
        {"uc default one", "{\\rtf1\\u-3913?a}", u"\uF0B7a"},
        {"hex in code page", "{\\rtf1\\ansi\\ansicpg1252 \\'e9\\'80}", u"é€"},
        {"hex in font charset", "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0\\'cf}", u"П"},
        {"bullet text skipped", "{\\rtf1{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}item\\par}", u"item"},
        {"list text skipped", "{\\rtf1{\\listtext\\tab}\\ls1 item\\par}", u"item"},
        {"line and par", "{\\rtf1 a\\line b\\par c\\par}", u"a\rb\rc"},
        {"escapes", "{\\rtf1 \\{x\\}\\\\\\~\\tab y}", u"{x}\\\u00A0\ty"},
        {"field result kept", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}}}", u"shown"},
        {"text after the document", "{\\rtf1 a}trailing", u"a"},
        {"unbalanced", "{\\rtf1 a{\\b b", u"ab"},
        {"no RTF at all", "plain\r\ntext", u"plain\rtext"},
    };
    for (const TReadCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TRichDocument Doc;
        Doc.LoadRtf(Case.Rtf);
        EXPECT_EQ(Doc.Text(), WideString(Case.Text));
    }
}

// The positions are a 0, b 1, c 2, the mark 3, d 4 and e 5. Closing the group around b must bring
// back the font, weight and colour that held before it, so c is plain Arial again.
TEST_F(RichTextTest, ReaderKeepsGroupStateAndParagraphFormats) {
    TRichDocument Doc;
    Doc.LoadRtf("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 Courier New;}}"
                "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\qc\\f0\\fs20 a{\\b\\cf1\\f1\\fs40 b}c\\par"
                "\\pard\\li720\\fi-360{\\*\\pn\\pnlvlblt}d\\plain e\\par}");
    ASSERT_EQ(Doc.Text(), WideString(u"abc\rde"));
    EXPECT_FALSE(Doc.CharFormat(0).Bold);
    EXPECT_TRUE(Doc.CharFormat(1).Bold);
    EXPECT_EQ(Doc.CharFormat(1).Color, 0x0000FFu);
    EXPECT_EQ(Doc.CharFormat(1).Name, "Courier New");
    EXPECT_EQ(Doc.CharFormat(1).HalfPoints, 40);
    EXPECT_FALSE(Doc.CharFormat(2).Bold);
    EXPECT_EQ(Doc.CharFormat(2).Name, "Arial");
    EXPECT_EQ(Doc.CharFormat(2).Color, 0x1FFFFFFFu);
    EXPECT_EQ(Doc.CharFormat(5).HalfPoints, 24); // \plain
    EXPECT_EQ(Doc.ParaFormat(0).Align, TRichAlign::Center);
    EXPECT_EQ(Doc.ParaFormat(1).Align, TRichAlign::Left);
    EXPECT_EQ(Doc.ParaFormat(1).LeftIndent, 720);
    EXPECT_EQ(Doc.ParaFormat(1).FirstIndent, -360);
    // The starred \pn group carries no text but still sets the bullet, and the setting outlasts
    // the group that holds it.
    EXPECT_TRUE(Doc.ParaFormat(1).Bullet);
}

// The mark inside the first \qc paragraph splits it into a and b, both centred. If the text gained
// a paragraph without a matching format, \qr and \li720 would land one paragraph too early.
TEST_F(RichTextTest, CarriageReturnsWrittenAsBytesOrCodesEndParagraphsInStep) {
    // Each one ends a paragraph of the model, so the formats of the
    // paragraphs after it stay with their own text.
    for (const char* Mark : {"\\'0d", "\\u13?", "\\'0D"}) {
        SCOPED_TRACE(Mark);
        TRichDocument Doc;
        Doc.LoadRtf(AnsiString("{\\rtf1\\pard\\qc a") + Mark + "b\\par\\pard\\qr c\\par\\pard\\li720 d\\par}");
        ASSERT_EQ(Doc.Text(), WideString(u"a\rb\rc\rd"));
        ASSERT_EQ(Doc.ParagraphCount(), 4);
        EXPECT_EQ(Doc.ParaFormat(0).Align, TRichAlign::Center);
        EXPECT_EQ(Doc.ParaFormat(1).Align, TRichAlign::Center);
        EXPECT_EQ(Doc.ParaFormat(2).Align, TRichAlign::Right);
        EXPECT_EQ(Doc.ParaFormat(3).Align, TRichAlign::Left);
        EXPECT_EQ(Doc.ParaFormat(3).LeftIndent, 720);
    }
}

// A paragraph's format has to be stored at the end of the input too, not just when \par arrives. A
// closing \par adds no empty paragraph, so the last case has one. In the second case \pard drops
// the earlier \li720, hence the indent of 0.
TEST_F(RichTextTest, TheLastParagraphWithoutAMarkKeepsItsFormat) {
    struct TCase {
        const char* Rtf;
        Integer Paragraphs;
        TRichAlign Align; // of the last paragraph
        Integer LeftIndent;
    };
    const TCase Cases[] = {
        {"{\\rtf1\\qc Hello}", 1, TRichAlign::Center, 0},
        {"{\\rtf1\\li720 a\\par\\pard\\qr b}", 2, TRichAlign::Right, 0},
        {"{\\rtf1 a\\par\\li360{\\b b}}", 2, TRichAlign::Left, 360},
        {"{\\rtf1\\qj a\\par}", 1, TRichAlign::Justify, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Rtf);
        TRichDocument Doc;
        Doc.LoadRtf(C.Rtf);
        ASSERT_EQ(Doc.ParagraphCount(), C.Paragraphs);
        EXPECT_EQ(Doc.ParaFormat(C.Paragraphs - 1).Align, C.Align);
        EXPECT_EQ(Doc.ParaFormat(C.Paragraphs - 1).LeftIndent, C.LeftIndent);
    }
}

// A reader that called itself for each open brace would need 100000 nested calls here, so group
// state has to live off the call stack.
TEST_F(RichTextTest, DeepNestingLoadsWithoutGrowingTheStack) {
    AnsiString Rtf = "{\\rtf1 ";
    for (int I = 0; I < 100000; ++I) Rtf += "{\\b ";
    Rtf += "deep";
    for (int I = 0; I < 100000; ++I) Rtf += "}";
    Rtf += "after}";
    TRichDocument Doc;
    Doc.LoadRtf(Rtf);
    EXPECT_EQ(Doc.Text(), WideString(u"deepafter"));
    EXPECT_TRUE(Doc.CharFormat(0).Bold);
    EXPECT_FALSE(Doc.CharFormat(4).Bold);
}

struct TRangeCase {
    Integer Start, Height;
    Integer Expected;
};

// The text is 17 characters long with its mark at 14. Only whole lines count: a height of 399
// holds one line and gives 5, while 600 holds three and steps over the mark to 15. Starting at 7,
// inside the second line, also ends at 10. A negative start counts as 0, and a start at the end
// returns 17 even with no height.
TEST_F(RichTextTest, RangeFormattingReportsTheFirstCharacterThatDoesNotFit) {
    // At 500 twips "aaaa bbbb cccc" wraps as "aaaa " "bbbb " "cccc";
    // each line is 200 twips tall.
    TRichDocument Doc;
    Doc.Replace(0, 0, u"aaaa bbbb cccc\rdd", Format("Arial", 0, 20), false);
    const TRangeCase Cases[] = {
        {0, 0, 0},    {0, 199, 0},   {0, 200, 5},   {0, 399, 5},  {0, 400, 10}, {0, 600, 15},
        {0, 800, 17}, {5, 200, 10},  {5, 600, 17},  {10, 200, 15}, {15, 200, 17}, {7, 200, 10},
        {17, 0, 17},  {-3, 200, 5},
    };
    for (const TRangeCase& Case : Cases) {
        TRichRender R;
        R.Twips = TRect{0, 0, 500, Case.Height};
        EXPECT_EQ(Doc.FormatRange(Case.Start, R), Case.Expected) << Case.Start << " at " << Case.Height;
    }
    const std::vector<TRichLine>& Lines = Doc.Lines(0, 500);
    ASSERT_EQ(Lines.size(), 3u);
    // The blank where the line wraps is not part of the width: "aaaa " is five characters but 400
    // twips wide.
    EXPECT_EQ(Lines[0].Width, 400);
    EXPECT_EQ(Lines[2].Length, 4);
}

TEST_F(RichTextTest, IndentsAlignmentAndLongWordsWrap) {
    TRichDocument Doc;
    Doc.Replace(0, 0, u"abcdefghij", Format("Arial", 0, 20), false);
    TRichParaFormat P;
    P.LeftIndent = 100;
    P.RightIndent = 100;
    P.Align = TRichAlign::Right;
    Doc.SetParaFormat(0, P);
    // 300 twips of room: a word longer than a line breaks inside it.
    const std::vector<TRichLine>& Lines = Doc.Lines(0, 500);
    // 500 less the two indents leaves room for three characters a line, and 3 + 3 + 3 + 1 gives
    // four lines.
    ASSERT_EQ(Lines.size(), 4u);
    EXPECT_EQ(Lines[0].Length, 3);
    EXPECT_EQ(Doc.LineOffset(0, Lines[3], 500), 100 + 300 - 100);
    // The line starts at 100, so 260 is 160 twips into it, past the middle of the second character
    // at 150; the hit goes to the position after it, 2.
    EXPECT_EQ(Doc.HitLine(0, Lines[0], 500, 260), 2);
}

// Pointer equality shows that the second request is answered from the stored layout. Editing the
// copy must leave the lines of the original alone, although both started from the same layout.
TEST_F(RichTextTest, LayoutIsCachedPerParagraphAndWidthAndDroppedOnChange) {
    TRichDocument Doc;
    Doc.Replace(0, 0, u"one two three\rfour", Format("Arial", 0, 20), false);
    const std::vector<TRichLine>* First = &Doc.Lines(0, 700);
    EXPECT_EQ(First, &Doc.Lines(0, 700));
    EXPECT_EQ(Doc.Lines(0, 700).size(), 2u);
    EXPECT_EQ(Doc.Lines(0, 2000).size(), 1u);
    // A copy shares what was laid out; inserting before a paragraph moves
    // its lines along.
    TRichDocument Copy = Doc;
    Copy.Replace(0, 0, u"xx ", Format("Arial", 0, 20), false);
    EXPECT_EQ(Copy.Lines(1, 700).front().Start, 17);
    EXPECT_EQ(Doc.Lines(1, 700).front().Start, 14);
    Copy.ChangeCharFormat(17, 4, [](TRichCharFormat& F) { F.HalfPoints = 40; });
    EXPECT_EQ(Copy.Lines(1, 700).front().Height, 400);
    EXPECT_EQ(Doc.Lines(1, 700).front().Height, 200);
}

// Find takes the text, the start, a limit, match case and whole words. A limit of -1 searches to
// the end, and a result of -1 means not found. "[Sum]" covers positions 6 to 10.
TEST_F(RichTextTest, SearchReplaceAndUndo) {
    TRichDocument Doc;
    Doc.Replace(0, 0, u"Total [Sum] and [sum]", Format("Arial", 0, 20), false);
    EXPECT_EQ(Doc.Find(u"[", 0, -1, true, false), 6);
    EXPECT_EQ(Doc.Find(u"[", 7, -1, true, false), 16);
    EXPECT_EQ(Doc.Find(u"SUM", 0, -1, false, false), 7);
    EXPECT_EQ(Doc.Find(u"SUM", 0, -1, true, false), -1);
    EXPECT_EQ(Doc.Find(u"um", 0, -1, false, true), -1);
    EXPECT_EQ(Doc.Find(u"and", 0, 15, false, true), 12);
    // The whole match has to lie before the limit: "Sum" occupies 7 to 9, so 10 finds it and 9
    // does not.
    EXPECT_EQ(Doc.Find(u"sum", 0, 10, false, false), 7);
    EXPECT_EQ(Doc.Find(u"sum", 0, 9, false, false), -1);
    const TRichCharFormat Bold = Format("Arial", 0, 20, true);
    Doc.ChangeCharFormat(6, 5, [](TRichCharFormat& F) { F.Bold = true; });
    Doc.Replace(6, 5, u"42.00", Doc.CharFormat(6));
    EXPECT_EQ(Doc.Text(), WideString(u"Total 42.00 and [sum]"));
    EXPECT_TRUE(Doc.CharFormat(10).Bold);
    EXPECT_FALSE(Doc.CharFormat(11).Bold);
    Doc.Undo();
    EXPECT_EQ(Doc.Text(), WideString(u"Total [Sum] and [sum]"));
    EXPECT_TRUE(Doc.CharFormat(6).Bold);
    Doc.Undo();
    EXPECT_FALSE(Doc.CharFormat(6).Bold);
    EXPECT_FALSE(Doc.CanUndo());
    (void)Bold;
}

// Inserting a mark splits the paragraph, and both halves keep its format. Undo runs in reverse:
// first the halves join again, then the centring goes.
TEST_F(RichTextTest, UndoRestoresParagraphsAndTheirFormats) {
    TRichDocument Doc;
    Doc.Replace(0, 0, u"ab", Format("Arial", 0, 20), false);
    TRichParaFormat C;
    C.Align = TRichAlign::Center;
    Doc.ChangeParaFormat(0, 0, [&](TRichParaFormat& F) { F = C; });
    Doc.Replace(1, 0, u"\r", Doc.CharFormat(0));
    ASSERT_EQ(Doc.ParagraphCount(), 2);
    EXPECT_EQ(Doc.ParaFormat(1).Align, TRichAlign::Center);
    Doc.Undo();
    EXPECT_EQ(Doc.ParagraphCount(), 1);
    Doc.Undo();
    EXPECT_EQ(Doc.ParaFormat(0).Align, TRichAlign::Left);
}

// At 15 twips per pixel, 900 by 300 twips match the 60 by 20 bitmap. The third character runs from
// 200 to 300 twips, pixels 13.3 to 20, so pixel 16 is red; pixel 40 lies beyond the text, which
// ends at about 26.7. Bold does not widen the characters, as the fixed metrics depend on height
// alone.
TEST_F(RichTextTest, DrawingPutsEveryRunWhereItWasMeasured) {
    TRichDocument Doc;
    Doc.Replace(0, 0, u"ab", Format("Arial", 0, 20), false);
    Doc.Replace(2, 0, u"cd", Format("Arial", 0, 20, true, false, false, false, 0x0000FF), false);
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP Bmp = CreateCompatibleBitmap(DC, 60, 20);
    HGDIOBJ Old = SelectObject(DC, Bmp);
    RECT All{0, 0, 60, 20};
    HBRUSH White = CreateSolidBrush(0xFFFFFF);
    FillRect(DC, &All, White);
    TRichRender R;
    R.Twips = TRect{0, 0, 900, 300};
    R.DC = DC;
    EXPECT_EQ(Doc.FormatRange(0, R), 4);
    // 100 twips a character: 6.67 pixels; red from the third character on.
    EXPECT_EQ(GetPixel(DC, 3, 10), 0u);
    EXPECT_EQ(GetPixel(DC, 16, 10), 0x0000FFu);
    EXPECT_EQ(GetPixel(DC, 40, 10), 0xFFFFFFu);
    // GDI cannot delete a bitmap that is still selected into a device context, so the old one goes
    // back first.
    SelectObject(DC, Old);
    DeleteObject(Bmp);
    DeleteObject(White);
    DeleteDC(DC);
}

} // namespace

namespace {

TEST_F(RichTextTest, TheDefaultCharacterSetNextToCharacterSetZeroWritesOneFont) {
    // Both are written as 0: text in one beside text in the other is one
    // run, so the RTF read back writes the same RTF again.
    TRichDocument Doc;
    Doc.Replace(0, 0, u"ab", Format("Arial", 1, 24), false);
    Doc.Replace(2, 0, u"cd", Format("Arial", 0, 24), false);
    const AnsiString Rtf = Doc.SaveRtf();
    // Looks for a second switch to font 0 after the one that starts the text. Should the inner
    // find fail, npos + 1 is 0 and the search covers the whole output.
    EXPECT_EQ(Rtf.find("\\f0", Rtf.find("\\f0\\fs24") + 1), AnsiString::npos) << Rtf;
    TRichDocument Back;
    Back.LoadRtf(Rtf);
    EXPECT_EQ(Back.Text(), Doc.Text());
    EXPECT_EQ(Back.SaveRtf(), Rtf);
}

// A semicolon ends a name in the font table, so the first case loses it but keeps the backslash,
// braces and 8-bit byte. Arial, in the same table, must come through untouched.
TEST_F(RichTextTest, FontNamesReadBackAsTheyWereWritten) {
    // RTF's own characters, control and 8-bit bytes would be read as
    // something else, and a name of them alone as no name (the default
    // font): what is written reads back to the same name and the same RTF.
    struct TCase {
        const char* Name;
        const char* Read;
    };
    const TCase Cases[] = {
        {"Odd\\{Name};\xE9x", "Odd\\{Name}\xE9x"},
        {"\x01", "\x01"},
        {"\\", "\\"},
        {"Plain Name", "Plain Name"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Read);
        TRichDocument Doc;
        Doc.Replace(0, 0, u"ab", Format("Arial", 0, 20), false);
        Doc.Replace(2, 0, u"cd", Format(C.Name, 0, 20), false);
        const AnsiString Rtf = Doc.SaveRtf();
        TRichDocument Back;
        Back.LoadRtf(Rtf);
        EXPECT_EQ(Back.Text(), Doc.Text());
        EXPECT_EQ(Back.CharFormat(0).Name, "Arial");
        EXPECT_EQ(Back.CharFormat(2).Name, C.Read);
        EXPECT_EQ(Back.SaveRtf(), Rtf);
    }
}

} // namespace
