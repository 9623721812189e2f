// The colour combo box: a fixed-list combo box whose value is a colour. Its
// list holds the recently used colours above the colour items; a colour box
// is drawn beside (or instead of) the colour's name, colours are named by a
// convention or written as RGB, hexadecimal or integer text, the list can be
// filled from built-in colour tables, and an extra button opens the colour
// dialog to add a colour of one's own.
#pragma once

#include "platform/rtl/Collection.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxExtEditUtils.h"

#include <vector>

enum TcxColorBoxAlign { cbaLeft, cbaRight };
// The macro names the enumerators again in their declared order, so a new alignment has to be
// added on both lines. The same goes for the enums below.
K_ENUM_INFO(TcxColorBoxAlign, cbaLeft, cbaRight)
enum TcxColorNamingConvention { cxncNone, cxncCorvane, cxncHTML4, cxncX11 };
K_ENUM_INFO(TcxColorNamingConvention, cxncNone, cxncCorvane, cxncHTML4, cxncX11)
enum TcxColorPrepareList { cxplNone, cxplCorvane, cxplHTML4, cxplX11, cxplX11Ordered };
// cxplX11Ordered is the one list setting with no naming convention to match it: it differs from
// cxplX11 in the order of the rows.
K_ENUM_INFO(TcxColorPrepareList, cxplNone, cxplCorvane, cxplHTML4, cxplX11, cxplX11Ordered)
enum TcxColorValueFormat { cxcvRGB, cxcvHexadecimal, cxcvInteger };
K_ENUM_INFO(TcxColorValueFormat, cxcvRGB, cxcvHexadecimal, cxcvInteger)
enum TcxDefaultColorStyle { cxdcClear, cxdcColor, cxdcHatched, cxdcText, cxdcCustom };
K_ENUM_INFO(TcxDefaultColorStyle, cxdcClear, cxdcColor, cxdcHatched, cxdcText, cxdcCustom)
enum TcxColorComboStyle { cxccsComboList, cxccsComboEdit };
K_ENUM_INFO(TcxColorComboStyle, cxccsComboList, cxccsComboEdit)
enum TcxColorDialogType { cxcdtDefault, cxcdtCustom };
K_ENUM_INFO(TcxColorDialogType, cxcdtDefault, cxcdtCustom)

using TcxSelectCustomColorEvent =
    TMethodPtr<void(TObject* Sender, TColor& AColor, AnsiString& AColorDescription, bool& AddToList)>;
using TcxNamingConventionEvent =
    TMethodPtr<void(TObject* Sender, TColor AColor, AnsiString& AColorDescription)>;
using TcxGetDefaultColorEvent = TMethodPtr<void(TObject* Sender, TColor& AColor)>;

// One entry of a built-in colour table.
struct TcxColorTableEntry {
    // A plain pointer that owns nothing. The text has to outlive the table, which a string literal
    // does.
    const char* Name;
    // Red sits in the low byte. The colour 0x0000FF is therefore red, and the three value formats
    // write it as "255.0.0", "FF0000" and "255".
    TColor Color;
};
// The platform, HTML, alphabetical X11 and ordered X11 tables.
const std::vector<TcxColorTableEntry>& GetColorTable(TcxColorPrepareList AList);
// A colour's value as text: red, green and blue in decimal joined by ".", as six
// hexadecimal digits red first, or the colour's own integer.
AnsiString GetColorValueText(TColor AColor, TcxColorValueFormat AFormat);
// The text of a colour: its name in the convention's table, else its value as text.
AnsiString GetColorName(TColor AColor, const AnsiString& ADescription, TcxColorNamingConvention AConvention,
                        TcxColorValueFormat AFormat);

// The extern is needed because a const at namespace level is otherwise private to each source
// file, and the resource text would then have no single shared address.
extern const TResStringRec cxSColorComboBoxDefaultDescription;

// A fresh item is black, has no description and counts as custom. Code that wants an item to be
// treated as built-in has to clear the flag itself.
class TcxColorComboBoxItem : public TCollectionItem {
    K_CLASS(TcxColorComboBoxItem, TCollectionItem)
public:
    explicit TcxColorComboBoxItem(TCollection* Collection = nullptr) : TCollectionItem(Collection) {}
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    const AnsiString& GetDescription() const { return FDescription; }
    void SetDescription(const AnsiString& Value);
    bool GetIsCustomColor() const { return FIsCustomColor; }
    // Just the flag is written here. Nothing is reported to the collection, so setting it does not
    // by itself refresh a list.
    void SetIsCustomColor(bool Value) { FIsCustomColor = Value; }

private:
    TColor FColor = clBlack;
    AnsiString FDescription;
    bool FIsCustomColor = true;
};

