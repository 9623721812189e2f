// The blob editor: a drop-down editor for a large binary value (memo text,
// a picture, an object or opaque bytes). Closed, it shows an icon, a fixed
// caption or the start of the memo text; its popup edits a memo or a
// picture above OK and Cancel buttons and writes the value back when the
// popup closes accepting.
#pragma once

#include "ui/editors/cxDropDownEdit.h"
#include "ui/editors/cxImage.h"
#include "ui/editors/cxMemo.h"
#include "ui/editors/cxPopupEdit.h"

#include <memory>
#include <vector>

class TcxButton;
class TcxCustomBlobEdit;

enum TcxBlobEditKind { bekAuto, bekMemo, bekPict, bekOle, bekBlob };
K_ENUM_INFO(TcxBlobEditKind, bekAuto, bekMemo, bekPict, bekOle, bekBlob)
enum TcxBlobPaintStyle { bpsDefault, bpsIcon, bpsText };
K_ENUM_INFO(TcxBlobPaintStyle, bpsDefault, bpsIcon, bpsText)

// A memo's closed text is cut to this many characters.
constexpr int cxBlobTextLength = 80;

class TcxCustomBlobEditProperties;

// The text a closed blob editor shows for Value (FullText: a memo's whole text).
WideString GetBlobDisplayText(const Variant& Value, TcxCustomBlobEditProperties* Properties, bool FullText);
// The icons of the closed editor, 18 x 16: empty and filled blob, memo,
// picture and object, in that order.
TCustomImageList* GetBlobEditIcons();

class TcxCustomBlobEditProperties : public TcxCustomPopupEditProperties {
    K_CLASS(TcxCustomBlobEditProperties, TcxCustomPopupEditProperties)
public:
    // Drawn without an editor (grid cells): the view info and view data its editor uses.
    TClass GetViewInfoClass() override;
public:
    explicit TcxCustomBlobEditProperties(TPersistent* AOwner = nullptr);
    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;

    int CanUseDefaultDisplayFormat() override { return 0; }
    const TComponentMeta* GetContainerClass() override;
    void GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool FullText) override;
    int GetEditValueSource(bool Focused) override;
    int GetSpecialFeatures() override {
        return GetButtons() && GetButtons()->GetCount() > 0 ? esfButtons : 0;
    }
    bool IsEditValueValid(Variant&, bool) override { return true; }
    bool IsChangeFiredByInnerEdit() override { return false; }
    bool IsDropDownOnClick() override { return true; }
    TcxEditPopupWindowFactory GetPopupWindowClass() override;
    TcxCustomTextEditViewData* CreateViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;

    // bekAuto becomes the bound field's kind, once.
    void ResolveBlobEditKind();

    bool GetAlwaysSaveData() const { return FAlwaysSaveData; }
    void SetAlwaysSaveData(bool Value) { Set(FAlwaysSaveData, Value); }
    TcxBlobEditKind GetBlobEditKind() const { return FBlobEditKind; }
    // The drop-down button for a memo or picture, an ellipsis otherwise.
    void SetBlobEditKind(TcxBlobEditKind Value);
    TcxBlobPaintStyle GetBlobPaintStyle() const { return FBlobPaintStyle; }
    void SetBlobPaintStyle(TcxBlobPaintStyle Value) { Set(FBlobPaintStyle, Value); }
    bool GetMemoAutoReplace() const { return FMemoAutoReplace; }
    void SetMemoAutoReplace(bool Value) { Set(FMemoAutoReplace, Value); }
    TEditCharCase GetMemoCharCase() const { return FMemoCharCase; }
    void SetMemoCharCase(TEditCharCase Value) { Set(FMemoCharCase, Value); }
    int GetMemoMaxLength() const { return FMemoMaxLength; }
    void SetMemoMaxLength(int Value) { Set(FMemoMaxLength, Value < 0 ? 0 : Value); }
    bool GetMemoOEMConvert() const { return FMemoOEMConvert; }
    void SetMemoOEMConvert(bool Value) { Set(FMemoOEMConvert, Value); }
    TScrollStyle GetMemoScrollBars() const { return FMemoScrollBars; }
    void SetMemoScrollBars(TScrollStyle Value) { Set(FMemoScrollBars, Value); }
    bool GetMemoWantReturns() const { return FMemoWantReturns; }
    void SetMemoWantReturns(bool Value) { Set(FMemoWantReturns, Value); }
    bool GetMemoWantTabs() const { return FMemoWantTabs; }
    void SetMemoWantTabs(bool Value) { Set(FMemoWantTabs, Value); }
    bool GetMemoWordWrap() const { return FMemoWordWrap; }
    void SetMemoWordWrap(bool Value) { Set(FMemoWordWrap, Value); }
    bool GetPictureAutoSize() const { return FPictureAutoSize; }
    void SetPictureAutoSize(bool Value) { Set(FPictureAutoSize, Value); }
    const AnsiString& GetPictureFilter() const { return FPictureFilter; }
    void SetPictureFilter(const AnsiString& Value) { FPictureFilter = Value; }
    TGraphicClass GetPictureGraphicClass() const { return FPictureGraphicClass; }
    AnsiString GetPictureGraphicClassName() const;
    void SetPictureGraphicClassName(const AnsiString& Value);
    bool IsPictureGraphicClassNameStored();
    TcxImageTransparency GetPictureTransparency() const { return FPictureTransparency; }
    void SetPictureTransparency(TcxImageTransparency Value) { Set(FPictureTransparency, Value); }
    bool GetShowExPopupItems() const { return FShowExPopupItems; }
    void SetShowExPopupItems(bool Value) { Set(FShowExPopupItems, Value); }
    bool GetShowPicturePopup() const { return FShowPicturePopup; }
    void SetShowPicturePopup(bool Value) { Set(FShowPicturePopup, Value); }

    TcxImageAssignPictureEvent OnAssignPicture;

