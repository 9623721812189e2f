/*
 * Resolves the values of a container's style and spreads their changes along chains of style
 * controllers. A getter of an unassigned value walks from the style to its controller's style and
 * onwards, then falls back to a virtual default; a setter stores the value, marks it assigned and
 * calls Changed. A change in the style a controller owns reaches the listening styles, whose own
 * OnChanged may feed the next controller down. The font is copied into listeners instead of being
 * looked up. A direct-access style borrows its font and raises no OnChanged.
 */
#include "ui/foundation/cxContainerStyle.h"

#include "platform/rtl/ScopeGuard.h"
#include "ui/foundation/cxContainer.h"
#include "ui/foundation/cxLookAndFeel.h"

#include <algorithm>

namespace {
// Indexed directly by csvBorderColor (0) to csvTransparentBorder (7), so the order must follow
// those constants: index 4 gives "Font".
const char* const StyleValueNames[] = {"BorderColor", "BorderStyle", "Color",  "Edges",
                                       "Font",        "HotTrack",    "Shadow", "TransparentBorder"};
} // namespace

// ------------------------------------------------------------------ style

TcxContainerStyle::TcxContainerStyle(TPersistent* AOwner, bool ADirectAccess)
    : FDirectAccess(ADirectAccess), FLookAndFeel(nullptr), FOwner(AOwner) {
    // A normal style owns its font and hears through OnChange of edits made by way of GetFont. A
    // direct-access style receives a borrowed pointer later and has a null FFont until then.
    if (!FDirectAccess) {
        FFont = new TFont;
        FFont->SetOnChange([this](TObject*) { FontChanged(); });
    }
    FLookAndFeel = new TcxLookAndFeel(this);
    FLookAndFeel->OnChanged = [this](TcxLookAndFeel*, TcxLookAndFeelValues) { LookAndFeelChanged(); };
    FStyleController = DefaultStyleController();
    // Colour and font count as assigned from the start: (1 << 2) | (1 << 4) = 4 + 16 = 20.
    if (FDirectAccess) FAssignedValues = (1u << csvColor) | (1u << csvFont);
}

TcxContainerStyle::~TcxContainerStyle() {
    // Set first, because taking the look-and-feel's master away below can come back through
    // LookAndFeelChanged, and Changed must not call OnChanged then.
    FDestroying = true;
    if (!FDirectAccess) delete FFont;
    // RemoveListener still reaches into this style's look-and-feel, so that object is deleted
    // after it.
    if (FStyleController) FStyleController->RemoveListener(this);
    delete FLookAndFeel;
}

void TcxContainerStyle::BeforeDestruction() {
    FDestroying = true;
}

void TcxContainerStyle::Published(TPublisher& P) {
    P.Prop("AssignedValues", &TcxContainerStyle::GetAssignedValues, &TcxContainerStyle::SetAssignedValues)
        .Default(0u);
    P.Prop("BorderColor", &TcxContainerStyle::GetBorderColor, &TcxContainerStyle::SetBorderColor)
        .Stored(&TcxContainerStyle::IsBorderColorStored)
        .Type(ColorTypeInfo());
    P.Prop("BorderStyle", &TcxContainerStyle::GetBorderStyle, &TcxContainerStyle::SetBorderStyle)
        .Stored(&TcxContainerStyle::IsBorderStyleStored);
    P.Prop("Color", &TcxContainerStyle::GetColor, &TcxContainerStyle::SetColor)
        .Stored(&TcxContainerStyle::IsColorStored)
        .Type(ColorTypeInfo());
    P.Prop("Edges", &TcxContainerStyle::GetEdges, &TcxContainerStyle::SetEdges)
        .Stored(&TcxContainerStyle::IsEdgesStored);
    P.Prop("Font", &TcxContainerStyle::GetFont, &TcxContainerStyle::SetFont)
        .Stored(&TcxContainerStyle::IsFontStored);
    P.Prop("HotTrack", &TcxContainerStyle::GetHotTrack, &TcxContainerStyle::SetHotTrack)
        .Stored(&TcxContainerStyle::IsHotTrackStored);
    P.Prop("LookAndFeel", &TcxContainerStyle::GetLookAndFeel, &TcxContainerStyle::SetLookAndFeel);
    P.Prop("Shadow", &TcxContainerStyle::GetShadow, &TcxContainerStyle::SetShadow)
        .Stored(&TcxContainerStyle::IsShadowStored);
    P.Prop("StyleController", &TcxContainerStyle::GetStyleController, &TcxContainerStyle::SetStyleController);
    P.Prop("TransparentBorder", &TcxContainerStyle::GetTransparentBorder,
           &TcxContainerStyle::SetTransparentBorder)
        .Stored(&TcxContainerStyle::IsTransparentBorderStored);
}

