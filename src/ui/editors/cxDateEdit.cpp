/*
 * Implements a date editor whose value is a date-time variant or null, typed as text or picked in
 * a drop-down calendar. The properties class converts between text and value, while the editor
 * owns the calendar and FRememberedTime, the time of day that the focused text leaves out. Typed
 * text passes through ValidateDisplayValue, which parses it, checks it and records its time;
 * ConvertDisplayToEditValue joins that time to the day again. Setting a value from outside goes
 * through InternalSetEditValue, which derives the remembered time afresh. A calendar pick instead
 * takes its time from the value captured when the popup opened.
 */
#include "ui/editors/cxDateEdit.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/win/Windows.h"
#include "ui/data/cxVariants.h"
#include "ui/editframework/cxDateUtils.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxFormats.h"
#include "ui/editors/cxEditPublished.h"
#include "ui/foundation/cxButtons.h"
#include "ui/foundation/cxClasses.h"
#include "ui/foundation/cxLookAndFeel.h"

#include <cmath>

const TResStringRec cxSDateError = {0, "cxSDateError", "Invalid Date"};

namespace {

// The registrations run as a side effect of initializing this constant, so they happen once,
// during static initialization.
const bool DateEditRegistered = [] {
    RegisterEditProperties(TcxDateEditProperties::ClassRef(), &scxSEditRepositoryDateItem);
    RegisterClasses({TcxDateEdit::ClassRef()});
    return true;
}();

// Truncation towards zero is needed for negative date-times, whose fraction still counts forward
// from midnight: -1.25 is day -1 at 06:00, and rounding down would give day -2.
TDateTime WholeDays(TDateTime D) {
    return std::trunc(D);
}

// The time of day of a date-time, whatever its sign.
TDateTime TimeOfDay(TDateTime D) {
    return GetTimePart(std::fabs(D));
}

// Judges by type alone: a string passes whatever it contains, so callers still have to parse it.
bool IsDateLike(const Variant& V) {
    return VarIsStr(V) || VarType(V) == varDate || VarIsNumeric(V);
}

// ADays must be whole, or two times would add up. The sign matters before day zero: day -2 at
// 06:00 is -2.25, not -1.75.
TDateTime WithTime(TDateTime ADays, TDateTime ATime) {
    return ADays + DateSign(ADays) * ATime;
}

} // namespace

// --- assigned values

void TcxDateEditPropertiesValues::Assign(TPersistent* Source) {
    TcxTextEditPropertiesValues::Assign(Source);
    if (auto* S = dynamic_cast<TcxDateEditPropertiesValues*>(Source)) DateButtons = S->DateButtons;
}

// Only the assigned flag is cleared; the button set held by the properties stays as it was.
void TcxDateEditPropertiesValues::ResetAssigned() {
    TcxTextEditPropertiesValues::ResetAssigned();
    DateButtons = false;
}

// --- properties

TcxCustomDateEditProperties::TcxCustomDateEditProperties(TPersistent* AOwner)
    : TcxCustomPopupEditProperties(AOwner) {
    SetCaseInsensitive(true);
    SetImmediateDropDown(false);
    SetPopupSizeable(false);
    UpdateInputMask();
}

const TComponentMeta* TcxCustomDateEditProperties::GetContainerClass() {
    return TcxDateEdit::ClassRef();
}

void TcxCustomDateEditProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomDateEditProperties*>(Source);
    if (!S) {
        TcxCustomPopupEditProperties::Assign(Source);
        return;
    }
    // The guard ends the update even if one of the setters throws, so the properties cannot stay
    // locked.
    BeginUpdate();
    ScopeGuard EndUpdateOnExit([&] { EndUpdate(); });
    TcxCustomPopupEditProperties::Assign(Source);
    // Copied only when the source has it assigned, because SetDateButtons marks the property as
    // assigned here and would turn a default into an explicit choice.
    if (S->IsDateButtonsStored()) SetDateButtons(S->FDateButtons);
    SetDateOnError(S->FDateOnError);
    SetInputKind(S->FInputKind);
    SetSaveTime(S->FSaveTime);
    SetShowTime(S->FShowTime);
}

