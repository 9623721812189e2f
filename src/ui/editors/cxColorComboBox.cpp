/*
 * Combo box editor whose list holds colours and whose edit value is a colour number or Null. The
 * properties keep two collections, recently used colours and the main items, addressed through one
 * combined index with the recent ones first. The lookup data turns the edit value into such an
 * index (its current key), the list box draws the rows, and the view data works out colour, text
 * and rectangles that the view info then paints. A change in either collection reaches the control
 * through the properties' Changed unless FChangeLock is set. Since adding a recent colour shifts
 * the combined index, code here passes colours across such a change and looks the position up
 * again.
 */
#include "ui/editors/cxColorComboBox.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/editors/cxEditPopupWindow.h"
#include "ui/editors/cxEditPublished.h"
#include "ui/editors/cxFilterEditHelper.h"
#include "ui/foundation/cxCanvas.h"

#include <algorithm>
#include <cstdio>

const TResStringRec cxSColorComboBoxDefaultDescription = {0, "cxSColorComboBoxDefaultDescription",
                                                          "Color not selected"};

namespace {

// Registration runs as the initialiser of this constant, during static initialisation; the stored
// value carries no meaning, and the constructor of the properties merely refers to it.
const bool ColorComboBoxRegistered = [] {
    RegisterEditProperties(TcxColorComboBoxProperties::ClassRef(), &scxSEditRepositoryColorComboBoxItem);
    FilterEditsController()->Register(TcxColorComboBoxProperties::ClassRef(),
                                      cxFilterEditHelperClass<TcxFilterColorComboBoxHelper>());
    return true;
}();

// The colour box kinds of the drawing routine: background only, the colour, hatched.
constexpr int cxColorBoxClear = 0, cxColorBoxColor = 1, cxColorBoxHatched = 2;

// Null and Empty are treated alike as "no colour chosen".
bool IsNullOrEmpty(const Variant& V) {
    return VarIsNull(V) || VarIsEmpty(V);
}

// A value read as a colour: an identifier, an integer text or a number.
bool ValueToColor(const Variant& Value, TColor& Color) {
    // On failure Color keeps what the caller put in it, so callers preset it.
    if (IsNullOrEmpty(Value)) return false;
    if (VarIsNumeric(Value)) {
        // The range covers signed and unsigned 32-bit numbers, so a colour with its top bits set
        // may arrive as -16777201 or as 4278190095 and gives the same TColor. The step through
        // long long keeps the larger form from overflowing a signed 32-bit conversion, and a
        // fraction is cut off.
        const double X = Value.AsDouble();
        if (X < -2147483648.0 || X > 4294967295.0) return false;
        Color = static_cast<TColor>(static_cast<long long>(X));
        return true;
    }
    // Text goes through the identifier parser with surrounding blanks removed; Ok tells a failed
    // parse from a colour that happens to equal the returned number.
    bool Ok = false;
    const TColor C = ColorFromIdent(Trim(VarToStr(Value)), Ok);
    if (Ok) Color = C;
    return Ok;
}

} // namespace

// The integer format prints the raw TColor, so a system colour keeps its symbolic number, while
// the other two resolve it to real RGB first. Red is the low byte of a COLORREF but is printed
// first: pure red (255) gives "255" as integer, "FF0000" as hexadecimal and "255.0.0" otherwise.
AnsiString GetColorValueText(TColor AColor, TcxColorValueFormat AFormat) {
    if (AFormat == cxcvInteger) return IntToStr(static_cast<Integer>(AColor));
    const COLORREF C = ColorToRGB(AColor);
    char Buffer[32];
    if (AFormat == cxcvHexadecimal)
        std::snprintf(Buffer, sizeof(Buffer), "%02X%02X%02X", GetRValue(C), GetGValue(C), GetBValue(C));
    else
        std::snprintf(Buffer, sizeof(Buffer), "%u.%u.%u", GetRValue(C), GetGValue(C), GetBValue(C));
    return Buffer;
}

// With cxncNone the description is the name, even if empty. Under the other conventions the
// description is ignored: the chosen table is searched for exactly this TColor, the first match
// wins, and a colour without an entry is named by its value. System colours are not resolved to
// RGB before the comparison.
AnsiString GetColorName(TColor AColor, const AnsiString& ADescription, TcxColorNamingConvention AConvention,
                        TcxColorValueFormat AFormat) {
    if (AConvention == cxncNone) return ADescription;
    const TcxColorPrepareList List = AConvention == cxncCorvane ? cxplCorvane
                                     : AConvention == cxncHTML4 ? cxplHTML4
                                                                : cxplX11;
    for (const TcxColorTableEntry& E : GetColorTable(List))
        if (E.Color == AColor) return E.Name;
    return GetColorValueText(AColor, AFormat);
}

// --- items

void TcxColorComboBoxItem::Published(TPublisher& P) {
    using T = TcxColorComboBoxItem;
    // IsCustomColor is not published; WriteItems reads it to decide which items go into the
    // stream.
    P.Prop("Color", &T::GetColor, &T::SetColor).Type(ColorTypeInfo());
    P.Prop("Description", &T::GetDescription, &T::SetDescription);
}

// Copies the custom flag along with colour and description, which matters because ClearNonCustom
// and WriteItems depend on it. Sources of another class are left to the base method.
void TcxColorComboBoxItem::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxColorComboBoxItem*>(Source);
    if (!S) {
        TCollectionItem::Assign(Source);
        return;
    }
    FColor = S->FColor;
    FDescription = S->FDescription;
    FIsCustomColor = S->FIsCustomColor;
    // The fields are written directly, so the copy sends a single notification instead of one from
    // each setter.
    Changed(false);
}

void TcxColorComboBoxItem::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    Changed(true);
}

void TcxColorComboBoxItem::SetDescription(const AnsiString& Value) {
    if (FDescription == Value) return;
    FDescription = Value;
    Changed(true);
}

TcxColorComboBoxItems::TcxColorComboBoxItems(TPersistent* AOwner)
    : TOwnedCollection(AOwner, TcxColorComboBoxItem::ClassRef()) {}

// Passes collection changes on to the owning properties, whichever item changed. The call goes
// through Changed, so FChangeLock can silence it; an owner of another class is simply not told.
void TcxColorComboBoxItems::Update(TCollectionItem* Item) {
    TOwnedCollection::Update(Item);
    if (auto* P = dynamic_cast<TcxCustomColorComboBoxProperties*>(GetOwner())) P->Changed();
}

TcxColorComboBoxItem* TcxColorComboBoxItems::FindColorItem(TColor AColor) {
    const int I = IndexOfColor(AColor);
    return I < 0 ? nullptr : GetItem(I);
}

