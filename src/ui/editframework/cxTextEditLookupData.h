// A text editor's position in its lookup items: the chosen item (the
// current key), completion of typed prefixes, stepping by item and by page,
// and the optional drop-down list that shows the items.
#pragma once

#include "platform/rtl/Interfaces.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/foundation/cxClasses.h"
#include "ui/foundation/cxCustomInnerListBox.h"

class TcxCustomTextEdit;
class TcxCustomEditListBox;

// Where Go steps to.
enum TcxEditLookupDataGoDirection { egdBegin, egdEnd, egdNext, egdPrev, egdPageUp, egdPageDown };

// The lookup data as the text and drop-down editors drive it.
class IcxTextEditLookupData : public virtual IInterface {
    K_INTERFACE(IcxTextEditLookupData, "{F49C5F08-7758-4362-A360-1DF02354E708}")
    virtual bool AdjustListSize(TSize& ASize) = 0;
    virtual void SyncListToCurrentKey() = 0;
    virtual void BeforeOwnerDestroy() = 0;
    virtual void BeforeListShow() = 0;
    virtual void AfterListShow(const AnsiString& AText) = 0;
    virtual bool HasItemText(const AnsiString& AText) = 0;
    virtual TWinControl* GetList() = 0;
    virtual Variant GetCurrentKey() = 0;
    virtual AnsiString GetItemText(const Variant& AKey) = 0;
    virtual TNotifyEvent GetOnCurrentKeyChanged() = 0;
    virtual TNotifyEvent GetOnSelectItem() = 0;
    // The list's size in ASize: ARoom is the height the popup may take,
    // AWidthLimit the width it may not pass (0: none).
    virtual void GetListSize(int ARoom, int AWidthLimit, TSize& ASize) = 0;
    virtual void Go(TcxEditLookupDataGoDirection ADirection, bool ACircular) = 0;
    virtual void DropDown(TWinControl* AParent) = 0;
    virtual bool IsEmpty() = 0;
    virtual bool IsMouseOverList(TPoint P) = 0;
    virtual bool Locate(AnsiString& AText, AnsiString& ATail, bool ANext) = 0;
    virtual void PositionList(const TRect& R) = 0;
    virtual void ListChanged() = 0;
    virtual void SelectListItem() = 0;
    virtual void SelectItem(const Variant& AKey) = 0;
    virtual void SetOnCurrentKeyChanged(const TNotifyEvent& Value) = 0;
    virtual void SetOnSelectItem(const TNotifyEvent& Value) = 0;
    virtual void SyncWithEditText() = 0;
};

class TcxCustomTextEditLookupData : public TcxInterfacedPersistent, public IcxTextEditLookupData {
public:
    using MetaType = TcxCustomTextEditLookupDataMeta;
    K_CLASS(TcxCustomTextEditLookupData, TcxInterfacedPersistent)
public:
    // AOwner is the editor.
    explicit TcxCustomTextEditLookupData(TPersistent* AOwner = nullptr);
    ~TcxCustomTextEditLookupData() override;

    virtual void GetItem(int AIndex, AnsiString& AText);
    virtual int GetItemCount();
    virtual const TComponentMeta* GetListBoxClass() { return nullptr; }
    virtual void HandleListSelectionChange(TObject* Sender);
    virtual bool Locate(AnsiString& AText, AnsiString& ATail, bool ANext, bool AResetOnMismatch);
    virtual void SyncListItemCount();

