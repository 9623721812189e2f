/*
 * Builds the report options dialog in code and moves a report's settings through it in one round.
 * ReportOptions creates the form, Fill copies the printer choice, switches and description out of
 * the report, and Apply writes them back after OK, so a cancelled dialog leaves the report as it
 * was. Apply stores the text of every edit box, hence Fill has to run first or empty boxes would
 * overwrite the description. frRegisterReportOptions hooks the whole round into the designer's
 * entry table.
 */
#include "report/designer/frDocOptForm.h"

#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frPasswForm.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frReport.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

namespace {

TLabel* Caption(TWinControl* Parent, TComponent* Owner, const TfrFormLayout& L, const AnsiString& Text) {
    auto* Label = PlaceInside<TLabel>(Parent, Owner, L);
    Label->SetCaption(Text);
    return Label;
}

} // namespace

TfrDocOptForm::TfrDocOptForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frDocOptForm");
    frSetUpDialog(this, 330, 300, "Report options");
    PageControl1 = PlaceOnForm<TPageControl>(this, {"PageControl1", 8, 8, 314, 252});
    const auto Sheets = frAddTabSheets(this, PageControl1, {"General", "Document"});
    // Tabs has room for two sheets, so the caption list above must stay at two; a third would be
    // written past the end of the array.
    std::copy(Sheets.begin(), Sheets.end(), Tabs.begin());

    TTabSheet* General = Tabs[0];
    GroupBox1 = PlaceInside<TGroupBox>(General, this, {"GroupBox1", 8, 6, 290, 136});
    GroupBox1->SetCaption("Printer");
    LB1 = PlaceInside<TListBox>(GroupBox1, this, {"LB1", 12, 20, 266, 104});
    // OnDrawItem is called for owner-drawn styles, and the fixed row height of 18 leaves room for
    // the 15 pixel picture that starts 1 pixel below the row's top.
    LB1->SetStyle(lbOwnerDrawFixed);
    LB1->SetItemHeight(18);
    LB1->OnDrawItem = [this](TWinControl*, Integer Index, TRect Rect, TOwnerDrawState State) {
        DrawPrinter(Index, Rect, State.Contains(odSelected));
    };
    CB1 = PlaceInside<TCheckBox>(General, this, {"CB1", 12, 152, 280, 17});
    CB1->SetCaption("&Select when report loaded");
    CB2 = PlaceInside<TCheckBox>(General, this, {"CB2", 12, 174, 280, 17});
    CB2->SetCaption("&Two-pass report");
    CB3 = PlaceInside<TCheckBox>(General, this, {"CB3", 12, 196, 280, 17});
    CB3->SetCaption("Password protected");

    TTabSheet* Document = Tabs[1];
    Caption(Document, this, {"Label1", 8, 12, 60, 13}, "Name");
    E1 = PlaceInside<TEdit>(Document, this, {"E1", 72, 8, 226, 21});
    Caption(Document, this, {"Label2", 8, 38, 60, 13}, "Author");
    E2 = PlaceInside<TEdit>(Document, this, {"E2", 72, 34, 226, 21});
    const char* VersionCaptions[4] = {"Major", "Minor", "Release", "Build"};
    for (int I = 0; I < 4; ++I) {
        // Four columns, each 66 wide with a gap of 8: X is 8, 82, 156 and 230, and the last one
        // ends at 296.
        const int X = 8 + 74 * I;
        Caption(Document, this, {"", X, 62, 66, 13}, VersionCaptions[I])->SetName("VersionLabel" + IntToStr(I + 1));
        auto* E = PlaceInside<TEdit>(Document, this, {"", X, 78, 66, 21});
        // Numbering goes on after E1 and E2: I = 0 gives E3, I = 3 gives E6.
        E->SetName("E" + IntToStr(I + 3));
        Versions[size_t(I)] = E;
    }
    Caption(Document, this, {"Label3", 8, 106, 60, 13}, "Comment");
    M1 = PlaceInside<TMemo>(Document, this, {"M1", 8, 122, 290, 56});
    Caption(Document, this, {"Label4", 8, 188, 60, 13}, "Created");
    LM1 = Caption(Document, this, {"LM1", 72, 188, 226, 13}, "");
    Caption(Document, this, {"Label5", 8, 206, 60, 13}, "Modified");
    LM2 = Caption(Document, this, {"LM2", 72, 206, 226, 13}, "");

    OkBtn = frPlaceOkButton(this, {"OkBtn", 166, 268, 75, 25});
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", 247, 268, 75, 25});
}

