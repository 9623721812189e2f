/*
 * Resolves and stores the edit-specific values that sit on top of the container style. The getters
 * go through GetEditValue, which reads this style's own field under direct access and otherwise
 * takes the field of whichever edit style FindEditAssigned finds, or the default. The matching
 * setters go through SetEditValue, which writes the field, marks the value assigned and then
 * reports the change. Streaming relies on the same assigned marks through IsEditValueStored, so a
 * value that is merely inherited is not written out.
 */
#include "ui/editframework/cxEditStyle.h"

#include "platform/rtl/ScopeGuard.h"

TcxCustomEditStyle::TcxCustomEditStyle(TPersistent* AOwner, bool ADirectAccess)
    : TcxContainerStyle(AOwner, ADirectAccess) {}

void TcxCustomEditStyle::Published(TPublisher& P) {
    // Each value is stored with its own bit, and reading it sets the bit:
    // the set itself need not be stored.
    P.Prop("AssignedValues", &TcxContainerStyle::GetAssignedValues, &TcxContainerStyle::SetAssignedValues)
        .Stored(false);
    P.Prop("BorderStyle", &TcxCustomEditStyle::GetBorderStyle, &TcxCustomEditStyle::SetBorderStyle)
        .Stored(&TcxCustomEditStyle::IsEditBorderStyleStored);
    P.Prop("ButtonStyle", &TcxCustomEditStyle::GetButtonStyle, &TcxCustomEditStyle::SetButtonStyle)
        .Stored(&TcxCustomEditStyle::IsButtonStyleStored);
    P.Prop("ButtonTransparency", &TcxCustomEditStyle::GetButtonTransparency,
           &TcxCustomEditStyle::SetButtonTransparency)
        .Stored(&TcxCustomEditStyle::IsButtonTransparencyStored);
    P.Prop("PopupBorderStyle", &TcxCustomEditStyle::GetPopupBorderStyle,
           &TcxCustomEditStyle::SetPopupBorderStyle)
        .Stored(&TcxCustomEditStyle::IsPopupBorderStyleStored);
    P.Prop("StyleController", &TcxCustomEditStyle::GetStyleController,
           &TcxCustomEditStyle::SetStyleController);
}

// Copies the raw fields of the source, not the results of its getters, so a value the source
// merely inherits from its controller is not copied as if it were its own. A source of another
// class is left entirely to the base class.
void TcxCustomEditStyle::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomEditStyle*>(Source);
    if (!S) {
        TcxContainerStyle::Assign(Source);
        return;
    }
    BeginUpdate();
    // The guard also runs when the base Assign throws, so BeginUpdate is always balanced. Changed
    // comes before EndUpdate to stay inside the update bracket.
    ScopeGuard Done([this] {
        Changed();
        EndUpdate();
    });
    FButtonStyle = S->FButtonStyle;
    FButtonTransparency = S->FButtonTransparency;
    FPopupBorderStyle = S->FPopupBorderStyle;
    FPopupCloseButton = S->FPopupCloseButton;
    TcxContainerStyle::Assign(Source);
}

// The cast also gives null when the style that assigned Index is not an edit style and so has none
// of these fields; GetEditValue then falls back to its default.
TcxCustomEditStyle* TcxCustomEditStyle::FindEditAssigned(TcxContainerStyleValue Index) {
    return dynamic_cast<TcxCustomEditStyle*>(FindAssigned(Index));
}

bool TcxCustomEditStyle::GetAssignedValue(TcxContainerStyleValue Index) {
    // The range test needs the three edit values to stay consecutive (8 to 10). An edit value
    // assigned further along the chain counts here too, unlike with IsValueAssigned in the
    // direct-access branch of GetEditValue.
    if (Index >= svButtonStyle && Index <= svPopupBorderStyle) return FindEditAssigned(Index) != nullptr;
    return TcxContainerStyle::GetAssignedValue(Index);
}

