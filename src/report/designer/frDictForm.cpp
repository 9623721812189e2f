/*
 * Builds and runs the modal dialog that edits a report's variables, field aliases and band source
 * aliases. The form works on its own copies of the three dictionary lists: the constructor fills
 * them, the trees and edits change them, and Confirm assigns them back, so cancelling leaves the
 * dictionary as it was. Typed text waits in an edit until a Commit method stores it for the
 * remembered node, on leaving the edit, choosing another node or OK. FBusy keeps event handlers
 * quiet while the code itself changes controls. A second form edits the variables as indented
 * lines.
 */
#include "report/designer/frDictForm.h"

#include "report/designer/frExprForm.h"
#include "report/engine/ReportUtils.h"
#include "report/engine/frComboEdit.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDataset.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frLocale.h"
#include "report/engine/frReport.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frVariables.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Captions reloaded from the library's texts.
constexpr Integer CaptionText = 53340, VariablesTab = 53341, FieldAliasesTab = 53342, BandSourcesTab = 53343,
                  NewCategoryHint = 53344, NewVariableHint = 53345, EditHint = 53346, DeleteHint = 53347,
                  EditListHint = 53348, ValuesText = 53349, ExpressionText = 53350, AllDataSetsText = 53351,
                  DataSetsAndFieldsText = 53352, AppearanceText = 53353, AliasText = 53354, ExcludeText = 53355,
                  AllSourcesText = 53356, SourcesText = 53357, VariablesListText = 53358;
// Stands for an empty variable tree, for the fields of an unopened data set and for the first row
// of ValList. As a tree node it is told from real names by its image index, since a name could
// read the same.
constexpr const char* NoneText = "[None]";

// The client size that the table below is written for; BuildControls makes up the difference to
// the real one.
constexpr int ClientW = 520, ClientH = 420;
// The page control's client: the tabs' controls are laid out on a page of
// this size and follow its edges by their anchors.
constexpr int PageW = 504, PageH = 352;

// Combined in the Anchors column of the table and turned into a TAnchors set by Make.
enum TAnchorBit : int { AnL = 1, AnT = 2, AnR = 4, AnB = 8 };
// X and Y count from the parent handed to Make, so the row of Label1 is relative to GroupBox1 and
// not to its tab.
struct TDictPlace {
    const char* Name;
    int Page; // 0, 1, 2 the tabs; 3 the form
    int X, Y, W, H;
    int Anchors;
};
// Buttons sit 26 pixels below the tree: their bottoms, 4 below it + 22.
constexpr int TreeBottom = PageH - 84;
// TreeBottom is 352 - 84 = 268: the tree starts at 8 and is 260 high, and the buttons below it run
// from 272 to 294. Names are both the search keys of PlaceOf and the component names, so each has
// to be unique.
constexpr TDictPlace Places[] = {
    // Variables
    {"VarTree", 0, 8, 8, 236, TreeBottom - 8, AnL | AnT | AnR | AnB},
    {"NewCategoryBtn", 0, 8, TreeBottom + 4, 25, 22, AnL | AnB},
    {"NewVarBtn", 0, 34, TreeBottom + 4, 25, 22, AnL | AnB},
    {"EditBtn", 0, 64, TreeBottom + 4, 25, 22, AnL | AnB},
    {"DelBtn", 0, 90, TreeBottom + 4, 25, 22, AnL | AnB},
    {"EditListBtn", 0, 120, TreeBottom + 4, 25, 22, AnL | AnB},
    {"ValLabel", 0, 256, 8, 120, 16, AnT | AnR},
    {"ValCombo", 0, 256, 26, 240, 22, AnT | AnR},
    {"ValList", 0, 256, 52, 240, TreeBottom + 26 - 52, AnT | AnR | AnB},
    {"ExprCB", 0, 8, PageH - 50, 200, 18, AnL | AnB},
    {"ExprEdit", 0, 8, PageH - 30, 488, 22, AnL | AnR | AnB},
    // Field aliases
    {"TablesLabel", 1, 8, 8, 180, 16, AnL | AnT},
    {"AllTablesLB", 1, 8, 26, 180, PageH - 34, AnL | AnT | AnB},
    {"frSpeedButton1", 1, 198, 80, 32, 24, AnL | AnT},
    {"frSpeedButton2", 1, 198, 108, 32, 24, AnL | AnT},
    {"frSpeedButton3", 1, 198, 144, 32, 24, AnL | AnT},
    {"frSpeedButton4", 1, 198, 172, 32, 24, AnL | AnT},
    {"FieldAliasesTree", 1, 240, 8, 256, PageH - 102, AnL | AnT | AnR | AnB},
    {"GroupBox1", 1, 240, PageH - 88, 256, 80, AnL | AnR | AnB},
    {"Label1", 1, 10, 24, 40, 16, AnL | AnT},
    {"Edit1", 1, 56, 21, 188, 22, AnL | AnT | AnR},
    {"CB1", 1, 10, 52, 234, 18, AnL | AnT},
    // Band data sources
    {"BandsLabel", 2, 8, 8, 180, 16, AnL | AnT},
    {"AllBandsLB", 2, 8, 26, 180, PageH - 34, AnL | AnT | AnB},
    {"frSpeedButton5", 2, 198, 80, 32, 24, AnL | AnT},
    {"frSpeedButton6", 2, 198, 108, 32, 24, AnL | AnT},
    {"frSpeedButton7", 2, 198, 144, 32, 24, AnL | AnT},
    {"frSpeedButton8", 2, 198, 172, 32, 24, AnL | AnT},
    {"BandDSTree", 2, 240, 8, 256, PageH - 74, AnL | AnT | AnR | AnB},
    {"GroupBox2", 2, 240, PageH - 60, 256, 52, AnL | AnR | AnB},
    {"Label2", 2, 10, 24, 40, 16, AnL | AnT},
    {"Edit2", 2, 56, 21, 188, 22, AnL | AnT | AnR},
    // The form
    {"PageControl1", 3, 4, 4, ClientW - 8, ClientH - 44, AnL | AnT | AnR | AnB},
    {"Button1", 3, ClientW - 164, ClientH - 33, 75, 25, AnR | AnB},
    {"Button2", 3, ClientW - 83, ClientH - 33, 75, 25, AnR | AnB},
};

// A name without a row gets the first row, that of VarTree, and would cover the tree. A new
// control therefore needs its own row.
const TDictPlace& PlaceOf(const char* Name) {
    for (const TDictPlace& P : Places)
        if (AnsiString(P.Name) == Name) return P;
    return Places[0];
}

// Owner frees the control, Parent shows it. The parent is set before the bounds, which count from
// it, and the anchors come last, when the control stands in its place.
template <class T> T* Make(TComponent* Owner, TWinControl* Parent, const char* Name) {
    const TDictPlace& P = PlaceOf(Name);
    auto* C = new T(Owner);
    C->SetName(Name);
    C->SetParent(Parent);
    C->SetBounds(P.X, P.Y, P.W, P.H);
    TAnchors A;
    if (P.Anchors & AnL) A.Include(akLeft);
    if (P.Anchors & AnT) A.Include(akTop);
    if (P.Anchors & AnR) A.Include(akRight);
    if (P.Anchors & AnB) A.Include(akBottom);
    C->SetAnchors(A);
    return C;
}

// Gives one spelling to the keys of the hash maps and sets here, so that lookups in them ignore
// case.
AnsiString Upper(const AnsiString& S) {
    return UpperCase(S);
}

// A leading blank is what marks a category in the variables list: " Sales" is the category Sales,
// and the names after it without a blank are its variables, up to the next category.
bool StartsWithBlank(const AnsiString& S) {
    return !S.empty() && S[0] == ' ';
}

AnsiString ValueText(const TfrVariables* List, Integer Index) {
    return VarToStr(List->GetValueByIndex(Index));
}

// The index of every key, upper-cased: one pass instead of a search per name.
std::unordered_map<std::string, Integer> KeyIndex(const TfrVariables* List) {
    std::unordered_map<std::string, Integer> Index;
    Index.reserve(size_t(List->GetCount()));
    // emplace keeps the first index when two names differ just in case.
    for (Integer I = 0; I < List->GetCount(); ++I) Index.emplace(Upper(List->GetName(I)), I);
    return Index;
}

void FillBitmap(TBitmap& Bmp, TColor Color) {
    Bmp.SetWidth(16);
    Bmp.SetHeight(16);
    Bmp.GetCanvas()->GetBrush()->SetColor(Color);
    Bmp.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
}

// Pixels left in this colour become transparent in the image list, so no picture may paint with
// it.
constexpr TColor MaskColor = 0xFF00FF;

