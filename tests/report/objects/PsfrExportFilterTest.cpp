// The export filters' common base: what each kind of object and each text
// line turns into, the after-export hook with its e-mail hand-over, the
// text routines, and the common options dialog.
#include "report/objects/PsfrExportFilter.h"

#include "ReportObjectsSupport.h"
#include "report/objects/PsfrEXCELExportDialog.h"
#include "report/objects/PsfrExportDialog.h"
#include "report/objects/frCheckBoxView.h"
#include "report/objects/frRichView.h"
#include "report/objects/frRoundRectView.h"

#include "report/engine/frBandView.h"
#include "report/engine/frLineView.h"
#include "report/engine/frLocale.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPictureView.h"

#include "platform/os/Kernel.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

using PsfrExportFilterTest = ReportObjects;

namespace {

// The base with the descendants' text-line hand-over recorded.
class TRecordingFilter : public TPsfrExportFilter {
public:
    using TPsfrExportFilter::TPsfrExportFilter;
    // Copies the four fields out of the record, so a test can read the lines after SplitTextLines
    // has returned without holding on to Rec.
    void WriteTextLine(TPsfrTextRec* Rec) override { Lines.push_back({Rec->X, Rec->Y, Rec->Text, Rec->Height}); }
    struct TLine {
        Extended X, Y;
        AnsiString Text;
        Integer Height;
    };
    std::vector<TLine> Lines;
};

// Every memo made here is called "Memo1" and stands at 10, 20, so a test that needs a second name
// must set it itself. Flags 0 turns off word wrap, auto width and stretching; a test sets the bits
// it wants.
std::unique_ptr<TfrMemoView> Memo(const AnsiString& Text, Integer W = 200, Integer H = 20) {
    auto M = std::make_unique<TfrMemoView>();
    M->Name = "Memo1";
    M->SetBounds(10, 20, W, H);
    M->Memo->SetText(Text);
    M->Flags = 0;
    return M;
}

} // namespace

// The export measures a text as the screen does, in every font it meets
// and whatever font it measured before: each character code of the ANSI
// set, the symbol font's marks, and texts met again.
TEST_F(PsfrExportFilterTest, TheExportMeasuresTextsAsTheScreenDoes) {
    struct FontCase {
        const char* Name;
        Integer Size;
        TFontStyles Style;
        Integer Charset;
    };
    const FontCase Fonts[] = {{"Arial", 10, {}, 1},          {"Arial", 12, {fsBold}, 1},
                              {"Times New Roman", 9, {fsItalic}, 0}, {"Courier New", 10, {}, 0},
                              {"Wingdings", 14, {}, 2},       {"Arial", 10, {fsBold, fsUnderline}, 1}};
    AnsiString Every;
    // An int counter is needed, since a char could not reach 256 to end the loop. Code 0 is left
    // out, so Every holds 255 characters.
    for (int C = 1; C < 256; ++C)
        Every += char(C);
    // "Page 2/286" stands in the list twice, so each font measures it again after other texts have
    // come between.
    const AnsiString Texts[] = {"W", "Page 2/286", "My Backup #001", "Volume Limit 22", Every,
                                AnsiString("\xFC\xFB", 2), "Page 2/286", "a  b\tc"};
    // One filter serves every font and both rounds, so whatever it keeps from one measurement is
    // still there at the next and must not leak into another font's result.
    TPsfrExportFilter F;
    // The second round repeats all fonts and texts with another colour only. The expected extents
    // come from GetTextExtent each time, so colour must not change the answer, nor must having
    // measured the text before.
    for (int Round = 0; Round < 2; ++Round)
        for (const FontCase& FC : Fonts)
            for (const AnsiString& T : Texts) {
                // A new font object is made for each text, and it may well get the address of the
                // one before. A filter that recognised fonts by address instead of by their
                // properties would return a stale extent here.
                TFont Font;
                Font.SetName(FC.Name);
                Font.SetSize(FC.Size);
                Font.SetStyle(FC.Style);
                Font.SetCharset(TFontCharset(FC.Charset));
                Font.SetColor(Round ? clRed : clWindowText);
                const TSize Want = GetTextExtent(&Font, T), Got = F.TextExtent(&Font, T);
                EXPECT_EQ(Got.cx, Want.cx) << FC.Name << " " << FC.Size << " " << T.substr(0, 12);
                EXPECT_EQ(Got.cy, Want.cy) << FC.Name << " " << FC.Size;
            }
    // One font object changed between measurements measures as it is now.
    TFont Font;
    Font.SetName("Arial");
    // Size 8 comes back after 10, so both a change to a new size and a return to an earlier one
    // are checked on the same object.
    for (Integer Size : {8, 10, 8, 24}) {
        Font.SetSize(Size);
        EXPECT_EQ(F.TextExtent(&Font, "Volume Limit").cx, GetTextExtent(&Font, "Volume Limit").cx) << Size;
    }
    EXPECT_EQ(F.TextExtent(&Font, "").cx, 0);
    // An empty text has no height either, not the height of an empty line.
    EXPECT_EQ(F.TextExtent(&Font, "").cy, 0);
}

TEST_F(PsfrExportFilterTest, DefaultsAndTheFixedVersion) {
    TPsfrExportFilter F;
    EXPECT_TRUE(F.ShowDialog);
    EXPECT_TRUE(F.ExportFrames);
    EXPECT_TRUE(F.ExportImages);
    EXPECT_TRUE(F.ExportRichText);
    EXPECT_FALSE(F.EMailAfterGenerate);
    EXPECT_EQ(F.ImagePixelFormat, pf24bit);
    // With -1 a picture keeps the object's own pixel size, as PicturesTakeTheResolutionAsked
    // shows: 30 by 20 stays 30 by 20.
    EXPECT_EQ(F.ImageDPI, -1);
    EXPECT_EQ(F.JPEGQuality, 100);
    EXPECT_EQ(F.ExportImageFormat, PsFR_E::ifJPG);
    EXPECT_EQ(F.Creator, "RariDudore");
    // The creator counts as stored only once it differs from the default text, so an untouched
    // filter reports nothing to store.
    EXPECT_FALSE(F.IsCreatorStored());
    F.Creator = "Keldro";
    EXPECT_TRUE(F.IsCreatorStored());
    // Setting the version is accepted but has no effect: GetVersion goes on returning the fixed
    // text.
    F.SetVersion("9.99");
    EXPECT_EQ(F.GetVersion(), "DoVODidoveRedudiv 2.03");
}

