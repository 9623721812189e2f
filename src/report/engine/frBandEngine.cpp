// The band engine's page side: building the bands of a design page, the
// page loop, the data loop with groups, and page and column breaks.
#include "report/engine/frBandEngine.h"

#include "report/engine/AggregateFunctionsSplitter.h"
#include "report/engine/Interpretator.h"
#include "report/engine/ReportUtils.h"
#include "report/engine/frBandView.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frControl.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLineView.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frParser.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frProgress.h"
#include "report/engine/frReport.h"
#include "report/engine/frStdFunctionLibrary.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/List.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <map>

// State that outlives one page's build: where the last page stopped, whether it got its footer,
// whether the next page continues on it, and how many pages have already been reported as ended.
TfrBuildState frBuild;

namespace {

TfrReport* OutputReport() {
    return MasterReport;
}

bool StopRequested() {
    TfrReport* R = OutputReport();
    return R && R->StopRequested;
}

void Progress(Integer N) {
    // Without a master report these helpers do nothing or answer false or 0, so callers need no
    // test of their own.
    if (TfrReport* R = OutputReport()) R->ReportProgress(N);
}

Integer PreparedCount() {
    TfrReport* R = OutputReport();
    return R ? R->EMFPages->GetCount() : 0;
}

bool IsDataType(Byte T) {
    return T == btMasterData || T == btDetailData || T == btSubDetailData;
}

// Compiles Script in place. A compile error is no build error: the p-code
// compiled before it stays and runs, as the designer's editor has already
// told the user of the error when the script was written.
void CompileScript(TStrings* Script) {
    if (!Script || Script->GetCount() == 0 || !frInterpreter()) return;
    TStringList Errors;
    frInterpreter()->PrepareScript(Script, Script, &Errors);
}

} // namespace

// --- TfrBand -------------------------------------------------------------------

TfrBand::TfrBand(Byte AType, TfrPage* APage) : OwnerPage(APage), Typ(AType), Script(new TStringList) {}

TfrBand::~TfrBand() {
    // The chain is freed iteratively: a long chain must not recurse deeply.
    TfrBand* Next = NextBand;
    // Each band is cut out of the chain before it is deleted, so its own destructor finds no
    // successor to free.
    NextBand = nullptr;
    while (Next) {
        TfrBand* After = Next->NextBand;
        Next->NextBand = nullptr;
        delete Next;
        Next = After;
    }
    // CurBand is global and would otherwise point at freed memory.
    if (CurBand == this) CurBand = nullptr;
    ReleaseDataSets();
    delete Script;
}

TfrDataset* TfrBand::FindDataSet(const AnsiString& Name, bool& Owned) {
    Owned = false;
    if (Name.empty()) return nullptr;
    try {
        return GetReportDataSet(Name, Owned);
    } catch (const EClassNotFound&) {
        // A name that names nothing gives the band no data set.
        return nullptr;
    }
}

bool TfrBand::IsDataBand() const {
    return IsDataType(Typ);
}

void TfrBand::SetDataSource(const AnsiString& Text) {
    ReleaseDataSets();
    // For a group header the text is a grouping expression, not a data set's name. It is kept in
    // postfix form, which RunDataLevel calculates after each step to the next record.
    if (Typ == btGroupHeader) {
        ConditionPostfix = Text.empty() ? AnsiString() : frParser()->ConvertToPostfix(Text);
        return;
    }
    AnsiString Source = Trim(Text);
    // A ';' marks the "band=data set;" list of a cross data band, which InitReport takes apart
    // later; such text names no single data set.
    if (!Source.empty() && Source.find(';') == AnsiString::npos) DataSet = FindDataSet(Source, OwnsDataSet);
    auto* Report = CurReport;
    // A master data band without a data set of its own falls back on the report's. That one is
    // borrowed: nothing here sets OwnsDataSet, as releasing an owned data set deletes it.
    if (!DataSet && Typ == btMasterData && Report && Report->ReportType == rtSimple && Report->Dataset) {
        DataSet = Report->Dataset;
        DataSet->Init();
    }
}

void TfrBand::SetCrossDataSource(const AnsiString& Text) {
    ReleaseCrossDataSet();
    CrossDataSet = FindDataSet(Trim(Text), OwnsCrossDataSet);
}

namespace {

void Release(TfrDataset*& DataSet, bool& Owned) {
    if (!DataSet) return;
    TfrDataset* D = DataSet;
    // The band's pointer is cleared before Exit runs, so nothing can reach the data set through
    // the band while it shuts down. A borrowed data set is left with Exit alone.
    DataSet = nullptr;
    D->Exit();
    if (Owned) delete D;
    Owned = false;
}

} // namespace

void TfrBand::ReleaseDataSets() {
    ReleaseCrossDataSet();
    Release(DataSet, OwnsDataSet);
}

void TfrBand::ReleaseCrossDataSet() {
    Release(CrossDataSet, OwnsCrossDataSet);
}

bool BandInUse(const TfrBand* Band) {
    // PreparePage creates a band for every type, so a non-null pointer does not yet mean the
    // design has one. A band object does, or for btNone at least one object lying on no band.
    return Band && (Band->BandView || (Band->Typ == btNone && !Band->Objects.empty()));
}

TfrBand* ActiveBand() {
    return CurBand;
}

// --- Page preparation ----------------------------------------------------------

void TfrPage::PreparePage() {
    TfrReport* Report = OutputReport();
    const bool FinalOfTwo = Report && Report->FinalPass && Report->SavedTwoPass;
    if (PageType == ptDialog) {
        // Its form was shown in the first pass.
        if (!FinalOfTwo) ShowDialog();
        Initialized = true;
        return;
    }
    // The bands of the first pass are still there, because ReleaseBuild keeps them during that
    // pass. Building them again would make object positions relative a second time, so only texts,
    // data sets and the record count are rewound.
    if (FinalOfTwo && Initialized) {
        for (TfrView* V : Objects)
            if (auto* M = dynamic_cast<TfrMemoView*>(V)) M->LastText.clear();
        for (TfrBand* B : BandsByType)
            for (; B; B = B->NextBand)
                if (B->DataSet) B->DataSet->First();
        // The rows are counted again, or CURRENT# would go on from the first pass.
        RecordPos = 1;
        return;
    }
    // Every type gets an empty band, so later code can read BandsByType[T]->Flags or Height
    // without a null test. InitReport fills the first band of each type in place.
    for (Byte T = 0; T < frBandTypeCount; ++T)
        BandsByType[T] = new TfrBand(T, this);
    InitReport();
    RecordPos = 1;
    SubReportPlaying = false;
    ColumnPos = 1;
    Initialized = true;
}

