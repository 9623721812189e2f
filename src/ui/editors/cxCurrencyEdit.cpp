/*
 * Implements a text editor for numbers together with the properties object that configures it. A
 * typed key goes through DoEditKeyPress, which settles the decimal separator and then has
 * IsValidChar test the text as it would stand after the key; pasted text is tested only after it
 * has landed. On the way to the edit value, ConvertDisplayToEditValue turns text into a Double or
 * Null, and PrepareDisplayValue handles the opposite direction, so the two must agree on how empty
 * values and NullString are treated. CurrencyTextToValue does the parsing for both the key test
 * and the conversion.
 */
#include "ui/editors/cxCurrencyEdit.h"

#include "platform/os/Sound.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editors/cxEditPublished.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// The registrations run as a side effect of initialising this constant at program start; the bool
// itself carries no information.
const bool CurrencyEditRegistered = [] {
    RegisterEditProperties(TcxCurrencyEditProperties::ClassRef(), &scxSEditRepositoryCurrencyItem);
    RegisterClasses({TcxCurrencyEdit::ClassRef()});
    return true;
}();

// Digits typed after the decimal separator, up to an exponent's E.
int DecimalsTyped(const AnsiString& Text) {
    // Counts every character after the separator and stops at the exponent: "1.25E3" gives 2,
    // "125" gives 0.
    const std::size_t Sep = Text.find(DecimalSeparator);
    if (Sep == AnsiString::npos) return 0;
    int Count = 0;
    for (std::size_t I = Sep + 1; I < Text.size() && Text[I] != 'E' && Text[I] != 'e'; ++I)
        ++Count;
    return Count;
}

} // namespace

// Parses at the wider Extended type first and checks the range before narrowing, so a number a
// Double cannot hold, such as 1E400, is refused instead of turning into infinity. Zero needs its
// own test because it lies below the smallest subnormal. Value is written on failure too, as 0, so
// callers must go by the result to tell a refused text from a real zero.
bool CurrencyTextToValue(const AnsiString& Text, double& Value) {
    Extended X = 0;
    if (TextToFloat(Text.c_str(), &X, fvExtended)) {
        const Extended A = std::fabs(X);
        // The smallest subnormal Double, written 5e-324, is the lower end.
        if (X == 0 || (A >= static_cast<Extended>(std::numeric_limits<double>::denorm_min()) &&
                       A <= static_cast<Extended>(DBL_MAX))) {
            Value = static_cast<double>(X);
            return true;
        }
    }
    Value = 0;
    return false;
}

// --- properties

TcxCustomCurrencyEditProperties::TcxCustomCurrencyEditProperties(TPersistent* AOwner)
    : TcxCustomTextEditProperties(AOwner) {
    (void)CurrencyEditRegistered;
    ValidateOnEnter = true;
}

void TcxCustomCurrencyEditProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomCurrencyEditProperties*>(Source);
    if (!S) {
        TcxCustomTextEditProperties::Assign(Source);
        return;
    }
    // The setters below each call Changed, so the copy is bracketed as one update. The guard
    // closes it even when an assignment throws, which keeps the begin and end calls paired.
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(true); });
    TcxCustomTextEditProperties::Assign(Source);
    // Assigned directly, with no Changed call of its own, unlike the three setters that follow.
    DecimalPlaces = S->DecimalPlaces;
    SetNullable(S->GetNullable());
    SetNullString(S->GetNullString());
    SetUseThousandSeparator(S->GetUseThousandSeparator());
}

const TComponentMeta* TcxCustomCurrencyEditProperties::GetContainerClass() {
    return TcxCurrencyEdit::ClassRef();
}

void TcxCustomCurrencyEditProperties::GetDisplayFormatText(AnsiString& Text) {
    Text = GetFormatController()->CurrencyFormat();
}