TcxColorComboBoxItem* TcxColorComboBoxItems::AddColor(TColor AColor, const AnsiString& ADescription) {
    return InsertColor(GetCount(), AColor, ADescription);
}

// Keeps colours unique within one collection: a colour already present returns nullptr and leaves
// the list as it is, so callers must test the result. The index is clamped, so with three items -1
// inserts at 0 and 9 appends at 3. The update bracket gathers the insertion and both setters into
// one notification.
TcxColorComboBoxItem* TcxColorComboBoxItems::InsertColor(int AIndex, TColor AColor,
                                                         const AnsiString& ADescription) {
    if (IndexOfColor(AColor) >= 0) return nullptr;
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    auto* Item = static_cast<TcxColorComboBoxItem*>(Insert(std::clamp(AIndex, 0, GetCount())));
    Item->SetColor(AColor);
    Item->SetDescription(ADescription);
    return Item;
}

// Works by inserting a blank item, copying the old one into it and deleting the old one, so a
// pointer to the moved item is stale afterwards. Moving 2 to 0 in [A, B, C] gives [blank, A, B,
// C], copies C from index 3, then deletes index 3 and leaves [C, A, B].
void TcxColorComboBoxItems::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex || CurIndex < 0 || CurIndex >= GetCount()) return;
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    auto* Item = static_cast<TcxColorComboBoxItem*>(Insert(std::clamp(NewIndex, 0, GetCount())));
    // A blank inserted at or before the old item has pushed that item up by one.
    const int From = NewIndex <= CurIndex ? CurIndex + 1 : CurIndex;
    Item->Assign(GetItem(From));
    Delete(From);
}

void TcxColorComboBoxItems::ClearNonCustom() {
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    // Runs backwards so that a deletion does not shift items still to be visited.
    for (int I = GetCount() - 1; I >= 0; --I)
        if (!GetItem(I)->GetIsCustomColor()) Delete(I);
}

int TcxColorComboBoxItems::IndexOfColor(TColor AColor) const {
    for (int I = 0; I < GetCount(); ++I)
        if (GetItem(I)->GetColor() == AColor) return I;
    return -1;
}

// An index outside the list yields ADefault, which lets GetColorByIndex pass positions through
// without checking the upper end itself.
TColor TcxColorComboBoxItems::GetColor(int AIndex, TColor ADefault) const {
    return AIndex >= 0 && AIndex < GetCount() ? GetItem(AIndex)->GetColor() : ADefault;
}

// --- properties

TcxCustomColorComboBoxProperties::TcxCustomColorComboBoxProperties(TPersistent* AOwner)
    : TcxCustomComboBoxProperties(AOwner), FItems(new TcxColorComboBoxItems(this)),
      FMRUColors(new TcxColorComboBoxItems(this)),
      FDefaultDescription(LoadLibraryResourceString(&cxSColorComboBoxDefaultDescription)) {
    (void)ColorComboBoxRegistered;
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(false); });
    SetDropDownListStyle(lsFixedList);
    // Hidden button that opens the colour choice. Code elsewhere addresses it as index 1, so it
    // relies on the drop-down button being at index 0 before this Add; SetAllowSelectColor shows
    // or hides it.
    TcxEditButton* B = static_cast<TcxEditButton*>(GetButtons()->Add());
    B->SetKind(bkEllipsis);
    B->SetDefault(false);
    B->SetVisible(false);
}

TcxCustomColorComboBoxProperties::~TcxCustomColorComboBoxProperties() {
    delete FMRUColors;
    delete FItems;
}

const TComponentMeta* TcxCustomColorComboBoxProperties::GetContainerClass() {
    return TcxColorComboBox::ClassRef();
}

TcxCustomTextEditViewData* TcxCustomColorComboBoxProperties::CreateViewData(TcxCustomEditStyle* AStyle,
                                                                            bool AIsInplace) {
    return new TcxCustomColorComboBoxViewData(this, AStyle, AIsInplace);
}

TcxCustomTextEditLookupDataClass TcxCustomColorComboBoxProperties::GetLookupDataClass() {
    return TcxColorComboBoxLookupData::ClassRef();
}

// While FChangeLock is set a notification is dropped, not postponed. Code that sets the lock must
// restore the former value and make sure the change is noticed in some other way if that is
// needed.
void TcxCustomColorComboBoxProperties::Changed() {
    if (FChangeLock) return;
    TcxCustomComboBoxProperties::Changed();
}

void TcxCustomColorComboBoxProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomColorComboBoxProperties*>(Source);
    if (!S) {
        TcxCustomComboBoxProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    TcxCustomComboBoxProperties::Assign(Source);
    FColorBoxWidth = S->FColorBoxWidth;
    FColorBoxAlign = S->FColorBoxAlign;
    FColorBoxFrameColor = S->FColorBoxFrameColor;
    FColorDialogType = S->FColorDialogType;
    FDefaultColor = S->FDefaultColor;
    FDefaultDescription = S->FDefaultDescription;
    FDefaultColorStyle = S->FDefaultColorStyle;
    FShowDescriptions = S->FShowDescriptions;
    // Goes through the setter, unlike its neighbours, because the flag also decides the visibility
    // of button 1 and which button carries the glyph.
    SetAllowSelectColor(S->FAllowSelectColor);
    FColorComboStyle = S->FColorComboStyle;
    FMaxMRUColors = S->FMaxMRUColors;
    FNamingConvention = S->FNamingConvention;
    FPrepareList = S->FPrepareList;
    FColorValueFormat = S->FColorValueFormat;
    OnSelectCustomColor = S->OnSelectCustomColor;
    OnNamingConvention = S->OnNamingConvention;
    OnAddedMRUColor = S->OnAddedMRUColor;
    OnDeletedMRUColor = S->OnDeletedMRUColor;
    OnGetDefaultColor = S->OnGetDefaultColor;
    // Both lists are replaced by copies of the source's items, so FMaxMRUColors could be written
    // above without trimming the old recent list first.
    FItems->Assign(S->FItems);
    FMRUColors->Assign(S->FMRUColors);
    Changed();
}

// Copies from this object into the argument, the reverse of Assign, and carries just the two
// colour lists. Properties of another class are left alone.
void TcxCustomColorComboBoxProperties::CopyRuntimeDataTo(TcxCustomEditProperties* Properties) {
    auto* P = dynamic_cast<TcxCustomColorComboBoxProperties*>(Properties);
    if (!P) return;
    P->FItems->Assign(FItems);
    P->FMRUColors->Assign(FMRUColors);
}

// The glyph belongs to the ellipsis button while colours may be selected and that button exists,
// otherwise to the drop-down button. The answer depends on FAllowSelectColor, so it changes the
// moment the flag does.
int TcxCustomColorComboBoxProperties::GetGlyphButtonIndex() {
    return FAllowSelectColor && GetButtons()->GetCount() > 1 ? 1 : GetDropDownButtonIndex();
}