// Builds a fresh form, moves the page's controls onto it, runs the page script and then shows the
// form modally. Script and form share the modal result, which tells in the end whether the report
// was cancelled.
void TfrPage::ShowDialog() {
    TfrReport* Report = OutputReport();
    CurPage = this;
    // An earlier form gives up its controls first, as it would otherwise take part in their new
    // placing.
    ReleaseDialog();
    Form = new TForm(nullptr);
    Integer Placed = 0;
    for (TfrView* V : Objects) {
        V->ObjectPage = this;
        auto* C = dynamic_cast<TfrControl*>(V);
        if (!C || !C->Control) continue;
        C->PlaceControl(Form);
        C->Control->SetVisible(V->Visible != 0);
        ++Placed;
    }
    auto RunPageScript = [&] {
        try {
            RunScript(Script);
        } catch (const Exception& E) {
            if (Report) Report->FormatCalcError(E);
        }
    };
    // With nothing to show, the script still runs, since it may set values the following pages
    // use.
    if (Placed == 0 || !Visible) {
        RunPageScript();
        return;
    }
    // The progress window gives way to the dialog while it is shown.
    TfrProgressForm* Progress = frProgressWindowIfMade();
    const bool ProgressShown = Progress && Progress->GetVisible();
    if (ProgressShown) Progress->SetVisible(false);
    ScopeGuard RestoreProgress([&] {
        if (ProgressShown) Progress->SetVisible(true);
    });
    Form->SetBorderStyle(BorderStyle == 2 ? bsSizeable : bsDialog);
    Form->SetCaption(Caption);
    Form->SetColor(TColor(Color));
    Form->SetBounds(Left, Top, Width, Height);
    Form->SetPosition(Position == 0 ? poDesigned : poScreenCenter);
    // Cleared before the script runs, so that a result found afterwards was set by the script.
    Form->SetModalResult(mrNone);
    RunPageScript();
    Integer Result = Form->GetModalResult();
    // A script that sets a modal result answers the dialog itself, and the form is not shown. A
    // requested stop skips it as well.
    if (Result == mrNone && !StopRequested()) Result = ShowDialogForm(Form);
    // Reached for a result from the script and from the user alike.
    if (Result == mrCancel && Report) Report->DialogCancelled = true;
}

void TfrPage::ReleaseDialog() {
    if (!Form) return;
    // The controls stay their objects': only the form goes.
    for (TfrView* V : Objects)
        if (auto* C = dynamic_cast<TfrControl*>(V); C && C->Control && C->Control->GetParent() == Form)
            C->Control->SetParent(nullptr);
    TForm* F = Form;
    // The member is cleared before Free, so the page does not refer to a form that is being
    // destroyed.
    Form = nullptr;
    F->Free();
}

