/*
 * Runs the open and save file dialogs against scripted answers instead of a user and checks what
 * they report back. Each test queues its answers and calls Execute; the installed responder
 * records the request and hands over the oldest queued answer, so the test can examine both what
 * was asked and what the dialog made of the reply. The last test leaves the responder aside and
 * checks the published properties and their streaming. Answers must be queued before the Execute
 * that uses them.
 */
#include "support/JvDialogs.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/RtlTestSupport.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

class JvDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        InitApplication();
        // Stands in for the user at each dialog or message box. The request is recorded before the
        // queue is looked at, so it is kept even when no answer is left, in which case false is
        // returned. Answers go out oldest first, one per request.
        SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            Requests.push_back(R);
            if (Answers.empty()) return false;
            A = Answers.front();
            Answers.erase(Answers.begin());
            return true;
        });
    }
    // The responder holds this fixture's pointer, and the fixture is destroyed after each test, so
    // it has to be removed here or a later dialog would call into a dead object.
    void TearDown() override { SetDialogResponder(nullptr); }
    // Grows over the whole test and is not cleared between loop passes, so back() is the latest
    // request. A push may move the elements, so a reference into it does not outlive the next
    // Execute.
    std::vector<TDialogRequest> Requests;
    std::vector<TDialogAnswer> Answers;
};

} // namespace

TEST_F(JvDialogs, CancelReportsErrorZeroAndLeavesNoFile) {
    for (bool Save : {false, true}) {
        SCOPED_TRACE(Save);
        std::unique_ptr<TJvOpenDialog> D(Save ? new TJvSaveDialog() : new TJvOpenDialog());
        std::vector<Cardinal> Errors;
        D->SetOnError([&](TObject* Sender, Cardinal Code) {
            EXPECT_EQ(D.get(), Sender);
            Errors.push_back(Code);
        });
        D->SetTitle("Keldro");
        D->SetFileName("");
        Answers.push_back(TDialogAnswer(IDCANCEL));
        EXPECT_FALSE(D->Execute());
        // Braces make this a list of one element with the value 0, not an empty vector. The
        // comparison therefore demands exactly one OnError call, with code 0.
        EXPECT_EQ(std::vector<Cardinal>{0}, Errors);
        EXPECT_EQ("", D->GetFileName());
        ASSERT_FALSE(Requests.empty());
        EXPECT_EQ("Keldro", Requests.back().Title);
        EXPECT_EQ(Save ? dkSaveFile : dkOpenFile, Requests.back().Kind);
    }
}

TEST_F(JvDialogs, ChosenFileComesBackWithoutAnError) {
    TempDir Dir;
    const AnsiString F = Dir / "pattern.ptrn";
    // The open dialog below has ofFileMustExist, so the file must be on disk before it is chosen.
    // It also makes the later save under the same name raise the overwrite question.
    SaveFileAtomically(F, "x");
    TJvOpenDialog Open;
    Open.SetOptions({ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing});
    int Errors = 0;
    Open.SetOnError([&](TObject*, Cardinal) { ++Errors; });
    Answers.push_back(TDialogAnswer(IDOK, F));
    EXPECT_TRUE(Open.Execute());
    EXPECT_EQ(F, Open.GetFileName());
    EXPECT_EQ(0, Errors);

    // A save over an existing file asks first; "no" is a cancel.
    TJvSaveDialog Save;
    Save.SetOptions({ofOverwritePrompt, ofHideReadOnly, ofPathMustExist});
    Save.SetOnError([&](TObject*, Cardinal) { ++Errors; });
    Answers.push_back(TDialogAnswer(IDOK, F));
    // One Execute takes two answers here: IDOK picks the existing file, then IDNO answers the
    // overwrite message box, which is why the latest request is a dkMessageBox.
    Answers.push_back(TDialogAnswer(IDNO));
    EXPECT_FALSE(Save.Execute());
    // The counter is shared with the open dialog, which left it at 0, so this 1 comes from the
    // declined save alone.
    EXPECT_EQ(1, Errors);
    EXPECT_EQ(dkMessageBox, Requests.back().Kind);
    // No file of this name exists, so no overwrite question follows and a single answer is enough.
    Answers.push_back(TDialogAnswer(IDOK, Dir / "new.glb"));
    EXPECT_TRUE(Save.Execute());
    EXPECT_EQ(Dir / "new.glb", Save.GetFileName());
}

TEST_F(JvDialogs, DefaultsOfTheAddedProperties) {
    TJvSaveDialog D;
    EXPECT_EQ(acEdit, D.GetActiveControl());
    EXPECT_EQ(asSmallIcon, D.GetActiveStyle());
    EXPECT_EQ(0, D.GetWidth());
    EXPECT_EQ(0, D.GetHeight());
    EXPECT_FALSE(D.GetUseUserSize());
    EXPECT_NE(nullptr, GetPropInfo(&D, "DefBtnCaption"));
    EXPECT_NE(nullptr, GetPropInfo(&D, "OnShareViolation"));
}

