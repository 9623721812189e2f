/*
 * Exercises a multi-line edit control through its properties, its Windows edit messages, and
 * simulated keys and mouse input. A shared fixture builds a fresh memo on a form for each test and
 * gives helpers that type, send messages and measure the character and line size, so expected
 * positions are computed from the font in use. Many tests walk a table of cases. In several of
 * them the rows run on one memo and start from the state the row before left, so their order is
 * part of the expectation. Input that goes through the message queue needs a pump before its
 * result is checked, while messages sent directly answer at once. The last test compares edited
 * layouts with freshly built ones over a repeatable random sequence.
 */
#include "VclTestSupport.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <functional>
#include <string>
#include <vector>

namespace {
// SetUp runs before each test, so no test sees another's text, selection or undo state. The memo
// is created with the form as its owner, and no test here deletes it.
struct TMemoFixture : TVclFormTest {
    TMemo* Memo = nullptr;
    void SetUp() override {
        TVclFormTest::SetUp();
        Memo = new TMemo(Form);
        Memo->SetBounds(10, 10, 200, 100);
        Memo->SetParent(Form);
    }
    void ShowForm() {
        Form->Show();
        Pump();
    }
    // Sends virtual key codes, not characters. The codes of letters equal their upper-case ASCII
    // values, hence the toupper, and with no Shift held they arrive in lower case: "ab\r" gives
    // "ab" and a line break. Only characters whose code is also their key code, such as letters,
    // digits and the blank, can be typed this way; most punctuation cannot. The cast to unsigned
    // char keeps toupper defined for negative char values.
    void Type(const std::string& Keys) {
        for (char C : Keys)
            TestKeyPress(
                static_cast<WORD>(C == '\r' ? VK_RETURN : std::toupper(static_cast<unsigned char>(C))));
        Pump();
    }
    // The modifiers go down before the key and come up after it, in reverse order, so the key is
    // seen with them held and a later press doesn't inherit them.
    void Press(WORD Key, bool Shift = false, bool Ctrl = false) {
        if (Shift) TestKey(VK_SHIFT, true);
        if (Ctrl) TestKey(VK_CONTROL, true);
        TestKeyPress(Key);
        if (Ctrl) TestKey(VK_CONTROL, false);
        if (Shift) TestKey(VK_SHIFT, false);
        Pump();
    }
    // Perform calls the control's message handling directly, without the queue, so the result is
    // there on return and no Pump is needed.
    LRESULT Send(UINT Msg, WPARAM W = 0, LPARAM L = 0) { return Memo->Perform(Msg, W, L); }
    // The layout's figures under the fixed metrics, read through the messages.
    int CharWidth() {
        // Only the text is put back. The memo's content is replaced twice on the way, so measure
        // before setting up a selection or an undo state that the test relies on.
        AnsiString Saved = Memo->GetText();
        Memo->SetText("xx");
        // Taking the difference of two positions cancels the left margin and leaves the advance of
        // a single character.
        int W = GET_X_LPARAM(Send(EM_POSFROMCHAR, 1)) - GET_X_LPARAM(Send(EM_POSFROMCHAR, 0));
        Memo->SetText(Saved);
        return W;
    }
    int LineHeight() {
        AnsiString Saved = Memo->GetText();
        Memo->SetText("a\r\nb");
        // Index 3 is the "b": "a", CR and LF take 0 to 2. The vertical distance to index 0 is
        // therefore one line.
        int H = GET_Y_LPARAM(Send(EM_POSFROMCHAR, 3)) - GET_Y_LPARAM(Send(EM_POSFROMCHAR, 0));
        Memo->SetText(Saved);
        return H;
    }
};
} // namespace

TEST_F(TMemoFixture, LinesAreBoundToTheText) {
    struct TStep {
        const char* What;
        std::function<void(TStrings*)> Do;
        std::string Text;
        int Count;
    };
    // The steps build on each other. They fix how breaks are kept: adding to text that ends in a
    // break writes the new line with its own break, while adding after an unbroken line puts the
    // break in front and none behind, so "x\r\ny" plus "w" gives "x\r\ny\r\nw". A final break does
    // not count as one more line here: "one\r\n" counts 1.
    std::vector<TStep> Steps = {
        {"add to empty", [](TStrings* L) { L->Add("one"); }, "one\r\n", 1},
        {"add", [](TStrings* L) { L->Add("two"); }, "one\r\ntwo\r\n", 2},
        {"insert first", [](TStrings* L) { L->Insert(0, "zero"); }, "zero\r\none\r\ntwo\r\n", 3},
        {"delete middle", [](TStrings* L) { L->Delete(1); }, "zero\r\ntwo\r\n", 2},
        {"put", [](TStrings* L) { L->Put(1, "2"); }, "zero\r\n2\r\n", 2},
        {"text without final break", [](TStrings* L) { L->SetText("x\r\ny"); }, "x\r\ny", 2},
        {"add after an unbroken line", [](TStrings* L) { L->Add("w"); }, "x\r\ny\r\nw", 3},
        {"delete last", [](TStrings* L) { L->Delete(2); }, "x\r\ny\r\n", 2},
        {"clear", [](TStrings* L) { L->Clear(); }, "", 0},
    };
    TStrings* Lines = Memo->GetLines();
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.What);
        S.Do(Lines);
        EXPECT_EQ(Memo->GetText(), S.Text);
        EXPECT_EQ(Lines->GetCount(), S.Count);
    }
    Memo->SetText("alpha\r\nbeta\r\ngamma");
    EXPECT_EQ(Lines->Get(1), "beta");
    EXPECT_EQ(Lines->GetText(), "alpha\r\nbeta\r\ngamma");
    // Three lines have indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_THROW(Lines->Get(3), EStringListError);
    EXPECT_THROW(Lines->Delete(-1), EStringListError);
}

