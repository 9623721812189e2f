/*
 * Implements the cross-tab object: its properties, stored form, look on the design page and
 * template memos, and its link to the running report. Each cross-tab made while a report is
 * current joins that report's chain. The first to join replaces four of the report's handlers and
 * the last to leave puts them back; in between, an event goes to the cross-tabs and then to the
 * saved handler. The template memos are separate objects on the same page, tied to the cross-tab
 * only by name, a role followed by its own name. Build results last until FreeBuild, which the
 * destructor also runs.
 */
#include "report/objects/frCrossView.h"

#include "report/objects/frCross.h"
#include "report/objects/frCrossForm.h"
#include "report/objects/frObjects.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frDataset.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <map>

// Set from outside this unit. While it is empty ShowEditor does nothing.
std::function<void(TfrCrossView*)> frCrossEditor;
// Gets a working copy of the dictionary lines; returning true makes them the object's dictionary.
std::function<bool(TfrCrossView*, TStringList* Lines)> frCrossDictionaryEditor;

namespace {

// Each entry pairs by index with the one in TemplateOffsets, so the two arrays must keep the same
// order and length.
const char* const TemplateRoles[] = {"ColumnHeaderMemo", "ColumnTotalMemo", "GrandColumnTotalMemo",
                                     "RowHeaderMemo",    "CellMemo",        "RowTotalMemo",
                                     "GrandRowTotalMemo"};

// Where Draw shows each template memo inside the object.
const TPoint TemplateOffsets[] = {{92, 8}, {176, 8}, {260, 8}, {8, 28}, {92, 28}, {8, 48}, {8, 68}};

// Captions 55600..55604, loaded by the constructor.
AnsiString GrandTotalText, TotalText, TotalOfText, CellText, HeaderText;

// Made at start-up, freed at shut-down (not at exit: the drawing layer's
// handles may be gone by then).
TBitmap* ButtonPicture = nullptr;

// One chain of cross-tabs per report: the report's own four handlers are kept
// while any cross-tab of it lives and run after the cross-tabs' handlers.
struct TChain {
    // Join appends and the event handlers walk this backwards, which gives newest first.
    std::vector<TfrCrossView*> Views; // oldest first
    std::function<void()> SavedBuild;
    TEnterRectEvent SavedBeforePrint;
    TPrintColumnEvent SavedPrintColumn;
    TEndDocEvent SavedEndDoc;
    // Told when the report goes first: its cross-tabs then forget it.
    std::shared_ptr<TComponent> Watch;
};
// Made on first use. The key is the report's address, so an entry has to go before the report
// does: Leave erases it with the last cross-tab, TReportWatch when the report is freed first.
std::map<TfrReport*, TChain>& Chains() {
    static std::map<TfrReport*, TChain> Map;
    return Map;
}

// Forgets a report that is freed while cross-tabs made for it live on (a
// copy kept elsewhere): they no longer reach it.
class TReportWatch : public TComponent {
    K_CLASS(TReportWatch, TComponent)
public:
    explicit TReportWatch(TfrReport* AReport) : TComponent(nullptr), FReport(AReport) {
        // Asks the report to call Notification below when it is freed.
        AReport->FreeNotification(this);
    }
    // Reacts only to the removal of the watched report; notices about other components stop at the
    // test below.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation != opRemove || AComponent != FReport) return;
        auto It = Chains().find(FReport);
        if (It == Chains().end()) return;
        // The chain holds this watch: it is kept until the next change.
        Orphans().push_back(It->second.Watch);
        // With Report null the destructor skips Leave, so a cross-tab that outlives its report
        // does not touch it again.
        for (TfrCrossView* V : It->second.Views)
            V->Report = nullptr;
        Chains().erase(It);
    }
    // Holds watches whose chain was erased from inside their own Notification. Dropping the last
    // reference there would destroy the object while its method still runs; Leave empties the list
    // later.
    static std::vector<std::shared_ptr<TComponent>>& Orphans() {
        static std::vector<std::shared_ptr<TComponent>> List;
        return List;
    }

private:
    TfrReport* FReport;
};

