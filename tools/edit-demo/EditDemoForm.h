// The editor framework's demo form: bare editors (the editor base with
// nothing of a concrete editor) in every border style, with buttons in
// every button style, and a row that tracks the mouse so that frames and
// buttons show their hot state. A button click is counted. The demo
// program shows the form; the real-display test builds the same form and
// reads its pixels at the places below.
#pragma once

#include "platform/vcl/Forms.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditStyle.h"

// The editor base as it stands: a frame, a background and edit buttons.
class TEditDemoEdit : public TcxCustomEdit {
    K_CLASS(TEditDemoEdit, TcxCustomEdit)
public:
    explicit TEditDemoEdit(TComponent* AOwner = nullptr) : TcxCustomEdit(AOwner) {}
};

class TEditDemoForm : public TForm {
    K_CLASS(TEditDemoForm, TForm)
public:
    static constexpr int BorderStyleCount = 6, ButtonStyleCount = 5;
    static constexpr int ButtonWidth = 18;

    explicit TEditDemoForm(TComponent* AOwner = nullptr) : TForm(AOwner) {
        SetCaption("Keldro editors");
        SetBorderStyle(bsSingle);
        SetBounds(60, 40, 6 * 120 + 30, 260);
        SetClientWidth(6 * 120 + 10);
        SetClientHeight(220);
        SetColor(clBtnFace);
        for (int B = 0; B < BorderStyleCount; ++B) {
            BorderEdits[B] = MakeEdit(BorderRect(B), static_cast<TcxEditBorderStyle>(B), btsDefault, false);
            HotEdits[B] = MakeEdit(HotRect(B), static_cast<TcxEditBorderStyle>(B), btsDefault, true);
        }
        for (int S = 0; S < ButtonStyleCount; ++S)
            ButtonEdits[S] =
                MakeEdit(ButtonStyleRect(S), ebsSingle, static_cast<TcxEditButtonStyle>(S + 1), false);
    }

    // One editor per border style (ebsNone .. ebsUltraFlat), one ellipsis button.
    static TRect BorderRect(int ABorderStyle) { return Bounds(10 + 120 * ABorderStyle, 20, 110, 24); }
    // One editor per button style (bts3D .. btsUltraFlat), an ellipsis and a
    // drop-down button.
    static TRect ButtonStyleRect(int AStyleIndex) { return Bounds(10 + 120 * AStyleIndex, 80, 110, 24); }
    // The border styles again, with hot tracking.
    static TRect HotRect(int ABorderStyle) { return Bounds(10 + 120 * ABorderStyle, 140, 110, 24); }

    TEditDemoEdit* BorderEdits[BorderStyleCount] = {};
    TEditDemoEdit* HotEdits[BorderStyleCount] = {};
    TEditDemoEdit* ButtonEdits[ButtonStyleCount] = {};
    // Every button click: the editor and the button's index.
    int Clicks = 0;
    TcxCustomEdit* LastClickedEdit = nullptr;
    int LastClickedButton = -1;

private:
    TEditDemoEdit* MakeEdit(const TRect& R, TcxEditBorderStyle ABorder, TcxEditButtonStyle AButtons,
                            bool AHotTrack) {
        auto* E = new TEditDemoEdit(this);
        E->AfterConstruction();
        // The bare base measures no content: keep the height given.
        E->SetAutoSize(false);
        TcxCustomEditStyle* S = E->GetStyle();
        S->SetTransparentBorder(false);
        S->SetHotTrack(AHotTrack);
        S->SetBorderStyle(ABorder);
        S->SetButtonStyle(AButtons);
        TcxCustomEditProperties* P = E->GetProperties();
        auto* Ellipsis = static_cast<TcxEditButton*>(P->GetButtons()->Add());
        Ellipsis->SetKind(bkEllipsis);
        Ellipsis->SetWidth(ButtonWidth);
        if (AButtons != btsDefault) {
            auto* Down = static_cast<TcxEditButton*>(P->GetButtons()->Add());
            Down->SetKind(bkDown);
            Down->SetWidth(ButtonWidth);
        }
        P->OnButtonClick = TcxEditButtonClickEvent(this, &TEditDemoForm::ButtonClicked);
        E->SetParent(this);
        E->SetBoundsRect(R);
        return E;
    }
    void ButtonClicked(TObject* Sender, int AButtonIndex) {
        ++Clicks;
        LastClickedEdit = dynamic_cast<TcxCustomEdit*>(Sender);
        LastClickedButton = AButtonIndex;
    }
};
