/*
 * Lets the user pick fields of one data set and turns them into text objects and bands on a report
 * page. frRunInsertFieldsTool shows the form, copies its state into a TfrInsertFieldsChoice and
 * passes that to frLayOutInsertedFields, which needs no dialog. The layout places a data object,
 * with a header if asked, for each field, then shrinks a horizontal row that is too wide, and adds
 * bands last because their height comes from the placed objects. New objects go straight into the
 * page's list and are counted in the global SelectedCount, so the old selection is cleared first.
 * The tool then brings the designer up to date and records the undo step.
 */
#include "report/designer/frInsertFieldsForm.h"

#include "report/designer/frDesign.h"
#include "report/designer/frExprForm.h"
#include "report/designer/frDesignerUndo.h"
#include "report/engine/ReportUtils.h"
#include "report/engine/frBandView.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDataset.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frVariables.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int ClientW = 346, ClientH = 292;
constexpr TfrFormLayout DatasetAt{"DatasetCB", 8, 8, 210, 21};
constexpr TfrFormLayout FieldsAt{"FieldsL", 8, 36, 210, 216};
constexpr TfrFormLayout HorzAt{"HorzRB", 230, 10, 108, 17};
constexpr TfrFormLayout VertAt{"VertRB", 230, 32, 108, 17};
constexpr TfrFormLayout HeaderAt{"HeaderCB", 230, 66, 108, 17};
constexpr TfrFormLayout BandAt{"BandCB", 230, 88, 108, 17};
constexpr TfrFormLayout OkAt{"OkBtn", 184, 260, 75, 25};
constexpr TfrFormLayout CancelAt{"CancelBtn", 263, 260, 75, 25};

// The two rows of a horizontal layout with headers stand this far apart,
// and so do the page-header and master-data bands over them.
constexpr Integer DataRowOffset = 72;
// Display widths that say nothing useful are laid out this many characters wide.
constexpr Integer FallbackWidth = 6, MaxDisplayWidth = 256;

Integer RoundHalfEven(double Value) {
    return static_cast<Integer>(std::nearbyint(Value));
}

// The field behind a shown name: the dictionary's entry of the data set
// whose alias is Shown, cut after its last "."; Shown itself without one.
AnsiString RealFieldName(TfrDataDictionary* Dictionary, const AnsiString& DataSetText, const AnsiString& Shown) {
    if (!Dictionary) return Shown;
    const AnsiString Prefix = Dictionary->RealNameOfAlias(DataSetText) + ".";
    TfrVariables* Aliases = Dictionary->FieldAliases;
    for (Integer I = 0; I < Aliases->GetCount(); ++I) {
        const AnsiString Name = Aliases->GetName(I);
        // Both comparisons ignore case, and the first match wins. With the prefix "Form1.Table1.",
        // an entry "Form1.Table1.CustNo" shown as "Customer" yields "CustNo". The prefix ends in a
        // dot, so rfind finds one in each matching name.
        if (StartsText(Prefix, Name) && AnsiSameText(VarToStr(Aliases->GetValueByIndex(I)), Shown))
            return Name.substr(Name.rfind('.') + 1);
    }
    return Shown;
}

// Adds a text object to the page, selected and counted. It starts at the default object size; the
// layout later replaces the width and keeps the height.
TfrMemoView* NewText(TfrPage* Page, Integer X, Integer Y, Integer GridSize, bool Bold) {
    auto* M = static_cast<TfrMemoView*>(CreateReportObject(gtMemo, ""));
    Page->Objects.push_back(M);
    M->CreateUniqueName();
    const TSize Size = frDefaultObjectSize(GridSize);
    M->Left = X;
    M->Top = Y;
    M->Width = Size.cx;
    M->Height = Size.cy;
    M->GetFont()->SetName(frNewObjectDefaults.FontName);
    M->GetFont()->SetSize(frNewObjectDefaults.FontSize);
    if (Bold) M->GetFont()->SetStyle(TFontStyles{fsBold});
    M->Selected = 1;
    ++SelectedCount;
    return M;
}

