/*
 * Exercises the rich-text report object from stored bytes to printed pages. Most tests load RTF
 * into an object's own edit and call CalcHeight, which puts the expanded text into the one shared
 * edit, so results are read there and not from the object. The paging tests build a stretched band
 * around such an object, prepare the report and gather the text of each printed part again. The
 * shared edit belongs to the editor form, so tests that type into the form also empty it when they
 * finish.
 */
#include "report/objects/frRichView.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frBandView.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frSpeedButton.h"
#include "report/objects/frObjects.h"
#include "report/objects/frRichForm.h"

#include "../engine/ReportBuildSupport.h"
#include "FullDisk.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HelpEntry.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class RichView : public ReportBuild {
protected:
    // The base fixture goes first because the report and its page come from it. Fixed font metrics
    // must be on before any text is measured: the expected heights and page breaks below are
    // worked out from a fixed character width and line height.
    void SetUp() override {
        ReportBuild::SetUp();
        SetFixedFontMetrics(true);
        RichMeasure::Flush();
        frInitReportObjects();
    }
    // Undoes SetUp in reverse, the base fixture last. One test below calls TearDown and SetUp
    // itself between its cases, so the pair has to stay repeatable within one test.
    void TearDown() override {
        frDoneReportObjects();
        RichMeasure::Flush();
        SetFixedFontMetrics(false);
        ReportBuild::TearDown();
    }
    // A rich object on the page with RTF text.
    TfrRichView* AddRich(const AnsiString& Name, Integer Top, Integer Height, const AnsiString& Rtf) {
        // The page's list receives the raw pointer and no caller deletes it. Left 10 and width 300
        // are fixed, so callers vary only what decides paging: top, height and text.
        auto* V = new TfrRichView;
        V->Name = Name;
        V->SetBounds(10, Top, 300, Height);
        V->ObjectPage = Page;
        V->RichEdit->LoadRtf(Rtf);
        Page->Objects.push_back(V);
        return V;
    }
    static AnsiString Rtf(const AnsiString& Body) {
        // \fs counts half-points, so \fs20 is 10-point text, the size the expected heights rely
        // on. The space after it ends the control word and is not part of the text.
        return "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\f0\\fs20 " + Body + "}";
    }
    // Each printed part's plain text, in print order.
    std::vector<WideString> PrintedParts(const AnsiString& Name) {
        // Walks the prepared pages in order. A page has to be unpacked before its object list is
        // read, and the cast keeps only rich objects that carry the wanted name. An empty part is
        // kept as an empty string, so that callers can notice it.
        std::vector<WideString> Parts;
        TfrEMFPages* E = Report->EMFPages;
        for (Integer I = 0; I < E->GetCount(); ++I) {
            E->UnpackPage(I);
            for (TfrView* V : E->GetPageInfo(I).Page->Objects)
                if (auto* R = dynamic_cast<TfrRichView*>(V); R && V->Name == Name)
                    Parts.push_back(R->RichEdit->GetDocument().Text());
        }
        // The walk is over, so the global current page must not go on pointing at one of the
        // prepared pages.
        CurPage = nullptr;
        return Parts;
    }
    // The record that follows the common record.
    static std::vector<Byte> RichRecord(TfrRichView* V, Int64& Start) {
        TMemoryStream S;
        TfrView Plain;
        Plain.Assign(V);
        Plain.SaveToStream(&S);
        Start = S.GetPosition();
        V->SaveToStream(&S);
        const Byte* P = static_cast<const Byte*>(S.GetMemory());
        // The common record of the rich object is as long as the plain one.
        return std::vector<Byte>(P + 2 * Start, P + S.GetSize());
    }
};

