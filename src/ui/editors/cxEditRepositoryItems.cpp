/*
 * Binds each typed repository item to the properties class of one editor and makes the item
 * classes known to the class registry. An item adds no state of its own: PropertiesClass names the
 * editor's properties class, GetProperties narrows the object that TcxEditRepositoryItem answers,
 * and SetProperties hands a typed object back to that base. Published offers the typed getter and
 * setter under one property name, so loading and saving go through the same pair as code does.
 * Registration runs during static initialization, through the constants below, and needs no call
 * from elsewhere. The class named in PropertiesClass and the one in the getter's cast have to
 * agree.
 */
#include "ui/editors/cxEditRepositoryItems.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/TypInfo.h"
#include "ui/editframework/cxMaskEdit.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/editors/cxButtonEdit.h"
#include "ui/editors/cxBlobEdit.h"
#include "ui/editors/cxCalc.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxCurrencyEdit.h"
#include "ui/editors/cxHyperLinkEdit.h"
#include "ui/editors/cxImageComboBox.h"
#include "ui/editors/cxMRUEdit.h"
#include "ui/editors/cxRadioGroup.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxDBLookupComboBox.h"
#include "ui/editors/cxDateEdit.h"
#include "ui/editors/cxImage.h"
#include "ui/editors/cxMemo.h"
#include "ui/editors/cxPopupEdit.h"
#include "ui/editors/cxSpinEdit.h"
#include "ui/editors/cxTimeEdit.h"

namespace {

// The lambda is called on the spot, so the class is registered while the constant is initialized;
// the true it returns carries no information. Constants in this unit are initialized from top to
// bottom, but the language sets no order against other units, so an initializer elsewhere can't
// count on these classes being registered yet.
const bool DateItemRegistered = [] {
    RegisterClasses({TcxEditRepositoryDateItem::ClassRef()});
    return true;
}();

// Stored forms find the item classes by name.
const bool ItemsRegistered = [] {
    // The base item class goes in together with the text and mask items; the other calls name
    // derived items only.
    RegisterClasses({TcxEditRepositoryItem::ClassRef(), TcxEditRepositoryTextItem::ClassRef(),
                     TcxEditRepositoryMaskItem::ClassRef()});
    RegisterClasses({TcxEditRepositoryCheckBoxItem::ClassRef()});
    RegisterClasses({TcxEditRepositorySpinItem::ClassRef()});
    RegisterClasses({TcxEditRepositoryMemoItem::ClassRef()});
    return true;
}();

// Each item class of this unit stands in exactly one of these lists. A new item class has to be
// added to one of them as well, since neither declaring it nor giving it a Published method
// registers it.
const bool LookupItemsRegistered = [] {
    RegisterClasses({TcxEditRepositoryLookupComboBoxItem::ClassRef()});
    return true;
}();

const bool DropDownItemsRegistered = [] {
    RegisterClasses({TcxEditRepositoryComboBoxItem::ClassRef(), TcxEditRepositoryPopupItem::ClassRef()});
    return true;
}();

const bool TimeItemRegistered = [] {
    RegisterClasses({TcxEditRepositoryTimeItem::ClassRef()});
    return true;
}();
// A single call takes several class references, so a list can grow without a further constant.
const bool ButtonGroupItemsRegistered = [] {
    RegisterClasses({TcxEditRepositoryButtonItem::ClassRef(), TcxEditRepositoryCurrencyItem::ClassRef(),
                     TcxEditRepositoryHyperLinkItem::ClassRef(),
                     TcxEditRepositoryMRUItem::ClassRef(),
                     TcxEditRepositoryImageComboBoxItem::ClassRef(),
                     TcxEditRepositoryRadioGroupItem::ClassRef()});
    return true;
}();
// The constant's name covers only part of the list: the blob and calculator items are registered
// here too. Which list a class stands in makes no difference to finding it by name.
const bool ImageItemsRegistered = [] {
    RegisterClasses({TcxEditRepositoryImageItem::ClassRef(), TcxEditRepositoryBlobItem::ClassRef(),
                     TcxEditRepositoryCalcItem::ClassRef()});
    return true;
}();

} // namespace

// The member pointers pick the typed pair declared in this class, because those names hide the
// base item's. The property is therefore published with the text properties type and not with the
// general one.
void TcxEditRepositoryTextItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryTextItem::GetProperties,
           &TcxEditRepositoryTextItem::SetProperties);
}

