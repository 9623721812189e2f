// The XML form of a report template: the document's shape, the script's
// event procedures, every remapped value, the property block, the texts
// escaped and converted to UTF-8, and the document read back by an outside
// XML parser.
#include "report/engine/frXMLExport.h"

#include "../../OutsideTool.h"
#include "ReportBuildSupport.h"
#include "report-demo/ReportDemo.h"
#include "report/engine/ReportUtils.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDataset.h"
#include "report/engine/frLineView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frVariables.h"

#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Forms.h"
#include "storage/memtable/MemTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Splits at CR LF. A break at the very end adds no empty line, so "a", break, "b", break gives two
// lines, and text after the last break is still kept.
std::vector<AnsiString> SplitLines(const AnsiString& Text) {
    std::vector<AnsiString> Lines;
    size_t From = 0;
    while (From < Text.size()) {
        size_t End = Text.find("\r\n", From);
        if (End == AnsiString::npos) {
            Lines.push_back(Text.substr(From));
            break;
        }
        Lines.push_back(Text.substr(From, End - From));
        From = End + 2;
    }
    return Lines;
}

// The search resumes one character after each hit, so overlapping hits count: "aa" is found twice
// in "aaa".
size_t Count(const AnsiString& Text, const AnsiString& Piece) {
    size_t N = 0;
    for (size_t At = Text.find(Piece); At != AnsiString::npos; At = Text.find(Piece, At + 1))
        ++N;
    return N;
}

// The value of the first attribute Name in Line, as written (escaped).
AnsiString Attribute(const AnsiString& Line, const AnsiString& Name) {
    // The leading space keeps Name from matching inside DataSetName. A missing attribute gives
    // "(none)", which sets it apart from one that is present but empty.
    const AnsiString Key = " " + Name + "=\"";
    size_t At = Line.find(Key);
    if (At == AnsiString::npos) return "(none)";
    At += Key.size();
    // The value runs to the next quote, which works because quotes inside a value are written as
    // references.
    return Line.substr(At, Line.find('"', At) - At);
}

// Works on the report and page that the base fixture builds. The document is written anew on each
// request, so a test can change an object and look at its element again straight away.
class FR3Export : public ReportBuild {
protected:
    AnsiString Document() {
        TMemoryStream S;
        WriteFR3Report(Report, &S);
        // The stream's buffer has no terminator, so its size is passed along.
        return AnsiString(static_cast<const char*>(S.GetMemory()), size_t(S.GetSize()));
    }
    std::vector<AnsiString> Lines() { return SplitLines(Document()); }
    // The element line of the object named Name.
    AnsiString Element(const AnsiString& Name) {
        // The first line carrying the name wins and an empty string means no element was written.
        // Name is compared as written, so it must need no escaping.
        for (const AnsiString& L : Lines())
            if (L.find(" Name=\"" + Name + "\"") != AnsiString::npos) return L;
        return "";
    }
};

// The four lines are the XML declaration, the report, the page and the report's end tag. A page
// without objects has nothing to enclose, so its own tag ends in "/>".
TEST_F(FR3Export, AnEmptyPageClosesItselfAndHasNoEndTag) {
    auto L = Lines();
    ASSERT_EQ(L.size(), 4u) << Document();
    EXPECT_EQ(L[0], "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    EXPECT_EQ(L[1].substr(0, 42), "<TfrxReport ScriptLanguage=\"PascalScript\" ");
    EXPECT_EQ(L[1].back(), '>');
    EXPECT_EQ(L[2].substr(0, 32), "<TfrxReportPage Name=\"Page1\" Ori");
    EXPECT_EQ(L[2].substr(L[2].size() - 2), "/>");
    EXPECT_EQ(L[3], "</TfrxReport>");
    // The last line ends in a line break too, which splitting into lines would hide.
    EXPECT_EQ(Document().substr(Document().size() - 2), "\r\n");
}