// Turns the page's flat object list into linked bands. The order matters: cross bands claim
// objects first, horizontal bands then take objects by their Top, leftovers go to btNone, and the
// links between headers, data, footers, groups and children come last because they need the sorted
// chains. Free marks objects that no horizontal band has taken yet, InCross those already claimed
// by a cross band. Object positions are changed in place, so this must not run twice over the same
// positions.
void TfrPage::InitReport() {
    CurPage = this;
    std::vector<bool> Free(Objects.size(), false);
    std::map<TfrView*, TfrBand*> BandOf;
    TList* Hooks = TfrGlobals::Instance() ? TfrGlobals::Instance()->HookList : nullptr;
    for (size_t I = 0; I < Objects.size(); ++I) {
        TfrView* V = Objects[I];
        V->StreamMode = 1;
        if (auto* M = dynamic_cast<TfrMemoView*>(V)) {
            M->HighlightPostfix.clear();
            try {
                if (!M->HighlightCondition.empty())
                    M->HighlightPostfix = frParser()->ConvertToPostfix(M->HighlightCondition);
            } catch (const Exception&) {
                // A condition that does not convert fails at each use and
                // leaves the object plain.
            }
        }
        if ((V->Flags & flWantHook) && Hooks) Hooks->Add(V);
        // Band objects are excluded from the start, so a band cannot become the content of another
        // band.
        Free[I] = V->Kind != gtBand;
        V->ParentBand = nullptr;
        // Compiled before the bands copy their objects' scripts below, so the copies hold p-code.
        CompileScript(V->Script);
        if (auto* Sub = dynamic_cast<TfrSubReportView*>(V)) {
            TfrReport* Report = OutputReport();
            auto* Shown = Report
                              ? dynamic_cast<TfrPage*>(Report->GetPages()->GetPage(Sub->SubReportPageIndex))
                              : nullptr;
            // A page shown inside another is marked; if it is prepared after that, its bands take
            // no new-page or break flags. A sub-report pointing at its own page leaves it
            // unmarked.
            if (Shown && Shown != this) Shown->SkipPage = true;
        }
    }
    // Cross bands: each band object of a cross type sets the page's band of
    // that type, so of two objects of one type the later one is the band.
    for (TfrView* V : Objects) {
        auto* BV = dynamic_cast<TfrBandView*>(V);
        if (!BV || !BV->IsCross()) continue;
        TfrBand* C = BandsByType[BV->GetBandType()];
        // Remembered by object so that child and group links can find the band by name further
        // down.
        BandOf[BV] = C;
        C->BandView = BV;
        C->Script->Assign(BV->Script);
        C->Left = BV->Left;
        C->Width = BV->Width;
        C->Name = BV->Name;
        C->Flags = BV->Flags;
        C->Visible = BV->Visible != 0;
        C->SetDataSource(BV->DisplayFormatText);
    }
    // Then the cross bands take the free objects within their horizontal
    // extent, sub-reports too; x becomes relative to the cross band, and the
    // objects stay free. An object in two cross bands' extents goes with the
    // first only: its x can be relative to one band alone.
    std::vector<bool> InCross(Objects.size(), false);
    for (Byte T : {btCrossHeader, btCrossData, btCrossFooter}) {
        TfrBand* C = BandsByType[T];
        if (!C->BandView) continue;
        for (size_t I = 0; I < Objects.size(); ++I) {
            TfrView* O = Objects[I];
            if (!Free[I] || InCross[I]) continue;
            // Both edges must lie inside. For a cross band at 200 with width 80, an object at 210
            // with width 60 ends at 270, within 280, and its Left becomes 10.
            if (O->Left >= C->Left && O->Left + O->Width <= C->Left + C->Width) {
                O->Left -= C->Left;
                InCross[I] = true;
                C->Objects.push_back(O);
            }
        }
    }
    // Horizontal bands, each type's chain ordered by Top.
    for (Byte T = 0; T <= btChild; ++T) {
        if (T == btCrossHeader || T == btCrossData || T == btCrossFooter) continue;
        std::vector<TfrBand*> Chain;
        for (TfrView* V : Objects) {
            auto* BV = dynamic_cast<TfrBandView*>(V);
            if (!BV || BV->GetBandType() != T) continue;
            // The first object of a type fills the empty band PreparePage made; further ones add
            // bands of their own.
            TfrBand* B = Chain.empty() ? BandsByType[T] : new TfrBand(T, this);
            Chain.push_back(B);
            BandOf[BV] = B;
            B->Script->Assign(BV->Script);
            B->Top = BV->Top;
            B->Height = BV->Height;
            B->Left = BV->Left;
            B->Width = BV->Width;
            B->BandView = BV;
            B->Flags = BV->Flags;
            B->Visible = BV->Visible != 0;
            B->Name = BV->Name;
            B->ColumnNo = 1;
            B->SetDataSource(BV->DisplayFormatText);
            B->Stretched = BV->Flags & flStretched;
            B->PrintIfSubsetEmpty = BV->Flags & flBandPrintIfSubsetEmpty;
            B->PrintChildIfInvisible = BV->Flags & flBandPrintChildIfInvisible;
            if (!SkipPage) {
                B->FormNewPage = BV->Flags & flBandNewPageAfter;
                B->Breaked = BV->Flags & flBandBreaked;
            }
            for (size_t I = 0; I < Objects.size(); ++I) {
                TfrView* O = Objects[I];
                // Cross objects and sub-reports wait for the two loops that follow, which gives
                // the band's list its order: plain objects, cross objects, sub-reports.
                if (!Free[I] || InCross[I] || O->Kind == gtSubReport || O->ParentBand) continue;
                // The object's top edge alone decides, both limits included: a band at 100 with
                // height 50 takes tops from 100 to 150. An object on an edge shared by two bands
                // goes to the band handled first, by type and then by list order.
                if (O->Top >= B->Top && O->Top <= B->Top + B->Height) {
                    O->ParentBand = BV;
                    O->Top -= B->Top;
                    Free[I] = false;
                    B->Objects.push_back(O);
                }
            }
            // Objects of cross bands are shown with both bands; a sub-report
            // among them stays behind the plain objects, as the band's
            // output asks.
            for (size_t I = 0; I < Objects.size(); ++I) {
                TfrView* O = Objects[I];
                if (!Free[I] || !InCross[I]) continue;
                if (O->Top >= B->Top && O->Top <= B->Top + B->Height) {
                    // Top becomes relative to this band, while Left is already relative to the
                    // cross band. ParentBand stays null, unlike for the band's other objects.
                    O->Top -= B->Top;
                    Free[I] = false;
                    B->Objects.push_back(O);
                    B->CrossObjects = true;
                }
            }
            for (size_t I = 0; I < Objects.size(); ++I) {
                TfrView* O = Objects[I];
                if (!Free[I] || O->Kind != gtSubReport || O->ParentBand) continue;
                if (O->Top >= B->Top && O->Top <= B->Top + B->Height) {
                    O->ParentBand = BV;
                    O->Top -= B->Top;
                    Free[I] = false;
                    B->Objects.push_back(O);
                }
            }
        }
        if (Chain.empty()) continue;
        // Selection sort: equal tops keep their list order.
        for (size_t I = 0; I + 1 < Chain.size(); ++I) {
            size_t Min = I;
            for (size_t J = I + 1; J < Chain.size(); ++J)
                if (Chain[J]->Top < Chain[Min]->Top) Min = J;
            std::swap(Chain[I], Chain[Min]);
        }
        for (size_t I = 0; I < Chain.size(); ++I) {
            Chain[I]->PrevBand = I ? Chain[I - 1] : nullptr;
            Chain[I]->NextBand = I + 1 < Chain.size() ? Chain[I + 1] : nullptr;
        }
        // Sorting may have moved another band to the front. The array must hold the head, since
        // each walk along a type, and the freeing of its bands, starts there.
        BandsByType[T] = Chain.front();
        Chain.front()->ChainLast = Chain.back();
    }
    // What lies on no band, sub-reports included, goes with the page itself.
    for (size_t I = 0; I < Objects.size(); ++I)
        if (Free[I]) {
            // A cross band's object on no horizontal band keeps its page x.
            if (InCross[I])
                for (Byte T : {btCrossHeader, btCrossData, btCrossFooter}) {
                    auto& L = BandsByType[T]->Objects;
                    if (std::find(L.begin(), L.end(), Objects[I]) == L.end()) continue;
                    // Undoes the earlier subtraction: an object at 10 in a cross band at 200 goes
                    // back to 210 before it joins the page's own objects.
                    Objects[I]->Left += BandsByType[T]->Left;
                    L.erase(std::find(L.begin(), L.end(), Objects[I]));
                }
            BandsByType[btNone]->Objects.push_back(Objects[I]);
        }

    // Cross columns of their own: "band=data set;" entries of the cross data
    // band's source give the named horizontal bands their data sets.
    if (TfrBand* CD = BandsByType[btCrossData]; BandInUse(CD)) {
        // "Header1=Q1; Data1=Q2;" gives Header1 the source Q1 and Data1 the source Q2, blanks
        // around the names trimmed. Text after the last ';' is ignored, and so is an entry without
        // '='.
        const AnsiString List = CD->BandView->DisplayFormatText;
        for (size_t Start = 0, Semi; List.find(';') != AnsiString::npos && Start < List.size(); Start = Semi + 1) {
            Semi = List.find(';', Start);
            if (Semi == AnsiString::npos) break;
            const AnsiString Entry = List.substr(Start, Semi - Start);
            const size_t Eq = Entry.find('=');
            if (Eq == AnsiString::npos) continue;
            const AnsiString BandName = Trim(Entry.substr(0, Eq)), Source = Entry.substr(Eq + 1);
            for (Byte T = btMasterHeader; T <= btChild; ++T) {
                if (T == btCrossHeader || T == btCrossData || T == btCrossFooter) continue;
                for (TfrBand* B = BandsByType[T]; B && B->BandView; B = B->NextBand)
                    if (SameText(B->BandView->Name, BandName)) B->SetCrossDataSource(Source);
            }
        }
    }
    // Headers and footers of the data levels.
    for (Byte Data : {btMasterData, btDetailData, btSubDetailData}) {
        // Relies on the numbering of the band types: a level's header comes just before its data
        // type and its footer just after.
        for (TfrBand* H = BandsByType[Data - 1]; H && H->BandView; H = H->NextBand)
            for (TfrBand* D = BandsByType[Data]; D && D->BandView; D = D->NextBand)
                if (D->Top > H->Top + H->Height) {
                    // A header goes to the first data band starting below its bottom edge. Headers
                    // come in order of Top, so when two lie above the same data band, the upper
                    // one keeps the link.
                    if (!D->HeaderLink) D->HeaderLink = H;
                    break;
                }
        for (TfrBand* F = BandsByType[Data + 1]; F && F->BandView; F = F->NextBand) {
            TfrBand* Target = nullptr;
            for (TfrBand* D = BandsByType[Data]; D && D->BandView; D = D->NextBand) {
                // Stops at the first data band reaching below the footer's top, which leaves
                // Target on the last one that ends at or above it. A footer above all data bands
                // is not linked.
                if (D->Top + D->Height > F->Top) break;
                Target = D;
            }
            if (Target && !Target->FooterLink) Target->FooterLink = F;
        }
    }
    // Group footers pair with headers innermost first.
    std::vector<TfrBand*> Headers, Footers;
    for (TfrBand* B = BandsByType[btGroupHeader]; B && B->BandView; B = B->NextBand)
        Headers.push_back(B);
    for (TfrBand* B = BandsByType[btGroupFooter]; B && B->BandView; B = B->NextBand)
        Footers.push_back(B);
    // Headers G1, G2 and footers F1, F2 in order of Top pair as G2 with F1 and G1 with F2. If
    // there are fewer footers than headers, the outer headers go without.
    for (size_t I = 0; I < Headers.size() && I < Footers.size(); ++I)
        Headers[Headers.size() - 1 - I]->FooterLink = Footers[I];
    // Child bands; a name that names no band leaves the link empty.
    for (auto& [View, B] : BandOf) {
        auto* BV = static_cast<TfrBandView*>(View);
        if (BV->ChildBand.empty()) continue;
        for (auto& [Other, C] : BandOf)
            if (SameText(Other->Name, BV->ChildBand)) {
                B->ChildBandRef = C;
                break;
            }
    }
    // Groups belong to the data band their Master names (the master data band when empty).
    if (BandInUse(BandsByType[btMasterData])) {
        for (TfrBand* G : Headers) {
            const AnsiString& Master = G->BandView->Master;
            TfrBand* D = nullptr;
            if (Master.empty())
                D = BandsByType[btMasterData];
            else
                for (auto& [View, B] : BandOf)
                    if (SameText(View->Name, Master)) D = B;
            // A group whose Master names no band is left out of the data loop.
            if (!D) continue;
            if (!D->GroupFirst)
                D->GroupFirst = G;
            else
                D->GroupLast->GroupNext = G;
            D->GroupLast = G;
        }
    }
    // Keeps the division below from dividing by zero. Three columns between margins 0 and 700 with
    // a gap of 20 are (700 - 2 * 20) / 3 = 220 wide.
    if (Columns < 1) Columns = 1;
    // Any count and gap a page was given must not overflow: the quotient
    // is within the page's integers again.
    ColumnWidth = Integer((Int64(RightMargin()) - LeftMargin() - Int64(Columns - 1) * ColumnGap) / Columns);
    // A page without a footer band reserves no height for one.
    PageFooterHeight = BandInUse(BandsByType[btPageFooter]) ? BandsByType[btPageFooter]->Height : 0;
}