TEST_F(RichView, RegistersWithItsHintAndEditor) {
    bool Found = false;
    for (Integer I = 0; I < frAddInCount(); ++I)
        if (frAddIn(I).ClassRef == TfrRichView::ClassRef()) {
            Found = true;
            EXPECT_EQ(frAddIn(I).ButtonHint, "Insert RichText object");
            ASSERT_NE(frAddIn(I).ButtonBmp, nullptr);
            EXPECT_EQ(frAddIn(I).ButtonBmp->GetWidth(), 16);
        }
    EXPECT_TRUE(Found);
    ASSERT_NE(frRichForm(), nullptr);
    EXPECT_EQ(frRichForm()->GetCaption(), "Rich Edit");
    // Measuring and editing use the same control: whatever CalcHeight expands lands in the editor
    // form's RichEdit1, and text left in the form is what the next reader of the shared edit
    // finds.
    EXPECT_EQ(SharedRichEdit(), frRichForm()->RichEdit1);
    EXPECT_EQ(frRichForm()->FontSize->GetItems()->GetCount(), 68);
    EXPECT_EQ(frRichForm()->FontSize->GetItems()->Get(0), "5");
    EXPECT_EQ(frRichForm()->OkButton->GetHint(), "Save and exit");
    EXPECT_EQ(frRichForm()->OpenButton->GetTag(), 300);
    EXPECT_EQ(frRichForm()->BoldButton->GetGlyph()->GetWidth(), 16);
    TfrRichView V;
    EXPECT_EQ(V.BaseName, "Rich");
    EXPECT_EQ(V.MinHeight(), 8);
}

// After the common record come one byte telling whether there is text, a four-byte end position
// and then the RTF. With a common record of 50 bytes, the flag is at 50, the end position at 51 to
// 54 and the text from 55.
TEST_F(RichView, RecordStoresHasTextEndPositionAndText) {
    struct TCase {
        const char* Name;
        AnsiString Text;
        Byte HasText;
    };
    const TCase Cases[] = {{"empty", "", 0}, {"text", Rtf("Hello \\b bold\\b0\\par"), 1}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TfrRichView V;
        V.RichEdit->LoadRtf(C.Text);
        TMemoryStream S;
        V.SaveToStream(&S);
        TfrView Plain;
        // A plain view with the same common fields writes a record as long as the common part of
        // the rich one, so its size is the offset of the flag byte.
        Plain.Assign(&V);
        TMemoryStream Common;
        Plain.SaveToStream(&Common);
        const Byte* P = static_cast<const Byte*>(S.GetMemory());
        const Int64 At = Common.GetSize();
        EXPECT_EQ(P[At], C.HasText);
        // Puts the end position together from its lowest byte up. It counts from the start of the
        // stream, not from the record's own fields; since the record begins at 0 here, it equals
        // the stream's size.
        const Integer End = Integer(P[At + 1] | P[At + 2] << 8 | P[At + 3] << 16 | P[At + 4] << 24);
        EXPECT_EQ(End, S.GetSize());
        // An object without text stops after the flag and the end position, 1 + 4 bytes.
        if (!C.HasText) {
            EXPECT_EQ(S.GetSize(), At + 5);
        }
        TfrRichView Back;
        S.SetPosition(0);
        Back.LoadFromStream(&S);
        EXPECT_EQ(Back.RichEdit->GetDocument().Text(), V.RichEdit->GetDocument().Text());
        // Comparing the RTF as well as the plain text catches lost formatting, such as the bold
        // word, which the text alone would not show.
        EXPECT_EQ(Back.RichEdit->SaveRtf(), V.RichEdit->SaveRtf());
        // The reader must stop exactly at the record's end, or the next object in a report would
        // be read from the wrong place.
        EXPECT_EQ(S.GetPosition(), S.GetSize());
    }
}

