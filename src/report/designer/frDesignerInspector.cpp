/*
 * Moves values between the object inspector's rows and the objects of a design page. Filling
 * collects the property names the selected objects share (or the page's own when nothing is
 * selected), reads their values into rows and notes in Site.Sources which objects they came from.
 * Applying writes one edited row back to the selection or the page, then fills again. The
 * TfrDesignerForm hooks tie both to the window: InspectorSite brings the shared site up to date,
 * and the row handler set in InspectorCreate leads to frApplyInspectorRow. Sources must be dropped
 * before one of its objects is freed.
 */
#include "report/designer/frDesignerInspector.h"

#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerSettings.h"
#include "report/designer/frInspector.h"

#include "report/engine/frBandView.h"
#include "report/engine/frControl.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

const char* const WarningCaption = "Warning";
const char* const TypeWarning = "This will delete all objects on this page.";

// Sizes are shown in units on report pages only: a dialog page is laid out
// in screen pixels.
bool ShowsUnits(const TfrInspectorSite& Site) {
    return Site.Units != 0 && Site.Page && Site.Page->PageType != ptDialog;
}

// Whole: the property holds whole pixels (a frame width keeps its fraction).
Variant ToPixels(const Variant& Value, const TfrInspectorSite& Site, bool Whole) {
    // Empty and null values pass through unconverted, so AsDouble is asked only of a value that is
    // there.
    if (!ShowsUnits(Site) || VarIsEmpty(Value) || VarIsNull(Value)) return Value;
    const double Pixels = frUnitsToPixels(Value.AsDouble(), Site.Units);
    if (!Whole) return Variant(Pixels);
    // As a number typed in pixels: beyond an integer's range it is refused
    // (cut to 32 bits it would move the object anywhere).
    if (!std::isfinite(Pixels) || Pixels < double(std::numeric_limits<Integer>::min()) ||
        Pixels > double(std::numeric_limits<Integer>::max()))
        throw EConvertError("'%s' is not a valid integer value", {VarToStr(Value)});
    return Variant(Integer(Round(Pixels)));
}

// The report-wide lookup is a hook that may be unset. A dialog control must also not clash with a
// component of the dialog form, which that lookup is not relied on to know.
bool NameTaken(const AnsiString& NewName, TfrView* View) {
    if (frFindReportObject && frFindReportObject(NewName)) return true;
    if (dynamic_cast<TfrControl*>(View))
        if (TfrGlobals* G = TfrGlobals::Instance(); G && G->DialogForm && G->DialogForm->FindComponent(NewName))
            return true;
    return false;
}

// Bands that continue in a child band named OldName follow its new name.
void RenameChildBandReferences(const AnsiString& OldName, const AnsiString& NewName, TfrPage* Current) {
    auto Rename = [&](TfrPage* P) {
        for (TfrView* V : P->Objects)
            if (auto* B = dynamic_cast<TfrBandView*>(V); B && SameText(B->ChildBand, OldName)) B->ChildBand = NewName;
    };
    // Pages are asked for by number from 1 until the hook returns none. The current page gets its
    // own pass only when that walk did not meet it, or when the hook is unset.
    bool SawCurrent = false;
    if (frFindReportPage)
        for (Integer N = 1;; ++N) {
            auto* P = dynamic_cast<TfrPage*>(frFindReportPage(N));
            if (!P) break;
            SawCurrent = SawCurrent || P == Current;
            Rename(P);
        }
    if (!SawCurrent && Current) Rename(Current);
}

} // namespace

std::vector<TfrView*> frSelectedObjects(TfrPage* Page) {
    std::vector<TfrView*> Result;
    if (Page)
        for (TfrView* V : Page->Objects)
            if (V->Selected) Result.push_back(V);
    return Result;
}

void frListInspectorObjects(TfrPage* Page, Integer PageCount, TStrings* Items) {
    if (Page)
        for (TfrView* V : Page->Objects)
            Items->Add(V->Name);
    for (Integer I = 1; I <= PageCount; ++I)
        Items->Add("Page" + IntToStr(I));
}

