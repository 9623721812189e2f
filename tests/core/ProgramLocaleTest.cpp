// The program started as a user of another locale: a German user's backup
// list shows German dates and the program writes numbers with a decimal
// comma; a Russian user's name, typed as the keyboard delivers it in code
// page 1251, is stored so in new tables that name 1251 by their language
// driver, as a reader of its own finds; tables that exist keep their driver.
#include "CoreTestSupport.h"
#include "LocaleTestSupport.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "core/DetectorFrame.h"
#include "core/MainForm.h"
#include "core/Program.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/hid/HidTestSupport.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/CodePage.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/OSNames.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/grid/cxGridDBTableView.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// "Иван" in code page 1251.
const char* const Ivan = "\xC8\xE2\xE0\xED";
// "Привет" in code page 1251.
const char* const Privet = "\xCF\xF0\xE8\xE2\xE5\xF2";
// "«Anna»" in code pages 1251 and 1252 alike.
const char* const Anna = "\xAB"
                         "Anna\xBB";

const char* const ProgramTableFiles[] = {"prefer.dbf", "uniset.dbf", "modes.dbf", "patterns.dbf",
                                         "backup.dbf"};

void Pump() {
    for (int I = 0; I < 5; ++I)
        Application->ProcessMessages();
}

// Starts the program in Dir (without a display, so it ends by itself after
// Then) as its entry starts it.
void RunProgramIn(const TCoreTempDir& Dir, const std::function<void(TfrmMain*)>& Then) {
    InitHeadlessHid();
    TNoDisplayScope NoDisplay;
    TProgramDirectoryScope Scope(Dir.Path());
    RunKeldro([&](TfrmMain* Form) {
        Form->Show();
        Form->TabButtonClick(Form->JvTransparentButton5);
        Pump();
        if (Then) Then(Form);
    });
}

// The backup page's Save As, and the date the new record shows in the list.
AnsiString SaveBackupAndShowItsDate(TfrmMain* Form) {
    Form->btnBSaveAsNew->Click();
    Pump();
    TcxGridDBTableView* View = Form->viewBackup;
    if (View->GetDataController()->GetRecordCount() != 1) return "no record";
    return View->GetDataController()->GetDisplayText(0, 0);
}

// Types Text into the user name of the backup page's overview as the
// keyboard's characters arrive, and writes the record.
void TypeUserName(TfrmMain* Form, const char* Text) {
    auto* Name = dynamic_cast<TcxDBTextEdit*>(Form->FindComponent("edQUserName"));
    ASSERT_NE(nullptr, Name);
    Name->SetFocus();
    Pump();
    const HWND Inner = Name->GetInnerEdit()->GetControl()->GetHandle();
    for (const char* C = Text; *C; ++C)
        SendMessageA(Inner, WM_CHAR, static_cast<Byte>(*C), 0);
    Pump();
    TDataSet* B = Form->GetTables()->tbBm;
    if (B->GetState() == dsEdit || B->GetState() == dsInsert) B->Post();
    EXPECT_EQ(B->FieldByName("USERNAME")->GetAsString(), Text);
}

// The reader of our own: a table's language driver byte, and a field of its
// first record as bytes and as the text of the code page its driver names;
// fails unless the bytes are the ones given and the text is them read in
// the code page given.
const char* const Reader = R"PY(
import sys
import dbfread
path, field, want, page = sys.argv[1], sys.argv[2], bytes.fromhex(sys.argv[3]), sys.argv[4]
with open(path, 'rb') as f:
    driver = f.read(32)[29]
raw = [r[field] for r in dbfread.DBF(path, raw=True)]
text = [r[field] for r in dbfread.DBF(path)]
print('driver %#x raw %r text %r' % (driver, raw, text))
ok = raw and raw[0].rstrip(b' ') == want and text[0] == want.decode(page)
sys.exit(0 if ok else 1)
)PY";

std::string Hex(const std::string& Bytes) {
    std::string Out;
    for (unsigned char C : Bytes)
        Out += Format("%.2x", {static_cast<Integer>(C)});
    return Out;
}

Byte DriverOf(const TCoreTempDir& Dir, const char* File) {
    const std::vector<Byte> Bytes = ReadFileBytes(Dir / File);
    return Bytes.size() > 29 ? Bytes[29] : 0;
}

