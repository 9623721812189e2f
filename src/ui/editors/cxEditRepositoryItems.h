// The repository items of the editors that exist so far: each holds one
// properties object of its editor, typed.
#pragma once

#include "ui/editframework/cxEditRepository.h"

// Forward declarations are enough here because the items only pass pointers to these classes. This
// keeps the editor headers out of every file that includes this one; code that reads a member of
// the properties, or converts the pointer to a base class, has to include the editor's own header
// as well.
class TcxTextEditProperties;
class TcxMaskEditProperties;
class TcxComboBoxProperties;
class TcxPopupEditProperties;
class TcxCheckBoxProperties;
class TcxSpinEditProperties;
class TcxMemoProperties;
class TcxTimeEditProperties;
class TcxLookupComboBoxProperties;
// button, currency, hyperlink, MRU, image combo and radio group items
class TcxButtonEditProperties;
class TcxCurrencyEditProperties;
class TcxHyperLinkEditProperties;
class TcxMRUEditProperties;
class TcxImageComboBoxProperties;
class TcxRadioGroupProperties;
class TcxDateEditProperties;
class TcxImageProperties;
class TcxBlobEditProperties;
class TcxCalcEditProperties;

// The pattern that the other item classes repeat: a thin typed layer over TcxEditRepositoryItem
// without any data member. The typed getter and setter hide the base pair and don't override it,
// so which pair runs depends on the static type of the pointer used for the call. Through a
// TextItem pointer the result is text edit properties; through a base pointer it is the general
// type.
class TcxEditRepositoryTextItem : public TcxEditRepositoryItem {
    // Takes the class and its direct base. Both names must match the class line above, which
    // matters when an item class is copied to make a new one.
    K_CLASS(TcxEditRepositoryTextItem, TcxEditRepositoryItem)
public:
    // Explicit, so that a component pointer is never turned into a new item by an implicit
    // conversion. The owner is passed straight to the base; under the usual component rule an
    // owner frees what it owns, so an item made without one is left to its creator.
    explicit TcxEditRepositoryTextItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    // Describes the published property to P. It is static because it describes the class once, not
    // a single item.
    static void Published(TPublisher& P);
    // Answers which properties class belongs to this item class. It is not virtual: the class
    // named in the call decides the answer, not the item at hand.
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    // Raises the invalid-cast error when the properties are of another class.
    TcxTextEditProperties* GetProperties();
    // Accepts only this editor's properties at compile time. The base setter, still reachable by a
    // qualified call, takes the general type.
    void SetProperties(TcxTextEditProperties* Value);
};

// Not a kind of text item: both derive directly from the base, so a cast from one to the other
// fails.
class TcxEditRepositoryMaskItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryMaskItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryMaskItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    // Checked in the same way as the text item's getter: properties of another class raise and are
    // never answered under the wrong type.
    TcxMaskEditProperties* GetProperties();
    void SetProperties(TcxMaskEditProperties* Value);
};

// For the plain combo box. Lookup and image combo boxes have item classes of their own further
// down, and none of the three derives from another.
class TcxEditRepositoryComboBoxItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryComboBoxItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryComboBoxItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxComboBoxProperties* GetProperties();
    void SetProperties(TcxComboBoxProperties* Value);
};

class TcxEditRepositoryPopupItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryPopupItem, TcxEditRepositoryItem)
public:
    // Does no more than pass the owner on. The popup properties are not touched during
    // construction by this class.
    explicit TcxEditRepositoryPopupItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxPopupEditProperties* GetProperties();
    void SetProperties(TcxPopupEditProperties* Value);
};

// Without members of its own, an item of this class differs from the base item only in its
// metadata and in the type its accessors use.
class TcxEditRepositoryCheckBoxItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryCheckBoxItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryCheckBoxItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxCheckBoxProperties* GetProperties();
    void SetProperties(TcxCheckBoxProperties* Value);
};

class TcxEditRepositorySpinItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositorySpinItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositorySpinItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxSpinEditProperties* GetProperties();
    // Hides the base setter for this class, so general properties have to be cast to the spin type
    // before they can be passed here.
    void SetProperties(TcxSpinEditProperties* Value);
};

class TcxEditRepositoryMemoItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryMemoItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryMemoItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxMemoProperties* GetProperties();
    void SetProperties(TcxMemoProperties* Value);
};

// Separate from the date item below; code that handles both has to work through the base item
// class.
class TcxEditRepositoryTimeItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryTimeItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryTimeItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxTimeEditProperties* GetProperties();
    void SetProperties(TcxTimeEditProperties* Value);
};
// An item for a combo box whose properties are of the lookup class. Its accessors don't accept the
// plain combo box's properties.
class TcxEditRepositoryLookupComboBoxItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryLookupComboBoxItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryLookupComboBoxItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxLookupComboBoxProperties* GetProperties();
    void SetProperties(TcxLookupComboBoxProperties* Value);
};
// --- button, currency, hyperlink, MRU, image combo and radio group items

class TcxEditRepositoryButtonItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryButtonItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryButtonItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxButtonEditProperties* GetProperties();
    void SetProperties(TcxButtonEditProperties* Value);
};

// Holds currency edit properties. Being of this class doesn't by itself make the item the choice
// for currency fields; that takes an entry in the field registry's currency list.
class TcxEditRepositoryCurrencyItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryCurrencyItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryCurrencyItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxCurrencyEditProperties* GetProperties();
    void SetProperties(TcxCurrencyEditProperties* Value);
};

class TcxEditRepositoryHyperLinkItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryHyperLinkItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryHyperLinkItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxHyperLinkEditProperties* GetProperties();
    void SetProperties(TcxHyperLinkEditProperties* Value);
};

class TcxEditRepositoryMRUItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryMRUItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryMRUItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    // Each class declares its own version. Were one left out, the call would fall back to whatever
    // the base declares and lose the link to this editor.
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxMRUEditProperties* GetProperties();
    void SetProperties(TcxMRUEditProperties* Value);
};

class TcxEditRepositoryImageComboBoxItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryImageComboBoxItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryImageComboBoxItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxImageComboBoxProperties* GetProperties();
    void SetProperties(TcxImageComboBoxProperties* Value);
};

// The last of the group registered together with the button item; the order of the declarations
// carries no meaning.
class TcxEditRepositoryRadioGroupItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryRadioGroupItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryRadioGroupItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxRadioGroupProperties* GetProperties();
    void SetProperties(TcxRadioGroupProperties* Value);
};
// Its registration constant stands first in the implementation and is also named in
// PropertiesClass there.
class TcxEditRepositoryDateItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryDateItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryDateItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxDateEditProperties* GetProperties();
    void SetProperties(TcxDateEditProperties* Value);
};
class TcxEditRepositoryImageItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryImageItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryImageItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxImageProperties* GetProperties();
    void SetProperties(TcxImageProperties* Value);
};

// Unrelated by inheritance to the image item above, so testing an item for the image class doesn't
// catch blob items.
class TcxEditRepositoryBlobItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryBlobItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryBlobItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxBlobEditProperties* GetProperties();
    void SetProperties(TcxBlobEditProperties* Value);
};

// A further item is added in the same shape: a forward declaration, a class like this one, the
// four methods and an entry in a registration list.
class TcxEditRepositoryCalcItem : public TcxEditRepositoryItem {
    K_CLASS(TcxEditRepositoryCalcItem, TcxEditRepositoryItem)
public:
    explicit TcxEditRepositoryCalcItem(TComponent* AOwner = nullptr) : TcxEditRepositoryItem(AOwner) {}
    static void Published(TPublisher& P);
    static const TcxCustomEditPropertiesMeta* PropertiesClass();
    TcxCalcEditProperties* GetProperties();
    void SetProperties(TcxCalcEditProperties* Value);
};
