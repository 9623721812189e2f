/*
 * Checks how a look-and-feel value is resolved and how a change to it is reported. A value comes
 * from the object itself if assigned there, otherwise from its master, and finally from the shared
 * root, whose default kind is lfUltraFlat. Recorders hooked to OnChanged collect the sets of
 * changed values, so the tests can check both what a look-and-feel answers and how often it
 * reported. The root outlives a single test, so the fixture resets it afterwards. The last part
 * writes a component to a memory stream and searches the bytes to see which values were stored.
 */
#include "ui/foundation/cxLookAndFeel.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxFlatLookAndFeelPainter.h"
#include "ui/foundation/cxStandardLookAndFeelPainter.h"
#include "ui/foundation/cxSystemPaletteChangedNotifier.h"
#include "ui/foundation/cxUltraFlatLookAndFeelPainter.h"
#include "ui/foundation/cxWinXPLookAndFeelPainter.h"

#include "TestThemeSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Takes over the OnChanged handler of L and stores its own address in it. A recorder must
// therefore stay where it was built for as long as L can still report. The optional log is shared
// between recorders, which makes the order of reports across several objects visible.
struct TRecorder {
    explicit TRecorder(TcxLookAndFeel& L, std::string AName, std::vector<std::string>* ALog = nullptr)
        : Name(std::move(AName)), Log(ALog) {
        L.OnChanged = [this](TcxLookAndFeel*, TcxLookAndFeelValues V) {
            Reports.push_back(V);
            if (Log) Log->push_back(Name);
        };
    }
    std::string Name;
    std::vector<std::string>* Log;
    std::vector<TcxLookAndFeelValues> Reports;
};

class cxLookAndFeelTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The root is shared by the whole process, so a kind or handler left on it would change
        // the results of later tests. A handler still installed on the root sees this reset,
        // because it is removed only afterwards.
        RootLookAndFeel()->Reset();
        RootLookAndFeel()->OnChanged = nullptr;
    }
};

// Each row gives one path through the lookup. In "the master's own value" the root is lfStandard
// and the master lfFlat; Own has nothing assigned, so it stops at the master and answers lfFlat.
// With UseMaster false, Own follows the root directly.
TEST_F(cxLookAndFeelTest, EffectiveValues) {
    struct TCase {
        const char* Name;
        bool RootAssigned;
        TcxLookAndFeelKind RootKind;
        bool MasterAssigned;
        TcxLookAndFeelKind MasterKind;
        bool UseMaster;
        bool OwnAssigned;
        TcxLookAndFeelKind OwnKind;
        TcxLookAndFeelKind Expected;
    };
    const TCase Cases[] = {
        {"nothing assigned anywhere", false, lfFlat, false, lfFlat, false, false, lfFlat, lfUltraFlat},
        {"the root's value", true, lfStandard, false, lfFlat, false, false, lfFlat, lfStandard},
        {"the master's own value", true, lfStandard, true, lfFlat, true, false, lfFlat, lfFlat},
        {"the master follows the root", true, lfStandard, false, lfFlat, true, false, lfFlat, lfStandard},
        {"its own value wins", true, lfStandard, true, lfFlat, true, true, lfUltraFlat, lfUltraFlat},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Keeps the rows independent: a kind that an earlier row set on the root would otherwise
        // still count as assigned here.
        RootLookAndFeel()->Reset();
        if (C.RootAssigned) RootLookAndFeel()->SetKind(C.RootKind);
        // Master is declared first and so destroyed last, which means Own never loses its master
        // during a row.
        TcxLookAndFeel Master, Own;
        if (C.MasterAssigned) Master.SetKind(C.MasterKind);
        if (C.UseMaster) Own.SetMasterLookAndFeel(&Master);
        if (C.OwnAssigned) Own.SetKind(C.OwnKind);
        EXPECT_EQ(Own.GetKind(), C.Expected);
        EXPECT_EQ(Own.GetActiveKind(), C.Expected);
    }
}

