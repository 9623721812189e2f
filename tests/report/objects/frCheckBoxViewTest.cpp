// Check-box objects: the mark follows the first line's truth, printing
// stores the expression's value cut to an integer, old records keep the
// defaults, and exports see "X".
#include "report/objects/frCheckBoxView.h"

#include "ReportObjectsSupport.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

using CheckBoxView = ReportObjects;

namespace {
// The red pixels inside the object's rectangle: the mark's ink.
Integer MarkPixels(TfrCheckBoxView& Box) {
    // The scan below covers the whole 60 by 60 sheet, which is larger than the object on every
    // side, so ink that strayed outside the box would be counted too.
    auto Sheet = ReportObjects::Sheet(60, 60);
    Box.Draw(Sheet->GetCanvas());
    Integer N = 0;
    for (Integer Y = 0; Y < 60; ++Y)
        for (Integer X = 0; X < 60; ++X)
            if (Sheet->GetCanvas()->GetPixel(X, Y) == clRed) ++N;
    return N;
}

// Builds an object covering 10 to 40 on both axes, with one memo line per entry. An empty vector
// leaves the memo without lines, which is a different case from {""}, where one empty line is
// added.
std::unique_ptr<TfrCheckBoxView> Box(const std::vector<AnsiString>& Lines) {
    auto B = std::make_unique<TfrCheckBoxView>();
    B->SetBounds(10, 10, 30, 30);
    // MarkPixels compares with clRed exactly, so the mark has to be drawn in that colour to be
    // counted.
    B->CheckColor = std::uint32_t(clRed);
    for (const AnsiString& L : Lines)
        B->Memo->Add(L);
    return B;
}
} // namespace

TEST_F(CheckBoxView, TheMarkShowsOnlyForATrueFirstLineExceptWhileDesigning) {
    struct TCase {
        std::vector<AnsiString> Lines;
        bool Checked;
    };
    // The text counts by its whole part: "0.9" is cut to 0 and stays unchecked, while "-1" is
    // non-zero and therefore checked. The last case has its "1" on the second line, which must not
    // turn the mark on.
    const TCase Cases[] = {{{"0"}, false}, {{""}, false}, {{}, false},        {{"1"}, true},
                           {{"-1"}, true}, {{"5"}, true}, {{"0.9"}, false}, {{"", "1"}, false}};
    for (const TCase& C : Cases) {
        for (Byte Style : {csCross, csCheck}) {
            auto B = Box(C.Lines);
            B->CheckStyle = Style;
            DocMode = 1;
            // A threshold of 10 pixels instead of an exact count lets the same check serve both
            // mark styles, whose shapes differ.
            EXPECT_EQ(MarkPixels(*B) > 10, C.Checked) << (C.Lines.empty() ? "(none)" : C.Lines[0]);
            DocMode = 0;
            // With DocMode at 0 the mark is expected for each of the cases, even those with a
            // false or missing first line.
            EXPECT_GT(MarkPixels(*B), 10) << "designer";
        }
    }
}

TEST_F(CheckBoxView, TheMarkIsCentredAndClippedToTheBox) {
    DocMode = 1;
    auto B = Box({"1"});
    B->FrameTyp = 0;
    auto Sheet = ReportObjects::Sheet(60, 60);
    B->Draw(Sheet->GetCanvas());
    // The minimums start past the sheet and the maximums before it, so the first red pixel
    // replaces all four. If nothing red is found MaxX stays -1, and the assertion after the loop
    // stops the test before the limits are compared.
    Integer MinX = 60, MaxX = -1, MinY = 60, MaxY = -1;
    for (Integer Y = 0; Y < 60; ++Y)
        for (Integer X = 0; X < 60; ++X)
            if (Sheet->GetCanvas()->GetPixel(X, Y) == clRed) {
                MinX = std::min(MinX, X), MaxX = std::max(MaxX, X);
                MinY = std::min(MinY, Y), MaxY = std::max(MaxY, Y);
            }
    ASSERT_GE(MaxX, 0);
    EXPECT_GE(MinX, 10);
    EXPECT_LE(MaxX, 40);
    EXPECT_GE(MinY, 10);
    EXPECT_LE(MaxY, 40);
    // Centred: the ink's middle within a few pixels of the box's.
    EXPECT_NEAR((MinX + MaxX) / 2.0, 25.0, 3.0);
}

