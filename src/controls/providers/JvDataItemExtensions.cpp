/*
 * Implements text, image and rendering extensions for data items and their lists. A setter that
 * finds a real change stores it between two provider notifications, so listeners hear of it before
 * and after; without a provider the value is simply stored. Text can also be kept per context,
 * with ancestor contexts and then a common text as fallbacks. Painting and measuring go to the
 * item itself if it can do them and otherwise to the list's renderer, whose text version uses a
 * short-lived render object that must be prepared first.
 */
#include "controls/providers/JvDataItemExtensions.h"

#include "platform/rtl/AlignmentTypeInfo.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"

namespace {

// An item without a list, like a null item, has no provider; callers then store without notifying.
TInterfacePtr<IJvDataProvider> ProviderOfItem(const TInterfacePtr<IJvDataItem>& Item) {
    TInterfacePtr<IJvDataItems> List = Item ? Item->OwnerList() : nullptr;
    return List ? List->OwningProvider() : nullptr;
}

// Announce a change of Source before and after Store runs.
template <class F>
void Announce(const TInterfacePtr<IJvDataProvider>& Provider, TDataProviderChangeReason Reason,
              IInterface* Source, F Store) {
    if (Provider) Provider->NotifyChanging(Reason, Source);
    Store();
    if (Provider) Provider->NotifyChanged(Reason, Source);
}

} // namespace

template <class F> void TJvBaseDataItemTextImpl::ChangeItem(F Store) {
    // Item keeps the owner referenced until the second notification has been sent.
    TInterfacePtr<IJvDataItem> Item = OwnerItem();
    Announce(ProviderOfItem(Item), pcrUpdateItem, Item.Get(), Store);
}

void TJvDataItemTextImpl::WriteText(const AnsiString& Value) {
    if (Value == FText) return;
    ChangeItem([&] { FText = Value; });
}

// ---- per-context text

TInterfacePtr<IJvDataContext> TJvDataItemContextTextImpl::CurrentContext() {
    TInterfacePtr<IJvDataProvider> Provider = ProviderOfItem(OwnerItem());
    return Provider ? Provider->CurrentContext() : nullptr;
}

Integer TJvDataItemContextTextImpl::IndexOfContext(IJvDataContext* Context) const {
    for (Integer I = 0; I < static_cast<Integer>(FContextTexts.size()); ++I)
        if (FContextTexts[I].first == Context) return I;
    return -1;
}

// Tries the current context, then the ancestor of its list, and so on upwards. If the current
// context has no entry but its ancestor holds "x", the result is "x"; if no context on the way has
// one, it is FText.
AnsiString TJvDataItemContextTextImpl::ReadText() {
    TInterfacePtr<IJvDataContext> Context = CurrentContext();
    while (Context) {
        Integer I = IndexOfContext(Context.Get());
        if (I >= 0) return FContextTexts[I].second;
        TInterfacePtr<IJvDataContextList> List = Context->OwnerList();
        Context = List ? List->AncestorContext() : nullptr;
    }
    return FText;
}

void TJvDataItemContextTextImpl::WriteText(const AnsiString& Value) {
    TInterfacePtr<IJvDataContext> Context = CurrentContext();
    if (!Context) {
        TJvDataItemTextImpl::WriteText(Value);
        return;
    }
    // Compares with the text in effect, inherited or not. Writing the text an ancestor already
    // supplies adds no entry, so this context goes on following the ancestor.
    if (ReadText() == Value) return;
    ChangeItem([&] {
        Integer I = IndexOfContext(Context.Get());
        if (I >= 0)
            FContextTexts[I].second = Value;
        else
            FContextTexts.emplace_back(Context.Get(), Value);
    });
}

void TJvDataItemContextTextImpl::RevertToDefault() {
    TInterfacePtr<IJvDataContext> Context = CurrentContext();
    if (!Context || IndexOfContext(Context.Get()) < 0) return;
    ChangeItem([&] {
        // Looked up again because listeners run between the check above and this point and may
        // have changed the entries.
        Integer I = IndexOfContext(Context.Get());
        if (I >= 0) FContextTexts.erase(FContextTexts.begin() + I);
    });
}

bool TJvDataItemContextTextImpl::IsDefault() {
    TInterfacePtr<IJvDataContext> Context = CurrentContext();
    // An inherited text counts as default as well: just an entry of the current context's own
    // makes this false.
    return !Context || IndexOfContext(Context.Get()) < 0;
}

void TJvDataItemContextTextImpl::NotifyContextDestroying(IJvDataContext* Context) {
    Integer I = IndexOfContext(Context);
    // Removes the entry without notifying the provider, unlike RevertToDefault, and works for any
    // context, not just the current one.
    if (I >= 0) FContextTexts.erase(FContextTexts.begin() + I);
}

void TJvDataItemBlockableTextImpl::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    ChangeItem([&] { FReadOnly = Value; });
}

// ---- images

template <class T> void TJvDataItemImageImpl::Change(T& Field, T Value) {
    if (Field == Value) return;
    TInterfacePtr<IJvDataItem> Item = OwnerItem();
    // Field refers to a member of this object, so the lambda stores straight into it between the
    // notifications.
    Announce(ProviderOfItem(Item), pcrUpdateItem, Item.Get(), [&] { Field = Value; });
}

void TJvDataItemImageImpl::WriteAlignment(TAlignment Value) {
    Change(FAlignment, Value);
}

void TJvDataItemImageImpl::WriteImageIndex(Integer Value) {
    Change(FImageIndex, Value);
}

void TJvDataItemImageImpl::WriteSelectedIndex(Integer Value) {
    Change(FSelectedIndex, Value);
}