TfrView* NewBand(TfrPage* Page, Byte Type, Integer Top, Integer Height) {
    TfrView* B = CreateReportObject(gtBand, "");
    B->FrameTyp = Type;
    AnsiString Base = frBandNames.at(Type);
    // "Master data" -> "MasterData", as the surface names new bands.
    if (const size_t Blank = Base.find(' '); Blank != AnsiString::npos) {
        // Only the first blank is removed, and the letter after it is capitalized. The size check
        // covers a blank at the very end, where no letter follows.
        Base.erase(Blank, 1);
        if (Blank < Base.size()) Base[Blank] = char(std::toupper(static_cast<unsigned char>(Base[Blank])));
    }
    B->BaseName = Base;
    Page->Objects.push_back(B);
    B->CreateUniqueName();
    // Bands start at the page's left edge and not at its margin, unlike the text objects.
    B->Left = 0;
    B->Top = Top;
    B->Height = Height;
    B->Selected = 1;
    ++SelectedCount;
    return B;
}

} // namespace

TfrInsertFieldsForm::TfrInsertFieldsForm(TComponent* AOwner, TfrDataDictionary* Dictionary)
    : TForm(AOwner), FDictionary(Dictionary) {
    SetName("frInsertFieldsForm");
    frSetUpDialog(this, ClientW, ClientH, "Insert fields");
    DatasetCB = PlaceOnForm<TComboBox>(this, DatasetAt);
    DatasetCB->SetStyle(csOwnerDrawFixed);
    DatasetCB->SetSorted(true);
    DatasetCB->OnDrawItem = [this](TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
        frDrawPickerItem(DatasetCB->GetCanvas(), Rect, DatasetCB->GetItems()->Get(Index), TfrPickerIcon::DataSet);
    };
    FieldsL = PlaceOnForm<TListBox>(this, FieldsAt);
    FieldsL->SetMultiSelect(true);
    frShowPickerIcons(FieldsL, TfrPickerIcon::Field);
    HorzRB = PlaceOnForm<TRadioButton>(this, HorzAt);
    HorzRB->SetCaption("&Horizontal");
    VertRB = PlaceOnForm<TRadioButton>(this, VertAt);
    VertRB->SetCaption("&Vertical");
    HorzRB->SetChecked(true);
    HeaderCB = PlaceOnForm<TCheckBox>(this, HeaderAt);
    HeaderCB->SetCaption("&Include headers");
    HeaderCB->SetChecked(true);
    BandCB = PlaceOnForm<TCheckBox>(this, BandAt);
    BandCB->SetCaption("Include &bands");
    BandCB->SetChecked(true);
    OkBtn = frPlaceOkButton(this, OkAt);
    CancelBtn = frPlaceCancelButton(this, CancelAt);
    if (FDictionary) FDictionary->GetDataSetList(DatasetCB->GetItems());
    DatasetCB->OnChange = [this](TObject*) { ChooseDataSet(); };
    // With no dictionary or no data sets the index is -1, and ChooseDataSet then leaves the field
    // list empty and DataSet null.
    DatasetCB->SetItemIndex(DatasetCB->GetItems()->GetCount() > 0 ? 0 : -1);
    // Setting the index from code does not raise OnChange, so the first data set's fields are
    // listed by this call.
    ChooseDataSet();
    SetActiveControl(FieldsL);
}

void TfrInsertFieldsForm::ChooseDataSet() {
    FieldsL->Clear();
    // Cleared before anything can return, so a stale data set does not outlive a changed choice.
    DataSet = nullptr;
    const Integer I = DatasetCB->GetItemIndex();
    if (!FDictionary || I < 0) return;
    const AnsiString Shown = DatasetCB->GetItems()->Get(I);
    try {
        // The cast also gives null for a component that is not a data set. The fields are still
        // listed in that case, but the tool inserts nothing after OK.
        DataSet = dynamic_cast<TDataSet*>(FindReportComponent(FDictionary->RealNameOfAlias(Shown)));
    } catch (const Exception&) {
        DataSet = nullptr; // a vanished form: no component, nothing to insert
    }
    FDictionary->GetFieldList(Shown, FieldsL->GetItems());
}

AnsiString frWrappingDataSetName(TDataSet* DataSet, TComponent* Owner) {
    if (!DataSet || !Screen) return {};
    for (Integer F = 0; F < Screen->GetFormCount(); ++F) {
        TCustomForm* Form = Screen->GetForms(F);
        for (Integer C = 0; C < Form->GetComponentCount(); ++C) {
            auto* D = dynamic_cast<TfrDBDataSet*>(Form->GetComponent(C));
            if (!D) continue;
            TDataSet* Wrapped = nullptr;
            try {
                Wrapped = D->GetDataSet();
            } catch (const Exception&) {
                Wrapped = nullptr; // neither a data set nor a source: wraps nothing
            }
            // DataSet is not null here, so a wrapper that yielded null is passed over as well.
            if (Wrapped != DataSet) continue;
            // A wrapper DS1 on Form2 is answered as "DS1" when Form2 is Owner, and as "Form2.DS1"
            // otherwise. The first match in the screen's form order is taken.
            if (D->Owner() == Owner) return D->GetName();
            return (D->Owner() ? D->Owner()->GetName() + "." : AnsiString()) + D->GetName();
        }
    }
    return {};
}

