// A value typed into a box of the main window and not yet posted when the
// window closes is written with its table, whichever way the close comes: the
// window's close button, the menu's Exit or a close asked from outside (as
// SIGTERM asks it). A reader of its own finds it in the table afterwards. A
// pending edit that cannot be posted is told and given up; the other tables
// are written all the same.
#include "core/PendingEdits.h"
#include "CoreTestSupport.h"
#include "LocaleTestSupport.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "core/MainForm.h"
#include "core/Program.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/SavedCopyView.h"
#include "core/hid/HidTestSupport.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/VirtualHid.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridEditingController.h"
#include "ui/grid/cxGridTableController.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

void ResetWindowSystem();

namespace {

// The backup table's records and the preference table's names, as an outside
// reader sees them.
constexpr const char* ReadBackupAndPreferences = R"PY(
import sys, os, dbfread
d = sys.argv[1]
print([r["USERCNTRY"] for r in dbfread.DBF(os.path.join(d, "backup.dbf"), load=True).records])
print([r["ID"] for r in dbfread.DBF(os.path.join(d, "prefer.dbf"), load=True).records])
)PY";

void PumpPending() {
    for (int I = 0; I < 5; ++I)
        Application->ProcessMessages();
}

struct TCloseRoad {
    const char* Name;
    std::function<void(TfrmMain*)> Close;
};

const TCloseRoad CloseRoads[] = {
    {"the window's close button",
     [](TfrmMain* F) { SendMessageA(F->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"the menu's Exit", [](TfrmMain* F) { F->btnExit->Click(); }},
    // What SIGTERM, SIGINT and SIGHUP ask for.
    {"a close asked from outside",
     [](TfrmMain*) {
         Application->RequestClose(false);
         Application->HandleMessage();
     }},
};

class PendingEditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitHeadlessHid();
        // A fresh application: an earlier close ended the last one, and an
        // ended application serves no close request.
        DoneApplication();
        InitApplication();
    }
    void TearDown() override {
        if (Form != nullptr) Form->Free();
        // The main window's close ended the application and posted its
        // quit: the tests after this one get an application of their own
        // and no quit in their loops.
        MSG Quit;
        PeekMessageA(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        DoneApplication();
        InitApplication();
        UnplugAllVirtualHidDevices();
        ResetWindowSystem();
    }

    // The program started in Dir with one backup record whose Country box
    // holds Country, typed as the keyboard delivers it and not yet posted.
    void StartAndTypeCountry(const char* Country) {
        Scope = std::make_unique<TProgramDirectoryScope>(Dir.Path());
        // As the entry creates it: the application's main window.
        Application->CreateForm(Form);
        Form->Show();
        Form->TabButtonClick(Form->JvTransparentButton5);
        PumpPending();
        Form->btnBSaveAsNew->Click();
        PumpPending();
        TDataSet* B = Form->GetTables()->tbBm;
        ASSERT_EQ(1, B->GetRecordCount());
        auto* Box = dynamic_cast<TcxDBTextEdit*>(Form->FindComponent("edQUserCountry"));
        ASSERT_NE(nullptr, Box);
        Box->SetFocus();
        PumpPending();
        const HWND Inner = Box->GetInnerEdit()->GetControl()->GetHandle();
        for (const char* C = Country; *C; ++C)
            SendMessageA(Inner, WM_CHAR, static_cast<Byte>(*C), 0);
        PumpPending();
        ASSERT_EQ(Country, Box->GetText());
        // Still pending: nothing moved the focus nor the record.
        ASSERT_EQ(dsEdit, B->GetState());
    }

    std::string ReadBack() {
        std::string Out;
        EXPECT_EQ(0, RunSystemPython(ReadBackupAndPreferences, {Dir.OS()}, Out)) << Out;
        return Out;
    }

    TCoreTempDir Dir;
    std::unique_ptr<TProgramDirectoryScope> Scope;
    TfrmMain* Form = nullptr;
};

class PendingEditsCloseTest : public PendingEditsTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(PendingEditsCloseTest, AValueStillBeingTypedIsWrittenWithItsTable) {
    const TCloseRoad& Road = CloseRoads[GetParam()];
    SCOPED_TRACE(Road.Name);
    ASSERT_NO_FATAL_FAILURE(StartAndTypeCountry("Chile"));
    Road.Close(Form);
    PumpPending();
    EXPECT_EQ("['Chile']\n[]\n", ReadBack());
}

INSTANTIATE_TEST_SUITE_P(EveryClose, PendingEditsCloseTest,
                         ::testing::Range<std::size_t>(0, std::size(CloseRoads)));

TEST_F(PendingEditsTest, AnEditThatCannotBePostedIsToldAndTheOtherTablesAreWritten) {
    ASSERT_NO_FATAL_FAILURE(StartAndTypeCountry("Chile"));
    TDataSet* B = Form->GetTables()->tbBm;
    B->BeforePost = TDataSetNotifyEvent([](TDataSet*) { throw Exception("the record is refused"); });
    // A preference named and not yet posted, as a grid cell being edited
    // leaves it.
    TDataSet* P = Form->GetTables()->T0am;
    P->Append();
    P->FieldByName("ID")->SetAsString("Beach");
    std::vector<AnsiString> Told;
    TDialogResponder Old = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Told.push_back(R.Text);
        A.Result = IDOK;
        return true;
    });
    SendMessageA(Form->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    SetDialogResponder(std::move(Old));
    EXPECT_EQ(dsBrowse, B->GetState());
    ASSERT_EQ(1u, Told.size());
    // A refusal that names no value of the record costs the edit whole, and
    // says so.
    EXPECT_NE(
        AnsiString::npos,
        Told[0].find("Keldro could not keep what was still being typed; the rest of its table is saved "
                     "as usual:\n\nbackup.dbf: what was typed into the record being edited is not kept: "
                     "the record is refused"))
        << Told[0];
    // The backup record stays as it was last posted; the preference is kept.
    EXPECT_EQ("['']\n['Beach']\n", ReadBack());
}

