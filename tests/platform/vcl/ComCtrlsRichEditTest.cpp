/*
 * Drives a rich edit control with characters, keys, clicks and its property objects, then compares
 * what it reports with the document it holds. The fixture builds a focused control on a shown
 * form, and its helpers send the input and read the document's text. Positions count characters
 * from 0 over the whole text, with a paragraph break as one character. Several steps build on the
 * text and selection left by the step before, so their order within a test matters.
 */
#include "VclInputSupport.h"
#include "VclTestSupport.h"

#include "platform/rtl/Stream.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Gdi.h"
#include "platform/win/WindowDefs.h"

#include <gtest/gtest.h>

namespace {

struct RichEditFixture : TVclFormTest {
    // The control gets its parent before the form is shown and takes the focus afterwards, since
    // Key names no target window and relies on the focus.
    void SetUp() override {
        TVclFormTest::SetUp();
        Edit = new TRichEdit(Form);
        Edit->SetBounds(10, 10, 300, 120);
        Edit->SetParent(Form);
        Form->Show();
        Edit->SetFocus();
        TestPumpMessages();
    }
    // Characters go directly to the control as WM_CHAR, including '\r' for a new paragraph and
    // '\b' for backspace. The cast to Byte keeps a character above 127 from being sign-extended
    // into the message parameter.
    void Type(const char* Keys) {
        for (const char* K = Keys; *K; ++K) {
            char C = *K;
            Edit->Perform(WM_CHAR, WPARAM(Byte(C)), 0);
        }
    }
    // Modifiers go down before the key and come up after it, in reverse order, so none stays
    // pressed for the next call. Pumping at the end lets the caller check the result at once.
    void Key(WORD VirtKey, bool Shift = false, bool Ctrl = false) {
        if (Shift) TestKey(VK_SHIFT, true);
        if (Ctrl) TestKey(VK_CONTROL, true);
        TestKeyPress(VirtKey);
        if (Ctrl) TestKey(VK_CONTROL, false);
        if (Shift) TestKey(VK_SHIFT, false);
        TestPumpMessages();
    }
    // Here paragraphs are separated by a single '\r', whereas the text of GetLines() has "\r\n"
    // after each line.
    WideString Text() const { return Edit->GetDocument().Text(); }
    TRichEdit* Edit = nullptr;
};

TEST_F(RichEditFixture, TypingMovingSelectingAndUndo) {
    Type("Hello world");
    EXPECT_EQ(Text(), WideString(u"Hello world"));
    EXPECT_EQ(Edit->GetSelStart(), 11);
    Key(VK_HOME);
    EXPECT_EQ(Edit->GetSelStart(), 0);
    Key(VK_RIGHT, true);
    Key(VK_RIGHT, true);
    EXPECT_EQ(Edit->GetSelLength(), 2);
    EXPECT_EQ(Edit->GetSelText(), "He");
    Type("J");
    EXPECT_EQ(Text(), WideString(u"Jllo world"));
    Key(VK_END);
    Type("\r!");
    EXPECT_EQ(Text(), WideString(u"Jllo world\r!"));
    EXPECT_EQ(Edit->GetLines()->GetCount(), 2);
    // The first backspace removes the '!', the second the paragraph break, which joins the two
    // lines again.
    Type("\b\b");
    EXPECT_EQ(Text(), WideString(u"Jllo world"));
    Key(VK_HOME, false, true);
    Key(VK_DELETE);
    EXPECT_EQ(Text(), WideString(u"llo world"));
    // Undo takes back only the deletion, so the J returns while the earlier edits stay. That
    // leaves the 10 characters that Ctrl+A then selects.
    Key('Z', false, true);
    EXPECT_EQ(Text(), WideString(u"Jllo world"));
    Key('A', false, true);
    EXPECT_EQ(Edit->GetSelLength(), 10);
}

TEST_F(RichEditFixture, ClipboardCutCopyAndPaste) {
    Type("one two");
    Edit->SetSelStart(0);
    Edit->SetSelLength(3);
    Key('C', false, true);
    EXPECT_EQ(Clipboard()->GetAsText(), "one");
    // Copying leaves the selection in place, so the cut takes the same three characters.
    Key('X', false, true);
    EXPECT_EQ(Text(), WideString(u" two"));
    Key(VK_END);
    Key('V', false, true);
    EXPECT_EQ(Text(), WideString(u" twoone"));
    // Read-only has to stop both ways in, the paste and the typed character.
    Edit->SetReadOnly(true);
    Key('V', false, true);
    Type("x");
    EXPECT_EQ(Text(), WideString(u" twoone"));
}

struct TAttrCase {
    const char* Name;
    Integer SelStart, SelLength;
    bool BoldFirst; // what SelAttributes reads
};

TEST_F(RichEditFixture, SelectionAttributesReadTheFirstCharacterAndSetTheSelection) {
    Edit->GetLines()->Add("plain bold plain");
    Edit->SetSelStart(6);
    // "plain " is six characters long, so the selection covers 6 to 9, the word "bold".
    Edit->SetSelLength(4);
    Edit->GetSelAttributes()->SetStyle(TFontStyles{fsBold});
    Edit->GetSelAttributes()->SetColor(clRed);
    Edit->GetSelAttributes()->SetSize(14);
    // A selection reads its first character even when it runs on into other formatting. A bare
    // caret reads the character before it: at 10 that is 9, the last bold one.
    const TAttrCase Cases[] = {
        {"inside", 7, 2, true},   {"starts bold", 6, 8, true}, {"starts plain", 4, 4, false},
        {"caret after bold", 10, 0, true}, {"caret in plain", 3, 0, false},
    };
    for (const TAttrCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Edit->SetSelStart(C.SelStart);
        Edit->SetSelLength(C.SelLength);
        EXPECT_EQ(Edit->GetSelAttributes()->GetStyle().Contains(fsBold), C.BoldFirst);
    }
    const TRichDocument& D = Edit->GetDocument();
    EXPECT_FALSE(D.CharFormat(5).Bold);
    EXPECT_TRUE(D.CharFormat(6).Bold);
    // The document stores sizes in half-points, so 14 points become 28.
    EXPECT_EQ(D.CharFormat(9).HalfPoints, 28);
    EXPECT_EQ(D.CharFormat(9).Color, 0x0000FFu);
    EXPECT_FALSE(D.CharFormat(10).Bold);
    // Without a selection the attributes are what is typed next.
    Edit->SetSelStart(16);
    // The caret is at the end of the 16 characters. Character 15 must stay as it is, and the
    // italic waits for the '!' that becomes character 16.
    Edit->GetSelAttributes()->SetStyle(TFontStyles{fsItalic});
    EXPECT_FALSE(D.CharFormat(15).Italic);
    Type("!");
    EXPECT_TRUE(D.CharFormat(16).Italic);
    // Replacement takes the attributes of the range's first character.
    Edit->SetSelStart(6);
    Edit->SetSelLength(4);
    Edit->SetSelText("BOLDER");
    EXPECT_EQ(Edit->GetLines()->Get(0), "plain BOLDER plain!");
    // Six characters replace four, so bold now covers 6 to 11, and the plain space that was at 10
    // has moved to 12.
    for (Integer I = 6; I < 12; ++I) EXPECT_TRUE(D.CharFormat(I).Bold) << I;
    EXPECT_FALSE(D.CharFormat(12).Bold);
}

// With 20 twips to a point, the first indent reads as (li + fi) / 20 and the left indent as -fi /
// 20. For li 720 and fi -360 both give 18. Setting the first indent to 9 keeps fi and makes li 9 *
// 20 + 360 = 540; setting the left indent to 0 keeps the first line at 18 points, so li becomes
// 360 and fi 0.
TEST_F(RichEditFixture, IndentsCountTheFirstLineFromTheMarginAndTheOthersFromIt) {
    struct TCase {
        const char* Name;
        const char* Para;        // the paragraph's RTF indents
        Integer Set;             // -1: read only
        bool SetFirst;           // which one Set goes to
        Integer First, Left;     // points, as read afterwards
        Integer RtfLi, RtfFi;    // twips, as stored
    };
    const TCase Cases[] = {
        {"hanging", "\\li720\\fi-360", -1, false, 18, 18, 720, -360},
        {"indented first line", "\\li360\\fi360", -1, false, 36, -18, 360, 360},
        {"first moves, the others keep their distance", "\\li720\\fi-360", 9, true, 9, 18, 540, -360},
        {"others move, the first line stays", "\\li720\\fi-360", 0, false, 18, 0, 360, 0},
        {"others further in", "", 27, false, 0, 27, 540, -540},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case loads its own paragraph, so no indent carries over from the case before.
        Edit->LoadRtf(AnsiString("{\\rtf1\\pard") + C.Para + " text\\par}");
        Edit->SetSelStart(1);
        TParaAttributes* P = Edit->GetParagraph();
        if (C.Set >= 0) {
            if (C.SetFirst)
                P->SetFirstIndent(C.Set);
            else
                P->SetLeftIndent(C.Set);
        }
        EXPECT_EQ(P->GetFirstIndent(), C.First);
        EXPECT_EQ(P->GetLeftIndent(), C.Left);
        EXPECT_EQ(Edit->GetDocument().ParaFormat(0).LeftIndent, C.RtfLi);
        EXPECT_EQ(Edit->GetDocument().ParaFormat(0).FirstIndent, C.RtfFi);
    }
}

TEST_F(RichEditFixture, ParagraphAttributesLinesAndStreams) {
    Edit->GetLines()->Add("first");
    Edit->GetLines()->Add("second");
    Edit->GetLines()->Insert(1, "middle");
    ASSERT_EQ(Edit->GetLines()->GetCount(), 3);
    // The insertion at 1 pushed "second" down to index 2, which is the line replaced here.
    Edit->GetLines()->Put(2, "last");
    EXPECT_EQ(Edit->GetLines()->GetText(), "first\r\nmiddle\r\nlast\r\n");
    // "first" and its break take positions 0 to 5, so 8 is inside "middle", and the paragraph
    // attributes go to paragraph 1 alone.
    Edit->SetSelStart(8);
    Edit->GetParagraph()->SetAlignment(taCenter);
    Edit->GetParagraph()->SetLeftIndent(18);
    Edit->GetParagraph()->SetNumbering(nsBullet);
    EXPECT_EQ(Edit->GetParagraph()->GetLeftIndent(), 18);
    const TRichDocument& D = Edit->GetDocument();
    EXPECT_EQ(D.ParaFormat(1).Align, TRichAlign::Center);
    EXPECT_EQ(D.ParaFormat(1).LeftIndent, 360);
    EXPECT_EQ(D.ParaFormat(0).Align, TRichAlign::Left);
    TMemoryStream S;
    Edit->GetLines()->SaveToStream(&S);
    // The length is passed explicitly because the stream's memory is not a zero-terminated string.
    const AnsiString Rtf(static_cast<const char*>(S.GetMemory()), size_t(S.GetSize()));
    EXPECT_NE(Rtf.find("\\qc"), AnsiString::npos);
    EXPECT_NE(Rtf.find("\\pnlvlblt"), AnsiString::npos);
    auto* Other = new TRichEdit(Form);
    // Saving leaves the stream's position at its end; without the rewind the second control would
    // read nothing.
    S.SetPosition(0);
    Other->GetLines()->LoadFromStream(&S);
    EXPECT_EQ(Other->GetDocument().Text(), D.Text());
    EXPECT_TRUE(Other->GetDocument().ParaFormat(1).Bullet);
    Edit->GetLines()->Delete(2);
    EXPECT_EQ(Edit->GetLines()->GetText(), "first\r\nmiddle\r\n");
    // The same SaveToStream call now writes bare text with "\r\n" line ends in place of RTF.
    Edit->SetPlainText(true);
    TMemoryStream P;
    Edit->GetLines()->SaveToStream(&P);
    EXPECT_EQ(AnsiString(static_cast<const char*>(P.GetMemory()), size_t(P.GetSize())), "first\r\nmiddle\r\n");
    // The match at 6 follows the five letters of "first" and one break, although that break is
    // saved as two characters. Case is ignored unless stMatchCase is given.
    EXPECT_EQ(Edit->FindText("MID", 0, -1, TSearchTypes{}), 6);
    EXPECT_EQ(Edit->FindText("MID", 0, -1, TSearchTypes{stMatchCase}), -1);
}

TEST_F(RichEditFixture, ClickPlacesTheCaretAndShowsTheText) {
    // Fixed metrics make the character widths predictable. The flush follows the switch so that
    // measurements taken earlier are not used for this text.
    SetFixedFontMetrics(true);
    RichMeasure::Flush();
    Edit->GetFont()->SetSize(10);
    Edit->GetLines()->Add("abcdef");
    Edit->Invalidate();
    TestPumpMessages();
    // 10-point characters are 100 twips: 6.67 pixels from the text's left.
    const TPoint P = Edit->ClientToScreen(TPoint{1 + 2 + 20, 6});
    TestClick(P.X, P.Y);
    TestPumpMessages();
    // The click lands 20 pixels into the text, and 20 / 6.67 is 3 characters, which puts the caret
    // between "abc" and "def".
    EXPECT_EQ(Edit->GetSelStart(), 3);
    EXPECT_EQ(Edit->GetSelLength(), 0);
    bool Ink = false;
    // The scan runs along one pixel row from the text's left edge and stops at the first black
    // pixel.
    for (int X = 3; X < 40 && !Ink; ++X) Ink = TestWindowPixel(Edit->GetHandle(), X, 8) == 0;
    EXPECT_TRUE(Ink);
    // The metrics setting is not part of the control, so it must be put back for later tests. A
    // failed EXPECT does not end the test, so these lines still run after one.
    RichMeasure::Flush();
    SetFixedFontMetrics(false);
}

} // namespace