// The tree and list pictures, drawn here: 0 a store, 1 a table, 2 a field,
// 3 (none), 4 a crossed-out field, 5 a folder, 6 a variable, 7 a data
// source, 8 a system variable, 9 the data sources' store.
void DrawImage(TCanvas* C, Integer Index) {
    auto Box = [C](int X1, int Y1, int X2, int Y2, TColor Fill, TColor Line) {
        // Rectangle leaves out the right and bottom edge: a box from 3 to 13 covers the pixels
        // 3..12.
        C->GetBrush()->SetColor(Fill);
        C->GetPen()->SetColor(Line);
        C->Rectangle(X1, Y1, X2, Y2);
    };
    auto Line = [C](int X1, int Y1, int X2, int Y2, TColor Color) {
        // LineTo does not paint the end point, so a line from 3 to 13 also ends at pixel 12 and
        // meets the border of a box with the same numbers.
        C->GetPen()->SetColor(Color);
        C->MoveTo(X1, Y1);
        C->LineTo(X2, Y2);
    };
    switch (Index) {
    case 0:
    case 9:
        Box(3, 2, 13, 14, Index == 0 ? 0xC0C0C0 : 0xC0DCC0, 0x404040);
        Line(3, 5, 13, 5, 0x404040);
        Line(3, 8, 13, 8, 0x404040);
        Line(3, 11, 13, 11, 0x404040);
        break;
    case 1:
    case 7:
        Box(1, 3, 15, 13, clWhite, 0x800000);
        C->GetBrush()->SetColor(Index == 1 ? 0x800000 : 0x808000);
        C->FillRect(TRect{1, 3, 15, 6});
        Line(6, 6, 6, 13, 0x800000);
        Line(1, 9, 15, 9, 0x800000);
        break;
    case 2:
    case 4:
        Box(2, 5, 14, 11, clWhite, 0x404040);
        Line(4, 8, 12, 8, 0x808080);
        if (Index == 4) {
            Line(3, 3, 13, 13, clRed);
            Line(13, 3, 3, 13, clRed);
        }
        break;
    case 5:
        // A TColor holds blue in its high byte and red in its low one: 0x00D7FF is red FF, green
        // D7 and blue 00, a yellow. The small second box is the folder's tab.
        Box(1, 5, 15, 14, 0x00D7FF, 0x0080A0);
        Box(1, 3, 7, 6, 0x00D7FF, 0x0080A0);
        break;
    case 6:
        C->GetBrush()->SetColor(0x008000);
        C->GetPen()->SetColor(0x004000);
        C->Ellipse(3, 3, 13, 13);
        break;
    case 8:
        C->GetBrush()->SetColor(0x800080);
        C->GetPen()->SetColor(0x400040);
        C->Ellipse(2, 2, 14, 14);
        Line(8, 4, 8, 8, clWhite);
        Line(8, 8, 11, 10, clWhite);
        break;
    default:
        break;
    }
}

// The variable buttons' pictures: a plus on a folder, a plus on a variable,
// a pen, a cross and a list.
void DrawButtonGlyph(TCanvas* C, Integer Index) {
    auto Line = [C](int X1, int Y1, int X2, int Y2, TColor Color) {
        C->GetPen()->SetColor(Color);
        C->MoveTo(X1, Y1);
        C->LineTo(X2, Y2);
    };
    auto Plus = [&] {
        // Two passes, one pixel apart, make both strokes two pixels thick. The plus lies in the
        // upper right corner, over the picture drawn before it.
        for (int D = 0; D < 2; ++D) {
            Line(11 + D, 1, 11 + D, 8, 0x008000);
            Line(8, 4 + D, 15, 4 + D, 0x008000);
        }
    };
    switch (Index) {
    case 0:
        DrawImage(C, 5);
        Plus();
        break;
    case 1:
        DrawImage(C, 6);
        Plus();
        break;
    case 2:
        // Three slanted lines side by side form the shaft, and the short black line below is the
        // tip.
        for (int D = 0; D < 3; ++D) Line(3 + D, 13, 12 + D, 4, 0x404040);
        Line(2, 14, 4, 14, 0x000000);
        break;
    case 3:
        for (int D = 0; D < 2; ++D) {
            Line(3 + D, 3, 13 + D, 13, 0x0000C0);
            Line(13 + D, 3, 3 + D, 13, 0x0000C0);
        }
        break;
    default:
        for (int Y = 3; Y <= 12; Y += 3) {
            Line(2, Y, 4, Y, 0x000000);
            Line(6, Y, 14, Y, 0x000000);
        }
        break;
    }
}

void ButtonGlyph(TfrSpeedButton* Button, Integer Index) {
    TBitmap Bmp;
    // The background is the button's own face colour, so this picture needs no mask colour.
    FillBitmap(Bmp, clBtnFace);
    DrawButtonGlyph(Bmp.GetCanvas(), Index);
    Button->SetGlyph(&Bmp);
}

} // namespace

// ---- Names

AnsiString frFirstFreeName(const AnsiString& Prefix, const AnsiString& Base,
                           const std::function<bool(const AnsiString& Key)>& Taken) {
    // Taken is asked about the full key, but the name comes back without the prefix: with "
    // Category1" taken, the prefix " " and the base "Category" give "Category2". The search has no
    // upper limit and ends when Taken returns false.
    for (Integer N = 1;; ++N) {
        const AnsiString Name = Base + IntToStr(N);
        if (!Taken(Prefix + Name)) return Name;
    }
}

// Takes the name from a node text made by frAliasText: "Customers {Clients}" gives "Customers".
// Text without " {" or without a closing brace at the end is returned whole.
AnsiString frNodeName(const AnsiString& Text) {
    const size_t Brace = Text.find(" {");
    if (Brace == AnsiString::npos || Text.empty() || Text.back() != '}') return Text;
    return Text.substr(0, Brace);
}

AnsiString frNodeAlias(const AnsiString& Text) {
    const size_t Brace = Text.find(" {");
    if (Brace == AnsiString::npos || Text.empty() || Text.back() != '}') return {};
    // Skips the two characters " {" and drops the closing brace: in "Customers {Clients}" the
    // brace position is 9 and the size 19, so 19 - 9 - 3 = 7 characters from 11 give "Clients".
    return Text.substr(Brace + 2, Text.size() - Brace - 3);
}

// An empty alias shows the bare name. An excluded field therefore reads like one without an entry,
// and the node's image is what tells them apart.
AnsiString frAliasText(const AnsiString& Name, const AnsiString& Alias) {
    return Alias.empty() ? Name : Name + " {" + Alias + "}";
}

// ---- Creation

TfrDictForm::TfrDictForm(TComponent* AOwner, TfrReport* AReport)
    : TForm(AOwner), Report(AReport), Variables(std::make_unique<TfrVariables>()),
      FieldAliases(std::make_unique<TfrVariables>()), BandSources(std::make_unique<TfrVariables>()) {
    SetName("frDictForm");
    frSetUpDialog(this, ClientW, ClientH, "Data dictionary");
    SetBorderStyle(bsSizeable);
    SetKeyPreview(true);
    // Comes before BuildControls, which hands ImageList1 to the trees.
    BuildImages();
    BuildControls();
    Localize();
    // Without a report or dictionary the three lists stay empty; the form still works on them, and
    // Confirm then stores nothing.
    if (Report && Report->Dictionary) {
        Variables->Assign(Report->Dictionary->Variables);
        FieldAliases->Assign(Report->Dictionary->FieldAliases);
        BandSources->Assign(Report->Dictionary->BandSourceAliases);
    }
    CollectDataSets();
    FillVarTree();
    FillFieldTree();
    FillBandTree();
    // The data sets the dictionary offers, by alias, then "System variables".
    {
        FBusy = true;
        ScopeGuard Done([this] { FBusy = false; });
        const auto Aliases = Report && Report->Dictionary ? KeyIndex(Report->Dictionary->FieldAliases)
                                                          : std::unordered_map<std::string, Integer>{};
        TfrVariables* Dict = Report && Report->Dictionary ? Report->Dictionary->FieldAliases : nullptr;
        std::vector<std::pair<AnsiString, AnsiString>> Shown; // shown text, data set
        TStringList All;
        CollectComponentsOfClass(Report ? Report->Owner() : nullptr, TDataSet::ClassRef(), &All, nullptr);
        for (Integer I = 0; I < All.GetCount(); ++I) {
            const AnsiString& Name = All.Get(I);
            if (Report && Report->Dictionary && !Report->Dictionary->IsDataSetEnabled(Name)) continue;
            AnsiString ShownName = Name;
            // Once the dictionary has entries, a data set without one is not offered; an empty
            // dictionary offers every enabled data set. An entry with an empty alias shows the
            // data set's own name.
            if (Dict && Dict->GetCount() > 0) {
                auto It = Aliases.find(Upper(Name));
                if (It == Aliases.end()) continue;
                const AnsiString Alias = ValueText(Dict, It->second);
                if (!Alias.empty()) ShownName = Alias;
            }
            Shown.emplace_back(ShownName, Name);
        }
        std::stable_sort(Shown.begin(), Shown.end(),
                         [](const auto& A, const auto& B) { return CompareText(A.first, B.first) < 0; });
        ValCombo->GetItems()->BeginUpdate();
        // ComboNames runs parallel to the combo's rows and holds the real name behind each shown
        // alias. The combo has to keep this order, or a row would stand for another data set.
        for (const auto& [Text, Name] : Shown) {
            ValCombo->GetItems()->Add(Text);
            ComboNames.push_back(Name);
        }
        // The last row has no entry in ComboNames. Other methods recognise the system variables by
        // this position, so nothing may be added after it.
        ValCombo->GetItems()->Add(frSystemVariablesText);
        ValCombo->GetItems()->EndUpdate();
        ValCombo->SetItemIndex(0);
    }
    ValComboChosen();
    // Bound after the filling, so no handler runs on a half-built form. The first node's selection
    // went unnoticed for the same reason, hence the direct call of VarNodeChosen below.
    BindEvents();
    // The expression state of the first node.
    VarNodeChosen();
    PageControl1->SetActivePage(TabSheet1);
    SetActiveControl(VarTree);
}

TfrDictForm::~TfrDictForm() = default;

void TfrDictForm::BuildImages() {
    ImageList1 = new TImageList(this);
    ImageList1->SetName("ImageList1");
    ImageList1->SetWidth(16);
    ImageList1->SetHeight(16);
    // Images are added in the order of their numbers, because the position in the list is the
    // index that nodes and rows use. Number 3 draws nothing and stays fully transparent, but has
    // to be there to keep the later ones in place.
    for (Integer I = 0; I < 10; ++I) {
        TBitmap Bmp;
        FillBitmap(Bmp, MaskColor);
        DrawImage(Bmp.GetCanvas(), I);
        ImageList1->AddMasked(&Bmp, MaskColor);
    }
}

