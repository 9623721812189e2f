// Hints: the pause on the test clock, CM_HINTSHOW with its hint record, the
// short pause after a shown hint, the hide pause, the hint window and its
// colour, the parent rules of ShowHint and Hint, and Application.Hint.
#include "VclTestSupport.h"

#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

using Strings = std::vector<std::string>;

namespace {
class TBox : public TCustomControl {
    K_CLASS(TBox, TCustomControl)
public:
    explicit TBox(TComponent* AOwner) : TCustomControl(AOwner) { FControlStyle.Include(csAcceptsControls); }
};

class TDot : public TGraphicControl {
    K_CLASS(TDot, TGraphicControl)
public:
    using TGraphicControl::TGraphicControl;
};

template <class T> T* Place(TWinControl* Parent, int X, int Y, int W, int H, const char* Hint) {
    auto* C = new T(Parent);
    C->SetBounds(X, Y, W, H);
    C->SetHint(Hint);
    C->SetParent(Parent);
    return C;
}

bool HintShown() {
    THintWindow* W = Application->GetHintWindow();
    return W && W->HandleAllocated() && IsWindowVisible(W->GetHandle());
}

AnsiString HintText() {
    return HintShown() ? Application->GetHintWindow()->GetText() : AnsiString();
}

// Records every CM_HINTSHOW a control gets, with a copy of the record.
struct THintLog {
    std::vector<THintInfo> Infos;
    std::vector<WPARAM> WParams;
    // What the control does to the record; returns the message result.
    std::function<LRESULT(THintInfo&)> Answer;
    void Attach(TControl* C) {
        C->SetWindowProc([this, C](TMessage& M) {
            if (M.Msg == CM_HINTSHOW) {
                auto* Info = reinterpret_cast<THintInfo*>(M.LParam);
                WParams.push_back(M.WParam);
                if (Answer) {
                    M.Result = Answer(*Info);
                    Infos.push_back(*Info);
                    return;
                }
                Infos.push_back(*Info);
            }
            C->TControl::WndProc(M);
        });
    }
};

class THintTest : public TVclTest {
protected:
    void SetUp() override {
        TVclTest::SetUp();
        F = NewForm();
        F->SetShowHint(true);
        A = Place<TBox>(F, 20, 20, 100, 40, "Open|Opens a pattern file");
        B = Place<TBox>(F, 200, 20, 100, 40, "Save");
        F->Show();
        Pump();
    }
    void MoveTo(TControl* C, int X, int Y) {
        TPoint P = C->ClientToScreen(TPoint{X, Y});
        TestMouseMove(P.x, P.y);
        Pump();
    }
    void Wait(int Ms) {
        FClock->Advance(static_cast<Cardinal>(Ms));
        Pump();
    }
    TForm* F = nullptr;
    TBox* A = nullptr;
    TBox* B = nullptr;
};
} // namespace

TEST(HintTexts, ShortAndLongParts) {
    struct TCase {
        const char* Hint;
        const char* Short;
        const char* Long;
    };
    const TCase Cases[] = {
        {"Open|Opens a file", "Open", "Opens a file"},
        {"Plain", "Plain", "Plain"},
        {"", "", ""},
        {"|Only long", "", "Only long"},
        {"Only short|", "Only short", ""},
        {"a|b|c", "a", "b|c"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Hint);
        EXPECT_EQ(GetShortHint(C.Hint), C.Short);
        EXPECT_EQ(GetLongHint(C.Hint), C.Long);
    }
}

