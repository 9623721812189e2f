// The template dialogs: "New report" (TfrTemplForm) lists the templates
// ("*.frt") of a folder as large icons and shows the chosen one's
// description; "New report template" (TfrTemplNewForm) asks for the
// description and picture a template is saved with.
//
// Layouts:
//   New report (client 420 x 262): LV1 8, 8, 236 x 214; group "Description"
//     252, 8, 160 x 214 with Image1 (64 x 64) above Memo1; OK and Cancel at
//     y 230.
//   New template (client 330 x 218): "&Comment" 8, 8 with Memo1 8, 24,
//     204 x 154; group "Icon" 220, 8, 102 x 118 with Image1 and "&File...";
//     OK and Cancel at y 186.
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

class TButton;
class TGroupBox;
class TImage;
class TImageList;
class TLabel;
class TListView;
class TMemo;

// The folder templates are listed from: Dir with a trailing "\" added, or
// the program's own folder when Dir is empty.
AnsiString frTemplateFolder(const AnsiString& Dir);

class TfrTemplForm : public TForm {
    K_CLASS(TfrTemplForm, TForm)
public:
    explicit TfrTemplForm(TComponent* AOwner = nullptr);
    // Lists the templates of frTemplateFolder(Dir), none chosen, OK off.
    void Prepare(const AnsiString& Dir);
    // The chosen item: OK on, its description loaded.
    void ItemChosen();
    // The folder + the chosen caption + ".frt"; empty without a choice.
    AnsiString TemplateFileName() const;

    TListView* LV1 = nullptr;
    TImageList* Images = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TImage* Image1 = nullptr;
    TMemo* Memo1 = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;

private:
    AnsiString FFolder;
};

class TfrTemplNewForm : public TForm {
    K_CLASS(TfrTemplNewForm, TForm)
public:
    explicit TfrTemplNewForm(TComponent* AOwner = nullptr);
    // The comment and the picture cleared, the comment focused.
    void Prepare();
    void LoadPicture();

    TLabel* Label1 = nullptr;
    TMemo* Memo1 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TImage* Image1 = nullptr;
    TButton* FileBtn = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
};

// The designer's "New report" and "Save as template" entries.
void frRegisterTemplateDialogs();