private:
    void ReadIsPictureGraphicClassNameEmpty(TReader* Reader);
    void WriteIsPictureGraphicClassNameEmpty(TWriter* Writer);

    bool FAlwaysSaveData = true;
    TcxBlobEditKind FBlobEditKind = bekAuto;
    TcxBlobPaintStyle FBlobPaintStyle = bpsIcon;
    bool FMemoAutoReplace = false;
    TEditCharCase FMemoCharCase = ecNormal;
    int FMemoMaxLength = 0;
    bool FMemoOEMConvert = false;
    TScrollStyle FMemoScrollBars = ssNone;
    bool FMemoWantReturns = true, FMemoWantTabs = true, FMemoWordWrap = true;
    bool FPictureAutoSize = true;
    AnsiString FPictureFilter;
    TGraphicClass FPictureGraphicClass = nullptr;
    TcxImageTransparency FPictureTransparency = gtDefault;
    bool FShowExPopupItems = true, FShowPicturePopup = true;
};

class TcxBlobEditProperties : public TcxCustomBlobEditProperties {
    K_CLASS(TcxBlobEditProperties, TcxCustomBlobEditProperties)
public:
    explicit TcxBlobEditProperties(TPersistent* AOwner = nullptr) : TcxCustomBlobEditProperties(AOwner) {}
    static void Published(TPublisher& P);
};

class TcxBlobEditViewInfo : public TcxCustomTextEditViewInfo {
    K_CLASS(TcxBlobEditViewInfo, TcxCustomTextEditViewInfo)
public:
    TcxBlobEditViewInfo() = default;
    void Paint(TcxCanvas* ACanvas) override;
    void Assign(TcxContainerViewInfo* Source) override;
    bool NeedShowHintAt(TcxCanvas*, TPoint, AnsiString&, bool&, TRect&, const TRect&) override {
        return false;
    }

    int IconIndex = -1;
    TRect IconRect{};
    bool PopupOpen = false;
};

class TcxBlobEditViewData : public TcxCustomDropDownEditViewData {
    K_CLASS(TcxBlobEditViewData, TcxCustomDropDownEditViewData)
public:
    using TcxCustomDropDownEditViewData::TcxCustomDropDownEditViewData;
    TcxCustomBlobEditProperties* GetBlobProperties() const {
        return static_cast<TcxCustomBlobEditProperties*>(Properties);
    }
    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                   TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void ValueToDisplay(const Variant& AEditValue, TcxCustomTextEditViewInfo* AViewInfo) override;
    void GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                            const TcxEditSizeProperties& ASizeProperties) override;
};