// The object's Left is written relative to the page margin, 100 - 40 = 60. The object is shifted
// for the writing, so the test also checks that it is shifted back.
TEST_F(FR3Export, PagesWriteTheirPaperInMillimetresAndObjectsLeaveTheMargin) {
    Page->pgMargins = TRect{40, 30, 20, 50};
    AddMemo("M1", 100, 10, 50, 20, "x");
    auto L = Lines();
    // Two lines more than for an empty page: the memo and the page's end tag, which now has to be
    // there.
    ASSERT_EQ(L.size(), 6u);
    const TfrPageMetrics& M = Page->PrnInfo;
    EXPECT_EQ(Attribute(L[2], "PaperWidth"), "210");
    EXPECT_EQ(Attribute(L[2], "PaperHeight"), "297");
    EXPECT_EQ(Attribute(L[2], "PaperSize"), IntToStr(Page->pgSize));
    EXPECT_EQ(Attribute(L[2], "LeftMargin"), "11");   // 40 px
    EXPECT_EQ(Attribute(L[2], "TopMargin"), "8");     // 30 px
    EXPECT_EQ(Attribute(L[2], "RightMargin"), "6");   // 20 px
    EXPECT_EQ(Attribute(L[2], "BottomMargin"), "14"); // 50 px
    EXPECT_EQ(Attribute(L[2], "Orientation"), "poPortrait");
    EXPECT_GT(M.PageWidth, 0);
    EXPECT_EQ(L[2].back(), '>');
    EXPECT_NE(L[2].substr(L[2].size() - 2), "/>");
    EXPECT_EQ(L[3].substr(0, 14), "<TfrxMemoView ");
    EXPECT_EQ(Attribute(L[3], "Left"), "60");
    EXPECT_EQ(L[4], "</TfrxReportPage>");
    // The object is back where it was.
    EXPECT_EQ(Page->Objects[0]->Left, 100);

    struct {
        Integer Pixels, Millimetres;
    } const Cases[] = {{0, 0}, {1, 0}, {18, 5}, {100, 28}, {757, 210}, {794, 220}, {-10, -3}};
    // A pixel is about 0.277 millimetres and the result is rounded: 20 gives 5.5 and so 6, 1 gives
    // 0, and -10 gives -2.8 and so -3.
    for (const auto& C : Cases)
        EXPECT_EQ(frPixelsToFR3Millimetres(C.Pixels), C.Millimetres) << C.Pixels;
}

// A dialog page has no paper and so no margin to take off: the memo's Left stays 100.
TEST_F(FR3Export, ADialogPageWritesItsFormAndShiftsNothing) {
    Page->PageType = ptDialog;
    Page->Caption = "Ask <me>";
    AddMemo("M1", 100, 10, 50, 20, "x");
    Page->Script->SetText("x := 1;");
    auto L = Lines();
    EXPECT_EQ(L[2].substr(0, 36), "<TfrxDialogPage Name=\"Page1\" Height=");
    EXPECT_EQ(Attribute(L[2], "Caption"), "Ask &#60;me&#62;");
    EXPECT_EQ(Attribute(L[2], "Position"), "4");
    // A dialog page names its script under OnActivate, where a report page uses OnBeforePrint. The
    // procedure keeps the same name in both cases.
    EXPECT_EQ(Attribute(L[2], "OnActivate"), "Page1OnBeforePrint");
    EXPECT_EQ(Attribute(L[3], "Left"), "100");
    EXPECT_EQ(L[4], "</TfrxDialogPage>");
}

TEST_F(FR3Export, MemoLinesEndInReferencesAndAmpersandsAreEscaped) {
    AddMemo("M1", 0, 0, 50, 20, "a & b\r\nc");
    // Every line, the last included, ends in the two references. Raw line breaks in an attribute
    // would be turned into spaces by an XML parser, so they have to be written this way.
    EXPECT_EQ(Attribute(Element("M1"), "Memo.text"), "a &#38; b&#13;&#10;c&#13;&#10;");
}

// Each script is wrapped in a procedure that opens its own begin and end. An outer pair in the
// script is dropped when its first line is exactly "begin"; "Begin" with a capital is not
// recognised and stays in the body, as does a script that has no pair.
TEST_F(FR3Export, ScriptsBecomeEventProcedures) {
    struct {
        const char* Script;
        std::vector<AnsiString> Procedure;
    } const Cases[] = {
        {"begin\r\nx := 1;\r\nend",
         {"procedure Page1OnBeforePrint(Sender: TfrxComponent);", "begin", "  with Page1, Engine do", "  begin",
          "x := 1;", "  end", "end;", ""}},
        {"Begin\r\nx := 1;\r\nend",
         {"procedure Page1OnBeforePrint(Sender: TfrxComponent);", "begin", "  with Page1, Engine do", "  begin",
          "Begin", "x := 1;", "end", "  end", "end;", ""}},
        {"x := 2;",
         {"procedure Page1OnBeforePrint(Sender: TfrxComponent);", "begin", "  with Page1, Engine do", "  begin",
          "x := 2;", "  end", "end;", ""}},
    };
    for (const auto& C : Cases) {
        Page->Script->SetText(C.Script);
        TStringList Text;
        frFR3ScriptText(Report, &Text);
        std::vector<AnsiString> Expected = C.Procedure;
        // The main program closes the text once, after all procedures, and its body is empty.
        for (const char* Main : {"begin", "", "end."})
            Expected.push_back(Main);
        std::vector<AnsiString> Got;
        for (Integer I = 0; I < Text.GetCount(); ++I)
            Got.push_back(Text.Get(I));
        EXPECT_EQ(Got, Expected) << C.Script;
        EXPECT_EQ(Attribute(Lines()[2], "OnBeforePrint"), "Page1OnBeforePrint");
    }
}

