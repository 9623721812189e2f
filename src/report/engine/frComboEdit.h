// TfrComboEdit: a simple combo (an edit) with a small glyph button at its
// right end. Enter and Esc in the edit reach the form first as dialog keys,
// so that its default and cancel buttons act.
#pragma once

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

class TBitmap;
class TfrSpeedButton;

class TfrComboEdit : public TComboBox {
    K_CLASS(TfrComboEdit, TComboBox)
public:
    explicit TfrComboEdit(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);

    TBitmap* GetGlyph() const;
    void SetGlyph(TBitmap* Value);
    bool GetButtonEnabled() const { return FButtonEnabled; }
    void SetButtonEnabled(bool Value);
    AnsiString GetButtonHint() const;
    void SetButtonHint(const AnsiString& Value);
    TNotifyEvent GetOnButtonClick() const { return FOnButtonClick; }
    void SetOnButtonClick(const TNotifyEvent& Value) { FOnButtonClick = Value; }
    TfrSpeedButton* GetButton() const { return FButton; }
    TPanel* GetPanel() const { return FPanel; }

    void EditWndProc(TMessage& Message) override;

protected:
    void PlaceInner() override;
    void CMEnabledChanged(TMessage& M) override;

private:
    void ButtonClick(TObject* Sender);
    TPanel* FPanel = nullptr;
    TfrSpeedButton* FButton = nullptr;
    bool FButtonEnabled = true;
    TNotifyEvent FOnButtonClick;
};
