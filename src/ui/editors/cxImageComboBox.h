// The image combo box: a fixed-list combo whose items each carry a value,
// an image of an image list and a description. The value is the chosen
// item's Value; the editor, its drop-down list and grid cells show the
// item's image and description.
#pragma once

#include "platform/rtl/Collection.h"
#include "platform/vcl/ImgList.h"
#include "ui/editors/cxComboBox.h"

class TcxCustomImageComboBoxProperties;
class TcxFreeNotificator;

class TcxImageComboBoxItem : public TCollectionItem {
    K_CLASS(TcxImageComboBoxItem, TCollectionItem)
public:
    // Takes its own position as image index when the images reach that far.
    explicit TcxImageComboBoxItem(TCollection* Collection = nullptr);
    static void Published(TPublisher& P);
    // Description, image index and value; not Tag.
    void Assign(TPersistent* Source) override;

    const AnsiString& GetDescription() const { return FDescription; }
    void SetDescription(const AnsiString& Value);
    TImageIndex GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(TImageIndex Value);
    const Variant& GetValue() const { return FValue; }
    void SetValue(const Variant& Value);
    bool IsValueStored() const { return !VarIsNull(FValue); }
    Integer Tag = 0;

private:
    AnsiString FDescription;
    TImageIndex FImageIndex = -1;
    Variant FValue = Null();
};

class TcxImageComboBoxItems : public TOwnedCollection {
    K_CLASS(TcxImageComboBoxItems, TOwnedCollection)
public:
    explicit TcxImageComboBoxItems(TPersistent* AOwner);
    void Update(TCollectionItem* Item) override;
    // Null for an item still being built.
    TcxImageComboBoxItem* GetItems(Integer Index) const {
        return dynamic_cast<TcxImageComboBoxItem*>(GetItem(Index));
    }
    TcxImageComboBoxItem* AddItem() { return static_cast<TcxImageComboBoxItem*>(Add()); }
};

enum TcxImageAlign { iaLeft, iaRight };
K_ENUM_INFO(TcxImageAlign, iaLeft, iaRight)

class TcxCustomImageComboBoxProperties : public TcxCustomComboBoxProperties {
    K_CLASS(TcxCustomImageComboBoxProperties, TcxCustomComboBoxProperties)
public:
    // Drawn without an editor (grid cells): the view info and view data its editor uses.
    TClass GetViewInfoClass() override;
public:
    explicit TcxCustomImageComboBoxProperties(TPersistent* AOwner = nullptr);
    ~TcxCustomImageComboBoxProperties() override;
    void Assign(TPersistent* Source) override;
    const TComponentMeta* GetContainerClass() override;
    TcxCustomTextEditViewData* CreateViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;
    TcxCustomTextEditLookupDataClass GetLookupDataClass() override;
    bool IsLookupText(const AnsiString& AText) override { return FindItemByDescription(AText) != nullptr; }
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) override;
    void GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool FullText) override;
    bool IsEditValueValid(Variant& EditValue, bool AEditFocused) override {
        (void)EditValue;
        (void)AEditFocused;
        return true;
    }
    int CanUseDefaultDisplayFormat() override { return 0; }
    int GetEditValueSource(bool Focused) override;
    int GetSpecialFeatures() override;
    void ComponentRemoved(TComponent* AComponent) override;

    // The first item holding Value, nil when none.
    TcxImageComboBoxItem* FindItemByValue(const Variant& Value) const;
    // With ShowDescriptions, the first item of that description in any case.
    TcxImageComboBoxItem* FindItemByDescription(const AnsiString& Text) const;
    // The description a value shows: its item's, else DefaultDescription.
    AnsiString DescriptionOf(const Variant& Value) const;

    TcxImageComboBoxItems* GetItems() const { return FItems; }
    void SetItems(TcxImageComboBoxItems* Value);
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TCustomImageList* GetLargeImages() const { return FLargeImages; }
    void SetLargeImages(TCustomImageList* Value);
    const AnsiString& GetDefaultDescription() const { return FDefaultDescription; }
    void SetDefaultDescription(const AnsiString& Value) { SetField(FDefaultDescription, Value); }
    TImageIndex GetDefaultImageIndex() const { return FDefaultImageIndex; }
    void SetDefaultImageIndex(TImageIndex Value) { SetField(FDefaultImageIndex, Value); }
    TcxImageAlign GetImageAlign() const { return FImageAlign; }
    void SetImageAlign(TcxImageAlign Value) { SetField(FImageAlign, Value); }
    bool GetMultiLineText() const { return FMultiLineText; }
    void SetMultiLineText(bool Value) { SetField(FMultiLineText, Value); }
    bool GetShowDescriptions() const { return FShowDescriptions; }
    void SetShowDescriptions(bool Value) { SetField(FShowDescriptions, Value); }

private:
    template <class T> void SetField(T& Field, const T& Value) {
        if (Field == Value) return;
        Field = Value;
        Changed();
    }
    void ImagesChanged(TObject*) { Changed(); }
    void ImagesFreed(TObject*, TComponent* AComponent) { ComponentRemoved(AComponent); }
    // Moves the change link and the free notification from Old to Value.
    void SwapImages(TCustomImageList*& Field, TChangeLink* Link, TCustomImageList* Value);

    TcxImageComboBoxItems* FItems = nullptr;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FLargeImages = nullptr;
    TChangeLink* FImagesLink = nullptr;
    TChangeLink* FLargeImagesLink = nullptr;
    TcxFreeNotificator* FNotificator = nullptr;
    AnsiString FDefaultDescription;
    TImageIndex FDefaultImageIndex = -1;
    TcxImageAlign FImageAlign = iaLeft;
    bool FMultiLineText = false;
    bool FShowDescriptions = true;
};

