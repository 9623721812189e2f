// The button group: a group box whose items each get a child button, laid
// out in columns filled top to bottom, with the arrow keys moving the focus
// between them. The buttons themselves and their metrics are a
// descendant's (the radio group's).
#pragma once

#include "platform/rtl/Collection.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/editors/cxGroupBox.h"

#include <vector>

class TcxCustomButtonGroup;

class TcxGroupBoxButtonViewInfo : public TcxEditButtonViewInfo {
    K_CLASS(TcxGroupBoxButtonViewInfo, TcxEditButtonViewInfo)
public:
    TcxGroupBoxButtonViewInfo() = default;
    void Assign(TPersistent* Source) override;
    AnsiString Caption;
    int Column = 0, Row = 0;
};

class TcxButtonGroupItem : public TCollectionItem {
    K_CLASS(TcxButtonGroupItem, TCollectionItem)
public:
    explicit TcxButtonGroupItem(TCollection* Collection = nullptr);
    ~TcxButtonGroupItem() override;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    const AnsiString& GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);

private:
    void Notify(int Action);
    AnsiString FCaption;
    bool FEnabled = true;
};

// What a pending item notification says: 0 added, 1 deleted, 2 changed.
constexpr int cxItemAdded = 0, cxItemDeleted = 1, cxItemChanged = 2;

class TcxButtonGroupItems : public TOwnedCollection {
    K_CLASS(TcxButtonGroupItems, TOwnedCollection)
public:
    TcxButtonGroupItems(TPersistent* AOwner, TCollectionItemClass AItemClass);
    void Update(TCollectionItem* Item) override;
    virtual void NotifyItemChanged(int Index, int Action);
    TcxButtonGroupItem* GetItems(Integer Index) const {
        return dynamic_cast<TcxButtonGroupItem*>(GetItem(Index));
    }
    int ChangedItemIndex = -1;
    int ChangedItemAction = cxItemChanged;
    bool IsNotifying = false;
};

class TcxCustomButtonGroupProperties : public TcxCustomGroupBoxProperties {
    K_CLASS(TcxCustomButtonGroupProperties, TcxCustomGroupBoxProperties)
public:
    explicit TcxCustomButtonGroupProperties(TPersistent* AOwner = nullptr);
    ~TcxCustomButtonGroupProperties() override;
    void Assign(TPersistent* Source) override;
    virtual TcxButtonGroupItems* CreateItems();
    // The columns actually used: as many as the rows need.
    virtual int GetColumnCount();

    int GetColumns() const { return FColumns; }
    // 0 or below is taken as 1.
    void SetColumns(int Value);
    TcxButtonGroupItems* GetItems() const { return FItems; }
    void SetItems(TcxButtonGroupItems* Value) { FItems->Assign(Value); }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

protected:
    // For a descendant whose constructor makes its own collection.
    void ReplaceItems(TcxButtonGroupItems* Value);

private:
    int FColumns = 1;
    TcxButtonGroupItems* FItems = nullptr;
    bool FWordWrap = false;
};

struct TcxButtonMetrics {
    int CaptionWidthCorrection = 0;
    int MeasureWidthCorrection = 0;
    int GlyphCaptionSpace = 0;
    int AutoWidthCorrection = 0;
    int FirstColumnIndent = 0;
    int BoundsWidthCorrection = 0;
    int ColumnSpace = 0;
    int GlyphWidth = 0, GlyphHeight = 0;
};

class TcxButtonGroupViewInfo : public TcxGroupBoxViewInfo {
    K_CLASS(TcxButtonGroupViewInfo, TcxGroupBoxViewInfo)
public:
    TcxButtonGroupViewInfo() = default;
    TcxEditButtonViewInfo* CreateButtonViewInfo() override { return new TcxGroupBoxButtonViewInfo(); }
    TcxGroupBoxButtonViewInfo* GetGroupButton(int I) const {
        return static_cast<TcxGroupBoxButtonViewInfo*>(ButtonsInfo[I]);
    }
    TRect ExtraRect{};
};