// Order matters here: the present carrier is found and stripped while the flag still has its old
// value, then the flag flips, then the glyph is set again. Going from false to true, a glyph
// leaves the drop-down button, which returns to bkDown, button 1 becomes visible, and the glyph is
// put back under the new flag.
void TcxCustomColorComboBoxProperties::SetAllowSelectColor(bool Value) {
    if (FAllowSelectColor == Value) return;
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    // ButtonGlyph moves to the button that is now its carrier.
    TcxEditButton* From =
        GetButtons()->GetCount() > 1 ? GetButtons()->GetItem(GetGlyphButtonIndex()) : nullptr;
    // A local copy is needed because SetGlyph(nullptr) below takes the bitmap off the button
    // before it is set again.
    TBitmap Glyph;
    const bool HadGlyph = From && From->HasGlyph() && !From->GetGlyph()->GetEmpty();
    if (HadGlyph) Glyph.Assign(From->GetGlyph());
    if (From) {
        // The button left without the glyph takes its own kind back.
        From->SetGlyph(nullptr);
        From->SetKind(From->GetIndex() == GetDropDownButtonIndex() ? bkDown : bkEllipsis);
    }
    FAllowSelectColor = Value;
    if (GetButtons()->GetCount() > 1) {
        GetButtons()->GetItem(1)->SetVisible(Value);
        if (HadGlyph) SetButtonGlyph(&Glyph);
    }
    Changed();
}

// The text is stored just when it differs from the resource string, so an untouched description
// follows whatever language the resources are in.
bool TcxCustomColorComboBoxProperties::IsDefaultDescriptionStored() const {
    return FDefaultDescription != LoadLibraryResourceString(&cxSColorComboBoxDefaultDescription);
}

// Raising the limit removes nothing and sends no notification. Lowering it drops the entries
// beyond the new limit from the end: going from 10 to 4 with 6 entries removes indexes 5 and 4.
void TcxCustomColorComboBoxProperties::SetMaxMRUColors(Byte Value) {
    if (FMaxMRUColors == Value) return;
    const bool Lower = Value < FMaxMRUColors;
    FMaxMRUColors = Value;
    if (Lower) {
        TrimMRU();
        Changed();
    }
}

void TcxCustomColorComboBoxProperties::SetItems(TcxColorComboBoxItems* Value) {
    FItems->Assign(Value);
    Changed();
}

// Adds the colours of the table chosen by FPrepareList, so that field must be set first; the text
// itself is merely kept for writing back. Colours already in the list make AddColor return nullptr
// and keep their description and custom flag. The added ones are marked as not custom, which keeps
// them out of the "Items" stream.
void TcxCustomColorComboBoxProperties::SetPrepareInfo(const AnsiString& Value) {
    FPrepareInfo = Value;
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    for (const TcxColorTableEntry& E : GetColorTable(FPrepareList))
        if (TcxColorComboBoxItem* Item = FItems->AddColor(E.Color, E.Name)) Item->SetIsCustomColor(false);
}

// Resolves the combined index. With three recent colours, index 1 is the second recent one and
// index 5 is FItems[2]. A negative index or one past the end gives FDefaultColor.
TColor TcxCustomColorComboBoxProperties::GetColorByIndex(int AIndex) {
    if (AIndex < 0) return FDefaultColor;
    if (AIndex < FMRUColors->GetCount()) return FMRUColors->GetItem(AIndex)->GetColor();
    return FItems->GetColor(AIndex - FMRUColors->GetCount(), FDefaultColor);
}

// A recent colour is normally in both collections; the position in the recent list wins. With
// three recent colours, one found just at FItems[2] is reported as 5.
int TcxCustomColorComboBoxProperties::IndexOfColor(TColor AColor) {
    const int M = FMRUColors->IndexOfColor(AColor);
    if (M >= 0) return M;
    const int I = FItems->IndexOfColor(AColor);
    return I < 0 ? -1 : FMRUColors->GetCount() + I;
}

// Returns -1 both for a value that is no colour and for a valid colour missing from the lists;
// GetColorAndText tells the two apart.
int TcxCustomColorComboBoxProperties::IndexOfValue(const Variant& AValue) {
    TColor C = clNone;
    return ValueToColor(AValue, C) ? IndexOfColor(C) : -1;
}

AnsiString TcxCustomColorComboBoxProperties::GetItemText(int AIndex) {
    AnsiString Text;
    TColor Color = FDefaultColor;
    TcxColorComboBoxItem* Item = nullptr;
    if (AIndex >= 0 && AIndex < FMRUColors->GetCount())
        Item = FMRUColors->GetItem(AIndex);
    else if (AIndex >= FMRUColors->GetCount() && AIndex < GetListCount())
        Item = FItems->GetItem(AIndex - FMRUColors->GetCount());
    if (Item) {
        Color = Item->GetColor();
        Text = GetColorName(Color, Item->GetDescription(), FNamingConvention, FColorValueFormat);
    }
    // The event is raised for an invalid index too, with the default colour and an empty text, so
    // a handler can supply a text there as well.
    if (OnNamingConvention) OnNamingConvention(this, Color, Text);
    return Text;
}

// A negative index stands for "nothing selected" and gets the default description; with
// descriptions switched off the text is empty for any index.
AnsiString TcxCustomColorComboBoxProperties::GetDescriptionByIndex(int AIndex) {
    if (!FShowDescriptions) return AnsiString();
    if (AIndex < 0) return FDefaultDescription;
    return GetItemText(AIndex);
}

// A listed value, or any non-empty value in list-only style, takes its text by position and leaves
// AColor as the caller passed it, so callers preset AColor. In list-only style an unlisted value
// has position -1 and thus shows the default description.
void TcxCustomColorComboBoxProperties::GetColorAndText(const Variant& AValue, TColor& AColor,
                                                       AnsiString& AText) {
    const int P = IndexOfValue(AValue);
    if (!IsNullOrEmpty(AValue) && (P != -1 || FColorComboStyle == cxccsComboList)) {
        AText = GetDescriptionByIndex(P);
        return;
    }
    // What remains is an empty value or, in edit style, one that is not listed. A readable colour
    // is named without a description, since there is no item to take one from; under cxncNone its
    // text is therefore empty unless the event fills it in.
    TColor C = clNone;
    if (ValueToColor(AValue, C)) {
        AColor = C;
        AText = GetColorName(C, AnsiString(), FNamingConvention, FColorValueFormat);
        if (OnNamingConvention) OnNamingConvention(this, C, AText);
    } else {
        AColor = FDefaultColor;
        AText = FDefaultDescription;
    }
}

