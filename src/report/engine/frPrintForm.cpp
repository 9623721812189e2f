// The print dialog (see frPrintForm.h).
#include "report/engine/frPrintForm.h"

#include "report/engine/frFormLayout.h"
#include "report/engine/frLocale.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frSpeedButton.h"

#include "platform/rtl/Conversions.h"
#include "platform/vcl/Printers.h"

namespace {

// Builds the print dialog in code and holds the user's choices; the printing is left to the
// caller. The constructor places the controls from the table below, draws the pictures and
// connects the events, then FormCreate fills in the texts and the printer list. A printer picked
// in the list goes to the shared ReportPrinter at once, so FormDeactivate puts the old one back
// unless the dialog ended with OK. Copies, range, odd or even pages and collation stay in the
// controls, where PrintBtnClick reads them afterwards.
constexpr int ClientW = 485, ClientH = 225;
// Colours are written blue, green, red, so 0x008080 is half green and half red. Both serve as the
// see-through colour of the pictures painted on them, and BrushCopy must be given the same value.
constexpr TColor Olive = 0x008080, Silver = 0xC0C0C0;

// Where each control stands, inside the parent named beside it ("" the form).
struct TPlace {
    TfrFormLayout L;
    const char* Parent;
    Integer HelpContext;
};
// The places bear the names of the form's members, so the constructor writes ::CB1 for the place
// and this->CB1 for the control.
constexpr TPlace GroupBox1{{"GroupBox1", 4, 4, 477, 49}, "", 0};
constexpr TPlace Label4{{"Label4", 12, 21, 40, 13}, "GroupBox1", 0};
constexpr TPlace CB1{{"CB1", 56, 17, 305, 22}, "GroupBox1", 142};
constexpr TPlace PropButton{{"PropButton", 372, 15, 93, 25}, "GroupBox1", 152};
constexpr TPlace GroupBox2{{"GroupBox2", 4, 58, 265, 117}, "", 0};
constexpr TPlace RB1{{"RB1", 12, 20, 150, 17}, "GroupBox2", 108};
constexpr TPlace RB2{{"RB2", 12, 40, 150, 17}, "GroupBox2", 118};
constexpr TPlace RB3{{"RB3", 12, 62, 73, 17}, "GroupBox2", 124};
constexpr TPlace E2{{"E2", 88, 60, 165, 21}, "GroupBox2", 133};
constexpr TPlace Label2{{"Label2", 12, 84, 241, 28}, "GroupBox2", 0};
constexpr TPlace GroupBox3{{"GroupBox3", 276, 58, 201, 117}, "", 0};
constexpr TPlace Label1{{"Label1", 12, 24, 110, 13}, "GroupBox3", 0};
constexpr TPlace E1{{"E1", 128, 20, 49, 21}, "GroupBox3", 99};
// Lies over the right end of E1, which spans 128 to 177, and carries the two arrow buttons.
constexpr TPlace Panel1{{"Panel1", 159, 22, 17, 17}, "GroupBox3", 0};
constexpr TPlace PB1{{"PB1", 8, 52, 92, 53}, "GroupBox3", 0};
constexpr TPlace CollateCB{{"CollateCB", 112, 70, 17, 17}, "GroupBox3", 188};
constexpr TPlace Label3{{"Label3", 132, 72, 60, 13}, "GroupBox3", 0};
constexpr TPlace Label5{{"Label5", 8, 194, 30, 13}, "", 0};
constexpr TPlace CB2{{"CB2", 48, 190, 155, 21}, "", 196};
constexpr TPlace Button1{{"Button1", 318, 190, 75, 25}, "", 40};
constexpr TPlace Button2{{"Button2", 402, 190, 75, 25}, "", 50};

constexpr Integer CaptionText = 53040, PrinterText = 53041, PropertiesText = 53042, CopiesText = 53043,
                  RangeText = 53044, AllText = 53045, CurrentText = 53046, PagesText = 53047, HintText = 53048,
                  NameText = 53049, NumberText = 53050, CollateText = 53051, PrintText = 53052,
                  AllPagesText = 53053, OddText = 53054, EvenText = 53055, OkText = 55000, CancelText = 55001;

// Creates a control owned by the form, which frees it, and places it in its parent. The parent is
// looked up by name, so a group box must be put before the controls inside it.
template <class T> T* Put(TForm* Form, const TPlace& P) {
    auto* C = new T(Form);
    C->SetName(P.L.Name);
    TWinControl* Parent = *P.Parent ? static_cast<TWinControl*>(Form->FindComponent(P.Parent)) : Form;
    C->SetParent(Parent);
    C->SetBounds(P.L.X, P.L.Y, P.L.W, P.L.H);
    if (P.HelpContext) C->SetHelpContext(P.HelpContext);
    return C;
}

// The printer: a grey body with a sheet coming out, on olive (see-through).
void PaintPrinterIcon(TBitmap* B) {
    B->SetSize(18, 16);
    TCanvas* C = B->GetCanvas();
    C->GetBrush()->SetColor(Olive);
    C->FillRect(TRect{0, 0, 18, 16});
    C->GetPen()->SetColor(clBlack);
    C->GetBrush()->SetColor(clWhite);
    // The sheet is drawn before the body, whose top edge at row 7 covers the sheet's last row.
    C->Rectangle(5, 1, 13, 8);
    C->GetBrush()->SetColor(clGray);
    C->Rectangle(1, 7, 17, 14);
    C->GetBrush()->SetColor(clSilver);
    C->Rectangle(3, 9, 15, 12);
}

// Sheets numbered 1 to 3 in stacks: collated (1 2 3, 1 2 3) or not (1 1, 2 2, 3 3).
void PaintSheets(TBitmap* B, int W, int H, bool Collated) {
    B->SetSize(W, H);
    TCanvas* C = B->GetCanvas();
    C->GetBrush()->SetColor(Silver);
    C->FillRect(TRect{0, 0, W, H});
    C->GetFont()->SetName("Arial");
    C->GetFont()->SetSize(7);
    C->GetPen()->SetColor(clBlack);
    // Either way there are six sheets. The collated stacks reach 70 by 45 pixels and the others 89
    // by 31, within the 74 by 53 and 92 by 40 bitmaps the constructor asks for.
    const int Stacks = Collated ? 2 : 3, Deep = Collated ? 3 : 2;
    const int SheetW = 20, SheetH = Collated ? 27 : 24, Step = 5;
    // Within a stack the deepest sheet is drawn first, so that the nearer ones overlap it.
    for (int S = 0; S < Stacks; ++S)
        for (int D = Deep - 1; D >= 0; --D) {
            const int X = S * (Collated ? 40 : 32) + D * Step, Y = D * (Collated ? 8 : 5) + 2;
            C->GetBrush()->SetColor(clWhite);
            C->Rectangle(X, Y, X + SheetW, Y + SheetH);
            // Collated stacks number their sheets by depth, 1 to 3; otherwise a whole stack bears
            // one number.
            const int Number = Collated ? D + 1 : S + 1;
            C->GetBrush()->SetStyle(bsClear);
            C->TextOut(X + 3, Y + 2, IntToStr(Number));
            C->GetBrush()->SetStyle(bsSolid);
        }
}

} // namespace