TEST_F(RichView, ReaderSkipsToTheEndPositionAndRefusesOnesOutside) {
    TfrRichView V;
    V.RichEdit->LoadRtf(Rtf("abc\\par"));
    TMemoryStream S;
    V.SaveToStream(&S);
    TfrView Plain;
    Plain.Assign(&V);
    TMemoryStream Common;
    Plain.SaveToStream(&Common);
    const Int64 At = Common.GetSize();
    const AnsiString Bytes(static_cast<const char*>(S.GetMemory()), size_t(S.GetSize()));
    // Makes a copy of the record with another end position and optional bytes behind it. The shift
    // binds before the mask, so each step takes one byte, lowest first: 0x0123 is stored as 23 01
    // 00 00, and -1 as four FF bytes.
    auto WithEnd = [&](Integer End, const AnsiString& Extra) {
        AnsiString B = Bytes + Extra;
        for (int I = 0; I < 4; ++I) B[size_t(At + 1 + I)] = char(End >> (8 * I) & 0xFF);
        auto M = std::make_unique<TMemoryStream>();
        M->WriteBuffer(B.data(), LongInt(B.size()));
        M->SetPosition(0);
        return M;
    };
    {
        // Bytes between the text and the end position are skipped.
        auto M = WithEnd(Integer(Bytes.size()) + 3, "xyzQ");
        TfrRichView Back;
        Back.LoadFromStream(M.get());
        // The end position lies three bytes past the text, so x, y and z are passed over and the
        // next byte read is Q.
        EXPECT_EQ(M->GetPosition(), Int64(Bytes.size()) + 3);
        EXPECT_EQ(ReadStreamByte(M.get()), 'Q');
        EXPECT_EQ(Back.RichEdit->GetDocument().Text(), WideString(u"abc"));
    }
    // The first two ends lie inside the header, which runs up to At + 5; the third is one byte
    // past the stream and the last is negative. Each must raise an error rather than move the
    // reader backwards or out of the data.
    for (Integer Bad : {Integer(At), Integer(At + 4), Integer(Bytes.size()) + 1, -1}) {
        SCOPED_TRACE(Bad);
        auto M = WithEnd(Bad, "");
        TfrRichView Back;
        EXPECT_THROW(Back.LoadFromStream(M.get()), EReadError);
    }
}

TEST_F(RichView, ExpansionKeepsTheBracketFormattingAndTextOnlyKeepsTheText) {
    // The global hook supplies the value of a bracket: Count gives 1234 and anything else gives a
    // question mark, so an expanded unknown reference can be told from one left alone.
    frFormatReference = [](const AnsiString& Ref, AnsiString& Text) { Text = Ref == "Count" ? "1234" : "?"; };
    for (bool TextOnly : {false, true}) {
        SCOPED_TRACE(TextOnly);
        TfrRichView V;
        V.SetBounds(0, 0, 300, 40);
        V.RichEdit->LoadRtf(Rtf("Total {\\b [Count]} items [x]\\par"));
        V.SetPropValue("TextOnly", TextOnly);
        // Written as TextOnly and read as TEXTONLY: property names are matched without regard to
        // case.
        EXPECT_EQ(V.GetPropValue("TEXTONLY").AsBoolean(), TextOnly);
        // The height itself is not of interest here. The call is made because it leaves the
        // expanded text in the shared edit, where the checks look for it.
        V.CalcHeight();
        const TRichDocument& D = SharedRichEdit()->GetDocument();
        if (TextOnly) {
            EXPECT_EQ(D.Text(), WideString(u"Total [Count] items [x]"));
        } else {
            ASSERT_EQ(D.Text(), WideString(u"Total 1234 items ?"));
            // "Total " takes positions 0 to 5, so the four digits stand at 6 to 9 and must carry
            // the bold of the bracket they replace. Position 10 is the space after it, which was
            // never bold.
            for (Integer I = 6; I < 10; ++I) EXPECT_TRUE(D.CharFormat(I).Bold) << I;
            EXPECT_FALSE(D.CharFormat(10).Bold);
        }
        // The object's own text never changes.
        EXPECT_EQ(V.RichEdit->GetDocument().Text(), WideString(u"Total [Count] items [x]"));
    }
}