// Null when the owner is not a TcxContainer, as with the style a controller creates with itself as
// owner; callers have to test for it.
TcxContainer* TcxContainerStyle::GetContainer() {
    return dynamic_cast<TcxContainer*>(FOwner);
}

// Pairs with BeginUpdate. The outermost call raises one notification if Changed was called in
// between, however often; a call without a matching BeginUpdate does nothing.
void TcxContainerStyle::EndUpdate() {
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0 && FChangePending) Changed();
}

void TcxContainerStyle::Changed() {
    if (FUpdateCount > 0) {
        FChangePending = true;
        return;
    }
    // A direct-access style, or one being destroyed, stays silent, yet the pending flag is still
    // cleared so that a later EndUpdate does not report an old change.
    if (!FDirectAccess && OnChanged && !FDestroying) OnChanged(this);
    FChangePending = false;
}

void TcxContainerStyle::LookAndFeelChanged() {
    Changed();
}

// FInternalFontUpdate tells an edit of this style's font from the copy ReadControllerFont makes.
// Without the test the copied font would count as assigned, and later fonts of the controller
// would no longer be taken over.
void TcxContainerStyle::FontChanged() {
    if (!FInternalFontUpdate) AssignValue(csvFont);
    Changed();
}

// The nearest assigned style wins. If this style and its controller's style lack csvColor but the
// next controller's style has it, that one is returned and the caller reads FColor from it.
TcxContainerStyle* TcxContainerStyle::FindAssigned(TcxContainerStyleValue Index) {
    // Cycles are refused when controllers are set, so the walk ends.
    for (TcxContainerStyle* S = this; S; S = S->FStyleController ? S->FStyleController->GetStyle() : nullptr)
        if (S->IsValueAssigned(Index)) return S;
    return nullptr;
}

// Looks along the whole chain, unlike IsValueAssigned, which asks this style alone. The range test
// also keeps the shift in IsValueAssigned within the width of the mask.
bool TcxContainerStyle::GetAssignedValue(TcxContainerStyleValue Index) {
    if (Index < 0 || Index > csvTransparentBorder) return false;
    return FindAssigned(Index) != nullptr;
}

TcxContainerBorderStyle TcxContainerStyle::DefaultBorderStyle() {
    switch (FLookAndFeel->GetActiveKind()) {
    case lfFlat:
        return cbsFlat;
    case lfStandard:
        return cbs3D;
    default:
        return cbsUltraFlat;
    }
}

// With direct access the border colour, edges, shadow and transparent border are fixed answers,
// whatever the fields hold. Border style and hot tracking still honour their own bit, but do not
// consult the chain.
TColor TcxContainerStyle::GetBorderColor() {
    if (FDirectAccess) return clDefault;
    if (TcxContainerStyle* S = FindAssigned(csvBorderColor)) return S->FBorderColor;
    return DefaultBorderColor();
}

TcxContainerBorderStyle TcxContainerStyle::GetBorderStyle() {
    if (FDirectAccess) return IsValueAssigned(csvBorderStyle) ? FBorderStyle : DefaultBorderStyle();
    if (TcxContainerStyle* S = FindAssigned(csvBorderStyle)) return S->FBorderStyle;
    return DefaultBorderStyle();
}

TcxBorders TcxContainerStyle::GetEdges() {
    if (FDirectAccess) return TcxBorders();
    if (TcxContainerStyle* S = FindAssigned(csvEdges)) return S->FEdges;
    return DefaultEdges();
}

