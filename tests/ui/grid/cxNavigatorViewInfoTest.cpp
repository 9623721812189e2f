/*
 * Exercises the grid's navigator bar: which buttons are enabled, what a click sets off, how the
 * bar is laid out, its mouse, repeat and hint timers, its painting, and the height of a cursor's
 * shape below its hot spot. The fixture is itself the owner that the button collection and the bar
 * ask for bounds, canvas, focus and hints, and it counts the refreshes they request. A click
 * travels from the bar to a button, through its handlers and on to a scripted target that logs the
 * action. Layout has to come before mouse input, because the helpers look up button positions in
 * the bar's items. Timers are driven by stepping the clock in the test base.
 */
#include "ControlTestSupport.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/SysColors.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/grid/cxNavigator.h"
#include "ui/grid/cxNavigatorControlButtons.h"
#include "ui/grid/cxNavigatorOwner.h"
#include "ui/grid/cxNavigatorViewInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A target whose answers the tests set, logging every action.
class TTestNavigator : public TInterfacedObject, public IcxNavigator {
    K_CLASS(TTestNavigator, TInterfacedObject)
public:
    bool CanDelete() override { return Delete; }
    bool CanEdit() override { return Edit; }
    bool CanInsert() override { return Insert; }
    bool IsBof() override { return Bof; }
    bool IsBookmarkAvailable() override { return Bookmark; }
    bool IsEditing() override { return Editing; }
    bool IsEof() override { return Eof; }
    void ClearBookmark() override { ++Cleared; }
    // Logs before it throws, so an action that is refused still counts as attempted.
    void DoAction(int AButtonIndex) override {
        Actions.push_back(AButtonIndex);
        if (Throw) throw Exception("refused");
    }
    TcxNavigatorControlNotifier* GetNotifier() override { return nullptr; }
    bool IsActive() override { return true; }
    bool Delete = false, Edit = false, Insert = false, Bof = false, Bookmark = false, Editing = false, Eof = false;
    bool Throw = false;
    int Cleared = 0;
    std::vector<int> Actions;
};

// The control the bar is drawn on.
class TNavigatorHost : public TCustomControl {
    K_CLASS(TNavigatorHost, TCustomControl)
public:
    using TCustomControl::TCustomControl;
    // Fills with white before the bar draws, so the button face colour that the paint test reads
    // back comes from the bar and not from the host. The check on Bar matters because the host can
    // be asked to paint before a bar is attached and after it is detached.
    void Paint() override {
        GetCanvas()->GetBrush()->SetColor(clWhite);
        GetCanvas()->FillRect(GetClientRect());
        if (Bar) Bar->PaintNavigator();
    }
    // Borrowed, not owned: the fixture holds the bar and must clear this pointer before destroying
    // it.
    TcxNavigatorViewInfo* Bar = nullptr;
};

// Hands itself to the buttons and the bar as their owner, so a test changes what they see by
// writing a field such as Focused or ShowHints. Each test gets a fresh fixture, hence tests may
// leave flags changed at their end.
class TNavigatorTest : public TControlTest, public IcxNavigatorOwner {
protected:
    // The base goes first because the host needs Form. The buttons and the bar take the fixture as
    // owner, and the host learns of the bar only once it is built. Ultra-flat without native style
    // pins the painter, as the layout test expects that painter's exact border widths.
    void SetUp() override {
        TControlTest::SetUp();
        Host = new TNavigatorHost(Form);
        Host->SetParent(Form);
        Host->SetBounds(10, 10, 380, 40);
        LookAndFeel = std::make_unique<TcxLookAndFeel>();
        LookAndFeel->SetKind(lfUltraFlat);
        LookAndFeel->SetNativeStyle(false);
        Buttons = std::make_unique<TcxNavigatorControlButtons>(this);
        // Reads WithTarget on each call, so a test can take the target away and give it back
        // without rebuilding the buttons.
        Buttons->OnGetNavigator = [this]() -> IcxNavigator* { return WithTarget ? &Target : nullptr; };
        Bar = std::make_unique<TcxNavigatorViewInfo>(this);
        Host->Bar = Bar.get();
        Pump();
    }
    // Detaches the bar from the host first, so that a late paint finds null instead of a destroyed
    // bar. The bar goes before the buttons it refers to, and both go before the base tears down.
    void TearDown() override {
        Host->Bar = nullptr;
        Bar.reset();
        Buttons.reset();
        TControlTest::TearDown();
    }
    // Lays the bar out at its natural size at (0, 0).
    void LayOut(Integer AWidth = 0) {
        // CalculateSize takes the wanted size in W and H and replaces it with the real one; a
        // width of 0 asks for the natural width.
        Integer W = AWidth, H = 0;
        Bounds = TRect{0, 0, 0, 0};
        Bar->CalculateSize(W, H);
        // UpdateButtons places the items inside what GetBounds reports, so the computed size has
        // to be stored here first.
        Bounds = TRect{0, 0, W, H};
        Bar->UpdateButtons();
    }
    // Works only for a visible button after a layout, since IndexOfButton gives -1 for a hidden
    // one and GetItem needs a real index. The first button at its natural size spans 0 to 16
    // across and 0 to 5 down, which gives the point (8, 2).
    TPoint Middle(Integer AButtonIndex) {
        const Integer I = Bar->IndexOfButton(Buttons->GetButton(AButtonIndex));
        const TRect R = Bar->GetItem(I).Bounds;
        return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    }
    void Hover(Integer AButtonIndex) {
        const TPoint P = Middle(AButtonIndex);
        Bar->MouseMove(P.X, P.Y);
    }
    // Moves to the button before pressing, in the order a real mouse delivers its messages, so the
    // button is already hot when the press arrives.
    void PressButton(Integer AButtonIndex) {
        const TPoint P = Middle(AButtonIndex);
        Bar->MouseMove(P.X, P.Y);
        Bar->MouseDown(P.X, P.Y);
    }

