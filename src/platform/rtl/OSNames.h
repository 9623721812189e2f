// Names of the file system inside code-page text.
//
// A name on the system is any string of bytes, UTF-8 as a rule; code-page
// text holds only the characters of the ANSI code page. Paths of this layer
// carry every system name whole: a character the code page holds is its
// byte, and every other byte of the name travels as the escape byte 0x7F
// (DEL) followed by the byte's value in two upper-case hexadecimal digits.
// So travel the bytes of a character outside the code page, bytes that are
// not UTF-8, the control characters, the characters path text gives a
// meaning to ("\" inside a name, ":", "*", "?") and the escape itself.
// Names typed by a user or made by the program never hold DEL or a control
// character, so the escape meets no name it did not make; being ASCII, a
// carried byte survives every conversion between code pages.
//
// Where text reaches the user (drawing, the window system), a run of carried
// bytes shows as the characters its bytes spell in UTF-8, U+FFFD for each
// part that spells none.
#pragma once

#include "platform/rtl/Types.h"

#include <cstddef>
#include <string>
#include <vector>

constexpr char NameEscape = '\x7F';

// The code-page text of a system path: "/" becomes "\", everything else as
// above. Lossless: SystemNameOf(TextOfSystemName(X)) == X for every X.
AnsiString TextOfSystemName(const std::string& Name);
// The system's bytes of code-page text: "\" and "/" become "/", a carried
// byte is that byte, any other character its UTF-8. A DEL that does not
// start two hexadecimal digits (either case), or starts "00", is the
// character DEL: the bytes never hold a NUL.
std::string SystemNameOf(const AnsiString& Text);

// The characters the user reads in code-page text, one for each byte: a
// carried character stands at the first byte of its run and the run's other
// bytes show nothing (ShownNothing), so that positions in the text and in
// the characters agree.
constexpr char32_t ShownNothing = 0x110000;
std::u32string ShownChars(const char* Text, std::size_t Length);
// The same, without the empty places, as UTF-16 and as UTF-8.
WideString ShownWide(const AnsiString& Text);
std::string ShownUtf8(const AnsiString& Text);

// A character the user reads where code-page text carries bytes: the
// bytes Text[Start, End) (three for each carried byte) show as Char; a byte
// that spells no character is one of these on its own, as U+FFFD.
struct TCarriedChar {
    std::size_t Start = 0, End = 0;
    char32_t Char = 0;
};
// The carried characters of Text in order; none where Text holds no escape
// followed by two hexadecimal digits.
std::vector<TCarriedChar> CarriedChars(const char* Text, std::size_t Length);

// The code-page text of a name the user gives as characters (pasted from
// another program): a character the code page holds is its byte, as typed;
// every other character, DEL and the control characters travel as their
// UTF-8 bytes, carried.
AnsiString NameTextOfShown(const WideString& Shown);
