/*
 * Edits a number with two or four step buttons, and covers the settings, the button layout and the
 * control. Buttons, arrow and page keys, the wheel and the repeat timer all step through DoSpin,
 * which takes the current number from GetValue, keeps the result in FInternalValue and writes its
 * text to the inner edit. While the editor is focused, FTypedText decides which source counts: the
 * typed text, or FInternalValue after a step. A button's index is also its step kind, and a held
 * step key is kept as that kind plus one, with 0 for none. The view data must calculate a view
 * info before it is painted, because painting reads the layout stored there.
 */
#include "ui/editors/cxSpinEdit.h"

#include "platform/os/Sound.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/editframework/cxTextEditPaintUtils.h"
#include "ui/editors/cxEditPublished.h"
#include "ui/editors/cxExtEditUtils.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxClasses.h"

#include <cfloat>
#include <cmath>

const TResStringRec cxSEditInvalidNumericValue = {0, "cxSEditInvalidNumericValue", "Invalid numeric value"};
const TResStringRec cxSEditSpinValueOutOfBounds = {0, "cxSEditSpinValueOutOfBounds", "Value out of bounds"};

namespace {

// Registration happens during static initialization, with no call from elsewhere; the bool only
// gives the lambda something to initialize.
const bool SpinRegistered = [] {
    RegisterEditProperties(TcxSpinEditProperties::ClassRef(), &scxSEditRepositorySpinItem);
    return true;
}();

// Milliseconds: a held button waits 400 after its first step, then TimerTick shortens the interval
// so it repeats every 100.
constexpr UINT cxSpinFirstInterval = 400, cxSpinRepeatInterval = 100;

// Relies on the step kinds being consecutive numbers. DoButtonDown uses it to ignore any other
// button.
bool IsStepKind(int Kind) {
    return Kind >= cxSpinDown && Kind <= cxSpinFastUp;
}

bool IsUpKind(int Kind) {
    return Kind == cxSpinUp || Kind == cxSpinFastUp;
}

} // namespace

// --- buttons

void TcxSpinEditButtons::Published(TPublisher& P) {
    using T = TcxSpinEditButtons;
    P.Prop("Position", &T::GetPosition, &T::SetPosition).Default(sbpVert);
    P.Prop("ShowFastButtons", &T::GetShowFastButtons, &T::SetShowFastButtons).Default(false);
}

// The owner's Changed adds or removes the fast buttons, so a new ShowFastButtons takes effect
// through this call. Without an owner the settings are simply stored.
void TcxSpinEditButtons::Changed() {
    if (FOwner) FOwner->Changed();
}

void TcxSpinEditButtons::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxSpinEditButtons*>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    if (FOwner) FOwner->BeginUpdate();
    // The guard closes the owner's update even if a setter throws; an update left open would keep
    // the owner locked.
    ScopeGuard End([this] {
        if (FOwner) FOwner->EndUpdate();
    });
    SetPosition(S->FPosition);
    SetShowFastButtons(S->FShowFastButtons);
}

void TcxSpinEditButtons::SetPosition(TcxSpinEditButtonsPosition Value) {
    if (FPosition == Value) return;
    FPosition = Value;
    Changed();
}

void TcxSpinEditButtons::SetShowFastButtons(bool Value) {
    if (FShowFastButtons == Value) return;
    FShowFastButtons = Value;
    Changed();
}

// --- assigned values

void TcxSpinEditPropertiesValues::Assign(TPersistent* Source) {
    TcxTextEditPropertiesValues::Assign(Source);
    if (auto* S = dynamic_cast<TcxSpinEditPropertiesValues*>(Source)) ValueType = S->ValueType;
}

void TcxSpinEditPropertiesValues::ResetAssigned() {
    TcxTextEditPropertiesValues::ResetAssigned();
    ValueType = false;
}

// --- properties

TcxCustomSpinEditProperties::TcxCustomSpinEditProperties(TPersistent* AOwner)
    : TcxCustomMaskEditProperties(AOwner), FSpinButtons(new TcxSpinEditButtons(this)) {
    // Changed is not ours yet while the base builds: the two step buttons.
    FButtonsUpdating = true;
    // These are buttons 0 and 1, which stay for good; Changed adds and deletes the fast pair
    // behind them as 2 and 3.
    GetButtons()->Add();
    GetButtons()->Add();
    FButtonsUpdating = false;
}

TcxCustomSpinEditProperties::~TcxCustomSpinEditProperties() {
    delete FSpinButtons;
}

const TComponentMeta* TcxCustomSpinEditProperties::GetContainerClass() {
    return TcxSpinEdit::ClassRef();
}

// Keeps the number of buttons in line with ShowFastButtons: 2 become 4 when it is on, 4 become 2
// when it is off, and another count is left alone. Adding or deleting a button can call Changed
// again, and FButtonsUpdating keeps that nested call from touching the buttons. Both guards have
// ended by the time the base is notified.
void TcxCustomSpinEditProperties::Changed() {
    if (!FButtonsUpdating && FSpinButtons) {
        FButtonsUpdating = true;
        ScopeGuard Done([this] { FButtonsUpdating = false; });
        TcxEditButtons* B = GetButtons();
        const bool Fast = FSpinButtons->GetShowFastButtons();
        if (Fast && B->GetCount() == 2) {
            BeginUpdate();
            ScopeGuard End([this] { EndUpdate(false); });
            B->Add();
            B->Add();
        } else if (!Fast && B->GetCount() == 4) {
            BeginUpdate();
            ScopeGuard End([this] { EndUpdate(false); });
            // The higher index goes first: deleting 2 first would move button 3 down to 2 and
            // leave nothing at 3.
            B->Delete(3);
            B->Delete(2);
        }
    }
    TcxCustomMaskEditProperties::Changed();
}

void TcxCustomSpinEditProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomSpinEditProperties*>(Source);
    if (!S) {
        TcxCustomMaskEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    // With the flag cleared, SetValueType cannot return early on an equal type, so an assigned
    // source type is always applied. If the source has none, FValueType keeps its old content, but
    // GetValueType does not read it while the flag is off.
    GetSpinAssignedValues()->ValueType = false;
    if (S->GetSpinAssignedValues()->ValueType) SetValueType(S->FValueType);
    TcxCustomMaskEditProperties::Assign(Source);
    // Set once more after the base has copied its part, so that the flag ends up equal to the
    // source's whatever happened in between.
    GetSpinAssignedValues()->ValueType = S->GetSpinAssignedValues()->ValueType;
    FCanEdit = S->FCanEdit;
    FIncrement = S->FIncrement;
    FLargeIncrement = S->FLargeIncrement;
    // Copies the settings, not the pointer: each properties object owns its FSpinButtons and
    // deletes it in its destructor.
    FSpinButtons->Assign(S->FSpinButtons);
    FUseCtrlIncrement = S->FUseCtrlIncrement;
}

// An explicitly assigned type wins, then the one the default values provider suggests, then float.
// The result can therefore change with the provider while nothing is assigned here.
TcxSpinEditValueType TcxCustomSpinEditProperties::GetValueType() {
    if (GetSpinAssignedValues()->ValueType) return FValueType;
    if (TcxCustomEditDefaultValuesProvider* D = GetDefaultValuesProvider())
        return D->IsDefaultFloatValue() ? vtFloat : vtInt;
    return vtFloat;
}

void TcxCustomSpinEditProperties::SetValueType(TcxSpinEditValueType Value) {
    // Equality alone is not enough to return: setting vtFloat on fresh properties changes nothing
    // visible, yet it must be marked as assigned so that a provider no longer overrides it.
    if (GetSpinAssignedValues()->ValueType && FValueType == Value) return;
    FValueType = Value;
    GetSpinAssignedValues()->ValueType = true;
    Changed();
}

namespace {

// Strictly inside the 64-bit integers: a cast of anything else is undefined.
bool FitsInt64(long double X) {
    // Both ends are excluded. Where long double is no wider than double, the upper constant rounds
    // up to 2^63, which does not fit, and the strict comparison still refuses it. NaN fails both
    // comparisons and is refused too.
    return X > -9223372036854775808.0L && X < 9223372036854775807.0L;
}

} // namespace

// Anything that is not a number, Null included, comes back unchanged, so callers that need a
// number must check the result. For the integer type a fraction is rounded in the current rounding
// mode, by default half to even: 2.5 gives 2 and 3.5 gives 4.
Variant TcxCustomSpinEditProperties::ToValueType(const Variant& Value) {
    if (!VarIsNumeric(Value)) return Value;
    if (GetValueType() == vtFloat) return Variant(Value.AsDouble());
    if (VarIsFloat(Value)) {
        const double X = std::nearbyint(Value.AsDouble());
        // Kept as it is: callers refuse such values before they get here.
        if (!FitsInt64(X)) return Variant(Value.AsDouble());
        return Variant(static_cast<long long>(X));
    }
    return Variant(static_cast<long long>(Value.AsInt64()));
}

// The number used where there is none: for an empty text when a default is required, for a null
// result in ValidateDisplayValue, and for an unusable edit value in GetValue and
// SynchronizeDisplayValue. Going through the bounds keeps it from being a zero they forbid.
Variant TcxCustomSpinEditProperties::GetClampedZero() {
    Variant R;
    ClampToValueBounds(Variant(0), R);
    return ToValueType(R);
}

void TcxCustomSpinEditProperties::GetEmptyEditValue(Variant& EditValue) {
    PrepareDisplayValue(GetClampedZero(), EditValue, false);
}

// On success Value holds the number, or Null for an empty text when no default is required. On
// failure Value is untouched and ErrorText says why. Minimum and maximum are not checked here;
// ValidateDisplayValue does that.
bool TcxCustomSpinEditProperties::TextToValue(const AnsiString& Text, Variant& Value, AnsiString& ErrorText) {
    if (Text.empty()) {
        TcxCustomEditDefaultValuesProvider* D = GetDefaultValuesProvider();
        Value = D && D->GetDefaultRequired() ? GetClampedZero() : Null();
        return true;
    }
    Extended X = 0;
    if (!TextToFloat(Text, X)) {
        ErrorText = LoadLibraryResourceString(&cxSEditInvalidNumericValue);
        return false;
    }
    // Checks the limits of the type, before the number is narrowed. With the integer type, 1e19
    // parses well but is beyond 64 bits, so it is reported as out of bounds and not as invalid
    // text.
    const bool InRange =
        GetValueType() == vtInt ? FitsInt64(X) : (std::fabs(X) < static_cast<Extended>(DBL_MAX));
    if (!InRange) {
        ErrorText = LoadLibraryResourceString(&cxSEditSpinValueOutOfBounds);
        return false;
    }
    Value = ToValueType(Variant(static_cast<double>(X)));
    return true;
}