TEST_F(THintTest, TheHintShowsAfterTheHintPauseWithTheHintRecord) {
    THintLog Log;
    Log.Attach(A);
    MoveTo(A, 30, 10);
    EXPECT_EQ(Application->GetHintControl(), A);
    Wait(499);
    EXPECT_FALSE(HintShown());
    EXPECT_TRUE(Log.Infos.empty());
    Wait(1);
    ASSERT_TRUE(HintShown());
    ASSERT_EQ(Log.Infos.size(), 1u);
    EXPECT_EQ(Log.WParams[0], 0u);
    const THintInfo& I = Log.Infos[0];
    TPoint Cursor = A->ClientToScreen(TPoint{30, 10});
    EXPECT_EQ(I.HintControl, A);
    EXPECT_EQ(I.HintStr, "Open");
    EXPECT_EQ(I.HintPos, (TPoint{Cursor.x, Cursor.y + 20}));
    EXPECT_EQ(I.CursorPos, (TPoint{30, 10}));
    EXPECT_EQ(I.CursorRect, (TRect{0, 0, 100, 40}));
    EXPECT_EQ(I.HintColor, clInfoBk);
    EXPECT_EQ(I.HintMaxWidth, Screen->GetWidth());
    EXPECT_EQ(I.HideTimeout, 2500);
    EXPECT_EQ(I.ReshowTimeout, 0);
    EXPECT_EQ(I.HintWindowClass, THintWindow::ClassRef());
    EXPECT_EQ(I.HintData, nullptr);
    EXPECT_EQ(HintText(), "Open");
    // The window sits at the hint position, as wide as the text and frame.
    THintWindow* W = Application->GetHintWindow();
    EXPECT_EQ(W->GetLeft(), I.HintPos.x);
    EXPECT_EQ(W->GetTop(), I.HintPos.y);
    TRect Calc = W->CalcHintRect(1000, "Open", nullptr);
    EXPECT_EQ(W->GetWidth(), Calc.Right);
    EXPECT_EQ(W->GetHeight(), Calc.Bottom + 4);
    // It goes after the hide pause.
    Wait(2499);
    EXPECT_TRUE(HintShown());
    Wait(1);
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(Log.Infos.size(), 1u);
}

TEST_F(THintTest, TheHintWindowIsDrawnInTheHintColourWithAFrame) {
    Application->SetHintColor(clYellow);
    MoveTo(A, 30, 10);
    Wait(500);
    ASSERT_TRUE(HintShown());
    THintWindow* W = Application->GetHintWindow();
    Pump();
    // Client pixels away from the text are the hint colour.
    TRect C = W->GetClientRect();
    EXPECT_EQ(TestWindowPixel(W->GetHandle(), C.Right - 1, C.Bottom - 1), static_cast<COLORREF>(clYellow));
    EXPECT_EQ(TestWindowPixel(W->GetHandle(), 0, 0), static_cast<COLORREF>(clYellow));
    // The frame takes a pixel on each side.
    EXPECT_EQ(C.Right, W->GetWidth() - 2);
    EXPECT_EQ(C.Bottom, W->GetHeight() - 2);
    // Some text pixels are drawn in the hint text colour.
    int TextPixels = 0;
    for (int Y = 0; Y < C.Bottom; ++Y)
        for (int X = 0; X < C.Right; ++X)
            if (TestWindowPixel(W->GetHandle(), X, Y) == ColorToRGB(clInfoText)) ++TextPixels;
    EXPECT_GT(TextPixels, 0);
}

TEST_F(THintTest, MovingOnAfterAHintShowedUsesTheShortPause) {
    MoveTo(A, 30, 10);
    Wait(500);
    ASSERT_EQ(HintText(), "Open");
    MoveTo(B, 10, 10);
    // The old hint goes at once; the next comes after the short pause.
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(Application->GetHintControl(), B);
    Wait(49);
    EXPECT_FALSE(HintShown());
    Wait(1);
    EXPECT_EQ(HintText(), "Save");
    // Over the bare form: the form is the hint control now, and the shown hint is gone.
    MoveTo(F, 150, 200);
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(Application->GetHintControl(), F);
}

TEST_F(THintTest, TheMouseMustRestForThePause) {
    MoveTo(A, 10, 10);
    Wait(300);
    MoveTo(A, 12, 10);
    Wait(300);
    EXPECT_FALSE(HintShown());
    Wait(200);
    EXPECT_TRUE(HintShown());
    // Moves inside the control keep the shown hint (no new CM_HINTSHOW).
    THintLog Log;
    Log.Attach(A);
    MoveTo(A, 50, 20);
    Wait(100);
    EXPECT_TRUE(HintShown());
    EXPECT_TRUE(Log.Infos.empty());
}

TEST_F(THintTest, ANonZeroResultOfCmHintShowRefusesTheHint) {
    THintLog Log;
    Log.Answer = [](THintInfo&) { return 1; };
    Log.Attach(A);
    MoveTo(A, 30, 10);
    Wait(500);
    EXPECT_EQ(Log.Infos.size(), 1u);
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(Application->GetHintActive());
    // Refused, the control is not asked again while the mouse stays on it.
    MoveTo(A, 40, 12);
    Wait(500);
    EXPECT_EQ(Log.Infos.size(), 1u);
}