int TcxCustomCurrencyEditProperties::GetEditValueSource(bool Focused) {
    // The conditional binds last: the result is 0 when the editor is focused or a display format
    // is assigned, and 1 only when neither holds.
    return Focused || GetAssignedValues()->DisplayFormat ? 0 : 1;
}

// Null and the empty string count as the same empty value. A focused editor shows it as blank,
// ready for typing; an unfocused one shows NullString when Nullable is set and "0" otherwise.
void TcxCustomCurrencyEditProperties::PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue,
                                                          bool Focused) {
    if (VarIsNull(EditValue) || (VarIsStr(EditValue) && EditValue.AsString().empty())) {
        if (Focused)
            DisplayValue = Variant(AnsiString());
        else
            DisplayValue = Variant(FNullable ? FNullString : AnsiString("0"));
        return;
    }
    try {
        TcxCustomTextEditProperties::PrepareDisplayValue(EditValue, DisplayValue, Focused);
    } catch (const EConvertError&) {
        // A value that will not convert must not raise out of display code: the focused editor
        // starts blank, the unfocused one shows the value as it is.
        DisplayValue = Focused ? Variant(AnsiString()) : EditValue;
    } catch (const EVariantError&) {
        DisplayValue = Focused ? Variant(AnsiString()) : EditValue;
    }
}

void TcxCustomCurrencyEditProperties::ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText,
                                                           bool& Error, TObject* AEdit) {
    // Whatever the caller passed in Error is discarded, so the inherited validation starts from a
    // clean state.
    Error = false;
    TcxCustomTextEditProperties::ValidateDisplayValue(DisplayValue, ErrorText, Error, AEdit);
}

void TcxCustomCurrencyEditProperties::SetNullable(bool Value) {
    // An unchanged value returns early here and in the setters below, so Changed fires only on a
    // real difference.
    if (FNullable == Value) return;
    FNullable = Value;
    Changed();
}

void TcxCustomCurrencyEditProperties::SetNullString(const AnsiString& Value) {
    if (FNullString == Value) return;
    FNullString = Value;
    Changed();
}

void TcxCustomCurrencyEditProperties::SetUseThousandSeparator(bool Value) {
    if (FUseThousandSeparator == Value) return;
    FUseThousandSeparator = Value;
    Changed();
}

void TcxCurrencyEditProperties::Published(TPublisher& P) {
    using C = TcxCustomCurrencyEditProperties;
    using T = TcxCustomTextEditProperties;
    // ValidateOnEnter: the constructor's True differs from this stored
    // default, so it is written.
    PublishTextEditProperties(
        P, tpAlignment | tpAutoSelect | tpEchoMode | tpHideSelection | tpValueBounds | tpUseLeftAlignment,
        false, [](TPublisher& P) {
            // A default here only tells the streamer which value to leave out; it sets nothing. It
            // has to match the value a new object starts with, or an omitted property would load
            // as something else.
            P.Prop("DecimalPlaces", &C::DecimalPlaces, &C::DecimalPlaces).Default(2);
            P.Prop("DisplayFormat", &T::GetDisplayFormat, &T::SetDisplayFormat)
                .Stored(&T::IsDisplayFormatStored);
            P.Prop("Nullable", &C::GetNullable, &C::SetNullable).Default(true);
            P.Prop("NullString", &C::GetNullString, &C::SetNullString).Stored(&C::IsNullStringStored);
            P.Prop("UseThousandSeparator", &C::GetUseThousandSeparator, &C::SetUseThousandSeparator)
                .Default(false);
        });
}

// --- editor

TcxCustomCurrencyEdit::TcxCustomCurrencyEdit(TComponent* AOwner)
    : TcxCustomCurrencyEdit(AOwner, TcxCurrencyEditProperties::ClassRef()) {}

TcxCustomCurrencyEdit::TcxCustomCurrencyEdit(TComponent* AOwner,
                                             const TcxCustomEditPropertiesMeta* APropertiesClass)
    : TcxCustomTextEdit(AOwner, APropertiesClass) {
    // The one-argument constructor delegates to this one, so the setup runs once on either path.
    Initialize();
}