// The popup memo and picture: keys that close the popup come first.
// The drop-down window: a character that opens it may replace the memo's text.
class TcxBlobEditPopupWindow : public TcxPopupEditPopupWindow {
    K_CLASS(TcxBlobEditPopupWindow, TcxPopupEditPopupWindow)
public:
    explicit TcxBlobEditPopupWindow(TControl* AOwnerControl) : TcxPopupEditPopupWindow(AOwnerControl) {}
    void SendChar(char C) override;
};

class TcxPopupMemo : public TcxMemo {
    K_CLASS(TcxPopupMemo, TcxMemo)
public:
    explicit TcxPopupMemo(TComponent* AOwner = nullptr) : TcxMemo(AOwner) {}
    TcxCustomBlobEdit* BlobEdit = nullptr;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
};

class TcxPopupImage : public TcxImage {
    K_CLASS(TcxPopupImage, TcxImage)
public:
    explicit TcxPopupImage(TComponent* AOwner = nullptr) : TcxImage(AOwner) {}
    TcxCustomBlobEdit* BlobEdit = nullptr;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
};

class TcxCustomBlobEdit : public TcxCustomPopupEdit {
    K_CLASS(TcxCustomBlobEdit, TcxCustomPopupEdit)
public:
    explicit TcxCustomBlobEdit(TComponent* AOwner = nullptr);
    ~TcxCustomBlobEdit() override;
    TcxCustomBlobEditProperties* GetProperties() {
        return static_cast<TcxCustomBlobEditProperties*>(GetActiveProperties());
    }

    bool NeedsInnerEdit() override { return false; }
    void SynchronizeDisplayValue() override { UpdateStateAtCursor(false); }
    void SynchronizeEditValue() override {}
    void GetDisplayText(AnsiString& Text) override;
    bool CanDropDown() override;
    void DoInitPopup() override;
    TWinControl* GetPopupFocusedControl() override;
    void GetPopupContentSize(TSize& ASize) override;
    void SetupPopupWindow() override;
    void PropertiesChanged(TObject* Sender) override;
    // Only a memo has a text: the open popup's, else the value's whole text.
    void GetTextForLookup(AnsiString& Text) override;
    bool SetTextFromLookup(const AnsiString& Text) override;
    void SetEditingText(const AnsiString& Text) override;
    // An open popup's memo and buttons follow the editor's font and colour.
    void ContainerStyleChanged(TObject* Sender) override;
    TcxCustomEditViewData* CreateViewData() override;

    virtual void PreparePopupControls();
    virtual void FreePopupControls();
    virtual void PopupEditorEditing(TObject* Sender, bool& CanEdit);

    // Closes the popup from a key of the popup editor: accepting unless
    // ACancel, or when closing without either and AlwaysSaveData is off.
    void ClosePopupBy(int AModalResult);
    TcxCustomEdit* GetPopupEditor() const { return FPopupEditor; }
    TcxButton* GetOKButton() const { return FOKButton; }
    TcxButton* GetCancelButton() const { return FCancelButton; }
    int GetPopupButtonWidth() const { return FPopupButtonWidth; }
    TGraphicClass GetLastGraphicClass() const { return FLastGraphicClass; }

protected:
    void PopupWindowClosed(TObject* Sender) override;

private:
    void EnableOKButton(TObject* Sender);
    void ButtonClick(TObject* Sender);

    TcxCustomEdit* FPopupEditor = nullptr;
    TcxButton* FOKButton = nullptr;
    TcxButton* FCancelButton = nullptr;
    int FPopupButtonWidth = 0;
    TGraphicClass FLastGraphicClass = nullptr;
    // Popup controls of a closed popup: a key handler of one of them may
    // still be running, so they are freed at the next opening or with the editor.
    std::vector<std::unique_ptr<TControl>> FClosedControls;
    // How the popup is closing: mrOk, mrCancel or mrNone (a click outside).
    int FModalResult = 0;
};

class TcxBlobEdit : public TcxCustomBlobEdit {
    K_CLASS(TcxBlobEdit, TcxCustomBlobEdit)
public:
    explicit TcxBlobEdit(TComponent* AOwner = nullptr) : TcxCustomBlobEdit(AOwner) {}
    static void Published(TPublisher& P);
    TcxBlobEditProperties* GetBlobProperties() const {
        return static_cast<TcxBlobEditProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetBlobProperties(TcxBlobEditProperties* Value) { SetProperties(Value); }
};