TEST_F(RichView, ExpansionFindsItsBracketsBehindCharactersOutsideTheCodePage) {
    frFormatReference = [](const AnsiString& Ref, AnsiString& Text) { Text = Ref == "Count" ? "1234" : "?"; };
    // \u-10179\u-8704 is one character written as two UTF-16 units.
    struct TCase {
        const char* Body;
        const char16_t* Expected;
    };
    const TCase Cases[] = {
        {"\\u-10179?\\u-8704? [Count] end", u"\U0001F600 1234 end"},
        {"[Count]\\u-10179?\\u-8704?\\u-10179?\\u-8704?[x]!", u"1234\U0001F600\U0001F600?!"},
        {"\\u-10179?\\u-8704?[\"\\u-10179?\\u-8704?\"] [Count]", u"\U0001F600? 1234"},
        {"\\u8364?[Count]\\u8364?", u"\u20AC1234\u20AC"},
    };
    // In the second case the brackets start at units 0 and 11. Replacing seven units by four moves
    // the later one to 8. Counting the two-unit characters as one, or as code-page bytes, would
    // cut the text at the wrong place.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Body);
        TfrRichView V;
        V.SetBounds(0, 0, 300, 40);
        V.RichEdit->LoadRtf(Rtf(C.Body));
        V.CalcHeight();
        EXPECT_EQ(SharedRichEdit()->GetDocument().Text(), WideString(C.Expected));
    }
}

TEST_F(RichView, CopyingClearsProtectionSoProtectedBracketsExpand) {
    frFormatReference = [](const AnsiString& Ref, AnsiString& Text) { Text = Ref == "Count" ? "1234" : "?"; };
    TfrRichView V;
    V.SetBounds(0, 0, 300, 40);
    V.RichEdit->LoadRtf(Rtf("{\\protect [Count]} x\\par"));
    // Makes sure the text really starts out protected; otherwise the checks after the copy would
    // pass without showing anything.
    ASSERT_TRUE(V.RichEdit->GetDocument().CharFormat(0).Protected);
    CopyRichText(SharedRichEdit(), V.RichEdit);
    // The copy lifts the protection in the source as well as in the target, so both edits are
    // checked.
    for (TRichEdit* E : {SharedRichEdit(), V.RichEdit})
        for (Integer I = 0; I < E->GetTextLen(); ++I) EXPECT_FALSE(E->GetDocument().CharFormat(I).Protected) << I;
    V.CalcHeight();
    EXPECT_EQ(SharedRichEdit()->GetDocument().Text(), WideString(u"1234 x"));
    EXPECT_FALSE(SharedRichEdit()->GetDocument().CharFormat(0).Protected);
}

TEST_F(RichView, TextHeightIsTheSmallestThatHoldsTheText) {
    struct TCase {
        const char* Body;
        Integer Width;
        Integer Expected; // pixels, without the gaps
    };
    // 10-point lines are 200 twips: 13.33 pixels, so n lines need
    // ceil(n x 40 / 3) pixels; 100 twips a character.
    const TCase Cases[] = {
        {"", 300, 8},
        {"a\\par", 300, 14},
        {"a\\par b\\par c\\par", 300, 40},
        // 24 characters at 100 twips in 20 pixels (300 twips): 8 lines.
        {"aaaaaaaaaaaaaaaaaaaaaaaa\\par", 24, 107},
    };
    // One line needs 13.33 pixels, so 14; three need exactly 40; eight need 106.67, so 107. In the
    // narrow case 300 twips hold three characters a line, and 24 / 3 gives the eight lines.
    // Without text the result is the object's minimum of 8.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Body);
        TfrRichView V;
        V.SetBounds(0, 0, C.Width, 10);
        V.GapY = 3;
        V.RichEdit->LoadRtf(*C.Body ? Rtf(C.Body) : AnsiString());
        // The gap of 3 counts above and below the text, hence the 6. It is added to the minimum
        // too: the empty object comes to 14.
        EXPECT_EQ(V.CalcHeight(), C.Expected + 6);
    }
}

