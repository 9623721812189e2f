/*
 * Lets the user pick a new band's type and edit what a band stores: a data source, a list of
 * sources per band, or a group condition. All three kinds of setting live in the band's
 * DisplayFormatText, so the band type decides which editor opens and how the text is read. Each
 * editor turns that text into list entries or edit text, runs modally, and on mrOk calls
 * BeforeChange before it writes the new text. The two source editors share the conversion between
 * stored sources and shown entries. The designer reaches the dialogs through the entries set at
 * the end.
 */
#include "report/designer/frBandEditorForm.h"

#include "report/designer/frAttrEditorForm.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frExprForm.h"
#include "report/engine/frBandView.h"
#include "report/engine/frComboEdit.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

// These two texts are compared as well as shown: frShownBandSource returns them and
// frStoredBandSource tests for the second, so the list must hold them unchanged.
const char* const frNoneSourceText = "[None]";
const char* const frVirtualSourceText = "Virtual Dataset";

namespace {

// List positions that depend on the order in which frFillBandSources adds its first two entries.
constexpr Integer NoneEntry = 0, VirtualEntry = 1;

// The designer an editor works for: the one that made it, else the open one.
TfrReportDesigner* DesignerOf(const TComponent* Editor) {
    auto* D = dynamic_cast<TfrReportDesigner*>(Editor->Owner());
    return D ? D : frOpenDesigner();
}

// The page that holds View among the active report's pages.
const TfrPage* PageOf(const TfrView* View) {
    auto* Report = CurReport;
    auto* Pages = Report ? dynamic_cast<TfrPages*>(Report->GetPages()) : nullptr;
    // Without a report or its pages the loop does not run and the result is null, which makes
    // Prepare fail and the cross band editor return mrCancel.
    for (Integer I = 0; Pages && I < Pages->GetCount(); ++I) {
        const TfrPage* P = Pages->GetPage(I);
        if (std::find(P->Objects.begin(), P->Objects.end(), View) != P->Objects.end()) return P;
    }
    return nullptr;
}

// The editors call this after OK and before they write to the band, so the designer is told while
// the old text is still in place. With no designer it does nothing.
void BeforeChange(const TComponent* Editor) {
    if (auto* D = DesignerOf(Editor)) D->BeforeChange();
}

void MakeSourceList(TCustomListBox* List, TfrBandListIcon Icon) {
    List->SetStyle(lbOwnerDrawFixed);
    // Rows of 18 leave one pixel above and below the 16 pixel high picture.
    List->SetItemHeight(18);
    List->OnDrawItem = [List, Icon](TWinControl*, Integer Index, TRect Rect, TOwnerDrawState State) {
        frDrawBandListItem(List->GetCanvas(), Rect, List->GetItems()->Get(Index),
                           Icon == TfrBandListIcon::Source && Index == NoneEntry ? TfrBandListIcon::None : Icon,
                           State.Contains(odSelected));
    };
}

} // namespace

// ---- Text rules

bool frBandTypeOffered(Byte Type, const std::vector<Byte>& PageTypes, bool SubReportPage) {
    if (Type >= frOfferedBandTypes) return false;
    // The range tests rely on the numeric order of the bt constants. This refusal comes before the
    // rule for repeatable types, so a group header is refused on a sub-report's page although
    // other pages may hold several.
    if (SubReportPage && (Type <= btPageFooter || (Type >= btColumnHeader && Type <= btGroupFooter))) return false;
    // These types may occur any number of times on a page. The types that get past this test are
    // offered only while the page has none of them.
    if ((Type >= btMasterHeader && Type <= btSubDetailFooter) || Type == btGroupHeader || Type == btGroupFooter ||
        Type == btChild)
        return true;
    return std::find(PageTypes.begin(), PageTypes.end(), Type) == PageTypes.end();
}

bool frIsRecordCount(const AnsiString& Source) {
    // Only the first character decides: "10" is a count, while "0" and an empty text are not.
    return !Source.empty() && Source[0] >= '1' && Source[0] <= '9';
}