// Works in two parts: first it notes the data set and field behind objects whose text begins with
// a bracketed reference, then it calculates the aggregate calls once with CollectAggregates
// switched on. It needs the bands, parents and compiled scripts that InitReport leaves behind.
void TfrPage::BindObjectData() {
    TfrReport* Report = OutputReport();
    if (!Report || PageType != ptReport) return;
    for (TfrView* V : Objects) {
        // Old bindings are dropped first, so an object that does not qualify below ends up with
        // none.
        V->BlobDataSet = nullptr;
        V->BlobFieldName.clear();
        if (V->Memo->GetCount() == 0) continue;
        const AnsiString Line = V->Memo->Get(0);
        auto* Memo = dynamic_cast<TfrMemoView*>(V);
        // At least one character must stand between the brackets, so "[]" is passed over.
        if (Line.size() <= 2 || Line[0] != '[' || (Memo && (Memo->Flags & flTextOnly))) continue;
        const size_t Close = Line.rfind(']');
        if (Close == AnsiString::npos || Close < 1) continue;
        // "[Customers.Photo]" gives Customers.Photo. Searching for the last ']' keeps nested
        // brackets inside the reference.
        const AnsiString Reference = Line.substr(1, Close - 1);
        // The object's own band is made current before the reference is resolved. BandView is
        // tested for null as well, or an object without a parent would match an empty band.
        CurBand = nullptr;
        for (TfrBand* B : BandsByType)
            for (; B; B = B->NextBand)
                if (B->BandView && B->BandView == V->ParentBand) CurBand = B;
        TDataSet* DataSet = nullptr;
        AnsiString Field;
        // A variable or an alias the dictionary resolves names the field it
        // cached; the dictionary's own resolution stands, field or none.
        if (TfrDataDictionary* Dictionary = Report->Dictionary; Dictionary->IsVariable(Reference)) {
            Integer Index;
            if (Dictionary->Cache->Find(Reference, Index)) {
                const auto* Item = static_cast<const TfrCacheItem*>(Dictionary->Cache->GetObject(Index));
                DataSet = Item->DataSet;
                Field = Item->DataField;
            }
        } else {
            // Without the default data set, a bare field name resolves to nothing and the object
            // stays unbound.
            DataSet = Report->UseDefaultDataSetName ? CurrentBandDataSet() : nullptr;
            try {
                ResolveDataSetField(Dictionary->RealNameOfAlias(Reference), DataSet, Field);
            } catch (const Exception&) {
                // One reference that cannot be resolved must not keep the remaining objects from
                // being bound.
                Field.clear();
            }
        }
        if (!Field.empty() && DataSet) {
            V->BlobDataSet = DataSet;
            V->BlobFieldName = Field;
        }
    }
    // Collect the aggregate calls of the bands that show a data band's values.
    CollectAggregates = true;
    // Runs on every way out, an exception included, so later calculations do not go on collecting.
    ScopeGuard Done([] {
        CollectAggregates = false;
        AggregateDataBand = nullptr;
    });
    // Indexed by Level. A detail footer is scanned for detail and sub-detail data but not for
    // master data.
    static const std::vector<Byte> Shown[4] = {
        {btPageFooter, btColumnFooter, btMasterFooter, btGroupFooter, btReportSummary},
        {btPageFooter, btColumnFooter, btMasterFooter, btDetailFooter, btGroupFooter, btReportSummary},
        {btPageFooter, btColumnFooter, btMasterFooter, btDetailFooter, btSubDetailFooter, btGroupFooter,
         btReportSummary},
        {btCrossFooter}};
    // Each object's calls are made with it active: a cross cell's aggregates
    // are kept per column, the others once per row.
    TfrView* const SavedView = CurView;
    ScopeGuard RestoreView([SavedView] { CurView = SavedView; });
    auto Scan = [&](TfrBand* B) {
        CurBand = B;
        // Splits one source into its calls and calculates each of them. The results are dropped:
        // the calls are made for what they register while CollectAggregates is set.
        auto Calculate = [&](TfrView* V, auto&& Split) {
            TStringList Calls;
            TAggregateFunctionsSplitter Splitter(&Calls, Report->Dictionary->Variables);
            Split(Splitter);
            CurView = V;
            for (Integer I = 0; I < Calls.GetCount(); ++I)
                frParser()->CalcExpression(Calls.Get(I));
        };
        // The band's script is scanned with no object active, then each object's text and script
        // with that object as CurView.
        Calculate(nullptr, [&](TAggregateFunctionsSplitter& S) { S.SplitScript(B->Script); });
        for (TfrView* V : B->Objects)
            Calculate(V, [&](TAggregateFunctionsSplitter& S) {
                // Memo text is searched for memo objects alone; other kinds contribute just their
                // scripts.
                if (dynamic_cast<TfrMemoView*>(V)) S.SplitMemo(V->Memo);
                S.SplitScript(V->Script);
            });
    };
    try {
        for (Integer Level = 0; Level < 4; ++Level) {
            // The fourth level: the cross data band, whose footer sums across the columns.
            const Byte DataType = Level < 3 ? Byte(btMasterData + 3 * Level) : Byte(btCrossData);
            for (TfrBand* D = BandsByType[DataType]; D && D->BandView; D = D->NextBand) {
                // The first band of a type is scanned even without a data set; a later one without
                // a data set ends the walk.
                if (D != BandsByType[DataType] && !D->DataSet) break;
                AggregateDataBand = D;
                for (Byte T : Shown[Level]) {
                    TfrBand* First = BandsByType[T];
                    if (!BandInUse(First)) continue;
                    std::vector<TfrBand*> Seen;
                    // Child bands are followed from the first band of the chain. Seen ends the
                    // walk when bands name each other as children in a circle.
                    for (TfrBand* C = First; C && std::find(Seen.begin(), Seen.end(), C) == Seen.end();
                         C = C->ChildBandRef) {
                        Seen.push_back(C);
                        Scan(C);
                    }
                    for (TfrBand* B = First->NextBand; B; B = B->NextBand)
                        Scan(B);
                }
            }
        }
    } catch (const Exception& E) {
        // The try block surrounds all levels, so the first error ends the collecting for the bands
        // that remain.
        Report->FormatCalcError(E);
    }
}