void TfrDictForm::BuildControls() {
    PageControl1 = Make<TPageControl>(this, this, "PageControl1");
    TTabSheet** Sheets[] = {&TabSheet1, &TabSheet2, &TabSheet3};
    for (Integer I = 0; I < 3; ++I) {
        auto* S = new TTabSheet(this);
        S->SetName("TabSheet" + IntToStr(I + 1));
        S->SetPageControl(PageControl1);
        *Sheets[I] = S;
    }
    // The pages' own size first, so that the anchors keep the table's
    // distances to their edges when the form is resized.
    const TRect Display = PageControl1->GetDisplayRect();
    // What the real page area has more or less than the table's. If it is 500 wide, Dw is -4: the
    // client grows to 524 and the page control from 512 to 516, which makes the page 504.
    const int Dw = Display.Right - Display.Left - PageW, Dh = Display.Bottom - Display.Top - PageH;
    SetClientWidth(ClientW - Dw);
    SetClientHeight(ClientH - Dh);
    PageControl1->SetBounds(4, 4, ClientW - 8 - Dw, ClientH - 44 - Dh);
    for (TTabSheet* S : {TabSheet1, TabSheet2, TabSheet3}) S->SetBounds(0, 0, PageW, PageH);

    VarTree = Make<TTreeView>(this, TabSheet1, "VarTree");
    VarTree->SetImages(ImageList1);
    NewCategoryBtn = Make<TfrSpeedButton>(this, TabSheet1, "NewCategoryBtn");
    NewVarBtn = Make<TfrSpeedButton>(this, TabSheet1, "NewVarBtn");
    EditBtn = Make<TfrSpeedButton>(this, TabSheet1, "EditBtn");
    DelBtn = Make<TfrSpeedButton>(this, TabSheet1, "DelBtn");
    EditListBtn = Make<TfrSpeedButton>(this, TabSheet1, "EditListBtn");
    // G counts along with the list, so the order of the buttons must match the picture numbers of
    // DrawButtonGlyph.
    Integer G = 0;
    for (TfrSpeedButton* Btn : {NewCategoryBtn, NewVarBtn, EditBtn, DelBtn, EditListBtn}) {
        ButtonGlyph(Btn, G++);
        Btn->SetShowHint(true);
    }
    ValLabel = Make<TLabel>(this, TabSheet1, "ValLabel");
    ValCombo = Make<TComboBox>(this, TabSheet1, "ValCombo");
    // Rows are painted by DrawListItem, which puts a picture before the text; the height of 16
    // fits the images.
    ValCombo->SetStyle(csOwnerDrawFixed);
    ValCombo->SetItemHeight(16);
    ValCombo->SetDropDownCount(12);
    ValList = Make<TListBox>(this, TabSheet1, "ValList");
    ValList->SetStyle(lbOwnerDrawFixed);
    ValList->SetItemHeight(16);
    ExprCB = Make<TCheckBox>(this, TabSheet1, "ExprCB");
    ExprEdit = Make<TfrComboEdit>(this, TabSheet1, "ExprEdit");
    ExprEdit->SetEnabled(false);

    TablesLabel = Make<TLabel>(this, TabSheet2, "TablesLabel");
    AllTablesLB = Make<TListBox>(this, TabSheet2, "AllTablesLB");
    // A sorted list takes returned names back at their place, so the code that adds them does not
    // look for a position.
    AllTablesLB->SetSorted(true);
    AllTablesLB->SetMultiSelect(true);
    AllTablesLB->SetStyle(lbOwnerDrawFixed);
    AllTablesLB->SetItemHeight(16);
    // Dragging starts by itself; BindEvents supplies the rules for where a drop is accepted.
    AllTablesLB->SetDragMode(dmAutomatic);
    frSpeedButton1 = Make<TfrSpeedButton>(this, TabSheet2, "frSpeedButton1");
    frSpeedButton2 = Make<TfrSpeedButton>(this, TabSheet2, "frSpeedButton2");
    frSpeedButton3 = Make<TfrSpeedButton>(this, TabSheet2, "frSpeedButton3");
    frSpeedButton4 = Make<TfrSpeedButton>(this, TabSheet2, "frSpeedButton4");
    FieldAliasesTree = Make<TTreeView>(this, TabSheet2, "FieldAliasesTree");
    FieldAliasesTree->SetImages(ImageList1);
    // Names and aliases are read back from the node texts, so they are not edited in place; Edit1
    // is the way to change an alias.
    FieldAliasesTree->SetReadOnly(true);
    FieldAliasesTree->SetDragMode(dmAutomatic);
    GroupBox1 = Make<TGroupBox>(this, TabSheet2, "GroupBox1");
    Label1 = Make<TLabel>(this, GroupBox1, "Label1");
    Edit1 = Make<TEdit>(this, GroupBox1, "Edit1");
    CB1 = Make<TCheckBox>(this, GroupBox1, "CB1");
    Label1->SetFocusControl(Edit1);

    BandsLabel = Make<TLabel>(this, TabSheet3, "BandsLabel");
    AllBandsLB = Make<TListBox>(this, TabSheet3, "AllBandsLB");
    AllBandsLB->SetSorted(true);
    AllBandsLB->SetMultiSelect(true);
    AllBandsLB->SetStyle(lbOwnerDrawFixed);
    AllBandsLB->SetItemHeight(16);
    AllBandsLB->SetDragMode(dmAutomatic);
    frSpeedButton5 = Make<TfrSpeedButton>(this, TabSheet3, "frSpeedButton5");
    frSpeedButton6 = Make<TfrSpeedButton>(this, TabSheet3, "frSpeedButton6");
    frSpeedButton7 = Make<TfrSpeedButton>(this, TabSheet3, "frSpeedButton7");
    frSpeedButton8 = Make<TfrSpeedButton>(this, TabSheet3, "frSpeedButton8");
    BandDSTree = Make<TTreeView>(this, TabSheet3, "BandDSTree");
    BandDSTree->SetImages(ImageList1);
    BandDSTree->SetReadOnly(true);
    BandDSTree->SetDragMode(dmAutomatic);
    GroupBox2 = Make<TGroupBox>(this, TabSheet3, "GroupBox2");
    Label2 = Make<TLabel>(this, GroupBox2, "Label2");
    Edit2 = Make<TEdit>(this, GroupBox2, "Edit2");
    Label2->SetFocusControl(Edit2);

    Button1 = Make<TButton>(this, this, "Button1");
    Button1->SetDefault(true);
    Button1->SetModalResult(mrOk);
    Button2 = Make<TButton>(this, this, "Button2");
    Button2->SetCancel(true);
    Button2->SetModalResult(mrCancel);
    // The placement above was for the table's client; now the real one.
    const TDictPlace& B1 = PlaceOf("Button1");
    const TDictPlace& B2 = PlaceOf("Button2");
    // Keeps the table's distance to the right and bottom edges: Button1 is 164 from the right in
    // the table, so with a client 524 wide its left edge is at 360.
    Button1->SetBounds(GetClientWidth() - (ClientW - B1.X), GetClientHeight() - (ClientH - B1.Y), B1.W, B1.H);
    Button2->SetBounds(GetClientWidth() - (ClientW - B2.X), GetClientHeight() - (ClientH - B2.Y), B2.W, B2.H);
}

void TfrDictForm::Localize() {
    SetCaption(LoadReportString(CaptionText));
    TabSheet1->SetCaption(LoadReportString(VariablesTab));
    TabSheet2->SetCaption(LoadReportString(FieldAliasesTab));
    TabSheet3->SetCaption(LoadReportString(BandSourcesTab));
    NewCategoryBtn->SetHint(LoadReportString(NewCategoryHint));
    NewVarBtn->SetHint(LoadReportString(NewVariableHint));
    EditBtn->SetHint(LoadReportString(EditHint));
    DelBtn->SetHint(LoadReportString(DeleteHint));
    EditListBtn->SetHint(LoadReportString(EditListHint));
    ValLabel->SetCaption(LoadReportString(ValuesText));
    ExprCB->SetCaption(LoadReportString(ExpressionText));
    TablesLabel->SetCaption(LoadReportString(AllDataSetsText));
    GroupBox1->SetCaption(LoadReportString(AppearanceText));
    Label1->SetCaption(LoadReportString(AliasText));
    CB1->SetCaption(LoadReportString(ExcludeText));
    BandsLabel->SetCaption(LoadReportString(AllSourcesText));
    GroupBox2->SetCaption(LoadReportString(AppearanceText));
    Label2->SetCaption(LoadReportString(AliasText));
    // These captions are plain arrows and are not loaded from the library's texts.
    for (auto [Btn, Text] : {std::pair{frSpeedButton1, ">"}, std::pair{frSpeedButton2, "<"},
                             std::pair{frSpeedButton3, ">>"}, std::pair{frSpeedButton4, "<<"},
                             std::pair{frSpeedButton5, ">"}, std::pair{frSpeedButton6, "<"},
                             std::pair{frSpeedButton7, ">>"}, std::pair{frSpeedButton8, "<<"}})
        Btn->SetCaption(Text);
    Button1->SetCaption(LoadReportString(55000));
    Button2->SetCaption(LoadReportString(55001));
}

