/*
 * Gives graphic controls overridable operations for component messages, along with the helpers
 * that pack message parameters and fill in hints. WndProc offers a message to JvDispatchExtension,
 * which unpacks it and calls the matching operation; the default operation packs the values again
 * and passes them to TControl through PerformInherited. Messages the dispatcher does not know go
 * to TGraphicControl.
 */
#include "support/JvExControls.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"

#include <memory>

// Shift states other than Alt, Ctrl and Shift are dropped. Alt with Shift gives 0x28000000.
LPARAM JvShiftToKeyData(TShiftState Shift) {
    LPARAM Data = 0;
    if (Shift.Contains(ssAlt)) Data |= 0x20000000;
    if (Shift.Contains(ssCtrl)) Data |= 0x10000000;
    if (Shift.Contains(ssShift)) Data |= 0x08000000;
    return Data;
}

// Masking keeps a negative coordinate from spilling into the other half: X -1 and Y 2 give
// 0x0002FFFF, and the dispatcher's SHORT casts turn 0xFFFF back into -1.
LPARAM JvPackHitPoint(Integer X, Integer Y) {
    return static_cast<LPARAM>((static_cast<DWORD>(Y & 0xFFFF) << 16) | static_cast<DWORD>(X & 0xFFFF));
}

void JvResolveHint(TControl* Control, TColor HintColor, THintWindowClass WindowClass, THintInfo& HintInfo) {
    if (HintColor == clNone) {
        // Without an application the colour already in the record stays, as it does below for a
        // control without a parent.
        if (Application != nullptr) HintInfo.HintColor = Application->GetHintColor();
    } else if (HintColor == clDefault) {
        if (Control->GetParent() != nullptr) {
            // The parent works on a copy, so whatever else it changes there, its hint window class
            // included, does not reach this control's hint.
            THintInfo Copy = HintInfo;
            Control->GetParent()->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Copy));
            HintInfo.HintColor = Copy.HintColor;
        }
    } else {
        HintInfo.HintColor = HintColor;
    }
    if (WindowClass != nullptr) HintInfo.HintWindowClass = WindowClass;
}

TJvExGraphicControl::TJvExGraphicControl(TComponent* AOwner)
    : TGraphicControl(AOwner), FHintColor(clDefault) {}

void TJvExGraphicControl::Published(TPublisher& P) {
    P.Prop("AboutJv", &TJvExGraphicControl::GetAboutJv, &TJvExGraphicControl::SetAboutJv).Stored(false);
}

LRESULT JvPerformWith(const std::function<void(TMessage&)>& WndProc, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto M = std::make_unique<TMessage>();
    M->Msg = Msg;
    M->WParam = WParam;
    M->LParam = LParam;
    M->Result = 0;
    WndProc(*M);
    return M->Result;
}

LRESULT TJvExGraphicControl::PerformInherited(UINT Msg, WPARAM WParam, LPARAM LParam) {
    return JvPerformWith([this](TMessage& M) { TControl::WndProc(M); }, Msg, WParam, LParam);
}

LRESULT TJvExGraphicControl::PerformInheritedWithControl(UINT Msg, WPARAM WParam, TControl* Control) {
    return PerformInherited(Msg, WParam, reinterpret_cast<LPARAM>(Control));
}

LRESULT TJvExGraphicControl::PerformInheritedWithStruct(UINT Msg, WPARAM WParam, void* Struct) {
    return PerformInherited(Msg, WParam, reinterpret_cast<LPARAM>(Struct));
}

void TJvExGraphicControl::HandleTextChange() {
    PerformInherited(CM_TEXTCHANGED);
}

// The key text is not passed on; the message is rebuilt from Key and Shift alone.
bool TJvExGraphicControl::HandleSpecialKey(Word Key, TShiftState Shift, const WideString&) {
    return PerformInherited(CM_DIALOGCHAR, Key, JvShiftToKeyData(Shift)) != 0;
}

bool TJvExGraphicControl::HandleHitTest(Integer X, Integer Y) {
    return PerformInherited(CM_HITTEST, 0, JvPackHitPoint(X, Y)) != 0;
}

void TJvExGraphicControl::FocusChanged(TWinControl* AControl) {
    PerformInherited(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(AControl));
}

void TJvExGraphicControl::HandleVisibleChange() {
    PerformInherited(CM_VISIBLECHANGED);
}

void TJvExGraphicControl::HandleEnabledChange() {
    PerformInherited(CM_ENABLEDCHANGED);
}

void TJvExGraphicControl::HandleColorChange() {
    PerformInherited(CM_COLORCHANGED);
}

void TJvExGraphicControl::HandleFontChange() {
    PerformInherited(CM_FONTCHANGED);
}

void TJvExGraphicControl::HandleParentFontChange() {
    PerformInherited(CM_PARENTFONTCHANGED);
}

void TJvExGraphicControl::ParentColorChanged() {
    PerformInherited(CM_PARENTCOLORCHANGED);
    if (FOnParentColorChange) FOnParentColorChange(this);
}

void TJvExGraphicControl::HandleParentShowHintChange() {
    PerformInherited(CM_PARENTSHOWHINTCHANGED);
}

bool TJvExGraphicControl::HandleHintShow(THintInfo& HintInfo) {
    // The record is filled in before the standard handling, so that handling sees the resolved
    // colour and window class.
    JvResolveHint(this, FHintColor, FHintWindowClass, HintInfo);
    return PerformInheritedWithStruct(CM_HINTSHOW, 0, &HintInfo) != 0;
}

void TJvExGraphicControl::MouseEnter(TControl* AControl) {
    // The state changes before the event fires, so a handler that reads GetMouseOver gets the new
    // value.
    FMouseOver = true;
    if (FOnMouseEnter) FOnMouseEnter(this);
    PerformInheritedWithControl(CM_MOUSEENTER, 0, AControl);
}

void TJvExGraphicControl::MouseLeave(TControl* AControl) {
    FMouseOver = false;
    PerformInheritedWithControl(CM_MOUSELEAVE, 0, AControl);
    if (FOnMouseLeave) FOnMouseLeave(this);
}

void TJvExGraphicControl::WndProc(TMessage& Message) {
    if (!JvDispatchExtension(*this, Message)) TGraphicControl::WndProc(Message);
}
