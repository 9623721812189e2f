/*
 * Maps indexes to styles in a sorted slot list and resolves drawing values from it. GetValue looks
 * in the own slots and then in the style sheet, whose styles object may use a further sheet.
 * Changes of a slot, a style or the sheet arrive at NotifyChanged, which runs the Changed hook and
 * then passes the index on to the owning sheet's users. TcxStyles turns styles into colours, fonts
 * and bitmaps, with defaults for what no style assigns.
 */
#include "ui/foundation/cxStyles.h"

#include "ui/foundation/cxStyleSheet.h"

#include <algorithm>

TcxCustomStyles::~TcxCustomStyles() {
    // Silences NotifyChanged and skips collecting indexes while the slots and the sheet are
    // released.
    FDestroying = true;
    while (!FItems.empty()) {
        FItems.back().Item->RemoveListener(this);
        FItems.pop_back();
    }
    SetStyleSheet(nullptr);
}

void TcxCustomStyles::Assign(TPersistent* Source) {
    // Takes over the style sheet only; the own slots stay as they are.
    if (auto* S = dynamic_cast<TcxCustomStyles*>(Source))
        SetStyleSheet(S->GetStyleSheet());
    else
        TcxInterfacedPersistent::Assign(Source);
}

TcxCustomStyle* TcxCustomStyles::GetValue(Integer Index) const {
    Integer Position;
    if (Find(Index, Position)) return FItems[Position].Item;
    if (!FStyleSheet) return nullptr;
    // While the owner is written only own slots count, so that styles of
    // the sheet are never stored as own values.
    auto* Owner = dynamic_cast<TComponent*>(const_cast<TcxCustomStyles*>(this)->GetOwner());
    if (Owner && Owner->IsWriting()) return nullptr;
    return FStyleSheet->GetStylesObject()->GetValue(Index);
}

void TcxCustomStyles::SetValue(Integer Index, TcxCustomStyle* Value) {
    // Compares with the effective value, so a style the sheet already supplies gets no slot of its
    // own.
    if (Value == GetValue(Index)) return;
    Integer Position;
    if (Find(Index, Position)) {
        FItems[Position].Item->RemoveListener(this);
        if (Value) {
            FItems[Position].Item = Value;
            Value->AddListener(this);
        } else
            FItems.erase(FItems.begin() + Position);
        NotifyChanged(Index);
    } else if (Value) {
        // Position comes from Find and keeps the list sorted, as the binary search needs: index 5
        // added to 1, 4, 7 goes in at position 2 and gives 1, 4, 5, 7.
        FItems.insert(FItems.begin() + Position, TcxStyleSlot{Index, Value});
        Value->AddListener(this);
        NotifyChanged(Index);
    }
}

bool TcxCustomStyles::Find(Integer Index, Integer& Position) const {
    auto It = std::lower_bound(FItems.begin(), FItems.end(), Index,
                               [](const TcxStyleSlot& Slot, Integer I) { return Slot.Index < I; });
    Position = static_cast<Integer>(It - FItems.begin());
    return It != FItems.end() && It->Index == Index;
}

void TcxCustomStyles::NotifyChanged(Integer Index) {
    if (FDestroying) return;
    Changed(Index);
    if (FOwningStyleSheet) FOwningStyleSheet->NotifyStylesChanged(Index);
}

void TcxCustomStyles::StyleChanged(TcxCustomStyle* AStyle) {
    for (Integer I = 0; I < GetCount(); ++I)
        if (FItems[I].Item == AStyle) NotifyChanged(FItems[I].Index);
}

void TcxCustomStyles::StyleRemoved(TcxCustomStyle* AStyle) {
    // Downwards, because a deletion shifts the later slots; the bound is tested again because a
    // change handler may remove slots too.
    for (Integer I = GetCount() - 1; I >= 0; --I)
        if (I < GetCount() && FItems[I].Item == AStyle) DeleteSlot(I);
}

void TcxCustomStyles::DeleteSlot(Integer Position) {
    // Copied, because the index is still needed after the erase. The signal comes last, when
    // GetValue already gives the fallback.
    TcxStyleSlot Slot = FItems[Position];
    Slot.Item->RemoveListener(this);
    FItems.erase(FItems.begin() + Position);
    NotifyChanged(Slot.Index);
}

bool TcxCustomStyles::CanUseStyleSheet(TcxCustomStyleSheet* Value) const {
    if (!Value) return true;
    if (Value == FOwningStyleSheet) return false;
    if (Value->GetStylesObjectClass() != ClassType()) return false;
    // Following the sheets' own chains must never come back to this
    // object's sheet.
    if (!FOwningStyleSheet) return true;
    Integer Guard = 0;
    // If this object belongs to sheet A and is offered B, whose object uses A, the walk visits B,
    // then A, and refuses. A chain beyond 1000 sheets is refused as well.
    for (TcxCustomStyleSheet* Sheet = Value; Sheet; Sheet = Sheet->GetStylesObject()->GetStyleSheet())
        if (Sheet == FOwningStyleSheet || ++Guard > 1000) return false;
    return true;
}

