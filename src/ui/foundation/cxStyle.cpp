/*
 * Implements a style that keeps its values beside a set saying which of them are assigned, and
 * signals changes to the styles objects registered with it. The setters and the change handlers of
 * the font and bitmap end in Changed, which calls StyleChanged on the listeners.
 * SetStyleRepository keeps the repository's list and the style's own pointer in step. On
 * destruction Detach empties the slots first and then leaves the repository.
 */
#include "ui/foundation/cxStyle.h"

#include "platform/rtl/Filer.h"
#include "ui/foundation/cxStyleRepository.h"
#include "ui/foundation/cxStyles.h"

#include "platform/rtl/ClassRegistry.h"

#include <algorithm>

namespace {
// Forms create styles by class name.
const bool StyleClassRegistered = (RegisterClass(TcxStyle::ClassRef()), true);
} // namespace

TcxCustomStyle::~TcxCustomStyle() {
    // Also when deleted without Free.
    Detach();
}

// Detaches while the object is still whole, so listeners react before TcxStyle frees its font and
// bitmap. The Detach in the destructor then finds nothing left to do.
void TcxCustomStyle::BeforeDestruction() {
    TComponent::BeforeDestruction();
    Detach();
}

void TcxCustomStyle::Detach() {
    // Every slot holding this style goes, before the style leaves its
    // repository.
    while (!FListeners.empty()) {
        TcxCustomStyles* Listener = FListeners.back();
        Listener->StyleRemoved(this);
        // StyleRemoved unregisters the listener only when it finds a slot to delete; this call
        // lets the loop end in any case.
        RemoveListener(Listener);
    }
    SetStyleRepository(nullptr);
}

void TcxCustomStyle::Changed() {
    // Runs backwards and tests the size again, since listeners may drop out during a call: if the
    // call at 2 leaves one listener, 1 is skipped and 0 is still signalled.
    for (auto I = static_cast<Integer>(FListeners.size()) - 1; I >= 0; --I) {
        if (I >= static_cast<Integer>(FListeners.size())) continue;
        FListeners[I]->StyleChanged(this);
    }
}

void TcxCustomStyle::AddListener(TcxCustomStyles* AListener) {
    if (std::find(FListeners.begin(), FListeners.end(), AListener) == FListeners.end())
        FListeners.push_back(AListener);
}

void TcxCustomStyle::RemoveListener(TcxCustomStyles* AListener) {
    auto It = std::find(FListeners.begin(), FListeners.end(), AListener);
    if (It != FListeners.end()) FListeners.erase(It);
}

void TcxCustomStyle::SetStyleRepository(TcxStyleRepository* Value) {
    // The early return matters because AddStyle does not check for duplicates.
    if (FStyleRepository == Value) return;
    if (FStyleRepository) FStyleRepository->RemoveStyle(this);
    FStyleRepository = Value;
    if (FStyleRepository) FStyleRepository->AddStyle(this);
}

TComponent* TcxCustomStyle::GetParentComponent() {
    return FStyleRepository;
}

void TcxCustomStyle::SetParentComponent(TComponent* Value) {
    // While loading, ReadState picks the repository; otherwise a parent of another class clears
    // it.
    if (!IsLoading()) SetStyleRepository(dynamic_cast<TcxStyleRepository*>(Value));
}

void TcxCustomStyle::ReadState(TReader* Reader) {
    if (auto* Repository = dynamic_cast<TcxStyleRepository*>(Reader->GetParent())) SetStyleRepository(Repository);
    TComponent::ReadState(Reader);
}

TcxStyle::TcxStyle(TComponent* AOwner) : TcxCustomStyle(AOwner), FBitmap(new TBitmap()), FFont(new TFont()) {
    FBitmap->SetOnChange(TNotifyEvent(this, &TcxStyle::BitmapChanged));
    FFont->SetOnChange(TNotifyEvent(this, &TcxStyle::FontChanged));
}

TcxStyle::~TcxStyle() {
    FFont->Free();
    FBitmap->Free();
}

void TcxStyle::Published(TPublisher& P) {
    P.Prop("AssignedValues", &TcxStyle::GetAssignedValues, &TcxStyle::SetAssignedValues).Default(TcxStyleValues());
    P.Prop("Color", &TcxStyle::GetColor, &TcxStyle::SetColor).Stored(&TcxStyle::IsColorStored).Type(ColorTypeInfo());
    P.Prop("Bitmap", &TcxStyle::GetBitmap, &TcxStyle::SetBitmap).Stored(&TcxStyle::IsBitmapStored);
    P.Prop("Font", &TcxStyle::GetFont, &TcxStyle::SetFont).Stored(&TcxStyle::IsFontStored);
    P.Prop("TextColor", &TcxStyle::GetTextColor, &TcxStyle::SetTextColor)
        .Stored(&TcxStyle::IsTextColorStored)
        .Type(ColorTypeInfo());
}

void TcxStyle::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxStyle*>(Source)) {
        SetBitmap(S->GetBitmap());
        SetColor(S->GetColor());
        SetFont(S->GetFont());
        SetTextColor(S->GetTextColor());
        // Must come last, as the setters above change the set too. If the source has only svColor,
        // a font change here adds svFont, and this line takes it out again.
        SetAssignedValues(S->GetAssignedValues());
    } else
        TcxCustomStyle::Assign(Source);
}

void TcxStyle::RestoreDefaults() {
    // One signal for the whole reset.
    FRestoring = true;
    // The fields are written directly, and the flag mutes BitmapChanged. The font keeps its
    // contents but no longer counts, as svFont is gone.
    FAssignedValues = TcxStyleValues();
    FBitmap->Assign(nullptr);
    FColor = clDefault;
    FTextColor = clDefault;
    FRestoring = false;
    Changed();
}

void TcxStyle::SetAssignedValues(TcxStyleValues Value) {
    if (FAssignedValues == Value) return;
    FAssignedValues = Value;
    Changed();
}

void TcxStyle::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    // clDefault stands for no colour, so setting it withdraws the assignment.
    if (Value == clDefault)
        FAssignedValues.Exclude(svColor);
    else
        FAssignedValues.Include(svColor);
    Changed();
}

void TcxStyle::SetTextColor(TColor Value) {
    if (FTextColor == Value) return;
    FTextColor = Value;
    if (Value == clDefault)
        FAssignedValues.Exclude(svTextColor);
    else
        FAssignedValues.Include(svTextColor);
    Changed();
}

void TcxStyle::BitmapChanged(TObject*) {
    if (FRestoring) return;
    if (FBitmap->GetEmpty())
        FAssignedValues.Exclude(svBitmap);
    else
        FAssignedValues.Include(svBitmap);
    Changed();
}

void TcxStyle::FontChanged(TObject*) {
    if (FRestoring) return;
    // The font is not tested for being empty, so a change assigns it; svFont leaves the set only
    // through SetAssignedValues or RestoreDefaults.
    FAssignedValues.Include(svFont);
    Changed();
}
