// The mask editor: the text editor with an input mask. The properties hold
// the mask (text and kind); a mode object of the kind applies it: every key,
// caret move, clipboard operation and value conversion goes through the
// mode while a mask is set, and the editor is a plain text editor while the
// mask is blank.
#pragma once

#include "ui/editframework/cxMaskEditModes.h"
#include "ui/editframework/cxTextEdit.h"

#include <memory>

class TcxCustomMaskEditProperties : public TcxCustomTextEditProperties, public IcxMaskEditModeProperties {
    K_CLASS(TcxCustomMaskEditProperties, TcxCustomTextEditProperties)
public:
    explicit TcxCustomMaskEditProperties(TPersistent* AOwner = nullptr);
    ~TcxCustomMaskEditProperties() override;
    void Assign(TPersistent* Source) override;

    // The stored mask; for the standard kind a blank one gives way to the
    // default-values provider's (the bound field's).
    AnsiString GetEditMask();
    // Compiles Value first: a mask that does not compile raises and the old
    // one stays.
    void SetEditMask(const AnsiString& Value);
    bool IsEditMaskStored() { return !FEditMask.empty(); }
    bool IsMasked();
    TcxEditMaskKind GetMaskKind() const { return FMaskKind; }
    void SetMaskKind(TcxEditMaskKind Value);
    bool GetCaseInsensitive() override { return FCaseInsensitive; }
    void SetCaseInsensitive(bool Value);
    bool GetIgnoreMaskBlank() override { return FIgnoreMaskBlank; }
    void SetIgnoreMaskBlank(bool Value) { FIgnoreMaskBlank = Value; }
    bool GetAlwaysShowBlanksAndLiterals() const { return FAlwaysShowBlanksAndLiterals; }
    void SetAlwaysShowBlanksAndLiterals(bool Value);
    // The text the editor shows for an empty value under the current mask.
    const AnsiString& GetEmptyString() const { return FEmptyString; }
    void SetEmptyString(const AnsiString& Value) { FEmptyString = Value; }
    // The stored mask text, set without compiling or notifying.
    void StoreEditMask(const AnsiString& Value) { FEditMask = Value; }

    // --- IcxMaskEditModeProperties
    bool GetBeepOnError() override { return BeepOnError; }
    TEditCharCase GetCharCase() override { return TcxCustomTextEditProperties::GetCharCase(); }

    // --- text properties
    void SetCharCase(TEditCharCase Value) override;
    void SetMaxLength(int Value) override;
    const TComponentMeta* GetContainerClass() override;
    int CanUseDefaultDisplayFormat() override { return IsMasked() ? 0 : cxDisplayFormatFromProvider; }
    bool IsEditValueValid(Variant& EditValue, bool AEditFocused) override;
    bool UseLookupData() override;
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) override;
    void ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText, bool& Error,
                              TObject* AEdit) override;

private:
    // The display mode for the current mask and kind; nullptr without a mask.
    TcxMaskEditCustomMode* GetDisplayMode();

    AnsiString FEditMask;
    TcxEditMaskKind FMaskKind = emkStandard;
    bool FCaseInsensitive = true;
    bool FIgnoreMaskBlank = false;
    bool FAlwaysShowBlanksAndLiterals = false;
    AnsiString FEmptyString;
    std::unique_ptr<TcxMaskEditCustomMode> FDisplayMode;
};

class TcxMaskEditProperties : public TcxCustomMaskEditProperties {
    K_CLASS(TcxMaskEditProperties, TcxCustomMaskEditProperties)
public:
    explicit TcxMaskEditProperties(TPersistent* AOwner = nullptr) : TcxCustomMaskEditProperties(AOwner) {}
    static void Published(TPublisher& P);
};

