/*
 * Implements a fixed-list combo box in which a value stands for an item and the item supplies the
 * image and description on display. Changes to items, settings or image lists end in the
 * properties' Changed. The view data turns a value, or the lookup's current key when there is an
 * editor, into image, text and rectangles, which the view info paints. The lookup data feeds the
 * drop-down list and measures it, and the list box draws the rows. Throughout, the lookup key is
 * the item's index in the collection, and -1 means no item.
 */
#include "ui/editors/cxImageComboBox.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/data/cxVariants.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditUtils.h"
#include "ui/editframework/cxTextEditPaintUtils.h"
#include "ui/editors/cxEditPublished.h"
#include "ui/editors/cxExtEditUtils.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxClasses.h"

#include <algorithm>

namespace {

// Runs once during static initialization. The item constructor mentions this constant, which ties
// the registration to the use of the items.
const bool ImageComboBoxRegistered = [] {
    RegisterEditProperties(TcxImageComboBoxProperties::ClassRef(), &scxSEditRepositoryImageComboBoxItem);
    RegisterClasses({TcxImageComboBox::ClassRef()});
    return true;
}();

constexpr int FeatureBits = 4 | 8 | 128 | 256, ButtonsBit = 16, IncSearchBit = 32;

// Null when there is no collection or when it belongs to some other kind of owner, so an item can
// be built on its own.
TcxCustomImageComboBoxProperties* PropertiesOf(TCollection* C) {
    return C ? dynamic_cast<TcxCustomImageComboBoxProperties*>(C->GetOwner()) : nullptr;
}

// An index of -1, or one beyond the list, means nothing to draw. With 3 images the valid indexes
// are 0 to 2.
bool HasImage(TCustomImageList* Images, TImageIndex Index) {
    return Images && Index >= 0 && Index < Images->GetCount();
}

} // namespace

// --- items

TcxImageComboBoxItem::TcxImageComboBoxItem(TCollection* Collection) : TCollectionItem(Collection) {
    (void)ImageComboBoxRegistered;
    TcxCustomImageComboBoxProperties* P = PropertiesOf(Collection);
    // The new item is already counted here. With 4 images the third item passes (4 >= 3) and takes
    // index 2, while a fifth fails (4 < 5) and keeps -1. The field is written directly, so this
    // default raises no change of its own. Without a collection P is null, and the test stops
    // before Collection is used.
    if (P && P->GetImages() && P->GetImages()->GetCount() >= Collection->GetCount()) FImageIndex = GetIndex();
}

void TcxImageComboBoxItem::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxImageComboBoxItem*>(Source);
    if (!S) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Going through the setters means that fields which already match raise no change
    // notification.
    SetDescription(S->FDescription);
    SetImageIndex(S->FImageIndex);
    SetValue(S->FValue);
}

void TcxImageComboBoxItem::SetDescription(const AnsiString& Value) {
    if (FDescription == Value) return;
    FDescription = Value;
    Changed(false);
}

void TcxImageComboBoxItem::SetImageIndex(TImageIndex Value) {
    if (FImageIndex == Value) return;
    FImageIndex = Value;
    Changed(false);
}

void TcxImageComboBoxItem::SetValue(const Variant& Value) {
    if (VarEqualsSameType(FValue, Value)) return;
    FValue = Value;
    Changed(false);
}

void TcxImageComboBoxItem::Published(TPublisher& P) {
    using I = TcxImageComboBoxItem;
    P.Prop("Description", &I::GetDescription, &I::SetDescription);
    P.Prop("ImageIndex", &I::GetImageIndex, &I::SetImageIndex).Default(-1);
    P.Prop("Tag", &I::Tag, &I::Tag).Default(0);
    // Null is the initial value of the field, so leaving it out of the stream loses nothing.
    P.Prop("Value", &I::GetValue, &I::SetValue).Stored(&I::IsValueStored);
}

TcxImageComboBoxItems::TcxImageComboBoxItems(TPersistent* AOwner)
    : TOwnedCollection(AOwner, TcxImageComboBoxItem::ClassRef()) {}

// Item setters call Changed, which arrives here through the collection and is passed on to the
// properties. This is how editing one item refreshes whatever uses them.
void TcxImageComboBoxItems::Update(TCollectionItem* Item) {
    TOwnedCollection::Update(Item);
    if (auto* P = dynamic_cast<TcxCustomImageComboBoxProperties*>(GetOwner())) P->Changed();
}

// --- properties