TEST_F(TMemoFixture, LineMessagesAnswerFromTheLayout) {
    Memo->SetWordWrap(false);
    // The offsets used below: "abc" is 0 to 2, its CR and LF 3 and 4, the empty line starts at 5,
    // its break is 5 and 6, and "hello world" runs from 7 to 17, with the end of the text at 18.
    Memo->SetText("abc\r\n\r\nhello world");
    struct TCase {
        const char* What;
        UINT Msg;
        WPARAM W;
        LRESULT Expected;
    };
    // EM_LINEINDEX takes a line number, but EM_LINEFROMCHAR and EM_LINELENGTH take a character
    // index. So the length asked at 9 is that of the whole line holding character 9, which is 11,
    // and not what remains after it. Both characters of a break belong to the line they end.
    std::vector<TCase> Cases = {
        {"line count", EM_GETLINECOUNT, 0, 3},
        {"index of line 0", EM_LINEINDEX, 0, 0},
        {"index of line 1 (empty)", EM_LINEINDEX, 1, 5},
        {"index of line 2", EM_LINEINDEX, 2, 7},
        {"index past the last line", EM_LINEINDEX, 3, -1},
        {"line of char 0", EM_LINEFROMCHAR, 0, 0},
        {"line of the CR", EM_LINEFROMCHAR, 3, 0},
        {"line of the LF", EM_LINEFROMCHAR, 4, 0},
        {"line of char 5", EM_LINEFROMCHAR, 5, 1},
        {"line of char 7", EM_LINEFROMCHAR, 7, 2},
        {"line of the end", EM_LINEFROMCHAR, 18, 2},
        {"length of line 0", EM_LINELENGTH, 0, 3},
        {"length of the empty line", EM_LINELENGTH, 5, 0},
        {"length of the last line", EM_LINELENGTH, 9, 11},
        {"first visible line", EM_GETFIRSTVISIBLELINE, 0, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(Send(C.Msg, C.W), C.Expected);
    }
    // EM_GETLINE: the buffer's first word is its size; no zero is added.
    char Buf[16];
    // The filler shows where the copy stops. With a size of 4 only "hell" is written, and the
    // fifth byte must still be '#', which a terminating zero would have overwritten.
    std::memset(Buf, '#', sizeof(Buf));
    WORD Size = 4;
    std::memcpy(Buf, &Size, sizeof(Size));
    EXPECT_EQ(Send(EM_GETLINE, 2, reinterpret_cast<LPARAM>(Buf)), 4);
    EXPECT_EQ(std::string(Buf, 5), "hell#");
    // -1: the caret's line.
    Memo->SetSelStart(8);
    EXPECT_EQ(Send(EM_LINEINDEX, static_cast<WPARAM>(-1)), 7);
    EXPECT_EQ(Send(EM_LINEFROMCHAR, static_cast<WPARAM>(-1)), 2);
    // The caret position as column and line.
    EXPECT_EQ(Memo->GetCaretPos(), (TPoint{1, 2}));
    Memo->SetCaretPos(TPoint{99, 0});
    EXPECT_EQ(Memo->GetSelStart(), 3);
}

TEST_F(TMemoFixture, WordWrapBreaksAfterBlanksAndInsideLongWords) {
    ShowForm();
    int CW = CharWidth();
    ASSERT_GT(CW, 0);
    // Room for ten characters between the margins (1 each side) inside the
    // sunken edge (2 each side).
    int TenWide = 10 * CW + 2 + 4;
    Memo->SetText("aaaa bbbb cccc dddddddddddddd");
    struct TCase {
        const char* What;
        TScrollStyle Bars;
        bool Wrap;
        std::vector<LRESULT> Starts;
    };
    // "aaaa bbbb " fills the first line, "cccc " the second, and the
    // fourteen-letter word, too wide for a line, breaks inside.
    std::vector<TCase> Cases = {
        {"wrap", ssNone, true, {0, 10, 15, 25}},
        {"wrap beside a vertical bar", ssVertical, true, {0, 10, 15, 25}},
        {"the horizontal bar wins over wrap", ssHorizontal, true, {0}},
        {"no wrap", ssNone, false, {0}},
    };
    // The starts follow from ten characters to a line: "aaaa bbbb " takes 0 to 9, "cccc " takes 10
    // to 14, and the long word begins a new line at 15 instead of filling the five free columns.
    // Ten of its letters fit, so the last four start at 25.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Memo->SetScrollBars(C.Bars);
        Memo->SetWordWrap(C.Wrap);
        // A vertical bar takes its width out of the client area. The memo is widened by as much,
        // so there is still room for ten characters and the same breaks are expected.
        Memo->SetWidth(TenWide + (C.Bars == ssVertical ? GetSystemMetrics(SM_CXVSCROLL) : 0));
        std::vector<LRESULT> Starts;
        for (LRESULT I = 0; I < Send(EM_GETLINECOUNT); ++I)
            Starts.push_back(Send(EM_LINEINDEX, static_cast<WPARAM>(I)));
        EXPECT_EQ(Starts, C.Starts);
    }
    // Lines counts the wrapped lines; its text stays the text.
    Memo->SetScrollBars(ssNone);
    // The last case left wrapping off, so it has to be switched on again here.
    Memo->SetWordWrap(true);
    Memo->SetWidth(TenWide);
    EXPECT_EQ(Memo->GetLines()->GetCount(), 4);
    // The blank at which the line wraps stays part of that line, and no break is added to the text
    // itself.
    EXPECT_EQ(Memo->GetLines()->Get(1), "cccc ");
    EXPECT_EQ(Memo->GetLines()->GetText(), "aaaa bbbb cccc dddddddddddddd");
}