// Accepts null, numbers, dates and text that parses as a number. Only the fit to the value type
// counts: with the integer type "2.7" is valid because it rounds to 3, and a number beyond the
// minimum or maximum is valid as well.
bool TcxCustomSpinEditProperties::IsEditValueValid(Variant& EditValue, bool) {
    long double X = 0;
    if (VarIsStr(EditValue)) {
        Extended E = 0;
        if (!TextToFloat(VarToStr(EditValue), E)) return false;
        X = E;
    } else if (VarIsNull(EditValue))
        return true;
    else if (VarIsNumeric(EditValue) || VarType(EditValue) == varDate)
        X = EditValue.AsDouble();
    else
        return false;
    // The value must also convert to the value type.
    return GetValueType() == vtInt ? FitsInt64(std::nearbyint(X)) : std::isfinite(static_cast<double>(X));
}

TcxCustomTextEditViewData* TcxCustomSpinEditProperties::CreateViewData(TcxCustomEditStyle* AStyle,
                                                                       bool AIsInplace) {
    auto* D = new TcxSpinEditViewData(this, AStyle, AIsInplace);
    // The control sets KeyPressedState on the properties just for this call; the view data keeps
    // its own copy for CanPressButton and IsButtonPressed.
    D->KeyPressedState = KeyPressedState;
    return D;
}

// Lets a number outside the bounds through and only rewrites it: with a maximum of 50, "1e2"
// becomes "100". The error for it is raised later, in ValidateDisplayValue. Text that does not
// parse is refused here, but an empty text is accepted.
bool TcxCustomSpinEditProperties::IsDisplayValueValid(Variant& DisplayValue, bool AEditFocused) {
    if (!TcxCustomMaskEditProperties::IsDisplayValueValid(DisplayValue, AEditFocused)) return false;
    if (!ValidatesNumericText()) return true;
    const AnsiString Text = VarToStr(DisplayValue);
    if (Text.empty()) return true;
    Extended X = 0;
    if (!TextToFloat(Text, X)) return false;
    // A number beyond the bounds stays typeable: shown as its own text.
    if (BoundsInForce() && (X < GetMinValue() || X > GetMaxValue()))
        DisplayValue = Variant(VarToStr(Variant(static_cast<double>(X))));
    return true;
}

void TcxCustomSpinEditProperties::ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText,
                                                       bool& Error, TObject* AEdit) {
    auto* Edit = dynamic_cast<TcxCustomSpinEdit*>(AEdit);
    Variant Value;
    // Typed text has to be parsed, and may fail. Otherwise the number comes from the control's
    // internal value, so digits that the display leaves out are not lost. Without a spin edit the
    // value checked is 0.
    if (Edit && Edit->GetTypedText()) {
        if (!TextToValue(VarToStr(DisplayValue), Value, ErrorText)) Error = true;
    } else
        Value = ToValueType(Variant(Edit ? Edit->GetInternalValue() : 0.0));
    if (!Error) {
        if (VarIsNull(Value)) Value = GetClampedZero();
        // The text is replaced by the plain number before the bounds are checked, so a number that
        // is out of bounds is also handed on in this form. The base runs last and sees both the
        // new text and the error state.
        DisplayValue = Variant(FloatToStr(Value.AsDouble()));
        const double X = Value.AsDouble();
        if (BoundsInForce() && (X < GetMinValue() || X > GetMaxValue())) {
            Error = true;
            ErrorText = LoadLibraryResourceString(&cxSEditSpinValueOutOfBounds);
        }
    }
    TcxCustomMaskEditProperties::ValidateDisplayValue(DisplayValue, ErrorText, Error, AEdit);
}

void TcxSpinEditProperties::Published(TPublisher& P) {
    using T = TcxSpinEditProperties;
    PublishTextEditProperties(
        P,
        tpAlignment | tpAutoSelect | tpBeepOnError | tpEchoMode | tpHideSelection | tpImmediatePost |
            tpValueBounds | tpUseLeftAlignment,
        false, [](TPublisher& P) {
            P.Prop("CanEdit", &T::GetCanEdit, &T::SetCanEdit).Default(true);
            P.Prop("Increment", &T::GetIncrement, &T::SetIncrement).Stored(&T::IsIncrementStored);
            P.Prop("LargeIncrement", &T::GetLargeIncrement, &T::SetLargeIncrement)
                .Stored(&T::IsLargeIncrementStored);
            P.Prop("SpinButtons", &T::GetSpinButtons, &T::SetSpinButtons);
            P.Prop("UseCtrlIncrement", &T::GetUseCtrlIncrement, &T::SetUseCtrlIncrement).Default(false);
            // No fixed default can be given: while the type is unassigned, GetValueType depends on
            // the default values provider, so a Stored test decides.
            P.Prop("ValueType", &T::GetValueType, &T::SetValueType).Stored(&T::IsValueTypeStored);
        });
}

// --- view info

void TcxSpinEditViewInfo::Paint(TcxCanvas* ACanvas) {
    // Layout is filled by the view data's CalculateButtonBounds, so this and the two methods below
    // need a calculated view info.
    DrawSpinEditButtons(ACanvas, this, Layout);
}

void TcxSpinEditViewInfo::DrawButtonBorder(TcxCanvas* ACanvas, int AIndex, TRect& R,
                                           TcxEditButtonStyle AStyle) {
    DrawSpinButton(ACanvas, this, AIndex, R, AStyle, Layout);
}

void TcxSpinEditViewInfo::DrawButtonContent(TcxCanvas* ACanvas, int AIndex, const TRect& R, TColor AFaceColor,
                                            TColor ATextColor) {
    DrawSpinButtonArrow(ACanvas, this, AIndex, AFaceColor, ATextColor, R, Layout);
}

// --- view data