TfrPrintForm::TfrPrintForm(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetColor(clBtnFace);
    SetClientWidth(ClientW);
    SetClientHeight(ClientH);
    this->GroupBox1 = Put<TGroupBox>(this, ::GroupBox1);
    this->Label4 = Put<TLabel>(this, ::Label4);
    this->CB1 = Put<TComboBox>(this, ::CB1);
    this->CB1->SetStyle(csOwnerDrawFixed);
    // As high as the printer icon that CB1DrawItem paints in each row.
    this->CB1->SetItemHeight(16);
    this->PropButton = Put<TButton>(this, ::PropButton);
    // Never shown: it only holds the icon's bitmap for CB1DrawItem. CollateImg and NonCollateImg
    // serve PB1Paint in the same way.
    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetVisible(false);
    this->GroupBox2 = Put<TGroupBox>(this, ::GroupBox2);
    this->RB1 = Put<TRadioButton>(this, ::RB1);
    this->RB1->SetChecked(true);
    this->RB2 = Put<TRadioButton>(this, ::RB2);
    this->RB3 = Put<TRadioButton>(this, ::RB3);
    this->E2 = Put<TEdit>(this, ::E2);
    this->Label2 = Put<TLabel>(this, ::Label2);
    // The hint wraps inside its box, which keeps its size.
    this->Label2->SetAutoSize(false);
    // Set a second time because the label may have fitted itself to its text while it still sized
    // itself.
    this->Label2->SetBounds(::Label2.L.X, ::Label2.L.Y, ::Label2.L.W, ::Label2.L.H);
    this->Label2->SetWordWrap(true);
    this->GroupBox3 = Put<TGroupBox>(this, ::GroupBox3);
    this->Label1 = Put<TLabel>(this, ::Label1);
    this->E1 = Put<TEdit>(this, ::E1);
    this->E1->SetText("1");
    this->Panel1 = Put<TPanel>(this, ::Panel1);
    this->Panel1->SetBevelOuter(bvNone);
    frSpeedButton1 = new TfrSpeedButton(this);
    frSpeedButton1->SetName("frSpeedButton1");
    frSpeedButton1->SetParent(this->Panel1);
    frSpeedButton1->SetBounds(0, 0, 17, 8);
    frSpeedButton2 = new TfrSpeedButton(this);
    frSpeedButton2->SetName("frSpeedButton2");
    frSpeedButton2->SetParent(this->Panel1);
    frSpeedButton2->SetBounds(0, 8, 17, 8);
    for (auto [Button, Up] : {std::pair{frSpeedButton1, true}, std::pair{frSpeedButton2, false}}) {
        TBitmap Arrow;
        Arrow.SetSize(7, 4);
        TCanvas* C = Arrow.GetCanvas();
        C->GetBrush()->SetColor(clWhite);
        C->FillRect(TRect{0, 0, 7, 4});
        C->GetPen()->SetColor(clBlack);
        for (int Row = 0; Row < 4; ++Row) {
            // The lines shrink from 7 pixels in row 0 to 1 pixel in row 3, as LineTo leaves out
            // its end point. The up arrow is the same shape filled from the bottom row.
            const int Y = Up ? 3 - Row : Row;
            C->MoveTo(Row, Y);
            C->LineTo(7 - Row, Y);
        }
        // The white around the arrow is the button's face: left to the
        // corner pixel, the up arrow's own black would be taken for it.
        Arrow.SetTransparentColor(clWhite);
        Button->SetGlyph(&Arrow);
    }
    this->PB1 = Put<TPaintBox>(this, ::PB1);
    this->CollateCB = Put<TCheckBox>(this, ::CollateCB);
    this->CollateCB->SetChecked(true);
    this->Label3 = Put<TLabel>(this, ::Label3);
    this->Label3->SetWordWrap(true);
    CollateImg = new TImage(this);
    CollateImg->SetName("CollateImg");
    CollateImg->SetVisible(false);
    NonCollateImg = new TImage(this);
    NonCollateImg->SetName("NonCollateImg");
    NonCollateImg->SetVisible(false);
    this->Label5 = Put<TLabel>(this, ::Label5);
    this->CB2 = Put<TComboBox>(this, ::CB2);
    this->CB2->SetStyle(csDropDownList);
    this->Button1 = Put<TButton>(this, ::Button1);
    this->Button1->SetDefault(true);
    this->Button1->SetModalResult(mrOk);
    this->Button2 = Put<TButton>(this, ::Button2);
    this->Button2->SetCancel(true);
    this->Button2->SetModalResult(mrCancel);
    this->Label4->SetFocusControl(this->CB1);
    this->Label1->SetFocusControl(this->E1);
    this->Label5->SetFocusControl(this->CB2);
    PaintPrinterIcon(Image1->GetPicture()->GetBitmap());
    // These sizes are repeated as the source rectangles in PB1Paint and must be changed together
    // with them.
    PaintSheets(CollateImg->GetPicture()->GetBitmap(), 74, 53, true);
    PaintSheets(NonCollateImg->GetPicture()->GetBitmap(), 92, 40, false);

    this->CB1->OnDrawItem = TDrawItemEvent(this, &TfrPrintForm::CB1DrawItem);
    this->CB1->OnClick = [this](TObject*) { CB1Click(); };
    this->PropButton->OnClick = [this](TObject*) { PropButtonClick(); };
    OnDeactivate = [this](TObject*) { FormDeactivate(); };
    frSpeedButton1->OnClick = [this](TObject*) { frSpeedButton1Click(); };
    frSpeedButton2->OnClick = [this](TObject*) { frSpeedButton2Click(); };
    this->E1->OnChange = [this](TObject*) { E1Change(); };
    this->E2->OnEnter = [this](TObject*) { E2Click(); };
    this->RB3->OnClick = [this](TObject*) { RB3Click(); };
    // The second of two quick clicks arrives as a double click, so without this handler it would
    // not switch the box.
    this->Label3->OnClick = this->Label3->OnDblClick = [this](TObject*) { Label3Click(); };
    this->CollateCB->OnClick = [this](TObject*) { CollateCBClick(); };
    this->PB1->OnPaint = [this](TObject*) { PB1Paint(); };
    SetActiveControl(this->E1);
    FormCreate();
    // E1 got its text before its OnChange was connected, so the down button's state is worked out
    // here once.
    E1Change();
}