    // IcxNavigatorOwner
    HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
    // Returns -1, the usual sign that references are not counted: the test framework owns the
    // fixture, and releasing an interface must not delete it.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void GetBounds(TRect& R) override { R = Bounds; }
    TcxNavigatorControlButtons* GetButtons() override { return Buttons.get(); }
    TCanvas* GetCanvas() override { return Host->GetCanvas(); }
    TWinControl* GetControl() override { return Host; }
    bool GetFocused() override { return Focused; }
    TcxLookAndFeel* GetLookAndFeel() override { return LookAndFeel.get(); }
    TComponent* GetOwnerComponent() override { return Form; }
    bool GetShowHint() override { return ShowHints; }
    bool GetShowFocusRect() override { return ShowFocusRect; }
    // Counts the request and also carries it out, so Bar must exist whenever a click or a state
    // change can reach this.
    void RefreshButtonStates() override {
        ++StateRefreshes;
        Bar->UpdateButtonsEnabled();
    }
    // Only counts. The items keep their old places until a test lays the bar out itself.
    void RefreshLayout() override { ++LayoutRefreshes; }

    TNavigatorHost* Host = nullptr;
    std::unique_ptr<TcxLookAndFeel> LookAndFeel;
    std::unique_ptr<TcxNavigatorControlButtons> Buttons;
    std::unique_ptr<TcxNavigatorViewInfo> Bar;
    TTestNavigator Target;
    bool WithTarget = true;
    TRect Bounds{};
    bool Focused = false, ShowHints = true, ShowFocusRect = false;
    int StateRefreshes = 0, LayoutRefreshes = 0;
};

// --- buttons ------------------------------------------------------------------------

TEST_F(TNavigatorTest, FifteenButtonsCarryTheirIndexDefaultHintAndGlyph) {
    const char* const Hints[] = {"First record", "Prior page",   "Prior record", "Next record",   "Next page",
                                 "Last record",  "Insert record", "Delete record", "Edit record",  "Post edit",
                                 "Cancel edit",  "Refresh data", "Save Bookmark", "Goto Bookmark", "Filter data"};
    for (Integer I = 0; I < TcxCustomNavigatorButtons::ButtonCount; ++I) {
        SCOPED_TRACE(I);
        TcxNavigatorButton* B = Buttons->GetButton(I);
        ASSERT_NE(B, nullptr);
        EXPECT_EQ(B->GetIndex(), I);
        EXPECT_EQ(B->GetHintText(), Hints[I]);
        EXPECT_EQ(B->GetGlyphImages(), GetNavigatorDefaultGlyphs());
        EXPECT_EQ(B->GetGlyphIndex(), I);
    }
    // The valid indexes are 0 to 14, so 15 is the first one past the end. It yields null for the
    // button and an empty text for the hint, and a negative index also yields an empty hint.
    EXPECT_EQ(Buttons->GetButton(15), nullptr);
    EXPECT_EQ(Buttons->GetButtonHint(15), "");
    EXPECT_EQ(Buttons->GetButtonHint(-1), "");
    // The part after the bar character is kept: GetHintText returns the stored hint whole and does
    // not cut it down to the short form.
    Buttons->GetNext()->SetHint("Onwards|Moves to the next record");
    EXPECT_EQ(Buttons->GetNext()->GetHintText(), "Onwards|Moves to the next record");
    EXPECT_TRUE(Buttons->GetConfirmDelete());
}

