// Form placement and form storage: a component dropped on a form saves the
// form's window state, size and position (and, in the form storage, listed
// properties and named values) into a settings store when the form closes
// and restores them when it is shown. It can also keep the form's size
// fixed and apply minimum and maximum track sizes.
//
// Keys under AppStoragePath (W x H: the primary screen's size in pixels):
//   FormVersion               Version, unless VersionCheck is fpvcNocheck
//   ShowCmd                   show command of the window placement
//   Flags                     placement flags
//   PixelsPerInch             the screen's pixels per inch when saved
//   MinMaxPos, MinMaxPos(WxH) "%d,%d,%d,%d": minimised x, y, maximised x, y
//   NormPos, NormPos(WxH)     "%d,%d,%d,%d": normal left, top, right, bottom
//   ActiveControl             name of the form's active control
#pragma once

#include "platform/rtl/Collection.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Variant.h"
#include "support/JvComponent.h"

#include <memory>

class TCustomForm;
class TJvCustomAppStorage;
class TJvFormPlacement;
class TJvFormStorage;
class TJvWindowHook;
class TStrings;
class TStringList;
struct TMessage;

// The options live in a set type whose size argument is 4, one place for each of these values. A
// new option has to be added to the enum, to the K_ENUM_INFO list and to that size together.
enum TPlacementOption { fpState, fpSize, fpLocation, fpActiveControl };
K_ENUM_INFO(TPlacementOption, fpState, fpSize, fpLocation, fpActiveControl)
using TPlacementOptions = TSet<TPlacementOption, 4>;
K_SET_INFO(TPlacementOptions)

enum TJvFormPlacementVersionCheck { fpvcNocheck, fpvcCheckGreaterEqual, fpvcCheckEqual };
K_ENUM_INFO(TJvFormPlacementVersionCheck, fpvcNocheck, fpvcCheckGreaterEqual, fpvcCheckEqual)

// Writes / reads the form's window placement at Path (the plain routines).
void StoreWindowPlacement(TCustomForm* Form, TJvCustomAppStorage* Store, const AnsiString& Path,
                          TPlacementOptions Options);
void LoadWindowPlacement(TCustomForm* Form, TJvCustomAppStorage* Store, const AnsiString& Path,
                         TPlacementOptions Options);

// Eight window limits kept in one array behind named accessors. A getter and its setter must use
// the same index: 0 and 1 are the left and top of MaxPos, then come MaxSize in 2 and 3, MaxTrack
// in 4 and 5 and MinTrack in 6 and 7. In these last three pairs the height comes before the width,
// so a swapped index would mix the axes and still compile, as all are Integer.
class TJvWinMinMaxInfo : public TPersistent {
    K_CLASS(TJvWinMinMaxInfo, TPersistent)
public:
    explicit TJvWinMinMaxInfo(TJvFormPlacement* AOwner = nullptr) : FOwner(AOwner) {}

    void Assign(TPersistent* Source) override;
    // All eight are 0.
    bool DefaultMinMaxInfo() const;

    Integer GetMaxPosLeft() const { return FValues[0]; }
    void SetMaxPosLeft(Integer V) { SetValue(0, V); }
    Integer GetMaxPosTop() const { return FValues[1]; }
    void SetMaxPosTop(Integer V) { SetValue(1, V); }
    Integer GetMaxSizeHeight() const { return FValues[2]; }
    void SetMaxSizeHeight(Integer V) { SetValue(2, V); }
    Integer GetMaxSizeWidth() const { return FValues[3]; }
    void SetMaxSizeWidth(Integer V) { SetValue(3, V); }
    Integer GetMaxTrackHeight() const { return FValues[4]; }
    void SetMaxTrackHeight(Integer V) { SetValue(4, V); }
    Integer GetMaxTrackWidth() const { return FValues[5]; }
    void SetMaxTrackWidth(Integer V) { SetValue(5, V); }
    Integer GetMinTrackHeight() const { return FValues[6]; }
    void SetMinTrackHeight(Integer V) { SetValue(6, V); }
    Integer GetMinTrackWidth() const { return FValues[7]; }
    void SetMinTrackWidth(Integer V) { SetValue(7, V); }

