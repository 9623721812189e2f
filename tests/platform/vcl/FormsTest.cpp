#include "VclTestSupport.h"

#include "platform/rtl/Filer.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"

#include <algorithm>

using Strings = std::vector<std::string>;

namespace {
// A focusable windowed control that paints itself in one colour.
class TBox : public TCustomControl {
    K_CLASS(TBox, TCustomControl)
public:
    explicit TBox(TComponent* AOwner, TColor Fill = clSilver) : TCustomControl(AOwner), FFill(Fill) {
        SetTabStop(true);
        FControlStyle.Include(csAcceptsControls);
    }
    TColor FFill;

protected:
    void Paint() override {
        FCanvas->GetBrush()->SetColor(FFill);
        FCanvas->FillRect(GetClientRect());
        TCustomControl::Paint();
    }
};

class TDot : public TGraphicControl {
    K_CLASS(TDot, TGraphicControl)
public:
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override {
        FCanvas->GetBrush()->SetColor(clRed);
        FCanvas->FillRect(TRect{0, 0, GetWidth(), GetHeight()});
    }
};

TPoint Center(TControl* C) {
    return C->ClientToScreen(TPoint{C->GetWidth() / 2, C->GetHeight() / 2});
}
} // namespace

// ------------------------------------------------------------------ layout
TEST_F(TVclTest, AlignedAndAnchoredControlsFollowTheFormOnResize) {
    TForm* F = NewForm(400, 300);
    auto* Top = new TBox(F);
    Top->SetHeight(50);
    Top->SetAlign(alTop);
    Top->SetParent(F);
    auto* Bottom = new TBox(F);
    Bottom->SetHeight(30);
    Bottom->SetAlign(alBottom);
    Bottom->SetParent(F);
    auto* Left = new TBox(F);
    Left->SetWidth(80);
    Left->SetAlign(alLeft);
    Left->SetParent(F);
    auto* Client = new TBox(F);
    Client->SetAlign(alClient);
    Client->SetParent(F);
    // Nested: a control anchored to the client panel's right and bottom, and
    // one stretched between left and right.
    auto* Corner = new TBox(F);
    Corner->SetParent(Client);
    Corner->SetBounds(250, 180, 40, 20);
    Corner->SetAnchors({akRight, akBottom});
    auto* Stretch = new TBox(F);
    Stretch->SetParent(Client);
    Stretch->SetBounds(10, 10, 200, 20);
    Stretch->SetAnchors({akLeft, akTop, akRight});
    F->Show();
    Pump();
    EXPECT_EQ(Top->GetBoundsRect(), (TRect{0, 0, 400, 50}));
    EXPECT_EQ(Bottom->GetBoundsRect(), (TRect{0, 270, 400, 300}));
    EXPECT_EQ(Left->GetBoundsRect(), (TRect{0, 50, 80, 270}));
    EXPECT_EQ(Client->GetBoundsRect(), (TRect{80, 50, 400, 270}));

    F->SetBounds(100, 100, 500, 360);
    Pump();
    EXPECT_EQ(Top->GetBoundsRect(), (TRect{0, 0, 500, 50}));
    EXPECT_EQ(Bottom->GetBoundsRect(), (TRect{0, 330, 500, 360}));
    EXPECT_EQ(Left->GetBoundsRect(), (TRect{0, 50, 80, 330}));
    EXPECT_EQ(Client->GetBoundsRect(), (TRect{80, 50, 500, 330}));
    // The client grew by 100 x 60: the corner moved by as much, the
    // stretched control widened by 100.
    EXPECT_EQ(Corner->GetBoundsRect(), (TRect{350, 240, 390, 260}));
    EXPECT_EQ(Stretch->GetBoundsRect(), (TRect{10, 10, 310, 30}));
    // A hidden aligned control gives its room back.
    Top->SetVisible(false);
    EXPECT_EQ(Left->GetBoundsRect(), (TRect{0, 0, 80, 330}));
}

TEST_F(TVclTest, BottomAlignedControlsKeepTheirOrderOnResize) {
    TForm* F = NewForm(400, 300);
    F->Show();
    Pump();
    // Each new one goes to the bottom edge, the earlier ones above it.
    std::vector<TBox*> Boxes;
    for (int H : {20, 30, 40}) {
        auto* B = new TBox(F);
        B->SetHeight(H);
        B->SetAlign(alBottom);
        B->SetParent(F);
        Boxes.push_back(B);
    }
    auto Order = [&] {
        std::vector<TBox*> Sorted = Boxes;
        std::sort(Sorted.begin(), Sorted.end(), [](TBox* A, TBox* B) { return A->GetTop() < B->GetTop(); });
        return Sorted;
    };
    const std::vector<TBox*> Before = Order();
    for (TPoint Size : {TPoint{500, 360}, TPoint{300, 200}, TPoint{400, 300}}) {
        SCOPED_TRACE(Size.y);
        F->SetBounds(100, 100, Size.x, Size.y);
        Pump();
        EXPECT_EQ(Order(), Before);
        // Stacked without gaps on the bottom edge, full width.
        int Bottom = F->GetClientHeight();
        for (auto It = Before.rbegin(); It != Before.rend(); ++It) {
            TBox* B = *It;
            EXPECT_EQ(B->GetBoundsRect(), (TRect{0, Bottom - B->GetHeight(), Size.x, Bottom}));
            Bottom -= B->GetHeight();
        }
    }
}

