// The mask modes: the objects that apply an input mask to a text editor.
// The mask editor routes every key, caret move, clipboard operation and value
// conversion through its mode while a mask is set. The mode of a kind:
//   emkStandard   TcxMaskEditStandardMode   (classic mask, cxStandardMask.h)
//   emkRegExpr    TcxMaskEditRegExprMode    (cxRegExprMaskModes.h)
//   emkRegExprEx  TcxMaskEditRegExprExMode  (cxRegExprMaskModes.h)
//
// A key operation answering true lets the key go on to the inner edit
// unchanged; false means the mode handled or refused it. Positions are
// 0-based; "the text" is the inner edit's current text.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

class TcxStandardMask;

enum TcxEditMaskKind { emkStandard, emkRegExpr, emkRegExprEx };
K_ENUM_INFO(TcxEditMaskKind, emkStandard, emkRegExpr, emkRegExprEx)
using TcxEditMask = AnsiString;

K_EXCEPTION(EcxMaskEditError, Exception);

extern const TResStringRec scxMaskEditRegExprError;

// A mask that is empty or made only of #0, TAB, LF, FF, CR and space counts
// as no mask.
bool cxIsEditMaskBlank(const AnsiString& Mask);

// What a mode reads of the mask properties (TcxCustomMaskEditProperties).
class IcxMaskEditModeProperties {
public:
    virtual bool GetBeepOnError() = 0;
    virtual TEditCharCase GetCharCase() = 0;
    virtual bool GetCaseInsensitive() = 0;
    virtual bool GetIgnoreMaskBlank() = 0;
    // The display text of an edit value, as the properties format it.
    virtual void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) = 0;

protected:
    ~IcxMaskEditModeProperties() = default;
};

// What a mode does to its editor (TcxCustomMaskEdit).
class IcxMaskEditModeEditor {
public:
    // The inner edit's current text.
    virtual AnsiString GetModeText() = 0;
    virtual Integer GetSelStart() = 0;
    virtual Integer GetSelLength() = 0;
    // The character index under the caret (the selection's moving end).
    virtual Integer GetCaretCharIndex() = 0;
    // The editor's own setters: they tell the mode (HandleMouseAction).
    virtual void SetSelStart(Integer Value) = 0;
    virtual void SetSelLength(Integer Value) = 0;
    // The inner edit's selection, set directly.
    virtual void SetInnerSelStart(Integer Value) = 0;
    virtual void SetInnerSelLength(Integer Value) = 0;
    // The editor's window exists.
    virtual bool HandleAllocated() = 0;
    virtual bool IsInnerEditMissing() = 0;
    virtual bool IsMasked() = 0;
    // Key-down and character messages the editor sends itself: they get the
    // inner edit's default processing and bypass the mode.
    virtual void SendOwnKeyDown(Word Key) = 0;
    virtual void SendOwnChar(char Ch) = 0;
    virtual void SetInnerEditDisplayValue(const Variant& Value) = 0;
    virtual void SetInternalEditValue(const Variant& Value) = 0;
    virtual bool GetModifiedAfterEnter() = 0;
    virtual void GetDisplayText(AnsiString& Text) = 0;
    virtual Variant GetModeEditValue() = 0;
    virtual bool IsFocused() = 0;
    // Whether Shift was down at the last key-down.
    virtual bool GetShiftHeld() = 0;
    virtual void SetShiftHeld(bool Value) = 0;
    // The display value through the editor's data binding.
    virtual AnsiString GetBindingDisplayValue() = 0;
    virtual void SetBindingDisplayValue(const AnsiString& Value) = 0;

protected:
    ~IcxMaskEditModeEditor() = default;
};

class TcxMaskEditCustomMode : public TObject {
    K_CLASS(TcxMaskEditCustomMode, TObject)
public:
    // Edit is null for a mode that only formats values for display.
    TcxMaskEditCustomMode(IcxMaskEditModeEditor* AEdit, IcxMaskEditModeProperties* AProperties);