bool TcxCustomEditStyle::GetStyleValueName(TcxContainerStyleValue Index, AnsiString& Name) {
    switch (Index) {
    case svButtonStyle:
        Name = "ButtonStyle";
        return true;
    case svButtonTransparency:
        Name = "ButtonTransparency";
        return true;
    case svPopupBorderStyle:
        Name = "PopupBorderStyle";
        return true;
    default:
        return TcxContainerStyle::GetStyleValueName(Index, Name);
    }
}

template <class T>
T TcxCustomEditStyle::GetEditValue(TcxContainerStyleValue Index, T TcxCustomEditStyle::*Field, T Default) {
    if (IsDirectAccess()) return IsValueAssigned(Index) ? this->*Field : Default;
    if (TcxCustomEditStyle* S = FindEditAssigned(Index)) return S->*Field;
    return Default;
}

template <class T>
void TcxCustomEditStyle::SetEditValue(TcxContainerStyleValue Index, T TcxCustomEditStyle::*Field, T Value) {
    // Both conditions are needed: setting btsDefault on a style that has not assigned its button
    // style leaves the field equal but must still mark it assigned, or a controller's value would
    // keep winning.
    if (IsValueAssigned(Index) && this->*Field == Value) return;
    this->*Field = Value;
    AssignValue(Index);
    Changed();
}

TcxEditButtonStyle TcxCustomEditStyle::GetButtonStyle() {
    return GetEditValue(svButtonStyle, &TcxCustomEditStyle::FButtonStyle, DefaultButtonStyle());
}

void TcxCustomEditStyle::SetButtonStyle(TcxEditButtonStyle Value) {
    SetEditValue(svButtonStyle, &TcxCustomEditStyle::FButtonStyle, Value);
}

TcxEditButtonTransparency TcxCustomEditStyle::GetButtonTransparency() {
    return GetEditValue(svButtonTransparency, &TcxCustomEditStyle::FButtonTransparency,
                        DefaultButtonTransparency());
}

void TcxCustomEditStyle::SetButtonTransparency(TcxEditButtonTransparency Value) {
    SetEditValue(svButtonTransparency, &TcxCustomEditStyle::FButtonTransparency, Value);
}

TcxEditPopupBorderStyle TcxCustomEditStyle::GetPopupBorderStyle() {
    return GetEditValue(svPopupBorderStyle, &TcxCustomEditStyle::FPopupBorderStyle,
                        DefaultPopupBorderStyle());
}

void TcxCustomEditStyle::SetPopupBorderStyle(TcxEditPopupBorderStyle Value) {
    SetEditValue(svPopupBorderStyle, &TcxCustomEditStyle::FPopupBorderStyle, Value);
}

// This flag has no assigned bit, so it is neither looked up through the controller nor streamed;
// only Assign carries it over.
void TcxCustomEditStyle::SetPopupFlag(bool Value) {
    if (FPopupCloseButton == Value) return;
    FPopupCloseButton = Value;
    Changed();
}

// Null as well when the attached controller is not an edit style controller.
TcxEditStyleController* TcxCustomEditStyle::GetStyleController() {
    return dynamic_cast<TcxEditStyleController*>(TcxContainerStyle::GetStyleController());
}

void TcxCustomEditStyle::SetStyleController(TcxEditStyleController* Value) {
    TcxContainerStyle::SetStyleController(Value);
}

bool TcxCustomEditStyle::IsEditValueStored(TcxContainerStyleValue Index) {
    if (!IsValueAssigned(Index)) return false;
    // The function object is tested before the call because calling an empty one throws. With a
    // mask of 0x200, shifting right by 9 leaves bit 0 set, so ButtonTransparency is not stored.
    return !(NotPublishedValues && ((NotPublishedValues() >> Index) & 1u));
}

// The style has to be created as a TcxEditStyle, because GetStyle casts to that class without a
// check.
TcxEditStyleController::TcxEditStyleController(TComponent* AOwner)
    : TcxStyleController(AOwner, new TcxEditStyle(this, false)) {}

void TcxEditStyleController::Published(TPublisher& P) {
    P.Prop("Style", &TcxEditStyleController::GetStyle, &TcxEditStyleController::SetStyle);
}
