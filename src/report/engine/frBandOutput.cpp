// Showing one band: its script, the breaks it asks for, the fit test,
// stretching and splitting, band columns, the output of its objects into the
// current prepared page, and the aggregate values data bands accumulate.
#include "report/engine/frBandEngine.h"

#include "report/engine/Interpretator.h"
#include "report/engine/frBandView.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLineView.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frParser.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frProgress.h"
#include "report/engine/frReport.h"
#include "report/engine/frStdFunctionLibrary.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/List.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

namespace {

TfrReport* OutputReport() {
    return MasterReport;
}

bool StopRequested() {
    TfrReport* R = OutputReport();
    return R && R->StopRequested;
}

bool IsFixed(Byte T) {
    return T == btPageFooter || T == btOverlay || T == btNone;
}

// Scripts reach the band's visibility through its band object.
bool BandVisible(const TfrBand* B) {
    return B->Visible;
}

Integer ColumnFooterHeight(TfrPage* P) {
    TfrBand* CF = P->Band(btColumnFooter);
    return BandInUse(CF) ? CF->Height : 0;
}

void NotifyHookObjects(TfrView* View) {
    TList* Hooks = TfrGlobals::Instance() ? TfrGlobals::Instance()->HookList : nullptr;
    if (!Hooks) return;
    for (Integer I = 0; I < Hooks->GetCount(); ++I)
        static_cast<TfrView*>(Hooks->Get(I))->OnHook(View);
}

// Fields of an aggregate key, separated by character 1.
std::vector<AnsiString> KeyFields(const AnsiString& Key) {
    std::vector<AnsiString> Fields;
    size_t Start = 0;
    for (size_t I = 0; I < Key.size(); ++I)
        if (Key[I] == '\1') {
            Fields.push_back(Key.substr(Start, I - Start));
            Start = I + 1;
        }
    return Fields;
}

// A key's fields after the column prefix (keys of bands that show cross
// objects begin with a column number).
bool HasColumnPrefix(const AnsiString& Key) {
    return !Key.empty() && Key[0] >= '0' && Key[0] <= '9';
}

std::vector<AnsiString> KeyBody(const AnsiString& Key) {
    std::vector<AnsiString> F = KeyFields(Key);
    if (HasColumnPrefix(Key) && !F.empty()) F.erase(F.begin());
    return F;
}

// Prints V shifted by (DX, DY) at the end of the current prepared page; its
// own place is restored whatever printing raises.
void PrintIntoPage(TfrReport* Report, TfrView* V, Integer DX, Integer DY) {
    auto* S = dynamic_cast<TfrStretcheable*>(V);
    const Byte Phase = S ? S->PrintPhase : 0;
    {
        const Integer SavedLeft = V->Left, SavedTop = V->Top;
        ScopeGuard Restore([&] {
            V->Left = SavedLeft;
            V->Top = SavedTop;
        });
        V->Left += DX;
        V->Top += DY;
        TMemoryStream* Stream = Report->EMFPages->GetPageInfo(PageIndex).Stream.get();
        Stream->Seek(Int64(0), soEnd);
        V->Print(Stream);
    }
    if (dynamic_cast<TfrMemoView*>(V) && Phase < 2) NotifyHookObjects(V);
}

// Set while a band is split: its objects print even in a first pass.
bool Splitting = false;

} // namespace

// --- Output ----------------------------------------------------------------------