// Adds View to R's chain. Only the first cross-tab of a report saves and replaces the handlers;
// later ones just extend the list. With Cross1 and then Cross2 joined, an event runs Cross2,
// Cross1 and last the report's own handler.
void Join(TfrCrossView* View, TfrReport* R) {
    auto [It, Fresh] = Chains().try_emplace(R);
    TChain& C = It->second;
    if (Fresh) {
        C.Watch = std::make_shared<TReportWatch>(R);
        C.SavedBuild = R->CrossTabBuildHook;
        C.SavedBeforePrint = R->OnBeforePrint;
        C.SavedPrintColumn = R->OnPrintColumn;
        C.SavedEndDoc = R->OnEndDoc;
        // Newest first, then the report's own handler, as chained handlers run.
        R->CrossTabBuildHook = [R] {
            // Works on a copy, so the list being walked stays unchanged if a build makes or frees
            // a cross-tab. The lambda captures R rather than the chain and looks the chain up at
            // each call.
            TChain Copy = Chains()[R];
            for (auto V = Copy.Views.rbegin(); V != Copy.Views.rend(); ++V)
                (*V)->CrossTabBuild();
            if (Copy.SavedBuild) Copy.SavedBuild();
        };
        R->OnBeforePrint = TEnterRectEvent([R](TStringList* Memo, TfrView* V) {
            TChain& Ch = Chains()[R];
            // The list and the saved handler are copied before any call, so nothing below reads
            // the chain again once the cross-tabs' code has run.
            std::vector<TfrCrossView*> Views = Ch.Views;
            TEnterRectEvent Saved = Ch.SavedBeforePrint;
            for (auto It2 = Views.rbegin(); It2 != Views.rend(); ++It2)
                (*It2)->BeforePrint(Memo, V);
            if (Saved) Saved(Memo, V);
        });
        // Width is passed by reference through every cross-tab and then to the report's own
        // handler, so each sees what the one before it left and the report's handler has the last
        // word.
        R->OnPrintColumn = TPrintColumnEvent([R](Integer ColNo, Integer& Width) {
            TChain& Ch = Chains()[R];
            std::vector<TfrCrossView*> Views = Ch.Views;
            TPrintColumnEvent Saved = Ch.SavedPrintColumn;
            for (auto It2 = Views.rbegin(); It2 != Views.rend(); ++It2)
                (*It2)->PrintColumn(ColNo, Width);
            if (Saved) Saved(ColNo, Width);
        });
        R->OnEndDoc = TEndDocEvent([R] {
            TChain& Ch = Chains()[R];
            std::vector<TfrCrossView*> Views = Ch.Views;
            TEndDocEvent Saved = Ch.SavedEndDoc;
            for (auto It2 = Views.rbegin(); It2 != Views.rend(); ++It2)
                (*It2)->EndDoc();
            if (Saved) Saved();
        });
    }
    C.Views.push_back(View);
}

// Takes View off the chain. While other cross-tabs remain, the replaced handlers stay in place;
// when the last one goes, the report gets back the handlers it had when the first one joined.
void Leave(TfrCrossView* View, TfrReport* R) {
    auto It = Chains().find(R);
    if (It == Chains().end()) return;
    TChain& C = It->second;
    C.Views.erase(std::remove(C.Views.begin(), C.Views.end(), View), C.Views.end());
    if (!C.Views.empty()) return;
    R->CrossTabBuildHook = C.SavedBuild;
    R->OnBeforePrint = C.SavedBeforePrint;
    R->OnPrintColumn = C.SavedPrintColumn;
    R->OnEndDoc = C.SavedEndDoc;
    // Must come before the erase, which drops the chain's reference to the watch; the report would
    // otherwise keep a pointer to a freed component.
    R->RemoveFreeNotification(C.Watch.get());
    Chains().erase(It);
    TReportWatch::Orphans().clear();
}

} // namespace