TEST_F(RichView, RangeFormattingAtGivenHeightsFindsTheFirstCharacterLeft) {
    // Through the shared edit as the object measures: three 200-twip lines.
    TfrRichView V;
    V.SetBounds(0, 0, 200, 10);
    V.RichEdit->LoadRtf(Rtf("one\\par two\\par six\\par"));
    // Fills the shared edit with the object's text, which FormatRange then measures.
    V.CalcHeight();
    struct TCase {
        Integer HeightPx, Expected;
    };
    // At 15 twips a pixel, 13 pixels are 195 twips and hold no line; 14 are 210 and hold "one" and
    // its mark, so character 4 is next. 27 pixels are 405, two lines, next 8. 40 pixels are
    // exactly 600 and hold all three: the result 11 is the text's length.
    for (const TCase& C : {TCase{0, 0}, TCase{13, 0}, TCase{14, 4}, TCase{27, 8}, TCase{40, 11}}) {
        TRichRender R;
        R.Twips = TRect{0, 0, 3000, C.HeightPx * 15};
        EXPECT_EQ(SharedRichEdit()->FormatRange(0, R), C.Expected) << C.HeightPx;
    }
}

TEST_F(RichView, TextTallerThanAPageIsPrintedInPartsThatJoinToTheOriginal) {
    struct TCase {
        const char* Name;
        const char* First;          // the first line as written
        const char16_t* FirstShown; // and as printed
    };
    // Without a bracket each part is cut from the own text; with one the
    // whole text is expanded for every part.
    const TCase Cases[] = {{"plain", "Start", u"Start"}, {"expanded", "Start [1+1]", u"Start 2"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The page is reused by both cases, so the band and the object of the case before have to
        // go first.
        Page->Clear();
        WideString Expected = WideString(C.FirstShown) + u"\r";
        AnsiString Body = AnsiString(C.First) + "\\par ";
        for (int I = 1; I < 300; ++I) {
            const AnsiString Line = "Line " + std::to_string(I) + " of the long text";
            Body += Line + "\\par ";
            Expected += AnsiToWide(Line) + (I < 299 ? u"\r" : u"");
        }
        TfrBandView* B = AddBand(btMasterData, 40, 30, "Master", "1");
        // The band must stretch with the object. Its own 30 pixels would not show the 300 lines,
        // which need 4000.
        B->Flags = flStretched;
        AddRich("Rich", 40, 30, Rtf(Body));
        Prepare();
        const std::vector<WideString> Parts = PrintedParts("Rich");
        // Stops here if the text was not split, since the joining below would prove nothing about
        // a single part.
        ASSERT_GE(Parts.size(), 2u);
        WideString Joined;
        for (const WideString& P : Parts) {
            EXPECT_FALSE(P.empty());
            Joined += P;
        }
        // Parts end where a line ended; the break between them is the mark.
        WideString Flat = Expected, JoinedFlat = Joined;
        // Marks are dropped on both sides because one disappears at each split: "a", mark, "b" cut
        // into "a" and "b" joins to "ab", which matches only once the expected text has lost its
        // mark too.
        std::erase(Flat, u'\r');
        std::erase(JoinedFlat, u'\r');
        EXPECT_EQ(JoinedFlat, Flat);
        // One part a page: no page is added without text, and no page holds two parts.
        EXPECT_EQ(PageCount(), Integer(Parts.size()));
    }
}

TEST_F(RichView, ALineTallerThanAPageIsPrintedOnItsOwnPageAndTheTextGoesOn) {
    // 1638-point text: one line taller than the whole page.
    Page->Clear();
    TfrBandView* B = AddBand(btMasterData, 40, 30, "Master", "1");
    B->Flags = flStretched;
    AddRich("Rich", 40, 30, Rtf("a\\par {\\fs3276 A}\\par b\\par"));
    Prepare();
    const std::vector<WideString> Parts = PrintedParts("Rich");
    WideString Joined;
    for (const WideString& P : Parts) Joined += P;
    std::erase(Joined, u'\r');
    // The short line behind the tall one shows that the split moves on past a line it could not
    // fit, and neither loses nor repeats it.
    EXPECT_EQ(Joined, WideString(u"aAb"));
    // The tall line's height is still counted in the object's: a few pages, not
    // thousands.
    EXPECT_LE(PageCount(), 8);
}

TEST_F(RichView, DrawsItsTextScaledIntoItsRectangle) {
    TfrRichView V;
    V.SetBounds(0, 0, 100, 30);
    // Without gaps and frame the text begins at the object's very edge, so the sampled positions
    // can be worked out from the character widths alone.
    V.GapX = V.GapY = 0;
    V.FrameTyp = 0;
    // The colour table's first entry is empty and stands for the default colour, so \cf1 picks the
    // red after it.
    V.RichEdit->LoadRtf(Rtf("{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 WWWW\\par"));
    TBitmap Bmp(100, 30);
    Bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
    Bmp.GetCanvas()->FillRect(TRect{0, 0, 100, 30});
    V.Draw(Bmp.GetCanvas());
    // Four characters of 100 twips: 26.7 pixels of red text from the left.
    EXPECT_EQ(Bmp.PixelAt(3, 8), 0x0000FFu);
    EXPECT_EQ(Bmp.PixelAt(60, 8), 0xFFFFFFu);
}

TEST_F(RichView, RulerMarkersStandAtTheParagraphsIndents) {
    TfrRichForm* F = frRichForm();
    ASSERT_NE(F, nullptr);
    struct TCase {
        const char* Para;
        Integer First, Left, Right; // the markers' lefts, ruler width less the right one's
    };
    // Points to pixels: Trunc(x * 4 / 3); first line 18 pt in, the others 36.
    const TCase Cases[] = {
        {"", 2, 2, 8 + 6},
        {"\\li720\\fi-360\\ri240", 26, 50, 24 + 6},
        {"\\li360\\fi360", 50, 26, 8 + 6},
    };
    // Indents are in twips, 20 to a point. \li720 is 36 points or 48 pixels, and the markers start
    // 2 pixels in: 50. \fi-360 brings the first line back to 18 points: 24 + 2 = 26. \ri240 is 12
    // points: 16 pixels on top of the 14 the right marker has with no indent.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Para);
        F->RichEdit1->LoadRtf(AnsiString("{\\rtf1\\pard") + C.Para + " text\\par}");
        // The caret is put into the paragraph under test before the ruler is set up.
        F->RichEdit1->SetSelStart(0);
        F->SetupRuler();
        EXPECT_EQ(F->FirstInd->GetLeft(), C.First);
        EXPECT_EQ(F->LeftInd->GetLeft(), C.Left);
        EXPECT_EQ(F->Ruler->GetClientWidth() - F->RightInd->GetLeft(), C.Right);
    }
    F->RichEdit1->Clear();
}

