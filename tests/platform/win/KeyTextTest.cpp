// What a key of the display's layout becomes: its virtual key, the
// character its symbol types, and the bytes of the character messages in the
// ANSI code page; and the way the typed text reaches a window.
#include "WinTestSupport.h"

#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/KeyText.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr unsigned long NoSymbolForTest = 0;

struct TVkCase {
    const char* What;
    unsigned long Level0, Level1, Latin, Resolved;
    const char* Place;
    bool Types;
    WORD Vk;
};

// The symbols of the keys as the layouts put them: unshifted and shifted
// level of the active group, a Latin letter of another group, the symbol the
// key's state chose; and the key's place on the keyboard.
const TVkCase VkCases[] = {
    {"US a", XK_a, XK_A, XK_a, XK_a, nullptr, true, 'A'},
    {"German z (where US has y)", XK_z, XK_Z, XK_z, XK_z, nullptr, true, 'Z'},
    {"German 7, shifted /", XK_7, XK_slash, NoSymbolForTest, XK_slash, nullptr, true, '7'},
    {"French & with 1 shifted", XK_ampersand, XK_1, NoSymbolForTest, XK_ampersand, nullptr, true, '1'},
    {"French é with 2 shifted", XK_eacute, XK_2, NoSymbolForTest, XK_eacute, nullptr, true, '2'},
    {"French - with 6 shifted", XK_minus, XK_6, NoSymbolForTest, XK_minus, nullptr, true, '6'},
    {"French ç with 9 shifted", XK_ccedilla, XK_9, NoSymbolForTest, XK_ccedilla, nullptr, true, '9'},
    {"French à with 0 shifted", XK_agrave, XK_0, NoSymbolForTest, XK_agrave, nullptr, true, '0'},
    {"US /", XK_slash, XK_question, NoSymbolForTest, XK_slash, nullptr, true, 0xBF},
    {"German ü", XK_udiaeresis, XK_Udiaeresis, NoSymbolForTest, XK_udiaeresis, nullptr, true, 0xDF},
    {"German dead acute, typing nothing", XK_dead_acute, XK_dead_grave, NoSymbolForTest, XK_dead_acute,
     nullptr, false, 0},
    {"Russian ф, us second", XK_Cyrillic_ef, XK_Cyrillic_EF, XK_a, XK_Cyrillic_ef, nullptr, true, 'A'},
    {"AltGr", XK_ISO_Level3_Shift, NoSymbolForTest, NoSymbolForTest, XK_ISO_Level3_Shift, nullptr, false, 0},
    {"keypad 7, Num Lock on", XK_KP_Home, XK_KP_7, NoSymbolForTest, XK_KP_7, nullptr, true, VK_NUMPAD0 + 7},
    {"keypad 7, Num Lock off", XK_KP_Home, XK_KP_7, NoSymbolForTest, XK_KP_Home, nullptr, false, VK_HOME},
    {"keypad /", XK_KP_Divide, XK_KP_Divide, NoSymbolForTest, XK_KP_Divide, nullptr, true, VK_DIVIDE},
    {"Return", XK_Return, NoSymbolForTest, NoSymbolForTest, XK_Return, nullptr, true, VK_RETURN},
    {"Shift+Tab", XK_Tab, XK_ISO_Left_Tab, NoSymbolForTest, XK_ISO_Left_Tab, nullptr, false, VK_TAB},
    {"Left", XK_Left, NoSymbolForTest, NoSymbolForTest, XK_Left, nullptr, false, VK_LEFT},
    {"F5", XK_F5, NoSymbolForTest, NoSymbolForTest, XK_F5, nullptr, false, VK_F5},
    {"Delete", XK_Delete, NoSymbolForTest, NoSymbolForTest, XK_Delete, nullptr, true, VK_DELETE},
    {"left Shift", XK_Shift_L, NoSymbolForTest, NoSymbolForTest, XK_Shift_L, nullptr, false, VK_SHIFT},
    {"Caps Lock", XK_Caps_Lock, NoSymbolForTest, NoSymbolForTest, XK_Caps_Lock, nullptr, false, VK_CAPITAL},
    {"Russian ф, no Latin group", XK_Cyrillic_ef, XK_Cyrillic_EF, NoSymbolForTest, XK_Cyrillic_ef, "AC01",
     true, 'A'},
    {"Russian к, no Latin group", XK_Cyrillic_ka, XK_Cyrillic_KA, NoSymbolForTest, XK_Cyrillic_ka, "AD04",
     true, 'R'},
    {"Greek ς", XK_Greek_finalsmallsigma, XK_Greek_SIGMA, NoSymbolForTest, XK_Greek_finalsmallsigma, "AD02",
     true, 'W'},
    {"German ü where US has [", XK_udiaeresis, XK_Udiaeresis, NoSymbolForTest, XK_udiaeresis, "AD11", true,
     0xDF},
    {"German ß where US has -", XK_ssharp, XK_question, NoSymbolForTest, XK_ssharp, "AE11", true, 0xDF},
    {"German y where US has z", XK_y, XK_Y, XK_y, XK_y, "AB01", true, 'Y'},
};