bool TcxContainerStyle::GetHotTrack() {
    if (FDirectAccess) return IsValueAssigned(csvHotTrack) ? FHotTrack : DefaultHotTrack();
    if (TcxContainerStyle* S = FindAssigned(csvHotTrack)) return S->FHotTrack;
    return DefaultHotTrack();
}

bool TcxContainerStyle::GetShadow() {
    if (FDirectAccess) return false;
    if (TcxContainerStyle* S = FindAssigned(csvShadow)) return S->FShadow;
    return DefaultShadow();
}

bool TcxContainerStyle::GetTransparentBorder() {
    if (FDirectAccess) return true;
    if (TcxContainerStyle* S = FindAssigned(csvTransparentBorder)) return S->FTransparentBorder;
    return DefaultTransparentBorder();
}

// A container that follows its parent's colour takes that before an assigned one. GetOwnColor asks
// in the other order: with red assigned and a blue parent, this gives blue and GetOwnColor gives
// red.
TColor TcxContainerStyle::GetColor() {
    if (FDirectAccess) return FColor;
    TcxContainer* Container = GetContainer();
    if (Container && Container->GetParentColor() && Container->GetParent())
        return Container->GetParent()->GetColor();
    if (TcxContainerStyle* S = FindAssigned(csvColor)) return S->FColor;
    return DefaultColor();
}

TColor TcxContainerStyle::GetOwnColor() {
    if (FDirectAccess) return FColor;
    if (TcxContainerStyle* S = FindAssigned(csvColor)) return S->FColor;
    TcxContainer* Container = GetContainer();
    if (Container && Container->GetParentColor() && Container->GetParent())
        return Container->GetParent()->GetColor();
    return DefaultColor();
}

TcxContainerStyleValues TcxContainerStyle::GetAssignedValues() {
    if (FDirectAccess) {
        const int Count = GetStyleValueCount();
        // Eight values give (1 << 8) - 1 = 255. A count of 32 is answered apart, since shifting a
        // 32-bit 1 by 32 places is undefined.
        return Count >= 32 ? ~0u : (1u << Count) - 1;
    }
    return FAssignedValues;
}

void TcxContainerStyle::SetAssignedValues(TcxContainerStyleValues Value) {
    if (FAssignedValues == Value) return;
    FAssignedValues = Value;
    // Clearing the font's bit makes the style follow the chain again, so the chain's font is
    // fetched before the change is reported.
    ReadControllerFont();
    Changed();
}

// Returns early only if the value is both assigned and equal. SetShadow(false) on a fresh style
// finds FShadow already false, but bit 6 is clear, so it is set and a controller's true no longer
// shows through.
#define K_STYLE_SETTER(Name, Type, Field, Index)                                                             \
    void TcxContainerStyle::Set##Name(Type Value) {                                                          \
        if (IsValueAssigned(Index) && Field == Value) return;                                                \
        Field = Value;                                                                                       \
        AssignValue(Index);                                                                                  \
        Changed();                                                                                           \
    }
K_STYLE_SETTER(BorderColor, TColor, FBorderColor, csvBorderColor)
K_STYLE_SETTER(BorderStyle, TcxContainerBorderStyle, FBorderStyle, csvBorderStyle)
K_STYLE_SETTER(Color, TColor, FColor, csvColor)
K_STYLE_SETTER(Edges, TcxBorders, FEdges, csvEdges)
K_STYLE_SETTER(HotTrack, bool, FHotTrack, csvHotTrack)
K_STYLE_SETTER(Shadow, bool, FShadow, csvShadow)
K_STYLE_SETTER(TransparentBorder, bool, FTransparentBorder, csvTransparentBorder)
#undef K_STYLE_SETTER

void TcxContainerStyle::SetFont(TFont* Value) {
    // The pointer is kept, not copied: the caller goes on owning the font and the destructor
    // leaves it alone. No change is reported.
    if (FDirectAccess) {
        // The text colour goes with the font, so that a copy of this style
        // shows the font's colour.
        FFont = Value;
        if (Value) FFontColor = Value->GetColor();
        return;
    }
    FFont->Assign(Value);
    // Done here as well as in FontChanged, so that the font counts as assigned even if Assign
    // reports no change.
    AssignValue(csvFont);
    Changed();
}

