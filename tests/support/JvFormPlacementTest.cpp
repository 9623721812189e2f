/*
 * Checks how a form's position, size and window state are written to an ini store and applied
 * again. Most tests attach a placement component to the form, give it a store and a path, and then
 * either show and close the form or call RestoreLayout directly. The last two tests call
 * LoadWindowPlacement without a component, so that options and show commands are tested without
 * version checks or events. The store's text is set by hand wherever a test needs a particular
 * saved state. Other tests cover the window hook, which the component installs only while it has
 * sizing to restrict.
 */
#include "support/JvFormPlacement.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"
#include "support/JvAppIniStorage.h"
#include "support/JvControlUtils.h"
#include "support/JvWndProcHook.h"

#include <gtest/gtest.h>

namespace {

// The form owns the store and any placement created with the form as owner. Placements on the
// stack end with the test body or loop pass, before the form is freed.
class JvFormPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        InitApplication();
        Form = new TForm(Application);
        Form->SetName("F1");
        Form->SetBounds(100, 120, 400, 300);
        Store = new TJvAppIniFileStorage(Form);
        Store->SetFlushOnDestroy(false);
        Store->ReloadStore();
    }
    void TearDown() override {
        // The order matters: the form goes first with everything it owns, then messages still
        // queued are handled, and the window hooks are finalized last, when no control of the test
        // needs them.
        Form->Free();
        Application->ProcessMessages();
        FinalizeWndProcHooks();
    }
    // A placement as form loading makes it: its handlers in front of the form's.
    TJvFormPlacement* Streamed(TJvFormPlacement* P, const AnsiString& Path = "%FORM_NAME%\\") {
        P->SetComponentStateFlag(csLoading, true);
        P->SetAppStoragePath(Path);
        EXPECT_EQ(0u, P->GetAppStoragePath().find(Path)); // expanded only once loaded
        P->Loaded();
        return P;
    }
    // The rectangle is stored as left, top, right, bottom. An empty result means that nothing has
    // been stored under the plain key.
    AnsiString Norm() { return Store->ReadString("F1\\NormPos", ""); }

    TForm* Form = nullptr;
    TJvAppIniFileStorage* Store = nullptr;
};

} // namespace

TEST_F(JvFormPlacement, PathAndFormNameMacro) {
    // A path gets one closing backslash unless it is empty or already ends in one. The macro
    // matches in any case, but only its first occurrence is replaced.
    struct Case {
        const char* Set;
        const char* Expected;
    } Cases[] = {
        {"Forms", "Forms\\"},
        {"%form_name%\\Sub", "F1\\Sub\\"},
        {"%FORM_NAME%\\%FORM_NAME%", "F1\\%FORM_NAME%\\"},
        {"", ""},
        {"Ends\\", "Ends\\"},
    };
    auto* P = new TJvFormPlacement(Form);
    for (const Case& C : Cases) {
        P->SetAppStoragePath(C.Set);
        EXPECT_EQ(C.Expected, P->GetAppStoragePath()) << C.Set;
    }
    EXPECT_EQ((TPlacementOptions{fpState, fpSize, fpLocation}), P->GetOptions());
    // Without an owning form the options start out empty instead of holding the three defaults.
    TJvFormPlacement Loose;
    EXPECT_EQ(TPlacementOptions{}, Loose.GetOptions());
}

TEST_F(JvFormPlacement, WithoutAStoreTheFormsHandlersStillRun) {
    std::string Log;
    // The handlers are assigned before the placement is loaded, because Loaded() puts the
    // placement's own handlers in front of those it finds and calls them in turn.
    Form->OnShow = [&](TObject*) { Log += "show;"; };
    Form->OnCloseQuery = [&](TObject*, bool& CanClose) {
        Log += "query;";
        CanClose = true;
    };
    auto* P = Streamed(new TJvFormPlacement(Form));
    EXPECT_EQ("F1\\", P->GetAppStoragePath());
    Form->Show();
    Form->Close();
    EXPECT_EQ("show;query;", Log);
    // The placement was never given the store, so showing and closing the form must leave it
    // untouched.
    EXPECT_EQ("", Store->GetStorageText());
    // Freeing the placement gives the form its handlers back.
    P->Free();
    Log.clear();
    // Closing has hidden the form, so this Show fires OnShow again. A single entry in the log
    // means that the form's own handler runs once, with no call through the freed placement.
    Form->Show();
    EXPECT_EQ("show;", Log);
}