// Static, so the class can be asked for its properties class before any item exists. It answers
// class metadata, not a properties object.
const TcxCustomEditPropertiesMeta* TcxEditRepositoryTextItem::PropertiesClass() {
    return TcxTextEditProperties::ClassRef();
}

// The base qualifier is essential: an unqualified GetProperties here would find this same method
// and call itself without end. The cast is checked, so a mismatch shows up here and not later as a
// wrong member access.
TcxTextEditProperties* TcxEditRepositoryTextItem::GetProperties() {
    return As<TcxTextEditProperties>(TcxEditRepositoryItem::GetProperties());
}

// As in the getter, the call must name the base, or the method would call itself. The typed
// parameter is the only check made here; what is done with Value is up to the base setter.
void TcxEditRepositoryTextItem::SetProperties(TcxTextEditProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}

void TcxEditRepositoryMaskItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryMaskItem::GetProperties,
           &TcxEditRepositoryMaskItem::SetProperties);
}

// Has to stay in step with the cast in GetProperties below. If the two named unrelated classes,
// the item would be set up with one class and every typed read would raise.
const TcxCustomEditPropertiesMeta* TcxEditRepositoryMaskItem::PropertiesClass() {
    return TcxMaskEditProperties::ClassRef();
}

// The mask item derives straight from the base item, not from the text item, so the cast goes from
// the general properties to the mask properties in one step.
TcxMaskEditProperties* TcxEditRepositoryMaskItem::GetProperties() {
    return As<TcxMaskEditProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryMaskItem::SetProperties(TcxMaskEditProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}

void TcxEditRepositoryComboBoxItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryComboBoxItem::GetProperties,
           &TcxEditRepositoryComboBoxItem::SetProperties);
}

// The lookup and image combo boxes are separate item classes with properties classes of their own.
// Changing the class here affects plain combo box items only.
const TcxCustomEditPropertiesMeta* TcxEditRepositoryComboBoxItem::PropertiesClass() {
    return TcxComboBoxProperties::ClassRef();
}

TcxComboBoxProperties* TcxEditRepositoryComboBoxItem::GetProperties() {
    return As<TcxComboBoxProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryComboBoxItem::SetProperties(TcxComboBoxProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}

// The property name is the same text in every item class, so code that looks it up by name can
// treat all items alike. It is also the name used in stored forms, and changing it would cut off
// forms already saved.
void TcxEditRepositoryPopupItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryPopupItem::GetProperties,
           &TcxEditRepositoryPopupItem::SetProperties);
}

const TcxCustomEditPropertiesMeta* TcxEditRepositoryPopupItem::PropertiesClass() {
    return TcxPopupEditProperties::ClassRef();
}

TcxPopupEditProperties* TcxEditRepositoryPopupItem::GetProperties() {
    return As<TcxPopupEditProperties>(TcxEditRepositoryItem::GetProperties());
}

// Passing Value on converts it to a base class pointer, which needs the complete properties class.
// The forward declaration in the header is not enough, hence the editor headers included above.
void TcxEditRepositoryPopupItem::SetProperties(TcxPopupEditProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}

void TcxEditRepositoryCheckBoxItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryCheckBoxItem::GetProperties,
           &TcxEditRepositoryCheckBoxItem::SetProperties);
}

const TcxCustomEditPropertiesMeta* TcxEditRepositoryCheckBoxItem::PropertiesClass() {
    return TcxCheckBoxProperties::ClassRef();
}

// Each call casts anew and nothing is cached, so the result follows whatever object the base item
// answers at that moment.
TcxCheckBoxProperties* TcxEditRepositoryCheckBoxItem::GetProperties() {
    return As<TcxCheckBoxProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryCheckBoxItem::SetProperties(TcxCheckBoxProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}

void TcxEditRepositorySpinItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositorySpinItem::GetProperties,
           &TcxEditRepositorySpinItem::SetProperties);
}

const TcxCustomEditPropertiesMeta* TcxEditRepositorySpinItem::PropertiesClass() {
    return TcxSpinEditProperties::ClassRef();
}

