/*
 * Resolves each setting to an effective value and passes changes down a tree of listeners. A value
 * comes from the object itself if assigned, else from its master, else from the root; the result
 * is cached, and those below read that cache. Setters compare old and new effective values and
 * call Changed, which refreshes the cache, tells the listeners and then fires OnChanged. Changes
 * that can touch both values are bracketed by SaveValues and CheckValuesChanged. Controllers are
 * listeners of the root that write to it and whose number decides when it is reset.
 */
#include "ui/foundation/cxLookAndFeel.h"

#include "ui/foundation/cxFlatLookAndFeelPainter.h"
#include "ui/foundation/cxStandardLookAndFeelPainter.h"
#include "ui/foundation/cxSystemPaletteChangedNotifier.h"
#include "ui/foundation/cxUltraFlatLookAndFeelPainter.h"
#include "ui/foundation/cxWinXPLookAndFeelPainter.h"

#include <algorithm>

namespace {
TcxLookAndFeel* Root = nullptr;
// Controllers now in the root's listener list; changed only by adding to and removing from that
// list.
Integer ControllerCount = 0;

// Asks the object behind the interface for its dynamic type, so it gives the right answer only
// while the controller part of that object still exists.
bool IsController(IcxLookAndFeelListener* AListener) {
    return dynamic_cast<TcxLookAndFeelController*>(AListener->GetObject()) != nullptr;
}
} // namespace

TcxLookAndFeel* RootLookAndFeel() {
    // The root lives as long as the program.
    if (!Root) Root = new TcxLookAndFeel(TcxLookAndFeel::TRootTag{});
    return Root;
}

Integer GetLookAndFeelControllerCount() {
    return ControllerCount;
}

// The root has its own constructor because the ordinary one calls RootLookAndFeel, which would
// start making another root before Root is set.
TcxLookAndFeel::TcxLookAndFeel(TRootTag)
    : TcxInterfacedPersistent(nullptr), FIsRootLookAndFeel(true),
      FSystemPaletteChangedNotifier(new TcxSystemPaletteChangedNotifier(false)) {
    FSystemPaletteChangedNotifier->OnPaletteChanged = [this](TObject*) { SystemPaletteChanged(); };
}

TcxLookAndFeel::TcxLookAndFeel(TPersistent* AOwner)
    : TcxInterfacedPersistent(AOwner), FSystemPaletteChangedNotifier(new TcxSystemPaletteChangedNotifier(false)) {
    FSystemPaletteChangedNotifier->OnPaletteChanged = [this](TObject*) { SystemPaletteChanged(); };
    TcxLookAndFeel* R = RootLookAndFeel();
    R->AddChangeListener(this);
    // Nothing is assigned yet, so both values are taken from the root just registered with.
    FKind = GetActiveKind();
    FNativeStyle = GetActiveNativeStyle();
}

TcxLookAndFeel::~TcxLookAndFeel() {
    // Freed first, so that a palette change cannot call into an object that is being taken apart.
    FSystemPaletteChangedNotifier->Free();
    // While this is set, RemoveChangeListener leaves the list alone. Listeners detach themselves
    // from within MasterDestroying, and erasing then would shift the entries and make this loop
    // skip some.
    FIsDestroying = true;
    const size_t Count = FChangeListenerList.size();
    for (size_t I = 0; I < Count && I < FChangeListenerList.size(); ++I)
        FChangeListenerList[I]->MasterDestroying(this);
    FIsDestroying = false;
    FChangeListenerList.clear();
    if (TcxLookAndFeel* Master = GetMasterLookAndFeel()) Master->RemoveChangeListener(this);
    if (FIsRootLookAndFeel && Root == this) Root = nullptr;
}

void TcxLookAndFeel::Published(TPublisher& P) {
    P.Prop("AssignedValues", &TcxLookAndFeel::GetAssignedValues, &TcxLookAndFeel::SetAssignedValues)
        .Default(TcxLookAndFeelValues());
    P.Prop("Kind", &TcxLookAndFeel::GetKind, &TcxLookAndFeel::SetKind)
        .NoDefault()
        .Stored(&TcxLookAndFeel::IsKindStored);
    // Stored only while assigned: an inherited value written out would come back through the
    // setter as an own one and stop following the master.
    P.Prop("NativeStyle", &TcxLookAndFeel::GetNativeStyle, &TcxLookAndFeel::SetNativeStyle)
        .NoDefault()
        .Stored(&TcxLookAndFeel::IsNativeStyleStored);
}