TcxCustomImageComboBoxProperties::TcxCustomImageComboBoxProperties(TPersistent* AOwner)
    : TcxCustomComboBoxProperties(AOwner) {
    FItems = new TcxImageComboBoxItems(this);
    SetDropDownListStyle(lsFixedList);
    SetFixedListSelection(true);
    FImagesLink = new TChangeLink();
    // Both links share one handler, because a change in either image list is treated the same way:
    // as a change of the properties.
    FImagesLink->SetOnChange(TNotifyEvent(this, &TcxCustomImageComboBoxProperties::ImagesChanged));
    FLargeImagesLink = new TChangeLink();
    FLargeImagesLink->SetOnChange(TNotifyEvent(this, &TcxCustomImageComboBoxProperties::ImagesChanged));
    // The notificator has no owner, so the destructor must free it. Its event clears our pointers
    // when an image list is destroyed before these properties are.
    FNotificator = new TcxFreeNotificator(nullptr);
    FNotificator->OnFreeNotification =
        TcxFreeNotificationEvent(this, &TcxCustomImageComboBoxProperties::ImagesFreed);
}

TcxCustomImageComboBoxProperties::~TcxCustomImageComboBoxProperties() {
    // The lists must be let go first: SwapImages still needs the links and the notificator, and
    // its call to Changed should find the items in place. Deleting the links before this would
    // leave the image lists registered with freed objects.
    SetImages(nullptr);
    SetLargeImages(nullptr);
    delete FImagesLink;
    delete FLargeImagesLink;
    FNotificator->Free();
    delete FItems;
}

void TcxCustomImageComboBoxProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomImageComboBoxProperties*>(Source);
    if (!S) {
        TcxCustomComboBoxProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    // The guard closes the update on every way out, an exception included, so the setters below
    // are bracketed by a single BeginUpdate and EndUpdate pair.
    ScopeGuard End([this] { EndUpdate(true); });
    TcxCustomComboBoxProperties::Assign(Source);
    SetDefaultDescription(S->FDefaultDescription);
    SetDefaultImageIndex(S->FDefaultImageIndex);
    SetImageAlign(S->FImageAlign);
    // Image lists are shared by pointer and not copied, so both properties then refer to the same
    // list. The items, in contrast, are copied into our own collection.
    SetImages(S->FImages);
    SetItems(S->FItems);
    SetLargeImages(S->FLargeImages);
    SetMultiLineText(S->FMultiLineText);
    SetShowDescriptions(S->FShowDescriptions);
}

const TComponentMeta* TcxCustomImageComboBoxProperties::GetContainerClass() {
    return TcxImageComboBox::ClassRef();
}

TcxCustomTextEditViewData* TcxCustomImageComboBoxProperties::CreateViewData(TcxCustomEditStyle* AStyle,
                                                                            bool AIsInplace) {
    return new TcxImageComboBoxViewData(this, AStyle, AIsInplace);
}

TcxCustomTextEditLookupDataClass TcxCustomImageComboBoxProperties::GetLookupDataClass() {
    return TcxImageComboBoxLookupData::ClassRef();
}

// A linear search, so when several items carry the same value the one with the lowest index wins.
// Entries that GetItems returns as null are skipped.
TcxImageComboBoxItem* TcxCustomImageComboBoxProperties::FindItemByValue(const Variant& Value) const {
    for (Integer I = 0; I < FItems->GetCount(); ++I)
        if (TcxImageComboBoxItem* Item = FItems->GetItems(I); Item && VariantsEqual(Item->GetValue(), Value))
            return Item;
    return nullptr;
}

TcxImageComboBoxItem* TcxCustomImageComboBoxProperties::FindItemByDescription(const AnsiString& Text) const {
    // With descriptions hidden no text can match an item, which also makes IsLookupText answer
    // false for any text.
    if (!FShowDescriptions) return nullptr;
    for (Integer I = 0; I < FItems->GetCount(); ++I)
        if (TcxImageComboBoxItem* Item = FItems->GetItems(I);
            Item && StringsEqual(Item->GetDescription(), Text, false))
            return Item;
    return nullptr;
}

AnsiString TcxCustomImageComboBoxProperties::DescriptionOf(const Variant& Value) const {
    TcxImageComboBoxItem* Item = FindItemByValue(Value);
    return Item ? Item->GetDescription() : FDefaultDescription;
}

// The description is given even when ShowDescriptions is off; hiding it is left to the view data.
// GetDisplayText does the same lookup but returns a wide string.
void TcxCustomImageComboBoxProperties::PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue,
                                                           bool) {
    DisplayValue = Variant(DescriptionOf(EditValue));
}

