// TRichEdit as a plain-text lines control: the lines, the font, no word
// wrap. Its rich-text engine comes later with the report's rich-text object.
#pragma once

#include "platform/rtl/StringList.h"
#include "platform/vcl/Controls.h"

class TCustomRichEdit : public TCustomControl {
    K_CLASS(TCustomRichEdit, TCustomControl)
public:
    explicit TCustomRichEdit(TComponent* AOwner = nullptr);
    ~TCustomRichEdit() override;
    // The text, one string per line (Lines.Add, Lines.SaveToFile ...).
    TStrings* GetLines() const { return FLines; }
    void SetLines(TStrings* Value) { FLines->Assign(Value); }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool GetPlainText() const { return true; }
    void SetPlainText(bool) {}
    // The first line shown.
    Integer GetTopLine() const { return FTopLine; }
    void SetTopLine(Integer Value);
    void Clear() { FLines->Clear(); }
    TNotifyEvent OnChange;

protected:
    void Paint() override;

private:
    void LinesChanged(TObject* Sender);
    TStringList* FLines;
    bool FWordWrap = false;
    bool FReadOnly = false;
    Integer FTopLine = 0;
};

class TRichEdit : public TCustomRichEdit {
    K_CLASS(TRichEdit, TCustomRichEdit)
public:
    using TCustomRichEdit::TCustomRichEdit;
};