void TcxContainerStyle::SetLookAndFeel(TcxLookAndFeel* Value) {
    FLookAndFeel->Assign(Value);
}

TcxStyleController* TcxContainerStyle::GetStyleController() {
    return FStyleController == DefaultStyleController() ? nullptr : FStyleController;
}

void TcxContainerStyle::SetStyleController(TcxStyleController* Value) {
    if (!Value) Value = DefaultStyleController();
    if (Value) {
        // The whole chain from Value is walked: a chain that comes back to
        // this style would make every lookup along it endless.
        int Depth = 0;
        // Depth 1 means that Value lends this very style, depth 2 that the style Value lends is
        // controlled by this style's controller. Both requests are dropped without a change; a
        // loop found from depth 3 on throws before anything is modified.
        for (TcxStyleController* C = Value; C; C = C->GetStyle()->FStyleController) {
            ++Depth;
            if (C->GetStyle() == this) {
                if (Depth <= 2) return;
                throw EcxStyleControllerCycle("Style controllers cannot form a cycle");
            }
            if (Depth > 1000000) break;
        }
    }
    if (Value == FStyleController) return;
    // The old controller goes first: RemoveListener clears the master look-and-feel, and in the
    // other order it would wipe out the one AddListener has just set.
    if (FStyleController) FStyleController->RemoveListener(this);
    FStyleController = Value;
    if (FStyleController) FStyleController->AddListener(this);
    ControllerStyleChanged();
}

// GetFont returns FFont without walking the chain, so a font assigned further up has to be copied
// in. An assigned font of this style's own is left as it is.
void TcxContainerStyle::ReadControllerFont() {
    if (FDirectAccess || IsValueAssigned(csvFont)) return;
    TcxContainerStyle* S = FindAssigned(csvFont);
    if (!S || S == this) return;
    FInternalFontUpdate = true;
    // Resets the flag even if Assign throws; left set, it would keep later edits of the font from
    // being marked as assigned.
    ScopeGuard Clear([this] { FInternalFontUpdate = false; });
    FFont->Assign(S->GetFont());
}

void TcxContainerStyle::ControllerChanged() {
    ReadControllerFont();
    Changed();
}

void TcxContainerStyle::ControllerStyleChanged() {
    ReadControllerFont();
    Changed();
}

void TcxContainerStyle::ControllerFreeNotification(TcxStyleController* AController) {
    // Going through SetStyleController also unlinks the look-and-feel from the dying controller's.
    // A notice from a controller this style does not use is ignored.
    if (AController && AController == FStyleController) SetStyleController(nullptr);
}

bool TcxContainerStyle::GetStyleValueName(TcxContainerStyleValue Index, AnsiString& Name) {
    if (Index < 0 || Index > csvTransparentBorder) {
        Name = "";
        return false;
    }
    Name = StyleValueNames[Index];
    return true;
}

// Asks for this style's own bit, not the chain's, so inherited values are not written out. The
// container can withhold more: a mask of 16 has bit 4 set and withholds the font.
bool TcxContainerStyle::IsStored(TcxContainerStyleValue Index) {
    if (!IsValueAssigned(Index)) return false;
    TcxContainer* Container = GetContainer();
    return !Container || !((Container->GetNotPublishedStyleValues() >> Index) & 1u);
}

void TcxContainerStyle::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxContainerStyle*>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    // Makes the steps below add up to one OnChanged. The guard closes the update even when a step
    // throws, as SetStyleController can.
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    SetStyleController(S->GetStyleController());
    FLookAndFeel->Assign(S->FLookAndFeel);
    // Raw fields are copied, not resolved values: what the source inherits is found again through
    // the controller set above.
    FBorderColor = S->FBorderColor;
    FBorderStyle = S->FBorderStyle;
    FEdges = S->FEdges;
    FHotTrack = S->FHotTrack;
    FShadow = S->FShadow;
    FTransparentBorder = S->FTransparentBorder;
    FColor = S->FColor;
    const TColor FontColor =
        S->FDirectAccess ? S->FFontColor : (S->FFont ? S->FFont->GetColor() : clWindowText);
    if (FDirectAccess) {
        // Shared, not copied: the font must outlive its use by this style.
        FFont = S->FFont;
        FFontColor = FontColor;
    } else if (S->FFont) {
        FFont->Assign(S->FFont);
        FFont->SetColor(FontColor);
    }
    // Comes after the font, whose assignment can run FontChanged and set csvFont; this line then
    // restores the source's exact set.
    FAssignedValues = S->FAssignedValues;
    Changed();
}