void TcxCustomImageComboBoxProperties::GetDisplayText(const Variant& EditValue, WideString& DisplayText,
                                                      bool) {
    DisplayText = AnsiToWide(DescriptionOf(EditValue));
}

int TcxCustomImageComboBoxProperties::GetEditValueSource(bool) {
    TcxCustomEditDefaultValuesProvider* D = GetDefaultValuesProvider();
    return D && D->HasDisplayFormat(false) ? 1 : 0;
}

// The fixed bits add up to 396. With at least one button and descriptions shown, the result is 396
// + 16 + 32 = 444.
int TcxCustomImageComboBoxProperties::GetSpecialFeatures() {
    return FeatureBits | (GetButtons()->GetCount() > 0 ? ButtonsBit : 0) |
           (FShowDescriptions ? IncSearchBit : 0);
}

void TcxCustomImageComboBoxProperties::ComponentRemoved(TComponent* AComponent) {
    TcxCustomComboBoxProperties::ComponentRemoved(AComponent);
    // The list is being destroyed: it has let its links go already.
    if (AComponent != FImages && AComponent != FLargeImages) return;
    // The two tests are independent because one list may serve as both Images and LargeImages. The
    // fields are cleared directly, since SetImages would call into the list that is going away.
    if (AComponent == FImages) FImages = nullptr;
    if (AComponent == FLargeImages) FLargeImages = nullptr;
    Changed();
}

void TcxCustomImageComboBoxProperties::SetItems(TcxImageComboBoxItems* Value) {
    // Copies the contents into the existing collection. FItems itself is never replaced, and the
    // caller keeps ownership of Value.
    FItems->Assign(Value);
    Changed();
}

// Field is a reference to FImages or FLargeImages, and Link must be the one that belongs to it.
// The old list is detached before the field is overwritten, as its pointer is lost afterwards. A
// null Value just releases the old list, which is what the destructor relies on.
void TcxCustomImageComboBoxProperties::SwapImages(TCustomImageList*& Field, TChangeLink* Link,
                                                  TCustomImageList* Value) {
    if (Field == Value) return;
    if (Field) {
        Field->UnRegisterChanges(Link);
        RemoveFreeNotificationIfAssigned(FNotificator, Field);
    }
    Field = Value;
    if (Field) {
        Field->RegisterChanges(Link);
        AddFreeNotificationIfAssigned(FNotificator, Field);
    }
    Changed();
}

void TcxCustomImageComboBoxProperties::SetImages(TCustomImageList* Value) {
    SwapImages(FImages, FImagesLink, Value);
}

void TcxCustomImageComboBoxProperties::SetLargeImages(TCustomImageList* Value) {
    SwapImages(FLargeImages, FLargeImagesLink, Value);
}

void TcxImageComboBoxProperties::Published(TPublisher& P) {
    using I = TcxCustomImageComboBoxProperties;
    using E = TcxCustomEditProperties;
    PublishTextEditProperties(
        P,
        tpAlignment | tpButtonGlyph | tpDropDownRows | tpImmediateDropDown | tpImmediatePost |
            tpImmediateUpdateText | tpRevertable | tpPopupEvents | tpCloseQuery,
        true, [](TPublisher& P) {
            P.Prop("DefaultDescription", &I::GetDefaultDescription, &I::SetDefaultDescription);
            // The defaults given here must match the initial values of the fields in the class. A
            // property equal to its default is left out of the stream, so a mismatch would make it
            // load with another value.
            P.Prop("DefaultImageIndex", &I::GetDefaultImageIndex, &I::SetDefaultImageIndex).Default(-1);
            P.Prop("ImageAlign", &I::GetImageAlign, &I::SetImageAlign).Default(iaLeft);
            P.Prop("Images", &I::GetImages, &I::SetImages);
            P.Prop("Items", &I::GetItems, &I::SetItems);
            P.Prop("LargeImages", &I::GetLargeImages, &I::SetLargeImages);
            P.Prop("MultiLineText", &I::GetMultiLineText, &I::SetMultiLineText).Default(false);
            P.Prop("ShowDescriptions", &I::GetShowDescriptions, &I::SetShowDescriptions).Default(true);
            P.Prop("OnButtonClick", &E::OnButtonClick, &E::OnButtonClick);
        });
}

// --- view info and view data

void TcxImageComboBoxViewInfo::Assign(TcxContainerViewInfo* Source) {
    TcxCustomTextEditViewInfo::Assign(Source);
    if (auto* S = dynamic_cast<TcxImageComboBoxViewInfo*>(Source)) {
        ImageRect = S->ImageRect;
        ImageIndex = S->ImageIndex;
        // Just the pointer is copied: both view infos refer to the same list, and neither owns it.
        Images = S->Images;
        ImageAlign = S->ImageAlign;
        ShowDescriptions = S->ShowDescriptions;
    }
}