// Compares in upper case but cuts the result from Text, so the source keeps its case. For Band
// "band2" in "Band1=Customers;Band2=3;" the first entry ends at 15 and fails, the second starts at
// 16, its key takes 6 characters, and the one character at 22 gives "3".
AnsiString frCrossBandSource(const AnsiString& Text, const AnsiString& Band) {
    const AnsiString Upper = UpperCase(Text);
    const AnsiString Key = UpperCase(Band) + "=";
    size_t Start = 0;
    while (Start <= Upper.size()) {
        // A missing ";" gives npos, which min turns into the text's length, so a last entry
        // without ";" is read to the end and the next Start ends the loop.
        const size_t End = std::min(Upper.find(';', Start), Upper.size());
        // The key is tested only at an entry's start, so "Band1=" is not found inside "XBand1=".
        // The second test keeps the key within this entry, so the length passed to substr cannot
        // go below zero.
        if (Upper.compare(Start, Key.size(), Key) == 0 && Start + Key.size() <= End)
            return Text.substr(Start + Key.size(), End - Start - Key.size());
        Start = End + 1;
    }
    // "Customers" alone serves every band. Once a ";" is present the text is a list, and a band it
    // does not name gets "0".
    return Text.find(';') == AnsiString::npos ? Text : AnsiString("0");
}

AnsiString frCrossSourcesText(const std::vector<std::pair<AnsiString, AnsiString>>& Sources) {
    AnsiString Text;
    // The ";" after the last pair matters: even with one band the text is then read back as a list
    // and not as one source for all bands.
    for (const auto& [Band, Source] : Sources) Text += Band + "=" + Source + ";";
    return Text;
}

bool frIsHorizontalBand(Byte Type) {
    // Relies on the order of the bt constants. The upper limit also keeps the type within the part
    // of frBandNames that the "New band" form uses.
    return Type > btPageFooter && Type != btOverlay && (Type < btCrossHeader || Type > btCrossFooter) &&
           Type < frOfferedBandTypes;
}

void frDrawBandListItem(TCanvas* Canvas, const TRect& R, const AnsiString& Text, TfrBandListIcon Icon, bool Selected) {
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(Selected ? clHighlight : clWindow);
    Canvas->FillRect(R);
    // Centres a 16 pixel high picture: in an 18 pixel row it starts one pixel below the top.
    const int X = R.Left + 2, Y = R.Top + (R.Bottom - R.Top - 16) / 2;
    Canvas->GetPen()->SetStyle(psSolid);
    Canvas->GetPen()->SetColor(Selected ? clHighlightText : clBtnShadow);
    switch (Icon) {
    case TfrBandListIcon::Source: // a ruled sheet of records
        Canvas->Rectangle(X + 2, Y + 2, X + 16, Y + 14);
        for (int Row = Y + 5; Row < Y + 14; Row += 3) {
            Canvas->MoveTo(X + 2, Row);
            Canvas->LineTo(X + 16, Row);
        }
        break;
    case TfrBandListIcon::Band: // a band: a strip with its title tab
        Canvas->Rectangle(X + 1, Y + 6, X + 17, Y + 13);
        Canvas->GetBrush()->SetColor(Selected ? clHighlightText : clBtnShadow);
        Canvas->FillRect(Rect(X + 1, Y + 3, X + 9, Y + 6));
        // Puts the row's background colour back, so the canvas is left with the same brush colour
        // whichever icon was drawn.
        Canvas->GetBrush()->SetColor(Selected ? clHighlight : clWindow);
        break;
    case TfrBandListIcon::None:
        break;
    }
    Canvas->GetFont()->SetColor(Selected ? clHighlightText : clWindowText);
    // With a clear brush the text is drawn without a background box of its own; the solid style is
    // restored afterwards for the next drawing.
    Canvas->GetBrush()->SetStyle(bsClear);
    Canvas->TextOut(R.Left + 20, R.Top + 1, Text);
    Canvas->GetBrush()->SetStyle(bsSolid);
}

void frFillBandSources(TStrings* List) {
    List->Clear();
    List->Add(frNoneSourceText);
    List->Add(frVirtualSourceText);
    TfrDataDictionary* Dictionary = frCurrentDictionary();
    // Without a dictionary the list still offers the two fixed entries, so the positions above
    // hold.
    if (!Dictionary) return;
    TStringList Sets;
    Dictionary->GetBandDatasourceList(&Sets);
    for (Integer I = 0; I < Sets.GetCount(); ++I) List->Add(Sets.Get(I));
}