    virtual TcxEditMaskKind GetMaskKind() { return emkStandard; }
    virtual void AfterPaste() = 0;
    virtual void CompileMask(const AnsiString& Mask) = 0;
    // The text of an empty value.
    virtual AnsiString GetEmptyString() = 0;
    // The text as shown with blanks and literals.
    virtual AnsiString GetFormattedText(const AnsiString& Text) = 0;
    virtual void GotoEnd() = 0;
    virtual bool IsCursorBegin() = 0;
    virtual bool IsCursorEnd() = 0;
    virtual bool IsFullValid(const AnsiString& Text) = 0;
    // The caret or selection was moved from outside the mode.
    virtual void HandleMouseAction() = 0;
    virtual void BeforePaste() = 0;
    virtual bool PressBackspace() = 0;
    virtual bool PressDelete() = 0;
    virtual bool PressEnd() = 0;
    virtual bool PressHome() = 0;
    virtual bool PressLeft() = 0;
    virtual bool PressRight() = 0;
    virtual bool PressSymbol(char& Key) = 0;
    // The editor's text was replaced from outside.
    virtual void TakeText(const AnsiString& Text) = 0;
    virtual void SyncEditorDisplay();
    virtual void CommitPendingValue() = 0;
    // The value text of a displayed text.
    virtual AnsiString GetTextWithoutBlanks(const AnsiString& Text) = 0;

    void BeepOnInvalid();
    void SetInnerSelLength(Integer Value);
    void SetInnerSelStart(Integer Value);
    bool IsEditReady();

    IcxMaskEditModeEditor* GetEdit() const { return Edit; }
    IcxMaskEditModeProperties* GetProperties() const { return Properties; }
    void SetProperties(IcxMaskEditModeProperties* Value) { Properties = Value; }
    const AnsiString& GetMaskText() const { return MaskText; }

    // Kept for the editor: the case and echo mode the mode was built for and
    // the length of a text about to be pasted (0 otherwise).
    TEditCharCase CaseCopy = ecNormal;
    Integer EchoCopy = 0;
    Integer PendingPaste = 0;

protected:
    AnsiString MaskText;
    IcxMaskEditModeEditor* Edit;
    bool ValuePending = false;
    IcxMaskEditModeProperties* Properties;
};

class TcxMaskEditStandardMode : public TcxMaskEditCustomMode {
    K_CLASS(TcxMaskEditStandardMode, TcxMaskEditCustomMode)
public:
    TcxMaskEditStandardMode(IcxMaskEditModeEditor* AEdit, IcxMaskEditModeProperties* AProperties);
    ~TcxMaskEditStandardMode() override;

    void AfterPaste() override;
    void CompileMask(const AnsiString& Mask) override;
    AnsiString GetEmptyString() override;
    AnsiString GetFormattedText(const AnsiString& Text) override;
    void GotoEnd() override {}
    bool IsCursorBegin() override;
    bool IsCursorEnd() override;
    bool IsFullValid(const AnsiString& Text) override;
    void HandleMouseAction() override;
    void BeforePaste() override;
    bool PressBackspace() override;
    bool PressDelete() override;
    bool PressEnd() override;
    bool PressHome() override;
    bool PressLeft() override;
    bool PressRight() override;
    bool PressSymbol(char& Key) override;
    void TakeText(const AnsiString& Text) override;
    void SyncEditorDisplay() override;
    void CommitPendingValue() override;
    AnsiString GetTextWithoutBlanks(const AnsiString& Text) override;

    TcxStandardMask* GetStandardMask() const { return StandardMask.get(); }

private:
    bool IsLiteralAt(Integer Index) const;

    std::unique_ptr<TcxStandardMask> StandardMask;
    Integer SavedSelStart = 0;
};

// A new mode of the kind (not compiled).
TcxMaskEditCustomMode* cxCreateMaskEditMode(TcxEditMaskKind Kind, IcxMaskEditModeEditor* Edit,
                                            IcxMaskEditModeProperties* Properties);