TEST(KeyText, TheVirtualKeyFollowsTheLayoutsSymbols) {
    for (const TVkCase& C : VkCases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(C.Vk,
                  KeyVirtualKey(C.Level0, C.Level1, C.Latin, C.Resolved, KeyPositionVk(C.Place), C.Types));
    }
}

TEST(KeyText, APlaceOfTheKeyboardHasItsUSLetterOrDigit) {
    const struct {
        const char* Place;
        WORD Vk;
    } Cases[] = {{"AE01", '1'}, {"AE09", '9'}, {"AE10", '0'}, {"AE11", 0},   {"AD01", 'Q'},
                 {"AD10", 'P'}, {"AD11", 0},   {"AC01", 'A'}, {"AC09", 'L'}, {"AC10", 0},
                 {"AB01", 'Z'}, {"AB07", 'M'}, {"AB08", 0},   {"AC00", 0},   {"AA01", 0},
                 {"TLDE", 0},   {"LSGT", 0},   {"AC1", 0},    {"", 0},       {nullptr, 0}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Place ? C.Place : "none");
        EXPECT_EQ(C.Vk, KeyPositionVk(C.Place));
    }
}

TEST(KeyText, EachSymbolTypesItsCharacter) {
    const struct {
        unsigned long Sym;
        char32_t Char;
    } Cases[] = {
        {XK_a, U'a'},
        {XK_at, U'@'},
        {XK_eacute, U'é'},
        {XK_udiaeresis, U'ü'},
        {XK_EuroSign, U'€'},
        {XK_OE, U'Œ'},
        {0x1000141, U'Ł'}, // a Unicode symbol
        {0x101F600, U'\U0001F600'},
        {XK_lstroke, U'ł'}, // Latin 2
        {XK_Hstroke, U'Ħ'}, // Latin 3
        {XK_kra, U'ĸ'},     // Latin 4
        {XK_Cyrillic_ef, U'ф'},
        {XK_Cyrillic_EF, U'Ф'},
        {XK_Cyrillic_yu, U'ю'},
        {XK_Cyrillic_HARDSIGN, U'Ъ'},
        {XK_Cyrillic_io, U'ё'},
        {XK_Ukrainian_i, U'і'},
        {XK_Ukrainian_ghe_with_upturn, U'ґ'},
        {XK_Greek_alpha, U'α'},
        {XK_Greek_SIGMA, U'Σ'},
        {XK_Greek_finalsmallsigma, U'ς'},
        {XK_hebrew_aleph, U'א'},
        {XK_Arabic_alef, U'ا'},
        {XK_KP_5, U'5'},
        {XK_KP_Decimal, U'.'},
        {XK_dead_acute, 0},
        {XK_F1, 0},
        {XK_Shift_L, 0},
        {XK_ISO_Level3_Shift, 0},
        {XK_Serbian_dje, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Sym);
        EXPECT_EQ(static_cast<std::uint32_t>(C.Char), static_cast<std::uint32_t>(KeySymToChar(C.Sym)));
    }
}

struct TCharsCase {
    const char* What;
    WORD Vk;
    std::u16string Text;
    bool Ctrl;
    UINT CodePage;
    std::string Chars;
    // The characters the code page lacks, which went as '?'.
    std::u16string Lacking = u"";
};