TEST_F(TMemoFixture, KeysMoveTheCaretAndSelectAcrossLines) {
    ShowForm();
    Memo->SetFocus();
    Pump();
    // Each '\r' becomes CR LF in the text. "ab" starts at 0, "cd" at 4 and "xyz" at 8, and the
    // caret ends up at 11, after the last letter.
    Type("ab\rcd\rxyz");
    EXPECT_EQ(Memo->GetText(), "ab\r\ncd\r\nxyz");
    EXPECT_EQ(Memo->GetLines()->GetCount(), 3);
    struct TCase {
        const char* What;
        WORD Key;
        bool Shift, Ctrl;
        Integer SelStart, SelLength;
    };
    // Caret at the end (10).
    std::vector<TCase> Cases = {
        {"up keeps the column", VK_UP, false, false, 6, 0},
        {"up again", VK_UP, false, false, 2, 0},
        {"home", VK_HOME, false, false, 0, 0},
        {"shift+down selects into the next line", VK_DOWN, true, false, 0, 4},
        {"shift+end to the line's end", VK_END, true, false, 0, 6},
        {"left collapses to the start", VK_LEFT, false, false, 0, 0},
        {"end of line", VK_END, false, false, 2, 0},
        {"right steps over the line break", VK_RIGHT, false, false, 4, 0},
        {"left steps back over it", VK_LEFT, false, false, 2, 0},
        {"ctrl+end", VK_END, false, true, 11, 0},
        {"shift+ctrl+home selects all", VK_HOME, true, true, 11, -11},
    };
    // Each key acts on the caret and selection the one before left. From column 3 of "xyz", Up
    // lands on 6, the end of the shorter "cd". The last row shows that SelStart and SelLength are
    // signed from the fixed end: selecting backwards from 11 to 0 reads as 11 and -11, while
    // SelText still gives the text in reading order.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Press(C.Key, C.Shift, C.Ctrl);
        EXPECT_EQ(Memo->GetSelStart(), C.SelStart);
        EXPECT_EQ(Memo->GetSelLength(), C.SelLength);
    }
    EXPECT_EQ(Memo->GetSelText(), "ab\r\ncd\r\nxyz");
    // Backspace at the start of a line joins it to the one above.
    Memo->SetSelStart(4);
    // Index 4 is the start of "cd". One key press takes out both CR and LF, so the caret goes back
    // by two, to 2.
    Press(VK_BACK);
    EXPECT_EQ(Memo->GetText(), "abcd\r\nxyz");
    EXPECT_EQ(Memo->GetSelStart(), 2);
    // Delete before a line break removes the whole break.
    Memo->SetSelStart(4);
    Press(VK_DELETE);
    EXPECT_EQ(Memo->GetText(), "abcdxyz");
    EXPECT_TRUE(Memo->GetModified());
    // Undo takes back the Delete alone. The Backspace before it was a separate edit and stays
    // done.
    Memo->Undo();
    EXPECT_EQ(Memo->GetText(), "abcd\r\nxyz");
}