// Prints each object to a memory stream and loads the record back into a second one. The cut goes
// toward zero: 2.5 * 3 = 7.5 becomes 7, and -2.7 becomes -2, not -3.
TEST_F(CheckBoxView, PrintingStoresTheValueCutToAnInteger) {
    struct TCase {
        AnsiString Expression, Printed;
    };
    // Comparisons give the parser's 1 and 0; Boolean values print as -1 and 0.
    const TCase Cases[] = {{"1 = 1", "1"}, {"1 = 2", "0"},  {"TRUE", "-1"},   {"FALSE", "0"},
                           {"0.9", "0"},   {"5", "5"},      {"-2.7", "-2"},   {"2.5 * 3", "7"},
                           // Beyond 64 bits the value keeps its sign at the nearest end.
                           {"1e30", "9223372036854775807"}, {"-1e300", "-9223372036854775808"}};
    for (const TCase& C : Cases) {
        auto B = Box({C.Expression, "second"});
        B->StreamMode = 1; // as on a page being prepared
        TMemoryStream Page;
        B->Print(&Page);
        Page.SetPosition(0);
        // The type byte and the class name come ahead of the object's own record. Both must be
        // read off first, because LoadFromStream starts at what follows them.
        EXPECT_EQ(ReadStreamByte(&Page), gtAddIn);
        EXPECT_EQ(ReadStreamString(&Page), "TfrCheckBoxView");
        TfrCheckBoxView Back;
        Back.StreamMode = 1;
        Back.LoadFromStream(&Page);
        // An assertion, since the two reads below need both lines to be there.
        ASSERT_EQ(Back.Memo->GetCount(), 2) << C.Expression;
        EXPECT_EQ(Back.Memo->Get(0), C.Printed) << C.Expression;
        EXPECT_EQ(Back.Memo->Get(1), "second");
        // The design text stays.
        EXPECT_EQ(B->Memo->Get(0), C.Expression);
    }
}

TEST_F(CheckBoxView, StyleAndColourFollowTheCommonRecordFromFormat24On) {
    auto B = Box({"1"});
    B->CheckStyle = csCheck;
    // The three low bytes all differ, so a colour stored with its bytes swapped or cut would not
    // compare equal.
    B->CheckColor = 0x123456;
    TfrView Plain;
    // The plain view gets the same memo line, so the two records differ in size by the check box's
    // own data: one byte of style and four of colour.
    Plain.Memo->Add("1");
    const std::vector<Byte> Bytes = Record(B.get());
    EXPECT_EQ(Bytes.size(), Record(&Plain).size() + 5);
    TfrCheckBoxView Back;
    Load(&Back, Bytes);
    EXPECT_EQ(Back.CheckStyle, csCheck);
    EXPECT_EQ(Back.CheckColor, 0x123456u);

    // A format-23 design record: no versions, no alignment, no style bytes.
    TMemoryStream Old;
    WriteStreamString(&Old, "Check1");
    for (Integer V : {10, 10, 30, 30})
        WriteStreamInteger(&Old, V);
    WriteStreamWord(&Old, 1);
    WriteStreamWord(&Old, 15);
    WriteStreamInteger(&Old, 2);
    WriteStreamInteger(&Old, 0);
    WriteStreamWord(&Old, 0);
    WriteStreamInteger(&Old, Integer(clNoColor));
    WriteStreamInteger(&Old, 0);
    WriteStreamString(&Old, "");
    TStringList Lines;
    Lines.Add("1");
    WriteStreamStrings(&Old, &Lines);
    Lines.Clear();
    WriteStreamStrings(&Old, &Lines);
    WriteStreamWord(&Old, Word(0xFFFF));
    // Taken before the extra byte is written. A loader that looked for style and colour in this
    // old record would move past this position.
    const Int64 End = Old.GetPosition();
    WriteStreamByte(&Old, 0x5A); // what follows the record
    Old.SetPosition(0);
    TfrCheckBoxView FromOld;
    FromOld.CheckStyle = csCheck;
    FromOld.CheckColor = 0xFF;
    TfrCheckBoxView Fresh;
    // The loader takes the record format from this global. The guard sets it back to 25 when the
    // test ends, also after a failure, so later tests do not read in the old format.
    frVersion = 23;
    ScopeGuard Back25([] { frVersion = 25; });
    Fresh.LoadFromStream(&Old);
    EXPECT_EQ(Old.GetPosition(), End);
    // The record brings neither value, so the new object must still have what its constructor gave
    // it.
    EXPECT_EQ(Fresh.CheckStyle, csCross);
    EXPECT_EQ(Fresh.CheckColor, 0u);
    EXPECT_EQ(Fresh.Memo->Get(0), "1");

    // Two of the five bytes added by the check box are missing, so the load runs out of data and
    // must throw instead of accepting a partial record.
    std::vector<Byte> Short(Bytes.begin(), Bytes.end() - 2);
    TfrCheckBoxView Cut;
    EXPECT_THROW(Load(&Cut, Short), EReadError);
}