// Copies what the source has assigned and also whom it follows, then reports just the effective
// differences. When the source is the root its master is null, which makes this object follow the
// root.
void TcxLookAndFeel::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxLookAndFeel*>(Source);
    if (!S) {
        TcxInterfacedPersistent::Assign(Source);
        return;
    }
    SaveValues();
    FOwnKind = S->FOwnKind;
    FOwnNativeStyle = S->FOwnNativeStyle;
    FAssignedValues = S->FAssignedValues;
    TcxLookAndFeel* Master = S->GetMasterLookAndFeel();
    if (!FIsRootLookAndFeel && Master != this && Master != GetMasterLookAndFeel()) DoSetMasterLookAndFeel(Master);
    CheckValuesChanged();
}

// The order of the tests is the order of precedence. The root stops at its default, since it has
// nothing to follow. A master is asked for its cached kind, so it must have refreshed that before
// its listeners are told.
TcxLookAndFeelKind TcxLookAndFeel::GetActiveKind() {
    if (FAssignedValues.Contains(lfvKind)) return FOwnKind;
    if (FIsRootLookAndFeel) return lfUltraFlat;
    if (FMasterLookAndFeel) return FMasterLookAndFeel->GetKind();
    if (Root) return Root->GetKind();
    return lfUltraFlat;
}

bool TcxLookAndFeel::GetActiveNativeStyle() {
    if (FAssignedValues.Contains(lfvNativeStyle)) return FOwnNativeStyle;
    if (FIsRootLookAndFeel) return false;
    if (FMasterLookAndFeel) return FMasterLookAndFeel->GetNativeStyle();
    if (Root) return Root->GetNativeStyle();
    return false;
}

void TcxLookAndFeel::SystemPaletteChanged() {
    // Reported as a change of the native style even though the flag keeps its value, so that
    // listeners react to the new system colours.
    Changed({lfvNativeStyle});
}

// Taking a value out of the set makes it inherited again; the own value stays in its field and
// returns if the set includes it later.
void TcxLookAndFeel::SetAssignedValues(TcxLookAndFeelValues Value) {
    if (FAssignedValues == Value) return;
    SaveValues();
    FAssignedValues = Value;
    CheckValuesChanged();
}

void TcxLookAndFeel::SetKind(TcxLookAndFeelKind Value) {
    const TcxLookAndFeelKind Prev = FKind;
    // Marked as assigned even if the value equals the inherited one. From then on a change of the
    // master's kind no longer reaches this object, though nothing is reported now.
    FAssignedValues.Include(lfvKind);
    FOwnKind = Value;
    if (GetActiveKind() != Prev) Changed({lfvKind});
}

void TcxLookAndFeel::SetNativeStyle(bool Value) {
    const bool Prev = FNativeStyle;
    FAssignedValues.Include(lfvNativeStyle);
    FOwnNativeStyle = Value;
    if (GetActiveNativeStyle() != Prev) Changed({lfvNativeStyle});
}

TcxLookAndFeel* TcxLookAndFeel::GetMasterLookAndFeel() const {
    if (FIsRootLookAndFeel) return nullptr;
    return FMasterLookAndFeel ? FMasterLookAndFeel : Root;
}

void TcxLookAndFeel::SetMasterLookAndFeel(TcxLookAndFeel* Value) {
    if (FIsRootLookAndFeel || Value == this || Value == GetMasterLookAndFeel()) return;
    SaveValues();
    DoSetMasterLookAndFeel(Value);
    CheckValuesChanged();
}

// Moves the registration without telling anyone; callers do the saving and checking around it. The
// old master must be left before the field is written, because GetMasterLookAndFeel reads that
// field. Null means following the root.
void TcxLookAndFeel::DoSetMasterLookAndFeel(TcxLookAndFeel* Value) {
    if (TcxLookAndFeel* Master = GetMasterLookAndFeel()) Master->RemoveChangeListener(this);
    FMasterLookAndFeel = Value;
    if (TcxLookAndFeel* Master = GetMasterLookAndFeel()) Master->AddChangeListener(this);
}

TcxLookAndFeelPainterClass TcxLookAndFeel::GetPainter() {
    return GetPainterForThemes(TdxThemedObjectKinds());
}

TcxLookAndFeelPainterClass TcxLookAndFeel::GetPainterForThemes(TdxThemedObjectKinds ATypes) {
    // The themed painter needs both the setting and a theme for the requested kinds; otherwise the
    // kind decides.
    if (GetNativeStyle() && AreThemesAvailable(ATypes)) return TcxWinXPLookAndFeelPainter::ClassRef();
    return GetPainterClassOfKind(GetKind());
}