std::vector<TfrView*> frLayOutInsertedFields(TfrPage* Page, const TfrInsertFieldsChoice& Choice, Integer GridSize,
                                             TCanvas* Canvas, TfrDataDictionary* Dictionary) {
    std::vector<TfrView*> Added;
    // Leaves before the selection is touched. A grid size of zero has to stop here, since widths
    // are divided by it below.
    if (!Page || Choice.Fields.empty() || GridSize <= 0) return Added;
    for (TfrView* V : Page->Objects) V->Selected = 0;
    // NewText and NewBand each add one to this count, so it must start from zero to match the
    // objects they select.
    SelectedCount = 0;
    const Integer Left = Page->LeftMargin(), Top = Page->TopMargin();
    Integer X = Left, Y = Top;
    std::vector<TfrView*> Headers, Data;
    for (const AnsiString& Shown : Choice.Fields) {
        // 1. Width in characters and the header's text.
        Integer W = 0;
        AnsiString N = Shown;
        // Without a data set, or when the field is not found, W stays 0 and N stays the shown
        // name. The object is then laid out at the fallback width.
        if (TField* F = Choice.DataSet ? Choice.DataSet->FindField(RealFieldName(Dictionary, Choice.DataSetText, Shown))
                                       : nullptr) {
            W = F->GetDisplayWidth();
            N = F->GetDisplayName();
        }
        // A display width of 255 is kept, while 0, negative values and 256 or more become 6
        // characters.
        if (W <= 0 || W >= MaxDisplayWidth) W = FallbackWidth;
        // The expression uses the shown names, not the real ones: field No of data set Orders
        // becomes [Orders."No"].
        const AnsiString Expression = "[" + Choice.DataSetText + ".\"" + Shown + "\"]";
        // 2-3. The first object: the header, or the data object.
        TfrMemoView* First = NewText(Page, X, Y, GridSize, Choice.Headers);
        // Texts are measured in the font of the first object, which is bold when headers are on.
        // CharW then sizes the data object from that same font.
        Canvas->GetFont()->Assign(First->GetFont());
        const Integer CharW = Canvas->TextWidth("=");
        // Last decides where the next field goes. With headers it ends up as the data object, so a
        // horizontal step follows the data's width and not the header's.
        TfrView* Last = First;
        if (Choice.Headers) {
            First->Memo->SetText(N);
            // The three blanks add some room, and the integer division rounds down to the grid: 93
            // pixels on a grid of 4 become 92.
            First->Width = GridSize * (Canvas->TextWidth(N + "   ") / GridSize);
            Headers.push_back(First);
            // 4. The data object beside or under its header.
            const Integer DX = Choice.Horizontal ? X : X + 2 * GridSize + First->Width;
            const Integer DY = Choice.Horizontal ? Y + DataRowOffset : Y;
            TfrMemoView* D = NewText(Page, DX, DY, GridSize, false);
            D->Memo->SetText(Expression);
            // Evaluated from left to right, so the division rounds down to the grid before
            // multiplying: 10 characters of 7 pixels are 70, which a grid of 4 turns into 68.
            D->Width = W * CharW / GridSize * GridSize;
            Data.push_back(D);
            Last = D;
        } else {
            First->Memo->SetText(Expression);
            First->Width = GridSize * ((CharW * W) / GridSize);
            Data.push_back(First);
        }
        // 5. The next insertion point.
        if (Choice.Horizontal)
            X += GridSize + Last->Width;
        else
            Y += GridSize + Last->Height;
    }
    // Fitting a row to the printable width; the factor takes the right edge
    // as it stands, margin included.
    if (Choice.Horizontal) {
        // Choice.Fields is not empty and each field adds one data object, so Data has a last
        // element.
        const Integer R = Data.back()->Left + Data.back()->Width;
        const Integer P = Page->RightMargin() - Left;
        if (P > 0 && R > P) {
            // With a left margin of 20 and a right margin of 720, P is 700. A row ending at 1400
            // gives a factor of 2, so an object at 420 that is 100 wide moves to 220 and becomes
            // 50 wide. Scaled positions need not lie on the grid.
            const double Factor = double(R) / double(P);
            for (size_t I = 0; I < Data.size(); ++I) {
                TfrView* D = Data[I];
                D->Left = RoundHalfEven((D->Left - Left) / Factor) + Left;
                D->Width = RoundHalfEven(D->Width / Factor);
                // Headers is either empty or holds one entry for each data object in the same
                // order, so one index serves both.
                if (I < Headers.size()) {
                    TfrView* H = Headers[I];
                    H->Left = RoundHalfEven((H->Left - Left) / Factor) + Left;
                    // A header is cut to the width of its column but is not widened to fill it.
                    H->Width = std::min(H->Width, D->Width);
                }
            }
        }
    }
    // The answer lists all headers, then all data objects, then the bands, whereas on the page
    // each header is directly followed by its data object.
    Added.insert(Added.end(), Headers.begin(), Headers.end());
    Added.insert(Added.end(), Data.begin(), Data.end());
    if (Choice.Bands) {
        // The last object placed sets the band height. In a vertical layout one band thus spans
        // all rows: three rows 18 high on a grid of 4 end at 2 * 22 + 18 = 62 below Top.
        TfrView* L = Choice.Headers ? Headers.back() : Data.back();
        const Integer Height = L->Top + L->Height - Top;
        const AnsiString Source = frWrappingDataSetName(Choice.DataSet, ReportOwner());
        Integer MasterTop = Top;
        // Only horizontal headers stand in a row of their own and need a page header band.
        // Vertical headers sit beside their data, inside the master band.
        if (Choice.Headers && Choice.Horizontal) {
            const bool HasHeader = std::any_of(Page->Objects.begin(), Page->Objects.end(), [](TfrView* V) {
                return V->Kind == gtBand && V->FrameTyp == btPageHeader;
            });
            if (!HasHeader) Added.push_back(NewBand(Page, btPageHeader, Top, Height));
            // The master band moves down even when the page already has a page header, because the
            // data row was placed at this offset.
            MasterTop = Top + DataRowOffset;
        }
        TfrView* Master = NewBand(Page, btMasterData, MasterTop, Height);
        // For the master band this text carries the name of its data source; it is empty when no
        // wrapper was found.
        Master->DisplayFormatText = Source;
        Added.push_back(Master);
    }
    return Added;
}

