// TfrFormLayout: where a control of one of the library's own windows stands
// (the progress window, the password dialog, the objects' editors), as data;
// PlaceOnForm makes the control there. The dialog helpers set up what every
// such window shares.
#pragma once

#include "platform/vcl/Forms.h"

class TButton;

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

// A fixed dialog centred on the screen in the button face, ClientW x
// ClientH, with that caption.
void frSetUpDialog(TForm* Form, int ClientW, int ClientH, const AnsiString& Caption);
// The library's "OK" (default, answers mrOk) and "Cancel" (Esc, mrCancel).
TButton* frPlaceOkButton(TForm* Form, const TfrFormLayout& L);
TButton* frPlaceCancelButton(TForm* Form, const TfrFormLayout& L);