// Whichever edit is pending, a record being changed or one being added, the
// close posts it: the table is written with it and is left browsing.
TEST(PostPendingEdits, AnEditOrAnInsertPendingIsPosted) {
    struct TCase {
        const char* What;
        TDataSetState State;
    };
    InitApplication();
    for (const TCase& C :
         {TCase{"a record being changed", dsEdit}, TCase{"a record being added", dsInsert}}) {
        SCOPED_TRACE(C.What);
        TTestTables Tables;
        TDataSet* P = Tables->T0am;
        P->Append();
        P->FieldByName("ID")->SetAsString("Beach");
        P->Post();
        if (C.State == dsEdit)
            P->Edit();
        else
            P->Append();
        P->FieldByName("ID")->SetAsString("Field");
        ASSERT_EQ(C.State, P->GetState());
        EXPECT_TRUE(PostPendingEdits({{P, "prefer.dbf"}}).empty());
        EXPECT_EQ(dsBrowse, P->GetState());
        std::vector<AnsiString> Ids;
        for (P->First(); !P->Eof(); P->Next())
            Ids.push_back(P->FieldByName("ID")->GetAsString());
        const std::vector<AnsiString> Expected =
            C.State == dsEdit ? std::vector<AnsiString>{"Field"} : std::vector<AnsiString>{"Beach", "Field"};
        EXPECT_EQ(Expected, Ids);
    }
    ResetWindowSystem();
}