// The properties hold two of these, one for the items and one for the recent colours, so a change
// to a method here affects both lists.
class TcxColorComboBoxItems : public TOwnedCollection {
    K_CLASS(TcxColorComboBoxItems, TOwnedCollection)
public:
    explicit TcxColorComboBoxItems(TPersistent* AOwner);
    TcxColorComboBoxItem* GetItem(int Index) const {
        // The cast is not checked at run time. It relies on the collection holding colour items
        // and nothing else.
        return static_cast<TcxColorComboBoxItem*>(TCollection::GetItem(Index));
    }
    virtual TcxColorComboBoxItem* FindColorItem(TColor AColor);
    virtual TcxColorComboBoxItem* AddColor(TColor AColor, const AnsiString& ADescription);
    virtual TcxColorComboBoxItem* InsertColor(int AIndex, TColor AColor, const AnsiString& ADescription);
    virtual void Move(int CurIndex, int NewIndex);
    virtual void ClearNonCustom();
    int IndexOfColor(TColor AColor) const;
    TColor GetColor(int AIndex, TColor ADefault) const;

protected:
    // Item points to the entry that changed, or is null when the collection as a whole changed, as
    // after an insertion or a deletion. An override has to accept both.
    void Update(TCollectionItem* Item) override;
};

// Holds the settings and both colour lists, and translates between positions, colours and texts.
// The display methods take the edit value as an argument and do not ask an editor for it, so they
// also serve cells that are drawn without one.
class TcxCustomColorComboBoxProperties : public TcxCustomComboBoxProperties {
    K_CLASS(TcxCustomColorComboBoxProperties, TcxCustomComboBoxProperties)
public:
    // Drawn without an editor (grid cells): the view info and view data its editor uses.
    TClass GetViewInfoClass() override;
public:
    explicit TcxCustomColorComboBoxProperties(TPersistent* AOwner = nullptr);
    ~TcxCustomColorComboBoxProperties() override;
    void Assign(TPersistent* Source) override;
    void Changed() override;
    void DefineProperties(TFiler* Filer) override;
    const TComponentMeta* GetContainerClass() override;
    TcxCustomTextEditViewData* CreateViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;
    TcxCustomTextEditLookupDataClass GetLookupDataClass() override;
    void GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool FullText) override;
    int GetSpecialFeatures() override;
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) override;
    void CopyRuntimeDataTo(TcxCustomEditProperties* Properties) override;
    int GetGlyphButtonIndex() override;
    int GetEditValueSource(bool Focused) override {
        (void)Focused;
        // The answer does not depend on the focus.
        return 0;
    }
    // The edit value is a colour number; the name or RGB text is a way of showing it.
    bool IsEditValueNumeric() override { return true; }

    // --- list positions: the recent colours first, then the items
    TColor GetColorByIndex(int AIndex);
    int IndexOfColor(TColor AColor);
    // Takes the raw edit value, which as a Variant can also be null or empty, whereas IndexOfColor
    // needs an actual colour.
    int IndexOfValue(const Variant& AValue);
    AnsiString GetDescriptionByIndex(int AIndex);
    AnsiString GetItemText(int AIndex);
    // Both results come back through the reference parameters, so one call yields a colour and a
    // text that belong together.
    void GetColorAndText(const Variant& AValue, TColor& AColor, AnsiString& AText);
    // The two lists share one run of positions. With 3 recent colours and 16 items the count is
    // 19, positions 0 to 2 are recent colours and position 3 is the first item. Adding a recent
    // colour therefore shifts the position of each item, so a stored position does not stay valid.
    int GetListCount() { return FMRUColors->GetCount() + FItems->GetCount(); }

    // 0 nothing done, 1 moved to the front, 2 added, 3 deleted.
    virtual int AddMRUColor(TColor AColor);
    // Shares the result codes above, so a caller can tell a removal (3) from a colour that was not
    // in the list (0).
    virtual int DeleteMRUColor(TColor AColor);
    virtual void ClearMRUColors();
    // AColor carries a value in as well as out, like the parameter of OnGetDefaultColor, so a
    // handler that does nothing leaves the proposed colour in place.
    virtual void DoGetDefaultColor(TColor& AColor);

    bool GetAllowSelectColor() const { return FAllowSelectColor; }
    void SetAllowSelectColor(bool Value);
    TcxColorComboStyle GetColorComboStyle() const { return FColorComboStyle; }
    void SetColorComboStyle(TcxColorComboStyle Value) { Set(FColorComboStyle, Value); }
    TcxColorBoxAlign GetColorBoxAlign() const { return FColorBoxAlign; }
    void SetColorBoxAlign(TcxColorBoxAlign Value) { Set(FColorBoxAlign, Value); }
    TColor GetColorBoxFrameColor() const { return FColorBoxFrameColor; }
    void SetColorBoxFrameColor(TColor Value) { Set(FColorBoxFrameColor, Value); }
    int GetColorBoxWidth() const { return FColorBoxWidth; }
    // A negative width is stored as 0, so SetColorBoxWidth(-5) gives a box of no width and not a
    // rectangle turned inside out.
    void SetColorBoxWidth(int Value) { Set(FColorBoxWidth, Value < 0 ? 0 : Value); }
    TcxColorDialogType GetColorDialogType() const { return FColorDialogType; }
    void SetColorDialogType(TcxColorDialogType Value) { Set(FColorDialogType, Value); }
    TcxColorValueFormat GetColorValueFormat() const { return FColorValueFormat; }
    void SetColorValueFormat(TcxColorValueFormat Value) { Set(FColorValueFormat, Value); }
    TColor GetDefaultColor() const { return FDefaultColor; }
    void SetDefaultColor(TColor Value) { Set(FDefaultColor, Value); }
    const AnsiString& GetDefaultDescription() const { return FDefaultDescription; }
    void SetDefaultDescription(const AnsiString& Value) { Set(FDefaultDescription, Value); }
    bool IsDefaultDescriptionStored() const;
    TcxDefaultColorStyle GetDefaultColorStyle() const { return FDefaultColorStyle; }
    void SetDefaultColorStyle(TcxDefaultColorStyle Value) { Set(FDefaultColorStyle, Value); }
    bool GetShowDescriptions() const { return FShowDescriptions; }
    void SetShowDescriptions(bool Value) { Set(FShowDescriptions, Value); }
    // The Byte type caps the setting at 255 recent colours, and a new object starts with 10.
    Byte GetMaxMRUColors() const { return FMaxMRUColors; }
    void SetMaxMRUColors(Byte Value);
    TcxColorNamingConvention GetNamingConvention() const { return FNamingConvention; }
    void SetNamingConvention(TcxColorNamingConvention Value) { Set(FNamingConvention, Value); }
    TcxColorPrepareList GetPrepareList() const { return FPrepareList; }
    void SetPrepareList(TcxColorPrepareList Value) { Set(FPrepareList, Value); }
    TcxColorComboBoxItems* GetItems() const { return FItems; }
    void SetItems(TcxColorComboBoxItems* Value);
    // There is no setter to go with this. The recent colours are changed through the collection
    // itself or through the add, delete and clear methods above.
    TcxColorComboBoxItems* GetMRUColors() const { return FMRUColors; }
    const AnsiString& GetPrepareInfo() const { return FPrepareInfo; }
    void SetPrepareInfo(const AnsiString& Value);
    bool GetChangeLock() const { return FChangeLock; }

    TcxSelectCustomColorEvent OnSelectCustomColor;
    // The handler gets the colour by value and the description by reference: it can rename a
    // colour but not replace it. OnSelectCustomColor passes both by reference and so allows both.
    TcxNamingConventionEvent OnNamingConvention;
    TNotifyEvent OnAddedMRUColor, OnDeletedMRUColor;
    TcxGetDefaultColorEvent OnGetDefaultColor;

