/*
 * Turns X key symbols into virtual keys and characters, and the text of a key press into the bytes
 * of a code page. KeyVirtualKey picks the virtual key: it relies on KeySymToVk for symbols with a
 * fixed key, on KeySymToChar to recognise non-Latin characters, and on a position code of the kind
 * KeyPositionVk derives from a key's name. KeyMessageChars and KeyTextLacking take the same
 * arguments and must treat them alike, since the second reports the characters that the first
 * could only give as '?'. No state is kept between calls.
 */
#include "platform/win/KeyText.h"

#include "platform/os/CodePage.h"
#include "platform/win/WindowDefs.h"

// Only the symbols' numbers: this header brings no other Xlib names.
#include <X11/keysym.h>

#include <cstring>

namespace {

// The key of a layout's own letters and symbols that no other virtual key
// stands for.
constexpr WORD VkTypingOnly = 0xDF;

// The range holds the keypad's digits and operators and also its navigation symbols, such as
// XK_KP_Home.
bool IsKeypad(unsigned long K) {
    return K >= XK_KP_Space && K <= XK_KP_Equal;
}

// The single-byte code page whose byte at the symbol's low byte is the
// symbol's character, for the legacy alphabets; 0 for none.
UINT LegacyCodePage(unsigned long K) {
    // A legacy symbol has its alphabet above the low byte and the character's byte in it: 0x6C1 is
    // alphabet 6, byte 0xC1, which code page 21866 maps to the Cyrillic small a (U+0430).
    const unsigned long Low = K & 0xFF;
    switch (K >> 8) {
    case 0x1:
        return Low >= 0xA1 ? 28592 : 0; // Latin 2
    case 0x2:
        return Low >= 0xA1 ? 28593 : 0; // Latin 3
    case 0x3:
        return Low >= 0xA2 ? 28594 : 0; // Latin 4
    case 0x5:
        return Low >= 0xAC && Low <= 0xF2 ? 28596 : 0; // Arabic
    case 0x6:
        // Cyrillic: the letters in the order of the KOI8 code pages; of the
        // other Slavic letters only the Ukrainian ones and Ё share it.
        if (Low >= 0xC0) return 21866;
        switch (Low) {
        case 0xA3:
        case 0xA4:
        case 0xA6:
        case 0xA7:
        case 0xAD:
        case 0xB3:
        case 0xB4:
        case 0xB6:
        case 0xB7:
        case 0xBD:
            return 21866;
        default:
            return 0;
        }
    case 0x7:
        return Low >= 0xC1 && Low <= 0xF9 ? 28597 : 0; // Greek, unaccented
    case 0xC:
        return Low >= 0xDF && Low <= 0xFA ? 28598 : 0; // Hebrew
    default:
        return 0;
    }
}

} // namespace

// Covers symbols whose virtual key does not depend on the layout; 0 means none. Both cases of a
// letter give the same key: XK_a and XK_A yield 'A'.
WORD KeySymToVk(unsigned long K) {
    if (K >= XK_a && K <= XK_z) return static_cast<WORD>('A' + (K - XK_a));
    if (K >= XK_A && K <= XK_Z) return static_cast<WORD>('A' + (K - XK_A));
    if (K >= XK_0 && K <= XK_9) return static_cast<WORD>('0' + (K - XK_0));
    if (K >= XK_F1 && K <= XK_F12) return static_cast<WORD>(VK_F1 + (K - XK_F1));
    if (K >= XK_KP_0 && K <= XK_KP_9) return static_cast<WORD>(VK_NUMPAD0 + (K - XK_KP_0));
    switch (K) {
    case XK_BackSpace:
        return VK_BACK;
    // X reports Shift+Tab as XK_ISO_Left_Tab; it is the same key.
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab:
        return VK_TAB;
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_space:
    case XK_KP_Space:
        return VK_SPACE;
    case XK_Prior:
    case XK_KP_Prior:
        return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next:
        return VK_NEXT;
    case XK_End:
    case XK_KP_End:
        return VK_END;
    case XK_Home:
    case XK_KP_Home:
        return VK_HOME;
    case XK_Left:
    case XK_KP_Left:
        return VK_LEFT;
    case XK_Up:
    case XK_KP_Up:
        return VK_UP;
    case XK_Right:
    case XK_KP_Right:
        return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down:
        return VK_DOWN;
    // The keypad's 5 with Num Lock off.
    case XK_KP_Begin:
        return VK_CLEAR;
    case XK_Insert:
    case XK_KP_Insert:
        return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete:
        return VK_DELETE;
    case XK_KP_Multiply:
        return VK_MULTIPLY;
    case XK_KP_Add:
        return VK_ADD;
    case XK_KP_Separator:
        return VK_SEPARATOR;
    case XK_KP_Subtract:
        return VK_SUBTRACT;
    case XK_KP_Decimal:
        return VK_DECIMAL;
    case XK_KP_Divide:
        return VK_DIVIDE;
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
        return VK_MENU;
    case XK_Caps_Lock:
        return VK_CAPITAL;
    // Punctuation keys go by their unshifted US symbol; a shifted one, such as the colon, yields
    // 0.
    case XK_semicolon:
        return 0xBA;
    case XK_equal:
        return 0xBB;
    case XK_comma:
        return 0xBC;
    case XK_minus:
        return 0xBD;
    case XK_period:
        return 0xBE;
    case XK_slash:
        return 0xBF;
    case XK_grave:
        return 0xC0;
    case XK_bracketleft:
        return 0xDB;
    case XK_backslash:
        return 0xDC;
    case XK_bracketright:
        return 0xDD;
    case XK_apostrophe:
        return 0xDE;
    default:
        return 0;
    }
}