// The mask is rebuilt before the inherited notification, so whoever reacts to the change finds a
// mask that matches FInputKind.
void TcxCustomDateEditProperties::Changed() {
    if (IsChangeLocked()) return;
    BeginUpdate();
    UpdateInputMask();
    EndUpdate(false);
    TcxCustomPopupEditProperties::Changed();
}

// Setting the mask properties is itself a change, and Changed calls this method; the change lock
// stops that from recursing. The guard releases the lock on every way out.
void TcxCustomDateEditProperties::UpdateInputMask() {
    SetChangeLock(true);
    ScopeGuard Reset([&] { SetChangeLock(false); });
    TcxFormatController* F = GetFormatController();
    switch (FInputKind) {
    case ikMask:
        SetMaskKind(emkStandard);
        SetEditMask(F->DateEditMask());
        break;
    case ikRegExpr:
        SetMaskKind(emkRegExprEx);
        SetEditMask(F->RegExprDateEditMask());
        break;
    case ikStandard:
        // Free text needs only an empty mask; the mask kind keeps its previous setting.
        SetEditMask(AnsiString());
        break;
    }
}

TDateButtons TcxCustomDateEditProperties::GetDateButtons() {
    return IsDateButtonsStored() ? FDateButtons : cxAllDateButtons;
}

void TcxCustomDateEditProperties::SetDateButtons(TDateButtons Value) {
    // The flag is raised even when Value equals the current set, so choosing the default buttons
    // explicitly still counts as an assignment.
    GetDateAssignedValues()->DateButtons = true;
    Set(FDateButtons, Value);
}

AnsiString TcxCustomDateEditProperties::EditText(TDateTime ADate) {
    AnsiString Text;
    DateToDisplayText(FInputKind == ikMask, Text, ADate);
    return Text;
}

Variant TcxCustomDateEditProperties::TextToEditValue(const AnsiString& AText) {
    // Empty text is settled before parsing, so that deToday replaces only unreadable text and does
    // not turn a blank editor into today's date.
    if (StringsEqual(AText, GetEmptyString(), true)) return Null();
    TDateTime D;
    if (TryStrToDateTimeConverted(AText, D)) return Variant::MakeDate(D);
    if (FDateOnError == deToday) return Variant::MakeDate(Date());
    return Null();
}

bool TcxCustomDateEditProperties::IsEditValueValid(Variant& EditValue, bool) {
    if (VarIsStr(EditValue)) {
        if (EditValue.AsString().empty()) return true;
        try {
            // The conversion applies FDateOnError, so under deToday an unreadable string becomes
            // today and is accepted.
            const Variant V = TextToEditValue(EditValue.AsString());
            return !VarIsNull(V) && VarToDateTime(V) != NullDate;
        } catch (const Exception&) {
            return false;
        }
    }
    return VarIsNull(EditValue) || VarType(EditValue) == varDate || VarIsNumeric(EditValue);
}

bool TcxCustomDateEditProperties::IsDisplayValueValid(Variant& DisplayValue, bool AEditFocused) {
    if (FInputKind != ikStandard)
        return TcxCustomPopupEditProperties::IsDisplayValueValid(DisplayValue, AEditFocused);
    TDateTime D;
    return TryStrToDateTimeConverted(VarToStr(DisplayValue), D);
}

