// TfrFormLayout: where a control of one of the library's own windows stands
// (the progress window, the password dialog, the objects' editors), as data;
// PlaceOnForm makes the control there. The dialog helpers set up what every
// such window shares.
#pragma once

#include "platform/vcl/Forms.h"

#include <initializer_list>
#include <vector>

class TButton;
class TPageControl;
class TTabSheet;

struct TfrFormLayout {
    const char* Name;
    int X, Y, W, H;
};

// A control of class T owned by Form and shown on it, named and placed as L says.
template <class T> T* PlaceOnForm(TForm* Form, const TfrFormLayout& L) {
    auto* C = new T(Form);
    C->SetName(L.Name);
    C->SetParent(Form);
    C->SetBounds(L.X, L.Y, L.W, L.H);
    return C;
}

// The same inside Parent (a group box, a tab sheet), owned by Owner.
template <class T> T* PlaceInside(TWinControl* Parent, TComponent* Owner, const TfrFormLayout& L) {
    auto* C = new T(Owner);
    C->SetName(L.Name);
    C->SetParent(Parent);
    C->SetBounds(L.X, L.Y, L.W, L.H);
    return C;
}

// Tab sheets "TabSheet1" ... with these captions on Pages, owned by Form;
// the first one shown.
std::vector<TTabSheet*> frAddTabSheets(TForm* Form, TPageControl* Pages, std::initializer_list<const char*> Captions);

// A fixed dialog centred on the screen in the button face, ClientW x
// ClientH, with that caption.
void frSetUpDialog(TForm* Form, int ClientW, int ClientH, const AnsiString& Caption);
// The library's "OK" (default, answers mrOk) and "Cancel" (Esc, mrCancel).
TButton* frPlaceOkButton(TForm* Form, const TfrFormLayout& L);
TButton* frPlaceCancelButton(TForm* Form, const TfrFormLayout& L);
// The library's "OK" (default) that runs Confirm instead of closing the
// dialog: the dialog checks its fields first and closes itself.
TButton* frPlaceConfirmButton(TForm* Form, const TfrFormLayout& L, const TNotifyEvent& Confirm);