TEST_F(TNavigatorTest, EnabledStatesFollowTheTarget) {
    // Expected is read by button index: 0 to 2 move back, 3 to 5 move forward, 6 is insert, 7
    // delete, 8 edit, 9 post, 10 cancel, 11 refresh, 12 and 13 save and go to the bookmark, 14
    // filter. Being at the first record clears positions 0 to 2, and editing moves the '1' from
    // position 8 to 9 and 10. Refresh, save bookmark and filter stay on in every row.
    struct TCase {
        const char* Name;
        bool Bof, Eof, Insert, Delete, Edit, Editing, Bookmark;
        const char* Expected; // one character per button, '1' enabled
    } Cases[] = {
        {"nothing allowed, in the middle", false, false, false, false, false, false, false, "111111000001101"},
        {"at the first record", true, false, false, false, false, false, false, "000111000001101"},
        {"at the last record", false, true, false, false, false, false, false, "111000000001101"},
        {"insert and delete", true, true, true, true, false, false, false, "000000110001101"},
        {"editable, browsing", true, true, false, false, true, false, false, "000000001001101"},
        {"editable, editing", true, true, false, false, true, true, false, "000000000111101"},
        {"editing without edit rights", true, true, false, false, false, true, false, "000000000001101"},
        {"bookmark saved", true, true, false, false, false, false, true, "000000000001111"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // All seven answers are set for each case, so nothing carries over from the row before.
        Target.Bof = C.Bof, Target.Eof = C.Eof, Target.Insert = C.Insert, Target.Delete = C.Delete;
        Target.Edit = C.Edit, Target.Editing = C.Editing, Target.Bookmark = C.Bookmark;
        std::string Got;
        for (Integer I = 0; I < 15; ++I) Got += Buttons->GetButton(I)->IsEnabled() ? '1' : '0';
        EXPECT_EQ(Got, C.Expected);
    }
    // Lets the target permit moving both ways, so that Last can be off only because of its own
    // switch. The switch and the target's answer must both agree before a button is enabled.
    Target.Bof = Target.Eof = false;
    Target.Insert = Target.Delete = Target.Edit = Target.Bookmark = true;
    Buttons->GetLast()->SetEnabled(false);
    EXPECT_FALSE(Buttons->GetLast()->IsEnabled()) << "the user's switch";
    EXPECT_TRUE(Buttons->GetFirst()->IsEnabled());
    Host->SetEnabled(false);
    for (Integer I = 0; I < 15; ++I) EXPECT_FALSE(Buttons->GetButton(I)->IsEnabled()) << "disabled control " << I;
    // Enabled again so that the next loop shows the effect of the absent target alone.
    Host->SetEnabled(true);
    WithTarget = false;
    for (Integer I = 0; I < 15; ++I) EXPECT_FALSE(Buttons->GetButton(I)->IsEnabled()) << "no target " << I;
}

TEST_F(TNavigatorTest, ClickRunsTheButtonHandlerOrTheCollectionsAndRefreshesStates) {
    // Fixes the order of a click. The button's own handler, if set, replaces everything, even the
    // state refresh. Otherwise the collection's handler runs and may set its done flag, which
    // skips both the action and the refresh. If it does not, the target acts, when there is one,
    // and the states are refreshed either way.
    struct TCase {
        const char* Name;
        bool OwnHandler, CollectionHandler, Done, WithTarget;
        std::vector<int> Actions;
        int OwnCalls, CollectionCalls, Refreshes;
    } Cases[] = {
        {"plain", false, false, false, true, {NBDI_DELETE}, 0, 0, 1},
        {"the button's own handler replaces all", true, true, false, true, {}, 1, 0, 0},
        {"the collection's handler, not done", false, true, false, true, {NBDI_DELETE}, 0, 1, 1},
        {"the collection's handler, done", false, true, true, true, {}, 0, 1, 0},
        {"no target still refreshes", false, false, false, false, {}, 0, 0, 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Target.Actions.clear();
        StateRefreshes = 0;
        WithTarget = C.WithTarget;
        int OwnCalls = 0, CollectionCalls = 0;
        // The events bind an object and a member function, so the handlers need a small object
        // that reports back through pointers into the loop's locals.
        struct THandlers {
            int* Own;
            int* Collection;
            bool Done;
            Integer* Index;
            void OnOwn(TObject*) { ++*Own; }
            void OnCollection(TObject*, Integer AIndex, bool& ADone) {
                ++*Collection;
                *Index = AIndex;
                // ADone is a reference into the click in progress; writing true here is what stops
                // the default action.
                ADone = Done;
            }
        };
        // Starts at a value no button has, so a handler that got no proper index could not pass by
        // chance.
        Integer SeenIndex = -1;
        THandlers H{&OwnCalls, &CollectionCalls, C.Done, &SeenIndex};
        Buttons->GetDelete()->SetOnClick(C.OwnHandler ? TNotifyEvent(&H, &THandlers::OnOwn) : TNotifyEvent());
        Buttons->OnButtonClick =
            C.CollectionHandler ? TcxNavigatorButtonClickEvent(&H, &THandlers::OnCollection) : TcxNavigatorButtonClickEvent();
        Buttons->GetDelete()->Click();
        EXPECT_EQ(Target.Actions, C.Actions);
        EXPECT_EQ(OwnCalls, C.OwnCalls);
        EXPECT_EQ(CollectionCalls, C.CollectionCalls);
        if (C.CollectionCalls) {
            EXPECT_EQ(SeenIndex, NBDI_DELETE);
        }
        EXPECT_EQ(StateRefreshes, C.Refreshes);
        // Unhooks both events before H goes out of scope, since the buttons outlive it and would
        // otherwise keep pointers to a dead object.
        Buttons->GetDelete()->SetOnClick(TNotifyEvent());
        Buttons->OnButtonClick = TcxNavigatorButtonClickEvent();
    }
}

TEST_F(TNavigatorTest, ClearBookmarkAsksTheTargetOnlyWhenOneIsSaved) {
    for (bool Saved : {false, true}) {
        Target.Bookmark = Saved;
        Target.Cleared = 0;
        Buttons->ClearBookmark();
        EXPECT_EQ(Target.Cleared, Saved ? 1 : 0) << Saved;
    }
}

TEST_F(TNavigatorTest, SettersRelayoutOnlyWhatIsShown) {
    // A setter asks for a new layout only if the change can alter what is on screen. A hidden
    // button changes silently, a hint is not drawn on the bar, and setting the same visibility
    // again is no change.
    struct TCase {
        const char* Name;
        bool Visible;
        void (*Change)(TcxNavigatorButton*);
        int Relayouts;
    } Cases[] = {
        {"enabled of a shown button", true, [](TcxNavigatorButton* B) { B->SetEnabled(false); }, 1},
        {"enabled of a hidden button", false, [](TcxNavigatorButton* B) { B->SetEnabled(false); }, 0},
        {"image of a shown button", true, [](TcxNavigatorButton* B) { B->SetImageIndex(3); }, 1},
        {"image of a hidden button", false, [](TcxNavigatorButton* B) { B->SetImageIndex(3); }, 0},
        {"hint only stores", true, [](TcxNavigatorButton* B) { B->SetHint("x"); }, 0},
        {"unchanged visibility", true, [](TcxNavigatorButton* B) { B->SetVisible(true); }, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new button for each case, because a value left over from the previous one would turn
        // the next set into no change at all.
        TcxNavigatorButton B(Buttons.get());
        B.SetIndex(4);
        B.SetVisible(C.Visible);
        // Cleared after the index and visibility are prepared, since hiding the button may itself
        // request a layout.
        LayoutRefreshes = 0;
        C.Change(&B);
        EXPECT_EQ(LayoutRefreshes, C.Relayouts);
    }
    TcxNavigatorButton B(Buttons.get());
    EXPECT_FALSE(B.IsVisibleStored());
    B.SetVisible(true);
    EXPECT_TRUE(B.IsVisibleStored()) << "even an unchanged value marks Visible as written";
}

TEST_F(TNavigatorTest, AssignCopiesButtonsConfirmDeleteAndImagesButNotTheClickEvent) {
    // Declared before Source, so it is destroyed after it and Source never outlives the list it
    // uses.
    TCustomImageList Images(16, 16);
    TcxNavigatorControlButtons Source(this);
    Source.GetInsert()->SetVisible(false);
    Source.GetPost()->SetHint("Save");
    Source.GetPost()->SetImageIndex(2);
    Source.SetConfirmDelete(false);
    Source.SetImages(&Images);
    struct THandler {
        void On(TObject*, Integer, bool&) {}
    } H;
    Source.OnButtonClick = TcxNavigatorButtonClickEvent(&H, &THandler::On);
    Buttons->Assign(&Source);
    EXPECT_FALSE(Buttons->GetInsert()->GetVisible());
    // The mark that Visible was written travels with the copy, but only for the button where it
    // was written; First was left alone and stays unmarked.
    EXPECT_TRUE(Buttons->GetInsert()->IsVisibleStored());
    EXPECT_FALSE(Buttons->GetFirst()->IsVisibleStored());
    EXPECT_EQ(Buttons->GetPost()->GetHint(), "Save");
    EXPECT_EQ(Buttons->GetPost()->GetImageIndex(), 2);
    EXPECT_FALSE(Buttons->GetConfirmDelete());
    EXPECT_EQ(Buttons->GetImages(), &Images);
    // Handlers belong to the collection they were set on, so Assign leaves the destination's click
    // event empty.
    EXPECT_FALSE(static_cast<bool>(Buttons->OnButtonClick));
    // The fixture's buttons live longer than this local list, so they let go of it while it still
    // exists.
    Buttons->SetImages(nullptr);
    Source.SetImages(nullptr);
}

TEST_F(TNavigatorTest, ImagesServeOnlyButtonsWithAnImageIndex) {
    TCustomImageList Images(16, 14);
    TBitmap Strip;
    // Twice the list's image width, so adding the strip yields two images and index 1 is valid.
    Strip.SetWidth(32);
    Strip.SetHeight(14);
    Images.Add(&Strip, nullptr);
    Buttons->SetImages(&Images);
    Buttons->GetPrior()->SetImageIndex(1);
    // First has no image index of its own, so it keeps the default strip, its own button index and
    // the 12 by 11 glyph size. Prior takes all three from the assigned list.
    struct TCase {
        Integer Button;
        TCustomImageList* Images;
        Integer Index;
        TSize Size;
    } Cases[] = {
        {NBDI_FIRST, GetNavigatorDefaultGlyphs(), NBDI_FIRST, {12, 11}},
        {NBDI_PRIOR, &Images, 1, {16, 14}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Button);
        TcxNavigatorButton* B = Buttons->GetButton(C.Button);
        EXPECT_EQ(B->GetGlyphImages(), C.Images);
        EXPECT_EQ(B->GetGlyphIndex(), C.Index);
        EXPECT_EQ(B->GetGlyphSize().cx, C.Size.cx);
        EXPECT_EQ(B->GetGlyphSize().cy, C.Size.cy);
    }
}

TEST_F(TNavigatorTest, AFreedImageListClearsImages) {
    auto Images = std::make_unique<TCustomImageList>(16, 16);
    Buttons->SetImages(Images.get());
    Buttons->GetPrior()->SetImageIndex(0);
    // Assigning the list and the image index above may already have requested layouts; only the
    // one caused by freeing the list is to be counted.
    LayoutRefreshes = 0;
    Images.reset();
    EXPECT_EQ(Buttons->GetImages(), nullptr);
    EXPECT_EQ(LayoutRefreshes, 1);
    // The image index 0 is still set, but without a list it has nothing to point into, so the
    // default glyph returns.
    EXPECT_EQ(Buttons->GetPrior()->GetGlyphImages(), GetNavigatorDefaultGlyphs());
}

// --- layout ---------------------------------------------------------------------------

TEST_F(TNavigatorTest, LayoutGivesHiddenButtonsNoRoomAndSpreadsExtraWidth) {
    // Ultra-flat group borders: 2 outside at either end, 1 between, 2 above
    // and below; a 12-pixel glyph.
    struct TCase {
        const char* Name;
        std::vector<Integer> Hidden;
        Integer Width;
        Integer ExpectedWidth;
        std::vector<Integer> Widths;
    } Cases[] = {
        {"all shown", {}, 0, 227, {16, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 16}},
        {"first hidden: the next one takes its border", {NBDI_FIRST}, 0, 212,
         {16, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 16}},
        {"narrower than natural", {}, 100, 227, {16, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 16}},
        {"extra spread, remainder dropped", {}, 227 + 34, 227 + 30,
         {18, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 18}},
        {"all hidden", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 0, 0, {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The buttons are shared by all cases, so whatever the last one hid is shown again first.
        for (Integer I = 0; I < 15; ++I) Buttons->GetButton(I)->SetVisible(true);
        for (Integer I : C.Hidden) Buttons->GetButton(I)->SetVisible(false);
        Integer W = C.Width, H = 0;
        Bar->CalculateSize(W, H);
        EXPECT_EQ(W, C.ExpectedWidth);
        // The natural height does not grow to hold the 11-pixel glyph; a caller that wants the
        // whole glyph visible has to give the bar more. With no buttons the height is 0.
        EXPECT_EQ(H, C.Widths.empty() ? 0 : 5);
        ASSERT_EQ(Bar->GetCount(), static_cast<Integer>(C.Widths.size()));
        // Each item must start exactly where the one before it ended, so gaps and overlaps both
        // fail.
        Integer X = 0;
        for (Integer I = 0; I < Bar->GetCount(); ++I) {
            EXPECT_EQ(Bar->GetItem(I).Bounds, (TRect{X, 0, X + C.Widths[I], H})) << I;
            X += C.Widths[I];
        }
        for (Integer I : C.Hidden) EXPECT_EQ(Bar->IndexOfButton(Buttons->GetButton(I)), -1);
    }
}

TEST_F(TNavigatorTest, ARelayoutDuringAPressEndsItWithoutAClick) {
    LayOut();
    PressButton(NBDI_LAST);
    EXPECT_EQ(Bar->GetPressedIndex(), Bar->IndexOfButton(Buttons->GetLast()));
    // Rebuilding the items makes old indexes meaningless, so the bar drops the pressed and hot
    // ones. The release that follows finds nothing pressed and runs no action.
    LayOut();
    EXPECT_EQ(Bar->GetPressedIndex(), -1);
    EXPECT_EQ(Bar->GetHotIndex(), -1);
    Bar->MouseUp();
    EXPECT_TRUE(Target.Actions.empty());
}

// --- mouse and timers ---------------------------------------------------------------

TEST_F(TNavigatorTest, HoldingPriorOrNextRepeatsOtherButtonsClickOnRelease) {
    // The first repeat comes 400 after the press and later ones every 100. For "next", 399 gives
    // nothing, 1 more gives the first click, 99 nothing new, 1 more the second, 100 the third, and
    // the release adds a fourth. Outside the button the repeat pauses, yet the release still
    // clicks once.
    struct TCase {
        const char* Name;
        Integer Button;
        std::vector<UInt64> Steps; // clock steps while held
        bool LeaveBeforeRelease;
        std::vector<size_t> ClicksAfterSteps;
        size_t ClicksAfterRelease;
    } Cases[] = {
        {"next", NBDI_NEXT, {399, 1, 99, 1, 100}, false, {0, 1, 1, 2, 3}, 4},
        {"prior", NBDI_PRIOR, {400, 100}, false, {1, 2}, 3},
        {"last waits for the release", NBDI_LAST, {400, 100, 1000}, false, {0, 0, 0}, 1},
        {"released outside", NBDI_NEXT, {}, true, {}, 1},
        {"held outside: no repeat", NBDI_NEXT, {400, 100}, true, {0, 0}, 1},
    };
    LayOut();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Target.Actions.clear();
        PressButton(C.Button);
        // The bar starts at (0, 0), so (-1, -1) lies outside every button.
        if (C.LeaveBeforeRelease) Bar->MouseMove(-1, -1);
        for (size_t I = 0; I < C.Steps.size(); ++I) {
            Advance(C.Steps[I]);
            EXPECT_EQ(Target.Actions.size(), C.ClicksAfterSteps[I]) << "after step " << I;
        }
        Bar->MouseUp();
        EXPECT_EQ(Target.Actions.size(), C.ClicksAfterRelease);
        for (int A : Target.Actions) EXPECT_EQ(A, C.Button);
        EXPECT_FALSE(Bar->GetPressTimer()->GetEnabled());
        // Long enough for several repeats, so a timer still running after the release would show
        // up as extra clicks.
        Advance(1000);
        EXPECT_EQ(Target.Actions.size(), C.ClicksAfterRelease) << "nothing after the release";
        // Leaves the bar so the next case starts with no hot button.
        Bar->MouseMove(-1, -1);
    }
}

TEST_F(TNavigatorTest, ARepeatedClickThatFailsStopsTheTimer) {
    LayOut();
    PressButton(NBDI_NEXT);
    Target.Throw = true;
    // 400 is the moment of the first repeat. The exception passes out through the timer, which has
    // to be stopped by then, or the refused action would be tried again every 100.
    EXPECT_THROW(Advance(400), Exception);
    EXPECT_FALSE(Bar->GetPressTimer()->GetEnabled());
    Target.Throw = false;
}

TEST_F(TNavigatorTest, DisabledButtonsCannotBePressed) {
    // Set before the layout, so that the bar already sees First as disabled when the press
    // arrives.
    Target.Bof = true;
    LayOut();
    PressButton(NBDI_FIRST);
    EXPECT_EQ(Bar->GetPressedIndex(), -1);
    EXPECT_FALSE(Bar->GetPressTimer()->GetEnabled());
    Bar->MouseUp();
    EXPECT_TRUE(Target.Actions.empty());
}

TEST_F(TNavigatorTest, ButtonStatesFollowHotAndPressed) {
    Target.Bof = true;
    LayOut();
    const Integer First = Bar->IndexOfButton(Buttons->GetFirst());
    const Integer Next = Bar->IndexOfButton(Buttons->GetNext());
    EXPECT_EQ(Bar->GetButtonState(First), cxbsDisabled);
    EXPECT_EQ(Bar->GetButtonState(Next), cxbsNormal);
    Hover(NBDI_NEXT);
    EXPECT_EQ(Bar->GetButtonState(Next), cxbsHot);
    EXPECT_TRUE(Bar->GetSelected()) << "the ultra-flat painter tracks the hot button";
    PressButton(NBDI_NEXT);
    EXPECT_EQ(Bar->GetButtonState(Next), cxbsPressed);
    // The pressed look needs the button to be both pressed and hot. Leaving only takes away the
    // second, so the press itself lives on until the release.
    Bar->MouseMove(-1, -1);
    EXPECT_EQ(Bar->GetButtonState(Next), cxbsNormal) << "pressed but not hot";
    Bar->MouseUp();
    EXPECT_FALSE(Bar->GetSelected());
    // The focus stays on the button last pressed, even though the pointer left before the release.
    EXPECT_EQ(Bar->GetFocusedButton(), Buttons->GetNext());
}

TEST_F(TNavigatorTest, HintsShowAfterTheDelayMoveAtOnceAndNeedTheActiveForm) {
    LayOut();
    // Hints depend on the form being active, so without this the checks below could fail for an
    // unrelated reason.
    ASSERT_EQ(Screen->GetActiveForm(), Form);
    Hover(NBDI_NEXT);
    // Stops one short of the delay of 500, so the next single step shows exactly when the hint
    // appears.
    Advance(499);
    EXPECT_EQ(Bar->GetHintWindow(), nullptr);
    Advance(1);
    ASSERT_NE(Bar->GetHintWindow(), nullptr);
    EXPECT_TRUE(Bar->GetHintShowing());
    EXPECT_EQ(Bar->GetHintWindow()->GetCaption(), "Next record");
    // No clock step here: once a hint is up, moving to another button replaces it without waiting
    // again.
    Hover(NBDI_LAST);
    ASSERT_NE(Bar->GetHintWindow(), nullptr) << "moves at once";
    EXPECT_EQ(Bar->GetHintWindow()->GetCaption(), "Last record");
    Bar->MouseMove(-1, -1);
    EXPECT_EQ(Bar->GetHintWindow(), nullptr);
    Hover(NBDI_PRIOR);
    Bar->MouseDown(Middle(NBDI_PRIOR).X, Middle(NBDI_PRIOR).Y);
    Advance(500);
    EXPECT_EQ(Bar->GetHintWindow(), nullptr) << "a press stops the hint timer";
    Bar->MouseUp();
    // Prior repeats while held, so the wait of 500 and the release have logged actions that are of
    // no interest here.
    Target.Actions.clear();
    Bar->MouseMove(-1, -1);

    ShowHints = false;
    Hover(NBDI_NEXT);
    Advance(500);
    EXPECT_EQ(Bar->GetHintWindow(), nullptr) << "hints switched off";
    Bar->MouseMove(-1, -1);
    // Restored so that only the inactive form can keep the hint away in the last part.
    ShowHints = true;

    // Has no owner, so it has to be deleted by hand at the end. Showing and focusing it takes the
    // active state from Form.
    TForm* Other = new TForm(nullptr);
    Other->SetBounds(500, 100, 100, 100);
    Other->Show();
    Other->SetFocus();
    Pump();
    ASSERT_NE(Screen->GetActiveForm(), Form);
    Hover(NBDI_NEXT);
    Advance(500);
    EXPECT_EQ(Bar->GetHintWindow(), nullptr) << "inactive form";
    delete Other;
}

// --- painting -------------------------------------------------------------------------

TEST_F(TNavigatorTest, GlyphStripHoldsFifteenGlyphsOnATransparentBackground) {
    TCustomImageList* Glyphs = GetNavigatorDefaultGlyphs();
    ASSERT_EQ(Glyphs->GetCount(), 15);
    EXPECT_EQ(Glyphs->GetWidth(), 12);
    EXPECT_EQ(Glyphs->GetHeight(), 11);
    struct TCase {
        // X and Y count from the top left corner of one 12 by 11 glyph, so (11, 10) is its last
        // pixel.
        Integer Glyph, X, Y;
        bool Ink;
    } Cases[] = {
        {NBDI_FIRST, 2, 2, true},   {NBDI_FIRST, 0, 0, false},  {NBDI_PRIOR, 4, 5, true},
        {NBDI_PRIOR, 8, 5, false},  {NBDI_NEXT, 7, 5, true},    {NBDI_NEXT, 3, 5, false},
        {NBDI_INSERT, 5, 2, true},  {NBDI_DELETE, 5, 2, false}, {NBDI_DELETE, 5, 5, true},
        {NBDI_FILTER, 1, 1, true},  {NBDI_FILTER, 11, 10, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Glyph << " at " << C.X << "," << C.Y);
        EXPECT_EQ(!Glyphs->TransparentAt(C.Glyph, C.X, C.Y), C.Ink);
        // The colour is compared only where there is ink; for a transparent pixel it is enough
        // that the background shows through.
        if (C.Ink) {
            EXPECT_EQ(Glyphs->PixelAt(C.Glyph, C.X, C.Y), 0u) << "black ink";
        }
    }
}

TEST_F(TNavigatorTest, PaintDrawsEachGlyphCentredAndDimsDisabledOnes) {
    LookAndFeel->SetKind(lfStandard);
    Target.Bof = true;
    // Set directly, without CalculateSize, to give the buttons more room than the 12 by 11 glyph
    // needs; at the natural height of the ultra-flat bar the glyph would not fit.
    Bounds = TRect{0, 0, 15 * 22, 24};
    Bar->UpdateButtons();
    Host->Invalidate();
    // The repaint only happens when the queued messages run, so the pixels are read after this.
    Pump();
    struct TCase {
        Integer Button, GlyphX, GlyphY;
        TColor Expected;
    } Cases[] = {
        {NBDI_NEXT, 7, 5, clBlack},        // enabled ink
        {NBDI_NEXT, 3, 5, clBtnFace},      // background around the ink
        {NBDI_FIRST, 2, 2, clBtnShadow},   // disabled: embossed
        {NBDI_FILTER, 1, 1, clBlack},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Button);
        const TRect R = Bar->GetItem(Bar->IndexOfButton(Buttons->GetButton(C.Button))).Bounds;
        // Repeats the centring with whole-number division. A button 22 wide and 24 high puts the
        // glyph at (22 - 12) / 2 = 5 and (24 - 11) / 2 = 6, the odd pixel going below.
        const Integer GX = R.Left + (R.Width() - 12) / 2, GY = R.Top + (R.Height() - 11) / 2;
        // Reads the window itself. The expected colours may be system colour codes, so ColorToRGB
        // turns them into real ones before the comparison.
        EXPECT_EQ(TestWindowPixel(Host->GetHandle(), GX + C.GlyphX, GY + C.GlyphY),
                  static_cast<COLORREF>(ColorToRGB(C.Expected)));
    }
}

// --- cursor height --------------------------------------------------------------------

TEST(NavigatorCursorHeight, ScansTheMasksThatExist) {
    // A 32-pixel wide mask: 4 bytes a row, 128 bytes a block.
    struct TCase {
        const char* Name;
        Integer Height;
        std::size_t Count;
        std::size_t AndRow; // first row with a clear AND bit, or none
        std::size_t XorRow; // first row with a set XOR bit, or none
        Integer HotY;
        // Counts from the first drawn row down to row 31, less the hot spot: 31 - 5 - 2 = 24. When
        // no drawn row is found the shape counts as 0 high, leaving minus the hot spot. Less than
        // one whole block gives the system height instead.
        Integer Expected;
    } Cases[] = {
        {"colour cursor, shape from row 5", 32, 128, 5, SIZE_MAX, 2, 31 - 5 - 2},
        {"monochrome, shape in the XOR mask", 64, 256, SIZE_MAX, 20, 0, 31 - 20},
        {"nothing drawn", 32, 128, SIZE_MAX, SIZE_MAX, 3, -3},
        {"tall mask cut short: no XOR block to read", 64, 200, SIZE_MAX, SIZE_MAX, 1, -1},
        {"shorter than one block: the system height", 32, 64, SIZE_MAX, SIZE_MAX, 0, 32},
        {"empty: the system height", 32, 0, SIZE_MAX, SIZE_MAX, 0, 32},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // At least one byte, so data() is a real pointer even when Count is 0. The zeros also
        // serve as an XOR mask that draws nothing.
        std::vector<Byte> Bits(std::max<std::size_t>(C.Count, 1), 0);
        const std::size_t Block = 128;
        if (C.Count >= Block) {
            // The AND mask is the last 128 bytes and the XOR mask, if there is one, the 128 before
            // it. With 256 bytes, XOR row 20 lies at offset 80; with 200, only 72 bytes come
            // before the AND mask, too few for an XOR block.
            Byte* And = Bits.data() + C.Count - Block;
            // A set AND bit over a clear XOR bit leaves the screen as it is, so this is an empty
            // cursor until a row below gets a pixel.
            std::fill(And, And + Block, Byte(0xFF));
            // A row takes 4 bytes, and 0x7F clears only the leftmost pixel's bit, so a single
            // pixel is enough to make the row count as drawn.
            if (C.AndRow != SIZE_MAX) And[C.AndRow * 4] = 0x7F;
            if (C.XorRow != SIZE_MAX) And[C.XorRow * 4 - Block] = 0x80;
        }
        EXPECT_EQ(CursorMaskHeightBelowHotSpot(Bits.data(), C.Count, 32, C.Height, C.HotY, 32), C.Expected);
    }
}

} // namespace