TEST_F(THintTest, TheControlMayChangeTheRecord) {
    THintLog Log;
    Log.Answer = [](THintInfo& I) {
        I.HintStr = "Changed";
        I.HintColor = clAqua;
        I.HintPos = TPoint{5, 6};
        I.HideTimeout = 100;
        // Only the left half counts as the same place.
        I.CursorRect = TRect{0, 0, 50, 40};
        return 0;
    };
    Log.Attach(A);
    MoveTo(A, 10, 10);
    Wait(500);
    ASSERT_EQ(HintText(), "Changed");
    THintWindow* W = Application->GetHintWindow();
    EXPECT_EQ(W->GetColor(), clAqua);
    EXPECT_EQ(W->GetLeft(), 5);
    EXPECT_EQ(W->GetTop(), 6);
    Wait(100);
    EXPECT_FALSE(HintShown());
    // Into the right half: a new hint after the short pause.
    MoveTo(A, 70, 10);
    Wait(50);
    EXPECT_EQ(Log.Infos.size(), 2u);
}

TEST_F(THintTest, OnShowHintSeesTheTextAndCanCancel) {
    Strings Seen;
    bool Allow = true;
    Application->OnShowHint = [&](AnsiString& HintStr, bool& CanShow, THintInfo& Info) {
        Seen.push_back(HintStr + " " + Info.HintControl->GetHint());
        HintStr += "!";
        CanShow = Allow;
    };
    MoveTo(A, 10, 10);
    Wait(500);
    EXPECT_EQ(HintText(), "Open!");
    Allow = false;
    MoveTo(B, 10, 10);
    Wait(50);
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(Seen, (Strings{"Open Open|Opens a pattern file", "Save Save"}));
}

TEST_F(THintTest, CmHintShowPauseMayChangeThePause) {
    std::vector<std::pair<WPARAM, Integer>> Asked;
    B->SetWindowProc([&](TMessage& M) {
        if (M.Msg == CM_HINTSHOWPAUSE) {
            auto* Pause = reinterpret_cast<Integer*>(M.LParam);
            Asked.push_back({M.WParam, *Pause});
            *Pause = 1000;
        }
        B->TWinControl::WndProc(M);
    });
    MoveTo(B, 10, 10);
    Wait(999);
    EXPECT_FALSE(HintShown());
    Wait(1);
    EXPECT_TRUE(HintShown());
    EXPECT_EQ(Asked, (std::vector<std::pair<WPARAM, Integer>>{{0, 500}}));
}