private:
    void TrimMRU();
    void ReadItems(TReader* Reader);
    void WriteItems(TWriter* Writer);
    void ReadPrepareInfo(TReader* Reader);
    void WritePrepareInfo(TWriter* Writer);

    // Neither list pointer has an initial value here, so the constructor has to set both before
    // anything calls GetListCount, which follows them without a null check.
    TcxColorComboBoxItems* FItems;
    TcxColorComboBoxItems* FMRUColors;
    bool FChangeLock = false;
    bool FAllowSelectColor = false;
    TcxColorComboStyle FColorComboStyle = cxccsComboEdit;
    TcxColorBoxAlign FColorBoxAlign = cbaLeft;
    TColor FColorBoxFrameColor = clBtnShadow;
    int FColorBoxWidth = 30;
    TcxColorDialogType FColorDialogType = cxcdtDefault;
    TcxColorValueFormat FColorValueFormat = cxcvRGB;
    TColor FDefaultColor = clWindow;
    AnsiString FDefaultDescription;
    TcxDefaultColorStyle FDefaultColorStyle = cxdcColor;
    bool FShowDescriptions = true;
    Byte FMaxMRUColors = 10;
    // Stored apart from FPrepareList, so the names shown and the colours listed can come from
    // different tables.
    TcxColorNamingConvention FNamingConvention = cxncCorvane;
    TcxColorPrepareList FPrepareList = cxplCorvane;
    AnsiString FPrepareInfo;
};