// Finds the page by ObjectPage or, failing that, by searching the report's pages for this object.
// Gives null when neither works, and callers have to allow for that.
TfrPage* TfrCrossView::HoldingPage() const {
    if (auto* P = dynamic_cast<TfrPage*>(ObjectPage)) return P;
    // Objects read with their pages are not told their page: look for it.
    TfrPagesBase* Pages = Report ? Report->GetPages() : nullptr;
    for (Integer I = 0; Pages && I < Pages->GetCount(); ++I)
        if (auto* P = dynamic_cast<TfrPage*>(Pages->GetPage(I)))
            if (std::find(P->Objects.begin(), P->Objects.end(), this) != P->Objects.end()) return P;
    return nullptr;
}

// Returns a copy of the list, oldest first, and an empty one for a report without cross-tabs. It
// uses find because operator[] would add an empty chain, and Join would then not see a fresh entry
// and would install no handlers.
std::vector<TfrCrossView*> frCrossViewsOf(TfrReport* Report) {
    auto It = Chains().find(Report);
    return It == Chains().end() ? std::vector<TfrCrossView*>{} : It->second.Views;
}

TfrCrossView::TfrCrossView() {
    Kind = gtAddIn;
    BaseName = "Cross";
    Flags |= flOnePerPage | flDontUndo;
    FrameTyp = 15;
    Restrictions = 17;
    Width = 348;
    Height = 94;
    Visible = 0;
    Dictionary = new TStringList;
    // These captions are shared by all cross-tabs and loaded again by each new one.
    GrandTotalText = LoadReportString(55600);
    TotalText = LoadReportString(55601);
    TotalOfText = LoadReportString(55602);
    CellText = LoadReportString(55603);
    HeaderText = LoadReportString(55604);
    // The object belongs to whichever report is current at this moment; with none it joins no
    // chain.
    Report = CurReport;
    if (Report) Join(this, Report);
}

// Leaves the chain first, so the report's events no longer reach an object being taken apart. The
// name must still be intact here, since the template memos are found by it.
TfrCrossView::~TfrCrossView() {
    if (Report) Leave(this, Report);
    // The template memos go with the object.
    if (TfrPage* P = HoldingPage()) {
        for (const char* Role : TemplateRoles) {
            AnsiString N = AnsiString(Role) + Name;
            for (size_t I = 0; I < P->Objects.size(); ++I)
                if (P->Objects[I] != this && AnsiSameText(P->Objects[I]->Name, N)) {
                    P->Delete(static_cast<Integer>(I));
                    // One memo is deleted per role; the search for the next role starts again from
                    // the front of the list.
                    break;
                }
        }
    }
    FreeBuild();
    delete Dictionary;
}

// Drops the results of a build. The data set pointers are nulled so that a second call does no
// harm, and clearing LongNames makes the star names of DisplayName start from one star again.
void TfrCrossView::FreeBuild() {
    Engine.reset();
    ColumnWidths.reset();
    HeaderRowHeights.reset();
    HeaderBreakColumns.reset();
    LongNames.reset();
    delete RowDataSet;
    RowDataSet = nullptr;
    delete ColumnDataSet;
    ColumnDataSet = nullptr;
}

void TfrCrossView::DefineProperties() {
    inherited::DefineProperties();
    AddProperty("InternalFrame", frdtBoolean);
    AddProperty("RepeatCaptions", frdtBoolean);
    AddProperty("ShowHeader", frdtBoolean);
    AddProperty("ShowGrandTotal", frdtBoolean);
    AddProperty("DataWidth", frdtInteger);
    AddProperty("HeaderWidth", frdtInteger);
    // The field names are filled into the object's own dictionary before the copy is made, so they
    // stay even if the editor returns false. Only the edits depend on its answer.
    AddProperty("Dictionary", frdtHasEditor | frdtOneObject, [this](TObject*) {
        frFillCrossDictionary(this);
        auto Lines = std::make_unique<TStringList>();
        Lines->Assign(Dictionary);
        if (frCrossDictionaryEditor && frCrossDictionaryEditor(this, Lines.get()))
            Dictionary->Assign(Lines.get());
    });
    AddProperty("MaxNameLen", frdtInteger);
    AddProperty("DataCaption", frdtString);
    // The template memos are looked up by role plus this object's name, so a rename that left them
    // alone would cut the object off from them.
    DelProperty("Name");
}