bool TfrBand::Output() {
    TfrPage* P = OwnerPage;
    TfrReport* Report = OutputReport();
    const bool SavedBreaked = Breaked;
    // Bands shown by breaks inside this output hand the active band back.
    TfrBand* const SavedBand = CurBand;
    TfrView* const SavedView = CurView;
    CurView = BandView;
    CurBand = this;
    CalculatedHeight = -1;
    NewPageCount = NewColumnCount = 0;
    if (Report && Report->OnBeginBand) Report->OnBeginBand(this);
    Outputting = true;
    bool Result = false;
    auto Finish = [&] {
        Outputting = false;
        if (Report && Report->OnEndBand) Report->OnEndBand(this);
        Breaked = SavedBreaked;
        CurBand = SavedBand;
        CurView = SavedView;
    };
    TfrBand* Prev = P->PreviousBand;
    if (Prev && Prev != this && BandInUse(Prev) && Prev->ColumnNo > 1) {
        P->OffsetX = Prev->ColumnStartX;
        P->CurY += Prev->Height;
    }
    KeepScriptY = false;
    try {
        if (!ScriptDone && Script->GetCount() && frInterpreter()) frInterpreter()->DoScript(Script);
    } catch (const Exception& E) {
        if (Report) Report->FormatCalcError(E);
    }
    ScriptDone = false;
    const Integer Y0 = P->CurY;
    if (StopRequested()) {
        Finish();
        return false;
    }
    if (P->BreakDepth == 0) {
        for (Integer I = 0; I < NewPageCount; ++I) {
            P->ColumnNo = P->Columns - 1;
            P->NewColumn(this);
        }
        for (Integer I = 0; I < NewColumnCount; ++I)
            P->NewColumn(this);
    }
    if (KeepScriptY) P->CurY = Y0;

    if (BandVisible(this)) {
        if (Typ == btColumnHeader) P->ColumnTopY = P->CurY;
        if (Typ == btPageFooter) Top = P->BottomY;
        if (BandInUse(this)) {
            CalculatedHeight = std::max(CalculatedHeight, Height);
            if (!IsFixed(Typ) && Typ != btColumnFooter) {
                const Integer H = MeasureHeight();
                // While a new page shows its bands nothing breaks again.
                if (P->NewPageDepth == 0 && P->CurY + H > P->BottomY && !Breaked) {
                    if (P->SkipPage) {
                        // A sub-report's page cannot break: its player continues
                        // on the next page. At the top of an empty page the band
                        // is shown there, cut off at the page's end, rather than
                        // passed on to page after page and lost.
                        if (P->CurY != P->BodyTopY) {
                            Finish();
                            return true;
                        }
                        Breaked = true;
                    } else if (P->BottomY - P->TopMargin() >= H || P->CurY != P->BodyTopY) {
                        // Headers above it leave the page empty all the same: a
                        // new page would only repeat them above the same band.
                        BreakIfNoRoom(0, 10000, false);
                        Result = true;
                        // Taller than the fresh page too: split instead of
                        // starting one empty page after another.
                        if (P->CurY + H > P->BottomY) Breaked = true;
                    } else {
                        Breaked = true;
                    }
                }
            }
            SubReportsDone = true;
            if (IsDataBand() && DataSet && NextBand && !NextBand->DataSet) {
                OutputContents();
                for (TfrBand* B = NextBand; B && !B->DataSet; B = B->NextBand)
                    if (BandVisible(B)) B->OutputContents();
            } else {
                OutputContents();
                // A child already on the current chain ends it: a band naming
                // itself or a loop of child bands is shown once.
                if (ChildBandRef && !ChildBandRef->Outputting) ChildBandRef->Output();
            }
            if (!IsDataBand() && Typ != btGroupHeader && Typ != btGroupFooter && FormNewPage && P->BreakDepth == 0)
                P->NewPage();
            Result = Result || !SubReportsDone;
        }
    } else {
        if (PrintChildIfInvisible && ChildBandRef && !ChildBandRef->Outputting) ChildBandRef->Output();
        if (IsDataBand()) AccumulateAggregates();
        Result = false;
    }
    if (!KeepAggregates) {
        if (Typ != btPageFooter || !Report || PageIndex == Report->EMFPages->GetCount() - 1)
            ResetAggregates();
    }
    Finish();
    return Result;
}

Integer TfrBand::MeasureHeight() {
    Integer H;
    if (IsDataBand() && NextBand && !NextBand->DataSet) {
        H = MeasureWithCross();
        for (TfrBand* B = NextBand; B && !B->DataSet; B = B->NextBand)
            H += B->MeasureWithCross();
    } else {
        H = Stretched ? MeasureWithCross() : Height;
    }
    CalculatedHeight = std::max(CalculatedHeight, H);
    return H;
}

TfrDataset* TfrBand::CrossColumns() const {
    TfrBand* CD = OwnerPage->Band(btCrossData);
    return CD && CD->DataSet ? CD->DataSet : CrossDataSet;
}

Integer TfrBand::MeasureWithCross() {
    Integer H = Height;
    TfrReport* Report = OutputReport();
    if (HasCrossObjects() && Typ != btPageFooter) {
        OwnerPage->ColumnPos = 1;
        if (Report) Report->BeginColumn(this);
        TfrDataset* D = BandInUse(OwnerPage->Band(btCrossData)) ? CrossColumns() : nullptr;
        if (D)
            for (D->First(); !D->Eof() && !StopRequested(); D->Next()) {
                Integer Width = 0;
                if (Report) Report->PrintColumn(OwnerPage->ColumnPos, Width);
                CalculatedHeight = MeasureObjects(true);
                ++OwnerPage->ColumnPos;
                H = std::max(H, CalculatedHeight);
            }
    } else {
        H = std::max(H, MeasureObjects(false));
    }
    CalculatedHeight = std::max(CalculatedHeight, H);
    return H;
}

Integer TfrBand::MeasureObjects(bool All) {
    CurBand = this;
    Integer H = Height;
    SavedHeights.clear();
    for (TfrView* V : Objects)
        SavedHeights.push_back(V->Height);
    for (TfrView* V : Objects) {
        auto* S = dynamic_cast<TfrStretcheable*>(V);
        if (!S || (!All && V->ParentBand != BandView)) continue;
        H = std::max(H, S->CalcHeight() + S->Top);
        if (All) S->PrintPhase = 0;
    }
    return H;
}

bool TfrBand::BreakIfNoRoom(Integer Y, Integer H, bool TestOnly) {
    if (Typ == btColumnFooter || OwnerPage->NewPageDepth > 0 || OwnerPage->SkipPage) return false;
    if (Int64(OwnerPage->BottomY) >= Int64(Y) + H + ColumnFooterHeight(OwnerPage)) return false;
    if (!TestOnly) OwnerPage->NewColumn(this);
    return true;
}