AnsiString frShownBandSource(const AnsiString& Source, TStrings* Offered) {
    // Counts are sorted out first, so they are never looked up as data set names.
    if (frIsRecordCount(Source)) return frVirtualSourceText;
    TfrDataDictionary* Dictionary = frCurrentDictionary();
    const AnsiString Shown = Dictionary ? Dictionary->DisplayName(Source) : Source;
    // Skips the two fixed entries, so only a data set can match here. A source whose alias is not
    // in the list falls through to "[None]".
    for (Integer I = VirtualEntry + 1; I < Offered->GetCount(); ++I)
        if (Offered->Get(I) == Shown) return Shown;
    return frNoneSourceText;
}

AnsiString frStoredBandSource(const AnsiString& Entry, const AnsiString& Count) {
    // The count itself is stored, not the entry's text: "Virtual Dataset" with "5" stores "5",
    // which frShownBandSource maps back to "Virtual Dataset".
    if (Entry == frVirtualSourceText) return Count;
    TfrDataDictionary* Dictionary = frCurrentDictionary();
    return Dictionary ? Dictionary->RealBandSourceName(Entry) : Entry;
}

// ---- New band

namespace {
constexpr int TypeRowStep = 20, TypeTop = 20, TypeLeft = 12, TypeRows = 11;
}

TfrBandTypesForm::TfrBandTypesForm(TComponent* AOwner, const TfrPage* Page, bool SubReportPage) : TForm(AOwner) {
    SetName("frBandTypesForm");
    // Stays empty without a page, and then only the sub-report rule can refuse a type.
    std::vector<Byte> PageTypes;
    if (Page)
        for (TfrView* V : Page->Objects)
            if (auto* B = dynamic_cast<TfrBandView*>(V)) PageTypes.push_back(B->GetBandType());
    int Widest = 0;
    for (Integer T = 0; T < frOfferedBandTypes; ++T)
        Widest = std::max(Widest, GetCanvas()->TextWidth(frBandNames[size_t(T)]));
    // The widest name sets both columns. With 90 pixels each button is 110 wide, the group is 2 x
    // 110 + 54 = 274, and the second column runs from 152 to 262, leaving 12 on the right as on
    // the left.
    const int GroupW = 2 * (Widest + 20) + 54, GroupH = TypeTop + TypeRows * TypeRowStep + 8;
    const int ClientW = GroupW + 16, ClientH = GroupH + 8 + 8 + 25 + 8;
    frSetUpDialog(this, ClientW, ClientH, "New band");
    GroupBox1 = PlaceOnForm<TGroupBox>(this, {"GroupBox1", 8, 8, GroupW, GroupH});
    GroupBox1->SetCaption("Band type");
    bool Chosen = false;
    for (Integer T = 0; T < frOfferedBandTypes; ++T) {
        const int X = T < TypeRows ? TypeLeft : Widest + 62;
        // The remainder restarts the rows for the second column: type 11 stands beside type 0.
        const int Y = TypeTop + (T % TypeRows) * TypeRowStep;
        auto* B = PlaceInside<TRadioButton>(GroupBox1, this, {"", X, Y, Widest + 20, 17});
        B->SetName("RB" + IntToStr(T + 1));
        B->SetCaption(frBandNames[size_t(T)]);
        // A refused type is disabled but keeps its place, so a button's index is always its band
        // type.
        B->SetEnabled(frBandTypeOffered(Byte(T), PageTypes, SubReportPage));
        B->OnClick = [this, T](TObject*) { SelectedType = Byte(T); };
        if (!Chosen && B->GetEnabled()) {
            Chosen = true;
            B->SetChecked(true);
            // Set directly, so the preselected type is right whether or not checking the button
            // raises OnClick.
            SelectedType = Byte(T);
        }
        Buttons[size_t(T)] = B;
    }
    OkBtn = frPlaceOkButton(this, {"OkBtn", ClientW - 166, GroupH + 16, 75, 25});
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", ClientW - 83, GroupH + 16, 75, 25});
}

// ---- Data band