// --- Building one page -----------------------------------------------------------

void TfrPage::RunScript(TStrings* PageScript) {
    if (!PageScript || PageScript->GetCount() == 0 || !frInterpreter()) return;
    // The page keeps its source: it runs again on every page it builds.
    TStringList PCode;
    PCode.Assign(PageScript);
    CompileScript(&PCode);
    TfrView* SavedView = CurView;
    // A page script belongs to no object, so none is current while it runs; the guard puts the
    // former one back even after an exception.
    CurView = nullptr;
    ScopeGuard Restore([SavedView] { CurView = SavedView; });
    frInterpreter()->DoScript(&PCode);
}

void TfrPage::ShowBand(TfrBand* B) {
    if (!B) return;
    // In recording mode the band is noted for PlayBands instead of being shown, so one data loop
    // serves both ordinary pages and sub-reports.
    if (BuildMode == 1)
        AddPlayRecord(B, 0);
    else
        B->Output();
}

// Action 0 shows the band, 1 moves its data set to the first record, 2 steps to the next one.
void TfrPage::AddPlayRecord(TfrBand* B, Byte Action) {
    PlayList.push_back({B, Action});
}

void TfrPage::ClearPlayList() {
    PlayList.clear();
    PlayPosition = 0;
    SubReportPlaying = false;
}

