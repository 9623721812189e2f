// Keys of the display as the window layer sees them: the virtual key a key
// symbol stands for (shortcuts and navigation keep to virtual keys), the
// character a key symbol types when no input method says so, and the bytes
// of the character messages a key press makes. Pure functions over numbers:
// no display is needed to call them.
#pragma once

#include "platform/os/WinTypes.h"
#include "platform/rtl/Types.h"

// The virtual key of a key symbol; 0 for a symbol no virtual key stands for
// (letters of other alphabets, dead keys, modifiers of the layout's own
// levels such as AltGr).
WORD KeySymToVk(unsigned long KeySym);

// The letter or digit key at a place of the keyboard by the place's
// four-letter name (row and column: "AC01" is where the letter A sits on a
// US keyboard); 0 for other places.
WORD KeyPositionVk(const char* Name);

// The virtual key of a key from the symbols its layout puts on it: Level0
// and Level1 of the active group (unshifted and shifted), Latin the first
// Latin letter any other group has there (0: none), Resolved the symbol the
// key's state chose (keypad keys follow Num Lock by it), Position the key of
// its place (KeyPositionVk). A digit on the shifted level gives the digit's
// key (layouts with symbols on the digit row's unshifted level); a letter of
// another alphabet, with no Latin group, gives the key of its place, so
// that shortcuts work on every layout; a key that only types text gets
// VK_OEM_8.
WORD KeyVirtualKey(unsigned long Level0, unsigned long Level1, unsigned long Latin, unsigned long Resolved,
                   WORD Position, bool Types);

// The character a key symbol types: the Latin-1 and Unicode symbols, the
// legacy symbols of the ISO 8859 alphabets (Latin 2 to 4, Cyrillic, Greek,
// Arabic, Hebrew), the euro and the keypad's characters; 0 for none
// (function keys, modifiers, dead keys).
char32_t KeySymToChar(unsigned long KeySym);

// The bytes of the character messages a key press makes, in CodePage: Text
// is what the layout typed (UTF-16). A character the code page cannot hold
// becomes '?', as an ANSI window receives it. With Ctrl (and not the
// layout's AltGr, which is no Ctrl here) a letter key gives its control
// character and other keys none; Enter, Backspace, Tab and Escape give their
// control characters whatever the layout says; other control characters
// (Delete's) give none.
AnsiString KeyMessageChars(WORD Vk, const WideString& Text, bool Ctrl, UINT CodePage);

// The characters of Text that KeyMessageChars gives as '?' because CodePage
// lacks them (a pair of surrogates is one character), in order; empty when
// it lacks none, and for the keys and the Ctrl presses whose characters do
// not come from Text.
WideString KeyTextLacking(WORD Vk, const WideString& Text, bool Ctrl, UINT CodePage);