void TcxImageComboBoxViewInfo::Paint(TcxCanvas* ACanvas) {
    if (HasImage(Images, ImageIndex) && ACanvas->RectVisible(Bounds)) {
        // Works on copies, so the paint offset does not build up in the stored rectangles from one
        // paint to the next.
        TRect R = ImageRect, Within = BorderRect;
        OffsetRect(&R, PaintOffsetX, PaintOffsetY);
        OffsetRect(&Within, PaintOffsetX, PaintOffsetY);
        DrawClippedImage(ACanvas, Images, ImageIndex, R, Within, Transparent, Enabled, BackgroundColor);
        // Only what the image covered: a tall image leaves the frame to be drawn.
        IntersectRect(&R, &R, &Within);
        // The image is drawn before the inherited painting, which would otherwise fill the
        // background over it. Taking its area out of the clip region protects it. A transparent
        // editor skips this and leaves the clip as it is.
        if (!Transparent) ACanvas->ExcludeFromClip(R);
    }
    TcxCustomTextEditViewInfo::Paint(ACanvas);
}

// With a live editor AEditValue is ignored: the current key of the lookup comes first, then the
// editor's own value. The key is checked against the item count, as it may point past the end once
// items have been removed. Without an editor, as in a grid cell, the passed value decides.
TcxImageComboBoxItem* TcxImageComboBoxViewData::ShownItem(const Variant& AEditValue) {
    TcxCustomImageComboBoxProperties* P = GetImageProperties();
    if (auto* E = dynamic_cast<TcxCustomImageComboBox*>(Edit)) {
        TcxCustomTextEditLookupData* L = E->GetLookupData();
        const int Key = L ? L->GetCurrentKeyIndex() : -1;
        if (Key >= 0 && Key < P->GetItems()->GetCount())
            if (TcxImageComboBoxItem* Item = P->GetItems()->GetItems(Key)) return Item;
        return P->FindItemByValue(E->GetEditValue());
    }
    return P->FindItemByValue(AEditValue);
}

// No item means the default image and default description. Both ways of filling the view info end
// here, so image and text come from the same item.
void TcxImageComboBoxViewData::ShowItem(TcxImageComboBoxItem* Item, TcxImageComboBoxViewInfo* V) {
    TcxCustomImageComboBoxProperties* P = GetImageProperties();
    V->ImageIndex = Item ? Item->GetImageIndex() : P->GetDefaultImageIndex();
    if (P->GetShowDescriptions())
        V->Text = Item ? Item->GetDescription() : P->GetDefaultDescription();
    else
        V->Text.clear();
    // The text may have changed, so a layout made for the previous text must not be reused.
    V->TextLaidOut = false;
}

void TcxImageComboBoxViewData::ValueToDisplay(const Variant& AEditValue,
                                              TcxCustomTextEditViewInfo* AViewInfo) {
    // The inherited step goes first because ShowItem then overwrites the text it left.
    TcxCustomComboBoxViewData::ValueToDisplay(AEditValue, AViewInfo);
    if (auto* V = dynamic_cast<TcxImageComboBoxViewInfo*>(AViewInfo)) ShowItem(ShownItem(AEditValue), V);
}

void TcxImageComboBoxViewData::DisplayValueToDrawValue(const Variant& ADisplayValue,
                                                       TcxCustomTextEditViewInfo* AViewInfo) {
    TcxCustomComboBoxViewData::DisplayValueToDrawValue(ADisplayValue, AViewInfo);
    // The display value goes to the inherited step alone. The item is found from the editor's key
    // or value, so two items with the same description remain distinct.
    if (auto* V = dynamic_cast<TcxImageComboBoxViewInfo*>(AViewInfo))
        ShowItem(ShownItem(Edit ? Edit->GetEditValue() : Null()), V);
}

void TcxImageComboBoxViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P,
                                         TMouseButton AButton, TShiftState AShift,
                                         TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    // The inherited calculation must come first: the image and text rectangles below are cut out
    // of the ClientRect it produces.
    TcxCustomComboBoxViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* V = dynamic_cast<TcxImageComboBoxViewInfo*>(AViewInfo);
    if (!V) return;
    TcxCustomImageComboBoxProperties* Props = GetImageProperties();
    V->ImageAlign = Props->GetImageAlign();
    V->Images = Props->GetImages();
    V->ShowDescriptions = Props->GetShowDescriptions();
    // Runs with an editor only. Otherwise image index and text stay as ValueToDisplay or
    // DisplayValueToDrawValue set them.
    if (Edit) ShowItem(ShownItem(Edit->GetEditValue()), V);
    TRect R = V->ClientRect;
    TRect T = R;
    V->ImageRect = TRect{};
    if (TCustomImageList* Images = V->Images) {
        const int W = Images->GetWidth(), H = Images->GetHeight();
        int Left;
        // Without a description the image is centered: a client area from 0 to 100 and a 16 pixel
        // image give Left = (100 - 16) / 2 = 42.
        if (!V->ShowDescriptions)
            Left = R.Left + (R.Width() - W) / 2;
        else if (V->ImageAlign == iaRight) {
            // For a client area from 0 to 100 and a 16 pixel image, the image runs from 82 to 98
            // and the text area ends at 80, or 78 after the inset below.
            Left = R.Right - 2 - W;
            T.Right = Left - 2;
        } else {
            // For the same sizes the image runs from 2 to 18 and the text area begins at 2 + 16 +
            // 4 = 22, or 24 after the inset below.
            Left = R.Left + 2;
            T.Left = Left + W + 4;
        }
        // An image taller than the client area gets a negative offset and sticks out on both
        // sides: 32 pixels in a height of 20 start 6 above it. Paint clips that to the border
        // rectangle.
        const int Top = R.Top + (R.Height() - H) / 2;
        V->ImageRect = TRect{Left, Top, Left + W, Top + H};
    }
    // A standalone editor gives up the image column from its client area. An in-place one keeps
    // the full ClientRect, and only its TextRect is narrowed.
    if (!IsInplace) V->ClientRect = T;
    T = TRect{T.Left + 2, T.Top + 1, T.Right - 2, T.Bottom - 1};
    V->TextRect = T;
    // Needed for the case without an editor, where ShowItem was not called in this pass and the
    // text may still be set.
    if (!V->ShowDescriptions) V->Text.clear();
}

void TcxImageComboBoxViewData::GetContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                                              const TcxEditSizeProperties& ASizeProperties) {
    TcxCustomImageComboBoxProperties* P = GetImageProperties();
    const AnsiString Text = P->GetShowDescriptions() ? P->DescriptionOf(AValue) : AnsiString();
    CalculateTextEditSize(ACanvas, this, Text, ASize, true, ASizeProperties, GetDrawTextFlags());
    // Room for the image is added whenever an image list is assigned, even if this value's item
    // has no image. A 16 pixel list adds 21.
    ASize.cx += P->GetImages() ? P->GetImages()->GetWidth() + 5 : 1;
}

// --- list box

TcxImageComboBoxListBox::TcxImageComboBoxListBox(TComponent* AOwner) : TcxComboBoxListBox(AOwner) {}

// Null when the list box has no combo or when the combo has other properties; the callers handle
// both.
TcxCustomImageComboBoxProperties* TcxImageComboBoxListBox::GetImageProperties() const {
    TcxCustomComboBox* Combo = GetCombo();
    return Combo ? dynamic_cast<TcxCustomImageComboBoxProperties*>(Combo->GetComboProperties()) : nullptr;
}

TCustomImageList* TcxImageComboBoxListBox::ListImages() const {
    TcxCustomImageComboBoxProperties* P = GetImageProperties();
    if (!P) return nullptr;
    // The drop-down prefers the large images and falls back to the normal ones. The editor itself
    // uses only the normal ones, so the two may differ in size.
    return P->GetLargeImages() ? P->GetLargeImages() : P->GetImages();
}

int TcxImageComboBoxListBox::GetItemWidth() {
    TcxCustomImageComboBoxProperties* P = GetImageProperties();
    if (!P) return 0;
    TCustomImageList* Images = ListImages();
    TcxCanvas C(GetCanvas());
    // Text is measured with the font selected in the canvas, so the list's font has to be put
    // there first.
    C.GetCanvas()->GetFont()->Assign(GetFont());
    int Widest = 0;
    for (Integer I = 0; I < P->GetItems()->GetCount(); ++I)
        if (TcxImageComboBoxItem* Item = P->GetItems()->GetItems(I))
            Widest = std::max<int>(Widest, C.TextWidth(Item->GetDescription()));
    // Measures descriptions as single lines. A widest text of 80 with 16 pixel images gives 16 + 8
    // + 80 = 104, plus the scroll bar when there are more items than DropDownRows.
    int W = (Images ? Images->GetWidth() + 8 : 4) + Widest;
    if (P->GetItems()->GetCount() > P->GetDropDownRows()) W += GetSystemMetrics(SM_CXVSCROLL);
    return W;
}

