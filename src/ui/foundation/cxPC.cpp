/*
 * Implements a tab control that holds the tabs, the list of visible ones and a painter chosen by
 * style, which draws and hit-tests the navigator buttons. Most setters store a value and call
 * RequestLayout, which runs Calculate, realigns the page and repaints. Clicks, keys and the tab
 * list window select through SetTabIndex, which swaps the selection, raises the events and scrolls
 * or lays out the strip. Two numberings must not be mixed: FTabIndex counts all tabs, while
 * FMainTabVisibleIndex, FHotTab, FPressedTab and FFocusedTab count visible ones.
 */
#include "ui/foundation/cxPC.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxPCGoDialog.h"
#include "ui/foundation/cxPCImageList.h"
#include "ui/foundation/cxPCPainters.h"
#include "ui/foundation/cxPCTabs.h"

namespace {
// Forms name these classes in their streams.
const bool TabControlClassRegistered = (RegisterClass(TcxTabControl::ClassRef()), true);
} // namespace

// Shared property list; WithOnChanging lets a class publish it without that event. The defaults
// have to agree with the state after construction: Style is 0 there because the constructor ends
// in ApplyLookAndFeelStyle.
void cxPCPublishTabControl(TPublisher& P, bool WithOnChanging) {
    using C = TcxCustomTabControl;
    P.Prop("HideTabs", &C::GetHideTabs, &C::SetHideTabs).Default(false);
    P.Prop("HotTrack", &C::GetHotTrack, &C::SetHotTrack).Default(false);
    P.Prop("ImageBorder", &C::GetImageBorder, &C::SetImageBorder).Default(0);
    P.Prop("Images", &C::GetImages, &C::SetImages);
    P.Prop("LookAndFeel", &C::GetLookAndFeel, &C::SetLookAndFeel);
    P.Prop("MaxRotatedTabWidth", &C::GetMaxRotatedTabWidth, &C::SetMaxRotatedTabWidth).Default(0);
    P.Prop("MultiLine", &C::GetMultiLine, &C::SetMultiLine).Default(false);
    P.Prop("NavigatorPosition", &C::GetNavigatorPosition, &C::SetNavigatorPosition).Default(npRightTop);
    P.Prop("Options", &C::GetOptions, &C::SetOptions).Default(TcxPCOptions());
    P.Prop("OwnerDraw", &C::GetOwnerDraw, &C::SetOwnerDraw).Default(false);
    P.Prop("RaggedRight", &C::GetRaggedRight, &C::SetRaggedRight).Default(false);
    P.Prop("Rotate", &C::GetRotate, &C::SetRotate).Default(false);
    P.Prop("ScrollOpposite", &C::GetScrollOpposite, &C::SetScrollOpposite).Default(false);
    P.Prop("ShowFrame", &C::GetShowFrame, &C::SetShowFrame).Default(false);
    P.Prop("Style", &C::GetStyle, &C::SetStyle).Default(0);
    P.Prop("TabHeight", &C::GetTabHeight, &C::SetTabHeight).Default(0);
    P.Prop("TabPosition", &C::GetTabPosition, &C::SetTabPosition).Default(tpTop);
    P.Prop("TabWidth", &C::GetTabWidth, &C::SetTabWidth).Default(0);
    P.Prop("OnChange", &C::OnChange, &C::OnChange);
    if (WithOnChanging) P.Prop("OnChanging", &C::OnChanging, &C::OnChanging);
    P.Prop("OnDrawTab", &C::OnDrawTab, &C::OnDrawTab);
    P.Prop("OnDrawTabEx", &C::OnDrawTabEx, &C::OnDrawTabEx);
    P.Prop("OnGetImageIndex", &C::OnGetImageIndex, &C::OnGetImageIndex);
}

void TcxTabControl::Published(TPublisher& P) {
    cxPCPublishTabControl(P, true);
    P.Prop("Tabs", &TcxTabControl::GetTabs, &TcxTabControl::SetTabs);
    P.Prop("TabIndex", &TcxTabControl::GetTabIndex, &TcxTabControl::SetTabIndex).Default(-1);
}

// Assigns into the control's own list instead of taking over the pointer, so FTabs stays owned by
// the control.
void TcxTabControl::SetTabs(TcxTabs* Value) {
    GetTabs()->Assign(Value);
}

void cxPCRaise(const AnsiString& ClassName, const AnsiString& Method, const AnsiString& Message) {
    throw EcxPCError(ClassName + "." + Method + ": " + Message);
}

// The order matters at the end: the visible list is built on FTabs, and SetStyleInternal comes
// last because it creates the painter and asks for a layout that uses both.
TcxCustomTabControl::TcxCustomTabControl(TComponent* AOwner) : TcxControl(AOwner) {
    SetControlStyle(TControlStyle{csAcceptsControls, csClickEvents, csOpaque, csDoubleClicks});
    SetBounds(GetLeft(), GetTop(), 289, 193);
    SetTabStop(true);
    FTabs = new TcxTabs(this);
    FImageList = std::make_unique<TcxPCImageList>([this] { ImagesChanged(); });
    FVisibleTabList = std::make_unique<TcxVisibleTabList>(FTabs);
    SetKeys(TcxWantedKeys{ckArrows});
    SetStyleInternal(0);
}