// The name is matched without regard to case, after the inherited class has had its turn.
void TfrCrossView::SetPropValue(const AnsiString& AName, const Variant& Value) {
    inherited::SetPropValue(AName, Value);
    AnsiString N = UpperCase(AName);
    if (N == "INTERNALFRAME")
        InternalFrame = Value.AsBoolean();
    else if (N == "REPEATCAPTIONS")
        RepeatCaptions = Value.AsBoolean();
    else if (N == "SHOWHEADER")
        ShowHeader = Value.AsBoolean();
    else if (N == "SHOWGRANDTOTAL")
        ShowGrandTotal = Value.AsBoolean();
    else if (N == "DATAWIDTH")
        DataWidth = Value.AsInteger();
    else if (N == "HEADERWIDTH")
        HeaderWidth = Value.AsInteger();
    else if (N == "MAXNAMELEN")
        MaxNameLen = Value.AsInteger();
    else if (N == "DATACAPTION")
        DataCaption = VarToStr(Value);
}

// An inherited value wins; the names below are tried only when that value is empty or null.
Variant TfrCrossView::GetPropValue(const AnsiString& AName) {
    Variant Result = inherited::GetPropValue(AName);
    if (!VarIsEmpty(Result) && !VarIsNull(Result)) return Result;
    AnsiString N = UpperCase(AName);
    if (N == "INTERNALFRAME") return Variant(InternalFrame);
    if (N == "REPEATCAPTIONS") return Variant(RepeatCaptions);
    if (N == "SHOWHEADER") return Variant(ShowHeader);
    if (N == "SHOWGRANDTOTAL") return Variant(ShowGrandTotal);
    if (N == "DATAWIDTH") return Variant(DataWidth);
    if (N == "HEADERWIDTH") return Variant(HeaderWidth);
    if (N == "MAXNAMELEN") return Variant(MaxNameLen);
    if (N == "DATACAPTION") return Variant(DataCaption);
    return Result;
}

// Reads the fields in exactly the order SaveToStream writes them. Revision 1 added the grand total
// flag and the two widths, revision 2 the dictionary and MaxNameLen, revision 3 DataCaption.
void TfrCrossView::LoadFromStream(TStream* Stream) {
    inherited::LoadFromStream(Stream);
    InternalFrame = ReadStreamByte(Stream) != 0;
    RepeatCaptions = ReadStreamByte(Stream) != 0;
    ShowHeader = ReadStreamByte(Stream) != 0;
    // Defaults for records too old to hold these fields. They are set before the revision tests,
    // so loading into a used object leaves no earlier values behind.
    ShowGrandTotal = true;
    DataWidth = HeaderWidth = -1;
    Dictionary->Clear();
    MaxNameLen = 100;
    DataCaption = "Data";
    if (RecordRevision >= 1) {
        ShowGrandTotal = ReadStreamByte(Stream) != 0;
        DataWidth = ReadStreamInteger(Stream);
        HeaderWidth = ReadStreamInteger(Stream);
    }
    if (RecordRevision >= 2) {
        // Read as the exact inverse of the joining below: a text ending in a
        // line break ends in an empty line, which a save writes back, so a
        // template saves the same bytes however often it is loaded.
        const AnsiString Text = ReadStreamString(Stream);
        Dictionary->SetText(Text);
        // For example, the lines "A=x" and "" are saved as "A=x" plus a line break. SetText gives
        // back one line from that, and this adds the second.
        if (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) Dictionary->Add("");
        MaxNameLen = ReadStreamInteger(Stream);
    }
    if (RecordRevision >= 3) DataCaption = ReadStreamString(Stream);
}

