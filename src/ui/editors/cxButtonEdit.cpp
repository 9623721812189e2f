/*
 * Registers the button edit and its properties class while static objects are initialised, and
 * publishes their properties. Each properties object is born with one ellipsis button. The editor
 * removes that button just before it first reads stored state, so a loaded editor holds only the
 * buttons its stream brings, while one made in code keeps the default.
 */
#include "ui/editors/cxButtonEdit.h"

#include "platform/rtl/ClassRegistry.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxEditPublished.h"

namespace {

const bool ButtonEditRegistered = [] {
    RegisterEditProperties(TcxButtonEditProperties::ClassRef(), &scxSEditRepositoryButtonItem);
    RegisterClasses({TcxButtonEdit::ClassRef()});
    return true;
}();

} // namespace

TcxCustomButtonEditProperties::TcxCustomButtonEditProperties(TPersistent* AOwner)
    : TcxCustomMaskEditProperties(AOwner) {
    (void)ButtonEditRegistered;
    // Add returns the collection's general item type, hence the cast before the kind can be set.
    static_cast<TcxEditButton*>(GetButtons()->Add())->SetKind(bkEllipsis);
}

const TComponentMeta* TcxCustomButtonEditProperties::GetContainerClass() {
    return TcxButtonEdit::ClassRef();
}

void TcxButtonEditProperties::Published(TPublisher& P) {
    using T = TcxCustomTextEditProperties;
    using E = TcxCustomEditProperties;
    PublishTextEditProperties(P,
                              tpAlignment | tpAutoSelect | tpBeepOnError | tpMaskCase | tpCharCase |
                                  tpEchoMode | tpHideSelection | tpLookupItems | tpLookupItemsSorted |
                                  tpMaskKind | tpMaxLength | tpOEMConvert | tpUseLeftAlignment |
                                  tpNewLookupDisplayText,
                              true, [](TPublisher& P) {
                                  P.Prop("Buttons", &E::GetButtons, &E::SetButtons);
                                  P.Prop("ClickKey", &E::ClickKey, &E::ClickKey).Default(16397);
                                  P.Prop("HideCursor", &T::GetHideCursor, &T::SetHideCursor).Default(false);
                                  P.Prop("OnButtonClick", &E::OnButtonClick, &E::OnButtonClick);
                              });
}

TcxCustomButtonEdit::TcxCustomButtonEdit(TComponent* AOwner)
    : TcxCustomMaskEdit(AOwner, TcxButtonEditProperties::ClassRef()) {}

void TcxCustomButtonEdit::ReadState(TReader* Reader) {
    // The clearing must come before the inherited read, which fills the collection. The flag
    // limits it to the first read: a second pass over the same editor adds to the buttons already
    // loaded instead of wiping them. The default button goes even when the stream holds no
    // buttons.
    if (!FButtonsLoaded) {
        GetProperties()->GetButtons()->Clear();
        FButtonsLoaded = true;
    }
    TcxCustomMaskEdit::ReadState(Reader);
}

void TcxButtonEdit::Published(TPublisher& P) {
    PublishEditor(P, [](TPublisher& Q) {
        Q.Prop("Properties", &TcxButtonEdit::GetButtonEditProperties,
               &TcxButtonEdit::SetButtonEditProperties);
    });
}