TEST(ProgramLocale, AGermanUserSeesGermanDatesAndADecimalComma) {
    TCoreTempDir Dir;
    TLocaleEnvironmentScope German({{"LANG", "de_DE.UTF-8"}});
    AnsiString Shown, Number, Money;
    RunProgramIn(Dir, [&](TfrmMain* Form) {
        Shown = SaveBackupAndShowItsDate(Form);
        Number = FloatToStr(1.5);
        Money = FloatToStrF(1234.5, ffCurrency, 15, 2);
    });
    Word Year, Month, Day;
    DecodeDate(Date(), Year, Month, Day);
    EXPECT_EQ(Shown, Format("%.2d.%.2d.%.4d", {Integer(Day), Integer(Month), Integer(Year)}));
    EXPECT_EQ(Number, "1,5");
    EXPECT_EQ(Money, "1.234,50 \x80");
    // New tables take the German driver of code page 1252.
    for (const char* File : ProgramTableFiles)
        EXPECT_EQ(DriverOf(Dir, File), 0x61) << File;
}

TEST(ProgramLocale, ARussianNameIsStoredInANewTableOfCodePage1251) {
    TCoreTempDir Dir;
    TLocaleEnvironmentScope Russian({{"LANG", "ru_RU.UTF-8"}});
    UINT Ansi = 0;
    AnsiString Shown;
    RunProgramIn(Dir, [&](TfrmMain* Form) {
        Ansi = GetACP();
        Shown = SaveBackupAndShowItsDate(Form);
        TypeUserName(Form, Ivan);
    });
    EXPECT_EQ(Ansi, 1251u);
    EXPECT_EQ(Shown.size(), 10u);
    EXPECT_EQ(Shown.substr(2, 1), ".");
    for (const char* File : ProgramTableFiles)
        EXPECT_EQ(DriverOf(Dir, File), 0xC9) << File;
    std::string Output;
    EXPECT_EQ(RunSystemPython(Reader, {Dir.OS() + "/backup.dbf", "USERNAME", Hex(Ivan), "cp1251"}, Output), 0)
        << Output;
}

// Tables made under the fixed locale keep their driver (code page 850) when
// a user of another locale opens them, and are read in their own page.
TEST(ProgramLocale, TablesThatExistKeepTheirDriver) {
    TCoreTempDir Dir;
    RunProgramIn(Dir, [](TfrmMain* Form) {
        Form->btnBSaveAsNew->Click();
        Pump();
        TypeUserName(Form, "\xAB"
                           "Anna\xBB"); // "«Anna»" in 1252
    });
    for (const char* File : ProgramTableFiles)
        ASSERT_EQ(DriverOf(Dir, File), 0x37) << File;
    TLocaleEnvironmentScope Russian({{"LANG", "ru_RU.UTF-8"}});
    AnsiString Read;
    RunProgramIn(Dir, [&](TfrmMain* Form) {
        TDataSet* B = Form->GetTables()->tbBm;
        B->First();
        Read = B->FieldByName("USERNAME")->GetAsString();
    });
    // "«Anna»" in 1251, read from the table's code page 850.
    EXPECT_EQ(Read, "\xAB"
                    "Anna\xBB");
    for (const char* File : ProgramTableFiles)
        EXPECT_EQ(DriverOf(Dir, File), 0x37) << File;
    // Written back in the table's own code page.
    std::string Output;
    EXPECT_EQ(RunSystemPython(Reader,
                              {Dir.OS() + "/backup.dbf", "USERNAME",
                               Hex("\xAE"
                                   "Anna\xAF"),
                               "cp850"},
                              Output),
              0)
        << Output;
}

// Every value of a field, as the bytes the file holds (trailing blanks
// dropped), in hex, one record after the other.
const char* const AllValues = R"PY(
import sys
import dbfread
path, field = sys.argv[1], sys.argv[2]
print(' '.join(r[field].rstrip(b' ').hex() for r in dbfread.DBF(path, raw=True)), end='')
)PY";

// A name whose letters the table's code page holds and the user's does not:
// the user sees "?" for them, and the close must not store that "?".
struct TForeignNameCase {
    const char* Name;
    const char* MadeUnder; // LANG of the run that makes the table; "" the fixed locale
    const char* Typed;     // typed then, in that run's code page
    const char* OpenedUnder;
    const char* Added;    // typed into a second record in the second run; "" none
    const char* Expected; // the USERNAME values afterwards, as AllValues prints them
};

// The file behind each of the program's tables: a rewrite replaces it.
std::vector<ino_t> FileIds(const TCoreTempDir& Dir) {
    std::vector<ino_t> Ids;
    for (const char* File : ProgramTableFiles) {
        struct stat St {};
        Ids.push_back(::stat((Dir.OS() + "/" + File).c_str(), &St) == 0 ? St.st_ino : 0);
    }
    return Ids;
}

