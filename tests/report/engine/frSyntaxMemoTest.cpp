// The syntax editor: classification per syntax type, the line store and its
// padding, undo depth, indentation keys, search, bookmarks and read-only.
#include "report/engine/frSyntaxMemo.h"

#include "../../platform/vcl/VclInputSupport.h"

#include "platform/os/PlatformOS.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the commas and adds one, so "a,b,c" gives 3. The empty list needs its own case, or it
// would count as one word.
int WordCount(const char* List) {
    const std::string S = List;
    return S.empty() ? 0 : static_cast<int>(std::count(S.begin(), S.end(), ',')) + 1;
}

// The class codes of Text as digits ('1' text, '3' comment, '4' keyword,
// '5' string; line breaks as '|').
std::string Classes(const std::string& Text, TSyntaxType Type) {
    // Works on one class code per character, so the result lines up with the text: "a { b", a line
    // break and "c" give 11333||3, with one bar each for CR and LF.
    std::string Out;
    for (char C : frClassifySyntax(Text, Type))
        Out +=
            static_cast<unsigned char>(C) < 10 && C != '\r' && C != '\n' ? static_cast<char>('0' + C) : '|';
    return Out;
}

// Puts a focused editor on a visible form for each test. Keys and mouse go through the simulated
// window system, and the results are read back through the editor's public methods.
class SyntaxMemo : public ::testing::Test {
protected:
    void SetUp() override {
        // The platform and the application must be up before the first form is created; TearDown
        // takes things down in the opposite order.
        InitPlatformOS();
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 500, 400);
        Memo = new TfrSyntaxMemo(Form);
        Memo->SetBounds(10, 10, 400, 300);
        Form->Show();
        Memo->SetFocus();
        // Handles the messages that showing and focusing have queued, so a test starts with a
        // settled window.
        TestPumpMessages();
    }
    void TearDown() override {
        // The form owns the editor and frees it too. This has to happen before the application and
        // the window system go away.
        Form->Free();
        DoneApplication();
        TestResetWindowSystem();
    }
    void SetText(const std::vector<AnsiString>& Lines) {
        TStringList L;
        for (const AnsiString& S : Lines)
            L.Add(S);
        // SetLines replaces the whole text and drops the undo steps, so a test can call SetText
        // again to start afresh.
        Memo->SetLines(&L);
    }
    // Reads through GetLines, which leaves out trailing blanks. Tests that care about those blanks
    // ask Line instead.
    std::vector<AnsiString> Text() {
        std::vector<AnsiString> R;
        TStrings* L = Memo->GetLines();
        for (Integer I = 0; I < L->GetCount(); ++I)
            R.push_back(L->Get(I));
        return R;
    }
    // A key with modifiers, through the window as the user gives it.
    void Key(Word VK, bool Ctrl = false, bool Shift = false) {
        // Modifiers go down before the key and come up after it. One left down would turn the next
        // plain key into a shortcut.
        if (Ctrl) TestKey(VK_CONTROL, true);
        if (Shift) TestKey(VK_SHIFT, true);
        TestKeyPress(VK);
        if (Shift) TestKey(VK_SHIFT, false);
        if (Ctrl) TestKey(VK_CONTROL, false);
        TestPumpMessages();
    }
    // Performs WM_CHAR directly on the editor, so the characters take effect at once and without
    // the message queue. The cast keeps characters above 127 from turning into negative codes.
    void Type(const AnsiString& S) {
        for (char C : S)
            Memo->Perform(WM_CHAR, static_cast<unsigned char>(C), 0);
    }
    TForm* Form = nullptr;
    TfrSyntaxMemo* Memo = nullptr;
};

} // namespace

TEST(SyntaxClassification, KeywordLists) {
    // The counts guard the word lists: a comma lost between two words joins them and lowers the
    // number by one.
    EXPECT_EQ(37, WordCount(frSyntaxKeywords(stPascal)));
    EXPECT_EQ(27, WordCount(frSyntaxKeywords(stCpp)));
    EXPECT_EQ(126, WordCount(frSyntaxKeywords(stSQL)));
    EXPECT_EQ(0, WordCount(frSyntaxKeywords(stText)));
}