TEST_F(TVclTest, AControlAnchoredToNeitherSideKeepsItsCentre) {
    // Without both anchors of an axis the control's centre keeps its place
    // relative to the parent's size on that axis; its size stays.
    struct TCase {
        const char* What;
        TAnchors Anchors;
        TRect Bounds;
        TRect After; // the form grown from 400 x 300 to 500 x 360
    };
    const TCase Cases[] = {
        {"centred on both axes", TAnchors{}, TRect{180, 130, 220, 170}, TRect{230, 160, 270, 200}},
        {"off centre on both axes", TAnchors{}, TRect{90, 60, 110, 80}, TRect{115, 74, 135, 94}},
        {"left only: the vertical centre", TAnchors{akLeft}, TRect{90, 60, 110, 80}, TRect{90, 74, 110, 94}},
        {"top only: the horizontal centre", TAnchors{akTop}, TRect{90, 60, 110, 80}, TRect{115, 60, 135, 80}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TForm* F = NewForm(400, 300);
        auto* B = new TBox(F);
        B->SetParent(F);
        B->SetBounds(C.Bounds.Left, C.Bounds.Top, C.Bounds.Width(), C.Bounds.Height());
        B->SetAnchors(C.Anchors);
        F->Show();
        Pump();
        F->SetBounds(100, 100, 500, 360);
        Pump();
        EXPECT_EQ(B->GetBoundsRect(), C.After);
        delete F;
    }
}

TEST_F(TVclTest, ConstraintsLimitTheSize) {
    TForm* F = NewForm(300, 200);
    F->GetConstraints()->SetMinWidth(250);
    F->GetConstraints()->SetMinHeight(150);
    F->SetBounds(100, 100, 100, 100);
    EXPECT_EQ(F->GetWidth(), 250);
    EXPECT_EQ(F->GetHeight(), 150);
    // Client size of a frameless form is its size.
    F->SetClientWidth(320);
    EXPECT_EQ(F->GetWidth(), 320);
}

// ------------------------------------------------------------------ focus
TEST_F(TVclTest, TabAndShiftTabMoveTheFocusInTabOrder) {
    TForm* F = NewForm();
    Strings Log;
    std::vector<TBox*> Boxes;
    for (int I = 0; I < 3; ++I) {
        auto* B = new TBox(F);
        B->SetName("Box" + std::to_string(I));
        B->SetBounds(10 + 60 * I, 10, 50, 30);
        B->SetParent(F);
        B->OnEnter = [&Log, B](TObject*) { Log.push_back("enter " + B->GetName()); };
        B->OnExit = [&Log, B](TObject*) { Log.push_back("exit " + B->GetName()); };
        Boxes.push_back(B);
    }
    Boxes[2]->SetTabOrder(0); // order: Box2, Box0, Box1
    Boxes[1]->SetTabStop(true);
    F->Show();
    Pump();
    EXPECT_EQ(F->GetActiveControl(), Boxes[2]);
    EXPECT_TRUE(Boxes[2]->Focused());
    TestKeyPress(VK_TAB);
    Pump();
    EXPECT_TRUE(Boxes[0]->Focused());
    TestKeyPress(VK_TAB);
    Pump();
    EXPECT_TRUE(Boxes[1]->Focused());
    TestKeyPress(VK_TAB);
    Pump();
    EXPECT_TRUE(Boxes[2]->Focused()); // wraps around
    TestKey(VK_SHIFT, true);
    TestKeyPress(VK_TAB);
    TestKey(VK_SHIFT, false);
    Pump();
    EXPECT_TRUE(Boxes[1]->Focused());
    EXPECT_EQ(Log, (Strings{"enter Box2", "exit Box2", "enter Box0", "exit Box0", "enter Box1", "exit Box1",
                            "enter Box2", "exit Box2", "enter Box1"}));
    // Disabled and invisible controls are skipped.
    Boxes[2]->SetEnabled(false);
    TestKeyPress(VK_TAB);
    Pump();
    EXPECT_TRUE(Boxes[0]->Focused());
}

TEST_F(TVclTest, EnterAndExitRunThroughNestedContainers) {
    TForm* F = NewForm();
    Strings Log;
    auto* Outer = new TBox(F);
    Outer->SetTabStop(false);
    Outer->SetBounds(0, 0, 200, 100);
    Outer->SetParent(F);
    auto* Inner = new TBox(F);
    Inner->SetBounds(5, 5, 50, 50);
    Inner->SetParent(Outer);
    auto* Other = new TBox(F);
    Other->SetBounds(0, 150, 50, 50);
    Other->SetParent(F);
    for (auto [C, N] : {std::pair<TBox*, const char*>{Outer, "outer"}, {Inner, "inner"}, {Other, "other"}}) {
        std::string Name = N;
        C->OnEnter = [&Log, Name](TObject*) { Log.push_back("enter " + Name); };
        C->OnExit = [&Log, Name](TObject*) { Log.push_back("exit " + Name); };
    }
    F->Show();
    Pump();
    EXPECT_TRUE(Inner->Focused());
    Other->SetFocus();
    Pump();
    EXPECT_EQ(Log, (Strings{"enter outer", "enter inner", "exit inner", "exit outer", "enter other"}));
    EXPECT_EQ(Screen->GetActiveControl(), Other);
}

// The screen's active control freed while the application is not active,
// so that nothing takes the focus on: the screen forgets it, and the form's
// removal later reads nothing of it.
TEST_F(TVclTest, TheScreensActiveControlFreedWhileTheApplicationIsInactiveIsForgotten) {
    TForm* F = NewForm();
    auto* Box = new TBox(F);
    Box->SetBounds(0, 0, 50, 50);
    Box->SetParent(F);
    F->Show();
    Pump();
    ASSERT_EQ(Screen->GetActiveControl(), Box);
    InjectAppFocus(false);
    Pump();
    const void* Freed = Box;
    Box->Free();
    EXPECT_NE(static_cast<const void*>(Screen->GetActiveControl()), Freed);
    F->Free();
    Pump();
    InjectAppFocus(true);
    Pump();
}

// ------------------------------------------------------------------ mouse
TEST_F(TVclTest, AClickReachesOnClickAfterTheMouseMessages) {
    TForm* F = NewForm();
    auto* B = new TBox(F);
    B->SetBounds(20, 20, 100, 40);
    B->SetParent(F);
    Strings Log;
    B->SetWindowProc([&Log, B](TMessage& M) {
        if (M.Msg == CM_MOUSEENTER || M.Msg == CM_MOUSELEAVE || M.Msg == WM_LBUTTONDOWN ||
            M.Msg == WM_LBUTTONUP || M.Msg == WM_MOUSEMOVE || M.Msg == CM_CANCELMODE)
            Log.push_back(MsgName(M.Msg));
        B->TWinControl::WndProc(M);
    });
    B->OnMouseDown = [&](TObject*, TMouseButton Btn, TShiftState, int X, int Y) {
        Log.push_back("down " + std::to_string(Btn) + " " + std::to_string(X) + "," + std::to_string(Y));
    };
    B->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("up"); };
    B->OnClick = [&](TObject*) { Log.push_back("click"); };
    F->Show();
    Pump();
    TPoint P = B->ClientToScreen(TPoint{7, 9});
    TestClick(P.x, P.y);
    Pump();
    // The enter notice follows the move that brought the mouse in.
    EXPECT_EQ(Log, (Strings{"WM_MOUSEMOVE", "CM_MOUSEENTER", "WM_LBUTTONDOWN", "down 0 7,9", "WM_LBUTTONUP",
                            "click", "up"}));
    // Released outside: no click.
    Log.clear();
    TestMouseButton(true, true, P.x, P.y);
    TestMouseMove(P.x + 300, P.y);
    TestMouseButton(true, false, P.x + 300, P.y);
    Pump();
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "click"), 0);
    // Click called directly runs the handler even when disabled.
    B->SetEnabled(false);
    Log.clear();
    B->Click();
    EXPECT_EQ(Log, Strings{"click"});
}