void TfrDocOptForm::DrawPrinter(Integer Index, TRect Rect, bool Selected) {
    TCanvas* C = LB1->GetCanvas();
    C->GetBrush()->SetColor(Selected ? clHighlight : clWindow);
    C->FillRect(Rect);
    // A small printer: the paper above a body.
    const int X = Rect.Left + 3, Y = Rect.Top + 1;
    C->GetPen()->SetColor(clBlack);
    C->GetBrush()->SetColor(clWhite);
    C->Rectangle(X + 4, Y, X + 14, Y + 7);
    C->GetBrush()->SetColor(clSilver);
    C->Rectangle(X, Y + 6, X + 18, Y + 15);
    // A clear brush keeps TextOut from painting a silver box behind the text, which would cover
    // the highlight of a selected row.
    C->GetBrush()->SetStyle(bsClear);
    C->GetFont()->SetColor(Selected ? clHighlightText : clWindowText);
    C->TextOut(Rect.Left + 24, Rect.Top + 2, LB1->GetItems()->Get(Index));
    // The canvas serves all rows, so the solid style is put back for the next drawing.
    C->GetBrush()->SetStyle(bsSolid);
}

// Rows keep the order of ReportPrinter's list, because Apply passes the row number on as the
// printer's index. Without a ReportPrinter the list stays empty and Apply leaves the printer
// alone.
void TfrDocOptForm::Fill(const TfrReport* Report) {
    LB1->GetItems()->Clear();
    if (ReportPrinter) {
        LB1->GetItems()->Assign(ReportPrinter->Printers);
        LB1->SetItemIndex(ReportPrinter->GetPrinterIndex());
    }
    // The box means the opposite of the flag; Apply turns it round again.
    CB1->SetChecked(!Report->UseDefaultPrinter);
    CB2->SetChecked(Report->TwoPass != 0);
    CB3->SetChecked(Report->InfoProtected != 0);
    E1->SetText(Report->InfoName);
    E2->SetText(Report->InfoAuthor);
    // The order must match VersionCaptions and the array in Apply, as the fields are paired by
    // index alone.
    const AnsiString* V[4] = {&Report->InfoVersionMajor, &Report->InfoVersionMinor, &Report->InfoVersionRelease,
                              &Report->InfoVersionBuild};
    for (int I = 0; I < 4; ++I) Versions[size_t(I)]->SetText(*V[I]);
    M1->SetText(Report->InfoComment);
    LM1->SetCaption(DateTimeToStr(Report->InfoCreated));
    LM2->SetCaption(DateTimeToStr(Report->InfoChanged));
}

// Password is written only on success; after a cancel or a mismatch the caller's string is
// unchanged.
bool frAskNewPassword(AnsiString& Password, bool& Cleared) {
    Cleared = false;
    auto* Form = new TfrPasswForm(nullptr);
    ScopeGuard Free([Form] { Form->Free(); });
    if (ShowDialogForm(Form) != mrOk) {
        Cleared = true;
        return false;
    }
    const AnsiString First = Form->E1->GetText();
    // The same form serves both questions: L1 takes over the prompt held by L2, and E1 is emptied
    // because the first answer would otherwise still stand there and match itself.
    Form->L1->SetCaption(Form->L2->GetCaption());
    Form->E1->SetText("");
    if (ShowDialogForm(Form) != mrOk || Form->E1->GetText() != First) return false;
    Password = First;
    return true;
}

void TfrDocOptForm::Apply(TfrReport* Report) {
    Report->UseDefaultPrinter = CB1->GetChecked() ? 0 : 1;
    Report->TwoPass = CB2->GetChecked() ? 1 : 0;
    if (ReportPrinter && LB1->GetItemIndex() >= 0)
        Report->ChangePrinter(ReportPrinter->GetPrinterIndex(), LB1->GetItemIndex());
    Report->InfoName = E1->GetText();
    Report->InfoAuthor = E2->GetText();
    AnsiString* V[4] = {&Report->InfoVersionMajor, &Report->InfoVersionMinor, &Report->InfoVersionRelease,
                        &Report->InfoVersionBuild};
    for (int I = 0; I < 4; ++I) *V[I] = Versions[size_t(I)]->GetText();
    Report->InfoComment = M1->GetText();
    // InfoProtected still holds the old state here, so the question comes up just when protection
    // is switched on. A report that was already protected keeps its password unasked. Storing the
    // flag before this test would suppress the question.
    if (!Report->InfoProtected && CB3->GetChecked()) {
        AnsiString Password;
        bool Cleared = false;
        if (frAskNewPassword(Password, Cleared)) {
            Report->InfoPassword = Password;
        } else {
            if (Cleared) Report->InfoPassword = "";
            // Unticking the box makes the lines below store an unprotected report, whether the
            // first question was cancelled or the second answer failed.
            CB3->SetChecked(false);
        }
    }
    Report->InfoProtected = CB3->GetChecked() ? 1 : 0;
    if (!Report->InfoProtected) Report->InfoPassword = "";
}

namespace {

// The result is true only once Apply has run. The form has no owner, so the guard frees it on each
// way out.
bool ReportOptions(TfrDesignerForm* Designer) {
    TfrReport* Report = Designer ? Designer->Report() : nullptr;
    if (!Report) return false;
    auto* Form = new TfrDocOptForm(nullptr);
    ScopeGuard Free([Form] { Form->Free(); });
    Form->Fill(Report);
    if (ShowDialogForm(Form) != mrOk) return false;
    Form->Apply(Report);
    return true;
}

} // namespace

void frRegisterReportOptions() {
    frDesignerEntries.ReportOptions = &ReportOptions;
}