TEST_F(RichView, ScriptNameTextOnlyAndTheTextOnlyMenuItem) {
    TfrRichView V;
    EXPECT_FALSE(V.GetPropValue("TextOnly").AsBoolean());
    // Declared after the object, so the menu is destroyed first, while the object its items act on
    // still exists.
    TPopupMenu Menu(nullptr);
    V.DefinePopupMenu(&Menu);
    ASSERT_EQ(Menu.GetItems()->GetCount(), 3);
    EXPECT_EQ(Menu.GetItems()->GetItem(1)->GetCaption(), "Stretched");
    TMenuItem* TextOnly = Menu.GetItems()->GetItem(2);
    EXPECT_EQ(TextOnly->GetCaption(), "Text only");
    EXPECT_FALSE(TextOnly->GetChecked());
    // The menu item, the TextOnly property and bit 16 of Flags are one setting: the click sets the
    // bit, and the property written below clears it again.
    TextOnly->Click();
    EXPECT_TRUE(V.Flags & 16);
    EXPECT_TRUE(TextOnly->GetChecked());
    V.SetPropValue("TEXTONLY", false);
    EXPECT_FALSE(V.Flags & 16);
}

// The help button asks for the help of the control clicked next: its help
// file is missing, and one message says so; as no help viewer exists here,
// that click still does its work.
TEST_F(RichView, AClickAfterTheHelpButtonStillActs) {
    TfrRichForm* F = frRichForm();
    ASSERT_NE(F, nullptr);
    std::vector<AnsiString> Shown;
    // Collects each message and answers OK in place of a user. It refers to the local list, so the
    // earlier responder has to be put back before this test returns.
    const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Shown.push_back(R.Text);
        A.Result = IDOK;
        return true;
    });
    Application->SetHelpFile("DEvuvi.hlp");
    F->Show();
    F->RichEdit1->SetText("abc");
    F->RichEdit1->SelectAll();
    // Starts from zero so that the value found later can only come from the click that asked for
    // help.
    F->HelpRequested = 0;
    F->HelpButton->Click();
    // The help button by itself shows nothing; it only makes the next click ask.
    EXPECT_TRUE(Shown.empty());
    // A press of the bold button: down, then its click.
    F->BoldButton->SetDown(true);
    // The button is set down first because the click applies the state the button is in: down
    // makes the selection bold, and up, further below, takes the bold away.
    F->BoldButton->Click();
    EXPECT_EQ(F->HelpRequested, F->BoldButton->GetTag());
    EXPECT_EQ(LastHelpRequest().Data, F->BoldButton->GetTag());
    EXPECT_EQ(Shown,
              std::vector<AnsiString>{"Cannot show the help file DEvuvi.hlp: there is no help viewer."});
    Application->SetHelpFile("");
    SetDialogResponder(Previous);
    EXPECT_TRUE(F->RichEdit1->GetSelAttributes()->GetStyle().Contains(fsBold)) << "the click acted";
    // Only that one click asks for help.
    F->HelpRequested = 0;
    F->BoldButton->SetDown(false);
    F->BoldButton->Click();
    EXPECT_EQ(F->HelpRequested, 0);
    EXPECT_EQ(Shown.size(), 1u) << "no more help asked";
    EXPECT_FALSE(F->RichEdit1->GetSelAttributes()->GetStyle().Contains(fsBold));
    F->RichEdit1->Clear();
    F->Hide();
}

} // namespace