void TcxCustomColorComboBoxProperties::PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue,
                                                           bool) {
    TColor C = FDefaultColor;
    AnsiString Text;
    GetColorAndText(EditValue, C, Text);
    DisplayValue = Variant(Text);
}

void TcxCustomColorComboBoxProperties::GetDisplayText(const Variant& EditValue, WideString& DisplayText,
                                                      bool) {
    Variant D;
    // Without descriptions the colour box alone stands for the value, so the display text stays
    // empty.
    if (FShowDescriptions) PrepareDisplayValue(EditValue, D, false);
    DisplayText = AnsiToWide(FShowDescriptions ? VarToStr(D) : AnsiString());
}

int TcxCustomColorComboBoxProperties::GetSpecialFeatures() {
    // The two sums differ in bit 16, set when there are buttons. Bit 0x20 is clear in both, so
    // adding it equals setting it: 444 with buttons and descriptions, 428 with descriptions alone.
    int F = GetButtons()->GetCount() > 0 ? 412 : 396;
    if (FShowDescriptions) F += 0x20;
    return F;
}

// Removes entries from the end, which are the ones used longest ago because AddMRUColor puts
// colours in front. With 12 entries and a limit of 10, indexes 11 and 10 go and OnDeletedMRUColor
// fires twice, while the collection's own notifications are held until the end.
void TcxCustomColorComboBoxProperties::TrimMRU() {
    FMRUColors->BeginUpdate();
    ScopeGuard End([this] { FMRUColors->EndUpdate(); });
    while (FMRUColors->GetCount() > 0 && FMRUColors->GetCount() - 1 >= FMaxMRUColors) {
        FMRUColors->Delete(FMRUColors->GetCount() - 1);
        if (OnDeletedMRUColor) OnDeletedMRUColor(this);
    }
}

// Puts a colour at the front of the recent list and reports what happened: 0 for no change, 1 for
// an entry moved up, 2 for a new entry. AddToMRUAndSelect reselects on 1 and 2. A limit of 0
// switches the list off, and a colour missing from FItems is refused, so a new custom colour must
// be added to FItems beforehand.
int TcxCustomColorComboBoxProperties::AddMRUColor(TColor AColor) {
    if (FMaxMRUColors == 0) return 0;
    const int M = FMRUColors->IndexOfColor(AColor);
    if (M == 0) return 0;
    if (M > 0) {
        FMRUColors->Move(M, 0);
        if (OnAddedMRUColor) OnAddedMRUColor(this);
        return 1;
    }
    TcxColorComboBoxItem* Item = FItems->FindColorItem(AColor);
    if (!Item) return 0;
    {
        // Insertion and trimming would each reach Changed through the collection's Update; the
        // lock drops those calls. The former value is restored rather than false, so a caller's
        // own lock survives, and the guard does this on an exception too. Handlers of
        // OnDeletedMRUColor called by TrimMRU run while the lock is on.
        const bool Saved = FChangeLock;
        FChangeLock = true;
        ScopeGuard Restore([&] { FChangeLock = Saved; });
        FMRUColors->InsertColor(0, AColor, Item->GetDescription());
        TrimMRU();
    }
    if (OnAddedMRUColor) OnAddedMRUColor(this);
    return 2;
}

// Returns 3 after a deletion and 0 when the colour is missing from either list. The item in FItems
// stays.
int TcxCustomColorComboBoxProperties::DeleteMRUColor(TColor AColor) {
    const int M = FMRUColors->IndexOfColor(AColor);
    if (FItems->IndexOfColor(AColor) < 0 || M < 0) return 0;
    FMRUColors->Delete(M);
    if (OnDeletedMRUColor) OnDeletedMRUColor(this);
    return 3;
}

void TcxCustomColorComboBoxProperties::ClearMRUColors() {
    FMRUColors->Clear();
    Changed();
}

// Without a handler the colour passed in remains, so the caller's value serves as the fallback.
void TcxCustomColorComboBoxProperties::DoGetDefaultColor(TColor& AColor) {
    if (OnGetDefaultColor) OnGetDefaultColor(this, AColor);
}

// "Items" is written when at least one custom colour exists, since the prepared colours are
// rebuilt from "PrepareInfo" on loading.
void TcxCustomColorComboBoxProperties::DefineProperties(TFiler* Filer) {
    TcxCustomComboBoxProperties::DefineProperties(Filer);
    bool AnyCustom = false;
    for (int I = 0; I < FItems->GetCount(); ++I)
        AnyCustom = AnyCustom || FItems->GetItem(I)->GetIsCustomColor();
    // Must stay ahead of "PrepareInfo": ReadItems clears the list, so in the opposite order it
    // would throw away the colours just prepared. As it is, the custom colours load first and the
    // table is added behind them, skipping duplicates.
    Filer->DefineProperty("Items", TReaderProc(this, &TcxCustomColorComboBoxProperties::ReadItems),
                          TWriterProc(this, &TcxCustomColorComboBoxProperties::WriteItems), AnyCustom);
    Filer->DefineProperty(
        "PrepareInfo", TReaderProc(this, &TcxCustomColorComboBoxProperties::ReadPrepareInfo),
        TWriterProc(this, &TcxCustomColorComboBoxProperties::WritePrepareInfo), !FPrepareInfo.empty());
}

void TcxCustomColorComboBoxProperties::ReadItems(TReader* Reader) {
    FItems->Clear();
    // The collection marker has to be consumed before ReadCollection, which starts at the first
    // item. Another marker raises an error, by which time the old items are already cleared.
    if (Reader->ReadValue() != vaCollection) throw EReadError("Invalid property value");
    Reader->ReadCollection(FItems);
}

// Writes the collection layout by hand because a plain WriteCollection would include the prepared
// colours. The result must remain readable by ReadCollection: a marker, then for each custom item
// a list of name and value pairs with its own end, then a final end for the collection.
void TcxCustomColorComboBoxProperties::WriteItems(TWriter* Writer) {
    const bool Saved = FChangeLock;
    FChangeLock = true;
    ScopeGuard Restore([&] { FChangeLock = Saved; });
    Writer->WriteValue(vaCollection);
    for (int I = 0; I < FItems->GetCount(); ++I) {
        TcxColorComboBoxItem* Item = FItems->GetItem(I);
        if (!Item->GetIsCustomColor()) continue;
        Writer->WriteListBegin();
        Writer->WriteStr("Color");
        // A colour with an identifier is written by name, any other as its integer.
        AnsiString Ident;
        if (ColorToIdent(static_cast<Integer>(Item->GetColor()), Ident))
            Writer->WriteIdent(Ident);
        else
            Writer->WriteInteger(static_cast<Integer>(Item->GetColor()));
        Writer->WriteStr("Description");
        Writer->WriteWideString(AnsiToWide(Item->GetDescription()));
        Writer->WriteListEnd();
    }
    Writer->WriteListEnd();
}

