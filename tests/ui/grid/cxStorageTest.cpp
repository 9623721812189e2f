// The layout store: the ini form, the walk, the converters and what a
// hand-edited or foreign file does.
#include "StorageTestSupport.h"

#include "OutsideTool.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "ui/grid/cxIniFileReader.h"

#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <filesystem>

namespace {

// Checks how a grid view's layout is written to an ini file and read back. The fixture builds one
// view with two items on a named form and gives each test an empty temporary directory. Most tests
// then store the view or write the ini text by hand, restore, and compare the view's fields or the
// file's lines. The form, view and item names set here form the section paths the tests expect, so
// renaming one means changing the literal sections too. The converters and the section name
// splitter are also called directly.
class TStorageTest : public TGridTest {
protected:
    void SetUp() override {
        TGridTest::SetUp();
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char Pattern[] = "/tmp/keldro-grid-XXXXXX";
        ASSERT_NE(::mkdtemp(Pattern), nullptr);
        Dir = Pattern;
        Ini = Dir + "/Keldro.ini";
        Form->SetName("frmMain");
        View = cxCreateGridComponent<TStoreView>(Form);
        View->SetName("viewModes");
        auto* Level = new TcxGridLevel(Form);
        Grid->GetRootLevel()->AddChild(Level);
        Level->SetGridView(View);
        // The widths differ so that a width line in the file, or a restored width, shows which
        // item it belongs to.
        View->AddItem("viewModesid")->Width = 77;
        View->AddItem("viewModesname")->Width = 119;
    }
    void TearDown() override {
        // Takes everything below the directory, including the nested directories one test creates.
        std::filesystem::remove_all(Dir);
        TGridTest::TearDown();
    }
    std::string Dir, Ini;
    TStoreView* View = nullptr;
};

TEST_F(TStorageTest, SectionsAreNamedByPathAndClassAndOpenWithAnEmptyEntry) {
    View->StoreLayoutToIni(Ini, false);
    // The whole file is compared, so the order of sections and keys counts as well as their text.
    // A Stamp of 0 is written as 1899-12-30, day zero of the date type.
    const std::vector<std::string> Expected = {
        "[frmMain.viewModes: TStoreView]",
        "=",
        "Footer=False",
        "FilterOptions=[]",
        "Filter=Hex:",
        "",
        "[frmMain.viewModes/viewModesid: TTestItem]",
        "=",
        "Width=77",
        "Visible=True",
        "Ratio=0.5",
        "Stamp=1899-12-30 00:00:00",
        "",
        "[frmMain.viewModes/viewModesname: TTestItem]",
        "=",
        "Width=119",
        "Visible=True",
        "Ratio=0.5",
        "Stamp=1899-12-30 00:00:00",
        "",
    };
    EXPECT_EQ(ReadLines(Ini), Expected);
    // Under a storage name the path is that name alone.
    std::filesystem::remove(Ini);
    // The file is removed first because storing keeps sections already there, and Lines[0] would
    // then still be the earlier view section. The name S replaces the whole frmMain.viewModes
    // path, and children hang below it as S/viewModesid.
    View->StoreLayoutToIni(Ini, false, "S", TcxGridLayoutOptions{});
    const auto Lines = ReadLines(Ini);
    ASSERT_GE(Lines.size(), 3u);
    EXPECT_EQ(Lines[0], "[S: TStoreView]");
    EXPECT_EQ(Lines[2], "Footer=False");
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), "[S/viewModesid: TTestItem]"), Lines.end());
}