// Members are set to null after deletion because methods such as StopScrollTimer, RequestLayout
// and GetVisibleTabCount test them and may still be called during the teardown.
TcxCustomTabControl::~TcxCustomTabControl() {
    FDestroying = true;
    StopScrollTimer();
    delete FScrollTimer;
    FScrollTimer = nullptr;
    if (FGoDialog) {
        // Cleared before ClosePopup, so that closing the list does not run CloseGoDialog and
        // select a tab in a dying control.
        FGoDialog->OnClosed = nullptr;
        if (FGoDialog->IsShown()) FGoDialog->ClosePopup(false);
        delete FGoDialog;
        FGoDialog = nullptr;
    }
    delete FTabs;
    FTabs = nullptr;
    if (FPainter) PaintersFactory()->FreePainter(FPainter);
    FPainter = nullptr;
    FVisibleTabList.reset();
}

// Raises the flag before the inherited step, thus earlier than the destructor does.
void TcxCustomTabControl::BeforeDestruction() {
    FDestroying = true;
    TcxControl::BeforeDestruction();
}

// The parent is set before the inherited read, so the properties arrive in a control that already
// has its parent. A reader parent that is no window control is ignored.
void TcxCustomTabControl::ReadState(TReader* Reader) {
    if (auto* P = dynamic_cast<TWinControl*>(Reader->GetParent())) SetParent(P);
    TcxControl::ReadState(Reader);
}