// Goes through the setter, so loading the text also refills the list from FPrepareList; published
// properties precede defined ones in a stream, so a stored PrepareList has been read by then.
void TcxCustomColorComboBoxProperties::ReadPrepareInfo(TReader* Reader) {
    SetPrepareInfo(WideToAnsi(Reader->ReadWideString()));
}

void TcxCustomColorComboBoxProperties::WritePrepareInfo(TWriter* Writer) {
    Writer->WriteString(FPrepareInfo);
}

void TcxColorComboBoxProperties::Published(TPublisher& P) {
    using T = TcxColorComboBoxProperties;
    using C = TcxCustomTextEditProperties;
    using D = TcxCustomDropDownEditProperties;
    // A value equal to its Default is left out of the stream, so the defaults below must agree
    // with the initial values of the fields; changing one side alone would alter forms that were
    // saved without the property.
    PublishTextEditProperties(
        P,
        tpBeepOnError | tpButtonGlyph | tpDropDownRows | tpImmediateDropDown | tpImmediatePost |
            tpPopupAlignment | tpRevertable | tpPopupEvents,
        true, [](TPublisher& P) {
            P.Prop("AllowSelectColor", &T::GetAllowSelectColor, &T::SetAllowSelectColor).Default(false);
            // Stored right after AllowSelectColor, out of name order: published here.
            P.Prop("Alignment", &C::GetAlignment, &C::SetAlignment).Stored(&C::IsAlignmentStored);
            P.Prop("ColorBoxAlign", &T::GetColorBoxAlign, &T::SetColorBoxAlign).Default(cbaLeft);
            P.Prop("ColorBoxFrameColor", &T::GetColorBoxFrameColor, &T::SetColorBoxFrameColor)
                .Default(clBtnShadow)
                .Type(ColorTypeInfo());
            P.Prop("ColorBoxWidth", &T::GetColorBoxWidth, &T::SetColorBoxWidth).Default(30);
            P.Prop("ColorComboStyle", &T::GetColorComboStyle, &T::SetColorComboStyle).Default(cxccsComboEdit);
            P.Prop("ColorDialogType", &T::GetColorDialogType, &T::SetColorDialogType).Default(cxcdtDefault);
            P.Prop("ColorValueFormat", &T::GetColorValueFormat, &T::SetColorValueFormat).Default(cxcvRGB);
            P.Prop("DefaultColor", &T::GetDefaultColor, &T::SetDefaultColor)
                .Default(clWindow)
                .Type(ColorTypeInfo());
            P.Prop("DefaultColorStyle", &T::GetDefaultColorStyle, &T::SetDefaultColorStyle)
                .Default(cxdcColor);
            P.Prop("DefaultDescription", &T::GetDefaultDescription, &T::SetDefaultDescription)
                .Stored(&T::IsDefaultDescriptionStored);
            P.Prop("DropDownSizeable", &D::GetPopupSizeable, &D::SetPopupSizeable).Default(false);
            P.Prop("MaxMRUColors", &T::GetMaxMRUColors, &T::SetMaxMRUColors).Default(10);
            P.Prop("NamingConvention", &T::GetNamingConvention, &T::SetNamingConvention).Default(cxncCorvane);
            P.Prop("PrepareList", &T::GetPrepareList, &T::SetPrepareList).Default(cxplCorvane);
            P.Prop("ShowDescriptions", &T::GetShowDescriptions, &T::SetShowDescriptions).Default(true);
        });
}

// --- lookup data and list

TcxCustomColorComboBoxProperties* TcxColorComboBoxLookupData::GetColorProperties() {
    // Gives nullptr when the owner is not a colour combo; the callers then fall back to an empty
    // text, no items or the unchanged key.
    auto* Edit = dynamic_cast<TcxCustomColorComboBox*>(GetOwner());
    return Edit ? Edit->GetProperties() : nullptr;
}

void TcxColorComboBoxLookupData::GetItem(int AIndex, AnsiString& AText) {
    TcxCustomColorComboBoxProperties* P = GetColorProperties();
    AText = P ? P->GetDescriptionByIndex(AIndex) : AnsiString();
}

int TcxColorComboBoxLookupData::GetItemCount() {
    TcxCustomColorComboBoxProperties* P = GetColorProperties();
    return P ? P->GetListCount() : 0;
}

const TComponentMeta* TcxColorComboBoxLookupData::GetListBoxClass() {
    return TcxCustomColorComboBoxListBox::ClassRef();
}

// The key is found from the edit value, not from the text, because texts can repeat or be empty
// when descriptions are off. An unlisted or empty value sets the key to -1.
void TcxColorComboBoxLookupData::SyncWithEditText() {
    auto* Edit = dynamic_cast<TcxCustomColorComboBox*>(GetOwner());
    if (!Edit) return;
    SetCurrentKey(Edit->GetProperties()->IndexOfValue(Edit->GetEditValue()));
}

// Moves the key to the colour's recent entry if the key is at or behind the last recent entry, and
// returns the key then in force. With three recent colours and the wanted one at 0, key 7 becomes
// 0, while key 1 lies inside the recent part and stays.
int TcxColorComboBoxLookupData::SelectMRUColor(TColor AColor) {
    TcxCustomColorComboBoxProperties* P = GetColorProperties();
    const int Current = GetCurrentKey().AsInteger();
    if (!P) return Current;
    const int M = P->GetMRUColors()->IndexOfColor(AColor);
    if (Current >= P->GetMRUColors()->GetCount() - 1 && M >= 0) {
        SetCurrentKey(M);
        return M;
    }
    return Current;
}

namespace {

TcxCustomColorComboBox* ColorComboOf(TcxComboBoxListBox* List) {
    return dynamic_cast<TcxCustomColorComboBox*>(List->GetCombo());
}

} // namespace

// A row is at least 16 pixels high, and the last recent colour gets 3 more for the separator that
// DoDrawItem paints; the two numbers must change together. The test for AIndex >= 0 matters with
// an empty recent list, where count - 1 is -1 and would match an index of -1.
int TcxCustomColorComboBoxListBox::GetItemHeight(int AIndex) {
    int H = std::max(TcxComboBoxListBox::GetItemHeight(AIndex), 16);
    TcxCustomColorComboBox* Combo = ColorComboOf(this);
    if (Combo && AIndex >= 0 && AIndex == Combo->GetProperties()->GetMRUColors()->GetCount() - 1) H += 3;
    return H;
}

// Summed row by row because the separator row is taller: with two recent colours and 16-pixel
// rows, five rows take 83 pixels, not 80.
int TcxCustomColorComboBoxListBox::GetHeight(int AItemCount) {
    int H = 0;
    for (int I = 0; I < AItemCount; ++I)
        H += GetItemHeight(I);
    return H;
}

