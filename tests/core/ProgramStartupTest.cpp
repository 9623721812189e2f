// The program's start-up links the report designer in under the program's
// own registry key and brings up the report library with its add-in
// objects; its shut-down takes them out again.
#include "CoreTestSupport.h"
#include "core/MainForm.h"
#include "core/Program.h"
#include "core/ProgramDirectory.h"
#include "core/hid/HidTestSupport.h"
#include "report/designer/frDesign.h"
#include "report/engine/frGlobals.h"
#include "report/objects/frObjects.h"
#include "report/engine/frWindowPositions.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ProgramStartup, TheDesignerIsLinkedInUnderTheProgramsKey) {
    InitHeadlessHid();
    TNoDisplayScope NoDisplay;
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

// The print form prepares and shows reports: the library's state and the
// add-in objects live while the program runs.
TEST(ProgramStartup, TheReportLibraryAndItsAddInsLiveWhileTheProgramRuns) {
    InitHeadlessHid();
    TNoDisplayScope NoDisplay;
    TCoreTempDir Home;
    TProgramDirectoryScope Scope(Home.Path());
    bool Up = false, AddIns = false;
    RunKeldro([&](TfrmMain*) {
        Up = TfrGlobals::Instance() != nullptr;
        AddIns = frReportObjectsInitialized();
    });
    EXPECT_TRUE(Up);
    EXPECT_TRUE(AddIns);
    EXPECT_EQ(nullptr, TfrGlobals::Instance());
    EXPECT_FALSE(frReportObjectsInitialized());
}
