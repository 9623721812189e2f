// The add-in objects on a sheet of their own: a shape of each kind, a
// rounded rectangle with its shadow and one with a gradient, check boxes
// checked with a cross and a mark and one unchecked, and an embedded
// document without and with content, drawn as a prepared page draws them.
// A button opens the rounded rectangle's editor on the shadowed one, another
// the embedded document's editor on the one with content.
//
// Layout (client 520 x 300): the sheet 504 x 250 at 8, 8; the buttons under
// it.
#pragma once

#include "platform/vcl/Forms.h"

#include <memory>
#include <vector>

class TButton;
class TPaintBox;
class TfrView;
class TfrOLEView;
class TfrRoundRectView;

class TReportObjectsForm : public TForm {
    K_CLASS(TReportObjectsForm, TForm)
public:
    explicit TReportObjectsForm(TComponent* AOwner = nullptr);
    ~TReportObjectsForm() override;

    TPaintBox* Sheet = nullptr;
    TButton* EditButton = nullptr;
    TButton* DocumentButton = nullptr;
    TfrRoundRectView* Rounded = nullptr; // one of Objects
    TfrOLEView* Document = nullptr;      // one of Objects, holding a document
    std::vector<std::unique_ptr<TfrView>> Objects;

private:
    void PaintSheet();
};