// Only the memo has a script here, so its procedure is the first line of the text.
TEST_F(FR3Export, ObjectScriptsFollowTheirPageAndNameTheEvents) {
    TfrMemoView* M = AddMemo("M1", 0, 0, 50, 20, "x");
    M->Script->SetText("y := 3;");
    TStringList Text;
    frFR3ScriptText(Report, &Text);
    ASSERT_GE(Text.GetCount(), 1);
    EXPECT_EQ(Text.Get(0), "procedure M1OnBeforePrint(Sender: TfrxComponent);");
    const AnsiString E = Element("M1");
    // One procedure serves several events, so the element names it under each of them.
    for (const char* Event : {"OnBeforePrint", "OnClick", "OnActivate"})
        EXPECT_EQ(Attribute(E, Event), "M1OnBeforePrint") << Event;
    EXPECT_NE(Attribute(Lines()[1], "ScriptText.text").find("y := 3;&#13;&#10;"), AnsiString::npos);
}

// Puts one band of each type on a page and walks through the document beside the table. A null
// Element means the type is left out of the document.
TEST_F(FR3Export, BandsHaveTheirElementsAndCrossBandsNone) {
    struct {
        Byte Type;
        const char* Element;
    } const Cases[] = {
        {btReportTitle, "TfrxReportTitle"},     {btReportSummary, "TfrxReportSummary"},
        {btPageHeader, "TfrxPageHeader"},       {btPageFooter, "TfrxPageFooter"},
        {btMasterHeader, "TfrxHeader"},         {btMasterData, "TfrxMasterData"},
        {btMasterFooter, "TfrxFooter"},         {btDetailHeader, "TfrxHeader"},
        {btDetailData, "TfrxDetailData"},       {btDetailFooter, "TfrxFooter"},
        {btSubDetailHeader, "TfrxHeader"},      {btSubDetailData, "TfrxSubDetailData"},
        {btSubDetailFooter, "TfrxFooter"},      {btOverlay, "TfrxOverlay"},
        {btColumnHeader, "TfrxColumnHeader"},   {btColumnFooter, "TfrxColumnFooter"},
        {btGroupHeader, "TfrxGroupHeader"},     {btGroupFooter, "TfrxGroupFooter"},
        {btCrossHeader, nullptr},               {btCrossData, nullptr},
        {btCrossFooter, nullptr},               {btChild, "TfrxChild"},
        {btNone, nullptr},
    };
    for (const auto& C : Cases)
        AddBand(C.Type, 0, 20, "B" + IntToStr(C.Type));
    auto L = Lines();
    // The first three lines are the declaration, the report and the page, so the bands start at
    // index 3.
    size_t At = 3;
    for (const auto& C : Cases) {
        if (!C.Element) {
            EXPECT_EQ(Element("B" + IntToStr(C.Type)), "") << int(C.Type);
            // Nothing was written for this band, so At stays where it is for the next one.
            continue;
        }
        ASSERT_LT(At, L.size());
        // The tail from Top onwards is taken from the line itself, so what is really compared is
        // the element's name and that Name is its first attribute, with Top right after it.
        EXPECT_EQ(L[At], "<" + AnsiString(C.Element) + " Name=\"B" + IntToStr(C.Type) + "\"" +
                             L[At].substr(L[At].find(" Top=")))
            << int(C.Type);
        ++At;
    }
    // The page's end tag comes straight after the last band, which proves that no line was added
    // for the types without an element.
    EXPECT_EQ(L[At], "</TfrxReportPage>");
}

// The two page flags work the other way round from the rest: they are written, as False, when
// their bit is missing, while the others are written, as True, when it is set. Flags of 0
// therefore still give two attributes.
TEST_F(FR3Export, BandFlagsAreWrittenOnceEach) {
    struct {
        Word Flags;
        std::vector<const char*> Written;
    } const Cases[] = {
        {0, {"PrintOnFirstPage=\"False\"", "PrintOnLastPage=\"False\""}},
        {flBandRepeatHeader | flBandPrintChildIfInvisible | flBandOnFirstPage | flBandOnLastPage,
         {"ReprintOnNewPage=\"True\"", "PrintChildIfInvisible=\"True\""}},
        {flStretched | flBandNewPageAfter | flBandPrintIfSubsetEmpty | flBandBreaked | flBandOnFirstPage |
             flBandOnLastPage,
         {"Stretched=\"True\"", "StartNewPage=\"True\"", "PrintIfDetailEmpty=\"True\"", "AllowSplit=\"True\""}},
    };
    TfrBandView* B = AddBand(btGroupHeader, 0, 20, "G");
    // A group header keeps its condition in this field.
    B->DisplayFormatText = "[A] < 1";
    B->ChildBand = "C1";
    for (const auto& C : Cases) {
        B->Flags = C.Flags;
        const AnsiString E = Element("G");
        size_t Flagged = 0;
        for (const char* F : {"Stretched=", "StartNewPage=", "PrintIfDetailEmpty=", "AllowSplit=",
                              "PrintOnFirstPage=", "PrintOnLastPage=", "ReprintOnNewPage=", "PrintChildIfInvisible="})
            Flagged += Count(E, F);
        // The total over all eight names, together with the single count of each expected one
        // below, rules out both a repeated attribute and an unexpected one.
        EXPECT_EQ(Flagged, C.Written.size()) << E;
        for (const char* W : C.Written)
            EXPECT_EQ(Count(E, W), 1u) << W;
        EXPECT_EQ(Attribute(E, "Condition"), "[A] &#60; 1");
        EXPECT_EQ(Attribute(E, "Child"), "C1");
    }
}

