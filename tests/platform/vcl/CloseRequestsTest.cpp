// The display going away while requests from outside are taken: nobody can
// answer a dialog any more, and a close that fails must still end the run.
#include "platform/vcl/CloseRequests.h"

#include "VclTestSupport.h"
#include "platform/rtl/Files.h"
#include "platform/win/Backend.h"
#include "platform/win/WinInternal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CloseRequestsTest : public TVclTest {
protected:
    void TearDown() override {
        TVclTest::TearDown();
        // Clears the lost display for the tests that follow.
        UseHeadlessBackend();
    }
};

TEST_F(CloseRequestsTest, WithTheDisplayGoneDialogsAnswerAsEscapeAndAFailingCloseStillEndsTheRun) {
    TForm* Main = nullptr;
    Application->CreateForm(Main);
    Main->Show();
    int Closes = 0;
    Main->OnClose = [&](TObject*, TCloseAction&) {
        ++Closes;
        throw Exception("Cannot write prefer.dbf");
    };
    {
        TCloseRequests Outside;
        WinImpl::NoteDisplayLost();
        ASSERT_TRUE(IsDisplayLost());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(IDCANCEL, MessageBoxText("Replace it?", "Save As", MB_YESNO));
        EXPECT_EQ(IDOK, MessageBoxText("Saved.", "Keldro", MB_OK));
        // A folder named in letters the code page lacks reads as named.
        EXPECT_EQ(IDOK,
                  MessageBoxText("Saved in " + PathFromOS("/tmp/\xD0\x94\xD0\xBE\xD0\xBA \xE2\x98\x83") + ".",
                                 "Keldro", MB_OK));
        AnsiString Name = "copy";
        EXPECT_FALSE(InputQuery("Name", "Name of the copy:", Name));
        EXPECT_EQ("copy", Name);
        // The close the display's loss asked for raises: the error is told
        // to nobody's screen and the run ends all the same.
        Application->Run();
        const std::string Told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, Closes);
        EXPECT_TRUE(Application->GetTerminated());
        EXPECT_TRUE(Application->GetCloseOnRequestFailed());
        EXPECT_NE(std::string::npos, Told.find("Save As: Replace it?\n")) << Told;
        EXPECT_NE(std::string::npos, Told.find("Cannot write prefer.dbf")) << Told;
        EXPECT_NE(std::string::npos,
                  Told.find("Keldro: Saved in \\tmp\\\xD0\x94\xD0\xBE\xD0\xBA \xE2\x98\x83.\n"))
            << Told;
    }
    // None of these reached the responder that was there before, which is back.
    EXPECT_TRUE(FDialogs.empty());
    FAnswers = {TDialogAnswer(IDYES)};
    EXPECT_EQ(IDYES, MessageBoxText("Replace it?", "Save As", MB_YESNO));
}

} // namespace
