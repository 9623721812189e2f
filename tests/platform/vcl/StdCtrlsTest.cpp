/*
 * Drives the standard controls on a form the way a user would and checks what comes back. A
 * typical test creates controls, shows the form, injects keys or clicks in screen coordinates,
 * pumps the message queue, and then compares properties, message results, event logs or window
 * pixels. The pump between input and check matters, because keys, clicks and repaints take effect
 * while messages are processed. Notifications are also observed where they pass through the parent
 * window, by wrapping the form's window procedure and handing each message on to the old one.
 * Steps inside a test build on each other, so moving one usually changes the values expected after
 * it.
 */
#include "VclTestSupport.h"

#include "platform/os/CodePage.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Headless.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <fstream>
#include <sstream>

#include <algorithm>
#include <set>

using Strings = std::vector<std::string>;

namespace {
// Adds only a coordinate helper to the shared form fixture, which supplies the form, the clock and
// the message pump.
struct TStdFixture : TVclFormTest {
    // Converts a point in a control's client area to the screen coordinates that the mouse helpers
    // take, so tests can aim at rows and glyphs without knowing where the form stands.
    TPoint At(TControl* C, int X, int Y) { return C->ClientToScreen(TPoint{X, Y}); }
};
} // namespace

// The box is 80 pixels high with a 2-pixel edge above and below, which leaves 76 for items of 20:
// three whole rows and 16 pixels of a fourth. That is why four indices are expected in each paint.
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
    // Comparing the whole vector also proves the order and that each item is drawn once; a second
    // paint would append the indices again and fail here.
    EXPECT_EQ(Drawn, (std::vector<int>{0, 1, 2, 3}));
    // Inside the sunken edge (2 pixels) and left of the vertical scroll bar (16).
    int W = L->GetClientWidth();
    EXPECT_EQ(W, 100 - 4 - 16);
    EXPECT_EQ(Rects[1], (TRect{0, 20, W, 40}));
    // Emptied before the scroll so that what follows holds the repaint's items alone.
    Drawn.clear();
    L->SetTopIndex(10);
    Application->ProcessMessages();
    EXPECT_EQ(Drawn, (std::vector<int>{10, 11, 12, 13}));
    // With item 10 on top, y = 45 lies in row 45 / 20 = 2, hence item 12. ItemRect is the inverse:
    // (12 - 10) * 20 gives the top at 40.
    EXPECT_EQ(L->ItemAtPos(TPoint{5, 45}, true), 12);
    EXPECT_EQ(L->ItemRect(12), (TRect{0, 40, W, 60}));
    // A click selects; the selected item is drawn with its state.
    TOwnerDrawState StateOf11;
    // The handler is replaced before the click, so the state kept is the one passed when item 11
    // is redrawn as selected and focused.
    L->OnDrawItem = [&](TWinControl*, Integer Index, TRect, TOwnerDrawState S) {
        if (Index == 11) StateOf11 = S;
    };
    // y = 25 is in the second visible row, which is item 11 while the top index is 10.
    TPoint P = At(L, 5, 25);
    TestClick(P.x, P.y);
    Application->ProcessMessages();
    EXPECT_EQ(L->GetItemIndex(), 11);
    EXPECT_TRUE(StateOf11.Contains(odSelected));
    EXPECT_TRUE(StateOf11.Contains(odFocused));
    // The list-box messages the editors send.
    EXPECT_EQ(L->Perform(LB_GETCURSEL, 0, 0), 11);
    // Item 2 lies above the view that starts at item 10, so selecting it scrolls up until it is
    // the first row.
    L->Perform(LB_SETCURSEL, 2, 0);
    EXPECT_EQ(L->GetItemIndex(), 2);
    EXPECT_EQ(L->GetTopIndex(), 2);
    // The answer is the new item's index: after items 0 to 29 it is 30, and the count becomes 31.
    EXPECT_EQ(L->Perform(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("last")), 30);
    EXPECT_EQ(L->Perform(LB_GETCOUNT, 0, 0), 31);
    EXPECT_EQ(L->Perform(LB_DELETESTRING, 99, 0), LB_ERR);
}

// One edit is taken through typing, selection, undo, limits and the reading messages. Each block
// starts from the text the previous one left, so the sequence cannot be reordered freely.
TEST_F(TStdFixture, TypingIntoAnEditChangesItsText) {
    auto* E = new TEdit(Form);
    E->SetBounds(10, 10, 150, 21);
    E->SetParent(Form);
    int Changes = 0;
    E->OnChange = [&](TObject*) { ++Changes; };
    Form->Show();
    Application->ProcessMessages();
    // No SetFocus is called: the edit is the form's only control here and receives the focus when
    // the form is shown.
    EXPECT_TRUE(E->Focused());
    // Keys are given as virtual key codes, which for letters are the capitals. Without Shift they
    // arrive as lower-case characters, hence "kel".
    for (WORD K : {WORD('K'), WORD('E'), WORD('L')})
        TestKeyPress(K);
    Application->ProcessMessages();
    EXPECT_EQ(E->GetText(), "kel");
    EXPECT_EQ(Changes, 3);
    EXPECT_TRUE(E->GetModified());
    // The caret goes from 3 to 2, and Backspace then removes the "e" before it, leaving "kl" with
    // the caret at 1.
    TestKeyPress(VK_LEFT);
    TestKeyPress(VK_BACK);
    Application->ProcessMessages();
    EXPECT_EQ(E->GetText(), "kl");
    EXPECT_EQ(E->GetSelStart(), 1);
    // Selection and the edit messages.
    E->Perform(EM_SETSEL, 0, -1);
    EXPECT_EQ(E->GetSelText(), "kl");
    // The replacement covers the whole selected text and leaves an empty selection behind the six
    // new characters, so both ends read 6 below.
    E->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("Keldro"));
    EXPECT_EQ(E->GetText(), "Keldro");
    // Started at 9, a value the edit would not answer, so that an output left unwritten fails the
    // checks.
    DWORD A = 9, B = 9;
    E->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&A), reinterpret_cast<LPARAM>(&B));
    EXPECT_EQ(A, 6u);
    EXPECT_EQ(B, 6u);
    // Undo takes the replacement back as one step and restores the selected text it removed.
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
    // A negative font height is a character height, and a cell is half of it rounded up: -13 gives
    // (13 + 1) / 2 = 7, and -11 gives 6.
    EXPECT_EQ(GET_X_LPARAM(P2) - GET_X_LPARAM(P1),
              E->GetFont()->GetHeight() < 0 ? (-E->GetFont()->GetHeight() + 1) / 2 : 7);
    // The text has three characters, so position 9 does not exist and the answer is -1 rather than
    // a point.
    EXPECT_EQ(E->Perform(EM_POSFROMCHAR, 9, 0), -1);
    char Buf[8];
    // The result counts the characters copied without the terminating null, so "klx" gives 3
    // although the buffer holds 8.
    EXPECT_EQ(E->Perform(WM_GETTEXT, sizeof(Buf), reinterpret_cast<LPARAM>(Buf)), 3);
}