// Replays what RunDataLevel recorded. True means the replay was interrupted before its end:
// PlayPosition stays on the current record, and the next call resumes there. False means the list
// is finished or a stop was requested.
bool TfrPage::PlayBands() {
    while (PlayPosition < PlayList.size()) {
        if (StopRequested()) return false;
        const TPlayRecord R = PlayList[PlayPosition];
        TfrBand* B = R.Band;
        switch (R.Action) {
        case 1:
            // Recording already ran through the data, so the replay has to move the data set
            // itself.
            if (B->DataSet) B->DataSet->First();
            ResetLineNo(B, 1);
            break;
        case 2:
            if (B->DataSet) B->DataSet->Next();
            ++RecordPos;
            ++B->LineThroughNo;
            ++B->LineNo;
            break;
        default:
            if (PendingBand) {
                TfrBand* Pending = PendingBand;
                // Cleared before the sub-reports go on, because they may set it again. If they do,
                // this record is not done yet and the caller gets control back.
                PendingBand = nullptr;
                Pending->OutputSubReports(true);
                if (PendingBand) return true;
                ++PlayPosition;
                continue;
            }
            if (B->Output()) return true;
            break;
        }
        ++PlayPosition;
    }
    return false;
}

void TfrPage::ShowBandNamed(const AnsiString& BandName) {
    for (TfrBand* First : BandsByType)
        for (TfrBand* B = First; B; B = B->NextBand)
            if (B->BandView && SameText(B->BandView->Name, BandName)) {
                // The first band of that name is shown and the search ends; a name that matches
                // nothing shows nothing.
                B->Output();
                return;
            }
}

void TfrPage::ResetLineNo(TfrBand* B, Integer Value) {
    // Called with optional links such as a group's FooterLink, hence the null test.
    if (!B) return;
    B->LineNo = Value;
    // Restarting the count also forgets the texts the band's memos showed last, so the new run
    // does not begin with a remembered text.
    for (TfrView* V : B->Objects)
        if (auto* M = dynamic_cast<TfrMemoView*>(V)) M->LastText.clear();
}

// Builds one design page. In recording mode it fills PlayList and leaves. Otherwise it starts a
// new prepared page or goes on where the last one stopped, shows title and headers, runs the data
// loop, then shows column footer and summary, and finally leaves the end position in frBuild for
// the page that follows.
void TfrPage::BuildPage() {
    TfrReport* Report = OutputReport();
    if (!Report) return;
    frBuild.ActivePage = this;
    if (!Report->PrintIfEmpty) {
        bool Empty = true;
        try {
            // The master data band decides alone. A band without a data set counts as not empty,
            // while a data set that raises an error counts as empty.
            TfrDataset* D = BandsByType[btMasterData]->DataSet;
            if (D) {
                D->First();
                Empty = D->Eof();
            } else {
                Empty = false;
            }
        } catch (...) {
            Empty = true;
        }
        if (Empty) {
            if (frBuild.Append) ++PageIndex;
            return;
        }
    }
    NoRepeatHeaders = false;
    CurPage = this;
    if (BuildMode == 1) {
        // A sub-report's page only records its data loop.
        ClearPlayList();
        LastLevel = 0;
        for (Integer L = 1; L <= 3; ++L)
            if (BandInUse(BandsByType[btMasterData + 3 * (L - 1)])) LastLevel = L;
        PendingBands.clear();
        // A manual build shows what it wants itself, a sub-report's page too.
        if (LastLevel > 0 && !Report->OnManualBuild) RunDataLevel(1);
        PreviousBand = nullptr;
        return;
    }
    RunScript(Script);
    // The page to continue on has no room left, so a new one is started behind the prepared pages.
    if (frBuild.Append && frBuild.PrevPageY == frBuild.PrevPageBottom) {
        frBuild.Append = false;
        frBuild.PrevFooter = false;
        PageIndex = PreparedCount();
    }
    // When the earlier design page already printed its footer, the space ends where that page's
    // did, not at the bottom margin.
    BottomY = frBuild.Append && frBuild.PrevFooter ? frBuild.PrevPageBottom : BottomMargin();
    ColumnNo = 0;
    OffsetX = LeftMargin();
    if (frBuild.Append) {
        CurY = frBuild.PrevPageY;
    } else {
        // The page must exist before a band is shown on it. Overlay and loose objects come first,
        // below nothing but the top margin.
        Report->EMFPages->Add(this);
        CurY = TopMargin();
        ShowBand(BandsByType[btOverlay]);
        ShowBand(BandsByType[btNone]);
    }
    BodyTopY = TopMargin();
    const bool Manual = bool(Report->OnManualBuild);
    if (!Manual) {
        const Integer Before = PageIndex;
        const Integer Untitled = CurY;
        ShowBand(BandsByType[btReportTitle]);
        // A title that broke the page has changed PageIndex, and NewPage has then shown the
        // headers already.
        if (PageIndex == Before) {
            const bool Titled = CurY != Untitled;
            TfrBand* PH = BandsByType[btPageHeader];
            if (BandInUse(PH) && (PH->Flags & flBandOnFirstPage)) ShowBand(PH);
            ShowBand(BandsByType[btColumnHeader]);
            // Headers alone leave the page empty for the bands below them.
            if (!frBuild.Append && !Titled) BodyTopY = CurY;
        }
        LastLevel = 0;
        for (Integer L = 1; L <= 3; ++L)
            if (BandInUse(BandsByType[btMasterData + 3 * (L - 1)])) LastLevel = L;
        PendingBands.clear();
        if (LastLevel > 0) RunDataLevel(1);
    }
    if (Manual) {
        Report->OnManualBuild(this);
    } else {
        // From here a page break shows no column footer and repeats no group headers, as the data
        // is finished.
        NoRepeatHeaders = true;
        ShowBand(BandsByType[btColumnFooter]);
        TfrBand* CF = BandsByType[btColumnFooter];
        const Integer SavedHeight = CF->Height;
        // The column footer is already out, so it counts with no height while the summary is
        // shown; the saved height serves later pages.
        CF->Height = 0;
        ShowBand(BandsByType[btReportSummary]);
        CF->Height = SavedHeight;
        NoRepeatHeaders = false;
    }
    frBuild.PrevPageY = CurY;
    frBuild.PrevPageBottom = BottomY;
    // Ending in a later column uses up the page's full height, whatever CurY says, so the next
    // design page does not start beside the columns.
    if (ColumnNo > 0) frBuild.PrevPageY = BottomMargin();
    ColumnNo = 0;
    OffsetX = LeftMargin();
    frBuild.PrevFooter = false;
    if (!Manual) {
        TfrBand* PF = BandsByType[btPageFooter];
        // A report's only page is both first and last, so the first-page flag is enough there.
        if ((PF->Flags & flBandOnLastPage) || (PageIndex == 0 && (PF->Flags & flBandOnFirstPage))) {
            const Word Saved = PF->Flags;
            // FinishPages leaves out the footer of page 0 unless this flag is set. It is forced
            // for this call and the real flags are put back after it.
            PF->Flags |= flBandOnFirstPage;
            frBuild.PrevFooter = BandInUse(PF);
            if (frBuild.PrevFooter) FinishPages();
            PF->Flags = Saved;
        }
    }
    // The last page, unless its footer already ended it. Showing the footer
    // already moved PageIndex past the last page: moved once more, a page
    // printed to this one would land on a page that does not exist.
    EndPage(PageIndex);
    if (!frBuild.PrevFooter) ++PageIndex;
    PreviousBand = nullptr;
}