TfrBandEditorForm::TfrBandEditorForm(TComponent* AOwner) : TfrObjEditorForm(AOwner) {
    SetName("frBandEditorForm");
    frSetUpDialog(this, 250, 262, "Select datasource");
    LB1 = PlaceOnForm<TListBox>(this, {"LB1", 8, 8, 234, 178});
    MakeSourceList(LB1, TfrBandListIcon::Source);
    LB1->OnClick = [this](TObject*) { UpdateEnabled(); };
    LB1->OnDblClick = [this](TObject*) {
        // A double click with no row selected does not close the dialog.
        if (LB1->GetItemIndex() >= 0) SetModalResult(mrOk);
    };
    Label1 = PlaceOnForm<TLabel>(this, {"Label1", 8, 198, 116, 13});
    Label1->SetCaption("&Record count");
    Edit1 = PlaceOnForm<TEdit>(this, {"Edit1", 130, 194, 112, 21});
    Edit1->SetText("1");
    Label1->SetFocusControl(Edit1);
    OkBtn = frPlaceOkButton(this, {"OkBtn", 86, 228, 75, 25});
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", 167, 228, 75, 25});
    // The list is filled here because Show looks the source up among these entries.
    frFillBandSources(LB1->GetItems());
}

void TfrBandEditorForm::Show(const AnsiString& Source) {
    const AnsiString Shown = frShownBandSource(Source, LB1->GetItems());
    // The lookup finds a row for any source, since frShownBandSource returns either a listed entry
    // or one of the two fixed texts.
    LB1->SetItemIndex(LB1->GetItems()->IndexOf(Shown));
    // For other sources the edit keeps its text, "1" at first, ready as the count if the user
    // switches to "Virtual Dataset".
    if (Shown == frVirtualSourceText) Edit1->SetText(Source);
    UpdateEnabled();
}

void TfrBandEditorForm::UpdateEnabled() {
    // The count has a meaning only for "Virtual Dataset", so the label and edit are enabled for
    // that row alone.
    const bool Virtual = LB1->GetItemIndex() == VirtualEntry;
    Label1->SetEnabled(Virtual);
    Edit1->SetEnabled(Virtual);
}

AnsiString TfrBandEditorForm::Result() const {
    const Integer I = LB1->GetItemIndex();
    // With no row selected the "[None]" text is returned as it stands, without a dictionary
    // lookup.
    if (I < 0) return frNoneSourceText;
    return frStoredBandSource(LB1->GetItems()->Get(I), Edit1->GetText());
}

Integer TfrBandEditorForm::ShowEditor(TfrView* View) {
    auto* Band = dynamic_cast<TfrBandView*>(View);
    if (!Band) return mrCancel;
    Show(Band->DisplayFormatText);
    const Integer R = ShowDialogForm(this);
    if (R == mrOk) {
        // Must come before the assignment, while the band still holds its old source. Any result
        // but mrOk skips both steps.
        BeforeChange(this);
        Band->DisplayFormatText = Result();
    }
    return R;
}

// ---- Cross data band