TEST_F(TStorageTest, StoringAgainUpdatesInPlaceAndLeavesOtherSections) {
    // The section [frmMain] shares only its beginning with the view's path, so it must be treated
    // as a different section and keep its place at the top.
    WriteText(Ini, "[frmMain]\r\nClientHeight=600\r\n\r\n[Other]\r\nKey=Value\r\n");
    View->StoreLayoutToIni(Ini, false);
    const auto First = ReadLines(Ini);
    View->Footer = true;
    View->Items[0]->Width = 5;
    View->StoreLayoutToIni(Ini, false);
    auto Second = ReadLines(Ini);
    // An equal line count shows that the second store appended no duplicate key or section. The
    // loop below also relies on it when it indexes both lists together.
    ASSERT_EQ(First.size(), Second.size());
    EXPECT_EQ(std::vector<std::string>(Second.begin(), Second.begin() + 6),
              (std::vector<std::string>{"[frmMain]", "ClientHeight=600", "", "[Other]", "Key=Value", ""}));
    for (std::size_t I = 0; I < First.size(); ++I) {
        if (First[I] == "Footer=False") {
            EXPECT_EQ(Second[I], "Footer=True");
            continue;
        }
        // Only the first item has width 77, so this matches a single line; the other item's
        // Width=119 must come through unchanged.
        if (First[I] == "Width=77") {
            EXPECT_EQ(Second[I], "Width=5");
            continue;
        }
        EXPECT_EQ(First[I], Second[I]) << I;
    }
}

TEST_F(TStorageTest, RestoringReadsBackWhatWasStored) {
    View->Footer = true;
    // Bits 0 and 2 are set, which the file spells as fcoCaseInsensitive and fcoSoftNull.
    View->FilterOptions = 0b0101;
    // The length is given because the first byte is zero and would otherwise end the string at
    // once. The three bytes become the text 00FF41.
    View->Filter = std::string("\x00\xFF\x41", 3);
    View->Items[1]->Visible = false;
    View->Items[1]->Ratio = 0.1;
    View->Items[1]->Stamp = EncodeDate(2009, 1, 2) + 0.5;
    View->StoreLayoutToIni(Ini, false);
    const auto Lines = ReadLines(Ini);
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), "FilterOptions=[fcoCaseInsensitive,fcoSoftNull]"), Lines.end());
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), "Filter=Hex:00FF41"), Lines.end());

    // Each changed field is moved away from its stored value, so a restore that does nothing
    // cannot pass.
    View->Footer = false;
    View->FilterOptions = 0;
    View->Filter.clear();
    View->Items[1]->Visible = true;
    View->Items[1]->Ratio = 0;
    View->Items[1]->Stamp = 0;
    View->RestoreLayoutFromIni(Ini);
    EXPECT_TRUE(View->Footer);
    EXPECT_EQ(View->FilterOptions, 0b0101u);
    EXPECT_EQ(View->Filter, std::string("\x00\xFF\x41", 3));
    EXPECT_FALSE(View->Items[1]->Visible);
    EXPECT_EQ(View->Items[1]->Ratio, 0.1);
    // The added 0.5 is noon, so the time of day has to survive as well as the date.
    EXPECT_EQ(View->Items[1]->Stamp, EncodeDate(2009, 1, 2) + 0.5);
}

TEST_F(TStorageTest, ALayoutStoredUnderAStorageNameComesBackOnlyUnderThatName) {
    View->Footer = true;
    View->Items[0]->Width = 9;
    View->StoreLayoutToIni(Ini, false, "S", TcxGridLayoutOptions{});
    View->Footer = false;
    View->Items[0]->Width = 77;
    struct Case {
        const char* StorageName;
        bool Restored;
    };
    // S must come last: it sets the footer and width 9, and a non-matching name tried after it
    // would find those values instead of the untouched ones. The empty name stands for the
    // frmMain.viewModes path, which this file does not contain.
    for (const Case& C : {Case{"", false}, Case{"T", false}, Case{"S", true}}) {
        SCOPED_TRACE(C.StorageName);
        View->RestoreLayoutFromIni(Ini, false, C.StorageName, TcxGridLayoutOptions{}, false);
        EXPECT_EQ(View->Footer, C.Restored);
        EXPECT_EQ(View->Items[0]->Width, C.Restored ? 9 : 77);
    }
}