class ForeignNameTest : public ::testing::TestWithParam<TForeignNameCase> {};

void RunUnder(const char* Lang, const TCoreTempDir& Dir, const std::function<void(TfrmMain*)>& Then) {
    if (*Lang == 0) return RunProgramIn(Dir, Then);
    TLocaleEnvironmentScope Scope({{"LANG", Lang}});
    RunProgramIn(Dir, Then);
}

TEST_P(ForeignNameTest, IsKeptByteForByteUnlessTheUserTypesIt) {
    const TForeignNameCase C = GetParam();
    TCoreTempDir Dir;
    RunUnder(C.MadeUnder, Dir, [&](TfrmMain* Form) {
        Form->btnBSaveAsNew->Click();
        Pump();
        TypeUserName(Form, C.Typed);
    });
    const std::vector<ino_t> Before = FileIds(Dir);
    RunUnder(C.OpenedUnder, Dir, [&](TfrmMain* Form) {
        if (*C.Added == 0) return;
        Form->btnBSaveAsNew->Click();
        Pump();
        TDataSet* B = Form->GetTables()->tbBm;
        ASSERT_EQ(B->GetRecordCount(), 2);
        B->Edit();
        B->FieldByName("USERNAME")->SetAsString("");
        B->Post();
        TypeUserName(Form, C.Added);
    });
    std::string Output;
    EXPECT_EQ(RunSystemPython(AllValues, {Dir.OS() + "/backup.dbf", "USERNAME"}, Output), 0) << Output;
    EXPECT_EQ(Output, C.Expected);
    // Tables nobody changed were not written again: the same files.
    const std::vector<ino_t> After = FileIds(Dir);
    for (std::size_t I = 0; I < After.size(); ++I) {
        const bool Changed = *C.Added != 0 && std::string(ProgramTableFiles[I]) == "backup.dbf";
        EXPECT_EQ(After[I] != Before[I], Changed) << ProgramTableFiles[I];
    }
}

// "Zoë Müller": 5a6f eb 204d fc 6c6c6572 in 1252, 5a6f 89 204d 81 6c6c6572
// in 850; "Иван": c8e2e0ed in 1251; "«Anna»" ab416e6e61bb in both 1251 and
// 1252. What is typed into the other record is text both code pages hold
// (text the table's lacks is refused: TextTheTablesCodePageLacks below).
INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignNameTest,
    ::testing::Values(TForeignNameCase{"table_1252_untouched_under_1251", "de_DE.UTF-8", "Zo\xEB M\xFCller",
                                       "ru_RU.UTF-8", "", "5a6feb204dfc6c6c6572"},
                      TForeignNameCase{"table_1252_changed_under_1251", "de_DE.UTF-8", "Zo\xEB M\xFCller",
                                       "ru_RU.UTF-8", Anna, "5a6feb204dfc6c6c6572 ab416e6e61bb"},
                      TForeignNameCase{"table_850_untouched_under_1251", "", "Zo\xEB M\xFCller",
                                       "ru_RU.UTF-8", "", "5a6f89204d816c6c6572"},
                      TForeignNameCase{"table_1251_untouched_under_1252", "ru_RU.UTF-8", Ivan, "de_DE.UTF-8",
                                       "", "c8e2e0ed"},
                      TForeignNameCase{"table_1251_changed_under_1252", "ru_RU.UTF-8", Ivan, "de_DE.UTF-8",
                                       Anna, "c8e2e0ed ab416e6e61bb"}),
    [](const ::testing::TestParamInfo<TForeignNameCase>& I) { return std::string(I.param.Name); });