// With focus the text shows the day only, in the form the input expects; without focus it is
// locale text, with the time if FShowTime is set. A value that cannot be read as a date raises
// EConvertError.
void TcxCustomDateEditProperties::PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue,
                                                      bool Focused) {
    // The mask's own empty text counts as empty: it is what an empty value shows.
    if (VarIsNull(EditValue) ||
        (VarIsStr(EditValue) && (EditValue.AsString().empty() || EditValue.AsString() == GetEmptyString()))) {
        DisplayValue = Variant(GetEmptyString());
        return;
    }
    if (!IsDateLike(EditValue)) throw EConvertError(cxSDateConvertError);
    TDateTime D;
    if (VarIsStr(EditValue)) {
        const Variant V = TextToEditValue(EditValue.AsString());
        if (VarIsNull(V) || VarToDateTime(V) == NullDate) throw EConvertError(cxSDateConvertError);
        D = VarToDateTime(V);
    } else
        D = VarToDateTime(EditValue);
    AnsiString Text;
    if (Focused)
        Text = EditText(WholeDays(D));
    else
        DateToLocaleText(FShowTime ? D : WholeDays(D), Text);
    DisplayValue = Variant(Text);
    // The mask is applied to the date text just built, which is why DisplayValue is passed as the
    // source in place of EditValue.
    if (Focused && IsMasked())
        TcxCustomPopupEditProperties::PrepareDisplayValue(DisplayValue, DisplayValue, Focused);
}

// Turns typed text into normalized text and, for a date editor, updates its remembered time. Empty
// text skips parsing and leaves Error as the caller set it. Exceptions from parsing or from the
// OnValidate handler are reported as an error rather than passed on.
void TcxCustomDateEditProperties::ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText,
                                                       bool& Error, TObject* AEdit) {
    auto* Edit = dynamic_cast<TcxCustomDateEdit*>(AEdit);
    const AnsiString Empty = GetEmptyString();
    ErrorText = LoadResString(&cxSDateError);
    TDateTime D = 0;
    // DisplayValue may already hold reformatted or blank text when an error is found, so the
    // editor's current text is put back, unless the handler supplied a text of its own.
    bool HandlerChangedText = false;
    const auto RestoreText = [&] {
        if (!HandlerChangedText && Edit) DisplayValue = Edit->GetCurrentDisplayValue();
    };
    try {
        const AnsiString Text = VarToStr(DisplayValue);
        if (Text != Empty) {
            const bool Parsed = TryParseDateText(Text, D);
            Error = !Parsed;
            if (Parsed && !FSaveTime) D = WholeDays(D);
            DisplayValue = Variant(Parsed ? EditText(D) : AnsiString());
        }
        // An assigned handler takes the place of the FDateOnError policy: it decides about the
        // error itself, and the text it leaves is parsed again so that D follows its changes.
        if (OnValidate) {
            const AnsiString Before = VarToStr(DisplayValue);
            DoValidate(DisplayValue, ErrorText, Error, AEdit);
            HandlerChangedText = VarToStr(DisplayValue) != Before;
            if (!Error) {
                const AnsiString After = VarToStr(DisplayValue);
                if (After != Empty) Error = !TryParseDateText(After, D);
            }
        } else if (Error && FDateOnError != deNoChange) {
            D = FDateOnError == deToday ? WholeDays(Date()) : NullDate;
            Error = false;
        }
    } catch (const Exception&) {
        Error = true;
    }
    if (Error) {
        RestoreText();
        return;
    }
    // Without a date editor there is no remembered time to maintain, so the caller gets the
    // normalized text and no bounds check.
    if (!Edit) return;
    if (D == NullDate || VarToStr(DisplayValue) == Empty) {
        // Empty text leaves D at its initial 0. With a remembered time of 0.25 and FSaveTime on,
        // the value stored is then 0.25, a bare 06:00; otherwise null is stored and the time
        // forgotten, so a date typed later does not inherit it.
        if (D != NullDate && Edit->GetRememberedTime() != 0 && FSaveTime)
            Edit->ValidatedValue(Variant::MakeDate(Edit->GetRememberedTime()));
        else {
            Edit->ValidatedValue(Null());
            Edit->SetRememberedTime(0);
        }
        return;
    }
    if (!FSaveTime) D = WholeDays(D);
    // Bounds apply only when the maximum lies above the minimum. DisplayValue carries a date
    // variant during the check, so it must become text again on both ways out: RestoreText on
    // error, EditText at the end.
    if (GetMaxDate() > GetMinDate()) {
        DisplayValue = Variant::MakeDate(D);
        ValidateValueBounds(DisplayValue, ErrorText, Error, AEdit);
        if (Error) {
            RestoreText();
            return;
        }
    }
    if (Edit->IsDestroying()) return;
    // A time in the typed text wins, and the remembered one fills in only when the parsed time is
    // zero: day 45000 with 0.25 remembered gives 45000.25. The result is recorded next, for
    // ConvertDisplayToEditValue to use.
    if (TimeOfDay(D) == 0 && Edit->GetRememberedTime() != 0) D = WithTime(D, Edit->GetRememberedTime());
    Edit->SetRememberedTime(FSaveTime ? TimeOfDay(D) : 0);
    if (!FSaveTime) D = WholeDays(D);
    DisplayValue = Variant(EditText(D));
}