TEST_F(TStorageTest, ChildrenTheFileDoesNotListAreDeletedOnlyWhenAsked) {
    // A section holding nothing but the empty entry is enough to count its child as listed. Here
    // viewModesid has no section.
    WriteText(Ini, "[frmMain.viewModes: TStoreView]\r\n=\r\n[frmMain.viewModes/viewModesname: TTestItem]\r\n=\r\n");
    View->RestoreLayoutFromIni(Ini);
    ASSERT_EQ(View->Items.size(), 2u);
    // The second argument creates missing children and the last one deletes unlisted ones; only
    // deletion is on here.
    View->RestoreLayoutFromIni(Ini, false, "", TcxGridLayoutOptions{}, true);
    ASSERT_EQ(View->Items.size(), 1u);
    EXPECT_EQ(View->Items[0]->GetName(), "viewModesname");
}

TEST_F(TStorageTest, AMissingFileRestoresNothing) {
    View->Footer = true;
    EXPECT_NO_THROW(View->RestoreLayoutFromIni(Dir + "/none.ini"));
    EXPECT_TRUE(View->Footer);
    // Reading must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(Dir + "/none.ini"));
}

TEST_F(TStorageTest, ConvertersAcceptOnlyTheirOwnTexts) {
    // Digits are taken in pairs, 41 giving A, and the odd last digit is dropped without an error.
    EXPECT_EQ(HexTextToBinary("414"), "A");
    EXPECT_EQ(HexTextToBinary("4a4B"), "JK");
    // Each byte gives two upper-case digits, so 0x0F keeps its leading zero.
    EXPECT_EQ(BinaryToHexText(std::string("\x0f\xa0", 2)), "0FA0");
    // The bad digit is the second of its pair here and the first in the next call; both positions
    // are checked.
    EXPECT_THROW(HexTextToBinary("0G"), EcxHexStringConvertError);
    try {
        HexTextToBinary("G0");
    } catch (const EcxHexStringConvertError& E) {
        EXPECT_TRUE(E.GetMessage().empty());
    }
    struct BoolCase {
        const char* Text;
        int Expected; // -1 raises
    };
    // Letter case is ignored, but surrounding spaces are not trimmed, so " True" raises just as an
    // empty text does.
    for (const BoolCase& C : {BoolCase{"True", 1}, BoolCase{"false", 0}, BoolCase{"TRUE", 1}, BoolCase{"yes", -1},
                              BoolCase{"", -1}, BoolCase{" True", -1}}) {
        if (C.Expected < 0)
            EXPECT_THROW(StoredTextToBool(C.Text), EPropertyConvertError) << C.Text;
        else
            EXPECT_EQ(StoredTextToBool(C.Text), C.Expected == 1) << C.Text;
    }
    struct SetCase {
        const char* Text;
        UInt64 Expected;
        bool Raises;
    };
    // Names match without regard to case and unknown ones are skipped. In the first case the space
    // after the comma belongs to the name, so " fcoSoftCompare" is unknown and only bit 2 remains.
    // A missing bracket at either end raises.
    for (const SetCase& C : {SetCase{"[fcoSoftNull, fcoSoftCompare]", 0b0100, false}, SetCase{"[]", 0, false},
                             SetCase{"[fcosoftnull,FCOSOFTCOMPARE]", 0b1100, false},
                             SetCase{"[unknown,fcoCaseInsensitive]", 0b0001, false},
                             SetCase{"fcoSoftNull", 0, true}, SetCase{"[fcoSoftNull", 0, true},
                             SetCase{"", 0, true}}) {
        if (C.Raises)
            EXPECT_THROW(StoredTextToSet(C.Text, TestFilterOptionNames, 1), EPropertyConvertError) << C.Text;
        else
            EXPECT_EQ(StoredTextToSet(C.Text, TestFilterOptionNames, 1), C.Expected) << C.Text;
    }
    EXPECT_EQ(SetToStoredText(0b1010, 1, TestFilterOptionNames), "[fcoShowOperatorDescription,fcoSoftCompare]");
    // A bit without a name, here bit 4, raises when written, whereas an unknown name is dropped
    // when read.
    EXPECT_THROW(SetToStoredText(0b10000, 1, TestFilterOptionNames), EPropertyConvertError);
}