bool TcxSpinEditViewData::CanPressButton(TcxCustomEditViewInfo*, int) {
    // While a step key is held, the mouse cannot press a button; otherwise two buttons could look
    // pressed at once.
    return KeyPressedState == 0;
}

bool TcxSpinEditViewData::IsButtonPressed(TcxCustomEditViewInfo*, int AButtonIndex) {
    // The state is the index plus one, so that 0 can mean no key: button 0 is pressed at state 1.
    return AButtonIndex + 1 == KeyPressedState;
}

void TcxSpinEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                                    TShiftState AShift, TcxCustomEditViewInfo* AViewInfo,
                                    bool AIsMouseEvent) {
    TcxCustomTextEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    CalculateSpinButtonsThemeState(AViewInfo, NativeStyle,
                                   GetSpinProperties()->GetSpinButtons()->GetPosition());
}

void TcxSpinEditViewData::CalculateButtonViewInfo(TcxCanvas* ACanvas, TcxCustomEditViewInfo* V,
                                                  TRect& AButtonsRect, int AIndex) {
    TcxCustomTextEditViewData::CalculateButtonViewInfo(ACanvas, V, AButtonsRect, AIndex);
    const int Kind = V->ButtonsInfo[AIndex]->Index;
    // In this layout the down buttons stand at the left edge, where CalculateButtonBounds places
    // them, so they are marked as left aligned.
    if (GetSpinProperties()->GetSpinButtons()->GetPosition() == sbpHorzLeftRight &&
        (Kind == cxSpinDown || Kind == cxSpinFastDown))
        V->ButtonsInfo[AIndex]->LeftAlignment = true;
}

// W is the width of a step button placed side by side, and F that of a fast button, one and a half
// times W rounded up. Native style takes W from half a text row: H = 21 gives W = 11 and F = 17.
// Otherwise it follows the arrow: a height of 4 gives W = 13 and F = 20. ArrowHeight stays 0 in
// native style.
void TcxSpinEditViewData::GetSpinButtonWidths(TcxCanvas* ACanvas, TcxCustomEditViewInfo* V, const TRect& R,
                                              int& W, int& F, int& ArrowHeight) {
    const int VWidth = GetEditButtonWidth(V->ButtonsInfo.back());
    ArrowHeight = 0;
    if (NativeStyle) {
        ACanvas->GetFont()->Assign(Style->GetFont());
        TSize Margins{};
        GetTextEditContentMargins(this, Margins);
        TRect Client{}, Content{};
        GetClientExtent(V, Client);
        GetContentExtent(ACanvas, Content);
        const int H = ACanvas->TextHeight("Zg") + Margins.cy + Client.Top + Client.Bottom - Content.Top -
                      Content.Bottom - 1;
        W = (H + 1) / 2;
    } else {
        // A size query lays out an unbounded rectangle: the arrows are then
        // measured for one text row.
        int Height = RectHeight(R);
        if (Height > 0xFFFF) {
            ACanvas->GetFont()->Assign(Style->GetFont());
            Height = ACanvas->TextHeight("Zg") + 4;
        }
        TSize Arrow{};
        GetArrowSizeInRect(TSize{VWidth + 2, Height / 2 + 2}, adUp, Arrow);
        ArrowHeight = Arrow.cy;
        W = 4 * Arrow.cy - 3;
    }
    F = (3 * W + 1) / 2;
}