TEST_F(TMemoFixture, ReturnsAndTabsGoWhereTheFlagsSay) {
    auto* Ok = new TButton(Form);
    Ok->SetBounds(250, 10, 75, 25);
    Ok->SetParent(Form);
    Ok->SetDefault(true);
    int Clicks = 0;
    Ok->OnClick = [&](TObject*) { ++Clicks; };
    // A second control that can take the focus, so that Tab has somewhere to go when the memo does
    // not keep it.
    auto* Other = new TEdit(Form);
    Other->SetBounds(250, 50, 75, 21);
    Other->SetParent(Form);
    ShowForm();
    struct TCase {
        const char* What;
        bool WantReturns, WantTabs;
        WORD Key;
        bool Ctrl;
        std::string Text;
        int Clicks;
        bool MemoKeepsFocus;
    };
    // With returns not wanted, Enter clicks the default button but the focus stays in the memo.
    // Ctrl+Enter still breaks the line and must not click the button.
    std::vector<TCase> Cases = {
        {"Enter breaks the line", true, false, VK_RETURN, false, "\r\n", 0, true},
        {"Enter goes to the default button", false, false, VK_RETURN, false, "", 1, true},
        {"Ctrl+Enter breaks the line all the same", false, false, VK_RETURN, true, "\r\n", 0, true},
        {"Tab moves the focus on", true, false, VK_TAB, false, "", 0, false},
        {"Tab is typed", true, true, VK_TAB, false, "\t", 0, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // Unlike the tables that run on from row to row, each case here starts from an empty memo
        // and a zero count. The focus is set again as well, because the Tab case moves it away.
        Memo->Clear();
        Clicks = 0;
        Memo->SetWantReturns(C.WantReturns);
        Memo->SetWantTabs(C.WantTabs);
        Memo->SetFocus();
        Pump();
        Press(C.Key, false, C.Ctrl);
        EXPECT_EQ(Memo->GetText(), C.Text);
        EXPECT_EQ(Clicks, C.Clicks);
        EXPECT_EQ(Memo->Focused(), C.MemoKeepsFocus);
    }
}

TEST_F(TMemoFixture, SelectionAndTextMessages) {
    Memo->SetText("first\r\nsecond\r\nthird");
    int Changes = 0;
    Memo->OnChange = [&](TObject*) { ++Changes; };
    // EM_SETSEL across a line break; EM_GETSEL in both forms.
    Send(EM_SETSEL, 3, 10);
    // The end index is exclusive: 3 to 10 covers "st", the break at 5 and 6, and "sec" at 7 to 9.
    EXPECT_EQ(Memo->GetSelText(), "st\r\nsec");
    DWORD A = 0, B = 0;
    // EM_GETSEL fills both pointers and also returns the pair packed, with the start in the low
    // word and the end in the high word.
    LRESULT R = Send(EM_GETSEL, reinterpret_cast<WPARAM>(&A), reinterpret_cast<LPARAM>(&B));
    EXPECT_EQ(A, 3u);
    EXPECT_EQ(B, 10u);
    EXPECT_EQ(R, MAKELPARAM(3, 10));
    // EM_REPLACESEL replaces the selection and leaves the caret after it.
    Send(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("ST\r\nSEC"));
    EXPECT_EQ(Memo->GetText(), "firST\r\nSECond\r\nthird");
    // Seven characters were put in at 3, so the caret is at 10. Setting the selection raised no
    // change, and the replacement raised one, even though it spans two lines.
    EXPECT_EQ(Memo->GetSelStart(), 10);
    EXPECT_EQ(Changes, 1);
    // SelStart/SelLength/SelText.
    Memo->SetSelStart(15);
    Memo->SetSelLength(5);
    EXPECT_EQ(Memo->GetSelText(), "third");
    Memo->SetSelText("3");
    EXPECT_EQ(Memo->GetLines()->Get(2), "3");
    // WM_SETTEXT from outside: one change, caret home, nothing modified.
    Changes = 0;
    // Set beforehand so that the False checked below must come from WM_SETTEXT. The message also
    // drops the undo left by the replacements above.
    Memo->SetModified(true);
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("new\r\ntext"));
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Memo->GetSelStart(), 0);
    EXPECT_FALSE(Memo->GetModified());
    EXPECT_FALSE(Memo->CanUndo());
    // WM_GETTEXT copies what fits and answers the copied length.
    char Buf[6];
    // Six bytes hold five characters and the terminating zero, so "new" and its break fit and
    // "text" is cut off. The full length is 3 + 2 + 4 = 9.
    EXPECT_EQ(Send(WM_GETTEXT, sizeof(Buf), reinterpret_cast<LPARAM>(Buf)), 5);
    EXPECT_STREQ(Buf, "new\r\n");
    EXPECT_EQ(Send(WM_GETTEXTLENGTH), 9);
}

