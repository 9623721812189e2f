// The calculator and the calc edit. The calculator is a control of 27
// painted buttons around an arithmetic engine; it has no display of its
// own: the calc edit's drop-down variant writes every number straight into
// the editor's text.
#pragma once

#include "ui/editors/cxPopupEdit.h"
#include "ui/foundation/cxControl.h"

// The calculator declared below points to its edit and the edit points back to its calculator, so
// this name has to be known before either class is complete.
class TcxCustomCalcEdit;

// Button indexes; 27 is "none".
enum : int {
    // The order is fixed by use as an array index: a value from 0 to 26 selects an entry of the
    // calculator's FButtons.
    cbBack,
    cbCancelEntry,
    cbClear,
    cbMC,
    cbMR,
    cbMS,
    cbMPlus,
    // The digits run without gaps, so digit d is cbNum0 + d: cbNum0 is 7, 5 is button 12, and
    // cbNum9 is 16. Inserting a name before this one without moving cbNum9 breaks that sum.
    cbNum0,
    cbNum9 = 16,
    cbSign = 17,
    cbDecimal,
    cbDiv,
    cbMul,
    cbSub,
    cbAdd,
    cbSqrt,
    cbPercent,
    cbRev,
    cbEqual,
    cbNone
};
// Has to stay equal to cbNone, which is thereby the first index past the end of the button array.
constexpr int cxCalcButtonCount = 27;

using TcxCalcButtonClickEvent = TMethodPtr<void(TObject* Sender, int& Button)>;

// The state of one painted button. It is plain data and no window control, so pressing, disabling
// and hit testing are left to the calculator.
struct TcxCalcButton {
    AnsiString Caption;
    TColor FontColor = clBlack;
    // Empty until a layout fills it in, and an empty rectangle contains no point.
    TRect Bounds{};
    bool Down = false;
    // Kept as the negative so that a default-built button starts out enabled.
    bool Disabled = false;
};

// The engine reads and writes its number as text through the virtual pair GetDisplay and
// SetDisplay, while memory, operand and pending operator live in private fields. A descendant
// supplies the display by overriding that pair.
class TcxCustomCalculator : public TcxControl {
    K_CLASS(TcxCustomCalculator, TcxControl)
public:
    explicit TcxCustomCalculator(TComponent* AOwner = nullptr);

    // --- the engine
    int ButtonAtPoint(int X, int Y) const;
    void PressButton(int B);
    void ReleaseButton(int B);
    void InvalidateButton(int B);
    void ExecuteButton(int B);
    Extended GetDisplayNumber();
    // A value that is not finite puts the calculator into its error state.
    void SetDisplayNumber(Extended V);
    void CopyDisplay();
    void PasteDisplay();
    void UpdateMemoryButtons();
    void LayoutButtons();
    void UpdateMetrics(int W, int H);

    virtual TcxLookAndFeelPainterClass GetButtonPainter();
    // Here and in SetDisplay the defaults stand for an absent display: a read gives empty text and
    // a write is dropped. Override both together, or what is written cannot be read back.
    virtual void GetDisplay(AnsiString& Text) { Text.clear(); }
    virtual void SetDisplay(const AnsiString& Text) { (void)Text; }
    virtual void HidePopup();

    // Goes through the virtual GetDisplay, so the text comes from the descendant's display. On the
    // plain class it is empty.
    AnsiString GetDisplayText() {
        AnsiString T;
        GetDisplay(T);
        return T;
    }
    // There is no range check: B must be 0 to 26. Test for cbNone first, since 27 would index past
    // the array.
    const TcxCalcButton& GetButton(int B) const { return FButtons[B]; }
    int GetCalcState() const { return FCalcState; }
    Extended GetCalcMemory() const { return FCalcMemory; }
    int GetLastOperator() const { return FLastOperator; }
    int GetBtnWidth() const { return FBtnWidth; }
    int GetBtnHeight() const { return FBtnHeight; }
    int GetWideBtnWidth() const { return FWideBtnWidth; }
    int GetHGap() const { return FHGap; }
    int GetVGap() const { return FVGap; }
    int GetCalcFontSize() const { return FCalcFontSize; }
    int GetCalculatorWidth() const { return FCalculatorWidth; }
    int GetCalculatorHeight() const { return FCalculatorHeight; }
    bool GetAutoFontSize() const { return FAutoFontSize; }
    void SetAutoFontSize(bool Value);
    bool GetBeepOnError() const { return FBeepOnError; }
    // Like the other inline setters here, this one only stores the value. It asks for no layout or
    // repaint, unlike what a reader of the paired getter might expect.
    void SetBeepOnError(bool Value) { FBeepOnError = Value; }
    Byte GetPrecision() const { return FPrecision; }
    void SetPrecision(Byte Value) { FPrecision = Value; }
    bool GetFocusRectVisible() const { return FFocusRectVisible; }
    void SetFocusRectVisible(bool Value) { FFocusRectVisible = Value; }
    TBorderStyle GetCalcBorderStyle() const { return FCalcBorderStyle; }
    void SetCalcBorderStyle(TBorderStyle Value) { FCalcBorderStyle = Value; }
    bool GetIsPopupCalculator() const { return FIsPopupCalculator; }
    int GetKeyButton() const { return FKeyButton; }