void TfrDictForm::BindEvents() {
    NewCategoryBtn->OnClick = [this](TObject*) { NewCategory(); };
    NewVarBtn->OnClick = [this](TObject*) { NewVariable(); };
    EditBtn->OnClick = [this](TObject*) { EditNode(); };
    DelBtn->OnClick = [this](TObject*) { DeleteNode(); };
    EditListBtn->OnClick = [this](TObject*) { EditList(); };
    VarTree->OnChange = [this](TObject*) { VarNodeChosen(); };
    VarTree->OnEditing = [this](TObject*, TTreeNode* Node, bool& Allow) {
        // Keeps the placeholder node of an empty tree from being renamed.
        Allow = IsCategoryNode(Node) || IsVariableNode(Node);
    };
    VarTree->OnEdited = [this](TObject*, TTreeNode* Node, AnsiString& S) {
        // The node still carries its old text at this point, so the lookup finds the entry to
        // rename; S holds the new text.
        const Integer I = VarIndexOf(Node);
        const bool Category = IsCategoryNode(Node);
        // No empty name, and none with a leading blank: stored, it would
        // turn a variable into a category.
        if (I < 0 || Trim(S).empty() || StartsWithBlank(S)) {
            // Handing the old text back in S undoes the user's input.
            S = Node->GetText();
            return;
        }
        // The tree shows a category without its blank, so the blank is put back for the key.
        const AnsiString NewKey = Category ? " " + S : S;
        const AnsiString OldKey = Variables->GetName(I);
        // A change in case alone is let through, as from "total" to "Total"; a name that another
        // entry already has is refused, because entries are found by name.
        if (!SameText(NewKey, OldKey) && Variables->IndexOf(NewKey) >= 0) {
            S = Node->GetText();
            return;
        }
        Variables->SetName(I, NewKey);
    };
    ValCombo->OnChange = [this](TObject*) { ValComboChosen(); };
    // Both events refill ValList from scratch, so it does no harm if both arrive for one choice.
    ValCombo->OnSelect = ValCombo->OnChange;
    ValList->OnClick = [this](TObject*) { ValListChosen(); };
    ExprCB->OnClick = [this](TObject*) { ExprCheckClicked(); };
    // Remembers whose expression is being typed. When the edit is left, another node may already
    // be selected.
    ExprEdit->OnEnter = [this](TObject*) { FExprNode = VarTree->GetSelected(); };
    ExprEdit->OnExit = [this](TObject*) { CommitExpression(); };
    ExprEdit->SetOnButtonClick([this](TObject*) {
        // The builder works on a copy of the text, so cancelling it leaves the edit as it was.
        AnsiString Text = ExprEdit->GetComboText();
        if (!frShowExpressionBuilder(this, Text)) return;
        ExprEdit->SetComboText(Text);
        if (!FExprNode) FExprNode = VarTree->GetSelected();
        CommitExpression();
    });
    auto Draw = [this](TListBox* List, Integer Image) {
        List->OnDrawItem = [this, List, Image](TWinControl* C, Integer Index, TRect Rect, TOwnerDrawState) {
            (void)List;
            DrawListItem(C, Index, Rect, Image);
        };
    };
    // With -1 no fixed picture is given; DrawListItem chooses one for ValList and ValCombo by row.
    Draw(ValList, -1);
    Draw(AllTablesLB, imDataSet);
    Draw(AllBandsLB, imBandSource);
    ValCombo->OnDrawItem = [this](TWinControl* C, Integer Index, TRect Rect, TOwnerDrawState) {
        DrawListItem(C, Index, Rect, -1);
    };

    frSpeedButton1->OnClick = [this](TObject*) { AddDataSets(false); };
    frSpeedButton2->OnClick = [this](TObject*) { RemoveDataSet(); };
    frSpeedButton3->OnClick = [this](TObject*) { AddDataSets(true); };
    frSpeedButton4->OnClick = [this](TObject*) { RemoveAllDataSets(); };
    AllTablesLB->OnDblClick = [this](TObject*) { AddDataSets(false); };
    FieldAliasesTree->OnExpanding = [this](TObject*, TTreeNode* Node, bool&) { ExpandDataSet(Node); };
    FieldAliasesTree->OnChange = [this](TObject*) { FieldNodeChosen(); };
    // Text set by the code under FBusy does not count as an edit, so no Commit method stores it.
    Edit1->OnChange = [this](TObject*) { FEdit1Modified = !FBusy; };
    Edit1->OnExit = [this](TObject*) { CommitFieldAlias(); };
    CB1->OnClick = [this](TObject*) { ExcludeClicked(); };
    // Dragging between the list and the tree: items in, a data set out.
    auto DragPair = [](TListBox* List, TTreeView* Tree, std::function<void()> In, std::function<void()> Out) {
        // Accepts a drag that started in the partner list alone, so the tree refuses its own nodes
        // and the lists of other tabs.
        Tree->OnDragOver = [List](TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
            auto* O = dynamic_cast<TDragControlObject*>(Source);
            Accept = O && O->GetControl() == List;
        };
        // The drop position is ignored: what moves is the current selection, exactly as with the
        // buttons.
        Tree->OnDragDrop = [In](TObject*, TObject*, int, int) { In(); };
        List->OnDragOver = [Tree](TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
            auto* O = dynamic_cast<TDragControlObject*>(Source);
            Accept = O && O->GetControl() == Tree;
        };
        List->OnDragDrop = [Out](TObject*, TObject*, int, int) { Out(); };
    };
    DragPair(AllTablesLB, FieldAliasesTree, [this] { AddDataSets(false); }, [this] { RemoveDataSet(); });

    frSpeedButton5->OnClick = [this](TObject*) { AddBandSources(false); };
    frSpeedButton6->OnClick = [this](TObject*) { RemoveBandSource(); };
    frSpeedButton7->OnClick = [this](TObject*) { AddBandSources(true); };
    frSpeedButton8->OnClick = [this](TObject*) { RemoveAllBandSources(); };
    AllBandsLB->OnDblClick = [this](TObject*) { AddBandSources(false); };
    BandDSTree->OnChange = [this](TObject*) { BandNodeChosen(); };
    Edit2->OnChange = [this](TObject*) { FEdit2Modified = !FBusy; };
    Edit2->OnExit = [this](TObject*) { CommitBandAlias(); };
    DragPair(AllBandsLB, BandDSTree, [this] { AddBandSources(false); }, [this] { RemoveBandSource(); });

    Button1->OnClick = [this](TObject*) { Confirm(); };
}

void TfrDictForm::DrawListItem(TWinControl* Control, Integer Index, TRect Rect, Integer Image) {
    TCanvas* C = nullptr;
    AnsiString Text;
    if (auto* List = dynamic_cast<TListBox*>(Control)) {
        C = List->GetCanvas();
        // An index outside the items gives an empty text instead of an access out of range.
        Text = Index >= 0 && Index < List->GetItems()->GetCount() ? List->GetItems()->Get(Index) : AnsiString();
    } else if (auto* Combo = dynamic_cast<TComboBox*>(Control)) {
        C = Combo->GetCanvas();
        Text = Index >= 0 && Index < Combo->GetItems()->GetCount() ? Combo->GetItems()->Get(Index) : AnsiString();
    }
    if (!C) return;
    C->FillRect(Rect);
    if (Control == ValCombo) {
        // The last row is the system variables, with the picture that their entries in ValList
        // also get; other rows are data sets.
        Image = Index == ValCombo->GetItems()->GetCount() - 1 ? 8 : imDataSet;
    } else if (Control == ValList) {
        // What the rows of ValList stand for depends on the combo's choice. Row 0 is the "[None]"
        // row and has no picture.
        const bool System = ValCombo->GetItemIndex() == ValCombo->GetItems()->GetCount() - 1;
        Image = Index == 0 ? -1 : System ? 8 : imField;
    }
    if (Image >= 0) ImageList1->Draw(C, Rect.Left + 2, Rect.Top, Image);
    // The text starts at 20 for every row, behind a picture of 16 pixels and its margin, so rows
    // without a picture line up too.
    C->TextOut(Rect.Left + 20, Rect.Top + 1, Text);
}

void TfrDictForm::CollectDataSets() {
    FDataSets.clear();
    TStringList All;
    CollectComponentsOfClass(Report ? Report->Owner() : nullptr, TDataSet::ClassRef(), &All, nullptr);
    // Maps upper-cased names to components, which is how a name from a node or the combo leads
    // back to its data set. On equal names the first one stays.
    for (Integer I = 0; I < All.GetCount(); ++I)
        FDataSets.emplace(Upper(All.Get(I)), dynamic_cast<TComponent*>(All.GetObject(I)));
}

// ---- Keys

