// TfrOLEView: an embedded document of another program, kept in a hidden
// TOleContainer (platform/vcl/OleCtnrs.h). Nothing here can make or open
// such a document; a stored one keeps its bytes and draws the container's
// placeholder.
//
// Record after the common one (report/engine/frView.h): one byte, 1 when a
// document is held, then the document; 0 when not. The document is the
// container's own stream form, or, in a report file's entry (which tells
// where the record ends, frReadingEntry), whatever bytes stand up to that
// end: another program's form is kept unread and written back bare. Such an
// end must be where the next entry begins (frReadingEntry.FirstEntryFrom);
// else the object is refused alone (EfrMisplacedEnd). In a prepared page,
// whose entries tell no end, another program's document ends where the rest
// of the page reads as whole entries. Where nothing tells the end, such
// bytes cannot be read past (EfrUnboundedRecord).
#pragma once

#include "report/engine/frView.h"

#include "platform/vcl/Forms.h"

class TButton;
class TImage;
class TOleContainer;

class TfrOLEView : public TfrView {
    K_CLASS(TfrOLEView, TfrView)
public:
    TfrOLEView();
    ~TfrOLEView() override;

    void DefineProperties() override;
    // Empties the container, then takes the field's bytes as the document,
    // in whichever program's form (a null or empty value leaves it empty).
    void GetBlob(TObject* BlobField) override;
    void Draw(TCanvas* ACanvas) override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    // A held document of an object that is not stretched is told its new
    // size in hundredths of a millimetre.
    void Resized() override;
    void ShowEditor() override;

    TOleContainer* OleContainer = nullptr;
};

// Copies the document Source holds into Target, or empties Target.
void CopyOleObject(TOleContainer* Source, TOleContainer* Target);

// The editor: Insert makes a new document, Edit opens the one held (here,
// with no program to serve either, both say so), Close keeps what the
// container holds.
//
// Layout (client 251 x 120): the three buttons 96 x 25 in a column at the
// right; the object's picture at the top left.
class TfrOleForm : public TForm {
    K_CLASS(TfrOleForm, TForm)
public:
    explicit TfrOleForm(TComponent* AOwner = nullptr);

    TOleContainer* OleContainer1 = nullptr;
    TImage* Image1 = nullptr;
    TButton* InsertButton = nullptr;
    TButton* EditButton = nullptr;
    TButton* CloseButton = nullptr;
};

// The editor window made at start-up, or null.
TfrOleForm* frOleForm();

void frInitOleView();
void frDoneOleView();