// Checks the numbers written for frames, alignments and restrictions one case at a time, then the
// text settings of a memo.
TEST_F(FR3Export, ObjectValuesAreRemapped) {
    TfrMemoView* M = AddMemo("M1", 0, 0, 50, 20, "x");
    struct {
        Word FrameTyp;
        Byte Align;
        Word Restrictions;
        const char *Frame, *AlignText, *Kept;
    } const Cases[] = {
        {frftLeft, baTop, 0, "1", "0", "0"},
        {frftRight, baRest, frrfDontEditScript, "2", "4", "1"},
        {frftTop, baLeft, frrfDontSize, "4", "1", "2"},
        {frftBottom, baBottom, frrfDontMove | frrfDontModify, "8", "5", "5"},
        {frftLeft | frftRight | frftTop | frftBottom, baWidth, frrfDontDelete | frrfDontEditMemo, "15", "4", "9"},
    };
    // Frame sides become bits of their own: left 1, right 2, top 4, bottom 8, so all four give 15.
    // Alignments do not map one to one, since baRest and baWidth are both written as 4.
    for (const auto& C : Cases) {
        M->FrameTyp = C.FrameTyp;
        M->BandAlign = C.Align;
        M->Restrictions = C.Restrictions;
        const AnsiString E = Element("M1");
        EXPECT_EQ(Attribute(E, "Frame.Typ"), C.Frame);
        EXPECT_EQ(Attribute(E, "Align"), C.AlignText);
        EXPECT_EQ(Attribute(E, "Restrictions"), C.Kept);
    }
    M->Alignment = frtaCenter | frtaMiddle | frtaVertical;
    // Assigning the whole word also clears wrapping and stretching. That is why WordWrap is False
    // below and StretchMode is missing altogether.
    M->Flags = flTextOnly | flHideZeros;
    M->Visible = 0;
    const AnsiString E = Element("M1");
    EXPECT_EQ(Attribute(E, "HAlign"), "2");
    EXPECT_EQ(Attribute(E, "VAlign"), "2");
    EXPECT_EQ(Attribute(E, "Rotation"), "90");
    EXPECT_EQ(Attribute(E, "WordWrap"), "False");
    EXPECT_EQ(Attribute(E, "AllowExpressions"), "False");
    EXPECT_EQ(Attribute(E, "HideZeros"), "True");
    EXPECT_EQ(Attribute(E, "StretchMode"), "(none)");
    EXPECT_EQ(Attribute(E, "Visible"), "False");
}

// The top byte of the format picks the kind and the next one the variant; for numbers the low byte
// is the decimal separator. So 0x01010200 with a comma is numeric, variant 1, "%2.2f" and ",".
TEST_F(FR3Export, DisplayFormatsBecomeFormatStrings) {
    TfrMemoView* M = AddMemo("M1", 0, 0, 50, 20, "x");
    // The object's own text is used only by the variant that stands for a custom format, 4 in each
    // kind.
    M->DisplayFormatText = "0.00#";
    struct {
        Integer Format;
        const char *Kind, *FormatStr, *Separator;
    } const Cases[] = {
        {0x01000000 | '.', "fkNumeric", "%g", "."},
        {0x01010200 | ',', "fkNumeric", "%2.2f", ","},
        {0x01020000 | ',', "fkNumeric", "%2.2n", ","},
        {0x01030000 | ',', "fkNumeric", "%2.2m", ","},
        {0x01040000 | ',', "fkNumeric", "0.00#", ","},
        {0x01050000 | ',', "fkNumeric", "(none)", ","},
        {0x02030000, "fkDateTime", "dd mmmm yyyy", "(none)"},
        {0x02040000, "fkDateTime", "0.00#", "(none)"},
        {0x03040000, "fkDateTime", "0.00#", "(none)"},
        {0x04040000, "fkBoolean", "0.00#", "(none)"},
        {0x04090000, "fkBoolean", "(none)", "(none)"},
        {0, "(none)", "(none)", "(none)"},
    };
    // A variant past the custom one, such as 5 for numbers or 9 for booleans, keeps its kind but
    // gets no format string. A format of 0 writes none of the three attributes. Dates and times
    // share one kind.
    for (const auto& C : Cases) {
        M->DisplayFormat = C.Format;
        const AnsiString E = Element("M1");
        EXPECT_EQ(Attribute(E, "DisplayFormat.Kind"), C.Kind) << std::hex << C.Format;
        EXPECT_EQ(Attribute(E, "DisplayFormat.FormatStr"), C.FormatStr) << std::hex << C.Format;
        EXPECT_EQ(Attribute(E, "DisplayFormat.DecimalSeparator"), C.Separator) << std::hex << C.Format;
    }
    // The first three variants of each kind come from the shared format tables. Table entries are
    // escaped for the comparison because the attribute is read as written.
    for (Integer V = 0; V < 3; ++V) {
        M->DisplayFormat = 0x02000000 | (V << 16);
        EXPECT_EQ(Attribute(Element("M1"), "DisplayFormat.FormatStr"), EscapeXmlCharacters(frDateFormats[size_t(V)]));
        M->DisplayFormat = 0x03000000 | (V << 16);
        EXPECT_EQ(Attribute(Element("M1"), "DisplayFormat.FormatStr"), EscapeXmlCharacters(frTimeFormats[size_t(V)]));
        M->DisplayFormat = 0x04000000 | (V << 16);
        EXPECT_EQ(Attribute(Element("M1"), "DisplayFormat.FormatStr"), EscapeXmlCharacters(frBoolFormats[size_t(V)]));
    }
}