const TCharsCase CharsCases[] = {
    {"a", 'A', u"a", false, 1252, "a"},
    {"Shift+a", 'A', u"A", false, 1252, "A"},
    {"German ü", 0xDF, u"ü", false, 1252, "\xFC"},
    {"German Shift+ü", 0xDF, u"Ü", false, 1252, "\xDC"},
    {"German Shift+7", '7', u"/", false, 1252, "/"},
    {"German Shift+8", '8', u"(", false, 1252, "("},
    {"German AltGr+Q", 'Q', u"@", false, 1252, "@"},
    {"German AltGr+E", 'E', u"€", false, 1252, "\x80"},
    {"acute then e", 'E', u"é", false, 1252, "\xE9"},
    {"a committed name", 0xDF, u"Zoë", false, 1252, "Zo\xEB"},
    {"Cyrillic in 1252", 'A', u"ф", false, 1252, "?", u"ф"},
    {"a committed name, one letter of it lacking", 0xDF, u"Zoфë", false, 1252, "Zo?\xEB", u"ф"},
    {"Cyrillic in 1251", 'A', u"ф", false, 1251, "\xF4"},
    {"euro in 1251", 'E', u"€", false, 1251, "\x88"},
    {"ł in 1250", 'L', u"ł", false, 1250, "\xB3"},
    {"あ in 932, lead and trail byte", 0xDF, u"あ", false, 932, "\x82\xA0"},
    {"no best fit for Ā", 'A', u"Ā", false, 1252, "?", u"Ā"},
    {"a character beyond UTF-16's first plane", 0xDF, u"\U0001F600", false, 1252, "?", u"\U0001F600"},
    {"UTF-8 lacks nothing", 'A', u"ф", false, CP_UTF8, "\xD1\x84"},
    {"a dead key", 0xDF, u"", false, 1252, ""},
    {"Ctrl+A", 'A', u"\x01", true, 1252, "\x01"},
    {"German Ctrl+Z", 'Z', u"z", true, 1252, "\x1A"},
    {"Russian Ctrl+Z", 'Z', u"я", true, 1252, "\x1A"},
    {"Ctrl+7", '7', u"7", true, 1252, ""},
    {"Ctrl+Enter", VK_RETURN, u"\r", true, 1252, ""},
    {"Enter", VK_RETURN, u"\r", false, 1252, "\r"},
    {"Shift+Tab", VK_TAB, u"", false, 1252, "\t"},
    {"Backspace", VK_BACK, u"\b", false, 1252, "\b"},
    {"Escape", VK_ESCAPE, u"\x1B", false, 1252, "\x1B"},
    {"Delete", VK_DELETE, u"\x7F", false, 1252, ""},
    {"keypad 5", VK_NUMPAD0 + 5, u"5", false, 1252, "5"},
};

TEST(KeyText, TheCharacterMessagesCarryTheLayoutsTextInTheCodePage) {
    for (const TCharsCase& C : CharsCases) {
        SCOPED_TRACE(C.What);
        const WideString Text(C.Text.begin(), C.Text.end());
        EXPECT_EQ(C.Chars, KeyMessageChars(C.Vk, Text, C.Ctrl, C.CodePage));
        EXPECT_EQ(WideString(C.Lacking.begin(), C.Lacking.end()),
                  KeyTextLacking(C.Vk, Text, C.Ctrl, C.CodePage));
    }
}

// The program hears of the characters a key typed that the code page lacks,
// once its character messages are on their way, and of no others.
TEST_F(TWinTest, AKeysTextTheCodePageLacksIsHandedToTheProgram) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(W);
    std::vector<WideString> Heard;
    std::vector<bool> CharsQueued;
    TLackingTextHandler Old = SetLackingTextHandler([&](const WideString& Lacking) {
        Heard.push_back(Lacking);
        MSG Pending;
        CharsQueued.push_back(PeekMessageA(&Pending, W, WM_CHAR, WM_CHAR, PM_NOREMOVE) != FALSE);
    });
    for (const std::u16string& Text : {std::u16string(u"ü"), std::u16string(u"жa"), std::u16string(u"a")}) {
        InjectKeyWithText('A', WideString(Text.begin(), Text.end()));
        InjectKey('A', false);
        PumpMessages();
    }
    SetLackingTextHandler(std::move(Old));
    ASSERT_EQ(1u, Heard.size());
    EXPECT_EQ(WideString(u"ж"), Heard[0]);
    EXPECT_EQ(std::vector<bool>{true}, CharsQueued);
}