    // --- IcxTextEditLookupData
    bool AdjustListSize(TSize& ASize) override {
        (void)ASize;
        return true;
    }
    void SyncListToCurrentKey() override { SetListItemIndex(FCurrentKey); }
    void BeforeOwnerDestroy() override {}
    void BeforeListShow() override {}
    void AfterListShow(const AnsiString& AText) override { (void)AText; }
    bool HasItemText(const AnsiString& AText) override;
    TWinControl* GetList() override;
    Variant GetCurrentKey() override { return Variant(FCurrentKey); }
    AnsiString GetItemText(const Variant& AKey) override;
    TNotifyEvent GetOnCurrentKeyChanged() override { return FOnCurrentKeyChanged; }
    TNotifyEvent GetOnSelectItem() override { return FOnSelectItem; }
    void GetListSize(int ARoom, int AWidthLimit, TSize& ASize) override {
        (void)ARoom;
        (void)AWidthLimit;
        ASize = TSize{0, 0};
    }
    void Go(TcxEditLookupDataGoDirection ADirection, bool ACircular) override;
    void DropDown(TWinControl* AParent) override;
    bool IsEmpty() override { return GetItemCount() == 0; }
    bool IsMouseOverList(TPoint P) override;
    bool Locate(AnsiString& AText, AnsiString& ATail, bool ANext) override {
        return Locate(AText, ATail, ANext, false);
    }
    void PositionList(const TRect& R) override;
    void ListChanged() override { SyncListItemCount(); }
    void SelectListItem() override;
    void SelectItem(const Variant& AKey) override;
    void SetOnCurrentKeyChanged(const TNotifyEvent& Value) override { FOnCurrentKeyChanged = Value; }
    void SetOnSelectItem(const TNotifyEvent& Value) override { FOnSelectItem = Value; }
    void SyncWithEditText() override;

    TPersistent* GetOwner() override { return FOwner; }
    TcxCustomTextEdit* GetEdit() const;
    TcxCustomTextEditProperties* GetProperties();
    // A stamp of the current key that changes whenever the key does (the
    // item index here; lookup editors whose keys are values give their own).
    virtual int GetCurrentKeyIndex() const { return FCurrentKey; }
    // -1 to the item count - 1: the key and the list's highlight.
    void SetCurrentKey(int AKey);
    int GetItemIndex() const { return FItemIndex; }
    void SetListItemIndex(int AIndex);
    TcxCustomEditListBox* GetListBox() const { return FList; }

private:
    void DoSelectItem() {
        if (FOnSelectItem) FOnSelectItem(this);
    }
    AnsiString OwnerText();

    TPersistent* FOwner;
    int FCurrentKey = -1;
    int FItemIndex = -1;
    TcxCustomEditListBox* FList = nullptr;
    TNotifyEvent FOnCurrentKeyChanged;
    TNotifyEvent FOnSelectItem;
};

// The owner-drawn list that shows lookup items in a drop-down, with hot
// tracking.
class TcxCustomEditListBox : public TcxCustomInnerListBox {
    K_CLASS(TcxCustomEditListBox, TcxCustomInnerListBox)
public:
    explicit TcxCustomEditListBox(TComponent* AOwner = nullptr);

    // True when the item is drawn by a descendant.
    virtual bool DoDrawItem(Integer AIndex, const TRect& R, TOwnerDrawState AState);
    using TCustomListBox::GetHeight;
    virtual int GetHeight(int AItemCount) { return AItemCount * GetItemHeight(-1); }
    virtual void GetItem(Integer AIndex, AnsiString& AText) { AText = GetItems()->Get(AIndex); }
    using TCustomListBox::GetItemHeight;
    virtual int GetItemHeight(int AIndex);
    virtual void RecreateWindowIfNeeded() {}
    bool IsVisible();
    void SetItemCount(int N);
    void RecreateWindow() { RecreateWnd(); }
    // The item index; tells OnSelectionChanged.
    void SetItemIndex(Integer Value);

    bool HotTrack = true;
    TNotifyEvent OnSelectionChanged;

protected:
    void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) override;
    void MeasureItem(Integer Index, Integer& Height) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Click() override;
    // A wheel turn the list box leaves scrolls it by the system's lines.
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    // A shown list paints its selection as focused without taking the focus.
    void CMShowingChanged(TMessage& M) override;
};