// The main window's settings: a name in a folder that does not exist is
// refused by both, a missing file by the open dialog only (a save names a
// new file); a refusal comes back as no file.
TEST_F(JvDialogs, MissingFoldersAndFilesAreRefusedAsTheOptionsSay) {
    TempDir Dir;
    SaveFileAtomically(Dir / "there.ptrn", "x");
    const AnsiString Missing = Dir / (AnsiString("missing") + PathDelim + "p.ptrn");
    // Holds ofFileMustExist on purpose: the save case for new.ptrn still expects the name to be
    // accepted, which shows that the save dialog does not apply that option. Only ofPathMustExist
    // makes it refuse the missing folder.
    const TOpenOptions SaveOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofFileMustExist,
                                   ofEnableSizing};
    const TOpenOptions OpenOptions{ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing};
    struct TCase {
        bool Save;
        TOpenOptions Options;
        AnsiString Name;
        bool Chosen;
    };
    // The same name is paired with different options to show which one decides: new.ptrn is
    // refused by the open dialog under OpenOptions but accepted with ofHideReadOnly alone, and the
    // missing folder is likewise accepted by a save without ofPathMustExist.
    const TCase Cases[] = {
        {false, OpenOptions, Dir / "there.ptrn", true},
        {false, OpenOptions, Dir / "new.ptrn", false},
        {false, OpenOptions, Missing, false},
        {false, TOpenOptions{ofHideReadOnly}, Dir / "new.ptrn", true},
        {true, SaveOptions, Dir / "new.ptrn", true},
        {true, SaveOptions, Missing, false},
        {true, TOpenOptions{ofHideReadOnly}, Missing, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE((C.Save ? "save " : "open ") + C.Name);
        std::unique_ptr<TJvOpenDialog> D(C.Save ? new TJvSaveDialog() : new TJvOpenDialog());
        D->SetOptions(C.Options);
        std::vector<Cardinal> Errors;
        D->SetOnError([&](TObject*, Cardinal Code) { Errors.push_back(Code); });
        D->SetFileName("");
        // The user's reply is IDOK in every case, so a false result comes from the dialog's own
        // check of the name and not from a cancel.
        Answers.push_back(TDialogAnswer(IDOK, C.Name));
        EXPECT_EQ(C.Chosen, D->Execute());
        EXPECT_EQ(C.Chosen ? C.Name : AnsiString(), D->GetFileName());
        EXPECT_EQ(C.Chosen ? std::vector<Cardinal>{} : std::vector<Cardinal>{0}, Errors);
    }
}

// The properties become the look the platform's window is asked for; after
// each showing Width and Height are at least the window's natural size.
TEST_F(JvDialogs, ThePropertiesAreTheWindowsLook) {
    for (bool Save : {false, true}) {
        SCOPED_TRACE(Save);
        std::unique_ptr<TJvOpenDialog> D(Save ? new TJvSaveDialog() : new TJvOpenDialog());
        D->SetDefBtnCaption("&Import");
        D->SetFilterLabelCaption("Kind:");
        D->SetActiveControl(acListView);
        D->SetActiveStyle(asReport);
        D->SetUseUserSize(true);
        D->SetWidth(600);
        // Chosen below the natural height of 300, while the width of 600 is above the natural 466.
        // The request carries 600 by 10 as set; after the showing the larger of each pair remains,
        // 600 by 300.
        D->SetHeight(10);
        TDialogAnswer Cancel(IDCANCEL);
        Cancel.NaturalWidth = 466;
        Cancel.NaturalHeight = 300;
        Answers.push_back(Cancel);
        EXPECT_FALSE(D->Execute());
        ASSERT_FALSE(Requests.empty());
        const TFileDialogLook& L = Requests.back().Look;
        EXPECT_EQ("&Import", L.OkCaption);
        EXPECT_EQ("Kind:", L.TypeLabelCaption);
        EXPECT_TRUE(L.ListFocus);
        EXPECT_TRUE(L.Details) << "the report style is the details view";
        EXPECT_TRUE(L.Sized);
        EXPECT_EQ(600, L.Width);
        EXPECT_EQ(10, L.Height);
        EXPECT_FALSE(static_cast<bool>(L.ShareViolation)) << "no handler: the layer's own handling";
        EXPECT_EQ(600, D->GetWidth());
        EXPECT_EQ(300, D->GetHeight()) << "raised to the natural height";

        // The share-violation answer is the handler's.
        bool Answer = false;
        int Calls = 0;
        D->SetOnShareViolation([&](TObject* Sender, bool& CanClose) {
            EXPECT_EQ(D.get(), Sender);
            EXPECT_TRUE(CanClose) << "true until the handler says otherwise";
            ++Calls;
            CanClose = Answer;
        });
        D->SetActiveStyle(asSmallIcon);
        Answers.push_back(TDialogAnswer(IDCANCEL));
        D->Execute();
        // Taken anew because the second Execute added a request, which may have invalidated L.
        const TFileDialogLook& L2 = Requests.back().Look;
        EXPECT_FALSE(L2.Details);
        ASSERT_TRUE(static_cast<bool>(L2.ShareViolation));
        // Called after Execute has returned, yet it still reaches the handler, which uses D,
        // Answer and Calls of this loop pass. Callbacks kept in Requests from an earlier pass must
        // not be called.
        EXPECT_FALSE(L2.ShareViolation("a"));
        Answer = true;
        EXPECT_TRUE(L2.ShareViolation("a"));
        EXPECT_EQ(2, Calls);
    }
}