void frFillInspector(TfrInspForm* Insp, TfrInspectorSite& Site) {
    if (Site.ApplyingPageProperty) return;
    // The old rows go first, since their editors and enumeration names belong to the previous
    // sources.
    Insp->ClearRows();
    Insp->ObjectCaption = "";
    Insp->InspectedObject = nullptr;
    Site.Sources.clear();
    if (!Site.Page) {
        Insp->RefreshRows();
        return;
    }

    std::vector<TfrObject*> Sources;
    std::vector<AnsiString> Names;
    const std::vector<TfrView*> Selected = frSelectedObjects(Site.Page);
    if (Selected.empty()) {
        Site.Page->DefineProperties();
        // A property whose type is 0 gets no row.
        for (Integer I = 0; I < Site.Page->PropertyCount(); ++I)
            if (Site.Page->Property(I)->PropType) Names.push_back(Site.Page->Property(I)->PropName);
        Insp->InspectedObject = Site.Page;
        Insp->ObjectCaption = "Page" + IntToStr(Site.PageNumber);
        Sources.push_back(Site.Page);
    } else {
        bool First = true;
        for (TfrView* V : Selected) {
            V->DefineProperties();
            std::vector<AnsiString> Own;
            for (Integer I = 0; I < V->PropertyCount(); ++I)
                if (V->Property(I)->PropType) Own.push_back(V->Property(I)->PropName);
            if (First) {
                Names = Own;
                First = false;
            } else {
                // Names starts as the first object's list and shrinks to what all selected objects
                // have, compared without case. Left, Top, Memo against Left, Top leaves Left, Top.
                std::erase_if(Names, [&](const AnsiString& N) {
                    return std::none_of(Own.begin(), Own.end(), [&](const AnsiString& O) { return SameText(O, N); });
                });
            }
            Sources.push_back(V);
        }
        if (Selected.size() > 1)
            std::erase_if(Names, [&](const AnsiString& N) {
                // With several objects selected, properties marked frdtOneObject are dropped; the
                // last selected object's record decides.
                TfrPropRec* R = Selected.back()->FindPropRec(N);
                return R && (R->PropType & frdtOneObject);
            });
        // For a group the caption stays empty and InspectedObject null, as set at the start; the
        // group's objects are then known through Site.Sources alone.
        if (Selected.size() == 1) {
            Insp->ObjectCaption = Selected.front()->Name;
            Insp->InspectedObject = Selected.front();
        }
    }
    Site.Sources.assign(Sources.begin(), Sources.end());
    std::sort(Names.begin(), Names.end(), [](const AnsiString& A, const AnsiString& B) { return CompareText(A, B) < 0; });

    // One value per row, however many rows there are; "-" until an object
    // has answered, empty when the objects disagree.
    std::vector<AnsiString> Values(Names.size(), "-");
    // The last source's records supply each row's type, editor and enumeration. The names left are
    // shared by all sources, which is why the records are used without a null test.
    TfrObject* Last = Sources.back();
    for (size_t I = 0; I < Names.size(); ++I) {
        TfrPropRec* R = Last->FindPropRec(Names[I]);
        // A property edited in its own dialog shows its name in brackets instead of a value, so
        // Font would read "(Font)". A string with an editor still shows its text.
        if ((R->PropType & frdtHasEditor) && !(R->PropType & frdtString)) {
            Values[I] = "(" + Names[I] + ")";
            continue;
        }
        for (TfrObject* O : Sources) {
            const AnsiString V = VarToStr(O->GetPropValue(Names[I]));
            // Objects holding 10, 10 and 20 take the row from "-" to "10", "10" and then empty.
            // Once empty it stays empty, because any later text differs from it or is empty
            // itself.
            if (V != Values[I] && Values[I] != "-")
                Values[I] = "";
            else
                Values[I] = V;
        }
    }
    for (size_t I = 0; I < Names.size(); ++I) {
        TfrPropRec* R = Last->FindPropRec(Names[I]);
        Word Flags = R->PropType;
        Variant Value(Values[I]);
        if (Flags & frdtSize) {
            // A row of a size alone reads back as a number also when the
            // objects' values differ and it shows empty: read back without
            // a type it would set every object's size to 0.
            if (Flags == frdtSize) Flags = ShowsUnits(Site) ? frdtFloat : frdtInteger;
            // A frame width keeps its fraction of a pixel: read as a number,
            // not as a whole one.
            Double Pixels = 0;
            // Where the objects disagree the text is empty and does not parse, so the row stays
            // empty instead of showing a converted 0.
            if (ShowsUnits(Site) && TryStrToFloat(Values[I], Pixels))
                Value = Variant(FloatToStrF(frPixelsToUnits(Pixels, Site.Units), ffFixed, 15, 2));
        }
        Insp->AddRow(Names[I], Value, R->PropEditor, R->EnumValues, R->Enum.get(), Flags);
    }
    Insp->RefreshRows();
}