// Places the buttons from the right edge inwards, with Right as the moving edge. From left to
// right, the vertical layout gives fast down, up above down, fast up; sbpHorzRight gives fast
// down, down, up, fast up; sbpHorzLeftRight puts fast down and down at the left edge, up and fast
// up at the right one.
void TcxSpinEditViewData::CalculateButtonBounds(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo,
                                                int AIndex, TRect& AButtonsRect) {
    // All spin buttons are placed at once, when the last of them to be
    // calculated comes: every button knows its kind by then.
    if (AIndex != 0) return;
    // Size queries lay out a plain view info: the layout is then not kept.
    auto* Spin = dynamic_cast<TcxSpinEditViewInfo*>(AViewInfo);
    TcxSpinButtonsLayout Scratch;
    TcxSpinButtonsLayout& Layout = Spin ? Spin->Layout : Scratch;
    const TcxSpinEditButtonsPosition Position = GetSpinProperties()->GetSpinButtons()->GetPosition();
    const TRect R = AButtonsRect;
    int W = 0, F = 0, ArrowHeight = 0;
    GetSpinButtonWidths(ACanvas, AViewInfo, R, W, F, ArrowHeight);
    const int Vw = GetEditButtonWidth(AViewInfo->ButtonsInfo.back());
    const int T = NativeStyle ? 1 : 0;
    const bool HotFlat = !NativeStyle && AViewInfo->ButtonsInfo.back()->Style == btsHotFlat;
    Layout.Position = Position;
    Layout.ArrowSize = std::max(ArrowHeight, 1);
    Layout.SeparatorFrom = Layout.SeparatorTo = TPoint{};
    // A kind with no button stays null and Place skips it; buttons with an index outside 0 to 3
    // are not placed here.
    TcxEditButtonViewInfo* ByKind[4] = {};
    for (TcxEditButtonViewInfo* B : AViewInfo->ButtonsInfo)
        if (B->Index >= 0 && B->Index < 4) ByKind[B->Index] = B;
    auto Place = [](TcxEditButtonViewInfo* B, const TRect& Bounds) {
        if (!B) return;
        B->Bounds = B->VisibleBounds = Bounds;
    };
    const bool Fast = ByKind[cxSpinFastDown] && ByKind[cxSpinFastUp];
    int Right = R.Right;
    if (Fast) {
        Place(ByKind[cxSpinFastUp], TRect{Right - F, R.Top, Right, R.Bottom});
        Right -= F;
    }
    if (Position == sbpVert) {
        const int Left = Right - Vw;
        // Native style keeps one row free for the separator: a height of 21 gives 10 rows up, 1
        // line and 10 rows down. Other styles have no such row, so 21 splits into 10 and 11, and
        // the hot-flat style moves the odd row to the upper button.
        int UpBottom = R.Top + (RectHeight(R) - T) / 2;
        int DownTop = UpBottom + T;
        if (HotFlat && UpBottom - R.Top < R.Bottom - DownTop) {
            ++UpBottom;
            ++DownTop;
        }
        Place(ByKind[cxSpinUp], TRect{Left, R.Top, Right, UpBottom});
        Place(ByKind[cxSpinDown], TRect{Left, DownTop, Right, R.Bottom});
        if (Fast) Place(ByKind[cxSpinFastDown], TRect{Left - F, R.Top, Left, R.Bottom});
        if (NativeStyle) {
            Layout.SeparatorFrom = TPoint{Left, UpBottom};
            Layout.SeparatorTo = TPoint{Right - 1, UpBottom};
        }
        return;
    }
    // In native style one column is left free beside the up button. With Right = 100, W = 11 and
    // no fast buttons, up covers 89 to 100 and, in sbpHorzRight, down covers 77 to 88 with the
    // separator at 88.
    TRect Up{Right - W, R.Top, Right, R.Bottom};
    if (NativeStyle)
        Right = Up.Left - 1;
    else {
        // The hot-flat style widens the button that borders the text by one pixel. Which one that
        // is depends on the layout: here up, and further down the down or fast down button.
        if (HotFlat && Position == sbpHorzLeftRight) --Up.Left;
        Right = Up.Left;
    }
    Place(ByKind[cxSpinUp], Up);
    if (Position == sbpHorzRight) {
        TRect Down{Right - W, R.Top, Right, R.Bottom};
        if (HotFlat && !Fast) --Down.Left;
        Place(ByKind[cxSpinDown], Down);
        if (Fast) {
            TRect FastDown{Down.Left - F, R.Top, Down.Left, R.Bottom};
            if (HotFlat) --FastDown.Left;
            Place(ByKind[cxSpinFastDown], FastDown);
        }
        if (NativeStyle) {
            Layout.SeparatorFrom = TPoint{Down.Right, R.Top};
            Layout.SeparatorTo = TPoint{Down.Right, R.Bottom - 1};
        }
        return;
    }
    int Left = R.Left;
    if (Fast) {
        Place(ByKind[cxSpinFastDown], TRect{Left, R.Top, Left + F, R.Bottom});
        Left += F;
    }
    Place(ByKind[cxSpinDown], TRect{Left, R.Top, Left + W + (HotFlat ? 1 : 0), R.Bottom});
}

// --- the control

TcxCustomSpinEdit::TcxCustomSpinEdit(TComponent* AOwner)
    : TcxCustomSpinEdit(AOwner, TcxSpinEditProperties::ClassRef()) {}

TcxCustomSpinEdit::TcxCustomSpinEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass)
    : TcxCustomMaskEdit(AOwner, APropertiesClass) {
    // Painting needs a view info with a Layout. For any other type CalculateButtonBounds works on
    // a scratch layout that is dropped afterwards.
    ReplaceViewInfo(new TcxSpinEditViewInfo());
    SetInternalEditValue(Variant(0));
}

TcxCustomSpinEdit::~TcxCustomSpinEdit() {
    // The timer is owned: stop it before the rest goes.
    if (FTimer) FTimer->SetEnabled(false);
}

// The held key is lent to the properties for the length of this call, because their CreateViewData
// passes it on. The guard sets it back to 0, so view data created later from the same properties
// shows no pressed button.
TcxCustomEditViewData* TcxCustomSpinEdit::CreateViewData() {
    GetProperties()->KeyPressedState = FKeyPressedState;
    ScopeGuard Reset([this] { GetProperties()->KeyPressedState = 0; });
    return TcxCustomMaskEdit::CreateViewData();
}

// Returns a signed step, negative for the down kinds. With the integer type the increment is
// rounded by itself, so 0.4 becomes 0 and such a step leaves the number where it is.
double TcxCustomSpinEdit::GetIncrement(int AKind) {
    TcxCustomSpinEditProperties* P = GetProperties();
    double D = AKind == cxSpinFastDown || AKind == cxSpinFastUp ? P->GetLargeIncrement() : P->GetIncrement();
    if (P->GetValueType() == vtInt) D = std::nearbyint(D);
    return IsUpKind(AKind) ? D : -D;
}

// When focused, typed text is parsed, which throws EConvertError for text that is no number;
// DoSpin and CheckValueBounds catch it. An empty text that yields Null counts as 0. When not
// focused, the stored edit value is used, and a string there is returned as a string, so the
// result is not always numeric.
Variant TcxCustomSpinEdit::GetValue() {
    TcxCustomSpinEditProperties* P = GetProperties();
    Variant V;
    if (IsEditFocused()) {
        if (FTypedText) {
            AnsiString Text;
            GetDisplayText(Text);
            ConvertDisplayToEditValue(Variant(Text), V, true);
        } else
            V = Variant(FInternalValue);
        if (!VarIsNumeric(V)) V = Variant(0);
    } else {
        const Variant& E = GetEditValue();
        if (VarIsNumeric(E) || VarIsStr(E))
            V = E;
        else
            V = P->GetClampedZero();
    }
    return P->ToValueType(V);
}