bool TcxCustomColorComboBoxListBox::DoDrawItem(Integer AIndex, const TRect& R, TOwnerDrawState AState) {
    // The base gets the first chance to draw; if it reports the row as done, nothing is added.
    if (TcxComboBoxListBox::DoDrawItem(AIndex, R, AState)) return true;
    TcxCustomColorComboBox* Combo = ColorComboOf(this);
    if (!Combo) return false;
    TcxCustomColorComboBoxProperties* P = Combo->GetProperties();
    TcxCanvas C(GetCanvas());
    const bool LastMRU = AIndex == P->GetMRUColors()->GetCount() - 1;
    // Item is the row without the separator strip. Box, text and focus frame stay inside it,
    // whereas the background fill covers the whole of R.
    TRect Item = R;
    if (LastMRU) Item.Bottom -= 3;
    const TColor Color = P->GetColorByIndex(AIndex);
    const TColor Brush = GetCanvas()->GetBrush()->GetColor();
    C.FillRect(R, Brush);
    // Without descriptions the box fills the row. With them it takes ColorBoxWidth on its side: in
    // a row from 0 to 200 with width 30 on the left, the box spans 0 to 30 and the text 30 to 200.
    TRect Box = Item;
    if (P->GetShowDescriptions()) {
        TRect Text = Item;
        if (P->GetColorBoxAlign() == cbaRight) {
            Box.Left = Item.Right - P->GetColorBoxWidth();
            Text.Right = Box.Left;
        } else {
            Box.Right = Item.Left + P->GetColorBoxWidth();
            Text.Left = Box.Right;
        }
        // One line, vertically centred, as the list's reading order has it.
        const AnsiString Line = " " + P->GetDescriptionByIndex(AIndex);
        UINT Flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        if (IsRightToLeft()) Flags |= DT_RIGHT | DT_RTLREADING;
        TCanvas* Canvas = GetCanvas();
        // The GDI call below bypasses the canvas, so handle, font and brush must be selected into
        // the device context first. The transparent mode keeps the background already filled.
        Canvas->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
        SetBkMode(Canvas->GetHandle(), TRANSPARENT);
        ::DrawText(Canvas->GetHandle(), Line.c_str(), static_cast<int>(Line.size()), &Text, Flags);
    }
    DrawColorBox(&C, Box, P->GetColorBoxFrameColor(), Color, Brush, cxColorBoxColor);
    if (LastMRU) {
        const TColor Line = AState.Contains(odSelected) ? clWindow : clWindowText;
        // Two one-pixel lines with a gap between them: for a row ending at 19 they lie at 16 and
        // 18, and 17 stays background.
        C.FillRect(Rect(R.Left, R.Bottom - 3, R.Right, R.Bottom - 2), Line);
        C.FillRect(Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom), Line);
    }
    if (AState.Contains(odSelected)) C.DrawFocusRect(Item);
    return true;
}

void TcxCustomColorComboBoxListBox::MouseMove(TShiftState Shift, int X, int Y) {
    TcxCustomColorComboBox* Combo = ColorComboOf(this);
    // The lock works once: the first mouse move after it was set is swallowed and clears it, and
    // later moves reach the base as usual.
    if (Combo && Combo->GetMouseMoveLock()) {
        Combo->SetMouseMoveLock(false);
        return;
    }
    TcxComboBoxListBox::MouseMove(Shift, X, Y);
}

// --- view data and view info

void TcxCustomColorComboBoxViewData::InitColorBoxViewInfo(TcxCustomColorComboBoxViewInfo* V) {
    // Copies into the view info what painting needs, so that Paint does not have to go back to the
    // properties.
    TcxCustomColorComboBoxProperties* P = GetColorProperties();
    V->BkColor = V->BackgroundColor;
    V->ColorBoxAlign = P->GetColorBoxAlign();
    V->ColorBoxWidth = P->GetColorBoxWidth();
    V->ColorBoxFrameColor = P->GetColorBoxFrameColor();
    V->ShowDescriptions = P->GetShowDescriptions();
    V->DefaultColorStyle = P->GetDefaultColorStyle();
}

void TcxCustomColorComboBoxViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P,
                                               TMouseButton AButton, TShiftState AShift,
                                               TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    TcxCustomComboBoxViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* V = dynamic_cast<TcxCustomColorComboBoxViewInfo*>(AViewInfo);
    // A bound of INT_MAX means an open size with no real edge to place the box against, so the
    // colour layout is skipped.
    if (!V || ABounds.Right == INT_MAX || ABounds.Bottom == INT_MAX) return;
    TcxCustomColorComboBoxProperties* Props = GetColorProperties();
    // Has to precede the layout below, which reads ShowDescriptions, ColorBoxAlign, ColorBoxWidth
    // and DefaultColorStyle from the view info.
    InitColorBoxViewInfo(V);
    const bool Empty = IsNullOrEmpty(EditValue);
    // A colour can occur in both lists, so the editor's current item is preferred over a search,
    // which would report the recent position. An empty value ignores the current item, since a key
    // left over from before must not show a colour.
    const int Pos = CurrentItem >= 0 && !Empty ? CurrentItem : Props->IndexOfValue(EditValue);
    // HasColor means "found in the list". A valid but unlisted colour counts as having none, so
    // DefaultColorStyle governs how its box is drawn.
    V->HasColor = Pos != -1;
    AnsiString Text = Props->GetDescriptionByIndex(Pos);
    // Listed values take the colour at their position; in list-only style an unlisted value falls
    // back to the default colour and keeps the default description fetched above; otherwise the
    // value is read as a colour of its own, with the default used if it is empty or unreadable.
    if (V->HasColor)
        V->ColorValue = Props->GetColorByIndex(Pos);
    else if (Props->GetColorComboStyle() == cxccsComboList && !Empty)
        V->ColorValue = Props->GetDefaultColor();
    else {
        TColor C = Props->GetDefaultColor();
        Props->GetColorAndText(EditValue, C, Text);
        V->ColorValue = C;
    }
    if (!V->HasColor && Props->GetDefaultColorStyle() == cxdcCustom) Props->DoGetDefaultColor(V->ColorValue);
    const TRect Client = V->ClientRect;
    V->ColorBoxRect = Client;
    TRect TextArea = Client;
    // With cxdcText and no listed colour the box shrinks to zero width and the text gets the whole
    // client area. Otherwise, for a client from 2 to 152 with a 30-pixel box on the left, the box
    // spans 2 to 32 and TextRect, after its 2-pixel margins, 34 to 150. Without descriptions the
    // box keeps the full client area.
    if (!V->HasColor && V->DefaultColorStyle == cxdcText)
        V->ColorBoxRect.Right = V->ColorBoxRect.Left;
    else if (V->ShowDescriptions) {
        if (V->ColorBoxAlign == cbaRight) {
            V->ColorBoxRect.Left = Client.Right - V->ColorBoxWidth;
            TextArea.Right = V->ColorBoxRect.Left;
        } else {
            V->ColorBoxRect.Right = Client.Left + V->ColorBoxWidth;
            TextArea.Left = V->ColorBoxRect.Right;
        }
    }
    const int Vert = IsInplace ? 1 : 2;
    V->TextRect = Rect(TextArea.Left + 2, TextArea.Top + Vert, TextArea.Right - 2, TextArea.Bottom - Vert);
    V->Text = V->ShowDescriptions ? Text : AnsiString();
    // The focus rectangle is meant for the form without text; it is left out in a cell, without
    // focus and while the list is open.
    V->DrawFocus = !V->ShowDescriptions && !IsInplace && Focused && !PopupOpen;
}