void frApplyInspectorRow(TfrInspForm* Insp, TfrInspectorSite& Site, Integer Index) {
    // The inspector shows the objects' values afterwards, whatever happened.
    ScopeGuard Refill([&] {
        frFillInspector(Insp, Site);
        if (Site.AfterApply) Site.AfterApply();
    });
    // These returns pass through Refill as well, so a refused edit is replaced by the value the
    // objects really hold.
    if (!Site.Page || Index < 0 || Index >= Insp->RowCount()) return;
    const AnsiString Name = Insp->RowName(Index);
    Variant Value = Insp->RowValue(Index);

    const std::vector<TfrView*> Selected = frSelectedObjects(Site.Page);
    if (Selected.empty()) {
        if (TfrPropRec* R = Site.Page->FindPropRec(Name); R && (R->PropType & frdtSize))
            Value = ToPixels(Value, Site, !(R->PropType & frdtFloat));
        const bool IsType = SameText(Name, "Type");
        // Changing the type of a page that has objects deletes them, so it is confirmed first. Any
        // answer but Yes leaves both the type and the objects alone.
        if (IsType && !Site.Page->Objects.empty()) {
            if (MessageBoxText(TypeWarning, WarningCaption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
            Site.Page->Clear();
        }
        Site.Page->SetPropValue(Name, Value);
        if (Site.SetModified) Site.SetModified();
        // Called with the values the page holds after the assignment, whichever property was
        // edited.
        Site.Page->ChangePaper(Site.Page->pgSize, Site.Page->pgWidth, Site.Page->pgHeight, Site.Page->pgOr,
                               Site.Page->pgBin);
        Site.ApplyingPageProperty = !IsType;
        // Declared after Refill, so it is destroyed first: the flag is down again when Refill
        // calls frFillInspector, which would otherwise return at once and leave the rows stale.
        ScopeGuard Done([&] { Site.ApplyingPageProperty = false; });
        if (Site.ShowPage) Site.ShowPage();
        return;
    }

    // One undo step covers the whole selection and is recorded before the first object changes.
    if (Site.RecordEditUndo) Site.RecordEditUndo();
    for (TfrView* V : Selected) {
        TfrPropRec* R = V->FindPropRec(Name);
        // Converted per object by its own record: a property also marked frdtFloat keeps its
        // fraction, another size is rounded to whole pixels.
        const Variant Own = R && (R->PropType & frdtSize) ? ToPixels(Value, Site, !(R->PropType & frdtFloat)) : Value;
        if (SameText(Name, "Name")) {
            const AnsiString NewName = VarToStr(Value);
            // An empty name, a name in use, or an object that may not be modified is passed over
            // without a message; the refill then shows the old name again.
            if (NewName.empty() || (V->Restrictions & frrfDontModify) || NameTaken(NewName, V)) continue;
            // Must run while V still has its old name, since the child band references are found
            // by it.
            RenameChildBandReferences(V->Name, NewName, Site.Page);
            V->SetPropValue(Name, Value);
        } else if (SameText(Name, "Left") || SameText(Name, "Top")) {
            // frrfDontMove blocks Left and Top, frrfDontSize blocks Width and Height. A restricted
            // object is skipped while the rest of the selection still changes.
            if (!(V->Restrictions & frrfDontMove)) V->SetPropValue(Name, Own);
        } else if (SameText(Name, "Width") || SameText(Name, "Height")) {
            if (!(V->Restrictions & frrfDontSize)) V->SetPropValue(Name, Own);
        } else {
            V->SetPropValue(Name, Own);
        }
    }
}

void frInspectorObjectFreeing(TfrInspForm* Insp, TfrInspectorSite& Site, TObject* Freed) {
    if (!Insp) return;
    // Both are checked because InspectedObject is null while a group is shown. Freed is only
    // compared by address, not used as an object.
    const bool Held = Insp->InspectedObject == Freed ||
                      std::find(Site.Sources.begin(), Site.Sources.end(), Freed) != Site.Sources.end();
    if (!Held) return;
    Site.Sources.clear();
    Insp->Forget();
}

// --- the designer window's hooks ----------------------------------------------------

TfrInspectorSite& TfrDesignerForm::InspectorSite() {
    InspSite.Page = Page;
    // CurrentPageIndex counts from 0, so the first page is shown as "Page1".
    InspSite.PageNumber = CurrentPageIndex + 1;
    InspSite.Units = Units;
    // The hooks are set once, with RecordEditUndo standing for all four; page, number and units
    // above are taken anew on every call.
    if (!InspSite.RecordEditUndo) {
        InspSite.RecordEditUndo = [this] { HistoryRecordEdit(); };
        InspSite.SetModified = [this] { SetModified(true); };
        InspSite.ShowPage = [this] { SetCurrentPage(CurrentPageIndex); };
        InspSite.AfterApply = [this] {
            RedrawPage();
            frCallEntry(frDesignerEntries.SelectionChanged, this);
            frCallEntry(frDesignerEntries.RefreshFieldsWindow, this);
            UpdateStatus();
        };
    }
    return InspSite;
}

void TfrDesignerForm::InspectorCreate() {
    // Created without an owner, so InspectorFree has to delete it. A second call keeps the window
    // and sets its handlers again.
    if (!Inspector) Inspector = new TfrInspForm(nullptr);
    Inspector->SetOwnerWindow(this);
    Inspector->ClearRows();
    // The site is asked for when a row changes, not now, so the handler works on the page and
    // units current at that moment.
    Inspector->OnRowChanged = [this](Integer Index) { frApplyInspectorRow(Inspector, InspectorSite(), Index); };
    Inspector->OnRollChanged = [this](TObject*) { ArrangeToolWindows(); };
    Inspector->OnObjectChosen = [this](const AnsiString& Name) { SelectObject(Name); };
    Inspector->OnListObjects = [this](TStrings* Items) {
        TfrReport* R = Report();
        frListInspectorObjects(Page, R && R->GetPages() ? R->GetPages()->GetCount() : 0, Items);
    };
}

void TfrDesignerForm::InspectorRefresh() {
    if (Inspector) frFillInspector(Inspector, InspectorSite());
}

void TfrDesignerForm::InspectorSuppressRows(bool Suppressed) {
    if (!Inspector) return;
    Inspector->RowsSuppressed = Suppressed;
    Inspector->RefreshRows();
}

void TfrDesignerForm::InspectorObjectFreeing(TObject* Freed) {
    // Takes InspSite as it stands instead of calling InspectorSite, since only the recorded
    // sources matter here.
    frInspectorObjectFreeing(Inspector, InspSite, Freed);
}

void TfrDesignerForm::InspectorFree() {
    delete Inspector;
    // The other hooks test this pointer, so they do nothing until InspectorCreate is called again.
    Inspector = nullptr;
}

void TfrDesignerForm::InspectorShow(bool Show) {
    if (!Inspector) return;
    if (Show)
        Inspector->ShowUnrolled();
    else
        Inspector->Hide();
}

bool TfrDesignerForm::InspectorShowing() const {
    return Inspector && Inspector->GetVisible();
}

TForm* TfrDesignerForm::InspectorWindow() const {
    return Inspector;
}