TfrVBandEditorForm::TfrVBandEditorForm(TComponent* AOwner) : TfrObjEditorForm(AOwner) {
    SetName("frVBandEditorForm");
    frSetUpDialog(this, 402, 262, "Select datasource");
    GroupBox1 = PlaceOnForm<TGroupBox>(this, {"GroupBox1", 8, 8, 190, 210});
    GroupBox1->SetCaption("Bands");
    LB1 = PlaceInside<TListBox>(GroupBox1, this, {"LB1", 8, 18, 174, 182});
    MakeSourceList(LB1, TfrBandListIcon::Band);
    LB1->OnClick = [this](TObject*) { SelectBand(LB1->GetItemIndex()); };
    GroupBox2 = PlaceOnForm<TGroupBox>(this, {"GroupBox2", 206, 8, 188, 210});
    GroupBox2->SetCaption("Data source");
    CB1 = PlaceInside<TComboBox>(GroupBox2, this, {"CB1", 8, 20, 172, 21});
    CB1->SetStyle(csOwnerDrawFixed);
    CB1->SetItemHeight(18);
    CB1->OnDrawItem = [this](TWinControl*, Integer Index, TRect Rect, TOwnerDrawState State) {
        // A combo box can ask for its field to be drawn with index -1 when nothing is selected;
        // that area is just cleared, since there is no entry to fetch.
        if (Index < 0 || Index >= CB1->GetItems()->GetCount()) {
            CB1->GetCanvas()->GetBrush()->SetColor(clWindow);
            CB1->GetCanvas()->FillRect(Rect);
            return;
        }
        frDrawBandListItem(CB1->GetCanvas(), Rect, CB1->GetItems()->Get(Index),
                           Index == NoneEntry ? TfrBandListIcon::None : TfrBandListIcon::Source,
                           State.Contains(odSelected));
    };
    CB1->OnChange = [this](TObject*) {
        UpdateEnabled();
        StoreChoice();
    };
    CB1->OnExit = [this](TObject*) { StoreChoice(); };
    Label1 = PlaceInside<TLabel>(GroupBox2, this, {"Label1", 8, 56, 90, 13});
    Label1->SetCaption("&Record count");
    Edit1 = PlaceInside<TEdit>(GroupBox2, this, {"Edit1", 100, 52, 80, 21});
    Edit1->SetText("1");
    // Clicking another band takes the focus out of the edit first, so the typed count is stored
    // for the old band before SelectBand moves FSelected. SelectBand itself stores nothing.
    Edit1->OnExit = [this](TObject*) { StoreChoice(); };
    Label1->SetFocusControl(Edit1);
    OkBtn = frPlaceOkButton(this, {"OkBtn", 238, 228, 75, 25});
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", 319, 228, 75, 25});
    frFillBandSources(CB1->GetItems());
}

bool TfrVBandEditorForm::Prepare(const TfrPage* Page, const AnsiString& Text) {
    Sources.clear();
    LB1->GetItems()->Clear();
    // With no band selected StoreChoice does nothing, so the controls' previous state cannot get
    // into the new list.
    FSelected = -1;
    if (Page)
        for (TfrView* V : Page->Objects) {
            auto* B = dynamic_cast<TfrBandView*>(V);
            if (!B || !frIsHorizontalBand(B->GetBandType())) continue;
            // Sources and LB1 grow together, one entry per accepted band, so a list row is also
            // the index into Sources.
            Sources.emplace_back(B->Name, frCrossBandSource(Text, B->Name));
            LB1->GetItems()->Add(B->Name + ": " + frBandNames[B->GetBandType()]);
        }
    if (Sources.empty()) return false;
    LB1->SetItemIndex(0);
    // Called directly to load the first band's source into the controls, so this does not depend
    // on SetItemIndex raising OnClick.
    SelectBand(0);
    return true;
}

void TfrVBandEditorForm::SelectBand(Integer Index) {
    if (Index < 0 || Index >= Integer(Sources.size())) return;
    FSelected = Index;
    const AnsiString& Source = Sources[size_t(Index)].second;
    CB1->SetItemIndex(CB1->GetItems()->IndexOf(frShownBandSource(Source, CB1->GetItems())));
    // For a source that is no count, the edit keeps the count last shown, and that is stored if
    // "Virtual Dataset" is chosen next.
    if (frIsRecordCount(Source)) Edit1->SetText(Source);
    UpdateEnabled();
}

void TfrVBandEditorForm::UpdateEnabled() {
    const bool Virtual = CB1->GetItemIndex() == VirtualEntry;
    Label1->SetEnabled(Virtual);
    Edit1->SetEnabled(Virtual);
}

void TfrVBandEditorForm::StoreChoice() {
    if (FSelected < 0 || FSelected >= Integer(Sources.size())) return;
    const Integer I = CB1->GetItemIndex();
    // An empty choice is treated as the "[None]" entry and, unlike in the data band editor, goes
    // through the dictionary lookup.
    const AnsiString Entry = I >= 0 ? CB1->GetItems()->Get(I) : AnsiString(frNoneSourceText);
    Sources[size_t(FSelected)].second = frStoredBandSource(Entry, Edit1->GetText());
}

AnsiString TfrVBandEditorForm::Result() {
    // Picks up a count still being typed, whose OnExit has not run. This is why the method is not
    // const.
    StoreChoice();
    return frCrossSourcesText(Sources);
}

