// What the printer object takes of a printer's announced papers: sizes that
// give no sheet of at least a tenth of a millimetre are refused, the others
// keep their standard ids.
#include "platform/win/WinSpool.h"

#include <gtest/gtest.h>

#include <string>

TEST(WinSpool, PapersWithoutAPrintableSizeAreRefused) {
    struct TCase {
        const char* Name;
        double Width, Length, Right, Top;
        bool Taken;
    } Cases[] = {
        {"A4", 595, 842, 583, 830, true},
        {"a tenth of a millimetre", 0.3, 0.3, 0.2, 0.2, true},
        {"length below a tenth of a millimetre", 595, 1e-303, 583, 1e-303, false},
        {"width below a tenth of a millimetre", 0.01, 842, 0.005, 830, false},
        {"zero", 0, 0, 0, 0, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TSpoolerPrinter A;
        A.XDpi = A.YDpi = 300;
        A.Papers.push_back({"A4", "A4", C.Width, C.Length, 0, 0, C.Right, C.Top});
        TPrinterCaps Caps;
        ASSERT_EQ(BuildPrinterCaps(A, Caps), C.Taken);
        if (!C.Taken) continue;
        ASSERT_EQ(Caps.Papers.size(), 1u);
        EXPECT_GE(Caps.Papers[0].Width, 1);
        EXPECT_GE(Caps.Papers[0].Height, 1);
    }
}