void TfrCrossView::SaveToStream(TStream* Stream) {
    // All fields are written without a test, so an object loaded from an older record is saved as
    // revision 3 too.
    RecordRevision = 3;
    inherited::SaveToStream(Stream);
    WriteStreamByte(Stream, InternalFrame ? 1 : 0);
    WriteStreamByte(Stream, RepeatCaptions ? 1 : 0);
    WriteStreamByte(Stream, ShowHeader ? 1 : 0);
    WriteStreamByte(Stream, ShowGrandTotal ? 1 : 0);
    WriteStreamInteger(Stream, DataWidth);
    WriteStreamInteger(Stream, HeaderWidth);
    AnsiString Lines;
    // Line breaks go between the lines, not after the last one; LoadFromStream relies on this.
    for (Integer I = 0; I < Dictionary->GetCount(); ++I)
        Lines += (I ? "\r\n" : "") + Dictionary->Get(I);
    WriteStreamString(Stream, Lines);
    WriteStreamInteger(Stream, MaxNameLen);
    WriteStreamString(Stream, DataCaption);
}

void TfrCrossView::ShowEditor() {
    if (frCrossEditor) frCrossEditor(this);
}

void TfrCrossView::DefinePopupMenu(TPopupMenu* Popup) {
    TfrView::DefinePopupMenu(Popup);
    auto Item = [&](Integer Id, bool& Field) {
        // The handler keeps a reference to the object's own member, so the object must outlive the
        // menu item. The restriction is tested at the click, not when the menu is built.
        frAddMenuCheck(Popup, LoadReportString(Id), Field, [this, &Field](bool On) {
            // A restricted object keeps its setting.
            if (!(Restrictions & frrfDontModify)) Field = On;
        });
    };
    Item(55605, RepeatCaptions);
    Item(55606, InternalFrame);
    Item(55607, ShowHeader);
}

// Looks up, say, "CellMemo" + "Cross1". Gives null without a page, without such an object, or when
// the object found is not a memo.
TfrMemoView* TfrCrossView::TemplateMemo(const AnsiString& Role) const {
    TfrPage* P = HoldingPage();
    if (!P) return nullptr;
    return dynamic_cast<TfrMemoView*>(P->FindObject(Role + Name));
}

// Makes the seven template memos once. Only the column header memo is looked for, on the page and
// in the whole report: if it exists, none is made, so another one deleted by hand does not come
// back.
void TfrCrossView::CreateTemplateMemos() {
    TfrPage* P = HoldingPage();
    AnsiString First = "ColumnHeaderMemo" + Name;
    if (!P || P->FindObject(First) || (Report && Report->FindObject(First))) return;
    for (const char* Role : TemplateRoles) {
        AnsiString R = Role;
        auto* M = dynamic_cast<TfrMemoView*>(CreateReportObject(gtMemo, ""));
        if (!M) continue;
        M->Name = R + Name;
        M->ObjectPage = P;
        M->SetBounds(0, 0, 80, RowHeight);
        // Hidden by default; Draw shows the memos for the moment it paints them.
        M->Visible = 0;
        M->Alignment = frtaCenter | frtaMiddle;
        M->FrameTyp = 15;
        M->Restrictions = 112;
        M->GetFont()->SetStyle(TFontStyles{fsBold});
        // The header text serves both header roles; the branches below replace it for totals and
        // cells.
        AnsiString Text = HeaderText;
        if (R == "ColumnTotalMemo" || R == "RowTotalMemo") {
            Text = TotalText;
            M->FillColor = 0xF5F5F5;
        } else if (R == "GrandColumnTotalMemo" || R == "GrandRowTotalMemo") {
            Text = GrandTotalText;
            M->FillColor = 0xC0C0C0;
        } else if (R == "CellMemo") {
            Text = CellText;
            M->Alignment = frtaRight;
            M->GetFont()->SetStyle(TFontStyles{});
        }
        M->Memo->SetText(Text);
        P->Objects.push_back(M);
    }
}

