// A file name whose characters the code page lacks sits in an edit as
// carried bytes (an escape and two digits for each byte); to the user each
// such character is one character: one caret step, one deletion, selected
// whole, as wide as it shows, copied as itself. Text without carried bytes
// steps byte by byte as it always did.
#include "VclTestSupport.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/OSNames.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Windows.h"

#include <string>
#include <vector>

namespace {

const std::string Snowman = "\xE2\x98\x83";
const std::string Photo = "\xE5\x86\x99\xE7\x9C\x9F"; // "写真"
const std::string Shot = "\xE5\x86\x99";              // "写"

// The text of a system name whose bytes the code page lacks: each carried.
AnsiString Carried(const std::string& S) {
    return PathFromOS(S);
}

struct TEditCharsFixture : TVclFormTest {
    TEdit* Edit = nullptr;
    void SetUp() override {
        TVclFormTest::SetUp();
        Edit = new TEdit(Form);
        Edit->SetBounds(10, 10, 300, 21);
        Edit->SetParent(Form);
        Form->Show();
        Edit->SetFocus();
        Pump();
    }
    // The caret and the selection's ends.
    struct TState {
        Integer Caret, A, B;
        bool operator==(const TState&) const = default;
    };
    TState State() {
        DWORD A = 0, B = 0;
        Edit->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&A), reinterpret_cast<LPARAM>(&B));
        return TState{Edit->GetSelStart() + Edit->GetSelLength(), static_cast<Integer>(A),
                      static_cast<Integer>(B)};
    }
    void Press(WORD Key, WORD Modifier = 0) {
        if (Modifier) TestKey(Modifier, true);
        TestKeyPress(Key);
        if (Modifier) TestKey(Modifier, false);
        Pump();
    }
    int XOf(Integer I) { return GET_X_LPARAM(Edit->Perform(EM_POSFROMCHAR, static_cast<WPARAM>(I), 0)); }
    // The text of the clipboard as other programs take it.
    static std::string ClipboardUtf8() {
        std::vector<BYTE> Bytes;
        if (!GetClipboardBytes(CF_UNICODETEXT, Bytes)) return "(none)";
        WideString W;
        for (std::size_t I = 0; I + 1 < Bytes.size(); I += 2) {
            const auto C = static_cast<WideChar>(Bytes[I] | (Bytes[I + 1] << 8));
            if (!C) break;
            W.push_back(C);
        }
        return WideToUtf8(W);
    }
    static void OfferUtf8(const std::string& S) {
        const WideString W = Utf8ToWide(S);
        Clipboard()->SetBuffer(CF_UNICODETEXT, W.c_str(), (W.size() + 1) * sizeof(WideChar));
    }
};

} // namespace