// With these class styles Windows would invalidate the whole window on every size change; Resize
// asks for a layout, which invalidates by itself.
void TcxCustomTabControl::CreateParams(TCreateParams& Params) {
    TcxControl::CreateParams(Params);
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TcxCustomTabControl::CreateWnd() {
    TcxControl::CreateWnd();
    // The tab list is made once and kept when the window handle is created again; at design time
    // there is none.
    if (!IsDesigning() && !FGoDialog) {
        FGoDialog = new TcxPCGoDialog(this);
        FGoDialog->SetSorted(FOptions.Contains(pcoSort));
    }
    // Layouts made before the handle existed skipped the realign and the repaint, so both are
    // caught up on here.
    RequestLayout();
    Realign();
}

void TcxCustomTabControl::Loaded() {
    TcxControl::Loaded();
    RequestLayout();
    if (FLoadedTabIndex != -1) {
        LockEvents();
        const Integer V = FLoadedTabIndex;
        FLoadedTabIndex = -1;
        SetTabIndex(V);
        UnlockEvents();
    }
}

// Covers both events: while it holds, CanChange allows the change without asking and Change stays
// silent.
bool TcxCustomTabControl::AreEventsLocked() const {
    return FEventLockCount > 0 || IsLoading() || IsDesigning();
}

// The list is missing early in the constructor and late in the destructor; both count as no
// visible tabs.
Integer TcxCustomTabControl::GetVisibleTabCount() const {
    return FVisibleTabList ? FVisibleTabList->GetCount() : 0;
}

// TColor keeps red in the low byte and blue in the third, which is why 0xFF0000 is blue.
TColor TcxCustomTabControl::GetHotTrackColor() const {
    // This platform reports neither of the system versions that have a
    // hot-light colour: pure blue.
    return static_cast<TColor>(0xFF0000);
}

// ------------------------------------------------------------- properties

#define K_SET_RELAYOUT(Field, Value)                                                                         \
    if (Field == Value) return;                                                                              \
    Field = Value;                                                                                           \
    RequestLayout()

// RequestLayout may return without doing anything, for instance during a layout, so the repaint
// and the realign are asked for separately.
void TcxCustomTabControl::SetHideTabs(bool Value) {
    if (FHideTabs == Value) return;
    FHideTabs = Value;
    RequestLayout();
    Invalidate();
    Realign();
}

void TcxCustomTabControl::SetHotTrack(bool Value) {
    if (FHotTrack == Value) return;
    FHotTrack = Value;
    UpdateHotTrackAtCursor();
}

// A negative border is ignored and the old value stays, unlike SetMaxRotatedTabWidth, which turns
// a negative value into 0.
void TcxCustomTabControl::SetImageBorder(Integer Value) {
    if (Value < 0 || FImageBorder == Value) return;
    FImageBorder = Value;
    if (GetVisibleTabCount() > 0) RequestLayout();
}

TCustomImageList* TcxCustomTabControl::GetImages() const {
    return FImageList->GetImages();
}

void TcxCustomTabControl::SetImages(TCustomImageList* Value) {
    FImageList->SetImages(Value);
}

void TcxCustomTabControl::ImagesChanged() {
    RequestLayout();
}

void TcxCustomTabControl::SetMaxRotatedTabWidth(Integer Value) {
    if (Value < 0) Value = 0;
    // A positive width is raised to the painter's minimum, while 0 is left alone. This comes
    // before the comparison: with a minimum of 20, setting 8 and then 12 gives 20 both times, and
    // the second call changes nothing.
    if (Value > 0 && FPainter && Value < FPainter->GetMinTabNormalWidth())
        Value = FPainter->GetMinTabNormalWidth();
    if (FMaxRotatedTabWidth == Value) return;
    FMaxRotatedTabWidth = Value;
    if (FRotate && GetVisibleTabCount() > 0) RequestLayout();
}

// The macro contains a return, so in this setter and those below, code placed after it would not
// run for an unchanged value.
void TcxCustomTabControl::SetMultiLine(bool Value) {
    K_SET_RELAYOUT(FMultiLine, Value);
}
void TcxCustomTabControl::SetNavigatorPosition(TcxPCNavigatorPosition Value) {
    K_SET_RELAYOUT(FNavigatorPosition, Value);
}
void TcxCustomTabControl::SetRotate(bool Value) {
    K_SET_RELAYOUT(FRotate, Value);
}
void TcxCustomTabControl::SetShowFrame(bool Value) {
    K_SET_RELAYOUT(FShowFrame, Value);
}
void TcxCustomTabControl::SetTabHeight(SmallInt Value) {
    K_SET_RELAYOUT(FTabHeight, Value);
}
void TcxCustomTabControl::SetTabPosition(TcxTabPosition Value) {
    K_SET_RELAYOUT(FTabPosition, Value);
}
void TcxCustomTabControl::SetTabWidth(SmallInt Value) {
    K_SET_RELAYOUT(FTabWidth, Value);
}

void TcxCustomTabControl::SetOptions(TcxPCOptions Value) {
    if (FOptions == Value) return;
    const TcxPCOptions Old = FOptions;
    FOptions = Value;
    // Just the options that differ and that matter to the geometry cost a layout; a change of
    // sorting goes to the tab list instead.
    auto Differs = [&](TcxPCOption O) { return Old.Contains(O) != Value.Contains(O); };
    if (Differs(pcoGoDialog) || Differs(pcoNoArrows) || Differs(pcoTopToBottomText)) RequestLayout();
    if (Differs(pcoSort) && FGoDialog && !IsDesigning()) FGoDialog->SetSorted(Value.Contains(pcoSort));
}

void TcxCustomTabControl::SetOwnerDraw(bool Value) {
    if (FOwnerDraw == Value) return;
    FOwnerDraw = Value;
    Invalidate();
}

void TcxCustomTabControl::SetRaggedRight(bool Value) {
    if (FRaggedRight == Value) return;
    FRaggedRight = Value;
    if (FMultiLine) RequestLayout();
}

void TcxCustomTabControl::SetScrollOpposite(bool Value) {
    if (FScrollOpposite == Value) return;
    FScrollOpposite = Value;
    if (FMultiLine) {
        ReorderRowsForSelection();
    }
}

// ------------------------------------------------------- style and painter

void TcxCustomTabControl::SetStyle(TcxPCStyleID Value) {
    // Style 0 means following the look and feel. It is applied afresh even when already set,
    // whereas another unchanged style returns below.
    if (Value == 0) {
        ApplyLookAndFeelStyle();
        return;
    }
    if (FStyle == Value) return;
    SetStyleInternal(Value);
}

// Switches to the painter class registered for the style. An ID without a painter class leaves
// both style and painter as they were.
void TcxCustomTabControl::SetStyleInternal(TcxPCStyleID Value) {
    if (Value == 0) {
        ApplyLookAndFeelStyle();
        return;
    }
    TcxPCPainterClass C = PaintersFactory()->FindByStyleID(Value);
    if (!C) return;
    FStyle = Value;
    // Another style ID may lead to the class in use; the painter is then kept and no layout is
    // requested from here.
    if (FPainter && FPainter->GetClass() == C) return;
    if (FPainter) PaintersFactory()->FreePainter(FPainter);
    FPainter = PaintersFactory()->GetPainterInstance(C, this);
    RequestLayout();
}

// Picks the painter that suits the look and feel, then puts FStyle back to 0, so that
// LookAndFeelChanged keeps following later changes. The ID from the factory must not be 0, since
// SetStyleInternal(0) calls this method.
void TcxCustomTabControl::ApplyLookAndFeelStyle() {
    TcxPCPaintersFactory* F = PaintersFactory();
    TcxPCStyleID ID = F->GetStyleByLookAndFeel(GetLookAndFeel());
    if (ID == -1) ID = F->GetDefaultStyleID(GetLookAndFeel());
    FStyle = -1;
    SetStyleInternal(ID);
    FStyle = 0;
}

void TcxCustomTabControl::LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) {
    TcxControl::LookAndFeelChanged(Sender, ChangedValues);
    if (FStyle == 0) ApplyLookAndFeelStyle();
    // Needed in its own right: when the painter class stays the same, SetStyleInternal returns
    // without a layout, yet fonts or colours may have changed.
    RequestLayout();
}

void TcxCustomTabControl::FontChanged() {
    TcxControl::FontChanged();
    // Copied here as well because RequestLayout can return before it reaches its own copy.
    GetCanvas()->GetFont()->Assign(GetFont());
    RequestLayout();
}

// ------------------------------------------------------------- selection

Integer TcxCustomTabControl::GetImageIndex(Integer TabIndex) {
    Integer Result = FTabs->GetTab(TabIndex)->GetStoredImageIndex();
    // The handler sees the stored index and may replace it. The range test comes afterwards and so
    // covers its answer too: with 4 images, index 4 becomes -1, meaning no image.
    if (OnGetImageIndex) OnGetImageIndex(this, TabIndex, Result);
    TCustomImageList* Images = GetImages();
    if (Result < 0 || !Images || Images->GetWidth() == 0 || Images->GetHeight() == 0 ||
        Result >= Images->GetCount())
        return -1;
    return Result;
}

// Asks OnChanging for permission; with no handler or with events locked the answer is yes.
bool TcxCustomTabControl::CanChange(Integer NewTabIndex) {
    (void)NewTabIndex;
    bool Allow = true;
    if (OnChanging && !AreEventsLocked()) OnChanging(this, Allow);
    return Allow;
}

