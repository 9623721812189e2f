// The engine's side of the designer: the abstract designer window, the
// class reference the designer's unit sets (none until a designer is
// linked), the abstract object editor, and the report's two ways into the
// designer (TfrReport::DesignReport and EditPreparedReport, frDesigner.cpp).
// Both make the library's help file the application's while the designer
// is open and put the previous one back afterwards.
#pragma once

#include "report/engine/Forward.h"
#include "report/engine/frView.h"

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

    // A design page or report object is being freed: the window lets go of
    // whatever it keeps of it (its current page, the selection, what its
    // tool windows show), so that nothing it paints or edits afterwards
    // reaches freed memory. Every designer window alive is told, whatever
    // road frees the object; the object is part way through its destructor,
    // so only its address may be compared.
    virtual void ObjectFreeing(TObject* Freed);
    ~TfrReportDesigner() override;

protected:
    // The window is told of no more frees: a derived window calls it first
    // thing in its destructor, as the parts a notice would reach go before
    // this base's destructor runs.
    void StopFreeNotices();

    // While the window is active the application's help file is the
    // library's: a window that let the activation go (a preview) may have
    // put its own back.
    void WndProc(TMessage& Message) override;
};

// The library's help file, the application's while a designer or preview
// window of the library is open.
constexpr const char* frHelpFile = "DEvuvi.hlp";

// The class reference: makes a designer window (FirstInstance as above).
using TfrReportDesignerClass = TfrReportDesigner* (*)(bool FirstInstance);
extern TfrReportDesignerClass frDesignerClass;
// The open designer window, none when closed.
TfrReportDesigner* frOpenDesigner();
// Tells every designer window alive that Freed, a design page or a report
// object, is being freed. The page's and the object's destructors call it
// first thing.
void frReportObjectFreeing(TObject* Freed);

// The designer's editors of the objects' properties, reached through the
// inspector's "..." button and the objects' own editors; the shown designer
// installs them, objects only pass them on. An empty hook: no editor.
struct TfrEditorHooks {
    TfrPropEditor Memo, Tag, Restrictions, Font, DisplayFormat, Highlight, Picture, DataField, DataSource;
};
extern TfrEditorHooks frEditorHooks;
// The editor a property record carries: it calls the hook installed when it
// runs, so a record outliving its designer calls nothing stale; none while
// the hook is empty.
TfrPropEditor frHookedEditor(TfrPropEditor TfrEditorHooks::*Hook);
void frCallEditorHook(TfrPropEditor TfrEditorHooks::*Hook, TObject* Object);

class TfrObjEditorForm : public TForm {
    K_CLASS(TfrObjEditorForm, TForm)
public:
    using TForm::TForm;
    // The editors override it; the base shows nothing and answers OK.
    virtual Integer ShowEditor(TfrView* View);
};
