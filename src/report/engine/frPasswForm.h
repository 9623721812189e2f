// TfrPasswForm: the dialog that asks for a report's password. Its texts come
// from the string table when it is made: the caption, the prompt L1, a
// second prompt L2 (hidden; the confirmation asked when a password is set
// takes it into L1), the edit E1 that shows "*" for every character, and
// OK (default) and Cancel.
//
// Layout (client 276 x 93): L1 and the hidden L2 at 8, 8, 260 wide; E1
// 260 x 21 at 8, 28; OK and Cancel 75 x 25 at 110, 60 and 193, 60.
#pragma once

#include "report/engine/Forward.h"

#include "platform/vcl/Forms.h"

class TButton;
class TEdit;
class TLabel;

class TfrPasswForm : public TForm {
    K_CLASS(TfrPasswForm, TForm)
public:
    explicit TfrPasswForm(TComponent* AOwner = nullptr);

    TLabel* L1 = nullptr;
    TLabel* L2 = nullptr;
    TEdit* E1 = nullptr;
    TButton* B1 = nullptr;
    TButton* B2 = nullptr;
};

// Asks for the password: true with the text typed when confirmed with OK.
bool frAskPassword(AnsiString& Password);
