// Chart report object (see frChartView.h).
#include "report/objects/frChartView.h"

#include "report/objects/frChartForm.h"
#include "report/objects/frObjects.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Chart.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Metafile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Empty until frChartViewInit installs the dialog and again after frChartViewDone; ShowEditor then
// does nothing.
std::function<void(TfrChartView* View)> frChartEditor;

namespace {

TBitmap* ButtonBitmap = nullptr;

// Larger pictures are no chart this program stored.
constexpr std::int32_t MaxPictureBytes = 0x4000000;

// Items are cut at the ";" that ends them, so text after the last one is dropped: "a;b;" gives a
// and b, while "a;b" gives only a. BuildChart therefore adds a missing ";" first; an empty list
// gives no items.
std::vector<AnsiString> SplitList(const AnsiString& List) {
    std::vector<AnsiString> Items;
    size_t Start = 0;
    for (size_t I = 0; I < List.size(); ++I)
        if (List[I] == ';') {
            Items.push_back(List.substr(Start, I - Start));
            Start = I + 1;
        }
    return Items;
}

size_t Semicolons(const AnsiString& S) {
    return static_cast<size_t>(std::count(S.begin(), S.end(), ';'));
}

// Type 0 and every number above 5 end in the default branch, so an unknown type byte from a stream
// still gives a line series.
TChartSeries* MakeSeries(Byte Type, TChart* Owner) {
    switch (Type) {
    case 1: return new TAreaSeries(Owner);
    case 2: return new TPointSeries(Owner);
    case 3: return new TBarSeries(Owner);
    case 4: return new THorizBarSeries(Owner);
    case 5: return new TPieSeries(Owner);
    default: return new TLineSeries(Owner);
    }
}

} // namespace

TfrChartView::TfrChartView() : Chart(std::make_unique<TChart>()), StoredPicture(std::make_unique<TMetafile>()) {
    Chart->Visible = false;
    Chart->BevelOuter = Chart->BevelInner = 0;
    BaseName = "Chart";
    Flags |= flWantHook;
}

// Defined here because the header only forward-declares TChart and TMetafile, and unique_ptr needs
// the complete types to delete them.
TfrChartView::~TfrChartView() = default;

void TfrChartView::DefineProperties() {
    inherited::DefineProperties();
    AddProperty("Chart", frdtHasEditor | frdtOneObject, [this](TObject*) { ShowEditor(); });
}

// With "," between thousands and "." for decimals, "$1,234.50 USD" is cut to "1,234.50", cleaned
// to "1234.50" and read as 1234.5. Text without a digit is cut to nothing and gives 0.
Double TfrChartView::ParseNumber(const AnsiString& Text) {
    AnsiString S = Trim(Text);
    auto IsDigit = [](char C) { return C >= '0' && C <= '9'; };
    size_t From = 0;
    while (From < S.size() && S[From] != '-' && !IsDigit(S[From]))
        ++From;
    size_t To = S.size();
    while (To > From && !IsDigit(S[To - 1]))
        --To;
    S = S.substr(From, To - From);
    AnsiString Clean;
    for (char C : S)
        if (C != FormatSettings.ThousandSeparator) Clean += C;
    Double Value = 0;
    // Infinity and not-a-number count as unreadable too; a not-a-number would leave the sort in
    // TopGroup without a consistent order.
    if (!TryStrToFloat(Clean, Value, FormatSettings) || !std::isfinite(Value)) return 0;
    return Value;
}

void TfrChartView::TopGroup(std::vector<std::pair<Double, AnsiString>>& Items, Integer N,
                            const AnsiString& RestLabel) {
    if (N <= 0 || static_cast<size_t>(N) >= Items.size()) return;
    std::stable_sort(Items.begin(), Items.end(), [](const auto& A, const auto& B) { return A.first > B.first; });
    // The sum has to be taken before the resize drops the tail. For N = 2 and the values 5, 9, 1,
    // 7 the list becomes 9, 7 and, with a RestLabel, 6.
    Double Rest = 0;
    for (size_t I = static_cast<size_t>(N); I < Items.size(); ++I)
        Rest += Items[I].first;
    Items.resize(static_cast<size_t>(N));
    if (!RestLabel.empty()) Items.push_back({Rest, RestLabel});
}

// With several series, each legend text opens a new one: legend A, value 1, value 2, legend B,
// value 3 give the lines "A;B;", "1;2;" and "3;", the layout BuildChart reads.
void TfrChartView::OnHook(TfrView* View) {
    if (!View) return;
    // A memo with fewer than two lines is started afresh with an empty label line and an empty
    // value line; a longer one is kept and appended to.
    if (!LegendObj.empty() && !ValueObj.empty() && Memo->GetCount() < 2) {
        Memo->Clear();
        Memo->Add("");
        Memo->Add("");
    }
    Integer Line = -1;
    if (SameText(View->Name, LegendObj)) {
        Line = 0;
        ++SeriesIndex;
    } else if (SameText(View->Name, ValueObj)) {
        Line = SeriesIndex;
    }
    if (Options.IsSingle) SeriesIndex = 1;
    if (Line < 0) return;
    while (Memo->GetCount() <= Line)
        Memo->Add("");
    if (View->ExpandedMemo && View->ExpandedMemo->GetCount() > 0) {
        LastValue = View->ExpandedMemo->Get(0);
        Memo->Put(Line, Memo->Get(Line) + LastValue + ";");
    }
}