// The rich-text editor's Save over an existing file while the disk is
// full: the error names the file and says the disk is full, the file keeps
// every byte, and the editor's text mode is as it was.
TEST_F(RichView, SaveOnAFullDiskKeepsTheFileItWouldReplace) {
    TfrRichForm* F = frRichForm();
    ASSERT_NE(F, nullptr);
    // A writable array, because mkdtemp fills in the six X characters in place.
    char Made[] = "/tmp/keldro-rich-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(Made));
    const std::string Dir = Made;
    const std::string Path = Dir + "/notes.txt";
    const std::string Old = "the notes saved before" + std::string(2000, '.');
    {
        std::ofstream Out(Path, std::ios::binary);
        Out << Old;
    }
    F->RichEdit1->GetLines()->Add("new notes");
    const bool PlainBefore = F->RichEdit1->GetPlainText();
    // The lambda puts its whole outcome into one string: the error's message, or "saved" if none
    // was raised, plus a remark if the text mode changed. A single comparison then covers all
    // three.
    const std::string Said = RunOnAFullDisk(TFullDiskStep::Writes, [&] {
        SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            // Only the save dialog is answered, with the path of the existing file; other requests
            // are left unhandled.
            if (R.Kind != dkSaveFile) return false;
            A = TDialogAnswer(IDOK, Path.c_str(), 2);
            return true;
        });
        std::string Shown = "saved";
        try {
            F->SaveButton->Click();
        } catch (const Exception& E) {
            Shown = E.GetMessage();
        }
        return Shown + (F->RichEdit1->GetPlainText() == PlainBefore ? "" : " (text mode changed)");
    });
    EXPECT_EQ("Cannot save \"" + Path + "\": the disk is full. The file keeps its previous content.", Said);
    // Read back in binary so that every byte is compared. A file cut short or emptied by the
    // failed save would show here.
    std::ifstream In(Path, std::ios::binary);
    EXPECT_EQ(Old, std::string(std::istreambuf_iterator<char>(In), {}));
    std::filesystem::remove_all(Dir);
    F->RichEdit1->Clear();
}