// Takes XKB key names: 'A', a row letter and a two-digit column counted from 1. "AD03" is the
// third key of row D and gives 'E'; "AE10" gives '0'. Null and names of any other form give 0.
WORD KeyPositionVk(const char* Name) {
    if (!Name || std::strlen(Name) != 4 || Name[0] != 'A' || Name[2] < '0' || Name[2] > '1' ||
        Name[3] < '0' || Name[3] > '9')
        return 0;
    const int Column = (Name[2] - '0') * 10 + (Name[3] - '0');
    // Column 0 would read before the start of the row.
    if (Column < 1) return 0;
    // The rows from the digits down, as a US keyboard has them.
    const char* Row = nullptr;
    switch (Name[1]) {
    case 'E':
        Row = "1234567890";
        break;
    case 'D':
        Row = "QWERTYUIOP";
        break;
    case 'C':
        Row = "ASDFGHJKL";
        break;
    case 'B':
        Row = "ZXCVBNM";
        break;
    default:
        return 0;
    }
    // Keys to the right of a row's letters have no entry: "AC10" is past the nine letters of its
    // row and gives 0.
    return Column <= static_cast<int>(std::strlen(Row)) ? static_cast<WORD>(Row[Column - 1]) : 0;
}

// Tries the rules from the most to the least specific, and the first match wins, so their order
// matters. The result is 0 only for a key that matches none and types nothing.
WORD KeyVirtualKey(unsigned long Level0, unsigned long Level1, unsigned long Latin, unsigned long Resolved,
                   WORD Position, bool Types) {
    // Resolved reflects Num Lock: the same key gives VK_NUMPAD7 for XK_KP_7 and VK_HOME for
    // XK_KP_Home. A keypad symbol without a virtual key, such as XK_KP_Equal, goes on to the rules
    // below.
    if (IsKeypad(Level0) || IsKeypad(Resolved))
        if (WORD Vk = KeySymToVk(Resolved)) return Vk;
    // On a French layout the digits need Shift. This must precede the lookup of Level0: the key
    // with '-' below '6' would otherwise become the minus key instead of '6'.
    if (Level1 >= XK_0 && Level1 <= XK_9) return static_cast<WORD>('0' + (Level1 - XK_0));
    if (WORD Vk = KeySymToVk(Level0)) return Vk;
    // Lets a key of a non-Latin layout keep the letter it has in a Latin one, so that shortcuts
    // with letters still work.
    if ((Latin >= XK_a && Latin <= XK_z) || (Latin >= XK_A && Latin <= XK_Z)) return KeySymToVk(Latin);
    // The position counts only for characters from 0x100 up, such as Cyrillic ones. A Latin-1
    // letter such as é (0xE9) is passed over and ends as VkTypingOnly if the key types.
    if (Position && KeySymToChar(Level0) >= 0x100) return Position;
    return Types ? VkTypingOnly : 0;
}

// Returns 0 for a symbol without a character. Latin-1 symbols equal their character, and Unicode
// symbols are the code point plus 0x01000000: 0x010020AC gives 0x20AC, the euro sign.
char32_t KeySymToChar(unsigned long K) {
    if ((K >= 0x20 && K <= 0x7E) || (K >= 0xA0 && K <= 0xFF)) return static_cast<char32_t>(K);
    if (K >= 0x01000100 && K <= 0x0110FFFF) return static_cast<char32_t>(K - 0x01000000);
    if (K >= XK_KP_0 && K <= XK_KP_9) return static_cast<char32_t>('0' + (K - XK_KP_0));
    switch (K) {
    case XK_BackSpace:
        return '\b';
    case XK_Tab:
    case XK_KP_Tab:
        return '\t';
    case XK_Return:
    case XK_KP_Enter:
        return '\r';
    case XK_Escape:
        return 0x1B;
    case XK_KP_Space:
        return ' ';
    case XK_KP_Equal:
        return '=';
    case XK_KP_Multiply:
        return '*';
    case XK_KP_Add:
        return '+';
    case XK_KP_Separator:
        return ',';
    case XK_KP_Subtract:
        return '-';
    case XK_KP_Decimal:
        return '.';
    case XK_KP_Divide:
        return '/';
    case XK_EuroSign:
        return 0x20AC;
    case XK_OE:
        return 0x0152;
    case XK_oe:
        return 0x0153;
    case XK_Ydiaeresis:
        return 0x0178;
    // The sigmas stand apart from the code page's order.
    case XK_Greek_SIGMA:
        return 0x03A3;
    case XK_Greek_sigma:
        return 0x03C3;
    case XK_Greek_finalsmallsigma:
        return 0x03C2;
    default:
        break;
    }
    // Comes after the single symbols on purpose: by its byte, XK_Greek_sigma (0x7F2) would turn
    // out as the final sigma.
    const UINT Page = LegacyCodePage(K);
    if (!Page) return 0;
    const WideChar C = SingleByteToWide(Page, static_cast<Byte>(K & 0xFF));
    // A byte the code page leaves undefined has no symbol either.
    if (C < 0xA0 || (C >= 0xF700 && C <= 0xF7FF)) return 0;
    return C;
}