void frRunInsertFieldsTool(TfrDesignerForm* Designer) {
    TfrPage* Page = Designer ? Designer->GetCurrentPage() : nullptr;
    if (!Page || Page->PageType == ptDialog) return;
    TfrDataDictionary* Dictionary = Designer->Report() ? Designer->Report()->Dictionary : nullptr;
    auto* Form = new TfrInsertFieldsForm(nullptr, Dictionary);
    // The form lives until the function returns, so its controls can still be read after the
    // dialog closes.
    ScopeGuard Free([Form] { Form->Free(); });
    if (ShowDialogForm(Form) != mrOk) return;
    TfrInsertFieldsChoice Choice;
    Choice.DataSet = Form->DataSet;
    const Integer D = Form->DatasetCB->GetItemIndex();
    if (!Choice.DataSet || D < 0) return;
    Choice.DataSetText = Form->DatasetCB->GetItems()->Get(D);
    for (Integer I = 0; I < Form->FieldsL->GetCount(); ++I)
        if (Form->FieldsL->GetSelected(I)) Choice.Fields.push_back(Form->FieldsL->GetItems()->Get(I));
    if (Choice.Fields.empty()) return;
    Choice.Horizontal = Form->HorzRB->GetChecked();
    Choice.Headers = Form->HeaderCB->GetChecked();
    Choice.Bands = Form->BandCB->GetChecked();
    // Nothing is drawn on this bitmap; it only lends a canvas to measure text with.
    TBitmap Scratch;
    frLayOutInsertedFields(Page, Choice, Designer->GridSize, Scratch.GetCanvas(), Dictionary);
    // The layout changed the page and the selection directly, so the designer has to catch up
    // here. Bands are sorted and bounds computed before the page is redrawn, and the undo action
    // is added once for the whole insertion.
    Designer->SelectionFollows();
    Designer->SurfaceSortBands();
    Designer->SurfaceComputeBounds();
    Designer->RedrawPage();
    Designer->AddUndoAction(frUndo::acInsert);
}