TEST_F(CheckBoxView, ExportsSeeAnXForACheckedBox) {
    std::vector<std::pair<AnsiString, Integer>> Seen;
    auto Saved = frExportText;
    // The hook below holds a reference to Seen. This guard is declared after Seen and so is
    // destroyed before it, which takes the hook away while the vector still exists.
    ScopeGuard Restore([&] { frExportText = Saved; });
    frExportText = [&](const TRect&, Integer, Integer, const AnsiString& Text, Integer Frame, TfrView*) {
        Seen.emplace_back(Text, Frame);
    };
    DocMode = 1;
    Box({"1"})->ExportData();
    Box({"0"})->ExportData();
    // The unchecked box is reported as well, with an empty text, so two calls are expected and not
    // one.
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0].first, "X");
    // The frame argument is 0 although Box leaves FrameTyp at its default of 15.
    EXPECT_EQ(Seen[0].second, 0);
    EXPECT_EQ(Seen[1].first, "");
}

TEST_F(CheckBoxView, DefaultsNamesAndRegistration) {
    TfrCheckBoxView B;
    EXPECT_EQ(B.BaseName, "Check");
    EXPECT_EQ(B.FrameWidth, 2);
    EXPECT_EQ(B.FrameTyp, 15);
    EXPECT_EQ(B.CheckStyle, csCross);
    EXPECT_EQ(B.CheckColor, 0u);
    EXPECT_EQ(frScriptConstants()->GetVariable("csCheck").AsInteger(), 1);
    EXPECT_EQ(frScriptConstants()->GetVariable("csCross").AsInteger(), 0);
    B.SetPropValue("CheckStyle", Variant(1));
    // Written in lower case here and read back in mixed case below: property names are matched
    // without regard to case.
    B.SetPropValue("checkcolor", Variant(0xFF));
    EXPECT_EQ(B.GetPropValue("CHECKSTYLE").AsInteger(), 1);
    EXPECT_EQ(B.GetPropValue("CheckColor").AsInteger(), 0xFF);
    B.DefineProperties();
    ASSERT_NE(B.FindPropRec("CheckStyle"), nullptr);
    EXPECT_EQ(B.FindPropRec("CheckColor")->PropType, frdtColor);
    EXPECT_NE(B.FindPropRec("DataField"), nullptr);
    // The hint is checked inside the loop, where nothing runs if the class is absent. The flag
    // makes a missing registration fail too.
    bool Registered = false;
    for (Integer I = 0; I < frAddInCount(); ++I)
        if (frAddIn(I).ClassRef == TfrCheckBoxView::ClassRef()) {
            Registered = true;
            EXPECT_EQ(frAddIn(I).ButtonHint, "Insert CheckBox object");
        }
    EXPECT_TRUE(Registered);
}

TEST_F(CheckBoxView, PrintingRunsTheHooksFirstAndExpandsTheTagForThePageOnly) {
    Integer Calls = 0;
    frBeforePrint = [&](TfrView* View) {
        ++Calls;
        // Lets the memo decide the visibility: "hide" gives false, other text gives true.
        View->Visible = View->Memo->Get(0) != "hide";
    };
    frFormatReference = [](const AnsiString& Reference, AnsiString& Text) { Text = "<" + Reference + ">"; };
    // Both hooks are globals and the first refers to the local Calls, so they must be cleared
    // before the test returns.
    ScopeGuard Reset([] {
        frBeforePrint = nullptr;
        frFormatReference = nullptr;
    });
    {
        // Hidden by the before-print step: nothing reaches the page.
        auto B = Box({"hide"});
        B->StreamMode = 1;
        TMemoryStream Page;
        B->Print(&Page);
        // Not even the type byte is written for a hidden object, yet the hook has been called
        // once.
        EXPECT_EQ(Page.GetSize(), 0);
        EXPECT_EQ(Calls, 1);
    }
    auto B = Box({"1"});
    B->StreamMode = 1;
    B->Tag = "n[Count]";
    TMemoryStream Page;
    B->Print(&Page);
    EXPECT_EQ(Calls, 2);
    Page.SetPosition(0);
    ReadStreamByte(&Page);
    ReadStreamString(&Page);
    TfrCheckBoxView Back;
    Back.StreamMode = 1;
    Back.LoadFromStream(&Page);
    // The text outside the brackets is kept and the hook receives "Count" without them, so
    // "n[Count]" becomes "n" followed by "<Count>".
    EXPECT_EQ(Back.Tag, "n<Count>");
    // The source object keeps the reference, so a later printing can expand it again with a new
    // value.
    EXPECT_EQ(B->Tag, "n[Count]");
}