class TcxButtonGroupViewData : public TcxGroupBoxViewData {
    K_CLASS(TcxButtonGroupViewData, TcxGroupBoxViewData)
public:
    using TcxGroupBoxViewData::TcxGroupBoxViewData;
    TcxCustomButtonGroupProperties* GetGroupProperties() const {
        return static_cast<TcxCustomButtonGroupProperties*>(Properties);
    }
    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                   TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void CalculateButtonsViewInfo(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                                  TShiftState AShift, TcxCustomEditViewInfo* AViewInfo,
                                  bool AIsMouseEvent) override;
    // The size the items need: their columns side by side and their rows,
    // or the rows word-wrapped captions take in a given width.
    void GetEditConstantPartSize(TcxCanvas* ACanvas, const TcxEditSizeProperties& ASizeProperties,
                                 TSize& ASize, TcxCustomEditViewInfo* AViewInfo, int& ACorrection) override;
    virtual void CalculateButtonsBounds(TcxButtonGroupViewInfo* AViewInfo);
    virtual void PrepareButtonsViewInfo(TcxButtonGroupViewInfo* AViewInfo);
    // 1697 with word wrap in an automatic height, else 609.
    virtual int GetDrawTextFlags();
    // The radio group's values; without a canvas only the placing ones.
    virtual void GetButtonMetrics(bool AMeasuring, TcxCanvas* ACanvas, TcxButtonMetrics& AMetrics) {
        (void)AMeasuring;
        (void)ACanvas;
        AMetrics = TcxButtonMetrics{};
    }
    virtual void GetExtraRect(TRect& R) { R = TRect{}; }
    virtual void CalculateButtonNativeState(TcxButtonGroupViewInfo* AViewInfo,
                                            TcxGroupBoxButtonViewInfo* AButton) {
        (void)AViewInfo;
        (void)AButton;
    }
    bool AutoHeight = false;
};

class TcxCustomButtonGroup : public TcxCustomGroupBox {
    K_CLASS(TcxCustomButtonGroup, TcxCustomGroupBox)
public:
    TcxCustomButtonGroup(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass);
    ~TcxCustomButtonGroup() override;
    TcxCustomButtonGroupProperties* GetGroupProperties() {
        return static_cast<TcxCustomButtonGroupProperties*>(GetActiveProperties());
    }

    TcxGroupBoxViewData* NewViewData() override;
    bool RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent) override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    void PropertiesChanged(TObject* Sender) override;
    // The buttons follow the style (their look goes with the border).
    void ContainerStyleChanged(TObject* Sender) override;
    // The group counts as focused while one of its buttons is.
    bool Focused() override;
    // A focused group leaves the tab order to its buttons.
    void GetTabOrderList(std::vector<TWinControl*>& List) override;
    void EnabledChanged() override;
    // A click that opens the group in a cell presses the button under it.
    void ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) override;
    // Only while an accelerator moves the focus in.
    bool IsContainerClass() override { return GetIsAccelCharHandling(); }

    virtual void PlaceButtonControls();
    // One button control owned by the group; it joins ButtonControls.
    virtual TWinControl* CreateButton() = 0;
    virtual void InitializeButton(TWinControl* AButton);
    virtual void AdjustButtonCount(int ACount);
    virtual void SynchronizeButtons();
    // Whether a device context is one of the buttons' own.
    virtual bool IsButtonDC(HDC ADC) {
        (void)ADC;
        return false;
    }

    std::vector<TWinControl*>& GetButtonControls() { return FButtonControls; }

protected:
    void CreateHandle() override;
    // Only a themed stand-alone group draws under its buttons.
    void WndProc(TMessage& Message) override;

private:
    std::vector<TWinControl*> FButtonControls;
    // Set once the group's own construction is done.
    bool FConstructed = false;
};