void TcxCustomTabControl::Change() {
    if (OnChange && !AreEventsLocked()) OnChange(this);
}

// The one place where the selection moves. The order is fixed: validate, ask, swap the flags, find
// the new main tab, repaint, raise OnChange, and only then scroll or lay out.
void TcxCustomTabControl::SetTabIndex(Integer Value) {
    // While loading, the index is stored without a range check, as the tabs it refers to may not
    // have been read yet.
    if (IsLoading()) {
        FLoadedTabIndex = Value;
        FTabIndex = Value;
        return;
    }
    if (Value < -1 || Value >= FTabs->GetCount()) return;
    // A hidden tab that may not be selected turns the request into "no selection" instead of
    // refusing it.
    if (Value != -1 && HiddenTabsUnselectable() && !FTabs->GetTab(Value)->GetVisible()) Value = -1;
    // OnChanging is asked only about a real change and before any state is touched, so a refusal
    // needs no undoing.
    if (Value == FTabIndex || !CanChange(Value)) return;
    // Read before RecalcMainTab overwrites it; otherwise the tab that loses the selection would
    // not be repainted.
    const Integer OldMain = FMainTabVisibleIndex;
    FTabIndex = -1;
    // Clears the flag on every tab, since multi-selection can leave several of them set.
    for (Integer I = 0; I < FTabs->GetCount(); ++I)
        FTabs->GetTab(I)->FSelected = false;
    FFocusedTab = -1;
    FTabIndex = Value;
    if (Value != -1) FTabs->GetTab(Value)->FSelected = true;
    RecalcMainTab();
    // The main tab's outline may differ from the others' even when no
    // relayout follows.
    UpdateTabOffsets();
    RepaintTab(OldMain, tpcIsMainTab);
    RepaintTab(FMainTabVisibleIndex, tpcIsMainTab);
    Change();
    // A single row only has to scroll the new tab into view. With several rows, a painter that
    // moves the selected row to the page needs new rows even for -1; the others get a layout only
    // when a tab is selected.
    if (!FMultiLine) {
        if (FMainTabVisibleIndex != -1) MakeTabVisible(FMainTabVisibleIndex);
    } else if (FPainter && FPainter->GetClass()->MovesSelectedRowToPage) {
        ReorderRowsForSelection();
    } else if (Value != -1) {
        RequestLayout();
    }
    UpdateHotTrackAtCursor();
}

// Translates between the two numberings: with tabs 0 to 3 and tab 1 hidden, FTabIndex 3 is visible
// index 2.
void TcxCustomTabControl::RecalcMainTab() {
    FMainTabVisibleIndex = FTabIndex == -1 ? -1 : FVisibleTabList->IndexOfTab(FTabIndex);
}

// Does nothing before a layout has produced rows. The new order itself comes out of the layout.
void TcxCustomTabControl::ReorderRowsForSelection() {
    if (!FMultiLine || FRowCount == 0 || IsLoadingOrDestroying()) return;
    RequestLayout();
}

// Decides whether a tab's selected flag may change; while loading, Accept is left as the caller
// set it.
void TcxCustomTabControl::TabSelectedChanging(TcxTab* Tab, bool Value, bool& Accept) {
    if (IsLoading()) return;
    if (!FPainter || !FPainter->GetClass()->AllowsMultiSelect) {
        // Without multi-selection only the current tab may be flagged: with FTabIndex 2, selecting
        // tab 3 is refused and selecting tab 2 accepted. Clearing a flag is always accepted.
        Accept = !Value || Tab->GetIndex() == FTabIndex;
        return;
    }
    // Selecting a tab while another one is selected switches multi-selection on, which Ctrl+click
    // depends on.
    if (Value)
        for (Integer I = 0; I < FTabs->GetCount(); ++I)
            if (I != Tab->GetIndex() && FTabs->GetTab(I)->GetSelected()) FMultiSelect = true;
}

// Only tpcLayout can affect other tabs and costs a full layout; any other kind repaints this one
// tab.
void TcxCustomTabControl::TabChanged(Integer TabIndex, TcxPCTabPropertyChanged Kind) {
    if (IsLoadingOrDestroying()) return;
    if (Kind == tpcLayout) {
        RequestLayout();
        return;
    }
    RepaintTab(FVisibleTabList->IndexOfTab(TabIndex), Kind);
}

void TcxCustomTabControl::TabsListChanged() {
    // Pulls the index back when tabs are gone: with 3 tabs left, 4 becomes 2, and an empty list
    // gives -1. The field is written directly, so neither OnChanging nor OnChange is raised.
    if (FTabIndex >= FTabs->GetCount()) FTabIndex = FTabs->GetCount() - 1;
    if (IsLoadingOrDestroying()) return;
    RequestLayout();
}

// Ignores an index out of range, so callers can pass an old or new tab of -1 without testing it.
void TcxCustomTabControl::RepaintTab(Integer VisibleIndex, TcxPCTabPropertyChanged Kind) {
    if (VisibleIndex < 0 || VisibleIndex >= GetVisibleTabCount() || !FPainter || !HandleAllocated()) return;
    FPainter->RepaintTab(VisibleIndex, Kind);
}