void TfrBand::ExtendObjects(Integer H) {
    SavedHeights.clear();
    for (TfrView* V : Objects)
        SavedHeights.push_back(V->Height);
    for (TfrView* V : Objects)
        if (dynamic_cast<TfrStretcheable*>(V) && (V->Flags & flStretched) && V->Height > 0)
            V->Height = H - V->Top;
}

void TfrBand::RestoreObjectHeights() {
    for (size_t I = 0; I < Objects.size() && I < SavedHeights.size(); ++I)
        Objects[I]->Height = SavedHeights[I];
}

namespace {

// Names the objects of a band shown whole at Top that reach past the end of
// its page.
void NoteCutOff(const TfrBand* B, const AnsiString& Text) {
    for (TfrView* V : B->Objects)
        if (Int64(B->Top) + V->Top + V->Height > B->OwnerPage->BottomY) frNoteClipped(V, Text);
}

} // namespace

void TfrBand::OutputContents() {
    if (!BandInUse(this)) return;
    TfrPage* P = OwnerPage;
    const Integer SavedTop = Top;
    const bool Fixed = IsFixed(Typ);
    bool TookOver = false;
    if (!Fixed) Top = P->CurY;
    // Cross cells print once for each column and are never split: a row of
    // them taller than the space left is shown whole at the top of a page,
    // cut off at its end, rather than split into parts that hold none of it.
    const bool Whole = Breaked && !Fixed && HasCrossObjects();
    const AnsiString CutOff = "Too tall: a row of cross-tab cells taller than an empty page is printed cut off at "
                              "the page's end";
    if (Stretched) {
        Integer H = CalculatedHeight;
        if (H < 0) H = MeasureHeight();
        ExtendObjects(H);
        StretchedHeight = H;
        if (!Breaked || (Whole && P->CurY != P->BodyTopY)) BreakIfNoRoom(Top, H, false);
        Top = P->CurY;
        if (Whole) NoteCutOff(this, CutOff);
        if (Breaked && !Whole) {
            OutputSplit();
            H = 0;
        } else {
            TookOver = OutputObjects();
            if (HasCrossObjects()) OutputCross();
        }
        RestoreObjectHeights();
        if (!TookOver) P->CurY += H;
    } else {
        if (!Fixed && (!Breaked || (Whole && P->CurY != P->BodyTopY))) {
            BreakIfNoRoom(Top, Height, false);
            Top = P->CurY;
        }
        if (Whole) NoteCutOff(this, CutOff);
        if (Breaked && !Whole) {
            StretchedHeight = std::max(CalculatedHeight, Height);
            OutputSplit();
        } else {
            TookOver = OutputObjects();
            if (HasCrossObjects()) OutputCross();
            if (!Fixed && !TookOver) P->CurY += Height;
        }
    }
    if (P->PreviousBand != this) ColumnNo = 1;
    P->PreviousBand = this;
    if (BandView && BandView->Columns > 1 && BandView->NewColumnAfter == 1) {
        if (ColumnNo == 1) ColumnStartX = P->OffsetX;
        ++ColumnNo;
        if (ColumnNo > BandView->Columns) {
            P->OffsetX = ColumnStartX;
            ColumnNo = 1;
        } else {
            P->OffsetX = (BandView->ColumnWidth + BandView->ColumnGap) * (ColumnNo - 1) + ColumnStartX;
            P->CurY -= std::max(CalculatedHeight, Height);
        }
    }
    Top = SavedTop;
    if (IsDataBand()) AccumulateAggregates();
}

bool TfrBand::OutputObjects() {
    TfrPage* P = OwnerPage;
    TfrReport* Report = OutputReport();
    for (size_t I = 0; I < Objects.size(); ++I) {
        TfrView* V = Objects[I];
        if (V->Kind == gtSubReport) {
            if (!V->Visible || !Report) continue;
            SubReportIndex = I;
            const Integer Y1 = P->CurY + (Height < 1 ? 0 : Height);
            const Integer Pages = Report->EMFPages->GetCount();
            StartSubReports();
            OutputSubReports();
            if (Report->EMFPages->GetCount() == Pages) P->CurY = std::max(P->CurY, Y1);
            CurPage = P;
            return true;
        }
        OutputObject(V);
        if (StopRequested()) break;
    }
    return false;
}

namespace {

TfrPage* SubReportPage(TfrView* V) {
    auto* Sub = dynamic_cast<TfrSubReportView*>(V);
    TfrReport* Report = OutputReport();
    if (!Sub || !Report) return nullptr;
    return dynamic_cast<TfrPage*>(Report->GetPages()->GetPage(Sub->SubReportPageIndex));
}

} // namespace

Integer TfrBand::CrossLeftOf(const TfrView* View) const {
    for (Byte T : {btCrossHeader, btCrossData, btCrossFooter})
        if (const TfrBand* C = OwnerPage->Band(T);
            C && std::find(C->Objects.begin(), C->Objects.end(), View) != C->Objects.end())
            return C->Left;
    return 0;
}

