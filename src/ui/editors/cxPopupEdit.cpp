/*
 * Lends a control of the form to a drop-down window and takes it back when the window closes. The
 * properties name the control and forget it when it is freed. DoInitPopup refuses a control that
 * cannot be hosted, SetupPopupWindow records its state in FSaved and moves it, and
 * RestorePopupControl undoes the move on closing or when the editor is destroyed. A non-null
 * FSaved.Control means that a control is on loan. The editor watches the loaned control and its
 * old parent with a notifier of its own, apart from the one in the properties.
 */
#include "ui/editors/cxPopupEdit.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxEditPublished.h"
#include "ui/foundation/cxClasses.h"

namespace {

// Initialising the constant performs the registration as a side effect, so the properties and the
// editor class can be found by name without an editor having been created first.
const bool PopupEditRegistered = [] {
    RegisterEditProperties(TcxPopupEditProperties::ClassRef(), &scxSEditRepositoryPopupItem);
    RegisterClasses({TcxPopupEdit::ClassRef()});
    return true;
}();

// C++ cannot pass a class as a value, so this function stands for the window class in
// GetPopupWindowClass.
TcxCustomEditPopupWindow* MakePopupEditPopupWindow(TControl* AOwnerControl) {
    return new TcxPopupEditPopupWindow(AOwnerControl);
}

} // namespace

const TResStringRec scxSEditPopupCircularReferencingError = {0, "scxSEditPopupCircularReferencingError",
                                                         "Circular referencing is not allowed"};

// --- properties

TcxCustomPopupEditProperties::TcxCustomPopupEditProperties(TPersistent* AOwner)
    : TcxCustomDropDownEditProperties(AOwner), FNotificator(new TcxFreeNotificator(nullptr)) {
    // When the control is freed the notifier calls ControlFreed, which leads to ComponentRemoved
    // and clears the pointer.
    FNotificator->OnFreeNotification = TcxFreeNotificationEvent(this, &TcxCustomPopupEditProperties::ControlFreed);
    // These values have to match the defaults declared in Published: a property equal to its
    // default is not written to the form, so after loading it has whatever was set here.
    SetPopupMinHeight(100);
    SetPopupMinWidth(100);
    SetPopupHeight(200);
    SetPopupWidth(250);
    SetPopupSizeable(true);
    SetPopupAutoSize(true);
}

// The handler is detached first, so no notification can call into an object that is being
// destroyed; the control is released while the notifier still exists.
TcxCustomPopupEditProperties::~TcxCustomPopupEditProperties() {
    FNotificator->OnFreeNotification = nullptr;
    if (FPopupControl) FNotificator->RemoveFreeNotification(FPopupControl);
    delete FNotificator;
}

// Copies the reference, not the control: afterwards both properties objects name the same one. A
// source of another class leaves PopupControl as it was.
void TcxCustomPopupEditProperties::Assign(TPersistent* Source) {
    TcxCustomDropDownEditProperties::Assign(Source);
    if (auto* S = dynamic_cast<TcxCustomPopupEditProperties*>(Source)) SetPopupControl(S->FPopupControl);
}

void TcxCustomPopupEditProperties::ComponentRemoved(TComponent* AComponent) {
    TcxCustomDropDownEditProperties::ComponentRemoved(AComponent);
    if (AComponent == FPopupControl) FPopupControl = nullptr;
}

const TComponentMeta* TcxCustomPopupEditProperties::GetContainerClass() {
    return TcxPopupEdit::ClassRef();
}

TcxEditPopupWindowFactory TcxCustomPopupEditProperties::GetPopupWindowClass() {
    return &MakePopupEditPopupWindow;
}

// Moves the free notification along with the pointer. The early return keeps the same control from
// being registered twice. Null is allowed and makes CanDropDown answer false.
void TcxCustomPopupEditProperties::SetPopupControl(TControl* Value) {
    if (Value == FPopupControl) return;
    if (FPopupControl) FNotificator->RemoveFreeNotification(FPopupControl);
    FPopupControl = Value;
    if (FPopupControl) FNotificator->FreeNotification(FPopupControl);
}

TcxPopupEditProperties::TcxPopupEditProperties(TPersistent* AOwner) : TcxCustomPopupEditProperties(AOwner) {
    SetImmediateDropDown(true);
    SetImmediatePopup(true);
}

