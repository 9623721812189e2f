/*
 * Checks callbacks that run before and after a control's own window procedure. The control and its
 * clients append to one log string in the fixture, so the text of the log is the order of
 * dispatch. A typical test registers callbacks, sends WM_PROBE with Perform and compares the log;
 * the rest cover the registry's record count, delayed release and the component that wraps a pair
 * of hooks.
 */
#include "support/JvWndProcHook.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lies above WM_USER, apart from the system's own messages, so those leave no trace in the log.
constexpr UINT WM_PROBE = WM_USER + 7;

// A control that records what its own window procedure saw.
class TProbeControl : public TControl {
public:
    explicit TProbeControl(TComponent* AOwner = nullptr) : TControl(AOwner) {}
    using TComponent::Destroying;
    // Not owned; while it is null the control records nothing.
    std::string* Log = nullptr;
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_PROBE && Log) *Log += "control;";
        TControl::WndProc(Message);
    }
};

// A client whose callbacks append their name to a log and then do what the
// test asks of them.
struct TClient : TObject {
    std::string Name;
    std::string* Log;
    // Becomes the result of Hook. From a before-callback, true ends the dispatch before the
    // control sees the message.
    bool Handle = false;
    // Runs inside Hook, so a test can change the chains while a message is still travelling
    // through them.
    std::function<void()> Then;
    TClient(std::string AName, std::string* ALog) : Name(std::move(AName)), Log(ALog) {}
    bool Hook(TMessage& Msg) {
        if (Msg.Msg != WM_PROBE) return false;
        *Log += Name + ";";
        auto Step = Then; // the step may replace itself
        if (Step) Step();
        return Handle;
    }
    // Tests unregister with a freshly built value, so two callbacks made from the same client have
    // to compare equal.
    TJvControlHook Callback() { return TJvControlHook(this, &TClient::Hook); }
};

// Lets a unique_ptr end a control through Free, the call other tests make by hand.
struct ControlDeleter {
    void operator()(TControl* C) const { C->Free(); }
};

class JvWndProcHook : public ::testing::Test {
protected:
    void SetUp() override { InitApplication(); }
    void TearDown() override {
        // Objects waiting for release are freed from the message loop, so it runs once more before
        // the hooks are torn down.
        Application->ProcessMessages();
        FinalizeWndProcHooks();
    }
    std::string Log;
};

} // namespace

TEST_F(JvWndProcHook, ChainsRunAroundTheControl) {
    std::unique_ptr<TProbeControl, ControlDeleter> C(new TProbeControl());
    C->Log = &Log;
    // Kept to tell at the end whether the control has its own window procedure back.
    const TWndMethod Unhooked = C->GetWindowProc();
    TClient A("A", &Log), B("B", &Log), Z("Z", &Log);
    EXPECT_TRUE(RegisterWndProcHook(C.get(), A.Callback(), hpBeforeMessage));
    // A second registration of the same callback is a second record, not a duplicate to ignore: A
    // runs twice below, and one unregistration takes away just one of the two.
    EXPECT_TRUE(RegisterWndProcHook(C.get(), A.Callback(), hpBeforeMessage));
    EXPECT_TRUE(RegisterWndProcHook(C.get(), Z.Callback(), hpAfterMessage));
    EXPECT_TRUE(RegisterWndProcHook(C.get(), B.Callback(), hpBeforeMessage));
    C->Perform(WM_PROBE, 0, 0);
    EXPECT_EQ("A;A;B;control;Z;", Log);

    Log.clear();
    EXPECT_TRUE(UnregisterWndProcHook(C.get(), A.Callback(), hpBeforeMessage));
    C->Perform(WM_PROBE, 0, 0);
    EXPECT_EQ("A;B;control;Z;", Log);

    // A before-callback that handles the message swallows it.
    Log.clear();
    B.Handle = true;
    C->Perform(WM_PROBE, 0, 0);
    EXPECT_EQ("A;B;", Log);

    UnregisterWndProcHook(C.get(), A.Callback(), hpBeforeMessage);
    UnregisterWndProcHook(C.get(), B.Callback(), hpBeforeMessage);
    // Both before-callbacks are gone, but Z's after-callback still needs the hook. Only the
    // removal of the last record restores the window procedure.
    EXPECT_FALSE(C->GetWindowProc() == Unhooked);
    UnregisterWndProcHook(C.get(), Z.Callback(), hpAfterMessage);
    EXPECT_TRUE(C->GetWindowProc() == Unhooked);
}

TEST_F(JvWndProcHook, RefusesWhatCannotBeHooked) {
    TClient A("A", &Log);
    EXPECT_FALSE(RegisterWndProcHook(nullptr, A.Callback(), hpBeforeMessage));
    std::unique_ptr<TProbeControl, ControlDeleter> C(new TProbeControl());
    EXPECT_FALSE(RegisterWndProcHook(C.get(), TJvControlHook(), hpBeforeMessage));
    EXPECT_FALSE(UnregisterWndProcHook(C.get(), A.Callback(), hpBeforeMessage));
}