TEST_F(TMemoFixture, ScrollingKeepsTheCaretInView) {
    Memo->SetWordWrap(false);
    int LH = LineHeight();
    ASSERT_GT(LH, 0);
    // Four whole lines inside the 2-pixel sunken edge.
    Memo->SetHeight(4 * LH + 4);
    std::string Text;
    // The last line gets no break, which makes exactly twenty lines, 0 to 19, with no empty one
    // after them.
    for (int I = 0; I < 20; ++I)
        Text += "line " + std::to_string(I) + (I < 19 ? "\r\n" : "");
    Memo->SetText(Text);
    ShowForm();
    struct TCase {
        const char* What;
        std::function<void()> Do;
        LRESULT FirstVisible;
    };
    std::vector<TCase> Cases = {
        {"EM_LINESCROLL down 5", [&] { Send(EM_LINESCROLL, 0, 5); }, 5},
        {"EM_LINESCROLL up 2", [&] { Send(EM_LINESCROLL, 0, -2); }, 3},
        {"EM_SCROLLCARET brings the caret (line 0) back", [&] { Send(EM_SCROLLCARET); }, 0},
        {"moving the caret to line 15 scrolls", [&] { Memo->SetSelStart(Send(EM_LINEINDEX, 15)); }, 12},
        {"caret up to line 10 stays in view", [&] { Memo->SetSelStart(Send(EM_LINEINDEX, 10)); }, 10},
        {"EM_LINESCROLL past the end stops at the last line", [&] { Send(EM_LINESCROLL, 0, 100); }, 19},
        {"WM_VSCROLL top", [&] { Send(WM_VSCROLL, SB_TOP); }, 0},
        {"WM_VSCROLL page down", [&] { Send(WM_VSCROLL, SB_PAGEDOWN); }, 4},
        {"WM_VSCROLL thumb", [&] { Send(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 9)); }, 9},
        {"WM_VSCROLL bottom stops at the last page", [&] { Send(WM_VSCROLL, SB_BOTTOM); }, 16},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        C.Do();
        EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), C.FirstVisible);
    }
    // The caret of a line above the view is placed above the client area.
    Memo->SetFocus();
    Pump();
    Memo->SetSelStart(Send(EM_LINEINDEX, 18));
    TPoint Caret;
    GetCaretPos(&Caret);
    EXPECT_EQ(Caret.y, (18 - static_cast<int>(Send(EM_GETFIRSTVISIBLELINE))) * LH);
    EXPECT_LT(Caret.y, Memo->GetClientHeight());
}

TEST_F(TMemoFixture, WindowScrollBarsFollowAndDriveTheLines) {
    Memo->SetWordWrap(false);
    Memo->SetScrollBars(ssVertical);
    int LH = LineHeight();
    Memo->SetHeight(4 * LH + 4);
    std::string Text;
    // Every line ends in a break here, so the layout has an eleventh, empty line, and the bar's
    // range runs from 0 to 10.
    for (int I = 0; I < 10; ++I)
        Text += std::to_string(I) + "\r\n";
    Memo->SetText(Text);
    ShowForm();
    HWND H = Memo->GetHandle();
    SCROLLINFO S{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(H, SB_VERT, &S));
    EXPECT_EQ(S.nMin, 0);
    EXPECT_EQ(S.nMax, 10); // eleven lines: the empty one after the last break
    EXPECT_EQ(S.nPage, 4u);
    EXPECT_EQ(S.nPos, 0);
    int EnVScrolls = 0;
    // EN_VSCROLL reaches the parent as a WM_COMMAND with the code in the high word, so the form's
    // window procedure is wrapped to count it. The former procedure is kept inside the lambda and
    // called for each message, or the form would stop working.
    Form->SetWindowProc([&, Old = Form->GetWindowProc()](TMessage& M) {
        if (M.Msg == WM_COMMAND && HIWORD(M.WParam) == EN_VSCROLL) ++EnVScrolls;
        Old(M);
    });
    // A click on the bar's down arrow scrolls one line, below the thumb a page.
    SCROLLBARINFO Info{};
    // GetScrollBarInfo fails unless the structure's size is filled in first.
    Info.cbSize = sizeof(Info);
    ASSERT_TRUE(GetScrollBarInfo(H, OBJID_VSCROLL, &Info));
    TRect Bar = Info.rcScrollBar;
    TestClick(Bar.Left + 5, Bar.Bottom - 5);
    Pump();
    EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 1);
    EXPECT_EQ(EnVScrolls, 1);
    // Twenty pixels up must clear the arrow button and still be below the thumb. The page is four
    // lines, so the view goes from 1 to 5.
    TestClick(Bar.Left + 5, Bar.Bottom - 20);
    Pump();
    EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 5);
    // Read again because the layout computed below needs the present position to find where the
    // thumb is now.
    GetScrollInfo(H, SB_VERT, &S);
    EXPECT_EQ(S.nPos, 5);
    // Dragging the thumb to the top.
    TScrollBarLayout L = CalcScrollBarLayout(Bar, false, S.nMin, S.nMax, static_cast<int>(S.nPage), S.nPos);
    ASSERT_TRUE(L.HasThumb);
    // Two pixels below the thumb's upper edge, so that the press grabs the thumb and not the
    // track, where it would scroll by a page.
    int X = Bar.Left + 5, Y = L.Thumb.Top + 2;
    TestMouseMove(X, Y);
    TestMouseButton(true, true, X, Y);
    TestMouseMove(X, Bar.Top);
    TestMouseButton(true, false, X, Bar.Top);
    Pump();
    EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 0);
    // The bar is drawn: the up arrow's face and the thumb's face in the frame.
    TRect W;
    // The bar's rectangle is in screen coordinates, but a window DC has its origin at the window's
    // corner, frame included. The window's position is subtracted to get from one to the other.
    GetWindowRect(H, &W);
    HDC DC = GetWindowDC(H);
    EXPECT_EQ(GetPixel(DC, Bar.Left - W.Left + 8, Bar.Top - W.Top + 3), GetSysColor(COLOR_BTNFACE));
    ReleaseDC(H, DC);
}