TEST_F(TVclTest, GraphicChildrenGetTheirMouseMessagesFromTheParent) {
    TForm* F = NewForm();
    auto* D = new TDot(F);
    D->SetBounds(50, 60, 20, 10);
    D->SetParent(F);
    int Clicks = 0;
    TPoint At{-1, -1};
    D->OnClick = [&](TObject*) { ++Clicks; };
    D->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) { At = TPoint{X, Y}; };
    F->Show();
    Pump();
    TPoint P = F->ClientToScreen(TPoint{55, 65});
    TestClick(P.x, P.y);
    Pump();
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(At, (TPoint{5, 5}));
    // It is painted by the parent.
    EXPECT_EQ(TestWindowPixel(F->GetHandle(), 55, 65), static_cast<COLORREF>(clRed));
    EXPECT_EQ(TestWindowPixel(F->GetHandle(), 45, 65), ColorToRGB(clBtnFace));
}

TEST_F(TVclTest, MouseEnterAndLeaveFireOnceEach) {
    TForm* F = NewForm();
    auto* A = new TBox(F);
    A->SetBounds(10, 10, 100, 50);
    A->SetParent(F);
    auto* D = new TDot(F);
    D->SetBounds(200, 10, 40, 40);
    D->SetParent(F);
    Strings Log;
    A->OnMouseEnter = [&](TObject*) { Log.push_back("enter A"); };
    A->OnMouseLeave = [&](TObject*) { Log.push_back("leave A"); };
    D->OnMouseEnter = [&](TObject*) { Log.push_back("enter D"); };
    D->OnMouseLeave = [&](TObject*) { Log.push_back("leave D"); };
    F->Show();
    Pump();
    for (int X = 20; X < 60; X += 10) {
        TPoint P = F->ClientToScreen(TPoint{X, 20});
        TestMouseMove(P.x, P.y);
        Pump();
    }
    TPoint P = F->ClientToScreen(TPoint{150, 20});
    TestMouseMove(P.x, P.y);
    Pump();
    for (int X = 205; X < 235; X += 10) {
        P = F->ClientToScreen(TPoint{X, 20});
        TestMouseMove(P.x, P.y);
        Pump();
    }
    TestMouseMove(900, 700); // off the form
    Pump();
    EXPECT_EQ(Log, (Strings{"enter A", "leave A", "enter D", "leave D"}));
}