// Values that are not numbers or do not fit the value type are ignored without an error. The
// minimum and maximum are not enforced here; CheckValueBounds does that by calling this method
// with a bound.
void TcxCustomSpinEdit::SetValue(const Variant& Value) {
    Variant V = Value;
    if (!VarIsNumeric(V) || !GetProperties()->IsEditValueValid(V, IsEditFocused())) return;
    SetInternalEditValue(V);
}

// Zero is what the constructor sets, so it need not be stored. A value that is not numeric, such
// as a string, is stored.
bool TcxCustomSpinEdit::IsValueStored() {
    const Variant V = GetValue();
    return !VarIsNumeric(V) || V.AsDouble() != 0;
}

AnsiString TcxCustomSpinEdit::ValueToText(const Variant& Value) {
    Variant D;
    GetProperties()->PrepareDisplayValue(Value, D, IsEditFocused());
    return VarToStr(D);
}

void TcxCustomSpinEdit::ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool) {
    AnsiString Error;
    if (!GetProperties()->TextToValue(VarToStr(DisplayValue), AEditValue, Error)) throw EConvertError(Error);
}

// Returns true only if the shown text changed. A value already outside the bounds can only move
// back to them: at 3 with a minimum of 10, an up step gives 10 and a down step is refused.
bool TcxCustomSpinEdit::DoSpin(int AKind) {
    // Change events are held until the guard unlocks them, on the early returns as well, so
    // handlers do not run in the middle of a step.
    LockChangeEvents(true);
    ScopeGuard Unlock([this] { LockChangeEvents(false); });
    TcxCustomSpinEditProperties* P = GetProperties();
    Variant Current;
    try {
        Current = GetValue();
    } catch (const EConvertError&) {
        // Typed text that is no number steps from the last valid value.
        Current = P->ToValueType(Variant(FInternalValue));
    }
    if (!VarIsNumeric(Current)) Current = Variant(0);
    const double X = Current.AsDouble();
    Variant New;
    if (!P->BoundsInForce())
        New = P->ToValueType(Variant(X + GetIncrement(AKind)));
    else if (X < P->GetMinValue()) {
        if (!IsUpKind(AKind)) return false;
        New = P->ToValueType(Variant(P->GetMinValue()));
    } else if (X > P->GetMaxValue()) {
        if (IsUpKind(AKind)) return false;
        New = P->ToValueType(Variant(P->GetMaxValue()));
    } else {
        // A step that would cross a bound is refused in mode 0 and stops at the bound otherwise:
        // from 9 with an increment of 5 and a maximum of 10, the value stays 9 or becomes 10.
        const double Y = X + GetIncrement(AKind);
        if (Y >= P->GetMinValue() && Y <= P->GetMaxValue())
            New = P->ToValueType(Variant(Y));
        else if (P->GetStepBoundsMode() == 0)
            return false;
        else
            New = P->ToValueType(Variant(Y < P->GetMinValue() ? P->GetMinValue() : P->GetMaxValue()));
    }
    // Asked only after the bounds have allowed the step, and before anything is written, so a
    // refusal leaves the text and the number as they were.
    if (!GetModified() && !DoEditing()) return false;
    AnsiString OldText;
    GetDisplayText(OldText);
    // Read before the new text goes in, since writing it can move the selection that may have to
    // be restored below.
    const int SelStart = GetSelStart(), SelLength = GetSelLength();
    FInternalValue = New.AsDouble();
    const AnsiString NewText = ValueToText(New);
    {
        const bool Saved = GetUserAction();
        // The inner edit's change has to count as the user's; the guard puts the previous state
        // back.
        SetUserAction(true);
        ScopeGuard Restore([&] { SetUserAction(Saved); });
        SetInnerEditDisplayValue(Variant(NewText));
    }
    AnsiString Shown;
    GetDisplayText(Shown);
    if (Shown == OldText) return false;
    SetUserModified(true);
    // Cleared after the write, because ChangeHandler sets this flag during a text change. From
    // here on GetValue uses FInternalValue, so further steps do not depend on how the text was
    // formatted.
    FTypedText = false;
    if (P->KeepsSelectionOnSpin())
        SetSelection(SelStart, SelLength);
    else
        SetSelection(static_cast<int>(Shown.size()), 0);
    // Posts each step at once if it validates, then shows the value again as it was stored.
    if (P->ImmediatePost && GetModified() && !IsDesigning() && ValidateEdit(true)) {
        WriteEditValue(false);
        SynchronizeDisplayValue();
    }
    return true;
}

void TcxCustomSpinEdit::RepaintButtons() {
    UpdateStateAtCursor(false);
    if (HandleAllocated()) Invalidate();
}

void TcxCustomSpinEdit::SetKeyPressedState(int Value) {
    if (FKeyPressedState == Value) return;
    FKeyPressedState = Value;
    RepaintButtons();
}

// The common end of a spin, by mouse or key: called on mouse release, loss or gain of focus, the
// release of a step key, and any key-down that does not step. It may be called when nothing is
// spinning.
void TcxCustomSpinEdit::StopSpinning() {
    SetKeyPressedState(0);
    // Only a press that spins lets the mouse go: a press elsewhere (the one
    // that focuses the editor) keeps it, so that its release is the click.
    bool Spinning = FTimer != nullptr;
    TcxCustomEditViewInfo* V = GetViewInfo();
    for (int I = 0; I < std::min(2, V->GetButtonCount()); ++I) {
        TcxEditButtonViewInfo* B = V->GetButton(I);
        if (B->State != ebsPressedState) continue;
        Spinning = true;
        B->State = ebsNormalState;
        if (HandleAllocated()) ::InvalidateRect(GetHandle(), &B->Bounds, FALSE);
    }
    // Must come after Spinning was read from FTimer and before the capture is released: a refresh
    // caused by the release then finds no timer and does not call this method again.
    delete FTimer;
    FTimer = nullptr;
    if (Spinning && HandleAllocated() && GetMouseCapture()) SetMouseCapture(false);
}

