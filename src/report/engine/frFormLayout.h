// TfrFormLayout: where a control of one of the library's own windows stands
// (the progress window, the password dialog), as data; PlaceOnForm makes
// the control there.
#pragma once

#include "platform/vcl/Forms.h"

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