TEST_F(JvFormPlacement, SaveAndRestoreRoundTrip) {
    auto* P = Streamed(new TJvFormPlacement(Form));
    // The store has to be in place before Show, since showing the form triggers the first restore
    // and closing it triggers the save.
    P->SetAppStorage(Store);
    Form->Show();
    EXPECT_TRUE(P->GetLayoutRestored());
    Form->SetBounds(30, 40, 500, 350);
    Form->Close();
    EXPECT_TRUE(P->GetLayoutSaved());
    // Right and bottom are derived from the size: 30 + 500 = 530 and 40 + 350 = 390.
    EXPECT_EQ("30,40,530,390", Norm());
    // The same rectangle is also kept under a key that carries the screen size. On a 1024 by 768
    // screen that key would be NormPos(1024x768).
    EXPECT_EQ("30,40,530,390",
              Store->ReadString("F1\\NormPos(" + AnsiString(std::to_string(Screen->GetWidth())) + "x" +
                                    std::to_string(Screen->GetHeight()) + ")",
                                ""));
    EXPECT_EQ(96, Store->ReadInteger("F1\\PixelsPerInch", 0));
    // The default of -1 tells a stored version 0 apart from a missing key.
    EXPECT_EQ(0, Store->ReadInteger("F1\\FormVersion", -1));

    // The form is moved away first, so the old bounds can only come back from the store.
    Form->SetBounds(0, 0, 200, 100);
    P->RestoreLayout();
    EXPECT_EQ(30, Form->GetLeft());
    EXPECT_EQ(40, Form->GetTop());
    EXPECT_EQ(500, Form->GetWidth());
    EXPECT_EQ(350, Form->GetHeight());
}

TEST_F(JvFormPlacement, StoredPlacementIsAppliedOnlyWhenItFits) {
    // A rectangle is refused when it was saved at another pixel density, when its width is zero
    // (10 to 10) or when it is negative (300 to 10). A key for a different screen size is not read
    // at all. Missing right and bottom fields do not prevent the left and top from being applied.
    struct Case {
        const char* Name;
        const char* Text;
        bool Applied;
    } Cases[] = {
        {"plain key", "[F1]\nNormPos=10,20,310,220\nPixelsPerInch=96\n", true},
        {"other pixels per inch", "[F1]\nNormPos=10,20,310,220\nPixelsPerInch=120\n", false},
        {"empty rectangle", "[F1]\nNormPos=10,20,10,220\n", false},
        {"inverted rectangle", "[F1]\nNormPos=300,20,10,220\n", false},
        {"suffixed key of another screen", "[F1]\nNormPos(1x1)=10,20,310,220\n", false},
        {"missing fields", "[F1]\nNormPos=10,20\n", true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Form->SetBounds(100, 120, 400, 300);
        Store->SetStorageText(C.Text);
        // The placement lives for one pass of the loop, so each case starts with a new component
        // that has not restored anything yet.
        TJvFormPlacement P(Form);
        P.SetAppStorage(Store);
        P.SetAppStoragePath("F1");
        P.RestoreLayout();
        EXPECT_EQ(C.Applied ? 10 : 100, Form->GetLeft());
        EXPECT_EQ(C.Applied ? 20 : 120, Form->GetTop());
    }
    // The key of this screen wins over the plain one.
    Form->SetBounds(100, 120, 400, 300);
    const AnsiString Suffix = "(" + AnsiString(std::to_string(Screen->GetWidth())) + "x" +
                              std::to_string(Screen->GetHeight()) + ")";
    // Both keys hold valid rectangles with different left edges, 10 and 50, so the left edge alone
    // shows which key was used.
    Store->SetStorageText("[F1]\nNormPos=10,20,310,220\nNormPos" + Suffix + "=50,60,350,260\n");
    TJvFormPlacement P(Form);
    P.SetAppStorage(Store);
    P.SetAppStoragePath("F1");
    P.RestoreLayout();
    EXPECT_EQ(50, Form->GetLeft());
}

TEST_F(JvFormPlacement, VersionCheck) {
    // The stored version is on the left of the comparison: fpvcCheckGreaterEqual accepts stored 3
    // for version 2 and refuses stored 1. With fpvcNocheck even stored 0 against version 5 is
    // applied.
    struct Case {
        TJvFormPlacementVersionCheck Check;
        Integer Stored, Version;
        bool Applied;
    } Cases[] = {
        {fpvcCheckEqual, 1, 2, false},       {fpvcCheckEqual, 2, 2, true},
        {fpvcCheckGreaterEqual, 3, 2, true}, {fpvcCheckGreaterEqual, 1, 2, false},
        {fpvcNocheck, 0, 5, true},
    };
    for (const Case& C : Cases) {
        Form->SetBounds(100, 120, 400, 300);
        Store->SetStorageText("[F1]\nFormVersion=" + AnsiString(std::to_string(C.Stored)) +
                              "\nNormPos=10,20,310,220\n");
        TJvFormPlacement P(Form);
        P.SetAppStorage(Store);
        P.SetAppStoragePath("F1");
        P.SetVersion(C.Version);
        P.SetVersionCheck(C.Check);
        int Restores = 0;
        P.OnRestorePlacement = [&](TObject*) { ++Restores; };
        P.RestoreLayout();
        // A version mismatch still counts as a finished restore. Only the bounds and the
        // OnRestorePlacement event are held back.
        EXPECT_TRUE(P.GetLayoutRestored());
        EXPECT_EQ(C.Applied ? 10 : 100, Form->GetLeft()) << C.Stored << " " << C.Version;
        EXPECT_EQ(C.Applied ? 1 : 0, Restores);
    }
}

TEST_F(JvFormPlacement, PreventResize) {
    // A hook ahead of the placement's answers every hit test as the left
    // sizing border, as the window would on its edge.
    TJvWindowHook Edge;
    // The hook object is local to the test, so it is destroyed before TearDown frees the form it
    // is attached to.
    Edge.SetControl(Form);
    Edge.SetAfterMessage([](TObject*, TMessage& Msg, bool&) {
        if (Msg.Msg == WM_NCHITTEST) Msg.Result = HTLEFT;
    });
    auto* P = Streamed(new TJvFormPlacement(Form));
    EXPECT_FALSE(P->GetHooked());
    EXPECT_TRUE(Form->GetBorderIcons().Contains(biMaximize));
    EXPECT_EQ(HTLEFT, Form->Perform(WM_NCHITTEST, 0, 0));
    P->SetPreventResize(true);
    EXPECT_TRUE(P->GetHooked());
    EXPECT_FALSE(Form->GetBorderIcons().Contains(biMaximize));
    // The placement turns the sizing border hit into HTNOWHERE, so Windows finds no edge to drag.
    EXPECT_EQ(HTNOWHERE, Form->Perform(WM_NCHITTEST, 0, 0));
    Form->Show();
    MINMAXINFO Info{};
    Form->Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Info));
    // Resizing is blocked by making the smallest and largest track sizes both equal to the current
    // size. One axis of each limit is checked here.
    EXPECT_EQ(Form->GetWidth(), Info.ptMinTrackSize.X);
    EXPECT_EQ(Form->GetHeight(), Info.ptMaxTrackSize.Y);
    P->SetPreventResize(false);
    EXPECT_FALSE(P->GetHooked());
    EXPECT_TRUE(Form->GetBorderIcons().Contains(biMaximize));
    // Once the hook is gone the answer of the Edge hook comes through unchanged, and the maximise
    // icon has been given back as well.
    EXPECT_EQ(HTLEFT, Form->Perform(WM_NCHITTEST, 0, 0));
}