void TcxDateEditProperties::Published(TPublisher& P) {
    using C = TcxCustomDateEditProperties;
    using T = TcxCustomTextEditProperties;
    // Each Default must agree with the value a new object starts with, because a property at its
    // default is not written out and loading would otherwise yield something else.
    PublishTextEditProperties(
        P, tpAlignment | tpButtonGlyph | tpImmediatePost | tpUseLeftAlignment | tpPopupEvents, false,
        [](TPublisher& P) {
            P.Prop("DateButtons", &C::GetDateButtons, &C::SetDateButtons).Stored(&C::IsDateButtonsStored);
            P.Prop("DateOnError", &C::GetDateOnError, &C::SetDateOnError).Default(deNoChange);
            P.Prop("InputKind", &C::GetInputKind, &C::SetInputKind).Default(ikRegExpr);
            P.Prop("MaxDate", &C::GetMaxDate, &C::SetMaxDate).Stored(&T::IsMaxValueStored);
            P.Prop("MinDate", &C::GetMinDate, &C::SetMinDate).Stored(&T::IsMinValueStored);
            P.Prop("SaveTime", &C::GetSaveTime, &C::SetSaveTime).Default(true);
            P.Prop("ShowTime", &C::GetShowTime, &C::SetShowTime).Default(true);
        });
}

// --- the editor

TcxCustomDateEdit::TcxCustomDateEdit(TComponent* AOwner)
    : TcxCustomDateEdit(AOwner, TcxDateEditProperties::ClassRef()) {}

TcxCustomDateEdit::TcxCustomDateEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass)
    : TcxCustomPopupEdit(AOwner, APropertiesClass), FDateAtDropDown(NullDate) {
    (void)DateEditRegistered;
    Initialize();
}

void TcxCustomDateEdit::Initialize() {
    TControlStyle S = GetControlStyle();
    // With csSetCaption a control takes its component name as text, which would be no date.
    S.Exclude(csSetCaption);
    SetControlStyle(S);
    // The base made its popup before this class existed.
    if (GetPopupWindow()) GetPopupWindow()->SetModalMode(false);
    // The calendar is deleted explicitly in the destructor, and its callbacks capture this editor,
    // so it must not outlive it.
    FCalendar = new TcxPopupCalendar(this);
    FCalendar->SetOwnerEdit(this);
    FCalendar->SetVisible(false);
    FCalendar->OnCloseRequest = TNotifyEvent(this, &TcxCustomDateEdit::CalendarCloseRequest);
    FCalendar->OnGetEditDate = [this] { return GetDate(); };
    FCalendar->GetTodayButton()->GetLookAndFeel()->SetMasterLookAndFeel(GetPopupControlsLookAndFeel());
    FCalendar->GetClearButton()->GetLookAndFeel()->SetMasterLookAndFeel(GetPopupControlsLookAndFeel());
    static_cast<TcxCustomPopupEditProperties*>(GetProperties())->SetPopupControl(FCalendar);
}

TcxCustomDateEdit::~TcxCustomDateEdit() {
    // The calendar goes before the popup edit puts its control back.
    RestorePopupControl();
    delete FCalendar;
    FCalendar = nullptr;
}