    static void Published(TPublisher& P);

private:
    void SetValue(int Index, Integer Value);
    TJvFormPlacement* FOwner;
    // The empty braces zero all eight values, so a new object counts as default for
    // DefaultMinMaxInfo until a setter or Assign changes it.
    Integer FValues[8] = {};
};

// Ties one form's layout to a settings store. WriteLayoutValues and ReadLayoutValues are the
// points where a descendant adds its own data to the placement. Progress is kept in FRestored and
// FSaved, which outside callers can read but not set.
class TJvFormPlacement : public TJvComponent {
    K_CLASS(TJvFormPlacement, TJvComponent)
public:
    explicit TJvFormPlacement(TComponent* AOwner = nullptr);
    ~TJvFormPlacement() override;

    void SaveLayout();
    void RestoreLayout();
    void Loaded() override;

    // The store's typed operations at AppStoragePath\Name (name translated);
    // without a store or a name reads give the default and writes nothing.
    AnsiString ReadString(const AnsiString& Name, const AnsiString& Default = AnsiString());
    void WriteString(const AnsiString& Name, const AnsiString& Value);
    Integer ReadInteger(const AnsiString& Name, Integer Default = 0);
    void WriteInteger(const AnsiString& Name, Integer Value);
    Extended ReadFloat(const AnsiString& Name, Extended Default = 0);
    void WriteFloat(const AnsiString& Name, Extended Value);
    TDateTime ReadDateTime(const AnsiString& Name, TDateTime Default = 0);
    void WriteDateTime(const AnsiString& Name, TDateTime Value);
    bool ReadBoolean(const AnsiString& Name, bool Default = false);
    void WriteBoolean(const AnsiString& Name, bool Value);
    // Stored values pass the joined result to the read and write methods above, which put
    // AppStoragePath in front themselves. Code that talks to the store directly, as the form
    // storage's property lists do, has to join AppStoragePath in as well.
    AnsiString JoinLayoutPaths(std::initializer_list<AnsiString> Pieces);

    bool GetActive() const { return FActive; }
    void SetActive(bool Value) { FActive = Value; }
    TJvCustomAppStorage* GetAppStorage() const { return FAppStorage; }
    void SetAppStorage(TJvCustomAppStorage* Value);
    const AnsiString& GetAppStoragePath() const { return FAppStoragePath; }
    // A non-empty path always ends in "\".
    void SetAppStoragePath(const AnsiString& Value);
    TJvWinMinMaxInfo* GetMinMaxInfo() const { return FMinMaxInfo.get(); }
    // Hands the values to Assign on the object already held, so a pointer got from GetMinMaxInfo
    // stays good and Value remains the caller's.
    void SetMinMaxInfo(TJvWinMinMaxInfo* Value) { FMinMaxInfo->Assign(Value); }
    TPlacementOptions GetOptions() const { return FOptions; }
    void SetOptions(TPlacementOptions Value) { FOptions = Value; }
    bool GetPreventResize() const { return FPreventResize; }
    void SetPreventResize(bool Value);
    Integer GetVersion() const { return FVersion; }
    void SetVersion(Integer Value) { FVersion = Value; }
    TJvFormPlacementVersionCheck GetVersionCheck() const { return FVersionCheck; }
    void SetVersionCheck(TJvFormPlacementVersionCheck Value) { FVersionCheck = Value; }
    bool GetLayoutRestored() const { return FRestored; }
    bool GetLayoutSaved() const { return FSaved; }
    bool GetHooked() const;