// The text a display key typed reaches the focused window as its character
// messages, once, after its key message; keys without text (injected ones)
// keep their virtual key's US character.
TEST_F(TWinTest, TextTypedWithAKeyArrivesAsItsCharacters) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(W);
    const struct {
        WORD Vk;
        std::u16string Text;
        std::vector<int> Chars;
    } Cases[] = {
        {0xDF, u"ü", {0xFC}},
        {'7', u"/", {'/'}},
        {'E', u"€", {0x80}},
        {'A', u"ф", {'?'}},
        {0xDF, u"Zoë", {'Z', 'o', 0xEB}},
        {VK_DELETE, u"\x7F", {}},
        {0xDF, u"", {}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Vk);
        ClearLog();
        InjectKeyWithText(C.Vk, WideString(C.Text.begin(), C.Text.end()));
        InjectKey(C.Vk, false);
        PumpMessages();
        std::vector<int> Chars;
        bool KeyFirst = false;
        for (const TLogEntry& E : Entries()) {
            if (E.Msg == WM_KEYDOWN && E.WParam == C.Vk) KeyFirst = Chars.empty();
            if (E.Msg == WM_CHAR) {
                Chars.push_back(static_cast<int>(E.WParam));
                EXPECT_EQ(E.LParam, static_cast<LPARAM>(static_cast<DWORD>(E.LParam)))
                    << "the character message's key data is the key's";
            }
        }
        EXPECT_TRUE(KeyFirst);
        EXPECT_EQ(C.Chars, Chars);
    }
    // An injected key with no text types its US character.
    ClearLog();
    InjectKey('Q', true);
    InjectKey('Q', false);
    PumpMessages();
    EXPECT_EQ(Filtered({WM_CHAR}), std::vector<std::string>{"WM_CHAR"});
    // A key message translated a second time types nothing more.
    InjectKeyWithText('E', u"é");
    MSG M;
    ASSERT_TRUE(PeekMessageA(&M, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_TRUE(TranslateMessage(&M));
    EXPECT_FALSE(TranslateMessage(&M));
    ClearLog();
    PumpMessages();
    std::vector<int> Chars;
    for (const TLogEntry& E : Entries())
        if (E.Msg == WM_CHAR) Chars.push_back(static_cast<int>(E.WParam));
    EXPECT_EQ(Chars, std::vector<int>{0xE9});
    InjectKey('E', false);
    PumpMessages();
}

// Keys typed ahead all arrive, in order, however many wait to be
// translated (a bar-code reader or a typing tool outruns a busy program):
// thousands of presses, each letter with Shift around every fifth, and a
// few taken out by a shortcut on the way without being translated. The
// tickets that pair a key with its text run round: a shortcut's key may be
// the last before the counter wraps, and the keys after it still type.
TEST_F(TWinTest, EveryKeyTypedAheadArrivesInOrder) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(W);
    constexpr int Presses = 3000;
    const struct {
        const char* What;
        std::uint32_t LastTicket;
    } Counters[] = {
        {"a fresh counter", 0},
        // Press 350, the first a shortcut takes, gets the last ticket.
        {"the counter wrapping after a shortcut's key", 0xFFFFFFFFu - 351},
    };
    for (const auto& Counter : Counters) {
        SCOPED_TRACE(Counter.What);
        SetLastKeyTicket(Counter.LastTicket);
        std::string Typed;
        for (int I = 0; I < Presses; ++I) {
            const bool Shifted = I % 5 == 0;
            const char Letter = static_cast<char>((Shifted ? 'A' : 'a') + I % 26);
            if (Shifted) InjectKey(VK_SHIFT, true);
            InjectKeyWithText(static_cast<WORD>('A' + I % 26), WideString(1, static_cast<char16_t>(Letter)));
            InjectKey(static_cast<WORD>('A' + I % 26), false);
            if (Shifted) InjectKey(VK_SHIFT, false);
            if (I % 700 != 350) Typed.push_back(Letter);
        }
        std::string Chars;
        MSG M;
        int Taken = 0;
        while (PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE)) {
            // Every 700th letter key is a shortcut's: taken out, not translated.
            const bool Shortcut = M.message == WM_KEYDOWN && M.wParam != VK_SHIFT && Taken++ % 700 == 350;
            if (!Shortcut) TranslateMessage(&M);
            if (M.message == WM_CHAR) Chars.push_back(static_cast<char>(M.wParam));
            DispatchMessageA(&M);
        }
        EXPECT_EQ(Chars.size(), Typed.size());
        EXPECT_TRUE(Chars == Typed)
            << "the first difference at "
            << std::mismatch(Chars.begin(), Chars.end(), Typed.begin(), Typed.end()).first - Chars.begin();
        // Keys that shortcuts take, one after another, leave at most the
        // last one's text behind.
        for (int I = 0; I < 5; ++I)
            InjectKeyWithText('S', u"s");
        while (PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&M);
        EXPECT_LE(WaitingKeyTexts(), 1u);
    }
}

// A key message looked at without being taken from the queue and translated
// there types its text even when a shortcut took the key before it
// untranslated: the translation itself passes over older texts.
TEST_F(TWinTest, AKeyTranslatedWhileStillQueuedTypesItsText) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(W);
    SetLastKeyTicket(0);
    InjectKeyWithText('X', u"x");
    InjectKeyWithText('Y', u"y");
    MSG M;
    ASSERT_TRUE(PeekMessageA(&M, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    ASSERT_EQ(M.wParam, static_cast<WPARAM>('X')); // a shortcut's: never translated
    ASSERT_TRUE(PeekMessageA(&M, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    ASSERT_EQ(M.wParam, static_cast<WPARAM>('Y'));
    EXPECT_TRUE(TranslateMessage(&M));
    std::string Chars;
    while (PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE)) {
        if (M.message == WM_CHAR) Chars.push_back(static_cast<char>(M.wParam));
        DispatchMessageA(&M);
    }
    EXPECT_EQ(Chars, "y");
    EXPECT_EQ(WaitingKeyTexts(), 0u);
}

} // namespace
