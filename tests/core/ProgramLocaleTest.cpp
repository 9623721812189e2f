// The program started as a user of another locale: a German user's backup
// list shows German dates and the program writes numbers with a decimal
// comma; a Russian user's name, typed as the keyboard delivers it in code
// page 1251, is stored so in new tables that name 1251 by their language
// driver, as a reader of its own finds; tables that exist keep their driver.
#include "CoreTestSupport.h"
#include "LocaleTestSupport.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "core/MainForm.h"
#include "core/Program.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/hid/HidTestSupport.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/CodePage.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/grid/cxGridDBTableView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "Иван" in code page 1251.
const char* const Ivan = "\xC8\xE2\xE0\xED";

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

} // namespace