void TcxCustomCurrencyEdit::Initialize() {
    TControlStyle S = GetControlStyle();
    // With csSetCaption in the style, the VCL copies a control's Name into its text, which here
    // would put a non-number into the editor.
    S.Exclude(csSetCaption);
    SetControlStyle(S);
}

// Judges the whole resulting text, not the key alone: the selection is removed, the key inserted,
// and the outcome must parse. With DecimalPlaces 2 and "1.25", typing 3 at the end gives "1.253"
// and is refused, while typing it over a selected 5 gives "1.23" and passes.
bool TcxCustomCurrencyEdit::IsValidChar(char Key) {
    TcxCustomCurrencyEditProperties* P = GetCurrencyProperties();
    const bool Typable = Key == '+' || Key == '-' || (Key >= '0' && Key <= '9') || Key == 'E' || Key == 'e' ||
                         Key == DecimalSeparator ||
                         (P->GetUseThousandSeparator() && Key == ThousandSeparator);
    if (!Typable) return false;
    AnsiString Text = GetText();
    const int Size = static_cast<int>(Text.size());
    // Both ends are clamped to the text's length, so the erase and insert below cannot go out of
    // range.
    const int Start = std::clamp(GetSelStart(), 0, Size);
    const int End = std::clamp(Start + GetSelLength(), Start, Size);
    Text.erase(static_cast<std::size_t>(Start), static_cast<std::size_t>(End - Start));
    // A lone minus does not parse as a number yet, but it has to be let through for a negative one
    // to be started.
    if (Key == '-' && Text.empty()) return true;
    Text.insert(static_cast<std::size_t>(Start), 1, Key);
    if (DecimalsTyped(Text) > P->DecimalPlaces) return false;
    double Value;
    return CurrencyTextToValue(Text, Value);
}

void TcxCustomCurrencyEdit::DoEditKeyPress(char& Key) {
    TcxCustomCurrencyEditProperties* P = GetCurrencyProperties();
    // This must precede IsValidChar, which knows only DecimalSeparator. Where that is a comma, a
    // typed point becomes a comma, unless the point is the thousand separator and those are in
    // use.
    if ((Key == '.' || Key == ',') && !(P->GetUseThousandSeparator() && Key == ThousandSeparator))
        Key = DecimalSeparator;
    // Control codes such as Backspace skip the test. The unsigned cast keeps characters above 127
    // from looking negative, and so like control codes, where char is signed.
    if (static_cast<unsigned char>(Key) > 31 && !IsValidChar(Key)) {
        Key = 0;
        MessageBeep(0);
        return;
    }
    TcxCustomTextEdit::DoEditKeyPress(Key);
}

void TcxCustomCurrencyEdit::ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue,
                                                      bool) {
    TcxCustomCurrencyEditProperties* P = GetCurrencyProperties();
    const AnsiString Text = VarToStr(DisplayValue);
    double Value;
    // NullString is compared before parsing, so a numeric-looking one such as "0" still becomes
    // Null when Nullable is set. Empty or unparsable text takes the same branch, ending as Null or
    // 0.0.
    if (!Text.empty() && Text != P->GetNullString() && CurrencyTextToValue(Text, Value))
        AEditValue = Variant(Value);
    else
        AEditValue = P->GetNullable() ? Null() : Variant(0.0);
}

void TcxCustomCurrencyEdit::PasteFromClipboard() {
    if (!CanModify()) return;
    // The outcome depends on the clipboard, the caret and the selection together, so the old text
    // is kept, the paste is carried out, and the result is rolled back if it is not a number.
    AnsiString Old;
    GetDisplayText(Old);
    TcxCustomTextEdit::PasteFromClipboard();
    AnsiString New;
    GetDisplayText(New);
    Extended X;
    if (!TryStrToFloat(New, X)) {
        TrySetDisplayText(Old);
        SelectAll();
    }
}

