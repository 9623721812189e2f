// The program's start-up links the report designer in under the program's
// own registry key, and its shut-down takes it out again.
#include "CoreTestSupport.h"
#include "core/MainForm.h"
#include "core/Program.h"
#include "core/ProgramDirectory.h"
#include "core/hid/HidTestSupport.h"
#include "report/designer/frDesign.h"
#include "report/engine/frWindowPositions.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ProgramStartup, TheDesignerIsLinkedInUnderTheProgramsKey) {
    InitHeadlessHid();
    ::unsetenv("DISPLAY");
    TCoreTempDir Home;
    TProgramDirectoryScope Scope(Home.Path());
    AnsiString Key;
    bool Linked = false;
    const int Code = RunKeldro([&](TfrmMain*) {
        Key = ReportRegistryKey;
        Linked = frDesignerClass == &TfrDesignerForm::CreateDesigner;
    });
    EXPECT_EQ(Code, 1) << "no display";
    EXPECT_EQ(Key, "Software\\RariDudore\\Keldro v1.08 BETA");
    EXPECT_TRUE(Linked);
    EXPECT_EQ(frDesignerClass, nullptr);
}