void TcxPopupEditProperties::Published(TPublisher& P) {
    using C = TcxCustomPopupEditProperties;
    using T = TcxCustomTextEditProperties;
    using M = TcxCustomMaskEditProperties;
    using D = TcxCustomDropDownEditProperties;
    PublishTextEditProperties(
        P,
        tpAlignment | tpAutoSelect | tpBeepOnError | tpButtonGlyph | tpMaskCase | tpCharCase | tpEchoMode |
            tpHideSelection | tpImmediateDropDown | tpLookupItems | tpLookupItemsSorted | tpOEMConvert |
            tpPopupAlignment | tpUseLeftAlignment | tpPopupEvents | tpCloseQuery,
        true, [](TPublisher& P) {
            P.Prop("ImmediatePopup", &D::GetImmediatePopup, &D::SetImmediatePopup).Default(true);
            // MaxLength is stored before MaskKind and EditMask, out of name order: the
            // three are published here.
            P.Prop("MaxLength", &T::GetMaxLength, &T::SetMaxLength).Stored(&T::IsMaxLengthStored);
            P.Prop("MaskKind", &M::GetMaskKind, &M::SetMaskKind).Default(emkStandard);
            P.Prop("EditMask", &M::GetEditMask, &M::SetEditMask).Stored(&M::IsEditMaskStored);
            P.Prop("PopupAutoSize", &D::GetPopupAutoSize, &D::SetPopupAutoSize).Default(true);
            P.Prop("PopupClientEdge", &D::GetPopupClientEdge, &D::SetPopupClientEdge).Default(false);
            P.Prop("PopupControl", &C::GetPopupControl, &C::SetPopupControl);
            P.Prop("PopupHeight", &D::GetPopupHeight, &D::SetPopupHeight).Default(200);
            P.Prop("PopupMinHeight", &D::GetPopupMinHeight, &D::SetPopupMinHeight).Default(100);
            P.Prop("PopupMinWidth", &D::GetPopupMinWidth, &D::SetPopupMinWidth).Default(100);
            P.Prop("PopupSizeable", &D::GetPopupSizeable, &D::SetPopupSizeable).Default(true);
            P.Prop("PopupSysPanelStyle", &D::GetPopupSysPanelStyle, &D::SetPopupSysPanelStyle).Default(false);
            P.Prop("PopupWidth", &D::GetPopupWidth, &D::SetPopupWidth).Default(250);
        });
}

// --- the editor

TcxCustomPopupEdit::TcxCustomPopupEdit(TComponent* AOwner)
    : TcxCustomPopupEdit(AOwner, TcxPopupEditProperties::ClassRef()) {}

TcxCustomPopupEdit::TcxCustomPopupEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass)
    : TcxCustomDropDownEdit(AOwner, APropertiesClass), FSavedNotificator(new TcxFreeNotificator(nullptr)) {
    (void)PopupEditRegistered;
    FSavedNotificator->OnFreeNotification = TcxFreeNotificationEvent(this, &TcxCustomPopupEdit::SavedFreed);
}

// RestorePopupControl is virtual, but a call from the destructor runs this class's version even if
// a derived editor overrides it.
TcxCustomPopupEdit::~TcxCustomPopupEdit() {
    // The hosted control goes home before the popup goes away with the editor.
    if (FSaved.Control) RestorePopupControl();
    FSavedNotificator->OnFreeNotification = nullptr;
    delete FSavedNotificator;
}

// Reads FSaved to know whom to watch, so it must run while the record is still filled. A control
// without a parent leaves one of the two null, which is skipped.
void TcxCustomPopupEdit::WatchSaved(bool AWatch) {
    for (TComponent* C : {static_cast<TComponent*>(FSaved.Control), static_cast<TComponent*>(FSaved.Parent)}) {
        if (!C) continue;
        if (AWatch)
            FSavedNotificator->FreeNotification(C);
        else
            FSavedNotificator->RemoveFreeNotification(C);
    }
}

// If the control dies the whole record is cleared and nothing is left to restore. If its old
// parent dies the control stays on loan, and will later be restored with no parent.
void TcxCustomPopupEdit::SavedFreed(TObject*, TComponent* AComponent) {
    if (AComponent == FSaved.Control) {
        if (FSaved.Parent) FSavedNotificator->RemoveFreeNotification(FSaved.Parent);
        FSaved = TSavedState{};
    } else if (AComponent == FSaved.Parent)
        FSaved.Parent = nullptr;
}