// Recalculates the strip at once. FInLayout drops, and does not queue, requests that arrive while
// Calculate runs; without it a setter called from there would recurse.
void TcxCustomTabControl::RequestLayout() {
    if (IsLoadingOrDestroying() || FInLayout || !FPainter || !FTabs) return;
    FInLayout = true;
    GetCanvas()->GetFont()->Assign(GetFont());
    try {
        Calculate();
        // Images turn with vertical text; a native painter turns whole tabs.
        const bool Native = FPainter->IsNativePainting();
        FImageList->SetNativePainting(Native);
        FImageList->SetRotationKind(Native ? 0 : GetTextRotationKind());
    } catch (...) {
        // The flag must fall on failure too, or every later request would be turned away.
        FInLayout = false;
        throw;
    }
    FInLayout = false;
    if (HandleAllocated()) {
        Realign();
        Invalidate();
    }
    // Tabs may have appeared, gone or moved under a resting mouse, so the main tab and the hot tab
    // are looked up again.
    RecalcMainTab();
    UpdateHotTrackAtCursor();
}

void TcxCustomTabControl::Resize() {
    TcxControl::Resize();
    RequestLayout();
}

// ------------------------------------------------------------ page area

void TcxCustomTabControl::AdjustClientRect(TRect& Rect) {
    // No layout exists while loading, so children are aligned to the page area saved in the
    // stream, or to the whole control when none was read.
    if (IsLoading()) {
        Rect = FStoredClientRectRead ? FStoredClientRect : TRect{0, 0, GetWidth(), GetHeight()};
        return;
    }
    Rect = GetPageArea();
}

// Never returns an inverted rectangle: if a small control gives Left 4 and Right 1, Right becomes
// 4 and the area is empty.
TRect TcxCustomTabControl::GetPageArea() {
    if (!FPainter) return {0, 0, GetWidth(), GetHeight()};
    TRect R = FPainter->GetPageClientRect();
    if (R.Right < R.Left) R.Right = R.Left;
    if (R.Bottom < R.Top) R.Bottom = R.Top;
    return R;
}

// Saves the page area as four numbers for AdjustClientRect to use during loading. The reader
// procedures keep references to fields of this control, so they must not outlive it.
void TcxCustomTabControl::DefineProperties(TFiler* Filer) {
    TcxControl::DefineProperties(Filer);
    const TRect R = GetPageArea();
    auto Reader = [this](LONG& Field, bool MarksValid) {
        return TReaderProc([this, &Field, MarksValid](TReader* Rd) {
            Field = Rd->ReadInteger();
            if (MarksValid) FStoredClientRectRead = true;
        });
    };
    auto Writer = [](LONG Value) { return TWriterProc([Value](TWriter* W) { W->WriteInteger(Value); }); };
    Filer->DefineProperty("ClientRectBottom", Reader(FStoredClientRect.Bottom, false), Writer(R.Bottom),
                          R.Bottom != 0);
    Filer->DefineProperty("ClientRectLeft", Reader(FStoredClientRect.Left, false), Writer(R.Left),
                          R.Left != 0);
    Filer->DefineProperty("ClientRectRight", Reader(FStoredClientRect.Right, false), Writer(R.Right), true);
    // Top is written last and unconditionally, so reading it marks the rectangle as valid. Left
    // and Bottom are left out when 0 and could not serve for that.
    Filer->DefineProperty("ClientRectTop", Reader(FStoredClientRect.Top, true), Writer(R.Top), true);
}

// --------------------------------------------------------------- painting

void TcxCustomTabControl::Paint() {
    if (FPainter) FPainter->Paint(GetCanvas());
}

// ------------------------------------------------------------ hot tracking

void TcxCustomTabControl::UpdateHotTrackAtCursor() {
    UpdateHotTrack(KeyboardStateToShiftState());
}

// Works out the hot tab and buttons from the real cursor position, not from a message, so it can
// be called at any time. It rests while the tab list is open.
void TcxCustomTabControl::UpdateHotTrack(TShiftState Shift) {
    if (IsLoadingOrDestroying() || !HandleAllocated() || FGoDialogShown || !FPainter) return;
    TPoint P{-1, -1};
    ::GetCursorPos(&P);
    P = ScreenToClient(P);
    Integer NewHot = -1;
    TcxPCNavigatorButtons NewHotButtons;
    // A native painter gets hot tracking even with FHotTrack off. While the left button is down
    // nothing is hot.
    if ((FHotTrack || FPainter->IsNativePainting()) && GetEnabled() && !Shift.Contains(ssLeft)) {
        TcxPCNavigatorButton B;
        // Buttons come before tabs: over a button no tab becomes hot, even if that button is
        // pressed or disabled.
        if (FPainter->HitTestNavigatorButton(P.X, P.Y, B)) {
            if (FButtonStates[B] != nbsPressed && FButtonStates[B] != nbsDisabled) NewHotButtons.Include(B);
        } else {
            const Integer T = VisibleIndexOfTabAt(P.X, P.Y);
            if (T != -1 && FVisibleTabList->GetTab(T)->GetRealEnabled()) NewHot = T;
        }
    }
    // Moves buttons only between normal and hot; a pressed or disabled state is not disturbed.
    for (int I = 0; I < 3; ++I) {
        auto B = static_cast<TcxPCNavigatorButton>(I);
        if (!FNavigatorButtons.Contains(B)) continue;
        if (NewHotButtons.Contains(B) && FButtonStates[B] == nbsNormal)
            SetNavigatorButtonState(B, nbsHotTrack);
        if (!NewHotButtons.Contains(B) && FButtonStates[B] == nbsHotTrack)
            SetNavigatorButtonState(B, nbsNormal);
    }
    FHotButtons = NewHotButtons;
    SetHotTab(NewHot);
}

