#include "support/JvDialogs.h"

#include "platform/rtl/RtlTestSupport.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class JvDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        InitApplication();
        SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            Requests.push_back(R);
            if (Answers.empty()) return false;
            A = Answers.front();
            Answers.erase(Answers.begin());
            return true;
        });
    }
    void TearDown() override { SetDialogResponder(nullptr); }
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
    Answers.push_back(TDialogAnswer(IDNO));
    EXPECT_FALSE(Save.Execute());
    EXPECT_EQ(1, Errors);
    EXPECT_EQ(dkMessageBox, Requests.back().Kind);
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
