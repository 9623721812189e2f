// Edit masks as text: FormatMaskText lays a value into a mask.
//
// An edit mask is "mask;save;blank": the mask proper, '0' in the second field
// when the value holds only the characters typed (not the mask's literals),
// and the character shown for a position the value leaves empty (default
// '_'). In the mask:
//   L l A a C c 0 9 #   a position the value fills (letter, alphanumeric,
//                       any character, digit, digit or sign; upper case
//                       required, lower case optional)
//   > <                 upper / lower case for what follows; <> ends either
//   !                   (no effect on the text)
//   \x                  x itself
//   : /                 the time and the date separator
//   anything else       itself
// The value's characters are laid in as they come; they are not checked
// against the positions.
#pragma once

#include "platform/rtl/Types.h"

AnsiString FormatMaskText(const AnsiString& EditMask, const AnsiString& Value);