// Runs again on each Draw, so it starts from a chart without series. Styles are set before the
// lists are checked; a false result can therefore leave a styled but incomplete chart, which Draw
// does not paint.
bool TfrChartView::BuildChart() {
    TChart* C = Chart.get();
    const Integer Lines = Memo->GetCount();
    // No data and no source objects make a valid empty chart, not a mismatch, so Draw still paints
    // it instead of the bare background.
    if (Lines == 0 && LegendObj.empty() && ValueObj.empty()) {
        C->RemoveAllSeries();
        return true;
    }
    C->RemoveAllSeries();
    C->FrameVisible = false;
    C->LeftWall.Brush->SetStyle(bsClear);
    C->BottomWall.Brush->SetStyle(bsClear);
    C->BackWall.Brush->SetStyle(bsClear);
    C->View3D = Options.Dim3D != 0;
    C->Legend.Visible = Options.ShowLegend != 0;
    for (TFont* F : {C->Title.Font.get(), C->Legend.Font.get(), C->LeftAxis.LabelsFont.get(),
                     C->RightAxis.LabelsFont.get(), C->TopAxis.LabelsFont.get(), C->BottomAxis.LabelsFont.get()})
        F->SetCharset(TFontCharset(frCharset));
    C->AxisVisible = Options.ShowAxis != 0;
    const bool Pie = Options.ChartType == 5;
    C->View3DWalls = !Pie;
    C->View3DOptions.Orthogonal = !Pie;
    C->View3DOptions.Elevation = 315;
    C->View3DOptions.Rotation = 360;

    AnsiString Labels = Lines > 0 ? Memo->Get(0) : AnsiString();
    AnsiString Values = Lines > 1 ? Memo->Get(1) : AnsiString();
    if (Labels.empty() || Values.empty()) return false;
    // SplitList loses an unterminated last item, so hand-typed lists such as "a;b" get their
    // closing ";" here.
    if (Labels.back() != ';') Labels += ';';
    if (Values.back() != ';') Values += ';';

    auto Marks = [&](TChartSeries* S) {
        S->Marks.Visible = Options.ShowMarks != 0;
        // The style is a raw byte that may come from a stream; the minimum keeps the cast from
        // passing smsLabelValue.
        S->Marks.Style = TSeriesMarksStyle(std::min<Byte>(Options.MarksStyle, smsLabelValue));
        S->Marks.Font->SetCharset(TFontCharset(frCharset));
    };
    if (Options.IsSingle) {
        // V is indexed with L's positions below, so unequal counts must stop here: "a;b;c" with
        // "1;2" gives 3 against 2 and no chart.
        if (Semicolons(Labels) != Semicolons(Values)) return false;
        TChartSeries* S = MakeSeries(Options.ChartType, C);
        C->AddSeries(S);
        if (Options.Colored) S->ColorEachPoint = true;
        Marks(S);
        const std::vector<AnsiString> L = SplitList(Labels), V = SplitList(Values);
        std::vector<std::pair<Double, AnsiString>> Items;
        for (size_t I = 0; I < L.size(); ++I)
            Items.push_back({ParseNumber(V[I]), L[I]});
        if (Options.Top10Num > 0 && static_cast<size_t>(Options.Top10Num) < Items.size())
            TopGroup(Items, Options.Top10Num, Top10Label);
        for (const auto& [Value, Label] : Items)
            S->Add(Value, Label, clTeeColor);
        return true;
    }
    const std::vector<AnsiString> Titles = SplitList(Labels);
    // One line of titles plus one line of values per title: "A;B;" needs exactly three memo lines.
    // An empty value line after the first is allowed and gives a series without points.
    if (static_cast<size_t>(Lines) != Titles.size() + 1) return false;
    for (size_t K = 0; K < Titles.size(); ++K) {
        TChartSeries* S = MakeSeries(Options.ChartType, C);
        C->AddSeries(S);
        S->Title = Titles[K];
        Marks(S);
        AnsiString Line = Memo->Get(Integer(K + 1));
        if (!Line.empty() && Line.back() != ';') Line += ';';
        for (const AnsiString& V : SplitList(Line))
            S->Add(ParseNumber(V), "", clTeeColor);
    }
    return true;
}

void TfrChartView::Draw(TCanvas* ACanvas) {
    BeginDraw(ACanvas);
    ExpandedMemo->Assign(Memo);
    CalcGaps();
    const TRect Target{Left, Top, Left + Width, Top + Height};
    bool Drawn = false;
    if (Memo->GetCount() == 0 && LegendObj.empty() && ValueObj.empty() && StoredPicture->GetWidth() > 0) {
        if (!DisableDrawing && Canvas) Canvas->StretchDraw(Target, StoredPicture.get());
        Drawn = true;
    } else if (BuildChart()) {
        Chart->Color = FillColor == clNoColor ? clWhite : TColor(FillColor);
        std::unique_ptr<TMetafile> M(Chart->TeeCreateMetafile(true, TRect{0, 0, Width, Height}));
        if (!DisableDrawing && Canvas) Canvas->StretchDraw(Target, M.get());
        Drawn = true;
    }
    if (!Drawn) ShowBackground();
    ShowFrame();
    RestoreCoord();
}