// Every text of the program's string tables has an id of its own, and the
// filters' texts keep a range of their own outside the report library's:
// a text that shares its id with another loses to whichever table is found
// first.
TEST_F(PsfrExportFilterTest, NoTwoTextsShareAnIdAndTheFiltersKeepTheirOwnRange) {
    // Owner remembers the first file seen for each id, while IdsOf keeps the ids of each file,
    // repeats included. The directory is walked in no fixed order, so which of two clashing files
    // is named first in the message can vary, but the clash itself is found either way.
    std::map<long, std::string> Owner;
    std::vector<std::string> Shared;
    std::map<std::string, std::vector<long>> IdsOf;
    for (const auto& Entry :
         std::filesystem::directory_iterator(std::string(KELDRO_SOURCE_DIR) + "/resources")) {
        if (Entry.path().extension() != ".str") continue;
        const std::string File = Entry.path().filename().string();
        std::ifstream In(Entry.path());
        for (std::string Line; std::getline(In, Line);) {
            // Blank lines and lines starting with a semicolon carry no id. On any other line the
            // text before the equals sign must be a number, otherwise std::stol throws and the
            // test fails.
            if (Line.empty() || Line[0] == ';') continue;
            const long Id = std::stol(Line.substr(0, Line.find('=')));
            IdsOf[File].push_back(Id);
            // emplace leaves an existing entry alone, so on a clash At still points to the earlier
            // owner. An id repeated within one file is caught as well and is reported with the
            // same file name twice.
            auto [At, New] = Owner.emplace(Id, File);
            if (!New) Shared.push_back(std::to_string(Id) + " in " + At->second + " and " + File);
        }
    }
    // operator[] creates an empty list for a file that was not found. Without these two checks a
    // renamed or moved table would leave the range check below with almost nothing to look at, and
    // it would pass.
    ASSERT_FALSE(IdsOf["ReportExport.str"].empty());
    ASSERT_FALSE(IdsOf["ReportWorkbook.str"].empty());
    EXPECT_TRUE(Shared.empty()) << ::testing::PrintToString(Shared);
    // The report library's ranges, including those it keeps for texts it
    // does not have yet.
    const std::pair<long, long> Library[] = {{53000, 53754}, {54800, 54882}, {55000, 55099}, {55110, 55280},
                                             {55300, 55481}, {55600, 55769}, {56000, 56225}, {58001, 58104}};
    // Both ends of a range belong to it: 53754 is the library's, 53755 is not.
    auto InLibrary = [&](long Id) {
        for (const auto& [First, Last] : Library)
            if (Id >= First && Id <= Last) return true;
        return false;
    };
    std::vector<long> Filters = IdsOf["ReportExport.str"];
    Filters.insert(Filters.end(), IdsOf["ReportWorkbook.str"].begin(), IdsOf["ReportWorkbook.str"].end());
    // These are the ids the code refers to by constant. Adding them to the list shows a constant
    // that has no text in any table, since LoadReportString would then give an empty string below.
    for (long Id :
         {psCreatorText, psExportOptions, psExcelExportOptions, psExcelExportSetup, psPositionalGridHeight})
        Filters.push_back(Id);
    for (long Id : Filters) {
        EXPECT_FALSE(InLibrary(Id)) << Id;
        EXPECT_FALSE(LoadReportString(Integer(Id)).empty()) << Id;
    }
    EXPECT_EQ(LoadReportString(psExcelExportSetup), "Excel Export Setup");
    EXPECT_EQ(LoadReportString(psCreatorText), "RariDudore");
}