// The field changes before the repaints, so both the old and the new tab are repainted for the new
// state. SetPressedTab follows the same pattern.
void TcxCustomTabControl::SetHotTab(Integer Value) {
    if (FHotTab == Value) return;
    const Integer Old = FHotTab;
    FHotTab = Value;
    RepaintTab(Old, tpcHot);
    RepaintTab(Value, tpcHot);
}

void TcxCustomTabControl::SetPressedTab(Integer Value) {
    if (FPressedTab == Value) return;
    const Integer Old = FPressedTab;
    FPressedTab = Value;
    RepaintTab(Old, tpcPressed);
    RepaintTab(Value, tpcPressed);
}

void TcxCustomTabControl::SetNavigatorButtonState(TcxPCNavigatorButton B, TcxPCNavigatorButtonState State) {
    if (FButtonStates[B] == State) return;
    const TcxPCNavigatorButtonState Old = FButtonStates[B];
    FButtonStates[B] = State;
    if (FPainter && HandleAllocated()) FPainter->RepaintNavigatorButton(B, Old);
}

void TcxCustomTabControl::MouseLeave(TControl* AControl) {
    TcxControl::MouseLeave(AControl);
    UpdateHotTrackAtCursor();
}

// ------------------------------------------------------------------ mouse

void TcxCustomTabControl::SelectTabByVisibleIndex(Integer VisibleIndex, TShiftState Shift) {
    TcxTab* Tab = FVisibleTabList->GetTab(VisibleIndex);
    // Ctrl+click toggles a single tab once multi-selection is on. On the current tab it goes
    // through SetTabIndex(-1), which clears the flags of the other tabs as well.
    if (FMultiSelect && FPainter->GetClass()->AllowsMultiSelect && Shift.Contains(ssCtrl)) {
        if (Tab->GetIndex() == FTabIndex)
            SetTabIndex(-1);
        else
            Tab->SetSelected(!Tab->GetSelected());
        return;
    }
    SetTabIndex(Tab->GetIndex());
}

// Scroll buttons act on the press and repeat by timer, while the list button acts on release in
// MouseUp.
void TcxCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxControl::MouseDown(Button, Shift, X, Y);
    // The press that has just closed the tab list must not open it again.
    const bool ClosedTheList = FGoDialog && FGoDialog->GetJustClosed();
    // Cleared before any return below, so the mark counts for this one press only.
    if (FGoDialog) FGoDialog->SetJustClosed(false);
    // At design time every button gets through, even with the tabs hidden; at run time only the
    // left one on a shown strip.
    if (!IsDesigning() && (Button != mbLeft || FHideTabs)) return;
    if (!FPainter) return;
    UpdateHotTrack(Shift);
    TcxPCNavigatorButton B;
    if (FPainter->HitTestNavigatorButton(X, Y, B)) {
        if (ClosedTheList && B == nbGoDialog) return;
        if (FButtonStates[B] == nbsPressed || FButtonStates[B] == nbsDisabled) return;
        FPressedButtons.Include(B);
        SetNavigatorButtonState(B, nbsPressed);
        if (B != nbGoDialog) {
            FScrollButton = B;
            ScrollTabs(B == nbTopLeft ? -1 : 1);
            // Created on the first scroll and reused; the interval is reset on each press because
            // ScrollTimerFired changes it.
            if (!FScrollTimer) {
                FScrollTimer = new TTimer(nullptr);
                FScrollTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomTabControl::ScrollTimerFired));
            }
            FScrollTimer->SetInterval(FirstScrollDelay);
            FScrollTimer->SetEnabled(true);
        }
        return;
    }
    const Integer T = VisibleIndexOfTabAt(X, Y);
    if (T == -1) return;
    TcxTab* Tab = FVisibleTabList->GetTab(T);
    if (!IsDesigning() && !Tab->GetRealEnabled()) return;
    // A painter with a focus mark selects on release, so the press is only remembered here. Other
    // painters select at once.
    if (FPainter->GetClass()->HasTabFocusMark && !IsDesigning()) {
        SetPressedTab(T);
        return;
    }
    SelectTabByVisibleIndex(T, Shift);
}

void TcxCustomTabControl::ScrollTimerFired(TObject*) {
    // The press may have ended since the timer was set, as moving off the button clears
    // FPressedButtons.
    if (!FPressedButtons.Contains(FScrollButton)) {
        StopScrollTimer();
        return;
    }
    // The first tick came after the initial delay; from here on the repeat interval applies.
    FScrollTimer->SetInterval(NextScrollDelay);
    ScrollTabs(FScrollButton == nbTopLeft ? -1 : 1);
}

void TcxCustomTabControl::StopScrollTimer() {
    if (FScrollTimer) FScrollTimer->SetEnabled(false);
}

void TcxCustomTabControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxControl::MouseUp(Button, Shift, X, Y);
    // The list button stays in FPressedButtons and looks pressed while the list is open;
    // CloseGoDialog releases it.
    if (FPressedButtons == TcxPCNavigatorButtons{nbGoDialog} && !IsDesigning() && FGoDialog) {
        ShowGoDialog();
        return;
    }
    if (!FPressedButtons.Empty()) {
        StopScrollTimer();
        for (int I = 0; I < 3; ++I) {
            auto B = static_cast<TcxPCNavigatorButton>(I);
            if (FPressedButtons.Contains(B) && FButtonStates[B] == nbsPressed)
                SetNavigatorButtonState(B, nbsNormal);
        }
        FPressedButtons = {};
        UpdateNavigatorButtonStates();
    }
    if (FPressedTab != -1) {
        // The press is cleared before the selection, so handlers run by it find no pressed tab.
        // Releasing over a different tab selects nothing.
        const Integer Pressed = FPressedTab;
        SetPressedTab(-1);
        if (VisibleIndexOfTabAt(X, Y) == Pressed) SelectTabByVisibleIndex(Pressed, Shift);
    }
    UpdateHotTrack(Shift);
}

// Moving off a pressed button or tab cancels the press for good: coming back with the mouse still
// down does not resume it.
void TcxCustomTabControl::MouseMove(TShiftState Shift, int X, int Y) {
    TcxControl::MouseMove(Shift, X, Y);
    if (!FPressedButtons.Empty() && FPainter) {
        TcxPCNavigatorButton B;
        if (!FPainter->HitTestNavigatorButton(X, Y, B) || !FPressedButtons.Contains(B)) {
            StopScrollTimer();
            for (int I = 0; I < 3; ++I) {
                auto PB = static_cast<TcxPCNavigatorButton>(I);
                if (FPressedButtons.Contains(PB) && FButtonStates[PB] == nbsPressed)
                    SetNavigatorButtonState(PB, nbsNormal);
            }
            FPressedButtons = {};
        }
    }
    if (FPressedTab != -1 && VisibleIndexOfTabAt(X, Y) != FPressedTab) SetPressedTab(-1);
    UpdateHotTrack(Shift);
}

bool TcxCustomTabControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (!FMultiLine && !FHideTabs && FFirstShownIndex != -1 && GetVisibleTabCount() > 0 && FRowCount > 0) {
        const TPoint P = ScreenToClient(MousePos);
        const TRect R = GetTabFullRect(FFirstShownIndex);
        const bool Horizontal = FTabPosition == tpTop || FTabPosition == tpBottom;
        // Tests only across the strip, so the wheel also works beside the last tab, along the full
        // length of the control.
        const bool Inside = Horizontal ? (P.Y >= R.Top && P.Y < R.Bottom) : (P.X >= R.Left && P.X < R.Right);
        if (Inside) {
            const bool Forward = WheelDelta < 0;
            // The comparison acts as an exclusive or: a delta of -120 scrolls by +1 through
            // nbBottomRight on a normal strip and by -1 through nbTopLeft on a reversed one.
            const auto B = Forward != IsReversedStrip() ? nbBottomRight : nbTopLeft;
            if (CanScrollButton(B)) ScrollTabs(B == nbTopLeft ? -1 : 1);
            // Handled even when the strip cannot scroll further, so that reaching its end does not
            // pass the wheel on.
            return true;
        }
    }
    return TcxControl::DoMouseWheel(Shift, WheelDelta, MousePos);
}

// True sends a design-time click to the control instead of the designer. The main tab answers
// false, which leaves a place on the strip to select the control itself.
bool TcxCustomTabControl::GetDesignHitTest(int X, int Y, TShiftState Shift) {
    if (TcxControl::GetDesignHitTest(X, Y, Shift)) return true;
    if (!IsDesigning() || !FPainter) return false;
    TcxPCNavigatorButton B;
    if (FPainter->HitTestNavigatorButton(X, Y, B)) return B != nbGoDialog;
    const Integer T = VisibleIndexOfTabAt(X, Y);
    return T != -1 && T != FMainTabVisibleIndex;
}

// ---------------------------------------------------------------- tab list

void TcxCustomTabControl::ShowGoDialog() {
    // A second call while the list is open does nothing. The closing callback installed below
    // brings the choice back.
    if (!FGoDialog || FGoDialogShown) return;
    FGoDialogShown = true;
    FGoDialog->OnClosed = TNotifyEvent([this](TObject*) { CloseGoDialog(); });
    FGoDialog->Show(FMainTabVisibleIndex);
}

// The flag and the callback are cleared before ClosePopup, so closing cannot enter this method a
// second time.
void TcxCustomTabControl::CloseGoDialog() {
    if (!FGoDialogShown) return;
    FGoDialogShown = false;
    FGoDialog->OnClosed = nullptr;
    if (FGoDialog->IsShown()) FGoDialog->ClosePopup(false);
    SetNavigatorButtonState(nbGoDialog, nbsNormal);
    FPressedButtons = {};
    const Integer Chosen = FGoDialog->GetChosenTab();
    // The choice is a visible index and is checked because the list can close without a usable
    // one; TabIndexOf turns it into the index SetTabIndex expects.
    if (Chosen >= 0 && Chosen < GetVisibleTabCount() && FVisibleTabList->GetTab(Chosen)->GetRealEnabled())
        SetTabIndex(FVisibleTabList->TabIndexOf(Chosen));
    UpdateHotTrackAtCursor();
}

// --------------------------------------------------------------- keyboard