void TfrDictForm::KeyDown(Word& Key, TShiftState Shift) {
    TForm::KeyDown(Key, Shift);
    TWinControl* Focus = GetActiveControl();
    const bool Ctrl = Shift.Contains(ssCtrl);
    // While a node's text is being edited, the keys belong to that editor: Delete must remove a
    // character there, not the node.
    if (Focus == VarTree && !VarTree->GetIsEditing()) {
        // True for an empty tree and for one that shows just the placeholder, neither of which has
        // an entry in Variables. Insert then creates a category, since a variable needs one to
        // belong to.
        const bool Empty = VarIndexOf(VarTree->GetItems()->GetFirstNode()) < 0;
        if (Key == VK_INSERT && (Ctrl || !VarTree->GetSelected() || Empty))
            NewCategory();
        else if (Key == VK_INSERT)
            NewVariable();
        else if (Key == VK_RETURN)
            EditNode();
        else if (Key == VK_DELETE)
            DeleteNode();
        else if (Key == VK_ESCAPE)
            SetModalResult(mrCancel);
        else
            return;
        // Marks the key as handled, so that it is not processed further; keys not listed above
        // have already returned unchanged.
        Key = 0;
    } else if (Focus == FieldAliasesTree && Key == VK_RETURN) {
        Edit1->SetFocus();
        Key = 0;
    } else if (Focus == FieldAliasesTree && Key == VK_SPACE) {
        TTreeNode* N = FieldAliasesTree->GetSelected();
        // Changing the check box runs ExcludeClicked, which does the actual work. Space on a data
        // set or the root does nothing.
        if (N && N->GetLevel() == 2) CB1->SetChecked(!CB1->GetChecked());
        Key = 0;
    } else if (Focus == Edit1 && Key == VK_RETURN) {
        // Moving the focus out of Edit1 runs its OnExit, and that stores the alias.
        FieldAliasesTree->SetFocus();
        Key = 0;
    } else if (Focus == BandDSTree && Key == VK_RETURN) {
        Edit2->SetFocus();
        Key = 0;
    } else if (Focus == Edit2 && Key == VK_RETURN) {
        BandDSTree->SetFocus();
        Key = 0;
    }
}

// ---- Variables

bool TfrDictForm::IsCategoryNode(TTreeNode* Node) const {
    // The image test keeps out the placeholder, which is also a top node.
    return Node && !Node->GetParent() && Node->GetImageIndex() == imCategory;
}

bool TfrDictForm::IsVariableNode(TTreeNode* Node) const {
    return Node && Node->GetParent() && Node->GetImageIndex() == imVariable;
}

// Finds the entry in Variables behind a node, or -1 for null, the placeholder and names not in the
// list. Nodes hold no index, since inserting and deleting would make it wrong.
Integer TfrDictForm::VarIndexOf(TTreeNode* Node) const {
    if (IsCategoryNode(Node)) return Variables->IndexOf(" " + Node->GetText());
    if (!IsVariableNode(Node)) return -1;
    const Integer C = Variables->IndexOf(" " + Node->GetParent()->GetText());
    if (C < 0) return -1;
    // The search stays within the node's category. In the list " A", "x", " B", "y", the node y
    // below B starts at index 2, finds 3, and would stop at a following category.
    for (Integer I = C + 1; I < Variables->GetCount(); ++I) {
        const AnsiString Name = Variables->GetName(I);
        if (StartsWithBlank(Name)) break;
        if (SameText(Name, Node->GetText())) return I;
    }
    return -1;
}

void TfrDictForm::ShowNoneNode() {
    TTreeNode* None = VarTree->GetItems()->Add(nullptr, NoneText);
    None->SetImageIndex(-1);
    VarTree->SetShowButtons(false);
    ExprCB->SetEnabled(false);
}

void TfrDictForm::FillVarTree() {
    FBusy = true;
    ScopeGuard Done([this] { FBusy = false; });
    TTreeNodes* Nodes = VarTree->GetItems();
    Nodes->Clear();
    // The nodes are gone after Clear, so a remembered one must not be used by CommitExpression any
    // more.
    FExprNode = nullptr;
    TTreeNode* Category = nullptr;
    for (Integer I = 0; I < Variables->GetCount(); ++I) {
        const AnsiString Name = Variables->GetName(I);
        // Relies on the list order: names belong to the last category before them. A variable
        // ahead of the first category gets no node but stays in Variables.
        if (StartsWithBlank(Name)) {
            Category = Nodes->Add(nullptr, Name.substr(1));
            Category->SetImageIndex(imCategory);
        } else if (Category) {
            Nodes->AddChild(Category, Name)->SetImageIndex(imVariable);
        }
    }
    if (!Nodes->GetFirstNode()) {
        ShowNoneNode();
        return;
    }
    VarTree->SetShowButtons(true);
    ExprCB->SetEnabled(true);
    VarTree->FullExpand();
    // Happens under FBusy, so VarNodeChosen does not run; callers call it themselves afterwards.
    VarTree->SetSelected(Nodes->GetFirstNode());
}

void TfrDictForm::NewCategory() {
    TTreeNodes* Nodes = VarTree->GetItems();
    // The placeholder leaves before the first real category is added.
    if (Nodes->GetFirstNode() && Nodes->GetFirstNode()->GetText() == NoneText &&
        Nodes->GetFirstNode()->GetImageIndex() < 0) {
        Nodes->Clear();
        VarTree->SetShowButtons(true);
        ExprCB->SetEnabled(true);
    }
    const AnsiString Name =
        frFirstFreeName(" ", "Category", [this](const AnsiString& Key) { return Variables->IndexOf(Key) >= 0; });
    // The entry exists before its node is selected, because the selection runs VarNodeChosen,
    // which looks the node up in Variables.
    Variables->SetVariable(" " + Name, AnsiString());
    TTreeNode* Node = Nodes->Add(nullptr, Name);
    Node->SetImageIndex(imCategory);
    VarTree->SetSelected(Node);
    Node->EditText();
}

void TfrDictForm::NewVariable() {
    TTreeNode* Selected = VarTree->GetSelected();
    if (!Selected || (!IsCategoryNode(Selected) && !IsVariableNode(Selected))) return;
    // With a variable selected, the new one becomes its sibling.
    TTreeNode* Category = IsCategoryNode(Selected) ? Selected : Selected->GetParent();
    const Integer C = Variables->IndexOf(" " + Category->GetText());
    if (C < 0) return;
    // The name has to be free in the whole list, not just in its category, as keys are looked up
    // across categories.
    const AnsiString Name =
        frFirstFreeName("", "Variable", [this](const AnsiString& Key) { return Variables->IndexOf(Key) >= 0; });
    // Looks for the start of the next category: in " A", "x", " B" a new variable of A goes in at
    // 2, before " B". Appended at the end it would belong to B. The last category finds no next
    // one and its variable is appended.
    Integer Next = -1;
    for (Integer I = C + 1; I < Variables->GetCount() && Next < 0; ++I)
        if (StartsWithBlank(Variables->GetName(I))) Next = I;
    if (Next >= 0)
        Variables->Insert(Next, Name);
    else
        Variables->SetVariable(Name, AnsiString());
    TTreeNode* Node = VarTree->GetItems()->AddChild(Category, Name);
    Node->SetImageIndex(imVariable);
    Category->SetExpanded(true);
    VarTree->SetSelected(Node);
    Node->EditText();
}

void TfrDictForm::EditNode() {
    if (TTreeNode* N = VarTree->GetSelected()) N->EditText();
}

void TfrDictForm::DeleteNode() {
    TTreeNode* Node = VarTree->GetSelected();
    const Integer I = VarIndexOf(Node);
    if (I < 0) return;
    // Forgets the remembered node if it is about to be deleted, either itself or as a child of the
    // deleted category.
    if (FExprNode == Node || (FExprNode && FExprNode->GetParent() == Node)) FExprNode = nullptr;
    if (IsCategoryNode(Node)) {
        // A category takes its variables with it: everything up to the next name with a leading
        // blank. Deleting backwards keeps the remaining indexes right.
        Integer End = I + 1;
        while (End < Variables->GetCount() && !StartsWithBlank(Variables->GetName(End))) ++End;
        for (Integer K = End - 1; K >= I; --K) Variables->Delete(K);
    } else {
        Variables->Delete(I);
    }
    Node->Delete();
    if (!VarTree->GetItems()->GetFirstNode()) {
        // With the last node gone, the placeholder returns and the expression controls are reset;
        // FBusy keeps their events from storing anything.
        FBusy = true;
        ScopeGuard Done([this] { FBusy = false; });
        ShowNoneNode();
        SetExprChecked(false);
        ExprEdit->SetComboText("");
        return;
    }
    VarTree->SetSelected(VarTree->GetItems()->GetFirstNode());
}

void TfrDictForm::EditList() {
    // Stores a pending expression first, because the list form reads Variables when it is created
    // and writes it directly on OK.
    CommitExpression();
    auto* Form = new TfrVaredForm(this, Variables.get());
    ScopeGuard Free([Form] { Form->Free(); });
    if (ShowDialogForm(Form) != mrOk) return;
    FillVarTree();
    VarNodeChosen();
}

void TfrDictForm::SetExprChecked(bool Value) {
    // The former state is restored instead of false: ShowValue calls this with FBusy already set
    // and still needs it afterwards.
    const bool Was = FBusy;
    FBusy = true;
    ScopeGuard Done([this, Was] { FBusy = Was; });
    ExprCB->SetChecked(Value);
    ExprEdit->SetEnabled(Value);
}

void TfrDictForm::CommitExpression() {
    // Uses the remembered node, not the selected one: after a change of selection the edit still
    // holds the previous node's text. A disabled edit means the value came from ValList, and
    // storing the empty text would wipe it.
    TTreeNode* Node = FExprNode;
    if (!Node || !IsVariableNode(Node) || !ExprEdit->GetEnabled()) return;
    const Integer I = VarIndexOf(Node);
    if (I >= 0) Variables->SetValueByIndex(I, ExprEdit->GetComboText());
}

void TfrDictForm::VarNodeChosen() {
    if (FBusy) return;
    // Has to come before FExprNode moves on, or the text would be stored for the newly chosen
    // node.
    CommitExpression();
    TTreeNode* Node = VarTree->GetSelected();
    FExprNode = Node;
    const bool Variable = IsVariableNode(Node);
    ExprCB->SetEnabled(Variable);
    if (!Variable) SetExprChecked(false);
    const Integer I = VarIndexOf(Node);
    if (I >= 0) ShowValue(ValueText(Variables.get(), I));
}