    TNotifyEvent OnDisplayChange;
    TcxCalcButtonClickEvent OnCalcButtonClick;
    TNotifyEvent OnCalcError;
    TNotifyEvent OnResult;
    TNotifyEvent OnHidePopup;

    // The key and character maps of the buttons (cbNone when none).
    static int KeyToButton(Word Key, TShiftState Shift);
    static int CharToButton(char C);

protected:
    void Paint() override;
    void CreateParams(TCreateParams& Params) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave(TControl* AControl) override;
    void Resize() override;
    void FocusChanged() override;
    void FontChanged() override;
    // The control works out its own button layout from its size, so it has nothing to scroll.
    bool NeedsScrollBars() override { return false; }
    void SetEnabled(bool Value) override;

    // Protected rather than private so that a descendant can turn it on; in the base class it
    // starts as false.
    bool FIsPopupCalculator = false;

private:
    void ResetEngine();
    void ClearAll();
    void BeginNumber();
    void ShowError();
    void TrackButton(int X, int Y);
    void StopTracking();
    // Names the four operators one by one instead of testing a range, so it keeps working if the
    // enum is reordered. cbEqual and cbPercent are not arithmetic here.
    bool IsArithmetic(int B) const { return B == cbDiv || B == cbMul || B == cbSub || B == cbAdd; }

    TcxCalcButton FButtons[cxCalcButtonCount];
    bool FAutoFontSize = true;
    bool FBeepOnError = true;
    TBorderStyle FCalcBorderStyle = bsNone;
    bool FFocusRectVisible = true;
    Byte FPrecision = 15;
    int FCalcFontSize = 8;
    int FBtnWidth = 28, FBtnHeight = 22, FWideBtnWidth = 47, FHGap = 3, FVGap = 3;
    int FCalculatorWidth = 198, FCalculatorHeight = 131;
    Extended FCalcMemory = 0, FOperand = 0;
    // Starts as cbEqual, which IsArithmetic rejects, so a new calculator has no arithmetic
    // operator waiting for its second operand.
    int FLastOperator = cbEqual;
    int FCalcState = 0;
    // All three hold button indexes and use cbNone for "no button", so each needs that test before
    // it is used on FButtons.
    int FTrackedButton = cbNone, FHighlightedButton = cbNone, FKeyButton = cbNone;
    bool FMouseTracking = false;
    bool FResizing = false;
};

// The calculator shown in the edit's drop-down. It overrides the display pair and key handling,
// and reaches the editor through OwnerEdit.
class TcxPopupCalculator : public TcxCustomCalculator {
    K_CLASS(TcxPopupCalculator, TcxCustomCalculator)
public:
    explicit TcxPopupCalculator(TComponent* AOwner = nullptr);
    TcxLookAndFeelPainterClass GetButtonPainter() override;
    void GetDisplay(AnsiString& Text) override;
    void SetDisplay(const AnsiString& Text) override;
    // Null until it is set from outside. The class declares no destructor that would free it: the
    // pointer is a link, not ownership.
    TcxCustomCalcEdit* OwnerEdit = nullptr;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
};

// Holds one flag per property that tells whether it was assigned, not the property's value.
class TcxCalcEditPropertiesValues : public TcxTextEditPropertiesValues {
    K_CLASS(TcxCalcEditPropertiesValues, TcxTextEditPropertiesValues)
public:
    void Assign(TPersistent* Source) override;
    // The inherited flags are cleared first and then the one added here. A flag added to this
    // class needs its own line, or it would survive the reset.
    void ResetAssigned() override {
        TcxTextEditPropertiesValues::ResetAssigned();
        Precision = false;
    }
    // True when the precision was assigned; the number itself is in the properties' FPrecision.
    bool Precision = false;
};