void TcxCustomColorComboBoxViewData::GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue,
                                                        TSize& ASize,
                                                        const TcxEditSizeProperties& ASizeProperties) {
    TcxCustomComboBoxViewData::GetEditContentSize(ACanvas, AValue, ASize, ASizeProperties);
    // Room for the colour box plus 6 pixels, so the default width of 30 adds 36. Without
    // descriptions the box shares the area the base has already measured.
    if (GetColorProperties()->GetShowDescriptions()) ASize.cx += GetColorProperties()->GetColorBoxWidth() + 6;
}

// The base paints first and the box goes on top. A listed colour is drawn plainly whatever the
// default style; for the rest cxdcClear and cxdcHatched choose their own kind, and the remaining
// styles draw ColorValue, which Calculate may have taken from OnGetDefaultColor.
void TcxCustomColorComboBoxViewInfo::Paint(TcxCanvas* ACanvas) {
    TcxCustomTextEditViewInfo::Paint(ACanvas);
    if (!HasColor && DefaultColorStyle == cxdcText) return;
    int Kind = cxColorBoxColor;
    if (!HasColor)
        Kind = DefaultColorStyle == cxdcClear     ? cxColorBoxClear
               : DefaultColorStyle == cxdcHatched ? cxColorBoxHatched
                                                  : cxColorBoxColor;
    DrawColorBox(ACanvas, ColorBoxRect, ColorBoxFrameColor, ColorValue, BkColor, Kind);
    if (DrawFocus) {
        ACanvas->GetFont()->SetColor(clBtnText);
        ACanvas->SetBrushColor(BkColor);
        ACanvas->DrawFocusRect(ClientRect);
    }
}

// --- the control

TcxCustomColorComboBox::TcxCustomColorComboBox(TComponent* AOwner)
    : TcxCustomComboBox(AOwner, TcxColorComboBoxProperties::ClassRef()) {
    // Calculate looks for this view info class by dynamic_cast and would skip the colour layout
    // with the one from the base constructor.
    ReplaceViewInfo(new TcxCustomColorComboBoxViewInfo());
    TControlStyle S = GetControlStyle();
    // Without csClickEvents the control does not turn plain mouse clicks into Click.
    S.Exclude(csClickEvents);
    SetControlStyle(S);
    // Starts without a colour: Null shows the default colour and description, while a number would
    // mean a chosen colour.
    StoreEditValue(Null());
}

TcxColorComboBoxLookupData* TcxCustomColorComboBox::GetColorLookupData() const {
    return dynamic_cast<TcxColorComboBoxLookupData*>(GetLookupData());
}

// Returns -1 without lookup data too, the same answer as for no selection.
int TcxCustomColorComboBox::GetCurrentItem() {
    TcxColorComboBoxLookupData* L = GetColorLookupData();
    return L ? L->GetCurrentKey().AsInteger() : -1;
}

TcxCustomEditViewData* TcxCustomColorComboBox::CreateViewData() {
    return TcxCustomComboBox::CreateViewData();
}

void TcxCustomColorComboBox::InitializeViewData(TcxCustomEditViewData* AViewData) {
    TcxCustomComboBox::InitializeViewData(AViewData);
    // Hands over what the properties do not know: the live value, which of two equal entries is
    // selected, and whether the list is open.
    if (auto* D = dynamic_cast<TcxCustomColorComboBoxViewData*>(AViewData)) {
        D->EditValue = GetEditValue();
        D->CurrentItem = GetCurrentItem();
        D->PopupOpen = HasPopupWindow();
    }
}

// Both fields are set before the edit value because SynchronizeDisplayValue and
// ConvertDisplayToEditValue fall back to FRememberedColor when the key is -1. A colour missing
// from the list therefore stays readable through FColorValue. The click event is locked so that
// assigning from code does not count as a user's choice.
void TcxCustomColorComboBox::SetColorValue(TColor Value) {
    if (FColorValue == Value) return;
    FColorValue = Value;
    FRememberedColor = Value;
    LockClickEvent(true);
    ScopeGuard Unlock([this] { LockClickEvent(false); });
    SetEditValue(Variant(static_cast<Integer>(Value)));
}

void TcxCustomColorComboBox::LookupItemToEditValue(int AKey, Variant& AEditValue) {
    AEditValue = AKey == -1 ? Null() : Variant(static_cast<Integer>(GetProperties()->GetColorByIndex(AKey)));
}

// The displayed text is ignored; the lookup key decides, because a name cannot be relied on to
// identify a colour. Key -1 gives Null, and FColorValue returns to the colour last assigned
// through SetColorValue.
void TcxCustomColorComboBox::ConvertDisplayToEditValue(const Variant&, Variant& AEditValue, bool) {
    const int Current = GetCurrentItem();
    if (Current == -1) {
        AEditValue = Null();
        FColorValue = FRememberedColor;
        return;
    }
    FColorValue = GetProperties()->GetColorByIndex(Current);
    AEditValue = Variant(static_cast<Integer>(FColorValue));
}

void TcxCustomColorComboBox::SynchronizeDisplayValue() {
    TcxCustomComboBox::SynchronizeDisplayValue();
    // The key must follow the edit value before GetCurrentItem is read below, or FColorValue would
    // come from the previous selection.
    if (TcxColorComboBoxLookupData* L = GetColorLookupData()) L->SyncWithEditText();
    ResetLookupDisplayState();
    UpdateDrawValue();
    const int Current = GetCurrentItem();
    FColorValue = Current >= 0 ? GetProperties()->GetColorByIndex(Current) : FRememberedColor;
    // The colour box follows the value at once.
    ShortRefresh(false);
}

void TcxCustomColorComboBox::CloseUp(bool AAccept) {
    TcxCustomComboBox::CloseUp(AAccept);
    // The colour is read out before the recent list is touched, since a new or moved entry changes
    // what the index refers to.
    if (AAccept && GetCurrentItem() >= 0)
        AddToMRUAndSelect(GetProperties()->GetColorByIndex(GetCurrentItem()));
}

