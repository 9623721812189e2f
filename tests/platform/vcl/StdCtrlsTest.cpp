#include "VclTestSupport.h"

#include "platform/rtl/Files.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <fstream>
#include <sstream>

#include <set>

using Strings = std::vector<std::string>;

namespace {
struct TStdFixture : TVclTest {
    TForm* Form = nullptr;
    void SetUp() override {
        TVclTest::SetUp();
        Form = new TForm(Application);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(50, 50, 400, 300);
        Form->AfterConstruction();
    }
    TPoint At(TControl* C, int X, int Y) { return C->ClientToScreen(TPoint{X, Y}); }
};
} // namespace

TEST_F(TStdFixture, OwnerDrawnListBoxDrawsTheVisibleItemsOnly) {
    auto* L = new TListBox(Form);
    L->SetBounds(10, 10, 100, 80);
    L->SetParent(Form);
    L->SetStyle(lbOwnerDrawFixed);
    L->SetItemHeight(20);
    for (int I = 0; I < 30; ++I)
        L->GetItems()->Add("item " + std::to_string(I));
    std::vector<int> Drawn;
    std::vector<TRect> Rects;
    L->OnDrawItem = [&](TWinControl*, Integer Index, TRect R, TOwnerDrawState) {
        Drawn.push_back(Index);
        Rects.push_back(R);
    };
    Form->Show();
    Application->ProcessMessages();
    EXPECT_EQ(Drawn, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Rects[1], (TRect{0, 20, 100, 40}));
    Drawn.clear();
    L->SetTopIndex(10);
    Application->ProcessMessages();
    EXPECT_EQ(Drawn, (std::vector<int>{10, 11, 12, 13}));
    EXPECT_EQ(L->ItemAtPos(TPoint{5, 45}, true), 12);
    EXPECT_EQ(L->ItemRect(12), (TRect{0, 40, 100, 60}));
    // A click selects; the selected item is drawn with its state.
    TOwnerDrawState StateOf11;
    L->OnDrawItem = [&](TWinControl*, Integer Index, TRect, TOwnerDrawState S) {
        if (Index == 11) StateOf11 = S;
    };
    TPoint P = At(L, 5, 25);
    TestClick(P.x, P.y);
    Application->ProcessMessages();
    EXPECT_EQ(L->GetItemIndex(), 11);
    EXPECT_TRUE(StateOf11.Contains(odSelected));
    EXPECT_TRUE(StateOf11.Contains(odFocused));
    // The list-box messages the editors send.
    EXPECT_EQ(L->Perform(LB_GETCURSEL, 0, 0), 11);
    L->Perform(LB_SETCURSEL, 2, 0);
    EXPECT_EQ(L->GetItemIndex(), 2);
    EXPECT_EQ(L->GetTopIndex(), 2);
    EXPECT_EQ(L->Perform(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("last")), 30);
    EXPECT_EQ(L->Perform(LB_GETCOUNT, 0, 0), 31);
    EXPECT_EQ(L->Perform(LB_DELETESTRING, 99, 0), LB_ERR);
}

TEST_F(TStdFixture, TypingIntoAnEditChangesItsText) {
    auto* E = new TEdit(Form);
    E->SetBounds(10, 10, 150, 21);
    E->SetParent(Form);
    int Changes = 0;
    E->OnChange = [&](TObject*) { ++Changes; };
    Form->Show();
    Application->ProcessMessages();
    EXPECT_TRUE(E->Focused());
    for (WORD K : {WORD('K'), WORD('E'), WORD('L')})
        TestKeyPress(K);
    Application->ProcessMessages();
    EXPECT_EQ(E->GetText(), "kel");
    EXPECT_EQ(Changes, 3);
    EXPECT_TRUE(E->GetModified());
    TestKeyPress(VK_LEFT);
    TestKeyPress(VK_BACK);
    Application->ProcessMessages();
    EXPECT_EQ(E->GetText(), "kl");
    EXPECT_EQ(E->GetSelStart(), 1);
    // Selection and the edit messages.
    E->Perform(EM_SETSEL, 0, -1);
    EXPECT_EQ(E->GetSelText(), "kl");
    E->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("Keldro"));
    EXPECT_EQ(E->GetText(), "Keldro");
    DWORD A = 9, B = 9;
    E->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&A), reinterpret_cast<LPARAM>(&B));
    EXPECT_EQ(A, 6u);
    EXPECT_EQ(B, 6u);
    E->Undo();
    EXPECT_EQ(E->GetText(), "kl");
    // Limits: length and read-only.
    E->SetMaxLength(3);
    E->SetSelStart(2);
    E->SetSelText("xyz");
    EXPECT_EQ(E->GetText(), "klx");
    E->Perform(EM_SETREADONLY, 1, 0);
    TestKeyPress('Q');
    Application->ProcessMessages();
    EXPECT_EQ(E->GetText(), "klx");
    // Positions of characters follow the fixed metrics (13-pixel font: 7 per character).
    LRESULT P1 = E->Perform(EM_POSFROMCHAR, 1, 0), P2 = E->Perform(EM_POSFROMCHAR, 2, 0);
    EXPECT_EQ(GET_X_LPARAM(P2) - GET_X_LPARAM(P1),
              E->GetFont()->GetHeight() < 0 ? (-E->GetFont()->GetHeight() + 1) / 2 : 7);
    EXPECT_EQ(E->Perform(EM_POSFROMCHAR, 9, 0), -1);
    char Buf[8];
    EXPECT_EQ(E->Perform(WM_GETTEXT, sizeof(Buf), reinterpret_cast<LPARAM>(Buf)), 3);
}