void TfrPrintForm::FormCreate() {
    TPrinter* P = Printer();
    // The list keeps the printers' order, so a row's index is also the printer index that CB1Click
    // passes on. Printer() must exist by now; PrintBtnClick checks that before it creates the
    // form.
    CB1->GetItems()->Assign(P->GetPrinters());
    CB1->SetItemIndex(P->GetPrinterIndex());
    // Remembered before the user can pick another printer; FormDeactivate goes back to it.
    OldIndex = P->GetPrinterIndex();
    PB1->Invalidate();
    SetCaption(LoadReportString(CaptionText));
    GroupBox1->SetCaption(LoadReportString(PrinterText));
    PropButton->SetCaption(LoadReportString(PropertiesText));
    GroupBox3->SetCaption(LoadReportString(CopiesText));
    GroupBox2->SetCaption(LoadReportString(RangeText));
    RB1->SetCaption(LoadReportString(AllText));
    RB2->SetCaption(LoadReportString(CurrentText));
    RB3->SetCaption(LoadReportString(PagesText));
    Label2->SetCaption(LoadReportString(HintText));
    Label4->SetCaption(LoadReportString(NameText));
    Label1->SetCaption(LoadReportString(NumberText));
    Label3->SetCaption(LoadReportString(CollateText));
    Label5->SetCaption(LoadReportString(PrintText));
    // The order matters: PrintBtnClick passes the chosen index on as it is, 0 for all pages, 1 for
    // odd and 2 for even ones.
    CB2->GetItems()->Clear();
    CB2->GetItems()->Add(LoadReportString(AllPagesText));
    CB2->GetItems()->Add(LoadReportString(OddText));
    CB2->GetItems()->Add(LoadReportString(EvenText));
    CB2->SetItemIndex(0);
    Button1->SetCaption(LoadReportString(OkText));
    Button2->SetCaption(LoadReportString(CancelText));
    // Done after the captions are set, because the label's width depends on its text: at left 8
    // and width 30 the box starts at 49.
    CB2->SetLeft(Label5->GetLeft() + Label5->GetWidth() + 11);
}