void TfrBand::StartSubReports() {
    TfrPage* P = OwnerPage;
    SubReportDone.assign(Objects.size(), true);
    SubReportStarted.assign(Objects.size(), false);
    for (size_t I = SubReportIndex; I < Objects.size(); ++I) {
        TfrView* V = Objects[I];
        TfrPage* SP = SubReportPage(V);
        // A page that is no built report page, or shows itself, directly or
        // through the sub-reports it is played by, has nothing to play.
        if (!V->Visible || !SP || SP == P || !SP->Initialized || SP->PageType != ptReport ||
            SP->SubReportPlaying)
            continue;
        SP->BuildMode = 1;
        SP->BuildPage();
        SP->BuildMode = 0;
        SP->SubReportPlaying = true;
        SubReportStarted[I] = true;
        SP->CurY = V->Top + Top;
        SP->BottomY = P->BottomY;
        SP->BodyTopY = P->BodyTopY;
        // A sub-report of a cross band keeps x relative to it: its page
        // plays once, where the object stands on the design page.
        SP->OffsetX = P->OffsetX + V->Left + CrossLeftOf(V);
        SP->UseMargins = P->UseMargins;
        SP->pgMargins = P->pgMargins;
        SP->ColumnNo = 0;
        SP->PlayPosition = 0;
        SubReportDone[I] = false;
    }
    P->PendingBand = nullptr;
}

namespace {

// How far the sub-reports of a band have played, those they passed on included.
size_t PlayProgress(const TfrBand* B) {
    size_t N = 0;
    for (size_t I = B->SubReportIndex; I < B->Objects.size() && I < B->SubReportDone.size(); ++I) {
        TfrPage* SP = SubReportPage(B->Objects[I]);
        if (!SP || B->SubReportDone[I]) continue;
        N += SP->PlayPosition;
        if (SP->PendingBand && SP->PendingBand != B) N += PlayProgress(SP->PendingBand);
    }
    return N;
}

Int64 PrintedBytes() {
    TfrReport* R = OutputReport();
    if (!R || PageIndex < 0 || PageIndex >= R->EMFPages->GetCount()) return 0;
    return R->EMFPages->GetPageInfo(PageIndex).Stream->GetSize();
}

} // namespace

void TfrBand::OutputSubReports(bool Continuing) {
    TfrPage* P = OwnerPage;
    // A continuation plays on the page its owner began after a break.
    bool First = !Continuing;
    bool Fresh = Continuing; // this round plays on a page the sub-reports began
    SubReportsDone = true;
    Integer YMax = P->CurY;
    while (!StopRequested()) {
        if (!First)
            for (size_t I = SubReportIndex; I < Objects.size(); ++I)
                if (TfrPage* SP = SubReportPage(Objects[I]); SP && !SubReportDone[I]) {
                    SP->CurY = P->CurY;
                    SP->BottomY = P->BottomY;
                    SP->BodyTopY = P->BodyTopY;
                }
        First = false;
        bool Done = true;
        YMax = P->CurY;
        const size_t Before = PlayProgress(this);
        const Int64 BytesBefore = PrintedBytes();
        for (size_t I = SubReportIndex; I < Objects.size(); ++I) {
            if (SubReportDone[I]) continue;
            TfrPage* SP = SubReportPage(Objects[I]);
            if (!SP) continue;
            if (SP->PlayBands()) {
                Done = false;
            } else {
                SubReportDone[I] = true;
                YMax = std::max(YMax, SP->CurY);
            }
        }
        if (Done) break;
        // A fresh page that takes nothing more would be followed by another.
        if (Fresh && PlayProgress(this) == Before && PrintedBytes() == BytesBefore) break;
        if (P->SkipPage) {
            // The sub-report that shows this page goes on with the rest.
            P->PendingBand = this;
            SubReportsDone = false;
            return;
        }
        if (TfrBand* A = ActiveBand()) A->ScriptDone = true;
        P->NewPage();
        Fresh = true;
    }
    // Only the pages played here: one skipped is still played further out.
    for (size_t I = SubReportIndex; I < Objects.size() && I < SubReportStarted.size(); ++I)
        if (TfrPage* SP = SubReportPage(Objects[I]); SP && SubReportStarted[I]) SP->ClearPlayList();
    P->CurY += std::max(CalculatedHeight, YMax - P->CurY);
    P->PendingBand = nullptr;
}

void TfrBand::OutputObject(TfrView* V) {
    TfrPage* P = OwnerPage;
    TfrReport* Report = OutputReport();
    CurPage = P;
    CurBand = this;
    if (V->ParentBand != BandView) return;
    try {
        if (Splitting || !frBuild.FirstPass) {
            if (!Report || PageIndex < 0 || PageIndex >= Report->EMFPages->GetCount()) return;
            PrintIntoPage(Report, V, P->OffsetX - P->LeftMargin(), Top);
        } else {
            CurView = V;
            auto* M = dynamic_cast<TfrMemoView*>(V);
            if (!(M && M->PrintPhase != 0) && V->Script->GetCount() && frInterpreter())
                frInterpreter()->DoScript(V->Script);
        }
    } catch (const Exception& E) {
        if (Report) Report->FormatCalcError(E);
    }
}