// Adds no state of its own to the base, just the published properties. Another descendant can
// publish a different selection and keep the same behaviour.
class TcxColorComboBoxProperties : public TcxCustomColorComboBoxProperties {
    K_CLASS(TcxColorComboBoxProperties, TcxCustomColorComboBoxProperties)
public:
    explicit TcxColorComboBoxProperties(TPersistent* AOwner = nullptr)
        : TcxCustomColorComboBoxProperties(AOwner) {}
    static void Published(TPublisher& P);
};

class TcxColorComboBoxLookupData : public TcxComboBoxLookupData {
    K_CLASS(TcxColorComboBoxLookupData, TcxComboBoxLookupData)
public:
    explicit TcxColorComboBoxLookupData(TPersistent* AOwner = nullptr) : TcxComboBoxLookupData(AOwner) {}
    // The list box asks for row text here, and the base also measures this text to find the widest
    // row, so what is drawn and what is measured agree.
    void GetItem(int AIndex, AnsiString& AText) override;
    // The base sizes the popup from this count and shows scroll bars when it exceeds the drop-down
    // rows. It has to match the positions GetItem accepts.
    int GetItemCount() override;
    // The class returned has to descend from TcxComboBoxListBox. GetComboList casts to that type,
    // and with any other list it yields null and the list size becomes zero.
    const TComponentMeta* GetListBoxClass() override;
    // The base calls this after activation and after changes of the text, so it has to cope with a
    // text that matches no item.
    void SyncWithEditText() override;
    virtual int SelectMRUColor(TColor AColor);
    TcxCustomColorComboBoxProperties* GetColorProperties();
};

class TcxCustomColorComboBoxListBox : public TcxComboBoxListBox {
    K_CLASS(TcxCustomColorComboBoxListBox, TcxComboBoxListBox)
public:
    explicit TcxCustomColorComboBoxListBox(TComponent* AOwner = nullptr) : TcxComboBoxListBox(AOwner) {}
    // True tells the caller that the row has been drawn; the base returns false when it has no
    // draw handler to call.
    bool DoDrawItem(Integer AIndex, const TRect& R, TOwnerDrawState AState) override;
    int GetItemHeight(int AIndex) override;
    using TcxComboBoxListBox::GetHeight;
    // Gives the height of the first AItemCount rows together. The using line above keeps the
    // GetHeight without parameters visible, which this overload would otherwise hide.
    int GetHeight(int AItemCount) override;

protected:
    // The base version swallows one move while the editor's mouse lock is set. An override that
    // does not call it has to handle the lock itself.
    void MouseMove(TShiftState Shift, int X, int Y) override;
};

// The fields are public so that the view data can fill them before Paint reads them. Their
// starting values equal the defaults of the matching properties, such as a width of 30 and a box
// on the left.
class TcxCustomColorComboBoxViewInfo : public TcxCustomTextEditViewInfo {
    K_CLASS(TcxCustomColorComboBoxViewInfo, TcxCustomTextEditViewInfo)
public:
    TcxCustomColorComboBoxViewInfo() = default;
    void Paint(TcxCanvas* ACanvas) override;

    // The braces make this an empty rectangle until a layout has been calculated.
    TRect ColorBoxRect{};
    TcxColorBoxAlign ColorBoxAlign = cbaLeft;
    int ColorBoxWidth = 30;
    TColor ColorBoxFrameColor = clBtnShadow;
    bool ShowDescriptions = true;
    TcxDefaultColorStyle DefaultColorStyle = cxdcColor;
    TColor BkColor = clWindow;
    TColor ColorValue = clWindow;
    // A separate flag is needed because no TColor can mean "none": ColorValue starts as clWindow,
    // which is also a colour a user may choose.
    bool HasColor = false;
    bool DrawFocus = false;
};