// The room for new text is MaxLength minus the characters that stay. With five characters, a limit
// of 5 and two selected, 5 - (5 - 2) = 2 may be put in; with nothing selected the room is 0 and
// the key is refused.
TEST_F(TStdFixture, TypingOverASelectionInAFullEditReplacesTheSelection) {
    auto* E = new TEdit(Form);
    E->SetBounds(10, 10, 150, 21);
    E->SetParent(Form);
    Form->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(E->Focused());
    E->SetMaxLength(5);
    // The selection's room counts: what replaces it may be as long.
    struct TCase {
        const char* What;
        Integer SelStart, SelLength;
        const char* Typed; // keys, or null to paste Pasted
        const char* Pasted;
        const char* After;
    };
    // In the two-key case the first key replaces both selected characters, giving "xcde", and the
    // second fits into the place still free. The paste has room for two, so "Z" is cut off; its
    // letters stay capital because pasted text passes through no key translation.
    const TCase Cases[] = {
        {"a key over two characters", 1, 2, "X", nullptr, "axde"},
        {"a key over one character", 4, 1, "X", nullptr, "abcdx"},
        {"two keys over two characters", 0, 2, "XY", nullptr, "xycde"},
        {"a key with nothing selected", 2, 0, "X", nullptr, "abcde"},
        {"a paste longer than the selection", 1, 2, nullptr, "XYZ", "aXYde"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // Set anew for each case, since the case before has changed both the text and the
        // selection.
        E->SetText("abcde");
        E->SetSelStart(C.SelStart);
        E->SetSelLength(C.SelLength);
        if (C.Typed) {
            // Each character serves directly as a virtual key code, so Typed may hold capital
            // letters or digits only; a lower-case letter would name some other key.
            for (const char* K = C.Typed; *K; ++K)
                TestKeyPress(static_cast<WORD>(*K));
            Application->ProcessMessages();
        } else {
            Clipboard()->SetAsText(C.Pasted);
            E->PasteFromClipboard();
        }
        EXPECT_EQ(E->GetText(), C.After);
    }
}

// The same dialog is run twice, once ended by Return and once by Escape. Neither button ever has
// the focus, so the keys must reach them through their Default and Cancel settings.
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
    // Puts the check box first in the tab order although it was created last, so it has the focus
    // when the dialog opens and Space lands on it.
    Check->SetTabOrder(0);
    int Clicks = 0;
    Check->OnClick = [&](TObject*) { ++Clicks; };
    // Captured by reference in OnActivate, so filling it before each ShowModal decides what is
    // typed in that run.
    std::vector<WORD> Keys;
    // The keys are typed once the dialog has the focus; a timer ends a run
    // that the keys failed to end.
    Dlg->OnActivate = [&](TObject*) {
        for (WORD K : Keys)
            TestKeyPress(K);
    };
    auto* Guard = new TTimer(Dlg);
    Guard->SetInterval(5000);
    // mrAbort is neither of the results expected below, so a run that ends this way fails its
    // check after five seconds instead of blocking the whole test program.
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
    // With the third state allowed, one Toggle from unchecked goes to grayed and not straight to
    // checked.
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
    // Gives the other edit the initial focus. If the label's own edit had it from the start, the
    // accelerator check below would pass without the label doing anything.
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
    // The caption marks a capital "N" and the message carries a small "n", so the match ignores
    // case. The result 1 says the label took the key, which then moved the focus to its linked
    // edit.
    EXPECT_EQ(Form->Perform(CM_DIALOGCHAR, 'n', 0), 1);
    EXPECT_TRUE(E->Focused());
    // A static text is a window with the caption.
    auto* S = new TStaticText(Form);
    S->SetParent(Form);
    S->SetCaption("5.0 V");
    S->GetFont()->SetColor(clRed);
    EXPECT_EQ(S->GetCaption(), "5.0 V");
    // Unlike a TLabel, which is painted by its parent, a static text needs a window handle of its
    // own.
    EXPECT_TRUE(S->HandleAllocated());
}

TEST_F(TStdFixture, ADoubledAmpersandIsNoAccelerator) {
    // "&&" shows one ampersand: the character after it is not underlined and
    // its key does nothing; the real accelerator still works.
    auto* E = new TEdit(Form);
    E->SetBounds(100, 10, 100, 21);
    E->SetParent(Form);
    auto* L = new TLabel(Form);
    L->SetParent(Form);
    L->SetBounds(10, 10, 10, 10);
    L->SetCaption("&Fish&&Chips");
    L->SetFocusControl(E);
    auto* R = new TRadioButton(Form);
    R->SetParent(Form);
    R->SetBounds(10, 50, 100, 20);
    R->SetCaption("&Salt&&Vinegar");
    Form->Show();
    Application->ProcessMessages();
    struct TCase {
        TControl* Control;
        char Key;
        LRESULT Taken;
    };
    // The refused keys are tried first, then the real accelerators. The label's "f" sends the
    // focus to the edit, and the radio button's "s" comes last, so the focus and the check found
    // below can only come from that key.
    const TCase Cases[] = {{L, 'c', 0}, {R, 'v', 0}, {L, 'f', 1}, {R, 's', 1}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(1, C.Key));
        EXPECT_EQ(C.Control->Perform(CM_DIALOGCHAR, static_cast<WPARAM>(C.Key), 0), C.Taken);
    }
    EXPECT_TRUE(R->Focused());
    EXPECT_TRUE(R->GetChecked());
}

// Follows two added lines from the change event through the saved file to the drawn pixels. The
// second line is wider than the control on purpose: it must count and be saved as one line.
TEST_F(TStdFixture, RichEditKeepsPlainLinesAndSavesThem) {
    auto* R = new TRichEdit(Form);
    R->SetBounds(10, 10, 200, 100);
    R->SetParent(Form);
    R->GetFont()->SetColor(clRed);
    R->SetPlainText(true);
    int Changes = 0;
    R->OnChange = [&](TObject*) { ++Changes; };
    R->GetLines()->Add("12.12.2026 10:00:01 connected");
    R->GetLines()->Add("a line far longer than the control is wide, which stays one line");
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(R->GetLines()->GetCount(), 2);
    std::string Path = "/tmp/keldro_h14_richedit.txt";
    R->GetLines()->SaveToFile(Path);
    // Opened as binary so that the carriage returns are compared as written; the saved text ends
    // each line with CR LF, the last one included.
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
    // Looks along one pixel row through the first line and stops at the first red pixel, so the
    // check does not depend on the exact shape of a letter.
    for (int X = 2; X < 60 && !Red; ++X)
        Red = TestWindowPixel(R->GetHandle(), X, 6) == static_cast<COLORREF>(clRed);
    EXPECT_TRUE(Red);
}

// ------------------------------------------------------------------ edit
TEST_F(TStdFixture, EditMarginsPositionsCaseAndPassword) {
    auto* E = new TEdit(Form);
    E->SetBounds(10, 10, 150, 21);
    E->SetParent(Form);
    Form->Show();
    Pump();
    E->SetText("abcdef");
    int X0 = GET_X_LPARAM(E->Perform(EM_POSFROMCHAR, 0, 0));
    // The character width is measured from two neighbouring positions, so the expectations below
    // hold for whatever fixed width the font has.
    int CW = GET_X_LPARAM(E->Perform(EM_POSFROMCHAR, 1, 0)) - X0;
    ASSERT_GT(CW, 0);
    // EM_SETMARGINS moves the text; EM_GETMARGINS answers both.
    E->Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(10, 3));
    EXPECT_EQ(GET_X_LPARAM(E->Perform(EM_POSFROMCHAR, 0, 0)), 10);
    EXPECT_EQ(E->Perform(EM_GETMARGINS, 0, 0), MAKELPARAM(10, 3));
    // Only the left flag is given, so the 99 in the high word is ignored and the right margin
    // stays 3. With the left margin at 0, character 2 stands at exactly two widths.
    E->Perform(EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(0, 99));
    EXPECT_EQ(GET_X_LPARAM(E->Perform(EM_POSFROMCHAR, 2, 0)), 2 * CW);
    EXPECT_EQ(HIWORD(E->Perform(EM_GETMARGINS, 0, 0)), 3);
    // EM_CHARFROMPOS: the nearest boundary (low word), the line (high word).
    struct TCase {
        int X;
        WORD Char;
    };
    // A point belongs to the nearer boundary: just short of half a width is still 0, just past it
    // is 1. A point far to the right of the text gives the last boundary, 6 for "abcdef".
    for (TCase C : std::vector<TCase>{{0, 0}, {CW / 2 - 1, 0}, {CW / 2 + 1, 1}, {3 * CW, 3}, {500, 6}}) {
        SCOPED_TRACE(C.X);
        LRESULT R = E->Perform(EM_CHARFROMPOS, 0, MAKELPARAM(static_cast<WORD>(C.X), 5));
        EXPECT_EQ(LOWORD(R), C.Char);
        EXPECT_EQ(HIWORD(R), 0);
    }
    // Typing follows CharCase; the password character hides the text from
    // the clipboard too.
    E->Clear();
    // The keys would arrive as "kel"; the edit converts them as they are typed, which is why the
    // stored text is in capitals.
    E->SetCharCase(ecUpperCase);
    E->SetFocus();
    Pump();
    for (WORD K : {WORD('K'), WORD('E'), WORD('L')})
        TestKeyPress(K);
    Pump();
    EXPECT_EQ(E->GetText(), "KEL");
    E->SetPasswordChar('*');
    EXPECT_EQ(E->Perform(EM_GETPASSWORDCHAR, 0, 0), '*');
    // A known text is placed on the clipboard first. Finding it unchanged shows that the copy was
    // suppressed, where an empty clipboard would leave that open.
    Clipboard()->SetAsText("before");
    E->SelectAll();
    E->CopyToClipboard();
    EXPECT_EQ(Clipboard()->GetAsText(), "before");
}