TEST_F(JvFormPlacement, MinMaxInfoFillsTheLimits) {
    auto* P = Streamed(new TJvFormPlacement(Form));
    // Either limit on its own is enough to install the hook, even though resizing is not
    // prevented.
    P->GetMinMaxInfo()->SetMinTrackWidth(150);
    P->GetMinMaxInfo()->SetMaxTrackHeight(600);
    EXPECT_TRUE(P->GetHooked());
    MINMAXINFO Info{};
    // The structure is filled beforehand to show that only the limits that were set are replaced:
    // the minimum width goes from 1 to 150, while the minimum height stays 1.
    Info.ptMaxTrackSize = {1000, 1000};
    Info.ptMinTrackSize = {1, 1};
    Form->Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Info));
    EXPECT_EQ(150, Info.ptMinTrackSize.X);
    EXPECT_EQ(1, Info.ptMinTrackSize.Y);
    EXPECT_EQ(600, Info.ptMaxTrackSize.Y);
    EXPECT_EQ(1000, Info.ptMaxTrackSize.X);
    // Zero means no limit. When the last limit returns to zero there is nothing left to enforce
    // and the hook is removed.
    P->GetMinMaxInfo()->SetMinTrackWidth(0);
    P->GetMinMaxInfo()->SetMaxTrackHeight(0);
    EXPECT_FALSE(P->GetHooked());
}

TEST_F(JvFormPlacement, StoreDestroyedClearsTheReference) {
    TJvFormPlacement P(Form);
    // This store has no owner, so it can be freed while the placement still refers to it. The
    // placement must then drop its pointer instead of keeping a dangling one.
    auto* Other = new TJvAppIniFileStorage();
    Other->SetFlushOnDestroy(false);
    P.SetAppStorage(Other);
    Other->Free();
    EXPECT_EQ(nullptr, P.GetAppStorage());
}