// Runs the bands of one data level and calls itself for the next. Headers, group headers and rows
// are pushed to PendingBands and shown when a row of the deepest level is reached, so headings
// appear only above data that exists. With a header H, row M and a detail row D, the list grows to
// H, M, D before all three are shown in that order.
void TfrPage::RunDataLevel(Integer Level) {
    auto Push = [this](TfrBand* B) {
        if (B) PendingBands.push_back(B);
    };
    auto Flush = [this] {
        std::vector<TfrBand*> Bands;
        // Emptied before the first band is shown, so the list does not still hold bands that are
        // being printed.
        Bands.swap(PendingBands);
        for (TfrBand* B : Bands)
            if (BandInUse(B)) ShowBand(B);
    };
    for (TfrBand* B = BandsByType[btMasterData + 3 * (Level - 1)]; B && B->BandView; B = B->NextBand) {
        TfrDataset* D = B->DataSet;
        if (!D) continue;
        D->First();
        if (BuildMode == 1) {
            // Counters belong to the replay when recording, where action 1 resets them.
            AddPlayRecord(B, 1);
        } else {
            ResetLineNo(B, 1);
            B->LineThroughNo = 1;
        }
        std::vector<TfrBand*> Groups;
        for (TfrBand* G = B->GroupFirst; G; G = G->GroupNext) {
            Groups.push_back(G);
            // Groups start at 0 because opening a group adds 1; the first one is therefore number
            // 1.
            ResetLineNo(G, 0);
            G->LineThroughNo = 0;
        }
        // No records: nothing has been pushed yet, so neither header nor footer appears.
        if (D->Eof()) continue;
        Push(B->HeaderLink);
        for (TfrBand* G : Groups) {
            ++G->LineNo;
            ++G->LineThroughNo;
            Push(G);
        }
        // A footer starts afresh for each run of the loop, so a detail footer sums the rows of one
        // master record.
        if (B->FooterLink) B->FooterLink->ResetAggregates();
        while (!D->Eof() && !StopRequested()) {
            Push(B);
            // Such a row is shown at once, before it is known whether the level below has any
            // records.
            if (B->PrintIfSubsetEmpty) Flush();
            bool Printed = true;
            if (Level < LastLevel) {
                RunDataLevel(Level + 1);
                if (!PendingBands.empty()) {
                    if (B->PrintIfSubsetEmpty) {
                        Flush();
                    } else {
                        // Nothing below was printed, so the row itself is withdrawn. With H and M
                        // pending, M goes and H stays for the next row.
                        PendingBands.pop_back();
                        Printed = false;
                    }
                }
            } else {
                Flush();
            }
            // The step comes before the group test, which compares the next record's value with
            // the value of the open group.
            D->Next();
            bool AtEnd = false;
            for (size_t I = 0; I < Groups.size(); ++I) {
                TfrBand* G = Groups[I];
                // Groups are tested from the outside in. The first that breaks closes itself and
                // all groups inside it, so the inner ones need no test of their own.
                const bool Breaks = D->Eof() || !G->HasGroupValue ||
                                    frParser()->CalcPostfix(G->ConditionPostfix) != G->CurrentGroupValue;
                if (!Breaks) continue;
                bool SteppedBack = false;
                if (!D->Eof()) {
                    try {
                        // Footers belong to the group that just ended, so its last record is made
                        // current while they are shown.
                        D->Prior();
                        SteppedBack = true;
                    } catch (...) {
                        // The footers then show on the next group's first record.
                    }
                }
                // The test compares before the decrement: with 3 groups and a break at 1, J takes
                // the values 2 and 1, innermost footer first.
                for (size_t J = Groups.size(); J-- > I;) {
                    Push(Groups[J]->FooterLink);
                    ResetLineNo(Groups[J], 0);
                    ResetLineNo(Groups[J]->FooterLink, 0);
                }
                Flush();
                if (D->Eof()) {
                    AtEnd = true;
                    break;
                }
                // Returns to the first record of the new group; without it that record would be
                // printed as part of the old position.
                if (SteppedBack) D->Next();
                if (G->FormNewPage && G->Visible) NewPage();
                for (size_t J = I; J < Groups.size(); ++J) {
                    // LineNo was set to 0 while closing, so it restarts at 1. LineThroughNo was
                    // not, so it numbers the groups across the whole loop.
                    ++Groups[J]->LineNo;
                    ++Groups[J]->LineThroughNo;
                    Push(Groups[J]);
                }
                // The increment further down turns this 0 into 1 for the first row of the new
                // group.
                ResetLineNo(B, 0);
                break;
            }
            if (AtEnd) break;
            if (BuildMode == 1) {
                AddPlayRecord(B, 2);
            } else if (Printed) {
                // Withdrawn rows are not counted, which keeps the printed numbers without gaps.
                ++RecordPos;
                ++B->LineThroughNo;
                ++B->LineNo;
                // The break waits for a further record, so a new page is not started after the
                // last row.
                if (!D->Eof() && B->FormNewPage && B->Visible) NewPage();
            }
        }
        // Bands still pending mean that no row got out: the last of them, normally the level's
        // header, is dropped and the footer is skipped. Otherwise the footer closes the level.
        if (!PendingBands.empty())
            PendingBands.pop_back();
        else
            ShowBand(B->FooterLink);
    }
}