    // Code may assign these fields directly. The accessor pairs below give the same fields the
    // getter and setter form that P.Prop takes when a class publishes its properties.
    TNotifyEvent BeforeSavePlacement, OnSavePlacement, AfterSavePlacement;
    TNotifyEvent BeforeRestorePlacement, OnRestorePlacement, AfterRestorePlacement;
    const TNotifyEvent& GetBeforeSavePlacement() const { return BeforeSavePlacement; }
    void SetBeforeSavePlacement(const TNotifyEvent& V) { BeforeSavePlacement = V; }
    const TNotifyEvent& GetOnSavePlacement() const { return OnSavePlacement; }
    void SetOnSavePlacement(const TNotifyEvent& V) { OnSavePlacement = V; }
    const TNotifyEvent& GetAfterSavePlacement() const { return AfterSavePlacement; }
    void SetAfterSavePlacement(const TNotifyEvent& V) { AfterSavePlacement = V; }
    const TNotifyEvent& GetBeforeRestorePlacement() const { return BeforeRestorePlacement; }
    void SetBeforeRestorePlacement(const TNotifyEvent& V) { BeforeRestorePlacement = V; }
    const TNotifyEvent& GetOnRestorePlacement() const { return OnRestorePlacement; }
    void SetOnRestorePlacement(const TNotifyEvent& V) { OnRestorePlacement = V; }
    const TNotifyEvent& GetAfterRestorePlacement() const { return AfterRestorePlacement; }
    void SetAfterRestorePlacement(const TNotifyEvent& V) { AfterRestorePlacement = V; }

    static void Published(TPublisher& P);

protected:
    friend class TJvWinMinMaxInfo;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // A descendant that overrides this pair should call the base version first, as TJvFormStorage
    // does, and keep its additions matched in both directions, or values would be written that are
    // not read back.
    virtual void WriteLayoutValues();
    virtual void ReadLayoutValues();
    TCustomForm* GetForm() const;
    void LimitsChanged();
    // Protected, not private, because TJvFormStorage sets it once the placement has been read and
    // refuses to write the layout while it is false.
    bool FRestored = false;

private:
    void ExpandFormNameMacro();
    void OffsetMaximizedFrame();
    void ApplyResizeLock();
    void UpdateHook();
    void WndMessage(TObject* Sender, TMessage& Msg, bool& Handled);
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormDestroy(TObject* Sender);
    AnsiString StorePath(const AnsiString& Name, bool Reading);

    bool FActive = true;
    TJvCustomAppStorage* FAppStorage = nullptr;
    AnsiString FAppStoragePath = "%FORM_NAME%";
    std::unique_ptr<TJvWinMinMaxInfo> FMinMaxInfo;
    TPlacementOptions FOptions;
    bool FPreventResize = false;
    Integer FVersion = 0;
    TJvFormPlacementVersionCheck FVersionCheck = fpvcCheckGreaterEqual;
    TJvWindowHook* FWinHook;
    TNotifyEvent FSaveFormShow, FSaveFormDestroy;
    TMethodPtr<void(TObject*, bool&)> FSaveFormCloseQuery;
    bool FHandlersTaken = false;
    bool FDefMaximize = true;
    bool FSaved = false;
    bool FDestroying = false;
};

// --- form storage ---

class TJvStoredValue;
using TJvStoredValueEvent = TMethodPtr<void(TJvStoredValue* Sender, Variant& AValue)>;

// A named Variant that is saved and restored with the form. The value held before a read matters:
// its type picks the store operation, and it is the default for a missing key. An item that should
// come back as an integer therefore needs an integer value, say 0, before ReadFromStore runs; an
// empty one is read as a string.
class TJvStoredValue : public TCollectionItem {
    K_CLASS(TJvStoredValue, TCollectionItem)
public:
    explicit TJvStoredValue(TCollection* Collection = nullptr);

    void Assign(TPersistent* Source) override;
    AnsiString GetDisplayName() override;
    void WriteToStore();
    void ReadFromStore();