// Sorts a stored value into one of three forms: a field, written as a data set and a quoted field
// name, a system variable, or any other text, which is shown as an expression. An empty value
// selects the "[None]" row.
void TfrDictForm::ShowValue(const AnsiString& Value) {
    FBusy = true;
    ScopeGuard Done([this] { FBusy = false; });
    const Integer System = ValCombo->GetItems()->GetCount() - 1;
    bool Found = false;
    // Splits at the last dot, because a data set's name may contain one itself:
    // Form1.Table1."Name" gives Form1.Table1 and the quoted "Name".
    if (const size_t Dot = Value.rfind('.'); Dot != AnsiString::npos) {
        const AnsiString DataSet = Value.substr(0, Dot);
        AnsiString Field = Value.substr(Dot + 1);
        for (Integer I = 0; I < Integer(ComboNames.size()) && !Found; ++I) {
            if (!SameText(ComboNames[size_t(I)], DataSet)) continue;
            ValCombo->SetItemIndex(I);
            // Fills ValNames with this data set's fields before the field is searched; under FBusy
            // the call keeps the flag set.
            ValComboChosen();
            // Takes one character off each end: for "Name" in quotes, 6 characters long, it keeps
            // 4 from position 1.
            if (Field.size() >= 2 && Field.front() == '"') Field = Field.substr(1, Field.size() - 2);
            for (Integer F = 1; F < Integer(ValNames.size()); ++F)
                if (SameText(ValNames[size_t(F)], Field)) {
                    ValList->SetItemIndex(F);
                    Found = true;
                    break;
                }
            // If the data set is known but the field is not, Found stays false and the value is
            // shown as an expression.
            break;
        }
    }
    if (!Found && !Trim(Value).empty()) {
        for (Integer S = 0; S < frOfferedSystemVariables && !Found; ++S)
            if (SameText(Trim(Value), frSystemVariableNames[size_t(S)])) {
                ValCombo->SetItemIndex(System);
                ValComboChosen();
                // Row 0 is "[None]", so system variable S stands in row S + 1; ValListChosen
                // subtracts the 1 again.
                ValList->SetItemIndex(S + 1);
                Found = true;
            }
        if (!Found) {
            ExprEdit->SetComboText(Value);
            SetExprChecked(true);
            ValList->SetItemIndex(0);
            return;
        }
    }
    if (!Found) ValList->SetItemIndex(0);
    ExprEdit->SetComboText("");
    SetExprChecked(false);
}

void TfrDictForm::ValComboChosen() {
    const bool Was = FBusy;
    FBusy = true;
    ScopeGuard Done([this, Was] { FBusy = Was; });
    TStrings* Items = ValList->GetItems();
    Items->BeginUpdate();
    ScopeGuard EndUpdate([Items] { Items->EndUpdate(); });
    Items->Clear();
    ValNames.clear();
    Items->Add(NoneText);
    // An empty name for the "[None]" row keeps ValNames and the rows of ValList on the same index.
    ValNames.push_back({});
    const Integer I = ValCombo->GetItemIndex();
    if (I == ValCombo->GetItems()->GetCount() - 1) {
        for (const char* Text : frSystemVariableTexts) {
            Items->Add(Text);
            ValNames.push_back(Text);
        }
        return;
    }
    if (I < 0 || I >= Integer(ComboNames.size())) return;
    // The data set's fields as the dictionary lists them: aliases shown,
    // excluded fields left out.
    const AnsiString Path = ComboNames[size_t(I)];
    auto It = FDataSets.find(Upper(Path));
    auto* DataSet = It == FDataSets.end() ? nullptr : dynamic_cast<TDataSet*>(It->second);
    // If the data set is not among those collected, the list keeps just its first row.
    if (!DataSet) return;
    TStringList Fields;
    try {
        GetDataSetFieldNames(DataSet, &Fields);
    } catch (const Exception&) {
        // A data set that cannot list its fields offers none.
        Fields.Clear();
    }
    TfrVariables* Dict = Report && Report->Dictionary ? Report->Dictionary->FieldAliases : nullptr;
    const auto Aliases = Dict ? KeyIndex(Dict) : std::unordered_map<std::string, Integer>{};
    const AnsiString Prefix = Upper(Path + ".");
    for (Integer F = 0; F < Fields.GetCount(); ++F) {
        const AnsiString Field = Fields.Get(F);
        AnsiString Shown = Field;
        // No entry shows the field under its own name, an entry with text shows that text, and an
        // entry with an empty value hides the field.
        if (auto A = Aliases.find(Prefix + Upper(Field)); A != Aliases.end()) {
            Shown = ValueText(Dict, A->second);
            if (Shown.empty()) continue;
        }
        Items->Add(Shown);
        // The real field name is kept beside the shown alias, so a stored value still holds if the
        // alias changes later.
        ValNames.push_back(Field);
    }
}

void TfrDictForm::ValListChosen() {
    if (FBusy) return;
    TTreeNode* Node = VarTree->GetSelected();
    const Integer V = VarIndexOf(Node);
    if (!IsVariableNode(Node) || V < 0) return;
    // Choosing a row replaces an expression. The disabled edit also keeps a later CommitExpression
    // from overwriting the value set below.
    SetExprChecked(false);
    ExprEdit->SetComboText("");
    const Integer I = ValList->GetItemIndex();
    const Integer C = ValCombo->GetItemIndex();
    // Stays empty for row 0, so choosing "[None]" clears the variable. Otherwise the field Name of
    // the data set Customers gives Customers."Name", the form that ShowValue takes apart.
    AnsiString Value;
    if (I > 0 && I < Integer(ValNames.size())) {
        if (C == ValCombo->GetItems()->GetCount() - 1)
            Value = frSystemVariableNames[size_t(I - 1)];
        else if (C >= 0 && C < Integer(ComboNames.size()))
            Value = ComboNames[size_t(C)] + ".\"" + ValNames[size_t(I)] + "\"";
    }
    Variables->SetValueByIndex(V, Value);
}

void TfrDictForm::ExprCheckClicked() {
    if (FBusy) return;
    const bool On = ExprCB->GetChecked();
    ExprEdit->SetEnabled(On);
    {
        FBusy = true;
        ScopeGuard Done([this] { FBusy = false; });
        // An expression and a choice in the list exclude each other, so the list goes back to
        // "[None]" in both directions.
        ValList->SetItemIndex(0);
    }
    if (On) {
        // The focus stays in the tree if it is there, so the user can go on moving between nodes.
        // The value changes when the expression is committed, not at this click.
        if (!VarTree->Focused() && GetVisible() && ExprEdit->CanFocus()) ExprEdit->SetFocus();
        return;
    }
    ExprEdit->SetComboText("");
    // Switching the expression off empties the stored value at once.
    const Integer V = VarIndexOf(VarTree->GetSelected());
    if (IsVariableNode(VarTree->GetSelected()) && V >= 0) Variables->SetValueByIndex(V, AnsiString());
}

// ---- Field aliases

bool TfrDictForm::IsFieldKey(const AnsiString& Key) const {
    // A dot alone does not make a field, as a data set's name may have one. "Form1.Table1" counts
    // as a field just if Form1 is itself a known data set.
    const size_t Dot = Key.rfind('.');
    if (Dot == AnsiString::npos) return false;
    const AnsiString Owner = Key.substr(0, Dot);
    return FDataSets.count(Upper(Owner)) > 0 || FieldAliases->IndexOf(Owner) >= 0;
}

void TfrDictForm::FillFieldTree() {
    FBusy = true;
    ScopeGuard Done([this] { FBusy = false; });
    TTreeNodes* Nodes = FieldAliasesTree->GetItems();
    Nodes->Clear();
    FFieldNode = nullptr;
    TTreeNode* Root = Nodes->Add(nullptr, LoadReportString(DataSetsAndFieldsText));
    Root->SetImageIndex(imRoot);
    const auto Aliases = KeyIndex(FieldAliases.get());
    TStringList All;
    CollectComponentsOfClass(Report ? Report->Owner() : nullptr, TDataSet::ClassRef(), &All, nullptr);
    TStrings* List = AllTablesLB->GetItems();
    List->BeginUpdate();
    List->Clear();
    for (Integer I = 0; I < All.GetCount(); ++I) {
        const AnsiString& Name = All.Get(I);
        if (Report && Report->Dictionary && !Report->Dictionary->IsDataSetEnabled(Name)) continue;
        // A data set stands on one side: without an entry in the left list, with one in the tree.
        auto It = Aliases.find(Upper(Name));
        if (It == Aliases.end()) {
            List->Add(Name);
            continue;
        }
        TTreeNode* Node = Nodes->AddChild(Root, frAliasText(Name, ValueText(FieldAliases.get(), It->second)));
        Node->SetImageIndex(imDataSet);
        // A child is needed for the node to be expandable. Its root image marks it as a
        // placeholder, and ExpandDataSet replaces it with the fields on first opening, so no data
        // set is asked for its fields before that.
        Nodes->AddChild(Node, NoneText)->SetImageIndex(imRoot);
        Node->SetExpanded(false);
    }
    List->EndUpdate();
    Root->SetExpanded(true);
    FieldAliasesTree->SetSelected(Root);
}