TEST_F(FR3Export, OtherObjectsAddTheirAttributes) {
    auto* Line = new TfrLineView;
    Line->Name = "L1";
    Line->Flags = 0;
    Page->Objects.push_back(Line);
    auto* Sub = new TfrSubReportView;
    Sub->Name = "S1";
    // The index counts from 0 while page names count from 1, so 1 is written as Page2.
    Sub->SubReportPageIndex = 1;
    Page->Objects.push_back(Sub);
    auto* Pic = new TfrPictureView;
    Pic->Name = "P1";
    // Only centring is set, so stretching and the aspect ratio are written as False. No picture is
    // loaded either, and so the picture data is left out.
    Pic->Flags = flPictCenter;
    Page->Objects.push_back(Pic);
    EXPECT_EQ(Element("L1").substr(0, 13), "<TfrxLineView");
    EXPECT_EQ(Attribute(Element("L1"), "Stretched"), "False");
    EXPECT_EQ(Element("S1").substr(0, 15), "<TfrxSubreport ");
    EXPECT_EQ(Attribute(Element("S1"), "Page"), "Page2");
    const AnsiString P = Element("P1");
    EXPECT_EQ(P.substr(0, 16), "<TfrxPictureView");
    EXPECT_EQ(Attribute(P, "Picture.Propdata"), "(none)");
    EXPECT_EQ(Attribute(P, "Stretched"), "False");
    EXPECT_EQ(Attribute(P, "Center"), "True");
    EXPECT_EQ(Attribute(P, "KeepAspectRatio"), "False");
}

// The lookup below is registered as a plain function pointer and cannot carry state, so the form
// is kept here.
TComponent* TheForm = nullptr;

// Answers for one form only, without regard to case, and gives nullptr while none is set.
TComponent* FindTestForm(const AnsiString& Name) {
    return TheForm && SameText(TheForm->GetName(), Name) ? TheForm : nullptr;
}

// The report sits on a form among the screen's forms with a table and a
// report data set over it, as a program's form holds them.
class FR3OnForm : public FR3Export {
protected:
    void SetUp() override {
        FR3Export::SetUp();
        Form = new TForm(Application);
        Form->SetName("frmMain");
        Table = new TkbmMemTable(Form);
        Table->SetName("tbBm");
        // The field has to be defined before the table is opened on the next line.
        Table->GetFieldDefs()->Add("SMANLVL", ftInteger);
        Table->Open();
        auto* Set = new TfrDBDataSet(Form);
        Set->SetName("frDBDataSet");
        Set->SetDataSet(Table);
        // A component has one owner at a time, so the report leaves the old one before the form
        // takes it.
        Owner->RemoveComponent(Report);
        Form->InsertComponent(Report);
        // Set before the lookup is registered, so that the lookup has a form to find from the
        // start.
        TheForm = Form;
        RegisterFindGlobalComponentProc(&FindTestForm);
    }
    void TearDown() override {
        UnregisterFindGlobalComponentProc(&FindTestForm);
        TheForm = nullptr;
        // The report must leave the form before the form is deleted, because a form destroys the
        // components it owns. Going back to Owner also leaves things as the base TearDown expects
        // them.
        Form->RemoveComponent(Report);
        Owner->InsertComponent(Report);
        // Takes the table and the data set along, as both were created with the form as owner.
        delete Form;
        FR3Export::TearDown();
    }
    TForm* Form = nullptr;
    TkbmMemTable* Table = nullptr;
};