namespace {
// A one-line edit whose window style aligns its text.
struct TAlignedEdit : TEdit {
    // The style is stored only after the base constructor has finished, so the window must not be
    // created before then. The test meets this by setting the parent after construction.
    explicit TAlignedEdit(TComponent* AOwner, DWORD AStyle) : TEdit(AOwner), FStyle(AStyle) {}
    void CreateParams(TCreateParams& Params) override {
        TEdit::CreateParams(Params);
        // Added after the base class has filled the parameters, so its own styles are kept.
        // ES_LEFT is zero and adds nothing.
        Params.Style |= FStyle;
    }
    DWORD FStyle;
};
} // namespace

TEST_F(TStdFixture, OneLineEditAlignsByItsWindowStyle) {
    const struct {
        DWORD Style;
        int Share; // of the free room before the text, in halves
    } Cases[] = {{ES_LEFT, 0}, {ES_CENTER, 1}, {ES_RIGHT, 2}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Style);
        auto* E = new TAlignedEdit(Form, C.Style);
        E->SetBounds(10, 10, 150, 21);
        E->SetParent(Form);
        Form->Show();
        Pump();
        // Fixes the margins at 0 and 1 so that the free room can be calculated exactly below.
        E->Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 1));
        E->SetText("ab");
        const int Start = GET_X_LPARAM(E->Perform(EM_POSFROMCHAR, 0, 0));
        const int End = GET_X_LPARAM(E->Perform(EM_POSFROMCHAR, 2, 0));
        // The free room is the client width less the right margin and the text's width. If the
        // client were 146 wide and the text 12, Room would be 133: centred text starts at 66 and
        // right-aligned text at 133.
        const int Room = E->GetClientWidth() - 1 - (End - Start);
        EXPECT_EQ(Start, C.Share == 0 ? 0 : (C.Share == 1 ? Room / 2 : Room));
        // The position of a point follows the same offset.
        EXPECT_EQ(LOWORD(E->Perform(EM_CHARFROMPOS, 0, MAKELPARAM(static_cast<WORD>(Start), 5))), 0);
        // Removes the edit before the next style is tried, since each pass creates one at the same
        // place on the same form.
        delete E;
    }
}

// The expected text is computed by the same conversion there and back that the option stands for,
// rather than written out, so the test does not fix which substitute the lost character gets.
TEST_F(TStdFixture, OemConvertKeepsOnlyCharactersBothCodePagesHave) {
    auto* E = new TEdit(Form);
    E->SetBounds(10, 10, 150, 21);
    E->SetParent(Form);
    Form->Show();
    Pump();
    const AnsiString Typed = "a\x80\xE9";
    AnsiString Expected = Typed;
    // Both conversions run in place, on the same buffer and for an explicit length, so the string
    // keeps its three bytes and the positions compared below stay aligned.
    CharToOemBuffA(Expected.data(), Expected.data(), static_cast<DWORD>(Expected.size()));
    OemToCharBuffA(Expected.data(), Expected.data(), static_cast<DWORD>(Expected.size()));
    // Checks the test's own premise: if the round trip lost nothing, the edit would show the same
    // text with the option on or off.
    ASSERT_NE(Expected, Typed) << "the euro sign has no place in the OEM page";
    EXPECT_EQ(Expected.substr(0, 1), "a");
    EXPECT_EQ(Expected.substr(2), "\xE9") << "e acute survives the round trip";
    E->SetSelText(Typed);
    EXPECT_EQ(E->GetText(), Typed) << "off by default";
    E->Clear();
    E->SetOEMConvert(true);
    EXPECT_TRUE(GetWindowLong(E->GetHandle(), GWL_STYLE) & ES_OEMCONVERT);
    E->SetSelText(Typed);
    EXPECT_EQ(E->GetText(), Expected);
}

namespace {
// An edit that records the clipboard messages it receives.
struct TRecordingEdit : TEdit {
    using TEdit::TEdit;
    void WndProc(TMessage& M) override {
        // The cut, copy, paste and clear messages have consecutive numbers, so one range test
        // catches the four. The message is noted and then still passed on, so the edit goes on
        // working as usual.
        if (M.Msg >= WM_CUT && M.Msg <= WM_CLEAR) Seen.push_back(M.Msg);
        TEdit::WndProc(M);
    }
    std::vector<UINT> Seen;
};
} // namespace

TEST_F(TStdFixture, ClipboardKeysGoThroughTheClipboardMessages) {
    auto* E = new TRecordingEdit(Form);
    E->SetBounds(10, 10, 150, 21);
    E->SetParent(Form);
    Form->Show();
    E->SetFocus();
    Pump();
    E->SetText("abc");
    // The order keeps the edit usable: Ctrl+X empties it, the following Ctrl+V puts "abc" back for
    // the next copy, and the cut by Shift+Delete comes last.
    const struct {
        WORD Modifier, Key;
        UINT Message;
    } Cases[] = {{VK_CONTROL, 'C', WM_COPY},      {VK_CONTROL, 'X', WM_CUT},
                 {VK_CONTROL, 'V', WM_PASTE},     {VK_CONTROL, VK_INSERT, WM_COPY},
                 {VK_SHIFT, VK_INSERT, WM_PASTE}, {VK_SHIFT, VK_DELETE, WM_CUT}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Key);
        E->SelectAll();
        E->Seen.clear();
        TestKey(C.Modifier, true);
        TestKeyPress(C.Key);
        TestKey(C.Modifier, false);
        Pump();
        // Equality with a one-element list also shows that a cut arrives as a single WM_CUT, with
        // no separate copy or clear message passing through the edit.
        EXPECT_EQ(E->Seen, std::vector<UINT>{C.Message});
    }
}

TEST_F(TStdFixture, EditSelectionOnEnterAndWithoutTheFocus) {
    auto* A = new TEdit(Form);
    A->SetBounds(10, 10, 150, 21);
    A->SetParent(Form);
    auto* B = new TEdit(Form);
    B->SetBounds(10, 40, 150, 21);
    B->SetParent(Form);
    Form->Show();
    Pump();
    A->SetText("abcdef");
    B->SetText("xyz");
    // Entering selects the whole text, unless AutoSelect is off.
    for (bool Auto : {true, false}) {
        // The focus goes to the other edit first, because selecting on entry can only be seen when
        // the focus really arrives at B anew.
        A->SetFocus();
        Pump();
        B->SetAutoSelect(Auto);
        // Drops the selection left by the first pass. Without this, the pass with AutoSelect off
        // could find the old three characters still selected.
        B->SetSelStart(1);
        B->SetFocus();
        Pump();
        EXPECT_EQ(B->GetSelLength(), Auto ? 3 : 0) << Auto;
    }
    // A selection shows in the highlight colour only while the edit has the
    // focus, unless HideSelection is off.
    const TPoint P{3, 10};
    const COLORREF Highlight = ColorToRGB(clHighlight);
    for (bool Hide : {true, false}) {
        A->SetHideSelection(Hide);
        A->SetFocus();
        Pump();
        A->SelectAll();
        Pump();
        EXPECT_EQ(GetWindowPixel(A->GetHandle(), P.x, P.y), Highlight) << Hide;
        B->SetFocus();
        Pump();
        // The two sides are compared as booleans: with Hide true the pixel must not have the
        // highlight colour, with Hide false it must.
        EXPECT_EQ(GetWindowPixel(A->GetHandle(), P.x, P.y) == Highlight, !Hide) << Hide;
    }
}