// A controller's value acts as the root's value. It passes to Free, which follows the root, and
// from there to Chained, which follows Free. Assigned has its own kind, so its effective value
// does not move and it reports nothing.
TEST_F(cxLookAndFeelTest, TheControllerReachesEveryUnassignedLookAndFeel) {
    TcxLookAndFeel Free, Assigned, Chained;
    Assigned.SetKind(lfStandard);
    Chained.SetMasterLookAndFeel(&Free);
    // The recorders are attached after the setup, so reports caused by SetKind and
    // SetMasterLookAndFeel above are not counted.
    TRecorder RFree(Free, "free"), RAssigned(Assigned, "assigned"), RChained(Chained, "chained");
    {
        // The inner block ends the controller's life before the checks on the reset below it.
        TcxLookAndFeelController Controller;
        EXPECT_EQ(GetLookAndFeelControllerCount(), 1);
        Controller.SetKind(lfFlat);
        EXPECT_EQ(Free.GetKind(), lfFlat);
        EXPECT_EQ(Chained.GetKind(), lfFlat);
        EXPECT_EQ(Assigned.GetKind(), lfStandard);
        ASSERT_EQ(RFree.Reports.size(), 1u);
        EXPECT_EQ(RFree.Reports[0], TcxLookAndFeelValues{lfvKind});
        EXPECT_EQ(RChained.Reports.size(), 1u);
        EXPECT_TRUE(RAssigned.Reports.empty());
        EXPECT_EQ(Controller.GetKind(), lfFlat);
    }
    // The last controller resets the root: back to the defaults, reported.
    EXPECT_EQ(GetLookAndFeelControllerCount(), 0);
    EXPECT_EQ(RootLookAndFeel()->GetAssignedValues(), TcxLookAndFeelValues());
    EXPECT_EQ(Free.GetKind(), lfUltraFlat);
    // One report came from the change to lfFlat, the second from the return to lfUltraFlat when
    // the controller went.
    EXPECT_EQ(RFree.Reports.size(), 2u);
    EXPECT_EQ(RChained.Reports.size(), 2u);
}

// Assigning and changing are separate things. lfUltraFlat is already the effective kind, so
// SetKind marks it as assigned but has no change to report. Native style goes from false to true
// and is reported.
TEST_F(cxLookAndFeelTest, SettingTheEffectiveValueAssignsWithoutReporting) {
    TcxLookAndFeel L;
    TRecorder R(L, "l");
    L.SetKind(lfUltraFlat);
    EXPECT_TRUE(L.GetAssignedValues().Contains(lfvKind));
    EXPECT_TRUE(R.Reports.empty());
    L.SetNativeStyle(true);
    ASSERT_EQ(R.Reports.size(), 1u);
    EXPECT_EQ(R.Reports[0], TcxLookAndFeelValues{lfvNativeStyle});
    L.Reset();
    EXPECT_FALSE(L.GetNativeStyle());
    // Reset drops both assigned values at once and adds a single report, which makes two in total.
    EXPECT_EQ(R.Reports.size(), 2u);
}

TEST_F(cxLookAndFeelTest, AControllerListensOnlyToTheRoot) {
    TcxLookAndFeel L;
    TcxLookAndFeelController Controller;
    // The count is compared with its earlier value, so the test does not depend on which listeners
    // a fresh look-and-feel already has.
    const Integer Before = L.GetChangeListenerCount();
    L.AddChangeListener(&Controller);
    // The attempt to register is ignored without an error, and the controller still counts as one.
    EXPECT_EQ(L.GetChangeListenerCount(), Before);
    EXPECT_EQ(GetLookAndFeelControllerCount(), 1);
}