// Rebuilds the expected block byte by byte and compares it with the decoded attribute. The hex
// text is shown on a mismatch because the block holds unprintable bytes.
TEST_F(FR3OnForm, ThePropertyBlockListsDataSetsAndVariables) {
    TfrVariables* V = Report->Dictionary->Variables;
    // The leading space marks a category, not a variable, and the expected block has no entry for
    // it.
    V->SetVariable(" Category", "");
    // The reference names the table on the form; in the block it has become the report data set
    // that sits over that table, written in angle brackets.
    V->SetVariable("Level", "frmMain.tbBm.\"SMANLVL\"");
    V->SetVariable("Plain", "1 + 2");
    const AnsiString Hex = Attribute(Lines()[1], "Propdata");
    const AnsiString Bytes = DecodeHexString(Hex);
    // One length byte comes before the characters, so "Name" is a byte of 4 and then its four
    // letters.
    auto Str = [](const AnsiString& S) { return AnsiString(1, char(S.size())) + S; };
    auto Value = [&](const AnsiString& S) { return AnsiString(1, '\x06') + Str(S); };
    // Zero bytes are added as counted strings because a literal holding just a zero would append
    // nothing.
    const AnsiString Expected =
        Str("Datasets") + "\x0E" + "\x01" + Str("DataSet") + "\x0D" + Str("DataSetName") + Value("frDBDataSet") +
        AnsiString(1, '\0') + AnsiString(1, '\0') + Str("Variables") + "\x0E" + "\x01" + Str("Name") +
        Value("Level") + Str("Value") + Value("<frDBDataSet.\"SMANLVL\">") + AnsiString(1, '\0') + "\x01" +
        Str("Name") + Value("Plain") + Str("Value") + Value("1 + 2") + AnsiString(1, '\0') + AnsiString(1, '\0');
    EXPECT_EQ(Bytes, Expected) << Hex;
}

TEST_F(FR3OnForm, DataBandsNameTheirReportDataSet) {
    AddBand(btMasterData, 0, 20, "MD", "frDBDataSet");
    // No component has this name, so the attribute is left out and the export goes on.
    AddBand(btDetailData, 30, 20, "DD", "NoSuchSet");
    EXPECT_EQ(Attribute(Element("MD"), "DataSetName"), "frDBDataSet");
    EXPECT_EQ(Attribute(Element("DD"), "DataSetName"), "(none)");
    // A band whose source names a component that serves no report: the
    // export ends and the report is no longer writing its XML form.
    AddBand(btSubDetailData, 60, 20, "SD", "tbBm");
    const AnsiString File = testing::TempDir() + "keldro_fr3_cast.frf";
    EXPECT_THROW(Report->SaveToFR3File(File), EInvalidCast);
    // The exception leaves in the middle of the export, so the flag has to be reset on that path
    // as well.
    EXPECT_FALSE(Report->WritesFR3);
    std::remove(ChangeFileExt(File, ".fr3").c_str());
}

// Uses bytes above 0x7F so that the conversion shows: E9 becomes C3 A9, 80 becomes the three bytes
// E2 82 AC, and FC becomes C3 BC.
TEST_F(FR3Export, SavingReplacesTheExtensionAndWritesUTF8) {
    Report->InfoName = "Caf\xE9 \x80";
    AddMemo("M1", 0, 0, 50, 20, "\xFC");
    const AnsiString File = testing::TempDir() + "keldro_fr3_save.frf";
    const AnsiString Written = ChangeFileExt(File, ".fr3");
    // Removes a file left by an earlier run, so what is read below was written by this one.
    std::remove(Written.c_str());
    Report->SaveToFR3File(File);
    EXPECT_FALSE(Report->WritesFR3);
    EXPECT_FALSE(FileExists(File));
    // Binary mode keeps the bytes and line breaks exactly as they are on disk.
    std::ifstream In(Written.c_str(), std::ios::binary);
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    EXPECT_NE(Text.find("ReportOptions.Name=\"Caf\xC3\xA9 \xE2\x82\xAC\""), std::string::npos);
    EXPECT_NE(Text.find("Memo.text=\"\xC3\xBC&#13;&#10;\""), std::string::npos);
    EXPECT_TRUE(IsValidUtf8(Text.data(), Text.size()));
    std::remove(Written.c_str());
}

// Each password byte is lowered by 10: "kl" gives "ab", and "0F" (48, 70) gives 38 and 60, the
// ampersand and the less-than sign, which are then escaped. Of the control codes only 9, 10 and 13
// may stand in an XML document, so others that result are dropped.
TEST_F(FR3Export, APasswordLoweredIntoControlsLeavesThemOut) {
    struct {
        AnsiString Password, Written;
    } const Cases[] = {
        {"kl", "ab"},
        {AnsiString("k\x0Bl\x15", 4), "ab"},       // 1 and 11 are left out
        {AnsiString("\x17\x14\x13", 3), "&#13;&#10;&#9;"},
        {"0F", "&#38;&#60;"},
    };
    for (const auto& C : Cases) {
        Report->InfoPassword = C.Password;
        EXPECT_EQ(Attribute(Lines()[1], "ReportOptions.Password"), C.Written);
    }
}

