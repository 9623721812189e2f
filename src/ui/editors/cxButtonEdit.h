// The button edit: the mask editor with edit buttons inside its frame, one
// ellipsis button to begin with. A button click reaches the properties'
// OnButtonClick through the editor base; the editor adds nothing else.
#pragma once

#include "ui/editframework/cxMaskEdit.h"

class TcxCustomButtonEditProperties : public TcxCustomMaskEditProperties {
    K_CLASS(TcxCustomButtonEditProperties, TcxCustomMaskEditProperties)
public:
    explicit TcxCustomButtonEditProperties(TPersistent* AOwner = nullptr);
    const TComponentMeta* GetContainerClass() override;
};

class TcxButtonEditProperties : public TcxCustomButtonEditProperties {
    K_CLASS(TcxButtonEditProperties, TcxCustomButtonEditProperties)
public:
    explicit TcxButtonEditProperties(TPersistent* AOwner = nullptr) : TcxCustomButtonEditProperties(AOwner) {}
    static void Published(TPublisher& P);
};

class TcxCustomButtonEdit : public TcxCustomMaskEdit {
    K_CLASS(TcxCustomButtonEdit, TcxCustomMaskEdit)
public:
    explicit TcxCustomButtonEdit(TComponent* AOwner = nullptr);
    TcxCustomButtonEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass)
        : TcxCustomMaskEdit(AOwner, APropertiesClass) {}
    // Only the popup border style stays unpublished: the button style and
    // transparency are this editor's to set.
    TcxContainerStyleValues GetNotPublishedStyleValues() override { return 1u << 10; }
    bool GetButtonsLoaded() const { return FButtonsLoaded; }

protected:
    // A stored button collection replaces the default button instead of
    // joining it.
    void ReadState(TReader* Reader) override;

private:
    bool FButtonsLoaded = false;
};

class TcxButtonEdit : public TcxCustomButtonEdit {
    K_CLASS(TcxButtonEdit, TcxCustomButtonEdit)
public:
    explicit TcxButtonEdit(TComponent* AOwner = nullptr) : TcxCustomButtonEdit(AOwner) {}
    static void Published(TPublisher& P);
    TcxButtonEditProperties* GetButtonEditProperties() const {
        return static_cast<TcxButtonEditProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetButtonEditProperties(TcxButtonEditProperties* Value) { SetProperties(Value); }
};