namespace {

// The control characters a key gives whatever its layout says; null for
// the keys whose characters come from their text.
const char* ControlCharsOfKey(WORD Vk) {
    switch (Vk) {
    case VK_RETURN:
        return "\r";
    case VK_BACK:
        return "\b";
    case VK_TAB:
        return "\t";
    case VK_ESCAPE:
        return "\x1B";
    default:
        return nullptr;
    }
}

// Text without its control characters (Delete's among them).
WideString PrintableText(const WideString& Text) {
    // Drops 0x00 to 0x1F, 0x7F and 0x80 to 0x9F; the result may be empty.
    WideString Printable;
    for (WideChar C : Text)
        if (C >= 0x20 && C != 0x7F && !(C >= 0x80 && C < 0xA0)) Printable.push_back(C);
    return Printable;
}

} // namespace

// With Ctrl the text is ignored: A to Z give 1 to 26, so Ctrl+C gives 3, and all other keys give
// nothing, Return included.
AnsiString KeyMessageChars(WORD Vk, const WideString& Text, bool Ctrl, UINT CodePage) {
    if (Ctrl) return Vk >= 'A' && Vk <= 'Z' ? AnsiString(1, static_cast<char>(Vk - 'A' + 1)) : AnsiString();
    // Checked before the text, so Return gives one "\r" whatever text came with it.
    if (const char* Control = ControlCharsOfKey(Vk)) return Control;
    const WideString Printable = PrintableText(Text);
    if (Printable.empty()) return {};
    const char Unknown[] = "?";
    // WideCharToMultiByte fails for UTF-8 if it is given a default character or
    // WC_NO_BEST_FIT_CHARS. For other code pages the flag makes a lacking character '?' rather
    // than a look-alike, as KeyTextLacking expects.
    const char* Default = CodePage == CP_UTF8 ? nullptr : Unknown;
    const DWORD Flags = CodePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int Size = static_cast<int>(Printable.size());
    // The first call only measures. The length is passed explicitly, so no terminating null is
    // counted.
    const int Needed =
        WideCharToMultiByte(CodePage, Flags, Printable.data(), Size, nullptr, 0, Default, nullptr);
    // If the conversion fails, each UTF-16 unit becomes one '?', so the key press is not lost
    // silently.
    if (Needed <= 0) return AnsiString(Printable.size(), '?');
    AnsiString Bytes(static_cast<std::size_t>(Needed), '\0');
    WideCharToMultiByte(CodePage, Flags, Printable.data(), Size, Bytes.data(), Needed, Default, nullptr);
    return Bytes;
}

// Nothing can be lacking where KeyMessageChars does not convert the text (Ctrl, control keys) or
// where the code page is UTF-8. For "aж" in code page 1252 the result is "ж".
WideString KeyTextLacking(WORD Vk, const WideString& Text, bool Ctrl, UINT CodePage) {
    if (Ctrl || CodePage == CP_UTF8 || ControlCharsOfKey(Vk) != nullptr) return {};
    const WideString Printable = PrintableText(Text);
    WideString Lacking;
    for (std::size_t I = 0; I < Printable.size();) {
        // A surrogate pair is tested as one character, since neither half converts alone; an
        // unpaired half goes by itself.
        const bool Pair = Printable[I] >= 0xD800 && Printable[I] < 0xDC00 && I + 1 < Printable.size() &&
                          Printable[I + 1] >= 0xDC00 && Printable[I + 1] < 0xE000;
        const int Units = Pair ? 2 : 1;
        const char Unknown[] = "?";
        char Bytes[8];
        BOOL Used = FALSE;
        const int N = WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, Printable.data() + I, Units, Bytes,
                                          sizeof Bytes, Unknown, &Used);
        // Used tells a '?' put in as a substitute from one the user typed, which is not lacking. A
        // failed conversion counts as lacking too.
        if (N <= 0 || Used) Lacking.append(Printable, I, static_cast<std::size_t>(Units));
        I += static_cast<std::size_t>(Units);
    }
    return Lacking;
}