TEST_F(PsfrExportFilterTest, TextRoutines) {
    struct TPos {
        const char *Sub, *S;
        Integer From, Expected;
    };
    // Positions count from 1, and 0 means not found. Searching "abcb" from 3 skips the "b" at 2
    // and gives 4, counted from the start of the text and not from the search position. An empty
    // search text, a start of 0 and a start past the end all give 0.
    for (const TPos& C : std::initializer_list<TPos>{{"b", "abcb", 1, 2},
                                                    {"b", "abcb", 3, 4},
                                                    {"b", "abcb", 5, 0},
                                                    {"x", "abcb", 1, 0},
                                                    {"", "abc", 1, 0},
                                                    {"a", "abc", 0, 0}})
        EXPECT_EQ(PosFrom(C.Sub, C.S, C.From), C.Expected) << C.Sub << " in " << C.S << " from " << C.From;

    struct TReplace {
        const char *S, *Old, *New, *Expected;
    };
    // The "aaa" case shows that inserted text is not searched again: each "a" becomes "aa" once,
    // which makes six, where rescanning would never end. Case is ignored, also for letters above
    // 127, so "\xC4" is replaced along with "\xE4". An empty search text leaves the input as it
    // is.
    for (const TReplace& C : std::initializer_list<TReplace>{{"aaa", "a", "aa", "aaaaaa"},
                                                            {"\\F1 x \\f1", "\\f1", "\\f2", "\\f2 x \\f2"},
                                                            {"abc", "", "x", "abc"},
                                                            {"\xE4X\xC4", "\xE4", "o", "oXo"}})
        EXPECT_EQ(ReplaceAllText(C.S, C.Old, C.New), C.Expected) << C.S;

    struct TFit {
        const char* S;
        Integer Max, Width;
        const char* Expected;
    };
    // The number of characters kept is length * Max / Width, rounded with halves going to the even
    // number. For "abcd" with Max 6 and Width 8 that is 4 * 6 / 8 = 3, giving "abc". With Max 5 it
    // is 2.5, so 2, and with Max 7 it is 3.5, so all 4.
    for (const TFit& C : std::initializer_list<TFit>{{"abcd", 8, 8, "abcd"},
                                                    {"abcd", 5, 8, "ab"}, // 2.5 rounds to even
                                                    {"abcd", 7, 8, "abcd"}, // 3.5 rounds to even
                                                    {"abcd", 6, 8, "abc"},
                                                    {"abcd", 0, 8, ""}})
        EXPECT_EQ(FitTextToWidth(C.S, C.Max, C.Width), C.Expected) << C.S << " " << C.Max;

    // Halves go to the even neighbour on both sides of zero, so 0.5 gives 0 while 1.5 and 2.5 both
    // give 2. All the halves are exact in binary, so no representation error decides the result.
    for (auto [V, R] : std::initializer_list<std::pair<Extended, Int64>>{
             {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {-2.5L, -2}, {2.4L, 2}, {2.6L, 3}})
        EXPECT_EQ(PsRound(V), R) << double(V);

    // An empty text must be answered before the font is looked at, since there is none here.
    EXPECT_EQ(GetTextExtent(nullptr, "").cx, 0);
}

TEST_F(PsfrExportFilterTest, DeleteFileIfExistsSwallowsEverything) {
    const AnsiString Name = CreateTempFile(GetTempDir(), "PsFT");
    ASSERT_TRUE(FileExists(Name));
    DeleteFileIfExists(Name);
    EXPECT_FALSE(FileExists(Name));
    // The file is already gone at this call, and the next one has no name at all. There is nothing
    // to assert: an exception from either would fail the test.
    DeleteFileIfExists(Name);
    DeleteFileIfExists("");
}

TEST_F(PsfrExportFilterTest, EachKindOfObjectBecomesItsRecord) {
    // Recorded says whether OnData adds a record at all, and the fields after it matter only then.
    // A null Text means the text is not compared in the table.
    struct TCase {
        const char* What;
        std::function<std::unique_ptr<TfrView>()> Make;
        bool Recorded;
        bool Picture;
        const char* Text;
        Byte AlignCode;
    };
    // Returns a maker, so the view is built only when its case runs. The captures are by copy
    // because the maker outlives this call. A null First leaves the memo without any line, which
    // differs from a line holding "0".
    const auto CheckBox = [](const char* First, Byte Style) {
        return [=] {
            auto B = std::make_unique<TfrCheckBoxView>();
            B->SetBounds(0, 0, 20, 20);
            B->CheckStyle = Style;
            if (First) B->Memo->Add(First);
            return std::unique_ptr<TfrView>(std::move(B));
        };
    };
    // A ticked box gets one mark character and code 36, the one AlignmentTableAndMemoFields
    // expects for alignment 2. A box that is not ticked is still recorded, but with no text and
    // code 0. Memo texts come back with a line end after the last line, even where the source had
    // none.
    const TCase Cases[] = {
        {"band", [] { return std::unique_ptr<TfrView>(new TfrBandView); }, false, false, "", 0},
        {"line without picture",
         [] {
             auto L = std::make_unique<TfrLineView>();
             L->SetBounds(0, 0, 100, 0);
             return std::unique_ptr<TfrView>(std::move(L));
         },
         true, false, "", 0},
        {"picture",
         [] {
             auto P = std::make_unique<TfrPictureView>();
             P->SetBounds(0, 0, 30, 20);
             return std::unique_ptr<TfrView>(std::move(P));
         },
         true, true, "", 0},
        {"zero-size picture dropped",
         [] {
             auto P = std::make_unique<TfrPictureView>();
             // A height of 0 is enough to drop the picture, although the width is 30.
             P->SetBounds(0, 0, 30, 0);
             return std::unique_ptr<TfrView>(std::move(P));
         },
         false, false, "", 0},
        {"checked box", CheckBox("1", csCheck), true, false, "\xFC", 36},
        {"crossed box", CheckBox("-1", csCross), true, false, "\xFB", 36},
        {"box with 0", CheckBox("0", csCheck), true, false, "", 0},
        {"box without lines", CheckBox(nullptr, csCheck), true, false, "", 0},
        {"memo", [] { return std::unique_ptr<TfrView>(Memo("ab\r\ncd")); }, true, false, "ab\r\ncd\r\n", 5},
        {"one-line memo cut",
         [] { return std::unique_ptr<TfrView>(Memo("WWWWWWWWWWWWWWWWWWWW", 40)); }, true, false, nullptr, 5},
    };
    for (const TCase& C : Cases) {
        // A new filter for each case keeps the count at 0 or 1 and makes the record under test
        // number 0.
        TPsfrExportFilter F;
        auto View = C.Make();
        View->Name = C.What;
        F.OnData(View->Left, View->Top, View.get());
        ASSERT_EQ(F.Objects.size(), C.Recorded ? 1u : 0u) << C.What;
        if (!C.Recorded) continue;
        const TPsfrDataRec& R = *F.Objects[0];
        EXPECT_EQ(R.Picture != nullptr, C.Picture) << C.What;
        // The cut memo has no fixed expected text, because how many characters fit depends on the
        // font's measurements. It is worked out after the loop.
        if (C.Text) {
            EXPECT_EQ(R.Text, C.Text) << C.What;
        }
        EXPECT_EQ(R.AlignCode, C.AlignCode) << C.What;
        EXPECT_EQ(R.ClassName, View->ClassName()) << C.What;
        EXPECT_EQ(R.Name, C.What);
        // Only a box that shows a mark has its font checked: the characters "\xFC" and "\xFB" are
        // a tick and a cross only in Wingdings.
        if (!R.Text.empty() && View->ClassName() == "TfrCheckBoxView") {
            EXPECT_EQ(R.Font.Name, "Wingdings");
            EXPECT_EQ(R.Font.Charset, 1);
        }
    }
    // The cut keeps a share of the characters as the object's width is of
    // the text's with its spare "W" (the extent that found it too wide),
    // and ends the line.
    const AnsiString Line = "WWWWWWWWWWWWWWWWWWWW";
    auto M = Memo(Line);
    M->Flags = 2; // word wrap: the one-line rule stands alone
    // Extents are in screen pixels while object widths count 96 to the inch, so they are scaled
    // first. At 120 pixels per inch an extent of 250 becomes 200. Multiplying before dividing
    // keeps the integer division from losing the fraction too early.
    const Integer WithW = GetTextExtent(M->GetFont(), Line + "W").cx * 96 / ScreenPixelsPerInch();
    const Integer Without = GetTextExtent(M->GetFont(), Line).cx * 96 / ScreenPixelsPerInch();
    // A width at which the two extents give cuts of different lengths.
    Integer Width = 20;
    while (Width < Without && FitTextToWidth(Line, Width, WithW) == FitTextToWidth(Line, Width, Without)) ++Width;
    // The loop must have found a width that tells the two rules apart, or the check below would
    // prove nothing. If each "W" were 10 wide, the extents would be 210 and 200, and the loop
    // would stop at 26: 20 * 26 / 210 is 2.48, so 2 characters, but 20 * 26 / 200 is 2.6, so 3.
    ASSERT_LT(Width, Without);
    M->SetBounds(10, 20, Width, 20);
    TPsfrExportFilter F;
    F.OnData(M->Left, M->Top, M.get());
    const AnsiString Expected = FitTextToWidth(Line, Width, WithW);
    EXPECT_EQ(F.Objects.at(0)->Text, Expected + "\r\n") << Width;
    EXPECT_LT(Expected.size(), Line.size());
}

TEST_F(PsfrExportFilterTest, AlignmentTableAndMemoFields) {
    // The code is the sum of two parts. The low two bits of the alignment give 1, 2, 32 or 16 for
    // 0 to 3, and the vertical bits give 4 for none, 64 for 8 and 8 for 16. Alignment 10 is 2 + 8,
    // so 32 + 64 = 96. Alignment 24, with both vertical bits set, and 7, which is rotated, give 0.
    const std::pair<Integer, Byte> Table[] = {{0, 5},   {1, 6},   {2, 36},  {3, 20},  {8, 65},  {9, 66},  {10, 96},
                                              {11, 80}, {16, 9},  {17, 10}, {18, 40}, {19, 24}, {24, 0},  {7, 0}};
    for (auto [Alignment, Code] : Table) {
        TPsfrExportFilter F;
        F.ExportImages = false; // a rotated memo would become a picture
        auto M = Memo("x");
        M->Alignment = Alignment;
        F.OnData(0, 0, M.get());
        ASSERT_EQ(F.Objects.size(), 1u);
        EXPECT_EQ(F.Objects[0]->AlignCode, Code) << Alignment;
        // Bit 4 marks a rotated memo. In this table only alignment 7 has it.
        EXPECT_EQ(F.Objects[0]->Rotated, (Alignment & 4) != 0) << Alignment;
    }
    TPsfrExportFilter F;
    // The literal is split because "\x01b" would be read as one longer hex escape. The control
    // character is dropped from the record, leaving "ab".
    auto M = Memo("a\x01" "b");
    M->Flags = 1 | 2 | 8;
    // Only the low four bits reach the record, so 0x1F is expected back as 0x0F.
    M->FrameTyp = 0x1F;
    M->FillColor = 0x123456;
    M->GetFont()->SetStyle({fsBold, fsStrikeOut});
    M->GetFont()->SetSize(12);
    F.OnData(5, 6, M.get());
    const TPsfrDataRec& R = *F.Objects.at(0);
    EXPECT_EQ(R.Text, "ab\r\n");
    EXPECT_TRUE(R.WordWrap);
    EXPECT_TRUE(R.AutoWidth);
    EXPECT_TRUE(R.Stretched);
    EXPECT_EQ(R.FrameTyp, 0x0F);
    EXPECT_EQ(R.FillColor, 0x123456u);
    EXPECT_EQ(R.Font.Style, psfsBold | psfsStrikeOut);
    EXPECT_EQ(R.Font.Size, 12);
    EXPECT_EQ(R.X, 5);
    EXPECT_EQ(R.Y, 6);
    // The text is far narrower than the memo, so the width recorded is the memo's 200 plus 1.
    // Wider lines raise it, as the test without word wrap shows.
    EXPECT_EQ(R.TextWidth, 201);
    // In a band that does not stretch, the memo does not either.
    TfrBandView Band;
    // The memo still has its own stretch flag here. The band's missing flag overrules it, while
    // with no parent band, as above, the memo's flag decides alone.
    Band.Flags = 0;
    M->ParentBand = &Band;
    F.OnData(5, 6, M.get());
    EXPECT_FALSE(F.Objects.at(1)->Stretched);
    // Band is declared after M and so destroyed before it; M must not be left pointing to it. It
    // also keeps the band out of the records that follow.
    M->ParentBand = nullptr;
    // Without frames the record keeps zero frame and fill.
    F.ExportFrames = false;
    F.OnData(5, 6, M.get());
    EXPECT_EQ(F.Objects.at(2)->FillColor, 0u);
    EXPECT_EQ(F.Objects.at(2)->FrameTyp, 0);
    // Names are counted once, in order of appearance.
    auto Other = Memo("y");
    Other->Name = "Memo2";
    F.OnData(0, 0, Other.get());
    // Memo1 has been recorded three times by now but is listed once, and each record refers to its
    // name by an index that starts at 0.
    EXPECT_EQ(F.ObjectNames, (std::vector<AnsiString>{"Memo1", "Memo2"}));
    EXPECT_EQ(F.Objects.at(3)->ObjectNameIndex, 1);
    EXPECT_EQ(F.Objects.at(2)->ObjectNameIndex, 0);
}

TEST_F(PsfrExportFilterTest, WithoutWordWrapEveryLineIsCutOnItsOwn) {
    auto M = Memo("WWWWWWWWWWWW\r\nab\r\nWWWW", 40);
    M->Flags = 0;
    TFont* Font = M->GetFont();
    // Without word wrap a line is measured as it stands, with no spare "W", unlike the one-line
    // rule tested above. The extent is scaled to 96 to the inch before it is compared with the
    // memo's width of 40.
    const auto Cut = [&](const AnsiString& Line) {
        return FitTextToWidth(Line, 40, GetTextExtent(Font, Line).cx * 96 / ScreenPixelsPerInch());
    };
    const AnsiString Lines[] = {Cut("WWWWWWWWWWWW"), Cut("ab"), Cut("WWWW")};
    ASSERT_LT(Lines[0].size(), 12u);
    // The expected text width starts at the memo's 40 plus 1 and grows to the widest line after
    // cutting, measured with a spare "W". These extents stay in screen pixels and are not scaled.
    Integer Widest = 41;
    for (const AnsiString& L : Lines) Widest = std::max(Widest, Integer(GetTextExtent(Font, L + "W").cx));
    // Makes sure a line has beaten the starting value, so that the check of TextWidth does not
    // merely see the memo's own width again.
    ASSERT_GT(Widest, 41);
    TPsfrExportFilter F;
    F.OnData(M->Left, M->Top, M.get());
    const TPsfrDataRec& R = *F.Objects.at(0);
    EXPECT_EQ(R.Text, Lines[0] + "\r\n" + Lines[1] + "\r\n" + Lines[2] + "\r\n");
    EXPECT_EQ(R.TextWidth, Widest);
    EXPECT_FALSE(R.WordWrap);
}

TEST_F(PsfrExportFilterTest, RoundedRectanglesCarryTheirFrameInThePicture) {
    TPsfrExportFilter F;
    TfrRoundRectView R;
    R.SetBounds(0, 0, 40, 20);
    R.FrameTyp = 15;
    F.OnData(0, 0, &R);
    ASSERT_EQ(F.Objects.size(), 1u);
    // All four sides were set, yet the record has none: the frame is already part of the picture,
    // and a filter drawing it from the record too would draw it twice.
    EXPECT_EQ(F.Objects[0]->FrameTyp, 0);
    EXPECT_NE(F.Objects[0]->Picture, nullptr);
    // Its text lines are left to the picture.
    F.OnText(TRect{0, 0, 40, 20}, 0, 0, "x", 0, &R);
    EXPECT_TRUE(F.Texts.empty());
}

TEST_F(PsfrExportFilterTest, EveryOfferedPixelFormatMakesAPicture) {
    // The loop runs over an Integer because an enumeration cannot be incremented, and takes in
    // both ends. pfDevice and pfCustom name no colour depth of their own, yet they must give a
    // picture that can be saved too.
    for (Integer Format = pfDevice; Format <= pfCustom; ++Format) {
        TPsfrExportFilter F;
        F.ImagePixelFormat = TPixelFormat(Format);
        TfrPictureView P;
        P.SetBounds(0, 0, 12, 8);
        F.OnData(0, 0, &P);
        ASSERT_EQ(F.Objects.size(), 1u) << Format;
        TMemoryStream S;
        F.Objects[0]->Picture->SaveToStream(&S);
        EXPECT_GT(S.GetSize(), 54) << Format;
    }
}

TEST_F(PsfrExportFilterTest, PicturesTakeTheResolutionAsked) {
    // The picture size is the object's size times DPI / 96: at 192 a width of 30 becomes 60, at 48
    // it becomes 15. At 1 it is 30 / 96, which rounds to 0, so no picture can be made and the
    // object is not recorded.
    for (auto [Dpi, W, H] : std::initializer_list<std::tuple<Integer, Integer, Integer>>{
             {-1, 30, 20}, {192, 60, 40}, {48, 15, 10}, {1, 0, 0}}) {
        TPsfrExportFilter F;
        F.ImageDPI = Dpi;
        TfrPictureView P;
        P.SetBounds(7, 9, 30, 20);
        F.OnData(7, 9, &P);
        if (W == 0) {
            EXPECT_TRUE(F.Objects.empty()) << Dpi;
            continue;
        }
        ASSERT_EQ(F.Objects.size(), 1u) << Dpi;
        EXPECT_EQ(F.Objects[0]->Picture->GetWidth(), W) << Dpi;
        EXPECT_EQ(F.Objects[0]->Picture->GetHeight(), H) << Dpi;
        // The record keeps the object's own width whatever the resolution, so a sharper picture
        // does not take up more room on the page.
        EXPECT_EQ(F.Objects[0]->PictureWidth, 30);
        // The object is back where it was.
        EXPECT_EQ(P.Left, 7);
        EXPECT_EQ(P.Top, 9);
    }
}

TEST_F(PsfrExportFilterTest, TextLinesKeptOrDiscarded) {
    auto M = Memo("x", 200, 100);
    const Integer H = GetTextExtent(M->GetFont(), "Ag").cy;
    // With a very low line the cut-offs at 0.5 and 0.8 would fall on the same pixels and the cases
    // below would no longer differ.
    ASSERT_GT(H, 4);
    struct TCase {
        const char* What;
        Integer Top, Bottom;
        bool Kept;
    };
    const Integer Y = 50;
    // A line is kept when the rectangle starts no lower than half the line's height and ends no
    // higher than 0.8 of it. With H = 16 and Y = 50 a top of 58 keeps the line and 59 does not,
    // while a bottom of 61 falls short of 62.8 and 66 is enough.
    const TCase Cases[] = {
        {"inside", Y - 10, Y + H + 10, true},
        {"top at half a line", Y + H / 2, Y + 2 * H, Integer(Y + H / 2) <= Y + 0.5 * H},
        {"top past half a line", Y + H / 2 + 1, Y + 2 * H, false},
        {"bottom before 0.8 of a line", Y - 10, Y + (8 * H) / 10 - 1, false},
        {"bottom at 0.8 of a line", Y - 10, Y + H, true},
    };
    for (const TCase& C : Cases) {
        TPsfrExportFilter F;
        F.OnText(TRect{0, C.Top, 200, C.Bottom}, 10, Y, "Ag", 0, M.get());
        EXPECT_EQ(F.Texts.size(), C.Kept ? 1u : 0u) << C.What;
    }
    // Nothing for no object, a rotated memo, or an object that is neither.
    TPsfrExportFilter F;
    F.OnText(TRect{0, 0, 200, 200}, 0, 0, "x", 0, nullptr);
    // Bit 4 makes the memo rotated. The line lies well inside the rectangle, so the rotation alone
    // is what discards it.
    M->Alignment = 4;
    F.OnText(TRect{0, 0, 200, 200}, 0, 0, "x", 0, M.get());
    TfrLineView Line;
    F.OnText(TRect{0, 0, 200, 200}, 0, 0, "x", 0, &Line);
    EXPECT_TRUE(F.Texts.empty());
    // A kept line is cut to the object's width.
    auto Narrow = Memo("x", 20, 100);
    F.OnText(TRect{0, 0, 20, 200}, 0, 0, "WWWWWWWWWW", 0, Narrow.get());
    ASSERT_EQ(F.Texts.size(), 1u);
    EXPECT_LT(F.Texts[0]->Text.size(), 10u);
    // Only the text is cut; the rectangle handed in is recorded unchanged.
    EXPECT_EQ(F.Texts[0]->DrawRect.Right, 20);
}

TEST_F(PsfrExportFilterTest, CheckBoxTextsCentreTheMark) {
    TfrCheckBoxView Box;
    Box.SetBounds(0, 0, 40, 30);
    Box.Memo->Add("1");
    TPsfrExportFilter F;
    // The "X" passed in is not used: the mark comes from the box's memo and check style, and
    // replaces it.
    F.OnText(TRect{0, 0, 40, 30}, 100, 200, "X", 0, &Box);
    ASSERT_EQ(F.Texts.size(), 1u);
    const TPsfrTextRec& T = *F.Texts[0];
    EXPECT_EQ(T.Text, "\xFB");
    EXPECT_EQ(T.Font.Name, "Wingdings");
    // Half the spare width goes to the left of the mark, while all the spare height goes above it.
    // A mark 16 wide and 20 high would stand at X = 100 + 12 = 112 and Y = 200 + 10 = 210.
    EXPECT_DOUBLE_EQ(double(T.X), 100 + (40 - T.Width) / 2.0);
    EXPECT_DOUBLE_EQ(double(T.Y), 200 + (30 - T.Height));
    Box.Memo->Clear();
    Box.Memo->Add("0");
    F.OnText(TRect{0, 0, 40, 30}, 100, 200, "", 0, &Box);
    // The box no longer has a mark, so nothing is added and the count stays at 1.
    EXPECT_EQ(F.Texts.size(), 1u);
}

TEST_F(PsfrExportFilterTest, RichTextRecordsAndTheirLines) {
    TfrRichView Rich;
    Rich.SetBounds(0, 0, 200, 60);
    Rich.RichEdit->LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}\\f0 one\\par two\\par}");
    TRecordingFilter F;
    F.ExportImages = false;
    F.OnData(4, 8, &Rich);
    ASSERT_EQ(F.Objects.size(), 1u);
    TPsfrDataRec& R = *F.Objects[0];
    ASSERT_NE(R.RichStream, nullptr);
    AnsiString Record(size_t(R.RichStream->GetSize()), '\0');
    // Reading starts at the stream's current position, which need not be the beginning once the
    // text has been written, so it is set back first.
    R.RichStream->SetPosition(0);
    R.RichStream->ReadBuffer(Record.data(), LongInt(Record.size()));
    EXPECT_NE(Record.find("{\\rtf1"), AnsiString::npos);
    // The record was asked for at 4, 8, but the object itself must not be left there.
    EXPECT_EQ(Rich.Left, 0);
    // The split hands each line to WriteTextLine, which the recording filter overrides to collect
    // them.
    F.SplitTextLines(&R);
    // More than two lines are allowed, since the closing paragraph mark may add an empty one. Only
    // the first two are checked.
    ASSERT_GE(F.Lines.size(), 2u);
    EXPECT_EQ(F.Lines[0].Text, "one");
    EXPECT_EQ(F.Lines[1].Text, "two");
    // The lines are stacked without gaps: the first starts at the Y given to OnData, and each next
    // one where the line above ends.
    EXPECT_EQ(F.Lines[1].Y, F.Lines[0].Y + F.Lines[0].Height);
    EXPECT_EQ(F.Lines[0].Y, 8);
    // The lines come from the plain text kept beside the stream. Once that is emptied there are
    // none, although the stream still holds the whole document.
    R.RichPlainText.clear();
    F.Lines.clear();
    F.SplitTextLines(&R);
    EXPECT_TRUE(F.Lines.empty());
}

