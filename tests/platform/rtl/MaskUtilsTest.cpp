/*
 * Runs FormatMaskText over a table of masks and values and compares each result with the expected
 * text.
 */
#include "platform/rtl/MaskUtils.h"

#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(MaskUtils, FormatMaskText) {
    struct TCase {
        const char* Mask;
        const char* Value;
        const char* Expected;
    };
    // After the mask come a flag, 1 when the value already holds the literals, and the fill for
    // empty positions: "!000;0;*" with "1" gives "1**".
    const TCase Cases[] = {
        {"000-000;0; ", "123456", "123-456"},
        {"(000) 000-0000;0;_", "5551234", "(555) 123-4___"}, // positions left empty
        {"(000) 000;1;_", "(555) 123", "(555) 123"},         // the value holds the literals
        {">LL<ll;0;_", "abCD", "ABcd"},
        {"\\A-00;0; ", "12", "A-12"}, // an escaped position is a literal
        {"00:00;0; ", "1230", "12:30"},
        {"!000;0;*", "1", "1**"},
        {"", "abc", ""},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(FormatMaskText(C.Mask, C.Value), C.Expected) << C.Mask;
}

} // namespace