void TfrChartView::Print(TStream* Stream) {
    inherited::Print(Stream);
    // The next instance of the chart gathers afresh.
    Memo->Clear();
    SeriesIndex = 0;
}

void TfrChartView::LoadFromStream(TStream* Stream) {
    inherited::LoadFromStream(Stream);
    StoredPicture->Clear();
    const Byte Selector = ReadStreamByte(Stream);
    if (Selector == 0) {
        Byte Block[frChartOptionsSize];
        Stream->ReadBuffer(Block, frChartOptionsSize);
        // Options is replaced in one step after the strings are read, so a short stream that
        // throws leaves the old options in place.
        TfrChartOptions O;
        // The eight byte-sized fields from ChartType to MarksStyle are copied as one run; their
        // order in the struct is the stored order and must stay.
        std::memcpy(&O.ChartType, Block, 8);
        std::memcpy(&O.Top10Num, Block + 8, 4);
        std::memcpy(O.Reserved.data(), Block + 12, O.Reserved.size());
        LegendObj = ReadStreamString(Stream);
        ValueObj = ReadStreamString(Stream);
        Top10Label = ReadStreamString(Stream);
        Options = O;
    } else if (Selector == 1) {
        std::int32_t Count = 0;
        Stream->ReadBuffer(&Count, 4);
        // Checked before allocating: the count must not be negative, above 64 MiB or more than the
        // stream still holds.
        if (Count < 0 || Count > MaxPictureBytes || Count > Stream->GetSize() - Stream->GetPosition())
            throw EReadError("Stream read error");
        std::vector<std::uint8_t> Bytes(static_cast<size_t>(Count));
        if (Count) Stream->ReadBuffer(Bytes.data(), Count);
        // A picture that is no metafile leaves the chart empty rather than
        // failing the whole report.
        if (!Bytes.empty()) StoredPicture->SetData(std::move(Bytes));
    } else {
        throw EReadError("Invalid stream format");
    }
}

void TfrChartView::SaveToStream(TStream* Stream) {
    inherited::SaveToStream(Stream);
    if (Memo->GetCount() > 0 || !LegendObj.empty() || !ValueObj.empty()) {
        WriteStreamByte(Stream, 0);
        Byte Block[frChartOptionsSize];
        std::memcpy(Block, &Options.ChartType, 8);
        std::memcpy(Block + 8, &Options.Top10Num, 4);
        std::memcpy(Block + 12, Options.Reserved.data(), Options.Reserved.size());
        Stream->WriteBuffer(Block, frChartOptionsSize);
        WriteStreamString(Stream, LegendObj);
        WriteStreamString(Stream, ValueObj);
        WriteStreamString(Stream, Top10Label);
        return;
    }
    // A stored picture is written back as it is; only without one is the
    // (empty) chart rendered.
    std::unique_ptr<TMetafile> Rendered;
    TMetafile* Picture = StoredPicture.get();
    if (Picture->GetEmpty()) {
        BuildChart();
        Chart->Color = FillColor == clNoColor ? clWhite : TColor(FillColor);
        Rendered.reset(Chart->TeeCreateMetafile(false, TRect{0, 0, std::max<Integer>(Width, 1),
                                                              std::max<Integer>(Height, 1)}));
        Picture = Rendered.get();
    } else if (Picture->GetEnhanced()) {
        // The record holds a plain Windows metafile, so an enhanced picture is converted in a copy
        // and StoredPicture stays as it is.
        Rendered = std::make_unique<TMetafile>();
        Rendered->Assign(Picture);
        Rendered->SetEnhanced(false);
        Picture = Rendered.get();
    }
    const auto& Bytes = Picture->GetData();
    WriteStreamByte(Stream, 1);
    const auto Count = static_cast<std::int32_t>(Bytes.size());
    Stream->WriteBuffer(&Count, 4);
    if (Count) Stream->WriteBuffer(Bytes.data(), Count);
}

void TfrChartView::ShowEditor() {
    if (frChartEditor) frChartEditor(this);
}

void frChartViewInit() {
    // The form is made before the hook that uses it; the lambda asks for it again at each call and
    // does nothing when there is none.
    frCreateChartForm();
    frChartEditor = [](TfrChartView* View) {
        if (TfrChartForm* F = frChartForm()) F->ShowEditor(View);
    };
    frRegisterAddIn(TfrChartView::ClassRef(), "FR_CHARTVIEW", "55225", ButtonBitmap);
}

void frChartViewDone() {
    frUnregisterAddIn(TfrChartView::ClassRef(), ButtonBitmap);
    // The hook goes before the form, so ShowEditor cannot reach a form that has been freed.
    frChartEditor = nullptr;
    frFreeChartForm();
}