TEST_F(PsfrExportFilterTest, AfterExportHookAndTheEMailHandOver) {
    struct TCase {
        const char* What;
        bool EMail;
        bool Handler;
        Integer AskAgain;  // calls that set Continue before one that does not
        bool StopAsking;   // set on the first call
        bool DeleteAfter;
        Integer Calls;
        bool FileLeft;
    };
    // The handler is called again as long as it sets Continue, so asking twice more makes 3 calls.
    // StopAsking ends this after the first call even with Continue set. In the first row deletion
    // is wanted but mail is off, so the handler that would ask for it is never called and the file
    // stays.
    const TCase Cases[] = {
        {"mail off, handler assigned", false, true, 0, false, true, 0, true},
        {"mail on, no handler", true, false, 0, false, false, 0, true},
        {"mail on, one call", true, true, 0, false, false, 1, true},
        {"handler asking twice more", true, true, 2, false, false, 3, true},
        {"stop asking wins", true, true, 5, true, false, 1, true},
        {"delete files after", true, true, 0, false, true, 1, false},
    };
    for (const TCase& C : Cases) {
        TPsfrExportFilter F;
        F.FileName = CreateTempFile(GetTempDir(), "PsFT");
        // Removes the file when the filter has left it. Where the filter has deleted it already,
        // the call does nothing. The guard is declared after F and so runs before F and its file
        // name go away.
        ScopeGuard Gone([&] { DeleteFileIfExists(F.FileName); });
        F.EMailAfterGenerate = C.EMail;
        Integer Calls = 0;
        AnsiString Seen;
        if (C.Handler)
            F.OnEMail = TPsFREMailEvent([&](TfrExportFilter*, TPsFREMailInfo* Info, bool& Continue) {
                ++Calls;
                Seen = Info->Files->GetText();
                Continue = Calls <= C.AskAgain;
                Info->StopAsking = C.StopAsking;
                Info->DeleteFilesAfter = C.DeleteAfter;
            });
        Integer AppCalls = 0;
        AnsiString AppName;
        // The application's handler must be assigned before OnBeginDoc, which puts the filter's
        // own hook into the same event. The hook then has to pass the call on, as AppCalls shows
        // with mail on or off.
        F.OnAfterExport = TAfterExportEvent([&](const AnsiString& Name) {
            ++AppCalls;
            AppName = Name;
        });
        F.OnBeginDoc();
        EXPECT_EQ(F.FileCount(), 1);
        // Taken before the export ends, so that the creation time can be checked between two
        // readings of the clock.
        const TDateTime Before = Now();
        F.OnAfterExport(F.FileName);
        if (C.EMail) {
            ASSERT_NE(F.MailInfo, nullptr) << C.What;
            EXPECT_GE(F.MailInfo->CreatedAt, Before) << C.What;
            EXPECT_LE(F.MailInfo->CreatedAt, Now()) << C.What;
        }
        EXPECT_EQ(Calls, C.Calls) << C.What;
        EXPECT_EQ(AppCalls, 1) << C.What;
        EXPECT_EQ(AppName, F.FileName) << C.What;
        EXPECT_EQ(FileExists(F.FileName), C.FileLeft) << C.What;
        if (C.Calls) {
            EXPECT_EQ(Seen, F.FileName + "\r\n") << C.What;
        }
        EXPECT_EQ(F.MailInfo != nullptr, C.EMail) << C.What;
        // A second document keeps the application's handler, not the hook.
        F.OnBeginDoc();
        // If the second OnBeginDoc had saved the hook as the application's handler, the hook would
        // call itself here without end. A count of 2 shows that the application's handler is still
        // reached exactly once per document.
        F.OnAfterExport(F.FileName);
        EXPECT_EQ(AppCalls, 2) << C.What;
    }
}