void TfrBand::ShiftBelow(TfrView* View, Integer Amount) {
    for (TfrView* O : Objects)
        if (O != View && O->Top >= View->Top + View->Height && O->Left >= View->Left &&
            O->Left <= View->Left + View->Width)
            O->Top += Amount;
}

void TfrBand::OutputSplit() {
    TfrPage* P = OwnerPage;
    struct TRect4 {
        Integer Top, Height;
    };
    std::vector<TRect4> Saved;
    std::vector<bool> Marked(Objects.size(), true);
    for (TfrView* V : Objects) {
        V->Deferred = 0;
        Saved.push_back({V->Top, V->Height});
        if (V->BandAlign == baBottom) V->Top = CalculatedHeight - V->Height;
    }
    if (BreakIfNoRoom(Top, StretchedHeight, true)) {
        Splitting = true;
        bool Fresh = Top == P->BodyTopY;
        Integer Lowest = 0;
        for (;;) {
            const Integer B = P->BottomY - ColumnFooterHeight(P) - Top - 2;
            Lowest = 0;
            for (size_t I = 0; I < Objects.size(); ++I) {
                if (!Marked[I]) continue;
                TfrView* V = Objects[I];
                auto* S = dynamic_cast<TfrStretcheable*>(V);
                const Integer Y = V->Top, H = V->Height;
                if (Y >= 0 && Y < B) {
                    if (Y + H < B) {
                        OutputObject(V);
                        Marked[I] = false;
                        Lowest = std::max(Lowest, Y + H);
                    } else if (S) {
                        V->Height = B - Y + 1;
                        // At the top of an empty page the part takes a line
                        // even when none fits: no later page has more room.
                        S->TakeOneLine = Fresh && Y == 0;
                        ScopeGuard Plain([S] { S->TakeOneLine = S->TookLastLine = false; });
                        const Integer R = std::min(S->RemainHeight(), std::max(B - 1, 0));
                        if (S->MinHeight() < V->Height || S->TakeOneLine) {
                            S->PrintPhase = 2;
                            OutputObject(V);
                        }
                        V->Height = H;
                        if (S->TookLastLine) {
                            // Its last line filled the page: nothing is left
                            // for another one.
                            Marked[I] = false;
                            Lowest = std::max(Lowest, B);
                            continue;
                        }
                        ShiftBelow(V, R);
                        V->Height += R;
                    } else if (Y == 0 && Fresh) {
                        // Taller than a whole page and unable to stretch:
                        // printed once, clipped, rather than pushed on forever.
                        OutputObject(V);
                        Marked[I] = false;
                        Lowest = std::max(Lowest, std::min(H, B));
                    } else {
                        V->Top = B;
                    }
                } else if (Y < 0) {
                    if (!S) {
                        Marked[I] = false;
                        continue;
                    }
                    const Integer Bottom = Y + H;
                    // A rest begins at the top of the page the split started.
                    S->TakeOneLine = true;
                    ScopeGuard Plain([S] { S->TakeOneLine = S->TookLastLine = false; });
                    if (Bottom >= 0 && Bottom < B) {
                        V->Top = 0;
                        V->Height = Bottom;
                        S->PrintPhase = 2;
                        Marked[I] = false;
                        Lowest = std::max(Lowest, Bottom);
                        if (V->Flags & flStretched)
                            V->Deferred = 1;
                        else
                            OutputObject(V);
                    } else {
                        V->Top = 0;
                        V->Height = B;
                        S->PrintPhase = 2;
                        const Integer Left = S->RemainHeight();
                        const Integer R = std::min(Left, std::max(B - 1, 0));
                        OutputObject(V);
                        V->Top = Y;
                        V->Height = H;
                        if (Left >= B || S->TookLastLine) {
                            // Not a line of it fits an empty page, or its last
                            // line filled this one: this part is all it shows,
                            // rather than one empty page after another.
                            Marked[I] = false;
                            Lowest = std::max(Lowest, B);
                            continue;
                        }
                        ShiftBelow(V, R);
                        V->Height += R;
                    }
                }
            }
            if (StopRequested()) break;
            if (std::none_of(Marked.begin(), Marked.end(), [](bool M) { return M; })) break;
            if (B < 1) {
                // No room at all on a fresh page: what is left is printed as
                // it stands rather than carried on from page to page.
                for (size_t I = 0; I < Objects.size(); ++I)
                    if (Marked[I]) OutputObject(Objects[I]);
                break;
            }
            for (size_t I = 0; I < Objects.size(); ++I)
                if (Marked[I]) Objects[I]->Top -= B;
            BreakIfNoRoom(Top, 10000, false);
            Top = P->CurY;
            Fresh = true;
        }
        StretchedHeight = Lowest;
    } else {
        // A sub-report's page cannot break: what reaches past its end is
        // cut off there, and said.
        if (P->SkipPage)
            for (TfrView* V : Objects)
                if (V->ParentBand == BandView && Int64(Top) + V->Top + V->Height > P->BottomY)
                    frNoteClipped(V, "Too tall: a band of a sub-report taller than an empty page is printed "
                                     "cut off at the page's end");
        OutputObjects();
    }
    for (TfrView* V : Objects)
        if (V->Deferred) {
            V->Height = StretchedHeight;
            // A deferred rest stands at the top of its page.
            auto* S = dynamic_cast<TfrStretcheable*>(V);
            if (S) S->TakeOneLine = true;
            ScopeGuard Plain([S] {
                if (S) S->TakeOneLine = S->TookLastLine = false;
            });
            OutputObject(V);
            V->Deferred = 0;
        }
    Splitting = false;
    for (size_t I = 0; I < Objects.size(); ++I) {
        Objects[I]->Top = Saved[I].Top;
        Objects[I]->Height = Saved[I].Height;
    }
    P->CurY += StretchedHeight;
}