// The pointer refers to the object the base item answers and is no copy, so changes made through
// it change the item's own properties.
TcxSpinEditProperties* TcxEditRepositorySpinItem::GetProperties() {
    return As<TcxSpinEditProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositorySpinItem::SetProperties(TcxSpinEditProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}

void TcxEditRepositoryMemoItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryMemoItem::GetProperties,
           &TcxEditRepositoryMemoItem::SetProperties);
}

const TcxCustomEditPropertiesMeta* TcxEditRepositoryMemoItem::PropertiesClass() {
    return TcxMemoProperties::ClassRef();
}

// Callers that hold only a TcxEditRepositoryItem pointer get the base getter with its general
// type, since this method hides that one and doesn't override it.
TcxMemoProperties* TcxEditRepositoryMemoItem::GetProperties() {
    return As<TcxMemoProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryMemoItem::SetProperties(TcxMemoProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}

void TcxEditRepositoryTimeItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryTimeItem::GetProperties,
           &TcxEditRepositoryTimeItem::SetProperties);
}

// Time and date are handled by two unrelated item classes; neither getter accepts the other's
// properties.
const TcxCustomEditPropertiesMeta* TcxEditRepositoryTimeItem::PropertiesClass() {
    return TcxTimeEditProperties::ClassRef();
}

TcxTimeEditProperties* TcxEditRepositoryTimeItem::GetProperties() {
    return As<TcxTimeEditProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryTimeItem::SetProperties(TcxTimeEditProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}
void TcxEditRepositoryLookupComboBoxItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryLookupComboBoxItem::GetProperties,
           &TcxEditRepositoryLookupComboBoxItem::SetProperties);
}

// Names the properties of the lookup combo box editor, so an item of this class can't stand in for
// a plain combo box item: the two share only the base item class.
const TcxCustomEditPropertiesMeta* TcxEditRepositoryLookupComboBoxItem::PropertiesClass() {
    return TcxLookupComboBoxProperties::ClassRef();
}

TcxLookupComboBoxProperties* TcxEditRepositoryLookupComboBoxItem::GetProperties() {
    return As<TcxLookupComboBoxProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryLookupComboBoxItem::SetProperties(TcxLookupComboBoxProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}
// --- button, currency, hyperlink, MRU, image combo and radio group items

void TcxEditRepositoryButtonItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryButtonItem::GetProperties, &TcxEditRepositoryButtonItem::SetProperties);
}

// The items from here to the radio group follow the pattern of those above, so a change to the
// pattern has to be repeated in each class; no shared template carries it.
const TcxCustomEditPropertiesMeta* TcxEditRepositoryButtonItem::PropertiesClass() {
    return TcxButtonEditProperties::ClassRef();
}

TcxButtonEditProperties* TcxEditRepositoryButtonItem::GetProperties() {
    return As<TcxButtonEditProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryButtonItem::SetProperties(TcxButtonEditProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}

void TcxEditRepositoryCurrencyItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryCurrencyItem::GetProperties, &TcxEditRepositoryCurrencyItem::SetProperties);
}

const TcxCustomEditPropertiesMeta* TcxEditRepositoryCurrencyItem::PropertiesClass() {
    return TcxCurrencyEditProperties::ClassRef();
}

// A failed cast raises the invalid-cast error and doesn't answer null, so callers need no null
// test to detect a wrong class.
TcxCurrencyEditProperties* TcxEditRepositoryCurrencyItem::GetProperties() {
    return As<TcxCurrencyEditProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryCurrencyItem::SetProperties(TcxCurrencyEditProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}

void TcxEditRepositoryHyperLinkItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryHyperLinkItem::GetProperties,
           &TcxEditRepositoryHyperLinkItem::SetProperties);
}

const TcxCustomEditPropertiesMeta* TcxEditRepositoryHyperLinkItem::PropertiesClass() {
    return TcxHyperLinkEditProperties::ClassRef();
}

TcxHyperLinkEditProperties* TcxEditRepositoryHyperLinkItem::GetProperties() {
    return As<TcxHyperLinkEditProperties>(TcxEditRepositoryItem::GetProperties());
}

// Reached both from code and through the published property, so anything added here would also run
// while a form is being loaded.
void TcxEditRepositoryHyperLinkItem::SetProperties(TcxHyperLinkEditProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}

void TcxEditRepositoryMRUItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryMRUItem::GetProperties, &TcxEditRepositoryMRUItem::SetProperties);
}

const TcxCustomEditPropertiesMeta* TcxEditRepositoryMRUItem::PropertiesClass() {
    return TcxMRUEditProperties::ClassRef();
}

TcxMRUEditProperties* TcxEditRepositoryMRUItem::GetProperties() {
    return As<TcxMRUEditProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryMRUItem::SetProperties(TcxMRUEditProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}

void TcxEditRepositoryImageComboBoxItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryImageComboBoxItem::GetProperties,
           &TcxEditRepositoryImageComboBoxItem::SetProperties);
}

// The image combo box has its own properties class, and the getter and setter on either side of
// this method name it too; all three change together.
const TcxCustomEditPropertiesMeta* TcxEditRepositoryImageComboBoxItem::PropertiesClass() {
    return TcxImageComboBoxProperties::ClassRef();
}

TcxImageComboBoxProperties* TcxEditRepositoryImageComboBoxItem::GetProperties() {
    return As<TcxImageComboBoxProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryImageComboBoxItem::SetProperties(TcxImageComboBoxProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}

void TcxEditRepositoryRadioGroupItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryRadioGroupItem::GetProperties,
           &TcxEditRepositoryRadioGroupItem::SetProperties);
}

const TcxCustomEditPropertiesMeta* TcxEditRepositoryRadioGroupItem::PropertiesClass() {
    return TcxRadioGroupProperties::ClassRef();
}

TcxRadioGroupProperties* TcxEditRepositoryRadioGroupItem::GetProperties() {
    return As<TcxRadioGroupProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryRadioGroupItem::SetProperties(TcxRadioGroupProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}
// --- date

void TcxEditRepositoryDateItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryDateItem::GetProperties,
           &TcxEditRepositoryDateItem::SetProperties);
}

// The registration constant is named only so that it counts as used. Its value is thrown away and
// the answer doesn't depend on it; the class was registered by the constant's initializer.
const TcxCustomEditPropertiesMeta* TcxEditRepositoryDateItem::PropertiesClass() {
    (void)DateItemRegistered;
    return TcxDateEditProperties::ClassRef();
}

TcxDateEditProperties* TcxEditRepositoryDateItem::GetProperties() {
    return As<TcxDateEditProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryDateItem::SetProperties(TcxDateEditProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}
void TcxEditRepositoryImageItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryImageItem::GetProperties,
           &TcxEditRepositoryImageItem::SetProperties);
}

// The image and blob items are siblings with separate properties classes, although both are
// registered by the same call above.
const TcxCustomEditPropertiesMeta* TcxEditRepositoryImageItem::PropertiesClass() {
    return TcxImageProperties::ClassRef();
}

TcxImageProperties* TcxEditRepositoryImageItem::GetProperties() {
    return As<TcxImageProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryImageItem::SetProperties(TcxImageProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}

void TcxEditRepositoryBlobItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryBlobItem::GetProperties,
           &TcxEditRepositoryBlobItem::SetProperties);
}

const TcxCustomEditPropertiesMeta* TcxEditRepositoryBlobItem::PropertiesClass() {
    return TcxBlobEditProperties::ClassRef();
}

TcxBlobEditProperties* TcxEditRepositoryBlobItem::GetProperties() {
    return As<TcxBlobEditProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryBlobItem::SetProperties(TcxBlobEditProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}

void TcxEditRepositoryCalcItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryCalcItem::GetProperties,
           &TcxEditRepositoryCalcItem::SetProperties);
}

// Like the others, this depends on nothing but the class, so repeated calls answer the same
// metadata.
const TcxCustomEditPropertiesMeta* TcxEditRepositoryCalcItem::PropertiesClass() {
    return TcxCalcEditProperties::ClassRef();
}

TcxCalcEditProperties* TcxEditRepositoryCalcItem::GetProperties() {
    return As<TcxCalcEditProperties>(TcxEditRepositoryItem::GetProperties());
}

void TcxEditRepositoryCalcItem::SetProperties(TcxCalcEditProperties* Value) {
    TcxEditRepositoryItem::SetProperties(Value);
}
