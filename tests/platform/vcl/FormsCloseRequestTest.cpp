// Closing the application on a request from outside: modal forms end first,
// innermost first, as Escape ends them; the main form closes once.
#include "VclTestSupport.h"

#include "platform/rtl/Thread.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Requests come from the signal thread in the program.
void RequestFromAnotherThread(bool Force = false) {
    std::thread([Force] { Application->RequestClose(Force); }).join();
}

class FormsCloseRequestTest : public TVclTest {
protected:
    void SetUp() override {
        TVclTest::SetUp();
        Application->CreateForm(Main);
        Main->SetBounds(100, 100, 300, 200);
        Main->OnClose = [this](TObject*, TCloseAction&) { Log.push_back("main closed"); };
    }
    // A dialog with a Cancel button (Escape presses it), or without one.
    TForm* NewDialog(const std::string& Name, bool WithCancel) {
        TForm* D = NewForm(200, 100);
        if (WithCancel) {
            auto* B = new TButton(D);
            B->SetParent(D);
            B->SetBounds(10, 10, 75, 25);
            B->SetCancel(true);
            B->SetModalResult(mrCancel);
            B->OnClick = [this, Name](TObject*) { Log.push_back(Name + " cancel pressed"); };
        }
        return D;
    }
    // Runs Body once from the loop of Owner (the main form or a modal one).
    void Once(TComponent* Owner, std::function<void()> Body) {
        auto* T = new TTimer(Owner);
        T->SetInterval(10);
        T->SetOnTimer([T, Body](TObject*) {
            T->SetEnabled(false);
            Body();
        });
    }
    TForm* Main = nullptr;
    std::vector<std::string> Log;
};

TEST_F(FormsCloseRequestTest, TheMainFormClosesOnceAndRequestsDuringOrAfterTheCloseChangeNothing) {
    int Closes = 0;
    Main->OnClose = [&](TObject*, TCloseAction&) {
        ++Closes;
        // A second signal while the close runs, and a loop turned inside it.
        RequestFromAnotherThread();
        Application->HandleMessage();
    };
    RequestFromAnotherThread();
    Application->Run();
    EXPECT_EQ(1, Closes);
    EXPECT_TRUE(Application->GetTerminated());
    EXPECT_FALSE(Application->GetCloseOnRequestFailed());
    RequestFromAnotherThread();
    PostThreadMessageA(MainThreadID.load(), WM_NULL, 0, 0);
    Application->HandleMessage();
    EXPECT_EQ(1, Closes);
}

TEST_F(FormsCloseRequestTest, NestedModalFormsEndInnermostFirstAsEscapeEndsThemThenTheMainFormCloses) {
    TForm* Outer = NewDialog("outer", true);
    TForm* Inner = NewDialog("inner", false); // Escape does nothing: its close box ends it
    Once(Main, [&] { Log.push_back("outer returned " + std::to_string(Outer->ShowModal())); });
    Once(Outer, [&] {
        Once(Inner, [&] { RequestFromAnotherThread(); });
        Log.push_back("inner returned " + std::to_string(Inner->ShowModal()));
    });
    Application->Run();
    EXPECT_EQ((std::vector<std::string>{"inner returned 2", "outer cancel pressed", "outer returned 2",
                                        "main closed"}),
              Log);
}

TEST_F(FormsCloseRequestTest, AModalFormWhoseFocusedControlGoesAwayOnEscapeStillEnds) {
    // As an in-place editor that Escape cancels: its window goes with the key.
    TForm* Dialog = NewDialog("dialog", false);
    auto* Editor = new TEdit(Dialog);
    Editor->SetParent(Dialog);
    Editor->SetBounds(10, 10, 100, 21);
    Editor->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        if (Key == VK_ESCAPE) Editor->SetParent(nullptr);
    };
    int Ticks = 0;
    Once(Main, [&] {
        auto* T = new TTimer(Dialog);
        T->SetInterval(10);
        T->SetOnTimer([&](TObject*) {
            if (++Ticks == 1) {
                Editor->SetFocus();
                RequestFromAnotherThread();
            } else if (Ticks == 20) {
                // The bound only keeps a dialog left open from hanging the run.
                Log.push_back("dialog still open");
                Dialog->SetModalResult(mrAbort);
            }
        });
        Log.push_back("dialog returned " + std::to_string(Dialog->ShowModal()));
    });
    Application->Run();
    EXPECT_FALSE(Editor->HandleAllocated());
    EXPECT_EQ((std::vector<std::string>{"dialog returned 2", "main closed"}), Log);
}