TEST_F(PsfrExportFilterTest, ErrorMessagesAreTheLibrarysErrorBoxes) {
    TPsfrExportFilter F;
    TDialogRequest Shown;
    Integer Count = 0;
    // The responder answers in place of a message box, so the test does not wait for a user. The
    // guard below puts the former one back even when an assertion leaves the test early.
    auto Saved = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Shown = R;
        ++Count;
        A.Result = IDOK;
        return true;
    });
    ScopeGuard Back([&] { SetDialogResponder(Saved); });
    F.ShowErrorMessage("Disk full");
    ASSERT_EQ(Count, 1);
    EXPECT_EQ(Shown.Text, "Disk full");
    EXPECT_EQ(Shown.Title, "Error");
    // In message box flags the second hex digit selects the icon and the lowest one the buttons,
    // so each is masked out and compared separately.
    EXPECT_EQ(Shown.Flags & 0xF0u, UINT(MB_ICONERROR));
    EXPECT_EQ(Shown.Flags & 0x0Fu, UINT(MB_OK));
}

TEST_F(PsfrExportFilterTest, EnableControlsColoursEditsAndCombos) {
    TForm Form(nullptr);
    TGroupBox Group(&Form);
    // The form owns the controls, but their parent is the group. It is the parent that brings them
    // under EnableControls when it is given the group.
    Group.SetParent(&Form);
    TEdit Edit(&Form);
    Edit.SetParent(&Group);
    TComboBox Combo(&Form);
    Combo.SetParent(&Group);
    TCheckBox Box(&Form);
    Box.SetParent(&Group);
    EnableControls(&Group, false);
    EXPECT_FALSE(Edit.GetEnabled());
    EXPECT_FALSE(Box.GetEnabled());
    EXPECT_EQ(Edit.GetColor(), clInactiveBorder);
    EXPECT_EQ(Combo.GetColor(), clInactiveBorder);
    // Only the controls inside are switched; the group itself stays enabled.
    EXPECT_TRUE(Group.GetEnabled());
    EnableControls(&Group, true);
    EXPECT_TRUE(Combo.GetEnabled());
    EXPECT_EQ(Edit.GetColor(), clWindow);
    EXPECT_EQ(Combo.GetColor(), clWindow);
}