TEST_F(cxLookAndFeelTest, PainterByKindAndNativeStyle) {
    TcxLookAndFeel L;
    struct TCase {
        TcxLookAndFeelKind Kind;
        TcxLookAndFeelPainterClass Painter;
    };
    const TCase Cases[] = {{lfFlat, TcxFlatLookAndFeelPainter::ClassRef()},
                           {lfStandard, TcxStandardLookAndFeelPainter::ClassRef()},
                           {lfUltraFlat, TcxUltraFlatLookAndFeelPainter::ClassRef()}};
    // Native style stays on through the loop. It must have no effect there, because without themes
    // the painter is still chosen by kind.
    L.SetNativeStyle(true);
    for (const TCase& C : Cases) {
        // The last row leaves the kind at lfUltraFlat, and the themed block below expects that
        // kind's painter as the fallback.
        L.SetKind(C.Kind);
        EXPECT_EQ(L.GetPainter(), C.Painter) << "no themes: the painter of the kind";
    }
    {
        TThemeScript Script;
        // Without the EDIT class the theme covers buttons but not edits. A request for tokButton
        // then gets the themed painter, while one for tokEdit falls back to the painter of the
        // kind.
        Script.Classes.erase("EDIT");
        TTestThemeLibrary Themes(Script);
        EXPECT_EQ(L.GetPainter(), TcxWinXPLookAndFeelPainter::ClassRef());
        EXPECT_EQ(L.GetPainterForThemes({tokButton}), TcxWinXPLookAndFeelPainter::ClassRef());
        EXPECT_EQ(L.GetPainterForThemes({tokEdit}), TcxUltraFlatLookAndFeelPainter::ClassRef());
        L.SetNativeStyle(false);
        EXPECT_EQ(L.GetPainter(), TcxUltraFlatLookAndFeelPainter::ClassRef());
    }
}

// Three sources write to one log, so its first entry tells who was notified first. Cached painter
// data has to be renewed before a look-and-feel reports, since a handler may repaint at once.
TEST_F(cxLookAndFeelTest, ASystemColourChangeReachesPaintersFirstThenEveryLookAndFeel) {
    std::vector<std::string> Log;
    TcxSystemPaletteChangedNotifier PainterCache(true);
    PainterCache.OnPaletteChanged = [&](TObject*) { Log.push_back("painter cache"); };
    TcxLookAndFeel A, B;
    B.SetNativeStyle(true);
    TRecorder RA(A, "a", &Log), RB(B, "b", &Log);
    SendMessage(GetSystemPaletteListenerWindow(), WM_SYSCOLORCHANGE, 0, 0);
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.front(), "painter cache");
    EXPECT_FALSE(RA.Reports.empty());
    EXPECT_FALSE(RB.Reports.empty()) << "whatever its values";
    // The reported set is lfvNativeStyle both for A, which has nothing assigned, and for B, which
    // has native style on. The loops check the content of the reports and leave their number open.
    for (const auto& V : RA.Reports) EXPECT_EQ(V, TcxLookAndFeelValues{lfvNativeStyle});
    for (const auto& V : RB.Reports) EXPECT_EQ(V, TcxLookAndFeelValues{lfvNativeStyle});
}

// A listener that leaves during the report.
class TLeavingListener : public TcxLookAndFeel {
    K_CLASS(TLeavingListener, TcxLookAndFeel)
public:
    using TcxLookAndFeel::TcxLookAndFeel;
    // Unregisters from the sender while the sender is still going through its listeners, then lets
    // the base class handle the change as usual.
    void MasterLookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues V) override {
        ++Calls;
        Sender->RemoveChangeListener(this);
        TcxLookAndFeel::MasterLookAndFeelChanged(Sender, V);
    }
    int Calls = 0;
};

TEST_F(cxLookAndFeelTest, AListenerThatLeavesDoesNotMakeTheNextBeSkipped) {
    TcxLookAndFeel Master;
    TLeavingListener Leaving;
    TcxLookAndFeel After;
    // The order of these two calls matters. Leaving registers ahead of After, so its removal moves
    // After forward in the list; a plain walk by index would then step over After.
    Leaving.SetMasterLookAndFeel(&Master);
    After.SetMasterLookAndFeel(&Master);
    TRecorder R(After, "after");
    Master.SetKind(lfFlat);
    EXPECT_EQ(Leaving.Calls, 1);
    EXPECT_EQ(R.Reports.size(), 1u);
    EXPECT_EQ(After.GetKind(), lfFlat);
}