void TfrCrossView::Draw(TCanvas* ACanvas) {
    // A cross-tab just placed gets its templates the first time it is shown.
    CreateTemplateMemos();
    BeginDraw(ACanvas);
    CalcGaps();
    ShowBackground();
    ShowFrame();
    RestoreCoord();
    for (size_t I = 0; I < std::size(TemplateRoles); ++I)
        if (TfrMemoView* M = TemplateMemo(TemplateRoles[I])) {
            // The memo is moved into the object and made visible only for this call, then put
            // back, so painting does not change its stored place. With the object at 100, 50 the
            // cell memo is drawn at 192, 78.
            Integer L = M->Left, T = M->Top;
            Word V = M->Visible;
            M->Left = Left + TemplateOffsets[I].X;
            M->Top = Top + TemplateOffsets[I].Y;
            M->Visible = 0xFFFF;
            M->Draw(ACanvas);
            M->Left = L;
            M->Top = T;
            M->Visible = V;
        }
    BeginDraw(ACanvas);
    CalcGaps();
    if (ButtonPicture && !ButtonPicture->GetEmpty())
        ACanvas->Draw(Left + Width - 20, Top + Height - 20, ButtonPicture);
    RestoreCoord();
}

// Gives the dictionary's text for a field, or the field name if there is no entry or its value is
// empty. When abbreviating, a text longer than MaxNameLen becomes a run of stars: with a limit of
// 10, "CustomerName" (12) gives "*", the next different long text "**", and "CustomerName" again
// "*".
AnsiString TfrCrossView::DisplayName(const AnsiString& FieldName, bool Abbreviate) {
    AnsiString Shown = FieldName;
    Integer I = Dictionary->IndexOfName(FieldName);
    if (I >= 0 && !Dictionary->GetValueFromIndex(I).empty()) Shown = Dictionary->GetValueFromIndex(I);
    if (!Abbreviate || static_cast<Integer>(Shown.size()) <= MaxNameLen) return Shown;
    if (!LongNames) LongNames = std::make_unique<TStringList>();
    Integer K = LongNames->IndexOfName(Shown);
    if (K >= 0) return LongNames->GetValueFromIndex(K);
    AnsiString Stars(static_cast<size_t>(LongNames->GetCount()) + 1, '*');
    LongNames->Add(Shown + "=" + Stars);
    return Stars;
}

void frFillCrossDictionary(TfrCrossView* View) {
    if (View->Dictionary->GetCount() > 0) return;
    for (Integer Line = 1; Line <= 3 && Line < View->Memo->GetCount(); ++Line) {
        AnsiString Text = View->Memo->Get(Line);
        size_t Start = 0;
        while (Start < Text.size()) {
            size_t End = Text.find(';', Start);
            if (End == AnsiString::npos) End = Text.size();
            AnsiString N = Text.substr(Start, End - Start);
            // The third line's items are entered whole, including any function suffix, so they
            // must be looked up in that form.
            if (Line < 3) N = TfrCross::PureName(N);
            if (!N.empty()) View->Dictionary->Add(N + "=");
            Start = End + 1;
        }
    }
}

// Registers the dialogs and then the object class; frDoneCrossView undoes both.
void frInitCrossView() {
    frRegisterCrossForms();
    frRegisterAddIn(TfrCrossView::ClassRef(), "FR_CROSSVIEW", LoadReportString(55480), ButtonPicture);
}

void frDoneCrossView() {
    frUnregisterCrossForms();
    frUnregisterAddIn(TfrCrossView::ClassRef(), ButtonPicture);
    // The captions are emptied here; a cross-tab made later would load them again.
    GrandTotalText.clear();
    TotalText.clear();
    TotalOfText.clear();
    CellText.clear();
    HeaderText.clear();
}