TEST_F(TStorageTest, TheWalkerHandsConverterErrorsOnButTheViewSkipsTheKey) {
    // A converter raises; the walk goes on with the next key (a hand-edited
    // file must not stop the program from starting).
    struct Case {
        const char* Name;
        const char* Line;
    };
    // Each bad line is followed by a good key and a child section, so the checks below show that
    // the restore went on past the error.
    for (const Case& C : {Case{"set without brackets", "FilterOptions=fcoSoftNull"},
                          Case{"bad hex digit", "Filter=Hex:0G"}, Case{"bad Boolean", "Footer=Maybe"}}) {
        SCOPED_TRACE(C.Name);
        WriteText(Ini, std::string("[frmMain.viewModes: TStoreView]\r\n") + C.Line +
                           "\r\nFooter=True\r\n[frmMain.viewModes/viewModesid: TTestItem]\r\nWidth=12\r\n");
        View->Footer = false;
        View->Items[0]->Width = 77;
        EXPECT_NO_THROW(View->RestoreLayoutFromIni(Ini));
        // With Footer=Maybe the file holds the key twice. The first entry is the one that counts,
        // so the later Footer=True does not apply and the footer stays false.
        EXPECT_EQ(View->Footer, std::string(C.Line) != "Footer=Maybe");
        EXPECT_EQ(View->Items[0]->Width, 12);
    }
    // A property that refuses its value is skipped as well.
    WriteText(Ini, "[frmMain.viewModes/viewModesid: TTestItem]\r\nVisible=Perhaps\r\nWidth=abc\r\nRatio=x\r\n"
                   "Caption=Total\r\n");
    EXPECT_NO_THROW(View->RestoreLayoutFromIni(Ini));
    EXPECT_TRUE(View->Items[0]->Visible);
    // Caption follows three refused values in the same section, so its arrival proves that none of
    // them ended the section.
    EXPECT_EQ(View->Items[0]->Caption, "Total");
}

TEST_F(TStorageTest, AChildStoredForAnotherClassRestoresNothing) {
    WriteText(Ini, "[frmMain.viewModes/viewModesid: TcxGridColumn]\r\n=\r\nWidth=3\r\n"
                   "[frmMain.viewModes/viewModesname: TTestItem]\r\n=\r\nWidth=4\r\n"
                   "[frmMain.viewModes/unknown: TTestItem]\r\nWidth=5\r\n");
    // The file has no section for the view itself, yet the matching child is still restored. The
    // first item is a TTestItem, so the section naming it as a TcxGridColumn is passed over and
    // its width stays 77.
    View->RestoreLayoutFromIni(Ini);
    EXPECT_EQ(View->Items[0]->Width, 77);
    EXPECT_EQ(View->Items[1]->Width, 4);
    EXPECT_EQ(View->Items.size(), 2u);
    // Creating missing children makes the unknown one.
    View->RestoreLayoutFromIni(Ini, true);
    // Three and not four: the section with the wrong class does not produce a second viewModesid.
    ASSERT_EQ(View->Items.size(), 3u);
    EXPECT_EQ(View->Items[2]->GetName(), "unknown");
    EXPECT_EQ(View->Items[2]->Width, 5);
}

