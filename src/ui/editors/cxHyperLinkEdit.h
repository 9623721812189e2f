// The hyperlink edit: a text editor whose text is a link, drawn underlined
// in LinkColor. A double click, a single click with SingleClick, or the
// StartKey shortcut fires OnStartClick or hands the text, unchanged, to the
// shell to open.
#pragma once

#include "ui/editframework/cxTextEdit.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/editframework/cxTextEditViewInfo.h"

class TcxCustomHyperLinkEditProperties : public TcxCustomTextEditProperties {
    K_CLASS(TcxCustomHyperLinkEditProperties, TcxCustomTextEditProperties)
public:
    // Drawn without an editor (grid cells): the view info and view data its editor uses.
    TClass GetViewInfoClass() override;
public:
    explicit TcxCustomHyperLinkEditProperties(TPersistent* AOwner = nullptr);
    void Assign(TPersistent* Source) override;
    const TComponentMeta* GetContainerClass() override;
    TcxCustomTextEditViewData* CreateViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;
    // Bit 0: a cell takes a hot state under the mouse.
    int GetSpecialFeatures() override;

    bool GetSingleClick() const { return FSingleClick; }
    void SetSingleClick(bool Value);
    TColor GetLinkColor() const { return FLinkColor; }
    void SetLinkColor(TColor Value);

    TNotifyEvent OnStartClick;
    TShortCut StartKey = 16397;

private:
    bool FSingleClick = false;
    TColor FLinkColor = 0xFF0000;
};

class TcxHyperLinkEditProperties : public TcxCustomHyperLinkEditProperties {
    K_CLASS(TcxHyperLinkEditProperties, TcxCustomHyperLinkEditProperties)
public:
    explicit TcxHyperLinkEditProperties(TPersistent* AOwner = nullptr)
        : TcxCustomHyperLinkEditProperties(AOwner) {}
    static void Published(TPublisher& P);
};

class TcxHyperLinkEditViewInfo : public TcxCustomTextEditViewInfo {
    K_CLASS(TcxHyperLinkEditViewInfo, TcxCustomTextEditViewInfo)
public:
    TcxHyperLinkEditViewInfo() = default;
    bool HasHotButton() const override;
    // With SingleClick every point counts as a button point.
    bool IsPointInButtons(TPoint P) const override;
    void AdjustTextFont(TFont* AFont) override;

    TColor LinkColor = 0xFF0000;
    bool SingleClick = false;
    // The owner draws the cell selected: the link takes the text colour.
    bool DrawnSelected = false;
};

class TcxHyperLinkEditViewData : public TcxCustomTextEditViewData {
    K_CLASS(TcxHyperLinkEditViewData, TcxCustomTextEditViewData)
public:
    using TcxCustomTextEditViewData::TcxCustomTextEditViewData;
    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                   TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    // Set by an owner that draws the cell selected.
    bool DrawnSelected = false;
};

class TcxCustomHyperLinkEdit : public TcxCustomTextEdit {
    K_CLASS(TcxCustomHyperLinkEdit, TcxCustomTextEdit)
public:
    explicit TcxCustomHyperLinkEdit(TComponent* AOwner = nullptr);
    TcxCustomHyperLinkEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass);
    TcxCustomHyperLinkEditProperties* GetHyperLinkProperties() {
        return static_cast<TcxCustomHyperLinkEditProperties*>(GetActiveProperties());
    }

    // OnStartClick, else the shell opens the display text unless it is blank;
    // when nothing opens it the user is told so.
    virtual void DoStartClick();

    void AdjustInnerEditAppearance() override;
    void SelectAll() override;
    void ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) override;
    TCursor GetSavedCursor() const { return FSavedCursor; }

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter(TControl* AControl) override;
    void MouseLeave(TControl* AControl) override;

private:
    void Initialize();
    void PutHandCursor();
    bool InClient(int X, int Y);

    TCursor FSavedCursor = crDefault;
};

class TcxHyperLinkEdit : public TcxCustomHyperLinkEdit {
    K_CLASS(TcxHyperLinkEdit, TcxCustomHyperLinkEdit)
public:
    explicit TcxHyperLinkEdit(TComponent* AOwner = nullptr) : TcxCustomHyperLinkEdit(AOwner) {}
    static void Published(TPublisher& P);
    TcxHyperLinkEditProperties* GetHyperLinkEditProperties() const {
        return static_cast<TcxHyperLinkEditProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetHyperLinkEditProperties(TcxHyperLinkEditProperties* Value) { SetProperties(Value); }
};