// The edit is only 60 pixels wide so that typing overflows it at the end. The clipboard part comes
// first and works on text set from code.
TEST_F(TStdFixture, EditClipboardUndoAndHorizontalScroll) {
    auto* E = new TEdit(Form);
    E->SetBounds(10, 10, 60, 21);
    E->SetParent(Form);
    Form->Show();
    Pump();
    E->SetFocus();
    Pump();
    E->SetText("hello world");
    E->Perform(EM_SETSEL, 0, 5);
    E->Perform(WM_CUT, 0, 0);
    EXPECT_EQ(Clipboard()->GetAsText(), "hello");
    EXPECT_EQ(E->GetText(), " world");
    // Puts the caret behind the six characters of " world", so the pasted "!" is appended.
    E->SetSelStart(6);
    // Ctrl+V pastes; the first line only in a one-line edit.
    Clipboard()->SetAsText("!\r\nsecond");
    TestKey(VK_CONTROL, true);
    TestKeyPress('V');
    TestKey(VK_CONTROL, false);
    Pump();
    EXPECT_EQ(E->GetText(), " world!");
    EXPECT_EQ(E->Perform(EM_CANUNDO, 0, 0), 1);
    E->Perform(EM_UNDO, 0, 0);
    EXPECT_EQ(E->GetText(), " world");
    // Read-only: nothing typed, cut or pasted.
    E->Perform(EM_SETREADONLY, 1, 0);
    // With the whole text selected, a paste or cut that slipped through would change it visibly;
    // the clipboard still holds the text pasted above.
    E->SelectAll();
    E->Perform(WM_PASTE, 0, 0);
    E->Perform(WM_CUT, 0, 0);
    TestKeyPress('Q');
    Pump();
    EXPECT_EQ(E->GetText(), " world");
    // Turned off again because the typing below has to go in.
    E->Perform(EM_SETREADONLY, 0, 0);
    // Typing past the right edge scrolls: the caret stays inside.
    E->SetSelStart(E->GetText().size());
    for (int I = 0; I < 20; ++I)
        TestKeyPress('W');
    Pump();
    TPoint Caret;
    GetCaretPos(&Caret);
    EXPECT_GE(Caret.x, 0);
    EXPECT_LE(Caret.x, E->GetClientWidth());
    // The first character now stands left of the client area, which shows that the text has
    // scrolled and not merely that the caret was held back at the edge.
    EXPECT_LT(GET_X_LPARAM(E->Perform(EM_POSFROMCHAR, 0, 0)), 0);
    // Home scrolls back.
    TestKeyPress(VK_HOME);
    Pump();
    // Unscrolled, the text starts one pixel inside the client area, so this value means no scroll
    // offset remains.
    EXPECT_EQ(GET_X_LPARAM(E->Perform(EM_POSFROMCHAR, 0, 0)), 1);
}

// ------------------------------------------------------------------ list box
TEST_F(TStdFixture, ListBoxMultiSelectFollowsShiftAndCtrl) {
    auto* L = new TListBox(Form);
    L->SetBounds(10, 10, 120, 200);
    L->SetParent(Form);
    L->SetItemHeight(16);
    for (int I = 0; I < 8; ++I)
        L->GetItems()->Add("item " + std::to_string(I));
    L->SetMultiSelect(true);
    int Clicks = 0;
    L->OnClick = [&](TObject*) { ++Clicks; };
    Form->Show();
    Pump();
    // Clicks inside the row of the given item, with the modifiers held around the click. The row
    // follows from Index * 16 because eight items fit the box and it never scrolls here.
    auto ClickItem = [&](int Index, bool Shift, bool Ctrl) {
        TPoint P = At(L, 5, Index * 16 + 5);
        if (Shift) TestKey(VK_SHIFT, true);
        if (Ctrl) TestKey(VK_CONTROL, true);
        TestClick(P.x, P.y);
        if (Ctrl) TestKey(VK_CONTROL, false);
        if (Shift) TestKey(VK_SHIFT, false);
        // Apart in time: never a double click.
        FClock->Advance(1000);
        Pump();
    };
    auto Selected = [&] {
        std::string S;
        for (int I = 0; I < L->GetCount(); ++I)
            S += L->GetSelected(I) ? 'x' : '.';
        return S;
    };
    struct TStep {
        const char* What;
        bool Extended;
        int Item;
        bool Shift, Ctrl;
        std::string Expected;
        int Clicks;
    };
    // Each step starts from the selection and the anchor left by the one before. Ctrl+click on
    // item 3 removes it but also makes it the anchor, so the Shift+click on item 1 selects 1 to 3
    // and drops the rest. Clicks is a running total, and the repeated plain click leaves it at 6.
    std::vector<TStep> Steps = {
        {"click selects one", true, 2, false, false, "..x.....", 1},
        {"shift extends from the anchor", true, 5, true, false, "..xxxx..", 2},
        {"ctrl adds one", true, 7, false, true, "..xxxx.x", 3},
        {"ctrl removes one", true, 3, false, true, "..x.xx.x", 4},
        {"shift from the new anchor replaces", true, 1, true, false, ".xxx....", 5},
        {"plain click starts over", true, 6, false, false, "......x.", 6},
        {"the same click changes nothing: no OnClick", true, 6, false, false, "......x.", 6},
        {"without extended select a click toggles", false, 0, false, false, "x.....x.", 7},
        {"and toggles back", false, 6, false, false, "x.......", 8},
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.What);
        L->SetExtendedSelect(S.Extended);
        ClickItem(S.Item, S.Shift, S.Ctrl);
        EXPECT_EQ(Selected(), S.Expected);
        EXPECT_EQ(Clicks, S.Clicks);
        EXPECT_EQ(L->GetItemIndex(), S.Item);
    }
    EXPECT_EQ(L->GetSelCount(), 1);
    // Space toggles the focused item; LB_GETSELITEMS lists the selection.
    TestKeyPress(VK_SPACE);
    Pump();
    EXPECT_EQ(Selected(), "x.....x.");
    int Items[8] = {};
    // The buffer's capacity goes in, the number of indices written comes back, and they are listed
    // in ascending order.
    EXPECT_EQ(L->Perform(LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(Items)), 2);
    EXPECT_EQ(Items[0], 0);
    EXPECT_EQ(Items[1], 6);
    EXPECT_EQ(L->Perform(LB_GETSELCOUNT, 0, 0), 2);
    // A first index not above the last selects the range, here 2 to 4. With the order reversed, as
    // in the next call, the range is deselected: 4 and 3 are cleared.
    L->Perform(LB_SELITEMRANGEEX, 2, 4);
    EXPECT_EQ(Selected(), "x.xxx.x.");
    L->Perform(LB_SELITEMRANGEEX, 4, 3);
    EXPECT_EQ(Selected(), "x.x...x.");
    // Item -1 addresses the whole list, and the zero in WParam means deselect.
    L->Perform(LB_SETSEL, 0, -1);
    EXPECT_EQ(Selected(), "........");
}

