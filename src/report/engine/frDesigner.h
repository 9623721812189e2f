// The engine's side of the designer: the abstract designer window, the
// class reference the designer's unit sets (none until a designer is
// linked), the abstract object editor, and the report's two ways into the
// designer (TfrReport::DesignReport and EditPreparedReport, frDesigner.cpp).
#pragma once

#include "report/engine/Forward.h"

#include "platform/vcl/Forms.h"

class TfrPage;
class TfrView;

class TfrReportDesigner : public TForm {
    K_CLASS(TfrReportDesigner, TForm)
public:
    // The form made without owner; FirstInstance: the designer edits the
    // report's template, not a prepared page.
    explicit TfrReportDesigner(bool AFirstInstance);

    virtual bool GetModified() = 0;
    virtual void SetModified(bool Value) = 0;
    virtual void BeforeChange() = 0;
    virtual void AfterChange() = 0;
    virtual void RedrawPage() = 0;
    virtual void SelectObject(const AnsiString& ObjName) = 0;
    virtual AnsiString InsertDBField() = 0;
    virtual AnsiString InsertExpression() = 0;

    TfrPage* Page = nullptr;
    bool FirstInstance = false;
};

// The class reference: makes a designer window (FirstInstance as above).
using TfrReportDesignerClass = TfrReportDesigner* (*)(bool FirstInstance);
extern TfrReportDesignerClass frDesignerClass;
// The open designer window, none when closed.
TfrReportDesigner* frOpenDesigner();

class TfrObjEditorForm : public TForm {
    K_CLASS(TfrObjEditorForm, TForm)
public:
    using TForm::TForm;
    // The editors override it; the base shows nothing and answers OK.
    virtual Integer ShowEditor(TfrView* View);
};
