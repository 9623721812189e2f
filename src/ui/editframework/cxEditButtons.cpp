/*
 * Holds the buttons of an editor as collection items and reports their changes through one event.
 * A setter stores its value and calls Changed, which is expected to reach TcxEditButtons::Update
 * and from there OnChange. The collection keeps at most one default button as long as Default is
 * set through SetDefault. The glyph bitmap belongs to its button and exists only once it is read
 * or assigned, so a null FGlyph means no glyph.
 */
#include "ui/editframework/cxEditButtons.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Graphics.h"

namespace {

// The nearest component above a persistent, walking the owners.
TComponent* OwningComponent(TPersistent* P) {
    while (P) {
        if (auto* C = dynamic_cast<TComponent*>(P)) return C;
        P = P->GetOwner();
    }
    return nullptr;
}

} // namespace

TcxEditButton::TcxEditButton(TCollection* Collection) : TCollectionItem(Collection) {
    // A first button added while its form is being designed is the default one.
    if (Collection && Collection->GetCount() == 1) {
        // The base constructor has already put this button in the collection, so a count of 1
        // means it is the first. While a form loads, the flag is left to the stored property.
        TComponent* C = OwningComponent(Collection->GetOwner());
        if (C && C->IsDesigning() && !C->IsLoading()) FDefault = true;
    }
    // Update ignores a button whose base is still under construction, so the listener first hears
    // of the new button here.
    if (Collection) Changed(false);
}

TcxEditButton::~TcxEditButton() {
    delete FGlyph;
}

void TcxEditButton::Published(TPublisher& P) {
    P.Prop("Default", &TcxEditButton::GetDefault, &TcxEditButton::SetDefault).Default(false);
    // IsGlyphStored tests the field and not GetGlyph, which would create a bitmap just by being
    // asked.
    P.Prop("Glyph", &TcxEditButton::GetGlyph, &TcxEditButton::SetGlyph).Stored(&TcxEditButton::IsGlyphStored);
    P.Prop("Kind", &TcxEditButton::GetKind, &TcxEditButton::SetKind).Default(bkDown);
    P.Prop("LeftAlignment", &TcxEditButton::GetLeftAlignment, &TcxEditButton::SetLeftAlignment)
        .Default(false);
    P.Prop("Visible", &TcxEditButton::GetVisible, &TcxEditButton::SetVisible).Default(true);
    P.Prop("Width", &TcxEditButton::GetWidth, &TcxEditButton::SetWidth).Default(0);
}

void TcxEditButton::Assign(TPersistent* Source) {
    auto* B = dynamic_cast<TcxEditButton*>(Source);
    if (!B) {
        TCollectionItem::Assign(Source);
        return;
    }
    TCollection* C = GetCollection();
    if (C) C->BeginUpdate();
    // The guard ends the update on every way out, an exception included, so the collection cannot
    // stay locked.
    ScopeGuard Done([C] {
        if (C) C->EndUpdate();
    });
    SetDefault(B->GetDefault());
    // Reads the source's field, since GetGlyph would give a source without a glyph an empty
    // bitmap. A null here frees this button's own glyph.
    SetGlyph(B->FGlyph);
    SetKind(B->GetKind());
    SetLeftAlignment(B->GetLeftAlignment());
    SetVisible(B->GetVisible());
    SetWidth(B->GetWidth());
}

void TcxEditButton::SetDefault(bool Value) {
    if (Value) {
        // Writes the fields of the other buttons directly, so the loop sends no notices. It also
        // clears this button, which is why FDefault is set only afterwards, and Changed(true) then
        // reports the collection as a whole.
        if (TCollection* C = GetCollection())
            for (int I = 0; I < C->GetCount(); ++I)
                if (auto* B = dynamic_cast<TcxEditButton*>(C->GetItem(I))) B->FDefault = false;
    }
    FDefault = Value;
    Changed(true);
}

TBitmap* TcxEditButton::GetGlyph() {
    if (!FGlyph) {
        FGlyph = new TBitmap();
        // Edits made directly to the returned bitmap must also reach the collection, hence the
        // handler.
        FGlyph->SetOnChange(TNotifyEvent(this, &TcxEditButton::GlyphChanged));
    }
    return FGlyph;
}

void TcxEditButton::SetGlyph(TBitmap* Value) {
    if (!Value) {
        delete FGlyph;
        FGlyph = nullptr;
    } else if (Value != FGlyph) {
        GetGlyph()->Assign(Value);
    }
    Changed(false);
}

void TcxEditButton::GlyphChanged(TObject*) {
    Changed(false);
}

void TcxEditButton::SetKind(TcxEditButtonKind Value) {
    if (FKind == Value) return;
    FKind = Value;
    Changed(false);
}

void TcxEditButton::SetLeftAlignment(bool Value) {
    if (FLeftAlignment == Value) return;
    FLeftAlignment = Value;
    Changed(false);
}

void TcxEditButton::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    Changed(false);
}

void TcxEditButton::SetWidth(int Value) {
    if (FWidth < 0 || FWidth == Value) return;
    FWidth = Value;
    Changed(false);
}

TcxEditButtons::TcxEditButtons(TPersistent* AOwner)
    : TCollection(TcxEditButton::ClassRef()), FOwner(AOwner) {}

void TcxEditButtons::Update(TCollectionItem* Item) {
    // A button joins while its base is being built; it announces itself
    // once it is whole.
    if (Item && !dynamic_cast<TcxEditButton*>(Item)) return;
    if (OnChange) OnChange(this);
}

TcxEditButton* TcxEditButtons::GetItem(int Index) const {
    // Null for an item still being built or already being freed.
    return dynamic_cast<TcxEditButton*>(TCollection::GetItem(Index));
}

// GetItem gives null for an item being built or freed, so such an item is not counted.
int TcxEditButtons::GetVisibleCount() const {
    int N = 0;
    for (int I = 0; I < GetCount(); ++I)
        if (TcxEditButton* B = GetItem(I); B && B->GetVisible()) ++N;
    return N;
}