// Returns NullDate for null and for types that hold no date. A string value is converted as typed
// text would be, so it also receives the remembered time.
TDateTime TcxCustomDateEdit::GetDate() {
    const Variant& V = GetEditValue();
    if (VarIsNull(V)) return NullDate;
    if (VarType(V) == varDate || VarIsNumeric(V)) return VarToDateTime(V);
    if (VarIsStr(V)) {
        Variant R;
        ConvertDisplayToEditValue(V, R, IsEditFocused());
        return VarIsNull(R) ? NullDate : VarToDateTime(R);
    }
    return NullDate;
}

void TcxCustomDateEdit::SetDate(TDateTime Value) {
    if (Value == NullDate) {
        SetEditValue(Null());
        return;
    }
    // The time within Value is not used: the day is joined with the remembered time, so 45000.75
    // with 0.25 remembered sets 45000.25.
    TDateTime D = WholeDays(Value);
    if (GetDateProperties()->GetSaveTime()) D = WithTime(D, FRememberedTime);
    SetInternalEditValue(Variant::MakeDate(D));
}

void TcxCustomDateEdit::Clear() {
    SetDate(0);
}

void TcxCustomDateEdit::ValidatedValue(const Variant& Value) {
    // Taken as a copy before the store, since the comparison below needs the value as it was.
    // Types are compared too, so a change of type alone also raises the event.
    const Variant Old = GetEditValue();
    StoreEditValue(Value);
    if (VarType(Old) != VarType(Value) || !VariantsEqual(Old, Value)) DoEditValueChanged();
}

void TcxCustomDateEdit::ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool) {
    TcxCustomDateEditProperties* P = GetDateProperties();
    Variant V = VarType(DisplayValue) == varDate ? DisplayValue : P->TextToEditValue(VarToStr(DisplayValue));
    if (VarIsNull(V)) {
        // The empty text of a value that is only a time of day (see the
        // validation) keeps that time.
        if (VarToStr(DisplayValue) == P->GetEmptyString() && P->GetSaveTime() && FRememberedTime != 0)
            AEditValue = Variant::MakeDate(FRememberedTime);
        else
            AEditValue = Null();
        return;
    }
    TDateTime D = VarToDateTime(V);
    // The day comes from the text and the time from FRememberedTime, where validation has already
    // put any time that was typed.
    if (D != NullDate && P->GetSaveTime()) D = WithTime(WholeDays(D), FRememberedTime);
    AEditValue = Variant::MakeDate(D);
}

void TcxCustomDateEdit::InternalSetEditValue(const Variant& Value, bool AValidateEditValue) {
    if (IsDestroying()) return;
    // Reset before anything else, so that a null, an unreadable string or SaveTime being off
    // cannot leave the previous value's time behind. The inherited call comes last and so runs
    // with the new time: 45000.25 leaves 0.25.
    FRememberedTime = 0;
    if (GetDateProperties()->GetSaveTime() && IsDateLike(Value)) {
        if (VarIsStr(Value)) {
            TDateTime D;
            if (TryStrToDateTimeConverted(Value.AsString(), D)) FRememberedTime = TimeOfDay(D);
        } else
            FRememberedTime = TimeOfDay(VarToDateTime(Value));
    }
    TcxCustomPopupEdit::InternalSetEditValue(Value, AValidateEditValue);
}

void TcxCustomDateEdit::CheckValueBounds() {
    TcxCustomDateEditProperties* P = GetDateProperties();
    const TDateTime D = GetDate();
    // No date is not a date before the first allowed one.
    if (D == NullDate) return;
    if (D < P->GetMinDate())
        SetDate(P->GetMinDate());
    else if (D > P->GetMaxDate())
        SetDate(P->GetMaxDate());
}

void TcxCustomDateEdit::CreatePopupWindow() {
    TcxCustomPopupEdit::CreatePopupWindow();
    // A popup created while the base constructor runs does not reach this override, as virtual
    // calls stop at the class under construction; Initialize makes the same setting for that case.
    GetPopupWindow()->SetModalMode(false);
}