void TcxCustomSpinEdit::TimerTick(TObject*) {
    if (FTimer->GetInterval() == cxSpinFirstInterval) FTimer->SetInterval(cxSpinRepeatInterval);
    // Steps by the button pressed at this moment, not the one that started the timer. With none
    // pressed the tick does nothing.
    TcxCustomEditViewInfo* V = GetViewInfo();
    if (V->PressedButton >= 0 && V->PressedButton < V->GetButtonCount())
        DoSpin(V->GetButton(V->PressedButton)->Index);
}

// Steps once immediately and then starts the timer for the repeats. A read-only editor gets no
// timer. The timer is enabled last, when its interval and handler are set, and any earlier one is
// deleted so that two never run together.
void TcxCustomSpinEdit::DoButtonDown(int AButtonIndex) {
    if (FKeyPressedState != 0 || !IsStepKind(AButtonIndex)) return;
    DoSpin(AButtonIndex);
    if (GetProperties()->GetReadOnly()) return;
    delete FTimer;
    FTimer = new TTimer(this);
    FTimer->SetInterval(cxSpinFirstInterval);
    FTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomSpinEdit::TimerTick));
    FTimer->SetEnabled(true);
}

// The base goes first because it updates the pressed button tested here. When no button is pressed
// any more but the timer still runs, the spin ends.
bool TcxCustomSpinEdit::RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent) {
    const bool Result = TcxCustomMaskEdit::RefreshContainer(P, Button, Shift, IsMouseEvent);
    TcxCustomEditViewInfo* V = GetViewInfo();
    if (V->GetButtonCount() > 0 && V->PressedButton < 0 && GetPressedButtonIndex() < 0 && FTimer)
        StopSpinning();
    return Result;
}

// The base handles the release while the pressed state and the capture are still there;
// StopSpinning then drops them.
void TcxCustomSpinEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxCustomMaskEdit::MouseUp(Button, Shift, X, Y);
    StopSpinning();
}

void TcxCustomSpinEdit::DblClick() {
    // The second press of a quick double click on a button must go on spinning, so only a double
    // click elsewhere stops it.
    if (GetButtonAt(ScreenToClient(GetMouseCursorPos())) < 0) StopSpinning();
    TcxCustomMaskEdit::DblClick();
}

void TcxCustomSpinEdit::FocusChanged() {
    TcxCustomMaskEdit::FocusChanged();
    // Skipped during destruction, because StopSpinning works on the view info and may repaint.
    if (!IsDestroying()) StopSpinning();
}

bool TcxCustomSpinEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    (void)MousePos;
    if (!CanHandleMouseWheel(Shift)) return false;
    // One step per message whatever the size of the delta. The result of the step is ignored: at a
    // bound the wheel still counts as handled and does not go on to scroll something else.
    DoSpin(WheelDelta < 0 ? cxSpinDown : cxSpinUp);
    return true;
}

void TcxCustomSpinEdit::DoEditKeyDown(Word& Key, TShiftState Shift) {
    FKeyTyped = false;
    TcxCustomSpinEditProperties* P = GetProperties();
    const bool StepKey = Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT;
    // With UseCtrlIncrement a step key needs Ctrl; without Ctrl it falls through and is treated as
    // an ordinary key.
    if (StepKey && (!P->GetUseCtrlIncrement() || Shift.Contains(ssCtrl))) {
        if (!GetModified() && !DoEditing()) return;
        const int Kind = Key == VK_UP      ? cxSpinUp
                         : Key == VK_DOWN  ? cxSpinDown
                         : Key == VK_PRIOR ? cxSpinFastUp
                                           : cxSpinFastDown;
        // No timer is started for keys: the keyboard's own repeat sends further key-downs, each of
        // which steps once. Setting Key to 0 below keeps the inner edit from also moving its
        // caret.
        SetKeyPressedState(Kind + 1);
        if (HandleAllocated() && GetMouseCapture()) SetMouseCapture(false);
        DoSpin(Kind);
        Key = 0;
        return;
    }
    StopSpinning();
    // Marks the next text change as typed. Escape is left out, since a change it causes is not
    // typed text.
    if (Key != VK_ESCAPE) FKeyTyped = true;
    // With CanEdit off, keys that would alter the text are swallowed here. The step keys were
    // handled above and still work.
    if (!P->GetCanEdit() && CanKeyDownModifyEdit(Key, Shift)) {
        DoPostKeyDown(Key, Shift);
        Key = 0;
        return;
    }
    TcxCustomMaskEdit::DoEditKeyDown(Key, Shift);
}

void TcxCustomSpinEdit::DoEditKeyUp(Word& Key, TShiftState Shift) {
    FKeyTyped = false;
    // Noted before the base call, which receives Key by reference and may change it.
    const bool StepKey = Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT;
    TcxCustomMaskEdit::DoEditKeyUp(Key, Shift);
    if (StepKey) StopSpinning();
}