// A form that Escape does not end says so: the request ends it by its close
// box alone, and the box focused in it never sees the key (which would undo
// what it holds).
class TEscapeEndsNot : public TForm {
public:
    using TForm::TForm;
    bool EndsByEscape() const override { return false; }
};

TEST_F(FormsCloseRequestTest, AFormThatEscapeDoesNotEndGetsNoEscapeKey) {
    auto* Form = new TEscapeEndsNot(Application);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(100, 100, 200, 100);
    Form->AfterConstruction();
    Form->OnClose = [&](TObject*, TCloseAction&) { Log.push_back("form closed"); };
    auto* Editor = new TEdit(Form);
    Editor->SetParent(Form);
    Editor->SetBounds(10, 10, 100, 21);
    Editor->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        if (Key == VK_ESCAPE) Log.push_back("escape reached the box");
    };
    Once(Main, [&] {
        Once(Form, [&] {
            Editor->SetFocus();
            RequestFromAnotherThread();
        });
        Log.push_back("form returned " + std::to_string(Form->ShowModal()));
    });
    Application->Run();
    EXPECT_EQ((std::vector<std::string>{"form closed", "form returned 2", "main closed"}), Log);
}

TEST_F(FormsCloseRequestTest, AModalFormThatRefusesIsAskedOncePerRequest) {
    TForm* Dialog = NewDialog("dialog", true);
    int Queries = 0;
    bool Allow = false;
    Dialog->OnCloseQuery = [&](TObject*, bool& CanClose) {
        ++Queries;
        CanClose = Allow;
    };
    int Ticks = 0;
    Once(Main, [&] {
        // Ticks only while the dialog runs.
        auto* T = new TTimer(Dialog);
        T->SetInterval(10);
        T->SetOnTimer([&](TObject*) {
            ++Ticks;
            if (Ticks == 1) RequestFromAnotherThread();
            if (Ticks == 5) {
                // The dialog was asked once, however often the loop turned.
                Log.push_back("queries " + std::to_string(Queries));
                Allow = true;
                RequestFromAnotherThread();
            }
        });
        Log.push_back("dialog returned " + std::to_string(Dialog->ShowModal()));
    });
    Application->Run();
    EXPECT_EQ((std::vector<std::string>{"dialog cancel pressed", "queries 1", "dialog cancel pressed",
                                        "dialog returned 2", "main closed"}),
              Log);
}

TEST_F(FormsCloseRequestTest, AHandlerTurningTheLoopItselfDoesNotTakeTheRequestUp) {
    // As a batch's waits do: the window must not close under the handler.
    Main->Show();
    RequestFromAnotherThread();
    for (int K = 0; K < 3; ++K)
        Application->ProcessMessages();
    EXPECT_TRUE(Log.empty());
    Application->HandleMessage();
    EXPECT_EQ(std::vector<std::string>{"main closed"}, Log);
}

TEST_F(FormsCloseRequestTest, ACloseRefusedIsNotRepeatedButANewRequestAsksAgain) {
    int Queries = 0;
    Main->OnCloseQuery = [&](TObject*, bool& CanClose) {
        ++Queries;
        CanClose = false;
    };
    Main->Show();
    RequestFromAnotherThread();
    Application->HandleMessage();
    EXPECT_EQ(1, Queries);
    for (int K = 0; K < 3; ++K) {
        PostThreadMessageA(MainThreadID.load(), WM_NULL, 0, 0);
        Application->HandleMessage();
    }
    EXPECT_EQ(1, Queries);
    RequestFromAnotherThread();
    Application->HandleMessage();
    EXPECT_EQ(2, Queries);
    EXPECT_FALSE(Application->GetTerminated());
}

TEST_F(FormsCloseRequestTest, ACloseThatRaisesEndsTheApplicationOnlyWhenForced) {
    Main->OnClose = [](TObject*, TCloseAction&) { throw Exception("Cannot write prefer.dbf"); };
    Main->Show();
    FAnswers = {TDialogAnswer(IDOK), TDialogAnswer(IDOK)};
    RequestFromAnotherThread();
    try {
        Application->HandleMessage();
    } catch (...) {
        Application->HandleException(Application);
    }
    EXPECT_TRUE(Application->GetCloseOnRequestFailed());
    EXPECT_FALSE(Application->GetTerminated());
    ASSERT_EQ(1u, FDialogs.size());
    EXPECT_EQ("Cannot write prefer.dbf.", FDialogs[0].Text);

    RequestFromAnotherThread(true);
    Application->Run();
    EXPECT_TRUE(Application->GetTerminated());
    EXPECT_EQ(2u, FDialogs.size());
}

} // namespace