// A rich text of lines taller than an empty page: each such line stands
// clipped on a page of its own, no page is left without text, the text is
// printed whole, and each line is named once. The build is stopped after a
// bound of pages, so a split that makes empty pages fails at once.
TEST_F(RichView, LinesTallerThanAnEmptyPageEachStandOnAPageOfTheirOwnNamedOnce) {
    struct TCase {
        const char* Name;
        const char* Body;
        const char16_t* Text;
        Integer Pages;
        std::vector<AnsiString> Named;
    };
    const TCase Cases[] = {
        {"one tall line between short ones", "a\\par {\\fs3276 A}\\par b\\par", u"aAb", 3, {"line 2"}},
        {"three tall lines", "{\\fs3276 A\\par B\\par C}\\par", u"ABC", 3, {"line 1", "line 2", "line 3"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The test framework has already run SetUp once, so each case tears that state down and
        // builds a new one. The last case's state is left to the framework's own TearDown.
        TearDown();
        SetUp();
        TfrBandView* B = AddBand(btMasterData, 40, 30, "Master", "1");
        B->Flags = flStretched;
        AddRich("Rich", 40, 30, Rtf(C.Body));
        Integer Begun = 0;
        // Counts the pages as they begin and asks the build to stop at the 61st, so that endless
        // splitting ends as a failed check and not as a hang.
        Report->OnBeginPage = [&](Integer) {
            if (++Begun > 60) Report->StopRequested = true;
        };
        Prepare();
        // Fatal on purpose: after a runaway build, the checks page by page would only bury the
        // real cause.
        ASSERT_LE(PageCount(), C.Pages) << "pages without end";
        std::vector<bool> Held(size_t(PageCount()), false);
        WideString Joined;
        Integer At = 0;
        TfrEMFPages* E = Report->EMFPages;
        for (Integer I = 0; I < E->GetCount(); ++I) {
            E->UnpackPage(I);
            for (TfrView* V : E->GetPageInfo(I).Page->Objects)
                if (auto* R = dynamic_cast<TfrRichView*>(V)) {
                    WideString T = R->RichEdit->GetDocument().Text();
                    std::erase(T, u'\r');
                    // A page counts as held only if text remains once the paragraph marks are
                    // gone, so a part made of a mark alone does not count.
                    if (!T.empty()) Held[size_t(I)] = true;
                    Joined += T;
                    ++At;
                }
        }
        CurPage = nullptr;
        for (Integer I = 0; I < PageCount(); ++I)
            EXPECT_TRUE(Held[size_t(I)]) << "page " << I;
        EXPECT_EQ(Joined, WideString(C.Text));
        std::vector<AnsiString> Notes;
        for (const AnsiString& N : C.Named)
            Notes.push_back("Object: Rich\rLine too tall: a line taller than an empty page is printed clipped on a "
                            "page of its own (" +
                            N + ")");
        EXPECT_EQ(Report->BuildNotes, Notes);
    }
}