int TcxImageComboBoxListBox::GetItemHeight(int AIndex) {
    TcxCustomImageComboBoxProperties* P = GetImageProperties();
    TCustomImageList* Images = ListImages();
    const int IH = Images ? Images->GetHeight() + 2 : 0;
    // Has to agree with the text rectangle in DoDrawItem, or lines would break at other words than
    // measured. With images 16 wide and a row of 120 this is 120 - 2 - 20 = 98, the same as from
    // 20 to 118 there. A TextAreaWidth of 0 makes it negative and so selects the single-line
    // height.
    const int W = TextAreaWidth - 2 - (Images ? Images->GetWidth() + 4 : 0);
    TcxCanvas C(GetCanvas());
    C.GetCanvas()->GetFont()->Assign(GetFont());
    TcxImageComboBoxItem* Item =
        P && AIndex >= 0 && AIndex < P->GetItems()->GetCount() ? P->GetItems()->GetItems(AIndex) : nullptr;
    if (P && P->GetMultiLineText() && W > 0 && Item) {
        // With DT_CALCRECT nothing is drawn: DrawText wraps at the given width and extends the
        // bottom of R to fit the lines.
        TRect R{0, 0, W, 0};
        DrawTextA(C.GetCanvas()->GetHandle(), Item->GetDescription().c_str(), -1, &R,
                  DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK);
        return std::max<int>(R.Height() + 2, IH);
    }
    // The sample text has a capital and a descender, so all single-line rows get the same height
    // whatever their description. The image height is the lower bound.
    return std::max(C.TextHeight("Wg") + 2, IH);
}

// Has to be called after each change of TextAreaWidth, since the wrapped heights depend on it.
void TcxImageComboBoxListBox::RemeasureItems() {
    // The list keeps the heights it measured; each row is told its new one.
    for (Integer I = 0; I < GetItems()->GetCount(); ++I)
        Perform(LB_SETITEMHEIGHT, static_cast<WPARAM>(I), MAKELPARAM(GetItemHeight(I), 0));
}