void TJvCustomDataItemsImages::Change(TCustomImageList*& Field, TCustomImageList* Value) {
    if (Field == Value) return;
    TInterfacePtr<IJvDataItems> Items = OwnerItems();
    // Images belong to the whole list, so the list is the source of the change and the reason is
    // pcrUpdateItems. Just the pointer is stored; the previous image list is not freed.
    Announce(Items->OwningProvider(), pcrUpdateItems, Items.Get(), [&] { Field = Value; });
}

// ---- renderers

void TJvBaseDataItemsRenderer::PaintAt(TCanvas* Canvas, TRect Rect, Integer Index,
                                       TProviderDrawStates State) {
    TInterfacePtr<IJvDataItems> Items = OwnerItems();
    if (Index < 0 || Index >= Items->ItemCount()) throw EJvDataItems(SListIndexOutOfBounds, {Index});
    PaintItem(Canvas, Rect, State, Items->ItemAt(Index).Get());
}

TSize TJvBaseDataItemsRenderer::SizeAt(TCanvas* Canvas, Integer Index) {
    // Index -1 asks for a typical size and is answered before the range check, which would reject
    // it.
    if (Index == -1) return TypicalSize(Canvas);
    TInterfacePtr<IJvDataItems> Items = OwnerItems();
    if (Index < 0 || Index >= Items->ItemCount()) throw EJvDataItems(SListIndexOutOfBounds, {Index});
    return SizeItem(Canvas, Items->ItemAt(Index).Get());
}

void TJvBaseDataItemsRenderer::PaintItem(TCanvas* Canvas, TRect Rect, TProviderDrawStates State,
                                         IJvDataItem* Item) {
    TInterfacePtr<IJvDataItemRenderer> Self;
    // An item that renders itself takes precedence over the list's renderer; SizeItem makes the
    // same choice, so size and painting agree.
    if (Supports(static_cast<IInterface*>(Item), Self))
        Self->PaintSelf(Canvas, Rect, State);
    else
        DoPaintItem(Canvas, Rect, State, Item);
}

TSize TJvBaseDataItemsRenderer::SizeItem(TCanvas* Canvas, IJvDataItem* Item) {
    TInterfacePtr<IJvDataItemRenderer> Self;
    if (Supports(static_cast<IInterface*>(Item), Self)) return Self->SizeSelf(Canvas);
    return DoSizeItem(Canvas, Item);
}

TSize TJvCustomDataItemsTextRenderer::TypicalSize(TCanvas* Canvas) {
    // A sample of wide letters and letters with descenders stands for a typical item, so no real
    // item is needed.
    return Canvas->TextExtent("WyWyWyWyWyWyWyWyWyWy");
}

void TJvCustomDataItemsTextRenderer::DoPaintItem(TCanvas* Canvas, TRect Rect, TProviderDrawStates State,
                                                 IJvDataItem* Item) {
    TJvDP_ProviderTextOnlyRender Render(Item, Canvas, State);
    Render.Rect = Rect;
    // Prepare fills in Text, so it has to come before DoDraw, and likewise before DoMeasure in
    // DoSizeItem.
    Render.Prepare(false);
    Render.DoDraw();
}

TSize TJvCustomDataItemsTextRenderer::DoSizeItem(TCanvas* Canvas, IJvDataItem* Item) {
    TJvDP_ProviderTextOnlyRender Render(Item, Canvas, pdsNormal);
    Render.Prepare(true);
    return Render.DoMeasure();
}

// The argument is ignored, so drawing and measuring work with the same text. An item without a
// text interface gets the placeholder SDataItemNoText, and NoText records that.
void TJvDP_ProviderTextOnlyRender::Prepare(bool) {
    TInterfacePtr<IJvDataItemText> ItemText;
    if (Supports(static_cast<IInterface*>(Item.Get()), ItemText)) {
        Text = ItemText->ReadText();
        NoText = false;
    } else {
        Text = SDataItemNoText;
        NoText = true;
    }
}

void TJvDP_ProviderTextOnlyRender::DoDraw() {
    // TextRect clips to Rect, so a text longer than the space is cut off rather than drawn over
    // its neighbours.
    Canvas->TextRect(Rect, Rect.Left, Rect.Top, Text);
}

TSize TJvDP_ProviderTextOnlyRender::DoMeasure() {
    return Canvas->TextExtent(Text);
}

// ---- published properties

void TJvDataItemTextImpl::Published(TPublisher& P) {
    P.Prop("Text", &TJvDataItemTextImpl::ReadText, &TJvDataItemTextImpl::WriteText);
}

void TJvDataItemBlockableTextImpl::Published(TPublisher& P) {
    P.Prop("ReadOnly", &TJvDataItemBlockableTextImpl::GetReadOnly,
           &TJvDataItemBlockableTextImpl::SetReadOnly);
}

void TJvDataItemImageImpl::Published(TPublisher& P) {
    using T = TJvDataItemImageImpl;
    // Registered with the write methods and not the fields, so a value set through a property is
    // compared and announced like any other change.
    P.Prop("Alignment", &T::ReadAlignment, &T::WriteAlignment).Default(taLeftJustify);
    P.Prop("ImageIndex", &T::ReadImageIndex, &T::WriteImageIndex).Default(0);
    P.Prop("SelectedIndex", &T::ReadSelectedIndex, &T::WriteSelectedIndex).Default(0);
}

void TJvCustomDataItemsImages::Published(TPublisher& P) {
    using T = TJvCustomDataItemsImages;
    P.Prop("DisabledImages", &T::ReadDisabledImages, &T::WriteDisabledImages);
    P.Prop("HotImages", &T::ReadHotImages, &T::WriteHotImages);
    P.Prop("Images", &T::ReadImages, &T::WriteImages);
}