TEST_F(TMemoFixture, DrawsItsLinesAndTheSelection) {
    Memo->SetWordWrap(false);
    Memo->GetFont()->SetColor(clRed);
    Memo->SetText("WWWW\r\nWWWW");
    ShowForm();
    Memo->SetFocus();
    Pump();
    // Measured before the selection is made, since both helpers replace the text for a moment.
    int LH = LineHeight(), CW = CharWidth();
    HWND H = Memo->GetHandle();
    // Tells whether at least one pixel in the area has the colour; the right and lower bounds are
    // exclusive. The exact shape of the letters doesn't matter, and a False result covers the
    // whole area.
    auto RowHas = [&](int Y0, int Y1, int X0, int X1, COLORREF C) {
        for (int Y = Y0; Y < Y1; ++Y)
            for (int X = X0; X < X1; ++X)
                if (TestWindowPixel(H, X, Y) == C) return true;
        return false;
    };
    // Both lines in the font colour, nothing below them.
    EXPECT_TRUE(RowHas(0, LH, 1, 1 + 4 * CW, ColorToRGB(clRed)));
    EXPECT_TRUE(RowHas(LH, 2 * LH, 1, 1 + 4 * CW, ColorToRGB(clRed)));
    EXPECT_FALSE(RowHas(2 * LH, 3 * LH, 1, 1 + 4 * CW, ColorToRGB(clRed)));
    // The selection from the second character of line 0 into line 1: the
    // highlight behind it.
    Memo->SetSelStart(1);
    Memo->SetSelLength(6); // "WWW", the line break, and the first W of line 1
    Pump();
    EXPECT_EQ(TestWindowPixel(H, 1 + CW + 1, 0), ColorToRGB(clHighlight));
    EXPECT_NE(TestWindowPixel(H, 1, 0), ColorToRGB(clHighlight));
    EXPECT_EQ(TestWindowPixel(H, 1, LH), ColorToRGB(clHighlight));
    EXPECT_NE(TestWindowPixel(H, 1 + CW + 1, LH), ColorToRGB(clHighlight));
    // The frame is the sunken edge: the client starts inside it.
    EXPECT_EQ(Memo->GetClientWidth(), 200 - 4);
}

TEST_F(TMemoFixture, AlignmentPlacesEachLine) {
    Memo->SetWordWrap(false);
    ShowForm();
    int CW = CharWidth();
    Memo->SetText("ab\r\nabcd");
    int Avail = Memo->GetClientWidth() - 2; // the margins, 1 each side
    struct TCase {
        TAlignment Align;
        int Line0, Line1;
    };
    // The free space is what the line leaves of the width between the margins. Right alignment
    // puts all of it in front and centring half, worked out for each line by its own length of two
    // or four characters.
    std::vector<TCase> Cases = {
        {taLeftJustify, 1, 1},
        {taRightJustify, 1 + Avail - 2 * CW, 1 + Avail - 4 * CW},
        {taCenter, 1 + (Avail - 2 * CW) / 2, 1 + (Avail - 4 * CW) / 2},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Align));
        Memo->SetAlignment(C.Align);
        // Index 4 is the "a" of "abcd", after "ab" and its break. The click below goes one pixel
        // into the next character and must give 5; EM_CHARFROMPOS returns the index in the low
        // word.
        LRESULT P0 = Send(EM_POSFROMCHAR, 0), P1 = Send(EM_POSFROMCHAR, 4);
        EXPECT_EQ(GET_X_LPARAM(P0), C.Line0);
        EXPECT_EQ(GET_X_LPARAM(P1), C.Line1);
        // A click where a character is drawn finds it.
        EXPECT_EQ(LOWORD(Send(EM_CHARFROMPOS, 0,
                              MAKELPARAM(static_cast<WORD>(C.Line1 + CW + 1), GET_Y_LPARAM(P1) + 1))),
                  5);
    }
}