TEST_F(THintTest, ShowHintAndHintFollowTheParents) {
    // The form shows hints; its children follow (ParentShowHint), a child
    // may opt out, and a child without a hint text shows its parent's.
    F->SetHint("Form hint");
    auto* Panel = Place<TBox>(F, 20, 100, 200, 100, "");
    auto* Inner = Place<TDot>(Panel, 10, 10, 50, 30, "");
    auto* Quiet = Place<TDot>(Panel, 100, 10, 50, 30, "Quiet");
    Quiet->SetShowHint(false);
    EXPECT_TRUE(A->GetShowHint());
    EXPECT_TRUE(Inner->GetShowHint());
    EXPECT_FALSE(Quiet->GetShowHint());
    EXPECT_FALSE(Quiet->GetParentShowHint());

    struct TCase {
        const char* Name;
        TControl* Over;
        TControl* HintControl;
        const char* Shown;
    };
    const TCase Cases[] = {
        {"own hint", A, A, "Open"},
        {"the parent's text", Inner, Inner, "Form hint"},
        // The quiet one hands the hint to its parent, whose text comes from
        // the form.
        {"opted out", Quiet, Panel, "Form hint"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Application->CancelHint();
        MoveTo(F, 390, 290);
        Application->CancelHint();
        MoveTo(C.Over, 5, 5);
        EXPECT_EQ(Application->GetHintControl(), C.HintControl);
        Wait(500);
        EXPECT_EQ(HintText(), C.Shown);
    }
    // Hints off on the form: every child that follows it goes quiet.
    F->SetShowHint(false);
    EXPECT_FALSE(A->GetShowHint());
    Application->CancelHint();
    MoveTo(A, 5, 5);
    EXPECT_EQ(Application->GetHintControl(), nullptr);
}

TEST_F(THintTest, KeysAndClicksCancelTheHint) {
    struct TCase {
        const char* Name;
        std::function<void(TBox*)> Act;
    };
    const TCase Cases[] = {
        {"key", [](TBox*) { TestKeyPress(VK_SHIFT); }},
        {"click",
         [](TBox* Box) {
             TPoint P = Box->ClientToScreen(TPoint{30, 10});
             TestMouseButton(true, true, P.x, P.y);
             TestMouseButton(true, false, P.x, P.y);
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        MoveTo(F, 390, 290);
        MoveTo(A, 30, 10);
        Wait(500);
        ASSERT_TRUE(HintShown());
        C.Act(A);
        Pump();
        EXPECT_FALSE(HintShown());
        EXPECT_EQ(Application->GetHintControl(), nullptr);
    }
}

TEST_F(THintTest, HintsOffShowNothingAndFreeTheWindow) {
    MoveTo(A, 30, 10);
    Wait(500);
    ASSERT_TRUE(HintShown());
    Application->SetShowHint(false);
    EXPECT_EQ(Application->GetHintWindow(), nullptr);
    MoveTo(B, 10, 10);
    Wait(500);
    EXPECT_EQ(Application->GetHintWindow(), nullptr);
    EXPECT_EQ(Application->GetHintControl(), nullptr);
}

TEST_F(THintTest, AFreedHintControlLeavesNoHintBehind) {
    MoveTo(A, 30, 10);
    Wait(200);
    A->Free();
    EXPECT_EQ(Application->GetHintControl(), nullptr);
    Wait(500);
    EXPECT_FALSE(HintShown());
}

TEST_F(THintTest, TheHintWindowStaysOnTheDesktop) {
    THintWindow W(nullptr);
    TRect Desk = Screen->GetDesktopRect();
    TRect R = W.CalcHintRect(1000, "A hint near the corner", nullptr);
    int Width = R.Right, Height = R.Bottom + 4;
    OffsetRect(&R, Desk.Right - 10, Desk.Bottom - 5);
    W.ActivateHint(R, "A hint near the corner");
    EXPECT_EQ(W.GetLeft(), Desk.Right - Width);
    EXPECT_EQ(W.GetTop(), Desk.Bottom - Height);
    R = W.CalcHintRect(1000, "x", nullptr);
    OffsetRect(&R, -50, -50);
    W.ActivateHint(R, "x");
    EXPECT_EQ(W.GetLeft(), 0);
    EXPECT_EQ(W.GetTop(), 0);
    EXPECT_TRUE(IsWindowVisible(W.GetHandle()));
    W.ReleaseHandle();
    EXPECT_FALSE(W.HandleAllocated());
}

TEST_F(THintTest, CalcHintRectWrapsAtTheMaximumWidth) {
    THintWindow W(nullptr);
    TRect One = W.CalcHintRect(1000, "word word word word", nullptr);
    TRect Wrapped = W.CalcHintRect(60, "word word word word", nullptr);
    EXPECT_EQ(One.Left, 0);
    EXPECT_EQ(One.Top, 0);
    EXPECT_LE(Wrapped.Right, 60 + 6);
    EXPECT_GT(Wrapped.Bottom, One.Bottom);
    // Empty text still has the frame and margins.
    TRect Empty = W.CalcHintRect(1000, "", nullptr);
    EXPECT_EQ(Empty.Right, 6);
    // The canvas's font measures the text.
    W.GetCanvas()->GetFont()->SetSize(W.GetCanvas()->GetFont()->GetSize() * 2);
    TRect Big = W.CalcHintRect(1000, "word word word word", nullptr);
    EXPECT_GT(Big.Right, One.Right);
    EXPECT_GT(Big.Bottom, One.Bottom);
}

TEST_F(THintTest, TheIdlePassSetsApplicationHintToTheLongPart) {
    Strings Seen;
    Application->OnHint = [&](TObject*) { Seen.push_back(Application->GetHint()); };
    // Each idle pass posts a message so that the loop does not wait.
    Application->OnIdle = [](TObject*, bool&) { PostMessageA(Application->GetHandle(), WM_NULL, 0, 0); };
    auto Idle = [&] {
        Application->HandleMessage();
        Pump();
        Application->HandleMessage();
    };
    MoveTo(A, 30, 10);
    Idle();
    MoveTo(B, 10, 10);
    Idle();
    MoveTo(B, 12, 10);
    Idle();
    EXPECT_EQ(Seen, (Strings{"Opens a pattern file", "Save"}));
}