    const AnsiString& GetName() const { return FName; }
    // Raises EJvException "String list does not allow duplicates" when
    // another item has the name (in any case).
    void SetName(const AnsiString& Value);
    const Variant& GetValue() const { return FValue; }
    void SetValue(const Variant& Value) { FValue = Value; }
    const AnsiString& GetKeyString() const { return FKeyString; }
    void SetKeyString(const AnsiString& Value) { FKeyString = Value; }
    // Both handlers get the Variant by reference and may replace it. A change made in OnSave goes
    // to the store but not into FValue, while a change made in OnRestore becomes the new FValue.
    TJvStoredValueEvent OnSave, OnRestore;
    const TJvStoredValueEvent& GetOnSave() const { return OnSave; }
    void SetOnSave(const TJvStoredValueEvent& V) { OnSave = V; }
    const TJvStoredValueEvent& GetOnRestore() const { return OnRestore; }
    void SetOnRestore(const TJvStoredValueEvent& V) { OnRestore = V; }

    static void Published(TPublisher& P);

private:
    TJvFormStorage* Storage() const;
    AnsiString Key() const;
    bool IsValueStored() const;

    AnsiString FName;
    Variant FValue;
    // When not empty, the value is stored as text put through XorTextToHex with this key, whatever
    // its type. The key must be the same on reading, so after a change of key the entries already
    // stored no longer decode to their values.
    AnsiString FKeyString;
};

class TJvStoredValues : public TOwnedCollection {
    K_CLASS(TJvStoredValues, TOwnedCollection)
public:
    explicit TJvStoredValues(TJvFormStorage* AOwner);

    // The cast holds because the constructor passes TJvStoredValue's class to TOwnedCollection as
    // the item class; GetItems relies on the same.
    TJvStoredValue* Add() { return static_cast<TJvStoredValue*>(TCollection::Add()); }
    TJvStoredValue* GetItems(Integer Index) const { return static_cast<TJvStoredValue*>(GetItem(Index)); }
    // The item of that name in any case; -1 / null when none.
    Integer IndexOf(const AnsiString& Name) const;
    TJvStoredValue* GetStoredValue(const AnsiString& Name) const;
    void WriteAll();
    void ReadAll();
    TJvFormStorage* GetStorage() const { return FStorage; }
    const AnsiString& GetStoredValuesPath() const { return FPath; }
    void SetStoredValuesPath(const AnsiString& Value) { FPath = Value; }

private:
    TJvFormStorage* FStorage;
    // Relative to the storage's AppStoragePath. It is kept here once, and TJvFormStorage's
    // StoredValuesPath accessors forward to it, so the items and the component cannot disagree.
    AnsiString FPath;
};

// Adds two kinds of data to the placement: published properties named by "Component.Property"
// lines, and the named values of a collection. Both travel with the placement, as
// WriteLayoutValues and ReadLayoutValues call the base and then handle the two lists.
class TJvFormStorage : public TJvFormPlacement {
    K_CLASS(TJvFormStorage, TJvFormPlacement)
public:
    explicit TJvFormStorage(TComponent* AOwner = nullptr);
    ~TJvFormStorage() override;

    void Loaded() override;
    virtual void WriteStoredProps();
    virtual void ReadStoredProps();

    TStrings* GetStoredProps() const;
    void SetStoredProps(TStrings* Value);
    TJvStoredValues* GetStoredValues() const { return FStoredValues.get(); }
    void SetStoredValues(TJvStoredValues* Value);
    const AnsiString& GetStoredPropsPath() const { return FStoredPropsPath; }
    void SetStoredPropsPath(const AnsiString& Value) { FStoredPropsPath = Value; }
    const AnsiString& GetStoredValuesPath() const { return FStoredValues->GetStoredValuesPath(); }
    void SetStoredValuesPath(const AnsiString& Value) { FStoredValues->SetStoredValuesPath(Value); }

    static void Published(TPublisher& P);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WriteState(TWriter* Writer) override;
    void WriteLayoutValues() override;
    void ReadLayoutValues() override;

private:
    class TStoredPropList;
    // The class is only declared here and defined in the .cpp, so this header needs no string list
    // include. The storage owns the list, and its destructor releases it with Free().
    TStoredPropList* FStoredProps;
    std::unique_ptr<TJvStoredValues> FStoredValues;
    AnsiString FStoredPropsPath;
};