TEST_F(TEditCharsFixture, KeysStepOverACarriedCharacterWhole) {
    struct TKey {
        WORD Key, Modifier;
    };
    const TKey Left{VK_LEFT, 0}, Right{VK_RIGHT, 0}, Home{VK_HOME, 0}, End{VK_END, 0}, Back{VK_BACK, 0},
        Del{VK_DELETE, 0}, ShiftLeft{VK_LEFT, VK_SHIFT}, ShiftRight{VK_RIGHT, VK_SHIFT},
        CtrlLeft{VK_LEFT, VK_CONTROL}, ShiftHome{VK_HOME, VK_SHIFT};
    struct TCase {
        const char* What;
        AnsiString Text;
        Integer Caret;
        std::vector<TKey> Keys;
        AnsiString Result;
        TState After; // caret, selection start and end
    };
    const AnsiString Name = "u_p" + Carried(Snowman) + "x"; // the snowman at 3..12
    const AnsiString Two = "a" + Carried(Photo) + "b";      // 写 at 1..10, 真 at 10..19
    const std::vector<TCase> Cases = {
        {"Left from the end of a name", Name, 13, {Left, Left}, Name, {3, 3, 3}},
        {"Right over the character", Name, 3, {Right}, Name, {12, 12, 12}},
        {"Home then four steps", Name, 13, {Home, Right, Right, Right, Right}, Name, {12, 12, 12}},
        {"Backspace after it", Name, 12, {Back}, "u_px", {3, 3, 3}},
        {"Delete before it", Name, 3, {Del}, "u_px", {3, 3, 3}},
        {"Shift+Right selects it", Name, 3, {ShiftRight}, Name, {12, 3, 12}},
        {"Shift+Left twice from the end", Name, 13, {ShiftLeft, ShiftLeft}, Name, {3, 3, 13}},
        {"a selection deleted", Name, 13, {ShiftLeft, ShiftLeft, Back}, "u_p", {3, 3, 3}},
        {"Shift+Home back over it", Name, 12, {ShiftHome}, Name, {0, 0, 12}},
        {"End then Backspace on the last of two",
         Two,
         0,
         {End, Left, Back},
         "a" + Carried(Shot) + "b",
         {10, 10, 10}},
        {"two characters of one run, stepped", Two, 0, {Right, Right, Right}, Two, {19, 19, 19}},
        {"two characters, back from the end", Two, 20, {Left, Left, Left}, Two, {1, 1, 1}},
        {"a byte that spells nothing",
         "a" + Carried("\xFF") + "b",
         1,
         {Right},
         "a" + Carried("\xFF") + "b",
         {4, 4, 4}},
        {"Ctrl+Left to the word's start",
         "ab " + Carried(Photo) + "c",
         22,
         {CtrlLeft},
         "ab " + Carried(Photo) + "c",
         {3, 3, 3}},
        // Text without carried bytes: a byte a step, as always.
        {"plain text", "abc", 3, {Left, Back}, "ac", {1, 1, 1}},
        {"plain Delete", "abc", 0, {Del, Right}, "bc", {1, 1, 1}},
        {"a lone DEL is one character",
         "a\x7F"
         "b",
         1,
         {Right, Back},
         "ab",
         {1, 1, 1}},
        {"a DEL with one digit",
         "a\x7F"
         "4",
         3,
         {Left, Left},
         "a\x7F"
         "4",
         {1, 1, 1}},
        {"a DEL before digits that are not hexadecimal", "\x7FZ1", 0, {ShiftRight}, "\x7FZ1", {1, 0, 1}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Edit->SetText(C.Text);
        Edit->SetSelStart(C.Caret);
        for (const TKey& K : C.Keys)
            Press(K.Key, K.Modifier);
        EXPECT_EQ(Edit->GetText(), C.Result);
        const TState S = State();
        EXPECT_EQ(S.Caret, C.After.Caret);
        EXPECT_EQ(S.A, C.After.A);
        EXPECT_EQ(S.B, C.After.B);
    }
}

// The caret after a carried character stands where the character ends as
// drawn; a click lands between characters, on the nearer side, and a double
// click selects the word with its carried characters.
TEST_F(TEditCharsFixture, TheMouseAndTheCaretKeepToTheCharactersAsShown) {
    const AnsiString Name = "ab u_p" + Carried(Snowman) + "x cd"; // the snowman at 6..15
    Edit->SetText(Name);
    const int Char = XOf(1) - XOf(0);
    ASSERT_GT(Char, 0);
    EXPECT_EQ(XOf(15) - XOf(6), Char) << "the snowman is one character wide";
    EXPECT_EQ(XOf(16) - XOf(15), Char);
    const TPoint Origin = Edit->ClientToScreen(TPoint{0, 0});
    const int Y = Origin.y + 5;
    struct TCase {
        const char* What;
        int X; // client x
        Integer Caret;
    };
    const std::vector<TCase> Cases = {
        {"the snowman's left half", XOf(6) + 1, 6},
        {"the snowman's right half", XOf(6) + Char - 1, 15},
        {"past the snowman", XOf(15) + 1, 15},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        FClock->Advance(5000); // no double click
        TestClick(Origin.x + C.X, Y);
        Pump();
        EXPECT_EQ(State(), (TState{C.Caret, C.Caret, C.Caret}));
    }
    FClock->Advance(5000);
    TestClick(Origin.x + XOf(6) + 1, Y);
    TestClick(Origin.x + XOf(6) + 1, Y);
    Pump();
    EXPECT_EQ(Edit->GetSelText(), "u_p" + Carried(Snowman) + "x");
}

// Copying gives other programs the characters themselves; this process's
// code-page text of the copy has "?" for those the code page lacks, as a copy
// from another program would. Plain text is copied as it always was.
TEST_F(TEditCharsFixture, CopyingGivesTheRealCharacters) {
    Edit->SetText("u_p" + Carried(Photo));
    Edit->SelectAll();
    Edit->Perform(WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardUtf8(), "u_p" + Photo);
    EXPECT_EQ(Clipboard()->GetAsText(), "u_p??");
    // Part of the name: the selection takes whole characters.
    Edit->SetSelStart(3);
    Press(VK_RIGHT, VK_SHIFT);
    Edit->Perform(WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardUtf8(), Shot);
    Edit->SetText("caf\xE9 a");
    Edit->SelectAll();
    Edit->Perform(WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard()->GetAsText(), "caf\xE9 a");
    EXPECT_EQ(ClipboardUtf8(), "caf\xC3\xA9 a");
}

// A file-name box takes pasted characters its code page lacks carried, so
// that the name reaches the file system as pasted; any other box takes the
// code page's text as before.
TEST_F(TEditCharsFixture, AFileNameBoxTakesPastedCharactersCarried) {
    auto* Other = new TEdit(Form);
    Other->SetBounds(10, 40, 300, 21);
    Other->SetParent(Form);
    Edit->SetHoldsFileName(true);
    OfferUtf8(Photo + ".csv\r\nsecond line");
    Edit->SetText("");
    Edit->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(Edit->GetText(), Carried(Photo) + ".csv");
    EXPECT_EQ(PathToOS(Edit->GetText()), Photo + ".csv");
    Other->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(Other->GetText(), "??.csv");
    // Copied from the box and pasted back: the same name.
    Edit->SelectAll();
    Edit->Perform(WM_COPY, 0, 0);
    Edit->SetText("");
    Edit->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(PathToOS(Edit->GetText()), Photo + ".csv");
    // A length limit never keeps half of a carried character.
    Edit->SetText("ab");
    Edit->SetMaxLength(2 + 12);
    Edit->SetSelStart(2);
    OfferUtf8(Photo);
    Edit->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(Edit->GetText(), "ab" + Carried(Shot));
}

// A memo that wraps a long name breaks its lines between characters, never
// inside a carried one, and as many characters fit a line as show there.
TEST_F(TEditCharsFixture, AWrappedMemoBreaksBetweenCarriedCharacters) {
    auto* Memo = new TMemo(Form);
    Memo->SetBounds(10, 40, 60, 100);
    Memo->SetParent(Form);
    Memo->SetWordWrap(true);
    Memo->SetScrollBars(ssNone);
    AnsiString Text;
    for (int I = 0; I < 6; ++I)
        Text += Carried(Photo); // twelve characters of nine bytes each, no blank
    Memo->SetText(Text);
    const auto Lines = static_cast<Integer>(Memo->Perform(EM_GETLINECOUNT, 0, 0));
    ASSERT_GE(Lines, 2);
    const int Char =
        GET_X_LPARAM(Memo->Perform(EM_POSFROMCHAR, 9, 0)) - GET_X_LPARAM(Memo->Perform(EM_POSFROMCHAR, 0, 0));
    ASSERT_GT(Char, 0);
    const auto PerLine = static_cast<Integer>(Memo->Perform(EM_LINEINDEX, 1, 0)) / 9;
    EXPECT_EQ(Lines, (12 + PerLine - 1) / PerLine);
    for (Integer L = 0; L < Lines; ++L) {
        SCOPED_TRACE(L);
        EXPECT_EQ(Memo->Perform(EM_LINEINDEX, static_cast<WPARAM>(L), 0) % 9, 0);
    }
    EXPECT_LE(PerLine * Char, Memo->GetClientWidth());
    EXPECT_GT((PerLine + 1) * Char, Memo->GetClientWidth() - 2);
}