// Besides answering OnDeactivate, this is called by PrintBtnClick after a dialog that did not end
// with OK. It may therefore run twice, setting the same index both times.
void TfrPrintForm::FormDeactivate() {
    if (GetModalResult() != mrOk && ReportPrinter) ReportPrinter->SetPrinterIndex(OldIndex);
}

void TfrPrintForm::CB1DrawItem(TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
    TCanvas* C = CB1->GetCanvas();
    C->FillRect(Rect);
    TBitmap* Icon = Image1->GetPicture()->GetBitmap();
    // The icon's olive pixels take the canvas's brush colour, so the row's background shows
    // through around the printer. It ends at 20 and the name starts at 24.
    C->BrushCopy(TRect{Rect.Left + 2, Rect.Top, Rect.Left + 20, Rect.Top + 16}, Icon, TRect{0, 0, 18, 16}, Olive);
    // A row without a valid index, such as -1 when nothing is selected, gets the background and
    // icon but no name.
    if (Index >= 0 && Index < CB1->GetItems()->GetCount())
        C->TextOut(Rect.Left + 24, Rect.Top + 1, CB1->GetItems()->Get(Index));
}

void TfrPrintForm::CB1Click() {
    // Takes effect before OK is pressed, so that the properties button works on the printer just
    // picked.
    if (ReportPrinter) ReportPrinter->SetPrinterIndex(CB1->GetItemIndex());
}