TEST_F(TStdFixture, DefaultAndCancelButtonsEndAModalForm) {
    Form->Show();
    Application->ProcessMessages();
    auto* Dlg = new TForm(Application);
    Dlg->SetBorderStyle(bsDialog);
    Dlg->SetBounds(100, 100, 200, 100);
    Dlg->AfterConstruction();
    auto* Ok = new TButton(Dlg);
    Ok->SetCaption("OK");
    Ok->SetDefault(true);
    Ok->SetModalResult(mrOk);
    Ok->SetBounds(10, 10, 75, 25);
    Ok->SetParent(Dlg);
    auto* Cancel = new TButton(Dlg);
    Cancel->SetCaption("Cancel");
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
    Cancel->SetBounds(100, 10, 75, 25);
    Cancel->SetParent(Dlg);
    auto* Check = new TCheckBox(Dlg);
    Check->SetBounds(10, 50, 100, 17);
    Check->SetParent(Dlg);
    Check->SetTabOrder(0);
    int Clicks = 0;
    Check->OnClick = [&](TObject*) { ++Clicks; };
    std::vector<WORD> Keys;
    // The keys are typed once the dialog has the focus; a timer ends a run
    // that the keys failed to end.
    Dlg->OnActivate = [&](TObject*) {
        for (WORD K : Keys)
            TestKeyPress(K);
    };
    auto* Guard = new TTimer(Dlg);
    Guard->SetInterval(5000);
    Guard->SetOnTimer([&](TObject*) { Dlg->SetModalResult(mrAbort); });
    // Space toggles the focused check box, Return presses the default button.
    Keys = {VK_SPACE, VK_RETURN};
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    EXPECT_TRUE(Check->GetChecked());
    EXPECT_EQ(Clicks, 1);
    Keys = {VK_ESCAPE};
    EXPECT_EQ(Dlg->ShowModal(), mrCancel);
    // Setting the state runs OnClick, as a click does.
    Check->SetChecked(false);
    EXPECT_EQ(Clicks, 2);
    Check->SetAllowGrayed(true);
    Check->Toggle();
    EXPECT_EQ(Check->GetState(), cbGrayed);
    EXPECT_EQ(Check->Perform(BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
}

TEST_F(TStdFixture, LabelsSizeToTheirCaptionAndFocusTheirControl) {
    auto* E = new TEdit(Form);
    E->SetBounds(100, 10, 100, 21);
    E->SetParent(Form);
    auto* Other = new TEdit(Form);
    Other->SetBounds(100, 50, 100, 21);
    Other->SetParent(Form);
    Other->SetTabOrder(0);
    auto* L = new TLabel(Form);
    L->SetParent(Form);
    L->SetBounds(10, 10, 10, 10);
    L->SetCaption("&Name");
    L->SetFocusControl(E);
    // The default font is 11 pixels high: cells 6 wide, four characters
    // (the & prefix is not drawn).
    EXPECT_EQ(L->GetWidth(), 4 * 6);
    EXPECT_EQ(L->GetHeight(), 11);
    Form->Show();
    Application->ProcessMessages();
    EXPECT_TRUE(Other->Focused());
    EXPECT_EQ(Form->Perform(CM_DIALOGCHAR, 'n', 0), 1);
    EXPECT_TRUE(E->Focused());
    // A static text is a window with the caption.
    auto* S = new TStaticText(Form);
    S->SetParent(Form);
    S->SetCaption("5.0 V");
    S->GetFont()->SetColor(clRed);
    EXPECT_EQ(S->GetCaption(), "5.0 V");
    EXPECT_TRUE(S->HandleAllocated());
}

TEST_F(TStdFixture, RichEditKeepsPlainLinesAndSavesThem) {
    auto* R = new TRichEdit(Form);
    R->SetBounds(10, 10, 200, 100);
    R->SetParent(Form);
    R->GetFont()->SetColor(clRed);
    int Changes = 0;
    R->OnChange = [&](TObject*) { ++Changes; };
    R->GetLines()->Add("12.12.2026 10:00:01 connected");
    R->GetLines()->Add("a line far longer than the control is wide, which stays one line");
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(R->GetLines()->GetCount(), 2);
    std::string Path = "/tmp/keldro_h14_richedit.txt";
    R->GetLines()->SaveToFile(Path);
    std::ifstream In(Path, std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    EXPECT_EQ(Text.str(), "12.12.2026 10:00:01 connected\r\na line far longer than the control is wide, "
                          "which stays one line\r\n");
    std::remove(Path.c_str());
    Form->Show();
    Application->ProcessMessages();
    // The first line's text is drawn in the font colour.
    bool Red = false;
    for (int X = 2; X < 60 && !Red; ++X)
        Red = TestWindowPixel(R->GetHandle(), X, 6) == static_cast<COLORREF>(clRed);
    EXPECT_TRUE(Red);
}