void TcxCustomDateEdit::DropDown() {
    // Assigned at every drop-down, so the popup shows this editor's calendar even if the
    // properties now in use are not those set up in Initialize.
    GetDateProperties()->SetPopupControl(FCalendar);
    TcxCustomPopupEdit::DropDown();
}

void TcxCustomDateEdit::SetupPopupWindowProperties() {
    TcxCustomPopupEdit::SetupPopupWindowProperties();
    FCalendar->HandleNeeded();
    FCalendar->SetColor(GetStyle()->GetColor());
    const TcxLookAndFeelKind Kind = GetPopupControlsLookAndFeel()->GetKind();
    FCalendar->SetFlatLook(Kind == lfFlat || Kind == lfUltraFlat);
    FCalendar->SetDateButtons(GetDateProperties()->GetDateButtons());
    // Detached while the calendar is filled, so that selecting the initial date is not taken for a
    // user's pick; it is attached again as the last step.
    FCalendar->OnDateSelected = nullptr;
    // Keeps the full date-time, because the calendar receives whole days only and
    // CalendarDateSelected needs the time.
    FDateAtDropDown = GetDate();
    // A value beyond the calendar's years (a damaged field) opens on today.
    const TDateTime D = WholeDays(CalendarCanShow(FDateAtDropDown) ? FDateAtDropDown : Date());
    FCalendar->SetDisplayedMonth(D);
    FCalendar->SetSelectedDate(D);
    FCalendar->GetFont()->Assign(GetStyle()->GetFont());
    FCalendar->UpdateSize();
    FCalendar->OnDateSelected = TNotifyEvent(this, &TcxCustomDateEdit::CalendarDateSelected);
}

void TcxCustomDateEdit::PopupWindowShowed(TObject* Sender) {
    TcxCustomPopupEdit::PopupWindowShowed(Sender);
    // The popup can open under a mouse that does not move, so the hot part is worked out from the
    // cursor position, and that needs a current layout.
    FCalendar->CalculateLayout();
    TPoint P{};
    GetCursorPos(&P);
    FCalendar->UpdateHotPart(FCalendar->ScreenToClient(P));
}

void TcxCustomDateEdit::CalendarCloseRequest(TObject*) {
    // The request arrives from within the calendar's own event, so the closing is posted instead
    // of being done here.
    if (GetPopupWindow()) GetPopupWindow()->PostClosePopup();
}

void TcxCustomDateEdit::CalendarDateSelected(TObject*) {
    TcxCustomDateEditProperties* P = GetDateProperties();
    TDateTime D = FCalendar->GetSelectedDate();
    // Picking day 45001 when the popup opened on 45000.25 gives 45001.25, so changing the day
    // keeps the time.
    if (P->GetSaveTime() && D != NullDate) D = WithTime(D, TimeOfDay(FDateAtDropDown));
    const Variant Value = D == NullDate ? Null() : Variant::MakeDate(D);
    // Picking the date already held is ignored only if the text shows it as well; after partial
    // typing the pick must still go through to replace that text.
    if (GetDate() == D) {
        Variant Shown;
        P->PrepareDisplayValue(Value, Shown, true);
        AnsiString Current;
        GetDisplayText(Current);
        if (Current == VarToStr(Shown)) return;
    }
    // Editing can be refused, so permission is asked before the value is touched.
    if (!DoEditing()) return;
    if (D != NullDate) {
        SetInternalEditValue(Value);
        SelectAll();
    } else
        SetInternalEditValue(Null());
    SetUserModified(true);
}

void TcxDateEdit::Published(TPublisher& P) {
    PublishEditor(P, [](TPublisher& Q) {
        // Not stored, as it is only another view of EditValue, which is published next to it.
        Q.Prop("Date", &TcxCustomDateEdit::GetDate, &TcxCustomDateEdit::SetDate).Stored(false);
        Q.Prop("EditValue", &TcxDateEdit::GetPublishedEditValue, &TcxDateEdit::SetPublishedEditValue);
        Q.Prop("Properties", &TcxDateEdit::GetDateEditProperties, &TcxDateEdit::SetDateEditProperties);
    });
}
