#include "ui/editors/cxEditPublished.h"

#include "platform/rtl/TypInfo.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditStyle.h"

void PublishEditControl(TPublisher& P, unsigned Groups, bool AAutoSizeDefault) {
    using C = TcxCustomEdit;
    P.Prop("Anchors", &TControl::GetAnchors, &TControl::SetAnchors).Default(0x3);
    P.Prop("Constraints", &TControl::GetConstraints, &C::SetConstraints);
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragKind", &TControl::GetDragKind, &C::SetDragKind).Default(dkDrag);
    P.Prop("DragMode", &TControl::GetDragMode, &C::SetDragMode).Default(dmManual);
    P.Prop("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
    P.Prop("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(false);
    P.Prop("PopupMenu", &C::GetPopupMenu, &C::SetPopupMenu);
    P.Prop("Style", &C::GetStyle, &C::SetEditStyle);
    P.Prop("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Prop("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    P.Prop("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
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
    if (Groups & epAlign) P.Prop("Align", &TControl::GetAlign, &TControl::SetAlign).Default(alNone);
    if (Groups & epAutoSize)
        P.Prop("AutoSize", &TControl::GetAutoSize, &C::SetAutoSize).Default(AAutoSizeDefault);
    if (Groups & epIme) {
        P.Prop("ImeMode", &TWinControl::GetImeMode, &TWinControl::SetImeMode).Default(imDontCare);
        P.Prop("ImeName", &TWinControl::GetImeName, &TWinControl::SetImeName);
    }
    if (Groups & epFontAndHint) {
        P.Prop("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
        P.Prop("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint).Default(true);
        P.Prop("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(false);
    }
    if (Groups & epClick) P.Prop("OnClick", &TControl::GetOnClick, &TControl::SetOnClick);
    if (Groups & epDblClick) P.Prop("OnDblClick", &TControl::GetOnDblClick, &TControl::SetOnDblClick);
    if (Groups & epContextPopup) P.Prop("OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    if (Groups & epDrag) {
        P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
        P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
        P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
        P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    }
    if (Groups & epEditing) P.Prop("OnEditing", &C::OnEditing, &C::OnEditing);
    if (Groups & epMouseEnterLeave) {
        P.Prop("OnMouseEnter", &TControl::OnMouseEnter, &TControl::OnMouseEnter);
        P.Prop("OnMouseLeave", &TControl::OnMouseLeave, &TControl::OnMouseLeave);
    }
}