// Item heights differ, so positions cannot be found by dividing by a fixed height. The drawing
// order, the rectangles, the hit tests and the height message are checked against the same sums of
// measured heights.
TEST_F(TStdFixture, ListBoxVariableHeightsAndMessages) {
    auto* L = new TListBox(Form);
    L->SetBounds(10, 10, 120, 104);
    L->SetParent(Form);
    L->SetStyle(lbOwnerDrawVariable);
    std::vector<int> Measured;
    L->OnMeasureItem = [&](TWinControl*, Integer Index, Integer& Height) {
        Measured.push_back(Index);
        Height = 10 + 10 * (Index % 3); // 10, 20, 30, 10, ...
    };
    std::vector<int> Drawn;
    L->OnDrawItem = [&](TWinControl*, Integer Index, TRect, TOwnerDrawState) { Drawn.push_back(Index); };
    for (const char* S : {"delta", "alpha", "charlie", "bravo", "alpha2", "echo"})
        L->GetItems()->Add(S);
    // Measuring and drawing go through the parent window, as the window
    // messages that the list box reflects back.
    std::vector<std::pair<UINT, UINT>> AtParent; // message, item
    // The old procedure is read while the lambda is being built, before the new one is installed.
    // Calling it for each message is essential: it sends the measure and draw requests back to the
    // list box, which would otherwise neither learn its heights nor draw.
    Form->SetWindowProc([&, Old = Form->GetWindowProc()](TMessage& M) {
        if (M.Msg == WM_MEASUREITEM)
            AtParent.emplace_back(M.Msg, reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam)->itemID);
        if (M.Msg == WM_DRAWITEM) {
            auto* D = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
            EXPECT_EQ(D->CtlType, ODT_LISTBOX);
            EXPECT_EQ(D->hwndItem, L->GetHandle());
            AtParent.emplace_back(M.Msg, D->itemID);
        }
        Old(M);
    });
    Form->Show();
    Pump();
    EXPECT_EQ(std::count_if(AtParent.begin(), AtParent.end(), [](auto& P) { return P.first == WM_DRAWITEM; }),
              6);
    EXPECT_GE(
        std::count_if(AtParent.begin(), AtParent.end(), [](auto& P) { return P.first == WM_MEASUREITEM; }),
        5);
    // 100 pixels of client: 10 + 20 + 30 + 10 + 20, and item 5 in part.
    EXPECT_EQ(Drawn, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    struct TRectCase {
        int Index;
        int Top, Bottom;
    };
    for (TRectCase C :
         std::vector<TRectCase>{{0, 0, 10}, {1, 10, 30}, {2, 30, 60}, {3, 60, 70}, {4, 70, 90}}) {
        SCOPED_TRACE(C.Index);
        TRect R = L->ItemRect(C.Index);
        EXPECT_EQ(R.Top, C.Top);
        EXPECT_EQ(R.Bottom, C.Bottom);
        TRect M;
        EXPECT_EQ(L->Perform(LB_GETITEMRECT, static_cast<WPARAM>(C.Index), reinterpret_cast<LPARAM>(&M)), 1);
        EXPECT_EQ(M, R);
        // Both the first and the last pixel row of an item must belong to it, which pins the
        // borders between items of different height.
        EXPECT_EQ(L->ItemAtPos(TPoint{5, C.Top}, true), C.Index);
        EXPECT_EQ(L->ItemAtPos(TPoint{5, C.Bottom - 1}, true), C.Index);
        EXPECT_EQ(L->Perform(LB_GETITEMHEIGHT, static_cast<WPARAM>(C.Index), 0), C.Bottom - C.Top);
    }
    // Each item is measured once.
    std::vector<int> Once = Measured;
    std::sort(Once.begin(), Once.end());
    // After sorting, std::unique returns the end only when no index occurs twice. A copy is sorted
    // so that the recorded order is left alone.
    EXPECT_EQ(std::unique(Once.begin(), Once.end()), Once.end());
    // The scrolled list starts at the top index.
    L->SetTopIndex(2);
    EXPECT_EQ(L->ItemRect(2).Top, 0);
    // Item 2 is now on top and 30 high, so y = 35 is five pixels into item 3. The message answers
    // the same index in its low word; the zero in the high word says the point is inside the
    // client area.
    EXPECT_EQ(L->ItemAtPos(TPoint{5, 35}, true), 3);
    EXPECT_EQ(L->Perform(LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 35)), MAKELPARAM(3, 0));
    L->SetTopIndex(0);
    // The string messages.
    char Buf[16];
    struct TMsgCase {
        const char* What;
        UINT Msg;
        WPARAM W;
        const char* S;
        LRESULT Expected;
    };
    // A search starts after the index given in WParam, so -1 begins at item 0. From item 4 it runs
    // off the end and comes round to item 1. The selecting case stands last because the item index
    // checked after the loop depends on it.
    std::vector<TMsgCase> Cases = {
        {"text length", LB_GETTEXTLEN, 2, nullptr, 7},
        {"text length out of range", LB_GETTEXTLEN, 9, nullptr, LB_ERR},
        {"prefix search from the start", LB_FINDSTRING, static_cast<WPARAM>(-1), "ALPHA", 1},
        {"prefix search after item 1", LB_FINDSTRING, 1, "alpha", 4},
        {"prefix search wraps round", LB_FINDSTRING, 4, "alpha", 1},
        {"exact search", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "alpha2", 4},
        {"nothing found", LB_FINDSTRING, static_cast<WPARAM>(-1), "zulu", LB_ERR},
        {"select string", LB_SELECTSTRING, static_cast<WPARAM>(-1), "ch", 2},
    };
    for (const TMsgCase& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(L->Perform(C.Msg, C.W, reinterpret_cast<LPARAM>(C.S)), C.Expected);
    }
    EXPECT_EQ(L->GetItemIndex(), 2);
    EXPECT_EQ(L->Perform(LB_GETTEXT, 3, reinterpret_cast<LPARAM>(Buf)), 5);
    EXPECT_STREQ(Buf, "bravo");
    TObject Tag;
    // The item data set by message and the object held by Items are one and the same slot, so
    // either way of reading it returns this address.
    L->Perform(LB_SETITEMDATA, 1, reinterpret_cast<LPARAM>(&Tag));
    EXPECT_EQ(L->GetItems()->GetObject(1), &Tag);
    EXPECT_EQ(L->Perform(LB_GETITEMDATA, 1, 0), reinterpret_cast<LRESULT>(&Tag));
    // The vertical bar comes and goes with the items that do not fit.
    DWORD Style = static_cast<DWORD>(GetWindowLongA(L->GetHandle(), GWL_STYLE));
    EXPECT_TRUE(Style & WS_VSCROLL);
    // Deletes from the end until items 0 and 1 are left. Together they take 30 of the 100 pixels
    // where the six took 120, so the bar is no longer needed.
    while (L->GetCount() > 2)
        L->GetItems()->Delete(L->GetCount() - 1);
    Style = static_cast<DWORD>(GetWindowLongA(L->GetHandle(), GWL_STYLE));
    EXPECT_FALSE(Style & WS_VSCROLL);
}

// ------------------------------------------------------------------ scroll bar
namespace {
const char* CodeName(TScrollCode C) {
    // Indexed by the code's numeric value, so the names must stay in the order of the TScrollCode
    // values and C must be one of these nine.
    static const char* Names[] = {"LineUp", "LineDown", "PageUp", "PageDown", "Position",
                                  "Track",  "Top",      "Bottom", "EndScroll"};
    return Names[C];
}
} // namespace

TEST_F(TStdFixture, ScrollBarParamsAreChecked) {
    auto* S = new TScrollBar(Form);
    struct TCase {
        int Pos, Min, Max;
        bool Throws;
        int Position; // after the call
    };
    // The bar is reused, so a refused call must leave the previous position standing, which is 10
    // in both throwing rows. A position below Min is raised to it, as 5 becomes 10, while one
    // above Max or a Max below Min throws.
    std::vector<TCase> Cases = {
        {0, 0, 100, false, 0},  {50, 10, 60, false, 50}, {5, 10, 60, false, 10},
        {61, 10, 60, true, 10}, {0, 10, 5, true, 10},    {-5, -10, -1, false, -5},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Pos) + " " + std::to_string(C.Min) + " " + std::to_string(C.Max));
        if (C.Throws) {
            try {
                S->SetParams(C.Pos, C.Min, C.Max);
                // Reached only if SetParams returned normally, so a missing exception is reported
                // and not passed over.
                ADD_FAILURE() << "no exception";
            } catch (const EInvalidOperation& E) {
                EXPECT_EQ(E.GetMessage(), "Scrollbar property out of range");
            }
        } else {
            S->SetParams(C.Pos, C.Min, C.Max);
            EXPECT_EQ(S->GetMin(), C.Min);
            EXPECT_EQ(S->GetMax(), C.Max);
        }
        EXPECT_EQ(S->GetPosition(), C.Position);
    }
    // A Min above the position takes the position up with it.
    S->SetParams(0, 0, 100);
    S->SetMin(20);
    EXPECT_EQ(S->GetPosition(), 20);
    // A page larger than the range is refused.
    S->SetParams(0, 0, 9);
    // The range 0 to 9 has ten positions. A page of 11 is therefore refused without changing the
    // old value, and 10 is the largest page accepted.
    S->SetPageSize(11);
    EXPECT_EQ(S->GetPageSize(), 0);
    S->SetPageSize(10);
    EXPECT_EQ(S->GetPageSize(), 10);
    int Changes = 0;
    S->OnChange = [&](TObject*) { ++Changes; };
    S->SetPosition(3);
    // Setting the position it already has raises no second OnChange.
    S->SetPosition(3);
    EXPECT_EQ(Changes, 1);
    // A vertical bar turns round.
    S->SetBounds(0, 0, 121, 16);
    S->SetKind(sbVertical);
    // Turning the bar swaps its width and height: 121 by 16 becomes 16 by 121.
    EXPECT_EQ(S->GetWidth(), 16);
    EXPECT_EQ(S->GetHeight(), 121);
}