// What a stored normal rectangle does under each set of options: which of
// its fields are taken, the defaults of missing ones, and the form's
// position kind afterwards.
TEST_F(JvFormPlacement, RestoreRulesByOptions) {
    // With poDefault, restoring just one half leaves the other half to the system: location alone
    // gives poDefaultSizeOnly and size alone gives poDefaultPosOnly. Restoring both gives
    // poDesigned. Where left is no number, the form's 100 is used, so the width becomes 310 - 100
    // = 210.
    struct Case {
        const char* Name;
        TPlacementOptions Options;
        const char* NormPos;
        TPosition Before, After;
        TRect Bounds; // left, top, width, height
    } Cases[] = {
        {"size and location",
         {fpSize, fpLocation},
         "10,20,310,220",
         poDefault,
         poDesigned,
         {10, 20, 300, 200}},
        {"location only", {fpLocation}, "10,20,310,220", poDefault, poDefaultSizeOnly, {10, 20, 400, 300}},
        {"location only, centred",
         {fpLocation},
         "10,20,310,220",
         poScreenCenter,
         poDesigned,
         {10, 20, 400, 300}},
        {"size only", {fpSize}, "10,20,310,220", poDefault, poDefaultPosOnly, {100, 120, 300, 200}},
        {"state only", {fpState}, "10,20,310,220", poDesigned, poDesigned, {100, 120, 400, 300}},
        {"active control only",
         {fpActiveControl},
         "10,20,310,220",
         poDefault,
         poDefault,
         {100, 120, 400, 300}},
        {"blanks between fields",
         {fpSize, fpLocation},
         "10 20 310 220",
         poDesigned,
         poDesigned,
         {10, 20, 300, 200}},
        // A missing right or bottom is the form's width or height less the stored left or top.
        {"two fields", {fpSize, fpLocation}, "10,20", poDesigned, poDesigned, {10, 20, 390, 280}},
        // A field that is no number takes the form's own value.
        {"no number for left", {fpSize}, "x,20,310,220", poDesigned, poDesigned, {100, 120, 210, 200}},
        {"no number for top", {fpLocation}, "10,y,310,220", poDesigned, poDesigned, {10, 120, 400, 300}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Position kind, bounds and stored text are all set again for each case, because the
        // previous call may have changed the form.
        Form->SetPosition(C.Before);
        Form->SetBounds(100, 120, 400, 300);
        Store->SetStorageText(AnsiString("[F1]\nPixelsPerInch=96\nNormPos=") + C.NormPos + "\n");
        LoadWindowPlacement(Form, Store, "F1", C.Options);
        EXPECT_EQ(C.Bounds, (TRect{Form->GetLeft(), Form->GetTop(), Form->GetWidth(), Form->GetHeight()}));
        EXPECT_EQ(C.After, Form->GetPosition());
        EXPECT_EQ(wsNormal, Form->GetWindowState());
    }
}

// Each stored show command and the window state it gives the main form.
TEST_F(JvFormPlacement, ShowCommandsGiveTheWindowState) {
    // The command alone does not settle the state: 0 leaves a poDesigned form normal but maximises
    // a poDefault one, while 1 keeps the poDefault form normal.
    struct Case {
        Integer ShowCmd;
        TPosition Position;
        TWindowState State;
        bool AppMinimized;
    } Cases[] = {
        {1, poDesigned, wsNormal, false},
        {5, poDesigned, wsNormal, false},
        {9, poDesigned, wsNormal, false},
        {3, poDesigned, wsMaximized, false},
        {0, poDesigned, wsNormal, false},
        {4, poDesigned, wsNormal, false},
        // A main form placed by the system starts maximised unless told otherwise.
        {0, poDefault, wsMaximized, false},
        {8, poDefault, wsMaximized, false},
        {1, poDefault, wsNormal, false},
        // A minimised main form stays normal and the application is minimised instead.
        {2, poDesigned, wsNormal, true},
        {6, poDesigned, wsNormal, true},
        {7, poDesigned, wsNormal, true},
    };
    // The expected states are those of a main form, so the test stops at once if the application
    // already has another one.
    ASSERT_EQ(nullptr, Application->GetMainForm());
    Form->Show();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.ShowCmd);
        Form->SetWindowState(wsNormal);
        Form->SetPosition(C.Position);
        Store->SetStorageText("[F1]\nShowCmd=" + AnsiString(std::to_string(C.ShowCmd)) + "\n");
        LoadWindowPlacement(Form, Store, "F1", {fpState});
        // Queued messages are handled before the state is read, so that a change arriving through
        // the queue is counted too.
        Application->ProcessMessages();
        EXPECT_EQ(C.State, Form->GetWindowState());
        EXPECT_EQ(C.AppMinimized, IsApplicationMinimized());
        // The application is brought back before the next case, which would otherwise start out
        // minimized.
        if (IsApplicationMinimized()) {
            Application->Restore();
            Application->ProcessMessages();
        }
    }
}