// --- Cross bands -----------------------------------------------------------------

void TfrBand::OutputCross() {
    if (Typ == btPageFooter) return;
    TfrPage* P = OwnerPage;
    TfrReport* Report = OutputReport();
    P->ColumnPos = 1;
    CrossX = 0;
    CrossStartPage = PageIndex;
    if (Report) Report->BeginColumn(this);
    TfrBand* CH = P->Band(btCrossHeader);
    TfrBand* CD = P->Band(btCrossData);
    TfrBand* CF = P->Band(btCrossFooter);
    auto RunScript = [](TfrBand* B) {
        CurView = B->BandView;
        CurBand = B;
        if (B->Script->GetCount() && frInterpreter()) frInterpreter()->DoScript(B->Script);
    };
    if (BandInUse(CH)) {
        RunScript(CH);
        OutputCrossCell(CH, this, CH->Left);
        CrossX = CH->Left + CH->Width;
    }
    if (TfrDataset* D = BandInUse(CD) ? CrossColumns() : nullptr) {
        if (CrossX == 0) CrossX = CD->Left;
        D->First();
        std::unique_ptr<TdeVuviDataset> Temporary;
        if (Typ == btMasterFooter && D->Eof()) {
            // A footer after the data: as many columns as the rows showed.
            Temporary = std::make_unique<TdeVuviDataset>();
            Temporary->RangeEnd = reCount;
            Temporary->RangeEndCount = frBuild.MostCrossColumns;
            Temporary->Init();
            D = Temporary.get();
            D->First();
        }
        while (!D->Eof() && !StopRequested()) {
            CurView = CD->BandView;
            if (Report) Report->PrintColumn(P->ColumnPos, CD->Width);
            RunScript(CD);
            CrossPageBreak(CD->Width);
            OutputCrossCell(CD, this, CrossX);
            CD->AccumulateAggregates();
            if (IsDataBand()) AccumulateAggregates(true);
            CrossX += CD->Width;
            ++P->ColumnPos;
            D->Next();
        }
        frBuild.MostCrossColumns = std::max(frBuild.MostCrossColumns, D->RecNo);
        if (Temporary) Temporary->Exit();
    }
    if (BandInUse(CF)) {
        if (CrossX == 0) CrossX = CF->Left;
        RunScript(CF);
        CrossPageBreak(CF->Width);
        OutputCrossCell(CF, this, CrossX);
        CF->ResetAggregates();
    }
    CurBand = this;
    CurView = BandView;
    PageIndex = CrossStartPage;
}

void TfrBand::CrossPageBreak(Integer W) {
    TfrPage* P = OwnerPage;
    TfrReport* Report = OutputReport();
    if (!Report || CrossX + W <= P->RightMargin()) return;
    CrossX = P->LeftMargin();
    ++PageIndex;
    if (PageIndex >= Report->EMFPages->GetCount()) {
        Report->EMFPages->Add(P);
        P->ShowBand(P->Band(btOverlay));
        TfrBand* PH = P->Band(btPageHeader);
        if (BandInUse(PH) && (CrossStartPage != 0 || (PH->Flags & flBandOnFirstPage))) {
            const Integer SavedY = P->CurY;
            P->CurY = P->TopMargin();
            P->ShowBand(PH);
            P->CurY = SavedY;
        }
        Report->ReportProgress(PageIndex + 1);
    }
    TfrBand* CH = P->Band(btCrossHeader);
    if (BandInUse(CH) && (CH->Flags & flBandRepeatHeader)) {
        OutputCrossCell(CH, this, P->LeftMargin());
        CrossX = P->LeftMargin() + CH->Width;
    }
}

void TfrBand::OutputCrossCell(TfrBand* Cross, TfrBand* Band, Integer X) {
    TfrReport* Report = OutputReport();
    CurBand = Cross;
    Cross->LineNo = Band->LineNo;
    Cross->LineThroughNo = Band->LineThroughNo;
    if (Cross->Typ == btCrossData) Cross->AggregateSource = Band;
    try {
        for (TfrView* V : Cross->Objects) {
            if (std::find(Band->Objects.begin(), Band->Objects.end(), V) == Band->Objects.end()) continue;
            // A sub-report only marks where its page plays (with the band's
            // own objects): nothing of it prints in a column.
            if (V->Kind == gtSubReport) continue;
            if (frBuild.FirstPass) {
                CurView = V;
                if (V->Script->GetCount() && frInterpreter()) frInterpreter()->DoScript(V->Script);
                continue;
            }
            if (!Report || PageIndex < 0 || PageIndex >= Report->EMFPages->GetCount()) break;
            PrintIntoPage(Report, V, X, Band->Top);
            V->ParentBand = Cross->BandView;
        }
    } catch (const Exception& E) {
        if (Report) Report->FormatCalcError(E);
    }
}

