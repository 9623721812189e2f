/*
 * Edits the options of the designer's current page in a modal dialog. PageOptions fills the form
 * from the page, shows it, and writes the fields back only when the dialog ends with mrOk. Confirm
 * gives that result once InvalidField finds nothing wrong, and Apply depends on this order because
 * it parses the same texts again without reporting a failure. The paper chosen decides whether the
 * width and height fields are enabled, and with that whether they are checked.
 */
#include "report/designer/frPgoptForm.h"

#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/engine/ReportUtils.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frLocale.h"
#include "report/engine/frPage.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frSpeedButton.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/WindowDefs.h"

#include <cmath>

#include <algorithm>

namespace {

constexpr Integer ErrorText = 55206;
// Beyond this a stored size no longer fits the page's integers.
constexpr double LargestStored = 1e9;

TLabel* LabelFor(TWinControl* Parent, TComponent* Owner, const TfrFormLayout& L, const char* Caption, TEdit* Edit) {
    auto* Label = PlaceInside<TLabel>(Parent, Owner, L);
    Label->SetCaption(Caption);
    Label->SetFocusControl(Edit);
    return Label;
}

// The number in Text times Scale, when it reads and stays storable.
bool ReadScaled(const AnsiString& Text, double Scale, double& Value) {
    // Value is written only on success, so a caller's starting value survives a bad text. The
    // limit applies after scaling: "12,5" with Scale 10 gives 125, while 100000000 with Scale 10
    // reaches 1e9 and is refused.
    try {
        const double V = double(StrToFloatAnySeparator(Trim(Text))) * Scale;
        // NaN compares false with any limit, so it needs the separate finiteness test.
        if (!std::isfinite(V) || std::fabs(V) >= LargestStored) return false;
        Value = V;
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Drops the accelerator mark for use in messages: "&Width, mm" becomes "Width, mm".
AnsiString LabelName(TLabel* Label) {
    return StringReplace(Label->GetCaption(), "&", "", rfReplaceAll);
}

} // namespace

double frPixelsToMM(Integer Pixels) {
    return double(Pixels) * 5 / 18;
}

Integer frMMToPixels(double MM) {
    return Integer(Round(MM * 18 / 5));
}

// Four significant digits bring small sizes back to the same pixel: 1 pixel is 0.27777... mm,
// shown as 0.2778, and times 18 / 5 that is 1.00008, which rounds to 1.
AnsiString frPageNumberText(double Value) {
    return FloatToStrF(Value, ffGeneral, 4, 2);
}

TfrPgoptForm::TfrPgoptForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frPgoptForm");
    frSetUpDialog(this, 330, 286, "Page options");
    PageControl1 = PlaceOnForm<TPageControl>(this, {"PageControl1", 8, 8, 314, 238});
    const auto Sheets = frAddTabSheets(this, PageControl1, {"Paper", "Source", "Margins", "Other"});
    // Tabs has room for four sheets, and std::copy does not check it; the code below picks each
    // sheet by its place in the caption list.
    std::copy(Sheets.begin(), Sheets.end(), Tabs.begin());

    // Paper
    TTabSheet* Paper = Tabs[0];
    GroupBox1 = PlaceInside<TGroupBox>(Paper, this, {"GroupBox1", 8, 6, 290, 62});
    GroupBox1->SetCaption("Orientation");
    RB1 = PlaceInside<TRadioButton>(GroupBox1, this, {"RB1", 12, 18, 110, 17});
    RB1->SetCaption("&Portrait");
    RB2 = PlaceInside<TRadioButton>(GroupBox1, this, {"RB2", 12, 38, 110, 17});
    RB2->SetCaption("&Landscape");
    RB1->OnClick = [this](TObject*) { OrientationChanged(); };
    RB2->OnClick = [this](TObject*) { OrientationChanged(); };
    ImgOrientation = PlaceInside<TPaintBox>(GroupBox1, this, {"ImgOrientation", 238, 14, 40, 42});
    ImgOrientation->OnPaint = [this](TObject*) { PaintOrientation(); };
    GroupBox2 = PlaceInside<TGroupBox>(Paper, this, {"GroupBox2", 8, 74, 290, 104});
    GroupBox2->SetCaption("Size");
    // The list drops down 200 wide, as the box, with the platform's count.
    ComB1 = PlaceInside<TComboBox>(GroupBox2, this, {"ComB1", 12, 20, 200, 21});
    ComB1->SetStyle(csDropDownList);
    ComB1->OnChange = [this](TObject*) { PaperChanged(); };
    E1 = PlaceInside<TEdit>(GroupBox2, this, {"E1", 96, 48, 60, 21});
    WidthLabel = LabelFor(GroupBox2, this, {"Label1", 12, 52, 82, 13}, "&Width, mm", E1);
    E2 = PlaceInside<TEdit>(GroupBox2, this, {"E2", 96, 74, 60, 21});
    HeightLabel = LabelFor(GroupBox2, this, {"Label2", 12, 78, 82, 13}, "&Height, mm", E2);
    CB2 = PlaceInside<TCheckBox>(Paper, this, {"CB2", 12, 186, 280, 17});
    CB2->SetCaption("&Unlimited height");

    // Source
    GroupBox3 = PlaceInside<TGroupBox>(Tabs[1], this, {"GroupBox3", 8, 6, 290, 196});
    GroupBox3->SetCaption("Paper source");
    BinList = PlaceInside<TListBox>(GroupBox3, this, {"BinList", 12, 20, 266, 164});

    // Margins
    GroupBox4 = PlaceInside<TGroupBox>(Tabs[2], this, {"GroupBox4", 8, 6, 290, 86});
    GroupBox4->SetCaption("Margins");
    const char* MarginCaptions[4] = {"&Left, mm", "&Top, mm", "&Right, mm", "&Bottom, mm"};
    // Addresses of the members, so that the loop can create E3 to E6 and store them in their own
    // fields.
    TEdit** MarginEdits[4] = {&E3, &E4, &E5, &E6};
    for (int I = 0; I < 4; ++I) {
        // Even indexes go left and the first two on top: Left 12, 22; Top 152, 22; Right 12, 52;
        // Bottom 152, 52.
        const int X = I % 2 == 0 ? 12 : 152, Y = I < 2 ? 22 : 52;
        *MarginEdits[I] = PlaceInside<TEdit>(GroupBox4, this, {"", X + 78, Y - 4, 50, 21});
        (*MarginEdits[I])->SetName("E" + IntToStr(I + 3));
        // The order left, top, right, bottom is shared with the arrays in Fill and InvalidField;
        // changing it here alone would make a message name the wrong margin.
        MarginLabels[size_t(I)] =
            LabelFor(GroupBox4, this, {"", X, Y, 74, 13}, MarginCaptions[I], *MarginEdits[I]);
        MarginLabels[size_t(I)]->SetName("MarginLabel" + IntToStr(I + 1));
    }
    CB5 = PlaceInside<TCheckBox>(Tabs[2], this, {"CB5", 12, 100, 280, 17});
    CB5->SetCaption("&Stretch to print area");

    // Other
    CB1 = PlaceInside<TCheckBox>(Tabs[3], this, {"CB1", 12, 10, 280, 17});
    CB1->SetCaption("&Print to previous page");
    GroupBox5 = PlaceInside<TGroupBox>(Tabs[3], this, {"GroupBox5", 8, 36, 290, 86});
    GroupBox5->SetCaption("Columns");
    Edit1 = PlaceInside<TEdit>(GroupBox5, this, {"Edit1", 130, 18, 50, 21});
    ColumnsLabel = LabelFor(GroupBox5, this, {"Label3", 12, 22, 110, 13}, "&Number", Edit1);
    SB1 = PlaceInside<TfrSpeedButton>(GroupBox5, this, {"SB1", 182, 18, 18, 10});
    SB1->SetCaption("+");
    SB2 = PlaceInside<TfrSpeedButton>(GroupBox5, this, {"SB2", 182, 29, 18, 10});
    SB2->SetCaption("-");
    // Text that is no number counts as 0, so "+" turns it into 1 while "-" leaves it as it stands.
    SB1->OnClick = [this](TObject*) {
        const Integer N = StrToIntDef(Edit1->GetText(), 0);
        if (N < frMaxPageColumns) Edit1->SetText(IntToStr(N + 1));
    };
    SB2->OnClick = [this](TObject*) {
        const Integer N = StrToIntDef(Edit1->GetText(), 0);
        if (N > 0) Edit1->SetText(IntToStr(N - 1));
    };
    E7 = PlaceInside<TEdit>(GroupBox5, this, {"E7", 130, 50, 50, 21});
    GapLabel = LabelFor(GroupBox5, this, {"Label4", 12, 54, 116, 13}, "&Column gap, mm", E7);

    OkBtn = frPlaceConfirmButton(this, {"OkBtn", 166, 254, 75, 25}, [this](TObject*) { Confirm(); });
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", 247, 254, 75, 25});
}

void TfrPgoptForm::Fill(const TfrPage* Page, bool UnlimitedHeight) {
    TfrPrinter* P = ReportPrinter;
    ComB1->GetItems()->Clear();
    BinList->GetItems()->Clear();
    // Without a report printer both lists stay empty and nothing is selected in them.
    if (P) {
        ComB1->GetItems()->Assign(P->PaperNames);
        BinList->GetItems()->Assign(P->BinNames);
        ComB1->SetItemIndex(P->GetPaperSizeIndex(Page->pgSize));
        BinList->SetItemIndex(P->GetBinIndex(Page->pgBin));
    }
    (Page->pgOr ? RB2 : RB1)->SetChecked(true);
    // Only the custom paper shows its stored size; 2105 tenths appear as 210.5. Other papers leave
    // both fields blank.
    const bool User = Page->pgSize == frCustomPaper;
    E1->SetText(User ? frPageNumberText(Page->pgWidth / 10.0) : AnsiString());
    E2->SetText(User ? frPageNumberText(Page->pgHeight / 10.0) : AnsiString());
    CB2->SetChecked(UnlimitedHeight);
    TEdit* Margins[4] = {E3, E4, E5, E6};
    const Integer Values[4] = {Page->pgMargins.Left, Page->pgMargins.Top, Page->pgMargins.Right,
                               Page->pgMargins.Bottom};
    for (int I = 0; I < 4; ++I) Margins[I]->SetText(frPageNumberText(frPixelsToMM(Values[I])));
    // The box is the inverse of UseMargins, here and in Apply.
    CB5->SetChecked(!Page->UseMargins);
    CB1->SetChecked(Page->PrintToPrevPage != 0);
    Edit1->SetText(IntToStr(Page->Columns));
    E7->SetText(frPageNumberText(frPixelsToMM(Page->ColumnGap)));
    // Brings the size fields in line with the paper just selected, without relying on the
    // selection raising OnChange.
    PaperChanged();
}

void TfrPgoptForm::PaperChanged() {
    const Integer I = ComB1->GetItemIndex();
    // The list position doubles as the index into PaperIDs, so it is checked for a printer and a
    // valid range first; with neither, the size fields are turned off.
    const bool User = ReportPrinter && I >= 0 && I < ReportPrinter->PaperCount &&
                      ReportPrinter->PaperIDs[size_t(I)] == frCustomPaper;
    for (TControl* C : std::initializer_list<TControl*>{WidthLabel, E1, HeightLabel, E2}) C->SetEnabled(User);
}

void TfrPgoptForm::OrientationChanged() {
    ImgOrientation->Invalidate();
}

void TfrPgoptForm::PaintOrientation() {
    TCanvas* C = ImgOrientation->GetCanvas();
    const bool Landscape = RB2->GetChecked();
    // Centred in the 40 x 42 box, landscape starts at 1, 7 and portrait at 6, 2. The ruled lines
    // then fall at 13 to 28 (four) or 8 to 33 (six), 5 apart.
    const int W = Landscape ? 38 : 28, H = Landscape ? 28 : 38;
    const int X = (ImgOrientation->GetWidth() - W) / 2, Y = (ImgOrientation->GetHeight() - H) / 2;
    C->GetPen()->SetColor(clBlack);
    C->GetBrush()->SetColor(clWhite);
    C->Rectangle(X, Y, X + W, Y + H);
    C->GetPen()->SetColor(clGray);
    for (int Line = Y + 6; Line < Y + H - 4; Line += 5) {
        C->MoveTo(X + 5, Line);
        C->LineTo(X + W - 5, Line);
    }
}

TEdit* TfrPgoptForm::InvalidField(AnsiString& Name, AnsiString* Why) const {
    double Unused = 0;
    auto Bad = [&](TEdit* E, TLabel* L, double Scale) {
        if (ReadScaled(E->GetText(), Scale, Unused)) return false;
        Name = LabelName(L);
        return true;
    };
    // Why is touched only for a number out of bounds; for unreadable text the caller's own wording
    // stays.
    auto Outside = [&](TLabel* L, Integer Low, Integer High) {
        Name = LabelName(L);
        if (Why) *Why = "must lie between " + IntToStr(Low) + " and " + IntToStr(High);
    };
    // Disabled size fields are skipped, as they are blank for a standard paper and would fail as
    // numbers.
    if (E1->GetEnabled()) {
        if (Bad(E1, WidthLabel, 10)) return E1;
        if (Bad(E2, HeightLabel, 10)) return E2;
    }
    TEdit* Margins[4] = {E3, E4, E5, E6};
    for (int I = 0; I < 4; ++I)
        if (Bad(Margins[I], MarginLabels[size_t(I)], 18.0 / 5)) return Margins[I];
    Integer Columns = 0;
    if (!TryStrToInt(Trim(Edit1->GetText()), Columns)) {
        Name = LabelName(ColumnsLabel);
        return Edit1;
    }
    if (Columns < 0 || Columns > frMaxPageColumns) {
        Outside(ColumnsLabel, 0, frMaxPageColumns);
        return Edit1;
    }
    if (Bad(E7, GapLabel, 18.0 / 5)) return E7;
    double Gap = 0;
    // Bad has just accepted this text, so the second reading succeeds and yields the gap in
    // pixels.
    ReadScaled(E7->GetText(), 18.0 / 5, Gap);
    // The gap is held to the bounds of positions, in the field's millimetres.
    if (Round(Gap) <= -frGeometryLimit || Round(Gap) >= frGeometryLimit) {
        // The test excludes the limit itself, so limit - 1 is the largest gap allowed. Cutting its
        // fraction of a millimetre keeps the bound named in the message within what the test
        // accepts.
        const Integer Most = Integer(frPixelsToMM(frGeometryLimit - 1));
        Outside(GapLabel, -Most, Most);
        return E7;
    }
    return nullptr;
}

void TfrPgoptForm::Apply(TfrPage* Page, bool& UnlimitedHeight) const {
    auto Scaled = [](TEdit* E, double Scale) {
        double V = 0;
        // V stays 0 if the text does not read, so applying unchecked fields would silently store
        // zeros.
        ReadScaled(E->GetText(), Scale, V);
        return Integer(Round(V));
    };
    Page->PrintToPrevPage = CB1->GetChecked() ? 1 : 0;
    Page->UseMargins = CB5->GetChecked() ? 0 : 1;
    const Byte Orientation = RB2->GetChecked() ? 1 : 0;
    // Starting from the page's own values keeps its paper and bin when there is no printer or no
    // selection.
    Integer Size = Page->pgSize, Width = Page->pgWidth, Height = Page->pgHeight, Bin = Page->pgBin;
    TfrPrinter* P = ReportPrinter;
    const Integer PaperIndex = ComB1->GetItemIndex();
    if (P && PaperIndex >= 0 && PaperIndex < P->PaperCount) Size = P->PaperIDs[size_t(PaperIndex)];
    if (Size == frCustomPaper) {
        // Millimetres to tenths: 210 becomes 2100. For another paper the page's present width and
        // height are passed on instead.
        Width = Scaled(E1, 10);
        Height = Scaled(E2, 10);
    }
    Page->pgMargins = Rect(Scaled(E3, 18.0 / 5), Scaled(E4, 18.0 / 5), Scaled(E5, 18.0 / 5), Scaled(E6, 18.0 / 5));
    Page->ColumnGap = Scaled(E7, 18.0 / 5);
    Page->Columns = StrToIntDef(Trim(Edit1->GetText()), Page->Columns);
    const Integer BinIndex = BinList->GetItemIndex();
    if (P && BinIndex >= 0 && BinIndex < P->BinCount) Bin = P->BinIDs[size_t(BinIndex)];
    UnlimitedHeight = CB2->GetChecked();
    // Paper, orientation and bin are gathered in locals and handed over in a single call, after
    // the margins and columns are stored.
    Page->ChangePaper(Size, Width, Height, Orientation, Bin);
}

void TfrPgoptForm::Confirm() {
    // The default wording serves unreadable text, as in "Width, mm" is not a valid number;
    // InvalidField replaces it for a number out of bounds.
    AnsiString Name, Why = "is not a valid number";
    if (TEdit* Bad = InvalidField(Name, &Why)) {
        MessageBoxText("\"" + Name + "\" " + Why + ".", LoadReportString(ErrorText), MB_OK | MB_ICONERROR);
        // The bad field may lie on a hidden tab, where it could not take the focus, so its sheet
        // is brought up first.
        for (TTabSheet* T : Tabs)
            if (T->ContainsControl(Bad)) PageControl1->SetActivePage(T);
        if (Bad->GetShowing() && Bad->CanFocus()) Bad->SetFocus();
        return;
    }
    SetModalResult(mrOk);
}

namespace {

bool PageOptions(TfrDesignerForm* Designer) {
    TfrPage* Page = Designer ? Designer->GetCurrentPage() : nullptr;
    if (!Page) return false;
    // The form has no owner, so the guard frees it on each way out, including an exception.
    auto* Form = new TfrPgoptForm(nullptr);
    ScopeGuard Free([Form] { Form->Free(); });
    Form->Fill(Page, Designer->UnlimitedHeight);
    if (ShowDialogForm(Form) != mrOk) return false;
    // UnlimitedHeight goes in by reference, so Apply changes the designer's own flag as well as
    // the page.
    Form->Apply(Page, Designer->UnlimitedHeight);
    return true;
}

} // namespace

void frRegisterPageOptions() {
    // The designer reaches the dialog through this pointer, so registration must run before the
    // entry is used.
    frDesignerEntries.PageOptions = &PageOptions;
}