TEST_F(cxLookAndFeelTest, DependentsFallBackToTheRootWhenTheirMasterGoes) {
    RootLookAndFeel()->SetKind(lfStandard);
    auto Master = std::make_unique<TcxLookAndFeel>();
    Master->SetKind(lfFlat);
    TcxLookAndFeel Dependent;
    Dependent.SetMasterLookAndFeel(Master.get());
    EXPECT_EQ(Dependent.GetKind(), lfFlat);
    // Attached after the master is set, so that the single report expected below can only come
    // from the master's destruction, which changes the effective kind from lfFlat to lfStandard.
    TRecorder R(Dependent, "dependent");
    Master.reset();
    EXPECT_EQ(Dependent.GetMasterLookAndFeel(), RootLookAndFeel());
    EXPECT_EQ(Dependent.GetKind(), lfStandard);
    EXPECT_EQ(R.Reports.size(), 1u);
}

// Source has no kind of its own, so the lfStandard seen in Target arrives through the copied
// master. Master is declared first and outlives both objects that refer to it.
TEST_F(cxLookAndFeelTest, AssignCopiesOwnValuesAndTheMaster) {
    TcxLookAndFeel Master, Source, Target;
    Master.SetKind(lfStandard);
    Source.SetMasterLookAndFeel(&Master);
    Source.SetNativeStyle(true);
    TRecorder R(Target, "target");
    Target.Assign(&Source);
    EXPECT_EQ(Target.GetMasterLookAndFeel(), &Master);
    EXPECT_EQ(Target.GetKind(), lfStandard);
    EXPECT_TRUE(Target.GetNativeStyle());
    ASSERT_EQ(R.Reports.size(), 1u);
    // Both effective values change, the kind from lfUltraFlat to lfStandard and native style from
    // false to true, yet Assign gathers them into one report.
    EXPECT_EQ(R.Reports[0], (TcxLookAndFeelValues{lfvKind, lfvNativeStyle}));
}

} // namespace

namespace {

// A control with its look-and-feel, as written into a form.
class TLookingThing : public TComponent {
    K_CLASS(TLookingThing, TComponent)
public:
    explicit TLookingThing(TComponent* AOwner = nullptr) : TComponent(AOwner), LookAndFeel(new TcxLookAndFeel(this)) {}
    // The destructor body runs before that of TComponent, so the look-and-feel is freed while its
    // owner is still a complete component.
    ~TLookingThing() override { delete LookAndFeel; }
    // Publishing the object as a property makes its own values appear in the stream under dotted
    // names such as "LookAndFeel.Kind", which the test below searches for.
    static void Published(TPublisher& P) { P.Prop("LookAndFeel", &TLookingThing::GetLookAndFeel, nullptr); }
    TcxLookAndFeel* GetLookAndFeel() const { return LookAndFeel; }
    TcxLookAndFeel* LookAndFeel;
};

// Copies the stream with its explicit size, because the binary form may contain zero bytes that
// would cut off a plain C string. Names are stored as readable text, so find works on the result.
std::string Written(TComponent* C) {
    TMemoryStream Stream;
    WriteComponentToStream(&Stream, C);
    return std::string(static_cast<const char*>(Stream.GetMemory()), static_cast<size_t>(Stream.GetSize()));
}

TEST_F(cxLookAndFeelTest, OnlyAssignedValuesAreWritten) {
    TLookingThing Thing;
    Thing.SetName("Thing");
    // Gives the thing an effective kind that differs from the default without assigning it. A
    // writer that compared values with the default, not looking at what is assigned, would store
    // it.
    RootLookAndFeel()->SetKind(lfFlat);
    std::string Bytes = Written(&Thing);
    EXPECT_EQ(Bytes.find("LookAndFeel.Kind"), std::string::npos) << "followed from the root: not stored";
    EXPECT_EQ(Bytes.find("LookAndFeel.NativeStyle"), std::string::npos);
    Thing.LookAndFeel->SetKind(lfUltraFlat);
    Bytes = Written(&Thing);
    EXPECT_NE(Bytes.find("LookAndFeel.Kind"), std::string::npos) << "assigned, even with the default value";
    EXPECT_NE(Bytes.find("lfUltraFlat"), std::string::npos);
    EXPECT_NE(Bytes.find("LookAndFeel.AssignedValues"), std::string::npos);
    EXPECT_EQ(Bytes.find("LookAndFeel.NativeStyle"), std::string::npos);
}

} // namespace