class TcxImageComboBoxProperties : public TcxCustomImageComboBoxProperties {
    K_CLASS(TcxImageComboBoxProperties, TcxCustomImageComboBoxProperties)
public:
    explicit TcxImageComboBoxProperties(TPersistent* AOwner = nullptr)
        : TcxCustomImageComboBoxProperties(AOwner) {}
    static void Published(TPublisher& P);
};

class TcxImageComboBoxViewInfo : public TcxCustomTextEditViewInfo {
    K_CLASS(TcxImageComboBoxViewInfo, TcxCustomTextEditViewInfo)
public:
    TcxImageComboBoxViewInfo() = default;
    void Paint(TcxCanvas* ACanvas) override;
    void Assign(TcxContainerViewInfo* Source) override;

    TRect ImageRect{};
    TImageIndex ImageIndex = -1;
    TCustomImageList* Images = nullptr;
    TcxImageAlign ImageAlign = iaLeft;
    bool ShowDescriptions = true;
};

class TcxImageComboBoxViewData : public TcxCustomComboBoxViewData {
    K_CLASS(TcxImageComboBoxViewData, TcxCustomComboBoxViewData)
public:
    using TcxCustomComboBoxViewData::TcxCustomComboBoxViewData;
    TcxCustomImageComboBoxProperties* GetImageProperties() const {
        return static_cast<TcxCustomImageComboBoxProperties*>(Properties);
    }
    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                   TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void ValueToDisplay(const Variant& AEditValue, TcxCustomTextEditViewInfo* AViewInfo) override;
    void DisplayValueToDrawValue(const Variant& ADisplayValue, TcxCustomTextEditViewInfo* AViewInfo) override;
    void GetContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                        const TcxEditSizeProperties& ASizeProperties) override;

private:
    // The item shown: the live editor's chosen one, else the value's.
    TcxImageComboBoxItem* ShownItem(const Variant& AEditValue);
    void ShowItem(TcxImageComboBoxItem* Item, TcxImageComboBoxViewInfo* V);
};

class TcxImageComboBoxListBox : public TcxComboBoxListBox {
    K_CLASS(TcxImageComboBoxListBox, TcxComboBoxListBox)
public:
    explicit TcxImageComboBoxListBox(TComponent* AOwner = nullptr);
    bool DoDrawItem(Integer AIndex, const TRect& R, TOwnerDrawState AState) override;
    int GetItemHeight(int AIndex) override;
    // The widest row: image column and description.
    int GetItemWidth();
    // Measures the rows again, word-wrapped into TextAreaWidth.
    void RemeasureItems();
    // The width a multi-line description wraps into (0: single lines), and
    // whether the list shows its vertical scroll bar; both set while the
    // list measures itself.
    int TextAreaWidth = 0;
    bool HasScrollBar = false;

private:
    TcxCustomImageComboBoxProperties* GetImageProperties() const;
    TCustomImageList* ListImages() const;
};

class TcxImageComboBoxLookupData : public TcxComboBoxLookupData {
    K_CLASS(TcxImageComboBoxLookupData, TcxComboBoxLookupData)
public:
    explicit TcxImageComboBoxLookupData(TPersistent* AOwner = nullptr) : TcxComboBoxLookupData(AOwner) {}
    const TComponentMeta* GetListBoxClass() override;
    // With MultiLineText the rows are measured at the popup's width.
    void GetListSize(int ARoom, int AWidthLimit, TSize& ASize) override;
    void GetItem(int AIndex, AnsiString& AText) override;
    int GetItemCount() override;
    // The current key follows the editor's value.
    void SyncWithEditText() override;
};

class TcxCustomImageComboBox : public TcxCustomComboBox {
    K_CLASS(TcxCustomImageComboBox, TcxCustomComboBox)
public:
    explicit TcxCustomImageComboBox(TComponent* AOwner = nullptr);
    TcxCustomImageComboBoxProperties* GetImageProperties() {
        return static_cast<TcxCustomImageComboBoxProperties*>(GetActiveProperties());
    }

    void ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool AFocused) override;
    void LookupItemToEditValue(int AKey, Variant& AEditValue) override;
    bool IsValidChar(char Key) override { return static_cast<unsigned char>(Key) >= 32; }
    void SynchronizeDisplayValue() override;
    void GetPopupContentSize(TSize& ASize) override;

private:
    void Initialize();
};

class TcxImageComboBox : public TcxCustomImageComboBox {
    K_CLASS(TcxImageComboBox, TcxCustomImageComboBox)
public:
    explicit TcxImageComboBox(TComponent* AOwner = nullptr) : TcxCustomImageComboBox(AOwner) {}
    static void Published(TPublisher& P);
    TcxImageComboBoxProperties* GetImageComboBoxProperties() const {
        return static_cast<TcxImageComboBoxProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetImageComboBoxProperties(TcxImageComboBoxProperties* Value) { SetProperties(Value); }
};
