// The MRU edit: a combo box whose lookup items are the texts most recently
// posted or left behind, newest first, at most MaxItemCount of them. An
// ellipsis button beside the drop-down button fires OnButtonClick.
#pragma once

#include "ui/editors/cxComboBox.h"

class TcxCustomMRUEditProperties : public TcxCustomComboBoxProperties {
    K_CLASS(TcxCustomMRUEditProperties, TcxCustomComboBoxProperties)
public:
    explicit TcxCustomMRUEditProperties(TPersistent* AOwner = nullptr);
    void Assign(TPersistent* Source) override;
    const TComponentMeta* GetContainerClass() override;
    // The ellipsis button while it shows, else the drop-down button.
    int GetGlyphButtonIndex() override { return FGlyphButtonIndex; }
    // The items learned in a cell outlive it in the column's properties.
    void CopyRuntimeDataTo(TcxCustomEditProperties* Properties) override;

    int GetMaxItemCount() const { return FMaxItemCount; }
    // Below 0 is stored as 0 (no limit).
    void SetMaxItemCount(int Value);
    bool GetShowEllipsis() const { return FShowEllipsis; }
    void SetShowEllipsis(bool Value);
    // Drops the oldest items beyond MaxItemCount.
    void TrimItems();

    // Fired by the ellipsis button; hides the base's indexed event.
    TNotifyEvent OnButtonClick;

private:
    int FMaxItemCount = 0;
    bool FShowEllipsis = true;
    int FGlyphButtonIndex = 0;
};

class TcxMRUEditProperties : public TcxCustomMRUEditProperties {
    K_CLASS(TcxMRUEditProperties, TcxCustomMRUEditProperties)
public:
    explicit TcxMRUEditProperties(TPersistent* AOwner = nullptr) : TcxCustomMRUEditProperties(AOwner) {}
    static void Published(TPublisher& P);
};

class TcxCustomMRUEdit : public TcxCustomComboBox {
    K_CLASS(TcxCustomMRUEdit, TcxCustomComboBox)
public:
    explicit TcxCustomMRUEdit(TComponent* AOwner = nullptr);
    TcxCustomMRUEditProperties* GetMRUProperties() {
        return static_cast<TcxCustomMRUEditProperties*>(GetActiveProperties());
    }
    TcxMRUEditProperties* GetProperties() const {
        return static_cast<TcxMRUEditProperties*>(TcxCustomEdit::GetProperties());
    }

    // Moves Text to the top of the items, or puts it there.
    virtual void AddItem(const AnsiString& Text);

    void BeginPostEditValue() override;
    bool Deactivate() override;
    void DoButtonClick(int AButtonIndex) override;
    void PropertiesChanged(TObject* Sender) override;
    const AnsiString& GetTextOnEnter() const { return FTextOnEnter; }

protected:
    void DoEnter() override;

private:
    AnsiString FTextOnEnter;
};