// --- Aggregates ------------------------------------------------------------------

void TfrBand::AddAggregate(const AnsiString& Key, const Variant& Initial) {
    for (TfrAggregateEntry& E : AggregateValues)
        if (E.Key == Key) {
            E.Value = Initial;
            E.HasValue = false;
            return;
        }
    AggregateValues.push_back({Key, Initial, false});
}

Variant TfrBand::GetAggregate(const AnsiString& Key) const {
    for (const TfrAggregateEntry& E : AggregateValues) {
        if (E.Key != Key) continue;
        const std::vector<AnsiString> F = KeyBody(Key);
        const Integer Kind = F.size() >= 2 && !F[1].empty() ? Byte(F[1][0]) : 0;
        if ((Kind == akMin || Kind == akMax) && !E.HasValue) return 0;
        if (Kind == akAvg) return AggregateRows ? Variant(E.Value.AsDouble() / AggregateRows) : Variant(0);
        return E.Value;
    }
    return Null();
}

bool TfrBand::IsCrossCell(const TObject* View) const {
    if (!View) return false;
    for (Byte T : {btCrossHeader, btCrossData, btCrossFooter})
        if (const TfrBand* C = OwnerPage->Band(T);
            C && std::find(C->Objects.begin(), C->Objects.end(), View) != C->Objects.end())
            return true;
    return false;
}

void TfrBand::AccumulateAggregates(bool InColumn) {
    const bool Shown = BandVisible(this);
    TfrBand* const SavedBand = CurBand;
    CurBand = this;
    AnsiString LastExpression;
    Variant LastValue;
    bool HaveLast = false;
    // A cross column's call sums into that column's copies; the row's own
    // call sums the entries without a column, and counts the row.
    const bool Columns = InColumn && HasCrossObjects();
    const AnsiString Column = IntToStr(OwnerPage->ColumnPos);
    if (Columns) {
        // Each cross column sums into its own copy of the template entries.
        const size_t Count = AggregateValues.size();
        for (size_t I = 0; I < Count; ++I) {
            const AnsiString& Key = AggregateValues[I].Key;
            if (Key.size() < 2 || Key[0] != '0' || Key[1] != '\1') continue;
            const AnsiString Copy = Column + Key.substr(1);
            if (std::none_of(AggregateValues.begin(), AggregateValues.end(),
                             [&](const TfrAggregateEntry& E) { return E.Key == Copy; }))
                AggregateValues.push_back({Copy, 0, false});
        }
    }
    for (TfrAggregateEntry& E : AggregateValues) {
        if (HasColumnPrefix(E.Key)) {
            // Only this column's copies; template entries and other columns wait.
            if (!Columns || E.Key.compare(0, Column.size() + 1, Column + '\1') != 0) continue;
        } else if (Columns) {
            continue;
        }
        const std::vector<AnsiString> F = KeyBody(E.Key);
        if (F.size() < 4 || F[1].empty()) continue;
        const Integer Kind = Byte(F[1][0]);
        const bool AllRows = Trim(F.size() > 3 ? F[3] : AnsiString()) == "1";
        if (!Shown && !AllRows) continue;
        Variant V = 0;
        if (Kind != akCount) {
            if (HaveLast && LastExpression == F[2]) {
                V = LastValue;
            } else {
                V = F[2].empty() ? Variant(0) : frParser()->CalcExpression(F[2]);
                if (VarIsNull(V) || VarIsEmpty(V)) V = 0;
                LastExpression = F[2];
                LastValue = V;
                HaveLast = true;
            }
        }
        switch (Kind) {
        case akMin:
            if (!E.HasValue || V < E.Value) E.Value = V;
            E.HasValue = true;
            break;
        case akMax:
            if (!E.HasValue || V > E.Value) E.Value = V;
            E.HasValue = true;
            break;
        case akCount:
            E.Value = E.Value + Variant(1);
            break;
        default:
            E.Value = E.Value + V;
            break;
        }
    }
    if (!Columns) ++AggregateRows;
    CurBand = SavedBand;
}

void TfrBand::ResetAggregates() {
    if (Typ == btGroupHeader) {
        for (TfrBand* G = this; G; G = G->GroupNext) {
            G->CurrentGroupValue =
                G->ConditionPostfix.empty() ? Variant() : frParser()->CalcPostfix(G->ConditionPostfix);
            G->HasGroupValue = true;
        }
        return;
    }
    if (!AggregateSource) return;
    for (TfrAggregateEntry& E : AggregateSource->AggregateValues) {
        const std::vector<AnsiString> F = KeyBody(E.Key);
        if (F.empty() || !SameText(F[0], Name)) continue;
        E.Value = 0;
        E.HasValue = false;
    }
    AggregateSource->AggregateRows = 0;
}