TcxLookAndFeelPainterClass GetPainterClassOfKind(TcxLookAndFeelKind AKind) {
    switch (AKind) {
    case lfFlat:
        return TcxFlatLookAndFeelPainter::ClassRef();
    case lfStandard:
        return TcxStandardLookAndFeelPainter::ClassRef();
    default:
        return TcxUltraFlatLookAndFeelPainter::ClassRef();
    }
}

void TcxLookAndFeel::AddChangeListener(IcxLookAndFeelListener* AListener) {
    const bool Controller = IsController(AListener);
    // Controllers belong to the root alone, so other objects ignore them and the count stays that
    // of the root.
    if (Controller && !FIsRootLookAndFeel) return;
    // A second registration is dropped; otherwise a listener would be told twice and a controller
    // counted twice.
    if (std::find(FChangeListenerList.begin(), FChangeListenerList.end(), AListener) != FChangeListenerList.end())
        return;
    FChangeListenerList.push_back(AListener);
    if (Controller) ++ControllerCount;
}

void TcxLookAndFeel::RemoveChangeListener(IcxLookAndFeelListener* AListener) {
    auto It = std::find(FChangeListenerList.begin(), FChangeListenerList.end(), AListener);
    if (It == FChangeListenerList.end()) return;
    if (!FIsDestroying) FChangeListenerList.erase(It);
    if (IsController(AListener) && FIsRootLookAndFeel) {
        // The program-wide values return to the defaults with the last
        // controller.
        if (--ControllerCount == 0) Reset();
    }
}

void TcxLookAndFeel::MasterLookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues AChangedValues) {
    // Own values hide the master's. If both values changed above and the kind is assigned here,
    // just the native style is passed on.
    Changed(AChangedValues - FAssignedValues);
}

void TcxLookAndFeel::MasterDestroying(TcxLookAndFeel* Sender) {
    // An object following the dying master moves to the root and reports what that changes. If the
    // root itself is going, the link is simply cleared.
    if (Sender == FMasterLookAndFeel)
        SetMasterLookAndFeel(nullptr);
    else if (Sender == Root)
        FMasterLookAndFeel = nullptr;
}

void TcxLookAndFeel::Changed(TcxLookAndFeelValues AChangedValues) {
    if (AChangedValues.Empty() || FIsDestroying) return;
    // The cache has to be fresh before the loop, since listeners compute their own values from it.
    FKind = GetActiveKind();
    FNativeStyle = GetActiveNativeStyle();
    size_t I = 0;
    while (I < FChangeListenerList.size()) {
        const size_t Count = FChangeListenerList.size();
        FChangeListenerList[I]->MasterLookAndFeelChanged(this, AChangedValues);
        // A listener that removed itself does not make the next be skipped.
        if (FChangeListenerList.size() == Count) ++I;
    }
    if (OnChanged) OnChanged(this, AChangedValues);
}

// Keeps one set of previous values, so a save and its check must not enclose another such pair.
void TcxLookAndFeel::SaveValues() {
    FPrevKind = FKind;
    FPrevNativeStyle = FNativeStyle;
}

void TcxLookAndFeel::CheckValuesChanged() {
    TcxLookAndFeelValues Values;
    if (GetActiveKind() != FPrevKind) Values.Include(lfvKind);
    if (GetActiveNativeStyle() != FPrevNativeStyle) Values.Include(lfvNativeStyle);
    Changed(Values);
}

TcxLookAndFeelController::TcxLookAndFeelController(TComponent* AOwner) : TComponent(AOwner) {
    RootLookAndFeel()->AddChangeListener(this);
}

TcxLookAndFeelController::~TcxLookAndFeelController() {
    // Done in this destructor's body, while IsController can still recognise the object; later the
    // count would not go down.
    if (Root) Root->RemoveChangeListener(this);
}

void TcxLookAndFeelController::Published(TPublisher& P) {
    P.Prop("Kind", &TcxLookAndFeelController::GetKind, &TcxLookAndFeelController::SetKind).Default(lfUltraFlat);
    P.Prop("NativeStyle", &TcxLookAndFeelController::GetNativeStyle, &TcxLookAndFeelController::SetNativeStyle)
        .Default(false);
}

TcxLookAndFeelKind TcxLookAndFeelController::GetKind() const {
    return Root ? Root->GetKind() : lfUltraFlat;
}

void TcxLookAndFeelController::SetKind(TcxLookAndFeelKind Value) {
    // Writes to the shared root, so several controllers all show and change the same value.
    if (Root) Root->SetKind(Value);
}

bool TcxLookAndFeelController::GetNativeStyle() const {
    return Root ? Root->GetNativeStyle() : false;
}

void TcxLookAndFeelController::SetNativeStyle(bool Value) {
    if (Root) Root->SetNativeStyle(Value);
}