TEST_F(TMemoFixture, UndoRestoresTextAndCaretBothWays) {
    ShowForm();
    Memo->SetFocus();
    Pump();
    Memo->SetText("one two");
    // Selects " two", so that a single edit both removes and inserts. Undoing it must put the
    // caret at 7, behind the restored text, and not at 4, where the edit left it.
    Memo->Perform(EM_SETSEL, 3, 7);
    Memo->SetSelText("!");
    EXPECT_EQ(Memo->GetText(), "one!");
    EXPECT_EQ(Memo->GetSelStart(), 4);
    Memo->Undo();
    EXPECT_EQ(Memo->GetText(), "one two");
    EXPECT_EQ(Memo->GetSelStart(), 7);
    // Undo undoes the undo.
    Memo->Undo();
    EXPECT_EQ(Memo->GetText(), "one!");
    EXPECT_EQ(Memo->GetSelStart(), 4);
    EXPECT_TRUE(Memo->GetModified());
    // Ctrl+Z does the same from the keyboard.
    TestKey(VK_CONTROL, true);
    TestKeyPress('Z');
    TestKey(VK_CONTROL, false);
    Pump();
    // Undo works as a switch between two states: the second call brought "one!" back, so this
    // third one gives "one two" again.
    EXPECT_EQ(Memo->GetText(), "one two");
}