TEST_F(JvWndProcHook, ChangesDuringDispatch) {
    struct Case {
        const char* Name;
        // What A does while it runs, given the control and the other clients.
        std::function<void(TControl*, TClient&, TClient&, TClient&)> Change;
        const char* Expected;
    } Cases[] = {
        {"A removes the next",
         [](TControl* C, TClient&, TClient& B, TClient&) {
             UnregisterWndProcHook(C, B.Callback(), hpBeforeMessage);
         },
         "A;D;control;"},
        {"A removes itself",
         [](TControl* C, TClient& A, TClient&, TClient&) {
             UnregisterWndProcHook(C, A.Callback(), hpBeforeMessage);
         },
         "A;B;D;control;"},
        {"A adds a before-callback at the end",
         [](TControl* C, TClient&, TClient&, TClient& N) {
             RegisterWndProcHook(C, N.Callback(), hpBeforeMessage);
         },
         "A;B;D;N;control;"},
        {"A adds an after-callback",
         [](TControl* C, TClient&, TClient&, TClient& N) {
             RegisterWndProcHook(C, N.Callback(), hpAfterMessage);
         },
         "A;B;D;control;N;"},
        {"A sends the message again",
         [](TControl* C, TClient& A, TClient&, TClient&) {
             // The nested send runs the whole chain, A;B;D;control;, before the outer one goes on
             // with B;D;control;, which is why A appears twice at the front.
             A.Then = nullptr;
             C->Perform(WM_PROBE, 0, 0);
         },
         "A;A;B;D;control;B;D;control;"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        Log.clear();
        std::unique_ptr<TProbeControl, ControlDeleter> C(new TProbeControl());
        C->Log = &Log;
        TClient A("A", &Log), B("B", &Log), D("D", &Log), N("N", &Log);
        // N stays unregistered so that a case can add it during the dispatch.
        for (TClient* X : {&A, &B, &D})
            RegisterWndProcHook(C.get(), X->Callback(), hpBeforeMessage);
        A.Then = [&] {
            auto Change = K.Change;
            // Cleared before the change runs, so a nested Perform passes through A without
            // starting the change again.
            A.Then = nullptr;
            Change(C.get(), A, B, N);
        };
        C->Perform(WM_PROBE, 0, 0);
        EXPECT_EQ(K.Expected, Log);
    }
}

TEST_F(JvWndProcHook, ControlDestroyedWhileHooked) {
    TClient A("A", &Log);
    auto* C = new TProbeControl();
    RegisterWndProcHook(C, A.Callback(), hpAfterMessage);
    EXPECT_EQ(1, GetWndProcHook()->GetRecordCount());
    C->Free();
    // The record left the registry at once and is freed from the message loop.
    EXPECT_EQ(0, GetWndProcHook()->GetRecordCount());
    Application->ProcessMessages();
    EXPECT_FALSE(UnregisterWndProcHook(C, A.Callback(), hpAfterMessage));
}

TEST_F(JvWndProcHook, ReleaserFreesOnlyWaitingObjects) {
    auto* Obj = new TClient("x", &Log);
    TJvReleaser::Instance()->ReleaseLater(Obj);
    TJvReleaser::Instance()->ReleaseLater(Obj); // once only
    EXPECT_TRUE(TJvReleaser::Instance()->IsWaiting(Obj));
    Application->ProcessMessages();
    EXPECT_FALSE(TJvReleaser::Instance()->IsWaiting(Obj));
}

TEST_F(JvWndProcHook, WindowHookComponent) {
    std::unique_ptr<TProbeControl, ControlDeleter> C(new TProbeControl());
    C->Log = &Log;
    auto* H = new TJvWindowHook();
    H->SetControl(C.get());
    EXPECT_TRUE(H->GetActive());
    EXPECT_EQ(0, GetWndProcHook()->GetRecordCount()); // no events, nothing registered
    H->SetAfterMessage([&](TObject*, TMessage& M, bool&) {
        if (M.Msg == WM_PROBE) Log += "after;";
    });
    H->SetBeforeMessage([&](TObject*, TMessage& M, bool& Handled) {
        if (M.Msg == WM_PROBE) Log += "before;";
        // A WParam of 1 swallows the message: the first Perform below logs before;control;after;
        // and the second only before;.
        Handled = M.WParam == 1;
    });
    C->Perform(WM_PROBE, 0, 0);
    C->Perform(WM_PROBE, 1, 0);
    EXPECT_EQ("before;control;after;before;", Log);
    H->SetActive(false);
    Log.clear();
    C->Perform(WM_PROBE, 0, 0);
    EXPECT_EQ("control;", Log);
    // The hook is active again when the control goes away, so the component has to let go of a
    // control it is really hooked to.
    H->SetActive(true);
    C.reset();
    EXPECT_EQ(nullptr, H->GetControl());
    H->Free();
}

TEST_F(JvWndProcHook, WindowHookRefusesAControlBeingDestroyed) {
    auto* C = new TProbeControl();
    // Marks the control as being destroyed while the object still exists, so SetControl can be
    // tried in that state.
    C->Destroying();
    TJvWindowHook H;
    H.SetAfterMessage([](TObject*, TMessage&, bool&) {});
    H.SetControl(C);
    EXPECT_EQ(nullptr, H.GetControl());
    EXPECT_EQ(0, GetWndProcHook()->GetRecordCount());
    C->Free();
}