// --- Breaks --------------------------------------------------------------------

void TfrPage::NewPage() {
    TfrReport* Report = OutputReport();
    if (!Report) return;
    Progress(PageIndex + 1);
    // The counters tell bands shown from here that a break is under way; the guard lowers them
    // again if a band raises an error.
    ++NewPageDepth;
    ++BreakDepth;
    ScopeGuard Leave([this] {
        --NewPageDepth;
        --BreakDepth;
    });
    if (!NoRepeatHeaders) ShowBand(BandsByType[btColumnFooter]);
    FinishPages();
    // BuildPage may have taken the bottom of an earlier page. That limit does not apply to a fresh
    // page.
    BottomY = BottomMargin();
    Report->EMFPages->Add(this);
    frBuild.Append = false;
    // A band whose sub-report broke the page is still being shown: it goes
    // on there rather than starting its sub-report over.
    for (Byte T : {btOverlay, btNone})
        if (!BandsByType[T]->Outputting) ShowBand(BandsByType[T]);
    CurY = TopMargin();
    ShowBand(BandsByType[btPageHeader]);
    ShowBand(BandsByType[btColumnHeader]);
    // Taken after the headers, so the body starts below them and a page holding only headers
    // counts as empty.
    BodyTopY = CurY;
}

// Moves to the next column, or to a new page after the last, and repeats the headers that ask for
// it. B is the band that needed the room; it may be null.
void TfrPage::NewColumn(TfrBand* B) {
    ++BreakDepth;
    ScopeGuard Leave([this] { --BreakDepth; });
    // With 3 columns, ColumnNo 0 and 1 lead to the next column and 2 leads to a new page.
    if (ColumnNo < Columns - 1) {
        ShowBand(BandsByType[btColumnFooter]);
        ++ColumnNo;
        // Columns 220 wide with a gap of 20 start 240 apart.
        OffsetX += ColumnWidth + ColumnGap;
        CurY = ColumnTopY;
        ShowBand(BandsByType[btColumnHeader]);
        BodyTopY = CurY;
    } else {
        NewPage();
    }
    // Stops at B: when a group header itself caused the break, the headers outside it repeat and B
    // is left to its caller.
    for (TfrBand* G = BandsByType[btGroupHeader]; G && G->BandView && G != B; G = G->NextBand)
        if ((G->Flags & flBandRepeatHeader) && !NoRepeatHeaders) {
            // A repeated header opens no new group, so the sums gathered so far must survive it.
            G->KeepAggregates = true;
            ShowBand(G);
            G->KeepAggregates = false;
        }
    if (B && B->IsDataBand() && B->HeaderLink && (B->HeaderLink->Flags & flBandRepeatHeader))
        ShowBand(B->HeaderLink);
}

// Ends the prepared pages from PageIndex to the last one, each with its footer where one is due.
// With PageIndex 2 and 3 pages prepared, it ends page 2 and leaves PageIndex at 3, the index the
// next added page will have.
void TfrPage::FinishPages() {
    ++BreakDepth;
    ScopeGuard Leave([this] { --BreakDepth; });
    ColumnNo = 0;
    OffsetX = LeftMargin();
    TfrBand* PF = BandsByType[btPageFooter];
    // A first page without its footer is still ended.
    const bool Footer = PageIndex != 0 || (PF->Flags & flBandOnFirstPage);
    const Integer Count = PreparedCount();
    while (PageIndex < Count) {
        // A page being continued that already has its footer is stepped over, or the footer would
        // be printed twice.
        if (!(frBuild.Append && frBuild.PrevFooter)) {
            EndPage(PageIndex);
            if (Footer) ShowBand(PF);
        }
        ++PageIndex;
    }
    // Counted again rather than taken from Count, in case showing a footer changed the number of
    // prepared pages.
    PageIndex = PreparedCount();
}

void TfrPage::EndPage(Integer Index) {
    TfrReport* Report = OutputReport();
    // EndedPages is one past the highest page reported, so OnEndPage does not run twice for a
    // page: with EndedPages at 2, indexes 0 and 1 are refused and 2 goes through.
    if (!Report || Index < frBuild.EndedPages || Index >= PreparedCount()) return;
    // Raised before the handler runs, so a nested call for the same page returns at once.
    frBuild.EndedPages = Index + 1;
    if (Report->OnEndPage) Report->OnEndPage(Index);
}

void TfrPage::ReleaseBuild() {
    // After the first of two passes the bands stay, because PreparePage rewinds them for the
    // second instead of building them anew.
    if (frBuild.FirstPass) return;
    ReleaseDialog();
    for (TfrBand*& B : BandsByType) {
        // Deleting the head frees the whole chain of its type, along with the data sets the bands
        // own.
        delete B;
        B = nullptr;
    }
    PreviousBand = nullptr;
    PendingBands.clear();
    if (frBuild.ActivePage == this) frBuild.ActivePage = nullptr;
    // Makes the next PreparePage build new bands, as the array now holds null pointers.
    Initialized = false;
}
