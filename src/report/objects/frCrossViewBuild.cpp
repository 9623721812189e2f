// The cross-tab object while a report is built: the engine, the generated
// bands and memos, measuring, and the before-print hook that fills each memo.
#include "report/objects/frCross.h"
#include "report/objects/frCrossView.h"

#include "report/engine/ReportUtils.h"
#include "report/engine/frBandEngine.h"
#include "report/engine/frBandView.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frVariables.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"

#include <algorithm>

namespace {

// Side bits that add up to a FrameTyp: 15 is the full frame, 5 is left and right, 13 is left,
// right and top.
constexpr Word FrRight = 1, FrBottom = 2, FrLeft = 4, FrTop = 8;

// Copies what a template gives a cell: never the frame sides, position, size
// or visibility.
void CopyStyle(TfrMemoView* To, const TfrMemoView* From) {
    // Without a template the memo keeps the style it had. Flags are replaced whole, which is why
    // FillMemo sets its word-wrap and auto-width bits again at its end.
    if (!From) return;
    To->Flags = From->Flags;
    To->FrameWidth = From->FrameWidth;
    To->FrameColor = From->FrameColor;
    To->FrameStyle = From->FrameStyle;
    To->FillColor = From->FillColor;
    To->DisplayFormat = From->DisplayFormat;
    To->DisplayFormatText = From->DisplayFormatText;
    To->GapX = From->GapX;
    To->GapY = From->GapY;
    To->Alignment = From->Alignment;
    To->HighlightFontStyle = From->HighlightFontStyle;
    To->HighlightFontColor = From->HighlightFontColor;
    To->HighlightColor = From->HighlightColor;
    To->HighlightCondition = From->HighlightCondition;
    To->LineSpacing = From->LineSpacing;
    To->CharSpacing = From->CharSpacing;
    To->GetFont()->Assign(From->GetFont());
}

bool AllDigits(const AnsiString& S) {
    // Empty text fails, so a bare "CrossMemo" or "CrossMemo@" does not count as generated.
    return !S.empty() && std::all_of(S.begin(), S.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// The part of a generated object's name before the cross-tab's name is one
// of the forms this object makes: the bands, and the memos "CrossMemo@i",
// "CrossMemo_j", "CrossMemo~j~k" and "CrossMemok".
bool IsGeneratedPrefix(const AnsiString& Prefix) {
    for (const char* Band : {"CrossHeader1", "CrossData1", "CrossHeader2", "CrossData2", "CrossFooter1"})
        if (Prefix == Band) return true;
    if (!Prefix.starts_with("CrossMemo")) return false;
    AnsiString Head = Prefix.substr(9);
    if (!Head.empty() && (Head[0] == '@' || Head[0] == '_')) return AllDigits(Head.substr(1));
    if (!Head.empty() && Head[0] == '~') {
        // For "~2~10" the second tilde is at 2, giving "2" and "10"; both parts must be numbers.
        size_t T = Head.find('~', 1);
        return T != AnsiString::npos && AllDigits(Head.substr(1, T - 1)) && AllDigits(Head.substr(T + 1));
    }
    return AllDigits(Head);
}

Integer KindOf(const Variant& V) {
    // A cell without a stored kind counts as 0, a frame with no sides.
    return VarIsNull(V) || VarIsEmpty(V) ? 0 : V.AsInteger();
}

} // namespace

bool TfrCrossView::DefinitionComplete() const {
    if (Memo->GetCount() < 4) return false;
    for (Integer I = 0; I < 4; ++I)
        if (Trim(Memo->Get(I)).empty()) return false;
    return true;
}

TfrView* TfrCrossView::AddObject(TfrView* View) {
    // HoldingPage must not be null here; CrossTabBuild checks that before any object is made.
    TfrPage* P = HoldingPage();
    View->ObjectPage = P;
    P->Objects.push_back(View);
    return View;
}

TfrMemoView* TfrCrossView::AddMemo(const AnsiString& AName, Integer ALeft, Integer ATop, Integer AWidth,
                                   Integer AHeight) {
    auto* M = new TfrMemoView;
    M->Name = AName;
    M->SetBounds(ALeft, ATop, AWidth, AHeight);
    AddObject(M);
    return M;
}

TfrBandView* TfrCrossView::AddBand(const AnsiString& AName, Byte Type, Integer ALeft, Integer ATop,
                                   Integer AWidth, Integer AHeight) {
    auto* B = new TfrBandView;
    B->SetBandType(Type);
    B->Name = AName;
    B->SetBounds(ALeft, ATop, AWidth, AHeight);
    // Clears the flags a new band starts with, so that just those CreateBandsAndMemos sets apply.
    B->Flags = 0;
    AddObject(B);
    return B;
}

// A fixed width wins over a measured one, and 60 stands in until Measure has made the array. Col
// counts from the first row-header column: with RowHeaderCount 2, column 1 follows HeaderWidth and
// column 2 follows DataWidth.
Integer TfrCrossView::ColumnWidth(Integer Col) const {
    bool Header = Col < Engine->RowHeaderCount;
    Integer Fixed = Header ? HeaderWidth : DataWidth;
    if (Fixed != -1 || !ColumnWidths || Col < 0 || Col >= ColumnWidths->GetCount())
        return Fixed != -1 ? Fixed : 60;
    return (*ColumnWidths)[Col];
}

void TfrCrossView::CrossTabBuild() {
    Visible = 0;
    // Set before anything can return or throw, so the print hooks stay idle unless Prepare gets as
    // far as a filled engine.
    NotBuilt = true;
    if (!DefinitionComplete() || !HoldingPage()) return;
    ObjectPage = HoldingPage();
    FreeBuild();
    Prepare();
}

// Turns the four definition lines into a built engine, two counting data sets and the generated
// page objects. The template memos must exist first, because the total captions are read from
// them.
void TfrCrossView::Prepare() {
    CreateTemplateMemos();
    AnsiString DataSetName = Trim(Memo->Get(0));
    if (Report && Report->Dictionary) DataSetName = Report->Dictionary->RealNameOfAlias(DataSetName);
    TComponent* Owner = Report ? dynamic_cast<TComponent*>(Report->GetOwner()) : nullptr;
    // The name may belong to a data set itself or to a report data set wrapping one. A wrapper
    // that yields no data set ends in the same exception as an unknown name.
    auto* Source = dynamic_cast<TDataSet*>(FindComponentByPath(Owner, DataSetName));
    if (!Source) {
        // Through a report data set of that name.
        if (auto* RD = dynamic_cast<TfrDBDataSet*>(FindComponentByPath(Owner, DataSetName)))
            Source = RD->GetDataSet();
    }
    if (!Source) throw Exception("Object '" + DataSetName + "' not found");
    AnsiString Cells = Memo->Get(3), Cols = Memo->Get(2), Rows = Memo->Get(1);
    Engine = std::make_unique<TfrCross>(Source, Cells, Cols, Rows, Report ? Report->Dictionary : nullptr);
    // The first line of the role's template memo, or empty text when the memo is missing or has no
    // lines.
    auto Caption = [&](const char* Role) {
        TfrMemoView* M = TemplateMemo(Role);
        return M && M->Memo->GetCount() ? M->Memo->Get(0) : AnsiString();
    };
    Engine->ColumnTotalCaption = Caption("ColumnTotalMemo");
    Engine->RowTotalCaption = Caption("RowTotalMemo");
    if (ShowGrandTotal) {
        Engine->GrandColumnTotalCaption = Caption("GrandColumnTotalMemo");
        Engine->GrandRowTotalCaption = Caption("GrandRowTotalMemo");
    }
    LongNames = std::make_unique<TStringList>();
    for (const AnsiString& F : Engine->ColFields)
        Engine->ColumnFieldsCaption += "     " + DisplayName(TfrCross::PureName(F));
    // Captions beside the cells are needed just when several cell fields share a row, and they
    // also depend on ShowHeader.
    Engine->ShowCellCaptions = Engine->CellFields.size() > 1 && ShowHeader ? 1 : 0;
    LongestCellCaption.clear();
    for (size_t I = 0; I < Engine->CellFields.size(); ++I) {
        AnsiString N = DisplayName(Engine->CellFields[I]);
        Engine->CellCaptions += (I ? "\r\n" : "") + N;
        // Longest by character count; FillMemo uses it as sample text when the caption column is
        // measured.
        if (N.size() > LongestCellCaption.size()) LongestCellCaption = N;
    }
    Engine->Build();
    // An empty result leaves NotBuilt true and adds no bands, so the other hooks return at once.
    if (Engine->ColumnCount() == 0 || Engine->GetCellItemsCount() == 0) {
        Engine.reset();
        return;
    }
    NotBuilt = false;
    RowDataSet = new TdeVuviDataset(Owner);
    RowDataSet->SetName("RowDS" + Name);
    // The data sets hold no data: they count through the engine's rows and columns, and FillMemo
    // reads RecNo as the matrix position. Their names must match the ones CreateBandsAndMemos
    // writes into the bands.
    RowDataSet->RangeEnd = reCount;
    RowDataSet->RangeEndCount = Engine->RowCount();
    ColumnDataSet = new TdeVuviDataset(Owner);
    ColumnDataSet->SetName("ColumnDS" + Name);
    ColumnDataSet->RangeEnd = reCount;
    ColumnDataSet->RangeEndCount = Engine->ColumnCount();
    CreateBandsAndMemos();
}

// Works in a fixed order: cell memos with provisional bounds, Measure, final cell bounds, then the
// header memos, whose sizes come from the measured arrays. The bands' tops of 400 and 500 are
// design positions that the memos are placed against.
void TfrCrossView::CreateBandsAndMemos() {
    TfrPage* P = HoldingPage();
    TfrBandView* Header1 = AddBand("CrossHeader1" + Name, btMasterHeader, 0, 400, 0, RowHeight);
    TfrBandView* Data1 = AddBand("CrossData1" + Name, btMasterData, 0, 500, 0, RowHeight);
    TfrBandView* Header2 = AddBand("CrossHeader2" + Name, btCrossHeader, P->LeftMargin(), 0, 60, 0);
    TfrBandView* Data2 = AddBand("CrossData2" + Name, btCrossData, 500, 0, 60, 0);
    if (RepeatCaptions) {
        Header1->Flags |= flBandRepeatHeader;
        Header2->Flags |= flBandRepeatHeader;
    }
    Data1->DisplayFormatText = "RowDS" + Name;
    Data1->Flags |= flStretched;
    // Pairs of band and data set, each closed by ";". They tie the cross band to the column data
    // set for both the header band and the data band.
    Data2->DisplayFormatText =
        "CrossHeader1" + Name + "=ColumnDS" + Name + ";CrossData1" + Name + "=ColumnDS" + Name + ";";

    Integer NCells = Engine->GetCellItemsCount();
    std::vector<TfrMemoView*> CellMemos;
    // One memo per cell field, stacked in the data band. Measure needs them now, since FillMemo
    // takes the cell index from the name and the header rows use their height as a minimum.
    for (Integer I = 0; I < NCells; ++I) {
        CellMemos.push_back(AddMemo("CrossMemo@" + IntToStr(I) + Name, Data2->Left,
                                    Data1->Top + I * RowHeight, Data2->Width, RowHeight));
        Data1->Height = (I + 1) * RowHeight;
    }
    Measure(CellMemos);
    Data1->Height = NCells * CellHeight;
    for (Integer I = 0; I < NCells; ++I)
        CellMemos[static_cast<size_t>(I)]->SetBounds(Data2->Left, Data1->Top + I * CellHeight, Data2->Width,
                                                     CellHeight);
    // Header columns, left to right.
    Integer W = Engine->RowHeaderCount;
    std::vector<Integer> ColLeft;
    Integer X = Header2->Left;
    Header2->Width = 0;
    for (Integer K = 0; K < W; ++K) {
        Integer Wd = ColumnWidth(K);
        ColLeft.push_back(X);
        AddMemo("CrossMemo" + IntToStr(K) + Name, X, Data1->Top, Wd, Data1->Height);
        X += Wd;
        Header2->Width += Wd;
    }
    // Header rows, top down: the title row only with ShowHeader.
    Integer H = Engine->ColumnLevelCount;
    Integer Y = Header1->Top;
    Header1->Height = 0;
    std::vector<std::pair<Integer, Integer>> RowTopHeight;
    Integer First = ShowHeader ? 0 : 1;
    for (Integer R = First; R <= H; ++R) {
        Integer Ht = (*HeaderRowHeights)[R];
        Integer J = R - First;
        AddMemo("CrossMemo_" + IntToStr(J) + Name, Data2->Left, Y, Data2->Width, Ht);
        RowTopHeight.push_back({Y, Ht});
        Y += Ht;
        Header1->Height += Ht;
    }
    if (!ShowHeader) return;
    // The corner memos, one for each header row and row-header column. First is 0 here, so J
    // indexes RowTopHeight directly.
    for (Integer J = 0; J <= H; ++J)
        for (Integer K = 0; K < W; ++K)
            AddMemo("CrossMemo~" + IntToStr(J) + "~" + IntToStr(K) + Name, ColLeft[static_cast<size_t>(K)],
                    RowTopHeight[static_cast<size_t>(J)].first, ColumnWidth(K),
                    RowTopHeight[static_cast<size_t>(J)].second);
    // Read after Measure on purpose: here the row field names reach DisplayName through FillMemo
    // alone, so long ones enter LongNames while measuring.
    Integer N = LongNames ? LongNames->GetCount() : 0;
    if (N > 0) {
        // One row more than the legend has lines, left free above it: two names with a RowHeight
        // of 18 give a footer of 54 and a legend of 36. BeforePrint leaves the legend's text
        // alone, as its name does not begin with "CrossMemo".
        Integer FooterHeight = (N + 1) * RowHeight;
        TfrBandView* Footer = AddBand("CrossFooter1" + Name, btMasterFooter, 0,
                                      P->BottomMargin() - FooterHeight, 0, FooterHeight);
        TfrMemoView* Legend = AddMemo("CrossFooterMemo" + Name, P->LeftMargin(), Footer->Top + RowHeight,
                                      P->RightMargin() - P->LeftMargin(), N * RowHeight);
        Legend->FrameTyp = 15;
        Legend->Alignment = frtaMiddle;
        Legend->Flags |= flAutoWidth;
        AnsiString Text;
        for (Integer I = 0; I < N; ++I)
            Text += (I ? "\r\n" : "") + LongNames->GetValueFromIndex(I) + " - " + LongNames->GetName(I);
        Legend->Memo->SetText(Text);
    }
}

// Moves the two data sets over the matrix and fills each cell memo as a trial, keeping the largest
// sizes over all cell fields. While Measuring is set, FillMemo takes row and column from the data
// sets and leaves the memo's size and visibility alone.
void TfrCrossView::Measure(const std::vector<TfrMemoView*>& CellMemos) {
    Measuring = true;
    Integer NC = Engine->ColumnCount(), NR = Engine->RowCount();
    Integer H = Engine->ColumnLevelCount, W = Engine->RowHeaderCount;
    // The extra slot is needed because the slot at ColEnd is cleared below, and ColEnd equals NC
    // when grand totals are shown.
    ColumnWidths = std::make_unique<TQuickIntArray>(NC + 1);
    HeaderRowHeights = std::make_unique<TQuickIntArray>(H + 2);
    // Holds, for header level R at index R - 1, the last column already covered by a caption.
    HeaderBreakColumns = std::make_unique<TQuickIntArray>(H + 1);
    CellHeight = GrandTotalHeight = 0;
    // The grand totals are the last row and column of the matrix. Shortening the ranges keeps them
    // out of measuring and printing alike, while the engine still holds them.
    if (!ShowGrandTotal) {
        RowDataSet->RangeEndCount -= 1;
        ColumnDataSet->RangeEndCount -= 1;
    }
    Integer RowEnd = RowDataSet->RangeEndCount, ColEnd = ColumnDataSet->RangeEndCount;
    auto At = [&](Integer R, Integer C) {
        RowDataSet->RecNo = R;
        ColumnDataSet->RecNo = C;
    };
    auto WidthOf = [&](TfrMemoView* M) {
        FillMemo(M, M->ExpandedMemo);
        // Blank text is measured as one space; the 5 added below leaves some room beside the text.
        if (Trim(M->ExpandedMemo->GetText()).empty()) M->ExpandedMemo->SetText(" ");
        return M->CalcWidth(M->ExpandedMemo) + 5;
    };
    auto HeightOf = [&](TfrMemoView* M) {
        // The width is put back because the height calculation may change it, and the next
        // measurement relies on it.
        Integer Saved = M->Width;
        Integer Result = M->CalcHeight();
        M->Width = Saved;
        return Result;
    };
    for (TfrMemoView* M : CellMemos) {
        if (HeaderWidth == -1)
            for (Integer C = 0; C < W && C < NC; ++C) {
                Integer Widest = 0;
                // Starts at row 1: a title caption in row 0 may spread over several columns, so it
                // must not widen a single one.
                for (Integer R = 1; R < RowEnd; ++R) {
                    At(R, C);
                    Widest = std::max(Widest, WidthOf(M));
                }
                (*ColumnWidths)[C] = std::max((*ColumnWidths)[C], Widest);
            }
        if (DataWidth == -1) {
            for (Integer C = W; C < ColEnd; ++C) {
                Integer Widest = 0;
                for (Integer R = 1; R < RowEnd; ++R) {
                    At(R, C);
                    Widest = std::max(Widest, WidthOf(M));
                }
                (*ColumnWidths)[C] = std::max((*ColumnWidths)[C], Widest);
            }
            (*ColumnWidths)[ColEnd] = 0;
        }
        for (Integer R = 0; R <= H && R < RowEnd; ++R) {
            Integer Tallest = 0;
            for (Integer C = 0; C < ColEnd; ++C) {
                At(R, C);
                Integer SavedWidth = M->Width;
                // A generous width keeps long captions from wrapping at the provisional width and
                // making the header rows too tall.
                M->Width = 1000;
                Tallest = std::max(Tallest, HeightOf(M));
                M->Width = SavedWidth;
            }
            (*HeaderRowHeights)[R] = std::max((*HeaderRowHeights)[R], std::max(Tallest, M->Height));
        }
        auto RowHeightAt = [&](Integer R) {
            Integer Tallest = 0;
            for (Integer C = 0; C < ColEnd; ++C) {
                At(R, C);
                Tallest = std::max(Tallest, HeightOf(M));
            }
            return Tallest;
        };
        // One row stands for all data rows: H + 1, the first below the headers. The test covers a
        // matrix whose range ends before it.
        if (H + 1 < RowEnd) CellHeight = std::max(CellHeight, RowHeightAt(H + 1));
        if (ShowGrandTotal) GrandTotalHeight = std::max(GrandTotalHeight, RowHeightAt(NR - 1));
    }
    CellHeight = std::max(CellHeight, RowHeight);
    GrandTotalHeight = std::max(GrandTotalHeight, RowHeight);
    // Puts both data sets back at the start before printing, after which FillMemo advances them
    // itself.
    At(0, 0);
    Measuring = false;
    TitleBreakColumn = 0;
}

void TfrCrossView::PrintColumn(Integer ColNo, Integer& Width) {
    auto* Printed = CurView;
    // The hook is shared by the cross-tabs of the report, so columns printed for another one are
    // left alone.
    if (NotBuilt || !Engine || !Printed || !OwnsObject(Printed->Name)) return;
    // ColNo counts the data columns from 1: with two row-header columns, ColNo 1 gives 1 + 2 - 1 =
    // 2, the first data column.
    Integer W = DataWidth != -1 ? DataWidth : ColumnWidth(ColNo + Engine->RowHeaderCount - 1);
    Width = W;
    TfrPage* P = HoldingPage();
    if (!P) return;
    for (Integer I = 0; I < Engine->GetCellItemsCount(); ++I)
        if (TfrView* M = P->FindObject("CrossMemo@" + IntToStr(I) + Name)) M->Width = W;
    // Header memos follow the column width just while the row data set is still in the header
    // rows. Without ShowHeader the last name does not exist, and the null test skips it.
    if (RowDataSet->RecNo < Engine->ColumnLevelCount)
        for (Integer J = 0; J <= Engine->ColumnLevelCount; ++J)
            if (TfrView* M = P->FindObject("CrossMemo_" + IntToStr(J) + Name)) M->Width = W;
}

void TfrCrossView::EndDoc() {
    if (!NotBuilt) FreeBuild();
    NotBuilt = true;
}

bool TfrCrossView::OwnsObject(const AnsiString& ObjectName) const {
    // The prefix test separates cross-tabs whose names end alike: "CrossMemo0MyCross1" ends with
    // "Cross1", but the rest, "CrossMemo0My", is no generated form. An empty name is refused
    // because every text ends with it.
    return !Name.empty() && ObjectName.size() > Name.size() && ObjectName.ends_with(Name) &&
           IsGeneratedPrefix(ObjectName.substr(0, ObjectName.size() - Name.size()));
}

void TfrCrossView::BeforePrint(TStringList* Lines, TfrView* View) {
    if (NotBuilt || !Engine || !View || !OwnsObject(View->Name) || !View->Name.starts_with("CrossMemo"))
        return;
    if (auto* M = dynamic_cast<TfrMemoView*>(View))
        FillMemo(M, Lines ? static_cast<TStrings*>(Lines) : M->ExpandedMemo);
}

// Fills one memo for one matrix position. Row 0 is the title, rows 1 to H the column levels, row
// NR - 1 the grand total; columns below W are row headers and column NC - 1 is the grand total.
// Styles are laid over each other, the later template winning, and then frame sides and text are
// set.
void TfrCrossView::FillMemo(TfrMemoView* M, TStrings* Lines) {
    const Integer H = Engine->ColumnLevelCount, W = Engine->RowHeaderCount;
    const Integer NR = Engine->RowCount(), NC = Engine->ColumnCount();
    if (!Measuring) {
        // Header rows and columns have memos of their own, so the data sets themselves are moved
        // on to the first data position: with H = 2 and W = 1, records 0 and 0 become 3 and 1.
        while (RowDataSet->RecNo <= H)
            ++RowDataSet->RecNo;
        while (ColumnDataSet->RecNo < W)
            ++ColumnDataSet->RecNo;
    }
    Integer I = 0, R = RowDataSet->RecNo, C = ColumnDataSet->RecNo;
    // Cuts "CrossMemo" (9 characters) and the object's name away: "CrossMemo~1~0Cross1" leaves
    // "~1~0". "@" gives the cell index, "_" the row, "~" row and column, and plain digits the
    // column; what is not given comes from the data sets.
    AnsiString Head = M->Name.substr(9, M->Name.size() - 9 - Name.size());
    auto Number = [](const AnsiString& S) { return StrToIntDef(S, 0); };
    if (!Head.empty() && Head[0] == '@')
        I = Number(Head.substr(1));
    else if (!Measuring) {
        if (!Head.empty() && Head[0] == '_')
            R = Number(Head.substr(1)) + (ShowHeader ? 0 : 1);
        else if (!Head.empty() && Head[0] == '~') {
            size_t T = Head.find('~', 1);
            R = Number(Head.substr(1, T == AnsiString::npos ? AnsiString::npos : T - 1));
            C = T == AnsiString::npos ? 0 : Number(Head.substr(T + 1));
        } else
            C = Number(Head);
    }
    if (!ShowHeader && R == 0) R = 1;
    R = std::clamp(R, 0, NR - 1);
    C = std::clamp(C, 0, NC - 1);
    I = std::clamp(I, 0, std::max(0, Engine->GetCellItemsCount() - 1));
    const bool Header = R <= H || C < W;
    TfrPage* P = HoldingPage();
    // Resets size and visibility on each call, because the same memo is reused for other positions
    // and may have been widened or hidden there.
    if (!Measuring) {
        if (R <= H) M->Height = (*HeaderRowHeights)[R];
        M->Visible = 0xFFFF;
        M->Width = ColumnWidth(C);
    }
    CopyStyle(M, TemplateMemo("CellMemo"));
    // The cell template's alignment is kept so that the total templates, applied later, cannot
    // change it for data cells.
    Integer Alignment = M->Alignment;
    Word Sides = InternalFrame ? 15 : 5;
    // The first data row also gets a top line: 5 + 8 = 13.
    if (R == H + 1 && C >= W && Sides == 5) Sides = 13;
    // Index -1 asks the engine for the position's frame sides, which replace the default ones when
    // present.
    Variant Kind = Engine->GetCellByIndex(R, C, -1);
    if (!VarIsNull(Kind) && !VarIsEmpty(Kind)) Sides = static_cast<Word>(KindOf(Kind));
    // Closes the table below the last row before the grand total, which matters when that total is
    // not printed.
    if (R == NR - 2) Sides |= FrBottom;
    Variant HeaderValue = Engine->GetCellByIndex(R, C, 0);
    bool HeaderStyle = false;
    auto NextHasText = [&](Integer Row, Integer Col) {
        return Col < NC && !VarToStr(Engine->GetCellByIndex(Row, Col, 0)).empty();
    };
    // Stretches a caption over the following columns that continue it and have no text. From
    // column 2, with 3 and 4 continuing and text in 5, the width covers 2 to 4 and BreakColumn
    // becomes 4. If 4 would pass the right margin, BreakColumn is 3, and the callers show the memo
    // again at column 4.
    auto Widen = [&](Integer Row, Integer& BreakColumn, bool Continuation(Integer Kind)) {
        Integer Right = P ? P->RightMargin() : 1 << 30;
        Integer X = M->Left + M->Width;
        Integer Col = C + 1;
        for (; Col < std::min(NC, ColumnDataSet->RangeEndCount); ++Col) {
            if (!Continuation(KindOf(Engine->GetCellByIndex(Row, Col, -1))) || NextHasText(Row, Col)) break;
            Integer Add = ColumnWidth(Col);
            if (X + Add > Right) {
                BreakColumn = Col - 1;
                if (!RepeatCaptions) Sides &= ~FrRight;
                return;
            }
            M->Width += Add;
            X += Add;
        }
        // A caption that spans no further column leaves the break where it is.
        if (Col - 1 > C) BreakColumn = Col - 1;
    };
    if (R <= H) {
        CopyStyle(M, TemplateMemo("ColumnHeaderMemo"));
        HeaderStyle = true;
        if (!Measuring) {
            if (C < W) {
                if (R == H)
                    Sides = 15;
                else {
                    // Above the field-name row the corner shows no text and draws just its outer
                    // edges.
                    HeaderValue = Null();
                    Sides = C == W - 1 ? FrRight : 0;
                    if (C == 0) Sides |= FrLeft;
                }
                if (R == 0) {
                    Sides |= Engine->ShowCellCaptions ? FrTop : (FrTop | FrBottom);
                    // With no caption column, the first corner memo of the title row lists the
                    // cell fields instead.
                    if (C == 0 && !Engine->ShowCellCaptions) {
                        AnsiString Names;
                        for (const AnsiString& F : Engine->CellFields)
                            Names += DisplayName(F) + "  ";
                        HeaderValue = Names;
                    }
                }
            } else if (R == 0) {
                bool HasText = !VarToStr(HeaderValue).empty();
                // A column without text is shown only directly after the break, where a caption
                // cut at the margin goes on.
                M->Visible = HasText || C == TitleBreakColumn + 1 ? 0xFFFF : 0;
                Sides |= FrRight | FrBottom | FrTop;
                // Flips the centre bit of the alignment copied from the template above; that copy
                // is renewed on each call, so the flips do not add up.
                M->Alignment ^= frtaCenter;
                if (M->Visible) Widen(0, TitleBreakColumn, [](Integer) { return true; });
            } else {
                Integer& Break = (*HeaderBreakColumns)[R - 1];
                bool HasText = !VarToStr(HeaderValue).empty();
                M->Visible = HasText || C == Break + 1 ? 0xFFFF : 0;
                if (M->Visible && !NextHasText(R, C + 1))
                    Widen(R, Break, [](Integer K) { return K == 8 || !(K & FrLeft); });
            }
        }
        // The bottom header row names the row fields. With cell captions on, a column beyond those
        // fields gets DataCaption: for two row fields, that is column 2.
        if (R == H && C < W) {
            if (C < static_cast<Integer>(Engine->RowFields.size()))
                HeaderValue = DisplayName(TfrCross::PureName(Engine->RowFields[static_cast<size_t>(C)]));
            else if (Engine->ShowCellCaptions)
                HeaderValue = DataCaption;
        }
    } else if (C < W) {
        CopyStyle(M, TemplateMemo("RowHeaderMemo"));
        HeaderStyle = true;
        if (Measuring && Engine->ShowCellCaptions && C == W - 1) HeaderValue = LongestCellCaption;
    }
    // Lets a total's header cover all levels from R down to H. With H = 3 and rows of 18, a total
    // at level 1 becomes 54 high and sets all three breaks to C, so levels 2 and 3 find the column
    // covered and hide their memos.
    auto SpanHeader = [&] {
        if (Measuring || R > H) return;
        Integer& Break = (*HeaderBreakColumns)[R - 1];
        if (Break < C) {
            Integer Sum = 0;
            for (Integer Row = R; Row <= H; ++Row) {
                Sum += (*HeaderRowHeights)[Row];
                (*HeaderBreakColumns)[Row - 1] = C;
            }
            M->Height = Sum;
            M->Visible = 0xFFFF;
        } else
            M->Visible = 0;
    };
    // The order decides shared positions: the grand total column wins over the grand total row,
    // and both win over subtotals.
    if (C == NC - 1 && R > 0) {
        CopyStyle(M, TemplateMemo("GrandColumnTotalMemo"));
        SpanHeader();
    } else if (R == NR - 1) {
        CopyStyle(M, TemplateMemo("GrandRowTotalMemo"));
        if (!Measuring) {
            Integer Cells = Engine->GetCellItemsCount();
            if (CurBand) CurBand->Height = Cells * GrandTotalHeight;
            if (C < W)
                M->Height = Cells * GrandTotalHeight;
            else {
                // Restacks the cells for the grand total height. For I = 2, a top of 536 and a
                // height of 18, a GrandTotalHeight of 24 gives 536 - 36 + 48 = 548.
                M->Top = M->Top - I * M->Height + I * GrandTotalHeight;
                M->Height = GrandTotalHeight;
            }
        }
    } else if (Engine->IsTotalColumn(C) && R > 0 && (Sides & FrLeft)) {
        CopyStyle(M, TemplateMemo("ColumnTotalMemo"));
        SpanHeader();
    } else if (Engine->IsTotalRow(R) && (C >= W || (Sides & FrTop))) {
        CopyStyle(M, TemplateMemo("RowTotalMemo"));
    }
    if (!HeaderStyle) M->Alignment = Alignment;
    AnsiString Text;
    auto Format = [&](const Variant& V) {
        if (Report) {
            frLibraryValues()->SetVariable("CrossVariable", V);
            // The current view is set to this memo before the report formats the value; without a
            // report the plain text is used.
            CurView = M;
            Report->GetFormattedValue("CrossVariable", Text);
        } else
            Text = VarToStr(V);
    };
    if (Header) {
        if (!VarIsNull(HeaderValue) && !VarIsEmpty(HeaderValue)) Format(HeaderValue);
    } else {
        Format(Engine->GetCellByIndex(R, C, I));
        // Stacked cells share one frame: only the first may keep its top line and only the last
        // its bottom line.
        if (I != Engine->GetCellItemsCount() - 1) Sides &= ~FrBottom;
        if (I != 0) Sides &= ~FrTop;
    }
    M->FrameTyp = Sides;
    // The column fixes the width, so text wraps whatever the template's flags say.
    M->Flags = static_cast<Word>((M->Flags & ~flAutoWidth) | flWordWrap);
    Lines->SetText(Text);
}
