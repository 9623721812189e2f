// The progress window: its layout, the work it starts from inside its own
// modal loop, the first line the report writes at every step, and Cancel
// pressed with the mouse while the work runs.
#include "report/engine/frProgress.h"

#include "ReportGlobalsSupport.h"
#include "report/engine/frReport.h"

#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ProgressWindow : public ReportGlobals {
protected:
    void SetUp() override {
        ReportGlobals::SetUp();
        Report.SetName("Report1");
        Form = frProgressForm();
    }
    void TearDown() override {
        Form->OnBeforeModal = nullptr;
        ReportGlobals::TearDown();
    }
    TfrReport Report;
    TfrProgressForm* Form = nullptr;
};

TEST_F(ProgressWindow, LayoutAndTexts) {
    EXPECT_EQ(Form->GetClientWidth(), 278);
    EXPECT_EQ(Form->GetClientHeight(), 106);
    struct TCase {
        TControl* Control;
        int X, Y, W, H;
    } Cases[] = {
        {Form->Label1, 20, 26, 237, 13}, {Form->Label2, 20, 42, 237, 13}, {Form->Button1, 100, 68, 75, 25}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Control->GetName());
        EXPECT_EQ(C.Control->GetLeft(), C.X);
        EXPECT_EQ(C.Control->GetTop(), C.Y);
        EXPECT_EQ(C.Control->GetWidth(), C.W);
        EXPECT_EQ(C.Control->GetHeight(), C.H);
    }
    EXPECT_EQ(Form->Button1->GetCaption(), "Cancel");
    EXPECT_TRUE(Form->Button1->GetCancel());
    EXPECT_EQ(Form->GetBorderStyle(), bsDialog);
    EXPECT_EQ(Form->GetPosition(), poScreenCenter);
    EXPECT_EQ(frProgressForm(), Form) << "one window for the library";
}

// The work runs inside the window's loop and ends it; the first line counts
// the pages, against the first pass's total in a final pass.
TEST_F(ProgressWindow, TheWorkRunsInsideTheLoopAndWritesTheFirstLine) {
    struct TCase {
        bool FinalOfTwo;
        const char* Stage;
        const char* Expected;
    } Cases[] = {{false, "Processing page:", "Processing page: 3"},
                 {true, "Processing page:", "Processing page: 3 from 7"},
                 {false, "Printing page:", "Printing page: 3"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Expected);
        Report.FinalPass = C.FinalOfTwo;
        Report.SavedTwoPass = C.FinalOfTwo;
        TotalPageCount = 7;
        Form->FirstCaption = C.Stage;
        std::vector<std::string> Lines;
        bool Modal = false;
        Form->OnBeforeModal = [&](TfrProgressForm* F) {
            Modal = F->GetVisible();
            for (Integer Page = 1; Page <= 3; ++Page) {
                Report.ReportProgress(Page);
                Lines.push_back(F->Label1->GetCaption());
            }
            F->SetModalResult(mrOk);
        };
        EXPECT_EQ(Form->Show(&Report), mrOk);
        EXPECT_TRUE(Modal) << "the work starts once the window shows";
        ASSERT_EQ(Lines.size(), 3u);
        EXPECT_EQ(Lines.back(), C.Expected);
        EXPECT_EQ(Form->Label2->GetCaption(), "");
        EXPECT_FALSE(Form->GetVisible());
    }
    TotalPageCount = 0;
}

TEST_F(ProgressWindow, OnProgressTakesTheLineAndShowProgressFalseWritesNone) {
    Form->Label1->SetCaption("before");
    Report.ShowProgress = false;
    Report.ReportProgress(4);
    EXPECT_EQ(Form->Label1->GetCaption(), "before");
    std::vector<Integer> Seen;
    Report.ShowProgress = true;
    Report.OnProgress = [&](Integer N) { Seen.push_back(N); };
    Report.ReportProgress(5);
    EXPECT_EQ(Seen, std::vector<Integer>{5});
    EXPECT_EQ(Form->Label1->GetCaption(), "before");
}

// Cancel pressed with the mouse while the work runs: the report is asked to
// stop, the work sees it at its next step, and the window ends with Cancel.
TEST_F(ProgressWindow, CancelPressedDuringTheWorkStopsIt) {
    Form->FirstCaption = "Processing page:";
    Report.StopRequested = false;
    Integer Steps = 0;
    Form->OnBeforeModal = [&](TfrProgressForm* F) {
        for (Integer Page = 1; Page <= 1000 && !Report.StopRequested; ++Page) {
            ++Steps;
            if (Page == 2) {
                TPoint P = F->Button1->ClientToScreen({37, 12});
                InjectMouseMove(P.X, P.Y);
                InjectMouseButton(TInjectedButton::Left, true, P.X, P.Y);
                InjectMouseButton(TInjectedButton::Left, false, P.X, P.Y);
            }
            Report.ReportProgress(Page);
        }
        if (!Report.StopRequested) F->SetModalResult(mrOk);
    };
    EXPECT_EQ(Form->Show(&Report), mrCancel);
    EXPECT_TRUE(Report.StopRequested);
    EXPECT_LT(Steps, 1000);
    EXPECT_GE(Steps, 2);
}

} // namespace