// ---------------------------------------------------------------- outside

std::string Hex(const AnsiString& Utf8) {
    // Two lower-case digits for each byte, so "210" becomes 323130. Hex lets values with spaces,
    // quotes or line breaks travel in the line-based list of expectations.
    static const char Digits[] = "0123456789abcdef";
    std::string H;
    // Unsigned, because a negative byte would give an index outside the digits.
    for (unsigned char C : Utf8) {
        H += Digits[C >> 4];
        H += Digits[C & 15];
    }
    return H;
}

// An expectation starting with E names the next element in document order, A gives an element's
// index, an attribute and its value in hex, and N an attribute that must be missing.
class FR3Outside : public FR3Export {
protected:
    // Writes the document and the expectations, and runs the outside
    // reader over them.
    void Check(TfrReport* R, const std::vector<std::string>& Expectations, const char* Label) {
        const std::string Dir = testing::TempDir();
        const AnsiString File = Dir + "keldro_" + Label + ".frf";
        R->SaveToFR3File(File);
        const std::string List = Dir + "keldro_" + Label + ".expect";
        std::ofstream Out(List);
        for (const std::string& Line : Expectations)
            Out << Line << "\n";
        // Closed before the command runs, so the reader finds the whole list on disk.
        Out.close();
        std::string Log;
        const int Status = RunCommand("/usr/bin/python3 " KELDRO_SOURCE_DIR "/tests/report/engine/fr3_reference.py " +
                                          std::string(ChangeFileExt(File, ".fr3")) + " " + List,
                                      Log);
        // The reader has to succeed and also stay silent; anything it prints is reported.
        EXPECT_EQ(Status, 0) << Log;
        EXPECT_EQ(Log, "");
        std::remove(ChangeFileExt(File, ".fr3").c_str());
        std::remove(List.c_str());
    }
    // The element each object of the report's pages is written as.
    static std::vector<std::string> Elements(TfrReport* R) {
        // The report is element 0 and the first page element 1, so that page's objects count from
        // 2. The tests use these indexes in their expectations.
        std::vector<std::string> E{"E TfrxReport"};
        auto* Ps = dynamic_cast<TfrPages*>(R->GetPages());
        for (Integer P = 0; P < Ps->GetCount(); ++P) {
            E.push_back("E TfrxReportPage");
            for (TfrView* V : Ps->GetPage(P)->Objects) {
                if (auto* B = dynamic_cast<TfrBandView*>(V)) {
                    // Indexed by band type, so the order has to follow the type numbers. A null
                    // entry is a type that gets no element and therefore takes up no index.
                    static const char* const Names[] = {
                        "TfrxReportTitle",  "TfrxReportSummary", "TfrxPageHeader",    "TfrxPageFooter",
                        "TfrxHeader",       "TfrxMasterData",    "TfrxFooter",        "TfrxHeader",
                        "TfrxDetailData",   "TfrxFooter",        "TfrxHeader",        "TfrxSubDetailData",
                        "TfrxFooter",       "TfrxOverlay",       "TfrxColumnHeader",  "TfrxColumnFooter",
                        "TfrxGroupHeader",  "TfrxGroupFooter",   nullptr,             nullptr,
                        nullptr,            "TfrxChild",         nullptr};
                    if (const char* N = Names[B->GetBandType()]) E.push_back(std::string("E ") + N);
                } else if (dynamic_cast<TfrMemoView*>(V)) {
                    E.push_back("E TfrxMemoView");
                } else if (dynamic_cast<TfrPictureView*>(V)) {
                    E.push_back("E TfrxPictureView");
                } else {
                    // Marks the test as failed but carries on; a kind of object added to a tested
                    // report needs a branch above.
                    ADD_FAILURE() << "unexpected object " << V->ClassName();
                }
            }
        }
        return E;
    }
    void SetUp() override {
        FR3Export::SetUp();
        if (access("/usr/bin/python3", X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no /usr/bin/python3";
    }
};

TEST_F(FR3Outside, TheDemoReportReadsBack) {
    TReportDemo Demo(12);
    std::vector<std::string> Expect = Elements(Demo.Report);
    // Makes sure that the demo report has objects to compare beyond the report and page
    // themselves.
    ASSERT_GT(Expect.size(), 6u);
    Expect.push_back("A 1 PaperWidth " + Hex("210"));
    Expect.push_back("A 0 ScriptLanguage " + Hex("PascalScript"));
    Check(Demo.Report, Expect, "fr3_demo");
}

// Puts characters that need escaping, a line break and letters above 0x7F into each kind of text
// the document carries, and expects the parser to return them unchanged apart from the password.
TEST_F(FR3Outside, MarkupAndCodePageLettersReadBack) {
    const AnsiString Odd = "a&b<c\"d\r\ne \xE9\xFC\x80";
    Report->InfoName = Odd;
    Report->InfoAuthor = Odd;
    Report->InfoPassword = AnsiString("pw&<\"\x01\xE9", 7);
    Report->Dictionary->Variables->SetVariable("V&<\"\xE9", Odd);
    TfrMemoView* M = AddMemo("M&<\"\xE9", 10, 10, 80, 20, "Tom & Jerry <x>\r\n\"q\" \xE9\xFC\x80");
    M->Tag = Odd;
    M->Script->SetText("x := '<&>';\r\ny := '\xE9';");
    Page->Script->SetText("begin\r\nz := 1 < 2;\r\nend");
    TfrBandView* G = AddBand(btGroupHeader, 40, 20, "G\"<&");
    G->DisplayFormatText = Odd;
    std::vector<std::string> Expect = Elements(Report);
    // The password lowered by 10, without the controls that produces.
    AnsiString Lowered;
    for (char C : Report->InfoPassword) {
        // The byte wraps below zero: 1 becomes 247 and is kept. The letters p and w give f and m,
        // "<" (60) gives "2", while "&" (28) and the quote (24) fall among the controls and are
        // dropped.
        const Byte B = Byte(Byte(C) - 10);
        if (B >= 32 || B == 9 || B == 10 || B == 13) Lowered += char(B);
    }
    Expect.push_back("A 0 ReportOptions.Name " + Hex(AnsiToUtf8(Odd)));
    Expect.push_back("A 0 ReportOptions.Author " + Hex(AnsiToUtf8(Odd)));
    Expect.push_back("A 0 ReportOptions.Password " + Hex(AnsiToUtf8(Lowered)));
    Expect.push_back("A 1 PaperWidth " + Hex("210"));
    // The memo was added before the band, so it is element 2 and the band element 3.
    Expect.push_back("A 2 Name " + Hex(AnsiToUtf8(M->Name)));
    // A memo's text gains a line break after its last line; the tag below is written without one.
    Expect.push_back("A 2 Memo.text " + Hex(AnsiToUtf8("Tom & Jerry <x>\r\n\"q\" \xE9\xFC\x80\r\n")));
    Expect.push_back("A 2 TagStr " + Hex(AnsiToUtf8(Odd)));
    Expect.push_back("A 2 OnBeforePrint " + Hex(AnsiToUtf8(M->Name + "OnBeforePrint")));
    Expect.push_back("A 3 Name " + Hex("G\"<&"));
    Expect.push_back("A 3 Condition " + Hex(AnsiToUtf8(Odd)));
    TStringList Script;
    // The expected script comes from the same routine the exporter has for it, so this checks the
    // escaping and conversion on the way, not the wording.
    frFR3ScriptText(Report, &Script);
    AnsiString ScriptText;
    for (Integer I = 0; I < Script.GetCount(); ++I)
        ScriptText += Script.Get(I) + "\r\n";
    Expect.push_back("A 0 ScriptText.text " + Hex(AnsiToUtf8(ScriptText)));
    Check(Report, Expect, "fr3_markup");
}

// A report no form holds (the designer's own) saves as XML whatever its data
// bands name: one without a data set, or one naming a set the report has
// nowhere to look up, is written without DataSetName, and the document reads
// back whole.
TEST_F(FR3Outside, DataBandsWithoutADataSetAreWrittenWithoutOneAndReadBack) {
    Owner->RemoveComponent(Report);
    // Gives the report its owner back on every way out, including a failed assertion, before the
    // fixture is taken down.
    ScopeGuard Back([&] { Owner->InsertComponent(Report); });
    ASSERT_EQ(Report->GetOwner(), nullptr);
    AddBand(btMasterData, 0, 40, "Cards");
    AddMemo("Title", 10, 10, 80, 20, "Cards");
    AddBand(btDetailData, 60, 40, "Lines", "frDBDataSet");
    AddBand(btSubDetailData, 120, 40, "Notes", "3");
    std::vector<std::string> Expect = Elements(Report);
    // Report, page, three bands and the memo make six elements. The memo is element 3, so the
    // bands are 2, 4 and 5 in the loop below.
    ASSERT_EQ(Expect.size(), 6u);
    for (const auto& [Index, Name] : {std::pair<int, const char*>{2, "Cards"}, {4, "Lines"}, {5, "Notes"}}) {
        Expect.push_back("A " + std::to_string(Index) + " Name " + Hex(Name));
        // Asks the reader to confirm that the attribute is missing, not merely empty.
        Expect.push_back("N " + std::to_string(Index) + " DataSetName");
    }
    Check(Report, Expect, "fr3_no_data_set");
    EXPECT_FALSE(Report->WritesFR3);
}

} // namespace