Integer TfrVBandEditorForm::ShowEditor(TfrView* View) {
    auto* Band = dynamic_cast<TfrBandView*>(View);
    // The edits go to Sources, not to the band, so cancelling loses nothing. After OK the text
    // always has the list form: "Customers" on a page with bands A and B becomes
    // "A=Customers;B=Customers;".
    if (!Band || !Prepare(PageOf(Band), Band->DisplayFormatText)) return mrCancel;
    const Integer R = ShowDialogForm(this);
    if (R == mrOk) {
        const AnsiString Text = Result();
        BeforeChange(this);
        Band->DisplayFormatText = Text;
    }
    return R;
}

// ---- Group header

TfrGroupEditorForm::TfrGroupEditorForm(TComponent* AOwner) : TfrObjEditorForm(AOwner) {
    SetName("frGroupEditorForm");
    frSetUpDialog(this, 300, 106, "Group");
    GroupBox1 = PlaceOnForm<TGroupBox>(this, {"GroupBox1", 8, 8, 284, 58});
    GroupBox1->SetCaption("&Condition");
    Edit1 = PlaceInside<TfrComboEdit>(GroupBox1, this, {"Edit1", 8, 22, 268, 21});
    Edit1->SetButtonHint("Insert data field");
    frSetPickerGlyph(Edit1);
    Edit1->SetOnButtonClick([this](TObject*) {
        auto* D = DesignerOf(this);
        const AnsiString Text = D ? D->InsertExpression() : AnsiString();
        // Replaces the whole condition, unlike the tag dialog, which inserts at the caret. An
        // empty result, also the one used when there is no designer, keeps the condition as it
        // was.
        if (!Text.empty()) Edit1->SetComboText(Text);
    });
    OkBtn = frPlaceOkButton(this, {"OkBtn", 136, 74, 75, 25});
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", 217, 74, 75, 25});
    SetActiveControl(Edit1);
}

Integer TfrGroupEditorForm::ShowEditor(TfrView* View) {
    auto* Band = dynamic_cast<TfrBandView*>(View);
    if (!Band) return mrCancel;
    Edit1->SetComboText(Band->DisplayFormatText);
    const Integer R = ShowDialogForm(this);
    if (R == mrOk) {
        BeforeChange(this);
        Band->DisplayFormatText = Edit1->GetComboText();
    }
    return R;
}

// ---- The designer's entries

namespace {

template <class F> Integer ShowBandEditor(TfrDesignerForm* Designer, TfrView* View) {
    // The designer is made the owner because DesignerOf looks there first. The guard still frees
    // the form as soon as the editor returns.
    auto* Form = new F(Designer);
    ScopeGuard Free([Form] { Form->Free(); });
    return Form->ShowEditor(View);
}

bool EditBand(TfrDesignerForm* Designer, TfrView* View) {
    auto* Band = dynamic_cast<TfrBandView*>(View);
    if (!Band) return false;
    // The data bands hold one source, the cross data band a list of them, the group header a
    // condition. Other types have no editor here and give false, the same answer as a cancelled
    // dialog.
    switch (Band->GetBandType()) {
    case btMasterData:
    case btDetailData:
    case btSubDetailData:
        return ShowBandEditor<TfrBandEditorForm>(Designer, View) == mrOk;
    case btCrossData:
        return ShowBandEditor<TfrVBandEditorForm>(Designer, View) == mrOk;
    case btGroupHeader:
        return ShowBandEditor<TfrGroupEditorForm>(Designer, View) == mrOk;
    default:
        return false;
    }
}

bool BandTypes(TfrDesignerForm* Designer, bool ShownBySubReport, Byte& BandType) {
    // Without a designer the form gets a null page and takes no type as already used.
    auto* Form = new TfrBandTypesForm(nullptr, Designer ? Designer->GetCurrentPage() : nullptr, ShownBySubReport);
    ScopeGuard Free([Form] { Form->Free(); });
    if (ShowDialogForm(Form) != mrOk) return false;
    // Written only after OK, so a cancelled dialog leaves the caller's type alone.
    BandType = Form->SelectedType;
    return true;
}

} // namespace

void frRegisterBandDialogs() {
    frDesignerEntries.EditBand = &EditBand;
    frDesignerEntries.BandTypes = &BandTypes;
}