class TcxCustomCalcEditProperties : public TcxCustomPopupEditProperties {
    K_CLASS(TcxCustomCalcEditProperties, TcxCustomPopupEditProperties)
public:
    explicit TcxCustomCalcEditProperties(TPersistent* AOwner = nullptr);
    void Assign(TPersistent* Source) override;
    const TComponentMeta* GetContainerClass() override;
    bool IsEditValueValid(Variant& EditValue, bool AEditFocused) override;
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) override;
    void ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText, bool& Error,
                              TObject* AEdit) override;
    int GetEditValueSource(bool Focused) override;
    // Accepts every display text at this step and ignores both parameters. Text is judged as a
    // number elsewhere, by way of TextToNumber and ValidateDisplayValue.
    bool IsDisplayValueValid(Variant&, bool) override { return true; }
    bool PostsValueAfterPopupClosed() override { return true; }

    // Text to number: success only for 0 or a magnitude within 5.0e-324 .. 1.7e+308.
    static bool TextToNumber(const AnsiString& Text, Extended& Number);

    bool GetBeepOnError() const { return BeepOnError; }
    void SetBeepOnError(bool Value);
    // The own value when assigned, else the provider's, else 15; at most 15.
    Byte GetPrecision();
    void SetPrecision(Byte Value);
    bool IsPrecisionStored();
    bool GetQuickClose() const { return FQuickClose; }
    void SetQuickClose(bool Value);

protected:
    // CalcValues casts the result without a check, so an override in a descendant must return a
    // TcxCalcEditPropertiesValues or a class derived from it.
    TcxCustomEditPropertiesValues* CreateAssignedValues() override {
        return new TcxCalcEditPropertiesValues();
    }

private:
    TcxCalcEditPropertiesValues* CalcValues() {
        return static_cast<TcxCalcEditPropertiesValues*>(GetAssignedValues());
    }
    // The same 15 that GetPrecision falls back to and uses as its upper limit; keep them in step.
    Byte FPrecision = 15;
    bool FQuickClose = false;
};

// Adds no state of its own, only the list of published properties.
class TcxCalcEditProperties : public TcxCustomCalcEditProperties {
    K_CLASS(TcxCalcEditProperties, TcxCustomCalcEditProperties)
public:
    explicit TcxCalcEditProperties(TPersistent* AOwner = nullptr) : TcxCustomCalcEditProperties(AOwner) {}
    static void Published(TPublisher& P);
};

class TcxCustomCalcEdit : public TcxCustomPopupEdit {
    K_CLASS(TcxCustomCalcEdit, TcxCustomPopupEdit)
public:
    explicit TcxCustomCalcEdit(TComponent* AOwner = nullptr);
    ~TcxCustomCalcEdit() override;
    // Returns the active properties, and hides the inherited GetProperties from code in this class
    // and its descendants.
    TcxCustomCalcEditProperties* GetProperties() {
        return static_cast<TcxCustomCalcEditProperties*>(GetActiveProperties());
    }
    TcxPopupCalculator* GetCalculator() const { return FCalculator; }

    Extended GetValue();
    void SetValue(Extended Value);

    // A read-only edit has no drop-down, because the calculator would write its numbers into the
    // text.
    bool CanDropDown() override { return !GetProperties()->GetReadOnly(); }
    void CreatePopupWindow() override;
    void DoInitPopup() override;
    void SetupPopupWindowProperties() override;
    void PropertiesChanged(TObject* Sender) override;
    void PasteFromClipboard() override;
    bool IsValidChar(char Key) override;
    void ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool AFocused) override;

protected:
    void PopupWindowClosed(TObject* Sender) override;
    void DoEnter() override;
    void DoExit() override;
    void KeyPress(char& Key) override;

private:
    void CalculatorHidePopup(TObject* Sender);
    void KeepExtended(Extended V);
    TcxPopupCalculator* FCalculator = nullptr;
    // A float value holds a double; the extended number it was made from
    // (by Value or from the text) is read back while the value is still
    // that double.
    Extended FExtendedValue = 0;
    // A separate flag is needed because 0 is a legal number, so FExtendedValue cannot show by
    // itself whether it holds one.
    bool FHasExtendedValue = false;
};

class TcxCalcEdit : public TcxCustomCalcEdit {
    K_CLASS(TcxCalcEdit, TcxCustomCalcEdit)
public:
    explicit TcxCalcEdit(TComponent* AOwner = nullptr) : TcxCustomCalcEdit(AOwner) {}
    static void Published(TPublisher& P);
    TcxCalcEditProperties* GetCalcProperties() const {
        // The qualified call is needed: a bare GetProperties would find the one in
        // TcxCustomCalcEdit, which gives the active properties instead of the edit's own.
        return static_cast<TcxCalcEditProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetCalcProperties(TcxCalcEditProperties* Value) { SetProperties(Value); }
};
