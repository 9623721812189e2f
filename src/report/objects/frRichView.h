// TfrRichView: formatted text (RTF) that expands bracketed expressions,
// stretches with its content and splits across pages; TfrRichObject is the
// component that brings it into a program.
//
// Rich record, after the common record (frView.h):
//
//   has text      1 byte    1 when the text has at least one line, else 0
//   end position  int32     absolute stream position just after the text
//   text          variable  the RTF, only when has text is 1
//
// The reader seeks to the end position, so anything between the text and
// it is skipped; an end position before the field's own end or past the
// stream's size is a read error.
#pragma once

#include "report/engine/frView.h"

#include "platform/rtl/Component.h"

class TRichEdit;
class TfrRichForm;

class TfrRichView : public TfrStretcheable {
    K_CLASS(TfrRichView, TfrStretcheable)
public:
    TfrRichView();
    ~TfrRichView() override;

    void SetPropValue(const AnsiString& Name, const Variant& Value) override;
    Variant GetPropValue(const AnsiString& Name) override;
    void DefineProperties() override;
    void GetBlob(TObject* BlobField) override;
    void Draw(TCanvas* ACanvas) override;
    void Print(TStream* Stream) override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void SaveToFR3Stream(TStream* Stream) override;
    void ShowEditor() override;
    Integer CalcHeight() override;
    Integer MinHeight() override;
    Integer RemainHeight() override;
    // "Text only" after the base's items.
    void DefinePopupMenu(TPopupMenu* Popup) override;

    TRichEdit* RichEdit;
    Integer TextStart = 0, TextEnd = 0, PrintedEnd = 0;
    bool PrintFromShared = false;

    // What Draw and Print did last: exposed for the tests of splitting.
    Integer LastFormatted() const { return TextEnd; }

private:
    void RenderRichText(bool DrawIt, TRichEdit* Measured = nullptr);
    Integer CalcTextHeight();
    void CopyAndExpand();
    // True when the shared copy would be the own text unchanged (text only,
    // or no bracket in it): parts are then measured on the own text and
    // only each part is copied.
    bool PlainCopy();
    // The last split part printed no text.
    bool FTookNothing = false;
    // The paragraph of the line the last measure took although it did not
    // fit (-1: none).
    Integer FForcedLine = -1;
    bool FForcedLast = false; // and it was the text's last
    std::uint64_t FCheckedRevision = 0;
    bool FHasBrackets = true;
};

// Selects all of Source, clears its protection, and loads its RTF into Dest.
void CopyRichText(TRichEdit* Dest, TRichEdit* Source);
// Replaces every bracketed expression of Edit's text by its value, which
// takes the formatting of its opening bracket.
void ExpandRichExpressions(TfrRichView* View, TRichEdit* Edit);

class TfrRichObject : public TComponent {
    K_CLASS(TfrRichObject, TComponent)
public:
    using TComponent::TComponent;
};

// The editor window every rich object shares (its rich edit measures and
// prints for all of them); made on first use after frInitRichObjects (null
// before it), freed by frDoneRichObjects.
TfrRichForm* frRichForm();
TRichEdit* SharedRichEdit();
void frInitRichObjects();
void frDoneRichObjects();