// Shared by the data set and band source tabs. Placeholder adds the child that stands for fields
// not yet read, which band sources do not have.
void TfrDictForm::MoveToTree(TListBox* List, TTreeView* Tree, TfrVariables* Aliases, Integer Image, bool All,
                             bool Placeholder) {
    TTreeNode* Root = Tree->GetItems()->GetFirstNode();
    if (!Root) return;
    TStrings* Items = List->GetItems();
    const Integer Count = Items->GetCount();
    Integer FirstIndex = -1;
    std::vector<Integer> Moved;
    // The indexes are gathered before anything changes and are in ascending order.
    for (Integer I = 0; I < Count; ++I)
        if (All || List->GetSelected(I)) Moved.push_back(I);
    if (Moved.empty()) return;
    // With no current row the index is -1, which counts as the first row.
    FirstIndex = std::max<Integer>(List->GetItemIndex(), 0);
    {
        FBusy = true;
        ScopeGuard Done([this] { FBusy = false; });
        for (Integer I : Moved) {
            const AnsiString Name = Items->Get(I);
            TTreeNode* Node = Tree->GetItems()->AddChild(Root, Name);
            Node->SetImageIndex(Image);
            if (Placeholder) {
                Tree->GetItems()->AddChild(Node, NoneText)->SetImageIndex(imRoot);
                Node->SetExpanded(false);
            }
            // The entry itself puts the name on the tree's side; its empty value means no alias.
            Aliases->SetVariable(Name, AnsiString());
        }
    }
    Items->BeginUpdate();
    // Rows are deleted from the last to the first, so that the remaining indexes stay right: of 2
    // and 5, 5 goes first.
    if (All)
        Items->Clear();
    else
        for (auto It = Moved.rbegin(); It != Moved.rend(); ++It) Items->Delete(*It);
    Items->EndUpdate();
    List->ClearSelection();
    if (Items->GetCount() > 0) {
        // Selects what now stands at the old place, so repeated clicks move one after another.
        // With row 4 of 5 moved, min(4, 3) selects the new last row.
        const Integer At = std::min<Integer>(FirstIndex, Items->GetCount() - 1);
        List->SetItemIndex(At);
        List->SetSelected(At, true);
    }
    Root->SetExpanded(true);
    Tree->SetSelected(Root);
}

void TfrDictForm::AddDataSets(bool All) {
    // Stores a pending alias first, because MoveToTree changes the selection.
    CommitFieldAlias();
    MoveToTree(AllTablesLB, FieldAliasesTree, FieldAliases.get(), imDataSet, All, true);
}

void TfrDictForm::RemoveDataSet() {
    CommitFieldAlias();
    TTreeNode* Node = FieldAliasesTree->GetSelected();
    // Level 0 is the root and level 2 a field; just data sets can be taken out.
    if (!Node || Node->GetLevel() != 1) return;
    const AnsiString Name = frNodeName(Node->GetText());
    // Its field entries go too, also those of a data set never opened
    // (which shows none of them): none is left behind without its data set.
    const AnsiString Prefix = Name + ".";
    for (Integer I = FieldAliases->GetCount() - 1; I >= 0; --I) {
        const AnsiString Key = FieldAliases->GetName(I);
        // The dot in the prefix keeps other data sets out: "Orders." does not match
        // "OrdersOld.Date". The loop runs backwards because it deletes.
        if (Key.size() > Prefix.size() && StartsText(Prefix, Key)) FieldAliases->Delete(I);
    }
    if (const Integer I = FieldAliases->IndexOf(Name); I >= 0) FieldAliases->Delete(I);
    // The node or one of its fields may be the remembered one, and both are about to be deleted.
    FFieldNode = nullptr;
    {
        FBusy = true;
        ScopeGuard Done([this] { FBusy = false; });
        Node->Delete();
    }
    if (AllTablesLB->GetItems()->IndexOf(Name) < 0) AllTablesLB->GetItems()->Add(Name);
    FieldAliasesTree->SetSelected(FieldAliasesTree->GetItems()->GetFirstNode());
    // Called directly, so that Edit1 and CB1 are brought up to date even if selecting the root
    // raised no event.
    FieldNodeChosen();
}

void TfrDictForm::RemoveAllDataSets() {
    // Nothing is committed first, since all aliases are dropped anyway.
    FFieldNode = nullptr;
    // Only data sets go back to the list: field entries name no data set.
    TStrings* Items = AllTablesLB->GetItems();
    Items->BeginUpdate();
    std::unordered_set<std::string> Listed;
    for (Integer I = 0; I < Items->GetCount(); ++I) Listed.insert(Upper(Items->Get(I)));
    for (Integer I = 0; I < FieldAliases->GetCount(); ++I) {
        const AnsiString Key = FieldAliases->GetName(I);
        // IsFieldKey also looks into FieldAliases, so the list must not be cleared before this
        // loop has ended.
        if (Key.find('"') != AnsiString::npos || IsFieldKey(Key)) continue;
        // insert reports whether the name is new, which keeps a data set from being listed twice
        // in different case.
        if (Listed.insert(Upper(Key)).second) Items->Add(Key);
    }
    Items->EndUpdate();
    FieldAliases->Clear();
    TTreeNode* Root = FieldAliasesTree->GetItems()->GetFirstNode();
    {
        FBusy = true;
        ScopeGuard Done([this] { FBusy = false; });
        if (Root) Root->DeleteChildren();
    }
    // Going through null makes the selection of the root a real change even if it was selected
    // before.
    FieldAliasesTree->SetSelected(nullptr);
    FieldAliasesTree->SetSelected(Root);
}

void TfrDictForm::ExpandDataSet(TTreeNode* Node) {
    // Passes just for a data set not yet opened: one child, with the placeholder's image. On later
    // openings the field nodes stay as they are.
    if (!Node || Node->GetLevel() != 1 || Node->GetCount() != 1 || Node->GetItem(0)->GetImageIndex() != imRoot)
        return;
    const bool Was = FBusy;
    FBusy = true;
    ScopeGuard Done([this, Was] { FBusy = Was; });
    Node->GetItem(0)->Delete();
    const AnsiString Name = frNodeName(Node->GetText());
    TStringList Fields;
    Fields.SetSorted(true);
    // Accepts equal names, so the sorted list keeps whatever the data set reports.
    Fields.SetDuplicates(dupAccept);
    auto It = FDataSets.find(Upper(Name));
    if (auto* DataSet = It == FDataSets.end() ? nullptr : dynamic_cast<TDataSet*>(It->second)) {
        try {
            GetDataSetFieldNames(DataSet, &Fields);
        } catch (const Exception&) {
            // The data set's own error: it lists no fields here.
            Fields.Clear();
        }
    }
    const auto Aliases = KeyIndex(FieldAliases.get());
    const AnsiString Prefix = Upper(Name + ".");
    TTreeNodes* Nodes = FieldAliasesTree->GetItems();
    for (Integer I = 0; I < Fields.GetCount(); ++I) {
        const AnsiString Field = Fields.Get(I);
        auto A = Aliases.find(Prefix + Upper(Field));
        // No entry gives a plain field, an entry with text gives "Field {Alias}", and an entry
        // with an empty value gives the bare name with the excluded image.
        if (A == Aliases.end()) {
            Nodes->AddChild(Node, Field)->SetImageIndex(imField);
            continue;
        }
        const AnsiString Alias = ValueText(FieldAliases.get(), A->second);
        Nodes->AddChild(Node, frAliasText(Field, Alias))->SetImageIndex(Alias.empty() ? imExcluded : imField);
    }
}

void TfrDictForm::FieldNodeChosen() {
    if (FBusy) return;
    // Stores the text typed for the previous node before FFieldNode and Edit1 move to the new one.
    CommitFieldAlias();
    TTreeNode* Node = FieldAliasesTree->GetSelected();
    FFieldNode = Node;
    FBusy = true;
    ScopeGuard Done([this] { FBusy = false; });
    if (!Node) {
        Edit1->SetText("");
    } else if (!Node->GetParent()) {
        Edit1->SetText("");
    } else {
        const AnsiString Alias = frNodeAlias(Node->GetText());
        // Without an alias the field's or data set's own name is offered as the text to change.
        Edit1->SetText(Alias.empty() ? Node->GetText() : Alias);
    }
    FEdit1Modified = false;
    // Excluding applies to fields; a data set is taken out with the buttons instead.
    CB1->SetEnabled(Node && Node->GetLevel() == 2);
    CB1->SetChecked(Node && Node->GetLevel() == 2 && Node->GetImageIndex() == imExcluded);
}

void TfrDictForm::CommitFieldAlias() {
    TTreeNode* Node = FFieldNode;
    // Does nothing unless the user has typed since the node was chosen, so merely leaving Edit1
    // makes no entry.
    if (!FEdit1Modified || !Node || !Node->GetParent() || Node->GetImageIndex() == imRoot) return;
    FEdit1Modified = false;
    const AnsiString Alias = Edit1->GetText();
    const AnsiString Name = frNodeName(Node->GetText());
    const bool Field = Node->GetLevel() == 2;
    // A field's key carries its data set, as in Customers.Name; both parts are taken without their
    // aliases.
    const AnsiString Key = Field ? frNodeName(Node->GetParent()->GetText()) + "." + Name : Name;
    Node->SetText(frAliasText(Name, Alias));
    if (Field && Alias.empty()) {
        // No alias for a field is no entry: an empty one would exclude it.
        if (const Integer I = FieldAliases->IndexOf(Key); I >= 0) FieldAliases->Delete(I);
    } else {
        // For a data set an empty alias is stored as well, since removing the entry would take it
        // out of the tree's side.
        FieldAliases->SetVariable(Key, Alias);
    }
    // Typing an alias for an excluded field includes it again.
    if (Field) Node->SetImageIndex(imField);
    // CB1 describes the selected node, so it is left alone when the alias belonged to a node no
    // longer selected.
    if (Field && FFieldNode == FieldAliasesTree->GetSelected()) {
        FBusy = true;
        ScopeGuard Done([this] { FBusy = false; });
        CB1->SetChecked(false);
    }
}