// Selects by combined index. If the key really moved, the modified flag is cleared, so shifting
// the selection between two entries of one colour does not pass for an edit.
void TcxCustomColorComboBox::SelectPosition(int APosition) {
    TcxColorComboBoxLookupData* L = GetColorLookupData();
    if (!L) return;
    const int Before = GetCurrentItem();
    L->SelectItem(Variant(APosition));
    if (GetCurrentItem() != Before) SetModifiedFlag(false);
}

// After result 1 or 2 the colour sits at recent index 0, so the old key may point at another row.
// With two recent colours and FItems[4] selected, the key is 6; adding that colour makes the
// recent list three long, and SelectMRUColor then brings the key to 0.
void TcxCustomColorComboBox::AddToMRUAndSelect(TColor AColor) {
    const int R = GetProperties()->AddMRUColor(AColor);
    if ((R == 1 || R == 2) && GetColorLookupData())
        SelectPosition(GetColorLookupData()->SelectMRUColor(AColor));
}

void TcxCustomColorComboBox::ClearColor() {
    // The value is cleared before the display is synchronised, which derives key and colour box
    // from it; the modified mark is set in between, so that it is in place when ImmediatePost
    // writes the value.
    SetInternalEditValue(Null());
    SetUserModified(true);
    SynchronizeDisplayValue();
    if (GetProperties()->ImmediatePost && !IsDesigning()) WriteEditValue(false);
}

void TcxCustomColorComboBox::SelectCustomColor() {
    TcxCustomColorComboBoxProperties* P = GetProperties();
    TColor Color = clNone;
    AnsiString Description;
    bool AddToList = true;
    // Cancelling the standard dialog ends the method before the event. With another dialog type
    // the event handler supplies the colour, starting from clNone; in both cases it may change
    // colour, description and AddToList.
    if (P->GetColorDialogType() == cxcdtDefault) {
        TColorDialog Dialog(nullptr);
        Dialog.SetColor(FColorValue);
        // Keeps Focused() true while the dialog holds the real focus, and the guard resets it on
        // cancel or exception.
        FDialogOpen = true;
        ScopeGuard Closed([this] { FDialogOpen = false; });
        if (!Dialog.Execute()) return;
        Color = Dialog.GetColor();
    }
    if (P->OnSelectCustomColor) P->OnSelectCustomColor(this, Color, Description, AddToList);
    const int Pos = P->GetItems()->IndexOfColor(Color);
    if (AddToList && Pos == -1) {
        // FItems comes first, because AddMRUColor refuses a colour that is not there.
        P->GetItems()->AddColor(Color, Description);
        P->AddMRUColor(Color);
    } else
        SelectPosition(P->IndexOfColor(Color));
    AddToMRUAndSelect(Color);
    // The value is changed and written just when AddToList is still set and editing is granted.
    // The recent entry is selected after SetColorValue, whose new value may have set the key
    // again.
    if (AddToList && DoEditing()) {
        SetColorValue(Color);
        if (GetColorLookupData()) SelectPosition(GetColorLookupData()->SelectMRUColor(Color));
        SetUserModified(true);
        WriteEditValue(false);
    }
}

void TcxCustomColorComboBox::DoButtonClick(int AButtonIndex) {
    if (AButtonIndex == 1) SelectCustomColor();
}

void TcxCustomColorComboBox::DoEditKeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_DELETE) {
        if (DoEditing()) ClearColor();
        // The key is consumed even when editing is refused, so Delete does not reach the text
        // handling in the base.
        Key = 0;
        return;
    }
    TcxCustomComboBox::DoEditKeyDown(Key, Shift);
}

bool TcxCustomColorComboBox::IsValidChar(char Key) {
    // The cast matters where char is signed: byte 0xE9 would be -23 and rejected, but as 233 it
    // passes. Control codes 0 to 31 are refused.
    return static_cast<unsigned char>(Key) > 31;
}

bool TcxCustomColorComboBox::Focused() {
    return FDialogOpen || TcxCustomComboBox::Focused();
}

void TcxCustomColorComboBox::InternalSetEditValue(const Variant& Value, bool AValidateEditValue) {
    // A value arriving during destruction is dropped, before it can reach lookup data or drawing.
    if (IsDestroying()) return;
    TcxCustomComboBox::InternalSetEditValue(Value, AValidateEditValue);
}

void TcxCustomColorComboBox::PropertiesChanged(TObject* Sender) {
    // Setting the button kind below changes the properties again, which could lead back here; the
    // flag ends that recursion.
    if (FPropertiesChanging) return;
    FPropertiesChanging = true;
    ScopeGuard Done([this] { FPropertiesChanging = false; });
    TcxCustomComboBox::PropertiesChanged(Sender);
    // The button that carries the glyph shows it, or its own kind without one.
    TcxCustomColorComboBoxProperties* P = GetProperties();
    const bool Ellipsis = P->GetAllowSelectColor();
    TcxEditButtons* Buttons = P->GetButtons();
    const int Index = Ellipsis ? 1 : 0;
    if (Index >= Buttons->GetCount()) return;
    TBitmap* Glyph = P->GetButtonGlyph();
    const bool HasGlyph = Glyph && !Glyph->GetEmpty();
    Buttons->GetItem(Index)->SetKind(HasGlyph ? bkGlyph : (Ellipsis ? bkEllipsis : bkDown));
}

void TcxCustomColorComboBox::GetPopupContentSize(TSize& ASize) {
    TcxCustomComboBox::GetPopupContentSize(ASize);
    // The base measures the texts, so the list needs the width of the colour box in addition.
    ASize.cx += GetProperties()->GetColorBoxWidth();
}

void TcxCustomColorComboBox::Loaded() {
    TcxCustomComboBox::Loaded();
    // ColorValue may have been read before the items inside Properties, when it could not be found
    // in the list. Once loading is complete it is applied again if the list contains it.
    if (GetProperties()->GetItems()->IndexOfColor(FColorValue) >= 0)
        SetEditValue(Variant(static_cast<Integer>(FColorValue)));
}

void TcxColorComboBox::Published(TPublisher& P) {
    PublishEditor(P, [](TPublisher& Q) {
        Q.Prop("ColorValue", &TcxColorComboBox::GetColorValue, &TcxColorComboBox::SetColorValue)
            .Stored(&TcxColorComboBox::IsColorValueStored);
        Q.Prop("Properties", &TcxColorComboBox::GetColorComboBoxProperties,
               &TcxColorComboBox::SetColorComboBoxProperties);
    });
}

// --- drawn without an editor

TClass TcxCustomColorComboBoxProperties::GetViewInfoClass() { return TcxCustomColorComboBoxViewInfo::ClassRef(); }