// A Russian user (code page 1251) types into tables made under code page
// 1252, which has no Cyrillic letters: the record is refused when it is
// posted, saying what the table would store; the close tells it again and
// keeps what the table held; nothing is stored as "?".
TEST(ProgramLocale, TextTheTablesCodePageLacksIsToldWhenPostedAndNeverStored) {
    TCoreTempDir Dir;
    RunUnder("de_DE.UTF-8", Dir, [](TfrmMain* Form) {
        Form->btnBSaveAsNew->Click();
        Pump();
        TypeUserName(Form, Anna);
    });
    AnsiString Shown, Refused;
    std::vector<AnsiString> Told;
    {
        TLocaleEnvironmentScope Russian({{"LANG", "ru_RU.UTF-8"}});
        Told = RunKeldroTellingMessages(Dir.Path(), [&](TfrmMain* Form) {
            Form->Show();
            Form->TabButtonClick(Form->JvTransparentButton5);
            Pump();
            auto* Name = dynamic_cast<TcxDBTextEdit*>(Form->FindComponent("edQUserName"));
            ASSERT_NE(nullptr, Name);
            Name->SetFocus();
            Pump();
            Name->SelectAll();
            const HWND Inner = Name->GetInnerEdit()->GetControl()->GetHandle();
            for (const char* C = Privet; *C; ++C)
                SendMessageA(Inner, WM_CHAR, static_cast<Byte>(*C), 0);
            Pump();
            Shown = Name->GetText();
            TDataSet* B = Form->GetTables()->tbBm;
            try {
                B->Post();
            } catch (const Exception& E) {
                Refused = E.GetMessage();
            }
            EXPECT_NE(dsBrowse, B->GetState()) << "refused, the record stays being edited";
        });
    }
    EXPECT_EQ(Shown, Privet);
    const AnsiString Said =
        "\"" + AnsiString(Privet) +
        "\" cannot be kept in \"User Name\": the table \"backup.dbf\" holds its text in code "
        "page 1252, which lacks some of these letters, and would store it as \"??????\".";
    EXPECT_EQ(Refused, Said);
    ASSERT_EQ(1u, Told.size());
    EXPECT_NE(AnsiString::npos, Told[0].find("backup.dbf: " + Said)) << Told[0];
    std::string Output;
    EXPECT_EQ(RunSystemPython(AllValues, {Dir.OS() + "/backup.dbf", "USERNAME"}, Output), 0) << Output;
    EXPECT_EQ(Output, "ab416e6e61bb");
}