// With no backup the User page's boxes take no typing: the list makes its
// records only by Save As, and an unlisted blank one would be written.
TEST_F(PendingEditsTest, WithNoBackupTheUserBoxesTakeNoTyping) {
    Scope = std::make_unique<TProgramDirectoryScope>(Dir.Path());
    Application->CreateForm(Form);
    Form->Show();
    Form->TabButtonClick(Form->JvTransparentButton5);
    PumpPending();
    auto* Box = dynamic_cast<TcxDBTextEdit*>(Form->FindComponent("edQUserCountry"));
    ASSERT_NE(nullptr, Box);
    Box->SetFocus();
    PumpPending();
    const HWND Inner = Box->GetInnerEdit()->GetControl()->GetHandle();
    for (const char* C = "Peru"; *C; ++C)
        SendMessageA(Inner, WM_CHAR, static_cast<Byte>(*C), 0);
    PumpPending();
    EXPECT_EQ(dsBrowse, Form->GetTables()->tbBm->GetState());
    SendMessageA(Form->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ("[]\n[]\n", ReadBack());
}

// Types Text into Box of the backup page, as the keyboard delivers it.
bool TypeIntoBox(TfrmMain* Form, const char* Box, const char* Text) {
    auto* Edit = dynamic_cast<TcxDBTextEdit*>(Form->FindComponent(Box));
    if (Edit == nullptr) return false;
    Edit->SetFocus();
    PumpPending();
    const HWND Inner = Edit->GetInnerEdit()->GetControl()->GetHandle();
    for (const char* C = Text; *C; ++C)
        SendMessageA(Inner, WM_CHAR, static_cast<Byte>(*C), 0);
    PumpPending();
    return Edit->GetText() == Text;
}

// Types Text into the backup list's cell of Column, its editor opened.
bool TypeIntoCell(TfrmMain* Form, Integer Column, const char* Text) {
    TcxGridTableController* C = Form->viewBackup->GetController();
    C->SetFocusedItem(Form->viewBackup->GetColumn(Column));
    C->GetEditingController()->OpenEditor(nullptr);
    PumpPending();
    if (!C->IsEditing() || C->GetEditingController()->GetEdit() == nullptr) return false;
    TcxCustomEdit* Edit = C->GetEditingController()->GetEdit();
    Edit->SelectAll();
    const HWND Inner = GetFocus();
    for (const char* Ch = Text; *Ch; ++Ch)
        SendMessageA(Inner, WM_CHAR, static_cast<Byte>(*Ch), 0);
    PumpPending();
    AnsiString Shown;
    Edit->GetDisplayText(Shown);
    return C->IsEditing() && Shown == Text;
}

// Refused values of one record at the close, each for a reason of its own:
// a date that is none, typed into the backup list's Date cell, and two texts
// with letters the table's code page lacks (tables made by a user of code
// page 1251, which has no "é" nor "á"), typed into the User Name and the
// Country boxes, which the record refuses one after the other when it is
// posted. Each is named, once; every other value typed into the record (its
// name in the list, the nickname in its box) is written with it.
TEST_F(PendingEditsTest, RefusedValuesOfOneRecordAreEachNamedAndTheRestKept) {
    {
        TLocaleEnvironmentScope Russian({{"LANG", "ru_RU.UTF-8"}});
        RunKeldroTellingMessages(Dir.Path(), [](TfrmMain* Made) {
            Made->TabButtonClick(Made->JvTransparentButton5);
            PumpPending();
            Made->btnBSaveAsNew->Click();
            PumpPending();
        });
    }
    ASSERT_EQ("['']\n[]\n", ReadBack());
    bool Typed = false;
    const std::vector<AnsiString> Told = RunKeldroTellingMessages(Dir.Path(), [&Typed](TfrmMain* F) {
        F->Show();
        F->TabButtonClick(F->JvTransparentButton5);
        PumpPending();
        TDataSet* B = F->GetTables()->tbBm;
        Typed = TypeIntoBox(F, "edQUserNick", "Ren") && TypeIntoBox(F, "edQUserCountry", "Bogot\xE1") &&
                TypeIntoBox(F, "edQUserName", "Ren\xE9");
        F->BackupCopies->GetGrid()->SetFocus();
        PumpPending();
        Typed = Typed && TypeIntoCell(F, 1, "Anna Berg") && TypeIntoCell(F, 0, "31/31/2026") &&
                B->GetState() == dsEdit;
    });
    ASSERT_TRUE(Typed);
    ASSERT_EQ(1u, Told.size());
    const AnsiString& Text = Told[0];
    for (const AnsiString& Named :
         {AnsiString("backup.dbf: \"31/31/2026\" cannot be kept in \"Date\""),
          AnsiString("backup.dbf: \"Ren\xE9\" cannot be kept in \"User Name\""),
          AnsiString("backup.dbf: \"Bogot\xE1\" cannot be kept in \"User Country\"")}) {
        const std::size_t At = Text.find(Named);
        EXPECT_NE(AnsiString::npos, At) << Named << "\n" << Text;
        if (At != AnsiString::npos) {
            EXPECT_EQ(AnsiString::npos, Text.find(Named, At + 1)) << "named twice";
        }
    }
    EXPECT_EQ(AnsiString::npos, Text.find("what was typed into the record being edited is not kept")) << Text;
    std::string Out;
    EXPECT_EQ(0, RunSystemPython(R"PY(
import sys, os, dbfread
r = dbfread.DBF(os.path.join(sys.argv[1], "backup.dbf"), load=True, encoding="cp1251").records
print([(x["NAME"], x["USERNICK"], x["USERCNTRY"], x["USERNAME"], x["DATE"] is not None) for x in r])
)PY",
                                 {Dir.OS()}, Out))
        << Out;
    EXPECT_EQ("[('Anna Berg', 'Ren', '', '', True)]\n", Out);
}

} // namespace