void TcxCustomSpinEdit::DoEditKeyPress(char& Key) {
    // Either key gives the decimal separator in force: where that is a comma, typing 1.5 enters
    // 1,5. With the integer type IsValidChar then decides whether it is accepted at all.
    if (Key == ',' || Key == '.') Key = DecimalSeparator;
    if ((Key == '\b' || static_cast<unsigned char>(Key) >= 32) && !IsValidChar(Key)) {
        Key = 0;
        MessageBeep(0);
        return;
    }
    // A character without its key-down (the key that opened an in-place
    // editor) is typed text all the same.
    if (Key == '\b' || static_cast<unsigned char>(Key) >= 32) FKeyTyped = true;
    TcxCustomMaskEdit::DoEditKeyPress(Key);
}

// Exponent letters are accepted for the integer type too, as "1e3" parses to 1000. Comparing as
// unsigned keeps characters above 127 from looking negative and passing as control characters.
bool TcxCustomSpinEdit::IsValidChar(char Key) {
    TcxCustomSpinEditProperties* P = GetProperties();
    const unsigned char C = static_cast<unsigned char>(Key);
    if (!P->GetCanEdit() && (Key == '\b' || C >= 32)) return false;
    if (Key == '+' || Key == '-' || (Key >= '0' && Key <= '9') || Key == 'e' || Key == 'E' || C < 32)
        return true;
    if (P->GetValueType() == vtFloat && Key == DecimalSeparator) return true;
    return P->IsAlwaysValidChar(Key);
}

void TcxCustomSpinEdit::ChangeHandler(TObject* Sender) {
    // Turns the mark left by the key handlers into the state of the text. It is set before the
    // base call, so code run from there already reads the right source in GetValue, and FKeyTyped
    // is cleared afterwards so that a later change made by the program does not count as typed.
    FTypedText = FKeyTyped;
    TcxCustomMaskEdit::ChangeHandler(Sender);
    FKeyTyped = false;
}

// Brings FInternalValue in line with the edit value before the base shows it, so a focused editor
// steps from the new number. Null gives 0, numeric text is parsed, and an unusable value gives the
// clamped zero.
void TcxCustomSpinEdit::SynchronizeDisplayValue() {
    Variant V = GetEditValue();
    TcxCustomSpinEditProperties* P = GetProperties();
    if (P->IsEditValueValid(V, IsEditFocused())) {
        if (VarIsStr(V)) {
            Extended X = 0;
            TextToFloat(VarToStr(V), X);
            FInternalValue = static_cast<double>(X);
        } else
            FInternalValue = VarIsNull(V) ? 0.0 : V.AsDouble();
    } else
        FInternalValue = P->GetClampedZero().AsDouble();
    TcxCustomMaskEdit::SynchronizeDisplayValue();
}

void TcxCustomSpinEdit::SynchronizeEditValue() {
    TcxCustomMaskEdit::SynchronizeEditValue();
    const Variant& V = GetEditValue();
    // Takes over the value just committed; if it is not a number, the last number stays as the
    // base for later steps.
    if (VarIsNumeric(V)) FInternalValue = V.AsDouble();
}

void TcxCustomSpinEdit::CutToClipboard() {
    // CanEdit holds back only the user: a call made by the program, with no user action, still
    // cuts. Pasting below follows the same rule.
    if (GetUserAction() && !GetProperties()->GetCanEdit()) return;
    TcxCustomMaskEdit::CutToClipboard();
}

void TcxCustomSpinEdit::PasteFromClipboard() {
    if (GetUserAction() && !GetProperties()->GetCanEdit()) return;
    TcxCustomMaskEdit::PasteFromClipboard();
}

// Moves a value outside the bounds to the nearer one: if the maximum drops to 50 while 80 is
// entered, the value becomes 50. Text that is no number is left for validation to report.
void TcxCustomSpinEdit::CheckValueBounds() {
    TcxCustomSpinEditProperties* P = GetProperties();
    if (!P->BoundsInForce()) return;
    const bool Saved = GetUserAction();
    SetUserAction(GetModified());
    ScopeGuard Restore([&] { SetUserAction(Saved); });
    Variant V;
    try {
        V = GetValue();
    } catch (const EConvertError&) {
        return;
    }
    if (!VarIsNumeric(V)) return;
    if (V.AsDouble() < P->GetMinValue())
        SetValue(P->ToValueType(Variant(P->GetMinValue())));
    else if (V.AsDouble() > P->GetMaxValue())
        SetValue(P->ToValueType(Variant(P->GetMaxValue())));
}

void TcxCustomSpinEdit::PropertiesChanged(TObject* Sender) {
    TcxCustomMaskEdit::PropertiesChanged(Sender);
    // Only an edit in progress is pulled into new bounds; an unmodified value stays as it is, even
    // if it now lies outside them.
    if (!IsDesigning() && GetModified()) CheckValueBounds();
}

void TcxCustomSpinEdit::PublishSpinProperties(TPublisher& P) {
    P.Prop("Properties", &TcxCustomSpinEdit::GetSpinEditProperties,
           &TcxCustomSpinEdit::SetSpinEditProperties);
    P.Prop("Value", &TcxCustomSpinEdit::GetValue, &TcxCustomSpinEdit::SetValue)
        .Stored(&TcxCustomSpinEdit::IsValueStored);
}

void TcxSpinEdit::Published(TPublisher& P) {
    PublishEditor(P, &TcxCustomSpinEdit::PublishSpinProperties);
}

// The class the control installs in its constructor, so a view info made from the properties alone
// has a Layout to paint from as well.
TClass TcxCustomSpinEditProperties::GetViewInfoClass() {
    return TcxSpinEditViewInfo::ClassRef();
}
