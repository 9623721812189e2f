// A view with items for the layout store's tests: the view names and values
// its filter keys itself (as the table view does), its items are published
// properties walked by type information.
#pragma once

#include "GridTestSupport.h"
#include "IniTestSupport.h"
#include "platform/rtl/TypInfo.h"
#include "ui/grid/cxStorage.h"

// A new option needs its name at the same position in TestFilterOptionNames.
enum TTestFilterOption { fcoCaseInsensitive, fcoShowOperatorDescription, fcoSoftNull, fcoSoftCompare };

// An item the store can write without asking it for values: it names its properties, and the
// published getters and setters do the rest.
class TTestItem : public TComponent, public IcxLayoutStorable {
    K_CLASS(TTestItem, TComponent)
public:
    explicit TTestItem(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    static void Published(TPublisher& P);
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // Not reference counted: the item lives as long as its owner or an explicit Free decides,
    // whatever interfaces are held.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void GetStoredObjectName(AnsiString& AName) override { AName = GetName(); }
    bool GetStoredProperties(TStrings* AProperties) override;
    // Left empty because the item's listed properties are all published, so it has no value of its
    // own to hand over.
    void GetStoredPropertyValue(const AnsiString&, Variant&) override {}
    void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) override;

    AnsiString GetCaption() const { return Caption; }
    void SetCaption(const AnsiString& V) { Caption = V; }
    Integer GetWidth() const { return Width; }
    void SetWidth(Integer V) { Width = V; }
    bool GetVisible() const { return Visible; }
    void SetVisible(bool V) { Visible = V; }
    double GetRatio() const { return Ratio; }
    void SetRatio(double V) { Ratio = V; }
    TDateTime GetStamp() const { return Stamp; }
    void SetStamp(TDateTime V) { Stamp = V; }

    AnsiString Caption;
    // The starting values differ from zero here, so a restored 0 or false can be told from an
    // untouched field.
    Integer Width = 64;
    bool Visible = true;
    double Ratio = 0.5;
    TDateTime Stamp = 0;
};

// Stores its own keys by name and keeps its children in Items, which the create and delete calls
// of a restore keep up to date.
class TStoreView : public TTestGridView {
    K_CLASS(TStoreView, TTestGridView)
public:
    explicit TStoreView(TComponent* AOwner = nullptr) : TTestGridView(AOwner) {}
    bool GetStoredProperties(TStrings* AProperties) override;
    void GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) override;
    void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) override;
    void GetStoredChildren(TStringList* AChildren) override;
    // Returns the new item already named and already in Items.
    TObject* CreateStoredChild(const AnsiString& AName, const AnsiString& AClassName) override;
    void DeleteStoredChild(const AnsiString& AName, TObject* AObject) override;

    TTestItem* AddItem(const AnsiString& AName);
    // Plain pointers in the order of adding; the view does not delete them.
    std::vector<TTestItem*> Items;
    bool Footer = false;
    UInt64 FilterOptions = 0;
    // Raw bytes, which is why the stored form is hex text.
    AnsiString Filter;
};

// Shared by the writing and the reading side, so both use the same spelling.
extern const std::vector<AnsiString> TestFilterOptionNames;