// Appends the indexes found along the sheet's chain, skipping those already listed, so one list
// can serve the old and the new sheet.
void TcxCustomStyles::CollectSheetIndexes(TcxCustomStyleSheet* Sheet, std::vector<Integer>& Indexes) const {
    for (Integer Guard = 0; Sheet && Guard < 1000; ++Guard) {
        TcxCustomStyles* Styles = Sheet->GetStylesObject();
        for (Integer I = 0; I < Styles->GetCount(); ++I) {
            Integer Index = Styles->GetItem(I).Index;
            if (std::find(Indexes.begin(), Indexes.end(), Index) == Indexes.end()) Indexes.push_back(Index);
        }
        Sheet = Styles->GetStyleSheet();
    }
}

void TcxCustomStyles::SetStyleSheet(TcxCustomStyleSheet* Value) {
    if (Value == FStyleSheet || !CanUseStyleSheet(Value)) return;
    std::vector<Integer> Indexes;
    if (FStyleSheet) {
        FStyleSheet->RemoveStyles(this);
        if (!FDestroying) CollectSheetIndexes(FStyleSheet, Indexes);
    }
    FStyleSheet = Value;
    if (FStyleSheet) {
        FStyleSheet->AddStyles(this);
        CollectSheetIndexes(FStyleSheet, Indexes);
    }
    // Signalled only after the switch, so handlers read the new values. An old sheet with 1 and 3
    // and a new one with 3 and 5 give 1, 3, 5, each once.
    for (Integer Index : Indexes) NotifyChanged(Index);
}

void TcxStyles::GetDefaultViewParams(Integer Index, TObject*, TcxStyleViewParams& AParams) {
    AParams.Bitmap = nullptr;
    // FontChanged scans up to this highest index asked for, so an override that skips this method
    // can leave its indexes unscanned.
    FMaxDefaultViewParamsIndex = std::max(FMaxDefaultViewParamsIndex, Index);
}

bool TcxStyles::IsDefaultFontUsed(Integer Index) {
    auto* Style = dynamic_cast<TcxStyle*>(GetValue(Index));
    return !Style || !Style->GetAssignedValues().Contains(svFont);
}

TBitmap* TcxStyles::GetBitmap(Integer Index) const {
    auto* Style = dynamic_cast<TcxStyle*>(GetValue(Index));
    // The set can contain svBitmap while the bitmap is empty, as SetAssignedValues does not look
    // at the bitmap.
    if (Style && Style->GetAssignedValues().Contains(svBitmap) && !Style->GetBitmap()->GetEmpty())
        return Style->GetBitmap();
    return nullptr;
}

void TcxStyles::GetViewParams(Integer Index, TObject* AData, TcxStyle* AStyle, TcxStyleViewParams& AParams) {
    auto* SlotStyle = dynamic_cast<TcxStyle*>(GetValue(Index));
    TcxStyle* Sources[2] = {AStyle, SlotStyle};
    AParams = TcxStyleViewParams();
    // Kept apart from the values, because an assigned colour may itself be clDefault: it then
    // hides the slot style's colour and the default is used.
    bool HasBitmap = false, HasColor = false, HasFont = false, HasTextColor = false;
    // If AStyle assigns only red and the slot style assigns blue and a font, the result is red
    // with the slot's font, and the text colour comes from the defaults.
    for (TcxStyle* S : Sources) {
        if (!S) continue;
        TcxStyleValues V = S->GetAssignedValues();
        if (!HasBitmap && FUseBitmapInParams && V.Contains(svBitmap)) {
            AParams.Bitmap = S->GetBitmap();
            HasBitmap = true;
        }
        if (!HasColor && V.Contains(svColor)) {
            AParams.Color = S->GetColor();
            HasColor = true;
        }
        if (!HasFont && V.Contains(svFont)) {
            AParams.Font = S->GetFont();
            HasFont = true;
        }
        if (!HasTextColor && V.Contains(svTextColor)) {
            AParams.TextColor = S->GetTextColor();
            HasTextColor = true;
        }
    }
    const bool Complete = (!FUseBitmapInParams || AParams.Bitmap) && AParams.Color != clDefault && AParams.Font &&
                          AParams.TextColor != clDefault;
    if (Complete) return;
    TcxStyleViewParams Defaults;
    GetDefaultViewParams(Index, AData, Defaults);
    if (!AParams.Bitmap) AParams.Bitmap = FUseBitmapInParams ? Defaults.Bitmap : nullptr;
    if (AParams.Color == clDefault) AParams.Color = Defaults.Color;
    if (!AParams.Font) AParams.Font = Defaults.Font;
    if (AParams.TextColor == clDefault) AParams.TextColor = Defaults.TextColor;
}

void TcxStyles::FontChanged(TObject*, TFont* AFont) {
    for (Integer Index = 0; Index <= FMaxDefaultViewParamsIndex; ++Index) {
        // An index whose style assigns a font is not affected; the others are signalled when their
        // default font is the very object AFont.
        if (!IsDefaultFontUsed(Index)) continue;
        TcxStyleViewParams P;
        GetDefaultViewParams(Index, nullptr, P);
        if (P.Font == AFont) NotifyChanged(Index);
    }
}