class TcxCustomMaskEdit : public TcxCustomTextEdit, public IcxMaskEditModeEditor {
    K_CLASS(TcxCustomMaskEdit, TcxCustomTextEdit)
public:
    explicit TcxCustomMaskEdit(TComponent* AOwner = nullptr);
    TcxCustomMaskEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass);
    ~TcxCustomMaskEdit() override;

    TcxCustomMaskEditProperties* GetMaskProperties() {
        return static_cast<TcxCustomMaskEditProperties*>(GetActiveProperties());
    }
    TcxMaskEditCustomMode* GetMaskMode() const { return FMaskMode.get(); }
    // The text of an empty value under the mask; empty without one.
    AnsiString GetEmptyString();
    const AnsiString& GetUnmaskedText() const { return FUnmaskedText; }

    // --- IcxMaskEditModeEditor
    AnsiString GetModeText() override;
    Integer GetSelStart() override { return TcxCustomTextEdit::GetSelStart(); }
    Integer GetSelLength() override { return TcxCustomTextEdit::GetSelLength(); }
    Integer GetCaretCharIndex() override { return TcxCustomTextEdit::GetCaretCharIndex(); }
    void SetSelStart(Integer Value) override;
    void SetSelLength(Integer Value) override;
    void SetInnerSelStart(Integer Value) override;
    void SetInnerSelLength(Integer Value) override;
    bool HandleAllocated() override { return TcxCustomTextEdit::HandleAllocated(); }
    bool IsInnerEditMissing() override { return TcxCustomTextEdit::IsInnerEditMissing(); }
    bool IsMasked() override { return GetMaskProperties()->IsMasked(); }
    void SendOwnKeyDown(Word Key) override;
    void SendOwnChar(char Ch) override;
    void SetInnerEditDisplayValue(const Variant& Value) override {
        TcxCustomTextEdit::SetInnerEditDisplayValue(Value);
    }
    void SetInternalEditValue(const Variant& Value) override { TcxCustomEdit::SetInternalEditValue(Value); }
    bool GetModifiedAfterEnter() override { return TcxCustomEdit::GetModifiedAfterEnter(); }
    void GetDisplayText(AnsiString& Text) override { TcxCustomTextEdit::GetDisplayText(Text); }
    Variant GetModeEditValue() override { return GetEditValue(); }
    bool IsFocused() override { return IsEditFocused(); }
    bool GetShiftHeld() override { return FShiftHeld; }
    void SetShiftHeld(bool Value) override { FShiftHeld = Value; }
    AnsiString GetBindingDisplayValue() override;
    void SetBindingDisplayValue(const AnsiString& Value) override;

    // --- the text editor's operations
    void InternalSetDisplayValue(const Variant& Value) override;
    void ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool AFocused) override;
    void ChangeHandler(TObject* Sender) override;
    void GetTextForLookup(AnsiString& Text) override;
    bool SetTextFromLookup(const AnsiString& Text) override;
    void SynchronizeDisplayValue() override;
    void SetSelText(const AnsiString& Value) override;
    void PasteFromClipboard() override;
    void CutToClipboard() override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    void DoEditKeyPress(char& Key) override;
    void DoEditKeyUp(Word& Key, TShiftState Shift) override;
    void PropertiesChanged(TObject* Sender) override;
    void RepositoryItemChanged() override;

protected:
    void Loaded() override;
    void DblClick() override;
    void DoEnter() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

private:
    void Initialize();
    AnsiString InnerText();
    // Runs an own message past the mode.
    void SendOwnMessage(UINT Msg, WPARAM WParam);

    std::unique_ptr<TcxMaskEditCustomMode> FMaskMode;
    bool FSendingOwnKey = false;
    bool FShiftHeld = false;
    AnsiString FUnmaskedText;
};

class TcxMaskEdit : public TcxCustomMaskEdit {
    K_CLASS(TcxMaskEdit, TcxCustomMaskEdit)
public:
    explicit TcxMaskEdit(TComponent* AOwner = nullptr) : TcxCustomMaskEdit(AOwner) {}
    static void Published(TPublisher& P);
    TcxMaskEditProperties* GetMaskEditProperties() const {
        return static_cast<TcxMaskEditProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetMaskEditProperties(TcxMaskEditProperties* Value) { SetProperties(Value); }
};