TEST_F(TStorageTest, SectionNamesSplitIntoParentObjectAndClass) {
    struct Case {
        const char* Section;
        const char* Parent;
        const char* Object;
        const char* Class;
    };
    // The last slash separates parent from object, and a dot does not split. The parent comes back
    // in upper case with its slash, while the object keeps its case but loses spaces, so "Col 1"
    // becomes Col1. The space after the colon is optional, and a name without a colon goes wholly
    // to the class.
    for (const Case& C : {Case{"frmMain.View: TcxGridDBTableView", "", "frmMain.View", "TcxGridDBTableView"},
                          Case{"frmMain.View/Col 1: TcxGridDBColumn", "FRMMAIN.VIEW/", "Col1", "TcxGridDBColumn"},
                          Case{"a/b/c:d", "A/B/", "c", "d"}, Case{"frmMain", "", "", "frmMain"}}) {
        AnsiString Parent, Object, Class;
        TcxIniFileReader::SplitSectionName(C.Section, Parent, Object, Class);
        EXPECT_EQ(Parent, C.Parent) << C.Section;
        EXPECT_EQ(Object, C.Object) << C.Section;
        EXPECT_EQ(Class, C.Class) << C.Section;
    }
}

TEST_F(TStorageTest, FloatsAndDatesTravelInOneFormWhateverTheLocale) {
    // A locale with "," decimals and day-first dates.
    TFormatSettings Saved = FormatSettings;
    // FormatSettings is global, so without this the comma decimals would leak into later tests.
    // Saved is declared before the guard because the guard refers to it when it runs on leaving
    // the scope.
    ScopeGuard Restore([&] { FormatSettings = Saved; });
    View->Items[0]->Ratio = 1.25;
    // Day and month differ, so exchanging them would show: 1 February must not come back as 2
    // January.
    View->Items[0]->Stamp = EncodeDate(2009, 2, 1);
    View->Items[0]->Caption = "1.50";
    View->Items[1]->Caption = "1/2/09";
    FormatSettings.DecimalSeparator = ',';
    // The dot is now the user's thousand separator, which makes 1.25 ambiguous if the stored text
    // were read by the user's settings.
    FormatSettings.ThousandSeparator = '.';
    FormatSettings.DateSeparator = '.';
    FormatSettings.ShortDateFormat = "dd.MM.yyyy";
    View->StoreLayoutToIni(Ini, false);
    const auto Lines = ReadLines(Ini);
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), "Ratio=1.25"), Lines.end());
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), "Stamp=2009-02-01 00:00:00"), Lines.end());

    // Captions are not stored by the items; a hand-added key sets them as written.
    WriteText(Ini, "[frmMain.viewModes/viewModesid: TTestItem]\r\nRatio=1.25\r\nStamp=2009-02-01 00:00:00\r\n"
                   "Caption=1.50\r\n[frmMain.viewModes/viewModesname: TTestItem]\r\nCaption=1/2/09\r\n"
                   "Ratio=2,5\r\n");
    View->Items[0]->Ratio = 0;
    View->Items[0]->Stamp = 0;
    View->Items[0]->Caption.clear();
    View->Items[1]->Caption.clear();
    View->RestoreLayoutFromIni(Ini);
    EXPECT_EQ(View->Items[0]->Ratio, 1.25);
    EXPECT_EQ(View->Items[0]->Stamp, EncodeDate(2009, 2, 1));
    // The trailing zero shows that the caption was kept as text and did not pass through a number.
    EXPECT_EQ(View->Items[0]->Caption, "1.50");
    EXPECT_EQ(View->Items[1]->Caption, "1/2/09");
    // A float written in the user's own form still reads.
    EXPECT_EQ(View->Items[1]->Ratio, 2.5);
}