TEST_F(TStdFixture, ScrollBarKeysAndMouseScroll) {
    auto* S = new TScrollBar(Form);
    S->SetBounds(10, 10, 200, 16);
    S->SetParent(Form);
    S->SetParams(0, 0, 100);
    S->SetSmallChange(1);
    S->SetLargeChange(10);
    S->SetPageSize(11);
    std::vector<std::string> Log;
    S->OnScroll = [&](TObject*, TScrollCode Code, Integer& Pos) {
        Log.push_back(std::string(CodeName(Code)) + " " + std::to_string(Pos));
    };
    int Changes = 0;
    S->OnChange = [&](TObject*) { ++Changes; };
    // The notifications go up to the parent window and come back reflected.
    std::vector<UINT> AtParent;
    Form->SetWindowProc([&, Old = Form->GetWindowProc()](TMessage& M) {
        // LParam carries the sending bar's window, which keeps this bar's notifications apart from
        // others that reach the form. The scroll code is in the low word of WParam.
        if (M.Msg == WM_HSCROLL && M.LParam == reinterpret_cast<LPARAM>(S->GetHandle()))
            AtParent.push_back(LOWORD(M.WParam));
        Old(M);
    });
    Form->Show();
    Pump();
    S->SetFocus();
    Pump();
    struct TKey {
        WORD Key;
        std::vector<std::string> Log;
        int Position;
    };
    // The keys run in this order from position 0: 1, then 1 + 10 = 11, then 10. At either end an
    // arrow still reports its code and EndScroll, with the position unchanged.
    std::vector<TKey> Keys = {
        {VK_RIGHT, {"LineDown 1", "EndScroll 1"}, 1},
        {VK_NEXT, {"PageDown 11", "EndScroll 11"}, 11},
        {VK_LEFT, {"LineUp 10", "EndScroll 10"}, 10},
        // The last page starts at Max - PageSize + 1.
        {VK_END, {"Bottom 90", "EndScroll 90"}, 90},
        {VK_DOWN, {"LineDown 90", "EndScroll 90"}, 90},
        {VK_HOME, {"Top 0", "EndScroll 0"}, 0},
        {VK_UP, {"LineUp 0", "EndScroll 0"}, 0},
    };
    for (const TKey& K : Keys) {
        SCOPED_TRACE(K.Key);
        Log.clear();
        TestKeyPress(K.Key);
        Pump();
        EXPECT_EQ(Log, K.Log);
        EXPECT_EQ(S->GetPosition(), K.Position);
    }
    // Right, Page Down, Left, End and Home moved the position. Down at 90 and Up at 0 did not, so
    // seven keys raise five changes but 7 * 2 = 14 notifications.
    EXPECT_EQ(Changes, 5);
    EXPECT_EQ(AtParent.size(), 14u);
    // The mouse: arrows, the track, and the thumb dragged.
    TScrollBarLayout L = S->GetLayout();
    ASSERT_TRUE(L.HasThumb);
    EXPECT_EQ(L.UpArrow, (TRect{0, 0, 16, 16}));
    EXPECT_EQ(L.DownArrow, (TRect{184, 0, 200, 16}));
    auto Click = [&](int X) {
        TPoint P = At(S, X, 8);
        TestClick(P.x, P.y);
        FClock->Advance(1000);
        Pump();
    };
    Log.clear();
    Click(190);
    EXPECT_EQ(Log, (std::vector<std::string>{"LineDown 1", "EndScroll 1"}));
    Log.clear();
    // x = 150 is on the track to the right of the thumb, so the click moves by a page, from 1 to
    // 11.
    Click(150);
    EXPECT_EQ(Log, (std::vector<std::string>{"PageDown 11", "EndScroll 11"}));
    Log.clear();
    Click(5);
    EXPECT_EQ(Log, (std::vector<std::string>{"LineUp 10", "EndScroll 10"}));
    // The layout is a snapshot and the clicks have moved the thumb, so it is read again before the
    // thumb is grabbed.
    L = S->GetLayout();
    TPoint Grab = At(S, L.Thumb.Left + 2, 8);
    // The distance the thumb can travel. Dragging by this much from position 10 overshoots the
    // end, so the position must stop at 90.
    int Room = L.TrackEnd - L.TrackStart - L.ThumbLength;
    Log.clear();
    TestMouseMove(Grab.x, Grab.y);
    TestMouseButton(true, true, Grab.x, Grab.y);
    Pump(); // the capture is taken before the mouse moves on
    TestMouseMove(Grab.x + Room, Grab.y);
    // Held, the thumb follows the mouse off the bar too.
    TestMouseMove(Grab.x + Room * 2, Grab.y + 40);
    TestMouseButton(true, false, Grab.x + Room * 2, Grab.y + 40);
    Pump();
    // How many Track entries the drag produces is left open, so only the last three entries are
    // compared, and their presence is asserted before indexing from the end.
    ASSERT_GE(Log.size(), 3u);
    EXPECT_EQ(Log[Log.size() - 3], "Track 90");
    EXPECT_EQ(Log[Log.size() - 2], "Position 90");
    EXPECT_EQ(Log.back(), "EndScroll 90");
    EXPECT_EQ(S->GetPosition(), 90);
    // OnScroll may change the position it is given.
    S->OnScroll = [&](TObject*, TScrollCode, Integer& Pos) { Pos = 42; };
    // The reflected message is sent straight to the bar, without passing the parent. The handler's
    // 42 must win over the 89 or so that a line up from 90 would give.
    S->Perform(CN_HSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(S->GetPosition(), 42);
    // Drawn in the classic look: arrows and thumb in the face colour, the
    // track in the scroll-bar colour.
    Pump();
    L = S->GetLayout();
    HWND H = S->GetHandle();
    EXPECT_EQ(TestWindowPixel(H, L.Thumb.Left + L.ThumbLength / 2, 8), GetSysColor(COLOR_BTNFACE));
    // Picks a track pixel that the thumb does not cover: left of the thumb if there is enough
    // track there, otherwise near the right end.
    int TrackX = L.Thumb.Left > L.TrackStart + 2 ? L.TrackStart + 1 : L.TrackEnd - 2;
    // The track's dither: neighbours alternate highlight and scroll-bar colour.
    COLORREF T1 = TestWindowPixel(H, TrackX, 8), T2 = TestWindowPixel(H, TrackX, 9);
    EXPECT_NE(T1, T2);
    for (COLORREF T : {T1, T2})
        EXPECT_TRUE(T == GetSysColor(COLOR_SCROLLBAR) || T == GetSysColor(COLOR_BTNHIGHLIGHT)) << T;
    EXPECT_EQ(TestWindowPixel(H, 3, 3), GetSysColor(COLOR_BTNFACE));
}

// ------------------------------------------------------------------ radio button
namespace {
// An owner-drawn radio button: the style switched to BS_OWNERDRAW, the
// painting done on the reflected WM_DRAWITEM.
class TOwnerRadio : public TRadioButton {
public:
    using TRadioButton::TRadioButton;
    // Copies of the structures, since the one behind LParam belongs to the sender. The device
    // context in a copy is meant for use during the message only; the tests read the other fields.
    std::vector<DRAWITEMSTRUCT> Items;

protected:
    void CreateParams(TCreateParams& Params) override {
        TRadioButton::CreateParams(Params);
        // The button type is a number held in the low style bits, not a set of flags. The old type
        // must be cleared first, or the two numbers would merge.
        Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
    }
    void Dispatch(TMessage& M) override {
        if (M.Msg == CN_DRAWITEM) {
            auto* D = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
            Items.push_back(*D);
            HBRUSH B = CreateSolidBrush(RGB(0, 0, 255));
            FillRect(D->hDC, &D->rcItem, B);
            DeleteObject(B);
            // Marks the item as drawn and returns without the inherited handler, so the fill is
            // this class's whole painting.
            M.Result = 1;
            return;
        }
        TRadioButton::Dispatch(M);
    }
};
} // namespace

TEST_F(TStdFixture, RadioButtonsCheckOneOfTheirGroup) {
    auto* PanelA = new TPanel(Form);
    PanelA->SetBounds(0, 0, 200, 100);
    PanelA->SetParent(Form);
    auto* PanelB = new TPanel(Form);
    PanelB->SetBounds(0, 120, 200, 100);
    PanelB->SetParent(Form);
    std::vector<TRadioButton*> R;
    std::vector<int> Clicks(5, 0);
    for (int I = 0; I < 5; ++I) {
        auto* B = new TRadioButton(Form);
        // Buttons 0 to 2 go on the first panel and 3 and 4 on the second; the parent is what makes
        // a group.
        B->SetParent(I < 3 ? PanelA : PanelB);
        B->SetBounds(10, 10 + 20 * (I % 3), 150, 17);
        B->SetCaption("Choice " + std::to_string(I));
        B->OnClick = [&Clicks, I](TObject*) { ++Clicks[I]; };
        R.push_back(B);
    }
    Form->Show();
    Pump();
    auto States = [&] {
        std::string S;
        for (auto* B : R)
            S += B->GetChecked() ? 'x' : '.';
        return S;
    };
    auto ClickOn = [&](int I) {
        TPoint P = At(R[I], 5, 8);
        TestClick(P.x, P.y);
        FClock->Advance(1000);
        Pump();
    };
    struct TStep {
        const char* What;
        std::function<void()> Do;
        std::string States;
        std::vector<int> Clicks;
    };
    // Steps build on each other, and Clicks holds running totals. BM_SETCHECK bypasses the group,
    // which is why buttons 3 and 4 may both stay checked. Focusing button 0 from code does not
    // check it; Down then checks 1, and two Ups go to 0 and round to 2.
    std::vector<TStep> Steps = {
        {"a click checks", [&] { ClickOn(1); }, ".x...", {0, 1, 0, 0, 0}},
        {"another unchecks its sibling", [&] { ClickOn(2); }, "..x..", {0, 1, 1, 0, 0}},
        {"the other parent is another group", [&] { ClickOn(4); }, "..x.x", {0, 1, 1, 0, 1}},
        {"a checked one clicked again: no OnClick", [&] { ClickOn(2); }, "..x.x", {0, 1, 1, 0, 1}},
        {"Checked from code runs OnClick too", [&] { R[0]->SetChecked(true); }, "x...x", {1, 1, 1, 0, 1}},
        {"unchecking runs nothing", [&] { R[0]->SetChecked(false); }, "....x", {1, 1, 1, 0, 1}},
        {"BM_SETCHECK sets this one only",
         [&] { R[3]->Perform(BM_SETCHECK, BST_CHECKED, 0); },
         "...xx",
         {1, 1, 1, 0, 1}},
        {"down arrow moves on and checks",
         [&] {
             R[0]->SetFocus();
             TestKeyPress(VK_DOWN);
             Pump();
         },
         ".x.xx",
         {1, 2, 1, 0, 1}},
        {"up arrow wraps round the group",
         [&] {
             TestKeyPress(VK_UP);
             Pump();
             TestKeyPress(VK_UP);
             Pump();
         },
         "..xxx",
         {2, 2, 2, 0, 1}},
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.What);
        S.Do();
        EXPECT_EQ(States(), S.States);
        EXPECT_EQ(Clicks, S.Clicks);
    }
    EXPECT_EQ(R[3]->Perform(BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(R[1]->Perform(BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    EXPECT_TRUE(R[2]->Focused());
    // The checked one is the tab stop of its group.
    EXPECT_TRUE(R[2]->GetTabStop());
    EXPECT_FALSE(R[1]->GetTabStop());
    // Drawn: the dot in the glyph's middle when checked, none when not.
    HWND H2 = R[2]->GetHandle(), H1 = R[1]->GetHandle();
    TRect G = R[2]->GlyphRect();
    // The centre of the glyph is covered by the dot when checked and shows the window colour when
    // not, so one pixel tells the states apart.
    int CX = (G.Left + G.Right) / 2, CY = (G.Top + G.Bottom) / 2;
    EXPECT_EQ(TestWindowPixel(H2, CX, CY), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(TestWindowPixel(H1, CX, CY), GetSysColor(COLOR_WINDOW));
}

TEST_F(TStdFixture, OwnerDrawnRadioButtonIsPaintedThroughItsParent) {
    auto* B = new TOwnerRadio(Form);
    B->SetBounds(10, 10, 100, 17);
    B->SetParent(Form);
    B->SetCaption("Owner");
    Form->Show();
    Pump();
    ASSERT_FALSE(B->Items.empty());
    DRAWITEMSTRUCT D = B->Items.back();
    EXPECT_EQ(D.CtlType, ODT_BUTTON);
    EXPECT_EQ(D.hwndItem, B->GetHandle());
    EXPECT_EQ(D.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(D.rcItem, (TRect{0, 0, 100, 17}));
    EXPECT_FALSE(D.itemState & ODS_CHECKED);
    EXPECT_EQ(TestWindowPixel(B->GetHandle(), 50, 8), static_cast<COLORREF>(RGB(0, 0, 255)));
    // Cleared so that the last entry below must come from the repaint that the new state causes.
    B->Items.clear();
    B->SetChecked(true);
    Pump();
    ASSERT_FALSE(B->Items.empty());
    EXPECT_TRUE(B->Items.back().itemState & ODS_CHECKED);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(B->GetHandle(), GWL_STYLE)) & BS_TYPEMASK, BS_OWNERDRAW);
}

TEST_F(TStdFixture, EachOwnerDrawnButtonOfAParentDrawsItsOwnItems) {
    // Siblings share the parent's WM_DRAWITEM: each must get only its own
    // items, whatever other windowed controls the parent holds.
    auto* A = new TOwnerRadio(Form);
    A->SetBounds(10, 10, 100, 17);
    A->SetParent(Form);
    auto* B = new TOwnerRadio(Form);
    B->SetBounds(10, 40, 100, 17);
    B->SetParent(Form);
    auto* Plain = new TRadioButton(Form);
    Plain->SetBounds(10, 70, 100, 17);
    Plain->SetParent(Form);
    Form->Show();
    Pump();
    // Checks the window recorded with each item as well as a pixel, so a control that drew a
    // sibling's item would be caught even if its own surface looked right.
    for (TOwnerRadio* R : {A, B}) {
        ASSERT_FALSE(R->Items.empty());
        for (const DRAWITEMSTRUCT& D : R->Items)
            EXPECT_EQ(D.hwndItem, R->GetHandle());
        EXPECT_EQ(TestWindowPixel(R->GetHandle(), 50, 8), static_cast<COLORREF>(RGB(0, 0, 255)));
    }
}

TEST_F(TStdFixture, VirtualListBoxAsksForItsTexts) {
    auto* L = new TListBox(Form);
    L->SetBounds(10, 10, 120, 84);
    L->SetParent(Form);
    L->SetStyle(lbVirtual);
    std::vector<int> Asked;
    L->OnData = [&](TWinControl*, Integer Index, AnsiString& Data) {
        Asked.push_back(Index);
        Data = "row " + std::to_string(Index);
    };
    L->SetCount(1000);
    EXPECT_EQ(L->GetCount(), 1000);
    // The count is kept apart from Items: a virtual list stores no texts and fetches each through
    // OnData when needed.
    EXPECT_EQ(L->GetItems()->GetCount(), 0);
    Form->Show();
    Pump();
    // Only the rows in view (80 pixels of 16) are asked for.
    EXPECT_EQ(Asked, (std::vector<int>{0, 1, 2, 3, 4}));
    char Buf[16];
    EXPECT_EQ(L->Perform(LB_GETTEXT, 500, reinterpret_cast<LPARAM>(Buf)), 7);
    EXPECT_STREQ(Buf, "row 500");
    EXPECT_EQ(L->Perform(LB_GETTEXTLEN, 1000, 0), LB_ERR);
    // Selecting far below scrolls so that the item is the last one in view.
    L->SetItemIndex(600);
    // Five rows fit, so item 600 is the last in view when the top is 600 - 5 + 1 = 596.
    EXPECT_EQ(L->GetTopIndex(), 596);
    L->Perform(LB_SETTOPINDEX, 990, 0);
    // Cleared after the texts fetched for the message above, so that only the repaint from item
    // 990 is recorded; five rows end at 994.
    Asked.clear();
    Pump();
    EXPECT_EQ(Asked.front(), 990);
    EXPECT_EQ(Asked.back(), 994);
}

namespace {
// A radio button that lets a click through only while Allow is set (as a
// radio group does for a group that cannot be modified).
class TGatedRadio : public TRadioButton {
public:
    using TRadioButton::TRadioButton;
    bool Allow = true;

protected:
    void Dispatch(TMessage& M) override {
        // Returns before the inherited handler, which is where a click becomes a check and an
        // OnClick, so a blocked click leaves both undone.
        if (M.Msg == CN_COMMAND && HIWORD(M.WParam) == BN_CLICKED && !Allow) return;
        TRadioButton::Dispatch(M);
    }
};

// A push button painted through the same reflected draw message as the owner-drawn radio button,
// counting its paints instead of keeping the items.
class TOwnerButton : public TButton {
public:
    using TButton::TButton;
    int Drawn = 0;

protected:
    void CreateParams(TCreateParams& Params) override {
        TButton::CreateParams(Params);
        Params.Style = (Params.Style & ~BS_TYPEMASK) | BS_OWNERDRAW;
    }
    void Dispatch(TMessage& M) override {
        if (M.Msg == CN_DRAWITEM) {
            ++Drawn;
            auto* D = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
            HBRUSH B = CreateSolidBrush(RGB(0, 128, 0));
            FillRect(D->hDC, &D->rcItem, B);
            DeleteObject(B);
            return;
        }
        TButton::Dispatch(M);
    }
};
} // namespace

// Follows a click from the mouse to WM_COMMAND at the parent and back to the control as
// CN_COMMAND, where it takes effect or is held back.
TEST_F(TStdFixture, ButtonClicksGoThroughTheParentAsBnClicked) {
    auto* B = new TButton(Form);
    B->SetBounds(10, 10, 75, 25);
    B->SetParent(Form);
    auto* G = new TGatedRadio(Form);
    G->SetBounds(10, 50, 100, 17);
    G->SetParent(Form);
    auto* O = new TOwnerButton(Form);
    O->SetBounds(10, 80, 75, 25);
    O->SetParent(Form);
    int Clicks = 0, Checks = 0, OwnerClicks = 0;
    B->OnClick = [&](TObject*) { ++Clicks; };
    G->OnClick = [&](TObject*) { ++Checks; };
    O->OnClick = [&](TObject*) { ++OwnerClicks; };
    std::vector<std::pair<HWND, WORD>> Commands;
    Form->SetWindowProc([&, Old = Form->GetWindowProc()](TMessage& M) {
        // For a control's notification, LParam is the control's window and the high word of WParam
        // the notification code.
        if (M.Msg == WM_COMMAND) Commands.emplace_back(reinterpret_cast<HWND>(M.LParam), HIWORD(M.WParam));
        Old(M);
    });
    Form->Show();
    Pump();
    auto ClickOn = [&](TControl* C) {
        TPoint P = At(C, 5, 5);
        TestClick(P.x, P.y);
        FClock->Advance(1000);
        Pump();
    };
    ClickOn(B);
    EXPECT_EQ(Clicks, 1);
    ASSERT_EQ(Commands.size(), 1u);
    EXPECT_EQ(Commands[0].first, B->GetHandle());
    EXPECT_EQ(Commands[0].second, BN_CLICKED);
    // Pressed on the button, released off it: no click.
    TPoint In = At(B, 5, 5), Out = At(B, 5, 60);
    TestMouseMove(In.x, In.y);
    TestMouseButton(true, true, In.x, In.y);
    // The press is handled before the mouse moves, so the button has taken the mouse by the time
    // the release comes from outside.
    Pump();
    TestMouseMove(Out.x, Out.y);
    TestMouseButton(true, false, Out.x, Out.y);
    Pump();
    EXPECT_EQ(Clicks, 1);
    // BM_CLICK clicks as the mouse does.
    B->Perform(BM_CLICK, 0, 0);
    EXPECT_EQ(Clicks, 2);
    // The gate in CN_COMMAND stops the check.
    G->Allow = false;
    ClickOn(G);
    EXPECT_FALSE(G->GetChecked());
    EXPECT_EQ(Checks, 0);
    G->Allow = true;
    ClickOn(G);
    EXPECT_TRUE(G->GetChecked());
    EXPECT_EQ(Checks, 1);
    // An owner-drawn push button: painted by the CN_DRAWITEM handler, clicked as any.
    EXPECT_GT(O->Drawn, 0);
    EXPECT_EQ(TestWindowPixel(O->GetHandle(), 30, 12), static_cast<COLORREF>(RGB(0, 128, 0)));
    ClickOn(O);
    EXPECT_EQ(OwnerClicks, 1);
}

TEST_F(TStdFixture, VerticalScrollBarAndHorizontalListExtent) {
    auto* S = new TScrollBar(Form);
    S->SetKind(sbVertical);
    S->SetBounds(300, 10, 16, 150);
    S->SetParent(Form);
    S->SetParams(5, 0, 10);
    std::vector<UINT> AtParent;
    Form->SetWindowProc([&, Old = Form->GetWindowProc()](TMessage& M) {
        // Both directions are recorded so that a vertical bar reporting with the horizontal
        // message would fail the comparison below.
        if (M.Msg == WM_VSCROLL || M.Msg == WM_HSCROLL) AtParent.push_back(M.Msg);
        Old(M);
    });
    std::vector<TScrollCode> Codes;
    S->OnScroll = [&](TObject*, TScrollCode Code, Integer&) { Codes.push_back(Code); };
    Form->Show();
    Pump();
    TScrollBarLayout L = S->GetLayout();
    EXPECT_FALSE(L.Horizontal);
    EXPECT_EQ(L.DownArrow, (TRect{0, 134, 16, 150}));
    // y = 140 is inside the lower arrow, which takes the last 16 of the 150 pixels; one line moves
    // the position from 5 to 6.
    TPoint P = At(S, 8, 140);
    TestClick(P.x, P.y);
    Pump();
    EXPECT_EQ(S->GetPosition(), 6);
    EXPECT_EQ(Codes, (std::vector<TScrollCode>{scLineDown, scEndScroll}));
    EXPECT_EQ(AtParent, (std::vector<UINT>{WM_VSCROLL, WM_VSCROLL}));
    // A list box wider inside than outside gets a horizontal bar that
    // scrolls its items.
    auto* Lb = new TListBox(Form);
    Lb->SetBounds(10, 10, 120, 100);
    Lb->SetParent(Form);
    Lb->GetItems()->Add("a long item");
    HWND H = Lb->GetHandle();
    EXPECT_FALSE(static_cast<DWORD>(GetWindowLongA(H, GWL_STYLE)) & WS_HSCROLL);
    Lb->SetHorizontalExtent(300);
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLongA(H, GWL_STYLE)) & WS_HSCROLL);
    // A page is one client width, so the item's left edge moves that far out of view.
    Lb->Perform(WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_EQ(Lb->ItemRect(0).Left, -Lb->GetClientWidth());
    // 500 is beyond the content and is held at the extent minus the client width. With a client
    // 116 wide the offset is 300 - 116 = 184, and the item's right edge, 300 - 184, meets the
    // client's.
    Lb->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 500), 0);
    EXPECT_EQ(Lb->ItemRect(0).Left, -(300 - Lb->GetClientWidth()));
    EXPECT_EQ(Lb->ItemRect(0).Right, Lb->GetClientWidth());
    Lb->Perform(WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(Lb->ItemRect(0).Left, 0);
    Lb->SetHorizontalExtent(0);
    EXPECT_FALSE(static_cast<DWORD>(GetWindowLongA(H, GWL_STYLE)) & WS_HSCROLL);
}

// The conversion needs no window, so this runs without the form fixture. No bits must give the
// empty set, and combined bits must give each of their states and nothing else.
TEST(OwnerDrawState, FromTheItemStateBits) {
    struct Case {
        UINT Bits;
        TOwnerDrawState State;
    };
    const Case Cases[] = {
        {0, TOwnerDrawState{}},
        {ODS_SELECTED | ODS_FOCUS, TOwnerDrawState{odSelected, odFocused}},
        {ODS_GRAYED | ODS_DISABLED | ODS_CHECKED, TOwnerDrawState{odGrayed, odDisabled, odChecked}},
    };
    for (const Case& C : Cases)
        EXPECT_TRUE(OwnerDrawStateOf(C.Bits) == C.State) << C.Bits;
}