// ------------------------------------------------------------------ forms
TEST_F(TVclTest, FormEventsComeInTheOriginalOrder) {
    Strings Log;
    auto* F = new TForm(Application);
    F->SetBorderStyle(bsNone);
    F->SetBounds(0, 0, 200, 100);
    auto* B = new TBox(F);
    B->SetBounds(0, 0, 50, 50);
    B->SetParent(F);
    F->OnCreate = [&](TObject*) { Log.push_back("create"); };
    F->OnShow = [&](TObject*) { Log.push_back("show"); };
    F->OnActivate = [&](TObject*) { Log.push_back("activate"); };
    F->OnDeactivate = [&](TObject*) { Log.push_back("deactivate"); };
    F->OnResize = [&](TObject*) { Log.push_back("resize"); };
    F->OnPaint = [&](TObject*) { Log.push_back("paint"); };
    F->OnClose = [&](TObject*, TCloseAction& A) {
        Log.push_back("close");
        A = caFree;
    };
    F->OnCloseQuery = [&](TObject*, bool& CanClose) {
        Log.push_back("closequery");
        CanClose = true;
    };
    F->OnDestroy = [&](TObject*) { Log.push_back("destroy"); };
    B->OnEnter = [&](TObject*) { Log.push_back("enter"); };
    F->AfterConstruction();
    Pump();
    EXPECT_EQ(Log, Strings{"create"});
    F->Show();
    Pump();
    EXPECT_EQ(Log, (Strings{"create", "resize", "show", "activate", "enter", "paint"}));
    Log.clear();
    // A second form takes the activation.
    TForm* G = NewForm(50, 50);
    G->SetLeft(300);
    G->Show();
    Pump();
    EXPECT_EQ(Log, Strings{"deactivate"});
    Log.clear();
    F->Close();
    Pump();
    EXPECT_EQ(Log, (Strings{"closequery", "close", "destroy"}));
    EXPECT_EQ(Screen->GetFormCount(), 1);
}

namespace {
// A form whose OnCreate fails half-way, as a main window's start may.
class TFailingCreateForm : public TForm {
    K_CLASS(TFailingCreateForm, TForm)
public:
    explicit TFailingCreateForm(TComponent* AOwner) : TForm(AOwner) {
        SetBorderStyle(bsNone);
        SetBounds(0, 0, 200, 100);
        OnCreate = [this](TObject*) {
            Steps.push_back("before");
            Replace();
            Steps.push_back("after");
        };
    }
    Strings Steps;

private:
    static void Replace() { throw Exception("Cannot replace \"/tmp/x/prefer.dbf\": Is a directory"); }
};
} // namespace

TEST_F(TVclTest, AnErrorInOnCreateGoesToTheApplicationAndTheFormStillOpens) {
    std::vector<std::pair<TObject*, std::string>> Handled;
    Application->OnException = [&](TObject* Sender, const Exception& E) {
        Handled.emplace_back(Sender, E.GetMessage());
    };
    TFailingCreateForm* F = nullptr;
    Application->CreateForm(F);
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->Steps, Strings{"before"});
    ASSERT_EQ(Handled.size(), 1u);
    EXPECT_EQ(Handled[0].first, F);
    EXPECT_EQ(Handled[0].second, "Cannot replace \"/tmp/x/prefer.dbf\": Is a directory");
    EXPECT_EQ(Application->GetMainForm(), F);
    F->Show();
    Pump();
    EXPECT_TRUE(F->GetVisible());
    EXPECT_TRUE(IsWindowVisible(F->GetHandle()));
    // Without a handler of its own the application shows its error dialog.
    Application->OnException = nullptr;
    Application->SetTitle("Keldro");
    FAnswers.push_back(TDialogAnswer{IDOK, "", 0});
    TFailingCreateForm* G = nullptr;
    Application->CreateForm(G);
    ASSERT_EQ(FDialogs.size(), 1u);
    EXPECT_EQ(FDialogs[0].Text, "Cannot replace \"/tmp/x/prefer.dbf\": Is a directory.");
    EXPECT_EQ(FDialogs[0].Flags, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(G->Steps, Strings{"before"});
}