void TfrDictForm::ExcludeClicked() {
    if (FBusy) return;
    TTreeNode* Node = FieldAliasesTree->GetSelected();
    if (!Node || Node->GetLevel() != 2) return;
    // Drops text not yet stored, or leaving Edit1 later would write an alias over this choice.
    FEdit1Modified = false;
    const AnsiString Name = frNodeName(Node->GetText());
    const AnsiString Key = frNodeName(Node->GetParent()->GetText()) + "." + Name;
    Node->SetText(Name);
    if (CB1->GetChecked()) {
        // An entry with an empty value means excluded, and no entry means included under its own
        // name. Either way an alias the field had is lost.
        FieldAliases->SetVariable(Key, AnsiString());
        Node->SetImageIndex(imExcluded);
    } else {
        if (const Integer I = FieldAliases->IndexOf(Key); I >= 0) FieldAliases->Delete(I);
        Node->SetImageIndex(imField);
    }
    FBusy = true;
    ScopeGuard Done([this] { FBusy = false; });
    // Set under FBusy, so the name does not count as typed by the user.
    Edit1->SetText(Name);
}

// ---- Band data sources

void TfrDictForm::FillBandTree() {
    FBusy = true;
    ScopeGuard Done([this] { FBusy = false; });
    TTreeNodes* Nodes = BandDSTree->GetItems();
    Nodes->Clear();
    FBandNode = nullptr;
    TTreeNode* Root = Nodes->Add(nullptr, LoadReportString(SourcesText));
    Root->SetImageIndex(imBandRoot);
    const auto Aliases = KeyIndex(BandSources.get());
    TStringList All;
    // Collects TfrDataset components here, while the field tab collects TDataSet.
    CollectComponentsOfClass(Report ? Report->Owner() : nullptr, TfrDataset::ClassRef(), &All, nullptr);
    TStrings* List = AllBandsLB->GetItems();
    List->BeginUpdate();
    List->Clear();
    for (Integer I = 0; I < All.GetCount(); ++I) {
        const AnsiString& Name = All.Get(I);
        auto It = Aliases.find(Upper(Name));
        // As with the data sets, having an entry in BandSources decides between the list and the
        // tree. These nodes have no children to load.
        if (It == Aliases.end()) {
            List->Add(Name);
            continue;
        }
        Nodes->AddChild(Root, frAliasText(Name, ValueText(BandSources.get(), It->second)))
            ->SetImageIndex(imBandSource);
    }
    List->EndUpdate();
    BandDSTree->FullExpand();
    BandDSTree->SetSelected(Root);
}

void TfrDictForm::AddBandSources(bool All) {
    CommitBandAlias();
    MoveToTree(AllBandsLB, BandDSTree, BandSources.get(), imBandSource, All, false);
}

void TfrDictForm::RemoveBandSource() {
    // Runs while the node still exists; FBandNode is cleared further down, before the node is
    // deleted.
    CommitBandAlias();
    TTreeNode* Node = BandDSTree->GetSelected();
    if (!Node || Node->GetLevel() != 1) return;
    const AnsiString Name = frNodeName(Node->GetText());
    if (const Integer I = BandSources->IndexOf(Name); I >= 0) BandSources->Delete(I);
    FBandNode = nullptr;
    {
        FBusy = true;
        ScopeGuard Done([this] { FBusy = false; });
        Node->Delete();
    }
    if (AllBandsLB->GetItems()->IndexOf(Name) < 0) AllBandsLB->GetItems()->Add(Name);
    BandDSTree->SetSelected(BandDSTree->GetItems()->GetFirstNode());
    BandNodeChosen();
}

void TfrDictForm::RemoveAllBandSources() {
    FBandNode = nullptr;
    TStrings* Items = AllBandsLB->GetItems();
    Items->BeginUpdate();
    // Each entry names a source, so unlike RemoveAllDataSets no field entries have to be filtered
    // out.
    for (Integer I = 0; I < BandSources->GetCount(); ++I)
        if (Items->IndexOf(BandSources->GetName(I)) < 0) Items->Add(BandSources->GetName(I));
    Items->EndUpdate();
    BandSources->Clear();
    TTreeNode* Root = BandDSTree->GetItems()->GetFirstNode();
    {
        FBusy = true;
        ScopeGuard Done([this] { FBusy = false; });
        if (Root) Root->DeleteChildren();
    }
    // Selecting null first makes the root's selection a change, which lets BandNodeChosen empty
    // Edit2.
    BandDSTree->SetSelected(nullptr);
    BandDSTree->SetSelected(Root);
}

void TfrDictForm::BandNodeChosen() {
    if (FBusy) return;
    // Must run while FBandNode is still the previous node, to which the typed text belongs.
    CommitBandAlias();
    TTreeNode* Node = BandDSTree->GetSelected();
    FBandNode = Node;
    FBusy = true;
    ScopeGuard Done([this] { FBusy = false; });
    if (!Node || !Node->GetParent()) {
        Edit2->SetText("");
    } else {
        const AnsiString Alias = frNodeAlias(Node->GetText());
        Edit2->SetText(Alias.empty() ? Node->GetText() : Alias);
    }
    FEdit2Modified = false;
}

void TfrDictForm::CommitBandAlias() {
    TTreeNode* Node = FBandNode;
    if (!FEdit2Modified || !Node || !Node->GetParent()) return;
    FEdit2Modified = false;
    const AnsiString Alias = Edit2->GetText();
    const AnsiString Name = frNodeName(Node->GetText());
    Node->SetText(frAliasText(Name, Alias));
    // An empty alias keeps its entry, because the entry is what places the source in the tree.
    BandSources->SetVariable(Name, Alias);
}

// ---- OK

void TfrDictForm::Confirm() {
    // The three commits pick up text still in an edit, for instance when Enter presses the default
    // button without the focus leaving the edit.
    CommitExpression();
    CommitFieldAlias();
    CommitBandAlias();
    if (!Report || !Report->Dictionary) return;
    Report->Dictionary->Variables->Assign(Variables.get());
    Report->Dictionary->FieldAliases->Assign(FieldAliases.get());
    Report->Dictionary->BandSourceAliases->Assign(BandSources.get());
    // Comes last, so that what was cached from the old lists is dropped once the new ones are in
    // place.
    Report->Dictionary->ClearCache();
}

bool frShowDictionary(TComponent* Owner, TfrReport* Report) {
    auto* Form = new TfrDictForm(Owner, Report);
    // Frees the form on every way out, also if showing it throws; the dictionary has been updated
    // by then if the user chose OK.
    ScopeGuard Free([Form] { Form->Free(); });
    return ShowDialogForm(Form) == mrOk;
}

// ---- Variables list

namespace {
constexpr int VaredW = 300, VaredH = 330;
constexpr TfrFormLayout VaredLabelAt{"Label1", 8, 8, 284, 16};
constexpr TfrFormLayout VaredMemoAt{"Memo1", 8, 26, 284, 262};
constexpr TfrFormLayout VaredOkAt{"Button1", 138, 297, 75, 25};
constexpr TfrFormLayout VaredCancelAt{"Button2", 217, 297, 75, 25};
} // namespace

// List is not owned and has to outlive the form; TfrDictForm passes its working copy.
TfrVaredForm::TfrVaredForm(TComponent* AOwner, TfrVariables* List) : TForm(AOwner), FList(List) {
    SetName("frVaredForm");
    frSetUpDialog(this, VaredW, VaredH, LoadReportString(VariablesListText));
    Label1 = PlaceOnForm<TLabel>(this, VaredLabelAt);
    Label1->SetCaption("&Categories and variables");
    Memo1 = PlaceOnForm<TMemo>(this, VaredMemoAt);
    Memo1->SetScrollBars(ssBoth);
    Memo1->SetWordWrap(false);
    Label1->SetFocusControl(Memo1);
    Button1 = frPlaceOkButton(this, VaredOkAt);
    Button2 = frPlaceCancelButton(this, VaredCancelAt);
    TStrings* Lines = Memo1->GetLines();
    Lines->BeginUpdate();
    for (Integer I = 0; FList && I < FList->GetCount(); ++I) {
        const AnsiString Name = FList->GetName(I);
        // Turns the marking round for reading: the category " Sales" becomes the line "Sales" and
        // the variable "Total" becomes " Total", so variables appear indented below their
        // category.
        Lines->Add(StartsWithBlank(Name) ? Name.substr(1) : " " + Name);
    }
    Lines->EndUpdate();
    Button1->OnClick = [this](TObject*) { Confirm(); };
    SetActiveControl(Memo1);
}

void TfrVaredForm::Confirm() {
    if (!FList) return;
    // Built apart from FList, which still has to supply the old values while the lines are read.
    TfrVariables Result;
    const auto Known = KeyIndex(FList);
    TStrings* Lines = Memo1->GetLines();
    for (Integer I = 0; I < Lines->GetCount(); ++I) {
        const AnsiString Line = Lines->Get(I);
        if (Trim(Line).empty()) continue;
        // The reverse of the constructor: "Sales" becomes the key " Sales", and " Total" becomes
        // "Total".
        const AnsiString Key = StartsWithBlank(Line) ? Line.substr(1) : " " + Line;
        auto It = Known.find(Upper(Key));
        // Values follow the name, whatever its case: an entry moved to another line keeps its
        // value, while a new or renamed one starts empty. Entries whose line was removed are
        // dropped by the Assign below.
        Result.SetVariable(Key, It == Known.end() ? Variant(AnsiString()) : FList->GetValueByIndex(It->second));
    }
    FList->Assign(&Result);
}
