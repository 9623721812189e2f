/*
 * Checks the report engine's shared state: numbered texts, the tables and objects made at
 * start-up, script constants, the list of function libraries, and script assignments to unknown
 * names. The tests work through the ReportGlobals fixture; resetting its Globals member in
 * mid-test shows that tables and lists are emptied again. Much of this state is reached through
 * free functions and global variables, so a test that registers a resource or libraries, or sets
 * ReportAssignValue, leaves the undoing to a ScopeGuard, which runs even when an assertion ends
 * the test early.
 */
#include "ReportGlobalsSupport.h"

#include "report/engine/Interpretator.h"
#include "report/engine/frFunctionLibrary.h"
#include "report/engine/frLocale.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"

#include <string>
#include <utility>

namespace {

TEST_F(ReportGlobals, TextsByNumber) {
    struct TCase {
        Integer Id;
        const char* Text;
    };
    const TCase Cases[] = {
        {55077, "Report title"},
        {55098, "Child"},
        {55099, "None"},
        {55200, "An error occured during calculating"},
        {55027, "#10 Envelope, 4 1/8  x 9 1/2\""},
        {55337, "1"},
        {55348, "All functions"},
        {55361, "COUNT(<BandName>)/Returns count of data-rows given in the <BandName>. "},
        {12345, ""},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(LoadReportString(C.Id), C.Text) << C.Id;

    // Texts are read into 1,024 characters, the terminator included.
    AnsiString Table = "59999=" + AnsiString(1500, 'x') + "\n";
    RegisterResourceCopy(nullptr, RT_STRING, "ReportTestLong", Table.data(), Table.size());
    ScopeGuard Drop([] { UnregisterResource(nullptr, RT_STRING, "ReportTestLong"); });
    // 1,024 characters less the terminator leave 1,023 of the 1,500: a long text is cut, not
    // refused.
    EXPECT_EQ(LoadReportString(59999), AnsiString(1023, 'x'));

    EXPECT_EQ(GetReportLocale()->LoadBitmap("NO_SUCH_BITMAP"), nullptr);
    HBITMAP Bitmap = GetReportLocale()->LoadBitmap("sound_on");
    EXPECT_NE(Bitmap, nullptr);
    // The caller owns the handle LoadBitmap returns and has to delete it.
    DeleteObject(Bitmap);

    // The handler gets the text by reference and may replace it. A number it leaves alone keeps
    // its loaded text, as 55099 does below.
    GetReportLocale()->LocalizeHandler = [](Integer Id, AnsiString& Text) {
        if (Id == 55077) Text = "Title";
    };
    EXPECT_EQ(LoadReportString(55077), "Title");
    EXPECT_EQ(LoadReportString(55099), "None");
}

TEST_F(ReportGlobals, TablesLoadedAtStartUp) {
    EXPECT_EQ(frCharset, 1);
    EXPECT_EQ(frBandNames[0], "Report title");
    // Index plus 55077 gives the text number: 21 leads to 55098 and 22 to 55099, the same texts as
    // in TextsByNumber.
    EXPECT_EQ(frBandNames[21], "Child");
    EXPECT_EQ(frBandNames[22], "None");
    EXPECT_EQ(frBandNames[23], "");
    EXPECT_EQ(frBoolFormats[3], "False;True");
    EXPECT_EQ(frDateFormats[3], "d mmmm yyyy");
    EXPECT_EQ(frTimeFormats[0], "hh:nn:ss");
    Globals.reset();
    EXPECT_EQ(frBandNames[0], "");
}

TEST_F(ReportGlobals, ScriptConstantsKeepTheirKinds) {
    struct TCase {
        const char* Text;
        Variant Expected;
        TVarType Type;
    };
    // The kind does not follow from the size: clRed is 255 and still an integer, while
    // mb_IconWarning, 48, is a byte. Adding two constants, 4 + 32 = 36, gives an integer.
    const TCase Cases[] = {
        {"[clRed]", 255, varInteger},
        {"[mb_YesNo + mb_IconQuestion]", 36, varInteger},
        {"[psDashDotDot]", (unsigned char)4, varByte},
        {"[psDouble]", (unsigned char)5, varByte},
        {"[clTransparent]", 0x1FFFFFFF, varInteger},
        {"[clInfoBk]", int(0xFF000018u), varInteger},
        {"[clScrollBar]", int(0xFF000000u), varInteger},
        {"[mrNo]", (unsigned char)7, varByte},
        {"[fsBold]", (unsigned char)2, varByte},
        {"[frtaDown]", (unsigned char)16, varByte},
        {"[CRLF]", "\r\n", varString},
        {"[clAqua]", 0xFFFF00, varInteger},
        {"[clNavy]", 0x800000, varInteger},
        {"[mrOk]", (unsigned char)1, varByte},
        {"[frftTop]", (unsigned char)8, varByte},
        {"[frftBottom]", (unsigned char)2, varByte},
        {"[baRest]", (unsigned char)7, varByte},
        {"[baWidth]", (unsigned char)4, varByte},
        {"[mb_IconWarning]", (unsigned char)48, varByte},
        {"[mb_YesNoCancel]", (unsigned char)3, varByte},
    };
    for (const TCase& C : Cases) {
        Variant V = Calc(C.Text);
        // The kind is compared on its own because Variants of different kinds can be equal, such
        // as a byte 7 and an integer 7.
        EXPECT_EQ(VarType(V), C.Type) << C.Text;
        EXPECT_TRUE(V == C.Expected) << C.Text;
    }
    EXPECT_TRUE(VarIsNull(frScriptConstants()->GetVariable("Null")));
    // 86 in all; adding or removing a script constant means changing this sum too.
    EXPECT_EQ(frScriptConstants()->GetCount(), 42 + 5 + 2 + 4 + 5 + 6 + 8 + 6 + 8);
}

TEST_F(ReportGlobals, ObjectsMadeAtStartUp) {
    TCanvas* Canvas = Globals->PatternBitmap->GetCanvas();
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X)
            EXPECT_EQ(Canvas->GetPixel(X, Y), (X + Y) % 2 == 0 ? TColor(0xFFFFFF) : TColor(0xC0C0C0))
                << X << "," << Y;
    ASSERT_NE(Globals->DialogForm, nullptr);
    EXPECT_EQ(Globals->DialogForm->GetName(), "DialogForm");
    // A 10 by 10 form placed wholly above and to the left of the screen's origin.
    EXPECT_EQ(Globals->DialogForm->GetBoundsRect(), (TRect{-100, -100, -90, -90}));
    EXPECT_TRUE(frLibraryValues()->GetSorted());
    EXPECT_EQ(frFunctionLibraryCount(), 2);
    frRegisterFunctionLibrary(frFunctionLibrary(0)->ClassType()); // once per class
    EXPECT_EQ(frFunctionLibraryCount(), 2);
    Globals.reset();
    EXPECT_EQ(frFunctionLibraryCount(), 0);
    EXPECT_EQ(frParser(), nullptr);
}

// Function libraries are told apart by their class names: each number
// makes a class of its own name.
template <int N> class TNumberedLibrary : public TfrFunctionLibrary {
public:
    using inherited = TfrFunctionLibrary;
    static TClass ClassRef() {
        static const AnsiString Name = "TNumberedLibrary" + std::to_string(N);
        // The class record is given Name's characters, so Name is declared first: it is then built
        // before Meta and destroyed after it. Each N has its own pair of statics.
        static const MetaType::Impl<TNumberedLibrary, MetaType> Meta(Name.c_str(), inherited::ClassRef());
        return &Meta;
    }
    TClass ClassType() const override { return ClassRef(); }
    void DoFunction(Integer, const Variant&, const Variant&, const Variant&, Variant&) override {}
};

// The fold over the comma operator registers from 0 upwards, so a library's slot can be worked out
// from its number.
template <int... N> void RegisterNumberedLibraries(std::integer_sequence<int, N...>) {
    (frRegisterFunctionLibrary(TNumberedLibrary<N>::ClassRef()), ...);
}
template <int... N> void UnregisterNumberedLibraries(std::integer_sequence<int, N...>) {
    (frUnregisterFunctionLibrary(TNumberedLibrary<N>::ClassRef()), ...);
}

TEST_F(ReportGlobals, TheSixtyFifthFunctionLibraryIsRefusedQuietly) {
    const Integer Before = frFunctionLibraryCount();
    // Set up before registering and run for all 70 numbers, so unregistering is also called for
    // the classes that were refused.
    ScopeGuard Unregister([] { UnregisterNumberedLibraries(std::make_integer_sequence<int, 70>()); });
    // The table takes 64 in all; the ones beyond change nothing.
    EXPECT_NO_THROW(RegisterNumberedLibraries(std::make_integer_sequence<int, 70>()));
    EXPECT_EQ(frFunctionLibraryCount(), 64);
    // With 2 libraries there beforehand, slot 63 holds number 61, and numbers 62 to 69 found no
    // room.
    EXPECT_EQ(frFunctionLibrary(63)->ClassName(), "TNumberedLibrary" + std::to_string(63 - Before));
    // rfind from position 0 only tests whether the name starts with the prefix; npos means it does
    // not, so the earlier libraries kept their slots.
    for (Integer I = 0; I < Before; ++I)
        EXPECT_EQ(frFunctionLibrary(I)->ClassName().rfind("TNumberedLibrary", 0), AnsiString::npos);
}

TEST_F(ReportGlobals, ScriptAssignmentsToUnknownNamesAreKept) {
    TStringList Script, PCode, Errors;
    FillStrings(&Script, {"begin Counter := 5; DATA.Visible := False end"});
    frInterpreter()->PrepareScript(&Script, &PCode, &Errors);
    ASSERT_EQ(Errors.GetCount(), 0);

    std::vector<AnsiString> Taken;
    // The return value decides: true means the report took the assignment, false sends the value
    // to the library's list. So Counter is stored there and DATA.Visible is not.
    ReportAssignValue = [&](const AnsiString& Name, const Variant&) {
        Taken.push_back(Name);
        return Name == "DATA.Visible";
    };
    // The hook refers to Taken, a local. Declared after it, the guard runs first and clears the
    // hook while Taken still exists.
    ScopeGuard Restore([] { ReportAssignValue = nullptr; });
    frInterpreter()->DoScript(&PCode);

    EXPECT_EQ(Taken, (std::vector<AnsiString>{"Counter", "DATA.Visible"}));
    // Stored as Counter and found as COUNTER: names in the list ignore case.
    EXPECT_TRUE(frLibraryValues()->GetVariable("COUNTER") == Variant(5.0));
    EXPECT_EQ(frLibraryValues()->IndexOf("DATA.Visible"), -1);
    EXPECT_TRUE(Calc("counter + 1") == Variant(6.0));

    // Once in the list, a name is assigned there without asking the report.
    Taken.clear();
    frInterpreter()->DoScript(&PCode);
    EXPECT_EQ(Taken, std::vector<AnsiString>{"DATA.Visible"});
}

} // namespace