// --- What the evaluator and the interpreter ask of the build ----------------------

namespace {

TfrPage* BuildPage() {
    if (auto* P = CurPage) return P;
    return frBuild.ActivePage;
}

bool BuildValue(const AnsiString& Name, Variant& Value) {
    TfrBand* B = ActiveBand();
    TfrPage* P = BuildPage();
    if (Name == "LINE#") {
        if (!B) return false;
        Value = B->LineNo;
    } else if (Name == "LINETHROUGH#") {
        if (!B) return false;
        Value = B->LineThroughNo;
    } else if (Name == "COLUMN#") {
        if (!P) return false;
        Value = P->ColumnPos;
    } else if (Name == "CURRENT#") {
        if (!P) return false;
        Value = P->RecordPos;
    } else if (Name == "CURY") {
        if (!P) return false;
        Value = P->CurY;
    } else if (Name == "FREESPACE") {
        if (!P) return false;
        Value = P->BottomY - P->CurY;
    } else if (Name == "PAGEHEIGHT") {
        if (!P) return false;
        Value = P->BottomY;
    } else if (Name == "PAGEWIDTH") {
        if (!P) return false;
        Value = P->RightMargin();
    } else {
        return false;
    }
    return true;
}

bool BuildProcedure(const AnsiString& Name, const Variant& P1) {
    TfrBand* B = ActiveBand();
    TfrPage* P = BuildPage();
    if (Name == "NEWPAGE") {
        if (B) ++B->NewPageCount;
    } else if (Name == "NEWCOLUMN") {
        if (B) ++B->NewColumnCount;
    } else if (Name == "SHOWBAND") {
        if (P && P->Initialized) P->ShowBandNamed(Trim(VarToStr(P1)));
    } else if (Name == "CURY") {
        // Held to the bounds of a template's geometry: the band placed there
        // adds its height to it.
        const Integer Y = frScriptGeometry("CurY", P1);
        if (B && (B->NewPageCount || B->NewColumnCount)) B->KeepScriptY = true;
        if (P) P->CurY = Y;
    } else if (Name == "MODALRESULT") {
        if (P && P->PageType == ptDialog && P->Form) P->Form->SetModalResult(P1.AsInteger());
    } else if (Name == "PROGRESS") {
        frProgressForm()->Label2->SetCaption(VarToStr(P1));
        Application->ProcessMessages();
    } else {
        return false;
    }
    return true;
}

void HandleAggregate(Integer Kind, const AnsiString& BandName, const AnsiString& Expression,
                     const AnsiString& Flag, Variant& Val) {
    TfrBand* A = ActiveBand();
    if (!A) return;
    if (CollectAggregates) {
        auto* D = dynamic_cast<TfrBand*>(AggregateDataBand);
        if (!D) return;
        AnsiString Name = Trim(BandName);
        if (Name.empty()) {
            Byte Over = 255;
            switch (A->Typ) {
            case btReportSummary:
            case btPageFooter:
            case btMasterFooter:
            case btGroupFooter:
                Over = btMasterData;
                break;
            case btDetailFooter:
                Over = btDetailData;
                break;
            case btSubDetailFooter:
                Over = btSubDetailData;
                break;
            case btCrossFooter:
                Over = btCrossData;
                break;
            default:
                break;
            }
            if (D->Typ != Over) return;
            Name = D->Name;
        }
        if (!SameText(Name, D->Name)) return;
        // A cross cell registers a template for the columns; the band's
        // other objects sum once per row.
        const AnsiString Prefix =
            A->HasCrossObjects() && A->IsCrossCell(CurView) ? AnsiString("0\1") : AnsiString();
        D->AddAggregate(Prefix + AggregateKey(A->Name, Kind, Expression, Flag), 0);
        A->AggregateSource = D;
        return;
    }
    if (!A->AggregateSource) return;
    if (A->Typ == btCrossData) {
        // A cell: the column's copy, in the list of the row's band.
        TfrBand* Row = A->AggregateSource;
        if (!Row->AggregateSource) return;
        const TfrPage* P = BuildPage();
        const AnsiString Key = IntToStr(P ? P->ColumnPos : 1) + '\1' + AggregateKey(Row->Name, Kind, Expression, Flag);
        Val = Row->AggregateSource->GetAggregate(Key);
        // A column no row reached has no copy yet: nothing summed.
        if (VarIsNull(Val)) Val = 0;
        return;
    }
    Val = A->AggregateSource->GetAggregate(AggregateKey(A->Name, Kind, Expression, Flag));
}

TDataSet* BandDataSet() {
    TfrBand* B = ActiveBand();
    auto* D = B ? dynamic_cast<TfrDBDataSet*>(B->DataSet) : nullptr;
    if (!D) return nullptr;
    try {
        return D->GetDataSet();
    } catch (const Exception&) {
        return nullptr;
    }
}

} // namespace

void InstallBandEngineHooks() {
    frBuildValue = BuildValue;
    frBuildProcedure = BuildProcedure;
    AggregateHandler = HandleAggregate;
    DefaultDataSet = BandDataSet;
}