TEST_F(TVclTest, CloseQueryCanRefuseAndHideIsTheDefaultAction) {
    TForm* Main = NewForm();
    TForm* F = NewForm(100, 100);
    (void)Main;
    bool Allow = false;
    F->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = Allow; };
    F->Show();
    Pump();
    F->Close();
    EXPECT_TRUE(F->GetVisible());
    Allow = true;
    F->Close();
    EXPECT_FALSE(F->GetVisible());
}

TEST_F(TVclTest, ModalFormReturnsItsModalResultFromANestedLoop) {
    TForm* Main = NewForm();
    Main->Show();
    Pump();
    TForm* Dlg = NewForm(120, 80);
    auto* Timer = new TTimer(Dlg);
    Timer->SetInterval(300);
    int Ticks = 0;
    Timer->SetOnTimer([&](TObject*) {
        if (++Ticks == 2) Dlg->SetModalResult(mrOk);
    });
    UInt64 Start = GetTickCount64();
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    EXPECT_EQ(Ticks, 2);
    EXPECT_EQ(GetTickCount64() - Start, 600u); // the test clock moved while the loop waited
    EXPECT_FALSE(Dlg->GetVisible());
    EXPECT_TRUE(IsWindowEnabled(Main->GetHandle()));
    // Close inside a modal run ends it with mrCancel.
    Timer->SetOnTimer([&](TObject*) { Dlg->Close(); });
    EXPECT_EQ(Dlg->ShowModal(), mrCancel);
    // A visible form cannot be made modal.
    try {
        Main->ShowModal();
        FAIL() << "no exception";
    } catch (const EInvalidOperation& E) {
        EXPECT_EQ(E.GetMessage(), "Cannot make a visible window modal");
    }
}

// A window made once and shown modally again and again (a progress window)
// may be hidden and disabled by another form's modal run when its own run
// begins inside that one: it takes the clicks of its own run all the same,
// and is handed back disabled, for the enclosing run to enable.
TEST_F(TVclTest, AFormDisabledWhileHiddenTakesTheClicksOfItsOwnModalRun) {
    constexpr UINT Start = WM_USER + 90;
    TForm* Outer = NewForm();
    TForm* Inner = NewForm(160, 100);
    auto* B = new TBox(Inner);
    B->SetBounds(20, 20, 100, 40);
    B->SetParent(Inner);
    B->OnClick = [Inner](TObject*) { Inner->SetModalResult(mrOk); };
    Inner->HandleNeeded();
    // A click that never arrives ends the run another way.
    auto* Timeout = new TTimer(Inner);
    Timeout->SetInterval(1000);
    Timeout->SetOnTimer([Inner](TObject*) { Inner->SetModalResult(mrAbort); });
    const TWndMethod InnerProc = Inner->GetWindowProc(), OuterProc = Outer->GetWindowProc();
    Inner->SetWindowProc([&](TMessage& M) {
        if (M.Msg != Start) return InnerProc(M);
        const TPoint P = B->ClientToScreen(TPoint{10, 10});
        TestClick(P.x, P.y);
    });
    Integer Result = mrNone;
    bool DisabledByOuter = false, DisabledAfter = false;
    Outer->SetWindowProc([&](TMessage& M) {
        if (M.Msg != Start) return OuterProc(M);
        DisabledByOuter = !IsWindowEnabled(Inner->GetHandle());
        PostMessageA(Inner->GetHandle(), Start, 0, 0);
        Result = Inner->ShowModal();
        DisabledAfter = !IsWindowEnabled(Inner->GetHandle());
        Outer->SetModalResult(mrOk);
    });
    PostMessageA(Outer->GetHandle(), Start, 0, 0);
    EXPECT_EQ(Outer->ShowModal(), mrOk);
    Inner->SetWindowProc(InnerProc);
    Outer->SetWindowProc(OuterProc);
    EXPECT_TRUE(DisabledByOuter) << "the enclosing run disabled the hidden form";
    EXPECT_EQ(Result, mrOk) << "the click ended the form's own run";
    EXPECT_TRUE(DisabledAfter) << "handed back as the enclosing run left it";
    EXPECT_TRUE(IsWindowEnabled(Inner->GetHandle())) << "enabled with the rest when that run ended";
}