class TcxCustomColorComboBoxViewData : public TcxCustomComboBoxViewData {
    K_CLASS(TcxCustomColorComboBoxViewData, TcxCustomComboBoxViewData)
public:
    using TcxCustomComboBoxViewData::TcxCustomComboBoxViewData;
    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                   TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                            const TcxEditSizeProperties& ASizeProperties) override;
    virtual void InitColorBoxViewInfo(TcxCustomColorComboBoxViewInfo* AViewInfo);
    TcxCustomColorComboBoxProperties* GetColorProperties() const {
        // Unchecked, so this view data must be created for colour combo box properties and no
        // others.
        return static_cast<TcxCustomColorComboBoxProperties*>(Properties);
    }

    // Empty until a value is assigned, so a reader has to accept the case of no value.
    Variant EditValue;
    // The editor's current list position; -1 none or not an editor's view data.
    int CurrentItem = -1;
    bool PopupOpen = false;
};

// The editor keeps its colour in FColorValue beside the edit value held by the base. The overrides
// that set or convert values are where the two meet, so a change to one path has to be carried
// over to the other.
class TcxCustomColorComboBox : public TcxCustomComboBox {
    K_CLASS(TcxCustomColorComboBox, TcxCustomComboBox)
public:
    explicit TcxCustomColorComboBox(TComponent* AOwner = nullptr);
    TcxCustomColorComboBoxProperties* GetProperties() {
        // Goes through GetActiveProperties, unlike the next getter, so the two should not be taken
        // to return the same object.
        return static_cast<TcxCustomColorComboBoxProperties*>(GetActiveProperties());
    }
    TcxColorComboBoxProperties* GetColorComboBoxProperties() {
        // The qualified name is needed because the GetProperties above hides the one of the base.
        // The cast holds for editors created with TcxColorComboBoxProperties.
        return static_cast<TcxColorComboBoxProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetColorComboBoxProperties(TcxColorComboBoxProperties* Value) { SetProperties(Value); }
    TcxColorComboBoxLookupData* GetColorLookupData() const;

    TColor GetColorValue() const { return FColorValue; }
    void SetColorValue(TColor Value);
    // A new editor starts with clWindow, so a form can leave that value out and still get it back
    // on loading, while clBlack, for example, is stored. This comparison and the initial value of
    // FColorValue have to change together.
    bool IsColorValueStored() const { return FColorValue != clWindow; }
    int GetCurrentItem();

    virtual void SelectCustomColor();
    virtual void AddToMRUAndSelect(TColor AColor);
    virtual void ClearColor();
    // Selects a list position; the modified flag is cleared when it changed the item.
    void SelectPosition(int APosition);

    // The list box calls this with true on a mouse release, after it has selected the row, so the
    // new selection is in place when this runs.
    void CloseUp(bool AAccept) override;
    void ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool AFocused) override;
    void LookupItemToEditValue(int AKey, Variant& AEditValue) override;
    void SynchronizeDisplayValue() override;
    void DoButtonClick(int AButtonIndex) override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    bool IsValidChar(char Key) override;
    bool Focused() override;
    void InternalSetEditValue(const Variant& Value, bool AValidateEditValue) override;
    void PropertiesChanged(TObject* Sender) override;
    // The popup window does not ask for this size once the user has resized it; the dragged size
    // then counts.
    void GetPopupContentSize(TSize& ASize) override;
    TcxCustomEditViewData* CreateViewData() override;
    void InitializeViewData(TcxCustomEditViewData* AViewData) override;
    bool GetDialogOpen() const { return FDialogOpen; }

protected:
    void Loaded() override;

private:
    TColor FColorValue = clWindow;
    TColor FRememberedColor = clWindow;
    bool FPropertiesChanging = false;
    bool FDialogOpen = false;
};

class TcxColorComboBox : public TcxCustomColorComboBox {
    K_CLASS(TcxColorComboBox, TcxCustomColorComboBox)
public:
    explicit TcxColorComboBox(TComponent* AOwner = nullptr) : TcxCustomColorComboBox(AOwner) {}
    static void Published(TPublisher& P);
};