TEST_F(PsfrExportFilterTest, DialogLoadsAndStoresEveryBox) {
    TPsfrExportFilter F;
    F.ExportFrames = false;
    F.ExportImageFormat = PsFR_E::ifBMP;
    F.JPEGQuality = 40;
    F.ImageDPI = 150;
    F.ImagePixelFormat = pf8bit;
    F.Title = "T";
    F.Subject = "S";
    F.Author = "A";
    F.Keywords = "K";
    TPsfrExportDialog D(&F);
    // The captions and the lists of choices are there after this call, and FormShow then selects
    // from them. The calls must therefore come in this order.
    D.AfterConstruction();
    EXPECT_EQ(D.GetCaption(), "Export Options");
    EXPECT_EQ(D.chkExportFrames->GetCaption(), "Export Frames");
    // Each check box is as wide as its caption and 20 pixels.
    for (TCheckBox* Box : {D.chkExportFrames, D.chkExportRichText, D.chkExportImages}) {
        TBitmap Measure;
        // The bitmap serves only to provide a canvas for measuring the caption in the box's own
        // font.
        Measure.SetSize(1, 1);
        Measure.GetCanvas()->GetFont()->Assign(Box->GetFont());
        EXPECT_EQ(Box->GetWidth(), Measure.GetCanvas()->TextWidth(Box->GetCaption()) + 20) << Box->GetCaption();
    }
    EXPECT_EQ(D.cbImageFormat->GetItems()->GetCount(), 3);
    EXPECT_EQ(D.cbImagePixelFormat->GetItems()->GetCount(), 9);
    D.FormShow();
    EXPECT_FALSE(D.chkExportFrames->GetChecked());
    EXPECT_EQ(D.cbImageFormat->GetItems()->Get(D.cbImageFormat->GetItemIndex()), "BMP");
    EXPECT_EQ(D.edJPEGQuality->GetText(), "40");
    EXPECT_EQ(D.edImageDPI->GetText(), "150");
    EXPECT_EQ(D.cbImagePixelFormat->GetItems()->Get(D.cbImagePixelFormat->GetItemIndex()), "8 bit");
    EXPECT_EQ(D.edTitle->GetText(), "T");
    // JPEG quality is open only for JPG pictures.
    EXPECT_FALSE(D.edJPEGQuality->GetEnabled());
    EXPECT_EQ(D.edJPEGQuality->GetColor(), clInactiveBorder);
    D.cbImageFormat->SetItemIndex(1);
    // Selecting an item from code does not raise the change event, so the handler is called
    // directly.
    D.cbImageFormatChange();
    EXPECT_TRUE(D.edJPEGQuality->GetEnabled());
    EXPECT_EQ(D.edJPEGQuality->GetColor(), clWindow);
    D.chkExportImages->SetChecked(false);
    D.chkExportImagesClick();
    // The quality box closes although JPG is still selected: it needs both pictures switched on
    // and the JPG format.
    EXPECT_FALSE(D.edJPEGQuality->GetEnabled());
    EXPECT_FALSE(D.cbImagePixelFormat->GetEnabled());
    // The box is disabled at this point, yet its text is still read on OK: the filter ends up with
    // a quality of 75.
    D.edJPEGQuality->SetText("75");
    D.edImageDPI->SetText("300");
    D.cbImagePixelFormat->SetItemIndex(7);
    D.edTitle->SetText("T2");
    D.edSubject->SetText("S2");
    D.edAuthor->SetText("A2");
    D.edKeyWord->SetText("K2");
    ASSERT_TRUE(D.btnOKClick());
    EXPECT_FALSE(F.ExportImages);
    EXPECT_EQ(F.ExportImageFormat, PsFR_E::ifJPG);
    EXPECT_EQ(F.JPEGQuality, 75);
    EXPECT_EQ(F.ImageDPI, 300);
    EXPECT_EQ(F.ImagePixelFormat, pf32bit);
    EXPECT_EQ(F.Title, "T2");
    EXPECT_EQ(F.Subject, "S2");
    EXPECT_EQ(F.Author, "A2");
    EXPECT_EQ(F.Keywords, "K2");
}