void TcxContainerStyle::RestoreDefaults() {
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    if (TcxContainer* Container = GetContainer()) {
        // Switched off because GetColor would otherwise give the parent's colour instead of the
        // style's default. The font, in contrast, goes back to following the parent.
        Container->SetParentColor(false);
        Container->SetParentFont(true);
    }
    FLookAndFeel->Reset();
    SetAssignedValues(0);
}

// -------------------------------------------------------------- controller

TcxStyleController::TcxStyleController(TComponent* AOwner)
    : TcxStyleController(AOwner, new TcxContainerStyle(this, false)) {}

TcxStyleController::TcxStyleController(TComponent* AOwner, TcxContainerStyle* AStyle)
    : TComponent(AOwner), FStyle(AStyle) {
    // Takes the style's OnChanged for the controller. Replacing this handler would cut the
    // listeners off from changes; OnStyleChanged is the event open to others.
    FStyle->OnChanged = [this](TObject*) { Changed(); };
}

TcxStyleController::~TcxStyleController() {
    FDestroying = true;
    // Each listener answers by calling RemoveListener, which clears its master look-and-feel. That
    // master belongs to FStyle, so FStyle is deleted after the loop.
    const std::vector<TcxContainerStyle*> Listeners = FListeners;
    for (TcxContainerStyle* S : Listeners)
        S->ControllerFreeNotification(this);
    FListeners.clear();
    delete FStyle;
}

void TcxStyleController::Published(TPublisher& P) {
    (void)P;
}

void TcxStyleController::BeforeDestruction() {
    FDestroying = true;
    TComponent::BeforeDestruction();
}

void TcxStyleController::Loaded() {
    TComponent::Loaded();
    // Tells the listeners once more when loading is complete, so that they take over the loaded
    // values.
    Changed();
}

void TcxStyleController::AddListener(TcxContainerStyle* AStyle) {
    if (!AStyle || std::find(FListeners.begin(), FListeners.end(), AStyle) != FListeners.end()) return;
    FListeners.push_back(AStyle);
    // The listener's look-and-feel follows the controller's as its master. A style already in the
    // list is turned away above, so it is notified once per change.
    AStyle->GetLookAndFeel()->SetMasterLookAndFeel(FStyle->GetLookAndFeel());
}

void TcxStyleController::RemoveListener(TcxContainerStyle* AStyle) {
    if (!AStyle) return;
    auto It = std::find(FListeners.begin(), FListeners.end(), AStyle);
    // A style that does not listen here is left alone, since its master look-and-feel may have
    // been set by another controller.
    if (It == FListeners.end()) return;
    if (!FDestroying) FListeners.erase(It);
    AStyle->GetLookAndFeel()->SetMasterLookAndFeel(nullptr);
}

void TcxStyleController::Changed() {
    if (OnStyleChanged) OnStyleChanged(this, FStyle);
    if (FDestroying) return;
    // A copy is walked because a notified style may add or remove listeners, which would
    // invalidate iterators into FListeners. With two listeners OnStyleChanged fires three times:
    // for FStyle, then after each listener.
    const std::vector<TcxContainerStyle*> Listeners = FListeners;
    for (TcxContainerStyle* S : Listeners)
        NotifyListener(S);
}

void TcxStyleController::NotifyListener(TcxContainerStyle* AStyle) {
    // If AStyle belongs to another controller, its OnChanged runs that controller's Changed, and
    // so the change travels down the chain.
    AStyle->ControllerChanged();
    if (OnStyleChanged) OnStyleChanged(this, AStyle);
}