// Hosting an ancestor would put the editor inside its own popup. With a form holding a panel
// holding the editor, choosing the panel or the form is found by the walk up the parents. The
// exception comes before the inherited call, thus before the popup is prepared.
void TcxCustomPopupEdit::DoInitPopup() {
    TControl* C = GetPopupEditProperties()->GetPopupControl();
    bool Circular = C && (C == GetPopupWindow() || C == this);
    for (TControl* P = GetParent(); C && P && !Circular; P = P->GetParent())
        Circular = P == C;
    if (Circular) throw Exception(LoadResString(&scxSEditPopupCircularReferencingError));
    TcxCustomDropDownEdit::DoInitPopup();
}

// Gives null for a control without a window, such as a label, since it cannot take the keyboard
// focus.
TWinControl* TcxCustomPopupEdit::GetPopupFocusedControl() {
    return dynamic_cast<TWinControl*>(GetPopupEditProperties()->GetPopupControl());
}

void TcxCustomPopupEdit::GetPopupContentSize(TSize& ASize) {
    TControl* C = GetPopupEditProperties()->GetPopupControl();
    ASize = C ? TSize{C->GetWidth(), C->GetHeight()} : TSize{0, 0};
}

void TcxCustomPopupEdit::PositionPopupContent(const TRect& AClientRect) {
    if (TControl* C = GetPopupEditProperties()->GetPopupControl())
        C->SetBounds(AClientRect.Left, AClientRect.Top, AClientRect.Width(), AClientRect.Height());
}

void TcxCustomPopupEdit::SavePopupControl() {
    TControl* C = GetPopupEditProperties()->GetPopupControl();
    // A second call for the control already on loan must not record it again: its parent is now
    // the popup, and the true old state would be lost.
    if (!C || FSaved.Control == C) return;
    FSaved.Control = C;
    FSaved.Align = C->GetAlign();
    FSaved.Bounds = C->GetBoundsRect();
    FSaved.Parent = C->GetParent();
    FSaved.Visible = C->GetVisible();
    WatchSaved(true);
    // A form would bring its own caption and border into the popup, so they are taken off after
    // being recorded.
    if (auto* F = dynamic_cast<TCustomForm*>(C)) {
        FSaved.BorderStyle = F->GetBorderStyle();
        F->SetBorderStyle(bsNone);
    }
}

void TcxCustomPopupEdit::RestorePopupControl() {
    TControl* C = FSaved.Control;
    if (!C) return;
    // Must come before the record's control is cleared, as WatchSaved finds both components there.
    WatchSaved(false);
    // Cleared early so that a repeated call, for instance from the destructor after a normal
    // close, returns at once.
    FSaved.Control = nullptr;
    // Hidden during the move, so the control is not shown half restored. The alignment goes back
    // before the bounds, because the popup's alClient would otherwise govern the size; visibility
    // comes last.
    C->SetVisible(false);
    C->SetParent(FSaved.Parent);
    C->SetAlign(FSaved.Align);
    C->SetBounds(FSaved.Bounds.Left, FSaved.Bounds.Top, FSaved.Bounds.Width(), FSaved.Bounds.Height());
    if (auto* F = dynamic_cast<TCustomForm*>(C)) F->SetBorderStyle(FSaved.BorderStyle);
    C->SetVisible(FSaved.Visible);
}

void TcxCustomPopupEdit::SetupPopupWindow() {
    if (TControl* C = GetPopupEditProperties()->GetPopupControl()) {
        // The state has to be recorded before SetParent below changes it.
        SavePopupControl();
        C->SetParent(GetPopupWindow());
        C->SetVisible(true);
    }
    TcxCustomDropDownEdit::SetupPopupWindow();
    // Left until after the inherited call: up to then the control keeps its own size, which
    // GetPopupContentSize reports as the size wanted.
    if (TControl* C = GetPopupEditProperties()->GetPopupControl()) C->SetAlign(alClient);
}

void TcxCustomPopupEdit::PopupWindowClosed(TObject* Sender) {
    // The control is home again before the inherited handling of the close runs.
    RestorePopupControl();
    TcxCustomDropDownEdit::PopupWindowClosed(Sender);
}

void TcxPopupEdit::Published(TPublisher& P) {
    PublishEditor(P, [](TPublisher& Q) {
        Q.Prop("Properties", &TcxPopupEdit::GetPopupProperties, &TcxPopupEdit::SetPopupProperties);
    });
}