TEST_F(PsfrExportFilterTest, DialogRefusesAnEmptyNumberAndStoresNothing) {
    for (const char* Box : {"edJPEGQuality", "edImageDPI"}) {
        TPsfrExportFilter F;
        TPsfrExportDialog D(&F);
        D.AfterConstruction();
        D.FormShow();
        // Changed first, so that a dialog storing its boxes before checking the numbers would be
        // caught: the filter must still have ExportFrames true, its default.
        D.chkExportFrames->SetChecked(false);
        static_cast<TEdit*>(D.FindComponent(Box))->SetText("");
        AnsiString Shown;
        auto Saved = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            Shown = R.Text;
            A.Result = IDOK;
            return true;
        });
        ScopeGuard Back([&] { SetDialogResponder(Saved); });
        EXPECT_FALSE(D.btnOKClick()) << Box;
        // The text is the usual message for a failed conversion to a number. It reaches the user
        // in a box, and btnOKClick returns false instead of letting an exception out.
        EXPECT_NE(Shown.find("is not a valid integer value"), AnsiString::npos) << Shown;
        EXPECT_TRUE(F.ExportFrames) << Box;
    }
}

TEST_F(PsfrExportFilterTest, DialogOffersTheSignedInUserAsAuthor) {
    char Name[257] = {};
    // One less than the buffer, which is zeroed, so the name is sure to end in a zero.
    DWORD Size = 256;
    ASSERT_TRUE(GetUserName(Name, &Size));
    ASSERT_NE(Name[0], 0);
    TPsfrExportFilter F;
    TPsfrExportDialog D(&F);
    D.AfterConstruction();
    // The filter's author is still empty, and only then does the dialog put in the signed-in user.
    // The filter itself receives the name when OK is pressed.
    D.FormShow();
    EXPECT_EQ(D.edAuthor->GetText(), AnsiString(Name));
    ASSERT_TRUE(D.btnOKClick());
    EXPECT_EQ(F.Author, AnsiString(Name));
    // A filter's own author stands.
    F.Author = "Keldro";
    // Showing the dialog again replaces what the box held from the first time with the filter's
    // own author.
    D.FormShow();
    EXPECT_EQ(D.edAuthor->GetText(), "Keldro");
}

TEST_F(PsfrExportFilterTest, QualityBoxTakesOnlyDigits) {
    TPsfrExportFilter F;
    TPsfrExportDialog D(&F);
    D.AfterConstruction();
    for (auto [In, Out] : std::initializer_list<std::pair<char, char>>{{'5', '5'}, {'a', 0}, {'-', 0}, {'\b', '\b'}}) {
        char Key = In;
        // The handler gets the key by reference and refuses it by setting it to 0. Backspace has
        // to pass or typing could not be corrected, and refusing the minus sign keeps negative
        // numbers from being typed.
        D.edJPEGQuality->OnKeyPress(D.edJPEGQuality, Key);
        EXPECT_EQ(Key, Out) << int(In);
    }
}