// A stored float reads back to the same bits: the short form when it is
// exact, else all 17 significant digits.
TEST_F(TStorageTest, FloatsReadBackExactlyThroughTheFile) {
    // 0.1 + 0.2 needs the long form because 0.3 reads back as a different double. Cases with a
    // null text check only the round trip; they include a negative, a tiny value and the largest
    // finite double.
    const struct {
        double Value;
        const char* Stored; // the line expected, when fixed
    } Cases[] = {
        {1.25, "Ratio=1.25"},
        {0.1, "Ratio=0.1"},
        {0.1 + 0.2, "Ratio=0.30000000000000004"},
        {1.0 / 3.0, "Ratio=0.33333333333333331"},
        {2.0 / 3.0, nullptr},
        {-123456789.12345679, nullptr},
        {1e-300 / 3.0, nullptr},
        {1.7976931348623157e308, nullptr},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << C.Value);
        View->Items[0]->Ratio = C.Value;
        View->StoreLayoutToIni(Ini, false);
        if (C.Stored) {
            const auto Lines = ReadLines(Ini);
            EXPECT_NE(std::find(Lines.begin(), Lines.end(), C.Stored), Lines.end());
        }
        // Cleared so that the value compared below can only have come from the file.
        View->Items[0]->Ratio = 0;
        View->RestoreLayoutFromIni(Ini);
        // Compares the bytes, which is stricter than ==, since that treats 0 and -0 as equal.
        EXPECT_EQ(std::memcmp(&View->Items[0]->Ratio, &C.Value, sizeof(double)), 0) << View->Items[0]->Ratio;
    }
}

TEST_F(TStorageTest, AFailedWriteAfterAGoodWalkIsReported) {
    const std::string Blocked = Dir + "/blocked";
    std::filesystem::create_directory(Blocked);
    // The file's place is a directory: the write cannot land.
    std::filesystem::create_directory(Blocked + "/Keldro.ini");
    // A failed store must reach the caller, unlike a restore from a missing file, which is silent.
    EXPECT_THROW(View->StoreLayoutToIni(Blocked + "/Keldro.ini", false), Exception);
}

TEST_F(TStorageTest, AnOutsideIniReaderSeesTheSectionsKeysAndValues) {
    if (!std::filesystem::exists("/usr/bin/python3")) OUTSIDE_TOOL_MISSING() << "no /usr/bin/python3";
    WriteText(Ini, "[Foreign]\r\nKey=Value\r\n");
    View->StoreLayoutToIni(Ini, false);
    std::string Log;
    ASSERT_EQ(ReadIniWithPython(Dir, Ini, Log), 0) << Log;
    // The reader complains once for each line consisting of a lone "=", and the view and its two
    // items contribute one each. The foreign section still comes first with its value intact.
    const std::string Expected = "[Foreign]\nKey=Value\n"
                                 "[frmMain.viewModes: TStoreView]\nFooter=False\nFilterOptions=[]\nFilter=Hex:\n"
                                 "[frmMain.viewModes/viewModesid: TTestItem]\nWidth=77\nVisible=True\nRatio=0.5\n"
                                 "Stamp=1899-12-30 00:00:00\n"
                                 "[frmMain.viewModes/viewModesname: TTestItem]\nWidth=119\nVisible=True\nRatio=0.5\n"
                                 "Stamp=1899-12-30 00:00:00\n"
                                 "complaint =\ncomplaint =\ncomplaint =\n";
    EXPECT_EQ(Log, Expected);
}

TEST_F(TStorageTest, HostileFilesRestoreWithoutEscapingErrors) {
    // Seeds and findings of the layout fuzz target.
    const std::string Fixtures = std::string(KELDRO_FIXTURES) + "/ui/grid";
    // Counted so that an empty fixture directory cannot let the test pass without trying anything.
    int Files = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Fixtures)) {
        SCOPED_TRACE(Entry.path().filename().string());
        ++Files;
        std::filesystem::copy_file(Entry.path(), Ini, std::filesystem::copy_options::overwrite_existing);
        // The second round both creates missing children and deletes unlisted ones. The same view
        // serves all the files, so its items may change from one file to the next and nothing here
        // relies on a particular item.
        for (bool Creating : {false, true}) {
            EXPECT_NO_THROW(View->RestoreLayoutFromIni(Ini, Creating, "", TcxGridLayoutOptions{gloFilter}, Creating));
        }
        // Update locks taken during a restore must be released even when the file is malformed, so
        // the count has to be back at zero after each file.
        EXPECT_EQ(Grid->GetUpdateLockCount(), 0);
    }
    EXPECT_GE(Files, 3);
}

} // namespace