// A tick taken from the queue before its timer is freed reaches nothing
// when it is dispatched afterwards.
TEST_F(TVclTest, ATickTakenBeforeTheTimerIsFreedReachesNothing) {
    auto* T = new TTimer(nullptr);
    T->SetInterval(10);
    int Calls = 0;
    T->SetOnTimer([&](TObject*) { ++Calls; });
    FClock->Advance(10);
    MSG Msg{};
    ASSERT_TRUE(PeekMessageA(&Msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    T->Free();
    DispatchMessageA(&Msg);
    FClock->Advance(10);
    Pump();
    EXPECT_EQ(Calls, 0);
}

TEST_F(TVclTest, TimerMayFreeItselfInsideOnTimer) {
    auto* T = new TTimer(nullptr);
    T->SetInterval(10);
    int Calls = 0;
    T->SetOnTimer([&](TObject* Sender) {
        ++Calls;
        static_cast<TTimer*>(Sender)->Free();
    });
    for (int I = 0; I < 5; ++I) {
        FClock->Advance(10);
        Pump();
    }
    EXPECT_EQ(Calls, 1);
    // Disabled and re-enabled timers start over.
    TTimer Other;
    int N = 0;
    Other.SetInterval(100);
    Other.SetOnTimer([&](TObject*) { ++N; });
    FClock->Advance(99);
    Pump();
    EXPECT_EQ(N, 0);
    FClock->Advance(1);
    Pump();
    EXPECT_EQ(N, 1);
    Other.SetEnabled(false);
    FClock->Advance(500);
    Pump();
    EXPECT_EQ(N, 1);
}

TEST_F(TVclTest, HandleExceptionShowsTheMessageAndTheLoopGoesOn) {
    TForm* F = NewForm();
    F->SetCaption("Main");
    Application->SetTitle("Keldro");
    auto* B = new TBox(F);
    B->SetBounds(10, 10, 50, 50);
    B->SetParent(F);
    int Clicks = 0;
    B->OnClick = [&](TObject*) {
        if (++Clicks == 1) throw EConvertError("'%s' is not a valid integer value", {AnsiString("x1")});
    };
    F->Show();
    Pump();
    FAnswers.push_back(TDialogAnswer{IDOK, "", 0});
    TPoint P = Center(B);
    TestClick(P.x, P.y);
    Pump();
    ASSERT_EQ(FDialogs.size(), 1u);
    FClock->Advance(1000); // no double click
    EXPECT_EQ(FDialogs[0].Text, "'x1' is not a valid integer value.");
    EXPECT_EQ(FDialogs[0].Title, "Keldro");
    EXPECT_EQ(FDialogs[0].Flags, MB_OK | MB_ICONSTOP);
    TestClick(P.x, P.y);
    Pump();
    EXPECT_EQ(Clicks, 2);
    EXPECT_EQ(FDialogs.size(), 1u);
    // A message that ends in a full stop keeps it; EAbort stays silent.
    B->OnClick = [&](TObject*) { throw Exception("Done."); };
    FClock->Advance(1000);
    FAnswers.push_back(TDialogAnswer{IDOK, "", 0});
    TestClick(P.x, P.y);
    Pump();
    ASSERT_EQ(FDialogs.size(), 2u);
    EXPECT_EQ(FDialogs[1].Text, "Done.");
    B->OnClick = [&](TObject*) { Abort(); };
    FClock->Advance(1000);
    TestClick(P.x, P.y);
    Pump();
    EXPECT_EQ(FDialogs.size(), 2u);
    // An unanswered dialog is not swallowed.
    B->OnClick = [&](TObject*) { throw Exception("Nobody answers"); };
    FClock->Advance(1000);
    TestClick(P.x, P.y);
    EXPECT_THROW(Pump(), EUnansweredDialog);
}

// ------------------------------------------------------------------ painting
TEST_F(TVclTest, ControlsPaintThroughWmPaintAndInvalidate) {
    TForm* F = NewForm(200, 100);
    F->SetColor(clWhite);
    auto* B = new TBox(F, clBlue);
    B->SetBounds(10, 10, 30, 20);
    B->SetParent(F);
    int Paints = 0;
    B->OnPaint = [&](TObject*) { ++Paints; };
    F->Show();
    Pump();
    EXPECT_EQ(Paints, 1);
    EXPECT_EQ(TestWindowPixel(F->GetHandle(), 15, 15), static_cast<COLORREF>(clBlue));
    EXPECT_EQ(TestWindowPixel(F->GetHandle(), 5, 5), static_cast<COLORREF>(clWhite));
    B->FFill = clLime;
    B->Invalidate();
    EXPECT_EQ(Paints, 1); // painting waits for the queue
    Pump();
    EXPECT_EQ(Paints, 2);
    EXPECT_EQ(TestWindowPixel(F->GetHandle(), 15, 15), static_cast<COLORREF>(clLime));
    B->FFill = clRed;
    B->Repaint(); // at once
    EXPECT_EQ(Paints, 3);
    // Colour changes reach children with ParentColor.
    auto* Child = new TBox(F);
    Child->SetParent(B);
    EXPECT_TRUE(Child->GetParentColor());
    EXPECT_EQ(Child->GetColor(), B->GetColor());
    B->SetColor(clYellow);
    EXPECT_EQ(Child->GetColor(), clYellow);
    Child->SetColor(clGreen);
    EXPECT_FALSE(Child->GetParentColor());
}

TEST_F(TVclTest, FontChangesNotifyAndReachChildrenWithParentFont) {
    TForm* F = NewForm();
    auto* B = new TBox(F);
    B->SetParent(F);
    int FontChanged = 0;
    B->SetWindowProc([&, B](TMessage& M) {
        if (M.Msg == CM_FONTCHANGED) ++FontChanged;
        B->TWinControl::WndProc(M);
    });
    F->GetFont()->SetSize(14);
    EXPECT_EQ(B->GetFont()->GetSize(), 14);
    EXPECT_TRUE(B->GetParentFont());
    EXPECT_EQ(FontChanged, 1);
    B->GetFont()->SetStyle({fsBold});
    EXPECT_FALSE(B->GetParentFont());
    F->GetFont()->SetSize(9);
    EXPECT_EQ(B->GetFont()->GetSize(), 14);
}

TEST_F(TVclTest, AParentFontSetWhileLoadingReachesTheChildrenOnLoaded) {
    // As a form is read: the form and its children loading, the form's font
    // read before the children are put on it; Loaded hands it down.
    TForm* F = NewForm();
    F->SetComponentStateFlag(csLoading, true);
    F->GetFont()->SetSize(14);
    auto* Inherits = new TBox(F);
    auto* Own = new TBox(F);
    for (TBox* B : {Inherits, Own}) {
        B->SetComponentStateFlag(csLoading, true);
        B->SetParent(F);
    }
    Own->GetFont()->SetSize(11);
    for (TComponent* C :
         {static_cast<TComponent*>(F), static_cast<TComponent*>(Inherits), static_cast<TComponent*>(Own)})
        C->Loaded();
    EXPECT_FALSE(Inherits->IsLoading());
    EXPECT_EQ(Inherits->GetFont()->GetSize(), 14);
    EXPECT_TRUE(Inherits->GetParentFont());
    EXPECT_EQ(Own->GetFont()->GetSize(), 11);
    EXPECT_FALSE(Own->GetParentFont());
}

TEST_F(TVclTest, TextGoesThroughTheMessagesWithTextChanged) {
    TForm* F = NewForm();
    auto* B = new TBox(F);
    B->SetParent(F);
    int Changed = 0;
    B->SetWindowProc([&, B](TMessage& M) {
        if (M.Msg == CM_TEXTCHANGED) ++Changed;
        B->TWinControl::WndProc(M);
    });
    B->SetText("abc");
    EXPECT_EQ(B->GetText(), "abc");
    B->SetText("abc");
    EXPECT_EQ(Changed, 1);
    F->Show(); // the window takes the text over
    EXPECT_EQ(B->GetText(), "abc");
    char Buf[3];
    EXPECT_EQ(B->Perform(WM_GETTEXT, sizeof(Buf), reinterpret_cast<LPARAM>(Buf)), 2);
    EXPECT_STREQ(Buf, "ab");
}

// An MDI frame holds its children in a client window that fills its client
// area; a child form's window lives in that client window.
TEST_F(TVclTest, MDIChildrenLiveInTheFramesClientWindow) {
    TForm* Frame = nullptr;
    Application->CreateForm(Frame);
    Frame->SetFormStyle(fsMDIForm);
    Frame->SetBounds(0, 0, 400, 300);
    Frame->Show();
    Pump();
    const HWND Client = Frame->GetClientHandle();
    ASSERT_NE(Client, nullptr);
    EXPECT_EQ(GetParent(Client), Frame->GetHandle());
    TRect CR, FR;
    GetWindowRect(Client, &CR);
    GetClientRect(Frame->GetHandle(), &FR);
    EXPECT_EQ(CR.Width(), FR.Width()) << "filling the frame's client area";
    EXPECT_EQ(CR.Height(), FR.Height());
    EXPECT_EQ(Frame->GetMDIChildCount(), 0);

    auto* A = new TForm(Application);
    A->SetFormStyle(fsMDIChild);
    A->Show();
    auto* B = new TForm(Application);
    B->SetFormStyle(fsMDIChild);
    B->Show();
    Pump();
    EXPECT_EQ(GetParent(A->GetHandle()), Client);
    EXPECT_TRUE(IsChild(Frame->GetHandle(), B->GetHandle()));
    ASSERT_EQ(Frame->GetMDIChildCount(), 2);
    EXPECT_EQ(Frame->GetMDIChildren(0), A);
    EXPECT_EQ(Frame->GetMDIChildren(1), B);
    // A control on a child takes the focus though the child form itself is
    // never the active window.
    auto* Box = new TBox(B);
    Box->SetParent(B);
    Box->SetBounds(5, 5, 40, 20);
    Box->SetFocus();
    EXPECT_EQ(GetFocus(), Box->GetHandle());
    EXPECT_EQ(B->GetActiveControl(), Box);
    delete A;
    EXPECT_EQ(Frame->GetMDIChildCount(), 1);

    // Without an MDI frame as the main form there is nowhere to put a child.
    Frame->SetFormStyle(fsNormal);
    auto* Orphan = new TForm(Application);
    Orphan->SetFormStyle(fsMDIChild);
    EXPECT_THROW(Orphan->HandleNeeded(), EInvalidOperation);
    delete Orphan;
}

// ------------------------------------------------------------------ owned forms
namespace {
// A window kept above the form that owns it.
class TOwnedWindow : public TForm {
    K_CLASS(TOwnedWindow, TForm)
public:
    using TForm::TForm;

protected:
    void CreateParams(TCreateParams& Params) override {
        TForm::CreateParams(Params);
        Params.WndParent = static_cast<TWinControl*>(Owner())->GetHandle();
    }
};
} // namespace

TEST_F(TVclTest, AFormFreeingItsOwnedWindowDoesNotBecomeActiveAgain) {
    // The owned window, shown and active, goes with its owner; hiding it
    // hands the focus back to the owner while that is being freed.
    auto* Owner = new TForm(nullptr);
    Owner->SetBounds(0, 0, 200, 150);
    Owner->Show();
    auto* Owned = new TOwnedWindow(Owner);
    Owned->SetBounds(250, 0, 100, 80);
    Owned->Show();
    TestPumpMessages();
    EXPECT_EQ(Owned, Screen->GetActiveForm());
    Owner->Free();
    TestPumpMessages();
    EXPECT_EQ(nullptr, Screen->GetActiveForm());
    EXPECT_EQ(nullptr, Screen->GetActiveControl());
}

namespace {
// A sizeable tool window made without a form resource that floats above
// the window whose handle it is given and belongs to it.
class TFloatingToolWindow : public TCustomForm {
    K_CLASS(TFloatingToolWindow, TCustomForm)
public:
    TFloatingToolWindow(TWinControl* AOwnerWindow) : TCustomForm(nullptr), FOwnerWindow(AOwnerWindow) {
        SetBorderStyle(bsSizeToolWin);
    }

protected:
    void CreateParams(TCreateParams& Params) override {
        TCustomForm::CreateParams(Params);
        Params.Style |= WS_POPUP;
        Params.WndParent = FOwnerWindow->GetHandle();
    }

private:
    TWinControl* FOwnerWindow;
};
} // namespace

TEST_F(TVclTest, AToolWindowOwnedByAControlShowsWithoutTakingTheFocus) {
    auto* Main = new TForm(nullptr);
    Main->SetBounds(0, 0, 200, 150);
    auto* Box = new TBox(Main);
    Box->SetBounds(10, 10, 80, 60);
    Box->SetParent(Main);
    Main->Show();
    Box->SetFocus();
    TestPumpMessages();
    ASSERT_EQ(GetFocus(), Box->GetHandle());
    auto* Tool = new TFloatingToolWindow(Box);
    Tool->SetBounds(220, 0, 120, 160);
    const HWND W = Tool->GetHandle();
    const auto Style = GetWindowLongPtr(W, GWL_STYLE), ExStyle = GetWindowLongPtr(W, GWL_EXSTYLE);
    EXPECT_TRUE(Style & WS_POPUP);
    EXPECT_EQ(Style & (WS_CAPTION | WS_THICKFRAME), WS_CAPTION | WS_THICKFRAME) << "a sizeable frame";
    EXPECT_FALSE(Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) << "no minimise or maximise box";
    EXPECT_TRUE(ExStyle & WS_EX_TOOLWINDOW);
    // A child window given as the owner makes its top-level window the owner.
    EXPECT_EQ(GetWindow(W, GW_OWNER), Main->GetHandle());
    EXPECT_FALSE(IsWindowVisible(W));
    ShowWindow(W, SW_SHOWNOACTIVATE);
    TestPumpMessages();
    EXPECT_TRUE(IsWindowVisible(W));
    EXPECT_EQ(GetActiveWindow(), Main->GetHandle());
    EXPECT_EQ(GetFocus(), Box->GetHandle());
    Tool->Free();
    Main->Free();
    TestPumpMessages();
}

// A path such as "frmMain.tbBm" reaches another form's components: the
// global lookup finds the screen's forms by name, in any case, and forgets
// a form once it is gone.
TEST_F(TVclTest, TheGlobalLookupFindsTheScreensFormsByName) {
    TForm* Main = NewForm();
    Main->SetName("frmMain");
    auto* Table = new TTimer(Main);
    Table->SetName("tbBm");
    TForm* Other = NewForm();
    Other->SetName("frmTisk");
    EXPECT_EQ(Main, FindGlobalComponent("frmMain"));
    EXPECT_EQ(Main, FindGlobalComponent("FRMMAIN"));
    EXPECT_EQ(Other, FindGlobalComponent("frmTisk"));
    EXPECT_EQ(Table, FindGlobalComponent("frmMain")->FindComponent("tbBm"));
    EXPECT_EQ(nullptr, FindGlobalComponent("tbBm")) << "only forms, not what they own";
    EXPECT_EQ(nullptr, FindGlobalComponent(""));
    Main->Free();
    EXPECT_EQ(nullptr, FindGlobalComponent("frmMain"));
    EXPECT_EQ(Other, FindGlobalComponent("frmTisk"));
}