bool TcxImageComboBoxListBox::DoDrawItem(Integer AIndex, const TRect& R, TOwnerDrawState AState) {
    // True means the row has been drawn, so nothing is added when the inherited method has already
    // done it.
    if (TcxComboBoxListBox::DoDrawItem(AIndex, R, AState)) return true;
    TcxCustomImageComboBoxProperties* P = GetImageProperties();
    if (!P) return false;
    TcxCanvas C(GetCanvas());
    const bool Selected = AState.Contains(odSelected);
    // The background is filled before the index is checked, so a row without an item is still
    // painted.
    C.FillRect(R, Selected ? clHighlight : GetColor());
    if (AIndex < 0 || AIndex >= P->GetItems()->GetCount()) return true;
    TcxImageComboBoxItem* Item = P->GetItems()->GetItems(AIndex);
    if (!Item) return true;
    TRect T{R.Left + 2, R.Top, R.Right - 2, R.Bottom};
    if (TCustomImageList* Images = ListImages()) {
        // The column is reserved even for an item without a valid image, which keeps the
        // descriptions aligned. In a row from 0 to 120 with 16 pixel images, a left column puts
        // the image at 1 and the text at 20; a right one puts the image at 101 and ends the text
        // at 100.
        const int Column = Images->GetWidth() + 4;
        const int Left = P->GetImageAlign() == iaLeft ? R.Left : R.Right - Column;
        if (HasImage(Images, Item->GetImageIndex()))
            C.DrawImage(Images, Left + 1, R.Top + (R.Height() - Images->GetHeight()) / 2,
                        Item->GetImageIndex(), GetEnabled());
        if (P->GetImageAlign() == iaLeft)
            T.Left = Left + Column;
        else
            T.Right = Left;
    }
    C.GetCanvas()->GetFont()->Assign(GetFont());
    C.GetCanvas()->GetFont()->SetColor(Selected ? clHighlightText : clWindowText);
    // A clear brush lets the text be drawn over the row color without a background box of its own.
    C.GetCanvas()->GetBrush()->SetStyle(bsClear);
    // DT_VCENTER works only together with DT_SINGLELINE, so wrapped text starts at the top of the
    // row.
    const UINT Flags = DT_NOPREFIX | DT_VCENTER | (P->GetMultiLineText() ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextA(C.GetCanvas()->GetHandle(), Item->GetDescription().c_str(), -1, &T, Flags);
    return true;
}

// --- lookup data

const TComponentMeta* TcxImageComboBoxLookupData::GetListBoxClass() {
    return TcxImageComboBoxListBox::ClassRef();
}

// Measures in up to two passes. The first assumes no scroll bar; if the rows then prove too many
// or too high, the width is reduced and all is measured again, because narrower text can wrap into
// more lines. The inherited method reads the row heights, so RemeasureItems has to precede each
// call to it.
void TcxImageComboBoxLookupData::GetListSize(int ARoom, int AWidthLimit, TSize& ASize) {
    auto* P = dynamic_cast<TcxCustomImageComboBoxProperties*>(GetProperties());
    auto* L = dynamic_cast<TcxImageComboBoxListBox*>(GetListBox());
    auto* Combo = dynamic_cast<TcxCustomComboBox*>(GetEdit());
    if (!P || !L || !Combo) {
        TcxComboBoxLookupData::GetListSize(ARoom, AWidthLimit, ASize);
        return;
    }
    // Clears what an earlier opening left behind. A width of 0 also stands for single-line rows if
    // MultiLineText has been turned off since.
    L->HasScrollBar = false;
    L->TextAreaWidth = 0;
    if (P->GetMultiLineText()) {
        // The popup opens as wide as the editor, or PopupWidth when fixed.
        int W = P->GetPopupWidth() > 0 && !P->GetPopupAutoSize() ? P->GetPopupWidth() : Combo->GetWidth();
        // The rows get what remains inside the popup's borders: a width of 150 with 1 pixel on
        // each side leaves 148.
        if (TcxCustomEditPopupWindow* Popup = Combo->GetPopupWindow()) {
            TRect E;
            Popup->GetPopupViewInfo()->GetClientExtent(E);
            W -= E.Left + E.Right;
        }
        L->TextAreaWidth = std::max(W, 0);
    }
    L->RemeasureItems();
    TcxComboBoxLookupData::GetListSize(ARoom, AWidthLimit, ASize);
    if (!P->GetMultiLineText()) return;
    const int Count = GetItemCount();
    const int All = L->GetHeight(Count);
    // Either condition calls for a scroll bar: the rows exceed the available height, or there are
    // more of them than DropDownRows allows.
    if (All > ARoom || Count > P->GetDropDownRows()) {
        L->HasScrollBar = true;
        L->TextAreaWidth = std::max(L->TextAreaWidth - GetSystemMetrics(SM_CXVSCROLL), 0);
        L->RemeasureItems();
        // Replaces the size from the first pass, which was based on rows without a scroll bar.
        TcxComboBoxLookupData::GetListSize(ARoom, AWidthLimit, ASize);
    }
}

// An index out of range gives an empty text. The description is returned even when
// ShowDescriptions is off.
void TcxImageComboBoxLookupData::GetItem(int AIndex, AnsiString& AText) {
    auto* P = dynamic_cast<TcxCustomImageComboBoxProperties*>(GetProperties());
    TcxImageComboBoxItem* Item =
        P && AIndex >= 0 && AIndex < P->GetItems()->GetCount() ? P->GetItems()->GetItems(AIndex) : nullptr;
    if (Item)
        AText = Item->GetDescription();
    else
        AText.clear();
}

int TcxImageComboBoxLookupData::GetItemCount() {
    auto* P = dynamic_cast<TcxCustomImageComboBoxProperties*>(GetProperties());
    return P ? P->GetItems()->GetCount() : 0;
}

void TcxImageComboBoxLookupData::SyncWithEditText() {
    auto* P = dynamic_cast<TcxCustomImageComboBoxProperties*>(GetProperties());
    TcxCustomTextEdit* E = GetEdit();
    if (!P || !E) return;
    // Goes by the edit value and not by the text, so items that share a description are told
    // apart. A value that no item holds clears the key to -1.
    TcxImageComboBoxItem* Item = P->FindItemByValue(E->GetEditValue());
    SetCurrentKey(Item ? Item->GetIndex() : -1);
}

// --- editor

TcxCustomImageComboBox::TcxCustomImageComboBox(TComponent* AOwner)
    : TcxCustomComboBox(AOwner, TcxImageComboBoxProperties::ClassRef()) {
    Initialize();
}

void TcxCustomImageComboBox::Initialize() {
    // The view data casts to this class before it sets the image fields; with a plain text view
    // info those casts would fail and no image would appear.
    ReplaceViewInfo(new TcxImageComboBoxViewInfo());
}

// AKey is an item index. Any key outside the collection, -1 included, turns into Null.
void TcxCustomImageComboBox::LookupItemToEditValue(int AKey, Variant& AEditValue) {
    TcxCustomImageComboBoxProperties* P = GetImageProperties();
    TcxImageComboBoxItem* Item =
        AKey >= 0 && AKey < P->GetItems()->GetCount() ? P->GetItems()->GetItems(AKey) : nullptr;
    AEditValue = Item ? Item->GetValue() : Null();
}

// The typed or displayed text is not consulted: the result is the value of the current key's item.
// The lookup must therefore be in step before this is called, and without lookup data or a key the
// result is Null.
void TcxCustomImageComboBox::ConvertDisplayToEditValue(const Variant&, Variant& AEditValue, bool) {
    TcxCustomTextEditLookupData* L = GetLookupData();
    LookupItemToEditValue(L ? L->GetCurrentKeyIndex() : -1, AEditValue);
}

void TcxCustomImageComboBox::SynchronizeDisplayValue() {
    PushModifiedState();
    ScopeGuard Pop([this] { PopModifiedState(); });
    TcxCustomTextEditLookupData* L = GetLookupData();
    // Read before the inherited call, which may already move the key; the comparison below needs
    // the key from before.
    const int Old = L ? L->GetCurrentKeyIndex() : -1;
    {
        // Holds back click events while the key is being moved. The inner block ends the lock
        // before ModifiedAndClick, so a changed key is reported from there, and an unchanged one
        // is not.
        LockClickEvent(true);
        ScopeGuard Unlock([this] { LockClickEvent(false); });
        TcxCustomComboBox::SynchronizeDisplayValue();
        if (L) L->SyncWithEditText();
    }
    if (L && L->GetCurrentKeyIndex() != Old) ModifiedAndClick();
    ResetLookupDisplayState();
    UpdateDrawValue();
}

void TcxCustomImageComboBox::GetPopupContentSize(TSize& ASize) {
    TcxCustomComboBox::GetPopupContentSize(ASize);
    if (GetImageProperties()->GetMultiLineText()) {
        // Wrapped rows have no natural width, so the content asks for none; GetListSize then wraps
        // them to the width of the editor or the fixed popup.
        ASize.cx = 0;
        return;
    }
    TcxCustomTextEditLookupData* L = GetLookupData();
    if (auto* List = L ? dynamic_cast<TcxImageComboBoxListBox*>(L->GetListBox()) : nullptr)
        ASize.cx = std::max(ASize.cx, List->GetItemWidth());
}

// Apart from the typed Properties pair, this publishes inherited members. A value equal to its
// default is not written to the stream, so each default has to match what a newly built editor
// holds.
void TcxImageComboBox::Published(TPublisher& P) {
    using C = TcxCustomTextEdit;
    using E = TcxCustomEdit;
    P.Prop("Anchors", &TControl::GetAnchors, &TControl::SetAnchors).Default(0x3);
    P.Prop("AutoSize", &TControl::GetAutoSize, &C::SetAutoSize).Default(true);
    P.Prop("BeepOnEnter", &C::GetBeepOnEnter, &C::SetBeepOnEnter).Default(true);
    P.Prop("Constraints", &TControl::GetConstraints, &E::SetConstraints);
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragKind", &TControl::GetDragKind, &C::SetDragKind).Default(dkDrag);
    P.Prop("DragMode", &TControl::GetDragMode, &C::SetDragMode).Default(dmManual);
    P.Prop("EditValue", &E::GetEditValue, &E::SetEditValue).Stored(&E::EditValueNeedsStoring);
    P.Prop("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
    P.Prop("ImeMode", &TWinControl::GetImeMode, &TWinControl::SetImeMode).Default(imDontCare);
    P.Prop("ImeName", &TWinControl::GetImeName, &TWinControl::SetImeName);
    P.Prop("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(false);
    P.Prop("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
    P.Prop("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Prop("PopupMenu", &C::GetPopupMenu, &C::SetPopupMenu);
    P.Prop("Properties", &TcxImageComboBox::GetImageComboBoxProperties,
           &TcxImageComboBox::SetImageComboBoxProperties);
    P.Prop("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(false);
    P.Prop("Style", &E::GetStyle, &E::SetEditStyle);
    P.Prop("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Prop("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    P.Prop("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Prop("OnClick", &TControl::GetOnClick, &TControl::SetOnClick);
    P.Prop("OnEditing", &E::OnEditing, &E::OnEditing);
    P.Prop("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Prop("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    P.Prop("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    P.Prop("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    P.Prop("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
}

// --- drawn without an editor

TClass TcxCustomImageComboBoxProperties::GetViewInfoClass() { return TcxImageComboBoxViewInfo::ClassRef(); }