TEST_F(TMemoFixture, MaxLengthCutsWhatIsPastedOrTyped) {
    ShowForm();
    Memo->SetFocus();
    Pump();
    Memo->SetMaxLength(10);
    struct TCase {
        const char* What;
        const char* Before;
        const char* Pasted;
        const char* After;
    };
    // The paste is cut to what the limit leaves, not refused. With seven characters present there
    // is room for three: CR, LF and "x".
    std::vector<TCase> Cases = {
        {"room for two", "12345678", "abcdef", "12345678ab"},
        {"no room", "1234567890", "abc", "1234567890"},
        {"a line break counts two", "1234567", "\r\nxyz", "1234567\r\nx"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Memo->SetText(C.Before);
        // The paste goes in at the caret, so the caret has to be behind the existing text first.
        Memo->SetSelStart(static_cast<Integer>(std::strlen(C.Before)));
        Clipboard()->SetAsText(C.Pasted);
        Memo->PasteFromClipboard();
        EXPECT_EQ(Memo->GetText(), C.After);
    }
    // Typing stops at the limit too.
    TestKeyPress('Q');
    Pump();
    // The last case left exactly ten characters, so the key finds no room and changes nothing.
    EXPECT_EQ(Memo->GetText(), "1234567\r\nx");
}

TEST_F(TMemoFixture, MessagesWithIndexesOutOfRangeAreSafe) {
    Memo->SetWordWrap(false);
    Memo->SetText("ab\r\ncd");
    // The first word holds the buffer's size, 8, so that the line number alone is what makes
    // EM_GETLINE answer 0.
    char Buf[8] = {8, 0};
    struct TCase {
        const char* What;
        UINT Msg;
        WPARAM W;
        LPARAM L;
        LRESULT Expected;
    };
    // The answers differ by message. An index past the end counts as the last line for
    // EM_LINEFROMCHAR, has length 0 for EM_LINELENGTH, and gives -1 as a position. EM_LINESCROLL
    // answers 1 even when the view cannot move, which is why the first visible line is checked
    // after the loop.
    std::vector<TCase> Cases = {
        {"line index past the end", EM_LINEINDEX, 99, 0, -1},
        {"line of a char past the end", EM_LINEFROMCHAR, 99, 0, 1},
        {"length at a char past the end", EM_LINELENGTH, 99, 0, 0},
        {"a line past the end", EM_GETLINE, 99, reinterpret_cast<LPARAM>(Buf), 0},
        {"a line without a buffer", EM_GETLINE, 0, 0, 0},
        {"position of a char past the end", EM_POSFROMCHAR, 99, 0, -1},
        {"position of a negative char", EM_POSFROMCHAR, static_cast<WPARAM>(-5), 0, -1},
        {"line scroll far up", EM_LINESCROLL, 0, -1000, 1},
        {"replace without text", EM_REPLACESEL, 0, 0, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(Send(C.Msg, C.W, C.L), C.Expected);
    }
    EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 0);
    // A selection past the end is cut to the text.
    Send(EM_SETSEL, 100, 200);
    // The text has six characters, so both ends of the selection are cut to 6 and it is empty.
    EXPECT_EQ(Memo->GetSelStart(), 6);
    EXPECT_EQ(Memo->GetSelLength(), 0);
    Send(EM_SETSEL, 1, 100);
    EXPECT_EQ(Memo->GetSelText(), "b\r\ncd");
    EXPECT_EQ(Memo->GetText(), "ab\r\ncd");
    EXPECT_THROW(Memo->GetLines()->Insert(5, "x"), EStringListError);
}

// Each edit re-lays out only what it touched: after many random replacements
// (line breaks of every kind, blanks, long words) the lines are those a
// memo laid out from scratch with the same text finds, and undo restores
// the text before the last replacement.
TEST_F(TMemoFixture, IncrementalLayoutMatchesAFullOne) {
    ShowForm();
    // Needs the same width and wrap setting as the memo under test, or the lines would break at
    // other places. It sits below the first one, which ends at 110.
    TMemo* Fresh = new TMemo(Form);
    Fresh->SetBounds(10, 120, 200, 100);
    Fresh->SetParent(Form);
    Pump();
    // Gives the start and length of each line. Comparing both catches a line that starts in the
    // right place but ends in the wrong one.
    auto Lines = [](TMemo* M) {
        std::vector<std::pair<LRESULT, LRESULT>> L;
        const LRESULT N = M->Perform(EM_GETLINECOUNT, 0, 0);
        for (LRESULT I = 0; I < N; ++I) {
            const LRESULT Start = M->Perform(EM_LINEINDEX, static_cast<WPARAM>(I), 0);
            L.emplace_back(Start, M->Perform(EM_LINELENGTH, static_cast<WPARAM>(Start), 0));
        }
        return L;
    };
    // Holds CR and LF alone and in both orders, so that an edit can complete or split a break, and
    // a word meant to be too long for a line. The empty piece makes some insertions do nothing.
    static const char* const Pieces[] = {"a", " ", "\r\n", "\r", "\n", "word ", "longlonglonglonglonglongword",
                                         "\t", "x y z ", "\n\r", ""};
    std::uint32_t Seed = 12345;
    // The fixed seed makes each run repeat the same edits, so a failing step can be reached again.
    // The low eight bits are dropped because they repeat after short cycles in this kind of
    // generator. N must not be 0; the callers pass at least 1.
    auto Next = [&Seed](std::uint32_t N) {
        Seed = Seed * 1664525u + 1013904223u;
        return (Seed >> 8) % N;
    };
    // The seed is not reset between the passes, so the second one goes through different edits.
    for (bool Wrap : {true, false}) {
        SCOPED_TRACE(Wrap ? "word wrap" : "no wrap");
        Memo->SetWordWrap(Wrap);
        Fresh->SetWordWrap(Wrap);
        Memo->SetText("first line\r\nsecond line that is long enough to wrap in the memo\r\nthird");
        Pump();
        for (int Step = 0; Step < 400; ++Step) {
            const AnsiString Before = Memo->GetText();
            const int N = static_cast<int>(Before.size());
            const int A = static_cast<int>(Next(static_cast<std::uint32_t>(N + 1)));
            // About one step in four may replace existing text; the others only insert. A runs up
            // to N, which allows adding at the end, and the length is at most what follows A.
            const int Len = static_cast<int>(Next(4)) == 0 ? static_cast<int>(Next(static_cast<std::uint32_t>(N - A + 1))) : 0;
            Send(EM_SETSEL, static_cast<WPARAM>(A), A + Len);
            AnsiString Insert;
            for (std::uint32_t K = Next(3); K > 0; --K) Insert += Pieces[Next(std::size(Pieces))];
            // The 1 makes the replacement undoable, which the undo check below depends on.
            Send(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(Insert.c_str()));
            Fresh->SetText(Memo->GetText());
            // Stops at the first difference, since later steps would start from a layout already
            // known to differ. The message gives the step and the range.
            ASSERT_EQ(Lines(Memo), Lines(Fresh)) << "step " << Step << " at " << A << " replacing " << Len;
            // A replacement that changed nothing leaves the undo as it was.
            if (Step % 50 == 49 && Memo->GetText() != Before) {
                // Undo changes the text and so lays out lines as well. The other memo is given the
                // restored text and the two are compared once more before the edits go on from
                // there.
                Send(EM_UNDO);
                EXPECT_EQ(Memo->GetText(), Before);
                Fresh->SetText(Memo->GetText());
                ASSERT_EQ(Lines(Memo), Lines(Fresh)) << "after undo";
            }
        }
    }
}