void TcxCustomCurrencyEdit::PropertiesChanged(TObject* Sender) {
    // The binding is notified before the inherited handling, and only while the editor is
    // unfocused and a binding exists.
    if (!IsEditFocused() && GetDataBinding()) GetDataBinding()->NotifyEditDataChanged();
    TcxCustomTextEdit::PropertiesChanged(Sender);
}

// Never raises for a value that will not convert: it reads as 0. Null reads as 0 as well, so code
// that must tell empty from zero has to look at EditValue.
double TcxCustomCurrencyEdit::GetValue() {
    const Variant& V = GetEditValue();
    if (VarIsNull(V)) return 0;
    if (VarIsStr(V) && StrToCurrDef(V.AsString(), Currency(0)) == Currency(0)) return 0;
    try {
        return V.AsDouble();
    } catch (const Exception&) {
        return 0;
    }
}

void TcxCustomCurrencyEdit::SetValue(double Value) {
    TcxCustomCurrencyEditProperties* P = GetCurrencyProperties();
    // Bounds apply only when the minimum is below the maximum, so equal bounds mean no limit. With
    // 0 and 100, 150 is stored as 100; with 0 and 0 it stays 150. The test also meets std::clamp's
    // requirement that the bounds be in order.
    if (P->GetMinValue() < P->GetMaxValue()) Value = std::clamp(Value, P->GetMinValue(), P->GetMaxValue());
    SetInternalEditValue(Variant(Value));
}

void TcxCurrencyEdit::Published(TPublisher& P) {
    using C = TcxCustomTextEdit;
    using E = TcxCustomEdit;
    using U = TcxCustomCurrencyEdit;
    P.Prop("Anchors", &TControl::GetAnchors, &TControl::SetAnchors).Default(0x3);
    P.Prop("AutoSize", &TControl::GetAutoSize, &C::SetAutoSize).Default(true);
    P.Prop("BeepOnEnter", &C::GetBeepOnEnter, &C::SetBeepOnEnter).Default(true);
    P.Prop("BiDiMode", &TControl::GetBiDiMode, &TControl::SetBiDiMode).Default(bdLeftToRight);
    P.Prop("Constraints", &TControl::GetConstraints, &E::SetConstraints);
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragKind", &TControl::GetDragKind, &C::SetDragKind).Default(dkDrag);
    P.Prop("DragMode", &TControl::GetDragMode, &C::SetDragMode).Default(dmManual);
    P.Prop("EditValue", &E::GetEditValue, &E::SetEditValue).Stored(&E::EditValueNeedsStoring);
    P.Prop("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
    P.Prop("ImeMode", &TWinControl::GetImeMode, &TWinControl::SetImeMode).Default(imDontCare);
    P.Prop("ImeName", &TWinControl::GetImeName, &TWinControl::SetImeName);
    P.Prop("ParentBiDiMode", &TControl::GetParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    P.Prop("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(false);
    P.Prop("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
    P.Prop("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Prop("PopupMenu", &C::GetPopupMenu, &C::SetPopupMenu);
    P.Prop("Properties", &TcxCurrencyEdit::GetCurrencyEditProperties,
           &TcxCurrencyEdit::SetCurrencyEditProperties);
    P.Prop("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(false);
    P.Prop("Style", &E::GetStyle, &E::SetEditStyle);
    P.Prop("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Prop("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    // Not stored, because it is only a numeric view of EditValue, which is streamed above.
    P.Prop("Value", &U::GetValue, &U::SetValue).Stored(false);
    P.Prop("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Prop("OnClick", &TControl::GetOnClick, &TControl::SetOnClick);
    P.Prop("OnDblClick", &TControl::GetOnDblClick, &TControl::SetOnDblClick);
    P.Prop("OnEditing", &E::OnEditing, &E::OnEditing);
    P.Prop("OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
    P.Prop("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Prop("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    P.Prop("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    P.Prop("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    P.Prop("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
}