// A user whose own code page lacks the letters typed (Cyrillic under the C
// locale, whose code page is 1252): each goes into the box as "?", and the
// user is told so once, the letters named as typed (a letter beyond the
// BMP is one letter), as a table's refusal names what it lacks; later ones
// are typed without another word. It is told in the notice at the foot of
// the pages, not in a box: the keys typed next (a space among them, which
// would press a box's OK) reach the box being typed into.
TEST(ProgramLocale, ALetterTheUsersCodePageLacksIsToldOnceWithoutTakingTheKeysTypedNext) {
    struct TCase {
        const char* What;
        std::vector<std::u16string> Keys; // the text each key types
        const char* Shown;                // the box's text afterwards
        const char* Named;                // the letters named, UTF-8
        bool One;                         // told as one letter
    };
    const TCase Cases[] = {
        {"one Cyrillic letter, then more", {u"\u0416", u" ", u"a", u"\u044F"}, "? a?", "\xD0\x96", true},
        {"a key typing two letters", {u"\u0416\u042F", u" "}, "?? ", "\xD0\x96\xD0\xAF", false},
        {"a letter beyond the BMP", {u"\U0001F600", u" ", u"b"}, "? b", "\xF0\x9F\x98\x80", true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TCoreTempDir Dir;
        UINT Ansi = 0;
        AnsiString Shown, Notice;
        std::vector<AnsiString> Told;
        {
            TLocaleEnvironmentScope Plain({{"LANG", "C.UTF-8"}});
            Told = RunKeldroTellingMessages(Dir.Path(), [&](TfrmMain* Form) {
                Ansi = GetACP();
                Form->Show();
                Form->TabButtonClick(Form->JvTransparentButton5);
                Pump();
                Form->btnBSaveAsNew->Click();
                Pump();
                auto* Name = dynamic_cast<TcxDBTextEdit*>(Form->FindComponent("edQUserName"));
                ASSERT_NE(nullptr, Name);
                Name->SetFocus();
                Pump();
                for (const std::u16string& Key : C.Keys) {
                    InjectKeyWithText('A', WideString(Key));
                    InjectKey('A', false);
                    Pump();
                }
                Shown = Name->GetText();
                Notice = Form->GetNoticeText();
                // The notice takes no focus: the box keeps it.
                const HWND Focus = GetFocus();
                EXPECT_TRUE(Focus != nullptr &&
                            (Focus == Name->GetHandle() || IsChild(Name->GetHandle(), Focus)));
            });
        }
        EXPECT_EQ(1252u, Ansi);
        EXPECT_EQ(C.Shown, Shown);
        EXPECT_TRUE(Told.empty()) << (Told.empty() ? AnsiString() : Told[0]);
        const std::string Letter = C.One ? "this letter" : "these letters";
        const std::string Its = C.One ? "its" : "their", It = C.One ? "it" : "them";
        EXPECT_EQ("\"" + std::string(C.Named) +
                      "\" cannot be typed: Keldro keeps its text in code page 1252, that of the language "
                      "settings it was started with, which lacks " +
                      Letter + ", and types \"?\" in " + Its + " place. To type " + It +
                      ", start Keldro with a language setting (LANG) whose code page has " + It +
                      "; until then such letters are typed as \"?\" without another word.",
                  ShownUtf8(Notice));
    }
}

// The login name a Save As writes as a pattern's author is the program's,
// not the user's typing: a name with letters the table's code page lacks is
// stored as the table holds it (a near letter, or "?" without one), and the
// save goes through without a word.
TEST(ProgramLocale, ALoginNameTheTablesCodePageLacksIsStoredAsTheTableHoldsIt) {
    struct TCase {
        const char* What;
        const char* MadeUnder;
        const char* OpenedUnder;
        const char* Login;  // in the code page of OpenedUnder
        const char* Author; // as the list shows it afterwards
        const char* Stored; // the AUTHOR bytes, as AllValues prints them
    };
    const TCase Cases[] = {
        {"a Cyrillic login, a table of code page 1252", "de_DE.UTF-8", "ru_RU.UTF-8", Ivan, "????",
         "3f3f3f3f"},
        {"an umlaut in the login, a table of code page 1251", "ru_RU.UTF-8", "de_DE.UTF-8", "Zo\xEB", "Zoe",
         "5a6f65"},
    };
    ScopeGuard Back([] { SetUserNameSource(nullptr); });
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TCoreTempDir Dir;
        RunUnder(C.MadeUnder, Dir, nullptr);
        const AnsiString Login = C.Login;
        SetUserNameSource([Login] { return Login; });
        Integer Saved = 0;
        AnsiString Author;
        std::vector<AnsiString> Told;
        {
            TLocaleEnvironmentScope Opened({{"LANG", C.OpenedUnder}});
            Told = RunKeldroTellingMessages(Dir.Path(), [&](TfrmMain* Form) {
                Form->Show();
                Pump();
                Form->SelectPatternSlot(1);
                Form->btnPSaveAsNew->Click();
                Pump();
                TDataSet* P = Form->GetTables()->tbPm;
                Saved = P->GetRecordCount();
                Author = P->FieldByName("AUTHOR")->GetAsString();
            });
        }
        SetUserNameSource(nullptr);
        EXPECT_TRUE(Told.empty()) << (Told.empty() ? AnsiString() : Told[0]);
        EXPECT_EQ(1, Saved);
        EXPECT_EQ(AnsiString(C.Author), Author);
        std::string Output;
        EXPECT_EQ(RunSystemPython(AllValues, {Dir.OS() + "/patterns.dbf", "AUTHOR"}, Output), 0) << Output;
        EXPECT_EQ(Output, C.Stored);
    }
}

} // namespace

// A British user's connection clock: the locale pads the hours ("hh"), and
// still the running clock and the reset after an unplug read in one form,
// hours without a leading zero.
TEST(ProgramLocale, TheConnectionClockReadsInOneFormForABritishUser) {
    TCoreTempDir Dir;
    TLocaleEnvironmentScope British({{"LANG", "en_GB.UTF-8"}});
    TDetectorEmulator Detector;
    AnsiString LongTime, Running, Reset;
    RunProgramIn(Dir, [&](TfrmMain* Form) {
        LongTime = LongTimeFormat;
        Detector.Plug();
        for (int I = 0; I < 200 && !Form->timerConnection->GetEnabled(); ++I)
            Pump();
        ASSERT_TRUE(Form->timerConnection->GetEnabled()) << "connected";
        Form->timerConnectionTimer(Form->timerConnection);
        Running = Form->lblTime->GetCaption();
        Detector.Unplug();
        for (int I = 0; I < 200 && Form->timerConnection->GetEnabled(); ++I)
            Pump();
        ASSERT_FALSE(Form->timerConnection->GetEnabled()) << "disconnected";
        Reset = Form->lblTime->GetCaption();
    });
    EXPECT_EQ(LongTime.substr(0, 3), "hh:") << LongTime;
    ASSERT_EQ(Running.size(), 9u) << Running;
    EXPECT_EQ(Running.substr(0, 8), "  0:00:0");
    EXPECT_EQ(Reset, "   0:00:00");
}