// The cases pin the limits of each token. A Pascal brace comment runs on over the line break,
// while an open string ends with its line, so the quote after c starts a new one. Double quotes
// make a string in C++ but not in Pascal, single quotes the reverse, and in SQL a quoted word
// stays plain text.
TEST(SyntaxClassification, Cases) {
    struct Case {
        TSyntaxType Type;
        const char* Text;
        const char* Classes;
    } Cases[] = {
        {stPascal, "begin Begin BEGIN", "44444144444144444"},
        {stPascal, "x1 := 2;", "11111111"},
        {stPascal, "a { b\r\nc", "11333||3"},
        {stPascal, "(*a*)b", "333331"},
        {stPascal, "'ab\r\nc'", "555||15"},
        {stPascal, "// end\r\nend", "333333||444"},
        {stPascal, "\"x\" 'y'", "1111555"},
        {stCpp, "int x; /* c */ \"s\" // r", "44411113333333155513333"},
        {stCpp, "{ 'a' }", "1111111"},
        {stSQL, "select 'w' -- c", "444444111113333"},
        {stSQL, "/* x", "3333"},
        {stText, "begin // x 'y'", "11111111111111"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(C.Classes, Classes(C.Text, C.Type)) << C.Text;
    }
}

TEST_F(SyntaxMemo, EmptyLinesAssignment) {
    TStringList Empty;
    SetText({"a", "b"});
    // Makes an undo step and moves the caret, so that the checks below can see both being reset.
    Memo->InsertText("x");
    Memo->SetLines(&Empty);
    // An empty list still leaves one empty line; the editor does not end up with no lines at all.
    EXPECT_EQ(std::vector<AnsiString>{""}, Text());
    EXPECT_EQ(1, Memo->GetCaretPos().x);
    EXPECT_EQ(1, Memo->GetCaretPos().y);
    EXPECT_EQ(0, Memo->UndoCount());
}

TEST_F(SyntaxMemo, TypingBeyondTheTextPads) {
    SetText({"ab"});
    // Columns count from 1, and the caret may stand beyond the text. "ab" fills columns 1 and 2,
    // so typing in column 10 first adds seven blanks for columns 3 to 9, and the caret ends in
    // column 11.
    Memo->SetCaretPos(10, 1);
    Type("x");
    EXPECT_EQ("ab       x", Memo->Line(0));
    EXPECT_EQ(11, Memo->GetCaretPos().x);
    Memo->InsertText("   ");
    // Line shows the stored text with its trailing blanks; only the list from GetLines is trimmed.
    EXPECT_EQ("ab       x   ", Memo->Line(0));
    EXPECT_EQ(std::vector<AnsiString>{"ab       x"}, Text()) << "Lines drops trailing blanks";
}

TEST_F(SyntaxMemo, UndoKeepsThirtyTwoEdits) {
    SetText({""});
    // One edit more than the store holds, so the step that would undo the first "a" is pushed out.
    for (int I = 0; I < 33; ++I)
        Memo->InsertText(AnsiString(1, static_cast<char>('a' + I % 26)));
    EXPECT_EQ(32, Memo->UndoCount());
    for (int I = 0; I < 32; ++I)
        Key('Z', true);
    EXPECT_EQ("a", Memo->Line(0)) << "as before the second edit";
    EXPECT_EQ(0, Memo->UndoCount());
    // With no step left, undo does nothing: the text stays as it is.
    Key('Z', true);
    EXPECT_EQ("a", Memo->Line(0));
}

TEST_F(SyntaxMemo, CaretLimits) {
    SetText({"a", "b"});
    // 1024 is the last column the caret reaches, and Right does not carry it further or into the
    // next line.
    Memo->SetCaretPos(1024, 1);
    Key(VK_RIGHT);
    EXPECT_EQ(1024, Memo->GetCaretPos().x);
    Memo->SetCaretPos(1, 2);
    Key(VK_DOWN);
    EXPECT_EQ(2, Memo->GetCaretPos().y);
    Memo->SetCaretPos(0, 99);
    EXPECT_EQ(1, Memo->GetCaretPos().x);
    EXPECT_EQ(2, Memo->GetCaretPos().y);
}

TEST_F(SyntaxMemo, EnterKeepsIndentBackspaceUnindents) {
    SetText({"begin", "  if x then", "    y;"});
    // Column 7 is just after "    y;", so Enter splits nothing off and the new line holds only the
    // four blanks of indentation, with the caret in column 5.
    Memo->SetCaretPos(7, 3);
    Key(VK_RETURN);
    EXPECT_EQ(4, Memo->LineCount());
    EXPECT_EQ(5, Memo->GetCaretPos().x);
    EXPECT_EQ("    ", Memo->Line(3));
    // In the blank start of a line Backspace goes back a whole level. It passes over the line
    // indented by the same four blanks, stops at the two of "  if x then" and, pressed again, at
    // the zero of "begin".
    Key(VK_BACK);
    EXPECT_EQ(3, Memo->GetCaretPos().x) << "the indentation of the line indented less";
    EXPECT_EQ("  ", Memo->Line(3));
    Key(VK_BACK);
    EXPECT_EQ(1, Memo->GetCaretPos().x);
}

TEST_F(SyntaxMemo, BackspaceAndDeleteJoinLines) {
    SetText({"ab  ", "cd"});
    Memo->SetCaretPos(1, 2);
    Key(VK_BACK);
    EXPECT_EQ(std::vector<AnsiString>{"abcd"}, Text());
    EXPECT_EQ(3, Memo->GetCaretPos().x);
    SetText({"ab", "cd  "});
    // The caret stands two columns past the end of "ab". Delete fills the gap up to the caret
    // before it pulls up the next line, which gives "ab  cd".
    Memo->SetCaretPos(5, 1);
    Key(VK_DELETE);
    EXPECT_EQ("ab  cd", Memo->Line(0)) << "the joined line leaves its trailing blanks behind";
    EXPECT_EQ(5, Memo->GetCaretPos().x);
    EXPECT_EQ(std::vector<AnsiString>{"ab  cd"}, Text());
}

TEST_F(SyntaxMemo, EnterKeepsALongLineWhole) {
    // Longer than the caret can reach: assigned or pasted text.
    const AnsiString Long = "ab" + AnsiString(1500, 'x');
    SetText({Long});
    // Splits after "ab". The remaining 1500 characters exceed the caret's limit of 1024 columns
    // and must still arrive uncut on the new line.
    Memo->SetCaretPos(3, 1);
    Key(VK_RETURN);
    ASSERT_EQ(2, Memo->LineCount());
    EXPECT_EQ("ab", Memo->Line(0));
    EXPECT_EQ(AnsiString(1500, 'x'), Memo->Line(1));
}

TEST_F(SyntaxMemo, MovementAndSelectionKeys) {
    SetText({"one two", "  three  "});
    // From and To are column and line, both counted from 1.
    struct Step {
        TPoint From;
        Word VK;
        bool Ctrl, Shift;
        TPoint To;
        const char* Selected; // null: no selection afterwards
    } Steps[] = {
        {{6, 1}, VK_LEFT, true, false, {5, 1}, nullptr},  // to the start of the word
        {{5, 1}, VK_LEFT, true, false, {1, 1}, nullptr},  // to the previous word
        {{3, 2}, VK_LEFT, true, false, {8, 1}, nullptr},  // only blanks before: previous line's end
        {{1, 1}, VK_LEFT, true, false, {1, 1}, nullptr},  // start of the text
        {{1, 1}, VK_RIGHT, true, false, {5, 1}, nullptr}, // next word
        {{5, 1}, VK_RIGHT, true, false, {8, 1}, nullptr}, // none follows: the end of the text
        {{8, 1}, VK_RIGHT, true, false, {3, 2}, nullptr}, // the first word of the next line
        {{4, 2}, VK_END, false, false, {8, 2}, nullptr},  // after the last non-blank
        {{4, 2}, VK_HOME, false, false, {1, 2}, nullptr},
        {{4, 2}, VK_HOME, true, false, {1, 1}, nullptr},
        {{2, 1}, VK_END, true, false, {8, 2}, nullptr},
        {{1, 1}, VK_RIGHT, false, true, {2, 1}, "o"},
        {{5, 1}, VK_END, false, true, {8, 1}, "two"},
        {{5, 1}, VK_RIGHT, true, true, {8, 1}, "two"},
        {{1, 1}, VK_DOWN, false, true, {1, 2}, "one two\r\n"},
    };
    for (const Step& S : Steps) {
        // Drops the selection that the step before may have left, so each step starts from the
        // caret alone.
        Memo->SetSelection(TPoint{0, 0}, TPoint{0, 0});
        Memo->SetCaretPos(S.From.x, S.From.y);
        Key(S.VK, S.Ctrl, S.Shift);
        const std::string Name =
            std::to_string(S.VK) + " from " + std::to_string(S.From.x) + "," + std::to_string(S.From.y);
        EXPECT_EQ(S.To.x, Memo->GetCaretPos().x) << Name;
        EXPECT_EQ(S.To.y, Memo->GetCaretPos().y) << Name;
        if (S.Selected == nullptr) {
            EXPECT_FALSE(Memo->HasSelection()) << Name;
        } else {
            EXPECT_EQ(S.Selected, Memo->GetSelectedText()) << Name;
        }
    }
    // An unshifted move drops the selection.
    Key(VK_RIGHT);
    EXPECT_FALSE(Memo->HasSelection());
    Key('A', true);
    // Select all stops after the last non-blank of the last line, so the two blanks behind "three"
    // stay outside and the caret ends in column 8.
    EXPECT_EQ("one two\r\n  three", Memo->GetSelectedText());
    EXPECT_EQ(8, Memo->GetCaretPos().x);
    EXPECT_EQ(2, Memo->GetCaretPos().y);
}

TEST_F(SyntaxMemo, DoubleClickSelectsTheWord) {
    SetText({"alpha beta_2 gamma"});
    TestPumpMessages();
    const TPoint C = Memo->CharSize();
    const TPoint P = Memo->ClientToScreen(TPoint{Memo->GetGutterWidth() + 8 * C.x + 1, C.y / 2});
    TestMouseMove(P.x, P.y);
    // Two clicks on the same spot, sent before the messages are handled, make the double click.
    for (int I = 0; I < 2; ++I) {
        TestMouseButton(true, true, P.x, P.y);
        TestMouseButton(true, false, P.x, P.y);
    }
    TestPumpMessages();
    // The underscore and the digit belong to the word; the caret stops right behind it, as the
    // word fills columns 7 to 12.
    EXPECT_EQ("beta_2", Memo->GetSelectedText());
    EXPECT_EQ(13, Memo->GetCaretPos().x);
}

TEST_F(SyntaxMemo, LineAndBlockKeys) {
    SetText({"abc", "def"});
    // Ctrl+digit keys move and mark, they type nothing.
    Memo->SetCaretPos(1, 2);
    // With Shift the digit sets bookmark 3, without it the caret jumps there. Neither may leave a
    // "3" in the text.
    Key('3', true, true);
    Key('3', true);
    EXPECT_EQ((std::vector<AnsiString>{"abc", "def"}), Text());
    // Ctrl+I indents the selected lines, Ctrl+U takes it back.
    Memo->SetSelection(TPoint{1, 1}, TPoint{3, 2});
    Key('I', true);
    EXPECT_EQ((std::vector<AnsiString>{"  abc", "  def"}), Text());
    // Works without selecting again, because indenting keeps the selection on both lines.
    Key('U', true);
    EXPECT_EQ((std::vector<AnsiString>{"abc", "def"}), Text());
    // Ctrl+Y deletes the caret's line; on the last line it empties it.
    Memo->SetCaretPos(3, 1);
    Key('Y', true);
    EXPECT_EQ(std::vector<AnsiString>{"def"}, Text());
    // The caret keeps its column when the next line moves up.
    EXPECT_EQ(3, Memo->GetCaretPos().x);
    Key('Y', true);
    EXPECT_EQ(std::vector<AnsiString>{""}, Text());
    EXPECT_EQ(1, Memo->GetCaretPos().x);
    // Shift+Delete cuts, Shift+Insert pastes.
    SetText({"hello world"});
    Memo->SetSelection(TPoint{1, 1}, TPoint{6, 1});
    // The end of a selection is exclusive: columns 1 to 6 cover "hello" and leave the blank.
    Key(VK_DELETE, false, true);
    EXPECT_EQ(" world", Memo->Line(0));
    Memo->SetCaretPos(7, 1);
    Key(VK_INSERT, false, true);
    EXPECT_EQ(" worldhello", Memo->Line(0));
}

TEST_F(SyntaxMemo, SearchSkipsTheCaretLine) {
    SetText({"one", "x ABC y", "two"});
    Memo->SetCaretPos(1, 2);
    EXPECT_FALSE(Memo->FindText("abc"));
    EXPECT_EQ("Text \"abc\" not found.", Memo->GetMessage());
    Memo->SetCaretPos(1, 1);
    EXPECT_EQ("", Memo->GetMessage()) << "placing the caret clears it";
    EXPECT_TRUE(Memo->FindText("abc"));
    EXPECT_EQ(3, Memo->GetCaretPos().x);
    EXPECT_EQ(2, Memo->GetCaretPos().y);
    // F3 before any search: the not-found message for the empty text.
    Key(VK_F3);
    // Calling FindText directly does not set the text that F3 repeats, so that text is still empty
    // here.
    EXPECT_EQ("Text \"\" not found.", Memo->GetMessage());
    // Ctrl+F through its dialog, then F3 again.
    Memo->OnSearchDialog = [](AnsiString& T) {
        // The handler writes the text to search for into its argument and confirms with true; that
        // text then becomes LastSearchText.
        T = "two";
        return true;
    };
    Memo->SetCaretPos(1, 1);
    Key('F', true);
    EXPECT_EQ(3, Memo->GetCaretPos().y);
    EXPECT_EQ("two", Memo->LastSearchText());
}

TEST_F(SyntaxMemo, Bookmarks) {
    SetText({"a", "b", "c", "d"});
    // Bookmarks count lines from 0 while the caret counts from 1, so this marks the line the caret
    // calls 2.
    Memo->SetBookmark(5, 1);
    Memo->SetCaretPos(1, 2);
    Key('3', true, true);
    // -1 stands for a bookmark that is not set. A line holds one bookmark, and the one already
    // there stays.
    EXPECT_EQ(-1, Memo->Bookmark(3)) << "the line carries another bookmark";
    Memo->SetCaretPos(1, 3);
    Key('3', true, true);
    EXPECT_EQ(2, Memo->Bookmark(3));
    Memo->SetCaretPos(1, 1);
    Key('3', true);
    EXPECT_EQ(3, Memo->GetCaretPos().y);
    // A line inserted above moves the bookmarks below it.
    Memo->SetCaretPos(2, 1);
    // Enter at the end of "a" opens a line below it, so the bookmarks at 1 and 2 move to 2 and 3.
    Key(VK_RETURN);
    EXPECT_EQ(3, Memo->Bookmark(3));
    EXPECT_EQ(2, Memo->Bookmark(5));
}

TEST_F(SyntaxMemo, ReadOnlyRefusesChanges) {
    SetText({"abc", "def"});
    Memo->SetReadOnly(true);
    Memo->SetSelection(TPoint{1, 1}, TPoint{3, 1});
    // The steps below run one after the other on the same text, so each is compared with this
    // copy.
    const std::vector<AnsiString> Before = Text();
    struct Step {
        const char* Name;
        std::function<void()> Do;
    } Steps[] = {
        {"type", [&] { Type("x"); }},
        {"enter", [&] { Key(VK_RETURN); }},
        {"tab", [&] { Key(VK_TAB); }},
        {"backspace", [&] { Key(VK_BACK); }},
        {"delete", [&] { Key(VK_DELETE); }},
        {"cut", [&] { Key('X', true); }},
        {"paste", [&] { Key('V', true); }},
        {"indent", [&] { Key('U', true); }},
        {"delete line", [&] { Key('Y', true); }},
        {"undo", [&] { Key('Z', true); }},
    };
    for (const Step& S : Steps) {
        S.Do();
        EXPECT_EQ(Before, Text()) << S.Name;
    }
    // Selects anew, because the keys above may have moved the caret or dropped the selection.
    Memo->SetSelection(TPoint{1, 1}, TPoint{3, 1});
    EXPECT_EQ("ab", Memo->GetSelectedText()) << "copying still works";
    Key(VK_DOWN);
    EXPECT_EQ(2, Memo->GetCaretPos().y);
}

TEST_F(SyntaxMemo, IndentBlockAndSmartTab) {
    SetText({"a", "  b", "c"});
    Memo->SetSelection(TPoint{1, 1}, TPoint{1, 3});
    Memo->IndentBlock(true);
    EXPECT_EQ((std::vector<AnsiString>{"  a", "    b", "c"}), Text())
        << "the end in column 1 leaves its line";
    Memo->SetSelection(TPoint{1, 1}, TPoint{2, 2});
    Memo->IndentBlock(false);
    EXPECT_EQ((std::vector<AnsiString>{"a", "  b", "c"}), Text());
    SetText({"if x then y", ""});
    Memo->SetCaretPos(1, 2);
    // On the empty line Tab goes by the words of the line above: "if" and its blank take columns 1
    // to 3, so the caret lands in column 4, under the "x".
    Key(VK_TAB);
    EXPECT_EQ(4, Memo->GetCaretPos().x) << "past the word above and its blank";
}

TEST_F(SyntaxMemo, AssignedLinesReplaceTheText) {
    // Assigned over the first empty line and over a longer text alike.
    for (int Round = 0; Round < 2; ++Round) {
        SetText({"begin", "  x;", "end"});
        EXPECT_EQ((std::vector<AnsiString>{"begin", "  x;", "end"}), Text()) << Round;
        // One keyword code for each letter of "begin": the classes are worked out afresh for the
        // assigned text.
        EXPECT_EQ(AnsiString(5, frClassKeyword), Memo->GetClassLine(0));
        // Leaves a changed text and an undo step for the next round, and after the last one for
        // the checks below.
        Memo->InsertText("a");
    }
    // Lines read, then changed from outside: the editor starts over.
    TStrings* L = Memo->GetLines();
    Memo->SetCaretPos(3, 2);
    // The list is live: adding to it reaches the editor without a call of SetLines, and caret and
    // undo are reset as for a new text.
    L->Add("more");
    EXPECT_EQ(1, Memo->GetCaretPos().y);
    EXPECT_EQ(0, Memo->UndoCount());
    EXPECT_EQ(4, Memo->LineCount());
}

TEST_F(SyntaxMemo, TakingTheFocusChangesNothing) {
    SetText({"begin", "end"});
    // A second editor on the same form, owned and freed by it, to take the focus away and give it
    // back.
    auto* Other = new TfrSyntaxMemo(Form);
    Other->SetBounds(10, 320, 100, 40);
    Other->SetFocus();
    TestPumpMessages();
    Memo->SetFocus();
    TestPumpMessages();
    EXPECT_EQ((std::vector<AnsiString>{"begin", "end"}), Text());
    EXPECT_EQ(0, Memo->UndoCount());
}

TEST_F(SyntaxMemo, TreeNodeDroppedAtTheCell) {
    SetText({"x := ;"});
    auto* Tree = new TTreeView(Form);
    Tree->SetParent(Form);
    Tree->SetBounds(420, 10, 70, 100);
    // In automatic mode the tree starts the drag from the mouse messages itself, without a call to
    // begin it.
    Tree->SetDragMode(dmAutomatic);
    TTreeNode* Data = Tree->GetItems()->Add(nullptr, "DemoData");
    Tree->GetItems()->AddChild(Data, "[DemoTable.NAME]");
    TestPumpMessages();
    const int RowH = Tree->GetRowHeight();
    // One and a half rows down is the middle of the second row, the child with the field name.
    const TPoint From = Tree->ClientToScreen(TPoint{20, RowH + RowH / 2});
    const TPoint Char = Memo->CharSize();
    // Five characters past the gutter is the cell of the semicolon, so the field name must go in
    // before it.
    const TPoint To = Memo->ClientToScreen(TPoint{Memo->GetGutterWidth() + 5 * Char.x + 1, Char.y / 2});
    TestMouseMove(From.x, From.y);
    TestMouseButton(true, true, From.x, From.y);
    // A short move with the button held lets the drag begin over the tree before the pointer goes
    // on to the editor.
    TestMouseMove(From.x + 10, From.y);
    TestMouseMove(To.x, To.y);
    TestMouseButton(true, false, To.x, To.y);
    TestPumpMessages();
    EXPECT_EQ("x := [DemoTable.NAME];", Memo->Line(0));
}