// Width and Height start at 0 and nothing sets them, so the request is not Sized, yet the
// cancelled showing still raises them to 466 and 300.
TEST_F(JvDialogs, WithoutAUserSizeTheSizeIsOnlyRaisedToTheNaturalOne) {
    TJvOpenDialog D;
    TDialogAnswer Cancel(IDCANCEL);
    Cancel.NaturalWidth = 466;
    Cancel.NaturalHeight = 300;
    Answers.push_back(Cancel);
    D.Execute();
    EXPECT_FALSE(Requests.back().Look.Sized);
    EXPECT_FALSE(Requests.back().Look.ListFocus);
    EXPECT_EQ("", Requests.back().Look.OkCaption);
    EXPECT_EQ(466, D.GetWidth());
    EXPECT_EQ(300, D.GetHeight());
}

// The added properties, published in their order after the platform
// dialog's own, with their defaults; the save dialog adds none. The about
// entry is never stored; AutoSize is stored and read back, and nothing else
// depends on it.
TEST_F(JvDialogs, TheAddedPropertiesArePublishedInOrder) {
    struct TEntry {
        const char* Name;
        Integer Default; // NoDefault: none declared
    };
    const TEntry Entries[] = {
        {"AboutJv", NoDefault},
        {"ActiveControl", acEdit},
        {"ActiveStyle", asSmallIcon},
        {"AutoSize", 0},
        {"DefBtnCaption", NoDefault},
        {"FilterLabelCaption", NoDefault},
        {"Height", 0},
        {"UseUserSize", 0},
        {"Width", 0},
        {"OnError", NoDefault},
        {"OnShareViolation", NoDefault},
    };
    const TPropList Base = GetPropList(TOpenDialog::ClassRef());
    for (TClass Class : {TJvOpenDialog::ClassRef(), TJvSaveDialog::ClassRef()}) {
        SCOPED_TRACE(Class->ClassName());
        const TPropList Props = GetPropList(Class);
        // Equal sizes rule out any further property on either class. This must stop the test on
        // failure, since the loop below indexes Props up to that size.
        ASSERT_EQ(Base.size() + std::size(Entries), Props.size());
        for (std::size_t I = 0; I < std::size(Entries); ++I) {
            SCOPED_TRACE(Entries[I].Name);
            EXPECT_EQ(AnsiString(Entries[I].Name), Props[Base.size() + I]->Name);
            EXPECT_EQ(Entries[I].Default, Props[Base.size() + I]->Default);
        }
    }
    TJvOpenDialog D;
    EXPECT_FALSE(D.GetAutoSize());
    EXPECT_FALSE(IsStoredProp(&D, "AboutJv"));
    // Returns the streamed component as raw bytes. The length is passed explicitly because binary
    // data may contain zero bytes, which would otherwise cut the string short and hide a property
    // name behind them.
    auto Written = [](TJvOpenDialog* Dialog) {
        TMemoryStream S;
        WriteComponentToStream(&S, Dialog);
        return std::string(static_cast<const char*>(S.GetMemory()), static_cast<std::size_t>(S.GetSize()));
    };
    EXPECT_EQ(std::string::npos, Written(&D).find("AutoSize")) << "the default is not written";
    EXPECT_EQ(std::string::npos, Written(&D).find("AboutJv"));
    D.SetAutoSize(true);
    TMemoryStream S;
    WriteComponentToStream(&S, &D);
    // Writing leaves the position at the end, so it must go back to the start before the component
    // can be read.
    S.SetPosition(0);
    // A fresh dialog has AutoSize false, as checked on D above, so true after reading can only
    // have come from the stream.
    TJvOpenDialog Copy;
    ReadComponentFromStream(&S, &Copy);
    EXPECT_TRUE(Copy.GetAutoSize());
}