void TfrPrintForm::PropButtonClick() {
    if (ReportPrinter) ReportPrinter->ShowProperties();
}

void TfrPrintForm::frSpeedButton1Click() {
    E1->SetText(IntToStr(StrToInt(E1->GetText()) + 1));
}

void TfrPrintForm::frSpeedButton2Click() {
    const Integer N = StrToInt(E1->GetText()) - 1;
    // Stops at one copy: from "1" the count would be 0 and "1" is written again.
    E1->SetText(IntToStr(N < 1 ? 1 : N));
}

// Runs for typed text and for the arrow buttons alike. Text that is no number, such as an empty
// box, counts as 2 and leaves the down button enabled.
void TfrPrintForm::E1Change() {
    // There are no fewer than one copy to go down to.
    frSpeedButton2->SetEnabled(StrToIntDef(E1->GetText(), 2) > 1);
}

// Entering the page list selects the option it belongs to, and RB3Click does the reverse by moving
// the focus here. The round ends because E2 then already has the focus.
void TfrPrintForm::E2Click() {
    RB3->SetChecked(true);
}

void TfrPrintForm::RB3Click() {
    // A window that is not yet visible cannot take the focus, so nothing is moved before the
    // dialog is shown.
    if (GetVisible() && E2->CanFocus()) E2->SetFocus();
}

// The check box is only 17 pixels wide, with no room for words, so this label stands as its text
// and has to switch it.
void TfrPrintForm::Label3Click() {
    CollateCB->SetChecked(!CollateCB->GetChecked());
}

void TfrPrintForm::CollateCBClick() {
    PB1->Repaint();
}

void TfrPrintForm::PB1Paint() {
    TCanvas* C = PB1->GetCanvas();
    C->GetBrush()->SetColor(clBtnFace);
    // The two pictures cover different areas, so the whole box is cleared first or parts of the
    // other one would remain. The same brush colour then replaces the silver in BrushCopy.
    C->FillRect(TRect{0, 0, PB1->GetWidth(), PB1->GetHeight()});
    if (CollateCB->GetChecked())
        C->BrushCopy(TRect{8, 0, 82, 53}, CollateImg->GetPicture()->GetBitmap(), TRect{0, 0, 74, 53}, Silver);
    else
        C->BrushCopy(TRect{0, 8, 92, 48}, NonCollateImg->GetPicture()->GetBitmap(), TRect{0, 0, 92, 40}, Silver);
}