bool TcxCustomTabControl::HandleTabKeys(Word& Key, TShiftState Shift) {
    const Integer Count = GetVisibleTabCount();
    if (Count == 0 || !FPainter) return false;
    // Returning false leaves the key to others; true means used up, even when the selection did
    // not move.
    if (Shift == TShiftState{ssAlt} || Shift == TShiftState{ssShift, ssAlt}) return false;
    int Step = 0;
    bool Wrap = false, FromEnd = false;
    const bool Reversed = IsReversedStrip();
    // True whenever Ctrl is down, with or without Shift, so Ctrl+Shift+Tab can step backwards.
    const bool CtrlOnly = Shift.Contains(ssCtrl);
    switch (Key) {
    case VK_TAB:
        if (!CtrlOnly) return false;
        Step = Shift.Contains(ssShift) ? -1 : 1;
        Wrap = true;
        break;
    case VK_LEFT:
    case VK_UP:
        Step = Reversed ? 1 : -1;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        Step = Reversed ? -1 : 1;
        break;
    // Home and End also set a step towards the other end, which passes over disabled tabs: with 5
    // tabs on a reversed strip Home starts at 4 and tries 3 next.
    case VK_HOME:
        FromEnd = Reversed;
        Step = Reversed ? -1 : 1;
        break;
    case VK_END:
        FromEnd = !Reversed;
        Step = Reversed ? 1 : -1;
        break;
    case VK_RETURN:
    case VK_SPACE:
        // Enter and Space mean something only when the arrow keys have placed a focus mark.
        if (FFocusedTab == -1) return false;
        SetTabIndex(FVisibleTabList->TabIndexOf(FFocusedTab));
        return true;
    default:
        return false;
    }
    Integer Start;
    if (Key == VK_HOME || Key == VK_END) {
        Start = FromEnd ? Count - 1 : 0;
    } else if (FFocusedTab != -1) {
        Start = FFocusedTab + Step;
    } else if (FMainTabVisibleIndex != -1) {
        Start = FMainTabVisibleIndex + Step;
    } else {
        Start = Step > 0 ? 0 : Count - 1;
    }
    // Arrow keys stop at the ends but are still used up. Ctrl+Tab wraps: from tab 4 of 5 the start
    // 5 becomes 0.
    if (Start < 0 || Start >= Count) {
        if (!Wrap) return true;
        Start = Start < 0 ? Count - 1 : 0;
    }
    Integer Found = -1;
    // N limits the search to Count tries, so it ends even when wrapping over nothing but disabled
    // tabs.
    for (Integer N = 0, I = Start; N < Count; ++N, I += Step) {
        if (I < 0 || I >= Count) {
            if (!Wrap) break;
            I = I < 0 ? Count - 1 : 0;
        }
        if (FVisibleTabList->GetTab(I)->GetRealEnabled()) {
            Found = I;
            break;
        }
    }
    if (Found == -1) return true;
    // With a focus mark the arrow keys move only the mark, and Enter or Space selects later.
    // Ctrl+Tab selects directly in either case.
    if (FPainter->GetClass()->HasTabFocusMark && Key != VK_TAB) {
        const Integer Old = FFocusedTab;
        FFocusedTab = Found;
        RepaintTab(Old, tpcFocusMark);
        MakeTabVisible(Found);
        RequestLayout();
    } else if (Found != FMainTabVisibleIndex) {
        SetTabIndex(FVisibleTabList->TabIndexOf(Found));
    }
    return true;
}

void TcxCustomTabControl::KeyDown(Word& Key, TShiftState Shift) {
    if (HandleTabKeys(Key, Shift)) {
        // A zero key tells the framework that the key has been dealt with.
        Key = 0;
        return;
    }
    TcxControl::KeyDown(Key, Shift);
}

void TcxCustomTabControl::WMGetDlgCode(TMessage& M) {
    TcxControl::WMGetDlgCode(M);
    // Without this flag the dialog keyboard handling would use the arrow keys to move the focus to
    // another control.
    M.Result |= DLGC_WANTARROWS;
}

void TcxCustomTabControl::FocusChanged() {
    TcxControl::FocusChanged();
    RepaintTab(FMainTabVisibleIndex, tpcFocus);
}

void TcxCustomTabControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CM_DIALOGKEY: {
        HWND Focus = ::GetFocus();
        // Accepts keys while the focus is on a child as well, so Ctrl+Tab can change tabs from
        // within the page.
        if (HandleAllocated() && (Focus == GetHandle() || ::IsChild(GetHandle(), Focus))) {
            Word Key = static_cast<Word>(Message.WParam);
            if (HandleTabKeys(Key, KeyboardStateToShiftState())) {
                Message.Result = 1;
                return;
            }
        }
        break;
    }
    case CM_DIALOGCHAR: {
        const char Ch = static_cast<char>(Message.WParam);
        // The first visible, enabled tab with a matching accelerator wins. The casts to unsigned
        // char are needed because toupper is undefined for negative values other than EOF.
        for (Integer I = 0; I < FTabs->GetCount(); ++I) {
            TcxTab* T = FTabs->GetTab(I);
            const char A = cxPCGetAccelChar(T->GetCaption());
            if (A && toupper(static_cast<unsigned char>(A)) == toupper(static_cast<unsigned char>(Ch)) &&
                T->GetVisible() && T->GetRealEnabled()) {
                if (CanFocus()) {
                    SetTabIndex(I);
                    SetFocus();
                }
                // The character is used up even when the control cannot take the focus and the tab
                // stays unselected.
                Message.Result = 1;
                return;
            }
        }
        break;
    }
    case CM_ENABLEDCHANGED:
    case CM_PARENTCOLORCHANGED:
        Invalidate();
        break;
    default:
        break;
    }
    TcxControl::WndProc(Message);
}
